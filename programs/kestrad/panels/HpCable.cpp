#include "programs/kestrad/panels/HpCable.h"

#include "base/Blanks.h"
#include "base/TextFormat.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/CableSetting.h"
#include "programs/kestrad/panels/CHardwarePanel.h"
#include "programs/kestrad/panels/HpTest.h"
#include "programs/tarkon/dialogs/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace kestrad {

namespace {

constexpr unsigned char kReady = 0x40;
constexpr int kAbortedByUser = -63;
constexpr int kNoCable = -5;
constexpr int kNoPower = -6;
constexpr int kNtDriver = -56;
constexpr int kOsUnknown = -57;
constexpr int kUsbDriver = -78;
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
    SelectedPortPair(m_ports, m_nOutPort, m_nInPort);
    m_cable.SetPortAddresses(m_nOutPort, m_nInPort);
}

void HpCableSetup::SelectPortOf(uint16_t output)
{
    m_ports.Select(base::FormatText("0x%04X", unsigned{output}));
}

void HpCableSetup::OnInitDialog()
{
    m_cables.entries = CHardwarePanel::CableEntries();
    const std::string cable = dialogs::ReadPortCableSetting(m_context, dialogs::kKeyCable);
    m_cables.Select(cable);
    if (m_cables.selected < 0)
        m_cables.selected = 0;
    m_strCable = m_cables.Selected();
    FillParallelPorts(m_ports);
    const std::string port = dialogs::ReadPortCableSetting(m_context, dialogs::kKeyPort);
    m_ports.Select(port);
    if (m_ports.selected < 0)
        m_ports.Select("0x0378");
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

void HpCableSetup::Ready()
{
    CheckHandler();
    m_view.handler = "NA";
    m_view.hpLamp = HpLamp::kRed;
    m_view.result = "NA";
    m_view.statusLamp = HpLamp::kRed;
    m_view.flashing = true;
}

int HpCableSetup::InitCable(bool showMessages)
{
    m_cable.SetFirmwareDirectory(m_context.g_strStartDir);
    const int os = m_cable.Check_Operating_System();
    if (os == kOsUnknown && showMessages) {
        Both(std::string("\r\n\t") + cablelink::kTextOsUnknown);
        ShowConnectionError();
        return 0;
    }
    fnSetOS(os != 0);
    if (!m_context.g_strLogFileName.empty())
        fnSetLogFileName(m_context.g_strLogFileName.c_str());

    // The simulated board hangs on the port as the cable its board names.
    const std::string wired = cablelink::WiredCableType(m_strCable);
    if (wired == "BRENVOK") {
        m_cable.SetPortAddresses(m_nOutPort, m_nInPort);
        fnSetOutputPort(m_nOutPort);
        fnSetInputPort(m_nInPort);
        fnSetKeyAttach(0);
        fnSetCable(m_strCable.c_str());
        const int rc = m_cable.Check_Cable_Power();
        if (showMessages && rc != 0) {
            if (rc == kAbortedByUser) {
                Report(kAborted);
                return 0;
            }
            if (rc == kNtDriver)
                Both(cablelink::kTextParallelDriver);
            else if (rc == kNoCable)
                Report("\r\n\t" + cablelink::ParallelNotDetectedText(m_nOutPort, m_ports.Selected()));
            else if (rc == kNoPower)
                Report(base::FormatText("\r\n\tqorDOWNLOAD cable detected on parallel port address 0x%04X.\r\n"
                                        "However, the Kestrad's power is not turned ON.\r\n",
                                        unsigned{m_nOutPort}));
            if (rc == kNtDriver || rc == kNoCable || rc == kNoPower) {
                ShowConnectionError();
                return 0;
            }
        }
    } else if (wired == "PELMOR") {
        m_cable.SetPortAddresses(m_nOutPort, m_nInPort);
        fnSetCable(m_strCable.c_str());
        if (m_cable.PelmorCheckPort() == kNtDriver && showMessages) {
            Both(cablelink::kTextParallelDriver);
            ShowConnectionError();
            return 0;
        }
        fnSetOutputPort(m_nOutPort);
        fnSetInputPort(m_nInPort);
    } else if (m_strCable == "USB") {
        m_cable.SetPortAddresses(0, 0);
        fnSetOutputPort(0);
        fnSetInputPort(0);
        fnSetKeyAttach(0);
        fnSetCable("USB");
        std::string name = m_ports.Selected().empty() ? std::string("EzUSB-0") : m_ports.Selected();
        const int rc = fnEnableUSBSupport(m_context.g_strStartDir.c_str(), name.data());
        // The USB cable's answers are told with or without messages.
        if (rc == kAbortedByUser) {
            Report(kAborted);
            return 0;
        }
        if (rc == kUsbDriver || rc == kNoPower) {
            Report(rc == kUsbDriver ? cablelink::kTextUsbDriver
                                    : "qorDOWNLOAD cable detected on USB Port.\r\nHowever, the board power is not "
                                      "turned ON.\r\n");
            ShowConnectionError();
            return rc;
        }
    }
    Ready();
    return 1;
}

void HpCableSetup::SaveCableSettings()
{
    const std::string cable(bkit::TrimSpace(m_cables.Selected()));
    const std::string port(bkit::TrimSpace(m_ports.Selected()));
    dialogs::WritePortCableSetting(m_context, dialogs::kKeyPort, port);
    dialogs::WritePortCableSetting(m_context, dialogs::kKeyCable, cable);
    if (!cable.empty())
        m_strCable = cable;
    m_nOutPort = port == "0x03BC" ? 0x03BC : port == "0x0278" ? 0x0278 : 0x0378;
    m_nInPort = static_cast<uint16_t>(m_nOutPort + 1);
    m_cable.SetPortAddresses(m_nOutPort, m_nInPort);
    fnSetCable(m_strCable.c_str());
}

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
            Both(cablelink::kTextParallelDriver);
            ShowConnectionError();
            return;
        }
        SelectPortOf(m_cable.DataPort());
        m_cables.Select("PELMOR");
        SaveCableSettings();
        Ready();
        return;
    }
    m_cable.SetPortAddresses(0, 0);
    fnSetOutputPort(0);
    fnSetInputPort(0);
    fnSetKeyAttach(0);
    fnSetCable("USB");
    fnSetUsbLink("EzUSB-0");
    std::string name = "EzUSB-0";
    const int rc = fnEnableUSBSupport(m_context.g_strStartDir.c_str(), name.data());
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
        name = m_ports.Selected();
        fnEnableUSBSupport(m_context.g_strStartDir.c_str(), name.data());
        SaveCableSettings();
    } else {
        m_cables.Select("BRENVOK");
        m_strCable = "BRENVOK";
        FillParallelPorts(m_ports);
        m_ports.Select("0x0378");
        TakeSelectedPort();
        fnSetCable("BRENVOK");
        const int found = SearchParallelCable(m_context, m_cable);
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
    const std::string cable = m_cables.Selected();
    const std::string wired = cablelink::WiredCableType(cable);
    if (wired == "BRENVOK") {
        fnSetCable(cable.c_str());
        const int rc = m_cable.AutoDetect_Cable_Power();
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
            Both(cablelink::kTextParallelDriver);
            ShowConnectionError();
        } else {
            CheckHandler();
        }
    }
    SaveCableSettings();
}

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
        FillParallelPorts(m_ports);
        m_ports.Select("0x0378");
    }
}

} // namespace kestrad
