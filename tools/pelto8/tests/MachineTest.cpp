#include "tools/pelto8/Machine.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

using pelto8::Machine;
using pelto8::StepEnd;

class RecordingConsole : public pelto8::Console {
public:
    bool Input(std::uint32_t port, std::uint8_t& value) override
    {
        ports.push_back(port);
        if (inputs.empty())
            return false;
        value = inputs.front();
        inputs.pop_front();
        return true;
    }
    void Output(std::uint32_t port, std::uint8_t value) override { outputs.emplace_back(port, value); }
    void Trace(const std::string& text) override { trace += text; }
    void Note(const std::string& text) override { notes += text; }

    std::deque<std::uint8_t> inputs;
    std::vector<std::uint32_t> ports;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> outputs;
    std::string trace, notes;
};

// A machine whose PROM holds words from address 1, where execution begins.
Machine At1(std::vector<std::uint32_t> words, int stack = 16, int g = 8)
{
    words.insert(words.begin(), 0x3B000); // address 0: b to itself, never reached
    words.resize(512, 0);
    return Machine(std::move(words), stack, g);
}

TEST(Pelto8Machine, ArithmeticFlags)
{
    struct Case {
        const char* name;
        std::uint32_t word;
        int r1, r2, carry;
        int r1After, carryAfter, zeroAfter;
    };
    const Case cases[] = {
        {"sub R0,R0 of zero", 0x00000, 0, 0, 1, 0, 0, 1},
        {"cmpi below", 0x22105, 3, 0, 0, 3, 1, 0},
        {"cmpi equal", 0x22105, 5, 0, 1, 5, 0, 1},
        {"subc borrow", 0x04110, 0, 255, 1, 0, 1, 1},
        {"rolc top bit", 0x2810B, 0x80, 0, 0, 0, 1, 1},
        {"rorc carry in", 0x2810A, 0x01, 0, 1, 0x80, 1, 0},
        {"ror in place", 0x28108, 0x01, 0, 0, 0x80, 0, 0},
        {"addi overflow", 0x0A1FF, 1, 0, 0, 0, 1, 1},
        {"addc with carry", 0x0C110, 0x10, 0x20, 1, 0x31, 0, 0},
        {"xor to zero", 0x1C110, 0x5A, 0x5A, 1, 0, 1, 1},
        {"testi keeps Rd", 0x26180, 0x7F, 0, 0, 0x7F, 0, 1},
        {"mov keeps flags", 0x10110, 0, 9, 1, 9, 1, 0},
    };
    for (const Case& c : cases) {
        Machine m = At1({c.word});
        // The register under test is R0 for the first case, R1 elsewhere.
        const int rd = (c.word >> 8) & 0x1F;
        m.regfile[rd] = c.r1;
        m.regfile[2] = c.r2;
        m.carry = m.carry_o = c.carry;
        RecordingConsole console;
        EXPECT_EQ(m.exec_i(console, false), StepEnd::kGoOn) << c.name;
        EXPECT_EQ(m.regfile[rd], c.r1After) << c.name;
        EXPECT_EQ(m.carry, c.carryAfter) << c.name;
        EXPECT_EQ(m.zero, c.zeroAfter) << c.name;
        EXPECT_EQ(m.cpc, 2) << c.name;
    }
}

TEST(Pelto8Machine, BranchesCallsAndReturns)
{
    // 1: callnz +3 (to 4)   2: addi R1,1   3: b 0 (spin)
    // 4: setc               5: iret
    Machine m = At1({0x35003, 0x0A101, 0x3B000, 0x2C001, 0x3A000});
    RecordingConsole console;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(m.exec_i(console, false), StepEnd::kGoOn);
    EXPECT_EQ(m.cpc, 5);
    EXPECT_EQ(m.carry, 1);
    ASSERT_EQ(m.exec_i(console, false), StepEnd::kGoOn);
    // iret returns after the call and restores C and Z from their copies.
    EXPECT_EQ(m.cpc, 2);
    EXPECT_EQ(m.carry, 0);
    EXPECT_TRUE(m.callstack.empty());
    ASSERT_EQ(m.exec_i(console, false), StepEnd::kGoOn);
    ASSERT_EQ(m.exec_i(console, false), StepEnd::kGoOn);
    EXPECT_EQ(m.cpc, 3) << "an offset of 0 branches to itself";
    // A condition that does not hold goes on; bz with Z clear.
    Machine n = At1({0x30005});
    ASSERT_EQ(n.exec_i(console, false), StepEnd::kGoOn);
    EXPECT_EQ(n.cpc, 2);
}

