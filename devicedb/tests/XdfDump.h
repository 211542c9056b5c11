/*
 * Turns a loaded device database into one long string of labelled lines, so that comparing two
 * databases comes down to comparing two strings. The walk goes top down: database header, then
 * each family, each of its devices, and each device's lists and packages. All the functions append
 * to one string stream owned by the outermost call, so the text follows call order. Lists are
 * written in stored order and nothing is sorted, so two databases with the same entries in a
 * different order give different text.
 */
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "devicedb/DeviceList.h"

// Every field of a database as text, so that two databases compare whole.
namespace devicedb_test {

// Keeps a null string apart from an empty one: a null value gives "Vendor absent", an empty one
// gives "Vendor=". The name is streamed without a check, so it must not be null; the callers here
// pass literals.
inline void Text(std::ostringstream& o, const char* name, const char* value)
{
    // The null test has to come before the std::string is built, since constructing one from a
    // null pointer is undefined. Both branches yield std::string, which gives the conditional a
    // single type.
    o << name << (value ? "=" + std::string(value) : std::string(" absent")) << "\n";
}

// Appends one device to the caller's stream without a heading of its own; DumpDatabase writes the
// "Device" line first. A getter that has no line here cannot make two dumps differ, so a field
// added to DeviceInfo needs a line here before a comparison can notice it.
inline void DumpDevice(std::ostringstream& o, const DeviceInfo& d)
{
    Text(o, "Name", d.GetName());
    Text(o, "CodeName", d.GetCodeName());
    Text(o, "AliasName", d.GetAliasName());
    Text(o, "Family", d.GetFamily());
    Text(o, "Vendor", d.GetVendor());
    Text(o, "Access", d.GetAccess());
    Text(o, "Architecture", d.GetArchitecture());
    Text(o, "PON", d.GetPON());
    Text(o, "Comm", d.GetComm());
    Text(o, "AlgOptions", d.GetAlgOptions());
    Text(o, "AlgTemplate", d.GetAlgTemplate());
    Text(o, "ZEVAlgTemplate", d.GetZEVAlgTemplate());
    Text(o, "SoftIPFile", d.GetSoftIPFile());
    Text(o, "EBRFile", d.GetEBRFile());
    Text(o, "qorUESMask", d.GetqorUESMask());
    Text(o, "jtagUESMask", d.GetjtagUESMask());
    Text(o, "InstructionBypassPattern", d.GetInstructionBypassPattern());
    Text(o, "BSDLFile", d.GetBSDLFile());
    Text(o, "BSDLFileTime", d.GetBSDLFileTime());
    Text(o, "TurboAlgTemplate", d.GetTurboAlgTemplate());
    // The cast makes the stream print a number whatever integer type the getter returns. Without
    // it an 8-bit value of 65 would come out as the letter A. Signedness of narrower types
    // survives: a 32-bit -1 prints -1, while an unsigned 32-bit value with all bits set prints
    // 4294967295.
    o << "Pin=" << static_cast<int64_t>(d.GetPin()) << "\n";
    o << "BitMapTransformation=" << static_cast<int64_t>(d.GetBitMapTransformation()) << "\n";
    o << "qorDeviceID=" << static_cast<int64_t>(d.GetqorDeviceID()) << "\n";
    o << "jtagDeviceID=" << static_cast<int64_t>(d.GetjtagDeviceID()) << "\n";
    o << "jtagDeviceIDBackup=" << static_cast<int64_t>(d.GetjtagDeviceIDBackup()) << "\n";
    o << "DeviceIDMask=" << static_cast<int64_t>(d.GetDeviceIDMask()) << "\n";
    o << "DeviceIDMaskBackup=" << static_cast<int64_t>(d.GetDeviceIDMaskBackup()) << "\n";
    o << "DeviceIDScanMask=" << static_cast<int64_t>(d.GetDeviceIDScanMask()) << "\n";
    o << "IDLength=" << static_cast<int64_t>(d.GetIDLength()) << "\n";
    o << "ARCHLength=" << static_cast<int64_t>(d.GetARCHLength()) << "\n";
    o << "SEDLength=" << static_cast<int64_t>(d.GetSEDLength()) << "\n";
    o << "ELength=" << static_cast<int64_t>(d.GetELength()) << "\n";
    o << "ERow=" << static_cast<int64_t>(d.GetERow()) << "\n";
    o << "IRLength=" << static_cast<int64_t>(d.GetIRLength()) << "\n";
    o << "AddressLength=" << static_cast<int64_t>(d.GetAddressLength()) << "\n";
    o << "DataLength=" << static_cast<int64_t>(d.GetDataLength()) << "\n";
    o << "PhysicalUESLength=" << static_cast<int64_t>(d.GetPhysicalUESLength()) << "\n";
    o << "qorLogicalUESLength=" << static_cast<int64_t>(d.GetqorLogicalUESLength()) << "\n";
    o << "jtagLogicalUESLength=" << static_cast<int64_t>(d.GetjtagLogicalUESLength()) << "\n";
    o << "DisableDeviceSTAPLSupport=" << static_cast<int64_t>(d.GetDisableDeviceSTAPLSupport()) << "\n";
    o << "FuseNumber=" << static_cast<int64_t>(d.GetFuseNumber()) << "\n";
    o << "ProgramTime=" << static_cast<int64_t>(d.GetProgramTime()) << "\n";
    o << "EraseTime=" << static_cast<int64_t>(d.GetEraseTime()) << "\n";
    o << "VerifyTime=" << static_cast<int64_t>(d.GetVerifyTime()) << "\n";
    o << "BSCANLength=" << static_cast<int64_t>(d.GetBSCANLength()) << "\n";
    o << "IDInstruction=" << static_cast<int64_t>(d.GetIDInstruction()) << "\n";
    o << "ARCHRow=" << static_cast<int64_t>(d.GetARCHRow()) << "\n";
    o << "USERCODEInstruction=" << static_cast<int64_t>(d.GetUSERCODEInstruction()) << "\n";
    o << "InstructionBypass=" << static_cast<int64_t>(d.GetInstructionBypass()) << "\n";
    o << "BypassLength=" << static_cast<int64_t>(d.GetBypassLength()) << "\n";
    o << "BypassValue=" << static_cast<int64_t>(d.GetBypassValue()) << "\n";
    o << "TurboAlgIndex=" << static_cast<int64_t>(d.GetTurboAlgIndex()) << "\n";
    o << "BackupAddressLength=" << static_cast<int64_t>(d.GetBackupAddressLength()) << "\n";
    o << "BackupFuseNumber=" << static_cast<int64_t>(d.GetBackupFuseNumber()) << "\n";
    o << "BackupDataLength=" << static_cast<int64_t>(d.GetBackupDataLength()) << "\n";
    o << "DataFrames=" << static_cast<int64_t>(d.GetDataFrames()) << "\n";
    o << "FrameBytes=" << static_cast<int64_t>(d.GetFrameBytes()) << "\n";
    o << "HeaderBytes=" << static_cast<int64_t>(d.GetHeaderBytes()) << "\n";
    o << "DataFrameHeader=" << static_cast<int64_t>(d.GetDataFrameHeader()) << "\n";
    o << "StopBytes=" << static_cast<int64_t>(d.GetStopBytes()) << "\n";
    o << "UESBytes=" << static_cast<int64_t>(d.GetUESBytes()) << "\n";
    o << "TrailerBytes=" << static_cast<int64_t>(d.GetTrailerBytes()) << "\n";
    o << "EndBytes=" << static_cast<int64_t>(d.GetEndBytes()) << "\n";
    o << "BitstreamColWidth=" << static_cast<int64_t>(d.GetBitstreamColWidth()) << "\n";
    o << "SyncExtDoneAddress=" << static_cast<int64_t>(d.GetSyncExtDoneAddress()) << "\n";
    o << "SyncExtDoneColumn=" << static_cast<int64_t>(d.GetSyncExtDoneColumn()) << "\n";
    o << "MultibootCfgAddr=" << static_cast<int64_t>(d.GetMultibootCfgAddr()) << "\n";
    o << "MultibootChipSelColumn=" << static_cast<int64_t>(d.GetMultibootChipSelColumn()) << "\n";
    o << "MultibootSourceSelColumn=" << static_cast<int64_t>(d.GetMultibootSourceSelColumn()) << "\n";
    // From here on, repeated entries give one line each and carry no index or count. An empty list
    // leaves no trace, and an extra entry shows up as an extra line.
    for (int i = 0; i < d.GetQelIOCount(); ++i)
        Text(o, "QelIO", d.GetQelIO(i));
    for (int c : d.GetMultibootAutoAdd())
        o << "AutoAdd=" << c << "\n";
    for (const auto& r : d.GetlistAddressRange())
        o << "Range=" << r << "\n";
    // Records with several members go on one line, joined by "|", so that a mismatch shows the
    // whole record at once.
    for (const auto& e : d.GetlistControlRegZero())
        o << "R0=" << e.GetFrequency() << "|" << e.GetMasterClockFrequency() << "|" << e.GetClockDivider() << "\n";
    for (const auto& e : d.GetlistControlRegOne())
        o << "R1=" << e.GetBitName() << "|" << e.GetAddress() << "|" << e.GetColumn() << "\n";
    for (const auto& e : d.GetlistPersistent_fuse())
        o << "PF=" << e.GetAddress() << "|" << e.GetColumn() << "\n";
    for (const auto& e : d.GetlistControlStatus())
        o << "ST=" << e.GetBitName() << "|" << e.GetControl() << "|" << e.GetIndex() << "\n";
    for (const auto& e : d.GetControlVoltage())
        o << "V=" << e.GetVCCCore() << "|" << e.GetVCCJ() << "|" << e.GetPinList() << "\n";
    // The block name is written even when its bit list is empty, so a block without bits still
    // differs from a missing block. The leading space marks the bits as belonging to the block
    // above.
    for (const auto& block : d.GetlistControlEBR()) {
        o << "EBR=" << block.GetName() << "\n";
        for (const auto& b : block.GetBitList())
            o << " bit=" << b.GetBitName() << "|" << b.GetAddress() << "|" << b.GetColumn() << "\n";
    }
    // The pointer is used at once, even for a device with no packages, so the device must supply a
    // list object whose count may be zero.
    const PackageList* packages = d.GetDevicePackage();
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        const Package* p = packages->GetPackage(i);
        // A bare heading separates one package from the next, because labels such as "PON" are
        // also used for the device itself.
        o << "Package\n";
        Text(o, "Type", p->GetType());
        Text(o, "PON", p->GetPON());
        Text(o, "BackupPON", p->GetBackupPON());
        Text(o, "AliasPON", p->GetAliasPON());
        Text(o, "JDF", p->GetJDF());
        Text(o, "INI", p->GetINI());
        Text(o, "MCtrl", p->GetKestradSetting());
        // Vendor and name are read with the same index and form a pair, so their lines alternate.
        for (int a = 0; a < p->GetAdapterCount(); ++a) {
            Text(o, "AdapterVendor", p->GetAdapterVendor(a));
            Text(o, "AdapterName", p->GetAdapterName(a));
        }
    }
}

