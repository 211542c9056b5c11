#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/BObject.h"
#include "devicedb/DeviceRegisterLists.h"
#include "devicedb/DeviceStrElement.h"
#include "devicedb/Package.h"
#include "devicedb/RecordWatch.h"

class FamilyList;

// One device type of the device database: names, programming interface, ID
// codes and masks, register lengths, fuse geometry, pulse widths, template
// and companion file names, packages, qelIO rows, bitstream sizes, special
// fuses and the register and fuse lists. Belongs to one family, which it
// does not own. Deep copies are made with the pointer constructor only.
class DeviceInfo : public BObject {
public:
    explicit DeviceInfo(FamilyList& family);
    explicit DeviceInfo(const DeviceInfo* source);
    DeviceInfo(const DeviceInfo&) = delete;
    DeviceInfo& operator=(const DeviceInfo&) = delete;
    ~DeviceInfo() override;

    // Texts: null from a getter for a text never set; a null text given to a setter keeps the old one.
    char* GetName() const { return m_Name.GetString(); }
    void SetName(const char* text) { m_sharedMark.SetText(m_Name, text); }
    char* GetCodeName() const { return m_CodeName.GetString(); }
    void SetCodeName(const char* text) { m_sharedMark.SetText(m_CodeName, text); }
    char* GetAliasName() const { return m_AliasName.GetString(); }
    void SetAliasName(const char* text) { m_sharedMark.SetText(m_AliasName, text); }
    char* GetFamily() const { return m_Family.GetString(); }
    void SetFamily(const char* text) { m_sharedMark.SetText(m_Family, text); }
    char* GetVendor() const { return m_Vendor.GetString(); }
    void SetVendor(const char* text) { m_sharedMark.SetText(m_Vendor, text); }
    char* GetAccess() const { return m_Access.GetString(); }
    void SetAccess(const char* text) { m_sharedMark.SetText(m_Access, text); }
    char* GetArchitecture() const { return m_Architecture.GetString(); }
    void SetArchitecture(const char* text) { m_sharedMark.SetText(m_Architecture, text); }
    char* GetPON() const { return m_PON.GetString(); }
    void SetPON(const char* text) { m_sharedMark.SetText(m_PON, text); }
    char* GetComm() const { return m_Comm.GetString(); }
    char* GetAlgOptions() const { return m_AlgOptions.GetString(); }
    char* GetAlgTemplate() const { return m_AlgTemplate.GetString(); }
    void SetAlgTemplate(const char* text) { m_sharedMark.SetText(m_AlgTemplate, text); }
    char* GetZEVAlgTemplate() const { return m_ZEVAlgTemplate.GetString(); }
    void SetZEVAlgTemplate(const char* text) { m_sharedMark.SetText(m_ZEVAlgTemplate, text); }
    char* GetSoftIPFile() const { return m_SoftIPFile.GetString(); }
    void SetSoftIPFile(const char* text) { m_sharedMark.SetText(m_SoftIPFile, text); }
    char* GetEBRFile() const { return m_EBRFile.GetString(); }
    void SetEBRFile(const char* text) { m_sharedMark.SetText(m_EBRFile, text); }
    char* GetqorUESMask() const { return m_qorUESMask.GetString(); }
    char* GetjtagUESMask() const { return m_jtagUESMask.GetString(); }
    char* GetInstructionBypassPattern() const { return m_InstructionBypassPattern.GetString(); }
    void SetInstructionBypassPattern(const char* text) { m_sharedMark.SetText(m_InstructionBypassPattern, text); }
    char* GetBSDLFile() const { return m_BSDLFile.GetString(); }
    void SetBSDLFile(const char* text) { m_sharedMark.SetText(m_BSDLFile, text); }
    char* GetBSDLFileTime() const { return m_BSDLFileTime.GetString(); }
    void SetBSDLFileTime(const char* text) { m_sharedMark.SetText(m_BSDLFileTime, text); }
    char* GetTurboAlgTemplate() const { return m_TurboAlgTemplate.GetString(); }
    void SetTurboAlgTemplate(const char* text) { m_sharedMark.SetText(m_TurboAlgTemplate, text); }
    // Also sets the algorithm option text; a later SetAlgOptions wins.
    void SetComm(const char* text);
    void SetAlgOptions(const char* text) { m_sharedMark.SetText(m_AlgOptions, text); }
    // Masks are held as "0x" and upper-case hexadecimal digits, two per byte,
    // whether they come from a file or from plain digits typed by the user;
    // a text that is not hexadecimal is kept as it is.
    void SetqorUESMask(const char* text);
    void SetjtagUESMask(const char* text);

