#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/tests/BitstreamTestSupport.h"
#include "bitstream/templates/XFPTemplate.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

using Bytes = std::vector<unsigned char>;
using modeltest::Device;
using modeltest::FieldRows;

XFPFrameComponentModel* AddComponent(XFPBitstreamModel& m, const char* frame, const char* component, const Bytes& data,
                                     const char* tag = nullptr)
{
    XFPFrameComponentModel* c = m.CreateComponent(frame, component);
    c->SetDataBytes(data);
    if (tag != nullptr)
        c->SetSVFPlusTag(tag, true);
    return c;
}

TEST(BitstreamModel, FramesByNameAndFuseDataIndex)
{
    XFPBitstreamModel m;
    AddComponent(m, "NOOP Frame", "Command", {1});
    AddComponent(m, "NOOP Frame", "Command", {2});
    EXPECT_EQ(m.GetFrame("noop frame")->GetComponent(0)->GetByte(0), 2);
    EXPECT_EQ(m.GetComponent("NOOP Frame", "command", false)->GetByte(0), 1);
    EXPECT_EQ(m.GetComponent("NOOP Frame", "Command", true)->GetByte(0), 2);
    EXPECT_EQ(m.GetComponent("Absent", "Command", false), nullptr);

    for (const char* name : {"Data Frame", "data frame", "Data Frame"})
        m.CreateFrame(name);
    EXPECT_EQ(m.GetFuseDataFrameCount(), 3);
    EXPECT_EQ(m.GetFuseDataFrame(1)->GetFrameIndex(), 1);
    EXPECT_EQ(m.GetFuseDataFrame(3), nullptr);
    EXPECT_EQ(m.GetFrame(99), nullptr);
    // A renamed frame is found under its new name.
    m.GetFrame(0)->SetFrameName("Header Frame");
    EXPECT_EQ(m.GetFrame("Header Frame"), m.GetFrame(0));
    EXPECT_EQ(m.GetFrame("NOOP Frame"), m.GetFrame(1));
    m.Clear();
    EXPECT_EQ(m.GetFrameCount(), 0);
    EXPECT_EQ(m.GetFuseDataFrameCount(), 0);
    EXPECT_EQ(m.GetFrame("NOOP Frame"), nullptr);
}

TEST(BitstreamModel, MoveDeleteAndSerialise)
{
    XFPBitstreamModel m;
    AddComponent(m, "A", "x", {0xA0});
    AddComponent(m, "B", "x", {0xB0});
    AddComponent(m, "C", "x", {0xC0});
    m.SetVerbatimComment({0xEE, 0xEF});
    ASSERT_EQ(m.MoveFrame(m.GetFrame("C"), m.GetFrame("A"), false), 0);
    EXPECT_EQ(modeltest::ModelBytes(m), (Bytes{0xC0, 0xA0, 0xB0}));
    XFPFrameModel stranger("Z", nullptr);
    EXPECT_EQ(m.MoveFrame(m.GetFrame("A"), &stranger, false), -1);
    EXPECT_EQ(m.MoveFrame(nullptr, m.GetFrame("A"), false), -1);
    EXPECT_EQ(modeltest::ModelBytes(m), (Bytes{0xC0, 0xA0, 0xB0}));

    std::vector<char> appended = {'k'};
    m.ConvertModelToVector(appended, true);
    EXPECT_EQ(appended, (std::vector<char>{'k', '\xEE', '\xEF', '\xC0', '\xA0', '\xB0'}));
    Bytes replaced = {9, 9};
    m.ConvertModelToVector(replaced, true);
    EXPECT_EQ(replaced.size(), 5u);
    EXPECT_EQ(m.GetSize(), 5);

    XFPFrameModel* b = m.GetFrame("B");
    ASSERT_EQ(m.DeleteFrame(b, false), 0);
    delete b;
    EXPECT_EQ(m.GetFrameCount(), 2);
    EXPECT_EQ(m.GetFrame("B"), nullptr);
    EXPECT_EQ(m.DeleteFrame(&stranger, false), -1);
}

TEST(BitstreamModel, WithoutATemplateTheForwardersAnswerSafely)
{
    XFPBitstreamModel m;
    std::string frequency;
    m.GetFrequency(frequency);
    EXPECT_EQ(frequency, "2.5 MHz");
    EXPECT_TRUE(m.IsIDIgnored());
    EXPECT_FALSE(m.IsSecured());
    EXPECT_FALSE(m.IsCompressed());
    EXPECT_EQ(m.Encrypt(Bytes(16, 1), eConfigJTAG), -1);
    EXPECT_EQ(m.Decrypt(Bytes(16, 1)), -1);
    EXPECT_EQ(m.Compress(eCompressOn, true), -1);
    EXPECT_EQ(m.AutoCalculateCRC(), -1);
    EXPECT_STREQ(m.GetTemplateType(), "");
    EXPECT_EQ(m.CreateModelTemplate(), nullptr);
}

