/*
 * Runs a characterization test with a part handler: each part the handler announces is programmed
 * with the file its index stands for, and the handler is told pass or fail. ReadHpFile builds the
 * index table, RunTest polls the handler and works out the index, and RunPart puts the file into
 * the project and downloads it through the Device Setup panel. Without an .HP file there is no
 * table and the handler's status is not read; a single part is run with the project's own file.
 * The last status, m_status, is kept between polls so that one announcement starts one part.
 */
#include "programs/kestrad/panels/HpTest.h"

#include <chrono>
#include <cstdio>
#include <fstream>

#include "base/Blanks.h"
#include "cable/CInterface.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "cable/ports/IoSpace.h"
#include "platform/system/Clock.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/PanelView.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace kestrad {

namespace {

constexpr unsigned char kReady = 0x40;
constexpr unsigned char kPass = 3;
constexpr unsigned char kFail = 1;
constexpr const char* kUnsuccessful = "\r\n\tOperation Unsuccessful. (See log file for futher details)\r\n";

void Both(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessageBox(context, text);
    DisplayMessage(context, text);
}

// The format must take exactly one unsigned value; a result over 31 characters is cut.
std::string Hex(const char* format, unsigned value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Changes ASCII letters only, whatever the locale.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

int ReadHpFile(tarkon::ShellContext& context, const std::string& path, HpMapping& mapping)
{
    // Binary mode can leave a '\r' at the end of a line; Blank counts it as white space, so it
    // never becomes part of a path.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Both(context, "\r\n\tHP file not found or invalid.\r\n");
        return 1;
    }
    // There is one slot for each legal index, so an index is used directly as a subscript. An
    // empty string marks an index without a file.
    mapping.files.assign(kMaxHpIndex + 1, std::string());
    mapping.count = 0;
    mapping.firstIndex = 0;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A byte 0xFF ends the file.
        if (const std::size_t end = line.find('\xFF'); end != std::string::npos) {
            line.resize(end);
            // The text before the byte is still parsed; the set bit makes the next getline fail
            // and ends the loop.
            in.setstate(std::ios::eofbit);
        }
        const std::string text(bkit::TrimSpace(line));
        // Entries and comments follow one another as white space allows:
        // "0 a.jed * first part" is an entry and its comment.
        std::size_t from = 0;
        while (from < text.size() && text[from] != '*') {
            // A signed index is read whole, so that a negative one is told
            // as an index out of range.
            const std::size_t sign = text[from] == '-' || text[from] == '+' ? from + 1 : from;
            // Three marks cut out one entry: for "12 a.jed", at stops after the digits (2), pathAt
            // on the path (3) and pathEnd behind it (8). A path therefore cannot contain blanks.
            std::size_t at = sign;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                ++at;
            std::size_t pathAt = at;
            while (pathAt < text.size() && Blank(text[pathAt]))
                ++pathAt;
            std::size_t pathEnd = pathAt;
            while (pathEnd < text.size() && !Blank(text[pathEnd]))
                ++pathEnd;
            // A line of neither form would leave the reader nowhere to go on.
            if (at == sign || at - sign > 9 || pathAt == at || pathEnd == pathAt || text[pathAt] == '*') {
                Both(context, "In HP File:\r\nLine " + std::to_string(number) + " is not \"index path\" or a comment.\r\n");
                return 1;
            }
            const long index = std::stol(text.substr(from, at - from));
            if (index < 0 || index > kMaxHpIndex) {
                char message[128];
                std::snprintf(message, sizeof message,
                              "In HP File:\r\nIllegal Mapping Index (%ld) Found [Index Must be >= 0 and <= %d]", index,
                              kMaxHpIndex);
                Both(context, message);
                return 1;
            }
            const std::string file = text.substr(pathAt, pathEnd - pathAt);
            // The file is opened only to prove that it can be read, and closed at once, so a bad
            // path is told before any part is run.
            if (!std::ifstream(file, std::ios::binary)) {
                Both(context, "In HP File:\r\n" + file + " file can not be open.\r\n");
                return 1;
            }
            // This is the first index in file order, not the lowest: "5 a.jed" followed by "2
            // b.jed" gives 5. A repeated index replaces the earlier file but is counted again.
            if (mapping.count == 0)
                mapping.firstIndex = static_cast<int>(index);
            mapping.files[static_cast<std::size_t>(index)] = file;
            ++mapping.count;
            from = pathEnd;
            while (from < text.size() && Blank(text[from]))
                ++from;
        }
    }
    return 0;
}

