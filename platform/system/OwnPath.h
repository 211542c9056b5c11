#pragma once

#include <string>

namespace platform {

// The running program's own file (/proc/self/exe resolved); empty when it
// cannot be read. Programs find their run-time files beside it.
std::string OwnExecutablePath();

} // namespace platform
