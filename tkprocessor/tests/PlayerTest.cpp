// The TKE player on the simulated board: what the algorithm port writes as a
// TKE file or memory stream, played, leaves the board as the same calls made
// live do; failed compares stop the play or, past them, set the error code;
// loops replay until they pass.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "algorithm/SvpPort.h"
#include "base/BByteBuffer.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "tkprocessor/PlaySink.h"
#include "tkprocessor/TKProcessor.h"
#include "tkprocessor/tests/VectorBench.h"
#include "algorithm/tests/TkeDecode.h"
#include "base/TextFormat.h"

namespace {

std::unique_ptr<BByteBuffer> Row(std::string hex)
{
    auto b = std::make_unique<BByteBuffer>();
    if (hex.size() % 2)
        hex = "0" + hex;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const unsigned char byte = static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        bkit::AppendBytes(b.get(), &byte, 1);
    }
    return b;
}

// A fresh default board on the "SIM" cable, and an engine of its own, for
// each case.
class Board {
public:
    Board()
    {
        platform::LptGateReset();
        std::string error;
        m_board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json", error);
        EXPECT_TRUE(m_board) << error;
        sim::SetCurrentBoard(m_board);
        fnSetCable("SIM");
        fnSetHIR(0, nullptr, true);
        fnSetTIR(0, nullptr, true);
        fnSetHDR(0, nullptr, true);
        fnSetTDR(0, nullptr, true);
        fnSetEndIR(IDLE);
        fnSetEndDR(IDLE);
        fnJumpState(RESET);
    }
    ~Board()
    {
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        platform::LptGateReset();
    }
    nlohmann::json Dump() const { return nlohmann::json::parse(m_board->DumpState(), nullptr, false); }

private:
    cablelink::ScopedEngine m_engine;
    std::shared_ptr<sim::SimBoard> m_board;
};

using Calls = std::function<void(SvpPort&)>;

// The three IDCODEs checked, U3's CTRL0 selected, scanned and read back
// between two waits.
void WriteControlRegister(SvpPort& p)
{
    p.SetENDIR(IDLE);
    p.SetENDDR(IDLE);
    p.State(RESET);
    p.State(IDLE);
    p.SIR(22, Row("010101").get(), nullptr, nullptr);
    p.SDRVerify(96, Row("000000000000000000000000").get(), Row("1A5C0EFB2B6D1EFB3C7E2EFB").get(),
                Row("FFFFFFFFFFFFFFFFFFFFFFFF").get());
    p.SIR(22, Row("3FFFC0").get(), nullptr, nullptr);
    p.SDR(34, Row("312345678").get(), nullptr, nullptr);
    p.RunTest(IDLE, 10, 0);
    p.SDRVerify(34, Row("0AAAAAAAA").get(), Row("000000000").get(), Row("0FFFFFFFF").get());
    p.State(RESET);
}

struct Written {
    std::string path;
    std::vector<unsigned char> bytes;
};

std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("tkp_" + std::to_string(::getpid()) + "_" + name)).string();
}

// The calls written as a TKE 12.1 file (no cable is touched).
std::string TkeFileOf(const Calls& calls, bool compress, int maxPiece, const std::string& name)
{
    const std::string path = TempPath(name);
    SvpPort p;
    if (maxPiece > 0)
        p.SetTKEMaxSize(maxPiece);
    p.SetTKEFilename(path.c_str());
    EXPECT_EQ(p.WriteTKE(1, 100000, nullptr, compress, false, false), 0);
    calls(p);
    EXPECT_EQ(p.WriteTKE(0), 0);
    return path;
}

nlohmann::json LiveDump(const Calls& calls)
{
    Board board;
    SvpPort p;
    calls(p);
    return board.Dump();
}

struct FileCase {
    const char* name;
    bool compress;
    int maxPiece; // 0: the default pieces
};

class TkeFileOnSim : public ::testing::TestWithParam<FileCase> {};

