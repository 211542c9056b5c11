// The configuration check before every run: each active board set up, the
// USB cables where they were, no port shared in parallel mode.

#include <strings.h>

#include <filesystem>

#include "base/Blanks.h"
#include "base/TextFormat.h"
#include "cable/CableSetting.h"
#include "programs/fleet/FleetCables.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/JOBProject.h"

namespace fleet {

namespace {

// The one result of the second Open that makes the probe fail. Being below 1, it also fails the
// caller's test when the probe returns it.
constexpr int kLibraryFailed = -78;

bool Empty(const char* text)
{
    return !text || !*text;
}

// A null b equals nothing, not even an empty a.
bool SameText(const std::string& a, const char* b)
{
    return b && ::strcasecmp(a.c_str(), b) == 0;
}

// Tarkon itself, rather than another program set in its place, probes the
// USB cables: the file name in lower case is "tarkon" or "tarkon.exe".
bool RunsTarkon(const std::string& program)
{
    // The folder is dropped and the case evened out, so "/opt/bin/Tarkon.EXE" counts as Tarkon.
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    std::string name = std::filesystem::path(std::string(bkit::TrimSpace(program))).filename().string();
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "tarkon" || name == "tarkon.exe";
}

} // namespace

// Returns 1 or kLibraryFailed. The two Opens are judged differently: the first must return 0 to
// settle the matter, the second passes with any code but -78, so a cable that is merely absent
// does not stop the check. On success the lock is released, but CloseUsb is not called here.
int FleetView::ProbeUsbCable()
{
    const std::string& log = m_out.LogFileName();
    int rc = m_cables.Open("USB", "EzUSB-0", log, m_paths.programDir);
    if (rc == 0) {
        m_cables.ReleaseLock();
        return 1;
    }
    // EZ-USB cables need no driver of their own here: a library failure on
    // them goes on to the FTDI cables, as any other result does.
    const std::string ezUsbCause = m_cables.OpenCause();
    // The EZ-USB cause had to be fetched before this call, because OpenCause speaks of the last
    // Open.
    rc = m_cables.Open("USB2", "FTUSB-0", log, m_paths.programDir);
    if (rc != kLibraryFailed) {
        m_cables.ReleaseLock();
        return 1;
    }
    const std::string text = cablelink::TextUsbDriver({ezUsbCause, m_cables.OpenCause()});
    m_out.DisplayMessage(text);
    m_out.DisplayMessageBox(text);
    return kLibraryFailed;
}

// Returns 1 when no active board has a problem, otherwise 0 at the first one found. The check can
// also change the job: a board whose cable now has another name gets that name.
int FleetView::CheckConfigurationSetup()
{
    SetAllBoardsNA();
    m_cables.Search();
    // The order of the two tests matters: with another program set, no cable is opened at all.
    // This return comes before the wait cursor is set, so it needs no done().
    if (RunsTarkon(TarkonProgram()) && ProbeUsbCable() < 1) {
        SetAllBoardsFail();
        return 0;
    }
    m_ui.SetWaitCursor(true);
    // Ports noted by an earlier check would otherwise count as taken.
    m_usedPorts.clear();
    m_out.DisplayMessage("\r\nCheck configuration setup: Start.\r\n\r\n");
    // Each return below goes through this, or the wait cursor would stay on.
    const auto done = [this](int result) {
        m_ui.SetWaitCursor(false);
        return result;
    };
    if (!m_project)
        return done(0);
    if (m_project->GetChainCount() > 1) {
        const std::string text = "Support only one(1) chains  in this version.\r\n";
        m_out.DisplayMessageBox(text);
        m_out.DisplayMessage(text);
        return done(0);
    }
    const std::vector<UsbCableEntry> cables = m_cables.List();
    const bool parallel = !m_project->GetSerialProgramMode();
    for (int c = 0; c < m_project->GetChainCount(); ++c) {
        const JOBChain* chain = m_project->GetChain(c);
        for (int i = 0; i < chain->GetBoardCount(); ++i) {
            JOBChainBoard& b = *chain->GetBoard(i);
            const int k = b.GetPos();
            // Boards skipped here keep the state from SetAllBoardsNA and do not reserve a port.
            if (!b.GetActive() || k < 1 || k > kBoards)
                continue;
            // Holds the first thing missing, in the order file, cable, port; the later steps run
            // only while it is empty.
            std::string problem;
            if (Empty(b.GetFile()))
                problem = base::FormatText("\tPlease Select The Project File for Board %d.\r\n", k);
            else if (Empty(b.GetCable()))
                problem = base::FormatText("\tPlease Select Cable for Board %d.\r\n", k);
            else if (Empty(b.GetPortAdd()))
                problem = base::FormatText("\tPlease Select The USB Port Address for Board %d.\r\n", k);
            // The physical port identifies the cable, its name may move. If a board set to EzUSB-0
            // has the port ID now listed for EzUSB-1, it is changed to EzUSB-1. When no listed
            // cable has that ID, the board's address stays as it is.
            if (problem.empty() && !Empty(b.GetPortID()) && !cables.empty()) {
                for (const UsbCableEntry& cable : cables) {
                    if (!SameText(cable.port, b.GetPortID()))
                        continue;
                    if (!SameText(cable.name, b.GetPortAdd())) {
                        // Must come before SetPortAdd, since it quotes the old address.
                        m_out.DisplayMessage(base::FormatText(
                            "\r\nNOTE: The USB port address for Board %d %s has been changed to %s by the "
                            "system.\r\nPlease click on the Save button to save the new USB port address.\r\n",
                            k, b.GetPortAdd(), cable.name.c_str()));
                        b.SetPortAdd(cable.name.c_str());
                        SetModified(true);
                    }
                    break;
                }
            }
            // Runs after the renaming above, so current names are compared. If boards 1 and 2 both
            // have EzUSB-0, board 1 enters it in m_usedPorts and board 2 is refused. In serial
            // mode boards may share a port.
            if (problem.empty() && parallel) {
                bool used = false;
                for (const std::string& port : m_usedPorts)
                    used = used || SameText(port, b.GetPortAdd());
                if (used)
                    problem = base::FormatText("\tBoard %d : the USB Port Address %s already selected. Cannot use "
                                               "the same port in parallel mode.\r\n",
                                               k, b.GetPortAdd());
                else
                    m_usedPorts.push_back(b.GetPortAdd());
            }
            if (!problem.empty()) {
                m_out.DisplayMessage(problem);
                m_out.DisplayMessage("\r\nCheck configuration setup: Unsuccessful.\r\n");
                // Boards already checked keep their pass, and those after this one stay as they
                // were set at the start.
                SetBoardFail(k);
                return done(0);
            }
            SetBoardPass(k);
        }
    }
    m_out.DisplayMessage("\r\nCheck configuration setup: Successful.\r\n");
    return done(1);
}

} // namespace fleet
