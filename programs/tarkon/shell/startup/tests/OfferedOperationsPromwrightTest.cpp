// Every operation the device database offers the SRAM FPGA families whose
// bitstreams Promwright formats, as a user starts it from the command line:
// run on a board of the family's first part, or written as an SVF file and
// played there. A fast program leaves the bitstream in the part's
// configuration register, a verify of other frames fails, and the SPI flash
// behind a Rovip2 part holds what its operations say.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/tests/TestStreams.h"
#include "dataconv/hex/HexReaders.h"
#include "devicedb/DatabaseLoader.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/shell/startup/tests/OfferedOperationsSupport.h"

namespace {

using namespace offered;

// The first part of each family that offers operations, as its record
// names it.
struct Part {
    const char* family;
    const char* name;
    const char* idcode;
    const char* package;
    const char* pon;
};
constexpr Part kParts[] = {
    {"BrenvokRovip", "PR1-S1", "0x01A00043", "TQFP144", "PR1-S1-TQ144"},
    {"BrenvokNarv", "PRN-S1", "0x04A00043", "TQFP144", "PRN-S1-TQ144"},
    {"BrenvokRovip2", "PR2-S1", "0x02A00043", "TQFP144", "PR2-S1-TQ144"},
    {"BrenvokRovip3", "PR3-S2", "0x03A00143", "TQFP144", "PR3-S2-TQ144"},
    {"BrenvokRubo1", "PRB-S1", "0x05A00043", "TQFP144", "PRB-S1-TQ144"},
    {"BrenvokFerrik", "PRF-S1", "0x06A00043", "TQFP144", "PRF-S1-TQ144"},
    {"BrenvokFerrikRam", "PRFR-S1", "0x07A00043", "TQFP144", "PRFR-S1-TQ144"},
    {"BrenvokGlimbo", "PRG-S1", "0x09A00043", "TQFP144", "PRG-S1-TQ144"},
    {"BrenvokRovip2Sec", "PR2E-S1", "0x0BA00043", "TQFP144", "PR2E-S1-TQ144"},
};

const Part& PartOf(const std::string& family)
{
    for (const Part& p : kParts)
        if (family == p.family)
            return p;
    ADD_FAILURE() << family << " has no part";
    return kParts[0];
}

DeviceList& Database()
{
    static std::unique_ptr<DeviceList> db = [] {
        std::unique_ptr<DeviceList> loaded;
        std::vector<std::string> errors;
        if (devicedb::LoadDeviceDatabase(TARKON_BIN_DIR, "", loaded, errors) < 0 || !loaded)
            loaded = std::make_unique<DeviceList>();
        return loaded;
    }();
    return *db;
}

DeviceInfo& Record(const Part& part)
{
    DeviceInfo* d = Database().GetDeviceWithCodeName(part.name);
    if (!d)
        throw std::runtime_error(std::string("no record of ") + part.name);
    return *d;
}

// The frames of a design: each frame's bytes from the seed and the frame's
// place, so that two seeds differ in every frame and a frame loaded at the
// wrong address shows.
std::vector<std::vector<unsigned char>> Frames(const DeviceInfo& d, unsigned seed)
{
    const int rows = static_cast<int>(d.GetAddressLength());
    const int width = static_cast<int>(d.GetDataLength());
    std::vector<std::vector<unsigned char>> frames(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        auto& frame = frames[static_cast<std::size_t>(r)];
        frame.resize(static_cast<std::size_t>((width + 7) / 8));
        for (std::size_t b = 0; b < frame.size(); ++b)
            frame[b] = static_cast<unsigned char>((seed * 131u + static_cast<unsigned>(r) * 29u + b * 7u) & 0xFF);
        if (width % 8 != 0)
            frame[0] = static_cast<unsigned char>(frame[0] & ((1u << (width % 8)) - 1));
    }
    return frames;
}

std::string Hex(const std::vector<unsigned char>& bytes)
{
    std::string text = "0x";
    char digits[3];
    for (const unsigned char b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
    }
    return text;
}

// A bitstream file of the part and the frames its configuration holds.
struct Design {
    std::string file;
    std::vector<std::string> frames;
};

// The rows of a fuse data set in the board's digits.
std::vector<std::string> RowsOf(SvpData& data)
{
    std::vector<std::string> rows;
    if (SVFDataField* fuses = data.GetDataField("FuseArray_TDI"))
        for (int r = 1; r <= fuses->GetRowCount(); ++r) {
            const BByteBuffer* row = fuses->GetRow(r);
            std::vector<unsigned char> bytes;
            for (unsigned i = 0; row && i < row->GetTotalSize(); ++i)
                bytes.push_back(row->ReadData(static_cast<int>(i)));
            rows.push_back(Hex(bytes));
        }
    return rows;
}

// A NARV stream carries frames of its own kind: it is written from a stream
// of known structure, and its frames are the configuration the family's
// bitstream model finds in the file written.
bool WriteNarvStream(DeviceInfo& d, const Part& part, unsigned seed, const shelltest::TempFolder& folder,
                     Design& design, const std::string& log)
{
    if (std::string(part.family) != "BrenvokNarv")
        return false;
    const auto stream = modeltest::NarvStream(modeltest::StructuredRows(3, 8192, seed), d.GetjtagDeviceID());
    // A bare two-byte header in front; the writer puts its own.
    std::string raw(2, '\0');
    raw[1] = '\xFF';
    raw.append(stream.begin(), stream.end());
    const std::string rawFile = folder.File("raw.bit");
    shelltest::WriteText(rawFile, raw);
    EXPECT_EQ(XFPObjectFactory::GenerateBitstreamFile(d, rawFile.c_str(), log.c_str(), "Bitstream Binary",
                                                      design.file.c_str(), "1.0", "Program", false, eCompressLeave,
                                                      eSecureLeave, eIgnoreIDLeave, nullptr, nullptr),
              0)
        << shelltest::ReadText(log);
    BLog blog(log.c_str(), "a");
    XFPBitstreamModel written;
    SvpData data;
    EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(written, d, blog, design.file.c_str()), 0)
        << shelltest::ReadText(log);
    EXPECT_TRUE(written.GetSvpData(data));
    design.frames = RowsOf(data);
    return true;
}

