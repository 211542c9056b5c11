#include "devicedb/DeviceList.h"

#include <string_view>

#include "devicedb/DeviceMatch.h"
#include "devicedb/TextLists.h"

using devicedb::EqualsNoCase;
using devicedb::IsText;
using devicedb::IsTextNoCase;

namespace {

constexpr uint32_t kSmallFuseRequest = 5892;
constexpr uint32_t kSmallFuseAlias = 5828;
constexpr uint32_t kLargeFuseRequest = 4988064;
constexpr uint32_t kLargeFuseAlias = 4982712;

// The text without its last '-' and what follows, when that '-' is not the
// first character.
std::string_view CutAtLastDash(std::string_view text)
{
    const std::size_t dash = text.rfind('-');
    return (dash != std::string_view::npos && dash >= 1) ? text.substr(0, dash) : text;
}

// Entity form of a part-order number (blanks dropped, '-' and '/' as '_')
// compared with an entity key, both lower-cased; no copy is made.
bool EntityMatches(std::string_view pon, std::string_view key)
{
    std::size_t k = 0;
    for (char c : pon) {
        if (c == ' ')
            continue;
        if (c == '-' || c == '/')
            c = '_';
        if (k >= key.size() || devicedb::ToLower(c) != devicedb::ToLower(key[k]))
            return false;
        ++k;
    }
    return k == key.size();
}

// Normal form of a device name for the fuse-count lookup: blanks removed, the
// last '-' suffix cut (keeping a final "/1"), upper-cased. With upperOnlyCut,
// a text that was not cut keeps its letter case.
std::string FullNameForm(std::string_view text, bool upperOnlyCut = false)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c != ' ')
            s += c;
    }
    const bool endsWithOne = s.size() >= 2 && s.compare(s.size() - 2, 2, "/1") == 0;
    const std::size_t dash = s.rfind('-');
    const bool cut = dash != std::string::npos && dash >= 1;
    if (cut) {
        s.resize(dash);
        if (endsWithOne)
            s += "/1";
    }
    if (cut || !upperOnlyCut) {
        for (char& c : s)
            c = devicedb::ToUpper(c);
    }
    return s;
}

bool IsFuseAlias(uint32_t requested, uint32_t device)
{
    return (requested == kSmallFuseRequest && device == kSmallFuseAlias) ||
           (requested == kLargeFuseRequest && device == kLargeFuseAlias);
}

// Adds the name under which a device answers a fuse-map request: a device of
// the exact fuse count once, or once per interface ("<ZEV>", "<JTAG>") when
// it has two; a device of the count's alias under its plain name.
void AddFuseMapName(const DeviceInfo& d, uint32_t fuseCount, const std::string& name, std::vector<std::string>& names)
{
    if (d.GetFuseNumber() == fuseCount) {
        if (IsText(d.CommText(), "DUAL")) {
            names.push_back(name + "<ZEV>");
            names.push_back(name + "<JTAG>");
        } else {
            names.push_back(name);
        }
    } else if (IsFuseAlias(fuseCount, d.GetFuseNumber())) {
        names.push_back(name);
    }
}

bool HasPackageType(const DeviceInfo& d, std::string_view type)
{
    const PackageList* packages = d.GetDevicePackage();
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        if (IsText(packages->GetPackage(i)->TypeText(), type))
            return true;
    }
    return false;
}

bool HasEntityName(const DeviceInfo& d, std::string_view key)
{
    const PackageList* packages = d.GetDevicePackage();
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        const DeviceStrElement& pon = packages->GetPackage(i)->BackupPONText();
        if (pon.IsSet() && EntityMatches(pon.Text(), key))
            return true;
    }
    return false;
}

} // namespace

void DeviceList::FamilyDeleter::operator()(FamilyList* family) const
{
    delete family;
}

DeviceList::DeviceList(const DeviceList* source)
{
    if (!source)
        return;
    m_comment = source->m_comment;
    m_version = source->m_version;
    AppendCopies(*source);
}

DeviceList& DeviceList::operator=(const DeviceList& other)
{
    if (&other == this)
        return *this;
    DeleteAllFamilies();
    m_comment.SetString(other.m_comment.GetString());
    m_version.SetString(other.m_version.GetString());
    AppendCopies(other);
    return *this;
}

DeviceList::~DeviceList()
{
    DeleteAllFamilies();
}

