#pragma once

// Shared set-up of the cable engine tests: an engine of the test's own, a
// fresh simulated board behind the parallel port (or a USB stand-in),
// virtual time, and helpers for scan rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "cable/CableLink.h"
#include "cable/CableDriver.h"
#include "cable/CpuCableFront.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "platform/ftdi/FtcJtag.h"
#include "platform/system/Clock.h"
#include "platform/system/HostCallbacks.h"
#include "platform/usblink/UsbLink.h"
#include "platform/ftdi/FtdiDevice.h"
#include "sim/SimBoard.h"
#include "sim/SimEzUsb.h"
#include "sim/SimMpsse.h"
#include "sim/SimParallelPort.h"
#include "sim/SimSession.h"

namespace cabletest {

// Appends bytes to a buffer, chaining blocks as they fill.
inline void Append(BByteBuffer& b, unsigned char byte)
{
    BByteBuffer* last = b.GetLastBlock(&b);
    if (!last->WriteData(byte))
        last->AllocateNewBlock()->WriteData(byte);
}

// A scan row from hexadecimal digits, the leftmost digits in the first byte.
inline std::unique_ptr<BByteBuffer> Row(const std::string& hex)
{
    auto b = std::make_unique<BByteBuffer>();
    std::string h = hex;
    if (h.size() % 2)
        h = "0" + h;
    for (size_t i = 0; i < h.size(); i += 2)
        Append(*b, static_cast<unsigned char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return b;
}

// A zeroed row of `bytes` bytes.
inline std::unique_ptr<BByteBuffer> Zeros(size_t bytes)
{
    auto b = std::make_unique<BByteBuffer>();
    for (size_t i = 0; i < bytes; ++i)
        Append(*b, 0);
    return b;
}

// A byte with its bits the other way round, worked out bit by bit here so
// that the tests do not lean on the engine's own helper.
inline unsigned char Reversed(unsigned char b)
{
    unsigned char r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = static_cast<unsigned char>(r | (0x80u >> i));
    return r;
}

inline std::string Hex(BByteBuffer* b)
{
    std::string out;
    char t[3];
    for (unsigned i = 0; i < b->GetTotalSize(); ++i) {
        std::snprintf(t, sizeof t, "%02X", b->ReadData(static_cast<int>(i)));
        out += t;
    }
    return out;
}

// The value of a simulated register as hexadecimal digits, (length + 3) / 4
// of them, most significant first.
inline std::string HexOfBits(const sim::Bits& bits, size_t digits)
{
    std::string out;
    for (size_t d = 0; d < digits; ++d) {
        const size_t top = (digits - 1 - d) * 4;
        int v = 0;
        for (int k = 3; k >= 0; --k)
            v = v * 2 + ((top + k < bits.size()) ? bits[top + k] : 0);
        out += "0123456789ABCDEF"[v];
    }
    return out;
}

inline std::shared_ptr<sim::SimBoard> ParseBoard(const std::string& json)
{
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Parse(json, "test board", error);
    EXPECT_TRUE(board) << error;
    return board;
}

// A board of one device whose instruction 0x2 (IR of 4 bits) selects the
// register DATA of `length` bits, captured as `captureHex`.
inline std::string OneRegisterBoard(int length, const std::string& captureHex)
{
    std::ostringstream o;
    o << R"({"name":"one register","devices":[{"name":"D","irLength":4,"idcode":"0x0000A001",)"
      << R"("registers":[{"name":"DATA","length":)" << length << R"(,"capture":"0x)" << captureHex << R"("}],)"
      << R"("instructions":[{"name":"IDCODE","opcode":"0x1","register":"IDCODE"},)"
      << R"({"name":"DATA","opcode":"0x2","register":"DATA"},{"name":"BYPASS","opcode":"0xF","register":"BYPASS"}]}]})";
    return o.str();
}

// A PortIo that records every write and passes it to the simulated port.
// With `lagging`, the status register reads what it showed before the last
// data write: a cable whose lines settle slower than one port write.
class RecordingPort final : public platform::PortIo {
public:
    struct Access {
        platform::PortRegister reg;
        uint8_t value;
    };

    RecordingPort(std::shared_ptr<sim::SimBoard> board, std::vector<Access>* log, bool lagging)
        : m_inner(std::move(board)), m_log(log), m_lagging(lagging)
    {
    }
    std::string Name() const override { return "recording port"; }
    int Read(platform::PortRegister reg) override
    {
        if (m_lagging && reg == platform::PortRegister::Status)
            return m_lagged;
        return m_inner.Read(reg);
    }
    int Write(platform::PortRegister reg, uint8_t value) override
    {
        if (m_log)
            m_log->push_back({reg, value});
        m_lagged = static_cast<uint8_t>(m_inner.Read(platform::PortRegister::Status));
        return m_inner.Write(reg, value);
    }
    int SetDataDirection(bool input) override { return m_inner.SetDataDirection(input); }

private:
    sim::SimParallelPort m_inner;
    std::vector<Access>* m_log;
    bool m_lagging;
    uint8_t m_lagged = 0;
};

class CableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewEngine();
        platform::LptGateReset();
        ResetUsbLibraries();
        platform::ClearHostCallbacks();
        m_clock = std::make_unique<platform::ScopedClock>(m_virtual);
        board = ParseBoard(sim::DefaultBoardText());
        sim::SetCurrentBoard(board);
        // One level deep also for a parameterised test, whose name holds '/',
        // so that TearDown's removal leaves nothing behind.
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        m_dir = std::filesystem::temp_directory_path() / ("cable_tests_" + std::to_string(::getpid()) + "_" + test);
        std::filesystem::create_directories(m_dir);
        // Cable locks of this test only, so that tests running at once never
        // wait for each other's cable.
        std::filesystem::create_directories(m_dir / "run", m_ec);
        std::filesystem::permissions(m_dir / "run", std::filesystem::perms::owner_all, m_ec);
        ::setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
    }

