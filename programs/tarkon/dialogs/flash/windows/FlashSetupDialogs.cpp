/*
 * Builds the flash set-up forms and joins their controls to a settings model. Each control is
 * bound to one of the model's ids in a ControlTable, whose callbacks pass edits, selections and
 * clicks to the model and then hand its endResult to Finish. In the other direction Repaint shows
 * the model's Controls() in the bound widgets. The dual-image form extends the full form with two
 * groups and handles their clicks before the inherited ones, while the simple form shares only the
 * device rows and works with its own set of model handlers.
 */
#include "programs/tarkon/dialogs/flash/windows/FlashSetupDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/windows/ControlTable.h"
#include "programs/tarkon/dialogs/flash/windows/FlashPictures.h"
#include "programs/tarkon/dialogs/windows/FormKit.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "widgets/DialogButtons.h"

namespace dialogwindows {

using namespace dialogs;

namespace {

QLabel* Unit(QWidget* parent, const char* text, const char* name)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The rows of the flash device both forms begin with.
struct DeviceRows {
    // The pointers carry the controls from AddDeviceRows to the form's constructor, which binds
    // them to the model's ids.
    QLineEdit *name, *vendor, *description, *package, *size;
    QPushButton* select;
    QLabel *mbits, *kbits;
};

// Takes up rows 0 to 3 of the grid, so a form places its own controls from row 4 on. Nothing is
// bound here: a control the caller leaves out of its bindings has no link to the model.
DeviceRows AddDeviceRows(QWidget* parent, QGridLayout* grid)
{
    DeviceRows r{};
    r.name = NewEdit(parent, "flashName");
    r.name->setMinimumWidth(200);
    r.select = NamedButton(parent, "&Select...", "select");
    r.vendor = NewEdit(parent, "vendor");
    r.description = NewEdit(parent, "description");
    r.package = NewEdit(parent, "package");
    // Read-only and not disabled, so the text can still be selected and copied.
    r.package->setReadOnly(true);
    r.size = NumberEdit(parent, "deviceSize", 0x7FFFFFFF);
    r.mbits = Unit(parent, "MBits", "mbits");
    r.kbits = Unit(parent, "KBits", "kbits");
    grid->addWidget(Buddy(parent, "&Flash Device:", r.name), 0, 0);
    grid->addWidget(r.name, 0, 1, 1, 3);
    grid->addWidget(r.select, 0, 4);
    grid->addWidget(FlashPictureButton(parent), 0, 5);
    grid->addWidget(Buddy(parent, "&Vendor:", r.vendor), 1, 0);
    grid->addWidget(r.vendor, 1, 1);
    grid->addWidget(Buddy(parent, "Pac&kage:", r.package), 1, 2);
    grid->addWidget(r.package, 1, 3);
    grid->addWidget(Buddy(parent, "Device Descriptio&n: ", r.description), 2, 0);
    grid->addWidget(r.description, 2, 1, 1, 3);
    grid->addWidget(Buddy(parent, "Device Si&ze:", r.size), 3, 0);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(r.size);
    // The two unit labels share one place; the model shows one of them.
    sizeRow->addWidget(r.mbits);
    sizeRow->addWidget(r.kbits);
    sizeRow->addStretch(1);
    grid->addLayout(sizeRow, 3, 1);
    // The description is created before the package, but the package stands beside the vendor on
    // screen. The chain is therefore set by hand, and the calls must run from its start to its
    // end, because each one places its second widget right after its first.
    QWidget::setTabOrder(r.name, r.select);
    QWidget::setTabOrder(r.select, r.vendor);
    QWidget::setTabOrder(r.vendor, r.package);
    QWidget::setTabOrder(r.package, r.description);
    QWidget::setTabOrder(r.description, r.size);
    return r;
}

} // namespace

// Only builds and wires the form. The model's values reach the controls in Open and Repaint, so
// settings the caller puts into Model() after construction still count.
CRovik2FlashDeviceInfoDlg::CRovik2FlashDeviceInfoDlg(tarkon::ShellContext& context, FlashSettingsRequests& requests,
                                                     const FlashDialogRules& rules, QWidget* parent)
    : CModelDialog(parent), m_model(context, requests, rules)
{
    setObjectName(QStringLiteral("Rovik2FlashDeviceInfoDlg"));
    // A first title from the rules; Open replaces it with the model's caption once the model is
    // initialised.
    setWindowTitle(widgets::ToQt(rules.caption));
    m_table = new ControlTable(this);
    auto* layout = new QVBoxLayout(this);
    // Kept for InsertGroup, which adds to this layout after the constructor has finished it.
    m_layout = layout;
    // The window keeps to the layout's size hint: it grows by itself when a derived form inserts
    // its groups, and the user cannot drag it to another size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    const DeviceRows rows = AddDeviceRows(this, grid);
    // The starting address and the operation are chosen from their lists;
    // only the ending address takes a typed value.
    auto* start = NewCombo(this, "startAddress");
    start->setEditable(false);
    auto* end = NewCombo(this, "endAddress");
    end->setEditable(true);
    end->SetFreeText(true);
    auto* dataSize = NumberEdit(this, "dataSize", 0x7FFFFFFF);
    dataSize->setMaximumWidth(120);
    auto* load = NamedButton(this, "&Load From File", "loadFromFile");
    auto* dataFile = NewEdit(this, "dataFile");
    dataFile->setMinimumWidth(260);
    auto* browse = NamedButton(this, "&Browse", "browse");
    auto* operation = NewCombo(this, "operation");
    operation->setEditable(false);
    operation->setMinimumWidth(260);
    auto* erase = NamedCheck(this, "Erase &Part on Programming Error", "eraseOnError");
    // Clicked gets only an id, so it needs the box itself to read the check mark.
    m_erase = erase;

    grid->addWidget(Buddy(this, "S&tarting Address:", start), 4, 0);
    grid->addWidget(start, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hex"), this), 4, 2);
    grid->addWidget(Buddy(this, "&Ending Address:", end), 5, 0);
    grid->addWidget(end, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hex"), this), 5, 2);
    grid->addWidget(Buddy(this, "D&ata File Size:", dataSize), 6, 0);
    auto* dataRow = new QHBoxLayout;
    dataRow->addWidget(dataSize);
    dataRow->addWidget(new QLabel(QStringLiteral("Bytes"), this));
    dataRow->addStretch(1);
    grid->addLayout(dataRow, 6, 1);
    grid->addWidget(load, 6, 3, 1, 2);
    grid->addWidget(Buddy(this, "Data F&ile:", dataFile), 7, 0);
    grid->addWidget(dataFile, 7, 1, 1, 3);
    grid->addWidget(browse, 7, 4);
    grid->addWidget(Buddy(this, "&Operation:", operation), 8, 0);
    grid->addWidget(operation, 8, 1, 1, 3);
    grid->addWidget(erase, 9, 1, 1, 3);
    const widgets::OkCancel okCancel = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    // The button box has to stay the last item of the layout, since InsertGroup finds its place by
    // counting back from the end.
    layout->addWidget(okCancel.box);

    // Carries on the tab chain from the size, where AddDeviceRows ended it.
    setTabOrder(rows.size, start);
    setTabOrder(start, end);
    setTabOrder(end, dataSize);
    setTabOrder(dataSize, load);
    setTabOrder(load, dataFile);
    setTabOrder(dataFile, browse);
    setTabOrder(browse, operation);
    setTabOrder(operation, erase);

    // OK and Cancel are bound as 1 and 2, the numbers under which Clicked handles them.
    const std::pair<int, QWidget*> bindings[] = {
        {kFsName, rows.name},       {kFsSelect, rows.select},   {kFsVendor, rows.vendor},
        {kFsDescription, rows.description}, {kFsPackage, rows.package}, {kFsDeviceSize, rows.size},
        {kFsMBits, rows.mbits},     {kFsKBits, rows.kbits},
        {kFsStart, start},       {kFsEnd, end},         {kFsDataSize, dataSize}, {kFsLoad, load},
        {kFsDataFile, dataFile}, {kFsBrowse, browse},   {kFsOperation, operation}, {kFsErase, erase},
        {1, okCancel.ok},        {2, okCancel.cancel},
    };
    for (const auto& [id, widget] : bindings)
        m_table->Bind(id, widget);
    // endResult goes to Finish after each event, so it is the model and not the button pressed
    // that decides when the dialog ends.
    m_table->edited = [this](int id, const std::string& text) {
        m_model.OnEditText(id, text);
        Finish(m_model.endResult);
    };
    // A selection in a control other than these three lists changes nothing in the model.
    m_table->selected = [this](int id, int index) {
        if (id == kFsOperation)
            m_model.OnChangeOperation(index);
        else if (id == kFsStart)
            m_model.OnChangeStartAddress(index);
        else if (id == kFsEnd)
            m_model.OnChangeEndAddress(index);
        Finish(m_model.endResult);
    };
    // Clicked is virtual, so this one callback also serves the dual-image form, whose override
    // sees the click first.
    m_table->clicked = [this](int id) {
        Clicked(id);
        Finish(m_model.endResult);
    };
}

// Controls without an action of their own fall to the default and are ignored.
void CRovik2FlashDeviceInfoDlg::Clicked(int id)
{
    switch (id) {
    case kFsSelect: m_model.OnSelect(); break;
    case kFsLoad: m_model.OnLoadFromFile(); break;
    case kFsBrowse: m_model.OnBrowse(); break;
    case kFsErase: m_model.OnEraseOnError(m_erase->isChecked()); break;
    case 1: m_model.OnOK(); break;
    case 2: m_model.OnCancel(); break;
    default: break;
    }
}

// The index count() - 1 is that of the button box. With the grid and the box there are 2 items, so
// the first group goes in at 1; then there are 3, and the next goes in at 2, behind the first. The
// groups thus keep the order of the calls.
void CRovik2FlashDeviceInfoDlg::InsertGroup(QWidget* group) { m_layout->insertWidget(m_layout->count() - 1, group); }

void CRovik2FlashDeviceInfoDlg::Bind(int id, QWidget* widget) { m_table->Bind(id, widget); }

// The base constructor has already built the complete form with the dual-image rules. What follows
// only adds two groups and binds their controls in the same table, so the callbacks set there
// serve them too.
CRovik2DualFlashDeviceInfoDlg::CRovik2DualFlashDeviceInfoDlg(tarkon::ShellContext& context,
                                                             FlashSettingsRequests& requests, QWidget* parent)
    : CRovik2FlashDeviceInfoDlg(context, requests, DualImageFlashRules(), parent)
{
    setObjectName(QStringLiteral("Rovik2DualFlashDeviceInfoDlg"));
    auto* prom = new QGroupBox(QStringLiteral("Generate Dual Boot SPI Flash PROM file "), this);
    auto* grid = new QGridLayout(prom);
    auto* golden = NewEdit(prom, "goldenFile");
    golden->setMinimumWidth(260);
    auto* goldenBrowse = NamedButton(prom, "B&rowse", "browseGolden");
    auto* primary = NewEdit(prom, "primaryFile");
    auto* primaryBrowse = NamedButton(prom, "Bro&wse", "browsePrimary");
    auto* generate = NamedButton(prom, "&Generate", "generate");
    grid->addWidget(Buddy(prom, "Gol&den Boot File:", golden), 0, 0);
    grid->addWidget(golden, 0, 1);
    grid->addWidget(goldenBrowse, 0, 2);
    grid->addWidget(Buddy(prom, "Pri&mary Boot File:", primary), 1, 0);
    grid->addWidget(primary, 1, 1);
    grid->addWidget(primaryBrowse, 1, 2);
    grid->addWidget(generate, 2, 2);
    InsertGroup(prom);
    auto* options = new QGroupBox(QStringLiteral("Dual Boot SPI Flash Programming Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    m_secure = NamedCheck(options, "Sec&ure SPI Flash Device after Programming", "secure");
    optionsLayout->addWidget(m_secure);
    InsertGroup(options);
    // The two file edits need no handler here: the inherited edited callback passes their id and
    // text to OnEditText.
    const std::pair<int, QWidget*> bindings[] = {
        {kFsGolden, golden},   {kFsGoldenBrowse, goldenBrowse}, {kFsPrimary, primary},
        {kFsPrimaryBrowse, primaryBrowse}, {kFsGenerate, generate}, {kFsSecure, m_secure},
    };
    for (const auto& [id, widget] : bindings)
        Bind(id, widget);
}

// Takes the four ids of the added buttons and box and leaves the others to the base. Without the
// default branch OK, Cancel and the device's buttons would do nothing in this form.
void CRovik2DualFlashDeviceInfoDlg::Clicked(int id)
{
    switch (id) {
    case kFsGoldenBrowse: Model().OnBrowseGolden(); break;
    case kFsPrimaryBrowse: Model().OnBrowsePrimary(); break;
    case kFsGenerate: Model().OnGenerate(); break;
    case kFsSecure: Model().OnSecure(m_secure->isChecked()); break;
    default: CRovik2FlashDeviceInfoDlg::Clicked(id); break;
    }
}

QWidget* CRovik2FlashDeviceInfoDlg::Control(int id) const { return m_table->Widget(id); }

// OnInitDialog has to come first, because the title and the controls are then read from the model
// it has set up.
void CRovik2FlashDeviceInfoDlg::Open()
{
    m_model.OnInitDialog();
    setWindowTitle(widgets::ToQt(m_model.caption));
    Repaint();
}

void CRovik2FlashDeviceInfoDlg::Repaint() { m_table->Show(m_model.Controls()); }

// Uses the same device rows as the full form, but initialising, selecting and OK go to the model's
// Simple handlers. Cancel and the erase box keep the handlers of the full form.
CSimpleFPGALoader_Flash::CSimpleFPGALoader_Flash(tarkon::ShellContext& context, FlashSettingsRequests& requests,
                                                 QWidget* parent)
    : CModelDialog(parent), m_model(context, requests, SerialFlashRules())
{
    setObjectName(QStringLiteral("SimpleFPGALoader_Flash"));
    setWindowTitle(QStringLiteral("SPI Serial Flash Device"));
    m_table = new ControlTable(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const DeviceRows rows = AddDeviceRows(this, grid);
    auto* erase = NamedCheck(this, "Erase &Part on Programming Error", "eraseOnError");
    grid->addWidget(erase, 4, 1, 1, 3);
    const widgets::OkCancel okCancel = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false);
    layout->addWidget(okCancel.box);

    const std::pair<int, QWidget*> bindings[] = {
        {kFsName, rows.name},       {kFsSelect, rows.select},   {kFsVendor, rows.vendor},
        {kFsDescription, rows.description}, {kFsPackage, rows.package}, {kFsDeviceSize, rows.size},
        {kFsMBits, rows.mbits},     {kFsKBits, rows.kbits},     {kFsErase, erase},     {1, okCancel.ok},      {2, okCancel.cancel},
    };
    for (const auto& [id, widget] : bindings)
        m_table->Bind(id, widget);
    // A typed name has a handler of its own here, whereas the full form sends it through
    // OnEditText like any other text.
    m_table->edited = [this](int id, const std::string& text) {
        if (id == kFsName)
            m_model.OnChangeFlashName(text);
        else
            m_model.OnEditText(id, text);
        Finish(m_model.endResult);
    };
    // The check box is captured directly, so this form needs no member for it.
    m_table->clicked = [this, erase](int id) {
        if (id == kFsSelect)
            m_model.OnSelectSimple();
        else if (id == kFsErase)
            m_model.OnEraseOnError(erase->isChecked());
        else if (id == 1)
            m_model.OnOKSimple();
        else if (id == 2)
            m_model.OnCancel();
        Finish(m_model.endResult);
    };
}

void CSimpleFPGALoader_Flash::Open()
{
    m_model.OnInitSimple();
    setWindowTitle(widgets::ToQt(m_model.caption));
}

void CSimpleFPGALoader_Flash::Repaint() { m_table->Show(m_model.Controls()); }

} // namespace dialogwindows
