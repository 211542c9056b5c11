/*
 * Feeds hand-made byte streams, files and fuse data to XFPObjectFactory and checks the return
 * codes, log text, frames and components that come out. Byte cases are put together with Cat,
 * Checked and NarvData and mostly go through Parse, which gathers code, log and model in one
 * value; fuse-data cases go through FromFuseData, which writes to a log the test keeps. Op picks
 * the factory call in both helpers. Several tests turn a built model back into bytes, change one
 * byte at a computed offset and parse again, so those offsets depend on the frame layout of the
 * device they name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/templates/XFPTemplate.h"
#include "bitstream/tests/BitstreamTestSupport.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

using Bytes = std::vector<unsigned char>;
using modeltest::Device;
using modeltest::Cat;

using modeltest::FieldRows;
using modeltest::TestLog;

// A frame body followed by its XOR checksum and the 0xFF separator.
Bytes Checked(const Bytes& body)
{
    // The XOR starts at zero, so {0x01, 0x02} becomes 0x01 0x02 0x03 0xFF. The separator is
    // appended after the sum and is not part of it.
    unsigned char x = 0;
    for (unsigned char b : body)
        x ^= b;
    return Cat({body, {x, 0xFF}});
}

// Picks between the configuration, readback and readback-mask builds. Parse and FromFuseData test
// for Program and Read and treat whatever is left as Mask, so a new enumerator needs its own
// branch in both.
enum class Op { Program, Read, Mask };

// Holds the outcome by value, so it stays usable after the log and the BLog of the call are gone.
// A refused stream gives rc -1, yet the model may still hold the frames that were read before the
// error.
struct Parsed {
    int rc;
    std::string log;
    XFPBitstreamModel model;
};

Parsed Parse(const char* device, const Bytes& bytes, Op op = Op::Program)
{
    // A new log for each call keeps the messages of one case away from the next. Tests that search
    // the text for a message rely on this.
    TestLog log;
    BLog blog(log.Name(), "a");
    Parsed p;
    DeviceInfo& d = Device(device);
    p.rc = op == Op::Program ? XFPObjectFactory::CreateConfigBitstreamModel(p.model, d, blog, bytes)
         : op == Op::Read    ? XFPObjectFactory::CreateReadBackBitstreamModel(p.model, d, blog, bytes)
                             : XFPObjectFactory::CreateReadBackMaskBitstreamModel(p.model, d, blog, bytes);
    // The text has to be taken here, because the log object ends with this function.
    p.log = log.Text();
    return p;
}

// ------------------------------------------------------------------- NARV

// NV-64: ID 0x0A0B0C0D, reversed 0xB030D050; the 24-bit ID bytes agree in
// their low 20 bits.
const Bytes kNarvHeader = {0xFF, 0xF2, 0x00, 0x12, 0x34, 0xFF};
// The last three bytes carry the ID: 0x00D050 has the low 20 bits 0x0D050, the same as 0xB030D050.
// Because Checked computes the checksum, the variants with another ID byte still have a matching
// checksum, and their result depends on the ID comparison alone.
const Bytes kNarvID = Checked({0x5F, 0xFF, 1, 2, 3, 4, 5, 0x00, 0xD0, 0x50});
const Bytes kNarvTail = {0x3F, 0x00, 0xAA, 0xBB, 0xFF, 0xFF, 0xFF, 0xFF};

// The lead byte is under the checksum as well. With an even n the equal fill bytes cancel out and
// the checksum equals the lead, so NarvData(0x40, 8, 0x5A) ends in 0x40 0xFF.
Bytes NarvData(unsigned char lead, std::size_t n, unsigned char fill)
{
    Bytes body = {lead};
    body.insert(body.end(), n, fill);
    return Checked(body);
}

TEST(Narv, FrameStreamCases)
{
    // A section opened by 0xF2 0xFF, one checked header of two bytes, then two data frames. Their
    // lead bytes differ, 0x40 and 0x41, and both are accepted.
    const Bytes fpga = Cat({{0xF2, 0xFF}, Checked({0x01, 0x02}), NarvData(0x40, 8, 0x5A), NarvData(0x41, 8, 0x00)});
    // rc is compared exactly, while message only has to occur somewhere in the log. Accepted
    // streams have a null message and skip the text check.
    struct Case {
        const char* name;
        Bytes bytes;
        int rc;
        const char* message;
    };
    // In the ZELQ cases the upper nibble of the first command byte is the transfer size. 0x12 goes
    // with six data bytes; 0x02 goes with four, the last of which is padding and must be zero, so
    // 1, 2, 3, 7 is refused for the 7; 0x32 gives size 3, which is invalid. A new case must keep
    // command byte and data length in step.
    const Case cases[] = {
        {"FPGA section", Cat({kNarvHeader, kNarvID, fpga, kNarvTail}), 0, nullptr},
        {"no dummy byte", Cat({{0xF4, 0, 0, 0, 1, 0xFF}, kNarvID, fpga, kNarvTail}), 0, nullptr},
        {"ZELQ words", Cat({kNarvHeader, kNarvID, {0xF4, 0xFF}, Checked({0x12, 0, 0}), NarvData(0x40, 6, 1),
                            Checked({0x02, 0, 0}), NarvData(0x40, 4, 0), {0x3F, 0, 0, 1, 2}, Bytes(4, 0xFF)}),
         0, nullptr},
        {"ZELQ padding", Cat({kNarvHeader, kNarvID, {0xF4, 0xFF}, Checked({0x02, 0, 0}), Checked({0x40, 1, 2, 3, 7})}), -1,
         "ZELQ padding byte 0x07 must be 0x00.\n"},
        {"ZELQ size 3", Cat({kNarvHeader, kNarvID, {0xF4, 0xFF}, Checked({0x32, 0, 0}), {0x40}}), -1,
         "The byte 0x03 is an invalid ZELQ transfer size.\n"},
        {"post amble first", Cat({kNarvHeader, kNarvID, {0x3F}}), -1, "The byte 0x3F is an invalid or misplaced.\n"},
        {"no post amble", Cat({kNarvHeader, kNarvID, fpga}), -1, "End of bitstream.\n"},
        {"data checksum", Cat({kNarvHeader, kNarvID, {0xF2, 0xFF}, Checked({0x01, 0x02}), NarvData(0x40, 8, 1),
                               {0x40, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0xFF}}),
         -1, "Bitstream error at: Data Frame 1, Checksum\nExpected: 0x00\nActual:   0x48\n"},
        {"ID top bits differ", Cat({kNarvHeader, Checked({0x5F, 0xFF, 1, 2, 3, 4, 5, 0xF0, 0xD0, 0x50}), fpga, kNarvTail}),
         0, nullptr},
        {"wrong ID", Cat({kNarvHeader, Checked({0x5F, 0xFF, 1, 2, 3, 4, 5, 0x01, 0xD0, 0x50})}), -1,
         "Bitstream error at: Verify ID Frame, IDCode\nExpected: 0xB030D050\nActual:   0x0001D050\nMask:     0xFFF00000\n"},
    };
    // In the data checksum case "Expected" is the byte stored in the stream and "Actual" the
    // computed one: 1 to 8 XOR to 0x08, and with the lead 0x40 that gives 0x48. Frame numbers
    // count from zero, so Data Frame 1 is the second. In the wrong ID case the printed mask marks
    // the bits left out of the comparison.
    for (const Case& c : cases) {
        const Parsed p = Parse("NV-64", c.bytes);
        EXPECT_EQ(p.rc, c.rc) << c.name << "\n" << p.log;
        if (c.message != nullptr) {
            EXPECT_NE(p.log.find(c.message), std::string::npos) << c.name << "\n" << p.log;
        }
    }
    // This stream starts directly with 0xF4, but the model still reports a dummy byte of 0xFF, so
    // the component is filled in without input. The length field after 0xF4 has four bytes, one
    // more than lies between 0xF2 and the separator in kNarvHeader.
    const Parsed f4 = Parse("NV-64", Cat({{0xF4, 0, 0, 0, 1, 0xFF}, kNarvID, fpga, kNarvTail}));
    EXPECT_EQ(f4.model.GetComponent("Header Frame", "Dummy", true)->GetData(), (Bytes{0xFF}));
    EXPECT_EQ(f4.model.GetComponent("Header Frame", "Bitstream Length", true)->GetByteSize(), 4);
}

TEST(Narv, ModelsTagEveryByteAsFuseData)
{
    const Bytes stream = Cat({kNarvHeader, kNarvID, {0xF2, 0xFF}, Checked({0x01, 0x02}), NarvData(0x40, 8, 0x5A), kNarvTail});
    const Parsed p = Parse("NV-64", stream);
    ASSERT_EQ(p.rc, 0) << p.log;
    SvpData data;
    // The fuse data is taken from a copy, so the check also shows that the tags on the components
    // survive copying a model.
    XFPBitstreamModel copy(p.model);
    ASSERT_TRUE(copy.GetSvpData(data));
    Bytes all;
    // Rows come out in reversed order compared with the stream. Reversing each row and appending
    // the results in row order restores the stream from front to back.
    for (const Bytes& row : FieldRows(data, "FuseArray_TDI")) {
        const Bytes r = xfp::ReversedBytes(row);
        all.insert(all.end(), r.begin(), r.end());
    }
    // Cuts off what the last row holds beyond the stream. Should the rows hold too little, resize
    // adds zeros instead, and the comparison still fails because the stream ends in 0xFF.
    all.resize(stream.size());
    EXPECT_EQ(all, stream);
    // Not from fuse data.
    TestLog log;
    BLog blog(log.Name(), "a");
    XFPBitstreamModel none;
    // The fuse data just produced from a NARV model is refused as a source for a new one, so for
    // this device the conversion works in one direction only.
    EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(none, Device("NV-64"), blog, data), -1);
}

TEST(Narv, RamAddressFramesOfNarvAndVondra)
{
    // Checked({0x01}) yields 0x01 0x01 0xFF: a header of one byte, its checksum and the separator.
    // The same section for Vondra needs a second header byte ahead of the checksum.
    const Bytes ram = Cat({{0xF1, 0xFF}, Checked({0x01}), {0x3F, 0, 0}});
    const Parsed narv = Parse("NV-64", Cat({kNarvHeader, kNarvID, ram, Bytes(4, 0xFF)}));
    ASSERT_EQ(narv.rc, 0) << narv.log;
    EXPECT_EQ(narv.model.GetComponent("RAM Address Frame", "Header", true)->GetByteSize(), 1);
    // Vondra reads one more header byte: VD-64 (0x0D0C0B0A, reversed 0x50D030B0).
    const Bytes vondraID = Checked({0x5F, 0xFF, 0, 0, 0, 0, 0, 0x00, 0x30, 0xB0});
    // With the extra byte the frame reads 0x01 0x07 0x06 0xFF. The ID frame passes because
    // 0x0030B0 and 0x50D030B0 share the low 20 bits 0x030B0.
    const Parsed vondra = Parse("VD-64", Cat({kNarvHeader, vondraID, {0xF1, 0xFF}, Checked({0x01, 0x07}), {0x3F, 0, 0},
                                              Bytes(4, 0xFF)}));
    ASSERT_EQ(vondra.rc, 0) << vondra.log;
    EXPECT_EQ(vondra.model.GetComponent("RAM Address Frame", "Header", true)->GetByteSize(), 2);
}

TEST(Narv, Narv2BodyRunsToItsStopSequence)
{
    // This ID-like frame opens with 0x47 and ends in 0xFF with no checksum in between, so it is
    // written out by hand and not through Checked.
    const Bytes head = Cat({kNarvHeader, {0x47, 0xFF, 1, 2, 3, 4, 5, 9, 9, 9, 0xFF}});
    struct Case {
        Bytes body;
        Bytes data;
    };
    // The body ends at 0xFF 0x27 0xFF, where the first 0xFF still belongs to the data and 0x27
    // 0xFF become the stop bytes. In the second case 0xFF 0x27 0x00 does not stop it. In the third
    // the full sequence already stands at the start and stays data; the split falls at the one
    // that ends the stream.
    const Case cases[] = {
        {{0x10, 0x12, 0xFF, 0x27, 0xFF}, {0x10, 0x12, 0xFF}},
        {{0xFF, 0x27, 0x00, 0xFF, 0x27, 0xFF}, {0xFF, 0x27, 0x00, 0xFF}},
        {{0xFF, 0x27, 0xFF, 0x31, 0xFF, 0x27, 0xFF}, {0xFF, 0x27, 0xFF, 0x31, 0xFF}},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse("NV2-64", Cat({head, c.body}));
        ASSERT_EQ(p.rc, 0) << p.log;
        EXPECT_EQ(p.model.GetComponent("RAM Data Frame", "Data", true)->GetData(), c.data);
        EXPECT_EQ(p.model.GetComponent("Program Done Frame", "Stop Bytes", true)->GetData(), (Bytes{0x27, 0xFF}));
    }
    // With the closing 0xFF gone, the sequence is incomplete and the stream is refused.
    EXPECT_EQ(Parse("NV2-64", Cat({head, {0x10, 0xFF, 0x27}})).rc, -1);
}

// ----------------------------------------------------- Vondra read, unknown

TEST(Vondra, ReadbackFramesOfTenBytes)
{
    // 25 bytes split into frames of 10, 10 and 5.
    const Parsed p25 = Parse("VD-64", Bytes(25, 0x11), Op::Read);
    ASSERT_EQ(p25.rc, 0);
    ASSERT_EQ(p25.model.GetFrameCount(), 3);
    EXPECT_EQ(p25.model.GetFrame(2)->GetByteSize(), 5);
    // 20 bytes also give three frames, the last of them empty. Code that walks these frames has to
    // cope with a final frame of size zero.
    const Parsed p20 = Parse("VD-64", Bytes(20, 0x11), Op::Read);
    ASSERT_EQ(p20.model.GetFrameCount(), 3);
    EXPECT_EQ(p20.model.GetFrame(2)->GetByteSize(), 0);
    EXPECT_STREQ(p20.model.GetFrame(0)->GetComponent(0)->GetSVFPlusTag(), "FuseArray_TDO");

    TestLog log;
    BLog blog(log.Name(), "a");
    SvpData empty;
    XFPBitstreamModel model;
    // Fuse data with no fields is refused, and the log names the field that a readback build looks
    // for first here, FuseArray_TDO.
    EXPECT_EQ(XFPObjectFactory::CreateReadBackBitstreamModel(model, Device("VD-64"), blog, empty), -1);
    EXPECT_TRUE(log.Contains("ISC data file is missing the following field: FuseArray_TDO.\n"));

    // A file's comment becomes 0xFF bytes of its length.
    const std::string file = log.Dir().Path("r.rbk");
    // The comment runs from the 0x00 through the 0xFE, so its length is 1 + 10 + 1 = 12, and the
    // three bytes of 0x22 are the data. The model keeps the length of the comment but not its
    // text.
    modeltest::WriteBytes(file, Cat({{0x00}, Bytes(10, 0x41), {0xFE}, Bytes(3, 0x22)}));
    XFPBitstreamModel fromFile;
    ASSERT_EQ(XFPObjectFactory::CreateReadBackBitstreamModel(fromFile, Device("VD-64"), blog, file.c_str()), 0);
    EXPECT_EQ(fromFile.GetVerbatimComment(), Bytes(12, 0xFF));
    EXPECT_EQ(fromFile.GetFrame(0)->GetComponent(0)->GetData(), Bytes(3, 0x22));
}

TEST(Vondra, MaskFramesCheckLeadAndChecksum)
{
    // One row is 0x40, eight bytes of 0x0F, the checksum 0x40 and 0xFF, eleven bytes in total.
    // Four of them back to back give four fuse data frames with no header or trailer around them.
    const Bytes row = NarvData(0x40, 8, 0x0F);
    Bytes stream;
    for (int i = 0; i < 4; ++i)
        stream.insert(stream.end(), row.begin(), row.end());
    const Parsed p = Parse("VD-64", stream, Op::Mask);
    ASSERT_EQ(p.rc, 0) << p.log;
    EXPECT_STREQ(p.model.GetTemplateType(), "Vondra Template");
    EXPECT_EQ(p.model.GetFuseDataFrameCount(), 4);
    EXPECT_STREQ(p.model.GetFrame(3)->GetComponent(0)->GetSVFPlusTag(), "FuseArray_MASK");
    // The change touches the lead byte and, through it, the checksum: the stored 0x40 no longer
    // matches the computed 0x80.
    stream[0] = 0x80;
    EXPECT_EQ(Parse("VD-64", stream, Op::Mask).rc, -1);
}

TEST(Unknown, KeepsTheDataOfAFileInOneFrame)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    const std::string file = log.Dir().Path("x.bit");
    // The comment here is 0xAB, eleven blanks and 0xFD, 13 bytes, which leaves 1, 2, 3 for the
    // dummy frame.
    modeltest::WriteBytes(file, Cat({{0xAB}, Bytes(11, 0x20), {0xFD}, {1, 2, 3}}));
    for (const char* op : {"Program", "Anything"}) {
        XFPBitstreamModel model;
        // Operation and device are set before CreateModelTemplate, which takes no arguments and
        // has just the model to choose a template from. The same frame results for a known
        // operation name and for an arbitrary one.
        model.SetOperation(op);
        model.SetDevice(&Device("UK-1"));
        ASSERT_NE(model.CreateModelTemplate(), nullptr) << op;
        ASSERT_EQ(model.GetModelTemplate()->BuildModel(model, file.c_str()), 0);
        EXPECT_EQ(model.GetComponent("Dummy Frame", "Dummy", true)->GetData(), (Bytes{1, 2, 3}));
        EXPECT_EQ(model.GetVerbatimComment(), Bytes(13, 0xFF));
        // The device set above is no longer attached once the model is built, so callers cannot
        // count on GetDevice for such a model.
        EXPECT_EQ(model.GetDevice(), nullptr);
    }
    XFPBitstreamModel bytes;
    // The two bytes come from memory and not from a file, and for this device that build is
    // refused.
    EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(bytes, Device("UK-1"), blog, Bytes{1, 2}), -1);
}

// ------------------------------------------------------- readback layouts

XFPBitstreamModel FromFuseData(const char* device, Op op, SvpData& data, TestLog& log, int* rc)
{
    // The log belongs to the caller, so its text can still be searched after the return, and
    // messages of several calls collect in it. The result code travels through rc because the
    // return value is the model, which comes back after a failure too.
    BLog blog(log.Name(), "a");
    XFPBitstreamModel model;
    DeviceInfo& d = Device(device);
    *rc = op == Op::Program ? XFPObjectFactory::CreateConfigBitstreamModel(model, d, blog, data)
        : op == Op::Read    ? XFPObjectFactory::CreateReadBackBitstreamModel(model, d, blog, data)
                            : XFPObjectFactory::CreateReadBackMaskBitstreamModel(model, d, blog, data);
    return model;
}

TEST(ReadBack, LayoutsOfReadbackAndMask)
{
    TestLog log;
    auto data = modeltest::FuseDataFor(Device("RV-60"), 3);
    int rc = 0;
    XFPBitstreamModel read = FromFuseData("RV-60", Op::Read, *data, log, &rc);
    ASSERT_EQ(rc, 0) << log.Text();
    // Six rows give six data frames, and the readback layout puts five other frames around them,
    // closing with the End Frame. The mask layout further down has four others and closes with the
    // Usercode Frame.
    EXPECT_EQ(read.GetFrameCount(), 5 + 6);
    EXPECT_STREQ(read.GetFrame(read.GetFrameCount() - 1)->GetFrameName(), "End Frame");
    // 60-bit rows: the data of a fuse-data build is shifted right by 4 bits.
    const Bytes first = read.GetFuseDataFrame(0)->GetComponent("Data", false)->GetData();
    // 60 bits need eight bytes, which hold 64 bits, so the four spare bits are the upper half of
    // the first byte and read as zero.
    EXPECT_EQ(first[0] & 0xF0, 0);
    XFPBitstreamModel mask = FromFuseData("RV-60", Op::Mask, *data, log, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(mask.GetFrameCount(), 4 + 6);
    EXPECT_STREQ(mask.GetFrame(mask.GetFrameCount() - 1)->GetFrameName(), "Usercode Frame");
    // The mask has zeros for the whole terminator, while a readback expects 0xFF there. The ID
    // mask in the next check ends in four zero bits.
    EXPECT_EQ(mask.GetComponent("Padding Frame", "Terminator", true)->GetData(), Bytes(20, 0x00));
    EXPECT_EQ(mask.GetComponent("Verify ID Frame", "IDCode", true)->GetData(), (Bytes{0xFF, 0xFF, 0xFF, 0xF0}));

    // Read from bytes: a terminator byte 0xFE fails there; a vector that stops
    // inside the last data component keeps the frames before.
    Bytes bytes = modeltest::ModelBytes(read);
    const Parsed ok = Parse("RV-60", bytes, Op::Read);
    EXPECT_EQ(ok.rc, 0) << ok.log;
    Bytes bad = bytes;
    // Index 13 lies inside the terminator of the padding frame, as the message below confirms. The
    // copy is changed and not the original, because the intact bytes are needed again for the
    // shortened stream.
    bad[8 + 5] = 0xFE;
    const Parsed failed = Parse("RV-60", bad, Op::Read);
    EXPECT_EQ(failed.rc, -1);
    EXPECT_NE(failed.log.find("Bitstream error at: Padding Frame, Terminator\nExpected: 0xFF\nActual:   0xFE\n"),
              std::string::npos);
    // Dropping ten bytes makes the parse fail, but the model is not emptied: six fuse data frames
    // are still in it. A caller has to look at rc and not at the frame count.
    const Parsed cut = Parse("RV-60", Bytes(bytes.begin(), bytes.end() - 10), Op::Read);
    EXPECT_EQ(cut.rc, -1);
    EXPECT_NE(cut.log.find("End of bitstream.\n"), std::string::npos);
    EXPECT_EQ(cut.model.GetFuseDataFrameCount(), 6);
}

TEST(ReadBack, FuseDataRefusals)
{
    TestLog log;
    int rc = 0;
    auto short_ = modeltest::FuseDataFor(Device("RV-8"), 3);
    // The old field is deleted first, so that the replacement is the only one of its name. It has
    // seven rows, one fewer than the device expects.
    short_->DeleteDataField("FuseArray_TDO");
    modeltest::AddField(*short_, "FuseArray_TDO", 64, modeltest::RandomRows(7, 64, 1));
    XFPBitstreamModel m1 = FromFuseData("RV-8", Op::Read, *short_, log, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(log.Contains("Expected row size: 8\nActual row size:   7\n"));
    // The row count is refused before a data frame reaches the model, unlike the parse of a
    // shortened byte stream, which keeps what it has read.
    EXPECT_EQ(m1.GetFuseDataFrameCount(), 0);

    auto noRow = modeltest::FuseDataFor(Device("RV-8"), 3);
    noRow->DeleteDataField("Usercode_TDO");
    // The field exists but has no row. That is reported in the same words as a field that is
    // absent.
    noRow->AddDataField()->SetFieldName("Usercode_TDO");
    FromFuseData("RV-8", Op::Read, *noRow, log, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(log.Contains("ISC data file is missing the following field: Usercode_TDO.\n"));

    // Without "Control_Register_0_TDO" the Ferrik readback takes the
    // configuration's control-register command.
    auto noRegister = modeltest::FuseDataFor(Device("FK-8"), 3);
    noRegister->DeleteDataField("Control_Register_0_TDO");
    XFPBitstreamModel ferrik = FromFuseData("FK-8", Op::Read, *noRegister, log, &rc);
    ASSERT_EQ(rc, 0);
    Bytes cr0;
    // The frame is compared as one run of bytes, so the check does not depend on how the command
    // is divided into components.
    for (const auto& c : ferrik.GetFrame("Control Register 0 Frame")->GetComponentModel())
        cr0.insert(cr0.end(), c->GetData().begin(), c->GetData().end());
    EXPECT_EQ(cr0, (Bytes{0xC4, 0, 0, 0, 0, 0, 0, 0}));
    // The Rovip readback needs the field.
    FromFuseData("RV-8", Op::Read, *noRegister, log, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(log.Contains("ISC data file is missing the following field: Control_Register_0_TDO.\n"));
}

TEST(ReadBack, Juvo2ReadbackIsAFerrikModel)
{
    TestLog log;
    auto data = modeltest::FuseDataFor(Device("JV-128"), 3);
    int rc = 0;
    XFPBitstreamModel model = FromFuseData("JV-128", Op::Read, *data, log, &rc);
    ASSERT_EQ(rc, 0) << log.Text();
    EXPECT_STREQ(model.GetTemplateType(), "Ferrik Template");
}

// -------------------------------------------------------- Rubo and Glimbo

std::vector<std::pair<const char*, const char*>> kRowFamilies = {{"RB-48", "RUBO1 Template"}, {"GL-64", "Glimbo Template"}};

TEST(RowFormat, TrailerCrcIsTheCrc16OfStartToStop)
{
    for (const char* name : {"RB-48", "RB-44", "GL-64", "GL-36"}) {
        SCOPED_TRACE(name);
        TestLog log;
        // The rows come from generated fuse data, so the expected CRC cannot be a constant; it is
        // worked out below from the components of the built model.
        auto data = modeltest::FuseDataFor(Device(name), 8);
        int rc = 0;
        XFPBitstreamModel model = FromFuseData(name, Op::Program, *data, log, &rc);
        ASSERT_EQ(rc, 0) << log.Text();
        Bytes covered;
        // Turns true at the component "Start CRC" and stays true across the following frames. That
        // component is itself covered; just the CRC and the post amble are left out.
        bool inside = false;
        for (const auto& f : model.GetFrameModel()) {
            for (const auto& c : f->GetComponentModel()) {
                inside = inside || std::string(c->GetComponentName()) == "Start CRC";
                if (inside && std::string(c->GetComponentName()) != "CRC" && std::string(c->GetComponentName()) != "Post Amble")
                    covered.insert(covered.end(), c->GetData().begin(), c->GetData().end());
            }
        }
        // The CRC is computed by a helper of the tests over the collected bytes. The trailer
        // stores it with the high byte first.
        const unsigned short crc = modeltest::BitSerialCrc16(covered);
        EXPECT_EQ(model.GetComponent("Trailer Frame", "CRC", true)->GetData(),
                  (Bytes{static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)}));
        // Its bytes build again; a changed data byte fails the trailer CRC,
        // a changed post amble byte its own comparison.
        Bytes bytes = modeltest::ModelBytes(model);
        EXPECT_EQ(Parse(name, bytes).rc, 0);
        Bytes data1 = bytes;
        // Skips 16 header bytes, the lead byte of the first data frame and two data bytes.
        // Flipping one bit leaves the framing intact, so the stream is read up to the trailer and
        // fails there on the CRC.
        data1[16 + 1 + 2] ^= 0x01; // a byte of the first row
        const Parsed crcFail = Parse(name, data1);
        EXPECT_NE(crcFail.log.find("CRC error at trailer frame:\n"), std::string::npos) << crcFail.log;
        Bytes post = bytes;
        // The last byte of the stream belongs to the post amble, which the CRC does not cover, so
        // the error is about the post amble and not the CRC.
        post.back() = 0x00;
        const Parsed postFail = Parse(name, post);
        EXPECT_NE(postFail.log.find("Bitstream error at: Trailer Frame, Post Amble\n"), std::string::npos);
    }
}

TEST(RowFormat, ByteCases)
{
    TestLog log;
    auto data = modeltest::FuseDataFor(Device("RB-48"), 8);
    int rc = 0;
    const Bytes bytes = modeltest::ModelBytes(FromFuseData("RB-48", Op::Program, *data, log, &rc));
    Bytes preamble = bytes;
    // Index 9 is the preamble byte 0xA7; a difference of one bit is enough for a refusal.
    preamble[9] = 0xA6;
    EXPECT_NE(Parse("RB-48", preamble).log.find("Bitstream error at: Header Frame, Preamble\nExpected: 0xA7\nActual:   0xA6\n"),
              std::string::npos);
    // The third data frame's stop bytes: 16 header bytes, frames of 1 + 6 + 12.
    Bytes stop = bytes;
    // 16 + 2 * 19 = 54 is where the third frame starts, one lead byte and six data bytes follow,
    // so index 61 is the first stop byte. The message says Data Frame 2 because it counts from
    // zero.
    stop[16 + 2 * 19 + 1 + 6] = 0x7F;
    EXPECT_NE(Parse("RB-48", stop).log.find("Bitstream error at: Data Frame 2, Stop Bytes\nExpected: 0xFF\nActual:   0x7F\n"),
              std::string::npos);

    // Fill bytes: none for 32-bit rows, one for 48-bit rows.
    auto small = modeltest::FuseDataFor(Device("RB-32"), 8);
    XFPBitstreamModel rb32 = FromFuseData("RB-32", Op::Program, *small, log, &rc);
    // With nothing to fill, the component is absent and not empty, so code that asks for it must
    // be ready for a null pointer.
    EXPECT_EQ(rb32.GetComponent("End Fuse Data Frame", "Fill Bytes", true), nullptr);
    XFPBitstreamModel rb48 = FromFuseData("RB-48", Op::Program, *data, log, &rc);
    EXPECT_EQ(rb48.GetComponent("End Fuse Data Frame", "Fill Bytes", true)->GetByteSize(), 1);
}

TEST(RowFormat, MasksFromFuseData)
{
    TestLog log;
    auto data = modeltest::FuseDataFor(Device("RB-44"), 8);
    int rc = 0;
    XFPBitstreamModel mask = FromFuseData("RB-44", Op::Mask, *data, log, &rc);
    ASSERT_EQ(rc, 0);
    // The mask model reports an empty template type, so this name cannot be used to recognise the
    // family of such a mask.
    EXPECT_STREQ(mask.GetTemplateType(), "");
    // 44 bits take six bytes. In the mask the four spare bits are set like the rest, whereas the
    // readback below has zeros in them.
    EXPECT_EQ(mask.GetFuseDataFrame(0)->GetComponent("Data", false)->GetData(), Bytes(6, 0xFF));
    EXPECT_EQ(mask.GetComponent("End Fuse Data Frame", "Done", true)->GetData(), (Bytes{0xC0}));
    XFPBitstreamModel read = FromFuseData("RB-44", Op::Read, *data, log, &rc);
    EXPECT_EQ(read.GetFuseDataFrame(0)->GetComponent("Data", false)->GetByte(0) & 0xF0, 0);

    Bytes bytes = modeltest::ModelBytes(mask);
    // Index 15 + 57 + 1 = 73: 15 bytes ahead of the rows, three frames of 19 and one more byte.
    // The part before the rows is one byte shorter than the 16 used for the configuration streams.
    bytes[15 + 3 * (1 + 6 + 12) + 1] = 0xFE; // a usercode byte
    const Parsed p = Parse("RB-44", bytes, Op::Mask);
    EXPECT_NE(p.log.find("Bitstream error at: End Fuse Data Frame, Usercode\n"), std::string::npos) << p.log;

    // The three builds depend on FuseArray_TDI, even readback and mask. rc is checked in each
    // round; the message is looked up once afterwards, in the log they share.
    for (Op op : {Op::Program, Op::Read, Op::Mask}) {
        auto none = modeltest::FuseDataFor(Device("GL-64"), 1);
        none->DeleteDataField("FuseArray_TDI");
        FromFuseData("GL-64", op, *none, log, &rc);
        EXPECT_EQ(rc, -1);
    }
    EXPECT_TRUE(log.Contains("ISC data file is missing the following field: FuseArray_TDI.\n"));
}

// ------------------------------------------------------------------ Juvo2

TEST(Juvo2, FuseDataCarriesTheCommandStream)
{
    // Rows of 128 bits: the stream's bytes, each row's bits reversed.
    const Bytes stream = {0xFF, 0xFF, 0xBD, 0xB3, 0xFF, 0xFF, 0x46, 0x00, 0x00, 0x00, 0x82, 0x00, 0x00, 0x01};
    // The stream ends with 0x82 0x00 0x00 0x01, a write of one row, so exactly one row of 16 bytes
    // follows before the next command, 0x5E. The 34 bytes are then filled with 0xFF to 64, because
    // the loop below cuts rows of 16 and would run past the end on any size that is not a
    // multiple.
    Bytes body = stream;
    body.insert(body.end(), 16, 0x3C);
    body.insert(body.end(), {0x5E, 0x00, 0x00, 0x00});
    body.resize(64, 0xFF);
    std::vector<Bytes> rows;
    for (std::size_t i = 0; i < body.size(); i += 16)
        rows.push_back(xfp::ReversedBytes(Bytes(body.begin() + static_cast<std::ptrdiff_t>(i),
                                                body.begin() + static_cast<std::ptrdiff_t>(i + 16))));
    SvpData data;
    modeltest::AddField(data, "FuseArray_TDI", 128, rows);
    TestLog log;
    int rc = 0;
    XFPBitstreamModel missing = FromFuseData("JV-128", Op::Program, data, log, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(log.Contains("ISC data file is missing the following field: EFuseArray_TDI.\n"));
    // The field has no rows, and its presence alone is enough. This differs from Usercode_TDO in
    // the Rovip readback, where a field without rows counts as missing.
    modeltest::AddField(data, "EFuseArray_TDI", 128, {});
    XFPBitstreamModel model = FromFuseData("JV-128", Op::Program, data, log, &rc);
    ASSERT_EQ(rc, 0) << log.Text();
    EXPECT_EQ(model.GetFuseDataFrame(0)->GetComponent("Data", false)->GetData(), Bytes(16, 0x3C));
    // A verify-ID frame was added where a Store Compress frame would stand:
    // in front of the reset-address frame here.
    for (int i = 0; i + 1 < model.GetFrameCount(); ++i) {
        if (std::string(model.GetFrame(i)->GetFrameName()) == "Verify ID Frame") {
            EXPECT_STREQ(model.GetFrame(i + 1)->GetFrameName(), "Reset Address Frame");
        }
    }
    EXPECT_NE(model.GetFrame("Verify ID Frame"), nullptr);
    EXPECT_STREQ(model.GetFrame(model.GetFrameCount() - 1)->GetFrameName(), "End Frame");
}

TEST(Juvo2, CountsAndNoops)
{
    const Bytes head = {0xFF, 0xBD, 0xB3, 0xFF, 0xFF};
    // A write increment of no rows and one CRC: only the write-CRC frame.
    Bytes empty = head;
    // The count in the last bytes is zero while 0xC0 asks for a CRC. The CRC is taken over these
    // four command bytes and follows them high byte first.
    empty.insert(empty.end(), {0x82, 0xC0, 0x00, 0x00});
    const unsigned short crc = modeltest::BitSerialCrc16({0x82, 0xC0, 0x00, 0x00});
    empty.insert(empty.end(), {static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)});
    const Parsed p = Parse("JV-128", empty);
    ASSERT_EQ(p.rc, 0) << p.log;
    EXPECT_EQ(p.model.GetFuseDataFrameCount(), 0);
    EXPECT_NE(p.model.GetFrame("Write CRC Frame"), nullptr);
    // A PCS count of 0x80 reads 128 bytes (unsigned), so a short stream ends.
    Bytes pcs = head;
    // The count byte announces 128 bytes and a single one follows, so the read hits the end of the
    // stream.
    pcs.insert(pcs.end(), {0x72, 0x00, 0x00, 0x80, 0x01});
    const Parsed cut = Parse("JV-128", pcs);
    EXPECT_EQ(cut.rc, -1);
    EXPECT_NE(cut.log.find("End of bitstream.\n"), std::string::npos);
    // NOOP bytes: verify ID, security, SED, then one NOOP frame.
    Bytes noops = head;
    // 22 bytes of 0xFF: the first 8, 4 and 8 are consumed by the three fixed frames, and the
    // remaining 2 end up together in one NOOP frame.
    noops.insert(noops.end(), 8 + 4 + 8 + 2, 0xFF);
    const Parsed n = Parse("JV-128", noops);
    ASSERT_EQ(n.rc, 0) << n.log;
    EXPECT_EQ(n.model.GetComponent("NOOP Frame", "Command", true)->GetByteSize(), 2);
    EXPECT_NE(n.model.GetFrame("SED Address Frame"), nullptr);
}

} // namespace
