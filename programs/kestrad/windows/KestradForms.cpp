/*
 * Builds the forms for device setup, additional setup, hardware and status, and ties the first
 * three to the state behind them. In the device and hardware forms most user input goes through
 * Handle, which lets the panel object act, then calls Refresh and emits changed. Refresh copies
 * the panel's state back into the widgets with m_refreshing set, so that signals raised by the
 * copying do not return to the panel. The device form finds its widgets by control id in
 * m_controls. The additional setup pane instead keeps copies of its file names under a lock, for
 * readers that must not touch widgets.
 */
#include "programs/kestrad/windows/KestradForms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "base/Blanks.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/KestradUi.h"
#include "programs/kestrad/engine/PanelView.h"
#include "programs/kestrad/panels/CHardwarePanel.h"
#include "programs/tarkon/shell/windows/FileLocationsDialog.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"

namespace kestrad {

namespace {

// The & in the text makes a shortcut that moves the focus to buddy. With a map and a nonzero id
// the label is entered as a control of its own, so that Refresh shows, hides and enables it along
// with its field; with id 0 it stays as built.
QLabel* Label(const char* text, QWidget* buddy, QWidget* parent, int id, std::map<int, QWidget*>* controls = nullptr)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setBuddy(buddy);
    if (controls && id)
        (*controls)[id] = label;
    return label;
}

} // namespace

void UseKestradWords(tarkon::CFileLocationsDlg& dialog)
{
    dialog.SetClearLogText(QStringLiteral("Clear Log file each time start application"));
}

// Refills the list and then sets the choice, as clearing loses it. A selected index of 1 shows the
// second entry, -1 shows none. The index changes made here do not emit activated, the signal the
// forms listen to.
void FillCombo(QComboBox* combo, const ListState& list)
{
    combo->clear();
    for (const std::string& entry : list.entries)
        combo->addItem(widgets::ToQt(entry));
    combo->setCurrentIndex(list.selected);
}

