/*
 * Builds three Qt dialogs for writing and replaying tester vector files, each a window around a
 * model object, m_core, that holds the values and makes the decisions. In the generate and the
 * advanced dialog, Take() copies typed text into the model and Show() repaints the widgets from
 * it, so a handler that must keep typed text runs Take(), the model call and Show() in that order.
 * The generate dialog opens the other two: it prepares their models before exec() and copies the
 * advanced settings back after OK. Generating and simulating go through RunUnderWaitWindow, so
 * widget values are read before a run starts.
 */
#include "programs/tarkon/generators/windows/AteDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

#include "chain/XcfProject.h"
#include "programs/tarkon/dialogs/windows/FormKit.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "programs/tarkon/generators/ate/AteVectorText.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/windows/WorkerRun.h"
#include "widgets/Combos.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogParts.h"
#include "widgets/FormHelpers.h"
#include "widgets/QtText.h"

namespace generatorwindows {

using dialogwindows::Buddy;
using dialogwindows::Get;
using dialogwindows::NamedButton;
using dialogwindows::NamedCheck;
using dialogwindows::NamedRadio;
using dialogwindows::NewEdit;
using dialogwindows::Put;

namespace {

// One tester choice. The code is the value kept in the model's m_nTesterType, and filter is a list
// of label and pattern pairs split by '|' that ends in "||". The codes must stay equal to the
// row's index plus one, because the output chooser finds its row by code - 1. The row count 6 is
// repeated in the loops, the clamp and the size of m_testers, so they have to change together.
struct TesterRow {
    int code;
    const char* text;
    const char* name;
    const char* filter;
};
// In the order of the "Tester Type" group.
const TesterRow kTesters[6] = {
    {1, "G&enRad", "genRad", "GR (*.gr)|*.gr|ALL (*.*)|*.*||"},
    {2, "HP &3070", "hp3070", "PCF (*.pcf)|*.pcf|ALL (*.*)|*.*||"},
    {3, "HP 30&65", "hp3065", "PCF (*.pcf)|*.pcf|ALL (*.*)|*.*||"},
    {4, "&Teradyne 1800", "teradyne1800", "ASC (*.asc)|*.asc|ALL (*.*)|*.*||"},
    {5, "Teradyne &L200/300", "teradyneL200", "ASC (*.asc)|*.asc|ALL (*.*)|*.*||"},
    {6, "Generic &Vector Format", "genericVectors", "TST (*.tst)|*.tst|ALL (*.*)|*.*||"},
};

} // namespace

// Lays out the form and wires it to the model, but puts no model values into the widgets; that
// waits for Initialise(). The handlers hang on clicked and textEdited, which Qt emits for user
// actions and not for setChecked() or setText(), so Show() can repaint from inside a handler
// without setting it off again.
CGenerateATEDlg::CGenerateATEDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_core(context)
{
    const dialogwindows::GeneratorForm form = dialogwindows::StartGeneratorForm(this, "GenerateATEDlg", "Generate ATE File");
    QVBoxLayout* outer = form.outer;
    QWidget* compact = form.compact;
    QGridLayout* grid = form.grid;

    auto* testers = new QGroupBox(QStringLiteral("Tester Type"), compact);
    auto* testerGrid = new QGridLayout(testers);
    for (int i = 0; i < 6; ++i) {
        m_testers[i] = NamedRadio(testers, kTesters[i].text, kTesters[i].name);
        // Fills two columns row by row: i = 3 lands in row 1, column 1.
        testerGrid->addWidget(m_testers[i], i / 2, i % 2);
        // The index i is captured by value, since the loop variable is gone by the time a button
        // is clicked.
        connect(m_testers[i], &QRadioButton::clicked, this, [this, i] {
            // Typed file names go into the model first, because Show() writes the model's names
            // back over the edits.
            Take();
            m_core.OnTesterType(kTesters[i].code);
            Show();
        });
    }
    grid->addWidget(testers, 0, 0, 1, 3);

    m_source = NewEdit(compact, "sourceFile");
    m_output = NewEdit(compact, "outputFile");
    m_header = NewEdit(compact, "headerFile");
    m_source->setMinimumWidth(320);
    auto* browseSource = NamedButton(compact, "&Browse", "browseSource");
    auto* browseOutput = NamedButton(compact, "B&rowse", "browseOutput");
    m_browseHeader = NamedButton(compact, "Bro&wse", "browseHeader");
    grid->addWidget(Buddy(compact, "&Source File (*.xcf):", m_source), 1, 0, 1, 3);
    grid->addWidget(browseSource, 2, 0);
    grid->addWidget(m_source, 2, 1, 1, 2);
    grid->addWidget(Buddy(compact, "&Output File:", m_output), 3, 0, 1, 3);
    grid->addWidget(browseOutput, 4, 0);
    grid->addWidget(m_output, 4, 1, 1, 2);
    grid->addWidget(Buddy(compact, "&Header File:", m_header), 5, 0, 1, 3);
    grid->addWidget(m_browseHeader, 6, 0);
    grid->addWidget(m_header, 6, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("(Note: Will be automatically generated if left blank)"), compact), 7,
                    1, 1, 2);

