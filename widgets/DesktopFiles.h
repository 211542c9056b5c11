#pragma once

#include <string>

namespace widgets {

class WidgetHost;

// Opens a file of the program's (a help page, a manual, a tutorial) with
// the desktop's own viewer. When no viewer takes it, the host says so in a
// box and the result is false.
bool OpenWithDesktop(WidgetHost& host, const std::string& path);

// The box's text when no viewer opens the file.
std::string NoViewerText(const std::string& path);

} // namespace widgets
