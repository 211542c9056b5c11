#include "bsdl/BsjWriter.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "base/FileDoor.h"
#include "base/WholeFile.h"
#include "bsdl/BsdlSource.h"
#include "bsdl/BsdlText.h"
#include "bsdl/BsjPackages.h"
#include "platform/system/ConsoleKey.h"
#include "platform/filewriter/AtomicFile.h"

// The writer reads a strict, line-oriented subset of BSDL: one port
// declaration per line, a pin-map entry "NAME:" per port, and the boundary
// register listed from its highest cell down to 0, one cell per line.

namespace bsj {
namespace {

constexpr int kFailed = -1;
constexpr int kNotSet = -2;
constexpr std::size_t kMaxName = 19; // the longest port or pin name of a block

enum Mode { kLinkage = 0, kIn = 1, kOut = 2, kInout = 3, kBuffer = 4 };

struct PinEntry {
    std::string name; // the pin number or ball name
    int kind = -1;    // N of the input cell's type BC_N
    int code = kNotSet;
    int in = kNotSet;
    int out = kNotSet;
    int control = kNotSet;
};

struct PortEntry {
    std::string name;
    int mode = -1;
    int vector = -1;
    int low = 0;
    int width = 0;
    std::vector<PinEntry> pins;
};

struct Pos {
    std::size_t line = 0;
    std::size_t col = 0;
};

std::string Format(const char* format, const std::string& a)
{
    const int n = std::snprintf(nullptr, 0, format, a.c_str());
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, a.c_str());
    return out;
}

std::string Format(const char* format, int a)
{
    const int n = std::snprintf(nullptr, 0, format, a);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, a);
    return out;
}