    const dialogwindows::GeneratorButtons column = dialogwindows::AddGeneratorButtons(
        this, form, 8, {{"&Advanced...", "advancedOptions"}, {"Si&mulate...", "simulate"}}, "O&ptions >>", "options");
    const widgets::OkCancel& row = column.row;
    // The entries of own follow the order of the button list passed above: 0 is Advanced, 1 is
    // Simulate.
    QPushButton* advanced = column.own[0];
    m_simulate = column.own[1];
    QPushButton* toggle = column.toggle;

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionRows = new QVBoxLayout(options);
    m_qorDcd = NamedCheck(options, "Vector in &qorDCD Format", "qorDcdFormat");
    m_skipVerify = NamedCheck(options, "When Erase, Program, and Verify, s&kip Verify", "skipVerify");
    optionRows->addWidget(m_qorDcd);
    optionRows->addWidget(m_skipVerify);
    outer->addWidget(options);
    m_expanding = widgets::AttachExpanding(this, compact, options, toggle, QStringLiteral("O&ptions >>"),
                                           QStringLiteral("O&ptions <<"));

    // Accepting the button box starts a run instead of closing the dialog, so the user can
    // generate again with other settings.
    connect(row.box, &QDialogButtonBox::accepted, this, &CGenerateATEDlg::OnGenerate);
    connect(row.box, &QDialogButtonBox::rejected, this, &CGenerateATEDlg::reject);
    connect(advanced, &QPushButton::clicked, this, &CGenerateATEDlg::OnAdvanced);
    connect(m_simulate, &QPushButton::clicked, this, &CGenerateATEDlg::OnSimulate);
    connect(m_source, &QLineEdit::textEdited, this, [this](const QString& t) {
        Take();
        // The model is told on every edit of the name, not just when the field is left, and Show()
        // then brings the dependent names and enabled states up to date.
        m_core.OnSourceFileChanged(widgets::PathFromQt(t));
        Show();
    });
    connect(m_qorDcd, &QCheckBox::clicked, this, [this](bool on) {
        m_core.OnQorDCDFormat(on);
        Show();
    });
    // No Show() is needed here: the box already displays its new state, and no other widget is
    // painted from this flag.
    connect(m_skipVerify, &QCheckBox::clicked, this, [this](bool on) { m_core.m_bSkipVerify = on ? 1 : 0; });
    connect(browseSource, &QPushButton::clicked, this, [this] {
        const std::string path =
            widgets::ChooseOpenFile(this, {"Open  XCF  File", "XCF (*.xcf)|*.xcf|ALL (*.*)|*.*||", "XCF"});
        // An empty path means nothing was chosen, so the model and the edits stay as they are.
        if (path.empty())
            return;
        // Take() must come before the new path is handed over. Run afterwards, it would put the
        // old text of the source edit back into the model.
        Take();
        m_core.OnSourceFileChanged(path);
        Show();
    });
    connect(browseOutput, &QPushButton::clicked, this, [this] {
        // The filter follows the chosen tester: type 3 gives index 2, the PCF filter. The clamp
        // keeps the index inside the table, so a type of 0 uses row 0 and a type of 9 uses row 5.
        const std::string path = widgets::ChooseSaveFile(
            this, {"Save  Output  File", kTesters[std::clamp(m_core.m_nTesterType, 1, 6) - 1].filter, "TST", false});
        if (!path.empty())
            m_core.m_strOutputFile = path;
        Show();
    });
    connect(m_browseHeader, &QPushButton::clicked, this, [this] {
        const std::string path =
            widgets::ChooseOpenFile(this, {"Open  HDR  File", "HDR (*.hdr)|*.hdr|ALL (*.*)|*.*||", "HDR"});
        if (!path.empty())
            m_core.m_strHeaderFile = path;
        Show();
    });
}

