#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/BObject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceStrElement.h"
#include "devicedb/FamilyList.h"

namespace devicedb {
class DeviceIndex;
}

// The device database in memory: its families in order, each with its
// devices and their packages. Every lookup gives the first match in search
// order (families, then devices, then packages in list order), so the order
// of the database decides every tie. Results are borrowed pointers.
//
// The lookups go through indexes by name, code name, ID, fuse count,
// package texts and family name, built on first use and built again after
// any change to the records they hold; their results are those of a walk
// over the whole database. Like the database itself, they are used by one
// thread at a time.
class DeviceList : public BObject {
public:
    DeviceList();
    explicit DeviceList(const DeviceList* source);
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList& other);
    ~DeviceList() override;

    // Families.
    FamilyList* NewFamily();
    // Null when there is none.
    FamilyList* GetLastFamily() const;
    // Null for an index out of range.
    FamilyList* GetFamily(int index) const;
    // First family whose name, or else whose alias name, equals the key exactly.
    FamilyList* GetFamily(const char* name) const;
    int GetFamilyCount() const { return static_cast<int>(m_families.size()); }
    // The number of devices of all families.
    int GetDeviceCount() const;
    // First family whose name (not alias) equals the key; none: nothing happens.
    void DeleteFamily(const char* name);
    // An index out of range changes nothing.
    void DeleteFamily(int index);
    // Appends deep copies of the other's families behind this database's own.
    DeviceList* AddNewDeviceList(const DeviceList* other);
    void SetVersion(const char* text) { m_version.SetString(text); }
    char* GetVersion() const { return m_version.GetString(); }
    void SetComment(const char* text) { m_comment.SetString(text); }
    char* GetComment() const { return m_comment.GetString(); }

    // Device lookups; null when nothing matches (or a key is null).
    DeviceInfo* GetDeviceWithName(const char* name) const;
    // Code name first over the whole database, only then alias name (devices
    // of vendor "Pelmor" are never found by alias).
    DeviceInfo* GetDeviceWithCodeName(const char* codeName) const;
    DeviceInfo* GetDeviceWithComm(const char* comm, const char* name) const;
    DeviceInfo* GetDeviceWithCommAndCodeName(const char* comm, const char* codeName) const;
    DeviceInfo* GetDeviceWithPackage(const char* packageType, const char* name) const;
    DeviceInfo* GetDeviceWithPackageAndCodeName(const char* packageType, const char* codeName) const;
    // The code as read over the interface comm, under each device's scan mask.
    DeviceInfo* GetDeviceWithCommAndID(const char* comm, uint32_t code) const;
    DeviceInfo* GetDeviceWithCommAndIDAndCodeName(const char* comm, uint32_t code, const char* codeName) const;
    DeviceInfo* GetDeviceWithCommAndIDNoMask(const char* comm, uint32_t code) const;
    DeviceInfo* GetDeviceWithJDFFileName(const char* jdf) const;
    // Only devices with a user signature.
    DeviceInfo* GetDeviceWithEntityName(const char* entityName) const;
    DeviceInfo* GetDeviceWithEntityNameDisregardUES(const char* entityName) const;
    DeviceInfo* GetDeviceWithFuseMapAndFullName(uint32_t fuseCount, const char* name) const;
    // With cut set, the part-order numbers are compared without their last '-' suffix.
    DeviceInfo* GetDeviceWithPON(const char* pon, bool cut) const;

    // Collectors.
    // Appends (does not clear); the size of the vector afterwards.
    int GetDeviceWithFuseMap(uint32_t fuseCount, std::vector<std::string>& names) const;
    // Clears first; the size of the vector afterwards.
    int GetDeviceCodeNameWithFuseMap(uint32_t fuseCount, std::vector<std::string>& codeNames) const;
    bool GetDeviceCommZEVWithFuseMap(uint32_t fuseCount) const;
    // Code names of all masked ID matches into the device-name list; a code
    // of 0 gives 0 and keeps the list.
    int GetDeviceListWithCommAndID(const char* comm, uint32_t code);
    int GetDeviceListWithCommAndID(const char* comm, uint32_t code, std::vector<std::string>& codeNames) const;
    const std::vector<std::string>& GetlistDevicenames() const { return m_deviceNames; }

    // Family properties by family name (not alias).
    char* GetBypassInstwfamilyName(const char* family) const;
    char* GetIDCodeInstwfamilyName(const char* family) const;
    int GetISCReleasewfamilyName(const char* family) const;
    int GetHiddenwfamilyName(const char* family) const;
    int GetFPGALoaderSupportwfamilyName(const char* family) const;
    // A part configured only through its CPU port: its family carries the
    // CPU script and the part no JTAG algorithm, so neither a JTAG run nor an
    // SVF file can carry its operations.
    bool IsCpuPortOnly(const DeviceInfo* device) const;
    // The reason given when such a part's operation is refused, after the
    // operation's name.
    static constexpr const char* kCpuPortOnly =
        ": the part is configured through its CPU port only; Generate CPU File writes its operations.\r\n";
    bool GetFPGADevicewfamilyName(const char* family) const;
    bool GetReInitializewfamilyName(const char* family) const;
    bool GetDebugModewfamilyName(const char* family) const;
    // The first family of the name that has an extension answers.
    char* GetExtensionwfamilyName(const char* family) const;

    // Marks every record as shared (see RecordWatch.h); the database itself
    // is then handed out read-only.
    void MarkShared() const;

private:
    struct FamilyDeleter {
        void operator()(FamilyList* family) const;
    };
    using FamilyPtr = std::unique_ptr<FamilyList, FamilyDeleter>;

    // The indexes for the records as they stand.
    const devicedb::DeviceIndex& Index() const;
    void AppendCopies(const DeviceList& other);
    void DeleteAllFamilies();
    FamilyList* FamilyNamed(const char* name) const;
    DeviceInfo* FirstMaskedMatch(const char* comm, uint32_t code, const char* exactCodeName) const;
    void CollectMaskedMatches(const char* comm, uint32_t code, std::vector<std::string>& codeNames) const;
    template <typename Visit>
    void ForEachWithFuseCount(uint32_t fuseCount, bool withAlias, Visit visit) const;

    DeviceStrElement m_version;
    std::vector<FamilyPtr> m_families;
    DeviceStrElement m_comment;
    std::vector<std::string> m_deviceNames;
    mutable std::unique_ptr<devicedb::DeviceIndex> m_index;
};
