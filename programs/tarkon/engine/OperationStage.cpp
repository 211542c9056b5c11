#include "cable/CableLink.h"
#include "programs/tarkon/engine/ChainEngine.h"

// The operation stage of a repetition: protection checks, the run itself,
// the status read after a failed run and the outcome's post-processing.
engine::Flow ChainEngine::OperationSteps(engine::Repetition& rep)
{
    // The operation steps of their own share join here; until then the
    // operation runs alone.
    rep.result = ExecuteSVP(rep.algorithmFile, rep.operation, rep.jtagChain, 1);
    m_run.cableErrorCode = fnGetErrorcode();
    return engine::Flow::kGoOn;
}
