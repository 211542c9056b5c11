#include "devicedb/DeviceList.h"

#include <algorithm>
#include <string_view>

#include "devicedb/DeviceIndex.h"
#include "devicedb/DeviceMatch.h"
#include "devicedb/RecordWatch.h"
#include "devicedb/TextLists.h"

using devicedb::DeviceIndex;
using devicedb::IsText;
using devicedb::kNoRecord;

namespace {

constexpr uint32_t kSmallFuseRequest = 5892;
constexpr uint32_t kSmallFuseAlias = 5828;
constexpr uint32_t kLargeFuseRequest = 4988064;
constexpr uint32_t kLargeFuseAlias = 4982712;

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

// The fuse count whose devices also answer a request for this count; 0 for none.
uint32_t FuseAliasOf(uint32_t requested)
{
    if (requested == kSmallFuseRequest)
        return kSmallFuseAlias;
    if (requested == kLargeFuseRequest)
        return kLargeFuseAlias;
    return 0;
}

std::uint32_t Earlier(std::uint32_t a, std::uint32_t b)
{
    return a < b ? a : b;
}

} // namespace

void DeviceList::FamilyDeleter::operator()(FamilyList* family) const
{
    delete family;
}

DeviceList::DeviceList() = default;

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
    m_index.reset();
    while (!m_families.empty())
        m_families.pop_back();
}

const DeviceIndex& DeviceList::Index() const
{
    const std::uint64_t generation = devicedb::WatchedChanges();
    if (!m_index || m_index->Generation() != generation) {
        std::vector<FamilyList*> families;
        families.reserve(m_families.size());
        for (const auto& f : m_families)
            families.push_back(f.get());
        m_index = std::make_unique<DeviceIndex>(families, generation);
    }
    return *m_index;
}

void DeviceList::MarkShared() const
{
    for (const auto& f : m_families)
        f->MarkShared();
}

void DeviceList::AppendCopies(const DeviceList& other)
{
    m_index.reset();
    // Snapshot the count: merging a database into itself doubles it once.
    const std::size_t n = other.m_families.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (other.m_families[i])
            m_families.emplace_back(new FamilyList(other.m_families[i].get()));
    }
}

FamilyList* DeviceList::NewFamily()
{
    m_index.reset();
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
    const DeviceIndex& index = Index();
    const DeviceIndex::Families& families = index.FamilyNames();
    return index.Family(Earlier(families.names.First(name), families.aliasNames.First(name)));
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
    const FamilyList* family = FamilyNamed(name);
    if (!family)
        return;
    const auto it = std::find_if(m_families.begin(), m_families.end(),
                                 [&](const FamilyPtr& f) { return f.get() == family; });
    m_index.reset();
    m_families.erase(it);
}

void DeviceList::DeleteFamily(int index)
{
    if (index < 0 || index >= GetFamilyCount())
        return;
    m_index.reset();
    m_families.erase(m_families.begin() + index);
}

DeviceList* DeviceList::AddNewDeviceList(const DeviceList* other)
{
    if (other)
        AppendCopies(*other);
    return this;
}

DeviceInfo* DeviceList::GetDeviceWithName(const char* name) const
{
    if (!name)
        return nullptr;
    const DeviceIndex& index = Index();
    return index.Device(index.Names().First(name));
}

DeviceInfo* DeviceList::GetDeviceWithCodeName(const char* codeName) const
{
    if (!codeName)
        return nullptr;
    const std::string_view key(codeName);
    const DeviceIndex& index = Index();
    // A code-name match anywhere wins over an alias match before it.
    if (const std::uint32_t p = index.CodeNames().First(key); p != kNoRecord)
        return index.Device(p);
    return index.Device(
        index.AliasNames().First(key, [&](std::uint32_t p) { return devicedb::AliasMatches(*index.Device(p), key); }));
}

DeviceInfo* DeviceList::GetDeviceWithComm(const char* comm, const char* name) const
{
    if (!comm || !name)
        return nullptr;
    const std::string_view c(comm);
    const DeviceIndex& index = Index();
    return index.Device(
        index.Names().First(name, [&](std::uint32_t p) { return IsText(index.Device(p)->CommText(), c); }));
}

DeviceInfo* DeviceList::GetDeviceWithCommAndCodeName(const char* comm, const char* codeName) const
{
    if (!comm || !codeName)
        return nullptr;
    const std::string_view c(comm);
    const DeviceIndex& index = Index();
    return index.Device(
        index.CodeNames().First(codeName, [&](std::uint32_t p) { return IsText(index.Device(p)->CommText(), c); }));
}

