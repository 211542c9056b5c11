#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tarkon {

struct ShellContext;

// What an exit code of a command-line run means, in the words the
// production front end shows for it; empty for 0 and for codes that are
// not the suite's.
std::string ExitCodeMeaning(int code);

// Keeps text as the message that ended the run: by its first line, which
// names it (the details and hints that follow the stream has shown above
// it, and the log holds), or, for a message whose sentence runs over its
// lines, by all of them joined. An empty text forgets the one kept.
enum class EndingLines { kFirst, kAll };
void NoteRunEnding(ShellContext& context, std::string_view text, EndingLines lines = EndingLines::kFirst);

// Keeps text (one line) as the cause of the failure that ends the run,
// which the closing line's words leave unsaid: the closing line keeps its
// words and the cause follows it on a line of its own. A later ending
// forgets it.
void NoteRunCause(ShellContext& context, std::string_view text);

// A stop signal (Ctrl-C, SIGTERM) has come: a build or step that ends now
// reports no failure of its own and puts nothing in place, for the run's
// result is the stop alone, which the run reports once.
bool RunStopped();

// Puts a build's finished outputs in place through commit, which places
// them all or none. Nothing goes once the run has been asked to stop (a
// stop signal, or a window's Abort), and the stop signals wait while they
// go: a stop either keeps every older file or finds the build done, which
// OutputsPlaced then tells. False when they are not in place.
bool PlaceRunOutputs(const std::function<bool()>& commit);
// Some build of this run has put its outputs in place since
// ForgetOutputsPlaced, which a run calls as it starts.
bool OutputsPlaced();
void ForgetOutputsPlaced();

// The last word of a failed command-line run without message mode, on the
// error stream: the message that ended the run (else what the code means)
// and the log that holds the details, "tarkon: Process aborted by user.
// (exit code -11; details in .../Tarkon.log)", then the cause noted, if
// any, on a line of its own. Message mode and success print nothing.
// Returns code.
int ReportExitCode(ShellContext& context, const std::string& program, int code);

} // namespace tarkon
