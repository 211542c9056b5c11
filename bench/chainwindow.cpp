// The chain window's grid: what a refresh, a Status cell and a printout
// cost once the rows reach Qt; how soon Esc stops a run; and how long Board
// Diagnostics keeps the event loop waiting on a full chain.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QMessageBox>
#include <QLineEdit>
#include <QPrinter>
#include <QTimer>
#include <QDialog>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "cable/Engine.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/windows/ChainGridModel.h"
#include "programs/tarkon/chainview/windows/ChainGridView.h"
#include "programs/tarkon/chainview/windows/ChainListWindow.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

// A shell whose settings live in a folder of the benchmark's own.
struct BenchShell {
    // The process id in the folder name keeps two benchmark processes apart. Shells within one
    // process share the same path, so one must be gone before the next is built: its destructor
    // removes the whole folder.
    BenchShell() : folder(fs::temp_directory_path() / ("chainwindow_bench_" + std::to_string(::getpid())))
    {
        fs::create_directories(folder);
        context.profilePath = (folder / "Tarkon.ini").string();
        context.registryPath = (folder / "Registry.ini").string();
        context.g_strStartDir = folder.string();
        context.g_strWorkingDir = folder.string();
        // Whatever the shell writes to its console goes to an unnamed temporary file, which
        // disappears when the destructor closes it.
        context.consoleOut = std::tmpfile();
        context.g_bCommandLineMode = false;
    }
    ~BenchShell()
    {
        std::fclose(context.consoleOut);
        // With an error code, remove_all reports a filesystem error instead of throwing it; an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    tarkon::ShellContext context;
};

// Builds a JTAG chain in memory, with no file behind it. Positions count from 1 while names count
// from 0, so i = 0 gives "dev0" at position 1 with "Erase,Program,Verify", and i = 1 gives "dev1"
// at position 2 with "Bypass". The project is a plain pointer from new; the callers put it in a
// view's m_pProject.
XcfProject* Chain(int devices)
{
    auto* project = new XcfProject();
    XcfChain* chain = project->NewChain();
    chain->SetComm("JTAG");
    for (int i = 0; i < devices; ++i) {
        XcfChainDev* d = chain->NewDevice();
        d->SetPos(static_cast<uint16_t>(i + 1));
        d->SetName(("dev" + std::to_string(i)).c_str());
        d->SetOperation(i % 2 ? "Bypass" : "Erase,Program,Verify");
        d->SetFile("design.jed");
    }
    return project;
}

void BM_RefreshThroughTheModel128(benchmark::State& state)
{
    BenchShell shell;
    chainview::ProgramState program;
    chainview::CMyListView view(shell.context, program);
    view.InitColumns();
    // The model is built on the view's rows before the first refresh, so each timed refresh runs
    // with a model attached. There is no grid widget here, so painting is not part of the figure.
    chainwindows::ChainGridModel model(view.Rows());
    view.m_pProject = Chain(128);
    for (auto _ : state) {
        view.RefreshView("", view.m_pProject);
        benchmark::DoNotOptimize(model.rowCount());
    }
    // An item is one row: 10 iterations count as 1,280 items, and the reported rate is rows per
    // second.
    state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_RefreshThroughTheModel128)->Unit(benchmark::kMillisecond);

void BM_StatusNoticeToRepaint(benchmark::State& state)
{
    BenchShell shell;
    chainview::ProgramState program;
    chainview::CMyListView view(shell.context, program);
    view.InitColumns();
    view.m_pProject = Chain(128);
    view.RefreshView("", view.m_pProject);
    chainwindows::ChainGridModel model(view.Rows());
    chainwindows::ChainGridView grid;
    grid.setModel(&model);
    grid.resize(800, 600);
    grid.show();
    // Showing the grid leaves events waiting. They are run here, so that the first timed repaint
    // does not pay for them.
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        {
            // The inner braces end the batch before the repaint below, so both cell changes are
            // complete when the grid paints.
            const chainview::ChainRows::Batch batch(view.Rows());
            // Text and image must agree, so both follow the same parity: n = 21 writes PASS and
            // the pass image to row 1. Only the first 20 of the 128 rows are written.
            view.Rows().SetItemText(n % 20, "Status", n % 2 ? "PASS" : "FAIL");
            view.Rows().SetCellImage(n % 20, "Status", n % 2 ? chainview::kImagePass : chainview::kImageFail);
        }
        // repaint() paints before it returns. update() would only ask for a later paint, and this
        // loop runs no events that would carry it out.
        grid.viewport()->repaint();
        ++n;
    }
}
BENCHMARK(BM_StatusNoticeToRepaint)->Unit(benchmark::kMicrosecond);

