/*
 * Keeps the cable of the part handler test in step with its two lists: the stored choice is turned
 * into a cable name and a port pair and handed to the cable object and the engine. Paths that
 * succeed finish by asking the handler for its status, either through Ready, which then resets the
 * fields, or through CheckHandler alone, which leaves the answer on show. Failures end in the
 * connection error display. The lists must hold the right selection before SaveCableSettings runs,
 * since it works out name and pair again from their texts.
 */
#include "programs/kestrad/panels/HpCable.h"

#include <optional>

#include "base/Blanks.h"
#include "base/TextFormat.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/CableSetting.h"
#include "cable/Engine.h"
#include "programs/kestrad/panels/CHardwarePanel.h"
#include "programs/kestrad/panels/HpTest.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace kestrad {

namespace {

constexpr unsigned char kReady = 0x40;
constexpr int kAbortedByUser = -63;
constexpr int kNoPower = -6;
constexpr int kNtDriver = -56;
constexpr int kOsUnknown = -57;
constexpr const char* kAborted = "\r\n\tProcess aborted by user.\r\n";

} // namespace

HpCableSetup::HpCableSetup(tarkon::ShellContext& context, CInterface& cable, HpHandler& handler, HpView& view)
    : m_context(context), m_cable(cable), m_handler(handler), m_view(view)
{
}

void HpCableSetup::Report(const std::string& text)
{
    DisplayMessage(m_context, text);
}

void HpCableSetup::Both(const std::string& text)
{
    DisplayMessageBox(m_context, text);
    DisplayMessage(m_context, text);
}

void HpCableSetup::TakeSelectedPort()
{
    // With USB names in the list the pair keeps its last values, so the cable object is simply
    // given the same addresses again.
    SelectedPortPair(m_ports, m_nOutPort, m_nInPort);
    m_cable.SetPortAddresses(m_nOutPort, m_nInPort);
}

void HpCableSetup::SelectPortOf(uint16_t output)
{
    // Four upper-case digits give the form that SaveCableSettings compares with: 0x03BC becomes
    // "0x03BC", 0x278 becomes "0x0278".
    m_ports.Select(base::FormatText("0x%04X", unsigned{output}));
}

void HpCableSetup::OnInitDialog()
{
    m_cables.entries = CHardwarePanel::CableEntries();
    const std::string cable = dialogs::ReadPortCableSetting(m_context, dialogs::kKeyCable);
    m_cables.Select(cable);
    // Without a match for the stored name the first entry is taken, so that the name copied next
    // comes from the list.
    if (m_cables.selected < 0)
        m_cables.selected = 0;
    m_strCable = m_cables.Selected();
    FillParallelPorts(m_ports);
    const std::string port = dialogs::ReadPortCableSetting(m_context, dialogs::kKeyPort);
    m_ports.Select(port);
    if (m_ports.selected < 0)
        m_ports.Select("0x0378");
    // For USB the stored port is tried a second time, because refilling the list brings new
    // entries and a selection of its own. No port pair is taken from USB names.
    if (m_strCable == "USB") {
        FillUsbPorts(m_ports);
        m_ports.Select(port);
        if (m_ports.selected < 0)
            m_ports.selected = 0;
    } else {
        TakeSelectedPort();
    }
    fnSetInitialPin();
    m_view.lastFile.clear();
    m_view.currentFile.clear();
    m_view.result = m_view.handler = m_view.program = "NA";
    m_view.flashing = false;
}

void HpCableSetup::ShowConnectionError()
{
    m_view.result = "Connection Error";
    m_view.statusLamp = HpLamp::kRed;
    m_view.handler = m_view.program = "NOT READY";
    m_view.hpLamp = m_view.pcLamp = HpLamp::kRed;
    m_view.flashing = false;
}

bool HpCableSetup::CheckHandler()
{
    m_view.hpLamp = m_view.pcLamp = HpLamp::kRed;
    // Reading the status clears the answer to the handler: the program is
    // ready for it.
    const unsigned char status = m_handler.Status();
    // The program side counts as READY whatever the handler answers; only bit 0x40 decides the
    // handler's side. A status of 0x45 gives true, 0x05 gives false with the program still READY.
    m_view.program = "READY";
    m_view.pcLamp = HpLamp::kGreen;
    if (!(status & kReady)) {
        m_view.handler = "NOT READY";
        return false;
    }
    m_view.handler = "READY";
    m_view.hpLamp = HpLamp::kGreen;
    return true;
}

