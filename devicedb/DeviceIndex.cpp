/*
 * Builds the lookup tables that lead from a device's names, IDs, fuse count and package texts to
 * its position. The constructor flattens the families into one device list, and the device tables
 * store indexes into that list, while the family table stores indexes into the family list. Each
 * accessor hands Lazy a member table and the lambda that fills it. Filling also marks the records
 * it reads as watched, so reading a key and marking its record belong together.
 */
#include "devicedb/DeviceIndex.h"

namespace devicedb {

// Positions run through the families in order, and through each family's devices in order:
// families of 2 and 3 devices give positions 0 to 1 and 2 to 4. Only pointers are kept, so the
// records must outlive the index, and a device added or removed later would not be reflected in
// these positions.
DeviceIndex::DeviceIndex(const std::vector<FamilyList*>& families, std::uint64_t generation)
    : m_generation(generation), m_families(families)
{
    // Each table marks the record parts it is keyed by as it is built.
    for (const FamilyList* f : m_families) {
        // Marked even when the family has no devices. FamilyNames relies on this mark and sets
        // none itself.
        f->MarkWatched();
        for (int i = 0; i < f->GetDeviceCount(); ++i)
            m_devices.push_back(f->GetDevice(i));
    }
}

namespace {

// A table of one text of each device, when it is set.
template <typename Text>
void FillTexts(TextPositions& table, const std::vector<DeviceInfo*>& devices, Text text)
{
    // An upper bound, since devices whose text is not set add no entry.
    table.Reserve(devices.size());
    for (std::uint32_t p = 0; p < devices.size(); ++p)
        if (const DeviceStrElement& t = text(*devices[p]); t.IsSet()) {
            // The mark must land on the device's own element, which is why the callers' lambdas
            // return auto&; a plain return would yield a copy and mark that instead.
            t.MarkWatched();
            table.Add(t.Text(), p);
        }
}

// Unlike FillTexts, this adds an entry for every device, zero values included, and marks the whole
// device record.
template <typename Number>
void FillNumbers(NumberPositions& table, const std::vector<DeviceInfo*>& devices, Number number)
{
    table.Reserve(devices.size());
    for (std::uint32_t p = 0; p < devices.size(); ++p) {
        devices[p]->MarkWatched();
        table.Add(number(*devices[p]), p);
    }
}

// Entity form of a part-order number: blanks dropped, '-' and '/' as '_',
// lower-cased.
std::string EntityForm(std::string_view pon)
{
    std::string form;
    form.reserve(pon.size());
    for (char c : pon) {
        // For example "AB-12/C d" becomes "ab_12_cd". Different numbers can share one form: "A-1"
        // and "A/1" both give "a_1".
        if (c == ' ')
            continue;
        form += (c == '-' || c == '/') ? '_' : ToLower(c);
    }
    return form;
}

} // namespace

const TextPositions& DeviceIndex::Names() const
{
    return Lazy(m_names, [&](TextPositions& t) { FillTexts(t, m_devices, [](const DeviceInfo& d) -> auto& { return d.NameText(); }); });
}

const TextPositions& DeviceIndex::CodeNames() const
{
    return Lazy(m_codeNames, [&](TextPositions& t) { FillTexts(t, m_devices, [](const DeviceInfo& d) -> auto& { return d.CodeNameText(); }); });
}

const TextPositions& DeviceIndex::AliasNames() const
{
    return Lazy(m_aliasNames, [&](TextPositions& t) { FillTexts(t, m_devices, [](const DeviceInfo& d) -> auto& { return d.AliasNameText(); }); });
}

const NumberPositions& DeviceIndex::JtagIds() const
{
    return Lazy(m_jtagIds, [&](NumberPositions& t) { FillNumbers(t, m_devices, [](const DeviceInfo& d) { return d.GetjtagDeviceID(); }); });
}

const NumberPositions& DeviceIndex::ZevIds() const
{
    return Lazy(m_zevIds, [&](NumberPositions& t) { FillNumbers(t, m_devices, [](const DeviceInfo& d) { return d.GetqorDeviceID(); }); });
}

const NumberPositions& DeviceIndex::FuseCounts() const
{
    return Lazy(m_fuseCounts, [&](NumberPositions& t) { FillNumbers(t, m_devices, [](const DeviceInfo& d) { return d.GetFuseNumber(); }); });
}

// Groups the devices by scan mask, so that one masked value can be looked up per distinct mask
// instead of testing each device. Keys are stored already masked: with mask 0x0FFFFFFF the ID
// 0x12345043 is filed under 0x02345043, and a searched ID must be masked with the group's mask to
// match.
const DeviceIndex::MaskedIds& DeviceIndex::Masked() const
{
    return Lazy(m_masked, [&](MaskedIds& ids) {
        ids.zevLowByte.Reserve(m_devices.size());
        for (std::uint32_t p = 0; p < DeviceCount(); ++p) {
            const DeviceInfo& d = *m_devices[p];
            d.MarkWatched();
            const std::uint32_t mask = d.GetDeviceIDScanMask();
            if (mask == 0)
                continue;   // never found by a masked lookup
            auto group = std::find_if(ids.groups.begin(), ids.groups.end(),
                                      [&](const MaskGroup& g) { return g.mask == mask; });
            if (group == ids.groups.end()) {
                ids.groups.push_back({mask, {}, {}});
                // Taken anew from the end, because push_back may move the groups and invalidate
                // the old iterator.
                group = ids.groups.end() - 1;
            }
            group->jtag.Add(d.GetjtagDeviceID() & mask, p);
            if (d.GetqorDeviceID() != 0)
                group->zev.Add(d.GetqorDeviceID() & mask, p);
            // A device whose ID is 0 is left out of the group's zev table above but still entered
            // here, under 0. An ID of 0x1A2B goes under 0x2B.
            ids.zevLowByte.Add(d.GetqorDeviceID() & 0xFFu, p);
        }
    });
}

// Visits packages in device order, passing the same position for every package of a device; a
// device with an empty package list is never visited. The list is marked before its packages are
// read.
template <typename Visit>
void DeviceIndex::ForEachPackage(Visit visit) const
{
    for (std::uint32_t p = 0; p < DeviceCount(); ++p) {
        const PackageList* packages = m_devices[p]->GetDevicePackage();
        packages->MarkWatched();
        for (int i = 0; i < packages->GetPackageCount(); ++i)
            visit(*packages->GetPackage(i), p);
    }
}

// Total over all devices, used to size the package tables: devices with 2 and 3 packages give 5.
std::size_t DeviceIndex::PackageCount() const
{
    std::size_t count = 0;
    for (const DeviceInfo* d : m_devices)
        count += static_cast<std::size_t>(d->GetDevicePackage()->GetPackageCount());
    return count;
}

const ExactTextPositions& DeviceIndex::JdfNames() const
{
    // Keys pass through JdfKey, so a search text has to go through it too.
    return Lazy(m_jdfNames, [&](ExactTextPositions& t) {
        t.Reserve(PackageCount());
        ForEachPackage([&](const Package& package, std::uint32_t p) {
            if (package.JDFText().IsSet())
                t.Add(JdfKey(package.JDFText().Text()), p);
        });
    });
}

const TextPositions& DeviceIndex::EntityNames() const
{
    return Lazy(m_entityNames, [&](TextPositions& t) {
        t.Reserve(PackageCount());
        ForEachPackage([&](const Package& package, std::uint32_t p) {
            // Stored in entity form only; a raw part-order number has to be converted the same way
            // before it is looked up.
            if (package.BackupPONText().IsSet())
                t.Add(EntityForm(package.BackupPONText().Text()), p);
        });
    });
}

const DeviceIndex::PartOrderNumbers& DeviceIndex::Pons() const
{
    return Lazy(m_pons, [&](PartOrderNumbers& t) {
        // Twice the package count, as each package can add both its backup and its alias number: 3
        // packages add at most 6 entries to either table. A device therefore can appear several
        // times.
        t.whole.Reserve(2 * PackageCount());
        t.cut.Reserve(2 * PackageCount());
        ForEachPackage([&](const Package& package, std::uint32_t p) {
            for (const DeviceStrElement* pon : {&package.BackupPONText(), &package.AliasPONText()}) {
                if (!pon->IsSet())
                    continue;
                t.whole.Add(pon->Text(), p);
                t.cut.Add(CutAtLastDash(pon->Text()), p);
            }
        });
    });
}

const DeviceIndex::Families& DeviceIndex::FamilyNames() const
{
    return Lazy(m_familyNames, [&](Families& t) {
        // Here p counts families, not devices, so it must not be used as a device position.
        for (std::uint32_t p = 0; p < m_families.size(); ++p) {
            const FamilyList& f = *m_families[p];
            if (f.NameText().IsSet())
                t.names.Add(f.NameText().Text(), p);
            if (f.AliasNameText().IsSet())
                t.aliasNames.Add(f.AliasNameText().Text(), p);
        }
    });
}

} // namespace devicedb
