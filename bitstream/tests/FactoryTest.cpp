#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/BCString.h"
#include "base/BLog.h"
#include "bitstream/CSectorCommand.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/tests/BitstreamTestSupport.h"
#include "bitstream/templates/XFPTemplate.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "platform/system/Clock.h"

namespace {

using Bytes = std::vector<unsigned char>;
using modeltest::Device;
using modeltest::TestLog;

TEST(Factory, TemplateSelection)
{
    struct Case {
        const char* name;
        const char* operation;
        const char* type; // null: refused
        const char* message;
    };
    const Case cases[] = {
        {"ROVIP3 TEMPLATE", "read_mask", "Rovip Template", nullptr},
        {"Rovip2 Template", "Program", "Rovip2 Template", nullptr},
        {"Juvo2 Template", "Read", "Ferrik Template", nullptr},
        {"Dunor2 Template", "Read_Mask", "Ferrik Template", nullptr},
        {"Ferrik RAM Template", "Program", "Ferrik RAM Template", nullptr},
        {"RUBO1 Template", "Read_Mask", "", nullptr},
        {"Vondra Template", "Read_Mask", "Vondra Template", nullptr},
        {"Unknown Template", "Whatever", "Unknown Template", nullptr},
        {"NARV Template", "Read", nullptr, "NARV Template does not support Read as an operation.\n"},
        {"NARV2 Template", "Erase", nullptr, "NARV2 Template does not support Erase as an operation.\n"},
        {"Quasar Template", "Program", nullptr, "Quasar Template is an unknown bitstream template.\n"},
        {"", "Program", nullptr, "The device family Rovip does not support bitstream templates.\n"},
        {nullptr, "Program", nullptr, "The device family Rovip does not support bitstream templates.\n"},
        {"Rovip Template", nullptr, nullptr, "Failed to create bitstream template due to undefined operation.\n"},
    };
    for (const Case& c : cases) {
        TestLog log;
        BLog blog(log.Name(), "a");
        std::unique_ptr<XFPTemplate> t(
            XFPObjectFactory::CreateBitstreamModelTemplate(c.name, blog, Device("RV-8"), c.operation));
        if (c.type == nullptr) {
            EXPECT_EQ(t, nullptr) << (c.name ? c.name : "null");
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        } else {
            ASSERT_NE(t, nullptr) << c.name;
            EXPECT_STREQ(t->GetTemplateType(), c.type) << c.name;
        }
    }
}

TEST(Factory, FamiliesWithoutTemplatesBuildNoModel)
{
    for (const char* name : {"PL-1", "BL-1"}) {
        TestLog log;
        BLog blog(log.Name(), "a");
        XFPBitstreamModel model;
        EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device(name), blog, Bytes{1}), -1);
        EXPECT_TRUE(log.Contains("does not support bitstream templates.\n")) << log.Text();
    }
}

TEST(Factory, WritersAndExtensions)
{
    struct Case {
        const char* type;
        const char* operation;
        const char* extension;
        const char* display;
    };
    const Case cases[] = {
        {"Bitstream Binary", nullptr, ".bit", "BIT (*.bit)"},   {"Bitstream ASCII", "Read", ".rbka", "RBKA (*.rbka)"},
        {"bitstream ascii", "Read_Mask", ".mska", "MSKA (*.mska)"}, {"Bitstream Binary", "Erase", nullptr, nullptr},
        {"Intel Hex", "Read", ".hex", "Intel (*.hex)"},         {"Motorola Hex", "Read", ".mcs", "Motorola (*.mcs)"},
        {"Extended Tektronix Hex", "Program", nullptr, nullptr}, {"Nothing", "Program", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const char* ext = XFPObjectFactory::GetExtension(c.type, c.operation);
        const char* display = XFPObjectFactory::GetDisplayExtension(c.type, c.operation);
        EXPECT_STREQ(ext, c.extension) << c.type;
        EXPECT_STREQ(display, c.display) << c.type;
    }
    for (const char* type : {"Intel Hex", "Motorola Hex", "Extended Tektronix Hex", "Bitstream ASCII", "Bitstream Binary"}) {
        std::unique_ptr<XFPGenerateFile> w(XFPObjectFactory::CreateGenerateFileObject(type));
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->GetGenerateType(), type);
    }
    EXPECT_EQ(XFPObjectFactory::CreateGenerateFileObject("Binary"), nullptr);
    EXPECT_STREQ(XFPGenerateBitstream(eBitstreamHexText).GetGenerateType(), "Bitstream ASCII");
}

