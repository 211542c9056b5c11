#pragma once

#include <string>
#include <vector>

#include "base/SameFile.h"

namespace tarkon {

struct ShellContext;

// What the Files Locations dialog shows and gives back.
struct FileLocationValues {
    std::string databaseDir;
    std::string startDir;
    std::string workingDir;
    bool writeLog = true;
    std::string logFile; // empty while the log is off
    bool clearLog = true;
};

// The values the dialog opens with, from the settings and the directories
// in force. Reading them changes nothing: neither a directory nor a stored
// setting.
FileLocationValues ReadFileLocations(ShellContext& context);

// Whether a new name can be made in dir: a probe folder under a name no
// other has is made and removed again at once, so that no file of the
// user's is ever met.
bool DirectoryTakesAFile(const std::string& dir);

// A directory as typed: one trailing slash dropped (a lone one stays),
// blanks trimmed.
std::string DirectoryField(const std::string& text);

// The program's log file in a working directory: its name while the
// settings name none, and while the log is switched on anew.
std::string DefaultLogFile(const ShellContext& context, const std::string& workingDir);

// Every check of Save and Apply, before either changes anything: the
// working directory takes a file, the database directory holds the device
// list, the start directory the six support files, and the log file (when
// on) is none of `kept`, no file in use that the program's log may not be,
// and no chain (LogClashWords), and can be written (it is created, empty,
// when missing). Empty when all pass, else the message of the first that
// fails.
std::string CheckFileLocations(const FileLocationValues& values, const bkit::LogKeptFiles& kept = {},
                               const std::string& program = "tarkon");

// What the log of these values may not take: `inUse` (the open chains and
// their files) and the program's settings files, the working directory's
// ini file among them.
bkit::LogKeptFiles LogKeptFiles(const ShellContext& context, const FileLocationValues& values,
                                std::vector<std::string> inUse);

// Makes checked values the directories in force; with store, it first
// moves the program's ini file to the new working directory when the
// profile cannot be written. Empty on success, else the message of what
// failed, with nothing changed.
std::string ApplyFileLocations(ShellContext& context, const FileLocationValues& values, bool store);

// Stores the values applied as the settings of the next start. Empty when
// every one was written, else the message with the reason (the values stay
// in force).
std::string StoreFileLocations(ShellContext& context, const FileLocationValues& values);

} // namespace tarkon
