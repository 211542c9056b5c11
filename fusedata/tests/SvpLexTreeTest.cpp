/*
 * Checks that SVPTokens turns a declaration text into a typed token, refuses malformed text with
 * fixed negative codes and bounds array access, and that SvpLexTree finds tokens by name.
 * SetTokenDeclaration returns 0 when it accepts the text, and the getters then read what it
 * stored. Each declaration gets its own token, so nothing carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "fusedata/SvpLexTree.h"

TEST(SvpTokens, DeclarationsParseIntoTypedTokens)
{
    {
        SVPTokens t;
        ASSERT_EQ(t.SetTokenDeclaration(nullptr, "const int32 ROWS = 96;"), 0);
        EXPECT_EQ(t.GetTokenType(), SVPTokens::kConstInt32);
        EXPECT_STREQ(t.GetTokenName(), "ROWS");
        // A scalar counts as one element, so only the type tells it from an array.
        EXPECT_EQ(t.GetArraySize(), 1);
        EXPECT_EQ(t.GetIntValue(), 96);
    }
    {
        SVPTokens t;
        ASSERT_EQ(t.SetTokenDeclaration(nullptr, "float F = 2.5e-3;"), 0);
        EXPECT_EQ(t.GetTokenType(), SVPTokens::kFloat);
        EXPECT_FLOAT_EQ(t.GetFloatValue(), 0.0025f);
    }
    {
        SVPTokens t;
        ASSERT_EQ(t.SetTokenDeclaration(nullptr, "int32 A[3] = {4, 5, 6};"), 0);
        EXPECT_EQ(t.GetTokenType(), SVPTokens::kInt32Array);
        EXPECT_EQ(t.GetArraySize(), 3);
        EXPECT_EQ(t.GetIntArrayValue(0), 4);
        EXPECT_EQ(t.GetIntArrayValue(1), 5);
        EXPECT_EQ(t.GetIntArrayValue(2), 6);
        // The three elements have indexes 0 to 2. Reads on either side give 0 instead of failing,
        // which a caller can't tell from a stored zero.
        EXPECT_EQ(t.GetIntArrayValue(3), 0);
        EXPECT_EQ(t.GetIntArrayValue(-1), 0);
    }
    {
        SVPTokens t;
        ASSERT_EQ(t.SetTokenDeclaration(nullptr, "const float W[2] = {1.5, 2.5};"), 0);
        EXPECT_EQ(t.GetTokenType(), SVPTokens::kConstFloatArray);
        EXPECT_FLOAT_EQ(t.GetFloatArrayValue(0), 1.5f);
        EXPECT_FLOAT_EQ(t.GetFloatArrayValue(1), 2.5f);
    }
    {
        SVPTokens t;
        ASSERT_EQ(t.SetTokenDeclaration(nullptr, "string S = \"abc\";"), 0);
        EXPECT_EQ(t.GetTokenType(), SVPTokens::kString);
        EXPECT_STREQ(t.GetStringValue(), "abc");
        EXPECT_EQ(t.GetCharacterValue(1), 'b');
        // Index 3 is just past the last character of "abc" and reads as 0, as a negative index
        // does.
        EXPECT_EQ(t.GetCharacterValue(3), 0);
        EXPECT_EQ(t.GetCharacterValue(-1), 0);
    }
    {
        SVPTokens t;
        ASSERT_EQ(t.SetTokenDeclaration(nullptr, "function Erase"), 0);
        EXPECT_EQ(t.GetTokenType(), SVPTokens::kFunction);
        EXPECT_STREQ(t.GetTokenName(), "Erase");
        EXPECT_EQ(t.m_nDeclarationIndex, -1);
    }
    {
        SVPTokens t;
        ASSERT_EQ(t.SetTokenDeclaration(nullptr, "file F = x;"), 0);
        EXPECT_EQ(t.GetTokenType(), SVPTokens::kFile);
        // A file declaration is accepted and typed but leaves no name, so a caller must be ready
        // for null here.
        EXPECT_EQ(t.GetTokenName(), nullptr);
    }
}

TEST(SvpTokens, BadDeclarationsGiveTheirCodes)
{
    // The codes sort the causes: -501 a constant without a value, -502 a bad array size or an
    // array of strings, -503 a value that doesn't suit the type, -504 nothing to parse, -505 an
    // unknown type.
    struct Case { const char* text; int code; };
    const Case cases[] = {
        {"const string S;", -501},
        {"int32 B = {1};", -503},
        {"string T = abc;", -503},
        {"string V[2];", -502},
        {"bool X = 1;", -505},
        {"", -504},
        {"   ", -504},
        {nullptr, -504},
        // Array sizes must be 1 to 65535 decimal digits.
        {"int32 N[-1];", -502},
        {"int32 N[0];", -502},
        {"int32 N[65536];", -502},
        {"int32 N[99999999999];", -502},
        {"int32 N[];", -502},
        {"int32 N[4;", -502},
        {"int32 N[x];", -502},
    };
    for (const auto& c : cases) {
        SVPTokens t;
        EXPECT_EQ(t.SetTokenDeclaration(nullptr, c.text), c.code) << (c.text ? c.text : "(null)");
    }
}

TEST(SvpTokens, ArraysAreZeroedAndBoundsChecked)
{
    SVPTokens t;
    // 65535 is the largest size accepted. The list sets only element 0, so the last element shows
    // whether the rest was zeroed.
    ASSERT_EQ(t.SetTokenDeclaration(nullptr, "int32 A[65535] = {7};"), 0);
    EXPECT_EQ(t.GetArraySize(), 65535);
    EXPECT_EQ(t.GetIntArrayValue(0), 7);
    EXPECT_EQ(t.GetIntArrayValue(65534), 0);   // not set by the declaration

    t.SetIntValue(70000, 5);   // outside: ignored
    t.SetIntValue(-1, 5);
    t.SetIntValue(65534, 9);
    EXPECT_EQ(t.GetIntArrayValue(65534), 9);

    t.SetArraySize(-3);   // rejected, the array stays
    // 1 << 20 is 1048576, far above the limit of 65535.
    t.SetArraySize(1 << 20);
    EXPECT_EQ(t.GetArraySize(), 65535);

    // A valid size starts a new zeroed array: element 0 held 7 before and now reads 0.
    t.SetArraySize(4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.GetIntArrayValue(i), 0);
}

TEST(SvpTokens, ExtraArrayElementsAreDroppedAndUnclosedListEnds)
{
    SVPTokens t;
    // The surplus 3 and 4 neither fail the declaration nor overwrite the last element.
    ASSERT_EQ(t.SetTokenDeclaration(nullptr, "int32 A[2] = {1, 2, 3, 4};"), 0);
    EXPECT_EQ(t.GetIntArrayValue(1), 2);
    SVPTokens u;
    ASSERT_EQ(u.SetTokenDeclaration(nullptr, "float U[3] = {1.5, 2.5"), 0);
    EXPECT_FLOAT_EQ(u.GetFloatArrayValue(1), 2.5f);
}

TEST(SvpTokens, ScalarSettersMakeTheirElement)
{
    SVPTokens t;
    t.SetTokenType(SVPTokens::kFloat);
    // No size was set before this, so the setter has to create the single element itself.
    t.SetFloatValue(1.25f);
    EXPECT_FLOAT_EQ(t.GetFloatValue(), 1.25f);
    // The getters don't convert between types: 1.25 isn't read back as 1.
    EXPECT_EQ(t.GetIntValue(), 0);   // no integer array
    t.SetName("");
    EXPECT_EQ(t.GetTokenName(), nullptr);
    t.SetTokenType("int32");
    EXPECT_EQ(t.GetTokenType(), SVPTokens::kInt32);
    // An unknown type name clears the type instead of leaving kInt32 in place.
    t.SetTokenType("bogus");
    EXPECT_EQ(t.GetTokenType(), SVPTokens::kNone);
}

TEST(SvpLexTreeTable, FindsTokensByName)
{
    SvpLexTree tree;
    tree.SetTreeName("global");
    EXPECT_STREQ(tree.GetTreeName(), "global");

    SVPTokens a, b;
    a.SetTokenDeclaration(nullptr, "int32 A = 1;");
    b.SetTokenDeclaration(nullptr, "int32 B = 2;");
    for (SVPTokens* t : {&a, &b}) {
        auto* node = new RBTreeNode;
        node->SetKey(t->GetTokenName());
        // The node carries the token's address, so a lookup must return that very pointer.
        node->m_pData = t;
        ASSERT_EQ(tree.Insert(&tree, node), 1);
    }
    EXPECT_EQ(tree.GetToken("A"), &a);
    EXPECT_EQ(tree.GetToken("B"), &b);
    EXPECT_EQ(tree.GetToken("C"), nullptr);
    EXPECT_EQ(tree.GetToken(nullptr), nullptr);
}
