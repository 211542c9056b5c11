/*
 * Checks the chains of the open project against the devices found on the board and shows where a
 * chain breaks. Unsupported cables and modes are turned away first, then the cable is brought up
 * and the pin options are copied into the run state. Each chain is then scanned: one that verifies
 * yields a plain copy of the project, one that does not yields a copy with unknown devices for the
 * scanner to mark. The copy passes through the view's m_pDiagProject to the dialog in window mode
 * and is freed afterwards. The general warning is logged in either mode.
 */
#include <memory>
#include <string>

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/CChainScanner.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

using engine::Text;

namespace {

constexpr const char* kWarning = "\r\nWarning:\r\n\tThe code can not pin-point the exact location of the problem\r\nbut "
                                 "the following diagnostics should be able to help isolate the problem.\r\n\r\n";

// The copy the scanner marks for a chain that does not verify: its
// devices unknown, "????" with no ID.
std::unique_ptr<XcfProject> EmptyDiagnosis(const XcfProject& project)
{
    // The copy has the same number of chains and devices as the project, so a chain or device
    // index means the same place in both.
    auto diagnosis = std::make_unique<XcfProject>();
    diagnosis->SetVersion("18.0.2");
    diagnosis->SetComment("");
    for (int c = 0; c < project.GetChainCount(); ++c) {
        const XcfChain* chain = project.GetChain(c);
        XcfChain* copy = diagnosis->NewChain();
        copy->SetComm(chain->GetComm());
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = copy->NewDevice();
            // Positions count from 1: the device at index 0 gets position 1.
            device->SetPos(static_cast<uint16_t>(d + 1));
            device->SetName("????");
            device->SetDeviceID(0);
        }
    }
    return diagnosis;
}

bool HasDevicePin(const XcfProject& project, const char* name)
{
    // One device with the pin, in any chain, is enough for true. AddProjectPin therefore adds a
    // pin to all devices or to none.
    for (int c = 0; c < project.GetChainCount(); ++c) {
        const XcfChain* chain = project.GetChain(c);
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            for (int p = 0; p < device->GetPinCount(); ++p)
                if (Text(device->GetPinName(p)) == name)
                    return true;
        }
    }
    return false;
}

// The project's level of a pin onto every device of the diagnosis, when
// no device carries that pin yet.
void AddProjectPin(XcfProject& diagnosis, const XcfProjectOption& options, const char* name)
{
    if (HasDevicePin(diagnosis, name))
        return;
    for (int c = 0; c < diagnosis.GetChainCount(); ++c) {
        XcfChain* chain = diagnosis.GetChain(c);
        for (int d = 0; d < chain->GetDeviceCount(); ++d)
            chain->GetDevice(d)->AddPin(name, options.GetPinState(name));
    }
}

// Used when the cable did not come up: the driver is released in any case, the USB side only when
// USB support is on.
void ReleaseCable()
{
    fnDisableNTDriver();
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
}

} // namespace

// A mode the diagnosis does not serve: its message, in a box and the log.
bool ChainEngine::RefuseDiagnostics(const std::string& mode)
{
    // Pairs of program mode and message. The mode must match the first text exactly; any other
    // mode is served and gives false.
    static const char* const modes[][2] = {
        {"SERIAL", "Diagnostic is not supported in Serial mode.\r\n"},
        {"Slave SPI Interface Programming", "Diagnostic is not supported in Slave SPI Interface Programming mode.\r\n"},
        {"I2C Interface Programming", "Diagnostic is not supported in I2C Interface Programming mode.\r\n"},
    };
    for (const auto& m : modes) {
        if (mode == m[0]) {
            DisplayMessageBox(m_context, m[1]);
            DisplayMessage(m_context, m[1]);
            return true;
        }
    }
    return false;
}

