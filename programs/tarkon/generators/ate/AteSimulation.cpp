/*
 * Plays tester vector files on the download cable and compares TDO with the expected levels. OnOK
 * checks the request and hands each file of the set to PlayVectorFile, which opens the cable and
 * makes the decoder for the first file only. PlayLines turns the text into common pin-state lines,
 * PlayVector resolves the clock codes into levels, and DriveVector writes the pins and reads TDO.
 * The decoder, the remembered pin levels and the vector count last for the whole set, so the files
 * must be played in order.
 */
#include "programs/tarkon/generators/ate/AteSimulation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/Blanks.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/eSignal.h"
#include "chain/XcfChain.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/cablescan/CableStartup.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace {

constexpr std::size_t kStatusLimit = 20000;
// A tester line is a few dozen characters; a longer one is no tester file.
constexpr std::size_t kLongestLine = 64 * 1024;
// Waits go in slices, so that a stop is not held up by a long one.
constexpr long kWaitSliceMs = 100;

std::string Trim(const std::string& text)
{
    return std::string(bkit::TrimSpace(text));
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The pattern must take exactly two long values; text beyond 95 characters is cut off.
std::string Format(const char* pattern, long a, long b)
{
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

std::size_t NameStart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The extension of the file's name (from its last '.'), empty without one.
std::string ExtensionOf(const std::string& path)
{
    // A dot in a folder name does not count: "v1.2/prog" has no extension.
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < NameStart(path) ? "" : path.substr(dot);
}

// One whole line without its line end; false at the end of the file, and
// a line longer than any tester writes reads as too long.
bool ReadLine(std::FILE* file, std::string& line, bool& tooLong)
{
    // A last line without a line end is still returned, since any records that something was read.
    // After tooLong the rest of that line is still in the file, so the caller must not read on as
    // if at a new line.
    line.clear();
    tooLong = false;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() >= kLongestLine) {
            tooLong = true;
            return true;
        }
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

} // namespace

CATESimulationDlg::CATESimulationDlg(tarkon::ShellContext& context) : m_context(context) {}

CATESimulationDlg::~CATESimulationDlg() = default;

// With 19,990 characters held, a text of 50 does not fit, and the pane then holds just that text.
// The listener gets the shortened text too, without the ">:".
void CATESimulationDlg::AppendStatus(std::string text)
{
    if (text.rfind(">:", 0) == 0)
        text.erase(0, 2);
    if (m_strStatus.size() + text.size() + 1 < kStatusLimit)
        m_strStatus += text;
    else
        m_strStatus.replace(0, std::min(kStatusLimit, m_strStatus.size()), text);
    if (m_onStatus)
        m_onStatus(text);
}

// For "/a/Prog0000.PCF", index 2 and an HP type: the base "prog0000" loses its last four
// characters, giving "/a/prog0002.pcf". The folder keeps its case.
std::string CATESimulationDlg::SetMember(const std::string& firstFile, int index, int testerType)
{
    const std::size_t start = NameStart(firstFile);
    std::string base = Lower(firstFile.substr(start));
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.erase(dot);
    // A base of fewer than four characters is emptied; without the minimum the subtraction would
    // wrap around.
    base.erase(base.size() - std::min<std::size_t>(4, base.size()));
    char number[16];
    std::snprintf(number, sizeof number, "%.4d", index);
    return firstFile.substr(0, start) + base + number + ate::TesterExtension(testerType);
}

std::string CATESimulationDlg::OnDisk(const std::string& path)
{
    // The error code forms do not throw, so a folder that cannot be read ends the search and the
    // path comes back unchanged for the open to fail on.
    std::error_code ec;
    if (path.empty() || std::filesystem::exists(path, ec))
        return path;
    const std::size_t start = NameStart(path);
    const std::string folder = start == 0 ? "." : path.substr(0, start);
    const std::string wanted = Lower(path.substr(start));
    std::string found;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        if (Lower(it->path().filename().string()) != wanted)
            continue;
        if (!found.empty())
            return path; // two candidates: none is the one meant
        found = path.substr(0, start) + it->path().filename().string();
    }
    return found.empty() ? path : found;
}

