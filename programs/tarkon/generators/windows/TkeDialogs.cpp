/*
 * Builds the dialogs that turn a chain or SVF source into TKE files, play those files and convert
 * them to HEX. A tab sheet holds the pages and forwards its Generate, Run and TKE2HEX buttons to
 * the page in front. The TKE 12 to 8 pages each pair their widgets with a core: Take copies the
 * form into the core, a core method works on it, and Show copies the result back. The Slim page
 * instead hands its core a snapshot of the form. Generating, converting and playing run under a
 * wait window, so the form is read before the work starts and updated, where needed, after it
 * ends. Run and TKE2HEX open further dialogs on the files the core recorded last.
 */
#include "programs/tarkon/generators/windows/TkeDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

#include "base/BCString.h"
#include "programs/tarkon/dialogs/windows/FormKit.h"
#include "programs/tarkon/dialogs/windows/FormParts.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/windows/WorkerRun.h"
#include "widgets/Combos.h"
#include "widgets/DialogButtons.h"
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

// The object name is the label's one identity here; its text arrives later through Put. The pages
// reuse names such as "modeLabel", so a lookup by name has to start from one page and not from the
// sheet.
QLabel* Label(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The source and output rows every TKE page has.
struct SourceRows {
    // These pointers are borrowed: the page given to AddSourceRows is the Qt parent and deletes
    // the widgets, so the struct can be copied and dropped freely.
    widgets::CMultiColumnCombo* type;
    QLineEdit* source;
    QPushButton* browseSource;
    QLineEdit* output;
    QPushButton* browseOutput;
};
// Fills five grid rows, from row to row + 4, and the caller must keep them free. The TKE 12 page
// passes 2, because its options and memory size take rows 0 and 1, and so uses rows 2 to 6; the
// older versions pass 1 and use rows 1 to 5.
SourceRows AddSourceRows(QWidget* page, QGridLayout* grid, int row)
{
    SourceRows r{};
    r.type = dialogwindows::NewCombo(page, "sourceType");
    r.source = NewEdit(page, "sourceFile");
    r.source->setMinimumWidth(300);
    r.browseSource = NamedButton(page, "&Browse...", "browseSource");
    r.output = NewEdit(page, "tkeFile");
    r.browseOutput = NamedButton(page, "Bro&wse...", "browseTkeFile");
    grid->addWidget(Buddy(page, "Source &Type:", r.type), row, 0);
    grid->addWidget(r.type, row, 1);
    grid->addWidget(Buddy(page, "&Source File:", r.source), row + 1, 0, 1, 2);
    grid->addWidget(r.browseSource, row + 2, 0);
    grid->addWidget(r.source, row + 2, 1);
    grid->addWidget(Buddy(page, "Sa&ve TKE File:", r.output), row + 3, 0, 1, 2);
    grid->addWidget(r.browseOutput, row + 4, 0);
    grid->addWidget(r.output, row + 4, 1);
    // The list is filled before ConnectSourceRows attaches its handler, so selecting the first
    // entry here does not run the core's source type change on a page still being built.
    dialogwindows::FillEntries(r.type, {kTkeSourceTypes[0], kTkeSourceTypes[1]}, 0);
    return r;
}

// The second source type asks for an SVF file; whatever else the type holds falls to the XCF
// question. The caller takes an empty path as nothing chosen.
std::string BrowseSource(QWidget* parent, const std::string& type)
{
    const bool svf = type == kTkeSourceTypes[1];
    return svf ? widgets::ChooseOpenFile(parent, {"Browse Source *.SVF file", "SVF (*.svf)|*.svf|ALL (*.*)|*.*||", "SVF"})
               : widgets::ChooseOpenFile(parent, {"Browse Source *.XCF file", "XCF (*.xcf)|*.xcf|ALL (*.*)|*.*||", "XCF"});
}

// In the filter text a label and its pattern alternate between bars, so this one offers two
// choices: "*.tke" and "*.*".
std::string BrowseTke(QWidget* parent)
{
    return widgets::ChooseSaveFile(parent, {"Browse *.TKE file", "TKE (*.tke)|*.tke|ALL (*.*)|*.*||", "TKE", true});
}

// The handlers both TKE pages give their turbo box and source rows; take and
// show carry the form's state into the page's core and back.
template <typename Core>
void ConnectSourceRows(QWidget* page, Core& core, const SourceRows& r, QCheckBox* turbo,
                       const std::function<void()>& take, const std::function<void()>& show)
{
    // The handlers hold the core by reference, so it must live as long as the page; both callers
    // pass their own member. take and show are captured by copy because the arguments are
    // temporaries that end with the call. The signal is clicked, which setChecked does not emit,
    // so show can set the box without coming back here.
    QObject::connect(turbo, &QCheckBox::clicked, page, [&core, take, show] {
        take();
        core.OnTurboClicked();
        show();
    });
    // The entry chosen from the list or completed from what is typed; the
    // options set by hand are taken first, so that showing the page again
    // keeps them.
    QObject::connect(r.type, &QComboBox::currentIndexChanged, page, [&core, type = r.type, take, show](int index) {
        // Qt reports index -1 when a combo box has no current entry, and there is no text to look
        // up then.
        if (index < 0)
            return;
        const std::string chosen = widgets::FromQt(type->itemText(index));
        // Ends the echo when a page's Show moves the combo to the type the core already holds.
        // Without this test, that selection would run the core's type change a second time.
        if (chosen == core.m_strSourceType)
            return;
        take();
        core.OnSourceTypeChanged(chosen);
        show();
    });
    // The source type is read from the core at the moment of the click, so the question follows
    // the type chosen last and not the one in force when the page was built.
    QObject::connect(r.browseSource, &QPushButton::clicked, page, [page, &core, take, show] {
        const std::string path = BrowseSource(page, core.m_strSourceType);
        if (path.empty())
            return;
        // take has to come before the new path is stored, since it copies the edit's old text into
        // m_strSourceEdit and would overwrite the choice.
        take();
        core.m_strSourceFile = core.m_strSourceEdit = path;
        // A newly browsed source replaces the output name as well, even one typed by hand. The
        // name is derived after the source fields are set, so that the core already holds the new
        // path.
        core.m_strOutputEdit = core.DeriveTkeFileName();
        // Loading applies to the first source type alone, the one BrowseSource asks an XCF file
        // for; an SVF path is just stored.
        if (core.m_strSourceType == kTkeSourceTypes[0])
            core.LoadSource();
        show();
    });
    QObject::connect(r.browseOutput, &QPushButton::clicked, page, [page, &core, take, show] {
        const std::string path = BrowseTke(page);
        // The form is taken and shown even when the question was cancelled. The output edit then
        // goes through the core and back, and the path changes only if one was chosen.
        take();
        if (!path.empty())
            core.m_strOutputEdit = path;
        show();
    });
}

} // namespace

