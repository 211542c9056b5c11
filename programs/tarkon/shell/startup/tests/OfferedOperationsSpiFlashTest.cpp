// Every operation the device database offers the SPI flashes and serial
// MRAMs of the simulated boards, as a user starts it from the command line:
// the flash behind the FPGA that loads it, run on the board or written as
// an SVF file and played there. Each ends in success, or in a refusal that
// names its reason; what succeeds leaves on the flash what its name says.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/OfferedOperationsSupport.h"

namespace {

using namespace offered;
namespace fs = std::filesystem;

// How a flash family sits on its board: the FPGA in the chain that reaches
// it (the chain's device named as the window saves it: a flash programmer
// for the FPGA behind a bridge, the FPGA itself where it programs its own
// flash), the part the table runs and which of the board's flashes it is.
struct FlashSeat {
    std::string board;
    const char* deviceName;
    const char* loaderFamily;
    const char* loaderName;
    const char* loaderId;
    const char* flashName;
    const char* pon;
    int megabits;
    std::size_t flash; // the board's flash the part is
};

FlashSeat SeatOf(const std::string& family)
{
    const std::string boards = kSource + "/sim/boards/";
    if (family == "SimSPI Flash")
        return {boards + "spiflash.json", "FPGA Loader", "SimLoader", "sl10", "0x4D2A0EFB", "simspi8", "SIMSPI8-SO8", 8, 0};
    if (family == "SimSPI Protected Flash")
        return {boards + "spiflash_parts.json", "FPGA Loader", "SimLoader", "sl10", "0x4D2A0EFB", "simspi4l", "SIMSPI4L-SO8", 4, 0};
    if (family == "SPI Serial MRAM")
        return {boards + "spiflash_parts.json", "FPGA Loader", "SimLoader", "sl10", "0x4D2A0EFB", "simmram1", "SIMMRAM1-SO8", 1, 2};
    if (family == "SPI Serial MRAM Beta")
        return {boards + "rovip2_mram.json", "PR2-S1", "BrenvokRovip2", "PR2-S1", "0x02A00043", "simmram4", "SIMMRAM4-SO8", 4, 0};
    return {};
}

// The chain of one FPGA that loads its flash, as the loader's sheet saves
// it: the device and its flash carry the flash's operation.
std::string FlashChainText(const std::string& family, const FlashSeat& s, const std::string& operation,
                           const std::string& data, const std::string& readBack)
{
    const std::string bypass = "<Bypass><InstrLen>8</InstrLen><InstrVal>11111111</InstrVal><BScanLen>1</"
                               "BScanLen><BScanVal>0</BScanVal></Bypass>";
    const auto identity = [&](const char* name) {
        return std::string("<Vendor>Tarkon</Vendor><Family>") + s.loaderFamily + "</Family><Name>" + name +
               "</Name><IDCode>" + s.loaderId + "</IDCode>" + bypass;
    };
    return "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE qorXCF SYSTEM \"QorXCF.dtd\" >\n"
           "<qorXCF version=\"18.0.2\">\n<Chain>\n<Comm>JTAG</Comm>\n<Device>\n<Pos>1</Pos><Ref>U1</Ref>" +
           identity(s.deviceName) + (data.empty() ? "" : "<File>" + data + "</File>") + "<Operation>" + operation +
           "</Operation>\n<Option><SVFVendor>JTAG STANDARD</SVFVendor><SVFProcessor>SVF Processor</SVFProcessor>"
           "<AccessMode>SPI Flash Programming</AccessMode></Option>\n<FPGALoader>\n<CPLDDevice><Device><Pos>1</Pos>" +
           identity(s.loaderName) +
           "<Operation>Bypass</Operation><Option><SVFVendor>JTAG STANDARD</SVFVendor><SVFProcessor>SVF "
           "Processor</SVFProcessor></Option></Device></CPLDDevice>\n<FlashDevice><Device><Pos>1</Pos>"
           "<Vendor>Tarkon</Vendor><Family>" +
           family + "</Family><Name>" + s.flashName + "</Name><PON>" + s.pon + "</PON><Operation>" + operation +
           "</Operation>" + (readBack.empty() ? "" : "<ReadBackFile>" + readBack + "</ReadBackFile>") +
           "<AddressBase>0x000000</AddressBase><EndAddress>0x000000</EndAddress><DeviceSize>" +
           std::to_string(s.megabits) +
           "</DeviceSize><DataSize>0</DataSize><NumberOfDevices>1</NumberOfDevices><WEConnect value=\"TRUE\"/>"
           "<BUSYConnect value=\"TRUE\"/></Device></FlashDevice>\n</FPGALoader>\n</Device>\n</Chain>\n"
           "<ProjectOptions><Program>SEQUENTIAL</Program><Process>ENTIRED CHAIN</Process><OperationOverride>No "
           "Override</OperationOverride><StartTAP>TLR</StartTAP><EndTAP>TLR</EndTAP></ProjectOptions>\n</qorXCF>\n";
}

// The image the table programs: 600 bytes, so that it passes a page
// boundary and ends inside a page, none of them the erased 0xFF.
std::vector<unsigned char> ImageBytes(unsigned seed)
{
    std::vector<unsigned char> bytes(600);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + seed) % 251);
    return bytes;
}

