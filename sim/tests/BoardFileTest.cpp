/*
 * These tests build simulated boards from JSON descriptions and check both outcomes of the parser:
 * a working board, or no board and an error text that names the reason. Accepted boards are
 * examined through their objects, through JTAG scans of the chain or through the JSON that
 * DumpState returns. Fault tests put one "faults" object into the default board and then look for
 * its effect from outside, mostly as the IDCODEs that arrive at TDO. Refused descriptions come
 * from a table that pairs each text with a part of its expected message. The test for bit limits
 * computes its descriptions, since the sizes matter there and not the wording.
 */
#include "sim/SimBoard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "sim/SimParallelPort.h"
#include "sim/SimSession.h"
#include "SimTestUtil.h"

using namespace simtest;

namespace {

// EXPECT lets the loop go on after a bad board, so one run reports each example that fails
// together with its parse error.
TEST(BoardFile, EveryExampleBoardReads)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("sim/boards"))) {
        // Other files may lie in the directory; they are neither loaded nor counted.
        if (entry.path().extension() != ".json")
            continue;
        std::string error;
        EXPECT_TRUE(sim::SimBoard::Load(entry.path().string(), error)) << error;
        ++count;
    }
    // Without a lower bound the test would pass on a directory that holds no boards, because the
    // loop body would never run.
    EXPECT_GE(count, 3);
}

// The compiled-in text and default.json must describe the same board. Comparing the state dumps
// ignores differences of layout or key order between the two texts, but catches a change made to
// only one of them that shows in the state.
TEST(BoardFile, DefaultBoardIsTheCompiledInOne)
{
    std::string error;
    auto fromFile = sim::SimBoard::Load(SourcePath("sim/boards/default.json"), error);
    ASSERT_TRUE(fromFile) << error;
    auto builtIn = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error);
    ASSERT_TRUE(builtIn) << error;
    // The devices are asserted before they are indexed. Index 0 is nearest TDI and index 2 nearest
    // TDO.
    ASSERT_EQ(builtIn->Chain().Size(), 3u);
    EXPECT_EQ(builtIn->Chain().Device(0).Idcode(), 0x1A5C0EFBu);
    EXPECT_EQ(builtIn->Chain().Device(2).Description().fuse.rows, 8);
    EXPECT_EQ(builtIn->DumpState(), fromFile->DumpState());
}

TEST(BoardFile, FaultsSectionIsApplied)
{
    std::string error;
    auto board = sim::SimBoard::Load(SourcePath("sim/boards/faults.json"), error);
    ASSERT_TRUE(board) << error;
    // ASSERT, not EXPECT: a shorter chain must end the test here, before Device(1) is asked for.
    ASSERT_EQ(board->Chain().Size(), 3u);
    EXPECT_EQ(board->Chain().Device(1).Name(), "X");
    EXPECT_EQ(board->Chain().Device(0).Idcode(), 0x1A5C1EFBu);
    EXPECT_EQ(board->Cable().generation, sim::CableGeneration::CB2);
}

// Each kind of fault a board file can name, and what it does to the chain.
struct FaultCase {
    // The JSON text of the "faults" object alone; the test adds it to the default board.
    const char* faults;
    // Returns true when the fault is visible. It may clock the board and change its state, so a
    // board serves one case only.
    std::function<bool(sim::SimBoard&)> shows;
};

// The IDCODEs that come out of the chain after a reset, nearest TDO first.
std::vector<uint64_t> IdcodesAfterReset(sim::SimBoard& board, size_t devices)
{
    sim::SimTapChain& chain = board.Chain();
    // Five clocks with TMS high reach Test-Logic-Reset from any TAP state, and the low one moves
    // on to Run-Test/Idle. The reset selects IDCODE in a device that has one, so no instruction
    // scan is needed before the data scan.
    Tms(chain, "111110");
    // Each device contributes 32 bits while IDCODE is selected. Zeros are shifted in, so ones
    // found behind a break come from the pull-up and not from the test's own data.
    const sim::Bits out = ScanDr(chain, sim::Bits(32 * devices, 0));
    std::vector<uint64_t> codes;
    // The first bit out belongs to the device nearest TDO, so slice 0 is the last device of the
    // chain. On the default board the result is U3, U2, U1.
    for (size_t i = 0; i < devices; ++i)
        codes.push_back(sim::BitsToValue(Slice(out, 32 * i, 32)));
    return codes;
}

