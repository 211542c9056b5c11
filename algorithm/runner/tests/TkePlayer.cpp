/*
 * Turns a listing into a tree of steps and then walks that tree, making the port calls its lines
 * ask for. The parser reads the lines once through a shared cursor, recursing at REPEAT and LOOP,
 * so a block's lines end up in its step's body. The player recurses the same way and hands a
 * repeat's data rows down to the scans as a queue. It also remembers the state of the last STATE
 * line, which later waits use, and the first failure text. Playing starts only after the whole
 * listing has parsed.
 */
#include "algorithm/runner/tests/TkePlayer.h"

#include <cstdlib>
#include <deque>
#include <memory>
#include <sstream>

#include "algorithm/SvpPort.h"
#include "algorithm/tests/SvpTestUtil.h"

namespace runnertest {

namespace {

// One listing line together with what belongs to it. The kind decides which fields are filled:
// count and body for Repeat and Loop, data for Repeat alone, parts for the two delays.
struct Step {
    enum Kind { Plain, Repeat, Loop, LoopDelay, ByteDelay } kind = Plain;
    std::string text;
    long count = 0;
    std::vector<Step> body;
    std::vector<std::string> data;  // a repeat's rows, every pass in order
    std::vector<std::string> parts; // a delay's STATE, TCK and TIME lines
};

// The indent counts leading spaces only. It matters just to Parts, which uses it to find where an
// indented delay ends.
struct Line {
    size_t indent;
    std::string text;
};

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool IsDelayPart(const std::string& text)
{
    return StartsWith(text, "STATE ") || StartsWith(text, "TCK ") || StartsWith(text, "TIME ");
}

// An unknown or empty name is no failure here: it gives STATE_UNDEFINED, which the callers pass on
// to the port.
eStates StateNamed(const std::string& name)
{
    static const std::pair<const char*, eStates> names[] = {{"RESET", RESET},          {"IDLE", IDLE},
                                                            {"IRPAUSE", PAUSE_IR},     {"DRPAUSE", PAUSE_DR},
                                                            {"SHIFT-IR", SHIFT_IR},    {"SHIFT-DR", SHIFT_DR},
                                                            {"DRCAPTURE", CAPTURE_DR}, {"qorIDLE", qorIDLE},
                                                            {"qorSHIFT", qorSHIFT},    {"qorEXECUTE", qorEXECUTE}};
    for (const auto& [text, state] : names)
        if (name == text)
            return state;
    return STATE_UNDEFINED;
}

// Counts words from 0 and gives an empty string when there are too few, so Word("TCK 5", 1) is "5"
// and Word("TCK", 1) is "". The numeric conversions of the callers turn that empty string into 0.
std::string Word(const std::string& text, size_t n)
{
    std::istringstream in(text);
    std::string w;
    for (size_t i = 0; i <= n && (in >> w); ++i)
        if (i == n)
            return w;
    return "";
}

// Milliseconds of a "TIME" line: "TIME 2ms" or "TIME code N".
float TimeOf(const std::string& text)
{
    // For "TIME 2ms" atof reads the 2 and stops at the letters. The code form carries no
    // milliseconds and counts as 0.
    const std::string value = Word(text, 1);
    return value == "code" ? 0.0f : static_cast<float>(std::atof(value.c_str()));
}

class Parser {
public:
    explicit Parser(const std::vector<std::string>& listing)
    {
        for (const std::string& raw : listing) {
            // A blank line gives npos, which would make substr throw. It is kept as an empty text
            // so that Body can refuse it.
            const size_t at = raw.find_first_not_of(' ');
            m_lines.push_back({at == std::string::npos ? 0 : at, at == std::string::npos ? "" : raw.substr(at)});
        }
    }

