// OK of the steppers' Cable and I/O Port Setup: the pin image from the
// boxes, the chosen cable tried once and what it showed reported, the
// settings stored; a USB cable that does not open ready keeps the dialog
// open with nothing stored.

#include <string>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/CableSetting.h"
#include "cable/CableSetupHost.h"
#include "cable/CableSetupModel.h"

namespace cablelink {

namespace {

constexpr const char* kTextAborted = "\r\nProcess aborted by user.\r\n";
constexpr const char* kTextNoParallelCable = "qorDOWNLOAD cable not detected on parallel port.\r\n";
constexpr const char* kTextParallelPowerOff =
    "qorDOWNLOAD cable detected on parallel port.\r\nHowever, the board power is not ON.\r\n";

// The port pair of the port box's text: the three addresses by their
// entries, anything else (typed, or none) the pair 0/1.
uint16_t ParallelOutput(const ChoiceBox& box)
{
    static const uint16_t bases[] = {0x3BC, 0x378, 0x278};
    const int index = box.Find(box.text, 3);
    return index < 0 ? 0 : bases[index];
}

std::string PortName(const ChoiceBox& box)
{
    return box.text.empty() ? std::string("0x0000") : box.text;
}

} // namespace

void CableSetupModel::Report(const std::string& text)
{
    m_host.Box(text);
    m_host.Message(text);
}

CableSetupModel::Ending CableSetupModel::OkStepper(const std::string& cable)
{
    fnReSetQORPin();
    SetPinImage();
    if (!m_pInterface)
        m_pInterface = std::make_unique<CInterface>();
    if (cable == kTypeBrenvok) {
        CheckParallelStepper();
    } else if (cable == kTypePelmor) {
        const uint16_t output = ParallelOutput(portBox);
        m_pInterface->SetPortAddresses(output, static_cast<uint16_t>(output ? output + 1 : 1));
        if (m_pInterface->PelmorCheckPort() == kCableDriverFailed && m_bNTSystem != 0)
            Report(TextNtDriver());
    } else if (cable.rfind(kTypeUsb2, 0) == 0 || cable == kTypeUsb) {
        if (OpenUsbStepper(cable) == Ending::kStayOpen)
            return Ending::kStayOpen;
    }
    if (pins[kTrst].checked)
        m_bTRSTActiveHigh = levels[kTrstHigh].checked;
    if (pins[kQoren].checked)
        m_bQORENActiveHigh = levels[kQorenHigh].checked;
    if (!SaveSettings())
        return Ending::kStayOpen;
    m_pInterface.reset();
    fnDisableNTDriver();
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    return Ending::kOk;
}

// The parallel cable is looked for on every port first, then on the one
// chosen; a failure is only told, the settings are stored all the same.
void CableSetupModel::CheckParallelStepper()
{
    CInterface& probe = *m_pInterface;
    const int r = probe.AutoDetect_Cable_Power();
    if (r == kCableWaitCancelled) {
        Report(kTextAborted);
        return;
    }
    if (r == kCableDriverFailed) {
        Report(TextParallelDriver());
        return;
    }
    if (r != kCableOk) {
        // With no cable (or no port) at all the power line reads as off:
        // only a cable that answered is asked for its power.
        const bool none = r == kCableMissing || r == kCableDriverAbsent;
        Report(!none && probe.CheckPowerOn() == kCablePowerOff ? kTextParallelPowerOff : kTextNoParallelCable);
        return;
    }
    const uint16_t output = ParallelOutput(portBox);
    probe.SetPortAddresses(output, static_cast<uint16_t>(output ? output + 1 : 1));
    if (probe.CheckPort() != kCableOk) {
        Report(ParallelNotDetectedText(output, PortName(portBox)));
        return;
    }
    if (probe.CheckPowerOn() != kCableOk)
        Report(ParallelPowerOffText(output, PortName(portBox)));
}

CableSetupModel::Ending CableSetupModel::OpenUsbStepper(const std::string& cable)
{
    const bool ftdi = cable.rfind(kTypeUsb2, 0) == 0;
    m_pInterface->SetPortAddresses(0, 0);
    fnSetOutputPort(0);
    fnSetInputPort(0);
    fnSetKeyAttach(0);
    fnSetCable(cable.c_str());
    fnSetUsbLink(portBox.text.c_str());
    // A USB cable already open keeps the side pins it drives.
    const bool sidePins = pins[kTrst].checked || pins[kQoren].checked || pins[kProg].checked;
    if (!ftdi && sidePins && fnGetUSBSupport())
        return Ending::kOk;
    std::string name = fnGetUsbLink() ? fnGetUsbLink() : "";
    switch (EnableUsbCable(m_host.ProgramDirectory().c_str(), name)) {
    case kCableWaitCancelled: Report(kTextAborted); return Ending::kStayOpen;
    case kCableLibraryFailed: Report(ftdi ? TextFtdiDriver() : TextUsbDriver()); return Ending::kStayOpen;
    case kCablePowerOff: Report(kTextUsbPowerOff); return Ending::kStayOpen;
    default: return Ending::kOk;
    }
}

} // namespace cablelink
