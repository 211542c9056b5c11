#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "base/Blanks.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscFormat.h"
#include "dataconv/jedec/ConvUtil.h"
#include "dataconv/jedec/JedecSupport.h"

namespace {

using isc::TokenReader;

constexpr std::string_view kAll = " \t\n";
constexpr std::string_view kBlankTab = " \t";
constexpr std::size_t kLineLength = 79;

// The data sections the compare knows; "qelio" and "cfg_pgm" share a flag.
constexpr std::array<const char*, 18> kBlocks = {"array",
                                                 "array_tdo",
                                                 "array_mask",
                                                 "usercode",
                                                 "usercode_tdo",
                                                 "usercode_mask",
                                                 "qelio",
                                                 "cfg_pgm",
                                                 "cfg_vfy",
                                                 "e_fuse",
                                                 "e_fuse_tdo",
                                                 "e_fuse_mask",
                                                 "control_register_0",
                                                 "control_register_1",
                                                 "sed_crc_tdi",
                                                 "control_register_0_tdo",
                                                 "control_register_1_tdo",
                                                 "sed_crc_tdo"};

int BlockFlag(const std::string& name)
{
    for (std::size_t i = 0; i < kBlocks.size(); ++i)
        if (name == kBlocks[i])
            return name == "cfg_pgm" ? 6 : static_cast<int>(i);
    return -1;
}

bool IsFieldKeyword(const std::string& w)
{
    return w == "REPEAT" || w == "TERMINATE" || w == "INITIALIZE" || w == "DATA_CRC";
}

bool IsHex(char c)
{
    return IsHexChar(static_cast<unsigned char>(c));
}

// A mask character that is no hexadecimal digit masks every bit.
int Nibble(char c)
{
    const int v = HexDigitValue(static_cast<unsigned char>(c));
    return v < 0 ? 0 : v;
}

// A data file as the compare reads it: comment lines in upper case, a line
// break behind every parenthesis and blanks around every comma; its text
// size counts the other lines as they stood.
std::string NormalisedCopy(const std::string& text, std::size_t& size)
{
    std::string out;
    size = 0;
    for (const std::string& line : jedcodec::SplitLines(text)) {
        if (line.compare(0, 2, "--") == 0) {
            out += isc::Upper(line) + "\n";
            continue;
        }
        if (line.empty()) {
            out += "\n";
            continue;
        }
        size += line.size() + 1;
        for (char c : line) {
            if (c == '\t')
                c = ' ';
            if (c == ',')
                out += " , ";
            else
                out += c;
            if (c == '(' || c == ')')
                out += '\n';
        }
        out += "\n";
    }
    return out;
}

// One run of the compare: the reference file (the one with more text), the
// compared file and the mask, each read by its own word reader.
class Run {
public:
    Run(std::string refPath, std::string cmpPath) : m_refPath(std::move(refPath)), m_cmpPath(std::move(cmpPath)) {}

    int Go(const std::string& refText, const std::string& cmpText, const std::string* maskText,
           const std::string& maskPath, std::string& out);

private:
    // Stops the run after the message: the result is the code.
    struct Stop {
        int code;
    };

    static bool Word(TokenReader& r, std::string_view delimiters, std::string& word, bool upper)
    {
        if (r.Next(delimiters) != 0) {
            word.clear();
            return false;
        }
        word = std::string(bkit::Trim(r.Token()));
        if (upper)
            word = isc::Upper(word);
        return true;
    }
    void Message(const std::string& text) { m_out += "\n" + text + "\n"; }
    [[noreturn]] void Fail(const std::string& text, int code = kIscSyntax)
    {
        Message(text);
        throw Stop{code};
    }
    std::string Ref(const char* format) const { return Fill(format, m_refPath); }
    std::string Cmp(const char* format) const { return Fill(format, m_cmpPath); }
    static std::string Fill(const char* format, const std::string& path)
    {
        std::string s(format);
        const std::size_t at = s.find("%s");
        return at == std::string::npos ? s : s.replace(at, 2, path);
    }