void BM_ThousandRowsToPdf(benchmark::State& state)
{
    BenchShell shell;
    // The frame is built from the host and the program's factory, so it is declared after them and
    // destroyed before them.
    tarkon::TarkonWidgetHost host(shell.context);
    chainwindows::ChainWindows program(shell.context);
    tarkon::CMainFrame frame(shell.context, host, program.Factory());
    // This points at an object reached through the frame, so it is cleared again below, before the
    // frame is destroyed.
    shell.context.ui = &frame.Ui();
    tarkon::CChildFrame* child = frame.OpenChainWindow(std::string());
    auto* window = child->findChild<chainwindows::ChainListWindow*>();
    window->View().m_pProject = Chain(1000);
    // The window was opened with an empty path, so its grid gets the thousand rows only through
    // this refresh on the project just set.
    window->View().RefreshView("", window->View().m_pProject);
    const std::string pdf = (shell.folder / "grid.pdf").string();
    for (auto _ : state) {
        // The printer is made anew in each pass, so its setup belongs to the measured time. Each
        // pass writes the same file again.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        benchmark::DoNotOptimize(window->PrintTo(printer));
    }
    // The document is marked unmodified before the windows close, so that closing finds no unsaved
    // change.
    window->View().GetDocument().SetModifiedFlag(false);
    frame.CloseAllChainWindows();
    shell.context.ui = nullptr;
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandRowsToPdf)->Unit(benchmark::kMillisecond);

