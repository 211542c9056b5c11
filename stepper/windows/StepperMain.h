#pragma once

#include <QIcon>

#include <functional>
#include <memory>

class QMainWindow;

namespace stepper {

class StartupUi;
class StepperWidgetHost;
struct StepperContext;

// How one stepper's windows start: its name on the error stream and as the
// application's, its icon, the program's own start (command line, then the
// shared one), and its main frame, made before the log and started after.
struct WindowStart {
    const char* command; // "svfstepper"
    const char* title;   // "SvfStepper"
    // The program's icon, painted once the toolkit runs; empty: the toolkit's own.
    std::function<QIcon()> icon;
    std::function<bool(StartupUi& ui)> prepare;
    std::function<std::unique_ptr<QMainWindow>(StepperWidgetHost& host)> makeFrame;
    std::function<void(QMainWindow& frame)> startFrame;
};

// Window mode: a display is asked for before the toolkit starts (none: a
// message and `noDisplayCode`), then the frame runs until it closes; the
// program's exit code.
int RunWindows(int argc, char** argv, StepperContext& context, const WindowStart& start, int noDisplayCode);

} // namespace stepper