// Presets the model without touching the widgets, so it belongs before Initialise(). Called later,
// the new name would stay unseen until the next Show(), and a Take() in between would replace it
// with the old text.
void CGenerateATEDlg::SetProject(const XcfProject* project, const std::string& chainFile)
{
    // A null project leaves the model's present one in place, while the file names below are set
    // either way. The project is held by pointer on the way in, and the cast drops const because
    // the model's setter takes a mutable one.
    if (project != nullptr)
        m_core.SetProject(const_cast<XcfProject*>(project));
    m_core.m_strSourceFile = chainFile;
    m_core.m_strXcfFile = chainFile;
}

void CGenerateATEDlg::Initialise()
{
    // Runs once per dialog object. A caller may initialise early and then call exec(), and a
    // second exec() keeps the values the user left instead of resetting them.
    if (!m_initialised) {
        m_initialised = true;
        m_core.OnInitDialog();
        Show();
    }
}

int CGenerateATEDlg::exec()
{
    Initialise();
    return QDialog::exec();
}

// Reads just the three file names. The tester type and the check boxes reach the model through
// their click handlers, so a new edit field needs a line here and one in Show(), or its text is
// lost at the next repaint.
void CGenerateATEDlg::Take()
{
    m_core.m_strSourceFile = widgets::PathFromQt(m_source->text());
    m_core.m_strOutputFile = widgets::PathFromQt(m_output->text());
    m_core.m_strHeaderFile = widgets::PathFromQt(m_header->text());
}

void CGenerateATEDlg::Show()
{
    // Radio buttons with the same parent are exclusive by default, and Qt ignores unchecking the
    // checked one. The old choice therefore goes out when the matching button is checked; a type
    // outside 1 to 6 matches no row and leaves the earlier choice on display.
    for (int i = 0; i < 6; ++i)
        m_testers[i]->setChecked(kTesters[i].code == m_core.m_nTesterType);
    dialogwindows::PutTrimmed(m_source, m_core.m_strSourceFile);
    Put(m_output, m_core.m_strOutputFile);
    Put(m_header, m_core.m_strHeaderFile);
    // The edit and its Browse button share one condition, so a header cannot be picked while it
    // cannot be typed.
    m_header->setEnabled(m_core.HeaderEnabled());
    m_browseHeader->setEnabled(m_core.HeaderEnabled());
    m_simulate->setEnabled(m_core.SimulateEnabled());
    m_qorDcd->setChecked(m_core.m_bQorDCDFormat != 0);
    m_skipVerify->setChecked(m_core.m_bSkipVerify != 0);
}

void CGenerateATEDlg::OnGenerate()
{
    // The model must be complete before the run, as the job passed below works from the model and
    // widgets may be used only on the GUI thread.
    Take();
    m_core.m_bSkipVerify = m_skipVerify->isChecked() ? 1 : 0;
    tarkon::RunUnderWaitWindow(this, "Generating ATE Vectors...", [this] { return m_core.OnOK(); });
    // Repaints whatever names or states the model holds after the run, whether or not it
    // succeeded.
    Show();
}

void CGenerateATEDlg::OnAdvanced()
{
    // The names typed so far come back with the form after Advanced.
    Take();
    // The advanced dialog edits this copy, so Cancel can drop the changes by letting it go. It is
    // declared before the dialog and thus destroyed after it, which keeps the raw pointer in the
    // dialog's model valid for the dialog's whole life.
    const std::unique_ptr<XcfProject> copy = m_core.ProjectForAdvanced();
    if (!copy)
        return;
    // The window class in this namespace has the same name as the global model class. The leading
    // :: on the next line picks the model; without it the name would mean the window.
    CATEAdvancedOptionsDlg advanced(m_context, this);
    ::CATEAdvancedOptionsDlg& a = advanced.Core();
    a.m_pProject = copy.get();
    // A negative count becomes 0 here. Cast directly, -1 would turn into the largest unsigned
    // long.
    a.m_nMaxVectors = static_cast<unsigned long>(std::max(0, m_core.m_nMaxVectors));
    a.m_bSplitFile = m_core.m_bSplitFile;
    a.m_nSplitLevel = m_core.m_nSplitLevel;
    a.m_nTesterType = m_core.m_nTesterType;
    // On Cancel the main model keeps its split settings; only the names stored by Take() above
    // remain.
    if (advanced.exec() != QDialog::Accepted)
        return;
    // The settings are read from the dialog's model after exec(), which works because the dialog
    // object lives until the end of this method.
    m_core.ApplyAdvanced(static_cast<int>(a.m_nMaxVectors), a.m_bSplitFile, a.m_nSplitLevel, *copy);
    Show();
}

