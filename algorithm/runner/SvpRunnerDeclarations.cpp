// The algorithm processor: token tables, data streams, file tokens, name
// lookups and assignments.

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "algorithm/SVPFileStructure.h"
#include "algorithm/runner/RunnerText.h"
#include "algorithm/runner/SvpRunner.h"
#include "base/BString.h"
#include "base/BTree.h"
#include "fusedata/RowDataStream.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpLexTree.h"

using svprunner::CutAtSemicolon;
using svprunner::FindBlankOrTab;
using svprunner::npos;
using svprunner::Trim;
using svprunner::TrimEnd;
using svprunner::TrimStart;
using svprunner::WithoutSemicolon;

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

// ------------------------------------------------------------ tables

void SvpRunner::TokenTreeDeleter::operator()(SvpLexTree* tree) const
{
    if (tree == nullptr)
        return;
    RemoveTokenTree(tree, tree->m_pRoot);
    delete tree;
}

void SvpRunner::AddToTokenTree(SvpLexTree* table, SVPTokens* token)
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

void SvpRunner::RemoveTokenTree(SvpLexTree* table, RBTreeNode* start)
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

SVPTokens* SvpRunner::GetTokenFromTree(SvpLexTree* table, const char* name)
{
    return table != nullptr && name != nullptr ? table->GetToken(name) : nullptr;
}

FileToken* SvpRunner::GetFileToken(FileTokenList* files, const char* name)
{
    if (files == nullptr || name == nullptr)
        return nullptr;
    for (const auto& token : *files)
        if (token->GetTokenName() != nullptr && std::strcmp(token->GetTokenName(), name) == 0)
            return token.get();
    return nullptr;
}

FileToken* SvpRunner::FindFileToken(const char* name)
{
    if (FileToken* token = GetFileToken(&m_localFileTokens, name))
        return token;
    return GetFileToken(&m_globalFileTokens, name);
}

SVPTokens* SvpRunner::SearchToken(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    if (SVPTokens* token = GetTokenFromTree(m_localTokens.get(), name))
        return token;
    return GetTokenFromTree(m_globalTokens.get(), name);
}

SVFDataField* SvpRunner::SearchDataField(std::string& name)
{
    // The evaluator searches the same three sets in the same order, with the
    // same placeholders for absent masks and the same FuseArray_TDO rule.
    return m_calc.SearchDataField(name);
}

bool SvpRunner::IsTokenDeclaration(const char* word)
{
    if (word == nullptr)
        return false;
    for (const char* w : kDeclarationWords)
        if (std::strcmp(word, w) == 0)
            return true;
    return false;
}

bool SvpRunner::IsToken(const char* word)
{
    if (word == nullptr)
        return false;
    std::string name(word);
    if (const std::size_t dot = name.find('.'); dot != npos && dot > 0)
        name.resize(dot);
    if (const std::size_t bracket = name.find('['); bracket != npos && bracket > 0)
        name.resize(bracket);
    std::string field = name;
    return SearchDataField(field) != nullptr || SearchToken(name.c_str()) != nullptr;
}

// ------------------------------------------------------- declarations

int SvpRunner::ProcessTokenDeclaration(SVPFileStructure* node, SvpLexTree* table, FileTokenList* files)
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
            if (text != "ELSE")
                return kErrNoSeparatorDecl;
            statementSeen = true;
            continue;
        }
        const std::string keyword(TrimEnd(text.substr(0, sep)));
        if (!IsTokenDeclaration(keyword.c_str())) {
            statementSeen = true;
            continue;
        }
        if (statementSeen)
            return kErrLateDeclaration;
        int rc = 0;
        if (keyword == "datastream") {
            const std::string rest(TrimStart(text.substr(sep + 1)));
            if (ProcessDataStreamDecl(DataStreamTarget(node), rest.c_str()) < 0) {
                SetErrorInstruction(rest.c_str());
                rc = kErrDuplicate;
            }
        } else if (keyword == "file") {
            rc = DeclareFileToken(std::string(text), files);
        } else {
            rc = DeclareToken(std::string(text), i, table);
        }
        if (rc < 0)
            return rc;
    }
    return 0;
}

