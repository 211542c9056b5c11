#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/FileDoor.h"
#include "programs/kestrad/app/KestradCommandLine.h"

class CDeviceSetupPanel;
class CHardwarePanel;

namespace tarkon {
struct ShellContext;
}

namespace kestrad {

class KestradConsoleUi;
class ConsoleKestradUi;
class KestradWindows;

// Kestrad's start-up and its command-line run, without windows: the
// directories and settings, the log, the cable-lock wait, the support files
// and the device database as Tarkon's start-up fixes them (with Kestrad's
// files), then the command line, and with an input file the download of
// its one device. InitInstance returns the process's exit code.
class CKestradApp {
public:
    explicit CKestradApp(tarkon::ShellContext& context);
    ~CKestradApp();

    // The program's own path; empty: /proc/self/exe.
    void SetProgramPath(std::string path) { m_programPath = std::move(path); }

    // The windows of window mode; none: this build has none.
    void SetWindows(KestradWindows* windows) { m_windows = windows; }

    int InitInstance(const std::vector<std::string>& args);
    // InitInstance up to the download of the command line's input file: the
    // exit code of a start that ends there (help, window mode, a refusal, a
    // missing file or folder), else download set and the unit's run next.
    int Start(const std::vector<std::string>& args, bool& download);

    const KestradCommandLine& CommandLine() const { return m_line; }
    CHardwarePanel* HardwarePanel() const { return m_hardware.get(); }

private:
    void FixProgramDirectory();
    int TestWorkingDirectory();
    int PrepareLogFile();
    int CheckSupportFiles();
    int RefuseLog(const std::string& text, int code);
    // Why the log named may not be Kestrad's log ("Error:  output file ...");
    // empty when it may.
    std::string LogRefusal() const;
    int EnterRunFiles();
    void SetCableLockWait();
    void StoreCableSettings();
    int ConsoleRun();
    int WindowRun();
    // The log file, cleared when the settings say so, with its header.
    void StartLog();
    int Fatal(const std::string& text, int code);

    tarkon::ShellContext& m_context;
    std::string m_programPath;
    KestradWindows* m_windows = nullptr;
    KestradCommandLine m_line;
    std::unique_ptr<KestradConsoleUi> m_shellUi;
    std::unique_ptr<ConsoleKestradUi> m_dialogs;
    std::unique_ptr<CHardwarePanel> m_hardware;
    std::unique_ptr<CDeviceSetupPanel> m_deviceSetup;
    // The command line's project and the files it reads, for the run; its
    // read-back targets until the panel holds them.
    std::vector<bkit::FileUse> m_runFiles;
    std::vector<bkit::FileUse> m_runOutputs;
};

} // namespace kestrad
