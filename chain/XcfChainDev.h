#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/BObject.h"
#include "cable/eSignal.h"
#include "chain/ChainStrElement.h"
#include "chain/IscActionList.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfPin.h"

class SvpData;
class XcfFPGALoader;

// One device of a JTAG chain and everything needed to program it: identity,
// data files, operation, bypass data, options, pins, IEEE 1532 actions, the
// fuse data prepared at run time and, for a flash behind an FPGA, its loader.
class XcfChainDev : public BObject {
public:
    XcfChainDev();
    // Deep copy; programming data are not copied.
    explicit XcfChainDev(const XcfChainDev* source);
    XcfChainDev(const XcfChainDev&) = delete;
    XcfChainDev& operator=(const XcfChainDev&) = delete;
    ~XcfChainDev() override;

    XcfDevBypass* GetByPass() { return &m_bypass; }
    const XcfDevBypass* GetByPass() const { return &m_bypass; }
    XcfDevOption* GetDeviceOption() { return &m_options; }
    const XcfDevOption* GetDeviceOption() const { return &m_options; }

    IscActionList* GetActionList() const { return m_actions.get(); }
    IscActionList* NewActionList();
    XcfFPGALoader* GetFPGALoader() const { return m_loader.get(); }
    XcfFPGALoader* NewFPGALoader();
    // Keeps a deep copy; null leaves the device without loader.
    void SetFPGALoader(const XcfFPGALoader* loader);

    // Keep a deep copy (null: none) and return it.
    SvpData* SetSvpDataStream(SvpData* data);
    SvpData* GetSvpDataStream() const { return m_data.get(); }
    SvpData* SetIniSvpDataStream(SvpData* data);
    SvpData* GetIniSvpDataStream() const { return m_iniData.get(); }

    // Texts: setters store a copy (null to empty), getters give null while
    // never set.
    void SetFamily(const char* t) { chain::SetOrEmpty(m_family, t); }
    const char* GetFamily() const { return m_family.GetString(); }
    void SetPackage(const char* t) { chain::SetOrEmpty(m_package, t); }
    const char* GetPackage() const { return m_package.GetString(); }
    void SetName(const char* t) { chain::SetOrEmpty(m_name, t); }
    const char* GetName() const { return m_name.GetString(); }
    void SetVendor(const char* t) { chain::SetOrEmpty(m_vendor, t); }
    const char* GetVendor() const { return m_vendor.GetString(); }
    void SetRef(const char* t) { chain::SetOrEmpty(m_ref, t); }
    const char* GetRef() const { return m_ref.GetString(); }
    void SetOperation(const char* t) { chain::SetOrEmpty(m_operation, t); }
    const char* GetOperation() const { return m_operation.GetString(); }
    void SetFile(const char* t) { chain::SetOrEmpty(m_file, t); }
    const char* GetFile() const { return m_file.GetString(); }
    void SetReadBackFile(const char* t) { chain::SetOrEmpty(m_readBackFile, t); }
    const char* GetReadBackFile() const { return m_readBackFile.GetString(); }
    void SetMaskFile(const char* t) { chain::SetOrEmpty(m_maskFile, t); }
    const char* GetMaskFile() const { return m_maskFile.GetString(); }
    void SetFileTime(const char* t) { chain::SetOrEmpty(m_fileTime, t); }
    const char* GetFileTime() const { return m_fileTime.GetString(); }
    void SetJedecChecksum(const char* t) { chain::SetOrEmpty(m_checksum, t); }
    const char* GetJedecChecksum() const { return m_checksum.GetString(); }
    void SetPON(const char* t) { chain::SetOrEmpty(m_pon, t); }
    const char* GetPON() const { return m_pon.GetString(); }
    void SetKestradSetting(const char* t) { chain::SetOrEmpty(m_kestradSetting, t); }
    const char* GetKestradSetting() const { return m_kestradSetting.GetString(); }
    void SetBSDLFilename(const char* t) { chain::SetOrEmpty(m_bsdlFile, t); }
    const char* GetBSDLFile() const { return m_bsdlFile.GetString(); }
    void SetISCDataFilename(const char* t) { chain::SetOrEmpty(m_iscDataFile, t); }
    const char* GetISCDataFile() const { return m_iscDataFile.GetString(); }
    void SetISCOutputDataFilename(const char* t) { chain::SetOrEmpty(m_iscOutputDataFile, t); }
    const char* GetISCOutputDataFile() const { return m_iscOutputDataFile.GetString(); }
    void SetComm(const char* t) { chain::SetOrEmpty(m_comm, t); }
    const char* GetComm() const { return m_comm.GetString(); }
    void SetSVPFile(const char* t) { chain::SetOrEmpty(m_svpFile, t); }
    const char* GetSVPFile() const { return m_svpFile.GetString(); }
    void SetTurboSVPFile(const char* t) { chain::SetOrEmpty(m_turboSvpFile, t); }
    const char* GetTurboSVPFile() const { return m_turboSvpFile.GetString(); }

