/*
 * Finds out which devices sit on the cable and writes them into a new chain of the project.
 * InitCable opens the interface from the saved settings; ScanBoard then tries the eight-bit ZEV
 * read-out and falls back to ScanJtagChain when the first position gives no usable ID. Reading
 * takes fixed steps: reset the counters, queue samples with the clocks, Pump, Collect, then decode
 * from the collected buffer. The pattern clocked in comes back behind the last ID and so marks the
 * end of the chain. The device count is shared state that also supplies each new device's
 * position.
 */
#include "programs/tarkon/cablescan/CChainScanner.h"

#include <string>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "chain/IscActionList.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/cablescan/ScanRecords.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/FamilyRules.h"

namespace {

// One group more than the longest chain, so that the end marker still comes out behind a full one.
constexpr int kZevGroups = kMaxChainDevices + 1;
constexpr int kZevClocks = 8 * kZevGroups;
constexpr int kJtagClocks = 32 * kZevGroups;
// What JtagPattern looks like when read back lowest bit first: 31 ones, then a zero in bit 31.
constexpr uint32_t kJtagEndWord = 0x7FFFFFFF;
// ZevPattern read back lowest bit first: a zero in bit 0, then seven ones.
constexpr uint32_t kZevEndByte = 0xFE;

bool ZevPattern(int i)
{
    return i % 8 != 0;
}

bool JtagPattern(int i)
{
    return i % 32 != 31;
}

bool IsNamed(const char* text, const char* name)
{
    return text && std::string(text) == name;
}

} // namespace

CChainScanner::CChainScanner(tarkon::ShellContext& context, const dialogs::ScannerFlavour& flavour)
    : m_context(context), m_flavour(flavour)
{
}

// The scanner owns the interface; deleting a null pointer is harmless if InitCable never ran.
CChainScanner::~CChainScanner()
{
    delete m_pInterface;
}

// May be called again: the previous interface is deleted and replaced, and the scan state starts
// from zero.
int CChainScanner::InitCable()
{
    const std::string option = tarkon::ReadSetting(m_context, "AutoScan Options", "LimitedScan");
    // "Custom" gives 2 only if the flavour allows it and otherwise falls to 0 like an unknown
    // text; "No" gives 1.
    m_nScanOption = option == "Custom" && m_flavour.customScanOption ? 2 : option == "No" ? 1 : 0;

    delete m_pInterface;
    m_pInterface = new CInterface();
    m_pInterface->SetFirmwareDirectory(m_context.g_strStartDir);

    const std::string portText = dialogs::ReadPortCableSetting(m_context, dialogs::kKeyPort);
    dialogs::PortSetting port = dialogs::ParsePortSetting(portText);
    // Both addresses stay 0 unless the setting names a parallel port.
    uint16_t output = 0;
    uint16_t input = 0;
    if (port.kind == dialogs::PortSetting::kUsb) {
        fnSetUsbLink(port.usbName.c_str());
    } else if (port.kind == dialogs::PortSetting::kParallel) {
        output = port.output;
        input = port.input;
    }
    m_pInterface->SetPortAddresses(output, input);

    const std::string cable = dialogs::ReadCableSetting(m_context);
    fnSetCable(cable.c_str());
    fnSetKeyAttach(dialogs::ReadFlagSetting(m_context, dialogs::kKeyKeyPort) ? 1 : 0);

    m_bJtagChain = 0;
    m_nDeviceCount = 0;
    m_bJtagOnly = 0;
    m_bNTSystem = m_pInterface->Check_Operating_System();
    fnSetOS(m_bNTSystem != 0);
    fnSetOutputPort(output);
    fnSetInputPort(input);
    fnSetCable(cable.c_str());
    return 0;
}

// ---- Pin set-up, clocks and samples ----

void CChainScanner::ProjectLevelPins(const XcfProject* project)
{
    if (!project)
        return;
    const XcfProjectOption* options = project->GetOptions();
    for (int i = 0; i < options->GetPinCount(); ++i) {
        const eSignal state = options->GetPinState(i);
        // An ABSENT pin keeps whatever level it already has.
        if (state == ABSENT)
            continue;
        if (IsNamed(options->GetPinName(i), "QOREN"))
            m_pInterface->qor_setpin(kPinQoren, static_cast<unsigned char>(state));
        else if (IsNamed(options->GetPinName(i), "TRST"))
            m_pInterface->qor_setpin(kPinTrst, static_cast<unsigned char>(state));
    }
}