// A configuration bitstream of the part holding the design of the seed, as
// the suite's bitstream writer makes one.
Design MakeDesign(const shelltest::TempFolder& folder, const Part& part, unsigned seed)
{
    DeviceInfo& d = Record(part);
    const std::string log = folder.File("bitstream.log");
    Design design;
    design.file = folder.File("design" + std::to_string(seed) + ".bit");
    if (WriteNarvStream(d, part, seed, folder, design, log))
        return design;
    SvpData data;
    const auto add = [&](const char* name, int width, const std::vector<std::vector<unsigned char>>& rows) {
        SVFDataField* field = data.AddDataField();
        field->SetFieldName(name);
        for (const auto& row : rows)
            xfp::WriteRow(*field->AddRow(width), row);
    };
    const auto frames = Frames(d, seed);
    add("FuseArray_TDI", static_cast<int>(d.GetDataLength()), frames);
    add("Control_Register_0_TDI", 32, {{0, 0, 0, 0}});
    add("Control_Register_0_TDO", 32, {{0, 0, 0, 0}});
    add("Usercode_TDI", 32, {{0x12, 0x34, 0x56, static_cast<unsigned char>(seed)}});
    data.SetFilename("design.div");
    for (const auto& frame : frames)
        design.frames.push_back(Hex(frame));
    const int rc = XFPObjectFactory::GenerateBitstreamFile(d, data, log.c_str(), "Bitstream Binary",
                                                           design.file.c_str(), "1.0", "Program", false, eCompressLeave,
                                                           eSecureLeave, eIgnoreIDLeave, nullptr, nullptr);
    EXPECT_EQ(rc, 0) << shelltest::ReadText(log);
    return design;
}