DeviceInfo* DeviceList::GetDeviceWithPackage(const char* packageType, const char* name) const
{
    if (!packageType || !name)
        return nullptr;
    const std::string_view type(packageType);
    const DeviceIndex& index = Index();
    return index.Device(
        index.Names().First(name, [&](std::uint32_t p) { return HasPackageType(*index.Device(p), type); }));
}

DeviceInfo* DeviceList::GetDeviceWithPackageAndCodeName(const char* packageType, const char* codeName) const
{
    if (!packageType || !codeName)
        return nullptr;
    const std::string_view type(packageType);
    const DeviceIndex& index = Index();
    return index.Device(
        index.CodeNames().First(codeName, [&](std::uint32_t p) { return HasPackageType(*index.Device(p), type); }));
}

// The masked ID match over the interface comm (DeviceMatch.h), looked up per
// scan mask in use; with exactCodeName only devices of that code name.
DeviceInfo* DeviceList::FirstMaskedMatch(const char* comm, uint32_t code, const char* exactCodeName) const
{
    const std::string_view c(comm), name(exactCodeName ? exactCodeName : "");
    const DeviceIndex& index = Index();
    const DeviceIndex::MaskedIds& ids = index.Masked();
    auto named = [&](std::uint32_t p) { return !exactCodeName || IsText(index.Device(p)->CodeNameText(), name); };
    std::uint32_t first = kNoRecord;
    if (c == "ZEV") {
        for (const auto& g : ids.groups)
            first = Earlier(first, g.zev.First(code & g.mask, named));
    } else if (c == "JTAG") {
        for (const auto& g : ids.groups)
            first = Earlier(first, g.jtag.First(code & g.mask, [&](std::uint32_t p) {
                return index.Device(p)->GetjtagDeviceID() != 0 && named(p);
            }));
    } else if (c == "DUAL") {
        first = ids.zevLowByte.First(code & 0xFFu, named);
        for (const auto& g : ids.groups)
            first = Earlier(first, g.jtag.First(code & g.mask, named));
    }
    return index.Device(first);
}

DeviceInfo* DeviceList::GetDeviceWithCommAndID(const char* comm, uint32_t code) const
{
    if (!comm || code == 0)
        return nullptr;
    return FirstMaskedMatch(comm, code, nullptr);
}

DeviceInfo* DeviceList::GetDeviceWithCommAndIDAndCodeName(const char* comm, uint32_t code, const char* codeName) const
{
    if (!comm || !codeName || code == 0)
        return nullptr;
    return FirstMaskedMatch(comm, code, codeName);
}

DeviceInfo* DeviceList::GetDeviceWithCommAndIDNoMask(const char* comm, uint32_t code) const
{
    if (!comm || code == 0)
        return nullptr;
    const std::string_view c(comm);
    const DeviceIndex& index = Index();
    std::uint32_t first = kNoRecord;
    if (c == "ZEV" || c == "DUAL")
        first = index.ZevIds().First(code);
    if (c == "JTAG" || c == "DUAL")
        first = Earlier(first, index.JtagIds().First(code));
    return index.Device(first);
}

DeviceInfo* DeviceList::GetDeviceWithJDFFileName(const char* jdf) const
{
    if (!jdf)
        return nullptr;
    const DeviceIndex& index = Index();
    return index.Device(index.JdfNames().First(devicedb::JdfKey(jdf)));
}

DeviceInfo* DeviceList::GetDeviceWithEntityName(const char* entityName) const
{
    if (!entityName)
        return nullptr;
    const DeviceIndex& index = Index();
    return index.Device(index.EntityNames().First(
        entityName, [&](std::uint32_t p) { return index.Device(p)->GetPhysicalUESLength() != 0; }));
}

DeviceInfo* DeviceList::GetDeviceWithEntityNameDisregardUES(const char* entityName) const
{
    if (!entityName)
        return nullptr;
    const DeviceIndex& index = Index();
    return index.Device(index.EntityNames().First(entityName));
}

