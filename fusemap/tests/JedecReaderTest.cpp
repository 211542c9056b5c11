/*
 * Checks the JEDEC reader of fmap::Engine with small synthetic device files and, where they are
 * installed, with JEDEC files from other tools. Most tests go through Reader, which loads a device
 * file and then a JEDEC file into one engine and shows the resulting fuse image as strings of 0
 * and 1. Edited inputs come from Mutated, which blanks the transmission checksum so that the edit
 * itself decides the outcome. The last two tests call the engine directly, for the copy to another
 * pin map and for the transmission sum.
 */
#include <gtest/gtest.h>

#include <string>

#include "fusemap/engine/FmapEngine.h"
#include "fusemap/tests/TestUtil.h"

namespace {

using fmaptest::Data;

// A device file with no programming rows: only its fuse count matters to the reader.
std::string CountOnlyJdf(long fuses)
{
    return "0\n1 1\n64\n" + std::to_string(fuses) + "\n" + std::to_string(fuses) +
           " 24 0 0\n0\n0\n0\n0\n-2\n0\n0\n0 0\n-1 0\n1\n0 0 0 0\n0\n1\n0\n0\n0\n0\n0\n0\n0\n0\n";
}

// The device must load first, since the JEDEC file is read against it. If that fails, LoadJedec is
// not called and result keeps its -1; otherwise result is what LoadJedec returned, 0 for success.
// LastError tells the two kinds of failure apart.
struct Reader {
    fmap::Engine engine;
    int result = -1;
    Reader(const std::string& jdf, const std::string& jedec)
    {
        if (engine.LoadJdf(jdf) == 0)
            result = engine.LoadJedec(jedec);
    }
    // Dereferences the last part without a check, so a device must be loaded. The tests that use
    // it assert a result of 0 first.
    fmap::PartWork& Work() { return *engine.LastPart()->work; }
    // Eight fuses share a byte, the lowest fuse in the lowest bit: fuse 10 is bit 2 of byte 1.
    int Fuse(long n) { return (Work().fuseImage[static_cast<std::size_t>(n / 8)] >> (n % 8)) & 1; }
    std::string Fuses(long from, long count)
    {
        // The text runs in fuse order, so it can be compared directly with the digits of a fuse
        // list.
        std::string s;
        for (long i = from; i < from + count; ++i)
            s += static_cast<char>('0' + Fuse(i));
        return s;
    }
};

// Replaces only the first occurrence of from. The result has one fixed name per directory, so a
// second call with the same directory overwrites the first file; load or rename the first before
// calling again.
std::string Mutated(const fmaptest::TempDir& dir, const std::string& source, const std::string& from,
                    const std::string& to)
{
    std::string text = fmaptest::ReadFile(source);
    std::size_t at = text.find(from);
    // This has to be EXPECT, because ASSERT returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    // An edited file no longer matches its transmission checksum: mark it as not given.
    std::size_t etx = text.find('\x03');
    // Needs the ETX and four characters behind it. Text without an ETX, such as the case that cuts
    // it out together with its checksum, is left as it is.
    if (etx != std::string::npos && etx + 5 <= text.size())
        text.replace(etx + 1, 4, "0000");
    fmaptest::WriteFile(dir / "mutated", text);
    return dir / "mutated";
}

TEST(JedecReader, ReadsFusesUsercodeAndChecksum)
{
    // Both line-end styles must give the same fuses and the same checksum.
    for (const char* file : {"stride.jed", "stride_crlf.jed"}) {
        Reader r(Data("syn_stride.jdf"), Data(file));
        ASSERT_EQ(r.result, 0) << file << ": " << r.engine.LastError();
        EXPECT_EQ(r.Fuses(0, 24), "101100110101010111110000") << file;
        EXPECT_EQ(r.Fuses(24, 8), "10100101") << file;
        // The checksum covers the usercode fuses too. With the lowest fuse in the lowest bit, the
        // four bytes are CD, AA, 0F and A5, and their sum is 022B.
        EXPECT_EQ(r.Work().checksumText, "022B") << file;
        EXPECT_EQ(fmaptest::Bits(r.Work().usercodeExpected), "10100101") << file;
    }
}

TEST(JedecReader, FieldValuesWrapAndFill)
{
    fmaptest::TempDir dir;
    // Hex beyond the usercode length wraps: the last eight bits given stand.
    Reader hex(Data("syn_stride.jdf"), Mutated(dir, Data("stride.jed"), "U10100101*\nC022B*", "UHABC*"));
    ASSERT_EQ(hex.result, 0) << hex.engine.LastError();
    // ABC is 1010 1011 1100, twelve bits for eight places. The leading 1010 is lost and BC,
    // 10111100, stays. The edit also takes out the C field, which would no longer match the
    // changed fuses.
    EXPECT_EQ(hex.Fuses(24, 8), "10111100");
    // A short E field starts at the field's first fuse; the rest become 0.
    Reader e(Data("syn_extra.jdf"), Mutated(dir, Data("extra.jed"), "E101*", "E1*"));
    ASSERT_EQ(e.result, 0) << e.engine.LastError();
    EXPECT_EQ(e.Fuses(24, 3), "100");
}

TEST(JedecReader, PresetFusesAreLaidDownOnce)
{
    fmaptest::TempDir dir;
    Reader plain(Data("syn_segment.jdf"), Data("segment.jed"));
    ASSERT_EQ(plain.result, 0) << plain.engine.LastError();
    // No fuse list in the unedited file has to mention fuses 16 and 17 for them to be 1: this is
    // the preset.
    EXPECT_EQ(plain.Fuses(16, 2), "11");
    // A later fuse list must not bring the preset back over fuses an earlier list set.
    Reader later(Data("syn_segment.jdf"),
                 Mutated(dir, Data("segment.jed"), "L0000 1101001110100111*", "L0016 00*\nL0000 1101001110100111*"));
    ASSERT_EQ(later.result, 0) << later.engine.LastError();
    // The added list clears fuses 16 and 17, and the list after it fills 0 to 15 only. If the
    // preset were laid down at every list, the second would turn 00 back into 11.
    EXPECT_EQ(later.Fuses(16, 2), "00");
}

TEST(JedecReader, MatrixFieldsUseLetterAndRelativeSyntax)
{
    Reader r(Data("syn_matrix.jdf"), Data("matrix.jed"));
    ASSERT_EQ(r.result, 0) << r.engine.LastError();
    // The three ranges checked here join up without a gap and cover fuses 0 to 23.
    EXPECT_EQ(r.Fuses(0, 16), "1111000011110000");
    EXPECT_EQ(r.Fuses(16, 4), "0101");
    EXPECT_EQ(r.Fuses(20, 4), "0011");
}

TEST(JedecReader, BadFilesGiveClearErrors)
{
    fmaptest::TempDir dir;
    // Each row makes one edit to a good file. An empty message marks an edit that must still load;
    // any other message must appear somewhere in LastError, next to a result of -1. In the L0030
    // row, for example, a device of 32 fuses has room for only fuses 30 and 31, so the list runs
    // past the end.
    struct Case {
        const char* jdf;
        const char* jed;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"syn_stride.jdf", "stride.jed", "C022B", "C022C", "Fuse checksum mismatch"},
        {"syn_stride.jdf", "stride.jed", "QF32", "QF33", "QF33 does not match"},
        {"syn_stride.jdf", "stride.jed", "L0000 1011", "L0000 10x1", "Invalid data"},
        {"syn_stride.jdf", "stride.jed", "L0000 ", "L0030 ", "Invalid data"},
        {"syn_stride.jdf", "stride.jed",
         "\x03"
         "1464",
         "", "Invalid data"},
        {"syn_stride.jdf", "stride.jed", "U10100101*\nC022B", "U1010010*\nC0000", ""}, // a short usercode is fine
        {"syn_stride.jdf", "stride.jed", "F0*", "F0*\nF1*", "Invalid data"},
        {"syn_stride.jdf", "stride.jed", "U10100101", "UA1X", "U field has control characters"},
        {"syn_stride.jdf", "stride.jed", "U10100101", "U10120101", "U field must have only binary values"},
        {"syn_extra.jdf", "extra.jed", "E101*", "EA11*", "Invalid data"},
        // A fuse count in the design field is checked like any other (24,
        // the checksummed fuses the engine's own read-back lists, is taken).
        {"syn_stride.jdf", "stride.jed", "Synthetic stride design*\nQF32*", "QF20*", "QF20 does not match"},
        // A field cut off by the end of the file is named as such.
        {"syn_stride.jdf", "stride.jed", "C022B*\n\x03", "C022B", "Field must end with '*'"},
    };
    for (const Case& c : cases) {
        std::string path = Mutated(dir, Data(c.jed), c.from, c.to);
        // UA1X is only a marker in the table. The file is rewritten here so that the U field holds
        // the control character 1, which is what the row's message is about.
        if (std::string(c.to) == "UA1X") {
            std::string t = fmaptest::ReadFile(path);
            t.replace(t.find("UA1X"), 4, "U1\x01");
            fmaptest::WriteFile(path, t);
        }
        Reader r(Data(c.jdf), path);
        if (!*c.message) {
            EXPECT_EQ(r.result, 0) << c.from << ": " << r.engine.LastError();
            continue;
        }
        EXPECT_EQ(r.result, -1) << c.from;
        EXPECT_NE(r.engine.LastError().find(c.message), std::string::npos)
            << "expected [" << c.message << "], got [" << r.engine.LastError() << "]";
    }
    // The transmission checksum behind ETX is checked too.
    std::string text = fmaptest::ReadFile(Data("stride.jed"));
    // The four checksum digits stand just before the file's last character. The new value is 0001
    // and not 0000, since four zeros mean that no checksum is given and nothing would be compared.
    text.replace(text.size() - 5, 4, "0001");
    fmaptest::WriteFile(dir / "tx.jed", text);
    Reader tx(Data("syn_stride.jdf"), dir / "tx.jed");
    EXPECT_EQ(tx.result, -1);
    EXPECT_NE(tx.engine.LastError().find("Transmission checksum mismatch"), std::string::npos);
}

