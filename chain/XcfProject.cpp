#include "chain/XcfProject.h"

#include <cstring>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"

XcfProject::XcfProject() = default;

XcfProject::XcfProject(const XcfProject* source)
{
    SetComment(source->GetComment());
    if (source->GetVersion())
        SetVersion(source->GetVersion());
    for (const auto& chain : source->m_chains)
        m_chains.push_back(std::make_unique<XcfChain>(chain.get()));

    const XcfProjectOption* from = source->GetOptions();
    XcfProjectOption& to = m_options;
    to.SetProgramMode(from->GetProgramMode());
    to.SetProcessType(from->GetProcessType());
    to.SetDeviceSelectPos(from->GetDeviceSelectPos());
    to.SetOperationOverride(from->GetOperationOverride());
    to.SetTCKDelay(from->GetTCKDelay());
    to.SetStartTAP(from->GetStartTAP());
    to.SetEndTAP(from->GetEndTAP());
    to.SetDisableCheckConfig(from->GetDisableCheckConfig());
    to.SetSequentialEnableDisable(from->GetSequentialEnableDisable());
    to.SetDebugmode(from->GetDebugmode());
    to.SetVerifyUsercode(from->GetVerifyUsercode());
    to.SetParityCheck(from->GetParityCheck());
    to.SetFlags(from->GetFlags());
    for (int i = 0; i < from->GetPinCount(); ++i)
        to.AddPin(from->GetPinName(i), from->GetPinState(i));

    XcfUSBOption& usb = m_usbOptions;
    usb.SetPortName(source->GetUSBOptions()->GetPortName());
    usb.SetPhysicalPortName(source->GetUSBOptions()->GetPhysicalPortName());
    usb.SetDONEConnect(source->GetUSBOptions()->IsDONEConnect());
    usb.SetPROGConnect(source->GetUSBOptions()->IsPROGConnect());
    usb.SetINITConnect(source->GetUSBOptions()->IsINITConnect());
}

XcfProject::~XcfProject()
{
    while (!m_chains.empty())
        m_chains.pop_back();
}

XcfChain* XcfProject::NewChain()
{
    m_chains.push_back(std::make_unique<XcfChain>());
    return m_chains.back().get();
}

XcfChain* XcfProject::GetChain(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_chains.size()))
        return nullptr;
    return m_chains[static_cast<size_t>(index)].get();
}

int XcfProject::FindChain(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_chains.size(); ++i) {
        const char* comm = m_chains[i]->GetComm();
        if (comm && std::strcmp(comm, name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

XcfChain* XcfProject::GetChain(const char* name) const
{
    return GetChain(FindChain(name));
}

XcfChain* XcfProject::GetLastChain() const
{
    return m_chains.empty() ? nullptr : m_chains.back().get();
}

XcfChainDev* XcfProject::GetDevice(const char* chainName, int index) const
{
    const XcfChain* chain = GetChain(chainName);
    return chain ? chain->GetDevice(index) : nullptr;
}

void XcfProject::DeleteChain(int index)
{
    if (index < 0 || index >= static_cast<int>(m_chains.size()))
        return;
    m_chains.erase(m_chains.begin() + index);
}

void XcfProject::DeleteChain(const char* name)
{
    DeleteChain(FindChain(name));
}