// ---- The sheet ----

CGenerateTKEPropSheet::CGenerateTKEPropSheet(tarkon::ShellContext& context, const std::string& caption,
                                             const std::string& chainFile, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("GenerateTKEPropSheet"));
    setWindowTitle(widgets::ToQt(caption));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pages"));
    // The tab order fixes the indices OnPageChanged receives: TKE 12 is 0, versions 11, 10, 9 and
    // 8 are 1 to 4, and Slim TKE is 5. The tab widget takes ownership of the pages.
    m_tabs->addTab(new CGenerateTKE12Page(context, chainFile, m_tabs), QStringLiteral("TKE 12"));
    for (const int version : {11, 10, 9, 8})
        m_tabs->addTab(new CGenerateTKEVersionPage(context, version, chainFile, m_tabs),
                       QString::fromLatin1(TkePageVersionOf(version).caption));
    m_tabs->addTab(new CGenerateSlimTKE1Page(context, chainFile, m_tabs), QStringLiteral("Slim TKE"));
    layout->addWidget(m_tabs);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("&Generate"), QStringLiteral("&Close"), false);
    m_run = widgets::AddDialogButton(row.box, QStringLiteral("&Run"), QStringLiteral("run"),
                                     QDialogButtonBox::ActionRole);
    m_tkeToHex = widgets::AddDialogButton(row.box, QStringLiteral("TKE2HE&X"), QStringLiteral("tke2hex"),
                                          QDialogButtonBox::ActionRole);
    layout->addWidget(row.box);
    // Accepting the button box generates and does not close the sheet, so Run and TKE2HEX can then
    // be used on the result.
    connect(row.box, &QDialogButtonBox::accepted, this, [this] {
        if (TkePage* page = ActivePage())
            page->GenerateFiles();
    });
    connect(row.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_run, &QPushButton::clicked, this, [this] {
        if (TkePage* page = ActivePage())
            page->RunFile();
    });
    connect(m_tkeToHex, &QPushButton::clicked, this, [this] {
        if (TkePage* page = ActivePage())
            page->ConvertToHex();
    });
    // Connected after the tabs and buttons exist. QTabWidget signals a change as soon as its first
    // tab is added, and OnPageChanged would then use m_run and m_tkeToHex before they were made.
    // As that first signal goes unheard, the call below sets up page 0 by hand.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CGenerateTKEPropSheet::OnPageChanged);
    OnPageChanged(0);
}

// Gives null when there is no current tab or its widget is not a TkePage; the button handlers test
// for that and do nothing.
TkePage* CGenerateTKEPropSheet::ActivePage() const { return qobject_cast<TkePage*>(m_tabs->currentWidget()); }

void CGenerateTKEPropSheet::OnPageChanged(int index)
{
    // The page being left is told first, while m_current still names it. It receives the Run
    // button's present state and returns the new one, which the arriving page gets in turn, so the
    // arriving page has the last word.
    if (auto* left = qobject_cast<TkePage*>(m_tabs->widget(m_current)))
        m_run->setEnabled(left->RunButton(false, m_run->isEnabled()));
    m_current = index;
    auto* page = qobject_cast<TkePage*>(m_tabs->widget(index));
    if (!page)
        return;
    // Pages are initialised when first shown and not when built, so the work of opening a page
    // waits until its tab is visited. It comes before the button states are asked for, so the page
    // answers with its core set up.
    page->Initialise();
    m_run->setEnabled(page->RunButton(true, m_run->isEnabled()));
    m_tkeToHex->setEnabled(page->HasTkeToHex());
}

// Makes the parts the pages have in common but places none of them in a layout: each page adds
// m_mode, m_sequential and m_compress to the returned rows where its own form needs them. Callers
// unpack the result by position as grid, options and rows, so the member order of FormHead
// matters.
TkePage::FormHead TkePage::StartForm(const QString& name)
{
    setObjectName(name);
    // The rows layout starts as null because it needs the options box as its parent, and that box
    // is made in this same initialiser.
    FormHead head{new QGridLayout(this), new QGroupBox(QStringLiteral("Options"), this), nullptr};
    head.rows = new QGridLayout(head.options);
    m_mode = Label(head.options, "modeLabel");
    m_sequential = Label(head.options, "sequentialLabel");
    m_compress = NamedCheck(head.options, "Com&press TKE File", "compress");
    return head;
}