TEST_P(TkeFileOnSim, LeavesTheBoardAsTheLiveCalls)
{
    const FileCase& c = GetParam();
    const nlohmann::json live = LiveDump(WriteControlRegister);
    const std::string path = TkeFileOf(WriteControlRegister, c.compress, c.maxPiece, c.name);
    nlohmann::json played;
    {
        Board board;
        int cableError = 7;
        EXPECT_EQ(Tarkon(path.c_str(), 0, nullptr, nullptr, 0, 0, &cableError, 0), kTkePlayed);
        EXPECT_EQ(cableError, 0);
        played = board.Dump();
    }
    std::filesystem::remove(path);
    EXPECT_EQ(played, live);
}

INSTANTIATE_TEST_SUITE_P(Forms, TkeFileOnSim,
                         ::testing::Values(FileCase{"raw", false, 0}, FileCase{"compressed", true, 0},
                                           FileCase{"pieces", false, 16}, FileCase{"compressed_pieces", true, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TkeStreamOnSim, TheTurboMemoryStreamLeavesTheBoardAsTheLiveCalls)
{
    const nlohmann::json live = LiveDump(WriteControlRegister);
    SvpPort p;
    ASSERT_EQ(p.SetTKEBuffer(1), 0);
    ASSERT_EQ(p.WriteTKE(1, 5000), 0);
    WriteControlRegister(p);
    ASSERT_EQ(p.WriteTKE(0), 0);
    Board board;
    int cableError = 7;
    EXPECT_EQ(Tarkon(p.GetTKEBuffer(), 0, nullptr, nullptr, 0, 0, &cableError, 0), kTkePlayed);
    EXPECT_EQ(cableError, 0);
    EXPECT_EQ(board.Dump(), live);
}

void WrongIdcode(SvpPort& p)
{
    p.SetENDIR(IDLE);
    p.SetENDDR(IDLE);
    p.State(RESET);
    p.SIR(22, Row("010101").get(), nullptr, nullptr);
    p.SDRVerify(96, Row("0").get(), Row("1A5C0EFB2B6D1EFB3C7E2EFA").get(), Row("FFFFFFFFFFFFFFFFFFFFFFFF").get());
    // Reached only past the failure: U3's CTRL0 selected.
    p.SIR(22, Row("3FFFC0").get(), nullptr, nullptr);
    p.SDR(34, Row("312345678").get(), nullptr, nullptr);
}

TEST(TkeFailures, AFailedCompareStopsThePlayUnlessErrorsAreIgnored)
{
    const std::string path = TkeFileOf(WrongIdcode, true, 0, "wrong_id");
    const std::string log = TempPath("wrong_id.log");
    {
        Board board;
        int cableError = 0;
        EXPECT_EQ(Tarkon(path.c_str(), 0, nullptr, log.c_str(), 0, 0, &cableError, 0), kTkeVerifyFailed);
        EXPECT_EQ(board.Dump()["devices"][2]["instruction"], "IDCODE");
    }
    {
        Board board;
        int cableError = 0;
        EXPECT_EQ(Tarkon(path.c_str(), 0, nullptr, log.c_str(), 1, 0, &cableError, 0), kTkePlayed);
        EXPECT_NE(cableError, 0);
        EXPECT_EQ(board.Dump()["devices"][2]["instruction"], "CTRL0");
    }
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("TDO compare failed"), std::string::npos) << text;
    std::filesystem::remove(path);
    std::filesystem::remove(log);
}

// U3 is busy for 100 clocks after ERASE: a loop of 40-clock waits and a
// status check passes on its third pass.
std::vector<unsigned char> EraseAndPoll(int passes)
{
    std::vector<unsigned char> tke = {'_', '_', '_', '_', '1', '2', '.', '1', 0xF2, 0x10, 0x00, 0x10, 0x01};
    auto sir = [&](unsigned char u3) {
        // U1, U2 in BYPASS; the first 8 bits shifted go to U3.
        const unsigned char bytes[] = {0x11, 22, 0x13, tkedecode::Reverse(u3), 0xFF, 0xFC, 0x70};
        tke.insert(tke.end(), std::begin(bytes), std::end(bytes));
    };
    sir(0xE8);
    sir(0xED);
    const std::vector<unsigned char> body = {0x1B, 40,  0x11, 22,  0x13, tkedecode::Reverse(0xE5), 0xFF, 0xFC, 0x70,
                                             0x12, 10,  0x13, 0x00, 0x00, 0x14, 0x00, 0x00,
                                             0x15, 0xFF, 0x00, 0x70, 0x10, 0x01, 0x59};
    tke.push_back(0x66);
    tke.push_back(static_cast<unsigned char>(passes));
    tke.push_back(static_cast<unsigned char>(body.size()));
    tke.insert(tke.end(), body.begin(), body.end());
    tke.push_back(0x7F);
    return tke;
}

TEST(TkeLoops, ALoopReplaysItsBodyUntilAPassSucceeds)
{
    struct Case {
        int passes;
        int result;
    };
    for (const Case c : {Case{3, kTkePlayed}, Case{2, kTkeVerifyFailed}}) {
        Board board;
        const std::vector<unsigned char> tke = EraseAndPoll(c.passes);
        tkprocessor::PlayOptions o;
        const tkprocessor::PlayReport r = tkprocessor::Play(tke.data(), tke.size(), o);
        EXPECT_EQ(r.result, c.result) << c.passes;
        EXPECT_EQ(r.scans, 2 + 2 * c.passes) << c.passes;
    }
}

TEST(TkeFailures, BadInputEndsWithItsCode)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int result;
    };
    const Case cases[] = {
        {"not_tke", {'h', 'e', 'l', 'l', 'o', '!', '!', '!', 0xF2, 0x7F}, kTkeWrongType},
        {"no_end", {'_', '_', '_', '_', '1', '2', '.', '1', 0xF2, 0x10, 0x00}, kTkeFileError},
        {"number_runs_out", {'_', '_', '_', '_', '1', '2', '.', '1', 0xF2, 0x1B, 0x80}, kTkeFileError},
        {"huge_scan", {'_', '_', '_', '_', '1', '2', '.', '1', 0xF2, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x70}, kTkeFileError},
        {"invalid_opcode", {'_', '_', '_', '_', '1', '2', '.', '1', 0xF2, 0x01, 0x7F}, kTkeFileError},
        {"bad_crc", {0x65, 0x12, 0x34, '_', '_', '_', '_', '1', '2', '.', '1', 0xF2, 0x7F}, kTkeCrcError},
        {"repeat_without_size", {'_', '_', '_', '_', '1', '2', '.', '1', 0xF2, 0x33, 0x02, 0x59, 0x7F}, kTkeFileError},
        // Each item once: a field given again would cost the scan's length again.
        {"tdi_twice",
         {'_', '_', '_', '_', '1', '2', '.', '1', 0xF2, 0x12, 0x08, 0x13, 0xAA, 0x13, 0xBB, 0x70, 0x7F},
         kTkeFileError},
        {"held_tdo_twice", {'_', '_', '_', '_', '1', '2', '.', '1', 0xF2, 0x12, 0x08, 0x18, 0x18, 0x70, 0x7F},
         kTkeFileError},
        {"tdi_once", {'_', '_', '_', '_', '1', '2', '.', '1', 0xF2, 0x12, 0x08, 0x13, 0xAA, 0x70, 0x7F},
         kTkePlayed},
        // Pieces of a scan (flow 0x0002) are held until the last: together no
        // longer than one scan, or a file of a few bytes could fill memory.
        {"pieces_past_any_scan",
         {'_',  '_',  '_',  '_',  '1',  '2',  '.',  '1',  0xF1, 0x30, 0x02, 0x12, 0x80, 0x80, 0x80, 0x20, 0x13,
          0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x03, 0x70, 0x12, 0x01, 0x13, 0x00, 0x01, 0x70, 0x7F},
         kTkeFileError},
        {"tdo_twice_10", {'_', '_', 'T', 'K', 'E', '1', '.', '0', 0xF2, 0x01, 0, 0, 0, 8, 0x04, 0xAA, 0x04, 0xBB, 0x00},
         kTkeFileError},
    };
    for (const Case& c : cases) {
        Board board;
        const tkprocessor::PlayReport r = tkprocessor::Play(c.bytes.data(), c.bytes.size(), {});
        EXPECT_EQ(r.result, c.result) << c.name;
    }
    int cableError = 0;
    EXPECT_EQ(Tarkon("/nonexistent/x.tke", 0, nullptr, nullptr, 0, 0, &cableError, 0), kTkeNoFile);
}

