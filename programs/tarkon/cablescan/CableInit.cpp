#include "programs/tarkon/cablescan/CableInit.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/BString.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/ports/NarVDriver.h"
#include "chain/XcfChain.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace dialogs {

namespace {

// A cable that cannot serve the run: its message is what ended it.
void Both(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessage(context, text);
    DisplayMessageBox(context, text);
    tarkon::NoteRunEnding(context, text);
}

const char* TrueFalse(bool on)
{
    return on ? "TRUE" : "FALSE";
}

bool HasName(const std::string& text, const char* prefix)
{
    return FindSubString(text.c_str(), prefix, 0, true) >= 0;
}

// The project's USB cable against the attached ones: its physical port
// decides the cable name, and the name becomes the engine's.
void ReconcileUsbCable(tarkon::ShellContext& context, chainview::CMyListView& view, const CableRunState& run)
{
    XcfUSBOption* usb = view.m_pProject ? view.m_pProject->GetUSBOptions() : nullptr;
    if (!usb || !usb->GetPortName() || !*usb->GetPortName())
        return;
    const std::string& type = view.m_strCableType;
    if (!run.g_bUsbPortFromCommandLine) {
        const std::string physical = usb->GetPhysicalPortName() ? usb->GetPhysicalPortName() : "";
        if (!physical.empty()) {
            for (const CUSBCable& cable : fnGetListUSBCables()) {
                if (cable.GetPhysicalPort() != physical)
                    continue;
                if (std::string(cable.GetCableName()) != usb->GetPortName()) {
                    const std::string old = usb->GetPortName();
                    std::vector<char> text(old.size() + std::string(cable.GetCableName()).size() + 200);
                    std::snprintf(text.data(), text.size(),
                                  "\r\nNOTE: The USB port address %s has been changed to %s by the system.\r\nPlease "
                                  "click on the Save button to save the new USB port address.\r\n",
                                  old.c_str(), cable.GetCableName());
                    DisplayMessage(context, text.data());
                    usb->SetPortName(cable.GetCableName());
                    fnSetUSBPhysicalPort(cable.GetCableName());
                    view.GetDocument().SetModifiedFlag(true);
                    view.UpdateModifiedState();
                }
                break;
            }
        }
        const std::string name = usb->GetPortName();
        if (name != fnGetUsbLink()) {
            if (fnGetUSBSupport())
                fnDisableUSBSupport();
            const std::string engine = fnGetUsbLink();
            const bool ez = type == kCableUsb && HasName(name, "EzUSB-") && HasName(engine, "EzUSB-");
            const bool ft = type == kCableUsb2 && HasName(name, "FTUSB-") && HasName(engine, "FTUSB-");
            if (ez || ft) {
                fnSetUsbLink(name.c_str());
                WritePortCableSetting(context, kKeyPort, name);
            }
        }
    }
    view.m_bPROGConnected = usb->IsPROGConnect();
    view.m_bDONEConnected = usb->IsDONEConnect();
    view.m_bINITConnected = usb->IsINITConnect();
    WritePortCableSetting(context, kKeyProgConnected, TrueFalse(usb->IsPROGConnect()));
    WritePortCableSetting(context, kKeyDoneConnected, TrueFalse(usb->IsDONEConnect()));
    WritePortCableSetting(context, kKeyInitConnected, TrueFalse(usb->IsINITConnect()));
}

void SetParallelPorts(const chainview::CMyListView& view, int keyAttach, const std::string& type, int tckDelay)
{
    fnSetOutputPort(view.m_wPortAddress);
    fnSetInputPort(view.m_wPortStatusAddress);
    fnSetKeyAttach(keyAttach);
    fnSetCable(type.c_str());
    fnSetTCKDelay(tckDelay);
}

void SwitchPortMode(tarkon::ShellContext& context, const chainview::CMyListView& view)
{
    const std::string wanted = ReadPortCableSetting(context, kKeyLptMode);
    if (wanted.empty())
        return;
    std::vector<char> current(64, '\0');
    fnReadRegInit(current.data());
    if (wanted == current.data())
        return;
    std::vector<char> text(512 + wanted.size() + std::string(current.data()).size());
    std::snprintf(text.data(), text.size(),
                  "The default LPT port mode at address %#.2x is \"%s\" mode.\r\nChanged it to \"%s\" mode.\r\n",
                  view.m_wPortAddress, current.data(), wanted.c_str());
    WriteLogMessage(context, text.data());
    if (fnSetPort(false) != 0) {
        std::snprintf(text.data(), text.size(),
                      "\r\nSetting the LPT port address %#.2x to \"SPP\" mode Unsuccessful.\r\nRestored LPT port to "
                      "it's original mode setting.\r\n\r\nWe recommend that the parallel port be set to \"ECP\" mode "
                      "in the system BIOS.\r\nTo change the BIOS setting, contact your system administrator or refer "
                      "to your PC's users manual.\r\n\r\n",
                      view.m_wPortAddress);
    } else {
        std::snprintf(text.data(), text.size(),
                      "\r\nSetting the LPT port address %#.2x mode to \"SPP\" mode successful.\r\n",
                      view.m_wPortAddress);
    }
    WriteLogMessage(context, text.data());
    fnSetReadRegInit(ReadFlagSetting(context, kKeyRestoreLptMode));
}

void SetProjectPinImage(const chainview::CMyListView& view)
{
    if (!view.m_pProject)
        return;
    if (view.m_bDONEConnected)
        SetBit(kPinTrst, 1);
    if (view.m_bPROGConnected)
        SetBit(kPinQoren, 1);
    const XcfProjectOption* options = view.m_pProject->GetOptions();
    for (int i = 0; i < options->GetPinCount(); ++i) {
        const std::string name = options->GetPinName(i) ? options->GetPinName(i) : "";
        const eSignal state = options->GetPinState(i);
        if (state == ABSENT)
            continue;
        if (name == "QOREN")
            SetBit(kPinQoren, static_cast<unsigned char>(state));
        else if (name == "TRST")
            SetBit(kPinTrst, static_cast<unsigned char>(state));
    }
    for (int i = 0; i < options->GetPinCount(); ++i) {
        const std::string name = options->GetPinName(i) ? options->GetPinName(i) : "";
        const auto state = static_cast<unsigned char>(options->GetPinState(i));
        if (name == "TMS")
            SetBit(kPinTms, state);
        else if (name == "TCK")
            SetBit(kPinTck, state);
        else if (name == "TDI")
            SetBit(kPinTdi, state);
    }
}

// Another process holds the cable: the user gave up waiting, or the wait
// ran out. Either way the run does not go on.
int CableLockFailed(tarkon::ShellContext& context, int result, CableRunState& run)
{
    run.cableHeld = true;
    if (result == kCableWaitCancelled) {
        DisplayMessage(context, kTextAborted);
        tarkon::NoteRunEnding(context, kTextAborted);
        run.g_nRunStatus = tarkon::RunStopped() ? kRunStopped : kRunWaitCancelled;
        return 0;
    }
    Both(context, kTextCableHeld);
    run.g_nRunStatus = kRunNoCable;
    return 0;
}

// The parallel check of a BRENVOK-wired cable. A base that reaches no port
// of this computer answers as no cable, without touching any port.
int CheckParallelCable(tarkon::ShellContext& context, chainview::CMyListView& view, CInterface& cable,
                       const std::string& portText, CableRunState& run)
{
    const int result = IsMappedParallelPort(view.m_wPortAddress) ? cable.Check_Cable_Power() : kCableMissing;
    switch (result) {
    case kCableWaitCancelled:
    case kCableLockTimeout:
        return CableLockFailed(context, result, run);
    case kCableDriverFailed:
        if (!boolIsNT_System())
            return 1;
        Both(context, TextParallelDriver());
        run.g_nRunStatus = kRunDriverFailed;
        return kCableDriverFailed;
    case kCableMissing:
        Both(context, ParallelNotDetectedText(view.m_wPortAddress, portText));
        run.g_nRunStatus = kRunNoCable;
        return kCableMissing;
    case kCablePowerOff:
        Both(context, ParallelPowerOffText(view.m_wPortAddress, portText));
        run.g_nRunStatus = kRunNoPower;
        return kCablePowerOff;
    default:
        return 1;
    }
}

int CheckPelmorCable(tarkon::ShellContext& context, CInterface& cable, CableRunState& run)
{
    const int result = cable.PelmorCheckPort();
    if (result == kCableWaitCancelled || result == kCableLockTimeout)
        return CableLockFailed(context, result, run);
    if (!boolIsNT_System() || result == 0)
        return 1;
    if (result == kCableDriverFailed) {
        Both(context, TextParallelDriver());
        run.g_nRunStatus = kRunDriverFailed;
        return kCableDriverFailed;
    }
    Both(context, cablelink::TextPelmorNotDetected());
    run.g_nRunStatus = kRunNoCable;
    return result;
}

int OpenSerialCable(tarkon::ShellContext& context, chainview::CMyListView& view, CableRunState& run)
{
    view.m_nBaudRate = ReadBaudRateSetting(context);
    BS_JTAG serial;
    const std::string& port = view.m_strComPort;
    std::vector<char> text(port.size() + 2048);
    if (serial.init_cable(port.c_str(), view.m_nBaudRate) < 0) {
        std::snprintf(text.data(), text.size(), "\r\nqorDOWNLOAD cable failed to communicate on %s\r\n%s\r\n",
                      port.c_str(), serial.message() ? serial.message() : "");
        Both(context, text.data());
        run.g_nRunStatus = kRunNoCable;
        return 0;
    }
    std::snprintf(text.data(), text.size(), "\r\n%s\r\nSetting baud rate to %d on %s.\r\n",
                  serial.message() ? serial.message() : "", view.m_nBaudRate, port.c_str());
    DisplayMessage(context, text.data());
    return 1;
}

int OpenUsbCable(tarkon::ShellContext& context, chainview::CMyListView& view, const std::string& type,
                 CableRunState& run)
{
    fnSetOutputPort(0);
    fnSetInputPort(0);
    fnSetKeyAttach(0);
    fnSetTCKDelay(run.tckDelay);
    fnSetCable(type.c_str());
    const bool keepOpen = (view.m_bQORENConnected || view.m_bPROGConnected || view.m_bTRSTConnected) &&
                          fnGetUSBSupport();
    if (keepOpen)
        return 1;
    std::string name = fnGetUsbLink();
    switch (const int result = cablelink::EnableUsbCable(context.g_strStartDir.c_str(), name)) {
    case kCableWaitCancelled:
    case kCableLockTimeout:
        return CableLockFailed(context, result, run);
    case kCableLibraryFailed:
        Both(context, type == kCableUsb2 ? TextFtdiOpen() : TextUsbDriver());
        run.g_nRunStatus = kRunNoCable;
        return kCableLibraryFailed;
    case kCablePowerOff:
        Both(context, kTextUsbPowerOff);
        run.g_nRunStatus = kRunNoCable;
        return kCablePowerOff;
    default:
        return 1;
    }
}

int CheckCpuCable(tarkon::ShellContext& context, chainview::CMyListView& view, const std::string& type)
{
    fnSetCable(type.c_str());
    fnSendroSetProcessMode(true);
    fnEnableCPUSupport();
    if (!fnSendroCableDetect(static_cast<short>(view.m_wPortAddress))) {
        std::vector<char> text(128);
        std::snprintf(text.data(), text.size(), "CPU Cable not detected on Parallel Port address 0x0%X.\r\n",
                      view.m_wPortAddress);
        DisplayMessageBox(context, text.data());
        DisplayMessage(context, text.data());
        return 0;
    }
    if (!fnSendroVCCDetect(0)) {
        const char* text = "Cable detected on parallel port\r\nbut the board power is not ON.\r\n";
        DisplayMessageBox(context, text);
        DisplayMessage(context, text);
        return 0;
    }
    return 1;
}

} // namespace

