// The action names of a STAPL file as a chain window's device menu lists
// them: at most one per piece of a line, upper case, trimmed, never empty,
// and the file reader agrees with the text reader.
#include <cctype>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/chainview/DeviceMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The file reader stops a line at a NUL, as the text reader does not.
    if (text.find('\0') != std::string::npos)
        return 0;
    const std::vector<std::string> names = chainview::StaplActionNames(text);
    std::size_t pieces = 1;
    for (char c : text)
        pieces += c == '\n' ? 1 : 0;
    pieces += size / chainview::kStaplLinePiece;
    fuzz::Require(names.size() <= pieces, "at most one action per piece of a line");
    for (const std::string& name : names) {
        fuzz::Require(!name.empty(), "no empty name");
        fuzz::Require(name.find('\n') == std::string::npos, "a name lies within its line");
        for (char c : name)
            fuzz::Require(!std::islower(static_cast<unsigned char>(c)), "names are upper case");
        // Trimmed as the reader trims: spaces, tabs and line ends.
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        fuzz::Require(!blank(name.front()) && !blank(name.back()), "names are trimmed");
    }
    const std::string in = fuzz::WriteInput("device.stp", data, size);
    bool opened = false;
    const std::vector<std::string> fromFile = chainview::StaplFileActionNames(in, opened);
    fuzz::Require(opened, "a written file can be read");
    fuzz::Require(fromFile == names, "the file gives the same names as its text");
    return 0;
}
