#include "programs/tarkon/chainview/windows/ChainListWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QFontDialog>
#include <QFontInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

#include "base/Blanks.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/BoardScan.h"
#include "programs/tarkon/chainview/windows/ChainGridModel.h"
#include "programs/tarkon/chainview/windows/ChainGridView.h"
#include "programs/tarkon/chainview/windows/ChainIcons.h"
#include "programs/tarkon/chainview/windows/DeviceEditorWindows.h"
#include "programs/tarkon/chainview/ProjectSettings.h"
#include "programs/tarkon/chainview/windows/RepetitionDialogs.h"
#include "programs/tarkon/cablescan/CableSetupCommand.h"
#include "programs/tarkon/dialogs/diagnostics/windows/BoardDiagnosticsDialog.h"
#include "programs/tarkon/generators/windows/IoVectorDialogs.h"
#include "programs/tarkon/cablescan/ChainScanService.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/generators/windows/GeneratorWindows.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/support/AppOptions.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/windows/ArrangeColumnDialog.h"
#include "programs/tarkon/shell/windows/ColumnTreeView.h"
#include "programs/tarkon/shell/windows/ConnectionMonitor.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"
#include "programs/tarkon/dialogs/registers/windows/StepDialogWindows.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "widgets/ListPrinter.h"
#include "widgets/Menus.h"
#include "widgets/Printing.h"
#include "widgets/models/ToolBarPrompts.h"
#include "widgets/Pictures.h"
#include "widgets/QtText.h"

namespace chainwindows {

ChainWindows::ChainWindows(tarkon::ShellContext& context) : m_context(context) {}

ChainWindows::~ChainWindows() = default;

tarkon::ChainViewFactory ChainWindows::Factory()
{
    return [this](tarkon::CChildFrame& frame, const std::string& chainFile) -> QWidget* {
        // The settings are open once the first window is made.
        if (!m_loaded) {
            chainview::LoadColumnList(m_context, m_state);
            m_state.usercodeDisplay = tarkon::ReadUesDisplayMode(m_context);
            tarkon::ReadFontSettings(m_context, "Font", m_gridFont);
            m_savedFont = m_gridFont;
            m_loaded = true;
        }
        // The engine's "Generate STAPL File..." reaches the dialog through
        // the shell's windows.
        if (auto* ui = dynamic_cast<tarkon::QtShellUi*>(m_context.ui))
            ui->SetGenerateStaplDialog([this](const XcfProject* project, const std::string& file) {
                generatorwindows::RunGenerateStaplDialog(m_context, QApplication::activeWindow(), project, file);
            });
        return new ChainListWindow(*this, frame, chainFile);
    };
}

void ChainWindows::StoreGridFont(const tarkon::FontRecord& font)
{
    m_gridFont = font;
    tarkon::WriteFontSettings(m_context, "Font", m_gridFont, m_savedFont);
}

void ChainWindows::SetRunning(ChainListWindow* window)
{
    m_running = window;
    emit runChanged();
}

namespace {

std::string Trim(const std::string& text) { return std::string(bkit::TrimSpace(text)); }

// The stored record counts the character height in pixels, negative, and
// weights on the same 100 to 900 scale as the font.
tarkon::FontRecord RecordOf(const QFont& font)
{
    tarkon::FontRecord record;
    record.height = -QFontInfo(font).pixelSize();
    record.weight = font.weight();
    record.italic = font.italic() ? 1 : 0;
    record.underline = font.underline() ? 1 : 0;
    record.strikeOut = font.strikeOut() ? 1 : 0;
    record.pitchAndFamily = font.fixedPitch() ? 1 : 0;
    record.charSet = 1;
    record.faceName = widgets::FromQt(font.family()).substr(0, 31);
    return record;
}

QFont FontOf(const tarkon::FontRecord& record, QFont font)
{
    if (!record.faceName.empty())
        font.setFamily(widgets::ToQt(record.faceName));
    font.setPixelSize(std::abs(record.height));
    if (record.weight >= 1 && record.weight <= 1000)
        font.setWeight(static_cast<QFont::Weight>(record.weight));
    font.setItalic(record.italic != 0);
    font.setUnderline(record.underline != 0);
    font.setStrikeOut(record.strikeOut != 0);
    return font;
}

// An item and its children, built apart from the tree so that a long
// chain's tree goes in at once; each picture is painted once.
QTreeWidgetItem* TreeItem(const chainview::ChainTreeItem& item, std::map<int, QIcon>& icons)
{
    auto* node = new QTreeWidgetItem(QStringList(widgets::ToQt(item.text)));
    auto icon = icons.find(item.image);
    if (icon == icons.end())
        icon = icons.emplace(item.image, QIcon(TreePicture(item.image))).first;
    node->setIcon(0, icon->second);
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(item.children.size()));
    for (const chainview::ChainTreeItem& child : item.children)
        children.push_back(TreeItem(child, icons));
    node->addChildren(children);
    return node;
}

} // namespace

