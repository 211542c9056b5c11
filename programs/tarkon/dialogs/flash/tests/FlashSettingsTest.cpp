// The settings of a flash behind an FPGA without a window: sizes and
// ranges, the operation list, the selection, Load From File and the checks
// of OK.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "devicedb/DeviceList.h"
#include "platform/system/PrivateTempFolder.h"
#include "programs/tarkon/dialogs/flash/FlashSettings.h"
#include "programs/tarkon/dialogs/flash/tests/FlashTestSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using namespace dialogs;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

struct Flash : ::testing::Test {
    Flash() { dialogstest::LoadFlashDevices(shell.context); }

    std::unique_ptr<FlashSettings> Opened(const std::string& name, const std::string& operation = "",
                                          const std::string& fpga = "TestFpga")
    {
        auto m = std::make_unique<FlashSettings>(shell.context, requests, SingleImageFlashRules());
        m->m_strFlashName = name;
        m->m_strOperation = operation;
        m->m_strFPGAFamily = fpga;
        m->OnInitDialog();
        return m;
    }
    std::string File(const std::string& name, std::size_t bytes)
    {
        const std::string path = shell.folder.File(name);
        std::ofstream(path, std::ios::binary) << std::string(bytes, '\xA5');
        return path;
    }
    std::string LastBox() const
    {
        const Strings b = shell.ui.Texts("box");
        return b.empty() ? "" : b.back();
    }
    static Strings Items(const FlashSettings& m, int id) { return m.Controls().at(id).box.items; }

    shelltest::TestShell shell;
    dialogstest::FlashRequests requests;
};

