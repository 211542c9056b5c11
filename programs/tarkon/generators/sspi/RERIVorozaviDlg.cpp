/*
 * Prepares and runs the generation of a slave-SPI file pair for a chain with one device.
 * OnInitDialog() sets the starting version, lets OnVersionChange() derive the data and compression
 * controls, and has CheckChain() decide whether generating is allowed. GenerateFiles() first
 * builds the pair through the base class, then for a table version has CSSPIBlockTable split the
 * algorithm file and rewrite both files. m_strVersion ties the steps together: it steers the
 * controls, the version byte handed to the runner and whether the split takes place.
 */
#include "programs/tarkon/generators/sspi/RERIVorozaviDlg.h"

#include "algorithm/SvpPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "base/ErrorHandler.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/generators/sspi/SSPIBlockTable.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/EmbeddedChainRules.h"
#include "rules/OperationRules.h"

namespace {

const tarkon::embedded::PairForm kSspiForm = {"SSPI Embedded", "SSPI", ".SEA", ".SED", true};

// Building a std::string from a null pointer is undefined, so null texts become empty ones here.
const char* Text(const char* s) { return s != nullptr ? s : ""; }

const rules::EmbeddedChainRules& SspiRules()
{
    static const rules::EmbeddedChainRules rules =
        rules::StandardEmbeddedRules("SSPI Embedded", "QOR", true, "Slave SPI Interface Programming",
                                     "SSPI Embedded only support Slave SPI Interface Programming mode.\r\n");
    return rules;
}

// Texts that refuse a protect-key operation with an old format.
const char* const kNoEncryption = "Encryption is not supported in this version.\r\n";

} // namespace

const char* const CRERIVorozaviDlg::kVersions[3] = {"SSPI V2.0", "SSPI V3.0", "SSPI V4.0"};

CRERIVorozaviDlg::CRERIVorozaviDlg(tarkon::ShellContext& context) : EmbeddedPairDialog(context, kSspiForm)
{
    m_strVersion = kVersions[2];
}

int CRERIVorozaviDlg::VersionNumber(const std::string& text)
{
    // Version 1.0 is spelled out because kVersions starts at V2.0: index 0 means format 2, so an
    // index is not a format number.
    if (text == "SSPI V1.0")
        return 1;
    if (text == "SSPI V2.0")
        return 2;
    if (text == "SSPI V3.0")
        return 3;
    return 4;
}

bool CRERIVorozaviDlg::IsTableVersion(const std::string& text)
{
    // The match is exact. For "SSPI V1.0" the result is false, and GenerateFiles() stops after
    // BuildEmbeddedFiles().
    return text == kVersions[0] || text == kVersions[1] || text == kVersions[2];
}

std::string CRERIVorozaviDlg::Operation() const
{
    // A missing project, chain or first device gives an empty operation instead of a null access.
    const XcfChain* chain = m_pProject ? m_pProject->GetChain(0) : nullptr;
    const XcfChainDev* device = chain ? chain->GetDevice(0) : nullptr;
    return device ? Text(device->GetOperation()) : "";
}

bool CRERIVorozaviDlg::OnInitDialog()
{
    m_strVersion = kVersions[2];
    if (!InitCommon())
        return false;
    OnVersionChange();
    m_bIncludeComments = false;
    m_bEmulationVisible = false;
    BCString message;
    if (!CheckChain(message)) {
        DisplayMessageBox(m_context, Text(message.c_str()));
        DisplayMessage(m_context, std::string(Text(message.c_str())) + "\r\n");
        return false;
    }
    return true;
}

void CRERIVorozaviDlg::OnVersionChange()
{
    const std::string operation = Operation();
    const bool protect = IsProtectInst(operation.c_str()) != 0;
    const std::string dataName = ChainBase() + "_DATA.SED";
    // A protect-key operation cannot stay on format 1.0 or 2.0: the selection jumps to V4.0, and
    // the early return leaves the data and compression controls as they were.
    if ((m_strVersion == "SSPI V1.0" || m_strVersion == kVersions[0]) && protect) {
        Both(kNoEncryption);
        m_strVersion = kVersions[2];
        return;
    }
    if (m_strVersion == "SSPI V1.0" && !m_bNeedsData) {
        m_bDataEnabled = false;
        m_strDataEdit.clear();
        m_bCompress = false;
        m_bCompressEnabled = false;
    } else {
        // The proposed name fills an empty field only, so a name already entered survives a change
        // of version.
        if (m_strDataEdit.empty())
            m_strDataEdit = dataName;
        m_bDataEnabled = true;
        if (m_bNeedsData) {
            m_bCompress = true;
        } else {
            m_bCompress = false;
            m_bCompressEnabled = false;
        }
    }
    // This comes last because the branch above may just have switched compression on, and a
    // protect-key operation must end with it off.
    if (protect)
        m_bCompress = false;
}