unsigned char CableHpHandler::Status()
{
    // Bit 7 is dropped, which leaves the ready bit 0x40 and six data bits: 0xC5 becomes 0x45.
    return static_cast<unsigned char>(m_cable.AutoDetectHP(nullptr) & 0x7F);
}

void CableHpHandler::Report(unsigned char code)
{
    m_cable.Setport(platform::kHandshakeCommandPort, code);
    m_cable.WaitHP(code);
}

void CableHpHandler::ClearDataPort()
{
    m_cable.Setport(m_cable.DataPort(), 0);
}

HpCharacterization::HpCharacterization(tarkon::ShellContext& context, CDeviceSetupPanel* panel, HpHandler& handler)
    : m_context(context), m_panel(panel), m_handler(handler)
{
    // A member rather than a direct call, so that the pauses can be replaced; by default they
    // sleep on the platform's clock.
    wait = [](int ms) { platform::GetClock().Sleep(std::chrono::milliseconds(ms)); };
}

// Overwrites m_status, so a caller that needs the earlier status must copy it first.
unsigned char HpCharacterization::ReadStatus()
{
    m_status = m_handler.Status();
    m_view.program = "READY";
    m_view.pcLamp = HpLamp::kGreen;
    return m_status;
}

void HpCharacterization::Idle()
{
    m_view.handler = "NA";
    m_view.hpLamp = HpLamp::kRed;
    m_view.program = "READY";
    m_view.pcLamp = HpLamp::kGreen;
}

// The handler hears of a failure only when a mapping is in use; a single run just shows it.
void HpCharacterization::Fail(const HpMapping* mapping)
{
    Idle();
    m_view.result = "FAIL";
    m_view.statusLamp = HpLamp::kRed;
    if (mapping)
        m_handler.Report(kFail);
}

int HpCharacterization::RunTest()
{
    // Starting from a clear status makes a handler that is already READY at the first poll count
    // as a new announcement.
    m_status = 0;
    const std::string name(bkit::TrimSpace(hpFile));
    std::unique_ptr<HpMapping> mapping;
    // The ending is looked for anywhere in the name and in either case, so "parts.hp" and
    // "parts.hp.txt" both count as mapping files.
    if (Upper(name).find(".HP") != std::string::npos) {
        if (!std::ifstream(name, std::ios::binary)) {
            Both(m_context, "\r\n\tHP file not found or invalid.\r\n");
            return 0;
        }
        mapping = std::make_unique<HpMapping>();
        if (ReadHpFile(m_context, name, *mapping) != 0) {
            // A file that cannot be read leaves nothing to wait for.
            m_view.flashing = false;
            return 0;
        }
        XcfProject* project = m_panel ? m_panel->Project() : nullptr;
        if (project && project->GetChainCount() > 0 && project->GetChain(0)->GetDeviceCount() > 0) {
            const std::string& first = mapping->files[static_cast<std::size_t>(mapping->firstIndex)];
            // The panel's field and the device are set together so that both name the same file;
            // the modified mark is cleared afterwards, so the swap does not count as an edit of
            // the project.
            m_panel->View()[kDataFile].text = first;
            project->GetChain(0)->GetDevice(0)->SetFile(first.c_str());
            m_panel->SetModified(false);
        }
    }
    m_view.result = "NA";
    bool last = false;
    while (!last) {
        // The key is looked at once per pass, between parts; with a mapping, a confirmed abort is
        // the only way out of this loop.
        if (escapePressed && escapePressed() && DisplayYesNoBox(m_context, "Abort Operation?")) {
            m_handler.ClearDataPort();
            if (releaseCable)
                releaseCable();
            DisplayMessage(m_context, "\r\nProcess aborted by user.\r\n");
            return 0;
        }
        int index = 0;
        if (mapping) {
            const unsigned char previous = m_status;
            const unsigned char first = ReadStatus();
            wait(1);
            m_view.handler = Hex(first & kReady ? "READY (%X)" : "NOT READY (%X)", first);
            m_view.hpLamp = first & kReady ? HpLamp::kRed : HpLamp::kGreen;
            wait(1);
            // A part is announced by READY set after it was seen clear.
            if (!(first & kReady) || (previous & kReady))
                continue;
            const unsigned low = first & 0x3F;
            wait(1000);
            unsigned char second = ReadStatus();
            // An unchanged status gets one more second to change, in case the handler is slow to
            // give the upper half of the index.
            if (second == first) {
                wait(1000);
                second = ReadStatus();
            }
            m_view.handler = Hex("BUSY (%X)", second);
            m_view.hpLamp = HpLamp::kGreen;
            // With READY still set the first six bits are the whole index; with READY clear the
            // second reading holds the upper six. First 0x45 and second 0x02 give (2 << 6) | 5 =
            // 133, second 0x45 gives 5.
            index = second & kReady ? static_cast<int>(low)
                                    : static_cast<int>((((second & 0x3Fu) << 6) | low) & 0xFFFu);
        }
        RunPart(index, mapping.get(), last);
    }
    // Reached only after a single run without a mapping. The 1 returned means that the test ran to
    // its end, not that the part passed.
    DisplayMessage(m_context, "\r\nHP Characterization Test Done.\r\n");
    m_handler.ClearDataPort();
    if (releaseCable)
        releaseCable();
    return 1;
}