int Generate(DeviceInfo& device, const SvpData& data, const TestLog& log, const std::string& out, const char* type,
             const char* operation = "Program")
{
    SvpData copy(&data);
    return XFPObjectFactory::GenerateBitstreamFile(device, copy, log.Name(), type, out.c_str(), "1.0", operation, false,
                                                   eCompressLeave, eSecureLeave, eIgnoreIDLeave, nullptr, nullptr);
}

TEST(Factory, GenerateRefusesWithoutTouchingTheOutput)
{
    TestLog log;
    DeviceInfo& device = Device("RV-8");
    auto data = modeltest::FuseDataFor(device, 4);
    const std::string in = log.Dir().Path("in.bit");
    ASSERT_EQ(Generate(device, *data, log, in, "Bitstream Binary"), 0);
    const std::string out = log.Dir().Path("out.bit");
    modeltest::WriteBytes(out, {1, 2, 3});

    auto fromFile = [&](const std::string& input, const std::string& output, const char* type) {
        return XFPObjectFactory::GenerateBitstreamFile(device, input.c_str(), log.Name(), type, output.c_str(), "1",
                                                       "Program", false, eCompressLeave, eSecureLeave, eIgnoreIDLeave,
                                                       nullptr, nullptr);
    };
    EXPECT_EQ(fromFile(in, log.Dir().Path("IN.BIT").substr(0, log.Dir().Path("").size()) + "in.BIT", "Bitstream Binary"), -1);
    EXPECT_TRUE(log.Contains("Input and output file names must be different.\n"));
    std::filesystem::create_symlink(in, log.Dir().Path("link.bit"));
    EXPECT_EQ(fromFile(in, log.Dir().Path("link.bit"), "Bitstream Binary"), -1);
    EXPECT_EQ(fromFile(log.Dir().Path("none.bit"), out, "Bitstream Binary"), -1);
    EXPECT_TRUE(log.Contains("Error reading input file " + log.Dir().Path("none.bit") + ".\n"));
    EXPECT_EQ(fromFile(in, log.Dir().Path("no/such/dir/x.bit"), "Bitstream Binary"), -1);
    EXPECT_TRUE(log.Contains("Error writing to file location "));
    EXPECT_EQ(fromFile(in, out, "Bitstream Hex"), -1);
    EXPECT_TRUE(log.Contains("Bitstream Hex is an unsupported output type.\n"));
    // A bitstream whose CRC does not hold fails after the checks: the old
    // output stays.
    Bytes broken = modeltest::ReadBytes(in);
    broken.back() ^= 0x01;
    modeltest::WriteBytes(log.Dir().Path("broken.bit"), broken);
    EXPECT_EQ(fromFile(log.Dir().Path("broken.bit"), out, "Bitstream Binary"), -1);
    EXPECT_EQ(modeltest::ReadBytes(out), (Bytes{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(log.Dir().Path("")), {}), 5); // no temporaries left
    EXPECT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, in.c_str(), log.Dir().Path("no/dir/log").c_str(),
                                                      "Bitstream Binary", out.c_str(), "1", "Program", false,
                                                      eCompressLeave, eSecureLeave, eIgnoreIDLeave, nullptr, nullptr),
              -1);
}

TEST(Factory, GenerateFromAFileAppliesSecurityFrequencyAndHeader)
{
    TestLog log;
    DeviceInfo& device = Device("RV-8");
    auto data = modeltest::FuseDataFor(device, 4);
    const std::string in = log.Dir().Path("in.bit");
    ASSERT_EQ(Generate(device, *data, log, in, "Bitstream Binary"), 0);
    const std::string out = log.Dir().Path("out.rbt");
    ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, in.c_str(), log.Name(), "Bitstream ASCII", out.c_str(), "3.1",
                                                      "Program", false, eCompressLeave, eSecureOn, eIgnoreIDOff,
                                                      "10 MHz", "PKG-9"),
              0)
        << log.Text();
    const std::string text = modeltest::ReadText(out);
    EXPECT_EQ(text.rfind("Brenvok ASCII Bitstream\r\nVersion:         3.1\r\nDesign name:     " + in + "\r\n", 0), 0u);
    EXPECT_NE(text.find("Part:            PKG-9\r\n"), std::string::npos);
    EXPECT_NE(text.find("Security:        On\r\n"), std::string::npos);
    EXPECT_NE(text.find("File Format:     Bitstream\r\n\r\n\r\n"), std::string::npos);
    BLog blog(log.Name(), "a");
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, device, blog, out.c_str()), 0) << log.Text();
    EXPECT_TRUE(model.IsSecured());
    EXPECT_FALSE(model.IsIDIgnored());
    std::string frequency;
    model.GetFrequency(frequency);
    EXPECT_EQ(frequency, "10 MHz");
    // Security 0 takes the model's own state.
    const std::string again = log.Dir().Path("again.rbt");
    ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, out.c_str(), log.Name(), "Bitstream ASCII", again.c_str(),
                                                      "3.1", "Program", false, eCompressLeave, eSecureLeave,
                                                      eIgnoreIDLeave, nullptr, nullptr),
              0);
    EXPECT_NE(modeltest::ReadText(again).find("Security:        On\r\n"), std::string::npos);
}