// Drives nothing; counts the clocks it is given and keeps each scan's TDI.
class ClockCounter : public tkprocessor::PlaySink {
public:
    int Shift(bool, bool, std::uint32_t bits, const tkprocessor::SinkBytes& tdi, const tkprocessor::SinkBytes*,
              const tkprocessor::SinkBytes*) override
    {
        scans.push_back({bits, tdi});
        return kCableOk;
    }
    eStates State() override { return IDLE; }
    void JumpState(eStates) override {}
    void Clocks(int count) override { clocks += count; }
    void WaitUs(std::uint64_t) override {}
    void SetPin(tkprocessor::StreamPin, bool) override {}
    void SetEnd(bool, eStates) override {}
    void SetPadding(tkprocessor::Padding, std::uint32_t, const tkprocessor::SinkBytes*) override {}
    void SetFrequency(float) override {}
    void PollBatch(int) override {}
    void PollDone(int, int) override {}
    int Ceo() override { return 1; }
    bool Compares() const override { return true; }

    int clocks = 0;
    std::vector<std::pair<std::uint32_t, tkprocessor::SinkBytes>> scans;
};

// A scan cut into pieces is played as one: each piece ends at its last bit,
// whatever its last byte holds past it.
TEST(TkePieces, APieceEndsAtItsLastBit)
{
    // Three bits of 0xFF, another piece follows (flow 0x0002); then five of 0x00.
    const std::vector<unsigned char> file = {'_',  '_',  '_',  '_',  '1',  '2',  '.',  '1',  0xF2, 0x30, 0x02,
                                             0x12, 0x03, 0x13, 0xFF, 0x70, 0x31, 0x02, 0x12, 0x05, 0x13, 0x00,
                                             0x70, 0x7F};
    ClockCounter sink;
    EXPECT_EQ(tkprocessor::PlayInto(file.data(), file.size(), {}, sink).result, kTkePlayed);
    ASSERT_EQ(sink.scans.size(), 1u);
    EXPECT_EQ(sink.scans[0].first, 8u);
    EXPECT_EQ(sink.scans[0].second, tkprocessor::SinkBytes{0xE0});
}

