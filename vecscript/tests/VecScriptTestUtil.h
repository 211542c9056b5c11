#pragma once

// Shared set-up of the vector script tests: the simulated flash board on
// the "SIM" cable with time on a virtual clock, the host's callbacks, test
// images, and the single-device run entry with its arguments named.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "algorithm/tests/SvpTestUtil.h"
#include "bsdl/BScanParser.h"
#include "cable/CableLink.h"
#include "cable/ports/LptGate.h"
#include "platform/system/Clock.h"
#include "platform/system/HostCallbacks.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "sim/SimSpiFlash.h"
#include "vecscript/VecScript.h"

namespace vstest {

inline std::string Data(const std::string& name)
{
    return std::string(TARKON_SOURCE_DIR) + "/vecscript/tests/data/" + name;
}

inline std::string FlashBoardFile()
{
    return std::string(TARKON_SOURCE_DIR) + "/sim/boards/spiflash.json";
}

inline std::string FpgaBsdl()
{
    return std::string(TARKON_SOURCE_DIR) + "/sim/boards/spiflash_fpga.bsd";
}

// What the host's two callbacks were given.
struct HostRecord {
    std::vector<std::string> messages;
    std::vector<int> progress;
    // Called with every progress count; may set g_bstop.
    std::function<void(int)> onProgress;
};

inline HostRecord*& CurrentHost()
{
    static HostRecord* host = nullptr;
    return host;
}

// Registers the two callbacks for the life of the object.
class ScopedHost {
public:
    ScopedHost()
    {
        CurrentHost() = &record;
        platform::RegisterHostCallback("DisplayvgDLLMessage", static_cast<platform::HostTextCallback>([](char* t) {
                                           CurrentHost()->messages.push_back(t ? t : "");
                                       }));
        platform::RegisterHostCallback("DisplayvgDLLRetCode", static_cast<platform::HostValueCallback>([](int v) {
                                           CurrentHost()->progress.push_back(v);
                                           if (CurrentHost()->onProgress)
                                               CurrentHost()->onProgress(v);
                                       }));
    }
    ~ScopedHost()
    {
        platform::UnregisterHostCallback("DisplayvgDLLMessage");
        platform::UnregisterHostCallback("DisplayvgDLLRetCode");
        CurrentHost() = nullptr;
    }
    HostRecord record;
};

// The simulated flash board behind the "SIM" cable; waits take no real time.
class FlashBoard {
public:
    explicit FlashBoard(const std::string& file = FlashBoardFile())
    {
        svptest::ResetEngineSettings();
        std::string error;
        board = sim::SimBoard::Load(file, error);
        EXPECT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable("SIM");
        m_scoped = std::make_unique<platform::ScopedClock>(clock);
    }
    ~FlashBoard()
    {
        m_scoped.reset();
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        platform::LptGateReset();
        g_intNumberOfDevice = 1;
    }
    sim::SimSpiFlash& Flash(size_t i = 0) { return *board->Flashes()[i]; }

    std::shared_ptr<sim::SimBoard> board;
    platform::VirtualClock clock;

private:
    std::unique_ptr<platform::ScopedClock> m_scoped;
};

// An image of n bytes as a bitstream begins: all ones first, then data.
inline std::vector<uint8_t> Image(size_t n, uint32_t seed = 1)
{
    std::vector<uint8_t> out(n);
    uint32_t s = seed;
    for (size_t i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        out[i] = static_cast<uint8_t>(s >> 16);
    }
    for (size_t i = 0; i < n && i < 4; ++i)
        out[i] = 0xFF;
    return out;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    svptest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

inline std::string Hex2(unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

inline uint8_t Reverse(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = static_cast<uint8_t>(r | (0x80u >> i));
    return r;
}

// The arguments of the single-device form, with the values a host passes
// for the simulated flash board.
struct Call {
    std::string script;
    std::string data;
    std::string output; // output file, or read-back file of a live run
    std::string log;
    unsigned long dataSize = 0;
    std::string operation = "Erase,Program,Verify";
    std::string programDir = TARKON_BIN_DIR;
    std::string head;
    bool quiet = true;
    bool live = true;
    int tir = 0, tdr = 0, hir = 0, hdr = 0;
    std::string tirData, tdrData, hirData, hdrData;
    BScanParser* parsers[3] = {nullptr, nullptr, nullptr};
    bool startReset = true;
    bool endReset = false;
    int tckDelay = 0;
    bool busyConnected = true;
    unsigned short deviceId = 0x40;
    bool continueOnError = false;
    unsigned long start = 0, end = 0, deviceSize = 8;
    bool reinitialize = false;
};

inline int RunScript(Call c)
{
    return fnVecScript(c.script.c_str(), c.data.c_str(), c.output.c_str(), "", c.log.c_str(), c.dataSize,
                       c.operation.c_str(), c.programDir.c_str(), c.head.c_str(), c.quiet, c.live, c.tir,
                       c.tirData.data(), c.tdr, c.tdrData.data(), c.hir, c.hirData.data(), c.hdr, c.hdrData.data(),
                       c.parsers[0], c.parsers[1], c.parsers[2], c.startReset ? 1 : 0, c.endReset ? 1 : 0, c.tckDelay,
                       c.busyConnected, c.deviceId, c.continueOnError, c.start, c.end, c.deviceSize, c.reinitialize);
}

inline std::string Error()
{
    return fnVgGetErrorMessage();
}

// Three parsers of one BSDL file, each with its own bit array.
struct Parsers {
    explicit Parsers(const std::string& file)
    {
        for (auto& p : parser) {
            p = std::make_unique<BScanParser>();
            ok = ok && p->Initialize(file.c_str(), TARKON_BIN_DIR) >= 0 && p->Read() >= 0;
        }
    }
    void Into(Call& c) const
    {
        for (int i = 0; i < 3; ++i)
            c.parsers[i] = parser[static_cast<size_t>(i)].get();
    }
    std::unique_ptr<BScanParser> parser[3];
    bool ok = true;
};

} // namespace vstest