int CATESimulationDlg::OnOK(int position)
{
    if (position < 0)
        return kRefused;
    const int type = ate::TesterTypeOfPosition(position);
    const std::string expected = ate::TesterExtension(type);
    const std::string name = Trim(m_strFileName);
    // Nothing played is no simulation that passed.
    if (name.empty()) {
        AppendStatus("No ATE vector file is named.\r\n");
        return kRefused;
    }
    const std::string extension = Lower(ExtensionOf(name));
    // A name without an extension passes. Both HP types share ".pcf" and both Teradyne types
    // ".asc", so this test cannot tell those apart.
    if (!extension.empty() && extension != expected) {
        AppendStatus("File " + name + " and ATE Vector Type is not matched.\r\n");
        return kRefused;
    }
    if (m_nFileCount < 1) {
        AppendStatus("The Number of Files must be 1 or more.\r\n");
        return kRefused;
    }
    // Cleared at the start of the run, so a stop asked for earlier has no effect on it.
    m_bStop = false;
    // Makes the first PlayVectorFile of this run start the cable, read the pin names and take a
    // fresh decoder.
    m_bPrepared = false;
    for (unsigned int i = 0; i < m_nFileCount; ++i) {
        // A single file is played under the name given. In a set even the first name is rebuilt,
        // with index 0, whatever number was typed.
        const std::string file = m_nFileCount == 1 ? name : SetMember(name, static_cast<int>(i), type);
        AppendStatus("File " + file + " : Simulation started.\r\n");
        const int result = PlayVectorFile(file, type, m_PinNames);
        if (result != kPass) {
            AppendStatus("File " + file + " : Simulation unsuccessfull.\r\n");
            ReleaseCable();
            return result;
        }
    }
    ReleaseCable();
    AppendStatus("\r\nSimulation Done. No error.\r\n");
    DisplayMessageBox(m_context, "\r\nSimulation Done. No error.\r\n");
    return kPass;
}

void CATESimulationDlg::OnCancel()
{
    m_pCable.reset();
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    fnDisableNTDriver();
    m_PinNames.clear();
}

void CATESimulationDlg::ResetPlayState()
{
    m_nVector = 0;
    // 2 is none of the level characters, so the first level of each pin differs from it and is
    // written out.
    m_lastQoren = m_lastTms = m_lastTdi = m_lastTrst = 2;
}

bool CATESimulationDlg::InitCable()
{
    m_pCable = std::make_unique<CInterface>();
    dialogs::CableStart start = dialogs::MakeCableStart(dialogs::CableStartVariant::kPlayer);
    // The start gets a plain pointer; m_pCable stays the owner and is emptied again when the start
    // fails.
    start.cable = m_pCable.get();
    // Each run proves the cable anew: the board may have been changed.
    start.resetAtStart = 1;
    const bool ready = dialogs::StartCable(m_context, start) == 1;
    if (!ready)
        m_pCable.reset();
    return ready;
}

void CATESimulationDlg::ReleaseCable()
{
    m_pCable.reset();
    m_lastQoren = m_lastTms = m_lastTdi = m_lastTrst = 2;
}

int CATESimulationDlg::PlayVectorFile(const std::string& rawPath, int testerType,
                                      const std::vector<std::string>& pinNames)
{
    const std::string path = Trim(rawPath);
    if (path.empty()) {
        AppendStatus("No ATE vector file is named.\r\n");
        return kRefused;
    }
    if (!m_bPrepared) {
        ResetPlayState();
        m_pCable.reset();
        if (!InitCable()) {
            // The cable start has told why in the messages.
            AppendStatus("The download cable did not start.\r\n");
            return kCableFailed;
        }
        m_pins = ate::ReadPinNames(pinNames);
        // The levels carry over from file to file of a set, as the writer
        // leaves them.
        m_decoder = std::make_unique<ate::LineDecoder>(testerType, m_pins);
        m_bPrepared = true;
    }
    // Line numbers restart with each file, while m_nVector counts on through the set.
    m_nLine = 0;
    // The writers keep the name's case, the file names of a set are
    // lower case: the file is the one of either spelling.
    std::FILE* file = std::fopen(OnDisk(path).c_str(), "rb");
    if (file == nullptr) {
        AppendStatus("File " + path + " cannot be opened.\r\n");
        return kFileFailed;
    }
    const int result = PlayLines(file, testerType);
    std::fclose(file);
    return result;
}

int CATESimulationDlg::PlayLines(std::FILE* file, int testerType)
{
    std::string raw;
    bool tooLong = false;
    while (ReadLine(file, raw, tooLong)) {
        ++m_nLine;
        // Tested after the line is read and before it is played, so no further vector is driven
        // once a stop is seen.
        if (m_bStop) {
            AppendStatus("\r\n\tProcess aborted by user.\r\n");
            return kStopped;
        }
        if (tooLong) {
            AppendStatus("Line#: " + std::to_string(m_nLine) + " is longer than any ATE vector line.\r\n");
            return kFileFailed;
        }
        const std::string line = Trim(raw);
        if (line.empty())
            continue;
        if (const std::string wrong = m_decoder->WrongForm(line); !wrong.empty()) {
            AppendStatus(wrong);
            return kFileFailed;
        }
        // "!N$wait" alone takes seven characters, so a line this short cannot hold a wait note
        // with an amount.
        if (line[0] == '!' && line.size() <= 7)
            continue;
        // Lines that are neither vector nor wait must go through the decoder as well: some of them
        // change the state it keeps for later vectors.
        const std::string decoded = m_decoder->Decode(line);
        if (!ate::IsVectorLine(decoded)) {
            if (ate::IsWaitLine(decoded))
                Wait(decoded, testerType);
            continue;
        }
        ++m_nVector;
        if (m_nVector % 1000 == 0)
            AppendStatus(Format("Line#: %.8ld\tVector#: %.8ld\r\n", m_nLine, m_nVector));
        if (const int result = PlayVector(decoded); result != kPass)
            return result;
    }
    AppendStatus(Format("Line#: %.8ld\tVector#: %.8ld\r\n", m_nLine, m_nVector));
    return kPass;
}

