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
#include "algorithm/runner/TurboProject.h"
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

// ------------------------------------------------------------ tables

void SvpRunner::AddToTokenTree(SvpLexTree* table, SVPTokens* token)
{
    // The table helpers use no state of the runner: the tree or list comes in as an argument, so
    // the same code serves the local and the global tables.
    svprunner::AddToken(table, token);
}

void SvpRunner::RemoveTokenTree(SvpLexTree* table, RBTreeNode* start)
{
    svprunner::RemoveTokens(table, start);
}

SVPTokens* SvpRunner::GetTokenFromTree(SvpLexTree* table, const char* name)
{
    return svprunner::FindToken(table, name);
}

FileToken* SvpRunner::GetFileToken(FileTokenList* files, const char* name)
{
    return svprunner::FindFileToken(files, name);
}

// The running function's own file tokens come first, so a local one hides a global one of the same
// name.
FileToken* SvpRunner::FindFileToken(const char* name)
{
    if (FileToken* token = GetFileToken(&m_localFileTokens, name))
        return token;
    return GetFileToken(m_globalFileTokens.get(), name);
}

// Local tokens hide global ones here as well. A null result means that neither tree has the name;
// callers then try the data fields or report an error.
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
    return svprunner::IsDeclarationWord(word);
}

// Tells whether the left side of an assignment names something known. A row or index suffix is cut
// off first, so "Count[2]" is looked up as "Count". ParseStatement relies on this to tell an
// assignment from an unknown word.
bool SvpRunner::IsToken(const char* word)
{
    if (word == nullptr)
        return false;
    std::string name(word);
    if (const std::size_t dot = name.find('.'); dot != npos && dot > 0)
        name.resize(dot);
    if (const std::size_t bracket = name.find('['); bracket != npos && bracket > 0)
        name.resize(bracket);
    // SearchDataField takes its string by non-const reference, so it gets a copy and SearchToken
    // still sees the name as written.
    std::string field = name;
    return SearchDataField(field) != nullptr || SearchToken(name.c_str()) != nullptr;
}

// ------------------------------------------------------- declarations

int SvpRunner::ProcessTokenDeclaration(SVPFileStructure* node, SvpLexTree* table, FileTokenList* files)
{
    // The pass carries what the shared declaration code needs from this runner: the evaluator, the
    // place for data streams and the bytes already held. It also brings back the text of a
    // declaration that failed, which is kept for the caller's error report.
    svprunner::DeclarationPass pass(m_calc);
    // The target is chosen through a callback, so a block that never asks for one creates no
    // SvpData.
    pass.dataTarget = [this, node] { return DataStreamTarget(node); };
    pass.heldBytes = [this] { return HeldStreamBytes(); };
    const int rc = svprunner::DeclareBlock(node, table, files, pass);
    if (pass.failedText)
        SetErrorInstruction(pass.errorInstruction.c_str());
    return rc;
}

// Creates the stream storage on first use and gives the evaluator a plain pointer to it. The
// runner stays the owner, so code that replaces either object must hand the evaluator the new
// pointer as well.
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

// Declares a single stream outside a block pass; the bytes already held go along, as they do
// through the pass's callback.
int SvpRunner::ProcessDataStreamDecl(SvpData* target, const char* declaration)
{
    return svprunner::DeclareDataStream(m_calc, target, declaration, HeldStreamBytes());
}

// Adds the global and local streams of this runner to those of the devices in the turbo project's
// chains. Without a turbo project the loop does not run and the sum covers this runner alone.
long long SvpRunner::HeldStreamBytes() const
{
    long long bytes = svprunner::DataStreamBytes(m_globalData.get()) + svprunner::DataStreamBytes(m_localData.get());
    for (int c = 0; m_turboProject != nullptr && c < m_turboProject->GetNumberOfChains(); ++c) {
        const SVPTurboChain* chain = m_turboProject->GetChain(c);
        for (int d = 0; d < chain->GetNumberDevice(); ++d)
            bytes += chain->GetDevice(d)->HeldStreamBytes();
    }
    return bytes;
}

