#include "widgets/models/MarkupDoc.h"

#include <cctype>

namespace {

struct Tag {
    const char* name;
    int open;  // 0: none
    int close; // 0: none
};

// The tag codes; headings open with their number and close with "</h>".
constexpr Tag kTags[] = {{"body", 6, 7},  {"center", 11, 12}, {"left", 13, 14}, {"right", 15, 16},
                         {"font", 9, 10}, {"b", 17, 18},      {"u", 19, 20},    {"i", 21, 22},
                         {"br", 23, 23},  {"h1", 1, 0},       {"h2", 2, 0},     {"h3", 3, 0},
                         {"h4", 4, 0},    {"h5", 5, 0},       {"h", 0, 8}};
constexpr int kHeadingSize[] = {0, 8, 10, 12, 14, 18};

struct SysColour {
    const char* name;
    int index;
};
constexpr SysColour kSysColours[] = {
    {"3DDKSHADOW", 21}, {"3DFACE", 15},        {"BTNFACE", 15},       {"3DHILIGHT", 20},     {"3DLIGHT", 22},
    {"3DSHADOW", 16},   {"ACTIVEBORDER", 10},  {"ACTIVECAPTION", 2},  {"APPWORKSPACE", 12},  {"BACKGROUND", 1},
    {"BTNTEXT", 18},    {"CAPTIONTEXT", 9},    {"GRAYTEXT", 17},      {"HIGHLIGHT", 13},     {"HIGHLIGHTTEXT", 14},
    {"INACTIVEBORDER", 11}, {"INACTIVECAPTION", 3}, {"INACTIVECAPTIONTEXT", 19}, {"INFOBK", 24}, {"INFOTEXT", 23},
    {"MENU", 4},        {"MENUTEXT", 7},       {"SCROLLBAR", 0},      {"WINDOW", 5},         {"WINDOWFRAME", 6},
    {"WINDOWTEXT", 8}};

struct StockFont {
    const char* name;
    int id;
};
constexpr StockFont kStockFonts[] = {{"ANSI_FIXED_FONT", 11}, {"ANSI_VAR_FONT", 12},     {"DEFAULT_GUI_FONT", 17},
                                     {"OEM_FIXED_FONT", 10},  {"SYSTEM_FONT", 13},       {"SYSTEM_FIXED_FONT", 16}};

bool SameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool IsBlank(unsigned char c)
{
    // Bytes from 0x80 up are the texts' own characters (Latin-1 "®").
    return c <= 0x20;
}

bool IsWordChar(unsigned char c)
{
    return std::isalnum(c) || c == '_';
}

int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A stretch of text folded: white space to single spaces, "%XX" escapes of
// 0x20-0x7F to their character; a "%" that starts no escape takes the next
// one or two characters with it, and a "%" at the very end ends the text.
std::string Fold(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            if (i + 1 >= s.size())
                break;
            const int hi = HexValue(static_cast<unsigned char>(s[i + 1]));
            if (hi < 0) {
                i += 2;
                continue;
            }
            if (i + 2 >= s.size())
                break;
            const int lo = HexValue(static_cast<unsigned char>(s[i + 2]));
            if (lo >= 0) {
                const int code = hi * 16 + lo;
                if (code >= 0x20 && code <= 0x7F)
                    out += static_cast<char>(code);
            }
            i += 3;
            continue;
        }
        if (IsBlank(c)) {
            if (out.empty() || out.back() != ' ')
                out += ' ';
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

class TagReader {
public:
    TagReader(std::string_view text, std::size_t at) : m_text(text), m_at(at) {}

    // Reads the tag at m_at ("<" already there); the code (0: skip) and the
    // position after the tag.
    int Read(std::vector<CMarkupAttr>& attrs, std::size_t& after)
    {
        std::size_t p = m_at + 1;
        SkipBlanks(p);
        bool closing = false;
        if (p < m_text.size() && m_text[p] == '/') {
            closing = true;
            ++p;
        }
        after = End(p);
        const std::string name = Token(p, after);
        int code = 0;
        for (const Tag& tag : kTags) {
            if (SameNoCase(name, tag.name)) {
                code = closing ? tag.close : tag.open;
                break;
            }
        }
        while (p < after && m_text[p] != '>') {
            while (p < after && m_text[p] != '>' && !std::isalpha(static_cast<unsigned char>(m_text[p])))
                ++p;
            if (p >= after || m_text[p] == '>')
                break;
            CMarkupAttr attr;
            attr.name = Token(p, after);
            SkipBlanks(p);
            if (p < after && m_text[p] == '=') {
                ++p;
                SkipBlanks(p);
                attr.value = Token(p, after);
                SkipBlanks(p);
            }
            attrs.push_back(std::move(attr));
        }
        return code;
    }

private:
    void SkipBlanks(std::size_t& p) const
    {
        while (p < m_text.size() && m_text[p] != '>' && IsBlank(static_cast<unsigned char>(m_text[p])))
            ++p;
    }

    // Where the tag ends: after its ">", over quoted stretches; the end of
    // the text when it has none.
    std::size_t End(std::size_t p) const
    {
        bool quoted = false;
        for (; p < m_text.size(); ++p) {
            if (m_text[p] == '"')
                quoted = !quoted;
            else if (m_text[p] == '>' && !quoted)
                return p + 1;
        }
        return m_text.size();
    }

    std::string Token(std::size_t& p, std::size_t end) const
    {
        std::string out;
        if (p < end && m_text[p] == '"') {
            ++p;
            while (p < m_text.size() && m_text[p] != '"') {
                const char c = m_text[p];
                if (c == '\r' || c == '\n') {
                    if (c == '\r' && p + 1 < m_text.size() && m_text[p + 1] == '\n')
                        ++p;
                    else if (c == '\n' && p + 1 < m_text.size() && m_text[p + 1] == '\n')
                        ++p;
                    if (!out.empty() && out.back() != ' ')
                        out += ' ';
                } else {
                    out += c;
                }
                ++p;
            }
            if (p < m_text.size())
                ++p; // the closing quote
            return out;
        }
        while (p < end && IsWordChar(static_cast<unsigned char>(m_text[p])))
            out += m_text[p++];
        return out;
    }

    std::string_view m_text;
    std::size_t m_at;
};

const CMarkupAttr* Find(const std::vector<CMarkupAttr>& attrs, std::string_view name)
{
    for (const CMarkupAttr& a : attrs) {
        if (SameNoCase(a.name, name))
            return &a;
    }
    return nullptr;
}

COLORREF Rgb(int r, int g, int b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

} // namespace

MarkupSystem MarkupSystem::Defaults()
{
    MarkupSystem s;
    s.sysColor = [](int index) -> COLORREF {
        switch (index) {
        case 4: case 5: case 14: case 20: return Rgb(255, 255, 255);
        case 12: return Rgb(128, 128, 128);
        case 13: return Rgb(0, 0, 128);
        case 15: case 22: return Rgb(192, 192, 192);
        case 16: case 17: return Rgb(128, 128, 128);
        default: return 0;
        }
    };
    s.stockFace = [](int id) { return std::string(id == 10 || id == 11 || id == 16 ? "DejaVu Sans Mono" : "DejaVu Sans"); };
    return s;
}

CMarkupDoc::CMarkupDoc(MarkupSystem system) : m_system(std::move(system)) {}

bool CMarkupDoc::ReadColor(std::string_view v, const MarkupSystem& system, COLORREF& colour)
{
    std::size_t p = 0;
    while (p < v.size() && IsBlank(static_cast<unsigned char>(v[p])))
        ++p;
    if (v.size() - p > 6 && SameNoCase(v.substr(p, 6), "COLOR_")) {
        const std::string_view name = v.substr(p + 6);
        for (const SysColour& c : kSysColours) {
            if (SameNoCase(name, c.name)) {
                colour = system.sysColor ? system.sysColor(c.index) : 0;
                return true;
            }
        }
        return false;
    }
    if (p < v.size() && v[p] == '#')
        ++p;
    int digits[6];
    for (int i = 0; i < 6; ++i) {
        if (p + i >= v.size() || (digits[i] = HexValue(static_cast<unsigned char>(v[p + i]))) < 0)
            return false;
    }
    colour = Rgb(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
    return true;
}

std::string CMarkupDoc::ReadFace(std::string_view value, const MarkupSystem& system)
{
    for (const StockFont& f : kStockFonts) {
        if (SameNoCase(value, f.name))
            return system.stockFace ? system.stockFace(f.id) : std::string();
    }
    return std::string(value);
}

std::int32_t CMarkupDoc::ReadSize(std::string_view v)
{
    std::size_t p = 0;
    while (p < v.size() && std::isspace(static_cast<unsigned char>(v[p])))
        ++p;
    bool negative = false;
    if (p < v.size() && (v[p] == '+' || v[p] == '-'))
        negative = v[p++] == '-';
    std::int64_t n = 0;
    while (p < v.size() && std::isdigit(static_cast<unsigned char>(v[p]))) {
        n = n * 10 + (v[p++] - '0');
        if (n > 100000)
            n = 100000; // no font is that large; keeps the sum bounded
    }
    return static_cast<std::int32_t>(negative ? -n : n);
}

bool CMarkupDoc::Parse(std::string_view text)
{
    m_lines.clear();
    m_strFace = ReadFace("DEFAULT_GUI_FONT", m_system);
    m_crBack = m_system.sysColor ? m_system.sysColor(kColorWindow) : 0;
    bool inBody = false;
    CMarkupStyle style;
    style.m_crText = m_system.sysColor ? m_system.sysColor(kColorWindowText) : 0;
    std::vector<CMarkupStyle> stack;
    auto line = std::make_unique<Line>();

    std::size_t p = 0;
    while (p < text.size()) {
        if (text[p] != '<') {
            const std::size_t next = text.find('<', p);
            const std::string_view stretch = text.substr(p, next == std::string_view::npos ? text.size() - p : next - p);
            p = next == std::string_view::npos ? text.size() : next;
            if (!inBody || stretch.empty())
                continue;
            std::string folded = Fold(stretch);
            if (line->empty()) {
                const std::size_t first = folded.find_first_not_of(' ');
                folded = first == std::string::npos ? std::string() : folded.substr(first);
            }
            if (folded.empty())
                continue;
            auto run = std::make_unique<CMarkupRun>();
            run->m_strText = std::move(folded);
            run->m_nFlags = style.m_nFlags;
            run->m_nSize = style.m_nSize;
            run->m_crText = style.m_crText;
            run->m_strFace = style.m_strFace;
            line->push_back(std::move(run));
            continue;
        }
        std::vector<CMarkupAttr> attrs;
        std::size_t after = p;
        const int code = TagReader(text, p).Read(attrs, after);
        p = after > p ? after : p + 1;
        if (!inBody && code != 6)
            continue;
        const CMarkupAttr* colour = Find(attrs, "color");
        const CMarkupAttr* face = Find(attrs, "face");
        switch (code) {
        case 6:
            inBody = true;
            if (const CMarkupAttr* bg = Find(attrs, "bgcolor"))
                ReadColor(bg->value, m_system, m_crBack);
            m_strFace = face ? ReadFace(face->value, m_system) : ReadFace("DEFAULT_GUI_FONT", m_system);
            break;
        case 7: inBody = false; break;
        case 9:
        case 1: case 2: case 3: case 4: case 5: {
            stack.push_back(style);
            if (colour)
                ReadColor(colour->value, m_system, style.m_crText);
            if (code == 9) {
                if (const CMarkupAttr* size = Find(attrs, "size"))
                    style.m_nSize = ReadSize(size->value);
            } else {
                style.m_nSize = kHeadingSize[code];
            }
            if (face)
                style.m_strFace = ReadFace(face->value, m_system);
            break;
        }
        case 10:
        case 8:
            if (!stack.empty()) {
                style = stack.back();
                stack.pop_back();
            }
            break;
        case 11: case 13: case 15:
            style.m_nFlags = (style.m_nFlags & ~CMarkupRun::AlignMask) |
                             (code == 11 ? CMarkupRun::Center : code == 13 ? CMarkupRun::Left : CMarkupRun::Right);
            break;
        case 12: case 14: case 16: style.m_nFlags &= ~CMarkupRun::AlignMask; break;
        case 17: style.m_nFlags |= CMarkupRun::Bold; break;
        case 18: style.m_nFlags &= ~CMarkupRun::Bold; break;
        case 19: style.m_nFlags |= CMarkupRun::Underline; break;
        case 20: style.m_nFlags &= ~CMarkupRun::Underline; break;
        case 21: style.m_nFlags |= CMarkupRun::Italic; break;
        case 22: style.m_nFlags &= ~CMarkupRun::Italic; break;
        case 23:
            m_lines.push_back(std::move(line));
            line = std::make_unique<Line>();
            break;
        default: break;
        }
    }
    if (!line->empty())
        m_lines.push_back(std::move(line));
    return true;
}

std::string_view FpgaLoaderIntroductionPage()
{
    return "<body face=DEFAULT_GUI_FONT bgcolor=COLOR_BTNFACE>"
           "<center><h4 color=800000><u>FPGA Loader</u></h></center><br>"
           "This tool configures an FPGA in master serial mode from a flash memory that a CPLD or an FPGA "
           "on the board writes and reads.<br>"
           "<b><font color=\"080000\">NOTE:</font></b> it is meant for engineering work in the laboratory, "
           "not for production programming.<br><br>"
           "<b><u><font color=\"008000\">CPLD or FPGA Device:</font></u></b><br>"
           "Choose the device in the chain that acts as the loader, and its pattern file that drives the "
           "flash pins.<br><br>"
           "<b><u><font color=\"008080\">Configuration Data Setup:</font></u></b><br>"
           "Give the bitstream or PROM files that the flash is to hold, and where each one starts.<br><br>"
           "<b><u><font color=\"000080\">Flash Device:</font></u></b><br>"
           "Pick the flash memory, its size and its data width, or let the tool detect it.<br><br>"
           "<b><u><font color=\"080000\">Hardware Setup:</font></u></b><br>"
           "Connect the cable to the loader's JTAG port and check that the board is powered.<br>"
           "</body>";
}
