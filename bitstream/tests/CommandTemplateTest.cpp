#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/tests/BitstreamTestSupport.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceRegisterLists.h"
#include "fusedata/SvpData.h"

namespace {

using Bytes = std::vector<unsigned char>;
using modeltest::Device;
using modeltest::Cat;
const auto Crc = modeltest::CrcBytes;

using modeltest::TestLog;

struct Parsed {
    int rc;
    std::string log;
    XFPBitstreamModel model;
};

Parsed Parse(const char* device, const Bytes& bytes)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    Parsed p;
    p.rc = XFPObjectFactory::CreateConfigBitstreamModel(p.model, Device(device), blog, bytes);
    p.log = log.Text();
    return p;
}

const Bytes kHead = {0xFF, 0xFF, 0xBD, 0xB3};
// The reversed ID of RV-8 (0x01234567), most significant byte first.
const Bytes kReversedID = {0xE6, 0xA2, 0xC4, 0x80};

TEST(CommandTemplate, ByteLevelCases)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int rc;
        const char* message; // null: no failure message expected
    };
    const Case cases[] = {
        {"preamble only", kHead, 0, nullptr},
        {"second preamble", Cat({kHead, {0xBD}}), -1, "Preamble already detected.\n"},
        {"invalid command", Cat({kHead, {0x00}}), -1, "Detected invalid command: 0x00\n"},
        {"command info", Cat({kHead, {0x62, 0x40, 0x00, 0x00}}), -1,
         "Bitstream error at: Reset Address Frame, CommandInfo\nExpected: 0x00\nActual:   0x40\n"},
        {"end inside a frame", Cat({kHead, {0xE2, 0x00}}), -1, "End of bitstream.\n"},
        {"end inside a CRC", Cat({kHead, {0x62, 0x80, 0x00, 0x00, 0x12}}), -1, "End of bitstream.\n"},
        {"wrong CRC", Cat({kHead, {0x62, 0x80, 0x00, 0x00, 0x12, 0x34}}), -1,
         "CRC error at Reset Address Frame:\nExpected:     0x1234\nCalculated:   0x"},
        {"right CRC", Cat({kHead, {0x62, 0x80, 0x00, 0x00}, Crc({0x62, 0x80, 0x00, 0x00})}), 0, nullptr},
        {"verify ID", Cat({kHead, {0xC7, 0x00, 0x00, 0x00}, kReversedID}), 0, nullptr},
        {"verify ID under the mask", Cat({kHead, {0xC7, 0x00, 0x00, 0x00, 0xE6, 0xA2, 0xC4, 0x80}}), 0, nullptr},
        {"wrong ID", Cat({kHead, {0xC7, 0x00, 0x00, 0x00, 0xE6, 0xA2, 0xC4, 0x81}}), -1,
         "Bitstream error at: Verify ID Frame, IDCode\nExpected: 0x80\nActual:   0x81\n"},
        {"stop bytes", Cat({kHead, {0xC1, 0x00, 0x00, 0x01}, Bytes(8, 0x11), {0xFF, 0xFF, 0xFF, 0x7F}}), -1,
         "Bitstream error at: Data Frame, Stop Bytes\nExpected: 0xFF\nActual:   0x7F\n"},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse("RV-8", c.bytes);
        EXPECT_EQ(p.rc, c.rc) << c.name << "\n" << p.log;
        if (c.message != nullptr) {
            EXPECT_NE(p.log.find(c.message), std::string::npos) << c.name << "\n" << p.log;
        }
    }
}

TEST(CommandTemplate, NoopBytesFillVerifyIDSecurityThenOneNoopFrame)
{
    const Parsed p = Parse("RV-8", Cat({kHead, Bytes(8, 0xFF), Bytes(4, 0xFF), Bytes(3, 0xFF), {0x7A, 0x00, 0x00, 0x00},
                                        Bytes(2, 0xFF)}));
    ASSERT_EQ(p.rc, 0) << p.log;
    EXPECT_TRUE(p.model.IsIDIgnored());
    EXPECT_FALSE(p.model.IsSecured());
    const XFPFrameModel* noop = p.model.GetFrame("NOOP Frame");
    ASSERT_NE(noop, nullptr);
    EXPECT_EQ(noop->GetComponent(0)->GetByteSize(), 3);
    // After Program Done the 0xFF bytes are dummy bytes of the end frame.
    EXPECT_EQ(p.model.GetComponent("End Frame", "Dummy", true)->GetData(), (Bytes{0xFF, 0xFF}));
}

