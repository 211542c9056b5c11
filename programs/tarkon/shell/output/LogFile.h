#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/SameFile.h"
#include "platform/system/LogFile.h"

namespace tarkon {

struct ShellContext;

// The text every box and console message may end with; the log never
// receives it.
inline constexpr std::string_view kLogHint = "(see log file for more details)";

// Tarkon's log ("Tarkon.log" of the working directory by default): its
// header, the failure shown in a box, and the hint left out.
// The hooks name the program of the context's log leaf as the log's owner.
CLogFile::Hooks TarkonLogHooks(ShellContext& context);
// The program whose log the context writes, from its log's leaf:
// "tarkon" for "Tarkon.log", "kestrad" for "Kestrad.log".
std::string LogProgram(const ShellContext& context);
// Tarkon's log header for the version.
std::string TarkonLogHeader(ShellContext& context, std::string_view version);
// The shared system lines of the header, from the context's sources.
std::string LogHeaderSystemLines(ShellContext& context);

// The program's settings files, which its log may never be: the profile,
// the registry's values and the ini file of the working directory.
std::vector<std::string> SettingsFiles(const ShellContext& context);

// Why a log may not be named: bkit::LogClash over the files kept, then any
// file in use that the program's log writer may not write ("log file <log>
// is the <role> file <name>": another program's settings or log, the
// database, a file a window or run holds), or, for an existing chain that
// none of them names, "log file <log> is a chain file"; empty when it may.
// The command line and the File Locations dialog both ask it.
std::string LogClashWords(const std::string& log, const bkit::LogKeptFiles& kept, const std::string& program);
// "log file <log> is a chain file" for an existing chain file; else empty.
std::string ChainLogWords(const std::string& log);

// The text without every occurrence of the log hint.
std::string WithoutLogHint(std::string_view text);

// The log at the start of a run: opened, its previous content saved to
// "Tarkon_History.log" of the working directory and emptied when the
// settings ask for it (no history copy in a command-line run of a chain
// file), then the run header with the program version (and " - Command
// Line" in command-line mode).
void StartLogFile(ShellContext& context);

// The log switched to another file (File Locations): an empty name stops
// the log; a new one is opened, its old lines kept, and gets the header.
// The same name with the log as it should be changes nothing.
void SwitchLogFile(ShellContext& context, const std::string& name);

} // namespace tarkon
