// svf2stp keeps writing the STAPL it wrote before, byte for byte: stored
// programs and the files compared against them rely on it. The table holds
// what an earlier build of the converter gave (the STAPL file's length and
// CRC-32, or the exit code and the length and CRC-32 of its message) for
// the SVF files that the board check plays and for generated files: random
// scans as the benchmark makes them, and random walks through every kind
// of move, end state, wait, header and trailer.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/Crc.h"
#include "base/PrivateTempDir.h"
#include "base/tests/TextFiles.h"
#include "platform/jtag/TapGraph.h"
#include "rules/ConverterRunner.h"

namespace {

namespace fs = std::filesystem;
using platform::jtag::NextTapState;
using platform::jtag::TapState;

// Runs the svf2stp program on SVF files and compares a short digest of each result with a stored
// one. The inputs come from the source tree and the shared folder, from benchmark-like scans and
// from seeded random walks. A test forms a key for its input, Convert runs the program and reduces
// the result to an Outcome, and ExpectRecorded looks the key up in the table. Generated texts are
// rebuilt from fixed seeds on each run, so the order of the random draws belongs to the recorded
// data: one draw more or less changes the text after it.
struct Outcome {
    int code = -1;
    std::size_t size = 0;
    std::uint32_t crc = 0;
    bool operator==(const Outcome&) const = default;
};

// Writes an outcome in the syntax of the table's rows, so that the text of a failed test can be
// set beside a row or used as one.
std::string Show(const Outcome& o)
{
    char text[64];
    std::snprintf(text, sizeof text, "{%d, %zu, 0x%08X}", o.code, o.size, static_cast<unsigned>(o.crc));
    return text;
}

// The bytes are the STAPL file when code is 0 and the program's message otherwise. Crc32Bytes gets
// the all-ones start value here and the result is inverted here; both belong to the recorded CRCs.
Outcome Digest(int code, const std::string& bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return {code, bytes.size(), bkit::Crc32Bytes(0xFFFFFFFFu, data, bytes.size()) ^ 0xFFFFFFFFu};
}

// Runs the program in the input's folder on its plain name, so that the
// program's SOURCE note and messages do not depend on where the tree lies.
Outcome Convert(const fs::path& svf, const std::string& stp, bool comments)
{
    std::vector<std::string> args = {"-if", svf.filename().string(), "-of", stp};
    if (comments)
        args.push_back("-comment");
    // The tests of one fixture reuse the same output path. Removing the old file first keeps a run
    // that exits with 0 but writes nothing from being judged by the previous run's STAPL. The
    // error code overload lets the first run pass, when there is no file yet.
    std::error_code ec;
    fs::remove(stp, ec);
    std::string output;
    const rules::ProcessResult r =
        rules::RunProcess(std::string(TARKON_BIN_DIR) + "/svf2stp", args, svf.parent_path().string(), output);
    // A program that did not end by itself has no exit code to compare. The default Outcome with
    // code -1 equals no row of the table, so the test fails.
    if (!r.exited)
        return {};
    // A refused file is pinned by its message: the row {3, 55, ...} stands for exit code 3 with 55
    // bytes of captured output.
    if (r.exitCode != 0)
        return Digest(r.exitCode, output);
    return Digest(0, testsupport::ReadText(stp));
}

// ---- generated files ----

const char* const kNames[] = {"RESET",   "IDLE",    "DRSELECT", "DRCAPTURE", "DRSHIFT",   "DREXIT1",
                              "DRPAUSE", "DREXIT2", "DRUPDATE", "IRSELECT",  "IRCAPTURE", "IRSHIFT",
                              "IREXIT1", "IRPAUSE", "IREXIT2",  "IRUPDATE"};
// Serves both as the test for a stable state and as the list that random end states are drawn
// from. Its order matters too: Pick(4) indexes it, so swapping two entries changes the generated
// walks.
const TapState kStable[] = {TapState::RunTestIdle, TapState::PauseDR, TapState::PauseIR, TapState::TestLogicReset};

// The enumerator's number is the index into kNames, so the names must stand in the order of
// TapState's values.
const char* Name(TapState s)
{
    return kNames[static_cast<int>(s)];
}

bool IsStable(TapState s)
{
    for (TapState t : kStable)
        if (s == t)
            return true;
    return false;
}

// Writes random SVF statements while keeping a model of where the TAP stands, since a STATE path
// has to be spelled out from the current state.
class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    // A number from 0 to n - 1; n must not be 0. The standard fixes the sequence of mt19937 but
    // not the results of its distributions, so the plain remainder keeps the drawn numbers
    // independent of the library.
    unsigned Pick(unsigned n) { return static_cast<unsigned>(m_rng() % n); }

