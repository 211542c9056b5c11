#include "fusedata/SvpLexTree.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/Blanks.h"

namespace {

using bkit::Trim;

// The cut of a working text at position p: the trimmed part before p, and
// the trimmed rest after p replaces the text. p = npos: empty part, the text
// stays.
std::string_view Cut(std::string_view& text, std::size_t p)
{
    if (p == std::string_view::npos)
        return {};
    std::string_view part = Trim(text.substr(0, p));
    text = Trim(text.substr(p + 1));
    return part;
}

// atoi without its undefined overflow: the low 32 bits of the leading
// decimal number.
int ReadInt(std::string_view s)
{
    std::string text(s);
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
}

float ReadFloat(std::string_view s)
{
    std::string text(s);
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

} // namespace

SVPTokens::~SVPTokens() = default;

void SVPTokens::SetTokenType(const char* word)
{
    m_nType = kNone;
    if (word == nullptr)
        return;
    static const struct { const char* word; uint16_t type; } kWords[] = {
        {"int32", kInt32}, {"float", kFloat}, {"string", kString},
        {"datastream", kDataStream}, {"function", kFunction}, {"file", kFile},
    };
    for (const auto& w : kWords)
        if (std::strcmp(word, w.word) == 0)
            m_nType = w.type;
}

void SVPTokens::SetName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return;
    m_name = name;
    m_hasName = true;
}

void SVPTokens::SetArraySize(int n)
{
    if (m_nType == kString || m_nType == kDataStream)
        return;
    if (n < 0 || n > kMaxArraySize)
        return;
    m_floats.clear();
    m_ints.clear();
    if (IsFloatType(m_nType))
        m_floats.assign(static_cast<std::size_t>(n), 0.0f);
    else
        m_ints.assign(static_cast<std::size_t>(n), 0);
    m_nArraySize = static_cast<uint16_t>(n);
}

void SVPTokens::SetFloatValue(float value)
{
    if (m_floats.empty()) {
        m_floats.assign(1, 0.0f);
        if (m_nArraySize == 0)
            m_nArraySize = 1;
    }
    m_floats[0] = value;
}

void SVPTokens::SetIntValue(int value)
{
    if (m_ints.empty()) {
        m_ints.assign(1, 0);
        if (m_nArraySize == 0)
            m_nArraySize = 1;
    }
    m_ints[0] = value;
}

void SVPTokens::SetFloatValue(int index, float value)
{
    if (index >= 0 && static_cast<std::size_t>(index) < m_floats.size())
        m_floats[static_cast<std::size_t>(index)] = value;
}

void SVPTokens::SetIntValue(int index, int value)
{
    if (index >= 0 && static_cast<std::size_t>(index) < m_ints.size())
        m_ints[static_cast<std::size_t>(index)] = value;
}

void SVPTokens::SetStringValue(const char* text)
{
    if (text == nullptr)
        return;
    m_text = text;
    m_hasText = true;
}

float SVPTokens::GetFloatArrayValue(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_floats.size())
        return 0.0f;
    return m_floats[static_cast<std::size_t>(index)];
}

int SVPTokens::GetIntArrayValue(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_ints.size())
        return 0;
    return m_ints[static_cast<std::size_t>(index)];
}

char SVPTokens::GetCharacterValue(int position) const
{
    if (!m_hasText || position < 0 || static_cast<std::size_t>(position) >= m_text.size())
        return 0;
    return m_text[static_cast<std::size_t>(position)];
}

int SVPTokens::SetTokenDeclaration(SvpLexTree* /*tree*/, const char* declaration)
{
    if (declaration == nullptr)
        return -504;
    std::string_view text = Trim(declaration);
    if (text.empty())
        return -504;

    std::string typeWord(Cut(text, text.find_first_of("\t ")));
    if (typeWord == "const") {
        std::string realWord(Cut(text, text.find_first_of("\t ")));
        SetTokenType(realWord.c_str());
        if (m_nType == kFloat)
            m_nType = kConstFloat;
        else if (m_nType == kInt32)
            m_nType = kConstInt32;
        else
            return -501;
    } else {
        SetTokenType(typeWord.c_str());
    }
    if (m_nType == kNone)
        return -505;
    if (m_nType == kFunction) {
        SetName(std::string(text).c_str());
        return 0;
    }

    // Without "=" or ";" the whole rest is the name and there is no value.
    std::string_view name;
    std::size_t eq = text.find_first_of("=;");
    if (eq == std::string_view::npos) {
        name = text;
        text = {};
    } else {
        name = Cut(text, eq);
    }
    if (m_nType == kFile)
        return 0;

    int arraySize = 1;
    std::size_t bracket = name.find('[');
    if (bracket != std::string_view::npos && bracket > 0) {
        if (m_nType >= kFloat && m_nType <= kConstInt32)
            m_nType = static_cast<uint16_t>(m_nType + 4);
        else
            return -502;
        std::size_t close = name.find(']', bracket);
        if (close == std::string_view::npos)
            return -502;
        std::string_view size = Trim(name.substr(bracket + 1, close - bracket - 1));
        if (size.empty() || size.size() > 5 || size.find_first_not_of("0123456789") != std::string_view::npos)
            return -502;
        arraySize = ReadInt(size);
        if (arraySize < 1 || arraySize > kMaxArraySize)
            return -502;
        name = Trim(name.substr(0, bracket));
    }
    SetName(std::string(name).c_str());
    SetArraySize(arraySize);

    if (text.empty())
        return 0;
    if (std::size_t brace = text.find('{'); brace != std::string_view::npos) {
        if (m_nType < kFloatArray || m_nType > kConstInt32Array)
            return -503;
        std::string_view values = Trim(text.substr(brace + 1));
        for (int index = 0; !values.empty() && values.front() != ';' && values.front() != '}'; ++index) {
            std::size_t p = values.find_first_of(",}");
            std::string_view element;
            if (p == std::string_view::npos) {
                element = values;   // no closing brace: the last element
                values = {};
            } else {
                element = Cut(values, p);
            }
            if (index < m_nArraySize) {
                if (IsFloatType(m_nType))
                    SetFloatValue(index, ReadFloat(element));
                else
                    SetIntValue(index, ReadInt(element));
            }
        }
        return 0;
    }
    if (std::size_t quote = text.find('"'); quote != std::string_view::npos) {
        if (m_nType != kString)
            return -503;
        std::size_t end = text.find('"', quote + 1);
        std::string value;
        if (end != std::string_view::npos)
            value = std::string(text.substr(quote + 1, end - quote - 1));
        SetStringValue(value.c_str());
        return 0;
    }
    std::size_t semi = text.find(';');
    std::string_view value = semi == std::string_view::npos ? std::string_view{} : Trim(text.substr(0, semi));
    switch (m_nType) {
    case kFloat:
    case kConstFloat:
        SetFloatValue(ReadFloat(value));
        return 0;
    case kInt32:
    case kConstInt32:
        SetIntValue(ReadInt(value));
        return 0;
    default:
        return -503;
    }
}

// --------------------------------------------------------------- SvpLexTree

SvpLexTree::~SvpLexTree() = default;

void SvpLexTree::SetTreeName(const char* name)
{
    if (name == nullptr)
        return;
    m_name = name;
    m_hasName = true;
}

SVPTokens* SvpLexTree::GetToken(const char* name) const
{
    RBTreeNode* node = Search(m_pRoot, name);
    if (node == nullptr)
        return nullptr;
    return dynamic_cast<SVPTokens*>(node->m_pData);
}
