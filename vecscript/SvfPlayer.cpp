// The embedded SVF command player: command texts, the TAP paths, the
// header, trailer and loop settings, and the commands other than the scans
// (SvfPlayerScan.cpp).

#include "vecscript/SvfPlayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "cable/CableLink.h"
#include "platform/jtag/TapGraph.h"
#include "vecscript/ScriptText.h"

namespace vecscript {

namespace {

enum Keyword : int {
    kwEnd = 0,
    kwSir,
    kwSdr,
    kwTdi,
    kwTdo,
    kwMask,
    kwState,
    kwTck,
    kwWait,
    kwXsdr,
    kwXtdi,
    kwXtdo,
    kwEnddr,
    kwEndir,
    kwHir,
    kwTir,
    kwHdr,
    kwTdr,
    kwMem,
    kwRuntest,
    kwEndstate,
    kwTrst,
    kwFrequency,
    kwSec,
    kwSmask,
    kwMaximum,
    kwOn,
    kwOff,
    kwQoren,
    kwLcount,
    kwLdelay,
    kwLsdr,
    kwDmask,
    kwPiomap,
    kwPio,
    kwFunction,
    kwEndFunction,
};

const char* const kKeywords[] = {
    ";",        "SIR",  "SDR",       "TDI",    "TDO",   "MASK",     "STATE",        "TCK", "WAIT",  "XSDR",
    "XTDI",     "XTDO", "ENDDR",     "ENDIR",  "HIR",   "TIR",      "HDR",          "TDR", "MEM",   "RUNTEST",
    "ENDSTATE", "TRST", "FREQUENCY", "SEC",    "SMASK", "MAXIMUM",  "ON",           "OFF", "QOREN", "LCOUNT",
    "LDELAY",   "LSDR", "DMASK",     "PIOMAP", "PIO",   "FUNCTION", "END_FUNCTION",
};

int LookupKeyword(const std::string& word)
{
    std::string upper = word;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int i = 0; i < static_cast<int>(std::size(kKeywords)); ++i)
        if (upper == kKeywords[i])
            return i;
    return -1;
}

// The command's words: "(", ")" and ";" stand alone; "!" and "//" start a
// comment to the end of its line. False when the text has no ";".
bool SplitWords(const std::string& text, std::vector<std::string>& words)
{
    std::string spaced;
    spaced.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '!' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            while (i < text.size() && text[i] != '\n')
                ++i;
            spaced += ' ';
            continue;
        }
        if (c == '(' || c == ')' || c == ';') {
            spaced += ' ';
            spaced += c;
            spaced += ' ';
        } else {
            spaced += c;
        }
    }
    std::string word;
    bool terminated = false;
    for (char c : spaced) {
        if (bkit::IsBlank(c)) {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
            continue;
        }
        word += c;
    }
    if (!word.empty())
        words.push_back(word);
    for (const std::string& w : words)
        if (w == ";")
            terminated = true;
    return terminated;
}

// The TMS bits of a move; nullopt where there is no path.
std::optional<std::vector<int>> PathBetween(int from, int to)
{
    using V = std::vector<int>;
    if (to == kPsReset)
        return from == kPsReset ? V{} : V{1, 1, 1, 1, 1};
    switch (from) {
    case kPsReset:
        if (to == kPsIdle)
            return V{0};
        if (to == kPsPauseDR)
            return V{0, 1, 0, 1, 0};
        if (to == kPsPauseIR)
            return V{0, 1, 1, 0, 1, 0};
        break;
    case kPsIdle:
        if (to == kPsIdle)
            return V{};
        if (to == kPsPauseDR)
            return V{1, 0, 1, 0};
        if (to == kPsPauseIR)
            return V{1, 1, 0, 1, 0};
        break;
    case kPsPauseDR:
        if (to == kPsIdle)
            return V{1, 1, 0};
        if (to == kPsPauseDR)
            return V{1, 1, 1, 0, 1, 0};
        if (to == kPsPauseIR)
            return V{1, 1, 1, 1, 0, 1, 0};
        if (to == kPsShiftDR)
            return V{1, 0};
        break;
    case kPsPauseIR:
        if (to == kPsIdle)
            return V{1, 1, 0};
        if (to == kPsPauseDR)
            return V{1, 1, 1, 0, 1, 0};
        if (to == kPsPauseIR)
            return V{};
        if (to == kPsShiftIR)
            return V{1, 0};
        break;
    case kPsExit1DR:
        if (to == kPsPauseDR)
            return V{0};
        break;
    case kPsShiftDR:
        if (to == kPsPauseDR)
            return V{1, 0};
        break;
    default: break;
    }
    return std::nullopt;
}