std::string IntelHex(const std::vector<unsigned char>& bytes)
{
    std::string text = ":020000040000FA\r\n";
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const std::size_t n = std::min<std::size_t>(16, bytes.size() - at);
        unsigned sum = static_cast<unsigned>(n + (at >> 8) + (at & 0xFF));
        char line[64];
        std::snprintf(line, sizeof line, ":%02X%04X00", static_cast<unsigned>(n), static_cast<unsigned>(at));
        text += line;
        for (std::size_t i = 0; i < n; ++i) {
            std::snprintf(line, sizeof line, "%02X", bytes[at + i]);
            text += line;
            sum += bytes[at + i];
        }
        std::snprintf(line, sizeof line, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    }
    return text + ":00000001FF\r\n";
}

// The flash holds PROM bytes with their bits in reverse order: the image's
// bytes as the board's dump shows the flash's memory.
std::string MemoryHex(const std::vector<unsigned char>& bytes)
{
    std::string hex;
    for (unsigned char b : bytes) {
        unsigned char r = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1u << i))
                r = static_cast<unsigned char>(r | (0x80u >> i));
        hex += "0123456789ABCDEF"[r >> 4];
        hex += "0123456789ABCDEF"[r & 0xF];
    }
    return hex;
}

constexpr unsigned kSeed = 3;

std::string ImageFile(const shelltest::TempFolder& folder, unsigned seed)
{
    const std::string path = folder.File("image" + std::to_string(seed) + ".mcs");
    shelltest::WriteText(path, IntelHex(ImageBytes(seed)));
    return path;
}

// What a case leaves on the flash, by the key "flash" of its `left`.
void ExpectFlashLeft(const Case& c, const std::string& state, std::size_t flash)
{
    const auto want = c.left.find("flash");
    if (want == c.left.end())
        return;
    const nlohmann::json dump = nlohmann::json::parse(state, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << state.substr(0, 2000);
    ASSERT_TRUE(dump.contains("flashes") && dump["flashes"].size() > flash) << state.substr(0, 2000);
    const nlohmann::json& part = dump["flashes"][flash];
    // The unlock clears the block-protect bits; the page mode command sets
    // the part's binary pages.
    if (c.left.count("protect"))
        EXPECT_EQ(part["status"].get<int>() & 0x1C, std::stoi(c.left.at("protect"))) << part["status"];
    if (c.left.count("power2"))
        EXPECT_TRUE(part["power2"].get<bool>());
    const std::string memory = part["memory"].get<std::string>();
    if (want->second == "image") {
        const std::string image = MemoryHex(ImageBytes(kSeed));
        EXPECT_EQ(memory.substr(0, image.size()), image);
        EXPECT_EQ(memory.find_first_not_of("Ff", image.size()), std::string::npos);
    } else {
        ASSERT_EQ(want->second, "erased");
        EXPECT_EQ(memory.find_first_not_of("Ff"), std::string::npos) << memory.substr(0, 200);
    }
}

// The board a case runs on: the seat's, its flash already holding an image
// (of the seed; none: erased) and, for a part that powers up
// block-protected, unlocked as after its unlock.
std::string BoardHolding(const FlashSeat& seat, const shelltest::TempFolder& folder, const std::string& memory,
                         bool unlocked, const std::string& name)
{
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(seat.board));
    nlohmann::json& flash = board["flashes"][seat.flash];
    if (!memory.empty())
        flash["memory"] = memory;
    if (unlocked)
        flash.erase("blockProtect");
    const std::string path = folder.File(name + ".json");
    shelltest::WriteText(path, board.dump(2));
    return path;
}

