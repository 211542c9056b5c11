/*
 * The tests operate a simulated fuse array through JTAG as a programmer would: load an
 * instruction, scan its data, then wait. Results are checked twice over, by what the scans return
 * and by looking at the device's rows and counters. The fixture addresses U3 of the default board
 * and hides the two bypassed devices in its helpers; the tests without the fixture describe a
 * one-device board of their own. Erasing and programming leave the device busy, and an operation
 * started in that time is lost, so the waits between the scans are part of the sequence.
 */
#include <gtest/gtest.h>

#include "platform/system/Clock.h"
#include "sim/SimSession.h"
#include "SimTestUtil.h"

using sim::Bits;
using sim::BitsFromValue;
using namespace simtest;

namespace {

// The default board drives U3 (nearest TDO) with U1 and U2 in BYPASS.
class FuseDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        board = BoardFrom(sim::DefaultBoardText());
        ASSERT_TRUE(board);
        // Points into the chain that `board` owns, so it is valid only as long as the board.
        u3 = &board->Chain().Device(2);
        ASSERT_EQ(u3->Name(), "U3");
        Tms(board->Chain(), "111110");
    }

    // U3 takes the first 8 bits because it is nearest TDO; the 14 ones fill the instruction
    // registers of U1 and U2 with BYPASS.
    void Ir(uint32_t opcode) { ScanIr(board->Chain(), Concat({BitsFromValue(opcode, 8), Bits(14, 1)})); }

    // U3's register of `length` bits; returns what it captured.
    Bits Dr(const Bits& value)
    {
        // The 2 extra bits stand for the bypass bits of U1 and U2. Without them the value would
        // stop 2 places short of its position in U3 when the register updates.
        const Bits out = ScanDr(board->Chain(), Concat({value, Bits(2, 0)}));
        return Slice(out, 0, value.size());
    }

    // TMS stays low, so the TAP remains in Run-Test/Idle, where the clocks count towards the end
    // of an erase or a program.
    void Idle(int clocks)
    {
        for (int i = 0; i < clocks; ++i)
            board->Chain().Clock(false, false);
    }

    // This replaces the current instruction with STATUS, so a caller must load its own again
    // before the next data scan.
    uint32_t Status()
    {
        Ir(kStatus);
        return static_cast<uint32_t>(sim::BitsToValue(Dr(Bits(8, 0))));
    }

    static constexpr uint32_t kAddress = 0xE1, kProgram = 0xE2, kVerify = 0xE3, kSecure = 0xE4,
                              kStatus = 0xE5, kEnable = 0xE8, kErase = 0xED;

    std::unique_ptr<sim::SimBoard> board;
    sim::SimDevice* u3 = nullptr;
};

// The list holds an all-zero and an all-one row, and no two rows are equal, so a row written to or
// read from the wrong address shows up.
const uint32_t kRows[8] = {0x01234567, 0x89ABCDEF, 0xFFFF0000, 0x0000FFFF,
                           0xDEADBEEF, 0x00000000, 0xFFFFFFFF, 0x5A5AA5A5};

TEST_F(FuseDevice, EraseProgramVerifyAndReadBack)
{
    u3->SetFuseRow(3, BitsFromValue(0x12345678, 32)); // something to erase
    Ir(kEnable);
    Ir(kErase);
    // The few clocks of the status scan do not end the erase: bit 0 still reads busy.
    EXPECT_EQ(Status(), 0x01u);
    Idle(100);
    EXPECT_EQ(Status(), 0x00u);
    EXPECT_EQ(u3->FuseRows()[3], Bits(32, 1));

    // The address is loaded once, as 3 bits for 8 rows. Each program scan then moves on to the
    // next row, which is why the loop sends no addresses.
    Ir(kAddress);
    Dr(BitsFromValue(0, 3));
    Ir(kProgram);
    for (uint32_t row : kRows) {
        Dr(BitsFromValue(row, 32));
        // Each row needs its own wait; the next one would otherwise be counted in programsLost.
        Idle(100);
    }
    EXPECT_EQ(u3->Stats().programs, 8u);
    EXPECT_EQ(u3->Stats().programsLost, 0u);

    // Programming has moved the address on, so it returns to row 0 before the rows are read in the
    // same order.
    Ir(kAddress);
    Dr(BitsFromValue(0, 3));
    Ir(kVerify);
    for (uint32_t row : kRows)
        EXPECT_EQ(Dr(Bits(32, 0)), BitsFromValue(row, 32));
    EXPECT_EQ(u3->FuseRows()[4], BitsFromValue(0xDEADBEEF, 32));
}