// ------------------------------------------------------- assignments

int SvpRunner::ProcessAssignment(const char* text)
{
    // The first '=' splits the text: "Count = 5;" gives the left side "Count" and the right side
    // "5;". A null text counts as empty and is malformed, like one that starts with '='.
    const std::string_view t = text != nullptr ? text : "";
    const std::size_t eq = t.find('=');
    int rc = 0;
    if (eq == npos || eq == 0) {
        rc = kErrMalformed;
    } else {
        std::string left(TrimEnd(t.substr(0, eq)));
        const std::string_view right = TrimStart(t.substr(eq + 1));
        // A dot on the left means the row pointer of a field, not a value, so this is settled
        // before tokens and fields are looked up.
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
                // Tokens come before fields, as in ProcessComparison, so a name means the same
                // thing in an assignment and in a condition.
                if (SVPTokens* token = SearchToken(left.c_str())) {
                    rc = AssignToken(token, indexed, index, right);
                    // The value is stored first and the STAPL text written after it, so the writer
                    // meets the token with its new value. Assignments to array elements do not
                    // reach StaplTokenAssignment.
                    if (rc >= 0 && !indexed && Stapl())
                        StaplTokenAssignment(token, left, right);
                } else if (SVFDataField* field = SearchDataField(left)) {
                    rc = AssignRow(field, indexed, index, right);
                } else {
                    rc = kErrName;
                }
            }
        }
    }
    if (rc < 0)
        ProcessException(rc, kErrorGroup, text);
    return rc;
}

// The type is checked against the form of the name before the right side is evaluated: a scalar
// refuses an index and an array demands one. The type also chooses between the float and the
// integer evaluator.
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
        // The token is written only after the expression evaluated, so a failed assignment leaves
        // the old value in place.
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
    const int width = indexed ? field->GetRowWidth(index) : field->GetCurrentRowWidth();
    BByteBuffer* row = indexed ? field->GetRow(index) : field->GetCurrentRow();
    // A field can exist without the row asked for; that is kErrNoRow, while an unknown name is
    // kErrName.
    if (row == nullptr)
        return kErrNoRow;
    const std::string expression(WithoutSemicolon(right));
    RowDataStream value;
    if (const int rc = m_calc.GetBitStream(expression.c_str(), &value); rc < 0)
        return rc;
    // The bits are built in a stream of their own and stored once they are complete, so an
    // expression that fails leaves the row unchanged. Storing before the STAPL call matters too,
    // since that call is given the row itself.
    svprunner::StoreAligned(*row, value);
    if (Stapl())
        StaplRowAssignment(field->GetFieldName() != nullptr ? field->GetFieldName() : "", *row, width,
                           expression.find(">>") != npos);
    return 0;
}

// Handles "NAME.row = expression", which moves the field's row pointer and leaves its data alone.
// After the dot nothing but "row" is accepted.
int SvpRunner::AssignRowPointer(std::string_view left, std::string_view right)
{
    const std::size_t dot = left.find('.');
    if (Trim(left.substr(dot + 1)) != "row")
        return kErrMalformed;
    std::string name(TrimEnd(left.substr(0, dot)));
    SVFDataField* field = SearchDataField(name);
    if (field == nullptr)
        return kErrName;
    // The STAPL side is told before the expression is evaluated and before the pointer moves; if
    // it refuses, the pointer stays where it was.
    if (Stapl()) {
        if (const int rc = StaplRowPointer(name, field); rc < 0)
            return rc;
    }
    const std::string expression(TrimEnd(CutAtSemicolon(right)));
    int value = 0;
    const int rc = m_calc.GetIntegerOperand(expression.c_str(), &value);
    if (rc >= 0)
        field->SetRowPointer(value);
    return rc;
}
