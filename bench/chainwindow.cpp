// The chain window's grid: what a refresh, a Status cell and a printout
// cost once the rows reach Qt; and how soon Esc stops a run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPrinter>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

// A shell whose settings live in a folder of the benchmark's own.
struct BenchShell {
    BenchShell() : folder(fs::temp_directory_path() / ("chainwindow_bench_" + std::to_string(::getpid())))
    {
        fs::create_directories(folder);
        context.profilePath = (folder / "Tarkon.ini").string();
        context.registryPath = (folder / "Registry.ini").string();
        context.g_strStartDir = folder.string();
        context.g_strWorkingDir = folder.string();
        context.consoleOut = std::tmpfile();
        context.g_bCommandLineMode = false;
    }
    ~BenchShell()
    {
        std::fclose(context.consoleOut);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    tarkon::ShellContext context;
};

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
    chainwindows::ChainGridModel model(view.Rows());
    view.m_pProject = Chain(128);
    for (auto _ : state) {
        view.RefreshView("", view.m_pProject);
        benchmark::DoNotOptimize(model.rowCount());
    }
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
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        {
            const chainview::ChainRows::Batch batch(view.Rows());
            view.Rows().SetItemText(n % 20, "Status", n % 2 ? "PASS" : "FAIL");
            view.Rows().SetCellImage(n % 20, "Status", n % 2 ? chainview::kImagePass : chainview::kImageFail);
        }
        grid.viewport()->repaint();
        ++n;
    }
}
BENCHMARK(BM_StatusNoticeToRepaint)->Unit(benchmark::kMicrosecond);

void BM_ThousandRowsToPdf(benchmark::State& state)
{
    BenchShell shell;
    tarkon::TarkonWidgetHost host(shell.context);
    chainwindows::ChainWindows program(shell.context);
    tarkon::CMainFrame frame(shell.context, host, program.Factory());
    shell.context.ui = &frame.Ui();
    tarkon::CChildFrame* child = frame.OpenChainWindow(std::string());
    auto* window = child->findChild<chainwindows::ChainListWindow*>();
    window->View().m_pProject = Chain(1000);
    window->View().RefreshView("", window->View().m_pProject);
    const std::string pdf = (shell.folder / "grid.pdf").string();
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        benchmark::DoNotOptimize(window->PrintTo(printer));
    }
    window->View().GetDocument().SetModifiedFlag(false);
    frame.CloseAllChainWindows();
    shell.context.ui = nullptr;
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandRowsToPdf)->Unit(benchmark::kMillisecond);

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
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// From the Esc key on the grid to the run's end back on the GUI thread: a
// download of the example chain on the "SIM" cable that repeats until the
// user stops it, each time caught 20 ms into its run.
void BM_EscToEngineStop(benchmark::State& state)
{
    BenchShell shell;
    cablelink::ScopedEngine cable;
    const std::string source = TARKON_SOURCE_DIR;
    const std::string bin = TARKON_BIN_DIR;
    ::setenv("XDG_RUNTIME_DIR", shell.folder.c_str(), 1);
    shell.context.g_strStartDir = bin;
    shell.context.g_strDatabaseDir = bin + "/DataBase";
    tarkon::WriteProfileString(shell.context, "Port and Cable Setting", "Cable", "SIM");
    if (tarkon::LoadStartupDeviceDatabase(shell.context) != 0) {
        state.SkipWithError("the device database does not load");
        return;
    }
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error);
    sim::SetCurrentBoard(board);
    std::string chain = ReadText(source + "/examples/chain.xcf");
    const std::string file = "<File>u3.jed</File>";
    if (chain.find(file) != std::string::npos)
        chain.replace(chain.find(file), file.size(), "<File>" + source + "/examples/u3.jed</File>");
    const std::string chainPath = (shell.folder / "chain.xcf").string();
    std::ofstream(chainPath, std::ios::binary) << chain;

    tarkon::TarkonWidgetHost host(shell.context);
    chainwindows::ChainWindows program(shell.context);
    tarkon::CMainFrame frame(shell.context, host, program.Factory());
    shell.context.ui = &frame.Ui();
    frame.show();
    tarkon::CChildFrame* child = frame.OpenChainWindow(chainPath);
    auto* window = child->findChild<chainwindows::ChainListWindow*>();
    if (!window || !window->View().m_pProject || !window->View().SetRepetitions(1000000, 1000000)) {
        state.SkipWithError("the example chain does not open");
        return;
    }
    for (auto _ : state) {
        if (!window->StartDownload()) {
            state.SkipWithError("the download does not start");
            break;
        }
        const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        RunEventsUntil([&] { return std::chrono::steady_clock::now() >= settle; });
        const auto pressed = std::chrono::steady_clock::now();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window->Grid(), &esc);
        if (!RunEventsUntil([&] { return !window->RunActive(); })) {
            state.SkipWithError("Esc did not stop the run");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count());
    }
    window->View().GetDocument().SetModifiedFlag(false);
    frame.CloseAllChainWindows();
    shell.context.ui = nullptr;
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK(BM_EscToEngineStop)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
