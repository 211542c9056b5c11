#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fusedata/SvpCalc.h"

namespace {

// A token tree that owns its tokens, filled from declarations.
class TokenTable {
public:
    ~TokenTable()
    {
        while (tree.m_pRoot != nullptr)
            delete tree.Delete(&tree, tree.m_pRoot);
    }
    void Declare(const char* declaration)
    {
        auto token = std::make_unique<SVPTokens>();
        ASSERT_EQ(token->SetTokenDeclaration(&tree, declaration), 0) << declaration;
        auto* node = new RBTreeNode;
        node->SetKey(token->GetTokenName());
        node->m_pData = token.get();
        ASSERT_EQ(tree.Insert(&tree, node), 1);
        tokens.push_back(std::move(token));
    }
    SvpLexTree tree;
    std::vector<std::unique_ptr<SVPTokens>> tokens;
};

class IntegerExpression : public ::testing::Test {
protected:
    void SetUp() override
    {
        global.Declare("int32 A[3] = {4, 5, 6};");
        global.Declare("const int32 ROWS = 96;");
        global.Declare("float F = 2.5;");
        global.Declare("float FA[2] = {1.5, -7.9};");
        global.Declare("string S = \"abc\";");
        global.Declare("int32 X = 1;");
        local.Declare("int32 X = 2;");   // the local tree is searched first
        calc.SetGlobalTokenTree(&global.tree);
        calc.SetLocalTokenTree(&local.tree);
    }
    TokenTable global, local;
    SvpCalc calc;
};

struct IntCase {
    const char* text;
    int rc;
    int value;
};

void ExpectInteger(SvpCalc& calc, const IntCase& c)
{
    int value = -12345;
    EXPECT_EQ(calc.GetIntegerOperand(c.text, &value), c.rc) << c.text;
    if (c.rc == 0) {
        EXPECT_EQ(value, c.value) << c.text;
    }
}

} // namespace

TEST_F(IntegerExpression, EvaluatesLeftToRightWithGroups)
{
    const IntCase cases[] = {
        {"7", 0, 7},
        {"2 + 3 * 4", 0, 20},
        {"2 + (3 * 4)", 0, 14},
        {"((2))", 0, 2},
        {"10 / 3", 0, 3},
        {"(1 + 2) * 3 + 1", 0, 12},   // the right part is one expression: 3 * (3 + 1)
        {"(1) - 2 - 3", 0, 2},
        {"1 - 2 - 3", 0, -4},
        {"1 + 2 * (3)", 0, 9},
        {"2 +", 0, 2},
        {"(5) +", 0, 5},
        {"1 << 4", 0, 16},
        {"0 - 16 >> 2", 0, -4},
        {"5 , 9", 0, 5},
        {"5 < 9", 0, 5},
        {"5 $ 9", 0, 5},
        {"12 & 10", 0, 8},
        {"12 | 3", 0, 15},
        {"17 % 5", 0, 2},
        {"1 << 33", 0, 2},   // shift counts modulo 32
        {"2147483647 + 1", 0, INT_MIN},
        {"(1 + (2 * (3 + (4))))", 0, 15},
        {"(2)(3)", -509, 0},
        {"3 (2)", -509, 0},
        {"(1", -508, 0},
        {"-7", -511, 0},
        {"2 + + 3", -506, 0},
        {"", -506, 0},
        {"()", -506, 0},
        {"x2", -511, 0},
        {"1 @ 2", -510, 0},
        {"1 ^ 2", -510, 0},
    };
    for (const auto& c : cases)
        ExpectInteger(calc, c);
}

TEST_F(IntegerExpression, UnaryOperators)
{
    const IntCase cases[] = {
        {"~(0)", 0, -1},
        {"!(5)", 0, 0},
        {"!(0)", 0, 1},
        {"3 + ~(1)", 0, 1},
        {"~ 1", 0, -2},
        {"3 + ~1 + 2", 0, 3},
        {"~1 + (2)", 0, 0},
        {"~", -506, 0},
        {"~~1", -506, 0},
        {"1 2 ~3", -509, 0},
    };
    for (const auto& c : cases)
        ExpectInteger(calc, c);
}

