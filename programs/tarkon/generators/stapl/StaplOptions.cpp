/*
 * Turns the window's choices into the state a STAPL build reads: each box keeps its tick in
 * m_boxes and a matching 0-or-1 flag beside it. Choosing a chain mode sets the build mode, resets
 * the verify skip, drops the device fields and then renames the output. BuildForMode reads that
 * mode, the output name and the device number to pick the builder.
 */
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/generators/stapl/GenerateSTAPL.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SourceChain.h"
#include "programs/tarkon/svf/SvfSupport.h"

void CGenerateSTAPLDlg::OnTurnOffACACompression()
{
    // The box and the flag run opposite ways: a tick (acaOff true) gives m_bACA 0.
    m_boxes.acaOff = !m_boxes.acaOff;
    m_bACA = m_boxes.acaOff ? 0 : 1;
}

void CGenerateSTAPLDlg::OnTurnOnPrintStatements()
{
    m_boxes.print = !m_boxes.print;
    m_bPrint = m_boxes.print ? 1 : 0;
}

void CGenerateSTAPLDlg::OnSkipVerify()
{
    if (!m_boxes.skipVerifyEnabled)
        return;
    m_boxes.skipVerify = !m_boxes.skipVerify;
    m_bSkipVerify = m_boxes.skipVerify ? 1 : 0;
}

void CGenerateSTAPLDlg::ClearDevice()
{
    // The device number set back to 0 is a change of the number: the file
    // Run and Debug would take is not this chain's until it is built again.
    m_bRunEnabled = false;
    m_bDebugShown = false;
    m_bDeviceEnabled = false;
    m_nDeviceNumber = 0;
    m_strDataFile.clear();
    m_strDeviceName.clear();
    m_strDeviceCount.clear();
    m_strDeviceOperation.clear();
}

void CGenerateSTAPLDlg::OnSequentialChain()
{
    // The mode is set first because UpdateOutputFileName branches on it.
    m_nBuildMode = kModeSequential;
    m_boxes.skipVerify = false;
    m_boxes.skipVerifyEnabled = true;
    m_bSkipVerify = 0;
    ClearDevice();
    UpdateOutputFileName();
}

void CGenerateSTAPLDlg::OnTurboChain()
{
    m_nBuildMode = kModeTurbo;
    m_boxes.skipVerify = false;
    // Turbo greys the box as well as clearing it, so OnSkipVerify returns early until a sequential
    // chain is chosen.
    m_boxes.skipVerifyEnabled = false;
    m_bSkipVerify = 0;
    ClearDevice();
    UpdateOutputFileName();
}

void CGenerateSTAPLDlg::SelectChainMode()
{
    const char* mode = m_pProject ? m_pProject->GetOptions()->GetProgramMode() : nullptr;
    if (svfgen::Equal(mode, "TURBO"))
        OnTurboChain();
    else
        OnSequentialChain();
}

void CGenerateSTAPLDlg::UpdateOutputFileName()
{
    // The names keep the case they were typed in; the last extension goes.
    if (m_nBuildMode == kModeDevice || m_nBuildMode == kModeFullDevice) {
        m_strOutputName = m_strDataFile.empty() ? "" : svfgen::ReplaceExtension(m_strDataFile, ".stp");
        return;
    }
    // With no chain file the previous output name stays.
    if (!m_strXcfFile.empty())
        m_strOutputName = svfgen::ReplaceExtension(m_strXcfFile, ".stp", {".xcf"});
}

int CGenerateSTAPLDlg::BuildForMode(unsigned char showResult)
{
    const char* path = m_strOutputName.c_str();
    switch (m_nBuildMode) {
    case kModeSequential: return BuildSequentialChainSTAPL(path, showResult);
    case kModeTurbo: return BuildTurboChainSTAPL(path, showResult);
    default:
        if (m_nDeviceNumber < 1) {
            DisplayMessageBox(m_context, "Please Enter the correct chain index.\r\n");
            return kStaplFailed;
        }
        // The form counts devices from 1 and the builder from 0: device 3 is passed as index 2.
        return BuildSingleSTAPL(path, m_nDeviceNumber - 1, showResult);
    }
}

void CGenerateSTAPLDlg::OnClose()
{
    DeleteTempFiles();
}
