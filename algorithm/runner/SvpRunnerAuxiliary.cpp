// The algorithm processor: print, comments, LVDS pairs, waits, pins, the
// algorithm's own files, the programming checks.

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "algorithm/Interface.h"
#include "algorithm/SVPFileStructure.h"
#include "algorithm/runner/RunnerText.h"
#include "algorithm/runner/SvpRunner.h"
#include "cable/StopAwareWaits.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpDataCodec.h"
#include "fusedata/SvpLexTree.h"

using svprunner::CutAtSemicolon;
using svprunner::FindBlankOrTab;
using svprunner::LeadingDecimal;
using svprunner::npos;
using svprunner::Trim;
using svprunner::TrimEnd;
using svprunner::TrimStart;

namespace {

// The missing-file code of the fuse-data codec: appending to a file that is
// not there yet starts it.
constexpr int kCodecNoFile = -1;

// The names between "(" and ")" of a check, separated by ",".
bool SplitArguments(std::string_view text, std::vector<std::string>& names)
{
    // The outer parentheses count: the first "(" and the last ")". The test for close < open keeps
    // the length below from wrapping round on text such as ")(".
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == npos || close == npos || close < open)
        return false;
    std::string_view rest = text.substr(open + 1, close - open - 1);
    while (true) {
        const std::size_t comma = rest.find(',');
        // The last name has no comma after it; substr(0, npos) then takes the whole rest. "(a, b)"
        // gives "a" and "b", while "()" gives one empty name, so callers see a count of 1, not 0.
        names.emplace_back(Trim(rest.substr(0, comma)));
        if (comma == npos)
            break;
        rest = rest.substr(comma + 1);
    }
    return true;
}

// A STAPL string of the print item: the item as written when it is one,
// else the item in quotes (a quote inside becomes an apostrophe).
std::string StaplString(std::string_view item)
{
    item = Trim(item);
    // An inner quote disqualifies the item from being taken as written: "a" "b" starts and ends
    // with a quote but would end the STAPL string early, so it is wrapped anew as "'a' 'b'".
    if (item.size() >= 2 && item.front() == '"' && item.back() == '"' &&
        item.substr(1, item.size() - 2).find('"') == npos)
        return std::string(item);
    std::string out = "\"";
    for (const char c : item)
        out += c == '"' ? '\'' : c;
    return out + "\"";
}

} // namespace

// ---------------------------------------------------------------- print

int SvpRunner::ProcessPrint(const char* text)
{
    std::string_view t = text != nullptr ? text : "";
    if (t.find("print") == npos)
        return kErrMalformed;
    t = CutAtSemicolon(t);
    const std::size_t open = t.find('(');
    // A print without "(" has nothing to show and counts as success.
    if (open == npos)
        return 0;
    // The first comma ends the code and the last ")" ends the item, so the item may hold commas
    // and parentheses itself: print(3,a,b(c)) gives code 3 and item a,b(c).
    const std::size_t comma = t.find(',', open);
    const std::size_t close = t.rfind(')');
    if (comma == npos || close == npos || close < comma)
        return kErrMalformed;
    const int code = LeadingDecimal(t.substr(open + 1, comma - open - 1));
    // Leading blanks stay part of the item: a field name follows the "," directly.
    std::string item(TrimEnd(t.substr(comma + 1, close - comma - 1)));

    std::string message = item;
    // The lookup gets its own copy, so item stays as written for the STAPL text whatever the
    // lookup does with its argument.
    std::string name = item;
    SVFDataField* field = SearchDataField(name);
    if (field != nullptr)
        message = svprunner::FirstRowHex(*field);
    m_port->WriteMessageComment(message.c_str());
    // A name that is a data field does not take this branch, even in STAPL mode: its first row is
    // shown as hex and its code is handled below.
    if (field == nullptr && Stapl()) {
        // The program prints the text and its code decides at the end of
        // the block.
        WriteStapl("PRINT " + StaplString(item) + ";\n");
        return code;
    }
    // A non-zero code ends the run here with kPrintStop, unless the cable is set to continue on
    // error; then the caller gets the code itself.
    if (code != 0 && !m_cable->IsContinueOnError()) {
        ProcessException(0, 0, message.c_str());
        return kPrintStop;
    }
    return code;
}

// -------------------------------------------------------------- comment

