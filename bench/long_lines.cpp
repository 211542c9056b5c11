// A file of one line of a megabyte and some 300,000 colour blocks, in the
// text view of each program that shows one: qorEditor (a comparison listing
// of "+0"/"-1" pieces), SvfStepper (a scan's hex pairs with blanks) and
// StaplStepper (a DATA block's numbers). Each is timed from the open to
// the first paint, and for a key typed in the middle of the line to its
// repaint; a caret blink's repaint is counted (rows painted, pixels
// updated, colourings run), its time being the blink's period.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "base/PrivateTempDir.h"
#include "programs/editor/EditorDoc.h"
#include "programs/editor/windows/EditorView.h"
#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/windows/StaplStepperView.h"
#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "programs/svfstepper/windows/SvfStepperView.h"
#include "widgets/models/RecordingHost.h"
#include "widgets/models/TextEditor.h"

namespace {

// LONG_LINE_BYTES gives another length (to compare with a slower build).
std::size_t LineBytes()
{
    const char* given = std::getenv("LONG_LINE_BYTES");
    return given ? std::strtoul(given, nullptr, 10) : std::size_t{1} << 20;
}

bkit::PrivateTempDir& Folder()
{
    static bkit::PrivateTempDir dir("benchlonglines");
    return dir;
}

// head, then piece again and again up to a megabyte, then tail, as one line.
std::string WriteFile(const std::string& name, const std::string& head, const std::string& piece,
                      const std::string& tail)
{
    const std::string path = Folder().Path() + "/" + name;
    std::string line = head;
    while (line.size() + piece.size() + tail.size() <= LineBytes())
        line += piece;
    line += tail;
    std::ofstream(path, std::ios::binary) << line << "\r\n";
    return path;
}

const std::string& ListingFile()
{
    static const std::string path = WriteFile("long.out", "", "+0 -1 ", "");
    return path;
}
const std::string& SvfFile()
{
    static const std::string path = WriteFile("long.svf", "SDR 8 TDI (", "A5 ", ");");
    return path;
}
const std::string& StaplFile()
{
    static const std::string path = WriteFile("long.stp", "INTEGER D[1000000] = ", "12, ", "0;");
    return path;
}

// A program's view on its document, shown and given the focus.
struct Shown {
    widgets::RecordingHost host;
    std::shared_ptr<void> document;
    std::unique_ptr<widgets::CEditView> view;
};

using Opener = std::function<void(Shown&)>;

void OpenListing(Shown& s)
{
    auto doc = std::make_shared<editor::CTDoc>();
    std::string error;
    doc->OnOpenDocument(ListingFile(), ListingFile(), false, false, error);
    s.view = std::make_unique<editor::CTView>(doc, s.host);
    s.document = doc;
}
void OpenSvf(Shown& s)
{
    auto doc = std::make_shared<svfstepper::CSvfStepperDoc>();
    std::string error;
    doc->OnOpenDocument(SvfFile(), error);
    s.view = std::make_unique<svfstepper::CSvfStepperView>(doc, s.host);
    s.document = doc;
}
void OpenStapl(Shown& s)
{
    auto doc = std::make_shared<staplstepper::CStaplStepperDoc>();
    std::string error;
    doc->OnOpenDocument(StaplFile(), error);
    s.view = std::make_unique<staplstepper::CStaplStepperView>(doc, s.host);
    s.document = doc;
}

void Show(Shown& s)
{
    s.view->resize(1000, 700);
    s.view->show();
    (void)QTest::qWaitForWindowExposed(s.view.get());
    s.view->activateWindow();
    s.view->setFocus();
    QApplication::processEvents();
}

void Blocks(benchmark::State& state, Shown& s)
{
    std::vector<widgets::ColorBlock> blocks;
    const widgets::CTextBuffer* buffer = s.view->Editor().Buffer();
    buffer->Dialect().ScanLineColors(0, buffer->Line(0), &blocks);
    state.counters["line_bytes"] = static_cast<double>(buffer->GetLineLength(0));
    state.counters["blocks"] = static_cast<double>(blocks.size());
}

void FirstShow(benchmark::State& state, const Opener& open)
{
    for (auto _ : state) {
        Shown s;
        open(s);
        Show(s);
        s.view->viewport()->repaint();
        state.PauseTiming();
        Blocks(state, s);
        s.view.reset();
        state.ResumeTiming();
    }
}

void KeyInTheMiddle(benchmark::State& state, const Opener& open)
{
    Shown s;
    open(s);
    Show(s);
    widgets::TextEditor& editor = s.view->Editor();
    editor.PlaceCursor(widgets::TextPos{editor.GetLineLength(0) / 2, 0});
    s.view->viewport()->repaint();
    bool add = true;
    for (auto _ : state) {
        QTest::keyClick(s.view.get(), add ? Qt::Key_X : Qt::Key_Backspace);
        QApplication::processEvents();
        s.view->viewport()->repaint();
        add = !add;
    }
}

// The caret's own blinks, waited for: the rows each repaints, the area it
// updates and the colourings it runs (none: the line's layout is kept).
void CaretBlink(benchmark::State& state, const Opener& open)
{
    Shown s;
    open(s);
    Show(s);
    widgets::TextEditor& editor = s.view->Editor();
    editor.PlaceCursor(widgets::TextPos{editor.GetLineLength(0) / 2, 0});
    QApplication::processEvents();
    long long blinks = 0, rows = 0, colourings = 0, pixels = 0;
    for (auto _ : state) {
        const widgets::CTextView::PaintTally before = s.view->Tally();
        const long long runs = editor.ColouringRuns();
        QElapsedTimer waited;
        waited.start();
        while (s.view->Tally().paints == before.paints && waited.elapsed() < 3000)
            QTest::qWait(5);
        if (s.view->Tally().paints == before.paints) {
            state.SkipWithError("the caret did not blink (no focus?)");
            break;
        }
        ++blinks;
        rows += s.view->Tally().rows - before.rows;
        colourings += editor.ColouringRuns() - runs;
        const QRect r = s.view->Tally().lastRect;
        pixels += static_cast<long long>(r.width()) * r.height();
    }
    if (blinks > 0) {
        state.counters["rows_per_blink"] = static_cast<double>(rows) / static_cast<double>(blinks);
        state.counters["colourings_per_blink"] = static_cast<double>(colourings) / static_cast<double>(blinks);
        state.counters["pixels_per_blink"] = static_cast<double>(pixels) / static_cast<double>(blinks);
    }
}

} // namespace

BENCHMARK_CAPTURE(FirstShow, qoreditor_listing, Opener(OpenListing))->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(FirstShow, svfstepper_scan, Opener(OpenSvf))->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(FirstShow, staplstepper_data, Opener(OpenStapl))->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(KeyInTheMiddle, qoreditor_listing, Opener(OpenListing))->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(KeyInTheMiddle, svfstepper_scan, Opener(OpenSvf))->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(KeyInTheMiddle, staplstepper_data, Opener(OpenStapl))->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_CAPTURE(CaretBlink, qoreditor_listing, Opener(OpenListing))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(CaretBlink, svfstepper_scan, Opener(OpenSvf))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(CaretBlink, staplstepper_data, Opener(OpenStapl))->Unit(benchmark::kMillisecond)->Iterations(3);
