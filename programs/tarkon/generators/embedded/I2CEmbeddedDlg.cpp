#include "programs/tarkon/generators/embedded/I2CEmbeddedDlg.h"

#include "algorithm/SvpPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/CharFileUtil.h"
#include "rules/ConverterRunner.h"
#include "rules/EmbeddedChainRules.h"
#include "rules/OperationRules.h"

namespace {

const tarkon::embedded::PairForm kI2cForm = {"I2C Embedded", "I2C", ".IEA", ".IED", false};

const char* Text(const char* s) { return s != nullptr ? s : ""; }

const rules::EmbeddedChainRules& I2cRules()
{
    static const rules::EmbeddedChainRules rules =
        rules::StandardEmbeddedRules("I2C Embedded", "ZEV", true, "I2C Interface Programming",
                                     "I2C Embedded only support I2C Interface Programming mode.\r\n");
    return rules;
}

} // namespace

CI2CEmbeddedDlg::CI2CEmbeddedDlg(tarkon::ShellContext& context) : EmbeddedPairDialog(context, kI2cForm)
{
    m_strVersion = kVersion;
}

bool CI2CEmbeddedDlg::OnInitDialog()
{
    m_strVersion = kVersion;
    if (!InitCommon()) {
        // A chain file that cannot be read gives nothing to generate.
        m_bGenerateEnabled = false;
        m_bRunEnabled = false;
        return false;
    }
    // Every operation is written with its data file.
    if (m_pProject)
        m_bNeedsData = true;
    m_bCompress = m_bCompressEnabled;
    m_bGenerateHex = false;
    m_bIncludeComments = false;
    m_bCommentsEnabled = true;
    OnVersionChange();
    m_bEmulationVisible = false;
    BCString message;
    if (!CheckChainRules(message)) {
        DisplayMessageBox(m_context, Text(message.c_str()));
        DisplayMessage(m_context, std::string(Text(message.c_str())) + "\r\n");
        return false;
    }
    return true;
}

void CI2CEmbeddedDlg::OnVersionChange()
{
    if (m_strDataEdit.empty())
        m_strDataEdit = ChainBase() + "_DATA.IED";
    m_bDataEnabled = true;
    if (m_bNeedsData) {
        m_bCompress = true;
    } else {
        m_bCompress = false;
        m_bCompressEnabled = false;
    }
    const XcfChain* chain = m_pProject ? m_pProject->GetChain(0) : nullptr;
    const XcfChainDev* device = chain ? chain->GetDevice(0) : nullptr;
    if (device != nullptr && IsProtectInst(Text(device->GetOperation())))
        m_bCompress = false;
}

bool CI2CEmbeddedDlg::CheckChainRules(BCString& message)
{
    m_bGenerateEnabled = false;
    m_bRunEnabled = false;
    if (!m_pProject)
        return true;
    if (m_context.g_pDeviceList == nullptr ||
        !rules::CheckEmbeddedChain(*m_pProject, *m_context.g_pDeviceList, I2cRules(), message))
        return false;
    m_bGenerateEnabled = true;
    m_bRunEnabled = true;
    return true;
}

bool CI2CEmbeddedDlg::DataNameTaken() const { return m_bNeedsData || m_strVersion == kVersion || m_strVersion.empty(); }

bool CI2CEmbeddedDlg::AcceptVersion()
{
    if (m_strVersion.empty() || m_strVersion == kVersion)
        return true;
    // Only the one version has a writer; any other would leave the
    // algorithm driving the cable.
    Both("I2C Embedded does not support the version " + m_strVersion + ".\r\n");
    return false;
}

int CI2CEmbeddedDlg::GenerateFiles(const std::string&, const std::string&)
{
    const XcfChain* chain = m_pProject ? m_pProject->GetChain(0) : nullptr;
    if (chain == nullptr || chain->GetDeviceCount() != 1)
        return 0;
    return BuildEmbeddedFiles(Text(chain->GetDevice(0)->GetFile()));
}