    // A value of `bits` bits in hexadecimal, the top digit within them.
    std::string Hex(int bits)
    {
        static const char* const digits = "0123456789ABCDEF";
        std::string text;
        // The first digit carries the bits left over from whole digits. For 77 bits top is 1, so
        // that digit is 0 or 1, and the loop adds 19 more digits for the other 76 bits. For 8 bits
        // top is 4 and two full digits result. The length must be at least 1, as 0 would still
        // give one digit.
        const int top = bits % 4 ? bits % 4 : 4;
        text += digits[Pick(1u << top)];
        for (int i = 4; i < bits; i += 4)
            text += digits[Pick(16)];
        return text;
    }

    int Length()
    {
        // 8 and 64 stand twice, which doubles their chance and makes two scans of equal length in
        // a row, the condition for leaving out TDI, more frequent. 1, 3 and 77 are not multiples
        // of four and exercise a partly used top digit.
        static const int lengths[] = {1, 3, 8, 8, 12, 32, 64, 64, 77, 200};
        return lengths[Pick(std::size(lengths))];
    }

    // A scan; TDI may be left out where the last scan of its register had
    // the same length.
    std::string Scan(const char* word, int bits, int& last)
    {
        std::string s = std::string(word) + " " + std::to_string(bits);
        // Pick(6) is drawn only when the length repeats, so a repeated length drops TDI one time
        // in six. The remembered length starts at 0, which Length never returns, so the first scan
        // of a register carries its TDI.
        if (bits != last || Pick(6) != 0)
            s += " TDI (" + Hex(bits) + ")";
        last = bits;
        // MASK is written only beside a TDO, while SMASK is drawn independently of both. The
        // expected bits are plain random digits: the file is converted, not played on a device, so
        // nothing has to match them.
        if (Pick(3) != 0) {
            s += " TDO (" + Hex(bits) + ")";
            if (Pick(2) != 0)
                s += " MASK (" + Hex(bits) + ")";
        }
        if (Pick(8) == 0)
            s += " SMASK (" + Hex(bits) + ")";
        return s + ";\n";
    }

    // A STATE path of single steps from where the TAP stands to a stable
    // state, through any states on the way but the shift states.
    std::string Path()
    {
        std::string s = "STATE";
        TapState at = m_at;
        for (int step = 0; step < 12; ++step) {
            bool tms = Pick(2) != 0;
            const TapState next = NextTapState(at, tms);
            // Each TAP state has two successors, one per TMS value. If the drawn one stays in
            // place or enters a shift state, the other is taken: from capture TMS 0 would lead to
            // shift, so TMS 1 leads to exit 1 instead; from idle TMS 0 would stay, so TMS 1 leads
            // to the DR select state.
            if (next == at || next == TapState::ShiftDR || next == TapState::ShiftIR)
                tms = !tms;
            at = NextTapState(at, tms);
            s += std::string(" ") + Name(at);
            // A stable state ends the path two times out of three; otherwise the walk goes on
            // through it, so that paths with stable states in the middle occur as well.
            if (IsStable(at) && Pick(3) != 0)
                break;
        }
        // SVF wants a STATE path to end in a stable state. When twelve steps run out elsewhere,
        // IDLE is added as the last one.
        if (!IsStable(at)) {
            at = TapState::RunTestIdle;
            s += " IDLE";
        }
        m_at = at;
        return s + ";\n";
    }