// A file nobody checked may ask for passes without end: past its budget of
// statements (each opcode, block ends included) the play stops.
TEST(TkeBudget, APlayPastItsStatementBudgetStops)
{
    // A repeat block of 100 passes of one clock: 203 statements.
    const std::vector<unsigned char> file = {'_',  '_',  '_',  '_',  '1',  '2',  '.',  '1',  0xF2,
                                             0x32, 0x60, 0x03, 0x33, 0x64, 0x1B, 0x01, 0x59, 0x7F};
    struct Case {
        std::uint64_t budget;
        int result;
        int clocks;
    };
    const Case cases[] = {{0, kTkePlayed, 100}, {203, kTkePlayed, 100}, {202, kTkeStopped, 100}, {50, kTkeStopped, 24}};
    for (const Case& c : cases) {
        tkprocessor::PlayOptions options;
        options.statementBudget = c.budget;
        ClockCounter sink;
        EXPECT_EQ(tkprocessor::PlayInto(file.data(), file.size(), options, sink).result, c.result) << c.budget;
        EXPECT_EQ(sink.clocks, c.clocks) << c.budget;
    }
}

// A few bytes may ask for scans of 2^26 bits each: past its budget of bits
// the play stops before the statement that would pass it makes them.
TEST(TkeBudget, APlayPastItsBitBudgetStopsBeforeTheScan)
{
    // One scan joined from pieces of 3 and 5 bits.
    const std::vector<unsigned char> file = {'_',  '_',  '_',  '_',  '1',  '2',  '.',  '1',  0xF2, 0x30, 0x02,
                                             0x12, 0x03, 0x13, 0xFF, 0x70, 0x31, 0x02, 0x12, 0x05, 0x13, 0x00,
                                             0x70, 0x7F};
    struct Case {
        std::uint64_t budget;
        int result;
        std::size_t scans;
    };
    const Case cases[] = {{0, kTkePlayed, 1}, {8, kTkePlayed, 1}, {7, kTkeStopped, 0}, {2, kTkeStopped, 0}};
    for (const Case& c : cases) {
        tkprocessor::PlayOptions options;
        options.bitBudget = c.budget;
        ClockCounter sink;
        EXPECT_EQ(tkprocessor::PlayInto(file.data(), file.size(), options, sink).result, c.result) << c.budget;
        EXPECT_EQ(sink.scans.size(), c.scans) << c.budget;
    }
}

