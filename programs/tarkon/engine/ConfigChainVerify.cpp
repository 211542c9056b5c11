#include <memory>
#include <string>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/CChainScanner.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/ConfigurationCheck.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace engine {

namespace {

constexpr const char* kNoLowVoltageSetting = "00000000";

std::string Text(const char* text)
{
    return text ? text : "";
}

// A programmer-hardware setting whose third and fourth characters are "00"
// marks a 1.8 V device.
bool IsLowVoltageSetting(const std::string& setting)
{
    return setting != kNoLowVoltageSetting && setting.size() >= 4 && setting.compare(2, 2, "00") == 0;
}

std::string ProgrammerSetting(const DeviceInfo* record, const XcfChainDev* device)
{
    const PackageList* packages = record ? record->GetDevicePackage() : nullptr;
    const Package* package = packages && device->GetPackage() ? packages->GetPackage(device->GetPackage()) : nullptr;
    const std::string setting = package ? Text(package->GetKestradSetting()) : "";
    return setting.empty() ? kNoLowVoltageSetting : setting;
}

// Sets QOREN's level in the project, adding the pin when it is absent,
// without changing whether the project counts it as connected.
void RecordQorenLevel(XcfProjectOption* options, eSignal level)
{
    for (int i = 0; i < options->GetPinCount(); ++i) {
        if (Text(options->GetPinName(i)) == "QOREN") {
            options->SetPin(i, nullptr, level);
            return;
        }
    }
    const int connected = options->IsQORENConnect();
    options->AddPin("QOREN", level);
    options->SetQORENConnect(connected);
}

} // namespace

int ConfigurationCheck::ProbeLowVoltageCable(Subject& s)
{
    const char* warning = "\r\nWarning: qorDOWNLOAD Cable Version 3.0 is needed to process 1.8V device.\r\n";
    CInterface cable;
    cable.SetFirmwareDirectory(m_context.g_strStartDir);
    const int os = cable.Check_Operating_System();
    if (os == kCableOsUnknown)
        return Fail(s, "Error Detecting the Operating System.\r\n", Output::LogThenBox, Closing::Unsuccessful);
    fnSetOS(os != 0);
    const std::string& type = m_view.m_strCableType;
    if (dialogs::WiredCableType(type) == dialogs::kCableBrenvok) {
        cable.SetPortAddresses(m_view.m_wPortAddress, m_view.m_wPortStatusAddress);
        fnSetOutputPort(m_view.m_wPortAddress);
        fnSetInputPort(m_view.m_wPortStatusAddress);
        fnSetKeyAttach(0);
        fnSetCable(type.c_str());
        fnSetTCKDelay(m_engine.m_cableRun.tckDelay);
        cable.cable_V3_check();
        // A version-3.0 cable leaves the flag clear, so a later 1.8 V device
        // probes again.
        if (!cable.Version3Cable()) {
            m_lowVoltageWarned = true;
            DisplayMessage(m_context, warning);
        }
        return 1;
    }
    m_lowVoltageWarned = true;
    if (type != dialogs::kCableUsb && type != dialogs::kCableUsb2)
        DisplayMessage(m_context, warning);
    return 1;
}

int ConfigurationCheck::CableCapability(Subject& s)
{
    XcfChainDev* device = s.device;
    if (!m_lowVoltageWarned && IsLowVoltageSetting(ProgrammerSetting(Record(device), device)) &&
        !ProbeLowVoltageCable(s))
        return 0;
    const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
    const char* byteWideRefusal = TextsOf(m_engine).byteWideNeedsCpuCable;
    if (byteWideRefusal && access == "Byte-wide" && !CableIs(dialogs::kCableCpuParallel))
        return Fail(s, byteWideRefusal, Output::Log, Closing::Diagnostic);
    const char* serialRefusal = TextsOf(m_engine).serialNeedsUsb;
    const bool usb = CableIs(dialogs::kCableUsb) || CableIs(dialogs::kCableUsb2);
    if (serialRefusal && access == "SERIAL" && !usb)
        return Fail(s, serialRefusal, Output::LogThenBox, Closing::Diagnostic);
    const char* i2cRefusal = TextsOf(m_engine).i2cNeedsUsb;
    if (i2cRefusal && access == "I2C Interface Programming" && !usb)
        return Fail(s, i2cRefusal, Output::LogThenBox, Closing::Diagnostic);
    return 1;
}

