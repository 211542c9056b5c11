/*
 * Builds the Qt windows for the embedded generators and the composite converter, and moves values
 * between their widgets and the code that does the work. In the CPU and pair windows a user action
 * usually runs Take, which copies the widgets into the core, then a core handler, then Show, which
 * copies the core's values and enabled flags back. Without Take first, Show would overwrite what
 * the user had just entered. Long jobs run under RunUnderWaitWindow once the widgets have been
 * read. The pair windows share one base class, while the composite window has no core and passes a
 * filled form to the converter.
 */
#include "programs/tarkon/generators/windows/EmbeddedDialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "programs/tarkon/dialogs/windows/FormKit.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "programs/tarkon/generators/windows/TkeDialogs.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/windows/WorkerRun.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/ConverterRunner.h"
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
using dialogwindows::NewEdit;
using dialogwindows::Put;

namespace {

// Keeps the table's order but drops all except the names, because the combo is filled from plain
// strings and the choice goes back to the core by name, not by index.
std::vector<std::string> Names(const std::vector<tarkon::embedded::CpuFormat>& formats)
{
    std::vector<std::string> names;
    for (const auto& f : formats)
        names.push_back(f.name);
    return names;
}

// Leaves the combo alone when it already shows the text, so Show can call this after each change
// without selecting the same entry again.
void Select(widgets::CMultiColumnCombo* combo, const std::string& text)
{
    if (combo->currentText() != widgets::ToQt(text))
        combo->SelectString(text);
}

// Opens a file in the desktop's viewer for its kind, without waiting.
void ViewFile(tarkon::ShellContext& context, const std::string& path)
{
    // A true result means that the desktop accepted the request, not that a viewer really came up,
    // so the message covers just a refused request.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(widgets::PathToQt(path)))) {
        DisplayMessageBox(context, "Error launching external text editor to view file.\r\n");
        DisplayMessage(context, "Error launching external text editor to view file.\r\n");
    }
}

} // namespace

// ---- CPU ----

