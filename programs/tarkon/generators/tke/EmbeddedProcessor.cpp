/*
 * Builds and runs the command line of an outside embedded player from the values of a form.
 * OnInitDialog fills the form from the constructor's presets, and OnVersionChange sets which
 * fields take part. OnOK calls BuildCommand, which picks the TKE, slim or SSPI builder by the
 * version's text; a builder checks its files in turn and gives back an empty program at the first
 * refusal. With a usable command OnOK frees the cable, runs the player to its end and appends what
 * it printed to m_strOutput. OnInitDialog must run before OnOK for the version and file presets to
 * count.
 */
#include "programs/tarkon/generators/tke/EmbeddedProcessor.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/svf/SourceChain.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/ConverterRunner.h"

namespace {

constexpr const char* kCableSection = "Port and Cable Setting";

// fopen alone would not do, as on Linux it can open a folder for reading; the regular file test
// rules that out. With the error code a path that cannot be examined gives false instead of an
// exception. The answer holds for this moment, so a later start can still fail, which OnOK
// reports.
bool Readable(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

// The size test comes first so that the loop stays inside text. The casts are needed because
// tolower is undefined for a negative char, which a byte of a non-ASCII letter can be. An empty
// prefix fits any text.
bool StartsNoCase(const std::string& text, const std::string& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

void Both(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessage(context, text);
    DisplayMessageBox(context, text);
}

// The players of the TKE versions below the program folder.
std::string TkePlayer(const std::string& version, bool usb)
{
    if (version == "TarkonE V12")
        return usb ? "/TarkonEmbedded/Version12/TKE_usb" : "/TarkonEmbedded/Version12/TarkonE12";
    for (const char* v : {"11", "10", "9", "8"})
        if (version == std::string("TarkonE V") + v)
            return std::string("/TarkonEmbedded/Version") + v + "/TarkonE" + v;
    // Reached by a version that has no player here, such as I2C V1.0. The caller's path is then
    // the bare program folder, which fails Readable's regular file test, so the run is refused.
    return "";
}

} // namespace

// m_hasVersion keeps a null version apart from an empty one: null leaves the default and the TKE
// fields, while an empty text goes through the prefix search.
CEmbeddedProcessorDlg::CEmbeddedProcessorDlg(tarkon::ShellContext& context, const char* version,
                                             const char* algorithmFile, const char* dataFile, int fileCount)
    : m_nFiles(fileCount), m_context(context), m_presetVersion(version ? version : ""),
      m_presetAlgorithm(algorithmFile ? algorithmFile : ""), m_presetData(dataFile ? dataFile : ""),
      m_hasVersion(version != nullptr)
{
}

// The order matters: the first entry is the default, and a shortened preset takes the first entry
// it fits.
const std::vector<std::string>& CEmbeddedProcessorDlg::Versions()
{
    static const std::vector<std::string> versions = {
        "TarkonE V12",   "TarkonE V11",   "TarkonE V10",   "TarkonE V9", "TarkonE V8", "Slim TKE V1.3", "Slim TKE V1.2",
        "Slim TKE V1.1", "SSPI V1.0",     "SSPI V2.0",     "SSPI V3.0",  "SSPI V4.0",  "I2C V1.0"};
    return versions;
}

// Tests the start of the text, not the list, so a typed Slim TKE V9 still counts as Slim. Whatever
// fits neither prefix is Tke, I2C V1.0 included.
CEmbeddedProcessorDlg::Kind CEmbeddedProcessorDlg::KindOf(const std::string& version)
{
    if (version.rfind("Slim TKE V", 0) == 0)
        return Kind::Slim;
    if (version.rfind("SSPI V", 0) == 0)
        return Kind::Sspi;
    return Kind::Tke;
}

void CEmbeddedProcessorDlg::OnInitDialog()
{
    m_strVersion = Versions().front();
    // A preset may be shortened: "tarkone v1" stops at TarkonE V12, the first match, and "slim"
    // gives Slim TKE V1.3. One that fits no entry leaves the default set above.
    if (m_hasVersion)
        for (const std::string& v : Versions())
            if (StartsNoCase(v, m_presetVersion)) {
                m_strVersion = v;
                break;
            }
    // A TKE version has a single file field, so its file arrives through the data preset and the
    // algorithm preset stays unused.
    if (m_hasVersion && KindOf(m_strVersion) != Kind::Tke) {
        m_strFile = m_presetAlgorithm;
        m_strDataFile = m_presetData;
    } else {
        m_strFile = m_presetData;
    }
    OnVersionChange(m_strVersion);
    m_nDelay = 0;
}

void CEmbeddedProcessorDlg::OnVersionChange(const std::string& text)
{
    m_strVersion = text;
    // Cleared on each change, so a tick made for V12 does not carry over to a version that lacks
    // the option.
    m_bNoCableCheck = false;
    m_bNoCableCheckEnabled = false;
    const Kind kind = KindOf(text);
    // The list is searched just for slim and SSPI texts. A typed one that is not listed, say Slim
    // TKE V9, falls through to the TKE fields below: data off, file count and delay on.
    const bool listed = kind != Kind::Tke && [&] {
        for (const std::string& v : Versions())
            if (v == text)
                return true;
        return false;
    }();
    if (listed) {
        m_bDataEnabled = true;
        m_bDelayEnabled = m_bFilesEnabled = false;
        return;
    }
    m_bDataEnabled = false;
    m_bFilesEnabled = true;
    m_bDelayEnabled = text != "TarkonE V8" && text != "TarkonE V12";
    m_bNoCableCheckEnabled = text == "TarkonE V12";
}

CEmbeddedProcessorDlg::Browse CEmbeddedProcessorDlg::FileBrowse() const
{
    switch (KindOf(m_strVersion)) {
    case Kind::Sspi: return {"SEA (*.sea)|*.sea||", "SEA", "Browse SSPI Algo Files"};
    case Kind::Slim: return {"TKE (*.tke)|*.tke||", "TKE", "Browse TKE Algo Files"};
    default: return {"TKE (*.tke)|*.tke||", "TKE", "Browse TKE Files"};
    }
}

CEmbeddedProcessorDlg::Browse CEmbeddedProcessorDlg::DataBrowse() const
{
    if (KindOf(m_strVersion) == Kind::Sspi)
        return {"SED (*.sed)|*.sed||", "SED", "Browse SSPI Data Files"};
    return {"TKE (*.tke)|*.tke||", "TKE", "Browse TKE Data Files"};
}

// The comparison is exact, so an empty setting or another cable name selects the player for a
// non-USB cable.
bool CEmbeddedProcessorDlg::UsbCable() const
{
    const std::string cable = tarkon::ReadSetting(m_context, kCableSection, "Cable");
    return cable == "USB" || cable == "USB2";
}

std::string CEmbeddedProcessorDlg::Port() const { return tarkon::ReadSetting(m_context, kCableSection, "Port"); }

CEmbeddedProcessorDlg::Command CEmbeddedProcessorDlg::TkeCommand()
{
    const std::string file = svfgen::Trim(m_strFile);
    if (file.empty()) {
        Both(m_context, "Please enter input TKE file.\r\n");
        return {};
    }
    const std::string version = svfgen::Trim(m_strVersion);
    bool listed = false;
    for (const std::string& v : Versions())
        listed = listed || svfgen::EqualNoCase(v.c_str(), version);
    if (!listed) {
        Both(m_context, "Processor version is not valid.\r\n");
        return {};
    }
    // TkePlayer has a USB player for V12 alone, so for versions 8 to 11 the cable setting changes
    // neither the program nor its words.
    const bool usb = version == "TarkonE V12" && UsbCable();
    const std::string program = m_context.g_strStartDir + TkePlayer(version, usb);
    if (!Readable(program)) {
        Both(m_context, "\r\nError running " + program);
        return {};
    }
    if (!Readable(file)) {
        Both(m_context, "\r\nError Opening: " + file);
        return {};
    }
    Command command{program, {}};
    if (m_nDelay > 0 && version != "TarkonE V8")
        command.args.insert(command.args.end(), {"-t", std::to_string(m_nDelay)});
    command.args.push_back(file);
    if (m_nFiles > 1) {
        // Further files are named after the first: /w/board.tke with a count of 3 adds
        // /w/board2.tke and /w/board3.tke. The dot must come after the last slash, so
        // /w/rev.2/board keeps its whole name and leads to /w/rev.2/board2.tke.
        const std::size_t dot = file.rfind('.');
        const std::size_t slash = file.rfind('/');
        const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                     ? file.substr(0, dot)
                                     : file;
        for (int i = 2; i <= m_nFiles; ++i) {
            const std::string more = base + std::to_string(i) + ".tke";
            if (!Readable(more)) {
                Both(m_context, "\r\nError Opening: " + more);
                return {};
            }
            command.args.push_back(more);
        }
    }
    if (version == "TarkonE V12" && m_bNoCableCheck)
        command.args.push_back("-nc");
    if (usb) {
        const std::string port = Port();
        // EzUSB-0 is left out while EzUSB-1 is passed on; a port with FTUSB- in its name is passed
        // whatever its number.
        if ((port.find("EzUSB-") != std::string::npos && port != "EzUSB-0") ||
            port.find("FTUSB-") != std::string::npos)
            command.args.insert(command.args.end(), {"-pa", port});
    }
    return command;
}

CEmbeddedProcessorDlg::Command CEmbeddedProcessorDlg::SlimCommand()
{
    const std::string algo = svfgen::Trim(m_strFile);
    const std::string data = svfgen::Trim(m_strDataFile);
    if (algo.empty()) {
        Both(m_context, "Please select an algorithm TKE file.\r\n");
        return {};
    }
    const bool usb = UsbCable();
    std::string player = "/qorSlimTKEmbedded/Version1/slim_usb";
    // BuildCommand comes here just for texts that begin with Slim TKE V, which keeps substr in
    // range. Slim TKE V1.3 gives slim_tke1.3; with a USB cable the slim versions share one player.
    if (!usb)
        player = "/qorSlimTKEmbedded/Version1/slim_tke" + m_strVersion.substr(std::string("Slim TKE V").size());
    const std::string program = m_context.g_strStartDir + player;
    if (!Readable(program)) {
        Both(m_context, "Failed to locate the executable\r\n" + program);
        return {};
    }
    if (!Readable(algo)) {
        Both(m_context, "Failed to locate the algorithm file\r\n" + algo + "\r\n");
        return {};
    }
    Command command{program, {algo}};
    // The data file may be left empty, but a name that is given must be readable, or the whole run
    // is refused.
    if (!data.empty()) {
        if (!Readable(data)) {
            Both(m_context, "Failed to locate the data file\r\n" + data);
            return {};
        }
        command.args.push_back(data);
    }
    if (usb) {
        const std::string port = Port();
        if ((port.find("EzUSB-") != std::string::npos && port != "EzUSB-0") ||
            port.find("FTUSB-") != std::string::npos)
            command.args.insert(command.args.end(), {"-pa", port});
    }
    return command;
}

CEmbeddedProcessorDlg::Command CEmbeddedProcessorDlg::SspiCommand()
{
    const std::string algo = svfgen::Trim(m_strFile);
    const std::string data = svfgen::Trim(m_strDataFile);
    if (algo.empty()) {
        Both(m_context, "Please select an algorithm SEA file.\r\n");
        return {};
    }
    const bool usb = UsbCable();
    // The version number plays no part: the SSPI entries share the Version4 folder, and the cable
    // picks between its two programs.
    const std::string program =
        m_context.g_strStartDir + "/RERIVorozavi/Version4" + (usb ? "/rezara_usb" : "/rezara_nt");
    if (!Readable(program)) {
        Both(m_context, "Failed to locate the executable\r\n" + program);
        return {};
    }
    Command command{program, {}};
    if (usb) {
        const std::string port = Port();
        // EzUSB-0 is passed on too, unlike in the TKE and slim builders. The option words stand
        // before the algorithm file here, while the slim builder puts the port last.
        if (port.find("EzUSB-") != std::string::npos || port.find("FTUSB-") != std::string::npos)
            command.args.insert(command.args.end(), {"-pa", port});
        command.args.insert(command.args.end(), {"-dd", m_context.g_strStartDir});
    }
    if (!Readable(algo)) {
        Both(m_context, "Failed to locate the algorithm file\r\n" + algo + "\r\n");
        return {};
    }
    command.args.push_back(algo);
    if (!data.empty()) {
        if (!Readable(data)) {
            Both(m_context, "Failed to locate the data file\r\n" + data);
            return {};
        }
        command.args.push_back(data);
    }
    return command;
}

CEmbeddedProcessorDlg::Command CEmbeddedProcessorDlg::BuildCommand()
{
    switch (KindOf(m_strVersion)) {
    case Kind::Slim: return SlimCommand();
    case Kind::Sspi: return SspiCommand();
    default: return TkeCommand();
    }
}

int CEmbeddedProcessorDlg::OnOK()
{
    const Command command = BuildCommand();
    // The builder has already shown its reason, so nothing is added, and the cable is not freed
    // for a run that will not happen.
    if (command.program.empty())
        return -1;
    svfgen::FreeCableForProgram(m_context);
    // This joined line is for reading. The player gets args as separate words, so a path with a
    // blank in it stays one argument.
    std::string shown = command.program;
    for (const std::string& a : command.args)
        shown += " " + a;
    m_strOutput += shown + "\r\n";
    std::string output;
    const rules::ProcessResult run = rules::RunProcess(command.program, command.args, m_context.g_strWorkingDir, output);
    m_strOutput += output;
    const std::string told = !run.started ? "\r\nError running " + command.program + "\r\n"
                             : !run.exited ? "\r\nThe player ended by signal " + std::to_string(run.signal) + ".\r\n"
                                           : "\r\nThe player ended with exit code " + std::to_string(run.exitCode) + ".\r\n";
    m_strOutput += told;
    DisplayMessage(m_context, told);
    // A player that gave no exit code yields -1, the same value as a refusal, so the caller can
    // tell the two apart just by the messages.
    return run.Succeeded() ? 0 : run.exited ? run.exitCode : -1;
}
