#include "sim/SimBoard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "sim/SimSession.h"
#include "SimTestUtil.h"

using namespace simtest;

namespace {

TEST(BoardFile, EveryExampleBoardReads)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("sim/boards"))) {
        if (entry.path().extension() != ".json")
            continue;
        std::string error;
        EXPECT_TRUE(sim::SimBoard::Load(entry.path().string(), error)) << error;
        ++count;
    }
    EXPECT_GE(count, 3);
}

TEST(BoardFile, DefaultBoardIsTheCompiledInOne)
{
    std::string error;
    auto fromFile = sim::SimBoard::Load(SourcePath("sim/boards/default.json"), error);
    ASSERT_TRUE(fromFile) << error;
    auto builtIn = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error);
    ASSERT_TRUE(builtIn) << error;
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
    ASSERT_EQ(board->Chain().Size(), 3u);
    EXPECT_EQ(board->Chain().Device(1).Name(), "X");
    EXPECT_EQ(board->Chain().Device(0).Idcode(), 0x1A5C1EFBu);
    EXPECT_EQ(board->Cable().generation, sim::CableGeneration::CB2);
}

struct BadBoard {
    const char* text;
    const char* message; // a part of the error
};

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
};

TEST(BoardFile, MalformedDescriptionsAreRefusedWithTheReason)
{
    for (const BadBoard& b : kBadBoards) {
        std::string error;
        EXPECT_FALSE(sim::SimBoard::Parse(b.text, "bad.json", error)) << b.text;
        EXPECT_NE(error.find(b.message), std::string::npos) << "error was: " << error;
        EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
    }
}

TEST(BoardFile, MissingFileIsReported)
{
    std::string error;
    EXPECT_FALSE(sim::SimBoard::Load("/nonexistent/board.json", error));
    EXPECT_EQ(error, "/nonexistent/board.json: cannot open the board description");
}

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

} // namespace