ChainListWindow::ChainListWindow(ChainWindows& program, tarkon::CChildFrame& frame, const std::string& chainFile)
    : m_program(program), m_context(program.Context()), m_frame(&frame),
      m_view(program.Context(), program.State(), this)
{
    setObjectName(QStringLiteral("ChainList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new ChainGridView(this);
    layout->addWidget(m_grid);
    // The font chosen last, in this run or an earlier one.
    if (program.GridFont().height != 0)
        m_grid->setFont(FontOf(program.GridFont(), m_grid->font()));
    m_model = new ChainGridModel(m_view.Rows(), this);
    m_grid->setModel(m_model);
    m_keyDialogs = tarkon::MakeWindowKeyDialogs(this, &m_context);
    m_stepDialogs = tarkon::MakeWindowStepDialogs(this, m_context);
    m_diagnosticsDialogs = dialogwindows::MakeWindowDiagnosticsDialogs(this, m_context);
    m_captureDialogs = generatorwindows::MakeWindowCaptureDialogs(this, m_context);
    m_projectDialogs = MakeWindowProjectDialogs(m_context, this);
    m_deviceEditors = MakeWindowDeviceEditors(m_context, this);
    m_generatorDialogs = generatorwindows::MakeWindowGeneratorDialogs(m_context, this);

    m_view.Tree().SetExists(frame.GetTreeCtrl() != nullptr);
    m_view.Tree().SetObserver(this);
    m_view.GetDocument().SetObserver(this);
    BuildActions();

    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        const std::vector<int>& widths = m_view.ColumnWidths();
        for (int c = 0; c < static_cast<int>(widths.size()) && c < m_model->columnCount(); ++c)
            m_grid->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
        // Measuring a long chain's cells is a wait of its own.
        if (static_cast<std::size_t>(m_model->rowCount()) > kSlice)
            QMetaObject::invokeMethod(this, [this] { FitUnsizedColumns(); }, Qt::QueuedConnection);
        else
            FitUnsizedColumns();
        UpdateCommands();
    });
    connect(m_model, &ChainGridModel::selectionNoticed, this, [this](int row) {
        if (row < 0)
            m_grid->clearSelection();
        else if (!m_grid->selectionModel()->isRowSelected(row, QModelIndex()))
            m_grid->selectRow(row);
        UpdateCommands();
    });
    // The chain's selected device is the row the grid shows selected: the
    // focus frame that the grid puts on its first row when it takes the
    // focus is no choice of the user's.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
        m_view.Rows().SelectRow(rows.isEmpty() ? -1 : rows.front().row());
        UpdateCommands();
    });
    connect(m_grid, &ChainGridView::escapePressed, this, [this] {
        // Esc is the run's abort; the engine sees it at its next poll, and
        // the run's window stops the step under way as its Abort would.
        m_view.AbortToken() = true;
        if (tarkon::QtShellUi* ui = ShellUi(); ui && m_running)
            ui->StopRun();
    });
    connect(m_grid, &ChainGridView::contextMenuAt, this, &ChainListWindow::ShowDeviceMenu);
    connect(m_grid, &ChainGridView::deviceListClicked, this,
            [this](int row, const QPoint& at) { ShowCandidates(row, at, false); });
    connect(m_grid, &ChainGridView::rowDoubleClicked, this, [this](int row, const QPoint& at) {
        ShowCandidates(row, at, true);
        if (m_view.GetRowDevice(row))
            OnCommand(42);
    });
    // The tree hands in the row it selected under the double click.
    if (tarkon::CColumnTreeView* treeView = frame.GetTreeView())
        treeView->editDevice = [window = QPointer<ChainListWindow>(this)](QTreeWidgetItem* item) {
            if (window)
                window->EditDeviceFromTree(item);
        };
    connect(&m_program, &ChainWindows::runChanged, this, [this] { UpdateCommands(); });
    connect(&m_program, &ChainWindows::clipboardChanged, this, [this] { UpdateCommands(); });
    frame.installEventFilter(this);
    connect(&frame, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                    OnActivateView();
            });

    // The shell's open request for this window.
    chainview::ProgramState& state = m_program.State();
    const std::string fallback = tarkon::ReadSetting(m_context, "TARKONSYS GUI", "Default XCF");
    state.g_strPendingFile = chainFile;
    // A -w programming job opens its chain here and runs it on the worker;
    // the window of another command-line job shows its messages only. A
    // window opened to scan starts empty; its scan runs on the worker.
    m_job = std::exchange(m_context.g_pWindowDownloadJob, nullptr);
    m_jobWindow = m_job || m_context.g_bCmdChainFileInput || m_context.g_bCmdLegacyChainInput;
    m_scanRequest = m_context.g_nChainScanPending;
    if (m_scanRequest == chainview::kRequestScan || m_scanRequest == chainview::kRequestScanMixed) {
        state.g_nOpenRequest = chainview::kRequestDone;
    } else if (m_job) {
        state.g_nOpenRequest = chainview::kRequestOpen;
        state.usbPortFromCommandLine = m_job->usbPortGiven;
    } else if (chainFile.empty() || m_jobWindow)
        state.g_nOpenRequest = chainview::kRequestDone;
    else if (chainFile == fallback)
        state.g_nOpenRequest = 0;
    else
        state.g_nOpenRequest = tarkon::IsImportFile(chainFile) ? chainview::kRequestImport : chainview::kRequestOpen;
    if (state.g_nOpenRequest == chainview::kRequestOpen && !m_job && ReadsApart(chainFile)) {
        // The columns now, the rows after the read.
        state.g_nOpenRequest = chainview::kRequestDone;
        m_view.OnInitialUpdate();
        StartReading(chainFile);
    } else {
        m_view.OnInitialUpdate();
    }
    UpdateCommands();
    // An import that failed leaves no chain to show: its box said why, and
    // the empty window goes.
    if (!m_job && state.g_nOpenRequest == chainview::kRequestFailed)
        QMetaObject::invokeMethod(m_frame, [frame = m_frame] { if (frame) frame->close(); }, Qt::QueuedConnection);
    if (m_job) {
        m_job->openRequest = state.g_nOpenRequest;
        // Once start-up waits for it, with the frame in the main window.
        QMetaObject::invokeMethod(this, [this] { RunJob(); }, Qt::QueuedConnection);
    }
    if (m_scanRequest == chainview::kRequestScan || m_scanRequest == chainview::kRequestScanMixed) {
        // Once the frame is in the main window, which the run needs.
        QMetaObject::invokeMethod(this, [this] { StartScan(m_scanRequest); }, Qt::QueuedConnection);
    } else {
        m_scanRequest = 0;
    }
}

ChainListWindow::~ChainListWindow()
{
    // A read under way ends first; what it read goes unused.
    if (m_reader.joinable()) {
        m_reader.join();
        QApplication::restoreOverrideCursor();
    }
    // A tick still running ends before the engine and the view go.
    m_monitor.reset();
    if (m_worker.joinable()) {
        m_view.AbortToken() = true;
        m_context.g_bUserAbort = true;
        m_worker.join();
        m_view.EndRun();
    }
    if (m_program.Running() == this)
        m_program.SetRunning(nullptr);
    // The view empties the device slot as it goes: the other windows' Paste
    // follows once this one is gone.
    if (m_view.CanPaste())
        QMetaObject::invokeMethod(&m_program, &ChainWindows::NotifyClipboard, Qt::QueuedConnection);
    // A job's window closed before its end: start-up waits no longer.
    if (m_job) {
        m_job->runStatus = m_engine ? m_engine->RunStatus() : chainview::kRequestFailed;
        if (auto* job = std::exchange(m_job, nullptr); job->finished)
            job->finished();
    }
    m_view.Tree().SetObserver(nullptr);
    m_view.GetDocument().SetObserver(nullptr);
    // The model stops listening before the rows go.
    delete m_model;
    m_model = nullptr;
}