TEST_F(IntegerExpression, LiteralsGiveTheirValues)
{
    const IntCase cases[] = {
        {"0x10", 0, 16},
        {"0xff + 1", 0, 256},
        {"0xFFFFFFFF", 0, -1},
        {"0x123456789", 0, 0x23456789},   // more than eight digits: the low 32 bits
        {"#101", 0, 5},
        {"#101 << 1", 0, 10},
        {"2.5", 0, 2},
        {"0 - 2.5", 0, -2},
        {"1e3", 0, 1000},
        {"1e-3", 0, 0},
        {"1e99", 0, INT_MAX},
        {"4294967297", 0, 1},
        {"0x", -511, 0},
        {"#", -511, 0},
        {"#102", -511, 0},
        {"1.5e-3", -511, 0},
        {"1.", -511, 0},
        {"0X10", -511, 0},
    };
    for (const auto& c : cases)
        ExpectInteger(calc, c);
}

TEST_F(IntegerExpression, TokensAndArrayElements)
{
    const IntCase cases[] = {
        {"ROWS", 0, 96},
        {"ROWS / 8", 0, 12},
        {"A[1]", 0, 5},
        {"A[1 + 1]", 0, 6},
        {"A[A[0] - 3]", 0, 5},
        {"A[(1)]", 0, 5},
        {"A[3]", 0, 0},
        {"F", 0, 2},
        {"FA[1]", 0, -7},
        {"X", 0, 2},
        {"A[0 - 1]", -516, 0},
        {"A[y]", -516, 0},
        {"A", -507, 0},
        {"ROWS[0]", -507, 0},
        {"S", -507, 0},
        {"A[1", -512, 0},
        {"A[]", -513, 0},
        {"[1]", -515, 0},
        {"A[1]2", -511, 0},
        {"Line-1", -511, 0},   // one operand: the "-" follows an "e"
    };
    for (const auto& c : cases)
        ExpectInteger(calc, c);
    int value = 0;
    EXPECT_EQ(calc.GetIntegerValue("A[2]", &value), 0);
    EXPECT_EQ(value, 6);
    EXPECT_EQ(calc.GetIntegerValue("1 + 1", &value), -511);
}

TEST_F(IntegerExpression, DivisionFaultsGiveACode)
{
    const IntCase cases[] = {
        {"1 / 0", -519, 0},
        {"1 % 0", -519, 0},
        {"(0 - 2147483647 - 1) / (0 - 1)", -519, 0},
        {"(0 - 2147483647 - 1) % (0 - 1)", 0, 0},
        {"0 - 7 / 2", 0, -3},
        {"0 - 7 % 3", 0, -1},
    };
    for (const auto& c : cases)
        ExpectInteger(calc, c);
}

TEST_F(IntegerExpression, LongAndDeepExpressionsDoNotExhaustTheStack)
{
    std::string chain = "0";
    std::string groups = "(0)";
    for (int i = 0; i < 100000; ++i) {
        chain += " + 1";
        groups += " + (1)";
    }
    std::string unary = "0";
    for (int i = 0; i < 50000; ++i)
        unary += " + ~0";
    int value = 0;
    EXPECT_EQ(calc.GetIntegerOperand(chain.c_str(), &value), 0);
    EXPECT_EQ(value, 100000);
    EXPECT_EQ(calc.GetIntegerOperand(groups.c_str(), &value), 0);
    EXPECT_EQ(value, 100000);
    EXPECT_EQ(calc.GetIntegerOperand(unary.c_str(), &value), 0);
    EXPECT_EQ(value, -50000);

    std::string nested(SvpCalc::kMaxDepth - 2, '(');
    nested += "7" + std::string(SvpCalc::kMaxDepth - 2, ')');
    EXPECT_EQ(calc.GetIntegerOperand(nested.c_str(), &value), 0);
    EXPECT_EQ(value, 7);

    std::string tooDeep(100000, '(');
    tooDeep += "7" + std::string(100000, ')');
    EXPECT_EQ(calc.GetIntegerOperand(tooDeep.c_str(), &value), -521);

    std::string deepIndex = "0";
    for (int i = 0; i < 1000; ++i)
        deepIndex = "A[" + deepIndex + "]";
    EXPECT_EQ(calc.GetIntegerOperand(deepIndex.c_str(), &value), -521);
}