CGenerateCPUEmbeddedDlg::CGenerateCPUEmbeddedDlg(tarkon::ShellContext& context, DeviceInfo* device,
                                                 const std::string& dataFile, const std::string& maskFile,
                                                 const std::string& operation, QWidget* parent)
    : QDialog(parent), m_context(context), m_core(context, device, dataFile, maskFile, operation)
{
    // The steps of this constructor depend on their order: the widgets come first, then the core's
    // initial state, then the combo entries, then Show to select and enable from the core, and the
    // signals last.
    setObjectName(QStringLiteral("GenerateCPUEmbeddedDlg"));
    setWindowTitle(QStringLiteral("Generate CPU Embedded Bitstream"));
    auto* outer = new QVBoxLayout(this);
    auto* compact = new QWidget(this);
    auto* grid = new QGridLayout(compact);
    grid->setContentsMargins(0, 0, 0, 0);
    m_format = dialogwindows::NewCombo(compact, "format");
    m_version = dialogwindows::NewCombo(compact, "version");
    m_comment = dialogwindows::NewCombo(compact, "comment");
    m_compress = NamedCheck(compact, "Com&press Embedded Bitstream File", "compress");
    m_skipVerify = NamedCheck(compact, "&Skip Verify on Erase, Program, and Verify Operation", "skipVerify");
    m_output = NewEdit(compact, "outputFile");
    m_output->setMinimumWidth(300);
    auto* browse = NamedButton(compact, "&Browse...", "browse");
    grid->addWidget(Buddy(compact, "&Format:", m_format), 0, 0);
    grid->addWidget(m_format, 0, 1);
    grid->addWidget(Buddy(compact, "&Version:", m_version), 1, 0);
    grid->addWidget(m_version, 1, 1);
    grid->addWidget(Buddy(compact, "Comme&nt:", m_comment), 2, 0);
    grid->addWidget(m_comment, 2, 1);
    grid->addWidget(m_compress, 3, 0, 1, 2);
    grid->addWidget(m_skipVerify, 4, 0, 1, 2);
    grid->addWidget(Buddy(compact, "&Output File:", m_output), 5, 0, 1, 2);
    grid->addWidget(m_output, 6, 0, 1, 2);
    grid->addWidget(browse, 6, 2);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("&Generate"), QStringLiteral("&Close"), false);
    row.box->setOrientation(Qt::Vertical);
    // One button does two jobs. Show relabels it View for the text format and Emulation otherwise,
    // and OnEmulateOrView picks the job from the format, so these two places must agree.
    m_emulate = widgets::AddDialogButton(row.box, QStringLiteral("&Emulation"), QStringLiteral("emulate"),
                                         QDialogButtonBox::ActionRole);
    m_viewEmulation = widgets::AddDialogButton(row.box, QStringLiteral("Vie&w"), QStringLiteral("viewEmulation"),
                                               QDialogButtonBox::ActionRole);
    auto* advanced = NamedButton(compact, "Advanced >>", "advanced");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(row.box);
    buttons->addStretch(1);
    buttons->addWidget(advanced);
    // The buttons take column 3 over rows 0 to 6, beside the whole form. A row added to the form
    // needs a larger span here.
    grid->addLayout(buttons, 0, 3, 7, 1);
    outer->addWidget(compact);

    auto* pins = new QGroupBox(QStringLiteral("Configuration"), this);
    auto* pinGrid = new QGridLayout(pins);
    m_configMode = NamedCheck(pins, "Configuration &Mode", "configurationMode");
    pinGrid->addWidget(m_configMode, 0, 0, 1, 4);
    const char* labels[4] = {"CFG&0:", "CFG&1:", "CFG&2:", "CFG&3:"};
    const char* names[4] = {"cfg0", "cfg1", "cfg2", "cfg3"};
    for (int i = 0; i < 4; ++i) {
        m_cfg[static_cast<std::size_t>(i)] = dialogwindows::NewCombo(pins, names[i]);
        m_cfg[static_cast<std::size_t>(i)]->setMinimumWidth(80);
        // Two pins stand on a row, each as a label and a combo. Pin 0 gets row 1, columns 0 and 1;
        // pin 1 gets row 1, columns 2 and 3; pin 3 gets 1 + 3 / 2 = row 2 and starts at column (3
        // % 2) * 2 = 2.
        pinGrid->addWidget(Buddy(pins, labels[i], m_cfg[static_cast<std::size_t>(i)]), 1 + i / 2, (i % 2) * 2);
        pinGrid->addWidget(m_cfg[static_cast<std::size_t>(i)], 1 + i / 2, (i % 2) * 2 + 1);
    }
    m_bitMirror = NamedCheck(pins, "Byte Wide Bit M&irror", "bitMirror");
    pinGrid->addWidget(m_bitMirror, 3, 0, 1, 4);
    outer->addWidget(pins);
    m_expanding = widgets::AttachExpanding(this, compact, pins, advanced, QStringLiteral("Advanced >>"),
                                           QStringLiteral("Advanced <<"));

    // The core must be initialised before Show below reads it. The zeros given to FillEntries are
    // just starting selections, which Show then replaces with the core's own values.
    m_core.OnInitDialog();
    dialogwindows::FillEntries(m_format, Names(tarkon::embedded::CpuFormats()), 0);
    dialogwindows::FillEntries(m_version, tarkon::embedded::CpuVersions(), 0);
    dialogwindows::FillEntries(m_comment, tarkon::embedded::CpuCommentChoices(), 0);
    for (widgets::CMultiColumnCombo* c : m_cfg)
        dialogwindows::FillEntries(c, tarkon::embedded::CpuPinLevels(), 0);
    Show();

    connect(row.box, &QDialogButtonBox::accepted, this, &CGenerateCPUEmbeddedDlg::OnGenerate);
    connect(row.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_emulate, &QPushButton::clicked, this, &CGenerateCPUEmbeddedDlg::OnEmulateOrView);
    connect(m_viewEmulation, &QPushButton::clicked, this, [this] {
        // A copy of the name is taken at the click. The button does nothing if no emulation has
        // produced a file or if the file has since been removed.
        const std::string file = m_core.m_strEmulationFile;
        if (file.empty() || !svfgen::FileExists(file))
            return;
        const std::string editor = m_context.g_strStartDir + "/qoreditor";
        // The existence test comes first, so no process is started for a missing editor. A result
        // of zero or less from StartProcess counts as a failure and gives the same message.
        if (!svfgen::FileExists(editor) || rules::StartProcess(editor, {file}, m_context.g_strStartDir) <= 0) {
            DisplayMessageBox(m_context, "\r\nError loading \r\n" + editor + ".");
            DisplayMessage(m_context, "\r\nError loading \r\n" + editor + ".");
        }
    });
    // The activated signal comes from the user's choice and not from a selection made in code, so
    // Show can reselect entries without calling this handler again. The new format is passed as an
    // argument because Take does not read it.
    connect(m_format, &QComboBox::activated, this, [this] {
        Take();
        m_core.OnFormatChange(widgets::FromQt(m_format->currentText()));
        Show();
    });
    connect(m_version, &QComboBox::activated, this, [this] {
        Take();
        m_core.OnVersionChange(widgets::FromQt(m_version->currentText()));
        Show();
    });
    // Like activated, clicked is not emitted by setChecked, so the setChecked call in Show does
    // not lead back here.
    connect(m_configMode, &QCheckBox::clicked, this, [this](bool on) {
        Take();
        m_core.OnConfigurationMode(on);
        Show();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        // The extension carries its leading dot: .abc gives the pattern *.abc, while substr(1)
        // gives the default suffix abc. It must hold at least one character, as substr(1) throws
        // on an empty string.
        const std::string e = m_core.m_strExtension;
        const std::string path = widgets::ChooseSaveFile(
            this, {"Embedded Bitstream", "Embedded Bitstream (*" + e + ")|*" + e + "||", e.substr(1), false});
        // An empty path means the user cancelled, and the name already in the field stays.
        if (!path.empty())
            Put(m_output, path);
    });
}