// The player's numbering and the TAP graph's, index by index.
using platform::jtag::TapState;
constexpr TapState kGraphState[] = {
    TapState::TestLogicReset, // unknown: not used
    TapState::TestLogicReset, TapState::RunTestIdle, TapState::CaptureDR,    TapState::CaptureIR,
    TapState::Exit1DR,        TapState::Exit1IR,     TapState::Exit2DR,      TapState::Exit2IR,
    TapState::PauseDR,        TapState::PauseIR,     TapState::SelectDRScan, TapState::SelectIRScan,
    TapState::UpdateDR,       TapState::UpdateIR,    TapState::ShiftDR,      TapState::ShiftIR,
};

// The SVF names of the states that a STATE path passes through.
std::optional<int> PathStateOfName(const std::string& upper)
{
    static const std::map<std::string, int> names = {
        {"DRSELECT", kPsSelectDR}, {"DRCAPTURE", kPsCaptureDR}, {"DRSHIFT", kPsShiftDR},   {"DREXIT1", kPsExit1DR},
        {"DREXIT2", kPsExit2DR},   {"DRUPDATE", kPsUpdateDR},   {"IRSELECT", kPsSelectIR}, {"IRCAPTURE", kPsCaptureIR},
        {"IRSHIFT", kPsShiftIR},   {"IREXIT1", kPsExit1IR},     {"IREXIT2", kPsExit2IR},   {"IRUPDATE", kPsUpdateIR},
    };
    const auto it = names.find(upper);
    return it == names.end() ? std::nullopt : std::optional<int>(it->second);
}

// The TMS bit of one TCK from `from` to `to`, or nullopt when they are not
// neighbours.
std::optional<int> StepBetween(int from, int to)
{
    if (from <= kPsUnknown || from > kPsShiftIR || to <= kPsUnknown || to > kPsShiftIR)
        return std::nullopt;
    for (int tms = 0; tms < 2; ++tms)
        if (platform::jtag::NextTapState(kGraphState[from], tms != 0) == kGraphState[to])
            return tms;
    return std::nullopt;
}

} // namespace

SvfPlayer::SvfPlayer(PlayerLinks links) : m_links(links) {}

SvfPlayer::~SvfPlayer() = default;

std::optional<int> SvfPlayer::StateOfName(const std::string& name)
{
    std::string upper = name;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "RESET")
        return kPsReset;
    if (upper == "IDLE")
        return kPsIdle;
    if (upper == "DRPAUSE")
        return kPsPauseDR;
    if (upper == "IRPAUSE")
        return kPsPauseIR;
    return std::nullopt;
}

void SvfPlayer::ResetDefaults()
{
    m_endIR = kPsIdle;
    m_endDR = kPsIdle;
    m_frequency = 1000;
    m_maskIR = m_maskDR = m_smaskIR = m_smaskDR = Register{};
    m_lastTdiIR = m_lastTdiDR = Register{};
}

void SvfPlayer::OpenDry()
{
    if (m_initialised)
        return;
    ResetDefaults();
    m_hir = m_hdr = m_tir = m_tdr = Register{};
    m_frequency = -1;
    m_initialised = true;
    m_dry = true;
}

void SvfPlayer::Release()
{
    m_initialised = false;
    m_dry = false;
    m_cable.reset();
    m_pinCable.reset();
    m_hir = m_hdr = m_tir = m_tdr = Register{};
    ResetDefaults();
}

bool SvfPlayer::Usb() const
{
    return !m_dry && fnGetUSBSupport();
}

