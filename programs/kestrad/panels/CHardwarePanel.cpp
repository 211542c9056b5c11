/*
 * Finds and readies the Kestrad programmer behind a cable, and shows the result in lamps and a
 * status text. A choice of cable or port goes through SaveCableSettings into the stored settings;
 * InitCable reads them back and lets StartCable bring up that cable. ConnectProgrammer then runs
 * ReadySequence, which looks for the unit, sends it m_setting and lights the lamps. The global
 * USE_KESTRAD_PROGRAMMER carries the outcome to other code, and m_bApplied remembers that a
 * setting was already tried. A handler that changes the choice must save it before InitCable, or
 * the previous choice is started.
 */
#include "programs/kestrad/panels/CHardwarePanel.h"

#include "base/Blanks.h"
#include "base/TextFormat.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/CableSetting.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace {

// The setting for no device. ReadySequence does not send it to a unit, while ReleaseProgrammer and
// ShutdownProgrammer send it to clear the one in place.
constexpr const char* kNoSetting = "00000000";
constexpr int kVccOff = 0;
constexpr int kVccSwitchOn = 1;
constexpr int kVccSettingOn = 4;
// These codes are compared with what the CInterface and cablelink calls return, so they must stay
// equal to the values used there.
constexpr int kAbortedByUser = -63;
constexpr int kCableHeld = kCableLockTimeout;
constexpr int kNoCable = -5;
constexpr int kNoPower = -6;
constexpr int kNtDriver = -56;
constexpr int kOsUnknown = -57;
constexpr int kUsbDriver = -78;
constexpr const char* kTextOldCable = "\r\nqorDOWNLOAD Cable Version 2.0 or above is needed to process.\r\n";

} // namespace

CHardwarePanel::CHardwarePanel(tarkon::ShellContext& context) : m_context(context) {}

// Defined here, where CInterface.h is included, because the unique_ptr m_pInterface needs the
// complete type to delete it.
CHardwarePanel::~CHardwarePanel() = default;

void CHardwarePanel::Report(const std::string& text)
{
    DisplayMessage(m_context, text);
}

void CHardwarePanel::Box(const std::string& text)
{
    DisplayMessageBox(m_context, text);
}

void CHardwarePanel::Grey(Led led)
{
    m_leds[static_cast<int>(led)].state = LedState::kGrey;
}

// Leaves the power lamp alone, so ShowState can change the text while a unit that was found keeps
// its green power lamp.
void CHardwarePanel::GreyVoltagesVccStatus()
{
    for (Led led : {Led::k1V8, Led::k2V5, Led::k3V3, Led::k5V0, Led::kVccOn, Led::kStatus})
        Grey(led);
}

void CHardwarePanel::GreyAll()
{
    GreyVoltagesVccStatus();
    Grey(Led::kPowerReady);
}

const std::vector<std::string>& CHardwarePanel::CableEntries()
{
    static const std::vector<std::string> kCables = {"BRENVOK", "PELMOR", "USB", "SIM"};
    return kCables;
}

namespace kestrad {

// SelectedPortPair recognises this list by its size and first entry and maps it by index, so a
// change of entries or order must be made in both places.
void FillParallelPorts(ListState& ports)
{
    ports.entries = {"0x03BC", "0x0378", "0x0278"};
    ports.selected = -1;
}

// Tries the sixteen names EzUSB-0 to EzUSB-15 and lists those for which the search returns 0. With
// none found, EzUSB-0 is listed anyway, so the list is not empty and index 0 is valid.
void FillUsbPorts(ListState& ports)
{
    ports.entries.clear();
    for (int n = 0; n < 16; ++n) {
        const std::string name = "EzUSB-" + std::to_string(n);
        if (fnSearchUsbLink(name.c_str()) == 0)
            ports.entries.push_back(name);
    }
    if (ports.entries.empty())
        ports.entries.push_back("EzUSB-0");
    ports.selected = 0;
}

// Turns the selected parallel port into its address pair, the input being one above the output:
// index 1 gives 0x0378 and 0x0379. With nothing selected the pair is 0 and 1. For another list,
// such as the USB links, it returns false and leaves both arguments untouched.
bool SelectedPortPair(const ListState& ports, uint16_t& output, uint16_t& input)
{
    static const uint16_t kPorts[] = {0x03BC, 0x0378, 0x0278};
    if (ports.entries.size() != 3 || ports.entries[0] != "0x03BC")
        return false;
    if (ports.selected >= 0 && ports.selected < 3) {
        output = kPorts[ports.selected];
        input = static_cast<uint16_t>(output + 1);
    } else {
        output = 0;
        input = 1;
    }
    return true;
}

} // namespace kestrad

