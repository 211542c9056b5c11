#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/jtag/TapGraph.h"

class CInterface;

namespace stepper {

using platform::jtag::TapState;

// Where a manual shift takes its padding: the header and trailer counts
// of the run (StaplStepper: PRE/POST; SvfStepper: its player's HDR, HIR,
// TDR and TIR), their bits where the run holds them (bit k, the k-th
// shifted, at bit 7 - k % 8 of byte k / 8; empty: 0s for DR and 1s for
// IR), and the states a shift ends in (TapState numbering; -1 none).
struct TapPadding {
    int drHeader = 0, irHeader = 0, drTrailer = 0, irTrailer = 0;
    std::vector<uint8_t> drHeaderBits, irHeaderBits, drTrailerBits, irTrailerBits;
    int drEnd = -1, irEnd = -1;
};

// The TMS levels from Exit1 of the shifted register (DR or IR) to a shift's
// end state (Test-Logic-Reset, Run-Test/Idle, a Shift or Pause state);
// null for another state.
const char* ShiftEndMove(TapState end, bool dr);

// The manual TAP tools' way to the cable: one TCK at a time with TMS or TDI
// set, a TDO sample, and register shifts padded with the run's header and
// trailer bits. Without a cable object every clock does nothing and every
// sample reads 0. Nothing is flushed except after an end-state move.
class CTapBitDriver {
public:
    using Source = std::function<TapPadding()>;
    using Box = std::function<void(const std::string&)>;

    // The counts are taken now; the padding bits at each shift and the end
    // states at each ShiftToEndState.
    CTapBitDriver(CInterface* cable, Source padding, Box box);
    virtual ~CTapBitDriver() = default;

    void ClockTMS1();
    void ClockTMS0();
    void ClockTDI1();
    void ClockTDI0();
    void ClockTDI1Exit();
    void ClockTDI0Exit();
    bool SampleTDO() const;

    // The shift starts here: Shift-DR or Shift-IR picks the register; the
    // state the TAP is left in after a shift.
    void SetCurrentState(std::optional<TapState> state) { m_current = state; }
    std::optional<TapState> CurrentState() const { return m_current; }
    std::optional<TapState> DrEndState() const { return m_drEnd; }
    std::optional<TapState> IrEndState() const { return m_irEnd; }

    // The rightmost n characters of `input` are shifted, rightmost first;
    // the captured text has the first TDO sample at its right end. A too
    // short input (or, for the two that leave the Shift state, fewer than
    // one bit) is said through the box and gives an empty text.
    std::string ShiftToEndState(int n, const std::string& input);
    std::string ShiftAndExit(int n, const std::string& input);
    std::string ShiftNoExit(int n, const std::string& input);

    static constexpr const char* kTooShort =
        "Error: Can't load more bits than input string length or fewer than 1 bit.";

private:
    void Pulse(unsigned char pin, unsigned char level);
    void Data(char c, bool exit);
    // The state after the last bit of a shift left Shift-DR or Shift-IR.
    void LeftForExit1();
    bool Start(int n, const std::string& input, bool exiting);
    bool DrShift() const { return m_current == TapState::ShiftDR; }
    bool HasTrailer() const;
    void Header(const TapPadding& bits);
    void Trailer(const TapPadding& bits, bool exit);
    std::string ShiftData(int n, const std::string& input, bool exit);

    CInterface* m_cable;
    Source m_source;
    Box m_box;
    TapPadding m_counts;
    std::optional<TapState> m_drEnd, m_irEnd, m_current;
};

} // namespace stepper