    // Numbers and flags.
    uint16_t GetPin() const { return m_Pin; }
    void SetPin(uint16_t value) { m_sharedMark.Set(m_Pin, value); }
    uint16_t GetBitMapTransformation() const { return m_BitMapTransformation; }
    void SetBitMapTransformation(uint16_t value) { m_sharedMark.Set(m_BitMapTransformation, value); }
    uint32_t GetqorDeviceID() const { return m_qorDeviceID; }
    void SetqorDeviceID(uint32_t value) { Set(m_qorDeviceID, value); }
    uint32_t GetjtagDeviceID() const { return m_jtagDeviceID; }
    void SetjtagDeviceID(uint32_t value) { Set(m_jtagDeviceID, value); }
    uint32_t GetjtagDeviceIDBackup() const { return m_jtagDeviceIDBackup; }
    void SetjtagDeviceIDBackup(uint32_t value) { m_sharedMark.Set(m_jtagDeviceIDBackup, value); }
    uint32_t GetDeviceIDMask() const { return m_DeviceIDMask; }
    void SetDeviceIDMask(uint32_t value) { m_sharedMark.Set(m_DeviceIDMask, value); }
    uint32_t GetDeviceIDMaskBackup() const { return m_DeviceIDMaskBackup; }
    void SetDeviceIDMaskBackup(uint32_t value) { m_sharedMark.Set(m_DeviceIDMaskBackup, value); }
    uint32_t GetDeviceIDScanMask() const { return m_DeviceIDScanMask; }
    void SetDeviceIDScanMask(uint32_t value) { Set(m_DeviceIDScanMask, value); }
    uint16_t GetIDLength() const { return m_IDLength; }
    void SetIDLength(uint16_t value) { m_sharedMark.Set(m_IDLength, value); }
    uint32_t GetARCHLength() const { return m_ARCHLength; }
    void SetARCHLength(uint32_t value) { m_sharedMark.Set(m_ARCHLength, value); }
    uint16_t GetSEDLength() const { return m_SEDLength; }
    void SetSEDLength(uint16_t value) { m_sharedMark.Set(m_SEDLength, value); }
    uint32_t GetELength() const { return m_ELength; }
    void SetELength(uint32_t value) { m_sharedMark.Set(m_ELength, value); }
    uint16_t GetERow() const { return m_ERow; }
    void SetERow(uint16_t value) { m_sharedMark.Set(m_ERow, value); }
    uint16_t GetIRLength() const { return m_IRLength; }
    void SetIRLength(uint16_t value) { m_sharedMark.Set(m_IRLength, value); }
    uint32_t GetAddressLength() const { return m_AddressLength; }
    void SetAddressLength(uint32_t value) { m_sharedMark.Set(m_AddressLength, value); }
    uint32_t GetDataLength() const { return m_DataLength; }
    void SetDataLength(uint32_t value) { m_sharedMark.Set(m_DataLength, value); }
    uint32_t GetPhysicalUESLength() const { return m_PhysicalUESLength; }
    void SetPhysicalUESLength(uint32_t value) { m_sharedMark.Set(m_PhysicalUESLength, value); }
    uint32_t GetqorLogicalUESLength() const { return m_qorLogicalUESLength; }
    void SetqorLogicalUESLength(uint32_t value) { m_sharedMark.Set(m_qorLogicalUESLength, value); }
    uint32_t GetjtagLogicalUESLength() const { return m_jtagLogicalUESLength; }
    void SetjtagLogicalUESLength(uint32_t value) { m_sharedMark.Set(m_jtagLogicalUESLength, value); }
    bool GetDisableDeviceSTAPLSupport() const { return m_DisableDeviceSTAPLSupport; }
    void SetDisableDeviceSTAPLSupport(bool value) { m_sharedMark.Set(m_DisableDeviceSTAPLSupport, value); }
    uint32_t GetFuseNumber() const { return m_FuseNumber; }
    void SetFuseNumber(uint32_t value) { Set(m_FuseNumber, value); }
    uint16_t GetProgramTime() const { return m_ProgramTime; }
    void SetProgramTime(uint16_t value) { m_sharedMark.Set(m_ProgramTime, value); }
    uint32_t GetEraseTime() const { return m_EraseTime; }
    void SetEraseTime(uint32_t value) { m_sharedMark.Set(m_EraseTime, value); }
    uint16_t GetVerifyTime() const { return m_VerifyTime; }
    void SetVerifyTime(uint16_t value) { m_sharedMark.Set(m_VerifyTime, value); }
    uint32_t GetBSCANLength() const { return m_BSCANLength; }
    void SetBSCANLength(uint32_t value) { m_sharedMark.Set(m_BSCANLength, value); }
    uint32_t GetIDInstruction() const { return m_IDInstruction; }
    void SetIDInstruction(uint32_t value) { m_sharedMark.Set(m_IDInstruction, value); }
    uint16_t GetARCHRow() const { return m_ARCHRow; }
    void SetARCHRow(uint16_t value) { m_sharedMark.Set(m_ARCHRow, value); }
    uint32_t GetUSERCODEInstruction() const { return m_USERCODEInstruction; }
    void SetUSERCODEIntruction(uint32_t value) { m_sharedMark.Set(m_USERCODEInstruction, value); }
    uint32_t GetInstructionBypass() const { return m_InstructionBypass; }
    void SetInstructionBypass(uint32_t value) { m_sharedMark.Set(m_InstructionBypass, value); }
    uint16_t GetBypassLength() const { return m_BypassLength; }
    void SetBypassLength(uint16_t value) { m_sharedMark.Set(m_BypassLength, value); }
    uint32_t GetBypassValue() const { return m_BypassValue; }
    void SetBypassValue(uint32_t value) { m_sharedMark.Set(m_BypassValue, value); }
    uint8_t GetTurboAlgIndex() const { return m_TurboAlgIndex; }
    void SetTurboAlgIndex(uint8_t value) { m_sharedMark.Set(m_TurboAlgIndex, value); }
    uint32_t GetBackupAddressLength() const { return m_BackupAddressLength; }
    void SetBackupAddressLength(uint32_t value) { m_sharedMark.Set(m_BackupAddressLength, value); }
    uint32_t GetBackupFuseNumber() const { return m_BackupFuseNumber; }
    void SetBackupFuseNumber(uint32_t value) { m_sharedMark.Set(m_BackupFuseNumber, value); }
    uint32_t GetBackupDataLength() const { return m_BackupDataLength; }
    void SetBackupDataLength(uint32_t value) { m_sharedMark.Set(m_BackupDataLength, value); }
    uint32_t GetDataFrames() const { return m_DataFrames; }
    void SetDataFrames(uint32_t value) { m_sharedMark.Set(m_DataFrames, value); }
    uint32_t GetFrameBytes() const { return m_FrameBytes; }
    void SetFrameBytes(uint32_t value) { m_sharedMark.Set(m_FrameBytes, value); }
    uint32_t GetHeaderBytes() const { return m_HeaderBytes; }
    void SetHeaderBytes(uint32_t value) { m_sharedMark.Set(m_HeaderBytes, value); }
    uint32_t GetDataFrameHeader() const { return m_DataFrameHeader; }
    void SetDataFrameHeader(uint32_t value) { m_sharedMark.Set(m_DataFrameHeader, value); }
    uint32_t GetStopBytes() const { return m_StopBytes; }
    void SetStopBytes(uint32_t value) { m_sharedMark.Set(m_StopBytes, value); }
    uint32_t GetUESBytes() const { return m_UESBytes; }
    void SetUESBytes(uint32_t value) { m_sharedMark.Set(m_UESBytes, value); }
    uint32_t GetTrailerBytes() const { return m_TrailerBytes; }
    void SetTrailerBytes(uint32_t value) { m_sharedMark.Set(m_TrailerBytes, value); }
    uint32_t GetEndBytes() const { return m_EndBytes; }
    void SetEndBytes(uint32_t value) { m_sharedMark.Set(m_EndBytes, value); }
    // The data length while no bitstream column width is set.
    int32_t GetBitstreamColWidth() const { return m_BitstreamColWidth != 0 ? m_BitstreamColWidth : static_cast<int32_t>(m_DataLength); }
    void SetBitstreamColWidth(int32_t value) { m_sharedMark.Set(m_BitstreamColWidth, value); }
    int32_t GetSyncExtDoneAddress() const { return m_SyncExtDoneAddress; }
    void SetSyncExtDoneAddress(int32_t value) { m_sharedMark.Set(m_SyncExtDoneAddress, value); }
    int32_t GetSyncExtDoneColumn() const { return m_SyncExtDoneColumn; }
    void SetSyncExtDoneColumn(int32_t value) { m_sharedMark.Set(m_SyncExtDoneColumn, value); }
    int32_t GetMultibootCfgAddr() const { return m_MultibootCfgAddr; }
    void SetMultibootCfgAddr(int32_t value) { m_sharedMark.Set(m_MultibootCfgAddr, value); }
    int32_t GetMultibootChipSelColumn() const { return m_MultibootChipSelColumn; }
    void SetMultibootChipSelColumn(int32_t value) { m_sharedMark.Set(m_MultibootChipSelColumn, value); }
    int32_t GetMultibootSourceSelColumn() const { return m_MultibootSourceSelColumn; }
    void SetMultibootSourceSelColumn(int32_t value) { m_sharedMark.Set(m_MultibootSourceSelColumn, value); }