TEST(JedecReader, UsercodeFieldOfTheWrongLength)
{
    fmaptest::TempDir dir;
    // The device now expects six usercode bits while stride.jed still gives eight; the message
    // shows both as given length, then device length.
    std::string jdf = Mutated(dir, Data("syn_stride.jdf"), "8            ; usercode length", "6");
    // The edited device file moves from the shared name to one ending in .jdf before it is loaded.
    std::rename(jdf.c_str(), (dir / "short.jdf").c_str());
    Reader r(dir / "short.jdf", Data("stride.jed"));
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(r.engine.LastError().find("Ucode[8:6]"), std::string::npos) << r.engine.LastError();
}

// Depends on files outside the synthetic set. Without their directory the test is skipped, not
// failed, and GTEST_SKIP leaves the function at once.
TEST(JedecReader, RealFilesFromOtherTools)
{
    const std::string dir = std::string(TARKON_TESTDATA_DIR) + "/jedec";
    if (!fmaptest::Exists(dir))
        GTEST_SKIP() << "third-party JEDEC files not found in " << dir;
    struct Case {
        const char* file;
        long fuses;
        const char* checksum; // the file's C field; "" when it has none
        int security;
    } cases[] = {
        {"galette_GAL16V8_reg.jed", 2194, "3C7F", 0},        {"galette_GAL20RA10_rst.jed", 3274, "AC54", 0},
        {"galette_GAL22V10_reg.jed", 5892, "865B", 0},       {"galette_security_bit.jed", 2194, "403E", 1},
        {"prjbureau_ATF1504AS_template.jed", 34192, "", -1},
    };
    fmaptest::TempDir tmp;
    for (const Case& c : cases) {
        // The reader rejects a file whose QF count differs from the device's, so the device file
        // is written anew for each row.
        fmaptest::WriteFile(tmp / "dev.jdf", CountOnlyJdf(c.fuses));
        Reader r(tmp / "dev.jdf", dir + "/" + c.file);
        ASSERT_EQ(r.result, 0) << c.file << ": " << r.engine.LastError();
        if (*c.checksum) {
            EXPECT_EQ(r.Work().checksumText, c.checksum) << c.file;
        }
        EXPECT_EQ(r.Work().qfValue, c.fuses) << c.file;
        EXPECT_EQ(r.Work().securityFuse, c.security) << c.file;
    }
    // The fuses behind a line the file gives, for one spot check of the fuse list.
    fmaptest::WriteFile(tmp / "dev.jdf", CountOnlyJdf(2194));
    // The loop left dev.jdf at the 34192 fuses of its last row, so it had to be written again for
    // this 2194-fuse file.
    Reader gal(tmp / "dev.jdf", dir + "/galette_GAL16V8_reg.jed");
    ASSERT_EQ(gal.result, 0);
    EXPECT_EQ(gal.Fuses(768, 8), "01111111");
    // 2194 is 274 * 8 + 2, so these last two fuses sit alone in a partly used byte.
    EXPECT_EQ(gal.Fuses(2192, 2), "01");

    // The same file with one fuse changed no longer matches its checksums.
    std::string text = fmaptest::ReadFile(dir + "/galette_GAL16V8_reg.jed");
    // Clears fuse 800, the lowest bit of byte 100, so the fuse sum drops by one from 3C7F to 3C7E
    // while the C field stays. Should the text not be found, replace throws and the test fails.
    text.replace(text.find("L0800 1111"), 10, "L0800 0111");
    fmaptest::WriteFile(tmp / "changed.jed", text);
    Reader changed(tmp / "dev.jdf", tmp / "changed.jed");
    EXPECT_EQ(changed.result, -1);
    // A device file of another size rejects the file.
    fmaptest::WriteFile(tmp / "other.jdf", CountOnlyJdf(2200));
    // Six fuses too many in the device are enough for a refusal, and the message quotes the count
    // from the file.
    Reader other(tmp / "other.jdf", dir + "/galette_GAL16V8_reg.jed");
    EXPECT_EQ(other.result, -1);
    EXPECT_NE(other.engine.LastError().find("QF2194"), std::string::npos) << other.engine.LastError();
}