TEST(BitstreamModel, BitVectorsExpandAndPack)
{
    Bytes v = {0xA5};
    XFPBitstreamModel::Serialize(v);
    EXPECT_EQ(v, (Bytes{1, 0, 1, 0, 0, 1, 0, 1}));
    Bytes bits = {1, 0, 1};
    XFPBitstreamModel::Octalize(bits);
    EXPECT_EQ(bits, (Bytes{0xBF}));
}

TEST(BitstreamModel, ACopyHasItsOwnTemplateAndOutlivesItsSource)
{
    auto source = std::make_unique<XFPBitstreamModel>();
    source->SetDevice(&Device("RV-8"));
    source->SetOperation("Program");
    source->SetRovip3Hashing(true);
    ASSERT_NE(source->CreateModelTemplate(), nullptr);
    XFPFrameModel* frame = source->CreateFrame("Data Frame");
    frame->SetCRCFactory(source->GetModelTemplate()->GetCRCCalculator());
    frame->CreateComponent("Data")->AddData(0x31);

    XFPBitstreamModel copy(*source);
    EXPECT_STREQ(copy.GetTemplateType(), "Rovip Template");
    EXPECT_NE(copy.GetModelTemplate(), source->GetModelTemplate());
    EXPECT_NE(copy.GetFrame(0), source->GetFrame(0));
    EXPECT_FALSE(copy.GetRovip3Hashing());
    source.reset();
    // The copy's frames feed the copy's own calculator.
    XFPFrameComponentModel* data = copy.GetFrame(0)->GetComponent(0);
    EXPECT_EQ(data->GetCRCFactory(), copy.GetModelTemplate()->GetCRCCalculator());
    data->AddData(0x32);
    EXPECT_EQ(data->GetByteSize(), 2);

    XFPBitstreamModel assigned;
    assigned.SetCRCErrorOption(true);
    assigned = copy;
    EXPECT_TRUE(assigned.GetCRCErrorOption());
    EXPECT_EQ(assigned.GetFrameCount(), 1);
}

// ----------------------------------------------------------- fuse data

// A device record of the test database with another data length.
DeviceInfo& WidthDevice(unsigned long width)
{
    static DeviceInfo device(&Device("PL-1"));
    device.SetDataLength(width);
    return device;
}