    // Packages: the record's own list, never null.
    PackageList* GetDevicePackage() { return &m_DevicePackage; }
    const PackageList* GetDevicePackage() const { return &m_DevicePackage; }

    FamilyList* GetFamilyObject() const { return m_FamilyObject; }
    void SetFamilyObject(FamilyList& family) { m_sharedMark.Set(m_FamilyObject, &family); }

    // qelIO rows, each a decimal row number as text.
    int GetQelIOCount() const { return static_cast<int>(m_qelIO.size()); }
    // Null for an index out of range.
    char* GetQelIO(int index) const;
    // Replaces the entries by the quoted items of the text (an empty text
    // keeps them).
    void SetQelIOList(const char* text);
    // Appends the whole text as one entry when it is not empty.
    void AddQelIOList(const char* text);

    // Multiboot auto-add columns.
    void SetMultibootAutoAdd(const char* text); // appends the numbers of the text
    void SetMultibootAutoAdd(std::vector<int> columns); // replaces the list
    const std::vector<int>& GetMultibootAutoAdd() const { return m_MultibootAutoAdd; }

    // Switches the record to its clock-data-recovery variant when the family
    // uses such variants and the name marks one ("H-" inside or "H" at the end).
    void ChangeDeviceCDRValue(const char* variant);
    // Working values back from the values read from the file.
    void RestoreDeviceBackupValue();

