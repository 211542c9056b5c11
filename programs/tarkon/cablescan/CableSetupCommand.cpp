/*
 * Runs the cable setup command: it aligns the stored port and cable settings with the open
 * project, shows one of two dialogs, and carries an accepted choice back into the project.
 * PrepareCableSetup finishes before the first dialog opens, and the cable type it returns decides
 * which dialog that is. RunCableDialogs holds the loop between the dialogs and knows nothing of
 * projects; it reports an OK through callbacks. The chain window passes callbacks that update its
 * project and view, while the form without a chain window passes empty ones.
 */
#include "programs/tarkon/cablescan/CableSetupCommand.h"

#include <strings.h>

#include "base/BString.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"

namespace dialogs {

namespace {

const char* TrueFalse(int on)
{
    return on ? "TRUE" : "FALSE";
}

// A state that is neither LOW nor HIGH, such as ABSENT, writes nothing, so the level stored
// earlier stays under the key.
void WriteLevel(tarkon::ShellContext& context, const char* key, int state)
{
    if (state == LOW)
        WritePortCableSetting(context, key, "LOW");
    else if (state == HIGH)
        WritePortCableSetting(context, key, "HIGH");
}

// A project pin on or off: on adds it at the level, off deletes it.
void SetProjectPin(XcfProjectOption* options, const char* name, bool connected, int level)
{
    if (connected)
        options->AddPin(name, static_cast<eSignal>(level));
    else
        options->DeletePin(name);
}

void RefreshAndMark(chainview::CMyListView& view)
{
    view.RefreshView(view.m_strXcfFile, view.m_pProject);
    view.GetDocument().SetModifiedFlag(true);
    view.UpdateModifiedState();
}

} // namespace

std::string PrepareCableSetup(tarkon::ShellContext& context, chainview::CMyListView& view)
{
    const std::string cable = ReadCableSetting(context);
    XcfProject* project = view.m_pProject;
    // Without a project no setting is written; the stored cable type alone goes back to the
    // caller.
    if (!project)
        return cable;
    const XcfProjectOption* options = project->GetOptions();
    view.m_bTRSTConnected = options->IsTRSTConnect();
    view.m_bQORENConnected = options->IsQORENConnect();
    view.m_bPROGConnected = options->IsPROGConnect();
    view.m_bDONEConnected = options->IsDONEConnect();
    view.m_bINITConnected = options->IsINITConnect();

    const XcfUSBOption* usb = project->GetUSBOptions();
    const std::string port = usb && usb->GetPortName() ? usb->GetPortName() : "";
    // For a USB cable with a named port, the project's USB options replace the PROG, DONE and INIT
    // flags read above. TRST and QOREN keep the values of the general options.
    if ((cable == kCableUsb || cable == kCableUsb2) && !port.empty()) {
        // The project's port is stored only if its name fits the selected cable. With kCableUsb
        // selected and a project port "FTUSB-0", the stored port stays, yet the pin flags below
        // are still taken over.
        if (cable == kCableUsb ? FindSubString(port.c_str(), "EzUSB-", 0, true) >= 0
                               : FindSubString(port.c_str(), "FTUSB-", 0, true) >= 0)
            WritePortCableSetting(context, kKeyPort, port);
        view.m_bPROGConnected = usb->IsPROGConnect();
        view.m_bDONEConnected = usb->IsDONEConnect();
        view.m_bINITConnected = usb->IsINITConnect();
    }

    WritePortCableSetting(context, kKeyQorenConnected, TrueFalse(view.m_bQORENConnected));
    // The level is read for a connected pin only; otherwise the view's state and the stored level
    // both keep their former values. TRST below follows the same rule.
    if (view.m_bQORENConnected) {
        view.m_nQORENState = options->GetPinState("QOREN");
        WriteLevel(context, kKeyQorenActive, view.m_nQORENState);
    }
    WritePortCableSetting(context, kKeyTrstConnected, TrueFalse(view.m_bTRSTConnected));
    if (view.m_bTRSTConnected) {
        view.m_nTRSTState = options->GetPinState("TRST");
        WriteLevel(context, kKeyTrstActive, view.m_nTRSTState);
    }
    WritePortCableSetting(context, kKeyProgConnected, TrueFalse(view.m_bPROGConnected));
    WritePortCableSetting(context, kKeyInitConnected, TrueFalse(view.m_bINITConnected));
    WritePortCableSetting(context, kKeyDoneConnected, TrueFalse(view.m_bDONEConnected));
    return cable;
}

void ApplyCableSetup(chainview::CMyListView& view, const tarkon::CableSetupChoice& choice)
{
    XcfProject* project = view.m_pProject;
    if (!project)
        return;
    view.m_bTRSTConnected = choice.trstConnected;
    view.m_bQORENConnected = choice.qorenConnected;
    view.m_bPROGConnected = choice.progConnected;
    view.m_bDONEConnected = choice.doneConnected;
    view.m_bINITConnected = choice.initConnected;

    XcfProjectOption* options = project->GetOptions();
    SetProjectPin(options, "TRST", choice.trstConnected, choice.trstHigh ? HIGH : LOW);
    // The view shows ABSENT for a pin that was just deleted from the project, so pin and state
    // have to change together. An unconnected TRST ignores trstHigh.
    view.m_nTRSTState = choice.trstConnected ? (choice.trstHigh ? HIGH : LOW) : ABSENT;
    SetProjectPin(options, "QOREN", choice.qorenConnected, choice.qorenHigh ? HIGH : LOW);
    view.m_nQORENState = choice.qorenConnected ? (choice.qorenHigh ? HIGH : LOW) : ABSENT;
    // The choice carries no level for these three pins, so a connected one is stored as HIGH.
    SetProjectPin(options, "DONE", choice.doneConnected, HIGH);
    SetProjectPin(options, "PROG", choice.progConnected, HIGH);
    SetProjectPin(options, "INIT", choice.initConnected, HIGH);

    const bool usbCable =
        strcasecmp(choice.cableType.c_str(), kCableUsb) == 0 || strcasecmp(choice.cableType.c_str(), kCableUsb2) == 0;
    XcfUSBOption* usb = project->GetUSBOptions();
    // An empty port name leaves all USB options of the project alone, flags included. An empty
    // physical port keeps just the former physical name.
    if (usbCable && usb && !choice.usbPortName.empty()) {
        usb->SetPortName(choice.usbPortName.c_str());
        if (!choice.physicalPort.empty())
            usb->SetPhysicalPortName(choice.physicalPort.c_str());
        usb->SetDONEConnect(view.m_bDONEConnected != 0);
        usb->SetPROGConnect(view.m_bPROGConnected != 0);
        usb->SetINITConnect(view.m_bINITConnected != 0);
    }
    RefreshAndMark(view);
}

void RunCableDialogs(tarkon::ShellContext& context, std::string cable,
                     const std::function<void(const tarkon::CableSetupChoice&)>& setupOk,
                     const std::function<void()>& serialOk)
{
    if (!context.ui)
        return;
    // A pass shows the setup dialog, the serial dialog, or the first followed by the second.
    // Starting with a USB cable and changing to serial in the setup dialog falls through to the
    // serial dialog; changing back there starts a new pass with the new type.
    for (;;) {
        if (cable != kCableNarvSerial) {
            tarkon::CableSetupChoice choice;
            choice.cableType = cable;
            const int ending = context.ui->RunCableSetupDialog(choice);
            if (ending == tarkon::kDialogOk) {
                if (setupOk)
                    setupOk(choice);
                return;
            }
            // Cancel has two meanings: with the type changed to serial it asks for the other
            // dialog, with any other type it is a real cancel and ends the command.
            if (ending != tarkon::kDialogCancel || choice.cableType != kCableNarvSerial)
                return;
        }
        std::string serialType = kCableNarvSerial;
        const int ending = context.ui->RunSerialPortsDialog(serialType);
        if (ending == tarkon::kDialogOk) {
            if (serialOk)
                serialOk();
            return;
        }
        // The same convention in reverse: a cancel that leaves the type serial ends the command, a
        // changed type reopens the setup dialog.
        if (ending != tarkon::kDialogCancel || serialType == kCableNarvSerial)
            return;
        cable = serialType;
    }
}

void OnCableSetup(tarkon::ShellContext& context, chainview::CMyListView& view)
{
    RunCableDialogs(
        context, PrepareCableSetup(context, view),
        [&view](const tarkon::CableSetupChoice& choice) { ApplyCableSetup(view, choice); },
        [&view] {
            // The serial dialog hands over no choice, so there is nothing to apply; an open
            // project is still refreshed and marked modified.
            if (view.m_pProject)
                RefreshAndMark(view);
        });
}

void OnCableSetup(tarkon::ShellContext& context)
{
    // The empty callbacks are tested before use in RunCableDialogs, since calling an empty
    // std::function throws.
    RunCableDialogs(context, ReadCableSetting(context), {}, {});
}

} // namespace dialogs