// Unlike the level pins, these are written with the project's state as it is, ABSENT included.
// Names outside the table are passed over.
void CChainScanner::ProjectLinePins(const XcfProject* project)
{
    if (!project)
        return;
    const XcfProjectOption* options = project->GetOptions();
    struct Line {
        const char* name;
        unsigned char pin;
    };
    static constexpr Line kLines[] = {{"TMS", kPinTms}, {"TCK", kPinTck}, {"TDI", kPinTdi}, {"CableEN", kPinCableEn}};
    for (int i = 0; i < options->GetPinCount(); ++i)
        for (const Line& line : kLines)
            if (IsNamed(options->GetPinName(i), line.name))
                m_pInterface->qor_setpin(line.pin, static_cast<unsigned char>(options->GetPinState(i)));
}

void CChainScanner::Flush()
{
    fnSetBufferAcess();
}

void CChainScanner::Settle()
{
    if (m_flavour.waitForFlush)
        m_pInterface->pulse_width(1);
    else
        Flush();
}

// The interface's read-back position and the local sample count must restart together, because
// Collect uses the count to index the read-back.
void CChainScanner::ResetCounters()
{
    m_pInterface->ResetReadBackCounters();
    m_samples = 0;
}

// The sample is queued before its clock, so sample i shows TDO before bit i is shifted in.
void CChainScanner::SampledClocks(int count, bool (*bit)(int))
{
    for (int i = 0; i < count; ++i) {
        m_pInterface->qor_SDO();
        ++m_samples;
        bit(i) ? m_pInterface->one() : m_pInterface->zero();
    }
}

void CChainScanner::Clocks(int count, bool value)
{
    for (int i = 0; i < count; ++i)
        value ? m_pInterface->one() : m_pInterface->zero();
}

void CChainScanner::Pump(int a, int c, int d)
{
    m_pInterface->pump(a, 0, c, d);
}

// Belongs after Pump and before any further traffic. It copies the samples into m_read and resets
// the counters, so the decoded data lasts until the next Collect.
void CChainScanner::Collect()
{
    m_read.assign(static_cast<size_t>(m_samples), 1);
    for (int i = 0; i < m_samples; ++i)
        m_read[static_cast<size_t>(i)] = m_pInterface->ReadBuff(i) ? 1 : 0;
    ResetCounters();
}

int CChainScanner::Sample(int index)
{
    // Past the samples taken TDO reads as idle high, so a short read-back
    // ends the walk as a failure rather than on stale data.
    if (index < 0 || static_cast<size_t>(index) >= m_read.size())
        return 1;
    return m_read[static_cast<size_t>(index)];
}

// Lowest bit first: samples 0,1,1,1,1,1,1,1 give 0xFE. The index moves on even past the end, where
// 32 missing samples give 0xFFFFFFFF. The count must not exceed 32, the width of the value.
uint32_t CChainScanner::ReadBits(int& index, int count)
{
    uint32_t value = 0;
    for (int b = 0; b < count; ++b)
        if (Sample(index++))
            value |= 1u << b;
    return value;
}

// The context keeps ownership, and the pointer may be null, so callers test it before a lookup.
DeviceList* CChainScanner::Database() const
{
    return m_context.g_pDeviceList.get();
}

// ---- Board scan ----

