// The chain window's grid: what a refresh, a Status cell and a printout
// cost once the rows reach Qt.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrinter>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/windows/ChainGridModel.h"
#include "programs/tarkon/chainview/windows/ChainGridView.h"
#include "programs/tarkon/chainview/windows/ChainListWindow.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"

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
