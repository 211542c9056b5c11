#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tarkon {
struct ShellContext;
}

// The STAPL Processor without its window: a STAPL file's action, or the
// players' own command for a chain of files, run by the outside player
// beside tarkon (qorSTAPL for STAPL text, stpTKE for byte code) on the
// board or into an SVF file. The player gets its words as arguments, never
// through a shell; what it prints is kept for the window's pane, and its
// exit code is told. The cable is freed before it runs.
class CStaplRunnerDlg {
public:
    explicit CStaplRunnerDlg(tarkon::ShellContext& context);

    // The prompt the action list starts with.
    static constexpr const char* kActionPrompt = "Action Selection...";

    // Opening: single-device mode, no SVF; the preset STAPL file's actions.
    void OnInitDialog();
    void OnSingleDevice();
    void OnChainDevices();
    // Every change of the STAPL file's name: a STAPL text file's actions
    // fill the list; a byte-code name keeps the list as it is.
    void OnStaplFileChanged(const std::string& text);
    void OnGenerateSvf(bool ticked);
    // Run: the checks, then the player, waited for (a window calls it off
    // its own thread). The player's exit code, or -1 after the refusal's
    // message.
    int OnRun();
    // Debug: the SVF stepper on the SVF file. 0 when it started.
    int OnDebug();
    // Closing frees the parallel-port driver.
    void OnClose();

    // The form.
    int m_nChainMode = 0; // 0 single device, 1 a chain of files
    std::string m_strStaplFile;
    std::vector<std::string> m_actions; // the list, the prompt included
    int m_nAction = 0;                  // the selected entry
    bool m_bGenerateSvf = false;
    std::string m_strSvfFile;
    std::string m_strChainCommand;
    bool m_bDebugEnabled = false;
    bool m_bByteCode = false;
    // What the last players printed, with their exit codes.
    std::string m_strOutput;
    // Told of each piece of output as it is kept (the window's pane).
    std::function<void(const std::string&)> m_onOutput;

    // The player and its words for the form; empty program after the
    // refusal's message.
    struct Command {
        std::string program;
        std::vector<std::string> args;
        std::string svfTarget; // the SVF file the player writes, when asked
    };
    Command BuildCommand();

    // The action name of a list entry: the text before its description's
    // double quote, trimmed.
    static std::string ActionName(const std::string& entry);
    // The words of a typed command: blanks part them, double quotes group
    // (and are dropped).
    static std::vector<std::string> SplitWords(const std::string& command);

private:
    bool CableOptions(std::vector<std::string>& args);
    void Keep(const std::string& text);

    tarkon::ShellContext& m_context;
};