// The window's commands from the one command table; the main window's
// items mirror them while this window is the active one.
void ChainListWindow::BuildActions()
{
    m_actions = new widgets::CommandActions(this);
    m_actions->AddTable(tarkon::MenuCommands(tarkon::CommandOwner::ChainView));
    // The frame's cable setup runs here, on this window's project, while it is active.
    if (const tarkon::ShellCommand* setup = tarkon::FindShellCommand(tarkon::cmd::kCableSetup))
        m_actions->AddTable({{setup->id, setup->text, "", setup->picture}});
    for (const tarkon::ShellCommand& c : tarkon::ShellCommands()) {
        QAction* action = m_actions->Find(c.id);
        if (!action)
            continue;
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (c.prompt != nullptr) {
            const widgets::PromptParts parts = widgets::SplitPrompt(c.prompt);
            action->setStatusTip(QString::fromLatin1(parts.prompt.c_str()));
            action->setToolTip(QString::fromLatin1(parts.tip.c_str()));
        }
        addAction(action);
    }
    connect(m_actions, &widgets::CommandActions::triggered, this, &ChainListWindow::OnCommand);
    if (m_frame) {
        m_frame->SetCommands(m_actions);
        m_frame->filesInUse = [window = QPointer<ChainListWindow>(this)] {
            std::vector<std::string> files;
            if (!window)
                return files;
            chainview::CMyListView& view = window->m_view;
            if (view.m_pProject)
                files = tarkon::ChainFilesInUse(*view.m_pProject, view.m_strXcfFile);
            else if (!view.m_strXcfFile.empty())
                files.push_back(view.m_strXcfFile);
            return files;
        };
        m_frame->reportChainFile = [window = QPointer<ChainListWindow>(this)] {
            if (!window || !window->m_view.m_pProject)
                return std::string();
            // An unsaved chain reports the chain the program starts with.
            const std::string& own = window->m_view.m_strXcfFile;
            return own.empty() ? tarkon::ReadSetting(window->m_context, "TARKONSYS GUI", "Default XCF") : own;
        };
    }
}

QAction* ChainListWindow::Action(std::uint32_t id) const { return m_actions->Find(id); }

// Meanwhile a run lasts, its window changes nothing and no window uses the
// cable.
tarkon::CommandState ChainListWindow::CommandState()
{
    tarkon::CommandState state;
    state.chainWindow = true;
    // The reader has the view until the read ends.
    if (m_reading) {
        state.windowBusy = true;
        state.cableBusy = m_program.Running() != nullptr;
        return state;
    }
    // A project the view refused to show is no project to work on.
    state.project = m_view.m_pProject != nullptr && chainview::CMyListView::ChainCountTaken(*m_view.m_pProject);
    state.windowBusy = Busy();
    state.cableBusy = m_program.Running() != nullptr;
    state.selection = m_view.CanCutOrCopy();
    state.deviceSlot = m_view.CanPaste();
    const std::string title = m_view.GetDocument().GetTitle();
    const std::size_t xcf = widgets::FromQt(QString::fromLatin1(title.c_str()).toUpper()).find(".XCF");
    // Save writes a changed chain, or asks where a chain without its file goes.
    state.unsaved = m_view.GetDocument().IsModified() || xcf == std::string::npos || xcf == 0;
    state.rows = m_model && m_model->rowCount() > 0;
    state.serialCable = m_view.m_strCableType == "NARV Serial";
    state.ownRule = [this](std::uint32_t id) { return OwnRule(id); };
    return state;
}

void ChainListWindow::UpdateCommands()
{
    if (!m_actions)
        return;
    const tarkon::CommandState state = CommandState();
    for (const tarkon::ShellCommand& c : tarkon::ShellCommands()) {
        QAction* action = m_actions->Find(c.id);
        if (!action)
            continue;
        action->setEnabled(tarkon::CommandEnabled(c, state));
    }
}

