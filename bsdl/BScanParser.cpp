#include "bsdl/BScanParser.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>

#include "bsdl/BsdlText.h"
#include "bsdl/PinMapString.h"
#include "platform/system/OwnPath.h"

using bsdl::Statement;

namespace {

constexpr const char* kErrorListName = "ErrorList.txt";

// The folder of the running program, where its run-time files are installed.
std::string ProgramDirectory()
{
    const std::string exe = platform::OwnExecutablePath();
    return exe.empty() ? std::string() : std::filesystem::path(exe).parent_path().string();
}

// The catalogue message with its first "%d" replaced by the line and the
// second by the column; nothing else in it is taken for a conversion.
std::string FormatPosition(const std::string& message, std::uint64_t line, int column)
{
    std::string out;
    int used = 0;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '%' && i + 1 < message.size() && message[i + 1] == 'd' && used < 2) {
            out += used++ == 0 ? std::to_string(line) : std::to_string(column);
            ++i;
        } else if (message[i] == '%' && i + 1 < message.size() && message[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += message[i];
        }
    }
    return out;
}

// The text of the first string literal at or after from; false for none.
bool FirstLiteral(const std::string& text, std::size_t from, std::string& literal)
{
    const std::size_t open = text.find('"', from);
    if (open == std::string::npos)
        return false;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    literal = text.substr(open + 1, close - open - 1);
    return true;
}

// Where an attribute's value begins: after the "is" that follows its ':'.
std::size_t AttributeValueAt(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return std::string::npos;
    const std::size_t is = bsdl::FindWord(text, "is", colon + 1);
    return is == std::string::npos ? is : is + 2;
}

} // namespace

BPackagePinList::~BPackagePinList() = default;

const char* BPackagePinList::GetBallName(int index) const
{
    return index >= 0 && index < GetBallCount() ? m_balls[static_cast<std::size_t>(index)].c_str() : nullptr;
}

BScanParser::BScanParser() = default;

BScanParser::~BScanParser()
{
    CloseFile();
}