void CHardwarePanel::FillParallelPorts()
{
    kestrad::FillParallelPorts(m_ports);
}

void CHardwarePanel::FillUsbPorts()
{
    kestrad::FillUsbPorts(m_ports);
}

// With USB links in the list the member addresses stay as they were and are passed on again.
void CHardwarePanel::TakeSelectedPort()
{
    kestrad::SelectedPortPair(m_ports, m_nOutPort, m_nInPort);
    if (m_pInterface)
        m_pInterface->SetPortAddresses(m_nOutPort, m_nInPort);
}

void CHardwarePanel::SelectPortOf(uint16_t output)
{
    // Four digits with leading zeros match the spelling of the list entries: 0x378 becomes 0x0378.
    m_ports.Select(base::FormatText("0x%04X", unsigned{output}));
}

// Fills both lists from the stored settings, with 0x0378 and BRENVOK where nothing is stored, and
// creates the interface. No cable is started here; an unknown operating system just brings up a
// box.
void CHardwarePanel::OnInitDialog()
{
    FillParallelPorts();
    const std::string port = dialogs::ReadPortCableSetting(m_context, dialogs::kKeyPort);
    m_strPort = port.empty() ? "0x0378" : port;
    m_ports.Select(m_strPort);
    const std::string cable = dialogs::ReadPortCableSetting(m_context, dialogs::kKeyCable);
    m_strCable = cable.empty() ? "BRENVOK" : cable;
    m_cables.entries = CableEntries();
    m_cables.Select(m_strCable);
    if (m_strCable == "USB") {
        // The port list was filled with parallel addresses above, so for USB it is replaced before
        // the stored link is selected. If that leaves nothing selected, the first entry is taken.
        FillUsbPorts();
        if (port.find("EzUSB-") != std::string::npos)
            m_ports.Select(port);
        if (m_ports.selected < 0)
            m_ports.selected = 0;
    }
    m_pInterface = std::make_unique<CInterface>();
    fnSetInitialPin();
    if (m_pInterface->Check_Operating_System() == kOsUnknown)
        Box(cablelink::kTextOsUnknown);
}