CDeviceSetupForm::CDeviceSetupForm(CDeviceSetupPanel& panel, KestradUi& dialogs, QWidget* parent)
    : QWidget(parent), m_panel(panel), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("deviceSetupPanel"));
    auto* grid = new QGridLayout(this);
    // row goes up with the last widget of a line, so a new line can be put in between without
    // renumbering the ones below.
    int row = 0;

    auto* device = new QLineEdit(this);
    auto* select = new QPushButton(QStringLiteral("S&elect..."), this);
    Bind(device, kDeviceName, "deviceName");
    Bind(select, kSelectButton, "selectDevice");
    grid->addWidget(Label("&Device:", device, this, 0), row, 0);
    grid->addWidget(device, row, 1, 1, 2);
    grid->addWidget(select, row++, 3);

    auto* package = new QLineEdit(this);
    package->setReadOnly(true);
    Bind(package, kPackage, "package");
    grid->addWidget(Label("Pac&kage", package, this, kPackageLabel, &m_controls), row, 0);
    grid->addWidget(package, row, 1);
    m_adapters = new QComboBox(this);
    Bind(m_adapters, kAdapterList, "adapterList");
    grid->addWidget(Label("Adapte&r Footprint", m_adapters, this, kAdapterLabel, &m_controls), row, 2);
    grid->addWidget(m_adapters, row++, 3);

    auto* access = new QGroupBox(QStringLiteral("Device Access Options"), this);
    // Entered by hand, without Bind's object name and panelId property. Hiding the group hides the
    // combo box inside it too.
    m_controls[kAccessGroup] = access;
    auto* accessLayout = new QHBoxLayout(access);
    m_access = new QComboBox(access);
    Bind(m_access, kAccessList, "accessList");
    accessLayout->addWidget(m_access, 1);
    grid->addWidget(access, row++, 0, 1, 4);

    m_operations = new QComboBox(this);
    m_operations->setEditable(false);
    auto* key = new QPushButton(QStringLiteral("Ke&y"), this);
    Bind(m_operations, kOperationList, "operationList");
    Bind(key, kKeyButton, "keyButton");
    grid->addWidget(Label("Operatio&n:", m_operations, this, kOperationLabel, &m_controls), row, 0);
    grid->addWidget(m_operations, row, 1, 1, 2);
    grid->addWidget(key, row++, 3);

    auto* dataFile = new QLineEdit(this);
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    Bind(dataFile, kDataFile, "dataFile");
    Bind(browse, kDataBrowse, "dataBrowse");
    grid->addWidget(Label("D&ata File:", dataFile, this, kDataFileLabel, &m_controls), row, 0);
    grid->addWidget(dataFile, row, 1, 1, 2);
    grid->addWidget(browse, row++, 3);

    // Editable only for a device the database does not describe; a typed
    // value counts once the field is left, a spin step at once.
    auto* irLength = new QSpinBox(this);
    irLength->setRange(0, 1000);
    irLength->setKeyboardTracking(false);
    auto* import = new QPushButton(QStringLiteral("&Import..."), this);
    Bind(irLength, kIrLength, "irLength");
    Bind(import, kImportButton, "importIrLength");
    grid->addWidget(Label("Instruction Register &Length:", irLength, this, kIrLengthLabel, &m_controls), row, 0);
    grid->addWidget(irLength, row, 1);
    grid->addWidget(import, row++, 3);

    auto* bsdl = new QLineEdit(this);
    auto* bsdlBrowse = new QPushButton(QStringLiteral("Bro&wse"), this);
    Bind(bsdl, kBsdlFile, "bsdlFile");
    Bind(bsdlBrowse, kBsdlBrowse, "bsdlBrowse");
    grid->addWidget(Label("BSDL File (*.bsm or *.bsd)", bsdl, this, kBsdlLabel, &m_controls), row, 0);
    grid->addWidget(bsdl, row, 1, 1, 2);
    grid->addWidget(bsdlBrowse, row++, 3);

    auto* inputRadio = new QRadioButton(QStringLiteral("Input ISC Data File (*.isc)"), this);
    auto* iscInput = new QLineEdit(this);
    auto* iscInputBrowse = new QPushButton(QStringLiteral("Brow&se"), this);
    Bind(inputRadio, kInputIscRadio, "inputIscRadio");
    Bind(iscInput, kIscInputFile, "iscInputFile");
    // Its caption is the radio button beside it, no label a reader takes.
    iscInput->setAccessibleName(QStringLiteral("Input ISC Data File"));
    Bind(iscInputBrowse, kIscInputBrowse, "iscInputBrowse");
    grid->addWidget(inputRadio, row, 0);
    grid->addWidget(iscInput, row, 1, 1, 2);
    grid->addWidget(iscInputBrowse, row++, 3);

    auto* outputRadio = new QRadioButton(QStringLiteral("OutputISC Data File (*.isc)"), this);
    auto* iscOutput = new QLineEdit(this);
    // Alt+O is the Options menu; B is free in this layout, whose data file
    // row is hidden.
    auto* iscOutputBrowse = new QPushButton(QStringLiteral("&Browse"), this);
    Bind(outputRadio, kOutputIscRadio, "outputIscRadio");
    Bind(iscOutput, kIscOutputFile, "iscOutputFile");
    iscOutput->setAccessibleName(QStringLiteral("Output ISC Data File"));
    Bind(iscOutputBrowse, kIscOutputBrowse, "iscOutputBrowse");
    grid->addWidget(outputRadio, row, 0);
    grid->addWidget(iscOutput, row, 1, 1, 2);
    grid->addWidget(iscOutputBrowse, row++, 3);

    m_actions = new QTreeWidget(this);
    m_actions->setHeaderHidden(true);
    m_actions->setMinimumHeight(90);
    Bind(m_actions, kActionTree, "actionTree");
    m_actions->setAccessibleName(QStringLiteral("Action List"));
    grid->addWidget(Label("Action List :", m_actions, this, kActionListLabel, &m_controls), row, 0, Qt::AlignTop);
    grid->addWidget(m_actions, row++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    // The connections below keep this reference, so the panel and its view have to outlive the
    // form.
    PanelView& view = m_panel.View();
    // editingFinished also comes when the field is left unchanged; comparing with the stored name
    // keeps the panel from handling the same device again.
    connect(device, &QLineEdit::editingFinished, this, [this, device, &view] {
        const std::string name = widgets::FromQt(device->text());
        if (name == view[kDeviceName].text)
            return;
        Handle([&] {
            // Written inside the handler, so that the view keeps the old name if m_runner turns
            // the call down.
            view[kDeviceName].text = name;
            m_panel.OnDeviceChanged();
        });
    });
    connect(select, &QPushButton::clicked, this, [this] { Handle([&] { m_panel.SelectDevice(); }); });
    connect(m_adapters, &QComboBox::activated, this, [this, &view](int i) {
        Handle([&] {
            // The choice goes into the view first, because OnAdapterChanged is given no index and
            // has to find it there. The access and operation lists work the same way.
            view.adapters.selected = i;
            m_panel.OnAdapterChanged();
        });
    });
    connect(m_access, &QComboBox::activated, this, [this, &view](int i) {
        Handle([&] {
            view.accessModes.selected = i;
            m_panel.OnAccessOptionChanged();
        });
    });
    connect(m_operations, &QComboBox::activated, this, [this, &view](int i) {
        Handle([&] {
            view.operations.selected = i;
            // The operation is held twice, as an index in the list and as the control's text, and
            // both have to change together.
            view[kOperationList].text = view.operations.Selected();
            m_panel.OnOperationChanged();
        });
    });
    connect(key, &QPushButton::clicked, this, [this] { Handle([&] { m_panel.OnKey(); }); });
    connect(dataFile, &QLineEdit::editingFinished, this, [this, dataFile, &view] {
        if (widgets::FromQt(dataFile->text()) == view[kDataFile].text)
            return;
        const std::string path = widgets::PathFromQt(dataFile->text());
        Handle([&] {
            view[kDataFile].text = path;
            m_panel.OnDataFileChanged();
        });
    });
    // valueChanged is also emitted when Refresh sets the number; Handle drops that call because
    // m_refreshing is set.
    connect(irLength, &QSpinBox::valueChanged, this, [this, &view](int value) {
        Handle([&] {
            view[kIrLength].text = std::to_string(value);
            m_panel.OnIRLengthChanged();
        });
    });
    connect(browse, &QPushButton::clicked, this, [this] { Handle([&] { m_panel.BrowseDataFile(); }); });
    connect(import, &QPushButton::clicked, this, [this] { Handle([&] { m_panel.ImportIRLength(); }); });
    connect(bsdl, &QLineEdit::editingFinished, this, [this, bsdl, &view] {
        if (widgets::FromQt(bsdl->text()) == view[kBsdlFile].text)
            return;
        // The name is stored before AfterBsdl, whose handler takes no argument and leaves the
        // panel to read it from the view.
        view[kBsdlFile].text = widgets::PathFromQt(bsdl->text());
        AfterBsdl();
    });
    // A file chosen again is parsed again: the panel forgets the one it has.
    connect(bsdlBrowse, &QPushButton::clicked, this, [this] {
        Browse(kBsdlFile, "Open  BSDL  File", "BSDL (*.bsm;*bsd)|*.bsm;*.bsd|ALL (*.*)|*.*||",
               &CDeviceSetupForm::AfterBsdl, [this] { m_panel.ForgetBsdlFile(); });
    });
    connect(iscInput, &QLineEdit::editingFinished, this, [this, iscInput, &view] {
        if (widgets::FromQt(iscInput->text()) == view[kIscInputFile].text)
            return;
        view[kIscInputFile].text = widgets::PathFromQt(iscInput->text());
        AfterIsc();
    });
    connect(iscInputBrowse, &QPushButton::clicked, this,
            [this] { Browse(kIscInputFile, "Open ISC Data File", "ISC (*.isc)|*.isc|ALL (*.*)|*.*||", &CDeviceSetupForm::AfterIsc); });
    connect(iscOutput, &QLineEdit::editingFinished, this, [this, iscOutput, &view] {
        if (widgets::FromQt(iscOutput->text()) == view[kIscOutputFile].text)
            return;
        view[kIscOutputFile].text = widgets::PathFromQt(iscOutput->text());
        AfterIscOutput();
    });
    connect(iscOutputBrowse, &QPushButton::clicked, this, [this] {
        Browse(kIscOutputFile, "Save ISC Data File", "ISC (*.isc)|*.isc|ALL (*.*)|*.*||",
               &CDeviceSetupForm::AfterIscOutput);
    });
    // clicked comes from the user and not from setChecked, so the marks Refresh sets do not switch
    // the mode.
    connect(inputRadio, &QRadioButton::clicked, this, [this] { Handle([&] { m_panel.OnInputIscFile(); }); });
    connect(outputRadio, &QRadioButton::clicked, this, [this] { Handle([&] { m_panel.OnOutputIscFile(); }); });
    // A procedure's mark: run (1) or skip (2); a required one cannot change.
    connect(m_actions, &QTreeWidget::itemChanged, this, [this, &view](QTreeWidgetItem* item) {
        // Setting check marks in FillActionTree emits this signal too, and m_refreshing screens
        // that out. Items without a parent carry no mark that is taken over.
        if (m_refreshing || !item->parent())
            return;
        // Puts together again what FillActionTree split at the first slash: parent "Program" and
        // item "Verify" give "Program/Verify".
        const std::string path = widgets::FromQt(item->parent()->text(0)) + "/" + widgets::FromQt(item->text(0));
        const int state = item->checkState(0) == Qt::Checked ? 1 : 2;
        for (ActionItem& action : view.actions) {
            // State 3 marks a required procedure. An equal state is passed over as well, since
            // itemChanged also reports changes other than the check mark.
            if (action.path != path || action.state == 3 || action.state == state)
                continue;
            action.state = state;
            // Without an open project there is nothing to mark as modified; the new state then
            // stays in the view.
            if (m_panel.Project())
                m_panel.SetModified(true);
            RefreshLater();
            return;
        }
    });
    connect(m_actions, &QTreeWidget::itemSelectionChanged, this, [this, &view] {
        // Clearing the tree during a refill changes the selection as well and must not overwrite
        // selectedAction.
        if (m_refreshing || m_actions->selectedItems().isEmpty())
            return;
        QTreeWidgetItem* item = m_actions->selectedItems().first();
        // A click on a procedure selects the action above it: "Verify" under "Program" stores
        // "Program".
        while (item->parent())
            item = item->parent();
        view.selectedAction = widgets::FromQt(item->text(0));
        if (m_panel.Project())
            m_panel.SetModified(true);
        RefreshLater();
    });
    // The first fill has to follow the last Bind, since Refresh walks m_controls and also uses the
    // three combo boxes and the tree.
    Refresh();
}

