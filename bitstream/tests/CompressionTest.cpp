#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/tests/BitstreamTestSupport.h"
#include "bitstream/templates/XFPTemplateJuvo2Config.h"
#include "bitstream/templates/XFPTemplateRovip3Config.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Rows = std::vector<Bytes>;
using modeltest::Device;
const auto Crc = modeltest::CrcBytes;

using modeltest::FieldRows;
using modeltest::StructuredData;
using modeltest::StructuredRows;
using modeltest::TestLog;
using modeltest::VondraStream;

// Fuse data -> compressed .bit -> model from the file -> fuse data.
TEST(Compression, CompressedFilesExpandToTheirRows)
{
    for (const char* name : {"RV-1024", "RV-1020", "RV2-1024", "RV2-1020", "RV3-1024", "RV3-1020"}) {
        for (unsigned seed : {1u, 2u}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(seed));
            TestLog log;
            DeviceInfo& device = Device(name);
            auto input = StructuredData(name, seed);
            const std::string out = log.Dir().Path("c.bit");
            ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, *input, log.Name(), "Bitstream Binary", out.c_str(),
                                                              "1.0", "Program", false, eCompressOn, eSecureLeave,
                                                              eIgnoreIDLeave, nullptr, nullptr),
                      0)
                << log.Text();
            EXPECT_TRUE(log.Contains("Bitstream compression ratio: "));
            BLog blog(log.Name(), "a");
            XFPBitstreamModel model;
            ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, device, blog, out.c_str()), 0) << log.Text();
            ASSERT_TRUE(model.IsCompressed());
            XFPBitstreamModel expanded(model);
            ASSERT_EQ(expanded.Compress(eCompressOff, true), 0) << log.Text();
            EXPECT_FALSE(expanded.IsCompressed());
            SvpData back;
            ASSERT_TRUE(model.GetSvpData(back)) << log.Text();
            EXPECT_EQ(FieldRows(back, "FuseArray_TDI"), FieldRows(*input, "FuseArray_TDI"));
            EXPECT_EQ(FieldRows(back, "Usercode_TDI"), FieldRows(*input, "Usercode_TDI"));
        }
    }
}

TEST(Compression, NoGainIsRefusedAndLeavesTheModel)
{
    for (const char* name : {"RV-8", "RV3-16"}) {
        SCOPED_TRACE(name);
        TestLog log;
        BLog blog(log.Name(), "a");
        auto data = modeltest::FuseDataFor(Device(name), 4); // random rows
        XFPBitstreamModel model;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device(name), blog, *data), 0);
        const Bytes before = modeltest::ModelBytes(model);
        EXPECT_EQ(model.Compress(eCompressOn, true), -11);
        EXPECT_TRUE(log.Contains("Compression Ratio is negative.  File will not be generated.\n"));
        EXPECT_EQ(modeltest::ModelBytes(model), before);
        EXPECT_FALSE(model.IsCompressed());
        EXPECT_EQ(model.Compress(eCompressOff, true), 0);
        EXPECT_TRUE(log.Contains("Bitstream is already uncompressed.\n"));
    }
}

TEST(Compression, Rovip3CodeTableByFallingCount)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    XFPTemplateRovip3Config t(blog, Device("RV3-16"));
    int counts[256] = {};
    counts[0x00] = 100;
    counts[0x55] = 10;
    counts[0xAA] = 10;
    counts[0x12] = 1;
    t.BuildCodeMap(counts);
    EXPECT_EQ(t.GetCodeMap().at(0x00), 1);
    EXPECT_EQ(t.GetCodeMap().at(0x55), 2);
    EXPECT_EQ(t.GetCodeMap().at(0xAA), 3);
    EXPECT_EQ(t.GetCodeMap().at(0x12), 4);
    EXPECT_EQ(t.GetDecodeMap().at(5), 0x00);
    EXPECT_EQ(t.GetDecodeMap().at(14), 0x00);
    const Bytes codes = {0x55, 0xAA, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(t.GetCompressionCodes(), codes);
}

TEST(Compression, Rovip3ExpansionWithoutCodesIsRefused)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    auto data = StructuredData("RV3-1024", 3);
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device("RV3-1024"), blog, *data), 0);
    ASSERT_EQ(model.Compress(eCompressOn, true), 0);
    XFPFrameModel* store = model.GetFrame("Store Compress Frame");
    ASSERT_EQ(model.DeleteFrame(store, false), 0);
    delete store;
    EXPECT_EQ(model.Compress(eCompressOff, true), -1);
    EXPECT_TRUE(log.Contains("Bitstream missing eStoreCompressFrame.\n"));
    EXPECT_TRUE(model.IsCompressed());
}