TEST_F(FuseDevice, ProgrammingWhileBusyIsLost)
{
    Ir(kEnable);
    Ir(kErase);
    Ir(kProgram);
    // The row data is all zeros, so a program that took effect would be plain to see against the
    // erased ones.
    Dr(BitsFromValue(0, 32)); // no wait after the erase
    EXPECT_EQ(u3->Stats().programsLost, 1u);
    EXPECT_EQ(u3->FuseRows()[0], Bits(32, 1));
}

TEST_F(FuseDevice, ProgrammingNeverUnerasesAndNeedsEnable)
{
    Ir(kErase); // not in programming mode: nothing happens
    EXPECT_EQ(u3->Stats().erases, 0u);
    EXPECT_EQ(u3->Stats().programsLost, 1u); // the lost erase is counted
    Ir(kEnable);
    Ir(kProgram);
    Dr(BitsFromValue(0xFFFF00FF, 32));
    Idle(100);
    // The first program left the address at row 1; loading 0 again aims the second at the same
    // row.
    Ir(kAddress);
    Dr(BitsFromValue(0, 3));
    Ir(kProgram);
    Dr(BitsFromValue(0x0F0FFFFF, 32)); // programs more zeros into the same row
    Idle(100);
    // Programming can only turn ones into zeros, so the row is the AND of both values: 0xFFFF00FF
    // & 0x0F0FFFFF = 0x0F0F00FF.
    EXPECT_EQ(u3->FuseRows()[0], BitsFromValue(0x0F0F00FF, 32));
}

TEST_F(FuseDevice, SecurityHidesTheRowsUntilErase)
{
    u3->SetFuseRow(0, BitsFromValue(0x13572468, 32));
    Ir(kEnable);
    Ir(kSecure);
    EXPECT_TRUE(u3->Secured());
    Ir(kVerify);
    // Ones are shifted in and zeros come out, so the zeros are what the secured device captured.
    EXPECT_EQ(Dr(Bits(32, 1)), Bits(32, 0));
    Ir(kErase);
    Idle(100);
    EXPECT_FALSE(u3->Secured());
}

TEST_F(FuseDevice, ReadbackFaultFailsVerification)
{
    u3->SetFuseRow(0, BitsFromValue(0xF0F0F0F0, 32));
    u3->SetReadbackFault(true);
    Ir(kVerify);
    // The fault inverts bit 0 of what is read: 0xF0F0F0F0 becomes 0xF0F0F0F1. Reading needs no
    // programming mode, and after the reset the address is row 0.
    EXPECT_EQ(Dr(Bits(32, 0)), BitsFromValue(0xF0F0F0F1, 32));
}

TEST_F(FuseDevice, RowsSurvivePowerCycleProgrammingModeDoesNot)
{
    u3->SetFuseRow(2, BitsFromValue(0x00C0FFEE, 32));
    Ir(kEnable);
    ASSERT_TRUE(u3->ProgrammingMode());
    board->SetPowered(false);
    board->SetPowered(true);
    EXPECT_FALSE(u3->ProgrammingMode());
    EXPECT_EQ(u3->FuseRows()[2], BitsFromValue(0x00C0FFEE, 32));
}

// A board may start with rows programmed; the rows it does not list are erased.
TEST(FuseContents, TheListedRowsStartAsGivenTheOthersErased)
{
    auto board = BoardFrom(R"({ "devices": [ { "name": "F", "irLength": 4,
        "fuseArray": { "rows": 3, "width": 8, "addressLength": 2, "contents": ["0xA5", "0b00001111"] } } ] })");
    ASSERT_TRUE(board);
    const std::vector<Bits>& rows = board->Chain().Device(0).FuseRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], BitsFromValue(0xA5, 8));
    EXPECT_EQ(rows[1], BitsFromValue(0x0F, 8));
    EXPECT_EQ(rows[2], BitsFromValue(0xFF, 8));
}