namespace kestrad {

namespace {

// Builds the failure that StartCable hands back. The caller shows the text, in a box too if asked,
// and notes the ending unless it is empty.
CableStartFailure Stop(int rc, std::string text, bool box = false, bool usb = false, std::string ending = {},
                       bool allLines = false)
{
    return CableStartFailure{rc, std::move(text), box, usb, std::move(ending), allLines};
}

// The wait for a cable that another program holds, given up by the user or
// past its limit: the cable is not this program's to drive, whatever the
// caller asked.
std::optional<CableStartFailure> LockFailure(int rc)
{
    if (rc == kAbortedByUser)
        return Stop(rc, "\r\n\tProcess aborted by user.\r\n", false, false, "Process aborted by user.");
    if (rc == kCableHeld)
        return Stop(rc, cablelink::kTextCableHeld, false, false, cablelink::kTextCableHeld);
    return std::nullopt;
}

} // namespace

// Sets up the cable library for one cable and checks the cable; nullopt means that the caller may
// go on. With stopOnFailure false, a missing driver, cable or power on a parallel cable does not
// count as a failure, but a user abort or a cable held by another program still does. The function
// shows nothing itself: texts come back in the failure, and InitCable decides what is told.
std::optional<CableStartFailure> StartCable(tarkon::ShellContext& context, CInterface& cable, uint16_t output,
                                            uint16_t input, const std::string& cableName,
                                            const std::string& portText, bool stopOnFailure)
{
    cable.SetFirmwareDirectory(context.g_strStartDir);
    const int os = cable.Check_Operating_System();
    if (os == kOsUnknown && stopOnFailure)
        return Stop(kOsUnknown, std::string("\r\n\t") + cablelink::kTextOsUnknown, true);
    fnSetOS(os != 0);
    if (!context.g_strLogFileName.empty())
        fnSetLogFileName(context.g_strLogFileName.c_str());

    // The simulated board hangs on the port as the cable its board names.
    const std::string wired = cablelink::WiredCableType(cableName);
    if (wired == "BRENVOK") {
        cable.SetPortAddresses(output, input);
        fnSetOutputPort(output);
        fnSetInputPort(input);
        fnSetKeyAttach(0);
        // The library gets the chosen name and not the wired one, so a SIM cable that takes this
        // branch is still set as SIM.
        fnSetCable(cableName.c_str());
        const int rc = cable.Check_Cable_Power();
        // Asked before stopOnFailure is looked at, since these two outcomes end the start in
        // either case.
        if (std::optional<CableStartFailure> held = LockFailure(rc))
            return held;
        // The cable's word is what ended a run that needed it.
        if (stopOnFailure) {
            if (rc == kNtDriver)
                return Stop(rc, cablelink::TextParallelDriver(), true, false, cablelink::TextParallelDriver());
            if (rc == kNoCable) {
                const std::string why = "\r\n\t" + cablelink::ParallelNotDetectedText(output, portText);
                return Stop(rc, why, false, false, why);
            }
            if (rc == kNoPower) {
                const std::string why =
                    base::FormatText("\r\n\tqorDOWNLOAD cable detected on parallel port address 0x%04X.\r\n"
                                     "However, the Kestrad's power is not turned ON.\r\n",
                                     unsigned{output});
                // This text runs over two lines, so the last flag has InitCable note the ending
                // with kAll and not with kFirst.
                return Stop(rc, why, false, false, why, true);
            }
        }
        fnSetOutputPort(output);
        fnSetInputPort(input);
        fnSetCable(cableName.c_str());
        return std::nullopt;
    }
    if (wired == "PELMOR") {
        cable.SetPortAddresses(output, input);
        fnSetCable(cableName.c_str());
        const int rc = cable.PelmorCheckPort();
        if (std::optional<CableStartFailure> held = LockFailure(rc))
            return held;
        if (rc == kNtDriver && stopOnFailure)
            return Stop(kNtDriver, cablelink::TextParallelDriver(), true);
        fnSetOutputPort(output);
        fnSetInputPort(input);
        return std::nullopt;
    }
    if (cableName == "USB") {
        // USB uses no parallel port, so the addresses are set to 0 and none from an earlier
        // parallel cable stays in force.
        cable.SetPortAddresses(0, 0);
        fnSetOutputPort(0);
        fnSetInputPort(0);
        fnSetKeyAttach(0);
        fnSetCable("USB");
        const cablelink::PortSetting port = cablelink::ParsePortSetting(portText);
        // A port text that names no USB link, such as 0x0378 left from a parallel cable, falls
        // back to EzUSB-0.
        std::string name = port.kind == cablelink::PortSetting::kUsb ? port.usbName : std::string("EzUSB-0");
        const int rc = cablelink::EnableUsbCable(context.g_strStartDir.c_str(), name);
        if (rc == kCableHeld)
            return LockFailure(rc);
        // These failures are returned whatever stopOnFailure says, unlike their parallel
        // counterparts.
        if (rc == kAbortedByUser || rc == kUsbDriver || rc == kNoPower) {
            const std::string why = rc == kAbortedByUser ? "\r\n\tProcess aborted by user.\r\n"
                                    : rc == kUsbDriver   ? cablelink::TextUsbDriver()
                                                         : "qorDOWNLOAD cable detected on USB Port.\r\nHowever, the "
                                                           "Kestrad's power is not turned ON.\r\n";
            return Stop(rc, why, false, true, why, rc == kNoPower);
        }
    }
    return std::nullopt;
}

// Tries just EzUSB-0 and returns the plain result code, 0 meaning that the link is up.
// OnAutoDetect uses it to decide whether to search the parallel ports instead.
int EnableFirstUsbCable(tarkon::ShellContext& context, CInterface& cable)
{
    cable.SetPortAddresses(0, 0);
    fnSetOutputPort(0);
    fnSetInputPort(0);
    fnSetKeyAttach(0);
    fnSetCable("USB");
    fnSetUsbLink("EzUSB-0");
    std::string name = "EzUSB-0";
    return cablelink::EnableUsbCable(context.g_strStartDir.c_str(), name);
}

} // namespace kestrad

