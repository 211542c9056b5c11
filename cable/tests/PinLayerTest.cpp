/*
 * Drives the cable's pin calls and checks what comes out at the port. Tests opened with
 * UseRecording compare the exact bytes gathered in the fixture's writes list; the others mostly
 * look at the simulated chain, through its rising edges, its trace or the IDCODE it shifts out.
 * The pin calls share one image of the data byte, so a byte on the port also carries levels set by
 * earlier calls. On the queued path writes and samples wait in a queue, so those tests call
 * fnSetBufferAcess or read_buff before they judge the result.
 */
#include "cable/tests/CableFixture.h"

namespace cabletest {
namespace {

using platform::PortRegister;

class PinLayer : public CableTest {
protected:
    // Drops the writes to other registers and keeps the order of the rest, so a test can compare
    // the data bytes alone even when a call also touches the control port.
    std::vector<uint8_t> DataWrites() const
    {
        std::vector<uint8_t> out;
        for (const auto& w : writes)
            if (w.reg == PortRegister::Data)
                out.push_back(w.value);
        return out;
    }
};

TEST_F(PinLayer, OneTckAtFullSpeedIsOneHighAndOneLowWrite)
{
    UseRecording("BRENVOK");
    // SetBit changes the image without a write, so the two bytes below both come from fnTClock:
    // 0x06 is TMS (0x04) with TCK (0x02) high, 0x04 is the same TMS with TCK low again.
    SetBit(kPinTms, 1);
    fnTClock();
    EXPECT_EQ(DataWrites(), (std::vector<uint8_t>{0x06, 0x04}));
    EXPECT_EQ(fnGetTCKDelay(), 1);
    EXPECT_EQ(Chain().RisingEdges(), 1u);
}

TEST_F(PinLayer, OneTckAt100kHzIsStretchedByPortWrites)
{
    UseRecording("BRENVOK");
    fnSetFrequency(100.0f);
    fnTClock();
    // The slower clock is made of repeated bytes, not of a wait: 11 + 1 + 12 + 2 = 26 writes for
    // one pulse. The chain must still see a single rising edge, since repeating a level makes no
    // new edge.
    std::vector<uint8_t> want(11, 0x00);   // low n = 11 times
    want.push_back(0x00);                  // low (TCK delay 2) - 1 times
    want.insert(want.end(), 12, 0x02);     // high n + 1 times
    want.insert(want.end(), 2, 0x00);      // low once, then (delay - 1) more
    EXPECT_EQ(DataWrites(), want);
    EXPECT_EQ(fnGetTCKDelay(), 2);
    EXPECT_EQ(Chain().RisingEdges(), 1u);
}

TEST_F(PinLayer, PelmorTckSequenceUsesItsOwnBits)
{
    // The wiring of the simulated board has to match the cable named in the next line, as the two
    // cables put the signals on different data bits.
    board->Cable().wiring = sim::CableWiring::Pelmor;
    UseRecording("PELMOR");
    SetPin(kPinTdi, 1);
    fnTClock();
    // The first 0x02 is SetPin raising TDI; the clock adds 0x03 and 0x02. TCK is therefore bit
    // 0x01 on this cable, where BRENVOK has TDI.
    EXPECT_EQ(DataWrites(), (std::vector<uint8_t>{0x02, 0x03, 0x02}));
}

TEST_F(PinLayer, SetBitDefersToTheNextWrite)
{
    UseRecording("BRENVOK");
    SetBit(kPinTdi, 1);
    EXPECT_TRUE(writes.empty());
    // SetPin sends the whole image, so the TDI bit left by SetBit (0x01) goes out together with
    // TMS (0x04) as 0x05, in one write.
    SetPin(kPinTms, 1);
    EXPECT_EQ(DataWrites(), (std::vector<uint8_t>{0x05}));
}

TEST_F(PinLayer, PelmorTrstAndProgGoToTheInvertedControlPort)
{
    board->Cable().wiring = sim::CableWiring::Pelmor;
    UseRecording("PELMOR");
    // Sets the starting value of the control byte without writing it; the count of one write after
    // SetPin depends on that. From 0x09, raising TRST gives 0x08 and raising QOREN gives 0x00, so
    // a high level is a cleared bit here.
    fnSetPelmorPin(0x09);
    SetPin(kPinTrst, 1);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].reg, PortRegister::Control);
    EXPECT_EQ(writes[0].value, 0x08);
    SetPin(kPinQoren, 1);
    EXPECT_EQ(writes.back().value, 0x00);
    writes.clear();
    SetPin(kPinCableEn, 1);
    EXPECT_TRUE(writes.empty()) << "the PELMOR cable has no cable-enable line";
}