// Each case goes through the parser, so a fault key that is accepted but has no effect fails here.
TEST(BoardFile, EveryFaultKindTakesEffect)
{
    using Codes = std::vector<uint64_t>;
    // The healthy default chain reads 0x3C7E2EFB, 0x2B6D1EFB, 0x1A5C0EFB, and each expected list
    // differs from that just where its fault acts. With "breakAfter" 1, for example, U3 still
    // delivers its own 32 bits, and the next 32 are the ones that entered its open input.
    const FaultCase cases[] = {
        {R"({ "stuckTdo": 0 })", [](sim::SimBoard& b) { return IdcodesAfterReset(b, 3) == Codes{0, 0, 0}; }},
        {R"({ "stuckTdo": 1 })",
         [](sim::SimBoard& b) { return IdcodesAfterReset(b, 3) == Codes{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}; }},
        // The link after U2 is open: U3 shifts in the pull-up behind its own IDCODE.
        {R"({ "breakAfter": 1 })",
         [](sim::SimBoard& b) { return IdcodesAfterReset(b, 2) == Codes{0x3C7E2EFB, 0xFFFFFFFF}; }},
        {R"({ "wrongIdcode": { "device": "U2", "idcode": "0x0BADC0DF" } })",
         [](sim::SimBoard& b) { return IdcodesAfterReset(b, 3) == Codes{0x3C7E2EFB, 0x0BADC0DF, 0x1A5C0EFB}; }},
        {R"({ "readbackFault": "U3" })",
         [](sim::SimBoard& b) {
             // The opcode goes first, so it ends up in U3, and the 14 ones behind it put U1 and U2
             // in BYPASS. The data scan is then 32 row bits and 2 bypass bits, 34 in all. An
             // erased row reads 0xFFFFFFFF; the fault inverts bit 0, which gives 0xFFFFFFFE.
             sim::SimTapChain& chain = b.Chain();
             Tms(chain, "111110");
             ScanIr(chain, Concat({sim::BitsFromValue(0xE3, 8), sim::Bits(14, 1)})); // VERIFY, row 0 erased
             return sim::BitsToValue(Slice(ScanDr(chain, sim::Bits(34, 0)), 0, 32)) == 0xFFFFFFFE;
         }},
        // An unlisted device that describes no instructions still shows its IDCODE.
        {R"({ "extraDevice": { "position": 3, "name": "X", "irLength": 4, "idcode": "0x0000A001" } })",
         [](sim::SimBoard& b) {
             // Position 3 is behind U3, so X becomes the device nearest TDO and its code comes out
             // first.
             return b.Chain().Size() == 4 &&
                    IdcodesAfterReset(b, 4) == Codes{0x0000A001, 0x3C7E2EFB, 0x2B6D1EFB, 0x1A5C0EFB};
         }},
        // Faults count and name the chain with the extra device in it.
        {R"({ "extraDevice": { "position": 0, "name": "X", "irLength": 4, "idcode": "0x0000A001" },
              "breakAfter": 0, "wrongIdcode": { "device": "X", "idcode": "0x0000B001" } })",
         [](sim::SimBoard& b) {
             // X at position 0 moves U1 to U3 up by one, so "breakAfter" 0 opens the link between
             // X and U1. The changed code of X is therefore checked on the device itself: it
             // cannot reach TDO, and the fourth slice shows the pull-up.
             return b.Chain().Device(0).Idcode() == 0xB001 &&
                    IdcodesAfterReset(b, 4) == Codes{0x3C7E2EFB, 0x2B6D1EFB, 0x1A5C0EFB, 0xFFFFFFFF};
         }},
        {R"({ "power": false })",
         [](sim::SimBoard& b) {
             // The scan has to run before the edges are read, and the order of the && operands
             // ensures that. The count then proves that the clocks did not reach the unpowered
             // chain, while TDO read high.
             return !b.Powered() && IdcodesAfterReset(b, 1) == Codes{0xFFFFFFFF} && b.Chain().RisingEdges() == 0;
         }},
        {R"({ "unplugged": true })",
         [](sim::SimBoard& b) {
             // The deleter does nothing because the port only borrows the board, which the loop
             // below owns. With an ordinary shared_ptr the board would be deleted twice.
             sim::SimParallelPort port(std::shared_ptr<sim::SimBoard>(&b, [](sim::SimBoard*) {}));
             port.Write(platform::PortRegister::Data, 0x02); // TCK high reaches nothing
             return !b.Plugged() && b.Chain().RisingEdges() == 0 &&
                    port.Read(platform::PortRegister::Status) == b.Cable().unpluggedStatus;
         }},
    };
    for (const FaultCase& c : cases) {
        // Parsed anew for each case, so that no fault carries over into the next one.
        nlohmann::json doc = nlohmann::json::parse(sim::DefaultBoardText());
        doc["faults"] = nlohmann::json::parse(c.faults);
        auto board = BoardFrom(doc.dump());
        // The predicate dereferences the board, so a refused description ends the test and shows
        // the fault text.
        ASSERT_TRUE(board) << c.faults;
        EXPECT_TRUE(c.shows(*board)) << c.faults;
    }
}

