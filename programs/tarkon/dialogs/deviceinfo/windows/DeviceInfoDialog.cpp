/*
 * Puts four modal Qt dialogs over model objects: the model holds the values and makes the
 * decisions, while the dialog shows them and reports input. A constructor creates the widgets and
 * binds them by id to a ControlTable, whose edited, selected and clicked callbacks pass the user's
 * input to the model. Repaint then carries the model's Controls() back to the widgets, and it is
 * also the first fill, run by Initialise before exec enters its loop. Two dialogs close when the
 * model sets endResult, which Finish reads; the other two ask the model's OnOK when OK is pressed.
 * Repaint can itself make widgets signal, so guards keep those signals from coming back as user
 * input.
 */
#include "programs/tarkon/dialogs/deviceinfo/windows/DeviceInfoDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/windows/ControlTable.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "widgets/CheckMark.h"
#include "widgets/Combos.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"

namespace dialogwindows {

using namespace dialogs;

namespace {

QPushButton* NewButton(QWidget* parent, const char* text, const char* name)
{
    // The text may carry an '&' that marks the shortcut letter. It stays in the caption but is
    // removed from the accessible name: "&Select..." is read out as "Select...".
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Qt makes push buttons in a QDialog auto-default, so without this Return in a field could
    // press whichever button Qt picked.
    b->setAutoDefault(false);
    b->setAccessibleName(b->text().remove(QLatin1Char('&')));
    return b;
}

QCheckBox* NewCheck(QWidget* parent, const char* text, const char* name)
{
    auto* c = new QCheckBox(QString::fromLatin1(text), parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setAccessibleName(c->text().remove(QLatin1Char('&')));
    return c;
}

widgets::CMultiColumnCombo* NewList(QWidget* parent, const char* name, bool editable)
{
    // An editable list also takes typed text, which the model receives as an edit; one that is not
    // editable offers its entries only.
    widgets::CMultiColumnCombo* combo = NewCombo(parent, name);
    combo->setEditable(editable);
    return combo;
}

// A field with its label and, beside it, its buttons.
void AddRow(QGridLayout* grid, int row, QWidget* parent, const char* label, QWidget* field,
            std::initializer_list<QWidget*> buttons = {})
{
    // Buddy ties the label to the field, so the shortcut letter in the label moves the focus to
    // the field.
    grid->addWidget(Buddy(parent, label, field), row, 0);
    grid->addWidget(field, row, 1);
    // Label and field take columns 0 and 1, so the extra widgets start at 2 and run to the right.
    // They need not be buttons: the TCK frequency row passes a plain label with its unit.
    int column = 2;
    for (QWidget* b : buttons)
        grid->addWidget(b, row, column++);
}

// The additional data files' caption: the layout places the section, so the
// panel only hides and shows it.
class DataFilesPanel : public widgets::CCollapsiblePanel {
public:
    using CCollapsiblePanel::CCollapsiblePanel;
    void AnimateMoves(const Moves&, float) override {}
};

} // namespace

// --- The form over a model ---------------------------------------------------

void CModelDialog::Initialise()
{
    // Later calls do nothing, so a caller may prepare the dialog before exec without Open running
    // twice.
    if (m_initialised)
        return;
    // The flag is set before Open runs, so that a call coming back here from inside Open returns
    // at once.
    m_initialised = true;
    Open();
    Repaint();
}

int CModelDialog::exec()
{
    // The controls are filled before the modal loop starts, so the dialog first appears with the
    // model's values in it.
    Initialise();
    return QDialog::exec();
}

// Ends a round of input for the dialogs whose model decides about closing. The result 1 accepts, 2
// rejects, and any other value leaves the dialog open.
void CModelDialog::Finish(int endResult)
{
    // The repaint comes first, so that the widgets agree with the model whether or not the dialog
    // closes. The closing calls below name QDialog directly and so pass by a derived reject(): a
    // Cancel already handled by the model is not reported to it again from there.
    Repaint();
    if (endResult == 1)
        QDialog::accept();
    else if (endResult == 2)
        QDialog::reject();
}

// --- Device Information ----------------------------------------------------

CDeviceInfoDlg::CDeviceInfoDlg(tarkon::ShellContext& context, DeviceInfoRequests& requests, QWidget* parent)
    : CModelDialog(parent), m_model(context, requests)
{
    setObjectName(QStringLiteral("DeviceInfoDlg"));
    setWindowTitle(QStringLiteral("Device Information"));
    // Only creates and connects the widgets. The model's values reach them later, through
    // Initialise.
    Build();
}

// The body of a destructor runs before the members are destroyed, so the model is still whole here
// and is told of the end however the dialog was closed.
CDeviceInfoDlg::~CDeviceInfoDlg() { m_model.OnDestroy(); }

// Lays out a framed left part, which stays, and a right part that Repaint shows or hides, then
// binds the widgets to the ids the model uses. The panel, its section and the two halves are kept
// in members because Repaint handles them itself.
void CDeviceInfoDlg::Build()
{
    // Made first, because the panel's toggled handler asks it whether a paint is under way.
    m_table = new ControlTable(this);
    auto* outer = new QHBoxLayout(this);
    // The window follows the layout's size hint and cannot be resized by hand, so hiding the right
    // part or the file section shrinks the dialog.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    m_left = new QFrame(this);
    m_left->setObjectName(QStringLiteral("frame"));
    m_left->setFrameShape(QFrame::StyledPanel);
    m_left->setFrameShadow(QFrame::Sunken);
    auto* left = new QVBoxLayout(m_left);
    auto* grid = new QGridLayout;
    left->addLayout(grid);

    auto* description = NewEdit(m_left, "partDescription");
    // QLineEdit applies this limit to text set by the program as well as to typed text: longer
    // text is cut to 100 characters.
    description->setMaxLength(100);
    auto* name = NewEdit(m_left, "deviceName");
    auto* select = NewButton(m_left, "&Select...", "select");
    auto* fullName = NewEdit(m_left, "fullName");
    // Read-only keeps the user from typing here, but the model can still set the text through the
    // table.
    fullName->setReadOnly(true);
    auto* package = NewEdit(m_left, "package");
    package->setReadOnly(true);
    auto* dataFile = NewEdit(m_left, "dataFile");
    dataFile->setMinimumWidth(240);
    auto* browse = NewButton(m_left, "&Browse", "browseDataFile");
    auto* irLength = new QSpinBox(m_left);
    irLength->setObjectName(QStringLiteral("irLength"));
    // Both ends are allowed, and QSpinBox pulls a value outside them to the nearer end: 1200
    // becomes 1000.
    irLength->setRange(0, 1000);
    auto* import = NewButton(m_left, "&Import...", "importIRLength");
    AddRow(grid, 0, m_left, "&Part Description:", description);
    // Every letter of "Device" answers to another control here.
    AddRow(grid, 1, m_left, "Device:", name, {select});
    AddRow(grid, 2, m_left, "Device F&ull Name: ", fullName);
    AddRow(grid, 3, m_left, "Pac&kage:", package);
    AddRow(grid, 4, m_left, "Data &File:", dataFile, {browse});
    AddRow(grid, 5, m_left, "Instruction Register &Length:", irLength, {import});
    auto* reinitialize = NewCheck(m_left, "Re-initialize Part on Pro&gram Error", "reinitialize");
    auto* debug = NewCheck(m_left, "Enable Debug &Mode", "debugMode");
    // The two check boxes start under the fields and span two columns, so that their long captions
    // do not widen the field column.
    grid->addWidget(reinitialize, 6, 1, 1, 2);
    grid->addWidget(debug, 7, 1, 1, 2);
    auto* operation = NewList(m_left, "operation", true);
    AddRow(grid, 8, m_left, "Operatio&n:", operation);

    auto* access = new QGroupBox(QStringLiteral("Device Access Options"), m_left);
    access->setObjectName(QStringLiteral("accessGroup"));
    auto* accessRow = new QHBoxLayout(access);
    auto* accessMode = NewList(access, "accessMode", false);
    // This list has no label of its own, only the title of the group around it, so the title is
    // repeated as its accessible name.
    accessMode->setAccessibleName(QStringLiteral("Device Access Options"));
    accessRow->addWidget(accessMode, 1);
    // The option launchers' button stands beside the group, not in it: a
    // family without access modes hides the group, and its Kelmix, key and
    // user flash options are still reached here.
    auto* options = NewButton(m_left, "&SPI Flash Options...", "options");
    auto* accessLine = new QHBoxLayout;
    accessLine->addWidget(access, 1);
    accessLine->addWidget(options, 0, Qt::AlignRight | Qt::AlignBottom);
    left->addLayout(accessLine);

    // This caption is only a starting text; each Repaint replaces it with the one the model holds
    // for kDiPanelCaption.
    m_panel = new DataFilesPanel(
        QStringLiteral("  Click on the Arrow to the Left for Additional Data Files Setup"), m_left);
    m_panel->setObjectName(QStringLiteral("additionalFiles"));
    m_panel->setMinimumHeight(18);
    left->addWidget(m_panel);
    // The additional file fields sit in a widget of their own, so that one call hides them
    // together with their labels and buttons.
    m_section = new QWidget(m_left);
    m_section->setObjectName(QStringLiteral("dataFilesSection"));
    auto* files = new QGridLayout(m_section);
    files->setContentsMargins(16, 0, 0, 0);
    auto* readBack = NewEdit(m_section, "readBackFile");
    auto* browseReadBack = NewButton(m_section, "B&rowse", "browseReadBack");
    auto* mask = NewEdit(m_section, "maskFile");
    auto* browseMask = NewButton(m_section, "Bro&wse", "browseMaskFile");
    AddRow(files, 0, m_section, "Verify/Read Back Bitstream", readBack, {browseReadBack});
    AddRow(files, 1, m_section, "Verify/Read Back Mask Bitstream", mask, {browseMask});
    left->addWidget(m_section);
    // The section's end: an etched line, shown and hidden with the sections.
    auto* end = new widgets::CChildWndBase(m_left);
    end->setObjectName(QStringLiteral("panelEnd"));
    end->setFixedHeight(4);
    left->addWidget(end);
    // The panel needs its end control before ComputeHeight is called in Repaint, since the height
    // is measured down to it.
    m_panel->SetEndControl(end);
    // Folding takes the same path as other input: the new state goes into the model, and Repaint
    // arranges the section from there.
    connect(m_panel, &widgets::CCollapsiblePanel::toggled, this, [this](bool collapsed) {
        // A toggle that arrives while the table is writing to the widgets does not come from the
        // user and must not change the model.
        if (m_table->Painting())
            return;
        m_model.panelCollapsed = collapsed;
        Repaint();
    });

    auto* buttons = new QHBoxLayout;
    // This dialog makes no accepted or rejected connection of its own for the box. Its two buttons
    // are bound below like other controls, so OK and Cancel reach the model's OnClicked, and the
    // answer comes back in endResult.
    const widgets::OkCancel okCancel = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false);
    auto* advanced = NewButton(m_left, "&Advanced...", "advanced");
    auto* expand = NewButton(m_left, "&Expand", "expand");
    buttons->addWidget(okCancel.box);
    buttons->addWidget(advanced);
    buttons->addWidget(expand);
    left->addLayout(buttons);
    outer->addWidget(m_left);

