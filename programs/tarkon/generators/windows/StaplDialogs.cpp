/*
 * Builds two Qt dialogs, one that generates a STAPL file from a chain file and one that plays
 * STAPL files, each a thin view over a core object that holds the state and does the work. User
 * actions go to the core, and Show then rewrites the widgets from the core's fields, so a typed
 * value has to reach the core before Show runs or it is lost. Long jobs run under a wait window
 * and work on the core alone. The generator can open the player on its output file.
 */
#include "programs/tarkon/generators/windows/StaplDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/windows/FormKit.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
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
using dialogwindows::NamedValue;
using dialogwindows::NewEdit;
using dialogwindows::Put;

namespace {

// Radios that may show none of them checked.
void CheckOnly(std::initializer_list<std::pair<QRadioButton*, bool>> radios)
{
    // Qt does not let the checked radio of an exclusive group be unchecked, so exclusivity is
    // lifted around each setChecked. Without this, a mode that matches none of the radios would
    // leave the old one checked.
    for (auto [radio, on] : radios) {
        radio->setAutoExclusive(false);
        radio->setChecked(on);
        radio->setAutoExclusive(true);
    }
}

} // namespace

// Only lays out and connects the widgets; the fields stay unfilled until Initialise has run the
// core's OnInitDialog and Show.
CGenerateSTAPLDlg::CGenerateSTAPLDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_core(context)
{
    const dialogwindows::GeneratorForm form = dialogwindows::StartGeneratorForm(this, "GenerateSTAPLDlg", "Generate STAPL File");
    QVBoxLayout* outer = form.outer;
    QWidget* compact = form.compact;
    QGridLayout* grid = form.grid;

    auto* modes = new QGroupBox(QStringLiteral("Options"), compact);
    auto* modeRows = new QVBoxLayout(modes);
    m_single = NamedRadio(modes, "Build &Full STAPL File for Single Device", "singleDevice");
    m_sequential = NamedRadio(modes, "Build Se&quential Chain STAPL File", "sequentialChain");
    m_turbo = NamedRadio(modes, "Build T&urbo Chain STAPL File", "turboChain");
    for (QRadioButton* r : {m_single, m_sequential, m_turbo})
        modeRows->addWidget(r);
    grid->addWidget(modes, 0, 0, 1, 3);

    m_source = NewEdit(compact, "sourceFile");
    auto* browseSource = NamedButton(compact, "&Browse", "browseSource");
    grid->addWidget(Buddy(compact, "&Source File (*.xcf):", m_source), 1, 0, 1, 3);
    grid->addWidget(m_source, 2, 0, 1, 2);
    grid->addWidget(browseSource, 2, 2);

    auto* device = new QGroupBox(QStringLiteral("Select Device"), compact);
    auto* deviceGrid = new QGridLayout(device);
    m_number = dialogwindows::NumberEdit(device, "deviceNumber", 200);
    m_count = NamedValue(device, "deviceCount");
    m_name = NamedValue(device, "deviceName");
    m_operation = NamedValue(device, "deviceOperation");
    m_dataFile = NamedValue(device, "deviceDataFile");
    deviceGrid->addWidget(Buddy(device, "Device &Number:", m_number), 0, 0);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(m_number);
    numberRow->addWidget(new QLabel(QStringLiteral("of"), device));
    numberRow->addWidget(m_count, 1);
    deviceGrid->addLayout(numberRow, 0, 1);
    deviceGrid->addWidget(new QLabel(QStringLiteral("Device Name:"), device), 1, 0);
    deviceGrid->addWidget(m_name, 1, 1);
    deviceGrid->addWidget(new QLabel(QStringLiteral("Device Operation:"), device), 2, 0);
    deviceGrid->addWidget(m_operation, 2, 1);
    deviceGrid->addWidget(new QLabel(QStringLiteral("Device Data File:"), device), 3, 0);
    deviceGrid->addWidget(m_dataFile, 3, 1);
    deviceGrid->setColumnStretch(1, 1);
    grid->addWidget(device, 3, 0, 1, 3);

    m_output = NewEdit(compact, "outputFile");
    m_output->setMinimumWidth(320);
    m_browseOutput = NamedButton(compact, "Bro&wse", "browseOutput");
    grid->addWidget(Buddy(compact, "&Output STAPL File:", m_output), 4, 0, 1, 3);
    grid->addWidget(m_output, 5, 0, 1, 2);
    grid->addWidget(m_browseOutput, 5, 2);

    const dialogwindows::GeneratorButtons column =
        dialogwindows::AddGeneratorButtons(this, form, 6, {{"&Run", "run"}, {"&Debug", "debug"}}, "Advanced >>", "advanced");
    const widgets::OkCancel& row = column.row;
    // The indexes follow the order of the button list passed above: Run first, then Debug.
    // Reordering that list means changing these two lines as well.
    m_run = column.own[0];
    m_debug = column.own[1];
    QPushButton* advanced = column.toggle;

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionRows = new QVBoxLayout(options);
    m_acaOff = NamedCheck(options, "Turn OFF &ACA Compression", "acaOff");
    m_print = NamedCheck(options, "Turn ON &Print Statements", "printStatements");
    m_skipVerify = NamedCheck(options, "When Erase, Program, and Verify, s&kip Verify", "skipVerify");
    for (QCheckBox* b : {m_acaOff, m_print, m_skipVerify})
        optionRows->addWidget(b);
    outer->addWidget(options);
    m_expanding = widgets::AttachExpanding(this, compact, options, advanced, QStringLiteral("Advanced >>"),
                                           QStringLiteral("Advanced <<"));

    // The box's OK button starts the generation and does not close the dialog, which ends only
    // through reject.
    connect(row.box, &QDialogButtonBox::accepted, this, &CGenerateSTAPLDlg::OnGenerate);
    connect(row.box, &QDialogButtonBox::rejected, this, &CGenerateSTAPLDlg::reject);
    connect(m_run, &QPushButton::clicked, this, &CGenerateSTAPLDlg::OnRun);
    connect(m_debug, &QPushButton::clicked, this, [this] { m_core.OnDebug(Get(m_output)); });
    // The core goes first and Show second, here and in the handlers below, because one choice can
    // change which other controls are enabled. The clicked signal is used since setChecked in Show
    // does not send it, so a refresh cannot call back into the core.
    connect(m_single, &QRadioButton::clicked, this, [this] { m_core.OnSingleDevice(), Show(); });
    connect(m_sequential, &QRadioButton::clicked, this, [this] { m_core.OnSequentialChain(), Show(); });
    connect(m_turbo, &QRadioButton::clicked, this, [this] { m_core.OnTurboChain(), Show(); });
    connect(m_acaOff, &QCheckBox::clicked, this, [this] { m_core.OnTurnOffACACompression(), Show(); });
    connect(m_print, &QCheckBox::clicked, this, [this] { m_core.OnTurnOnPrintStatements(), Show(); });
    connect(m_skipVerify, &QCheckBox::clicked, this, [this] { m_core.OnSkipVerify(), Show(); });
    // textEdited is sent for the user's typing only, not for setText, so Show can rewrite the
    // field without starting this handler again.
    connect(m_source, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_core.OnSourceFileChanged(widgets::PathFromQt(t));
        Show();
    });
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString& t) {
        // toInt gives 0 for text that is not a number, so " 12 " reaches the core as 12, and "abc"
        // or an empty field as 0.
        m_core.OnDeviceNumberChanged(t.trimmed().toInt());
        Show();
    });
    // Stored on every keystroke because Show writes m_strOutputName back into the field; otherwise
    // the next click on an option would undo what was typed.
    connect(m_output, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_core.m_strOutputName = widgets::PathFromQt(t); });
    connect(browseSource, &QPushButton::clicked, this, [this] {
        const std::string path = widgets::ChooseOpenFile(
            this, {"Browse  Source *.XCF file", "XCF (*.xcf)|*.xcf|ALL (*.*)|*.*||", "XCF"});
        // An empty path means that no file was chosen, and the core's source then stays as it was.
        if (!path.empty())
            m_core.OnSourceFileChosen(path);
        Show();
    });
    connect(m_browseOutput, &QPushButton::clicked, this, [this] {
        const std::string path = widgets::ChooseSaveFile(
            this, {"Browse  STAPL  Files", "STAPL (*.stp;*.jam)|*.stp;*.jam||", "STAPL", true});
        if (!path.empty())
            m_core.m_strOutputName = path;
        Show();
    });
}

