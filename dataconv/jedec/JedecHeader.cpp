#include <cctype>
#include <string>

#include "dataconv/jedec/ConvUtil.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecSupport.h"
#include "dataconv/jedec/JedecWriter.h"
#include "fusemap/jesd3/Jesd3.h"

namespace {

// Characters of a comment: text characters, and the bytes of 8-bit or UTF-8
// texts, which a comment keeps as they are.
bool IsCommentChar(int c)
{
    return jesd3::IsFieldChar(c);
}

// A text bound for the design field, without the characters that would end
// it or the file early.
std::string DesignText(const char* text)
{
    std::string out;
    for (const char* p = text; p && *p; ++p)
        if (*p != '*' && *p != jesd3::kStx && *p != jesd3::kEtx)
            out += *p;
    return out;
}

// Collects the comment lines; an empty line is dropped.
class CommentLines {
public:
    CommentLines(std::string& out, bool prefix) : m_out(out), m_prefix(prefix) {}
    void Add(char c)
    {
        if (c != '\n') {
            m_line += c;
            return;
        }
        m_line += '\n';
        if (m_line != "\n") {
            if (m_prefix)
                m_out += "-- ";
            m_out += m_line;
        }
        m_line.clear();
    }
    // Into the pending line as it is: the line breaks of a note stay inside it.
    void Raw(char c) { m_line += c; }

private:
    std::string& m_out;
    bool m_prefix;
    std::string m_line;
};

} // namespace

void ParseJEDECHeader(std::string& text, const char* path, bool commentPrefix)
{
    std::string file;
    if (!jedcodec::ReadText(path, file))
        return;
    jesd3::Cursor in(file);
    CommentLines lines(text, commentPrefix);
    // Before STX.
    int c = in.Get();
    while (c != jesd3::kEnd && c != jesd3::kStx && IsCommentChar(c)) {
        lines.Add(static_cast<char>(c));
        c = in.Get();
    }
    // The design specification field.
    if (c == jesd3::kStx) {
        for (c = in.Get(); c != jesd3::kEnd && c != '*' && IsCommentChar(c); c = in.Get())
            lines.Add(static_cast<char>(c));
    }
    // The notes before the first fuse list.
    for (c = in.Get(); c != jesd3::kEnd; c = in.Get()) {
        if (c == 'N') {
            for (; c != jesd3::kEnd && c != '*' && IsCommentChar(c); c = in.Get())
                lines.Raw(static_cast<char>(c));
            continue;
        }
        if (c == 'L')
            break;
        if (c == '\n' || IsBlank(c))
            lines.Add(static_cast<char>(c));
    }
}

int GetJEDECHeaderSize(const char* path)
{
    std::string file;
    if (!jedcodec::ReadText(path, file))
        return 0;
    jesd3::Cursor in(file);
    int count = 0;
    auto get = [&]() {
        ++count;
        return in.Get();
    };
    while (!in.Eof()) {
        int c = get();
        while (c != jesd3::kEnd && c != '*' && jesd3::IsTextChar(c))
            c = get();
        c = get();
        while (jesd3::IsWhite(c))
            c = get();
        if (c == 'L')
            break;
    }
    return count;
}

void BuildJEDHeader(std::string& text, const char* creator, const char* headerFile, const char* option)
{
    std::string out;
    if (creator)
        out += "NOTE JEDEC CREATED BY: Brenvok " + DesignText(creator) + "*\n";
    if (option) {
        std::string rest = option;
        for (;;) {
            const std::size_t nl = rest.find('\n');
            const std::string piece = DesignText(rest.substr(0, nl).c_str());
            std::string lower = piece;
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (lower.find("version") != std::string::npos || lower.find("security") != std::string::npos ||
                lower.find("readback") != std::string::npos)
                out += "NOTE " + piece + "*\n";
            if (nl == std::string::npos)
                break;
            rest.erase(0, nl + 1);
        }
    }
    std::string header;
    if (headerFile && jedcodec::ReadText(headerFile, header))
        out += header;
    out += "\n";
    text = out;
}

std::string JedecHeaderLines(const char* creator, const char* deviceName, const char* designPath, const char* extra)
{
    std::string out;
    if (designPath)
        out += "DESIGN NAME: " + DesignText(designPath) + "\n";
    if (deviceName)
        out += "DEVICE NAME: " + DesignText(deviceName) + "\n";
    if (creator)
        out += "CREATED BY: Brenvok " + DesignText(creator) + "\n";
    out += "CREATION DATE: " + jedcodec::AscTimeNow() + "\n\n";
    if (extra)
        out += DesignText(extra);
    return out;
}

void BuildJEDHeader(std::string& text, const char* creator, const char* deviceName, const char* designPath,
                    const char* extra)
{
    text = JedecHeaderLines(creator, deviceName, designPath, extra);
    std::string comments;
    ParseJEDECHeader(comments, designPath, false);
    text += DesignText(comments.c_str());
}