bool CRERIVorozaviDlg::CheckChain(BCString& message)
{
    // Both buttons go off first, so every early return leaves them disabled, including the one
    // that returns true because there is no project.
    m_bGenerateEnabled = false;
    m_bRunEnabled = false;
    if (!m_pProject)
        return true;
    if (m_context.g_pDeviceList == nullptr)
        return false;
    if (!rules::CheckEmbeddedChain(*m_pProject, *m_context.g_pDeviceList, SspiRules(), message))
        return false;
    m_bGenerateEnabled = true;
    m_bRunEnabled = true;
    return true;
}

bool CRERIVorozaviDlg::DataNameTaken() const { return m_bNeedsData || IsTableVersion(m_strVersion); }

int CRERIVorozaviDlg::GenerateFiles(const std::string& algoPath, const std::string& dataPath)
{
    const XcfChain* chain = m_pProject ? m_pProject->GetChain(0) : nullptr;
    if (chain == nullptr || chain->GetDeviceCount() != 1)
        return 0;
    XcfChainDev* device = chain->GetDevice(0);
    // The split below reads the algorithm file back from disk, so the pair has to be built first.
    int rc = BuildEmbeddedFiles(Text(device->GetFile()));
    if (rc < 0 || !IsTableVersion(m_strVersion))
        return rc;
    DeviceInfo* record = svfgen::FindRecord(m_context, device);
    if (record == nullptr)
        return rc;
    CSSPIBlockTable table;
    // The same two paths serve as input here and as output of WriteFiles(), which replaces the
    // pair just built.
    rc = table.SplitAlgorithmFile(algoPath.c_str(), dataPath.c_str(), static_cast<int>(record->GetFuseNumber()),
                                  record);
    if (rc >= 0)
        rc = table.WriteFiles(algoPath.c_str(), dataPath.c_str());
    return rc;
}

int CRERIVorozaviDlg::WriteEmbeddedFiles(const std::string& algorithmFile, const std::string& operation,
                                         const std::string& partNumber, const std::string& dataFile)
{
    const std::string version = m_strVersion.empty() ? kVersions[2] : m_strVersion;
    // The format number travels in the first byte: "SSPI V3.0" gives {3, 0, 0}.
    const unsigned char bytes[3] = {static_cast<unsigned char>(VersionNumber(version)), 0, 0};
    SvpRunner runner;
    SvpPort port;
    runner.SetSvpPort(&port);
    int rc = runner.Initialize(m_context.g_strStartDir.c_str());
    if (rc >= 0)
        rc = LoadWithoutCable(runner, algorithmFile);
    if (rc >= 0) {
        // The runner gets a raw pointer; m_pSvpData remains the owner.
        runner.SetExternalSVPData(m_pSvpData.get());
        const bool compress = m_bNeedsData && m_bCompress;
        const bool comments = m_bNeedsData && m_bIncludeComments;
        const std::string header = HeaderText(operation, partNumber, dataFile);
        rc = runner.WriteSSPITKE(1, true, m_algoPath.c_str(), m_dataPath.empty() ? nullptr : m_dataPath.c_str(),
                                 header.c_str(), comments, compress, bytes);
        // Without both files open the algorithm would drive the cable.
        if (rc >= 0 && port.IsWriteSSPITKE()) {
            // Group index 1 applies to this one run and is put back to 0 whatever Execute()
            // returns.
            runner.SetOperationGroupIndex(1);
            rc = runner.Execute(operation.c_str());
            runner.SetOperationGroupIndex(0);
        } else if (rc >= 0) {
            rc = kRefused;
        }
        // The first argument 0 pairs with the 1 of the opening call. This is reached after a
        // failed or refused run too, and its own error counts only when nothing failed earlier, so
        // the first cause is the one reported.
        const int closed = runner.WriteSSPITKE(0, false, nullptr, nullptr, nullptr, false, false, nullptr);
        if (rc >= 0 && closed < 0)
            rc = closed;
    }
    if (rc < 0)
        ReportProcessorFailure(runner, "");
    return rc;
}

int CRERIVorozaviDlg::OnEmulation()
{
    return Emulate(m_context.g_strStartDir + "/RERIVorozavi/Version4/rezara_sim", 2);
}