CGenerateSTAPLDlg::~CGenerateSTAPLDlg() = default;

// With a null project only the chain file's name is set. Nothing appears yet: the widgets are
// filled by the next Show, which Initialise runs, so this belongs before exec.
void CGenerateSTAPLDlg::SetProject(const XcfProject* project, const std::string& chainFile)
{
    m_core.m_strXcfFile = chainFile;
    if (project != nullptr)
        m_core.SetProject(const_cast<XcfProject*>(project));
}

// Runs the core's OnInitDialog once only, so exec after an explicit Initialise keeps the choices
// made in between.
void CGenerateSTAPLDlg::Initialise()
{
    if (!m_initialised) {
        m_initialised = true;
        m_core.OnInitDialog();
        Show();
    }
}

int CGenerateSTAPLDlg::exec()
{
    Initialise();
    return QDialog::exec();
}

// Copies one way, from the core to the widgets, and reads nothing back. Anything the user can
// change must therefore be in the core already when this is called.
void CGenerateSTAPLDlg::Show()
{
    const int mode = m_core.m_nBuildMode;
    // The leading :: picks the global class of the same name, which has the mode constants;
    // without it the name would mean this dialog. A mode equal to none of the three leaves all
    // radios unchecked.
    CheckOnly({{m_single, mode == ::CGenerateSTAPLDlg::kModeFullDevice},
               {m_sequential, mode == ::CGenerateSTAPLDlg::kModeSequential},
               {m_turbo, mode == ::CGenerateSTAPLDlg::kModeTurbo}});
    m_sequential->setEnabled(m_core.m_bSequentialEnabled);
    m_turbo->setEnabled(m_core.m_bTurboEnabled);
    dialogwindows::PutTrimmed(m_source, m_core.m_strXcfFile);
    m_number->setEnabled(m_core.m_bDeviceEnabled);
    dialogwindows::PutNumber(m_number, m_core.m_nDeviceNumber);
    Put(m_count, m_core.m_strDeviceCount);
    Put(m_name, m_core.m_strDeviceName);
    Put(m_operation, m_core.m_strDeviceOperation);
    Put(m_dataFile, m_core.m_strDataFile);
    Put(m_output, m_core.m_strOutputName);
    // Whether Run is enabled and Debug visible is for the core to say, so a refresh after each
    // core call is what keeps these buttons right.
    m_run->setEnabled(m_core.m_bRunEnabled);
    m_debug->setVisible(m_core.m_bDebugShown);
    m_acaOff->setChecked(m_core.m_boxes.acaOff);
    m_print->setChecked(m_core.m_boxes.print);
    m_skipVerify->setChecked(m_core.m_boxes.skipVerify);
    m_skipVerify->setEnabled(m_core.m_boxes.skipVerifyEnabled);
}

