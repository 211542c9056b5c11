#include "programs/tarkon/shell/startup/CableWait.h"

#include <cstdio>
#include <string>

#include "cable/Engine.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"

namespace tarkon {

namespace {

ShellUi& WaitUi(ShellContext& context)
{
    static ConsoleShellUi console(context.consoleOut, context.consoleIn, stderr);
    return context.ui ? *context.ui : console;
}

} // namespace

void InstallCableWaitPrompt(ShellContext& context)
{
    cablelink::CableWaitPrompt prompt;
    prompt.show = [&context](const char* text, const char*, const std::string& cable) {
        WaitUi(context).StartCableWait(text, cable, context.g_bUserAbort);
        return !context.g_bUserAbort.exchange(false);
    };
    prompt.keepWaiting = [&context] { return !context.g_bUserAbort.exchange(false); };
    prompt.end = [&context] { WaitUi(context).StopCableWait(); };
    cablelink::Current().SetWaitPrompt(std::move(prompt));
}

} // namespace tarkon