// Starts the cable named in the stored settings, not the one selected in the lists, and returns 1
// when it is ready and 0 when not. It creates the interface if there is none, so a caller that
// must not bring one to life has to test m_pInterface first.
int CHardwarePanel::InitCable(bool showMessages)
{
    const cablelink::PortSetting port =
        cablelink::ParsePortSetting(dialogs::ReadPortCableSetting(m_context, dialogs::kKeyPort));
    if (port.kind == cablelink::PortSetting::kUsb)
        fnSetUsbLink(port.usbName.c_str());
    else {
        m_nOutPort = port.output;
        m_nInPort = port.input;
    }
    const std::string cable = dialogs::ReadPortCableSetting(m_context, dialogs::kKeyCable);
    m_strCable = cable.empty() ? "BRENVOK" : cable;
    if (!m_pInterface)
        m_pInterface = std::make_unique<CInterface>();
    // The text used in messages: the link name for USB, otherwise the port as the panel last
    // stored it.
    const std::string portText = port.kind == cablelink::PortSetting::kUsb ? port.usbName : m_strPort;
    const std::optional<kestrad::CableStartFailure> failure =
        kestrad::StartCable(m_context, *m_pInterface, m_nOutPort, m_nInPort, m_strCable, portText, showMessages);
    if (!failure) {
        // The unit needs a parallel cable of version 2.0 or later.
        if (showMessages && cablelink::WiredCableType(m_strCable) == "BRENVOK" && m_pInterface->OldCable()) {
            Report(kTextOldCable);
            tarkon::NoteRunEnding(m_context, kTextOldCable, tarkon::EndingLines::kFirst);
            return 0;
        }
        return 1;
    }
    // The user answered the wait box: its end is told whatever was asked.
    if (showMessages || failure->rc == kAbortedByUser || failure->rc == kCableHeld) {
        // An unknown operating system is reported first and boxed afterwards; the other boxed
        // failures show the box first.
        if (failure->box && failure->rc != kOsUnknown)
            Box(failure->text);
        Report(failure->text);
        if (failure->rc == kOsUnknown)
            Box(failure->text);
        if (!failure->ending.empty())
            tarkon::NoteRunEnding(m_context, failure->ending,
                                  failure->allLines ? tarkon::EndingLines::kAll : tarkon::EndingLines::kFirst);
    }
    return 0;
}

// Besides setting the text, this greys the voltage, Vcc and status lamps and clears
// USE_KESTRAD_PROGRAMMER. Callers therefore light the status lamp after it; lit before, the lamp
// would go grey again.
void CHardwarePanel::ShowState(const std::string& text)
{
    GreyVoltagesVccStatus();
    m_strStatus = text;
    USE_KESTRAD_PROGRAMMER = 0;
    Report("\r\nKestrad Programmer: " + text + "\r\n");
}

// Looks for the unit, sends it m_setting and shows the outcome. The interface must exist and its
// cable must be set up. False is returned just for a unit that was found while m_setting is all
// zeros; a unit that is not found, or that fails the data shift, is shown on the panel but still
// gives true.
bool CHardwarePanel::ReadySequence()
{
    m_pInterface->SwitchKestradVcc(kVccOff);
    const int found = m_pInterface->AutodetectKestrad();
    if (found > 0) {
        USE_KESTRAD_PROGRAMMER = 1;
        Light(Led::kPowerReady, LedColour::kGreen);
        // The unit answers, but there is nothing to send. The power lamp stays green, since
        // ShowState does not touch it, and the supply is already off from the first step.
        if (m_setting == kNoSetting) {
            ShowState("Device Not available");
            Light(Led::kStatus, LedColour::kRed);
            USE_KESTRAD_PROGRAMMER = 0;
            return false;
        }
        m_pInterface->SwitchKestradVcc(kVccOff);
        const int rc = m_pInterface->CommandKestrad(m_setting.c_str());
        if (rc != 0) {
            fnReSetQORPin();
            const std::string text = "\r\n\tKestrad Data Shift Error [" + std::to_string(rc) + "]";
            Report(text);
            Box(text);
            ShowState("Not available");
            Light(Led::kStatus, LedColour::kRed);
            USE_KESTRAD_PROGRAMMER = 0;
        } else {
            static const Led kVoltage[] = {Led::k1V8, Led::k2V5, Led::k3V3, Led::k5V0};
            // The third and fourth digits are read as a two-bit index, so both must be 0 or 1. For
            // 00101100 it is 1 * 2 + 0 = 2, the 3V3 lamp.
            Light(kVoltage[(m_setting[2] - '0') * 2 + (m_setting[3] - '0')], LedColour::kGreen);
            USE_KESTRAD_PROGRAMMER = 1;
            m_pInterface->SwitchKestradVcc(kVccOff);
            m_pInterface->SwitchKestradVcc(kVccSettingOn);
            Light(Led::kVccOn, LedColour::kRed);
            Light(Led::kStatus, LedColour::kGreen);
            // Set directly, because ShowState would grey the lamps just lit and clear the flag
            // just set.
            m_strStatus = "Ready";
            m_bTimer = true;
            Report("\r\nKestrad Programmer: Ready\r\n");
            m_bApplied = true;
        }
    } else {
        fnReSetQORPin();
        USE_KESTRAD_PROGRAMMER = 0;
        ShowState("Not available");
        Light(Led::kStatus, LedColour::kRed);
        Grey(Led::kPowerReady);
    }
    // Reached after success, a shift error and a missing unit alike, so the supply does not stay
    // on. The Vcc lamp lit above goes out with it, while the voltage and status lamps stay.
    m_pInterface->SwitchKestradVcc(kVccOff);
    fnDisableNTDriver();
    Grey(Led::kVccOn);
    return true;
}

