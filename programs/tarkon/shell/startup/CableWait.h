#pragma once

namespace tarkon {

struct ShellContext;

// Gives the cable engine its wait message for a cable that another process
// holds: shown through the context's windows when there are, else once on
// the console's stderr. The wait ends when the context's abort flag is set
// (the message's Cancel, Ctrl-C), which the cancelled wait consumes: the
// lock call then gives -63.
void InstallCableWaitPrompt(ShellContext& context);

} // namespace tarkon