TEST_F(PinLayer, CodesOutsideThePinTableAreIgnored)
{
    UseRecording("BRENVOK");
    for (unsigned char code : {0x00, 0x03, 0x80, 0xFF}) {
        SetPin(code, 1);
        SetBit(code, 1);
    }
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(fnGetqorPin(), 0);
    // A code that is in the table still works afterwards, and the byte is 0x40 alone: none of the
    // ignored codes left a bit behind in the image.
    SetPin(kPinTdoDrive, 1);
    EXPECT_EQ(DataWrites(), (std::vector<uint8_t>{0x40}));
}

TEST_F(PinLayer, EzUsbPinBitsFollowTheCableFirmware)
{
    // One firmware name with the port bits expected for it. The same pin call has to set a
    // different bit for each, for example TDI is 0x01 on the first and 0x20 on the last.
    struct Case {
        const char* firmware;
        uint8_t tdi, tck, tms;
    };
    const Case cases[] = {{"EXUSB-FX2", 0x01, 0x02, 0x04}, {"USBFX2", 0x08, 0x01, 0x04}, {"USBISP", 0x20, 0x10, 0x40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        // A new engine and fresh USB libraries for each firmware keep pin levels and the firmware
        // kind of the previous pass out of this one.
        NewEngine();
        ResetUsbLibraries();
        EzUsbBus().SetFirmware(c.firmware);
        OpenEzUsb();
        Chain().SetTracing(true);
        // Opening the cable may clock the chain, so the trace is emptied here; its first edge is
        // then the one made by raising TCK below.
        Chain().ClearTrace();
        SetPin(kPinTdi, 1);
        SetPin(kPinTms, 1);
        // Both levels must be in the image at once: 0x01 | 0x04 = 0x05 for the first firmware,
        // 0x60 for the last.
        EXPECT_EQ(fnGetqorPin(), c.tdi | c.tms);
        SetPin(kPinTck, 1);
        SetPin(kPinTck, 0);
        ASSERT_FALSE(Chain().Trace().empty());
        // The image alone would not show that the bits reach the right lines. The chain samples
        // TMS and TDI at the rising edge of TCK, so finding both high there proves all three bits.
        const sim::TraceEdge& edge = Chain().Trace().front();
        EXPECT_TRUE(edge.rising);
        EXPECT_TRUE(edge.tms);
        EXPECT_TRUE(edge.tdi);
    }
    // A firmware of no known kind has no pin bits to drive: the cable is refused.
    NewEngine();
    ResetUsbLibraries();
    EzUsbBus().SetFirmware("EZUSB-9");
    // The log has to be named before EnableUsb, because the two lines checked below are written
    // while the cable is being opened.
    fnSetLogFileName(LogPath().c_str());
    EXPECT_EQ(EnableUsb("EzUSB-0"), kCableLibraryFailed);
    EXPECT_FALSE(fnGetUSBSupport());
    EXPECT_EQ(ReadFile(LogPath()), "USB V2.0 detected.\n\nUSB Error Get Version.\n");
}

TEST_F(PinLayer, SignalSettersDriveOnlyLevels)
{
    UseRecording("BRENVOK");
    jtagSetTDI(DONTCARE);
    jtagSetTDI(ABSENT);
    EXPECT_TRUE(writes.empty());
    // DONTCARE and ABSENT cause no write, yet the setter still records the last value it was given
    // as the level of the line.
    EXPECT_EQ(State().levelTdi, ABSENT);
    jtagSetTRST(HIGH);
    EXPECT_EQ(DataWrites(), (std::vector<uint8_t>{0x10}));
}

TEST_F(PinLayer, QorenLevelIsTraced)
{
    UseRecording("BRENVOK");
    fnSetLogFileName(LogPath().c_str());
    fnSetContinueOnError(1);
    jtagSetQorEN(HIGH);
    jtagSetQorEN(LOW);
    jtagSetPROG(HIGH);
    EXPECT_EQ(ReadFile(LogPath()), "QOREN HIGH\nQOREN LOW\n");
    // PROG drives the same bit as QOREN, 0x08, but leaves no line in the log; only the two QOREN
    // calls are traced.
    EXPECT_EQ(DataWrites(), (std::vector<uint8_t>{0x08, 0x00, 0x08}));
}

TEST_F(PinLayer, TraceLinesGoToTheHostInDebugMode)
{
    UseRecording("BRENVOK");
    fnSetLogFileName(LogPath().c_str());
    fnSetDebugMode(true);
    // The callback lambda captures nothing, so it cannot name the local vector; it reaches it
    // through this static pointer, which is set before the callback is registered.
    static std::vector<std::string>* sink = nullptr;
    std::vector<std::string> mirrored;
    sink = &mirrored;
    platform::RegisterHostCallback("DisplayDLLMessage", [](char* text) { sink->push_back(text); });
    jtagSetQorEN(HIGH);
    fnDelay(1.0f);
    // Stops the test here on a wrong count, since the next lines index both entries.
    ASSERT_EQ(mirrored.size(), 2u);
    EXPECT_EQ(mirrored[0], "QOREN HIGH\n");
    EXPECT_EQ(mirrored[1], "PC Internal Timer Clock Counter 1000000000  : 1ms : 1ms\n");
    EXPECT_EQ(ReadFile(LogPath()), mirrored[0] + mirrored[1]);
}

TEST_F(PinLayer, QueuedSamplesComeBackInOrder)
{
    UseParallel("BRENVOK", /*queued=*/true);
    // TDO follows what the board's chain drives; after reset with the chain
    // moved into Shift-DR, U3's IDCODE comes out bit by bit.
    fnSetCurrentState(STATE_UNDEFINED);
    fnJumpState(RESET);
    fnJumpState(SHIFT_DR);
    const uint32_t id = 0x3C7E2EFB;
    for (int i = 0; i < 8; ++i) {
        // On the queued path GetTDO only notes that a sample is wanted and returns 0. It comes
        // before fnTClock because bit 0 of the IDCODE already stands on TDO once the chain is in
        // Shift-DR; clocking first would lose it.
        EXPECT_EQ(GetTDO(), 0) << "queued, not read yet";
        fnTClock();
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(read_buff(i), (id >> i) & 1) << i;
}

// A run of writes without a read (a player's scans without TDO): the queue
// is sent as it reaches its bound, so it stays a few MiB however long the
// run, and every write reaches the board.
TEST_F(PinLayer, ALongRunWithoutReadsKeepsTheQueueShortAndLosesNoWrite)
{
    UseParallel("BRENVOK", /*queued=*/true);
    const uint64_t edges = Chain().RisingEdges();
    constexpr int kPulses = 1500000; // 3,000,000 writes
    for (int i = 0; i < kPulses; ++i)
        fnTClock();
    // Two million entries of two bytes are 4,000,000 bytes, less than the three million writes
    // would need if the queue only grew.
    EXPECT_LE(platform::LptGateQueueCapacity(), 2000000ul) << "entries of two bytes";
    // Sends what is still waiting below the bound; without it the last pulses would be missing
    // from the edge count.
    fnSetBufferAcess();
    EXPECT_EQ(Chain().RisingEdges(), edges + kPulses);
    EXPECT_EQ(cablelink::PendingCableFailure(), kCableOk);
}

// Sends at the bound in the middle of queued samples keep their answers:
// read_buff counts the samples from the last flush the engine asked for.
TEST_F(PinLayer, SamplesQueuedAcrossSendsAtTheBoundComeBackInOrder)
{
    UseParallel("BRENVOK", /*queued=*/true);
    fnSetCurrentState(STATE_UNDEFINED);
    fnJumpState(RESET);
    fnJumpState(SHIFT_DR);
    const uint32_t id = 0x3C7E2EFB;
    for (int i = 0; i < 32; ++i) {
        GetTDO();
        fnTClock();
        // 2,560,000 writes in all: the queue is sent twice meanwhile.
        for (int k = 0; k < 80000; ++k)
            SetPin(kPinTdi, k & 1);
    }
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(read_buff(i), (id >> i) & 1) << i;
}

// A port that takes a number of writes and then fails every one.
class FailingPort final : public platform::PortIo {
public:
    FailingPort(std::shared_ptr<sim::SimBoard> board, long writes) : m_inner(std::move(board)), m_left(writes) {}
    std::string Name() const override { return "failing port"; }
    int Read(PortRegister reg) override { return m_inner.Read(reg); }
    int Write(PortRegister reg, uint8_t value) override
    {
        // The count goes down at every call, also after it has passed zero, so the port never
        // recovers: with 100000, the first 100,000 writes reach the board and each later one
        // returns kPortFailed. Reads keep working.
        return m_left-- > 0 ? m_inner.Write(reg, value) : platform::kPortFailed;
    }
    int SetDataDirection(bool input) override { return m_inner.SetDataDirection(input); }

private:
    sim::SimParallelPort m_inner;
    long m_left;
};

// Writes that do not reach the port: the scans after them fail with the
// driver failure, which says what was lost until the program takes it.
TEST_F(PinLayer, WritesLostOnTheWayToThePortFailTheScansUntilTaken)
{
    // One way of losing a write per entry. The two flags choose the port and the path, and says is
    // a part of the failure text that tells the three causes apart.
    struct Case {
        const char* name;
        bool queueCannotGrow;
        bool queued;
        const char* says;
    } cases[] = {
        {"a queue that cannot grow", true, true, "could not take a pin write"},
        {"a port that fails at a send at the bound", false, true, "did not take the queued pin writes: failing port"},
        {"a port that fails a direct write", false, false, "did not take a pin write: failing port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewEngine();
        platform::LptGateReset();
        if (c.queueCannotGrow) {
            sim::AttachToLptGate(board, 0);
            platform::LptGateSetQueueLimit(3000);
        } else {
            // A copy of the shared pointer for the factory to capture, so the ports it makes hold
            // the same board the test looks at.
            auto b = board;
            platform::LptGateSetPortFactory([b](int i, int& result, std::string&) -> std::unique_ptr<platform::PortIo> {
                // Only port 0 exists; any other index is answered as absent with no object.
                result = i == 0 ? platform::kPortOk : platform::kPortAbsent;
                return i == 0 ? std::make_unique<FailingPort>(b, 100000) : nullptr;
            });
        }
        fnSetCable("BRENVOK");
        fnSetOS(c.queued);
        fnSetEndDR(IDLE);
        fnSetCurrentState(STATE_UNDEFINED);
        fnJumpState(RESET);
        // Past the limit, past the bound, past the writes the port takes.
        const int pulses = c.queueCannotGrow ? 2000 : 600000;
        for (int i = 0; i < pulses; ++i)
            fnTClock();
        auto tdi = Row("A5");
        // fnTClock reports nothing here, so the loss first shows in the next scan. It must keep
        // showing until TakeCableFailure fetches the text and clears it.
        EXPECT_EQ(jtagShiftData(kScanDR, 8, tdi.get(), nullptr, nullptr), kCableDriverFailed);
        EXPECT_EQ(jtagShiftData(kScanDR, 8, tdi.get(), nullptr, nullptr), kCableDriverFailed) << "until taken";
        std::string why;
        EXPECT_EQ(cablelink::TakeCableFailure(why), kCableDriverFailed);
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(cablelink::PendingCableFailure(), kCableOk);
        // The queue takes writes again: short runs fit in it.
        if (c.queueCannotGrow) {
            EXPECT_EQ(IdcodesAfterReset(), kDefaultIdcodes);
        }
        // Puts the limit back to 0, so the next case does not run with the small queue.
        platform::LptGateSetQueueLimit(0);
    }
}

TEST_F(PinLayer, DirectReadsFollowTheCableWiring)
{
    for (bool pelmor : {false, true}) {
        board->Cable().wiring = pelmor ? sim::CableWiring::Pelmor : sim::CableWiring::Brenvok;
        UseParallel(pelmor ? "PELMOR" : "BRENVOK");
        fnSetCurrentState(STATE_UNDEFINED);
        fnJumpState(RESET);
        fnJumpState(SHIFT_DR);
        const uint32_t id = 0x3C7E2EFB;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(GetTDOBit(), (id >> i) & 1) << i;
            fnTClock();
        }
        board->SetDone(true);
        // PELMOR has no DONE line of its own to read: the call gives whatever TDO carries at that
        // moment, while BRENVOK returns the DONE level.
        EXPECT_EQ(GetDONEBit(), pelmor ? GetTDOBit() : 1);
        board->SetDone(false);
        EXPECT_EQ(GetINITBit(), 0);
        // The board is shared by both passes. Declaring the state unknown forces a full reset, so
        // the second cable starts from a known TAP state and not from Shift-DR.
        fnSetCurrentState(STATE_UNDEFINED);
        fnJumpState(RESET);
    }
}

TEST_F(PinLayer, PortAccessOnTheDriverPathLeavesItOnTheDataPort)
{
    UseParallel("BRENVOK", /*queued=*/true);
    // 0x378 is the base of the port, so 0x37A is its control register and 0x379 its status
    // register. After such an access, pin writes must go to the data register again.
    outport(0x37A, 0x04);
    EXPECT_EQ(inport(0x37A), 0x04);
    EXPECT_EQ(inport(0x379) & 0x08, 0x08) << "Vcc of the powered board";
    fnSetCurrentState(STATE_UNDEFINED);
    const uint64_t edges = Chain().RisingEdges();
    fnJumpState(RESET);
    fnSetBufferAcess();
    // From an unknown state the way to reset is five clocks with TMS high, which reaches it from
    // any TAP state; all five must arrive.
    EXPECT_EQ(Chain().RisingEdges(), edges + 5) << "the pin writes reached the data port";
}

TEST_F(PinLayer, DataDirectionIsSetOnce)
{
    UseRecording("BRENVOK");
    SetParallelPort2Write();
    SetParallelPort2Write();
    size_t controls = 0;
    for (const auto& w : writes)
        controls += w.reg == PortRegister::Control;
    EXPECT_EQ(controls, 1u);
}

TEST_F(PinLayer, KestradPinLevelsChangeOnlyTheImage)
{
    UseRecording("BRENVOK");
    fnSetqorPin(false, 1, 1);
    EXPECT_EQ(fnGetqorPin(), 0);
    fnSetqorPin(true, 1, 0);
    // The first argument decides whether the levels are taken up at all: with false the image
    // stays 0, with true it becomes 0x28.
    EXPECT_EQ(fnGetqorPin(), 0x28);
    EXPECT_TRUE(writes.empty());
    fnReSetQORPin();
    EXPECT_EQ(fnGetqorPin(), 0);
}

TEST_F(PinLayer, UsbPinsGoThroughTheirLibraries)
{
    OpenEzUsb();
    jtagSetCableEN(HIGH);
    EXPECT_EQ(platform::usblink::Stats().pinCommands, 0u) << "no cable-enable line on USB";
    SetPin(kPinTck, 1);
    SetPin(kPinTck, 0);
    EXPECT_EQ(platform::usblink::Stats().pinCommands, 2u);
    EXPECT_EQ(Chain().RisingEdges(), 1u);

    NewEngine();
    OpenFtdi();
    // The board keeps counting across engines and opening the cable may add edges, so the count is
    // taken afresh here.
    const uint64_t edges = Chain().RisingEdges();
    SetPin(kPinTms, 1);
    fnTClock();
    EXPECT_EQ(fnGetqorPin(), 0x08);
    EXPECT_EQ(Chain().RisingEdges(), edges + 1);
}

} // namespace
} // namespace cabletest
