#include "chain/XcfChainDev.h"

#include <cstdint>
#include <string>

#include "chain/ReplaceWithCopy.h"
#include "chain/XcfFPGALoader.h"
#include "fusedata/SvpData.h"

XcfChainDev::XcfChainDev() = default;

XcfChainDev::XcfChainDev(const XcfChainDev* source)
{
    SetPos(source->GetPos());
    chain::ShareOrEmpty(m_ref, source->m_ref);
    chain::ShareOrEmpty(m_vendor, source->m_vendor);
    chain::ShareOrEmpty(m_name, source->m_name);
    SetDeviceID(source->GetDeviceID());
    SetDeviceIDInst(source->GetDeviceIDInst());
    SetDeviceIDMask(source->GetDeviceIDMask());
    SetDeviceUsercodeInst(source->GetDeviceUsercodeInst());
    SetDeviceUsercodeMask(source->GetDeviceUsercodeMask());
    chain::ShareOrEmpty(m_family, source->m_family);
    chain::ShareOrEmpty(m_package, source->m_package);
    chain::ShareOrEmpty(m_pon, source->m_pon);
    chain::ShareOrEmpty(m_kestradSetting, source->m_kestradSetting);
    chain::ShareOrEmpty(m_file, source->m_file);
    chain::ShareOrEmpty(m_readBackFile, source->m_readBackFile);
    chain::ShareOrEmpty(m_maskFile, source->m_maskFile);
    chain::ShareOrEmpty(m_bsdlFile, source->m_bsdlFile);
    chain::ShareOrEmpty(m_iscDataFile, source->m_iscDataFile);
    SetISCDataFileCRC(source->GetISCDataFileCRC());
    chain::ShareOrEmpty(m_iscOutputDataFile, source->m_iscOutputDataFile);
    chain::ShareOrEmpty(m_checksum, source->m_checksum);
    chain::ShareOrEmpty(m_fileTime, source->m_fileTime);
    chain::ShareOrEmpty(m_operation, source->m_operation);

    if (source->GetSVPFile())
        m_svpFile.ShareString(source->m_svpFile);
    if (source->GetTurboSVPFile())
        m_turboSvpFile.ShareString(source->m_turboSvpFile);

    SetConditionalErase(source->GetConditionalErase());
    SetByteShiftControl(source->GetByteShiftControl());
    SetAdaptiveProgramming(source->GetAdaptiveProgramming());
    // Bit first, then pin: the copy ends with the source's by-pin flag and
    // by-bit as its negation (a default device comes out "by bit").
    SetAdaptProgStatusBit(source->GetAdaptProgStatusBit());
    SetAdaptProgStatusPin(source->GetAdaptProgStatusPin());
    SetTimeOutCounter(source->GetTimeOutCounter());

    // A single entry is the device's own name, not a list of alternatives.
    if (source->GetNameListCount() > 1)
        for (int i = 0; i < source->GetNameListCount(); ++i)
            AddNameList(source->GetListName(i));

    const XcfDevBypass* bypass = source->GetByPass();
    m_bypass.SetInstrLen(bypass->GetInstrLen());
    m_bypass.SetBypassLen(bypass->GetBypassLen());
    // The setters write their argument; the source's texts stay untouched.
    std::string instr = bypass->GetInstr() ? bypass->GetInstr() : "";
    std::string bypassVal = bypass->GetBypassVal() ? bypass->GetBypassVal() : "";
    m_bypass.SetInstr(instr.data());
    m_bypass.SetBypassVal(bypassVal.data());

    const XcfDevOption* from = source->GetDeviceOption();
    XcfDevOption& to = m_options;
    if (from->GetIOStateCount() > 0) {
        to.ClearIOStates();
        for (int i = 0; i < from->GetIOStateCount(); ++i)
            to.SetIOState(from->GetIOState(i));
    }
    to.SetPreloadLength(from->GetPreloadLength());
    to.m_ioVector.ShareString(from->m_ioVector);
    to.m_tdoIoVector.ShareString(from->m_tdoIoVector);
    to.m_bsdlFile.ShareString(from->m_bsdlFile);
    if (from->GetVectorFileCount() > 0) {
        to.ClearIOVectorFiles();
        for (int i = 0; i < from->GetVectorFileCount(); ++i)
            to.SetIOVectorFile(from->GetIOVectorFile(i));
    }
    to.SetFlags(from->GetFlags());
    to.SetAutoIncrement(from->GetAutoIncrement());
    to.SetTCKFrequency(from->GetTCKFrequency());
    to.m_svfProcessor.ShareString(from->m_svfProcessor);
    to.m_svfVendor.ShareString(from->m_svfVendor);
    to.m_usercode.ShareString(from->m_usercode);
    to.m_accessMode.ShareString(from->m_accessMode);
    chain::ShareOrEmpty(to.m_ioVectorMask, from->m_ioVectorMask);
    chain::ShareOrEmpty(to.m_lvds, from->m_lvds);
    to.SetDebugMode(from->IsDebugMode());
    to.SetMDROption(from->GetMDROption());
    to.SetUSFOption(from->GetUSFOption());
    to.SetSecurityOption(from->GetSecurityOption());
    to.SetFeatureOption(from->GetFeatureOption());

    chain::ShareOrEmpty(m_comm, source->m_comm);
    for (int i = 0; i < source->GetPinCount(); ++i)
        AddPin(source->GetPinName(i), source->GetPinState(i));

    if (source->GetActionList())
        m_actions = std::make_unique<IscActionList>(source->GetActionList());

    SetFuseNumber(source->GetFuseNumber());
    SetAddressLength(source->GetAddressLength());
    SetDataLength(source->GetDataLength());
    if (source->GetFPGALoader())
        SetFPGALoader(source->GetFPGALoader());

    // Boundary-scan test options are shared with the source, not copied.
    if (!from->m_bscan.empty()) {
        to.m_bscan = from->m_bscan;
        to.m_bscanKept.insert(to.m_bscanKept.end(), from->m_bscanKept.begin(), from->m_bscanKept.end());
    }
}

