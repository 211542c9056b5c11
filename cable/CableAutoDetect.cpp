// "&Auto Detect" of the Cable and I/O Port Setup dialog: the USB download
// cables, the FTDI boards and the parallel cable at the three standard
// addresses, the parallel port's mode offered for SPP when nothing answers,
// and the CPU-parallel cable's own search.

#include <string>

#include "base/TextFormat.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/CableSetupHost.h"
#include "cable/CableSetupModel.h"

namespace cablelink {

namespace {

constexpr const char* kNothingFound =
    "\r\nNo BVK qorDOWNLOAD cable detected on any port.\r\nIf one is connected, manually select the Cable Type and "
    "Port Setting, and click the OK button.\r\nIf a port or a cable cannot be opened, qordriverinstl, beside tarkon, "
    "says why;\r\nthe section \"Cables on Linux\" of the suite's README tells how to set them up.";

// The snapshot is taken when the object is made and covers the cable name and the two ports. The
// USB link name and physical-port text that the searches set are outside it.
struct SavedPorts {
    std::string cable = fnGetCable() ? fnGetCable() : "";
    unsigned short output = fnGetOutputPort();
    unsigned short input = fnGetInputPort();
    void Restore() const
    {
        fnSetCable(cable.c_str());
        fnSetOutputPort(output);
        fnSetInputPort(input);
    }
};

} // namespace

// The searches append their finds to m_cableList, and its size decides the end: none gives the
// nothing-found text, one is selected without asking, more go to `choose`. The early returns leave
// the dialog's boxes as they were.
void CableSetupModel::AutoDetect(const Chooser& choose)
{
    m_cableList.clear();
    // Must come before the searches, because each of them selects its own cable in the engine.
    const SavedPorts saved;
    const std::string type = cableBox.text;
    m_host.WriteLog("\r\nCable Auto Detection Activated.\r\n\r\n");
    // These types have no probe here; the engine keeps its cable and ports, and the list stays
    // empty.
    if (type == kTypePelmor || type == kTypeNarvSerial)
        return;
    if (m_variant.cpuParallel && type == kTypeCpuParallel) {
        SearchCpuCable();
        return;
    }
    // The previous address is dropped before the search; each parallel probe sets its own.
    SetEnginePorts(0);
    fnSetInputPort(0);
    if (m_pInterface)
        m_pInterface->SetPortAddresses(0, 0);
    const std::string log = m_host.LogFileName();
    if (!log.empty())
        fnSetLogFileName(log.c_str());
    // A stop while the engine waits for another process's cable ends the
    // search; the engine gets its cable back as when nothing is found.
    if (!SearchUsbCables()) {
        saved.Restore();
        return;
    }
    SearchFtdiCables();
    if (!SearchParallelCables()) {
        // The steppers leave the engine on the probe the user stopped.
        if (!m_variant.stepper)
            saved.Restore();
        // A stop returns before any selection, even when USB or FTDI cables are already in the
        // list.
        return;
    }
    // The mode check can ask the user and change the port, so it runs last and only with an empty
    // list. It may add a record itself, which is why the list is tested again below.
    if (m_cableList.empty() && !m_variant.stepper && !CheckDefaultPortMode())
        return;
    if (m_cableList.empty()) {
        m_host.Box(kNothingFound);
        if (!m_variant.stepper)
            m_host.Message(kNothingFound);
        saved.Restore();
        return;
    }
    if (m_cableList.size() == 1) {
        SelectFound(m_cableList[0].GetCableType(), m_cableList[0].GetPortSetting(), false);
        return;
    }
    std::string chosenType, chosenPort;
    // Without a chooser, or when it answers false, nothing is selected and the engine gets its
    // earlier cable and ports back.
    if (!choose || !choose(m_cableList, chosenType, chosenPort)) {
        saved.Restore();
        return;
    }
    if (!chosenType.empty() && !chosenPort.empty())
        SelectFound(chosenType, chosenPort, true);
}

// Tries the names EzUSB-0 to EzUSB-15. False means the user stopped the wait; finding nothing is
// still true.
bool CableSetupModel::SearchUsbCables()
{
    fnSetCable(kTypeUsb);
    fnSetUsbLink("EzUSB-0");
    fnSearchUSBCables();
    const std::size_t before = m_cableList.size();
    for (int n = 0; n < 16; ++n) {
        const std::string name = base::FormatText("EzUSB-%d", n);
        const int r = fnSearchUsbLink(name.c_str());
        // Other failures only skip the name, so a gap does not end the search: EzUSB-3 is found
        // even when 1 and 2 do not answer.
        if (r == kCableWaitCancelled) {
            m_host.Message(kTextProcessAborted);
            return false;
        }
        // A cable without target power is still listed, except for the steppers, which take only
        // kCableOk.
        if (r == kCableOk || (r == kCablePowerOff && !m_variant.stepper)) {
            // Set first, because the text read back on the next line becomes this record's
            // description.
            fnSetUSBPhysicalPort(name.c_str());
            m_cableList.emplace_back(kTypeUsb, name, fnGetUSBPhysicalPort() ? fnGetUSBPhysicalPort() : "");
        }
    }
    m_host.WriteLog(m_cableList.size() > before ? "\r\nBVK USB qorDOWNLOAD Cable Detected.\r\n\r\n"
                                                : "\r\nNo BVK USB qorDOWNLOAD Cable Detected.\r\n\r\n");
    return true;
}

// One call returns the number of boards, and the names are counted up from it: 2 gives FTUSB-0 and
// FTUSB-1. Zero or less adds no record.
void CableSetupModel::SearchFtdiCables()
{
    fnSetCable(kTypeUsb2);
    fnSetUsbLink("FTUSB-0");
    const int n = fnSearchFTUsbLink(fnGetUsbLink());
    for (int j = 0; j < n; ++j) {
        const std::string name = base::FormatText("FTUSB-%d", j);
        fnSetUSBPhysicalPort(name.c_str());
        m_cableList.emplace_back(kTypeUsb2, name, fnGetUSBPhysicalPort() ? fnGetUSBPhysicalPort() : "");
    }
    m_host.WriteLog(n > 0 ? "\r\nBoard with FTDI USB Host Chip Detected.\r\n\r\n"
                          : "\r\nNo Board with FTDI USB Host Chip Detected.\r\n\r\n");
}

bool CableSetupModel::SearchParallelCables()
{
    // The text is what SelectFound later looks up in the port box, so it needs that box's
    // four-digit form.
    static const struct {
        unsigned address;
        const char* text;
    } probes[] = {{0x378, "0x0378"}, {0x278, "0x0278"}, {0x3BC, "0x03BC"}};
    for (const auto& probe : probes) {
        // Check_Cable_Power picks its check by the engine's cable name, and the FTDI search has
        // left kTypeUsb2 there.
        fnSetCable(kTypeBrenvok);
        SetEnginePorts(probe.address);
        const int r = m_pInterface ? m_pInterface->Check_Cable_Power() : kCableMissing;
        if (r == kCableWaitCancelled) {
            if (m_variant.stepper)
                m_host.Box(kTextProcessAborted);
            else
                m_host.Message(kTextProcessAborted);
            return false;
        }
        // kCablePowerOff is not skipped: a cable on an unpowered board is listed, here for the
        // steppers too.
        if (r == kCableMissing || r == kCableDriverFailed || r == kCableDriverAbsent)
            continue;
        // The steppers keep whatever physical-port text the engine holds.
        const char* physical = m_variant.stepper && fnGetUSBPhysicalPort() ? fnGetUSBPhysicalPort() : "";
        m_cableList.emplace_back(kTypeBrenvok, probe.text, physical);
    }
    return true;
}

// Nothing answered: the first parallel port's mode, offered for SPP.
bool CableSetupModel::CheckDefaultPortMode()
{
    int base = GetLptBaseAddress(1);
    if (base == -1)
        base = 0x378;
    const auto a = static_cast<unsigned>(base);
    SetEnginePorts(a);
    char mode[16] = {};
    // The buffer starts zeroed, so a call that writes nothing reads as an empty mode.
    fnReadRegInit(mode);
    const std::string m = mode;
    // With no mode to change, true sends AutoDetect on to its nothing-found text.
    if (m.empty() || m == "SPP")
        return true;
    const std::string question = base::FormatText(
        "\r\nNo qorDOWNLOAD cable is detected on any LPT port.\r\nCurrently, the default LPT port mode at address "
        "%#.2x is \"%s\" mode.\r\n\r\nWe recommend change it to \"SPP\" mode and try again.\r\nWould you like Tarkon "
        "to change the setting and try detecting the cable again?",
        a, m.c_str());
    if (!m_host.Ask(question))
        return true;
    m_host.WriteLog(question + kAnswerYes);
    // kCableOk is taken to mean that the mode was set and a cable answered: the record below is
    // added without another probe.
    const int r = fnSetPort(false);
    if (r != kCableOk) {
        const std::string text =
            r == kCablePortMode
                ? base::FormatText(
                      "\r\nSetting the LPT port address %#.2x to \"SPP\" mode Unsuccessful.\r\nRestored LPT port to "
                      "it's original mode setting.\r\n\r\nWe recommend that the parallel port be set to \"ECP\" mode "
                      "in the system BIOS.\r\nTo change the BIOS setting, contact your system administrator or refer "
                      "to your PC's users manual.\r\n\r\n",
                      a)
                : base::FormatText(
                      "\r\nStill no qorDOWNLOAD cable detected at the default LPT port address %#.2x.\r\nRestored "
                      "LPT port to it's original mode setting.\r\n\r\nIf a cable is connected, manually select the "
                      "Cable Type and Port Setting,\r\nand click the OK button.\r\n",
                      a);
        m_host.Box(text);
        m_host.Message(text);
        // False keeps AutoDetect from adding its general nothing-found text to the one just shown.
        return false;
    }
    const std::string restore = base::FormatText(
        "\r\nSetting the LPT port address %#.2x mode to \"SPP\" mode successful.\r\nWould you like Tarkon to change it "
        "back to the original mode when Tarkon is closed?\r\n",
        a);
    const bool back = m_host.Ask(restore);
    m_host.WriteLog(restore + (back ? kAnswerYes : kAnswerNo));
    fnSetReadRegInit(back);
    m_host.WriteSetting(kSetupKeyLptMode, "SPP");
    // `m` still holds the mode read before fnSetPort, the one to go back to.
    m_host.WriteSetting(kSetupKeyOriginalLptMode, m);
    m_host.WriteSetting(kSetupKeyRestoreLptMode, back ? "TRUE" : "FALSE");
    // In the port box's own form, so that the find selects it.
    m_cableList.emplace_back(kTypeBrenvok, base::FormatText("0x%04X", a), "");
    return true;
}

// Works apart from m_cableList: the first port in the list's order that answers is selected in the
// port box at once, and the engine stays on the CPU-parallel cable.
void CableSetupModel::SearchCpuCable()
{
    fnSendroSetProcessMode(true);
    fnSetCable(kTypeCpuParallel);
    const std::vector<std::string>& ports = ParallelPortTexts();
    for (int i = 0; i < static_cast<int>(ports.size()); ++i) {
        // Base 16 accepts the 0x prefix, so "0x0378" gives 0x378; a text that is not a number
        // would throw.
        const unsigned a = static_cast<unsigned>(std::stoul(ports[static_cast<std::size_t>(i)], nullptr, 16));
        if (!fnSendroCableDetect(static_cast<short>(a)))
            continue;
        portBox.Select(portBox.Find(ports[static_cast<std::size_t>(i)]));
        // Missing board power is only reported; the port stays selected and the search ends.
        if (!fnSendroVCCDetect(0)) {
            const char* text = "Cable detected on parallel port\r\nbut the board power is not ON.\r\n";
            m_host.Box(text);
            m_host.Message(text);
        }
        return;
    }
    m_host.Box("CPU Parallel cable not detected.\r\n");
    m_host.Message("CPU Parallel cable not detected.\r\n");
}

void CableSetupModel::SelectFound(const std::string& type, const std::string& port, bool parallelList)
{
    // The first entry stays selected if the type is not in the box.
    cableBox.Select(0);
    const int index = cableBox.Find(type, 5);
    if (index >= 0) {
        cableBox.Select(index);
        ApplyCableType(index);
    }
    const bool firstThree = parallelList && type == kTypeBrenvok && !m_variant.stepper;
    const int found = firstThree ? portBox.Find(port, 3) : portBox.Find(port, -1, true);
    if (found >= 0)
        portBox.Select(found);
    // A found port replaces a custom address, so the custom choices go off and the port setting
    // on, in the control and in m_bPortSetting alike.
    customPort = {false, false};
    portSetting.checked = true;
    customAddressEnabled = false;
    portBox.enabled = true;
    m_bPortSetting = 1;
}

} // namespace cablelink