// Clears the flag and all lamps before asking the unit, so nothing from an earlier one remains.
// Returns -1 for an unknown operating system or when ReadySequence gives false. The interface must
// exist.
int CHardwarePanel::ConnectProgrammer()
{
    m_pInterface->SetPortAddresses(m_nOutPort, m_nInPort);
    USE_KESTRAD_PROGRAMMER = 0;
    GreyAll();
    if (m_pInterface->Check_Operating_System() == kOsUnknown) {
        Report(std::string("\r\n\t") + cablelink::kTextOsUnknown);
        Box(std::string("\r\n\t") + cablelink::kTextOsUnknown);
        ShowState("Connection Error");
        Light(Led::kStatus, LedColour::kRed);
        return -1;
    }
    if (!m_context.g_strLogFileName.empty())
        fnSetLogFileName(m_context.g_strLogFileName.c_str());
    // The cable came ready from InitCable; the unit behind it is asked,
    // whichever cable it hangs on.
    return ReadySequence() ? 0 : -1;
}

// Does nothing when the same setting was already applied. To try the same setting again, for
// instance on another port, m_bApplied has to be cleared first, as OnSelChangePort does.
void CHardwarePanel::DetectProgrammer(const std::string& setting, bool showMessages)
{
    if (m_bApplied && m_setting == setting)
        return;
    // Marked before the attempt, so a failed one is not repeated by the next call with the same
    // setting.
    m_bApplied = true;
    m_strStatus.clear();
    m_setting = setting;
    if (!m_pInterface)
        return;
    if (InitCable(showMessages) < 1) {
        ShowState("Connection Error");
        Light(Led::kStatus, LedColour::kRed);
        Grey(Led::kPowerReady);
        return;
    }
    if (ConnectProgrammer() < 0) {
        fnReSetQORPin();
        ShowState("Not available");
        Light(Led::kStatus, LedColour::kRed);
        Grey(Led::kPowerReady);
        return;
    }
    // ConnectProgrammer also returns 0 when ReadySequence found no unit, so the unit is asked once
    // more here.
    if (m_pInterface->AutodetectKestrad() > 0) {
        if (m_setting == kNoSetting)
            ShowState("Not Available");
        Light(Led::kStatus, LedColour::kRed);
        Light(Led::kPowerReady, LedColour::kGreen);
    } else {
        fnReSetQORPin();
        ShowState("Not available");
        Light(Led::kStatus, LedColour::kRed);
        Grey(Led::kPowerReady);
    }
}

// Undoes DetectProgrammer: takes over the given setting and, if the unit answers, switches its
// supply off and sends it the all-zero setting. Without an applied setting it returns at once, and
// m_setting then keeps its value.
void CHardwarePanel::ReleaseProgrammer(const std::string& setting)
{
    if (!m_bApplied)
        return;
    m_bApplied = false;
    GreyVoltagesVccStatus();
    m_strStatus = "Disabled";
    USE_KESTRAD_PROGRAMMER = 0;
    m_setting = setting;
    if (!m_pInterface)
        return;
    if (InitCable(false) < 1) {
        ShowState("Connection Error");
        Light(Led::kStatus, LedColour::kRed);
        Grey(Led::kPowerReady);
        return;
    }
    if (m_pInterface->AutodetectKestrad() > 0) {
        USE_KESTRAD_PROGRAMMER = 1;
        // The supply goes off before the setting is cleared.
        m_pInterface->SwitchKestradVcc(kVccOff);
        m_pInterface->CommandKestrad(kNoSetting);
        Light(Led::kStatus, LedColour::kRed);
        Light(Led::kPowerReady, LedColour::kGreen);
    } else {
        ShowState("Not Available");
        Light(Led::kStatus, LedColour::kRed);
        Grey(Led::kPowerReady);
    }
}

