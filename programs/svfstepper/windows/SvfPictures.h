#pragma once

#include <QIcon>

#include <cstdint>

namespace svfstepper {

// The pictures of SvfStepper's own commands (breakpoints, stepping,
// options, output, the log, the TKE editor) and of its window; null for a
// command without one (the file and edit commands show the suite's
// pictures from the table).
QIcon CommandIcon(std::uint32_t command);
QIcon ProgramIcon();

} // namespace svfstepper
