/*
 * Tests the LPT gate at three depths: with a simulated parallel port, with scripted drivers put
 * behind the gate, and with a ppdev port whose path does not exist. Callers select a register
 * address, queue bytes as plain writes or as read requests, and nBufferAccess sends the queue as
 * one batch. On success the answers take the place of the queued bytes and the queue index counts
 * them. The gate's state is shared by the process, so each test or its fixture resets it first.
 */
#include "cable/ports/LptGate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "cable/ports/PpdevPort.h"
#include "sim/SimParallelPort.h"
#include "sim/SimSession.h"

using platform::PortRegister;
using sim::Bits;

namespace {

// The usual address of the first parallel port: data here, status one above, control two above.
// Queued writes go to the selected address, but reads answer from the address one above it.
// Selecting kBase therefore writes data and reads status, and the tests select kBase - 1 to read
// the data register back.
constexpr unsigned short kBase = 0x378;

// Counts the batches that reach the port, to show the queue's batching.
class CountingPort : public platform::PortIo {
public:
    explicit CountingPort(std::unique_ptr<platform::PortIo> inner) : m_inner(std::move(inner)) {}
    std::string Name() const override { return m_inner->Name(); }
    int Read(PortRegister reg) override { ++reads; return m_inner->Read(reg); }
    int Write(PortRegister reg, uint8_t v) override { ++writes; return m_inner->Write(reg, v); }
    int SetDataDirection(bool input) override { return m_inner->SetDataDirection(input); }
    // A batch is passed on whole and counted once whatever its length; it does not add to the
    // count of single writes.
    int WriteBatch(PortRegister t, PortRegister s, const platform::PortWrite* w, size_t n,
                   std::vector<uint8_t>& out) override
    {
        ++batches;
        return m_inner->WriteBatch(t, s, w, n, out);
    }
    int reads = 0;
    int writes = 0;
    int batches = 0;

private:
    std::unique_ptr<platform::PortIo> m_inner;
};

class LptGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::LptGateReset();
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error);
        ASSERT_TRUE(board) << error;
        // The generation is fixed because tests below rely on its loop-back from data bit 6 to
        // status bit 5.
        board->Cable().generation = sim::CableGeneration::CB1;
        sim::AttachToLptGate(board);
    }
    void TearDown() override { platform::LptGateReset(); }

    // The simulated port that LptGate opened, seen through a counter.
    CountingPort* UseCountingPort()
    {
        auto b = board;
        // The copy b shares ownership of the board, but this is captured as a plain pointer, so
        // the factory may run only while the fixture lives.
        platform::LptGateSetPortFactory([this, b](int index, int& result, std::string& error) {
            if (index != 0) {
                result = platform::kPortAbsent;
                error = "no such port";
                return std::unique_ptr<platform::PortIo>();
            }
            auto inner = std::make_unique<sim::SimParallelPort>(b);
            // The plain pointers are taken before ownership moves on. The caller of the factory
            // ends up owning both ports, so simPort and counter are valid only as long as it keeps
            // them.
            simPort = inner.get();
            auto port = std::make_unique<CountingPort>(std::move(inner));
            counter = port.get();
            result = 0;
            return std::unique_ptr<platform::PortIo>(std::move(port));
        });
        // The factory fills counter when it runs, so a caller has to read the member again once
        // the gate has opened the port.
        return counter;
    }

    std::shared_ptr<sim::SimBoard> board;
    CountingPort* counter = nullptr;
    sim::SimParallelPort* simPort = nullptr;
};

