#pragma once

#include <cstdint>

class XcfProjectOption;

namespace chainview {
class CMyListView;
}
namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// What the cable initialisation of the operation engine reads and leaves
// beside the chain view: the command-line run status, the connection
// monitor, the TCK delay setting and the command line's USB port choice.
struct CableRunState {
    int g_nRunStatus = 0;
    bool g_bMonitorConnection = false;
    bool m_bMonitorArmed = false;
    bool g_bUsbPortFromCommandLine = false;
    int m_nKeyAttach = 0;
    int tckDelay = 1;
    // The last initialisation found the cable held by another program (the
    // wait given up or run out): no run goes on with it, past errors or not.
    bool cableHeld = false;
};

// Run statuses that a failed cable initialisation leaves.
enum CableRunStatus : int {
    kRunStopped = -11,       // a stop signal (Ctrl-C) ended the wait for a held cable
    kRunWaitCancelled = -63, // the wait box's Cancel
    kRunDriverFailed = -4,
    kRunNoCable = -5,
    kRunNoPower = -6,
};

// Prepares the download cable before any cable work of the chain window:
// the settings of "Port and Cable Setting" into the cable engine, the
// project's USB cable reconciled with the attached ones, then the cable and
// board power checked by cable type. 1 when ready; 0 or a negative code
// when not, after telling the user.
int InitCable(tarkon::ShellContext& context, chainview::CMyListView& view, CableRunState& run);

// Leaves the cable's signals at the project's pin levels (QOREN and TRST by
// chain kind, the JTAG lines as stored, CableEN low), flushes the queued
// pin writes and releases the parallel-port driver.
void SetCablePins(chainview::CMyListView& view);

// Drives TMS, TCK, TDI and TDO to their states in the project's pin setting.
void DriveLinePins(const XcfProjectOption& options);

} // namespace dialogs
