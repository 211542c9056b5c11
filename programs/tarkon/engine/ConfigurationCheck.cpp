#include "programs/tarkon/engine/ConfigurationCheck.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "base/Blanks.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/OperationRules.h"

namespace engine {

namespace {

constexpr const char* kStatusColumn = "Status";
constexpr int kCurrentVersionMajor = 14;
constexpr const char* kUnsuccessfulDiagnostic =
    "\r\nCheck configuration setup: Unsuccessful.\r\n(use diagnostic for more details).\r\n";

std::string Text(const char* text)
{
    return text ? text : "";
}

bool IsBypassOperation(const XcfChainDev* device)
{
    return device && IsBypassInst(device->GetOperation()) != 0;
}

// The number before the version text's first "."; a text without one reads 0.
int VersionMajor(const std::string& version)
{
    const std::size_t dot = version.find('.');
    if (dot == std::string::npos)
        return 0;
    const std::string head(bkit::TrimSpace(std::string_view(version).substr(0, dot)));
    return head.empty() ? 0 : std::atoi(head.c_str());
}

} // namespace

const CheckTexts& TextsOf(const ChainEngine& engine)
{
    static const CheckTexts tarkonTexts;
    return engine.m_checkTexts ? *engine.m_checkTexts : tarkonTexts;
}

ConfigurationCheck::ConfigurationCheck(ChainEngine& engine)
    : m_engine(engine), m_context(engine.m_context), m_view(engine.m_view), m_project(engine.m_view.m_pProject)
{
}

std::string ConfigurationCheck::DeviceText(const XcfChainDev* device, const std::string& text)
{
    return "\r\nDevice" + std::to_string(device->GetPos()) + " " + Text(device->GetName()) + ": " + text;
}

int ConfigurationCheck::Row(int chainIndex, int deviceIndex) const
{
    return m_engine.StatusRow(chainIndex, deviceIndex);
}

// Status cells are the window's: the command line writes none.
void ConfigurationCheck::Mark(int row, const char* text, int image)
{
    if (m_engine.InWindowMode())
        m_engine.Mark(row, text, image);
}

void ConfigurationCheck::MarkChain(int chainIndex, const char* text, int image)
{
    const XcfChain* chain = m_project->GetChain(chainIndex);
    for (int d = 0; chain && d < chain->GetDeviceCount(); ++d) {
        if (IsBypassOperation(chain->GetDevice(d)))
            Mark(Row(chainIndex, d), "N/A", chainview::kImageNone);
        else
            Mark(Row(chainIndex, d), text, image);
    }
}

void ConfigurationCheck::MarkAll(const char* text, int image)
{
    for (int c = 0; c < m_project->GetChainCount(); ++c)
        MarkChain(c, text, image);
}

DeviceInfo* ConfigurationCheck::Record(const XcfChainDev* device) const
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    return db && device ? db->GetDeviceWithCodeName(device->GetName()) : nullptr;
}

bool ConfigurationCheck::CableIs(const char* type) const
{
    return m_view.m_strCableType == type;
}

int ConfigurationCheck::Fail(const Subject& s, const std::string& message, Output output, Closing closing,
                             bool naForBypass)
{
    if (output != Output::None && !message.empty())
        tarkon::NoteRunEnding(m_context, message);
    switch (output) {
    case Output::None:
        break;
    case Output::Log:
        DisplayMessage(m_context, message);
        break;
    case Output::BoxAndLog:
        DisplayMessageBox(m_context, message);
        DisplayMessage(m_context, message);
        break;
    case Output::LogThenBox:
        DisplayMessage(m_context, message);
        DisplayMessageBox(m_context, message);
        break;
    }
    if (closing == Closing::Unsuccessful)
        DisplayMessage(m_context, TextsOf(m_engine).unsuccessful);
    else if (closing == Closing::Diagnostic)
        DisplayMessage(m_context, kUnsuccessfulDiagnostic);
    else if (closing == Closing::KeyRule)
        DisplayMessage(m_context, TextsOf(m_engine).keyClosing);
    else if (closing == Closing::DiagnosticBoxAndLog) {
        DisplayMessageBox(m_context, kUnsuccessfulDiagnostic);
        DisplayMessage(m_context, kUnsuccessfulDiagnostic);
    }
    m_engine.m_cableRun.g_nRunStatus = kCheckFailed;
    if (s.row == kNoRow)
        return 0;
    if (naForBypass && IsBypassOperation(s.device))
        Mark(s.row, "N/A", chainview::kImageNone);
    else
        Mark(s.row, "FAIL", chainview::kImageFail);
    return 0;
}

