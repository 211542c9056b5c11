/*
 * Writes images as Intel, Motorola and Tektronix hex files through XfpCodec and reads them back
 * with srec_cat and objcopy, so the files are judged by other programs and not by the writer
 * itself. RandomImage supplies the data, Lines splits a file for checks on single records, and
 * ReadBack turns a hex file into bytes again. Other tests drive the Intel record writer directly,
 * check refused input, and cover the header text and the stored data image that later calls can
 * reuse.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>

#include "base/BLog.h"
#include "bitstream/hexwriters/HexRecords.h"
#include "bitstream/scripts/XfpCodec.h"
#include "bitstream/tests/TestTools.h"
#include "platform/system/Clock.h"

namespace {

using xfptest::ReadBytes;
using xfptest::ReadFile;
using xfptest::RunTool;
using xfptest::TempDir;
using Bytes = std::vector<unsigned char>;

// The fixed seed makes a failing case repeatable; different seeds keep the images of the tests
// apart.
Bytes RandomImage(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes bytes(n);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(rng());
    return bytes;
}

// Splits at CR LF. A final line without a line end is kept, and a final CR LF adds no empty line,
// so back() is the end record in both styles.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The bytes at [address, address + n) of a hex file, as a reader of the
// format sees them.
Bytes ReadBack(const std::string& tool, const std::string& hexFile, const std::string& format, uint32_t address,
               std::size_t n)
{
    const std::string bin = hexFile + ".bin";
    // Starts as a failure value and is replaced by the exit code of whichever tool runs.
    int rc = -1;
    if (tool == "srec_cat") {
        // Crops to the wanted range and then moves it down to zero, so the binary file does not
        // begin with a gap. For address 0xFFF8 and 40 bytes the range is 65528 to 65568, moved by
        // -65528. The objcopy branch does not use the address; its callers pass 0.
        rc = RunTool({"srec_cat", hexFile, format, "-crop", std::to_string(address), std::to_string(address + n),
                      "-offset", "-" + std::to_string(address), "-o", bin, "-binary"},
                     hexFile + ".log");
    } else {
        rc = RunTool({"objcopy", "-I", format, "-O", "binary", hexFile, bin}, hexFile + ".log");
    }
    if (rc != 0) {
        // Reports the failure and returns no bytes, so the comparison in the caller fails as well
        // and the test carries on.
        ADD_FAILURE() << tool << " refused " << hexFile << ": " << ReadFile(hexFile + ".log");
        return {};
    }
    Bytes bytes = ReadBytes(bin);
    // The minimum lets this cut but not grow the result. A file that is too short stays short, and
    // the comparison shows it.
    bytes.resize(std::min(bytes.size(), n));
    return bytes;
}

class HexWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test bodies from running, including those that call neither
        // tool. The header test further down does not use this fixture and runs regardless.
        if (!xfptest::HaveTool("srec_cat") || !xfptest::HaveTool("objcopy"))
            GTEST_SKIP() << "srec_cat or objcopy is not installed (scripts/install-deps installs srecord and binutils)";
    }

    TempDir dir;
    XfpCodec codec;
};

// write hides the different signatures of the codec calls behind one form, so a single loop can
// serve the formats.
struct RoundTrip {
    const char* name;
    std::size_t size;
    std::function<int(XfpCodec&, const std::string&, const Bytes&)> write;
    const char* srecFormat;
    const char* objcopyFormat;   // null: objcopy has no reader for it
};

TEST_F(HexWriterTest, EveryFormatReadsBackAsTheImage)
{
    using P = HexFileParameters;
    // The S1 image has 65536 bytes, which is exactly what a 16-bit address can reach. The others
    // are larger than 64 KiB, so they also cover addresses beyond 16 bits.
    const RoundTrip cases[] = {
        {"intel_linear", 200000,
         [](XfpCodec& c, const std::string& f, const Bytes& b) {
             return c.GenerateIntelHex(f.c_str(), 16, P::eIntelExtendedLinear, b, nullptr, nullptr);
         },
         "-intel", "ihex"},
        {"intel_segment", 200000,
         [](XfpCodec& c, const std::string& f, const Bytes& b) {
             return c.GenerateIntelHex(f.c_str(), 16, P::eIntelExtendedSegment, b, nullptr, nullptr);
         },
         "-intel", "ihex"},
        {"s1", 65536,
         [](XfpCodec& c, const std::string& f, const Bytes& b) {
             return c.GenerateMotorolaHex(f.c_str(), 16, P::eMotorolaS1, b, nullptr, nullptr);
         },
         "-motorola", "srec"},
        {"s2", 200000,
         [](XfpCodec& c, const std::string& f, const Bytes& b) {
             return c.GenerateMotorolaHex(f.c_str(), 32, P::eMotorolaS2, b, nullptr, nullptr);
         },
         "-motorola", "srec"},
        {"s3", 200000,
         [](XfpCodec& c, const std::string& f, const Bytes& b) {
             return c.GenerateMotorolaHex(f.c_str(), 16, P::eMotorolaS3, b, nullptr, nullptr);
         },
         "-motorola", "srec"},
        {"tektronix", 70000,
         [](XfpCodec& c, const std::string& f, const Bytes& b) {
             return c.GenerateExtendedTektronixHex(f.c_str(), 16, b, nullptr, nullptr);
         },
         "-tektronix-extended", nullptr},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes image = RandomImage(c.size, static_cast<unsigned>(c.size));
        const std::string file = dir.File(std::string(c.name) + ".hex");
        ASSERT_EQ(c.write(codec, file, image), 0);
        EXPECT_EQ(ReadBack("srec_cat", file, c.srecFormat, 0, c.size), image);
        if (c.objcopyFormat != nullptr) {
            EXPECT_EQ(ReadBack("objcopy", file, c.objcopyFormat, 0, c.size), image);
        }
    }
}

TEST_F(HexWriterTest, IntelRecordsOfASmallImage)
{
    const std::string file = dir.File("small.hex");
    const Bytes image = RandomImage(20, 1);
    ASSERT_EQ(codec.GenerateIntelHex(file.c_str(), 16, HexFileParameters::eIntelExtendedLinear, image, nullptr,
                                     nullptr),
              0);
    const std::string text = ReadFile(file);
    const auto lines = Lines(text);
    // 20 bytes at 16 per record make one full record, one of 4 bytes at address 0x0010, and the
    // end record.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 9), ":10000000");
    EXPECT_EQ(lines[1].substr(0, 9), ":04001000");
    EXPECT_EQ(lines[2], ":00000001FF");
    // The end record has 11 characters, and the text ends with them.
    EXPECT_EQ(text.substr(text.size() - 11), ":00000001FF") << "no line end after the end record";
}

TEST_F(HexWriterTest, ExtendedAddressRecordAt64KiB)
{
    struct Case {
        HexFileParameters::t_IntelAddressingFormat format;
        const char* record;
    };
    const Case cases[] = {{HexFileParameters::eIntelExtendedLinear, ":020000040001F9"},
                          {HexFileParameters::eIntelExtendedSegment, ":020000021000EC"}};
    for (const Case& c : cases) {
        const std::string file = dir.File("big" + std::to_string(c.format) + ".hex");
        ASSERT_EQ(codec.GenerateIntelHex(file.c_str(), 16, c.format, RandomImage(70000, 2), nullptr, nullptr), 0);
        const auto lines = Lines(ReadFile(file));
        ASSERT_GT(lines.size(), 4097u);
        EXPECT_EQ(lines[4095].substr(0, 9), ":10FFF000");
        // Both records point to 0x10000: the linear one holds the upper half, 0x0001, the segment
        // one the address divided by 16, 0x1000. The checksum brings the byte sum to zero: 02 + 04
        // + 01 = 07 gives F9, and 02 + 02 + 10 = 14 gives EC.
        EXPECT_EQ(lines[4096], c.record);
        EXPECT_EQ(lines[4097].substr(0, 9), ":10000000");
    }
}

TEST_F(HexWriterTest, EndRecordsOfTheOtherFormats)
{
    const std::string s1 = dir.File("a.s19"), s3 = dir.File("a.s37"), tek = dir.File("a.tek");
    ASSERT_EQ(codec.GenerateMotorolaHex(s1.c_str(), 16, HexFileParameters::eMotorolaS1, RandomImage(20, 3), nullptr,
                                        nullptr),
              0);
    ASSERT_EQ(codec.GenerateMotorolaHex(s3.c_str(), 16, HexFileParameters::eMotorolaS3, RandomImage(20, 3), nullptr,
                                        nullptr),
              0);
    ASSERT_EQ(codec.GenerateExtendedTektronixHex(tek.c_str(), 16, Bytes{0x00}, nullptr, nullptr), 0);
    EXPECT_EQ(Lines(ReadFile(s1)).back(), "S9030000FC");
    // The S7 record carries 0x14, the length of the 20-byte image, in its address field, while the
    // S9 record carries zero.
    EXPECT_EQ(Lines(ReadFile(s3)).back(), "S70500000014E6");
    const auto tekLines = Lines(ReadFile(tek));
    ASSERT_EQ(tekLines.size(), 2u);
    // 0x10 counts the 16 characters after the percent sign, 6 is the data type, 0F the checksum
    // and 8 the number of address digits. The checksum adds up the digits without itself: 1 + 0 +
    // 6 + 8 = 15.
    EXPECT_EQ(tekLines[0], "%1060F80000000000");
    EXPECT_EQ(tekLines[1].substr(0, 4), "%2E8");
    // The address is 1, the length of the image, and 16 bytes of 0xFF follow. The two checksum
    // digits at positions 4 and 5 are left out of the comparison.
    EXPECT_EQ(tekLines[1].substr(6), "800000001" + std::string(32, 'F'));
    EXPECT_EQ(ReadFile(tek).substr(ReadFile(tek).size() - 2), "\r\n");
}

TEST_F(HexWriterTest, SplitFilesHoldTheirPartsAndAreNamedInOrder)
{
    struct Case {
        std::size_t size;
        int splitKiB;
        std::vector<std::size_t> parts;
    };
    // The second case divides evenly and must not leave an empty third file. The third has a short
    // rest, 3000 - 2 * 1024 = 952.
    const Case cases[] = {{300 * 1024, 128, {128 * 1024, 128 * 1024, 44 * 1024}},
                          {256 * 1024, 128, {128 * 1024, 128 * 1024}},
                          {3000, 1, {1024, 1024, 952}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // A directory for each case, because the cases use the same output names.
        TempDir out;
        const std::string logName = out.File("split.log");
        BLog log(logName.c_str(), "a");
        std::vector<std::string> names;
        const Bytes image = RandomImage(c.size, 4);
        const int rc = codec.GenerateSplitIntelHex(out.File("out.hex").c_str(), 16,
                                                   HexFileParameters::eIntelExtendedLinear, image, c.splitKiB, &log,
                                                   &names);
        // The Intel call returns the number of files beyond the first, so a single file would give
        // 0.
        EXPECT_EQ(rc, static_cast<int>(c.parts.size()) - 1);
        ASSERT_EQ(names.size(), c.parts.size());
        std::size_t offset = 0;
        const std::string logText = ReadFile(logName);
        for (std::size_t k = 0; k < c.parts.size(); ++k) {
            // The first file keeps the given name, and the number goes in front of the extension
            // from the second on: out.hex, out_1.hex, out_2.hex.
            EXPECT_EQ(names[k], out.File(k == 0 ? "out.hex" : "out_" + std::to_string(k) + ".hex"));
            const Bytes part(image.begin() + static_cast<long>(offset),
                             image.begin() + static_cast<long>(offset + c.parts[k]));
            // Asks for one byte more than the part has, so a surplus byte directly behind it would
            // show up. Reading from address 0 also proves that each part starts its addresses
            // anew.
            EXPECT_EQ(ReadBack("srec_cat", names[k], "-intel", 0, c.parts[k] + 1), part);
            EXPECT_EQ(Lines(ReadFile(names[k])).back(), ":00000001FF");
            EXPECT_NE(logText.find("File " + names[k] + " is " + std::to_string(c.parts[k] * 8) + " bits.\n"),
                      std::string::npos)
                << logText;
            offset += c.parts[k];
        }
    }
}

TEST_F(HexWriterTest, SplitMotorolaAndTektronixRestartAddresses)
{
    std::vector<std::string> names;
    const Bytes image = RandomImage(3000, 5);
    // Returns 0 although three files are written, unlike the Intel call with its count. The
    // Tektronix call below behaves the same way with its two files.
    ASSERT_EQ(codec.GenerateSplitMotorolaHex(dir.File("m.s28").c_str(), 16, HexFileParameters::eMotorolaS2, image, 1,
                                             nullptr, &names),
              0);
    ASSERT_EQ(codec.GenerateSplitExtendedTektronixHex(dir.File("t.tek").c_str(), 16, image, 2, nullptr, &names), 0);
    // Names are appended and the list is not cleared between calls: 3 from the 1 KiB split, then 2
    // from the 2 KiB split, so names[4] is the second Tektronix file.
    ASSERT_EQ(names.size(), 5u);
    // The second file starts at address 000000. Its count 0x14 = 20 covers 3 address bytes, 16
    // data bytes and the checksum.
    EXPECT_EQ(Lines(ReadFile(names[1])).front().substr(0, 10), "S214000000");
    EXPECT_EQ(ReadBack("srec_cat", names[2], "-motorola", 0, 952), Bytes(image.begin() + 2048, image.end()));
    EXPECT_EQ(ReadBack("srec_cat", names[4], "-tektronix-extended", 0, 952),
              Bytes(image.begin() + 2048, image.end()));
}

TEST_F(HexWriterTest, PiecesAtAnyAddressReadBackInPlace)
{
    // A sector that starts 8 bytes below 64 KiB, then one far below it: the
    // records are cut at the window's end and the address is set back.
    const Bytes high = RandomImage(40, 6), low = RandomImage(24, 7);
    std::string text;
    xfp::IntelHexRecords intel(16, 3);
    // Only 8 bytes fit below 0x10000, so the first record is cut to 8, and the other 32 follow the
    // address record as two full ones.
    ASSERT_EQ(intel.AppendData(text, 0xFFF8, high.data(), high.size()), 0);
    // The writer remembers the upper address between calls, so going back to 0x100 needs another
    // address record. The last read-back would find nothing at 0x100 if it were not written.
    ASSERT_EQ(intel.AppendData(text, 0x100, low.data(), low.size()), 0);
    intel.AppendEnd(text, 0);
    const auto lines = Lines(text);
    EXPECT_EQ(lines[0].substr(0, 9), ":08FFF800");
    EXPECT_EQ(lines[1], ":020000040001F9");
    EXPECT_EQ(lines[2].substr(0, 9), ":10000000");
    const std::string file = dir.File("pieces.hex");
    xfptest::WriteFile(file, text);
    EXPECT_EQ(ReadBack("srec_cat", file, "-intel", 0xFFF8, high.size()), high);
    EXPECT_EQ(ReadBack("srec_cat", file, "-intel", 0x100, low.size()), low);
}

TEST_F(HexWriterTest, SegmentAddressesEndAtOneMebibyte)
{
    std::string text;
    xfp::IntelHexRecords intel(16, 2);
    const Bytes bytes = RandomImage(16, 8);
    // The last segment, 0xFFFF, reaches 0x10FFEF.
    EXPECT_EQ(intel.AppendData(text, 0xF0000, bytes.data(), bytes.size()), xfp::HexRecordWriter::kOk);
    // 0xFFFF0 + 0xFFFF = 0x10FFEF is the highest address a segment can reach, and these 16 bytes
    // end exactly there. Starting 8 bytes later, the end would be 0x10FFF7, and the call is
    // refused.
    EXPECT_EQ(intel.AppendData(text, 0x10FFE0, bytes.data(), bytes.size()), xfp::HexRecordWriter::kOk);
    EXPECT_EQ(intel.AppendData(text, 0x10FFE8, bytes.data(), bytes.size()), xfp::HexRecordWriter::kErrAddressRange);
}

TEST_F(HexWriterTest, RefusedInputWritesNothing)
{
    const std::string logName = dir.File("errors.log");
    BLog log(logName.c_str(), "a");
    const std::string keep = dir.File("keep.hex");
    // Existing contents make it visible if a refused call opens the file for writing before its
    // parameters have been checked.
    xfptest::WriteFile(keep, "old contents");
    struct Case {
        const char* name;
        std::function<int()> run;
        int expected;
        const char* message;
    };
    // The lambdas capture by reference, so they use the log and the path of this test when the
    // loop runs them. The messages differ from case to case, because the log is shared and is
    // searched as a whole.
    const Case cases[] = {
        {"empty image",
         [&] { return codec.GenerateIntelHex(keep.c_str(), 16, HexFileParameters::eIntelExtendedLinear, Bytes{}, &log,
                                             nullptr); },
         XfpCodec::kErrMissingImage, "XFP Error: missing bitstream image.\n"},
        {"S-record format 4",
         [&] {
             return codec.GenerateMotorolaHex(keep.c_str(), 16,
                                              static_cast<HexFileParameters::t_MotorolaAddressingFormat>(4),
                                              Bytes{1, 2}, &log, nullptr);
         },
         XfpCodec::kErrMotorolaFormat, "XFP Error: invalid Motorola record type.\n"},
        {"Tektronix record length 121",
         [&] { return codec.GenerateExtendedTektronixHex(keep.c_str(), 121, Bytes{1, 2}, &log, nullptr); },
         XfpCodec::kErrFile, "Extended Tektronix record length 121 is not between 1 and 120.\n"},
        {"Intel record length 0",
         [&] { return codec.GenerateIntelHex(keep.c_str(), 0, HexFileParameters::eIntelExtendedLinear, Bytes{1}, &log,
                                             nullptr); },
         XfpCodec::kErrFile, "Intel Hex record length 0 is not between 1 and 255.\n"},
        {"output is a directory",
         [&] { return codec.GenerateIntelHex(dir.Path().string().c_str(), 16, HexFileParameters::eIntelExtendedLinear,
                                             Bytes{1}, &log, nullptr); },
         XfpCodec::kErrFile, "Cannot write file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.expected);
        EXPECT_NE(ReadFile(logName).find(c.message), std::string::npos) << ReadFile(logName);
    }
    EXPECT_EQ(ReadFile(keep), "old contents");
}

TEST(PromHeaderTest, HeaderTextWithItsDateLine)
{
    setenv("TZ", "UTC", 1);
    // Makes the changed time zone take effect; the date line is formatted in local time. The
    // setting applies to the whole process and is not undone here.
    tzset();
    platform::VirtualClock clock(1700000000);   // Tue Nov 14 22:13:20 2023 UTC
    platform::ScopedClock scoped(clock);
    const std::string date = "\nDate: Tue 11/14/23 22:13:20 \n";

    std::vector<unsigned char> image(64, 0x11);
    // The buffer is 64 bytes and the text 37. The text goes to the front, the rest becomes 0xFF,
    // and nothing of the old 0x11 filling counts as content.
    XfpCodec::AddPRWHeader("Brenvok", &image);
    const std::string text = "Brenvok" + date;
    ASSERT_EQ(image.size(), 64u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + static_cast<long>(text.size())), text);
    EXPECT_EQ(image.back(), 0xFF);

    std::vector<char> small(3, 0x11);
    // A buffer that is too small grows to exactly the length of the text, with no filling after
    // it.
    XfpCodec::AddPRWHeader("Brenvok", &small);
    EXPECT_EQ(std::string(small.begin(), small.end()), text);
}

TEST_F(HexWriterTest, HeaderTextComesFirstInThePromImage)
{
    const std::string file = dir.File("header.mcs");
    const Bytes image = RandomImage(100, 9);
    ASSERT_EQ(codec.GenerateIntelHex(file.c_str(), 16, HexFileParameters::eIntelExtendedLinear, image, nullptr, "HDR"),
              0);
    // The limit of 1000 is well above header plus image, so the result has the real length of the
    // file contents.
    const Bytes back = ReadBack("srec_cat", file, "-intel", 0, 1000);
    ASSERT_GT(back.size(), image.size());
    EXPECT_EQ(std::string(back.begin(), back.begin() + 10), "HDR\nDate: ");
    // The image is compared from the end, since the length of the header in front of it is not
    // fixed by this test.
    EXPECT_EQ(Bytes(back.end() - static_cast<long>(image.size()), back.end()), image);
    EXPECT_EQ(codec.GetDataImage(), back) << "the data image is the working buffer of the writers";
}

TEST_F(HexWriterTest, DataImageWithPadBytes)
{
    const std::string file = dir.File("image.hex");
    // This overload takes no image and works on the one the codec has stored. Nothing has been
    // stored yet, so it reports a missing image.
    EXPECT_EQ(codec.GenerateIntelHex(file.c_str(), 16, HexFileParameters::eIntelExtendedSegment, 0, nullptr),
              XfpCodec::kErrMissingImage);
    // This call stores 1, 2, 3 as the data image, which the next call writes again in another
    // format.
    ASSERT_EQ(codec.GenerateIntelHex(file.c_str(), 16, HexFileParameters::eIntelExtendedLinear, Bytes{1, 2, 3}, nullptr,
                                     nullptr),
              0);
    // The 2 is the number of pad bytes: two bytes of 0xFF come first, and the image moves up to
    // address 2.
    ASSERT_EQ(codec.GenerateMotorolaHex(file.c_str(), 16, HexFileParameters::eMotorolaS1, 2, nullptr), 0);
    EXPECT_EQ(ReadBack("srec_cat", file, "-motorola", 0, 10), (Bytes{0xFF, 0xFF, 1, 2, 3}));
}

} // namespace