void DeviceList::DeleteAllFamilies()
{
    while (!m_families.empty())
        m_families.pop_back();
}

void DeviceList::AppendCopies(const DeviceList& other)
{
    // Snapshot the count: merging a database into itself doubles it once.
    const std::size_t n = other.m_families.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (other.m_families[i])
            m_families.emplace_back(new FamilyList(other.m_families[i].get()));
    }
}

FamilyList* DeviceList::NewFamily()
{
    m_families.emplace_back(new FamilyList());
    return m_families.back().get();
}

FamilyList* DeviceList::GetLastFamily() const
{
    return m_families.empty() ? nullptr : m_families.back().get();
}

FamilyList* DeviceList::GetFamily(int index) const
{
    if (index < 0 || index >= GetFamilyCount())
        return nullptr;
    return m_families[static_cast<std::size_t>(index)].get();
}

FamilyList* DeviceList::GetFamily(const char* name) const
{
    if (!name)
        return nullptr;
    const std::string_view key(name);
    for (const auto& f : m_families) {
        if (IsText(f->NameText(), key) || IsText(f->AliasNameText(), key))
            return f.get();
    }
    return nullptr;
}

int DeviceList::GetDeviceCount() const
{
    int count = 0;
    for (const auto& f : m_families)
        count += f->GetDeviceCount();
    return count;
}

void DeviceList::DeleteFamily(const char* name)
{
    if (!name)
        return;
    for (auto it = m_families.begin(); it != m_families.end(); ++it) {
        if (IsText((*it)->NameText(), name)) {
            m_families.erase(it);
            return;
        }
    }
}

void DeviceList::DeleteFamily(int index)
{
    if (index < 0 || index >= GetFamilyCount())
        return;
    m_families.erase(m_families.begin() + index);
}

DeviceList* DeviceList::AddNewDeviceList(const DeviceList* other)
{
    if (other)
        AppendCopies(*other);
    return this;
}

template <typename Pred>
DeviceInfo* DeviceList::FindDevice(Pred pred) const
{
    for (const auto& f : m_families) {
        for (const auto& d : f->m_devices) {
            if (pred(*d))
                return d.get();
        }
    }
    return nullptr;
}

DeviceInfo* DeviceList::GetDeviceWithName(const char* name) const
{
    if (!name)
        return nullptr;
    const std::string_view key(name);
    return FindDevice([&](const DeviceInfo& d) { return IsTextNoCase(d.NameText(), key); });
}

DeviceInfo* DeviceList::GetDeviceWithCodeName(const char* codeName) const
{
    if (!codeName)
        return nullptr;
    const std::string_view key(codeName);
    // One walk gives what two passes would: the first code-name match of the
    // whole database, failing that the first alias match.
    DeviceInfo* byAlias = nullptr;
    if (DeviceInfo* d = FindDevice([&](DeviceInfo& d) {
            if (IsTextNoCase(d.CodeNameText(), key))
                return true;
            if (!byAlias && devicedb::AliasMatches(d, key))
                byAlias = &d;
            return false;
        }))
        return d;
    return byAlias;
}

DeviceInfo* DeviceList::GetDeviceWithComm(const char* comm, const char* name) const
{
    if (!comm || !name)
        return nullptr;
    const std::string_view c(comm), key(name);
    return FindDevice([&](const DeviceInfo& d) { return IsText(d.CommText(), c) && IsTextNoCase(d.NameText(), key); });
}

DeviceInfo* DeviceList::GetDeviceWithCommAndCodeName(const char* comm, const char* codeName) const
{
    if (!comm || !codeName)
        return nullptr;
    const std::string_view c(comm), key(codeName);
    return FindDevice([&](const DeviceInfo& d) { return IsText(d.CommText(), c) && IsTextNoCase(d.CodeNameText(), key); });
}

DeviceInfo* DeviceList::GetDeviceWithPackage(const char* packageType, const char* name) const
{
    if (!packageType || !name)
        return nullptr;
    const std::string_view type(packageType), key(name);
    return FindDevice([&](const DeviceInfo& d) { return IsTextNoCase(d.NameText(), key) && HasPackageType(d, type); });
}

DeviceInfo* DeviceList::GetDeviceWithPackageAndCodeName(const char* packageType, const char* codeName) const
{
    if (!packageType || !codeName)
        return nullptr;
    const std::string_view type(packageType), key(codeName);
    return FindDevice([&](const DeviceInfo& d) { return IsTextNoCase(d.CodeNameText(), key) && HasPackageType(d, type); });
}

