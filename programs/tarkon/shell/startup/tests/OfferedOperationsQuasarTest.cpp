// The operations the device database offers the Quasar CPLDs, on both of
// their interfaces: a QS-22 on a JTAG chain, and the QS-22 and QS-1016 on
// a chain of the older serial protocol. Each is run on the family's board,
// and written as an SVF file and played there, or refused with its reason.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/OfferedOperationsSupport.h"

namespace {

using namespace offered;

const Member kQs22{"Quasar", "qs22", "0x0202256B", 5, "PLCC44", "QS22-10J44C/1"};

// A part on a chain of the older protocol: its chain entry and the geometry
// of its record (rows of fuses, fuses per row, all fuses).
struct LegacyPart {
    Member member;
    int rows;
    int width;
    int fuses;
};
const LegacyPart kLegacyQs22{{"Quasar", "qs22", "0x22", 5, "PLCC44", "QS22-10J44C/1"}, 100, 58, 5892};
const LegacyPart kLegacyQs1016{{"Quasar", "1016", "0x01", 5, "PLCC44", "QS1016-80J44C"}, 96, 160, 15360};

// Which chain a case runs on: by its name's prefix.
enum class Side { kJtag, kZev22, kZev1016 };
Side SideOf(const Case& c)
{
    const std::string name = c.name;
    if (name.rfind("Zev1016", 0) == 0)
        return Side::kZev1016;
    if (name.rfind("Zev22", 0) == 0)
        return Side::kZev22;
    return Side::kJtag;
}

// Every third row programmed, from row 1 on, so that a row written to the
// wrong address shows.
bool RowProgrammed(int row)
{
    return row % 3 == 1;
}
std::string PatternJedec(const shelltest::TempFolder& folder, const std::string& part, int rows, int width, int fuses)
{
    return JedecFile(folder, part + "_pattern", rows, width, fuses,
                     [](int row, int) { return RowProgrammed(row) ? '0' : '1'; });
}
std::string ErasedJedec(const shelltest::TempFolder& folder, const std::string& part, int rows, int width, int fuses)
{
    return JedecFile(folder, part + "_erased", rows, width, fuses, [](int, int) { return '1'; });
}

const LegacyPart& PartOf(Side side)
{
    return side == Side::kZev1016 ? kLegacyQs1016 : kLegacyQs22;
}

std::string DataFileOf(const Case& c, const shelltest::TempFolder& folder)
{
    const LegacyPart& p = PartOf(SideOf(c));
    return std::string(c.operation) == "Verify Only" ? ErasedJedec(folder, p.member.name, p.rows, p.width, p.fuses)
                                                     : PatternJedec(folder, p.member.name, p.rows, p.width, p.fuses);
}

std::vector<Case> Cases()
{
    using W = Way;
    // SVF has no states of the older protocol: a chain of it is refused
    // before anything is written.
    constexpr const char* kZevNoSvf = "This is a ZEV Chain. Cannot comtinue.";
    return {
        {"Qs22EraseProgramVerify", "Quasar", "Erase,Program,Verify", W::kRun},
        {"Qs22EraseProgramVerifyTurbo", "Quasar", "Erase,Program,Verify", W::kTurbo},
        {"Qs22EraseProgramVerifySvf", "Quasar", "Erase,Program,Verify", W::kSvf},
        {"Qs22VerifyOnly", "Quasar", "Verify Only", W::kRun},
        {"Qs22VerifyOnlyTurbo", "Quasar", "Verify Only", W::kTurbo},
        {"Qs22VerifyOnlySvf", "Quasar", "Verify Only", W::kSvf},
        {"Qs22DisplayId", "Quasar", "Display ID", W::kRun},
        {"Qs22DisplayIdTurbo", "Quasar", "Display ID", W::kTurbo},
        {"Qs22DisplayIdSvf", "Quasar", "Display ID", W::kSvf},
        {"Qs22Bypass", "Quasar", "Bypass", W::kRun},
        {"Qs22BypassTurbo", "Quasar", "Bypass", W::kTurbo},
        {"Qs22BypassSvf", "Quasar", "Bypass", W::kSvf},
        {"Zev22EraseProgramVerify", "Quasar", "Erase,Program,Verify", W::kRun},
        {"Zev22EraseProgramVerifyTurbo", "Quasar", "Erase,Program,Verify", W::kTurbo},
        {"Zev22EraseProgramVerifySvf", "Quasar", "Erase,Program,Verify", W::kSvf, kZevNoSvf},
        {"Zev22VerifyOnly", "Quasar", "Verify Only", W::kRun},
        {"Zev22VerifyOnlyTurbo", "Quasar", "Verify Only", W::kTurbo},
        {"Zev22DisplayId", "Quasar", "Display ID", W::kRun},
        {"Zev22DisplayIdTurbo", "Quasar", "Display ID", W::kTurbo},
        {"Zev22Bypass", "Quasar", "Bypass", W::kRun},
        {"Zev22BypassTurbo", "Quasar", "Bypass", W::kTurbo},
        {"Zev1016EraseProgramVerify", "Quasar", "Erase,Program,Verify", W::kRun},
        {"Zev1016EraseProgramVerifyTurbo", "Quasar", "Erase,Program,Verify", W::kTurbo},
        {"Zev1016VerifyOnly", "Quasar", "Verify Only", W::kRun},
        {"Zev1016VerifyOnlyTurbo", "Quasar", "Verify Only", W::kTurbo},
        {"Zev1016VerifyOnlySvf", "Quasar", "Verify Only", W::kSvf, kZevNoSvf},
        {"Zev1016DisplayId", "Quasar", "Display ID", W::kRun},
        {"Zev1016DisplayIdTurbo", "Quasar", "Display ID", W::kTurbo},
        {"Zev1016DisplayIdSvf", "Quasar", "Display ID", W::kSvf, kZevNoSvf},
        {"Zev1016Bypass", "Quasar", "Bypass", W::kRun},
        {"Zev1016BypassTurbo", "Quasar", "Bypass", W::kTurbo},
        {"Zev1016BypassSvf", "Quasar", "Bypass", W::kSvf, kZevNoSvf},
    };
}

// The erased board of a legacy chain and the chain's seat. A run of the
// algorithm has both Quasar parts on the chain, the QS-22 nearest SDI, so
// that each part's data and ID go through the other part. The packed
// stream of a turbo run drives a part alone: the QS-1016 as the stream
// packer lays out its rows (two halves, with a UES row), the QS-22 as its
// algorithm does (its address set once, then row after row).
Seat LegacySeat(const shelltest::TempFolder& folder, Side side, bool packed)
{
    const LegacyPart& tested = PartOf(side);
    std::vector<const LegacyPart*> parts = {&kLegacyQs22, &kLegacyQs1016};
    if (packed)
        parts = {&tested};
    Seat seat;
    nlohmann::json legacy = nlohmann::json::array();
    for (const LegacyPart* p : parts) {
        nlohmann::json part = {
            {"name", "L" + std::to_string(legacy.size() + 1)}, {"id", p->member.idcode}, {"rows", p->rows}};
        if (packed && p == &kLegacyQs1016) {
            part["halfBits"] = p->width / 2;
            part["uesBits"] = p->width / 2;
        } else {
            part["width"] = p->width;
            part["addressLength"] = 7;
            part["autoIncrement"] = true;
        }
        if (p == &tested)
            seat.tested = seat.chain.size();
        seat.chain.push_back(p->member);
        legacy.push_back(part);
    }
    const nlohmann::json board = {{"name", "a chain of the older protocol"},
                                  {"cable", {{"wiring", "BRENVOK"}}},
                                  {"power", true},
                                  {"devices", nlohmann::json::array()},
                                  {"legacy", legacy}};
    seat.board = folder.File("legacy.json");
    shelltest::WriteText(seat.board, board.dump(2));
    return seat;
}

// The chain file of a legacy chain: a JTAG chain's text with the other
// interface named.
std::string ZevChainText(const Case& c, const Seat& seat, const std::string& dataFile)
{
    std::string text = ChainText(c, seat, dataFile);
    const std::string jtag = "<Comm>JTAG</Comm>";
    text.replace(text.find(jtag), jtag.size(), "<Comm>ZEV</Comm>");
    return text;
}

struct Ran {
    int code = -1;
    std::string output;
    nlohmann::json state; // the board's dump; null when none was left
};

// A chain file run by tarkon on a board of the test's own.
Ran RunChain(const shelltest::TempFolder& folder, const std::string& chainText, const std::string& board, const Case& c)
{
    const std::string chain = folder.File("chain.xcf");
    shelltest::WriteText(chain, chainText);
    const std::string dump = folder.File("state.json");
    std::filesystem::remove(dump);
    const programtest::Started started =
        programtest::StartTarkon(folder, Arguments(c, chain, folder.File("out.svf")), "run",
                                 {"TARKON_SIM_DUMP=" + dump, "TARKON_SIM_BOARD=" + board});
    const programtest::Ended end = programtest::Wait(started);
    Ran ran;
    ran.output = shelltest::ReadText(started.outPath);
    ran.code = end.ended ? end.code : -1;
    if (std::filesystem::exists(dump))
        ran.state = nlohmann::json::parse(shelltest::ReadText(dump), nullptr, false);
    return ran;
}

// A case on a legacy chain, run or refused as on a JTAG one.
Ran ExpectOfferedOnLegacyChain(const Case& c, const Seat& seat, const shelltest::TempFolder& folder,
                               const std::string& dataFile)
{
    const Ran ran = RunChain(folder, ZevChainText(c, seat, dataFile), seat.board, c);
    const std::string& output = ran.output;
    EXPECT_EQ(output.find("not in the algorithm's operation list"), std::string::npos) << output;
    EXPECT_EQ(output.find("Failed to read algorithm file"), std::string::npos) << output;
    const std::string device =
        "Device" + std::to_string(seat.tested + 1) + " " + seat.chain[seat.tested].name + ": " + c.operation;
    if (*c.refused != '\0') {
        EXPECT_NE(ran.code, 0) << output;
        EXPECT_NE(output.find(c.refused), std::string::npos) << output;
        EXPECT_EQ(output.find(device + "\r\n\r\n\tOperation Done."), std::string::npos) << output;
        EXPECT_FALSE(std::filesystem::exists(folder.File("out.svf"))) << output;
        return ran;
    }
    EXPECT_EQ(ran.code, 0) << output;
    EXPECT_NE(output.find(device + "\r\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Operation: Successful."), std::string::npos) << output;
    EXPECT_TRUE(ran.state.contains("legacy")) << output;
    return ran;
}

// The rows a part holds, from the board's dump: address 0 first. The rows
// go in from the file's last one on: address 0 holds it.
void ExpectRows(const nlohmann::json& held, int rows, bool pattern)
{
    ASSERT_TRUE(held.is_array()) << held.dump(1);
    ASSERT_EQ(held.size(), static_cast<std::size_t>(rows)) << held.dump(1);
    for (int r = 0; r < rows; ++r) {
        const std::string row = held[r];
        // In hexadecimal: a programmed row all zeros, an erased one without a 0.
        const bool programmed = pattern && RowProgrammed(rows - 1 - r);
        EXPECT_EQ(programmed ? row.find_first_not_of('0') : row.find('0'), std::string::npos)
            << "row " << r << ": " << row;
    }
}

const std::string kQuasarBoard = kSource + "/sim/boards/quasar.json";

class QuasarOfferedOperations : public ::testing::TestWithParam<Case> {};

TEST_P(QuasarOfferedOperations, SucceedOrAreRefusedWithTheReason)
{
    const Case& c = GetParam();
    shelltest::TempFolder folder("quasar");
    const Side side = SideOf(c);
    const std::string data = DataFileOf(c, folder);
    const std::string op = c.operation;
    const bool refused = *c.refused != '\0';
    std::string output;
    nlohmann::json rows;
    if (side == Side::kJtag) {
        ExpectOffered(c, {kQuasarBoard, {kQs22}, 0, ""}, folder, data);
        if (HasFatalFailure() || refused)
            return;
        nlohmann::json state;
        if (WritesSvf(c.way)) {
            // The file played once more, for what it leaves on the part.
            state = nlohmann::json::parse(PlayOnBoard(folder.File("out.svf"), kQuasarBoard).state, nullptr, false);
        } else {
            output = shelltest::ReadText(folder.File("run.out"));
            state = nlohmann::json::parse(shelltest::ReadText(folder.File("state.json")), nullptr, false);
        }
        ASSERT_FALSE(state.is_discarded());
        rows = state["devices"][0]["fuseRows"];
    } else {
        const Seat seat = LegacySeat(folder, side, c.way == Way::kTurbo);
        const Ran legacy = ExpectOfferedOnLegacyChain(c, seat, folder, data);
        if (HasFailure() || refused)
            return;
        output = legacy.output;
        rows = legacy.state["legacy"][seat.tested]["rows"];
        // The part in bypass keeps its rows.
        if (seat.chain.size() > 1) {
            const LegacyPart& other = side == Side::kZev22 ? kLegacyQs1016 : kLegacyQs22;
            ExpectRows(legacy.state["legacy"][1 - seat.tested]["rows"], other.rows, false);
        }
    }
    // What the operation's name says happened on the part: a program left
    // the file's rows, the others left the erased part as it was.
    const LegacyPart& p = PartOf(side);
    ExpectRows(rows, p.rows, op == "Erase,Program,Verify");
    if (op == "Display ID" && !WritesSvf(c.way)) {
        const std::string id = side == Side::kJtag ? kQs22.idcode : p.member.idcode;
        EXPECT_NE(output.find("\t" + id + "\r\n"), std::string::npos) << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Quasar, QuasarOfferedOperations, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OfferedOperationsTable, QuasarHoldsARunAndAnSvfBuildOfEveryOfferedOperation)
{
    ExpectTableCoversDatabases({{"Tarkon.xdf", {"Quasar"}}}, Cases(), TurboCoverage::kEveryOperation);
}

// A verify of other data than the part holds fails, on either interface:
// the pattern against a fresh part.
TEST(QuasarOnTheBoard, AVerifyOfOtherDataThanThePartHoldsFails)
{
    for (const Side side : {Side::kJtag, Side::kZev22, Side::kZev1016}) {
        SCOPED_TRACE(static_cast<int>(side));
        shelltest::TempFolder folder("quasar_other");
        const LegacyPart& p = PartOf(side);
        const Case c{side == Side::kJtag ? "Qs22" : "Zev", "Quasar", "Verify Only", Way::kRun};
        const std::string pattern = PatternJedec(folder, p.member.name, p.rows, p.width, p.fuses);
        const Seat seat = side == Side::kJtag ? Seat{kQuasarBoard, {kQs22}, 0, ""} : LegacySeat(folder, side, false);
        const std::string chain = side == Side::kJtag ? ChainText(c, seat, pattern) : ZevChainText(c, seat, pattern);
        const Ran ran = RunChain(folder, chain, seat.board, c);
        EXPECT_NE(ran.code, 0) << ran.output;
        EXPECT_EQ(ran.output.find("Operation: Successful."), std::string::npos) << ran.output;
        EXPECT_NE(ran.output.find("Device" + std::to_string(seat.tested + 1) + " " + seat.chain[seat.tested].name +
                                  ": Verify Only"),
                  std::string::npos)
            << ran.output;
    }
}

// The shipped board of two QS-22 parts: a turbo run leaves each part as the
// sequential run of the same chain leaves it, the other part in bypass
// keeping its erased rows; a turbo verify of these rows on a fresh board
// fails.
TEST(QuasarOnTheBoard, TheTurboRoadProgramsTheShippedLegacyChainAsTheSequentialRoadDoes)
{
    const std::string board = kSource + "/sim/boards/legacy_chain.json";
    const LegacyPart& p = kLegacyQs22;
    for (const std::size_t tested : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE("device " + std::to_string(tested + 1));
        shelltest::TempFolder folder("quasar_roads");
        // No row like another, no row that reads the same both ways.
        const std::string data = JedecFile(folder, "qs22_rows", p.rows, p.width, p.fuses,
                                           [](int row, int col) { return (row * 7 + col * 3) % 5 == 0 ? '0' : '1'; });
        const Seat seat{board, {p.member, p.member}, tested, ""};
        std::map<Way, nlohmann::json> rows;
        for (const Way way : {Way::kRun, Way::kTurbo}) {
            const Case c{"Zev22", "Quasar", "Erase,Program,Verify", way};
            const Ran ran = RunChain(folder, ZevChainText(c, seat, data), board, c);
            ASSERT_EQ(ran.code, 0) << ran.output;
            EXPECT_NE(ran.output.find("Operation: Successful."), std::string::npos) << ran.output;
            ASSERT_TRUE(ran.state.contains("legacy")) << ran.output;
            rows[way] = ran.state["legacy"];
            ExpectRows(ran.state["legacy"][1 - tested]["rows"], p.rows, false);
        }
        EXPECT_EQ(rows[Way::kTurbo][tested]["rows"], rows[Way::kRun][tested]["rows"]);

        const Case verify{"Zev22", "Quasar", "Verify Only", Way::kTurbo};
        const Ran failed = RunChain(folder, ZevChainText(verify, seat, data), board, verify);
        EXPECT_NE(failed.code, 0) << failed.output;
        EXPECT_EQ(failed.output.find("Operation: Successful."), std::string::npos) << failed.output;
    }
}

} // namespace
