#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Token codes of the BSDL scanner: single characters stand for themselves
// (below 256), the token classes, keywords and attribute tokens follow.
namespace bsdltok {
enum : int {
    kEnd = 0,
    kQuote = '"',
    kIdentifier = 300,
    kInteger,
    kReal,
    kHexWord,
    kBitPattern,
    kBitPattern32,
    kVariable,
    kQuotedText,
    kWord,
    kKeyword = 400,   // + index into the keyword table
    kAttribute = 600, // + index into the attribute table
};
} // namespace bsdltok

// The BSDL reader's state: the lexical modes that the parser's actions
// switch, the line, the counts of the reports, the parser's action context,
// and the input with its push-back stack. One parse at a time per process.
struct BsdlParseState {
    bool operandMode = false;
    bool realMode = false;
    bool singleCharMode = false;
    bool bitPatternMode = false;
    bool hexMode = false;
    bool quotedTextMode = false;
    bool insideString = false;
    int line = 1;
    int errors = 0;
    int warnings = 0;

    // The parser's action context.
    int groupKind = 0;     // 1 DIFFERENTIAL_VOLTAGE, 2 DIFFERENTIAL_CURRENT
    int executionKind = 0; // 0 RUNBIST_EXECUTION, 1 INTEST_EXECUTION
    int block = 0;         // 0 Initialize, 1 Repeat, 2 Terminate
    int waitSlot = 0;      // 0 minimum, 1 maximum
    struct PendingField {
        std::string hex;
        std::string variable;
        int op = 0;
        int operand = 0;
    } pending;

    // The texts a syntax error names: the word being scanned, and the last
    // word or single character returned (the parser fills both at an error).
    std::string tokenText;
    std::string previousText;
    // The text of the token just returned, and whether it was a word.
    std::string tokenValue;
    bool tokenIsWord = false;
    bool patternHasX = false; // of the last bit pattern

    // The input: the file's bytes, the read position and the characters put back.
    std::string input;
    size_t position = 0;
    std::vector<int> pushback;
    std::vector<int> lookahead; // the characters a string join looked at

    // Counts, line 1, modes off, texts empty; the input stays.
    void ResetParse();
};

// Skips everything before the line that begins with "entity" (case ignored);
// every line skipped raises the line number. Without such a line the input
// is consumed.
void BsdlSkipToEntity(BsdlParseState& s);
// The next token; 0 at the end of the input.
int BsdlNextToken(BsdlParseState& s);
// Empties the push-back stack (both readers do it before they open a file).
void BsdlResetPushback(BsdlParseState& s);

// The keyword and attribute tables: the index of a name (case ignored), -1 when none.
int BsdlKeywordIndex(const std::string& word);
int BsdlAttributeIndex(const std::string& word);
const char* BsdlKeywordName(int index);
const char* BsdlAttributeName(int index);
// The token code of a keyword or attribute by its name (the parser's constants).
int BsdlKeyword(const char* name);
int BsdlAttribute(const char* name);
