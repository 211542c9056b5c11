#include "fusedata/SvpDataCodec.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/BByteBuffer.h"
#include "fusedata/SvpCalc.h"
#include "platform/xmlwalker/XmlEscape.h"

namespace {

constexpr const char* kRootName = "DIV_Avid_Iviz";
constexpr const char* kDtdName = "DIV_Avid_Iviz.dtd";
constexpr const char* kEol = "\r\n";
constexpr const char kHexUpper[] = "0123456789ABCDEF";
constexpr int kHexBytesPerLine = 30;
constexpr std::size_t kExpressionCharsPerLine = 60;

struct HexTable {
    std::array<int8_t, 256> value{};
    HexTable()
    {
        value.fill(-1);
        for (int c = '0'; c <= '9'; ++c)
            value[static_cast<std::size_t>(c)] = static_cast<int8_t>(c - '0');
        for (int c = 'A'; c <= 'F'; ++c)
            value[static_cast<std::size_t>(c)] = static_cast<int8_t>(c - 'A' + 10);
        for (int c = 'a'; c <= 'f'; ++c)
            value[static_cast<std::size_t>(c)] = static_cast<int8_t>(c - 'a' + 10);
    }
};
const HexTable kHex;

int HexValue(char c)
{
    return kHex.value[static_cast<unsigned char>(c)];
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text of a buffer in one piece (the walker delivers one block).
std::string_view BufferText(const BByteBuffer* buffer, std::string& scratch)
{
    if (buffer == nullptr)
        return {};
    if (buffer->GetNextBlock() == nullptr)
        return {reinterpret_cast<const char*>(buffer->GetDataBlock()), static_cast<std::size_t>(buffer->GetDataSize())};
    scratch.clear();
    bkit::AppendChain(buffer, scratch);
    return scratch;
}

// A decimal attribute: digits only (blanks around them allowed), at most max.
bool ParseDecimal(const char* text, long long max, long long& value)
{
    if (text == nullptr)
        return false;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > max)
            return false;
    }
    while (IsBlank(*p))
        ++p;
    return *p == '\0';
}

