/*
 * Fills a chain device's record from its device database entry after a scan has identified it.
 * FillScannedDevice drives the work: the scanned kind and the rules decide which helpers run and
 * whether old values are cleared or kept. The helpers write straight into the device, and some
 * overwrite what an earlier step set, so their order matters. AddSharedNames is a separate step
 * that lists the names when several database entries share one ID.
 */
#include "programs/tarkon/cablescan/ScanRecords.h"

#include <string>

#include "chain/IscActionList.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

namespace {

bool Has(const char* text)
{
    return text && *text;
}

bool IsCustomFamily(const DeviceInfo& record)
{
    return record.GetFamily() && std::string(record.GetFamily()) == "Custom";
}

void SetFirstProgrammingOperation(DeviceList& database, XcfChainDev& device, const DeviceInfo& record,
                                  const ScanRecordRules& rules)
{
    const FamilyList* family = database.GetFamily(record.GetFamily());
    if (!family)
        return;
    // The first match in the family's order wins, so with bypassOperations a bypass operation
    // listed ahead of the programming one is taken. Without a match the device keeps the operation
    // it had.
    for (int i = 0; i < family->GetOperationCount(); ++i) {
        const char* operation = family->GetOperation(i);
        if (IsProgramInst(operation) || (rules.bypassOperations && IsBypassInst(operation))) {
            device.SetOperation(operation);
            return;
        }
    }
}

// The JTAG operation rule: Custom and bypass devices are bypassed, the
// others take the family's first programming operation.
void SetJtagOperation(DeviceList& database, XcfChainDev& device, const DeviceInfo& record,
                      const ScanRecordRules& rules)
{
    if (IsCustomFamily(record)) {
        device.SetOperation("Bypass");
        return;
    }
    if (!IsBypassDevice(&record, 1)) {
        SetFirstProgrammingOperation(database, device, record, rules);
        return;
    }
    device.SetOperation("Bypass");
    if (record.GetCodeName())
        device.SetRef(record.GetCodeName());
    if (Has(record.GetBSDLFile()))
        device.SetBSDLFilename(record.GetBSDLFile());
    if (record.GetBSDLFileTime())
        device.SetFileTime(record.GetBSDLFileTime());
    // An existing list is emptied and reused, so that the new "Bypass" action is the first one and
    // index 0 selects it.
    IscActionList* actions = device.GetActionList();
    if (actions)
        actions->DeleteActionList();
    else
        actions = device.NewActionList();
    if (actions) {
        if (XcfAction* action = actions->NewAction())
            action->SetActionName("Bypass");
        actions->SetSelectedAction(0);
    }
}

void SetDefaultOptions(DeviceList& database, XcfChainDev& device, const DeviceInfo& record,
                       const ScanRecordRules& rules)
{
    XcfDevOption* options = device.GetDeviceOption();
    options->SetIOState(0, "HighZ");
    const FamilyList* family = database.GetFamily(record.GetFamily());
    if (rules.ioVector && record.GetBSCANLength() != 0 && family && !family->GetListBScanControl().empty()) {
        // One hex digit covers four boundary-scan bits, rounded up: 10 bits give 3 digits, "0xFFF"
        // or "0x000". The family's first control entry alone decides the digit for the whole
        // vector.
        const char digit = family->GetListBScanControl().front().DefaultValue == 1 ? 'F' : '0';
        options->SetIOVector(("0x" + std::string((record.GetBSCANLength() + 3) / 4, digit)).c_str());
    }
    options->SetAutoIncrement(0);
    options->SetTCKFrequency(1.0f);
    options->SetSVFProcessor("Tarkon");
    options->SetSVFVendor("JTAG STANDARD");
    options->SetUSERCODE("");
    options->SetReinitialize(database.GetReInitializewfamilyName(record.GetFamily()) ? 1 : 0);
    options->SetOverrideUES(1);
}

void SetAccessMode(XcfChainDev& device, const DeviceInfo& record, const ScanRecordRules& rules)
{
    const std::string access = record.GetAccess() ? record.GetAccess() : "";
    const char* mode = access == "JTAG/CPU"        ? "EE"
                       : access == "JTAG/SERIAL"   ? "JTAG"
                       : access == "JTAG/BYTEWIDE" ? rules.byteWideAccess
                                                   : nullptr;
    // Any other access text, or a null byteWideAccess, leaves the mode as it was.
    if (mode)
        device.GetDeviceOption()->SetAccessMode(mode);
}

void SetFirstPackage(XcfChainDev& device, const DeviceInfo& record, bool allWithoutPackage)
{
    const PackageList* packages = record.GetDevicePackage();
    // The package's own PON replaces the one FillScannedDevice may have set just before. With no
    // package and no "All" fallback, both fields stay unchanged.
    if (const Package* first = packages->GetPackage(0)) {
        device.SetPackage(first->GetType());
        device.SetPON(first->GetPON());
    } else if (allWithoutPackage) {
        device.SetPackage("All");
        device.SetPON(record.GetPON());
    }
}

void SetBypass(XcfChainDev& device, bool zelmoPlus, int irLength, const std::string& instruction)
{
    XcfDevBypass* bypass = device.GetByPass();
    bypass->SetInstrLen(irLength);
    std::string length = zelmoPlus ? "00" : "0";
    bypass->SetBypassLen(zelmoPlus ? 2 : 1);
    bypass->SetBypassVal(length.data());
    // A writable copy for the call, which keeps the caller's constant text out of reach.
    std::string text = instruction;
    bypass->SetInstr(text.data());
}

void ClearFileTexts(XcfChainDev& device)
{
    device.SetFile("");
    device.SetReadBackFile("");
    device.SetMaskFile("");
    device.SetJedecChecksum("");
    device.SetFileTime("");
}

} // namespace

