#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"
#include "devicedb/TextLists.h"

// The lookup indexes of one database (DeviceList). Each key leads to the
// records under it by their position in search order (families in list
// order, their devices in list order), so the first entry a lookup accepts
// is the one a walk over the whole database would find first. Text keys are
// copies held in the table itself, so that a lookup touches no record until
// it has found one; the records are watched while an index holds them
// (RecordWatch.h). Each kind of index is built on its first use.
namespace devicedb {

constexpr std::uint32_t kNoRecord = std::numeric_limits<std::uint32_t>::max();

inline std::uint64_t NoCaseHash(std::string_view text)
{
    std::uint64_t h = 1469598103934665603u;
    for (char c : text)
        h = (h ^ static_cast<unsigned char>(ToUpper(c))) * 1099511628211u;
    return h;
}

inline std::uint64_t ExactHash(std::string_view text)
{
    std::uint64_t h = 1469598103934665603u;
    for (char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return h;
}

// Texts as keys, compared case-blind or exactly. A short text is held in
// its slot, so that finding it reads one cache line; longer ones lie in one
// arena of the table.
template <bool kNoCase>
struct TextKeys {
    static constexpr std::size_t kInline = 12;
    struct Stored {
        std::uint32_t length = 0;
        union {
            char text[kInline];
            std::uint32_t offset;
        };
        Stored() : offset(0) {}
    };
    std::string arena;

    static std::uint64_t Hash(std::string_view key) { return kNoCase ? NoCaseHash(key) : ExactHash(key); }
    Stored Store(std::string_view key)
    {
        Stored s;
        s.length = static_cast<std::uint32_t>(key.size());
        if (key.size() <= kInline) {
            key.copy(s.text, key.size());
        } else {
            s.offset = static_cast<std::uint32_t>(arena.size());
            arena.append(key);
        }
        return s;
    }
    bool Equal(const Stored& s, std::string_view key) const
    {
        if (s.length != key.size())
            return false;
        const std::string_view held(s.length <= kInline ? s.text : arena.data() + s.offset, s.length);
        return kNoCase ? EqualsNoCase(held, key) : held == key;
    }
};

struct NumberKeys {
    using Stored = std::uint32_t;
    static std::uint64_t Hash(std::uint32_t key) { return key * 0xD6E8FEB86659FD93u; }
    static Stored Store(std::uint32_t key) { return key; }
    static bool Equal(Stored s, std::uint32_t key) { return s == key; }
};

// Per key, the positions of the records under it, in ascending order (added
// in that order; a position repeated at once under one key is kept once).
// An open-addressing table in one block of memory, so that a lookup costs a
// probe or two and an entry, however large the database.
template <typename Keys, typename Lookup>
class Positions {
public:
    // Room for this many keys and entries without growing.
    void Reserve(std::size_t keys)
    {
        std::size_t size = m_slots.empty() ? 16 : m_slots.size();
        while (2 * keys > size)
            size *= 2;
        if (size != m_slots.size())
            Rehash(size);
        m_entries.reserve(keys);
    }

    void Add(const Lookup& key, std::uint32_t position) { Add(key, Keys::Hash(key), position); }

private:
    void Add(const Lookup& key, std::uint64_t h, std::uint32_t position)
    {
        if (2 * (m_used + 1) > m_slots.size())
            Grow();
        Slot* slot = Probe(h, key);
        const auto at = static_cast<std::uint32_t>(m_entries.size());
        if (slot->head == kNoRecord) {
            slot->hash = h;
            slot->key = m_keys.Store(key);
            slot->first = position;
            slot->head = slot->tail = at;
            ++m_used;
        } else {
            if (m_entries[slot->tail].position == position)
                return;
            m_entries[slot->tail].next = at;
            slot->tail = at;
        }
        m_entries.push_back({position, kNoRecord});
    }

public:
    // The first position under key that accept takes; kNoRecord for none.
    template <typename Accept>
    std::uint32_t First(const Lookup& key, Accept accept) const
    {
        for (std::uint32_t e = Head(key); e != kNoRecord; e = m_entries[e].next)
            if (accept(m_entries[e].position))
                return m_entries[e].position;
        return kNoRecord;
    }

    std::uint32_t First(const Lookup& key) const
    {
        return m_used == 0 ? kNoRecord : Probe(Keys::Hash(key), key)->first;
    }

    // Every position under key, in order.
    template <typename Visit>
    void ForEach(const Lookup& key, Visit visit) const
    {
        for (std::uint32_t e = Head(key); e != kNoRecord; e = m_entries[e].next)
            visit(m_entries[e].position);
    }

    // Every position under either of two different keys, in order, until
    // visit returns true.
    template <typename Visit>
    void ForEachOfEither(const Lookup& a, const Lookup& b, Visit visit) const
    {
        std::uint32_t x = Head(a), y = Head(b);
        while (x != kNoRecord || y != kNoRecord) {
            const std::uint32_t px = x == kNoRecord ? kNoRecord : m_entries[x].position;
            const std::uint32_t py = y == kNoRecord ? kNoRecord : m_entries[y].position;
            const std::uint32_t p = px < py ? px : py;
            if (px == p)
                x = m_entries[x].next;
            else
                y = m_entries[y].next;
            if (visit(p))
                return;
        }
    }

private:
    // The first position is held in the slot too, so that most lookups
    // read no entry.
    struct Slot {
        std::uint64_t hash = 0;
        typename Keys::Stored key{};
        std::uint32_t first = kNoRecord, head = kNoRecord, tail = kNoRecord;
    };
    struct Entry {
        std::uint32_t position, next;
    };

    std::size_t Start(std::uint64_t h) const { return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15u) >> m_shift); }