// "0x" and one to eight hexadecimal digits (the writer puts four).
bool ParseChecksum(const char* text, int32_t& value)
{
    if (text == nullptr || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    uint32_t v = 0;
    int digits = 0;
    for (const char* p = text + 2; *p != '\0'; ++p, ++digits) {
        const int h = HexValue(*p);
        if (h < 0 || digits == 8)
            return false;
        v = (v << 4) | static_cast<uint32_t>(h);
    }
    if (digits == 0)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

std::string Quote(const char* text)
{
    return std::string("\"") + (text != nullptr ? text : "") + "\"";
}

} // namespace

SvpDataCodec::SvpDataCodec()
{
    EnableSkipInvalidElement();
}

SvpDataCodec::~SvpDataCodec() = default;

int SvpDataCodec::InitSvpDataFile(const char* file, const char* directory, const char* mode)
{
    m_pSvpData.reset();
    m_output.reset();
    m_strOutputFile.clear();
    m_bHasOutputFile = false;
    m_calc.reset();
    EnableSkipInvalidElement();

    std::string fullName = file != nullptr ? file : "";
    if (!fullName.empty() && fullName.front() != '/' && directory != nullptr && *directory != '\0') {
        fullName = directory;
        if (fullName.back() != '/')
            fullName.push_back('/');
        fullName += file;
    }
    const int rc = Initialize(fullName.c_str(), directory, mode);
    if (rc < 0)
        return rc;
    if (mode != nullptr && (std::strcmp(mode, "write") == 0 || std::strcmp(mode, "WRITE") == 0))
        return SetOutputFile(fullName.c_str());
    return rc;
}

int SvpDataCodec::OnInitialize()
{
    m_pSvpData.reset();
    const int rc = m_ErrorHandler.GetErrorList(static_cast<int>(kErrorGroup));
    return rc < 0 ? rc : 0;
}

int SvpDataCodec::OnSetStartTag()
{
    return AssignTagEnumValue(m_pStartTag) < 0 ? kErrRejected : 0;
}

int SvpDataCodec::OnSetEndTag()
{
    return AssignTagEnumValue(m_pEndTag) < 0 ? kErrRejected : 0;
}

int SvpDataCodec::AssignTagEnumValue(XMLNode* node)
{
    if (node == nullptr)
        return -1;
    static const struct {
        const char* name;
        uint32_t code;
    } kTags[] = {{kRootName, kTagRoot}, {"Comment", kTagComment}, {"DataField", kTagDataField}, {"FieldBlock", kTagFieldBlock}};
    for (const auto& tag : kTags) {
        if (std::strcmp(node->GetNodeName(), tag.name) == 0) {
            node->SetNodeEnumValue(tag.code);
            return static_cast<int>(tag.code);
        }
    }
    return -1;
}

int SvpDataCodec::IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int SvpDataCodec::Report(int code, const std::string& detail)
{
    ProcessException(code, kErrorGroup, (m_strXMLFilename + ": " + detail).c_str());
    return code;
}

void SvpDataCodec::SetSvpData(SvpData* data)
{
    if (data == nullptr)
        return;
    m_pSvpData = std::make_unique<SvpData>(data);
}

const char* SvpDataCodec::GetSvpDataFilename()
{
    return m_bHasOutputFile ? m_strOutputFile.c_str() : GetXMLFilename();
}

// ------------------------------------------------------------------ reading

int SvpDataCodec::Read()
{
    const std::string dtd = std::string(GetDefaultDir()) + "/" + kDtdName;
    int rc = SetDTD(dtd.c_str());
    if (rc >= 0)
        rc = ScanProlog();
    if (rc < 0) {
        ProcessException(rc, kErrorGroup, m_strXMLFilename.c_str());
        return rc;
    }
    m_bitsRead = 0;
    try {
        rc = ReadSvpData(0);
    } catch (const std::bad_alloc&) {
        rc = Report(kErrNoRow, "no memory to hold the data");
    }
    if (rc < 0)
        return rc;
    if (!m_pSvpData) {
        // The root was an element the codec passed over.
        ProcessException(kErrNotFuseData, kErrorGroup, m_strXMLFilename.c_str());
        return kErrNotFuseData;
    }
    return 0;
}

int SvpDataCodec::ReadSvpData(int parent)
{
    const int scan = Scan();
    if (scan == 2) {
        if (GetStartTag() != nullptr)
            return Skip(GetStartTag()) < 0 ? 2 : parent;
        if (GetEmptyTag() != nullptr)
            return parent;
        ProcessException(kErrScanState, kErrorGroup, m_strXMLFilename.c_str());
        return kErrScanState;
    }
    if (scan < 0 || scan == 1)
        return scan;

    int rc;
    if (m_pStartTag != nullptr) {
        rc = ProcessStartTag(m_pStartTag, parent);
        while (rc > 0) {
            const int child = ReadSvpData(rc);
            if (child == 0)
                return parent;
            if (child < 0)
                rc = child;
        }
    } else if (m_pEndTag != nullptr) {
        return 0;
    } else if (m_pEmptyTag != nullptr) {
        // A known element written empty is checked like any other: an empty
        // FieldBlock or a misplaced element is an error, not passed over.
        rc = ProcessStartTag(m_pEmptyTag, parent);
        if (rc >= 0)
            return parent;
    } else {
        return parent;   // a CDATA section holds nothing this format uses
    }
    if (rc < 0)
        ProcessException(rc, kErrorGroup, m_strXMLFilename.c_str());
    return rc;
}

int SvpDataCodec::ProcessStartTag(XMLNode* node, int parent)
{
    const uint32_t tag = node->GetNodeEnumValue();
    if (parent == 0 && tag != kTagRoot)
        return Report(kErrNotFuseData, std::string("the root element is ") + Quote(node->GetNodeName()));

    switch (tag) {
    case kTagRoot: {
        if (m_pSvpData || parent != 0)
            return Report(kErrBadData, "a second DIV_Avid_Iviz element");
        m_pSvpData = std::make_unique<SvpData>();
        if (const char* version = node->GetNodeAttributeValue("version"))
            m_pSvpData->SetVersion(version);
        return static_cast<int>(kTagRoot);
    }
    case kTagComment: {
        if (parent != static_cast<int>(kTagRoot))
            return Report(kErrMisplaced, "a Comment outside DIV_Avid_Iviz");
        std::string scratch;
        const std::string text(BufferText(m_pContent, scratch));
        m_pSvpData->SetComment(text.c_str());
        return parent;
    }
    case kTagDataField: {
        if (parent != static_cast<int>(kTagRoot))
            return Report(kErrMisplaced, "a DataField outside DIV_Avid_Iviz");
        SVFDataField* field = m_pSvpData->AddDataField();
        if (field == nullptr)
            return Report(kErrNoField, "no memory for a data field");
        field->SetFieldName(node->GetNodeAttributeValue("name"));
        if (const char* checksum = node->GetNodeAttributeValue("checksum")) {
            if (!ParseChecksum(checksum, field->checksum))
                return Report(kErrBadData, "the checksum " + Quote(checksum) + " of data field " +
                                               Quote(field->GetFieldName()) + " is not \"0x\" and hexadecimal digits");
        }
        return static_cast<int>(kTagDataField);
    }
    case kTagFieldBlock:
        if (parent != static_cast<int>(kTagDataField))
            return Report(kErrMisplaced, "a FieldBlock outside a DataField");
        if (const int rc = ReadFieldBlock(node); rc < 0)
            return rc;
        return parent;
    default:
        return parent;
    }
}

int SvpDataCodec::ReadFieldBlock(XMLNode* node)
{
    SVFDataField* field = m_pSvpData->GetDataField(m_pSvpData->GetDataFieldCount() - 1);
    const std::string fieldName = Quote(field->GetFieldName());
    long long width = 0;
    const char* widthText = node->GetNodeAttributeValue("row_width");
    if (!ParseDecimal(widthText, INT_MAX - 7, width))
        return Report(kErrBadData, "the row_width " + Quote(widthText) + " of a block of data field " + fieldName +
                                       " is not a decimal number");
    if (width > kMaxRowBits)
        return Report(kErrBadData, "the row_width " + Quote(widthText) + " of a block of data field " + fieldName +
                                       " is wider than any device's row (" + std::to_string(kMaxRowBits) + " bits)");
    const std::size_t expected = static_cast<std::size_t>((width + 7) / 8);

    std::string scratch;
    const std::string_view content = BufferText(m_pContent, scratch);
    // Counted before a row is built: expression rows make much from little text.
    const int64_t rows = static_cast<int64_t>(std::count(content.begin(), content.end(), ',')) + 1;
    if (rows * width > kMaxSetBits - m_bitsRead)
        return Report(kErrBadData, "data field " + fieldName + " makes the set larger than any device's fuse data (" +
                                       std::to_string(kMaxSetBits) + " bits)");
    m_bitsRead += rows * width;
    std::string bytes;
    std::string why;
    std::size_t start = 0;
    int rowNo = 0;
    while (true) {
        ++rowNo;
        const std::size_t comma = content.find(',', start);
        const std::string_view text = content.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (ParseRow(text, bytes, expected, why) < 0)
            return Report(kErrBadData, "row " + std::to_string(field->GetRowCount() + 1) + " of data field " + fieldName +
                                           ": " + why);
        BByteBuffer* row = field->AddRow(static_cast<int>(width));
        if (row == nullptr)
            return Report(kErrNoRow, "no memory for a row of data field " + fieldName);
        for (const char b : bytes)
            row->WriteData(static_cast<unsigned char>(b));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return 0;
}

int SvpDataCodec::ParseRow(std::string_view text, std::string& bytes, std::size_t expected, std::string& why)
{
    bytes.clear();
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i == text.size()) {
        why = "the row is empty";
        return -1;
    }

    // Digits are decoded as they come; a high half waits for its low half.
    int pending = -1;
    std::size_t digitCount = 0;
    auto addDigit = [&](int value) {
        ++digitCount;
        if (pending < 0) {
            pending = value;
        } else {
            bytes.push_back(static_cast<char>((pending << 4) | value));
            pending = -1;
        }
    };

    if (text[i] == '(') {
        std::string expression;
        expression.reserve(text.size() - i);
        for (; i < text.size(); ++i)
            if (!IsBlank(text[i]))
                expression.push_back(text[i]);
        if (!m_calc) {
            m_calc = std::make_unique<SvpCalc>();
            m_calc->Initialize(GetDefaultDir());
        }
        // Bounded by the row, so that an expression cannot build more than it fills.
        m_calc->SetMaxBits(static_cast<int64_t>(expected) * 8);
        std::string value;
        const int rc = m_calc->GetBitStream(expression.c_str(), value);
        if (rc < 0) {
            why = "the expression " + expression.substr(0, 80) + " cannot be evaluated (" + std::to_string(rc) + ")";
            return -1;
        }
        bytes.reserve(value.size() / 2);
        for (std::size_t k = 2; k < value.size(); ++k)
            addDigit(HexValue(value[k]));
    } else {
        if (text[i] != '0') {
            why = std::string("'") + text[i] + "' where \"0x\" or \"(\" begins a row";
            return -1;
        }
        ++i;
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i == text.size() || text[i] != 'x') {
            why = "the row does not begin with \"0x\"";
            return -1;
        }
        ++i;
        // The width is the file's word: reserve no more than the text can fill.
        bytes.reserve(std::min(expected, (text.size() - i) / 2));
        for (; i < text.size(); ++i) {
            const char c = text[i];
            const int h = HexValue(c);
            if (h >= 0) {
                addDigit(h);
                continue;
            }
            if (IsBlank(c))
                continue;
            why = std::string("'") + c + "' is no hexadecimal digit";
            return -1;
        }
    }
    if (pending >= 0) {
        why = "an odd number of hexadecimal digits (" + std::to_string(digitCount) + ")";
        return -1;
    }
    if (bytes.size() != expected) {
        why = std::to_string(bytes.size()) + " bytes where the row width asks for " + std::to_string(expected);
        return -1;
    }
    return 0;
}