TEST(CommandTemplate, WriteIncrementRowsWithAndWithoutCrcs)
{
    const Bytes row1(8, 0x21), row2(8, 0x42);
    const Bytes stop(4, 0xFF), terminator(20, 0xFF);
    const Bytes info = {0x41, 0x80, 0x00, 0x02};
    const Bytes withCrc = Cat({kHead, info, row1, Crc(Cat({info, row1})), stop, row2, Crc(Cat({stop, row2})), stop,
                               terminator, Crc(Cat({stop, terminator}))});
    const Parsed crcs = Parse("RV-8", withCrc);
    ASSERT_EQ(crcs.rc, 0) << crcs.log;
    EXPECT_EQ(crcs.model.GetFuseDataFrameCount(), 2);
    EXPECT_EQ(crcs.model.GetFuseDataFrame(1)->GetComponent("Data", false)->GetData(), row2);

    const Parsed plain = Parse("RV-8", Cat({kHead, {0xC1, 0x00, 0x00, 0x02}, row1, stop, row2, stop, terminator}));
    ASSERT_EQ(plain.rc, 0) << plain.log;
    EXPECT_EQ(plain.model.GetFuseDataFrame(0)->GetComponent("CRC", false), nullptr);
}

XFPBitstreamModel FromFuseData(const char* name, TestLog& log, unsigned seed = 3)
{
    BLog blog(log.Name(), "a");
    auto data = modeltest::FuseDataFor(Device(name), seed);
    XFPBitstreamModel model;
    EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device(name), blog, *data), 0) << log.Text();
    return model;
}

TEST(CommandTemplate, SecurityAndVerifyIDSwitchAndKeepTheirCrcs)
{
    TestLog log;
    XFPBitstreamModel model = FromFuseData("RV-8", log);
    EXPECT_FALSE(model.IsSecured());
    model.Secure(eSecureOn, true);
    EXPECT_TRUE(model.IsSecured());
    EXPECT_EQ(model.GetComponent("Program Security Frame", "Command", true)->GetByte(0), 0xF3);
    model.Secure(eSecureOn, true);
    EXPECT_TRUE(log.Contains("Enable program security.\n"));
    EXPECT_TRUE(log.Contains("Bitstream is already secured.\n"));
    model.Secure(eSecureOff, true);
    EXPECT_FALSE(model.IsSecured());
    EXPECT_TRUE(log.Contains("Disable program security.\n"));
    model.Secure(eSecureOff, true);
    EXPECT_TRUE(log.Contains("Bitstream is already unsecured.\n"));

    EXPECT_TRUE(model.IsIDIgnored());
    model.VerifyID(eIgnoreIDOff, true);
    EXPECT_FALSE(model.IsIDIgnored());
    EXPECT_EQ(model.GetComponent("Verify ID Frame", "IDCode", true)->GetData(), kReversedID);
    EXPECT_TRUE(log.Contains("Verify ID frame set from NOOP to verify ID.\n"));
    // The model's bytes parse again against the device.
    const Parsed again = Parse("RV-8", modeltest::ModelBytes(model));
    EXPECT_EQ(again.rc, 0) << again.log;
    model.VerifyID(eIgnoreIDOff, true);
    EXPECT_TRUE(log.Contains("Bitstream already has Verify ID frame set.\n"));
    model.VerifyID(eIgnoreIDOn, false);
    EXPECT_TRUE(model.IsIDIgnored());
    EXPECT_TRUE(log.Contains("Verify ID frame set as NOOP.\n"));
    model.VerifyID(eIgnoreIDOn, false);
    EXPECT_TRUE(log.Contains("Bitstream already has Verify ID frame set as NOOP.\n"));
}

