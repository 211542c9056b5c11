#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/BObject.h"
#include "devicedb/DeviceStrElement.h"
#include "devicedb/RecordWatch.h"

// A socket adapter that fits one package of a device.
class Adapter : public BObject {
public:
    Adapter() = default;
    explicit Adapter(const Adapter* source);
    Adapter(const Adapter&) = delete;
    Adapter& operator=(const Adapter&) = delete;
    ~Adapter() override;

    void SetVendorName(const char* text) { m_sharedMark.SetText(m_vendorName, text); }
    void SetAdapterName(const char* text) { m_sharedMark.SetText(m_adapterName, text); }
    char* GetVendorName() const { return m_vendorName.GetString(); }
    char* GetAdapterName() const { return m_adapterName.GetString(); }

    // Marks this adapter as shared (see RecordWatch.h).
    void MarkShared() const { m_sharedMark.Mark(); }

private:
    DeviceStrElement m_vendorName;
    DeviceStrElement m_adapterName;
    devicedb::SharedMark m_sharedMark;
};

// One package of a device type: its part-order numbers, companion files, the
// desktop programmer's setting and the adapters that fit it.
class Package : public BObject {
public:
    Package() = default;
    explicit Package(const Package* source);
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    ~Package() override;

    void SetType(const char* text) { m_sharedMark.SetText(m_type, text); }
    char* GetType() const { return m_type.GetString(); }
    void SetPON(const char* text) { m_sharedMark.SetText(m_pon, text); }
    char* GetPON() const { return m_pon.GetString(); }
    void SetJDF(const char* text) { m_sharedMark.SetText(m_jdf, text); }
    char* GetJDF() const { return m_jdf.GetString(); }
    void SetINI(const char* text) { m_sharedMark.SetText(m_ini, text); }
    char* GetINI() const { return m_ini.GetString(); }
    void SetKestradSetting(const char* text) { m_sharedMark.SetText(m_kestradSetting, text); }
    char* GetKestradSetting() const { return m_kestradSetting.GetString(); }
    void SetBackupPON(const char* text) { m_sharedMark.SetText(m_backupPON, text); }
    char* GetBackupPON() const { return m_backupPON.GetString(); }
    void SetAliasPON(const char* text) { m_sharedMark.SetText(m_aliasPON, text); }
    char* GetAliasPON() const { return m_aliasPON.GetString(); }

    // The holders themselves, for lookups that compare without copying.
    const DeviceStrElement& TypeText() const { return m_type; }
    const DeviceStrElement& PONText() const { return m_pon; }
    const DeviceStrElement& BackupPONText() const { return m_backupPON; }
    const DeviceStrElement& AliasPONText() const { return m_aliasPON; }
    const DeviceStrElement& JDFText() const { return m_jdf; }

    int GetAdapterCount() const { return static_cast<int>(m_adapters.size()); }
    // Null when either text is null.
    Adapter* AddAdapter(const char* vendor, const char* name);
    // Appends a deep copy; null for null.
    Adapter* AddAdapter(const Adapter* source);
    Adapter* GetAdapter(int index) const;
    // Null texts leave that text unchanged; null for an index out of range.
    Adapter* SetAdapter(int index, const char* vendor, const char* name);
    // Removes and destroys the adapter. The result only tells whether one was
    // removed: it is never a pointer to the destroyed adapter.
    bool RemoveAdapter(int index);
    void ClearAdapterList();
    char* GetAdapterName(int index) const;
    char* GetAdapterVendor(int index) const;

    // The backup PON with '-', '/', '(' and ')' replaced by '_'.
    std::string GetEntityName() const;

    // A lookup index is keyed by the part-order numbers as read and alias
    // ones and the JDF name (see RecordWatch.h).
    void MarkWatched() const;
    // Marks this package and its adapters as shared (see RecordWatch.h).
    void MarkShared() const;

private:
    DeviceStrElement m_type;
    DeviceStrElement m_pon;
    DeviceStrElement m_jdf;
    DeviceStrElement m_ini;
    DeviceStrElement m_kestradSetting;
    std::vector<std::unique_ptr<Adapter>> m_adapters;
    DeviceStrElement m_backupPON;
    DeviceStrElement m_aliasPON;
    devicedb::SharedMark m_sharedMark;
};

// The packages of one device, in file order; owns them.
class PackageList : public BObject {
public:
    PackageList() = default;
    explicit PackageList(const PackageList* source);
    PackageList(const PackageList&) = delete;
    PackageList& operator=(const PackageList&) = delete;
    ~PackageList() override;

    // Appends deep copies of the source's packages; 1 (0 is kept for callers
    // that test for a failed copy).
    int CopyPackageList(const PackageList* source);
    Package* NewPackage();
    // Null when the index is out of range.
    Package* GetPackage(int index) const
    {
        if (index < 0 || index >= GetPackageCount())
            return nullptr;
        return m_packages[static_cast<std::size_t>(index)].get();
    }
    // First package whose type equals the text exactly; null when none.
    Package* GetPackage(const char* type) const;
    int GetPackageCount() const { return static_cast<int>(m_packages.size()); }
    Package* GetLastPackage() const;

    // A lookup index is keyed by these packages (see RecordWatch.h).
    void MarkWatched() const;
    // Marks the list and its packages as shared (see RecordWatch.h).
    void MarkShared() const;

    char* GetPackageTypeWithJDFFile(const char* jdf) const;
    char* GetPackagePONWithJDFFile(const char* jdf) const;
    char* GetKestradSettingWithJDFFile(const char* jdf) const;

private:
    const Package* FindByJDF(const char* jdf) const;
    void Changed() const;

    std::vector<std::unique_ptr<Package>> m_packages;
    mutable bool m_watched = false;
    devicedb::SharedMark m_sharedMark;
};