// A scan captures before it updates. The third scan therefore still reads busy, its update ends
// the erase, and the fourth is the first to read 0.
TEST(FuseStatus, BusyClearsAfterStatusUpdates)
{
    auto board = BoardFrom(R"({ "devices": [ { "name": "F", "irLength": 4,
        "fuseArray": { "rows": 2, "width": 8, "addressLength": 1 },
        "status": { "length": 2, "busy": "0b11", "clearAfterUpdates": 3 },
        "instructions": [ { "name": "ERASE", "opcode": "0x1", "action": "erase" },
                          { "name": "STATUS", "opcode": "0x2", "register": "STATUS" } ] } ] })");
    sim::SimTapChain& chain = board->Chain();
    Tms(chain, "111110");
    ScanIr(chain, BitsFromValue(0x1, 4));
    ScanIr(chain, BitsFromValue(0x2, 4));
    EXPECT_EQ(ScanDr(chain, Bits(2, 0)), BitsFromValue(3, 2));
    EXPECT_EQ(ScanDr(chain, Bits(2, 0)), BitsFromValue(3, 2));
    EXPECT_EQ(ScanDr(chain, Bits(2, 0)), BitsFromValue(3, 2)); // the third update clears it
    EXPECT_EQ(ScanDr(chain, Bits(2, 0)), BitsFromValue(0, 2));
    // Run-Test/Idle clocks do not count here.
    EXPECT_FALSE(chain.Device(0).Busy());
}

// A device that is busy for a time ends it when the time has passed, clocked
// or not, as an SVF RUNTEST with a time and too few clocks expects.
TEST(FuseStatus, BusyEndsAfterItsTimeWhicheverComesFirst)
{
    // Installed before the board is made, so that the device measures its busy time on this clock.
    // It moves only through Advance, which makes the 5 ms exact.
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    auto board = BoardFrom(R"({ "devices": [ { "name": "F", "irLength": 4,
        "fuseArray": { "rows": 2, "width": 8, "addressLength": 1 },
        "status": { "length": 2, "busy": "0b11", "clearAfterClocks": 1000, "clearAfterSeconds": 0.005 },
        "instructions": [ { "name": "ERASE", "opcode": "0x1", "action": "erase" },
                          { "name": "STATUS", "opcode": "0x2", "register": "STATUS" } ] } ] })");
    sim::SimTapChain& chain = board->Chain();
    sim::SimDevice& f = chain.Device(0);
    Tms(chain, "111110");
    ScanIr(chain, BitsFromValue(0x1, 4));
    ASSERT_EQ(f.Stats().erases, 1u);
    ScanIr(chain, BitsFromValue(0x2, 4));
    EXPECT_EQ(ScanDr(chain, Bits(2, 0)), BitsFromValue(3, 2));
    // 4999 microseconds are one short of the 0.005 seconds, so the device must still be busy; the
    // next microsecond completes them.
    clock.Advance(std::chrono::microseconds(4999));
    EXPECT_EQ(ScanDr(chain, Bits(2, 0)), BitsFromValue(3, 2));
    clock.Advance(std::chrono::microseconds(1));
    EXPECT_EQ(ScanDr(chain, Bits(2, 0)), BitsFromValue(0, 2)) << "ready after 5 ms with a few clocks only";

    // An erase right away is accepted now, and the clocks can still end it first.
    ScanIr(chain, BitsFromValue(0x1, 4));
    EXPECT_EQ(f.Stats().erases, 2u);
    EXPECT_EQ(f.Stats().programsLost, 0u);
    EXPECT_TRUE(f.Busy());
    // No time passes here, so it is the 1000 clocks alone that end the second erase.
    Tms(chain, std::string(1000, '0'));
    EXPECT_FALSE(f.Busy());
}

} // namespace
