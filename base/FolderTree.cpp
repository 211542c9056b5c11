#include "base/FolderTree.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace bkit {

namespace {

char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void AddBelow(const fs::path& folder, std::vector<std::string>& out, int depth)
{
    // Deeper than any real tree: a guard against bind-mount loops.
    if (depth > 256)
        return;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_directory(typeEc) && !it->is_symlink(typeEc))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    for (const std::string& name : names) {
        const fs::path sub = folder / name;
        AddBelow(sub, out, depth + 1);
        out.push_back(sub.string());
    }
}

} // namespace

int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(Fold(a[i]));
        const auto y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::vector<std::string> SubfoldersDeepestFirst(const std::string& root)
{
    std::vector<std::string> out;
    // A text with a NUL names no folder: the system would stop at the NUL and
    // list the same folder again at every level below.
    if (!root.empty() && root.find('\0') == std::string::npos)
        AddBelow(fs::path(root), out, 0);
    return out;
}

} // namespace bkit