    std::string ReadMask(TokenReader& r, const std::string& path);
    bool FindMask(TokenReader& r, const std::string& path);
    void Walk();
    void ReadHeader(std::string& version, std::string& date, std::string& creator, std::vector<std::string>& entities);
    void Header();
    void Override();
    void DataBlock();
    std::string ReadBlockText();
    bool SearchCompared(const std::string& name);
    void CompareBlock();
    void CompareFieldBlock(const std::string& keyword);
    bool NextComparedChar(char& c);
    void WritePending();
    char TailA(char separator, char& c);
    char TailB(char separator);
    void EndRow();
    void ListFieldBlock(TokenReader& r, bool reference, const std::string& keyword, char kind);
    void ListDataBlock(TokenReader& r, bool reference, char kind);
    void ListMissing();

    std::string m_refPath, m_cmpPath;
    TokenReader m_ref{TokenReader::Form::kCompare};
    TokenReader m_cmp{TokenReader::Form::kCompare};
    std::string m_out;
    std::string m_mask;
    std::string m_block;
    std::size_t m_pos = 0;
    std::size_t m_maskPos = 0;
    bool m_masking = false;
    std::array<bool, kBlocks.size()> m_refSeen{};
    std::array<bool, kBlocks.size()> m_cmpSeen{};
    long m_differences = 0;
    bool m_overrideMissing = false;
    int m_row = 1;
    std::string m_refLine, m_maskLine, m_cmpLine;
    std::string m_cmpWord;
    std::size_t m_cmpAt = 0;
    std::string m_refTrailing;
};

std::string Run::ReadMask(TokenReader& r, const std::string& path)
{
    std::string mask;
    std::string w;
    for (;;) {
        if (!Word(r, kAll, w, true))
            return mask;
        if (w == "(")
            continue;
        if (w == ")") {
            mask += w;
            if (!Word(r, kAll, w, true) || (w != "," && w != ")"))
                Fail(Fill("File %s is invalid. Missing \"data\" field.", path));
            return mask + w;
        }
        mask += w;
        if (w != "REPEAT")
            continue;
        if (!Word(r, kAll, w, true) || w != "(")
            Fail(Fill("File %s FIELDBLOCK is invalid. Missing (.", path));
        mask += w;
        for (;;) {
            if (!Word(r, kBlankTab, w, true))
                return mask;
            for (char c : w) {
                if (!IsHex(c) && c != ',' && c != ')')
                    Fail(Fill("File %s FIELDBLOCK is invalid. ", path) + c + " is not a valid character");
                mask += c;
                if (c == ')')
                    break;
            }
            if (!mask.empty() && mask.back() == ')')
                break;
        }
    }
}

bool Run::FindMask(TokenReader& r, const std::string& path)
{
    std::string w;
    while (Word(r, kAll, w, true)) {
        if (w != "DATA")
            continue;
        if (!Word(r, kBlankTab, w, false))
            return false;
        if (isc::Lower(w) == "array_mask") {
            m_mask = ReadMask(r, path);
            return true;
        }
    }
    return false;
}

void Run::ReadHeader(std::string& version, std::string& date, std::string& creator, std::vector<std::string>& entities)
{
    std::string w;
    while (Word(m_ref, kBlankTab, w, false)) {
        if (!w.empty() && w[0] == ')')
            return;
        const std::string item = isc::Upper(w);
        if (item == "STD_VERSION") {
            Word(m_ref, kBlankTab, version, false);
            if (version != "STD_1532_2001")
                Fail(Ref("File %s is invalid. Missing \"STD_1532_2001\" field."));
        } else if (item == "CREATION_DATE") {
            Word(m_ref, kBlankTab, date, false);
        } else if (item == "CREATOR") {
            creator = std::string(bkit::Trim(m_ref.TakeQuoted()));
        } else if (item == "ENTITY") {
            while (Word(m_ref, kBlankTab, w, false)) {
                if (!w.empty() && w[0] == ')')
                    return;
                if (!w.empty() && w[0] != ',')
                    entities.push_back(w);
            }
        }
    }
}

void Run::Header()
{
    std::string w;
    if (!Word(m_ref, kAll, w, true) || w != "(")
        Fail(Ref("File %s is invalid. Missing \"HEADER\" field."));
    std::string version, date, creator;
    std::vector<std::string> entities;
    ReadHeader(version, date, creator, entities);
    m_cmp.Rewind();
    do {
        if (!Word(m_cmp, kAll, w, true))
            Fail(Cmp("[File %s is invalid. Missing \"HEADER\" field.]"));
    } while (w != "HEADER");
    m_out += "\tHEADER\n";
    if (!Word(m_cmp, kAll, w, true) || w != "(")
        Fail(Cmp("[File %s is invalid. Missing \"HEADER\" field.]"));
    m_out += "\t(\n";
    // The compared header is written item by item as it is read.
    std::string cVersion, cDate, cCreator;
    std::vector<std::string> cEntities;
    for (;;) {
        if (!Word(m_cmp, kBlankTab, w, false))
            Fail(Cmp("[File %s is invalid. Missing \"HEADER\" field.]"));
        if (!w.empty() && w[0] == ')')
            break;
        const std::string item = isc::Upper(w);
        auto value = [&](const std::string& ref, const std::string& cmp, const char* differ) {
            if (ref == cmp) {
                m_out += "\t" + ref + "\n";
                return;
            }
            m_out += "\t " + ref + "\n" + differ + "[" + cmp + "]\n";
            ++m_differences;
        };
        if (item == "STD_VERSION") {
            m_out += "\t\tSTD_Version";
            Word(m_cmp, kBlankTab, cVersion, false);
            if (cVersion != "STD_1532_2001")
                Fail(Cmp("[File %s is invalid. Missing \"STD_1532_2001\" field.]"));
            value(version, cVersion, "\t\t\t\t");
        } else if (item == "CREATION_DATE") {
            m_out += "\t\tCreation_Date";
            Word(m_cmp, kBlankTab, cDate, false);
            value(date, cDate, "\t\t\t\t\t\t");
        } else if (item == "CREATOR") {
            m_out += "\t\tCreator";
            cCreator = std::string(bkit::Trim(m_cmp.TakeQuoted()));
            value(creator, cCreator, "\t\t\t\t");
        } else if (item == "ENTITY") {
            bool closed = false;
            while (Word(m_cmp, kBlankTab, w, false)) {
                if (!w.empty() && w[0] == ')') {
                    closed = true;
                    break;
                }
                if (!w.empty() && w[0] != ',')
                    cEntities.push_back(w);
            }
            if (!closed)
                Fail(Cmp("[File %s is invalid. Missing \"HEADER\" field.]"));
            break;
        }
    }
    m_out += "\t\tEntity\n";
    for (std::size_t i = 0; i < entities.size() && i < cEntities.size(); ++i) {
        const bool last = i + 1 == entities.size();
        const std::string ref = isc::Upper(entities[i]), cmp = isc::Upper(cEntities[i]);
        if (ref.empty() || cmp.empty())
            continue;
        if (ref == cmp) {
            m_out += "\t\t\t" + ref + (last ? "\n" : ",\n");
        } else {
            m_out += "\t\t\t " + ref + (last ? "\n" : ",\n") + "\t\t\t[" + cmp + (last ? "]\n" : "],\n");
            ++m_differences;
        }
    }
    m_out += "\t)\n";
}

void Run::Override()
{
    auto text = [this](TokenReader& r) {
        std::string t, w;
        while (Word(r, kBlankTab, w, true)) {
            t += w + " ";
            if (w == "ON" || w == "OFF")
                break;
        }
        return t;
    };
    const std::string ref = text(m_ref);
    m_cmp.Rewind();
    std::string w;
    while (Word(m_cmp, kAll, w, true) && w != "OVERRIDE") {}
    if (w != "OVERRIDE") {
        Message(Cmp("[File %s is missing \"OVERRIDE\" field.]"));
        m_overrideMissing = true;
        return;
    }
    m_out += "\tOVERRIDE";
    const std::string cmp = text(m_cmp);
    if (ref == cmp) {
        m_out += " " + ref + "\n";
    } else {
        m_out += "\t" + ref + "\n[\t" + cmp + "]\n";
        ++m_differences;
    }
}

std::string Run::ReadBlockText()
{
    std::string block, w;
    for (;;) {
        if (!Word(m_ref, kAll, w, true))
            return block;
        if (w == ")") {
            block += w;
            if (!Word(m_ref, kAll, w, true) || (w != "," && w != ")"))
                Fail(Ref("File %s is invalid. Missing \"data\" field."));
            block += w;
            if (w == ")") {
                Word(m_ref, kAll, m_refTrailing, true);
            }
            return block;
        }
        block += w;
        if (!IsFieldKeyword(w))
            Fail(Ref("File %s FIELDBLOCK is invalid"), kIscBadData);
        if (!Word(m_ref, kAll, w, true) || w != "(")
            Fail(Ref("File %s FIELDBLOCK is invalid. Missing (."));
        block += w;
        for (bool closed = false; !closed;) {
            if (!Word(m_ref, kBlankTab, w, true))
                return block;
            for (char c : w) {
                if (!IsHex(c) && c != ',' && c != ')')
                    Fail(Ref("File %s FIELDBLOCK is invalid. ") + c + " is not a valid character");
                block += c;
                if (c == ')') {
                    closed = true;
                    break;
                }
            }
        }
    }
}

bool Run::SearchCompared(const std::string& name)
{
    m_cmp.Rewind();
    std::string w;
    do {
        if (!Word(m_cmp, kAll, w, true))
            return false;
    } while (w != "DATA");
    while (Word(m_cmp, kBlankTab, w, false))
        if (isc::Lower(w) == name)
            return true;
    return false;
}

void Run::DataBlock()
{
    std::string name;
    Word(m_ref, kBlankTab, name, false);
    name = isc::Lower(name);
    const int flag = BlockFlag(name);
    if (flag < 0)
        Fail(Ref("File %s \"data\" field ") + name + " is invalid.");
    m_refSeen[static_cast<std::size_t>(flag)] = true;
    m_masking = name == "array" && !m_mask.empty();
    std::string w;
    if (!Word(m_ref, kAll, w, true) || w != "(")
        Fail(Ref("File %s is invalid. Missing \"data (\" field."));
    m_block = ReadBlockText();
    if (!SearchCompared(name))
        return;
    m_cmpSeen[static_cast<std::size_t>(flag)] = true;
    m_out += "\tdata " + name;
    if (!Word(m_cmp, kAll, w, true) || w != "(")
        Fail(Cmp("[File %s is invalid. Missing ( .]"));
    m_out += "\n\t(\n";
    CompareBlock();
}

void Run::CompareBlock()
{
    m_pos = 0;
    m_maskPos = 0;
    std::string w;
    while (Word(m_cmp, kAll, w, true)) {
        if (w == ")") {
            m_out += "\n\t)";
            if (Word(m_cmp, kAll, w, true) && w == ",")
                m_out += ",\n";
            return;
        }
        // The reference block may end before the compared one has.
        if (m_pos <= m_block.size() && m_block.compare(m_pos, w.size(), w) == 0) {
            m_pos += w.size();
            if (m_masking)
                m_maskPos += w.size();
            if (IsFieldKeyword(w))
                CompareFieldBlock(w);
        } else if (IsFieldKeyword(w)) {
            Message(Ref("File %s is missing \"") + w + "\" field.");
            ListFieldBlock(m_cmp, false, w, 'B');
        }
    }
}

bool Run::NextComparedChar(char& c)
{
    while (m_cmpAt >= m_cmpWord.size()) {
        if (!Word(m_cmp, kBlankTab, m_cmpWord, true))
            return false;
        m_cmpAt = 0;
    }
    c = m_cmpWord[m_cmpAt++];
    return true;
}

void Run::WritePending()
{
    if (m_refLine.empty() && m_cmpLine.empty() && m_maskLine.empty())
        return;
    m_out += "\n\t\t\t " + m_refLine + " ";
    if (m_masking)
        m_out += "\n\t\t\t!" + m_maskLine;
    m_out += "\n\t\t\t[" + m_cmpLine + "]";
    m_refLine.clear();
    m_maskLine.clear();
    m_cmpLine.clear();
}

// The compared row or block goes on where the reference's has ended: its
// surplus up to the separator (a row's "," also ends at the block's ")"),
// which the call returns; 0 at the end of the compared file.
char Run::TailA(char separator, char& c)
{
    m_out += " ";
    std::string surplus;
    char end = 0;
    for (;;) {
        surplus += c;
        if (c == separator || c == ')') {
            end = c;
            break;
        }
        m_out += "x";
        ++m_differences;
        if (!NextComparedChar(c))
            break;
    }
    std::string segment;
    for (char s : surplus) {
        segment += s;
        if (s == ',' || segment.size() == kLineLength) {
            m_out += " \n\t\t\t[" + segment + "]\n\t\t\t ";
            segment.clear();
        }
    }
    if (!segment.empty())
        m_out += " \n\t\t\t[" + segment + "]\n\t\t\t ";
    m_out += " ";
    return end;
}

// The reference row or block goes on where the compared one has ended: its
// surplus up to the separator (a row's "," also ends at the block's ")"),
// which the call returns, left unread.
char Run::TailB(char separator)
{
    m_out += " ";
    std::size_t written = 0;
    auto close = [&](bool atComma) {
        m_out += std::string(atComma ? "\n " : " ") + "\n\t\t\t[" + std::string(written, 'x') + "]\n\t\t\t ";
        written = 0;
    };
    char end = ')';
    while (m_pos < m_block.size()) {
        const char r = m_block[m_pos];
        if (r == ')' || (r == ',' && separator == ',')) {
            end = r;
            break;
        }
        if (r == ',') {
            if (written > 0)
                close(true);
        } else {
            m_out += r;
            ++written;
            ++m_differences;
            if (written == kLineLength)
                close(false);
        }
        ++m_pos;
        if (m_masking)
            ++m_maskPos;
    }
    if (written > 0) {
        close(end == ',');
        if (end == ')')
            m_out += " ";
    }
    return end;
}

void Run::EndRow()
{
    m_out += ",\n\t\t\t\n#Row" + std::to_string(++m_row) + "\n";
}

void Run::CompareFieldBlock(const std::string& keyword)
{
    m_out += "\n\t\t" + keyword;
    std::string w;
    if (!Word(m_cmp, kAll, w, true) || w != "(")
        Fail(Cmp("[File %s FIELDBLOCK is invalid. Missing (.]"));
    m_out += "\n\t\t(";
    m_row = 1;
    m_out += "\n#Row1";
    if (keyword == "DATA_CRC")
        m_masking = false;
    ++m_pos; // the block text's "("
    if (m_masking)
        ++m_maskPos;
    m_out += "\t\t\t";
    m_cmpWord.clear();
    m_cmpAt = 0;
    for (;;) {
        if (m_refLine.size() >= kLineLength)
            WritePending();
        char c = 0;
        const bool haveCompared = NextComparedChar(c);
        const char r = m_pos < m_block.size() ? m_block[m_pos] : ')';
        char m = '0';
        if (m_masking && !m_mask.empty()) {
            m = m_mask[std::min(m_maskPos, m_mask.size() - 1)];
            ++m_maskPos;
        }
        if (r == ')' || r == ',') {
            WritePending();
            m_out += "\n\t\t\t";
            char end = c;
            if (haveCompared && c != r)
                end = TailA(r, c);
            ++m_pos;
            if (r == ')') {
                m_out += "\n\t\t)";
                return;
            }
            if (end == ')') {
                // The compared block has ended within this row: the reference's other rows are surplus.
                TailB(')');
                ++m_pos;
                m_out += "\n\t\t)";
                return;
            }
            EndRow();
            continue;
        }
        if (!haveCompared || c == ')' || c == ',') {
            WritePending();
            m_out += "\n\t\t\t";
            const char end = TailB(!haveCompared || c == ')' ? ')' : ',');
            ++m_pos;
            if (end == ')') {
                // The reference block has ended while the compared one goes on: its surplus too.
                if (haveCompared && c == ',' && NextComparedChar(c))
                    TailA(')', c);
                m_out += "\n\t\t)";
                return;
            }
            EndRow();
            continue;
        }
        if (!IsHex(c))
            Fail(Cmp("[File %s FIELDBLOCK is invalid. ") + c + " is not a valid character]");
        ++m_pos;
        m_refLine += r;
        if (m_masking)
            m_maskLine += m;
        const int bits = m_masking ? Nibble(m) : 0xF;
        if (c == r || ((Nibble(c) ^ Nibble(r)) & bits) == 0) {
            m_cmpLine += '.';
        } else {
            m_cmpLine += c;
            ++m_differences;
        }
    }
}

void Run::ListFieldBlock(TokenReader& r, bool reference, const std::string& keyword, char kind)
{
    m_out += "\n\t\t" + keyword;
    if (kind == 'A') {
        m_row = 1;
        m_out += "\n#Row1\n";
    }
    std::string w;
    if (!Word(r, kAll, w, true) || w != "(")
        Fail(reference ? Ref("File %s FIELDBLOCK is invalid. Missing (.")
                       : Cmp("[File %s FIELDBLOCK is invalid. Missing (.]"));
    m_out += "\n\t\t(\t\t\t";
    std::string own, other;
    auto flush = [&]() {
        if (own.empty())
            return;
        m_out += "\n\t\t\t " + (reference ? own : other) + " \n\t\t\t[" + (reference ? other : own) + "]";
        own.clear();
        other.clear();
    };
    for (;;) {
        if (!Word(r, kBlankTab, w, true))
            return;
        for (char c : w) {
            if (c == ',') {
                flush();
                m_out += "\n\t\t\t,\n\t\t\t\n#Row" + std::to_string(++m_row) + "\n";
                continue;
            }
            if (c == ')') {
                flush();
                m_out += "\n\t\t\t\n\t\t)";
                return;
            }
            if (!IsHex(c))
                Fail(reference ? Ref("File %s FIELDBLOCK is invalid. ") + c + " is not a valid character"
                               : Cmp("[File %s FIELDBLOCK is invalid. ") + c + " is not a valid character]");
            own += c;
            other += 'x';
            ++m_differences;
            if (own.size() == kLineLength)
                flush();
        }
    }
}

void Run::ListDataBlock(TokenReader& r, bool reference, char kind)
{
    std::string w;
    while (Word(r, kAll, w, true)) {
        if (w == ")") {
            m_out += "\n\t)";
            if (Word(r, kAll, w, true) && w == ",")
                m_out += ",\n";
            return;
        }
        if (IsFieldKeyword(w))
            ListFieldBlock(r, reference, w, kind);
    }
}

void Run::ListMissing()
{
    std::string w;
    m_ref.Rewind();
    while (Word(m_ref, kAll, w, true)) {
        if (w != "DATA")
            continue;
        std::string name;
        Word(m_ref, kBlankTab, name, false);
        name = isc::Lower(name);
        const int flag = BlockFlag(name);
        if (flag < 0 || !m_refSeen[static_cast<std::size_t>(flag)] || m_cmpSeen[static_cast<std::size_t>(flag)])
            continue;
        Message(Cmp("[File %s is missing \"") + name + "\" field.]");
        m_cmpSeen[static_cast<std::size_t>(flag)] = true;
        m_out += "\tdata " + name;
        if (!Word(m_ref, kAll, w, true) || w != "(")
            Fail(Ref("File %s is invalid. Missing ( ."));
        m_out += "\n\t(\n";
        ListDataBlock(m_ref, true, 'A');
    }
    m_cmp.Rewind();
    while (Word(m_cmp, kAll, w, true)) {
        if (w != "DATA")
            continue;
        std::string name;
        Word(m_cmp, kBlankTab, name, false);
        name = isc::Lower(name);
        const int flag = BlockFlag(name);
        if (flag < 0 || m_cmpSeen[static_cast<std::size_t>(flag)])
            continue;
        Message(Ref("File %s is missing \"") + name + "\" field.");
        m_cmpSeen[static_cast<std::size_t>(flag)] = true;
        m_out += "\tdata " + name;
        if (!Word(m_cmp, kAll, w, true) || w != "(")
            Fail(Cmp("[File %s is invalid. Missing ( .]"));
        m_out += "\n\t(\n";
        m_row = 1;
        m_out += "\n#Row1\n";
        ListDataBlock(m_cmp, false, 'C');
    }
}

void Run::Walk()
{
    std::string w;
    bool data = false;
    while (Word(m_ref, kAll, w, true)) {
        if (w == "IEEE_1532_DATA") {
            data = true;
            m_out += "IEEE_1532_DATA\n";
            if (!Word(m_ref, kAll, w, true) || w != "(")
                Fail(Ref("File %s is invalid. Missing \"IEEE_1532_DATA\" field."));
            m_out += "(\n";
            m_cmp.Rewind();
            do {
                if (!Word(m_cmp, kAll, w, true))
                    Fail(Cmp("[File %s is invalid. Missing \"IEEE_1532_DATA\" field.]"));
            } while (w != "IEEE_1532_DATA");
            if (!Word(m_cmp, kAll, w, true) || w != "(")
                Fail(Cmp("[File %s is invalid. Missing \"IEEE_1532_DATA\" field.]"));
        } else if (w == "HEADER") {
            Header();
        } else if (w == "OVERRIDE") {
            Override();
        } else if (w == "DATA") {
            DataBlock();
        }
    }
    // A text without the data file's own keyword is no data file, not one
    // that differs.
    if (!data)
        Fail(Ref("File %s is invalid. Missing \"IEEE_1532_DATA\" field."));
}

int Run::Go(const std::string& refText, const std::string& cmpText, const std::string* maskText,
            const std::string& maskPath, std::string& out)
{
    m_ref.SetText(refText);
    m_cmp.SetText(cmpText);
    int result = 0;
    try {
        bool masked = false;
        if (maskText) {
            TokenReader mask(TokenReader::Form::kCompare);
            mask.SetText(*maskText);
            masked = FindMask(mask, maskPath);
        }
        m_out += "--Verify ISC data in " + m_refPath + " against [" + m_cmpPath + "]\n\n";
        if (!masked) {
            FindMask(m_ref, m_refPath);
            m_ref.Rewind();
        }
        Walk();
        std::string cmpTrailing;
        Word(m_cmp, kAll, cmpTrailing, true);
        ListMissing();
        m_out += "\n)\n";
        if (m_refTrailing == cmpTrailing) {
            m_out += m_refTrailing + "\n";
        } else {
            m_out += " " + m_refTrailing + " \n[" + cmpTrailing + "]\n";
            ++m_differences;
        }
        result = m_differences > 0 || m_overrideMissing ? 1 : 0;
    } catch (const Stop& stop) {
        result = stop.code;
    }
    out += m_out;
    return result;
}

} // namespace

