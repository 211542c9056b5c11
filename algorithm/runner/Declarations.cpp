// Token tables, file-token lists and the declaration pass of a block.

#include "algorithm/runner/Declarations.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "algorithm/SVPFileStructure.h"
#include "algorithm/runner/RunnerText.h"
#include "algorithm/runner/SvpRunner.h"
#include "base/BString.h"
#include "base/BTree.h"
#include "base/ErrorHandler.h"
#include "fusedata/SvpCalc.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpDataCodec.h"
#include "fusedata/SvpLexTree.h"

namespace svprunner {

namespace {

constexpr const char* kDeclarationWords[] = {"const", "int32", "float", "datastream", "string", "function", "file"};

// A row of a data-stream declaration from "0x" and hexadecimal digits: the
// value right-aligned in the row's (width + 7) / 8 bytes. False for another
// form or a value wider than the row.
bool FillRowFromHex(BByteBuffer& row, int width, std::string_view value)
{
    if (value.size() < 3 || value[0] != '0' || value[1] != 'x')
        return false;
    std::string_view digits = value.substr(2);
    for (const char c : digits)
        if (!BObject::IsHexDigit(c))
            return false;
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    int leading = util_HexAnsi2Hex(digits.front());
    long long bits = static_cast<long long>(digits.size() - 1) * 4;
    while (leading > 0) {
        ++bits;
        leading >>= 1;
    }
    if (bits > width)
        return false;
    const long long bytes = (static_cast<long long>(width) + 7) / 8;
    std::vector<unsigned char> out(static_cast<std::size_t>(bytes), 0);
    std::size_t at = out.size();
    for (std::size_t end = digits.size(); end > 0 && at > 0;) {
        const std::size_t start = end >= 2 ? end - 2 : 0;
        int b = 0;
        for (std::size_t k = start; k < end; ++k)
            b = b * 16 + util_HexAnsi2Hex(digits[k]);
        out[--at] = static_cast<unsigned char>(b);
        end = start;
    }
    for (const unsigned char b : out)
        svprunner::AppendByte(row, b);
    return true;
}

// The text inside the next "[...]", trimmed; the text goes on after the "]".
bool NextBracket(std::string_view& text, std::string& inside)
{
    const std::size_t open = text.find('[');
    const std::size_t close = open == npos ? npos : text.find(']', open);
    if (close == npos)
        return false;
    inside = std::string(Trim(text.substr(open + 1, close - open - 1)));
    text = text.substr(close + 1);
    return true;
}

void FillRowWithZeros(BByteBuffer& row, int width)
{
    const long long bytes = (static_cast<long long>(width) + 7) / 8;
    for (long long i = 0; i < bytes; ++i)
        svprunner::AppendByte(row, 0);
}

} // namespace

void RemoveTokens(SvpLexTree* table, RBTreeNode* start)
{
    std::vector<RBTreeNode*> pending;
    if (start != nullptr)
        pending.push_back(start);
    while (!pending.empty()) {
        RBTreeNode* node = pending.back();
        pending.pop_back();
        if (node->m_pLeft != nullptr)
            pending.push_back(node->m_pLeft);
        if (node->m_pRight != nullptr)
            pending.push_back(node->m_pRight);
        delete node->m_pData;
        delete node;
    }
    if (table != nullptr && start == table->m_pRoot)
        table->m_pRoot = nullptr;
}

void TokenTreeDeleter::operator()(SvpLexTree* tree) const
{
    if (tree == nullptr)
        return;
    RemoveTokens(tree, tree->m_pRoot);
    delete tree;
}

TokenTree MakeTokenTree(const char* name)
{
    TokenTree tree(new SvpLexTree);
    tree->SetTreeName(name);
    return tree;
}

SharedTokenTree MakeSharedTokenTree(const char* name)
{
    return SharedTokenTree(MakeTokenTree(name).release(), TokenTreeDeleter{});
}

void AddToken(SvpLexTree* table, SVPTokens* token)
{
    auto node = std::make_unique<RBTreeNode>();
    node->SetKey(token->GetTokenName());
    node->m_pData = token;
    if (table->Insert(table, node.get()) == 1) {
        node.release();
        return;
    }
    delete token;
}

SVPTokens* FindToken(SvpLexTree* table, const char* name)
{
    return table != nullptr && name != nullptr ? table->GetToken(name) : nullptr;
}

FileToken* FindFileToken(const FileTokenList* files, const char* name)
{
    if (files == nullptr || name == nullptr)
        return nullptr;
    for (const auto& token : *files)
        if (token->GetTokenName() != nullptr && std::strcmp(token->GetTokenName(), name) == 0)
            return token.get();
    return nullptr;
}

bool IsDeclarationWord(const char* word)
{
    if (word == nullptr)
        return false;
    for (const char* w : kDeclarationWords)
        if (std::strcmp(word, w) == 0)
            return true;
    return false;
}

namespace {

void Failed(DeclarationPass& pass, const std::string& text)
{
    pass.failedText = true;
    pass.errorInstruction = text;
}

int DeclareToken(const std::string& text, int position, SvpLexTree* table, DeclarationPass& pass)
{
    auto token = std::make_unique<SVPTokens>();
    if (token->SetTokenDeclaration(table, text.c_str()) < 0 || token->GetTokenName() == nullptr) {
        Failed(pass, text);
        return SvpRunner::kErrDeclaration;
    }
    if (token->GetTokenType() == SVPTokens::kFunction)
        token->m_nDeclarationIndex = position;
    if (FindToken(table, token->GetTokenName()) != nullptr) {
        Failed(pass, text);
        return SvpRunner::kErrDuplicate;
    }
    AddToken(table, token.release());
    return 0;
}

int DeclareFileToken(const std::string& text, FileTokenList* files, DeclarationPass& pass)
{
    auto token = std::make_unique<FileToken>();
    if (token->SetFileTokenDeclaration(nullptr, text.c_str()) < 0) {
        Failed(pass, text);
        return SvpRunner::kErrDeclaration;
    }
    if (FindFileToken(files, token->GetTokenName()) != nullptr) {
        Failed(pass, text);
        return SvpRunner::kErrDuplicate;
    }
    files->push_back(std::move(token));
    return 0;
}

// A field's rows in the measure of the data-stream cap.
long long FieldBytes(const SVFDataField& field)
{
    long long bytes = 0;
    for (int r = 1; r <= field.GetRowCount(); ++r)
        bytes += (static_cast<long long>(field.GetRowWidth(r)) + 7) / 8 + kDataStreamRowCost;
    return bytes;
}

} // namespace

int DeclareBlock(SVPFileStructure* node, SvpLexTree* table, FileTokenList* files, DeclarationPass& pass)
{
    bool statementSeen = false;
    for (int i = 0; i < node->GetChildNumber(); ++i) {
        const char* raw = node->GetChildInstruction(i);
        if (raw == nullptr)
            continue;
        const std::string_view text = Trim(raw);
        std::size_t sep = FindBlankOrTab(text);
        if (sep == npos)
            sep = text.find(';');
        if (sep == npos) {
            if (text != "ELSE" || !pass.elseIsStatement)
                return SvpRunner::kErrNoSeparatorDecl;
            statementSeen = true;
            continue;
        }
        const std::string keyword(TrimEnd(text.substr(0, sep)));
        if (!IsDeclarationWord(keyword.c_str())) {
            statementSeen = true;
            continue;
        }
        if (statementSeen)
            return SvpRunner::kErrLateDeclaration;
        int rc = 0;
        if (keyword == "datastream") {
            const std::string rest(TrimStart(text.substr(sep + 1)));
            SvpData* target = pass.dataTarget ? pass.dataTarget() : nullptr;
            const long long held = pass.heldBytes ? pass.heldBytes() : DataStreamBytes(target);
            if (target == nullptr || DeclareDataStream(pass.calc, target, rest.c_str(), held) < 0) {
                Failed(pass, rest);
                rc = SvpRunner::kErrDuplicate;
            }
        } else if (keyword == "file") {
            rc = DeclareFileToken(std::string(text), files, pass);
        } else {
            rc = DeclareToken(std::string(text), i, table, pass);
        }
        if (rc < 0)
            return rc;
    }
    return 0;
}

long long DataStreamBytes(const SvpData* set)
{
    long long bytes = 0;
    for (int f = 0; set != nullptr && f < set->GetDataFieldCount(); ++f)
        bytes += FieldBytes(*set->GetDataField(f));
    return bytes;
}

int DeclareDataStream(SvpCalc& calc, SvpData* target, const char* declaration, long long held)
{
    std::string_view text = declaration != nullptr ? declaration : "";
    const std::size_t open = text.find('[');
    if (open == npos)
        return SvpRunner::kErrDataStream;
    const std::string name(TrimEnd(text.substr(0, open)));
    text = text.substr(open);
    std::string rowsText;
    std::string widthText;
    if (!NextBracket(text, rowsText) || !NextBracket(text, widthText) || name.empty() || rowsText.empty() ||
        widthText.empty())
        return SvpRunner::kErrDataStream;

    int rows = 0;
    int width = 0;
    if (const int rc = calc.GetIntegerOperand(rowsText.c_str(), &rows); rc < 0)
        return rc;
    if (const int rc = calc.GetIntegerOperand(widthText.c_str(), &width); rc < 0)
        return rc;
    if (rows < 1 || width < 1 || width > INT_MAX - 7)
        return SvpRunner::kErrLength;
    const long long rowBytes = (static_cast<long long>(width) + 7) / 8 + kDataStreamRowCost;
    // A stream declared anew gives back what it held; every other stream of
    // the run stays.
    long long others = held;
    if (const SVFDataField* former = target->GetDataField(name.c_str()))
        others -= FieldBytes(*former);
    if (others > kMaxDataStreamBytes || static_cast<long long>(rows) > (kMaxDataStreamBytes - others) / rowBytes)
        return SvpRunner::kErrNoMemory;

    // A block executed again declares its stream anew.
    target->DeleteDataField(name.c_str());
    SVFDataField* field = target->AddDataField();
    if (field == nullptr)
        return SvpRunner::kErrNoMemory;
    field->SetFieldName(name.c_str());

    std::string_view values;
    bool listOpen = false;
    if (const std::size_t eq = text.find('='); eq != npos) {
        const std::size_t brace = text.find('{', eq);
        if (brace == npos)
            return SvpRunner::kErrValueList;
        values = TrimStart(text.substr(brace + 1));
        listOpen = true;
    }
    for (int r = 0; r < rows; ++r) {
        BByteBuffer* row = field->AddRow(width);
        if (row == nullptr)
            return SvpRunner::kErrNoMemory;
        if (!listOpen) {
            FillRowWithZeros(*row, width);
            continue;
        }
        const std::size_t sep = values.find_first_of(",}");
        if (sep == npos)
            return SvpRunner::kErrDataStream;
        const std::string_view value = Trim(values.substr(0, sep));
        const char ender = values[sep];
        values = TrimStart(values.substr(sep + 1));
        if (value.empty() && ender == '}')
            FillRowWithZeros(*row, width);
        else if (!FillRowFromHex(*row, width, value))
            return SvpRunner::kErrValueList;
        if (ender == '}' || (!values.empty() && values.front() == '}'))
            listOpen = false;
    }
    return 0;
}

// ------------------------------------------------------------ reports

void ReportCode(ErrorHandler& errors, int code, unsigned short group, const char* text)
{
    const std::string detail = text != nullptr ? text : "";
    const auto number = static_cast<unsigned short>(static_cast<unsigned>(code) & 0xFFFFu);
    if (ErrorElement* entry = errors.GetErrorElement(number, group)) {
        const char* message = entry->GetErrorMessage();
        const std::string line = "\n" + std::string(message != nullptr ? message : "") + "\n" + detail + "\n";
        errors.SetLastErrorOccured(line.c_str(), number, group);
        return;
    }
    const std::string line = "\n" + (detail.empty() ? std::string("SVP Template Process Error.\n") : detail);
    errors.SetErrorOccured(line.c_str(), number, group);
}

void ReportEvaluator(ErrorHandler& errors, SvpCalc* calc, int& copied)
{
    ErrorHandler* recorded = calc != nullptr ? calc->GetErrorHandler() : nullptr;
    if (recorded == nullptr) {
        errors.SetErrorOccured("SVP Template Processor Error.");
        return;
    }
    const int count = recorded->GetNumberOfErrorOccured();
    if (copied > count)
        copied = 0;
    for (int i = copied; i < count; ++i)
        errors.SetErrorOccured(recorded->GetErrorOccured(i));
    copied = count;
}

void ReportCodec(ErrorHandler& errors, SvpDataCodec* codec)
{
    ErrorHandler* recorded = codec != nullptr ? codec->GetErrorHandler() : nullptr;
    if (recorded == nullptr || recorded->GetNumberOfErrorOccured() == 0) {
        const char* name = codec != nullptr ? codec->GetSvpDataFilename() : nullptr;
        const std::string line = "\n" + std::string(name != nullptr ? name : "") + ": SVP Template Processor Error.";
        errors.SetErrorOccured(line.c_str());
        return;
    }
    for (int i = 0; i < recorded->GetNumberOfErrorOccured(); ++i)
        errors.SetErrorOccured(recorded->GetErrorOccured(i));
}

bool DirectoryEnterable(const char* dir)
{
    std::error_code ec;
    return dir != nullptr && std::filesystem::is_directory(dir, ec) && ::access(dir, X_OK) == 0;
}

} // namespace svprunner
