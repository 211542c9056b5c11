// A "JTAG-STAPL" device into SVF: its action played by the STAPL player into
// the device's SVF file, the other devices of the chain in bypass around it.

#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "staplrunner/QorStapl.h"

int CGenerateSVFDlg::PlayStaplDevice(int chainIndex, int deviceIndex, XcfChainDev* device, const std::string& svfPath,
                                     bool reset)
{
    HeaderTrailerInfo frame;
    if (GetHeaderTrailerInfo(chainIndex, deviceIndex, frame) == 0) {
        DisplayMessage(m_context, "\r\n\tFailed to get header and trailer inforamtion.\r\n");
        DisplayMessageBox(m_context, "\r\nBuild SVF File Operation Failed.\r\n");
        DisplayMessage(m_context, "\r\nBuild SVF File Operation Failed.\r\n");
        return kRefused;
    }
    const std::string action = stapl::ActionOfOperation(device->GetOperation() ? device->GetOperation() : "");
    const int revision = m_bRevCRuntest ? 2 : m_bRevD ? 1 : 0;
    const XcfDevOption* option = device->GetDeviceOption();
    // Without patterns the player pads with ones (instructions: BYPASS) and zeros.
    stapl::QorStaplOutcome outcome;
    const int rc = qorSTAPL(device->GetFile() ? device->GetFile() : "", action.c_str(), frame.tirLength, nullptr,
                            frame.tdrLength, nullptr, frame.hirLength, nullptr, frame.hdrLength, nullptr, 1, 0,
                            option ? static_cast<int>(option->GetTCKFrequency()) : 0, 1, svfPath.c_str(),
                            m_context.g_strLogFileName.c_str(), m_context.g_strStartDir.c_str(), reset ? 1 : 0,
                            reset ? 1 : 0, 0, revision, &outcome);
    // The player's last word goes to the log, as without an outcome.
    if (!outcome.text.empty())
        WriteLogMessage(m_context, outcome.text + "\r\n");
    if (rc == 0)
        return 0;
    // A stopped build's result is the stop, which the run reports.
    if (tarkon::RunStopped())
        return kRefused;
    NoteWriteError(outcome.writeError, svfPath);
    DisplayMessage(m_context, "\r\n\tFailed to build SVF File for the JTAG-STAPL device.\r\n");
    ReportFailed();
    // The player's codes are positive; a builder fails with a negative one.
    return kRefused;
}