// Format and version are left out on purpose of the flow: they reach the core through
// OnFormatChange and OnVersionChange, where the core can adjust the fields that depend on them. A
// new widget has to be added both here and in Show, or its value is lost at the next refresh.
void CGenerateCPUEmbeddedDlg::Take()
{
    m_core.m_strOutputEdit = widgets::PathFromQt(m_output->text());
    m_core.m_strComment = widgets::FromQt(m_comment->currentText());
    m_core.m_bSkipVerify = m_skipVerify->isChecked();
    m_core.m_bCompress = m_compress->isChecked();
    m_core.m_bBitMirror = m_bitMirror->isChecked();
    m_core.m_bConfigMode = m_configMode->isChecked();
    for (std::size_t i = 0; i < 4; ++i)
        m_core.m_bCfgHigh[i] = m_cfg[i]->currentIndex() == 1;
}

// The core decides what is chosen and what is enabled; this method just mirrors it. It has to run
// after each core call that may change state, otherwise the window shows stale values and the next
// Take writes them back into the core.
void CGenerateCPUEmbeddedDlg::Show()
{
    Select(m_format, m_core.m_strFormat);
    Select(m_version, m_core.m_strVersion);
    Select(m_comment, m_core.m_strComment);
    m_compress->setChecked(m_core.m_bCompress);
    m_compress->setEnabled(m_core.m_bCompressEnabled);
    m_skipVerify->setChecked(m_core.m_bSkipVerify);
    m_skipVerify->setEnabled(m_core.m_bSkipVerifyEnabled);
    Put(m_output, m_core.m_strOutputEdit);
    m_configMode->setChecked(m_core.m_bConfigMode);
    for (std::size_t i = 0; i < 4; ++i) {
        // Entry 1 of the level list stands for high and entry 0 for low. Take tests for index 1,
        // so the order of the list must not change without both methods. With nothing selected the
        // index is -1, which Take reads as low.
        m_cfg[i]->SetCurSel(m_core.m_bCfgHigh[i] ? 1 : 0);
        // Two conditions must hold for a pin to be editable: the pin is present, and the core
        // currently has it enabled.
        m_cfg[i]->setEnabled(m_core.m_bCfgPinPresent[i] && m_core.m_bCfgEnabled[i]);
    }
    m_bitMirror->setChecked(m_core.m_bBitMirror);
    m_bitMirror->setEnabled(m_core.m_bBitMirrorEnabled);
    // The text format always gets an enabled View button. Binary gets Emulation, enabled when the
    // core says so, and for the remaining formats the button is hidden. The string must match the
    // format name in the core exactly, or the text case is never taken.
    const bool text = m_core.m_strFormat == "Text (Debug Only)";
    m_emulate->setText(text ? QStringLiteral("&View") : QStringLiteral("&Emulation"));
    m_emulate->setVisible(text || m_core.m_strFormat == "Binary");
    m_emulate->setEnabled(text || m_core.m_bEmulateEnabled);
    // Being shown is not enough: without a file name the click handler would have nothing to open.
    m_viewEmulation->setVisible(m_core.m_bEmulationViewShown && !m_core.m_strEmulationFile.empty());
}