TEST_F(LptGateTest, QueueGrowsByThousandsAndKeepsItsBytes)
{
    ASSERT_EQ(boolIOCtrlInit(0), 1);
    EXPECT_EQ(platform::LptGateQueueCapacity(), 1000u);
    ASSERT_EQ(boolIOCtrlInit(5000), 1);
    EXPECT_EQ(platform::LptGateQueueCapacity(), 5000u);
    // Asking for less than the present capacity makes the queue smaller again: the checks below
    // start from 1000, not 5000.
    ASSERT_EQ(boolIOCtrlInit(1000), 1);

    for (int i = 0; i < 999; ++i)
        ASSERT_EQ(boolIOCtrl(static_cast<unsigned char>(i)), 1);
    EXPECT_EQ(platform::LptGateQueueCapacity(), 1000u);
    // The queue grows as soon as it is full, not when a byte no longer fits. After 999 bytes the
    // capacity is still 1000; this byte fills the last place and makes it 2000.
    ASSERT_EQ(boolIOCtrl(0xE7), 1); // the 1000th byte
    EXPECT_EQ(platform::LptGateQueueCapacity(), 2000u);
    EXPECT_EQ(platform::LptGateQueueIndex(), 1000);
    // Entry 998 was queued as 998 - 3 * 256 = 230. It and the byte that caused the growth must
    // both survive the move to the larger queue.
    EXPECT_EQ(nReadBuffIndex(998), 998 % 256);
    EXPECT_EQ(nReadBuffIndex(999), 0xE7);
    for (int i = 1000; i < 2000; ++i)
        boolIOCtrl(1);
    EXPECT_EQ(platform::LptGateQueueCapacity(), 3000u);

    // Each initialisation empties the queue.
    boolIOCtrlInit(1000);
    EXPECT_EQ(platform::LptGateQueueIndex(), 0);
    // Freeing drops the queue itself, so the capacity falls to 0, while an initialisation only
    // empties it and sets its size.
    fnFreePort();
    EXPECT_EQ(platform::LptGateQueueCapacity(), 0u);
}

TEST_F(LptGateTest, FirstByteOpensThePortAndMakesTheQueue)
{
    // No install call comes first: the byte queued next has to open the driver and make the queue
    // by itself.
    EXPECT_EQ(nGetHandle(), nullptr);
    ASSERT_EQ(boolIOCtrl(0x05), 1);
    EXPECT_NE(nGetHandle(), nullptr);
    EXPECT_EQ(platform::LptGateServiceName(), "qorDev");
    EXPECT_EQ(platform::LptGateQueueCapacity(), 1000u);
    EXPECT_EQ(platform::LptGateQueueIndex(), 1);
}

TEST_F(LptGateTest, AnswersOnePerReadRequestInQueueOrder)
{
    CountingPort* port = UseCountingPort();
    ASSERT_EQ(nInstallDriver(nullptr, nullptr), 0);
    // The installation opens the port through the factory, so the pointer is taken again here.
    port = counter;
    ASSERT_TRUE(port);
    ASSERT_EQ(boolZEVChangeLPTPort(kBase), 1);
    ASSERT_EQ(boolIOCtrlInit(1000), 1);
    // CB1 loops data bit 6 back to status bit 5.
    boolIOCtrl(0x00);
    // Two of the five writes ask for an answer. The request with 0x40 reads status bit 5 high and
    // the one with 0x00 reads it low. The plain writes leave no gaps, so the answers stand at 0
    // and 1.
    boolIOCtrlRead(0x40);
    boolIOCtrl(0x40);
    boolIOCtrl(0x00);
    boolIOCtrlRead(0x00);
    ASSERT_EQ(nBufferAccess(), 0);
    EXPECT_EQ(platform::LptGateQueueIndex(), 2);
    EXPECT_EQ(nReadBuffIndex(0) & 0x20, 0x20);
    EXPECT_EQ(nReadBuffIndex(1) & 0x20, 0x00);
    EXPECT_EQ(port->batches, 1);
    EXPECT_EQ(simPort->Writes(), 5u);

    // A batch without read requests leaves no answers, so the next batch can
    // follow without resetting the index.
    fnSetBufferIndex(0);
    // Data bit 1 is the clock of the chain. The bytes 0x01, 0x03, 0x01 raise it once, and it
    // stayed low throughout the first batch, so the board counts one rising edge in all.
    boolIOCtrl(0x01);
    boolIOCtrl(0x03);
    boolIOCtrl(0x01);
    ASSERT_EQ(nBufferAccess(), 0);
    EXPECT_EQ(platform::LptGateQueueIndex(), 0);
    EXPECT_EQ(port->batches, 2);
    EXPECT_EQ(board->Chain().RisingEdges(), 1u);
}

