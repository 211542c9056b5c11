#include <gtest/gtest.h>

#include <string>

#include "base/BCString.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/TestSupport.h"

namespace {

using jedtest::Data;

TEST(JedecHeader, CommentTextOfAFile)
{
    jedtest::TempDir dir;
    struct Case {
        const char* file;
        const char* plain;
        const char* prefixed;
    } cases[] = {
        {"pre line\r\n\x02"
         "design line\n*\nNOTE A*\nQP28*\nQF100*\nL0 1*N after*",
         "pre line\ndesign line\nNOTE A\n", "-- pre line\n-- design line\n-- NOTE A\n"},
        // A note over two lines is one entry; empty lines are dropped, a blank line is kept.
        {"\x02*\nNOTE A\nB*\n\n \nL0 1*", "NOTE A\nB\n \n", "-- NOTE A\nB\n--  \n"},
        {"no STX at all\nsecond\n", "no STX at all\nsecond\n", "-- no STX at all\n-- second\n"},
        // Tabs between the fields are blanks too.
        {"\x02*\nNOTE A*\t\nL0 1*", "NOTE A\t\n", "-- NOTE A\t\n"},
    };
    for (const Case& c : cases) {
        jedtest::WriteFile(dir / "h.jed", c.file);
        std::string plain, prefixed = "kept:";
        ParseJEDECHeader(plain, (dir / "h.jed").c_str(), false);
        ParseJEDECHeader(prefixed, (dir / "h.jed").c_str(), true);
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(prefixed, std::string("kept:") + c.prefixed);
    }
    std::string none = "x";
    ParseJEDECHeader(none, (dir / "none.jed").c_str(), false);
    EXPECT_EQ(none, "x");
    jedtest::WriteFile(dir / "s.jed", "\x02"
                                      "ab*\nL0 1*");
    EXPECT_EQ(GetJEDECHeaderSize((dir / "s.jed").c_str()), 6);
    // Without a fuse list the count runs to the end, both reads of its end counted.
    jedtest::WriteFile(dir / "nol.jed", "\x02"
                                        "ab");
    EXPECT_EQ(GetJEDECHeaderSize((dir / "nol.jed").c_str()), 5);
    EXPECT_EQ(GetJEDECHeaderSize((dir / "none.jed").c_str()), 0);
}

TEST(JedecHeader, BuiltHeaders)
{
    jedtest::TempDir dir;
    std::string text;
    BuildJEDHeader(text, "Creator", nullptr, "Version 1.2\nUser flag\nSecurity ON");
    EXPECT_EQ(text, "NOTE JEDEC CREATED BY: Brenvok Creator*\nNOTE Version 1.2*\nNOTE Security ON*\n\n");
    BuildJEDHeader(text, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(text.size(), std::string("CREATION DATE: ").size() + 24 + 2);
    EXPECT_EQ(text.substr(0, 15), "CREATION DATE: ");
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    // The long form carries the design file's comments, without what would end the design field.
    jedtest::WriteFile(dir / "d.jed", "\x02"
                                      "design a*b\n*NOTE kept*\nL0 1*");
    BuildJEDHeader(text, "Me", "DEV-1", (dir / "d.jed").c_str(), "extra*\n");
    EXPECT_NE(text.find("DESIGN NAME: " + (dir / "d.jed") + "\nDEVICE NAME: DEV-1\nCREATED BY: Brenvok Me\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n\nextra\ndesign a\n"), std::string::npos);
    EXPECT_NE(text.find("NOTE kept\n"), std::string::npos);
    EXPECT_EQ(text.find('*'), std::string::npos);
}

TEST(JedecNotes, Queries)
{
    jedtest::TempDir dir;
    const std::string jed = dir / "n.jed";
    jedtest::WriteFile(jed, "\x02\nNOTE DEVICE NAME:  ab cd *\nNOTE This is an encrypted JEDEC file*\n"
                            "NOTE TOTAL_FUSES = 1000*\nNOTE total_fuses 2000*\nNOTE CHAIN DATA CRC : 0x1111*\n"
                            "NOTE DATA CRC : 0xABCD*\nNOTE Frame CRC: 12EF*\nNOTE CHAIN FRAME CRC: 3*\n"
                            "NOTE CHAIN DATA CRC: 4*\nNOTE TAG DATA*\nL0012345\n0*\n\x03");
    EXPECT_EQ(GetJEDEC_TAGDATA_NOTE(jed.c_str()), 12345);
    EXPECT_EQ(GetJEDEC_EBRDATA_NOTE(jed.c_str()), 0);
    EXPECT_EQ(GetISCFuseCountByFilename(jed.c_str()), 2000u);
    EXPECT_EQ(GetJEDEC_FramesCRC(jed.c_str()), 0xABCD);
    EXPECT_EQ(GetJEDEC_FirstFrameCRC(jed.c_str()), 0x12EF);
    EXPECT_EQ(GetJEDEC_ChainFramesCRC(jed.c_str()), 0x1111);
    EXPECT_EQ(GetJEDEC_FirstChainFrameCRC(jed.c_str()), 3);
    EXPECT_EQ(IsEncryptedJEDEC_CRCUpdated(jed.c_str()), 1);
    EXPECT_EQ(GetJEDEC_Encrypted(jed.c_str()), 1);
    EXPECT_EQ(GetEncrytedFromFile(jed.c_str()), 1);
    EXPECT_EQ(GetJEDEC_zuASSP(jed.c_str()), 0);
    EXPECT_EQ(GetJEDEC_USERCODE(jed.c_str()), 0u);
    BCString name;
    GetDeviceNameFromFile(name, jed.c_str());
    EXPECT_EQ(std::string(name.c_str()), "AB");
    // The same notes in a file of another kind are not looked for.
    const std::string txt = dir / "n.txt";
    jedtest::WriteFile(txt, jedtest::ReadFile(jed));
    EXPECT_EQ(GetJEDEC_TAGDATA_NOTE(txt.c_str()), 0);
    EXPECT_EQ(GetEncrytedFromFile(txt.c_str()), 0);
    EXPECT_EQ(GetJEDEC_Encrypted(""), 0);
    EXPECT_EQ(GetJEDEC_FramesCRC(nullptr), 0);
    // A zu_ASSP value without the note that enables it is no user code.
    jedtest::WriteFile(jed, "\x02\nNOTE zu_ASSP 0x0000ABCD*\nNOTE zu_ASSP Enabled.*\nNOTE zu_ASSP 0x00001234*\n\x03");
    EXPECT_EQ(GetJEDEC_USERCODE(jed.c_str()), 0x1234u);
    jedtest::WriteFile(jed, "\x02\nNOTE zu_ASSP 0x0000ABCD*\n\x03");
    EXPECT_EQ(GetJEDEC_USERCODE(jed.c_str()), 0u);
    // Device names of bitstreams.
    jedtest::WriteFile(dir / "b.rbt", "Xilinx ASCII Bitstream\nPart:\txyz\nBits: 42\n");
    GetDeviceNameFromFile(name, (dir / "b.rbt").c_str());
    EXPECT_EQ(std::string(name.c_str()), "XYZ");
    BCString value;
    GetBitstreamComment(value, "B its", (dir / "b.rbt").c_str());
    EXPECT_EQ(std::string(value.c_str()), "42");
    jedtest::WriteFile(dir / "b.bit", std::string("\x00\x09\x0f"
                                                  "a\0Design: top \0Part: LFX-12 \0",
                                                  32));
    GetDeviceNameFromFile(name, (dir / "b.bit").c_str());
    EXPECT_EQ(std::string(name.c_str()), "LFX-12");
    GetBitstreamComment(value, "design", (dir / "b.bit").c_str());
    EXPECT_EQ(std::string(value.c_str()), "top");
    GetDeviceNameFromFile(name, (dir / "none.jed").c_str());
    EXPECT_EQ(std::string(name.c_str()), "");
}

TEST(JedecNotes, DeviceNamesByFileKind)
{
    jedtest::TempDir dir;
    struct Case {
        const char* file;
        std::string content;
        const char* name;
    } cases[] = {
        // A one-word value keeps the note's closing star.
        {"a.jed", "\x02\nNOTE DEVICE NAME: PL128*\n", "PL128*"},
        // The first key found in a line decides; a later line is not looked at.
        {"b.isc", "-- PART: P-1 rest\n-- DEVICE NAME: Q-2\n", "P-1"},
        {"c.ISC", "-- DEVICE: xy-3\n", "XY-3"},
        {"d.mska", "Design: x\nPart: ab cd\n", "AB CD"},
        {"e.msk", std::string("\x00Part: M-1\0", 11), "M-1"},
        // A byte with its top bit set in a key ends the search.
        {"f.rbk", std::string("\x00\x85Part: M-2\0", 12), ""},
        // Records of ".pcm" files also start after line breaks; a top-bit byte in the value ends the search.
        {"g.pcm", "head\nDesign: d\nPart: C-9\nmore", "C-9"},
        {"h.pcm",
         "head\nPart: C\x85"
         "9\n",
         ""},
        {"i.txt", "NOTE DEVICE NAME: X*\n", ""},
        {"noext", "NOTE DEVICE NAME: X*\n", ""},
    };
    for (const Case& c : cases) {
        jedtest::WriteFile(dir / c.file, c.content);
        BCString name("stale");
        GetDeviceNameFromFile(name, (dir / c.file).c_str());
        EXPECT_EQ(std::string(name.c_str()), c.name) << c.file;
    }
}

TEST(JedecNotes, EditorsKeepTheTransmissionChecksum)
{
    jedtest::TempDir dir;
    const std::string jed = dir / "e.jed";
    const std::string base = "\x02\r\nNOTE DEVICE NAME: PL128*\r\nQF4*\r\nF0*\r\nL0 1010*\r\nC0005*\r\n\x03";
    auto valid = [&]() {
        uint16_t computed = 0, stored = 0;
        return ValidTransmissionChecksum(jed.c_str(), computed, stored) == 1 && stored != 0;
    };
    jedtest::WriteFile(jed, base + "0000\r\n");
    ASSERT_EQ(WriteJEDEC_zuASSP(jed.c_str(), 0xABCD), 0);
    std::string text = jedtest::ReadFile(jed);
    EXPECT_NE(text.find("NOTE DEVICE NAME: PL128*\r\nNOTE zu_ASSP Enabled.*\r\nNOTE zu_ASSP 0x0000ABCD*\r\n"),
              std::string::npos);
    EXPECT_TRUE(valid());
    EXPECT_EQ(GetJEDEC_USERCODE(jed.c_str()), 0xABCDu);
    // A new value rewrites the note, keeping what follows its old value.
    ASSERT_EQ(WriteJEDEC_zuASSP(jed.c_str(), 0x12), 0);
    EXPECT_NE(jedtest::ReadFile(jed).find("NOTE zu_ASSP 0x00000012*\r\n"), std::string::npos);
    EXPECT_TRUE(valid());
    // Code 0 removes both notes; the marker line becomes the marker alone.
    ASSERT_EQ(WriteJEDEC_zuASSP(jed.c_str(), 0), 0);
    text = jedtest::ReadFile(jed);
    EXPECT_EQ(text.find("zu_ASSP"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5, 1), "\x03");
    EXPECT_TRUE(valid());
    // A short value is cut at its own end.
    jedtest::WriteFile(jed, "\x02\r\nNOTE zu_ASSP Enabled.*\r\nNOTE zu_ASSP 0x5 tail*\r\n\x03"
                            "0000");
    ASSERT_EQ(WriteJEDEC_zuASSP(jed.c_str(), 0x77), 0);
    EXPECT_NE(jedtest::ReadFile(jed).find("NOTE zu_ASSP 0x00000077tail*"), std::string::npos);
    // The unique identifier.
    jedtest::WriteFile(jed, "\x02\r\nNOTE Sernok 0x5A*\r\nL0 1*\r\n\x03"
                            "1234\r\n");
    ASSERT_EQ(WriteJEDEC_UniqueID(jed.c_str(), 0x7), 0);
    EXPECT_NE(jedtest::ReadFile(jed).find("NOTE Sernok 0x7*\r\n"), std::string::npos);
    EXPECT_TRUE(valid());
    ASSERT_EQ(WriteJEDEC_UniqueID(jed.c_str(), 0), 0);
    EXPECT_EQ(jedtest::ReadFile(jed).find("Sernok"), std::string::npos);
    jedtest::WriteFile(jed, base + "0000");
    ASSERT_EQ(WriteJEDEC_UniqueID(jed.c_str(), 0x3C), 0);
    EXPECT_NE(jedtest::ReadFile(jed).find("NOTE DEVICE NAME: PL128*\r\nNOTE Sernok 0x3C*\r\n"), std::string::npos);
    EXPECT_EQ(WriteJEDEC_UniqueID((dir / "none.jed").c_str(), 1), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.jed"));
}

} // namespace