void CGenerateATEDlg::OnSimulate()
{
    Take();
    CATESimulationDlg simulation(m_context, this);
    // The model gets the simulation's model to prepare before exec(), since exec() fills the type,
    // file name and count widgets from it.
    m_core.OnSimulate(simulation.Core());
    simulation.exec();
}

// Cancel, Escape and the window's close button end here, so the model's OnCancel() runs on each of
// these ways out, before the dialog ends.
void CGenerateATEDlg::reject()
{
    m_core.OnCancel();
    QDialog::reject();
}

// Builds the split settings on the left and the HP panel on the right, which starts hidden. The
// model's fields must be set through Core() before exec(), as the constructor reads none of them.
CATEAdvancedOptionsDlg::CATEAdvancedOptionsDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_core(context)
{
    setObjectName(QStringLiteral("ATEAdvancedOptionsDlg"));
    setWindowTitle(QStringLiteral("ATE Advanced Options"));
    auto* outer = new QHBoxLayout(this);
    auto* left = new QGroupBox(this);
    auto* leftGrid = new QGridLayout(left);
    m_split = NamedCheck(left, "&Split File", "splitFile");
    m_maxVectors = dialogwindows::NumberEdit(left, "maxVectors", 1000000000);
    m_withoutInit = NamedCheck(left, "Split File &without initialization", "withoutInit");
    leftGrid->addWidget(m_split, 0, 0, 1, 2);
    m_maxVectorsLabel = Buddy(left, "Maximum number of &vectors per file:", m_maxVectors);
    leftGrid->addWidget(m_maxVectorsLabel, 1, 0);
    leftGrid->addWidget(m_maxVectors, 1, 1);
    leftGrid->addWidget(m_withoutInit, 2, 0, 1, 2);
    auto* order = new QGroupBox(QStringLiteral("Vector Signal Order"), left);
    auto* orderRow = new QHBoxLayout(order);
    m_signals = new QListWidget(order);
    m_signals->setObjectName(QStringLiteral("signalOrder"));
    m_signals->setAccessibleName(QStringLiteral("Vector Signal Order"));
    m_signals->setMaximumHeight(120);
    m_delete = NamedButton(order, "&Delete", "deleteSignal");
    orderRow->addWidget(m_signals, 1);
    orderRow->addWidget(m_delete, 0, Qt::AlignTop);
    leftGrid->addWidget(order, 3, 0, 1, 2);
    auto* level = new QGroupBox(QStringLiteral("Split File at: "), left);
    auto* levelRow = new QHBoxLayout(level);
    m_high = NamedRadio(level, "Active &high", "activeHigh");
    m_low = NamedRadio(level, "Active &low", "activeLow");
    levelRow->addWidget(m_high);
    levelRow->addWidget(m_low);
    leftGrid->addWidget(level, 4, 0, 1, 2);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false);
    QPushButton* more = widgets::AddDialogButton(row.box, QStringLiteral("&More..."), QStringLiteral("more"),
                                                 QDialogButtonBox::ActionRole);
    leftGrid->addWidget(row.box, 5, 0, 1, 2);
    outer->addWidget(left);

    m_hpPanel = new QGroupBox(QStringLiteral("HP-PCF Data"), this);
    m_hpPanel->setObjectName(QStringLiteral("hpPanel"));
    auto* hpGrid = new QGridLayout(m_hpPanel);
    const char* labels[7] = {"T&MS Node Name:",   "TC&K Node Name:",   "TD&I Node Name:",   "TD&O Node Name:",
                             "T&RST Node Name:",  "BSCAN/qor&En Node:", "E&NABLE Node Name:"};
    const char* names[7] = {"tmsNode", "tckNode", "tdiNode", "tdoNode", "trstNode", "qorenNode", "enableNode"};
    // The index i ties a label, an object name and an edit together. Show() and Take() list the
    // parameters in this same order, TMS at 0 through ENABLE at 6, so a change in one list must be
    // made in the others, or values land in the wrong field.
    for (int i = 0; i < 7; ++i) {
        m_nodes[i] = NewEdit(m_hpPanel, names[i]);
        m_hpLabels.push_back(Buddy(m_hpPanel, labels[i], m_nodes[i]));
        hpGrid->addWidget(m_hpLabels.back(), i, 0);
        hpGrid->addWidget(m_nodes[i], i, 1, 1, 2);
    }
    m_cycle = dialogwindows::NumberEdit(m_hpPanel, "vectorCycle", 99999);
    m_delay = dialogwindows::NumberEdit(m_hpPanel, "receiveDelay", 99999);
    m_hpLabels.push_back(Buddy(m_hpPanel, "Vector C&ycle Value:", m_cycle));
    m_hpLabels.push_back(new QLabel(QStringLiteral("ns"), m_hpPanel));
    // The seven node labels hold 0 to 6 in m_hpLabels, so the cycle label and its unit are 7 and
    // 8, and the delay label and its unit 9 and 10. A label pushed earlier would shift these fixed
    // indexes.
    hpGrid->addWidget(m_hpLabels[7], 7, 0);
    hpGrid->addWidget(m_cycle, 7, 1);
    hpGrid->addWidget(m_hpLabels[8], 7, 2);
    m_hpLabels.push_back(Buddy(m_hpPanel, "Receive De&lay Value:", m_delay));
    m_hpLabels.push_back(new QLabel(QStringLiteral("ns"), m_hpPanel));
    hpGrid->addWidget(m_hpLabels[9], 8, 0);
    hpGrid->addWidget(m_delay, 8, 1);
    hpGrid->addWidget(m_hpLabels[10], 8, 2);
    m_reset = NamedButton(m_hpPanel, "R&eset", "reset");
    hpGrid->addWidget(m_reset, 9, 1);
    outer->addWidget(m_hpPanel);
    m_hpPanel->hide();

    connect(row.box, &QDialogButtonBox::accepted, this, &CATEAdvancedOptionsDlg::OnOk);
    connect(row.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(more, &QPushButton::clicked, this, [this] {
        m_hpPanel->setVisible(!m_hpPanel->isVisible());
        // Fits the window to its contents again, so it grows with the panel and shrinks when the
        // panel is hidden.
        adjustSize();
    });
    connect(m_split, &QCheckBox::clicked, this, [this](bool on) {
        Take();
        m_core.OnSplitFile(on);
        Show();
    });
    // The level goes straight to the model with no repaint, because the clicked button already
    // shows it.
    connect(m_high, &QRadioButton::clicked, this, [this] { m_core.OnSplitLevel(1); });
    connect(m_low, &QRadioButton::clicked, this, [this] { m_core.OnSplitLevel(0); });
    connect(m_signals, &QListWidget::currentRowChanged, this, [this](int r) {
        // Row -1 means no current item, and it must be ruled out before the cast, which would make
        // it a huge index. The upper bound guards the lookup when the list and the model's signals
        // differ in length.
        m_delete->setVisible(r >= 0 && r < static_cast<int>(m_core.m_signals.size()) &&
                             ::CATEAdvancedOptionsDlg::CanDelete(m_core.m_signals[static_cast<std::size_t>(r)]));
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        Take();
        // The row is the index into the model's signals, because Show() adds them to the list in
        // their own order. Delete is visible just for a row that passed the test above.
        m_core.OnDelete(m_signals->currentRow());
        Show();
    });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        Take();
        m_core.OnReset();
        Show();
    });
}

