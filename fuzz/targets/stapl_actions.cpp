// The action names of a STAPL file as a STAPL device's operation list: every
// input gives at most one name per line, each upper case and trimmed, and
// the file reader agrees with the text reader.
#include <cctype>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "programs/kestrad/engine/StaplActions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = kestrad::StaplActionNames(text);
    std::size_t lines = 1;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    fuzz::Require(names.size() <= lines, "at most one action per line");
    for (const std::string& name : names) {
        fuzz::Require(name.find('\n') == std::string::npos, "a name lies within its line");
        for (char c : name)
            fuzz::Require(!std::islower(static_cast<unsigned char>(c)), "names are upper case");
        fuzz::Require(name.empty() || (!std::isspace(static_cast<unsigned char>(name.front())) &&
                                       !std::isspace(static_cast<unsigned char>(name.back()))),
                      "names are trimmed");
    }
    const std::string in = fuzz::WriteInput("program.jam", data, size);
    std::vector<std::string> fromFile;
    fuzz::Require(kestrad::ReadStaplActions(in, fromFile), "a written file can be read");
    fuzz::Require(fromFile == names, "the file gives the same names as its text");
    return 0;
}
