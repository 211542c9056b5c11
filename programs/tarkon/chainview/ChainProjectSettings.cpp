// Project Settings and the process mode switch.
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace chainview {
namespace {

bool IsSerialMode(const std::string& mode)
{
    return mode == "SERIAL" || mode == "Slave SPI Interface Programming" || mode == "SSPI Flash Programming" ||
           mode == "SSPI2 Flash Programming" || mode == "I2C Interface Programming";
}

// The serial dialog's access text: the last JTAG chain's first serial or
// slave SPI device.
std::string SerialAccess(const XcfProject& project)
{
    std::string access;
    for (int c = 0; c < project.GetChainCount(); ++c) {
        const XcfChain* chain = project.GetChain(c);
        if (Text(chain->GetComm()) != "JTAG")
            continue;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            const std::string mode = Text(device->GetDeviceOption()->GetAccessMode());
            if (mode == "SERIAL") {
                access = "SERIAL";
                break;
            }
            if (mode == "Slave SPI Interface Programming" || mode == "SSPI Flash Programming" ||
                mode == "SSPI2 Flash Programming") {
                access = IsJuvo2Family(device->GetFamily()) ? "Juvo2 Slave SPI" : "Slave SPI";
                break;
            }
        }
    }
    return access;
}

} // namespace

void CMyListView::FillChainPicture(ProjectSettingsFields& fields) const
{
    if (m_pProject->GetChainCount() == 2) {
        fields.chainKind = 2;
        return;
    }
    const DeviceList* db = m_context.g_pDeviceList.get();
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        const XcfChain* chain = m_pProject->GetChain(c);
        if (Text(chain->GetComm()) == "ZEV") {
            fields.chainKind = 0;
            continue;
        }
        fields.chainKind = 1;
        fields.deviceCount = chain->GetDeviceCount();
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            fields.pelmorCount += Text(device->GetVendor()) == "Pelmor" ? 1 : 0;
        }
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            const DeviceInfo* info = db ? db->GetDeviceWithCodeName(device->GetName()) : nullptr;
            const std::string mode = Text(device->GetDeviceOption()->GetAccessMode());
            std::string access;
            if (info && Text(info->GetAccess()) == "JTAG/BYTEWIDE")
                access = "Byte-wide";
            else if (mode == "SERIAL" || mode == "JTAG")
                access = mode;
            else if (mode == "BURST")
                access = "JTAG";
            else if (mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT" ||
                     mode == "Slave SPI Interface Programming" || mode == "I2C Interface Programming" ||
                     mode == "SSPI Flash Programming" || mode == "SSPI2 Flash Programming")
                access = mode;
            if (!access.empty()) {
                fields.access = access;
                break;
            }
        }
    }
}

// Out of contention reduction the bypass records are the plain ones again.
void CMyListView::ResetBypassRecords()
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (IsBypassDevice(device, 6))
                continue;
            XcfDevBypass* bypass = device->GetByPass();
            const char* familyInstr = db ? db->GetBypassInstwfamilyName(device->GetFamily()) : nullptr;
            // The setters rewrite the text they are given: each gets its own copy.
            std::string instr = familyInstr && !IsBypassInst(device->GetOperation())
                                    ? std::string(familyInstr)
                                    : std::string(static_cast<std::size_t>(std::max(0, bypass->GetInstrLen())), '1');
            bypass->SetInstr(instr.data());
            const bool wide = IsZelmoPlusFamily(device->GetFamily()) != 0;
            bypass->SetBypassLen(wide ? 2 : 1);
            std::string value = wide ? "00" : "0";
            bypass->SetBypassVal(value.data());
        }
    }
}

void CMyListView::StoreProjectSettings(const ProjectSettingsFields& f)
{
    XcfProjectOption* o = m_pProject->GetOptions();
    m_strOperationOverride = f.operationOverride;
    o->SetOperationOverride(f.operationOverride.substr(0, 499).c_str());
    m_strComment = f.comment;
    m_pProject->SetComment(f.comment.substr(0, 499).c_str());
    m_strProgramMode = f.programMode;
    o->SetProgramMode(f.programMode.substr(0, 499).c_str());
    m_strProcessType = f.processType;
    o->SetProcessType(f.processType.substr(0, 499).c_str());
    m_strStartTAP = f.startTAP;
    o->SetStartTAP(f.startTAP.substr(0, 499).c_str());
    m_strEndTAP = f.endTAP;
    o->SetEndTAP(f.endTAP.substr(0, 499).c_str());
    m_bAvoidTLR = f.avoidTLR;
    o->SetAvoidTLR(f.avoidTLR);
    m_bContinueOnError = f.continueOnError;
    o->SetContinueOnError(f.continueOnError);
    m_bDisableCheckConfig = f.disableCheckConfig;
    o->SetDisableCheckConfig(f.disableCheckConfig);
    m_bSequentialEnable = f.sequentialEnable;
    o->SetSequentialEnableDisable(f.sequentialEnable);
    m_bVerifyUsercode = f.verifyUsercode;
    o->SetVerifyUsercode(f.verifyUsercode);
    m_bParityCheck = f.parityCheck != 0;
    o->SetParityCheck(f.parityCheck != 0 ? 1 : 0);
    m_state.g_wTCKDelay = static_cast<std::uint16_t>(f.tckDelay);
    o->SetTCKDelay(m_state.g_wTCKDelay);
    o->SetDeglitch(m_bDeglitch);
}

