#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bitstream/XFPFactorySupport.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/bitstream/BitstreamReports.h"
#include "dataconv/tests/BitTestSupport.h"

namespace fs = std::filesystem;

namespace {

using bittest::Bytes;

std::string Golden(const std::string& name)
{
    return jedtest::ReadFile(jedtest::Data("golden/" + name));
}

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A model of frames given as (name, components of (name, bytes)).
struct FrameSpec {
    const char* name;
    std::vector<std::pair<const char*, Bytes>> components;
};

XFPBitstreamModel Model(const std::vector<FrameSpec>& frames)
{
    XFPBitstreamModel model;
    for (const FrameSpec& f : frames) {
        XFPFrameModel* frame = model.CreateFrame(f.name);
        for (const auto& [name, bytes] : f.components)
            frame->CreateComponent(name)->SetDataBytes(bytes);
    }
    return model;
}

class BitstreamReports : public ::testing::Test {
protected:
    bittest::Bench bench;

    std::string File(const char* name, const std::string& bytes)
    {
        const std::string path = bench.dir / name;
        jedtest::WriteFile(path, bytes);
        return path;
    }
};

TEST_F(BitstreamReports, FramesAreListedAsBitsOrBytes)
{
    const XFPBitstreamModel model = Model({{"Header Frame", {{"Dummy", {0xFF, 0xFF}}}},
                                           {"Data Frame", {{"Data", {0xA5, 0x0F}}}},
                                           {"Data Frame", {{"Data", {0x01}}, {"CRC", {0x12, 0x34}}}},
                                           {"End Frame", {{"Dummy", {0x00}}}}});
    std::string text, binary;
    bitconv::AppendFrames(text, model, bitconv::Form::kText);
    bitconv::AppendFrames(binary, model, bitconv::Form::kBinary);
    EXPECT_EQ(text, "// Header Frame\n 1111111111111111 \n//Row1\n 1010010100001111 \n//Row2\n 00000001  "
                    "0001001000110100 \n// End Frame\n 00000000 \n");
    EXPECT_EQ(binary, "// Header Frame\n FFFF \n//Row1\n A50F \n//Row2\n 01  1234 \n// End Frame\n 00 \n");
}

TEST_F(BitstreamReports, ListingsOfFiles)
{
    auto d = bench.db.Get("UK-T1");
    const std::string rbt = File("tiny.rbt", "Header line one\n\n  Second header  \n1010010100001111\n");
    const std::string bit = File("tiny.bit", std::string("\xFF\x00"
                                                         "abc"
                                                         "\x00"
                                                         "d"
                                                         "\x00\xFF\xA5\x0F",
                                                         11));
    const std::string listing = bench.dir / "listing.txt";
    ASSERT_EQ(fnRBTFileDisplay(rbt.c_str(), d.get(), listing.c_str(), ""), 0);
    EXPECT_EQ(jedtest::WithoutCr(jedtest::ReadFile(listing)), Golden("listing_text.txt"));
    EXPECT_NE(jedtest::ReadFile(listing).find("\r\n"), std::string::npos);
    ASSERT_EQ(fnBITFileDisplay(bit.c_str(), d.get(), listing.c_str(), ""), 0);
    EXPECT_EQ(jedtest::WithoutCr(jedtest::ReadFile(listing)), Golden("listing_binary.txt"));
    // The dump of any file.
    const std::string raw = File("raw.bin", std::string("0123456789ABCDEF\x00\x7F", 18));
    ASSERT_EQ(fnBITFileDisplay(raw.c_str(), listing.c_str()), 0);
    EXPECT_EQ(jedtest::WithoutCr(jedtest::ReadFile(listing)), Golden("hexdump.txt"));
    EXPECT_EQ(fnBITFileDisplay((bench.dir / "none.bin").c_str(), listing.c_str()), kBitFailed);
}

TEST_F(BitstreamReports, ListingFailures)
{
    auto d = bench.db.Get("RV-T8");
    const std::string listing = bench.dir / "listing.txt";
    struct Case {
        const char* name;
        std::string content;
        int result;
        std::string message;
    };
    const std::string upper = File("design.RBT", "1111\n");
    const std::string garbage = File("garbage.rbt", "10111101101100111010101010101010\n");
    const Case cases[] = {
        {upper.c_str(), "", kBitNoFile, "\r\nFile " + upper + " is invalid Type.\r\n"},
        {garbage.c_str(), "", kBitNoFile, "\r\nError Reading file " + garbage + ".\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fnRBTFileDisplay(c.name, d.get(), listing.c_str(), ""), c.result) << c.name;
        const std::string text = jedtest::ReadFile(listing);
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), c.message.size())), c.message) << c.name;
    }
    // No device: an empty listing; a listing that cannot be made.
    EXPECT_EQ(fnRBTFileDisplay(garbage.c_str(), nullptr, listing.c_str(), ""), 0);
    EXPECT_EQ(fs::file_size(listing), 0u);
    EXPECT_EQ(fnRBTFileDisplay(garbage.c_str(), d.get(), (bench.dir / "no/dir.txt").c_str(), ""), kBitFailed);
}

