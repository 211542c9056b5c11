#pragma once

#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/CommandLineSettings.h"

namespace tarkon {

struct ShellContext;
class StartupWindows;

// Tarkon's start-up and its command-line job, without windows: fixes the
// directories and the settings store, keeps the launch history, reads the
// command line, checks the support files, loads the device database, opens
// the log and runs the job. InitInstance returns the exit code of the
// process; it never exits itself, so tests run it in-process.
class CTarkonApp {
public:
    explicit CTarkonApp(ShellContext& context);

    // The program's own path; empty: /proc/self/exe.
    void SetProgramPath(std::string path) { m_programPath = std::move(path); }

    // The windows of window mode (borrowed; null: none in this build).
    void SetStartupWindows(StartupWindows* windows) { m_windows = windows; }

    int InitInstance(const std::vector<std::string>& args);

    const CommandLineSettings& Settings() const { return m_settings; }

    // What start-up read for the windows.
    int m_nAutoScanMode = 0;         // 0 limited, 1 full, 2 custom scan
    int m_bMutexWait = 1;
    std::vector<std::string> g_astrColumnTitles;
    int g_nUESDisplayMode = 1;       // 1 hexadecimal, 2 ASCII, 3 decimal
    bool g_bMonitorConnection = false;

private:
    int FixProgramDirectory();
    bool WorkingDirectoryWritable() const;
    void KeepLaunchHistory();
    void ReadWindowSettings();
    int PrepareLogFile();
    int CheckSupportFiles();
    int RefuseLogOverInputs();
    int RefuseLog(const std::string& text, int code);
    void SetCableLockWait();
    int Fatal(const std::string& text, int code);
    int RunWindowMode();

    ShellContext& m_context;
    CommandLineSettings m_settings;
    std::string m_programPath;
    StartupWindows* m_windows = nullptr;
    bool m_displayOpen = false; // window mode's display, before the main frame
};

// The message of a support file that is missing beside the program.
std::string MissingSupportFileText(const std::string& name);

} // namespace tarkon
