#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

// The element names of one file format and their codes, for a codec's
// OnSetStartTag: an open-addressing table over a fixed list, so that a tag
// costs one hash and mostly one comparison.
class ElementNames {
public:
    struct Entry {
        std::string_view name;
        std::uint32_t code;
    };

    // The entries must outlive the table (a constant array of the codec).
    explicit ElementNames(std::span<const Entry> entries);

    // The code of the name; 0 for a name that is not in the list.
    std::uint32_t Code(std::string_view name) const;

private:
    std::vector<const Entry*> m_slots;   // a power of two, at least four per entry
};

} // namespace platform
