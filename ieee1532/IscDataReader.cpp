// The ISC DATA file reader: a scanner with longest-match rules, a
// recursive-descent parser over the file's grammar, and the transmission
// CRC over the file text.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ieee1532/BsBitString.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsIscData.h"
#include "ieee1532/BsMessageLog.h"

namespace {

// Match returns the result of BsIscKeywordCode unchanged and the parser compares it with these
// values, so both must use the same numbers. No grammar rule accepts the last three codes; they
// end the parse.
enum Token : int {
    kEnd = 0,
    kOpen = '(',
    kClose = ')',
    kComma = ',',
    kFile = 257,
    kStd = 258,
    kHeader = 259,
    kStdVersion = 260,
    kCreationDate = 261,
    kCreator = 262,
    kEntity = 263,
    kData = 264,
    kOverride = 265,
    kOn = 266,
    kOff = 267,
    kInitialize = 268,
    kRepeat = 269,
    kTerminate = 270,
    kDataCrc = 271,
    kUnprocessed = 272,
    kOptional = 273,
    kRecommended = 274,
    kArray = 275,
    kUsercode = 276,
    kSecurity = 277,
    kIdcode = 278,
    kDate = 279,
    kName = 280,
    kBadDate = 281,
    kUnterminated = 282,
    kIllegal = 283,
};

// The longest token the scanner holds; longer ones end the parse.
constexpr size_t kMaxToken = 8192;

// Ends the parse from whatever depth. It carries nothing, since the message is logged before the
// throw; ParseIscDataFile catches it.
struct ParseFailed {};

bool IsLetterOrDigit(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9');
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Checks the calendar part of a YYYYMMDD.HHMM text. DateAt has already found digits there, so stoi
// cannot fail.
bool ValidDate(const std::string& t)
{
    const int year = std::stoi(t.substr(0, 4));
    const int month = std::stoi(t.substr(4, 2));
    const int day = std::stoi(t.substr(6, 2));
    static const int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The table gives February 29 days, so the leap rule decides last: 20230229 and 19000229 are
    // refused, 20000229 passes.
    return !(month == 2 && day == 29 && !leap);
}

// Cuts the text into tokens and sums the transmission CRC on the way. Match moves m_pos past one
// token; Next counts lines, feeds the CRC and drops blanks and comments.
class IscScanner {
public:
    explicit IscScanner(std::string text) : m_text(std::move(text)) {}

    int Line() const { return m_line; }
    // The complement of the running sum. It covers the text read so far, so ask for it after
    // IscParser::File has returned.
    uint16_t Crc() const { return static_cast<uint16_t>(~m_crc.Value()); }
    void SetAfterEnd() { m_afterEnd = true; }

    // The next token and its text.
    int Next(std::string& value)
    {
        while (true) {
            if (m_pos >= m_text.size())
                return kEnd;
            const size_t start = m_pos;
            const int token = Match(value);
            const std::string_view matched(m_text.data() + start, m_pos - start);
            // Comments and runs of blanks are measured too: 8191 characters pass, 8192 end the
            // parse.
            if (matched.size() >= kMaxToken) {
                // The scanner cannot hold it: the parse ends here, the process goes on.
                std::cerr << "token too large, exceeds YYLMAX\n";
                BsMessageLog::Instance().Add(bscode::kSyntax, "token too large, exceeds YYLMAX", m_line);
                throw ParseFailed();
            }
            // Counted before the messages below, so they name the line where the token ends; for
            // an unmatched quote that is the end of the file.
            for (char c : matched)
                if (c == '\n')
                    ++m_line;
            // Comments bypass Feed, which after the last ")" would take their "-" for the start of
            // the written CRC and stop the sum too early.
            if (token == kComment) {
                if (m_crcActive)
                    for (char c : matched)
                        m_crc.Add(c);
                continue;
            }
            if (token != kUnterminated && token != kIllegal)
                Feed(matched);
            if (token == kBlank)
                continue;
            if (token == kUnterminated)
                BsMessageLog::Instance().Add(bscode::kUnmatchedQuote, "unmatched qutation mark", m_line);
            if (token == kIllegal)
                BsMessageLog::Instance().Add(bscode::kIllegalChar, "illegal character", m_line);
            return token;
        }
    }

private:
    static constexpr int kBlank = -1;
    static constexpr int kComment = -2;

    void Feed(std::string_view text)
    {
        if (!m_crcActive)
            return;
        for (char c : text) {
            // After the closing ")" blanks still count; the first other character switches the sum
            // off for good.
            if (m_afterEnd && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                m_crcActive = false; // the transmission CRC itself is not covered
                return;
            }
            m_crc.Add(c);
        }
    }

    // Tests the shape digit by digit, without moving m_pos. 20011339.1200 passes here and is left
    // for ValidDate to refuse.
    bool DateAt(size_t p) const
    {
        if (p + 13 > m_text.size())
            return false;
        const auto d = [&](size_t i, char lo, char hi) { return m_text[p + i] >= lo && m_text[p + i] <= hi; };
        return d(0, '1', '9') && d(1, '0', '9') && d(2, '0', '9') && d(3, '0', '9') && d(4, '0', '1') &&
               d(5, '0', '9') && d(6, '0', '3') && d(7, '0', '9') && m_text[p + 8] == '.' && d(9, '0', '5') &&
               d(10, '0', '9') && d(11, '0', '5') && d(12, '0', '9');
    }

    // Takes one token at m_pos, which must lie inside the text, and moves at least one character
    // on. Blanks, comments and an unmatched quote leave value unchanged.
    int Match(std::string& value)
    {
        const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        if (c == '"') {
            const size_t close = m_text.find('"', m_pos + 1);
            if (close == std::string::npos) {
                m_pos = m_text.size();
                return kUnterminated;
            }
            // The name keeps its quotes and may span lines.
            value = m_text.substr(m_pos, close + 1 - m_pos);
            m_pos = close + 1;
            return kName;
        }
        if (IsLetterOrDigit(c)) {
            size_t end = m_pos;
            while (end < m_text.size() && IsLetterOrDigit(static_cast<unsigned char>(m_text[end])))
                ++end;
            // The longer match wins: in 20010315.1230 the word has 8 characters and the date 13.
            // The eight digits alone are a kName and can serve as hex data.
            if (IsDigit(c) && end - m_pos < 13 && DateAt(m_pos)) {
                value = m_text.substr(m_pos, 13);
                m_pos += 13;
                return ValidDate(value) ? kDate : kBadDate;
            }
            value = m_text.substr(m_pos, end - m_pos);
            m_pos = end;
            const int keyword = BsIscKeywordCode(value);
            return keyword != 0 ? keyword : kName;
        }
        if (c == '(' || c == ')' || c == ',') {
            value.assign(1, static_cast<char>(c));
            ++m_pos;
            return c;
        }
        if (c == '-' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '-') {
            // The newline is left for the next match, which counts it and feeds it to the CRC as a
            // blank.
            const size_t nl = m_text.find('\n', m_pos);
            m_pos = nl == std::string::npos ? m_text.size() : nl;
            return kComment;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            const bool lineEnds = c == '\r' || c == '\n';
            while (m_pos < m_text.size()) {
                const char d = m_text[m_pos];
                if (lineEnds ? (d != '\r' && d != '\n') : (d != ' ' && d != '\t'))
                    break;
                ++m_pos;
            }
            return kBlank;
        }
        value.assign(1, static_cast<char>(c));
        ++m_pos;
        return kIllegal;
    }

    std::string m_text;
    size_t m_pos = 0;
    int m_line = 1;
    BsTransmissionCrc m_crc{0xFFFF};
    bool m_crcActive = true;
    bool m_afterEnd = false;
};

// Recursive descent with one token of look-ahead. A violation of the grammar throws ParseFailed
// and may leave the model half filled.
class IscParser {
public:
    IscParser(IscScanner& scanner, BsIscData& model) : m_scan(scanner), m_model(model) {}

    void File()
    {
        Expect(kFile);
        Expect(kOpen);
        Header();
        if (Peek() == kOverride)
            Overrides();
        Blocks();
        // Expect uses up the ")" without reading on, so it is summed before the flag is set and
        // the text behind it is scanned after.
        Expect(kClose);
        m_scan.SetAfterEnd(); // before the look-ahead is read
        if (Peek() != kEnd)
            m_model.SetTransmissionCRC(Hex());
        Expect(kEnd);
    }

private:
    int Peek()
    {
        // Token and text stay until Take clears m_have, so repeated peeks do not move the scanner.
        if (!m_have) {
            m_token = m_scan.Next(m_value);
            m_have = true;
        }
        return m_token;
    }

    std::string Take()
    {
        Peek();
        m_have = false;
        return m_value;
    }

    // The line is where the last token read ended, normally the look-ahead that did not fit.
    [[noreturn]] void Fail(int code, const char* text)
    {
        BsMessageLog::Instance().Add(code, text, m_scan.Line());
        throw ParseFailed();
    }

    void Expect(int token)
    {
        if (Peek() != token)
            Fail(bscode::kSyntax, "syntax error");
        Take();
    }

    std::string Name()
    {
        if (Peek() != kName)
            Fail(bscode::kSyntax, "syntax error");
        return Take();
    }

    // Hex digits arrive as kName. The bit string is built for its check alone and dropped; the
    // text is returned as written.
    std::string Hex()
    {
        const std::string text = Name();
        try {
            BsBitString check(text, 16);
        } catch (const BsErrorBadParameter&) {
            Fail(bscode::kBadHex, "invalid hex string");
        }
        return text;
    }

    // Date, creator and entities are optional but ordered: a creator after the entities meets the
    // closing Expect and fails.
    void Header()
    {
        Expect(kHeader);
        Expect(kOpen);
        Expect(kStdVersion);
        Expect(kStd);
        BsIscDataHeader& h = m_model.Header();
        if (Peek() == kCreationDate) {
            Take();
            if (Peek() == kBadDate)
                Fail(bscode::kBadDate, "invalid date string");
            if (Peek() != kDate)
                Fail(bscode::kSyntax, "syntax error");
            const std::string date = Take();
            if (h.creationDate.empty())
                h.creationDate = date;
        }
        if (Peek() == kCreator) {
            Take();
            const std::string creator = Name();
            if (h.creator.empty())
                h.creator = creator;
        }
        if (Peek() == kEntity) {
            Take();
            h.entities.Append(std::make_unique<BsNamedItem>(Name()));
            while (Peek() == kComma) {
                Take();
                h.entities.Append(std::make_unique<BsNamedItem>(Name()));
            }
        }
        Expect(kClose);
    }

    // A keyword goes to its code and back, which yields the table's name instead of the file's
    // text. Other names pass as written.
    std::string Kind()
    {
        switch (Peek()) {
        case kArray:
        case kUsercode:
        case kSecurity:
        case kIdcode: return BsIscKeywordName(BsIscKeywordCode(Take()));
        default: return Name();
        }
    }

    // A comma must be followed by another override, so none stands between the last one and the
    // data blocks.
    void Overrides()
    {
        Override();
        while (Peek() == kComma) {
            Take();
            Override();
        }
    }

    void Override()
    {
        Expect(kOverride);
        const std::string first = Name();
        std::string kind;
        if (Peek() == kOpen) {
            Take();
            kind = Kind();
            Expect(kClose);
        }
        const std::string second = Name();
        const int setting = Peek();
        if (setting != kOn && setting != kOff && setting != kOptional && setting != kRecommended)
            Fail(bscode::kSyntax, "syntax error");
        Take();
        // The setting is stored as its token code, 266 for kOn, so users of the model depend on
        // these numbers. kind is empty when the parentheses were left out.
        m_model.Overrides().Append(std::make_unique<BsIscOverride>(first, kind, second, static_cast<int16_t>(setting)));
    }

    void Blocks()
    {
        Block();
        while (Peek() == kComma) {
            Take();
            Block();
        }
    }

    void Block()
    {
        bool unprocessed = false;
        if (Peek() == kUnprocessed) {
            Take();
            unprocessed = true;
        }
        Expect(kData);
        auto block = std::make_unique<BsIscDataBlock>(Kind());
        block->SetUnprocessed(unprocessed);
        Expect(kOpen);
        // Each slot is tried once, in this order, so the groups are optional but a kInitialize
        // after kRepeat fails at the closing Expect. A missing group gets no SetGroup call.
        static const int kGroups[3] = {kInitialize, kRepeat, kTerminate};
        for (int slot = 0; slot < 3; ++slot)
            if (Peek() == kGroups[slot]) {
                Take();
                Expect(kOpen);
                block->SetGroup(slot, Rows());
                Expect(kClose);
            }
        if (Peek() == kDataCrc) {
            Take();
            Expect(kOpen);
            block->SetDataCRC(Hex());
            Expect(kClose);
        }
        Expect(kClose);
        // Appended when complete; a failure before this point frees the block.
        m_model.Blocks().Append(std::move(block));
    }

    // Names side by side share a row and a comma starts the next: 0A 1F, 22 gives a row of two
    // values and a row of one. An empty group fails, since Hex needs a name.
    std::unique_ptr<BsIscRowGroup> Rows()
    {
        auto group = std::make_unique<BsIscRowGroup>();
        while (true) {
            auto row = std::make_unique<BsIscDataRow>(Hex());
            while (Peek() == kName)
                row->Append(Hex());
            group->Append(std::move(row));
            if (Peek() != kComma)
                return group;
            Take();
        }
    }

    IscScanner& m_scan;
    BsIscData& m_model;
    bool m_have = false;
    int m_token = kEnd;
    std::string m_value;
};

} // namespace

// Returns null when the file cannot be opened or the parse fails; the reason is then in the log,
// and ParseFailed does not leave this function.
std::unique_ptr<BsIscData> ParseIscDataFile(const std::string& fileName, bool throwOnErrors)
{
    BsMessageLog& log = BsMessageLog::Instance();
    BsLogContext context(fileName);
    log.Add(bscode::kInfo, "compiling as an ISC DATA file");
    std::unique_ptr<BsIscData> model;
    // Binary, so carriage returns reach the scanner unchanged; they count in the CRC.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        log.Add(bscode::kFileAccess, "cannot open");
    } else {
        std::ostringstream text;
        text << in.rdbuf();
        IscScanner scanner(text.str());
        auto parsed = std::make_unique<BsIscData>();
        try {
            IscParser(scanner, *parsed).File();
            // Reached after File returned normally; otherwise the half-filled model is dropped
            // with parsed.
            model = std::move(parsed);
        } catch (const ParseFailed&) {
        }
        if (model) {
            const uint16_t crc = scanner.Crc();
            log.Add(bscode::kInfo, "transmission CRC = 0x" + BsHex(crc, 4));
            // Without a CRC in the file the computed one is stored. A given 0 or an equal value
            // passes silently; another is logged, and the model keeps it. The low 16 bits are
            // compared.
            if (!model->HasTransmissionCRC())
                model->SetTransmissionCRC(crc);
            else if (const uint16_t given = static_cast<uint16_t>(model->GetTransmissionCRC());
                     given != 0 && given != crc)
                log.Add(bscode::kTransmissionCrc, "transmission CRC not match");
        }
    }
    context.Done();
    if (throwOnErrors && log.ErrorSeen()) {
        // The model is dropped before Check runs, so the caller gets none, whether Check throws or
        // returns.
        model.reset();
        log.Check();
    }
    return model;
}
