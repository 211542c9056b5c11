#pragma once

#include <memory>

#include "programs/tarkon/chainview/BoardScan.h"
#include "programs/tarkon/cablescan/CableInit.h"

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// The chain scanner and cable start-up of this library as the chain view's
// auto-scan uses them.
class ChainScanService : public chainview::BoardScanService {
public:
    ChainScanService(tarkon::ShellContext& context, CableRunState& run) : m_context(context), m_run(run) {}

    int InitCable(chainview::CMyListView& view) override;
    void SetCablePins(chainview::CMyListView& view) override;
    std::unique_ptr<chainview::BoardScanner> NewScanner() override;

private:
    tarkon::ShellContext& m_context;
    CableRunState& m_run;
};

} // namespace dialogs
