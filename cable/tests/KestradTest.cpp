// The Kestrad unit on the download cable and its handshake port.

#include "cable/tests/CableFixture.h"

#include "cable/CInterface.h"
#include "sim/SimKestrad.h"

namespace cabletest {
namespace {

// Each test runs twice, and the parameter goes to fnSetOS: false for the direct port path, true
// for the queued one.
class Kestrad : public CableTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        CableTest::SetUp();
        // This value lives outside the fixture's objects, so it is cleared before and after each
        // test; otherwise one test's detection would carry over into the next.
        USE_KESTRAD_PROGRAMMER = 0;
        unit = std::make_shared<sim::SimKestrad>(kKestradIdentification);
        board->SetResponder(unit);
        handshake = std::make_shared<sim::SimHandshakePort>();
        platform::LptGateSetIoSpace(handshake);
        UseParallel("BRENVOK");
        ci = std::make_unique<CInterface>();
        fnSetOS(GetParam());
    }
    void TearDown() override
    {
        // The interface goes first, while the cable and board it works on are still set up.
        ci.reset();
        USE_KESTRAD_PROGRAMMER = 0;
        CableTest::TearDown();
    }

    std::shared_ptr<sim::SimKestrad> unit;
    std::shared_ptr<sim::SimHandshakePort> handshake;
    std::unique_ptr<CInterface> ci;
};

