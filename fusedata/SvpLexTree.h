#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/BObject.h"
#include "base/BTree.h"

class SvpLexTree;

// One declared variable or constant of an algorithm file: a name, a type
// code and a value, an array of values or a text.
//
// Type codes: 0 none, 1 float, 2 int32, 3 const float, 4 const int32,
// 5 float array, 6 int32 array, 7 const float array, 8 const int32 array,
// 9 string, 10 datastream, 11 function, 12 file.
//
// Results of SetTokenDeclaration: 0, or -501 "const" before a type other
// than float or int32; -502 an array index on a type that cannot be an array,
// or an array size outside 1 to 65535; -503 a value whose form does not suit
// the type; -504 an empty declaration; -505 an unrecognised type word.
class SVPTokens : public BObject {
public:
    enum : uint16_t {
        kNone = 0, kFloat = 1, kInt32 = 2, kConstFloat = 3, kConstInt32 = 4,
        kFloatArray = 5, kInt32Array = 6, kConstFloatArray = 7, kConstInt32Array = 8,
        kString = 9, kDataStream = 10, kFunction = 11, kFile = 12
    };
    static constexpr int kMaxArraySize = 0xFFFF;

    SVPTokens() = default;
    SVPTokens(const SVPTokens&) = delete;
    SVPTokens& operator=(const SVPTokens&) = delete;
    ~SVPTokens() override;

    // Parses one declaration ("const int32 ROWS = 96;") into this token. The
    // tree is not consulted.
    int SetTokenDeclaration(SvpLexTree* tree, const char* declaration);

    // Type from the word table ("int32", "float", "string", "datastream",
    // "function", "file"); any other word or null gives 0.
    void SetTokenType(const char* word);
    void SetTokenType(uint16_t type) { m_nType = type; }
    uint16_t GetTokenType() const { return m_nType; }

    // Null or empty is ignored.
    void SetName(const char* name);
    const char* GetTokenName() const { return m_hasName ? m_name.c_str() : nullptr; }

    // Replaces the value array by one of n zeroed elements (floats for the
    // float types, integers for the others); nothing for strings, data
    // streams and for n outside 0 to 65535.
    void SetArraySize(int n);
    int GetArraySize() const { return m_nArraySize; }

    // Element 0; an array of one element is made when there is none.
    void SetFloatValue(float value);
    void SetIntValue(int value);
    // Element index; an index outside the array changes nothing.
    void SetFloatValue(int index, float value);
    void SetIntValue(int index, int value);
    // Null is ignored.
    void SetStringValue(const char* text);

    const char* GetStringValue() const { return m_hasText ? m_text.c_str() : nullptr; }
    // Element 0 (0 when there is no array).
    float GetFloatValue() const { return GetFloatArrayValue(0); }
    int GetIntValue() const { return GetIntArrayValue(0); }
    // 0 for an index outside the array.
    float GetFloatArrayValue(int index) const;
    int GetIntArrayValue(int index) const;
    // The text's character at the position; 0 outside the text.
    char GetCharacterValue(int position) const;

    static bool IsFloatType(uint16_t type)
    {
        return type == kFloat || type == kConstFloat || type == kFloatArray || type == kConstFloatArray;
    }

    // A function token's position among the children of the node that
    // declares it; -1 until the algorithm processor sets it.
    int m_nDeclarationIndex = -1;

private:
    uint16_t m_nArraySize = 0;
    uint16_t m_nType = kNone;
    std::string m_text;
    bool m_hasText = false;
    std::vector<float> m_floats;
    std::vector<int32_t> m_ints;
    std::string m_name;
    bool m_hasName = false;
};

// A named table of tokens: a red-black tree keyed by token name whose node
// payloads are SVPTokens. The tree's user creates, inserts and removes the
// nodes and their tokens.
class SvpLexTree : public RBTree {
public:
    SvpLexTree() = default;
    SvpLexTree(const SvpLexTree&) = delete;
    SvpLexTree& operator=(const SvpLexTree&) = delete;
    ~SvpLexTree() override;

    // Null is ignored.
    void SetTreeName(const char* name);
    const char* GetTreeName() const { return m_hasName ? m_name.c_str() : nullptr; }

    // The token stored under the name; null when absent.
    SVPTokens* GetToken(const char* name) const;

private:
    std::string m_name;
    bool m_hasName = false;
};
