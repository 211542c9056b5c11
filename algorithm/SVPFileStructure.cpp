#include "algorithm/SVPFileStructure.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/BString.h"
#include "base/Blanks.h"

const char* const SVPFileStructure::kKeywords[kOpcodeCount] = {
    "Undefined", "HDR", "TDR", "HIR", "TIR", "ENDDR", "ENDIR", "FREQUENCY", "RUN_TEST", "STATE", "setpin",
    "SIR", "SDR", "SIR_VERIFY", "SDR_VERIFY", "ESIR", "ESDR", "ESIR_VERIFY", "ESDR_VERIFY", "repeat",
    "fopen", "fclose", "fwrite", "SYNC", "LCOUNT", "LDELAY", "LSDR", "BSDR", "BSDR_VERIFY", "BDELAY", "IF",
    "ELSE", "ELSEIF", "EQUAL", "NOT_EQUAL", "!", "LVDS", "print", "TRY", "check_over_program",
    "check_under_program", "loop", "set_return_code", "UHDR", "I2C_START", "I2C_RESTART", "I2C_STOP",
};

namespace {

using bkit::IsBlank;
using bkit::Trim;

// A SYNC pattern longer than this is refused rather than allocated.
constexpr long long kMaxBypassBits = 1LL << 24;

bool IsNameByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsHexText(std::string_view s)
{
    if (s.empty())
        return false;
    for (const char c : s)
        if (!BObject::IsHexDigit(c))
            return false;
    return true;
}

std::string Upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

// The keyword of a statement: the text before its first blank, tab or ";",
// trimmed at its end; pos receives the position of that separator (npos
// when there is none).
std::string_view KeywordOf(std::string_view statement, std::size_t& pos)
{
    pos = statement.find_first_of(" \t;");
    return bkit::TrimEnd(pos == std::string_view::npos ? statement : statement.substr(0, pos));
}

bool IsScanOpcode(uint16_t op)
{
    switch (op) {
    case SVPFileStructure::kSIR:
    case SVPFileStructure::kSDR:
    case SVPFileStructure::kSIR_VERIFY:
    case SVPFileStructure::kSDR_VERIFY:
    case SVPFileStructure::kESIR:
    case SVPFileStructure::kESDR:
    case SVPFileStructure::kESIR_VERIFY:
    case SVPFileStructure::kESDR_VERIFY:
    case SVPFileStructure::kLSDR:
    case SVPFileStructure::kBSDR:
    case SVPFileStructure::kBSDR_VERIFY:
        return true;
    default:
        return false;
    }
}

// Statements whose rest a condition cuts with the scan grammar.
bool IsConditionScanOpcode(uint16_t op)
{
    switch (op) {
    case SVPFileStructure::kSYNC:
    case SVPFileStructure::kComment:
    case SVPFileStructure::kPrint:
    case SVPFileStructure::kCheckOverProgram:
    case SVPFileStructure::kCheckUnderProgram:
    case SVPFileStructure::kSetReturnCode:
    case SVPFileStructure::kI2C_START:
    case SVPFileStructure::kI2C_RESTART:
    case SVPFileStructure::kI2C_STOP:
        return true;
    default:
        return IsScanOpcode(op);
    }
}

// The fields of a scan: a length, then "TDI" (value), then either "TDO"
// (value) with "MASK" (value) or "CMASK" (value) optionally after it, or
// "DMASK" (value), and ";". Field names are whole words found outside the
// values, and a value is everything inside its balanced parentheses, so a
// value that holds the letters of a field name stays whole.
struct ScanFields {
    std::string length;
    std::vector<std::pair<std::string, std::string>> fields;
};

bool ReadScanFields(std::string_view rest, bool allowCmask, ScanFields& out)
{
    const std::size_t gap = rest.find_first_of(" \t");
    if (gap == std::string_view::npos)
        return false;
    out.length = std::string(Trim(rest.substr(0, gap)));
    if (out.length.empty())
        return false;
    rest = rest.substr(gap + 1);

    std::size_t i = 0;
    while (true) {
        while (i < rest.size() && IsBlank(rest[i]))
            ++i;
        if (i >= rest.size())
            return false;   // no ";"
        if (rest[i] == ';')
            break;
        const std::size_t nameStart = i;
        while (i < rest.size() && IsNameByte(rest[i]))
            ++i;
        if (i == nameStart)
            return false;
        std::string name(rest.substr(nameStart, i - nameStart));
        while (i < rest.size() && IsBlank(rest[i]))
            ++i;
        if (i >= rest.size() || rest[i] != '(')
            return false;
        int depth = 0;
        std::size_t close = i;
        for (; close < rest.size(); ++close) {
            if (rest[close] == '(')
                ++depth;
            else if (rest[close] == ')' && --depth == 0)
                break;
        }
        if (close >= rest.size())
            return false;
        const std::string_view value = Trim(rest.substr(i + 1, close - i - 1));
        if (value.empty())
            return false;
        out.fields.emplace_back(std::move(name), std::string(value));
        i = close + 1;
    }

    // The order the grammar allows.
    const auto& f = out.fields;
    if (f.empty() || f[0].first != "TDI")
        return false;
    if (f.size() == 1)
        return true;
    if (f[1].first == "DMASK")
        return f.size() == 2;
    if (f[1].first != "TDO")
        return false;
    if (f.size() == 2)
        return true;
    return f.size() == 3 && (f[2].first == "MASK" || (allowCmask && f[2].first == "CMASK"));
}

bool ApplyScanFields(std::string_view rest, bool allowCmask, SVPFileStructure::SVPInstructionNode& record)
{
    ScanFields scan;
    if (!ReadScanFields(rest, allowCmask, scan))
        return false;
    record.SetBitLength(scan.length.c_str());
    for (const auto& [name, value] : scan.fields) {
        if (name == "TDI")
            record.SetTDI(value.c_str());
        else if (name == "TDO")
            record.SetTDO(value.c_str());
        else if (name == "MASK")
            record.SetMASK(value.c_str());
        else if (name == "CMASK")
            record.SetCMASK(value.c_str());
        else
            record.SetDMASK(value.c_str());
    }
    return true;
}

// Words of a SYNC statement, separated by blanks and tabs.
class WordCursor {
public:
    explicit WordCursor(std::string_view text) : m_text(text) {}