int SvpRunner::ProcessComment(const char* text)
{
    std::string out = text != nullptr ? text : "";
    if (out.find('!') == npos)
        return kErrMalformed;
    // A comment with "=" can show a variable's value. With RowCount at 5, "! Row = RowCount;" is
    // logged as "! Row = 5". A name that is no token leaves the comment unchanged.
    if (const std::size_t eq = out.find('='); eq != npos) {
        const std::string name(Trim(CutAtSemicolon(std::string_view(out).substr(eq + 1))));
        if (SVPTokens* token = name.empty() ? nullptr : SearchToken(name.c_str())) {
            // Large enough for both formats: the largest float printed with %f takes 39 digits
            // before the point and 6 after, which with point, sign and two blanks makes 49
            // characters.
            char value[64];
            switch (token->GetTokenType()) {
            case SVPTokens::kInt32:
            case SVPTokens::kConstInt32:
                std::snprintf(value, sizeof value, " %d ", token->GetIntValue());
                // The comment has a side effect: showing RowCount also hands its value to the
                // cable. Dropping such a comment would leave the cable's row count unset by it.
                if (name == "RowCount")
                    m_cable->SetRowCount(token->GetIntValue());
                break;
            case SVPTokens::kFloat:
            case SVPTokens::kConstFloat:
                std::snprintf(value, sizeof value, " %f ", static_cast<double>(token->GetFloatValue()));
                break;
            // Tokens of other types end the call with success, and no comment is logged.
            default: return 0;
            }
            // The name is replaced where it stands, after the "=".
            const std::size_t at = out.find(name, eq + 1);
            // The search cannot fail, because name was cut from this same stretch of out. The view
            // stays valid while the new string is built, since out is replaced only once the
            // right-hand side is complete.
            const std::string_view whole = out;
            out = std::string(TrimEnd(whole.substr(0, at))) + value +
                  std::string(TrimStart(whole.substr(at + name.size())));
        }
    }
    const std::string line(TrimEnd(CutAtSemicolon(out)));
    m_port->WriteLOGComment(line.c_str());
    return 0;
}

// ----------------------------------------------------------------- LVDS

int SvpRunner::ProcessLVDS(const char* text)
{
    // While a file is being written the LVDS text becomes a comment in it and m_lvdsPairs keeps
    // its earlier contents; the pairs are parsed only when no such output is active.
    if (m_port->IsWriteSVF() || m_port->IsWriteTKE()) {
        m_port->WriteSVFComment(text);
        return 0;
    }
    if (Stapl()) {
        m_port->WriteSTAPLComment(text, m_staplPrintDebug);
        return 0;
    }
    return ParseLvdsPairs(text);
}

// Reads text of the form "LVDS 2(0:1, 2:3);", which gives the pairs (0, 1) and (2, 3).
int SvpRunner::ParseLvdsPairs(const char* text)
{
    // Clearing comes before the checks, so malformed text leaves an empty list and not the pairs
    // of an earlier call.
    m_lvdsPairs.clear();
    std::string_view t = text != nullptr ? text : "";
    if (t.find("LVDS") == npos)
        return kErrMalformed;
    t = Trim(t);
    // Skips the four letters of the keyword and the one character after it, so the count comes
    // next. Shorter text becomes empty and fails at the missing "(".
    t = t.size() > 5 ? t.substr(5) : std::string_view();
    const std::size_t open = t.find('(');
    if (open == npos)
        return kErrMalformed;
    const int count = LeadingDecimal(t.substr(0, open));
    if (count <= 0)
        return kErrMalformed;
    std::string_view rest = Trim(t.substr(open + 1));
    // The count is an upper limit. With fewer pairs in the text the loop runs out of separators or
    // meets empty items, and the call still succeeds with the pairs found.
    for (int k = 0; k < count; ++k) {
        const std::size_t sep = rest.find_first_of(",);");
        if (sep == npos)
            break;
        const std::string_view item = Trim(rest.substr(0, sep));
        rest = rest.substr(sep + 1);
        // An item without ":" uses up one turn of the count but adds no pair.
        if (const std::size_t colon = item.find(':'); colon != npos)
            m_lvdsPairs.emplace_back(LeadingDecimal(item.substr(0, colon)), LeadingDecimal(item.substr(colon + 1)));
    }
    return 0;
}

// ---------------------------------------------------------------- waits

