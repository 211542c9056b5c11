#include "cable/CableLink.h"
#include "base/JtagLengths.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using svfgen::Str;

namespace {

// The standard bypass of a device for the IEEE 1532 chain: the family's
// bypass instruction from the database, else all ones.
void NormaliseBypass(tarkon::ShellContext& context, XcfChainDev* device)
{
    XcfDevBypass* bypass = device->GetByPass();
    const int length = bypass->GetInstrLen();
    const char* family = device->GetFamily();
    char* instruction = context.g_pDeviceList ? context.g_pDeviceList->GetBypassInstwfamilyName(family) : nullptr;
    std::string bits;
    std::string value = "0";
    if (instruction != nullptr) {
        bits = instruction;
        if (IsZelmoPlusFamily(family))
            value = "00";
    } else {
        // A length no device has builds nothing; the generation refuses it.
        bits.assign(bkit::IsInstructionLength(length) ? static_cast<std::size_t>(length) : 0, '1');
    }
    bypass->SetInstrLen(length);
    bypass->SetInstr(bits.data());
    bypass->SetBypassLen(static_cast<int>(value.size()));
    bypass->SetBypassVal(value.data());
}

// An IEEE 1532 device in bypass without its BSDL file is known by its
// bypass record alone: it has no IEEE 1532 work, and the model passes it by
// as a device that only bypasses.
bool HasIscWork(const XcfChainDev* device)
{
    if (!svfgen::IsIscChainDevice(device) || svfgen::Equal(device->GetName(), "JTAG-NOP"))
        return false;
    const char* bsdl = device->GetBSDLFile();
    return !IsBypassInst(device->GetOperation()) || (bsdl != nullptr && *bsdl != '\0');
}

} // namespace

namespace svfgen {

std::unique_ptr<IscChain> BuildIscChainModel(tarkon::ShellContext& context, const XcfProject* project)
{
    if (project == nullptr)
        return nullptr;
    // A chain without IEEE 1532 work builds no model: known from the names
    // and families alone, before the project is copied to build one.
    const XcfChain* chain = project->GetChainCount() > 0 ? project->GetChain(0) : nullptr;
    bool work = false;
    for (int i = 0; chain != nullptr && !work && i < chain->GetDeviceCount(); ++i) {
        const XcfChainDev* device = chain->GetDevice(i);
        work = HasIscWork(device);
    }
    if (!work)
        return nullptr;
    XcfProject copy(project);
    for (int c = 0; c < copy.GetChainCount(); ++c) {
        XcfChain* chain = copy.GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            XcfChainDev* device = chain->GetDevice(d);
            if (!IsBypassDevice(device, 6))
                NormaliseBypass(context, device);
        }
    }
    auto model = std::make_unique<IscChain>(&copy);
    // The devices without IEEE 1532 work only bypass in this chain.
    XcfChain* first = copy.GetChainCount() > 0 ? copy.GetChain(0) : nullptr;
    for (int i = 0; first != nullptr && i < model->GetDeviceCount() && i < first->GetDeviceCount(); ++i) {
        IscDeviceInfo* info = model->GetDevice(i);
        if (info != nullptr && !HasIscWork(first->GetDevice(i)))
            info->SetDeviceName("JTAG-NOP");
    }
    int bypassed = 0;
    for (int i = 0; i < model->GetDeviceCount(); ++i) {
        IscDeviceInfo* info = model->GetDevice(i);
        if (info != nullptr && Equal(info->GetDeviceName(), "JTAG-NOP"))
            ++bypassed;
    }
    if (bypassed == model->GetDeviceCount())
        return nullptr;
    return model;
}

} // namespace svfgen

void CGenerateSVFDlg::BuildIscChain()
{
    if (!m_pProject)
        return;
    if (m_hIscContext != 0)
        Release(m_hIscContext);
    m_hIscContext = 0;
    m_pIscChain = svfgen::BuildIscChainModel(m_context, m_pProject.get());
}

int CGenerateSVFDlg::WriteIscChainSVF(const char* svfFile, IscChain* chain, int /*kind*/, bool quiet)
{
    if (chain == nullptr)
        return 1;
    DisplayMessage(m_context, "\r\nIEEE 1532 SVF Writer: Start\r\n");
    fnSetErrorcode();
    chain->SetSVFFile(svfFile);
    // The extension operands are left out (written as comments) whenever
    // the file is to be standard SVF.
    const bool commandLine =
        m_context.g_bCommandLineMode && (m_context.g_bCmdChainFileInput || m_context.g_bCmdLegacyChainInput);
    bool extended = quiet || commandLine || !IsRevDBoxChecked();
    if (m_bRevD || m_bRevCRuntest)
        extended = false;
    const int rc = ProgramChain(m_hIscContext, chain, m_context.g_strLogFileName.c_str(), extended);
    if (rc < 0) {
        if (m_hIscContext != 0)
            Release(m_hIscContext);
        m_hIscContext = 0;
        return rc;
    }
    m_hIscContext = rc;
    return 1;
}
