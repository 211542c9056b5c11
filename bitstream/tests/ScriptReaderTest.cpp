#include <gtest/gtest.h>

#include "bitstream/tests/XfpCodecPeer.h"

namespace {

using xfptest::Hex;
using xfptest::RowsOf;
using xfptest::Script;
using xfptest::ScriptFixture;

TEST(ScriptReaderTest, ReadsEveryElementOfAScript)
{
    ScriptFixture f;
    ASSERT_EQ(f.LoadFile(std::string(TARKON_SOURCE_DIR) + "/bitstream/tests/data/rovip_cpu.xfp"), 0) << f.LogText();
    EXPECT_EQ(f.codec.GetDeviceName(), "ROVIP_S100");
    ASSERT_NE(XfpCodecPeer::Parameter(f.codec, "PROG_TIME"), nullptr);
    EXPECT_EQ(XfpCodecPeer::Parameter(f.codec, "PROG_TIME")->GetInteger(), 100000);
    EXPECT_EQ(Hex(xfp::AsString(XfpCodecPeer::Parameter(f.codec, "SYNC")->GetString())), "AA 99 55 66");
    EXPECT_EQ(RowsOf(f.codec, "HEADER_ROWS"), "FF FF|00 00 00 00");
    EXPECT_EQ(f.codec.GetOperation()->count("Write_Configuration_Embedded_Bitstream"), 1u);
    EXPECT_EQ(f.codec.GetFunction()->count("Configure"), 1u);
    EXPECT_EQ(f.codec.GetFunction()->count("WaitDone"), 1u);
    EXPECT_EQ(f.LogText(), "") << "a valid script logs nothing";
}

TEST(ScriptReaderTest, ParameterDeclarations)
{
    struct Case {
        const char* text;
        int expected;
        const char* name;         // a parameter to check afterwards, or null
        int kind;
        const char* value;        // hex bytes of a stream, or the decimal value
        const char* message;      // a log text, or null
    };
    const Case cases[] = {
        {"BYTE A = h1FF; WORD B = b1;", 0, "A", BVariable::BV_CHAR, "-1", nullptr},
        {"BYTE A = h1FF; WORD B = b1;", 0, "B", BVariable::BV_INT, "1", nullptr},
        {"WORD W = h12345;", 0, "W", BVariable::BV_INT, "9029", nullptr},
        {"DWORDLONG L = hFFFFFFFF;", 0, "L", BVariable::BV_ULONG, "4294967295", nullptr},
        {"INT32 I = 10-3-2;", 0, "I", BVariable::BV_INT, "9", nullptr},
        {"INT32 N = -7;", 0, "N", BVariable::BV_INT, "-7", nullptr},
        {"DWORD X = 5", -10, nullptr, 0, nullptr, "invalid parameter declaration \"DWORD X = 5\"."},
        {"DATASTREAM S = hA1B2C;", 0, "S", BVariable::BV_STRING, "A1 B2", nullptr},
        {"DATASTREAM S = h0A1B;", 0, "S", BVariable::BV_STRING, "0A 1B", nullptr},
        {"DATASTREAM S = h 0A 1B;", 0, "S", BVariable::BV_STRING, "00 1B", nullptr},
        {"DATASTREAM S = b1000000111111111;", 0, "S", BVariable::BV_STRING, "81 FF", nullptr},
        {"DATASTREAM S = q12;", -10, nullptr, 0, nullptr, "invalid parameter declaration"},
        {"FLOAT F = 1;", -10, nullptr, 0, nullptr, "invalid parameter declaration"},
        {"BYTE A = 1; BYTE A = 2;", -10, "A", BVariable::BV_CHAR, "1", nullptr},
        {"BYTE A = 1; NOSPACE; BYTE C = 3;", -10, "A", BVariable::BV_CHAR, "1",
         "invalid parameter declaration \"BYTE C = 3;\"."},
        {"BYTE NOEQUALS;", -10, nullptr, 0, nullptr, "invalid parameter declaration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptFixture f;
        EXPECT_EQ(f.Load(Script(std::string("<Parameter>") + c.text + "</Parameter>")), c.expected);
        if (c.name != nullptr) {
            const BVariable* v = XfpCodecPeer::Parameter(f.codec, c.name);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->GetBVariableType(), c.kind);
            if (c.kind == BVariable::BV_STRING)
                EXPECT_EQ(Hex(xfp::AsString(v->GetString())), c.value);
            else if (c.kind == BVariable::BV_CHAR)
                EXPECT_EQ(std::to_string(static_cast<signed char>(v->GetChar())), c.value);
            else if (c.kind == BVariable::BV_ULONG)
                EXPECT_EQ(std::to_string(v->GetUnsignedLong()), c.value);
            else
                EXPECT_EQ(std::to_string(v->GetInteger()), c.value);
        }
        if (c.message != nullptr) {
            EXPECT_NE(f.LogText().find(c.message), std::string::npos) << f.LogText();
        }
    }
}

TEST(ScriptReaderTest, DataRows)
{
    ScriptFixture f;
    EXPECT_EQ(f.Load(Script("<Data name=\"D\"><Row width=\"2\">h1234 5678, b1</Row><Row width=\"3\">b1111 0000 1 h0</Row>"
                            "</Data>")),
              0);
    EXPECT_EQ(RowsOf(f.codec, "D"), "12 34|00 00|F0 00 00");

    ScriptFixture bad;
    EXPECT_EQ(bad.Load(Script("<Data name=\"D\"><Row width=\"2\">x12</Row></Data>")), -9);
    EXPECT_NE(bad.LogText().find("XFP Error: invalid datastream format \"x\".\n"), std::string::npos);

    // As many rows of the largest width as a script may hold read whole.
    std::string wide = "<Data name=\"D\"><Row width=\"1048576\">h01";
    for (int i = 1; i < 64; ++i)
        wide += ",h0";
    ScriptFixture most;
    ASSERT_EQ(most.Load(Script((wide + "</Row></Data>").c_str())), 0);
    ASSERT_EQ(most.codec.GetData()->count("D"), 1u);
    EXPECT_EQ(most.codec.GetData()->at("D")->GetNumberOfRows(), 64);
}

TEST(ScriptReaderTest, ScriptText)
{
    struct Case {
        const char* body;
        int expected;
        const char* function;    // a function that must exist, or null
        const char* statements;  // its statements joined by '|'
    };
    const Case cases[] = {
        {"<Script><![CDATA[function Erase { call Init; }]]></Script>", 0, "Erase", "call Init;"},
        {"<Script><![CDATA[X; function Erase { call Init; }]]></Script>", -13, nullptr, nullptr},
        {"<Script><![CDATA[function F { a//b\n c; a/b; }]]></Script>", 0, "F", "a c;|a/b;"},
        {"<Script><![CDATA[function F { x/;y; }]]></Script>", 0, "F", "x/;y;"},
        {"<Script><![CDATA[my_function Do { call X; }]]></Script>", 0, "Do", "call X;"},
        {"<Script><![CDATA[function F { if (A) { call B; } call C; }]]></Script>", 0, "F", "if (A) {|call C;"},
        {"<Script><![CDATA[function F { BYTE L = 5; call C; }]]></Script>", 0, "F", "call C;"},
        {"<Script><![CDATA[function F { BYTE L 5; }]]></Script>", -10, nullptr, nullptr},
        {"<Script><![CDATA[function F { } function F { }]]></Script>", -13, nullptr, nullptr},
        {"<Script><![CDATA[function F { }]]></Script><Script><![CDATA[function F { }]]></Script>", -13, nullptr,
         nullptr},
        {"<Script><![CDATA[function { }]]></Script>", -13, nullptr, nullptr},
        {"<Script><![CDATA[functionX{ }]]></Script>", -13, nullptr, nullptr},
        {"<Script><![CDATA[} function F { }]]></Script>", -13, nullptr, nullptr},
        {"<Script><![CDATA[function F { call A;]]></Script>", -13, nullptr, nullptr},
        {"<Script><![CDATA[function F { { }]]></Script>", -13, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ScriptFixture f;
        EXPECT_EQ(f.Load(Script(c.body)), c.expected) << f.LogText();
        if (c.function == nullptr)
            continue;
        const auto it = f.codec.GetFunction()->find(c.function);
        ASSERT_NE(it, f.codec.GetFunction()->end());
        std::string joined;
        for (int i = 0; i < it->second->GetNumberOfChildren(); ++i)
            joined += (i ? "|" : "") + xfp::AsString(it->second->GetChild(i)->GetStatement());
        EXPECT_EQ(joined, c.statements);
    }
}

TEST(ScriptReaderTest, LocalDeclarationsStayWithTheirFunction)
{
    ScriptFixture f;
    ASSERT_EQ(f.Load(Script("<Script><![CDATA[function F { BYTE L = h05; WORD M = 3; }]]></Script>")), 0);
    const XFPScriptNode& body = *f.codec.GetFunction()->at("F");
    EXPECT_EQ(body.GetNumberOfChildren(), 0);
    ASSERT_EQ(body.GetLocalParameters().size(), 2u);
    EXPECT_EQ(body.GetLocalParameters().at("L")->GetChar(), 5);
    EXPECT_EQ(XfpCodecPeer::Parameter(f.codec, "L"), nullptr) << "a local is no global parameter";
}

TEST(ScriptReaderTest, ElementsAndTheirErrors)
{
    // Each row of the largest width reads; 64 of them are all one script may hold.
    std::string sixtyFiveWideRows = "<Data name=\"D\"><Row width=\"1048576\">h01";
    for (int i = 1; i < 65; ++i)
        sixtyFiveWideRows += ",h0";
    sixtyFiveWideRows += "</Row></Data>";
    struct Case {
        const char* name;
        const char* body;
        int expected;
        const char* message;
    };
    const Case cases[] = {
        {"empty operation goes on", "<Operation name=\"E\"/><Operation name=\"O\">call A;</Operation>", 0,
         "invalid XFP file format"},
        {"empty row goes on", "<Data name=\"D\"><Row width=\"1\"/><Row width=\"1\">h01</Row></Data>", 0,
         "failed to create datastream.\n"},
        {"duplicate data", "<Data name=\"D\"/><Data name=\"D\"><Row width=\"1\">h01</Row></Data>", -8,
         "failed to create datastream \"D\"."},
        {"duplicate operation", "<Operation name=\"O\">a;</Operation><Operation name=\"O\">b;</Operation>", -1,
         "invalid XFP file format"},
        {"data without name", "<Data><Row width=\"1\">h01</Row></Data>", -8, "failed to create datastream"},
        {"row without width", "<Data name=\"D\"><Row>h01</Row></Data>", -8, "failed to create datastream"},
        {"row wider than any frame", "<Data name=\"D\"><Row width=\"1048577\">h01</Row></Data>", -8,
         "failed to create datastream \"1048577\"."},
        {"rows past the codec's whole", sixtyFiveWideRows.c_str(), -8, "failed to create datastream \"1048576\"."},
        {"operation without name", "<Operation>a;</Operation>", -1, "invalid XFP file format"},
        {"operation with no text", "<Operation name=\"O\"></Operation>", -1, "invalid XFP file format"},
        {"empty parameter", "<Parameter></Parameter>", -10, "invalid parameter declaration"},
        {"a child of data other than row", "<Data name=\"D\"><Chain/></Data>", 0, "invalid XFP file format"},
        {"cdata outside script", "<Header><![CDATA[x]]></Header>", -16, "unexpected cdsect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptFixture f;
        EXPECT_EQ(f.Load(Script(c.body)), c.expected);
        EXPECT_NE(f.LogText().find(c.message), std::string::npos) << f.LogText();
    }
}

TEST(ScriptReaderTest, EmptyOperationExistsWithoutStatements)
{
    ScriptFixture f;
    ASSERT_EQ(f.Load(Script("<Operation name=\"E\"/><Operation name=\"O\">call A; call B;</Operation>")), 0);
    EXPECT_EQ(f.codec.GetOperation()->at("E")->GetNumberOfRows(), 0);
    const XFPBuffer& o = *f.codec.GetOperation()->at("O");
    ASSERT_EQ(o.GetNumberOfRows(), 2);
    EXPECT_EQ(xfp::AsString(*o.GetRowAt(1)), " call B;") << "rows keep their blanks and the ';'";
}

TEST(ScriptReaderTest, UnknownElementsArePassedOverAndReadingGoesOn)
{
    ScriptFixture f;
    ASSERT_EQ(f.Load(Script("<Header><Foo/><Device name=\"DEV\"/></Header><Foo><Parameter>BYTE X = 1;</Parameter></Foo>"
                            "<Parameter>BYTE Y = 2;</Parameter>")),
              0)
        << f.LogText();
    EXPECT_EQ(f.codec.GetDeviceName(), "DEV");
    EXPECT_EQ(XfpCodecPeer::Parameter(f.codec, "X"), nullptr) << "content of a skipped element is not read";
    EXPECT_NE(XfpCodecPeer::Parameter(f.codec, "Y"), nullptr);
}

TEST(ScriptReaderTest, ElementsAfterTheScriptAreRead)
{
    ScriptFixture f;
    ASSERT_EQ(f.Load(Script("<Script><![CDATA[function F { }]]></Script><Operation name=\"O\">call F;</Operation>"
                            "<Parameter>BYTE Z = 3;</Parameter>")),
              0);
    EXPECT_EQ(f.codec.GetOperation()->count("O"), 1u);
    EXPECT_NE(XfpCodecPeer::Parameter(f.codec, "Z"), nullptr);
}

TEST(ScriptReaderTest, SecondScriptReplacesTheFirst)
{
    ScriptFixture f;
    ASSERT_EQ(f.Load(Script("<Header><Device name=\"ONE\"/></Header><Parameter>BYTE A = 1;</Parameter>"
                            "<Data name=\"D\"><Row width=\"1\">h01</Row></Data><Operation name=\"O\">a;</Operation>"
                            "<Script><![CDATA[function F { }]]></Script>")),
              0);
    ASSERT_EQ(f.Load(Script("<Parameter>BYTE B = 1;</Parameter>")), 0);
    EXPECT_EQ(XfpCodecPeer::Parameter(f.codec, "A"), nullptr);
    EXPECT_TRUE(f.codec.GetData()->empty());
    EXPECT_TRUE(f.codec.GetOperation()->empty());
    EXPECT_TRUE(f.codec.GetFunction()->empty());
    EXPECT_EQ(XfpCodecPeer::LastData(f.codec), nullptr);
    EXPECT_EQ(f.codec.GetDeviceName(), "ONE") << "a new script keeps the device name";
}

TEST(ScriptReaderTest, RefusedFiles)
{
    struct Case {
        const char* name;
        const char* xml;
        int expected;
    };
    const Case cases[] = {
        {"another root", "<?xml version=\"1.0\"?><Data name=\"D\"/>", -1},
        {"not well-formed", "<?xml version=\"1.0\"?><REDO_Dare><Data>", -40},
        {"root not in the document type", "<?xml version=\"1.0\"?><qorXCF/>", -42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptFixture f;
        EXPECT_EQ(f.Load(c.xml), c.expected);
        EXPECT_NE(f.LogText().find("XFP Error: "), std::string::npos);
        EXPECT_TRUE(f.codec.GetData()->empty());
    }
    ScriptFixture missing;
    EXPECT_EQ(missing.LoadFile(missing.dir.File("absent.xfp")), -2);
    EXPECT_NE(missing.LogText().find("XFP Error: reader initialization error.\n"), std::string::npos);

    XfpCodec codec;
    EXPECT_EQ(codec.InitXFPFile("x.xfp", TARKON_BIN_DIR, "/nonexistent-dir/xfp.log"), -1);
}

TEST(ScriptModelTest, KeywordTablesAndLookups)
{
    ScriptFixture f;
    ASSERT_EQ(f.Load(Script("<Parameter>BYTE X = 1;</Parameter>")), 0);
    XfpCodec& c = f.codec;
    EXPECT_EQ(XfpCodecPeer::Instruction(c, "call"), 1);
    EXPECT_EQ(XfpCodecPeer::Instruction(c, "Call"), 0);
    EXPECT_EQ(XfpCodecPeer::Instruction(c, "X"), 9);
    EXPECT_EQ(XfpCodecPeer::Instruction(c, "Y"), 0);
    EXPECT_EQ(XfpCodecPeer::Instruction(c, "add_serial_bitstream_frame"), 20);
    EXPECT_EQ(XfpCodecPeer::LogicalFunction(c, "check"), 2);
    EXPECT_EQ(XfpCodecPeer::LogicalFunction(c, "data_exists"), 1);
    EXPECT_EQ(XfpCodecPeer::Register(c, "CRC16"), 0);
    EXPECT_EQ(XfpCodecPeer::Register(c, "crc16"), 1);
    EXPECT_TRUE(XfpCodecPeer::IsDeclaration(c, "   DWORDLONG X = 1"));
    EXPECT_TRUE(XfpCodecPeer::IsDeclaration(c, "WORDS = 2"));
    EXPECT_FALSE(XfpCodecPeer::IsDeclaration(c, "X = 1"));
    EXPECT_FALSE(XfpCodecPeer::IsDeclaration(c, "byte X = 1"));
}

TEST(ScriptModelTest, BufferRowsAndBits)
{
    XFPBuffer buffer;
    EXPECT_EQ(buffer.GetRow(), nullptr);
    bool bit = false;
    EXPECT_EQ(buffer.IsDataBitSet(bit, 0), -1);
    buffer.NewRow(BCString(std::string("\x80\x01", 2)));
    buffer.NewRow(2);
    EXPECT_EQ(buffer.IsDataBitSet(bit, 0), 0);
    EXPECT_TRUE(bit);
    EXPECT_EQ(buffer.IsDataBitSet(bit, 15), 0);
    EXPECT_TRUE(bit);
    EXPECT_EQ(buffer.IsDataBitSet(bit, 1), 0);
    EXPECT_FALSE(bit);
    EXPECT_EQ(buffer.IsDataBitSet(bit, 16), -1);
    EXPECT_EQ(buffer.IsDataBitSet(bit, -1), -1);
    buffer.SetDataBit(7, true);
    buffer.SetDataBit(99, true);
    EXPECT_EQ(Hex(xfp::AsString(*buffer.GetRowAt(0))), "80 81");

    buffer.Reset();
    EXPECT_EQ(buffer.GetRowIncrement(1), buffer.GetRowAt(0));
    EXPECT_EQ(buffer.GetRowIncrement(1), buffer.GetRowAt(1));
    EXPECT_EQ(buffer.GetRowIncrement(1), nullptr);
    EXPECT_EQ(buffer.GetRow(), nullptr);
    EXPECT_EQ(buffer.GetCurrentRowWidth(), -1);
    buffer.Reset();
    EXPECT_EQ(buffer.GetNextRow(), buffer.GetRowAt(1));
    buffer.SetRow(5);
    EXPECT_EQ(buffer.GetRow(), nullptr);
}

TEST(ScriptModelTest, ClearingAnEmptyCodecDoesNothing)
{
    XfpCodec codec;
    codec.ClearAllMemory();
    EXPECT_EQ(XfpCodecPeer::LastData(codec), nullptr);
    EXPECT_TRUE(codec.GetParameters()->empty());
}

} // namespace

namespace {

TEST(ScriptFixtureTest, EveryAuthoredScriptIsValidAgainstTheDtd)
{
    if (!xfptest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed (scripts/install-deps installs libxml2-utils)";
    const std::string data = std::string(TARKON_SOURCE_DIR) + "/bitstream/tests/data";
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        if (entry.path().extension() != ".xfp")
            continue;
        ++scripts;
        xfptest::TempDir dir;
        const std::string log = dir.File("xmllint.log");
        EXPECT_EQ(xfptest::RunTool({"xmllint", "--valid", "--noout", "--path", std::string(TARKON_SOURCE_DIR) + "/data",
                                    entry.path().string()},
                                   log),
                  0)
            << entry.path() << ": " << xfptest::ReadFile(log);
    }
    EXPECT_GE(scripts, 2);
}

} // namespace