void ChainListWindow::OnCommand(std::uint32_t id)
{
    const tarkon::ShellCommand* command = tarkon::FindShellCommand(id);
    if (!command || (command->owner != tarkon::CommandOwner::ChainView && id != tarkon::cmd::kCableSetup))
        return;
    if (!tarkon::CommandEnabled(*command, CommandState()))
        return;
    switch (id) {
    case 35:
        StartDownload();
        return;
    case 359:
        StartCheckConfiguration();
        return;
    case 57603:
        m_view.OnFileSave();
        return;
    case 57604:
        m_view.OnFileSaveAs();
        return;
    case 41:
        m_view.OnDeleteDevice();
        // The last device takes the project with it, after the grid's refresh.
        UpdateCommands();
        return;
    case 38:
        m_view.OnAddChainMark();
        return;
    case 39:
        m_view.OnDeleteChainMark();
        return;
    case 57635:
    case 57634: {
        const bool hadSlot = m_view.CanPaste();
        id == 57635 ? m_view.OnEditCut() : m_view.OnEditCopy();
        if (m_view.CanPaste() || hadSlot)
            m_program.NotifyClipboard();
        UpdateCommands();
        return;
    }
    case 57637:
        m_view.OnEditPaste();
        UpdateCommands();
        return;
    case 43:
        m_view.OnMoveDeviceUp();
        return;
    case 44:
        m_view.OnMoveDeviceDown();
        return;
    case 46:
        m_view.OnReverseChainOrder();
        return;
    case 52:
        m_view.OnChainEraseProgramVerify();
        return;
    case 279:
        m_view.OnChainEraseProgramVerifySecure();
        return;
    case 283:
        m_view.OnChainVerifyOnly();
        return;
    case 288:
        m_view.OnChainEraseOnly();
        return;
    case 290:
        m_view.OnChainBypass();
        return;
    case 293:
        m_view.OnChainCalculateChecksum();
        return;
    case 509:
        m_view.OnChainVerifyId();
        return;
    case 339:
        m_view.OnChainDisplayId();
        return;
    case 508:
        m_view.OnChainVerifyUsercode();
        return;
    case 299:
        m_view.OnChainDisplayUsercode();
        return;
    case 303:
        m_view.OnChainReadAndSaveJedec();
        return;
    case tarkon::cmd::kGenerateSvf:
        m_view.OnGenerateSVF(*m_generatorDialogs);
        return;
    case tarkon::cmd::kGenerateAte:
        m_view.OnGenerateATE(*m_generatorDialogs);
        return;
    case tarkon::cmd::kGenerateTke:
        m_view.OnGenerateTKE(*m_generatorDialogs);
        return;
    case tarkon::cmd::kGenerateCpu:
        m_view.OnGenerateCPU(*m_generatorDialogs);
        return;
    case tarkon::cmd::kGenerateSspi:
        m_view.OnGenerateSSPI(*m_generatorDialogs);
        return;
    case tarkon::cmd::kGenerateI2c:
        m_view.OnGenerateI2C(*m_generatorDialogs);
        return;
    case tarkon::cmd::kGenerateStapl:
        Engine().OnGenerateSTAPLFile();
        return;
    case 943:
        OnDeviceTreeWindow();
        return;
    case 51:
        OnArrangeColumn();
        return;
    case 460:
        m_view.ViewDataFile();
        return;
    case 673:
        m_view.OnToggleProcessMode();
        return;
    case 40:
        m_view.OnAddDevice(*m_deviceEditors);
        UpdateCommands();
        return;
    case 42:
        m_view.EditDevice(m_view.GetSelectedItem(), *m_deviceEditors);
        UpdateCommands();
        return;
    case 48:
        m_view.OnProjectSettings(*m_projectDialogs);
        return;
    case 186:
        m_view.OnRepetitiveDownload(*m_projectDialogs);
        return;
    case tarkon::cmd::kCableSetup:
        if (!Busy())
            dialogs::OnCableSetup(m_context, m_view);
        return;
    case tarkon::cmd::kBoardDiagnostics: {
        ChainEngine& engine = Engine();
        StartRun([&engine] { engine.OnBoardDiagnostics(); });
        return;
    }
    case 970:
        m_view.OnCableLockDelay(*m_projectDialogs);
        return;
    case 57696:
        OnChooseFont();
        return;
    case 57607:
    case 57609:
        OnPrint(id == 57609);
        return;
    default:
        return;
    }
}

// The chain view's own rules of its generators.
bool ChainListWindow::OwnRule(std::uint32_t id)
{
    switch (id) {
    case tarkon::cmd::kGenerateSvf: return m_view.CanGenerateSVF();
    case tarkon::cmd::kGenerateAte: return m_view.CanGenerateATE();
    case tarkon::cmd::kGenerateTke: return m_view.CanGenerateTKE();
    case tarkon::cmd::kGenerateCpu: return m_view.CanGenerateCPU();
    case tarkon::cmd::kGenerateSspi: return m_view.CanGenerateSSPI();
    case tarkon::cmd::kGenerateI2c: return m_view.CanGenerateI2C();
    case tarkon::cmd::kGenerateStapl: return Engine().OnUpdateGenerateSTAPLFile();
    default: return false;
    }
}

ChainEngine& ChainListWindow::Engine()
{
    if (!m_engine) {
        m_engine = std::make_unique<ChainEngine>(m_context, m_view, m_keyDialogs.get());
        m_engine->SetStepDialogs(m_stepDialogs.get());
        m_engine->SetDiagnosticsDialogs(m_diagnosticsDialogs.get());
        m_engine->SetCaptureDialogs(m_captureDialogs.get());
    }
    return *m_engine;
}

tarkon::CMainFrame* ChainListWindow::MainFrame() const
{
    return m_frame ? qobject_cast<tarkon::CMainFrame*>(m_frame->window()) : nullptr;
}

tarkon::QtShellUi* ChainListWindow::ShellUi() const { return dynamic_cast<tarkon::QtShellUi*>(m_context.ui); }

bool ChainListWindow::StartDownload()
{
    ChainEngine& engine = Engine();
    return StartRun([&engine] { engine.OnDownload(); });
}

bool ChainListWindow::StartCheckConfiguration()
{
    ChainEngine& engine = Engine();
    return StartRun([&engine] { engine.OnCheckConfiguration(); });
}

bool ChainListWindow::StartScan(int request)
{
    if (request != chainview::kRequestScan && request != chainview::kRequestScanMixed)
        return false;
    chainview::ProgramState& state = m_program.State();
    // The scanner of this program, over the cable state of this window's
    // engine; one handed in beforehand serves instead.
    if (!m_scanService)
        m_scanService = std::make_unique<dialogs::ChainScanService>(m_context, Engine().CableRun());
    const bool own = state.scanService == nullptr;
    if (own)
        state.scanService = m_scanService.get();
    m_scanRequest = request;
    m_scanFound = false;
    const bool started = StartRun([this, request, own, &state] {
        const bool found =
            (request == chainview::kRequestScan ? m_view.ScanBoardChain() : m_view.ScanMixedBoardChains()) == 1;
        if (found)
            WriteScanChoiceNote();
        if (own)
            state.scanService = nullptr;
        m_scanFound = found;
    });
    if (!started) {
        if (own)
            state.scanService = nullptr;
        m_scanRequest = 0;
        // A window that was to scan and cannot is of no use.
        if (m_frame)
            QMetaObject::invokeMethod(m_frame, [frame = m_frame] { if (frame) frame->close(); }, Qt::QueuedConnection);
    }
    return started;
}

// Each chain on its own: its devices of several names, then the hint.
void ChainListWindow::WriteScanChoiceNote()
{
    if (!m_view.m_pProject)
        return;
    for (int c = 0; c < m_view.m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_view.m_pProject->GetChain(c);
        std::string note;
        for (int d = 0; chain && d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            if (device && device->GetNameListCount() > 1)
                note += "\r\nDevice #" + std::to_string(d + 1) + ":";
        }
        if (note.empty())
            continue;
        note += "\r\nPlease click the name under Device List column to select the device that matches the device on "
                "board.\r\n";
        DisplayMessage(m_context, note);
    }
}