// Unlike the generate dialog, this one initialises its model on every call, after the caller has
// set the fields.
int CATEAdvancedOptionsDlg::exec()
{
    m_core.OnInitDialog();
    Show();
    return QDialog::exec();
}

void CATEAdvancedOptionsDlg::Show()
{
    const ate::AteParameters& p = m_core.m_params;
    m_split->setChecked(m_core.m_bSplitFile != 0);
    m_maxVectors->setEnabled(m_core.m_bSplitFile != 0);
    m_maxVectorsLabel->setEnabled(m_core.m_bSplitFile != 0);
    m_withoutInit->setEnabled(m_core.m_bSplitFile != 0);
    m_withoutInit->setChecked(p.splitWithoutInit);
    Put(m_maxVectors, std::to_string(p.maxVectors));
    QStringList rows;
    for (const std::string& s : m_core.m_signals)
        rows << widgets::ToQt(s);
    // Clearing drops the current row, and the refilled list has none selected, so Delete is hidden
    // until a row is picked again.
    m_signals->clear();
    m_signals->addItems(rows);
    m_delete->hide();
    const bool hp = m_core.HpFieldsEnabled();
    for (QLineEdit* e : m_nodes)
        e->setEnabled(hp);
    const std::string* texts[7] = {&p.tmsNode, &p.tckNode, &p.tdiNode, &p.tdoNode, &p.trstNode, &p.qorenNode,
                                   &p.enableNode};
    for (int i = 0; i < 7; ++i)
        Put(m_nodes[i], *texts[i]);
    Put(m_cycle, p.vectorCycle);
    Put(m_delay, p.vectorDelay);
    m_cycle->setEnabled(hp);
    m_delay->setEnabled(hp);
    m_reset->setEnabled(hp);
    for (QWidget* label : m_hpLabels)
        label->setEnabled(hp);
    // The same exclusive rule applies as for the testers: going from 1 to 0, unchecking m_high is
    // ignored, and checking m_low then clears it. A level other than 0 or 1 leaves the buttons as
    // they were.
    m_high->setEnabled(m_core.SplitLevelEnabled());
    m_low->setEnabled(m_core.SplitLevelEnabled());
    m_high->setChecked(m_core.m_nSplitLevel == 1);
    m_low->setChecked(m_core.m_nSplitLevel == 0);
}