// A file that cannot be opened gives an empty string rather than an error.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps events running until done() or 30 s pass.
bool RunEventsUntil(const std::function<bool()>& done)
{
    // The limit is tested only between turns, so a slow handler can hold this function beyond 30
    // s. done() is asked before the clock: a condition that already holds returns true without
    // running an event. The steady clock does not follow changes to the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // This call returns once no event is pending and does not sleep until the next one, so
        // done() is polled continuously and a change is seen with little delay.
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// A chain window on the "SIM" cable over a board of the benchmark's own.
struct SimWindow {
    // Skips the benchmark (and leaves window null) when the chain does not open.
    SimWindow(benchmark::State& state, const std::string& boardText, const std::string& chainText)
    {
        const std::string bin = TARKON_BIN_DIR;
        ::setenv("XDG_RUNTIME_DIR", shell.folder.c_str(), 1);
        // BenchShell had set the start directory to its own folder. The device database lies under
        // the binary directory, so that replaces it, while the two settings files stay in the
        // benchmark's folder.
        shell.context.g_strStartDir = bin;
        shell.context.g_strDatabaseDir = bin + "/DataBase";
        // The cable choice is stored before the frame and the chain window exist, so anything they
        // read from the profile already says "SIM".
        tarkon::WriteProfileString(shell.context, "Port and Cable Setting", "Cable", "SIM");
        if (tarkon::LoadStartupDeviceDatabase(shell.context) != 0) {
            // An early return leaves both frame and window null, which is why the destructor tests
            // each of them.
            state.SkipWithError("the device database does not load");
            return;
        }
        std::string error;
        board = sim::SimBoard::Parse(boardText, "benchmark board", error);
        if (!board) {
            state.SkipWithError(("the board does not parse: " + error).c_str());
            return;
        }
        // The board is shared: the simulation gets the same object that stays in the member, so a
        // benchmark can still change it through sim.board after the window has opened.
        sim::SetCurrentBoard(board);
        const std::string chainPath = (shell.folder / "chain.xcf").string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before OpenChainWindow reads it.
        std::ofstream(chainPath, std::ios::binary) << chainText;
        frame = std::make_unique<tarkon::CMainFrame>(shell.context, host, program.Factory());
        shell.context.ui = &frame->Ui();
        frame->show();
        tarkon::CChildFrame* child = frame->OpenChainWindow(chainPath);
        window = child ? child->findChild<chainwindows::ChainListWindow*>() : nullptr;
        // A window without a project counts as not opened. Setting it back to null leaves the
        // benchmarks a single pointer to test.
        if (!window || !window->View().m_pProject) {
            window = nullptr;
            state.SkipWithError("the chain does not open");
        }
    }
    // The body runs before any member is destroyed, so the chain windows close while the board,
    // the cable engine and the shell still exist. The ui pointer is cleared before the frame it
    // came from goes away.
    ~SimWindow()
    {
        if (window)
            window->View().GetDocument().SetModifiedFlag(false);
        if (frame)
            frame->CloseAllChainWindows();
        shell.context.ui = nullptr;
        sim::SetCurrentBoard(nullptr);
    }

    // The order of the members matters. The shell comes first because the host and the program are
    // built from its context, and the frame comes after both because it uses them. Destruction
    // runs the other way, so the shell removes its folder last.
    BenchShell shell;
    cablelink::ScopedEngine cable;
    std::shared_ptr<sim::SimBoard> board;
    tarkon::TarkonWidgetHost host{shell.context};
    chainwindows::ChainWindows program{shell.context};
    std::unique_ptr<tarkon::CMainFrame> frame;
    // Not owned: the window is found among the frame's child widgets and lives no longer than they
    // do.
    chainwindows::ChainListWindow* window = nullptr;
};

// From the Esc key on the grid to the run's end back on the GUI thread: a
// download of the example chain on the "SIM" cable that repeats until the
// user stops it, each time caught 20 ms into its run.
void BM_EscToEngineStop(benchmark::State& state)
{
    const std::string source = TARKON_SOURCE_DIR;
    std::string chain = ReadText(source + "/examples/chain.xcf");
    // The chain text is written to the benchmark's folder, where a bare "u3.jed" would not lead to
    // the example, so the name is replaced by the full path in the source tree. A text without
    // this element is used unchanged.
    const std::string file = "<File>u3.jed</File>";
    if (chain.find(file) != std::string::npos)
        chain.replace(chain.find(file), file.size(), "<File>" + source + "/examples/u3.jed</File>");
    SimWindow sim(state, sim::DefaultBoardText(), chain);
    chainwindows::ChainListWindow* window = sim.window;
    if (!window)
        return;
    // A million repetitions keep the run going well past the 20 ms wait, so that it is Esc that
    // ends it and not its own completion.
    if (!window->View().SetRepetitions(1000000, 1000000)) {
        state.SkipWithError("the repetitions are refused");
        return;
    }
    for (auto _ : state) {
        if (!window->StartDownload()) {
            state.SkipWithError("the download does not start");
            break;
        }
        const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        // The result is not needed: the condition comes true after 20 ms, far within the 30 s
        // limit. Events keep running meanwhile, as they would for a user watching the download.
        RunEventsUntil([&] { return std::chrono::steady_clock::now() >= settle; });
        const auto pressed = std::chrono::steady_clock::now();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent calls the grid's handler directly and returns after it, so the event may live
        // on the stack and the handler's own time is counted.
        QApplication::sendEvent(window->Grid(), &esc);
        if (!RunEventsUntil([&] { return !window->RunActive(); })) {
            state.SkipWithError("Esc did not stop the run");
            break;
        }
        // Only the time since the key press is reported, in seconds. A key sent at 20 ms and a run
        // over at 23 ms give 0.003; the start and the wait are left out.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count());
    }
}
// The iteration count is fixed because the library would otherwise repeat until the manual times
// add up to its minimum, with an unreported 20 ms wait in every pass.
BENCHMARK(BM_EscToEngineStop)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Board Diagnostics on a full chain of 100 devices (the most a chain holds):
// the longest time the GUI thread gave no turn to its event loop, from the
// command to the dialog's first paint, and the whole time to that paint.
void BM_BoardDiagnosticsGap100(benchmark::State& state)
{
    constexpr int kDevices = 100;
    // The board and the chain file are built side by side and must describe the same devices: each
    // has the same ID code and an 8-bit instruction register in both texts.
    std::string board = "{\"name\": \"100 devices\", \"cable\": {\"wiring\": \"BRENVOK\"}, \"power\": true, "
                        "\"devices\": [";
    std::string chain = "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE qorXCF SYSTEM \"QorXCF.dtd\" >\n"
                        "<qorXCF version=\"18.0.2\">\n<Chain>\n<Comm>JTAG</Comm>\n";
    for (int i = 1; i <= kDevices; ++i) {
        // The comma goes in front of every device but the first, because JSON allows none after
        // the last.
        board += std::string(i > 1 ? ", " : "") + "{\"name\": \"U" + std::to_string(i) +
                 "\", \"irLength\": 8, \"idcode\": \"0x2B6D1EFB\", \"boundaryLength\": 16}";
        chain += "<Device><Pos>" + std::to_string(i) + "</Pos><Ref>U" + std::to_string(i) +
                 "</Ref><Vendor>Tarkon</Vendor><Family>SimBoundary</Family><Name>sb16</Name>"
                 "<IDCode>0x2B6D1EFB</IDCode><Bypass><InstrLen>8</InstrLen><InstrVal>11111111</InstrVal>"
                 "<BScanLen>1</BScanLen><BScanVal>0</BScanVal></Bypass><Operation>Bypass</Operation>"
                 "<Option><SVFVendor>JTAG STANDARD</SVFVendor><SVFProcessor>SVF Processor</SVFProcessor></Option>"
                 "</Device>\n";
    }
    board += "]}";
    chain += "</Chain>\n<ProjectOptions><Program>SEQUENTIAL</Program><Process>ENTIRED CHAIN</Process>"
             "</ProjectOptions>\n</qorXCF>\n";
    SimWindow sim(state, board, chain);
    if (!sim.window)
        return;
    // The last device open behind it: the grid has its marks to show.
    sim.board->Chain().SetBreakAfter(kDevices - 2);
    QAction* command = sim.window->Action(tarkon::cmd::kBoardDiagnostics);
    double longest = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        // Starting from the command's own time makes the first gap cover everything up to the
        // first tick.
        Clock::time_point last = start;
        double gap = 0;
        bool shown = false;
        // The slot uses the locals above by reference. The timer is declared after them, so it is
        // destroyed first and no tick can reach a variable that is gone.
        QTimer tick;
        // A timer of interval 0 fires on each turn of the event loop, so the time between two
        // ticks is the time the loop was kept waiting. Ticks at 3, 4 and 45 ms give a gap of 41
        // ms.
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            // The timer also fires inside a modal dialog's own event loop, so the dialog can be
            // found and accepted here even if trigger() has not returned yet.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!shown && dialog && dialog->isVisible()) {
                // Set first, so that later ticks neither take the time again nor accept a second
                // time.
                shown = true;
                // Painting at once, before the clock is read, puts the dialog's first full paint
                // into the reported time.
                dialog->repaint();
                state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
                dialog->accept();
            }
        });
        tick.start();
        command->trigger();
        // Seeing the dialog is not enough: the run must also be over before the next pass triggers
        // the command again.
        if (!RunEventsUntil([&] { return shown && !sim.window->RunActive(); })) {
            state.SkipWithError("Board Diagnostics showed no dialog");
            break;
        }
        // The worst gap over all passes is kept, not an average, since one long stall is what a
        // user notices.
        longest = std::max(longest, gap);
    }
    state.counters["longest gap ms"] = longest;
    state.counters["devices"] = kDevices;
}
BENCHMARK(BM_BoardDiagnosticsGap100)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Generate SVF File on the turbo example (eight fuse arrays in one turbo
// stream): the longest time the GUI thread gave no turn to its event loop
// from Ctrl+F to the success box, and the whole time to it.
void BM_GenerateTurboSvfGap(benchmark::State& state)
{
    SimWindow sim(state, ReadWhole(TARKON_SOURCE_DIR "/sim/boards/fuse_chain8.json"),
                  ReadWhole(TARKON_SOURCE_DIR "/examples/turbo.xcf"));
    if (!sim.window)
        return;
    // The fuse file is placed beside chain.xcf, the copy of the chain that SimWindow wrote, before
    // the command first runs.
    fs::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", sim.shell.folder / "u3.jed",
                  fs::copy_options::overwrite_existing);
    const std::string output = (sim.shell.folder / "turbo.svf").string();
    QAction* command = sim.window->Action(tarkon::cmd::kGenerateSvf);
    double longest = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        // With the previous output gone, the file found after the wait must come from this pass.
        // Removing a file that does not exist is no error.
        fs::remove(output);
        const Clock::time_point start = Clock::now();
        Clock::time_point last = start;
        double gap = 0;
        // The three flags follow one pass: generated once the dialog is filled in, answered once
        // the message box is accepted, done once the dialog is closed again.
        bool generated = false, answered = false, done = false;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            if (dialog->objectName() == QLatin1String("GenerateSVFDlg")) {
                // When the box has closed, the dialog is the active modal widget again. It is
                // rejected now, which ends the pass.
                if (answered) {
                    dialog->reject();
                    done = true;
                    return;
                }
                // Ticks go on while the dialog waits for the generation to finish; without this
                // test each of them would click OK again.
                if (generated)
                    return;
                generated = true;
                if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("svfFile")))
                    file->setText(QString::fromStdString(output));
                // Clicked after this turn: a timer's slot is not run again while it runs.
                if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok")))
                    QTimer::singleShot(0, ok, &QPushButton::click);
            } else if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                // The clock stops when the box is seen, before it is accepted. The box is
                // recognised by its type alone; whether a file was written is checked after the
                // wait.
                state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
                answered = true;
                box->accept();
            }
        });
        tick.start();
        command->trigger();
        if (!RunEventsUntil([&] { return done; }) || !fs::exists(output)) {
            state.SkipWithError("Generate SVF File wrote no file");
            break;
        }
        longest = std::max(longest, gap);
    }
    state.counters["longest gap ms"] = longest;
}
BENCHMARK(BM_GenerateTurboSvfGap)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// File > Open of a chain of 16,000 copies of the example's U3 (8.5 MB): the
// longest time the window's thread gave no turn to its event loop from the
// open to the last row in the grid (the target is 50 ms), and the whole time.
void BM_OpenLongChainGap16000(benchmark::State& state)
{
    constexpr int kDevices = 16000;
    // The frame first opens the short example. The long chain then opens in the same running
    // program, so the program's start is not measured.
    SimWindow sim(state, ReadWhole(TARKON_SOURCE_DIR "/sim/boards/default.json"),
                  ReadWhole(TARKON_SOURCE_DIR "/examples/chain.xcf"));
    if (!sim.window)
        return;
    fs::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", sim.shell.folder / "u3.jed",
                  fs::copy_options::overwrite_existing);
    const std::string path = (sim.shell.folder / "long.xcf").string();
    std::ofstream(path, std::ios::binary) << shelltest::LongChainText(
        ReadWhole(TARKON_SOURCE_DIR "/examples/chain.xcf"), kDevices, "u3.jed");
    double longest = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        Clock::time_point last = start;
        double gap = 0;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        tick.start();
        chainwindows::ChainListWindow* window = nullptr;
        // The open is started from the event loop, between two ticks, so the time it blocks the
        // thread shows up as a gap.
        QTimer::singleShot(0, [&] {
            tarkon::CChildFrame* child = sim.frame->OpenChainWindow(path);
            window = child ? child->findChild<chainwindows::ChainListWindow*>() : nullptr;
        });
        // The window can exist before its rows do, so the wait asks for the full row count and not
        // just for a window.
        const bool opened = RunEventsUntil([&] { return window && window->Model()->rowCount() == kDevices; });
        // One more turn measures the wait before the rows came.
        const Clock::time_point shown = Clock::now();
        RunEventsUntil([&] { return last > shown; });
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        if (!opened) {
            state.SkipWithError("the long chain did not open");
            break;
        }
        longest = std::max(longest, gap);
        window->View().GetDocument().SetModifiedFlag(false);
        if (tarkon::CChildFrame* child = sim.frame->ActiveChainWindow())
            child->close();
        // Objects given to deleteLater() are destroyed here, so that freeing this window and its
        // rows does not fall into the next timed open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["longest gap ms"] = longest;
    // The target is only reported next to the result; exceeding it does not fail the benchmark.
    state.counters["target ms"] = 50;
}
BENCHMARK(BM_OpenLongChainGap16000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