// Acts on a change alone, so repeated calls with the same value send nothing to the unit. Without
// an interface m_bVccOn is not touched either, and a later call can still switch.
void CHardwarePanel::SwitchVcc(bool on)
{
    if (!m_pInterface || on == m_bVccOn)
        return;
    m_bVccOn = on;
    if (on) {
        m_pInterface->SwitchKestradVcc(kVccSettingOn);
        m_pInterface->SwitchKestradVcc(kVccSwitchOn);
        Light(Led::kVccOn, LedColour::kRed);
    } else {
        m_pInterface->SwitchKestradVcc(kVccOff);
        Grey(Led::kVccOn);
    }
}

// Passed gives green and busy yellow; any other row gives red.
void CHardwarePanel::SetLamp(int row)
{
    const LedColour colour = row == kestrad::kLampPassed ? LedColour::kGreen
                             : row == kestrad::kLampBusy  ? LedColour::kYellow
                                                          : LedColour::kRed;
    Light(Led::kStatus, colour);
}

void CHardwarePanel::ConnectionError()
{
    ShowState("Connection Error");
    Light(Led::kStatus, LedColour::kRed);
}

// Stores the selected cable and port and passes them to the interface. InitCable reads these
// stored values, which is why the handlers call this first.
void CHardwarePanel::SaveCableSettings()
{
    std::string cable(bkit::TrimSpace(m_cables.Selected()));
    std::string port(bkit::TrimSpace(m_ports.Selected()));
    dialogs::WritePortCableSetting(m_context, dialogs::kKeyPort, port);
    dialogs::WritePortCableSetting(m_context, dialogs::kKeyCable, cable);
    m_strPort = port;
    // An empty cable choice is stored as it is, but the name in use stays.
    if (!cable.empty())
        m_strCable = cable;
    if (!m_pInterface)
        return;
    // A text other than 0x03BC or 0x0278, including a USB link name, gives 0x0378. For USB,
    // StartCable later sets the addresses to 0 again.
    m_nOutPort = port == "0x03BC" ? 0x03BC : port == "0x0278" ? 0x0278 : 0x0378;
    m_nInPort = static_cast<uint16_t>(m_nOutPort + 1);
    m_pInterface->SetPortAddresses(m_nOutPort, m_nInPort);
    fnSetCable(m_strCable.c_str());
}

namespace kestrad {

// Looks for a parallel cable and, failing that, for the unit itself. Returns 1 when the cable
// search succeeded, 2 when the unit answered on a port probed by hand, 0 when the user gave up,
// and -1 after telling that nothing usable was found.
int SearchParallelCable(tarkon::ShellContext& context, CInterface& cable)
{
    const int rc = cable.AutoDetect_Cable_Power();
    if (rc == kAbortedByUser) {
        DisplayMessageBox(context, "\r\nProcess aborted by user.\r\n");
        WriteLogMessage(context, "\r\nProcess aborted by user.\r\n");
        return 0;
    }
    if (rc != kNoCable && rc != kNoPower) {
        if (rc != 0 || !cable.OldCable())
            return 1;
        DisplayMessageBox(context, kTextOldCable);
        DisplayMessage(context, kTextOldCable);
        return -1;
    }
    const char* text = "\r\nNo qorDOWNLOAD cable detected on any parallel port.\r\n";
    // Tells a cable without power from no cable at all. Without this sign of a cable, the unit is
    // asked directly on the three ports, 0x0378 first, before the message is shown.
    if (cable.CheckPowerOn() == kNoPower) {
        text = "\r\n\tqorDOWNLOAD cable detected on parallel port.\r\nHowever, the Kestrad's power is not turned "
               "ON.\r\n";
    } else {
        static const uint16_t kOrder[] = {0x0378, 0x0278, 0x03BC};
        for (uint16_t out : kOrder) {
            cable.SetPortAddresses(out, static_cast<uint16_t>(out + 1));
            cable.CheckPort();
            cable.SwitchKestradVcc(kVccOff);
            if (cable.AutodetectKestrad() > 0)
                return 2;
        }
    }
    DisplayMessageBox(context, text);
    DisplayMessage(context, text);
    return -1;
}

} // namespace kestrad

// Sets the panel to BRENVOK on 0x0378 before searching, so both lists fit a parallel cable even if
// USB links were shown until now.
bool CHardwarePanel::ParallelSearch()
{
    m_cables.Select("BRENVOK");
    m_strCable = "BRENVOK";
    FillParallelPorts();
    m_ports.Select("0x0378");
    TakeSelectedPort();
    fnSetCable("BRENVOK");
    const int found = kestrad::SearchParallelCable(m_context, *m_pInterface);
    // Below zero is a failed search and sets the error state. Zero is the user's abort, which ends
    // the search without that state.
    if (found < 0)
        ConnectionError();
    if (found < 1)
        return false;
    if (found == 1) {
        // The search may have ended on another port than the one selected, so the list follows the
        // interface before the choice is stored.
        SelectPortOf(m_pInterface->DataPort());
        SaveCableSettings();
    }
    return true;
}

