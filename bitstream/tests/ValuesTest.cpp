#include <gtest/gtest.h>

#include <climits>

#include "bitstream/tests/XfpCodecPeer.h"

namespace {

using xfptest::Hex;
using xfptest::Script;
using xfptest::ScriptFixture;

class ValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(f.Load(Script("<Parameter>BYTE C = hFE; INT32 I = 258; DWORDLONG U = hFFFFFFFE; INT32 MIN = h80000000;"
                                "INT32 ZERO = 0; DATASTREAM S = h0A; DATASTREAM T = h01;</Parameter>"
                                "<Data name=\"buf\"><Row width=\"2\">h8001, h0000, h0000</Row></Data>")),
                  0)
            << f.LogText();
    }
    ScriptFixture f;
};

TEST_F(ValuesTest, IntegerExpressions)
{
    struct Case {
        const char* expr;
        int result;
        int value;
        const char* message;   // logged, or null for none
    };
    const Case cases[] = {
        {"h1F", 0, 31, nullptr},
        {"b1010", 0, 10, nullptr},
        {"h 1 f", 0, 31, nullptr},
        {"12abc", 0, 12, nullptr},
        {"count", 0, 0, nullptr},
        {"10-3-2", 0, 9, nullptr},
        {"2*3+4", 0, 14, nullptr},
        {"7/2", 0, 3, nullptr},
        {"C", 0, -2, nullptr},
        {"I", 0, 258, nullptr},
        {"U", 0, -2, nullptr},
        {"MIN/-1", -990, 0, "invalid integer expression \"-1\""},
        {"MIN/hFFFFFFFF", 0, INT_MIN, nullptr},
        {"MIN-1", 0, INT_MAX, nullptr},
        {"h7FFFFFFF+1", 0, INT_MIN, nullptr},
        {"h10000*h10000", 0, 0, nullptr},
        {"-5", -990, 0, "invalid integer expression \"-5\""},
        {"3+", -990, 0, "invalid integer expression \"3+\""},
        {"8/0", -989, 0, "division by zero \"8/0\""},
        {"8/ZERO", -989, 0, "division by zero \"8/ZERO\""},
        {"buf.NumberOfRows", 0, 3, nullptr},
        {"buf.RowWidth", 0, 2, nullptr},
        {"buf.Width", -991, 0, "invalid data access on \"buf\""},
        {"nobuf.NumberOfRows", -991, 0, "invalid data access on \"nobuf\""},
        {"S", -993, 0, "XFP Error: unsupported conversion."},
        {"other(1,2)", -998, 0, "function \"other\" undefined"},
        {"get_number(1)", -996, 0, "syntax error near \"1)\""},
        {"get_number(F, C", -996, 0, "syntax error near \"F, C\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        const std::size_t logged = f.LogText().size();
        int value = 0;
        EXPECT_EQ(XfpCodecPeer::IntValue(f.codec, value, c.expr), c.result);
        const std::string log = f.LogText().substr(logged);
        if (c.result == 0) {
            EXPECT_EQ(value, c.value);
        }
        if (c.message == nullptr) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
        }
    }
}

