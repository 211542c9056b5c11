/*
 * Adapts the cable functions and CChainScanner to the interfaces through which the chain view
 * scans a board; the calls are passed on with the shell context.
 */
#include "programs/tarkon/cablescan/ChainScanService.h"

#include "programs/tarkon/cablescan/CChainScanner.h"

namespace dialogs {

namespace {

class Scanner : public chainview::BoardScanner {
public:
    explicit Scanner(tarkon::ShellContext& context) : m_scanner(context) {}

    int InitCable() override { return m_scanner.InitCable(); }

    int ScanBoard(XcfProject* project, bool progConnected, bool doneConnected, int mode) override
    {
        // The scanner takes the mode from this member, so it is set before the scan.
        m_scanner.m_bJtagOnly = mode;
        return m_scanner.ScanBoard(project, progConnected, doneConnected);
    }

private:
    CChainScanner m_scanner;
};

} // namespace

// The qualification is needed: inside the class, plain InitCable would name this method.
int ChainScanService::InitCable(chainview::CMyListView& view) { return dialogs::InitCable(m_context, view, m_run); }

void ChainScanService::SetCablePins(chainview::CMyListView& view) { dialogs::SetCablePins(view); }

std::unique_ptr<chainview::BoardScanner> ChainScanService::NewScanner() { return std::make_unique<Scanner>(m_context); }

} // namespace dialogs