TEST(CommandTemplate, FrequencyCodesOfEachFamily)
{
    struct Case {
        const char* device;
        int dividerBit;
    };
    const Case cases[] = {{"RV-8", 22}, {"RV2-8", 17}, {"FK-8", 17}, {"DN-8", 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        TestLog log;
        XFPBitstreamModel model = FromFuseData(c.device, log);
        XFPFrameComponentModel* reg = model.GetComponent("Control Register 0 Frame", "Control Register 0", false);
        reg->SetDataBytes({0, 0, 0, 0});
        ASSERT_EQ(model.SetBitstreamFrequency("20 mhz", true), 0) << log.Text();
        reg = model.GetComponent("Control Register 0 Frame", "Control Register 0", false);
        // Master clock 000101 and divider 000110, each least significant bit first.
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(reg->IsBitSet(i), ((5 >> i) & 1) != 0) << i;
            EXPECT_EQ(reg->IsBitSet(c.dividerBit + i), ((6 >> i) & 1) != 0) << i;
        }
        std::string text;
        model.GetFrequency(text);
        EXPECT_EQ(text, "20 MHz");
        EXPECT_EQ(model.SetBitstreamFrequency("33 MHz", false), -1);
        EXPECT_TRUE(log.Contains("33 MHz is an unsupported frequency.  Supported frequencies are:\n\t\t\t"
                                 "2.5 MHz, 10 MHz, 20 MHz\n"));
        EXPECT_EQ(model.SetBitstreamFrequency(nullptr, false), -1);
    }
    // A device without a frequency table has no frequency to set.
    TestLog log;
    XFPBitstreamModel bare = FromFuseData("RV-4095", log);
    EXPECT_EQ(bare.SetBitstreamFrequency("20 MHz", true), -1);
    EXPECT_TRUE(log.Contains("The device family Rovip does not support frequencies.\n")) << log.Text();
}

TEST(CommandTemplate, FlashSizeCodes)
{
    TestLog log;
    XFPBitstreamModel rovip = FromFuseData("RV-8", log);
    ASSERT_EQ(rovip.SetSPIFlashSize(8, true), 0);
    const XFPFrameComponentModel* reg = rovip.GetComponent("Control Register 0 Frame", "Control Register 0", false);
    EXPECT_TRUE(reg->IsBitSet(28) && reg->IsBitSet(29) && reg->IsBitSet(30));
    ASSERT_EQ(rovip.SetSPIFlashSize(4, false), 0);
    EXPECT_TRUE(reg->IsBitSet(28) && reg->IsBitSet(29) && !reg->IsBitSet(30));
    EXPECT_EQ(rovip.SetSPIFlashSize(9, false), -1);
    EXPECT_EQ(rovip.SetSPIFlashSize(0, false), 0);

    XFPBitstreamModel rovip2 = FromFuseData("RV2-8", log);
    EXPECT_EQ(rovip2.SetSPIFlashSize(3, false), -1);
    ASSERT_EQ(rovip2.SetSPIFlashSize(2, false), 0);
    reg = rovip2.GetComponent("Control Register 0 Frame", "Control Register 0", false);
    EXPECT_TRUE(reg->IsBitSet(28) && !reg->IsBitSet(29) && !reg->IsBitSet(30));
}

TEST(CommandTemplate, LargeRovipDevicesTakeTwoSectionsOfAllTheirRows)
{
    struct Case {
        const char* device;
        std::vector<int> sections;
    };
    const Case cases[] = {{"RV-4095", {4095}}, {"RV-4096", {2048, 2048}}, {"RV-4097", {2049, 2048}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        TestLog log;
        DeviceInfo& device = Device(c.device);
        auto data = modeltest::FuseDataFor(device, 9);
        BLog blog(log.Name(), "a");
        XFPBitstreamModel model;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, device, blog, *data), 0) << log.Text();
        std::vector<int> sections;
        for (const auto& f : model.GetFrameModel()) {
            if (f->FrameName() == "Write Increment Frame") {
                const Bytes& info = f->GetComponent("CommandInfo", false)->GetData();
                sections.push_back(((info[0] & 0x7F) << 16) | (info[1] << 8) | info[2]);
            }
        }
        EXPECT_EQ(sections, c.sections);
        SvpData back;
        ASSERT_TRUE(model.GetSvpData(back));
        EXPECT_EQ(modeltest::FieldRows(back, "FuseArray_TDI"), modeltest::FieldRows(*data, "FuseArray_TDI"));
        // A field with one row too few is refused.
        data->DeleteDataField("FuseArray_TDI");
        modeltest::AddField(*data, "FuseArray_TDI", 8, modeltest::RandomRows(static_cast<int>(device.GetAddressLength()) - 1, 8, 1));
        XFPBitstreamModel refused;
        EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(refused, device, blog, *data), -1);
        EXPECT_TRUE(log.Contains("Rows of data in ISC file does not match the expected value: \n"));
    }
}