TEST_F(ValuesTest, Conditions)
{
    BVariable text(BCString("P"), BCString("abc"));
    BVariable number(BCString("Q"), 5);
    ASSERT_TRUE(f.codec.AddDeviceParameter(&text));
    ASSERT_TRUE(f.codec.AddConstDeviceParameter(&number));
    ASSERT_TRUE(XfpCodecPeer::AddLogical(f.codec, "__FLAG__", true));
    struct Case {
        const char* expr;
        int result;
        bool truth;
        const char* message;
    };
    const Case cases[] = {
        {"h01 < h0100", 0, true, nullptr},
        {"h0A == b00001010", 0, true, nullptr},
        {"S == h0A", 0, true, nullptr},
        {"S != T", 0, true, nullptr},
        {"S >= T", 0, true, nullptr},
        {"T <= S", 0, true, nullptr},
        {"T > S", 0, false, nullptr},
        {"h80 > h7F", 0, true, nullptr},
        {"I == h", 0, true, nullptr},
        {"x = 1", -988, false, "undefined operator \"x = 1\""},
        {"S >= 2", -994, false, "undeclared indentifier \"2\""},
        {"buf.x == h01", -988, false, "undefined operator \"buf\""},
        {"DEVICE.P == \"abc\"", 0, true, nullptr},
        {"DEVICE.P != \"abd\"", 0, true, nullptr},
        {"DEVICE.Q == \"abc\"", 0, false, nullptr},
        {"DEVICE.Q != \"abc\"", 0, true, nullptr},
        {"DEVICE.R == \"abc\"", -994, false, "undeclared indentifier \"R\""},
        {"buf.DataBit(15)", 0, true, nullptr},
        {"buf.DataBit(1)", 0, false, nullptr},
        {"buf.DataBit(16)", -988, false, "undefined operator \"DataBit\""},
        {"buf.Bit(7)", -988, false, "undefined operator \"Bit\""},
        {"buf.DataBit", -996, false, "syntax error near \"buf.DataBit\""},
        {"nobuf.DataBit(1)", -994, false, "undeclared indentifier \"nobuf\""},
        {"__FLAG__", 0, true, nullptr},
        {"I", 0, true, nullptr},
        {"ZERO", 0, false, nullptr},
        {"data_exists(D)", 0, false, nullptr},
        {"unknown", -988, false, "undefined operator \"unknown\""},
        {"other(A)", -988, false, "undefined operator \"A)\""},
        {"check_bit(F, C, 3)", -975, false, "frame \"F\" does not exist"},
        {"check_bit(F)", -996, false, "syntax error near \"check_bit\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        const std::size_t logged = f.LogText().size();
        bool truth = !c.truth;
        EXPECT_EQ(XfpCodecPeer::Logical(f.codec, truth, c.expr), c.result);
        const std::string log = f.LogText().substr(logged);
        if (c.result == 0) {
            EXPECT_EQ(truth, c.truth);
        }
        if (c.message == nullptr) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
        }
    }
}

TEST_F(ValuesTest, ByteStreamsOfParametersBuffersAndRegisters)
{
    auto* longValue = XfpCodecPeer::Parameter(f.codec, "I");
    std::string out;
    EXPECT_EQ(XfpCodecPeer::DataStream(f.codec, out, "I"), 0);
    EXPECT_EQ(Hex(out), "00 00 01 02");
    out.clear();
    EXPECT_EQ(XfpCodecPeer::DataStream(f.codec, out, "U"), 0);
    EXPECT_EQ(Hex(out), "00 00 00 00 FF FF FF FE");
    *longValue = BVariable(-2L);
    out.clear();
    EXPECT_EQ(XfpCodecPeer::DataStream(f.codec, out, "I"), 0);
    EXPECT_EQ(Hex(out), "FF FF FF FF FF FF FF FE");
    out = "junk";
    EXPECT_EQ(XfpCodecPeer::DataStream(f.codec, out, "S"), 0);
    EXPECT_EQ(Hex(out), "0A") << "a string replaces what was there";
    EXPECT_EQ(XfpCodecPeer::DataStream(f.codec, out, "none"), -994);

    EXPECT_EQ(XfpCodecPeer::BufferRow(f.codec, out, "buf++"), 0);
    EXPECT_EQ(Hex(out), "80 01");
    EXPECT_EQ(XfpCodecPeer::BufferRow(f.codec, out, "buf"), 0);
    EXPECT_EQ(Hex(out), "00 00");
    EXPECT_EQ(XfpCodecPeer::BufferRow(f.codec, out, "buf"), 0);
    EXPECT_EQ(Hex(out), "00 00") << "without ++ the row stays";
    out.clear();
    EXPECT_EQ(XfpCodecPeer::BufferRow(f.codec, out, "buf.NumberOfRows"), 0);
    EXPECT_EQ(Hex(out), "00 00 00 03");
    EXPECT_EQ(XfpCodecPeer::BufferRow(f.codec, out, "none"), -994);

    const std::size_t logged = f.LogText().size();
    out.clear();
    EXPECT_EQ(XfpCodecPeer::Register(f.codec, out, "crc32"), -992);
    EXPECT_EQ(f.LogText().size(), logged) << "a register that does not apply fails silently";
}

TEST(ConvertDataTest, Literals)
{
    struct Case {
        const char* literal;
        const char* bytes;
    };
    const Case cases[] = {{"h 01 A2", "01 A2"}, {"b11110000", "F0"}, {"hABC", "AB"},
                          {"b1111", ""},        {"x12", ""},         {"hzz", "00"}};
    for (const Case& c : cases) {
        BCString out("old");
        EXPECT_EQ(XfpCodec::ConvertData(out, c.literal), 0);
        EXPECT_EQ(Hex(xfp::AsString(out)), c.bytes) << c.literal;
    }
}

} // namespace
