#pragma once

// Token tables, file-token lists and the declaration pass of a block of an
// algorithm: shared by the algorithm processor and by the devices of a
// turbo project, which declare their own algorithms beside each other.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "algorithm/runner/FileToken.h"

class ErrorHandler;
class RBTreeNode;
class SVPFileStructure;
class SVPTokens;
class SvpCalc;
class SvpData;
class SvpDataCodec;
class SvpLexTree;

namespace svprunner {

// File tokens, owned by their list.
using FileTokenList = std::vector<std::unique_ptr<FileToken>>;

// Frees the nodes of the table from start down, each with its token.
void RemoveTokens(SvpLexTree* table, RBTreeNode* start);

struct TokenTreeDeleter {
    void operator()(SvpLexTree* tree) const;
};
// A token table that owns its tokens.
using TokenTree = std::unique_ptr<SvpLexTree, TokenTreeDeleter>;
// The same, shared by the copies of a turbo device.
using SharedTokenTree = std::shared_ptr<SvpLexTree>;
TokenTree MakeTokenTree(const char* name);
SharedTokenTree MakeSharedTokenTree(const char* name);

// Adds the token (the table owns it); a token whose name the table holds
// already is freed.
void AddToken(SvpLexTree* table, SVPTokens* token);
SVPTokens* FindToken(SvpLexTree* table, const char* name);
FileToken* FindFileToken(const FileTokenList* files, const char* name);
// "const", "int32", "float", "datastream", "string", "function", "file".
bool IsDeclarationWord(const char* word);

// How the declarations of one block are read.
struct DeclarationPass {
    explicit DeclarationPass(SvpCalc& evaluator) : calc(evaluator) {}

    // Evaluates the sizes of data streams.
    SvpCalc& calc;
    // The data set a data-stream declaration goes into (made on first need).
    std::function<SvpData*()> dataTarget;
    // What the data streams of the run hold now (the measure of
    // DataStreamBytes); unset, the target set alone counts.
    std::function<long long()> heldBytes;
    // Whether a lone "ELSE" counts as a statement; else it fails with -11.
    bool elseIsStatement = true;
    // The text of the declaration that failed, when the failure names one.
    bool failedText = false;
    std::string errorInstruction;
};

// The declarations at the start of the block into the table and the file
// list: 0, or the processor's declaration codes (-5, -7, -10, -11).
int DeclareBlock(SVPFileStructure* node, SvpLexTree* table, FileTokenList* files, DeclarationPass& pass);

// The most the data streams of one run may hold together: their rows'
// bytes, each row counted with the bookkeeping it costs. Algorithms declare
// buffers of a few rows; a declaration that would take the run beyond this
// (a few bytes of text can ask for gigabytes, in one stream or in many) is
// refused before a row is made.
inline constexpr long long kMaxDataStreamBytes = 64LL << 20;
inline constexpr long long kDataStreamRowCost = 64;

// What the fields of a set hold in that measure; 0 for none.
long long DataStreamBytes(const SvpData* set);

// One data-stream declaration (the text after "datastream"): its field in
// the target set, declared anew, with its rows. `held` is what the run's
// streams hold now, the target's included. 0 or a negative code.
int DeclareDataStream(SvpCalc& calc, SvpData* target, const char* declaration, long long held);

// The reports of the processor and of the devices of a turbo project.
// A catalogue entry of the code replaces the last message (with the text
// after it); without one the text is appended.
void ReportCode(ErrorHandler& errors, int code, unsigned short group, const char* text);
// Copies what the evaluator recorded since `copied` of its messages.
void ReportEvaluator(ErrorHandler& errors, SvpCalc* calc, int& copied);
// Copies what the fuse-data codec recorded.
void ReportCodec(ErrorHandler& errors, SvpDataCodec* codec);

// The directory exists and may be entered (searched); the process's working
// directory is never changed to find out.
bool DirectoryEnterable(const char* dir);

} // namespace svprunner
