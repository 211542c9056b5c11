#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "base/BCString.h"

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/TestSupport.h"

namespace {

using jedtest::SharedJedec;

struct RealFile {
    const char* name;
    uint32_t fuses;
    long c; // -1: no C field
    int security;
};

// Files of other tools: LF line ends, lower-case sums, a "0000" sum.
const RealFile kFiles[] = {
    {"galette_GAL16V8_reg.jed", 2194, 0x3C7F, 0},
    {"galette_GAL20RA10_rst.jed", 3274, 0xAC54, 0},
    {"galette_security_bit.jed", 2194, 0x403E, 1},
    {"prjbureau_ATF1504AS_template.jed", 34192, -1, 0},
};

bool HaveFiles()
{
    return std::filesystem::exists(SharedJedec("galette_GAL16V8_reg.jed"));
}

TEST(RealJedecFiles, ChecksFieldsAndRoundTrip)
{
    if (!HaveFiles())
        GTEST_SKIP() << "third-party JEDEC files not found in " << SharedJedec("");
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto like = db.Get("K1-303");
    for (const RealFile& f : kFiles) {
        SCOPED_TRACE(f.name);
        const std::string path = SharedJedec(f.name);
        auto d = jedtest::PlainDevice(*like, f.fuses, 1, f.fuses);
        EXPECT_EQ(VerifyJEDECfile(path.c_str(), d.get(), 1), 0);
        uint16_t computed = 0, stored = 0;
        EXPECT_EQ(ValidTransmissionChecksum(path.c_str(), computed, stored), 1);
        EXPECT_EQ(ValidDataChecksum(path.c_str(), d.get(), computed, stored), 0);
        EXPECT_EQ(ValidDataPattern(path.c_str(), d.get()), 0);
        EXPECT_EQ(ues_edit_read_num(path.c_str()), f.fuses);
        unsigned long c = 0;
        EXPECT_EQ(Jedec_read_Checksum(path.c_str(), c), 0);
        EXPECT_EQ(static_cast<long>(c), f.c < 0 ? 0 : f.c);
        EXPECT_EQ(Jedec_read_Secure(path.c_str()), f.security);

        const jedtest::Jesd3File original = jedtest::CheckJesd3(jedtest::ReadFile(path), false);
        SvpData data;
        ASSERT_EQ(JEDEC2SVFPlus(path.c_str(), d.get(), 1, &data, "", "", "", ""), 0);
        const std::string out = dir / "back.jed";
        ASSERT_EQ(SVFPlus2JEDEC(out.c_str(), d.get(), 1, &data, "", "", "", "", "Tester", nullptr, false), 0);
        const jedtest::Jesd3File back = jedtest::CheckJesd3(jedtest::ReadFile(out));
        ASSERT_EQ(back.error, "");
        EXPECT_EQ(jedtest::Bits(back.fuses), jedtest::Bits(original.fuses));
        if (f.c >= 0) {
            EXPECT_EQ(back.c, f.c);
        }
        EXPECT_EQ(back.g, f.security);
        // The rewritten file compares equal with the one of the other tool.
        EXPECT_EQ(fnJEDFileCompare(out.c_str(), path.c_str(), (dir / "r.txt").c_str()), 0);

        // A signature for a file without one: a U field before ETX, and the
        // other tool's text otherwise as it was.
        d->SetPhysicalUESLength(32);
        d->SetjtagLogicalUESLength(32);
        const std::string signedCopy = dir / "signed.jed";
        ASSERT_EQ(WriteUESInfo(path.c_str(), signedCopy.c_str(), d.get(), 1, "12345678", nullptr), 0);
        const std::string source = jedtest::ReadFile(path), text = jedtest::ReadFile(signedCopy);
        const std::size_t etx = source.find('\x03');
        EXPECT_EQ(text.substr(0, etx), source.substr(0, etx));
        EXPECT_EQ(text.substr(etx, text.find('\x03') - etx), "U00010010001101000101011001111000*\n");
        EXPECT_EQ(ValidTransmissionChecksum(signedCopy.c_str(), computed, stored), 1);
        std::string read;
        ASSERT_EQ(ReadUESInfo(signedCopy.c_str(), d.get(), 1, read), 0);
        EXPECT_EQ(read, "12345678");
    }
    // A fuse the file leaves to its F field, read back as 1, is a difference.
    auto gal = jedtest::PlainDevice(*like, 2194, 1, 2194);
    SvpData data;
    ASSERT_EQ(JEDEC2SVFPlus(SharedJedec("galette_GAL16V8_reg.jed").c_str(), gal.get(), 1, &data, "", "", "", ""), 0);
    ASSERT_EQ(SVFPlus2JEDEC((dir / "back.jed").c_str(), gal.get(), 1, &data, "", "", "", "", nullptr, nullptr, false),
              0);
    std::string back = jedtest::ReadFile(dir / "back.jed");
    const std::size_t list = back.find("L00000\r\n") + 8;
    ASSERT_EQ(back[list + 5], '0');
    back[list + 5] = '1';
    jedtest::WriteFile(dir / "back.jed", back);
    EXPECT_EQ(fnJEDFileCompare((dir / "back.jed").c_str(), SharedJedec("galette_GAL16V8_reg.jed").c_str(),
                               (dir / "r.txt").c_str()),
              1);
    // A changed fuse no longer matches the file's C field.
    std::string text = jedtest::ReadFile(SharedJedec("galette_GAL16V8_reg.jed"));
    text.replace(text.find("L0800 1111"), 10, "L0800 0111");
    jedtest::WriteFile(dir / "changed.jed", text);
    auto d = jedtest::PlainDevice(*like, 2194, 1, 2194);
    uint16_t computed = 0, stored = 0;
    EXPECT_EQ(ValidDataChecksum((dir / "changed.jed").c_str(), d.get(), computed, stored), kJedChecksum);
    EXPECT_EQ(stored, 0x3C7F);
    EXPECT_EQ(computed, 0x3C7E);
    EXPECT_EQ(ValidTransmissionChecksum((dir / "changed.jed").c_str(), computed, stored), 0);
    // A device of another size refuses the file.
    auto other = jedtest::PlainDevice(*like, 2200, 1, 2200);
    EXPECT_EQ(VerifyJEDECfile(SharedJedec("galette_GAL16V8_reg.jed").c_str(), other.get(), 1), kJedBadLayout);
}

// The header text, the device names and the note editors on files of other tools.
TEST(RealJedecFiles, HeaderTextDeviceNamesAndNoteEditors)
{
    if (!HaveFiles())
        GTEST_SKIP() << "third-party JEDEC files not found in " << SharedJedec("");
    jedtest::TempDir dir;
    const std::string galette = "-- GAL-Assembler:  Galette 0.3.0\n-- Device:         ";
    struct Case {
        const char* file;
        const char* device;
        std::string comment;
    } cases[] = {
        {"galette_GAL16V8_reg.jed", "GAL16V8", galette + "GAL16V8\n"},
        {"galette_GAL20RA10_rst.jed", "GAL20RA10", galette + "GAL20RA10\n"},
        {"galette_GAL22V10_reg.jed", "GAL22V10", galette + "GAL22V10\n"},
        {"galette_security_bit.jed", "GAL16V8", galette + "GAL16V8\n"},
        // No device key; the blank before "F0*" makes a line of its own.
        {"prjbureau_ATF1504AS_template.jed", "", "-- JEDEC file for: ATF1504AS\n--  \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = SharedJedec(c.file);
        const std::string text = jedtest::ReadFile(path);
        BCString name;
        GetDeviceNameFromFile(name, path.c_str());
        EXPECT_EQ(std::string(name.c_str()), c.device);
        std::string comment;
        ParseJEDECHeader(comment, path.c_str(), true);
        EXPECT_EQ(comment, c.comment);
        // The header reaches through the L that opens the first fuse list.
        std::smatch first;
        ASSERT_TRUE(std::regex_search(text, first, std::regex("\\*\\s*L")));
        EXPECT_EQ(GetJEDECHeaderSize(path.c_str()), static_cast<int>(first.position(0) + first.length(0)));
        // The editors rewrite a copy with a transmission checksum that holds and the fuses as they were.
        const std::string copy = dir / "copy.jed";
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(WriteJEDEC_zuASSP(copy.c_str(), 0xABCD), 0);
        ASSERT_EQ(WriteJEDEC_UniqueID(copy.c_str(), 0x5), 0);
        uint16_t computed = 0, stored = 0;
        EXPECT_EQ(ValidTransmissionChecksum(copy.c_str(), computed, stored), 1);
        EXPECT_NE(stored, 0);
        EXPECT_EQ(fnJEDFileCompare(copy.c_str(), path.c_str(), (dir / "r.txt").c_str()), 0);
    }
}

TEST(RealJedecFiles, The22V10FileTakesItsOwnRoad)
{
    if (!HaveFiles())
        GTEST_SKIP() << "third-party JEDEC files not found in " << SharedJedec("");
    jedtest::Devices db;
    jedtest::TempDir dir;
    auto d = db.Get("HV22V10");
    const std::string path = SharedJedec("galette_GAL22V10_reg.jed");
    EXPECT_EQ(VerifyJEDECfile(path.c_str(), d.get(), 1), 0);
    SvpData data;
    ASSERT_EQ(JEDEC2SVFPlus(path.c_str(), d.get(), 1, &data, "", "", "", ""), 0);
    // 44 rows of 132 fuses, each with its row address in its last 6 bits.
    ASSERT_EQ(data.GetDataField("FuseArray_TDI")->GetRowCount(), 44);
    EXPECT_EQ(jedtest::RowBits(data, "FuseArray_TDI", 6).substr(132), "101000");
    EXPECT_EQ(jedtest::RowBits(data, "ArchArray_TDI", 1).size(), 20u);
    // The signature is the 64 fuses from 5828 on: the text "Regtest" and a zero byte.
    std::string shown;
    ASSERT_EQ(SVFPlus2DISPLAYUSERCODE(d.get(), 1, &data, shown), 1);
    EXPECT_EQ(shown, "0x5265675465737400");
    const std::string out = dir / "back.jed";
    ASSERT_EQ(SVFPlus2JEDEC(out.c_str(), d.get(), 1, &data, "", "", "", "", nullptr, nullptr, false), 0);
    const jedtest::Jesd3File back = jedtest::CheckJesd3(jedtest::ReadFile(out));
    const jedtest::Jesd3File original = jedtest::CheckJesd3(jedtest::ReadFile(path));
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(back.qf, 5892);
    EXPECT_EQ(jedtest::Bits(back.fuses), jedtest::Bits(original.fuses));
    EXPECT_EQ(back.c, 0x865B);
    unsigned long checksum = 0;
    ASSERT_EQ(SVFPlus2CheckSum(checksum, d.get(), 1, &data, "", "", "", ""), 0);
    EXPECT_EQ(checksum, 0x865Bu);
    // A new signature changes the signature fuses only.
    ASSERT_EQ(WriteUESInfo(path.c_str(), (dir / "ues.jed").c_str(), d.get(), 1, "0123456789ABCDEF", nullptr), 0);
    const jedtest::Jesd3File ues = jedtest::CheckJesd3(jedtest::ReadFile(dir / "ues.jed"));
    ASSERT_EQ(ues.error, "");
    EXPECT_EQ(jedtest::Bits(ues.fuses).substr(0, 5828), jedtest::Bits(original.fuses).substr(0, 5828));
    std::string text;
    ASSERT_EQ(ReadUESInfo((dir / "ues.jed").c_str(), d.get(), 1, text), 0);
    EXPECT_EQ(text.substr(0, 16), "0123456789ABCDEF");
}

} // namespace
