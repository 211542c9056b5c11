/*
 * Runs a chain file's download with no window: a filled ProgramState drives a CMyListView, whose
 * download callback runs the engine, and both results fold into one exit code.
 */
#include "programs/tarkon/shell/startup/ProgrammingJob.h"

#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/support/AppOptions.h"

namespace tarkon {

int RunProgrammingJob(ShellContext& context, CommandLineSettings& settings)
{
    chainview::ProgramState state;
    chainview::LoadColumnList(context, state);
    // A legacy chain is imported as the window's Import reads it.
    state.g_nOpenRequest =
        IsImportFile(settings.g_strChainFile) ? chainview::kRequestImportAndRun : chainview::kRequestOpenAndRun;
    state.g_strPendingFile = settings.g_strChainFile;
    state.usbPortFromCommandLine = settings.g_bCmdUsbPortGiven;

    // Stays 0 if the callback never runs, leaving the open request to decide the code.
    int runStatus = 0;
    // Captures this function's locals by reference, so it must not be called after the function
    // returns.
    state.download = [&](chainview::CMyListView& view) {
        // The console answers every key request with the keys of the command
        // line, or with none.
        ChainEngine engine(context, view);
        engine.g_nProcessTypeOverride = settings.g_nCmdProcessType;
        engine.SetCommandLineKeys(settings.g_strCmdEncryptionKey, settings.g_strCmdProtectKey);
        engine.SetCommandLineMfgValue(settings.g_strCmdMfgValue);
        engine.OnDownload();
        runStatus = engine.RunStatus();
    };
    chainview::CMyListView view(context, state);
    view.OnInitialUpdate();

    return ProgrammingJobCode(state.g_nOpenRequest, runStatus);
}

int ProgrammingJobCode(int openRequest, int runStatus)
{
    // A failed open outranks the run: -9 with run status 0 gives -9.
    int code = openRequest < 0 ? openRequest : runStatus;
    if (code == chainview::kRequestFailed)
        code = kExitVerifyFailed;
    // Positive statuses also end as success, while a negative one such as -12 passes through
    // unchanged.
    return code < 0 ? code : kExitSuccess;
}

} // namespace tarkon
