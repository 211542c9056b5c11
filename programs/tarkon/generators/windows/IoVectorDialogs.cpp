/*
 * Builds the Qt windows around the I/O vector model: a modal editor, a page that sits in a sheet
 * or an options dialog, and the resizable sheet itself. An editor initialises its model once,
 * gives the model's grid to the pin widget, and then lets Apply and Save As act on the model.
 * Pages in a sheet report changes upward to enable Apply, and after a successful apply the sheet
 * copies the device's options into its project. The capture dialogs fill one page per captured
 * device, run the sheet on the GUI thread and hand back the changed project copy.
 */
#include "programs/tarkon/generators/windows/IoVectorDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSizeGrip>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/generators/windows/GeneratorPictures.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "widgets/GuiCall.h"
#include "widgets/DialogButtons.h"
#include "widgets/PinGrid.h"
#include "widgets/QtText.h"

namespace generatorwindows {

// The chooser can be called long after it is made, so it holds the parent weakly: once that widget
// is gone the pointer is null and the file dialog opens without a parent. With pageTypes the user
// picks between .iov and .svf and the second value tells which; without it there is one combined
// filter and the second value is false.
SaveChooser SystemSaveChooser(QWidget* parent)
{
    QPointer<QWidget> owner(parent);
    return [owner](bool pageTypes) -> std::optional<std::pair<std::string, bool>> {
        const QString svfType = QStringLiteral("SVF Files (.svf) (*.svf)");
        const QString filter = pageTypes ? QStringLiteral("Vector Files (.iov) (*.iov);;") + svfType
                                         : QStringLiteral("Files (*.iov;*.svf) (*.iov *.svf)");
        QString chosenType;
        // A file in use is refused before any question: the editor asks.
        const QString path = QFileDialog::getSaveFileName(owner, QStringLiteral("Save As"), QString(), filter,
                                                          &chosenType, QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty())
            return std::nullopt;
        return std::make_pair(widgets::PathFromQt(path), pageTypes && chosenType == svfType);
    };
}

namespace {

// The grid over the editor's model, naming pins through it.
widgets::CBsdl* MakeGrid(QWidget* parent, iovector::IoVectorModel& model)
{
    // The callbacks hold the model by reference, so it must stay at the same address while the
    // grid uses them.
    auto* grid = new widgets::CBsdl(parent);
    grid->setAccessibleName(QStringLiteral("Pins"));
    grid->describe = [&model](int c, int r) { return model.PinDescription(c, r); };
    grid->portLabel = [&model](int c, int r) { return model.PortLabel(c, r); };
    grid->setMinimumSize(420, 260);
    return grid;
}

// The grid's window grown so that its whole table shows, every column
// and every port name, as far as the screen has room.
void FitGrid(widgets::CBsdl* grid)
{
    // Every widget and layout up to the window asks the grid again.
    QWidget* window = grid->window();
    for (QWidget* w = grid; w; w = w->parentWidget()) {
        w->updateGeometry();
        if (w->layout())
            w->layout()->invalidate();
        if (w == window)
            break;
    }
    // Activating the window's layout measures its nested layouts anew too.
    if (window->layout())
        window->layout()->activate();
    // Without a screen a room of 1024 x 768 is assumed. The size hint is held to nine tenths of
    // the room: with 1920 x 1080 available, the table can ask for no more than 1728 x 972.
    const QRect room = window->screen() ? window->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    QSize size = window->sizeHint().boundedTo(room.size() * 9 / 10);
    // A shown window only grows: the user's own size stays where it is larger.
    if (window->isVisible())
        size = size.expandedTo(window->size());
    window->resize(size);
}

} // namespace

} // namespace generatorwindows

