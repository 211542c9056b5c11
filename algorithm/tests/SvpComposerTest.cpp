#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "AlgorithmTestUtil.h"
#include "algorithm/SvpComposer.h"
#include "algorithm/SvpReader.h"
#include "chain/XcfDevOption.h"
#include "chain/cx0714.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"

using namespace algotest;

namespace {

// What the chain and the project give the composer besides the device.
struct Context {
    int hdr = 0, hir = 0, tdr = 0, tir = 0;
    std::string hdrPattern, hirPattern, tdrPattern, tirPattern;
    std::string protocol = "JTAG";
    std::string bscanData, ioState = "PRELOAD", bscanMask, dynamicText;
    std::unique_ptr<jtagShiftBitStream> bypassInstruction, bypassData;
    std::unique_ptr<MDROption> mdr;
    std::unique_ptr<SecurityOption> security;
};

// A device record with a value in every field the composer reads.
class Device {
public:
    Device()
    {
        FamilyList* family = m_db.NewFamily();
        family->SetName("Orbit");
        d = family->NewDevice();
        d->SetCodeName("LC1");
        d->SetFamily("Orbit");
        d->SetComm("JTAG");
        d->SetIRLength(8);
        d->SetDataLength(32);
        d->SetAddressLength(3);
        d->SetIDLength(32);
        d->SetjtagDeviceID(0x3C7E2EFB);
        d->SetqorDeviceID(0x22);
        d->SetDeviceIDMask(0x0FFFFFFF);
        d->SetPhysicalUESLength(32);
        d->SetBSCANLength(16);
        d->SetProgramTime(20);
        d->SetVerifyTime(5);
        d->SetEraseTime(100000);
        d->SetARCHLength(96);
        d->SetARCHRow(2);
        d->SetFuseNumber(256);
        d->SetBackupDataLength(30);
    }
    DeviceInfo* d = nullptr;

private:
    DeviceList m_db;
};

struct Composed {
    int initRc = 0;
    int writeRc = 0;
    std::string text;
};

const char* Text(const std::string& s)
{
    return s.c_str();
}

// Composes the template into dir/out and reads what was written.
Composed Compose(const TempDir& dir, const std::string& templateText, DeviceInfo* device, Context& c,
                 const std::string& outName = "out.svp")
{
    const std::string templ = dir.File("family.tpl");
    WriteFile(templ, templateText);
    const std::string out = dir.File(outName);
    Composed result;
    {
        SvpReader writer;
        result.initRc = writer.InitSVPFile(device, out.c_str(), kDataDir.c_str(), "WRITE", c.hdr, Text(c.hdrPattern),
                                           c.hir, Text(c.hirPattern), c.tdr, Text(c.tdrPattern), c.tir,
                                           Text(c.tirPattern), Text(c.protocol), Text(c.bscanData), Text(c.ioState),
                                           c.bypassInstruction.get(), c.bypassData.get(), Text(c.bscanMask),
                                           Text(c.dynamicText), c.mdr.get(), c.security.get());
        if (result.initRc < 0)
            return result;
        result.writeRc = writer.Write(templ.c_str());
    }
    result.text = ReadFile(out);
    return result;
}

std::unique_ptr<jtagShiftBitStream> Stream(int bits, std::initializer_list<int> bytes)
{
    auto s = std::make_unique<jtagShiftBitStream>();
    s->InitBuffer(bits);
    int i = 0;
    for (int b : bytes)
        s->WriteByte(i++, static_cast<unsigned char>(b));
    return s;
}

} // namespace