// ------------------------------------------------------------------ writing

int SvpDataCodec::SetOutputFile(const char* fullName)
{
    m_strOutputFile = fullName != nullptr ? fullName : "";
    m_bHasOutputFile = true;
    m_output = std::make_unique<platform::AtomicFile>();
    if (m_strOutputFile.empty() || !m_output->Open(m_strOutputFile)) {
        const std::string detail = m_strOutputFile + (m_output->GetError().empty() ? "" : ": " + m_output->GetError());
        m_output.reset();
        ProcessException(kErrOutput, kErrorGroup, detail.c_str());
        return kErrOutput;
    }
    return 0;
}

int SvpDataCodec::Write()
{
    if (!m_pSvpData)
        return kErrNoData;
    if (!m_output || !m_output->IsOpen()) {
        ProcessException(kErrOutput, kErrorGroup, m_strOutputFile.c_str());
        return kErrOutput;
    }
    try {
        return WriteSet();
    } catch (const std::bad_alloc&) {
        m_output.reset();   // the target stays as it was
        ProcessException(kErrOutput, kErrorGroup, (m_strOutputFile + ": no memory").c_str());
        return kErrOutput;
    }
}

int SvpDataCodec::WriteSet()
{
    std::FILE* out = m_output->Stream();
    std::string text;
    auto flush = [&] {
        if (!text.empty()) {
            std::fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    };

    text += "<?xml version='1.0' encoding='utf-8' ?>";
    text += kEol;
    text += "<!DOCTYPE\t\tDIV_Avid_Iviz\tSYSTEM\t\"DIV_Avid_Iviz.dtd\" >";
    text += kEol;
    text += "<DIV_Avid_Iviz version=\"";
    platform::AppendXmlEscaped(text, m_pSvpData->GetVersion(), true);
    text += "\">";
    text += kEol;
    text += "\t<Comment>";
    platform::AppendXmlEscaped(text, m_pSvpData->GetComment());
    text += "</Comment>";
    text += kEol;

    std::string expression;
    for (int f = 0; f < m_pSvpData->GetDataFieldCount(); ++f) {
        SVFDataField* field = m_pSvpData->GetDataField(f);
        text += "\t<DataField\tname=\"";
        if (const char* name = field->GetFieldName())
            platform::AppendXmlEscaped(text, name, true);
        text += "\"";
        if (field->checksum != 0) {
            char checksum[32];
            std::snprintf(checksum, sizeof checksum, "0x%.4x", static_cast<unsigned>(field->checksum));
            text += kEol;
            text += "\t\t\t\tchecksum=\"";
            text += checksum;
            text += "\"";
        }
        text += ">";
        text += kEol;

        for (int b = 0; b < field->GetFieldBlockCount(); ++b) {
            const SVFDataField::DataBlock* block = field->GetFieldBlock(b);
            const int width = block->m_nRowWidth;
            const std::size_t expected = (static_cast<std::size_t>(width) + 7) / 8;
            text += "\t\t<FieldBlock\trow_width=\"" + std::to_string(width) + "\">";
            text += kEol;
            for (int r = 1; r <= block->GetNumberOfRows(); ++r) {
                const BByteBuffer* row = block->GetRow(r);
                expression.clear();
                if (m_bWriteExpression && row->GetTotalSize() == expected)
                    fnGetDataExpression(row, expression);
                text += "\t\t\t";
                if (!expression.empty()) {
                    for (std::size_t k = 0; k < expression.size(); k += kExpressionCharsPerLine) {
                        text.append(expression, k, kExpressionCharsPerLine);
                        if (k + kExpressionCharsPerLine <= expression.size()) {
                            text += kEol;
                            text += "\t\t\t";
                        }
                    }
                } else {
                    // Every row is written with exactly the bytes of its
                    // width; bytes a row lacks read as 0, as ReadData gives them.
                    text += "0x";
                    std::size_t k = 0;
                    for (const BByteBuffer* blk = row; blk != nullptr && k < expected; blk = blk->GetNextBlock()) {
                        const unsigned char* data = blk->GetDataBlock();
                        for (int j = 0; j < blk->GetDataSize() && k < expected; ++j) {
                            text += kHexUpper[data[j] >> 4];
                            text += kHexUpper[data[j] & 0x0F];
                            if (++k % kHexBytesPerLine == 0) {
                                text += kEol;
                                text += "\t\t\t  ";
                            }
                            if (text.size() > (1u << 16))
                                flush();
                        }
                    }
                    for (; k < expected; ++k) {
                        text += "00";
                        if ((k + 1) % kHexBytesPerLine == 0) {
                            text += kEol;
                            text += "\t\t\t  ";
                        }
                    }
                }
                if (r != block->GetNumberOfRows())
                    text += ",";
                text += kEol;
                if (text.size() > (1u << 16))
                    flush();
            }
            text += "\t\t</FieldBlock>";
            text += kEol;
        }
        text += "\t</DataField>";
        text += kEol;
    }
    text += "</DIV_Avid_Iviz>";
    text += kEol;
    flush();

    const bool ok = m_output->Commit();
    const std::string error = m_output->GetError();
    m_output.reset();
    if (!ok) {
        ProcessException(kErrOutput, kErrorGroup, (m_strOutputFile + ": " + error).c_str());
        return kErrOutput;
    }
    return 0;
}