// The OK button carries Apply and the Cancel button Close, so the box's accepted signal leads to
// the model's Apply. Nothing is loaded here: callers fill the model's fields first, and exec then
// starts it.
CIOVectorEditorDlg::CIOVectorEditorDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_model(context, iovector::Form::kDialog)
{
    setObjectName(QStringLiteral("IOVectorEditorDlg"));
    setWindowTitle(QStringLiteral("I/O Vector Editor"));
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    m_grid = generatorwindows::MakeGrid(this, m_model);
    layout->addWidget(m_grid, 1);
    auto* bottom = new QHBoxLayout;
    m_legend = new QLabel(this);
    m_legend->setObjectName(QStringLiteral("legend"));
    m_legend->setAccessibleName(QStringLiteral("Legend of the cell states"));
    bottom->addWidget(m_legend);
    auto* side = new QVBoxLayout;
    auto* totalRow = new QHBoxLayout;
    m_total = new QLineEdit(this);
    m_total->setObjectName(QStringLiteral("totalPins"));
    m_total->setReadOnly(true);
    m_total->setMaximumWidth(80);
    auto* totalLabel = new QLabel(QStringLiteral("&Total pins:"), this);
    totalLabel->setBuddy(m_total);
    totalRow->addWidget(totalLabel);
    totalRow->addWidget(m_total);
    side->addLayout(totalRow);
    side->addStretch(1);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("&Apply"), QStringLiteral("&Close"), false);
    QPushButton* saveAs = widgets::AddDialogButton(row.box, QStringLiteral("&Save As"), QStringLiteral("saveAs"),
                                                   QDialogButtonBox::ActionRole);
    side->addWidget(row.box);
    bottom->addLayout(side, 1);
    layout->addLayout(bottom);
    chooseSave = generatorwindows::SystemSaveChooser(this);
    connect(row.box, &QDialogButtonBox::accepted, this, &CIOVectorEditorDlg::accept);
    connect(row.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(saveAs, &QPushButton::clicked, this, &CIOVectorEditorDlg::SaveAs);
}

CIOVectorEditorDlg::~CIOVectorEditorDlg() = default;

// A second call returns the first call's answer, so a failed start is not tried again and exec can
// follow an explicit Start without loading twice.
bool CIOVectorEditorDlg::Start()
{
    if (m_started)
        return m_startOk;
    m_started = true;
    // The wait cursor comes off before the result is looked at, so success and failure both leave
    // the cursor stack as it was.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_startOk = m_model.InitVectorSet() == iovector::IoVectorModel::Start::kReady;
    QApplication::restoreOverrideCursor();
    if (!m_startOk)
        return false;
    // The grid gets its table only after a successful start, and before FitGrid, which measures
    // the window by that table.
    m_grid->SetModel(&m_model.Grid());
    generatorwindows::FitGrid(m_grid);
    m_total->setText(QString::number(m_model.m_nPinCount));
    m_legend->setPixmap(generatorwindows::VectorLegend(m_model.LegendShowsDefault()));
    return true;
}

// With m_bAutoApply the model is applied straight after the start and the dialog stays hidden. The
// return value is then the only answer, since this path sends no accepted or rejected signal. A
// failed start returns Rejected without opening the dialog.
int CIOVectorEditorDlg::exec()
{
    if (!Start())
        return QDialog::Rejected;
    if (m_bAutoApply)
        return m_model.Apply() ? QDialog::Accepted : QDialog::Rejected;
    return QDialog::exec();
}

// A failed Apply leaves the dialog open, so the user can try again or close it.
void CIOVectorEditorDlg::accept()
{
    if (m_model.Apply())
        QDialog::accept();
}

// Closes through QDialog::accept, because this class's own accept would apply the model a second
// time. A cancelled chooser, an unset one or a failed save leaves the dialog open.
void CIOVectorEditorDlg::SaveAs()
{
    const auto chosen = chooseSave ? chooseSave(false) : std::nullopt;
    if (!chosen)
        return;
    if (m_model.SaveAs(chosen->first, false))
        QDialog::accept();
}

// A click in the grid marks the page changed through SetModified, which passes it on to the sheet
// or the host. The model is initialised only by Start, so its fields can still be filled after
// construction.
CBSDLPage::CBSDLPage(tarkon::ShellContext& context, const std::string& title, QWidget* parent)
    : QWidget(parent), m_model(context, iovector::Form::kPage), m_title(title)
{
    setObjectName(QStringLiteral("BSDLPage"));
    auto* layout = new QVBoxLayout(this);
    m_grid = generatorwindows::MakeGrid(this, m_model);
    layout->addWidget(m_grid, 1);
    m_legend = new QLabel(this);
    m_legend->setObjectName(QStringLiteral("legend"));
    m_legend->setAccessibleName(QStringLiteral("Legend of the cell states"));
    layout->addWidget(m_legend, 0, Qt::AlignLeft);
    chooseSave = generatorwindows::SystemSaveChooser(this);
    connect(m_grid, &widgets::CBsdl::clicked, this, [this] { SetModified(true); });
}

CBSDLPage::~CBSDLPage() = default;

// Showing, applying and saving all come through here; the first call does the work and later ones
// return its result. After a failure the grid stays disabled and the answer stays false.
bool CBSDLPage::Start()
{
    if (m_started)
        return m_startOk;
    m_started = true;
    m_startOk = m_model.InitVectorSet() == iovector::IoVectorModel::Start::kReady;
    if (m_startOk) {
        m_grid->SetModel(&m_model.Grid());
        // A page started out of sight (applied unseen) leaves its window be.
        if (isVisible() || !window()->isVisible())
            generatorwindows::FitGrid(m_grid);
    }
    m_grid->setEnabled(m_startOk);
    return m_startOk;
}