std::string BypassInstructionText(DeviceList& database, const DeviceInfo& record)
{
    const int n = record.GetIRLength();
    if (IsCustomFamily(record))
        return Has(record.GetInstructionBypassPattern()) ? record.GetInstructionBypassPattern()
                                                         : std::string(static_cast<size_t>(n), '1');
    if (IsBypassDevice(&record, 1)) {
        const uint32_t opcode = record.GetInstructionBypass();
        // An opcode of zero is taken as not given, and all ones is the BYPASS instruction of the
        // JTAG standard.
        if (opcode == 0)
            return std::string(static_cast<size_t>(n), '1');
        std::string text;
        // The lowest bit comes first: opcode 0x0F with 8 bits gives "11110000". Shifting a 32-bit
        // value by 32 or more is undefined, so longer registers are padded with '0'.
        for (int i = 0; i < n; ++i)
            text += (i < 32 && (opcode >> i) & 1u) ? '1' : '0';
        return text;
    }
    const char* family = database.GetBypassInstwfamilyName(record.GetFamily());
    // A family text is returned as it stands, whatever its length against n.
    return Has(family) ? family : std::string(static_cast<size_t>(n), '1');
}

void FillScannedDevice(DeviceList& database, XcfChainDev& device, const DeviceInfo& record, ScannedKind kind,
                       const ScanRecordRules& rules)
{
    const bool placeholder = kind == ScannedKind::kBypassPlaceholder || kind == ScannedKind::kUnlisted;
    if (kind != ScannedKind::kUnlisted)
        device.SetRef("");
    device.SetName(record.GetCodeName());
    // Clearing must come before the operation is set, because SetJtagOperation stores the BSDL
    // file time and the reference of bypass devices, which would otherwise be wiped again.
    if (!placeholder)
        ClearFileTexts(device);
    device.SetComm(record.GetComm());
    switch (kind) {
    case ScannedKind::kZev:
        device.SetOperation(IsBypassDevice(&record, 2) ? "Bypass" : nullptr);
        // The operation was just set to null, so a family without a programming operation does not
        // bring back the previous one.
        if (!IsBypassDevice(&record, 2))
            SetFirstProgrammingOperation(database, device, record, rules);
        break;
    case ScannedKind::kJtag:
    case ScannedKind::kDual:
        SetJtagOperation(database, device, record, rules);
        break;
    default:
        device.SetOperation("Bypass");
        break;
    }
    if (kind == ScannedKind::kJtag || kind == ScannedKind::kBypassPlaceholder || kind == ScannedKind::kDual)
        device.SetPON(record.GetPON());
    device.SetFamily(record.GetFamily());
    // Only these two kinds fall back to "All"; the others keep their old package when the database
    // lists none.
    SetFirstPackage(device, record, kind == ScannedKind::kJtag || kind == ScannedKind::kUnlisted);
    device.SetVendor(record.GetVendor());
    SetDefaultOptions(database, device, record, rules);
    const bool legacy = kind == ScannedKind::kZev;
    if (kind == ScannedKind::kJtag || kind == ScannedKind::kDual || (legacy && !rules.legacyBypassRegister))
        SetAccessMode(device, record, rules);
    // For this kind legacyBypassRegister chooses one of two steps: off sets the access mode and
    // leaves the bypass data alone, on skips the access mode and writes the bypass data below.
    if (legacy && !rules.legacyBypassRegister)
        return;
    const bool zelmoPlus =
        rules.wideBypassFamily && kind == ScannedKind::kJtag && IsZelmoPlusFamily(record.GetFamily());
    // The DUAL pass steps over listed devices by this stored length, so a wrong value would shift
    // every register it measures after them. Placeholders store zero and an empty instruction.
    const int irLength = placeholder ? 0 : record.GetIRLength();
    SetBypass(device, zelmoPlus, irLength, placeholder ? "" : BypassInstructionText(database, record));
}

void AddSharedNames(DeviceList& database, XcfChainDev& device, const char* comm, uint32_t id)
{
    std::vector<std::string> names;
    // A single match needs no choice, so the device's name list is left untouched.
    if (database.GetDeviceListWithCommAndID(comm, id, names) <= 1)
        return;
    for (size_t i = 0; i < names.size(); ++i) {
        // The first name goes through SetNameList and the rest are appended, which keeps the
        // database order.
        if (i == 0)
            device.SetNameList(names[i].c_str());
        else
            device.AddNameList(names[i].c_str());
    }
}

} // namespace dialogs
