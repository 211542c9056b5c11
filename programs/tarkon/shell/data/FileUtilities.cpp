#include "programs/tarkon/shell/data/FileUtilities.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string_view>
#include <vector>

#include "base/BByteBuffer.h"
#include "base/BString.h"
#include "base/Blanks.h"
#include "base/JtagLengths.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s)
{
    return bkit::TrimSpace(s);
}

std::string_view TrimEnd(std::string_view s)
{
    const std::string_view trimmed = bkit::TrimSpace(s);
    return trimmed.empty() ? trimmed : s.substr(0, static_cast<std::size_t>(trimmed.end() - s.begin()));
}

// The text after the first token; none when it is missing.
bool After(std::string_view& rest, std::string_view token)
{
    const std::size_t at = rest.find(token);
    if (at == std::string_view::npos)
        return false;
    rest = TrimLeft(rest.substr(at + token.size()));
    return true;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The value of an attribute, from the text after its "is"; the scan goes on
// over further lines while a quoted value continues.
class BsdlValue {
public:
    // True when the value is complete (result holds it, possibly empty).
    bool Take(std::string_view rest)
    {
        const std::size_t quote = rest.find('"');
        if (quote == std::string_view::npos) {
            const std::size_t end = rest.find(';');
            if (end == std::string_view::npos)
                return false;
            m_result = std::string(Trim(rest.substr(0, end)));
            return true;
        }
        const std::string_view after = rest.substr(quote + 1);
        if (after.empty() || after.find_first_of("&;") == std::string_view::npos) {
            m_result.clear();
            m_syntaxError = true;
            return true;
        }
        // The value stays trimmed as its pieces join it: a piece costs its
        // own length, not the value's, however many lines the value has.
        const std::string_view piece = after.substr(0, after.find('"'));
        if (m_result.empty())
            m_result = std::string(Trim(piece));
        else
            m_result += TrimEnd(piece);
        return after.find(';') != std::string_view::npos;
    }
    const std::string& Result() const { return m_result; }
    bool SyntaxError() const { return m_syntaxError; }

private:
    std::string m_result;
    bool m_syntaxError = false;
};

// One line's attribute header for the item: true with rest after "is".
bool AttributeHeader(std::string_view rest, std::string_view item, std::string_view& value)
{
    if (!After(rest, item) || rest.empty())
        return false;
    if (!After(rest, "of") || rest.empty())
        return false;
    if (!After(rest, ":") || rest.empty())
        return false;
    if (!After(rest, "entity") || rest.empty())
        return false;
    if (!After(rest, "is"))
        return false;
    value = rest;
    return true;
}

// The value bits of a USERCODE text: digits give their bits, highest first;
// a started group of four digits lacks bits only as zeros; bits past the
// text's groups are ones.
bool UsercodeBit(std::string_view text, std::size_t k)
{
    const std::size_t group = k / 16;
    if (group * 4 >= text.size())
        return true;
    const std::size_t digit = group * 4 + (k % 16) / 4;
    if (digit >= text.size())
        return false;
    return (util_HexAnsi2Hex(text[digit]) >> (3 - k % 4)) & 1;
}

std::vector<bool> MaskBits(const char* maskText, std::size_t p)
{
    std::vector<bool> mask(p, false);
    if (!maskText || !*maskText)
        return mask;
    std::string_view digits(maskText);
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    const std::size_t want = (p + 3) / 4;
    if (digits.size() > want)
        digits.remove_prefix(digits.size() - want);
    std::vector<bool> bits;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int byte = (util_HexAnsi2Hex(digits[i]) << 4) | (i + 1 < digits.size() ? util_HexAnsi2Hex(digits[i + 1]) : 0xF);
        for (int b = 7; b >= 0; --b)
            bits.push_back((byte >> b) & 1);
    }
    // The mask string reversed end to end.
    for (std::size_t i = 0; i < p && i < bits.size(); ++i)
        mask[i] = bits[bits.size() - 1 - i];
    return mask;
}

void AddRow(SVFDataField* field, int width, const std::vector<std::uint8_t>& bytes)
{
    BByteBuffer* row = field->AddRow(width);
    if (!row)
        throw std::bad_alloc();
    const std::size_t n = (static_cast<std::size_t>(width) + 7) / 8;
    for (std::size_t i = 0; i < n; ++i)
        row->WriteData(i < bytes.size() ? bytes[i] : 0);
}

std::vector<std::uint8_t> Pack(const std::vector<bool>& bits)
{
    std::vector<std::uint8_t> bytes((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i])
            bytes[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    }
    return bytes;
}

} // namespace

int GetSvfIRLength(const std::string& path)
{
    return ReadSVFInstructionLength(path);
}

int GetStaplIRLength(const std::string& path)
{
    return ReadStaplInstructionLength(path);
}

std::string FileIRLengthProblem(const std::string& path, int length)
{
    if (length == kIRLengthTooLong)
        return "File " + path + ": The Instruction Length is more than " +
               std::to_string(bkit::kMaxInstructionLength) + " bits!\r\n";
    if (length < 1)
        return "File " + path + ": Failed to read the Instruction Length!\r\n";
    return {};
}

