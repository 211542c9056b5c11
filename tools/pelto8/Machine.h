#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pelto8/Pelto8.h"

namespace pelto8 {

// What the processor's ports and trace are connected to.
class Console {
public:
    virtual ~Console() = default;
    // A value read from an input port; false when no more input can come.
    virtual bool Input(std::uint32_t port, std::uint8_t& value) = 0;
    virtual void Output(std::uint32_t port, std::uint8_t value) = 0;
    // Trace lines (standard output in the simulator).
    virtual void Trace(const std::string& text) = 0;
    // Notes on the run that go on (standard error in the simulator).
    virtual void Note(const std::string& text) = 0;
};

// How an execution step ended.
enum class StepEnd {
    kGoOn,
    kStopped,            // the stop signature: the status is R27
    kStackOverflow,
    kStackUnderflow,
    kPcOutOfRange,
    kScratchpadOutOfRange,
    kEndOfInput,
};

// The Pelto-8 processor state and one instruction's effect on it.
class Machine {
public:
    // An empty scratchpad is made with 2^pagepointer bytes of 0.
    Machine(std::vector<std::uint32_t> prom, int stacksize, int pagepointer, std::vector<std::uint8_t> scratchpad = {});

    StepEnd exec_i(Console& console, bool trace);
    // The message of a step that ended the run (empty for kGoOn, kStopped).
    std::string EndMessage(StepEnd end) const;
    int ExitStatus() const { return regfile[27] & 0xFF; }

    std::vector<std::uint32_t> prom;
    int cpc = 1; // execution begins at address 1
    // Registers hold the unreduced result of an add or subtract until the end
    // of the step, so that the stop signature sees what the program left.
    int regfile[kRegisterCount] = {};
    int oregfile[kRegisterCount] = {};
    int carry = 0, zero = 0, ie = 0;
    int carry_i = 0, zero_i = 0;
    int carry_o = 0, zero_o = 0;
    std::vector<int> callstack;
    int stacksize;
    int pagepointer;
    std::vector<std::uint8_t> xsp; // scratchpad of 2^pagepointer bytes

private:
    std::uint32_t Address(unsigned rb) const;
    StepEnd Transfer(const Fields& f, Console& console);
    StepEnd Branch(const Fields& f, bool& jumped);

    std::uint32_t m_badAddress = 0;
    std::uint32_t m_badPort = 0;
    int m_badPc = 0;
};

} // namespace pelto8
