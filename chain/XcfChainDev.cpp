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
    SetRef(source->GetRef());
    SetVendor(source->GetVendor());
    SetName(source->GetName());
    SetDeviceID(source->GetDeviceID());
    SetDeviceIDInst(source->GetDeviceIDInst());
    SetDeviceIDMask(source->GetDeviceIDMask());
    SetDeviceUsercodeInst(source->GetDeviceUsercodeInst());
    SetDeviceUsercodeMask(source->GetDeviceUsercodeMask());
    SetFamily(source->GetFamily());
    SetPackage(source->GetPackage());
    SetPON(source->GetPON());
    SetKestradSetting(source->GetKestradSetting());
    SetFile(source->GetFile());
    SetReadBackFile(source->GetReadBackFile());
    SetMaskFile(source->GetMaskFile());
    SetBSDLFilename(source->GetBSDLFile());
    SetISCDataFilename(source->GetISCDataFile());
    SetISCDataFileCRC(source->GetISCDataFileCRC());
    SetISCOutputDataFilename(source->GetISCOutputDataFile());
    SetJedecChecksum(source->GetJedecChecksum());
    SetFileTime(source->GetFileTime());
    SetOperation(source->GetOperation());

    if (source->GetSVPFile())
        SetSVPFile(source->GetSVPFile());
    if (source->GetTurboSVPFile())
        SetTurboSVPFile(source->GetTurboSVPFile());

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
    to.SetIOVector(from->GetIOVector());
    to.SetTDOIOVector(from->GetTDOIOVector());
    to.SetBSDLFile(from->GetBSDLFile());
    if (from->GetVectorFileCount() > 0) {
        to.ClearIOVectorFiles();
        for (int i = 0; i < from->GetVectorFileCount(); ++i)
            to.SetIOVectorFile(from->GetIOVectorFile(i));
    }
    to.SetFlags(from->GetFlags());
    to.SetAutoIncrement(from->GetAutoIncrement());
    to.SetTCKFrequency(from->GetTCKFrequency());
    to.SetSVFProcessor(from->GetSVFProcessor());
    to.SetSVFVendor(from->GetSVFVendor());
    to.SetUSERCODE(from->GetUSERCODE());
    to.SetAccessMode(from->GetAccessMode());
    to.SetIOVectorMask(from->GetIOVectorMask());
    to.SetIOLVDS(from->GetIOLVDS());
    to.SetDebugMode(from->IsDebugMode());
    to.SetMDROption(from->GetMDROption());
    to.SetUSFOption(from->GetUSFOption());
    to.SetSecurityOption(from->GetSecurityOption());
    to.SetFeatureOption(from->GetFeatureOption());

    SetComm(source->GetComm());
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
