#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace rules {

// How a converter process ended.
struct ProcessResult {
    bool started = false; // the process was created
    bool exited = false;  // it ended by exiting, not by a signal
    int exitCode = -1;    // its exit status when it exited, else -1
    int signal = 0;       // the signal that ended it, else 0
    int startError = 0;   // why it was not created (an errno value), 0 when not known

    bool Succeeded() const { return started && exited && exitCode == 0; }
};

// Runs a program and waits for it to end. The program path is used as it
// stands (no search, no shell; a relative path counts from the caller's
// folder); args are its arguments after its own name,
// each handed over unchanged. The child runs in workDir (when not empty),
// with the caller's environment and its standard streams on /dev/null.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir);
// The same, with what the program writes on its standard output and error
// stream collected into output (held in memory, no file), for callers that
// show a converter's own messages. Given errors, the error stream goes there
// instead, and output holds the standard output alone (a program whose
// output is a file's contents). A program that asks reads its answers from
// input (none: its standard input is /dev/null).
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                         std::string& output, std::string* errors = nullptr, const std::string& input = std::string());

// Starts a program without waiting for it (an editor, a viewer, a mail
// launcher). A program name without a slash is looked up on PATH; one with
// a slash is used as RunProcess uses it. No shell; the child runs in workDir
// (when not empty) with its standard streams on /dev/null, and it is reaped
// when it ends, so none is left as a zombie. Returns the child's process id,
// or 0 when it could not be started.
int StartProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workDir);

// A child started to be waited for later, with WaitChild (the production
// station runs several at once): as RunProcess starts it, but without
// waiting. Returns its process id, or 0 when it could not be started
// (error then says why).
int StartChild(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
               std::string& error);
// The same, with the variables of env (each "NAME=value") set for the child
// over the caller's environment.
int StartChild(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
               const std::vector<std::string>& env, std::string& error);

// How a wait on a started child came out.
enum class ChildWait {
    Running, // still running after the wait
    Ended,   // it ended; the result says how
    Lost,    // no child of ours by that id: it cannot be waited for
};
// Waits at most atMost for the child to end, without holding the
// processor; a child that ended is reaped.
ChildWait WaitChild(int pid, std::chrono::milliseconds atMost, ProcessResult& result);

} // namespace rules