// ---- TKE 12 ----

CGenerateTKE12Page::CGenerateTKE12Page(tarkon::ShellContext& context, const std::string& chainFile, QWidget* parent)
    : TkePage(parent), m_context(context), m_core(context)
{
    // The core gets the chain file at construction, ahead of the OnInitDialog call that Initialise
    // makes when the tab is first shown.
    m_core.SetSourceFile(chainFile.c_str(), false);
    const auto [grid, options, o] = StartForm(QStringLiteral("TKE12Page"));
    m_turbo = NamedCheck(options, "T&urbo TKE File", "turbo");
    m_verify = NamedCheck(options, "Verify USERCODE, Program Device if &Fails.", "verifyUsercode");
    m_comments = NamedCheck(options, "Include Co&mments", "comments");
    m_compact = NamedCheck(options, "Com&pact TKE File", "compact");
    m_header = NamedCheck(options, "Include the &Header", "includeHeader");
    m_fixedPulse = NamedCheck(options, "Fixed Pulse &Width (Rev. D)", "fixedPulseWidth");
    o->addWidget(m_mode, 0, 0, 1, 2);
    o->addWidget(m_sequential, 1, 0, 1, 2);
    o->addWidget(m_compress, 2, 0);
    o->addWidget(m_turbo, 2, 1);
    o->addWidget(m_verify, 3, 0, 1, 2);
    o->addWidget(m_comments, 4, 0);
    o->addWidget(m_compact, 4, 1);
    o->addWidget(m_header, 5, 0);
    o->addWidget(m_fixedPulse, 5, 1);
    grid->addWidget(options, 0, 0, 1, 2);
    m_rowMemory = dialogwindows::NewCombo(this, "rowMemory");
    m_rowMemory->setEditable(true);
    // A size is taken only as typed: Generate refuses one the list does not
    // hold rather than use a listed one completed from it.
    m_rowMemory->SetFreeText(true);
    grid->addWidget(Buddy(this, "Maximum Memory &allocation size per row of data:", m_rowMemory), 1, 0);
    grid->addWidget(m_rowMemory, 1, 1);
    const SourceRows r = AddSourceRows(this, grid, 2);
    m_sourceType = r.type;
    m_source = r.source;
    m_output = r.output;

    ConnectSourceRows(this, m_core, r, m_turbo, [this] { Take(); }, [this] { Show(); });
    // The compact box goes through the core like the turbo box, since the core may change other
    // options in answer. Take comes first so that boxes ticked by hand since the last exchange are
    // not reset by Show.
    connect(m_compact, &QCheckBox::clicked, this, [this] {
        Take();
        m_core.OnCompactClicked();
        Show();
    });
}

void CGenerateTKE12Page::Initialise()
{
    // The sheet calls this on each visit to the tab. Without the guard a return to the page would
    // refill the size list and run the core's opening again, over what the user had set.
    if (m_initialised)
        return;
    m_initialised = true;
    // Entry 3, the fourth in the list, is selected at the start. Show never writes this combo, so
    // the selection made here is what Take reads until the user changes it.
    dialogwindows::FillEntries(m_rowMemory, tarkon::tke::RowMemoryEntries(), 3);
    m_core.OnInitDialog();
    Show();
}

// Must run before each core call that uses the form, because the core sees only its own fields.
// Hidden and disabled boxes are read too, with the state they last had. The memory size goes over
// as plain text, so judging it is left to the core.
void CGenerateTKE12Page::Take()
{
    m_core.m_bCompress = m_compress->isChecked();
    m_core.m_bTurbo = m_turbo->isChecked();
    m_core.m_bVerifyUsercode = m_verify->isChecked();
    m_core.m_bComments = m_comments->isChecked();
    m_core.m_bCompact = m_compact->isChecked();
    m_core.m_bIncludeHeader = m_header->isChecked();
    m_core.m_bFixedPulseWidth = m_fixedPulse->isChecked();
    m_core.m_strMaxMemoryText = widgets::FromQt(m_rowMemory->currentText());
    m_core.m_strSourceEdit = widgets::PathFromQt(m_source->text());
    m_core.m_strOutputEdit = widgets::PathFromQt(m_output->text());
}

// The reverse of Take, and also the place where the core's enabled and shown flags reach the
// widgets. The row memory combo is left out, as its text moves only from the form to the core.
void CGenerateTKE12Page::Show()
{
    Put(m_mode, m_core.m_strModeLabel);
    Put(m_sequential, m_core.m_strSequentialLabel);
    m_compress->setChecked(m_core.m_bCompress);
    m_turbo->setChecked(m_core.m_bTurbo);
    m_turbo->setEnabled(m_core.m_bTurboEnabled);
    m_verify->setChecked(m_core.m_bVerifyUsercode);
    m_verify->setEnabled(m_core.m_bVerifyEnabled);
    m_comments->setChecked(m_core.m_bComments);
    m_compact->setChecked(m_core.m_bCompact);
    m_compact->setVisible(m_core.m_bCompactShown);
    m_header->setChecked(m_core.m_bIncludeHeader);
    m_fixedPulse->setChecked(m_core.m_bFixedPulseWidth);
    m_fixedPulse->setVisible(m_core.m_bFixedPulseShown);
    Put(m_source, m_core.m_strSourceEdit);
    Put(m_output, m_core.m_strOutputEdit);
    // The combo is moved only when it differs. The type handler then finds the text equal to the
    // core's type and returns, so Show does not start another round of Take and Show.
    if (m_sourceType->currentText() != widgets::ToQt(m_core.m_strSourceType))
        m_sourceType->SelectString(m_core.m_strSourceType);
}