int SvpRunner::DeclareToken(const std::string& text, int position, SvpLexTree* table)
{
    auto token = std::make_unique<SVPTokens>();
    if (token->SetTokenDeclaration(table, text.c_str()) < 0 || token->GetTokenName() == nullptr) {
        SetErrorInstruction(text.c_str());
        return kErrDeclaration;
    }
    if (token->GetTokenType() == SVPTokens::kFunction)
        token->m_nDeclarationIndex = position;
    if (GetTokenFromTree(table, token->GetTokenName()) != nullptr) {
        SetErrorInstruction(text.c_str());
        return kErrDuplicate;
    }
    AddToTokenTree(table, token.release());
    return 0;
}

int SvpRunner::DeclareFileToken(const std::string& text, FileTokenList* files)
{
    auto token = std::make_unique<FileToken>();
    if (token->SetFileTokenDeclaration(nullptr, text.c_str()) < 0) {
        SetErrorInstruction(text.c_str());
        return kErrDeclaration;
    }
    if (GetFileToken(files, token->GetTokenName()) != nullptr) {
        SetErrorInstruction(text.c_str());
        return kErrDuplicate;
    }
    files->push_back(std::move(token));
    return 0;
}

SvpData* SvpRunner::DataStreamTarget(SVPFileStructure* node)
{
    // Streams of a function body are local, those of the root global.
    if (node->GetParent() != nullptr) {
        if (!m_localData) {
            m_localData = std::make_unique<SvpData>();
            m_calc.SetLocalSVPData(m_localData.get());
        }
        return m_localData.get();
    }
    if (!m_globalData) {
        m_globalData = std::make_unique<SvpData>();
        m_calc.SetGlobalSVPData(m_globalData.get());
    }
    return m_globalData.get();
}

int SvpRunner::ProcessDataStreamDecl(SvpData* target, const char* declaration)
{
    std::string_view text = declaration != nullptr ? declaration : "";
    const std::size_t open = text.find('[');
    if (open == npos)
        return kErrDataStream;
    const std::string name(TrimEnd(text.substr(0, open)));
    text = text.substr(open);
    std::string rowsText;
    std::string widthText;
    if (!NextBracket(text, rowsText) || !NextBracket(text, widthText) || name.empty() || rowsText.empty() ||
        widthText.empty())
        return kErrDataStream;

    int rows = 0;
    int width = 0;
    if (const int rc = m_calc.GetIntegerOperand(rowsText.c_str(), &rows); rc < 0)
        return rc;
    if (const int rc = m_calc.GetIntegerOperand(widthText.c_str(), &width); rc < 0)
        return rc;
    if (rows < 1 || width < 1 || width > INT_MAX - 7)
        return kErrLength;

    // A block executed again declares its stream anew.
    target->DeleteDataField(name.c_str());
    SVFDataField* field = target->AddDataField();
    if (field == nullptr)
        return kErrNoMemory;
    field->SetFieldName(name.c_str());

    std::string_view values;
    bool listOpen = false;
    if (const std::size_t eq = text.find('='); eq != npos) {
        const std::size_t brace = text.find('{', eq);
        if (brace == npos)
            return kErrValueList;
        values = TrimStart(text.substr(brace + 1));
        listOpen = true;
    }
    for (int r = 0; r < rows; ++r) {
        BByteBuffer* row = field->AddRow(width);
        if (row == nullptr)
            return kErrNoMemory;
        if (!listOpen) {
            FillRowWithZeros(*row, width);
            continue;
        }
        const std::size_t sep = values.find_first_of(",}");
        if (sep == npos)
            return kErrDataStream;
        const std::string_view value = Trim(values.substr(0, sep));
        const char ender = values[sep];
        values = TrimStart(values.substr(sep + 1));
        if (value.empty() && ender == '}')
            FillRowWithZeros(*row, width);
        else if (!FillRowFromHex(*row, width, value))
            return kErrValueList;
        if (ender == '}' || (!values.empty() && values.front() == '}'))
            listOpen = false;
    }
    return 0;
}