int CI2CEmbeddedDlg::WriteEmbeddedFiles(const std::string& algorithmFile, const std::string& operation,
                                        const std::string& partNumber, const std::string& dataFile)
{
    SvpRunner runner;
    SvpPort port;
    runner.SetSvpPort(&port);
    int rc = runner.Initialize(m_context.g_strStartDir.c_str());
    if (rc >= 0)
        rc = LoadWithoutCable(runner, algorithmFile);
    if (rc >= 0) {
        runner.SetExternalSVPData(m_pSvpData.get());
        const std::string header = HeaderText(operation, partNumber, dataFile);
        if (m_strVersion.empty() || m_strVersion == kVersion)
            rc = runner.WriteI2CTKE(1, true, m_algoPath.c_str(), m_dataPath.c_str(), header.c_str(),
                                    m_bIncludeComments, m_bCompress, "_I2C1.0");
        // Without both files open the algorithm would drive the cable.
        if (rc >= 0 && port.IsWriteI2CTKE()) {
            runner.SetOperationGroupIndex(1);
            rc = runner.Execute(operation.c_str());
            runner.SetOperationGroupIndex(0);
        } else if (rc >= 0) {
            rc = kRefused;
        }
        const int closed = runner.WriteI2CTKE(0, false, nullptr, nullptr, nullptr, false, false, nullptr);
        if (rc >= 0 && closed < 0)
            rc = closed;
    }
    if (rc < 0)
        ReportProcessorFailure(runner, "");
    return rc;
}

std::string CI2CEmbeddedDlg::Programmer() const { return m_context.g_strStartDir + "/I2CEmbedded/Version1/i2c_sim"; }

std::vector<std::string> CI2CEmbeddedDlg::RunArguments(const std::string& algo, const std::string& data,
                                                      const std::string& port)
{
    std::vector<std::string> args = {algo};
    if (!data.empty())
        args.push_back(data);
    const bool ezusb = port.find("EzUSB-") != std::string::npos && port != "EzUSB-0";
    if (ezusb || port.find("FTUSB-") != std::string::npos) {
        args.push_back("-pa");
        args.push_back(port);
    }
    return args;
}

int CI2CEmbeddedDlg::OnRun()
{
    const std::string algo = svfgen::Trim(m_strAlgoEdit);
    const std::string data = svfgen::Trim(m_strDataEdit);
    const std::string cable = tarkon::ReadSetting(m_context, "Port and Cable Setting", "Cable");
    if (cable != "USB2") {
        Both("Only USB2 Cable support I2C Programming.\r\n" + m_context.g_strStartDir);
        return kRefused;
    }
    const std::string programmer = Programmer();
    if (!IsFileReadable(programmer.c_str())) {
        Both("Failed to locate the executable\r\n" + programmer);
        return kRefused;
    }
    if (!IsFileReadable(algo.c_str())) {
        Both("Failed to locate the algorithm file\r\n" + algo + "\r\n");
        return kRefused;
    }
    if (!data.empty() && !IsFileReadable(data.c_str())) {
        Both("Failed to locate the data file\r\n" + data);
        return kRefused;
    }
    const std::vector<std::string> args =
        RunArguments(algo, data, tarkon::ReadSetting(m_context, "Port and Cable Setting", "Port"));
    // The programmer opens the USB cable itself, which it cannot while it
    // is held here.
    FreeCable();
    std::string line = programmer;
    for (const std::string& a : args)
        line += " " + a;
    DisplayMessage(m_context, line + "\r\n");
    const rules::ProcessResult run = rules::RunProcess(programmer, args, m_context.g_strWorkingDir);
    if (!run.started) {
        Both("Failed to start the executable\r\n" + programmer + "\r\n");
        return kRefused;
    }
    if (!run.exited || run.exitCode != 0) {
        Both("\r\n" + programmer + " ended with " +
             (run.exited ? "exit code " + std::to_string(run.exitCode) : "signal " + std::to_string(run.signal)) +
             ".\r\n");
        return kRefused;
    }
    DisplayMessage(m_context, "\r\n" + programmer + " ended with exit code 0.\r\n");
    return 0;
}

int CI2CEmbeddedDlg::OnEmulation()
{
    return Emulate(Programmer(), 0);
}