    bool Parse(std::vector<Step>& out, std::string& error)
    {
        Body(out, false);
        error = m_error;
        return m_error.empty();
    }

private:
    // Reads steps until the block's "}", the END line or an error. The cursor is shared by all
    // levels, so after a nested call it stands just behind that block's "}".
    void Body(std::vector<Step>& out, bool nested)
    {
        while (m_at < m_lines.size() && m_error.empty()) {
            const Line line = m_lines[m_at++];
            if (line.text == "}") {
                if (!nested)
                    m_error = "a block end without its block";
                return;
            }
            // Compared as a whole, so an "END LDELAY" line does not end the listing.
            if (line.text == "END")
                return;
            if (StartsWith(line.text, "ERROR") || line.text.empty()) {
                m_error = "the listing holds: " + line.text;
                return;
            }
            Step step;
            step.text = line.text;
            if (StartsWith(line.text, "REPEAT ") || StartsWith(line.text, "LOOP ")) {
                step.kind = StartsWith(line.text, "REPEAT ") ? Step::Repeat : Step::Loop;
                step.count = std::atol(Word(line.text, 1).c_str());
                Body(step.body, true);
                // A repeat's rows follow its closing brace, and the third word of each DATA line
                // is the row. A loop takes none: a DATA line behind a loop becomes a plain step,
                // which the player refuses.
                while (step.kind == Step::Repeat && m_at < m_lines.size() && StartsWith(m_lines[m_at].text, "DATA "))
                    step.data.push_back(Word(m_lines[m_at++].text, 2));
            } else if (line.text == "LDELAY" || line.text == "BDELAY") {
                step.kind = line.text == "LDELAY" ? Step::LoopDelay : Step::ByteDelay;
                Parts(step, line.indent);
            }
            out.push_back(std::move(step));
        }
        // Also reached when a deeper level has set an error; the check keeps that first message.
        if (nested && m_error.empty())
            m_error = "a block without its end";
    }

    // The file form indents a delay's parts; the memory form ends them
    // with "END LDELAY".
    void Parts(Step& step, size_t indent)
    {
        // One line deeper than the delay itself selects the file form, and the parts run on until
        // the indent falls back.
        if (m_at < m_lines.size() && m_lines[m_at].indent > indent) {
            while (m_at < m_lines.size() && m_lines[m_at].indent > indent)
                step.parts.push_back(m_lines[m_at++].text);
            return;
        }
        while (m_at < m_lines.size() && IsDelayPart(m_lines[m_at].text))
            step.parts.push_back(m_lines[m_at++].text);
        if (m_at < m_lines.size() && m_lines[m_at].text == "END LDELAY")
            ++m_at;
    }

    std::vector<Line> m_lines;
    size_t m_at = 0;
    // Doubles as the stop signal: once it is set, the loop in Body ends at each level of the
    // recursion.
    std::string m_error;
};

class Player {
public:
    explicit Player(SvpPort& port) : m_port(port) {}

    PlayResult Run(const std::vector<Step>& steps)
    {
        PlayResult result;
        result.rc = Steps(steps, nullptr);
        result.failure = m_failure;
        return result;
    }

private:
    // Hands rc back so that callers can return it directly. Only the first text is kept, so the
    // innermost line that failed is the one reported.
    int Fail(int rc, const std::string& what)
    {
        if (m_failure.empty())
            m_failure = what;
        return rc;
    }

    // The data pointer is null outside a repeat block; inside one it is the queue the scans take
    // their rows from.
    int Steps(const std::vector<Step>& steps, std::deque<std::string>* data)
    {
        for (const Step& step : steps) {
            if (const int rc = One(step, data); rc != 0)
                return rc;
        }
        return 0;
    }

    int One(const Step& step, std::deque<std::string>* data)
    {
        switch (step.kind) {
        case Step::Repeat: return RepeatBlock(step);
        case Step::Loop: return LoopBlock(step);
        case Step::LoopDelay:
        case Step::ByteDelay: return Delay(step);
        case Step::Plain: break;
        }
        return Plain(step.text, data);
    }