// Take runs before the work starts, so that the generating code needs the core's fields and no
// widgets. True comes back only for a result of exactly 1; a wait window result of any other value
// counts as not generated.
bool CGenerateTKE12Page::GenerateFiles()
{
    Take();
    // Abort stops the generation before its files go in place: the older
    // ones stay whole.
    m_context.g_bUserAbort = false;
    const int ok = tarkon::RunUnderWaitWindow(
        this, "Generating TKE File...", [this] { return m_core.GenerateFiles() ? 1 : 0; }, &m_context.g_bUserAbort);
    // Cleared once more after the run, so that an abort meant for this generation does not stop
    // later work that reads the same shared flag.
    m_context.g_bUserAbort = false;
    Show();
    return ok == 1;
}

void CGenerateTKE12Page::RunFile()
{
    // A TKE 12 result is one file with no separate algorithm file, so the algorithm argument is
    // null and the last file goes in the data place. The Slim page fills both.
    CEmbeddedProcessorDlg dialog(m_context, "TarkonE V12", nullptr, m_core.m_strLastFile.c_str(), m_core.m_nFileCount,
                                 this);
    dialog.exec();
}

void CGenerateTKE12Page::ConvertToHex()
{
    CConvertTKEToHexDlg dialog(m_context, "TarkonE V12", m_core.m_strLastFile.c_str(), this);
    dialog.exec();
}

bool CGenerateTKE12Page::RunButton(bool activated, bool enabled)
{
    return tarkon::tke::UpdateRunButton(m_context, activated, enabled);
}

// ---- TKE 11 to 8 ----

CGenerateTKEVersionPage::CGenerateTKEVersionPage(tarkon::ShellContext& context, int version,
                                                 const std::string& chainFile, QWidget* parent)
    : TkePage(parent), m_context(context), m_core(context, version)
{
    // The version record decides which optional boxes this page gets, so one class serves TKE 11
    // to 8. The object name follows it too: version 11 gives "TKE11Page".
    const TkePageVersion& v = m_core.Version();
    m_core.SetSourceFile(chainFile.c_str(), false);
    const auto [grid, options, o] = StartForm(QStringLiteral("TKE%1Page").arg(v.version));
    m_turbo = NamedCheck(options, "T&urbo TKE File", "turbo");
    o->addWidget(m_mode, 0, 0, 1, 2);
    o->addWidget(m_sequential, 1, 0, 1, 2);
    o->addWidget(m_compress, 2, 0);
    o->addWidget(m_turbo, 2, 1);
    // A box the version does not have is never made and its pointer stays null, which Take and
    // Show test. Loop and comment have fixed cells in row 4, so either can be absent without
    // moving the other.
    if (v.verifyUsercode) {
        m_verify = NamedCheck(options, "Verify USERCODE, Program Device if &Fails.", "verifyUsercode");
        o->addWidget(m_verify, 3, 0, 1, 2);
    }
    if (v.loop) {
        m_loop = NamedCheck(options, "&Loop TKE File", "loop");
        o->addWidget(m_loop, 4, 0);
    }
    if (v.comment) {
        m_comment = NamedCheck(options, "Co&mment", "comment");
        o->addWidget(m_comment, 4, 1);
    }
    grid->addWidget(options, 0, 0, 1, 2);
    const SourceRows r = AddSourceRows(this, grid, 1);
    m_sourceType = r.type;
    m_source = r.source;
    m_output = r.output;
    ConnectSourceRows(this, m_core, r, m_turbo, [this] { Take(); }, [this] { Show(); });
}

void CGenerateTKEVersionPage::Initialise()
{
    // Runs once per page for the same reason as on the TKE 12 page: a second opening would put the
    // core's starting values over the user's.
    if (m_initialised)
        return;
    m_initialised = true;
    m_core.OnInitDialog();
    Show();
}

void CGenerateTKEVersionPage::Take()
{
    m_core.m_bCompress = m_compress->isChecked();
    m_core.m_bTurbo = m_turbo->isChecked();
    // Where the version has no such box, the core keeps its own value for the option instead of
    // being given a false one.
    if (m_verify)
        m_core.m_bVerifyUsercode = m_verify->isChecked();
    if (m_loop)
        m_core.m_bLoop = m_loop->isChecked();
    if (m_comment)
        m_core.m_bComment = m_comment->isChecked();
    m_core.m_strSourceEdit = widgets::PathFromQt(m_source->text());
    m_core.m_strOutputEdit = widgets::PathFromQt(m_output->text());
}