int BScanParser::SetDefaultDir(const char* dir)
{
    if (dir == nullptr || *dir == '\0') {
        m_defaultDir.clear();
        return 0;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return bsdl::kNoDirectory;
    m_defaultDir = dir;
    return 0;
}

void BScanParser::SetBSDLFilename(const char* fileName)
{
    if (fileName != nullptr && *fileName != '\0')
        m_fileName = fileName;
}

int BScanParser::SetBSCANBitArray(const unsigned char* levels, int count, const unsigned char* mask)
{
    const std::size_t n = levels != nullptr && count > 0 ? static_cast<std::size_t>(count) : 0;
    m_levels.assign(levels, levels + n);
    m_mask.assign(n, 0xFF);
    if (mask != nullptr)
        m_mask.assign(mask, mask + n);
    return 0;
}

int BScanParser::Initialize(const char* fileName, const char* defaultDir)
{
    if (const int r = SetDefaultDir(defaultDir); r < 0)
        return r;
    SetBSDLFilename(fileName);
    // The file is read once: the package pass walks it first, and the reading
    // walks it again from its start.
    bsdl::BsdlSource source;
    try {
        if (const int r = ReadPackageDB(m_fileName.c_str(), source); r < 0)
            return r;
    } catch (const std::exception&) {
        return bsdl::kNoPinMap; // out of memory
    }
    source.Rewind();
    m_source = std::move(source);
    if (const int r = Reset(); r < 0)
        return r;
    m_errors->SetDefaultDir(m_defaultDir.empty() ? ProgramDirectory().c_str() : m_defaultDir.c_str());
    return m_errors->Initialize(kErrorListName, bsdl::kMessageGroup);
}

int BScanParser::Reset()
{
    m_source.ResetLineNumber();
    m_errors = std::make_unique<ErrorHandler>();
    return 0;
}

void BScanParser::CloseFile()
{
    m_source.Close();
}

const CDifferentialPair* BScanParser::GetDifferentialPair(int index) const
{
    if (index < 0 || index >= GetDifferentialPairCount())
        return nullptr;
    return &m_pairs[static_cast<std::size_t>(index)];
}

int BScanParser::Read()
{
    if (!m_source.IsOpen())
        return bsdl::kCannotOpen;
    int r;
    m_problem.clear();
    m_problemLine = 0;
    try {
        r = ReadStatements();
    } catch (const std::exception&) {
        r = bsdl::kNoPinMap; // out of memory
    }
    if (r < 0 && m_errors != nullptr) {
        const std::string where = m_problem.empty() ? m_fileName : m_fileName + ": " + m_problem;
        ProcessException(r, bsdl::kMessageGroup, where.c_str());
    }
    return r;
}

int BScanParser::ReadStatements()
{
    Statement statement;
    if (const int r = m_source.NextStatement(statement); r < 0)
        return r;
    Statement rest;
    if (const int r = ReadEntity(statement, rest); r < 0)
        return r;
    if (!rest.text.empty()) {
        // The generic or port clause that shares the entity's statement.
        if (const int r = Dispatch(rest, rest.text); r != 0)
            return r > 0 ? RefuseTextAfterEnd() : r;
    }
    while (true) {
        if (const int r = m_source.NextStatement(statement); r < 0)
            return r;
        const int r = Dispatch(statement, statement.text);
        if (r != 0)
            return r > 0 ? RefuseTextAfterEnd() : r;
    }
}

// A file describes one entity: what follows its end (a second entity whose
// attributes could name the first, say) would otherwise go unread.
int BScanParser::RefuseTextAfterEnd()
{
    std::string_view text;
    if (m_source.TextAfterStatement(text) < 0)
        return 0;
    constexpr std::size_t kShown = 40;
    return Refuse(bsdl::kNotBsdl,
                  "text follows the end of the entity " + m_componentName + ": \"" +
                      std::string(text.substr(0, kShown)) + (text.size() > kShown ? "...\"" : "\""),
                  m_source.LineNumber());
}

// Reads one statement; 1 once the entity's end was read.
int BScanParser::Dispatch(const Statement& statement, const std::string& text)
{
    if (!text.empty() && text.front() == '"')
        return 0;
    const std::string word = bsdl::FirstWord(text);
    if (bsdl::EqualsNoCase(word, "generic"))
        return ReadGeneric(text);
    if (bsdl::EqualsNoCase(word, "port"))
        return ReadPort(text);
    if (bsdl::EqualsNoCase(word, "use"))
        return 0;
    if (bsdl::EqualsNoCase(word, "attribute"))
        return ReadAttribute(statement);
    if (bsdl::EqualsNoCase(word, "constant"))
        return ReadConstant(statement);
    if (bsdl::EqualsNoCase(word, "end"))
        return FinishEntity(text);
    m_problem = "no BSDL statement begins with \"" + text.substr(0, std::min<std::size_t>(text.size(), 40)) + "\"";
    return bsdl::kNotBsdl;
}

int BScanParser::ReadEntity(const Statement& statement, Statement& rest)
{
    const std::string& text = statement.text;
    std::size_t at = 0;
    if (!bsdl::EqualsNoCase(bsdl::FirstWord(text, &at), "entity"))
        return bsdl::kNotBsdl;
    std::size_t nameEnd = 0;
    const std::string name = bsdl::FirstWord(std::string_view(text).substr(at), &nameEnd);
    nameEnd += at;
    std::size_t isEnd = 0;
    if (name.empty() || !bsdl::EqualsNoCase(bsdl::FirstWord(std::string_view(text).substr(nameEnd), &isEnd), "is"))
        return bsdl::kNotBsdl;
    m_componentName = name;
    std::size_t start = nameEnd + isEnd;
    while (start < text.size() && bsdl::IsSpace(text[start]))
        ++start;
    rest.text = text.substr(start);
    for (const auto& [offset, comment] : statement.comments)
        if (offset >= start)
            rest.comments.emplace_back(offset - start, comment);
    return 0;
}

int BScanParser::EnsurePinMap()
{
    if (m_pinMap == nullptr)
        m_pinMap = std::make_unique<BScanPinMap>();
    return 0;
}

int BScanParser::ReadGeneric(const std::string& text)
{
    EnsurePinMap();
    const std::size_t at = bsdl::FindWord(text, "PHYSICAL_PIN_MAP");
    std::string literal;
    if (at != std::string::npos && FirstLiteral(text, at, literal))
        m_packageType = bsdl::LowerCopy(bsdl::Trim(literal));
    return 0;
}

int BScanParser::ReadPort(const std::string& text)
{
    EnsurePinMap();
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return bsdl::kNotBsdl;
    // The declarations are separated by ';' (the last one has none).
    const std::string_view list = std::string_view(text).substr(open + 1, close - open - 1);
    std::size_t start = 0;
    std::string declaration;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        declaration.assign(bsdl::Trim(list.substr(start, end - start)));
        if (!declaration.empty()) {
            if (const int r = CreatePort(declaration); r < 0)
                return r;
        } else if (end < list.size()) {
            return bsdl::kNotBsdl; // an empty declaration between two ';'
        }
        start = end + 1;
    }
    return 0;
}