TEST_F(LptGateTest, DataBitSixIsDataNotARequest)
{
    ASSERT_EQ(boolIOCtrlInit(1000), 1);
    // TDO drive high on every write, none of them a read request.
    for (int i = 0; i < 4; ++i)
        boolIOCtrl(0x40 | (i & 1 ? 0x02 : 0x00));
    // The loop queued 0x40, 0x42, 0x40, 0x42. If bit 6 marked a read request, there would be four
    // answers instead of none. The clock bit rises twice, and the last byte is the 0x42 read back
    // below.
    ASSERT_EQ(nBufferAccess(), 0);
    EXPECT_EQ(platform::LptGateQueueIndex(), 0);
    EXPECT_EQ(board->Chain().RisingEdges(), 2u);
    // The bytes reached the port unchanged.
    boolZEVChangeLPTPort(kBase - 1);
    EXPECT_EQ(nReadByte(), 0x42);
}

TEST_F(LptGateTest, SimulatedPortKeepsItsRegistersAcrossReopening)
{
    auto port = sim::AttachedPort();
    ASSERT_TRUE(port);
    port->SetWriteLog(true);
    ASSERT_EQ(boolIOCtrlInit(1000), 1);
    boolIOCtrl(0x11);
    boolIOCtrlRead(0x51);
    ASSERT_EQ(nBufferAccess(), 0);
    ASSERT_EQ(port->WriteLog().size(), 2u);
    EXPECT_EQ(port->WriteLog()[1].value, 0x51);

    // The simulated port has to outlive the gate's use of it: after closing and installing again,
    // the data register still holds 0x51, the last byte written.
    ASSERT_EQ(nCloseDriver(), 0);
    ASSERT_EQ(nInstallDriver(nullptr, nullptr), 0);
    boolZEVChangeLPTPort(kBase - 1);
    EXPECT_EQ(nReadByte(), 0x51);
}

TEST_F(LptGateTest, BitBangedIdcodesThroughOneBatch)
{
    ASSERT_EQ(boolIOCtrlInit(1000), 1);
    // One clock cycle is three bytes: TMS (bit 2) with the clock low, then the clock high, then
    // low again. The sample goes with the first byte, so a bit is read before the pulse that moves
    // the chain on to the next one.
    auto clock = [](bool tms, bool sample) {
        const unsigned char v = tms ? 0x04 : 0x00;
        sample ? boolIOCtrlRead(v) : boolIOCtrl(v);
        boolIOCtrl(v | 0x02);
        boolIOCtrl(v);
    };
    // Five ones bring a JTAG TAP to Test-Logic-Reset from any state. The rest, 0, 1, 0, 0, goes
    // through Run-Test/Idle, Select-DR and Capture-DR to Shift-DR, with the identification codes
    // loaded.
    for (char c : std::string("111110100"))
        clock(c == '1', false);
    // Three codes of 32 bits make 96. TMS is high only with the last bit, which is still shifted
    // while the TAP leaves Shift-DR.
    for (int i = 0; i < 96; ++i)
        clock(i == 95, true);
    ASSERT_EQ(nBufferAccess(), 0);
    ASSERT_EQ(platform::LptGateQueueIndex(), 96);
    Bits bits;
    // TDO arrives in status bit 6.
    for (int i = 0; i < 96; ++i)
        bits.push_back((nReadBuffIndex(i) & 0x40) != 0);
    // JTAG shifts the lowest bit first and the device nearest TDO comes out first, so bits 0 to 31
    // are that device's code.
    EXPECT_EQ(sim::BitsToValue(Bits(bits.begin(), bits.begin() + 32)), 0x3C7E2EFBu);
    EXPECT_EQ(sim::BitsToValue(Bits(bits.begin() + 32, bits.begin() + 64)), 0x2B6D1EFBu);
    EXPECT_EQ(sim::BitsToValue(Bits(bits.begin() + 64, bits.end())), 0x1A5C0EFBu);
    // Unlike nReadBuffIndex, which leaves the index alone, nReadBuff returns the first answer and
    // puts the index back to 0.
    EXPECT_EQ(nReadBuff(), nReadBuffIndex(0));
    EXPECT_EQ(platform::LptGateQueueIndex(), 0);
}