int CChainScanner::ScanBoard(XcfProject* project, bool driveQOREN, bool driveTRST)
{
    if (!m_pInterface || !project)
        return kScanChainFailed;
    m_bJtagChain = 0;
    m_nDeviceCount = 0;
    ResetCounters();
    if (!m_flavour.levelsFromCaller)
        driveTRST = driveQOREN = false;
    // With option 2 a pin is driven high only on request and the project's levels come last, so
    // they win. Otherwise both pins are driven to a definite level.
    if (m_nScanOption == 2) {
        if (driveTRST)
            m_pInterface->qor_setpin(kPinTrst, 1);
        if (driveQOREN)
            m_pInterface->qor_setpin(kPinQoren, 1);
        ProjectLevelPins(project);
    } else {
        m_pInterface->qor_setpin(kPinTrst, driveTRST ? 1 : 0);
        m_pInterface->qor_setpin(kPinQoren, driveQOREN ? 1 : 0);
    }
    XcfChain* chain = nullptr;
    if (m_bJtagOnly == 1) {
        ProjectLevelPins(project);
        ProjectLinePins(project);
        Settle();
        // The chain is created before anything is read, and no failure path here removes it again.
        chain = project->NewChain();
        chain->SetComm("JTAG");
    } else {
        chain = project->NewChain();
        chain->SetComm("ZEV");
        ProjectLinePins(project);
    }

    m_pInterface->move_to_id_state(false, 0);
    if (m_flavour.legacyExecuteStep) {
        m_pInterface->execute(false);
        m_pInterface->move_to_id_state(false, 0);
    }
    m_nDeviceCount = 0;
    ResetCounters();
    for (int i = 0; i < kZevClocks; ++i) {
        m_pInterface->qor_SDO();
        ++m_samples;
        // The first eight clocks carry two samples each, taken without a clock between them, so
        // the first ID can be checked for a steady TDO.
        if (i < 8) {
            m_pInterface->qor_SDO();
            ++m_samples;
        }
        ZevPattern(i) ? m_pInterface->one() : m_pInterface->zero();
    }
    Pump(1, 1, 0);
    Collect();

    int r = 0;
    const bool usb = m_flavour.singleSamplesOnUsb && fnGetUSBSupport();
    for (;;) {
        uint32_t id = 0;
        for (int b = 0; b < 8; ++b) {
            if (usb || m_nDeviceCount > 0) {
                id |= static_cast<uint32_t>(Sample(r)) << b;
                r += 1;
                continue;
            }
            // Bit b of the first ID uses samples 2b and 2b + 1, so the second device starts at
            // sample 16.
            const int first = Sample(r);
            const int second = Sample(r + 1);
            r += 2;
            // Two different readings without a clock between them mean no valid ID; 0xFF sends the
            // scan to JTAG.
            if (first != second) {
                id = 0xFF;
                break;
            }
            id |= static_cast<uint32_t>(first) << b;
        }
        // In JTAG-only mode the ZEV answer is discarded, which forces the branch below.
        if (m_bJtagOnly == 1)
            id = 0xFF;
        // At the first position this means that no ZEV chain answers, so JTAG is tried on the same
        // chain object. Behind a device already found it is a broken chain.
        if (id == 0xFF || id == 0) {
            if (m_nDeviceCount == 0) {
                chain->SetComm("JTAG");
                return ScanJtagChain(chain, project);
            }
            m_nDeviceCount = 0;
            return kScanChainFailed;
        }
        // The scanner's own pattern has arrived: with two devices, the third group reads 0xFE.
        if (id == kZevEndByte)
            break;
        // Counted before the device is added, so positions start at 1.
        if (++m_nDeviceCount > kMaxChainDevices) {
            m_nDeviceCount = 0;
            return kScanTooManyDevices;
        }
        const DeviceInfo* record = Database() ? Database()->GetDeviceWithCommAndID("ZEV", id) : nullptr;
        if (!record) {
            m_nDeviceCount = 0;
            return kScanChainFailed;
        }
        AddZevDevice(chain, record, id);
    }
    if (m_flavour.legacyExecuteStep) {
        m_pInterface->execute(false);
        m_pInterface->move_to_id_state(false, 0);
        Flush();
    } else {
        m_pInterface->move_to_id_state(false, m_nDeviceCount);
    }
    return m_nDeviceCount == 0 ? kScanNoDevice : kScanOk;
}

// Decodes a stream of mixed lengths: a device in bypass gives one bit, a device with an ID gives
// 32. The loop leaves by break on every outcome, so the clean-up behind it is always done.
int CChainScanner::ScanJtagChain(XcfChain* chain, XcfProject* project)
{
    m_bJtagChain = 1;
    m_nDeviceCount = 0;
    if (m_nScanOption == 2)
        ProjectLevelPins(project);
    else if (m_flavour.directShiftDr)
        m_pInterface->qor_setpin(kPinTrst, 1);
    if (m_bJtagOnly == 1)
        ProjectLevelPins(project);
    ProjectLinePins(project);
    Settle();

    m_pInterface->move_to_id_state(true, 0);
    // Both routes end in Shift-DR; the direct one skips the stay in Pause-DR.
    if (m_flavour.directShiftDr) {
        m_pInterface->jsclock();
        m_pInterface->sclock();
        m_pInterface->sclock();
    } else {
        // Select-DR, Capture-DR, Exit1-DR, four clocks in Pause-DR, Exit2-DR, Shift-DR.
        m_pInterface->jsclock();
        m_pInterface->sclock();
        m_pInterface->jsclock();
        for (int i = 0; i < 4; ++i)
            m_pInterface->sclock();
        m_pInterface->jsclock();
        m_pInterface->sclock();
    }
    m_pInterface->SetProtocolState(2);
    m_pInterface->qor_setpin(kPinTdi, 1);
    ResetCounters();
    SampledClocks(kJtagClocks, JtagPattern);
    Pump(1, 1, 0);
    Collect();

    DeviceList* database = Database();
    const DeviceInfo* nop = database ? database->GetDeviceWithCodeName("JTAG-NOP") : nullptr;
    int result = kScanOk;
    bool bypassSeen = false;
    int r = 0;
    for (;;) {
        // By the JTAG standard a bypass register captures 0 while an ID code starts with 1, so one
        // bit tells them apart. The end word also starts with 1 and cannot pass for a bypass.
        if (Sample(r) == 0) {
            r += 1;
            bypassSeen = true;
            if (++m_nDeviceCount > kMaxChainDevices) {
                m_nDeviceCount = 0;
                result = kScanChainFailed;
                break;
            }
            // Without a placeholder record the positions after it would
            // shift: the scan cannot describe the chain.
            if (!nop) {
                result = kScanChainFailed;
                break;
            }
            AddPlaceholder(chain, nop, 0, true);
            continue;
        }
        // The sample tested above was not consumed and is bit 0 of this ID.
        const uint32_t id = ReadBits(r, 32);
        // TDO never went low, or the samples ran out.
        if (id == 0xFFFFFFFF) {
            m_nDeviceCount = 0;
            result = kScanChainFailed;
            break;
        }
        // Example: an ID at samples 0 to 31, a bypass zero at 32, then the end word at 33 to 64
        // gives two devices.
        if (id == kJtagEndWord)
            break;
        if (++m_nDeviceCount > kMaxChainDevices) {
            m_nDeviceCount = 0;
            result = kScanTooManyDevices;
            break;
        }
        const DeviceInfo* record = database ? database->GetDeviceWithCommAndID("JTAG", id) : nullptr;
        if (record) {
            AddJtagDevice(chain, record, id);
        } else if (nop) {
            // An unlisted device keeps its place in the chain together with the ID it reported.
            AddPlaceholder(chain, nop, id, false);
        } else {
            result = kScanChainFailed;
            break;
        }
    }

    ResetCounters();
    // Sends 32 zeros for each device counted, and none where a failure has reset the count.
    Clocks(32 * m_nDeviceCount, false);
    m_pInterface->jzero();
    Pump(1, 0, 1);
    ResetCounters();
    m_pInterface->move_to_id_state(true, 0);

    // Needs a good scan with at least one bypass bit, and runs only under option 1, the "No"
    // setting. It comes after the clean-up because the interface must be back from the ID
    // read-out.
    if (result == kScanOk && bypassSeen && m_nDeviceCount > 0 && m_nScanOption == 1)
        result = IdentifyDualDevices(chain);
    if (result == kScanOk && m_nDeviceCount == 0)
        return kScanNoDevice;
    return result;
}