bool ConfigurationCheck::InitCable()
{
    m_lastResult = dialogs::InitCable(m_context, m_view, m_engine.m_cableRun);
    // Continue-on-error goes on past a cable that failed its checks, not past
    // one another program holds (the user's stop in the wait among them).
    if (m_lastResult > 0 || (m_view.m_bContinueOnError && !m_engine.m_cableRun.cableHeld))
        return true;
    MarkAll("FAIL", chainview::kImageFail);
    fnDisableNTDriver();
    return false;
}

int ConfigurationCheck::Run()
{
    if (m_project == nullptr)
        return 0;
    m_view.m_strStartDir = m_context.g_strStartDir;
    m_view.m_strWorkDir = m_context.g_strWorkingDir;
    dialogs::CableRunState& cable = m_engine.m_cableRun;
    cable.tckDelay = m_engine.m_run.tckDelay;
    const bool cableFirst = !m_engine.m_cableAfterDeviceSteps;
    if (cableFirst) {
        if (!InitCable())
            return 0;
    } else {
        // The steps read the cable type alone.
        m_view.m_strCableType = dialogs::ReadCableSetting(m_context);
    }
    DisplayMessage(m_context, "\r\nCheck configuration setup: Start.\r\n");
    m_lowVoltageWarned = false;

    for (int c = 0; c < m_project->GetChainCount(); ++c) {
        XcfChain* chain = m_project->GetChain(c);
        MarkChain(c, "N/A", chainview::kImageNone);
        for (int d = 0; chain && d < chain->GetDeviceCount(); ++d) {
            Subject s;
            s.chain = chain;
            s.device = chain->GetDevice(d);
            s.row = Row(c, d);
            if (!DeviceRules(s))
                return 0;
        }
    }

    if (!cableFirst && (!m_engine.m_cableAfterDeviceSteps() || !InitCable()))
        return 0;
    if (m_engine.m_beforeBoardCheck)
        m_engine.m_beforeBoardCheck();
    XcfProjectOption* options = m_project->GetOptions();
    const bool verify = !options->IsDisableCheckConfig();
    if (verify && !VerifyChains())
        return 0;
    if (m_lastResult >= 0)
        m_view.m_strProgramMode = Text(options->GetProgramMode());
    DisplayMessage(m_context,
                   verify ? "\r\nCheck configuration setup: Successful.\r\n" : TextsOf(m_engine).successUnverified);
    m_view.RefreshView(m_view.m_strXcfFile, m_project);
    MarkAll("PASS", chainview::kImagePass);

    if (m_engine.m_oldVersionWarning && VersionMajor(Text(m_project->GetVersion())) < kCurrentVersionMajor) {
        DisplayMessage(m_context, "\r\nWarning: You're using an old version XCF file.\r\nPlease click the save button "
                                  "to convert to a new XCF format.\r\n");
        m_project->SetVersion(tarkon::kProgramVersion);
        m_view.GetDocument().SetModifiedFlag(true);
    }
    cable.g_nRunStatus = kRunSucceeded;
    return 1;
}

} // namespace engine

int ChainEngine::CheckConfiguration()
{
    engine::ConfigurationCheck check(*this);
    return check.Run();
}

void ChainEngine::OnCheckConfiguration()
{
    {
        cablelink::CableRun hold;
        CheckConfiguration();
    }
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
}

void ChainEngine::SetCommandLineKeys(std::string encryptionKey, std::string protectKey)
{
    m_commandLineKey = std::move(encryptionKey);
    m_commandLineProtectKey = std::move(protectKey);
}