std::string BoardOf(const FlashSeat& seat, const shelltest::TempFolder& folder, int seed, bool unlocked,
                    const std::string& name = "board")
{
    return BoardHolding(seat, folder, seed < 0 ? "" : MemoryHex(ImageBytes(static_cast<unsigned>(seed))), unlocked,
                        name);
}

// What the flash holds before a case: a program finds it erased, a
// program with its erase finds another image there (without the erase the
// two would mix), the rest find the image the table programs.
int HeldSeed(const std::string& op)
{
    if (op.find("Erase,Program,Verify") != std::string::npos)
        return static_cast<int>(kSeed) + 2;
    if (op.find("Program") != std::string::npos || op.find("Blank Check") != std::string::npos)
        return -1;
    return static_cast<int>(kSeed);
}

bool Writes(const std::string& op)
{
    return op.find("Program") != std::string::npos || op.find("Erase") != std::string::npos;
}

struct Ran {
    int code = -1;
    std::string output;
    std::string state;
};

// A case's run (or build) on a board; a program or verify takes the data
// file given, else the image the table programs.
Ran RunCase(const Case& c, const FlashSeat& seat, const shelltest::TempFolder& folder, const std::string& board,
            const std::string& dataFile = "")
{
    const std::string op = c.operation;
    const bool reads = op.find("Read and Save") != std::string::npos;
    // Programs and verifies take the image; the rest run without data.
    const bool data = op.find("Program") != std::string::npos || op.find("Verify Only") != std::string::npos;
    const std::string chain = folder.File("chain.xcf");
    shelltest::WriteText(chain, FlashChainText(c.family, seat, op,
                                               !data ? "" : dataFile.empty() ? ImageFile(folder, kSeed) : dataFile,
                                               reads ? folder.File("saved.hex") : ""));
    const std::string dump = folder.File("state.json");
    fs::remove(dump);
    const programtest::Started started = programtest::StartTarkon(
        folder, Arguments(c, chain, folder.File("out.svf")), "run",
        {"TARKON_SIM_DUMP=" + dump, "TARKON_SIM_BOARD=" + board});
    const programtest::Ended end = programtest::Wait(started);
    Ran ran;
    ran.code = end.ended ? end.code : -1000;
    ran.output = shelltest::ReadText(started.outPath);
    if (fs::exists(dump))
        ran.state = shelltest::ReadText(dump);
    return ran;
}