bool SvfPlayer::OpenCable()
{
    const RunSettings& run = *m_links.run;
    std::string cable = fnGetCable() ? fnGetCable() : "";
    if (cable.empty())
        cable = "USB";
    uint16_t out = 0x378;
    uint16_t in = 0x379;
    if (cable != "USB") {
        out = fnGetOutputPort();
        in = fnGetInputPort();
    }
    m_cable->SetPorts(out, in, run.programDir);
    const int os = m_cable->CheckOperatingSystem();
    if (os == kCableOsUnknown)
        return false;
    fnSetOS(os != 0);
    fnSetInitialPin();
    const bool nt = os != 0;
    bool parallel = false;
    // The simulated board stands for the parallel cable its board file wires.
    if (cable == "BRENVOK" || cable == "SIM") {
        fnSetOutputPort(out);
        fnSetInputPort(in);
        fnSetKeyAttach(0);
        fnSetCable(cable.c_str());
        const int r = m_cable->CheckCablePower();
        if (r == kCableWaitCancelled || r == kCableMissing || r == kCablePowerOff)
            return false;
        if (r == kCableDriverFailed && nt)
            return false;
        parallel = true;
    } else if (cable == "PELMOR") {
        fnSetOutputPort(out);
        fnSetInputPort(in);
        fnSetCable(cable.c_str());
        if (m_cable->PelmorCheckPort() == kCableDriverFailed && nt)
            return false;
        parallel = true;
    } else if (cable == "USB" || cable == "USB2") {
        m_cable->SetPorts(0, 0, run.programDir);
        fnSetKeyAttach(0);
        fnSetCable(cable.c_str());
        std::string name = fnGetUsbLink() ? fnGetUsbLink() : "";
        name.resize(256, '\0');
        const int r = fnEnableUSBSupport(run.programDir.c_str(), name.data());
        if (r == kCableWaitCancelled || r == kCableLibraryFailed || r == kCablePowerOff || r < 0)
            return false;
    }
    if (parallel)
        m_cable->PulseWidth(2);
    return true;
}

int SvfPlayer::SvfPlayCommand(const std::string& text, int tir, int tdr, int hir, int hdr, int, double mhz,
                              bool closing)
{
    const std::string command = Trim(text);
    int result = kPlayOk;
    if (!command.empty()) {
        if (!m_initialised) {
            m_hir = Register{hir, {}, false};
            m_hdr = Register{hdr, {}, false};
            m_tir = Register{tir, {}, false};
            m_tdr = Register{tdr, {}, false};
            m_cable = MakePlayerCable();
            ResetDefaults();
            m_dry = false;
            if (!OpenCable() && !m_links.run->continueOnError) {
                m_cable.reset();
                return kPlayNoCable;
            }
            m_frequency = -1;
            m_entryMhz = mhz;
            if (m_state != kPsIdle)
                SvfMoveToState(kPsReset);
            m_initialised = true;
        }
        std::vector<std::string> words;
        // A command must end with ";": a text without one is not taken.
        result = SplitWords(command, words) ? Dispatch(words) : kPlayFailed;
    }
    if (closing && m_initialised) {
        const bool dry = m_dry;
        m_hir = m_hdr = m_tir = m_tdr = Register{};
        m_initialised = false;
        ResetDefaults();
        if (!dry) {
            fnSetBufferAcess();
            m_cable.reset();
            fnDisableNTDriver();
        }
        m_dry = false;
    }
    return result;
}

int SvfPlayer::Dispatch(const std::vector<std::string>& words)
{
    if (words.empty() || words[0] == ";")
        return kPlayOk;
    switch (LookupKeyword(words[0])) {
    case kwSir: return ScanCommand(words, true, false);
    case kwSdr: return ScanCommand(words, false, false);
    case kwLsdr: return ScanCommand(words, false, true);
    case kwState: return StateCommand(words, false, false);
    case kwEndir: return StateCommand(words, true, true);
    case kwEnddr: return StateCommand(words, true, false);
    case kwHir: return HeaderCommand(words, m_hir);
    case kwHdr: return HeaderCommand(words, m_hdr);
    case kwTir: return HeaderCommand(words, m_tir);
    case kwTdr: return HeaderCommand(words, m_tdr);
    case kwRuntest: return RunTestCommand(words, false);
    case kwLdelay: return RunTestCommand(words, true);
    case kwFrequency: return FrequencyCommand(words);
    case kwQoren: return QorenCommand(words);
    case kwLcount: m_loopCount = words.size() > 1 ? static_cast<int>(ToDouble(words[1])) : 0; return kPlayOk;
    default: return kPlayOk; // TRST and every other word do nothing
    }
}

