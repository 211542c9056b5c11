#include "programs/tarkon/shell/startup/ChainSvfJob.h"

#include "chain/XcfProject.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/svf/GenerateSVF.h"

namespace tarkon {

int BuildChainSvf(ShellContext& context, XcfProject& project, const ChainSvfRequest& request)
{
    return BuildChainSvf(context, std::make_unique<XcfProject>(&project), request);
}

int BuildChainSvf(ShellContext& context, std::unique_ptr<XcfProject> project, const ChainSvfRequest& request)
{
    // The SVF style of each -outfiletype kind: Rev C RUNTEST form, RESET
    // written, Rev D standard.
    struct Style {
        int revCRuntest;
        int writeReset;
        int revD;
    };
    static const Style kStyles[] = {{0, 0, 0}, {1, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    const Style& style = kStyles[request.svfKind >= 1 && request.svfKind <= 4 ? request.svfKind - 1 : 0];

    // No cable is chosen for a file generation: the engine sends every pin
    // level of an algorithm load into a scratch file, and with no cable the
    // processor refuses any live access, so a real port is never driven.
    CGenerateSVFDlg engine(context);
    engine.m_strXcfFile = request.chainFile;
    engine.AdoptProject(std::move(project));
    engine.m_strSvfFile = request.svfFile;
    engine.m_strOutputName = request.svfName;
    engine.BuildIscChain();
    if (request.maxRowBits > 0) {
        engine.m_bSetMaxDataSize = 1;
        engine.m_nMaxDataSize = request.maxRowBits;
    }
    engine.m_bRevCRuntest = style.revCRuntest;
    engine.m_bWriteReset = style.writeReset;
    engine.m_bRevD = style.revD;
    const int rc = request.turbo ? engine.BuildTurboChainSVF(request.svfFile.c_str(), request.showResult)
                                 : engine.BuildSequentialChainSVF(request.svfFile.c_str(), request.showResult);
    const std::string cause = engine.m_strWriteError;
    engine.DeleteTempFiles();
    // Every failure of the builder ends with its closing line and the
    // system's cause of a write it refused; a step that said more precisely
    // why keeps its word.
    if (rc < 0 && context.runEnding.empty())
        NoteRunEnding(context, "Build SVF File Operation Failed.\n" + cause, EndingLines::kAll);
    return rc;
}

} // namespace tarkon