// Take runs before the job starts, so the job works from the core's copies and reads no widget.
// Show afterwards picks up whatever the generation changed, such as the state of the emulation
// buttons.
void CGenerateCPUEmbeddedDlg::OnGenerate()
{
    Take();
    tarkon::RunUnderWaitWindow(this, "Generating Embedded Bitstream...", [this] { return m_core.OnGenerate(); });
    Show();
}

void CGenerateCPUEmbeddedDlg::OnEmulateOrView()
{
    Take();
    // Trimming makes a name of nothing but spaces count as empty, and then neither the viewer nor
    // the emulator is started.
    const std::string output = svfgen::Trim(m_core.m_strOutputEdit);
    if (output.empty())
        return;
    // Show hides the button unless the format is text or Binary, so a format other than Binary
    // means the text one here. Viewing changes nothing in the core, hence the return without Show.
    if (m_core.m_strFormat != "Binary") {
        ViewFile(m_context, output);
        return;
    }
    tarkon::RunUnderWaitWindow(this, "Emulating the CPU...", [this] { return m_core.OnEmulate(); });
    Show();
}

// ---- The embedded pairs ----

EmbeddedPairWindow::EmbeddedPairWindow(tarkon::ShellContext& context, tarkon::embedded::EmbeddedPairDialog& core,
                                       const char* title, const char* product, const char* algoExt,
                                       const char* dataExt, QWidget* parent)
    : QDialog(parent), m_context(context), m_pair(core), m_algoExt(algoExt), m_dataExt(dataExt)
{
    // The core reference belongs to a derived class whose member is not built yet, so this
    // constructor may bind it and capture this in handlers but must not call through it. The
    // virtual methods are not usable here either. Both wait for Initialise.
    setWindowTitle(QString::fromLatin1(title));
    auto* grid = new QGridLayout(this);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionRows = new QVBoxLayout(options);
    m_compress = NamedCheck(options, "Com&press Embedded File", "compress");
    m_hex = NamedCheck(options, "Generate &HEX Files", "generateHex");
    m_comments = NamedCheck(options, "Include Co&mments", "includeComments");
    for (QCheckBox* b : {m_compress, m_hex, m_comments})
        optionRows->addWidget(b);
    grid->addWidget(options, 0, 0, 1, 2);
    m_version = dialogwindows::NewCombo(this, "version");
    m_version->setEditable(true);
    // A version the list leaves out (the first) is typed: completing it to
    // a listed one would write another format than the one asked for.
    m_version->SetFreeText(true);
    grid->addWidget(Buddy(this, (std::string(product) + "  &Version:").c_str(), m_version), 1, 0, 1, 2);
    grid->addWidget(m_version, 2, 0);
    m_algo = NewEdit(this, "algoFile");
    m_algo->setMinimumWidth(300);
    auto* browseAlgo = NamedButton(this, "&Browse...", "browseAlgoFile");
    m_data = NewEdit(this, "dataFile");
    m_browseData = NamedButton(this, "Bro&wse...", "browseDataFile");
    grid->addWidget(Buddy(this, "Save &Algorithm File:", m_algo), 3, 0, 1, 2);
    grid->addWidget(browseAlgo, 4, 0);
    grid->addWidget(m_algo, 4, 1);
    grid->addWidget(Buddy(this, "Save &Data File:", m_data), 5, 0, 1, 2);
    grid->addWidget(m_browseData, 6, 0);
    grid->addWidget(m_data, 6, 1);
    // A plain column rather than a button box, which would reorder the
    // buttons by role: they stand Generate, Close, Run, Emulation.
    auto* buttons = new QVBoxLayout;
    m_generate = NamedButton(this, "&Generate", "ok");
    m_generate->setDefault(true);
    auto* close = NamedButton(this, "&Close", "cancel");
    m_run = NamedButton(this, "&Run", "run");
    m_emulation = NamedButton(this, "&Emulation", "emulation");
    for (QPushButton* b : {m_generate, close, m_run, m_emulation})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 7, 1);
    connect(m_generate, &QPushButton::clicked, this, &EmbeddedPairWindow::OnGenerate);
    connect(close, &QPushButton::clicked, this, &EmbeddedPairWindow::reject);
    // There is no wait window at this level because each subclass decides how to run: one opens a
    // modal dialog of its own, the other wraps its work in a wait window.
    connect(m_run, &QPushButton::clicked, this, [this] {
        Take();
        Run();
        Show();
    });
    connect(m_emulation, &QPushButton::clicked, this, [this] {
        Take();
        // Emulate returns nothing, so the comma expression supplies 0 as the result of the job.
        tarkon::RunUnderWaitWindow(this, "Emulating...", [this] { return Emulate(), 0; });
        Show();
    });
    connect(m_hex, &QCheckBox::clicked, this, [this](bool on) {
        Take();
        m_pair.OnGenerateHex(on);
        Show();
    });
    // This signal fires for each typed character and also for changes made in code. The m_showing
    // guard drops the latter; without it, Show and the filling of the list would come back in here
    // and call Take on half-updated widgets.
    connect(m_version, &QComboBox::currentTextChanged, this, [this] {
        if (m_showing)
            return;
        Take();
        VersionChanged();
        Show();
    });
    const auto browse = [this](QLineEdit* edit, bool algo) {
        // The stored extension starts with a dot, which + 1 skips: .SEA gives SEA for the title
        // and default suffix, and sea for the pattern, so the filter reads SEA (*.sea)|*.sea. The
        // window keeps the bare pointer, so the text behind it must outlive the window, as a
        // literal does.
        const std::string ext = (algo ? m_algoExt : m_dataExt) + 1;
        std::string lower = ext;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // With hex output ticked, both names are for C files, so the filter follows the checkbox
        // as it stands at the click.
        const widgets::FileQuestion q =
            m_hex->isChecked()
                ? widgets::FileQuestion{"Browse C Files", algo ? "ALGO C (*.c)|*.c||" : "DATA C (*.c)|*.c||", "C", true}
                : widgets::FileQuestion{"Browse " + ext + " Files",
                                        ext + " (*." + lower + ")|*." + lower + "|ALL (*.*)|*.*||", ext, true};
        const std::string path = widgets::ChooseSaveFile(this, q);
        if (!path.empty())
            Put(edit, path);
    };
    // The lambda is captured by copy because the local one ends with the constructor, while the
    // connections live on.
    connect(browseAlgo, &QPushButton::clicked, this, [browse, this] { browse(m_algo, true); });
    connect(m_browseData, &QPushButton::clicked, this, [browse, this] { browse(m_data, false); });
}

