#pragma once

#include <string>

namespace platform {

// The running program's own file (/proc/self/exe resolved); empty when it
// cannot be read. Programs find their run-time files beside it.
std::string OwnExecutablePath();

// The program directory of an executable path: the folder that holds it,
// made absolute, its case kept; the current folder when the path names no
// folder.
std::string ProgramDirectory(const std::string& exePath);

} // namespace platform