// The counterpart of Show(), including fields that are disabled at the moment, so their values
// survive a repaint. The split check box is left out because its click handler reports it to the
// model.
void CATEAdvancedOptionsDlg::Take()
{
    ate::AteParameters& p = m_core.m_params;
    // Empty or unreadable text converts to 0, while " 500 " is trimmed and gives 500. The cycle
    // and delay below stay text, so they are not converted here.
    p.maxVectors = m_maxVectors->text().trimmed().toULong();
    std::string* texts[7] = {&p.tmsNode, &p.tckNode, &p.tdiNode, &p.tdoNode, &p.trstNode, &p.qorenNode, &p.enableNode};
    for (int i = 0; i < 7; ++i)
        *texts[i] = Get(m_nodes[i]);
    p.vectorCycle = Get(m_cycle);
    p.vectorDelay = Get(m_delay);
    p.splitWithoutInit = m_withoutInit->isChecked();
    // Anything but a checked m_low counts as 1, also when neither button is checked.
    m_core.m_nSplitLevel = m_low->isChecked() ? 0 : 1;
}

void CATEAdvancedOptionsDlg::OnOk()
{
    Take();
    // The model answers with a message, empty for success. On a problem the dialog stays open with
    // the typed values, and the caller sees Accepted only once the model agrees.
    const std::string problem = m_core.OnOK();
    if (!problem.empty()) {
        DisplayMessageBox(m_core.Context(), problem);
        return;
    }
    accept();
}