// A null project leaves the core's project as it was, but the chain file is replaced in either
// case.
void EmbeddedPairWindow::SetProject(const XcfProject* project, const std::string& chainFile)
{
    if (project != nullptr)
        m_pair.SetProject(const_cast<XcfProject*>(project));
    m_pair.m_strChainFile = chainFile;
}

// Runs once, so a caller may call it early and exec will not reset the form. It is separate from
// the constructor because Versions and InitCore are virtual and need the finished derived object.
void EmbeddedPairWindow::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // The guard keeps the filling from reaching VersionChanged before InitCore has set up the
    // core. The last version is preselected: three entries give index 2, a single one gives 0, an
    // empty list gives -1. Show then puts in the version the core holds.
    m_showing = true;
    dialogwindows::FillEntries(m_version, Versions(), static_cast<int>(Versions().size()) - 1);
    m_showing = false;
    InitCore();
    Show();
}

int EmbeddedPairWindow::exec()
{
    Initialise();
    return QDialog::exec();
}

// The version is taken as typed, listed or not. VersionChanged passes no argument, so the core's
// handler depends on this having stored the new text first.
void EmbeddedPairWindow::Take()
{
    m_pair.m_strVersion = widgets::FromQt(m_version->currentText());
    m_pair.m_strAlgoEdit = widgets::PathFromQt(m_algo->text());
    m_pair.m_strDataEdit = widgets::PathFromQt(m_data->text());
    m_pair.m_bCompress = m_compress->isChecked();
    m_pair.m_bGenerateHex = m_hex->isChecked();
    m_pair.m_bIncludeComments = m_comments->isChecked();
}

