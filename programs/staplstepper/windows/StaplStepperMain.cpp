// staplstepper: edits STAPL files and steps them on a download cable. A
// hidden run ("/h") makes no window: it starts the log and ends; window
// mode needs a display, which is asked for before the toolkit starts.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "platform/system/DisplayCheck.h"
#include "programs/staplstepper/shell/StaplStepperStart.h"
#include "programs/staplstepper/windows/MainFrame.h"
#include "programs/staplstepper/windows/StaplPictures.h"
#include "stepper/windows/LogFileOptionsDialog.h"
#include "stepper/windows/StepperWidgetHost.h"
#include "widgets/QtText.h"

namespace {

using staplstepper::StaplStepperContext;

// A hidden run shows nothing and asks nothing.
struct ConsoleUi : staplstepper::StartupUi {
    void InfoBox(const std::string&) override {}
    // Printed as it comes, with no newline added.
    void MessageBox(const std::string& text) override { std::fprintf(stderr, "staplstepper: %s", text.c_str()); }
    // The same answer as a cancelled dialog in WindowUi: the log name is left untouched.
    bool AskLogFileOptions(StaplStepperContext&, std::string&) override { return false; }
};

// Asks through real windows, so it is usable only once the QApplication exists. It keeps a
// reference to the host, which must outlive it.
struct WindowUi : staplstepper::StartupUi {
    explicit WindowUi(stepper::StepperWidgetHost& h) : host(h) {}
    void InfoBox(const std::string& text) override { host.ShowMessageBox(text); }
    void MessageBox(const std::string& text) override
    {
        QMessageBox::information(nullptr, QStringLiteral("StaplStepper"), widgets::ToQt(text));
    }
    bool AskLogFileOptions(StaplStepperContext& context, std::string& log) override
    {
        stepper::CLogFileOptionsDlg dialog(context.settings, host, log);
        // On cancel the caller's log name keeps its old value; it is written only after OK.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        log = dialog.FileName();
        return true;
    }
    stepper::StepperWidgetHost& host;
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const staplstepper::CommandLine line = staplstepper::ParseCommandLine(args);
    if (!line.valid) {
        std::fprintf(stderr, "staplstepper: %s\n", line.error.c_str());
        return staplstepper::kExitBadArgument;
    }
    StaplStepperContext context(staplstepper::StartPlaces::ForProcess(argv[0]));
    // Decided before the display check and before any Qt application object, so a hidden run works
    // on a machine without a display.
    if (line.hidden) {
        ConsoleUi ui;
        return staplstepper::RunHidden(context, ui, line);
    }
    // QApplication ends the process itself when it cannot reach a display; asking first gives a
    // plain message and an exit code.
    if (!platform::DisplayAvailable()) {
        std::fprintf(stderr, "staplstepper: no display to show the window on; /h runs without one\n");
        return staplstepper::kExitBadArgument;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("StaplStepper"));
    QApplication::setWindowIcon(staplstepper::ProgramIcon());
    stepper::StepperWidgetHost host(context.settings, "StaplStepper");
    // The log pointer is read at each call, so lines are dropped while it is null and a log set
    // later is used without touching this function.
    host.logLine = [&context](const std::string& text) {
        if (context.log)
            context.log->Write(text);
    };
    WindowUi ui(host);
    // A refused start ends here with kExitDone, before a main window is made.
    if (!staplstepper::PrepareStart(context, ui, line))
        return staplstepper::kExitDone;
    if (context.lockLimitSet)
        fnSetMaxMutexDelay(static_cast<unsigned>(context.lockLimit));
    // Declared after the context and the host, whose references it keeps, so it is destroyed
    // before them. The host can learn its owner only once the frame exists.
    staplstepper::CMainFrame frame(context, host);
    host.owner = &frame;
    // The log is started before frame.Start opens the first document.
    staplstepper::StartLog(context, ui);
    frame.Start();
    return app.exec();
}