TEST_F(LptGateTest, RegistersBySelectedAddress)
{
    ASSERT_EQ(nInstallDriver(nullptr, nullptr), 0);
    boolIOCtrlInit(1000);
    // The control register.
    ASSERT_EQ(boolZEVChangeLPTPort(kBase + 2), 1);
    boolIOCtrl(0x0B);
    ASSERT_EQ(nBufferAccess(), 0);
    fnSetBufferIndex(0);
    // The control byte was written through kBase + 2; reading it back needs the address one lower.
    ASSERT_EQ(boolZEVChangeLPTPort(kBase + 1), 1);
    EXPECT_EQ(nReadByte(), 0x0B);
    // Data register read through base - 1, status through base.
    ASSERT_EQ(boolZEVChangeLPTPort(kBase), 1);
    boolIOCtrl(0x15);
    nBufferAccess();
    boolZEVChangeLPTPort(kBase - 1);
    EXPECT_EQ(nReadByte(), 0x15);
    boolZEVChangeLPTPort(kBase);
    EXPECT_EQ(nReadByte() & 0x08, 0x08); // Vcc
    // The ECP extended control register at base + 0x402.
    ASSERT_EQ(boolZEVChangeLPTPort(kBase + 0x402), 1);
    boolIOCtrl(0x34);
    ASSERT_EQ(nBufferAccess(), 0);
    boolZEVChangeLPTPort(kBase + 0x401);
    // 0x34 was written, and the port itself adds bit 0, so the answer is 0x35.
    EXPECT_EQ(nReadByte(), 0x35); // BiDir, the FIFO empty
    // nWriteByte writes the queue and answers with the register above.
    boolZEVChangeLPTPort(kBase);
    fnSetBufferIndex(0);
    boolIOCtrl(0x40);
    // Data bit 6 loops back to status bit 5, so the byte just written shows in the answer. The
    // index stays at 1 below: nWriteByte sends the queue without emptying it.
    EXPECT_EQ(nWriteByte() & 0x20, 0x20);
    EXPECT_EQ(platform::LptGateQueueIndex(), 1);
}

TEST_F(LptGateTest, UnknownAndAbsentPortsFail)
{
    ASSERT_EQ(nInstallDriver(nullptr, nullptr), 0);
    // The two failures come from different places. 0x123 matches no register address at all, while
    // 0x278 is a known address whose port turns out to be absent, so the error text comes from the
    // simulated board.
    EXPECT_EQ(boolZEVChangeLPTPort(0x123), 0);
    EXPECT_EQ(platform::LptGateLastError(), "No parallel-port register at I/O address 0x123.");
    EXPECT_EQ(boolZEVChangeLPTPort(0x278), 0); // LPT2 is not on this board
    EXPECT_EQ(platform::LptGateLastResult(), platform::kPortAbsent);
    EXPECT_EQ(platform::LptGateLastError(), "The simulated board has no parallel port 1.");
    // The current port stays where it was.
    boolZEVChangeLPTPort(kBase);
    EXPECT_EQ(nReadByte() & 0x08, 0x08);

    // A port without ECP registers refuses the queue and says so.
    board->Cable().hasEcr = false;
    // Selecting the address succeeds even without the register; the refusal comes only when the
    // queue is sent.
    ASSERT_EQ(boolZEVChangeLPTPort(kBase + 0x402), 1);
    boolIOCtrlInit(1000);
    boolIOCtrl(0x14);
    EXPECT_EQ(nBufferAccess(), 1);
    // A failed send leaves the queued byte where it was, so the index is still 1, not a count of
    // answers.
    EXPECT_EQ(platform::LptGateQueueIndex(), 1);
    EXPECT_EQ(platform::LptGateLastError(),
              "simulated parallel port: the register cannot be reached on this port.");
}