// Follows one small file through the conversion. QP20 becomes QP2, the vector loses its number,
// and the E, T and U fields vanish but leave their line ends, hence the three empty lines. The
// other fields pass through, a notice is put in after the STX, and each LF becomes CR LF.
TEST(JedecReader, CopyModeConvertsToTheDevicePinMap)
{
    fmaptest::TempDir dir;
    std::string jdf = fmaptest::ReadFile(Data("syn_stride.jdf"));
    // Only the single character 0 is replaced, so the rest of that device line stays behind the
    // new pin map.
    jdf.replace(jdf.find("0            ; no pin map"), 1, "2 OLDMAP 1 2 -200");
    fmaptest::WriteFile(dir / "conv.jdf", jdf);
    fmaptest::WriteFile(dir / "in.jed", "\x02"
                                        "Design*\nQF32*QP20*\nF0*\nN note*\nL0000 1011*\nE11*\nTE1*\nU10100101*\nX1*\n"
                                        "V1 C0*\nC0000*\n\x03");
    fmap::Engine engine;
    ASSERT_EQ(engine.LoadJdf(dir / "conv.jdf"), 0) << engine.LastError();
    // ConvertJedec takes its source from jedecName; no LoadJedec call comes before it.
    engine.LastPart()->jedecName = dir / "in.jed";
    ASSERT_EQ(engine.ConvertJedec(*engine.LastPart(), dir / "out.jed"), 0) << engine.LastError();
    const std::string out = fmaptest::ReadFile(dir / "out.jed");
    const std::string expected =
        "\x02"
        "\r\nNotice: This (OLDMAP) JEDEC map was converted from a (conv) map\r\nDesign*\r\nQF32*QP2*\r\nF0*"
        "\r\nN note*\r\nL0000 1011*\r\n\r\n\r\n\r\nX1*\r\nV C0*\r\nC0000*\r\n\x03";
    // ASSERT matters here: once the start matches, the output is at least as long as expected, and
    // the substr below cannot throw.
    ASSERT_EQ(out.substr(0, expected.size()), expected);
    // The range includes both ends, STX at 0 and ETX at the last index. The flag is false because
    // the text already has CR LF line ends.
    unsigned sum = fmap::Engine::TransmissionSum(out, 0, expected.size() - 1, false);
    char tail[8];
    std::snprintf(tail, sizeof tail, "%04X\r\n", sum);
    EXPECT_EQ(out.substr(expected.size()), tail);
    // The copy never replaces the file it copies.
    const std::string before = fmaptest::ReadFile(dir / "in.jed");
    EXPECT_EQ(engine.ConvertJedec(*engine.LastPart(), dir / "in.jed"), -1);
    EXPECT_NE(engine.LastError().find("is the JEDEC file"), std::string::npos) << engine.LastError();
    EXPECT_EQ(fmaptest::ReadFile(dir / "in.jed"), before);
}

TEST(JedecReader, TransmissionChecksumCountsALineEndAsCrLf)
{
    const std::string body = "\x02\nL0 1*\n\x03";
    unsigned raw = 0;
    for (unsigned char c : body)
        raw += c;
    EXPECT_EQ(fmap::Engine::TransmissionSum(body, 0, body.size() - 1, false), raw & 0xFFFF);
    // The body has two bare LF characters, and each counts as if a CR, value 13, stood before it.
    EXPECT_EQ(fmap::Engine::TransmissionSum(body, 0, body.size() - 1, true), (raw + 2 * 13) & 0xFFFF);
    std::string crlf = "\x02\r\nL0 1*\r\n\x03";
    // A LF that already has its CR gets nothing added, so both spellings of the text give one sum.
    EXPECT_EQ(fmap::Engine::TransmissionSum(crlf, 0, crlf.size() - 1, true),
              fmap::Engine::TransmissionSum(body, 0, body.size() - 1, true));
}

} // namespace
