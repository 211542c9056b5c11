/*
 * Reads the device IDs of a configured chain again over the open cable and turns the first
 * position that goes wrong into suspect-pin marks on a mirror chain. DiagnoseChain checks its
 * arguments, sets the level pins and hands over to the ZEV or the JTAG walk by the configured
 * chain's comm string. Both walks clock a pattern through the chain, collect TDO samples into the
 * scanner's buffer and decode them from the last device back to the first. The findings travel
 * only through the mirror chain and the suspect index. InitCable has to run first, because without
 * an interface nothing is diagnosed.
 */
#include <string>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/cablescan/CChainScanner.h"

namespace {

// A suspect cable signal on a diagnosis device: a pin outside the signal levels.
constexpr int kSuspectState = 9;

// An index outside the chain is ignored, so a caller need not check that a neighbour exists.
void Mark(XcfChain* diagnosis, int index, const char* pin)
{
    if (XcfChainDev* device = index >= 0 && index < diagnosis->GetDeviceCount() ? diagnosis->GetDevice(index) : nullptr)
        device->AddPin(pin, static_cast<eSignal>(kSuspectState));
}

// Marks both sides of the link between o and o + 1. With n = 3, o = 1 gives TDI on device 2 and
// QOREN and TDO on device 1; o = 2 has no successor and gives QOREN, TCK and TDO on device 2.
void ZevBreakSet(XcfChain* diagnosis, int o, int n)
{
    if (o + 1 < n)
        Mark(diagnosis, o + 1, "TDI");
    Mark(diagnosis, o, "QOREN");
    if (o == n - 1)
        Mark(diagnosis, o, "TCK");
    Mark(diagnosis, o, "TDO");
}

// Same link as in ZevBreakSet, but TCK stays unmarked even when o is the last device.
void SecondLookSet(XcfChain* diagnosis, int o, int n)
{
    if (o + 1 < n)
        Mark(diagnosis, o + 1, "TDI");
    Mark(diagnosis, o, "QOREN");
    Mark(diagnosis, o, "TDO");
}

void JtagBreakSet(XcfChain* diagnosis, int o, int n)
{
    Mark(diagnosis, o, "TMS");
    Mark(diagnosis, o, "TCK");
    Mark(diagnosis, o, "TDO");
    if (o + 1 < n)
        Mark(diagnosis, o + 1, "TDI");
}

// A null device or name becomes an empty string, since building a std::string from null is
// undefined.
std::string Name(const XcfChainDev* device)
{
    return device && device->GetName() ? device->GetName() : "";
}

} // namespace

// The return value is 0 on every path, so callers have to look at the marks and the suspect index
// for the outcome.
int CChainScanner::DiagnoseChain(XcfProject* project, XcfProject* diagnosis, int* suspectIndex, bool qorenLevel,
                                 bool trstLevel, int chainIndex)
{
    if (!m_pInterface || !project || !diagnosis)
        return 0;
    m_bJtagChain = 0;
    m_nDeviceCount = 0;
    ResetCounters();
    if (!m_flavour.levelsFromCaller)
        qorenLevel = trstLevel = false;
    m_pInterface->qor_setpin(kPinTrst, trstLevel ? 1 : 0);
    m_pInterface->qor_setpin(kPinQoren, qorenLevel ? 1 : 0);
    if (project->GetChainCount() == 0)
        return 0;
    XcfChain* configured = project->GetChain(chainIndex);
    XcfChain* marks = diagnosis->GetChain(chainIndex);
    // The diagnosis project mirrors the configured chain; anything else
    // cannot carry the marks.
    if (!configured || !marks || marks->GetDeviceCount() != configured->GetDeviceCount())
        return 0;
    // Gives the walks a valid place to write when the caller passes no index.
    int ignored = 0;
    if (!suspectIndex)
        suspectIndex = &ignored;
    const XcfProject* pins = m_flavour.diagnosisPinsFromCopy ? diagnosis : project;
    if (configured->GetComm() && std::string(configured->GetComm()) == "ZEV")
        DiagnoseZev(pins, configured, marks, suspectIndex);
    else
        DiagnoseJtag(pins, configured, marks, suspectIndex);
    return 0;
}