void ExpectFlashOffered(const Case& c, const FlashSeat& seat, const shelltest::TempFolder& folder,
                        const std::string& board)
{
    const Ran ran = RunCase(c, seat, folder, board);
    ASSERT_NE(ran.code, -1000) << ran.output;
    EXPECT_EQ(ran.output.find("not in the algorithm's operation list"), std::string::npos) << ran.output;
    EXPECT_EQ(ran.output.find("Failed to read algorithm file"), std::string::npos) << ran.output;
    const std::string svf = folder.File("out.svf");
    if (*c.refused != '\0') {
        EXPECT_NE(ran.code, 0) << ran.output;
        EXPECT_NE(ran.output.find(c.refused), std::string::npos) << ran.output;
        EXPECT_EQ(ran.output.find("Operation Done. No Error."), std::string::npos) << ran.output;
        EXPECT_FALSE(fs::exists(svf)) << ran.output;
        return;
    }
    ASSERT_EQ(ran.code, 0) << ran.output;
    if (!WritesSvf(c.way)) {
        if (c.way == Way::kRun) {
            // The device's line names the operation, with the loader's
            // prefix where the family's name has none.
            const std::size_t line = ran.output.find(std::string(seat.flashName) + ": ");
            ASSERT_NE(line, std::string::npos) << ran.output;
            const std::string named = ran.output.substr(line, ran.output.find('\r', line) - line);
            EXPECT_NE(named.find(c.operation), std::string::npos) << named;
        }
        EXPECT_NE(ran.output.find("Operation: Successful."), std::string::npos) << ran.output;
        ExpectFlashLeft(c, ran.state, seat.flash);
        return;
    }
    EXPECT_NE(ran.output.find("SVF File: Successful."), std::string::npos) << ran.output;
    const Played played = PlayOnBoard(svf, board);
    EXPECT_EQ(played.rc, 0) << "line " << played.line << "\n" << shelltest::ReadText(svf).substr(0, 4000);
    ExpectFlashLeft(c, played.state, seat.flash);
}

class OfferedSpiFlashOperations : public ::testing::TestWithParam<Case> {};

TEST_P(OfferedSpiFlashOperations, SucceedOrAreRefusedWithTheReason)
{
    const Case& c = GetParam();
    shelltest::TempFolder folder("offeredflash");
    const FlashSeat seat = SeatOf(c.family);
    ASSERT_FALSE(seat.board.empty()) << c.family << " has no seat on a board";
    ExpectFlashOffered(c, seat, folder, BoardOf(seat, folder, HeldSeed(c.operation), Writes(c.operation)));
}

// Each family's part as the table's runs leave it: a verify of other data
// fails, a read saves what the part holds (it verifies there and not on a
// part holding other data), a blank check of a programmed part fails.
struct HeldFamily {
    const char* tag;
    const char* family;
    const char* verify;
    const char* read;
    const char* blank;
};
constexpr HeldFamily kHeldFamilies[] = {
    {"SimSpiFlash", "SimSPI Flash", "Verify Only", "Read and Save", "Blank Check"},
    {"SimSpiProtectedFlash", "SimSPI Protected Flash", "Verify Only", "Read and Save", "Blank Check"},
    {"SpiSerialMramBeta", "SPI Serial MRAM Beta", "SPI MRAM Verify Only", "SPI MRAM Read and Save",
     "SPI MRAM Blank Check"},
    {"SpiSerialMram", "SPI Serial MRAM", "SPI MRAM Verify Only", "SPI MRAM Read and Save", "SPI MRAM Blank Check"},
};

void PrintTo(const HeldFamily& f, std::ostream* os) { *os << f.family; }

class OfferedSpiFlashOperationsOnTheBoard : public ::testing::TestWithParam<HeldFamily> {};

