/*
 * Builds the FPGA loader sheet with its root page and four setup pages, the dialog for a single
 * bitstream file and the list in which files are gathered for merging. Each setup page has its own
 * model, while the sheet owns the state and records they share. A page initialises its model on
 * the first visit, repaints from it after each event and saves it when it is left. The sheet's
 * Save methods also cover pages that were not visited, by initialising them first. OK and Back go
 * through m_flow, which works on the same state and records.
 */
#include "programs/tarkon/dialogs/flash/windows/FpgaLoaderDialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

#include "base/BCString.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFlashDevice.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/dialogs/ChoiceBox.h"
#include "programs/tarkon/dialogs/windows/ControlTable.h"
#include "programs/tarkon/dialogs/flash/windows/FlashPictures.h"
#include "programs/tarkon/dialogs/windows/FormKit.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/Combos.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogParts.h"
#include "widgets/HelpKeys.h"
#include "widgets/QtText.h"

namespace dialogwindows {

using namespace dialogs;

namespace {

void Bind(ControlTable* table, std::initializer_list<std::pair<int, QWidget*>> bindings)
{
    for (const auto& [id, widget] : bindings)
        table->Bind(id, widget);
}

// The stretch under the grid takes the spare height, so the rows stay together at the top when the
// page is taller than they need.
QGridLayout* Grid(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    outer->addStretch(1);
    return grid;
}

// The device of a bitstream file's header as the database knows it: the
// name as the file gives it, or its form cut before the last '-'.
std::string IdentifiedDevice(const DeviceList* db, const std::string& path)
{
    BCString name;
    GetDeviceNameFromFile(name, path.c_str());
    // A null c_str() becomes an empty string, because building a std::string from a null pointer
    // is undefined.
    const std::string text = Trimmed(name.c_str() ? std::string(name.c_str()) : std::string());
    // With no database or no name there is nothing to look up. The caller turns the empty result
    // into "Unknown".
    if (!db || text.empty())
        return "";
    if (db->GetDeviceWithCodeName(text.c_str()) || db->GetDeviceWithPON(text.c_str(), false))
        return text;
    // The full name is tried first, since a known name may itself contain a dash. Only then is the
    // end cut off at the last one: "ABC12-3-X" is looked up again as "ABC12-3".
    const std::size_t dash = text.rfind('-');
    if (dash == std::string::npos)
        return "";
    const std::string cut = Trimmed(text.substr(0, dash));
    // The shortened name is looked up by code name only and not by PON. If the only dash comes
    // first, nothing is left and the device counts as unknown.
    return !cut.empty() && db->GetDeviceWithCodeName(cut.c_str()) ? cut : "";
}

// The operation is one of the list's entries: typed letters pick the next
// entry that starts with them and nothing else can be typed.
widgets::CMultiColumnCombo* OperationList(QWidget* page)
{
    widgets::CMultiColumnCombo* combo = NewCombo(page, "operation");
    combo->setEditable(false);
    return combo;
}

} // namespace

// --- FPGA Configuration File Setup -----------------------------------------

CFPGAConfigFileDlg::CFPGAConfigFileDlg(tarkon::ShellContext& context, FlashSettingsRequests& requests,
                                       QWidget* parent)
    : QDialog(parent), m_context(context), m_requests(requests)
{
    setObjectName(QStringLiteral("FPGAConfigFileDlg"));
    setWindowTitle(QStringLiteral("FPGA Configuration File Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    m_file = NewEdit(this, "bitstreamFile");
    m_file->setMinimumWidth(280);
    auto* browse = NamedButton(this, "&Browse", "browse");
    m_device = NewEdit(this, "targetDevice");
    m_select = NamedButton(this, "&Select", "select");
    m_index = NewEdit(this, "chainIndex");
    grid->addWidget(Buddy(this, "Configuration Bistream &File : ", m_file), 0, 0);
    grid->addWidget(m_file, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(Buddy(this, "&Target FPGA Device Name :", m_device), 1, 0);
    grid->addWidget(m_device, 1, 1);
    grid->addWidget(m_select, 1, 2);
    grid->addWidget(Buddy(this, "&Index in the JTAG Chain :", m_index), 2, 0);
    grid->addWidget(m_index, 2, 1);
    const widgets::OkCancel buttons = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    layout->addWidget(buttons.box);
    // The signal also fires when the code sets the text, so the device is looked up again after
    // Browse and in Initialise as well as while typing.
    connect(m_file, &QLineEdit::textChanged, this, [this] { OnUpdateFile(); });
    connect(browse, &QPushButton::clicked, this, [this] {
        FileRequest r{"Open Bitstream File", "Bitstream (*.bit)|*.bit||", ""};
        // If no path comes back, the stored file and the edit stay as they were.
        if (const std::optional<std::string> path = m_requests.ChooseFile(r)) {
            m_strBitstreamFile = *path;
            m_file->setText(widgets::PathToQt(*path));
        }
    });
    // OK copies all three edits into the strings the caller reads. Browsing and typing may already
    // have changed some of them, so they count as a result only after Accepted.
    connect(buttons.box, &QDialogButtonBox::accepted, this, [this] {
        m_strBitstreamFile = widgets::PathFromQt(m_file->text());
        m_strTargetDevice = widgets::FromQt(m_device->text());
        m_strChainIndex = widgets::FromQt(m_index->text());
        accept();
    });
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CFPGAConfigFileDlg::Initialise()
{
    // The edits are filled once per dialog, so a further exec() shows the texts as they were left.
    if (m_initialised)
        return;
    m_initialised = true;
    // Hidden before the file is set, because OnUpdateFile shows the button again when the device
    // is unknown; hiding it later would undo that.
    m_select->hide();
    // Setting the file runs OnUpdateFile, which replaces m_strTargetDevice with the device found
    // in the file or with "Unknown". A target device handed in by the caller therefore survives
    // only when there is no file.
    if (!m_strBitstreamFile.empty())
        m_file->setText(widgets::PathToQt(m_strBitstreamFile));
    m_device->setText(widgets::ToQt(m_strTargetDevice));
    m_index->setText(widgets::ToQt(m_strChainIndex));
}

// The caller sets the strings between construction and exec(), so the edits can be filled only
// here and not in the constructor.
int CFPGAConfigFileDlg::exec()
{
    Initialise();
    return QDialog::exec();
}

// Runs on each change of the file's text, so a path typed by hand is looked up at every keystroke.
// Each run also overwrites a device name the user typed into the edit below.
void CFPGAConfigFileDlg::OnUpdateFile()
{
    const std::string found = IdentifiedDevice(m_context.g_pDeviceList.get(), widgets::PathFromQt(m_file->text()));
    m_strTargetDevice = found.empty() ? "Unknown" : found;
    // The button is for a file whose device is not known; it does nothing.
    m_select->setVisible(found.empty());
    m_device->setText(widgets::ToQt(m_strTargetDevice));
}

// --- The merge list ---------------------------------------------------------

CBitstreamListBox::CBitstreamListBox(tarkon::ShellContext& context, FlashSettingsRequests& requests, QWidget* parent)
    : tarkon::CListBoxEx(parent), m_context(context), m_requests(requests)
{
    setObjectName(QStringLiteral("bitstreamList"));
    setAccessibleName(QStringLiteral("Configuration data files"));
    SetEditStyle(LBEX_BROWSE_BUTTON);
    SetAllowDrag(true);
}

// Edits the data behind one row. The row's item data is the key of its entry in m_entries; a row
// without an entry opens the dialog with its text as the file and nothing else filled in.
void CBitstreamListBox::OnBrowse(int index)
{
    const auto at = m_entries.find(ItemData(index));
    CFPGAConfigFileDlg dialog(m_context, m_requests, this);
    if (at != m_entries.end()) {
        dialog.m_strChainIndex = std::to_string(at->second.GetIndex());
        dialog.m_strTargetDevice = at->second.GetName();
        dialog.m_strBitstreamFile = at->second.GetFile();
    } else {
        dialog.m_strBitstreamFile = ItemText(index);
    }
    // Cancel leaves the row, its key and its entry untouched, since all changes come after this
    // point.
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetEditText(dialog.m_strBitstreamFile);
    // "N/A" is kept as -99, which Items turns back into "N/A". Any other text goes through atoi,
    // so "3" gives 3 and a text that does not start with a number gives 0.
    const int chainIndex = dialog.m_strChainIndex == "N/A" ? -99 : std::atoi(dialog.m_strChainIndex.c_str());
    std::uint32_t key = ItemData(index);
    // Key 0 and a key missing from the map both mean that the row has no entry yet, so it gets the
    // next number. A row that has one keeps its key, and the entry is replaced instead of doubled.
    if (key == 0 || m_entries.find(key) == m_entries.end())
        key = m_next++;
    m_entries[key] = CLocalFPGAChain(chainIndex, dialog.m_strTargetDevice.c_str(), dialog.m_strBitstreamFile.c_str());
    // The text is written back as it stands; the call is there to attach the key to the row,
    // without which Items could not find the entry.
    SetItemText(index, ItemText(index), key);
}

void CBitstreamListBox::AddItem()
{
    const std::vector<std::string> chosen = widgets::ChooseManyFiles(
        this, "Hold Ctrl Key to Select Multiple Bitstream Files", "Binary File (*.bit;*.bin)|*.bit;*.bin||", "");
    if (chosen.empty()) {
        // With no file chosen, the base class adds an item in its own way.
        tarkon::CListBoxEx::AddItem();
        return;
    }
    for (const std::string& file : chosen)
        AddString(file);
    // The last file added becomes the current row.
    setCurrentRow(count() - 1);
}

// Copies the rows in their order on screen. A row with a matching entry also hands over its chain
// index and device; any other row goes in as a bare file name.
BitstreamList CBitstreamListBox::Items() const
{
    BitstreamList items;
    for (int i = 0; i < count(); ++i) {
        const std::string text = ItemText(i);
        items.Add(text);
        // A row keeps its key when its text is edited. If it was set up for a.bit and then changed
        // to b.bit, the entry of a.bit is still found here, and the test below leaves it out.
        const auto at = m_entries.find(ItemData(i));
        // An entry counts only for the file it was made for.
        if (at != m_entries.end() && (text.empty() || at->second.GetFile() == text)) {
            const std::string index = at->second.GetIndex() == -99 ? "N/A" : std::to_string(at->second.GetIndex());
            // The row number serves as the place in items too, which relies on Add having been
            // called once for each row, an empty one included.
            items.SetEntry(i, index, at->second.GetName(), at->second.GetFile());
        }
    }
    return items;
}

// --- CPLD or FPGA Device ----------------------------------------------------

CFPGALoader_CPLD::CFPGALoader_CPLD(tarkon::ShellContext& context, FpgaLoaderRequests& requests,
                                   FpgaLoaderState& state, std::unique_ptr<XcfChainDev>& record, QWidget* parent)
    : widgets::COptionPage("CPLD or FPGA Device", parent), m_model(context, requests, state, record)
{
    setObjectName(QStringLiteral("FPGALoader_CPLD"));
    m_table = new ControlTable(this);
    QGridLayout* grid = Grid(this);
    auto* name = NewEdit(this, "deviceName");
    auto* select = NamedButton(this, "&Select...", "select");
    auto* fullName = NewEdit(this, "fullName");
    auto* package = NewEdit(this, "package");
    package->setReadOnly(true);
    auto* dataFile = NewEdit(this, "dataFile");
    dataFile->setMinimumWidth(260);
    auto* browse = NamedButton(this, "&Browse", "browseDataFile");
    auto* byDefault = NamedButton(this, "&Default", "default");
    auto* bsdl = NewEdit(this, "bsdlFile");
    auto* browseBsdl = NamedButton(this, "Br&owse", "browseBsdl");
    auto* generate = NamedButton(this, "&Generate", "generate");
    auto* operation = OperationList(this);
    // The row number moves on with the last widget of a line. A row++ placed earlier in the line
    // would push the rest of it one line down.
    int row = 0;
    grid->addWidget(Buddy(this, "De&vice:", name), row, 0);
    grid->addWidget(name, row, 1);
    grid->addWidget(select, row++, 2);
    grid->addWidget(Buddy(this, "Device F&ull Name: ", fullName), row, 0);
    grid->addWidget(fullName, row++, 1);
    grid->addWidget(Buddy(this, "Pac&kage:", package), row, 0);
    grid->addWidget(package, row++, 1);
    grid->addWidget(Buddy(this, "FPGA Loader Application Specific D&ata File:", dataFile), row++, 0, 1, 3);
    grid->addWidget(dataFile, row, 0, 1, 2);
    grid->addWidget(browse, row, 2);
    grid->addWidget(byDefault, row++, 3);
    grid->addWidget(Buddy(this, "FPGA Loader Application Specific BSD&L File:", bsdl), row++, 0, 1, 3);
    grid->addWidget(bsdl, row, 0, 1, 2);
    grid->addWidget(browseBsdl, row, 2);
    grid->addWidget(generate, row++, 3);
    grid->addWidget(Buddy(this, "Op&eration:", operation), row, 0);
    grid->addWidget(operation, row++, 1);
    Bind(m_table, {{kCpName, name}, {kCpSelect, select}, {kCpFullName, fullName}, {kCpPackage, package},
                   {kCpDataFile, dataFile}, {kCpBrowse, browse}, {kCpDefault, byDefault}, {kCpBsdl, bsdl},
                   {kCpBrowseBsdl, browseBsdl}, {kCpGenerate, generate}, {kCpOperation, operation}});
    // Each callback ends with Repaint, so whatever the model changed in other controls as a result
    // is shown at once.
    m_table->edited = [this](int id, const std::string& text) {
        m_model.OnEditText(id, text);
        Repaint();
    };
    m_table->selected = [this](int id, int index) {
        if (id == kCpOperation)
            m_model.OnSelectOperation(index);
        Repaint();
    };
    m_table->clicked = [this](int id) {
        switch (id) {
        case kCpSelect: m_model.OnSelectDevice(); break;
        case kCpBrowse: m_model.OnBrowseDataFile(); break;
        case kCpBrowseBsdl: m_model.OnBrowseBsdl(); break;
        case kCpGenerate: m_model.OnGenerateBsdl(); break;
        case kCpDefault: m_model.OnDefault(); break;
        default: break;
        }
        Repaint();
    };
}

void CFPGALoader_CPLD::Repaint() { m_table->Show(m_model.Controls()); }

// The model is initialised on the first visit only, so later visits keep what was entered. The
// repaint runs each time.
bool CFPGALoader_CPLD::OnSetActive()
{
    if (!m_opened) {
        m_opened = true;
        m_model.OnInitDialog();
    }
    Repaint();
    return true;
}

// A page that was not opened is skipped, because its model has not been initialised and holds
// nothing worth saving. The result of the save is not used, so the page can be left whatever
// SaveSetting returns.
bool CFPGALoader_CPLD::OnKillActive()
{
    if (m_opened)
        m_model.SaveSetting(false);
    return true;
}

// --- Configuration Data Setup ------------------------------------------------

CFPGALoader_FPGA::CFPGALoader_FPGA(tarkon::ShellContext& context, FpgaLoaderRequests& requests,
                                   FpgaLoaderState& state, std::unique_ptr<XcfFPGADevice>& record, QWidget* parent)
    : widgets::COptionPage("Configuration Data Setup", parent), m_model(context, requests, state, record)
{
    setObjectName(QStringLiteral("FPGALoader_FPGA"));
    m_table = new ControlTable(this);
    auto* outer = new QVBoxLayout(this);
    auto* dataFile = NewEdit(this, "dataFile");
    dataFile->setMinimumWidth(300);
    auto* browse = NamedButton(this, "&Browse", "browse");
    outer->addWidget(Buddy(this, "Configuration &Data File (*.bit, *.hex, *.exo, *.mcs,*.xtek) :", dataFile));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(dataFile, 1);
    fileRow->addWidget(browse);
    outer->addLayout(fileRow);
    auto* second = NewEdit(this, "secondDataFile");
    auto* secondLabel = Buddy(this, "Configuration Data File of the &Second Flash Device:", second);
    outer->addWidget(secondLabel);
    outer->addWidget(second);
    auto* merging = new QGroupBox(QStringLiteral("Merging Multiple Configuration Data Files"), this);
    auto* mergeLayout = new QVBoxLayout(merging);
    auto* buddy = new tarkon::CListBoxExBuddy(merging);
    buddy->setObjectName(QStringLiteral("listButtons"));
    m_list = new CBitstreamListBox(context, requests, merging);
    buddy->SetListBox(m_list);
    mergeLayout->addWidget(buddy);
    mergeLayout->addWidget(m_list, 1);
    auto* options = new QGroupBox(QStringLiteral("Options"), merging);
    auto* optionRow = new QHBoxLayout(options);
    auto* intelligent = NamedRadio(options, "&Intelligent Merge", "intelligentMerge");
    auto* combine = NamedRadio(options, "&Combine Merge", "combineMerge");
    auto* merge = NamedButton(options, "&Merge", "merge");
    optionRow->addWidget(intelligent);
    optionRow->addWidget(combine);
    optionRow->addStretch(1);
    optionRow->addWidget(merge);
    mergeLayout->addWidget(options);
    outer->addWidget(merging, 1);
    // The list of files is not bound here. Its rows reach the model only through TakeList, which
    // therefore has to run before the model merges or saves.
    Bind(m_table, {{kCfDataFile, dataFile}, {kCfBrowse, browse}, {kCfSecondFile, second}, {kCfMerge, merge},
                   {kCfIntelligent, intelligent}, {kCfCombine, combine}});
    m_table->edited = [this](int id, const std::string& text) {
        m_model.OnEditText(id, text);
        Repaint();
    };
    m_table->clicked = [this](int id) {
        if (id == kCfBrowse) {
            m_model.OnBrowse();
        } else if (id == kCfMerge) {
            // The model merges its own copy of the list, so the rows on screen are taken over
            // first. Without this, files added since the last save would be missing from the
            // merge.
            TakeList();
            m_model.OnMerge();
        } else if (id == kCfIntelligent || id == kCfCombine) {
            // A click on a radio button is passed on as an edit with an empty text; the id alone
            // tells the model which way of merging was chosen.
            m_model.OnEditText(id, "");
        }
        Repaint();
    };
    // The label is not bound in the table, so Repaint needs this pointer to show and hide it
    // together with the edit for the second file.
    m_secondLabel = secondLabel;
}

void CFPGALoader_FPGA::TakeList() { m_model.list = m_list->Items(); }

void CFPGALoader_FPGA::Repaint()
{
    m_table->Show(m_model.Controls());
    m_secondLabel->setVisible(m_model.Controls().at(kCfSecondFile).shown);
    // An empty list in the model is no reason by itself to clear the rows, since rows just added
    // on screen are not in the model yet. They are dropped only when m_bMerged is set too.
    if (m_model.list.Items().empty() && m_list->count() > 0 && m_model.m_bMerged)
        m_list->clear();
}

bool CFPGALoader_FPGA::OnSetActive()
{
    if (!m_opened) {
        m_opened = true;
        m_model.OnInitDialog();
        m_list->clear();
    }
    // Runs on each visit, unlike OnInitDialog, so the model gets a chance to follow what other
    // pages have changed in the shared state.
    m_model.OnShowPage();
    Repaint();
    return true;
}

bool CFPGALoader_FPGA::OnKillActive()
{
    if (m_opened) {
        // The rows are taken over first, so that the model saves the list as it stands on screen.
        TakeList();
        m_model.SaveSetting(false);
    }
    return true;
}

// --- Flash Device -----------------------------------------------------------

CFPGALoader_Flash::CFPGALoader_Flash(tarkon::ShellContext& context, FlashSettingsRequests& requests,
                                     FpgaLoaderState& state, std::unique_ptr<XcfFlashDevice>& record, QWidget* parent)
    : widgets::COptionPage("Flash Device", parent), m_model(context, requests, FlashPageRules()), m_record(record)
{
    setObjectName(QStringLiteral("FPGALoader_Flash"));
    // The model's constructor takes the context, requests and rules but not the loader's state, so
    // this pointer is set before a page handler can run.
    m_model.pageState = &state;
    m_table = new ControlTable(this);
    QGridLayout* grid = Grid(this);
    auto* name = NewEdit(this, "flashName");
    auto* select = NamedButton(this, "&Select...", "select");
    auto* vendor = NewEdit(this, "vendor");
    auto* description = NewEdit(this, "description");
    auto* package = NewEdit(this, "package");
    package->setReadOnly(true);
    auto* size = NumberEdit(this, "deviceSize", 0x7FFFFFFF);
    auto* mbits = new QLabel(QStringLiteral("MBits"), this);
    mbits->setObjectName(QStringLiteral("mbits"));
    auto* kbits = new QLabel(QStringLiteral("KBits"), this);
    kbits->setObjectName(QStringLiteral("kbits"));
    auto* start = NewCombo(this, "startAddress");
    auto* end = NewCombo(this, "endAddress");
    end->setEditable(true);
    end->SetFreeText(true);
    auto* dataSize = NumberEdit(this, "dataSize", 0x7FFFFFFF);
    auto* load = NamedButton(this, "&Load From File", "loadFromFile");
    auto* operation = OperationList(this);
    operation->setMinimumWidth(240);
    auto* erase = NamedCheck(this, "Erase &Part on Programming Error", "eraseOnError");
    auto* output = NewEdit(this, "outputFile");
    auto* browse = NamedButton(this, "&Browse", "browseOutput");
    int row = 0;
    grid->addWidget(Buddy(this, "&Flash Device:", name), row, 0);
    grid->addWidget(name, row, 1, 1, 2);
    grid->addWidget(select, row, 3);
    grid->addWidget(FlashPictureButton(this), row++, 4);
    grid->addWidget(Buddy(this, "&Vendor:", vendor), row, 0);
    grid->addWidget(vendor, row, 1);
    grid->addWidget(Buddy(this, "Pac&kage:", package), row, 2);
    grid->addWidget(package, row++, 3);
    grid->addWidget(Buddy(this, "Device Des&cription: ", description), row, 0);
    grid->addWidget(description, row++, 1, 1, 3);
    grid->addWidget(Buddy(this, "Device Si&ze:", size), row, 0);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(size);
    sizeRow->addWidget(mbits);
    sizeRow->addWidget(kbits);
    sizeRow->addStretch(1);
    grid->addLayout(sizeRow, row++, 1);
    grid->addWidget(Buddy(this, "S&tarting Address:", start), row, 0);
    grid->addWidget(start, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hex"), this), row++, 2);
    grid->addWidget(Buddy(this, "&Ending Address:", end), row, 0);
    grid->addWidget(end, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hex"), this), row++, 2);
    grid->addWidget(Buddy(this, "D&ata File Size:", dataSize), row, 0);
    grid->addWidget(dataSize, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bytes"), this), row, 2);
    grid->addWidget(load, row++, 3);
    grid->addWidget(Buddy(this, "&Operation:", operation), row, 0);
    grid->addWidget(operation, row++, 1, 1, 3);
    grid->addWidget(erase, row++, 1, 1, 3);
    grid->addWidget(Buddy(this, "O&utput File:", output), row, 0);
    grid->addWidget(output, row, 1, 1, 2);
    grid->addWidget(browse, row++, 3);
    Bind(m_table, {{kFsName, name}, {kFsSelect, select}, {kFsVendor, vendor}, {kFsDescription, description},
                   {kFsPackage, package}, {kFsDeviceSize, size}, {kFsMBits, mbits}, {kFsKBits, kbits},
                   {kFsStart, start}, {kFsEnd, end}, {kFsDataSize, dataSize}, {kFsLoad, load},
                   {kFsOperation, operation}, {kFsErase, erase}, {kFsOutput, output}, {kFsOutputBrowse, browse}});
    m_table->edited = [this](int id, const std::string& text) {
        m_model.OnEditText(id, text);
        Repaint();
    };
    m_table->selected = [this](int id, int index) {
        // The operation has its own handler on this page. For the two address lists the index is
        // only recorded in the model's box, where the set-up dialog calls a handler for each.
        if (id == kFsOperation)
            m_model.OnChangeOperationPage(index);
        else
            m_model[id].box.Select(index);
        Repaint();
    };
    m_table->clicked = [this, erase](int id) {
        switch (id) {
        case kFsSelect: m_model.OnSelectPage(); break;
        case kFsLoad: m_model.OnLoadFromFilePage(); break;
        case kFsOutputBrowse: m_model.OnBrowseOutput(); break;
        case kFsErase: m_model.OnEraseOnError(erase->isChecked()); break;
        default: break;
        }
        Repaint();
    };
}

void CFPGALoader_Flash::Repaint() { m_table->Show(m_model.Controls()); }

bool CFPGALoader_Flash::OnSetActive()
{
    if (!m_opened) {
        m_opened = true;
        // m_record refers to the owner's pointer, so the model sees the record as it is at the
        // first visit, or null if there is none yet.
        m_model.OnInitPage(m_record.get());
    }
    m_model.OnShowPage();
    Repaint();
    return true;
}

bool CFPGALoader_Flash::OnKillActive()
{
    if (m_opened)
        SaveSetting(false);
    return true;
}

// May be called for a page that was not shown. It is then initialised from the record just as
// OnSetActive would do, so that the save starts from the record's values and not from a blank
// model. The repaint shows whatever the save has adjusted.
int CFPGALoader_Flash::SaveSetting(bool interactive)
{
    if (!m_opened) {
        m_opened = true;
        m_model.OnInitPage(m_record.get());
    }
    const int rc = m_model.SavePage(m_record, interactive);
    Repaint();
    return rc;
}

// --- Hardware Setup -----------------------------------------------------------

CFPGALoader_Hardware::CFPGALoader_Hardware(tarkon::ShellContext& context, FpgaLoaderState& state,
                                           FpgaLoaderRecords& records, QWidget* parent)
    : widgets::COptionPage("Hardware Setup", parent), m_context(context), m_model(context, state, records)
{
    setObjectName(QStringLiteral("FPGALoader_Hardware"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_cable = NewCombo(this, "cableType");
    // Both lists stay disabled and only show the setting in use; OnSetActive fills them from the
    // model.
    m_cable->setEnabled(false);
    m_port = NewCombo(this, "portSetting");
    m_port->setEnabled(false);
    top->addWidget(Buddy(this, "Cable T&ype:", m_cable), 0, 0);
    top->addWidget(m_cable, 0, 1);
    top->addWidget(Buddy(this, "Port Settin&g:", m_port), 1, 0);
    top->addWidget(m_port, 1, 1);
    outer->addLayout(top);
    const auto makeGrid = [this](const char* name) {
        auto* g = new widgets::CBitGridCtrl(this);
        g->setObjectName(QString::fromLatin1(name));
        g->setAccessibleName(QStringLiteral("Device Signals Connection"));
        g->setFrameShape(QFrame::StyledPanel);
        g->setFrameShadow(QFrame::Sunken);
        g->SetBackColor(palette().color(QPalette::Button));
        // No scroll bars are needed, because PaintSignals makes each grid as large as its content.
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return g;
    };
    m_grid = makeGrid("signalGrid");
    m_grid2 = makeGrid("signalGrid2");
    // Only the first grid's marks can change.
    m_grid2->Model().m_bReadOnly = true;
    auto* wiring = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Device Signals Connection"), this));
    left->addWidget(m_grid);
    left->addStretch(1);
    wiring->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    m_symbolLabel = new QLabel(this);
    m_symbolLabel->setObjectName(QStringLiteral("symbolLabel"));
    right->addWidget(m_symbolLabel);
    m_symbol = new QLabel(this);
    m_symbol->setObjectName(QStringLiteral("logicSymbol"));
    m_symbol->setAccessibleName(QStringLiteral("Logic symbol of the flash device"));
    m_symbol->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    right->addWidget(m_symbol);
    right->addWidget(m_grid2);
    right->addStretch(1);
    wiring->addLayout(right, 1);
    outer->addLayout(wiring);
    // The loader's application note: its picture opens it.
    m_note = new QToolButton(this);
    m_note->setObjectName(QStringLiteral("applicationNote"));
    m_note->setAutoRaise(true);
    m_note->setCursor(Qt::PointingHandCursor);
    outer->addWidget(m_note, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    // The signal gives the column first and the model wants the row first, so the arguments change
    // places here. Both are int, so the compiler would not notice a mix-up.
    connect(m_grid, &widgets::CBitGridCtrl::cellClicked, this, [this](int column, int row) {
        m_model.OnGridCellClick(row, column);
        Repaint();
    });
    connect(m_grid, &widgets::CBitGridCtrl::cornerPaint, this,
            [](QPainter* p, const QRect& corner) { PaintGridCorner(*p, corner); });
    connect(m_note, &QToolButton::clicked, this, [this] {
        // The path is read at the moment of the click, so this one connection serves whichever
        // note the page shows. The message appears both when the file is missing and when it
        // exists but cannot be opened.
        const std::string& note = m_model.appNote;
        if (!std::filesystem::exists(note) ||
            !QDesktopServices::openUrl(QUrl::fromLocalFile(widgets::PathToQt(note))))
            DisplayMessageBox(m_context, "The application note " + note + " cannot be found.\r\n");
    });
}

bool CFPGALoader_Hardware::OnSetActive()
{
    // The cable and port lists are filled on the first visit only.
    if (!m_opened) {
        m_opened = true;
        m_model.OnInitDialog();
        ShowBox(m_cable, m_model.cable);
        ShowBox(m_port, m_model.port);
    }
    // The wiring is worked out anew on each visit, so it can follow what has been chosen on the
    // other pages in the meantime.
    m_model.UpdateSignalsView();
    Repaint();
    return true;
}

bool CFPGALoader_Hardware::OnKillActive()
{
    if (m_opened)
        m_model.SaveSetting();
    return true;
}

namespace {

// A connection grid from the page's: a mark where a pin meets a signal,
// an empty cell where it may, a plain one where it cannot.
void PaintSignals(widgets::CBitGridCtrl* grid, const SignalGrid& g, int fontSize)
{
    grid->setVisible(g.shown);
    // Redrawing is off while the grid is emptied and filled again, so the stages in between are
    // not painted. It has to be switched on again at the end.
    grid->SetAutoRedraw(false);
    grid->DeleteAll();
    grid->SetFontSize(fontSize, false);
    // Columns and rows go in before the marks, because SetCellBit addresses a cell by its position
    // among them.
    for (const std::string& c : g.columns)
        grid->InsertColumn(c, -1, false);
    for (const std::string& r : g.rows)
        grid->InsertRow(r, -1, false);
    for (std::size_t r = 0; r < g.rows.size(); ++r)
        for (std::size_t c = 0; c < g.columns.size(); ++c) {
            // The cells are indexed by row and then column, while SetCellBit takes the column
            // first. The array must have a value for each pair of row and column names.
            const std::uint8_t v = g.cells[r][c];
            // kText is translated into the grid's own text mark; the other values are passed on
            // unchanged as the cell's character.
            grid->SetCellBit(static_cast<int>(c), static_cast<int>(r),
                             v == SignalGrid::kText ? widgets::BitGridModel::TextMark : static_cast<char>(v));
        }
    grid->Refresh();
    // The whole wiring in sight.
    const widgets::BitGridModel& m = grid->Model();
    const int frame = 2 * grid->frameWidth();
    // The frame lies within the widget's size, so its width is added on both sides. With content
    // of 200 by 120 and a frame width of 1 the grid becomes 202 by 122.
    grid->setFixedSize(m.ContentWidth() + frame, m.ContentHeight() + frame);
    grid->SetAutoRedraw(true);
}

} // namespace

void CFPGALoader_Hardware::Repaint()
{
    // Both grids are rebuilt from the model even after a single click, so a click the model does
    // not take simply leaves the old mark on screen.
    PaintSignals(m_grid, m_model.grid, m_model.gridFontSize);
    PaintSignals(m_grid2, m_model.grid2, m_model.gridFontSize);
    m_symbolLabel->setText(widgets::ToQt(m_model.symbolLabel));
    m_symbolLabel->setVisible(!m_model.symbolLabel.empty());
    using Symbol = HardwarePageModel::Symbol;
    m_symbol->setVisible(m_model.symbol != Symbol::None);
    // Any symbol other than Parallel is drawn as the SPI one; None is excluded by the condition,
    // and the label is hidden then.
    if (m_model.symbol != Symbol::None)
        m_symbol->setPixmap(FlashLogicSymbol(m_model.symbol == Symbol::Parallel));
    using Note = HardwarePageModel::Note;
    m_note->setVisible(m_model.note != Note::None);
    if (m_model.note != Note::None) {
        // Turns the page model's Note into the picture's own LoaderNote. None is already ruled
        // out, so the SPI programmer is what remains after the two tests.
        const QPixmap picture =
            LoaderNotePicture(m_model.note == Note::Halvek22V10A             ? LoaderNote::Halvek22V10A
                              : m_model.note == Note::ParallelFlashProgrammer ? LoaderNote::ParallelFlashProgrammer
                                                                               : LoaderNote::SpiFlashProgrammer);
        m_note->setIcon(QIcon(picture));
        // The size of a pixmap counts device pixels and the icon size does not, so the ratio is
        // divided out: 600 by 264 pixels at a ratio of 2 give an icon of 300 by 132.
        m_note->setIconSize(picture.size() / picture.devicePixelRatio());
        m_note->setToolTip(widgets::PathToQt(m_model.appNote));
        m_note->setAccessibleName(QStringLiteral("Application Note"));
    }
}

// --- The sheet ----------------------------------------------------------------

CFpgaLoaderSheet::CFpgaLoaderSheet(tarkon::ShellContext& context, FpgaLoaderRequests& requests, XcfChainDev& device,
                                   const std::string& rootTitle, QWidget* parent)
    : widgets::COptionSheet("FPGA Loader", 0, parent), m_context(context), m_flow(context, m_state, m_records, *this)
{
    setObjectName(QStringLiteral("FpgaLoaderSheet"));
    widgets::SetHelpPage(this, HelpPage());
    // The device has to be set before Prepare runs. The pages are created after it, so they start
    // from the state and the records as Prepare leaves them.
    m_flow.m_pChainDev = &device;
    m_flow.Prepare();
    m_list = new widgets::COptionListBox(this);
    m_text = new widgets::COptionPageStaticText(rootTitle, 865, this);
    // The first three pages each get one record slot by reference, and the hardware page gets all
    // of them. A record saved by one page is therefore visible to the hardware page and to m_flow
    // without being copied.
    m_cpld = new CFPGALoader_CPLD(context, requests, m_state, m_records.cpld, this);
    m_config = new CFPGALoader_FPGA(context, requests, m_state, m_records.fpga, this);
    m_flash = new CFPGALoader_Flash(context, requests, m_state, m_records.flash, this);
    m_hardware = new CFPGALoader_Hardware(context, m_state, m_records, this);
    SetNotify(m_list);
    // Wide enough for "Configuration Data Setup" under its parent.
    SetListWidth(210);
    // The root goes in first, because the other four pages name it as their parent.
    AddRootPage(m_text);
    AddPage(m_cpld, m_text);
    AddPage(m_config, m_text);
    AddPage(m_flash, m_text);
    AddPage(m_hardware, m_text);
    resize(760, 520);
}

CFpgaLoaderSheet::~CFpgaLoaderSheet() = default;

// A page that was not visited is run through OnSetActive first, which initialises its model;
// otherwise settings that were not loaded would be saved. The repaint then shows the values as
// they are after the save, and the model's result goes back to the caller.
int CFpgaLoaderSheet::SaveCpld(bool interactive)
{
    if (!m_cpld->IsCreated())
        m_cpld->OnSetActive();
    const int rc = m_cpld->Model().SaveSetting(interactive);
    m_cpld->Repaint();
    return rc;
}

int CFpgaLoaderSheet::SaveConfig(bool interactive)
{
    if (!m_config->IsCreated())
        m_config->OnSetActive();
    // The model does not see the list box, so the rows are taken over before saving here too, as
    // they are when the page is left.
    m_config->TakeList();
    const int rc = m_config->Model().SaveSetting(interactive);
    m_config->Repaint();
    return rc;
}

// Needs no check for an unvisited page, because the flash page's SaveSetting initialises the model
// itself.
int CFpgaLoaderSheet::SaveFlash(bool interactive) { return m_flash->SaveSetting(interactive); }

// If the flow returns false, the sheet stays open and the user can go on editing.
void CFpgaLoaderSheet::OnOK()
{
    if (m_flow.OnOK())
        done(QDialog::Accepted);
}

// Closes without waiting for consent, unlike OnOK. The caller receives kBack as the result of the
// dialog.
void CFpgaLoaderSheet::OnBack()
{
    m_flow.OnBack();
    done(kBack);
}

void CFpgaLoaderSheet::OnHelp()
{
    // The program's help opens the page; a sheet shown without it opens the
    // page itself.
    std::string page = widgets::HelpPageFor(this);
    // Falls back to the path built from the start directory when no page is found for the sheet.
    if (page.empty())
        page = HelpPage();
    // The file is checked before anything is opened, so a missing page leads to a message. The
    // desktop's own viewer is used only when ShowHelp reports that it did not show the page.
    if (!std::filesystem::exists(page))
        DisplayMessageBox(m_context, "The help page " + page + " cannot be found.\r\n");
    else if (!widgets::ShowHelp(this))
        QDesktopServices::openUrl(QUrl::fromLocalFile(widgets::PathToQt(page)));
}

// The path starts at the program's start directory, so the page is found wherever the program is
// installed, provided that webhelp lies beneath that directory.
std::string CFpgaLoaderSheet::HelpPage() const
{
    return m_context.g_strStartDir + "/webhelp/html/Tarkon/fpga_loader_dialog_box.htm";
}

} // namespace dialogwindows