TEST_F(BitstreamReports, AGeneratedDesignIsListedFrameByFrame)
{
    auto d = bench.db.Get("RV-T8");
    auto design = bittest::Design(*d, 21);
    const std::string rbt = bittest::Write(*d, *design, bench.dir.Path(), "Bitstream ASCII", "Program");
    const std::string listing = bench.dir / "design.txt";
    ASSERT_EQ(fnRBTFileDisplay(rbt.c_str(), d.get(), listing.c_str(), ""), 0);
    const std::string text = jedtest::WithoutCr(jedtest::ReadFile(listing));
    EXPECT_EQ(text.rfind("-- Brenvok ASCII Bitstream\n-- Version:         1.0\n", 0), 0u);
    std::size_t rows = 0;
    for (std::size_t at = text.find("//Row"); at != std::string::npos; at = text.find("//Row", at + 1))
        ++rows;
    EXPECT_EQ(rows, 8u);
    EXPECT_NE(text.find("// Usercode Frame\n"), std::string::npos);
}

TEST_F(BitstreamReports, UserFlashBytesThroughTheMap)
{
    auto d = bench.db.Get("RV-T8");
    auto design = bittest::Design(*d, 22);
    const std::string bit = bittest::Write(*d, *design, bench.dir.Path(), "Bitstream Binary", "Program", "design");
    // A map whose data frames mark the first byte of every row.
    auto mapData = bittest::Design(*d, 23);
    mapData->DeleteDataField("FuseArray_TDI");
    for (int r = 0; r < 8; ++r)
        isctest::AddHexRow(*mapData, "FuseArray_TDI", 64, "00000000000000FF");
    const std::string map = bittest::Write(*d, *mapData, bench.dir.Path(), "Bitstream Binary", "Program", "map");
    BLog log((bench.dir / "m.log").c_str(), "a");
    XFPBitstreamModel model, mapModel;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, *d, log, bit.c_str()), 0);
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(mapModel, *d, log, map.c_str()), 0);
    std::string expected = "--CREATED BY:    Brenvok Tarkon(R) System\n--CREATION DATE: Tue Mar  5 06:07:00 2024\n\n"
                           "--DEVICE: RV-T8\n--User Flash (EBR) Data\n\n\n";
    int row = 1;
    for (int j = 0; j < model.GetFrameCount(); ++j) {
        if (model.GetFrame(j)->FrameName() != "Data Frame")
            continue;
        // The marked bits of each data component, in their own order.
        const Bytes& data = model.GetFrame(j)->GetComponent("Data")->GetData();
        const Bytes& marks = mapModel.GetFrame(j)->GetComponent("Data")->GetData();
        std::string bytes;
        std::vector<int> bits;
        for (std::size_t i = 0; i < data.size(); ++i)
            for (int k = 0; k < 8; ++k)
                if ((marks[i] >> k) & 1)
                    bits.push_back((data[i] >> k) & 1);
        for (std::size_t i = 0; i + 8 <= bits.size(); i += 8) {
            int v = 0;
            for (int k = 0; k < 8; ++k)
                v |= bits[i + k] << k;
            char text[4];
            std::snprintf(text, sizeof text, "%.2X", v);
            bytes += text;
        }
        EXPECT_EQ(bytes.size(), 2u);
        expected += "//Row" + std::to_string(row++) + "\n" + bytes + "\n";
    }
    const std::string listing = bench.dir / "ebr.txt";
    ASSERT_EQ(fnEBRFileDisplay(bit.c_str(), d.get(), listing.c_str(), "", map.c_str()), 0);
    EXPECT_EQ(jedtest::WithoutCr(jedtest::ReadFile(listing)), expected);
    EXPECT_EQ(fnEBRFileDisplay(map.c_str(), d.get(), listing.c_str(), "", ""), 0);
    EXPECT_EQ(jedtest::WithoutCr(jedtest::ReadFile(listing)), expected.substr(0, expected.find("//Row")));
    const std::string rbt = File("design.rbt", "1111\n");
    EXPECT_EQ(fnEBRFileDisplay(rbt.c_str(), d.get(), listing.c_str(), "", map.c_str()), kBitNoFile);
}

