#pragma once

#include <QIcon>

#include <cstdint>

namespace stepper {

// The pictures of the steppers' own commands (breakpoints, stepping,
// options, output, the log, the TKE editor, undo and redo) and of their
// windows, painted
// at 1x and 2x.
enum class StepperPicture {
    ToggleBreakpoint,
    NextBreakpoint,
    PrevBreakpoint,
    ClearBreakpoints,
    Step,
    MiniStep,
    Go,
    Reset,
    Options,
    Output,
    ViewLog,
    HexEditor,
    Undo,
    Redo,
};
QIcon PictureIcon(StepperPicture picture);
// The picture of a command that both steppers number alike (the
// breakpoints, Step, Go, Reset, Options, Output, View Log); null for
// another.
QIcon CommonCommandIcon(std::uint32_t command);
// The window's picture: a page with the step arrow, in `colour`.
QIcon ProgramPicture(const QColor& colour);

} // namespace stepper
