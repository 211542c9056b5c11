#pragma once

#include <string>
#include <vector>

namespace fleet {

// Tarkon_Fleet with its window: the start-up (the File Options dialog when
// the log cannot be written), the main window, the job the command line
// names, then the window's loop. The program's exit code.
int RunWindows(int argc, char** argv);

} // namespace fleet