// Works in two stages: an eight-bit ID walk with a second look at the first break, then a five-bit
// check if the first stage blamed nothing.
void CChainScanner::DiagnoseZev(const XcfProject* project, XcfChain* configured, XcfChain* diagnosis,
                                int* suspectIndex)
{
    const int n = configured->GetDeviceCount();
    DeviceList* database = Database();
    auto lookup = [&](int d, uint32_t v) -> const DeviceInfo* {
        const char* comm = IsTevlo3KPart(configured->GetDevice(d)->GetName()) ? "DUAL" : "ZEV";
        return database ? database->GetDeviceWithCommAndID(comm, v) : nullptr;
    };
    // Stricter than lookup: the ID must be listed and its code name must equal the configured
    // name.
    auto recognised = [&](int d, const DeviceInfo* record) {
        return record && record->GetCodeName() && Name(configured->GetDevice(d)) == record->GetCodeName();
    };

    m_bJtagChain = 0;
    ProjectLevelPins(project);
    ProjectLinePins(project);
    m_pInterface->pulse_width(2);
    m_pInterface->move_to_id_state(false, 0);
    SampledClocks(8 * n, [](int i) { return i % 8 != 0; });
    Pump(1, 1, 0);
    Collect();

    bool seen = false;
    bool zeroSeen = false;
    bool unlistedSeen = false;
    int r = 0;
    for (int i = 0; i < n; ++i) {
        // The last device is nearest TDO and is read first: with n = 3, i = 0 is device 2.
        const int d = n - 1 - i;
        const uint32_t v = ReadBits(r, 8);
        const DeviceInfo* record = lookup(d, v);
        diagnosis->GetDevice(d)->SetDeviceID(v);
        const bool seenBefore = seen;
        if (recognised(d, record)) {
            diagnosis->GetDevice(d)->SetName(record->GetCodeName());
            seen = true;
        }
        // Remembered for the verdict at the end, which needs them only if no single device gets
        // the blame.
        if (!record)
            (v == 0 ? zeroSeen : unlistedSeen) = true;
        // An unlisted ID counts as a break only after a device nearer TDO was recognised, which
        // shows that the path from there on works.
        if (!(seenBefore && !record))
            continue;
        // Second look with a five-bit pattern after a fresh entry.
        const int o = d;
        *suspectIndex = o;
        m_pInterface->qor_setpin(kPinQoren, 1);
        m_pInterface->pulse_width(2);
        m_pInterface->qor_setpin(kPinQoren, 0);
        m_pInterface->pulse_width(2);
        m_pInterface->execute(false);
        ResetCounters();
        SampledClocks(8 * n, [](int k) { return k % 5 != 0; });
        Pump(1, 1, 0);
        Collect();
        int look = 0;
        for (int k = 0; k < n; ++k) {
            const int dk = n - 1 - k;
            const DeviceInfo* second = lookup(dk, ReadBits(look, 8));
            // Still unlisted on the second look: only TCK of the suspect is marked.
            if (!second) {
                Mark(diagnosis, o, "TCK");
                return;
            }
            if (recognised(dk, second)) {
                SecondLookSet(diagnosis, o, n);
                return;
            }
        }
        // Reached when the second look found listed IDs but no configured name; the five-bit check
        // then decides and overwrites the suspect index.
        break;
    }

    // Five-bit check of every device's instruction path.
    m_pInterface->qor_setpin(kPinCableEn, 1);
    m_pInterface->pulse_width(2);
    const XcfProjectOption* options = project->GetOptions();
    auto each = [options](const char* pin, auto action) {
        for (int i = 0; i < options->GetPinCount(); ++i)
            if (options->GetPinName(i) && std::string(options->GetPinName(i)) == pin)
                action(options->GetPinState(i));
    };
    for (int i = 0; i < options->GetPinCount(); ++i) {
        const std::string name = options->GetPinName(i) ? options->GetPinName(i) : "";
        if (name == "QOREN")
            m_pInterface->qor_setpin(kPinQoren, 0);
        else if (name == "TRST" && options->GetPinState(i) != ABSENT)
            m_pInterface->qor_setpin(kPinTrst, static_cast<unsigned char>(options->GetPinState(i)));
    }
    ProjectLinePins(project);
    m_pInterface->pulse_width(2);
    // The pulse is sent only if the project lists QOREN among its pins.
    each("QOREN", [this](eSignal) { m_pInterface->qor_setpin(kPinQoren, 1); });
    m_pInterface->pulse_width(2);
    each("QOREN", [this](eSignal) { m_pInterface->qor_setpin(kPinQoren, 0); });
    m_pInterface->pulse_width(2);
    m_pInterface->execute(false);
    ResetCounters();
    SampledClocks(5 * n, [](int k) { return k % 5 != 0; });
    Pump(1, 1, 0);
    Collect();
    r = 0;
    for (int i = 0; i < n; ++i) {
        // Five zero bits pass. A missing sample reads as 1, so a short read-back counts as a
        // failure here.
        if (ReadBits(r, 5) == 0)
            continue;
        const int o = n - 1 - i;
        *suspectIndex = o;
        // The last device has no successor to compare, so the walk goes on towards device 0.
        if (o + 1 >= n)
            continue;
        const std::string next = Name(configured->GetDevice(o + 1));
        if (next == "22V10" || next == "Nesko22" || next == "Nesko18")
            continue;
        if (seen)
            Mark(diagnosis, o, "TCK");
        else
            ZevBreakSet(diagnosis, o, n);
        return;
    }
    *suspectIndex = 0;
    // No device was singled out, so device 0 takes the mark; a zero ID outranks an unlisted one.
    if (zeroSeen)
        Mark(diagnosis, 0, "TMS");
    else if (unlistedSeen)
        Mark(diagnosis, 0, "TDI");
    else
        ZevBreakSet(diagnosis, 0, n);
}