// ------------------------------------------------------- assignments

int SvpRunner::ProcessAssignment(const char* text)
{
    const std::string_view t = text != nullptr ? text : "";
    const std::size_t eq = t.find('=');
    int rc = 0;
    if (eq == npos || eq == 0) {
        rc = kErrMalformed;
    } else {
        std::string left(TrimEnd(t.substr(0, eq)));
        const std::string_view right = TrimStart(t.substr(eq + 1));
        if (left.find('.') != npos) {
            rc = AssignRowPointer(left, right);
        } else {
            bool indexed = false;
            int index = -1;
            if (const std::size_t open = left.find('['); open != npos) {
                const std::size_t close = left.find(']', open);
                const std::string indexText(close == npos
                                                ? std::string_view()
                                                : Trim(std::string_view(left).substr(open + 1, close - open - 1)));
                if (close == npos)
                    rc = kErrMalformed;
                else
                    rc = m_calc.GetIntegerOperand(indexText.c_str(), &index);
                left = std::string(TrimEnd(std::string_view(left).substr(0, open)));
                indexed = index >= 0;
            }
            if (rc >= 0) {
                if (SVPTokens* token = SearchToken(left.c_str()))
                    rc = AssignToken(token, indexed, index, right);
                else if (SVFDataField* field = SearchDataField(left))
                    rc = AssignRow(field, indexed, index, right);
                else
                    rc = kErrName;
            }
        }
    }
    if (rc < 0)
        ProcessException(rc, kErrorGroup, text);
    return rc;
}

int SvpRunner::AssignToken(SVPTokens* token, bool indexed, int index, std::string_view right)
{
    const std::string expression(TrimEnd(CutAtSemicolon(right)));
    bool isFloat = false;
    switch (token->GetTokenType()) {
    case SVPTokens::kInt32:
    case SVPTokens::kConstInt32:
        if (indexed)
            return kErrTokenType;
        break;
    case SVPTokens::kFloat:
    case SVPTokens::kConstFloat:
        if (indexed)
            return kErrTokenType;
        isFloat = true;
        break;
    case SVPTokens::kInt32Array:
    case SVPTokens::kConstInt32Array:
        if (!indexed)
            return kErrTokenType;
        break;
    case SVPTokens::kFloatArray:
    case SVPTokens::kConstFloatArray:
        if (!indexed)
            return kErrTokenType;
        isFloat = true;
        break;
    default: return kErrTokenType;
    }
    if (isFloat) {
        float value = 0.0f;
        const int rc = m_calc.GetFloatOperand(expression.c_str(), &value);
        if (rc >= 0)
            indexed ? token->SetFloatValue(index, value) : token->SetFloatValue(value);
        return rc;
    }
    int value = 0;
    const int rc = m_calc.GetIntegerOperand(expression.c_str(), &value);
    if (rc >= 0)
        indexed ? token->SetIntValue(index, value) : token->SetIntValue(value);
    return rc;
}

int SvpRunner::AssignRow(SVFDataField* field, bool indexed, int index, std::string_view right)
{
    BByteBuffer* row = indexed ? field->GetRow(index) : field->GetCurrentRow();
    if (row == nullptr)
        return kErrNoRow;
    const std::string expression(WithoutSemicolon(right));
    RowDataStream value;
    if (const int rc = m_calc.GetBitStream(expression.c_str(), &value); rc < 0)
        return rc;
    svprunner::StoreAligned(*row, value);
    return 0;
}

int SvpRunner::AssignRowPointer(std::string_view left, std::string_view right)
{
    const std::size_t dot = left.find('.');
    if (Trim(left.substr(dot + 1)) != "row")
        return kErrMalformed;
    std::string name(TrimEnd(left.substr(0, dot)));
    SVFDataField* field = SearchDataField(name);
    if (field == nullptr)
        return kErrName;
    const std::string expression(TrimEnd(CutAtSemicolon(right)));
    int value = 0;
    const int rc = m_calc.GetIntegerOperand(expression.c_str(), &value);
    if (rc >= 0)
        field->SetRowPointer(value);
    return rc;
}