int BScanParser::CreatePort(const std::string& declaration)
{
    EnsurePinMap();
    const std::size_t colon = declaration.find(':');
    if (colon == std::string::npos)
        return bsdl::kNotBsdl;
    const std::string names(bsdl::Trim(std::string_view(declaration).substr(0, colon)));
    const std::string_view after = std::string_view(declaration).substr(colon + 1);
    std::size_t modeEnd = 0;
    const std::string mode = bsdl::FirstWord(after, &modeEnd);
    const std::string_view type = bsdl::Trim(after.substr(modeEnd));
    if (names.empty() || mode.empty() || type.empty())
        return bsdl::kNotBsdl;
    if (bsdl::EqualsNoCase(mode, "inout"))
        m_pinMap->SetIOName(names.c_str());

    std::size_t typeEnd = 0;
    const std::string typeWord = bsdl::FirstWord(type, &typeEnd);
    const bool vector = bsdl::EqualsNoCase(typeWord, "bit_vector");
    long first = 0;
    long last = 0;
    if (vector) {
        // "(a to b)" or "(a downto b)"
        const std::string_view range = bsdl::Trim(type.substr(typeEnd));
        if (range.size() < 2 || range.front() != '(' || range.back() != ')')
            return bsdl::kNotBsdl;
        const std::string_view inner = range.substr(1, range.size() - 2);
        std::size_t e1 = 0;
        std::size_t e2 = 0;
        std::size_t e3 = 0;
        const std::string a = bsdl::FirstWord(inner, &e1);
        const std::string direction = bsdl::FirstWord(inner.substr(e1), &e2);
        const std::string b = bsdl::FirstWord(inner.substr(e1 + e2), &e3);
        const bool ascending = bsdl::EqualsNoCase(direction, "to");
        if ((!ascending && !bsdl::EqualsNoCase(direction, "downto")) || !bsdl::ParseCount(a, first) ||
            !bsdl::ParseCount(b, last) || !bsdl::Trim(inner.substr(e1 + e2 + e3)).empty() ||
            (ascending ? first > last : first < last))
            return bsdl::kNotBsdl;
    } else if (!bsdl::EqualsNoCase(typeWord, "bit") || !bsdl::Trim(type.substr(typeEnd)).empty()) {
        return bsdl::kNotBsdl;
    }

    std::vector<std::string> list;
    bsdl::SplitTopLevel(names, list);
    const long width = vector ? std::labs(last - first) + 1 : 1;
    // Every port element but a linkage one needs a pin of the pin map, and a
    // pin takes at least a byte of the file: more elements than bytes cannot
    // be a device, and would only cost memory.
    const long room = std::min<long>(bsdl::kMaxPorts, static_cast<long>(m_source.Size()));
    if (static_cast<long>(m_pinMap->GetNumberOfPins()) + width * static_cast<long>(list.size()) > room) {
        m_problem = "the port clause declares more port elements than the file could give pins";
        return bsdl::kNoPinMap;
    }
    for (const std::string& name : list) {
        if (name.empty() || !bsdl::IsLetter(name.front()) || bsdl::FirstWord(name) != name)
            return bsdl::kNotBsdl;
        DeclaredPort declared;
        declared.name = name;
        declared.vector = vector;
        declared.linkage = bsdl::EqualsNoCase(mode, "linkage");
        declared.low = std::min(first, last);
        declared.high = std::max(first, last);
        std::string key = bsdl::UpperCopy(name);
        if (!m_declared.emplace(key, declared).second)
            return Refuse(bsdl::kNotBsdl, "the port " + name + " is declared twice");
        m_declaredOrder.push_back(std::move(key));
        if (vector)
            m_pinMap->AddNewPorts(name.c_str(), mode.c_str(), static_cast<int>(first), static_cast<int>(last));
        else
            m_pinMap->AddNewPorts(name.c_str(), mode.c_str(), 1, true);
    }
    return 0;
}