void CChainScanner::DiagnoseJtag(const XcfProject* project, XcfChain* configured, XcfChain* diagnosis,
                                 int* suspectIndex)
{
    const int n = configured->GetDeviceCount();
    DeviceList* database = Database();
    m_bJtagChain = 1;
    ProjectLevelPins(project);
    ProjectLinePins(project);
    Settle();
    m_pInterface->move_to_id_state(true, n);
    // From here one jsclock and two sclocks lead through Select-DR and Capture-DR to Shift-DR.
    m_pInterface->jsclock();
    m_pInterface->sclock();
    m_pInterface->sclock();
    m_pInterface->SetProtocolState(2);
    m_pInterface->qor_setpin(kPinTdi, 1);
    ResetCounters();
    SampledClocks(32 * n, [](int i) { return i % 32 != 31; });
    Pump(1, 1, 0);
    Collect();
    // The IDs are already copied by Collect, so this traffic cannot disturb the walk below.
    Clocks(32 * n, false);
    m_pInterface->jzero();
    Pump(1, 0, 1);
    m_pInterface->ResetReadBackCounters();
    m_pInterface->move_to_id_state(true, 0);

    bool seen = false;
    int r = 0;
    for (int i = 0; i < n; ++i) {
        const int d = n - 1 - i;
        const uint32_t v = ReadBits(r, 32);
        const DeviceInfo* record = database ? database->GetDeviceWithCommAndID("JTAG", v) : nullptr;
        diagnosis->GetDevice(d)->SetDeviceID(v);
        const bool seenBefore = seen;
        if (record && record->GetCodeName() && Name(configured->GetDevice(d)) == record->GetCodeName()) {
            diagnosis->GetDevice(d)->SetName(record->GetCodeName());
            seen = true;
        }
        // All ones is a break even at the first position read. With n = 3, a recognised device 2
        // followed by an unlisted ID blames device 1: TMS, TCK and TDO there, TDI on device 2.
        if ((seenBefore && !record) || v == 0xFFFFFFFF) {
            *suspectIndex = d;
            JtagBreakSet(diagnosis, d, n);
            return;
        }
    }
    *suspectIndex = 0;
    Mark(diagnosis, 0, "TDI");
}