TEST_P(OfferedSpiFlashOperationsOnTheBoard, AVerifyOfOtherDataFailsAndAReadSavesWhatThePartHolds)
{
    const HeldFamily& f = GetParam();
    shelltest::TempFolder folder("flashheld");
    const FlashSeat seat = SeatOf(f.family);
    const std::string held = BoardOf(seat, folder, kSeed, false);
    const std::string other = BoardOf(seat, folder, kSeed + 1, false, "other");
    const auto failed = [](const Ran& ran) {
        return ran.code != 0 && ran.output.find("Operation: Successful.") == std::string::npos;
    };
    const Case verify{"", f.family, f.verify, Way::kRun};
    EXPECT_TRUE(failed(RunCase(verify, seat, folder, held, ImageFile(folder, kSeed + 1))));
    EXPECT_TRUE(failed(RunCase({"", f.family, f.blank, Way::kRun}, seat, folder, held)));
    // Their SVF files, played on the part, fail alike; the blank check
    // covers the whole part, up to one byte in its last 64 KiB.
    const std::string late = BoardHolding(
        seat, folder, std::string(static_cast<std::size_t>(seat.megabits) * 0x20000 - 0x8000, 'F') + "00", false,
        "late");
    EXPECT_TRUE(failed(RunCase({"", f.family, f.blank, Way::kRun}, seat, folder, late)));
    for (const auto& [op, board] : {std::pair{f.verify, held}, {f.blank, held}, {f.blank, late}}) {
        SCOPED_TRACE(op);
        const Ran built = RunCase({"", f.family, op, Way::kSvf}, seat, folder, board, ImageFile(folder, kSeed + 1));
        ASSERT_EQ(built.code, 0) << built.output;
        EXPECT_NE(PlayOnBoard(folder.File("out.svf"), board).rc, 0);
        fs::remove(folder.File("out.svf"));
    }

    const Ran read = RunCase({"", f.family, f.read, Way::kRun}, seat, folder, held);
    ASSERT_EQ(read.code, 0) << read.output;
    const std::string saved = folder.File("read.hex");
    fs::rename(folder.File("saved.hex"), saved);
    const Ran same = RunCase(verify, seat, folder, held, saved);
    EXPECT_EQ(same.code, 0) << same.output;
    EXPECT_TRUE(failed(RunCase(verify, seat, folder, other, saved)));
}

INSTANTIATE_TEST_SUITE_P(SpiFlash, OfferedSpiFlashOperationsOnTheBoard, ::testing::ValuesIn(kHeldFamilies),
                         [](const auto& info) { return std::string(info.param.tag); });

// The MRAM's sums are of what it holds, read back in the data file's bit
// order: with nothing but the part's size set, both sum the whole part.
TEST(OfferedSpiFlashOperationsOfAPart, TheChecksumsSumWhatTheMramHolds)
{
    const FlashSeat seat = SeatOf("SPI Serial MRAM");
    unsigned sum = 0;
    for (const unsigned char b : ImageBytes(kSeed))
        sum += b;
    sum += (131072u - static_cast<unsigned>(ImageBytes(kSeed).size())) * 0xFF;
    char expected[32];
    std::snprintf(expected, sizeof expected, "Checksum = 0x%.8X", sum);
    for (const char* op : {"SPI MRAM Calculate File Size Checksum", "SPI MRAM Calculate Device Size Checksum"}) {
        SCOPED_TRACE(op);
        shelltest::TempFolder folder("flashsum");
        const Ran ran = RunCase({"", "SPI Serial MRAM", op, Way::kRun}, seat, folder, BoardOf(seat, folder, kSeed, false));
        EXPECT_EQ(ran.code, 0) << ran.output;
        EXPECT_NE(ran.output.find(expected), std::string::npos) << expected << "\n" << ran.output;
    }
}

// What the flash holds after a run or a play, as the dump shows it.
void ExpectHolds(const std::string& state, std::size_t flash, const std::string& memory)
{
    const nlohmann::json dump = nlohmann::json::parse(state, nullptr, false);
    ASSERT_TRUE(dump.is_object()) << state.substr(0, 2000);
    EXPECT_EQ(dump["flashes"][flash]["memory"].get<std::string>(), memory);
}

