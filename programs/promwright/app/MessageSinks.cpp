/*
 * Carries messages from the program and its libraries to the current main window's PromwrightUi
 * and log. The window is looked up at each call, and without one nothing happens. The paired
 * functions show first and log second, an order that matters: WriteLogLine moves the log mark to
 * the end, and WithLogCause needs the lines written since the old mark.
 */
#include "programs/promwright/app/MessageSinks.h"

#include <string>

#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"

namespace {

using Kind = promwright::PromwrightUi::Kind;

// A failure that sends the user to the log says on the console what the
// libraries wrote there about it, and where the log is.
std::string WithLogCause(PromwrightMainWindow& w, Kind kind, const std::string& text)
{
    // Only console errors and warnings holding this exact phrase are extended. It also means the
    // text is not empty, so back() below is valid.
    if (!w.IsCommandLineMode() || (kind != Kind::Error && kind != Kind::Warning) ||
        text.find("see the log file") == std::string::npos)
        return text;
    std::string said = w.LogLinesSinceMark();
    if (said.empty())
        return text;
    std::string shown = text;
    if (shown.back() != '\n')
        shown += "\n";
    return shown + "The log file " + w.GetLogFile().GetLogFilename() + " says:\n" + said;
}

void Show(Kind kind, const char* text)
{
    PromwrightMainWindow* w = PromwrightMainWindow::Instance();
    if (!text || !w)
        return;
    // Anything but a status line ends the busy state first; a status line leaves it on.
    if (kind != Kind::Status)
        w->Ui().SetBusy(false);
    w->Ui().Show(kind, WithLogCause(*w, kind, text));
}

} // namespace

void ShowErrorMessage(const char* text)
{
    Show(Kind::Error, text);
}

void ShowWarningMessage(const char* text)
{
    Show(Kind::Warning, text);
}

void ShowInformationMessage(const char* text)
{
    Show(Kind::Information, text);
}

void ShowStatusMessage(const char* text)
{
    Show(Kind::Status, text);
}

void WriteLogLine(const char* text)
{
    PromwrightMainWindow* w = PromwrightMainWindow::Instance();
    if (!text || !w)
        return;
    w->GetLogFile().WriteMessage((std::string(text) + "\n").c_str());
    // Moves the mark past the program's own line, so that LogLinesSinceMark gives only what is
    // written after it.
    w->MarkLogEnd();
}

int AskYesNo(const char* text)
{
    PromwrightMainWindow* w = PromwrightMainWindow::Instance();
    if (!text || !w)
        return 0;
    // On the command line the answer is yes without asking, so a run does not stop here.
    if (w->IsCommandLineMode())
        return 1;
    w->Ui().SetBusy(false);
    return w->Ui().AskYesNo(text, false);
}

int AskYesNoCancel(const char* text)
{
    PromwrightMainWindow* w = PromwrightMainWindow::Instance();
    if (!text || !w)
        return 0;
    if (w->IsCommandLineMode())
        return 1;
    // Differs from AskYesNo only in the flag passed below, which offers Cancel.
    w->Ui().SetBusy(false);
    return w->Ui().AskYesNo(text, true);
}

namespace promwright {

void WarnAndLog(const char* text)
{
    ShowWarningMessage(text);
    WriteLogLine(text);
}

void ErrorAndLog(const char* text)
{
    ShowErrorMessage(text);
    WriteLogLine(text);
}

void InformAndLog(const char* text)
{
    ShowInformationMessage(text);
    WriteLogLine(text);
}

void StatusAndLog(const char* text)
{
    ShowStatusMessage(text);
    WriteLogLine(text);
}

BusyCursor::BusyCursor()
{
    if (PromwrightMainWindow* w = PromwrightMainWindow::Instance())
        w->Ui().SetBusy(true);
}

BusyCursor::~BusyCursor()
{
    // Looked up again, since the window may have gone since the constructor ran.
    if (PromwrightMainWindow* w = PromwrightMainWindow::Instance())
        w->Ui().SetBusy(false);
}

} // namespace promwright