    // The slot of key, or the empty slot where it would go.
    Slot* Probe(std::uint64_t h, const Lookup& key)
    {
        return const_cast<Slot*>(static_cast<const Positions*>(this)->Probe(h, key));
    }
    const Slot* Probe(std::uint64_t h, const Lookup& key) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Start(h);; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.head == kNoRecord || (slot.hash == h && m_keys.Equal(slot.key, key)))
                return &slot;
        }
    }

    std::uint32_t Head(const Lookup& key) const
    {
        if (m_used == 0)
            return kNoRecord;
        return Probe(Keys::Hash(key), key)->head;
    }

    void Grow() { Rehash(m_slots.empty() ? 16 : m_slots.size() * 2); }

    void Rehash(std::size_t size)
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(size, Slot{});
        m_shift = 64;
        for (std::size_t n = size; n > 1; n >>= 1)
            --m_shift;
        const std::size_t mask = size - 1;
        for (const Slot& slot : old) {
            if (slot.head == kNoRecord)
                continue;
            std::size_t i = Start(slot.hash);
            while (m_slots[i].head != kNoRecord)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    unsigned m_shift = 64;
    std::size_t m_used = 0;
    Keys m_keys;
    std::vector<Entry> m_entries;
};

using TextPositions = Positions<TextKeys<true>, std::string_view>;
using ExactTextPositions = Positions<TextKeys<false>, std::string_view>;
using NumberPositions = Positions<NumberKeys, std::uint32_t>;

// A JDF file name as its lookup compares it: its first six characters (the
// whole name when shorter) and its length.
inline std::string JdfKey(std::string_view name)
{
    std::string key(name.substr(0, std::min<std::size_t>(name.size(), 6)));
    key += '\0';
    key += std::to_string(name.size());
    return key;
}

// The text without its last '-' and what follows, when that '-' is not the
// first character.
inline std::string_view CutAtLastDash(std::string_view text)
{
    const std::size_t dash = text.rfind('-');
    return (dash != std::string_view::npos && dash >= 1) ? text.substr(0, dash) : text;
}

class DeviceIndex {
public:
    // Masked ID lookups: per scan mask in use, the IDs under that mask.
    struct MaskGroup {
        std::uint32_t mask;
        NumberPositions jtag;   // every device of the mask, JTAG ID & mask
        NumberPositions zev;    // devices of the mask with a ZEV ID, ZEV ID & mask
    };
    struct MaskedIds {
        std::vector<MaskGroup> groups;
        NumberPositions zevLowByte;   // devices with a scan mask, ZEV ID & 0xFF
    };
    // Part-order numbers as read and alias ones, whole and cut.
    struct PartOrderNumbers {
        TextPositions whole, cut;
    };
    struct Families {
        ExactTextPositions names, aliasNames;
    };

    // The records of the database, marked as watched, in search order.
    DeviceIndex(const std::vector<FamilyList*>& families, std::uint64_t generation);

    std::uint64_t Generation() const { return m_generation; }
    DeviceInfo* Device(std::uint32_t position) const { return position == kNoRecord ? nullptr : m_devices[position]; }
    FamilyList* Family(std::uint32_t position) const { return position == kNoRecord ? nullptr : m_families[position]; }
    std::uint32_t DeviceCount() const { return static_cast<std::uint32_t>(m_devices.size()); }

    // Each table is built on its first use.
    const TextPositions& Names() const;
    const TextPositions& CodeNames() const;
    const TextPositions& AliasNames() const;
    const NumberPositions& JtagIds() const;
    const NumberPositions& ZevIds() const;
    const MaskedIds& Masked() const;
    const NumberPositions& FuseCounts() const;
    const ExactTextPositions& JdfNames() const;
    const TextPositions& EntityNames() const;
    const PartOrderNumbers& Pons() const;
    const Families& FamilyNames() const;

private:
    template <typename Table, typename Fill>
    const Table& Lazy(std::unique_ptr<Table>& table, Fill fill) const
    {
        if (!table) {
            auto made = std::make_unique<Table>();
            fill(*made);
            table = std::move(made);
        }
        return *table;
    }
    // Every package of every device with the device's position.
    template <typename Visit>
    void ForEachPackage(Visit visit) const;
    std::size_t PackageCount() const;

    std::uint64_t m_generation;
    std::vector<FamilyList*> m_families;
    std::vector<DeviceInfo*> m_devices;
    mutable std::unique_ptr<TextPositions> m_names, m_codeNames, m_aliasNames, m_entityNames;
    mutable std::unique_ptr<NumberPositions> m_jtagIds, m_zevIds, m_fuseCounts;
    mutable std::unique_ptr<MaskedIds> m_masked;
    mutable std::unique_ptr<ExactTextPositions> m_jdfNames;
    mutable std::unique_ptr<PartOrderNumbers> m_pons;
    mutable std::unique_ptr<Families> m_familyNames;
};

} // namespace devicedb