    // The whole right part is one widget, shown when the model's m_bNarrow is false.
    m_right = new QWidget(this);
    m_right->setObjectName(QStringLiteral("wideArea"));
    auto* right = new QVBoxLayout(m_right);
    auto* svf = new QGroupBox(QStringLiteral("SVF Option"), m_right);
    auto* svfGrid = new QGridLayout(svf);
    auto* tck = NewList(svf, "tckFrequency", true);
    auto* vendor = NewList(svf, "svfVendor", true);
    auto* syntax = NewCheck(svf, "Disable SVF File S&yntax Checker", "disableSvfCheck");
    AddRow(svfGrid, 0, svf, "TCK Fre&quency:", tck, {new QLabel(QStringLiteral("(MHz)"), svf)});
    AddRow(svfGrid, 1, svf, "SVF &Vendor:", vendor);
    // Spans all three columns, the third being the one the unit label opened.
    svfGrid->addWidget(syntax, 2, 0, 1, 3);
    right->addWidget(svf);
    auto* vector = new QGroupBox(QStringLiteral("Custom I/O Vector"), m_right);
    auto* vectorGrid = new QGridLayout(vector);
    auto* ioState = NewList(vector, "ioState", true);
    auto* ioFile = NewEdit(vector, "ioVectorFile");
    auto* browseIo = NewButton(vector, "Browse", "browseIOVector");
    auto* bsdl = NewEdit(vector, "bsdlFile");
    auto* browseBsdl = NewButton(vector, "Browse BSDL", "browseBsdl");
    auto* edit = NewButton(vector, "Edit", "editIOVector");
    AddRow(vectorGrid, 0, vector, "I/O S&tate:", ioState);
    AddRow(vectorGrid, 1, vector, "I/O Vector File:", ioFile, {browseIo});
    AddRow(vectorGrid, 2, vector, "BSDL File:", bsdl, {browseBsdl});
    vectorGrid->addWidget(edit, 3, 2);
    right->addWidget(vector);
    right->addStretch();
    outer->addWidget(m_right);

