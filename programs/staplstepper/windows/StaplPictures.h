#pragma once

#include <QIcon>

#include <cstdint>

namespace staplstepper {

// The pictures of StaplStepper's own commands (breakpoints, stepping,
// options, the log) and of its window; null for a command without one (the
// file and edit commands show the suite's pictures from the table).
QIcon CommandIcon(std::uint32_t command);
QIcon ProgramIcon();

} // namespace staplstepper