void ChainEngine::OnBoardDiagnostics()
{
    if (m_view.m_strCableType == "NARV Serial") {
        DisplayMessageBox(m_context,
                          "\r\nDiagnostic is not supported with NARV serial Download Cable in this Version.\r\n");
        return;
    }
    XcfProject* project = m_view.m_pProject;
    if (project != nullptr) {
        // The mode is stored in the view before the check and before InitCable, which is handed
        // that view.
        m_view.m_strProgramMode = Text(project->GetOptions()->GetProgramMode());
        if (RefuseDiagnostics(m_view.m_strProgramMode))
            return;
    }
    m_view.m_strStartDir = m_context.g_strStartDir;
    m_view.m_strWorkDir = m_context.g_strWorkingDir;
    // Zero counts as a failure here as well as a negative value; both release the cable and end
    // the command.
    if (dialogs::InitCable(m_context, m_view, m_cableRun) <= 0) {
        ReleaseCable();
        return;
    }
    // A missing project gets its message only after the cable is up. The test must stay ahead of
    // the options below, which are read through the project.
    if (project == nullptr) {
        DisplayMessageBox(m_context, "Please setup the expected chain configuration.\r\n");
        DisplayMessage(m_context, "Please setup the expected chain configuration.\r\n");
        return;
    }
    const XcfProjectOption* options = project->GetOptions();
    // DiagnoseChain passes the TRST and QOREN flags on to the scanner, so they have to be set
    // before the loop.
    m_run.trstConnected = options->IsTRSTConnect() != 0;
    m_run.qorenConnected = options->IsQORENConnect() != 0;
    m_run.progConnected = options->IsPROGConnect() != 0;
    m_run.doneConnected = options->IsDONEConnect() != 0;
    m_run.initConnected = options->IsINITConnect() != 0;
    std::unique_ptr<XcfProject> diagnosis;
    for (int c = 0; c < project->GetChainCount(); ++c)
        diagnosis = DiagnoseChain(project, c);
    dialogs::SetCablePins(m_view);
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    DisplayMessage(m_context, kWarning);
    // Null only for a project without chains, since DiagnoseChain returns a copy on both of its
    // paths.
    if (!diagnosis)
        return;
    AddProjectPin(*diagnosis, *options, "QOREN");
    AddProjectPin(*diagnosis, *options, "TRST");
    // The view holds this project as a raw pointer that is freed by hand: an earlier copy goes
    // first, then release() hands over the new one.
    delete m_view.m_pDiagProject;
    m_view.m_pDiagProject = diagnosis.release();
    // The dialog receives temporary copies that last until the call returns, so it must not keep
    // references to them.
    if (InWindowMode() && m_diagnosticsDialogs != nullptr)
        m_diagnosticsDialogs->BoardDiagnostics(XcfProject(project), XcfProject(m_view.m_pDiagProject));
    // The copy is needed no longer than the dialog; clearing the pointer keeps the delete above
    // harmless on the next diagnosis.
    delete m_view.m_pDiagProject;
    m_view.m_pDiagProject = nullptr;
}

// One chain verified by its IDs; the copy the dialog shows of it.
std::unique_ptr<XcfProject> ChainEngine::DiagnoseChain(XcfProject* project, int chainIndex)
{
    XcfChain* chain = project->GetChain(chainIndex);
    // Without a flavour of its own the engine scans by the default-constructed rules.
    CChainScanner scanner(m_context, m_scannerFlavour ? *m_scannerFlavour : dialogs::ScannerFlavour{});
    DriveChainPins(project, chain);
    scanner.InitCable();
    // A JTAG chain beside a ZEV one is scanned as the second chain.
    scanner.m_bJtagOnly = project->GetChainCount() == 2 && Text(chain->GetComm()) == "JTAG" ? 1 : 0;
    // The order matters: pins driven, cable initialised, devices moved to the state where their
    // IDs can be read, and only then the chain verified.
    scanner.MoveToIDState(project, chain, m_view.m_nQORENState == HIGH, m_view.m_nTRSTState == HIGH,
                          m_run.trstConnected, m_run.qorenConnected);
    int count = 0;
    // A chain that verifies needs no marks, so the whole project is copied with its real names and
    // IDs.
    if (scanner.VerifyChain(project, chain, &count) >= 0)
        return std::make_unique<XcfProject>(project);
    std::unique_ptr<XcfProject> diagnosis = EmptyDiagnosis(*project);
    scanner.DiagnoseChain(project, diagnosis.get(), &count, m_view.m_nQORENState == HIGH, m_view.m_nTRSTState == HIGH,
                          chainIndex);
    return diagnosis;
}