// The board of the part alone: its configuration memory of the record's
// frames, cleared or holding the frames given, and its configuration
// register as long as the bitstream a fast program shifts in.
std::string Board(const shelltest::TempFolder& folder, const Part& part, const std::vector<std::string>& holding,
                  std::size_t streamBits)
{
    const DeviceInfo& d = Record(part);
    nlohmann::json fuses = {{"rows", holding.empty() ? d.GetAddressLength() : holding.size()},
                            {"width", d.GetDataLength()},
                            {"addressLength", 16},
                            {"erased", 0},
                            {"autoIncrement", true},
                            {"requireEnable", true}};
    if (!holding.empty())
        fuses["contents"] = holding;
    const auto instruction = [](const char* name, const char* opcode, const char* what, const char* kind) {
        return nlohmann::json{{"name", name}, {"opcode", opcode}, {kind, what}};
    };
    const nlohmann::json board = {
        {"name", std::string("an SRAM FPGA ") + part.name + " alone"},
        {"cable", {{"wiring", "BRENVOK"}}},
        {"power", true},
        {"devices",
         {{{"name", "U1"},
           {"irLength", 8},
           {"idcode", part.idcode},
           {"usercode", "0xFFFFFFFF"},
           {"fuseArray", fuses},
           {"registers", {{{"name", "CONFIG"}, {"length", streamBits}, {"keep", true}}}},
           {"status", {{"length", 8}, {"idle", "0x00"}, {"busy", "0x01"}, {"clearAfterClocks", 100}}},
           {"instructions",
            {instruction("IDCODE", "0x01", "IDCODE", "register"), instruction("ADDRESS", "0xC1", "address", "action"),
             instruction("CONFIGURE", "0xC2", "CONFIG", "register"), instruction("READBACK", "0xC3", "verify", "action"),
             instruction("STATUS", "0xC5", "STATUS", "register"), instruction("ENABLE", "0xC6", "enable", "action"),
             instruction("CLEAR", "0xCD", "erase", "action"), instruction("START", "0xCF", "disable", "action")}}}}}};
    const std::string path = folder.File("board.json");
    shelltest::WriteText(path, board.dump(2));
    return path;
}

// The design a case works on: seed 1. A verify finds the part holding it.
constexpr unsigned kDesign = 1;

bool Configures(const Case& c) { return std::string(c.operation) == "Fast Program"; }
bool Verifies(const Case& c) { return std::string(c.operation) == "Verify Only"; }

// The design of a case and the board it runs on: a verify finds the part
// holding the design, every other case a cleared part.
struct Setting {
    Design design;
    Seat seat;
};
Setting SettingOf(const Case& c, const shelltest::TempFolder& folder)
{
    const Part& p = PartOf(c.family);
    Setting s;
    if (Configures(c) || Verifies(c))
        s.design = MakeDesign(folder, p, kDesign);
    const std::size_t bits = s.design.file.empty() ? 32 : 8 * std::filesystem::file_size(s.design.file);
    s.seat = {Board(folder, p, Verifies(c) ? s.design.frames : std::vector<std::string>{}, bits),
              {{p.family, p.name, p.idcode, 8, p.package, p.pon}},
              0,
              ""};
    return s;
}

// The bitstream as the part's configuration register holds it after one
// scan of the whole file: its first byte shifted first, each byte from its
// most significant bit on, the register's hexadecimal digits ending with the
// first bits shifted. The file's text header (two lead bytes and texts that
// each end in a NUL) goes as ones, which the part passes over.
std::string Shifted(const std::string& file)
{
    std::string bytes = shelltest::ReadText(file);
    std::size_t header = 0;
    for (std::size_t i = 2; i < bytes.size() && (bytes[i] == '\0' || std::isprint(static_cast<unsigned char>(bytes[i])));
         ++i)
        if (bytes[i] == '\0')
            header = i + 1;
    std::fill(bytes.begin(), bytes.begin() + static_cast<long>(header), '\xFF');
    std::string hex;
    char digits[3];
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
        unsigned in = static_cast<unsigned char>(*it);
        unsigned out = 0;
        for (int b = 0; b < 8; ++b)
            out |= ((in >> b) & 1u) << (7 - b);
        std::snprintf(digits, sizeof digits, "%02X", out);
        hex += digits;
    }
    return hex;
}

