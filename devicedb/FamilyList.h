#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/BObject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceStrElement.h"

class DeviceList;

// One boundary-scan control: the default cell state for a set of operations.
class CBScanControl {
public:
    virtual ~CBScanControl() = default;
    bool operator==(const CBScanControl&) const = default;

    int DefaultValue = 1;
    std::vector<std::string> Operations;
};

// One device family: its names, the operations offered for its devices, the
// family-wide instructions, files and flags, its controls and its devices in
// order. Owns its devices; deleted only by its database.
class FamilyList : public BObject {
public:
    // Returned by GetDevicePos when no device has the name.
    static constexpr int kNoDevice = 0xFFFF;

    FamilyList();
    explicit FamilyList(const FamilyList* source);
    FamilyList(const FamilyList&) = delete;
    FamilyList& operator=(const FamilyList&) = delete;

    void SetName(const char* text) { m_sharedMark.SetText(m_name, text); }
    char* GetName() const { return m_name.GetString(); }
    void SetAliasName(const char* text) { m_sharedMark.SetText(m_aliasName, text); }
    char* GetAliasName() const { return m_aliasName.GetString(); }
    void SetBypassInst(const char* text) { m_sharedMark.SetText(m_bypassInst, text); }
    char* GetBypassInst() const { return m_bypassInst.GetString(); }
    void SetIDCodeInst(const char* text) { m_sharedMark.SetText(m_idCodeInst, text); }
    char* GetIDCodeInst() const { return m_idCodeInst.GetString(); }
    void SetExtension(const char* text) { m_sharedMark.SetText(m_extension, text); }
    char* GetExtension() const { return m_extension.GetString(); }
    void SetXFPFile(const char* text) { m_sharedMark.SetText(m_xfpFile, text); }
    char* GetXFPFile() const { return m_xfpFile.GetString(); }
    // Null stores an empty text; the getter gives an empty text while unset.
    void SetICFFile(const char* text);
    char* GetICFFile() const;
    void SetISCRelease(int value) { m_sharedMark.Set(m_iscRelease, value); }
    int GetISCRelease() const { return m_iscRelease; }
    void SetCFGPinCount(int value) { m_sharedMark.Set(m_cfgPinCount, value); }
    int GetCFGPinCount() const { return m_cfgPinCount; }
    // Null stores an empty name; the getter gives null while the name is empty.
    void SetBitstreamModelTemplate(const char* text);
    const char* GetBitstreamModelTemplate() const;

    void SetReInitialize(bool value) { m_sharedMark.Set(m_reInitialize, value); }
    bool IsReInitialize() const { return m_reInitialize; }
    void Set1532Compliant(bool value) { m_sharedMark.Set(m_compliant1532, value); }
    bool Is1532Compliant() const { return m_compliant1532; }
    void SetCDRFixed(bool value) { m_sharedMark.Set(m_cdrFixed, value); }
    bool IsCDRFixed() const { return m_cdrFixed; }
    void SetHidden(bool value) { m_sharedMark.Set(m_hidden, value); }
    bool IsHidden() const { return m_hidden; }
    void SetDebugMode(bool value) { m_sharedMark.Set(m_debugMode, value); }
    bool IsDebugMode() const { return m_debugMode; }
    void SetFPGALoaderSupport(bool value) { m_sharedMark.Set(m_fpgaLoaderSupport, value); }
    bool IsFPGALoaderSupport() const { return m_fpgaLoaderSupport; }
    void SetSTAPLSupport(bool value) { m_sharedMark.Set(m_staplSupport, value); }
    bool IsSTAPLSupport() const { return m_staplSupport; }
    void SetFPGADevice(bool value) { m_sharedMark.Set(m_fpgaDevice, value); }
    bool IsFPGADevice() const { return m_fpgaDevice; }