// Starting here means that a page on a tab nobody opens is not loaded until it is applied or
// saved.
void CBSDLPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Start();
    // Chosen again each time the page shows.
    m_legend->setPixmap(generatorwindows::VectorLegend(m_model.LegendShowsDefault()));
}

// Passing false does not clear m_bModified, which only a successful OnApply does; in a sheet it
// just disables Apply. Outside a sheet the changed callback runs for either value.
void CBSDLPage::SetModified(bool on)
{
    if (on)
        m_bModified = true;
    if (!m_bInSheet) {
        if (changed)
            changed();
        return;
    }
    if (m_sheet)
        m_sheet->EnableApply(on);
}

// Starting first lets a page be applied that was never shown. The change marks of page and grid
// are cleared only on success, so a modified page still counts as modified after a failure.
bool CBSDLPage::OnApply()
{
    if (!Start() || !m_model.Apply())
        return false;
    m_bModified = false;
    m_model.Grid().SetChanged(false);
    return true;
}

// Cancel counts as success, with nothing started or written. False means that the start or the
// model's save failed. The modified mark is left alone, so a saved page can still be applied.
bool CBSDLPage::OnSaveAs()
{
    const auto chosen = chooseSave ? chooseSave(true) : std::nullopt;
    if (!chosen)
        return true;
    return Start() && m_model.SaveAs(chosen->first, chosen->second);
}

namespace {

// A stored vector text ("0x", then two digits a byte, the first byte the
// most significant) as one level per cell, cell 0 the lowest bit.
std::vector<unsigned char> CellsOfVector(const char* text, int length)
{
    // Length 10 and the text "0x0201" give two bytes, number = {0x02, 0x01}. Cell 0 is bit 0 of
    // number[1], so 1. Cell 9 is bit 9 % 8 = 1 of number[1 - 9 / 8] = number[0], so also 1. The
    // other cells are 0. A length of zero or less gives no cells.
    std::vector<unsigned char> cells(static_cast<std::size_t>(std::max(length, 0)), 0);
    const std::string digits = text && std::strlen(text) > 2 ? std::string(text + 2) : std::string();
    const std::size_t bytes = static_cast<std::size_t>((std::max(length, 0) + 7) / 8);
    std::vector<unsigned char> number(bytes, 0);
    // A text too short for the length leaves the remaining, least significant bytes zero, and a
    // lone last digit is dropped. Digits past the needed bytes are not read.
    for (std::size_t b = 0; b < bytes && 2 * b + 1 < digits.size(); ++b)
        number[b] = static_cast<unsigned char>(std::stoi(digits.substr(2 * b, 2), nullptr, 16));
    for (int i = 0; i < length; ++i)
        cells[static_cast<std::size_t>(i)] = number[bytes - 1 - static_cast<std::size_t>(i / 8)] >> (i % 8) & 1;
    return cells;
}

// True for an empty text as well, so the caller has to check the length itself. The cast is needed
// because std::isxdigit is undefined for negative char values.
bool IsHexDigits(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

} // namespace

namespace generatorwindows {

// One object is both the widget and the CustomGpioPage, so it fills both places of the result.
// Given a parent, the widget tree owns it.
dialogwindows::GpioEditorPage MakeCustomGpioEditorPage(tarkon::ShellContext& context, QWidget* parent)
{
    auto* page = new CCustomGpioEditorPage(context, parent);
    return {page, page};
}

} // namespace generatorwindows

// With m_bInSheet off, SetModified calls changed, which forwards to onChange. onChange is looked
// up at each call, so the host can set it after the page is built.
CCustomGpioEditorPage::CCustomGpioEditorPage(tarkon::ShellContext& context, QWidget* parent)
    : CBSDLPage(context, "Custom GPIO Editor", parent)
{
    setObjectName(QStringLiteral("customGpioEditor"));
    m_bInSheet = false;
    changed = [this] {
        if (onChange)
            onChange();
    };
}

// Fills the model's inputs and has to come before the first Start, since the model is not
// initialised again after that. Null texts become empty strings.
void CCustomGpioEditorPage::Prime(const MDROption& option, int boundaryLength)
{
    iovector::IoVectorModel& m = Model();
    m.m_strBsdlFile = option.GetBSDLFile() ? option.GetBSDLFile() : "";
    m.m_strLockedPort = option.GetPROGRAMN() ? option.GetPROGRAMN() : "";
    m.m_strIOState = option.GetMDRIOState() ? option.GetMDRIOState() : "";
    m.m_nBitLength = boundaryLength;
    m.m_nPreloadMode = 2;
    const char* high = option.GetIOProgramHighVector();
    const std::string highText = high ? high : "";
    // The size test keeps a bare "0x" out, because IsHexDigits accepts the empty rest. Only a
    // usable vector switches the mode to 3 and supplies bits; otherwise the mode stays 2 and the
    // stored vector is passed over.
    if (highText.size() > 2 && IsHexDigits(highText.substr(2))) {
        m.m_nPreloadMode = 3;
        m.m_aPreloadBits = CellsOfVector(high, boundaryLength);
        const char* mask = option.GetIOProgramDMaskVector();
        // A missing or empty mask becomes zeros, one entry per boundary cell, so that mask and
        // bits have the same length.
        m.m_aPreloadMask = mask && std::strlen(mask) > 2
                               ? CellsOfVector(mask, boundaryLength)
                               : std::vector<unsigned char>(static_cast<std::size_t>(std::max(boundaryLength, 0)), 0);
    }
}

// The level has to be in the model before OnApply runs. The three texts are taken over only on
// success, so after a failure VectorText, MaskText and LvdsText still give the last stored result.
bool CCustomGpioEditorPage::Store(const std::string& level)
{
    iovector::IoVectorModel& m = Model();
    m.m_strLockedLevel = level;
    if (!OnApply())
        return false;
    m_vector = m.m_strDataText;
    m_mask = m.m_strMaskText;
    m_lvds = m.m_strLvds;
    return true;
}

// The box's OK button is labelled Save As and its accept keeps the sheet open; Apply is an extra
// button wired through its own clicked signal.
CResizablePropertySheet::CResizablePropertySheet(tarkon::ShellContext& context, const std::string& caption,
                                                 QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("ResizablePropertySheet"));
    setWindowTitle(widgets::ToQt(caption));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pages"));
    layout->addWidget(m_tabs, 1);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("Save &As"), QStringLiteral("&Close"), false);
    m_apply = widgets::AddDialogButton(row.box, QStringLiteral("A&pply"), QStringLiteral("apply"),
                                       QDialogButtonBox::ApplyRole);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(row.box, 1);
    bottom->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
    layout->addLayout(bottom);
    connect(row.box, &QDialogButtonBox::accepted, this, &CResizablePropertySheet::accept);
    connect(row.box, &QDialogButtonBox::rejected, this, &CResizablePropertySheet::reject);
    connect(m_apply, &QPushButton::clicked, this, &CResizablePropertySheet::OnApplyNow);
    // Leaving a page disables Apply; coming back to a changed one enables it.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        CBSDLPage* page = ActivePage();
        EnableApply(page && page->IsModified());
    });
    EnableApply(false);
}