TEST(Pelto8Machine, ReturnStackBounds)
{
    // call to itself, 17 deep with 16 entries.
    Machine m = At1({0x38000});
    RecordingConsole console;
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(m.exec_i(console, false), StepEnd::kGoOn) << i;
    EXPECT_EQ(m.exec_i(console, false), StepEnd::kStackOverflow);
    EXPECT_EQ(m.EndMessage(StepEnd::kStackOverflow), "stack overflow @pc = 0x1\n");
    Machine r = At1({0x39000});
    EXPECT_EQ(r.exec_i(console, false), StepEnd::kStackUnderflow);
    EXPECT_EQ(r.EndMessage(StepEnd::kStackUnderflow), "stack underflow @pc = 0x1\n");
}

TEST(Pelto8Machine, StopSignatureSeenAfterTheAddIsReduced)
{
    // R31 = 0xFF + 0xDF = 0x1DE: unreduced during its own step.
    Machine m = At1({0x0BFDF, 0x10000});
    m.regfile[31] = m.oregfile[31] = 0xFF;
    m.regfile[30] = 0xAD;
    m.regfile[29] = 0xBE;
    m.regfile[28] = 0xEF;
    m.regfile[27] = 42;
    RecordingConsole console;
    EXPECT_EQ(m.exec_i(console, false), StepEnd::kGoOn);
    EXPECT_EQ(m.exec_i(console, false), StepEnd::kStopped);
    EXPECT_EQ(m.ExitStatus(), 42);
}

TEST(Pelto8Machine, PortsAndScratchpad)
{
    // 1: lspi R3,R4   2: import R5,7   3: exporti R5,R3   4: ssp R5,31
    Machine m = At1({0x2E327, 0x2E539, 0x2E51A, 0x2E5FC}, 16, 16);
    m.regfile[14] = 0x01;
    m.regfile[4] = 0x20;
    m.xsp[0x120] = 0x99;
    RecordingConsole console;
    console.inputs = {0x1F};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(m.exec_i(console, false), StepEnd::kGoOn) << i;
    EXPECT_EQ(m.regfile[3], 0x99);
    EXPECT_EQ(console.ports, std::vector<std::uint32_t>{7});
    ASSERT_EQ(console.outputs.size(), 1u);
    EXPECT_EQ(console.outputs[0], std::make_pair(std::uint32_t{0x199}, std::uint8_t{0x1F}));
    EXPECT_EQ(m.xsp[31], 0x1F);
    // The next input finds no more.
    Machine e = At1({0x2E539});
    EXPECT_EQ(e.exec_i(console, false), StepEnd::kEndOfInput);
    EXPECT_EQ(e.EndMessage(StepEnd::kEndOfInput), "end of input at port #(7) @pc = 0x1\n");
}

TEST(Pelto8Machine, OutOfRangeEndsTheRun)
{
    // A scratchpad of 2^9 bytes reached with a 16-bit address.
    Machine m = At1({0x2E327}, 16, 9);
    m.regfile[14] = 0x02;
    RecordingConsole console;
    EXPECT_EQ(m.exec_i(console, false), StepEnd::kScratchpadOutOfRange);
    // A branch before address 0.
    Machine b = At1({0x3BFF0});
    ASSERT_EQ(b.exec_i(console, false), StepEnd::kGoOn);
    EXPECT_EQ(b.exec_i(console, false), StepEnd::kPcOutOfRange);
    EXPECT_NE(b.EndMessage(StepEnd::kPcOutOfRange).find("-15"), std::string::npos);
}

TEST(Pelto8Machine, TraceShowsWhatChanged)
{
    Machine m = At1({0x0A1FF, 0xFFFFFFFF});
    m.regfile[1] = m.oregfile[1] = 1;
    RecordingConsole console;
    ASSERT_EQ(m.exec_i(console, true), StepEnd::kGoOn);
    EXPECT_EQ(console.trace, "0x00001\t0x0A1FF\taddi \tR01,0xFF\n\tCY=1,\tZR=1,\tR01 = 0x00\n");
    console.trace.clear();
    ASSERT_EQ(m.exec_i(console, true), StepEnd::kGoOn);
    EXPECT_EQ(console.trace, "0x00002\t0x3FFFF\n");
    EXPECT_EQ(console.notes, "unknown instruction @pc = 0x2\nunknown instruction @pc = 0x2\n");
    EXPECT_EQ(m.cpc, 3);
}

} // namespace