INSTANTIATE_TEST_SUITE_P(DirectAndQueued, Kestrad, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Queued" : "Direct"; });

TEST_P(Kestrad, TheUnitAnswersItsDetection)
{
    EXPECT_EQ(ci->AutodetectKestrad(), 1);
    EXPECT_TRUE(ci->KestradDetected());
    EXPECT_EQ(USE_KESTRAD_PROGRAMMER, 1);
    EXPECT_TRUE(State().kestradUnit);
    EXPECT_EQ(ci->KestradLevelA(), 0) << "the levels from before the detection";
    EXPECT_EQ(ci->KestradLevelB(), 0);
}

TEST_P(Kestrad, OnlyADetectedUnitSwitchesTheEngineOver)
{
    struct Case {
        const char* name;
        std::shared_ptr<sim::PinResponder> responder;
    };
    // With no responder the board's ordinary TAP chain is what answers, so the second case shows
    // that a plain chain is not taken for the unit.
    const Case cases[] = {
        {"another identification", std::make_shared<sim::SimKestrad>("11111111000000001111111100000000")},
        {"no unit: the TAP chain", nullptr},
    };
    for (const Case& c : cases) {
        board->SetResponder(c.responder);
        // 7 is a value the detection never leaves behind here, so reading 0 afterwards proves that
        // the failed attempt wrote it.
        USE_KESTRAD_PROGRAMMER = 7;
        EXPECT_EQ(ci->AutodetectKestrad(), 0) << c.name;
        EXPECT_EQ(USE_KESTRAD_PROGRAMMER, 0) << c.name << ": cleared when the attempt began, not set";
        EXPECT_FALSE(State().kestradUnit) << c.name;
        // 0 is also the result of a command echoed correctly, so a caller cannot tell from it
        // whether a command was sent.
        EXPECT_EQ(ci->CommandKestrad("10000000"), 0) << "the controls do nothing now";
    }
}

TEST_P(Kestrad, CommandsAreEchoedAndAnswersRead)
{
    ASSERT_EQ(ci->AutodetectKestrad(), 1);
    EXPECT_EQ(ci->CommandKestrad("10110010"), 0);
    EXPECT_EQ(unit->Commands(), (std::vector<std::string>{"10110010"}));
    // A faulty echo turns the result from 0 into 1; the command itself is still made.
    unit->SetEchoFault(3);
    EXPECT_EQ(ci->CommandKestrad("01001101"), 1) << "one bit not echoed";
    unit->SetAnswer("01101001");
    // Eight answer characters and a terminator; a shorter buffer would leave no room for the end
    // of the string.
    char answer[9] = {};
    EXPECT_EQ(ci->ReadKestrad(answer), 0);
    EXPECT_STREQ(answer, "01101001");
}

TEST_P(Kestrad, SupplySwitching)
{
    ASSERT_EQ(ci->AutodetectKestrad(), 1);
    // 6 has bits 1 and 2 set. Bit 1 decides, so the command starts with 0, level A becomes 1 and
    // level B stays 0. The value 4 below has bit 2 alone and gives a command starting with 1.
    EXPECT_EQ(ci->SwitchKestradVcc(6), 0);
    ASSERT_EQ(unit->Commands().size(), 1u);
    EXPECT_EQ(unit->Commands()[0], "00000000") << "bit 1 wins: the first character is 0";
    EXPECT_EQ(ci->KestradLevelA(), 1);
    EXPECT_EQ(ci->KestradLevelB(), 0);
    EXPECT_TRUE(unit->Prog()) << "the unit's controls follow the levels";

    const auto waited = Clock().BusyWaited();
    // With bit 0 alone both levels drop without a command to the unit, so the command count stays
    // at 1 and 6 ms of waiting are all that shows on the clock.
    EXPECT_EQ(ci->SwitchKestradVcc(1), 0);
    EXPECT_EQ(unit->Commands().size(), 1u) << "no command";
    EXPECT_EQ(ci->KestradLevelA(), 0);
    EXPECT_EQ(ci->KestradLevelB(), 0);
    EXPECT_EQ(Clock().BusyWaited() - waited, std::chrono::milliseconds(6));
    EXPECT_EQ(ci->SwitchKestradVcc(4), 0);
    EXPECT_EQ(unit->Commands().back()[0], '1');
}

TEST_P(Kestrad, TheHandshakeWaitEnds)
{
    handshake->SetStatus(0x00);
    // A status that is already clear still costs one round: one write of 0 to the command port and
    // one second of sleep.
    EXPECT_EQ(ci->WaitHP(5), 0x00);
    EXPECT_EQ(handshake->CommandWrites(), (std::vector<uint8_t>{0}));
    EXPECT_EQ(Clock().Slept(), std::chrono::seconds(1));
    EXPECT_EQ(ci->WaitHP(0), 0) << "nothing to wait for";

    // A handshake that never clears stops at the time-out, busy bit still set.
    handshake->SetStatus(0x41);
    // The time-out counts rounds of a second each: three more writes bring the total from 1 to 4,
    // and the time slept goes from 1 s to 4 s.
    ci->SetHandshakeTimeout(3);
    EXPECT_EQ(ci->WaitHP(5), 0x41);
    EXPECT_EQ(handshake->CommandWrites().size(), 4u);
    EXPECT_EQ(Clock().Slept(), std::chrono::seconds(4));

    handshake->ClearBusyAfter(2);
    ci->SetHandshakeTimeout(60);
    // Here the wait ends because bit 0x40 clears, well inside the 60 rounds. The remaining 0x01
    // does not hold it up and is returned as part of the status.
    EXPECT_EQ(ci->WaitHP(9), 0x01);
}

TEST_P(Kestrad, HandshakeAndPartnerLine)
{
    handshake->SetStatus(0x5A);
    // The starting value 0xEE shows that the call really stores a 0.
    unsigned char out = 0xEE;
    EXPECT_EQ(ci->AutoDetectHP(&out), 0x5A);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(handshake->CommandWrites(), (std::vector<uint8_t>{0, 0}));
    ci->Setport(platform::kHandshakeCommandPort, 7);
    EXPECT_EQ(handshake->CommandWrites().back(), 7);

    ASSERT_EQ(ci->GetPortAddr(nullptr, nullptr), kCableOk);
    unit->SetLine({false, true});
    EXPECT_EQ(ci->AutoDetectPC(nullptr), 0) << "the partner's line rose";
    // A line that stays high has no rise to find and gives 0xFF, so 0 is the result that means the
    // partner was seen.
    unit->SetLine({true});
    EXPECT_EQ(ci->AutoDetectPC(nullptr), 0xFF);
}

TEST_P(Kestrad, WaitPcSendsTheBitsOnQoren)
{
    std::shared_ptr<sim::SimParallelPort> port = sim::AttachedPort();
    port->SetWriteLog(true);
    EXPECT_EQ(ci->WaitPC(0xA5), 0);
    // Every write to the data register adds a character, so the comparison also demands exactly
    // eight such writes, one per bit.
    std::string levels;
    for (const auto& w : port->WriteLog())
        if (w.reg == platform::PortRegister::Data)
            levels += (w.value & kPinQoren) ? '1' : '0';
    EXPECT_EQ(levels, "10100101") << "bit 0 first";
}

// On a USB cable the handshake status is read from the INIT line after a
// power query, and Setport's PROG pulses end with the outputs released;
// both calls belong to the EZ-USB cable alone.
class KestradOnUsb : public CableTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KestradOnUsb, HandshakeReadingsAndPortWrites)
{
    const bool ftdi = GetParam();
    OpenUsb(ftdi);
    auto handshake = std::make_shared<sim::SimHandshakePort>();
    // The port is attached although neither cable should use it: a stray write would then be
    // recorded and fail the checks for an empty list.
    platform::LptGateSetIoSpace(handshake);
    handshake->SetStatus(0x00);
    board->SetInitnFault(sim::SimBoard::InitnFault::StuckHigh); // the unit holds INIT high
    CInterface ci;
    const platform::usblink::LibraryStats& stats = platform::usblink::Stats();
    // Opening the cable may already have made queries, so the test counts from here.
    const uint64_t queries = stats.powerQueries;
    unsigned char out = 0xEE;
    const unsigned char status = ci.AutoDetectHP(&out);
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(handshake->CommandWrites().empty()) << "the handshake port is not used";
    EXPECT_EQ(stats.powerQueries - queries, ftdi ? 0u : 2u) << "a power query before each of the two readings";
    if (!ftdi) {
        EXPECT_EQ(status, 0xFF) << "eight readings of INIT";
    }

    const uint64_t released = stats.triStates;
    ci.Setport(platform::kHandshakeCommandPort, 2);
    EXPECT_EQ(stats.triStates, released) << "only 1 and 3 pulse PROG";
    // One release of the outputs per pulse, so the two values add 2 on the EZ-USB cable and
    // nothing on FTDI.
    for (unsigned char value : {1, 3})
        ci.Setport(platform::kHandshakeCommandPort, value);
    EXPECT_EQ(stats.triStates - released, ftdi ? 0u : 2u);
    EXPECT_TRUE(handshake->CommandWrites().empty());
}

INSTANTIATE_TEST_SUITE_P(Cables, KestradOnUsb, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Ftdi" : "EzUsb"; });

} // namespace
} // namespace cabletest