void CDeviceSetupForm::RefreshLater()
{
    // The tree's items are drawn again once the tree is done with the one
    // that changed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The form is the context object of this call, so Qt drops it if the form is destroyed
            // first.
            Refresh();
            emit changed();
        },
        Qt::QueuedConnection);
}

// Makes the widget known to Refresh and Control under its id; a second widget with the same id
// would take the place of the first. The map does not own the widgets, their Qt parents do.
void CDeviceSetupForm::Bind(QWidget* widget, int id, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setProperty("panelId", id);
    m_controls[id] = widget;
}

// Gives null for an id no widget was entered under, so callers have to check.
QWidget* CDeviceSetupForm::Control(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// Without a runner the handler is called directly. With one, the runner decides, and a false
// result skips both the refresh and the signal. The handlers capture locals of their callers by
// reference, so a runner has to call them before it returns or not at all.
template <class F>
void CDeviceSetupForm::Handle(F&& handler)
{
    if (m_refreshing)
        return;
    if (!m_runner)
        handler();
    else if (!m_runner(handler))
        return;
    // The whole form is refreshed, because one change may alter the state of other controls.
    Refresh();
    emit changed();
}

void CDeviceSetupForm::Browse(int edit, const char* title, const char* filter, void (CDeviceSetupForm::*after)(),
                              const std::function<void()>& chosen)
{
    FileRequest request;
    request.title = title;
    request.filter = filter;
    // The output file is the one name that asks for a save dialog; the other callers pick a file
    // to open.
    request.save = edit == kIscOutputFile;
    const std::optional<std::string> path = m_dialogs.ChooseFile(request);
    // A cancelled dialog leaves the view and the panel untouched.
    if (!path)
        return;
    // Runs once a file has been picked but before its path is stored, so a cancelled dialog does
    // not make the panel forget its file.
    if (chosen)
        chosen();
    m_panel.View()[edit].text = *path;
    (this->*after)();
}

void CDeviceSetupForm::AfterBsdl()
{
    Handle([&] { m_panel.OnUpdateBsdlFile(); });
}

void CDeviceSetupForm::AfterIsc()
{
    Handle([&] { m_panel.OnUpdateIscDataFile(); });
}

void CDeviceSetupForm::AfterIscOutput()
{
    // The output name goes into the project's device with the modified mark.
    Handle([&] {
        const std::string name = m_panel.View()[kIscOutputFile].text;
        // Both counts are checked before index 0 is used. With no project, no chain or no device
        // the name stays in the view alone.
        if (m_panel.Project() && m_panel.Project()->GetChainCount() > 0 &&
            m_panel.Project()->GetChain(0)->GetDeviceCount() > 0) {
            m_panel.Project()->GetChain(0)->GetDevice(0)->SetISCOutputDataFilename(name.c_str());
            m_panel.SetModified(true);
        }
    });
}

void CDeviceSetupForm::Refresh()
{
    m_refreshing = true;
    const PanelView& view = m_panel.View();
    for (const auto& [id, widget] : m_controls) {
        const auto it = view.controls.find(id);
        // A control the view has no entry for is given the default-constructed state.
        const ControlState state = it == view.controls.end() ? ControlState{} : it->second;
        widget->setVisible(state.shown);
        widget->setEnabled(state.enabled);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // A field the user is typing in keeps its text, or a refresh would wipe out the
            // unfinished entry. A read-only field is filled even with the focus.
            if (!edit->hasFocus() || edit->isReadOnly())
                edit->setText(widgets::ToQt(state.text));
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            // Empty or non-numeric text becomes 0, and the spin box holds larger numbers to its
            // range, so 1200 would show as 1000.
            spin->setValue(std::atoi(state.text.c_str()));
        } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            radio->setChecked(state.text == "1");
        } else if (id == kKeyButton) {
            // "Security Key..." or "Protection Key...", as the operation needs.
            auto* button = static_cast<QPushButton*>(widget);
            // Puts the shortcut into the caption: "Security Key..." becomes "Security Ke&y...".
            // The button is told by its id, as other push buttons in the map keep the captions
            // they were built with.
            button->setText(state.text.empty() ? QStringLiteral("Ke&y")
                                               : widgets::ToQt(state.text).replace(QStringLiteral("Key"),
                                                                                   QStringLiteral("Ke&y")));
        }
    }
    // The loop above handled whether the combo boxes are shown and enabled; their entries come
    // from separate lists in the view.
    FillCombo(m_adapters, view.adapters);
    FillCombo(m_access, view.accessModes);
    FillCombo(m_operations, view.operations);
    FillActionTree();
    // Cleared after the tree is filled, because filling it emits the selection and item signals as
    // well.
    m_refreshing = false;
}

