#pragma once

#include <cctype>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "dataconv/tests/TestSupport.h"
#include "fusedata/SvpData.h"

// A check of an ISC data file after the IEEE 1532 data-file syntax, written
// for the tests apart from the library: the data block with its header
// (STD_Version STD_1532_2001, a yyyymmdd.hhmm creation date, a quoted
// creator, the entity list), override clauses, data sections of initialize,
// repeat, terminate and data_CRC blocks, rows of hexadecimal digits, "--"
// comments. Beyond the syntax it checks what the library's files promise:
// each row has the digits of its block's ROW_WIDTH comment (whole digits
// without one) with the spare top bits 0, each data_CRC is the CRC of its section's rows, and the word
// behind the data block is the CRC-16/X-25 of the text before it.
namespace isctest {

struct IscFile {
    std::string error; // empty when the file passes
    std::vector<std::string> entities;
    std::string creator;
    std::vector<std::string> sections;                    // names in order
    std::map<std::string, std::vector<std::string>> rows; // section name -> every row of its blocks
    bool override = false;
};

class IscChecker {
public:
    explicit IscChecker(const std::string& text) : m_text(text) { Tokenize(); }

    IscFile Run()
    {
        if (!m_error.empty())
            return Fail(m_error);
        if (!Keyword("IEEE_1532_Data") || !Expect("("))
            return Fail("no IEEE_1532_Data (");
        if (!Header())
            return Fail(m_error);
        while (Peek("override")) {
            ++m_at;
            m_file.override = true;
            while (m_at < m_tokens.size() && !IsWord("ON") && !IsWord("OFF"))
                ++m_at;
            if (m_at >= m_tokens.size())
                return Fail("override without ON or OFF");
            ++m_at;
        }
        for (;;) {
            if (!Section())
                return Fail(m_error);
            if (Accept(","))
                continue;
            if (Accept(")"))
                break;
            return Fail("a section is followed by neither , nor )");
        }
        if (m_at + 1 != m_tokens.size())
            return Fail("not exactly one word after the data block");
        const Token& crc = m_tokens[m_at];
        if (crc.text.size() != 4 || !AllHex(crc.text))
            return Fail("transmission CRC " + crc.text);
        const unsigned stored = static_cast<unsigned>(std::stoul(crc.text, nullptr, 16));
        if (stored != X25(m_text.substr(0, crc.offset)))
            return Fail("transmission CRC differs");
        return m_file;
    }

private:
    struct Token {
        std::string text;
        std::size_t offset;
        std::uint64_t width; // the last ROW_WIDTH comment before it
    };

    static bool AllHex(const std::string& s)
    {
        for (char c : s)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return false;
        return !s.empty();
    }

    static unsigned X25(const std::string& text)
    {
        unsigned reg = 0xFFFF;
        for (unsigned char c : text) {
            if (c == '\r')
                continue;
            for (int k = 0; k < 8; ++k) {
                const bool differ = ((c >> k) & 1) != (reg & 1);
                reg >>= 1;
                if (differ)
                    reg ^= 0x8408;
            }
        }
        return ~reg & 0xFFFF;
    }

    void Tokenize()
    {
        std::uint64_t width = 0;
        for (std::size_t i = 0; i < m_text.size();) {
            const char c = m_text[i];
            if (c == '-' && i + 1 < m_text.size() && m_text[i + 1] == '-') {
                const std::size_t end = m_text.find('\n', i);
                const std::string comment = m_text.substr(i, end == std::string::npos ? std::string::npos : end - i);
                const std::size_t w = comment.find("ROW_WIDTH = ");
                if (w != std::string::npos)
                    width = std::stoull(comment.substr(w + 12));
                i = end == std::string::npos ? m_text.size() : end;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            if (c == '(' || c == ')' || c == ',') {
                m_tokens.push_back({std::string(1, c), i, width});
                // A width comment holds for its own block only.
                if (c == ')')
                    width = 0;
                ++i;
                continue;
            }
            if (c == '"') {
                const std::size_t end = m_text.find('"', i + 1);
                if (end == std::string::npos) {
                    m_error = "unclosed quote";
                    return;
                }
                m_tokens.push_back({m_text.substr(i, end - i + 1), i, width});
                i = end + 1;
                continue;
            }
            std::size_t end = i;
            while (end < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[end])) &&
                   m_text[end] != '(' && m_text[end] != ')' && m_text[end] != ',' && m_text[end] != '"')
                ++end;
            m_tokens.push_back({m_text.substr(i, end - i), i, width});
            i = end;
        }
    }

    bool IsWord(const char* w) const
    {
        if (m_at >= m_tokens.size())
            return false;
        std::string a = m_tokens[m_at].text, b = w;
        for (auto& ch : a)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (auto& ch : b)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return a == b;
    }
    bool Peek(const char* w) const { return IsWord(w); }
    bool Keyword(const char* w)
    {
        if (!IsWord(w))
            return false;
        ++m_at;
        return true;
    }
    bool Accept(const char* w) { return Keyword(w); }
    bool Expect(const char* w)
    {
        if (Keyword(w))
            return true;
        m_error = std::string("expected ") + w;
        return false;
    }

