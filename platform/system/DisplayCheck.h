#pragma once

#include <functional>
#include <string>

namespace platform {

// Whether window mode can reach a display, tested before the toolkit is
// made (which aborts the process without one). A platform named in
// QT_QPA_PLATFORM other than xcb or wayland (offscreen, vnc ...) needs
// none; a Wayland socket or an X server that accepts a connection does.
// getenv is the environment to read (tests give their own).
bool DisplayAvailable(const std::function<const char*(const char*)>& getenv);
bool DisplayAvailable();

} // namespace platform