bool ChainListWindow::ReadsApart(const std::string& chainFile)
{
    // Below this a read takes less than an event should wait.
    constexpr std::uintmax_t kFrom = 256 * 1024;
    const bool xcf = chainFile.find(".xcf") != std::string::npos || chainFile.find(".XCF") != std::string::npos;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(chainFile, ec);
    return xcf && !ec && size >= kFrom;
}

void ChainListWindow::StartReading(const std::string& chainFile)
{
    m_reading = true;
    m_readProgress = new QProgressBar(this);
    m_readProgress->setObjectName(QStringLiteral("readProgress"));
    m_readProgress->setAccessibleName(QStringLiteral("Reading the chain file"));
    m_readProgress->setRange(0, 0);
    m_readProgress->setFormat(QStringLiteral("Reading %1").arg(widgets::PathToQt(chainFile)));
    m_readProgress->setTextVisible(true);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_readProgress);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The view's rules and rows for a long chain hold the event loop as long
    // as the read itself: they run on the reader too, the window keeping
    // out of the view until FinishReading.
    m_reader = std::thread([this, path = chainFile, context = &m_context] {
        m_opened = m_view.OpenChainFileApart(path, chainview::ReadXcfFile(*context, path));
        QMetaObject::invokeMethod(this, [this] { FinishReading(); }, Qt::QueuedConnection);
    });
}

void ChainListWindow::FinishReading()
{
    if (m_reader.joinable())
        m_reader.join();
    QApplication::restoreOverrideCursor();
    delete m_readProgress;
    m_readProgress = nullptr;
    m_reading = false;
    // The request ends as an open on this thread ends it.
    chainview::ProgramState& state = m_program.State();
    state.g_strPendingFile.clear();
    state.g_nOpenRequest = m_opened.request;
    for (const std::function<void()>& f : std::exchange(m_opened.after, {}))
        f();
    // A tree pane shown meanwhile, after the reader had passed the tree,
    // gets its tree.
    QTreeWidget* tree = m_frame ? m_frame->GetTreeCtrl() : nullptr;
    if (std::exchange(m_refreshAfterRead, false) && m_view.m_pProject && TreePaneShown() && tree &&
        tree->topLevelItemCount() == 0)
        m_view.RefreshView(m_view.m_strXcfFile, m_view.m_pProject);
    UpdateCommands();
}

// One run at a time holds the cable; the run's messages go to this window's
// status pane whichever window is active.
bool ChainListWindow::StartRun(const std::function<void()>& job)
{
    if (m_program.Running() || Busy() || m_closing || !m_frame)
        return false;
    // The monitor setting as the main window's Options menu left it.
    Engine().CableRun().g_bMonitorConnection = tarkon::ReadMonitorConnection(m_context);
    m_view.AbortToken() = false;
    m_context.g_bUserAbort = false;
    m_running = true;
    m_program.SetRunning(this);
    m_view.BeginRun();
    if (tarkon::CMainFrame* main = MainFrame())
        main->SetRunActive(true);
    const std::shared_ptr<tarkon::StatusPaneText> pane = m_frame->StatusPane();
    tarkon::QtShellUi* ui = ShellUi();
    m_worker = std::thread([this, job, pane, ui] {
        if (ui)
            ui->BindRun(pane);
        job();
        if (ui)
            ui->UnbindRun();
        QMetaObject::invokeMethod(this, [this] { FinishRun(); }, Qt::QueuedConnection);
    });
    return true;
}

void ChainListWindow::FinishRun()
{
    if (m_worker.joinable())
        m_worker.join();
    m_view.EndRun();
    m_running = false;
    // A stop that came after the run's last look at it does not outlive the
    // run: the cable's waits between runs watch the same flag.
    m_view.AbortToken() = false;
    m_context.g_bUserAbort = false;
    if (tarkon::CMainFrame* main = MainFrame())
        main->SetRunActive(false);
    if (m_program.Running() == this)
        m_program.SetRunning(nullptr);
    UpdateCommands();
    ArmMonitor();
    // The shell closes a window whose scan found nothing.
    const bool scanFailed = m_scanRequest != 0 && !m_scanFound;
    m_scanRequest = 0;
    emit runFinished();
    if (scanFailed && m_frame && !m_closing)
        QMetaObject::invokeMethod(m_frame, [frame = m_frame] { if (frame) frame->close(); }, Qt::QueuedConnection);
    if (m_job) {
        m_job->runStatus = m_engine ? m_engine->RunStatus() : 0;
        FinishJob();
    }
}

void ChainListWindow::RunJob()
{
    if (!m_job)
        return;
    if (m_job->openRequest < 0 || !m_view.m_pProject) {
        FinishJob();
        return;
    }
    ChainEngine& engine = Engine();
    engine.g_nProcessTypeOverride = m_job->processType;
    engine.SetCommandLineKeys(m_job->encryptionKey, m_job->protectKey);
    engine.SetCommandLineMfgValue(m_job->mfgValue);
    if (!StartDownload()) {
        m_job->runStatus = chainview::kRequestFailed;
        FinishJob();
    }
}

// As a command-line run ends: the chain's run-time data and the USB cable
// go, then start-up hears of the end.
void ChainListWindow::FinishJob()
{
    m_view.ReleaseRunTimeData();
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    tarkon::WindowDownloadJob* job = std::exchange(m_job, nullptr);
    if (job && job->finished)
        job->finished();
}

// A download leaves the engine armed when the monitor is on; from then on
// the cable is checked on the monitor's worker while no run holds it.
void ChainListWindow::ArmMonitor()
{
    if (!m_engine || !m_engine->CableRun().m_bMonitorArmed || m_closing)
        return;
    if (!m_monitor) {
        const int interval = m_program.MonitorInterval() > 0 ? m_program.MonitorInterval()
                                                            : tarkon::ConnectionMonitor::kIntervalMs;
        ChainEngine* engine = m_engine.get();
        m_monitor = std::make_unique<tarkon::ConnectionMonitor>(
            [this, engine] {
                // Asked on the GUI thread just before a tick starts.
                if (m_running || m_closing || m_program.Running() || !engine->CableRun().m_bMonitorArmed)
                    return false;
                m_ticking = true;
                UpdateCommands();
                return true;
            },
            [engine] { return engine->OnTimer(); }, interval);
        connect(m_monitor.get(), &tarkon::ConnectionMonitor::ticked, this, [this] {
            m_ticking = false;
            UpdateCommands();
        });
    }
    if (!m_monitor->Active())
        m_monitor->Start();
}

