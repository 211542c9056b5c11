/*
 * Builds a hash table of pointers to the caller's entries and looks names up in it; both must hash
 * and step alike, or stored names are missed.
 */
#include "platform/xmlwalker/ElementNames.h"

namespace platform {
namespace {

std::uint32_t NameHash(std::string_view name)
{
    std::uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

} // namespace

ElementNames::ElementNames(std::span<const Entry> entries)
{
    std::size_t size = 16;
    // Five entries ask for 20 slots and get 32; the empty ones end a failed search.
    while (size < 4 * entries.size())
        size *= 2;
    m_slots.assign(size, nullptr);
    for (const Entry& e : entries) {
        std::size_t i = NameHash(e.name) & (size - 1);
        while (m_slots[i] != nullptr)
            i = (i + 1) & (size - 1);
        m_slots[i] = &e;
    }
}

std::uint32_t ElementNames::Code(std::string_view name) const
{
    const std::size_t mask = m_slots.size() - 1;
    // Of duplicate names, the first listed wins.
    for (std::size_t i = NameHash(name) & mask; m_slots[i] != nullptr; i = (i + 1) & mask)
        if (m_slots[i]->name == name)
            return m_slots[i]->code;
    return 0;
}

} // namespace platform