// "\n" as the block and the log write it to disk.
std::string CrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string Right(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string Cell(int number)
{
    return number == kNotSet ? std::string(6, ' ') : Right(std::to_string(number), 6);
}

// The text with a 0 put between its leading letters and its digits (A1 gives
// A01, 7 gives 07).
std::string WithZero(const std::string& name)
{
    std::size_t i = 0;
    while (i < name.size() && bsdl::IsLetter(name[i]))
        ++i;
    return name.substr(0, i) + "0" + name.substr(i);
}

// The first decimal number in text; false when it holds none.
bool FirstNumber(const std::string& text, long& value)
{
    std::size_t i = 0;
    while (i < text.size() && !bsdl::IsDigit(text[i]))
        ++i;
    if (i == text.size())
        return false;
    value = 0;
    for (; i < text.size() && bsdl::IsDigit(text[i]); ++i)
        if (value < 100000000)
            value = value * 10 + (text[i] - '0');
    return true;
}

long LeadingNumber(const std::string& text)
{
    long value = 0;
    for (std::size_t i = 0; i < text.size() && bsdl::IsDigit(text[i]); ++i)
        if (value < 100000000)
            value = value * 10 + (text[i] - '0');
    return value;
}

class Run {
public:
    Run(std::string bsdlPath, std::string logPath) : m_path(std::move(bsdlPath)), m_log(std::move(logPath)) {}

    // The whole block in block, or kFailed.
    int Execute(std::string& block);

private:
    bool Load();
    int Fail(const std::string& message);
    int FailAtLine(const std::string& message);

    char At(const Pos& p) const;
    void Advance(Pos& p) const;
    void NextLine(Pos& p) const { ++p.line, p.col = 0; }
    bool SeekLine(const char* key, std::size_t from, std::size_t& line) const;
    bool SeekText(const char* key, Pos& p) const;
    char ReadName(Pos& p, std::string& name) const;
    bool SeekAttribute(const char* key, std::size_t from, Pos& p) const;
    long ReadNumber(Pos& p) const;

    int CellNumberFlag();
    int ReadPackage();
    int ReadPortStatement();
    int CountPorts(Pos p, int& count);
    int ParsePorts(Pos p);
    int ReadDeclarationType(Pos& p, PortEntry& shape, std::string& mode);
    int CheckPorts();
    int ReadPinMap();
    int ReadPortPins(std::size_t mapLine, PortEntry& port, long& given);
    int ReadScanLength();
    int ReadBoundaryRegister();
    int RecordCell(const std::string& type, const std::string& function, const std::string& portName, long bit,
                   int number, int control);
    std::string WriteBlock();
    const PinEntry* FindPin(const std::string& name, const PortEntry** port, int* bit) const;

    std::string m_path;
    std::string m_log;
    std::vector<std::string> m_raw;   // the lines as stored
    std::vector<std::string> m_lines; // the lines without their comments
    std::size_t m_lineNo = 0;         // the line last read, from 1

    std::string m_package;
    std::string m_kind;
    long m_packagePins = 0;
    std::vector<PortEntry> m_ports;
    long m_scanLength = 0;
    long m_totalPins = 0;
    bool m_cellFlag = false;
    int m_direction = 0;
    std::size_t m_packageEnd = 0; // the line where the package name ends
    std::size_t m_afterPorts = 0;
    std::size_t m_mapLine = 0;
};

// The error goes to the end of the caller's log, which is not written when
// it is a file in use (the BSDL file itself, a settings file).
void AppendToLog(const std::string& log, const std::string& text)
{
    if (log.empty())
        return;
    if (std::FILE* f = bkit::OpenForWriting(log, "ab", bkit::WritePermit::Log(""))) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

int Run::Fail(const std::string& message)
{
    AppendToLog(m_log, CrLf("\nError BSDL File: " + message + "\n"));
    return kFailed;
}

int Run::FailAtLine(const std::string& message)
{
    AppendToLog(m_log, CrLf("\nError BSDL File Line " + std::to_string(m_lineNo) + ": " + message + "\n"));
    return kFailed;
}

bool Run::Load()
{
    std::string text;
    if (bkit::ReadRegularFile(m_path, text, bsdl::BsdlSource::kMaxFileSize) != bkit::WholeFile::kRead)
        return false;
    bkit::ForEachLine(text, [&](std::string_view line) {
        const std::size_t comment = line.find("--");
        m_lines.emplace_back(comment == std::string_view::npos ? line : line.substr(0, comment));
        m_raw.emplace_back(line);
    });
    return true;
}

// '\n' at the end of a line, '\0' past the last line.
char Run::At(const Pos& p) const
{
    if (p.line >= m_lines.size())
        return '\0';
    const std::string& line = m_lines[p.line];
    return p.col < line.size() ? line[p.col] : '\n';
}

void Run::Advance(Pos& p) const
{
    if (p.line >= m_lines.size())
        return;
    if (p.col < m_lines[p.line].size())
        ++p.col;
    else
        NextLine(p);
}

bool Run::SeekLine(const char* key, std::size_t from, std::size_t& line) const
{
    for (std::size_t i = from; i < m_lines.size(); ++i)
        if (m_lines[i].find(key) != std::string::npos) {
            line = i;
            return true;
        }
    return false;
}

// Moves p behind the next occurrence of key, on its line or a later one.
bool Run::SeekText(const char* key, Pos& p) const
{
    while (p.line < m_lines.size()) {
        const std::size_t at = m_lines[p.line].find(key, p.col);
        if (at != std::string::npos) {
            p.col = at + std::string_view(key).size();
            return true;
        }
        NextLine(p);
    }
    return false;
}

// Reads a name up to the next ',', ')', '&' or ';' with its blanks and
// quotation marks dropped, and returns that character, at which p is left
// ('\0' at the end of the file). Where the line ends or holds an '&', the
// name goes on on the next line.
char Run::ReadName(Pos& p, std::string& name) const
{
    name.clear();
    while (true) {
        const char c = At(p);
        if (c == '\0' || c == ',' || c == ')' || c == ';')
            return c;
        if (c == '\n' || c == '&') {
            NextLine(p);
            continue;
        }
        Advance(p);
        if (!IsBlank(c) && c != '"')
            name += c;
    }
}

// Files of the M5 and MV families number their cells their own way when
// they conform to the 1990 standard; they must then carry the VUREVURE mark.
int Run::CellNumberFlag()
{
    const std::size_t slash = m_path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    if (file.size() < 2 || bsdl::UpperAscii(file[0]) != 'M' ||
        (bsdl::UpperAscii(file[1]) != 'V' && file[1] != '5'))
        return 0;
    bool vurevure = false;
    for (const std::string& line : m_raw) {
        if (line.find("STD_1149_1_1990") != std::string::npos)
            m_cellFlag = true;
        if (line.find("AMD_CELLS") != std::string::npos)
            return Fail(Format("Incorrect comment \"%s\"\n", line.substr(0, line.find(';'))));
        if (line.find("VUREVURE") != std::string::npos) {
            vurevure = true;
            break;
        }
        if (line.find("PIN_MAP_STRING") != std::string::npos)
            break;
    }
    if (m_cellFlag && !vurevure)
        return Fail("VUREVURE comment missing or incorrect.\n");
    return 0;
}

int Run::ReadPackage()
{
    std::size_t line = 0;
    if (!SeekLine("PHYSICAL_PIN_MAP", 0, line))
        return Fail("no PHYSICAL_PIN_MAP.\n");
    m_lineNo = line + 1;
    Pos p{line, 0};
    if (!SeekText("\"", p))
        return Fail("no PHYSICAL_PIN_MAP.\n");
    for (char c = At(p); c != '"'; c = At(p)) {
        if (c == '\0')
            return Fail("no PHYSICAL_PIN_MAP.\n");
        if (c != '\n' && !IsBlank(c))
            m_package += c;
        Advance(p);
    }
    m_packageEnd = p.line;
    std::string letters;
    for (std::size_t i = 0; i < m_package.size() && letters.size() < 10 && bsdl::IsLetter(m_package[i]); ++i)
        letters += bsdl::UpperAscii(m_package[i]);
    const std::size_t bga = letters.find("BGA");
    m_kind = bga == std::string::npos ? letters : letters.substr(bga);
    if (!FirstNumber(m_package, m_packagePins))
        return Fail(Format("PHYSICAL_PIN_MAP \"%s\" names no pin count.\n", m_package));
    std::printf("Found PHYSICAL_PIN_MAP: \"%s\"\n", m_package.c_str());
    std::fflush(stdout);
    return 0;
}

// Counts the names of the port list and checks that every declaration line
// but the last ends with ';'.
int Run::CountPorts(Pos p, int& count)
{
    count = 0;
    int level = 0;
    bool unterminated = false; // a line with text but no ';' was met
    while (p.line < m_lines.size()) {
        m_lineNo = p.line + 1;
        const std::string& line = m_lines[p.line];
        const std::size_t semi = line.find(';', p.col);
        const std::size_t mark = line.find_first_of(":,()", p.col);
        if (semi != std::string::npos && (mark == std::string::npos || semi < mark)) {
            NextLine(p);
            continue;
        }
        while (true) {
            std::size_t at = line.find(',', p.col);
            if (at == std::string::npos)
                at = line.find(':', p.col);
            if (at == std::string::npos)
                at = line.find('(', p.col);
            if (at == std::string::npos)
                at = line.find(')', p.col);
            if (at == std::string::npos) {
                const std::string rest = line.substr(std::min(p.col, line.size()));
                const bool text = rest.find_first_not_of(" \t\r") != std::string::npos;
                if (text && rest.find(';') == std::string::npos)
                    unterminated = true;
                break;
            }
            const char c = line[at];
            p.col = at + 1;
            if (c == ',' || c == ':') {
                if (unterminated)
                    return FailAtLine("missing a semicolon in the port statement\n");
                ++count;
            } else if (c == '(') {
                if (line.find(')', at + 1) == std::string::npos)
                    return FailAtLine("Left paren without matching Right paren.  Bye!");
                ++level;
            } else if (level > 0) {
                --level;
            } else {
                m_afterPorts = p.line;
                return 0;
            }
        }
        NextLine(p);
    }
    return Fail("process_port_statement(): Reached end of file!\n");
}

// The mode and type behind a declaration's ':'.
int Run::ReadDeclarationType(Pos& p, PortEntry& shape, std::string& mode)
{
    const std::string& line = m_lines[p.line];
    const auto word = [&](std::size_t& i) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        return line.substr(start, i - start);
    };
    std::size_t i = p.col;
    mode = word(i);
    static constexpr const char* kModes[] = {"linkage", "in", "out", "inout", "buffer"};
    shape.mode = -1;
    for (int m = 0; m < 5; ++m)
        if (bsdl::EqualsNoCase(mode, kModes[m]))
            shape.mode = m;
    if (shape.mode < 0)
        return FailAtLine(Format("invalid Mode \"%s\" in port statement! Bye...\n", mode));

    const std::string type = word(i);
    if (type == "bit" || type == "bit;") {
        shape.vector = 0;
        shape.width = 1;
        shape.low = 0;
        return 0;
    }
    const std::size_t paren = type.find('(');
    const std::string cut = type.substr(0, paren);
    if (cut != "bit_vector")
        return FailAtLine(Format("\"%s\" in port statement S/B \"bit_vector\".  Bye!\n", cut));
    shape.vector = 1;
    Pos r{p.line, i - type.size() + cut.size()};
    if (!SeekText("(", r))
        return kFailed;
    std::string range;
    for (char c = At(r); c != ')' && c != '\0' && c != ';'; c = At(r)) {
        range += c == '\n' ? ' ' : c;
        Advance(r);
    }
    std::size_t k = 0;
    const auto token = [&]() {
        while (k < range.size() && IsBlank(range[k]))
            ++k;
        const std::size_t start = k;
        while (k < range.size() && !IsBlank(range[k]))
            ++k;
        return range.substr(start, k - start);
    };
    long low = 0;
    long high = 0;
    const std::string a = token();
    const std::string to = token();
    const std::string b = token();
    if (!bsdl::ParseCount(a, low) || to != "to" || !bsdl::ParseCount(b, high) || !token().empty())
        return kFailed;
    shape.low = static_cast<int>(low);
    shape.width = static_cast<int>(std::labs(high - low) + 1);
    if (shape.width > (1 << 20))
        return kFailed;
    return 0;
}

int Run::ParsePorts(Pos p)
{
    std::vector<std::size_t> pending; // the names of the declaration read so far
    for (std::size_t index = 0; index < m_ports.size(); ++index) {
        while (true) {
            const char c = At(p);
            m_lineNo = p.line + 1;
            if (IsBlank(c)) {
                Advance(p);
            } else if (c == '\n' || c == ';') {
                NextLine(p);
            } else if (c == '\0') {
                return Fail("process_port_statement(): Reached end of file!\n");
            } else if (c == ')') {
                return 0;
            } else if (c == ',' || c == ':') {
                return FailAtLine(Format("empty port name for port[%d].  Bye!\n", static_cast<int>(index)));
            } else if (!bsdl::IsLetter(c) && !bsdl::IsDigit(c)) {
                return kFailed;
            } else {
                break;
            }
        }
        const std::string& line = m_lines[p.line];
        const std::size_t end = line.find_first_of(",:", p.col);
        if (end == std::string::npos)
            return kFailed;
        std::string name;
        for (std::size_t i = p.col; i < end; ++i)
            if (!IsBlank(line[i]) && line[i] != '"')
                name += line[i];
        if (name.size() > kMaxName)
            return FailAtLine(Format("port name \"%s\" is longer than 19 characters.\n", name));
        m_ports[index].name = name;
        pending.push_back(index);
        p.col = end + 1;
        if (line[end] == ',')
            continue;

        PortEntry shape;
        std::string mode;
        if (ReadDeclarationType(p, shape, mode) < 0)
            return kFailed;
        for (std::size_t n : pending) {
            PortEntry& port = m_ports[n];
            static constexpr const char* kTap[] = {"TMS", "TCK", "TDI", "TDO"};
            bool tap = false;
            for (const char* t : kTap)
                tap = tap || bsdl::EqualsNoCase(port.name, t);
            if (m_scanLength == 1 && shape.mode != kLinkage && !tap)
                return FailAtLine(Format("invalid Mode \"%s\" in port statement for non-BS device! Bye...\n", mode));
            port.mode = shape.mode;
            port.vector = shape.vector;
            port.low = shape.low;
            port.width = shape.width;
            port.pins.assign(static_cast<std::size_t>(shape.width), PinEntry());
        }
        pending.clear();
        NextLine(p); // every declaration ends its line
    }
    return 0;
}

int Run::ReadPortStatement()
{
    std::size_t line = 0;
    if (!SeekLine("port", m_packageEnd + 1, line))
        return Fail("process_port_statement(): Reached end of file!\n");
    Pos p{line, 0};
    if (!SeekText("(", p))
        return Fail("process_port_statement(): Reached end of file!\n");
    int count = 0;
    if (CountPorts(p, count) < 0)
        return kFailed;
    if (ReadScanLength() < 0)
        return kFailed;
    try {
        m_ports.assign(static_cast<std::size_t>(count), PortEntry());
    } catch (const std::bad_alloc&) {
        return Fail(Format("Unable to allocate pin_array[%d]\n", count));
    }
    return ParsePorts(p);
}

int Run::CheckPorts()
{
    m_totalPins = 0;
    for (const PortEntry& port : m_ports)
        m_totalPins += port.width;
    if (m_totalPins != m_packagePins)
        return Fail(Format("expected %d pins from PHYSICAL_PIN_MAP.\n", static_cast<int>(m_packagePins)));
    for (std::size_t i = 0; i < m_ports.size(); ++i)
        for (std::size_t j = i + 1; j < m_ports.size(); ++j)
            if (bsdl::EqualsNoCase(m_ports[i].name, m_ports[j].name)) {
                char text[64];
                std::snprintf(text, sizeof text, "Port %d and Port %d share PinID ", static_cast<int>(i),
                              static_cast<int>(j));
                return Fail(std::string(text) + "\"" + m_ports[i].name + "\" -- Bye!\n");
            }
    return 0;
}

// Where port's entry stands: a line that holds the name (exact case) and a
// ':' behind it, the name also being a word of the line's quoted text.
int Run::ReadPortPins(std::size_t mapLine, PortEntry& port, long& given)
{
    Pos p{mapLine, 0};
    bool found = false;
    for (; p.line < m_lines.size() && !found; ++p.line) {
        m_lineNo = p.line + 1;
        const std::string& line = m_lines[p.line];
        const std::size_t quote = line.find('"');
        bool isWord = false;
        if (quote != std::string::npos) {
            std::size_t i = quote + 1;
            while (i < line.size() && !isWord) {
                while (i < line.size() && (IsBlank(line[i]) || line[i] == ':' || line[i] == ','))
                    ++i;
                const std::size_t start = i;
                while (i < line.size() && !IsBlank(line[i]) && line[i] != ':' && line[i] != ',')
                    ++i;
                isWord = bsdl::EqualsNoCase(std::string_view(line).substr(start, i - start), port.name);
            }
        }
        for (std::size_t at = line.find(port.name); isWord && at != std::string::npos;
             at = line.find(port.name, at + 1)) {
            if (at > 0 && bsdl::IsWordChar(line[at - 1]))
                continue;
            std::size_t i = at + port.name.size();
            while (i < line.size() && IsBlank(line[i]))
                ++i;
            if (i < line.size() && line[i] == ':') {
                p.col = i + 1;
                found = true;
                break;
            }
        }
        if (!found && line.find(';') != std::string::npos)
            return kFailed;
        if (found)
            break;
    }
    if (!found)
        return kFailed;

    static constexpr const char* kTapIn[] = {"tms", "tdi", "tck", "enableb", "trst"};
    for (const char* t : kTapIn)
        if (bsdl::EqualsNoCase(port.name, t) && !port.pins.empty())
            port.pins[0].code = 116;
    if (bsdl::EqualsNoCase(port.name, "tdo") && !port.pins.empty())
        port.pins[0].code = 117;

    if (port.vector == 1 && !SeekText("(", p))
        return kFailed;
    std::size_t k = 0;
    std::string name;
    while (true) {
        const char end = ReadName(p, name);
        if (end == '\0' || (end == ';' && name.empty()))
            return kFailed;
        if (!name.empty()) {
            if (name.size() > kMaxName || k >= port.pins.size())
                return kFailed;
            if (m_kind != "BGA" && LeadingNumber(name) > m_packagePins)
                return kFailed;
            port.pins[k++].name = name;
            ++given;
        }
        if (port.vector != 1 ? !name.empty() : end == ')')
            break;
        if (end == ';')
            return kFailed;
        Advance(p); // past the ',' or ')'
    }
    return k == port.pins.size() ? 0 : kFailed;
}

int Run::ReadPinMap()
{
    if (!SeekLine("PIN_MAP_STRING", m_afterPorts, m_mapLine))
        return kFailed;
    long given = 0;
    for (PortEntry& port : m_ports)
        if (ReadPortPins(m_mapLine, port, given) < 0)
            return kFailed;
    if (given != m_totalPins)
        return kFailed;

    std::vector<std::pair<const PortEntry*, std::size_t>> pins;
    for (const PortEntry& port : m_ports)
        for (std::size_t b = 0; b < port.pins.size(); ++b)
            pins.emplace_back(&port, b);
    for (std::size_t i = 0; i < pins.size(); ++i)
        for (std::size_t j = i + 1; j < pins.size(); ++j) {
            const std::string& a = pins[i].first->pins[pins[i].second].name;
            if (!bsdl::EqualsNoCase(a, pins[j].first->pins[pins[j].second].name))
                continue;
            return Fail("Both " + pins[i].first->name + "[" + std::to_string(pins[i].second) + "] and " +
                        pins[j].first->name + "[" + std::to_string(pins[j].second) + "] are \"" + a + "\" -- Bye!\n");
        }
    return 0;
}

// Moves p behind the "entity" and the "is" that follow the next line that
// holds key, from line from on.
bool Run::SeekAttribute(const char* key, std::size_t from, Pos& p) const
{
    std::size_t line = 0;
    if (!SeekLine(key, from, line))
        return false;
    p = Pos{line, m_lines[line].find(key) + std::string_view(key).size()};
    return SeekText("entity", p) && SeekText("is", p);
}

// The next decimal number from p on, across lines; -1 at the end of the file.
long Run::ReadNumber(Pos& p) const
{
    while (At(p) != '\0' && !bsdl::IsDigit(At(p)))
        Advance(p);
    if (At(p) == '\0')
        return -1;
    long number = 0;
    for (; bsdl::IsDigit(At(p)); Advance(p))
        if (number < 100000000)
            number = number * 10 + (At(p) - '0');
    return number;
}

int Run::ReadScanLength()
{
    Pos p;
    if (!SeekAttribute("BOUNDARY_LENGTH", m_afterPorts, p))
        return kFailed;
    m_scanLength = ReadNumber(p);
    return m_scanLength < 0 ? kFailed : 0;
}

bool Fits(const std::string& type, const std::string& function)
{
    const auto any = [&](std::initializer_list<const char*> allowed) {
        for (const char* f : allowed)
            if (bsdl::EqualsNoCase(function, f))
                return true;
        return false;
    };
    if (bsdl::EqualsNoCase(type, "bc_1") || bsdl::EqualsNoCase(type, "bc_2"))
        return any({"input", "output2", "output3", "internal", "control"});
    if (bsdl::EqualsNoCase(type, "bc_3"))
        return any({"input", "internal"});
    if (bsdl::EqualsNoCase(type, "bc_4"))
        return any({"input", "clock", "internal", "OBSERVE_ONLY"});
    if (bsdl::EqualsNoCase(type, "bc_5"))
        return any({"input", "control"});
    if (bsdl::EqualsNoCase(type, "bc_6"))
        return any({"bidir_in", "bidir_out"});
    return true;
}

int Run::RecordCell(const std::string& type, const std::string& function, const std::string& portName, long bit,
                    int number, int control)
{
    const std::size_t underscore = type.find('_');
    const int kind = underscore == std::string::npos ? 0 : static_cast<int>(LeadingNumber(type.substr(underscore + 1)));
    const auto is = [&](const char* f) { return bsdl::EqualsNoCase(function, f); };
    for (PortEntry& port : m_ports) {
        if (!bsdl::EqualsNoCase(port.name, portName))
            continue;
        if (!Fits(type, function))
            return FailAtLine("\"" + function + "\" is illegal for " + type + ".");
        const long b = bit - port.low;
        if (b < 0 || b >= static_cast<long>(port.pins.size()))
            continue;
        PinEntry& pin = port.pins[static_cast<std::size_t>(b)];
        if (control != kNotSet)
            pin.control = control;
        const bool cName = !port.name.empty() && bsdl::UpperAscii(port.name[0]) == 'C';
        if (is("input") || is("clock") || is("observe_only")) {
            pin.in = number;
            pin.kind = kind;
            if (port.mode == kIn) {
                if (kind == 1 || kind == 2)
                    pin.code = cName ? 113 : 110;
                else if (kind == 4)
                    pin.code = m_cellFlag ? (cName ? 122 : 121) : (cName ? 113 : 110);
                if (m_cellFlag && m_direction != 0)
                    pin.control = number + m_direction;
            }
        } else if (is("output2") || is("output3") || (is("bidir") && bsdl::EqualsNoCase(type, "bc_7"))) {
            pin.out = number;
            if (is("bidir"))
                pin.in = -1;
            if (port.mode == kInout && kind == 1)
                pin.code = 114;
            if (port.mode == kInout && kind == 7) {
                pin.code = 123;
                m_direction = pin.out < pin.control ? 1 : -1;
            }
        }
    }
    return 0;
}

int Run::ReadBoundaryRegister()
{
    Pos p;
    if (!SeekAttribute("BOUNDARY_REGISTER", m_mapLine, p))
        return kFailed;
    std::string portName;
    long bit = 0;
    std::string type;
    std::string port;
    std::string function;
    std::string safe;
    std::string field;
    for (long expected = m_scanLength - 1; expected >= 0; --expected) {
        // A key pressed at the terminal stops a run over a long register.
        if (platform::ConsoleKeyWaiting(STDIN_FILENO))
            return kFailed;
        const long number = ReadNumber(p);
        m_lineNo = p.line + 1;
        if (number != expected)
            return kFailed;
        // Behind the '(' the cell type, behind each ',' the next field.
        if (!SeekText("(", p))
            return kFailed;
        ReadName(p, type);
        if (!SeekText(",", p))
            return kFailed;
        ReadName(p, port);
        if (!SeekText(",", p))
            return kFailed;
        ReadName(p, function);
        if (!SeekText(",", p))
            return kFailed;
        const char afterSafe = ReadName(p, safe);
        if (afterSafe != ',' && afterSafe != ')')
            return kFailed;
        if (!port.empty() && bsdl::IsLetter(port[0])) {
            const std::size_t paren = port.find('(');
            portName = port.substr(0, paren);
            bit = paren == std::string::npos ? 0 : LeadingNumber(port.substr(paren + 1));
        }
        int control = kNotSet;
        const bool driver = bsdl::EqualsNoCase(function, "output2") || bsdl::EqualsNoCase(function, "output3") ||
                            bsdl::EqualsNoCase(function, "bidir");
        if (driver && afterSafe == ',') {
            Advance(p);
            if (ReadName(p, field) != ',')
                return kFailed;
            control = static_cast<int>(LeadingNumber(field));
            Advance(p);
            if (ReadName(p, field) != ',')
                return kFailed;
            Advance(p);
            if (ReadName(p, field) != ')')
                return kFailed;
        }
        // Every cell but the last ends its line with '&'.
        if (expected > 0) {
            while (At(p) != '&' && At(p) != '\0' && At(p) != ';' && !bsdl::IsDigit(At(p)))
                Advance(p);
            if (At(p) != '&')
                return kFailed;
            Advance(p);
        }
        m_lineNo = p.line + 1;
        if (m_scanLength == 1) {
            for (PortEntry& entry : m_ports)
                for (PinEntry& pin : entry.pins)
                    if (bsdl::EqualsNoCase(pin.name, m_kind == "BGA" ? "A10" : "1"))
                        pin.code = 120;
            continue;
        }
        if (!portName.empty() && RecordCell(type, function, portName, bit, static_cast<int>(number), control) < 0)
            return kFailed;
    }
    return 0;
}

const PinEntry* Run::FindPin(const std::string& name, const PortEntry** port, int* bit) const
{
    for (const std::string& candidate : {name, WithZero(name)})
        for (const PortEntry& entry : m_ports)
            for (std::size_t b = 0; b < entry.pins.size(); ++b)
                if (bsdl::EqualsNoCase(entry.pins[b].name, candidate)) {
                    *port = &entry;
                    *bit = static_cast<int>(b);
                    return &entry.pins[b];
                }
    return nullptr;
}

std::string Run::WriteBlock()
{
    const std::string length = std::to_string(m_scanLength);
    std::string block = ";==! Insert the following BSDL information into " + m_path + "\n\n";
    block += "\n   " + length + "          ; Scan size\n";
    block += "   " + length + "          ;==! number of boundary scan registers\n";
    block += "\n;==! Boundary Scan Register Description made from BSM file\n\n";
    block += ";==!   PinID       Cell   In   Out  Ctrl    Pin\n";
    block += ";==!   -----       ----   --   ---  ----    ---\n";
    return block;
}

int Run::Execute(std::string& block)
{
    if (!Load())
        return kFailed;
    if (CellNumberFlag() < 0 || ReadPackage() < 0 || ReadPortStatement() < 0 || CheckPorts() < 0 ||
        ReadPinMap() < 0 || ReadBoundaryRegister() < 0)
        return kFailed;

    const bool grid = m_kind == "BGA";
    const std::vector<std::string> balls = grid ? PackageBalls(m_package) : std::vector<std::string>();
    for (PortEntry& port : m_ports) {
        if (bsdl::EqualsNoCase(port.name, "NoC"))
            port.name = "NC";
        else if (bsdl::EqualsNoCase(port.name, "BiP"))
            port.name = "IO";
    }
    block = WriteBlock();
    for (long m = 1; m <= m_totalPins; ++m) {
        const std::string name = grid ? (m <= static_cast<long>(balls.size()) ? balls[m - 1] : std::string())
                                      : std::to_string(m);
        const PortEntry* port = nullptr;
        int bit = 0;
        const PinEntry* pin = name.empty() ? nullptr : FindPin(name, &port, &bit);
        if (pin == nullptr)
            return Fail(Format("no match in BSM for pin %d\n", static_cast<int>(m)));
        std::string id;
        if (m == 1 && m_scanLength == 1) {
            id = "int_node";
        } else {
            id = port->name;
            const bool plain = bsdl::EqualsNoCase(id, "GND") || bsdl::EqualsNoCase(id, "VCC") ||
                               bsdl::EqualsNoCase(id, "NC");
            if (port->vector == 1 && !plain)
                id += std::to_string(bit);
        }
        block += "       " + Right(id, 9) + Right(std::to_string(pin->code == kNotSet ? 115 : pin->code), 6) +
                 Cell(pin->in) + Cell(pin->out) + Cell(pin->control) + "   ;" + Right(pin->name, 4);
        if (grid)
            block += " (" + std::to_string(m) + ")";
        block += "\n";
    }
    return 0;
}

} // namespace
} // namespace bsj

int fnBsjWriter(const char* bsdlPath, const char* outputPath, const char* errorLogPath)
{
    if (outputPath == nullptr || *outputPath == '\0' || bsdlPath == nullptr || *bsdlPath == '\0')
        return bsj::kFailed;
    try {
        // The block goes to a file beside the target that replaces it only
        // once it is whole: a failed run leaves the target as it was.
        platform::AtomicFile out;
        if (!out.Open(outputPath))
            return bsj::kFailed;
        bsj::Run run(bsdlPath, errorLogPath != nullptr ? errorLogPath : "");
        std::string block;
        if (run.Execute(block) < 0)
            return bsj::kFailed;
        const std::string text = bsj::CrLf(block);
        if (std::fwrite(text.data(), 1, text.size(), out.Stream()) != text.size())
            return bsj::kFailed;
        return out.Commit() ? 0 : bsj::kFailed;
    } catch (const std::exception&) {
        return bsj::kFailed; // out of memory
    }
}
