// Every operation the device database offers the slave SPI flash parts, as
// a user starts it from the command line: run through the part's own port
// on its board, or written as an SVF file and played there.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "programs/tarkon/shell/startup/tests/OfferedOperationsSupport.h"
#include "rules/OperationRules.h"

namespace {

using namespace offered;

constexpr const char* kSlaveSpi = "\t\t\t\t<AccessMode>Slave SPI Interface Programming</AccessMode>\n";
constexpr const char* kI2c = "\t\t\t\t<AccessMode>I2C Interface Programming</AccessMode>\n";

const Member kSs256{"EmbSimSspi", "ss256", "0x1A4C0EFB", 8, "SIM8", "SS256-SIM8"};
const Member kTj256{"Tavrin2_ENG", "tj256", "0x1A4D0EFB", 8, "SIM8", "TJ256-SIM8"};
const Member kSi256{"EmbSimI2c", "si256", "0x1A4E0EFB", 8, "SIM8", "SI256-SIM8"};

// The rows of the example's design as the part holds them after a program:
// the file's last row at address 0.
const std::vector<std::string> kDesignRows = {"B9C098B1", "673D6AF6", "AEF33069", "78262698",
                                              "DF4B3E11", "A0321609", "050186A9", "A7A0CD1D"};

// The protect key as a saved chain keeps it, and as the part's key
// register then reads (the typed key 0123456789ABCDEF, bits reversed).
constexpr const char* kProtectKey = "F7B3D591E6A2C480";
const std::string kProtectKeySaved = "\t\t\t\t<SECUREMode>\n\t\t\t\t\t<ProtectKey>" + std::string(kProtectKey) +
                                     "</ProtectKey>\n\t\t\t\t</SECUREMode>\n";

Seat SeatOf(const std::string& family)
{
    const std::string boards = kSource + "/sim/boards/";
    if (family == "EmbSimSspi")
        return {boards + "sspi.json", {kSs256}, 0, kSlaveSpi};
    if (family == "Tavrin2_ENG")
        return {boards + "sspi_tj.json", {kTj256}, 0, kSlaveSpi};
    if (family == "EmbSimI2c")
        return {boards + "i2c.json", {kSi256}, 0, kI2c};
    return {};
}

Link LinkOf(const std::string& family)
{
    return family == "EmbSimI2c" ? Link::kI2c : Link::kSlaveSpi;
}

// A verify compares with the erased rows a fresh board holds; every other
// operation takes a copy of the example's design.
std::string DataFileOf(const Case& c, const shelltest::TempFolder& folder)
{
    if (IsVerifyOnlyInst(c.operation) != 0)
        return ErasedJedec(folder);
    const std::string copy = folder.File("flash256.jed");
    std::filesystem::copy_file(kSource + "/examples/embedded/flash256.jed", copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy;
}

class OfferedEmbeddedOperations : public ::testing::TestWithParam<Case> {};

TEST_P(OfferedEmbeddedOperations, SucceedOrAreRefusedWithTheReason)
{
    const Case& c = GetParam();
    shelltest::TempFolder folder("offered");
    const Seat seat = SeatOf(c.family);
    ASSERT_FALSE(seat.chain.empty()) << c.family << " has no seat on a board";
    ExpectOffered(c, seat, folder, DataFileOf(c, folder), LinkOf(c.family));
}

// What a run leaves on the part: its rows, and the key register.
struct PartState {
    int code = -1;
    std::string output;
    nlohmann::json part;
};

PartState RunOnPart(const shelltest::TempFolder& folder, const Case& c, const std::string& data,
                    const std::string& board)
{
    const std::string xcf = folder.File("part.xcf");
    shelltest::WriteText(xcf, ChainText(c, SeatOf(c.family), data));
    std::string dump = folder.File("part_state.json");
    std::vector<std::string> args = {"-infile", xcf, "-cabletype", "sim", "-o"};
    std::vector<std::string> env = {"TARKON_SIM_DUMP=" + dump, "TARKON_SIM_BOARD=" + board};
    const bool i2c = LinkOf(c.family) == Link::kI2c;
    if (i2c) {
        const I2cStation station = I2cStationOf(folder, board);
        args = {"-infile", xcf};
        args.insert(args.end(), station.cable.begin(), station.cable.end());
        args.push_back("-o");
        env = {station.environment};
        dump = station.stationDump;
    }
    if (c.way == Way::kTurbo)
        args.insert(args.begin() + 2, {"-processtype", "turbo"});
    std::filesystem::remove(dump);
    const programtest::Started started = programtest::StartTarkon(folder, args, "part", env);
    const programtest::Ended end = programtest::Wait(started);
    PartState run;
    run.output = shelltest::ReadText(started.outPath);
    run.code = end.ended ? end.code : -1;
    if (std::filesystem::exists(dump))
        run.part = nlohmann::json::parse(shelltest::ReadText(dump))[i2c ? "i2c" : "slaveSpi"];
    return run;
}

// The board with the part holding the rows given.
std::string BoardHolding(const shelltest::TempFolder& folder, const std::string& board, const nlohmann::json& rows)
{
    nlohmann::json doc = nlohmann::json::parse(shelltest::ReadText(board));
    nlohmann::json& part = doc.contains("i2c") ? doc["i2c"] : doc["slaveSpi"];
    part["contents"] = nlohmann::json::array();
    for (const auto& row : rows)
        part["contents"].push_back("0x" + row.get<std::string>());
    const std::string path = folder.File("holding.json");
    shelltest::WriteText(path, doc.dump(2));
    return path;
}

// A program leaves the design's rows on the part (the file's last row at
// address 0) and the part out of programming mode; the design then
// verifies, the erased rows do not, and an erase leaves the part blank.
// The slave SPI part on its port, the I2C part over a USB cable's bus, in
// a sequential and a turbo run.
TEST(OfferedEmbeddedOperationsOnThePart, AProgramLeavesItsFileAVerifyOfOtherDataFailsAnEraseClearsIt)
{
    struct Port {
        const char* family;
        const char* boardFile;
        const char* program;
        const char* verify;
        const char* erase;
    };
    for (const Port& port :
         {Port{"EmbSimSspi", "sspi.json", "Slave SPI Erase,Program,Verify", "Slave SPI Verify Only",
               "Slave SPI Erase Only"},
          Port{"EmbSimI2c", "i2c.json", "I2C Erase,Program,Verify", "I2C Verify Only", "I2C Erase Only"}}) {
        const char* family = port.family;
        SCOPED_TRACE(family);
        shelltest::TempFolder folder("part");
        const std::string board = kSource + "/sim/boards/" + port.boardFile;
        const std::string design = DataFileOf({"", family, port.program, Way::kRun}, folder);
        const PartState programmed = RunOnPart(folder, {"", family, port.program, Way::kRun}, design, board);
        ASSERT_EQ(programmed.code, 0) << programmed.output;
        ASSERT_EQ(programmed.part["fuseRows"], nlohmann::json(kDesignRows)) << programmed.part.dump(2);
        EXPECT_FALSE(programmed.part["programmingMode"].get<bool>());
        EXPECT_TRUE(programmed.part["done"].get<bool>());

        const std::string holding = BoardHolding(folder, board, programmed.part["fuseRows"]);
        const Case verify{"", family, port.verify, Way::kRun};
        EXPECT_EQ(RunOnPart(folder, verify, design, holding).code, 0);
        const PartState other = RunOnPart(folder, verify, ErasedJedec(folder), holding);
        EXPECT_NE(other.code, 0) << other.output;
        EXPECT_EQ(other.output.find("Operation: Successful."), std::string::npos) << other.output;
        EXPECT_NE(RunOnPart(folder, verify, design, board).code, 0);

        const PartState erased = RunOnPart(folder, {"", family, port.erase, Way::kRun}, design, holding);
        ASSERT_EQ(erased.code, 0) << erased.output;
        ASSERT_FALSE(erased.part["fuseRows"].empty()) << erased.output;
        for (const auto& row : erased.part["fuseRows"])
            EXPECT_EQ(row.get<std::string>(), "FFFFFFFF");

        // A turbo run programs the part on its own port as well.
        const PartState turbo = RunOnPart(folder, {"", family, port.program, Way::kTurbo}, design, board);
        ASSERT_EQ(turbo.code, 0) << turbo.output;
        EXPECT_EQ(turbo.part["fuseRows"], nlohmann::json(kDesignRows)) << turbo.part.dump(2);
        EXPECT_FALSE(turbo.part["programmingMode"].get<bool>());
    }
}

// A program that fails with the part in programming mode (its board holds a
// row fewer than the design, so the last row never lands) and the device's
// "Re-initialize Part on Program Error" ticked: the run re-initialises the
// part from its own algorithm, which leaves programming mode without
// claiming done. Unticked, the part stays in programming mode.
TEST(OfferedEmbeddedOperationsOnThePart, AFailedProgramReinitialisesThePartWhenAsked)
{
    const std::string reinitialize = "\t\t\t\t<Reinitialize value=\"TRUE\"/>\n";
    struct Port {
        const char* family;
        const char* boardFile;
        const char* program;
    };
    for (const Port& port : {Port{"EmbSimSspi", "sspi.json", "Slave SPI Erase,Program,Verify"},
                             Port{"Tavrin2_ENG", "sspi_tj.json", "Slave SPI Erase,Program,Verify"},
                             Port{"EmbSimI2c", "i2c.json", "I2C Erase,Program,Verify"}}) {
        shelltest::TempFolder folder("part");
        nlohmann::json doc = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/" + port.boardFile));
        nlohmann::json& part = doc.contains("i2c") ? doc["i2c"] : doc["slaveSpi"];
        part["rows"] = part["rows"].get<int>() - 1;
        const std::string shortBoard = folder.File("short.json");
        shelltest::WriteText(shortBoard, doc.dump(2));
        const std::string design = DataFileOf({"", port.family, port.program, Way::kRun}, folder);
        for (const Way way : {Way::kRun, Way::kTurbo}) {
            SCOPED_TRACE(std::string(port.family) + (way == Way::kTurbo ? " turbo" : " sequential"));
            const PartState failed =
                RunOnPart(folder, {"", port.family, port.program, way, "", {}, reinitialize}, design, shortBoard);
            EXPECT_NE(failed.code, 0) << failed.output;
            EXPECT_NE(failed.output.find(":Re-Initialize\r\n"), std::string::npos) << failed.output;
            EXPECT_EQ(failed.output.find("not in the algorithm's operation list"), std::string::npos)
                << failed.output;
            ASSERT_TRUE(failed.part.is_object()) << failed.output;
            EXPECT_FALSE(failed.part["programmingMode"].get<bool>()) << failed.part.dump(2);
            EXPECT_FALSE(failed.part["done"].get<bool>()) << failed.part.dump(2);
        }
        const PartState left = RunOnPart(folder, {"", port.family, port.program, Way::kRun}, design, shortBoard);
        EXPECT_NE(left.code, 0) << left.output;
        EXPECT_EQ(left.output.find("Re-Initialize"), std::string::npos) << left.output;
        ASSERT_TRUE(left.part.is_object()) << left.output;
        EXPECT_TRUE(left.part["programmingMode"].get<bool>()) << left.part.dump(2);
    }
}

// "Re-initialize Part on Program Error", which Device Information offers
// these parts, runs the port's re-initialize when a program fails, in a
// sequential run and after a turbo run's streams: here the part on the
// board answers with another ID code; the re-initialize reaches it and
// leaves it out of programming mode without claiming done.
TEST(OfferedEmbeddedOperationsOnThePart, AFailedProgramIsFollowedByThePortsReinitialize)
{
    for (const auto& [family, boardFile, program, way] :
         {std::tuple<const char*, const char*, const char*, Way>{"EmbSimSspi", "sspi.json",
                                                                 "Slave SPI Erase,Program,Verify", Way::kRun},
          {"EmbSimSspi", "sspi.json", "Slave SPI Erase,Program,Verify", Way::kTurbo},
          {"Tavrin2_ENG", "sspi_tj.json", "Slave SPI Erase,Program,Verify", Way::kRun},
          {"EmbSimI2c", "i2c.json", "I2C Erase,Program,Verify", Way::kRun}}) {
        SCOPED_TRACE(std::string(family) + (way == Way::kTurbo ? " turbo" : ""));
        shelltest::TempFolder folder("reinit");
        nlohmann::json doc = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/" + boardFile));
        (doc.contains("i2c") ? doc["i2c"] : doc["slaveSpi"])["idcode"] = "0x0BADC0DE";
        const std::string board = folder.File("other_id.json");
        shelltest::WriteText(board, doc.dump(2));
        const Case c{"", family, program, way, "", {}, "\t\t\t\t<Reinitialize value=\"TRUE\"/>\n"};
        const PartState run = RunOnPart(folder, c, DataFileOf(c, folder), board);
        EXPECT_NE(run.code, 0) << run.output;
        EXPECT_NE(run.output.find(":Re-Initialize"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("not in the algorithm's operation list"), std::string::npos) << run.output;
        ASSERT_FALSE(run.part.is_null()) << run.output;
        EXPECT_FALSE(run.part["programmingMode"].get<bool>());
        EXPECT_FALSE(run.part["done"].get<bool>()) << run.part.dump(2);
    }
}

// The SVF files of the slave SPI parts, played on their port, leave what
// their operation says: the full form and the program-only form that
// "skip Verify" writes both leave the design's rows, an erase leaves the
// part blank; each leaves the part out of programming mode.
TEST(OfferedEmbeddedOperationsOnThePart, TheirSvfFilesPlayedLeaveWhatTheOperationSays)
{
    struct Port {
        const char* family;
        const char* boardFile;
        std::vector<std::string> design; // the rows a program leaves
    };
    const Port ports[] = {
        {"EmbSimSspi", "sspi.json", kDesignRows},
        {"Tavrin2_ENG", "sspi_tj.json",
         {"DF4B3E11A0321609050186A9A7A0CD1D", "B9C098B1673D6AF6AEF3306978262698"}},
    };
    for (const Port& port : ports) {
        const std::string board = kSource + "/sim/boards/" + port.boardFile;
        const std::vector<std::string> erased(port.design.size(), std::string(port.design[0].size(), 'F'));
        for (const auto& [operation, left] :
             {std::pair<const char*, const std::vector<std::string>*>{"Slave SPI Erase,Program,Verify", &port.design},
              {"Program Only", &port.design},
              {"Slave SPI Erase Only", &erased}}) {
            SCOPED_TRACE(std::string(port.family) + ": " + operation);
            shelltest::TempFolder folder("svfplay");
            const Case c{"", port.family, operation, Way::kSvf};
            const std::string chain = folder.File("chain.xcf");
            shelltest::WriteText(chain, ChainText(c, SeatOf(port.family), DataFileOf(c, folder)));
            const std::string svf = folder.File("out.svf");
            const programtest::Started started =
                programtest::StartTarkon(folder, Arguments(c, chain, svf), "svf", {});
            const programtest::Ended end = programtest::Wait(started);
            ASSERT_TRUE(end.ended && end.code == 0) << shelltest::ReadText(started.outPath);
            // The part starts holding the other rows: what it holds after
            // is the file's doing.
            const std::vector<std::string>& before = left == &erased ? port.design : erased;
            const std::string holding = BoardHolding(folder, board, nlohmann::json(before));
            const Played played = PlayOnBoard(svf, holding, Link::kSlaveSpi);
            ASSERT_EQ(played.rc, 0) << "line " << played.line;
            const nlohmann::json part = nlohmann::json::parse(played.state)["slaveSpi"];
            EXPECT_EQ(part["fuseRows"].get<std::vector<std::string>>(), *left);
            EXPECT_FALSE(part["programmingMode"].get<bool>());
        }
    }
}

// The protect key goes into the part's key register as the chain keeps it,
// from the run and from the played SVF file alike.
TEST(OfferedEmbeddedOperationsOnThePart, TheProtectKeyLandsInTheKeyRegister)
{
    const Case cases[] = {
        {"run", "Tavrin2_ENG", "Slave SPI Program Flash Protect Key Only", Way::kRun, "", {}, kProtectKeySaved},
        {"svf", "Tavrin2_ENG", "Slave SPI Program Flash Protect Key Only", Way::kSvf, "", {}, kProtectKeySaved}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::TempFolder folder("part");
        const Seat seat = SeatOf(c.family);
        ExpectOffered(c, seat, folder, DataFileOf(c, folder), Link::kSlaveSpi);
        const std::string state = c.way == Way::kRun
                                      ? shelltest::ReadText(folder.File("state.json"))
                                      : PlayOnBoard(folder.File("out.svf"), seat.board, Link::kSlaveSpi).state;
        const nlohmann::json dump = nlohmann::json::parse(state, nullptr, false);
        ASSERT_FALSE(dump.is_discarded()) << state;
        EXPECT_EQ(dump["slaveSpi"]["registers"]["PKEY"], kProtectKey) << state;
    }
}

// The I2C part's bus is one a USB cable carries: on the parallel cable its
// operations are refused before the chain is touched.
TEST(OfferedEmbeddedOperationsOfTheI2cPart, AreRefusedOnACableWithoutAnI2cBus)
{
    const Member si256{"EmbSimI2c", "si256", "0x1A4E0EFB", 8, "SIM8", "SI256-SIM8"};
    const Seat seat{"", {si256}, 0, "\t\t\t\t<AccessMode>I2C Interface Programming</AccessMode>\n"};
    for (const char* operation : {"I2C Erase,Program,Verify", "I2C Erase Only", "I2C Verify Only"}) {
        SCOPED_TRACE(operation);
        const Case c{"", "EmbSimI2c", operation, Way::kRun,
                     "USB Cable is needed to process I2C Interface Programming mode."};
        shelltest::TempFolder folder("offered");
        ExpectOffered(c, seat, folder, DataFileOf(c, folder));
        const nlohmann::json dump =
            nlohmann::json::parse(shelltest::ReadText(folder.File("state.json")), nullptr, false);
        ASSERT_FALSE(dump.is_discarded());
        EXPECT_EQ(dump["risingEdges"], 0) << dump.dump(2);
    }
}

const std::vector<Case>& Cases();

TEST(OfferedOperationsTable, EmbeddedHoldsARunASvfBuildAndATurboRunOfEveryOfferedOperation)
{
    ExpectTableCoversDatabases({{"Tarkon_Embedded.xdf", {"EmbSimSspi", "Tavrin2_ENG", "EmbSimI2c"}}}, Cases(),
                               TurboCoverage::kEveryOperation);
}

const std::vector<Case>& Cases()
{
    using W = Way;
    static const std::vector<Case> cases = {
        {"Ss256EraseProgramVerify", "EmbSimSspi", "Slave SPI Erase,Program,Verify", W::kRun},
        {"Ss256EraseProgramVerifySvf", "EmbSimSspi", "Slave SPI Erase,Program,Verify", W::kSvf},
        // A turbo run passes the part by in the chain's stream and runs it on
        // its port afterwards.
        {"Ss256EraseProgramVerifyTurbo", "EmbSimSspi", "Slave SPI Erase,Program,Verify", W::kTurbo},
        {"Ss256VerifyOnlyTurbo", "EmbSimSspi", "Slave SPI Verify Only", W::kTurbo},
        {"Ss256EraseOnly", "EmbSimSspi", "Slave SPI Erase Only", W::kRun},
        {"Ss256EraseOnlyTurbo", "EmbSimSspi", "Slave SPI Erase Only", W::kTurbo},
        {"Ss256EraseOnlySvf", "EmbSimSspi", "Slave SPI Erase Only", W::kSvf},
        {"Ss256VerifyOnly", "EmbSimSspi", "Slave SPI Verify Only", W::kRun},
        {"Ss256VerifyOnlySvf", "EmbSimSspi", "Slave SPI Verify Only", W::kSvf},

        {"Tj256EraseProgramVerify", "Tavrin2_ENG", "Slave SPI Erase,Program,Verify", W::kRun},
        {"Tj256EraseProgramVerifySvf", "Tavrin2_ENG", "Slave SPI Erase,Program,Verify", W::kSvf},
        {"Tj256EraseProgramVerifyTurbo", "Tavrin2_ENG", "Slave SPI Erase,Program,Verify", W::kTurbo},
        {"Tj256EraseOnly", "Tavrin2_ENG", "Slave SPI Erase Only", W::kRun},
        {"Tj256EraseOnlySvf", "Tavrin2_ENG", "Slave SPI Erase Only", W::kSvf},
        {"Tj256EraseOnlyTurbo", "Tavrin2_ENG", "Slave SPI Erase Only", W::kTurbo},
        {"Tj256VerifyOnly", "Tavrin2_ENG", "Slave SPI Verify Only", W::kRun},
        {"Tj256VerifyOnlySvf", "Tavrin2_ENG", "Slave SPI Verify Only", W::kSvf},
        {"Tj256VerifyOnlyTurbo", "Tavrin2_ENG", "Slave SPI Verify Only", W::kTurbo},
        {"Tj256ProtectKey", "Tavrin2_ENG", "Slave SPI Program Flash Protect Key Only", W::kRun, "", {}, kProtectKeySaved},
        {"Tj256ProtectKeySvf", "Tavrin2_ENG", "Slave SPI Program Flash Protect Key Only", W::kSvf, "", {}, kProtectKeySaved},
        {"Si256EraseProgramVerify", "EmbSimI2c", "I2C Erase,Program,Verify", W::kRun},
        {"Si256EraseOnly", "EmbSimI2c", "I2C Erase Only", W::kRun},
        {"Si256VerifyOnly", "EmbSimI2c", "I2C Verify Only", W::kRun},
        // A turbo run takes the part on the USB cable's bus after the
        // chain's stream, as a sequential run does.
        {"Si256EraseProgramVerifyTurbo", "EmbSimI2c", "I2C Erase,Program,Verify", W::kTurbo},
        {"Si256EraseOnlyTurbo", "EmbSimI2c", "I2C Erase Only", W::kTurbo},
        {"Si256VerifyOnlyTurbo", "EmbSimI2c", "I2C Verify Only", W::kTurbo},
        // The shared SVF player drives no I2C bus: the file is built with its
        // bus statements and not played.
        {"Si256EraseProgramVerifySvf", "EmbSimI2c", "I2C Erase,Program,Verify", W::kSvf, "", {}, "", {}, "I2C_START"},
        {"Si256EraseOnlySvf", "EmbSimI2c", "I2C Erase Only", W::kSvf, "", {}, "", {}, "I2C_START"},
        {"Si256VerifyOnlySvf", "EmbSimI2c", "I2C Verify Only", W::kSvf, "", {}, "", {}, "I2C_START"},
        {"Tj256ProtectKeyTurbo",
         "Tavrin2_ENG",
         "Slave SPI Program Flash Protect Key Only",
         W::kTurbo,
         "",
         {},
         kProtectKeySaved},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Embedded, OfferedEmbeddedOperations, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