    // The next word up to a blank, tab or one of the extra stops; blank
    // tells whether a blank or tab ended it.
    std::string_view Next(bool* blank = nullptr, const char* stops = " \t")
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
        const std::size_t start = m_pos;
        const std::size_t end = m_text.find_first_of(stops, start);
        m_pos = end == std::string_view::npos ? m_text.size() : end;
        if (blank != nullptr)
            *blank = m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t');
        return m_text.substr(start, m_pos - start);
    }

    // True when, after blanks and tabs, the text goes on with c.
    bool Follows(char c)
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
        return m_pos < m_text.size() && m_text[m_pos] == c;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

bool ParseBitCount(std::string_view word, int& bits)
{
    if (word.empty())
        return false;
    long long v = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        if (v > kMaxBypassBits)
            return false;
    }
    bits = static_cast<int>(v);
    return bits >= 1;
}

// A stream of bits bits, every byte 0.
bool ZeroStream(jtagShiftBitStream& stream, int bits)
{
    unsigned char* data = stream.InitBuffer(bits);
    if (data == nullptr)
        return false;
    std::memset(data, 0, static_cast<std::size_t>((bits + 7) / 8));
    return true;
}

// INSTRUCTION n value: the value's bytes, least significant first, go from
// the stream's last byte downward.
bool BuildBypassInstruction(int bits, std::string_view hex, jtagShiftBitStream& stream)
{
    if (hex.size() > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X'))
        hex.remove_prefix(2);
    const int bytes = (bits + 7) / 8;
    if (!IsHexText(hex) || (hex.size() + 1) / 2 > static_cast<std::size_t>(bytes))
        return false;
    if (!ZeroStream(stream, bits))
        return false;
    int index = bytes - 1;
    for (std::size_t end = hex.size(); end > 0; --index) {
        const std::size_t start = end >= 2 ? end - 2 : 0;
        int value = 0;
        for (std::size_t k = start; k < end; ++k)
            value = value * 16 + SVPFileStructure::CharToHex(hex[k]);
        stream.WriteByte(index, static_cast<unsigned char>(value));
        end = start;
    }
    stream.ResetIndex();
    return true;
}

// DATA m 0xdigits: digit pairs fill the stream from byte 0 on; the bytes
// the text does not reach stay 0.
bool BuildBypassData(int bits, std::string_view text, jtagShiftBitStream& stream)
{
    if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    text.remove_prefix(2);
    const int bytes = (bits + 7) / 8;
    if (!IsHexText(text) || text.size() % 2 != 0 || text.size() / 2 > static_cast<std::size_t>(bytes))
        return false;
    if (!ZeroStream(stream, bits))
        return false;
    for (std::size_t k = 0; k < text.size(); k += 2) {
        const int value = SVPFileStructure::CharToHex(text[k]) * 16 + SVPFileStructure::CharToHex(text[k + 1]);
        stream.WriteByte(static_cast<int>(k / 2), static_cast<unsigned char>(value));
    }
    stream.ResetIndex();
    return true;
}

// "SYNC" ["TAG" name] "BYPASS_INFO" ["INSTRUCTION" n hex] "DATA" m 0xhex ";".
bool ApplySync(std::string_view rest, SVPFileStructure::SVPInstructionNode& record)
{
    if (rest.find(';') == std::string_view::npos || rest.find_first_of(" \t") == std::string_view::npos)
        return true;
    WordCursor words(rest);
    std::string word = Upper(words.Next());
    if (word == "TAG") {
        bool blank = false;
        const std::string name(words.Next(&blank));
        if (blank)
            record.SetTagName(name.c_str());
        word = Upper(words.Next());
    }
    if (word != "BYPASS_INFO")
        return false;
    word = Upper(words.Next());
    if (word == "INSTRUCTION") {
        int bits = 0;
        if (!ParseBitCount(words.Next(), bits))
            return false;
        jtagShiftBitStream stream;
        if (!BuildBypassInstruction(bits, words.Next(), stream))
            return false;
        record.SetBypassInstruction(stream);
        word = Upper(words.Next());
    }
    if (word != "DATA")
        return false;
    int bits = 0;
    if (!ParseBitCount(words.Next(), bits))
        return false;
    jtagShiftBitStream stream;
    if (!BuildBypassData(bits, words.Next(nullptr, " \t;"), stream))
        return false;
    if (!words.Follows(';'))
        return false;
    record.SetBypassData(stream);
    return true;
}

} // namespace

