#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedTextReader.h"
#include "dataconv/tests/TestSupport.h"

namespace {

using jedtest::Data;

// A file of the given fuses, written out whole, with its C field.
std::string FuseFile(const std::vector<int>& fuses)
{
    std::string t = "\x02pattern*\r\nQF" + std::to_string(fuses.size()) + "*\r\nF0*\r\nL00000\r\n";
    unsigned sum = 0;
    for (std::size_t k = 0; k < fuses.size(); ++k) {
        t += static_cast<char>('0' + fuses[k]);
        if (fuses[k])
            sum += 1u << (k % 8);
    }
    char c[16];
    std::snprintf(c, sizeof c, "*\r\nC%04X*\r\n", sum & 0xFFFF);
    return jedtest::WithTransmission(t + c + "\x03");
}

TEST(JedecChecks, ChecksumMismatchTellsBothValues)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("PL128");
    std::string text = jedtest::ReadFile(Data("plain.jed"));
    const std::size_t c = text.find("\nC") + 1;
    const std::string right = text.substr(c + 1, 4);
    text.replace(c + 1, 4, "1234");
    jedtest::WriteFile(dir / "t.jed", text);
    uint16_t computed = 0, stored = 0;
    EXPECT_EQ(ValidDataChecksum((dir / "t.jed").c_str(), d.get(), computed, stored), kJedChecksum);
    EXPECT_EQ(computed, std::stoul(right, nullptr, 16));
    EXPECT_EQ(stored, 0x1234);
    EXPECT_EQ(ValidDataChecksum(Data("plain.jed").c_str(), d.get(), computed, stored), 0);
    EXPECT_EQ(ValidDataPattern((dir / "t.jed").c_str(), d.get()), kJedFileError);
}

TEST(JedecChecks, BlankPatternsAreJudgedByTheFuses)
{
    jedtest::Devices db;
    jedtest::TempDir dir;
    struct Case {
        const char* device;
        std::vector<int> fuses;
        int result;
    };
    std::vector<int> juvoArrayOnes(768, 1);
    juvoArrayOnes[700] = 0;
    std::vector<int> zelmoArrayZero(416, 0);
    zelmoArrayZero[300] = 1;
    std::vector<int> zelmoFlashZero(416, 0);
    zelmoFlashZero[3] = 1;
    std::vector<int> plain(128, 0);
    plain[127] = 1;
    const Case cases[] = {
        {"PL128", std::vector<int>(128, 0), kJedBlankAllZero}, {"PL128", plain, 0},
        {"J2-768", std::vector<int>(768, 1), kJedBlankAllOne}, {"J2-768", juvoArrayOnes, kJedBlankArrayOne},
        {"ZP416", zelmoArrayZero, kJedBlankArrayZero},         {"ZP416", zelmoFlashZero, kJedBlankFlashZero},
    };
    for (const Case& c : cases) {
        auto d = db.Get(c.device);
        jedtest::WriteFile(dir / "p.jed", FuseFile(c.fuses));
        EXPECT_EQ(ValidDataPattern((dir / "p.jed").c_str(), d.get()), c.result) << c.device << " " << c.result;
    }
    // A pattern whose checksum wraps to 0 is not blank: 257 bytes of 0xFF and one of 0x01.
    auto big = std::make_unique<DeviceInfo>(db.Get("PL128").get());
    big->SetFuseNumber(2064);
    big->SetAddressLength(1);
    big->SetDataLength(2064);
    std::vector<int> zeroSum(2064, 0);
    for (int k = 0; k < 2056; ++k)
        zeroSum[static_cast<std::size_t>(k)] = 1;
    zeroSum[2056] = 1;
    jedtest::WriteFile(dir / "z.jed", FuseFile(zeroSum));
    EXPECT_EQ(ValidDataPattern((dir / "z.jed").c_str(), big.get()), 0);
    EXPECT_EQ(ValidDataPattern((dir / "none.jed").c_str(), big.get()), kJedFileError);
    EXPECT_EQ(ValidDataPattern((dir / "z.jed").c_str(), nullptr), kJedNullArgument);
}