TEST(CommandTemplate, Rovip3BlockRamStoreCompressAndNoopOrder)
{
    // An EBR write of 0x0F + 1 bytes with CRCs: data, CRC, stop bytes, then
    // directly the CRC of the end frame.
    const Bytes info = {0x4D, 0x80, 0x00, 0x0F};
    const Bytes data(16, 0x5C);
    const Bytes stop(4, 0xFF);
    const Parsed ebr = Parse("RV3-16", Cat({kHead, Bytes(8, 0xFF), Bytes(17, 0xFF), info, data, Crc(Cat({info, data})),
                                            stop, Crc(stop)}));
    ASSERT_EQ(ebr.rc, 0) << ebr.log;
    EXPECT_EQ(ebr.model.GetComponent("EBR Data Frame", "Data", true)->GetData(), data);
    EXPECT_STREQ(ebr.model.GetComponent("EBR Data Frame", "Data", true)->GetSVFPlusTag(), "EFuseArray_TDI");
    EXPECT_EQ(ebr.model.GetComponent("End EBR Data Frame", "Terminator", true)->GetByteSize(), 0);

    // After the verify-ID frame: a NOOP Store Compress frame of 17 bytes,
    // one NOOP byte, then the NOOP security frame.
    const Parsed noops = Parse("RV3-16", Cat({kHead, Bytes(8, 0xFF), Bytes(17, 0xFF), {0xFF}, Bytes(4, 0xFF)}));
    ASSERT_EQ(noops.rc, 0) << noops.log;
    EXPECT_EQ(noops.model.GetFrame("Store Compress Frame")->GetByteSize(), 17);
    EXPECT_EQ(noops.model.GetFrame("NOOP Frame")->GetByteSize(), 1);
    EXPECT_NE(noops.model.GetFrame("Program Security Frame"), nullptr);

    // 0x40 before any preamble is a Store Compress command.
    const Parsed early = Parse("RV3-16", Cat({{0x40, 0x00, 0x00, 0x00}, Bytes(13, 0x21), kHead}));
    ASSERT_EQ(early.rc, 0) << early.log;
    EXPECT_EQ(early.model.GetComponent("Store Compress Frame", "Compression Codes", true)->GetData(), Bytes(13, 0x21));
}

// Two frequencies of a Juvo2 device: the default one and 8.4 MHz.
std::vector<CControlRegZero> Juvo2Frequencies()
{
    std::vector<CControlRegZero> list(2);
    list[0].SetFrequency("2.1 MHz");
    list[0].SetMasterClockFrequency("000000");
    list[1].SetFrequency("8.4 MHz");
    list[1].SetMasterClockFrequency("100101");
    return list;
}

TEST(CommandTemplate, Juvo2FrequencyInTheLastSixBits)
{
    const Bytes stream = Cat({{0xFF, 0xBD, 0xB3, 0xFF, 0xFF, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}});
    TestLog log;
    BLog blog(log.Name(), "a");
    DeviceInfo device(&Device("JV-128"));
    device.SetlistControlRegZero(Juvo2Frequencies());
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, device, blog, stream), 0) << log.Text();
    std::string text;
    model.GetFrequency(text);
    EXPECT_EQ(text, "2.1 MHz");
    ASSERT_EQ(model.SetBitstreamFrequency("8.4 mhz", true), 0) << log.Text();
    EXPECT_EQ(model.GetComponent("Control Register 0 Frame", "Control Register 0", false)->GetData(),
              (Bytes{0x00, 0x00, 0x00, 0x25}));
    model.GetFrequency(text);
    EXPECT_EQ(text, "8.4 MHz");
    EXPECT_EQ(model.SetBitstreamFrequency("1 MHz", false), -1);
}