// ------------------------------------------------------------ the record

SVPFileStructure::SVPInstructionNode::~SVPInstructionNode() = default;

void SVPFileStructure::SVPInstructionNode::SetText(std::optional<std::string>& field, const char* text)
{
    if (text != nullptr && *text != '\0')
        field = text;
}

void SVPFileStructure::SVPInstructionNode::SetInstruction(const char* text)
{
    SetText(m_instruction, text);
}

void SVPFileStructure::SVPInstructionNode::SetBypassInstruction(const jtagShiftBitStream& stream)
{
    m_bypassInstruction = std::make_unique<jtagShiftBitStream>(stream);
}

void SVPFileStructure::SVPInstructionNode::SetBypassData(const jtagShiftBitStream& stream)
{
    m_bypassData = std::make_unique<jtagShiftBitStream>(stream);
}

// ------------------------------------------------------------ the tree

SVPFileStructure::~SVPFileStructure()
{
    // Descendants are freed from a work list, not by recursion, so a deep
    // tree cannot exhaust the stack.
    std::vector<BTree*> pending;
    const auto takeChildren = [&pending](BObjList& children) {
        while (!children.IsEmpty())
            pending.push_back(static_cast<BTree*>(children.RemoveTail()));
    };
    takeChildren(m_Children);
    while (!pending.empty()) {
        BTree* node = pending.back();
        pending.pop_back();
        if (auto* tree = dynamic_cast<SVPFileStructure*>(node))
            takeChildren(tree->m_Children);
        delete node;
    }
    delete m_pPayload;
    m_pPayload = nullptr;
}

SVPFileStructure* SVPFileStructure::InsertChild(int position, BObject* record)
{
    auto node = std::make_unique<SVPFileStructure>();
    node->SetTreeNode(record);
    if (InsertChildNode(position, node.get()) == nullptr) {
        node->SetTreeNode(nullptr);
        return nullptr;
    }
    return node.release();
}

SVPFileStructure* SVPFileStructure::InsertLast(BObject* record)
{
    return InsertChild(-1, record);
}

SVPFileStructure* SVPFileStructure::AddNewClause(const char* header)
{
    if (header == nullptr || *header == '\0')
        return nullptr;
    auto record = std::make_unique<SVPInstructionNode>();
    record->opcode = kUndefined;
    record->SetInstruction(header);
    SVPFileStructure* node = InsertLast(record.get());
    if (node != nullptr)
        record.release();
    return node;
}

SVPFileStructure::SVPInstructionNode* SVPFileStructure::AddNewInstruction(const char* statement)
{
    if (statement == nullptr || *statement == '\0')
        return nullptr;
    auto record = std::make_unique<SVPInstructionNode>();
    record->SetInstruction(statement);

    const std::string_view text = statement;
    std::size_t separator = 0;
    const std::string keyword(KeywordOf(text, separator));
    record->opcode = GetOpcode(keyword.c_str());
    const std::string_view rest =
        separator == std::string_view::npos ? std::string_view() : bkit::TrimStart(text.substr(separator + 1));
    if (IsScanOpcode(record->opcode)) {
        if (!ApplyScanFields(rest, true, *record))
            return nullptr;
    } else if (record->opcode == kSYNC) {
        if (!ApplySync(rest, *record))
            return nullptr;
    }
    SVPInstructionNode* raw = record.get();
    if (InsertLast(raw) == nullptr)
        return nullptr;
    record.release();
    return raw;
}

