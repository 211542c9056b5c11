#pragma once

// The Generate CPU Embedded Bitstream dialog without its window: the form's
// state as members, the rules of its handlers as functions the view calls,
// the generation through the family's configuration script, the CPU
// emulation run and the command line's generation. The embedded bitstream
// is built in a private folder and replaces the output only when complete.

#include <array>
#include <string>
#include <vector>

class DeviceInfo;
class XcfProject;

namespace tarkon {
struct ShellContext;
}

namespace tarkon::embedded {

// The output formats with their extensions, in list order.
struct CpuFormat {
    const char* name;
    const char* extension;
};
const std::vector<CpuFormat>& CpuFormats();
const std::vector<std::string>& CpuVersions();       // "V2.0.0", "V1.2.0", "V1.1.0"
const std::vector<std::string>& CpuCommentChoices(); // "Off", "On"
const std::vector<std::string>& CpuPinLevels();      // "Low", "High"

// The output name with the text from its last '.' replaced by extension
// (appended when the name has no '.' after its first character); empty
// stays empty.
std::string WithExtension(const std::string& output, const std::string& extension);

// A check box as the view shows it.
struct BoxState {
    bool checked = false;
    bool enabled = true;
};
// The compress box after a version change (also after a format change to
// any format but the debug text).
BoxState CompressBoxForVersion(const std::string& version);
// The skip-verify box after a version change.
BoxState SkipVerifyBoxForVersion(const std::string& version);

// One CFG pin's combo after the Configuration Mode box changed; untouched
// pins keep their level.
struct PinState {
    bool touched = false;
    bool keepLevel = false; // touched, its level left as it is
    bool high = false;
    bool enabled = false;
};
std::array<PinState, 4> ConfigurationModePins(bool checked, const std::string& operation, const char* family,
                                              const std::array<bool, 4>& present);

// The generator's operation kind of an operation, -1 when the version does
// not serve it.
int CpuOperationKind(const std::string& operation, const std::string& version, bool skipVerify);

// The kind of a data file by its last extension, any case: ".isc", ".jed",
// or ".bit" for any other (a bitstream); empty when the file name has none.
std::string DataFileKind(const std::string& dataFile);

} // namespace tarkon::embedded

class CGenerateCPUEmbeddedDlg {
public:
    CGenerateCPUEmbeddedDlg(tarkon::ShellContext& context, DeviceInfo* device, const std::string& dataFile,
                            const std::string& maskFile, const std::string& operation);

    // The form as the dialog opens: versions, boxes, the CFG pins present.
    void OnInitDialog();
    void OnFormatChange(const std::string& format);
    void OnVersionChange(const std::string& version);
    void OnConfigurationMode(bool checked);

    // Generate with the form's choices (messages in boxes); 0 or more on
    // success.
    int OnGenerate();
    // The command line's generation: Binary, V2.0.0, compressed, no
    // verification; messages to the log and the console.
    int GenerateEmbeddedBitstream(const std::string& output);
    // The CPU emulator on a Binary result, its standard output into the
    // emulation file (the output's name with ".txt"). 0 on success.
    int OnEmulate();

    // The form.
    std::string m_strOutputEdit;
    std::string m_strFormat = "Binary";
    std::string m_strVersion = "V2.0.0";
    std::string m_strComment = "Off";
    bool m_bSkipVerify = true;
    bool m_bSkipVerifyEnabled = true;
    bool m_bCompress = true;
    bool m_bCompressEnabled = true;
    bool m_bConfigMode = false;
    bool m_bBitMirror = false;
    bool m_bBitMirrorEnabled = false;
    bool m_bEmulateEnabled = false;
    // The emulation's View button: shown by a successful emulation, hidden
    // again by another format.
    bool m_bEmulationViewShown = false;
    std::array<bool, 4> m_bCfgHigh{};
    std::array<bool, 4> m_bCfgEnabled{};
    std::array<bool, 4> m_bCfgPinPresent{};

    std::string m_strExtension = ".cpu";
    std::string m_strEmulationFile;

private:
    struct Request {
        std::string output;
        std::string format;
        std::string version;
        bool comments = false;
        bool mirror = false;
        bool compress = true;
        bool skipVerify = true;
        bool window = true;
        std::vector<bool> pins;
    };
    int Generate(const Request& request);
    // A failure's text stays unsaid once the run is stopped; placed: the
    // text of files in place, said whatever came after them.
    void Report(const std::string& text, bool window, bool placed = false);
    std::string FindScript(const std::string& version, bool window, bool& found);

    tarkon::ShellContext& m_context;
    DeviceInfo* m_pDevice;
    std::string m_strDataFile;
    std::string m_strMaskFile;
    std::string m_strOperation;
};

namespace tarkon::embedded {

// The command line's CPU output: the support check, the first device's
// record and mask file, the generation. 0, -12 (not supported) or -22.
int GenerateCpuEmbeddedFromCommandLine(ShellContext& context, XcfProject& project, const std::string& output);

} // namespace tarkon::embedded