int InitCable(tarkon::ShellContext& context, chainview::CMyListView& view, CableRunState& run)
{
    run.cableHeld = false;
    const std::string portText = ReadPortCableSetting(context, kKeyPort);
    const PortSetting port = ParsePortSetting(portText);
    if (port.kind == PortSetting::kParallel) {
        view.m_wPortAddress = port.output;
        view.m_wPortStatusAddress = port.input;
    } else if (port.kind == PortSetting::kSerial) {
        view.m_strComPort = port.comPort;
    } else {
        fnSetUsbLink(port.usbName.c_str());
    }
    view.m_strCableType = ReadCableSetting(context);
    const std::string type = view.m_strCableType;

    if (type == kCableUsb || type == kCableUsb2) {
        if (type == kCableUsb)
            fnSearchUSBCables();
        else
            fnSearchFTUsbLink("FTUSB-0");
        fnSetCable(type.c_str());
        ReconcileUsbCable(context, view, run);
    }

    auto cable = std::make_unique<CInterface>();
    cable->SetFirmwareDirectory(context.g_strStartDir);
    const int os = cable->Check_Operating_System();
    if (os == kCableOsUnknown) {
        Both(context, kTextOsUnknown);
        run.g_nRunStatus = kRunNoCable;
        return kCableOsUnknown;
    }
    fnSetOS(os != 0);

    if (!context.g_strLogFileName.empty()) {
        const bool quiet = run.g_bMonitorConnection && run.m_bMonitorArmed;
        fnSetLogFileName(quiet ? "" : context.g_strLogFileName.c_str());
    }

    const std::string wired = WiredCableType(type);
    if (wired == kCableBrenvok) {
        cable->SetPortAddresses(view.m_wPortAddress, view.m_wPortStatusAddress);
        SetParallelPorts(view, 0, type, run.tckDelay);
        SwitchPortMode(context, view);
        SetProjectPinImage(view);
        return CheckParallelCable(context, view, *cable, portText, run);
    }
    if (wired == kCablePelmor) {
        cable->SetPortAddresses(view.m_wPortAddress, view.m_wPortStatusAddress);
        SetParallelPorts(view, run.m_nKeyAttach, type, run.tckDelay);
        return CheckPelmorCable(context, *cable, run);
    }
    if (type == kCableNarvSerial)
        return OpenSerialCable(context, view, run);
    if (type == kCableUsb || type == kCableUsb2)
        return OpenUsbCable(context, view, type, run);
    if (type == kCableCpuParallel)
        return CheckCpuCable(context, view, type);
    // A cable that nothing here can start is no cable: say so rather than
    // report a ready cable.
    Both(context, FormatText(kTextUnknownCable, type));
    run.g_nRunStatus = kRunNoCable;
    return 0;
}

