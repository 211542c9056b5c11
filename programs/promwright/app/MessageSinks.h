#pragma once

// The program's message sinks: message boxes with windows, console lines
// on the command line (through the main window's PromwrightUi). A null text
// does nothing.
void ShowErrorMessage(const char* text);
void ShowWarningMessage(const char* text);
void ShowInformationMessage(const char* text);
void ShowStatusMessage(const char* text);
void WriteLogLine(const char* text);
int AskYesNo(const char* text);
int AskYesNoCancel(const char* text);

namespace promwright {

// The pairs most callers make: the sink and the same text in the log.
void WarnAndLog(const char* text);
void ErrorAndLog(const char* text);
void InformAndLog(const char* text);
void StatusAndLog(const char* text);

// The busy cursor for as long as the object lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace promwright