TEST_F(BitstreamReports, ComparedFramesShowTheSecondFilesValues)
{
    const XFPBitstreamModel a = Model({{"Header Frame", {{"Dummy", {0xFF}}}},
                                       {"Data Frame", {{"Data", {0xF0}}}},
                                       {"Data Frame", {{"Data", {0x12}}}}});
    const XFPBitstreamModel b = Model({{"Header Frame", {{"Dummy", {0xFF}}}},
                                       {"Data Frame", {{"Data", {0xF1}}}},
                                       {"Other Frame", {{"X", {0x55}}}},
                                       {"Data Frame", {{"Data", {0x77}}}},
                                       {"Data Frame", {{"Data", {0x88, 0x99}}}}});
    const XFPBitstreamModel mask =
        Model({{"M", {{"Data", {0xFF}}}}, {"M", {{"Data", {0xFE}}}}, {"M", {{"Data", {0xFF}}}}});
    std::string out;
    // One differing bit, and the extra frames of B as one difference.
    EXPECT_EQ(bitconv::CompareFrames(out, a, b, nullptr, bitconv::Form::kText), 2);
    EXPECT_EQ(out, Golden("compare_frames.txt"));
    out.clear();
    EXPECT_EQ(bitconv::CompareFrames(out, a, b, &mask, bitconv::Form::kText), 1);
    EXPECT_EQ(out, Golden("compare_frames_mask.txt"));
    // The same models compare equal.
    out.clear();
    EXPECT_EQ(bitconv::CompareFrames(out, a, a, nullptr, bitconv::Form::kBinary), 0);
    EXPECT_EQ(out.find_first_not_of("-HeaderFam/RowDt 0123456789ABCDEF.[]\n"), std::string::npos);
}