void CGenerateTKEVersionPage::Show()
{
    Put(m_mode, m_core.m_strModeLabel);
    Put(m_sequential, m_core.m_strSequentialLabel);
    m_compress->setChecked(m_core.m_bCompress);
    m_turbo->setChecked(m_core.m_bTurbo);
    m_turbo->setEnabled(m_core.m_bTurboEnabled);
    // The enabled state is set inside the same test, since a version without the box has nothing
    // to enable.
    if (m_verify) {
        m_verify->setChecked(m_core.m_bVerifyUsercode);
        m_verify->setEnabled(m_core.m_bVerifyEnabled);
    }
    if (m_loop)
        m_loop->setChecked(m_core.m_bLoop);
    if (m_comment)
        m_comment->setChecked(m_core.m_bComment);
    Put(m_source, m_core.m_strSourceEdit);
    Put(m_output, m_core.m_strOutputEdit);
}

// Works as on the TKE 12 page: form into the core, abort flag cleared on both sides of the run,
// form shown again whether or not files were made.
bool CGenerateTKEVersionPage::GenerateFiles()
{
    Take();
    // Abort stops the generation before its files go in place: the older
    // ones stay whole.
    m_context.g_bUserAbort = false;
    const int ok = tarkon::RunUnderWaitWindow(
        this, "Generating TKE File...", [this] { return m_core.GenerateFiles() ? 1 : 0; }, &m_context.g_bUserAbort);
    m_context.g_bUserAbort = false;
    Show();
    return ok == 1;
}

void CGenerateTKEVersionPage::RunFile()
{
    // The player version comes from the version record, so the dialog opens on the version this
    // tab generates for.
    CEmbeddedProcessorDlg dialog(m_context, m_core.Version().versionName, nullptr, m_core.m_strLastFile.c_str(),
                                 m_core.m_nFileCount, this);
    dialog.exec();
}

void CGenerateTKEVersionPage::ConvertToHex()
{
    CConvertTKEToHexDlg dialog(m_context, m_core.Version().versionName, m_core.m_strLastFile.c_str(), this);
    dialog.exec();
}

// ---- Slim TKE ----

CGenerateSlimTKE1Page::CGenerateSlimTKE1Page(tarkon::ShellContext& context, const std::string& chainFile,
                                             QWidget* parent)
    : TkePage(parent), m_context(context), m_core(context)
{
    m_core.SetSourceFile(chainFile.c_str(), false);
    const auto [grid, options, o] = StartForm(QStringLiteral("SlimTKEPage"));
    m_hex = NamedCheck(options, "Generate &HEX Files", "generateHex");
    m_disableAlgo = NamedCheck(options, "Disable &Algo File Generation", "disableAlgo");
    m_disableData = NamedCheck(options, "Disable &Data File Generation", "disableData");
    o->addWidget(m_mode, 0, 0, 1, 2);
    o->addWidget(m_sequential, 1, 0, 1, 2);
    o->addWidget(m_compress, 2, 0);
    o->addWidget(m_disableAlgo, 2, 1);
    o->addWidget(m_hex, 3, 0);
    o->addWidget(m_disableData, 3, 1);
    grid->addWidget(options, 0, 0, 1, 2);
    m_version = dialogwindows::NewCombo(this, "version");
    grid->addWidget(Buddy(this, "Slim TKE &Version:", m_version), 1, 0, 1, 2);
    grid->addWidget(m_version, 2, 0, 1, 2);
    m_algo = NewEdit(this, "algoFile");
    m_algo->setMinimumWidth(300);
    m_browseAlgo = NamedButton(this, "&Browse...", "browseAlgoFile");
    m_data = NewEdit(this, "dataFile");
    m_browseData = NamedButton(this, "Bro&wse...", "browseDataFile");
    grid->addWidget(Buddy(this, "Save Algor&ithm File:", m_algo), 3, 0, 1, 2);
    grid->addWidget(m_browseAlgo, 4, 0);
    grid->addWidget(m_algo, 4, 1);
    grid->addWidget(Buddy(this, "Save Da&ta File:", m_data), 5, 0, 1, 2);
    grid->addWidget(m_browseData, 6, 0);
    grid->addWidget(m_data, 6, 1);
    // The two disable boxes change which other controls apply, so a click on either recomputes the
    // enabled states from the form.
    connect(m_disableAlgo, &QCheckBox::clicked, this, [this] { ShowEnabled(); });
    connect(m_disableData, &QCheckBox::clicked, this, [this] { ShowEnabled(); });
    // The names follow the format at once, so that a later Generate does not write one format
    // under the other's extension. The data name is switched only while the disable data box is
    // enabled, which ShowEnabled decides from the form and from whether the core has a data file.
    connect(m_hex, &QCheckBox::clicked, this, [this](bool on) {
        Put(m_algo, tarkon::embedded::SwitchHexExtension(Get(m_algo), on));
        if (m_disableData->isEnabled())
            Put(m_data, tarkon::embedded::SwitchHexExtension(Get(m_data), on));
    });
    // One question serves both files. The format box is read at the click, so C files are asked
    // for while HEX is ticked and TKE files otherwise; algo only picks the label of the C filter.
    // The lambda captures just the page pointer, so each connection can keep its own copy.
    const auto browse = [this](QLineEdit* edit, bool algo) {
        const bool hex = m_hex->isChecked();
        const widgets::FileQuestion q =
            hex ? widgets::FileQuestion{"Browse C Files", algo ? "ALGO C (*.c)|*.c||" : "DATA C (*.c)|*.c||", "C", true}
                : widgets::FileQuestion{"Browse TKE Files", "TKE (*.tke)|*.tke|ALL (*.*)|*.*||", "TKE", true};
        const std::string path = widgets::ChooseSaveFile(this, q);
        if (!path.empty())
            Put(edit, path);
    };
    connect(m_browseAlgo, &QPushButton::clicked, this, [browse, this] { browse(m_algo, true); });
    connect(m_browseData, &QPushButton::clicked, this, [browse, this] { browse(m_data, false); });
}

