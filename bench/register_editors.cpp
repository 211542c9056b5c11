// What users wait for in the editors the engine opens: the EBR editor from
// construction to its first paint on TV-2's 64-row block, the TAG memory
// editor opening and importing 16 MB (time and memory), and the longest
// pause of the GUI thread while a download opens Control Register 0.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "cable/Engine.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"
#include "programs/tarkon/chainview/windows/ChainListWindow.h"
#include "programs/tarkon/dialogs/registers/EbrImage.h"
#include "programs/tarkon/dialogs/registers/RegisterGrid.h"
#include "programs/tarkon/dialogs/registers/windows/EbrEditorDialog.h"
#include "programs/tarkon/dialogs/registers/windows/RegisterDialogs.h"
#include "programs/tarkon/dialogs/registers/windows/TagMemoryDialog.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/HexEditCtrl.h"

namespace {

namespace fs = std::filesystem;

// Resident memory in kilobytes.
long ResidentKb()
{
    // Stays 0 if the file can't be opened or has no such line. On other lines sscanf fails at the
    // literal prefix and leaves the value alone; the blank in the format also matches the tab
    // after the colon.
    long kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb;
}

// A shell over the simulated board's devices, its files in a folder of its own.
struct Shell {
    // The process id keeps programs running at the same time apart, but two Shells in one process
    // would get the same folder. Each benchmark therefore holds one Shell, whose destructor
    // removes the folder before the next is made.
    Shell() : folder(fs::temp_directory_path() / ("register_editors_bench_" + std::to_string(::getpid())))
    {
        fs::create_directories(folder);
        // The context points at a member of this same object, so a Shell must stay where it was
        // built; a copy or move would leave the pointer on the old one.
        context.ui = &ui;
        context.profilePath = (folder / "Tarkon.ini").string();
        context.registryPath = (folder / "Registry.ini").string();
        context.g_strStartDir = context.g_strWorkingDir = folder.string();
        context.g_strLogFileName = (folder / "Tarkon.log").string();
        // Console output goes to an unnamed temporary file, which the system deletes on closing,
        // and so stays out of the benchmark's own output.
        context.consoleOut = std::tmpfile();
        context.g_bCommandLineMode = false;
    }
    ~Shell()
    {
        std::fclose(context.consoleOut);
        // With an error_code, a folder that can't be removed doesn't throw out of the destructor,
        // which would end the program.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    bool LoadSimDatabase()
    {
        XdfCodec codec;
        int rc = codec.InitXDFFile(TARKON_SOURCE_DIR "/data/DataBase/Tarkon_Sim.xdf", TARKON_SOURCE_DIR "/data", "READ");
        // Reading is tried only after a successful open, while CloseFile runs in both cases. A
        // negative code from either step, or a missing device list, makes the load fail.
        if (rc >= 0)
            rc = codec.Read();
        codec.CloseFile();
        if (rc < 0 || !codec.GetDeviceList())
            return false;
        // Built while the codec still exists, since the codec is destroyed on return. The context
        // owns the new list, so device pointers found in it hold only as long as the context keeps
        // it.
        context.g_pDeviceList = std::make_unique<DeviceList>(codec.GetDeviceList());
        return true;
    }
    std::string File(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
};

void EbrEditorFirstPaint(benchmark::State& state)
{
    Shell shell;
    if (!shell.LoadSimDatabase()) {
        state.SkipWithError("the simulated board's database does not load");
        return;
    }
    DeviceInfo* tv2 = dialogs::FindDevice(shell.context.g_pDeviceList.get(), "TV-2");
    // Two blocks are needed because the loop selects index 1, the second one.
    if (!tv2 || tv2->GetlistControlEBR().size() < 2) {
        state.SkipWithError("TV-2 has no 64-row block");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        dialogwindows::CEBREditorDlg dialog(shell.context);
        dialogs::CEBREditorModel& model = dialog.Model();
        // The model gets its device, block and list of names before Initialise runs, as the dialog
        // is set up from a filled model here.
        model.m_strDeviceName = "TV-2";
        model.m_strEbrName = "EBR_A";
        model.ebrNames.Reset();
        // Names are added in the device's own order, so index 1 in the list is the device's second
        // block.
        for (const CControlEBRList& block : tv2->GetlistControlEBR())
            model.ebrNames.Add(block.GetName());
        model.ebrNames.Select(1);
        dialog.Initialise();
        model.ShowBlock(tv2);
        dialog.Grid()->Refresh();
        dialog.resize(900, 700);
        dialog.show();
        // repaint draws at once instead of queueing a paint event, and processEvents then handles
        // what show and resize left waiting. Both fall inside the timed iteration.
        dialog.repaint();
        QApplication::processEvents();
        rows = dialog.Grid()->Model().GetRowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(EbrEditorFirstPaint)->Unit(benchmark::kMillisecond);

constexpr std::size_t kTagBytes = 16u << 20;

// The TAG memory editor of a device with 16 MB of it: opened in the
// engine's way on a raw byte file, then the same bytes imported from a raw
// file (range 0) or from memory text (range 1).
void TagEditorSixteenMegabytes(benchmark::State& state)
{
    Shell shell;
    if (!shell.LoadSimDatabase()) {
        state.SkipWithError("the simulated board's database does not load");
        return;
    }
    DeviceInfo* sf256 = dialogs::FindDevice(shell.context.g_pDeviceList.get(), "SF-256");
    // The length is set in bits: 16,777,216 bytes * 8 = 134,217,728, which fits in 32 bits. It has
    // to match the files written below.
    sf256->SetARCHLength(static_cast<uint32_t>(kTagBytes * 8));
    std::string bytes(kTagBytes, '\0');
    // The shifted term adds one for every 4,096 bytes, so neighbouring stretches differ: byte 0 is
    // 0, while byte 4,096 is 1, because 4,096 * 131 has a low byte of 0.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 + (i >> 12));
    const std::string raw = shell.File("tag.bit"), text = shell.File("tag.mem");
    dialogs::WriteFileBytes(raw, bytes);
    // The text file is made from the same bytes as the raw one, so the two ranges differ in format
    // and not in content.
    dialogs::WriteFileBytes(text, dialogs::MemoryText(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), 16));
    const bool fromText = state.range(0) == 1;

    double openSeconds = 0;
    long grown = 0;
    for (auto _ : state) {
        // Taken anew in each iteration, so the growth reported is that of the last one and not a
        // sum.
        const long before = ResidentKb();
        // A clock of its own separates the opening from the import; the benchmark's timer covers
        // both.
        const auto start = std::chrono::steady_clock::now();
        dialogwindows::CTagMemoryDlg dialog(shell.context);
        dialog.Model().m_nMode = 2;
        dialog.Model().m_strDeviceName = "SF-256";
        dialog.Model().m_strDataFile = raw;
        dialog.Initialise();
        dialog.show();
        dialog.repaint();
        QApplication::processEvents();
        openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Answers the request for a file name with a ready path, so no file dialog waits for a
        // user. It must be set before the click. The captured strings are declared outside the
        // loop and outlive the dialog.
        dialog.choose = [&](const std::string&, const std::string&, bool) { return fromText ? text : raw; };
        // click emits the button's signal before it returns, so directly connected handlers have
        // run by the next line.
        dialog.Row().import->click();
        dialog.repaint();
        QApplication::processEvents();
        // Measured while the dialog is alive, so it covers what the opening and the import both
        // left resident.
        grown = ResidentKb() - before;
        // Keeps an import that lost or added bytes from being reported as a good time. Only the
        // length is compared, not the contents.
        if (dialog.Editor()->Model().GetDataLength() != static_cast<int>(kTagBytes))
            state.SkipWithError("the editor does not hold the 16 MB");
    }
    state.counters["open ms"] = openSeconds * 1000;
    state.counters["resident kB grown"] = static_cast<double>(grown);
    // Counts 16 MB per iteration although the time includes the opening as well, so the rate is
    // lower than that of the import alone.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTagBytes));
    state.SetLabel(fromText ? "import .mem" : "import .bit");
}
BENCHMARK(TagEditorSixteenMegabytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string ReadText(const std::string& path)
{
    // Binary mode keeps line ends as they are, which matters because the text is searched and
    // written back. A file that can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A download of the example chain whose U3 programs Control Register 0 on
// the "SIM" cable: the editor the run opens is answered by its Program
// button, the question after it by Yes. A 1 ms timer on the GUI thread
// records the longest time between its ticks from the start to the end.
void DownloadOpeningAnEditorLongestGap(benchmark::State& state)
{
    Shell shell;
    cablelink::ScopedEngine cable;
    const std::string source = TARKON_SOURCE_DIR, bin = TARKON_BIN_DIR;
    ::setenv("XDG_RUNTIME_DIR", shell.folder.c_str(), 1);
    shell.context.g_strStartDir = bin;
    shell.context.g_strDatabaseDir = bin + "/DataBase";
    tarkon::WriteProfileString(shell.context, "Port and Cable Setting", "Cable", "SIM");
    if (tarkon::LoadStartupDeviceDatabase(shell.context) != 0) {
        state.SkipWithError("the device database does not load");
        return;
    }
    std::string error;
    // The board is set for the whole process, not for this Shell, and is therefore taken away
    // again at the end.
    sim::SetCurrentBoard(sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error));
    std::string chain = ReadText(source + "/examples/chain.xcf");
    // The edited chain is saved in another folder, so the JEDEC file's relative name is replaced
    // by a full path. Only the first match of each text is replaced, so U3's operation must be the
    // first with that wording; a text not found leaves the chain unchanged.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"<File>u3.jed</File>",
                                                                     "<File>" + source + "/examples/u3.jed</File>"},
                                   {"<Operation>Erase,Program,Verify</Operation>",
                                    "<Operation>Program Control Register0</Operation>"}})
        if (chain.find(from) != std::string::npos)
            chain.replace(chain.find(from), from.size(), to);
    const std::string chainPath = shell.File("chain.xcf");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // frame opens it.
    std::ofstream(chainPath, std::ios::binary) << chain;

    tarkon::TarkonWidgetHost host(shell.context);
    chainwindows::ChainWindows program(shell.context);
    tarkon::CMainFrame frame(shell.context, host, program.Factory());
    // From here on the shell talks to the frame's interface instead of the recording one set by
    // Shell.
    shell.context.ui = &frame.Ui();
    frame.show();
    tarkon::CChildFrame* child = frame.OpenChainWindow(chainPath);
    auto* window = child ? child->findChild<chainwindows::ChainListWindow*>() : nullptr;
    if (!window || !window->View().m_pProject) {
        state.SkipWithError("the chain does not open");
        return;
    }
    // Answers what the run puts up, one step at a time outside the tick.
    QTimer answer;
    answer.setInterval(5);
    int editors = 0;
    // A QPointer turns null when its widget is deleted, so a later window that happens to get the
    // same address isn't taken for one already answered.
    QPointer<QWidget> answered; // each window once
    // A modal window runs an event loop of its own on this thread, which keeps firing this timer;
    // that is how a window can be answered while the code that opened it is still waiting.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == answered)
            return;
        // Noted before a button is looked for, so a window without a fitting button isn't tried
        // again while it remains the active one.
        answered = modal;
        if (auto* editor = qobject_cast<dialogwindows::CControlRegister0Dlg*>(modal)) {
            ++editors;
            // The click is queued for the next pass of the event loop. It may open another modal
            // window, and that one's loop should not run inside this handler. The shot is dropped
            // if the button is deleted first.
            QTimer::singleShot(0, editor->Row().write, &QPushButton::click);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Yes comes first, then the default button; a box with neither is left standing.
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                QTimer::singleShot(0, yes, &QAbstractButton::click);
            else if (QPushButton* button = box->defaultButton())
                QTimer::singleShot(0, button, &QPushButton::click);
        }
    });
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0, gap = 0;
        QTimer tick;
        tick.setInterval(1);
        // A blocked event loop delays the tick, so the distance between two ticks shows the pause.
        // Ticks at 1, 2 and 42 ms leave a gap of 40 ms.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gap = std::max(gap, now - last);
            last = now;
        });
        // Started before StartDownload with last at 0, so a pause inside that call counts too.
        clock.start();
        tick.start();
        answer.start();
        if (!window->StartDownload()) {
            state.SkipWithError("the download does not start");
            break;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The limit of 60 seconds ends the wait for a run that hangs. It is checked only between
        // calls of processEvents, so a handler that blocks can exceed it.
        while (window->RunActive() && std::chrono::steady_clock::now() < end)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        answer.stop();
        tick.stop();
        // Adds the stretch from the last tick to the end, which no tick measured.
        gap = std::max(gap, clock.nsecsElapsed() - last);
        if (window->RunActive()) {
            state.SkipWithError("the run did not end");
            break;
        }
        // With manual time the result is the longest gap and not the length of the download:
        // 12,000,000 ns are passed as 0.012 s. The counter below keeps the worst of all
        // iterations, while the reported time averages them.
        state.SetIterationTime(static_cast<double>(gap) / 1e9);
        longest = std::max(longest, static_cast<double>(gap) / 1e6);
    }
    state.counters["editors opened"] = editors;
    state.counters["longest gap ms"] = longest;
    // Cleared before closing, since a document marked as changed may bring up a question, and the
    // timer that answers windows has stopped.
    window->View().GetDocument().SetModifiedFlag(false);
    frame.CloseAllChainWindows();
    // The pointer leads into the frame, which is destroyed before the Shell because it was
    // declared later.
    shell.context.ui = nullptr;
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK(DownloadOpeningAnEditorLongestGap)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