TEST_F(BitstreamReports, ComponentsOfOtherLengthsAndMasks)
{
    struct Case {
        const char* what;
        Bytes a, b;
        const Bytes* mask;
        bitconv::Form form;
        std::string line; // the bracketed comparison
        long differences;
    };
    const Bytes fe = {0xFE};
    const Bytes m00 = {0xFF, 0x00};
    const Bytes mFull = {0xFF, 0xFF};
    const Bytes mMixed = {0x01, 0xFE};
    using F = bitconv::Form;
    const Case cases[] = {
        {"text, one bit", {0xF0}, {0xF1}, nullptr, F::kText, "[.......1]", 1},
        {"text, masked bit", {0xF0}, {0xF1}, &fe, F::kText, "[........]", 0},
        {"text, B longer", {0xF0}, {0xF0, 0x0F}, nullptr, F::kText, "[........00001111]", 8},
        {"text, A longer", {0xF0, 0x0F}, {0xF0}, nullptr, F::kText, "[........xxxxxxxx]", 8},
        {"text, a compared and a masked difference",
         {0xF0, 0xF0},
         {0xF1, 0xF1},
         &mMixed,
         F::kText,
         "[.......1........]",
         1},
        {"binary, one byte", {0x12, 0x34}, {0x12, 0x35}, nullptr, F::kBinary, "[..35]", 1},
        {"binary, masked byte", {0x12, 0x34}, {0x12, 0x35}, &m00, F::kBinary, "[....]", 0},
        {"binary, compared byte", {0x12, 0x34}, {0x12, 0x35}, &mFull, F::kBinary, "[..35]", 1},
        {"binary, A longer", {0x12, 0x34}, {0x12}, nullptr, F::kBinary, "[..xx]", 1},
    };
    for (const Case& c : cases) {
        const XFPBitstreamModel a = Model({{"Data Frame", {{"Data", c.a}}}});
        const XFPBitstreamModel b = Model({{"Data Frame", {{"Data", c.b}}}});
        const XFPBitstreamModel m = Model({{"Data Frame", {{"Data", c.mask ? *c.mask : Bytes{}}}}});
        std::string out;
        EXPECT_EQ(bitconv::CompareFrames(out, a, b, c.mask ? &m : nullptr, c.form), c.differences) << c.what;
        EXPECT_NE(out.find("\n" + c.line + "\n"), std::string::npos) << c.what << "\n" << out;
    }
    // Components missing on either side; in the text form with a mask, the mask follows.
    const XFPBitstreamModel two = Model({{"Data Frame", {{"Data", {0xF0}}, {"CRC", {0x0F}}}}});
    const XFPBitstreamModel one = Model({{"Data Frame", {{"Data", {0xF0}}}}});
    const XFPBitstreamModel mask = Model({{"Data Frame", {{"Data", {0xFF}}, {"CRC", {0x3C}}}}});
    std::string out;
    EXPECT_EQ(bitconv::CompareFrames(out, two, one, nullptr, bitconv::Form::kText), 8);
    EXPECT_NE(out.find("[........][xxxxxxxx]"), std::string::npos);
    out.clear();
    EXPECT_EQ(bitconv::CompareFrames(out, two, one, &mask, bitconv::Form::kText), 8);
    EXPECT_NE(out.find("[........][xxxxxxxx\n{00111100}]"), std::string::npos);
    out.clear();
    EXPECT_EQ(bitconv::CompareFrames(out, one, two, nullptr, bitconv::Form::kBinary), 1);
    EXPECT_NE(out.find("[..][0F]"), std::string::npos);
    // A mask with fewer frames than A is read no further than it reaches.
    out.clear();
    EXPECT_EQ(bitconv::CompareFrames(out, two, two, &one, bitconv::Form::kText), 0);
    const XFPBitstreamModel empty;
    out.clear();
    EXPECT_EQ(bitconv::CompareFrames(out, two, two, &empty, bitconv::Form::kBinary), 0);
    EXPECT_NE(out.find("{}"), std::string::npos);
}

TEST_F(BitstreamReports, CompareReportsOfFiles)
{
    auto d = bench.db.Get("UK-T1");
    const std::string a = File("a.rbt", "Header line one\n\n  Second header  \n1010010100001111\n");
    const std::string b = File("b.rbt", "Header line one\nOther header\n1010010100001110\n");
    const std::string report = bench.dir / "report.txt";
    ASSERT_EQ(fnRBTFileCompare(a.c_str(), d.get(), b.c_str(), d.get(), report.c_str(), "", ""), 1);
    std::string expected = Golden("compare_report.txt");
    Replace(expected, "<report>", report);
    Replace(expected, "<a>", a);
    Replace(expected, "<b>", b);
    EXPECT_EQ(jedtest::WithoutCr(jedtest::ReadFile(report)), expected);
    EXPECT_EQ(fnRBTFileCompare(a.c_str(), d.get(), a.c_str(), d.get(), report.c_str(), "", ""), 0);
    // Binary files: their headers between brackets.
    const std::string x = File("x.bit", std::string("\xFF\x00"
                                                    "ab"
                                                    "\x00\xFF\x12\x34",
                                                    8));
    const std::string y = File("y.bit", std::string("\xFF\x00"
                                                    "c"
                                                    "\x00\xFF\x12\x35",
                                                    7));
    ASSERT_EQ(fnBITFileCompare(x.c_str(), d.get(), y.c_str(), d.get(), report.c_str(), "", ""), 1);
    const std::string text = jedtest::WithoutCr(jedtest::ReadFile(report));
    EXPECT_NE(text.find("]\n\n\n--\n--ab\n--[\n--c\n--]\n\n-- Dummy Frame\n 1234 \n[..35]\n"), std::string::npos)
        << text;
    // A generated design against itself and against a changed copy.
    auto rv = bench.db.Get("RV-T8");
    auto design = bittest::Design(*rv, 24);
    const std::string one = bittest::Write(*rv, *design, bench.dir.Path(), "Bitstream Binary", "Program", "one");
    design->GetDataField("FuseArray_TDI")->GetRow(3)->WriteData(2, static_cast<unsigned char>(0x5A));
    const std::string two = bittest::Write(*rv, *design, bench.dir.Path(), "Bitstream Binary", "Program", "two");
    EXPECT_EQ(fnBITFileCompare(one.c_str(), rv.get(), one.c_str(), rv.get(), report.c_str(), "", ""), 0);
    EXPECT_EQ(fnBITFileCompare(one.c_str(), rv.get(), two.c_str(), rv.get(), report.c_str(), "", ""), 1);
    // The readback mask takes the mask form of the design.
    const std::string msk = bittest::Write(*rv, *design, bench.dir.Path(), "Bitstream Binary", "Read_Mask", "mask");
    EXPECT_GE(fnBITFileCompare(one.c_str(), rv.get(), two.c_str(), rv.get(), report.c_str(), "", msk.c_str()), 0);
    EXPECT_NE(jedtest::ReadFile(report).find("{Mask File " + msk + "}"), std::string::npos);
}