// One Intel HEX data record (with the extended linear address before it).
std::string HexImageAt(std::uint32_t address, const std::string& bytes)
{
    auto record = [](std::uint32_t at, int type, const std::string& data) {
        unsigned sum = static_cast<unsigned>(data.size()) + (at >> 8 & 0xFF) + (at & 0xFF) + static_cast<unsigned>(type);
        char head[16];
        std::snprintf(head, sizeof head, ":%02X%04X%02X", static_cast<unsigned>(data.size()), at & 0xFFFF, type);
        std::string line = head;
        for (unsigned char c : data) {
            char b[4];
            std::snprintf(b, sizeof b, "%02X", c);
            line += b;
            sum += c;
        }
        char tail[8];
        std::snprintf(tail, sizeof tail, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        return line + tail;
    };
    const std::string upper{static_cast<char>(address >> 24), static_cast<char>(address >> 16 & 0xFF)};
    return record(0, 4, upper) + record(address & 0xFFFF, 0, bytes) + ":00000001FF\r\n";
}

TEST(FlashMath, SizeCodesAddressesAndEndsFollowTheTables)
{
    using namespace flashmath;
    EXPECT_EQ(DeviceBytes(512), 65536u);
    EXPECT_EQ(DeviceBytes(513), 67108864u);
    EXPECT_EQ(DeviceBytes(0), 0u);
    EXPECT_EQ(DeviceBytes(4), 524288u);
    // 64 Gbit: past what 32 bits hold, in bits and in bytes.
    EXPECT_EQ(DeviceBits(65536), 68719476736ull);
    EXPECT_EQ(SizeBoxText(513), "512");
    EXPECT_TRUE(KiloBits(512));
    EXPECT_FALSE(KiloBits(513));
    EXPECT_EQ(SectorSize(512, 16), 4096u);
    EXPECT_EQ(SectorSize(4, 8), 65536u);
    EXPECT_EQ(SectorSize(512, 4), 16384u);
    EXPECT_EQ(AddressText(0x70000), "0x070000");
    EXPECT_EQ(AddressText(0x1234567), "0x1234567");
    EXPECT_EQ(ReadAddress("0x070000"), 0x70000u);
    EXPECT_EQ(ReadAddress("7fff"), 0x7FFFu);
    EXPECT_EQ(ReadAddress("zz"), std::nullopt);
    EXPECT_EQ(ReadAddress("0x100000000"), std::nullopt);

    struct Case {
        std::uint64_t start, data, expected;
    };
    const Case ends[] = {{0, 40000, 0x10000}, {0, 70000, 0x10000}, {0, 140000, 0x20000}, {0x10000, 40000, 0x10000}};
    for (const Case& c : ends)
        EXPECT_EQ(EndForData(c.start, c.data, 65536), c.expected) << c.data;
    EXPECT_EQ(RangeDataSize(0x10000, 0x30000, 0x10000, 4), 0x30000u);
    EXPECT_EQ(RangeDataSize(0, 0, 0, 4), 524288u); // no sector: the whole device
}

TEST(FlashMath, EachHandlerKnowsItsOwnNames)
{
    const FlashDialogRules& r = SingleImageFlashRules();
    struct Case {
        const char* name;
        FlashHandler handler;
        FlashOpClass expected;
    };
    const Case cases[] = {
        {"SPI Flash Blank Check", FlashHandler::OperationChosen, FlashOpClass::BlankCheck},
        {"SPI Flash Blank Check", FlashHandler::StartChosen, FlashOpClass::Program},
        {"SPI Flash Background Blank Check", FlashHandler::OkChecks, FlashOpClass::BlankCheck},
        {"SPI Flash Calculate File Size Checksum", FlashHandler::Opening, FlashOpClass::Program},
        {"SPI MRAM Read and Save", FlashHandler::OperationChosen, FlashOpClass::ReadAndSave},
        {"SPI Flash Read and Save", FlashHandler::OkChecks, FlashOpClass::ReadAndSave},
        {"SPI Flash Erase All", FlashHandler::OkChecks, FlashOpClass::EraseOnly},
        {"SPI Flash Erase,Program,Verify", FlashHandler::OkChecks, FlashOpClass::Program},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassOfFlashOperation(c.name, c.handler, r), c.expected) << c.name;
}

TEST_F(Flash, OpeningTakesAddressesSectorsAndUnitsFromTheDevice)
{
    struct Case {
        const char* device;
        Strings starts, ends;
        std::string end;
        std::uint64_t sector;
        std::string size;
        bool kbits;
    };
    const Case cases[] = {
        {"f4m", {"0x000000"}, {"0x070000"}, "0x070000", 65536, "4", false},
        {"f4p",
         {"0x000000", "0x010000", "0x020000", "0x030000", "0x040000", "0x050000", "0x060000", "0x070000"},
         {"0x070000"},
         "0x070000",
         65536,
         "4",
         false},
        {"f512", {}, {}, "0x00F000", 4096, "512", true},
        {"f513", {"0x000000"}, {"0x3FF0000"}, "0x3FF0000", 65536, "512", false},
    };
    for (const Case& c : cases) {
        auto m = Opened(c.device);
        if (!c.starts.empty()) {
            EXPECT_EQ(Items(*m, kFsStart), c.starts) << c.device;
            EXPECT_EQ(Items(*m, kFsEnd), c.ends) << c.device;
        }
        EXPECT_EQ(m->Controls().at(kFsStart).box.text, "0x000000") << c.device;
        EXPECT_EQ(m->Controls().at(kFsEnd).box.text, c.end) << c.device;
        EXPECT_EQ(m->m_dwSectorSize, c.sector) << c.device;
        EXPECT_EQ(m->Controls().at(kFsDeviceSize).text, c.size) << c.device;
        EXPECT_EQ(m->Controls().at(kFsKBits).shown, c.kbits) << c.device;
        EXPECT_NE(m->Controls().at(kFsMBits).shown, c.kbits) << c.device;
    }
}

TEST_F(Flash, TheOperationListComesFromTheFpgaFamilyOrTheLoaderFamily)
{
    EXPECT_EQ(Items(*Opened("f4m", "", "TestFpga"), kFsOperation),
              (Strings{"SPI Flash Erase,Program,Verify", "SPI Flash Blank Check", "SPI Flash Read and Save",
                       "SPI Flash Calculate File Size Checksum", "SPI Flash Calculate Device Size Checksum",
                       "SPI Flash Erase All", "SPI Flash Scan Device"}));
    EXPECT_TRUE(Items(*Opened("f4m", "", "TestPlainFpga"), kFsOperation).empty());
    EXPECT_TRUE(Items(*Opened("f4m", "", "NoSuchFamily"), kFsOperation).empty());
    const Strings loader = Items(*Opened("f4m", "", ""), kFsOperation);
    ASSERT_FALSE(loader.empty());
    EXPECT_EQ(loader.front(), "SPI Flash Erase,Program,Verify");
    // A stored operation the list lacks gives way to the first.
    auto m = Opened("f4m", "Gone Operation");
    EXPECT_EQ(m->m_strOperation, "SPI Flash Erase,Program,Verify");
}

TEST_F(Flash, AccessQualifiedOperationsComeAndGoWithTheChosenDevice)
{
    auto m = Opened("f4p");
    EXPECT_EQ(Items(*m, kFsOperation).back(), "SPI Flash Set POWER2 Mode");
    m->OnChangeOperation(static_cast<int>(Items(*m, kFsOperation).size()) - 1);
    requests.picks.push_back(FlashPick{"Test SPI Flash", "fpro", "Tarkon", "SO8"});
    m->OnSelect();
    const Strings after = Items(*m, kFsOperation);
    EXPECT_EQ(after.back(), "SPI Flash Unlock Device");
    EXPECT_EQ(std::count(after.begin(), after.end(), "SPI Flash Set POWER2 Mode"), 0);
    EXPECT_EQ(m->Controls().at(kFsOperation).box.selected, 0);
    EXPECT_EQ(m->Controls().at(kFsDescription).text, "FPRO-SO8");
    EXPECT_EQ(m->Controls().at(kFsEnd).box.text, "0x0F0000");
    // The selection offered SPI families only (the MRAM ones among them: the
    // test devices' and the shipped ones).
    EXPECT_EQ(requests.offeredFamilies,
              (Strings{"Test SPI Flash", "SPI Serial MRAM", "SimSPI Flash", "SPI Serial MRAM Beta",
                       "SimSPI Protected Flash", "SPI Serial MRAM"}));
}

TEST_F(Flash, AnMramFlashBringsItsOwnOperationsUntilAnotherIsChosen)
{
    auto m = Opened("mr1");
    EXPECT_EQ(Items(*m, kFsOperation),
              (Strings{"SPI MRAM Erase,Program,Verify", "SPI MRAM Read and Save", "SPI MRAM Blank Check"}));
    EXPECT_FALSE(m->Controls().at(kFsErase).enabled);
    requests.picks.push_back(FlashPick{"Test SPI Flash", "f4m", "Tarkon", "SO8"});
    m->OnSelect();
    EXPECT_EQ(Items(*m, kFsOperation).front(), "SPI Flash Erase,Program,Verify");
    EXPECT_TRUE(m->Controls().at(kFsErase).enabled);
}

TEST_F(Flash, ChoosingABlankCheckEmptiesTheFileAndShowsTheRange)
{
    auto m = Opened("f4p");
    m->OnEditText(kFsDataFile, "keep.bit");
    m->OnChangeOperation(1); // SPI Flash Blank Check
    EXPECT_EQ(m->Controls().at(kFsDataFile).text, "");
    EXPECT_FALSE(m->Controls().at(kFsLoad).enabled);
    EXPECT_EQ(m->Controls().at(kFsDataSize).text, "524288");
    // A changed address does not recompute it for this name.
    m->OnChangeStartAddress(4);
    EXPECT_EQ(m->Controls().at(kFsDataSize).text, "524288");
    m->OnChangeOperation(4); // device-size checksum: the whole device, fixed
    EXPECT_FALSE(m->Controls().at(kFsStart).enabled);
    EXPECT_EQ(m->Controls().at(kFsStart).box.text, "0x000000");
    EXPECT_EQ(m->Controls().at(kFsEnd).box.text, "0x070000");
}

TEST_F(Flash, LoadFromFileEndsOnTheLastSectorTheDataTouches)
{
    auto m = Opened("f4p");
    m->OnEditText(kFsDataFile, File("small.bit", 40000));
    m->OnLoadFromFile();
    EXPECT_EQ(m->Controls().at(kFsDataSize).text, "40000");
    EXPECT_EQ(m->Controls().at(kFsEnd).box.text, "0x010000");
    m->OnEditText(kFsDataFile, File("large.bit", 140000));
    m->OnLoadFromFile();
    EXPECT_EQ(m->Controls().at(kFsEnd).box.text, "0x020000");
}

TEST_F(Flash, AHexImageStartsOnItsSixtyFourKilobyteBoundaryAndLeavesNoFileBehind)
{
    // A file of the old fixed name in the working folder stays as it is.
    const std::string bystander = shell.folder.File("tmpBitstream.bit");
    shelltest::WriteText(bystander, "mine");
    const std::string hex = shell.folder.File("image.hex");
    shelltest::WriteText(hex, HexImageAt(0x012345, std::string(16, '\x5A')));
    auto m = Opened("f4p");
    m->OnEditText(kFsDataFile, hex);
    m->OnLoadFromFile();
    EXPECT_EQ(m->m_dwStartAddress, 0x10000u);
    EXPECT_EQ(m->Controls().at(kFsStart).box.text, "0x010000");
    EXPECT_NE(m->Controls().at(kFsDataSize).text, "0");
    EXPECT_EQ(shelltest::ReadText(bystander), "mine");
    for (const auto& e : fs::directory_iterator(platform::PrivateTempFolder()))
        EXPECT_EQ(e.path().filename().string().rfind("flash-image-", 0), std::string::npos) << e.path();
    // A hex file that does not convert is refused at OK with its name and
    // the line that failed; so is one cut before its end record.
    shelltest::WriteText(hex, ":0400000001020304F1\r\n:00000001FF\r\n");
    m->OnEditText(kFsDataSize, "16");
    EXPECT_EQ(m->CheckSettings(), -1);
    EXPECT_EQ(LastBox(), hex + ": file is invalid or not supported in this version.\r\n" + hex +
                             ": line 1: the record's checksum is wrong.\r\n");
    shelltest::WriteText(hex, ":0400000001020304F2\r\n");
    EXPECT_EQ(m->CheckSettings(), -1);
    EXPECT_EQ(LastBox(), hex + ": file is invalid or not supported in this version.\r\n" + hex +
                             ": line 1: the file ends without its end-of-file record (:00000001FF).\r\n");
}

struct OkCase {
    const char* name;
    const char* device;
    const char* operation;
    const char* start;
    const char* end;
    const char* dataSize;
    std::size_t fileBytes; // a data file of that many bytes; 0 none
    std::uint64_t measured;
    const char* message; // "" accepted
};

const OkCase kOkCases[] = {
    {"NoDevice", "", "SPI Flash Erase,Program,Verify", "0x000000", "0x070000", "0", 0, 0,
     "Please Select Flash Device.\r\n"},
    {"EndBelowStart", "f4p", "SPI Flash Blank Check", "0x020000", "0x010000", "0", 0, 0,
     "Ending Address cannot be smaller Staring Address.\r\n"},
    {"BothZero", "f4p", "SPI Flash Blank Check", "0x000000", "0x000000", "0", 0, 0,
     "Ending Address cannot be zero.\r\n"},
    {"BothZeroOnA512Class", "f512", "SPI Flash Blank Check", "0x000000", "0x000000", "0", 0, 0, ""},
    {"OneSector", "f4p", "SPI Flash Blank Check", "0x010000", "0x010000", "0", 0, 0, ""},
    {"BlankCheckPastTheRange", "f4p", "SPI Flash Blank Check", "0x000000", "0x010000", "200000", 0, 0,
     "Data processing size 200000 Bytes is bigger than selected device's memory size 131072 Bytes."},
    {"DeviceChecksumIsTheWholeDevice", "f4p", "SPI Flash Calculate Device Size Checksum", "0x070000", "0x070000",
     "99999999", 0, 0, ""},
    {"EraseOnly", "f4p", "SPI Flash Erase All", "0x000000", "0x070000", "0", 0, 0, ""},
    {"NoDataFile", "f4p", "SPI Flash Erase,Program,Verify", "0x000000", "0x070000", "1000", 0, 0,
     "Please Enter Bitstream Data File."},
    {"NoDataSize", "f4p", "SPI Flash Erase,Program,Verify", "0x000000", "0x070000", "0", 1000, 0,
     "Please Enter Data processing size."},
    {"PastTheBitstream", "f4p", "SPI Flash Erase,Program,Verify", "0x000000", "0x070000", "2000", 1000, 1000,
     "Data processing size 2000 Bytes is bigger than the Bitstream size 1000 Bytes."},
    {"PastThe513ClassEnd", "f513", "SPI Flash Erase,Program,Verify", "0x3FF0000", "0x3FF0000", "131072", 1000, 0,
     "Data processing size 67174400 Bytes is bigger than selected device's memory size 67108864 Bytes."},
    // In 32 bits the sum wraps to 0x10000 and would fit.
    {"PastFourGibibytes", "f4m", "SPI Flash Erase,Program,Verify", "0xFFFF0000", "0xFFFF0000", "131072", 1000, 0,
     "Data processing size 4295032832 Bytes is bigger than selected device's memory size 524288 Bytes."},
    // A 64-Gbit device whose bits 32 bits cannot count.
    {"ABigDevice", "fbig", "SPI Flash Erase,Program,Verify", "0x80000000", "0x80000000", "65536", 1000, 0, ""},
    {"ScanWithoutDevice", "", "SPI Flash Scan Device", "0x000000", "0x000000", "0", 0, 0, ""},
    {"ReadBackWithoutFile", "f4p", "SPI Flash Read and Save", "0x000000", "0x070000", "0", 0, 0,
     "Please Enter ReadBack File."},
};

class OkChecks : public Flash, public ::testing::WithParamInterface<OkCase> {};

TEST_P(OkChecks, RefuseWithTheirMessageOrAccept)
{
    const OkCase& c = GetParam();
    auto m = Opened(c.device);
    (*m)[kFsName].text = c.device;
    (*m)[kFsOperation].box.text = c.operation;
    m->m_strOperation = c.operation;
    (*m)[kFsStart].box.text = c.start;
    (*m)[kFsEnd].box.text = c.end;
    (*m)[kFsDataSize].text = c.dataSize;
    (*m)[kFsDataFile].text = c.fileBytes ? File("data.bit", c.fileBytes) : "";
    m->m_dwDataSize = c.measured;
    const std::size_t before = shell.ui.Texts("box").size();
    m->OnOK();
    if (*c.message) {
        EXPECT_EQ(m->endResult, 0);
        EXPECT_EQ(LastBox(), c.message);
    } else {
        EXPECT_EQ(m->endResult, 1) << LastBox();
        EXPECT_EQ(shell.ui.Texts("box").size(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Flash, OkChecks, ::testing::ValuesIn(kOkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Flash, AScanIsStoredWithTheUnknownName)
{
    auto m = Opened("", "SPI Flash Scan Device");
    m->OnOK();
    EXPECT_EQ(m->endResult, 1);
    EXPECT_EQ(m->m_strFlashName, "Unknown");
}

TEST_F(Flash, AnExistingReadBackFileIsAskedAboutAndNeverTruncated)
{
    const std::string path = shell.folder.File("read.bit");
    shelltest::WriteText(path, "earlier read-back");
    for (int answer : {0, 1}) {
        auto m = Opened("f4p", "SPI Flash Read and Save");
        (*m)[kFsDataFile].text = path;
        shell.ui.answers.push_back(answer);
        m->OnOK();
        EXPECT_EQ(m->endResult, answer);
        EXPECT_EQ(shelltest::ReadText(path), "earlier read-back");
    }
    EXPECT_EQ(shell.ui.Texts("yesno").front(), path + "\r\nThis file already exists.\r\nOverwrite existing file?");
}

TEST_F(Flash, BrowseSavesForAReadBackAndLoadsADataFile)
{
    auto m = Opened("mr1", "SPI MRAM Read and Save");
    requests.files.push_back(std::string("  out.mcs "));
    m->OnBrowse();
    ASSERT_EQ(requests.fileRequests.size(), 1u);
    EXPECT_TRUE(requests.fileRequests[0].save);
    EXPECT_EQ(requests.fileRequests[0].title, "Open  Output  File");
    EXPECT_EQ(m->m_strDataFile, "out.mcs");

    auto n = Opened("f4p");
    requests.files.push_back(File("b.bit", 70000));
    n->OnBrowse();
    EXPECT_FALSE(requests.fileRequests[1].save);
    EXPECT_EQ(n->Controls().at(kFsDataSize).text, "70000");
    EXPECT_EQ(n->Controls().at(kFsEnd).box.text, "0x010000");
}

TEST_F(Flash, TheDeviceOnlyDialogTakesTheWholeDeviceAsItsRange)
{
    struct Case {
        const char* device;
        std::uint64_t sector;
        std::uint32_t end;
        const char* pon;
    };
    const Case cases[] = {
        {"f4m", 65536, 458752, "F4M-SO8"}, {"f4p", 65536, 458752, "F4P-SO8"}, {"f512q", 16384, 49152, "F512Q-SO8"}};
    for (const Case& c : cases) {
        FlashSettings m(shell.context, requests, SerialFlashRules());
        m.OnInitSimple();
        requests.picks.push_back(FlashPick{"Test SPI Flash", c.device, "Tarkon", "SO8"});
        m.OnSelectSimple();
        EXPECT_EQ(m.m_dwSectorSize, c.sector) << c.device;
        EXPECT_EQ(m.m_dwStartAddress, 0u) << c.device;
        EXPECT_EQ(m.m_dwEndAddress, c.end) << c.device;
        m.OnOKSimple();
        EXPECT_EQ(m.endResult, 1) << c.device << LastBox();
        EXPECT_EQ(m.m_strDescription, c.pon);
    }
}

TEST_F(Flash, TheDeviceOnlyDialogFillsFromTheTypedNameAndRefusesAnUnknownOne)
{
    FlashSettings m(shell.context, requests, SerialFlashRules());
    m.m_strFlashName = "Unknown";
    m.m_strPackage = "SO8";
    m.OnInitSimple();
    EXPECT_EQ(m.Controls().at(kFsName).text, "");
    m.OnOKSimple();
    EXPECT_EQ(m.endResult, 0);
    EXPECT_EQ(LastBox(), "Please Select Flash Device.\r\n");
    m.OnChangeFlashName("f512q");
    EXPECT_EQ(m.Controls().at(kFsPackage).text, "SO8");
    EXPECT_EQ(m.Controls().at(kFsDescription).text, "F512Q-SO8");
    EXPECT_EQ(m.Controls().at(kFsDeviceSize).text, "512");
    EXPECT_TRUE(m.Controls().at(kFsKBits).shown);
    EXPECT_EQ(m.Controls().at(kFsVendor).text, "Tarkon");
    EXPECT_EQ(m.m_strFlashFamily, "Test SPI Flash");
    // Typing leaves the range alone.
    EXPECT_EQ(m.m_dwSectorSize, 65536u);
    EXPECT_EQ(m.m_dwEndAddress, 0u);
}

TEST(DualBootNames, OutputFormatsAndProposedNamesFollowTheFileName)
{
    struct Case {
        const char* name;
        const char* format;
    };
    for (const Case& c : {Case{"boot.exo", "motorola"}, Case{"boot.EXO", "motorola"}, Case{"boot.xtek", "xtek"},
                          Case{"boot.XTEK", "xtek"}, Case{"boot.Exo", "intel"}, Case{"boot.mcs", "intel"},
                          Case{"boot.hex", "intel"}})
        EXPECT_EQ(FlashSettings::PromFormat(c.name), c.format) << c.name;
    EXPECT_EQ(FlashSettings::ProposedPromName("/work/gold.a.bit"), "/work/gold.a.mcs");
    EXPECT_EQ(FlashSettings::ProposedPromName("/work/gold"), "/work/gold.mcs");
}

struct DualBoot : Flash {
    // A stand-in writer in the program's folder; the script answers for it.
    DualBoot() { shelltest::WriteText(shell.context.g_strStartDir + "/promwright", "#!/bin/false\n"); }
    std::unique_ptr<FlashSettings> OpenedDual(const std::string& flash, const std::string& fpga = "fpga2m",
                                              const std::string& family = "TestFpga")
    {
        auto m = std::make_unique<FlashSettings>(shell.context, requests, DualImageFlashRules());
        m->m_strFlashName = flash;
        m->m_strFPGAName = fpga;
        m->m_strFPGAFamily = family;
        m->OnInitDialog();
        return m;
    }
    void Boots(FlashSettings& m)
    {
        requests.files.push_back(shell.folder.File("gold.bit"));
        m.OnBrowseGolden();
        requests.files.push_back(shell.folder.File("prim.bit"));
        m.OnBrowsePrimary();
    }
};

TEST_F(DualBoot, TheLayoutIsLoggedAndTheWriterGetsOneArgumentVector)
{
    shell.UseLog();
    // The stored device has access PROTECTION: the secure option opens on.
    auto m = OpenedDual("f32");
    EXPECT_TRUE(m->m_bSecure);
    EXPECT_TRUE(m->Controls().at(kFsSecure).enabled);
    EXPECT_FALSE(m->Controls().at(kFsGenerate).enabled);
    m->OnSecure(false);
    Boots(*m);
    EXPECT_TRUE(m->Controls().at(kFsGenerate).enabled);
    EXPECT_EQ(m->Controls().at(kFsDataFile).text, shell.folder.File("gold.mcs"));
    m->OnGenerate();
    ASSERT_EQ(requests.writerCalls.size(), 1u);
    const std::string gold = shell.folder.File("gold.bit"), prim = shell.folder.File("prim.bit");
    const std::string out = shell.folder.File("gold.mcs");
    EXPECT_EQ(requests.writerCalls[0],
              (Strings{shell.context.g_strStartDir + "/promwright", "-oft", "-prom", "-infile", gold, "-device", "fpga2m",
                       "-outfile", out, "-prom_size", "32", "-format", "intel", "-dual", "-golden", gold, "-primary",
                       prim}));
    EXPECT_NE(shell.Log().find("\r\nSPI Flash Bitstream Locations:\r\n  Sector 0x000000: JUMP: 0x050000\r\n"
                               "  Golden Sectors:  Start 0x050000 End 0x080000\r\n"
                               "  Primary Sectors: Start 0x010000 End 0x040000\r\n\r\n"),
              std::string::npos)
        << shell.Log();
    EXPECT_EQ(LastBox(), "Built Dual Boot SPI Flash PROM file " + out + " is successful.\r\n");

    // Secured, on a Rovip3-type FPGA, and a writer that fails.
    m->OnSecure(true);
    m->m_strFPGAFamily = "BrenvokRovip3";
    requests.writerCode = 3;
    m->OnGenerate();
    ASSERT_EQ(requests.writerCalls.size(), 2u);
    EXPECT_EQ(requests.writerCalls[1].back(), "-protection");
    EXPECT_NE(shell.Log().find("  Sector 0x3F0000: JUMP: 0x050000\r\n"
                               "  Protection Golden Sectors:  Start 0x200000 End 0x240000\r\n"),
              std::string::npos)
        << shell.Log();
    EXPECT_EQ(LastBox(), "Built Dual Boot SPI Flash PROM file " + out + " is unsuccessful.\r\n");
}

TEST_F(DualBoot, GenerationStopsAtTheFirstMissingPiece)
{
    fs::remove(shell.context.g_strStartDir + "/promwright");
    OpenedDual("f32")->OnGenerate();
    EXPECT_EQ(LastBox(), "\r\nError loading \r\n" + shell.context.g_strStartDir + "/promwright.");
    shelltest::WriteText(shell.context.g_strStartDir + "/promwright", "");
    auto m = OpenedDual("f32", "nofpga");
    m->OnGenerate();
    EXPECT_EQ(LastBox(), "Please Select FPGA Device.\r\n");
    auto n = OpenedDual("f32");
    n->OnGenerate();
    EXPECT_EQ(LastBox(), "Please Enter The Golden Boot File.\r\n");
    requests.files.push_back(shell.folder.File("gold.bit"));
    n->OnBrowseGolden();
    n->OnGenerate();
    EXPECT_EQ(LastBox(), "Please Enter The Primary Boot File.\r\n");
    EXPECT_TRUE(requests.writerCalls.empty());
}

// The PROM file never takes the place of either boot file it is built from.
TEST_F(DualBoot, AnOutputThatIsABootFileIsRefusedBeforeTheQuestion)
{
    auto m = OpenedDual("f32");
    m->OnSecure(false);
    Boots(*m);
    for (const char* boot : {"gold.bit", "prim.bit"}) {
        const std::string path = shell.folder.File(boot);
        shelltest::WriteText(path, "bitstream");
        m->OnEditText(kFsDataFile, path);
        m->OnGenerate();
        EXPECT_EQ(LastBox(), "Error:  output file " + path + " is the input file\r\n") << boot;
        EXPECT_EQ(shelltest::ReadText(path), "bitstream") << boot;
    }
    EXPECT_TRUE(shell.ui.Texts("yesno").empty());
    EXPECT_TRUE(requests.writerCalls.empty());
}

TEST_F(DualBoot, TheSecureOptionFollowsTheOperationAndTheDevice)
{
    auto m = OpenedDual("f32");
    const Strings ops = Items(*m, kFsOperation);
    const auto at = [&ops](const char* name) {
        return static_cast<int>(std::find(ops.begin(), ops.end(), name) - ops.begin());
    };
    m->OnChangeOperation(at("SPI Flash Blank Check"));
    EXPECT_FALSE(m->m_bSecure);
    EXPECT_FALSE(m->Controls().at(kFsSecure).enabled);
    m->OnChangeOperation(at("SPI Flash Erase,Program,Verify"));
    EXPECT_TRUE(m->m_bSecure);
    EXPECT_TRUE(m->Controls().at(kFsSecure).checked);
    // A device without protection clears it; the selection offers no MRAM.
    requests.picks.push_back(FlashPick{"Test SPI Flash", "f4m", "Tarkon", "SO8"});
    m->OnSelect();
    EXPECT_FALSE(m->m_bSecure);
    EXPECT_EQ(std::count(requests.offeredFamilies.begin(), requests.offeredFamilies.end(), "SPI Serial MRAM"), 0);
}

} // namespace