int SvfPlayer::StateCommand(const std::vector<std::string>& words, bool endState, bool ir)
{
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == ";") {
            // A path ends in a stable state.
            const bool stable = m_state == kPsReset || m_state == kPsIdle || m_state == kPsPauseDR ||
                                m_state == kPsPauseIR || m_links.run->sspiMode != 0;
            return endState || stable ? kPlayOk : kPlayFailed;
        }
        const std::optional<int> s = StateOfName(words[i]);
        if (!endState) {
            if (StatePathStep(words[i]))
                continue;
            if (!s)
                return kPlayFailed;
            SvfMoveToState(*s);
            continue;
        }
        if (!s)
            return kPlayFailed;
        if (ir)
            m_endIR = *s;
        else
            m_endDR = *s;
    }
    return kPlayFailed;
}

namespace {

// The hex digits of a "(" ... ")" operand starting at words[i] == "(";
// i ends on the ")" (or past the end).
std::string CollectHex(const std::vector<std::string>& words, size_t& i)
{
    std::string digits;
    if (i < words.size() && words[i] == "(")
        ++i;
    for (; i < words.size() && words[i] != ")" && words[i] != ";"; ++i)
        for (char c : words[i])
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits += c;
    return digits;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (std::toupper(static_cast<unsigned char>(c)) - 'A' + 10) & 0xF;
}

} // namespace

// The bits of a hex operand in shift order: bit i of the value is the i-th
// bit shifted.
ShiftBits HexToShiftBits(const std::string& digits, int length)
{
    const size_t bytes = static_cast<size_t>((length + 7) / 8) + 1;
    ShiftBits bits(bytes, 0);
    const size_t capacity = bytes * 8;
    const size_t n = digits.size();
    for (size_t k = 0; k < n; ++k) {
        const int d = HexValue(digits[n - 1 - k]);
        for (int j = 0; j < 4; ++j) {
            const size_t p = 4 * k + static_cast<size_t>(j);
            if (p < capacity)
                SetShiftBit(bits, p, (d >> j) & 1);
        }
    }
    return bits;
}

int SvfPlayer::HeaderCommand(const std::vector<std::string>& words, Register& reg)
{
    const int length = words.size() > 1 ? ToInt(words[1]) : 0;
    if (length < 0)
        return kPlayNegativeLength;
    bool tdiGiven = false;
    ShiftBits bits;
    for (size_t i = 2; i < words.size() && words[i] != ";"; ++i) {
        if (LookupKeyword(words[i]) == kwTdi) {
            ++i;
            bits = HexToShiftBits(CollectHex(words, i), length);
            tdiGiven = true;
        }
    }
    if (tdiGiven) {
        reg.bits = std::move(bits);
        reg.hasBits = true;
    } else if (length != reg.length) {
        // Bits of another length do not fit: the default fill stands.
        reg.bits.clear();
        reg.hasBits = false;
    }
    reg.length = length;
    return kPlayOk;
}

int SvfPlayer::FrequencyCommand(const std::vector<std::string>& words)
{
    if (words.size() < 2 || words[1] == ";")
        return kPlayOk;
    const double hz = ToDouble(words[1]);
    m_frequency = hz * 0.001;
    if (!m_dry)
        fnSetFrequency(static_cast<float>(m_frequency));
    return kPlayOk;
}

int SvfPlayer::QorenCommand(const std::vector<std::string>& words)
{
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == ";")
            return kPlayOk;
        std::string w = words[i];
        for (char& c : w)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (w == "ON" || w == "HIGH")
            Pin(kPinQoren, 1);
        else if (w == "OFF" || w == "LOW")
            Pin(kPinQoren, 0);
        else
            return kPlayFailed;
    }
    return kPlayFailed;
}

