/*
 * Runs an outside STAPL player from the state of a form. The form's handlers keep the action list,
 * the SVF name and the debug flag in step with the chosen file and mode. OnRun has BuildCommand
 * check the form and assemble the player's words, runs the player, keeps its output and reports
 * how it ended. An SVF file is written under a temporary name first and takes the target's place
 * after a successful run; OnDebug then opens that target in the stepper. An empty program in the
 * Command is the sign that a check failed and its message was already shown.
 */
#include "programs/tarkon/generators/stapl/StaplRunner.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "cable/CableLink.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/chainview/DeviceMenu.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/svf/SourceChain.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/ConverterRunner.h"

namespace {

constexpr const char* kCableSection = "Port and Cable Setting";

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool Readable(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    std::error_code ec;
    // Opening alone is not enough, since on POSIX systems fopen can open a directory for reading.
    // The error_code form returns false on failure instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}

void Both(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessage(context, text);
    DisplayMessageBox(context, text);
}

bool IsByteCode(const std::string& name)
{
    return svfgen::HasExtension(name, ".jbc");
}

} // namespace

CStaplRunnerDlg::CStaplRunnerDlg(tarkon::ShellContext& context) : m_context(context) {}

void CStaplRunnerDlg::OnInitDialog()
{
    m_actions = {kActionPrompt};
    // Entry 0 is the prompt, which BuildCommand refuses, so a run needs a real choice first.
    m_nAction = 0;
    m_bGenerateSvf = false;
    m_strSvfFile.clear();
    m_bDebugEnabled = false;
    m_nChainMode = 0;
    if (!m_strStaplFile.empty())
        OnStaplFileChanged(m_strStaplFile);
}

void CStaplRunnerDlg::OnSingleDevice()
{
    // Choosing the mode that is already set changes nothing, so the SVF tick and name survive; a
    // real change of mode drops them.
    if (m_nChainMode == 0)
        return;
    m_nChainMode = 0;
    m_bGenerateSvf = false;
    m_strSvfFile.clear();
    m_bDebugEnabled = false;
}

void CStaplRunnerDlg::OnChainDevices()
{
    if (m_nChainMode == 1)
        return;
    m_nChainMode = 1;
    m_bGenerateSvf = false;
    m_strSvfFile.clear();
    m_bDebugEnabled = false;
}

std::string CStaplRunnerDlg::ActionName(const std::string& entry)
{
    const std::string action = svfgen::Trim(entry);
    const std::size_t quote = action.find('"');
    // The entry PROGRAM "Erase,Program,Verify" gives PROGRAM; an entry without a quote is returned
    // whole, trimmed.
    return quote == std::string::npos ? action : svfgen::Trim(std::string_view(action).substr(0, quote));
}

std::vector<std::string> CStaplRunnerDlg::SplitWords(const std::string& command)
{
    std::vector<std::string> words;
    std::string word;
    // inWord is kept apart from the word's text so that an empty pair of quotes still yields an
    // empty word. The command -if "my file.stp" -a PROGRAM gives four words, the second being my
    // file.stp. A quote left open takes everything to the end of the command.
    bool quoted = false, inWord = false;
    for (const char c : command) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

void CStaplRunnerDlg::OnStaplFileChanged(const std::string& text)
{
    // The text is stored as typed and trimmed wherever it is used.
    m_strStaplFile = text;
    const std::string name = svfgen::Trim(text);
    if (name.empty() || !(svfgen::HasExtension(name, ".stp") || svfgen::HasExtension(name, ".jam")))
        return;
    bool opened = false;
    std::vector<std::string> actions = chainview::StaplFileActionNames(name, opened);
    // This runs at every change of the name, so a name that cannot be opened leaves the list and
    // the selection as they were.
    if (!opened)
        return;
    // The old index belongs to the old list and must not carry over to the new one.
    m_nAction = 0;
    if (actions.empty()) {
        DisplayMessageBox(m_context, "File " + Upper(name) + ": No Action detected.");
        m_actions = {kActionPrompt};
        return;
    }
    m_actions = std::move(actions);
}

void CStaplRunnerDlg::OnGenerateSvf(bool ticked)
{
    m_bGenerateSvf = ticked;
    if (!ticked) {
        m_strSvfFile.clear();
        m_bDebugEnabled = false;
        return;
    }
    const std::string file = svfgen::Trim(m_strStaplFile);
    // A file design.stp suggests design.svf; with no STAPL file yet, the name already there stays.
    if (!file.empty())
        m_strSvfFile = svfgen::ReplaceExtension(file, ".svf");
}

// The cable's words; false after "Not Supporting Cable." for a cable the
// players do not drive. The cable is freed for the player.
bool CStaplRunnerDlg::CableOptions(std::vector<std::string>& args)
{
    const std::string cable = tarkon::ReadSetting(m_context, kCableSection, "Cable");
    // The words are appended to args, so whatever the caller put there comes first on the player's
    // command line.
    if (cable == "USB" || cable == "USB2") {
        if (fnGetUSBSupport())
            fnDisableUSBSupport();
        args.insert(args.end(), {"-ct", cable == "USB" ? "usb" : "usb2"});
        return true;
    }
    if (cable == "BRENVOK") {
        std::string port = tarkon::ReadSetting(m_context, kCableSection, "Port");
        // A missing port setting falls back to 0x0378, so -pa is not followed by an empty word.
        if (port.empty())
            port = "0x0378";
        fnDisableNTDriver();
        args.insert(args.end(), {"-ct", "brenvok", "-pa", port});
        return true;
    }
    Both(m_context, "Not Supporting Cable.\r\n");
    return false;
}

CStaplRunnerDlg::Command CStaplRunnerDlg::BuildCommand()
{
    Command command;
    const auto player = [this](bool byteCode) {
        return m_context.g_strStartDir + (byteCode ? "/stpTKE" : "/qorSTAPL");
    };
    if (m_nChainMode == 1) {
        const std::string chain = svfgen::Trim(m_strChainCommand);
        if (chain.empty()) {
            Both(m_context, "Please enter input STAPL files for Chain of Devices.\r\n");
            return {};
        }
        m_bByteCode = IsByteCode(chain);
        if (m_bByteCode && (svfgen::HasExtension(chain, ".stp") || svfgen::HasExtension(chain, ".jam"))) {
            DisplayMessage(m_context, "Cannot Mix regular STAPL files with the STAPL Byte Code files.\r\n");
            DisplayMessageBox(m_context, "Cannot Mix regular STAPL files with the STAPL Byte Code files..\r\n");
            return {};
        }
        const std::string program = player(m_bByteCode);
        if (!Readable(program)) {
            Both(m_context, "\r\nError running " + program);
            return {};
        }
        // In chain mode the typed words go to the player as they are, followed by the cable's
        // words; neither an action nor an SVF target is added.
        std::vector<std::string> args = SplitWords(chain);
        if (!CableOptions(args))
            return {};
        return {program, args, ""};
    }
    const std::string file = svfgen::Trim(m_strStaplFile);
    if (file.empty()) {
        Both(m_context, "Please enter input STAPL file.\r\n");
        return {};
    }
    m_bByteCode = IsByteCode(file);
    // An index outside the list reads as an empty entry and is refused like the prompt, instead of
    // reaching past the vector.
    const std::string entry = m_nAction >= 0 && m_nAction < static_cast<int>(m_actions.size())
                                  ? svfgen::Trim(m_actions[static_cast<std::size_t>(m_nAction)])
                                  : std::string();
    if (entry.empty() || entry == kActionPrompt) {
        Both(m_context, "Please select an Action.\r\n");
        return {};
    }
    const std::string action = ActionName(entry);
    const std::string program = player(m_bByteCode);
    if (!Readable(program)) {
        Both(m_context, "\r\nError running " + program);
        return {};
    }
    std::vector<std::string> args = {"-if", file, "-a", action};
    // Writing an SVF file returns before CableOptions, so it needs no supported cable and leaves
    // the cable settings alone.
    if (m_bGenerateSvf) {
        const std::string svf = svfgen::Trim(m_strSvfFile);
        if (svf.empty()) {
            Both(m_context, "Please enter output SVF file.\r\n");
            return {};
        }
        // Checked before the overwrite question, so nobody is asked about a target that is refused
        // anyway.
        if (svfgen::RefuseOutputs(m_context, {svf}, tarkon::GenerationInputs(file, nullptr)))
            return {};
        std::error_code ec;
        if (std::filesystem::exists(svf, ec) &&
            !DisplayYesNoBox(m_context, "SVF File already exist!\nOverwrite Existing file?"))
            return {};
        if (!Readable(file)) {
            Both(m_context, "\r\nError Opening: " + file);
            return {};
        }
        // The SVF path must stay the last word: OnRun replaces args.back() with the temporary
        // path.
        args.insert(args.end(), {"-of", svf});
        return {program, args, svf};
    }
    if (!CableOptions(args))
        return {};
    if (!Readable(file)) {
        Both(m_context, "\r\nError Opening: " + file);
        return {};
    }
    return {program, args, ""};
}

void CStaplRunnerDlg::Keep(const std::string& text)
{
    m_strOutput += text;
    if (m_onOutput)
        m_onOutput(text);
}

int CStaplRunnerDlg::OnRun()
{
    Command command = BuildCommand();
    if (command.program.empty())
        return -1;
    // The player writes its SVF beside the target, which it replaces only
    // when the player succeeded.
    platform::AtomicFile svf;
    if (!command.svfTarget.empty()) {
        if (!svf.OpenForPath(command.svfTarget)) {
            DisplayMessageBox(m_context,
                              "Cannot Open the SVF file to write.\r\nPlease select a different directory.\r\n");
            return -1;
        }
        // From here the player knows only the temporary path; svfTarget keeps the real one.
        command.args.back() = svf.GetPath();
    }
    // Joined with blanks for display only. The player gets the separate words, so a path with
    // blanks stays one argument even though it looks split here.
    std::string shown = command.program;
    for (const std::string& a : command.args)
        shown += " " + a;
    Keep(shown + "\r\n");
    std::string output;
    const rules::ProcessResult run =
        rules::RunProcess(command.program, command.args, m_context.g_strWorkingDir, output);
    // The output arrives in one piece after the player has ended, not while it runs.
    Keep(output);
    std::string told;
    if (!run.started)
        told = "\r\nError running " + command.program + "\r\n";
    else if (!run.exited)
        told = "\r\nThe STAPL player ended by signal " + std::to_string(run.signal) + ".\r\n";
    else
        told = "\r\nThe STAPL player ended with exit code " + std::to_string(run.exitCode) + ".\r\n";
    Keep(told);
    DisplayMessage(m_context, told);
    // Without success there is no Commit, so an SVF file already at the target is not replaced by
    // a partial one. Debug is enabled only once the new file is in place.
    if (!command.svfTarget.empty() && run.Succeeded()) {
        if (svf.Commit())
            m_bDebugEnabled = m_nChainMode == 0;
        else
            DisplayMessageBox(m_context,
                              "Cannot Open the SVF file to write.\r\nPlease select a different directory.\r\n");
    }
    // A player that did not start or was ended by a signal gives -1; otherwise its own exit code
    // is passed on.
    return run.Succeeded() ? 0 : run.exited ? run.exitCode : -1;
}

int CStaplRunnerDlg::OnDebug()
{
    const std::string svf = svfgen::Trim(m_strSvfFile);
    // A name without the .svf ending is not handed over; the stepper is then started with an empty
    // name.
    return svfgen::StartStepper(m_context, "svfstepper", svfgen::HasExtension(svf, ".svf") ? svf : std::string());
}

void CStaplRunnerDlg::OnClose() { fnDisableNTDriver(); }