// The lockable part as it powers up: a program or an erase fails before it
// touches the array, and the part keeps what it holds.
TEST(OfferedSpiFlashOperationsOfAPart, AProtectedPartRefusesAProgramAndAnEraseAndKeepsItsData)
{
    const FlashSeat seat = SeatOf("SimSPI Protected Flash");
    for (const char* op : {"Erase,Program,Verify", "Program", "Erase All", "Erase Sector(s) Only"}) {
        SCOPED_TRACE(op);
        shelltest::TempFolder folder("flashlocked");
        const std::string board = BoardOf(seat, folder, kSeed + 1, false);
        const Ran ran = RunCase({"", "SimSPI Protected Flash", op, Way::kRun}, seat, folder, board);
        EXPECT_NE(ran.code, 0) << ran.output;
        EXPECT_EQ(ran.output.find("Operation: Successful."), std::string::npos) << ran.output;
        ExpectHolds(ran.state, seat.flash, MemoryHex(ImageBytes(kSeed + 1)));
        // Its SVF file stops at the same check.
        ASSERT_EQ(RunCase({"", "SimSPI Protected Flash", op, Way::kSvf}, seat, folder, board).code, 0);
        const Played played = PlayOnBoard(folder.File("out.svf"), board);
        EXPECT_NE(played.rc, 0);
        ExpectHolds(played.state, seat.flash, MemoryHex(ImageBytes(kSeed + 1)));
    }
}

// The ID check reads the part's capacity too: a part of the family's vendor
// and memory type but another size fails it, before anything is written.
TEST(OfferedSpiFlashOperationsOfAPart, APartOfAnotherSizeFailsTheIdCheck)
{
    const std::pair<const char*, const char*> others[] = {
        {"SimSPI Flash", "0x5A4012"}, {"SimSPI Protected Flash", "0x5A4011"}, {"SPI Serial MRAM Beta", "0x5A4014"}};
    for (const auto& [family, id] : others) {
        SCOPED_TRACE(family);
        shelltest::TempFolder folder("flashid");
        const FlashSeat seat = SeatOf(family);
        nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(BoardOf(seat, folder, -1, true)));
        board["flashes"][seat.flash]["id"] = id;
        const std::string path = folder.File("other_size.json");
        shelltest::WriteText(path, board.dump(2));
        for (const char* op : {"Verify ID", "Erase,Program,Verify"}) {
            const std::string name = std::string(family).find("MRAM") != std::string::npos && op[0] == 'E'
                                         ? "SPI MRAM Erase,Program,Verify"
                                         : op;
            SCOPED_TRACE(op);
            const Ran ran = RunCase({"", family, name.c_str(), Way::kRun}, seat, folder, path);
            EXPECT_NE(ran.code, 0) << ran.output;
            EXPECT_EQ(ran.output.find("Operation: Successful."), std::string::npos) << ran.output;
            ExpectHolds(ran.state, seat.flash, "");
            ASSERT_EQ(RunCase({"", family, name.c_str(), Way::kSvf}, seat, folder, path).code, 0);
            const Played played = PlayOnBoard(folder.File("out.svf"), path);
            EXPECT_NE(played.rc, 0);
            ExpectHolds(played.state, seat.flash, "");
            fs::remove(folder.File("out.svf"));
        }
    }
}

// The page-mode part of the flash family: the window adds the command its
// access mode names to the family's list, and it runs, builds and plays.
TEST(OfferedSpiFlashOperationsOfThePageModePart, SetTheBinaryPageMode)
{
    const FlashSeat seat{kSource + "/sim/boards/spiflash_parts.json", "FPGA Loader", "SimLoader", "sl10", "0x4D2A0EFB", "simspi1b",
                         "SIMSPI1B-SO8", 1, 1};
    for (const Way way : {Way::kRun, Way::kSvf, Way::kTurbo}) {
        const Case c{"P1SetPower2", "SimSPI Flash", "Set POWER2 Mode", way, "", {}, "",
                     {{"flash", "image"}, {"power2", ""}}};
        SCOPED_TRACE(static_cast<int>(way));
        shelltest::TempFolder folder("flashpages");
        ExpectFlashOffered(c, seat, folder, BoardOf(seat, folder, kSeed, false));
    }
}

const std::vector<Case>& Cases();