    // Register and fuse lists.
    const std::vector<CControlRegZero>& GetlistControlRegZero() const { return m_listControlRegZero; }
    const std::vector<CControlRegOne>& GetlistControlRegOne() const { return m_listControlRegOne; }
    const std::vector<CPersistent_fuse>& GetlistPersistent_fuse() const { return m_listPersistent_fuse; }
    const std::vector<CControlEBRList>& GetlistControlEBR() const { return m_listControlEBR; }
    // The entries in place, for the field readers that set their values.
    std::vector<CControlRegOne>& GetlistControlRegOne() { return m_sharedMark.Lent(m_listControlRegOne); }
    std::vector<CPersistent_fuse>& GetlistPersistent_fuse() { return m_sharedMark.Lent(m_listPersistent_fuse); }
    std::vector<CControlEBRList>& GetlistControlEBR() { return m_sharedMark.Lent(m_listControlEBR); }
    const std::vector<CControlStatus>& GetlistControlStatus() const { return m_listControlStatus; }
    const std::vector<CControlVoltage>& GetControlVoltage() const { return m_ControlVoltage; }
    const std::vector<std::string>& GetlistAddressRange() const { return m_listAddressRange; }

    // Replacing setters: an empty vector leaves the list unchanged.
    void SetlistControlRegZero(std::vector<CControlRegZero> list);
    void SetlistControlRegOne(std::vector<CControlRegOne> list);
    void SetlistPersistent_fuse(std::vector<CPersistent_fuse> list);
    void SetlistControlEBR(std::vector<CControlEBRList> list);
    void SetlistControlStatus(std::vector<CControlStatus> list);
    void SetControlVoltage(std::vector<CControlVoltage> list);

