#pragma once

// svf2stp: an SVF file into a STAPL program that does on the chain what the
// SVF player does. The file is played by the suite's SVF player into a port
// that turns each TAP move, shift and wait into STAPL statements, written by
// the algorithm processor's STAPL output; a compare that fails ends the
// program with exit code 11 and the SVF line of the failing scan.

#include <functional>
#include <string>
#include <vector>

namespace svf2stp {

// Exit codes of the program.
inline constexpr int kConverted = 0;
inline constexpr int kUsage = 1;           // the command line is wrong
inline constexpr int kInputUnreadable = 2; // the SVF file cannot be read
inline constexpr int kNotConverted = 3;    // a statement is not SVF, or has no STAPL form
inline constexpr int kOutputFailed = 4;    // the STAPL file cannot be written

struct Request {
    std::string input;
    std::string output;
    // The file's comments become PRINT statements.
    bool comments = false;
};

// The name of the STAPL action the program runs.
inline constexpr const char* kActionName = "RUN_SVF";

// Converts; `message` gets what went wrong (with the SVF line where a
// statement is at fault). On any failure the output is left as it was.
int Convert(const Request& request, std::string& message);

// The command line: -if <svf> -of <stp> [-comment].
int RunProgram(const std::vector<std::string>& args, const std::function<void(const std::string&)>& print);

} // namespace svf2stp