// QOREN by the chain's kind, TRST, then the JTAG lines and CableEN as the
// project's pin setting holds them.
void ConfigurationCheck::DriveChainPins(XcfChain* chain, bool twoChains)
{
    XcfProjectOption* options = m_project->GetOptions();
    const bool jtag = Text(chain->GetComm()) == "JTAG";
    const bool qorenPresent = options->GetPinState("QOREN") != ABSENT;
    if (twoChains) {
        const eSignal level = jtag ? HIGH : LOW;
        if (qorenPresent)
            jtagSetQorEN(level);
        RecordQorenLevel(options, level);
        m_view.m_nQORENState = level;
    } else if (m_view.m_bQORENConnected && jtag) {
        if (qorenPresent)
            jtagSetQorEN(options->GetPinState("QOREN"));
    } else if (qorenPresent) {
        RecordQorenLevel(options, LOW);
        jtagSetQorEN(LOW);
        m_view.m_nQORENState = LOW;
    }
    if (const eSignal trst = options->GetPinState("TRST"); trst != ABSENT)
        jtagSetTRST(trst);
    dialogs::DriveLinePins(*options);
    for (int i = 0; i < options->GetPinCount(); ++i) {
        if (Text(options->GetPinName(i)) == "CableEN") {
            options->SetPin(i, "CableEN", HIGH);
            jtagSetCableEN(HIGH);
        }
    }
}

int ConfigurationCheck::VerifyChainOnce(XcfChain* chain, bool twoChains)
{
    auto scanner = std::make_unique<CChainScanner>(
        m_context, m_engine.m_scannerFlavour ? *m_engine.m_scannerFlavour : dialogs::ScannerFlavour{});
    DriveChainPins(chain, twoChains);
    if (scanner->InitCable() < 0)
        return -2;
    // The scanner's cable set-up clears its second-chain flag.
    scanner->m_bJtagOnly = twoChains && Text(chain->GetComm()) == "JTAG" ? 1 : 0;
    scanner->MoveToIDState(m_project, chain, m_view.m_nQORENState == HIGH, m_view.m_nTRSTState == HIGH,
                           m_view.m_bTRSTConnected != 0, m_view.m_bQORENConnected != 0);
    int failIndex = 0;
    m_lastResult = scanner->VerifyChain(m_project, chain, &failIndex);
    dialogs::SetCablePins(m_view);
    return m_lastResult < 0 ? -1 : 0;
}

int ConfigurationCheck::VerifyChain(int chainIndex)
{
    XcfChain* chain = m_project->GetChain(chainIndex);
    if (!chain)
        return 1;
    const bool twoChains = m_project->GetChainCount() == 2;
    const bool again = TextsOf(m_engine).verifyAgainAtRest;
    Subject unmarked;
    unmarked.row = kNoRow;
    int rc = VerifyChainOnce(chain, twoChains);
    if (rc == -1 && again) {
        // A board whose pins the project set wrongly may answer with them at rest.
        if (chainIndex == 0) {
            XcfProjectOption* options = m_project->GetOptions();
            options->DeleteAllPin();
            for (const char* pin : {"QOREN", "TMS", "TCK", "TDI", "TDO"})
                options->AddPin(pin, LOW);
            options->AddPin("CableEN", HIGH);
            options->AddPin("TRST", LOW);
        }
        rc = VerifyChainOnce(chain, twoChains);
        if (rc == -2)
            return Fail(unmarked, "", Output::None, Closing::Unsuccessful);
    }
    if (rc == -2) {
        MarkAll("FAIL", chainview::kImageFail);
        return Fail(unmarked, "", Output::None, again ? Closing::Diagnostic : Closing::DiagnosticBoxAndLog);
    }
    if (rc < 0)
        return Fail(unmarked, "", Output::None, again ? Closing::Unsuccessful : Closing::DiagnosticBoxAndLog);
    m_engine.m_cableRun.g_nRunStatus = kRunSucceeded;
    DisplayMessage(m_context, std::string(Text(chain->GetComm()) == "ZEV" ? "\r\n\t\tZEV" : "\r\n\t\tJTAG") +
                                  " Chain Verification. " + m_engine.m_chainVerifiedEnding + "\r\n");
    return 1;
}

int ConfigurationCheck::VerifyChains()
{
    const XcfProjectOption* options = m_project->GetOptions();
    m_view.m_bTRSTConnected = options->IsTRSTConnect();
    m_view.m_bQORENConnected = options->IsQORENConnect();
    m_view.m_bPROGConnected = options->IsPROGConnect();
    m_view.m_bDONEConnected = options->IsDONEConnect();
    m_view.m_bINITConnected = options->IsINITConnect();
    for (int c = 0; c < m_project->GetChainCount(); ++c)
        if (!VerifyChain(c))
            return 0;
    return 1;
}

} // namespace engine