// The page needs its sheet pointer before the user clicks in it, or SetModified could not enable
// Apply. addTab makes the page a child of the tab widget, which then deletes it.
void CResizablePropertySheet::AddPage(CBSDLPage* page)
{
    page->SetSheet(this);
    m_tabs->addTab(page, widgets::ToQt(page->Title()));
    // The sheet cannot be made smaller than its first size.
    setMinimumSize(sizeHint());
}

void CResizablePropertySheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The pages have grown the sheet to their tables by now: that first
    // size, not the size before, is the least the user can drag it to.
    if (!m_shown) {
        // Done on the first show only: later the size may be one the user dragged to, which must
        // not become the new minimum.
        m_shown = true;
        setMinimumSize(size());
    }
}

// Null while the sheet has no pages, so callers test the result.
CBSDLPage* CResizablePropertySheet::ActivePage() const
{
    return qobject_cast<CBSDLPage*>(m_tabs->currentWidget());
}

// Sets flag and button together, because OnApplyNow and reject go by the flag and not by the
// button.
void CResizablePropertySheet::EnableApply(bool on)
{
    m_bApplyEnabled = on ? 1 : 0;
    m_apply->setEnabled(on);
}

// Does not call QDialog::accept, so saving never closes the sheet.
void CResizablePropertySheet::accept()
{
    if (CBSDLPage* page = ActivePage())
        page->OnSaveAs();
}

void CResizablePropertySheet::OnApplyNow()
{
    CBSDLPage* page = ActivePage();
    if (!m_bApplyEnabled || !page)
        return;
    if (!DisplayYesNoBox(m_context, "Are you sure want to apply the change(s)?\r\nNote: The pattern will be preload "
                                    "into the device as the Dynamic IO option."))
        return;
    if (!page->OnApply())
        return;
    // Reads the device's own option, so it has to follow a successful OnApply. m_bApplied then
    // tells whoever ran the sheet that the project was changed.
    CopyOptions(*page);
    m_bApplied = 1;
    EnableApply(false);
}