    void SetPos(uint16_t pos) { m_pos = pos; }
    uint16_t GetPos() const { return m_pos; }
    void SetDeviceID(uint32_t v) { m_id = v; }
    uint32_t GetDeviceID() const { return m_id; }
    void SetDeviceIDMask(uint32_t v) { m_idMask = v; }
    uint32_t GetDeviceIDMask() const { return m_idMask; }
    void SetDeviceIDInst(uint32_t v) { m_idInst = v; }
    uint32_t GetDeviceIDInst() const { return m_idInst; }
    void SetDeviceUsercodeMask(uint32_t v) { m_usercodeMask = v; }
    uint32_t GetDeviceUsercodeMask() const { return m_usercodeMask; }
    void SetDeviceUsercodeInst(uint32_t v) { m_usercodeInst = v; }
    uint32_t GetDeviceUsercodeInst() const { return m_usercodeInst; }
    void SetISCDataFileCRC(uint32_t v) { m_iscCrc = v; }
    uint32_t GetISCDataFileCRC() const { return m_iscCrc; }
    void SetFuseNumber(uint32_t v) { m_fuseCount = v; }
    uint32_t GetFuseNumber() const { return m_fuseCount; }
    void SetAddressLength(uint32_t v) { m_addressLength = v; }
    uint32_t GetAddressLength() const { return m_addressLength; }
    void SetDataLength(uint32_t v) { m_dataLength = v; }
    uint32_t GetDataLength() const { return m_dataLength; }
    void SetTimeOutCounter(int v) { m_timeOut = v; }
    int GetTimeOutCounter() const { return m_timeOut; }
    void SetConditionalErase(bool b) { m_conditionalErase = b; }
    bool GetConditionalErase() const { return m_conditionalErase; }
    void SetByteShiftControl(bool b) { m_byteShiftControl = b; }
    bool GetByteShiftControl() const { return m_byteShiftControl; }
    void SetAdaptiveProgramming(bool b) { m_adaptive = b; }
    bool GetAdaptiveProgramming() const { return m_adaptive; }
    // The two status sources are one choice of two.
    void SetAdaptProgStatusPin(bool b) { m_statusByPin = b; m_statusByBit = !b; }
    void SetAdaptProgStatusBit(bool b) { m_statusByBit = b; m_statusByPin = !b; }
    bool GetAdaptProgStatusPin() const { return m_statusByPin; }
    bool GetAdaptProgStatusBit() const { return m_statusByBit; }

    // Appends a pin (no check for an existing name); the record's address as
    // a non-zero number.
    unsigned long AddPin(const char* name, eSignal state);
    void SetPin(int index, const char* name, eSignal state);
    const char* GetPinName(int index) const;
    eSignal GetPinState(int index) const;
    int GetPinCount() const { return static_cast<int>(m_pins.size()); }

    // Null empties the list, the empty text changes nothing, any other text
    // makes it the only entry.
    void SetNameList(const char* name);
    // The empty text (and null) is ignored.
    void AddNameList(const char* name);
    uint16_t GetNameListCount() const { return static_cast<uint16_t>(m_nameList.size()); }
    // "" for an empty list or an index outside it.
    const char* GetListName(int index) const;

private:
    uint16_t m_pos = 0;
    ChainStrElement m_family;
    ChainStrElement m_package;
    ChainStrElement m_name;
    uint32_t m_id = 0;
    uint32_t m_idMask = 0xFFFFFFFFu;
    uint32_t m_idInst = 0;
    uint32_t m_usercodeMask = 0xFFFFFFFFu;
    uint32_t m_usercodeInst = 0;
    ChainStrElement m_vendor;
    ChainStrElement m_ref;
    ChainStrElement m_operation;
    ChainStrElement m_file;
    ChainStrElement m_readBackFile;
    ChainStrElement m_maskFile;
    ChainStrElement m_fileTime;
    ChainStrElement m_checksum;
    ChainStrElement m_pon;
    ChainStrElement m_kestradSetting;
    ChainStrElement m_bsdlFile;
    ChainStrElement m_iscDataFile;
    ChainStrElement m_iscOutputDataFile;
    uint32_t m_iscCrc = 0;
    XcfDevBypass m_bypass;
    XcfDevOption m_options;
    ChainStrElement m_comm;
    chain::PinList m_pins;
    std::unique_ptr<IscActionList> m_actions;
    std::unique_ptr<SvpData> m_data;
    std::unique_ptr<SvpData> m_iniData;
    ChainStrElement m_svpFile;
    ChainStrElement m_turboSvpFile;
    std::vector<std::unique_ptr<ChainStrElement>> m_nameList;
    bool m_conditionalErase = false;
    bool m_byteShiftControl = false;
    bool m_adaptive = false;
    bool m_statusByPin = false;
    bool m_statusByBit = false;
    int m_timeOut = 1;
    uint32_t m_fuseCount = 0;
    uint32_t m_addressLength = 0;
    uint32_t m_dataLength = 0;
    std::unique_ptr<XcfFPGALoader> m_loader;
};