void CGenerateSlimTKE1Page::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // The version list is filled before the project is loaded, so it has its entries even when
    // loading fails. The rest of the method needs the project and is skipped in that case, leaving
    // labels and file names empty.
    dialogwindows::FillEntries(m_version, tarkon::embedded::SlimTkeVersions(), 0);
    if (!m_core.LoadProject())
        return;
    const XcfProject& project = *m_core.m_pProject;
    const std::string mode = tarkon::embedded::ProgrammingModeLabel(project);
    // The flag depends on the label's exact wording: "Programming Mode: Turbo" sets it and any
    // other text clears it. A change to the wording in ProgrammingModeLabel has to be made here
    // too.
    m_core.m_bTurboLabel = mode == "Programming Mode: Turbo";
    Put(m_mode, mode);
    Put(m_sequential, tarkon::embedded::SequentialStatusLabel(project));
    const tarkon::embedded::SlimTkeForm form =
        tarkon::embedded::InitialSlimForm(m_core.m_strSourceFile, m_core.m_bDataFile != 0);
    Put(m_algo, form.algoFile);
    Put(m_data, form.dataFile);
    m_compress->setChecked(form.compress);
    // Comes after the names and the compress box are put in, because the enabled states are worked
    // out from what the form holds.
    ShowEnabled();
    BCString message;
    // Checked last, so that the form is already complete behind the message box. The same text
    // goes to the output as well, where it stays readable after the box is closed.
    if (!m_core.CheckChain(message)) {
        DisplayMessageBox(m_context, message.c_str());
        DisplayMessage(m_context, std::string(message.c_str()) + "\r\n");
    }
}

// A snapshot by value of the widgets. ShowEnabled uses it to work out the enabled states and
// GenerateFiles gives it to the core, so both judge the form by the same reading.
tarkon::embedded::SlimTkeForm CGenerateSlimTKE1Page::Form() const
{
    tarkon::embedded::SlimTkeForm form;
    form.version = widgets::FromQt(m_version->currentText());
    form.algoFile = widgets::PathFromQt(m_algo->text());
    form.dataFile = widgets::PathFromQt(m_data->text());
    form.disableAlgo = m_disableAlgo->isChecked();
    form.disableData = m_disableData->isChecked();
    form.compress = m_compress->isChecked();
    form.hex = m_hex->isChecked();
    return form;
}

// Each file edit shares one flag with its Browse button, so the two never disagree. The disable
// algo and HEX boxes are not touched here and stay as they are.
void CGenerateSlimTKE1Page::ShowEnabled()
{
    const tarkon::embedded::SlimControls c =
        tarkon::embedded::EnabledSlimControls(Form(), m_core.m_bDataFile != 0);
    m_algo->setEnabled(c.algoFile);
    m_browseAlgo->setEnabled(c.algoFile);
    m_data->setEnabled(c.dataFile);
    m_browseData->setEnabled(c.dataFile);
    m_compress->setEnabled(c.compress);
    m_disableData->setEnabled(c.disableData);
}

bool CGenerateSlimTKE1Page::GenerateFiles()
{
    // The form is read here and captured by value, so the generation works on fixed settings and
    // does not reach for the widgets. The run succeeded only if the core returned 1.
    const tarkon::embedded::SlimTkeForm form = Form();
    return tarkon::RunUnderWaitWindow(this, "Generating Slim TKE Files...",
                                      [this, form] { return m_core.Generate(form); }) == 1;
}

void CGenerateSlimTKE1Page::RunFile()
{
    // Kept in a named variable declared before the dialog: the dialog receives a bare pointer to
    // this text, which has to stay valid until the dialog is gone.
    const std::string version = tarkon::embedded::RunVersion(widgets::FromQt(m_version->currentText()));
    CEmbeddedProcessorDlg dialog(m_context, version.c_str(), m_core.m_strLastAlgoFile.c_str(),
                                 m_core.m_strLastDataFile.c_str(), m_core.m_nFileCount, this);
    dialog.exec();
}

bool CGenerateSlimTKE1Page::RunButton(bool activated, bool enabled)
{
    return tarkon::tke::UpdateRunButton(m_context, activated, enabled);
}

// ---- Convert TKE to HEX ----