void CHardwarePanel::ShowSelectedState()
{
    // The status field shows what the last step left; the Ready sequence
    // follows.
    ReadySequence();
}

// Searches according to the selected cable: SIM and PELMOR are tried as they are, while any other
// choice tries USB first and then the parallel ports. Where a cable was found, ReadySequence asks
// for the unit behind it.
void CHardwarePanel::OnAutoDetect()
{
    if (!m_pInterface)
        return;
    TakeSelectedPort();
    USE_KESTRAD_PROGRAMMER = 0;
    GreyAll();
    if (m_pInterface->Check_Operating_System() == kOsUnknown) {
        Report(std::string("\r\n\t") + cablelink::kTextOsUnknown);
        Box(std::string("\r\n\t") + cablelink::kTextOsUnknown);
        ConnectionError();
        return;
    }
    const std::string cable = CableText();
    if (cable == "SIM") {
        // The simulated board hangs on no port to search: its unit is asked
        // where it is wired.
        if (InitCable(true) < 1) {
            ConnectionError();
            return;
        }
        ShowSelectedState();
        return;
    }
    if (cable == "PELMOR") {
        fnSetCable("PELMOR");
        if (m_pInterface->PelmorCheckPort() == kNtDriver) {
            Box(cablelink::TextParallelDriver());
            Report(cablelink::TextParallelDriver());
            ConnectionError();
            return;
        }
        SelectPortOf(m_pInterface->DataPort());
        SaveCableSettings();
        ShowSelectedState();
        return;
    }
    // Filled before the link is tried, so that the link found can be selected below. If USB fails,
    // ParallelSearch fills the list with parallel ports again.
    FillUsbPorts();
    const int rc = kestrad::EnableFirstUsbCable(m_context, *m_pInterface);
    if (rc == kAbortedByUser) {
        Report("\r\n\tProcess aborted by user.\r\n");
        return;
    }
    if (rc == 0) {
        m_cables.Select("USB");
        m_strCable = "USB";
        m_ports.Select(fnGetUsbLink());
        SaveCableSettings();
    } else if (!ParallelSearch()) {
        return;
    }
    ShowSelectedState();
}

// Stores the new port and tries the unit on it. An index outside the list leaves the selection
// alone, but the rest still runs, so OnSelChangeCable can pass on the current selection even when
// it is -1.
void CHardwarePanel::OnSelChangePort(int index)
{
    if (index >= 0 && index < static_cast<int>(m_ports.entries.size()))
        m_ports.selected = index;
    if (!m_pInterface)
        return;
    const std::string cable = CableText();
    const std::string wired = cablelink::WiredCableType(cable);
    if (cable == "USB") {
        m_pInterface->SetPortAddresses(0, 0);
        fnSetOutputPort(0);
        fnSetInputPort(0);
        fnSetKeyAttach(0);
        fnSetCable("USB");
        std::string name = m_ports.Selected();
        fnSetUsbLink(name.c_str());
        const int rc = cablelink::EnableUsbCable(m_context.g_strStartDir.c_str(), name);
        if (rc == kAbortedByUser || rc == kUsbDriver) {
            const std::string why =
                rc == kAbortedByUser ? "\r\n\tProcess aborted by user.\r\n" : cablelink::TextUsbDriver();
            Report(why);
            if (rc == kUsbDriver)
                Box(why);
            ConnectionError();
            SaveCableSettings();
            return;
        }
        SaveCableSettings();
        const std::string setting = m_setting;
        // Releasing first clears m_bApplied; otherwise DetectProgrammer would see the same setting
        // and return at once.
        ReleaseProgrammer(setting);
        DetectProgrammer(setting, false);
        return;
    }
    if (wired == "PELMOR") {
        TakeSelectedPort();
        if (m_pInterface->PelmorCheckPort() == kNtDriver) {
            Report(cablelink::TextParallelDriver());
            Box(cablelink::TextParallelDriver());
            ConnectionError();
        }
        SaveCableSettings();
        // Cleared for the same reason, here without releasing the unit.
        m_bApplied = false;
        DetectProgrammer(m_setting, false);
        return;
    }
    // Must come before InitCable, which would otherwise start the cable and port stored earlier.
    SaveCableSettings();
    if (InitCable(false) < 1) {
        ConnectionError();
        return;
    }
    if (m_pInterface->AutoDetect_Cable_Power() == kAbortedByUser) {
        Report("\r\n\tProcess aborted by user.\r\n");
        return;
    }
    // The power check above may leave the interface on another port, as ParallelSearch relies on
    // when it reads DataPort. The selected port is put back before it is checked.
    TakeSelectedPort();
    if (m_pInterface->CheckPort() != 0) {
        fnReSetQORPin();
        USE_KESTRAD_PROGRAMMER = 0;
        ShowState("Not available");
        Light(Led::kStatus, LedColour::kRed);
        Grey(Led::kPowerReady);
        return;
    }
    ReadySequence();
}