TEST_F(IntegerExpression, NullArgumentsAreRejected)
{
    int value = 0;
    EXPECT_LT(calc.GetIntegerOperand(nullptr, &value), 0);
    EXPECT_LT(calc.GetIntegerOperand("1", nullptr), 0);
    float f = 0;
    EXPECT_LT(calc.GetFloatOperand(nullptr, &f), 0);
}

TEST_F(IntegerExpression, FloatExpressions)
{
    struct Case { const char* text; int rc; float value; };
    const Case cases[] = {
        {"1.5 * 2", 0, 3.0f},
        {"(1.5) * 2", 0, 3.0f},
        {"1e-3 + 1", 0, 1.001f},
        {"F + ROWS", 0, 98.5f},
        {"FA[0] - 1", 0, 0.5f},
        {"0x10 / 4", 0, 4.0f},
        {"#11 * 0.5", 0, 1.5f},
        {"2 + 3 * 4", 0, 20.0f},
        {"1.5e-3", -511, 0},
        {"1 << 2", -510, 0},
        {"~(1.0)", -510, 0},
        {"!1.0", -510, 0},
        {"3 % 2", -510, 0},
        {"3 & 2", -510, 0},
        {"1 / 0", -519, 0},
        {"S", -507, 0},
    };
    for (const auto& c : cases) {
        float value = -1.0f;
        EXPECT_EQ(calc.GetFloatOperand(c.text, &value), c.rc) << c.text;
        if (c.rc == 0) {
            EXPECT_FLOAT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(SvpCalcLookup, DataFieldsAreSearchedExternalLocalGlobal)
{
    SvpData external, local, global;
    SVFDataField* g = global.AddDataField();
    g->SetFieldName("FuseArray_TDI");
    SVFDataField* l = local.AddDataField();
    l->SetFieldName("FuseArray_TDI");
    SVFDataField* e = external.AddDataField();
    e->SetFieldName("Usercode_TDI");

    SvpCalc calc;
    calc.SetGlobalSVPData(&global);
    calc.SetLocalSVPData(&local);
    calc.SetExternalSVPData(&external);

    char tdi[] = "FuseArray_TDI";
    EXPECT_EQ(calc.SearchDataField(tdi), l);
    char user[] = "Usercode_TDI";
    EXPECT_EQ(calc.SearchDataField(user), e);

    char tdo[] = "FuseArray_TDO";
    EXPECT_EQ(calc.SearchDataField(tdo), l);
    EXPECT_STREQ(tdo, "FuseArray_TDI");
    EXPECT_EQ(calc.SearchDataFieldSTAPLimpl("FuseArray_TDO"), nullptr);

    char missing[] = "Nothing";
    EXPECT_EQ(calc.SearchDataField(missing), nullptr);
    EXPECT_EQ(calc.SearchDataField(static_cast<char*>(nullptr)), nullptr);
}

TEST(SvpCalcLookup, MissingMaskFieldIsAnEmptyRow)
{
    SvpCalc calc;
    for (const auto& name : SvpMaskFieldNames) {
        std::string text = name;
        SVFDataField* f = calc.SearchDataField(text);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_STREQ(f->GetFieldName(), name);
        EXPECT_EQ(f->GetRowCount(), 1);
        EXPECT_EQ(f->GetRowWidth(1), 0);
    }
    // Read twice: the row is there each time.
    RowDataStream first, second;
    EXPECT_EQ(calc.GetBitStream("ID_MASK", &first), 0);
    EXPECT_EQ(calc.GetBitStream("ID_MASK", &second), 0);
    EXPECT_EQ(second.m_nBitLength, 0);
}

TEST(SvpCalcSetup, DefaultDirectoryMustExist)
{
    SvpCalc calc;
    EXPECT_EQ(calc.SetDefaultDir("/nonexistent/dir/for/test"), -500);
    EXPECT_EQ(calc.GetDefaultDir(), nullptr);
    EXPECT_EQ(calc.SetDefaultDir(TARKON_SOURCE_DIR), 0);
    EXPECT_STREQ(calc.GetDefaultDir(), TARKON_SOURCE_DIR);
    EXPECT_EQ(calc.SetDefaultDir(nullptr), 0);
    EXPECT_STREQ(calc.GetDefaultDir(), "");
    // The process's working directory is never touched.
    auto before = std::filesystem::current_path();
    calc.SetDefaultDir("/");
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(SvpCalcSetup, FailuresAreRecordedWithCatalogueTexts)
{
    SvpCalc calc;
    ASSERT_EQ(calc.Initialize(TARKON_BIN_DIR), 0);
    ASSERT_NE(calc.GetErrorHandler(), nullptr);

    int value = 0;
    EXPECT_EQ(calc.GetIntegerOperand("1 / 0", &value), -519);
    EXPECT_STREQ(calc.GetErrorInstruction(), "1 / 0");
    ErrorHandler* handler = calc.GetErrorHandler();
    ASSERT_EQ(handler->GetNumberOfErrorOccured(), 1);
    std::string message = handler->GetErrorOccured(0);
    EXPECT_NE(message.find("Division or remainder by zero"), std::string::npos) << message;
    EXPECT_NE(message.find("1 / 0"), std::string::npos) << message;

    // A second initialisation with a missing directory reports it.
    EXPECT_EQ(calc.Initialize("/nonexistent/dir/for/test"), -500);
    ASSERT_EQ(handler->GetNumberOfErrorOccured(), 2);
    message = handler->GetErrorOccured(1);
    EXPECT_NE(message.find("does not exist"), std::string::npos) << message;
}

TEST(SvpCalcSetup, FailureWithoutACatalogueTextRecordsTheExpressionOrTheGeneralText)
{
    // A catalogue that has no section for the evaluator.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("svpcalc-nogroup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ErrorList.txt") << "<ErrorMessageDefinition>\nOffset <S/> 7 <E/>\n1 <S/> x <S/> <E/>\n";
    SvpCalc calc;
    ASSERT_EQ(calc.Initialize(dir.c_str()), 0);
    int value = 0;
    EXPECT_EQ(calc.GetIntegerOperand("x2", &value), -511);
    EXPECT_EQ(calc.GetIntegerOperand("", &value), -506);
    ErrorHandler* handler = calc.GetErrorHandler();
    ASSERT_EQ(handler->GetNumberOfErrorOccured(), 2);
    EXPECT_STREQ(handler->GetErrorOccured(0), "\nx2");
    EXPECT_STREQ(handler->GetErrorOccured(1), "\nSVP Template Process Error.\n");
    std::filesystem::remove_all(dir);
}

TEST(SvpCalcSetup, EveryReportedCodeHasACatalogueText)
{
    ErrorHandler handler;
    handler.SetDefaultDir(TARKON_BIN_DIR);
    ASSERT_EQ(handler.Initialize("ErrorList.txt", 8), 0);
    const int codes[] = {-500, -501, -502, -503, -504, -505, -506, -507, -508, -509, -510,
                         -511, -512, -513, -515, -516, -517, -518, -519, -520, -521};
    for (int code : codes) {
        ErrorElement* e = handler.GetErrorElement(static_cast<unsigned short>(code), 8);
        ASSERT_NE(e, nullptr) << code;
        EXPECT_GT(std::string(e->GetErrorMessage()).size(), 10u) << code;
    }
}

TEST(SvpCalcSetup, InitializeWithoutCatalogueFails)
{
    SvpCalc calc;
    auto dir = std::filesystem::temp_directory_path();
    EXPECT_LT(calc.Initialize(dir.c_str()), 0);
}
