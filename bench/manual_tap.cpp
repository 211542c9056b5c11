// The manual TAP tools where a user waits, on the "SIM" cable of one
// 16,384-bit register: a shift by hand of the whole register (bit by bit,
// TDO read before each clock) against the SVF player's SDR of the same
// length (the whole scan at once), both per bit; and the Manual TAP
// Operations diagram repainted while a state button is held down.
#include <benchmark/benchmark.h>

#include <QMouseEvent>
#include <QTest>

#include <string>

#include "bench/ScanBench.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "sim/SimSession.h"
#include "stepper/TapBitDriver.h"
#include "stepper/TapDiagram.h"
#include "stepper/windows/TapDiagramView.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"

namespace {

constexpr int kBits = 16384;

// The board's register selected, the TAP in Run-Test/Idle.
void UseBoard(CInterface& cable)
{
    sim::SetCurrentBoard(scanbench::Board(kBits));
    fnSetCable("SIM");
    svfplayer::CablePort port(cable);
    svfplayer::PlayerHost host;
    svfplayer::SvfPlayer player(port, host, svfplayer::SvfStepperFlavour());
    player.Play("SIR 4 TDI (2);", svfplayer::PlayOptions{});
}

void ManualShift(benchmark::State& state)
{
    CInterface cable;
    UseBoard(cable);
    stepper::TapPadding padding;
    padding.drEnd = static_cast<int>(stepper::TapState::RunTestIdle);
    const std::string bits(kBits, '1');
    stepper::CTapDiagram diagram;
    for (auto _ : state) {
        stepper::CTapBitDriver driver(&cable, [&] { return padding; }, nullptr);
        diagram.ClockPath(stepper::TapState::RunTestIdle, stepper::TapState::ShiftDR,
                          [&](bool tms) { tms ? driver.ClockTMS1() : driver.ClockTMS0(); });
        driver.SetCurrentState(stepper::TapState::ShiftDR);
        benchmark::DoNotOptimize(driver.ShiftToEndState(kBits, bits));
    }
    state.SetItemsProcessed(state.iterations() * kBits);
    state.SetLabel("bits by hand");
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK(ManualShift)->Unit(benchmark::kMillisecond);

void PlayerSdr(benchmark::State& state)
{
    CInterface cable;
    UseBoard(cable);
    svfplayer::CablePort port(cable);
    svfplayer::PlayerHost host;
    svfplayer::SvfPlayer player(port, host, svfplayer::SvfStepperFlavour());
    player.Begin(svfplayer::PlayOptions{});
    const std::string sdr = "SDR 16384 TDI (" + std::string(kBits / 4, 'F') + ") TDO (" + std::string(kBits / 4, '0') +
                            ") MASK (" + std::string(kBits / 4, '0') + ");";
    for (auto _ : state)
        benchmark::DoNotOptimize(player.PlayText(sdr, 1));
    player.End(0);
    state.SetItemsProcessed(state.iterations() * kBits);
    state.SetLabel("bits of an SDR");
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK(PlayerSdr)->Unit(benchmark::kMillisecond);

// Shift-IR held down from Test-Logic-Reset: its preview path is painted
// over the grey lines on every repaint.
void DiagramRepaintWhileHeld(benchmark::State& state)
{
    stepper::CTapDiagramView view(203);
    view.resize(view.sizeHint());
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    stepper::CTapStateButton* held = view.Button(stepper::TapState::ShiftIR);
    QTest::mousePress(held, Qt::LeftButton);
    for (auto _ : state)
        view.repaint();
    QTest::mouseRelease(held, Qt::LeftButton);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DiagramRepaintWhileHeld)->Unit(benchmark::kMicrosecond);

} // namespace
