// Two handlers of the chain window that belong to the engine: the
// "Generate STAPL File..." command with its enable rule, and the tick of
// the cable-connection monitor.

#include <memory>
#include <string>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"

using engine::Text;

bool engine::CanGenerateStapl(const DeviceList* database, const XcfProject* project)
{
    if (project == nullptr)
        return false;
    // One flag over the whole project: the last chain decides, and a chain
    // starts from what the one before it left.
    bool capable = false;
    bool enabled = false;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        const XcfChain* chain = project->GetChain(c);
        if (chain == nullptr)
            continue;
        if (Text(chain->GetComm()) == "ZEV") {
            enabled = false;
            continue;
        }
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            const FamilyList* family = database != nullptr ? database->GetFamily(device->GetFamily()) : nullptr;
            if (family != nullptr && family->IsSTAPLSupport())
                capable = true;
            const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
            if (access == "Slave SPI Interface Programming" || access == "I2C Interface Programming")
                capable = false;
        }
        enabled = capable;
    }
    return enabled;
}

bool ChainEngine::OnUpdateGenerateSTAPLFile() const
{
    return engine::CanGenerateStapl(m_context.g_pDeviceList.get(), m_view.m_pProject);
}

void ChainEngine::OnGenerateSTAPLFile()
{
    std::unique_ptr<XcfProject> copy;
    if (m_view.m_pProject != nullptr) {
        copy = std::make_unique<XcfProject>(m_view.m_pProject);
        if (!m_view.AskSaveBeforeGenerating())
            return;
    }
    if (m_context.ui != nullptr)
        m_context.ui->RunGenerateStaplDialog(copy.get(), m_view.m_strXcfFile);
}

bool ChainEngine::OnTimer()
{
    if (m_view.m_pProject == nullptr || !m_cableRun.g_bMonitorConnection || !m_cableRun.m_bMonitorArmed)
        return false;
    int present = 0;
    {
        // A tick waits its turn for the cable like any run, and shows no
        // box or status line: its messages reach the log file only.
        cablelink::CableRun hold;
        tarkon::ShellUi* windows = m_context.ui;
        tarkon::RecordingShellUi silent;
        silent.hasChainWindow = false;
        if (windows != nullptr)
            m_context.ui = &silent;
        present = dialogs::InitCable(m_context, m_view, m_cableRun);
        m_context.ui = windows;
    }
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    if (present > 0)
        return false;
    m_cableRun.m_bMonitorArmed = false;
    XcfProject* project = m_view.m_pProject;
    for (int c = 0; c < project->GetChainCount(); ++c) {
        const XcfChain* chain = project->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d)
            Mark(StatusRow(c, d), "N/A", chainview::kImageStatusReset);
    }
    return true;
}