void CDeviceSetupForm::FillActionTree()
{
    // Drawn again only when it changed, so that the tree keeps its place.
    const PanelView& view = m_panel.View();
    // Path and state are what the tree displays. The comparison with both end iterators also fails
    // when the lists differ in length.
    const auto same = [](const ActionItem& a, const ActionItem& b) { return a.path == b.path && a.state == b.state; };
    if (view.selectedAction == m_shownAction &&
        std::equal(view.actions.begin(), view.actions.end(), m_shownActions.begin(), m_shownActions.end(), same))
        return;
    // Copies of what is about to be drawn, for the comparison at the next refresh.
    m_shownActions = view.actions;
    m_shownAction = view.selectedAction;
    m_actions->clear();
    // Finds the parent item for a procedure, which is why an action has to come before its
    // procedures in the list.
    std::map<std::string, QTreeWidgetItem*> tops;
    for (const ActionItem& action : view.actions) {
        // In "Program/Verify" the slash is at 7, so the parent is "Program" and the item shows
        // "Verify". A path without a slash is an action itself.
        const std::size_t slash = action.path.find('/');
        QTreeWidgetItem* item = nullptr;
        if (slash == std::string::npos) {
            item = new QTreeWidgetItem(m_actions, {widgets::ToQt(action.path)});
            tops[action.path] = item;
            if (action.path == view.selectedAction)
                item->setSelected(true);
        } else {
            // The lookup yields null for an action not listed so far; the procedure then goes to
            // the top level under its full path.
            QTreeWidgetItem* top = tops[action.path.substr(0, slash)];
            item = top ? new QTreeWidgetItem(top, {widgets::ToQt(action.path.substr(slash + 1))})
                       : new QTreeWidgetItem(m_actions, {widgets::ToQt(action.path)});
            // State 2 shows an empty box; 1 and 3 show a check mark.
            item->setCheckState(0, action.state == 2 ? Qt::Unchecked : Qt::Checked);
            // A disabled item cannot be toggled, which keeps the mark of a required procedure
            // fixed.
            if (action.state == 3)
                item->setDisabled(true);
        }
    }
    m_actions->expandAll();
}