TEST(OfferedOperationsTable, SpiFlashHoldsARunAndAnSvfBuildOfEveryOfferedOperation)
{
    ExpectTableCoversDatabases(
        {{"Tarkon_Flash.xdf", {"SimSPI Flash", "SPI Serial MRAM Beta", "SimSPI Protected Flash", "SPI Serial MRAM"}}},
        Cases(), TurboCoverage::kEveryOperation);
}

// An SVF file only plays its scans: what a read clocks out has no place to
// go.
constexpr const char* kNoSvfRead = "Read and Save: Operation is not supported.";

// An operation a family offers, what it leaves on the flash and the reason
// its SVF build is refused (empty: it builds and plays).
struct Offered {
    const char* tag;
    const char* operation;
    const char* left;
    const char* svfRefused = "";
};

constexpr Offered kSpiFlash[] = {
    {"EraseProgramVerify", "Erase,Program,Verify", "image"},
    {"ProgramVerify", "Program,Verify", "image"},
    {"Program", "Program", "image"},
    {"VerifyOnly", "Verify Only", "image"},
    {"EraseAll", "Erase All", "erased"},
    {"EraseSectors", "Erase Sector(s) Only", "erased"},
    {"ReadAndSave", "Read and Save", "image", kNoSvfRead},
    {"BlankCheck", "Blank Check", "erased"},
    {"VerifyId", "Verify ID", "image"},
    {"Bypass", "Bypass", "image"},
};
constexpr Offered kProtectedOnly[] = {
    {"Unlock", "SPI Flash Unlock Device", "image"},
};
constexpr Offered kMramBeta[] = {
    {"EraseProgramVerify", "SPI MRAM Erase,Program,Verify", "image"},
    {"ProgramVerify", "SPI MRAM Program,Verify", "image"},
    {"VerifyOnly", "SPI MRAM Verify Only", "image"},
    {"BlankCheck", "SPI MRAM Blank Check", "erased"},
    {"ReadAndSave", "SPI MRAM Read and Save", "image", kNoSvfRead},
    {"Bypass", "SPI MRAM Bypass", "image"},
};
constexpr Offered kMram[] = {
    {"ProgramVerify", "SPI MRAM Program,Verify", "image"},
    {"VerifyOnly", "SPI MRAM Verify Only", "image"},
    {"ReadAndSave", "SPI MRAM Read and Save", "image", kNoSvfRead},
    {"BlankCheck", "SPI MRAM Blank Check", "erased"},
    {"FileChecksum", "SPI MRAM Calculate File Size Checksum", "image", kNoSvfRead},
    {"DeviceChecksum", "SPI MRAM Calculate Device Size Checksum", "image", kNoSvfRead},
    {"Bypass", "SPI MRAM Bypass", "image"},
};

const std::vector<Case>& Cases()
{
    static std::deque<std::string> names;
    static std::vector<Case> cases;
    if (!cases.empty())
        return cases;
    const auto add = [](const char* prefix, const char* family, const auto& offered) {
        for (const Offered& o : offered) {
            std::map<std::string, std::string> left = {{"flash", o.left}};
            if (std::string(o.operation).find("Unlock") != std::string::npos)
                left["protect"] = "0";
            names.push_back(std::string(prefix) + o.tag);
            cases.push_back({names.back().c_str(), family, o.operation, Way::kRun, "", {}, "", left});
            names.push_back(names.back() + "Svf");
            cases.push_back({names.back().c_str(), family, o.operation, Way::kSvf, o.svfRefused, {}, "", left});
            names.push_back(std::string(prefix) + o.tag + "Turbo");
            cases.push_back({names.back().c_str(), family, o.operation, Way::kTurbo, "", {}, "", left});
        }
    };
    add("F8", "SimSPI Flash", kSpiFlash);
    add("L4", "SimSPI Protected Flash", kSpiFlash);
    add("L4", "SimSPI Protected Flash", kProtectedOnly);
    add("M4", "SPI Serial MRAM Beta", kMramBeta);
    add("M1", "SPI Serial MRAM", kMram);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SpiFlash, OfferedSpiFlashOperations, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
