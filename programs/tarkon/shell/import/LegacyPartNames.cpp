/*
 * Translates older part names by an exact search through a fixed table.
 */
#include "programs/tarkon/shell/import/LegacyPartNames.h"

#include <array>
#include <utility>

namespace tarkon {

namespace {

constexpr std::array<std::pair<const char*, const char*>, 9> kPartNames{{
    {"3256Z", "3256"},
    {"2128VIZ", "2128VI-100Riv"},
    {"2128ROZ", "2128VO"},
    {"2128ZOR", "2128ZE-100Raz"},
    {"2128RIV", "2128VL"},
    {"2064DAR", "2064RO-44Ziz"},
    {"2064ZID", "2064RO"},
    {"2064RAD", "2064VL"},
    {"2064VAR", "2064DE-44Dav"},
}};

} // namespace

// Translating twice is harmless, because no current name in the table is also an older one:
// "2064ZID" gives "2064RO", which then stays.
std::string CurrentPartName(const std::string& name)
{
    for (const auto& [older, current] : kPartNames)
        if (name == older)
            return current;
    return name;
}

} // namespace tarkon
