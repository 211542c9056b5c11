#pragma once

#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/CommandLineSettings.h"

namespace tarkon {

struct ShellContext;

// What parsing decided: go on with the run, or end the process now with
// exitCode (help, errors, a refused output file).
struct ParseOutcome {
    bool endProcess = false;
    int exitCode = kExitSuccess;
};

// True when no argument after the program's name begins with "-": the
// legacy "/" syntax.
bool IsLegacyCommandLine(const std::vector<std::string>& args);

// Reads the command line (args[0] is the program) into the settings and the
// run mode of context, checks the input and output files and prints what
// message mode shows. The settings and the mode are reset first.
ParseOutcome ParseCommandLine(ShellContext& context, CommandLineSettings& settings,
                              const std::vector<std::string>& args);

// The hexadecimal text of an ASCII key: two upper-case digits per
// character, control characters, DEL and "." counting as 0, left-padded
// with "0" to 32 digits.
std::string AsciiKeyToHex(const std::string& key);

// Why the input file of a command line cannot be read: empty for a
// regular file that opens for reading; else the refusal's line "Error:
// failed to read the input data file <path>" and, on a line after it,
// what the file is (missing, a folder, a FIFO, not readable and why).
std::string InputFileFailure(const std::string& path);

// Why a log would destroy a file of the run: the refusal "Error:  log file
// <log> is the input file <input>" (or "... is the output file <output>",
// "... is the settings file <file>", "... is a chain file") for the first
// of inputs, outputs and settings files that is the log's file, or will
// be, for a file in use that the context's program may not log into
// (another program's settings or log), or for an existing chain; empty
// when none is.
std::string LogClashText(const ShellContext& context, const std::string& log, const std::vector<std::string>& inputs,
                         const std::vector<std::string>& outputs, const std::vector<std::string>& settings = {});

// Fills in default output names and proves the files readable and
// writable: 0, -8, -10 or -19, with the reasons appended to error and the
// names chosen to info. Nothing that exists is emptied or removed.
int PrepareCommandLineOutputs(ShellContext& context, CommandLineSettings& settings, std::string& info,
                              std::string& error);

// The usage text, and showing it (a box with windows, the console without).
const std::string& UsageText();
void ShowUsage(ShellContext& context);

// Message mode on a terminal: "Press any key to continue" and a wait for a
// printable key or Enter; nothing when standard input is no terminal.
// True when Ctrl-C ended the wait.
bool ReleaseConsole(ShellContext& context);

// An output file the run may write: an existing file, device or FIFO it
// may write, or a folder where a new file can be created; nothing is
// changed. When it may not, why (the system's reason) goes to why.
bool CanWriteOutputFile(const std::string& path, std::string* why = nullptr);

// The option parsers both programs share. At i: the option word; on return
// i is the last word taken. 0, or -19 with the reason appended to error.
// A parallel port: one of the three addresses or "0x" and hexadecimal digits.
int ParsePortAddressOption(const std::vector<std::string>& args, std::size_t& i, std::string& port, std::string& info,
                           std::string& error);
// A USB cable name, "EzUSB-0" to "-15" (and "FTUSB-" when ftdiNames), kept in
// its canonical spelling.
int ParseUsbPortOption(const std::vector<std::string>& args, std::size_t& i, std::string& port, bool ftdiNames,
                       std::string& info, std::string& error);
int ParseLogFileOption(const std::vector<std::string>& args, std::size_t& i, std::string& logFile, bool& given,
                       std::string& info, std::string& error);

} // namespace tarkon
