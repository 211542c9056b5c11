#pragma once

#include <memory>
#include <string>
#include <string_view>

// The instruction length a chain member given as an SVF or STAPL file
// declares: the number of its first "SIR" (SVF) or "IRSCAN" (STAPL)
// statement, or of the first code line after a statement that has none on
// its own line. -8 when the file cannot be opened, -1 when it has no such
// statement, kIRLengthTooLong when the number is beyond any device's
// (bkit::kMaxInstructionLength). Keywords inside comments do not count;
// lines of any length.
inline constexpr int kIRLengthTooLong = -2;
int ReadSVFInstructionLength(const std::string& path);
int ReadStaplInstructionLength(const std::string& path);

// The same length found as a text goes by in pieces (a file as it is
// written): Take gives true once the length is known; Result is the length
// the file would give, with -1 for none.
class InstructionLengthScan {
public:
    enum class Kind { Svf, Stapl };
    explicit InstructionLengthScan(Kind kind);
    ~InstructionLengthScan();
    InstructionLengthScan(const InstructionLengthScan&) = delete;
    InstructionLengthScan& operator=(const InstructionLengthScan&) = delete;

    bool Take(std::string_view text);
    // The length once the text has ended.
    int Result();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