// The part's state after the case: from the run's dump, or from its SVF
// file played on a fresh board.
nlohmann::json StateAfter(const Case& c, const Seat& seat, const shelltest::TempFolder& folder)
{
    const std::string state = WritesSvf(c.way) ? PlayOnBoard(folder.File("out.svf"), seat.board).state
                                               : shelltest::ReadText(folder.File("state.json"));
    return nlohmann::json::parse(state, nullptr, false)["devices"][0];
}

std::string CaseNameOf(const Case& c);
class OfferedPromwrightOperations : public ::testing::TestWithParam<Case> {};

TEST_P(OfferedPromwrightOperations, SucceedOrAreRefusedWithTheReason)
{
    const Case& c = GetParam();
    shelltest::TempFolder folder("offered");
    const Setting s = SettingOf(c, folder);
    ASSERT_FALSE(::testing::Test::HasFailure());
    ExpectOffered(c, s.seat, folder, s.design.file);
    if (::testing::Test::HasFailure() || *c.refused != '\0' || !Configures(c))
        return;
    const nlohmann::json part = StateAfter(c, s.seat, folder);
    ASSERT_TRUE(part.contains("registers")) << part.dump();
    EXPECT_EQ(part["registers"]["CONFIG"], Shifted(s.design.file));
}

// A verify of a part that holds another design fails, run in sequence or
// in a turbo stream or played from its SVF file, and says where.
TEST(OfferedPromwrightVerify, OfAPartHoldingAnotherDesignFails)
{
    for (const char* family : {"BrenvokRovip", "BrenvokNarv"})
        for (const Way way : {Way::kRun, Way::kTurbo, Way::kSvf}) {
            const Case c{"", family, "Verify Only", way};
            SCOPED_TRACE(CaseNameOf(c));
            shelltest::TempFolder folder("offered");
            const Part& p = PartOf(family);
            const Design design = MakeDesign(folder, p, kDesign);
            const std::string board = Board(folder, p, MakeDesign(folder, p, kDesign + 1).frames, 32);
            const Seat seat{board, {{p.family, p.name, p.idcode, 8, p.package, p.pon}}, 0, ""};
            const std::string chain = folder.File("chain.xcf");
            shelltest::WriteText(chain, ChainText(c, seat, design.file));
            const std::string svf = folder.File("out.svf");
            const programtest::Started started =
                programtest::StartTarkon(folder, Arguments(c, chain, svf), "run", {"TARKON_SIM_BOARD=" + board});
            const programtest::Ended end = programtest::Wait(started);
            const std::string output = shelltest::ReadText(started.outPath);
            ASSERT_TRUE(end.ended) << output;
            if (way != Way::kSvf) {
                EXPECT_NE(end.code, 0) << output;
                // A stream is played whole, so it names no function.
                const char* said = way == Way::kRun ? "Failed in Function fnVerify" : "Turbo Process Failed.";
                EXPECT_NE(output.find(said), std::string::npos) << output;
            } else {
                ASSERT_EQ(end.code, 0) << output;
                EXPECT_NE(PlayOnBoard(svf, board).rc, 0);
            }
        }
}

const std::vector<Case>& Cases()
{
    using W = Way;
    static const std::vector<Case> cases = [] {
        std::vector<Case> all;
        for (const Part& p : kParts)
            for (const char* op : {"Fast Program", "Verify Only", "Display ID", "Bypass"})
                for (const W way : {W::kRun, W::kSvf, W::kTurbo})
                    all.push_back({"", p.family, op, way});
        return all;
    }();
    return cases;
}

std::string CaseNameOf(const Case& c)
{
    std::string name = std::string(PartOf(c.family).name) + c.operation +
                       (c.way == Way::kRun ? "" : c.way == Way::kTurbo ? "Turbo" : "Svf");
    std::string kept;
    for (const char ch : name)
        if (std::isalnum(static_cast<unsigned char>(ch)))
            kept += ch;
    return kept;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return CaseNameOf(info.param); }
INSTANTIATE_TEST_SUITE_P(Promwright, OfferedPromwrightOperations, ::testing::ValuesIn(Cases()), CaseName);

// The SPI flash of a Rovip2 part, programmed through the part's own SPI
// port (sim/boards/rovip2_spi.json): the example's image flash.mcs.
const Part kRovip2 = PartOf("BrenvokRovip2");