    bool Header()
    {
        if (!Expect("Header") || !Expect("(") || !Expect("STD_Version") || !Expect("STD_1532_2001") ||
            !Expect("Creation_Date"))
            return false;
        if (m_at >= m_tokens.size())
            return Error("no creation date");
        const std::string date = m_tokens[m_at++].text;
        if (date.size() != 13 || date[8] != '.' || !AllDigits(date.substr(0, 8)) || !AllDigits(date.substr(9)))
            return Error("creation date " + date);
        if (!Expect("Creator") || m_at >= m_tokens.size() || m_tokens[m_at].text.front() != '"')
            return Error("no quoted creator");
        m_file.creator = m_tokens[m_at].text.substr(1, m_tokens[m_at].text.size() - 2);
        ++m_at;
        if (!Expect("Entity"))
            return false;
        for (;;) {
            if (m_at >= m_tokens.size())
                return Error("header not closed");
            if (Accept(")"))
                break;
            if (!Accept(","))
                m_file.entities.push_back(m_tokens[m_at++].text);
        }
        return !m_file.entities.empty() || Error("no entity");
    }

    static bool AllDigits(const std::string& s)
    {
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        return !s.empty();
    }

    bool Error(const std::string& e)
    {
        m_error = e;
        return false;
    }

    bool Section()
    {
        Accept("unprocessed");
        if (!Expect("data") || m_at >= m_tokens.size())
            return false;
        const std::string name = m_tokens[m_at++].text;
        m_file.sections.push_back(name);
        if (!Expect("("))
            return false;
        std::uint32_t crc = 0;
        bool anyBlock = false;
        while (!Accept(")")) {
            if (m_at >= m_tokens.size())
                return Error("section " + name + " not closed");
            const bool rows = IsWord("initialize") || IsWord("repeat") || IsWord("terminate");
            const bool dataCrc = IsWord("data_CRC");
            if (!rows && !dataCrc)
                return Error("block keyword " + m_tokens[m_at].text);
            ++m_at;
            if (!Expect("("))
                return false;
            anyBlock = true;
            if (dataCrc) {
                if (m_at >= m_tokens.size() || m_tokens[m_at].text.size() != 8 || !AllHex(m_tokens[m_at].text))
                    return Error("data_CRC of " + name);
                if (std::stoul(m_tokens[m_at].text, nullptr, 16) != crc)
                    return Error("data_CRC of " + name + " differs from its rows");
                ++m_at;
                if (!Expect(")"))
                    return false;
                continue;
            }
            for (;;) {
                // A long row goes on over several lines.
                if (m_at >= m_tokens.size() || !AllHex(m_tokens[m_at].text))
                    return Error("row of " + name);
                Token row = m_tokens[m_at++];
                while (m_at < m_tokens.size() && AllHex(m_tokens[m_at].text))
                    row.text += m_tokens[m_at++].text;
                if (!Row(name, row, crc))
                    return false;
                if (Accept(")"))
                    break;
                if (!Expect(","))
                    return false;
            }
        }
        return anyBlock || Error("section " + name + " without blocks");
    }

    bool Row(const std::string& name, const Token& row, std::uint32_t& crc)
    {
        // A block without a width comment (written by hand) is taken as whole digits.
        const std::uint64_t w = row.width ? row.width : row.text.size() * 4;
        if (row.text.size() != (w + 3) / 4)
            return Error("row of " + name + " does not have the digits of its width");
        // Bits from the least significant digit up; the spare ones must be 0.
        for (std::uint64_t j = 0; j < row.text.size() * 4; ++j) {
            const char d = row.text[row.text.size() - 1 - j / 4];
            const unsigned v = static_cast<unsigned>(std::stoi(std::string(1, d), nullptr, 16));
            const unsigned bit = (v >> (j % 4)) & 1;
            if (j >= w) {
                if (bit)
                    return Error("row of " + name + " sets a spare bit");
                continue;
            }
            const bool top = crc & 0x80000000u;
            crc = crc << 1 | bit;
            if (top)
                crc ^= 0x04C11DB7u;
        }
        m_file.rows[name].push_back(row.text);
        return true;
    }

    IscFile Fail(const std::string& e)
    {
        IscFile f;
        f.error = e.empty() ? "failed" : e;
        return f;
    }

    std::string m_text;
    std::vector<Token> m_tokens;
    std::size_t m_at = 0;
    std::string m_error;
    IscFile m_file;
};

inline IscFile CheckIsc(const std::string& text)
{
    return IscChecker(text).Run();
}

// 2024-03-05 06:07 local time: the fixed calendar time of the tests' platform clock.
inline int64_t FixedTime()
{
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 6;
    tm.tm_min = 7;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

inline std::string Fixture(const std::string& name)
{
    return jedtest::Data("isc/" + name);
}

// A row of `width` bits given as hexadecimal digits of its value, appended
// to the named field (made when missing).
inline void AddHexRow(SvpData& data, const char* name, int width, const std::string& hex)
{
    SVFDataField* f = data.GetDataField(name);
    if (!f) {
        f = data.AddDataField();
        f->SetFieldName(name);
    }
    BByteBuffer* row = f->AddRow(width);
    const std::size_t bytes = static_cast<std::size_t>((width + 7) / 8);
    std::string digits = hex;
    if (digits.size() < bytes * 2)
        digits.insert(0, bytes * 2 - digits.size(), '0');
    for (std::size_t i = 0; i < bytes; ++i)
        row->WriteData(static_cast<unsigned char>(std::stoul(digits.substr(i * 2, 2), nullptr, 16)));
}

// Every row of every field as "name: row row ...", rows in hexadecimal.
inline std::map<std::string, std::vector<std::string>> Fields(SvpData& data)
{
    std::map<std::string, std::vector<std::string>> out;
    for (int i = 0; i < data.GetDataFieldCount(); ++i) {
        SVFDataField* f = data.GetDataField(i);
        auto& rows = out[f->GetFieldName() ? f->GetFieldName() : ""];
        for (int r = 1; r <= f->GetRowCount(); ++r)
            rows.push_back(jedtest::RowHex(data, f->GetFieldName(), r));
    }
    return out;
}

} // namespace isctest
