#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

// Lists of part names and short part codes that the device predicates look
// up, read from a small text file: a line "[ListName]" opens a list, every
// other line that is not empty and does not start with '#' is one entry of
// the open list (blanks at both ends removed). Entries compare ignoring the
// case of A-Z.
class PartLists {
public:
    PartLists() = default;

    // Replaces the held lists with those of the file; false (and nothing
    // held) when it cannot be read.
    bool Load(const std::string& path);
    void Parse(std::string_view text);

    // The entries of a list in file order; empty for an unknown list.
    const std::vector<std::string>& Entries(std::string_view list) const;
    bool Contains(std::string_view list, const char* name) const;

    // "PartLists.txt" beside the running program.
    static std::string InstalledPath();
    // The installed file, read once on first use; empty lists when missing.
    static const PartLists& Installed();

private:
    std::map<std::string, std::vector<std::string>, std::less<>> m_lists;
};

} // namespace rules
