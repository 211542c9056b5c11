// The IEEE 1532 route of a run: the chain through the programming unit, as
// often as the repetitions ask, over the cable the panel has set up.

#include "chain/XcfProject.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/ShellContext.h"

int CDeviceSetupPanel::IEEE1532Download(IscChain* chain, int flag)
{
    engine::IscLoop loop;
    loop.repetitions = m_run.repetitions < 1 ? 1 : m_run.repetitions;
    loop.repetitionDelayMs = m_run.delayBetween < 0 ? 0 : m_run.delayBetween;
    loop.escapePressed = [this] { return PollStopKey() != 0 || m_context.g_bStopRequested.exchange(false); };
    loop.setUpCable = false;
    loop.continueOnError = m_bContinueOnError;
    loop.abortHintAlways = true;
    bool aborted = false;
    loop.aborted = [&aborted] { aborted = true; };
    m_engine->Run().tckDelay = m_nTCKDelay;
    const int result = m_engine->RunIscChain(chain, flag, loop);
    if (aborted) {
        m_aborted = true;
        m_record.Note(bkit::RunFailure::kStopped);
        return 0;
    }
    return result;
}

IscChain* CDeviceSetupPanel::FreshIscChain()
{
    // The panel's fields went into the device just before the run: the
    // chain is built from them anew, and a context of an older chain is
    // given up with it.
    m_chain->m_pIscChain.reset();
    if (m_chain->m_nScanUnitHandle != 0)
        Release(m_chain->m_nScanUnitHandle);
    m_chain->m_nScanUnitHandle = 0;
    m_engine->BuildIscChain();
    return m_chain->m_pIscChain.get();
}

void CDeviceSetupPanel::ReleaseIscContext()
{
    m_chain->m_pIscChain.reset();
    if (m_chain->m_nScanUnitHandle != 0)
        Release(m_chain->m_nScanUnitHandle);
    m_chain->m_nScanUnitHandle = 0;
}