void HpCharacterization::RunPart(int index, const HpMapping* mapping, bool& last)
{
    m_view.program = "BUSY";
    m_view.pcLamp = HpLamp::kRed;
    m_view.handler = "BUSY";
    m_view.hpLamp = HpLamp::kRed;
    m_view.lastFile = m_view.currentFile;
    m_view.patternIndex = index;
    m_handler.ClearDataPort();
    wait(1);
    XcfProject* project = m_panel ? m_panel->Project() : nullptr;
    XcfChainDev* device = project && project->GetChainCount() > 0 && project->GetChain(0)->GetDeviceCount() > 0
                              ? project->GetChain(0)->GetDevice(0)
                              : nullptr;
    // With a mapping the handler is told of the failure and polling goes on; without one the loop
    // has to be ended here, or the same failure would repeat without end.
    if (!device) {
        Fail(mapping);
        DisplayMessage(m_context, kUnsuccessful);
        if (!mapping)
            last = true;
        return;
    }
    if (mapping) {
        const std::string& file = mapping->files[static_cast<std::size_t>(index)];
        // An index the mapping does not name fails this part only, and before anything is
        // downloaded; the next announcement is served as usual.
        if (file.empty()) {
            DisplayMessage(m_context, "\r\n\tFile Index: " + std::to_string(index) +
                                          " Data file invalid or cannot be found.\r\n");
            DisplayMessage(m_context, kUnsuccessful);
            Fail(mapping);
            return;
        }
        m_panel->View()[kDataFile].text = file;
        device->SetFile(file.c_str());
        m_view.currentFile = file;
        m_panel->SetModified(false);
    } else {
        // Set before the download, so that a single run ends whether it passes or fails.
        last = true;
    }
    ++m_runs;
    if (prepareCable)
        prepareCable();
    const int result = m_panel->Download();
    // The handler takes the part out once it has the result: the socket is
    // unpowered by then, and after the test or its abort.
    m_panel->SwitchVcc(false);
    // Only 1 counts as a pass; any other answer of the download is a failure.
    if (result == 1) {
        m_view.result = "PASS";
        m_view.statusLamp = HpLamp::kGreen;
        if (mapping)
            m_handler.Report(kPass);
    } else {
        Fail(mapping);
    }
    wait(1);
}

} // namespace kestrad