    // Pairs each id known to the model with its widget; the callbacks below hand the same id back.
    // The panel and the left frame are not in the list, so Repaint and Control deal with them
    // separately.
    const std::pair<int, QWidget*> bindings[] = {
        {kDiPartDescription, description}, {kDiDeviceName, name},      {kDiSelect, select},
        {kDiFullName, fullName},          {kDiPackage, package},      {kDiDataFile, dataFile},
        {kDiBrowseDataFile, browse},      {kDiIRLength, irLength},    {kDiImportIRLength, import},
        {kDiReinitialize, reinitialize},  {kDiDebugMode, debug},      {kDiOperation, operation},
        {kDiAccessGroup, access},         {kDiAccessMode, accessMode}, {kDiOptions, options},
        {kDiReadBackFile, readBack},      {kDiBrowseReadBack, browseReadBack}, {kDiMaskFile, mask},
        {kDiBrowseMaskFile, browseMask},  {kDiPanelEnd, end},         {kDiOk, okCancel.ok},
        {kDiCancel, okCancel.cancel},     {kDiAdvanced, advanced},    {kDiExpand, expand},
        {kDiTckFrequency, tck},           {kDiSvfVendor, vendor},     {kDiDisableSvfCheck, syntax},
        {kDiIOState, ioState},            {kDiIOVectorFile, ioFile},  {kDiBrowseIOVector, browseIo},
        {kDiBsdlFile, bsdl},              {kDiBrowseBsdl, browseBsdl}, {kDiEditIOVector, edit},
    };
    for (const auto& [id, widget] : bindings)
        m_table->Bind(id, widget);
    // The three callbacks have the same shape: the model takes the input first, and Finish then
    // repaints and closes if the model asked for it. Reading endResult before the model has run
    // would miss that request.
    m_table->edited = [this](int id, const std::string& text) {
        m_model.OnEditText(id, text);
        Finish(m_model.endResult);
    };
    m_table->selected = [this](int id, int index) {
        m_model.OnSelect(id, index);
        Finish(m_model.endResult);
    };
    m_table->clicked = [this](int id) {
        m_model.OnClicked(id);
        Finish(m_model.endResult);
    };
}

// Finds the widget for an id. The caption panel and the frame are answered here because they were
// not bound to the table.
QWidget* CDeviceInfoDlg::Control(int id) const
{
    if (id == kDiPanelCaption)
        return m_panel;
    if (id == kDiFrame)
        return m_left;
    return m_table->Widget(id);
}

// Brings the widgets into line with the model. The panel is measured before it is folded, and the
// section's visibility is settled only after that, because measuring may have to open it for a
// moment.
void CDeviceInfoDlg::Repaint()
{
    m_table->Show(m_model.Controls());
    // The lookup expects the model to hold an entry for the panel caption, even for a device that
    // does not show the panel.
    const bool panel = m_model.Controls().at(kDiPanelCaption).shown;
    m_panel->setVisible(panel);
    m_panel->SetCaption(widgets::ToQt(m_model.Controls().at(kDiPanelCaption).text));
    if (panel) {
        // The panel folds what lies between it and the end label: measured
        // while the section is open and laid out.
        if (!m_panel->IsCollapsed()) {
            // A hidden widget takes no room in a Qt layout, so the section has to be visible for
            // its height to count. This may show it against the model's wish; the setVisible call
            // after this block puts that right.
            m_section->setVisible(true);
            // Layouts normally wait for the event loop before they place their widgets. Both are
            // run now, so that ComputeHeight reads the current positions and not those from before
            // the change.
            layout()->activate();
            m_left->layout()->activate();
            m_panel->ComputeHeight();
        }
        // Touches the panel only when it disagrees with the model. If the panel is open and the
        // model says collapsed, the open height has just been measured and the panel is folded
        // here; if both agree, nothing is done.
        if (m_panel->IsCollapsed() != m_model.panelCollapsed) {
            // Without the blocker the panel's toggled signal could run the handler set in Build,
            // which calls Repaint again from inside this one.
            const QSignalBlocker block(m_panel);
            m_panel->SetCollapsed(m_model.panelCollapsed);
        }
    }
    // Two conditions decide: the model must show the panel at all, and it must not be folded. With
    // the panel hidden, the section stays hidden even if panelCollapsed is false.
    m_section->setVisible(panel && !m_model.panelCollapsed);
    m_right->setVisible(!m_model.m_bNarrow);
    // The dialog takes its new size now, not at the next pass of events.
    m_left->layout()->activate();
    layout()->activate();
}



// Escape comes here through QDialog, so the model hears of the cancel before the dialog closes.
// The Cancel button goes through Finish and does not pass this override.
void CDeviceInfoDlg::reject()
{
    m_model.OnCancel();
    QDialog::reject();
}

void CDeviceInfoDlg::closeEvent(QCloseEvent* event)
{
    // Closing by the window frame counts as a cancel too. QDialog's own handler calls reject() on
    // a visible dialog, which tells the model once more, so a change to OnCancel has to allow for
    // repeated calls.
    m_model.OnCancel();
    QDialog::closeEvent(event);
}

// --- Advanced Device Information --------------------------------------------

CAdvancedDeviceInfoDlg::CAdvancedDeviceInfoDlg(tarkon::ShellContext& context, AdvancedDeviceFields& fields,
                                               QWidget* parent)
    : CModelDialog(parent), m_model(context, fields)
{
    setObjectName(QStringLiteral("AdvancedDeviceInfoDlg"));
    setWindowTitle(QStringLiteral("Advanced Device Information"));
    m_table = new ControlTable(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* bypassGroup = new QGroupBox(QStringLiteral("BYPASS Options"), this);
    auto* bypassRow = new QHBoxLayout(bypassGroup);
    auto* bypass = NewEdit(bypassGroup, "bypassPattern");
    // Typing is limited to the digits 0 and 1: "0110" is taken, and a 2 is refused. The star also
    // lets the field be empty. A validator checks the user's typing, not text set by the program.
    bypass->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[01]*")), bypass));
    bypassRow->addWidget(Buddy(bypassGroup, "Instruction Register &BYPASS Pattern:", bypass));
    bypassRow->addWidget(bypass, 1);
    bypassRow->addWidget(new QLabel(QStringLiteral("(binary)"), bypassGroup));
    layout->addWidget(bypassGroup);

    auto* svfGroup = new QGroupBox(QStringLiteral("SVF Options"), this);
    auto* svfRow = new QHBoxLayout(svfGroup);
    auto* tarkonRadio = new QRadioButton(QStringLiteral("&Compile to Tarkon"), svfGroup);
    tarkonRadio->setObjectName(QStringLiteral("compileToTarkon"));
    auto* interpreter = new QRadioButton(QStringLiteral("Use SVF &Interpreter"), svfGroup);
    interpreter->setObjectName(QStringLiteral("useInterpreter"));
    svfRow->addWidget(tarkonRadio);
    svfRow->addWidget(interpreter);
    layout->addWidget(svfGroup);

    auto* uesGroup = new QGroupBox(QStringLiteral("USERCODE/UES"), this);
    auto* uesGrid = new QGridLayout(uesGroup);
    auto* hexLabel = new QLabel(QStringLiteral("USERCODE/UES Field in Hexadecimal Format"), uesGroup);
    auto* decimalLabel = new QLabel(QStringLiteral("USERCODE/UES Field in Decimal Format"), uesGroup);
    auto* asciiLabel = new QLabel(QStringLiteral("USERCODE/UES Field in ASCII Format"), uesGroup);
    auto* ues = NewEdit(uesGroup, "ues");
    ues->setMinimumWidth(260);
    // The three labels describe the same field in different formats, so they share it as their
    // buddy. The accessible name that follows leaves the format out and therefore fits whichever
    // label is showing.
    for (QLabel* l : {hexLabel, decimalLabel, asciiLabel})
        l->setBuddy(ues);
    ues->setAccessibleName(QStringLiteral("USERCODE/UES Field"));
    auto* maxDigits = NewEdit(uesGroup, "maxDigits");
    maxDigits->setReadOnly(true);
    maxDigits->setMaximumWidth(80);
    // All three labels lie in the same grid cell and would cover each other if shown together.
    // Each has its own id, so the model can show them separately.
    uesGrid->addWidget(hexLabel, 0, 0, 1, 2);
    uesGrid->addWidget(decimalLabel, 0, 0, 1, 2);
    uesGrid->addWidget(asciiLabel, 0, 0, 1, 2);
    uesGrid->addWidget(ues, 1, 0, 1, 2);
    uesGrid->addWidget(Buddy(uesGroup, "&Max Bits/Digits:", maxDigits), 2, 0);
    uesGrid->addWidget(maxDigits, 2, 1);
    auto* load = NewButton(uesGroup, "&Load from Data File", "load");
    auto* useOverride = NewButton(uesGroup, "&Use override UES", "useOverride");
    auto* write = NewButton(uesGroup, "&Write to Data File", "write");
    auto* uesButtons = new QHBoxLayout;
    uesButtons->addWidget(load);
    uesButtons->addWidget(useOverride);
    uesButtons->addWidget(write);
    uesGrid->addLayout(uesButtons, 3, 0, 1, 2);
    layout->addWidget(uesGroup);

    auto* stepRow = new QHBoxLayout;
    auto* step = new QSpinBox(this);
    step->setObjectName(QStringLiteral("autoIncrement"));
    step->setRange(0, 100);
    stepRow->addWidget(Buddy(this, "Auto-Increment After &Program by:", step));
    stepRow->addWidget(step);
    stepRow->addStretch();
    layout->addLayout(stepRow);

    const widgets::OkCancel okCancel = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    layout->addWidget(okCancel.box);
    connect(okCancel.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK closes the dialog only if the model agrees. On a refusal it stays open and is repainted,
    // so that whatever OnOK changed in the model becomes visible. Cancel goes straight to reject
    // without asking the model.
    connect(okCancel.box, &QDialogButtonBox::accepted, this, [this] {
        if (m_model.OnOK())
            accept();
        else
            Repaint();
    });

    const std::pair<int, QWidget*> bindings[] = {
        {kAdBypass, bypass},        {kAdCompileToTarkon, tarkonRadio}, {kAdUseInterpreter, interpreter},
        {kAdHexLabel, hexLabel},    {kAdDecimalLabel, decimalLabel},   {kAdAsciiLabel, asciiLabel},
        {kAdUes, ues},              {kAdMaxDigits, maxDigits},         {kAdLoad, load},
        {kAdUseOverride, useOverride}, {kAdWrite, write},             {kAdAutoIncrement, step},
    };
    for (const auto& [id, widget] : bindings)
        m_table->Bind(id, widget);
    m_table->edited = [this](int id, const std::string& text) {
        // Text for this field goes through the model's own method, while the text of the other
        // fields is stored as it stands.
        if (id == kAdUes)
            m_model.OnUesText(text);
        else
            m_model[id].text = text;
        Repaint();
    };
    m_table->clicked = [this](int id) {
        // Each click on either radio button writes both flags, so after a click exactly one of
        // them is set in the model. Choosing the interpreter gives false for kAdCompileToTarkon
        // and true for kAdUseInterpreter.
        if (id == kAdCompileToTarkon || id == kAdUseInterpreter) {
            m_model[kAdCompileToTarkon].checked = id == kAdCompileToTarkon;
            m_model[kAdUseInterpreter].checked = id == kAdUseInterpreter;
        } else if (id == kAdLoad) {
            m_model.OnLoadFromDataFile();
        } else if (id == kAdUseOverride) {
            m_model.OnUseOverrideUes();
        } else if (id == kAdWrite) {
            m_model.OnWriteToDataFile();
        }
        // Repaints after every click, because the three button actions may change values that
        // other controls show.
        Repaint();
    };
}

void CAdvancedDeviceInfoDlg::Repaint()
{
    m_table->Show(m_model.Controls());
    // The permitted length comes from the model and is applied afresh at each repaint. A limit of
    // 8 allows 8 characters; a limit of 0 or below means none is given, and 120 is used. The cast
    // yields null if the bound widget is not a line edit, and the step is then skipped.
    if (auto* ues = qobject_cast<QLineEdit*>(m_table->Widget(kAdUes)))
        ues->setMaxLength(m_model.UesLimit() > 0 ? m_model.UesLimit() : 120);
}


// --- JTAG-ISC Device Information --------------------------------------------

CJTAGISCDeviceInfoDlg::CJTAGISCDeviceInfoDlg(tarkon::ShellContext& context, DeviceInfoRequests& requests,
                                             chainview::JtagIscFields& fields, QWidget* parent)
    : CModelDialog(parent), m_model(context, requests, fields)
{
    setObjectName(QStringLiteral("JTAGISCDeviceInfoDlg"));
    setWindowTitle(QStringLiteral("JTAG-ISC Device Information"));
    m_table = new ControlTable(this);
    auto* outer = new QHBoxLayout(this);
    // The fixed size lets the window grow and shrink with the right part, which Repaint shows or
    // hides.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* left = new QFrame(this);
    left->setObjectName(QStringLiteral("frame"));
    left->setFrameShape(QFrame::StyledPanel);
    auto* leftLayout = new QVBoxLayout(left);
    auto* grid = new QGridLayout;
    leftLayout->addLayout(grid);
    auto* description = NewEdit(left, "partDescription");
    description->setMaxLength(100);
    auto* name = NewEdit(left, "deviceName");
    auto* select = NewButton(left, "&Select", "select");
    auto* bsdl = NewEdit(left, "bsdlFile");
    bsdl->setMinimumWidth(240);
    auto* browseBsdl = NewButton(left, "&Browse", "browseBsdl");
    auto* input = NewEdit(left, "inputIsc");
    auto* browseInput = NewButton(left, "B&rowse", "browseInputIsc");
    auto* crc = NewEdit(left, "iscCrc");
    crc->setReadOnly(true);
    auto* output = NewEdit(left, "outputIsc");
    auto* browseOutput = NewButton(left, "Br&owse", "browseOutputIsc");
    // The action tree is not bound to the table. Its input arrives through its own notify signal,
    // its check marks are fetched by TakeProcedureStates, and Repaint fills it by hand.
    m_actions = new widgets::CTreeCombo(left);
    m_actions->setObjectName(QStringLiteral("actions"));
    m_actions->setToolTip(QStringLiteral("Pull down to choose the action and click on the arrow to select"));
    m_actions->setAccessibleName(QStringLiteral("Action List"));
    AddRow(grid, 0, left, "&Part Description:", description);
    AddRow(grid, 1, left, "Device &Name:", name, {select});
    AddRow(grid, 2, left, "BSDL File (*.bsm or *.bsd):", bsdl, {browseBsdl});
    AddRow(grid, 3, left, "&Input ISC Data File (*.isc):", input, {browseInput});
    AddRow(grid, 4, left, "ISC Data CRC", crc);
    AddRow(grid, 5, left, "Read and Save Output ISC Data &File (*.isc):", output, {browseOutput});
    AddRow(grid, 6, left, "&Action List:", m_actions);
    auto* buttons = new QHBoxLayout;
    // OK and Cancel are bound to the table further down, so the model decides on closing through
    // endResult, as in the Device Information dialog.
    const widgets::OkCancel okCancel = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    auto* expand = NewButton(left, "&Expand", "expand");
    auto* viewLog = NewButton(left, "&View Log File", "viewLog");
    buttons->addWidget(okCancel.box);
    buttons->addWidget(expand);
    buttons->addWidget(viewLog);
    // The rows keep their heights when the wide part makes the dialog taller.
    leftLayout->addStretch(1);
    leftLayout->addLayout(buttons);
    outer->addWidget(left);

    // Shown as a whole when the model's m_bCollapsed is false.
    m_right = new QWidget(this);
    m_right->setObjectName(QStringLiteral("wideArea"));
    auto* right = new QVBoxLayout(m_right);
    auto* instructions = new QGroupBox(QStringLiteral("Instruction Options"), m_right);
    auto* ig = new QGridLayout(instructions);
    auto* irLength = new QSpinBox(instructions);
    irLength->setObjectName(QStringLiteral("irLength"));
    irLength->setRange(0, 1000);
    auto* package = NewEdit(instructions, "package");
    auto* usercode = NewEdit(instructions, "usercode");
    usercode->setReadOnly(true);
    auto* idLength = NewEdit(instructions, "idLength");
    idLength->setReadOnly(true);
    auto* idCode = NewEdit(instructions, "idCode");
    auto* idInstruction = NewEdit(instructions, "idInstruction");
    auto* idMask = NewEdit(instructions, "idMask");
    auto* usercodeInstruction = NewEdit(instructions, "usercodeInstruction");
    auto* usercodeMask = NewEdit(instructions, "usercodeMask");
    AddRow(ig, 0, instructions, "Instruction Register &Length:", irLength);
    AddRow(ig, 1, instructions, "Device Pac&kage:", package);
    AddRow(ig, 2, instructions, "USERCODE/UES Field in Hexadecimal Format", usercode);
    AddRow(ig, 3, instructions, "ID Len&gth:", idLength);
    AddRow(ig, 4, instructions, "Device ID: (Hex)", idCode);
    AddRow(ig, 5, instructions, "Read ID Instr&uction: (Hex)", idInstruction);
    AddRow(ig, 6, instructions, "Device ID &Mask: (Hex)", idMask);
    AddRow(ig, 7, instructions, "Read Usercode Inst: (Hex)", usercodeInstruction);
    AddRow(ig, 8, instructions, "Usercode Mask: (Hex)", usercodeMask);
    right->addWidget(instructions);
    auto* bypassGroup = new QGroupBox(QStringLiteral("BYPASS Options"), m_right);
    auto* bg = new QGridLayout(bypassGroup);
    auto* bypassInstruction = NewEdit(bypassGroup, "bypassInstruction");
    auto* bypassLength = NewEdit(bypassGroup, "bypassLength");
    auto* bypassValue = NewEdit(bypassGroup, "bypassValue");
    AddRow(bg, 0, bypassGroup, "B&YPASS Instruction: (Hex)", bypassInstruction);
    AddRow(bg, 1, bypassGroup, "BYPASS Data Lengt&h:", bypassLength);
    AddRow(bg, 2, bypassGroup, "BYPASS Data Value: (Hex)", bypassValue);
    right->addWidget(bypassGroup);
    auto* vectorGroup = new QGroupBox(QStringLiteral("Custom I/O Vector"), m_right);
    auto* vg = new QGridLayout(vectorGroup);
    auto* ioState = NewList(vectorGroup, "ioState", true);
    auto* ioFile = NewEdit(vectorGroup, "ioVectorFile");
    auto* browseIo = NewButton(vectorGroup, "Bro&wse", "browseIOVector");
    auto* edit = NewButton(vectorGroup, "Ed&it", "editIOVector");
    AddRow(vg, 0, vectorGroup, "I/O S&tate:", ioState);
    AddRow(vg, 1, vectorGroup, "I/O Vector File:", ioFile, {browseIo});
    vg->addWidget(edit, 2, 2);
    right->addWidget(vectorGroup);
    outer->addWidget(m_right);

    const std::pair<int, QWidget*> bindings[] = {
        {kJiPartDescription, description}, {kJiDeviceName, name},         {kJiSelect, select},
        {kJiBsdlFile, bsdl},               {kJiBrowseBsdl, browseBsdl},   {kJiInputIsc, input},
        {kJiBrowseInputIsc, browseInput},  {kJiIscCrc, crc},              {kJiOutputIsc, output},
        {kJiBrowseOutputIsc, browseOutput}, {kJiExpand, expand},          {kJiViewLog, viewLog},
        {kJiIRLength, irLength},           {kJiPackage, package},         {kJiUsercode, usercode},
        {kJiIdLength, idLength},           {kJiIdCode, idCode},           {kJiIdInstruction, idInstruction},
        {kJiIdMask, idMask},               {kJiUsercodeInstruction, usercodeInstruction},
        {kJiUsercodeMask, usercodeMask},   {kJiBypassInstruction, bypassInstruction},
        {kJiBypassLength, bypassLength},   {kJiBypassValue, bypassValue}, {kJiIOState, ioState},
        {kJiIOVectorFile, ioFile},         {kJiBrowseIOVector, browseIo}, {kJiEditIOVector, edit},
        {kJiOk, okCancel.ok},              {kJiCancel, okCancel.cancel},
    };
    for (const auto& [id, widget] : bindings)
        m_table->Bind(id, widget);
    // The procedures' states as the user left them in the tree go to the
    // model before anything repaints the tree from it.
    m_table->edited = [this](int id, const std::string& text) {
        TakeProcedureStates();
        m_model.OnEditText(id, text);
        Finish(m_model.endResult);
    };
    // A choice from a list is written straight into the model's box, with no handler in between.
    // Finish is still called, for its repaint.
    m_table->selected = [this](int id, int index) {
        TakeProcedureStates();
        m_model[id].box.Select(index);
        Finish(m_model.endResult);
    };
    m_table->clicked = [this](int id) {
        TakeProcedureStates();
        m_model.OnClicked(id);
        Finish(m_model.endResult);
    };
    // Repaint sets m_painting while it refills the tree and selects in it, so a notification
    // raised by that work is dropped here and cannot start another repaint.
    connect(m_actions, &widgets::CTreeCombo::notify, this, [this](int code) {
        // Moving through the dropped tree only points at items; the choice
        // is the item accepted there (Return, Tab or a double click), which
        // the display then shows.
        if (m_painting || code != widgets::CTreeCombo::SelEndOk)
            return;
        // The check marks are fetched before the action changes, since the repaint at the end may
        // rebuild the tree and would lose marks the model does not have yet.
        TakeProcedureStates();
        m_model.OnSelectAction(m_actions->GetText());
        Finish(m_model.endResult);
    });
}

// Copies the check marks from the tree widget into the model, matching items by path. An item the
// widget does not hold keeps its state in the model, so a call before the tree is first filled
// changes nothing. OnSetProcedureState runs inside the walk over Tree(), so it is no place to add
// or remove items.
void CJTAGISCDeviceInfoDlg::TakeProcedureStates()
{
    for (const ActionTreeItem& item : m_model.Tree())
        if (const widgets::TreePaths::Item* found = m_actions->FindItem(item.path))
            m_model.OnSetProcedureState(item.path, found->check);
}

QWidget* CJTAGISCDeviceInfoDlg::Control(int id) const
{
    // The action tree is kept in a member and not in the table, so its id is answered separately.
    if (id == kJiActions)
        return m_actions;
    return m_table->Widget(id);
}

void CJTAGISCDeviceInfoDlg::Repaint()
{
    // Marks the time in which changes to the tree come from the program. It has to be cleared on
    // every way out: a return added in between would leave the dialog deaf to the user's choice of
    // action.
    m_painting = true;
    m_table->Show(m_model.Controls());
    // The tree as the model holds it.
    bool same = m_actions->GetCount() == static_cast<int>(m_model.Tree().size());
    for (const ActionTreeItem& item : m_model.Tree()) {
        const widgets::TreePaths::Item* found = m_actions->FindItem(item.path);
        same = same && found && found->check == item.state;
    }
    if (!same) {
        // The old items are cleared before the model's are added, otherwise they would remain
        // beside the new ones.
        m_actions->ResetContent();
        for (const ActionTreeItem& item : m_model.Tree())
            m_actions->AddItem(item.path, item.state);
    }
    // When the model names no selection, the combo is left with whatever it shows.
    if (!m_model.TreeSelection().empty())
        m_actions->SelectString(m_model.TreeSelection());
    m_right->setVisible(!m_model.m_bCollapsed);
    m_painting = false;
}



void CJTAGISCDeviceInfoDlg::reject()
{
    // Escape does not pass through the model, so the result is set here to the value Finish takes
    // for a cancel. Code that reads endResult afterwards then sees the same 2 as after the Cancel
    // button.
    m_model.endResult = 2;
    QDialog::reject();
}

// --- Project Settings -------------------------------------------------------

CProjectSettingsDlg::CProjectSettingsDlg(tarkon::ShellContext& context, chainview::ProjectSettingsFields& fields,
                                         QWidget* parent)
    : CModelDialog(parent), m_model(context, fields)
{
    setObjectName(QStringLiteral("ProjectSettingsDlg"));
    setWindowTitle(QStringLiteral("Project Settings"));
    m_table = new ControlTable(this);
    auto* layout = new QVBoxLayout(this);
    // Unlike the other dialogs, this one has its size set by code, for the full and the compact
    // form, so the layout must not fix it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    auto* top = new QWidget(this);
    auto* topGrid = new QGridLayout(top);
    topGrid->setContentsMargins(0, 0, 0, 0);
    auto* mode = new QGroupBox(QStringLiteral("Program Mode"), top);
    auto* modeRow = new QVBoxLayout(mode);
    auto* turbo = new QRadioButton(QStringLiteral("&Turbo Program"), mode);
    turbo->setObjectName(QStringLiteral("turbo"));
    auto* sequential = new QRadioButton(QStringLiteral("Se&quential Program"), mode);
    sequential->setObjectName(QStringLiteral("sequential"));
    modeRow->addWidget(turbo);
    modeRow->addWidget(sequential);
    // Qt makes radio buttons exclusive among those with the same parent. The separate group boxes
    // therefore keep the mode and the scope as two independent choices.
    auto* scope = new QGroupBox(QStringLiteral("Process"), top);
    auto* scopeRow = new QVBoxLayout(scope);
    auto* entire = new QRadioButton(QStringLiteral("&Entire Chain"), scope);
    entire->setObjectName(QStringLiteral("entireChain"));
    auto* selected = new QRadioButton(QStringLiteral("Selected &Device"), scope);
    selected->setObjectName(QStringLiteral("selectedDevice"));
    scopeRow->addWidget(entire);
    scopeRow->addWidget(selected);
    topGrid->addWidget(mode, 0, 0);
    topGrid->addWidget(scope, 0, 1);
    auto* override = NewList(top, "operationOverride", true);
    topGrid->addWidget(Buddy(top, "Operation &Override:", override), 1, 0);
    topGrid->addWidget(override, 1, 1);
    auto* toggle = NewButton(top, "Advanced >>", "advanced");
    topGrid->addWidget(toggle, 2, 1, Qt::AlignRight);
    layout->addWidget(top);

    auto* options = new QWidget(this);
    auto* og = new QGridLayout(options);
    og->setContentsMargins(0, 0, 0, 0);
    auto* disableCheck = NewCheck(options, "Disable &JTAG Header Connection Tests", "disableCheck");
    auto* synchronize = NewCheck(options, "S&ynchronize Enable and Disable Procedure", "synchronize");
    auto* avoid = NewCheck(options, "&Avoid Test Logic Reset State", "avoidTlr");
    // It does not toggle by itself: its handler decides.
    avoid->setCheckable(true);
    auto* continueOnError = NewCheck(options, "&Continue Download Even on Error", "continueOnError");
    og->addWidget(disableCheck, 0, 0, 1, 2);
    og->addWidget(synchronize, 1, 0, 1, 2);
    og->addWidget(avoid, 2, 0, 1, 2);
    og->addWidget(continueOnError, 3, 0, 1, 2);
    auto* kordel = new QGroupBox(QStringLiteral("KORDEL Device(s) Option:"), options);
    auto* kg = new QVBoxLayout(kordel);
    auto* deglitch = NewCheck(kordel, "Contention &Reduction", "deglitch");
    auto* verify = NewCheck(kordel, "Turn On &USERCODE Verification", "verifyUsercode");
    kg->addWidget(deglitch);
    kg->addWidget(verify);
    og->addWidget(kordel, 4, 0, 1, 2);
    auto* start = NewList(options, "startTap", true);
    auto* endTap = NewList(options, "endTap", true);
    og->addWidget(Buddy(options, "&Starting TAP State:", start), 5, 0);
    og->addWidget(start, 5, 1);
    og->addWidget(Buddy(options, "E&nding TAP State:", endTap), 6, 0);
    og->addWidget(endTap, 6, 1);
    auto* signalBox = new QGroupBox(QStringLiteral("Optional JTAG Signal Connected"), options);
    auto* sg = new QGridLayout(signalBox);
    // The marks are created and bound in one loop, which is why their ids are missing from the
    // bindings list at the end of the constructor.
    const std::pair<int, const char*> marks[] = {{kPsMarkQoren, "QOREN/BSCAN"}, {kPsMarkTrst, "TRST/RESET"},
                                                 {kPsMarkTms, "TMS"},           {kPsMarkTck, "TCK"},
                                                 {kPsMarkTdi, "TDI"},           {kPsMarkTdo, "TDO"}};
    int at = 0;
    for (const auto& [id, text] : marks) {
        auto* mark = new widgets::CCheckMark(QString::fromLatin1(text), signalBox);
        mark->setObjectName(QStringLiteral("mark") + QString::number(id));
        mark->SetImages(364, 15);
        // Fills two columns row by row: mark 0 goes to row 0, column 0, mark 3 to row 1, column 1,
        // and mark 5 to row 2, column 1.
        sg->addWidget(mark, at / 2, at % 2);
        m_table->Bind(id, mark);
        ++at;
    }
    m_picture = new QLabel(signalBox);
    m_picture->setObjectName(QStringLiteral("cablePicture"));
    // The picture spans the three rows and two columns the six marks use, so it takes their place
    // and is not set beside them. Repaint decides whether it shows.
    sg->addWidget(m_picture, 0, 0, 3, 2);
    og->addWidget(signalBox, 7, 0, 1, 2);
    auto* delay = NewEdit(options, "tckDelay");
    // Limits the typing to at most three digits but does not check the range in the label: an
    // empty field, 0 or 999 can all be entered. A refusal can come only later, from OnOK.
    delay->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), delay));
    og->addWidget(Buddy(options, "TCK &Low Pulse Width Delay (1 to 10x):", delay), 8, 0);
    og->addWidget(delay, 8, 1);
    auto* comment = NewEdit(options, "comment");
    comment->setMaxLength(200);
    og->addWidget(Buddy(options, "Co&mment:", comment), 9, 0);
    og->addWidget(comment, 9, 1);
    layout->addWidget(options);
    const widgets::OkCancel okCancel = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    layout->addWidget(okCancel.box);
    connect(okCancel.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(okCancel.box, &QDialogButtonBox::accepted, this, [this] {
        if (m_model.OnOK()) {
            accept();
            return;
        }
        // The repaint has to come before the focus and the marking, because setting a line edit's
        // text clears its selection. If the refused id does not belong to a line edit, the cast
        // gives null and the focus stays where it is.
        Repaint();
        // The refused field takes the focus with its text marked, so that
        // the next keys replace it.
        if (auto* field = qobject_cast<QLineEdit*>(m_table->Widget(m_model.RefusedField()))) {
            field->setFocus();
            field->selectAll();
        }
    });

    // The compact size is the dialog without its options: the modes, the
    // override, the toggle and OK and Cancel. The options are hidden while
    // compact, so that nothing above them is squeezed.
    options->setVisible(false);
    // Taken while the options are hidden, since hidden widgets add nothing to the size hint. The
    // full size is read once they are back.
    const int compactHeight = sizeHint().height();
    options->setVisible(true);
    const QSize full = sizeHint();
    resize(full);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("divider"));
    // The frame is outside the layout, so its geometry stays as set here. Its lower edge lies at
    // the compact height and marks where the dialog folds.
    divider->setGeometry(0, 0, full.width(), compactHeight);
    // Put behind its siblings, otherwise the frame would lie over the controls of the upper part
    // and take their mouse clicks.
    divider->lower();
    m_expanding = new widgets::CExpandingDialog(this, divider, toggle, QStringLiteral("Advanced >>"),
                                                QStringLiteral("Advanced <<"), true);
    m_expanding->FoldAlso(options);
    // The toggle button is not bound to the table, so its click is reported to the model here, by
    // the two calls in this order, and the repaint follows.
    connect(toggle, &QPushButton::clicked, this, [this] {
        m_model.OnBeforeToggle();
        m_model.OnAfterToggle();
        Repaint();
    });