int SvpRunner::ReadDelayOperand(std::string_view operand, bool wholeWord, eStates& state, int& clocks, float& delay)
{
    // The results are set first, so they hold defined values on an early error return and for
    // parts the operand leaves out.
    state = STATE_UNDEFINED;
    clocks = 0;
    delay = 0.0f;
    // The first word is the state when something follows it. An operand of a single word is read
    // as a state only if the caller asks with wholeWord, as ProcessLoopDelay does and
    // ProcessRunTest does not.
    const std::size_t sep = operand.find_first_of(" \t\n");
    if (sep != npos)
        state = GetStateOperand(operand.substr(0, sep));
    else if (wholeWord)
        state = GetStateOperand(operand);

    // The clock expression ends at the first blank, tab or semicolon, so it cannot contain blanks
    // itself.
    if (const std::size_t at = operand.find("TCK"); at != npos) {
        const std::string_view after = TrimStart(operand.substr(at + 3));
        const std::string expression(after.substr(0, after.find_first_of(" \t;")));
        if (const int rc = m_calc.GetIntegerOperand(expression.c_str(), &clocks); rc < 0)
            return rc;
    }
    // The delay expression takes everything up to the end of the operand, so DELAY has to be the
    // last part: in "IDLE TCK 100 DELAY 2.5" the clocks are 100 and the delay 2.5.
    if (const std::size_t at = operand.find("DELAY"); at != npos) {
        const std::string expression(Trim(operand.substr(at + 5)));
        if (const int rc = m_calc.GetFloatOperand(expression.c_str(), &delay); rc < 0)
            return rc;
    }
    // Without this mode clocks and delay are passed on separately, as read.
    if (!m_revCRunTest)
        return 0;

    // Waits become TCK counts at the cable's frequency (kHz: clocks per ms).
    const double kHz = m_cable->GetFrequency();
    // The negated comparison also catches NaN. Without a usable frequency a plain clock count
    // still works, but a delay cannot be converted and is an error.
    if (!(kHz > 0.0) || !std::isfinite(kHz)) {
        if (delay > 0.0f)
            return kErrNoFrequency;
        return 0;
    }
    // At 1000 kHz a delay of 2.5 ms gives 2500 clocks, which with TCK 100 makes 2600. A fraction
    // of a clock is dropped: 0.5 ms at 25 kHz gives 12.
    const double extra = std::trunc(static_cast<double>(delay) * kHz);
    const double total = static_cast<double>(clocks) + extra;
    // The range is checked in double because converting an out-of-range double to int is
    // undefined. Written as !(total <= INT_MAX), the test rejects NaN too.
    if (!(total <= INT_MAX) || total < INT_MIN)
        return kErrNoFrequency;
    clocks = static_cast<int>(total);
    // The delay is now part of clocks; leaving it set would make the port wait for it twice.
    delay = 0.0f;
    return 0;
}

// Expects the count from ReadDelayOperand, which in this mode already includes the delay. Without
// a usable frequency no time can be worked out and no comment is written.
void SvpRunner::WriteWaitComment(int clocks)
{
    if (!m_revCRunTest || !m_port->IsWriteSVF())
        return;
    const double kHz = m_cable->GetFrequency();
    if (!(kHz > 0.0) || !std::isfinite(kHz))
        return;
    char comment[64];
    // Clocks divided by kHz give milliseconds, and the 1000 turns them into seconds: 2600 clocks
    // at 1000 kHz are written as "! wait 2.60e-03 SEC".
    std::snprintf(comment, sizeof comment, "! wait %.2e SEC", static_cast<double>(clocks) / kHz / 1000.0);
    m_port->WriteLOGComment(comment);
}

int SvpRunner::ProcessRunTest(std::string_view operand)
{
    // The run's abort flag is the process's stop: an operation asked to stop
    // ends at its next wait, or right after the wait under way.
    if (cablelink::StopAsked())
        return kErrAborted;
    operand = Trim(operand);
    // A run test without an operand still reaches the port, with no state and no wait.
    if (operand.empty()) {
        m_port->RunTest(STATE_UNDEFINED, 0, 0.0f);
        return 0;
    }
    eStates state = STATE_UNDEFINED;
    int clocks = 0;
    float delay = 0.0f;
    if (const int rc = ReadDelayOperand(operand, false, state, clocks, delay); rc < 0)
        return rc;
    // Written before the run test so that the comment stands ahead of the command it explains in
    // the SVF file.
    WriteWaitComment(clocks);
    const int rc = m_port->RunTest(state, clocks, delay);
    // An error of the port takes precedence. A wait that succeeded is still reported as aborted if
    // a stop was asked for meanwhile, so the algorithm does not go on.
    return rc >= 0 && cablelink::StopAsked() ? kErrAborted : rc;
}