// --------------------------------------------------------------- headers

class FixedTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Sun Dec 20 05:02:54 2026
    platform::VirtualClock m_clock{1797742974};
    platform::ScopedClock m_scoped{m_clock};
};

std::string Render(const XFPHeader& h)
{
    BCString out;
    h.GetHeader(out);
    return std::string(out.c_str(), static_cast<std::size_t>(out.GetLength()));
}

TEST_F(FixedTime, HeaderTextFormWithDefaults)
{
    XFPHeader h;
    h.SetBitstreamFormat(eBitstreamASCII);
    EXPECT_EQ(Render(h), "Brenvok ASCII Bitstream\n"
                         "Version:         \n"
                         "Design name:     \n"
                         "Architecture:    \n"
                         "Part:            \n"
                         "Date:            Sun Dec 20 05:02:54 2026  \n"
                         "Rows:            0\n"
                         "Cols:            0\n"
                         "Bits:            0\n"
                         "Readback:        Off\n"
                         "Security:        Off\n"
                         "Bitstream CRC:   0x0000\n"
                         "\n"
                         "\n");
    h.SetBitstreamFormat(eBitstreamHexText);
    EXPECT_EQ(Render(h).rfind("Brenvok Hex Bitstream\nVersion:", 0), 0u);
    h.SetTransmissionCRC(0x0A1B);
    h.SetUsercode("12ab");
    h.SetConfigMode(eConfigSlaveSerial);
    h.SetCRCMode(eCRCModeGlobal);
    h.SetOperation("Read");
    const std::string text = Render(h);
    EXPECT_NE(text.find("Bitstream CRC:   0x0A1B\nUsercode:        0x12ab\nConfig Mode:     SLAVE_SERIAL\n"
                        "CRC Calculation Mode: Global CRC Only\nFile Format:     Readback File\n\n"),
              std::string::npos);
}

TEST_F(FixedTime, HeaderBinaryFormAndItsMarker)
{
    XFPHeader h;
    h.SetOperation("Read");
    const std::string bin = Render(h);
    EXPECT_EQ(bin.substr(0, 20), std::string("\xFF\0Brenvok Bitstream\0", 20));
    EXPECT_EQ(bin.substr(bin.size() - 2), std::string("\0\xFE", 2));
    EXPECT_NE(bin.find(std::string("Bits: 0\0Readback: Off\0Security: Off\0Bitstream CRC: 0x0000", 56)), std::string::npos);
    h.EnableFormatComment(false);
    EXPECT_EQ(Render(h).back(), '0');
    h.SetBitstreamFormat(7);
    EXPECT_EQ(Render(h)[0], '\xFF');

    // Part: the package text, else the first package, else the device name.
    XFPHeader props;
    props.SetBitstreamFormat(eBitstreamASCII);
    props.SetDeviceProperties(Device("RV-8"), nullptr);
    EXPECT_NE(Render(props).find("Part:            RV-8-TQ144\nDate"), std::string::npos);
    EXPECT_NE(Render(props).find("Rows:            8\nCols:            64\nBits:            512\n"), std::string::npos);
    DeviceInfo bare(*modeltest::Database().GetFamily("Plain"));
    bare.SetName("Bare");
    props.SetDeviceProperties(bare, nullptr);
    EXPECT_NE(Render(props).find("Part:            Bare\n"), std::string::npos);
}

// --------------------------------------------------------------- writers

