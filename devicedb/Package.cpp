/*
 * Holds the packages of a device and the adapters that fit them as a tree, each level owning the
 * next through unique pointers. Copies are deep, and the copied objects start with no shared mark
 * of their own. Marks run down the tree: the shared one reaches the list, its packages and their
 * adapters, the watched one the list and the three texts an index is keyed by. Calls that may
 * change a record report to these marks, while lookups by type or JDF name walk the list and give
 * the first match.
 */
#include "devicedb/Package.h"

#include <cstring>

#include "devicedb/RecordWatch.h"

Adapter::Adapter(const Adapter* source)
{
    if (!source)
        return;
    m_vendorName = source->m_vendorName;
    m_adapterName = source->m_adapterName;
}

Adapter::~Adapter() = default;

Package::Package(const Package* source)
{
    if (!source)
        return;
    m_type = source->m_type;
    m_pon = source->m_pon;
    m_backupPON = source->m_backupPON;
    m_aliasPON = source->m_aliasPON;
    m_jdf = source->m_jdf;
    m_ini = source->m_ini;
    m_kestradSetting = source->m_kestradSetting;
    for (const auto& a : source->m_adapters)
        m_adapters.push_back(std::make_unique<Adapter>(a.get()));
}

// Taking a record down is no change of it.
Package::~Package() = default;

Adapter* Package::AddAdapter(const char* vendor, const char* name)
{
    // Reported ahead of the argument check, so on a shared package even a call refused for a null
    // text moves the edit count.
    m_sharedMark.Edited();
    if (!vendor || !name)
        return nullptr;
    auto adapter = std::make_unique<Adapter>();
    adapter->SetVendorName(vendor);
    adapter->SetAdapterName(name);
    m_adapters.push_back(std::move(adapter));
    return m_adapters.back().get();
}

Adapter* Package::AddAdapter(const Adapter* source)
{
    m_sharedMark.Edited();
    if (!source)
        return nullptr;
    m_adapters.push_back(std::make_unique<Adapter>(source));
    return m_adapters.back().get();
}

Adapter* Package::GetAdapter(int index) const
{
    if (index < 0 || index >= GetAdapterCount())
        return nullptr;
    return m_adapters[static_cast<std::size_t>(index)].get();
}

Adapter* Package::SetAdapter(int index, const char* vendor, const char* name)
{
    m_sharedMark.Edited();
    Adapter* adapter = GetAdapter(index);
    if (!adapter)
        return nullptr;
    // Both texts go through the adapter's own setters, which consult the adapter's mark besides
    // the one of the package.
    adapter->SetVendorName(vendor);
    adapter->SetAdapterName(name);
    return adapter;
}

bool Package::RemoveAdapter(int index)
{
    m_sharedMark.Edited();
    if (index < 0 || index >= GetAdapterCount())
        return false;
    m_adapters.erase(m_adapters.begin() + index);
    return true;
}

void Package::ClearAdapterList()
{
    m_sharedMark.Edited();
    while (!m_adapters.empty())
        m_adapters.pop_back();
}

char* Package::GetAdapterName(int index) const
{
    const Adapter* adapter = GetAdapter(index);
    return adapter ? adapter->GetAdapterName() : nullptr;
}

char* Package::GetAdapterVendor(int index) const
{
    const Adapter* adapter = GetAdapter(index);
    return adapter ? adapter->GetVendorName() : nullptr;
}

std::string Package::GetEntityName() const
{
    // Works on its own copy, one character for one, so the length stays: "AB-12/C(3)" gives
    // "AB_12_C_3_". Two numbers that differ just in these characters end up with the same name.
    std::string name = m_backupPON.Text();
    for (char& c : name) {
        if (c == '-' || c == '/' || c == '(' || c == ')')
            c = '_';
    }
    return name;
}

PackageList::PackageList(const PackageList* source)
{
    CopyPackageList(source);
}

PackageList::~PackageList()
{
    while (!m_packages.empty())
        m_packages.pop_back();
}

int PackageList::CopyPackageList(const PackageList* source)
{
    m_sharedMark.Edited();
    if (!source || source == this) {
        if (source == this) {
            // Copying a list onto itself doubles it; take a snapshot first.
            const std::size_t n = m_packages.size();
            // The bound n is fixed before the loop, so the appended copies are not copied again:
            // A, B becomes A, B, A, B. Growth of the vector moves the unique pointers but not the
            // packages, so the source of each copy stays valid.
            for (std::size_t i = 0; i < n; ++i)
                m_packages.push_back(std::make_unique<Package>(m_packages[i].get()));
            Changed();
        }
        return 1;
    }
    for (const auto& p : source->m_packages)
        m_packages.push_back(std::make_unique<Package>(p.get()));
    // An empty source appends nothing, so an index built on this list need not be built again.
    if (!source->m_packages.empty())
        Changed();
    return 1;
}

Package* PackageList::NewPackage()
{
    m_sharedMark.Edited();
    // The new package carries no marks yet; an index learns of it through the list's own report
    // below.
    m_packages.push_back(std::make_unique<Package>());
    Changed();
    return m_packages.back().get();
}

void PackageList::Changed() const
{
    if (m_watched)
        devicedb::NoteWatchedChange();
}

void PackageList::MarkShared() const
{
    // Packages or adapters added later are not covered until the next call. The flags are mutable,
    // which lets a const tree be marked.
    m_sharedMark.Mark();
    for (const auto& p : m_packages)
        p->MarkShared();
}

void Package::MarkShared() const
{
    m_sharedMark.Mark();
    for (const auto& a : m_adapters)
        a->MarkShared();
}

void PackageList::MarkWatched() const
{
    m_watched = true;
    for (const auto& p : m_packages)
        p->MarkWatched();
}

void Package::MarkWatched() const
{
    // The type and m_pon get no mark here: the number an index goes by is the backup one.
    for (const DeviceStrElement* text : {&m_backupPON, &m_aliasPON, &m_jdf})
        text->MarkWatched();
}

Package* PackageList::GetPackage(const char* type) const
{
    if (!type)
        return nullptr;
    for (const auto& p : m_packages) {
        // The IsSet test keeps a package without a type from matching an empty search text.
        if (p->TypeText().IsSet() && p->TypeText().Text() == type)
            return p.get();
    }
    return nullptr;
}

Package* PackageList::GetLastPackage() const
{
    return m_packages.empty() ? nullptr : m_packages.back().get();
}

const Package* PackageList::FindByJDF(const char* jdf) const
{
    if (!jdf)
        return nullptr;
    for (const auto& p : m_packages) {
        if (p->JDFText().IsSet() && p->JDFText().Text() == jdf)
            return p.get();
    }
    return nullptr;
}

char* PackageList::GetPackageTypeWithJDFFile(const char* jdf) const
{
    const Package* p = FindByJDF(jdf);
    return p ? p->GetType() : nullptr;
}

char* PackageList::GetPackagePONWithJDFFile(const char* jdf) const
{
    const Package* p = FindByJDF(jdf);
    return p ? p->GetPON() : nullptr;
}

char* PackageList::GetKestradSettingWithJDFFile(const char* jdf) const
{
    const Package* p = FindByJDF(jdf);
    return p ? p->GetKestradSetting() : nullptr;
}