    void TearDown() override
    {
        m_engine.reset();
        platform::LptGateReset();
        ResetUsbLibraries();
        platform::ClearHostCallbacks();
        sim::SetCurrentBoard(nullptr);
        m_clock.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // A parallel cable of the given name on the board's simulated port.
    void UseParallel(const char* name, bool queued = false)
    {
        sim::AttachToLptGate(board, 0);
        fnSetCable(name);
        fnSetOS(queued);
    }

    // The board behind a recording (or lagging) port.
    void UseRecording(const char* name, bool lagging = false, bool queued = false)
    {
        auto b = board;
        auto* log = &writes;
        platform::LptGateSetPortFactory(
            [b, log, lagging](int i, int& result, std::string& error) -> std::unique_ptr<platform::PortIo> {
                if (i != 0) {
                    result = platform::kPortAbsent;
                    error = "absent";
                    return nullptr;
                }
                result = platform::kPortOk;
                return std::make_unique<RecordingPort>(b, log, lagging);
            });
        fnSetCable(name);
        fnSetOS(queued);
    }

    // The engine the exported functions drive in this test.
    cablelink::Engine& Engine() { return m_engine->Get(); }
    cablelink::EngineState& State() { return Engine().State(); }

    // A fresh engine in place of the test's engine so far.
    void NewEngine()
    {
        m_engine.reset();
        m_engine = std::make_unique<cablelink::ScopedEngine>();
    }

    // Both USB libraries as freshly loaded, on their system backends.
    static void ResetUsbLibraries()
    {
        platform::ftdi::CloseAll();
        platform::ftdi::ResetStats();
        platform::ftdi::SetBackend(nullptr);
        platform::usblink::CloseAll();
        platform::usblink::ResetStats();
        platform::usblink::SetBackend(nullptr);
    }

    // The simulated FTDI chips and EZ-USB cables of the current board,
    // installed when not yet there; the engine keeps them while the cable
    // kind is "SIM", so a test can set them up before it opens a cable.
    sim::SimFtdiBus& FtdiBus()
    {
        auto* bus = dynamic_cast<sim::SimFtdiBus*>(platform::ftdi::CurrentBackend().get());
        if (!bus || bus->Board() != board) {
            platform::ftdi::SetBackend(std::make_shared<sim::SimFtdiBus>(board));
            bus = dynamic_cast<sim::SimFtdiBus*>(platform::ftdi::CurrentBackend().get());
        }
        return *bus;
    }
    sim::SimEzUsbBus& EzUsbBus()
    {
        auto* bus = dynamic_cast<sim::SimEzUsbBus*>(platform::usblink::CurrentBackend().get());
        if (!bus || bus->Board() != board) {
            platform::usblink::SetBackend(std::make_shared<sim::SimEzUsbBus>(board));
            bus = dynamic_cast<sim::SimEzUsbBus*>(platform::usblink::CurrentBackend().get());
        }
        return *bus;
    }

    // Opens a USB cable of the simulated board as a program does: the cable
    // kind "SIM", then fnEnableUSBSupport. The cross-process lock is off
    // (tests run in parallel processes); the lock test turns it on.
    int EnableUsb(const char* name, const char* firmwareDir = "")
    {
        FtdiBus();
        EzUsbBus();
        fnSetCable("SIM");
        fnSetMaxMutexDelay(0);
        std::snprintf(usbName, sizeof usbName, "%s", name);
        return fnEnableUSBSupport(firmwareDir, usbName);
    }
    void OpenFtdi() { ASSERT_EQ(EnableUsb("FTUSB-0"), kCableOk); }
    void OpenEzUsb() { ASSERT_EQ(EnableUsb("EzUSB-0"), kCableOk); }
    void OpenUsb(bool ftdi)
    {
        if (ftdi)
            OpenFtdi();
        else
            OpenEzUsb();
    }

    // A one-register board on a USB cable, reset, with the register DATA
    // selected; IR scans end in IDLE and DR scans in `endDR`.
    void SelectOnUsb(bool ftdi, int length, const std::string& capture, eStates endDR = IDLE)
    {
        ReplaceBoard(OneRegisterBoard(length, capture));
        OpenUsb(ftdi);
        fnSetEndIR(IDLE);
        fnSetEndDR(endDR);
        fnJumpState(RESET);
        auto ir = Row("2");
        ASSERT_EQ(jtagShiftData(0, 4, ir.get(), nullptr, nullptr), 0);
    }

    void ReplaceBoard(const std::string& json)
    {
        board = ParseBoard(json);
        sim::SetCurrentBoard(board);
    }

    // A one-register board on the BRENVOK cable, reset, with the register
    // DATA selected; IR scans end in IDLE and DR scans in `endDR`.
    void SelectDataRegister(int length, eStates endDR = IDLE)
    {
        ReplaceBoard(OneRegisterBoard(length, "0"));
        UseParallel("BRENVOK");
        fnSetEndIR(IDLE);
        fnSetEndDR(endDR);
        fnJumpState(RESET);
        auto ir = Row("2");
        jtagShiftData(0, 4, ir.get(), nullptr, nullptr);
    }

    // The default board's IDCODEs as one DR scan reads them after a reset:
    // every device has IDCODE selected, U3, nearest TDO, comes out first.
    static constexpr const char* kDefaultIdcodes = "1A5C0EFB2B6D1EFB3C7E2EFB";
    std::string IdcodesAfterReset()
    {
        fnSetEndIR(IDLE);
        fnSetEndDR(IDLE);
        EXPECT_EQ(fnJumpState(RESET), 0);
        auto tdi = Zeros(12);
        auto tdo = Zeros(12);
        EXPECT_EQ(jtagShiftData(kScanDR, 96, tdi.get(), tdo.get(), nullptr), 0);
        return Hex(tdo.get());
    }

    std::string LogPath(const char* name = "engine.log") const { return (m_dir / name).string(); }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The board's chain, once the cable has sent what it holds queued.
    sim::SimTapChain& Chain()
    {
        fnSetBufferAcess();
        return board->Chain();
    }
    platform::VirtualClock& Clock() { return m_virtual; }

    std::shared_ptr<sim::SimBoard> board;
    std::vector<RecordingPort::Access> writes;
    char usbName[256] = {0};

private:
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
    platform::VirtualClock m_virtual;
    std::unique_ptr<platform::ScopedClock> m_clock;
    std::filesystem::path m_dir;
    std::error_code m_ec;
};

} // namespace cabletest