std::string InstructionLengthProblem(const XcfChain& chain, const XcfChainDev& device, int position, int& length)
{
    if (bkit::IsInstructionLength(length))
        return {};
    const auto is = [](const char* text, std::string_view word) { return text != nullptr && word == text; };
    if (length < 1 && (is(chain.GetComm(), "ZEV") || is(device.GetName(), "JTAG-SVF") ||
                       is(device.GetName(), "JTAG-STAPL"))) {
        length = 0;
        return {};
    }
    return "Device" + std::to_string(position) + " " + (device.GetName() ? device.GetName() : "") +
           ": The instruction register length " + std::to_string(length) + " is not from 1 to " +
           std::to_string(bkit::kMaxInstructionLength) + " bits.\r\n";
}

std::string BypassLengthProblem(const XcfChainDev& device, int position)
{
    const int length = device.GetByPass()->GetBypassLen();
    if (length <= bkit::kMaxInstructionLength)
        return {};
    return "Device" + std::to_string(position) + " " + (device.GetName() ? device.GetName() : "") +
           ": The bypass register length " + std::to_string(length) + " is more than " +
           std::to_string(bkit::kMaxInstructionLength) + " bits.\r\n";
}

std::string GetBsdlAttribute(const std::string& path, const std::string& itemName, const BsdlItemForm& form)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "File given not found or cannot opened: " + path;
    const auto fold = [&form](std::string_view s) { return form.caseSensitive ? std::string(s) : Lower(s); };
    const std::string item = fold(itemName);
    const std::string pinMap = fold("PHYSICAL_PIN_MAP");
    const std::string name = fold("NAME");
    bool inValue = false;
    BsdlValue value;
    std::string raw;
    long row = 0;
    const auto finish = [&]() {
        if (form.messages && value.SyntaxError())
            return "Syntax Error at row " + std::to_string(row) + " of " + path + "\n";
        return value.Result();
    };
    while (std::getline(in, raw)) {
        ++row;
        const std::string line = fold(Trim(raw));
        if (line.empty())
            continue;
        if (inValue) {
            if (value.Take(line))
                return finish();
            continue;
        }
        std::string_view rest(line);
        if (!After(rest, "attribute")) {
            if (item != pinMap)
                continue;
            std::string_view pins(line);
            if (After(pins, "generic") && After(pins, ":=") && After(pins, "\"") &&
                pins.find(';') != std::string_view::npos)
                return std::string(pins.substr(0, pins.find('"')));
            continue;
        }
        if (item == name) {
            const std::size_t colon = rest.find(':');
            std::string_view head = rest.substr(0, colon);
            if (colon != std::string_view::npos && After(head, "of"))
                return std::string(Trim(head));
        }
        std::string_view after;
        if (!AttributeHeader(rest, item, after))
            continue;
        // A value may start on the header's line or on the lines after it.
        inValue = true;
        if (!after.empty() && value.Take(after))
            return finish();
    }
    if (form.messages)
        return itemName + " not found in " + path + " !!\n";
    return {};
}

int ReplaceUsercodeField(SvpData* data, DeviceInfo* device, const char* usercode, int jtag)
{
    if (!data || !device)
        return -1;
    if (!usercode)
        return 0;
    try {
        data->DeleteDataField("ID");
        const bool hadTDO = data->DeleteDataField("Usercode_TDO");
        const bool hadTDI = data->DeleteDataField("Usercode_TDI");
        const std::size_t p = device->GetPhysicalUESLength();
        const std::size_t q = jtag ? device->GetjtagLogicalUESLength() : device->GetqorLogicalUESLength();
        const std::string_view text(usercode);

        std::vector<bool> d(p, true);
        const std::size_t r = (q + 7) / 8 * 8;
        for (std::size_t k = 0; k < q; ++k) {
            if (UsercodeBit(text, k))
                continue;
            const std::size_t at = p == 32 ? k : r - 1 - k;
            if (at < p)
                d[at] = false;
        }
        const std::vector<bool> m = MaskBits(jtag ? device->GetjtagUESMask() : device->GetqorUESMask(), p);
        std::vector<bool> row(p, false);
        std::size_t next = 0;
        for (std::size_t i = 0; i < p; ++i)
            row[i] = m[i] ? true : d[next++];

        SVFDataField* field = data->AddDataField();
        if (!field)
            return -1;
        if (hadTDO)
            field->SetFieldName("Usercode_TDO");
        else if (hadTDI)
            field->SetFieldName("Usercode_TDI");
        AddRow(field, static_cast<int>(p), Pack(row));

        SVFDataField* id = data->AddDataField();
        if (!id)
            return -1;
        id->SetFieldName("ID");
        const std::uint32_t code = device->GetjtagDeviceID();
        AddRow(id, device->GetIDLength(),
               {static_cast<std::uint8_t>(code >> 24), static_cast<std::uint8_t>(code >> 16),
                static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)});
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

std::string GetDTRTemperatureText(unsigned code)
{
    static const char* const kTexts[64] = {
        "-58", "-56", "-44", "-42", "-40", "-32", "-22", "-12", "-8",  "-4",  "-2",  "0",   "4",   "8",   "14",  "18",
        "20",  "22",  "25",  "26",  "28",  "30",  "35",  "39",  "43",  "47",  "50",  "55",  "59",  "63",  "67",  "70",
        "75",  "78",  "80",  "83",  "85",  "87",  "90",  "92",  "94",  "96",  "98",  "100", "102", "104", "105", "108",
        "110", "112", "114", "116", "118", "120", "121", "123", "125", "127", "129", "131", "133", "137", "139", "141"};
    return code < 64 ? kTexts[code] : "";
}

bool LessByLengthThenText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

bool GreaterInt(int a, int b)
{
    return a > b;
}