    // Devices. Positions count from 1, indexes from 0.
    DeviceInfo* NewDevice();
    // A position outside 1 to the count appends.
    DeviceInfo* InsertNewDevice(int position);
    // An index outside 0 to count - 1 appends.
    DeviceInfo* AddNewDevice(int index);
    // A copy of a device of another family (its packages with it), naming
    // this family, at the position; a position outside 1 to the count
    // appends.
    DeviceInfo* InsertCopy(int position, const DeviceInfo& source);
    // Takes the device at the position out of the family and hands it to the
    // caller (it keeps naming this family); null for a position out of range.
    DeviceInfo* DeleteDevice(int position);
    int GetDeviceCount() const { return static_cast<int>(m_devices.size()); }
    // Null for an index out of range.
    DeviceInfo* GetDevice(int index) const;
    // The device being filled by the reader; null when there is none.
    DeviceInfo* GetLastDevice() const;

    // Lookups inside the family, in device order; null when nothing matches.
    DeviceInfo* GetDevice(const char* name) const; // case-blind
    int GetDevicePos(const char* name) const;      // kNoDevice when none
    // Code name first; only then alias name (not for vendor "Pelmor").
    DeviceInfo* GetDeviceWithCodeName(const char* codeName) const;
    DeviceInfo* GetDeviceWithCodeNameandVendor(const char* codeName, const char* vendor) const;
    // Exact ID by the interface text "ZEV", "JTAG" or "DUAL".
    DeviceInfo* GetDevice(const char* comm, uint32_t id) const;
    DeviceInfo* GetDeviceWithComm(const char* comm, const char* name) const;
    DeviceInfo* GetDeviceWithCodeName(const char* comm, const char* codeName) const;
    DeviceInfo* GetDeviceWithPackage(const char* packageType, const char* name) const;
    DeviceInfo* GetDevice(const char* packageType, const char* codeName) const;

    // Operation names.
    void SetOperationList(const char* text);
    void AddOperationList(const char* text);
    int GetOperationCount() const { return static_cast<int>(m_operations.size()); }
    // Null for an index out of range.
    char* GetOperation(int index) const;

    // Controls.
    void SetListProgrammingModeControl(const char* text);
    void SetListProgrammingModeControl(std::vector<std::string> list);
    std::vector<std::string>& GetListProgrammingModeControl() { return m_sharedMark.Lent(m_programmingModeControl); }
    const std::vector<std::string>& GetListProgrammingModeControl() const { return m_programmingModeControl; }
    void SetListBScanControl(const char* text);
    void SetBScanDefaultValue(int value);
    void SetListBScanControl(std::vector<CBScanControl> list);
    std::vector<CBScanControl>& GetListBScanControl() { return m_sharedMark.Lent(m_bscanControl); }
    const std::vector<CBScanControl>& GetListBScanControl() const { return m_bscanControl; }

    const DeviceStrElement& NameText() const { return m_name; }
    const DeviceStrElement& AliasNameText() const { return m_aliasName; }

    // A lookup index is keyed by this family's names and holds its devices
    // (see RecordWatch.h).
    void MarkWatched() const;
    // Marks this family and its devices as shared (see RecordWatch.h).
    void MarkShared() const;

protected:
    ~FamilyList() override;

private:
    friend class DeviceList;

    DeviceInfo* InsertAt(std::size_t index);
    void Changed() const;

    DeviceStrElement m_name;
    DeviceStrElement m_aliasName;
    DeviceStrElement m_bypassInst;
    DeviceStrElement m_idCodeInst;
    std::vector<std::unique_ptr<DeviceInfo>> m_devices;
    std::vector<std::unique_ptr<DeviceStrElement>> m_operations;
    int m_iscRelease = 0;
    DeviceStrElement m_extension;
    DeviceStrElement m_xfpFile;
    DeviceStrElement m_icfFile;
    bool m_reInitialize = false;
    bool m_compliant1532 = false;
    bool m_cdrFixed = false;
    bool m_hidden = false;
    bool m_debugMode = false;
    bool m_fpgaLoaderSupport = false;
    bool m_staplSupport = false;
    bool m_fpgaDevice = false;
    std::vector<std::string> m_programmingModeControl;
    std::vector<CBScanControl> m_bscanControl;
    int m_cfgPinCount = 0;
    std::string m_bitstreamModelTemplate;
    mutable bool m_watched = false;
    devicedb::SharedMark m_sharedMark;
};