void CDeviceSetupForm::SetEditable(bool editable)
{
    // Qt disables the children with the form but remembers which were disabled on their own, so
    // enabling it again brings back the states set by Refresh.
    setEnabled(editable);
}

CAdditionalSetupPane::CAdditionalSetupPane(KestradUi* dialogs, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_readBack(new QLineEdit(this)), m_mask(new QLineEdit(this))
{
    setObjectName(QStringLiteral("optionPanel"));
    m_readBack->setObjectName(QStringLiteral("readBackFile"));
    m_mask->setObjectName(QStringLiteral("maskFile"));
    // Alt+O is the Options menu.
    auto* readBackBrowse = new QPushButton(QStringLiteral("Bro&wse"), this);
    auto* maskBrowse = new QPushButton(QStringLiteral("B&rowse"), this);
    readBackBrowse->setObjectName(QStringLiteral("readBackBrowse"));
    maskBrowse->setObjectName(QStringLiteral("maskBrowse"));
    // dialogs may be null. The buttons are then hidden, so Browse, which uses m_dialogs without a
    // check, is not reached by a click.
    readBackBrowse->setVisible(m_dialogs != nullptr);
    maskBrowse->setVisible(m_dialogs != nullptr);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label("&Verify/Read Back Bitstream", m_readBack, this, 0), 0, 0, 1, 2);
    grid->addWidget(readBackBrowse, 1, 0);
    grid->addWidget(m_readBack, 1, 1);
    grid->addWidget(Label("Verify/Read Back Mask Bitstrea&m", m_mask, this, 0), 2, 0, 1, 2);
    grid->addWidget(maskBrowse, 3, 0);
    grid->addWidget(m_mask, 3, 1);
    grid->setColumnStretch(1, 1);
    // textChanged reports typing as well as setText and clear, so the copied names follow each of
    // these ways of changing a field.
    connect(m_readBack, &QLineEdit::textChanged, this, &CAdditionalSetupPane::Take);
    connect(m_mask, &QLineEdit::textChanged, this, &CAdditionalSetupPane::Take);
    connect(readBackBrowse, &QPushButton::clicked, this, [this] {
        Browse(m_readBack, "Open Read Back File", "Read Back File (*.rbk;*.rbka)|*.rbk;*.rbka||");
    });
    connect(maskBrowse, &QPushButton::clicked, this,
            [this] { Browse(m_mask, "Open Mask File", "MASK File (*.msk;*.mska)|*.msk;*.mska||"); });
}