    const std::pair<int, QWidget*> bindings[] = {
        {kPsTurbo, turbo},           {kPsSequential, sequential},   {kPsEntireChain, entire},
        {kPsSelectedDevice, selected}, {kPsOverride, override},    {kPsDisableCheck, disableCheck},
        {kPsSynchronize, synchronize}, {kPsAvoidTlr, avoid},       {kPsContinueOnError, continueOnError},
        {kPsDeglitch, deglitch},     {kPsVerifyUsercode, verify},  {kPsStartTap, start},
        {kPsEndTap, endTap},         {kPsTckDelay, delay},         {kPsComment, comment},
    };
    for (const auto& [id, widget] : bindings)
        m_table->Bind(id, widget);
    // Typing is stored without a repaint, so the field is not rewritten while the user is still in
    // it.
    m_table->edited = [this](int id, const std::string& text) {
        if (ProjectSettingsModel::Overrides().empty())
            return;
        // The three editable lists keep their text in the box part of the control, while plain
        // fields keep it in the control itself. An editable list added later has to be named here
        // as well.
        if (id == kPsOverride || id == kPsStartTap || id == kPsEndTap)
            m_model[id].box.text = text;
        else
            m_model[id].text = text;
    };
    m_table->selected = [this](int id, int index) {
        m_model[id].box.Select(index);
        Repaint();
    };
    m_table->clicked = [this](int id) {
        m_model.OnClicked(id);
        Repaint();
    };
}