    std::string Statement()
    {
        // Drawn before the switch for each statement, even for kinds that do not use it. Moving it
        // into the cases that do would shift the later draws and change the recorded walks.
        const TapState stable = kStable[Pick(4)];
        // The case labels set the weights: of 14 values, three give an SDR and two an SIR, the
        // rest one kind each. Cases that move the TAP also set m_at, which the next Path starts
        // from.
        switch (Pick(14)) {
        case 0: m_endDr = stable; return std::string("ENDDR ") + Name(stable) + ";\n";
        case 1: m_endIr = stable; return std::string("ENDIR ") + Name(stable) + ";\n";
        case 2: m_at = stable; return std::string("STATE ") + Name(stable) + ";\n";
        case 3: return Path();
        case 4: {
            std::string s = "RUNTEST";
            TapState run = m_at;
            if (Pick(2) != 0) {
                run = stable;
                s += std::string(" ") + Name(run);
            }
            switch (Pick(4)) {
            case 0: s += " " + std::to_string(1 + Pick(2000)) + " TCK"; break;
            case 1: s += " 1.0E-3 SEC"; break;
            // The clock count may be 0 here because a time follows it; the two forms with clocks
            // alone add 1 to keep the count above 0.
            case 2: s += " " + std::to_string(Pick(300)) + " TCK 2.0E-4 SEC"; break;
            default: s += " " + std::to_string(1 + Pick(40)) + " TCK"; break;
            }
            m_at = run;
            if (Pick(3) == 0) {
                m_at = kStable[Pick(4)];
                s += std::string(" ENDSTATE ") + Name(m_at);
            }
            return s + ";\n";
        }
        case 5:
        // A scan leaves the TAP in the end state set for its register, so the model moves there
        // whatever the length. Lengths are remembered apart for SIR and SDR, as an omitted TDI
        // refers to the last scan of the same register.
        case 6: m_at = m_endIr; return Scan("SIR", Length(), m_lastIr);
        case 7:
        case 8:
        case 9: m_at = m_endDr; return Scan("SDR", Length(), m_lastDr);
        case 10: {
            static const char* const words[] = {"HDR", "HIR", "TDR", "TIR"};
            // A length of 0 takes the short form without TDI, which removes a header or trailer
            // set earlier.
            const int bits = static_cast<int>(Pick(4));
            return bits ? std::string(words[Pick(4)]) + " " + std::to_string(bits) + " TDI (" + Hex(bits) + ");\n"
                        : std::string(words[Pick(4)]) + " 0;\n";
        }
        case 11: return Pick(2) ? "FREQUENCY 1.0E6 HZ;\n" : "FREQUENCY 2.5E5 HZ;\n";
        case 12: return Pick(2) ? "! a comment \"quoted\"\n" : "// another comment\n";
        default: return Pick(4) ? "TRST OFF;\n" : "TRST ABSENT;\n";
        }
    }

    std::string File(int statements)
    {
        std::string text = Pick(2) ? "STATE RESET;\n" : "";
        for (int i = 0; i < statements; ++i)
            text += Statement();
        return text;
    }

private:
    std::mt19937 m_rng;
    // The model starts in reset, so it holds whether or not File opens with STATE RESET.
    TapState m_at = TapState::TestLogicReset;
    // Both end states start as IDLE, the SVF default while no ENDDR or ENDIR has been given.
    TapState m_endDr = TapState::RunTestIdle;
    TapState m_endIr = TapState::RunTestIdle;
    int m_lastDr = 0, m_lastIr = 0;
};

// Random data scans as the converters' benchmark writes them (its first
// scans, the same generator and seed), alone or each after an instruction.
std::string BenchFile(int scans, bool instructions)
{
    std::string text = "STATE RESET;\nSTATE IDLE;\n";
    if (!instructions)
        text += "SIR 8 TDI (FF);\n";
    // The seed, and one draw for each of the 16 digits, fix the scans. The instructions flag takes
    // no draws, so both variants hold the same SDR statements.
    std::mt19937 random(110);
    const char* const hex = "0123456789ABCDEF";
    std::string tdi(16, '0'), tdo(16, '0'), mask(16, '0');
    for (int i = 0; i < scans; ++i) {
        for (std::size_t d = 0; d < 16; ++d) {
            const unsigned r = static_cast<unsigned>(random());
            const unsigned in = r & 15, care = (r >> 4) & 15, other = (r >> 8) & 15;
            tdi[d] = hex[in];
            mask[d] = hex[care];
            // TDO equals TDI where the mask has ones and is unrelated elsewhere. With in = A, care
            // = C and other = 5 the digit is (A & C) | (5 & 3) = 8 | 1 = 9, and under the mask
            // both 9 and A give 8.
            tdo[d] = hex[(in & care) | (other & ~care & 15)];
        }
        if (instructions)
            text += "SIR 8 TDI (FF);\n";
        text += "SDR 64 TDI (" + tdi + ") TDO (" + tdo + ") MASK (" + mask + ");\n";
    }
    return text;
}