    int RepeatBlock(const Step& step)
    {
        // A copy, because the step may be played again: a repeat inside a loop needs all its rows
        // on each pass of the loop. The passes share this one queue, so 3 passes over a body with
        // one TDI(data) use exactly 3 rows. Too few refuse the scan, too many refuse the block.
        std::deque<std::string> rows(step.data.begin(), step.data.end());
        for (long pass = 0; pass < step.count; ++pass)
            if (const int rc = Steps(step.body, &rows); rc != 0)
                return rc;
        if (!rows.empty())
            return Fail(kSvpRefused, "data rows left over after " + step.text);
        return 0;
    }

    // Only kSvpFailed starts another pass. Success leaves the loop at once, and so does a refusal
    // or another port error, since a further pass is meant for a mismatch that may still clear.
    int LoopBlock(const Step& step)
    {
        int rc = 0;
        for (long pass = 0; pass < step.count; ++pass) {
            const std::string before = m_failure;
            rc = Steps(step.body, nullptr);
            if (rc != kSvpFailed)
                return rc;
            m_failure = before; // a failed pass is the loop's business
        }
        return Fail(rc, step.text + " ran out of passes");
    }

    // The parts may come in either order, and TIME lines add up: 2ms and 3ms make 5. What no part
    // sets keeps its default, so the state stays STATE_UNDEFINED without a STATE line.
    int Delay(const Step& step)
    {
        eStates state = STATE_UNDEFINED;
        int tck = 0;
        float ms = 0.0f;
        for (const std::string& part : step.parts) {
            if (StartsWith(part, "STATE "))
                state = StateNamed(Word(part, 1));
            else if (StartsWith(part, "TCK "))
                tck = std::atoi(Word(part, 1).c_str());
            else
                ms += TimeOf(part);
        }
        return step.kind == Step::LoopDelay ? m_port.SetLoopDelay(state, tck, ms)
                                            : m_port.SetByteModeLoopDelay(state, tck, ms);
    }

    // The rows of a scan line: "TDI(hex)", "TDO(data)" ...
    static bool Part(const std::string& text, const char* label, std::string& value)
    {
        // The leading space is part of the search, otherwise "MASK(" would also be found inside
        // "CMASK(" and "DMASK(".
        const std::string open = std::string(" ") + label + "(";
        const size_t at = text.find(open);
        if (at == std::string::npos)
            return false;
        const size_t from = at + open.size();
        value = text.substr(from, text.find(')', from) - from);
        return true;
    }

    // A null result has two meanings: the label is absent while ok stays true, or a data row was
    // wanted and none was left, which clears ok. The label "data:A5" carries its row with it and
    // takes nothing from the queue.
    std::unique_ptr<BByteBuffer> Row(const std::string& text, const char* label, std::deque<std::string>* data,
                                     bool& ok)
    {
        std::string value;
        if (!Part(text, label, value))
            return nullptr;
        if (StartsWith(value, "data:"))
            value = value.substr(5);
        if (value == "data") {
            if (data == nullptr || data->empty()) {
                ok = false;
                return nullptr;
            }
            value = data->front();
            data->pop_front();
        }
        return svptest::Row(value);
    }

    int Scan(const std::string& line, std::deque<std::string>* data)
    {
        std::string text = StartsWith(line, "ADDR ") ? line.substr(5) : line;
        const std::string name = Word(text, 0);
        const int bits = std::atoi(Word(text, 1).c_str());
        bool ok = true;
        // Rows leave the queue in the order TDI, TDO, MASK, CMASK, so these four calls must not be
        // swapped. For a scan with TDI(data) and TDO(data) the first row is driven and the second
        // compared.
        auto tdi = Row(text, "TDI", data, ok);
        auto tdo = Row(text, "TDO", data, ok);
        auto mask = Row(text, "MASK", data, ok);
        auto cmask = Row(text, "CMASK", data, ok);
        std::string dmask;
        if (!ok || !tdi || Part(text, "DMASK", dmask))
            return Fail(kSvpRefused, "cannot play " + line);
        int rc = 0;
        if (name == "SIR")
            rc = tdo ? m_port.SIRVerify(bits, tdi.get(), tdo.get(), mask.get())
                     : m_port.SIR(bits, tdi.get(), nullptr, nullptr);
        else if (name == "LSDR")
            rc = m_port.SDRLoopVerify(bits, tdi.get(), tdo.get(), mask.get());
        else if (cmask) {
            // The switch is on for this one scan only. It is reset before the result is looked at,
            // so a failed compare cannot leave it on for the scans that follow.
            m_port.SetSDRVerifywCMASK(true);
            rc = m_port.SDRVerify(bits, tdi.get(), tdo.get(), cmask.get());
            m_port.SetSDRVerifywCMASK(false);
        } else if (name == "SDR")
            rc = tdo ? m_port.SDRVerify(bits, tdi.get(), tdo.get(), mask.get())
                     : m_port.SDR(bits, tdi.get(), nullptr, nullptr);
        else
            return Fail(kSvpRefused, "cannot play " + line);
        return rc == 0 ? 0 : Fail(rc, line);
    }