void CAdditionalSetupPane::Browse(QLineEdit* edit, const char* title, const char* filter)
{
    FileRequest request;
    request.title = title;
    request.filter = filter;
    const std::optional<std::string> path = m_dialogs->ChooseFile(request);
    // The chosen path is trimmed of blanks first; setting the text then leads to Take, which
    // stores it.
    if (path)
        edit->setText(widgets::PathToQt(std::string(bkit::TrimSpace(*path))));
}

// Holds the same lock as ReadBackFile and MaskFile, so that neither reads a string while it is
// being replaced here. A change in one field copies both names.
void CAdditionalSetupPane::Take()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_readBackName = widgets::PathFromQt(m_readBack->text());
    m_maskName = widgets::PathFromQt(m_mask->text());
}

// Changes no visibility itself; it passes the wish on to whatever is connected to showRequested.
void CAdditionalSetupPane::Show(bool shown)
{
    emit showRequested(shown);
}

std::string CAdditionalSetupPane::ReadBackFile() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_readBackName;
}

std::string CAdditionalSetupPane::MaskFile() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_maskName;
}

// An empty name leaves its field alone: "a.rbk" with an empty mask changes the first field and
// keeps the second. Emptying them is the task of ClearFileNames.
void CAdditionalSetupPane::ShowFileNames(const std::string& readBack, const std::string& mask)
{
    if (!readBack.empty())
        m_readBack->setText(widgets::PathToQt(readBack));
    if (!mask.empty())
        m_mask->setText(widgets::PathToQt(mask));
}