CConvertTKEToHexDlg::CConvertTKEToHexDlg(tarkon::ShellContext& context, const char* version, const char* tkeFile,
                                         QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("ConvertTKEToHexDlg"));
    setWindowTitle(QStringLiteral("Convert TKE to HEX"));
    auto* grid = new QGridLayout(this);
    m_version = dialogwindows::NewCombo(this, "version");
    m_version->setEditable(true);
    // A version the list does not offer may be typed; Generate names the
    // converter it cannot find.
    m_version->SetFreeText(true);
    m_tke = NewEdit(this, "tkeFile");
    m_tke->setMinimumWidth(300);
    m_hex = NewEdit(this, "hexFile");
    auto* browseTke = NamedButton(this, "&Browse...", "browseTke");
    auto* browseHex = NamedButton(this, "B&rowse...", "browseHex");
    grid->addWidget(Buddy(this, "TKE &Version:", m_version), 0, 0);
    grid->addWidget(m_version, 0, 1);
    grid->addWidget(Buddy(this, "Select &TKE File:", m_tke), 1, 0, 1, 2);
    grid->addWidget(browseTke, 2, 0);
    grid->addWidget(m_tke, 2, 1);
    grid->addWidget(Buddy(this, "Select &HEX File:", m_hex), 3, 0, 1, 2);
    grid->addWidget(browseHex, 4, 0);
    grid->addWidget(m_hex, 4, 1);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("&Generate"), QStringLiteral("&Close"), false);
    row.box->setOrientation(Qt::Vertical);
    grid->addWidget(row.box, 0, 2, 5, 1, Qt::AlignTop);
    connect(row.box, &QDialogButtonBox::accepted, this, &CConvertTKEToHexDlg::OnGenerate);
    connect(row.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A cancelled question gives an empty path and leaves the edit as it was. Choosing a TKE file
    // does not touch the HEX name, which is set by its own button or by hand.
    connect(browseTke, &QPushButton::clicked, this, [this] {
        const std::string path =
            widgets::ChooseOpenFile(this, {"Browse *.TKE File", "TKE (*.tke)|*.tke|", "TKE"});
        if (!path.empty())
            Put(m_tke, path);
    });
    connect(browseHex, &QPushButton::clicked, this, [this] {
        const std::string path = widgets::ChooseSaveFile(this, {"Browse *.C File", "C (*.c)|*.c|", "C", true});
        if (!path.empty())
            Put(m_hex, path);
    });
    std::vector<std::string> versions;
    for (const tarkon::embedded::TkeVersion& v : tarkon::embedded::TkeVersions())
        versions.push_back(v.text);
    const tarkon::embedded::TkeToHexForm form = tarkon::embedded::InitTkeToHex(version, tkeFile);
    // Finds the list position of the version InitTkeToHex settled on. If the list does not hold
    // it, selected stays 0 and the first entry is offered.
    int selected = 0;
    for (std::size_t i = 0; i < versions.size(); ++i)
        if (versions[i] == form.version)
            selected = static_cast<int>(i);
    dialogwindows::FillEntries(m_version, versions, selected);
    Put(m_tke, form.tkeFile);
    Put(m_hex, form.hexFile);
}

// Copies the form first and passes it to the work by value. The lambda captures the context by
// reference and not the dialog, so the conversion cannot touch the widgets. The dialog stays open
// afterwards for another file.
void CConvertTKEToHexDlg::OnGenerate()
{
    tarkon::embedded::TkeToHexForm form;
    form.version = widgets::FromQt(m_version->currentText());
    form.tkeFile = widgets::PathFromQt(m_tke->text());
    form.hexFile = widgets::PathFromQt(m_hex->text());
    tarkon::ShellContext& context = m_context;
    const int code = tarkon::RunUnderWaitWindow(
        this, "Converting TKE File...", [&context, form] { return tarkon::embedded::GenerateTkeToHex(context, form); });
    // The checks tell their own refusals; the converter's end is told here.
    if (code != -1)
        DisplayMessage(context, "\r\nThe converter ended with exit code " + std::to_string(code) + ".\r\n");
}

// ---- Process TKE ----

