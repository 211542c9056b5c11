/*
 * Brings the cable engine from the stored port and cable settings to a checked cable, for the
 * player or the signal-test dialog. StartCable settles the port pair and cable name, picks the
 * cable object, sets up the operating system and pins, and then branches by cable type to one of
 * three start functions. Each of these hands the port and cable name to the engine before it
 * probes, and turns the probe's result into a message and 0, or into 1. The CableStart passed in
 * is updated on the way, so a player that keeps it carries the port pair on to its next play.
 */
#include "programs/tarkon/cablescan/CableStartup.h"

#include <string>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace dialogs {

namespace {

bool IsPlayer(const CableStart& start)
{
    return start.variant == CableStartVariant::kPlayer;
}

// Parallel-cable failures: the player shows and logs them, the dialog logs
// them and shows a box; "aborted" stays in the player's log only.
void ReportParallel(tarkon::ShellContext& context, const CableStart& start, const std::string& text, bool aborted)
{
    if (IsPlayer(start)) {
        DisplayMessage(context, text);
        if (!aborted)
            DisplayMessageBox(context, text);
        return;
    }
    WriteLogMessage(context, text);
    DisplayMessageBox(context, text);
}

// USB failures are reported alike for the player and the dialog; only an abort skips the box.
void ReportUsb(tarkon::ShellContext& context, const std::string& text, bool aborted)
{
    DisplayMessage(context, text);
    if (!aborted)
        DisplayMessageBox(context, text);
}

int StartBrenvok(tarkon::ShellContext& context, CableStart& start, CInterface& cable, const std::string& portText)
{
    cable.SetPortAddresses(start.lptOutputPort, start.lptInputPort);
    fnSetOutputPort(start.lptOutputPort);
    fnSetInputPort(start.lptInputPort);
    fnSetKeyAttach(0);
    fnSetCable(start.cableName.c_str());
    // The starting value stands when the port is not mapped, so no probe runs and the switch
    // reports the cable as not detected.
    int result = kCableMissing;
    // A base that reaches no port of this computer has no cable on it.
    if (IsMappedParallelPort(start.lptOutputPort)) {
        // The dialog gets the full power check at each start. The player gets it with resetAtStart
        // at 1, and otherwise just the driver installation.
        const bool full = !IsPlayer(start) || start.resetAtStart == 1;
        result = full ? cable.Check_Cable_Power() : cable.NTDriverInstall();
    }
    switch (result) {
    case kCableWaitCancelled:
        ReportParallel(context, start, kTextAborted, true);
        return 0;
    case kCableLockTimeout:
        ReportParallel(context, start, kTextCableHeld, false);
        return 0;
    case kCableDriverFailed:
        // A driver failure counts only on an NT system; elsewhere the start goes on as ready.
        if (!boolIsNT_System())
            return 1;
        ReportParallel(context, start, TextParallelDriver(), false);
        return 0;
    case kCableMissing:
        ReportParallel(context, start, ParallelNotDetectedText(start.lptOutputPort, portText), false);
        return 0;
    case kCablePowerOff:
        ReportParallel(context, start, ParallelPowerOffText(start.lptOutputPort, portText), false);
        return 0;
    default:
        return 1;
    }
}

int StartPelmor(tarkon::ShellContext& context, CableStart& start, CInterface& cable)
{
    cable.SetPortAddresses(start.lptOutputPort, start.lptInputPort);
    fnSetOutputPort(start.lptOutputPort);
    fnSetInputPort(start.lptInputPort);
    // The dialog leaves the engine's key setting as it finds it; the player writes its own flag.
    if (IsPlayer(start))
        fnSetKeyAttach(start.keyPort ? 1 : 0);
    fnSetCable(start.cableName.c_str());
    // With the full check turned off, the player's cable is reported ready without a probe; the
    // engine settings above are made in either case.
    if (IsPlayer(start) && start.resetAtStart != 1)
        return 1;
    const int result = cable.PelmorCheckPort();
    if (result == kCableWaitCancelled || result == kCableLockTimeout) {
        ReportParallel(context, start, result == kCableWaitCancelled ? kTextAborted : kTextCableHeld,
                       result == kCableWaitCancelled);
        return 0;
    }
    if (result == kCableDriverFailed && boolIsNT_System()) {
        ReportParallel(context, start, TextParallelDriver(), false);
        return 0;
    }
    // Results other than a cancelled wait, a lock timeout or a driver failure on NT count as ready
    // here.
    return 1;
}

int StartUsb(tarkon::ShellContext& context, CableStart& start, CInterface& cable)
{
    // Zero addresses replace a parallel port pair left in the engine by an earlier start.
    cable.SetPortAddresses(0, 0);
    fnSetOutputPort(0);
    fnSetInputPort(0);
    fnSetKeyAttach(0);
    fnSetCable(start.cableName.c_str());
    // This is the link name that StartCable stored if the port setting named a USB port; with
    // another setting it is whatever the engine held before.
    std::string name = fnGetUsbLink();
    switch (cablelink::EnableUsbCable(context.g_strStartDir.c_str(), name)) {
    case kCableWaitCancelled:
        ReportUsb(context, kTextAborted, true);
        return 0;
    case kCableLockTimeout:
        ReportUsb(context, kTextCableHeld, false);
        return 0;
    case kCableLibraryFailed:
        ReportUsb(context, start.cableName == kCableUsb2 ? TextFtdiOpen() : TextUsbDriver(), false);
        return 0;
    case kCablePowerOff:
        ReportUsb(context, kTextUsbPowerOff, false);
        return 0;
    default:
        return 1;
    }
}

} // namespace