// Clearing a field that had text emits textChanged, so the stored names become empty as well
// without being touched here.
void CAdditionalSetupPane::ClearFileNames()
{
    m_readBack->clear();
    m_mask->clear();
}

CHardwareForm::CHardwareForm(CHardwarePanel& panel, QWidget* parent)
    : QWidget(parent), m_panel(panel), m_cables(new QComboBox(this)), m_ports(new QComboBox(this)),
      m_autoDetect(new QPushButton(QStringLiteral("A&uto-Detect"), this)), m_status(new QLineEdit(this))
{
    setObjectName(QStringLiteral("hardwarePanel"));
    m_cables->setObjectName(QStringLiteral("cableType"));
    m_ports->setObjectName(QStringLiteral("portSetting"));
    m_autoDetect->setObjectName(QStringLiteral("autoDetect"));
    m_status->setObjectName(QStringLiteral("hardwareStatus"));
    m_status->setReadOnly(true);
    // Qt cuts a longer status text to its first 100 characters, also when it is set by the
    // program.
    m_status->setMaxLength(100);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label("&Cable Type:", m_cables, this, 0), 0, 0);
    grid->addWidget(m_cables, 0, 1);
    grid->addWidget(Label("Port Settin&g:", m_ports, this, 0), 1, 0);
    grid->addWidget(m_ports, 1, 1);
    grid->addWidget(m_autoDetect, 0, 2);

    // Texts, names and the kLeds list in Refresh share one index, so a lamp that is added or moved
    // has to change in all three. The first four match the voltage buttons.
    static const char* const kLedTexts[] = {"1.8V", "2.5V", "3.3V", "5.0V", "Vcc (ON)", "Pwr (RDY)", "STATUS"};
    static const char* const kLedNames[] = {"led18", "led25", "led33", "led50", "ledVcc", "ledPower", "ledStatus"};
    static const char* const kButtonTexts[] = {"&1.8V", "&2.5V", "&3.3V", "&5.0V"};
    static const char* const kButtonNames[] = {"volt18", "volt25", "volt33", "volt50"};
    auto* lamps = new QGridLayout;
    for (int i = 0; i < 7; ++i) {
        m_leds[i] = new widgets::CLed(this);
        m_leds[i]->setObjectName(QString::fromLatin1(kLedNames[i]));
        auto* label = new QLabel(QString::fromLatin1(kLedTexts[i]), this);
        label->setAccessibleName(label->text());
        m_leds[i]->setAccessibleName(label->text());
        lamps->addWidget(m_leds[i], 0, i, Qt::AlignHCenter);
        if (i < 4) {
            m_voltage[i] = new QPushButton(QString::fromLatin1(kButtonTexts[i]), this);
            m_voltage[i]->setObjectName(QString::fromLatin1(kButtonNames[i]));
            m_voltage[i]->setCheckable(true);
            // Qt keeps one button down among auto-exclusive buttons of the same parent, so the
            // four act like radio buttons.
            m_voltage[i]->setAutoExclusive(true);
            m_voltage[i]->hide();
            // The button shares its cell with the lamp above the same label, and Refresh shows one
            // of the two.
            lamps->addWidget(m_voltage[i], 0, i);
            m_voltageLabel[i] = label;
            // i is captured by value because the loop variable is gone by the time of a click.
            connect(m_voltage[i], &QPushButton::clicked, this, [this, i] { Handle([&] { m_panel.OnSelectVoltage(i); }); });
        }
        lamps->addWidget(label, 1, i, Qt::AlignHCenter);
    }
    grid->addLayout(lamps, 2, 0, 1, 3);
    grid->addWidget(Label("S&tatus:", m_status, this, 0), 3, 0);
    grid->addWidget(m_status, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(m_autoDetect, &QPushButton::clicked, this, [this] { Handle([&] { m_panel.OnAutoDetect(); }); });
    connect(m_ports, &QComboBox::activated, this, [this](int i) { Handle([&] { m_panel.OnSelChangePort(i); }); });
    connect(m_cables, &QComboBox::activated, this, [this](int i) {
        Handle([&] {
            m_panel.OnSelEndOkCable(i);
            m_panel.OnSelChangeCable(i);
        });
    });
    Refresh();
}

