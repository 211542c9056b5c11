#include <memory>

#include "algorithm/SvpReader.h"
#include "base/JtagLengths.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/DevicePrep.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using svfgen::Empty;
using svfgen::Equal;
using svfgen::Str;

namespace {

bool Skipped(const XcfChain* chain)
{
    return chain == nullptr || Equal(chain->GetComm(), "ZEV");
}

// Every device but the pseudo devices gets the standard bypass: all ones
// for its instruction, one "0" data bit.
void StandardBypass(XcfProject& project)
{
    for (int c = 0; c < project.GetChainCount(); ++c) {
        XcfChain* chain = project.GetChain(c);
        if (Skipped(chain))
            continue;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (IsBypassDevice(device, 6))
                continue;
            XcfDevBypass* bypass = device->GetByPass();
            const int length = bypass->GetInstrLen();
            std::string ones(bkit::IsInstructionLength(length) ? static_cast<std::size_t>(length) : 0, '1');
            std::string zero = "0";
            bypass->SetInstrLen(length);
            bypass->SetInstr(ones.data());
            bypass->SetBypassLen(1);
            bypass->SetBypassVal(zero.data());
        }
    }
}

} // namespace

int CGenerateSVFDlg::BuildKordelUsercodeSVF(const char* svfFile, XcfProject* project)
{
    std::unique_ptr<XcfProject> owned(project);
    if (!owned)
        return 0;
    StandardBypass(*owned);
    for (int c = 0; c < owned->GetChainCount(); ++c) {
        XcfChain* chain = owned->GetChain(c);
        if (Skipped(chain))
            continue;
        m_bSequentialEnableDisable = owned->GetOptions()->GetSequentialEnableDisable();
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr &&
                device->GetFPGALoader()->GetCPLDDeviceInfo() != nullptr)
                device = device->GetFPGALoader()->GetCPLDDeviceInfo();
            if (IsBypassDevice(device, 6))
                continue;
            DeviceInfo* record = svfgen::FindRecord(m_context, device);
            if (record == nullptr)
                continue;
            const int rc = KordelUsercodeDevice(svfFile, *owned, c, d, device, record);
            if (rc < 0)
                return rc;
        }
    }
    return 0;
}

int CGenerateSVFDlg::KordelUsercodeDevice(const char* svfFile, XcfProject& project, int chainIndex, int index,
                                          XcfChainDev* device, DeviceInfo* record)
{
    const char* op = device->GetOperation();
    const bool verify = IsVerifyOnlyInst(op) != 0;
    if (!(IsReadandSaveInst(op) || verify) || !Equal(device->GetVendor(), "Pelmor") ||
        !Equal(record->GetAlgTemplate(), "KORDEL4.svp")) {
        RestoreRecord(record);
        return 0;
    }
    DevicePrep prep;
    prep.chain = project.GetChain(chainIndex);
    prep.chainIndex = chainIndex;
    prep.deviceIndex = index;
    prep.device = device;
    prep.record = record;
    prep.operation = op;
    prep.dataFile = Str(device->GetFile());
    prep.sequential = true;
    prep.algorithmFile = TempPath(svfgen::DeviceFileStem(device, record) + std::to_string(index) + "$.svp");
    // A device that cannot be prepared is passed over.
    if (GetHeaderTrailerInfo(&project, chainIndex, index, prep.frame) == 0)
        return 0;
    prep.templatePath = svfgen::FindTemplate(m_context, Str(record->GetAlgTemplate()));
    if (prep.templatePath.empty())
        return 0;
    m_pSvpReader = std::make_unique<SvpReader>();
    prep.keyword = svfgen::BoundaryScanKeyword(device, false, false);
    if (IsBurstInst(op))
        record->SetAddressLength(1);
    else
        record->RestoreDeviceBackupValue();
    if (!svfgen::ReadsIntoUnwrittenFile(op, prep.dataFile) &&
        LoadDeviceDataFile(m_context, prep.dataFile, record, device) < 0)
        return 0;
    if (WriteAlgorithmFile(prep, true) < 0)
        return 0;
    m_pSvpData.reset();
    if (verify) {
        // Always read afresh: a copy the device holds may come from a step
        // that never applied the USERCODE option (the load above is one), and
        // the check would then expect the data file's USERCODE.
        int rc = ReadDataFile(prep.dataFile, record, 1, device->GetPackage(), device);
        if (rc >= 0)
            rc = ApplyUsercode(prep);
        if (rc >= 0)
            device->SetSvpDataStream(m_pSvpData.get());
        if (rc < 0) {
            svfgen::RemoveFile(prep.algorithmFile);
            return 0;
        }
    }
    const std::string checksum = Empty(device->GetJedecChecksum()) ? "XXXX" : device->GetJedecChecksum();
    const int rc = WriteDeviceSVF(prep.algorithmFile, verify ? "PreVerify USERCODE" : "Read and Save USERCODE",
                                  Str(device->GetPON()), prep.dataFile, checksum, svfFile, 1, m_bDeGlitch, 1, "");
    svfgen::RemoveFile(prep.algorithmFile);
    if (rc < 0) {
        ReportFailed();
        return rc;
    }
    RestoreRecord(record);
    return 0;
}
