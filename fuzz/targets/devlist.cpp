// chainlister's ID lists: parsed, written and read back. A written list is
// list input again, with the same positions and ID codes.
#include "fuzz/FuzzSupport.h"
#include "programs/bridge/ChainList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<chainlister::ListEntry> entries = chainlister::ParseList(text);
    for (chainlister::ListEntry& e : entries)
        e.name = "UnKnown";
    const std::vector<chainlister::ListEntry> again = chainlister::ParseList(chainlister::FormatList(entries));
    fuzz::Require(again.size() == entries.size(), "a written list reads back with as many lines");
    for (std::size_t i = 0; i < entries.size() && i < again.size(); ++i) {
        fuzz::Require(again[i].position == entries[i].position && again[i].id == entries[i].id,
                      "a written list reads back with the same positions and IDs");
    }
    return 0;
}
