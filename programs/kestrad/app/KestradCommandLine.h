#pragma once

#include <string>
#include <vector>

namespace kestrad {

// What Kestrad's command line asks for.
struct KestradCommandLine {
    std::string inputFile;
    std::string cable; // "BRENVOK", "PELMOR", "USB" or "SIM"
    std::string port;
    std::string logFile;
    bool inputNamed = false;
    bool usbPortNamed = false;
    bool help = false;
};

// Reads the words after the program's name (args[0]): 0, or -19 with the
// reasons appended to error. "-help" alone sets help.
int ParseKestradCommandLine(const std::vector<std::string>& args, KestradCommandLine& line, std::string& info,
                            std::string& error);

// The input file is named and readable: 0; -19 or -8 with the reason.
int CheckInputFile(const KestradCommandLine& line, std::string& error);

const std::string& KestradUsageText();

// Whether the path names a project Kestrad opens (".xcf") or imports
// (".dld"); the extension compared in lower case.
bool IsKestradProject(const std::string& path);
bool IsLegacyChainPath(const std::string& path);

} // namespace kestrad