void ChainListWindow::OnGui(const std::function<void()>& f)
{
    if (QThread::currentThread() == thread()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
}

std::optional<std::string> ChainListWindow::RequestSaveAsName()
{
    std::optional<std::string> chosen;
    OnGui([&] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save As .XCF File"), QString(),
                                                          QStringLiteral("XCF (*.xcf);;DLD (*.dld);;ALL (*)"), nullptr,
                                                          // A file in use is refused before the question
                                                          // whether to replace it, which the view asks.
                                                          QFileDialog::DontConfirmOverwrite);
        if (!path.isEmpty())
            chosen = widgets::PathFromQt(path);
    });
    return chosen;
}

std::optional<std::string> ChainListWindow::RequestDataFileName()
{
    std::optional<std::string> chosen;
    OnGui([&] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as Data File"), QString(),
                                                          QStringLiteral("ALL (*)"), nullptr,
                                                          QFileDialog::DontConfirmOverwrite);
        if (!path.isEmpty())
            chosen = widgets::PathFromQt(path);
    });
    return chosen;
}

void ChainListWindow::SetClipboardText(const std::string& text)
{
    OnGui([&] { QGuiApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<int>(text.size()))); });
}

void ChainListWindow::OnTreeChanged(std::vector<chainview::ChainTreeItem> roots)
{
    QPointer<tarkon::CChildFrame> frame = m_frame;
    QMetaObject::invokeMethod(
        this,
        [this, frame, roots = std::move(roots)]() mutable {
            QTreeWidget* tree = frame ? frame->GetTreeCtrl() : nullptr;
            if (!tree)
                return;
            const int generation = ++m_treeGeneration;
            tree->clear();
            std::size_t devices = 0;
            for (const chainview::ChainTreeItem& root : roots)
                devices += root.children.size();
            std::map<int, QIcon> icons;
            if (devices <= kSlice) {
                QList<QTreeWidgetItem*> tops;
                for (const chainview::ChainTreeItem& root : roots)
                    tops.push_back(TreeItem(root, icons));
                tree->addTopLevelItems(tops);
                tree->expandAll();
                return;
            }
            // A long chain's devices come in slices, one an event, so that
            // the window answers while its tree fills.
            auto pending = std::make_shared<std::vector<chainview::ChainTreeItem>>(std::move(roots));
            QList<QTreeWidgetItem*> tops;
            for (chainview::ChainTreeItem& root : *pending) {
                chainview::ChainTreeItem bare{root.text, root.image, {}};
                tops.push_back(TreeItem(bare, icons));
            }
            tree->addTopLevelItems(tops);
            for (QTreeWidgetItem* top : tops)
                top->setExpanded(true);
            AddTreeSlice(frame, generation, pending, 0, 0);
        },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

void ChainListWindow::AddTreeSlice(QPointer<tarkon::CChildFrame> frame, int generation,
                                   std::shared_ptr<std::vector<chainview::ChainTreeItem>> roots, std::size_t root,
                                   std::size_t first)
{
    QTreeWidget* tree = frame ? frame->GetTreeCtrl() : nullptr;
    // A newer tree replaced this one.
    if (!tree || generation != m_treeGeneration || root >= roots->size())
        return;
    QTreeWidgetItem* top = tree->topLevelItem(static_cast<int>(root));
    const std::vector<chainview::ChainTreeItem>& devices = (*roots)[root].children;
    if (!top)
        return;
    const std::size_t last = std::min(devices.size(), first + kSlice);
    std::map<int, QIcon> icons;
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(last - first));
    for (std::size_t i = first; i < last; ++i)
        items.push_back(TreeItem(devices[i], icons));
    top->addChildren(items);
    for (QTreeWidgetItem* item : items)
        item->setExpanded(true);
    if (last < devices.size())
        first = last;
    else if (++root, first = 0; root >= roots->size())
        return;
    QTimer::singleShot(0, this, [this, frame, generation, roots, root, first] {
        AddTreeSlice(frame, generation, roots, root, first);
    });
}

void ChainListWindow::OnDocumentChanged(const std::string& title, bool)
{
    QPointer<tarkon::CChildFrame> frame = m_frame;
    QMetaObject::invokeMethod(
        this,
        [this, frame, title] {
            // A chain without a file keeps the window's own name, marked
            // like any other while it is changed.
            if (frame && !title.empty())
                frame->setWindowTitle(title[0] == '*' ? tarkon::CChildFrame::TitleOf("") + widgets::PathToQt(title)
                                                      : widgets::PathToQt(title));
            // Save follows the changes, Download the project.
            UpdateCommands();
        },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

namespace {

// A frame that tells whether its tree pane shows is asked; otherwise the
// pane shows when the tree would show with its frame.
template <typename Frame>
bool TreeShownIn(const Frame& frame)
{
    if constexpr (requires(const Frame& f) { f.TreePaneShown(); }) {
        return frame.TreePaneShown();
    } else {
        const QTreeWidget* tree = frame.GetTreeCtrl();
        return tree && tree->isVisibleTo(&frame);
    }
}

} // namespace

bool ChainListWindow::TreePaneShown() const { return m_frame && TreeShownIn(*m_frame); }

// Every window follows the setting, one still without a project too, so
// that the first window of a fresh profile looks as the ones opened later.
void ChainListWindow::OnActivateView()
{
    if (!m_frame)
        return;
    const bool wanted = tarkon::ReadSetting(m_context, "TARKONSYS GUI", "View Tree List") == "TRUE";
    if (wanted == TreePaneShown())
        return;
    m_frame->ShowTreePane(wanted);
    if (m_reading)
        m_refreshAfterRead = true;
    else if (m_view.m_pProject)
        m_view.RefreshView(m_view.m_strXcfFile, m_view.m_pProject);
}

void ChainListWindow::OnDeviceTreeWindow()
{
    if (m_reading || !m_view.m_pProject || !m_frame)
        return;
    const bool show = !TreePaneShown();
    m_frame->ShowTreePane(show);
    tarkon::WriteSetting(m_context, "TARKONSYS GUI", "View Tree List", show ? "TRUE" : "FALSE");
    if (show)
        m_view.RefreshView(m_view.m_strXcfFile, m_view.m_pProject);
}

// The item names its device by the number before ":=", counted across
// both chains, so it is the device's own grid row plus one: that row is
// edited, whichever row the grid has selected.
void ChainListWindow::EditDeviceFromTree(QTreeWidgetItem* item)
{
    QTreeWidget* tree = m_frame ? m_frame->GetTreeCtrl() : nullptr;
    if (!tree || !item || Busy())
        return;
    const std::string text = Trim(widgets::FromQt(item->text(0)));
    const std::size_t mark = text.find(":=");
    const std::string number = mark == std::string::npos ? std::string() : Trim(text.substr(0, mark));
    const bool device = !number.empty() && number.size() <= 9 &&
                        number.find_first_not_of("0123456789") == std::string::npos &&
                        m_view.GetRowDevice(std::stoi(number) - 1);
    if (!device) {
        // A chain's own item opens no editor, but it and the first chain
        // are opened all the same.
        if (QTreeWidgetItem* first = tree->topLevelItem(0))
            first->setExpanded(true);
        item->setExpanded(true);
        return;
    }
    m_view.EditDevice(std::stoi(number) - 1, *m_deviceEditors);
    UpdateCommands();
    // The editor's OK refills the tree: its first chain and the device's
    // row are opened again.
    if (QTreeWidgetItem* first = tree->topLevelItem(0))
        first->setExpanded(true);
    const QString prefix = widgets::ToQt(number + ":=");
    for (QTreeWidgetItem* shown : tree->findItems(prefix, Qt::MatchStartsWith | Qt::MatchRecursive))
        shown->setExpanded(true);
}

namespace {

// The window command of a fixed item of the device menu.
std::uint32_t CommandOfMenuItem(int item)
{
    switch (item) {
    case chainview::kMenuCut:
        return 57635;
    case chainview::kMenuCopy:
        return 57634;
    case chainview::kMenuPaste:
        return 57637;
    case chainview::kMenuAddChainMark:
        return 38;
    case chainview::kMenuDeleteChainMark:
        return 39;
    case chainview::kMenuAddDevice:
        return 40;
    case chainview::kMenuDeleteDevice:
        return 41;
    case chainview::kMenuEditDevice:
        return 42;
    case chainview::kMenuMoveUp:
        return 43;
    case chainview::kMenuMoveDown:
        return 44;
    case chainview::kMenuReverse:
        return 46;
    case chainview::kMenuViewDataFile:
        return 460;
    default:
        return 0;
    }
}

} // namespace

void ChainListWindow::ShowCandidates(int row, const QPoint& globalPos, bool doubleClick)
{
    if (Busy())
        return;
    const std::optional<chainview::CMyListView::CandidateList> list = m_view.DeviceCandidates(row, doubleClick);
    if (!list)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CandidateMenu"));
    QPalette palette = menu.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    menu.setPalette(palette);
    menu.addAction(widgets::ToQt(list->title))->setEnabled(false);
    menu.addSeparator();
    std::string chosen;
    for (const auto& [index, name] : list->names) {
        QAction* item = menu.addAction(widgets::ToQt(name));
        // The devices behind a flash programmer are only shown.
        if (!list->flashProgrammer)
            connect(item, &QAction::triggered, this, [&chosen, n = name] { chosen = n; });
        if (index + 1 < list->listCount)
            menu.addSeparator();
    }
    menu.exec(globalPos);
    if (!chosen.empty())
        m_view.ApplyCandidate(row, chosen, doubleClick);
}

// The menu is for the row under the pointer, which becomes the selected one
// first; a dismissed menu changes nothing.
void ChainListWindow::ShowDeviceMenu(int row, const QPoint& globalPos)
{
    if (row < 0 || Busy())
        return;
    m_view.Rows().SelectRow(row);
    const chainview::DeviceMenu device = m_view.BuildDeviceMenu(row);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("DeviceMenu"));
    std::string operation;
    std::uint32_t command = 0;
    if (device.hasOperations) {
        QMenu* operations = menu.addMenu(QIcon(widgets::ContextMenuPicture(11)), QStringLiteral("&Set Device Operations"));
        operations->setObjectName(QStringLiteral("DeviceOperations"));
        for (const std::string& name : device.operations) {
            QAction* item = operations->addAction(widgets::ToQt(name));
            connect(item, &QAction::triggered, this, [&operation, name] { operation = name; });
        }
        menu.addSeparator();
    }
    for (const chainview::DeviceMenuItem& item : chainview::DeviceMenuItems()) {
        if (item.command == 0) {
            menu.addSeparator();
            continue;
        }
        const std::uint32_t id = CommandOfMenuItem(item.command);
        const QAction* windowCommand = m_actions->Find(id);
        // The command's own picture, as the Edit menu and the tool bar show it.
        QIcon picture = windowCommand ? windowCommand->icon() : QIcon();
        if (picture.isNull())
            picture = QIcon(widgets::ContextMenuPicture(item.image));
        QAction* entry = menu.addAction(picture, QString::fromLatin1(item.text));
        entry->setEnabled(windowCommand && windowCommand->isEnabled());
        if (windowCommand && !windowCommand->toolTip().isEmpty())
            entry->setToolTip(windowCommand->toolTip());
        connect(entry, &QAction::triggered, this, [&command, id] { command = id; });
    }
    menu.setToolTipsVisible(true);
    menu.exec(globalPos);
    if (!operation.empty())
        m_view.OnDeviceMenuOperation(device, operation);
    else if (command != 0)
        OnCommand(command);
}

void ChainListWindow::OnChooseFont()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, m_grid->font(), this, QStringLiteral("Font"));
    if (ok)
        SetGridFont(chosen);
}