TEST(JedecChecks, TransmissionChecksum)
{
    jedtest::TempDir dir;
    uint16_t computed = 0, stored = 0;
    EXPECT_EQ(ValidTransmissionChecksum(Data("plain.jed").c_str(), computed, stored), 1);
    EXPECT_EQ(computed, stored);
    EXPECT_NE(stored, 0);
    // Lower-case digits, and a CRLF file whose line ends were turned into LF.
    EXPECT_EQ(ValidTransmissionChecksum(Data("kestrel1.jed").c_str(), computed, stored), 1);
    std::string text = jedtest::ReadFile(Data("plain.jed"));
    std::string lf;
    for (char c : text)
        if (c != '\r')
            lf += c;
    jedtest::WriteFile(dir / "lf.jed", lf);
    EXPECT_EQ(ValidTransmissionChecksum((dir / "lf.jed").c_str(), computed, stored), 1);
    // One changed byte, and the "0000" that stands for no checksum.
    text[text.find("QF128")] = 'q';
    jedtest::WriteFile(dir / "bad.jed", text);
    EXPECT_EQ(ValidTransmissionChecksum((dir / "bad.jed").c_str(), computed, stored), 0);
    text.replace(text.find('\x03') + 1, 4, "0000");
    jedtest::WriteFile(dir / "zero.jed", text);
    EXPECT_EQ(ValidTransmissionChecksum((dir / "zero.jed").c_str(), computed, stored), 1);
    jedtest::WriteFile(dir / "noetx.jed", "\x02"
                                          "abc*");
    EXPECT_EQ(ValidTransmissionChecksum((dir / "noetx.jed").c_str(), computed, stored), 0);
    EXPECT_EQ(ValidTransmissionChecksum((dir / "none.jed").c_str(), computed, stored), 0);
}

TEST(JedecChecks, QuickFieldQueries)
{
    jedtest::TempDir dir;
    auto file = [&](const std::string& text) {
        jedtest::WriteFile(dir / "q.jed", text);
        return dir / "q.jed";
    };
    EXPECT_EQ(ues_edit_read_num(Data("plain.jed").c_str()), 128u);
    EXPECT_EQ(ues_edit_read_num(file("\x02x*C1234*G1*L0 1*QF4*\x03").c_str()), 4u);
    EXPECT_EQ(ues_edit_read_num(file("\x02QF77*L0 1*\x03").c_str()), 77u);
    EXPECT_EQ(ues_edit_read_num(file("\x02x*QP8*L0 1*\x03").c_str()), 0u);
    EXPECT_EQ(ues_edit_read_num(file("no text start").c_str()), static_cast<unsigned long>(kJedNoStxEtx));
    EXPECT_EQ(ues_edit_read_num((dir / "none.jed").c_str()), static_cast<unsigned long>(kJedFileError));

    unsigned long c = 99;
    EXPECT_EQ(Jedec_read_Checksum(Data("dunor2.jed").c_str(), c), 0);
    EXPECT_EQ(c, 0x1303u);
    // A hexadecimal E field holding a "C" is no C field.
    EXPECT_EQ(Jedec_read_Checksum(file("\x02x*QF4*EH C5*L0 1*C0ab*\x03").c_str(), c), 0);
    EXPECT_EQ(c, 0x0ABu);
    EXPECT_EQ(Jedec_read_Checksum(file("\x02x*QF4*\x03").c_str(), c), 0);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(Jedec_read_Checksum((dir / "none.jed").c_str(), c), kJedFileError);

    EXPECT_EQ(Jedec_read_Secure(Data("zelmoplus.jed").c_str()), 3);
    EXPECT_EQ(Jedec_read_Secure(file("\x02x*QF4*L0 1*\x03").c_str()), 0);
    EXPECT_EQ(Jedec_read_Secure(file("nothing").c_str()), kJedNoStxEtx);
}

TEST(JedecChecks, LogFileNameIsTakenForOneConversion)
{
    EXPECT_EQ(GetLogFileName(), "");
    SetLogFileName("run.log");
    EXPECT_EQ(GetLogFileName(), "run.log");
    EXPECT_EQ(TakeLogFileName(), "run.log");
    EXPECT_EQ(GetLogFileName(), "");
    SetLogFileName(nullptr);
    EXPECT_EQ(GetLogFileName(), "");
}

TEST(JedecChecks, TextReaderTokensAndBytes)
{
    JedTextReader r(std::string("// a comment line\nXilinx ASCII\tBitstream\r\n\n// more\nLength 12 // tail\n"));
    std::vector<std::string> tokens;
    while (r.NextToken(" ") == 0)
        tokens.push_back(r.Token());
    EXPECT_EQ(tokens, (std::vector<std::string>{"Xilinx", "ASCII", "Bitstream", "Length", "12"}));
    JedTextReader bytes(std::string("AB"));
    EXPECT_EQ(bytes.NextByte(), 'A');
    EXPECT_EQ(bytes.NextByte(), 'B');
    EXPECT_FALSE(bytes.Eof());
    EXPECT_EQ(bytes.NextByte(), 0);
    EXPECT_TRUE(bytes.Eof());
}

} // namespace