SVPFileStructure* SVPFileStructure::SetNewInstruction(const char* text)
{
    if (text == nullptr || *text == '\0')
        return nullptr;
    auto record = std::make_unique<SVPInstructionNode>();
    record->SetInstruction(text);
    const std::string_view s = text;
    if (s.find("!=") != std::string_view::npos) {
        record->opcode = kNOT_EQUAL;
    } else if (s.find("==") != std::string_view::npos) {
        record->opcode = kEQUAL;
    } else {
        std::size_t separator = 0;
        const std::string keyword(KeywordOf(s, separator));
        record->opcode = GetOpcode(keyword.c_str());
        if (IsConditionScanOpcode(record->opcode)) {
            const std::string_view rest =
                separator == std::string_view::npos ? std::string_view() : bkit::TrimStart(s.substr(separator + 1));
            if (!ApplyScanFields(rest, false, *record))
                return nullptr;
        }
    }
    auto root = std::make_unique<SVPFileStructure>();
    if (root->InsertLast(record.get()) == nullptr)
        return nullptr;
    record.release();
    return root.release();
}

uint16_t SVPFileStructure::GetOpcode(const char* keyword)
{
    if (keyword == nullptr)
        return kNoKeyword;
    // Every statement of a script asks: one look-up, not a comparison with each keyword.
    static const std::unordered_map<std::string_view, uint16_t> opcodes = [] {
        std::unordered_map<std::string_view, uint16_t> map;
        for (int i = 0; i < kOpcodeCount; ++i)
            map.emplace(kKeywords[i], static_cast<uint16_t>(i));
        return map;
    }();
    const auto found = opcodes.find(keyword);
    return found != opcodes.end() ? found->second : static_cast<uint16_t>(kNoKeyword);
}

int SVPFileStructure::CharToHex(char c)
{
    return util_HexAnsi2Hex(c);
}

const char* SVPFileStructure::GetChildInstruction(int i) const
{
    const SVPFileStructure* child = GetSubFileStructure(i);
    return child != nullptr ? child->GetInstruction() : nullptr;
}

SVPFileStructure* SVPFileStructure::GetSubFileStructure(int i) const
{
    return dynamic_cast<SVPFileStructure*>(GetChildNode(i));
}

uint16_t SVPFileStructure::GetChildInstructionOpcode(int i) const
{
    const SVPFileStructure* child = GetSubFileStructure(i);
    return child != nullptr ? child->GetInstructionOpcode() : static_cast<uint16_t>(kUndefined);
}

SVPFileStructure::SVPInstructionNode* SVPFileStructure::GetRecord() const
{
    return dynamic_cast<SVPInstructionNode*>(GetTreeNode());
}

const char* SVPFileStructure::GetInstruction() const
{
    const SVPInstructionNode* r = GetRecord();
    return r != nullptr ? r->GetInstruction() : nullptr;
}

uint16_t SVPFileStructure::GetInstructionOpcode() const
{
    const SVPInstructionNode* r = GetRecord();
    return r != nullptr ? r->opcode : static_cast<uint16_t>(kUndefined);
}

const char* SVPFileStructure::Field(const char* (SVPInstructionNode::*get)() const) const
{
    const SVPInstructionNode* r = GetRecord();
    return r != nullptr ? (r->*get)() : nullptr;
}

const char* SVPFileStructure::GetBitLength() const { return Field(&SVPInstructionNode::GetBitLength); }
const char* SVPFileStructure::GetTDI() const { return Field(&SVPInstructionNode::GetTDI); }
const char* SVPFileStructure::GetTDO() const { return Field(&SVPInstructionNode::GetTDO); }
const char* SVPFileStructure::GetMASK() const { return Field(&SVPInstructionNode::GetMASK); }
const char* SVPFileStructure::GetDMASK() const { return Field(&SVPInstructionNode::GetDMASK); }
const char* SVPFileStructure::GetCMASK() const { return Field(&SVPInstructionNode::GetCMASK); }
const char* SVPFileStructure::GetTagName() const { return Field(&SVPInstructionNode::GetTagName); }

jtagShiftBitStream* SVPFileStructure::GetBypassInstruction() const
{
    const SVPInstructionNode* r = GetRecord();
    return r != nullptr ? r->GetBypassInstruction() : nullptr;
}

jtagShiftBitStream* SVPFileStructure::GetBypassData() const
{
    const SVPInstructionNode* r = GetRecord();
    return r != nullptr ? r->GetBypassData() : nullptr;
}