int SvfPlayer::RunTestCommand(const std::vector<std::string>& words, bool loopDelay)
{
    size_t i = 1;
    int state = kPsIdle;
    if (i < words.size()) {
        if (const std::optional<int> s = StateOfName(words[i])) {
            state = *s;
            ++i;
        }
    }
    if (loopDelay)
        m_pollState = state;
    else if (state != m_state)
        SvfMoveToState(state);
    long long clocks = 0;
    double seconds = 0;
    bool timed = false;
    bool hadClocks = false;
    while (i < words.size() && words[i] != ";") {
        const int kw = LookupKeyword(words[i]);
        if (kw == kwMaximum) {
            i += 3;
            continue;
        }
        if (kw == kwEndstate)
            break;
        const double number = ToDouble(words[i]);
        const std::string unit = i + 1 < words.size() ? words[i + 1] : std::string();
        const int unitKw = LookupKeyword(unit);
        if (unitKw == kwTck) {
            clocks = std::max<long long>(0, static_cast<long long>(number));
            hadClocks = true;
            i += 2;
        } else if (unitKw == kwSec) {
            seconds = std::max(0.0, number);
            timed = true;
            i += 2;
        } else {
            ++i; // a number without a unit, or a word not known here
        }
    }
    if (loopDelay) {
        m_pollClocks = static_cast<int>(std::min<long long>(clocks, 1000));
        m_pollDelay = timed ? std::max(1, static_cast<int>(std::ceil(seconds * 1000.0 - 1e-9))) : 0;
        (void)hadClocks;
        return kPlayOk;
    }
    // At least the stated clocks, then at least the stated time.
    if (clocks > 0)
        RunClocks(static_cast<int>(std::min<long long>(clocks, INT32_MAX)));
    if (timed && seconds > 0)
        Wait(seconds * 1000.0);
    if (i < words.size() && LookupKeyword(words[i]) == kwEndstate) {
        for (++i; i < words.size() && words[i] != ";"; ++i)
            if (const std::optional<int> s = StateOfName(words[i]))
                SvfMoveToState(*s);
            else
                return kPlayFailed;
    }
    return kPlayOk;
}

void SvfPlayer::RunClocks(int count)
{
    if (m_dry || count <= 0)
        return;
    RunTCK(count);
    if (Usb())
        fnSetBufferAcess();
}

void SvfPlayer::Wait(double ms)
{
    if (m_dry || ms <= 0)
        return;
    fnDelay(static_cast<float>(ms));
}

bool SvfPlayer::StatePathStep(const std::string& name)
{
    // A state of an SVF path that is one TCK away is walked as that TCK;
    // a stable state further away takes the player's own move.
    std::string upper = name;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::optional<int> target = PathStateOfName(upper);
    if (!target)
        target = StateOfName(upper);
    if (!target || *target == m_state)
        return false;
    const std::optional<int> tms = StepBetween(m_state, *target);
    if (!tms)
        return false;
    if (m_links.run->sspiMode == 0) {
        Walk({*tms});
        m_state = *target;
    }
    return true;
}

int SvfPlayer::SvfMoveToState(int target)
{
    if (target != kPsReset && target != kPsIdle && target != kPsPauseDR && target != kPsPauseIR)
        return kPlayOk;
    if (m_links.run->sspiMode != 0)
        return kPlayOk;
    // DRPAUSE to DRPAUSE walks the loop through Update-DR and Capture-DR.
    const std::optional<std::vector<int>> path = PathBetween(m_state, target);
    if (!path)
        return kPlayNoPath;
    Walk(*path);
    m_state = target;
    return kPlayOk;
}

void SvfPlayer::Walk(const std::vector<int>& tms)
{
    if (tms.empty() || m_dry)
        return;
    if (Usb()) {
        unsigned char pattern = 0;
        for (size_t i = 0; i < tms.size(); ++i)
            if (tms[i])
                pattern = static_cast<unsigned char>(pattern | (1u << i));
        fnUSBShiftState(pattern, static_cast<unsigned short>(tms.size()));
        return;
    }
    for (int bit : tms) {
        Pin(kPinTms, static_cast<unsigned char>(bit));
        Clock();
    }
}

void SvfPlayer::Pin(unsigned char pin, unsigned char level)
{
    if (m_dry)
        return;
    if (m_cable)
        m_cable->SetPin(pin, level);
    else
        SetPin(pin, level);
}

void SvfPlayer::Clock()
{
    if (!m_dry)
        fnTClock();
}

int SvfPlayer::SvfSetPin(unsigned char pin, unsigned char level)
{
    if (m_dry)
        return kPlayOk;
    PlayerCable* cable = m_cable.get();
    if (!cable) {
        if (!m_pinCable)
            m_pinCable = MakePlayerCable();
        cable = m_pinCable.get();
    }
    cable->SetPin(pin, level);
    return kPlayOk;
}

int SvfPlayer::SvfSetVerifyDeferral(int count)
{
    m_verifyDeferral = count;
    return count;
}

} // namespace vecscript
