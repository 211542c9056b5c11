// SvfStepper's TKE readers: the SVF text each TKE statement turns into, the
// results, and the files the entry writes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programs/svfstepper/files/TkeToSvf.h"
#include "tkprocessor/TkeDecoder.h"
#include "tools/tke/SvfToTke.h"

namespace {

using Bytes = std::vector<unsigned char>;

const std::string kMark = "// TARKON EMBEDDED ADDED\nSTATE RESET;\n";

// Eight version characters and the compression byte make a header of nine bytes, so the first
// record stands at offset 9. The cases with compressed data pass 0xF1 in place of the default.
Bytes V12(const Bytes& body, unsigned char compression = 0xF2)
{
    Bytes b = {'_', '_', '_', '_', '1', '2', '.', '1', compression};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes V10(const Bytes& body, unsigned char compression = 0xF2)
{
    Bytes b = {'_', '_', 'T', 'K', 'E', '1', '.', '0', compression};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// One row of the table, run as a test of its own. For a 12.x case that fails, svf is just the
// beginning of the text expected between the marks, since an error message may follow it.
struct Case {
    const char* name;
    Bytes tke;
    // Chooses the reader and also how strictly the text is compared.
    bool v10;
    // A 12.x pass gives 0. A 1.0 pass gives 1 when the stream ends with opcode 0x00 and 0 when it
    // ends with 0xFF.
    int result;
    std::string svf; // the text between the marks (12.x) or the whole text (1.0)
    // Used by the 1.0 reader alone. The same 8-bit scan starts 02 00 08 in the two-byte layout and
    // 02 00 00 00 08 in the fixed-width one.
    tkedecode::Tke10Layout layout = tkedecode::Tke10Layout::kTwoByte;
};

// GoogleTest finds this overload by argument lookup and shows the name in its messages instead of
// a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Two hex digits stand for one byte, so the argument counts bytes and not characters.
std::string Zeros(int bytes)
{
    return std::string(2 * static_cast<std::size_t>(bytes), '0');
}

// Numbers in 12.x carry seven bits a byte, lowest first, with the top bit set while more follow:
// DC 0B is 92 + 11 * 128 = 1500. In 1.0's two-byte layout they are high byte first, so 09 C4 is
// 2500. Scan data comes lowest byte first with the bits of a byte reversed: F0 80 becomes 0F and
// 01, hence 10F for 12 bits. Loop and repeat sizes count the body's bytes including the closing
// 59, so they must be changed together with the body.
const Case kCases[] = {
    // ---- versions 2.0 to 12.1 ----
    {"frequency_0", V12({0x0B, 0x00, 0x7F}), false, 0, "FREQUENCY 1.00E+03 HZ;\n"},
    {"frequency_1500", V12({0x0B, 0xDC, 0x0B, 0x7F}), false, 0, "FREQUENCY 1.00E+06 HZ;\n"},
    {"frequency_2500", V12({0x0B, 0xC4, 0x13, 0x7F}), false, 0, "FREQUENCY 2.00E+03 HZ;\n"},
    {"runtest_ms", V12({0x1A, 0x85, 0x80, 0x02, 0x7F}), false, 0, "RUNTEST 5.00E-03 SEC;\n"},
    {"runtest_us", V12({0x1A, 0x05, 0x7F}), false, 0, "RUNTEST 5.00E-06 SEC;\n"},
    {"runtest_tck", V12({0x1B, 0x0A, 0x7F}), false, 0, "RUNTEST 10 TCK;\n"},
    {"sdr_12_bits", V12({0x12, 0x0C, 0x13, 0xF0, 0x80, 0x70, 0x7F}), false, 0, "SDR 12 TDI (10F);\n"},
    {"cascade",
     V12({0x30, 0x02, 0x12, 0x08, 0x13, 0x80, 0x70, 0x12, 0x08, 0x13, 0x40, 0x70, 0x31, 0x02, 0x12, 0x08, 0x13, 0x20,
          0x70, 0x7F}),
     false, 0, "SDR 24 TDI (040201);\n"},
    {"xtdo_repeats_the_tdi",
     V12({0x12, 0x08, 0x13, 0x3C, 0x70, 0x12, 0x08, 0x13, 0x00, 0x18, 0x70, 0x7F}), false, 0,
     "SDR 8 TDI (3C);\nSDR 8 TDI (00)\n\t\tTDO (3C);\n"},
    {"loop_of_3", V12({0x66, 0x03, 0x03, 0x1B, 0x01, 0x59, 0x7F}), false, 0,
     "LOOP 3;\nRUNTEST 1 TCK;\nENDLOOP ;\n"},
    {"repeat_with_left_shifts",
     V12({0x32, 0x60, 0x08, 0x33, 0x04, 0x23, 0x01, 0x12, 0x08, 0x13, 0x01, 0x70, 0x59, 0x7F}), false, 0,
     "SDR 8 TDI (80);\nSDR 8 TDI (40);\nSDR 8 TDI (20);\nSDR 8 TDI (10);\n"},
    {"repeat_data_from_the_file",
     V12({0x32, 0x60, 0x06, 0x33, 0x02, 0x12, 0x08, 0x13, 0x55, 0x70, 0x59, 0x80, 0x40, 0x7F}, 0xF2), false, 0,
     "SDR 8 TDI (01);\nSDR 8 TDI (02);\n"},
    {"comment_two_lines", V12({0x63, 0x03, 'a', '\n', 'b', 0x7F}), false, 0, "// a\n// b\n"},
    {"header_register", V12({0x06, 0x08, 0x00, 0x80, 0x70, 0x08, 0x00, 0x7F}), false, 0, "HIR 8 TDI (01);\nHDR 0;\n"},
    {"states", V12({0x10, 0x01, 0x02, 0x03, 0x03, 0x02, 0x10, 0x09, 0x10, 0x07, 0x7F}), false, 0,
     "STATE IDLE;\nENDDR DRPAUSE;\nENDIR IRPAUSE;\nSTATE DRCAPTURE;\n// STATE 0x07\n"},
    {"trst_qoren_vendor", V12({0x05, 0x01, 0x05, 0x00, 0x0A, 0x1F, 0x0A, 0x00, 0x56, 0x03, 0x7F}), false, 0,
     "TRST OFF;\nTRST ON;\nQOREN HIGH;\nQOREN LOW;\n// VENDOR XILINX\n"},
    {"lvds", V12({0x71, 0x02, 0x01, 0x02, 0x03, 0x04, 0x7F}), false, 0, "LVDS 2 (1:2, 3:4);\n"},
    {"memsize", V12({0x19, 0x80, 0xF4, 0x03, 0x7F}), false, 0, "// MEMSIZE 64000\n"},
    // The suite's writers' records.
    {"polling", V12({0x66, 0x14, 0x67, 0x10, 0x01, 0x1B, 0x05, 0x04, 0x68, 0x08, 0x13, 0x80, 0x14, 0x80, 0x70, 0x7F}),
     false, 0, "LCOUNT 20;\nLDELAY IDLE 5 TCK;\nLSDR 8 TDI (01)\n\t\tTDO (01);\n"},
    {"byte_scan_as_comment", V12({0x2D, 0x08, 0x13, 0x80, 0x14, 0x80, 0x70, 0x7F}), false, 0,
     "// BSDR 8 TDI (01)\n// \t\tTDO (01);\n"},
    {"byte_mode_delay", V12({0x2E, 0x10, 0x01, 0x07, 0x00, 0x05, 0x08, 0x80, 0x02, 0x7F}), false, 0,
     "// BYTE-MODE LOOP DELAY IDLE 5 TCK 2.00E-03 SEC\n"},
    {"pins", V12({0x1D, 0x01, 0x20, 0x01, 0x1C, 0x00, 0x7F}), false, 0, "// PIN TMS HIGH\nTRST ON;\nQOREN LOW;\n"},
    {"cmask", V12({0x12, 0x04, 0x13, 0x00, 0x14, 0x00, 0x48, 0xF0, 0x70, 0x7F}), false, 0,
     "SDR 4 TDI (0)\n\t\tTDO (0)\n\t\tCMASK (F);\n"},
    {"compressed_rows", V12({0x12, 0x10, 0x13, 0x01, 0x00, 0x01, 0x14, 0x03, 0x12, 0x30, 0x70, 0x7F}, 0xF1), false, 0,
     "SDR 16 TDI (0000)\n\t\tTDO (8C48);\n"},
    // Failures: what was written stays, the closing lines follow.
    {"invalid_opcode", V12({0x1B, 0x01, 0x01, 0x7F}), false, -4, "RUNTEST 1 TCK;\n\nINVALID OPCODE: 0x01\n"},
    {"bad_item", V12({0x12, 0x08, 0x99, 0x70, 0x7F}), false, -4, "SDR "},
    {"no_end", V12({0x1B, 0x01}), false, -4, "RUNTEST 1 TCK;\n"},
    {"bad_compression", V12({0x7F}, 0xF3), false, -4, ""},
    {"number_cut_by_the_end", V12({0x1B, 0x81}), false, -4, ""},
    {"repeat_without_size", V12({0x33, 0x02, 0x1B, 0x01, 0x59, 0x7F}), false, -4, ""},
    {"repeat_in_repeat",
     V12({0x32, 0x60, 0x07, 0x33, 0x02, 0x32, 0x60, 0x01, 0x33, 0x01, 0x59, 0x59, 0x7F}), false, -4, ""},
    {"loop_in_loop", V12({0x66, 0x02, 0x06, 0x66, 0x01, 0x02, 0x61, 0x59, 0x59, 0x7F}), false, -4, "LOOP 2;\n"},
    {"repeat_not_ending_in_59", V12({0x32, 0x60, 0x02, 0x33, 0x01, 0x1B, 0x01, 0x7F}), false, -4, ""},
    {"loopsize_without_60", V12({0x32, 0x61, 0x02, 0x7F}), false, -4, ""},
    {"register_without_70", V12({0x06, 0x08, 0x00, 0x80, 0x71, 0x7F}), false, -4, "HIR 8 TDI (01)"},
    {"scan_too_long", V12({0x12, 0x80, 0x80, 0x80, 0x80, 0x01, 0x70, 0x7F}), false, -4, "SDR "},
    // ---- version 1.0 ----
    {"v10_runtest_500", V10({0x08, 0x01, 0xF4, 0x00}), true, 1, "RUNTEST 1.00E-03 SEC;\n"},
    {"v10_runtest_2500", V10({0x08, 0x09, 0xC4, 0xFF}), true, 0, "RUNTEST 2.00E-03 SEC;\n"},
    {"v10_runtest_ms", V10({0x08, 0x80, 0x07, 0xFF}), true, 0, "RUNTEST 7.00E-03 SEC;\n"},
    {"v10_frequency", V10({0x16, 0x00, 0x05, 0x00}), true, 1, "FREQUENCY 5.00E+03 HZ;\n"},
    {"v10_mask_first", V10({0x02, 0x00, 0x08, 0x05, 0xFF, 0x03, 0x80, 0xFF, 0x00}), true, 1,
     "SDR 8 \n\t\tMASK (FF)TDI (01);\n"},
    {"v10_next_opcode", V10({0x01, 0x00, 0x04, 0x03, 0x80, 0x07, 0x00, 0x02, 0x00}), true, 1,
     "SIR 4 TDI (1);\nRUNTEST 2 TCK;\n"},
    {"v10_xtdo", V10({0x02, 0x00, 0x08, 0x04, 0x80, 0xFF, 0x02, 0x00, 0x08, 0x03, 0xC0, 0x0B, 0xFF, 0x00}), true, 1,
     "SDR 8 \n\t\tTDO (01);\nSDR 8 TDI (03)\n\t\tTDO (00);\n"},
    {"v10_compressed_sdr", V10({0x02, 0x00, 0x10, 0x03, 0x02, 0xFF, 0x01, 0xFF, 0x00}, 0xF1), true, 1,
     "SDR 16 TDI (FFFF);\n"},
    {"v10_invalid", V10({0x07, 0x00, 0x01, 0x33}), true, -1, "RUNTEST 1 TCK;\n\nINVALID OPCODE: 0x33\n"},
    {"v10_bad_compression", V10({0x00}, 0xF0), true, -3, ""},
    {"v10_headers_skip_a_byte_before_their_data",
     V10({0x0E, 0x00, 0x08, 0xAA, 0x80, 0x11, 0x00, 0x00, 0x10, 0x00, 0x04, 0x55, 0xA0, 0x00}), true, 1,
     "HIR 8 TDI (01);\nTDR 0;\nHDR 4 TDI (5);\n"},
    {"v10_states", V10({0x06, 0x01, 0x0C, 0x03, 0x0D, 0x02, 0x06, 0x05, 0x00}), true, 1,
     "STATE IDLE;\nENDDR DRPAUSE;\nENDIR IRPAUSE;\nSTATE SHIFTDR;\n"},
    {"v10_mem_passed_over_and_xsdr", V10({0x12, 0x00, 0x10, 0x09, 0x00, 0x04, 0x0A, 0x80, 0xFF, 0x00}), true, 1,
     "SDR 4 TDI (1);\n"},
    // A run count of 0xC7 is one byte (199 more), not the start of a longer
    // number; the 200 bytes break after every 80th byte from the top.
    {"v10_run_count_is_one_byte", V10({0x02, 0x06, 0x40, 0x03, 0x01, 0x00, 0xC7, 0xFF, 0x00}, 0xF1), true, 1,
     "SDR 1600 TDI (" + Zeros(79) + "\n\t\t" + Zeros(80) + "\n\t\t" + Zeros(41) + ");\n"},
    // ---- version 1.0, the memory stream's fixed widths ----
    {"v10w_length_of_32_bits", V10({0x02, 0, 0, 0, 0x08, 0x03, 0x80, 0xFF, 0x12, 0, 0, 0, 0x20, 0x00}), true, 1,
     "SDR 8 TDI (01);\n", tkedecode::Tke10Layout::kFixedWidth},
    {"v10w_pins", V10({0x1C, 0x01, 0x20, 0x00, 0x1D, 0x01, 0x00}), true, 1,
     "QOREN HIGH;\nTRST OFF;\n// PIN TMS HIGH\n", tkedecode::Tke10Layout::kFixedWidth},
    {"v10_pin_in_two_byte_layout", V10({0x1C, 0x01, 0x00}), true, -1, "\nINVALID OPCODE: 0x1C\n"},
    {"v10w_polling",
     V10({0x66, 0x00, 0x05, 0x67, 0x06, 0x01, 0x07, 0x00, 0x0A, 0x14, 0x68, 0, 0, 0, 0x08, 0x03, 0x80, 0x04, 0x80,
          0xFF, 0x00}),
     true, 1, "LCOUNT 5;\nLDELAY IDLE 10 TCK;\nLSDR 8 TDI (01)\n\t\tTDO (01);\n", tkedecode::Tke10Layout::kFixedWidth},
    {"v10w_data_mask_passed_over", V10({0x02, 0, 0, 0, 0x08, 0x2F, 0xFF, 0x03, 0x80, 0xFF, 0x00}), true, 1,
     "SDR 8 TDI (01);\n", tkedecode::Tke10Layout::kFixedWidth},
    {"v10w_loop", V10({0x58, 0x00, 0x03, 0x07, 0x00, 0x01, 0x59, 0x07, 0x00, 0x02, 0x00}), true, 1,
     "LOOP 3;\nRUNTEST 1 TCK;\nENDLOOP ;\nRUNTEST 2 TCK;\n", tkedecode::Tke10Layout::kFixedWidth},
    {"v10w_loop_in_loop", V10({0x58, 0x00, 0x02, 0x58, 0x00, 0x02, 0x59, 0x59, 0x00}), true, -4, "LOOP 2;\n",
     tkedecode::Tke10Layout::kFixedWidth},
    {"v10w_loop_without_end", V10({0x58, 0x00, 0x02, 0x07, 0x00, 0x01, 0x00}), true, -4, "LOOP 2;\nRUNTEST 1 TCK;\n",
     tkedecode::Tke10Layout::kFixedWidth},
    {"v10q_xtdo_is_the_last_data_slot",
     V10({0x02, 0, 0, 0, 8, 0x04, 0x80, 0xFF, 0x09, 0, 0, 0, 8, 0x0A, 0xC0, 0xFF, 0x02, 0, 0, 0, 1, 0x03, 0x00, 0xFF,
          0x09, 0, 0, 0, 8, 0x0A, 0xA0, 0x0B, 0xFF, 0x00}),
     true, 1, "SDR 8 \n\t\tTDO (01);\nSDR 8 TDI (03);\nSDR 1 TDI (0);\nSDR 8 TDI (05)\n\t\tTDO (03);\n",
     tkedecode::Tke10Layout::kQorBinary},
    {"v10q_older_protocol_state", V10({0x06, 0x07, 0x00}), true, 1, "// STATE 0x07\n",
     tkedecode::Tke10Layout::kQorBinary},
};

class TkeText : public ::testing::TestWithParam<Case> {};

// Runs one row through its reader, in memory, with no file involved.
TEST_P(TkeText, StatementsBecomeSvf)
{
    const Case& c = GetParam();
    std::string svf;
    const int rc = c.v10 ? svfstepper::Tke10ToSvfText(c.tke.data(), c.tke.size(), svf, svfstepper::kMaxSvfText, c.layout)
                         : svfstepper::TkeToSvfText(c.tke.data(), c.tke.size(), svf);
    EXPECT_EQ(rc, c.result);
    // The name is compared as a std::string, because comparing two char pointers would compare
    // addresses.
    if (c.v10 || c.name == std::string("bad_compression")) {
        // A bad compression byte in a 12.x file still gives both marks, with nothing between them.
        // A 1.0 text is compared whole, failures included.
        EXPECT_EQ(svf, c.v10 ? c.svf : kMark + kMark);
        return;
    }
    // Must stop the test here: with a shorter text the subtraction below would wrap around and
    // substr could throw.
    ASSERT_GE(svf.size(), 2 * kMark.size()) << svf;
    EXPECT_EQ(svf.substr(0, kMark.size()), kMark);
    EXPECT_EQ(svf.substr(svf.size() - kMark.size()), kMark);
    const std::string middle = svf.substr(kMark.size(), svf.size() - 2 * kMark.size());
    // A pass must match to the last character. After a failure the start is enough, so a row with
    // an empty svf is decided by its code and the two marks.
    if (c.result == 0)
        EXPECT_EQ(middle, c.svf);
    else
        EXPECT_EQ(middle.substr(0, c.svf.size()), c.svf) << middle;
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TkeText, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives a test a temporary directory of its own, with helpers that write and read whole files as
// bytes.
class TkeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process reuse the name, which works because they run one after another and TearDown
        // removes the directory.
        dir = std::filesystem::temp_directory_path() / ("tke2svf_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = (dir / name).string();
        // The stream is a temporary that is closed at the end of this statement, so the bytes are
        // on file before a reader opens the path.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    // A file that cannot be opened reads as an empty string, so callers that care check for its
    // existence first. Binary mode keeps line ends as they were written.
    std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path dir;
};

// Goes through the entry with a file for each outcome and checks what is left on disk too: a
// malformed file leaves its partial SVF behind, while a file cut short leaves none.
TEST_F(TkeFiles, TheEntryPicksTheReaderAndReturnsItsCode)
{
    struct FileCase {
        const char* name;
        Bytes tke;
        int result;
        // An empty string asks just that the SVF file exists, since any text begins with it.
        const char* svfStart; // null: no SVF file
    };
    // The CRC prefix is opcode 0x65 and two bytes, high byte first: 12 34 is reported as 0x1234. A
    // stored value of zero is expected to be accepted.
    Bytes crcZero = {0x65, 0x00, 0x00};
    const Bytes body = V12({0x1B, 0x01, 0x7F});
    crcZero.insert(crcZero.end(), body.begin(), body.end());
    Bytes crcWrong = {0x65, 0x12, 0x34};
    crcWrong.insert(crcWrong.end(), body.begin(), body.end());
    // The prefix belongs to the later versions. In front of a 1.0 header it makes the file type
    // unrecognised.
    Bytes v10WithCrc = {0x65, 0x00, 0x00};
    const Bytes v10 = V10({0x00});
    v10WithCrc.insert(v10WithCrc.end(), v10.begin(), v10.end());
    Bytes lower = V10({0x00});
    // Positions 2 to 4 are the letters TKE after the two underscores; in lower case the version
    // must no longer be recognised.
    for (int i = 2; i < 5; ++i)
        lower[static_cast<size_t>(i)] = static_cast<unsigned char>(std::tolower(lower[static_cast<size_t>(i)]));
    const FileCase cases[] = {
        {"ok.tke", body, 0, "// TARKON EMBEDDED ADDED\nSTATE RESET;\nRUNTEST 1 TCK;\n"},
        {"crc_zero.tke", crcZero, 0, "// TARKON EMBEDDED ADDED\n"},
        {"crc_wrong.tke", crcWrong, -6, "CRC Verification Error:\nExpected CRC:   0x1234\n"},
        {"unknown.tke", {'_', '_', 'T', 'K', 'E', '9', '.', '0', 0xF2, 0x7F}, -3, ""},
        {"v10.tke", v10, 1, ""},
        {"v10_crc.tke", v10WithCrc, -3, ""},
        {"v10_lower.tke", lower, -3, ""},
        {"malformed.tke", V12({0x1B, 0x01, 0x01, 0x7F}), -4, "// TARKON EMBEDDED ADDED\n"},
        {"cut_short.tke", V12({0x1B}), -4, nullptr},
    };
    for (const FileCase& c : cases) {
        const std::string tke = Write(c.name, c.tke);
        const std::string svf = tke + ".svf";
        EXPECT_EQ(ConvertTkeToSvf(tke.c_str(), svf.c_str()), c.result) << c.name;
        if (!c.svfStart) {
            EXPECT_FALSE(std::filesystem::exists(svf)) << c.name;
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(svf)) << c.name;
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // starts-with test.
        EXPECT_EQ(Read(svf).rfind(c.svfStart, 0), 0u) << c.name << ": " << Read(svf);
    }
    const std::string missing = (dir / "missing.svf").string();
    // A source that cannot be opened must be noticed before the output is created, or an empty SVF
    // file would stay behind.
    EXPECT_EQ(ConvertTkeToSvf((dir / "none.tke").c_str(), missing.c_str()), -2);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The directory "no" does not exist, so the source reads well but the SVF file cannot be
    // created.
    EXPECT_EQ(ReadTkeFile(Write("x.tke", body).c_str(), (dir / "no" / "dir.svf").c_str()), -4);
}

// Files the converters write, cut after every byte: each cut fails and
// names a place within what is left; the whole file passes.
TEST_F(TkeFiles, AFileCutShortFailsWithItsPlace)
{
    const std::string in = (dir / "f.svf").string();
    std::ofstream(in, std::ios::binary)
        << "STATE RESET;\nSIR 8 TDI (16);\nSDR 32 TDI (0) TDO (12345678) MASK (FFFFFFFF);\n"
           "RUNTEST 100 TCK;\nSDR 16 TDI (00FF);\n";
    // The output path has to be the last argument, since the loop takes it from args.back(). The
    // two programs name their options differently, so the lists are not interchangeable.
    const struct {
        tke::Program program;
        std::vector<std::string> args;
        bool v10;
    } converters[] = {
        {tke::Program::Svf2Tke8, {in, "-o", (dir / "f8.tke").string()}, true},
        {tke::Program::Svf2Tke10, {"-full", "-if", in, "-of", (dir / "f10.tke").string()}, false},
        {tke::Program::Svf2Tke10, {"-if", in, "-of", (dir / "f10c.tke").string()}, false},
    };
    for (const auto& c : converters) {
        const std::string tke = c.args.back();
        SCOPED_TRACE(tke);
        std::string printed;
        ASSERT_EQ(tke::RunProgram(c.program, c.args, [&](const std::string& t) { printed += t; }), 0) << printed;
        const std::string whole = Read(tke);
        // Reads a prefix of the same buffer, so that a cut at any length needs no file of its own.
        const auto read = [&](std::size_t size, tkedecode::Cut& cut) {
            const auto* data = reinterpret_cast<const unsigned char*>(whole.data());
            std::string svf;
            return c.v10 ? svfstepper::Tke10ToSvfText(data, size, svf, svfstepper::kMaxSvfText,
                                                      tkedecode::Tke10Layout::kTwoByte, &cut)
                         : svfstepper::TkeToSvfText(data, size, svf, svfstepper::kMaxSvfText, &cut);
        };
        tkedecode::Cut cut;
        // Both 0 and 1 count as a pass here, because a 1.0 file may end with either code.
        EXPECT_GE(read(whole.size(), cut), 0);
        EXPECT_FALSE(cut.found);
        // Starts after the nine header bytes, so the cuts fall among the records and not inside
        // the version text.
        for (std::size_t size = 9; size < whole.size(); ++size) {
            // Cleared for each length; otherwise a place found by the previous cut could hide that
            // this one reported none.
            cut = {};
            EXPECT_EQ(read(size, cut), -4) << size;
            EXPECT_TRUE(cut.found) << size;
            EXPECT_LE(cut.offset, size) << size;
            // When the bytes run out between two records, the place is the end itself. An offset
            // before the end means that a record was begun and not finished.
            EXPECT_EQ(cut.insideRecord, cut.offset < size) << size;
        }
    }
}

// Covers the codes from 0 to -6 and one beyond them, which must give an empty text and not leave
// the previous one in the buffer.
TEST(TkeResultTexts, EveryCodeHasItsText)
{
    // Large enough for the longest text, 22 characters and the terminator, so nothing is shortened
    // in this loop.
    char text[32];
    const std::pair<int, const char*> codes[] = {{0, "pass"},
                                                 {-1, "verification fail"},
                                                 {-2, "can't find the file"},
                                                 {-3, "wrong file type"},
                                                 {-4, "file error"},
                                                 {-5, "option error"},
                                                 {-6, "crc verification error"},
                                                 {-7, ""}};
    for (const auto& [code, expect] : codes) {
        TkeResultText(code, text, sizeof text);
        EXPECT_STREQ(text, expect) << code;
    }
    // Five bytes leave room for four characters and the terminator, so the text is cut in the
    // middle of a word but still ends properly.
    char small[5];
    TkeResultText(-2, small, sizeof small);
    EXPECT_STREQ(small, "can'");
}

// A few bytes can ask for a great deal of text: FF FF 03 is 127 + 127 * 128 + 3 * 16384 = 65535
// passes, at 15 characters each nearly a million. Being a plain TEST, it stays outside the
// parameterised suite, whose instances carry the prefix Cases.
TEST(TkeText, AConversionThatWouldWriteTooMuchStops)
{
    // 65535 passes of a block: far more text than the limit allows.
    const Bytes tke = V12({0x32, 0x60, 0x03, 0x33, 0xFF, 0xFF, 0x03, 0x1B, 0x01, 0x59, 0x7F});
    std::string svf;
    EXPECT_EQ(svfstepper::TkeToSvfText(tke.data(), tke.size(), svf, 4096), -4);
    // The text kept must respect the limit as well, so the length has to be checked before text is
    // appended and not after.
    EXPECT_LE(svf.size(), 4096u);
}

} // namespace

namespace {

// The block size of 5 covers two waits of two bytes and the closing 59. A pass gives 30
// characters, so a piece lost or written twice anywhere along the way would break the comparison.
TEST_F(TkeFiles, ALongConversionReachesTheFileWhole)
{
    // 65535 passes of two waits: about 2 MB of text, written as it is made.
    const Bytes tke = V12({0x32, 0x60, 0x05, 0x33, 0xFF, 0xFF, 0x03, 0x1B, 0x01, 0x1B, 0x01, 0x59, 0x7F});
    const std::string path = Write("long.tke", tke);
    ASSERT_EQ(ReadTkeFile(path.c_str(), (path + ".svf").c_str()), 0);
    std::string expect = kMark;
    for (int i = 0; i < 65535; ++i)
        expect += "RUNTEST 1 TCK;\nRUNTEST 1 TCK;\n";
    expect += kMark;
    // EXPECT_EQ would print both texts on a mismatch, which at this length would bury the message.
    EXPECT_TRUE(Read(path + ".svf") == expect);
}

} // namespace

namespace {

// svf2tke10 folds a walking bit into one repeated scan with a shift request;
// read back, every pass's TDI and TDO come out as the SVF had them, across
// the byte boundary too.
TEST_F(TkeFiles, AWalkingBitFoldedByTheConverterComesBackPassByPass)
{
    // Both directions are tried, since a left shift carries a bit into the next higher byte and a
    // right shift into the next lower one.
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "SHL" : "SHR");
        std::string svf = "SIR 8 TDI (01);\n";
        std::vector<std::string> values;
        // Twelve passes over 16 bits go from 0001 to 0800 on the left and from 8000 to 0010 on the
        // right. The bit crosses the byte boundary between the eighth and ninth pass, 0080 to 0100
        // or the reverse.
        for (int p = 0; p < 12; ++p) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", left ? 1u << p : 0x8000u >> p);
            values.push_back(hex);
            // The scans around the 16-bit one are the same in each pass, so the walking value is
            // the one thing that differs. TDO equals TDI, so the expected data has to shift along
            // with the data sent.
            svf += "SIR 8 TDI (A0);\nSDR 16 TDI (" + values.back() + ") TDO (" + values.back() +
                   ") MASK (FFFF);\nSDR 12 TDI (5A5);\n";
        }
        // Differs from the scans of the passes, so the run of repeats has a clear end.
        svf += "SIR 8 TDI (FF);\n";
        const std::string in = (dir / "walk.svf").string();
        const std::string tke = (dir / "walk.tke").string();
        std::ofstream(in, std::ios::binary) << svf;
        std::string printed;
        // The -loop option asks for the folding; the read-back below compares values and does not
        // look at how the converter stored them.
        ASSERT_EQ(tke::RunProgram(tke::Program::Svf2Tke10, {"-loop", "-if", in, "-of", tke},
                                  [&](const std::string& t) { printed += t; }),
                  0)
            << printed;
        ASSERT_EQ(ConvertTkeToSvf(tke.c_str(), (tke + ".svf").c_str()), 0);
        const std::string text = Read(tke + ".svf");
        ASSERT_NE(text.find("// TARKON EMBEDDED ADDED"), std::string::npos);
        // Each "SDR 16 TDI (xxxx)\n\t\tTDO (yyyy)" of the text.
        std::vector<std::string> tdi, tdo;
        const std::string head = "SDR 16 TDI (", between = ")\n\t\tTDO (";
        // The search text names 16 bits, so the fixed 12-bit scans are passed over. The four
        // characters after it are the whole value.
        for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
            tdi.push_back(text.substr(at + head.size(), 4));
            const size_t t = at + head.size() + 4;
            // A TDO is collected only when it follows its TDI directly. A pass without one leaves
            // tdo shorter than values, and the last comparison fails.
            if (text.compare(t, between.size(), between) == 0)
                tdo.push_back(text.substr(t + between.size(), 4));
        }
        // Comparing the vectors checks the order and the number of passes together with the
        // values.
        EXPECT_EQ(tdi, values) << text;
        EXPECT_EQ(tdo, values);
    }
}

} // namespace
