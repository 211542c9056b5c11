/*
 * Brings a cable from its stored settings to a state a run can start from. PrepareCable reads port
 * and type into the caller's PreparedCable, checks the operating system, sets the idle pins and
 * then hands over to the parallel or the USB branch. Both branches first give the cable object and
 * the global engine functions the same ports and type, then test the cable and turn its result
 * codes into a told failure or 1. The order matters because the engine's state is global and later
 * steps build on earlier ones.
 */
#include "stepper/CablePreparation.h"

#include <string>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/CableSetting.h"
#include "platform/system/Settings.h"

namespace stepper {

namespace {

// The wait for a cable that another process holds, cancelled (-63).
constexpr const char* kTextWaitCancelled = "\r\nProcess aborted by user.\r\n";

// The optional pins the board connects, and their levels.
struct Pins {
    bool prog = false, qoren = false, trst = false, done = false;
    bool qorenHigh = false, trstHigh = false;
};

Pins ReadPins(const CableSettingReader& read)
{
    // Only the exact text "TRUE" connects a pin, so an absent key or "true" leaves it alone. In
    // the same way, any level other than "HIGH" is low.
    const auto on = [&](const char* key) { return read(key) == "TRUE"; };
    Pins p;
    p.prog = on("PROG Connected");
    p.qoren = on("QOREN Connected");
    p.trst = on("TRST Connected");
    p.done = on("DONE Connected");
    p.qorenHigh = read("QOREN Active State") == "HIGH";
    p.trstHigh = read("Active State") == "HIGH";
    return p;
}

// PROG shares the QOREN line (0x08), DONE the TRST line (0x10).
void SetIdlePins(const Pins& p)
{
    // Where two connected signals share a line, the later call has the last word: the QOREN level
    // follows PROG's high, and DONE's high follows the TRST level.
    if (p.prog)
        SetBit(0x08, 1);
    if (p.qoren)
        SetBit(0x08, p.qorenHigh ? 1 : 0);
    if (p.trst)
        SetBit(0x10, p.trstHigh ? 1 : 0);
    if (p.done)
        SetBit(0x10, 1);
}

bool IsKnownType(const std::string& type)
{
    for (const char* known : {"BRENVOK", "PELMOR", "USB", "USB2", "SIM"})
        if (type == known)
            return true;
    return false;
}

// Returns the failure code so that a caller can tell the user and leave in one statement.
int Fail(const CableFailureSink& fail, const std::string& text)
{
    fail(text);
    return 0;
}

// The user's Cancel in the wait box: told, and kept apart from a failure.
int Cancelled(const CableFailureSink& fail)
{
    fail(kTextWaitCancelled);
    return kCableWaitCancelled;
}

// Another program kept the cable past the wait: told, and kept apart from a
// cable that failed its checks, since no run may go on with it.
int Held(const CableFailureSink& fail)
{
    fail(cablelink::kTextCableHeld);
    return kCableLockTimeout;
}

int PrepareParallel(CInterface& cable, const PreparedCable& c, const std::string& portText, bool brenvok,
                    const CableOptions& options, const CableFailureSink& fail)
{
    cable.SetPortAddresses(c.outputPort, c.inputPort);
    fnSetOutputPort(c.outputPort);
    fnSetInputPort(c.inputPort);
    // A BRENVOK cable is always set up without a key. For the other one the engine's key flag is
    // touched only when the options use "KeyPort"; otherwise it keeps its earlier value.
    if (brenvok)
        fnSetKeyAttach(0);
    else if (options.keyPortSetting)
        fnSetKeyAttach(c.keyAttached ? 1 : 0);
    fnSetCable(c.type.c_str());
    int result = kCableOk;
    if (brenvok) {
        if (options.drivesEnablePin)
            SetBit(0x20, 1);
        // A base that reaches no port of this computer has no cable on it.
        result = cablelink::IsMappedParallelPort(c.outputPort) ? cable.Check_Cable_Power() : kCableMissing;
    } else {
        result = cable.PelmorCheckPort();
    }
    // Codes that do not return here go on to the pulse width and count as ready. This covers a
    // driver failure on a system that is not NT, and a missing or unpowered result for a cable
    // other than BRENVOK.
    switch (result) {
    case kCableWaitCancelled: return Cancelled(fail);
    case kCableLockTimeout: return Held(fail);
    case kCableDriverFailed:
        if (boolIsNT_System())
            return Fail(fail, cablelink::TextNtDriver());
        break;
    case kCableMissing:
        if (brenvok)
            return Fail(fail, cablelink::ParallelNotDetectedText(c.outputPort, portText));
        break;
    case kCablePowerOff:
        if (brenvok)
            return Fail(fail, cablelink::ParallelPowerOffText(c.outputPort, portText));
        break;
    default: break;
    }
    cable.pulse_width(2);
    return 1;
}

int PrepareUsb(CInterface& cable, const PreparedCable& c, const std::string& programDir, const Pins& pins,
               const CableFailureSink& fail)
{
    cable.SetPortAddresses(0, 0);
    fnSetOutputPort(0);
    fnSetInputPort(0);
    fnSetKeyAttach(0);
    fnSetCable(c.type.c_str());
    // Enabling is skipped only when QOREN, PROG or TRST is connected and the engine already
    // reports USB support. DONE alone does not skip it.
    if (!(pins.qoren || pins.prog || pins.trst) || !fnGetUSBSupport()) {
        // The link name may be null, and a std::string must not be built from a null pointer.
        std::string name = fnGetUsbLink() ? fnGetUsbLink() : "";
        switch (cablelink::EnableUsbCable(programDir.c_str(), name)) {
        case kCableWaitCancelled: return Cancelled(fail);
        case kCableLockTimeout: return Held(fail);
        case kCableLibraryFailed:
            return Fail(fail, c.type == "USB2" ? cablelink::TextFtdiOpen() : cablelink::TextUsbDriver());
        case kCablePowerOff: return Fail(fail, cablelink::kTextUsbPowerOff);
        default: break;
        }
    }
    // The pins are driven only after the cable has been enabled. PROG comes after QOREN and DONE
    // after TRST, so their high level is the last one requested on each line.
    if (pins.qoren)
        jtagSetQorEN(pins.qorenHigh ? HIGH : LOW);
    if (pins.prog)
        jtagSetQorEN(HIGH);
    if (pins.trst)
        jtagSetTRST(pins.trstHigh ? HIGH : LOW);
    if (pins.done)
        jtagSetTRST(HIGH);
    fnSetBufferAcess();
    return 1;
}

} // namespace

int PrepareCable(const CableSettingReader& read, CInterface& cable, const std::string& programDir,
                 const std::string& logFile, const CableFailureSink& fail, PreparedCable& prepared,
                 const CableOptions& options)
{
    const std::string portText = read("Port");
    const cablelink::PortSetting port = cablelink::ParsePortSetting(portText);
    // The port setting and the cable type are read independently. A USB name leaves the parallel
    // ports at their previous values, and a parallel type chosen with it is then tested on those.
    if (port.kind == cablelink::PortSetting::kUsb) {
        fnSetUsbLink(port.usbName.c_str());
    } else if (port.kind == cablelink::PortSetting::kSerial) {
        // A serial port holds no parallel cable: its checks find none.
        prepared.outputPort = prepared.inputPort = 0;
    } else {
        prepared.outputPort = port.output;
        prepared.inputPort = port.input;
    }
    prepared.type = read("Cable");
    if (prepared.type.empty())
        prepared.type = "BRENVOK";
    prepared.keyAttached = options.keyPortSetting && read("KeyPort") == "TRUE";
    // A refusal comes before any call on the cable object, but the ports, type and key flag in
    // prepared, and a USB link name, have already been stored.
    if (options.refusesUnknownType && !IsKnownType(prepared.type)) {
        fail("\r\nCable " + prepared.type + " is not supported.\r\n");
        return kCableTypeUnknown;
    }

    cable.SetFirmwareDirectory(programDir);
    const int os = cable.Check_Operating_System();
    if (os == kCableOsUnknown)
        return Fail(fail, cablelink::kTextOsUnknown);
    fnSetOS(os != 0);
    if (options.setsLogFile)
        fnSetLogFileName(logFile.c_str());
    fnSetInitialPin();
    // The idle levels are set after the engine's initial pin setup and before either branch tests
    // the cable, so the test meets the board with its extra pins at rest.
    const Pins pins = ReadPins(read);
    SetIdlePins(pins);

    // The simulated board is prepared as the parallel cable it is wired as.
    const std::string wired = cablelink::WiredCableType(prepared.type);
    if (wired == "BRENVOK" || wired == "PELMOR")
        return PrepareParallel(cable, prepared, portText, wired == "BRENVOK", options, fail);
    if (prepared.type == "USB" || prepared.type == "USB2")
        return PrepareUsb(cable, prepared, programDir, pins, fail);
    // Reached by a type that belongs to neither branch: it has had the system check and the idle
    // pins, but no cable test.
    return 1;
}

int PrepareCable(const platform::Settings& settings, CInterface& cable, const std::string& programDir,
                 const std::string& logFile, const CableFailureSink& fail, PreparedCable& prepared,
                 const CableOptions& options)
{
    // An absent key reads as "", which means no pin connected, low levels and, for the type,
    // BRENVOK. The settings are captured by reference, which is enough because the reader is used
    // only during this call.
    const auto read = [&settings](const std::string& key) { return settings.Get(kCableSection, key, ""); };
    return PrepareCable(read, cable, programDir, logFile, fail, prepared, options);
}

} // namespace stepper
