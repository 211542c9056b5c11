#pragma once

#include <functional>
#include <string>

#include "cable/CableSetupHost.h"

class CCableSetupDlg;
class CLogFile;
class QWidget;

namespace stepper {

class StepperSettings;

// The cable dialogs' host in the steppers: "Port and Cable Setting" through
// the settings rule, the log (time-stamped lines, and plain text while a
// log file is named), information boxes and questions on the owner's (GUI)
// thread from whatever thread asks, silent in hidden mode. The steppers
// have no signal tests, serial cable or log viewer here.
class StepperCableHost : public cablelink::CableSetupHost {
public:
    StepperCableHost(StepperSettings& settings, CLogFile* log, std::string programDirectory, std::string logFileName,
                     QWidget& owner, std::string title);

    bool hidden = false;

    std::string ReadSetting(const std::string& key) override;
    void WriteSetting(const std::string& key, const std::string& value) override;
    void WriteLog(const std::string& text) override;
    void Message(const std::string& text) override;
    void Box(const std::string& text) override;
    bool Ask(const std::string& question) override;
    std::string ProgramDirectory() override { return m_programDirectory; }
    std::string LogFileName() override { return m_logFileName; }
    int StartSignalCable(std::unique_ptr<CInterface>& cable, const std::function<void(int)>& led) override;
    std::vector<std::string> SerialPorts() override { return {}; }
    bool OpenTextFile(const std::string&) override { return false; }

private:
    StepperSettings& m_settings;
    CLogFile* m_log;
    std::string m_programDirectory;
    std::string m_logFileName;
    QWidget& m_owner;
    std::string m_title;
};

// The steppers' "Cable and I/O Port Setup" (command 175), modal over owner
// with the host above; `prepare` adds a program's own boxes before it opens.
// True after OK: the choice is stored.
bool RunStepperCableSetup(StepperCableHost& host, QWidget& owner,
                          const std::function<void(CCableSetupDlg&)>& prepare = {});

} // namespace stepper