// The output name is read from the field before the job starts, so the job itself touches no
// widget. Show comes after it, because the core's fields may have changed while it ran.
void CGenerateSTAPLDlg::OnGenerate()
{
    m_core.m_strOutputName = Get(m_output);
    tarkon::RunUnderWaitWindow(this, "Building STAPL File...", [this] { return m_core.OnGenerate(); });
    Show();
}

// Takes the name from the field as it stands and does not generate first. A blank name, such as
// only spaces, does nothing. The player runs modally over this dialog and is destroyed on return.
void CGenerateSTAPLDlg::OnRun()
{
    const std::string output = widgets::FromQt(m_output->text().trimmed());
    if (output.empty())
        return;
    CStaplRunnerDlg runner(m_context, this);
    runner.SetStaplFile(output);
    runner.exec();
}

// The core is told before the dialog closes. Escape and the window's close button come this way
// too, since QDialog routes both to reject.
void CGenerateSTAPLDlg::reject()
{
    m_core.OnClose();
    QDialog::reject();
}

// Lays out the player: a radio chooses between a single file with an action and a typed command
// for several files, and Show enables the controls that belong to the choice.
CStaplRunnerDlg::CStaplRunnerDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_core(context)
{
    setObjectName(QStringLiteral("StaplRunnerDlg"));
    setWindowTitle(QStringLiteral("STAPL Processor"));
    auto* grid = new QGridLayout(this);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionRows = new QVBoxLayout(options);
    m_single = NamedRadio(options, "Process STAPL File for &Single Device", "singleDevice");
    m_chain = NamedRadio(options, "Process Se&quential STAPL Files for Chain of Devices", "chainDevices");
    optionRows->addWidget(m_single);
    optionRows->addWidget(m_chain);
    grid->addWidget(options, 0, 0, 1, 3);

    m_command = NewEdit(this, "chainCommand");
    m_commandLabel = Buddy(this, "Input Co&mmand for Multiple STAPL Files", m_command);
    grid->addWidget(m_commandLabel, 1, 0, 1, 3);
    grid->addWidget(m_command, 2, 0, 1, 3);
    auto* example = new QLabel(
        QStringLiteral("Example: -infile \"/work/file1.stp\" -a program -bypass 8 -infile \"/work/file2.stp\" -a verify"),
        this);
    example->setObjectName(QStringLiteral("example"));
    // Kept as a member only so that Show can grey the example together with the command field.
    m_example = example;
    grid->addWidget(example, 3, 0, 1, 3);

    m_file = NewEdit(this, "staplFile");
    m_file->setMinimumWidth(320);
    m_browseFile = NamedButton(this, "&Browse", "browseStapl");
    grid->addWidget(Buddy(this, "STAPL &FileName:", m_file), 4, 0);
    grid->addWidget(m_browseFile, 4, 2);
    grid->addWidget(m_file, 5, 0, 1, 3);
    m_action = dialogwindows::NewCombo(this, "action");
    grid->addWidget(Buddy(this, "&Action:", m_action), 6, 0);
    grid->addWidget(m_action, 6, 1, 1, 2);

    m_svf = NamedCheck(this, "&Generate SVF File", "generateSvf");
    m_browseSvf = NamedButton(this, "Br&owse", "browseSvf");
    m_svfFile = NewEdit(this, "svfFile");
    m_svfFile->setAccessibleName(QStringLiteral("SVF File"));
    m_debug = NamedButton(this, "&Debug", "debug");
    grid->addWidget(m_svf, 7, 0);
    grid->addWidget(m_browseSvf, 7, 2);
    grid->addWidget(m_svfFile, 8, 0, 1, 2);
    grid->addWidget(m_debug, 8, 2);

    m_pane = new QPlainTextEdit(this);
    m_pane->setObjectName(QStringLiteral("output"));
    m_pane->setAccessibleName(QStringLiteral("Player output"));
    m_pane->setReadOnly(true);
    m_pane->setMinimumHeight(120);
    grid->addWidget(m_pane, 9, 0, 1, 3);

    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("&Run"), QStringLiteral("&Close"), false);
    row.box->setOrientation(Qt::Vertical);
    grid->addWidget(row.box, 0, 3, 3, 1, Qt::AlignTop);

    // The OK button runs the player and leaves the dialog open, so the output can be read and
    // another run started.
    connect(row.box, &QDialogButtonBox::accepted, this, &CStaplRunnerDlg::OnRun);
    connect(row.box, &QDialogButtonBox::rejected, this, [this] {
        m_core.OnClose();
        reject();
    });
    connect(m_single, &QRadioButton::clicked, this, [this] { m_core.OnSingleDevice(), Show(); });
    connect(m_chain, &QRadioButton::clicked, this, [this] { m_core.OnChainDevices(), Show(); });
    // textChanged is also sent when Show sets the text, unlike textEdited. Without the m_showing
    // test, Show would call OnStaplFileChanged, which would call Show again from inside itself.
    connect(m_file, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_showing)
            return;
        m_core.OnStaplFileChanged(widgets::PathFromQt(t));
        Show();
    });
    // activated is sent only when the user picks an entry, so filling the list or setting its
    // selection in Show does not come back here.
    connect(m_action, &QComboBox::activated, this, [this](int i) { m_core.m_nAction = i; });
    connect(m_svf, &QCheckBox::clicked, this, [this](bool on) {
        // The SVF name field has no change handler, so its text must be taken first; otherwise
        // Show would put the older name from the core back over it.
        Take();
        m_core.OnGenerateSvf(on);
        Show();
    });
    connect(m_browseFile, &QPushButton::clicked, this, [this] {
        const std::string path =
            widgets::ChooseOpenFile(this, {"Open Data File", "FILE (*.jam;*.stp)|*.jam;*.stp||", "FILES"});
        if (path.empty())
            return;
        // Cleared before OnStaplFileChanged, so the core sees the flag already reset when it
        // handles the new file. If no file is chosen, neither the flag nor the name changes.
        m_core.m_bByteCode = false;
        m_core.OnStaplFileChanged(path);
        Show();
    });
    connect(m_browseSvf, &QPushButton::clicked, this, [this] {
        const std::string path =
            widgets::ChooseSaveFile(this, {"Browse  SVF  Files", "SVF (*.svf)|*.svf|ALL (*.*)|*.*||", "SVF", true});
        if (!path.empty())
            m_core.m_strSvfFile = path;
        Show();
    });
    connect(m_debug, &QPushButton::clicked, this, [this] {
        // Brings typed text into the core first, since the command and SVF fields have no handlers
        // that would have done so.
        Take();
        m_core.OnDebug();
    });
}