// The rows are measured for the new font and, with a project, built again;
// the status pane takes the font too.
void ChainListWindow::SetGridFont(const QFont& font)
{
    m_grid->setFont(font);
    m_program.StoreGridFont(RecordOf(font));
    m_view.OnFontChanged();
    if (m_view.m_pProject && m_frame && m_frame->GetStatusEdit())
        m_frame->GetStatusEdit()->setFont(font);
}

void ChainListWindow::OnArrangeColumn()
{
    tarkon::CArrangeColumnDlg dialog(m_context, m_program.State().columns, this);
    dialog.setObjectName(QStringLiteral("ArrangeColumnDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Each named column takes the width stored for its place.
    m_view.Rows().DeleteAllItems();
    m_view.InitColumns();
    if (m_view.m_pProject)
        m_view.RefreshView(m_view.m_strXcfFile, m_view.m_pProject);
}

void ChainListWindow::OnUsercodeDisplay(std::uint32_t id)
{
    if (id != 344 && id != 499 && id != 345)
        return;
    // The main window has stored the choice already.
    m_program.State().usercodeDisplay = tarkon::ReadUesDisplayMode(m_context);
    if (m_view.m_pProject)
        m_view.RefreshView(m_view.m_strXcfFile, m_view.m_pProject);
}

void ChainListWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tarkon::CMainFrame* main = MainFrame();
    if (m_frameCommands || !main)
        return;
    m_frameCommands = true;
    connect(&main->Actions(), &widgets::CommandActions::triggered, this, &ChainListWindow::OnUsercodeDisplay);
}

bool ChainListWindow::PrintTo(QPrinter& printer)
{
    if (m_model->rowCount() == 0)
        return false;
    // The printer reads a list: the grid's columns in the order and widths
    // the user gave them.
    QTreeWidget list;
    list.setRootIsDecorated(false);
    list.setFont(m_grid->font());
    const QHeaderView* header = m_grid->horizontalHeader();
    QStringList titles;
    std::vector<int> order;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        order.push_back(logical);
        titles << m_model->headerData(logical, Qt::Horizontal).toString();
    }
    list.setColumnCount(static_cast<int>(order.size()));
    list.setHeaderLabels(titles);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        auto* item = new QTreeWidgetItem(&list);
        for (std::size_t c = 0; c < order.size(); ++c)
            item->setText(static_cast<int>(c), m_model->data(m_model->index(row, order[c])).toString());
    }
    for (std::size_t c = 0; c < order.size(); ++c)
        list.setColumnWidth(static_cast<int>(c), header->sectionSize(order[c]));
    list.resize(m_grid->size());
    widgets::CListPrinter printerOfList;
    return printerOfList.Print(printer, list, widgets::PathToQt(m_view.GetDocument().GetTitle()), QString());
}

