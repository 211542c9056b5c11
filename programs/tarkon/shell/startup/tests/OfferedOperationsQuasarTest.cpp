// The operations the device database offers the Quasar CPLDs, on both of
// their interfaces: a QS-22 on a JTAG chain, and the QS-22 and QS-1016 on
// a chain of the older serial protocol. Each is run on the family's board,
// and written as an SVF file and played there, or refused with its reason.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/OfferedOperationsSupport.h"

namespace {

using namespace offered;

const Member kQs22{"Quasar", "qs22", "0x0202256B", 5, "PLCC44", "QS22-10J44C/1"};

// A part of a legacy chain: where it sits on its board and the geometry of
// its record (rows of fuses, fuses per row, all fuses).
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
bool RowProgrammed(int row) { return row % 3 == 1; }
std::string PatternJedec(const shelltest::TempFolder& folder, const std::string& part, int rows, int width, int fuses)
{
    return JedecFile(folder, part + "_pattern", rows, width, fuses,
                     [](int row, int) { return RowProgrammed(row) ? '0' : '1'; });
}
std::string ErasedJedec(const shelltest::TempFolder& folder, const std::string& part, int rows, int width, int fuses)
{
    return JedecFile(folder, part + "_erased", rows, width, fuses, [](int, int) { return '1'; });
}

const LegacyPart& PartOf(Side side) { return side == Side::kZev1016 ? kLegacyQs1016 : kLegacyQs22; }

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
        {"Qs22VerifyOnlySvf", "Quasar", "Verify Only", W::kSvf},
        {"Qs22DisplayId", "Quasar", "Display ID", W::kRun},
        {"Qs22DisplayIdSvf", "Quasar", "Display ID", W::kSvf},
        {"Qs22Bypass", "Quasar", "Bypass", W::kRun},
        {"Qs22BypassSvf", "Quasar", "Bypass", W::kSvf},
        {"Zev22EraseProgramVerify", "Quasar", "Erase,Program,Verify", W::kRun},
        {"Zev22EraseProgramVerifySvf", "Quasar", "Erase,Program,Verify", W::kSvf, kZevNoSvf},
        {"Zev22VerifyOnly", "Quasar", "Verify Only", W::kRun},
        {"Zev22DisplayId", "Quasar", "Display ID", W::kRun},
        {"Zev22Bypass", "Quasar", "Bypass", W::kRun},
        {"Zev1016EraseProgramVerify", "Quasar", "Erase,Program,Verify", W::kRun},
        {"Zev1016VerifyOnly", "Quasar", "Verify Only", W::kRun},
        {"Zev1016VerifyOnlySvf", "Quasar", "Verify Only", W::kSvf, kZevNoSvf},
        {"Zev1016DisplayId", "Quasar", "Display ID", W::kRun},
        {"Zev1016DisplayIdSvf", "Quasar", "Display ID", W::kSvf, kZevNoSvf},
        {"Zev1016Bypass", "Quasar", "Bypass", W::kRun},
        {"Zev1016BypassSvf", "Quasar", "Bypass", W::kSvf, kZevNoSvf},
    };
}

