/*
 * Takes fuse data from a JEDEC file to scan data and back, through KORDEL_IN and KORDEL_OUT and,
 * for the exact file layout, through fmap::Engine itself. In leaves fmapData.tdi, .tdo and .msk in
 * a temporary work directory, ResponseFrom turns the first two into the answer of a programmed
 * device, and Out builds a JEDEC file from that answer, so the steps must run in this order. A
 * response holds each array row in the reverse of its .tdi order. The failure tests check the
 * return code and which files remain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "fusemap/engine/FmapEngine.h"
#include "fusemap/engine/fmap_dll.h"
#include "fusemap/tests/TestUtil.h"

namespace {

using fmaptest::Data;
using fmaptest::ParseRecords;

// Keeps the part name alive for the PLD_Dev, which points into it. A copied or moved Dev could
// still point at the first object's string, so the helpers build it in place and pass the address
// of its dev member within the same scope.
struct Dev {
    std::string name;
    PLD_Dev dev;
    explicit Dev(const std::string& n) : name(n) { dev = {name.data(), 6}; }
};

// The jedec pointer may be null, as the erase test passes it. Scan files go to the directory of w,
// while device files are read from the shared test data directory.
int In(const fmaptest::TempDir& w, const std::string& jdf, const char* jedec, const char* action)
{
    Dev d(jdf);
    return KORDEL_IN(&d.dev, jedec, action, (w / "result.txt").c_str(), "", w.Path().c_str(),
                     fmaptest::DataDir().c_str());
}

// The "SYNDEV" given here must come back in the DEVICE NAME line of the written file, which the
// round trip looks for.
int Out(const fmaptest::TempDir& w, const std::string& jdf, const std::string& response, const std::string& jedec,
        uint32_t* checksum)
{
    Dev d(jdf);
    return KORDEL_OUT(&d.dev, response.c_str(), jedec.c_str(), checksum, "r", (w / "result.txt").c_str(), "",
                      w.Path().c_str(), fmaptest::DataDir().c_str(), "SYNDEV", "1.0");
}

// Writes bits as text in groups of four. With reversed set, index i reads element size - 1 - i, so
// 010001 becomes "1000 10", the form in which the stride device's row 0 stands in the verify data.
std::string BitText(const std::vector<int>& bits, bool reversed)
{
    std::string s;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (i && i % 4 == 0)
            s += ' ';
        // 60 is a multiple of 4, so this line end follows the blank added just above; the breaks
        // separate groups and never split one.
        if (i && i % 60 == 0)
            s += '\n';
        s += static_cast<char>('0' + bits[reversed ? bits.size() - 1 - i : i]);
    }
    return s;
}

// The response file a device would give back after being programmed with these rows:
// each row as shifted out (last register bit first), the usercode as the verify data expects it.
std::string ResponseFrom(const std::map<long, std::vector<int>>& tdi, const std::map<long, std::vector<int>>& tdo)
{
    std::string s;
    // The map sorts negative keys first, so they are skipped here and appended after the array
    // rows: the usercode as -1, then the extra row as -2.
    for (auto& [row, bits] : tdi)
        if (row >= 0)
            s += "\n\t" + std::to_string(row) + "\n" + BitText(bits, true);
    // The usercode comes from the verify data, since the stride device's .tdi file has no -1
    // record. It is already in response order and is not reversed.
    if (tdo.count(-1))
        s += "\n\t-1\n" + BitText(tdo.at(-1), false);
    if (tdi.count(-2))
        s += "\n\t-2\n" + BitText(tdi.at(-2), true);
    return s + "\n";
}

struct RoundTrip {
    const char* jdf;
    const char* jed;
    long fuses;                 // fuse list length of the written file
    std::map<long, int> forced; // fuses the device file presets or forces
    // JEDEC field letter to compare, or 0 when the case checks no field; fieldBits is then not
    // looked at.
    char field;
    const char* fieldBits;
};

TEST(Entries, JedecToRowsToJedecKeepsTheFuses)
{
    const RoundTrip cases[] = {
        {"syn_stride", "stride.jed", 24, {}, 'U', "10100101"},
        {"syn_segment", "segment.jed", 18, {{15, 0}, {16, 1}, {17, 1}}, 0, ""},
        {"syn_block", "block.jed", 20, {}, 0, ""},
        {"syn_keyed", "keyed.jed", 12, {}, 0, ""},
        {"syn_phys", "phys.jed", 12, {}, 0, ""},
        {"syn_extra", "extra.jed", 24, {}, 'E', "101"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.jdf);
        fmaptest::TempDir w;
        ASSERT_EQ(In(w, c.jdf, Data(c.jed).c_str(), "p"), 0);
        // Only the three scan data files are left in the work directory.
        std::vector<std::string> files = w.Files();
        // The order of a directory listing is not relied on, so the names are sorted before they
        // meet the fixed list.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"fmapData.msk", "fmapData.tdi", "fmapData.tdo"}));
        auto tdi = ParseRecords(fmaptest::ReadFile(w / "fmapData.tdi"));
        auto tdo = ParseRecords(fmaptest::ReadFile(w / "fmapData.tdo"));
        ASSERT_FALSE(tdi.empty());
        if (c.field == 'E') {
            // The extra row goes out as row -2, never under its own number.
            EXPECT_EQ(tdi.count(-2), 1u);
            EXPECT_EQ(tdi.count(-10), 0u);
        }
        fmaptest::WriteFile(w / "fmap.tdo", ResponseFrom(tdi, tdo));

        uint32_t checksum = 0;
        ASSERT_EQ(Out(w, c.jdf, w / "fmap.tdo", w / "back.jed", &checksum), 0);
        const std::string back = fmaptest::ReadFile(w / "back.jed");
        std::vector<int> expected = fmaptest::JedecFuses(fmaptest::ReadFile(Data(c.jed)), c.fuses);
        // Forced fuses win over the source file: fuse 15 of syn_segment must read back as 0 and
        // fuses 16 and 17 as 1, whatever segment.jed holds there.
        for (auto [fuse, value] : c.forced)
            expected[static_cast<std::size_t>(fuse)] = value;
        // Guards against an empty success: if no fuse were expected to be 1, a read-back that lost
        // all its data would still compare equal.
        ASSERT_NE(fmaptest::Bits(expected).find('1'), std::string::npos);
        EXPECT_EQ(fmaptest::Bits(fmaptest::JedecFuses(back, c.fuses)), fmaptest::Bits(expected));
        if (c.field) {
            EXPECT_EQ(fmaptest::JedecField(back, c.field), c.fieldBits);
        }
        char text[8];
        // Four hex digits with C, the star and the terminator take seven of the eight bytes. The
        // number returned to the caller must equal the one printed in the file.
        std::snprintf(text, sizeof text, "C%04X*", checksum);
        EXPECT_NE(back.find(text), std::string::npos) << "checksum " << text;
        EXPECT_NE(back.find("DEVICE NAME: SYNDEV"), std::string::npos);
        EXPECT_NE(back.find("DESIGN NAME: " + (w / "back.jed")), std::string::npos);
        EXPECT_NE(back.find("\r\n"), std::string::npos);
    }
}

TEST(Entries, VerifyDataOfTheStrideDevice)
{
    fmaptest::TempDir w;
    ASSERT_EQ(In(w, "syn_stride", Data("stride.jed").c_str(), "p"), 0);
    const std::string tdoText = fmaptest::ReadFile(w / "fmapData.tdo");
    // Row records: a line end before the first bit, a blank before the fifth.
    EXPECT_EQ(tdoText.substr(0, 24), "\r\nRow 0\tWidth 6\r\n1000 10");
    auto tdi = ParseRecords(fmaptest::ReadFile(w / "fmapData.tdi"));
    auto tdo = ParseRecords(tdoText);
    auto msk = ParseRecords(fmaptest::ReadFile(w / "fmapData.msk"));
    // Four array rows and nothing else: the usercode is checked below in the verify data, under
    // -1.
    ASSERT_EQ(tdi.size(), 4u);
    for (long r = 0; r < 4; ++r) {
        std::vector<int> rev(tdi[r].rbegin(), tdi[r].rend());
        EXPECT_EQ(tdo[r], rev) << r;
        // Six ones in the mask cover the full width of the row.
        EXPECT_EQ(msk[r], std::vector<int>(6, 1)) << r;
    }
    // Row 0 holds fuses 20, 16, ... 0 (stride 4, last column first); the verify data is reversed.
    EXPECT_EQ(fmaptest::Bits(tdi[0]), "010001");
    EXPECT_EQ(fmaptest::Bits(tdo[-1]), "10100101");
}

TEST(Entries, ArchitectureRowCarriesItsFieldAndPlacement)
{
    fmaptest::TempDir w;
    ASSERT_EQ(In(w, "syn_arch", Data("arch.jed").c_str(), "p"), 0);
    auto tdi = ParseRecords(fmaptest::ReadFile(w / "fmapData.tdi"));
    auto tdo = ParseRecords(fmaptest::ReadFile(w / "fmapData.tdo"));
    auto msk = ParseRecords(fmaptest::ReadFile(w / "fmapData.msk"));
    ASSERT_EQ(tdi.size(), 3u);
    EXPECT_EQ(fmaptest::Bits(tdi[0]), "001011"); // fuses 10, 8, 6, 4, 2, 0
    // Row 2 programs fuses 13 and 12; its verify data adds the placed columns, its mask the field.
    EXPECT_EQ(fmaptest::Bits(tdi[2]), "000100");
    // Reversing 000100 gives 001000; the two placed columns then set the leading bits, which makes
    // 111000. The mask 001100 covers the two field positions and leaves the placed columns out.
    EXPECT_EQ(fmaptest::Bits(tdo[2]), "111000");
    EXPECT_EQ(fmaptest::Bits(msk[2]), "001100");
}

TEST(Entries, ReadBackFileLayout)
{
    fmaptest::TempDir w;
    // Response rows ended by "." (no read flag), one of them across two lines.
    fmaptest::WriteFile(w / "resp", "0 100010. 1 001\n110. 2 110010. 3 111110. -1 10100101.\n");
    fmaptest::WriteFile(w / "chain", "syn_stride r 6 " + (w / "back.jed") + " /-f " + (w / "r.out") + ";\n");
    fmap::Engine engine;
    std::vector<std::string> args = {"Tarkon", "-i", w / "chain", "-d", "-p", fmaptest::DataDir(), "-e", w / "resp"};
    std::vector<const char*> argv;
    for (auto& a : args)
        argv.push_back(a.c_str());
    ASSERT_EQ(engine.Run(static_cast<int>(argv.size()), argv.data()), 0) << engine.LastError();
    const std::string back = fmaptest::ReadFile(w / "back.jed");
    // QF24 counts the array fuses, and the usercode follows as the U field. The checksum includes
    // both: packed low bit first, the three fuse bytes are CD, AA and 0F, the usercode is A5, and
    // their sum is 22B.
    EXPECT_NE(back.find("\r\nQF24*\r\nQP4*\r\nF0*\r\n\r\nL0000000 1011 0011*\r\nL0000008 0101 0101*"
                        "\r\nL0000016 1111 0000*\r\nU1010 0101*\r\nN Checksum*\r\nC022B*\r\n\x03"),
              std::string::npos)
        << back;
    EXPECT_EQ(engine.LastChecksum(), 0x022Bu);

    // Five bits where six are due.
    fmaptest::WriteFile(w / "resp", "0 10001. 1 001110.\n");
    fmap::Engine shortRow;
    args.insert(args.begin() + 1, {"-z", "512"});
    // Inserting into args moves its strings, so the old pointers no longer hold and argv is
    // rebuilt from scratch.
    argv.clear();
    for (auto& a : args)
        argv.push_back(a.c_str());
    EXPECT_EQ(shortRow.Run(static_cast<int>(argv.size()), argv.data()), fmap::kRunPartFailed);
    EXPECT_EQ(shortRow.LastError(), "Row [0]: Incorrect element count");
}

TEST(Entries, TimedDeviceWritesItsSpecialUsercode)
{
    fmaptest::TempDir w;
    ASSERT_EQ(In(w, "syn_timed", Data("timed.jed").c_str(), "p"), 0);
    auto tdi = ParseRecords(fmaptest::ReadFile(w / "fmapData.tdi"));
    auto tdo = ParseRecords(fmaptest::ReadFile(w / "fmapData.tdo"));
    ASSERT_EQ(tdi.size(), 2u);
    EXPECT_EQ(fmaptest::Bits(tdi[0]), "0110"); // fuses 6, 4, 2, 0
    EXPECT_EQ(fmaptest::Bits(tdi[1]), "0101");
    // Verify data of a timed device holds the usercode only: UH9 = 1001 spread into the special bits.
    ASSERT_EQ(tdo.size(), 1u);
    EXPECT_EQ(fmaptest::Bits(tdo[-1]), "1001");
}

TEST(Entries, EraseDataComesFromTheInitFile)
{
    fmaptest::TempDir w;
    ASSERT_EQ(In(w, "syn_stride", nullptr, "e"), 0);
    auto tdi = ParseRecords(fmaptest::ReadFile(w / "fmapData.tdi"));
    ASSERT_EQ(tdi.size(), 4u);
    EXPECT_EQ(fmaptest::Bits(tdi[0]), "111111");
    // A row with mixed bits shows that the data is read per row, not filled with ones.
    EXPECT_EQ(fmaptest::Bits(tdi[2]), "010110");
    // A device without an init file cannot be erased.
    fmaptest::TempDir v;
    EXPECT_EQ(In(v, "syn_block", nullptr, "e"), fmap::kRunPartFailed);
}

TEST(Entries, FailuresAreReportedAndLeaveNoFiles)
{
    {
        fmaptest::TempDir w;
        // A missing JEDEC file gives 2, and the run must not leave even a partly written scan file
        // behind.
        EXPECT_EQ(In(w, "syn_stride", (w / "missing.jed").c_str(), "p"), 2);
        EXPECT_TRUE(w.Files().empty());
    }
    {
        // A part whose device file is missing fails instead of passing as bypassed.
        fmaptest::TempDir w;
        EXPECT_EQ(In(w, "no_such_part", Data("stride.jed").c_str(), "p"), fmap::kRunPartFailed);
    }
    {
        // A JEDEC file the device rejects fails the entry.
        fmaptest::TempDir w;
        EXPECT_EQ(In(w, "syn_stride", Data("segment.jed").c_str(), "p"), fmap::kRunPartFailed);
    }
    {
        // The caller's results file is neither created nor removed.
        fmaptest::TempDir w;
        fmaptest::WriteFile(w / "result.txt", "keep me");
        ASSERT_EQ(In(w, "syn_stride", Data("stride.jed").c_str(), "p"), 0);
        EXPECT_EQ(fmaptest::ReadFile(w / "result.txt"), "keep me");
    }
}

TEST(Entries, ReadBackOfBadResponsesFailsAndKeepsTheOldFile)
{
    // The stride device expects rows 0 to 3 in order with six bits each; each response breaks this
    // in one way, by number, by element or by count.
    struct Case {
        const char* what;
        const char* response;
    } cases[] = {
        {"wrong row number", "\n\t1\n000000\n"},
        {"invalid element", "\n\t0\n0002 00\n"},
        {"rows missing", "\n\t0\n000000\n\t1\n000000\n"},
        {"empty file", ""},
        {"a row number of thirty-two digits", "\n\t0\n100010\n\t1\n011100\n\t10100101000000000000000000000000\n011100\n"},
    };
    for (const Case& c : cases) {
        fmaptest::TempDir w;
        fmaptest::WriteFile(w / "old.jed", "old contents");
        fmaptest::WriteFile(w / "resp", c.response);
        // Starts at a value other than 0, so the check below proves that a failed call resets it.
        uint32_t checksum = 77;
        EXPECT_EQ(Out(w, "syn_stride", w / "resp", w / "old.jed", &checksum), fmap::kRunPartFailed) << c.what;
        EXPECT_EQ(checksum, 0u) << c.what;
        EXPECT_EQ(fmaptest::ReadFile(w / "old.jed"), "old contents") << c.what;
        std::vector<std::string> files = w.Files();
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"old.jed", "resp"})) << c.what;
    }
    fmaptest::TempDir w;
    uint32_t checksum = 0;
    // A response file that does not exist gives kRunRejected, unlike the unusable contents above,
    // which give kRunPartFailed.
    EXPECT_EQ(Out(w, "syn_stride", w / "none", w / "x.jed", &checksum), fmap::kRunRejected);
}

} // namespace