// ------------------------------------------------------------------ Juvo2

// A Juvo2 stream: preamble, control register, reset address, a write
// increment of rows each with its CRC, program done.
Bytes Juvo2Stream(const Rows& rows, bool singleCrc, bool withRegister = true)
{
    Bytes s = {0xFF, 0xFF, 0xBD, 0xB3, 0xFF, 0xFF};
    Bytes crcBytes;
    auto feed = [&](const Bytes& b) {
        s.insert(s.end(), b.begin(), b.end());
        crcBytes.insert(crcBytes.end(), b.begin(), b.end());
    };
    if (withRegister)
        feed({0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05});
    feed({0x46, 0x00, 0x00, 0x00});
    feed({0x82, static_cast<unsigned char>(singleCrc ? 0xC0 : 0x80), 0x00, static_cast<unsigned char>(rows.size())});
    for (const Bytes& row : rows) {
        feed(row);
        if (!singleCrc) {
            const Bytes c = Crc(crcBytes);
            s.insert(s.end(), c.begin(), c.end());
            crcBytes.clear();
        }
    }
    if (singleCrc) {
        const Bytes c = Crc(crcBytes);
        s.insert(s.end(), c.begin(), c.end());
        crcBytes.clear();
    }
    feed({0x5E, 0x00, 0x00, 0x00});
    return s;
}

TEST(Compression, Juvo2CompressAndExpandRestoreTheRows)
{
    for (bool single : {false, true}) {
        SCOPED_TRACE(single ? "one CRC" : "a CRC per row");
        TestLog log;
        BLog blog(log.Name(), "a");
        const Rows rows = StructuredRows(6, 128, single ? 8 : 9);
        XFPBitstreamModel model;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device("JV-128"), blog, Juvo2Stream(rows, single)), 0)
            << log.Text();
        ASSERT_EQ(model.Compress(eCompressOn, true), 0) << log.Text();
        ASSERT_TRUE(model.IsCompressed());
        // The compressed stream parses again, its CRCs checked.
        XFPBitstreamModel reparsed;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(reparsed, Device("JV-128"), blog, modeltest::ModelBytes(model)), 0)
            << log.Text();
        ASSERT_EQ(reparsed.Compress(eCompressOff, true), 0) << log.Text();
        EXPECT_EQ(reparsed.GetFrame("Store Compress Frame"), nullptr);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(reparsed.GetFuseDataFrame(i)->GetComponent("Data", false)->GetData(), rows[static_cast<std::size_t>(i)]);
        // A changed byte of the compressed data fails its CRC.
        if (!single) {
            Bytes bad = modeltest::ModelBytes(model);
            const XFPFrameModel* data = model.GetFuseDataFrame(2);
            std::size_t at = 0;
            for (const auto& f : model.GetFrameModel()) {
                if (f.get() == data)
                    break;
                at += static_cast<std::size_t>(f->GetByteSize());
            }
            bad[at] ^= 0x01;
            XFPBitstreamModel failed;
            EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(failed, Device("JV-128"), blog, bad), -1);
        }
    }
}

// The three size lines, each logged as a message of its own.
std::vector<std::string> SizeLines(const char* what, int before, int after, double ratio)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return {std::string("Bitstream pre-") + what + " size: " + std::to_string(before) + " bits.\n",
            std::string("Bitstream post-") + what + " size: " + std::to_string(after) + " bits.\n",
            std::string("Bitstream ") + what + " ratio: " + text + " percent.\n"};
}