    // Parsers of the database file's list texts (";a;b;" lists unless noted).
    void SetListControlReg0Frequency(const char* text);
    void SetListControlReg0MasterClock(const char* text);
    void SetListControlReg0ClockDivider(const char* text);
    void SetListControlReg1BitName(const char* text);
    void SetListControlReg1Address(const char* text);
    void SetListControlReg1Column(const char* text);
    void SetListControlStatusBitName(const char* text);
    void SetListControlStatusControl(const char* text);
    void SetListControlStatusIndex(const char* text);
    void SetListPersistent_fuseAddress(const char* text);
    void SetListPersistent_fuseColumn(const char* text);
    // Whole texts, not lists.
    void SetControlVoltageVCCCore(const char* text);
    void SetControlVoltageVCCJ(const char* text);
    void SetControlVoltagePinList(const char* text);
    void SetlistAddressRange(const char* text);
    // An EBR block: bit count, then "first to last" columns, then addresses,
    // then the name, which appends the block.
    void SetListControlEBRBitName(const char* text);
    void SetListControlEBRColumn(const char* text);
    void SetListControlEBRAddress(const char* text);
    void SetListControlEBRName(const char* text);

    // The holders themselves, for lookups that compare without copying.
    // A lookup index is keyed by this record's IDs, scan mask or fuse count
    // (see RecordWatch.h); its texts and packages are marked on their own.
    void MarkWatched() const { m_watched = true; }
    // Marks this record and its packages as shared (see RecordWatch.h).
    void MarkShared() const;

    const DeviceStrElement& NameText() const { return m_Name; }
    const DeviceStrElement& CodeNameText() const { return m_CodeName; }
    const DeviceStrElement& AliasNameText() const { return m_AliasName; }
    const DeviceStrElement& VendorText() const { return m_Vendor; }
    const DeviceStrElement& CommText() const { return m_Comm; }

private:
    // A field the lookup indexes are keyed by (see RecordWatch.h).
    void Set(uint32_t& field, uint32_t value)
    {
        if (field == value)
            return;
        m_sharedMark.Edited();
        field = value;
        if (m_watched)
            devicedb::NoteWatchedChange();
    }

    mutable bool m_watched = false;
    devicedb::SharedMark m_sharedMark;
    // The fields every lookup reads come first, so that a scan over the
    // database touches as little memory per record as it can.
    DeviceStrElement m_Name;
    DeviceStrElement m_CodeName;
    DeviceStrElement m_AliasName;
    DeviceStrElement m_Vendor;
    DeviceStrElement m_Comm;
    uint32_t m_qorDeviceID = 0;
    uint32_t m_jtagDeviceID = 0;
    uint32_t m_DeviceIDScanMask = 0;
    uint32_t m_FuseNumber = 0;
    uint32_t m_PhysicalUESLength = 0;
    PackageList m_DevicePackage;