int BScanParser::ReadConstant(const Statement& statement)
{
    const std::string& text = statement.text;
    const std::size_t assign = text.find(":=");
    if (assign == std::string::npos)
        return 0;
    const std::string_view header = std::string_view(text).substr(0, assign);
    std::size_t at = 0;
    bsdl::FirstWord(header, &at); // "constant"
    const std::string name = bsdl::FirstWord(header.substr(at));
    const std::size_t colon = header.find(':');
    const std::string type = colon == std::string::npos ? std::string() : bsdl::FirstWord(header.substr(colon + 1));
    if (bsdl::EqualsNoCase(type, "PIN_MAP_STRING")) {
        if (!bsdl::EqualsNoCase(name, m_pinMapName))
            return 0; // a package other than the one PHYSICAL_PIN_MAP selects
        return ReadBSCANPinMap(bsdl::StringValue(statement, assign + 2));
    }
    if (bsdl::EqualsNoCase(type, "BOUNDARY_REGISTER") || bsdl::EqualsNoCase(name, "BOUNDARY_REGISTER"))
        return ReadBSCANBoundaryRegister(statement, assign + 2);
    return 0;
}

int BScanParser::ReadAttribute(const Statement& statement)
{
    if (m_instructions == nullptr)
        m_instructions = std::make_unique<CInstrRegisterDesc>();
    const std::string& text = statement.text;
    std::size_t at = 0;
    bsdl::FirstWord(text, &at); // "attribute"
    const std::string name = bsdl::FirstWord(std::string_view(text).substr(at));
    const std::size_t valueAt = AttributeValueAt(text);
    if (valueAt == std::string::npos)
        return 0;
    const auto plain = [&text, valueAt] { return std::string(bsdl::Trim(std::string_view(text).substr(valueAt))); };
    const auto is = [&name](const char* attribute) { return bsdl::EqualsNoCase(name, attribute); };

    if (is("PIN_MAP_STRING"))
        return ReadBSCANPinMap(bsdl::StringValue(statement, valueAt));
    if (is("BOUNDARY_REGISTER"))
        return ReadBSCANBoundaryRegister(statement, valueAt);
    if (is("BOUNDARY_LENGTH"))
        return ReadBSCANBoundaryLength(plain());
    if (is("INSTRUCTION_LENGTH"))
        return ReadInstructionLength(plain());
    if (is("INSTRUCTION_OPCODE"))
        return ReadInstructionOpcode(bsdl::StringValue(statement, valueAt));
    if (is("INSTRUCTION_CAPTURE"))
        return ReadInstructionCapture(statement, valueAt);
    if (is("REGISTER_ACCESS")) {
        if (m_registers == nullptr)
            m_registers = std::make_unique<CRegisterAccessDesc>();
        return ReadRegisterAccess(bsdl::StringValue(statement, valueAt));
    }
    if (is("PORT_GROUPING"))
        return ReadPortGroupingAttribute(bsdl::StringValue(statement, valueAt));
    if (is("IDCODE_REGISTER")) {
        m_idcodeRegister.clear();
        for (char c : bsdl::StringValue(statement, valueAt))
            if (!bsdl::IsSpace(c))
                m_idcodeRegister += c;
        return 0;
    }
    return 0;
}

