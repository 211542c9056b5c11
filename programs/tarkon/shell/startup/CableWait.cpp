/*
 * Ties the context's user interface and abort flag to the cable engine's wait prompt for the
 * lifetime of one object. The destructor hands the engine an empty prompt, so no callback is left
 * holding a dead this.
 */
#include "programs/tarkon/shell/startup/CableWait.h"

#include <cstdio>
#include <string>

#include "cable/Engine.h"
#include "programs/tarkon/shell/ShellContext.h"

namespace tarkon {

CableWaitMessage::CableWaitMessage(ShellContext& context)
    : m_context(context), m_engine(cablelink::Current()), m_console(context.consoleOut, context.consoleIn, context.errorOut)
{
    cablelink::CableWaitPrompt prompt;
    prompt.show = [this](const char* text, const char*, const std::string& cable) {
        Ui().StartCableWait(text, cable, m_context.g_bUserAbort);
        // exchange reads and clears the flag in one step, so one abort cancels one wait.
        return !m_context.g_bUserAbort.exchange(false);
    };
    prompt.keepWaiting = [this] { return !m_context.g_bUserAbort.exchange(false); };
    prompt.end = [this] { Ui().StopCableWait(); };
    m_engine.SetWaitPrompt(std::move(prompt));
}

CableWaitMessage::~CableWaitMessage()
{
    m_engine.SetWaitPrompt({});
}

ShellUi& CableWaitMessage::Ui()
{
    return m_context.ui ? *m_context.ui : m_console;
}

} // namespace tarkon