CableStart MakeCableStart(CableStartVariant variant)
{
    CableStart start;
    start.variant = variant;
    return start;
}

int StartCable(tarkon::ShellContext& context, CableStart& start)
{
    // The dialog forgets the pair of its last start, while the player keeps its own until the
    // setting below replaces it.
    if (!IsPlayer(start)) {
        start.lptOutputPort = 0x378;
        start.lptInputPort = 0x379;
    }
    const std::string portText = ReadPortCableSetting(context, kKeyPort);
    const PortSetting port = ParsePortSetting(portText);
    if (port.kind == PortSetting::kUsb) {
        fnSetUsbLink(port.usbName.c_str());
    } else if (port.kind == PortSetting::kParallel && !portText.empty()) {
        // An empty setting gives 0x378 and 0x379 whatever kind the parser reports. A USB setting
        // leaves the pair untouched, and so does text that is neither USB nor parallel.
        start.lptOutputPort = port.output;
        start.lptInputPort = port.input;
    } else if (portText.empty()) {
        start.lptOutputPort = 0x378;
        start.lptInputPort = 0x379;
    }
    start.cableName = ReadCableSetting(context);
    if (IsPlayer(start))
        start.keyPort = ReadFlagSetting(context, kKeyKeyPort);

    CInterface* cable = start.cable;
    if (!IsPlayer(start)) {
        // The indicator goes off before the probe, so a start that fails leaves it off.
        if (start.led)
            start.led(kLedOff);
        start.ownCable = std::make_unique<CInterface>();
        cable = start.ownCable.get();
    }
    if (!cable)
        return 0;
    cable->SetFirmwareDirectory(context.g_strStartDir);

    const int os = cable->Check_Operating_System();
    if (os == kCableOsUnknown) {
        ReportParallel(context, start, kTextOsUnknown, false);
        return 0;
    }
    fnSetOS(os != 0);
    fnSetInitialPin();

    const std::string& name = start.cableName;
    // Parallel cables are compared by the wired type, USB and the remaining ones by the stored
    // name itself.
    const std::string wired = WiredCableType(name);
    int ready = 1;
    if (wired == kCableBrenvok) {
        ready = StartBrenvok(context, start, *cable, portText);
    } else if (wired == kCablePelmor) {
        ready = StartPelmor(context, start, *cable);
    } else if (name == kCableUsb || name == kCableUsb2) {
        ready = StartUsb(context, start, *cable);
    } else if (name != kCableCpuParallel && name != kCableNarvSerial) {
        // No cable would be selected: say so rather than report one ready.
        ReportParallel(context, start, FormatText(kTextUnknownCable, name), false);
        ready = 0;
    }
    // CPU parallel and serial cables reach this point with ready still 1, as nothing is probed for
    // them.
    if (ready == 1 && !IsPlayer(start) && start.led)
        start.led(kLedOn);
    return ready;
}

int StartPlayerCable(tarkon::ShellContext& context, CableStart& player)
{
    // The variant is written into the caller's own values and stays there after the call.
    player.variant = CableStartVariant::kPlayer;
    return StartCable(context, player);
}

} // namespace dialogs