// A pin map that gives a pin to two ports, a port two entries, or a port
// more or fewer pins than it has elements would drive the wrong pins: it is
// refused.
int BScanParser::ReadBSCANPinMap(const std::string& value)
{
    if (m_pinMap == nullptr)
        return 0;
    std::string port;
    std::string pin;
    std::unordered_map<std::string, long> pinsOf;      // upper-case port name to its pins
    std::unordered_map<std::string, std::string> owner; // upper-case pin name to its port
    std::string fault;
    const int r = bsdl::ForEachPin(value, [&](std::string_view portName, int k, std::string_view pinName) {
        if (!fault.empty())
            return;
        port.assign(portName);
        pin.assign(pinName);
        const std::string key = bsdl::UpperCopy(port);
        if (m_declared.find(key) == m_declared.end()) {
            fault = "the pin map names the port " + port + ", which the entity does not declare";
            return;
        }
        if (k == 0 && pinsOf.count(key) != 0) {
            fault = "the pin map maps the port " + port + " twice";
            return;
        }
        ++pinsOf[key];
        const auto [held, added] = owner.emplace(bsdl::UpperCopy(pin), port);
        if (!added) {
            fault = "the pin map gives the pin " + pin + " to " +
                    (bsdl::EqualsNoCase(held->second, port) ? "the port " + port + " twice"
                                                            : "both " + held->second + " and " + port);
            return;
        }
        const int number = MapPinNametoPinNumber(pin.c_str());
        m_pinMap->SerialSetPinName(port.c_str(), k, pin.c_str());
        m_pinMap->SerialSetPinNumber(port.c_str(), k, number);
    });
    if (r < 0) {
        m_problem = "the pin map is not a list of ports with their pins";
        return r;
    }
    if (!fault.empty())
        return Refuse(bsdl::kBadValue, fault);
    for (const auto& [key, pins] : pinsOf) {
        const DeclaredPort& declared = m_declared.at(key);
        // A linkage bit (a supply) may stand for several pins: no cell drives them.
        const bool supply = declared.linkage && !declared.vector;
        if (pins != declared.Width() && !supply)
            return Refuse(bsdl::kBadValue, "the pin map gives the port " + declared.name + " " + std::to_string(pins) +
                                               (pins == 1 ? " pin" : " pins") + " for its " +
                                               std::to_string(declared.Width()) +
                                               (declared.Width() == 1 ? " element" : " elements"));
        m_mappedPorts.insert(key);
    }
    m_pinMapRead = true;
    return 0;
}

int BScanParser::ReadBSCANBoundaryLength(const std::string& value)
{
    if (m_pinMap == nullptr)
        return bsdl::kLengthBeforePorts;
    if (m_registerWithoutLength != 0)
        return Refuse(bsdl::kCannotOpen, "BOUNDARY_REGISTER stands before BOUNDARY_LENGTH", m_registerWithoutLength);
    long n = 0;
    if (!bsdl::ParseCount(value, n) || n == 0)
        return bsdl::kBadValue;
    // Each cell needs an entry of some ten bytes in the register: a length the
    // file cannot describe is refused before its table is made.
    if (n > bsdl::kMaxBoundaryLength || n > static_cast<long>(m_source.Size() / 8))
        return Refuse(bsdl::kBadValue, "BOUNDARY_LENGTH " + std::to_string(n) + " is more cells than the file can describe");
    return m_pinMap->AllocateBScanCellTable(static_cast<int>(n));
}

int BScanParser::ReadInstructionLength(const std::string& value)
{
    if (m_instructions == nullptr)
        return bsdl::kNoInstructionLength;
    long n = 0;
    if (!bsdl::ParseCount(value, n) || n == 0)
        return bsdl::kBadValue;
    m_instructions->SetInstructionLength(static_cast<int>(n));
    m_instructionLengthRead = true;
    return 0;
}

int BScanParser::ReadInstructionCapture(const Statement& statement, std::size_t valueAt)
{
    if (m_instructions == nullptr)
        return bsdl::kNoInstructionCapture;
    // Kept as written, with its quotation marks.
    const std::string plain(bsdl::Trim(std::string_view(statement.text).substr(valueAt)));
    const std::string capture = !plain.empty() && plain.front() == '"'
                                    ? "\"" + bsdl::StringValue(statement, valueAt) + "\""
                                    : plain;
    m_instructions->SetInstructionCapture(capture.c_str());
    return 0;
}

