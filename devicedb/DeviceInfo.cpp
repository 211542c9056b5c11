/*
 * Carries out the work on a device record that goes beyond plain getting and setting: deep copies,
 * mask normalising, the switch to a CDR variant and back, and the parsing of list texts. List
 * texts arrive one column at a time: the first column creates the entries and later columns fill
 * them by index, so the first has to be read before the others. EBR blocks are gathered in
 * m_ebrWorkBits over four calls and join the record's list with the last one. The setters call
 * m_sharedMark.Edited() before they touch a field, and new ones have to keep that order.
 */
#include "devicedb/DeviceInfo.h"

#include <cstring>
#include <string>
#include <string_view>

#include "devicedb/FamilyList.h"
#include "devicedb/TextLists.h"

namespace {

// "0x" and two upper-case digits per byte for a hexadecimal text (with or
// without its prefix); any other text unchanged.
std::string NormalisedMask(const char* text)
{
    // The checks run on a trimmed view, but a text that is not hexadecimal is returned from the
    // original pointer, so its surrounding blanks survive.
    std::string_view digits = devicedb::TrimmedView(text);
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    // Reached for a blank text and for a bare "0x"; both come back as they were instead of turning
    // into a mask without digits.
    if (digits.empty())
        return text;
    for (char c : digits) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return text;
    }
    std::string mask = "0x";
    // An odd number of digits gets a leading zero, which keeps the value and completes the first
    // byte: " 0xabc" becomes "0x0ABC".
    if (digits.size() % 2)
        mask += '0';
    for (char c : digits)
        mask += devicedb::ToUpper(c);
    return mask;
}

// Pairs item k of the text with entry k of a list that the first column has already created.
// Surplus items are dropped, and entries beyond the last item keep the values they had. It never
// adds an entry, so a column read before the first one has no effect.
template <typename Entry, typename Fill>
void FillColumn(std::vector<Entry>& list, const char* text, Fill fill)
{
    if (!text || list.empty())
        return;
    const auto items = devicedb::SplitSemicolonList(text);
    for (std::size_t k = 0; k < items.size() && k < list.size(); ++k)
        fill(list[k], items[k]);
}

// The first column of a list: one new entry per item, appended.
template <typename Entry, typename Fill>
void AppendColumn(std::vector<Entry>& list, const char* text, Fill fill)
{
    for (const auto& item : devicedb::SplitSemicolonList(text)) {
        Entry entry;
        fill(entry, item);
        list.push_back(entry);
    }
}

// An empty source means "no new value" here, so these setters cannot be used to clear a list.
template <typename List>
void ReplaceUnlessEmpty(List& target, List source)
{
    if (!source.empty())
        target = std::move(source);
}

// The name must not be empty, because the last test reads n.back(); ChangeDeviceCDRValue rules out
// null and empty names before it calls this. "ab-12h-x" matches through its "h-" and "ab12H"
// through its last letter, while "abH12" does not match.
bool HasCDRMark(const char* name)
{
    const std::string_view n(name);
    // Written as i + 1 < size rather than i < size - 1, so that the unsigned arithmetic cannot
    // wrap and n[i + 1] stays in range.
    for (std::size_t i = 0; i + 1 < n.size(); ++i) {
        if (devicedb::ToUpper(n[i]) == 'H' && n[i + 1] == '-')
            return true;
    }
    return devicedb::ToUpper(n.back()) == 'H';
}

} // namespace

// Keeps just the address of the family, so the family has to outlive the record.
DeviceInfo::DeviceInfo(FamilyList& family) : m_FamilyObject(&family) {}