// A board of one part of the older protocol, erased.
std::string LegacyBoard(const shelltest::TempFolder& folder, const LegacyPart& p)
{
    const nlohmann::json board = {
        {"name", "one part of the older protocol"},
        {"cable", {{"wiring", "BRENVOK"}}},
        {"power", true},
        {"devices", nlohmann::json::array()},
        {"legacy",
         {{{"name", "L1"},
           {"id", p.member.idcode},
           {"rows", p.rows},
           {"width", p.width},
           {"addressLength", 7},
           {"autoIncrement", true}}}}};
    const std::string path = folder.File("legacy.json");
    shelltest::WriteText(path, board.dump(2));
    return path;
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

// A case on a legacy chain, run or refused as on a JTAG one; the dump of
// the board has the part's rows.
void ExpectOfferedOnLegacyChain(const Case& c, const Seat& seat, const shelltest::TempFolder& folder,
                                const std::string& dataFile, nlohmann::json* part)
{
    const std::string chain = folder.File("chain.xcf");
    shelltest::WriteText(chain, ZevChainText(c, seat, dataFile));
    const std::string svf = folder.File("out.svf");
    const std::string dump = folder.File("state.json");
    const programtest::Started started = programtest::StartTarkon(
        folder, Arguments(c, chain, svf), "run", {"TARKON_SIM_DUMP=" + dump, "TARKON_SIM_BOARD=" + seat.board});
    const programtest::Ended end = programtest::Wait(started);
    const std::string output = shelltest::ReadText(started.outPath);
    ASSERT_TRUE(end.ended) << output;
    EXPECT_EQ(output.find("not in the algorithm's operation list"), std::string::npos) << output;
    EXPECT_EQ(output.find("Failed to read algorithm file"), std::string::npos) << output;
    const std::string device = "Device1 " + std::string(seat.chain[0].name) + ": " + c.operation;
    if (*c.refused != '\0') {
        EXPECT_NE(end.code, 0) << output;
        EXPECT_NE(output.find(c.refused), std::string::npos) << output;
        EXPECT_EQ(output.find(device + "\r\n\r\n\tOperation Done."), std::string::npos) << output;
        EXPECT_FALSE(std::filesystem::exists(svf)) << output;
        return;
    }
    ASSERT_EQ(end.code, 0) << output;
    EXPECT_NE(output.find(device + "\r\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Operation: Successful."), std::string::npos) << output;
    ASSERT_TRUE(std::filesystem::exists(dump)) << output;
    const nlohmann::json state = nlohmann::json::parse(shelltest::ReadText(dump));
    ASSERT_TRUE(state.contains("legacy")) << state.dump(1);
    if (part != nullptr)
        *part = state["legacy"][0];
}

// The rows a part holds, from the board's dump: address 0 first. The rows
// go in from the file's last one on: address 0 holds it.
void ExpectRows(const nlohmann::json& part, int rows, bool pattern)
{
    ASSERT_EQ(part["rows"].size(), static_cast<std::size_t>(rows)) << part.dump(1);
    for (int r = 0; r < rows; ++r) {
        const std::string row = part["rows"][r];
        // In hexadecimal: a programmed row all zeros, an erased one without a 0.
        const bool programmed = pattern && RowProgrammed(rows - 1 - r);
        EXPECT_EQ(programmed ? row.find_first_not_of('0') : row.find('0'), std::string::npos)
            << "row " << r << ": " << row;
    }
}

class QuasarOfferedOperations : public ::testing::TestWithParam<Case> {};

TEST_P(QuasarOfferedOperations, SucceedOrAreRefusedWithTheReason)
{
    const Case& c = GetParam();
    shelltest::TempFolder folder("quasar");
    const Side side = SideOf(c);
    const std::string data = DataFileOf(c, folder);
    if (side == Side::kJtag) {
        ExpectOffered(c, {kSource + "/sim/boards/quasar.json", {kQs22}, 0, ""}, folder, data);
        return;
    }
    const LegacyPart& p = PartOf(side);
    nlohmann::json part;
    ExpectOfferedOnLegacyChain(c, {LegacyBoard(folder, p), {p.member}, 0, ""}, folder, data, &part);
    if (*c.refused == '\0' && std::string(c.operation) == "Erase,Program,Verify")
        ExpectRows(part, p.rows, true);
}

INSTANTIATE_TEST_SUITE_P(Quasar, QuasarOfferedOperations, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OfferedOperationsTable, QuasarHoldsARunAndAnSvfBuildOfEveryOfferedOperation)
{
    ExpectTableCoversDatabases({{"Tarkon.xdf", {"Quasar"}}}, Cases());
}

} // namespace
