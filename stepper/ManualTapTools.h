#pragma once

// The rules of the Manual TAP Operations window's two tools without their
// windows: the Run-Test/Idle pulse tool (clocks or a timed strobe) and the
// register shift tool (a preset from the stepped statement, the shift log
// record).

#include <optional>
#include <string>

namespace stepper {

// ---- Run-Test/Idle ----

enum class WidthUnit { Micro, Milli, Seconds };

// What a "RUNTEST ..." statement presets: the clock count (the number just
// before "TCK") and a width in whole milliseconds (from "... SEC": rounded
// up, one more when exact, at least 1).
struct RunTestPreset {
    std::optional<int> clocks;
    std::optional<long> widthMs;
};
RunTestPreset ParseRunTestPreset(const std::string& line);

// The strobe's width as typed: only digits are taken. `fixed` is the text
// of its digits when it held anything else (the user checks it and tries
// again); otherwise the wait in milliseconds.
struct StrobeWidth {
    std::optional<std::string> fixed;
    float milliseconds = 0;
};
StrobeWidth ReadStrobeWidth(const std::string& text, WidthUnit unit);

inline constexpr const char* kStrobeFixMessage =
    "That doesn't look like a valid width.\nI'm going to try and fix it.\nPlease verify it and try again.";
inline constexpr const char* kLongStrobeQuestion = "This strobe will last over 10 minute.\nAre you sure you want this?";
inline constexpr float kLongStrobeMs = 600000;

// ---- Register shift ----

// What an "SIR ..." or "SDR ..." statement presets for its register: the
// bit count before "TDI", the TDI data (hex, blanks removed) and the
// expected "TDO(...)" and "MASK(...)" texts. Nothing for a line of the
// other register.
struct ShiftPreset {
    std::optional<int> bits;
    std::string data;
    std::string expectedTdo;
    std::string expectedMask;
};
std::optional<ShiftPreset> ParseShiftPreset(const std::string& line, bool instruction);

// One manual shift as the log records it ("SIR 8\tTDI (16) ..."): texts in
// hex, broken with "\r\n\t" after every 80 characters.
// SvfStepper's heading before each record: its number in the program's run.
std::string ShiftLogHeading(int entry);
std::string ShiftLogRecord(bool instruction, int bits, const std::string& tdiHex, const std::string& expectedTdo,
                           const std::string& expectedMask, const std::string& actualHex);

} // namespace stepper