// Plays one pin-state line. With the columns TMS, TCK, TDI, TDO the line "1C0H" sets TMS high and
// TDI low with TCK low, then drives TCK high and low again, and only then expects TDO high.
int CATESimulationDlg::PlayVector(std::string line)
{
    // Short lines are filled with 'X' so that the TCK and TDO columns below exist. This must come
    // before the reference is taken, as a resize may move the text.
    line.resize(std::max(line.size(), static_cast<std::size_t>(m_pins.Width())), 'X');
    const auto column = [](int c) { return static_cast<std::size_t>(c); };
    char& tck = line[column(m_pins.tck)];
    const char expected = line[column(m_pins.tdo)];
    switch (tck) {
    case 'C':
        tck = '0';
        // The data pins change here, ahead of the rising edge. The two later calls find them
        // unchanged and move TCK only. 'X' keeps TDO from being compared before the pulse is
        // complete.
        DriveVector(line, 'X');
        tck = '1';
        DriveVector(line, 'X');
        tck = '0';
        return DriveVector(line, expected);
    case 'U': tck = '1'; return DriveVector(line, expected);
    case 'D': tck = '0'; return DriveVector(line, expected);
    default: return DriveVector(line, expected);
    }
}

// Writes a pin only when its level changes. 'X' leaves the pin as it is but is remembered, so '1',
// 'X', '1' writes the high level twice.
void CATESimulationDlg::Write(char& last, unsigned char pin, char level)
{
    if (level == last)
        return;
    last = level;
    if (level == '0' || level == '1')
        m_pCable->qor_setpin(pin, level == '1' ? 1 : 0);
}

// Gives the level in the letters the vectors use, so that DriveVector can compare it directly.
// Without USB the read counters are reset before each sample, and the result is taken from entry
// 0.
char CATESimulationDlg::ReadTdo()
{
    if (fnGetUSBSupport())
        return GetTDOBit() ? 'H' : 'L';
    m_pCable->ResetReadBackCounters();
    m_pCable->qor_SDO();
    return m_pCable->ReadBuff(0) ? 'H' : 'L';
}

// The order matters: the other pins are set before TCK, so that they are in place at its edge, and
// TDO is read last.
int CATESimulationDlg::DriveVector(const std::string& line, char expected)
{
    // A pin that the configuration lacks, or a column past the end of the line, reads as 'X' and
    // is not driven.
    const auto at = [&](int c, bool present) {
        return present && c >= 0 && static_cast<std::size_t>(c) < line.size() ? line[static_cast<std::size_t>(c)] : 'X';
    };
    Write(m_lastTrst, kPinTrst, at(m_pins.trst, m_pins.HasTrst()));
    Write(m_lastQoren, kPinQoren, at(m_pins.qoren, m_pins.HasQoren()));
    Write(m_lastTdi, kPinTdi, at(m_pins.tdi, true));
    Write(m_lastTms, kPinTms, at(m_pins.tms, true));
    const char tck = at(m_pins.tck, true);
    // TCK has no remembered level: '0' and '1' are written each time, and 'X' leaves the clock
    // where it is while TDO may still be compared.
    if (tck == '0' || tck == '1')
        m_pCable->qor_setpin(kPinTck, tck == '1' ? 1 : 0);
    if (expected != 'H' && expected != 'L') {
        if (fnGetUSBSupport() && m_nVector % 1000 == 0)
            fnSetBufferAcess();
        return kPass;
    }
    const char read = ReadTdo();
    if (read == expected)
        return kPass;
    char text[160];
    std::snprintf(text, sizeof text, "\r\nLine#: %ld Vector#: %ld\r\nTDO Expected : %c  TDO Read : %c\r\n", m_nLine,
                  m_nVector, expected, read);
    AppendStatus(text);
    return kTdoMismatch;
}

void CATESimulationDlg::Wait(const std::string& line, int testerType)
{
    const long ms = ate::WaitMilliseconds(line);
    if (!m_bLegacyChain && testerType != ate::kTeradyne1800)
        RunTCK(3);
    // 250 ms goes as 100, 100 and 50. A stop ends the waiting between two slices; PlayLines
    // reports it when it has read the next line.
    for (long left = ms; left > 0 && !m_bStop; left -= kWaitSliceMs)
        fnDelay(static_cast<float>(std::min(left, kWaitSliceMs)));
    if (fnGetUSBSupport())
        fnSetBufferAcess();
    AppendStatus("Delay = " + ate::WaitAmount(line) + "\r\n");
}
