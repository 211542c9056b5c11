#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The table of files in use that every writer's refusal test runs: each
// file a writer must never replace, under each name a user may give it.
// A test makes its files, asks for the spellings of each, points a writer
// at every one, and checks that the refusal names the file and that no byte
// of any file changed.
namespace inuse {

// The names a user may give one file: as made, "./" before it, another
// folder's way back to it, a hard link and a symbolic link (both made in
// the file's folder by Spellings).
struct Spelling {
    std::string how;  // "as named", "./", "sub/..", "hard link", "symbolic link"
    std::string name; // what the writer is given
};

inline std::vector<Spelling> Spellings(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path p(path);
    const std::string dir = p.parent_path().string();
    const std::string leaf = p.filename().string();
    const std::string prefix = dir.empty() ? std::string() : dir + "/";
    std::error_code ec;
    fs::create_directories(prefix + "inuse-sub", ec);
    const std::string hard = prefix + "hard-" + leaf;
    const std::string soft = prefix + "soft-" + leaf;
    if (!fs::exists(hard, ec) && fs::exists(path, ec))
        fs::create_hard_link(path, hard, ec);
    if (!fs::is_symlink(soft, ec) && fs::exists(path, ec))
        fs::create_symlink(leaf, soft, ec);
    std::vector<Spelling> out = {
        {"as named", path},
        {"./", dir.empty() ? "./" + leaf : prefix + "./" + leaf},
        {"sub/..", prefix + "inuse-sub/../" + leaf},
    };
    if (fs::exists(path, ec)) {
        out.push_back({"hard link", hard});
        out.push_back({"symbolic link", soft});
    }
    return out;
}

// Every regular file under a folder with its bytes, links followed once:
// what a refused writer must leave exactly as it found it.
inline std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        files[it->path().string()] = s.str();
    }
    return files;
}

// The files whose bytes differ between two snapshots, or that one of them
// lacks: empty when nothing changed.
inline std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                        const std::map<std::string, std::string>& after)
{
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : before) {
        const auto it = after.find(name);
        if (it == after.end() || it->second != bytes)
            changed.push_back(name);
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name))
            changed.push_back(name + " (new)");
    return changed;
}

} // namespace inuse