CEmbeddedProcessorDlg::CEmbeddedProcessorDlg(tarkon::ShellContext& context, const char* version,
                                             const char* algorithmFile, const char* dataFile, int fileCount,
                                             QWidget* parent)
    : QDialog(parent), m_core(context, version, algorithmFile, dataFile, fileCount)
{
    setObjectName(QStringLiteral("EmbeddedProcessorDlg"));
    setWindowTitle(QStringLiteral("Process TKE"));
    auto* grid = new QGridLayout(this);
    m_version = dialogwindows::NewCombo(this, "version");
    m_version->setEditable(true);
    // What is typed stays as typed, so that Run can name a version it has
    // no player for rather than run a listed one completed from it.
    m_version->SetFreeText(true);
    m_file = NewEdit(this, "tkeFile");
    m_file->setMinimumWidth(300);
    auto* browseFile = NamedButton(this, "&Browse", "browseFile");
    m_data = NewEdit(this, "dataFile");
    m_browseData = NamedButton(this, "B&rowse", "browseData");
    // The count steps with its arrows from 1 to 10 files.
    m_files = new QSpinBox(this);
    m_files->setObjectName(QStringLiteral("fileCount"));
    // The spin box also clamps values set from code: a count of 0 from the core shows as 1 and 14
    // shows as 10, and Take then returns the clamped number.
    m_files->setRange(1, 10);
    m_files->setMaximumWidth(80);
    m_delay = dialogwindows::NumberEdit(this, "delay", 100000);
    m_noCableCheck = NamedCheck(this, "Disable Download &Cable Checking", "noCableCheck");
    grid->addWidget(Buddy(this, "&Processor Version:", m_version), 0, 0);
    grid->addWidget(m_version, 0, 1, 1, 2);
    grid->addWidget(Buddy(this, "Select &TKE File:", m_file), 1, 0, 1, 3);
    grid->addWidget(browseFile, 2, 0);
    grid->addWidget(m_file, 2, 1, 1, 2);
    grid->addWidget(Buddy(this, "Select &Data TKE File:", m_data), 3, 0, 1, 3);
    grid->addWidget(m_browseData, 4, 0);
    grid->addWidget(m_data, 4, 1, 1, 2);
    grid->addWidget(Buddy(this, "&Number of Files(s):", m_files), 5, 0);
    grid->addWidget(m_files, 5, 1);
    grid->addWidget(Buddy(this, "Delay T&ime:", m_delay), 6, 0);
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(m_delay);
    delayRow->addWidget(new QLabel(QStringLiteral("%"), this));
    delayRow->addStretch(1);
    grid->addLayout(delayRow, 6, 1);
    grid->addWidget(m_noCableCheck, 7, 0, 1, 3);
    m_pane = new QPlainTextEdit(this);
    m_pane->setObjectName(QStringLiteral("output"));
    m_pane->setAccessibleName(QStringLiteral("Player output"));
    m_pane->setReadOnly(true);
    m_pane->setMinimumHeight(110);
    grid->addWidget(m_pane, 8, 0, 1, 3);
    widgets::OkCancel row = widgets::MakeOkCancel(this, QStringLiteral("Run"), QStringLiteral("Cancel"), false);
    row.box->setOrientation(Qt::Vertical);
    grid->addWidget(row.box, 0, 3, 4, 1, Qt::AlignTop);
    connect(row.box, &QDialogButtonBox::accepted, this, &CEmbeddedProcessorDlg::OnRun);
    connect(row.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Fires for each typed character as well as for a choice from the list, so the enabled
    // controls follow the text as it changes. Take saves the other fields before the core reacts
    // to the new version.
    connect(m_version, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        Take();
        m_core.OnVersionChange(widgets::FromQt(text));
        Show();
    });
    connect(browseFile, &QPushButton::clicked, this, [this] {
        // The title, filter and extension are asked of the core at each click, after version
        // changes have reached it through the handler above. The :: names the core class, which
        // has the same name as this dialog.
        const ::CEmbeddedProcessorDlg::Browse b = m_core.FileBrowse();
        const std::string path = widgets::ChooseOpenFile(this, {b.title, b.filter, b.defaultExtension});
        if (!path.empty())
            Put(m_file, path);
    });
    connect(m_browseData, &QPushButton::clicked, this, [this] {
        const ::CEmbeddedProcessorDlg::Browse b = m_core.DataBrowse();
        const std::string path = widgets::ChooseOpenFile(this, {b.title, b.filter, b.defaultExtension});
        if (!path.empty())
            Put(m_data, path);
    });
    // The core opens first and the widgets are then filled from it, so the values worked out from
    // the constructor's arguments are what the user sees.
    m_core.OnInitDialog();
    {
        // Filling the list changes the combo's text, and the handler is already connected.
        // Unblocked, it would call Take while the edits are still empty and wipe the file names in
        // the core before the lines below could show them. The inner scope ends the blocking as
        // soon as the list is filled.
        const QSignalBlocker quiet(m_version);
        // As in the convert dialog, a version that is not in the list leaves 0 and selects the
        // first entry.
        int selected = 0;
        for (std::size_t i = 0; i < ::CEmbeddedProcessorDlg::Versions().size(); ++i)
            if (::CEmbeddedProcessorDlg::Versions()[i] == m_core.m_strVersion)
                selected = static_cast<int>(i);
        dialogwindows::FillEntries(m_version, ::CEmbeddedProcessorDlg::Versions(), selected);
    }
    Put(m_file, m_core.m_strFile);
    Put(m_data, m_core.m_strDataFile);
    m_files->setValue(m_core.m_nFiles);
    Put(m_delay, std::to_string(m_core.m_nDelay));
    Show();
}

void CEmbeddedProcessorDlg::Take()
{
    m_core.m_strFile = widgets::PathFromQt(m_file->text());
    m_core.m_strDataFile = widgets::PathFromQt(m_data->text());
    m_core.m_nFiles = m_files->value();
    // Spaces around the number are dropped, so " 25 " gives 25; an empty or unreadable text gives
    // 0, as toInt does on failure.
    m_core.m_nDelay = m_delay->text().trimmed().toInt();
    m_core.m_bNoCableCheck = m_noCableCheck->isChecked();
    m_core.m_strVersion = widgets::FromQt(m_version->currentText());
}

// Brings over the enabled states, the cable box and the player's output. The files, count and
// delay are not written here: the constructor puts them in once, and from then on the widgets hold
// the current values and Take collects them.
void CEmbeddedProcessorDlg::Show()
{
    m_data->setEnabled(m_core.m_bDataEnabled);
    m_browseData->setEnabled(m_core.m_bDataEnabled);
    m_delay->setEnabled(m_core.m_bDelayEnabled);
    m_files->setEnabled(m_core.m_bFilesEnabled);
    m_noCableCheck->setEnabled(m_core.m_bNoCableCheckEnabled);
    m_noCableCheck->setChecked(m_core.m_bNoCableCheck);
    // The pane is replaced as a whole from the core's text, not added to, so what it shows after a
    // run is what the core holds. Moving the cursor to the end brings the last lines, where a run
    // finishes, into view.
    m_pane->setPlainText(widgets::ToQt(m_core.m_strOutput));
    m_pane->moveCursor(QTextCursor::End);
}

// Take must come before the run, as the core plays from its own fields, and Show after it, as the
// output is only in the core until then. The result code is not used; what the run has to tell is
// in the core's output text.
void CEmbeddedProcessorDlg::OnRun()
{
    Take();
    tarkon::RunUnderWaitWindow(this, "Running the embedded player...", [this] { return m_core.OnOK(); });
    Show();
}

} // namespace generatorwindows