// Only stores the name, without calling OnStaplFileChanged. The field shows it once exec has run
// Initialise, so set it before exec.
void CStaplRunnerDlg::SetStaplFile(const std::string& path) { m_core.m_strStaplFile = path; }

// Has no once-only guard, so each exec runs the core's OnInitDialog again, and Show then displays
// what that left in the core.
void CStaplRunnerDlg::Initialise()
{
    m_core.OnInitDialog();
    Show();
}

int CStaplRunnerDlg::exec()
{
    Initialise();
    return QDialog::exec();
}

// The opposite of Show: copies the fields into the core without calling its change handlers. It
// has to run before core calls that depend on typed text. The action is -1 when the list has no
// current entry.
void CStaplRunnerDlg::Take()
{
    m_core.m_strChainCommand = Get(m_command);
    m_core.m_strStaplFile = widgets::PathFromQt(m_file->text());
    m_core.m_strSvfFile = widgets::PathFromQt(m_svfFile->text());
    m_core.m_nAction = m_action->currentIndex();
}

// Refreshes the widgets from the core, with m_showing set throughout so that the file field's
// change signal is ignored. The chain command is not written back; the field keeps what the user
// typed.
void CStaplRunnerDlg::Show()
{
    m_showing = true;
    // Chain mode enables the command, its label and the example and disables the single file's
    // controls; any mode other than 1 does the reverse.
    const bool chain = m_core.m_nChainMode == 1;
    m_single->setChecked(!chain);
    m_chain->setChecked(chain);
    m_command->setEnabled(chain);
    m_commandLabel->setEnabled(chain);
    m_example->setEnabled(chain);
    m_file->setEnabled(!chain);
    m_browseFile->setEnabled(!chain);
    m_action->setEnabled(!chain);
    m_svf->setEnabled(!chain);
    m_svf->setChecked(m_core.m_bGenerateSvf);
    m_svfFile->setEnabled(m_core.m_bGenerateSvf);
    m_browseSvf->setEnabled(m_core.m_bGenerateSvf);
    m_debug->setEnabled(m_core.m_bDebugEnabled);
    Put(m_file, m_core.m_strStaplFile);
    Put(m_svfFile, m_core.m_strSvfFile);
    // The entries on screen are compared with the core's list, and the combo is refilled only when
    // they differ. With the same entries in the same order only the selection is set, so the list
    // is not rebuilt on each keystroke in the file field.
    std::vector<std::string> shown;
    for (int i = 0; i < m_action->count(); ++i)
        shown.push_back(widgets::FromQt(m_action->itemText(i)));
    if (shown != m_core.m_actions)
        dialogwindows::FillEntries(m_action, m_core.m_actions, m_core.m_nAction);
    else
        m_action->SetCurSel(m_core.m_nAction);
    m_pane->setPlainText(widgets::ToQt(m_core.m_strOutput));
    // setPlainText puts the cursor at the start, so it is moved to the end to bring the last lines
    // of output into view.
    m_pane->moveCursor(QTextCursor::End);
    // Must stay last, after every Put: cleared earlier, a change of the file's text would reach
    // the core as if the user had typed it.
    m_showing = false;
}

// Take comes first because the job uses the core's fields and touches no widget. Show afterwards
// brings the player's output into the pane, whatever the run returned.
void CStaplRunnerDlg::OnRun()
{
    Take();
    tarkon::RunUnderWaitWindow(this, "Running the STAPL player...", [this] { return m_core.OnRun(); });
    Show();
}

} // namespace generatorwindows