XFPBitstreamModel SmallModel()
{
    XFPBitstreamModel m;
    m.CreateComponent("A", "x")->SetDataBytes({0x01, 0x80});
    m.CreateComponent("B", "x")->SetDataBytes({0x0F});
    m.SetVerbatimComment({0x55, 0x55});
    return m;
}

TEST_F(FixedTime, BitstreamWriterForms)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    XFPHeader header;
    header.SetOperation("Program");
    const std::size_t headerSize = Render(header).size();
    const XFPBitstreamModel m = SmallModel();

    XFPGenerateBitstream binary(eBitstreamBinary);
    binary.SetHeader(&header);
    const std::string prom = log.Dir().Path("prom.bit");
    ASSERT_EQ(binary.Generate(prom.c_str(), m, true, blog, nullptr), 0);
    Bytes expected(headerSize, 0xFF);
    expected.insert(expected.end(), {0x80, 0x01, 0xF0});
    EXPECT_EQ(modeltest::ReadBytes(prom), expected);

    header.SetBitstreamFormat(eBitstreamHexText);
    XFPGenerateBitstream hex(eBitstreamHexText);
    hex.SetHeader(&header);
    const std::string hexFile = log.Dir().Path("h.rbt");
    ASSERT_EQ(hex.Generate(hexFile.c_str(), m, false, blog, nullptr), 0);
    const std::string hexText = modeltest::ReadText(hexFile);
    EXPECT_TRUE(hexText.ends_with("Bitstream\r\n\r\n\r\n0180\r\n0F\r\n")) << hexText;

    header.SetBitstreamFormat(eBitstreamASCII);
    XFPGenerateBitstream ascii(eBitstreamASCII);
    ascii.SetHeader(&header);
    const std::string asciiFile = log.Dir().Path("a.rbt");
    ASSERT_EQ(ascii.Generate(asciiFile.c_str(), m, false, blog, nullptr), 0);
    const std::string asciiText = modeltest::ReadText(asciiFile);
    EXPECT_TRUE(asciiText.ends_with("Bitstream\r\n\r\n\r\n0000000110000000\r\n00001111\r\n")) << asciiText;

    // A file that cannot be written: -1 and the message; nothing else changes.
    EXPECT_EQ(ascii.Generate(log.Dir().Path("").c_str(), m, false, blog, nullptr), -1);
    EXPECT_TRUE(log.Contains("Error writing to file location "));
    // Without a header the writer writes an empty one of its form.
    XFPGenerateBitstream bare(eBitstreamBinary);
    const std::string bareFile = log.Dir().Path("bare.bit");
    ASSERT_EQ(bare.Generate(bareFile.c_str(), m, false, blog, nullptr), 0);
    EXPECT_EQ(modeltest::ReadBytes(bareFile).back(), 0x0F);
}

TEST(SectorCommand, SizesAndKinds)
{
    TestLog log;
    modeltest::WriteBytes(log.Dir().Path("a.bit"), Bytes(65536, 0x11));
    modeltest::WriteBytes(log.Dir().Path("b.bit"), Bytes(65537, 0x11));
    EXPECT_EQ(CSectorCommand(0, log.Dir().Path("a.bit").c_str()).getSectorCommandSize(), 1);
    EXPECT_EQ(CSectorCommand(0, log.Dir().Path("b.bit").c_str()).getSectorCommandSize(), 2);
    const CSectorCommand missing(0x100, log.Dir().Path("none.bit").c_str());
    EXPECT_EQ(missing.getSectorCommandSize(), -1);
    EXPECT_FALSE(missing.isJUMPCommand());
    EXPECT_FALSE(missing.isMultibootCommand());
    EXPECT_TRUE(CSectorCommand(0x200, 0u).isJUMPCommand());
    EXPECT_FALSE(CSectorCommand(0x200, 0xFFFFFFFFu).isJUMPCommand());
    EXPECT_EQ(CSectorCommand(0x200, 0u).getSectorCommandSize(), 1);
    CSectorCommand multiboot(0, log.Dir().Path("a.bit").c_str(), 0, 0x10000, &Device("RV-8"));
    EXPECT_FALSE(multiboot.isMultibootCommand());
    multiboot.setMultibootSPI(2);
    EXPECT_TRUE(multiboot.isMultibootCommand());
    std::vector<CSectorCommand> kept = {multiboot, missing};
    EXPECT_EQ(kept[0].getMultibootDeviceInfo(), &Device("RV-8"));
}

} // namespace