TEST(Compression, Juvo2SizesPlaceAndRefusals)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device("JV-128"), blog,
                                                           Juvo2Stream(StructuredRows(6, 128, 4), false, false)),
              0)
        << log.Text();
    const int plain = model.GetSize() * 8;
    ASSERT_EQ(model.Compress(eCompressOn, true), 0) << log.Text();
    const int packed = model.GetSize() * 8;
    for (const std::string& line : SizeLines("compression", plain, packed, (1.0 - double(packed) / plain) * 100))
        EXPECT_TRUE(log.Contains(line)) << line << log.Text();
    // Neither a control register nor a security frame: the codes stand in
    // front of the reset-address frame.
    for (int i = 0; i + 1 < model.GetFrameCount(); ++i) {
        if (std::string(model.GetFrame(i)->GetFrameName()) == "Store Compress Frame") {
            EXPECT_STREQ(model.GetFrame(i + 1)->GetFrameName(), "Reset Address Frame");
        }
    }
    EXPECT_EQ(model.GetComponent("Store Compress Frame", "Command", true)->GetData(), Bytes{0x02});
    const Bytes compressed = modeltest::ModelBytes(model);
    EXPECT_EQ(model.Compress(eCompressOn, true), 0);
    EXPECT_TRUE(log.Contains("Bitstream is already compressed.\n"));
    EXPECT_EQ(modeltest::ModelBytes(model), compressed);

    // A stream cut inside its compressed rows cannot be sized.
    XFPBitstreamModel cut;
    EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(
                  cut, Device("JV-128"), blog, Bytes(compressed.begin(), compressed.begin() + 40)),
              -1);
    EXPECT_TRUE(log.Contains("Invalid compressed data.\n")) << log.Text();

    ASSERT_EQ(model.Compress(eCompressOff, true), 0) << log.Text();
    EXPECT_EQ(model.GetSize() * 8, plain);
    for (const std::string& line : SizeLines("decompression", packed, plain, double(plain - packed) / packed * 100))
        EXPECT_TRUE(log.Contains(line)) << line << log.Text();
    EXPECT_EQ(model.Compress(eCompressOff, true), 0);
    EXPECT_TRUE(log.Contains("Bitstream is already uncompressed.\n"));

    // Rows of random bytes grow: refused, and the model is as it was.
    XFPBitstreamModel random;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(random, Device("JV-128"), blog,
                                                           Juvo2Stream(modeltest::RandomRows(6, 128, 2), false)),
              0);
    const Bytes before = modeltest::ModelBytes(random);
    EXPECT_EQ(random.Compress(eCompressOn, true), -11);
    EXPECT_TRUE(log.Contains("Compression Ratio is negative.  File will not be generated.\n"));
    EXPECT_EQ(modeltest::ModelBytes(random), before);
}

TEST(Compression, Juvo2CodeTable)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    XFPTemplateJuvo2Config t(blog, Device("JV-128"));
    int histogram[256] = {};
    histogram[0x33] = 5;
    histogram[0x22] = 5;
    histogram[0x80] = 50; // single-bit bytes keep their fixed codes
    histogram[0x77] = 9;
    t.BuildCodeMap(histogram);
    EXPECT_EQ(t.GetCodeMap().at(0x80), 7);
    EXPECT_EQ(t.GetCodeMap().at(0x77), 8);
    EXPECT_EQ(t.GetCodeMap().at(0x22), 9);
    EXPECT_EQ(t.GetCodeMap().at(0x33), 10);
    EXPECT_EQ(t.GetDecodeMap().at(11), 0x01);
    EXPECT_EQ(t.GetCodeMap().at(0x01), 0);
}

// ----------------------------------------------------------------- Vondra

TEST(Compression, VondraCompressAndExpandRestoreTheBody)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        TestLog log;
        BLog blog(log.Name(), "a");
        const Bytes stream = VondraStream(StructuredRows(12, 64, seed));
        XFPBitstreamModel model;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device("VD-64"), blog, stream), 0) << log.Text();
        ASSERT_EQ(model.Compress(eCompressOn, true), 0) << log.Text();
        ASSERT_TRUE(model.IsCompressed());
        EXPECT_NE(model.GetFrame("Compress Frame"), nullptr);
        XFPBitstreamModel reparsed;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(reparsed, Device("VD-64"), blog, modeltest::ModelBytes(model)), 0);
        ASSERT_EQ(reparsed.Compress(eCompressOff, true), 0) << log.Text();
        EXPECT_EQ(modeltest::ModelBytes(reparsed), stream) << seed;
    }
}

// Rows of eight equal bytes: the model counts those bytes 8 times a row and
// 0xFF once a row, ten times besides.
Rows RowsOf(const std::vector<std::pair<unsigned char, int>>& values)
{
    Rows rows;
    for (const auto& [value, count] : values)
        for (int i = 0; i < count; ++i)
            rows.push_back(Bytes(8, value));
    return rows;
}

// The five free codes go to the bytes the model holds most often (apart from
// zero and the fixed codes), the most frequent first and of two equal counts
// the smaller byte first.
TEST(Compression, VondraFreeCodesGoToTheMostFrequentBytes)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    // 0x33: 56, 0x44: 40, 0x66 and 0x77: 32, 0xFF: 30.
    const Bytes stream = VondraStream(RowsOf({{0x77, 4}, {0x33, 7}, {0x66, 4}, {0x44, 5}}));
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device("VD-64"), blog, stream), 0) << log.Text();
    ASSERT_EQ(model.Compress(eCompressOn, true), 0) << log.Text();
    EXPECT_EQ(model.GetComponent("Verify ID Frame", "Compression Codes", false)->GetData(),
              (Bytes{0x33, 0x44, 0x66, 0x77, 0xFF}));
    XFPBitstreamModel back;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(back, Device("VD-64"), blog, modeltest::ModelBytes(model)),
              0);
    ASSERT_EQ(back.Compress(eCompressOff, true), 0) << log.Text();
    EXPECT_EQ(modeltest::ModelBytes(back), stream);
}