// Every device of the fuse count, and with withAlias those of the count that
// also answers it, in search order, until visit returns true.
template <typename Visit>
void DeviceList::ForEachWithFuseCount(uint32_t fuseCount, bool withAlias, Visit visit) const
{
    const DeviceIndex& index = Index();
    const devicedb::NumberPositions& fuses = index.FuseCounts();
    auto device = [&](std::uint32_t p) { return visit(*index.Device(p)); };
    if (const uint32_t alias = withAlias ? FuseAliasOf(fuseCount) : 0; alias != 0) {
        fuses.ForEachOfEither(fuseCount, alias, device);
        return;
    }
    fuses.First(fuseCount, device);   // visits in order until visit returns true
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
    // Only the small pair of fuse counts applies here, not the large one.
    DeviceInfo* found = nullptr;
    ForEachWithFuseCount(fuseCount, fuseCount == kSmallFuseRequest, [&](DeviceInfo& d) {
        if (d.GetFuseNumber() == fuseCount && !IsText(d.CommText(), "DUAL") && !IsText(d.CommText(), "JTAG"))
            return false;
        const bool pair = d.GetFuseNumber() != fuseCount;
        if ((d.CodeNameText().IsSet() && FullNameForm(d.CodeNameText().Text()) == key) ||
            (pair ? packageMatches(d, keyKeepCase, true) : packageMatches(d, key, false)))
            found = &d;
        return found != nullptr;
    });
    return found;
}

DeviceInfo* DeviceList::GetDeviceWithPON(const char* pon, bool cut) const
{
    if (!pon)
        return nullptr;
    const DeviceIndex& index = Index();
    const DeviceIndex::PartOrderNumbers& pons = index.Pons();
    return index.Device((cut ? pons.cut : pons.whole).First(pon));
}

int DeviceList::GetDeviceWithFuseMap(uint32_t fuseCount, std::vector<std::string>& names) const
{
    ForEachWithFuseCount(fuseCount, true, [&](const DeviceInfo& d) {
        if (d.GetPhysicalUESLength() != 0 && d.NameText().IsSet())
            AddFuseMapName(d, fuseCount, d.NameText().Text(), names);
        return false;
    });
    return static_cast<int>(names.size());
}

int DeviceList::GetDeviceCodeNameWithFuseMap(uint32_t fuseCount, std::vector<std::string>& codeNames) const
{
    codeNames.clear();
    ForEachWithFuseCount(fuseCount, true, [&](const DeviceInfo& d) {
        if (d.CodeNameText().IsSet())
            AddFuseMapName(d, fuseCount, d.CodeNameText().Text(), codeNames);
        return false;
    });
    return static_cast<int>(codeNames.size());
}

bool DeviceList::GetDeviceCommZEVWithFuseMap(uint32_t fuseCount) const
{
    bool found = false;
    ForEachWithFuseCount(fuseCount, false, [&](const DeviceInfo& d) { return found = IsText(d.CommText(), "ZEV"); });
    return found;
}

void DeviceList::CollectMaskedMatches(const char* comm, uint32_t code, std::vector<std::string>& codeNames) const
{
    const std::string_view c(comm ? comm : "");
    const DeviceIndex& index = Index();
    const DeviceIndex::MaskedIds& ids = index.Masked();
    std::vector<std::uint32_t> positions;
    auto take = [&](std::uint32_t p) { positions.push_back(p); };
    if (c == "ZEV") {
        for (const auto& g : ids.groups)
            g.zev.ForEach(code & g.mask, take);
    } else if (c == "JTAG") {
        for (const auto& g : ids.groups)
            g.jtag.ForEach(code & g.mask, [&](std::uint32_t p) {
                if (index.Device(p)->GetjtagDeviceID() != 0)
                    take(p);
            });
    } else if (c == "DUAL") {
        ids.zevLowByte.ForEach(code & 0xFFu, take);
        for (const auto& g : ids.groups)
            g.jtag.ForEach(code & g.mask, take);
    }
    // In search order, each device once (a "DUAL" device can match twice).
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (std::uint32_t p : positions)
        if (const DeviceInfo* d = index.Device(p); d->CodeNameText().IsSet())
            codeNames.push_back(d->CodeNameText().Text());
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
    const DeviceIndex& index = Index();
    return index.Family(index.FamilyNames().names.First(name));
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

bool DeviceList::IsCpuPortOnly(const DeviceInfo* device) const
{
    if (device == nullptr)
        return false;
    const FamilyList* f = FamilyNamed(device->GetFamily());
    const char* script = f ? f->GetXFPFile() : nullptr;
    const char* algorithm = device->GetAlgTemplate();
    return script && *script && (!algorithm || !*algorithm);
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
    const DeviceIndex& index = Index();
    const FamilyList* f = index.Family(index.FamilyNames().names.First(
        family, [&](std::uint32_t p) { return index.Family(p)->GetExtension() != nullptr; }));
    return f ? f->GetExtension() : nullptr;
}
