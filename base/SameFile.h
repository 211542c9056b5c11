#pragma once

#include <sys/stat.h>

#include <string>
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

// The first of `inputs` that writing `output` would replace; null when none.
inline const std::string* InputReplacedBy(const std::string& output, const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs)
        if (IsSameFile(input, output))
            return &input;
    return nullptr;
}

// The words of the refusal, each program putting them in its own form:
// "output file <output> is the input file <input>" (the input's own name
// where the output reaches it by another).
inline std::string OutputIsInputText(const std::string& output, const std::string& input)
{
    return output == input ? "output file " + output + " is the input file"
                           : "output file " + output + " is the input file " + input;
}

} // namespace bkit
