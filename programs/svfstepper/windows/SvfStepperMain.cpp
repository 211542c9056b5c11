// svfstepper: edits SVF and TKE files and steps or runs them on a download
// cable. A hidden run ("/h") makes no window: it plays an SVF file or
// converts a TKE file and ends with the result; window
// mode needs a display, which is asked for before the toolkit starts.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "platform/system/DisplayCheck.h"
#include "programs/svfstepper/shell/SvfStepperStart.h"
#include "programs/svfstepper/windows/MainFrame.h"
#include "stepper/windows/LogFileOptionsDialog.h"
#include "stepper/windows/StepperWidgetHost.h"
#include "widgets/QtText.h"

namespace {

using svfstepper::SvfStepperContext;

// A hidden run shows nothing and asks nothing.
struct ConsoleUi : svfstepper::StartupUi {
    void InfoBox(const std::string&) override {}
    void MessageBox(const std::string& text) override { std::fprintf(stderr, "svfstepper: %s", text.c_str()); }
    bool AskLogFileOptions(SvfStepperContext&, std::string&) override { return false; }
};

struct WindowUi : svfstepper::StartupUi {
    explicit WindowUi(stepper::StepperWidgetHost& h) : host(h) {}
    void InfoBox(const std::string& text) override { host.ShowMessageBox(text); }
    void MessageBox(const std::string& text) override
    {
        QMessageBox::information(nullptr, QStringLiteral("SvfStepper"), widgets::ToQt(text));
    }
    bool AskLogFileOptions(SvfStepperContext& context, std::string& log) override
    {
        stepper::CLogFileOptionsDlg dialog(context.settings, host, log);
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
    const svfstepper::CommandLine line = svfstepper::ParseCommandLine(args);
    if (!line.valid) {
        std::fprintf(stderr, "svfstepper: %s\n", line.error.c_str());
        return svfstepper::kExitFailed;
    }
    SvfStepperContext context(svfstepper::StartPlaces::ForProcess(argv[0]));
    if (line.hidden) {
        ConsoleUi ui;
        return svfstepper::RunHidden(context, ui, line);
    }
    if (!platform::DisplayAvailable()) {
        std::fprintf(stderr, "svfstepper: no display to show the window on; /h runs without one\n");
        return svfstepper::kExitFailed;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("SvfStepper"));
    stepper::StepperWidgetHost host(context.settings, "SvfStepper");
    host.logLine = [&context](const std::string& text) {
        if (context.log)
            context.log->Write(text);
    };
    WindowUi ui(host);
    if (!svfstepper::PrepareStart(context, ui, line))
        return svfstepper::kExitDone;
    if (context.lockLimitSet)
        fnSetMaxMutexDelay(static_cast<unsigned>(context.lockLimit));
    svfstepper::CMainFrame frame(context, host);
    host.owner = &frame;
    svfstepper::StartLog(context, ui);
    frame.Start();
    return app.exec();
}