// One description that must be refused. A part of the message is enough, so the prefix that
// locates the error may vary.
struct BadBoard {
    const char* text;
    const char* message; // a part of the error
};

// Most entries break one rule and are valid otherwise, so the message shows which check refused
// them. Some sit just past a limit: opcode 0x1F needs 5 bits where the register has 4, 9 rows do
// not fit a 3-bit address that reaches 8, and blockProtect 0x3C sets bits 2 to 5 where only 2 to 4
// are allowed. "0001" and "0x1" are two spellings of one opcode and so count as a duplicate. A new
// entry should be valid in all other respects, or an earlier check may answer first.
const BadBoard kBadBoards[] = {
    {"{", "not a valid board description"},
    {R"({ "devices": [ { "name": "A" } ] })", "\"irLength\" is missing"},
    {R"({ "devices": [ { "name": "A", "irLength": 1 } ] })", "must be 2 to 64"},
    {R"({ "devices": [ { "name": "A", "irLenght": 4 } ] })", "unknown key \"irLenght\""},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "idcode": "0x12345678" } ] })", "bit 0 set"},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "irCapture": "0b0011" } ] })", "end in binary 01"},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "instructions": [
        { "name": "I", "opcode": "0x1F" } ] } ] })", "is not a value of 4 bits"},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "instructions": [
        { "name": "I", "opcode": "0001", "register": "IDCODE" } ] } ] })", "the device has none"},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "instructions": [
        { "name": "I", "opcode": "0001", "register": "USER9" } ] } ] })", "unknown register \"USER9\""},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "instructions": [
        { "name": "I", "opcode": "0001" }, { "name": "J", "opcode": "0x1" } ] } ] })", "used twice"},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "instructions": [
        { "name": "E", "opcode": "0001", "action": "erase" } ] } ] })", "acts on a fuse array"},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "instructions": [
        { "name": "E", "opcode": "0001", "action": "zap" } ] } ] })", "unknown action \"zap\""},
    {R"({ "devices": [ { "name": "A", "irLength": 4,
        "fuseArray": { "rows": 9, "width": 8, "addressLength": 3 } } ] })", "address wide enough"},
    {R"({ "devices": [ { "name": "A", "irLength": 4 }, { "name": "A", "irLength": 4 } ] })", "used twice"},
    {R"({ "cable": { "wiring": "SERIAL" }, "devices": [] })", "\"wiring\" must be"},
    {R"({ "devices": [ { "name": "A", "irLength": 4 } ], "faults": { "readbackFault": "B" } })",
     "names no device"},
    {R"({ "devices": "A" })", "\"devices\" must be a list"},
    {R"({ "devices": [ { "name": "A", "irLength": 4 } ],
        "faults": { "extraDevice": { "name": "A", "irLength": 4 } } })", "extraDevice: the name \"A\" is used twice"},
    {R"({ "devices": [], "faults": { "breakAfter": 0 } })", "needs a chain with devices"},
    {R"({ "devices": [ { "name": "A", "irLength": 4,
        "fuseArray": { "width": 8, "addressLength": 3 } } ] })", "fuseArray: \"rows\" is missing"},
    {R"({ "devices": [ { "name": "A", "irLength": 4,
        "fuseArray": { "rows": 1, "width": 8, "addressLength": 1, "contents": ["0x01", "0x02"] } } ] })",
     "\"contents\" must be a list of at most 1 rows"},
    {R"({ "devices": [ { "name": "A", "irLength": 4,
        "fuseArray": { "rows": 2, "width": 8, "addressLength": 1, "contents": ["0x1FF"] } } ] })",
     "\"contents\" is not a value of 8 bits"},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "status": { "busy": "0x1" } } ] })",
     "status: \"length\" is missing"},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "instructions": [
        { "name": "EXTEST", "opcode": "1111", "register": "BOUNDARY" } ], "boundaryLength": 2 } ] })",
     "the all-ones opcode must be BYPASS"},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "idcode": "0x12345678" } ] })", "bit 0 set"},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "idcode": "0x12345679" } ],
        "faults": { "wrongIdcode": { "device": "A", "idcode": "0x12345678" } } })", "wrongIdcode: an IDCODE must have bit 0 set"},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "status": { "length": 1, "clearAfterSeconds": -1 } } ] })",
     "\"clearAfterSeconds\" must be 0 to 3600"},
    {R"({ "devices": [ { "name": "A", "irLength": 4, "status": { "length": 1, "clearAfterSeconds": "1s" } } ] })",
     "\"clearAfterSeconds\" must be a number of seconds"},
    {R"({ "devices": [ { "name": "A", "irLength": 4 } ], "serial": { "device": "B" } })",
     "serial: \"device\" must name a device of the chain"},
    {R"({ "devices": [ { "name": "A", "irLength": 4 } ], "serial": { "device": "A", "doneOnTDO": true } })",
     "unknown key \"doneOnTDO\""},
    {R"({ "devices": [ { "name": "A", "irLength": 4 } ],
        "flashes": [ { "fpga": "A", "blockProtect": "0x3C" } ] })", "blockProtect holds only the status bits 2 to 4"},
    {R"({ "devices": [ { "name": "A", "irLength": 4 } ], "flashes": [ { "fpga": "A", "mram": 1 } ] })",
     "mram is true or false"},
    {R"({ "devices": [ { "name": "A", "irLength": 4 } ], "flashes": [ { "fpga": "A", "memory": "0A1" } ] })",
     "memory is whole bytes"},
    {R"({ "devices": [ { "name": "A", "irLength": 4 } ], "flashes": [ { "fpga": "A", "memory": "0AG1" } ] })",
     "no hexadecimal digit"},
    {R"({ "devices": [ { "name": "A", "irLength": 4 } ], "flashes": [ { "fpga": "A", "memory": 10 } ] })",
     "memory is a text"},
    {R"({ "devices": [], "legacy": { "name": "L", "id": 34 } })", "legacy: must be a list of 1 to 100 devices"},
    {R"({ "devices": [], "legacy": [ { "name": "L" } ] })", "legacy[0]: \"id\" is missing"},
    {R"({ "devices": [], "legacy": [ { "name": "L", "id": "0x122" } ] })", "\"id\" is not a value of 8 bits"},
    {R"({ "devices": [], "legacy": [ { "name": "L", "id": 1, "rows": 0 } ] })", "\"rows\" must be 1 to 256"},
    {R"({ "devices": [], "legacy": [ { "name": "L", "id": 1 } ],
        "kestrad": { "identification": "00000000000000000000000000000000" } })", "both take the cable's lines"},
};