void ChainListWindow::OnPrint(bool preview)
{
    if (m_model->rowCount() == 0)
        return;
    // The program's printer, as Print Setup left it.
    QPrinter own(QPrinter::HighResolution);
    tarkon::CMainFrame* main = MainFrame();
    QPrinter& printer = main ? main->Printer() : own;
    const auto refuse = [this](const std::string& refused) {
        DisplayMessageBox(m_context, "Error:  " + refused + "\r\n");
    };
    if (preview) {
        widgets::RunPrintPreview(printer, this, [this](QPrinter& p) { PrintTo(p); }, refuse);
        return;
    }
    if (widgets::RunPrintDialog(printer, this, refuse))
        PrintTo(printer);
}

bool ChainListWindow::EndRunForClose()
{
    if (!m_running)
        return true;
    if (!DisplayYesNoBox(m_context, "A process is running. Abort it and close the window?"))
        return false;
    // The run may have ended while the question was open: nothing to stop.
    if (!m_running)
        return true;
    m_view.AbortToken() = true;
    m_context.g_bUserAbort = true;
    if (tarkon::QtShellUi* ui = ShellUi())
        ui->StopRun();
    QEventLoop wait;
    connect(this, &ChainListWindow::runFinished, &wait, &QEventLoop::quit);
    wait.exec();
    return true;
}

bool ChainListWindow::AskSaveOnClose()
{
    // A window whose chain is still read holds no edits.
    if (m_reading || m_jobWindow || !m_view.m_pProject || !m_view.GetDocument().IsModified())
        return true;
    const int answer = DisplayYesNoCancelBox(m_context, "Save current configuration setup?");
    if (answer == tarkon::kAnswerCancel)
        return false;
    const std::string title = m_view.GetDocument().GetTitle();
    if (answer == tarkon::kAnswerYes && title.find('*') != std::string::npos && title.find('*') > 0) {
        // The save clears the mark once the file is written; a save that
        // failed or was cancelled keeps the window and its edits.
        m_view.OnFileSave();
        return !m_view.GetDocument().IsModified();
    }
    return true;
}

// A named column the user never sized is at least as wide as its title and
// its cells, so nothing it shows is cut off beside empty room.
void ChainListWindow::FitUnsizedColumns()
{
    const int last = LastShownColumn();
    for (int c = 1; c < m_model->columnCount(); ++c) {
        const int stored = tarkon::ReadProfileInt(m_context, "Column", "Column" + std::to_string(c - 1) + "size", 0);
        if ((stored >= 1 && stored <= 1000) || c == last)
            continue;
        const int fit = std::min(kWidestFit, m_grid->ContentWidth(c));
        if (fit > m_grid->columnWidth(c))
            m_grid->setColumnWidth(c, fit);
    }
}

int ChainListWindow::LastShownColumn() const
{
    const QHeaderView* header = m_grid->horizontalHeader();
    for (int visual = header->count() - 1; visual >= 0; --visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            return header->logicalIndex(visual);
    return -1;
}

// Widths of the named columns for the next start; the position column, the
// last one (which takes what room is left) and widths out of range keep what
// was stored.
void ChainListWindow::StoreColumnWidths()
{
    const QHeaderView* header = m_grid->horizontalHeader();
    const int last = LastShownColumn();
    for (int c = 1; c < m_model->columnCount(); ++c) {
        if (c == last)
            continue;
        const int width = header->sectionSize(c);
        if (width > 0 && width < 1000)
            tarkon::WriteProfileInt(m_context, "Column", "Column" + std::to_string(c - 1) + "size", width);
    }
}

bool ChainListWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the frame's own teardown sends child events while it
    // is no longer a frame, and the comparison would read it as one.
    if (event->type() == QEvent::Close && watched == m_frame && !m_closing) {
        if (!EndRunForClose() || !AskSaveOnClose()) {
            event->ignore();
            return true;
        }
        m_closing = true;
        StoreColumnWidths();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace chainwindows
