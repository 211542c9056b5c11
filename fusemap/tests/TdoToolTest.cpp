/*
 * Tests the tools that turn the scan results of an SVF player into an ID check or a row file, and
 * the way from the row file back to a JEDEC file. TDO_OUT and TDO_ROWS_OUT read a result text and
 * write numbered rows, and KORDEL_OUT rebuilds the fuses from those rows. Further tests cover the
 * command-line entries, an output path that is really the input, and very long paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "fusemap/engine/fmap_dll.h"
#include "fusemap/tdotool/TdoTool.h"
#include "fusemap/tdotool/tdotool.h"
#include "fusemap/tests/TestUtil.h"

namespace {

// A template for one device ID scan, behind a short SIR scan that has to be passed over. The three
// gaps take the expected value, the mask and the value read, in that order.
const char* kIdScan = "SVF player results of a test run\n"
                      "! data follows\n"
                      "1 sir 6\n"
                      "tdi (01)\n"
                      "2 sdr 32\n"
                      "tdi (00000000)\n"
                      "tdo (%s)\n"
                      "mask (%s)\n"
                      "rsp (%s)\n";

std::string IdFile(const char* expected, const char* mask, const char* read)
{
    char buf[512];
    // snprintf cuts the text at the buffer size, so the 512 bytes must stay larger than the
    // template with its three values.
    std::snprintf(buf, sizeof buf, kIdScan, expected, mask, read);
    return buf;
}

TEST(TdoTool, IdCheck)
{
    // The result is 0 for a match under the mask, -2 for a difference and -1 for a response that
    // cannot be read. In the second row the mask 0FFFFFFF leaves out the top digit, so F123ABCD
    // passes, yet the bits returned are the unmasked ones.
    struct Case {
        const char* what;
        std::string text;
        int result;
        // The lowest digit comes first with its bits reversed: the D of 0123ABCD is 1101 and opens
        // the string as 1011. An empty text means the buffers are not checked.
        const char* read; // bit 0 first
    } cases[] = {
        {"match", IdFile("0123ABCD", "FFFFFFFF", "0123ABCD"), 0, "10110011110101011100010010000000"},
        {"differs only in a masked bit", IdFile("0123ABCD", "0FFFFFFF", "F123ABCD"), 0,
         "10110011110101011100010010001111"},
        {"differs", IdFile("0123ABCD", "FFFFFFFF", "0123ABCE"), -2, "01110011110101011100010010000000"},
        {"too few digits", IdFile("0123ABCD", "FFFFFFFF", "0123ABC"), -1, ""},
        {"not hexadecimal", IdFile("0123ABCD", "FFFFFFFF", "0123ABCG"), -1, ""},
        {"no ID response", "results\n! data\n1 sdr 8\ntdo (12)\nrsp (12)\n", -1, ""},
        {"a scan length of twenty-six digits", "results\n! data\n1 sdr 77777777777777777777777732\ntdo (12)\nrsp (12)\n",
         -1, ""},
    };
    for (const Case& c : cases) {
        fmaptest::TempDir d;
        fmaptest::WriteFile(d / "run.cmp", c.text);
        // Both buffers start as x, so one that the call leaves alone cannot pass for a result.
        char read[1280] = "x", expected[1280] = "x";
        EXPECT_EQ(TDO_OUT((d / "run.cmp").c_str(), (d / "id.out").c_str(), 1, read, expected, 0), c.result) << c.what;
        if (*c.read) {
            EXPECT_STREQ(read, c.read) << c.what;
            EXPECT_EQ(std::string(expected).size(), 32u) << c.what;
        }
        // The ID check leaves no output file behind, whatever its result, although it is given a
        // name for one.
        EXPECT_FALSE(fmaptest::Exists(d / "id.out")) << c.what;
    }
    fmaptest::TempDir d;
    // A missing input also gives -2, and the two text buffers may be null here.
    EXPECT_EQ(TDO_OUT((d / "missing.cmp").c_str(), (d / "id.out").c_str(), 1, nullptr, nullptr, 0), -2);
}

// Results of a read-back of the stride device: an ID scan, four 6-bit rows, a 32-bit usercode scan.
const char* kReadBack = "SVF player results\n"
                        "! read-back\n"
                        "1 sdr 32\ntdo (12345678)\nrsp (12345678)\n"
                        "2 sdr 6\ntdi (00)\ntdo (00)\nrsp (22)\n"
                        "3 sdr 6\ntdo (00)\nrsp (0E)\n"
                        "4 sdr 6\ntdo (00)\nrsp (32)\n"
                        "5 sdr 6\ntdo (00)\nrsp (3e)\n"
                        "6 sdr 32\ntdo (00000000)\nrsp (A5000000)\n"
                        "7 sdr 20\ntdo (00000)\nrsp (FFFFF)\n";

TEST(TdoTool, RowFileOfAReadBack)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "run.cmp", kReadBack);
    ASSERT_EQ(TDO_OUT((d / "run.cmp").c_str(), (d / "rows.tdo").c_str(), 0, nullptr, nullptr, 3), 0);
    const std::string rows = fmaptest::ReadFile(d / "rows.tdo");
    // The 32-bit ID scan is not written as a row, so row 0 is the response 22. Its low six bits,
    // 100010, are printed in groups of four as 1000 10.
    EXPECT_EQ(rows.substr(0, 20), "    0\r\n1000 10\r\n    ");
    // The fourth row is beyond the limit of three rows.
    EXPECT_NE(rows.find("   -2\r\n1111 10\r\n"), std::string::npos);
    // Numbers below zero label what is not a row within the limit: -1 the usercode scan, -2 a row
    // too many, and -3 the 20-bit scan that fits neither.
    EXPECT_NE(rows.find("   -1\r\n1010 0101 0000 0000 0000 0000 0000 0000 \r\n"), std::string::npos);
    EXPECT_NE(rows.find("   -3\r\n1111 1111 1111 1111 1111 \r\n"), std::string::npos);
    EXPECT_EQ(rows.substr(rows.size() - 4), ".\r\n\xFF");

    // Too few digits for the scan fail the job and remove the output.
    std::string bad = kReadBack;
    // Six bits need two hexadecimal digits, so a lone E is too short.
    bad.replace(bad.find("rsp (0E)"), 8, "rsp (E)");
    fmaptest::WriteFile(d / "bad.cmp", bad);
    EXPECT_EQ(TDO_OUT((d / "bad.cmp").c_str(), (d / "bad.tdo").c_str(), 0, nullptr, nullptr, 10), -1);
    EXPECT_FALSE(fmaptest::Exists(d / "bad.tdo"));
}

TEST(TdoTool, ReadBackThroughTheEngineGivesTheProgrammedFuses)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "run.cmp", kReadBack);
    ASSERT_EQ(TDO_OUT((d / "run.cmp").c_str(), (d / "rows.tdo").c_str(), 0, nullptr, nullptr, 4), 0);
    std::string name = "syn_stride";
    PLD_Dev dev{name.data(), 6};
    uint32_t checksum = 0;
    ASSERT_EQ(KORDEL_OUT(&dev, (d / "rows.tdo").c_str(), (d / "back.jed").c_str(), &checksum, "r",
                         (d / "result.txt").c_str(), "", d.Path().c_str(), fmaptest::DataDir().c_str(), nullptr,
                         nullptr),
              0);
    const std::string back = fmaptest::ReadFile(d / "back.jed");
    // Bit c of row r is fuse r + 4 * c. The first bits of the four rows 100010, 001110, 110010 and
    // 111110 are 1, 0, 1 and 1, which are fuses 0 to 3.
    EXPECT_EQ(fmaptest::Bits(fmaptest::JedecFuses(back, 24)), "101100110101010111110000");
    // Of the 32 bits read, A5000000, the device's eight usercode bits are the leading ones.
    EXPECT_EQ(fmaptest::JedecField(back, 'U'), "10100101");
    EXPECT_EQ(checksum, 0x022Bu);
}

// A composite file as SvfStepper writes it: no banner, CR LF line ends, the
// chain's header and trailer statements with their own TDI, numbered
// comments, and the device's 32-bit ID among fuse rows of 32 bits, a status
// scan between them and the USERCODE after them.
const char* kStepperComposite =
    "27  HDR 0\r\n"
    "29  TDR 2 \r\n\tTDI(0)\r\n"
    "30  TIR 14 \r\n\tTDI(3FFF)\r\n"
    "31  SIR\t8\t\r\n\tTDI  (01)\r\n"
    "32  SDR\t32\t\r\n\tTDI  (00000000)\r\n\t\tTDO  (3C7E2EFB)\r\n\t\tMASK (FFFFFFFF)\r\n\tRSP (3C7E2EFB)\r\n\r\n"
    "38  ! Verify the fuse rows\r\n"
    "42  SDR\t8\t\r\n\tTDI  (00)\r\n"
    "44  SDR\t32\t\r\n\tTDI  (00000000)\r\n\t\tTDO  (FFFFFFFF)\r\n\tRSP (0000000F)\r\n"
    "\tCMP (FFFFFFF0)\r\n\tRMSK (0000000F)\r\n\r\n"
    "45  SDR\t8\t\r\n\tTDI  (00)\r\n\t\tTDO  (00)\r\n\t\tMASK (01)\r\n\tRSP (00)\r\n\r\n"
    "46  SDR\t32\t\r\n\tTDI  (00000000)\r\n\t\tTDO  (FFFFFFFF)\r\n\tRSP (80000000)\r\n\r\n"
    "47  SDR\t32\t\r\n\tTDI  (00000000)\r\n\t\tTDO  (FFFFFFFF)\r\n\tRSP (12345678)\r\n\r\n"
    "\r\n! Test Result:  FAIL\r\n";

TEST(TdoTool, ACompositeOfSvfStepperGivesItsIdAndTheRowsOfTheDevicesWidth)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "run.cmp", kStepperComposite);
    char read[1280] = "", expected[1280] = "";
    ASSERT_EQ(TDO_OUT((d / "run.cmp").c_str(), (d / "id.out").c_str(), 1, read, expected, 0), 0);
    EXPECT_STREQ(read, "11011111011101000111111000111100"); // 0x3C7E2EFB, bit 0 first
    // Here the ID, the rows and the USERCODE are all 32 bits wide, so order tells them apart: the
    // first such scan is the ID, the next two are the rows asked for, and the one after them is
    // the USERCODE. The 8-bit scans do not have the row width and are passed over. The data comes
    // from RSP, not from the expected TDO.
    ASSERT_EQ(TDO_ROWS_OUT((d / "run.cmp").c_str(), (d / "rows.tdo").c_str(), 2, 32), 0);
    // Two rows of 32 bits, the status scan left out, then the USERCODE.
    EXPECT_EQ(fmaptest::ReadFile(d / "rows.tdo"), "    0\r\n0000 0000 0000 0000 0000 0000 0000 1111 \r\n"
                                                  "    1\r\n1000 0000 0000 0000 0000 0000 0000 0000 \r\n"
                                                  "   -1\r\n0001 0010 0011 0100 0101 0110 0111 1000 \r\n.\r\n\xFF");

    // A long row goes on over the continuation lines SvfStepper writes.
    const std::string digits(100, 'A');
    // 400 bits are 100 digits. The response breaks after 78 of them, and the line end, tabs and
    // blank inside the brackets must not count as data.
    const std::string longRow = "1  SDR 32 \r\n\tTDI (0) TDO (12345678)\r\n\tRSP (12345678)\r\n"
                                "2  SDR 400 \r\n\tTDI (0) TDO (0)\r\n\tRSP (" +
                                digits.substr(0, 78) + "\r\n\t\t " + digits.substr(78) + ")\r\n";
    fmaptest::WriteFile(d / "long.cmp", longRow);
    ASSERT_EQ(TDO_ROWS_OUT((d / "long.cmp").c_str(), (d / "long.tdo").c_str(), 1, 400), 0);
    const std::string rows = fmaptest::ReadFile(d / "long.tdo");
    EXPECT_EQ(rows.substr(0, 17), "    0\r\n1010 1010 ");
    // Each A is 1010, so 100 digits hold 200 ones; the row label 0 adds none. A digit lost or
    // doubled at the line break would change the count.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '1'), 200);
}

TEST(TdoTool, ProcessEntriesNeedTheirFiles)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "run.cmp", kReadBack);
    std::string in = d / "run.cmp";
    const char* noOutput[] = {"snagout", "-i", in.c_str()};
    // A missing output name and a missing input name both give 6, as does the refusal to replace a
    // file further down. The casts are needed because the entry takes a plain char**.
    EXPECT_EQ(ProcessGetTDO(3, const_cast<char**>(noOutput), 4), 6);
    const char* noInput[] = {"snagout", "-o", "x"};
    EXPECT_EQ(ProcessGetTDO(3, const_cast<char**>(noInput), 4), 6);
    // An existing output is not replaced without a question.
    std::string out = d / "exists.tdo";
    fmaptest::WriteFile(out, "keep");
    const char* args[] = {"snagout", "-i", in.c_str(), "-o", out.c_str()};
    EXPECT_EQ(ProcessGetTDO(5, const_cast<char**>(args), 4), 6);
    EXPECT_EQ(fmaptest::ReadFile(out), "keep");
}

TEST(TdoTool, AnOutputThatIsTheInputIsRefusedAndTheInputKept)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "run.cmp", kReadBack);
    std::filesystem::create_symlink(d.Path() + "/run.cmp", d.Path() + "/link.cmp");
    const std::string in = d / "run.cmp";
    // The same file is named in three ways: as it is, through a /./ step and through a symbolic
    // link. Comparing the path texts would catch only the first.
    for (const std::string& out : {in, d.Path() + "/./run.cmp", d.Path() + "/link.cmp"}) {
        tdo::Tool tool;
        tool.SetOverwrite(true); // even an answered overwrite question may not empty the input
        const char* args[] = {"snagout", "-i", in.c_str(), "-o", out.c_str()};
        EXPECT_NE(tool.GetTdo(5, args, 4), 0) << out;
        EXPECT_NE(tool.LastError().find("output file " + out + " is the input file"), std::string::npos)
            << tool.LastError();
        // The error alone is not enough: opening the output for writing would already have emptied
        // the input, so its content is compared too.
        EXPECT_EQ(fmaptest::ReadFile(in), kReadBack) << out;
    }
}

TEST(TdoTool, LongPathsAreUsedWhole)
{
    // A work directory whose names run past every fixed name length of the older tools.
    fmaptest::TempDir d;
    std::string deep = d.Path();
    // Adds five directories of 100 letters each, 505 characters with the slashes, while each
    // single name stays short enough for common file systems.
    for (int i = 0; i < 5; ++i)
        deep += "/" + std::string(100, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    fmaptest::WriteFile(deep + "/run.cmp", kReadBack);
    ASSERT_EQ(TDO_OUT((deep + "/run.cmp").c_str(), (deep + "/rows.tdo").c_str(), 0, nullptr, nullptr, 4), 0);
    std::string name = "syn_stride";
    PLD_Dev dev{name.data(), 6};
    uint32_t checksum = 0;
    ASSERT_EQ(KORDEL_OUT(&dev, (deep + "/rows.tdo").c_str(), (deep + "/back.jed").c_str(), &checksum, "r",
                         (deep + "/result.txt").c_str(), "", deep.c_str(), fmaptest::DataDir().c_str(), nullptr,
                         nullptr),
              0);
    // The same sum as in the short-path test shows that the rows were read in full from the deep
    // directory.
    EXPECT_EQ(checksum, 0x022Bu);
    ASSERT_EQ(KORDEL_IN(&dev, fmaptest::Data("stride.jed").c_str(), "p", (deep + "/result.txt").c_str(), "",
                        deep.c_str(), fmaptest::DataDir().c_str()),
              0);
    // The work directory passed to KORDEL_IN is the deep one, and its output must appear there and
    // not under a shortened path.
    EXPECT_TRUE(fmaptest::Exists(deep + "/fmapData.tdi"));
}

} // namespace