// Escape and the window's close button arrive here too, through QDialog. Answering No, or an apply
// that fails, does not stop the sheet from closing.
void CResizablePropertySheet::reject()
{
    if (m_bApplyEnabled) {
        for (int i = 0; i < m_tabs->count(); ++i) {
            auto* page = qobject_cast<CBSDLPage*>(m_tabs->widget(i));
            if (!page || !page->IsModified())
                continue;
            const std::string question = "Do you want to apply the change(s) on device " + std::to_string(i + 1) +
                                         "?\r\nNote: The pattern will be preload into the device as the Dynamic IO "
                                         "option.";
            if (DisplayYesNoBox(m_context, question) && page->OnApply()) {
                CopyOptions(*page);
                m_bApplied = 1;
                EnableApply(false);
            }
        }
    }
    QDialog::reject();
}

// Finds the page's device again in m_pProject by position and name, since the project may be a
// copy holding its own device objects. A null name compares as empty. Without a project or a
// device nothing is copied.
void CResizablePropertySheet::CopyOptions(CBSDLPage& page)
{
    XcfChainDev* from = page.Model().m_pDevice;
    if (!m_pProject || !from)
        return;
    const XcfDevOption* source = from->GetDeviceOption();
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* to = chain->GetDevice(d);
            const std::string name = to->GetName() ? to->GetName() : "";
            if (to->GetPos() != from->GetPos() || name != (from->GetName() ? from->GetName() : ""))
                continue;
            XcfDevOption* target = to->GetDeviceOption();
            target->SetIOState(0, source->GetIOState(0));
            target->SetPreloadLength(source->GetPreloadLength());
            target->SetIOVector(source->GetIOVector());
            target->SetIOLVDS(source->GetIOLVDS());
            // An empty source mask is not copied, so the target keeps the mask it had.
            if (source->GetIOVectorMask() && *source->GetIOVectorMask())
                target->SetIOVectorMask(source->GetIOVectorMask());
            // Leaves only the device loop: a chain gets at most one match, and the search goes on
            // in the next chain.
            break;
        }
    }
}

namespace generatorwindows {

namespace {

// A QObject so that CallOnGui can find the thread it lives in; it therefore has to be created on
// the GUI thread, while BoundaryScanRegister can be called from a worker. The weak parent pointer
// is null once the window is gone, and the sheet then opens without a parent.
class WindowCaptureDialogs : public QObject, public engine::CaptureDialogs {
public:
    WindowCaptureDialogs(QWidget* parent, tarkon::ShellContext& context) : m_parent(parent), m_context(context) {}

    std::unique_ptr<XcfProject> BoundaryScanRegister(const std::vector<engine::CapturePage>& pages,
                                                     const XcfProject& project) override
    {
        std::unique_ptr<XcfProject> changed;
        widgets::CallOnGui(*this, [&] {
            // CopyOptions writes into this copy, which is handed back only if something was
            // applied.
            auto copy = std::make_unique<XcfProject>(&project);
            CResizablePropertySheet sheet(m_context, "Boundary Scan Register", m_parent);
            sheet.m_pProject = copy.get();
            for (const engine::CapturePage& p : pages) {
                auto* page = new CBSDLPage(m_context, p.title, &sheet);
                // These fields must be set before the sheet is shown, because showing a page
                // starts its model.
                iovector::IoVectorModel& m = page->Model();
                m.m_pDevice = p.device;
                m.m_nPackagePins = p.pins;
                m.m_strBsdlFile = p.bsdlFile;
                m.m_nPreloadMode = 3;
                m.m_nBitLength = p.preloadLength;
                m.m_aPreloadBits = p.bits;
                m.m_strIOState = "Dynamic IO";
                sheet.AddPage(page);
            }
            sheet.Tabs()->setCurrentIndex(0);
            // The sheet ends only through reject, so the result of exec says nothing and
            // m_bApplied decides instead.
            sheet.exec();
            if (sheet.m_bApplied)
                changed = std::move(copy);
        });
        // Null tells the caller that no page was applied.
        return changed;
    }

private:
    QPointer<QWidget> m_parent;
    tarkon::ShellContext& m_context;
};

} // namespace

std::unique_ptr<engine::CaptureDialogs> MakeWindowCaptureDialogs(QWidget* parent, tarkon::ShellContext& context)
{
    return std::make_unique<WindowCaptureDialogs>(parent, context);
}

} // namespace generatorwindows
