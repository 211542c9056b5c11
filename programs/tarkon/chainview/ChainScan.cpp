// Chain auto-scan: a new chain project built from what the board answers.

#include <cstdio>
#include <memory>
#include <string>

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/BoardScan.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/FamilyRules.h"

namespace chainview {

namespace {

// Setting section, window titles and log texts shared by the scans below. The section name is the
// settings key under which ReadCustomScanPins looks up each pin, so changing it would detach the
// scan from the stored pin settings.
constexpr const char* kPortSection = "Port and Cable Setting";
constexpr const char* kScanTitle = "New Scan Configuration Setup";
constexpr const char* kMixedTitle = "Scan Board Configuration Setup";
constexpr const char* kScanFailed = "Failed to scan board (use diagnostic for more details).\r\n";
constexpr const char* kScanAborted = "\r\nProcess aborted by user.\r\n";

// The mixed scan passes the first mode to find its ZEV chain and the second for the JTAG chain
// that must follow. The plain scan uses the first mode in each of its attempts.
constexpr int kModeWithLegacy = 0;
constexpr int kModeJtagOnly = 1;

// Tells a pin that has a level to drive from one marked ABSENT, so that callers can leave the
// latter alone.
bool IsLevel(int state) { return state == LOW || state == HIGH; }

} // namespace

// Loads the pin wiring the user stored for a custom scan and puts the levels on the cable bits.
// ScanBoardChain calls it before InitCable and before the first attempt, which reads the members
// set here.
void CMyListView::ReadCustomScanPins()
{
    auto flag = [&](const char* key) { return tarkon::ReadSetting(m_context, kPortSection, key) == "TRUE"; };
    // A level counts as high just when the stored text is exactly "HIGH"; an empty or different
    // text gives 0, which is low.
    auto level = [&](const char* key) { return tarkon::ReadSetting(m_context, kPortSection, key) == "HIGH" ? 1 : 0; };

    m_bTRSTConnected = flag("TRST Connected") ? 1 : 0;
    // Without a connection the stored level is ignored and the state becomes ABSENT, so a leftover
    // "Active State" setting cannot drive a pin that is not wired.
    m_nTRSTState = m_bTRSTConnected ? level("Active State") : ABSENT;
    m_bQORENConnected = flag("QOREN Connected") ? 1 : 0;
    m_nQORENState = m_bQORENConnected ? level("QOREN Active State") : ABSENT;

    if (m_bQORENConnected && IsLevel(m_nQORENState))
        SetBit(kPinQoren, static_cast<unsigned char>(m_nQORENState));
    if (m_bTRSTConnected && IsLevel(m_nTRSTState))
        SetBit(kPinTrst, static_cast<unsigned char>(m_nTRSTState));
    // PROG is driven on the QOREN bit and DONE on the TRST bit. As these writes come last, a
    // connected PROG or DONE leaves its bit at 1 whatever level QOREN or TRST asked for above.
    if (flag("PROG Connected")) {
        m_bPROGConnected = 1;
        SetBit(kPinQoren, 1);
    }
    if (flag("DONE Connected")) {
        m_bDONEConnected = 1;
        SetBit(kPinTrst, 1);
    }
    if (flag("INIT Connected"))
        m_bINITConnected = 1;
}

// Builds the empty project a scan fills; the caller owns it. The clock delay goes both into the
// project's options and to the cable layer, so that the scan runs at the delay the project
// records.
XcfProject* CMyListView::NewScanProject() const
{
    XcfProject* project = NewProjectWithDefaults();
    XcfProjectOption* options = project->GetOptions();
    options->SetTCKDelay(m_state.g_wTCKDelay);
    fnSetTCKDelay(m_state.g_wTCKDelay);
    // Default pins are removed so that the list holds just what the scan adds; otherwise
    // AddLinePins would add its pins on top of them.
    if (options->GetPinCount() > 0)
        options->DeleteAllPin();
    return project;
}

// Adds the four JTAG lines at low and, for one cable type, an enable pin held high. It only
// appends, so a caller that reuses a project must empty the pin list first, as the mixed scan does
// before its second pass.
void CMyListView::AddLinePins(XcfProject* project) const
{
    XcfProjectOption* options = project->GetOptions();
    for (const char* pin : {"TMS", "TCK", "TDI", "TDO"})
        options->AddPin(pin, LOW);
    if (m_strCableType == "BRENVOK")
        options->AddPin("CableEN", HIGH);
}

void CMyListView::ShowScannedProject(XcfProject* project, bool platformCleanUp)
{
    for (int c = 0; c < project->GetChainCount(); ++c) {
        XcfChain* chain = project->GetChain(c);
        // The order is turned round before anything uses an index: both the neighbour test and the
        // device number in the note below count in the flipped order.
        chain->FlipDeviceOrder();
        // The count is taken once, before a deletion can shorten the chain, so the last index may
        // no longer name a device; the null test below covers that.
        const int count = chain->GetDeviceCount();
        for (int i = 0; i < count; ++i) {
            XcfChainDev* device = chain->GetDevice(i);
            if (!device)
                continue;
            if (platformCleanUp && IsZelmoPlusFamily(device->GetFamily())) {
                XcfChainDev* next = chain->GetDevice(i + 1);
                // The small CPLD inside a platform manager answers as a
                // device of its own; the manager's record stands for both.
                if (next && IsZelmoPlusJuvoDevice(next->GetName()))
                    delete chain->DeleteDevice(i + 2);
            }
            // A name holding "XXX" stands for a part the scan could not settle. The user is told
            // which entry to complete, counted from 1: the device at index 1 is reported as Device
            // #2.
            const std::string name = device->GetName() ? device->GetName() : "";
            if (name.find("XXX") != std::string::npos) {
                char text[512];
                std::snprintf(text, sizeof text, "Note: Device #%d: %s\r\n", i + 1,
                              "Double click device to select the corresponding device and package.");
                WriteLogMessage(m_context, text);
            }
        }
    }
    RefreshView(m_strXcfFile, project);
    m_document.SetModifiedFlag(true);
    UpdateModifiedState();
}

// Drops the scan's project and puts the earlier one back with its title. m_pProject must no longer
// be the previous project when this runs, or the delete would free the very object being restored.
void CMyListView::RestoreAfterFailedScan(XcfProject* previous, const std::string& title)
{
    delete m_pProject;
    m_pProject = previous;
    m_document.SetTitle(title);
}

// Scans with up to three pin set-ups and shows the first result that is not negative. Returns 1
// when a new project was installed and 0 otherwise, in which case the open project and its title
// are unchanged.
int CMyListView::ScanBoardChain()
{
    BoardScanService* service = m_state.scanService;
    if (!service) {
        Refuse("Scan Chain is not available in this version.\r\n");
        return 0;
    }
    const bool custom = tarkon::ReadSetting(m_context, "AutoScan Options", "LimitedScan") == "Custom";
    if (custom)
        ReadCustomScanPins();
    // The cable is opened before the project is swapped out, so a failure here has nothing to
    // restore.
    if (service->InitCable(*this) < 1) {
        fnDisableNTDriver();
        return 0;
    }

    // The open project stays until a scan succeeds.
    XcfProject* previous = m_pProject;
    const std::string previousTitle = m_document.GetTitle();
    m_pProject = nullptr;
    m_document.SetTitle(kScanTitle);

    auto attempt = [&](int number) {
        // Each attempt starts from a new project, so pins and chains of a failed one do not carry
        // over. On the first attempt m_pProject is null and the delete does nothing.
        delete m_pProject;
        m_pProject = NewScanProject();
        XcfProjectOption* options = m_pProject->GetOptions();
        if (number == 1) {
            if (!custom && !m_bQORENConnected)
                m_nQORENState = ABSENT;
            const bool qoren = m_bQORENConnected && IsLevel(m_nQORENState);
            if (qoren)
                options->AddPin("QOREN", static_cast<eSignal>(m_nQORENState));
            AddLinePins(m_pProject);
            if (custom) {
                if (qoren)
                    options->AddPin("QOREN", static_cast<eSignal>(m_nQORENState));
                if (m_bTRSTConnected)
                    options->AddPin("TRST", m_nTRSTState == 1 ? HIGH : m_nTRSTState == 0 ? LOW : ABSENT);
                if (m_bPROGConnected)
                    options->SetPROGConnect(1);
                if (m_bDONEConnected)
                    options->SetDONEConnect(1);
                if (m_bINITConnected)
                    options->SetINITConnect(1);
            }
        } else if (number == 2) {
            // The second attempt tries the board with QOREN connected and held low, for boards
            // where the first set-up got no answer.
            m_nQORENState = LOW;
            options->AddPin("QOREN", LOW);
            options->SetQORENConnect(1);
            AddLinePins(m_pProject);
        } else {
            // The third attempt gives up QOREN and holds TRST high instead.
            m_nQORENState = ABSENT;
            if (options->IsQORENConnect())
                options->SetQORENConnect(0);
            AddLinePins(m_pProject);
            m_nTRSTState = HIGH;
            options->AddPin("TRST", HIGH);
            options->SetTRSTConnect(1);
        }
        std::unique_ptr<BoardScanner> scanner = service->NewScanner();
        scanner->InitCable();
        const int result = scanner->ScanBoard(m_pProject, m_bPROGConnected != 0, m_bDONEConnected != 0, kModeWithLegacy);
        // The cable pins are set again after every attempt, before the result is looked at, so
        // success and failure leave them alike.
        service->SetCablePins(*this);
        return result;
    };

    // Esc between attempts ends the scan; the user is told in the log only.
    bool aborted = false;
    auto retry = [&](int number) {
        aborted = IsEscapePressed();
        return aborted ? -1 : attempt(number);
    };
    int result = attempt(1);
    // Only a negative result leads to a retry; 0 counts as success. Custom settings or a connected
    // PROG fix the pins, so there the first answer is final.
    if (result < 0 && !custom && !m_bPROGConnected) {
        result = retry(2);
        if (result < 0 && !aborted)
            result = retry(3);
    }
    // An abort also yields -1, so it has to be tested before the failure branch, which would
    // report a failed scan instead.
    if (aborted) {
        DisplayMessage(m_context, kScanAborted);
        RestoreAfterFailedScan(previous, previousTitle);
        return 0;
    }
    if (result < 0) {
        Refuse(kScanFailed);
        RestoreAfterFailedScan(previous, previousTitle);
        return 0;
    }
    // From here the scan has succeeded and the old project is no longer needed for a restore.
    delete previous;
    ShowScannedProject(m_pProject, true);
    return 1;
}

// Builds one project from two passes over the board: the first must give the ZEV chain at index 0,
// the second adds the JTAG chain at index 1. A failure in either pass restores the earlier
// project, so a half-filled one is not shown.
int CMyListView::ScanMixedBoardChains()
{
    BoardScanService* service = m_state.scanService;
    if (!service) {
        Refuse("Scan Chain is not available in this version.\r\n");
        return 0;
    }
    if (service->InitCable(*this) <= 0) {
        fnDisableNTDriver();
        return 0;
    }
    XcfProject* previous = m_pProject;
    const std::string previousTitle = m_document.GetTitle();
    m_document.SetTitle(kMixedTitle);
    m_pProject = NewScanProject();
    XcfProjectOption* options = m_pProject->GetOptions();
    AddLinePins(m_pProject);
    if (!m_bPROGConnected) {
        options->AddPin("QOREN", LOW);
        m_nQORENState = LOW;
    }

    auto fail = [&](const char* text) {
        Refuse(text);
        RestoreAfterFailedScan(previous, previousTitle);
        return 0;
    };

    std::unique_ptr<BoardScanner> scanner = service->NewScanner();
    scanner->InitCable();
    if (scanner->ScanBoard(m_pProject, m_bPROGConnected != 0, m_bDONEConnected != 0, kModeWithLegacy) < 0) {
        // The pins go back to rest before the user is told.
        service->SetCablePins(*this);
        return fail("Scan ZEV Chain Failed.\r\n");
    }
    // Only a first chain that says "JTAG" is turned down here; a chain without a type passes.
    const XcfChain* first = m_pProject->GetChain(0);
    if (first && first->GetComm() && std::string(first->GetComm()) == "JTAG") {
        service->SetCablePins(*this);
        return fail("Chain 1 must be ZEV Chain!\r\n");
    }

    if (IsEscapePressed()) {
        service->SetCablePins(*this);
        DisplayMessage(m_context, kScanAborted);
        RestoreAfterFailedScan(previous, previousTitle);
        return 0;
    }
    // The first pass's pins are cleared so that QOREN is not listed both low and high. The chains
    // found so far stay, as the second pass scans into the same project.
    options->DeleteAllPin();
    options->AddPin("QOREN", HIGH);
    AddLinePins(m_pProject);
    const int result = scanner->ScanBoard(m_pProject, m_bPROGConnected != 0, m_bDONEConnected != 0, kModeJtagOnly);
    // Setting the pins before the result is tested covers the failure returns below as well as
    // success.
    service->SetCablePins(*this);
    if (result < 0)
        return fail("Scan JTAG Chain Fail.\r\n");
    const XcfChain* second = m_pProject->GetChain(1);
    // Unlike the first check, a missing chain is an error here: without it the second pass found
    // nothing to add. A chain without a type is accepted.
    if (!second || (second->GetComm() && std::string(second->GetComm()) == "ZEV"))
        return fail("Chain 2 must be JTAG Chain!\r\n");

    delete previous;
    ShowScannedProject(m_pProject, false);
    return 1;
}

} // namespace chainview