// The flash's content for an Intel hex file, from address 0 on, in the
// digits of the board's dump: the PROM image of the file, every byte
// bit-reversed, the order in which the part reads its configuration back.
std::string FlashImage(const std::string& mcs)
{
    std::vector<std::uint8_t> image;
    std::uint64_t lowest = 0;
    EXPECT_EQ(HexFileImage(mcs.c_str(), image, &lowest), kHexOk) << mcs;
    EXPECT_EQ(lowest, 0u);
    while (!image.empty() && image.back() == 0xFF)
        image.pop_back();
    return Hex(std::vector<unsigned char>(image.begin(), image.end())).substr(2);
}

bool FlashHoldsTheImageFirst(const std::string& op)
{
    return op == "SPI Flash Verify Only" || op == "SPI Flash Erase All" || op == "SPI Flash Read and Save";
}

// The board of the example with its flash erased, or holding the image.
std::string FlashBoard(const shelltest::TempFolder& folder, const std::string& image)
{
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/rovip2_spi.json"));
    if (!image.empty())
        board["flashes"][0]["memory"] = image;
    const std::string path = folder.File("rovip2_spi.json");
    shelltest::WriteText(path, board.dump(2));
    return path;
}

// The chain of the example: the part as the loader of its 2 Mbit flash, the
// operation the flash's; a read saves into readBack.
std::string FlashChainText(const Case& c, const std::string& dataFile, const std::string& readBack,
                           const std::string& loaderOperation = "Bypass")
{
    const Member part{kRovip2.family, kRovip2.name, kRovip2.idcode, 8};
    std::string loader = DeviceText(part, 1, loaderOperation, "", "");
    std::string device = DeviceText(part, 1, c.operation, dataFile,
                                    "\t\t\t\t<AccessMode>SPI Flash Programming</AccessMode>\n");
    const std::string flash =
        std::string("\t\t\t<FPGALoader>\n\t\t\t<CPLDDevice>\n") + loader +
        "\t\t\t</CPLDDevice>\n\t\t\t<FlashDevice>\n\t\t<Device>\n\t\t\t<Pos>1</Pos>\n\t\t\t<Vendor>Tarkon</Vendor>\n"
        "\t\t\t<Family>SimSPI Flash</Family>\n\t\t\t<Name>simspi2</Name>\n\t\t\t<PON>SIMSPI2-SO8</PON>\n"
        "\t\t\t<IDCode>0x40</IDCode>\n\t\t\t<File>" + dataFile + "</File>\n" +
        (readBack.empty() ? "" : "\t\t\t<ReadBackFile>" + readBack + "</ReadBackFile>\n") +
        "\t\t\t<Operation>" + c.operation +
        "</Operation>\n\t\t\t<AddressBase>0x000000</AddressBase>\n\t\t\t<EndAddress>0x000000</EndAddress>\n"
        "\t\t\t<DeviceSize>2</DeviceSize>\n\t\t\t<DataSize>0</DataSize>\n\t\t\t<NumberOfDevices>1</NumberOfDevices>\n"
        "\t\t\t<WEConnect value=\"TRUE\"/>\n\t\t\t<BUSYConnect value=\"TRUE\"/>\n\t\t</Device>\n"
        "\t\t\t</FlashDevice>\n\t\t\t</FPGALoader>\n";
    device.insert(device.rfind("\t\t</Device>"), flash);
    return "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE\t\tqorXCF\tSYSTEM\t\"QorXCF.dtd\" >\n"
           "<qorXCF version=\"18.0.2\">\n\t<Chain>\n\t\t<Comm>JTAG</Comm>\n" +
           device +
           "\t</Chain>\n\t<ProjectOptions>\n\t\t<Program>SEQUENTIAL</Program>\n\t\t<Process>ENTIRED "
           "CHAIN</Process>\n\t</ProjectOptions>\n</qorXCF>\n";
}

// The board's dump after a flash case: the run's, or its SVF file played
// on a fresh board.
nlohmann::json FlashDumpAfter(const Case& c, const Seat& seat, const shelltest::TempFolder& folder)
{
    const std::string state = WritesSvf(c.way) ? PlayOnBoard(folder.File("out.svf"), seat.board).state
                                               : shelltest::ReadText(folder.File("state.json"));
    const nlohmann::json dump = nlohmann::json::parse(state, nullptr, false);
    EXPECT_FALSE(dump.is_discarded()) << state;
    return dump.is_discarded() ? nlohmann::json{{"flashes", {{{"memory", "no dump"}}}}} : dump;
}