TEST(BitstreamModelSvpData, RowsAreCutByTheDataLength)
{
    struct Case {
        unsigned long width;
        std::vector<Bytes> rows;
    };
    const Bytes list = {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    const Case cases[] = {
        // Each row: the bytes in reverse order, each with its bits reversed.
        {40, {{0x20, 0xC0, 0x40, 0x80, 0x01}, {0x90, 0x10, 0xE0, 0x60, 0xA0}}},
        // The second row reads past the list: 0xFF bytes.
        {48, {{0xA0, 0x20, 0xC0, 0x40, 0x80, 0x01}, {0xFF, 0xFF, 0x90, 0x10, 0xE0, 0x60}}},
        // 36 bits: the first four bits of each five bytes are filler bits.
        {36, {{0x02, 0x0C, 0x04, 0x08, 0x00}, {0x09, 0x01, 0x0E, 0x06, 0x0A}}},
    };
    for (const Case& c : cases) {
        XFPBitstreamModel m;
        m.SetDevice(&WidthDevice(c.width));
        AddComponent(m, "Data Frame", "Data", list, "FuseArray_TDI");
        SvpData out;
        ASSERT_TRUE(m.GetSvpData(out)) << c.width;
        EXPECT_EQ(FieldRows(out, "FuseArray_TDI"), c.rows) << c.width;
        EXPECT_EQ(modeltest::FieldWidth(out, "FuseArray_TDI"), static_cast<int>(c.width));
    }
}

TEST(BitstreamModelSvpData, TagsCollectAcrossFramesAndSecuritySetsTheFlag)
{
    XFPBitstreamModel m;
    m.SetDevice(&WidthDevice(8));
    m.SetComment("header");
    AddComponent(m, "Usercode Frame", "Usercode", {0x80, 0x00}, "Usercode_TDI");
    AddComponent(m, "Other Frame", "Usercode", {0x01}, "Usercode_TDI");
    AddComponent(m, "Program Security Frame", "Command", {0xFF, 0xFF});
    SvpData out;
    ASSERT_TRUE(m.GetSvpData(out));
    EXPECT_EQ(modeltest::FieldWidth(out, "Usercode_TDI"), 24);
    EXPECT_EQ(FieldRows(out, "Usercode_TDI"), (std::vector<Bytes>{{0x80, 0x00, 0x01}}));
    EXPECT_EQ(out.GetSecurity(), 0);
    EXPECT_STREQ(out.GetComment(), "header\n");

    m.GetFrame("Program Security Frame")->GetComponent(0)->SetData(0x73, 1);
    SvpData secured;
    ASSERT_TRUE(m.GetSvpData(secured));
    EXPECT_EQ(secured.GetSecurity(), 1);
}

TEST(BitstreamModelSvpData, RefusalsAndTagging)
{
    XFPBitstreamModel m;
    AddComponent(m, "Data Frame", "Data", {1, 2}, "FuseArray_TDI");
    SvpData out;
    EXPECT_FALSE(m.GetSvpData(out)); // no device
    m.SetDevice(&WidthDevice(0));
    EXPECT_FALSE(m.GetSvpData(out)); // rows of no bits could take nothing

    EXPECT_FALSE(m.SetAllSVFPlusTag("NoSuchField", false));
    EXPECT_STREQ(m.GetFrame(0)->GetComponent(0)->GetSVFPlusTag(), "FuseArray_TDI");
    EXPECT_TRUE(m.SetAllSVFPlusTag("FuseArray_MASK", false));
    EXPECT_STREQ(m.GetFrame(0)->GetComponent(0)->GetSVFPlusTag(), "FuseArray_MASK");
}

// A Juvo2 model: the frames go to the main array of exactly N bytes, then to
// the extra array, rows of 128 bits.
XFPBitstreamModel Juvo2Model()
{
    XFPBitstreamModel m;
    m.SetDevice(&Device("JV-128"));
    m.SetOperation("Program");
    m.CreateModelTemplate();
    return m;
}

TEST(BitstreamModelSvpData, Juvo2LayoutFillsMainAndExtraArrays)
{
    // 1280 fuses, 256 of them extra: a main array of 128 bytes.
    XFPBitstreamModel m = Juvo2Model();
    Bytes body(40);
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<unsigned char>(i + 1);
    AddComponent(m, "Header Frame", "Preamble", {0xBD, 0xB3, 0xFF, 0xFF});
    AddComponent(m, "Verify ID Frame", "IDCode", {1, 2, 3, 4});
    AddComponent(m, "Usercode Frame", "Usercode", {0xCA, 0xFE, 0xBA, 0xBE});
    AddComponent(m, "Data Frame", "Data", body);
    SvpData out;
    ASSERT_TRUE(m.GetSvpData(out));
    const auto main = FieldRows(out, "FuseArray_TDI");
    ASSERT_EQ(main.size(), 8u);
    EXPECT_EQ(modeltest::FieldWidth(out, "FuseArray_TDI"), 128);
    EXPECT_EQ(FieldRows(out, "Usercode_TDI").front(), (Bytes{0x7D, 0x5D, 0x7F, 0x53}));
    EXPECT_EQ(FieldRows(out, "EFuseArray_TDI").size(), 2u);
    EXPECT_EQ(FieldRows(out, "ArchArray_TDI").front().size(), 10u);
    EXPECT_EQ(out.GetEndDataLoc(), 8 * (1280 / 8 - 48 - 0));

    // Frames that fill both arrays exactly leave no whole row behind.
    XFPBitstreamModel full = Juvo2Model();
    AddComponent(full, "Data Frame", "Data", Bytes(160, 0x11));
    SvpData none;
    EXPECT_FALSE(full.GetSvpData(none));
}

// An SRAM bitstream of the family is cut by its tags into rows of the
// device's data length, not laid out as the family's fuse array.
TEST(BitstreamModelSvpData, AJuvo2SramBitstreamIsCutByItsTags)
{
    XFPBitstreamModel m = Juvo2Model();
    Bytes body(32, 0x00);
    body[0] = 0x80;
    AddComponent(m, "Data Frame", "Data", body, "FuseArray_TDI");
    SvpData sram;
    ASSERT_TRUE(m.GetJuvo2_SRAM_SvpData(sram));
    Bytes first(16, 0x00);
    first[15] = 0x01;
    EXPECT_EQ(FieldRows(sram, "FuseArray_TDI"), (std::vector<Bytes>{first, Bytes(16, 0x00)}));
    EXPECT_TRUE(FieldRows(sram, "ArchArray_TDI").empty());
    EXPECT_TRUE(FieldRows(sram, "EFuseArray_TDI").empty());
    // The configuration conversion of the same model is the fixed layout.
    SvpData config;
    ASSERT_TRUE(m.GetSvpData(config));
    EXPECT_EQ(FieldRows(config, "ArchArray_TDI").size(), 1u);
}

TEST(BitstreamModelSvpData, Juvo2BlockRamFramesGoBehindTheFuseData)
{
    XFPBitstreamModel m = Juvo2Model();
    AddComponent(m, "Data Frame", "Data", Bytes(20, 0x22));
    AddComponent(m, "NOOP Frame", "Command", Bytes(9, 0xFF));
    AddComponent(m, "Write EBR Frame", "Data", Bytes(30, 0x33));
    SvpData out;
    ASSERT_TRUE(m.GetSvpData(out));
    // The NOOP in front of the EBR frames was cut to four bytes.
    EXPECT_EQ(m.GetFrame("NOOP Frame")->GetComponent(0)->GetByteSize(), 4);
    // 20 fuse bytes padded to a whole row (32): 128 bytes remain for the
    // block RAM; its 34 bytes follow, padded to the next whole row (80).
    EXPECT_EQ(out.GetEBRLoc(), 1280 - 8 * 128);
    EXPECT_EQ(out.GetEndDataLoc(), 8 * 80);
    const auto main = FieldRows(out, "FuseArray_TDI");
    ASSERT_EQ(main.size(), 5u);
    EXPECT_EQ(main[4][0], 0xFF);
    EXPECT_EQ(FieldRows(out, "EFuseArray_TDI").size(), 5u);
}

} // namespace