TEST(TkeCable, AfterTheCableCheckThePlayDrivesTheBoard)
{
    Board board;
    EXPECT_NE(Check_Operating_System(0x379, 0x378, "", 0), 0);
    ASSERT_EQ(Check_Operating_System(0x379, 0x378, "SIM", 0), 0);
    const std::vector<unsigned char> tke = EraseAndPoll(3);
    EXPECT_EQ(tkprocessor::Play(tke.data(), tke.size(), {}).result, kTkePlayed);
}

} // namespace

namespace {

using Bytes = std::vector<unsigned char>;
using tkedecode::Tke10Layout;

// The IDCODE check in the three 1.0 layouts: numbers of 16 bits throughout,
// or shift lengths and MEM of 32; the packed stream's file with its pins and
// run-length rows (counts of one byte).
Bytes IdcodeCheck10(Tke10Layout layout, bool rightId)
{
    const bool wide = layout != Tke10Layout::kTwoByte;
    const bool packed = layout == Tke10Layout::kQorBinary;
    Bytes t = {'_', '_', 'T', 'K', 'E', '1', '.', '0', static_cast<unsigned char>(packed ? 0xF1 : 0xF2)};
    auto length = [&](unsigned v) {
        if (wide) {
            t.push_back(0);
            t.push_back(0);
        }
        t.push_back(static_cast<unsigned char>(v >> 8));
        t.push_back(static_cast<unsigned char>(v));
    };
    if (wide) {
        t.push_back(0x12);
        length(16);
    }
    if (packed)
        t.insert(t.end(), {0x1D, 0x00, 0x22, 0x01});
    t.insert(t.end(), {0x06, 0x00, 0x06, 0x01, 0x0D, 0x01, 0x0C, 0x01, 0x01});
    length(22);
    t.insert(t.end(), {0x03, 0x80, 0x80, 0x80, 0x02});
    length(96);
    if (packed)
        t.insert(t.end(), {0x03, 0x01, 0x00, 0x0B}); // twelve zeros
    else
        t.insert(t.end(), {0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    t.push_back(0x04);
    if (packed)
        t.push_back(0x00);
    t.insert(t.end(), {0xDF, 0x74, 0x7E, 0x3C, 0xDF, 0x78, 0xB6, 0xD4, 0xDF, 0x70, 0x3A,
                       static_cast<unsigned char>(rightId ? 0x58 : 0x59)});
    t.insert(t.end(), {0x07, 0x00, 0x05, 0x00});
    return t;
}

TEST(Tke10OnSim, EachLayoutPlaysAsTheCallerNamesIt)
{
    struct Case {
        const char* name;
        Tke10Layout written, read;
        bool rightId;
        int result;
    };
    const Case cases[] = {
        {"two_byte", Tke10Layout::kTwoByte, Tke10Layout::kTwoByte, true, kTkePlayed},
        {"fixed_width", Tke10Layout::kFixedWidth, Tke10Layout::kFixedWidth, true, kTkePlayed},
        {"packed_stream", Tke10Layout::kQorBinary, Tke10Layout::kQorBinary, true, kTkePlayed},
        {"wrong_id", Tke10Layout::kQorBinary, Tke10Layout::kQorBinary, false, kTkeVerifyFailed},
    };
    for (const Case& c : cases) {
        Board board;
        const Bytes tke = IdcodeCheck10(c.written, c.rightId);
        tkprocessor::PlayOptions o;
        o.layout = c.read;
        const tkprocessor::PlayReport r = tkprocessor::Play(tke.data(), tke.size(), o);
        EXPECT_EQ(r.result, c.result) << c.name;
        if (c.result == kTkePlayed) {
            EXPECT_EQ(r.scans, 2) << c.name;
            EXPECT_EQ(board.Dump()["devices"][2]["counters"]["idleClocks"], 7) << c.name;
        }
    }
}

// The memory stream's loop: the body inline up to 0x59, replayed while a
// compare in it fails; the play goes on behind it either way.
Bytes ErasePollStream(int passes)
{
    Bytes t = {'_', '_', 'T', 'K', 'E', '1', '.', '0', 0xF2, 0x12, 0, 0, 0, 0x20, 0x06, 0x00, 0x06, 0x01};
    auto sir = [&](unsigned char u3) {
        t.insert(t.end(), {0x01, 0, 0, 0, 22, 0x03, tkedecode::Reverse(u3), 0xFF, 0xFC});
    };
    sir(0xE8);
    sir(0xED);
    t.insert(t.end(), {0x58, 0x00, static_cast<unsigned char>(passes), 0x07, 0x00, 40});
    sir(0xE5);
    t.insert(t.end(), {0x02, 0, 0, 0, 10, 0x03, 0x00, 0x00, 0x04, 0x00, 0x00, 0x05, 0xFF, 0x00, 0x06, 0x01, 0x59});
    sir(0x01); // behind the loop: U3's IDCODE
    t.push_back(0x00);
    return t;
}

TEST(TkeStreamLoops, TheInlineBodyRunsUntilAPassSucceeds)
{
    struct Case {
        int passes;
        bool ignoreErrors;
        int result;
        long failed;
        const char* instruction; // U3's at the end
    };
    const Case cases[] = {
        {3, false, kTkePlayed, 0, "IDCODE"},
        {2, false, kTkeVerifyFailed, 1, "STATUS"},
        {2, true, kTkePlayed, 1, "IDCODE"},
    };
    for (const Case& c : cases) {
        Board board;
        BByteBuffer stream;
        const Bytes bytes = ErasePollStream(c.passes);
        bkit::AppendBytes(&stream, bytes.data(), bytes.size());
        int cableError = 0;
        EXPECT_EQ(Tarkon(&stream, 0, nullptr, nullptr, c.ignoreErrors, 0, &cableError, 0), c.result) << c.passes;
        EXPECT_EQ(cableError != 0, c.failed > 0) << c.passes;
        EXPECT_EQ(board.Dump()["devices"][2]["instruction"], c.instruction) << c.passes;
    }
}

// ---- Tester vectors (mode 1) ----

// The control-register calls with the pins a tester drives set first, and
// two waits: one of whole milliseconds, one of microseconds.
void ControlRegisterWithWaits(SvpPort& p)
{
    p.SetTMS(LOW);
    p.SetTCK(LOW);
    p.SetTDI(LOW);
    WriteControlRegister(p);
    p.RunTest(IDLE, 0, 5.0f);
}

std::unique_ptr<BByteBuffer> StreamOf(const Calls& calls)
{
    SvpPort p;
    EXPECT_EQ(p.SetTKEBuffer(1), 0);
    EXPECT_EQ(p.WriteTKE(1, 5000), 0);
    calls(p);
    EXPECT_EQ(p.WriteTKE(0), 0);
    auto copy = std::make_unique<BByteBuffer>();
    std::vector<unsigned char> bytes(p.GetTKEBuffer()->GetTotalSize());
    bkit::CopyBytes(p.GetTKEBuffer(), 0, bytes.data(), bytes.size());
    bkit::AppendBytes(copy.get(), bytes.data(), bytes.size());
    return copy;
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TkeVectors, TheVectorsOfAStreamPlayedOnAFreshBoardLeaveItAsTheLiveCalls)
{
    nlohmann::json live = LiveDump(ControlRegisterWithWaits);
    auto stream = StreamOf(ControlRegisterWithWaits);
    const std::string vectors = TempPath("ctrl.tst");
    // No cable is chosen: the vectors need none.
    fnSetCable("");
    EXPECT_EQ(Tarkon(stream.get(), kTkeModeVectors, vectors.c_str(), nullptr, 0, 0, nullptr, 0), kTkePlayed);
    nlohmann::json played;
    vectorbench::Outcome outcome;
    {
        Board board;
        outcome = vectorbench::Play(vectors, {});
        played = board.Dump();
    }
    std::filesystem::remove(vectors);
    ASSERT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.firstMismatch, 0);
    // The devices' state; how many clocks each move took is the player's.
    for (nlohmann::json* dump : {&played, &live})
        for (nlohmann::json& device : (*dump)["devices"])
            device.erase("counters");
    EXPECT_EQ(played["devices"], live["devices"]);
    EXPECT_EQ(outcome.waitTexts, (std::vector<std::string>{"5m"}));
}

// A move into the Pause-DR the TAP stands in: the vector sink clocks nothing,
// as the cable sink does, so the register sees no Update-DR there.
TEST(TkeVectors, AMoveIntoThePauseDrItStandsInClocksNothing)
{
    const auto moves = [](tkprocessor::PlaySink& sink) {
        sink.SetPin(tkprocessor::StreamPin::kTms, false);
        sink.SetPin(tkprocessor::StreamPin::kTck, false);
        sink.SetPin(tkprocessor::StreamPin::kTdi, false);
        sink.JumpState(RESET);
        sink.JumpState(PAUSE_DR);
        sink.JumpState(PAUSE_DR);
        sink.JumpState(IDLE);
    };
    nlohmann::json live;
    {
        Board board;
        moves(*tkprocessor::MakeCableSink());
        live = board.Dump();
    }
    const std::string vectors = TempPath("pause.tst");
    std::FILE* out = std::fopen(vectors.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    moves(*tkprocessor::MakeVectorSink(out, false));
    std::fclose(out);
    nlohmann::json played;
    {
        Board board;
        EXPECT_TRUE(vectorbench::Play(vectors, {}).opened);
        played = board.Dump();
    }
    std::filesystem::remove(vectors);
    EXPECT_EQ(live["devices"][0]["counters"]["drUpdates"], 1);
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(played["devices"][d]["counters"]["drUpdates"], live["devices"][d]["counters"]["drUpdates"]) << d;
        EXPECT_EQ(played["devices"][d]["state"], "Run-Test/Idle") << d;
    }
}

TEST(TkeVectors, WaitsAreAsLongAsTheStreamAsks)
{
    // RESET, then waits of 250 us, 5 ms and 1 ms.
    const Bytes waits = {'_', '_', 'T', 'K', 'E', '1', '.', '0', 0xF2, 0x06, 0x00, 0x08, 0x00, 0xFA,
                         0x08, 0x80, 0x05, 0x08, 0x80, 0x01, 0x00};
    BByteBuffer stream;
    bkit::AppendBytes(&stream, waits.data(), waits.size());
    const std::string vectors = TempPath("waits.tst");
    ASSERT_EQ(Tarkon(&stream, kTkeModeVectors, vectors.c_str(), nullptr, 0, 0, nullptr, 0), kTkePlayed);
    const std::string text = Slurp(vectors);
    std::filesystem::remove(vectors);
    // Not the SVF player's one millisecond less.
    EXPECT_NE(text.find("n$ wait 250u\r\nn$ wait 5m\r\nn$ wait 1m\r\n"), std::string::npos) << text;
}

TEST(TkeVectors, ARecordOfNoFrequencyKeepsThePulsesOfTheOneBefore)
{
    // 1 kHz, then 0 kHz and 0 MHz, then one clock.
    const Bytes clocks = {'_', '_', 'T', 'K', 'E', '1', '.', '0', 0xF2, 0x16, 0x00, 0x01, 0x16, 0x00,
                          0x00, 0x16, 0x80, 0x00, 0x07, 0x00, 0x01, 0x00};
    BByteBuffer stream;
    bkit::AppendBytes(&stream, clocks.data(), clocks.size());
    const std::string vectors = TempPath("no_frequency.tst");
    ASSERT_EQ(Tarkon(&stream, kTkeModeVectors, vectors.c_str(), nullptr, 0, 0, nullptr, 0), kTkePlayed);
    const std::string text = Slurp(vectors);
    std::filesystem::remove(vectors);
    // A 1 kHz pulse: low, high and low again, each half a cycle and a margin.
    std::size_t waits = 0;
    for (std::size_t at = text.find("n$ wait "); at != std::string::npos; at = text.find("n$ wait ", at + 1)) {
        EXPECT_EQ(text.compare(at, 15, "n$ wait 1002u\r\n"), 0) << text;
        ++waits;
    }
    EXPECT_EQ(waits, 2u) << text;
}

TEST(TkeVectors, AWrongExpectedValueIsFoundByTheTesterNotByTheWriter)
{
    const auto calls = [](SvpPort& p) {
        p.SetTMS(LOW);
        p.SetTCK(LOW);
        p.SetTDI(LOW);
        WrongIdcode(p);
    };
    auto stream = StreamOf(calls);
    const std::string vectors = TempPath("wrong.tst");
    EXPECT_EQ(Tarkon(stream.get(), kTkeModeVectors, vectors.c_str(), nullptr, 0, 0, nullptr, 0), kTkePlayed);
    Board board;
    const vectorbench::Outcome outcome = vectorbench::Play(vectors, {});
    std::filesystem::remove(vectors);
    EXPECT_GT(outcome.firstMismatch, 0);
}

TEST(TkeVectors, AFailedRenderingLeavesNoVectorFileAndAnExistingOneUntouched)
{
    const std::string vectors = TempPath("kept.tst");
    std::ofstream(vectors, std::ios::binary) << "earlier";
    // A stream cut before its end byte.
    const Bytes cut = {'_', '_', 'T', 'K', 'E', '1', '.', '0', 0xF2, 0x06, 0x00};
    BByteBuffer stream;
    bkit::AppendBytes(&stream, cut.data(), cut.size());
    EXPECT_EQ(Tarkon(&stream, kTkeModeVectors, vectors.c_str(), nullptr, 0, 0, nullptr, 0), kTkeFileError);
    EXPECT_EQ(Slurp(vectors), "earlier");
    std::filesystem::remove(vectors);

    auto good = StreamOf(ControlRegisterWithWaits);
    const std::string nowhere = TempPath("no_such_folder") + "/v.tst";
    EXPECT_EQ(Tarkon(good.get(), kTkeModeVectors, nowhere.c_str(), nullptr, 0, 0, nullptr, 0), kTkeVectorFileError);
    EXPECT_EQ(Tarkon(good.get(), kTkeModeVectors, nullptr, nullptr, 0, 0, nullptr, 0), kTkeVectorFileError);
    EXPECT_EQ(Tarkon(good.get(), 2, vectors.c_str(), nullptr, 0, 0, nullptr, 0), kTkeOptionError);
    EXPECT_FALSE(std::filesystem::exists(vectors));
}

// The test decoder's listing of a stream, read from its own description of
// the format: every compared bit of it is one strobe of the vectors.
long ComparedBits(const std::vector<std::string>& listing)
{
    long bits = 0;
    for (const std::string& line : listing) {
        const std::size_t tdo = line.find("TDO(");
        if (line.rfind("SDR ", 0) != 0 && line.rfind("SIR ", 0) != 0)
            continue;
        if (tdo == std::string::npos)
            continue;
        const long length = std::stol(line.substr(4));
        const std::size_t mask = line.find("MASK(");
        if (mask == std::string::npos) {
            bits += length;
            continue;
        }
        const std::string hex = line.substr(mask + 5, line.find(')', mask) - mask - 5);
        for (long i = 0; i < length; ++i) {
            const std::size_t digit = hex.size() - 1 - static_cast<std::size_t>(i / 4);
            bits += (std::stoi(hex.substr(digit, 1), nullptr, 16) >> (i % 4)) & 1;
        }
    }
    return bits;
}

TEST(TkeVectors, EveryComparedBitOfTheStreamIsOneStrobe)
{
    auto stream = StreamOf(ControlRegisterWithWaits);
    std::vector<unsigned char> bytes(stream->GetTotalSize());
    bkit::CopyBytes(stream.get(), 0, bytes.data(), bytes.size());
    const long compared = ComparedBits(svptest::DecodeTkeMemory(bytes));
    ASSERT_GT(compared, 96);
    const std::string vectors = TempPath("strobes.tst");
    ASSERT_EQ(Tarkon(stream.get(), kTkeModeVectors, vectors.c_str(), nullptr, 0, 0, nullptr, 0), kTkePlayed);
    std::ifstream in(vectors, std::ios::binary);
    long strobes = 0;
    for (std::string line; std::getline(in, line);)
        strobes += vectorbench::IsVector(line) && (line.find('H') != std::string::npos || line.find('L') != std::string::npos);
    std::filesystem::remove(vectors);
    EXPECT_EQ(strobes, compared);
}

} // namespace
