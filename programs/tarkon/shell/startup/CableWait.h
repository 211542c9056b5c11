#pragma once

#include "programs/tarkon/shell/ShellUi.h"

namespace cablelink {
class Engine;
}

namespace tarkon {

struct ShellContext;

// While it stands, the cable engine's wait for a cable that another process
// holds shows the program's message: through the context's windows when
// there are, else once on the console's stderr. The wait ends when the
// context's abort flag is set (the message's Cancel, Ctrl-C), which the
// cancelled wait consumes: the lock call then gives -63. Afterwards the
// engine waits without a message again.
class CableWaitMessage {
public:
    explicit CableWaitMessage(ShellContext& context);
    ~CableWaitMessage();
    CableWaitMessage(const CableWaitMessage&) = delete;
    CableWaitMessage& operator=(const CableWaitMessage&) = delete;

private:
    ShellUi& Ui();

    ShellContext& m_context;
    cablelink::Engine& m_engine;
    ConsoleShellUi m_console;
};

} // namespace tarkon