namespace {

// Reads "NAME (a, b), NAME2 (c)" lists, the shape that INSTRUCTION_OPCODE and
// REGISTER_ACCESS share: 0, kBadValue for an empty name, or the attribute's
// own code for any other fault.
template <class Add>
int ReadNamedLists(const std::string& value, int code, Add&& add)
{
    std::size_t i = 0;
    std::vector<std::string> items;
    while (true) {
        while (i < value.size() && bsdl::IsSpace(value[i]))
            ++i;
        if (i >= value.size())
            return 0;
        const std::size_t open = value.find('(', i);
        if (open == std::string::npos)
            return code;
        const std::size_t close = value.find(')', open);
        if (close == std::string::npos)
            return code;
        const std::string name(bsdl::Trim(std::string_view(value).substr(i, open - i)));
        if (name.empty())
            return bsdl::kBadValue;
        if (bsdl::HasSpace(name) || name.find(',') != std::string::npos)
            return code;
        bsdl::SplitTopLevel(value.substr(open + 1, close - open - 1), items);
        for (const std::string& item : items)
            if (item.empty() || bsdl::HasSpace(item))
                return code;
        add(name, items);
        i = close + 1;
        while (i < value.size() && bsdl::IsSpace(value[i]))
            ++i;
        if (i < value.size() && value[i] != ',')
            return code;
        ++i;
    }
}

} // namespace

int BScanParser::ReadInstructionOpcode(const std::string& value)
{
    m_opcodeLine = m_source.LineNumber();
    return ReadNamedLists(value, bsdl::kBadOpcode, [this](const std::string& name, const std::vector<std::string>& items) {
        CInstrOpcode record;
        record.SetInstruction(name.c_str());
        for (const std::string& opcode : items)
            record.AddOpcode(opcode.c_str());
        m_instructions->AddInstructionOpcode(record);
    });
}

int BScanParser::ReadRegisterAccess(const std::string& value)
{
    return ReadNamedLists(value, bsdl::kBadRegisterAccess,
                          [this](const std::string& name, const std::vector<std::string>& items) {
                              CRegister record;
                              record.SetRegisterName(name.c_str());
                              for (const std::string& instruction : items)
                                  record.AddRegisterAssociation(instruction.c_str());
                              m_registers->AddRegister(record);
                          });
}

int BScanParser::ReadPortGroupingAttribute(const std::string& value)
{
    std::vector<std::string> groups;
    bsdl::SplitTopLevel(value, groups);
    std::vector<std::string> pairs;
    std::vector<std::string> legs;
    for (const std::string& group : groups) {
        const std::size_t open = group.find('(');
        const std::size_t close = group.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open || close + 1 != group.size())
            return bsdl::kCannotOpen;
        const std::string kind(bsdl::Trim(std::string_view(group).substr(0, open)));
        if (!bsdl::EqualsNoCase(kind, "Differential_Voltage") && !bsdl::EqualsNoCase(kind, "Differential_Current"))
            return bsdl::kCannotOpen;
        bsdl::SplitTopLevel(group.substr(open + 1, close - open - 1), pairs);
        for (const std::string& pair : pairs) {
            if (pair.size() < 2 || pair.front() != '(' || pair.back() != ')')
                return bsdl::kCannotOpen;
            bsdl::SplitTopLevel(pair.substr(1, pair.size() - 2), legs);
            if (legs.size() != 2 || legs[0].empty() || legs[1].empty())
                return bsdl::kCannotOpen;
            if (BPinNode* port = ElementPort(legs[0]))
                port->SetPositive(true);
            if (BPinNode* port = ElementPort(legs[1]))
                port->SetNegative(true);
            CDifferentialPair record;
            record.SetPositiveElement(legs[0].c_str());
            record.SetNegativeElement(legs[1].c_str());
            m_pairs.push_back(record);
        }
    }
    return m_pairs.empty() ? bsdl::kCannotOpen : 0;
}

int BScanParser::VectorPlace(const std::string& portName, int index) const
{
    auto it = m_declared.find(bsdl::UpperCopy(portName));
    return it == m_declared.end() || !it->second.vector ? index : index - static_cast<int>(it->second.low);
}

std::string BScanParser::PortReferenceFault(std::string_view name, bool indexed, long index) const
{
    const auto it = m_declared.find(bsdl::UpperCopy(name));
    if (it == m_declared.end())
        return "names the port " + std::string(name) + ", which the entity does not declare";
    const DeclaredPort& port = it->second;
    if (indexed && !port.vector)
        return "names " + std::string(name) + "(" + std::to_string(index) + ") of the bit port " + port.name;
    if (indexed && (index < port.low || index > port.high))
        return "names " + std::string(name) + "(" + std::to_string(index) + "), outside " + port.name + "(" +
               std::to_string(port.low) + " to " + std::to_string(port.high) + ")";
    if (!indexed && port.vector)
        return "names the bit_vector " + port.name + " without an element";
    return std::string();
}