// ---- the outputs recorded ----

const std::map<std::string, Outcome>& Recorded()
{
    // Keys with a slash name files, either by their path in the source tree or under "shared/";
    // keys without one name generated texts. The comment setting is not part of a key: it is
    // chosen by the test, and changing it there can make a row stop matching.
    static const std::map<std::string, Outcome> recorded = {
        {"shared/xc2c256_erase_ise142.svf", {0, 2307, 0xF1CA4489}},
        {"shared/xc2c256_ise142.svf", {0, 310645, 0x536C1508}},
        {"algorithm/tests/data/comments.svf", {3, 55, 0x054BDDD6}},
        {"algorithm/tests/data/header.svf", {3, 52, 0x2BB70169}},
        {"algorithm/tests/data/loops.svf", {3, 53, 0x315A2557}},
        {"algorithm/tests/data/pins_states.svf", {3, 58, 0xD9E3EF58}},
        {"algorithm/tests/data/rows.svf", {0, 952, 0xD9B787D7}},
        {"algorithm/tests/data/scans.svf", {3, 52, 0xD74619D3}},
        {"algorithm/tests/data/split.svf", {3, 62, 0xB6242D54}},
        {"data/DataBase/port_setup.svf", {3, 75, 0x415721F2}},
        {"data/DataBase/reset_all.svf", {0, 568, 0xE37DFED4}},
        {"data/DataBase/reset_port.svf", {3, 75, 0x76EF0721}},
        {"examples/u2_usercode.svf", {0, 675, 0x7DB5CF09}},
        {"ieee1532/tests/data/cpld1532_chain2_read.svf", {0, 6448, 0xA77530E3}},
        {"ieee1532/tests/data/cpld1532_chain2_verify_extended.svf", {3, 88, 0xA0507FEC}},
        {"ieee1532/tests/data/cpld1532_program.svf", {0, 6243, 0x809E09CC}},
        {"programs/tarkon/shell/startup/tests/data/chain.svf", {0, 3717, 0x215678CC}},
        {"programs/tarkon/svf/tests/data/kordel4_chain.svf", {0, 3908, 0x7E627593}},
        {"sim/tests/data/program_u3.svf", {0, 2838, 0x7A54F400}},
        {"svfplayer/tests/data/openocd_fixture.svf", {0, 1322, 0x7EE259EC}},
        {"svfplayer/tests/data/runtest_pause.svf", {0, 668, 0xB2C8E5BD}},
        {"svfplayer/tests/data/trst_reset.svf", {0, 767, 0x1A2A7BAF}},
        {"tools/jedbuild/tests/data/sf128_readback.svf", {0, 1824, 0xF5C3BF4B}},
        {"tools/svf2stp/tests/data/pause_scans.svf", {0, 992, 0x34BEBD5B}},
        {"vecscript/tests/data/bscan_verify_id.svf", {0, 10612, 0x852BD106}},
        {"vecscript/tests/data/chain_two_flashes.svf", {3, 64, 0x9134A03B}},
        {"bench_sdr64", {0, 437307, 0xE5A61C18}},
        {"bench_sir_sdr64", {0, 485844, 0x98C89611}},
        {"walk_1", {0, 4023, 0x881E2712}},
        {"walk_2", {0, 3156, 0x723E3A0E}},
        {"walk_3", {0, 20368, 0xAE0684F2}},
        {"walk_4", {0, 3970, 0x66374774}},
        {"walk_5", {0, 4559, 0x7D2C5721}},
        {"walk_6", {0, 19941, 0x476EA1D2}},
        {"walk_7", {0, 2723, 0x8C45CA10}},
        {"walk_8", {0, 3988, 0xA9305716}},
        {"walk_9", {0, 19575, 0x1BD91E8E}},
        {"walk_10", {0, 3264, 0x9DB3C9A2}},
        {"walk_11", {0, 3973, 0x629213C5}},
        {"walk_12", {0, 20022, 0xD9B219DD}},
        {"walk_13", {0, 2913, 0x2D851106}},
        {"walk_14", {0, 2819, 0x7BBB97A5}},
        {"walk_15", {0, 18083, 0xE7A59A92}},
        {"walk_16", {0, 3627, 0xAA227A8A}},
        {"walk_17", {0, 4614, 0x4E4DD9BC}},
        {"walk_18", {0, 18351, 0x1F8A801A}},
        {"walk_19", {0, 2894, 0xFB578A56}},
        {"walk_20", {0, 3939, 0x6E68549C}},
        {"walk_21", {0, 21892, 0x2B557C26}},
        {"walk_22", {0, 3572, 0xFF41D53E}},
        {"walk_23", {0, 3647, 0xFA422440}},
        {"walk_24", {0, 21753, 0xB833F18D}},
        {"walk_25", {0, 2701, 0x3409D341}},
        {"walk_26", {0, 4443, 0x2768AE53}},
        {"walk_27", {0, 18294, 0x04D0DC0D}},
        {"walk_28", {0, 3112, 0x76001BE4}},
        {"walk_29", {0, 3088, 0x2FC9A450}},
        {"walk_30", {0, 20660, 0xBB253BFA}},
        {"walk_31", {0, 2207, 0xACB0374B}},
        {"walk_32", {0, 3191, 0x4CCC9834}},
        {"walk_33", {0, 18688, 0xD902F77A}},
        {"walk_34", {0, 3390, 0x5A1F228D}},
        {"walk_35", {0, 3178, 0xFBA3C62F}},
        {"walk_36", {0, 21613, 0xE44CC41C}},
        {"walk_37", {0, 3181, 0x85A9F005}},
        {"walk_38", {0, 2946, 0x28EF0542}},
        {"walk_39", {0, 18875, 0x72241745}},
        {"walk_40", {0, 4013, 0x9325FE2E}},
        {"walk_41", {0, 3537, 0xC596D445}},
        {"walk_42", {0, 20470, 0x5E9A7DB9}},
        {"walk_43", {0, 3275, 0x9FD04A2C}},
        {"walk_44", {0, 3121, 0xC6352027}},
        {"walk_45", {0, 20575, 0x5B40ED27}},
        {"walk_46", {0, 3155, 0xA42314A4}},
        {"walk_47", {0, 2258, 0xFF7A56E5}},
        {"walk_48", {0, 21242, 0xE43E3FF9}},
    };
    return recorded;
}