TEST(BoardFile, MalformedDescriptionsAreRefusedWithTheReason)
{
    for (const BadBoard& b : kBadBoards) {
        std::string error;
        EXPECT_FALSE(sim::SimBoard::Parse(b.text, "bad.json", error)) << b.text;
        EXPECT_NE(error.find(b.message), std::string::npos) << "error was: " << error;
        // rfind with position 0 can match only at the start, so this tests for a prefix: the name
        // given to Parse, then a colon.
        EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
    }
}

// The whole message is compared, so changing its wording in Load also means changing it here.
TEST(BoardFile, MissingFileIsReported)
{
    std::string error;
    EXPECT_FALSE(sim::SimBoard::Load("/nonexistent/board.json", error));
    EXPECT_EQ(error, "/nonexistent/board.json: cannot open the board description");
}

// Only regular files are read: a device or a FIFO never reaches the parser.
TEST(BoardFile, OnlyARegularFileIsADescription)
{
    // The process id keeps test runs that share a temporary directory from using the same name.
    const std::string fifo = std::filesystem::temp_directory_path() / ("board-fifo-" + std::to_string(::getpid()));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a Load
    // that read first and checked later would hang here instead of failing. The directory covers a
    // path that exists but holds no text.
    for (const std::string& path : {std::string("/dev/zero"), fifo, std::string("/")}) {
        std::string error;
        EXPECT_FALSE(sim::SimBoard::Load(path, error)) << path;
        EXPECT_EQ(error, path + ": the board description is not a regular file");
    }
    // The loop uses EXPECT only, so this cleanup is reached even when a path was wrongly accepted.
    std::filesystem::remove(fifo);
}