// CheckHandler is called for its status read, and its result is ignored: the handler fields it
// sets are overwritten at once. The program field and the PC lamp keep the READY and green it gave
// them.
void HpCableSetup::Ready()
{
    CheckHandler();
    m_view.handler = "NA";
    m_view.hpLamp = HpLamp::kRed;
    m_view.result = "NA";
    m_view.statusLamp = HpLamp::kRed;
    m_view.flashing = true;
}

// showMessages also decides whether StartCable stops at a failure: a silent start goes on past
// operating system and port failures and can still return 1, while a USB answer ends it either
// way.
int HpCableSetup::InitCable(bool showMessages)
{
    const std::optional<CableStartFailure> failure =
        StartCable(m_context, m_cable, m_nOutPort, m_nInPort, m_strCable, m_ports.Selected(), showMessages);
    if (!failure) {
        Ready();
        return 1;
    }
    // The USB cable's answers are told with or without messages.
    if (showMessages || failure->usb) {
        const std::string text = failure->usb && failure->rc == kNoPower
                                     ? "qorDOWNLOAD cable detected on USB Port.\r\nHowever, the board power is not "
                                       "turned ON.\r\n"
                                     : failure->text;
        if (failure->box)
            DisplayMessageBox(m_context, text);
        Report(text);
    }
    // A stop by the user leaves the display as it was. Of the other failures only the USB ones
    // hand back their own code: -6 from the USB cable is returned as -6, from a parallel cable as
    // 0.
    if (failure->rc == kAbortedByUser)
        return 0;
    ShowConnectionError();
    return failure->usb ? failure->rc : 0;
}

// The start's answer is dropped, so the caller learns of a failure only from the display. A
// successful start passes through Ready and resets the result to "NA".
void HpCableSetup::PrepareRun()
{
    if (cablelink::Current().UsbOpen())
        InitCable(false);
}

void HpCableSetup::Release()
{
    // The last part's result stays shown: the cable's start would clear it.
    const std::string result = m_view.result;
    const HpLamp lamp = m_view.statusLamp;
    // Only a successful start goes through Ready, so only then is the result put back; after a
    // failure the connection error stays on show. ReleaseUsb runs in both cases.
    if (InitCable(false) == 1) {
        m_view.result = result;
        m_view.statusLamp = lamp;
    }
    m_cable.ReleaseUsb();
}

void HpCableSetup::CloseUsb()
{
    if (cablelink::Current().UsbOpen())
        fnDisableUSBSupport();
}

void HpCableSetup::SaveCableSettings()
{
    const std::string cable(bkit::TrimSpace(m_cables.Selected()));
    const std::string port(bkit::TrimSpace(m_ports.Selected()));
    dialogs::WritePortCableSetting(m_context, dialogs::kKeyPort, port);
    dialogs::WritePortCableSetting(m_context, dialogs::kKeyCable, cable);
    // With no cable selected the empty text is stored, but the engine is still given the last name
    // known.
    if (!cable.empty())
        m_strCable = cable;
    // Any text other than the two addresses tested counts as 0x0378: "EzUSB-0" gives 0x0378 and
    // 0x0379, "0x03BC" gives 0x03BC and 0x03BD.
    m_nOutPort = port == "0x03BC" ? 0x03BC : port == "0x0278" ? 0x0278 : 0x0378;
    m_nInPort = static_cast<uint16_t>(m_nOutPort + 1);
    m_cable.SetPortAddresses(m_nOutPort, m_nInPort);
    fnSetCable(m_strCable.c_str());
}