void ExpectRecorded(const std::string& key, const Outcome& got)
{
    const auto it = Recorded().find(key);
    if (it == Recorded().end()) {
        // Prints a complete table row for a key that is not known. The failure is not fatal, so
        // the calling loop goes on and one run reports the rows for all such keys it meets.
        ADD_FAILURE() << "nothing recorded for " << key << ": " << "{\"" << key << "\", " << Show(got) << "},";
        return;
    }
    EXPECT_EQ(got, it->second) << key << ": got " << Show(got) << ", recorded " << Show(it->second);
}

// The SVF files of the source tree, outside the build folders, and the
// shared ones: the files the board check converts.
std::vector<fs::path> CheckedFiles()
{
    std::vector<fs::path> files;
    const fs::path root(TARKON_SOURCE_DIR);
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        // Only folders directly under the root are searched, and SVF files lying in the root
        // itself are not collected.
        if (!top.is_directory() || name.rfind("build", 0) == 0 || name[0] == '.')
            continue;
        for (const auto& e : fs::recursive_directory_iterator(top.path()))
            if (e.is_regular_file() && e.path().extension() == ".svf")
                files.push_back(e.path());
    }
    // With an error code a missing shared folder gives an empty iteration instead of an exception;
    // the test then notices that no shared file was seen.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(TARKON_TESTDATA_DIR) / "svf", ec))
        if (e.is_regular_file() && e.path().extension() == ".svf")
            files.push_back(e.path());
    // Directory iteration has no set order; sorting makes the runs and their messages come in the
    // same order each time.
    std::sort(files.begin(), files.end());
    return files;
}