// Follows the device form's rule: a call during a refresh is dropped, and after a runner's false
// result neither Refresh nor changed follows.
template <class F>
void CHardwareForm::Handle(F&& handler)
{
    if (m_refreshing)
        return;
    if (!m_runner)
        handler();
    else if (!m_runner(handler))
        return;
    Refresh();
    emit changed();
}

void CHardwareForm::Refresh()
{
    m_refreshing = true;
    FillCombo(m_cables, m_panel.CableList());
    FillCombo(m_ports, m_panel.PortList());
    m_status->setText(widgets::ToQt(m_panel.StatusText()));
    using Led = CHardwarePanel::Led;
    // Index i here has to mean the same lamp as in the constructor's tables.
    static const Led kLeds[] = {Led::k1V8, Led::k2V5, Led::k3V3, Led::k5V0, Led::kVccOn, Led::kPowerReady, Led::kStatus};
    for (int i = 0; i < 7; ++i) {
        const auto colour = m_panel.Colour(kLeds[i]);
        // SetLed takes the colour as a number: 0 for red, 16 for green and 32 for the rest. Its
        // next argument is 0 when lit and 1 when not, so a lit green lamp gets (16, 0, 0).
        const int c = colour == CHardwarePanel::LedColour::kRed ? 0
                      : colour == CHardwarePanel::LedColour::kGreen ? 16
                                                                    : 32;
        // A redraw during a flash leaves the lamp alone.
        if (!m_leds[i]->m_bFlashing)
            m_leds[i]->SetLed(c, m_panel.State(kLeds[i]) == CHardwarePanel::LedState::kLit ? 0 : 1, 0);
        if (i < 4)
            m_leds[i]->setVisible(!m_buttons);
    }
    const std::string setting = m_panel.CurrentSetting();
    // Reads the third and fourth characters as two binary digits: '1' and '0' give 1 * 2 + 0 = 2,
    // the 3.3V button, and '0' and '1' give 1, the 2.5V one. The setting needs at least four
    // characters.
    const int chosen = (setting[2] - '0') * 2 + (setting[3] - '0');
    for (int i = 0; i < 4; ++i) {
        m_voltage[i]->setVisible(m_buttons);
        // Qt ignores unchecking the button that is down in an exclusive group; it comes up when
        // the chosen one is checked. setChecked emits no clicked, so no voltage is selected by
        // this.
        m_voltage[i]->setChecked(i == chosen);
    }
    m_refreshing = false;
}

// Swaps the four voltage lamps for buttons or back. Refresh does the actual switching, and an
// unchanged mode skips it.
void CHardwareForm::ShowVoltageButtons(bool shown)
{
    if (m_buttons == shown)
        return;
    m_buttons = shown;
    Refresh();
}

// Disables just the controls that take input, unlike the device form, so that the lamps and the
// status line keep their normal look.
void CHardwareForm::SetEditable(bool editable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_cables, m_ports, m_autoDetect, m_voltage[0], m_voltage[1],
                                                      m_voltage[2], m_voltage[3]})
        w->setEnabled(editable);
}

// The panel's OnTimer decides whether there is a flash; index 6 is the STATUS lamp.
void CHardwareForm::Flash()
{
    if (m_panel.OnTimer())
        m_leds[6]->Flash(200);
}

CStatusPanel::CStatusPanel(QWidget* parent) : QWidget(parent), m_edit(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("statusPanelForm"));
    m_edit->setObjectName(QStringLiteral("statusPanel"));
    // Its panel's caption is painted; the text is heard by the same name.
    m_edit->setAccessibleName(QStringLiteral("Status"));
    m_edit->setReadOnly(true);
    // Long lines run on past the edge and are reached by scrolling sideways, so one line of text
    // stays one line on the screen.
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setMinimumHeight(140);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 0);
    layout->addWidget(m_edit);
}

} // namespace kestrad
