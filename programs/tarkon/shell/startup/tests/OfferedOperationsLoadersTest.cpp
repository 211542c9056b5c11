// Every operation the device database offers the FPGA and CPLD loaders and
// the flashes behind them, as a user starts it from the command line: run
// on the loader's board, or written as an SVF file and played there. Each
// ends in success, or in a refusal that names its reason.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <list>
#include <string>
#include <tuple>
#include <vector>

#include "programs/tarkon/shell/startup/tests/OfferedOperationsSupport.h"

namespace {

using namespace offered;

const std::string kBoards = kSource + "/sim/boards/";

const Member kSl10{"SimLoader", "sl10", "0x4D2A0EFB", 8, "SIM10", "SL10-SIM10"};
const Member kTvl10{"Tavrin Loader", "tvl10", "0x4D2A1EFB", 8, "SIM10", "TVL10-SIM10"};
const Member kScl256{"SimCpldLoader", "scl256", "0x4D2C0EFB", 8, "SIM10", "SCL256-SIM10"};

// The bytes of the loaders' image file, at address 0, and what F1 holds
// after them: the suite keeps each flash byte of a PROM file bit-reversed.
const std::vector<unsigned> kImage = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                                      0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
constexpr const char* kImageInFlash = "482C6A1E593D7B0F8040201008040201";

std::string IntelHex(const std::vector<unsigned>& bytes)
{
    char line[64];
    std::snprintf(line, sizeof line, ":%02X000000", static_cast<unsigned>(bytes.size()));
    std::string text = line;
    unsigned sum = static_cast<unsigned>(bytes.size());
    for (const unsigned b : bytes) {
        std::snprintf(line, sizeof line, "%02X", b);
        text += line;
        sum += b;
    }
    std::snprintf(line, sizeof line, "%02X\r\n:00000001FF\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return text + line;
}

std::string ImageFile(const shelltest::TempFolder& folder)
{
    const std::string path = folder.File("image.mcs");
    shelltest::WriteText(path, IntelHex(kImage));
    return path;
}

// The SPI flash board with F1 holding the image, as a program leaves it.
std::string ProgrammedBoard(const shelltest::TempFolder& folder, const std::string& board)
{
    nlohmann::json b = nlohmann::json::parse(shelltest::ReadText(board));
    b["flashes"][0]["memory"] = kImageInFlash;
    const std::string path = folder.File("programmed.json");
    shelltest::WriteText(path, b.dump(2));
    return path;
}

// How a loader's operation sits in a chain file: the outer device, the
// loader under it (CPLDDevice) with its own operation and file, and the
// flash behind it (FlashDevice) with the outer device's operation.
struct Flash {
    const char* family;
    const char* name;
    const char* package;
    const char* pon;
};
constexpr Flash kSpi8{"SimSPI Flash", "simspi8", "SO8", "SIMSPI8-SO8"};
constexpr Flash kParallel8{"AMD Parallel Flash", "simpf8", "TSOP48", "SIMPF8-TSOP48"};

struct Loader {
    bool outerIsLoader; // the loader itself stands in the chain, not the FPGA Loader programmer
    Member loader;
    std::string loaderOperation; // empty: the case's operation
    std::string loaderFile;
    std::string bsdl;
    Flash flash;
};

std::string BypassText(int irLength)
{
    return "<Bypass><InstrLen>" + std::to_string(irLength) + "</InstrLen><InstrVal>" +
           std::string(static_cast<std::size_t>(irLength), '1') +
           "</InstrVal><BScanLen>1</BScanLen><BScanVal>0</BScanVal></Bypass>\n";
}

std::string LoaderChainText(const Case& c, const Loader& l, const std::string& dataFile, const std::string& readBack)
{
    const Member& m = l.loader;
    std::string outer = l.outerIsLoader ? std::string("\t\t\t<Family>") + m.family + "</Family>\n\t\t\t<Name>" +
                                              m.name + "</Name>\n\t\t\t<IDCode>" + m.idcode + "</IDCode>\n"
                                        : "\t\t\t<Family>FPGA Loader</Family>\n\t\t\t<Name>FPGA Loader</Name>\n\t\t\t"
                                          "<Package>All</Package>\n";
    const std::string bsdl = l.bsdl.empty() ? "" : "\t\t\t<BSDLFilename>" + l.bsdl + "</BSDLFilename>\n";
    std::string t = "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE qorXCF SYSTEM \"QorXCF.dtd\" >\n"
                    "<qorXCF version=\"18.0.2\">\n\t<Chain>\n\t\t<Comm>JTAG</Comm>\n\t\t<Device>\n\t\t\t<Pos>1</Pos>\n"
                    "\t\t\t<Ref>U1</Ref>\n\t\t\t<Vendor>Tarkon</Vendor>\n" +
                    outer + "\t\t\t" + BypassText(m.irLength);
    if (!dataFile.empty())
        t += "\t\t\t<File>" + dataFile + "</File>\n";
    t += bsdl + "\t\t\t<Operation>" + std::string(c.operation) +
         "</Operation>\n\t\t\t<Option>\n\t\t\t\t<SVFVendor>JTAG STANDARD</SVFVendor>\n\t\t\t\t<SVFProcessor>SVF "
         "Processor</SVFProcessor>\n\t\t\t\t<AccessMode>SPI Flash Programming</AccessMode>\n\t\t\t</Option>\n"
         "\t\t\t<FPGALoader>\n\t\t\t<CPLDDevice>\n\t\t\t\t<Device>\n\t\t\t\t\t<Pos>1</Pos>\n\t\t\t\t\t<Vendor>Tarkon</"
         "Vendor>\n\t\t\t\t\t<Family>" +
         m.family + "</Family>\n\t\t\t\t\t<Name>" + m.name + "</Name>\n\t\t\t\t\t<IDCode>" + m.idcode +
         "</IDCode>\n\t\t\t\t\t<Package>" + m.package + "</Package>\n\t\t\t\t\t<PON>" + m.pon + "</PON>\n\t\t\t\t\t" +
         BypassText(m.irLength);
    if (!l.loaderFile.empty())
        t += "\t\t\t\t\t<File>" + l.loaderFile + "</File>\n";
    if (!l.bsdl.empty())
        t += "\t\t\t\t\t<BSDLFilename>" + l.bsdl + "</BSDLFilename>\n";
    t += "\t\t\t\t\t<Operation>" + (l.loaderOperation.empty() ? std::string(c.operation) : l.loaderOperation) +
         "</Operation>\n\t\t\t\t\t<Option><SVFVendor>JTAG STANDARD</SVFVendor><SVFProcessor>SVF "
         "Processor</SVFProcessor></Option>\n\t\t\t\t</Device>\n\t\t\t</CPLDDevice>\n\t\t\t<FlashDevice>\n\t\t\t\t<"
         "Device>\n\t\t\t\t\t<Pos>1</Pos>\n\t\t\t\t\t<Vendor>Tarkon</Vendor>\n\t\t\t\t\t<Family>" +
         std::string(l.flash.family) + "</Family>\n\t\t\t\t\t<Name>" + l.flash.name + "</Name>\n\t\t\t\t\t<PON>" +
         l.flash.pon + "</PON>\n\t\t\t\t\t<Package>" + l.flash.package + "</Package>\n\t\t\t\t\t<Operation>" +
         c.operation +
         "</Operation>\n\t\t\t\t\t<AddressBase>0x000000</AddressBase>\n\t\t\t\t\t<EndAddress>0x000000</"
         "EndAddress>\n\t\t\t\t\t<DeviceSize>8</DeviceSize>\n\t\t\t\t\t<DataSize>0</DataSize>\n";
    if (!readBack.empty())
        t += "\t\t\t\t\t<ReadBackFile>" + readBack + "</ReadBackFile>\n";
    t += "\t\t\t\t\t<NumberOfDevices>1</NumberOfDevices>\n\t\t\t\t\t<WEConnect value=\"TRUE\"/>\n\t\t\t\t\t<"
         "BUSYConnect value=\"TRUE\"/>\n\t\t\t\t</Device>\n\t\t\t</FlashDevice>\n\t\t\t</FPGALoader>\n\t\t</"
         "Device>\n\t</Chain>\n\t<ProjectOptions>\n\t\t<Program>SEQUENTIAL</Program>\n\t\t<Process>ENTIRED "
         "CHAIN</Process>\n\t\t<OperationOverride>No Override</OperationOverride>\n\t\t<StartTAP>TLR</StartTAP>\n"
         "\t\t<EndTAP>TLR</EndTAP>\n\t</ProjectOptions>\n</qorXCF>\n";
    return t;
}

struct Ran {
    int code = -1;
    std::string output;
    nlohmann::json state; // the board after a run, or after the built file played
    int played = 0;       // the player's result
};

// The case with the chain given, on the board given: run, or built and
// played there.
Ran RunChain(const Case& c, const std::string& chainText, const std::string& board, const shelltest::TempFolder& folder)
{
    const std::string chain = folder.File("chain.xcf");
    shelltest::WriteText(chain, chainText);
    const std::string svf = folder.File("out.svf");
    const std::string dump = folder.File("state.json");
    std::filesystem::remove(svf);
    std::filesystem::remove(dump);
    const programtest::Started started = programtest::StartTarkon(
        folder, Arguments(c, chain, svf), "run", {"TARKON_SIM_DUMP=" + dump, "TARKON_SIM_BOARD=" + board});
    const programtest::Ended end = programtest::Wait(started);
    Ran ran;
    ran.output = shelltest::ReadText(started.outPath);
    ran.code = end.ended ? end.code : -1;
    if (WritesSvf(c.way) && std::filesystem::exists(svf)) {
        const Played played = PlayOnBoard(svf, board);
        ran.played = played.rc;
        ran.state = nlohmann::json::parse(played.state, nullptr, false);
    } else if (std::filesystem::exists(dump)) {
        ran.state = nlohmann::json::parse(shelltest::ReadText(dump), nullptr, false);
    }
    return ran;
}

// A loader case succeeds, or is refused with its reason before anything
// ran: no operation done and no SVF file left.
void ExpectLoaderCase(const Case& c, const Ran& ran, const std::string& svf)
{
    EXPECT_EQ(ran.output.find("not in the algorithm's operation list"), std::string::npos) << ran.output;
    EXPECT_EQ(ran.output.find("Failed to read algorithm file"), std::string::npos) << ran.output;
    if (*c.refused != '\0') {
        EXPECT_NE(ran.code, 0) << ran.output;
        EXPECT_NE(ran.output.find(c.refused), std::string::npos) << ran.output;
        EXPECT_EQ(ran.output.find("Operation Done."), std::string::npos) << ran.output;
        EXPECT_FALSE(std::filesystem::exists(svf)) << ran.output;
        return;
    }
    ASSERT_EQ(ran.code, 0) << ran.output;
    if (!(c.way == Way::kRun && std::string(c.family) == "AMD Parallel Flash"))
        EXPECT_NE(ran.output.find(std::string(": ") + c.operation + "\r\n"), std::string::npos) << ran.output;
    if (WritesSvf(c.way)) {
        EXPECT_NE(ran.output.find("SVF File: Successful."), std::string::npos) << ran.output;
        EXPECT_EQ(ran.played, 0) << shelltest::ReadText(svf).substr(0, 4000);
    } else {
        EXPECT_NE(ran.output.find("Operation: Successful."), std::string::npos) << ran.output;
    }
}

// The SPI flash operations: the loader under the FPGA Loader programmer, or
// standing in the chain itself, and F1 behind it.
Loader SpiLoader(const std::string& family)
{
    return {family == "SimLoader", kSl10, "Bypass", "", "", kSpi8};
}

// The parallel flash behind the CPLD loader, as its sheet stores it, the
// CPLD passed over too.
Loader ParallelLoader(const shelltest::TempFolder& folder)
{
    for (const char* name : {"u3.jed", "cpld_loader.bsd"})
        std::filesystem::copy_file(kSource + "/examples/" + name, folder.File(name),
                                   std::filesystem::copy_options::overwrite_existing);
    return {false, kScl256, "Bypass", folder.File("u3.jed"), folder.File("cpld_loader.bsd"), kParallel8};
}

bool IsSpiCase(const Case& c)
{
    return std::string(c.operation).rfind("SPI Flash ", 0) == 0;
}

// What an SPI operation needs and leaves: a flash that holds the image
// before it (else a fresh one), what F1 holds after it, and what its output
// shows. The checksums sum the whole flash: 16 image bytes and the rest
// erased.
struct SpiEffect {
    const char* operation;
    bool programmedBefore;
    const char* flashAfter;
    const char* shown;
};
constexpr SpiEffect kSpiEffects[] = {
    {"SPI Flash Erase,Program,Verify", true, kImageInFlash, ""},
    {"SPI Flash Program,Verify", false, kImageInFlash, ""},
    {"SPI Flash Verify Only", true, kImageInFlash, ""},
    {"SPI Flash Erase All", true, "", ""},
    {"SPI Flash Blank Check", false, "", ""},
    {"SPI Flash Read and Save", true, kImageInFlash, ""},
    {"SPI Flash Calculate File Size Checksum", true, kImageInFlash, "Checksum = 0x0FEFF547"},
    {"SPI Flash Calculate Device Size Checksum", true, kImageInFlash, "Checksum = 0x0FEFF547"},
    {"SPI Flash Scan Device", true, kImageInFlash, "2 Flash Devices Detected."},
    {"SPI Flash Bypass", true, kImageInFlash, ""},
};
const SpiEffect& EffectOf(const Case& c)
{
    for (const SpiEffect& e : kSpiEffects)
        if (std::string(e.operation) == c.operation)
            return e;
    ADD_FAILURE() << c.operation << " has no effect in the table";
    return kSpiEffects[0];
}

class OfferedLoaderOperations : public ::testing::TestWithParam<Case> {};

TEST_P(OfferedLoaderOperations, SucceedOrAreRefusedWithTheReason)
{
    const Case& c = GetParam();
    shelltest::TempFolder folder("offeredloader");
    const std::string family = c.family;
    if (IsSpiCase(c)) {
        const SpiEffect& effect = EffectOf(c);
        const bool read = std::string(c.operation) == "SPI Flash Read and Save";
        const std::string saved = folder.File("saved.mcs");
        const std::string chain = LoaderChainText(c, SpiLoader(family), ImageFile(folder), read ? saved : "");
        const std::string fresh = kBoards + "spiflash.json";
        const Ran ran = RunChain(c, chain, effect.programmedBefore ? ProgrammedBoard(folder, fresh) : fresh, folder);
        ExpectLoaderCase(c, ran, folder.File("out.svf"));
        if (*c.refused != '\0' || ran.code != 0)
            return;
        ASSERT_TRUE(ran.state.is_object()) << ran.output;
        EXPECT_EQ(ran.state["flashes"][0]["memory"], effect.flashAfter) << ran.output;
        EXPECT_NE(ran.output.find(effect.shown), std::string::npos) << ran.output;
        // The read leaves the part's bytes in the file, as they were written.
        if (read)
            EXPECT_EQ(shelltest::ReadText(saved).rfind(IntelHex(kImage).substr(0, 43), 0), 0u);
        return;
    }
    if (family == "AMD Parallel Flash") {
        // The chain holds nothing but bypass: the run names no device, and
        // leaves the CPLD's array as the fresh board has it.
        const std::string chain = LoaderChainText(c, ParallelLoader(folder), ImageFile(folder), "");
        const Ran ran = RunChain(c, chain, kBoards + "spiflash_cpld.json", folder);
        ExpectLoaderCase(c, ran, folder.File("out.svf"));
        ASSERT_TRUE(ran.state.is_object()) << ran.output;
        EXPECT_EQ(ran.state["devices"][0]["fuseRows"].get<std::vector<std::string>>(),
                  std::vector<std::string>(8, "FFFFFFFF"));
        return;
    }
    // The loaders' own operations, the loader alone in the chain.
    if (family == "SimLoader")
        return ExpectOffered(c, {kBoards + "spiflash.json", {kSl10}, 0, ""}, folder, "");
    if (family == "Tavrin Loader")
        return ExpectOffered(c, {kBoards + "spiflash_tavrin.json", {kTvl10}, 0, ""}, folder, "");
    if (family == "SimCpldLoader") {
        const std::string design = folder.File("scl256_loader.jed");
        std::filesystem::copy_file(kSource + "/data/DataBase/Loader/scl256_loader.jed", design);
        return ExpectOffered(c, {kBoards + "spiflash_cpld.json", {kScl256}, 0, ""}, folder, design);
    }
    FAIL() << family << " has no seat on a board";
}

// What the operations check fails where the part holds something else:
// a verify of the image on a fresh flash, a blank check of a programmed
// one, the ID check on a board whose loader answers another ID. A run
// fails, and the file built for it fails where it is played.
TEST(OfferedLoaderOperationsOnOtherData, FailInTheRunAndInThePlayedFile)
{
    struct Other {
        const char* name;
        const char* family;
        const char* operation;
        bool programmed;    // the flash holds the image
        const char* idcode; // else the board's own
    };
    const Other others[] = {
        {"verify on a fresh flash", "SimLoader", "SPI Flash Verify Only", false, ""},
        {"programmer's verify on a fresh flash", "FPGA Loader", "SPI Flash Verify Only", false, ""},
        {"blank check of the image", "SimLoader", "SPI Flash Blank Check", true, ""},
        {"ID of another part", "SimLoader", "Verify ID", false, "0x4D2A2EFB"},
        {"ID of another Tavrin loader", "Tavrin Loader", "Verify ID", false, "0x4D2A2EFB"},
    };
    for (const Other& o : others) {
        for (const Way way : {Way::kRun, Way::kSvf}) {
            SCOPED_TRACE(std::string(o.name) + (way == Way::kSvf ? " (SVF)" : ""));
            shelltest::TempFolder folder("offeredloader");
            const Case c{o.name, o.family, o.operation, way};
            const bool tavrin = std::string(o.family) == "Tavrin Loader";
            std::string board = kBoards + (tavrin ? "spiflash_tavrin.json" : "spiflash.json");
            if (o.programmed)
                board = ProgrammedBoard(folder, board);
            std::string chain;
            if (IsSpiCase(c)) {
                chain = LoaderChainText(c, SpiLoader(o.family), ImageFile(folder), "");
            } else {
                chain = ChainText(c, {board, {tavrin ? kTvl10 : kSl10}, 0, ""}, "");
            }
            if (*o.idcode != '\0') {
                // The part answers another ID: a run's chain check stops at it,
                // and the built file's ID check fails on it.
                nlohmann::json b = nlohmann::json::parse(shelltest::ReadText(board));
                b["devices"][0]["idcode"] = o.idcode;
                board = folder.File("other_id.json");
                shelltest::WriteText(board, b.dump(2));
            }
            const Ran ran = RunChain(c, chain, board, folder);
            if (way == Way::kRun) {
                EXPECT_NE(ran.code, 0) << ran.output;
                EXPECT_EQ(ran.output.find("Operation: Successful."), std::string::npos) << ran.output;
            } else {
                ASSERT_EQ(ran.code, 0) << ran.output;
                EXPECT_NE(ran.played, 0) << shelltest::ReadText(folder.File("out.svf")).substr(0, 4000);
            }
        }
    }
}

// The CPLD loader's program leaves its loader design in the array, in a
// run and from the file built for it.
TEST(OfferedLoaderOperationsOfTheCpldLoader, ProgramLeavesTheLoaderDesign)
{
    const std::string design = kSource + "/data/DataBase/Loader/scl256_loader.jed";
    for (const Way way : {Way::kRun, Way::kSvf}) {
        SCOPED_TRACE(way == Way::kSvf ? "SVF" : "run");
        shelltest::TempFolder folder("offeredloader");
        const std::string copy = folder.File("scl256_loader.jed");
        std::filesystem::copy_file(design, copy);
        const Case c{"", "SimCpldLoader", "Erase,Program,Verify", way};
        const std::string board = kBoards + "spiflash_cpld.json";
        const Ran ran = RunChain(c, ChainText(c, {board, {kScl256}, 0, ""}, copy), board, folder);
        ASSERT_EQ(ran.code, 0) << ran.output;
        EXPECT_EQ(ran.played, 0);
        ASSERT_TRUE(ran.state.is_object()) << ran.output;
        EXPECT_EQ(ran.state["devices"][0]["fuseRows"].get<std::vector<std::string>>(),
                  programtest::RowsOfJedec(design));
    }
}

const std::vector<Case>& Cases();

// A family's offered operation without a run in the table, or a run of an
// operation no longer offered, is a table out of step with the database.
TEST(OfferedOperationsTable, LoadersHoldsARunAndAnSvfBuildOfEveryOfferedOperation)
{
    ExpectTableCoversDatabases(
        {{"Tarkon_Flash.xdf", {"FPGA Loader", "SimLoader", "SimCpldLoader", "AMD Parallel Flash"}},
         {"Tarkon_TavrinLoader.xdf", {"Tavrin Loader"}}},
        Cases(), TurboCoverage::kEveryOperation);
}

// Reasons of the refusals: an SVF file keeps no read, and a checksum reads
// the flash or sums a file, which a file played elsewhere cannot do.
constexpr const char* kNotInSvf = "Operation is not supported.";

const std::vector<Case>& Cases()
{
    using W = Way;
    static const std::vector<Case> cases = [] {
        std::vector<Case> all;
        struct Spi {
            const char* name;
            const char* operation;
            const char* svfRefused;
        };
        const Spi spi[] = {
            {"EraseProgramVerify", "SPI Flash Erase,Program,Verify", ""},
            {"ProgramVerify", "SPI Flash Program,Verify", ""},
            {"VerifyOnly", "SPI Flash Verify Only", ""},
            {"EraseAll", "SPI Flash Erase All", ""},
            {"BlankCheck", "SPI Flash Blank Check", ""},
            {"ReadAndSave", "SPI Flash Read and Save", kNotInSvf},
            {"FileChecksum", "SPI Flash Calculate File Size Checksum", kNotInSvf},
            {"DeviceChecksum", "SPI Flash Calculate Device Size Checksum", kNotInSvf},
            {"ScanDevice", "SPI Flash Scan Device", kNoSvf},
            {"Bypass", "SPI Flash Bypass", ""},
        };
        // The names outlive the table; a list keeps them where they are.
        static std::list<std::string> names;
        for (const auto& [prefix, family, count] :
             {std::tuple{"Fl", "FPGA Loader", 10}, std::tuple{"Sl10", "SimLoader", 6}}) {
            for (int i = 0; i < count; ++i) {
                const std::string name = std::string(prefix) + "Spi" + spi[i].name;
                names.push_back(name);
                all.push_back({names.back().c_str(), family, spi[i].operation, W::kRun});
                names.push_back(name + "Turbo");
                all.push_back({names.back().c_str(), family, spi[i].operation, W::kTurbo});
                names.push_back(name + "Svf");
                all.push_back({names.back().c_str(), family, spi[i].operation, W::kSvf, spi[i].svfRefused});
            }
        }
        const Case own[] = {
            {"Sl10VerifyId", "SimLoader", "Verify ID", W::kRun},
            {"Sl10VerifyIdSvf", "SimLoader", "Verify ID", W::kSvf},
            {"Sl10VerifyIdTurbo", "SimLoader", "Verify ID", W::kTurbo, kNoTurbo},
            {"Sl10Bypass", "SimLoader", "Bypass", W::kRun},
            {"Sl10BypassSvf", "SimLoader", "Bypass", W::kSvf},
            {"Sl10BypassTurbo", "SimLoader", "Bypass", W::kTurbo},
            {"Tvl10VerifyId", "Tavrin Loader", "Verify ID", W::kRun},
            {"Tvl10VerifyIdSvf", "Tavrin Loader", "Verify ID", W::kSvf},
            {"Tvl10VerifyIdTurbo", "Tavrin Loader", "Verify ID", W::kTurbo, kNoTurbo},
            {"Tvl10Bypass", "Tavrin Loader", "Bypass", W::kRun},
            {"Tvl10BypassSvf", "Tavrin Loader", "Bypass", W::kSvf},
            {"Tvl10BypassTurbo", "Tavrin Loader", "Bypass", W::kTurbo},
            {"Scl256EraseProgramVerify", "SimCpldLoader", "Erase,Program,Verify", W::kRun},
            {"Scl256EraseProgramVerifySvf", "SimCpldLoader", "Erase,Program,Verify", W::kSvf},
            {"Scl256EraseProgramVerifyTurbo", "SimCpldLoader", "Erase,Program,Verify", W::kTurbo, kNoTurbo},
            {"Scl256Bypass", "SimCpldLoader", "Bypass", W::kRun},
            {"Scl256BypassSvf", "SimCpldLoader", "Bypass", W::kSvf},
            {"Scl256BypassTurbo", "SimCpldLoader", "Bypass", W::kTurbo},
            {"Pf8Bypass", "AMD Parallel Flash", "Bypass", W::kRun},
            {"Pf8BypassSvf", "AMD Parallel Flash", "Bypass", W::kSvf},
            {"Pf8BypassTurbo", "AMD Parallel Flash", "Bypass", W::kTurbo},
        };
        all.insert(all.end(), std::begin(own), std::end(own));
        return all;
    }();
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Loaders, OfferedLoaderOperations, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