DeviceInfo* DeviceList::GetDeviceWithCommAndID(const char* comm, uint32_t code) const
{
    if (!comm || code == 0)
        return nullptr;
    const std::string_view c(comm);
    return FindDevice([&](const DeviceInfo& d) { return devicedb::MaskedIdMatches(d, c, code); });
}

DeviceInfo* DeviceList::GetDeviceWithCommAndIDAndCodeName(const char* comm, uint32_t code, const char* codeName) const
{
    if (!comm || !codeName || code == 0)
        return nullptr;
    const std::string_view c(comm), key(codeName);
    return FindDevice([&](const DeviceInfo& d) { return devicedb::MaskedIdMatches(d, c, code) && IsText(d.CodeNameText(), key); });
}

DeviceInfo* DeviceList::GetDeviceWithCommAndIDNoMask(const char* comm, uint32_t code) const
{
    if (!comm || code == 0)
        return nullptr;
    const std::string_view c(comm);
    return FindDevice([&](const DeviceInfo& d) { return devicedb::ExactIdMatches(d, c, code); });
}

DeviceInfo* DeviceList::GetDeviceWithJDFFileName(const char* jdf) const
{
    if (!jdf)
        return nullptr;
    const std::string_view key(jdf);
    const std::size_t prefix = key.size() < 6 ? key.size() : 6;
    return FindDevice([&](const DeviceInfo& d) {
        const PackageList* packages = d.GetDevicePackage();
        for (int i = 0; i < packages->GetPackageCount(); ++i) {
            const DeviceStrElement& name = packages->GetPackage(i)->JDFText();
            if (name.IsSet() && name.Length() == key.size() && name.Text().compare(0, prefix, key.substr(0, prefix)) == 0)
                return true;
        }
        return false;
    });
}

DeviceInfo* DeviceList::GetDeviceWithEntityName(const char* entityName) const
{
    if (!entityName)
        return nullptr;
    const std::string_view key(entityName);
    return FindDevice([&](const DeviceInfo& d) { return d.GetPhysicalUESLength() != 0 && HasEntityName(d, key); });
}

DeviceInfo* DeviceList::GetDeviceWithEntityNameDisregardUES(const char* entityName) const
{
    if (!entityName)
        return nullptr;
    const std::string_view key(entityName);
    return FindDevice([&](const DeviceInfo& d) { return HasEntityName(d, key); });
}

DeviceInfo* DeviceList::GetDeviceWithFuseMapAndFullName(uint32_t fuseCount, const char* name) const
{
    if (!name)
        return nullptr;
    const std::string key = FullNameForm(name);
    const std::string keyKeepCase = FullNameForm(name, true);
    auto packageMatches = [](const DeviceInfo& d, const std::string& wanted, bool upperOnlyCut) {
        const PackageList* packages = d.GetDevicePackage();
        for (int i = 0; i < packages->GetPackageCount(); ++i) {
            const DeviceStrElement& pon = packages->GetPackage(i)->PONText();
            if (pon.IsSet() && FullNameForm(pon.Text(), upperOnlyCut) == wanted)
                return true;
        }
        return false;
    };
    return FindDevice([&](const DeviceInfo& d) {
        if (d.GetFuseNumber() == fuseCount) {
            if (!IsText(d.CommText(), "DUAL") && !IsText(d.CommText(), "JTAG"))
                return false;
        } else if (!(fuseCount == kSmallFuseRequest && d.GetFuseNumber() == kSmallFuseAlias)) {
            return false;
        }
        const bool pair = d.GetFuseNumber() != fuseCount;
        if (d.CodeNameText().IsSet() && FullNameForm(d.CodeNameText().Text()) == key)
            return true;
        return pair ? packageMatches(d, keyKeepCase, true) : packageMatches(d, key, false);
    });
}

DeviceInfo* DeviceList::GetDeviceWithPON(const char* pon, bool cut) const
{
    if (!pon)
        return nullptr;
    const std::string_view key(pon);
    auto matches = [&](const DeviceStrElement& text) {
        if (!text.IsSet() || text.Length() < key.size() || (!cut && text.Length() != key.size()))
            return false;
        const std::string_view value = cut ? CutAtLastDash(text.Text()) : std::string_view(text.Text());
        return EqualsNoCase(value, key);
    };
    return FindDevice([&](const DeviceInfo& d) {
        const PackageList* packages = d.GetDevicePackage();
        for (int i = 0; i < packages->GetPackageCount(); ++i) {
            const Package* p = packages->GetPackage(i);
            if (matches(p->BackupPONText()) || matches(p->AliasPONText()))
                return true;
        }
        return false;
    });
}