// Copies field by field, so a member added to the class needs a line here too. A null source gives
// a record with default values and no family. The watched flag and the EBR working bits are not
// taken over: the copy is in no index yet, and a half-read block stays with its source.
DeviceInfo::DeviceInfo(const DeviceInfo* source)
{
    if (!source)
        return;
    m_Name = source->m_Name;
    m_CodeName = source->m_CodeName;
    m_AliasName = source->m_AliasName;
    m_Family = source->m_Family;
    m_Vendor = source->m_Vendor;
    m_Access = source->m_Access;
    m_Architecture = source->m_Architecture;
    m_PON = source->m_PON;
    m_AlgTemplate = source->m_AlgTemplate;
    m_ZEVAlgTemplate = source->m_ZEVAlgTemplate;
    m_SoftIPFile = source->m_SoftIPFile;
    m_EBRFile = source->m_EBRFile;
    m_qorUESMask = source->m_qorUESMask;
    m_jtagUESMask = source->m_jtagUESMask;
    m_InstructionBypassPattern = source->m_InstructionBypassPattern;
    m_BSDLFile = source->m_BSDLFile;
    m_BSDLFileTime = source->m_BSDLFileTime;
    m_TurboAlgTemplate = source->m_TurboAlgTemplate;
    // Must come before the copy of m_AlgOptions, because SetComm writes the same text there as
    // well; in the reverse order the source's own options would be lost.
    SetComm(source->GetComm());
    m_AlgOptions = source->m_AlgOptions;
    m_Pin = source->m_Pin;
    m_BitMapTransformation = source->m_BitMapTransformation;
    m_qorDeviceID = source->m_qorDeviceID;
    m_jtagDeviceID = source->m_jtagDeviceID;
    m_jtagDeviceIDBackup = source->m_jtagDeviceIDBackup;
    m_DeviceIDMask = source->m_DeviceIDMask;
    m_DeviceIDMaskBackup = source->m_DeviceIDMaskBackup;
    m_DeviceIDScanMask = source->m_DeviceIDScanMask;
    m_IDLength = source->m_IDLength;
    m_ARCHLength = source->m_ARCHLength;
    m_SEDLength = source->m_SEDLength;
    m_ELength = source->m_ELength;
    m_ERow = source->m_ERow;
    m_IRLength = source->m_IRLength;
    m_AddressLength = source->m_AddressLength;
    m_DataLength = source->m_DataLength;
    m_PhysicalUESLength = source->m_PhysicalUESLength;
    m_qorLogicalUESLength = source->m_qorLogicalUESLength;
    m_jtagLogicalUESLength = source->m_jtagLogicalUESLength;
    m_DisableDeviceSTAPLSupport = source->m_DisableDeviceSTAPLSupport;
    m_FuseNumber = source->m_FuseNumber;
    m_ProgramTime = source->m_ProgramTime;
    m_EraseTime = source->m_EraseTime;
    m_VerifyTime = source->m_VerifyTime;
    m_BSCANLength = source->m_BSCANLength;
    m_IDInstruction = source->m_IDInstruction;
    m_ARCHRow = source->m_ARCHRow;
    m_USERCODEInstruction = source->m_USERCODEInstruction;
    m_InstructionBypass = source->m_InstructionBypass;
    m_BypassLength = source->m_BypassLength;
    m_BypassValue = source->m_BypassValue;
    m_TurboAlgIndex = source->m_TurboAlgIndex;
    m_BackupAddressLength = source->m_BackupAddressLength;
    m_BackupFuseNumber = source->m_BackupFuseNumber;
    m_BackupDataLength = source->m_BackupDataLength;
    m_DataFrames = source->m_DataFrames;
    m_FrameBytes = source->m_FrameBytes;
    m_HeaderBytes = source->m_HeaderBytes;
    m_DataFrameHeader = source->m_DataFrameHeader;
    m_StopBytes = source->m_StopBytes;
    m_UESBytes = source->m_UESBytes;
    m_TrailerBytes = source->m_TrailerBytes;
    m_EndBytes = source->m_EndBytes;
    m_BitstreamColWidth = source->m_BitstreamColWidth;
    m_SyncExtDoneAddress = source->m_SyncExtDoneAddress;
    m_SyncExtDoneColumn = source->m_SyncExtDoneColumn;
    m_MultibootCfgAddr = source->m_MultibootCfgAddr;
    m_MultibootChipSelColumn = source->m_MultibootChipSelColumn;
    m_MultibootSourceSelColumn = source->m_MultibootSourceSelColumn;
    // Packages, like the qelIO rows below, are copied through helpers: those rows are held by
    // unique_ptr and cannot be assigned as a vector.
    m_DevicePackage.CopyPackageList(&source->m_DevicePackage);
    devicedb::CopyTexts(m_qelIO, source->m_qelIO);
    m_MultibootAutoAdd = source->m_MultibootAutoAdd;
    // The copy points to the same family as its source; the family itself is not duplicated.
    m_FamilyObject = source->m_FamilyObject;
    SetlistControlRegZero(source->m_listControlRegZero);
    SetlistControlRegOne(source->m_listControlRegOne);
    SetlistPersistent_fuse(source->m_listPersistent_fuse);
    SetlistControlEBR(source->m_listControlEBR);
    SetlistControlStatus(source->m_listControlStatus);
    SetControlVoltage(source->m_ControlVoltage);
    m_listAddressRange = source->m_listAddressRange;
}