std::string Key(const fs::path& file)
{
    // The shared files' folder lies beside the source tree, so its path may
    // begin with the source folder's ("source/../shared/..."): tell them apart
    // by their parent, not by a prefix of the text.
    if (file.parent_path().lexically_normal() == (fs::path(TARKON_TESTDATA_DIR) / "svf").lexically_normal())
        return "shared/" + file.filename().string();
    const std::string text = file.string();
    const std::string source = std::string(TARKON_SOURCE_DIR) + "/";
    if (text.rfind(source, 0) == 0)
        return text.substr(source.size());
    return "shared/" + file.filename().string();
}

class SameStapl : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each test gets its own folder, while the
    // conversions inside one test share it.
    bkit::PrivateTempDir dir{"svf2stp_same"};
    std::string Out() const { return dir.Path() + "/out.stp"; }
    fs::path Write(const std::string& name, const std::string& text) const
    {
        const fs::path path = fs::path(dir.Path()) / name;
        testsupport::WriteText(path.string(), text);
        return path;
    }
};

TEST_F(SameStapl, TheBoardCheckFilesConvertAsBefore)
{
    const std::vector<fs::path> files = CheckedFiles();
    ASSERT_FALSE(files.empty());
    std::size_t shared = 0;
    for (const fs::path& svf : files) {
        const std::string key = Key(svf);
        // Counts the shared files met. Unlike a stray file of the tree, a shared file without a
        // row is not passed over but fails in ExpectRecorded.
        shared += key.rfind("shared/", 0) == 0;
        // Stray files of a developer's tree have nothing recorded.
        if (key.rfind("shared/", 0) != 0 && !Recorded().count(key))
            continue;
        SCOPED_TRACE(key);
        ExpectRecorded(key, Convert(svf, Out(), true));
    }
    for (const auto& [key, outcome] : Recorded()) {
        // Looks from the table back to the tree, so that deleting or moving a recorded file fails
        // instead of quietly shrinking the check. Generated keys have no slash, and shared files
        // are exempt because their folder may be absent.
        if (key.find('/') != std::string::npos && key.rfind("shared/", 0) != 0) {
            EXPECT_TRUE(fs::exists(fs::path(TARKON_SOURCE_DIR) / key)) << key << " is gone";
        }
    }
    // Stands last so that the files of the source tree are checked even where the shared folder is
    // missing.
    if (shared == 0)
        GTEST_SKIP() << "no shared SVF files in " << TARKON_TESTDATA_DIR << "/svf";
}

TEST_F(SameStapl, BenchmarkScansConvertAsBefore)
{
    for (const bool instructions : {false, true}) {
        const std::string key = instructions ? "bench_sir_sdr64" : "bench_sdr64";
        SCOPED_TRACE(key);
        // The key also names the input file, and that name goes into the program's SOURCE note.
        // Renaming a key therefore changes the recorded bytes, not just the lookup.
        ExpectRecorded(key, Convert(Write(key + ".svf", BenchFile(3000, instructions)), Out(), false));
    }
}

TEST_F(SameStapl, RandomWalksConvertAsBefore)
{
    for (unsigned seed = 1; seed <= 48; ++seed) {
        const std::string key = "walk_" + std::to_string(seed);
        SCOPED_TRACE(key);
        Generator g(seed);
        // Each third walk is long and each even seed converts with comments: walk_2 is short with
        // PRINT statements, walk_3 long without them, walk_6 both long and with them. Changing
        // either rule makes the rows of the affected seeds obsolete.
        const int statements = seed % 3 == 0 ? 400 : 60;
        ExpectRecorded(key, Convert(Write(key + ".svf", g.File(statements)), Out(), seed % 2 == 0));
    }
}

} // namespace
