/*
 * Holds the state and rules behind a cable settings dialog: which boxes are ticked, enabled or
 * filled, and what an OK does to the cable engine and the stored settings. Init turns the stored
 * settings into that state, the Chosen, Clicked and Typed methods change it, and Ok reads it back,
 * sets the pin levels, brings up the cable and then saves. The rows of the cable box, the pins,
 * the levels and m_bPortSetting are shared by nearly every step. The engine behind the fn calls is
 * global, so names, ports and pin levels have to be set before a cable is opened. The stepper
 * variant branches off inside these methods, with other rules for which ticks survive a change of
 * cable.
 */
#include "cable/CableSetupModel.h"

#include <strings.h>

#include <cstring>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "base/TextFormat.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/CableSetting.h"
#include "cable/CableSetupHost.h"
#include "platform/system/SettingsCheck.h"

namespace cablelink {

namespace {

// Row numbers in CableTypeTexts, compared directly with the chosen row. They must change together
// with the order of that list.
constexpr int kUsbIndex = 2;
constexpr int kUsb2Index = 3;
// EZ-USB cables are probed by name from EzUSB-0 to EzUSB-15.
constexpr int kMostUsbCables = 16;
constexpr std::size_t kCustomAddressLength = 10;

// Lowers copies of both texts and searches one in the other. The casts to unsigned char are needed
// because tolower is undefined for negative char values.
bool ContainsNoCase(const std::string& text, const char* part)
{
    std::string lower = text, wanted = part;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : wanted)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(wanted) != std::string::npos;
}

bool StartsWith(const std::string& text, const char* head)
{
    // Searching backwards from position 0 can match only at the very start, so the rest of the
    // text is not scanned.
    return text.rfind(head, 0) == 0;
}

// "Port" names a parallel address unless it names no port, a serial port
// or a USB cable.
bool IsParallelAddress(const std::string& port)
{
    // A bare "0x" is a prefix without digits and names no address.
    if (port.empty() || port == "0x")
        return false;
    for (const char* com : {"COM1", "COM2", "COM3", "COM4"})
        if (port == com)
            return false;
    // Whatever is left counts as an address; its digits are not checked here.
    return !ContainsNoCase(port, "EzUSB-") && !ContainsNoCase(port, "FTUSB-");
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // A text of blanks only becomes empty. Without this return, substr would throw on a start
    // position of npos.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The spelling ReadPinSettings compares with exactly: only "TRUE" reads back as ticked.
const char* TrueFalse(bool on)
{
    return on ? "TRUE" : "FALSE";
}

} // namespace

// The order matters: FillParallelPorts selects row 1, "0x0378", as the default.
const std::vector<std::string>& ParallelPortTexts()
{
    static const std::vector<std::string> texts = {"0x03BC", "0x0378", "0x0278"};
    return texts;
}

// The row order is a contract. Rows 0 and 1 are the parallel cables Init looks for with a count of
// 2, rows 2 and 3 are kUsbIndex and kUsb2Index, and the simulated board is row 4.
const std::vector<std::string>& CableTypeTexts()
{
    // The simulated board last, after the cables a user plugs in.
    static const std::vector<std::string> texts = {kTypeBrenvok, kTypePelmor, kTypeUsb, kTypeUsb2, kTypeSim};
    return texts;
}

// Leaves the enabled flag alone, so refilling a shut box does not open it.
void ChoiceBox::Reset()
{
    items.clear();
    selection = -1;
    text.clear();
}

// A row outside the list clears the selection but keeps the text. Init relies on this to show a
// stored value that the list does not offer.
void ChoiceBox::Select(int i)
{
    if (i < 0 || i >= static_cast<int>(items.size())) {
        selection = -1;
        return;
    }
    selection = i;
    text = items[static_cast<std::size_t>(i)];
}

// Looks at the first count rows, or at all of them when count is negative, and returns the first
// match or -1. In the cable box, Find("USB", 2) gives -1 because "USB" is row 2, while a count of
// 5 finds it.
int ChoiceBox::Find(const std::string& wanted, int count, bool noCase) const
{
    const int n = count < 0 ? static_cast<int>(items.size()) : std::min(count, static_cast<int>(items.size()));
    for (int i = 0; i < n; ++i) {
        const std::string& item = items[static_cast<std::size_t>(i)];
        if (noCase ? strcasecmp(item.c_str(), wanted.c_str()) == 0 : item == wanted)
            return i;
    }
    return -1;
}

CableSetupVariant StepperCableVariant()
{
    CableSetupVariant v;
    v.customPort = v.initPin = v.debugMode = v.cpuParallel = false;
    v.keyPort = v.stepper = true;
    return v;
}

CableSetupModel::CableSetupModel(CableSetupHost& host, CableSetupVariant variant) : m_host(host), m_variant(variant)
{
    // The steppers' dialog starts holding no cable at all.
    if (m_variant.stepper)
        fnDisableNTDriver();
    // Either variant starts with USB support off; OpenUsb enables a USB cable again on OK.
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    m_cableList.clear();
}

CableSetupModel::~CableSetupModel() = default;

// Replaces tick and enabled flag together. Code that must keep a tick while shutting or opening
// the box writes pins[...].enabled alone.
void CableSetupModel::SetPin(Pin pin, bool checked, bool enabled)
{
    pins[pin] = {checked, enabled};
}

void CableSetupModel::SetLevel(Level level, bool checked, bool enabled)
{
    levels[level] = {checked, enabled};
}

void CableSetupModel::ShutLevels()
{
    for (int l = 0; l < kLevelCount; ++l)
        SetLevel(static_cast<Level>(l), false, false);
}

void CableSetupModel::FillParallelPorts()
{
    portBox.Reset();
    for (const std::string& p : ParallelPortTexts())
        portBox.Add(p);
    portBox.Select(1);
}

// The USB cables that answer, by name; the one wanted shown when listed.
void CableSetupModel::FillUsbPorts(bool usb2, const std::string& wanted)
{
    portBox.Reset();
    if (usb2) {
        // The FTDI search returns a count, and the names are numbered from it: 2 gives FTUSB-0 and
        // FTUSB-1.
        const int n = fnSearchFTUsbLink(fnGetUsbLink());
        for (int i = 0; i < n; ++i)
            portBox.Add(base::FormatText("FTUSB-%d", i));
    } else {
        // EZ-USB cables are asked one name at a time, and 0 means the cable answered. Gaps are
        // kept, so the list can hold EzUSB-0 and EzUSB-2 without EzUSB-1.
        for (int k = 0; k < kMostUsbCables; ++k) {
            const std::string name = base::FormatText("EzUSB-%d", k);
            if (fnSearchUsbLink(name.c_str()) == 0)
                portBox.Add(name);
        }
    }
    // With no cable answering, the first name is listed anyway, so the box is not empty and row 0
    // exists for the selections below and in the callers.
    if (portBox.items.empty())
        portBox.Add(usb2 ? "FTUSB-0" : "EzUSB-0");
    // An empty or unlisted name falls back to the first row.
    const int found = portBox.Find(wanted);
    portBox.Select(found >= 0 ? found : 0);
    if (portBox.items.size() == 1)
        portBox.Select(0);
}

// The order of the steps counts. The port box is filled as parallel first, a stored USB type then
// refills it with cable names, and the pins are read last because they depend on the selected
// cable.
void CableSetupModel::Init(const std::string& preset)
{
    // The preset outranks the stored cable type, except when the stored type is USB or USB2, which
    // is tested first below.
    m_strCable = preset;
    // Step 3: the port box and the custom address.
    FillParallelPorts();
    const std::string port = m_host.ReadSetting(kSetupKeyPort);
    portSetting = {true, true};
    customPort = {false, m_variant.customPort};
    customAddressEnabled = false;
    m_bPortSetting = 1;
    if (m_variant.stepper && !port.empty()) {
        // A stored text that is none of the three selects nothing but stays
        // as the box's text: an OK that touched nothing keeps the port (a
        // hexadecimal address, a USB cable's name) the player reads.
        const int listed = portBox.Find(port);
        portBox.Select(listed);
        if (listed < 0)
            portBox.text = port;
    } else if (IsParallelAddress(port)) {
        const int listed = portBox.Find(port);
        if (listed >= 0) {
            portBox.Select(listed);
        } else if (m_variant.customPort) {
            // Drops the "0x" that SaveSettings puts back: "0x0300" is held as "0300".
            customAddress = port.size() > 2 ? port.substr(2) : std::string();
            customPort.checked = true;
            portSetting.checked = false;
            customAddressEnabled = true;
            portBox.enabled = false;
            // With 0 here, ParallelAddress and SaveSettings take the address from customAddress
            // instead of the port box.
            m_bPortSetting = 0;
        }
    }

    // Step 5: the cable box.
    cableBox.Reset();
    for (const std::string& c : CableTypeTexts())
        cableBox.Add(c);
    const std::string cable = m_host.ReadSetting(kSetupKeyCable);
    if (cable == kTypeUsb2 || cable == kTypeUsb) {
        cableBox.Select(cableBox.Find(cable, 5));
        // The stored port is passed as the wanted name, so the cable used last is shown again if
        // it answers.
        FillUsbPorts(cable == kTypeUsb2, port);
        m_strPort = portBox.text;
        // A USB cable is chosen by name, so the custom address is shut and the port box becomes
        // the source again.
        customPort = {false, false};
        customAddressEnabled = false;
        portSetting.checked = true;
        portBox.enabled = true;
        m_bPortSetting = 1;
    } else {
        std::string wanted;
        if (!m_strCable.empty() && m_strCable != kTypeNarvSerial)
            wanted = m_strCable;
        else if (!cable.empty() && cable != kTypeNarvSerial)
            wanted = cable;
        // With nothing wanted, row 0 is taken. The search covers the parallel rows only; the
        // simulated board is looked up separately below.
        int index = wanted.empty() ? 0 : cableBox.Find(wanted, 2);
        if (index < 0 && wanted == kTypeSim)
            index = cableBox.Find(wanted);
        cableBox.Select(index);
        // A type the list does not offer ("CPU Parallel", "SIM", typed)
        // stays in the field as it was stored.
        if (index < 0)
            cableBox.text = wanted;
    }
    // Step 6.
    const int sel = SelectedCable();
    // In the full dialog, auto-detect is offered for rows 0, 2 and 3, which leaves out PELMOR and
    // the simulated board.
    autoDetectEnabled = m_variant.stepper || sel == 0 || sel == kUsbIndex || sel == kUsb2Index;
    ReadPinSettings();
    // Steps 8 and 9.
    m_pInterface = std::make_unique<CInterface>();
    // Kept for OkForCable, which reports a failed PELMOR driver only when this is not 0.
    m_bNTSystem = m_pInterface->Check_Operating_System();
    const std::string log = m_host.LogFileName();
    if (!log.empty())
        fnSetLogFileName(log.c_str());
}

// Step 7 of the start: the pin keys, the coupled pairs and the USB-only pins.
void CableSetupModel::ReadPinSettings()
{
    // A missing key reads as empty and therefore as not ticked.
    const auto flag = [this](const char* key) { return m_host.ReadSetting(key) == "TRUE"; };
    if (flag(kSetupKeyTrst)) {
        pins[kTrst].checked = true;
        // Anything other than "HIGH", a missing key included, counts as active low.
        const bool high = m_host.ReadSetting(kSetupKeyTrstLevel) == "HIGH";
        SetLevel(kTrstHigh, high, true);
        SetLevel(kTrstLow, !high, true);
        // TRST and DONE exclude each other, as do QOREN and PROG, because SetPinImage drives each
        // pair through one bit.
        if (!m_variant.stepper)
            SetPin(kDone, false, false);
    } else {
        pins[kTrst].checked = false;
        SetLevel(kTrstHigh, false, false);
        SetLevel(kTrstLow, false, false);
    }
    if (flag(kSetupKeyQoren)) {
        pins[kQoren].checked = true;
        const bool high = m_host.ReadSetting(kSetupKeyQorenLevel) == "HIGH";
        SetLevel(kQorenHigh, high, true);
        SetLevel(kQorenLow, !high, true);
        if (!m_variant.stepper)
            SetPin(kProg, false, false);
    } else {
        pins[kQoren].checked = false;
        SetLevel(kQorenHigh, false, false);
        SetLevel(kQorenLow, false, false);
    }
    // Read after QOREN, so when both keys are stored as TRUE, PROG takes the shared line and the
    // QOREN tick goes.
    if (flag(kSetupKeyProg)) {
        pins[kProg].checked = true;
        m_bPROGConnected = 1;
        SetPin(kQoren, false, false);
        SetLevel(kQorenHigh, false, false);
        SetLevel(kQorenLow, false, false);
    } else {
        pins[kProg].checked = false;
        m_bPROGConnected = 0;
        pins[kQoren].enabled = true;
    }
    // The same for DONE over TRST.
    if (flag(kSetupKeyDone)) {
        pins[kDone].checked = true;
        m_bDONEConnected = 1;
        SetPin(kTrst, false, false);
        SetLevel(kTrstHigh, false, false);
        SetLevel(kTrstLow, false, false);
    } else {
        pins[kDone].checked = false;
        m_bDONEConnected = 0;
        pins[kTrst].enabled = true;
    }
    if (m_variant.initPin && flag(kSetupKeyInit)) {
        pins[kInit].checked = true;
        m_bINITConnected = 1;
    }
    if (!m_variant.initPin)
        SetPin(kInit, false, false);
    // INIT and DONE exist on the USB cable only. This comes after the keys are read, so it
    // overrides ticks stored for another cable.
    if (SelectedCable() != kUsbIndex) {
        SetPin(kInit, false, false);
        SetPin(kDone, false, false);
        m_bINITConnected = m_bDONEConnected = 0;
    }
    if (SelectedCable() == kUsb2Index && m_variant.stepper) {
        // PROG keeps its tick, shut.
        pins[kProg].enabled = pins[kDone].enabled = false;
        for (Pin p : {kTrst, kQoren})
            SetPin(p, false, false);
        ShutLevels();
    } else if (SelectedCable() == kUsb2Index) {
        // The full dialog offers no pins on USB2, so ticks and connected flags are all cleared.
        for (Pin p : {kInit, kDone, kProg, kTrst, kQoren})
            SetPin(p, false, false);
        m_bINITConnected = m_bDONEConnected = m_bPROGConnected = 0;
    }
    if (m_variant.keyPort)
        keyPort.checked = flag(kSetupKeyKeyPort);
}

void CableSetupModel::CableTypeChosen(int index)
{
    cableBox.Select(index);
    ApplyCableType(index);
}

// A typed name that matches another row acts as if that row had been chosen. An unchanged or
// unknown text does nothing; applying the same type again would refill the port box and reset
// pins.
void CableSetupModel::CableTextLeft()
{
    const int index = cableBox.Find(cableBox.text);
    if (index >= 0 && index != cableBox.selection)
        CableTypeChosen(index);
}

// Choosing a type rebuilds the port box and the pin rules from scratch, so an earlier port choice
// is lost.
void CableSetupModel::ApplyCableType(int index)
{
    if (m_variant.stepper) {
        ApplyStepperCableType(index);
        return;
    }
    autoDetectEnabled = index == 0 || index == kUsbIndex || index == kUsb2Index;
    // Both USB types leave the custom address and return to the port box.
    const auto noCustom = [this] {
        customPort = {false, false};
        portSetting.checked = true;
        customAddressEnabled = false;
        portBox.enabled = true;
        m_bPortSetting = 1;
    };
    if (index == kUsbIndex) {
        FillUsbPorts(false, std::string());
        portBox.Select(0);
        noCustom();
        for (Pin p : {kDone, kInit, kProg, kQoren, kTrst})
            SetPin(p, false, true);
        // The loop above opened all five pins; a variant without the INIT pin shuts that one
        // again.
        if (!m_variant.initPin)
            SetPin(kInit, false, false);
        ShutLevels();
        return;
    }
    if (index == kUsb2Index) {
        FillUsbPorts(true, std::string());
        portBox.Select(0);
        noCustom();
        for (int p = 0; p < kPinCount; ++p)
            SetPin(static_cast<Pin>(p), false, false);
        ShutLevels();
        return;
    }
    // Reached only for rows that are not USB, so USB support is let go before the port box turns
    // back to parallel addresses.
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    FillParallelPorts();
    customPort = {false, m_variant.customPort};
    portSetting.checked = true;
    customAddressEnabled = false;
    portBox.enabled = true;
    m_bPortSetting = 1;
    // These two pins are for the USB cable only.
    SetPin(kInit, false, false);
    SetPin(kDone, false, false);
    m_bINITConnected = m_bDONEConnected = 0;
    pins[kProg].enabled = true;
    SetPin(kQoren, false, true);
    SetPin(kTrst, false, true);
    ShutLevels();
}

// The ticks stay; a box comes back unless its partner on the same line is
// ticked.
void CableSetupModel::ApplyStepperCableType(int index)
{
    autoDetectEnabled = index != 1;
    // TRST is open only while DONE is unticked, and QOREN only while PROG is unticked. Their own
    // ticks are not touched.
    const auto allowTrstQoren = [this] {
        pins[kTrst].enabled = !pins[kDone].checked;
        pins[kQoren].enabled = !pins[kProg].checked;
    };
    if (index == kUsbIndex || index == kUsb2Index) {
        FillUsbPorts(index == kUsb2Index, std::string());
        portBox.Select(0);
    }
    if (index == kUsbIndex) {
        pins[kDone].enabled = pins[kProg].enabled = true;
        allowTrstQoren();
        return;
    }
    if (index == kUsb2Index) {
        // DONE and PROG are shut but keep their ticks, while TRST and QOREN lose theirs.
        pins[kDone].enabled = pins[kProg].enabled = false;
        SetPin(kTrst, false, false);
        SetPin(kQoren, false, false);
        ShutLevels();
        return;
    }
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    FillParallelPorts();
    // DONE has to be cleared before allowTrstQoren runs, so that TRST comes back on a parallel
    // cable.
    SetPin(kDone, false, false);
    m_bDONEConnected = 0;
    pins[kProg].enabled = true;
    allowTrstQoren();
}

void CableSetupModel::PortChosen(int index)
{
    portBox.Select(index);
}

// Expects the tick to be changed already and only follows it. A fresh tick starts as active high;
// removing it clears and shuts both levels.
void CableSetupModel::TrstClicked()
{
    const bool on = pins[kTrst].checked;
    SetLevel(kTrstHigh, on, on);
    SetLevel(kTrstLow, false, on);
    if (!m_variant.stepper)
        SetPin(kDone, false, !on);
}

// Also follows a tick already changed, but a fresh QOREN starts as active low.
void CableSetupModel::QorenClicked()
{
    const bool on = pins[kQoren].checked;
    SetLevel(kQorenHigh, false, on);
    SetLevel(kQorenLow, on, on);
    if (!m_variant.stepper)
        SetPin(kProg, false, !on);
}

// Flips the tick itself, unlike TrstClicked and QorenClicked, so the caller must not change it
// first. Ticking clears QOREN and its levels; unticking opens QOREN again but does not bring its
// old tick back.
void CableSetupModel::ProgClicked()
{
    if (pins[kProg].checked) {
        pins[kProg].checked = false;
        m_bPROGConnected = 0;
        pins[kQoren].enabled = true;
        return;
    }
    pins[kProg].checked = true;
    m_bPROGConnected = 1;
    SetPin(kQoren, false, false);
    SetLevel(kQorenHigh, false, false);
    SetLevel(kQorenLow, false, false);
}

// Flips its own tick like ProgClicked, with TRST as the partner that is cleared and shut.
void CableSetupModel::DoneClicked()
{
    if (pins[kDone].checked) {
        pins[kDone].checked = false;
        m_bDONEConnected = 0;
        pins[kTrst].enabled = true;
        return;
    }
    pins[kDone].checked = true;
    m_bDONEConnected = 1;
    SetPin(kTrst, false, false);
    SetLevel(kTrstHigh, false, false);
    SetLevel(kTrstLow, false, false);
}

void CableSetupModel::InitClicked()
{
    pins[kInit].checked = !pins[kInit].checked;
    m_bINITConnected = pins[kInit].checked ? 1 : 0;
}

// Makes each pair of levels behave like radio buttons and leaves the other pair alone. For
// kQorenLow, trst is false, so QOREN high becomes unticked, QOREN low ticked and
// m_bQORENActiveHigh false.
void CableSetupModel::LevelClicked(Level level)
{
    if (!levels[level].enabled)
        return;
    const bool trst = level == kTrstHigh || level == kTrstLow;
    levels[trst ? kTrstHigh : kQorenHigh].checked = level == (trst ? kTrstHigh : kQorenHigh);
    levels[trst ? kTrstLow : kQorenLow].checked = level == (trst ? kTrstLow : kQorenLow);
    (trst ? m_bTRSTActiveHigh : m_bQORENActiveHigh) = level == kTrstHigh || level == kQorenHigh;
}

void CableSetupModel::CustomPortClicked()
{
    // Variants without a custom port and the USB types keep this button shut, and a click on it
    // changes nothing.
    if (!customPort.enabled)
        return;
    m_bPortSetting = 0;
    customPort.checked = true;
    portSetting.checked = false;
    customAddressEnabled = true;
    portBox.enabled = false;
    autoDetectEnabled = false;
}

// The typed digits stay in customAddress, so they are still there if the custom port is chosen
// again.
void CableSetupModel::PortSettingClicked()
{
    m_bPortSetting = 1;
    portSetting.checked = true;
    customPort.checked = false;
    customAddressEnabled = false;
    portBox.enabled = true;
}

// Keeps the leading hexadecimal digits, at most kCustomAddressLength of them, and returns what was
// kept. "3G8" becomes "3", and "0x378" becomes "0" because the x ends the run; the prefix is not
// part of this text.
std::string CableSetupModel::CustomAddressTyped(const std::string& text)
{
    std::size_t keep = 0;
    while (keep < text.size() && keep < kCustomAddressLength && std::isxdigit(static_cast<unsigned char>(text[keep])))
        ++keep;
    customAddress = text.substr(0, keep);
    return customAddress;
}

// Copies the ticks into the connected flags and sets the engine's pin bits. A pin that is not
// ticked leaves its bit as it was.
void CableSetupModel::SetPinImage()
{
    m_bTRSTConnected = pins[kTrst].checked;
    if (m_bTRSTConnected)
        SetBit(kPinTrst, levels[kTrstHigh].checked ? 1 : 0);
    m_bQORENConnected = pins[kQoren].checked;
    if (m_bQORENConnected)
        SetBit(kPinQoren, levels[kQorenHigh].checked ? 1 : 0);
    // PROG shares the QOREN bit and DONE below shares the TRST bit; both are set to 1 whatever the
    // levels say.
    m_bPROGConnected = pins[kProg].checked;
    if (m_bPROGConnected)
        SetBit(kPinQoren, 1);
    m_bDONEConnected = pins[kDone].checked;
    if (m_bDONEConnected)
        SetBit(kPinTrst, 1);
}

// Fails only for a custom port without digits. Otherwise the text is read as hexadecimal with its
// "0x" accepted, and a text without leading digits gives 0.
bool CableSetupModel::ParallelAddress(unsigned& address) const
{
    const std::string text = m_bPortSetting ? portBox.text : "0x" + customAddress;
    if (!m_bPortSetting && customAddress.empty())
        return false;
    address = static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

// The interface object and the global engine each hold their own port pair, so both are set. The
// input port is one above the output: 0x378 goes with 0x379. Values are cut to 16 bits.
void CableSetupModel::SetEnginePorts(unsigned output)
{
    if (m_pInterface)
        m_pInterface->SetPortAddresses(static_cast<unsigned short>(output), static_cast<unsigned short>(output + 1));
    fnSetOutputPort(static_cast<unsigned short>(output));
    fnSetInputPort(static_cast<unsigned short>(output + 1));
}

// Checks the address, sets the pin levels, opens the cable and saves, in that order. A step that
// returns kStayOpen ends the run before anything later happens, so a cable that does not open is
// not stored.
CableSetupModel::Ending CableSetupModel::Ok()
{
    const std::string cable = Trim(cableBox.text);
    if (m_variant.stepper)
        return OkStepper(cable);
    unsigned address = 0;
    const bool usb = StartsWith(cable, kTypeUsb2) || cable == kTypeUsb;
    // A custom port with no address would become port 0.
    if (!usb && !ParallelAddress(address)) {
        const std::string text = "Enter the custom port address in hexadecimal digits after \"0x\".\r\n";
        m_host.Box(text);
        m_host.Message(text);
        return Ending::kStayOpen;
    }
    SetPinImage();
    if (OkForCable(cable, address) == Ending::kStayOpen)
        return Ending::kStayOpen;
    if (m_bTRSTConnected)
        m_bTRSTActiveHigh = levels[kTrstHigh].checked;
    if (m_bQORENConnected)
        m_bQORENActiveHigh = levels[kQorenHigh].checked;
    // If saving then fails, the dialog stays open without an interface object, so a second OK
    // depends on the null tests in SetEnginePorts, OkForCable and OpenUsb.
    m_pInterface.reset();
    if (!SaveSettings())
        return Ending::kStayOpen;
    // Reached only after a successful save. USB support is left on, so an opened USB cable stays
    // up until Destroyed.
    fnDisableNTDriver();
    m_bTRSTConnected = pins[kTrst].checked;
    m_bQORENConnected = pins[kQoren].checked;
    return Ending::kOk;
}

// Prepares the engine for one cable type. The address is meaningful for the parallel types only;
// for USB it is still 0.
CableSetupModel::Ending CableSetupModel::OkForCable(const std::string& cable, unsigned address)
{
    if (cable == kTypeBrenvok) {
        m_host.WriteLog("\r\nBrenvok cable selected.\r\n\r\n");
        fnSetCable(cable.c_str());
        SetEnginePorts(address);
        fnSetCable(cable.c_str());
        fnReadParallelPortRegInit();
        return Ending::kOk;
    }
    if (cable == kTypePelmor) {
        SetEnginePorts(address);
        fnSetCable(cable.c_str());
        const int r = m_pInterface ? m_pInterface->PelmorCheckPort() : kCableOk;
        // The failure is reported, yet the result stays kOk, so the user's choice is still saved.
        if (m_bNTSystem != 0 && r == kCableDriverFailed) {
            m_host.Message(TextParallelDriver());
            m_host.Box(TextParallelDriver());
        }
        m_host.WriteLog(base::FormatText("\r\nPelmor cable selected at %#.2x.\r\n\r\n", address));
        return Ending::kOk;
    }
    if (StartsWith(cable, kTypeUsb2) || cable == kTypeUsb)
        return OpenUsb(cable);
    if (m_variant.cpuParallel && cable == kTypeCpuParallel) {
        const unsigned a = static_cast<unsigned>(std::strtoul(portBox.text.c_str(), nullptr, 16));
        fnSetCable(cable.c_str());
        fnSendroSetProcessMode(true);
        fnEnableCPUSupport();
        // Without an answer from the cable the dialog stays open and nothing is saved.
        if (!fnSendroCableDetect(static_cast<short>(a))) {
            const std::string text = base::FormatText("CPU Cable not detected on Parallel Port address 0x0%X.\r\n", a);
            m_host.Box(text);
            m_host.Message(text);
            return Ending::kStayOpen;
        }
    }
    // The simulated board and typed names that match none of the types above end here with no
    // engine call.
    return Ending::kOk;
}

CableSetupModel::Ending CableSetupModel::OpenUsb(const std::string& cable)
{
    const bool ftdi = StartsWith(cable, kTypeUsb2);
    m_host.WriteLog(ftdi ? "\r\nUSB2 cable selected.\r\n\r\n" : "\r\nUSB cable selected.\r\n\r\n");
    // Only the EZ-USB type needs this search; FTDI cables go straight to the setup below.
    if (!ftdi)
        fnSearchUSBCables();
    SetEnginePorts(0);
    // SetEnginePorts(0) leaves the input port at 1 by its one-above rule, so the input is set back
    // to 0 in the engine and in the interface object.
    fnSetInputPort(0);
    if (m_pInterface)
        m_pInterface->SetPortAddresses(0, 0);
    fnSetKeyAttach(0);
    fnSetCable(cable.c_str());
    const std::string name = portBox.text;
    // The name from the port box goes to the engine before EnableUsbCable, because the link passed
    // there is read back from the engine.
    fnSetUsbLink(name.c_str());
    fnSetUSBPhysicalPort(name.c_str());
    // The test for null is needed because building a std::string from a null pointer is undefined.
    m_strPhysicalPort = fnGetUSBPhysicalPort() ? fnGetUSBPhysicalPort() : "";
    const std::string log = m_host.LogFileName();
    if (!log.empty())
        fnSetLogFileName(log.c_str());
    const bool sidePins = pins[kTrst].checked || pins[kQoren].checked || pins[kProg].checked;
    int r = kCableOk;
    // An EZ-USB cable is not enabled a second time when TRST, QOREN or PROG is ticked and USB
    // support is already on; r then stays kCableOk. An FTDI cable is enabled on each OK.
    if (ftdi || !sidePins || !fnGetUSBSupport()) {
        std::string link = fnGetUsbLink() ? fnGetUsbLink() : "";
        r = EnableUsbCable(m_host.ProgramDirectory().c_str(), link);
    }
    switch (r) {
    // The user ended the wait, so the message goes to the log window without a box.
    case kCableWaitCancelled:
        m_host.Message(kTextProcessAborted);
        return Ending::kStayOpen;
    case kCableLibraryFailed: {
        const std::string text = ftdi ? TextFtdiOpen() : TextUsbDriver();
        m_host.Message(text);
        m_host.Box(text);
        return Ending::kStayOpen;
    }
    // The cable itself was found, so the user is told about the power and the settings are still
    // saved.
    case kCablePowerOff:
        m_host.Message(kTextUsbPowerOff);
        m_host.Box(kTextUsbPowerOff);
        return Ending::kOk;
    default:
        return Ending::kOk;
    }
}

bool CableSetupModel::SaveSettings()
{
    // Created before the first write and asked after the last, so its place at the top matters.
    const platform::SettingsCheck stored;
    const std::string cable = Trim(cableBox.text);
    const bool usb = cable == kTypeUsb || cable == kTypeUsb2;
    // A USB type takes the cable name from the port box; a custom address gets back the "0x" that
    // Init removed.
    m_strPort = usb || m_bPortSetting ? portBox.text : "0x" + customAddress;
    m_strCable = cable;
    // The steppers write the port first.
    if (m_variant.stepper)
        m_host.WriteSetting(kSetupKeyPort, m_strPort);
    m_host.WriteSetting(kSetupKeyCable, cable);
    if (!m_variant.stepper)
        m_host.WriteSetting(kSetupKeyPort, m_strPort);
    if (m_variant.keyPort)
        m_host.WriteSetting(kSetupKeyKeyPort, TrueFalse(keyPort.checked));
    m_bTRSTConnected = pins[kTrst].checked;
    m_host.WriteSetting(kSetupKeyTrst, TrueFalse(m_bTRSTConnected));
    // The level is written only for a ticked pin, so an unticked one keeps its stored level.
    if (m_bTRSTConnected)
        m_host.WriteSetting(kSetupKeyTrstLevel, levels[kTrstHigh].checked ? "HIGH" : "LOW");
    m_bQORENConnected = pins[kQoren].checked;
    m_host.WriteSetting(kSetupKeyQoren, TrueFalse(m_bQORENConnected));
    if (m_bQORENConnected)
        m_host.WriteSetting(kSetupKeyQorenLevel, levels[kQorenHigh].checked ? "HIGH" : "LOW");
    m_bPROGConnected = pins[kProg].checked;
    m_host.WriteSetting(kSetupKeyProg, TrueFalse(m_bPROGConnected));
    m_bDONEConnected = pins[kDone].checked;
    m_host.WriteSetting(kSetupKeyDone, TrueFalse(m_bDONEConnected));
    // Without the INIT pin, the stored key is left untouched.
    if (m_variant.initPin) {
        m_bINITConnected = pins[kInit].checked;
        m_host.WriteSetting(kSetupKeyInit, TrueFalse(m_bINITConnected));
    }
    if (stored.Stored())
        return true;
    // The false result keeps the dialog open. Values already written are not taken back here.
    m_host.Box(stored.Message() + "\r\n");
    m_host.Message(stored.Message() + "\r\n");
    return false;
}

// Writes no settings. USB support is shut down only when closing is true.
void CableSetupModel::Cancel(bool closing)
{
    m_pInterface.reset();
    fnDisableNTDriver();
    if (closing && fnGetUSBSupport())
        fnDisableUSBSupport();
}

void CableSetupModel::Destroyed()
{
    // After an OK with a USB cable, this is where its support is switched off.
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    m_cableList.clear();
}

// LPT numbers start at 1 and parport folders at 0, so n = 1 reads parport0. Returns -1 for a
// number outside 1 to 3 or when no usable address can be read.
int CableSetupModel::GetLptBaseAddress(int n) const
{
    if (n < 1 || n > 3)
        return -1;
    // "base-addr" holds the base and the extended base, in decimal.
    std::ifstream in(m_parportRoot + "/parport" + std::to_string(n - 1) + "/base-addr");
    long base = -1;
    // Only the first number is read: "888 1912" gives 888, which is 0x378. A missing file, a zero
    // base and a value beyond 16 bits are all refused.
    if (!(in >> base) || base <= 0 || base >= 0x10000)
        return -1;
    return static_cast<int>(base);
}

} // namespace cablelink
