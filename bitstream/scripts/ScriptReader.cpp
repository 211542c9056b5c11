// The reader of REDO_Dare configuration scripts: elements into symbol
// tables, the script text into statement trees. Reading runs nothing.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/BByteBuffer.h"
#include "base/FileDoor.h"
#include "bitstream/scripts/ScriptText.h"
#include "bitstream/scripts/XfpCodec.h"

namespace {

// Parses an XML configuration script into the tables from which the interpreter runs. InitXFPFile
// opens the log and prepares the reader; Read then loads the DTD, scans the prolog and descends
// through ReadXFPFile, which calls itself for nested elements and hands down the parent's code.
// ProcessStartTag sends element content to the parameter, data and operation tables. ProcessCDSect
// passes the script text to ProcessScriptListDecl, which builds a statement tree for each
// function. Along this path a negative result is an error, and 0 from ReadXFPFile ends the loop of
// the enclosing element.
constexpr unsigned kErrorGroup = 6;
constexpr const char* kDtdName = "REDO_Dare.dtd";

struct TagEntry {
    const char* name;
    uint32_t code;
};

// Names are compared exactly, case included. A new element needs an entry here and, if it has an
// effect of its own, handling in ProcessStartTag.
constexpr TagEntry kTags[] = {
    {"REDO_Dare", XfpCodec::kTagREDO_Dare}, {"Header", XfpCodec::kTagHeader},
    {"Device", XfpCodec::kTagDevice},       {"Chain", XfpCodec::kTagChain},
    {"Parameter", XfpCodec::kTagParameter}, {"Data", XfpCodec::kTagData},
    {"Row", XfpCodec::kTagRow},             {"Operation", XfpCodec::kTagOperation},
    {"Script", XfpCodec::kTagScript},
};

std::string ContentOf(const BByteBuffer* buffer)
{
    std::string text;
    bkit::AppendChain(buffer, text);
    return text;
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

// Can be called again: the earlier log is closed and its pointer cleared first, so a failure to
// open the new one leaves no stale handle. A log file is required, and new messages are appended
// to it.
int XfpCodec::InitXFPFile(const char* file, const char* directory, const char* logFile)
{
    if (m_pMessageFile != nullptr) {
        std::fclose(m_pMessageFile);
        m_pMessageFile = nullptr;
    }
    if (logFile == nullptr || (m_pMessageFile = bkit::OpenForWriting(logFile, "a", bkit::WritePermit::Log(""))) == nullptr)
        return kErrFormat;
    if (Initialize(file, directory, "READ") < 0)
        return WriteError(kErrReaderInit, nullptr);
    return 0;
}

int XfpCodec::OnInitialize()
{
    const int rc = m_ErrorHandler.GetErrorList(static_cast<int>(kErrorGroup));
    // Positive results are folded to 0, which leaves callers with success or a negative code.
    return rc < 0 ? rc : 0;
}

// Writes the element's code into the node, where ProcessStartTag later reads it back. A name not
// in the table leaves the node's code untouched.
int XfpCodec::AssignTagEnumValue(XMLNode* node)
{
    if (node == nullptr)
        return kErrFormat;
    for (const TagEntry& tag : kTags) {
        if (std::strcmp(node->GetNodeName(), tag.name) == 0) {
            node->SetNodeEnumValue(tag.code);
            return static_cast<int>(tag.code);
        }
    }
    return kErrFormat;
}

int XfpCodec::OnSetStartTag()
{
    return AssignTagEnumValue(m_pStartTag) < 0 ? kErrUnknownElement : 0;
}

int XfpCodec::OnSetEndTag()
{
    return AssignTagEnumValue(m_pEndTag) < 0 ? kErrUnknownElement : 0;
}

int XfpCodec::Read()
{
    // The DTD is taken from the reader's default directory, under a fixed name.
    const std::string dtd = (std::filesystem::path(GetDefaultDir()) / kDtdName).string();
    // Must be set before scanning starts, since ReadXFPFile counts on unknown elements being
    // reported to it so that it can pass over them.
    EnableSkipInvalidElement(true);
    int rc = SetDTD(dtd.c_str());
    // The prolog is scanned only once the DTD has been accepted, so rc holds the first failure of
    // the two steps.
    if (rc >= 0)
        rc = ScanProlog();
    if (rc < 0) {
        const int count = m_ErrorHandler.GetNumberOfErrorOccured();
        // The last error recorded is the one logged; the fixed text stands in if the list is empty
        // or has no message.
        const char* detail = count > 0 ? m_ErrorHandler.GetErrorOccured(count - 1) : nullptr;
        LogMessage(std::string("XFP Error: ") + (detail != nullptr ? detail : "the script cannot be read.") + "\n");
        ProcessException(rc, kErrorGroup, GetXMLFilename());
        return rc;
    }
    // Parent 0 marks the root level, where ProcessStartTag accepts nothing but a REDO_Dare
    // element.
    rc = ReadXFPFile(0);
    return rc < 0 ? rc : 0;
}

// Reads one item inside the element whose code is parent. A positive result tells the caller's
// loop to go on, 0 reports an end tag, and a negative value is an error.
int XfpCodec::ReadXFPFile(int parent)
{
    int r = Scan();
    if (r == 2) {
        // An unknown element: passed over with its content, and reading
        // goes on in its parent (an empty one too).
        if (XMLNode* skipped = GetStartTag())
            return Skip(skipped) < 0 ? 2 : parent;
        if (GetEmptyTag() != nullptr)
            return parent;
        return kErrSkip;
    }
    if (r < 0 || r == 1)
        return r;
    if (GetStartTag() != nullptr) {
        const int code = ProcessStartTag(parent);
        r = code;
        // Reads the element's content up to its end tag. For a Header, code is kTagHeader and the
        // items inside are read with it; the end tag then gives 0, and returning parent lets the
        // outer loop go on with the next sibling.
        while (r > 0)
            r = ReadXFPFile(code);
        if (r == 0)
            return parent;
        ProcessException(r, kErrorGroup, GetXMLFilename());
        return r;
    }
    if (GetEndTag() != nullptr) {
        ProcessEndTag(parent);
        // Zero ends the loop that the matching start tag opened.
        return 0;
    }
    if (GetEmptyTag() != nullptr) {
        // An empty element's failure does not stop the reading, unless it
        // is the root element.
        const int rc = ProcessStartTag(parent);
        return parent == 0 && rc < 0 ? rc : parent;
    }
    if (GetCDSect() != nullptr)
        r = ProcessCDSect(parent);
    if (r < 0)
        ProcessException(r, kErrorGroup, GetXMLFilename());
    return r;
}

// Handles start tags and empty tags alike and returns the code under which the element's content
// is read. Containers return their own code; elements that are finished here return parent. A
// Chain has no case of its own, so a Device found in a Chain within the Header is still treated as
// standing in the Header.
int XfpCodec::ProcessStartTag(int parent)
{
    XMLNode* node = GetStartTag() != nullptr ? GetStartTag() : GetEmptyTag();
    if (node == nullptr)
        return WriteError(kErrStartTag, nullptr);
    const uint32_t code = node->GetNodeEnumValue();
    // Only a REDO_Dare root makes a configuration script.
    if (parent == 0 && code != kTagREDO_Dare)
        return WriteError(kErrFormat, nullptr);
    const std::string content = ContentOf(GetContent());
    // Null if the attribute is absent; the cases that need a name test for that themselves.
    const char* name = node->GetNodeAttributeValue("name");

    switch (code) {
    case kTagREDO_Dare:
        // Clears what an earlier script left before the new one fills the tables.
        ClearAllMemory();
        return kTagREDO_Dare;
    case kTagHeader:
        return kTagHeader;
    case kTagScript:
        return kTagScript;
    case kTagParameter: {
        const int rc = ProcessParameterDecl(content);
        return rc < 0 ? rc : parent;
    }
    case kTagData:
        if (name == nullptr)
            return WriteError(kErrDatastream, nullptr);
        // The empty buffer must be in the table before the Row elements arrive, because
        // ProcessRows finds it through GetLastData.
        if (!InsertData(name, std::make_unique<XFPBuffer>()))
            return WriteError(kErrDatastream, name);
        return kTagData;
    case kTagOperation: {
        if (name == nullptr)
            return WriteError(kErrFormat, nullptr);
        auto buffer = std::make_unique<XFPBuffer>();
        ProcessOperationListDecl(*buffer, content);
        if (!InsertOperation(name, std::move(buffer)))
            return WriteError(kErrFormat, nullptr);
        return content.empty() ? WriteError(kErrFormat, nullptr) : parent;
    }
    default:
        break;
    }
    if (parent == static_cast<int>(kTagHeader) && code == kTagDevice) {
        if (name == nullptr)
            return WriteError(kErrFormat, nullptr);
        m_deviceName = name;
    } else if (parent == static_cast<int>(kTagData)) {
        // Inside Data nothing but Row is accepted; any other element that reaches this point is a
        // format error.
        if (code != kTagRow)
            return WriteError(kErrFormat, nullptr);
        const int rc = ProcessRows(node->GetNodeAttributeValue("width"), content);
        if (rc < 0)
            return rc;
    }
    return parent;
}

// Adds rows of a fixed byte width to the Data element being read. With width 2, "h0A1B,
// b0000000111111111" gives the rows 0A 1B and 01 FF. The format letter belongs to the row, so hex
// and binary rows may be mixed.
int XfpCodec::ProcessRows(const char* widthText, const std::string& content)
{
    XFPBuffer* buffer = GetLastData();
    if (buffer == nullptr || widthText == nullptr || content.empty())
        return WriteError(kErrDatastream, nullptr);
    const int width = xfp::DecimalValue(widthText);
    std::size_t pos = 0;
    while (true) {
        while (pos < content.size() && IsWhiteSpace(content[pos]))
            ++pos;
        if (pos >= content.size())
            return 0;
        const char format = content[pos++];
        if (format != 'h' && format != 'b')
            return WriteError(kErrDatastreamFormat, std::string(1, format).c_str());
        // A negative width counts as 0, so it cannot lower the running total.
        const long rowBytes = std::max(width, 0);
        // Limits a single row as well as the running total, and does so before NewRow is asked for
        // the space.
        if (rowBytes > kMaxRowBytes || m_rowBytes + rowBytes > kMaxScriptRowBytes)
            return WriteError(kErrDatastream, widthText);
        m_rowBytes += rowBytes;
        BCString* row = buffer->NewRow(width);
        const int digitsPerByte = format == 'h' ? 2 : 8;
        unsigned value = 0;
        int digits = 0, index = 0;
        for (; pos < content.size() && content[pos] != ','; ++pos) {
            const char c = content[pos];
            if (IsWhiteSpace(c))
                continue;
            value = format == 'h' ? (value << 4) | xfp::HexValue(c) : (value << 1) | (c == '1' ? 1u : 0u);
            if (++digits < digitsPerByte)
                continue;
            // Digits beyond the declared width are still consumed but not stored, so an overlong
            // row cannot write outside its buffer.
            if (index < row->GetLength())
                (*row)[index] = static_cast<char>(value & 0xFF);
            ++index;
            digits = 0;
            value = 0;
        }
        if (pos < content.size())
            ++pos;   // the ',' before the next row
    }
}

// Script text is accepted only directly within a Script element.
int XfpCodec::ProcessCDSect(int parent)
{
    const BByteBuffer* section = GetCDSect();
    if (section == nullptr)
        return WriteError(kErrNoCDSect, nullptr);
    if (parent != static_cast<int>(kTagScript))
        return WriteError(kErrUnexpectedCDSect, nullptr);
    std::size_t pos = 0;
    // Starting without a node allows nothing but function definitions at the top level of the
    // text.
    const int rc = ProcessScriptListDecl(nullptr, ContentOf(section), pos, 0);
    // The Script element's end tag, and what follows it, are still to read.
    return rc < 0 ? rc : parent;
}

// Reads a list of "TYPE NAME = VALUE;" declarations into m_parameters. The first bad one ends the
// list with an error, while those before it stay declared.
int XfpCodec::ProcessParameterDecl(const std::string& text)
{
    if (text.empty())
        return WriteError(kErrParameterDecl, text.c_str());
    std::string rest = xfp::Trim(text);
    while (!rest.empty()) {
        const std::size_t semi = rest.find(';');
        std::string declaration, unread;
        // A final piece without ';' leaves declaration empty, so the search for the blank behind
        // the type fails and reports it.
        if (semi == std::string::npos) {
            unread = rest;
            rest.clear();
        } else {
            declaration = xfp::TrimRight(std::string_view(rest).substr(0, semi));
            rest = xfp::TrimLeft(std::string_view(rest).substr(semi + 1));
            unread = rest;
        }
        const std::size_t gap = declaration.find_first_of(" \t");
        if (gap == std::string::npos)
            return WriteError(kErrParameterDecl, unread.c_str());
        const std::string type = xfp::TrimRight(std::string_view(declaration).substr(0, gap));
        const std::string tail = xfp::TrimLeft(std::string_view(declaration).substr(gap + 1));
        const std::size_t eq = tail.find('=');
        if (eq == std::string::npos)
            return WriteError(kErrParameterDecl, unread.c_str());
        const std::string name = xfp::TrimRight(std::string_view(tail).substr(0, eq));
        const std::string value = xfp::TrimLeft(std::string_view(tail).substr(eq + 1));
        if (!AddNewParameter(m_parameters, type, name, value))
            return WriteError(kErrParameterDecl, unread.c_str());
    }
    return 0;
}

// Converts the value text by type and inserts the variable. False means an unknown or
// floating-point type, a stream without its 'h' or 'b', or a refused insertion.
bool XfpCodec::AddNewParameter(XFPParameterTable& table, const std::string& type, const std::string& name,
                               const std::string& value)
{
    const int kind = GetParameterType(type);
    if (kind == eNoParameterType || kind == eFLOAT)
        return false;
    const char letter = value.empty() ? '\0' : value[0];
    std::unique_ptr<BVariable> variable;
    if (kind == eDATASTREAM) {
        if (letter != 'h' && letter != 'b')
            return false;
        // Positions count from the character after the letter, blanks included.
        std::string bytes;
        unsigned acc = 0;
        for (std::size_t pos = 1; pos < value.size(); ++pos) {
            const char c = value[pos];
            if (static_cast<unsigned char>(c) <= ' ')
                continue;
            acc = letter == 'h' ? (acc << 4) | xfp::HexValue(c) : (acc << 1) | (c == '1' ? 1u : 0u);
            // With "h0A1B" a byte is complete at positions 2 and 4, giving 0A 1B. The accumulator
            // is not cleared between bytes; the mask drops the older digits.
            if ((letter == 'h' && pos % 2 == 0) || (letter == 'b' && pos % 8 == 0))
                bytes.push_back(static_cast<char>(acc & 0xFF));
        }
        variable = std::make_unique<BVariable>(BCString(name), BCString(bytes));
    } else {
        unsigned number = 0;
        if (letter == 'h' || letter == 'b') {
            for (std::size_t pos = 1; pos < value.size(); ++pos) {
                const char c = value[pos];
                if (static_cast<unsigned char>(c) <= ' ')
                    continue;
                // Earlier digits shift out at the top of the unsigned value, so an overlong
                // literal keeps its last digits.
                number = letter == 'h' ? (number << 4) + xfp::HexValue(c) : (number << 1) + (c == '1' ? 1u : 0u);
            }
        } else {
            int evaluated = 0;
            ++m_quiet;   // a value the evaluator refuses is still read as a decimal number
            const bool ok = GetIntValue(evaluated, value) >= 0;
            // m_quiet is a counter, so it has to come down again on success and on failure.
            --m_quiet;
            number = static_cast<unsigned>(ok ? evaluated : xfp::DecimalValue(value));
        }
        const BCString varName(name);
        switch (kind) {
        case eBYTE:
            // Values too large for the type lose their upper bits: 300 is stored as 44 here, and
            // 70000 as 4464 in the WORD case below.
            variable = std::make_unique<BVariable>(varName, static_cast<char>(number & 0xFF));
            break;
        case eWORD:
            variable = std::make_unique<BVariable>(varName, static_cast<int>(number & 0xFFFF));
            break;
        case eDWORDLONG:
            variable = std::make_unique<BVariable>(varName, static_cast<unsigned long>(number));
            break;
        default:
            variable = std::make_unique<BVariable>(varName, static_cast<int>(number));
            break;
        }
    }
    return InsertParameter(table, std::move(variable));
}

// Cuts the text into one row per ';' and keeps the ';' in the row; ExecuteStatement removes it
// later. Text behind the last ';' makes no row, so "A;B;C" gives "A;" and "B;".
int XfpCodec::ProcessOperationListDecl(XFPBuffer& buffer, const std::string& text)
{
    // A zero byte ends the text early.
    const std::size_t end = std::min(text.find('\0'), text.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == ';') {
            buffer.NewRow(BCString(text.substr(start, i + 1 - start)));
            start = i + 1;
        }
    }
    return 0;
}

// Expects the trimmed statement with its ';' as the last character, which the caller guarantees.
// The variable goes into the node's own table, from which ExecuteCall copies a function's locals.
int XfpCodec::ProcessLocalDeclaration(XFPScriptNode& node, const std::string& text)
{
    // The ';' that ended the declaration is no part of its value.
    const std::string statement = xfp::TrimRight(std::string_view(text).substr(0, text.size() - 1));
    const std::size_t gap = statement.find_first_of(" \t");
    const std::string type = gap == std::string::npos ? std::string() : statement.substr(0, gap);
    const std::string rest = xfp::TrimLeft(gap == std::string::npos ? statement : statement.substr(gap + 1));
    const std::size_t eq = rest.find('=');
    if (eq == std::string::npos)
        return WriteError(kErrParameterDecl, rest.c_str());
    AddNewParameter(node.GetLocalParameters(), type, xfp::TrimRight(std::string_view(rest).substr(0, eq)),
                    xfp::TrimLeft(std::string_view(rest).substr(eq + 1)));
    return 0;
}

// Reads statements up to the '}' that closes node, calling itself for inner blocks. pos is shared
// by reference, so after an inner call the outer level resumes right behind that block's '}'. In
// "function f { if (x) { y; } }" the node of f gets a child "if (x) {", which in turn gets "y;".
int XfpCodec::ProcessScriptListDecl(XFPScriptNode* node, const std::string& text, std::size_t& pos, int depth)
{
    // Bounds the recursion, so deeply nested text ends in an error and not in a stack overflow.
    if (depth > kMaxNesting)
        return WriteError(kErrReaderInstruction, nullptr);
    enum class State { Normal, AfterSlash, Comment } state = State::Normal;
    std::string statement;
    while (true) {
        if (pos >= text.size() || text[pos] == '\0') {
            // A function or block still open at the end of the text lacks its '}'.
            return node != nullptr ? WriteError(kErrReaderInstruction, nullptr) : 0;
        }
        const char c = text[pos++];
        if (state == State::Comment) {
            if (IsLineEnd(c))
                state = State::Normal;
            continue;
        }
        if (state == State::AfterSlash) {
            state = State::Normal;
            if (c == '/') {
                // The first '/' was stored before it was known to open a comment, so it is taken
                // out again.
                statement.pop_back();
                state = State::Comment;
            } else {
                statement.push_back(c);   // taken as plain text, even ';', '{', '}' or a line end
            }
            continue;
        }
        if (IsLineEnd(c)) {
            // A line end becomes a blank, which keeps words on neighbouring lines apart.
            statement.push_back(' ');
            continue;
        }
        statement.push_back(c);
        if (c == '/') {
            state = State::AfterSlash;
        } else if (c == ';') {
            // Statements and declarations need an enclosing function; at the top level they are
            // errors.
            if (node == nullptr)
                return WriteError(kErrReaderInstruction, nullptr);
            const std::string trimmed = xfp::Trim(statement);
            if (IsParameterDeclaration(trimmed)) {
                if (const int rc = ProcessLocalDeclaration(*node, trimmed); rc < 0)
                    return rc;
            } else {
                node->InsertNewStatement(BCString(trimmed));
            }
            statement.clear();
        } else if (c == '{') {
            const std::string trimmed = xfp::Trim(statement);
            statement.clear();
            XFPScriptNode* inner = nullptr;
            if (xfp::Contains(trimmed, "function")) {
                const std::size_t gap = trimmed.find_first_of(" \t");
                if (gap == std::string::npos)
                    return WriteError(kErrReaderInstruction, nullptr);
                // From "function load {" this leaves "load {", and removing the brace and the
                // blanks gives the name "load".
                std::string name = trimmed.substr(gap + 1);
                name.pop_back();   // the '{'
                name = xfp::Trim(name);
                if (name.empty())
                    return WriteError(kErrReaderInstruction, nullptr);
                auto function = std::make_unique<XFPScriptNode>();
                function->SetStatement(BCString(name));
                // The pointer is taken before ownership moves, because the body is read into the
                // node after it has been registered. Functions are registered by name and not as
                // children of the enclosing node.
                inner = function.get();
                if (!InsertFunction(std::move(function)))
                    return WriteError(kErrReaderInstruction, nullptr);
            } else {
                if (node == nullptr)
                    return WriteError(kErrReaderInstruction, nullptr);
                // The child keeps its header text with the '{', which ExecuteStatement cuts off
                // when the statement runs.
                inner = node->InsertNewNode(BCString(trimmed));
            }
            if (const int rc = ProcessScriptListDecl(inner, text, pos, depth + 1); rc < 0)
                return rc;
        } else if (c == '}') {
            // A '}' at the top level closes nothing and is refused.
            if (node == nullptr)
                return WriteError(kErrReaderInstruction, nullptr);
            return 0;
        }
    }
}