// The stream is local and starts with default formatting, so integers print in decimal and
// repeated calls on an unchanged database can be compared directly.
inline std::string DumpDatabase(const DeviceList& db)
{
    std::ostringstream o;
    Text(o, "Version", db.GetVersion());
    Text(o, "Comment", db.GetComment());
    for (int i = 0; i < db.GetFamilyCount(); ++i) {
        const FamilyList& f = *db.GetFamily(i);
        o << "Family\n";
        Text(o, "Name", f.GetName());
        Text(o, "Alias", f.GetAliasName());
        Text(o, "BypassInst", f.GetBypassInst());
        Text(o, "IDCodeInst", f.GetIDCodeInst());
        Text(o, "Extension", f.GetExtension());
        Text(o, "XFP", f.GetXFPFile());
        Text(o, "ICF", f.GetICFFile());
        Text(o, "Model", f.GetBitstreamModelTemplate());
        // The flags run together as eight digits in the order of the calls, with true as 1 and
        // false as 0. For example, flags=01000001 means that only Is1532Compliant and IsFPGADevice
        // are set. Reordering the calls changes what each digit stands for.
        o << "ISC=" << f.GetISCRelease() << " CFG=" << f.GetCFGPinCount() << " flags=" << f.IsReInitialize()
          << f.Is1532Compliant() << f.IsCDRFixed() << f.IsHidden() << f.IsDebugMode() << f.IsFPGALoaderSupport()
          << f.IsSTAPLSupport() << f.IsFPGADevice() << "\n";
        for (int k = 0; k < f.GetOperationCount(); ++k)
            Text(o, "Operation", f.GetOperation(k));
        for (const auto& m : f.GetListProgrammingModeControl())
            o << "Mode=" << m << "\n";
        // One line per control: the default value, then each operation with a "|" before it. A
        // control with no operations ends right after the default value.
        for (const auto& c : f.GetListBScanControl()) {
            o << "BScan=" << c.DefaultValue;
            for (const auto& op : c.Operations)
                o << "|" << op;
            o << "\n";
        }
        // Devices are written inside their family's section, so a device that moves to another
        // family changes the text even if its own fields are the same.
        for (int k = 0; k < f.GetDeviceCount(); ++k) {
            o << "Device\n";
            DumpDevice(o, *f.GetDevice(k));
        }
    }
    return o.str();
}

} // namespace devicedb_test
