#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// Whether an output a user names would replace one of the run's inputs.
// Header-only, so that the programs that link nothing of the suite use it
// as well.
namespace bkit {

// True when both paths name one existing file: the same device and inode,
// links followed, so another spelling of the path, a hard link or a
// symbolic link is the same file. A path that does not exist yet (an
// output still to be made) is no other file.
inline bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// True when writing both paths would write one file: one existing file (as
// IsSameFile), or, where one of them is still to be made, one place (the
// same folder, links in it followed, and the same name).
inline bool IsSameTarget(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    if (IsSameFile(a, b))
        return true;
    struct stat st {};
    if (::stat(a.c_str(), &st) == 0 && ::stat(b.c_str(), &st) == 0)
        return false;
    // Absolute first: a relative name with no existing part stays relative
    // under weakly_canonical, while "./name" would become absolute.
    const auto place = [](const std::string& name, std::filesystem::path& out) {
        std::error_code ec;
        const std::filesystem::path whole = std::filesystem::absolute(name, ec);
        if (ec)
            return false;
        out = std::filesystem::weakly_canonical(whole, ec);
        return !ec;
    };
    std::filesystem::path pa, pb;
    return place(a, pa) && place(b, pb) && pa == pb;
}

// The first of `inputs` that writing `output` would replace; null when none.
inline const std::string* InputReplacedBy(const std::string& output, const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs)
        if (IsSameFile(input, output))
            return &input;
    return nullptr;
}

// The words of a refusal of two files that are one, each program putting
// them in its own form: "<role> file <name> is the <otherRole> file
// <other>", the other's name left out where both are spelt alike.
inline std::string SameFileText(const std::string& role, const std::string& name, const std::string& otherRole,
                                const std::string& other)
{
    const std::string text = role + " file " + name + " is the " + otherRole + " file";
    return name == other ? text : text + " " + other;
}

// "output file <output> is the input file <input>".
inline std::string OutputIsInputText(const std::string& output, const std::string& input)
{
    return SameFileText("output", output, "input", input);
}

// The files a program's log may never be: a log is emptied at start and
// appended to, so naming one of them destroys it.
struct LogKeptFiles {
    std::vector<std::string> inputs;   // the documents, chains, data files and jobs in use
    std::vector<std::string> outputs;  // what the run is to write
    std::vector<std::string> settings; // the program's settings files
};

// "log file <log> is the input file <input>" (or the output or settings
// file) for the first of `kept` that writing the log would write, or would
// once it is made; empty when none.
inline std::string LogClash(const std::string& log, const LogKeptFiles& kept)
{
    const std::pair<const char*, const std::vector<std::string>*> groups[] = {
        {"input", &kept.inputs}, {"output", &kept.outputs}, {"settings", &kept.settings}};
    for (const auto& [role, files] : groups)
        for (const std::string& file : *files)
            if (IsSameTarget(log, file))
                return SameFileText("log", log, role, file);
    return {};
}

} // namespace bkit
