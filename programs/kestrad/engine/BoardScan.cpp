// Board diagnosis and auto scan through the chain scanner.

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProjectOption.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/PanelText.h"
#include "programs/kestrad/dialogs/KestradChainScanner.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

using kestrad::Framed;
using kestrad::Text;

namespace {

// Scans the board by handing CChainScanner a throwaway project that holds pin levels and, for the
// auto scan, the run options. AutoScan makes the result the panel's project after at most two
// attempts; DiagnoseBoard only sets it beside the expected project for the user. In both, the
// cable is brought up first, scanned chains are flipped before use, and the pins are released once
// scanning is over.
constexpr const char* kScanFailed = "Failed to scan board (use diagnostic for more details).";

// The state counts only when TRST is connected: 1 gives high, 0 low, and other values, such as the
// panel's starting 8, give ABSENT.
eSignal TrstLevel(bool connected, int state, eSignal notConnected)
{
    if (!connected)
        return notConnected;
    return state == 1 ? HIGH : state == 0 ? LOW : ABSENT;
}

std::unique_ptr<XcfProject> EmptyProject()
{
    auto project = std::make_unique<XcfProject>();
    project->SetVersion("7.4");
    project->SetComment("");
    return project;
}

} // namespace

void CDeviceSetupPanel::AddScanPins(XcfProjectOption& o, int qoren, eSignal trstNotConnected) const
{
    if (qoren != ABSENT)
        o.AddPin("QOREN", static_cast<eSignal>(qoren));
    for (const char* pin : {"TMS", "TCK", "TDI", "TDO"})
        o.AddPin(pin, LOW);
    if (m_hardware && m_hardware->CableType() == "BRENVOK")
        o.AddPin("CableEN", HIGH);
    o.AddPin("TRST", TrstLevel(m_bTRSTConnected, m_nTRSTState, trstNotConnected));
}

std::unique_ptr<XcfProject> CDeviceSetupPanel::ScanProject(bool qorenLow)
{
    std::unique_ptr<XcfProject> project = EmptyProject();
    XcfProjectOption* o = project->GetOptions();
    o->SetProgramMode(m_strProgramMode.c_str());
    o->SetProcessType(m_strProcessType.c_str());
    o->SetOperationOverride(m_strOperationOverride.c_str());
    o->SetStartTAP(m_strStartTAP.c_str());
    o->SetEndTAP(m_strEndTAP.c_str());
    o->SetAvoidTLR(m_bAvoidTLR);
    o->SetContinueOnError(m_bContinueOnError);
    o->SetDisableCheckConfig(m_bDisableCheckConfig);
    o->SetParityCheck(m_bParityCheck ? 1 : 0);
    int qoren = ABSENT;
    // A connected QOREN keeps the panel's level, where 1 is high and anything else low, so
    // qorenLow changes nothing then. Otherwise the scan chooses the level, and m_nQORENState is
    // overwritten to match it.
    if (m_bQORENConnected) {
        qoren = m_nQORENState == 1 ? HIGH : LOW;
    } else if (qorenLow) {
        qoren = LOW;
        m_nQORENState = 0;
    } else {
        m_nQORENState = ABSENT;
    }
    AddScanPins(*o, qoren, ABSENT);
    return project;
}