TEST_F(BitstreamReports, CompareFailures)
{
    auto d = bench.db.Get("UK-T1");
    const std::string a = File("a.rbt", "H\n11110000\n");
    const std::string msk = File("m.msk", "x");
    const std::string report = bench.dir / "report.txt";
    EXPECT_EQ(fnRBTFileCompare(a.c_str(), d.get(), a.c_str(), d.get(), report.c_str(), "", msk.c_str()), kBitNoFile);
    EXPECT_NE(jedtest::ReadFile(report).find("File " + msk + " is invalid Type."), std::string::npos);
    EXPECT_EQ(fnRBTFileCompare(a.c_str(), d.get(), (bench.dir / "b.txt").c_str(), d.get(), report.c_str(), "", ""),
              kBitNoFile);
    EXPECT_EQ(fnRBTFileCompare(a.c_str(), d.get(), (bench.dir / "none.rbt").c_str(), d.get(), report.c_str(), "", ""),
              kBitNoFile);
    EXPECT_NE(jedtest::ReadFile(report).find("Error Reading file " + (bench.dir / "none.rbt") + "."),
              std::string::npos);
    EXPECT_EQ(fnRBTFileCompare(a.c_str(), nullptr, a.c_str(), d.get(), report.c_str(), "", ""), 0);
    EXPECT_EQ(fs::file_size(report), 0u);
    EXPECT_EQ(fnBITFileCompare(a.c_str(), d.get(), a.c_str(), d.get(), (bench.dir / "no/r.txt").c_str(), "", ""),
              kBitFailed);
}

TEST_F(BitstreamReports, EncryptedFilesAndTheirModes)
{
    auto d = bench.db.Get("R2-T8");
    auto design = bittest::Design(*d, 25);
    struct Case {
        eConfigMode mode;
        int result;
    };
    const Case cases[] = {{eConfigSPI, 2}, {eConfigSPIM, 2}, {eConfigMasterSerial, 1}, {eConfigJTAG, 1}};
    for (const Case& c : cases) {
        const std::string path = bittest::WriteEncrypted(*d, *design, bench.dir / "e.bit", c.mode, nullptr, true);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(IsBitstreamEncrypted(path.c_str(), d.get()), c.result) << c.mode;
    }
    // The mode word is compared exactly: "spi" is some other mode.
    const std::string rbt = bittest::WriteEncrypted(*d, *design, bench.dir / "e.rbt", eConfigSPI, nullptr, false);
    std::string text = jedtest::ReadFile(rbt);
    Replace(text, "Config Mode:     SPI", "Config Mode:     spi");
    jedtest::WriteFile(rbt, text);
    EXPECT_EQ(IsBitstreamEncrypted(rbt.c_str(), d.get()), 1);
    // Not encrypted, and not readable.
    auto rv = bench.db.Get("RV-T8");
    const std::string plain =
        bittest::Write(*rv, *bittest::Design(*rv, 26), bench.dir.Path(), "Bitstream Binary", "Program");
    EXPECT_EQ(IsBitstreamEncrypted(plain.c_str(), rv.get()), 0);
    EXPECT_EQ(IsBitstreamEncrypted((bench.dir / "none.bit").c_str(), rv.get()), kBitFailed);
}