void DriveLinePins(const XcfProjectOption& options)
{
    for (int i = 0; i < options.GetPinCount(); ++i) {
        const std::string name = options.GetPinName(i) ? options.GetPinName(i) : "";
        const eSignal state = options.GetPinState(i);
        if (name == "TMS")
            jtagSetTMS(state);
        else if (name == "TCK")
            jtagSetTCK(state);
        else if (name == "TDI")
            jtagSetTDI(state);
        else if (name == "TDO")
            jtagSetTDO(state);
    }
}

void SetCablePins(chainview::CMyListView& view)
{
    XcfProject* project = view.m_pProject;
    if (!project)
        return;
    const XcfProjectOption* options = project->GetOptions();
    auto driveNamed = [options](const char* pin, void (*drive)(eSignal)) {
        for (int i = 0; i < options->GetPinCount(); ++i) {
            const char* name = options->GetPinName(i);
            if (name && std::string(name) == pin && options->GetPinState(i) != ABSENT)
                drive(options->GetPinState(i));
        }
    };
    for (uint16_t c = 0; c < project->GetChainCount(); ++c) {
        const XcfChain* chain = project->GetChain(c);
        const bool zev = chain && chain->GetComm() && std::string(chain->GetComm()) == "ZEV";
        if (zev)
            jtagSetQorEN(HIGH);
        else
            driveNamed("QOREN", jtagSetQorEN);
        driveNamed("TRST", jtagSetTRST);
    }
    DriveLinePins(*options);
    for (int i = 0; i < options->GetPinCount(); ++i)
        if (options->GetPinName(i) && std::string(options->GetPinName(i)) == "CableEN")
            jtagSetCableEN(LOW);
    fnSetBufferAcess();
    fnDisableNTDriver();
}

} // namespace dialogs
