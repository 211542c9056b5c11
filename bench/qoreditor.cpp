// What a qorEditor user waits for on large files (a 60 MB SVF file, a
// 200,000-line comparison listing, 16 MB in the hex editor): the open to
// the first painted window, the resident memory once it shows, and 1,000
// Page Downs through it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "base/PrivateTempDir.h"
#include "programs/editor/EditorDoc.h"
#include "programs/editor/windows/EditorView.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/HexEditorDialog.h"
#include "widgets/models/RecordingHost.h"
#include "widgets/models/TextEditor.h"

namespace {

bkit::PrivateTempDir& Folder()
{
    // The static object is built on the first call and destroyed at normal program exit, so the
    // three generators below share one folder and their files stay in place from one benchmark to
    // the next.
    static bkit::PrivateTempDir dir("benchqor");
    return dir;
}

// An SVF file of about 60 MB: scans with their data, runtests, comments.
const std::string& BigSvf()
{
    // The lambda runs once, on the first call. Later calls return the stored path without touching
    // the file, so whoever calls first pays for writing it.
    static const std::string path = [] {
        const std::string file = Folder().Path() + "/big.svf";
        std::ofstream out(file, std::ios::binary);
        const std::string data(120, 'F');
        std::size_t written = 0;
        // The size is tested before each line, so the file ends on a whole line and passes 60 MiB
        // by less than one line. The three kinds take turns: i = 0 gives a 264-byte SDR line whose
        // 120 hex digits make its 480 bits, i = 1 a RUNTEST, i = 2 an SIR.
        for (int i = 0; written < 60u * 1024 * 1024; ++i) {
            const std::string line = i % 3 == 0   ? "SDR 480 TDI (" + data + ") TDO (" + data + ");\r\n"
                                     : i % 3 == 1 ? "RUNTEST 100 TCK; // wait " + std::to_string(i) + "\r\n"
                                                  : "SIR 8 TDI (A5);\r\n";
            out << line;
            written += line.size();
        }
        // The stream is destroyed as the lambda returns, which flushes and closes the file before
        // a caller can use the path.
        return file;
    }();
    return path;
}

// A comparison listing of 200,000 lines: rows of fuses, some differing.
const std::string& BigListing()
{
    static const std::string path = [] {
        const std::string file = Folder().Path() + "/big.out";
        std::ofstream out(file, std::ios::binary);
        out << "// N => Verify fuse data in a.jed against [b.jed]\r\n";
        // Counting starts at 1 because the heading is the first line: 1 + 199,999 rows make
        // 200,000. Rows 97, 194 and so on differ, 2,061 of them.
        for (int i = 1; i < 200000; ++i)
            out << (i % 97 == 0 ? "0000000000-000000001111111111111111+1111111111\r\n"
                                : "0000000000000000000111111111111111111111111111\r\n");
        return file;
    }();
    return path;
}

const std::string& BigBinary()
{
    static const std::string path = [] {
        const std::string file = Folder().Path() + "/big.bin";
        std::ofstream out(file, std::ios::binary);
        std::string block(1 << 16, '\0');
        // The cast keeps the low byte, so i = 37 gives 259 - 256 = 3. As 7 is odd, the pattern
        // runs through all 256 byte values before it repeats.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 7);
        // 256 blocks of 65,536 bytes make 16 MiB.
        for (int i = 0; i < 256; ++i)
            out << block;
        return file;
    }();
    return path;
}

double ResidentMb()
{
    // The second number in statm is the resident set in pages, turned into megabytes for pages of
    // 4,096 bytes: 25,600 pages give 100. A file that can't be opened or parsed gives 0.
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// A data file in a view, painted once.
struct TextWindow {
    explicit TextWindow(const std::string& path)
    {
        std::string error;
        document->OnOpenDocument(path, path, false, true, error);
        view = std::make_unique<editor::CTView>(document, host);
        view->resize(1000, 700);
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
        // Grabbing the viewport renders it before the constructor returns, so a finished
        // TextWindow has been painted.
        benchmark::DoNotOptimize(view->viewport()->grab());
    }
    // Members are destroyed in reverse order, so the view goes before the document and the host it
    // was built on. Keep it declared last.
    widgets::RecordingHost host;
    std::shared_ptr<editor::CTDoc> document = std::make_shared<editor::CTDoc>();
    std::unique_ptr<editor::CTView> view;
};

void OpenToFirstPaint(benchmark::State& state, const std::string& (*file)())
{
    // Writes the file, if that is still to be done, before the memory baseline and the timed loop,
    // so neither includes its generation.
    file();
    const double before = ResidentMb();
    double shown = 0;
    for (auto _ : state) {
        // The window lives for one iteration, so its destruction is timed along with the opening.
        TextWindow w(file());
        // Read while the window still exists. The baseline is not renewed, so after several
        // iterations this also holds whatever memory the earlier ones left resident.
        shown = ResidentMb() - before;
    }
    state.counters["rss_mb"] = shown;
}
BENCHMARK_CAPTURE(OpenToFirstPaint, Svf60MB, &BigSvf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(OpenToFirstPaint, Listing200k, &BigListing)->Unit(benchmark::kMillisecond)->Iterations(2);

void ThousandPageDowns(benchmark::State& state, const std::string& (*file)())
{
    // Opened once outside the loop, so only the paging is timed.
    TextWindow w(file());
    for (auto _ : state) {
        // Each iteration goes back to the start; otherwise the second would begin where the first
        // stopped and page through other text.
        w.view->OnCommand(widgets::textcmd::kTextBegin);
        for (int i = 0; i < 1000; ++i) {
            w.view->OnCommand(widgets::textcmd::kPageDown);
            // No event loop runs between the commands, so this grab is what makes each page get
            // drawn.
            benchmark::DoNotOptimize(w.view->viewport()->grab());
        }
    }
}
BENCHMARK_CAPTURE(ThousandPageDowns, Svf60MB, &BigSvf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(ThousandPageDowns, Listing200k, &BigListing)->Unit(benchmark::kMillisecond)->Iterations(3);

void HexEditorOpenToFirstPaint(benchmark::State& state)
{
    BigBinary();
    const double before = ResidentMb();
    double shown = 0;
    for (auto _ : state) {
        widgets::RecordingHost host;
        widgets::CHexEditorDlg dialog(host, widgets::HexEditorTexts{});
        dialog.SetModeless(false);
        dialog.resize(800, 600);
        dialog.show();
        // The file is loaded into a dialog already shown, and the grab after it draws the loaded
        // state.
        dialog.Load(BigBinary());
        benchmark::DoNotOptimize(dialog.grab());
        shown = ResidentMb() - before;
    }
    state.counters["rss_mb"] = shown;
}
BENCHMARK(HexEditorOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(2);

void HexEditorThousandPageDowns(benchmark::State& state)
{
    widgets::RecordingHost host;
    widgets::CHexEditorDlg dialog(host, widgets::HexEditorTexts{});
    dialog.SetModeless(false);
    dialog.resize(800, 600);
    dialog.show();
    dialog.Load(BigBinary());
    widgets::CHexEditCtrl& hex = dialog.HexEdit().Editor();
    hex.setFocus();
    for (auto _ : state) {
        // Returns to the start, so that both iterations page over the same bytes.
        QTest::keyClick(&hex, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 1000; ++i) {
            QTest::keyClick(&hex, Qt::Key_PageDown);
            benchmark::DoNotOptimize(hex.viewport()->grab());
        }
    }
    // Read after the last iteration, this tells how far the Page Downs went, so keys that moved
    // nothing would show in the result.
    state.counters["top_byte"] = hex.Model().TopIndex();
}
BENCHMARK(HexEditorThousandPageDowns)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