DeviceInfo::~DeviceInfo()
{
    while (!m_qelIO.empty())
        m_qelIO.pop_back();
}

void DeviceInfo::SetComm(const char* text)
{
    m_sharedMark.Edited();
    m_Comm.SetString(text);
    m_AlgOptions.SetString(text);
}

// Null is tested before normalising, since NormalisedMask reads the text and builds a string from
// it; a null text leaves the old mask in place.
void DeviceInfo::SetqorUESMask(const char* text)
{
    m_sharedMark.Edited();
    if (text)
        m_qorUESMask.SetString(NormalisedMask(text).c_str());
}

void DeviceInfo::SetjtagUESMask(const char* text)
{
    m_sharedMark.Edited();
    if (text)
        m_jtagUESMask.SetString(NormalisedMask(text).c_str());
}

char* DeviceInfo::GetQelIO(int index) const { return devicedb::TextAt(m_qelIO, index); }

void DeviceInfo::SetQelIOList(const char* text)
{
    m_sharedMark.Edited();
    devicedb::SetQuotedTexts(m_qelIO, text);
}

void DeviceInfo::AddQelIOList(const char* text)
{
    m_sharedMark.Edited();
    devicedb::AddText(m_qelIO, text);
}

// Cuts the text at semicolons, blanks, tabs and line ends, and treats a run of them as one
// separator. For "12;;7" the first pass takes 12 and stops at position 2, the next skips to
// position 4 and takes 7, so no empty item is added between them.
void DeviceInfo::SetMultibootAutoAdd(const char* text)
{
    m_sharedMark.Edited();
    if (!text)
        return;
    const std::string_view all(text);
    std::size_t pos = 0;
    while (pos < all.size()) {
        const std::size_t start = all.find_first_not_of("; \t\n", pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = all.find_first_of("; \t\n", start);
        if (end == std::string_view::npos)
            end = all.size();
        // The piece is copied into a std::string because DecimalValue is given a C string and a
        // view into the text does not end with a null character.
        m_MultibootAutoAdd.push_back(devicedb::DecimalValue(std::string(all.substr(start, end - start)).c_str()));
        pos = end;
    }
}

void DeviceInfo::SetMultibootAutoAdd(std::vector<int> columns)
{
    m_sharedMark.Edited();
    m_MultibootAutoAdd = std::move(columns);
}

// Does nothing unless the family is marked as CDR-fixed and the name carries the mark. Otherwise
// the ID mask is set to all ones, packages with an alias part number take it as their current one,
// and the variant name becomes the record's part number. RestoreDeviceBackupValue takes these
// three changes back.
void DeviceInfo::ChangeDeviceCDRValue(const char* variant)
{
    m_sharedMark.Edited();
    if (!m_FamilyObject || !m_FamilyObject->IsCDRFixed() || !variant || !*variant || !HasCDRMark(variant))
        return;
    m_DeviceIDMask = 0xFFFFFFFFu;
    for (int i = 0; i < m_DevicePackage.GetPackageCount(); ++i) {
        Package* p = m_DevicePackage.GetPackage(i);
        if (p->GetAliasPON())
            p->SetPON(p->GetAliasPON());
    }
    m_PON.SetString(variant);
}

void DeviceInfo::MarkShared() const
{
    m_sharedMark.Mark();
    m_DevicePackage.MarkShared();
}

// Compares first and writes afterwards, so Edited() is called only when at least one value has
// moved away from its backup. The code name serves as the backup of the record's part number, and
// each package has a backup number of its own.
void DeviceInfo::RestoreDeviceBackupValue()
{
    // Called before and after every use of a record: a restore that finds
    // the values as they were changes nothing.
    const auto differs = [](const DeviceStrElement& text, const char* value) {
        // A missing backup never counts as a difference, which matches the write below that skips
        // packages without one. IsSet() is asked before Text() so that a text never set counts as
        // different.
        return value && (!text.IsSet() || text.Text() != value);
    };
    bool changes = m_AddressLength != m_BackupAddressLength || m_DataLength != m_BackupDataLength ||
                   m_FuseNumber != m_BackupFuseNumber || m_DeviceIDMask != m_DeviceIDMaskBackup ||
                   differs(m_PON, m_CodeName.GetString());
    // Stops at the first package that differs, and is skipped altogether when a field of the
    // record already does.
    for (int i = 0; !changes && i < m_DevicePackage.GetPackageCount(); ++i) {
        const Package* p = m_DevicePackage.GetPackage(i);
        changes = differs(p->PONText(), p->GetBackupPON());
    }
    if (!changes)
        return;
    m_sharedMark.Edited();
    m_AddressLength = m_BackupAddressLength;
    m_DataLength = m_BackupDataLength;
    // Goes through the setter because the fuse count is a key of the lookup indexes: on a watched
    // record the change has to be reported, which a plain assignment would not do.
    SetFuseNumber(m_BackupFuseNumber);
    m_DeviceIDMask = m_DeviceIDMaskBackup;
    m_PON.SetString(m_CodeName.GetString());
    for (int i = 0; i < m_DevicePackage.GetPackageCount(); ++i) {
        Package* p = m_DevicePackage.GetPackage(i);
        if (p->GetBackupPON())
            p->SetPON(p->GetBackupPON());
    }
}

void DeviceInfo::SetlistControlRegZero(std::vector<CControlRegZero> list)
{
    m_sharedMark.Edited();
    ReplaceUnlessEmpty(m_listControlRegZero, std::move(list));
}
void DeviceInfo::SetlistControlRegOne(std::vector<CControlRegOne> list)
{
    m_sharedMark.Edited();
    ReplaceUnlessEmpty(m_listControlRegOne, std::move(list));
}
void DeviceInfo::SetlistPersistent_fuse(std::vector<CPersistent_fuse> list)
{
    m_sharedMark.Edited();
    ReplaceUnlessEmpty(m_listPersistent_fuse, std::move(list));
}
void DeviceInfo::SetlistControlEBR(std::vector<CControlEBRList> list)
{
    m_sharedMark.Edited();
    ReplaceUnlessEmpty(m_listControlEBR, std::move(list));
}
void DeviceInfo::SetlistControlStatus(std::vector<CControlStatus> list)
{
    m_sharedMark.Edited();
    ReplaceUnlessEmpty(m_listControlStatus, std::move(list));
}
void DeviceInfo::SetControlVoltage(std::vector<CControlVoltage> list)
{
    m_sharedMark.Edited();
    ReplaceUnlessEmpty(m_ControlVoltage, std::move(list));
}

// First column of this list: each call appends one entry per item. The master clock and clock
// divider texts then fill these entries from the front.
void DeviceInfo::SetListControlReg0Frequency(const char* text)
{
    m_sharedMark.Edited();
    AppendColumn(m_listControlRegZero, text, [](CControlRegZero& e, const std::string& v) { e.SetFrequency(v.c_str()); });
}

void DeviceInfo::SetListControlReg0MasterClock(const char* text)
{
    m_sharedMark.Edited();
    FillColumn(m_listControlRegZero, text, [](CControlRegZero& e, const std::string& v) { e.SetMasterClockFrequency(v.c_str()); });
}

void DeviceInfo::SetListControlReg0ClockDivider(const char* text)
{
    m_sharedMark.Edited();
    FillColumn(m_listControlRegZero, text, [](CControlRegZero& e, const std::string& v) { e.SetClockDivider(v.c_str()); });
}

// First column of this list; the address and column texts have to follow it, as they only fill
// entries that exist.
void DeviceInfo::SetListControlReg1BitName(const char* text)
{
    m_sharedMark.Edited();
    AppendColumn(m_listControlRegOne, text, [](CControlRegOne& e, const std::string& v) { e.SetBitName(v.c_str()); });
}

void DeviceInfo::SetListControlReg1Address(const char* text)
{
    m_sharedMark.Edited();
    FillColumn(m_listControlRegOne, text, [](CControlRegOne& e, const std::string& v) { e.SetAddress(devicedb::DecimalValue(v.c_str())); });
}

void DeviceInfo::SetListControlReg1Column(const char* text)
{
    m_sharedMark.Edited();
    FillColumn(m_listControlRegOne, text, [](CControlRegOne& e, const std::string& v) { e.SetColumn(devicedb::DecimalValue(v.c_str())); });
}

// First column of the status list, to be read before the control and index texts.
void DeviceInfo::SetListControlStatusBitName(const char* text)
{
    m_sharedMark.Edited();
    AppendColumn(m_listControlStatus, text, [](CControlStatus& e, const std::string& v) { e.SetBitName(v.c_str()); });
}

void DeviceInfo::SetListControlStatusControl(const char* text)
{
    m_sharedMark.Edited();
    FillColumn(m_listControlStatus, text, [](CControlStatus& e, const std::string& v) { e.SetControl(v.c_str()); });
}

void DeviceInfo::SetListControlStatusIndex(const char* text)
{
    m_sharedMark.Edited();
    FillColumn(m_listControlStatus, text, [](CControlStatus& e, const std::string& v) { e.SetIndex(devicedb::DecimalValue(v.c_str())); });
}

// Unlike the other first columns, this one empties the list before appending, so a second call
// replaces the fuses, columns included. The null test comes before clear() so that a null text
// keeps the old list.
void DeviceInfo::SetListPersistent_fuseAddress(const char* text)
{
    m_sharedMark.Edited();
    if (!text)
        return;
    m_listPersistent_fuse.clear();
    AppendColumn(m_listPersistent_fuse, text, [](CPersistent_fuse& e, const std::string& v) { e.SetAddress(devicedb::DecimalValue(v.c_str())); });
}

void DeviceInfo::SetListPersistent_fuseColumn(const char* text)
{
    m_sharedMark.Edited();
    FillColumn(m_listPersistent_fuse, text, [](CPersistent_fuse& e, const std::string& v) { e.SetColumn(devicedb::DecimalValue(v.c_str())); });
}

// Appends a new voltage entry holding just the core text. The VCCJ and pin list setters write into
// an existing entry and ignore their text while there is none, so this one has to be called first.
void DeviceInfo::SetControlVoltageVCCCore(const char* text)
{
    m_sharedMark.Edited();
    if (!text)
        return;
    CControlVoltage entry;
    entry.SetVCCCore(text);
    m_ControlVoltage.push_back(entry);
}

void DeviceInfo::SetControlVoltageVCCJ(const char* text)
{
    m_sharedMark.Edited();
    if (text && !m_ControlVoltage.empty())
        m_ControlVoltage.front().SetVCCJ(text);
}

void DeviceInfo::SetControlVoltagePinList(const char* text)
{
    m_sharedMark.Edited();
    if (text && !m_ControlVoltage.empty())
        m_ControlVoltage.front().SetPinList(text);
}

// Replaces the whole list, unlike the parsers that append; a null text keeps it.
void DeviceInfo::SetlistAddressRange(const char* text)
{
    m_sharedMark.Edited();
    if (!text)
        return;
    m_listAddressRange = devicedb::SplitSemicolonList(text);
}

// Starts a new block: the text is a bit count, and the fresh bits replace those of the block
// before. A count of zero or less, or one above kMaxEBRBits, leaves no working bits, and the three
// calls that follow then do nothing.
void DeviceInfo::SetListControlEBRBitName(const char* text)
{
    m_sharedMark.Edited();
    if (!text)
        return;
    m_ebrWorkBits = devicedb::NewEBRBits(devicedb::DecimalValue(text));
}

// Has to run before the addresses are set, because those are worked out from the columns stored
// here. A text without "to" leaves the bits as they are.
void DeviceInfo::SetListControlEBRColumn(const char* text)
{
    m_sharedMark.Edited();
    int32_t first = 0;
    int32_t last = 0;
    if (m_ebrWorkBits.empty() || !devicedb::ParseEBRRange(text, first, last))
        return;
    devicedb::AssignEBRColumns(m_ebrWorkBits, first, last);
}

void DeviceInfo::SetListControlEBRAddress(const char* text)
{
    m_sharedMark.Edited();
    int32_t first = 0;
    int32_t last = 0;
    if (m_ebrWorkBits.empty() || !devicedb::ParseEBRRange(text, first, last))
        return;
    devicedb::AssignEBRAddresses(m_ebrWorkBits, first, last);
}

// Last step of a block: puts the name and the working bits into a new entry. Bits whose name never
// arrives do not reach the list.
void DeviceInfo::SetListControlEBRName(const char* text)
{
    m_sharedMark.Edited();
    if (!text || m_ebrWorkBits.empty())
        return;
    CControlEBRList block;
    block.SetName(text);
    block.SetBitList(m_ebrWorkBits);
    m_listControlEBR.push_back(std::move(block));
}

namespace devicedb {

// Reads "0 to 127" as first 0 and last 127, trimming the blanks around both numbers. first may be
// greater than last, and both are left untouched when the result is false.
bool ParseEBRRange(const char* text, int32_t& first, int32_t& last)
{
    if (!text)
        return false;
    const std::string_view range(text);
    const std::size_t to = range.find("to");
    if (to == std::string_view::npos)
        return false;
    first = DecimalValue(Trimmed(range.substr(0, to)).c_str());
    last = DecimalValue(Trimmed(range.substr(to + 2)).c_str());
    return true;
}

std::vector<CControlEBRBit> NewEBRBits(int32_t count)
{
    std::vector<CControlEBRBit> bits;
    // A count beyond any block RAM is a damaged file, not a reason to exhaust memory.
    if (count > kMaxEBRBits)
        return bits;
    // Also covers a count of zero or less: the loop does not run and the result is empty.
    for (int32_t i = 1; i <= count; ++i) {
        CControlEBRBit bit;
        bit.SetBitName(std::to_string(i).c_str());
        bits.push_back(bit);
    }
    return bits;
}

// With first 0 and last 127 the width is 128, so a pass has 16 bits: columns 0, 8, up to 120, then
// bit index 16 starts at 0 again.
void AssignEBRColumns(std::vector<CControlEBRBit>& bits, int32_t first, int32_t last)
{
    // Worked out in 64 bits, because last - first + 1 can go beyond the 32-bit range for extreme
    // inputs.
    const int64_t width = int64_t{last} - first + 1;
    if (bits.empty() || width <= 0)
        return;
    const int64_t perPass = width / 8;
    // A range narrower than 8 columns holds no full step; returning here also keeps the modulo
    // below from dividing by zero.
    if (perPass == 0)
        return;
    // Every bit takes its column, also where the range does not divide the
    // bits into whole passes: a bit left at column 0 could not be written
    // back as a range and would read back as another block.
    for (std::size_t next = 0; next < bits.size(); ++next)
        bits[next].SetColumn(static_cast<int32_t>(first + 8 * (static_cast<int64_t>(next) % perPass)));
}

// last decides only the direction; how many addresses are used depends on the number of passes.
// With 32 bits in passes of 16 and the range "5 to 4", bits 0 to 15 get address 5 and bits 16 to
// 31 get address 4.
void AssignEBRAddresses(std::vector<CControlEBRBit>& bits, int32_t first, int32_t last)
{
    if (bits.empty())
        return;
    const int32_t step = last >= first ? 1 : -1;
    // The first bit's column marks the start of a pass, which is why the columns must already be
    // assigned.
    const int32_t restart = bits.front().GetColumn();
    int32_t address = first;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        bits[i].SetAddress(address);
        // Looks one bit ahead, so the address moves on after the last bit of a pass and the next
        // pass begins with the new one. The bound on i + 1 keeps the last bit from reading past
        // the end.
        if (i + 1 < bits.size() && bits[i + 1].GetColumn() == restart)
            address += step;
    }
}

} // namespace devicedb