CProjectSettingsDlg::~CProjectSettingsDlg() = default;

// Answers false as long as there is no m_expanding, which the constructor creates only near its
// end.
bool CProjectSettingsDlg::IsExpanded() const { return m_expanding && m_expanding->IsExpanded(); }

void CProjectSettingsDlg::Repaint()
{
    m_table->Show(m_model.Controls());
    const int picture = m_model.Picture();
    // Two conditions must hold: the model names a picture, and it shows the control. With picture
    // 0 the label is hidden and the drawing below is skipped.
    m_picture->setVisible(picture != 0 && m_model.Controls().at(kPsCablePicture).shown);
    if (picture != 0) {
        // The cable the settings name, drawn small: a plug and its cord.
        QPixmap pixmap(96, 40);
        // A new QPixmap has undefined contents, so it is cleared before drawing; transparency lets
        // the dialog's background show around the cable.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline takes the palette's text colour, so it stays readable on light and dark
        // themes.
        p.setPen(QPen(palette().color(QPalette::WindowText), 2));
        // Picture 747 gets a blue plug; every other number except 0 gets a grey one.
        p.setBrush(picture == 747 ? QColor(70, 110, 170) : QColor(120, 120, 120));
        p.drawRoundedRect(QRectF(6, 10, 34, 20), 4, 4);
        // The cord starts at the middle of the plug's right edge: 6 + 34 gives x = 40, and 10 + 20
        // / 2 gives y = 20. It ends at 90, inside the width of 96.
        p.drawLine(QPointF(40, 20), QPointF(90, 20));
        // Painting is ended before the pixmap is handed to the label, because a pixmap should not
        // be copied while a painter is active on it.
        p.end();
        m_picture->setPixmap(pixmap);
    }
}


} // namespace dialogwindows