class OfferedPromwrightFlashOperations : public ::testing::TestWithParam<Case> {};

// Each leaves on the flash what its name says: a program the image, an erase
// nothing, a verify and a blank check the flash as it was; a read saves the
// image the flash holds.
TEST_P(OfferedPromwrightFlashOperations, SucceedOrAreRefusedWithTheReason)
{
    const Case& c = GetParam();
    shelltest::TempFolder folder("offered");
    const std::string mcs = folder.File("flash.mcs");
    std::filesystem::copy_file(kSource + "/examples/flash.mcs", mcs);
    const std::string image = FlashImage(mcs);
    const std::string op = c.operation;
    const bool reads = op == "SPI Flash Read and Save";
    const std::string saved = reads ? folder.File("saved.mcs") : "";
    // A run names the device with its flash.
    const Seat seat{FlashBoard(folder, FlashHoldsTheImageFirst(op) ? image : ""),
                    {{kRovip2.family, "PR2-S1: simspi2", kRovip2.idcode, 8}},
                    0,
                    ""};
    ExpectOfferedInChain(c, seat, folder, FlashChainText(c, mcs, saved));
    if (::testing::Test::HasFailure() || *c.refused != '\0')
        return;
    const nlohmann::json dump = FlashDumpAfter(c, seat, folder);
    const bool erased = op == "SPI Flash Erase All" || op == "SPI Flash Blank Check";
    EXPECT_EQ(dump["flashes"][0]["memory"], erased ? "" : image);
    if (reads) {
        EXPECT_EQ(FlashImage(saved), image);
    }
}

// A loader saved with "Verify ID" (the operation the flash structure gave
// it before) runs what its family offers and still reaches the flash.
TEST(OfferedPromwrightFlashLoader, SavedWithVerifyIdReachesTheFlash)
{
    const Case c{"", kRovip2.family, "SPI Flash Erase,Program,Verify", Way::kRun};
    shelltest::TempFolder folder("offered");
    const std::string mcs = folder.File("flash.mcs");
    std::filesystem::copy_file(kSource + "/examples/flash.mcs", mcs);
    const Seat seat{FlashBoard(folder, ""), {{kRovip2.family, "PR2-S1: simspi2", kRovip2.idcode, 8}}, 0, ""};
    ExpectOfferedInChain(c, seat, folder, FlashChainText(c, mcs, "", "Verify ID"));
    EXPECT_EQ(FlashDumpAfter(c, seat, folder)["flashes"][0]["memory"], FlashImage(mcs));
}

constexpr const char* kNoReadInSvf = "Read and Save: Operation is not supported.";

const std::vector<Case>& FlashCases()
{
    static const std::vector<Case> cases = [] {
        std::vector<Case> all;
        for (const char* op : {"SPI Flash Erase,Program,Verify", "SPI Flash Program,Verify", "SPI Flash Verify Only",
                               "SPI Flash Erase All", "SPI Flash Blank Check", "SPI Flash Read and Save"})
            for (const Way way : {Way::kRun, Way::kSvf, Way::kTurbo}) {
                // An SVF file keeps no read, so it cannot save one.
                const bool unsaved = way == Way::kSvf && std::string(op) == "SPI Flash Read and Save";
                all.push_back({"", kRovip2.family, op, way, unsaved ? kNoReadInSvf : ""});
            }
        return all;
    }();
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Promwright, OfferedPromwrightFlashOperations, ::testing::ValuesIn(FlashCases()), CaseName);

TEST(OfferedOperationsTable, PromwrightHoldsARunAndAnSvfBuildOfEveryOfferedOperation)
{
    std::vector<Case> all = Cases();
    all.insert(all.end(), FlashCases().begin(), FlashCases().end());
    ExpectTableCoversDatabases({{"Tarkon_Promwright.xdf", {}}}, all);
}

} // namespace
