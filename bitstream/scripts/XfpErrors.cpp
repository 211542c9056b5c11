// The messages of XfpCodec: one catalogue, built into the library, and the
// one routine that reports every failure.
#include <ctime>

#include "base/BLog.h"
#include "base/BString.h"
#include "bitstream/scripts/XfpCodec.h"
#include "platform/system/Clock.h"

namespace {

// One row of the catalogue below. A row with a prefix must also have a non-null suffix, because
// the two are joined around the text without a further check; an empty suffix is fine.
struct MessageEntry {
    int code;
    const char* plain;    // the message without a text at fault
    const char* prefix;   // null: the entry has one form and ignores the text
    const char* suffix;
};

// The words are the suite's own, misspellings included: logs are compared
// by the tools that read them.
constexpr MessageEntry kMessages[] = {
    {-1000, "XFP Error: operation not found.\n", "XFP Error: operation \"", "\" not found.\n"},
    {-999, "XFP Error: instruction undefined.\n", "XFP Error: instruction \"", "\" undefined.\n"},
    {-998, "XFP Error: function undefined.\n", "XFP Error: function \"", "\" undefined.\n"},
    {-997, "XFP Error: internal error occurred.\n", nullptr, nullptr},
    {-996, "XFP Error: syntax error occurred.\n", "XFP Error: syntax error near \"", "\".\n"},
    {-995, "XFP Error: undefined register.\n", "XFP Error: undefined register \"", "\".\n"},
    {-994, "XFP Error: undeclared indentifier.\n", "XFP Error: undeclared indentifier \"", "\".\n"},
    {-993, "XFP Error: unsupported conversion.", nullptr, nullptr},
    {-992, "XFP Error: invalid register.\n", "XFP Error: invalid register \"", "\".\n"},
    {-991, "XFP Error: invalid data access.\n", "XFP Error: invalid data access on \"", "\".\n"},
    {-990, "XFP Error: invalid integer expression.\n", "XFP Error: invalid integer expression \"", "\".\n"},
    {-989, "XFP Error: division by zero.\n", "XFP Error: division by zero \"", "\".\n"},
    {-988, "XFP Error: undefined operator.\n", "XFP Error: undefined operator \"", "\".\n"},
    {-987, "XFP Error: transmission CRC verifiy fail.\n", "XFP Error: transmission CRC verifiy fail.\n", ""},
    {-984, "XFP Error: bitstream verification error.\n", "XFP Error: bitstream verification error at \"", "\".\n"},
    {-983, "XFP Error: failed to open ISC data file.\n", "XFP Error: failed to open ISC data file \"", "\".\n"},
    {-982, "XFP Error: failed to read vect file.\n", nullptr, nullptr},
    {-981, "XFP Error: missing bitstream image.\n", nullptr, nullptr},
    {-980, "XFP Error: invalid Motorola record type.\n", nullptr, nullptr},
    {-979, "XFP Error: invalid use of function.\n", "XFP Error: invalid use of function \"", "\".\n"},
    {-978, "XFP Error: XFP directed error occurred.\n", "XFP Error: XFP directed error \"", "\".\n"},
    {-977, "XFP Error: invalid frame identifier.\n", "XFP Error: invalid frame identifier \"", "\".\n"},
    {-976, "XFP Error: invalid frame component identifier.\n", "XFP Error: invalid frame component identifier \"",
     "\".\n"},
    {-975, "XFP Error: frame does not exist.\n", "XFP Error: frame \"", "\" does not exist.\n"},
    {-974, "XFP Error: frame component does not exist.\n", "XFP Error: frame component \"", "\" does not exist.\n"},
    {-973, "XFP Error: data CRC error.\n", "XFP Error: data CRC error.\n", "\n"},
    {-961, "XFP Error: bitstream model out of bounds.\n", "XFP Error: bitstream model \"", "\" out of bounds.\n"},
    {-960, "XFP Error: number cannot exceed 65535.\n", "XFP Error: ", " exceeds 65535.\n"},
    {-19, "XFP Error: null SVP data field.\n", nullptr, nullptr},
    {-18, "XFP Error: write file failed.\n", nullptr, nullptr},
    {-17, "XFP Error: improper initialization.\n", nullptr, nullptr},
    {-16, "XFP Error: unexpected cdsect.\n", nullptr, nullptr},
    {-15, "XFP Error: cdsect not found.\n", nullptr, nullptr},
    {-14, "XFP Error: start tag error.\n", nullptr, nullptr},
    {-13, "XFP Error: invalid reader instruction.\n", nullptr, nullptr},
    {-10, "XFP Error: invalid parameter declaration.\n", "XFP Error: invalid parameter declaration \"", "\".\n"},
    {-9, "XFP Error: invalid datastream format.\n", "XFP Error: invalid datastream format \"", "\".\n"},
    {-8, "XFP Error: failed to create datastream.\n", "XFP Error: failed to create datastream \"", "\".\n"},
    {-2, "XFP Error: reader initialization error.\n", nullptr, nullptr},
    {-1, "XFP Error: invalid XFP file format.\n", nullptr, nullptr},
};

// Used for codes that have no row in the catalogue.
constexpr const char* kOtherError = "XFP Error: error processing XFP file.\n";

// Turns a code and an optional text at fault into the finished message. Code -960 with "70000"
// gives "XFP Error: 70000 exceeds 65535." and a line end, while the same code with a null text
// gives the plain form.
std::string MessageFor(int code, const char* text)
{
    // A linear search where the first row with the code wins, so a second row with the same code
    // would never be reached.
    for (const MessageEntry& e : kMessages) {
        if (e.code != code)
            continue;
        // The null test on the text must come before the join, since appending a null pointer to a
        // std::string is undefined. An empty text is not null: code -996 with "" ends in a pair of
        // quotes with nothing between them.
        if (text == nullptr || e.prefix == nullptr)
            return e.plain;
        // Quotes and line ends come from the row itself. For -987 the prefix already ends its
        // line, so the text follows on a line of its own and gets no line end after it.
        return std::string(e.prefix) + text + e.suffix;
    }
    // Codes in the gaps of the catalogue, such as -986 or -11, end here, and the text at fault is
    // dropped.
    return kOtherError;
}

} // namespace

// Hands the code back unchanged, so a caller can report a failure and return its code in one
// statement.
int XfpCodec::WriteError(int code, const char* text)
{
    LogMessage(MessageFor(code, text));
    return code;
}

// Writes to one destination at most: the log if there is one, otherwise the message file,
// otherwise nowhere. A message without a destination is dropped silently, and the code returned by
// WriteError is then the one sign of the failure.
void XfpCodec::LogMessage(const std::string& text)
{
    // The log stamps its lines itself.
    if (m_pLog != nullptr) {
        // Returning here keeps a message from also reaching the message file when both are set.
        m_pLog->WriteMessage(text.c_str());
        return;
    }
    if (m_pMessageFile == nullptr)
        return;
    const std::time_t now = static_cast<std::time_t>(platform::GetClock().WallSeconds());
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would use a buffer shared by the
    // whole process.
    localtime_r(&now, &local);
    // Stamp and text are joined first so that they go out in a single write. No line end is added;
    // the text has to bring its own.
    const std::string line = base::AscTimeStamp(local) + text;
    std::fwrite(line.data(), 1, line.size(), m_pMessageFile);
    // Flushing after each message hands it to the system at once, so it is not lost in the stdio
    // buffer if the process ends abnormally.
    std::fflush(m_pMessageFile);
}
