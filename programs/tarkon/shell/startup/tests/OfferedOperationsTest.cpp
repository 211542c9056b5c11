// Every operation the device database offers a family of the simulated
// board, as a user starts it from the command line: run on the family's
// board, or written as an SVF file and played there. Each ends in success,
// or in a refusal that names its reason: the operation never ran, and no
// file was left.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/OfferedOperationsSupport.h"

namespace {

using namespace offered;
// The erased files of the fuse maps below stand beside the shared one.
using offered::ErasedJedec;

// The user flash of the Tavrin example: rows 0 and 1 of its EBR.
const std::string kUsf = "\t\t\t\t<USFMode>\n\t\t\t\t\t<USFFile>" + kSource +
                         "/examples/tv2_ebr.hex</USFFile>\n\t\t\t\t\t<USFStart>0</USFStart>\n\t\t\t\t\t<USFEnd>1</"
                         "USFEnd>\n\t\t\t\t</USFMode>\n";
// The keys of the lock operations as a saved chain keeps them: the typed
// keys 0123456789ABCDEF and 00112233445566778899AABBCCDDEEFF with their bits
// in reverse order. The first typed bit is shifted first, so the part's key
// register then reads the same digits.
constexpr const char* kProtectKey = "F7B3D591E6A2C480";
constexpr const char* kEncryptionKey = "FF77BB33DD559911EE66AA22CC448800";
const std::string kProtectKeySaved = "\t\t\t\t<SECUREMode>\n\t\t\t\t\t<ProtectKey>" + std::string(kProtectKey) +
                                     "</ProtectKey>\n\t\t\t\t</SECUREMode>\n";
const std::string kEncryptionKeySaved = "\t\t\t\t<SECUREMode>\n\t\t\t\t\t<SecurityKey>" +
                                        std::string(kEncryptionKey) + "</SecurityKey>\n\t\t\t\t</SECUREMode>\n";
// The Kelmix options of the DN-610 as its sheet saves them: the reload
// started by the instruction, and the pins held at the states the sheet
// gives a 610-cell part (one cell high, the rest low).
const std::string kKelmixVector = "0x" + std::string(21, '0') + "2" + std::string(131, '0');
const std::string kKelmixSaved = "\t\t\t\t<MDRMode>\n\t\t\t\t\t<MDR_PROGRAMN>QorEN</MDR_PROGRAMN>\n\t\t\t\t\t<MDR_TRST>"
                                 "FALSE</MDR_TRST>\n\t\t\t\t\t<MDR_IOState>Dynamic IO</MDR_IOState>\n\t\t\t\t\t<"
                                 "IOProgramVector>" +
                                 kKelmixVector + "</IOProgramVector>\n\t\t\t\t\t<IOProgramMaskVector>" + kKelmixVector +
                                 "</IOProgramMaskVector>\n\t\t\t\t\t<MDR_Delay>5</MDR_Delay>\n\t\t\t\t</MDRMode>\n";
// The part's boundary register after the run holds those states.
const std::string kKelmixPins = kKelmixVector.substr(2);
// The MDR option of a family of another generation, as the delay dialog
// leaves it: the delay alone.
constexpr const char* kMdrDelaySaved = "\t\t\t\t<MDRMode>\n\t\t\t\t\t<MDR_Delay>7</MDR_Delay>\n\t\t\t\t</MDRMode>\n";
// Security settings that leave the feature row unlocked.
constexpr const char* kUnlocked = "\t\t\t\t<SECUREMode>\n\t\t\t\t\t<Protect>no</Protect>\n\t\t\t\t</SECUREMode>\n";

const Member kSb24{"SimBoundary", "sb24", "0x1A5C0EFB", 6};
const Member kSb16{"SimBoundary", "sb16", "0x2B6D1EFB", 8};
const Member kSf256{"SimFuse", "sf256", "0x3C7E2EFB", 8, "SIM8", "SF256-SIM8"};

// The Kordel board with its part erased, as the verify's erased file has
// it: the array all ones, and the USERCODE 0, as a file without one gives.
std::string ErasedKordelBoard(const shelltest::TempFolder& folder)
{
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/kordel4.json"));
    board["devices"][1]["fuseArray"].erase("contents");
    board["devices"][1]["usercode"] = "0x00000000";
    const std::string path = folder.File("kordel4.json");
    shelltest::WriteText(path, board.dump(2));
    return path;
}

Seat SeatOf(const std::string& family, const shelltest::TempFolder& folder)
{
    const std::string boards = kSource + "/sim/boards/";
    if (family == "SimFuse")
        return {"", {kSb24, kSb16, kSf256}, 2, ""};
    if (family == "SimBoundary")
        return {"", {kSb24, kSb16, kSf256}, 0, ""};
    if (family == "Kordel")
        return {ErasedKordelBoard(folder), {kSf256, {"Kordel", "k4dev", "0x17486043", 6, "PK44", "K4-32-PK44"}}, 1, ""};
    if (family == "Tavrin")
        return {boards + "tavrin.json",
                {{"Tavrin", "tv2", "0x01A2B043", 8, "SIM8", "TV2-SIM8"}},
                0,
                kUsf};
    if (family == "SimFuseX")
        return {boards + "flash_chain3.json",
                {kSf256, {"SimFuseX", "sx256", "0x3C7E4EFB", 8, "SIM8", "SX256-SIM8"}, kSf256},
                1,
                ""};
    if (family == "BrenvokJuvo2")
        return {boards + "juvo2.json", {{"BrenvokJuvo2", "j2sim", "0x6A2B5EFB", 8, "SIM8", "J2SIM-SIM8"}}, 0, ""};
    if (family == "BrenvokDunor")
        return {boards + "dunor610.json",
                {{"BrenvokDunor", "dn610", "0x7D610EFB", 8, "208-CABGA", "DN610-208CABGA"}},
                0,
                ""};
    if (family == "SimDual")
        return {boards + "scan_dual.json",
                {{"SimDual", "Tevlo3256E", "0x3B", 5, "SIM5", "TEVLO3256E-SIM5"}, kSb16},
                0,
                ""};
    if (family == "Orbit")
        return {boards + "orbit.json",
                {{"Orbit", "or32", "0x0103256B", 8, "TQFP44", "OR32-5T44C"},
                 {"Orbit", "or64", "0x0106456B", 8, "TQFP44", "OR64-5T44C"},
                 {"Orbit", "or128", "0x0112856B", 8, "TQFP100", "OR128-5T100C"}},
                0,
                ""};
    if (family == "Nebula")
        return {boards + "nebula.json",
                {{"Nebula", "NB-10", "0x0401056B", 6, "TQFP144", "NB10-4T144C"},
                 {"Nebula", "NB-40", "0x0404056B", 6, "FBGA256", "NB40-4F256C"}},
                0,
                ""};
    if (family == "Beacon")
        return {boards + "beacon.json", {{"Beacon", "bc1m", "0x0501056B", 8, "SOIC20", "BC1M-SO20C"}}, 0, ""};
    if (family == "SimHidden")
        return {boards + "hidden_match.json",
                {{"SimHidden", "sh20h", "0x24E40EFB", 6, "20-SIM20", "SH20H-SIM20"}},
                0,
                ""};
    if (family == "BrenvokDunor2_ENG")
        return {boards + "ebr_bitstream.json",
                {{"BrenvokDunor2_ENG", "d21k", "0x5D21AEFB", 8, "SIM8", "D21K-SIM8"}},
                0,
                ""};
    if (family == "BrenvokRovip3_AS")
        return {IdOnlyBoard(folder, "0x53A30EFB", 1), {{"BrenvokRovip3_AS", "r3sim", "0x53A30EFB", 8, "SIM8", "R3SIM-SIM8"}}, 0, ""};
    return {};
}

// The fuse maps of the shipped parts on their family's board: where the
// part sits in its seat's chain, its rows, fuses per row and all its fuses.
// The table runs the first part of each family.
struct FuseMap {
    const char* part;
    const char* family;
    const char* board;
    std::size_t position;
    int rows;
    int width;
    int fuses;
    bool readsBack; // offers "Read and Save JEDEC"
};
constexpr FuseMap kFuseMaps[] = {
    {"Or32", "Orbit", "orbit.json", 0, 46, 74, 3404, true},
    {"Or64", "Orbit", "orbit.json", 1, 96, 70, 6792, true},
    {"Or128", "Orbit", "orbit.json", 2, 100, 134, 13428, true},
    {"Bc1m", "Beacon", "beacon.json", 0, 2048, 512, 1048576, false},
};
const FuseMap* FuseMapOf(const std::string& family)
{
    for (const FuseMap& m : kFuseMaps)
        if (family == m.family)
            return &m;
    return nullptr;
}

// Every third row programmed, from row 1 on, so that a row written to the
// wrong address shows.
bool RowProgrammed(int row) { return row % 3 == 1; }
std::string PatternJedec(const shelltest::TempFolder& folder, const FuseMap& map)
{
    return JedecFile(folder, std::string(map.part) + "_pattern", map.rows, map.width, map.fuses,
                     [](int row, int) { return RowProgrammed(row) ? '0' : '1'; });
}
std::string ErasedJedec(const shelltest::TempFolder& folder, const FuseMap& map)
{
    return JedecFile(folder, std::string(map.part) + "_erased", map.rows, map.width, map.fuses,
                     [](int, int) { return '1'; });
}

// The data file an operation works on, in the test's folder: what a read
// saves, the erased array a verify compares with, else a copy of the
// example's JEDEC file (a read may write into it).
std::string DataFileOf(const Case& c, const shelltest::TempFolder& folder)
{
    const std::string op = c.operation;
    if (op == "Read and Save JEDEC")
        return folder.File("saved.jed");
    // The Nebula parts offer only operations without a design.
    if (std::string(c.family) == "Nebula")
        return "";
    if (const FuseMap* map = FuseMapOf(c.family))
        return op == "Verify Only" ? ErasedJedec(folder, *map) : PatternJedec(folder, *map);
    if (op == "Verify Only")
        return ErasedJedec(folder);
    const std::string copy = folder.File("u3.jed");
    std::filesystem::copy_file(kSource + "/examples/u3.jed", copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

class OfferedOperations : public ::testing::TestWithParam<Case> {};

TEST_P(OfferedOperations, SucceedOrAreRefusedWithTheReason)
{
    const Case& c = GetParam();
    shelltest::TempFolder folder("offered");
    const Seat seat = SeatOf(c.family, folder);
    ASSERT_FALSE(seat.chain.empty()) << c.family << " has no seat on a board";
    ExpectOffered(c, seat, folder, DataFileOf(c, folder));
}

// The six-pin part of the boundary family, alone on its own board: the
// family's operations run and build for it as for the family's seat.
TEST(OfferedOperationsOfTheSixPinPart, RunAndBuildOnItsBoard)
{
    const Member sb6{"SimBoundary", "sb6", "0x0A1B2EFB", 5, "6-SIM6", "SB6-SIM6"};
    const Case cases[] = {{"VerifyId", "SimBoundary", "Verify ID", Way::kRun},
                          {"VerifyIdSvf", "SimBoundary", "Verify ID", Way::kSvf},
                          {"Bypass", "SimBoundary", "Bypass", Way::kRun},
                          {"BypassSvf", "SimBoundary", "Bypass", Way::kSvf},
                          {"Mdr", "SimBoundary", "MDR", Way::kRun, "", {}, kMdrDelaySaved},
                          {"MdrSvf", "SimBoundary", "MDR", Way::kSvf, "", {}, kMdrDelaySaved}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::TempFolder folder("offered");
        ExpectOffered(c, {kSource + "/sim/boards/sixpin.json", {sb6}, 0, ""}, folder, DataFileOf(c, folder));
    }
}

// The delay of the device's MDR option is the wait of the built file, with
// the part's pins held: the Kelmix options' 5 ms, the delay dialog's 7 ms.
TEST(OfferedOperationsOfMdr, WaitTheOptionsDelayInTheSvfFile)
{
    const Case cases[] = {{"Dn610KelmixSvf", "BrenvokDunor", "FLASH Kelmix", Way::kSvf, "", {}, kKelmixSaved},
                          {"U1MdrSvf", "SimBoundary", "MDR", Way::kSvf, "", {}, kMdrDelaySaved}};
    const char* waits[] = {"RUNTEST\tIDLE\t3 TCK\t5.00E-003 SEC;", "RUNTEST\tIDLE\t3 TCK\t7.00E-003 SEC;"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        shelltest::TempFolder folder("offered");
        ExpectOffered(cases[i], SeatOf(cases[i].family, folder), folder, DataFileOf(cases[i], folder));
        const std::string svf = shelltest::ReadText(folder.File("out.svf"));
        EXPECT_NE(svf.find(waits[i]), std::string::npos) << svf.substr(0, 4000);
    }
}

// The USERCODE display shows the value read once, in sequence and after a
// turbo stream alike.
// A chain whose devices enter programming mode together (sequential
// enable/disable off) runs each device's operation from the algorithm's
// concurrent list: an operation the family offers runs there as it does on
// its own, and a display shows what it read without failing.
TEST(OfferedOperationsInAChainEnabledTogether, RunAsTheyDoInSequence)
{
    for (const char* operation :
         {"Display ID", "Display USERCODE", "Read DONE Bit", "Calculate Checksum", "Calculate Data CRC"}) {
        SCOPED_TRACE(operation);
        std::map<bool, std::string> shown;
        for (const bool together : {false, true}) {
            shelltest::TempFolder folder("offered");
            std::filesystem::copy_file(kSource + "/examples/u3.jed", folder.File("u3.jed"));
            std::string text = shelltest::ReadText(kSource + "/examples/turbo.xcf");
            text.replace(text.find("<Program>TURBO</Program>"), 24,
                         std::string("<Program>SEQUENTIAL</Program>") +
                             (together ? "<SequentializeEnableDisable value=\"FALSE\"/>" : ""));
            // F7 takes the operation; the devices around it are programmed.
            std::size_t at = 0;
            for (int i = 0; i < 7; ++i)
                at = text.find("<Operation>", at + 1);
            text.replace(at, text.find("</Operation>", at) - at, std::string("<Operation>") + operation);
            const std::string chain = folder.File("chain.xcf");
            shelltest::WriteText(chain, text);
            const programtest::Started started = programtest::StartTarkon(
                folder, {"-infile", chain, "-cabletype", "sim", "-o"}, "run",
                {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/fuse_chain8.json"});
            const programtest::Ended end = programtest::Wait(started);
            const std::string output = shelltest::ReadText(started.outPath);
            ASSERT_TRUE(end.ended) << output;
            EXPECT_EQ(end.code, 0) << output;
            const std::size_t from = output.find(std::string("Device7 sf256: ") + operation);
            const std::size_t to = output.find("Device8 sf256:", from);
            ASSERT_NE(from, std::string::npos) << output;
            ASSERT_NE(to, std::string::npos) << output;
            shown[together] = output.substr(from, to - from);
            EXPECT_NE(shown[together].find("Operation Done. No errors."), std::string::npos) << output;
        }
        EXPECT_EQ(shown[true], shown[false]);
    }
}

// An operation a chain's SVF file cannot carry leaves its device in bypass:
// the console of a run with -o, which shows no box, says so before the
// build's success, in the sequential file and in the turbo one alike.
TEST(OfferedOperationsInAChainSvf, ThatTheFileCannotCarrySayWhyTheDeviceIsBypassed)
{
    struct Build {
        const char* operation;
        bool turbo;
        const char* notice;
    };
    for (const Build& b : {Build{"Program CONFIG Register", false, "SVF mode"},
                           Build{"Read and Save JEDEC", true, "SVF Turbo mode"}}) {
        SCOPED_TRACE(b.operation);
        const Case c{"", "SimFuse", b.operation, Way::kSvf};
        shelltest::TempFolder folder("offered");
        const std::string chain = folder.File("chain.xcf");
        shelltest::WriteText(chain, ChainText(c, SeatOf(c.family, folder), DataFileOf(c, folder)));
        const std::string svf = folder.File("out.svf");
        const std::vector<std::string> args =
            b.turbo ? std::vector<std::string>{chain, "/t", "/f", "/o", svf}
                    : std::vector<std::string>{"-infile", chain, "-outfiletype", "-svf", "-outfile", svf, "-o"};
        const programtest::Started started = programtest::StartTarkon(folder, args, "run");
        const programtest::Ended end = programtest::Wait(started);
        const std::string output = shelltest::ReadText(started.outPath);
        ASSERT_TRUE(end.ended) << output;
        EXPECT_EQ(end.code, 0) << output;
        const std::size_t notice = output.find(std::string("\r\nDevice sf256: ") + b.operation +
                                               " \r\nOperation is not supported in " + b.notice +
                                               ".\r\nDevice will be put in bypass mode.\r\n");
        ASSERT_NE(notice, std::string::npos) << output;
        EXPECT_GT(output.find("SVF File: Successful."), notice) << output;
    }
}

TEST(OfferedOperationsOfTheUsercodeDisplay, ShowTheValueOnce)
{
    for (const Way way : {Way::kRun, Way::kTurbo}) {
        const Case c{"U3DisplayUsercode", "SimFuse", "Display USERCODE", way};
        SCOPED_TRACE(way == Way::kRun ? "sequential" : "turbo");
        shelltest::TempFolder folder("offered");
        const std::string chain = folder.File("chain.xcf");
        const Seat seat = SeatOf(c.family, folder);
        shelltest::WriteText(chain, ChainText(c, seat, DataFileOf(c, folder)));
        std::vector<std::string> env;
        if (!seat.board.empty())
            env.push_back("TARKON_SIM_BOARD=" + seat.board);
        const programtest::Started started = programtest::StartTarkon(folder, Arguments(c, chain, ""), "run", env);
        const programtest::Ended end = programtest::Wait(started);
        const std::string output = shelltest::ReadText(started.outPath);
        ASSERT_TRUE(end.ended) << output;
        EXPECT_EQ(end.code, 0) << output;
        const std::size_t shown = output.find("\r\n\t0xFFFFFFFF\r\n");
        ASSERT_NE(shown, std::string::npos) << output;
        EXPECT_EQ(output.find("0xFFFFFFFF"), shown + 3) << output;
        EXPECT_EQ(output.find("0xFFFFFFFF", shown + 3 + 1), std::string::npos) << output;
    }
}

// What the turbo runs of the fuse-array families leave: the program the
// file's rows, and the erase, on the board the program left, an erased
// array again.
TEST(OfferedOperationsInTurbo, LeaveTheArrayTheirNamesSay)
{
    for (const char* family : {"SimFuse", "SimFuseX"}) {
        SCOPED_TRACE(family);
        shelltest::TempFolder folder("offeredturbo");
        const Seat seat = SeatOf(family, folder);
        const std::string fresh = seat.board.empty() ? kSource + "/sim/boards/default.json" : seat.board;
        const std::string data = DataFileOf(Case{"", family, "Erase,Program,Verify", Way::kTurbo}, folder);
        const auto run = [&](const char* operation, const std::string& board) {
            const Case c{"", family, operation, Way::kTurbo};
            const std::string chain = folder.File("chain.xcf");
            shelltest::WriteText(chain, ChainText(c, seat, data));
            const std::string dump = folder.File("state.json");
            std::filesystem::remove(dump);
            const programtest::Started started = programtest::StartTarkon(
                folder, Arguments(c, chain, ""), "turbo", {"TARKON_SIM_DUMP=" + dump, "TARKON_SIM_BOARD=" + board});
            const programtest::Ended end = programtest::Wait(started);
            const std::string output = shelltest::ReadText(started.outPath);
            EXPECT_TRUE(end.ended && end.code == 0) << operation << "\n" << output;
            EXPECT_NE(output.find("Turbo Download Operation: Successful."), std::string::npos) << output;
            if (!std::filesystem::exists(dump))
                return std::vector<std::string>{};
            return nlohmann::json::parse(shelltest::ReadText(dump))["devices"][seat.tested]["fuseRows"]
                .get<std::vector<std::string>>();
        };
        const std::vector<std::string> programmed = run("Erase,Program,Verify", fresh);
        ASSERT_EQ(programmed, programtest::RowsOfJedec(data));

        nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(fresh));
        nlohmann::json& contents = board["devices"][seat.tested]["fuseArray"]["contents"];
        contents = nlohmann::json::array();
        for (const std::string& row : programmed)
            contents.push_back("0x" + row);
        const std::string held = folder.File("programmed.json");
        shelltest::WriteText(held, board.dump(2));
        std::vector<std::string> erased = programmed;
        for (std::string& row : erased)
            row.assign(row.size(), 'F');
        EXPECT_EQ(run("Erase Only", held), erased);
    }
}

const std::vector<Case>& Cases();

// A family's offered operation without a run in the table, or a run of an
// operation no longer offered, is a table out of step with the database.
TEST(OfferedOperationsTable, HoldsARunAndAnSvfBuildOfEveryOfferedOperation)
{
    ExpectTableCoversDatabases({{"Tarkon_Sim.xdf", {}}, {"Tarkon.xdf", {"Orbit"}}, {"Tarkon_Fpga.xdf", {"Nebula", "Beacon"}}},
                               Cases(), TurboCoverage::kEveryOperation);
}

// Reasons of the refusals.
// A command-line run answers every question with its default: the editor
// of a register is closed, and the register left as it was.
constexpr const char* kControlEditor = "Program Control Register: Operation Cancelled.";
constexpr const char* kConfigEditor = "Program CONFIG Register: Operation Cancelled.";
constexpr const char* kFeatureEditor = "Program Feature Bits: Operation Cancelled.";
// An SVF build asks for the value of control register 0, and for the
// feature row's lock before an erase; the command line gives neither.
constexpr const char* kControlValue = "Program Control Register: Operation Failed.";
constexpr const char* kNoLockChoice = "The feature row's lock cannot be chosen without the window.";
// The static EBR and the user flash go into an SVF file of their device
// alone.
constexpr const char* kOneDevice = "Only support single device in this version.";
constexpr const char* kTagEditor = "Program TAG Memory: Operation Failed.";
// The chain gives no user flash file and no Kelmix setup.
constexpr const char* kNoUsf = "Failed to read the User FLASH structure.";
constexpr const char* kNoKelmix = "Failed to read the Kelmix structure.";

// A feature-row erase whose chain leaves the lock to the window, run from
// the command line without message mode: the closing line gives the
// reason, and the board is not touched.
TEST(OfferedOperationsOfTheFeatureRowErase, EndWithTheReasonWhenNoWindowCanAsk)
{
    const Case c{"J2EraseFeatureRowUnchosen", "BrenvokJuvo2", "Security Erase Feature Row", Way::kRun};
    shelltest::TempFolder folder("offered");
    const Seat seat = SeatOf(c.family, folder);
    const std::string chain = folder.File("chain.xcf");
    shelltest::WriteText(chain, ChainText(c, seat, ""));
    const std::string dump = folder.File("state.json");
    std::vector<std::string> args = Arguments(c, chain, "");
    args.pop_back(); // no -o
    const programtest::Started started = programtest::StartTarkon(
        folder, args, "run", {"TARKON_SIM_BOARD=" + seat.board, "TARKON_SIM_DUMP=" + dump}, true);
    const programtest::Ended end = programtest::Wait(started);
    const std::string err = shelltest::ReadText(started.errPath);
    ASSERT_TRUE(end.ended) << err;
    EXPECT_EQ(end.code, -2) << err;
    EXPECT_NE(err.find(std::string("\ntarkon: Device1 j2sim: ") + kNoLockChoice + " (exit code -2"),
              std::string::npos)
        << err;
    // Refused before the chain is checked: not one clock on the board.
    ASSERT_TRUE(std::filesystem::exists(dump)) << err;
    EXPECT_EQ(nlohmann::json::parse(shelltest::ReadText(dump))["risingEdges"], 0) << err;
}

// The turbo run of an operation, as the table's run of it starts it (same
// options and data, the same registers left), with its own outcome: empty
// when it succeeds, else the reason it is refused.
struct TurboOf {
    const char* run;
    const char* refused;
};
constexpr TurboOf kTurboRuns[] = {
        {"U3EraseProgram", kNoTurbo},
        {"U3EraseOnly", ""},
        {"U3ReadAndSave", ""},
        {"U3DisplayId", ""},
        {"U3Bypass", ""},
        {"U3ControlRegister0", kControlEditor},
        {"U3ControlRegister1", kControlEditor},
        {"U3MfgRegister", ""},
        {"U3ConfigRegister", kConfigEditor},
        {"U3DisplayUsercode", ""},
        {"U3ReadControlRegister0", ""},
        {"U3ReadMfgRegister", ""},
        {"U3ReadDone", ""},
        {"U3StaticEbr", ""},
        {"U3UsfFromProm", kNoUsf},
        {"U3ReadEbr", ""},
        {"U3ReadControlRegister1", ""},
        {"U3ReadStatus", ""},
        {"U3ProgrammingStatus", ""},
        {"U3MesFuses", ""},
        {"U3TagMemory", kTagEditor},
        {"U1VerifyId", kNoTurbo},
        {"U1Bypass", ""},
        {"U1Mdr", kNoTurbo},
        {"K4ReadAndSave", ""},
        {"K4VerifyOnly", kNoTurbo},
        {"K4Bypass", ""},
        {"Tv2StaticEbr", ""},
        {"Tv2Bypass", ""},
        {"X2EraseProgramVerify", ""},
        {"X2EraseOnly", ""},
        {"X2VerifyOnly", ""},
        {"X2DisplayId", ""},
        {"X2Bypass", ""},
        {"J2DisplayId", ""},
        {"J2Bypass", ""},
        {"J2ReadFeatureRow", ""},
        {"J2EraseFeatureRow", ""},
        {"J2FeatureBits", kFeatureEditor},
        {"J2EncryptionKeyLock", ""},
        {"J2ProtectKeyLock", ""},
        {"J2ReadMfgRegister", ""},
        {"J2MfgRegister", ""},
        {"J2Ufm", kTagEditor},
        {"Dn610DisplayId", ""},
        {"Dn610Bypass", ""},
        {"Dn610Kelmix", kNoTurbo},
        {"R3DisplayId", ""},
        {"R3Bypass", ""},
        {"Sh20Bypass", ""},
        {"D2ReadEbr", ""},
        {"D2DisplayId", ""},
        {"D2Bypass", ""},
        {"Or32EraseProgramVerify", kNoTurbo},
        {"Or32VerifyOnly", kNoTurbo},
        {"Or32EraseOnly", kNoTurbo},
        {"Or32ReadAndSave", ""},
        {"Or32Checksum", ""},
        {"Or32DisplayId", ""},
        {"Or32Bypass", ""},
        {"Nb10DisplayId", ""},
        {"Nb10Bypass", ""},
        {"Bc1mEraseProgramVerify", kNoTurbo},
        {"Bc1mVerifyOnly", kNoTurbo},
        {"Bc1mDisplayId", ""},
        {"Bc1mBypass", ""},
        {"DualBypass", ""},
};

std::vector<Case> Listed();

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = [] {
        std::vector<Case> all = Listed();
        // The names outlive the table; a deque keeps them where they are.
        static std::deque<std::string> names;
        for (const TurboOf& t : kTurboRuns) {
            const auto run = std::find_if(all.begin(), all.end(), [&](const Case& c) {
                return c.way == Way::kRun && std::string(c.name) == t.run;
            });
            // A name without its run gives a case of no family: it fails
            // as one without a seat, under the missing run's name.
            Case turbo = run != all.end() ? *run : Case{"", t.run, "", Way::kRun};
            names.push_back(std::string(t.run) + "Turbo");
            turbo.name = names.back().c_str();
            turbo.way = Way::kTurbo;
            turbo.refused = t.refused;
            all.push_back(turbo);
        }
        return all;
    }();
    return cases;
}

std::vector<Case> Listed()
{
    using W = Way;
    return {
        {"U3EraseProgramVerify", "SimFuse", "Erase,Program,Verify", W::kRun},
        {"U3EraseProgramVerifySvf", "SimFuse", "Erase,Program,Verify", W::kSvf},
        {"U3EraseProgramVerifyTurbo", "SimFuse", "Erase,Program,Verify", W::kTurbo},
        {"U3EraseProgramVerifySvfRevC", "SimFuse", "Erase,Program,Verify", W::kSvfRevC},
        {"U3EraseProgramVerifySvfRevD", "SimFuse", "Erase,Program,Verify", W::kSvfRevD},
        {"U3EraseProgramVerifySvfRevCD", "SimFuse", "Erase,Program,Verify", W::kSvfRevCD},
        {"U3EraseProgramVerifySvfMaxSize", "SimFuse", "Erase,Program,Verify", W::kSvf, "", {"-maxsize", "8"}},
        {"U3EraseProgram", "SimFuse", "Erase,Program", W::kRun},
        {"U3EraseProgramSvf", "SimFuse", "Erase,Program", W::kSvf},
        {"U3EraseOnly", "SimFuse", "Erase Only", W::kRun},
        {"U3EraseOnlySvf", "SimFuse", "Erase Only", W::kSvf},
        {"U3VerifyOnly", "SimFuse", "Verify Only", W::kRun},
        {"U3VerifyOnlySvf", "SimFuse", "Verify Only", W::kSvf},
        {"U3VerifyOnlyTurbo", "SimFuse", "Verify Only", W::kTurbo},
        {"U3ReadAndSave", "SimFuse", "Read and Save JEDEC", W::kRun},
        {"U3ReadAndSaveSvf", "SimFuse", "Read and Save JEDEC", W::kSvf, kNoSvf},
        {"U3DisplayId", "SimFuse", "Display ID", W::kRun},
        {"U3DisplayIdSvf", "SimFuse", "Display ID", W::kSvf},
        {"U3ReadUsercode", "SimFuse", "Read USERCODE", W::kRun},
        {"U3ReadUsercodeSvf", "SimFuse", "Read USERCODE", W::kSvf},
        {"U3ReadUsercodeTurbo", "SimFuse", "Read USERCODE", W::kTurbo},
        {"U3Bypass", "SimFuse", "Bypass", W::kRun},
        {"U3BypassSvf", "SimFuse", "Bypass", W::kSvf},
        {"U3ControlRegister0", "SimFuse", "Program Control Register0", W::kRun, kControlEditor},
        {"U3ControlRegister0Svf", "SimFuse", "Program Control Register0", W::kSvf, kControlValue},
        {"U3ControlRegister1", "SimFuse", "Program Control Register1", W::kRun, kControlEditor},
        {"U3ControlRegister1Svf", "SimFuse", "Program Control Register1", W::kSvf, kNoSvf},
        {"U3MfgRegister", "SimFuse", "Program Manufacturing Register", W::kRun, "", {"-mfg", "0BADF00D"}},
        {"U3MfgRegisterSvf", "SimFuse", "Program Manufacturing Register", W::kSvf, kNoSvf, {"-mfg", "0BADF00D"}},
        {"U3ConfigRegister", "SimFuse", "Program CONFIG Register", W::kRun, kConfigEditor},
        {"U3ConfigRegisterSvf", "SimFuse", "Program CONFIG Register", W::kSvf},
        {"U3DisplayUsercode", "SimFuse", "Display USERCODE", W::kRun},
        {"U3DisplayUsercodeSvf", "SimFuse", "Display USERCODE", W::kSvf, kNoSvf},
        {"U3ReadControlRegister0", "SimFuse", "Read Control Register0", W::kRun},
        {"U3ReadControlRegister0Svf", "SimFuse", "Read Control Register0", W::kSvf},
        {"U3ReadMfgRegister", "SimFuse", "Read Manufacturing Register", W::kRun},
        {"U3ReadMfgRegisterSvf", "SimFuse", "Read Manufacturing Register", W::kSvf, kNoSvf},
        {"U3ReadDone", "SimFuse", "Read DONE Bit", W::kRun},
        {"U3ReadDoneSvf", "SimFuse", "Read DONE Bit", W::kSvf, kNoSvf},
        {"U3StaticEbr", "SimFuse", "Program with Static EBR", W::kRun, "", {}, kUsf},
        {"U3StaticEbrSvf", "SimFuse", "Program with Static EBR", W::kSvf, kOneDevice, {}, kUsf},
        {"U3UsfFromProm", "SimFuse", "XFLASH Program USF from PROM file", W::kRun, kNoUsf},
        {"U3UsfFromPromSvf", "SimFuse", "XFLASH Program USF from PROM file", W::kSvf, kOneDevice},
        {"U3ReadEbr", "SimFuse", "Read EBR", W::kRun},
        {"U3ReadEbrSvf", "SimFuse", "Read EBR", W::kSvf},
        {"U3ReadControlRegister1", "SimFuse", "Read Control Register1", W::kRun},
        {"U3ReadControlRegister1Svf", "SimFuse", "Read Control Register1", W::kSvf},
        {"U3ReadStatus", "SimFuse", "Read Status Register", W::kRun},
        {"U3ReadStatusSvf", "SimFuse", "Read Status Register", W::kSvf},
        {"U3ProgrammingStatus", "SimFuse", "Read Programming Status", W::kRun},
        {"U3ProgrammingStatusSvf", "SimFuse", "Read Programming Status", W::kSvf},
        {"U3MesFuses", "SimFuse", "Manufacturing Read MES Fuses", W::kRun},
        {"U3MesFusesSvf", "SimFuse", "Manufacturing Read MES Fuses", W::kSvf},
        {"U3TagMemory", "SimFuse", "XFLASH Read and Program TAG Memory", W::kRun, kTagEditor},
        {"U3TagMemorySvf", "SimFuse", "XFLASH Read and Program TAG Memory", W::kSvf},

        {"U1VerifyId", "SimBoundary", "Verify ID", W::kRun},
        {"U1VerifyIdSvf", "SimBoundary", "Verify ID", W::kSvf},
        {"U1Bypass", "SimBoundary", "Bypass", W::kRun},
        {"U1BypassSvf", "SimBoundary", "Bypass", W::kSvf},
        {"U1Mdr", "SimBoundary", "MDR", W::kRun, "", {}, kMdrDelaySaved},
        {"U1MdrSvf", "SimBoundary", "MDR", W::kSvf, "", {}, kMdrDelaySaved},

        {"K4ReadAndSave", "Kordel", "Read and Save JEDEC", W::kRun},
        {"K4ReadAndSaveSvf", "Kordel", "Read and Save JEDEC", W::kSvf},
        // The USERCODE check after the verify runs the algorithm's own.
        {"K4VerifyOnly", "Kordel", "Verify Only", W::kRun},
        {"K4VerifyOnlySvf", "Kordel", "Verify Only", W::kSvf},
        {"K4Bypass", "Kordel", "Bypass", W::kRun},
        {"K4BypassSvf", "Kordel", "Bypass", W::kSvf},

        {"Tv2StaticEbr", "Tavrin", "Program with Static EBR", W::kRun},
        {"Tv2StaticEbrSvf", "Tavrin", "Program with Static EBR", W::kSvf},
        {"Tv2Bypass", "Tavrin", "Bypass", W::kRun},
        {"Tv2BypassSvf", "Tavrin", "Bypass", W::kSvf},

        {"X2FlashEraseProgramVerify", "SimFuseX", "FLASH Erase,Program,Verify", W::kRun},
        {"X2FlashEraseProgramVerifySvf", "SimFuseX", "FLASH Erase,Program,Verify", W::kSvf},
        {"X2FlashEraseProgramVerifySvfRevD", "SimFuseX", "FLASH Erase,Program,Verify", W::kSvfRevD},
        {"X2FlashEraseProgramVerifyTurbo", "SimFuseX", "FLASH Erase,Program,Verify", W::kTurbo},
        {"X2EraseProgramVerify", "SimFuseX", "Erase,Program,Verify", W::kRun},
        {"X2EraseProgramVerifySvf", "SimFuseX", "Erase,Program,Verify", W::kSvf},
        {"X2EraseOnly", "SimFuseX", "Erase Only", W::kRun},
        {"X2EraseOnlySvf", "SimFuseX", "Erase Only", W::kSvf},
        {"X2VerifyOnly", "SimFuseX", "Verify Only", W::kRun},
        {"X2VerifyOnlySvf", "SimFuseX", "Verify Only", W::kSvf},
        {"X2DisplayId", "SimFuseX", "Display ID", W::kRun},
        {"X2DisplayIdSvf", "SimFuseX", "Display ID", W::kSvf},
        {"X2ReadUsercode", "SimFuseX", "Read USERCODE", W::kRun},
        {"X2ReadUsercodeSvf", "SimFuseX", "Read USERCODE", W::kSvf},
        {"X2ReadUsercodeTurbo", "SimFuseX", "Read USERCODE", W::kTurbo},
        {"X2Bypass", "SimFuseX", "Bypass", W::kRun},
        {"X2BypassSvf", "SimFuseX", "Bypass", W::kSvf},

        {"J2DisplayId", "BrenvokJuvo2", "Display ID", W::kRun},
        {"J2DisplayIdSvf", "BrenvokJuvo2", "Display ID", W::kSvf},
        {"J2DisplayIdSvfRevD", "BrenvokJuvo2", "Display ID", W::kSvfRevD},
        {"J2Bypass", "BrenvokJuvo2", "Bypass", W::kRun},
        {"J2BypassSvf", "BrenvokJuvo2", "Bypass", W::kSvf},
        {"J2ReadFeatureRow", "BrenvokJuvo2", "Security Read Feature Row", W::kRun},
        {"J2ReadFeatureRowSvf", "BrenvokJuvo2", "Security Read Feature Row", W::kSvf, kNoSvf},
        {"J2EraseFeatureRow", "BrenvokJuvo2", "Security Erase Feature Row", W::kRun, "", {}, kUnlocked},
        {"J2EraseFeatureRowSvf", "BrenvokJuvo2", "Security Erase Feature Row", W::kSvf, kNoLockChoice},
        // No security settings: the lock is the window's question.
        {"J2EraseFeatureRowUnchosen", "BrenvokJuvo2", "Security Erase Feature Row", W::kRun, kNoLockChoice},
        {"J2FeatureBits", "BrenvokJuvo2", "Security Program Feature Bits", W::kRun, kFeatureEditor},
        {"J2FeatureBitsSvf", "BrenvokJuvo2", "Security Program Feature Bits", W::kSvf, kNoSvf},
        {"J2EncryptionKeyLock", "BrenvokJuvo2", "Security Program Encryption Key with Lock", W::kRun, "", {},
         kEncryptionKeySaved, {{"KEY", kEncryptionKey}, {"FRLOCK", "01"}}},
        {"J2EncryptionKeyLockSvf", "BrenvokJuvo2", "Security Program Encryption Key with Lock", W::kSvf, "", {},
         kEncryptionKeySaved, {{"KEY", kEncryptionKey}, {"FRLOCK", "01"}}},
        {"J2ProtectKeyLock", "BrenvokJuvo2", "Security Program Flash Protect Key with Lock", W::kRun, "", {},
         kProtectKeySaved, {{"PKEY", kProtectKey}, {"FRLOCK", "02"}}},
        {"J2ProtectKeyLockSvf", "BrenvokJuvo2", "Security Program Flash Protect Key with Lock", W::kSvf, "", {},
         kProtectKeySaved, {{"PKEY", kProtectKey}, {"FRLOCK", "02"}}},
        {"J2ReadMfgRegister", "BrenvokJuvo2", "Read Manufacturing Register", W::kRun},
        {"J2ReadMfgRegisterSvf", "BrenvokJuvo2", "Read Manufacturing Register", W::kSvf, kNoSvf},
        {"J2MfgRegister", "BrenvokJuvo2", "Program Manufacturing Register", W::kRun, "", {"-mfg", "0BADF00D"}},
        {"J2MfgRegisterSvf", "BrenvokJuvo2", "Program Manufacturing Register", W::kSvf, kNoSvf, {"-mfg", "0BADF00D"}},
        {"J2Ufm", "BrenvokJuvo2", "XFLASH Read and Program UFM", W::kRun, kTagEditor},
        {"J2UfmSvf", "BrenvokJuvo2", "XFLASH Read and Program UFM", W::kSvf, kNoSvf},

        {"Dn610DisplayId", "BrenvokDunor", "Display ID", W::kRun},
        {"Dn610DisplayIdSvf", "BrenvokDunor", "Display ID", W::kSvf},
        {"Dn610Bypass", "BrenvokDunor", "Bypass", W::kRun},
        {"Dn610BypassSvf", "BrenvokDunor", "Bypass", W::kSvf},
        {"Dn610KelmixNoSetup", "BrenvokDunor", "FLASH Kelmix", W::kRun, kNoKelmix},
        {"Dn610Kelmix", "BrenvokDunor", "FLASH Kelmix", W::kRun, "", {}, kKelmixSaved, {{"PINS", kKelmixPins}}},
        {"Dn610KelmixSvf", "BrenvokDunor", "FLASH Kelmix", W::kSvf, "", {}, kKelmixSaved, {{"PINS", kKelmixPins}}},

        {"R3DisplayId", "BrenvokRovip3_AS", "Display ID", W::kRun},
        {"R3DisplayIdSvf", "BrenvokRovip3_AS", "Display ID", W::kSvf},
        {"R3Bypass", "BrenvokRovip3_AS", "Bypass", W::kRun},
        {"R3BypassSvf", "BrenvokRovip3_AS", "Bypass", W::kSvf},

        {"Sh20Bypass", "SimHidden", "Bypass", W::kRun},
        {"Sh20BypassSvf", "SimHidden", "Bypass", W::kSvf},

        {"D2ReadEbr", "BrenvokDunor2_ENG", "Read EBR", W::kRun},
        {"D2ReadEbrSvf", "BrenvokDunor2_ENG", "Read EBR", W::kSvf, kNoSvf},
        {"D2DisplayId", "BrenvokDunor2_ENG", "Display ID", W::kRun},
        {"D2DisplayIdSvf", "BrenvokDunor2_ENG", "Display ID", W::kSvf},
        {"D2Bypass", "BrenvokDunor2_ENG", "Bypass", W::kRun},
        {"D2BypassSvf", "BrenvokDunor2_ENG", "Bypass", W::kSvf},

        {"Or32EraseProgramVerify", "Orbit", "Erase,Program,Verify", W::kRun},
        {"Or32EraseProgramVerifySvf", "Orbit", "Erase,Program,Verify", W::kSvf},
        {"Or32EraseProgramVerifySvfRevC", "Orbit", "Erase,Program,Verify", W::kSvfRevC},
        {"Or32VerifyOnly", "Orbit", "Verify Only", W::kRun},
        {"Or32VerifyOnlySvf", "Orbit", "Verify Only", W::kSvf},
        {"Or32EraseOnly", "Orbit", "Erase Only", W::kRun},
        {"Or32EraseOnlySvf", "Orbit", "Erase Only", W::kSvf},
        {"Or32ReadAndSave", "Orbit", "Read and Save JEDEC", W::kRun},
        {"Or32ReadAndSaveSvf", "Orbit", "Read and Save JEDEC", W::kSvf, kNoSvf},
        {"Or32Checksum", "Orbit", "Calculate Checksum", W::kRun},
        // A chain's SVF file keeps the part in bypass: the sum is the file's.
        {"Or32ChecksumSvf", "Orbit", "Calculate Checksum", W::kSvf},
        {"Or32DisplayId", "Orbit", "Display ID", W::kRun},
        {"Or32DisplayIdSvf", "Orbit", "Display ID", W::kSvf},
        {"Or32Bypass", "Orbit", "Bypass", W::kRun},
        {"Or32BypassSvf", "Orbit", "Bypass", W::kSvf},

        {"Nb10DisplayId", "Nebula", "Display ID", W::kRun},
        {"Nb10DisplayIdSvf", "Nebula", "Display ID", W::kSvf},
        {"Nb10Bypass", "Nebula", "Bypass", W::kRun},
        {"Nb10BypassSvf", "Nebula", "Bypass", W::kSvf},

        {"Bc1mEraseProgramVerify", "Beacon", "Erase,Program,Verify", W::kRun},
        {"Bc1mEraseProgramVerifySvf", "Beacon", "Erase,Program,Verify", W::kSvf},
        {"Bc1mVerifyOnly", "Beacon", "Verify Only", W::kRun},
        {"Bc1mVerifyOnlySvf", "Beacon", "Verify Only", W::kSvf},
        {"Bc1mDisplayId", "Beacon", "Display ID", W::kRun},
        {"Bc1mDisplayIdSvf", "Beacon", "Display ID", W::kSvf},
        {"Bc1mBypass", "Beacon", "Bypass", W::kRun},
        {"Bc1mBypassSvf", "Beacon", "Bypass", W::kSvf},

        {"DualBypass", "SimDual", "Bypass", W::kRun},
        {"DualBypassSvf", "SimDual", "Bypass", W::kSvf},
    };
}

INSTANTIATE_TEST_SUITE_P(Database, OfferedOperations, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The fuses a run leaves on the tested part of a family's board, by its
// state dump.
struct BoardRun {
    int code = -1;
    std::string output;
    nlohmann::json rows;
    std::string usercode;
};

BoardRun RunOnBoard(const shelltest::TempFolder& folder, const FuseMap& map, const std::string& operation,
                    const std::string& data, const std::string& board)
{
    Case c{"", map.family, operation.c_str(), Way::kRun};
    Seat seat = SeatOf(map.family, folder);
    seat.tested = map.position;
    const std::string chain = ChainText(c, seat, data);
    const std::string xcf = folder.File("held.xcf");
    shelltest::WriteText(xcf, chain);
    const std::string dump = folder.File("held_state.json");
    std::filesystem::remove(dump);
    const programtest::Started started =
        programtest::StartTarkon(folder, {"-infile", xcf, "-cabletype", "sim", "-o"}, "held",
                                 {"TARKON_SIM_DUMP=" + dump, "TARKON_SIM_BOARD=" + board});
    const programtest::Ended end = programtest::Wait(started);
    BoardRun run;
    run.output = shelltest::ReadText(started.outPath);
    run.code = end.ended ? end.code : -1;
    if (std::filesystem::exists(dump)) {
        const nlohmann::json part = nlohmann::json::parse(shelltest::ReadText(dump))["devices"][seat.tested];
        run.rows = part["fuseRows"];
        run.usercode = part.value("usercode", "");
    }
    return run;
}

bool AllDigits(const std::string& hex, bool zero)
{
    return !hex.empty() && (zero ? hex.find_first_not_of('0') == std::string::npos
                                 : hex.find('0') == std::string::npos);
}

class OfferedOperationsOnTheBoard : public ::testing::TestWithParam<FuseMap> {};

TEST_P(OfferedOperationsOnTheBoard, AProgramLeavesItsFileAndAVerifyOfOtherDataFails)
{
    const FuseMap& map = GetParam();
    shelltest::TempFolder folder("held");
    const std::string boardFile = kSource + "/sim/boards/" + map.board;
    const std::string pattern = PatternJedec(folder, map);
    const BoardRun programmed = RunOnBoard(folder, map, "Erase,Program,Verify", pattern, boardFile);
    ASSERT_EQ(programmed.code, 0) << programmed.output;
    ASSERT_EQ(programmed.rows.size(), static_cast<std::size_t>(map.rows)) << programmed.output;
    // The rows go in from the file's last one on: address 0 holds it.
    for (int address = 0; address < map.rows; ++address)
        EXPECT_TRUE(AllDigits(programmed.rows[address].get<std::string>(), RowProgrammed(map.rows - 1 - address)))
            << "address " << address << ": " << programmed.rows[address];

    // The board as the program left it: its own data verifies, the erased
    // array's does not.
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(boardFile));
    nlohmann::json& part = board["devices"][map.position];
    part["fuseArray"]["contents"] = programmed.rows;
    for (auto& row : part["fuseArray"]["contents"])
        row = "0x" + row.get<std::string>();
    if (!programmed.usercode.empty())
        part["usercode"] = programmed.usercode;
    const std::string held = folder.File("programmed.json");
    shelltest::WriteText(held, board.dump(2));
    const BoardRun same = RunOnBoard(folder, map, "Verify Only", pattern, held);
    EXPECT_EQ(same.code, 0) << same.output;
    EXPECT_EQ(same.output.find("USERCODE failed"), std::string::npos) << same.output;
    const BoardRun other = RunOnBoard(folder, map, "Verify Only", ErasedJedec(folder, map), held);
    EXPECT_NE(other.code, 0) << other.output;
    EXPECT_EQ(other.output.find("Operation: Successful."), std::string::npos) << other.output;
    if (!map.readsBack)
        return;

    // What a read saves is what the part holds: it verifies there, and not
    // on a fresh board.
    const std::string saved = folder.File("saved.jed");
    const BoardRun read = RunOnBoard(folder, map, "Read and Save JEDEC", saved, held);
    ASSERT_EQ(read.code, 0) << read.output;
    EXPECT_EQ(RunOnBoard(folder, map, "Verify Only", saved, held).code, 0);
    EXPECT_NE(RunOnBoard(folder, map, "Verify Only", saved, boardFile).code, 0);
}

INSTANTIATE_TEST_SUITE_P(Database, OfferedOperationsOnTheBoard, ::testing::ValuesIn(kFuseMaps),
                         [](const auto& info) { return std::string(info.param.part); });

} // namespace
