/*
 * Sets up the engine and keeps its fuse data tied to the device it belongs to. Two device pointers
 * go with the data: whose file it came from and whose key the engine wrote into it. They are
 * compared as identities before a device runs, so that a key cannot pass from one device to the
 * next.
 */
#include "programs/tarkon/engine/ChainEngine.h"

#include "algorithm/runner/TurboProject.h"

#include <utility>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/StopwatchCalibration.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

ChainEngine::ChainEngine(tarkon::ShellContext& context, chainview::CMyListView& view, engine::KeyDialogs* dialogs)
    : m_context(context), m_view(view), m_dialogs(dialogs ? dialogs : &m_console)
{
    CStopwatchCalibration::Calibrate(m_context.g_TimerRegistry);
}

// Defined here because the fuse data's type is complete in this file, as its unique_ptr needs for
// deletion.
ChainEngine::~ChainEngine() = default;

// The command line shows no dialog, whatever dialogs the engine was given.
engine::KeyDialogs& ChainEngine::Dialogs()
{
    return m_context.g_bCommandLineMode ? m_console : *m_dialogs;
}

bool ChainEngine::InWindowMode() const
{
    return !m_context.g_bCommandLineMode && m_context.ui != nullptr;
}

void ChainEngine::SetFuseData(std::unique_ptr<SvpData> data, const XcfChainDev* device)
{
    m_pFuseData = std::move(data);
    m_fuseDataDevice = device;
    m_keyFieldDevice = nullptr;
}

SvpData& ChainEngine::EnsureFuseData(const XcfChainDev* device)
{
    // Existing data is returned as it is, still recorded under its earlier device.
    if (!m_pFuseData) {
        m_pFuseData = std::make_unique<SvpData>();
        m_fuseDataDevice = device;
        m_keyFieldDevice = nullptr;
    }
    return *m_pFuseData;
}

// A set left by an earlier device may hold that device's key; it never
// reaches this device's algorithm.
void ChainEngine::DropForeignSecurityKey(const XcfChainDev* device)
{
    if (!m_pFuseData)
        return;
    // The key stays in two cases: the data came from this device's file and the engine wrote no
    // key into it, or the engine wrote this device's key.
    const bool fromOwnFile = m_fuseDataDevice == device && m_keyFieldDevice == nullptr;
    if (!fromOwnFile && m_keyFieldDevice != device) {
        m_pFuseData->DeleteDataField("SecurityKey");
        m_keyFieldDevice = nullptr;
    }
}