// Guarded by m_showing from start to end, since setting the version text emits the signal that
// would call this method again.
void EmbeddedPairWindow::Show()
{
    m_showing = true;
    // Setting the text anew would move the cursor to the end, which would disturb someone typing
    // in the middle of a version, so equal text is left alone.
    if (m_version->currentText() != widgets::ToQt(m_pair.m_strVersion))
        m_version->setEditText(widgets::ToQt(m_pair.m_strVersion));
    Put(m_algo, m_pair.m_strAlgoEdit);
    Put(m_data, m_pair.m_strDataEdit);
    m_data->setEnabled(m_pair.m_bDataEnabled);
    m_browseData->setEnabled(m_pair.m_bDataEnabled);
    m_compress->setChecked(m_pair.m_bCompress);
    m_compress->setEnabled(m_pair.m_bCompressEnabled);
    m_hex->setChecked(m_pair.m_bGenerateHex);
    m_comments->setChecked(m_pair.m_bIncludeComments);
    m_comments->setEnabled(m_pair.m_bCommentsEnabled);
    m_generate->setEnabled(m_pair.m_bGenerateEnabled);
    m_run->setEnabled(m_pair.m_bRunEnabled);
    m_emulation->setVisible(m_pair.m_bEmulationVisible);
    m_showing = false;
}

void EmbeddedPairWindow::OnGenerate()
{
    Take();
    const int rc = tarkon::RunUnderWaitWindow(this, "Generating Embedded Files...", [this] { return m_pair.OnOK(); });
    // Zero or above counts as success. A later failed run clears the flag again, so it describes
    // the latest attempt.
    m_generated = rc >= 0;
    Show();
}

// The Close button, Escape and the title bar's close all arrive at reject, so OnClose is called
// here once for these ways out, before the dialog ends.
void EmbeddedPairWindow::reject()
{
    m_pair.OnClose();
    QDialog::reject();
}

CRERIVorozaviDlg::CRERIVorozaviDlg(tarkon::ShellContext& context, QWidget* parent)
    : EmbeddedPairWindow(context, m_core, "SSPI Embedded", "SSPI Embedded", ".SEA", ".SED", parent), m_core(context)
{
    // The base class is built before m_core and has received a reference to it by then. That works
    // because the base constructor stores the reference without using the object.
    setObjectName(QStringLiteral("RERIVorozaviDlg"));
}

std::vector<std::string> CRERIVorozaviDlg::Versions() const
{
    // The leading :: picks the core class of the same name in the global namespace; without it the
    // name would mean this window class, which has no kVersions.
    return {::CRERIVorozaviDlg::kVersions[0], ::CRERIVorozaviDlg::kVersions[1], ::CRERIVorozaviDlg::kVersions[2]};
}

void CRERIVorozaviDlg::Run()
{
    // An empty version falls back to SSPI V4.0, both for the table test and for the dialog.
    const std::string version = m_core.m_strVersion.empty() ? "SSPI V4.0" : m_core.m_strVersion;
    // Two files are passed on only after a successful Generate with a table version; in the other
    // cases the count is 1. For instance, a table version without a prior Generate gives 1.
    const int files = m_generated && ::CRERIVorozaviDlg::IsTableVersion(version) ? 2 : 1;
    // The pointers come from strings that outlive the dialog: version is declared before it, and
    // the names belong to the core, which lasts as long as this window.
    generatorwindows::CEmbeddedProcessorDlg dialog(m_context, version.c_str(), m_core.m_strAlgoFile.c_str(),
                                                   m_core.m_strDataFile.c_str(), files, this);
    dialog.exec();
}