// Sets a delay from the same operand form as ProcessRunTest, but a lone word counts as the state
// here. An empty operand leaves the current setting alone and succeeds.
int SvpRunner::ProcessLoopDelay(uint16_t opcode, std::string_view operand)
{
    operand = Trim(operand);
    if (operand.empty())
        return 0;
    eStates state = STATE_UNDEFINED;
    int clocks = 0;
    float delay = 0.0f;
    if (const int rc = ReadDelayOperand(operand, true, state, clocks, delay); rc < 0)
        return rc;
    WriteWaitComment(clocks);
    // The opcode only selects the target: kLDELAY sets the loop delay, any other opcode the byte
    // mode one.
    return opcode == SVPFileStructure::kLDELAY ? m_port->SetLoopDelay(state, clocks, delay)
                                               : m_port->SetByteModeLoopDelay(state, clocks, delay);
}

// ----------------------------------------------------------------- pins

int SvpRunner::ProcessSetPin(std::string_view operand)
{
    // Trailing blanks go first, so that a name followed by nothing but blanks has no separator
    // left and is refused for its missing level.
    operand = TrimEnd(operand);
    const std::size_t sep = operand.find_first_of(" \t\n");
    if (operand.empty() || sep == npos)
        return kErrNoOperand;
    const std::string name(operand.substr(0, sep));
    const ePinName pin = Interface::GetEnumeratedPinName(name.c_str());
    if (pin == PIN_NONE)
        return kErrPin;
    const std::string_view level = Trim(operand.substr(sep + 1));
    // A level word not listed below is no error; the pin is then set to DONTCARE. The words are
    // compared with their case.
    eSignal signal = DONTCARE;
    if (level == "ON" || level == "HIGH")
        signal = HIGH;
    else if (level == "OFF" || level == "LOW")
        signal = LOW;
    else if (level == "ABSENT")
        signal = ABSENT;
    // A pin the cable cannot drive is no failure of the algorithm.
    m_port->SetPin(pin, signal, m_revCRunTest);
    return 0;
}

// ---------------------------------------------------------- file tokens

int SvpRunner::OpenFile(std::string_view operand)
{
    operand = Trim(operand);
    FileToken* token = nullptr;
    std::string format;
    // ParseOpen may fail after it has found the token, which is why the error text below can still
    // use the token's file name if there is one.
    int rc = ParseOpen(operand, token, format);
    if (rc == 0) {
        // The first successful choice of format binds the token: asking for the other format later
        // is an error. An unknown or missing format name fails only for a token that has no format
        // yet.
        if (format == "Text")
            rc = OpenTextFile(*token);
        else if (format == "SVF_Plus")
            rc = token->format == FileToken::kText ? kErrFormatChange : OpenFuseDataFile(*token);
        else if (token->format == FileToken::kNotOpened)
            rc = kErrFormat;
    }
    // OpenFuseDataFile has already reported this error through the codec, so it must not be
    // reported a second time here.
    if (rc == kErrAppendRead)
        return rc;
    if (rc < 0) {
        std::string detail(operand);
        if (rc == kErrFileIO && token != nullptr && token->GetFileName() != nullptr)
            detail += std::string(": ") + token->GetFileName();
        ProcessException(rc, kErrorGroup, detail.c_str());
    }
    return rc;
}