// A SIM or PELMOR choice is tried on its own. With any other choice USB is asked first and the
// parallel ports are searched only when it fails, so the list's choice between BRENVOK and USB
// does not matter and is overwritten.
void HpCableSetup::OnAutoDetect()
{
    TakeSelectedPort();
    m_view.hpLamp = HpLamp::kRed;
    m_view.pcLamp = HpLamp::kGreen;
    m_view.statusLamp = HpLamp::kRed;
    if (m_cable.Check_Operating_System() == kOsUnknown) {
        Both("\r\n\tError Detecting the Operating System.\r\n");
        ShowConnectionError();
        return;
    }
    if (!m_context.g_strLogFileName.empty())
        fnSetLogFileName(m_context.g_strLogFileName.c_str());
    const std::string cable = m_cables.Selected();
    if (cable == "SIM") {
        // The simulated board hangs on no port to search: the cable is
        // started where the board wires it.
        m_strCable = cable;
        InitCable(true);
        return;
    }
    if (cable == "PELMOR") {
        fnSetCable("PELMOR");
        if (m_cable.PelmorCheckPort() == kNtDriver) {
            Both(cablelink::TextParallelDriver());
            ShowConnectionError();
            return;
        }
        // The port the cable object holds after the check goes into the list first, because
        // SaveCableSettings reads the list and would otherwise store the earlier selection.
        SelectPortOf(m_cable.DataPort());
        m_cables.Select("PELMOR");
        SaveCableSettings();
        Ready();
        return;
    }
    const int rc = EnableFirstUsbCable(m_context, m_cable);
    if (rc == kAbortedByUser) {
        Report(kAborted);
        return;
    }
    if (rc == 0) {
        m_cable.SwitchKestradVcc(0);
        m_cable.AutodetectKestrad();
        m_cables.Select("USB");
        m_strCable = "USB";
        FillUsbPorts(m_ports);
        // The search closed the cable: it is opened again.
        std::string name = m_ports.Selected();
        cablelink::EnableUsbCable(m_context.g_strStartDir.c_str(), name);
        SaveCableSettings();
    } else {
        // List, name and port pair are all set to the parallel defaults before the search, which
        // asks the cable on its own port first, here 0x0378.
        m_cables.Select("BRENVOK");
        m_strCable = "BRENVOK";
        FillParallelPorts(m_ports);
        m_ports.Select("0x0378");
        TakeSelectedPort();
        fnSetCable("BRENVOK");
        const int found = SearchParallelCable(m_context, m_cable);
        // -1 shows the error and 0, a stop by the user, does not; both leave before anything is
        // saved. 1 and 2 go on to store the port that answered.
        if (found < 0)
            ShowConnectionError();
        if (found < 1)
            return;
        SelectPortOf(m_cable.DataPort());
        SaveCableSettings();
    }
    Ready();
}

void HpCableSetup::OnSelChangePort(int index)
{
    if (index >= 0 && index < static_cast<int>(m_ports.entries.size()))
        m_ports.selected = index;
    // The checks go by the wired type, which for the simulated board can differ from the listed
    // name, while the engine is given the listed name. A type of neither kind is stored without a
    // check.
    const std::string cable = m_cables.Selected();
    const std::string wired = cablelink::WiredCableType(cable);
    if (wired == "BRENVOK") {
        fnSetCable(cable.c_str());
        const int rc = m_cable.AutoDetect_Cable_Power();
        // This return skips SaveCableSettings, so the new port stays selected but is not stored.
        // The other failures here are stored all the same.
        if (rc == kAbortedByUser) {
            Report("\r\nProcess aborted by user.\r\n");
            ShowConnectionError();
            return;
        }
        if (rc != 0) {
            Both(m_cable.CheckPowerOn() == kNoPower
                     ? "\r\n\tqorDOWNLOAD cable detected on parallel port.\r\nHowever, the Kestrad's power is not "
                       "turned ON.\r\n"
                     : "\r\n\tqorDOWNLOAD cable not detected on parallel port.\r\n");
            ShowConnectionError();
        } else {
            TakeSelectedPort();
            // The port is checked before the power, so that an address without a cable is not told
            // as missing power. The handler is asked only when both answer 0.
            if (m_cable.CheckPort() != 0) {
                Both(base::FormatText("\r\n\tqorDOWNLOAD cable not detected on parallel port address 0x%04X.\r\n",
                                      unsigned{m_nOutPort}));
                ShowConnectionError();
            } else if (m_cable.CheckPowerOn() != 0) {
                Both(base::FormatText("\r\n\tqorDOWNLOAD cable detected on parallel port address 0x%04X.\r\n"
                                      "However, the Kestrad's power is not turned ON.\r\n",
                                      unsigned{m_nOutPort}));
                ShowConnectionError();
            } else {
                CheckHandler();
            }
        }
    } else if (wired == "PELMOR") {
        TakeSelectedPort();
        if (m_cable.PelmorCheckPort() == kNtDriver) {
            Both(cablelink::TextParallelDriver());
            ShowConnectionError();
        } else {
            CheckHandler();
        }
    }
    SaveCableSettings();
}

// An index outside the list keeps the old selection, which is then stored again. The port list is
// not refilled here; OnSelEndOkCable does that.
void HpCableSetup::OnSelChangeCable(int index)
{
    if (index >= 0 && index < static_cast<int>(m_cables.entries.size()))
        m_cables.selected = index;
    SaveCableSettings();
}

void HpCableSetup::OnSelEndOkCable(int index)
{
    if (index >= 0 && index < static_cast<int>(m_cables.entries.size()))
        m_cables.selected = index;
    if (m_cables.Selected() == "USB") {
        FillUsbPorts(m_ports);
    } else {
        // The refill selects no address, so the default is chosen here. Nothing is stored and the
        // port pair is unchanged until a handler that takes or saves the selection runs.
        FillParallelPorts(m_ports);
        m_ports.Select("0x0378");
    }
}

} // namespace kestrad