TEST(SvpComposerTest, KeywordsAreReplacedByTheirValues)
{
    using Setup = std::function<void(DeviceInfo&, Context&)>;
    const Setup none = [](DeviceInfo&, Context&) {};
    struct Case {
        const char* line;
        Setup setup;
        const char* output;
    };
    const Case cases[] = {
        {"X = INSTRUCTION_REGISTER_LENGTH;\n", none, "X =8;\r\n"},
        {"DEVICE_NAME\n", none, "LC1"},
        {"<Device name=\"DEVICE_NAME\"/>\n", none, "<Device name=\"LC1\"/>\r\n"},
        {"w = DEVICE_ROW_WIDTH; a = ADDRESS_LENGTH\n", none, "w =32; a = ADDRESS_LENGTH\r\n"},
        {"ADDRESS_REGISTER_LENGTH DEVICE_USERCODE_LENGTH\n", none, "3DEVICE_USERCODE_LENGTH\r\n"},
        {"u = DEVICE_USERCODE_LENGTH;\n", none, "u =32;\r\n"},
        {"b = BSCAN_REGISTER_LENGTH; BSCAN_LENGTH\n", none, "b =16; BSCAN_LENGTH\r\n"},
        {"p PROGRAMING_PULSE_WIDTH v\n", none, "p20v\r\n"},
        {"VERIFY_PULSE_WIDTH ERASE_PULSE_WIDTH\n", none, "5ERASE_PULSE_WIDTH\r\n"},
        {"e ERASE_PULSE_WIDTH\n", none, "e100000"},
        {"d = MDR_DELAY;\n", none, "d =2;\r\n"},
        {"d = MDR_DELAY;\n", [](DeviceInfo&, Context& c) { c.mdr = std::make_unique<MDROption>(); c.mdr->SetMDRDelay(7); },
         "d =7;\r\n"},
        {"INI_ADDRESS\n", [](DeviceInfo& d, Context&) { d.SetAddressLength(10); }, "\t0x200\r\n"},
        {"  INI_ADDRESS trailing\n", [](DeviceInfo& d, Context&) { d.SetAddressLength(16); }, "\t0x8000\r\n"},
        {"INI_ADDRESS\n", [](DeviceInfo& d, Context&) { d.SetAddressLength(1); }, "\t0x1\r\n"},
        {"INI_ADDRESS\n", [](DeviceInfo& d, Context&) { d.SetAddressLength(12); }, "\t0x800\r\n"},
        {"BSCAN_DATA\n", [](DeviceInfo&, Context& c) { c.bscanData = "ABCDE"; }, "\t0xBCDE\r\n"},
        // A short text gets its leading zeros, so the row reads back.
        {"BSCAN_DATA\n", [](DeviceInfo&, Context& c) { c.bscanData = "1F"; }, "\t0x001F\r\n"},
        {"BSCAN_DATA\n", [](DeviceInfo&, Context& c) { c.bscanData = "0x1F"; }, "\t0x001F\r\n"},
        {"BSCAN_DATA\n", [](DeviceInfo& d, Context&) { d.SetBSCANLength(10); }, "\t0x000\r\n"},
        {"BSCAN_MASK\n", [](DeviceInfo&, Context& c) { c.bscanMask = "FFFF"; }, "\t0xFFFF\r\n"},
        {"ID_DATA\n", [](DeviceInfo& d, Context&) { d.SetIDLength(16); d.SetjtagDeviceID(0x12AB); }, "\t0x12AB\r\n"},
        {"id = ID_DATA;\n", [](DeviceInfo& d, Context&) { d.SetIDLength(16); d.SetjtagDeviceID(0x12AB); },
         "id =\t0x12AB;\r\n\r\n"},
        {"ID_DATA\n", none, "\t0x3C7E2EFB\r\n"},
        {"ID_DATA\n", [](DeviceInfo& d, Context&) { d.SetComm("ZEV"); }, "\t0x22\r\n"},
        {"ID_DATA\n", [](DeviceInfo& d, Context& c) { d.SetComm("DUAL"); c.protocol = "ZEV"; }, "\t0x22\r\n"},
        {"ID_DATA\n", [](DeviceInfo& d, Context&) { d.SetComm("DUAL"); }, "\t0x3C7E2EFB\r\n"},
        {"ID_DATA\n", [](DeviceInfo& d, Context&) { d.SetComm("SPI"); }, "\t0x\r\n"},
        {"m = DEVICE_ID_MASK;\n", none, "m =0x0FFFFFFF;\r\n"},
        {"m = DEVICE_ID_MASK;\n", [](DeviceInfo& d, Context& c) { d.SetComm("DUAL"); c.protocol = "ZEV"; },
         "m =0xFF;\r\n"},
        {"m = DEVICE_ID_MASK;\n", [](DeviceInfo& d, Context&) { d.SetComm("ZEV"); }, "m =0xFF;\r\n"},
        {"n = DEVICE_ID_LENGTH;\n", none, "n =32;\r\n"},
        {"n = DEVICE_ID_LENGTH;\n", [](DeviceInfo& d, Context&) { d.SetComm("ZEV"); }, "n =8;\r\n"},
        {"n = DEVICE_ID_LENGTH;\n", [](DeviceInfo& d, Context& c) { d.SetComm("DUAL"); c.protocol = "ZEV"; },
         "n =8;\r\n"},
        {"n = DEVICE_ID_LENGTH;\n", [](DeviceInfo& d, Context&) { d.SetComm("DUAL"); }, "n =32;\r\n"},
        {"n = DEVICE_ID_LENGTH;\n", [](DeviceInfo& d, Context&) { d.SetComm("SPI"); }, "n =;\r\n"},
        {"HDR HDR_LENGTH TDI (HDR_PATTERN);\n", none, "HDR\t0;\r\n"},
        {"HDR HDR_LENGTH TDI (HDR_PATTERN);\n", [](DeviceInfo&, Context& c) { c.hdr = 3; c.hdrPattern = "111"; },
         "HDR\t3\tTDI (#111);\r\n"},
        {"\tHIR HIR_LENGTH TDI (HIR_PATTERN);\n", [](DeviceInfo&, Context& c) { c.hir = 3; c.hirPattern = "7"; },
         "\tHIR\t3\tTDI (#7);\r\n"},
        {"TDR TDR_LENGTH;\n", [](DeviceInfo&, Context& c) { c.tdr = 2; }, "TDR\t2;\r\n"},
        {"TIR TIR_LENGTH TDI (TIR_PATTERN);\n", [](DeviceInfo&, Context& c) { c.tir = 14; c.tirPattern = "11"; },
         "TIR\t14\tTDI (#11);\r\n"},
        {"a TOTAL_TID_LENGTH b TOTAL_HID_LENGTH c\n", [](DeviceInfo&, Context& c) { c.tdr = 2; c.hdr = 1; },
         "a16b8c\r\n"},
        // The combined form takes TOTAL_TID_LENGTH, DEVICE_ID_MASK and
        // TOTAL_HID_LENGTH in that order only.
        {"x TOTAL_HID_LENGTH y DEVICE_ID_MASK\n", [](DeviceInfo&, Context& c) { c.hdr = 1; },
         "x TOTAL_HID_LENGTH y0xFFFFFFF"},
        {"x TOTAL_TID_LENGTH y DEVICE_ID_MASK z TOTAL_HID_LENGTH\n", none, "x0y0xFFFFFFFz0"},
        {"f = FILE_SAVE;\n", none, nullptr},   // checked apart: it holds the directory
        {"s = \"IO_STATE\";\n", none, "s = \"PRELOAD\";\r\n"},
        {"a = ARCHITECH_LENGTH; r = ARCHITECH_ROW\n", none, "a =96; r = ARCHITECH_ROW\r\n"},
        {"r = ARCHITECH_ROW;\n", none, "r =2;\r\n"},
        {"i = BYPASS_INSTRUCTION_LENGTH;\n", [](DeviceInfo&, Context& c) { c.bypassInstruction = Stream(8, {0xFF}); },
         "i = 8 ;\r\n"},
        {"p = BYPASS_INSTRUCTION_PATTERN;\n",
         [](DeviceInfo&, Context& c) { c.bypassInstruction = Stream(12, {0x0A, 0xBC}); }, "p = 0xABC ;\r\n\r\n"},
        {"p = BYPASS_INSTRUCTION_PATTERN;\n", [](DeviceInfo&, Context& c) { c.bypassInstruction = Stream(8, {0x00}); },
         "p = 0x00 ;\r\n\r\n"},
        {"p = BYPASS_INSTRUCTION_PATTERN;\n",
         [](DeviceInfo&, Context& c) { c.bypassInstruction = Stream(40, {0x12, 0x34, 0x56, 0x78, 0x9A}); },
         "p = 0x123456789A ;\r\n\r\n"},
        {"BYPASS_INSTRUCTION_PATTERN\n", none, ""},
        {"l = BYPASS_DATA_LENGTH;\n", [](DeviceInfo&, Context& c) { c.bypassData = Stream(16, {0x12, 0x34}); },
         "l = 16 ;\r\n"},
        {"d = BYPASS_DATA_PATTERN;\n", [](DeviceInfo&, Context& c) { c.bypassData = Stream(16, {0x00, 0x3C}); },
         "d = 0x003C ;\r\n\r\n"},
        {"BYPASS_DATA_LENGTH\n", none, ""},
        {"\t<TotalFuse value=\"TOTAL_FUSE_MAP\"/>\n\t</Parameter>\n", none, "<TotalFuse value=\"256\"/>\t</Parameter>\r\n"},
        {"! Shift TOTAL_FUSE_MAP bits\n", none, "! Shift 256 bits"},
        {"q = MDR_QOREN;\n", none, "q =0;\r\n"},
        {"q = MDR_QOREN;\n", [](DeviceInfo&, Context& c) { c.mdr = std::make_unique<MDROption>(); c.mdr->SetPROGRAMN("QorEN"); },
         "q =1;\r\n"},
        {"t = MDR_TRST;\n", [](DeviceInfo&, Context& c) { c.mdr = std::make_unique<MDROption>(); c.mdr->SetMDRTRST("TRUE"); },
         "t =1;\r\n"},
        {"t = MDR_TRST;\n", none, "t =0;\r\n"},
        {"MDR_BSCANPROGRAM\n", none, "\t0x0000\r\n"},
        {"MDR_BSCANPROGRAM\n",
         [](DeviceInfo&, Context& c) { c.mdr = std::make_unique<MDROption>(); c.mdr->SetIOProgramVector("0x00FF"); },
         "\t0x00FF\r\n"},
        {"MDR_BSCANPROGRAMMASK\n",
         [](DeviceInfo&, Context& c) { c.mdr = std::make_unique<MDROption>(); c.mdr->SetIOProgramMaskVector("0x0F"); },
         "\t0x0F\r\n"},
        {"MDR_BSCANHIGH\n", none, "\r\n"},
        {"MDR_BSCANHIGH\n",
         [](DeviceInfo&, Context& c) { c.mdr = std::make_unique<MDROption>(); c.mdr->SetIOProgramHighVector("0x00F0"); },
         "\r\nSDR 16  TDI (0x00F0);\r\n"},
        {"MDR_BSCANLOW\n",
         [](DeviceInfo&, Context& c) {
             c.mdr = std::make_unique<MDROption>();
             c.mdr->SetIOProgramLowVector("0x000F");
             c.mdr->SetMDRIOState("Dynamic IO");
             c.mdr->SetIOProgramDMaskVector("0xFF00");
         },
         "\r\nSDR 16  TDI (0x000F)\r\n\tDMASK (0xFF00);\r\n"},
        {"MDR_LVDS\n", none, "\r\n"},
        {"MDR_LVDS\n", [](DeviceInfo&, Context& c) { c.mdr = std::make_unique<MDROption>(); c.mdr->SetIOLVDS("LVDS 1 (3:4);"); },
         "LVDS 1 (3:4);\r\n"},
        {"k = SECURITY_DATA;\n", none, "k =\t0x0000;\r\n\r\n"},
        {"k = SECURITY_DATA;\n",
         [](DeviceInfo&, Context& c) { c.security = std::make_unique<SecurityOption>(); c.security->SetSecurityKey("ABCD"); },
         "k =\t0xABCD;\r\n\r\n"},
        {"l = SECURITY_KEYLOCK;\n", none, "l =0;\r\n\r\n"},
        {"l = SECURITY_KEYLOCK;\n",
         [](DeviceInfo&, Context& c) { c.security = std::make_unique<SecurityOption>(); c.security->SetSecurityLock(true); },
         "l =1;\r\n\r\n"},
        {"w = DEVICE_REAL_ROW_WIDTH;\n", none, "w =30;\r\n"},
        {"DEVICE_CFG_ROW_WIDTH\n", none, ""},
        {"DEVICE_CFG_ROW_WIDTH\n", [](DeviceInfo& d, Context&) { d.SetFamily("tavrin2"); d.SetAddressLength(215); }, "1151"},
        {"u = DEVICE_UFM_ROW_WIDTH;\n", [](DeviceInfo& d, Context&) { d.SetFamily("BrenvokJuvo2"); d.SetAddressLength(888); },
         "u =3584;\r\n"},
        {"u = DEVICE_UFM_ROW_WIDTH;\n", [](DeviceInfo& d, Context&) { d.SetFamily("Tavrin2_ENG"); d.SetAddressLength(100); },
         "u =0;\r\n"},
        {"w = SLAVE_ADDRESS_WRITE;\n", [](DeviceInfo& d, Context&) { d.SetFamily("BRENVOKJUVO2_ENG"); }, "w =0x01;\r\n"},
        {"r = SLAVE_ADDRESS_READ;\n", [](DeviceInfo& d, Context&) { d.SetFamily("Tavrin2"); }, "r =0x81;\r\n"},
        {"r = SLAVE_ADDRESS_READ;\n", none, ""},
        {"function DYNAMIC\n", none, "function DYNAMIC\r\n\r\n"},
        {"function DYNAMIC {\n", [](DeviceInfo&, Context& c) { c.dynamicText = "SDR 8 TDI (0xAA);"; },
         "function DYNAMIC {\r\n\r\n\tSDR 8 TDI (0xAA);\r\n"},
        {"no keyword here\r\n", none, "no keyword here\r\n"},
        {"last line without end", none, "last line without end"},
    };
    for (const Case& c : cases) {
        if (c.output == nullptr)
            continue;
        TempDir dir("keyword");
        Device device;
        Context context;
        c.setup(*device.d, context);
        const Composed r = Compose(dir, c.line, device.d, context);
        ASSERT_EQ(r.initRc, 0) << c.line;
        ASSERT_EQ(r.writeRc, 0) << c.line;
        EXPECT_EQ(r.text, c.output) << c.line;
    }
}