// "name att \"access\" format \"format\"": the token, its access bits
// and the format name.
int SvpRunner::ParseOpen(std::string_view operand, FileToken*& token, std::string& format)
{
    if (operand.empty())
        return kErrNoOperand;
    const std::size_t gap = FindBlankOrTab(operand);
    if (gap == npos || gap == 0)
        return kErrSyntax;
    // The token is handed out through the reference even if a later part of the operand turns out
    // wrong.
    token = FindFileToken(std::string(operand.substr(0, gap)).c_str());
    if (token == nullptr)
        return kErrName;
    std::string_view rest = TrimStart(operand.substr(gap + 1));
    if (rest.substr(0, 3) != "att")
        return kErrSyntax;
    rest = TrimStart(rest.substr(3));
    const std::size_t end = FindBlankOrTab(rest);
    if (end == npos)
        return kErrNoOperand;
    const std::string_view quoted = rest.substr(0, end);
    // The length includes both quotes, so one or two letters are allowed between them. This also
    // guarantees that access[0] exists in the next check.
    if (quoted.size() < 3 || quoted.size() > 4 || quoted.front() != '"' || quoted.back() != '"')
        return kErrAccess;
    const std::string_view access = quoted.substr(1, quoted.size() - 2);
    if ((access[0] != 'w' && access[0] != 'r') || (access.size() == 2 && access[1] != 'a'))
        return kErrAccess;
    rest = TrimStart(rest.substr(end));
    if (rest.substr(0, 6) != "format")
        return kErrSyntax;
    // One letter means a new file, a second letter "a" means append: "w" sets write and new, "wa"
    // only write, "r" only new. The bits are stored after the syntax checks, so a malformed
    // operand leaves the token's earlier access in place.
    token->access = static_cast<unsigned short>((access[0] == 'w' ? FileToken::kAccessWrite : 0) |
                                                (access.size() == 1 ? FileToken::kAccessNew : 0));
    const std::string_view name = Trim(rest.substr(6));
    // An unquoted format name leaves format empty without an error here; OpenFile then treats it
    // like an unknown name.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        format = std::string(Trim(name.substr(1, name.size() - 2)));
    return 0;
}

int SvpRunner::OpenTextFile(FileToken& token)
{
    if (token.format == FileToken::kFuseData)
        return kErrFormatChange;
    // The format is set before the file is opened, so the token stays a text token even if opening
    // fails.
    token.format = FileToken::kText;
    if (token.GetTextFile() != nullptr)
        return kErrOpenTwice;
    return token.OpenTextFile() ? 0 : kErrFileIO;
}

// Prepares the token's codec. For reading, creating the codec is all that happens; for writing,
// the file is opened at once, and in append mode its present contents are loaded first.
int SvpRunner::OpenFuseDataFile(FileToken& token)
{
    token.format = FileToken::kFuseData;
    SvpDataCodec* codec = token.CreateDataFileHandler();
    if (!(token.access & FileToken::kAccessWrite))
        return 0;
    const char* dir = m_defaultDir.empty() ? "." : m_defaultDir.c_str();
    // Append mode reads the old contents into the codec and closes the file again before it is
    // opened for writing. A file that does not exist yet is fine, but any other read error stops
    // here, before the WRITE call could touch the file.
    if (!(token.access & FileToken::kAccessNew)) {
        int rc = codec->InitSvpDataFile(token.GetFileName(), dir, "READ");
        if (rc >= 0)
            rc = codec->Read();
        codec->CloseFile();
        if (rc < 0 && rc != kCodecNoFile) {
            ProcessException(codec, rc);
            return kErrAppendRead;
        }
    }
    // The copy is taken before the codec is set up for writing and handed back afterwards, so the
    // data read for appending does not depend on what that set-up does to the codec's own set.
    std::unique_ptr<SvpData> kept;
    if (SvpData* held = codec->GetSvpData())
        kept = std::make_unique<SvpData>(held);
    if (const int rc = codec->InitSvpDataFile(token.GetFileName(), dir, "WRITE"); rc < 0) {
        ProcessException(codec, rc);
        return kErrFileIO;
    }
    if (kept)
        codec->SetSvpData(kept.get());
    return 0;
}

// The operand is just the token's name. An unknown name is returned without a report, while a
// failed close is reported here and leaves the fuse-data codec unclosed.
int SvpRunner::CloseFile(std::string_view operand)
{
    operand = Trim(operand);
    if (operand.empty())
        return kErrNoOperand;
    FileToken* token = FindFileToken(std::string(operand).c_str());
    if (token == nullptr)
        return kErrName;
    if (!token->CloseTextFile()) {
        ProcessException(kErrFileIO, kErrorGroup, token->GetFileName());
        return kErrFileIO;
    }
    if (SvpDataCodec* codec = token->GetDataFileHandler())
        codec->CloseFile();
    return 0;
}

