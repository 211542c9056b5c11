/*
 * Supplies, checks, applies and stores the directories and log options of a settings dialog, all
 * passed around in one FileLocationValues. ReadFileLocations fills it from the stored settings and
 * falls back on the directories held in the context. CheckFileLocations then tests the edited
 * values and returns the first failure as text, an empty string meaning success.
 * ApplyFileLocations copies them into the context, and StoreFileLocations writes them as settings.
 * Applying comes before storing, because it may first point the context's ini file at the new
 * working directory.
 */
#include "programs/tarkon/shell/support/FileLocations.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "base/FileDoor.h"
#include "platform/system/LogFile.h"
#include "platform/system/SettingsCheck.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/LogFile.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace tarkon {
namespace {

constexpr const char* kDirectory = "Directory";
constexpr const char* kLogOptions = "Log File Options";
constexpr const char* kNecessary = "\r\n This file is necessary to run Tarkon.EXE.";

// The error_code overload does not throw; a path that cannot be examined counts as missing.
bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Strips spaces only, at both ends: " a b " has its first other character at 1 and its last at 3,
// so three characters, "a b", remain. Text of nothing but spaces gives an empty string.
std::string Trim(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// An empty value counts as on, so a switch without a stored value starts enabled. Otherwise only
// the exact text "TRUE", as Flag writes it, is on; "true" is off.
bool IsOn(const std::string& value)
{
    return value.empty() || value == "TRUE";
}
const char* Flag(bool on)
{
    return on ? "TRUE" : "FALSE";
}

// The settings file of a working directory opens for reading and writing,
// created when missing; false when it cannot be.
bool SettingsWritable(const std::string& path)
{
    // There is no O_TRUNC, so the contents of an existing file survive this test. A file created
    // here stays, and ApplyFileLocations goes on to read it.
    const int fd = bkit::OpenDescriptorForWriting(path, O_RDWR | O_CREAT, 0644, bkit::WritePermit::Settings());
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

bool DirectoryTakesAFile(const std::string& dir)
{
    // mkdtemp overwrites the six X in place, so afterwards probe holds the name really made, and
    // rmdir removes exactly that folder.
    std::string probe = dir + "/Tarkon.txt.XXXXXX";
    if (!::mkdtemp(probe.data()))
        return false;
    ::rmdir(probe.c_str());
    return true;
}

std::string DirectoryField(const std::string& text)
{
    std::string s = text;
    // The size test keeps the root directory: "/a/" becomes "/a", while "/" has size 1 and stays.
    if (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return Trim(s);
}

std::string DefaultLogFile(const ShellContext& context, const std::string& workingDir)
{
    return workingDir + "/" + context.logFileLeaf;
}

FileLocationValues ReadFileLocations(ShellContext& context)
{
    FileLocationValues v;
    const std::string start = ReadSetting(context, kDirectory, "Start Directory");
    v.startDir = start.empty() ? context.g_strStartDir : start;
    // The database is always offered from the start directory.
    v.databaseDir = v.startDir + "/DataBase";
    // Without a stored one, the folder the program works and logs in.
    const std::string working = ReadSetting(context, kDirectory, "Working Directory");
    // The order of preference is the stored directory, then the one in force, then the start
    // directory.
    const std::string inForce = context.g_strWorkingDir.empty() ? v.startDir : context.g_strWorkingDir;
    v.workingDir = working.empty() ? inForce : working;
    v.writeLog = IsOn(ReadSetting(context, kLogOptions, "Write"));
    if (v.writeLog) {
        const std::string name = ReadSetting(context, kLogOptions, "Name");
        // The default name is built from v.workingDir, so that has to be settled before this line.
        v.logFile = name.empty() ? DefaultLogFile(context, v.workingDir) : name;
        v.clearLog = IsOn(ReadSetting(context, kLogOptions, "Clear"));
    } else {
        // The member starts out true, so it has to be cleared here; logFile simply stays empty.
        v.clearLog = false;
    }
    return v;
}

bkit::LogKeptFiles LogKeptFiles(const ShellContext& context, const FileLocationValues& v,
                                std::vector<std::string> inUse)
{
    bkit::LogKeptFiles kept;
    kept.inputs = std::move(inUse);
    kept.settings = SettingsFiles(context);
    // ApplyFileLocations may make this path the settings file, so the log must not take it even
    // while another ini file is still in use.
    kept.settings.push_back(v.workingDir + "/" + context.iniFileLeaf);
    return kept;
}

std::string CheckFileLocations(const FileLocationValues& v, const bkit::LogKeptFiles& kept, const std::string& program)
{
    if (!DirectoryTakesAFile(v.workingDir))
        return "Cannot Write to the selected Working directory. Select another one.";
    // Either of the two device lists is enough; the message appears only when both are absent.
    if (!Exists(v.databaseDir + "/Tarkon_All.xdf") && !Exists(v.databaseDir + "/Tarkon.xdf"))
        return std::string("The device list file cannot be opened or ") +
               "cannot be found in the database directory of Tarkon.EXE." + kNecessary;
    for (const char* file :
         {"QorXCF.dtd", "QorXDF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt", "PackagePinMap.dat"})
        if (!Exists(v.startDir + "/" + file))
            return std::string("File: ") + file + " cannot be opened or " +
                   "cannot be found in the same directory as Tarkon.EXE." + kNecessary;
    // Before the probe below makes the file.
    if (v.writeLog && !v.logFile.empty())
        if (const std::string clash = LogClashWords(v.logFile, kept, program); !clash.empty())
            return clash + ".";
    // This check comes last because it can create the log file; a failure further up therefore
    // leaves no new file behind. A log that is on but has no name skips both log checks.
    if (v.writeLog && !v.logFile.empty() && !platform::LogWritable(v.logFile))
        return "Cannot write Log file to selected directory. Select another one.";
    return {};
}

std::string ApplyFileLocations(ShellContext& context, const FileLocationValues& v, bool store)
{
    if (store && !context.g_bProfileWritable) {
        // The settings follow the working directory, under the name the
        // next start reads there.
        const std::string ini = v.workingDir + "/" + context.iniFileLeaf;
        // Tested before SetPath, so that a failure returns with the context still as it was.
        if (!SettingsWritable(ini))
            return "Cannot write to working directory. Select another one.";
        context.g_IniFile.SetPath(ini);
        context.g_IniFile.ReadFile();
    }
    context.g_strWorkingDir = v.workingDir;
    context.g_strStartDir = v.startDir;
    context.g_strDatabaseDir = v.databaseDir;
    context.g_bWriteLogFile = v.writeLog;
    context.g_bClearLogAtStart = v.clearLog;
    return {};
}

std::string StoreFileLocations(ShellContext& context, const FileLocationValues& v)
{
    // Made ahead of the first write, since its message is the result reported for all the writes
    // below.
    const platform::SettingsCheck stored;
    WriteSetting(context, kDirectory, "Working Directory", v.workingDir);
    WriteSetting(context, kDirectory, "Start Directory", v.startDir);
    WriteSetting(context, kDirectory, "Database File", v.databaseDir);
    WriteSetting(context, kLogOptions, "Write", Flag(v.writeLog));
    // While the log is off this name is empty, and ReadFileLocations then offers the default log
    // file once the log is on again.
    WriteSetting(context, kLogOptions, "Name", v.logFile);
    WriteSetting(context, kLogOptions, "Clear", Flag(v.clearLog));
    return stored.Message();
}

} // namespace tarkon