int CDeviceSetupPanel::AutoScan()
{
    if (m_hardware && m_hardware->InitCable(true) <= 0) {
        fnDisableNTDriver();
        return 0;
    }
    DisplayMessage(m_context, "\r\nAuto Scan Device: Start.\r\n");
    // The panel's project is replaced only once the board gave a usable
    // chain: a failed scan leaves the project as it was.
    std::unique_ptr<XcfProject> project;
    for (int attempt = 0; attempt < 2 && !project; ++attempt) {
        // The first attempt leaves an unconnected QOREN absent, the second drives it low. Each
        // starts with its own project, so whatever a failed scan put into the first cannot reach
        // the second.
        std::unique_ptr<XcfProject> scanned = ScanProject(attempt == 1);
        CChainScanner scanner(m_context, kestrad::ChainScannerFlavour());
        if (scanner.InitCable() < 0) {
            Report(Framed(kScanFailed));
            return 0;
        }
        scanner.m_bJtagOnly = 0;
        const int rc = scanner.ScanBoard(scanned.get(), false, false);
        // Runs before the result is judged, so a failed attempt gives the pins back too.
        ReleasePinsOf(*scanned);
        if (rc >= 0 && scanned->GetChainCount() > 0)
            project = std::move(scanned);
    }
    if (!project) {
        Report(Framed(kScanFailed));
        return 0;
    }
    for (int c = 0; c < project->GetChainCount(); ++c)
        project->GetChain(c)->FlipDeviceOrder();
    if (project->GetChainCount() > 2) {
        Report(Framed("Support only one(1) chain."));
        return 0;
    }
    if (project->GetChain(0)->GetDeviceCount() > 2) {
        Report(Framed("Support only one(1) device."));
        return 0;
    }
    const XcfChainDev* device = project->GetChain(0)->GetDevice(0);
    m_strDeviceName = Text(device->GetName());
    m_view[kestrad::kDeviceName].text = m_strDeviceName;
    m_strOperation = Text(device->GetOperation());
    m_strPackage = Text(device->GetPackage());
    ReplaceProject(std::move(project), "");
    m_view.title = "New Scan Configuration Setup";
    SetModified(true);
    DisplayMessage(m_context, "\r\nAuto Scan Device: Successful.\r\n");
    return 1;
}

int CDeviceSetupPanel::DiagnoseBoard()
{
    XcfProject* expected = Project();
    if (!expected) {
        Report(Framed("Please setup the expected chain configuration."));
        return 0;
    }
    if (m_hardware && m_hardware->InitCable(true) < 1) {
        fnDisableNTDriver();
        return 0;
    }
    // Unlike in the auto scan, an unconnected TRST is driven low here rather than marked absent.
    auto diagnosisPins = [this](XcfProject& p, int qoren) { AddScanPins(*p.GetOptions(), qoren, LOW); };
    std::unique_ptr<XcfProject> scan = EmptyProject();
    diagnosisPins(*scan, LOW);
    auto scanner = std::make_unique<CChainScanner>(m_context, kestrad::ChainScannerFlavour());
    scanner->InitCable();
    scanner->m_bJtagOnly = 0;
    int rc = scanner->ScanBoard(scan.get(), false, false);
    // When two chains are expected, the first result is thrown away and the board is scanned again
    // with QOREN high and m_bJtagOnly set. rc is then the second scan's, so its failure leads to
    // the fallback below even though the first scan succeeded.
    if (rc >= 0 && expected->GetChainCount() == 2) {
        scan = EmptyProject();
        diagnosisPins(*scan, HIGH);
        scanner->m_bJtagOnly = 1;
        rc = scanner->ScanBoard(scan.get(), false, false);
    }
    if (rc >= 0) {
        // Only scanned chains are flipped; the fallback project is already built in the expected
        // order.
        for (int c = 0; c < scan->GetChainCount(); ++c)
            scan->GetChain(c)->FlipDeviceOrder();
    } else {
        // Without a usable scan, the expected shape is copied with placeholder names and zero IDs,
        // so that DiagnoseChain and the report get a project with the same chain and device
        // counts. Positions count from 1: the device at index 0 gets position 1.
        scan = EmptyProject();
        diagnosisPins(*scan, LOW);
        for (int c = 0; c < expected->GetChainCount(); ++c) {
            const XcfChain* source = expected->GetChain(c);
            XcfChain* chain = scan->NewChain();
            chain->SetComm(source->GetComm());
            for (int d = 0; d < source->GetDeviceCount(); ++d) {
                XcfChainDev* device = chain->NewDevice();
                device->SetPos(static_cast<uint16_t>(d + 1));
                device->SetName("????");
                device->SetDeviceID(0);
            }
        }
        int suspect = 0;
        scanner->DiagnoseChain(expected, scan.get(), &suspect, false, false);
    }
    scanner.reset();
    ReleasePins();
    DisplayMessage(m_context, "\r\nWarning:\r\n\tThe code can not pin-point the exact location of the problem\r\nbut "
                              "the following diagnostics should be able to help isolate the problem.\r\n\r\n");
    // Both projects go by reference and scan is freed on return, so the dialog must not hold on to
    // it.
    m_ui->BoardDiagnostics(*expected, *scan);
    return 0;
}