// Takes "name(arguments)" and chooses the writer by the format that OpenFile stored in the token,
// so a write before a successful choice of format fails with kErrFormat.
int SvpRunner::WriteFile(std::string_view operand)
{
    operand = Trim(operand);
    int rc = 0;
    const std::size_t open = operand.find('(');
    FileToken* token = nullptr;
    if (operand.empty())
        rc = kErrNoOperand;
    else if (open == npos || open == 0)
        rc = kErrSyntax;
    else if (token = FindFileToken(std::string(TrimEnd(operand.substr(0, open))).c_str()); token == nullptr)
        rc = kErrName;
    else if (token->format == FileToken::kText)
        rc = WriteTextFile(*token, TrimStart(operand.substr(open + 1)));
    else if (token->format == FileToken::kFuseData)
        rc = WriteFuseDataFile(*token, operand.substr(open + 1));
    else
        rc = kErrFormat;
    // The argument errors of both writers are reported here, together with the whole operand.
    if (rc < 0)
        ProcessException(rc, kErrorGroup, std::string(operand).c_str());
    return rc;
}

// Takes the text between the first two quotes, without its trailing blanks. No line end is added.
int SvpRunner::WriteTextFile(FileToken& token, std::string_view args)
{
    if (args.empty() || args.front() != '"')
        return kErrEndState;
    const std::size_t close = args.find('"', 1);
    if (close == npos)
        return kErrEndState;
    const std::string_view text = TrimEnd(args.substr(1, close - 1));
    // Empty or blank text succeeds before the file is looked at, so it does so even when the file
    // is not open.
    if (text.empty())
        return 0;
    const std::string_view after = TrimStart(args.substr(close + 1));
    if (after.empty() || (after.front() != ')' && after.front() != ','))
        return kErrEndState;
    if (after.front() == ',')
        return TrimStart(after.substr(1)).empty() ? kErrEndState : 0;
    std::FILE* file = token.GetTextFile();
    if (file == nullptr)
        return kErrNotOpen;
    // The text goes out as it stands: no escapes, no format.
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size())
        return kErrFileIO;
    return 0;
}

// Takes "destination, source)": copies the rows of the algorithm's field source into the field
// destination of the codec's data and writes the file.
int SvpRunner::WriteFuseDataFile(FileToken& token, std::string_view args)
{
    SvpDataCodec* codec = token.GetDataFileHandler();
    if (codec == nullptr)
        return kErrNotOpen;
    const std::size_t comma = args.find(',');
    if (comma == npos || comma == 0)
        return kErrMalformed;
    const std::string destination(TrimEnd(TrimStart(args.substr(0, comma))));
    const std::string_view rest = args.substr(comma + 1);
    const std::size_t close = rest.find(')');
    if (close == npos || close == 0)
        return kErrMalformed;
    std::string source(Trim(rest.substr(0, close)));
    SVFDataField* from = SearchDataField(source);
    if (from == nullptr)
        return kErrName;

    // The rows go into a copy of the codec's set, or a new one if it has none. If copying fails
    // halfway, the codec still holds its previous data.
    auto set =
        codec->GetSvpData() != nullptr ? std::make_unique<SvpData>(codec->GetSvpData()) : std::make_unique<SvpData>();
    // A destination already in the set is reused and gets the new rows; otherwise a field of that
    // name is added.
    SVFDataField* to = set->GetDataField(destination.c_str());
    if (to == nullptr) {
        to = set->AddDataField();
        if (to == nullptr)
            return kErrNoMemory;
        to->SetFieldName(destination.c_str());
    }
    // The source field is in use by the algorithm, so its row pointer is saved here and put back
    // after the loop. Failures inside the loop therefore break out and do not return directly.
    const int pointer = from->GetRowPointer();
    int rc = 0;
    // Rows are numbered from 1, the bytes within a row from 0.
    for (int r = 1; r <= from->GetRowCount() && rc == 0; ++r) {
        const int width = from->GetRowWidth(r);
        const BByteBuffer* row = from->GetRow(r);
        BByteBuffer* copy = row != nullptr ? to->AddRow(width) : nullptr;
        if (copy == nullptr) {
            // Tells a row missing in the source from a row that could not be added to the
            // destination.
            rc = row == nullptr ? kErrNoRow : kErrNoMemory;
            break;
        }
        for (int i = 0; i < svprunner::ByteCount(*row); ++i)
            svprunner::AppendByte(*copy, row->ReadData(i));
    }
    from->SetRowPointer(pointer);
    if (rc < 0)
        return rc;
    // The extended set reaches the codec only after all rows were copied.
    codec->SetSvpData(set.get());
    codec->WriteExpression(false);
    if (const int written = codec->Write(); written < 0) {
        ProcessException(codec, written);
        return kErrFileIO;
    }
    return 0;
}