// Registers and fuse arrays are counted before they are made: a few bytes of
// description cannot ask for gigabytes.
TEST(BoardFile, ABoardHoldsABoundedNumberOfBits)
{
    // `extra` is pasted in behind irLength and must bring its own leading comma.
    const auto device = [](const std::string& name, const std::string& extra) {
        return "{\"name\": \"" + name + "\", \"irLength\": 4" + extra + "}";
    };
    struct Case {
        const char* what;
        std::string devices;
    };
    // The limit is 16777216 = 2^24 bits for the whole board. Twenty registers of 2^20 bits make
    // 20971520 and exceed it, though each is small. Two arrays of 4096 x 4096 are exactly 2^24
    // bits each, so they are refused only because the sum runs over all devices.
    const Case cases[] = {
        {"a 64 GiB fuse array",
         device("a", ", \"fuseArray\": {\"rows\": 1048576, \"width\": 65536, \"addressLength\": 20}")},
        {"many wide registers",
         device("a", ", \"registers\": [" + [] {
             std::string list;
             for (int i = 0; i < 20; ++i)
                 list += std::string(i ? "," : "") + "{\"name\": \"R" + std::to_string(i) + "\", \"length\": 1048576}";
             return list;
         }() + "]")},
        {"fuse arrays spread over devices",
         device("a", ", \"fuseArray\": {\"rows\": 4096, \"width\": 4096, \"addressLength\": 12}") + ", " +
             device("b", ", \"fuseArray\": {\"rows\": 4096, \"width\": 4096, \"addressLength\": 12}")},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(sim::SimBoard::Parse("{\"devices\": [" + c.devices + "]}", "b.json", error)) << c.what;
        EXPECT_NE(error.find("would hold more than 16777216 bits"), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    // One such array alone meets the limit exactly and is accepted: the bound is inclusive.
    EXPECT_TRUE(sim::SimBoard::Parse(
        "{\"devices\": [" + device("a", ", \"fuseArray\": {\"rows\": 4096, \"width\": 4096, \"addressLength\": 12}") + "]}",
        "b.json", error))
        << error;
}

// The row is set directly, without a scan, so the TAP has seen no clock and the dump shows its
// state at power-up. A 32-bit row prints as 8 hexadecimal digits with leading zeros, and a device
// without a fuse array has no "fuseRows" key at all.
TEST(BoardFile, StateDumpShowsTheFuseArray)
{
    auto board = BoardFrom(sim::DefaultBoardText());
    board->Chain().Device(2).SetFuseRow(1, sim::BitsFromValue(0x0000BEEF, 32));
    const auto state = nlohmann::json::parse(board->DumpState());
    const auto& u3 = state["devices"][2];
    EXPECT_EQ(u3["name"], "U3");
    EXPECT_EQ(u3["fuseRows"][1], "0000BEEF");
    EXPECT_EQ(u3["fuseRows"][0], "FFFFFFFF");
    EXPECT_EQ(u3["state"], "Test-Logic-Reset");
    EXPECT_EQ(u3["instruction"], "IDCODE");
    EXPECT_FALSE(state["devices"][0].contains("fuseRows"));
}

// A flash starts with the content a dump shows, read back as it was given.
TEST(BoardFile, AFlashStartsWithItsMemory)
{
    // The bridge names the one-bit register that the device declares. The memory is given in mixed
    // case and dumped in capitals, and only the 4 bytes given appear although the flash holds
    // 4096.
    auto board = BoardFrom(R"({ "devices": [ { "name": "A", "irLength": 4, "registers": [ { "name": "SPI", "length": 1 } ] } ],
        "flashes": [ { "fpga": "A", "bridge": "SPI", "size": 4096, "memory": "00a5FF3C" } ] })");
    const auto state = nlohmann::json::parse(board->DumpState());
    EXPECT_EQ(state["flashes"][0]["memory"], "00A5FF3C");
}

} // namespace