TEST(SvpComposerTest, FileSaveNameKeepsTheOutputNameAsItIs)
{
    TempDir dir("filesave");
    Device device;
    Context context;
    const Composed r = Compose(dir, "f = \"FILE_SAVE\";\n", device.d, context, "Board U3.SVP");
    ASSERT_EQ(r.writeRc, 0);
    EXPECT_EQ(r.text, "f = \"" + dir.File("Board U3") + ".bjd\";\r\n");
    EXPECT_TRUE(fs::exists(dir.File("Board U3.SVP")));

    const Composed plain = Compose(dir, "f = \"FILE_SAVE\";\n", device.d, context, "algorithm");
    EXPECT_EQ(plain.text, "f = \"" + dir.File("algorithm") + ".bjd\";\r\n");
}

TEST(SvpComposerTest, EncipheredTemplatesAreDecipheredInMemory)
{
    TempDir dir("cipher");
    const std::string plainText = "X = INSTRUCTION_REGISTER_LENGTH;\nDEVICE_NAME\n";
    WriteFile(dir.File("plain.tpl"), plainText);
    cx0714 cipher;
    ASSERT_EQ(cipher.Chipher(dir.File("plain.tpl").c_str(), dir.File("family.tpl").c_str()), 0);
    ASSERT_TRUE(cipher.IsEncrypted(dir.File("family.tpl").c_str()));
    const std::string enciphered = ReadFile(dir.File("family.tpl"));

    Device device;
    {
        SvpReader writer;
        ASSERT_EQ(writer.InitSVPFile(device.d, dir.File("x.svp").c_str(), kDataDir.c_str(), "WRITE"), 0);
        ASSERT_EQ(writer.Write(dir.File("family.tpl").c_str()), 0);
        // No deciphered copy of the template is ever written.
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            EXPECT_NE(entry.path().extension(), ".dec") << entry.path();
    }
    EXPECT_EQ(ReadFile(dir.File("x.svp")), "X =8;\r\nLC1");
    EXPECT_EQ(ReadFile(dir.File("family.tpl")), enciphered);
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().extension(), ".dec") << entry.path();

    // A damaged enciphered template is refused.
    std::string damaged = enciphered;
    damaged[cx0714::kHeaderSize] ^= 0x55;
    WriteFile(dir.File("damaged.tpl"), damaged);
    SvpReader second;
    ASSERT_EQ(second.InitSVPFile(device.d, dir.File("y.svp").c_str(), kDataDir.c_str(), "WRITE"), 0);
    EXPECT_EQ(second.Write(dir.File("damaged.tpl").c_str()), SvpReader::kErrCompose);
}