TEST_F(LptGateTest, CableQueries)
{
    // Before the driver is open each query gives its own failure value: 1 for some, -1 for the two
    // version-3 queries.
    ASSERT_EQ(nDriverVersion(), 1); // not open yet
    EXPECT_EQ(nV3CableConnected(), -1);
    EXPECT_EQ(nV3CableBit(), -1);
    EXPECT_EQ(nReadByte(), 1);
    ASSERT_EQ(nInstallDriver(nullptr, nullptr), 0);
    EXPECT_EQ(nDriverVersion(), 0);

    // 0 means that power is present; 1 means no power.
    EXPECT_EQ(nPowerOn(), 0);
    board->SetPowered(false);
    EXPECT_EQ(nPowerOn(), 1);
    board->SetPowered(true);

    // A version-3 cable reads 200 (0xC8: loop-back high, TDO, Vcc) with
    // data bit 6 low; the loop-back of status bit 5 tells that a cable is there.
    struct Case {
        sim::CableGeneration generation;
        int v3;
        int cable;
    };
    // The CB3A row shows that the two checks are independent: it is recognised as version 3
    // although the loop-back check finds no cable.
    const Case cases[] = {
        {sim::CableGeneration::CB1, 0, 1},
        {sim::CableGeneration::CB3, 1, 1},
        {sim::CableGeneration::CB3A, 1, 0},
        {sim::CableGeneration::CB3ABC, 1, 1},
    };
    boolZEVChangeLPTPort(kBase);
    for (const Case& c : cases) {
        // The generation changes under the open port, so each query has to ask the board afresh.
        board->Cable().generation = c.generation;
        EXPECT_EQ(nV3CableConnected(), c.v3) << sim::CableGenerationName(c.generation);
        // The first two loop-back queries answer 0 when a cable is there, while
        // nCheckCableConnected answers 1, hence the turned values.
        EXPECT_EQ(nZEVCableConnected(), c.cable ? 0 : 1);
        EXPECT_EQ(nJTAGCableConnected(), c.cable ? 0 : 1);
        EXPECT_EQ(nCheckCableConnected(), c.cable);
    }
    // The loop-back puts the data register back as it was.
    boolIOCtrlInit(1000);
    boolIOCtrl(0x1D);
    nBufferAccess();
    nCheckCableConnected();
    boolZEVChangeLPTPort(kBase - 1);
    EXPECT_EQ(nReadByte(), 0x1D);

    boolZEVChangeLPTPort(kBase);
    board->Cable().generation = sim::CableGeneration::CB3;
    EXPECT_EQ(nV3CableBit(), 0); // data bit 6 is low: CB3 status bit 7 is high
    board->SetPlugged(false);
    EXPECT_EQ(nCheckCableConnected(), 0);
}

TEST_F(LptGateTest, DriverLifeCycle)
{
    char data[] = "x";
    // With a second argument the service is TKSyst; without one, as in the test of the first byte,
    // it is qorDev.
    ASSERT_EQ(nInstallDriver(nullptr, data), 0);
    EXPECT_EQ(platform::LptGateServiceName(), "TKSyst");
    EXPECT_EQ(nInstallDriver(nullptr, nullptr), 0); // already open: nothing changes
    EXPECT_EQ(platform::LptGateServiceName(), "TKSyst");
    boolIOCtrlInit(1000);
    EXPECT_EQ(nCloseDriver(), 0);
    EXPECT_EQ(nGetHandle(), nullptr);
    EXPECT_EQ(platform::LptGateQueueCapacity(), 0u);
    // Closing again when nothing is open still counts as success, but sending then fails.
    EXPECT_EQ(nCloseDriver(), 0);
    EXPECT_EQ(nBufferAccess(), 1);

    char name[] = "qorDev";
    EXPECT_EQ(nFirstInstallDriver(name, nullptr), 0);
    EXPECT_EQ(nUninstallDriver(name), 0);
    EXPECT_EQ(nGetHandle(), nullptr);
    EXPECT_EQ(nFirstUninstallDriver(name), 0);
    EXPECT_EQ(dwOpenDriver("qorDev"), 0u);
}

TEST_F(LptGateTest, DirectAccessPastTheQueue)
{
    // Direct access needs no installation and no queue, and takes the true register address for
    // both directions: kBase is the data register for reading too, with no shift by one.
    EXPECT_EQ(platform::LptGateDirectWrite(kBase, 0x02), 0);
    EXPECT_EQ(board->Chain().RisingEdges(), 1u);
    EXPECT_EQ(platform::LptGateDirectRead(kBase), 0x02);
    EXPECT_EQ(platform::LptGateDirectRead(kBase + 1) & 0x08, 0x08);
    // A known port address without a port gives kPortAbsent, while 0x200, which is no
    // parallel-port register, gives kPortUnsupported.
    EXPECT_EQ(platform::LptGateDirectRead(0x3BC), platform::kPortAbsent);
    EXPECT_EQ(platform::LptGateDirectWrite(0x200, 0), platform::kPortUnsupported);
}