// The filler that JTAG loading needs between encrypted blocks.
TEST_F(BitstreamReports, EncryptedBlocksGetTheirFiller)
{
    Bytes blocks(48);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<unsigned char>(i);
    blocks[16] = 0x35;
    blocks[32] = 0x95;
    XFPBitstreamModel model = Model({{"Encrypted Block", {{"Data", Bytes(blocks.begin(), blocks.begin() + 24)}}},
                                     {"Encrypted Block", {{"Data", Bytes(blocks.begin() + 24, blocks.end())}}},
                                     {"End Frame", {{"Dummy", {0xFF}}}}});
    const Bytes sequence = xfp::JtagBlockSequence(model);
    Bytes expected(blocks.begin(), blocks.begin() + 16);
    for (unsigned char b : {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xB5})
        expected.push_back(b);
    expected.insert(expected.end(), blocks.begin() + 17, blocks.begin() + 32);
    expected.insert(expected.end(), 8, 0xFF);
    expected.insert(expected.end(), blocks.begin() + 32, blocks.end());
    EXPECT_EQ(sequence, expected);
    ASSERT_EQ(sequence.size(), 64u);
    // Two frames take 24 bytes each; a new frame at the end takes the last 16.
    xfp::LayOutEncryptedBlocks(model, sequence);
    ASSERT_EQ(model.GetFrameCount(), 4);
    EXPECT_EQ(model.GetFrame(0)->GetComponent("Data")->GetByteSize(), 24);
    EXPECT_EQ(model.GetFrame(1)->GetComponent("Data")->GetByteSize(), 24);
    EXPECT_EQ(model.GetFrame(3)->FrameName(), "Encrypted Block");
    EXPECT_EQ(model.GetFrame(3)->GetComponent("Data")->GetData(), Bytes(sequence.begin() + 48, sequence.end()));
}

TEST_F(BitstreamReports, EncryptedFilesConvertedForJtag)
{
    auto d = bench.db.Get("R2-T8");
    auto design = bittest::Design(*d, 27);
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        const std::string in = bittest::WriteEncrypted(*d, *design, bench.dir / (binary ? "in.BIT" : "in.Rbt"),
                                                       eConfigSPI, "0000ABCD", binary);
        ASSERT_FALSE(in.empty());
        BLog log((bench.dir / "c.log").c_str(), "a");
        XFPBitstreamModel original;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(original, *d, log, in.c_str()), 0);
        const Bytes sequence = xfp::JtagBlockSequence(original);
        const std::string out = bench.dir / (binary ? "out.bit" : "out.rbt");
        ASSERT_EQ(ConvertEncryptedFiletoJTAGMode(in.c_str(), d.get(), out.c_str(), "3.0"), 0);
        const std::string written = jedtest::ReadFile(out);
        EXPECT_NE(written.find(binary ? "Config Mode: SLAVE_SERIAL" : "Config Mode:     SLAVE_SERIAL"),
                  std::string::npos);
        EXPECT_NE(written.find(binary ? "Usercode: 0xABCD" : "Usercode:        0xABCD"), std::string::npos);
        EXPECT_NE(written.find(binary ? "Security: On" : "Security:        On"), std::string::npos);
        // Read back by the bitstream library: the blocks with their filler.
        XFPBitstreamModel converted;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(converted, *d, log, out.c_str()), 0);
        EXPECT_TRUE(converted.IsEncrypted());
        Bytes blocks;
        for (const auto& f : converted.GetFrameModel())
            if (f->FrameName() == "Encrypted Block")
                for (const auto& c : f->GetComponentModel())
                    blocks.insert(blocks.end(), c->GetData().begin(), c->GetData().end());
        EXPECT_EQ(blocks, sequence);
    }
    // Other names are left alone; plain bitstreams and missing arguments are refused.
    EXPECT_EQ(
        ConvertEncryptedFiletoJTAGMode((bench.dir / "in.txt").c_str(), d.get(), (bench.dir / "o.bit").c_str(), "3.0"),
        0);
    EXPECT_FALSE(fs::exists(bench.dir / "o.bit"));
    auto rv = bench.db.Get("RV-T8");
    const std::string plain =
        bittest::Write(*rv, *bittest::Design(*rv, 28), bench.dir.Path(), "Bitstream Binary", "Program");
    EXPECT_EQ(ConvertEncryptedFiletoJTAGMode(plain.c_str(), rv.get(), (bench.dir / "o.bit").c_str(), "3.0"),
              kBitNoFile);
    EXPECT_EQ(ConvertEncryptedFiletoJTAGMode(plain.c_str(), nullptr, (bench.dir / "o.bit").c_str(), "3.0"),
              kBitNoArgument);
}

} // namespace
