#pragma once

#include <string>
#include <vector>

namespace tarkon {
struct ShellContext;
}

// The Process TKE dialog without its window: the embedded player of a
// format version (the TKE players of versions 8 to 12, the slim TKE and the
// slave-SPI players, outside programs below the program folder) run on the
// files a generator wrote, as a board's processor would play them. The
// player gets its words as arguments, never through a shell or a batch
// file; what it prints is kept for the window's pane and its exit code is
// told. The cable is freed before it runs.
class CEmbeddedProcessorDlg {
public:
    // The presets: a version to select (prefix, any case), the algorithm
    // file (slim and SSPI), the data file (slim and SSPI) or the TKE file
    // (TKE versions), and the number of TKE files; null for none.
    CEmbeddedProcessorDlg(tarkon::ShellContext& context, const char* version, const char* algorithmFile,
                          const char* dataFile, int fileCount);

    // The version list, in order: five TKE, three slim, four SSPI, I2C.
    static const std::vector<std::string>& Versions();

    // Opening: the preset version (else the first), the files, the count.
    void OnInitDialog();
    // A version chosen or typed: which fields take part.
    void OnVersionChange(const std::string& text);
    // The file dialogs of the two Browse buttons for the version.
    struct Browse {
        std::string filter, defaultExtension, title;
    };
    Browse FileBrowse() const;
    Browse DataBrowse() const;
    // Run: the player of the version, waited for. Its exit code, or -1
    // after the refusal's message.
    int OnOK();

    // The form.
    std::string m_strVersion;  // the combo's text
    std::string m_strFile;     // "Select TKE File:"
    std::string m_strDataFile; // "Select Data TKE File:"
    int m_nFiles = 1;
    int m_nDelay = 0;
    bool m_bNoCableCheck = false;
    bool m_bDataEnabled = false;
    bool m_bDelayEnabled = false;
    bool m_bFilesEnabled = true;
    bool m_bNoCableCheckEnabled = false;
    // What the players printed, with their exit codes.
    std::string m_strOutput;

    // The player and its words for the form; an empty program after the
    // refusal's message.
    struct Command {
        std::string program;
        std::vector<std::string> args;
    };
    Command BuildCommand();

private:
    enum class Kind { Tke, Slim, Sspi };
    static Kind KindOf(const std::string& version);
    Command TkeCommand();
    Command SlimCommand();
    Command SspiCommand();
    bool UsbCable() const;
    std::string Port() const;

    tarkon::ShellContext& m_context;
    std::string m_presetVersion, m_presetAlgorithm, m_presetData;
    bool m_hasVersion;
};