// A driver that answers what the test tells it, to pin down how the
// functions read the answers.
class ScriptedDriver : public platform::LptDriver {
public:
    // The answer to any request other than a port selection, unless wordOf has an entry for its
    // code.
    uint32_t word = 0;
    std::map<unsigned long, uint32_t> wordOf; // per code, in place of `word`
    // How many answer bytes a port selection claims to have returned.
    size_t selectReturns = 0;
    bool fail = false;
    bool Control(unsigned long code, const void*, size_t, void* out, size_t outSize, size_t& returned) override
    {
        // Noted before the failure check, so refused requests are recorded as well.
        codes.push_back(code);
        returned = 0;
        if (fail)
            return false;
        // Kept apart from the general answer, which reports a full buffer: the gate takes a
        // selection as done only when no bytes come back.
        if (code == platform::kLptSelectPort) {
            returned = selectReturns;
            return true;
        }
        const auto it = wordOf.find(code);
        const uint32_t answer = it == wordOf.end() ? word : it->second;
        // The rest of the buffer is cleared so that only the word counts. The copy always takes
        // four bytes, so outSize must be at least 4 for any request that gets here.
        std::memset(out, 0, outSize);
        std::memcpy(out, &answer, 4);
        returned = outSize;
        return true;
    }
    std::vector<unsigned long> codes;
};