CI2CEmbeddedDlg::CI2CEmbeddedDlg(tarkon::ShellContext& context, QWidget* parent)
    : EmbeddedPairWindow(context, m_core, "I2C Embedded", "I2C Embedded", ".IEA", ".IED", parent), m_core(context)
{
    setObjectName(QStringLiteral("I2CEmbeddedDlg"));
}

// Unlike the SSPI window, this one needs no second dialog. The base handler calls Take before and
// Show after, so the core's fields are current here.
void CI2CEmbeddedDlg::Run()
{
    tarkon::RunUnderWaitWindow(this, "Running the I2C programmer...", [this] { return m_core.OnRun(); });
}

// ---- Composite to JEDEC ----

CConvertCompositeDlg::CConvertCompositeDlg(tarkon::ShellContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("ConvertCompositeDlg"));
    setWindowTitle(QStringLiteral("Convert Composite Files to Jedec Files"));
    auto* grid = new QGridLayout(this);
    m_composite = NewEdit(this, "compositeFile");
    m_composite->setMinimumWidth(300);
    auto* browseComposite = NamedButton(this, "&Browse", "browseComposite");
    m_jedec = NewEdit(this, "jedecFile");
    m_browseJedec = NamedButton(this, "B&rowse", "browseJedec");
    m_checksumOnly = NamedCheck(this, "Calculate &JED Checksum Only", "checksumOnly");
    grid->addWidget(Buddy(this, "Co&mposite File (*.cmp):", m_composite), 0, 0, 1, 2);
    grid->addWidget(m_composite, 1, 0);
    grid->addWidget(browseComposite, 1, 1);
    grid->addWidget(Buddy(this, "J&edec File (*.jed):", m_jedec), 2, 0, 1, 2);
    grid->addWidget(m_jedec, 3, 0);
    grid->addWidget(m_browseJedec, 3, 1);
    grid->addWidget(m_checksumOnly, 4, 0, 1, 2);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("&Convert"), QStringLiteral("C&lose"), false);
    row.box->setOrientation(Qt::Vertical);
    grid->addWidget(row.box, 0, 2, 5, 1, Qt::AlignTop);
    connect(row.box, &QDialogButtonBox::accepted, this, &CConvertCompositeDlg::OnConvert);
    connect(row.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A checksum alone writes no Jedec file, so the name is cleared and locked. Unticking unlocks
    // the field but does not bring the old name back.
    connect(m_checksumOnly, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            m_jedec->clear();
        m_jedec->setEnabled(!on);
        m_browseJedec->setEnabled(!on);
    });
    connect(browseComposite, &QPushButton::clicked, this, [this] {
        const std::string path = widgets::ChooseOpenFile(
            this, {"Open  Composite  File", "CMP (*.cmp)|*.cmp|ALL (*.*)|*.*||", "CMP"});
        // Cancelling keeps both fields. A chosen file replaces the Jedec name too, even one typed
        // by hand, with the name proposed from the composite file.
        if (path.empty())
            return;
        Put(m_composite, svfgen::Trim(path));
        Put(m_jedec, tarkon::embedded::ProposedJedec(svfgen::Trim(path)));
    });
    connect(m_browseJedec, &QPushButton::clicked, this, [this] {
        const std::string path =
            widgets::ChooseSaveFile(this, {"Save as .JED File", "JED (*.jed)|*.jed|ALL (*.*)|*.*||", "JED", false});
        if (!path.empty())
            Put(m_jedec, svfgen::Trim(path));
    });
}

// The form is filled from the widgets first and captured by copy, so the conversion reads no
// widget while it runs. The context is captured by reference and has to stay alive until the call
// returns.
void CConvertCompositeDlg::OnConvert()
{
    tarkon::embedded::CompositeForm form;
    form.compositeFile = widgets::PathFromQt(m_composite->text());
    form.jedecFile = widgets::PathFromQt(m_jedec->text());
    form.checksumOnly = m_checksumOnly->isChecked();
    tarkon::ShellContext& context = m_context;
    tarkon::RunUnderWaitWindow(this, "Converting Composite File...",
                               [&context, form] { return tarkon::embedded::ConvertComposite(context, form); });
}

} // namespace generatorwindows
