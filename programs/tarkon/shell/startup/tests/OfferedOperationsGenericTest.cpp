// Every operation the device database offers its generic JTAG devices, each
// standing in for the middle part of the default board: run on the board,
// or written as an SVF file and played there.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/OfferedOperationsSupport.h"

namespace {

using namespace offered;

constexpr const char* kFamily = "Generic JTAG Device";

// The generic device named, standing for the board's 8-bit part.
Seat SeatOf(const char* name)
{
    return {"", {kSb24, {kFamily, name, "0x00000000", 8}, kSf256}, 1, ""};
}

// The SVF file of a "JTAG-SVF" device: it reads the board's middle part's
// USERCODE, which only a play of the file on that part passes.
std::string UsercodeSvf(const shelltest::TempFolder& folder, const char* usercode)
{
    const std::string path = folder.File("u2_usercode.svf");
    shelltest::WriteText(path, std::string("STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (03);\nSDR 32 TDI (00000000) TDO (") +
                                   usercode + ") MASK (FFFFFFFF);\nSTATE IDLE;\n");
    return path;
}

struct GenericCase {
    Case c;
    const char* device;
};

void PrintTo(const GenericCase& g, std::ostream* os)
{
    *os << g.device << ": " << g.c.operation;
}

class OfferedGenericOperations : public ::testing::TestWithParam<GenericCase> {};

TEST_P(OfferedGenericOperations, SucceedOrAreRefusedWithTheReason)
{
    const GenericCase& g = GetParam();
    shelltest::TempFolder folder("offered");
    ExpectOffered(g.c, SeatOf(g.device), folder, UsercodeSvf(folder, "CAFE0001"));
}

// The file a "JTAG-SVF" device stands for is what a run plays: a file that
// expects another USERCODE of the part fails it. A chain's SVF file cannot
// hold it: the build says so and keeps the device in bypass, so the played
// file passes whatever the device's file expects.
TEST(OfferedGenericOperationsOnTheBoard, ProcessSvfPlaysTheDevicesFileOrBypassesItInAChainSvf)
{
    for (const Way way : {Way::kRun, Way::kSvf}) {
        SCOPED_TRACE(way == Way::kRun ? "run" : "svf");
        shelltest::TempFolder folder("offered");
        const Case c{"", kFamily, "Process SVF", way};
        const std::string chain = folder.File("chain.xcf");
        shelltest::WriteText(chain, ChainText(c, SeatOf("JTAG-SVF"), UsercodeSvf(folder, "CAFE0002")));
        const std::string svf = folder.File("out.svf");
        const programtest::Started started = programtest::StartTarkon(folder, Arguments(c, chain, svf), "run");
        const programtest::Ended end = programtest::Wait(started);
        const std::string output = shelltest::ReadText(started.outPath);
        ASSERT_TRUE(end.ended) << output;
        if (way == Way::kRun) {
            EXPECT_NE(end.code, 0) << output;
            EXPECT_EQ(output.find("Operation: Successful."), std::string::npos) << output;
        } else {
            ASSERT_EQ(end.code, 0) << output;
            EXPECT_NE(output.find("Process SVF \r\nOperation is not supported in SVF mode.\r\nDevice will be put in "
                                  "bypass mode."),
                      std::string::npos)
                << output;
            EXPECT_EQ(PlayOnBoard(svf, "").rc, 0) << shelltest::ReadText(svf);
        }
    }
}

// A "JTAG-STAPL" device is offered the actions its file declares, and
// Bypass, rather than the family's list. Its action runs on the part and goes
// into the chain's SVF file: one that expects the part's USERCODE passes,
// one that expects another fails the run and the played file.
std::string UsercodeStapl(const shelltest::TempFolder& folder, const char* usercode)
{
    const std::string path = folder.File("u2.stp");
    shelltest::WriteText(path, std::string("ACTION CHECK_USERCODE = P;\nPROCEDURE P;\nBOOLEAN SAME;\n"
                                           "IRSCAN 8, $03;\nDRSCAN 32, $00000000, COMPARE $") +
                                   usercode + ", $FFFFFFFF, SAME;\nIF (!SAME) THEN EXIT 6;\nEXIT 0;\nENDPROC;\n");
    return path;
}

TEST(OfferedGenericOperationsOfTheStaplDevice, PlayTheActionItsFileDeclares)
{
    for (const Way way : {Way::kRun, Way::kSvf}) {
        SCOPED_TRACE(way == Way::kRun ? "run" : "svf");
        const Case c{"", kFamily, "CHECK_USERCODE", way};
        {
            shelltest::TempFolder folder("offered");
            ExpectOffered(c, SeatOf("JTAG-STAPL"), folder, UsercodeStapl(folder, "CAFE0001"));
        }
        shelltest::TempFolder folder("offered");
        const std::string chain = folder.File("chain.xcf");
        shelltest::WriteText(chain, ChainText(c, SeatOf("JTAG-STAPL"), UsercodeStapl(folder, "CAFE0002")));
        const std::string svf = folder.File("out.svf");
        const programtest::Started started = programtest::StartTarkon(folder, Arguments(c, chain, svf), "run");
        const programtest::Ended end = programtest::Wait(started);
        const std::string output = shelltest::ReadText(started.outPath);
        ASSERT_TRUE(end.ended) << output;
        if (way == Way::kRun) {
            EXPECT_NE(end.code, 0) << output;
        } else {
            ASSERT_EQ(end.code, 0) << output;
            EXPECT_NE(PlayOnBoard(svf, "").rc, 0) << shelltest::ReadText(svf);
        }
    }
}

const std::vector<GenericCase>& Cases();

TEST(OfferedOperationsTable, GenericHoldsARunAndAnSvfBuildOfEveryOfferedOperation)
{
    std::vector<Case> cases;
    for (const GenericCase& g : Cases())
        cases.push_back(g.c);
    ExpectTableCoversDatabases({{"Tarkon_Generic.xdf", {}}}, cases);
}

const std::vector<GenericCase>& Cases()
{
    using W = Way;
    static const std::vector<GenericCase> cases = {
        {{"SvfProcessSvf", kFamily, "Process SVF", W::kRun}, "JTAG-SVF"},
        {{"SvfProcessSvfSvf", kFamily, "Process SVF", W::kSvf}, "JTAG-SVF"},
        {{"SvfBypass", kFamily, "Bypass", W::kRun}, "JTAG-SVF"},
        {{"SvfBypassSvf", kFamily, "Bypass", W::kSvf}, "JTAG-SVF"},
        {{"NopBypass", kFamily, "Bypass", W::kRun}, "JTAG-NOP"},
        {{"NopBypassSvf", kFamily, "Bypass", W::kSvf}, "JTAG-NOP"},
        {{"StaplBypass", kFamily, "Bypass", W::kRun}, "JTAG-STAPL"},
        {{"StaplBypassSvf", kFamily, "Bypass", W::kSvf}, "JTAG-STAPL"},
        // The generic IEEE 1532 device plays from its BSDL file, which the
        // chain does not give.
        {{"IscProcessSvf", kFamily, "Process SVF", W::kRun, "BSDL file not found or invalid."}, "JTAG-ISC"},
        {{"IscProcessSvfSvf", kFamily, "Process SVF", W::kSvf, "BSDL file not found or invalid."}, "JTAG-ISC"},
        // Without its BSDL file the device is known by its bypass record.
        {{"IscBypass", kFamily, "Bypass", W::kRun}, "JTAG-ISC"},
        {{"IscBypassSvf", kFamily, "Bypass", W::kSvf}, "JTAG-ISC"},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Generic, OfferedGenericOperations, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.c.name); });

} // namespace
