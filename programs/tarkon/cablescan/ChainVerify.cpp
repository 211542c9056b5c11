/*
 * Proves that the devices on the board are those of the chain setup by shifting out their IDs and
 * comparing them with the setup and the device database. VerifyChain chooses between the ZEV scan,
 * which reads 8-bit IDs in one pass, and the JTAG scan, which first counts the devices in bypass,
 * then loads ID instructions and reads the ID registers. Both queue clocks and samples, pump them
 * out, collect the samples and walk them with one running index from the last device to the first.
 * A known pattern shifted in behind the registers must come out right after them, which proves the
 * total length. Failures are shown and also noted as the cause of the run's ending.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

#include "base/FileDoor.h"
#include "base/JtagLengths.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/cablescan/CChainScanner.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"

namespace {

// Both closing values are the shifted-in patterns read with the first bit lowest: 31 ones and then
// a 0 give 0x7FFFFFFF, a 0 and then seven ones give 0xFE.
constexpr uint32_t kJtagEndWord = 0x7FFFFFFF;
constexpr uint32_t kZevEndByte = 0xFE;
constexpr uint32_t kDualIdInstruction = 0x15;

std::string Name(const XcfChainDev* device)
{
    return device && device->GetName() ? device->GetName() : "";
}

// The device is the record's: its name is the record's code name in any
// letter case, as the database finds a device by name (a name typed in
// another case in Select Device stands as typed).
bool NamedAs(const XcfChainDev* device, const DeviceInfo* record)
{
    return record && record->GetCodeName() && strcasecmp(Name(device).c_str(), record->GetCodeName()) == 0;
}

// The four names must match exactly, letter case included. Such a device is given its bypass
// instruction and counts as one bit in the data scan, so the instruction, length and reading loops
// must all ask this with the same flag.
bool IsBypassType(XcfChainDev* device, bool flashProgrammers)
{
    static const char* const kNames[] = {"JTAG-NOP", "JTAG-SVF", "JTAG-ISC", "JTAG-STAPL"};
    const std::string name = Name(device);
    for (const char* n : kNames)
        if (name == n)
            return true;
    const char* family = device->GetFamily();
    // A flash programmer's pseudo device has no ID of its own to verify,
    // whatever the program's rule for the others.
    const bool programmer = flashProgrammers ? IsFlashProgrammerDevice(device) : IsFlashProgrammerName(device->GetName());
    return programmer || (family && std::string(family) == "NARV2C/T");
}

// The instruction text of a bypass-type device fitted to its length, most
// significant first: BYPASS is all ones, so the characters a record does
// not give (a placeholder with its length alone) are 1, as the SVF writer
// fills them. Zeros there would select EXTEST and drive the board's pins.
std::string BypassInstruction(const XcfChainDev* device, int length)
{
    const char* text = device->GetByPass()->GetInstr();
    std::string chars = text ? text : "";
    // Text longer than the register is cut to its first characters, shorter text is filled at the
    // end: "10" for 4 bits becomes "1011". A negative length gives an empty text.
    chars.resize(static_cast<std::size_t>(std::max(length, 0)), '1');
    return chars;
}

// The instruction of a bypass-type device, `length` bits in the order they
// are shifted: its text read from its last character back.
void AppendBypassInstruction(const XcfChainDev* device, int length, std::vector<bool>& bits)
{
    const std::string chars = BypassInstruction(device, length);
    // For "1011" the bits go out as 1, 1, 0, 1. A character other than '1' is sent as 0.
    for (int b = 0; b < length; ++b)
        bits.push_back(chars[static_cast<std::size_t>(length - 1 - b)] == '1');
}

// The format must take the number and the name first and then at most the two IDs; arguments it
// does not use are ignored by snprintf. The buffer grows with the name, which leaves 256 bytes for
// the fixed text and the numbers.
std::string Format(const char* format, int number, const std::string& name, uint32_t a, uint32_t b)
{
    std::vector<char> text(name.size() + 256);
    std::snprintf(text.data(), text.size(), format, number, name.c_str(), a, b);
    return text.data();
}

} // namespace

// The whole name has to match, in any letter case, either in full or as the bare number. A null
// name is no such part.
int CChainScanner::IsTevlo3KPart(const char* name)
{
    static const char* const kNames[] = {"Tevlo3256E", "Tevlo3320", "Tevlo3448", "Tevlo3160", "Tevlo3256",
                                         "Tevlo6192",  "Tevlo3192", "3256E",     "3320",      "3448",
                                         "3160",       "3256",      "6192",      "3192"};
    if (!name)
        return 0;
    for (const char* n : kNames)
        if (strcasecmp(name, n) == 0)
            return 1;
    return 0;
}

// The mode comes from m_bJtagChain and not from the chain given, so that member must be set before
// the call. The caller's level arguments count only in the flavour that takes levels from the
// caller.
void CChainScanner::MoveToIDState(XcfProject* project, XcfChain* chain, bool qorenLevel, bool trstHigh,
                                  bool useProjectTrst, bool useProjectQoren)
{
    if (!m_pInterface || !project)
        return;
    if (!m_flavour.levelsFromCaller) {
        // Both pins are put low before the project's pin calls, so a level set there replaces the
        // low one.
        m_pInterface->qor_setpin(kPinTrst, 0);
        m_pInterface->qor_setpin(kPinQoren, 0);
        ProjectLevelPins(project);
        ProjectLinePins(project);
        Settle();
        m_pInterface->move_to_id_state(m_bJtagChain == 1, 0);
        return;
    }
    const XcfProjectOption* options = project->GetOptions();
    // The first pin of that name wins, and a pin without a name is passed over. ABSENT tells the
    // code below to leave the signal as it is.
    auto firstPin = [options](const char* name) -> int {
        for (int i = 0; i < options->GetPinCount(); ++i)
            if (options->GetPinName(i) && std::string(options->GetPinName(i)) == name)
                return options->GetPinState(i);
        return ABSENT;
    };
    if (useProjectTrst) {
        if (const int state = firstPin("TRST"); state != ABSENT)
            m_pInterface->qor_setpin(kPinTrst, static_cast<unsigned char>(state));
    } else if (trstHigh) {
        m_pInterface->qor_setpin(kPinTrst, 1);
    } else {
        // With no level asked for, TRST goes low for a ZEV chain and high for the others, a null
        // chain or one without a type included.
        const bool zev = chain && chain->GetComm() && std::string(chain->GetComm()) == "ZEV";
        m_pInterface->qor_setpin(kPinTrst, zev ? 0 : 1);
    }
    if (useProjectQoren) {
        if (const int state = firstPin("QOREN"); state != ABSENT)
            m_pInterface->qor_setpin(kPinQoren, static_cast<unsigned char>(state));
    } else {
        m_pInterface->qor_setpin(kPinQoren, qorenLevel ? 1 : 0);
    }
    ProjectLevelPins(project);
    ProjectLinePins(project);
    Flush();
    if (m_bJtagChain == 1) {
        m_pInterface->move_to_id_state(true, 0);
        return;
    }
    // Outside JTAG the ID state is entered twice with an execute step between, as VerifyZevChain
    // does in its flavour with that step.
    m_pInterface->move_to_id_state(false, 0);
    m_pInterface->execute(false);
    m_pInterface->move_to_id_state(false, 0);
    Flush();
}

int CChainScanner::VerifyChain(XcfProject* project, XcfChain* chain, int* failIndex)
{
    int ignored = 0;
    // A caller without interest in the index may pass null; the local variable lets the code below
    // write to it unchecked. Index 0 is also the first device, so the value says something only
    // together with a failing result.
    if (!failIndex)
        failIndex = &ignored;
    *failIndex = 0;
    if (!m_pInterface || !project || !chain)
        return kScanChainFailed;
    if (chain->GetComm() && std::string(chain->GetComm()) == "ZEV")
        return VerifyZevChain(project, chain, failIndex);
    return VerifyJtagChain(project, chain, failIndex);
}

// A device whose ID does not match: in debug mode a warning, and the other
// devices are still verified; else the failure that ends the verification.
int CChainScanner::ReportFailure(XcfChainDev* device, int d, uint32_t expected, uint32_t read, int* failIndex,
                                 bool& stop)
{
    *failIndex = d;
    // Both the program's flavour and the device's own option must be in debug mode. The index is
    // written even then, so a passing result can come with an index other than 0.
    if (m_flavour.debugMode && device->GetDeviceOption()->IsDebugMode()) {
        DisplayMessage(m_context, Format("\r\nWarning: Device#%d %s: Failed to verify the ID \r\n(Expected: 0x%.8X "
                                         "Read: 0x%.8X). Ignored Error in Debug Mode.\r\n",
                                         d + 1, Name(device), expected, read));
        return 1;
    }
    DisplayMessage(m_context, Format("\r\nDevice#%d %s: Failed to verify the ID \r\n(Expected: 0x%.8X Read: 0x%.8X).\r\n",
                                     d + 1, Name(device), expected, read));
    NoteIdMismatch(device, d, expected, read);
    stop = true;
    return kScanChainFailed;
}

// The run's closing line says only that the chain and the file do not
// match: which device, and the two IDCODEs, follow it.
void CChainScanner::NoteIdMismatch(const XcfChainDev* device, int d, uint32_t expected, uint32_t read)
{
    tarkon::NoteRunCause(m_context, Format("Device#%d %s: IDCODE expected 0x%.8X, read 0x%.8X.", d + 1,
                                           Name(device), expected, read));
}

// The alias is compared with letter case, unlike the code name in NamedAs. On a match the device
// takes over the record's names and family; false means that nothing was changed.
bool CChainScanner::RenameByAlias(XcfChainDev* device, const DeviceInfo* record, bool keepPackage)
{
    if (!record->GetAliasName() || Name(device) != record->GetAliasName())
        return false;
    device->SetName(record->GetCodeName());
    device->SetFamily(record->GetFamily());
    device->SetPON(record->GetName());
    if (!keepPackage)
        return true;
    // The device's package stays if the record lists it too. Otherwise the record's first package
    // takes its place, since the old one does not belong to the part under its new name.
    const PackageList* packages = record->GetDevicePackage();
    const std::string current = device->GetPackage() ? device->GetPackage() : "";
    for (int i = 0; i < packages->GetPackageCount(); ++i)
        if (packages->GetPackage(i)->GetType() && current == packages->GetPackage(i)->GetType())
            return true;
    if (const Package* first = packages->GetPackage(0))
        device->SetPackage(first->GetType());
    return true;
}

int CChainScanner::VerifyZevChain(XcfProject* project, XcfChain* chain, int* failIndex)
{
    const int n = chain->GetDeviceCount();
    ResetCounters();
    ProjectLevelPins(project);
    ProjectLinePins(project);
    Settle();
    m_bJtagChain = 0;
    m_pInterface->move_to_id_state(false, n);
    if (m_flavour.legacyExecuteStep) {
        m_pInterface->execute(false);
        m_pInterface->move_to_id_state(false, n);
    }
    // The clocks cover 8 bits for each device and 8 more for the closing byte. With two devices,
    // samples 0 to 7 are device 2, 8 to 15 device 1, and 16 to 23 the first byte shifted in: a 0
    // and seven ones.
    SampledClocks(8 * n + 8, [](int i) { return i % 8 != 0; });
    Pump(1, 1, 0);
    Collect();

    DeviceList* database = Database();
    int result = 1;
    int examined = 0;
    int r = 0;
    for (int i = 0; i < n; ++i) {
        // The last device of the chain comes out first. ReadBits moves r on, so each device must
        // be read exactly once, even if its check is then skipped or ignored.
        const int d = n - 1 - i;
        XcfChainDev* device = chain->GetDevice(d);
        const uint32_t v = ReadBits(r, 8);
        const bool tevlo = IsTevlo3KPart(device->GetName()) != 0;
        const DeviceInfo* record = database ? database->GetDeviceWithCommAndID(tevlo ? "DUAL" : "ZEV", v) : nullptr;
        bool stop = false;
        // An ID the database does not know is a mismatch; in debug mode the loop goes on with the
        // next device.
        if (!record) {
            if (ReportFailure(device, d, device->GetDeviceID(), v, failIndex, stop) < 0)
                return kScanChainFailed;
            continue;
        }
        if (++examined > kMaxChainDevices)
            return kScanTooManyDevices;
        if (NamedAs(device, record))
            continue;
        // The rename is tried first, and the failure is reported only if the name is not the
        // record's alias either. Package matching is asked for on the dual parts alone.
        if (!RenameByAlias(device, record, tevlo) &&
            ReportFailure(device, d, device->GetDeviceID(), v, failIndex, stop) < 0)
            return kScanChainFailed;
    }
    if (const uint32_t end = ReadBits(r, 8); end != kZevEndByte) {
        // Every ID matched, so the chain on the board is longer or shorter
        // than the setup: the byte read in place of the closing one says which.
        char read[8];
        std::snprintf(read, sizeof read, "0x%.2X", end);
        DisplayMessage(m_context, "\r\nChain Verification: the byte after the last device reads " + std::string(read) +
                                      ", not 0xFE.\r\n");
        tarkon::NoteRunCause(m_context, "The chain's devices are not as many as the setup's (closing byte " +
                                            std::string(read) + ").");
        return kScanChainFailed;
    }
    m_pInterface->execute(false);
    m_pInterface->move_to_id_state(false, 0);
    Flush();
    return result;
}

int CChainScanner::VerifyJtagChain(XcfProject* project, XcfChain* chain, int* failIndex)
{
    const int n = chain->GetDeviceCount();
    ResetCounters();
    ProjectLevelPins(project);
    ProjectLinePins(project);
    Settle();

    DeviceList* database = Database();
    int extra = 0;
    // A device of this family has one more 1-bit register in the chain. Three devices with one of
    // them in the family must therefore count as four, and the data scan below gives that device
    // 33 bits.
    for (int d = 0; d < n; ++d)
        if (IsZelmoPlusFamily(chain->GetDevice(d)->GetFamily()))
            ++extra;
    m_bJtagChain = 1;
    // The count comes before any ID is read, because a wrong number of devices would shift the IDs
    // to the wrong places. CheckDeviceCount has already told the user.
    if (CheckDeviceCount(n + extra, 1) != 0)
        return kScanChainFailed;

    // Instruction scan: each device's ID instruction (BYPASS for bypass types).
    m_pInterface->SetProtocolState(-1);
    m_pInterface->move_to_id_state(true, n);
    // By the JTAG state diagram, TMS at 1, 1, 0, 0 leads from Run-Test/Idle over Select-DR,
    // Select-IR and Capture-IR to Shift-IR.
    m_pInterface->jsclock();
    m_pInterface->jsclock();
    m_pInterface->sclock();
    m_pInterface->sclock();
    m_pInterface->SetProtocolState(1);
    m_pInterface->qor_setpin(kPinTdi, 1);
    ResetCounters();
    std::vector<bool> bits;
    for (int i = 0; i < n; ++i) {
        // The bits sent first travel furthest, so the last device's instruction is queued first.
        XcfChainDev* device = chain->GetDevice(n - 1 - i);
        uint32_t value = 0;
        int length = 0;
        bool bypass = false;
        bool recorded = true;   // the length comes from the device's record or the database
        if (IsBypassType(device, m_flavour.flashProgrammerBypassed)) {
            length = device->GetByPass()->GetInstrLen();
            bypass = true;
        } else if (IsTevlo3KPart(device->GetName())) {
            length = 5;
            value = kDualIdInstruction;
        } else if (const DeviceInfo* record = database ? database->GetDeviceWithCodeName(device->GetName()) : nullptr) {
            // The ID instruction is chosen in this order: the record's own where the rule or
            // family asks for it, the family's entry read as hexadecimal text, 1 for the Pelmor
            // vendor, and 0x16 for the rest. An entry that does not parse falls through to the
            // vendor test.
            length = record->GetIRLength();
            const char* family = database->GetIDCodeInstwfamilyName(record->GetFamily());
            unsigned long parsed = 0;
            const std::string familyName = record->GetFamily() ? record->GetFamily() : "";
            if (m_flavour.idInstructionByRule ? IsBypassDevice(record, 2) != 0
                                              : familyName == "Custom" || familyName == "IEEE 1532")
                value = record->GetIDInstruction();
            else if (family && *family && std::sscanf(family, "%lx", &parsed) == 1)
                value = static_cast<uint32_t>(parsed);
            else if (record->GetVendor() && std::string(record->GetVendor()) == "Pelmor")
                value = 1;
            else
                value = 0x16;
        } else {
            recorded = false;   // a part of no record adds no bits
        }
        // A wrong length would displace the instructions of all devices queued after it, so the
        // scan ends here. The number shown, n - i, is the device's index plus one.
        if (recorded && !bkit::IsInstructionLength(length)) {
            DisplayMessage(m_context, "\r\nDevice#" + std::to_string(n - i) + " " + std::string(Name(device)) +
                                          ": The instruction register length " + std::to_string(length) +
                                          " is not from 1 to " + std::to_string(bkit::kMaxInstructionLength) +
                                          " bits.\r\n");
            return kScanChainFailed;
        }
        // A value goes out lowest bit first: 0x16 in 5 bits is sent as 0, 1, 1, 0, 1. Bits from 32
        // on are 0, as shifting a 32-bit value that far is undefined.
        if (bypass)
            AppendBypassInstruction(device, length, bits);
        else
            for (int b = 0; b < length; ++b)
                bits.push_back(b < 32 && ((value >> b) & 1u));
    }
    for (size_t i = 0; i < bits.size(); ++i) {
        // The last bit has to be clocked with TMS high, which leaves Shift-IR while the bit is
        // still taken in. Ending one bit earlier or later would misplace every instruction.
        const bool last = i + 1 == bits.size();
        if (last)
            bits[i] ? m_pInterface->jone() : m_pInterface->jzero();
        else
            bits[i] ? m_pInterface->one() : m_pInterface->zero();
    }
    Pump(1, 1, 1);
    ResetCounters();

    // Data scan: every ID register, then 32 bits of the closing pattern.
    m_pInterface->qor_setpin(kPinTms, 0);
    // The path runs through Pause-IR and Exit2-IR to Update-IR, where the new instructions take
    // effect, and on over Select-DR and Capture-DR to Shift-DR. Capture-DR loads the ID registers,
    // or a 0 into a bypass register.
    m_pInterface->sclock();
    m_pInterface->jsclock();
    m_pInterface->jsclock();
    m_pInterface->jsclock();
    m_pInterface->sclock();
    m_pInterface->sclock();
    m_pInterface->SetProtocolState(2);
    m_pInterface->qor_setpin(kPinTdi, 1);
    ResetCounters();
    // The lengths here must equal what the reading loop below takes for each device. One device of
    // 32 bits, one in bypass and one of 33 give 66, and with the closing 32 bits the scan is 98
    // long.
    int total = 32;
    for (int i = 0; i < n; ++i) {
        XcfChainDev* device = chain->GetDevice(n - 1 - i);
        total += IsBypassType(device, m_flavour.flashProgrammerBypassed)                        ? 1
                 : IsTevlo3KPart(device->GetName())          ? 8
                 : IsZelmoPlusFamily(device->GetFamily())    ? 33
                                                             : 32;
    }
    for (int k = 1; k <= total; ++k) {
        m_pInterface->qor_SDO();
        // The sample is queued before the clock that moves the next bit out, and is counted by
        // hand because qor_SDO is called directly.
        ++m_samples;
        // Each 32nd bit sent is a 0. Only the first 32 bits sent come out again within the scan,
        // and they form the closing word; the rest stay in the registers.
        const bool one = k % 32 != 0;
        if (k == total)
            one ? m_pInterface->jone() : m_pInterface->jzero();
        else
            one ? m_pInterface->one() : m_pInterface->zero();
    }
    Pump(1, 1, 1);
    Collect();

    int result = 1;
    int examined = 0;
    int r = 0;
    for (int i = 0; i < n; ++i) {
        const int d = n - 1 - i;
        XcfChainDev* device = chain->GetDevice(d);
        bool stop = false;
        if (IsBypassType(device, m_flavour.flashProgrammerBypassed)) {
            // A bypass register captures 0, so a 1 here is suspicious, but it brings just a
            // warning. The closing pattern decides whether the lengths were right.
            if (Sample(r++) == 1)
                DisplayMessage(m_context,
                               Format("\r\nWarning: Device#%d %s: Shift out '1' instead of '0' from Bypass "
                                      "register.\r\n",
                                      d + 1, Name(device), 0, 0));
            if (++examined > kMaxChainDevices)
                return kScanTooManyDevices;
            continue;
        }
        if (IsTevlo3KPart(device->GetName())) {
            const uint32_t v = ReadBits(r, 8);
            if (++examined > kMaxChainDevices)
                return kScanTooManyDevices;
            const DeviceInfo* record =
                database ? database->GetDeviceWithCommAndIDAndCodeName("DUAL", v, device->GetName()) : nullptr;
            // A missing record fails NamedAs as well, so one test covers an unknown ID and a wrong
            // name. In debug mode the result stays as it was and stop stays false.
            if (!NamedAs(device, record))
                result = ReportFailure(device, d, device->GetDeviceID(), v, failIndex, stop) < 0 ? kScanChainFailed
                                                                                               : result;
            if (stop)
                return kScanChainFailed;
            continue;
        }
        // The extra bit of this family comes out ahead of its ID and is skipped; without this step
        // the ID and all that follow would be read one bit off.
        if (IsZelmoPlusFamily(device->GetFamily()))
            ++r;
        const uint32_t v = ReadBits(r, 32);
        if (++examined > kMaxChainDevices)
            return kScanTooManyDevices;
        const int verdict = VerifyJtagDevice(device, d, v, failIndex);
        if (verdict < 0)
            return verdict;
    }
    // The IDs of the devices nearer to TDO can match while a register nearer to TDI has the wrong
    // length. Only the closing word shows that.
    if (const uint32_t closing = ReadBits(r, 32); closing != kJtagEndWord) {
        ReportClosingPattern(chain, closing);
        return kScanChainFailed;
    }

    // From Exit1-DR this goes through Pause-DR and Exit2-DR back to Shift-DR without passing
    // Update-DR. Zeros then replace the test pattern in the registers: r is now the full scan
    // length, and the closing jzero adds one more and leaves the shift state.
    m_pInterface->sclock();
    m_pInterface->jsclock();
    m_pInterface->sclock();
    ResetCounters();
    Clocks(r, false);
    m_pInterface->jzero();
    Pump(1, 1, 1);
    ResetCounters();
    m_pInterface->move_to_id_state(true, 0);
    return result;
}

// Every ID read matched, but the closing pattern did not come out where
// the devices' registers put it: a device at the TDI end whose register
// nothing checked is longer than one bit. Those are the bypass-type devices
// read last, each named with the instruction that was meant to put it in
// bypass; a chain without one is named as a whole.
void CChainScanner::ReportClosingPattern(XcfChain* chain, uint32_t closing)
{
    char read[16];
    std::snprintf(read, sizeof read, "0x%.8X", closing);
    std::string cause;
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        // A matching ID proves the lengths of the registers between that device and TDO, since
        // they put its bits in the right place. The search for suspects therefore starts at device
        // 1 and ends at the first one that has an ID.
        if (!IsBypassType(device, m_flavour.flashProgrammerBypassed))
            break;
        const std::string named = "Device#" + std::to_string(d + 1) + " " + Name(device);
        const std::string instruction = BypassInstruction(device, device->GetByPass()->GetInstrLen());
        DisplayMessage(m_context, "\r\n" + named + ": Failed to verify the bypass register \r\n(Instruction " +
                                      instruction + " selects no 1-bit register: the chain closes with " + read +
                                      ", not 0x7FFFFFFF).\r\n");
        // Each suspect gets its own message, while the run's closing line names the first one
        // only.
        if (cause.empty())
            cause = named + ": the instruction " + instruction + " does not select a 1-bit bypass register.";
    }
    if (cause.empty()) {
        DisplayMessage(m_context, std::string("\r\nFailed to verify the chain: its data registers are not as long "
                                              "as its devices' \r\n(Expected: 0x7FFFFFFF Read: ") +
                                      read + ").\r\n");
        cause = "The chain's data registers are not as long as its devices' (closing pattern " + std::string(read) +
                ").";
    }
    tarkon::NoteRunCause(m_context, cause);
}

// One JTAG device against the ID read: 1 verified (or ignored in debug
// mode), -16 failed.
int CChainScanner::VerifyJtagDevice(XcfChainDev* device, int d, uint32_t v, int* failIndex)
{
    DeviceList* database = Database();
    bool stop = false;
    // Without a database nothing can confirm the ID, so it counts as a mismatch even if the setup
    // holds the same value.
    if (!database)
        return ReportFailure(device, d, device->GetDeviceID(), v, failIndex, stop);
    // The search with the device's own name comes first because several parts may share an ID; the
    // search by ID alone could return one of the others.
    if (const DeviceInfo* named = database->GetDeviceWithCommAndIDAndCodeName("JTAG", v, device->GetName())) {
        if (NamedAs(device, named))
            return 1;
        return ReportFailure(device, d, device->GetDeviceID(), v, failIndex, stop);
    }
    if (const DeviceInfo* record = database->GetDeviceWithCommAndID("JTAG", v)) {
        const bool same = NamedAs(device, record);
        // The ID belongs to a known part of another name. That passes only if the setup uses this
        // part's alias, in which case the device is renamed and its package matched.
        if (!same && !RenameByAlias(device, record, true))
            return ReportFailure(device, d, device->GetDeviceID(), v, failIndex, stop);
        // The part is right but the setup holds another ID for it, so the setup takes the
        // record's.
        if (device->GetDeviceID() != record->GetjtagDeviceID()) {
            device->SetDeviceID(record->GetjtagDeviceID());
            // The generated algorithm file was made for the old ID.
            if (device->GetSVPFile() && *device->GetSVPFile()) {
                bkit::RemoveFile(device->GetSVPFile(), bkit::WritePermit());
                device->SetSVPFile("");
            }
        }
        return 1;
    }
    // From here on the database does not know the ID. It can still be accepted if the setup
    // already carries the same one, and then needs a person's consent below.
    if (device->GetDeviceID() != v)
        return ReportFailure(device, d, device->GetDeviceID(), v, failIndex, stop);
    DeviceInfo* own = database->GetDeviceWithCodeName(device->GetName());
    // A device that has no record under its name either is verified by the setup's ID alone.
    if (!own)
        return 1;
    // An unattended run accepts no new board ID: only a person may answer Yes.
    const std::string question =
        Format("\r\nDevice#%d %s: Detected New Device ID (0x%.8X). Continue?\r\n", d + 1, Name(device), v, 0);
    // The command-line test stands first, so an unattended run never opens the box and counts as
    // No. Its question goes to the message output instead.
    const bool yes = !m_context.g_bCommandLineMode && DisplayYesNoBox(m_context, question);
    if (yes) {
        // Yes puts the new ID into the database record; the setup already holds it.
        own->SetjtagDeviceID(v);
        return 1;
    }
    if (m_context.g_bCommandLineMode)
        DisplayMessage(m_context, question);
    *failIndex = d;
    // The expected value is the record's ID, as the setup's equals the one read and would show no
    // difference. This refusal does not go through ReportFailure, so debug mode does not turn it
    // into a warning.
    DisplayMessage(m_context, Format("\r\nDevice#%d %s: Failed to verify the ID \r\n(Expected: 0x%.8X Read: 0x%.8X).\r\n",
                                     d + 1, Name(device), own->GetjtagDeviceID(), v));
    NoteIdMismatch(device, d, own->GetjtagDeviceID(), v);
    return kScanChainFailed;
}

// The samples that hold every instruction register's ones: past the
// captured values (each has a 0 within every kMaxInstructionLength bits), so a
// longer run of ones means the registers are full. Bounded for a TDO that
// never rises: a chain of the most devices of 32-bit registers.
void CChainScanner::FillInstructionRegisters()
{
    constexpr int kBlock = 4096;
    constexpr std::int64_t kMost = std::int64_t(bkit::kMaxChainDevices) * 32;
    // The run is carried from block to block, so a stretch of ones across a block border is
    // counted whole. A single 0 starts it again.
    int run = 0;
    for (std::int64_t shifted = 0; run <= bkit::kMaxInstructionLength && shifted < kMost; shifted += kBlock) {
        ResetCounters();
        SampledClocks(kBlock, [](int) { return true; });
        Pump(1, 1, 0);
        Collect();
        for (int i = 0; i < kBlock && run <= bkit::kMaxInstructionLength; ++i)
            run = Sample(i) ? run + 1 : 0;
    }
}

// Puts the whole chain in bypass and measures its length twice, with a falling and a rising edge.
// n is the expected number of registers and window the number of samples in each pass, which must
// exceed n for surplus registers to be seen.
CChainScanner::BypassCount CChainScanner::CountBypassRegisters(int n, bool fill, int window)
{
    m_pInterface->SetProtocolState(-1);
    m_pInterface->move_to_id_state(true, n);
    m_pInterface->jsclock();
    m_pInterface->jsclock();
    m_pInterface->sclock();
    m_pInterface->sclock();
    m_pInterface->SetProtocolState(1);
    m_pInterface->qor_setpin(kPinTdi, 1);
    ResetCounters();
    if (fill)
        FillInstructionRegisters();
    ResetCounters();
    // These 799 ones and the one sent with TMS high make 800, which selects BYPASS in a chain
    // whose instruction registers total no more than that. A longer chain needs the fill above.
    Clocks(799, true);
    m_pInterface->jone();
    m_pInterface->zero();
    Pump(0, 0, 1);
    ResetCounters();

    m_pInterface->qor_setpin(kPinTdi, 0);
    m_pInterface->qor_setpin(kPinTms, 0);
    m_pInterface->sclock();
    m_pInterface->qor_setpin(kPinTms, 0);
    m_pInterface->sclock();
    m_pInterface->jsclock();
    m_pInterface->jsclock();
    m_pInterface->jsclock();
    m_pInterface->sclock();
    m_pInterface->sclock();
    m_pInterface->SetProtocolState(2);
    m_pInterface->qor_setpin(kPinTdi, 1);
    ResetCounters();
    // The registers captured 0 on entry; this fills them with ones, so that the zeros sent next
    // form a clear edge.
    Clocks(window, true);
    Pump(0, 0, 0);
    ResetCounters();

    BypassCount c;
    c.window = window;
    // First pass: the samples are as many ones as there are registers, then zeros. With n at 5 and
    // four devices on the board, sample 4 is already 0 and missing1 becomes 1; with seven, samples
    // 5 and 6 are still 1 and surplus1 becomes 2.
    SampledClocks(window, [](int) { return false; });
    Pump(1, 1, 0);
    Collect();
    for (int i = 0; i < window; ++i) {
        const int s = Sample(i);
        if (i < n && s == 0)
            ++c.missing1;
        if (i >= n && s == 1)
            ++c.surplus1;
    }
    // Second pass: the registers now hold zeros and ones follow, so the test is the same with the
    // levels exchanged. A real difference in length gives the same count in both passes. A TDO
    // stuck at one level fails in just one half of each pass, and the counts disagree.
    ResetCounters();
    for (int i = 0; i < window; ++i) {
        m_pInterface->qor_SDO();
        ++m_samples;
        if (i == window - 1) {
            m_pInterface->jone();
            m_pInterface->zero();
        } else {
            m_pInterface->one();
        }
    }
    Pump(1, 1, 1);
    Collect();
    for (int i = 0; i < window; ++i) {
        const int s = Sample(i);
        if (i < n && s == 1)
            ++c.missing2;
        if (i >= n && s == 0)
            ++c.surplus2;
    }
    m_pInterface->qor_setpin(kPinTdi, 0);
    m_pInterface->qor_setpin(kPinTms, 0);
    m_pInterface->sclock();
    ResetCounters();
    m_pInterface->move_to_id_state(true, 0);
    return c;
}

// Returns 0 if the board has the expected number of registers or the flag asks for no check, and
// -1 otherwise.
int CChainScanner::CheckDeviceCount(int count, int jtagFlag)
{
    if (jtagFlag == 0)
        return 0;
    if (!m_pInterface)
        return -1;
    const int n = count;
    // A chain of more than 100 devices fills its instruction registers until
    // they are seen full (800 bits hold only a short chain's), and a window
    // of 100 registers counts only a short chain.
    BypassCount c = CountBypassRegisters(n, n > 100, std::max(100, n + 100));
    if (c.missing1 == 0 && c.surplus1 == 0 && c.missing2 == 0 && c.surplus2 == 0)
        return 0;
    const auto counted = [n](const BypassCount& k) {
        // A count is believed if both passes agree. A surplus that fills the window is not,
        // because the chain may go on beyond it: with n at 5 and a window of 105, a surplus of 99
        // is a count and 100 is not.
        return (k.missing1 != 0 && k.missing1 == k.missing2) ||
               (k.surplus1 != 0 && k.surplus1 == k.surplus2 && k.surplus1 < k.window - n);
    };
    // A board past the window, or one whose longer chain the fill did not
    // reach, is counted again with room for the longest chain.
    if (!counted(c))
        c = CountBypassRegisters(n, true, bkit::kMaxChainDevices + 1);
    const char* mismatch =
        "\r\n\tError: number of Devices on Board (%d) do not match number of Devices Setup (%d).\r\n";
    std::vector<char> text(256);
    // Setup 5 with one missing reports 4 devices on the board, setup 5 with two in surplus reports
    // 7. If the passes still disagree after the second count, the signals themselves are doubted
    // and no number is given.
    if (c.missing1 != 0 && c.missing1 == c.missing2)
        std::snprintf(text.data(), text.size(), mismatch, n - c.missing1, n);
    else if (counted(c))
        std::snprintf(text.data(), text.size(), mismatch, n + c.surplus1, n);
    else
        std::snprintf(text.data(), text.size(), "\r\n\tConnection Error. Please check the JTAG signals connection.\r\n");
    DisplayMessage(m_context, text.data());
    // What the check's closing lines leave unsaid: why the chain failed.
    tarkon::NoteRunEnding(m_context, text.data());
    return -1;
}