void CMyListView::OnProjectSettings(ProjectDialogs& dialogs)
{
    if (!CanProjectSettings())
        return;
    XcfProjectOption* o = m_pProject->GetOptions();
    m_strProgramMode = Text(o->GetProgramMode());
    if (IsSerialMode(m_strProgramMode)) {
        SerialModeFields serial;
        serial.comment = Text(m_pProject->GetComment());
        serial.tckDelay = o->GetTCKDelay();
        serial.continueOnError = o->IsContinueOnError();
        serial.access = SerialAccess(*m_pProject);
        if (!dialogs.SerialMode(serial))
            return;
        m_strComment = serial.comment;
        m_pProject->SetComment(serial.comment.substr(0, 499).c_str());
        m_state.g_wTCKDelay = static_cast<std::uint16_t>(serial.tckDelay);
        m_bContinueOnError = serial.continueOnError;
        o->SetContinueOnError(serial.continueOnError);
        o->SetTCKDelay(m_state.g_wTCKDelay);
        FinishChange(-1);
        return;
    }
    ProjectSettingsFields fields;
    fields.comment = Text(m_pProject->GetComment());
    fields.programMode = m_strProgramMode;
    fields.processType = Text(o->GetProcessType());
    fields.operationOverride = OperationOverrideName(Text(o->GetOperationOverride()));
    fields.startTAP = Text(o->GetStartTAP());
    fields.endTAP = Text(o->GetEndTAP());
    fields.avoidTLR = o->IsAvoidTLR();
    fields.continueOnError = o->IsContinueOnError();
    fields.disableCheckConfig = o->GetDisableCheckConfig();
    fields.sequentialEnable = o->GetSequentialEnableDisable();
    fields.verifyUsercode = o->GetVerifyUsercode();
    fields.tckDelay = o->GetTCKDelay();
    fields.deglitch = o->IsDeGlitch();
    fields.parityCheck = o->GetParityCheck() ? 1 : 0;
    delete m_pBackupProject;
    m_pBackupProject = !fields.deglitch || fields.sequentialEnable ? new XcfProject(m_pProject) : nullptr;
    FillChainPicture(fields);
    for (int p = 0; p < o->GetPinCount(); ++p)
        fields.pins.push_back({Text(o->GetPinName(p)), static_cast<int>(o->GetPinState(p))});
    if (!dialogs.ProjectSettings(fields))
        return;
    m_bDeglitch = fields.deglitch;
    if (!m_bDeglitch || fields.sequentialEnable) {
        if (m_pBackupProject) {
            // The replaced project's cached algorithm files go with it.
            ReleaseRunTimeData();
            delete m_pProject;
            m_pProject = new XcfProject(m_pBackupProject);
            delete m_pBackupProject;
            m_pBackupProject = nullptr;
        } else {
            ResetBypassRecords();
        }
    }
    if (fields.operationOverride == "No Override" && OperationOverrideName(m_strOperationOverride) != "No Override" &&
        m_pPreOverrideProject && AskYesNo("Do you want to reload the original setup?")) {
        ReleaseRunTimeData();
        delete m_pProject;
        m_pProject = new XcfProject(m_pPreOverrideProject);
    }
    // The chain from before an override serves until the override ends; the
    // next override starts from the chain as it then stands.
    if (fields.operationOverride == "No Override") {
        delete m_pPreOverrideProject;
        m_pPreOverrideProject = nullptr;
    }
    StoreProjectSettings(fields);
    FinishChange(-1);
}

void CMyListView::OnToggleProcessMode()
{
    if (!m_pProject)
        return;
    XcfProjectOption* o = m_pProject->GetOptions();
    m_strProgramMode = Text(o->GetProgramMode());
    m_bSequentialEnable = o->GetSequentialEnableDisable();
    m_bVerifyUsercode = o->GetVerifyUsercode();
    m_bParityCheck = o->GetParityCheck() != 0;
    if (m_strProgramMode == "TURBO" || m_strProgramMode == "SEQUENTIAL") {
        const bool toSequential = m_strProgramMode == "TURBO";
        m_strProgramMode = toSequential ? "SEQUENTIAL" : "TURBO";
        m_bVerifyUsercode = toSequential ? 0 : 1;
        m_bSequentialEnable = 0;
        m_bDeglitch = 1;
        o->SetProgramMode(m_strProgramMode.c_str());
        o->SetVerifyUsercode(m_bVerifyUsercode);
        o->SetSequentialEnableDisable(0);
        o->SetDeglitch(1);
    }
    FinishChange(-1);
}

} // namespace chainview