// --------------------------------------------------- programming checks

// The first rows of the check's fields as bit strings: 0 with them, -43 for
// a malformed text or a name that is no field; none is set for a check
// without "(", which does nothing.
int SvpRunner::ReadCheckFields(const char* text, const char* keyword, std::size_t count, std::vector<std::string>& bits,
                               bool& none)
{
    std::string_view t = text != nullptr ? text : "";
    if (t.find(keyword) == npos)
        return kErrMalformed;
    t = CutAtSemicolon(t);
    // A check without "(" returns 0 with no bit strings, so callers must look at none before they
    // use bits.
    none = t.find('(') == npos;
    if (none)
        return 0;
    std::vector<std::string> names;
    if (!SplitArguments(t, names) || names.size() != count)
        return kErrMalformed;
    for (std::string& name : names) {
        SVFDataField* field = SearchDataField(name);
        if (field == nullptr)
            return kErrMalformed;
        // The strings keep the order of the arguments; the comparisons in the callers rely on it
        // when they index them.
        bits.push_back(svprunner::FirstRowBits(*field));
    }
    return 0;
}

// Compares the bit strings over their common length: the first position
// where wrong holds, or rows of different lengths, fail the check with a
// message.
int SvpRunner::FinishCheck(const std::vector<std::string>& bits,
                           bool (*wrong)(const std::vector<std::string>&, std::size_t), const char* before,
                           const char* after, const char* lengths)
{
    // Needs at least one bit string. Both callers ensure this, because ReadCheckFields accepts
    // only their exact argument count of 2 or 4.
    std::size_t common = bits[0].size();
    bool sameLength = true;
    for (const std::string& b : bits) {
        common = b.size() < common ? b.size() : common;
        sameLength = sameLength && b.size() == bits[0].size();
    }
    // Stopping at the shortest row keeps the index valid in every string for wrong. A wrong bit is
    // reported ahead of a length difference, and only the first one.
    for (std::size_t i = 0; i < common; ++i) {
        if (wrong(bits, i)) {
            // Positions in messages count from 1, so index 0 is shown as bit number 1.
            const std::string message = before + std::to_string(i + 1) + after;
            m_port->WriteMessageComment(message.c_str());
            return kCableFailed;
        }
    }
    if (!sameLength) {
        m_port->WriteMessageComment(lengths);
        return kCableFailed;
    }
    return 0;
}

// Fails at a bit that should be 0 but reads 1: expected 0100 against actual 0110 differs at index
// 2 and is reported as bit number 3. A bit expected 1 that reads 0 passes here.
int SvpRunner::ProcessOverProgram(const char* text)
{
    // A STAPL program checks the arrays it holds itself.
    std::vector<std::string> names;
    // The null test has to come before the string_view is built from text. If StaplOverProgram
    // declines, the check goes on with the data fields below.
    if (Stapl() && text != nullptr && std::string_view(text).find("check_over_program") != npos &&
        SplitArguments(CutAtSemicolon(text), names) && names.size() == 2 && StaplOverProgram(names[0], names[1]))
        return 0;
    std::vector<std::string> bits;
    bool none = false;
    if (const int rc = ReadCheckFields(text, "check_over_program", 2, bits, none); rc < 0 || none)
        return rc;
    return FinishCheck(
        bits, [](const std::vector<std::string>& b, std::size_t i) { return b[0][i] == '0' && b[1][i] == '1'; },
        "Over-Programming Bit number ", " : expected 0 actual 1",
        "Over-Programming check: the expected and the read row differ in length");
}

// Takes four fields, and unlike the over-program check has no separate path for STAPL.
int SvpRunner::ProcessUnderProgram(const char* text)
{
    std::vector<std::string> bits;
    bool none = false;
    if (const int rc = ReadCheckFields(text, "check_under_program", 4, bits, none); rc < 0 || none)
        return rc;
    return FinishCheck(
        bits,
        [](const std::vector<std::string>& b, std::size_t i) {
            // A bit fails only if the first row has 1 and the other three all have 0. With a 1 in
            // the first row and 0, 1, 0 in the others it passes.
            return b[0][i] == '1' && b[1][i] == '0' && b[2][i] == '0' && b[3][i] == '0';
        },
        "Under-Programming detected. Bit number ", " : expected 1 actual 0",
        "Under-Programming check: the four rows differ in length");
}
