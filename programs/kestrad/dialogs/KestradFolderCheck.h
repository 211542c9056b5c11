#pragma once

#include <string>

namespace tarkon {
struct ShellContext;
}

namespace kestrad {

// The folder chooser's confirmation check with Kestrad's message sinks: 0
// accepts the folder and closes the chooser, 1 keeps it open after telling
// the user why (or after the user declined to create it).
int ChosenFolderOk(tarkon::ShellContext& context, const std::string& folder);

} // namespace kestrad