TEST(SvpComposerTest, AFileHoldingASecurityKeyIsTheOwnersAlone)
{
    TempDir dir("key");
    Device device;
    Context withKey;
    withKey.security = std::make_unique<SecurityOption>();
    withKey.security->SetSecurityKey("0123456789ABCDEF");
    ASSERT_EQ(Compose(dir, "k = SECURITY_DATA;\n", device.d, withKey, "key.svp").writeRc, 0);
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("key.svp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Context noKey;
    ASSERT_EQ(Compose(dir, "k = SECURITY_DATA;\n", device.d, noKey, "plain.svp").writeRc, 0);
    ASSERT_EQ(::stat(dir.File("plain.svp").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0077, 0u);   // the usual mode, as the umask leaves it
    // Nothing beside the outputs and the template was written.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 3);
}

// Composed in memory, an algorithm is the bytes a written file holds,
// with no file made until it is written; a key keeps the file its owner's.
TEST(SvpComposerTest, ACompositionHeldInMemoryIsTheFilesBytes)
{
    TempDir dir("memory");
    Device device;
    const std::string templateText = "name = DEVICE_NAME;\r\nk = SECURITY_DATA;\nid = IDCODE;\n";
    for (const bool key : {false, true}) {
        Context c;
        c.hir = 3;
        c.hirPattern = "101";
        if (key) {
            c.security = std::make_unique<SecurityOption>();
            c.security->SetSecurityKey("0123456789ABCDEF");
        }
        const Composed written = Compose(dir, templateText, device.d, c, "written.svp");
        ASSERT_EQ(written.writeRc, 0);
        const std::string held = dir.File("held.svp");
        SvpReader writer;
        writer.ComposeOnly(true);
        ASSERT_EQ(writer.InitSVPFile(device.d, held.c_str(), kDataDir.c_str(), "WRITE", c.hdr, Text(c.hdrPattern),
                                     c.hir, Text(c.hirPattern), c.tdr, Text(c.tdrPattern), c.tir, Text(c.tirPattern),
                                     Text(c.protocol), Text(c.bscanData), Text(c.ioState), nullptr, nullptr,
                                     Text(c.bscanMask), Text(c.dynamicText), nullptr, c.security.get()),
                  0);
        ASSERT_EQ(writer.Write(dir.File("family.tpl").c_str()), 0);
        EXPECT_FALSE(fs::exists(held));
        EXPECT_FALSE(writer.TakeMarkedComposition().text.empty());
        bool holdsKey = !key;
        const std::string bytes = writer.TakeComposed(holdsKey);
        EXPECT_EQ(holdsKey, key);
        EXPECT_EQ(bytes, written.text) << key;

        std::string error;
        ASSERT_TRUE(SvpComposer::WriteComposed(held, bytes, holdsKey, error)) << error;
        EXPECT_EQ(ReadFile(held), written.text);
        struct stat st {};
        ASSERT_EQ(::stat(held.c_str(), &st), 0);
        EXPECT_EQ((st.st_mode & 0077) == 0, key);
        fs::remove(held);
    }
    std::string error;
    EXPECT_FALSE(SvpComposer::WriteComposed(dir.File("no/such/folder.svp"), "x", false, error));
    EXPECT_NE(error.find("folder.svp"), std::string::npos) << error;
}

TEST(SvpComposerTest, TheOutputReplacesTheTargetOnlyWhenComplete)
{
    TempDir dir("atomic");
    Device device;
    const std::string out = dir.File("out.svp");
    WriteFile(out, "previous");
    WriteFile(dir.File("family.tpl"), "DEVICE_NAME\n");
    {
        SvpReader writer;
        ASSERT_EQ(writer.InitSVPFile(device.d, out.c_str(), kDataDir.c_str(), "WRITE"), 0);
        EXPECT_EQ(writer.Write(dir.File("missing.tpl").c_str()), SvpReader::kErrNoComposer);
        EXPECT_EQ(writer.Write(nullptr), SvpReader::kErrCompose);
    }
    EXPECT_EQ(ReadFile(out), "previous");
    {
        SvpReader writer;
        ASSERT_EQ(writer.InitSVPFile(device.d, out.c_str(), kDataDir.c_str(), "WRITE"), 0);
        ASSERT_EQ(writer.Write(dir.File("family.tpl").c_str()), 0);
        EXPECT_EQ(ReadFile(out), "LC1");
    }
    EXPECT_EQ(ReadFile(out), "LC1");
    for (const auto& entry : fs::directory_iterator(dir.Path()))   // no temporary file is left
        EXPECT_TRUE(entry.path().extension() == ".svp" || entry.path().extension() == ".tpl") << entry.path();
}

TEST(SvpComposerTest, SetUpFailuresGiveInitError)
{
    TempDir dir("init");
    Device device;
    SvpReader noDevice;
    EXPECT_EQ(noDevice.InitSVPFile(nullptr, dir.File("a.svp").c_str(), kDataDir.c_str(), "WRITE"), SvpReader::kErrInit);
    SvpReader noDirectory;
    EXPECT_EQ(noDirectory.InitSVPFile(device.d, dir.File("a.svp").c_str(), "/nonexistent", "write"),
              SvpReader::kErrInit);
    SvpReader noOutput;
    EXPECT_EQ(noOutput.InitSVPFile(device.d, (dir.File("missing") + "/a.svp").c_str(), kDataDir.c_str(), "WRITE"),
              SvpReader::kErrInit);
    EXPECT_EQ(noOutput.Write(dir.File("a.tpl").c_str()), SvpReader::kErrNoComposer);
}

TEST(SvpComposerTest, LongTextsAreKeptWhole)
{
    TempDir dir("long");
    Device device;
    device.d->SetBSCANLength(80000);
    Context context;
    context.bscanData = std::string(20000, 'A');
    context.ioState = std::string(300, 'S');
    context.hdr = 12000;
    context.hdrPattern = std::string(12000, '1');
    const Composed r = Compose(dir, "BSCAN_DATA\ns = IO_STATE;\nHDR HDR_LENGTH TDI (HDR_PATTERN);\n", device.d, context);
    ASSERT_EQ(r.writeRc, 0);
    EXPECT_EQ(r.text, "\t0x" + context.bscanData + "\r\ns =" + context.ioState + ";\r\nHDR\t12000\tTDI (#" +
                          context.hdrPattern + ");\r\n");
}

TEST(SvpComposerTest, BypassStreamsAreCopied)
{
    SvpComposer composer;
    jtagShiftBitStream empty;
    EXPECT_EQ(composer.SetBypassData(empty), nullptr);
    auto stream = Stream(16, {0x12, 0x34});
    jtagShiftBitStream* held = composer.SetBypassData(*stream);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, stream.get());
    stream->WriteByte(0, 0xFF);
    EXPECT_EQ(composer.GetBypassData()->ReadByte(0), 0x12);
    EXPECT_EQ(composer.GetBypassData()->GetBufferBitSize(), 16);
    EXPECT_EQ(SvpComposer::Hex2HexAnsi(11), 'B');
    EXPECT_EQ(SvpComposer::Hex2HexAnsi(16), 0);
}