    std::vector<CControlRegZero> m_listControlRegZero;
    std::vector<CControlRegOne> m_listControlRegOne;
    std::vector<CPersistent_fuse> m_listPersistent_fuse;
    std::vector<CControlEBRBit> m_ebrWorkBits;
    std::vector<CControlEBRList> m_listControlEBR;
    std::vector<CControlStatus> m_listControlStatus;
    std::vector<CControlVoltage> m_ControlVoltage;
    std::vector<std::string> m_listAddressRange;
    DeviceStrElement m_Family;
    DeviceStrElement m_Access;
    DeviceStrElement m_Architecture;
    DeviceStrElement m_PON;
    DeviceStrElement m_AlgOptions;
    DeviceStrElement m_AlgTemplate;
    DeviceStrElement m_ZEVAlgTemplate;
    DeviceStrElement m_SoftIPFile;
    DeviceStrElement m_EBRFile;
    DeviceStrElement m_qorUESMask;
    DeviceStrElement m_jtagUESMask;
    DeviceStrElement m_InstructionBypassPattern;
    DeviceStrElement m_BSDLFile;
    DeviceStrElement m_BSDLFileTime;
    DeviceStrElement m_TurboAlgTemplate;
    uint16_t m_Pin = 0;
    uint16_t m_BitMapTransformation = 0;
    uint32_t m_jtagDeviceIDBackup = 0;
    uint32_t m_DeviceIDMask = 0;
    uint32_t m_DeviceIDMaskBackup = 0;
    uint16_t m_IDLength = 0;
    uint32_t m_ARCHLength = 0;
    uint16_t m_SEDLength = 0;
    uint32_t m_ELength = 0;
    uint16_t m_ERow = 0;
    uint16_t m_IRLength = 0;
    uint32_t m_AddressLength = 0;
    uint32_t m_DataLength = 0;
    uint32_t m_qorLogicalUESLength = 0;
    uint32_t m_jtagLogicalUESLength = 0;
    bool m_DisableDeviceSTAPLSupport = false;
    uint16_t m_ProgramTime = 0;
    uint32_t m_EraseTime = 0;
    uint16_t m_VerifyTime = 0;
    uint32_t m_BSCANLength = 0;
    uint32_t m_IDInstruction = 0;
    uint16_t m_ARCHRow = 0;
    uint32_t m_USERCODEInstruction = 0;
    uint32_t m_InstructionBypass = 0;
    uint16_t m_BypassLength = 0;
    uint32_t m_BypassValue = 0;
    uint8_t m_TurboAlgIndex = 0;
    uint32_t m_BackupAddressLength = 0;
    uint32_t m_BackupFuseNumber = 0;
    uint32_t m_BackupDataLength = 0;
    uint32_t m_DataFrames = 0;
    uint32_t m_FrameBytes = 0;
    uint32_t m_HeaderBytes = 0;
    uint32_t m_DataFrameHeader = 0;
    uint32_t m_StopBytes = 0;
    uint32_t m_UESBytes = 0;
    uint32_t m_TrailerBytes = 0;
    uint32_t m_EndBytes = 0;
    int32_t m_BitstreamColWidth = 0;
    int32_t m_SyncExtDoneAddress = 0;
    int32_t m_SyncExtDoneColumn = 0;
    int32_t m_MultibootCfgAddr = 0;
    int32_t m_MultibootChipSelColumn = 0;
    int32_t m_MultibootSourceSelColumn = 0;
    std::vector<std::unique_ptr<DeviceStrElement>> m_qelIO;
    std::vector<int> m_MultibootAutoAdd;
    FamilyList* m_FamilyObject = nullptr;
};

namespace devicedb {
// An EBR range text "first to last"; false when it holds no "to".
bool ParseEBRRange(const char* text, int32_t& first, int32_t& last);
// Columns first, first + 8, ... in passes of (last - first + 1) / 8 bits.
void AssignEBRColumns(std::vector<CControlEBRBit>& bits, int32_t first, int32_t last);
// Addresses from first, one step towards last each time the column pattern
// starts again.
void AssignEBRAddresses(std::vector<CControlEBRBit>& bits, int32_t first, int32_t last);
inline constexpr int32_t kMaxEBRBits = 1 << 20;
// The bits of a block of count bits, named "1" to count (none for a count
// above kMaxEBRBits).
std::vector<CControlEBRBit> NewEBRBits(int32_t count);
} // namespace devicedb