int BScanParser::Refuse(int code, std::string problem, std::uint64_t line)
{
    m_problem = std::move(problem);
    m_problemLine = line;
    return code;
}

// What no statement alone can show: the end names the entity, and the file
// gave the lengths, the register, the opcodes and every port's pins.
int BScanParser::FinishEntity(const std::string& endText)
{
    std::size_t at = 0;
    bsdl::FirstWord(endText, &at); // "end"
    std::string rest = endText.substr(at);
    std::string name = bsdl::FirstWord(rest, &at);
    if (bsdl::EqualsNoCase(name, "entity"))
        name = bsdl::FirstWord(rest.substr(at));
    if (!name.empty() && !bsdl::EqualsNoCase(name, m_componentName))
        return Refuse(bsdl::kNotBsdl, "the entity " + m_componentName + " ends as " + name);
    if (m_pinMap == nullptr || m_pinMap->GetBScanLength() == 0)
        return m_registerWithoutLength != 0
                   ? Refuse(bsdl::kCannotOpen, "the file has no BOUNDARY_LENGTH for its BOUNDARY_REGISTER",
                            m_registerWithoutLength)
                   : Refuse(bsdl::kBadValue, "the file has no BOUNDARY_LENGTH");
    if (!m_registerRead)
        return Refuse(bsdl::kBadValue, "the file has no BOUNDARY_REGISTER");
    if (!m_instructionLengthRead)
        return Refuse(bsdl::kNoInstructionLength, "the file has no INSTRUCTION_LENGTH");
    const int irLength = m_instructions->GetInstructionLength();
    for (int i = 0; i < m_instructions->GetInstructionOpcodeCount(); ++i) {
        const CInstrOpcode* record = m_instructions->GetInstructionOpcode(i);
        for (int j = 0; j < record->GetOpcodeCount(); ++j) {
            const std::string opcode = record->GetOpcode(j);
            const bool bits = opcode.find_first_not_of("01Xx") == std::string::npos;
            if (!bits || static_cast<long>(opcode.size()) != irLength)
                return Refuse(bsdl::kBadOpcode,
                              "the opcode " + opcode + " of " + record->GetInstruction() +
                                  (bits ? " is not " + std::to_string(irLength) + " bits long"
                                        : " holds a character other than 0, 1 and X"),
                              m_opcodeLine);
        }
    }
    if (m_pinMapRead) {
        for (const std::string& key : m_declaredOrder) {
            const DeclaredPort& port = m_declared.at(key);
            if (!port.linkage && m_mappedPorts.count(key) == 0)
                return Refuse(bsdl::kBadValue, "the pin map " + m_pinMapName + " gives the port " + port.name + " no pin");
        }
    }
    return 1;
}

// The port a grouping element names: a port, or an element NAME(i) of one.
BPinNode* BScanParser::ElementPort(const std::string& element)
{
    if (m_pinMap == nullptr)
        return nullptr;
    const std::size_t open = element.find('(');
    long index = 0;
    if (open != std::string::npos && element.back() == ')' &&
        bsdl::ParseCount(bsdl::Trim(std::string_view(element).substr(open + 1, element.size() - open - 2)), index)) {
        const std::string name(bsdl::Trim(std::string_view(element).substr(0, open)));
        return m_pinMap->GetPort(name.c_str(), VectorPlace(name, static_cast<int>(index)));
    }
    return m_pinMap->GetPortwName(element.c_str());
}

int BScanParser::ProcessException(int number, int group, const char* text)
{
    if (m_errors == nullptr)
        return bsdl::kCannotOpen;
    std::string built = "\n";
    if (text != nullptr)
        built += std::string(text) + "\n";
    const auto n = static_cast<unsigned short>(number);
    const auto g = static_cast<unsigned short>(group);
    if (ErrorElement* definition = m_errors->GetErrorElement(n, g)) {
        const char* message = definition->GetErrorMessage();
        built += FormatPosition(message != nullptr ? message : "", Line(), 0);
        m_errors->SetErrorOccured(built.c_str(), n, g);
        return definition->flag;
    }
    built += FormatPosition("XML Parser Error At Line %d, Column %d.", Line(), 0);
    m_errors->SetErrorOccured(built.c_str(), n, g);
    return bsdl::kCannotOpen;
}