// ---- Device records ----

XcfChainDev* CChainScanner::AddZevDevice(XcfChain* chain, const DeviceInfo* record, uint32_t id)
{
    XcfChainDev* device = chain->NewDevice();
    if (!device)
        return nullptr;
    // The caller has already raised the count, so the first device gets position 1.
    device->SetPos(static_cast<uint16_t>(m_nDeviceCount));
    dialogs::FillScannedDevice(*Database(), *device, *record, dialogs::ScannedKind::kZev, m_flavour.records);
    // Set after the record is filled in, so the ID read from the chain is the one that stands.
    device->SetDeviceID(id);
    if (m_flavour.sharedNames)
        dialogs::AddSharedNames(*Database(), *device, "ZEV", id);
    return device;
}

// Same steps as AddZevDevice with the JTAG kind. The record comes from the database, so
// dereferencing Database() is valid here.
XcfChainDev* CChainScanner::AddJtagDevice(XcfChain* chain, const DeviceInfo* record, uint32_t id)
{
    XcfChainDev* device = chain->NewDevice();
    if (!device)
        return nullptr;
    device->SetPos(static_cast<uint16_t>(m_nDeviceCount));
    dialogs::FillScannedDevice(*Database(), *device, *record, dialogs::ScannedKind::kJtag, m_flavour.records);
    device->SetDeviceID(id);
    if (m_flavour.sharedNames)
        dialogs::AddSharedNames(*Database(), *device, "JTAG", id);
    return device;
}

// Holds a position whose type is unknown. A bypassed device comes with ID 0, an unlisted one with
// the ID it sent, and the flag picks the matching record kind. Shared names are not added.
XcfChainDev* CChainScanner::AddPlaceholder(XcfChain* chain, const DeviceInfo* record, uint32_t id, bool bypass)
{
    XcfChainDev* device = chain->NewDevice();
    if (!device)
        return nullptr;
    device->SetPos(static_cast<uint16_t>(m_nDeviceCount));
    dialogs::FillScannedDevice(*Database(), *device, *record,
                               bypass ? dialogs::ScannedKind::kBypassPlaceholder : dialogs::ScannedKind::kUnlisted,
                               m_flavour.records);
    device->SetDeviceID(id);
    return device;
}

// Rewrites a device already in the chain, so its position is left alone.
void CChainScanner::FillDualDevice(XcfChainDev* device, const DeviceInfo* record, uint32_t id)
{
    dialogs::FillScannedDevice(*Database(), *device, *record, dialogs::ScannedKind::kDual, m_flavour.records);
    device->SetDeviceID(id);
    if (m_flavour.sharedNames)
        dialogs::AddSharedNames(*Database(), *device, "DUAL", id);
}
