/*
 * Builds the flash device form and ties its widgets to a model through a ControlTable. Typing,
 * choices and clicks come back from the table by id, go to the matching model handler, and the
 * model's endResult is then given to Finish. The other way, Repaint paints the model's controls
 * into the widgets. The constructor only builds and binds; Open starts the model and does the
 * first paint.
 */
#include "programs/tarkon/dialogs/windows/FlashSetupDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/windows/ControlTable.h"
#include "programs/tarkon/dialogs/windows/FormKit.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "widgets/DialogButtons.h"

namespace dialogwindows {

using namespace dialogs;

namespace {

// The object name lets a unit label be found like the other controls; binding it to an id lets the
// model show or hide it.
QLabel* Unit(QWidget* parent, const char* text, const char* name)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

CRovik2FlashDeviceInfoDlg::CRovik2FlashDeviceInfoDlg(tarkon::ShellContext& context, FlashSettingsRequests& requests,
                                                     const FlashDialogRules& rules, QWidget* parent)
    : CModelDialog(parent), m_model(context, requests, rules)
{
    setObjectName(QStringLiteral("Rovik2FlashDeviceInfoDlg"));
    // Holds until Open, which replaces it with the caption the model has after OnInitDialog.
    setWindowTitle(widgets::ToQt(rules.caption));
    m_table = new ControlTable(this);
    auto* layout = new QVBoxLayout(this);
    // The dialog keeps the layout's size hint and cannot be resized by hand, so it follows when
    // controls are shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    auto* name = NewEdit(this, "flashName");
    name->setMinimumWidth(200);
    auto* select = NamedButton(this, "&Select...", "select");
    auto* vendor = NewEdit(this, "vendor");
    auto* description = NewEdit(this, "description");
    auto* package = NewEdit(this, "package");
    package->setReadOnly(true);
    // The validator takes 0 to 2147483647, the largest int. The field can still be emptied, and
    // the model then gets an empty text.
    auto* size = NumberEdit(this, "deviceSize", 0x7FFFFFFF);
    auto* mbits = Unit(this, "MBits", "mbits");
    auto* kbits = Unit(this, "KBits", "kbits");
    auto* start = NewCombo(this, "startAddress");
    auto* end = NewCombo(this, "endAddress");
    // Must come before the binding below: Bind connects typed text only for a combo that already
    // has its line edit.
    end->setEditable(true);
    end->SetFreeText(true);
    auto* dataSize = NumberEdit(this, "dataSize", 0x7FFFFFFF);
    // Widens the limit of 80 that NumberEdit sets.
    dataSize->setMaximumWidth(120);
    auto* load = NamedButton(this, "&Load From File", "loadFromFile");
    auto* dataFile = NewEdit(this, "dataFile");
    dataFile->setMinimumWidth(260);
    auto* browse = NamedButton(this, "&Browse", "browse");
    auto* operation = NewCombo(this, "operation");
    operation->setMinimumWidth(260);
    auto* erase = NamedCheck(this, "Erase &Part on Programming Error", "eraseOnError");

    grid->addWidget(Buddy(this, "&Flash Device:", name), 0, 0);
    grid->addWidget(name, 0, 1, 1, 3);
    grid->addWidget(select, 0, 4);
    grid->addWidget(Buddy(this, "&Vendor:", vendor), 1, 0);
    grid->addWidget(vendor, 1, 1);
    grid->addWidget(Buddy(this, "Pac&kage:", package), 1, 2);
    grid->addWidget(package, 1, 3);
    // Buddy also names the field for screen readers, without the ampersand and outer blanks: this
    // one becomes "Device Description:".
    grid->addWidget(Buddy(this, "Device Des&cription: ", description), 2, 0);
    grid->addWidget(description, 2, 1, 1, 3);
    grid->addWidget(Buddy(this, "Device Si&ze:", size), 3, 0);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(size);
    // The two unit labels share one place; the model shows one of them.
    sizeRow->addWidget(mbits);
    sizeRow->addWidget(kbits);
    sizeRow->addStretch(1);
    grid->addLayout(sizeRow, 3, 1);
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
    layout->addWidget(okCancel.box);

    // Each call puts the second widget right after the first, so the calls must run in chain
    // order. A new field needs the link around it split in two.
    setTabOrder(name, select);
    setTabOrder(select, vendor);
    setTabOrder(vendor, package);
    setTabOrder(package, description);
    setTabOrder(description, size);
    setTabOrder(size, start);
    setTabOrder(start, end);
    setTabOrder(end, dataSize);
    setTabOrder(dataSize, load);
    setTabOrder(load, dataFile);
    setTabOrder(dataFile, browse);
    setTabOrder(browse, operation);
    setTabOrder(operation, erase);

    // Each id may stand here once: a second Bind replaces the widget in the table but leaves the
    // first one's signals connected. The unit labels send nothing back and are bound only to be
    // painted.
    const std::pair<int, QWidget*> bindings[] = {
        {kFsName, name},         {kFsSelect, select},   {kFsVendor, vendor},     {kFsDescription, description},
        {kFsPackage, package},   {kFsDeviceSize, size}, {kFsMBits, mbits},       {kFsKBits, kbits},
        {kFsStart, start},       {kFsEnd, end},         {kFsDataSize, dataSize}, {kFsLoad, load},
        {kFsDataFile, dataFile}, {kFsBrowse, browse},   {kFsOperation, operation}, {kFsErase, erase},
        {1, okCancel.ok},        {2, okCancel.cancel},
    };
    for (const auto& [id, widget] : bindings)
        m_table->Bind(id, widget);
    m_table->edited = [this](int id, const std::string& text) {
        m_model.OnEditText(id, text);
        Finish(m_model.endResult);
    };
    // Covers the three combos. The ending address reports here when an entry is picked and through
    // edited when typed into; on leaving the box it reports here again only if the text names an
    // entry other than the last one recorded.
    m_table->selected = [this](int id, int index) {
        if (id == kFsOperation)
            m_model.OnChangeOperation(index);
        else if (id == kFsStart)
            m_model.OnChangeStartAddress(index);
        else if (id == kFsEnd)
            m_model.OnChangeEndAddress(index);
        Finish(m_model.endResult);
    };
    // By the time clicked arrives the check box has already toggled, so isChecked gives the new
    // state. OK and Cancel, ids 1 and 2, reach the model like any other button.
    m_table->clicked = [this, erase](int id) {
        switch (id) {
        case kFsSelect: m_model.OnSelect(); break;
        case kFsLoad: m_model.OnLoadFromFile(); break;
        case kFsBrowse: m_model.OnBrowse(); break;
        case kFsErase: m_model.OnEraseOnError(erase->isChecked()); break;
        case 1: m_model.OnOK(); break;
        case 2: m_model.OnCancel(); break;
        default: break;
        }
        Finish(m_model.endResult);
    };
}

// Null for an id that was not bound, or whose widget is gone.
QWidget* CRovik2FlashDeviceInfoDlg::Control(int id) const { return m_table->Widget(id); }

void CRovik2FlashDeviceInfoDlg::Open()
{
    // Runs first, since the caption and the controls are read from the model afterwards.
    m_model.OnInitDialog();
    setWindowTitle(widgets::ToQt(m_model.caption));
    Repaint();
}

// Show blocks the widgets' signals, so painting does not come back as user input. Bound ids
// missing from the model's map keep their present look.
void CRovik2FlashDeviceInfoDlg::Repaint() { m_table->Show(m_model.Controls()); }

} // namespace dialogwindows