TEST(LptGateAnswers, AnswerWordsAreReadAsTheDriverContractSays)
{
    platform::LptGateReset();
    ScriptedDriver* driver = nullptr;
    // The factory writes to a local variable by reference and the gate owns the driver, so the
    // pointer is good only while the gate keeps that driver.
    platform::LptGateSetDriverFactory([&](int&, std::string&) {
        auto d = std::make_unique<ScriptedDriver>();
        driver = d.get();
        return std::unique_ptr<platform::LptDriver>(std::move(d));
    });
    ASSERT_EQ(nInstallDriver(nullptr, nullptr), 0);
    ASSERT_TRUE(driver);

    struct Case {
        uint32_t word;
        int v3Connected;
        int v3Bit;
        int readByte;
        int powerOn;
    };
    // The version-3 check compares the whole word with 200, so 0x1C8 fails although its low byte
    // is 200. The cable bit is bit 7 inverted: 0x7F gives 1 and 0x80 gives 0. The read byte is the
    // low byte alone, and the power query gives 1 only for a word of 0.
    const Case cases[] = {
        {200, 1, 0, 200, 0},
        {201, 0, 0, 201, 0},
        {0x7F, 0, 1, 0x7F, 0},
        {0x80, 0, 0, 0x80, 0},
        {0x1C8, 0, 0, 0xC8, 0}, // only the low byte is the register
        {0, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        driver->word = c.word;
        EXPECT_EQ(nV3CableConnected(), c.v3Connected) << c.word;
        EXPECT_EQ(nV3CableBit(), c.v3Bit) << c.word;
        EXPECT_EQ(nReadByte(), c.readByte) << c.word;
        EXPECT_EQ(nPowerOn(), c.powerOn) << c.word;
    }
    // The power query is the last call of the loop, so its code must be the last one noted.
    EXPECT_EQ(driver->codes.back(), platform::kLptPowerOn);

    driver->word = 1;
    EXPECT_EQ(nCheckCableConnected(), 1);
    driver->word = 0;
    EXPECT_EQ(nCheckCableConnected(), 0);

    // Selecting a port counts as done only without answer bytes.
    EXPECT_EQ(boolZEVChangeLPTPort(kBase), 1);
    driver->selectReturns = 4;
    EXPECT_EQ(boolZEVChangeLPTPort(kBase), 0);

    // Both cable queries must answer: one of them alone is no cable.
    struct CableCase {
        uint32_t zev;
        uint32_t jtag;
        int connected;
    };
    for (const CableCase& c : {CableCase{1, 1, 1}, CableCase{1, 0, 0}, CableCase{0, 1, 0}, CableCase{0, 0, 0}}) {
        // Separate answers by code let one query find a cable while the other does not. The
        // driver's 1 for a cable becomes 0 in the single queries, and the combined check gives 1
        // only for the pair 1, 1.
        driver->wordOf = {{platform::kLptZevCable, c.zev}, {platform::kLptJtagCable, c.jtag}};
        EXPECT_EQ(nZEVCableConnected(), c.zev ? 0 : 1);
        EXPECT_EQ(nJTAGCableConnected(), c.jtag ? 0 : 1);
        EXPECT_EQ(nCheckCableConnected(), c.connected) << c.zev << c.jtag;
    }
    driver->wordOf.clear();

    // An open device is not opened again.
    const size_t requests = driver->codes.size();
    ScriptedDriver* first = driver;
    EXPECT_EQ(nInstallDriver(nullptr, nullptr), 0);
    EXPECT_EQ(driver, first);
    EXPECT_EQ(driver->codes.size(), requests);

    driver->word = 0x5A;
    EXPECT_EQ(nWriteByte(), 0x5A);
    // From here on the driver refuses each request. The failure value depends on the function; for
    // nReadByte it is 1, which a register could hold as well.
    driver->fail = true;
    EXPECT_EQ(nWriteByte(), 1);
    EXPECT_EQ(nV3CableConnected(), -1);
    EXPECT_EQ(nV3CableBit(), -1);
    EXPECT_EQ(nReadByte(), 1);
    EXPECT_EQ(nPowerOn(), 1);
    EXPECT_EQ(nDriverVersion(), 1);
    platform::LptGateReset();
}

// Answers each read request with the written byte inverted, and notes the
// room it was offered for the answers.
class EchoDriver : public platform::LptDriver {
public:
    bool Control(unsigned long code, const void* in, size_t inSize, void* out, size_t outSize,
                 size_t& returned) override
    {
        returned = 0;
        if (code != platform::kLptBufferAccess)
            return true;
        // One entry for each batch: the number of answer bytes the gate made room for.
        offered.push_back(outSize);
        const auto* writes = static_cast<const platform::PortWrite*>(in);
        for (size_t i = 0; i < inSize / sizeof(platform::PortWrite); ++i)
            if (writes[i].sample) {
                // Too little room fails the request instead of writing past the buffer, so an
                // offer that is too small shows up as a failed nBufferAccess.
                if (returned == outSize)
                    return false;
                // The inversion works on an int, and the cast cuts it back to a byte: 0x22 becomes
                // 0xDD.
                static_cast<uint8_t*>(out)[returned++] = static_cast<uint8_t>(~writes[i].value);
            }
        return true;
    }
    std::vector<size_t> offered;
};

// After a long run of writes without reads the queue keeps its capacity,
// and a read offers the driver room for the entries queued, not for that
// capacity: the answers are the same, the cost follows what is read.
TEST(LptGateAnswers, AReadAfterALongQueueCostsWhatIsQueued)
{
    platform::LptGateReset();
    EchoDriver* driver = nullptr;
    platform::LptGateSetDriverFactory([&](int&, std::string&) {
        auto d = std::make_unique<EchoDriver>();
        driver = d.get();
        return std::unique_ptr<platform::LptDriver>(std::move(d));
    });
    ASSERT_EQ(nInstallDriver(nullptr, nullptr), 0);
    ASSERT_EQ(boolIOCtrlInit(1000), 1);
    // All of these go out as one batch, and the room offered is 200000 although no answer is due.
    for (int i = 0; i < 200000; ++i)
        boolIOCtrl(static_cast<unsigned char>(i));
    ASSERT_EQ(nBufferAccess(), 0);
    const unsigned long capacity = platform::LptGateQueueCapacity();
    EXPECT_GT(capacity, 200000u);
    fnSetBufferIndex(0);
    // Three entries with two requests among them: the offer is 3, the number of entries, while the
    // index afterwards is 2, the number of answers.
    boolIOCtrl(0x11);
    boolIOCtrlRead(0x22);
    boolIOCtrlRead(0x0F);
    ASSERT_EQ(nBufferAccess(), 0);
    ASSERT_EQ(driver->offered.size(), 2u);
    EXPECT_EQ(driver->offered[0], 200000u);
    EXPECT_EQ(driver->offered[1], 3u);
    EXPECT_EQ(platform::LptGateQueueIndex(), 2);
    EXPECT_EQ(nReadBuffIndex(0), 0xDD);
    EXPECT_EQ(nReadBuffIndex(1), 0xF0);
    EXPECT_EQ(platform::LptGateQueueCapacity(), capacity);
    platform::LptGateReset();
}

TEST_F(LptGateTest, QueueBeyondWhatItsIndexCountsIsRefused)
{
    // A working queue with a byte in it comes first, so that the refusal below is seen to drop it.
    ASSERT_EQ(boolIOCtrlInit(1000), 1);
    boolIOCtrl(0x01);
    // The index is a signed 32-bit count: no queue may outgrow it.
    EXPECT_EQ(boolIOCtrlInit(0x80000000UL), 0);
    // A refused initialisation does not fall back on the old queue: capacity and index are both 0.
    EXPECT_EQ(platform::LptGateQueueCapacity(), 0u);
    EXPECT_EQ(platform::LptGateQueueIndex(), 0);
    // 0x80000000 was one past the largest signed 32-bit value. This is the largest unsigned long,
    // where any rounding up would wrap round to a small size.
    EXPECT_EQ(boolIOCtrlInit(~0UL), 0);
    EXPECT_EQ(platform::LptGateQueueCapacity(), 0u);
    // The next byte makes a fresh queue of 1000.
    EXPECT_EQ(boolIOCtrl(0x02), 1);
    EXPECT_EQ(platform::LptGateQueueCapacity(), 1000u);
}

TEST_F(LptGateTest, ProbingADriverByName)
{
    // Named strings, because the table keeps their c_str pointers. 59 characters is the longest
    // name that fits; with 60 the result changes from 2, nothing of that name, to 123, which a
    // null name gives too.
    const std::string longest(59, 'q');
    const std::string tooLong(60, 'q');
    struct Case {
        const char* name;
        unsigned long result;
    };
    const Case cases[] = {
        {"qorDev", 0},
        {"TKSyst", 0},
        {"parport0", 2},      // no such driver
        {longest.c_str(), 2}, // fits the device path, names nothing
        {tooLong.c_str(), 123},
        {nullptr, 123},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dwOpenDriver(c.name), c.result) << (c.name ? c.name : "(null)");
    EXPECT_EQ(nGetHandle(), nullptr); // a probe opens nothing for good
}

TEST(LptGateWithoutPort, MissingPortGivesAClearErrorEverywhere)
{
    platform::LptGateReset();
    // Uses the real ppdev opening code on a path that does not exist, so the test needs no
    // parallel port and gives the same result on any machine.
    platform::LptGateSetPortFactory([](int index, int& result, std::string& error) {
        return std::unique_ptr<platform::PortIo>(
            platform::PpdevPort::Open("/nonexistent/parport" + std::to_string(index), result, error));
    });
    EXPECT_EQ(nInstallDriver(nullptr, nullptr), 1);
    EXPECT_EQ(platform::LptGateLastResult(), platform::kPortAbsent);
    EXPECT_NE(platform::LptGateLastError().find("/nonexistent/parport0 does not exist"), std::string::npos)
        << platform::LptGateLastError();
    EXPECT_EQ(nGetHandle(), nullptr);
    EXPECT_EQ(boolIOCtrlInit(1000), 0);
    // Queueing tries to open the port and fails, so no queue is made either and the capacity stays
    // 0.
    EXPECT_EQ(boolIOCtrl(0x01), 0);
    EXPECT_EQ(platform::LptGateQueueCapacity(), 0u);
    EXPECT_EQ(nBufferAccess(), 1);
    EXPECT_EQ(boolZEVChangeLPTPort(kBase), 0);
    EXPECT_EQ(nPowerOn(), 1);
    EXPECT_EQ(nCheckCableConnected(), 0);
    // The name is a known one, yet the probe gives the same 2 as for an unknown driver, because
    // there is no port behind it.
    EXPECT_EQ(dwOpenDriver("qorDev"), 2u);
    platform::LptGateReset();
}

} // namespace
