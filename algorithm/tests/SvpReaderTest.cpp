/*
 * Drives SvpReader through whole XML files: a test wraps a fragment in a document, and ReadText
 * writes it to a temporary file, runs InitSVPFile and then Read, and hands back the code with the
 * reader. The reader stays alive in ReadResult, so a test can look at the statement tree, data
 * rows, operation lists and errors, also after a failed read. Inputs that the shipped DTD would
 * refuse are read against the permissive one of LaxDirectory, which lets them reach the reader's
 * own checks. Two tests at the end call the reader directly, to reuse it for a second file and to
 * make its initialisation fail.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AlgorithmTestUtil.h"
#include "algorithm/SvpReader.h"

using namespace algotest;

namespace {

// Holds the first failing code, or that of Read, together with the reader it came from. The
// helpers below look into this reader, so they need it to be set.
struct ReadResult {
    int rc = 0;
    std::unique_ptr<SvpReader> reader;

    // The instruction texts of the tree's top level.
    std::vector<std::string> Statements() const
    {
        std::vector<std::string> texts;
        SVPFileStructure* tree = reader->GetSVPFileStructure();
        // Without a Parameter or Script element there is no tree, and the list is empty. Clauses
        // contribute only their header here; their contents are reached through
        // GetSubFileStructure().
        for (int i = 0; tree != nullptr && i < tree->GetChildNumber(); ++i)
            texts.emplace_back(tree->GetChildInstruction(i));
        return texts;
    }

    // Rows are counted from 1. A missing data set, field or row gives an empty vector just as an
    // empty row does, so a test that must tell them apart has to ask the reader.
    std::vector<int> Row(const char* field, int row) const
    {
        std::vector<int> bytes;
        SvpData* data = reader->GetSVPData();
        SVFDataField* f = data != nullptr ? data->GetDataField(field) : nullptr;
        BByteBuffer* r = f != nullptr ? f->GetRow(row) : nullptr;
        for (unsigned i = 0; r != nullptr && i < r->GetTotalSize(); ++i)
            bytes.push_back(r->ReadData(static_cast<int>(i)));
        return bytes;
    }

    // The most recent error, or an empty text when none was recorded, so it can be streamed into
    // an assertion without a check.
    std::string LastError() const
    {
        ErrorHandler* h = reader->GetErrorHandler();
        const int n = h->GetNumberOfErrorOccured();
        return n > 0 ? h->GetErrorOccured(n - 1) : "";
    }
};

// The text names no DTD of its own; the directory given to ReadText supplies it.
std::string Doc(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<SVF_Plus>\n" + body + "\n</SVF_Plus>\n";
}

std::string Script(const std::string& text)
{
    // The CDATA section is required, as a Script with plain text is refused. It also lets a script
    // contain < and & unescaped, but the text must not contain the sequence that ends the section.
    return "<Script><![CDATA[" + text + "]]></Script>";
}

ReadResult ReadText(const std::string& xml, const std::string& directory = kDataDir, bool own = false)
{
    TempDir dir("read");
    const std::string file = dir.File("a.svp");
    WriteFile(file, xml);
    ReadResult r;
    r.reader = std::make_unique<SvpReader>();
    // Set before the file is opened and read, because it decides how long a statement may be.
    r.reader->SetOwnScript(own);
    r.rc = r.reader->InitSVPFile(nullptr, file.c_str(), directory.c_str(), "READ");
    // A failed initialisation keeps its code and Read is not called; negative values are the
    // failures.
    if (r.rc >= 0)
        r.rc = r.reader->Read();
    return r;
}

// A program directory whose DTD lets every element stand anywhere, for the
// reader's own handling of structures the shipped DTD refuses.
class LaxDirectory {
public:
    // Fills the directory with the two files the reader takes from there, the error catalogue and
    // the DTD.
    LaxDirectory() : m_dir("lax")
    {
        fs::copy_file(kDataDir + "/ErrorList.txt", m_dir.Path() / "ErrorList.txt");
        std::string dtd;
        // Foo and Bar stand for elements the format does not know. All attributes are optional, so
        // a missing value, name or length is left for the reader to find.
        for (const char* name : {"SVF_Plus", "Header", "Device", "Chain", "Setup", "StackSize", "Interface",
                                 "Parameter", "Row_Width", "Address", "Data", "DataField", "FieldBlock",
                                 "Operation_List", "Script", "Foo", "Bar"})
            dtd += std::string("<!ELEMENT ") + name + " ANY>\n<!ATTLIST " + name +
                   " name CDATA #IMPLIED value CDATA #IMPLIED length CDATA #IMPLIED row_width CDATA #IMPLIED"
                   " label CDATA #IMPLIED protocol CDATA #IMPLIED>\n";
        WriteFile(m_dir.File("SVF_Plus.dtd"), dtd);
    }
    std::string Path() const { return m_dir.Path().string(); }

private:
    TempDir m_dir;
};

} // namespace

// The element's name and not its text decides the type: PWE holds 100000 and still becomes a
// float, while TotalFuse becomes an integer. Blanks around a number are dropped.
TEST(SvpReaderTest, ParametersBecomeConstantDeclarations)
{
    ReadResult r = ReadText(Doc("<Parameter>\n"
                                "  <Row_Width value=\"8\"/>\n"
                                "  <Instruction_Length value=\"8\"></Instruction_Length>\n"
                                "  <TotalFuse value=\" -12 \"/>\n"
                                "  <PWP value=\"1.5\"/>\n"
                                "  <PWE value=\"100000\"/>\n"
                                "  <Temp_UFM_Count value=\"2147483647\"/>\n"
                                "</Parameter>"));
    ASSERT_EQ(r.rc, 0) << r.LastError();
    EXPECT_EQ(r.Statements(), (std::vector<std::string>{
                                  "const int32 Row_Width = 8;", "const int32 Instruction_Length = 8;",
                                  "const int32 TotalFuse = -12;", "const float PWP = 1.500000;",
                                  "const float PWE = 100000.000000;", "const int32 Temp_UFM_Count = 2147483647;"}));
    // A declaration starts with no instruction keyword, so it has this opcode.
    EXPECT_EQ(r.reader->GetSVPFileStructure()->GetChildInstructionOpcode(0), SVPFileStructure::kNoKeyword);
    ASSERT_NE(r.reader->GetSVPData(), nullptr);   // "Parameter" starts an empty data set
    EXPECT_EQ(r.reader->GetSVPData()->GetDataFieldCount(), 0);
}

// The number has to fill the whole attribute and fit an int32: 2147483648 is one more than the
// largest. "inf" is refused although C's number parsing would accept it. The permissive DTD lets
// the element without a value through.
TEST(SvpReaderTest, MalformedParameterValuesAreErrors)
{
    for (const char* element : {"<Row_Width/>", "<Row_Width value=\"8x\"/>", "<Row_Width value=\"\"/>",
                                "<Row_Width value=\"2147483648\"/>", "<PWP value=\"fast\"/>", "<PWP value=\"inf\"/>"}) {
        // The temporary directory object lives until the end of this statement, so its files are
        // there for the whole read.
        ReadResult r = ReadText(Doc(std::string("<Parameter>") + element + "</Parameter>"), LaxDirectory().Path());
        EXPECT_EQ(r.rc, SvpReader::kErrMalformedValue) << element;
    }
}

// The length counts bits, and the number of hex digits must be that length divided by four,
// rounded up. 10 bits need three digits: 0x200 passes, 0x0200 has one too many. An odd digit count
// leaves the upper half of the first byte zero, giving 02 00. Blanks and line ends between digits
// do not count.
TEST(SvpReaderTest, HexadecimalRowsFillTheirBytesFromTheLeft)
{
    struct Case {
        const char* element;
        int rc;
        std::vector<int> bytes;
    };
    // In the 13-bit case four digits are right, and the bits above the thirteenth are kept as
    // written: the row is AB CD. Each kind of fault has its own code: no 0x is a prefix error, no
    // content at all a row error, and a wrong digit, count or length a malformed value.
    const Case cases[] = {
        {"<Address length=\"10\">0x200</Address>", 0, {0x02, 0x00}},
        {"<Address length=\"16\">0x1234</Address>", 0, {0x12, 0x34}},
        {"<Address length=\"8\"> 0x1 2</Address>", 0, {0x12}},
        {"<Address length=\"3\">\n\t0x4\n</Address>", 0, {0x04}},
        {"<Bscan length=\"13\">0xabCD</Bscan>", 0, {0xAB, 0xCD}},
        // A digit left over, a missing one or one too many is an error, not
        // a row with a digit dropped.
        {"<Address length=\"16\">0x123</Address>", SvpReader::kErrMalformedValue, {}},
        {"<Address length=\"16\">0x12</Address>", SvpReader::kErrMalformedValue, {}},
        {"<Address length=\"10\">0x0200</Address>", SvpReader::kErrMalformedValue, {}},
        {"<Address length=\"8\">0xZZ</Address>", SvpReader::kErrMalformedValue, {}},
        {"<Address length=\"8\">0F</Address>", SvpReader::kErrHexPrefix, {}},
        {"<Address length=\"8\"></Address>", SvpReader::kErrDataRow, {}},
        {"<Address length=\"0\">0x</Address>", SvpReader::kErrMalformedValue, {}},
        {"<Address>0x12</Address>", SvpReader::kErrMalformedValue, {}},
    };
    for (const Case& c : cases) {
        ReadResult r = ReadText(Doc(std::string("<Parameter>") + c.element + "</Parameter>"), LaxDirectory().Path());
        EXPECT_EQ(r.rc, c.rc) << c.element << ": " << r.LastError();
        if (c.rc == 0) {
            // The field is named after its element, so the name is cut from between the bracket
            // and the first blank: "Address" from "<Address length=...". This needs an attribute
            // in every case that succeeds.
            const std::string name = std::string(c.element).substr(1, std::string(c.element).find(' ') - 1);
            EXPECT_EQ(r.Row(name.c_str(), 1), c.bytes) << c.element;
        }
    }
}

// Blocks of one field may differ in width, and their rows are numbered through: the second block
// starts at row 3. At 12 bits, 0x456 takes three digits and fills the two bytes 04 56.
TEST(SvpReaderTest, FieldBlocksAddOneRowPerValue)
{
    ReadResult r = ReadText(Doc("<Data><DataField name=\"FuseArray_TDI\">"
                                "<FieldBlock row_width=\"8\">0x0F, 0xF0</FieldBlock>"
                                "<FieldBlock row_width=\"12\">\n 0x123,\n 0x456\n</FieldBlock>"
                                "</DataField></Data>"));
    ASSERT_EQ(r.rc, 0) << r.LastError();
    SVFDataField* f = r.reader->GetSVPData()->GetDataField("FuseArray_TDI");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetRowCount(), 4);
    EXPECT_EQ(r.Row("FuseArray_TDI", 1), (std::vector<int>{0x0F}));
    EXPECT_EQ(r.Row("FuseArray_TDI", 2), (std::vector<int>{0xF0}));
    EXPECT_EQ(r.Row("FuseArray_TDI", 4), (std::vector<int>{0x04, 0x56}));
    EXPECT_EQ(f->GetRowWidth(3), 12);

    // The trailing comma announces one more value. Its row is created before the text is checked,
    // so the error comes with two rows in the field; what was read before an error is not taken
    // back.
    ReadResult comma = ReadText(Doc("<Data><DataField name=\"F\"><FieldBlock row_width=\"8\">0x0F,</FieldBlock>"
                                    "</DataField></Data>"));
    EXPECT_EQ(comma.rc, SvpReader::kErrHexPrefix);
    EXPECT_EQ(comma.reader->GetSVPData()->GetDataField("F")->GetRowCount(), 2);   // the empty row was added
    EXPECT_EQ(ReadText(Doc("<Data><DataField name=\"F\"><FieldBlock row_width=\"8\">0F</FieldBlock>"
                           "</DataField></Data>")).rc,
              SvpReader::kErrHexPrefix);
}

TEST(SvpReaderTest, InstructionDeclarationsAreHexadecimalConstants)
{
    // Digits are hexadecimal with or without the prefix, so 20 means 32. 0x12345 shows that more
    // than 16 bits survive, and 0xFFFFFFFF keeps its bit pattern, which as an int32 is -1.
    ReadResult r = ReadText(Doc("<Parameter><Instruction> A = 0x1F; B = 20;\n C = 0x12345; D = 0xFFFFFFFF;"
                                "</Instruction></Parameter>"));
    ASSERT_EQ(r.rc, 0) << r.LastError();
    // Values keep all their bits.
    EXPECT_EQ(r.Statements(), (std::vector<std::string>{"const int32 A = 31;", "const int32 B = 32;",
                                                       "const int32 C = 74565;", "const int32 D = -1;"}));

    // Declarations before the faulty one stay in the tree.
    ReadResult partial = ReadText(Doc("<Parameter><Instruction>A = 1; B</Instruction></Parameter>"));
    EXPECT_EQ(partial.rc, SvpReader::kErrInstructionDecl);
    EXPECT_EQ(partial.Statements(), (std::vector<std::string>{"const int32 A = 1;"}));
    struct Case {
        const char* content;
        int rc;
    };
    // A missing semicolon or an empty list is a fault of the declaration. A name that is empty, a
    // value that is not hexadecimal or one of 33 bits, like 0x1FFFFFFFF, is a malformed value.
    const Case cases[] = {
        {"", SvpReader::kErrInstructionDecl},
        {"A = 1", SvpReader::kErrInstructionDecl},
        {"A = 0x1FFFFFFFF;", SvpReader::kErrMalformedValue},
        {"A = GG;", SvpReader::kErrMalformedValue},
        {"= 1;", SvpReader::kErrMalformedValue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadText(Doc(std::string("<Parameter><Instruction>") + c.content + "</Instruction></Parameter>")).rc,
                  c.rc)
            << c.content;
}

TEST(SvpReaderTest, ScriptsBecomeInstructionsAndClauses)
{
    // A double slash drops the rest of the line, while a single one belongs to the statement. In
    // "d = 1/;2;" the semicolon directly behind the slash is carried along with it, so the
    // statement ends only at the next one.
    ReadResult r = ReadText(Doc(Script("a = 1; // note\r\nb = 2;\n c = a/b; d = 1/;2;\n"
                                       "function fnErase { SIR 8 TDI (03);\n  IF (a == 1) { b = 3; } ELSE { } }")));
    ASSERT_EQ(r.rc, 0) << r.LastError();
    EXPECT_EQ(r.Statements(), (std::vector<std::string>{"a = 1;", "b = 2;", "c = a/b;", "d = 1/;2;", "function fnErase"}));
    // A header followed by a brace is one entry, and its contents hang below it at the same index.
    // The function is the fifth entry, hence index 4.
    SVPFileStructure* fn = r.reader->GetSVPFileStructure()->GetSubFileStructure(4);
    ASSERT_EQ(fn->GetChildNumber(), 3);
    EXPECT_EQ(fn->GetChildInstructionOpcode(0), SVPFileStructure::kSIR);
    EXPECT_STREQ(fn->GetChildInstruction(1), "IF (a == 1)");
    EXPECT_STREQ(fn->GetSubFileStructure(1)->GetChildInstruction(0), "b = 3;");
    EXPECT_STREQ(fn->GetChildInstruction(2), "ELSE");
    // An empty clause still gets a structure, one without children.
    EXPECT_EQ(fn->GetSubFileStructure(2)->GetChildNumber(), 0);
}

// Braces of a value list open no clause, and the semicolon after them ends the statement. The line
// end inside the list becomes a blank, which with the blank after it makes two.
TEST(SvpReaderTest, ValueListsOfDeclarationsStayInTheirStatement)
{
    ReadResult r = ReadText(Doc(Script("int32 A[2] = {1,\n 2};\nfunction f { datastream S[2][8] = { 0x01, 0x02 }; }")));
    ASSERT_EQ(r.rc, 0) << r.LastError();
    EXPECT_EQ(r.Statements(), (std::vector<std::string>{"int32 A[2] = {1,  2};", "function f"}));
    EXPECT_STREQ(r.reader->GetSVPFileStructure()->GetSubFileStructure(1)->GetChildInstruction(0),
                 "datastream S[2][8] = { 0x01, 0x02 };");
}

TEST(SvpReaderTest, MalformedScriptsAreErrors)
{
    struct Case {
        std::string script;
        int rc;
    };
    const Case cases[] = {
        {"x; { }", SvpReader::kErrScriptStatement},                // a clause without header
        {"SDR 8;", SvpReader::kErrScriptStatement},
        {"a = 1; }", SvpReader::kErrScriptStructure},              // closes nothing
        {"function f { a = 1;", SvpReader::kErrScriptStructure},   // never closed
        {"function f { a = 1 }", SvpReader::kErrScriptStructure},  // a statement without ";"
        {"a = 1; b = 2", SvpReader::kErrScriptStructure},
        {std::string(70000, 'x') + ";", SvpReader::kErrScriptLength},
        {std::string(300, '{'), SvpReader::kErrScriptStatement},
    };
    // Some scripts are tens of thousands of characters long, so the failure message shows only
    // their start.
    for (const Case& c : cases)
        EXPECT_EQ(ReadText(Doc(Script(c.script))).rc, c.rc) << c.script.substr(0, 40);

    // All 300 clauses have a header and are closed again, so the nesting depth alone is left to be
    // refused.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "IF (a == 1) {";
    deep += std::string(300, '}');
    EXPECT_EQ(ReadText(Doc(Script(deep))).rc, SvpReader::kErrScriptStructure);
}

TEST(SvpReaderTest, TheLongestStatementIsReadAndOneCharacterMoreIsRefused)
{
    // Plain runs, a line end and a single slash all count towards the length.
    const auto statement = [](std::size_t length) {
        // The frame is 4 + 4 characters and blanks fill the rest, so the text has exactly the
        // requested length, with the closing semicolon counted.
        const std::string start = "a =\n", end = "1/2;";
        return start + std::string(length - start.size() - end.size(), ' ') + end;
    };
    const std::string longest = statement(SvpReader::kMaxStatementLength);
    // The short statements around it show that the count starts anew after a semicolon and that
    // reading goes on correctly behind the longest one.
    ReadResult r = ReadText(Doc(Script("b = 1;" + longest + "c = 2;")));
    ASSERT_EQ(r.rc, 0) << r.LastError();
    ASSERT_EQ(r.Statements().size(), 3U);
    EXPECT_EQ(r.Statements()[1].size(), SvpReader::kMaxStatementLength) << "the line end stands as one blank";
    EXPECT_EQ(ReadText(Doc(Script("b = 1;" + statement(SvpReader::kMaxStatementLength + 1)))).rc,
              SvpReader::kErrScriptLength);
}

// The limit on a statement's length depends on SetOwnScript. The same text of more than 128000
// characters is accepted with it and refused without it, so a change to one limit must leave the
// other in place.
TEST(SvpReaderTest, OwnScriptsHoldAWholeChainsBypassBitsInOneStatement)
{
    // 16,000 devices of 8 instruction bits, one character a bit.
    const std::string hir = "HIR 128000 TDI (#" + std::string(128000, '1') + ");";
    ReadResult own = ReadText(Doc(Script("function fnInit { " + hir + " }")), kDataDir, true);
    ASSERT_EQ(own.rc, 0) << own.LastError();
    EXPECT_EQ(own.reader->GetSVPFileStructure()->GetSubFileStructure(0)->GetChildInstructionOpcode(0),
              SVPFileStructure::kHIR);

    ReadResult outside = ReadText(Doc(Script("function fnInit { " + hir + " }")));
    EXPECT_EQ(outside.rc, SvpReader::kErrScriptLength) << "an outside file keeps its limit";
}

TEST(SvpReaderTest, OperationListsHoldNamesFunctionsTypesAndComments)
{
    // A comma separates functions and also ends a comment, whereas commas within the quoted name
    // belong to the name. Blanks just inside the quotes are dropped. The type keeps its brackets
    // and the comment its exclamation mark.
    ReadResult r = ReadText(Doc("<Operation_List label=\"Main\">\n"
                                "\"Erase,Program,Verify\" = { fnErase [ERASE] ! Erase the device, fnProgram };\n"
                                "\" Display ID \" = { fnID ! Read it };\n"
                                "\"Empty\" = { };\n"
                                "</Operation_List>\n"
                                "<Operation_List label=\"Second\">\"Other\" = { fnOther [X] };</Operation_List>"));
    ASSERT_EQ(r.rc, 0) << r.LastError();
    SvpReader& s = *r.reader;
    EXPECT_EQ(s.GetOperationListCount(), 2);
    EXPECT_STREQ(s.GetOperationListLabel(1), "Second");
    // The calls with Default in their name answer for the first list; the others take the list's
    // index.
    ASSERT_EQ(s.GetDefaultNumberOfOperations(), 3);
    EXPECT_STREQ(s.GetDefaultOperationName(0), "Erase,Program,Verify");
    EXPECT_STREQ(s.GetOperationName(0, 1), "Display ID");
    ASSERT_EQ(s.GetDefaultNumberOfFunctions("Erase,Program,Verify"), 2);
    EXPECT_STREQ(s.GetDefaultOperationFunction("Erase,Program,Verify", 0), "fnErase");
    EXPECT_STREQ(s.GetOperationType(0, "Erase,Program,Verify", 0), "[ERASE]");
    EXPECT_STREQ(s.GetDefaultOperationComment("Erase,Program,Verify", 0), "! Erase the device");
    EXPECT_STREQ(s.GetDefaultOperationFunction("Erase,Program,Verify", 1), "fnProgram");
    EXPECT_STREQ(s.GetOperationType(0, "Erase,Program,Verify", 1), "");
    EXPECT_STREQ(s.GetDefaultOperationComment("Erase,Program,Verify", 1), "");
    // A function without type or comment gives empty texts, but an index past the last function
    // gives null. Callers have to treat the two differently.
    EXPECT_EQ(s.GetDefaultOperationFunction("Erase,Program,Verify", 2), nullptr);
    // Empty braces count as one function with an empty name, not as none, so a loop over the
    // functions meets an empty string.
    ASSERT_EQ(s.GetDefaultNumberOfFunctions("Empty"), 1);
    EXPECT_STREQ(s.GetDefaultOperationFunction("Empty", 0), "");
    EXPECT_EQ(s.GetDefaultNumberOfFunctions("erase,program,verify"), 0);   // names match exactly
    EXPECT_STREQ(s.GetOperationFunction(1, "Other", 0), "fnOther");
    // A list index out of range, above or below, is answered with zero or null and not with an
    // error.
    EXPECT_EQ(s.GetNumberOfOperations(2), 0);
    EXPECT_EQ(s.GetOperationName(-1, 0), nullptr);
}

TEST(SvpReaderTest, MalformedOperationDeclarationsAreErrors)
{
    // In turn these lack the name, its quotes, the equals sign, the braces and the final
    // semicolon.
    const char* declarations[] = {
        "= { f };", "Erase = { f };", "\"Erase\" { f };", "\"Erase\" = f;", "\"Erase\" = { f }",
    };
    for (const char* d : declarations)
        EXPECT_EQ(ReadText(Doc(std::string("<Operation_List>") + d + "</Operation_List>")).rc,
                  SvpReader::kErrOperationDecl)
            << d;
    // Blank content and content given only as CDATA count as a placement fault. CDATA that follows
    // a valid declaration has a code of its own.
    EXPECT_EQ(ReadText(Doc("<Operation_List label=\"x\"> </Operation_List>")).rc, SvpReader::kErrPlacement);
    EXPECT_EQ(ReadText(Doc("<Operation_List><![CDATA[\"A\" = { f };]]></Operation_List>")).rc,
              SvpReader::kErrPlacement);
    EXPECT_EQ(ReadText(Doc("<Operation_List>\"A\" = { f };<![CDATA[x]]></Operation_List>")).rc,
              SvpReader::kErrMisplacedCDATA);
}

TEST(SvpReaderTest, SetupGivesTheInterfaceAndStackSize)
{
    ReadResult r = ReadText(Doc("<Setup><StackSize> 64 </StackSize>"
                                "<Interface protocol=\"BrenvokZEV\">\n TRST = HIGH;\n MODE = LOW ; TCK = X;\n"
                                "</Interface></Setup>"));
    ASSERT_EQ(r.rc, 0) << r.LastError();
    Interface* pins = r.reader->GetInterfaceInfo();
    EXPECT_EQ(pins->GetProtocol(), ISP_PROTOCOL);
    // Pins keep the order of the text and are indexed from 0. The second one, written MODE, is
    // reported as PIN_TMS.
    ASSERT_EQ(pins->GetPinCount(), 3);
    EXPECT_EQ(pins->GetPinName(1), PIN_TMS);
    EXPECT_EQ(pins->GetPinState(1), LOW);
    EXPECT_EQ(r.reader->GetStackSize(), 64);

    // Without a Setup element the reader answers with defaults: JTAG_1149_1, no pins and a stack
    // size of 32. The interface object exists even then, but tree and data are null, so callers
    // must check those two.
    ReadResult none = ReadText(Doc("<Header><Device name=\"sf256\"/><Chain/></Header>"));
    ASSERT_EQ(none.rc, 0);
    EXPECT_EQ(none.reader->GetInterfaceInfo()->GetProtocol(), JTAG_1149_1);
    EXPECT_EQ(none.reader->GetInterfaceInfo()->GetPinCount(), 0);
    EXPECT_EQ(none.reader->GetStackSize(), 32);
    EXPECT_EQ(none.reader->GetHeaderDevices(), (std::vector<std::string>{"sf256"}));
    EXPECT_TRUE(none.reader->GetHeaderChain());
    EXPECT_EQ(none.reader->GetSVPFileStructure(), nullptr);
    EXPECT_EQ(none.reader->GetSVPData(), nullptr);

    EXPECT_EQ(ReadText(Doc("<Setup><Interface>TRST = HIGH</Interface></Setup>")).rc, SvpReader::kErrMalformedValue);
    EXPECT_EQ(ReadText(Doc("<Setup><StackSize>big</StackSize></Setup>")).rc, SvpReader::kErrMalformedValue);
}

TEST(SvpReaderTest, ElementsOutOfPlaceAndUnknownElements)
{
    const LaxDirectory lax;
    // An unknown element is passed over with all it holds.
    ReadResult skipped = ReadText(Doc("<Foo><Script><![CDATA[a = 1;]]></Script><Bar/></Foo>"
                                      "<Parameter><Foo><Row_Width value=\"1\"/></Foo><Row_Width value=\"2\"/></Parameter>"),
                                  lax.Path());
    ASSERT_EQ(skipped.rc, 0) << skipped.LastError();
    EXPECT_EQ(skipped.Statements(), (std::vector<std::string>{"const int32 Row_Width = 2;"}));

    // Known elements below the wrong parent are errors, unlike unknown ones, which are passed
    // over.
    EXPECT_EQ(ReadText(Doc("<Parameter><Interface/></Parameter>"), lax.Path()).rc, SvpReader::kErrPlacement);
    EXPECT_EQ(ReadText(Doc("<Setup><Row_Width value=\"1\"/></Setup>"), lax.Path()).rc, SvpReader::kErrPlacement);
    EXPECT_EQ(ReadText(Doc("<Data><Address length=\"8\">0x00</Address></Data>"), lax.Path()).rc,
              SvpReader::kErrPlacement);
    EXPECT_EQ(ReadText(Doc("<Data><DataField name=\"F\"><Row_Width value=\"1\"/></DataField></Data>"), lax.Path()).rc,
              SvpReader::kErrPlacement);
    EXPECT_EQ(ReadText(Doc("<Data><DataField><FieldBlock row_width=\"8\">0x00</FieldBlock></DataField></Data>"),
                       lax.Path()).rc,
              SvpReader::kErrMalformedValue);
    EXPECT_EQ(ReadText(Doc("<Script>a = 1;</Script>"), lax.Path()).rc, SvpReader::kErrMalformedValue);
    // A known element where the format gives it no use is accepted.
    ReadResult device = ReadText(Doc("<Device name=\"x\"/><Row_Width value=\"1\"/>"), lax.Path());
    EXPECT_EQ(device.rc, 0) << device.LastError();
    EXPECT_TRUE(device.reader->GetHeaderDevices().empty());
    // Only SVF_Plus is an algorithm file's root.
    EXPECT_EQ(ReadText("<?xml version=\"1.0\"?><Parameter><Row_Width value=\"1\"/></Parameter>", lax.Path()).rc,
              SvpReader::kErrPlacement);
}

// A Parameter element starts both the data set and the statement tree anew. Data and scripts
// therefore have to come after it in the file; the field and the statement placed before it are
// gone without an error.
TEST(SvpReaderTest, ParameterDiscardsWhatWasReadBeforeIt)
{
    ReadResult r = ReadText(Doc("<Data><DataField name=\"Lost\"><FieldBlock row_width=\"8\">0x01</FieldBlock>"
                                "</DataField></Data>" +
                                Script("lost = 1;") +
                                "<Parameter><Row_Width value=\"8\"/></Parameter>"
                                "<Data><DataField name=\"Kept\"><FieldBlock row_width=\"8\">0x02</FieldBlock>"
                                "</DataField></Data>"));
    ASSERT_EQ(r.rc, 0) << r.LastError();
    EXPECT_EQ(r.reader->GetSVPData()->GetDataField("Lost"), nullptr);
    EXPECT_EQ(r.Row("Kept", 1), (std::vector<int>{0x02}));
    EXPECT_EQ(r.Statements(), (std::vector<std::string>{"const int32 Row_Width = 8;"}));
}

// The end of a script does not end the reading, and a second Script adds its functions to the same
// tree, behind those of the first.
TEST(SvpReaderTest, ElementsAfterTheScriptAreRead)
{
    ReadResult r = ReadText(Doc(Script("function f { a = 1; }") + "<Operation_List>\"Op\" = { f };</Operation_List>" +
                                Script("function g { b = 2; }") +
                                "<Setup><Interface>TCK = LOW;</Interface></Setup>"));
    ASSERT_EQ(r.rc, 0) << r.LastError();
    EXPECT_EQ(r.reader->GetDefaultNumberOfOperations(), 1);
    EXPECT_EQ(r.Statements(), (std::vector<std::string>{"function f", "function g"}));
    EXPECT_EQ(r.reader->GetInterfaceInfo()->GetPinCount(), 1);
}

TEST(SvpReaderTest, ReadingAnotherFileStartsFromNothing)
{
    TempDir dir("reread");
    WriteFile(dir.File("a.svp"), Doc("<Operation_List>\"A\" = { f };</Operation_List>" + Script("a = 1;")));
    WriteFile(dir.File("b.svp"), Doc("<Operation_List>\"B\" = { g };</Operation_List>"));
    SvpReader reader;
    ASSERT_EQ(reader.InitSVPFile(nullptr, dir.File("a.svp").c_str(), kDataDir.c_str(), "READ"), 0);
    ASSERT_EQ(reader.Read(), 0);
    // Initialising again has to drop the first file's results. The second file has no script, so a
    // tree left over from the first would show as a non-null pointer. The mode is accepted in
    // lower case too.
    ASSERT_EQ(reader.InitSVPFile(nullptr, dir.File("b.svp").c_str(), kDataDir.c_str(), "read"), 0);
    ASSERT_EQ(reader.Read(), 0);
    ASSERT_EQ(reader.GetDefaultNumberOfOperations(), 1);
    EXPECT_STREQ(reader.GetDefaultOperationName(0), "B");
    EXPECT_EQ(reader.GetSVPFileStructure(), nullptr);
}

TEST(SvpReaderTest, FailuresGiveCodesAndCatalogueTexts)
{
    // Initialisation fails with the same code whether the algorithm file is absent or the
    // directory lacks the reader's own files.
    SvpReader missing;
    EXPECT_EQ(missing.InitSVPFile(nullptr, "/nonexistent/x.svp", kDataDir.c_str(), "READ"), SvpReader::kErrInit);
    SvpReader noCatalogue;
    TempDir empty("empty");
    WriteFile(empty.File("a.svp"), Doc(""));
    EXPECT_EQ(noCatalogue.InitSVPFile(nullptr, empty.File("a.svp").c_str(), empty.Path().c_str(), "READ"),
              SvpReader::kErrInit);

    // A document that is not well-formed keeps the XML walker's code; the reader does not replace
    // it with one of its own.
    EXPECT_EQ(ReadText("<SVF_Plus><Setup></SVF_Plus>").rc, XmlWalker::kErrNotWellFormed);
    ReadResult r = ReadText(Doc("<Operation_List>= { f };</Operation_List>"));
    ASSERT_EQ(r.rc, SvpReader::kErrOperationDecl);
    // The message joins the catalogue's text for the code with the name of the file being read.
    // Only parts of it are compared, so the wording around them may change.
    const std::string text = r.LastError();
    EXPECT_NE(text.find("An operation declaration is not a name in double quotes"), std::string::npos) << text;
    EXPECT_NE(text.find("a.svp"), std::string::npos) << text;
    // The error handler stores a different number from the one Read returns: two 16-bit halves,
    // together 0x0006FFF5.
    EXPECT_EQ(r.reader->GetErrorHandler()->GetErrorOccuredCode(r.reader->GetErrorHandler()->GetNumberOfErrorOccured() - 1),
              (6u << 16) | 0xFFF5u);
}

TEST(SvpReaderTest, WriteNeedsWriteMode)
{
    ReadResult r = ReadText(Doc(""));
    ASSERT_EQ(r.rc, 0);
    // The reader was opened with "READ", so Write is refused even though the file itself was read
    // without an error.
    EXPECT_EQ(r.reader->Write("template.tpl"), SvpReader::kErrNoComposer);
}