    // A line such as "HDR 0" has no TDI part, so the port gets length 0 and a null buffer.
    int Register(const std::string& name, const std::string& line)
    {
        const int bits = std::atoi(Word(line, 1).c_str());
        bool ok = true;
        auto data = Row(line, "TDI", nullptr, ok);
        if (name == "HIR")
            return m_port.SetHIR(bits, data.get());
        if (name == "TIR")
            return m_port.SetTIR(bits, data.get());
        if (name == "HDR")
            return m_port.SetHDR(bits, data.get());
        return m_port.SetTDR(bits, data.get());
    }

    int Plain(const std::string& line, std::deque<std::string>* data)
    {
        const std::string name = Word(line, 0);
        if (name == "HEADER" || name == "COMMENT" || name == "USERCODE" || name == "PIN" || name == "SET")
            return 0;
        if (name == "SIR" || name == "SDR" || name == "LSDR" || name == "ADDR")
            return Scan(line, data);
        if (name == "ENDDR" || name == "ENDIR") {
            const eStates state = StateNamed(Word(line, 1));
            return name == "ENDDR" ? m_port.SetENDDR(state) : m_port.SetENDIR(state);
        }
        if (name == "HIR" || name == "TIR" || name == "HDR" || name == "TDR")
            return Register(name, line);
        if (name == "FREQUENCY") {
            // With bit 15 set the low 15 bits count in steps of 1.0e6, otherwise the code counts
            // in steps of 1000: 32772 gives 4.0e6 and 500 gives 500000.
            const long code = std::atol(Word(line, 1).c_str());
            return m_port.SetFrequency(code & 0x8000 ? (code & 0x7FFF) * 1.0e6f : code * 1000.0f);
        }
        if (name == "STATE") {
            m_state = StateNamed(Word(line, 1));
            // Whatever the port answers, a failed move is reported as kSvpFailed, so a surrounding
            // loop tries its next pass.
            return m_port.State(m_state) == 0 ? 0 : Fail(kSvpFailed, line);
        }
        // A wait runs in the state the stream moved to last.
        if (name == "TCK")
            return m_port.RunTest(m_state, std::atoi(Word(line, 1).c_str()), 0.0f);
        if (name == "TIME")
            return m_port.RunTest(m_state, 0, TimeOf(line));
        if (name == "LCOUNT")
            return m_port.SetLoopCountMax(std::atoi(Word(line, 1).c_str()));
        // An unknown line ends the play instead of being skipped, so a listing cannot pass with
        // part of it left out.
        return Fail(kSvpRefused, "cannot play " + line);
    }

    SvpPort& m_port;
    // A wait that comes before the first STATE line runs in IDLE. Scans and the ENDDR and ENDIR
    // lines leave this value alone.
    eStates m_state = IDLE;
    std::string m_failure;
};

} // namespace

PlayResult PlayTkeListing(const std::vector<std::string>& listing, SvpPort& port)
{
    std::vector<Step> steps;
    std::string error;
    if (!Parser(listing).Parse(steps, error))
        return {kSvpRefused, error};
    return Player(port).Run(steps);
}

} // namespace runnertest