int DeviceList::GetDeviceWithFuseMap(uint32_t fuseCount, std::vector<std::string>& names) const
{
    FindDevice([&](const DeviceInfo& d) {
        if (d.GetPhysicalUESLength() != 0 && d.NameText().IsSet())
            AddFuseMapName(d, fuseCount, d.NameText().Text(), names);
        return false;
    });
    return static_cast<int>(names.size());
}

int DeviceList::GetDeviceCodeNameWithFuseMap(uint32_t fuseCount, std::vector<std::string>& codeNames) const
{
    codeNames.clear();
    FindDevice([&](const DeviceInfo& d) {
        if (d.CodeNameText().IsSet())
            AddFuseMapName(d, fuseCount, d.CodeNameText().Text(), codeNames);
        return false;
    });
    return static_cast<int>(codeNames.size());
}

bool DeviceList::GetDeviceCommZEVWithFuseMap(uint32_t fuseCount) const
{
    return FindDevice([&](const DeviceInfo& d) { return d.GetFuseNumber() == fuseCount && IsText(d.CommText(), "ZEV"); }) != nullptr;
}

void DeviceList::CollectMaskedMatches(const char* comm, uint32_t code, std::vector<std::string>& codeNames) const
{
    const std::string_view c(comm ? comm : "");
    FindDevice([&](const DeviceInfo& d) {
        if (d.CodeNameText().IsSet() && devicedb::MaskedIdMatches(d, c, code))
            codeNames.push_back(d.CodeNameText().Text());
        return false;
    });
}

int DeviceList::GetDeviceListWithCommAndID(const char* comm, uint32_t code)
{
    if (code == 0)
        return 0;
    m_deviceNames.clear();
    CollectMaskedMatches(comm, code, m_deviceNames);
    return static_cast<int>(m_deviceNames.size());
}

int DeviceList::GetDeviceListWithCommAndID(const char* comm, uint32_t code, std::vector<std::string>& codeNames) const
{
    if (code == 0)
        return 0;
    codeNames.clear();
    CollectMaskedMatches(comm, code, codeNames);
    return static_cast<int>(codeNames.size());
}

FamilyList* DeviceList::FamilyNamed(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& f : m_families) {
        if (IsText(f->NameText(), name))
            return f.get();
    }
    return nullptr;
}

char* DeviceList::GetBypassInstwfamilyName(const char* family) const
{
    const FamilyList* f = FamilyNamed(family);
    return f ? f->GetBypassInst() : nullptr;
}

char* DeviceList::GetIDCodeInstwfamilyName(const char* family) const
{
    const FamilyList* f = FamilyNamed(family);
    return f ? f->GetIDCodeInst() : nullptr;
}

int DeviceList::GetISCReleasewfamilyName(const char* family) const
{
    const FamilyList* f = FamilyNamed(family);
    return f ? f->GetISCRelease() : 0;
}

int DeviceList::GetHiddenwfamilyName(const char* family) const
{
    const FamilyList* f = FamilyNamed(family);
    return (f && f->IsHidden()) ? 1 : 0;
}

int DeviceList::GetFPGALoaderSupportwfamilyName(const char* family) const
{
    const FamilyList* f = FamilyNamed(family);
    return (f && f->IsFPGALoaderSupport()) ? 1 : 0;
}

bool DeviceList::GetFPGADevicewfamilyName(const char* family) const
{
    const FamilyList* f = FamilyNamed(family);
    return f && f->IsFPGADevice();
}

bool DeviceList::GetReInitializewfamilyName(const char* family) const
{
    const FamilyList* f = FamilyNamed(family);
    return f && f->IsReInitialize();
}

bool DeviceList::GetDebugModewfamilyName(const char* family) const
{
    const FamilyList* f = FamilyNamed(family);
    return f && f->IsDebugMode();
}

char* DeviceList::GetExtensionwfamilyName(const char* family) const
{
    if (!family)
        return nullptr;
    for (const auto& f : m_families) {
        if (IsText(f->NameText(), family) && f->GetExtension())
            return f->GetExtension();
    }
    return nullptr;
}