void CHardwarePanel::OnSelChangeCable(int index)
{
    if (index >= 0 && index < static_cast<int>(m_cables.entries.size()))
        m_cables.selected = index;
    // Stored first; the port handler then starts the new cable with the port that is selected now.
    SaveCableSettings();
    OnSelChangePort(m_ports.selected);
}

// Offers the ports that fit the chosen cable. Nothing is stored and the unit is not asked; that is
// left to the change handlers.
void CHardwarePanel::OnSelEndOkCable(int index)
{
    if (index >= 0 && index < static_cast<int>(m_cables.entries.size()))
        m_cables.selected = index;
    if (CableText() == "USB") {
        FillUsbPorts();
    } else {
        FillParallelPorts();
        m_ports.Select("0x0378");
    }
}

// Replaces the first four digits of the setting and keeps the rest: button 2 turns 00001100 into
// 00101100. A button outside 0 to 3 changes nothing. m_setting must hold at least four characters,
// as substr throws on a shorter one.
void CHardwarePanel::OnSelectVoltage(int button)
{
    static const char* const kPrefix[] = {"0000", "0001", "0010", "0011"};
    if (button < 0 || button > 3)
        return;
    const std::string setting = kPrefix[button] + m_setting.substr(4);
    m_setting = setting;
    if (m_pInterface) {
        if (InitCable(true) < 1) {
            ConnectionError();
            Grey(Led::kPowerReady);
        } else if (m_pInterface->AutodetectKestrad() <= 0) {
            fnReSetQORPin();
            ShowState("Not available");
            Light(Led::kStatus, LedColour::kRed);
            Grey(Led::kPowerReady);
        } else if (setting != kNoSetting) {
            Light(Led::kStatus, LedColour::kRed);
            Light(Led::kPowerReady, LedColour::kGreen);
            ConnectProgrammer();
        } else {
            ShowState("Not Available");
            Light(Led::kStatus, LedColour::kRed);
            Light(Led::kPowerReady, LedColour::kGreen);
        }
    }
    // Reached for a valid button even without an interface or a unit, because the setting has
    // changed in any case. The callback may be empty, hence the test.
    if (markModified)
        markModified();
}

bool CHardwarePanel::OnTimer() const
{
    return USE_KESTRAD_PROGRAMMER != 0;
}

// Switches the supply off and clears the unit's setting if it can still be reached, then drops the
// interface. The outer test matters, because InitCable would otherwise create a new interface just
// to shut it down.
void CHardwarePanel::ShutdownProgrammer()
{
    if (m_pInterface) {
        if (InitCable(false) > 0 && m_pInterface->AutodetectKestrad() > 0) {
            m_pInterface->SwitchKestradVcc(kVccOff);
            m_pInterface->CommandKestrad(kNoSetting);
        }
        m_pInterface.reset();
    }
    // Cleared even without an interface, so no code goes on treating the unit as ready and
    // SwitchVcc starts again from off.
    USE_KESTRAD_PROGRAMMER = 0;
    m_bVccOn = false;
}

// A name that is not in the list does not become the cable in use; m_strCable keeps its value.
void CHardwarePanel::SelectCable(const std::string& cable)
{
    m_cables.Select(cable);
    if (m_cables.selected >= 0)
        m_strCable = cable;
}

// Shows a given list of ports and does not store it or touch the cable. If the wanted port is not
// among them, the first one is selected; an empty list has no selection.
void CHardwarePanel::SetPorts(const std::vector<std::string>& ports, const std::string& selected)
{
    m_ports.entries = ports;
    m_ports.Select(selected);
    if (m_ports.selected < 0 && !ports.empty())
        m_ports.selected = 0;
}