TEST(CommandTemplate, Juvo2FrequencyRefusalsAndDefaults)
{
    const Bytes head = {0xFF, 0xBD, 0xB3, 0xFF, 0xFF};
    const Bytes withRegister = Cat({head, {0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F}});
    TestLog log;
    BLog blog(log.Name(), "a");
    DeviceInfo listed(&Device("JV-128"));
    listed.SetlistControlRegZero(Juvo2Frequencies());

    // No control register: nothing to set, the default frequency.
    XFPBitstreamModel bare;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(bare, listed, blog, head), 0) << log.Text();
    EXPECT_EQ(bare.SetBitstreamFrequency("8.4 MHz", false), 0);
    std::string text = "unset";
    bare.GetFrequency(text);
    EXPECT_EQ(text, "2.1 MHz");

    // A register value that no entry has reads as the default too.
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, listed, blog, withRegister), 0) << log.Text();
    model.GetFrequency(text);
    EXPECT_EQ(text, "2.1 MHz");
    EXPECT_EQ(model.SetBitstreamFrequency("1 MHz", false), -1);
    EXPECT_TRUE(log.Contains("1 MHz is an unsupported frequency.  Supported frequencies are:\n\t\t\t2.1 MHz, 8.4 MHz\n"))
        << log.Text();
    EXPECT_EQ(model.GetComponent("Control Register 0 Frame", "Control Register 0", false)->GetData(),
              (Bytes{0x00, 0x00, 0x00, 0x3F}));

    // A device without the list, and a register frame without its register.
    XFPBitstreamModel unlisted;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(unlisted, Device("JV-128"), blog, withRegister), 0);
    EXPECT_EQ(unlisted.SetBitstreamFrequency("8.4 MHz", false), -1);
    EXPECT_TRUE(log.Contains("The device family Juvo2 does not support frequencies.\n")) << log.Text();
    XFPBitstreamModel broken;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(broken, listed, blog, head), 0);
    broken.CreateComponent("Control Register 0 Frame", "Command")->AddData(0x22);
    EXPECT_EQ(broken.SetBitstreamFrequency("8.4 MHz", false), -1);
    EXPECT_TRUE(log.Contains("Failed to locate Control Register 0 frame.\n")) << log.Text();
}

TEST(CommandTemplate, FerrikFlashCommandsAndRamVariant)
{
    const Parsed p = Parse("FK-8", Cat({kHead, Bytes(8, 0xFF), Bytes(4, 0xFF), {0xE3, 0x00, 0x00, 0x00},
                                        {0x6A, 0x00, 0x00, 0x00}, {0xFF}}));
    ASSERT_EQ(p.rc, 0) << p.log;
    EXPECT_NE(p.model.GetFrame("Flash Enable Frame"), nullptr);
    EXPECT_EQ(p.model.GetFrame("Flash Enable Frame")->GetCRCFactory(), nullptr);
    EXPECT_NE(p.model.GetFrame("Program Done Flash Frame")->GetCRCFactory(), nullptr);
    EXPECT_EQ(p.model.GetComponent("End Frame", "Dummy", true)->GetData(), (Bytes{0xFF}));
    // Before the preamble 0x63 is a header byte.
    const Parsed header = Parse("FK-8", {0x63, 0xBD, 0xB3});
    ASSERT_EQ(header.rc, 0);
    EXPECT_EQ(header.model.GetComponent("Header Frame", "Dummy", true)->GetData(), (Bytes{0x63}));

    TestLog log;
    BLog blog(log.Name(), "a");
    auto data = modeltest::FuseDataFor(Device("FK-8"), 1);
    data->DeleteDataField("Control_Register_0_TDI");
    XFPBitstreamModel ferrik, ram;
    EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(ferrik, Device("FK-8"), blog, *data), 0);
    EXPECT_EQ(ferrik.GetComponent("Control Register 0 Frame", "Control Register 0", false)->GetData(), Bytes(4, 0));
    EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(ram, Device("FKR-8"), blog, *data), -1);
    EXPECT_TRUE(log.Contains("ISC data file is missing the following field: Control_Register_0_TDI.\n"));
}

// Every prefix of a small bitstream of the family parses to success or a
// clean failure.
TEST(CommandTemplate, EveryPrefixEndsCleanly)
{
    for (const char* name : {"RV-8", "RV2-8", "RV3-16", "FK-8", "DN2-4"}) {
        TestLog log;
        XFPBitstreamModel built = FromFuseData(name, log);
        ASSERT_EQ(built.AutoCalculateCRC(), 0);
        const Bytes whole = modeltest::ModelBytes(built);
        BLog blog(log.Name(), "a");
        for (std::size_t n = 0; n <= whole.size(); ++n) {
            XFPBitstreamModel model;
            const int rc = XFPObjectFactory::CreateConfigBitstreamModel(
                model, Device(name), blog, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
            EXPECT_TRUE(n == whole.size() ? rc == 0 : (rc == 0 || rc == -1)) << name << " " << n;
        }
    }
}

} // namespace