int fnISCFileCompare(const char* first, const char* second, const char* mask, const char* report)
{
    if (!report || !*report)
        return kIscFailed;
    std::string out = std::string("--FILE NAME:   ") + report + "\n--CREATED BY:    Brenvok Tarkon(R) System\n" +
                      "--CREATION DATE: " + jedcodec::AscTimeNow() + "\n\n";
    auto finish = [&](int result) {
        return jedcodec::ReplaceFile(report, jedcodec::WithCrLf(out)) == 0 ? result : kIscFailed;
    };
    std::string a, b, m;
    const std::string firstPath = first ? first : "", secondPath = second ? second : "";
    if (!jedcodec::ReadText(first, a)) {
        out += "Cannot open file " + firstPath + " to read\n";
        finish(kIscFailed);
        return kIscFailed;
    }
    if (!jedcodec::ReadText(second, b)) {
        out += "Cannot open file " + secondPath + " to read\n";
        finish(kIscFailed);
        return kIscFailed;
    }
    const bool masked = mask && *mask;
    if (masked && !jedcodec::ReadText(mask, m)) {
        out += std::string("Cannot open file ") + mask + " to read\n";
        finish(kIscFailed);
        return kIscFailed;
    }
    std::size_t sizeA = 0, sizeB = 0;
    const std::string copyA = NormalisedCopy(a, sizeA);
    const std::string copyB = NormalisedCopy(b, sizeB);
    std::size_t maskSize = 0;
    const std::string maskCopy = masked ? NormalisedCopy(m, maskSize) : std::string();
    const bool secondIsReference = sizeA < sizeB;
    Run run(secondIsReference ? secondPath : firstPath, secondIsReference ? firstPath : secondPath);
    const int result = run.Go(secondIsReference ? copyB : copyA, secondIsReference ? copyA : copyB,
                              masked ? &maskCopy : nullptr, masked ? mask : "", out);
    return finish(result);
}