// A request for the state the model is in, and a compression that would make
// it larger, leave the model as it is.
TEST(Compression, VondraCompressionThatChangesNothingLeavesTheModel)
{
    TestLog log;
    BLog blog(log.Name(), "a");
    XFPBitstreamModel plain;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(plain, Device("VD-64"), blog,
                                                           VondraStream(StructuredRows(12, 64, 4))),
              0);
    EXPECT_EQ(plain.Compress(eCompressOff, true), 0);
    EXPECT_TRUE(log.Contains("Bitstream is already uncompressed.\n"));
    ASSERT_EQ(plain.Compress(eCompressOn, true), 0);
    ASSERT_TRUE(plain.IsCompressed());
    const Bytes compressed = modeltest::ModelBytes(plain);
    EXPECT_EQ(plain.Compress(eCompressOn, true), 0);
    EXPECT_TRUE(log.Contains("Bitstream is already compressed.\n"));
    EXPECT_EQ(modeltest::ModelBytes(plain), compressed);

    // Bytes of no code take ten bits each.
    std::mt19937 random(9);
    Rows noise(12, Bytes(8));
    for (Bytes& row : noise)
        for (unsigned char& b : row)
            b = static_cast<unsigned char>(0x81 + random() % 0x7E);
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device("VD-64"), blog, VondraStream(noise)), 0);
    const Bytes before = modeltest::ModelBytes(model);
    EXPECT_EQ(model.Compress(eCompressOn, true), 0);
    EXPECT_TRUE(log.Contains("Compression resulted in a larger file.  Compression aborted.\n")) << log.Text();
    EXPECT_EQ(modeltest::ModelBytes(model), before);
    EXPECT_FALSE(model.IsCompressed());
}

TEST(Compression, VondraExpansionOfKnownBits)
{
    // Header, verify-ID frame with the compression flag, then the bits
    // 0 100001 11 10101010 and zero fill: 0x00, the byte of code 0x21
    // (0x02), the literal 0xAA and zeros.
    Bytes id = {0x5F, 0xFF, 0x31, 0x32, 0x33, 0x34, 0x35, 0x80, 0x30, 0xB0};
    unsigned char sum = 0;
    for (unsigned char b : id)
        sum ^= b;
    Bytes stream = modeltest::Cat({{0xFF, 0xF2, 0x00, 0x10, 0x00, 0xFF}, id, {sum, 0xFF, 0x43, 0xD5, 0x00}});
    TestLog log;
    BLog blog(log.Name(), "a");
    XFPBitstreamModel model;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device("VD-64"), blog, stream), 0) << log.Text();
    ASSERT_TRUE(model.IsCompressed());
    EXPECT_EQ(model.GetComponent("Compress Frame", "Compress Data", true)->GetData(), (Bytes{0x43, 0xD5, 0x00}));
    // A longer body is read in frames of 64 bytes.
    Bytes longer(stream.begin(), stream.end() - 3);
    longer.insert(longer.end(), 130, 0x00);
    XFPBitstreamModel framed;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(framed, Device("VD-64"), blog, longer), 0) << log.Text();
    std::vector<int> sizes;
    for (const auto& f : framed.GetFrameModel())
        if (f->FrameName() == "Compress Frame")
            sizes.push_back(f->GetByteSize());
    EXPECT_EQ(sizes, (std::vector<int>{64, 64, 2}));
    // The expanded body 00 01 AA and zero bytes is no NARV body: the rebuild
    // fails and the model stays as it was.
    const Bytes before = modeltest::ModelBytes(model);
    EXPECT_LT(model.Compress(eCompressOff, true), 0);
    EXPECT_EQ(modeltest::ModelBytes(model), before);
    // A code cut off by the end of the coded bits (the last bits 1 0) is
    // invalid.
    stream.back() = 0x02;
    XFPBitstreamModel cut;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(cut, Device("VD-64"), blog, stream), 0);
    log.Clear();
    EXPECT_EQ(cut.Compress(eCompressOff, true), -1);
    EXPECT_TRUE(log.Contains("Invalid compressed data.\n")) << log.Text();
}

} // namespace
