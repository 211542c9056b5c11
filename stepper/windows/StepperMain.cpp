/*
 * Brings up a stepper in window mode and stays until the event loop ends. RunWindows checks for a
 * display, builds the toolkit and the widget host, and then calls the WindowStart functions in a
 * fixed order: icon, prepare, makeFrame, startFrame. The host is shared along the way: WindowUi
 * shows its information boxes through it, the frame is made with it, and its log lines end up in
 * the context's log.
 */
#include "stepper/windows/StepperMain.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>
#include <optional>
#include <string>

#include "cable/CableLink.h"
#include "cable/windows/CableWaitBox.h"
#include "platform/system/DisplayCheck.h"
#include "stepper/StepperStart.h"
#include "stepper/windows/LogFileOptionsDialog.h"
#include "stepper/windows/StepperWidgetHost.h"
#include "widgets/QtText.h"

namespace stepper {

namespace {

// Start-up's boxes and the Log File Options dialog, in windows.
class WindowUi : public StartupUi {
public:
    WindowUi(StepperWidgetHost& host, QString title) : m_host(host), m_title(std::move(title)) {}
    void InfoBox(const std::string& text) override { m_host.ShowMessageBox(text); }
    void MessageBox(const std::string& text) override
    {
        QMessageBox::information(nullptr, m_title, widgets::ToQt(text));
    }
    bool AskLogFileOptions(StepperContext& context, std::string& log) override
    {
        CLogFileOptionsDlg dialog(context.settings, m_host, log);
        dialog.KeepFromLog(LogKeptFilesOf(context, {context.CommandLineFile}));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        log = dialog.FileName();
        return true;
    }

private:
    StepperWidgetHost& m_host;
    QString m_title;
};

} // namespace

int RunWindows(int argc, char** argv, StepperContext& context, const WindowStart& start, int noDisplayCode)
{
    if (!platform::DisplayAvailable()) {
        std::fprintf(stderr, "%s: no display to show the window on; /h runs without one\n", start.command);
        return noDisplayCode;
    }
    QApplication app(argc, argv);
    const QString title = QString::fromLatin1(start.title);
    QApplication::setApplicationName(title);
    if (start.icon)
        QApplication::setWindowIcon(start.icon());
    StepperWidgetHost host(context.settings, start.title);
    host.logLine = [&context](const std::string& text) {
        // The log is looked up at each call, since the host exists before StartLog runs; a line
        // that comes while there is no log is dropped.
        if (context.log)
            context.log->Write(text);
    };
    WindowUi ui(host, title);
    // A false here ends the program with code 0, before there is a frame or an event loop.
    if (!start.prepare(ui))
        return 0;
    if (context.lockLimitSet)
        fnSetMaxMutexDelay(static_cast<unsigned>(context.lockLimit));
    std::unique_ptr<QMainWindow> frame = start.makeFrame(host);
    host.owner = frame.get();
    std::optional<cablelink::CableWaitBox> waitBox(std::in_place, *frame);
    StartLog(context, ui);
    start.startFrame(*frame);
    const int code = app.exec();
    // The box was built on the frame, so it goes first. The frame follows while the host and the
    // application still exist, as widgets must not outlive the QApplication.
    waitBox.reset();
    frame.reset();
    return code;
}

} // namespace stepper