XcfChainDev::~XcfChainDev()
{
    m_pins.clear();
    m_actions.reset();
    m_data.reset();
    m_iniData.reset();
    m_nameList.clear();
    m_loader.reset();
}

IscActionList* XcfChainDev::NewActionList()
{
    m_actions = std::make_unique<IscActionList>();
    return m_actions.get();
}

XcfFPGALoader* XcfChainDev::NewFPGALoader()
{
    m_loader.reset();
    m_loader = std::make_unique<XcfFPGALoader>();
    return m_loader.get();
}

void XcfChainDev::SetFPGALoader(const XcfFPGALoader* loader)
{
    // Copy first: the argument may be a part of the loader being replaced.
    chain::ReplaceWithCopy(m_loader, loader);
}

SvpData* XcfChainDev::SetSvpDataStream(SvpData* data)
{
    chain::ReplaceWithCopy(m_data, data);
    return m_data.get();
}

SvpData* XcfChainDev::SetIniSvpDataStream(SvpData* data)
{
    chain::ReplaceWithCopy(m_iniData, data);
    return m_iniData.get();
}

unsigned long XcfChainDev::AddPin(const char* name, eSignal state)
{
    if (!name)
        return 0;
    m_pins.push_back(std::make_unique<XcfPin>(name, state));
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_pins.back().get()));
}

void XcfChainDev::SetPin(int index, const char* name, eSignal state)
{
    chain::SetPinAt(m_pins, index, name, state);
}

const char* XcfChainDev::GetPinName(int index) const
{
    return chain::PinNameAt(m_pins, index);
}

eSignal XcfChainDev::GetPinState(int index) const
{
    return chain::PinStateAt(m_pins, index);
}

void XcfChainDev::SetNameList(const char* name)
{
    if (!name) {
        m_nameList.clear();
        return;
    }
    if (!*name)
        return;
    m_nameList.clear();
    AddNameList(name);
}

void XcfChainDev::AddNameList(const char* name)
{
    if (!chain::NonEmpty(name))
        return;
    auto entry = std::make_unique<ChainStrElement>();
    entry->SetString(name);
    m_nameList.push_back(std::move(entry));
}

const char* XcfChainDev::GetListName(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_nameList.size()))
        return "";
    const char* text = m_nameList[static_cast<size_t>(index)]->GetString();
    return text ? text : "";
}