// Sets up the form and the status channel from the model to the text pane. OK starts a simulation
// and leaves the dialog open, so its result can be read and another file tried.
CATESimulationDlg::CATESimulationDlg(tarkon::ShellContext& context, QWidget* parent) : QDialog(parent), m_core(context)
{
    setObjectName(QStringLiteral("ATESimulationDlg"));
    setWindowTitle(QStringLiteral("ATE Vector File Simulation"));
    auto* grid = new QGridLayout(this);
    m_type = dialogwindows::NewCombo(this, "atetype");
    m_file = NewEdit(this, "fileName");
    m_file->setMinimumWidth(320);
    auto* browse = NamedButton(this, "&Browse", "browse");
    m_count = dialogwindows::NumberEdit(this, "fileCount", 9999);
    grid->addWidget(Buddy(this, "&Type of ATE File", m_type), 0, 0);
    grid->addWidget(m_type, 0, 1, 1, 2);
    grid->addWidget(Buddy(this, "&File Name:", m_file), 1, 0);
    grid->addWidget(m_file, 1, 1);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(Buddy(this, "&Number of Files", m_count), 2, 0);
    grid->addWidget(m_count, 2, 1);
    m_status = new QPlainTextEdit(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAccessibleName(QStringLiteral("Simulation status"));
    m_status->setReadOnly(true);
    m_status->setMinimumHeight(160);
    grid->addWidget(m_status, 3, 0, 1, 3);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    grid->addWidget(row.box, 4, 0, 1, 3);
    connect(row.box, &QDialogButtonBox::accepted, this, &CATESimulationDlg::OnSimulate);
    connect(row.box, &QDialogButtonBox::rejected, this, &CATESimulationDlg::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        struct Browse {
            const char* filter;
            const char* ext;
            const char* title;
        };
        const int p = m_type->currentIndex();
        // The positions are those of the combo as filled in exec(), not the tester codes: GenRad
        // is position 3 here but code 1 in kTesters. Position 0, and -1 for no selection, fall
        // through to the TST filter.
        const Browse b = p == 1 || p == 2 ? Browse{"PCF (*.pcf)|*.pcf||", "PCF", "Open  .PCF File"}
                         : p == 3         ? Browse{"GR (*.gr)|*.gr||", "GR", "Open  .GR File"}
                         : p == 4 || p == 5 ? Browse{"ASC (*.asc)|*.asc||", "ASC", "Open  .ASC File"}
                                            : Browse{"TST (*.tst)|*.tst||", "TST", "Open  .TST File"};
        const std::string path = widgets::ChooseOpenFile(this, {b.title, b.filter, b.ext});
        if (!path.empty())
            Put(m_file, path);
    });
    // The status grows while a run plays on its worker.
    m_core.m_onStatus = [this](const std::string& text) {
        // The text is converted to a QString of its own first, because the queued call runs later,
        // when the referenced string may be gone.
        const QString shown = widgets::ToQt(text);
        // Widgets may be changed only on the GUI thread, so the update is queued to the thread of
        // m_status instead of being made on the worker.
        QMetaObject::invokeMethod(
            m_status,
            [this, shown] {
                // insertPlainText() writes at the cursor, which the user may have moved by
                // clicking in the pane. It adds no line break, so a line can arrive in pieces.
                m_status->moveCursor(QTextCursor::End);
                m_status->insertPlainText(shown);
            },
            Qt::QueuedConnection);
    };
}

int CATESimulationDlg::exec()
{
    // Fills the combo and selects the entry for the model's tester type, converted from code to
    // position because the two orders differ.
    dialogwindows::FillEntries(
        m_type, {"Generic Vector Format", "HP 3070", "HP 3065", "GenRad", "Teradyne 1800", "Teradyne L200/300"},
        ate::PositionOfTesterType(m_core.m_nTesterType));
    if (!m_core.m_strFileName.empty())
        Put(m_file, m_core.m_strFileName);
    // A count of 0 is treated as not given and leaves the field as it is.
    if (m_core.m_nFileCount != 0)
        Put(m_count, std::to_string(m_core.m_nFileCount));
    return QDialog::exec();
}

void CATESimulationDlg::OnSimulate()
{
    m_core.m_strFileName = widgets::PathFromQt(m_file->text());
    // Empty or unreadable text gives 0, the same value exec() treats as not given.
    m_core.m_nFileCount = m_count->text().trimmed().toUInt();
    const int position = m_type->currentIndex();
    // The combo's position was read above and is captured by value, so the job need not touch the
    // widget.
    tarkon::RunUnderWaitWindow(this, "Simulating ATE Vectors...", [this, position] { return m_core.OnOK(position); });
    // Delivers the status pieces still queued before the pane is replaced. Without this they would
    // arrive after setPlainText(): a status "AB" with "B" still queued would end up as "ABB".
    QCoreApplication::processEvents();
    m_status->setPlainText(widgets::ToQt(m_core.Status()));
    m_status->moveCursor(QTextCursor::End);
}

void CATESimulationDlg::reject()
{
    m_core.OnCancel();
    QDialog::reject();
}

} // namespace generatorwindows
