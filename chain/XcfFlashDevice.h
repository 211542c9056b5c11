#pragma once

#include <cstdint>

#include "chain/XcfChainDev.h"

// A flash memory written through a device of the chain. Its family, name,
// vendor and part number are fields of its own: the accessors of those names
// hide the chain device's, so which field a call reaches depends on the
// pointer type it is made through.
class XcfFlashDevice : public XcfChainDev {
public:
    XcfFlashDevice() = default;
    // Copies the flash fields and the base fields flash programming uses.
    explicit XcfFlashDevice(const XcfFlashDevice* source);
    ~XcfFlashDevice() override;

    // Flash texts: null ignored; null while unset.
    void SetFamilyName(const char* t) { m_familyName.SetString(t); }
    const char* GetFamilyName() const { return m_familyName.GetString(); }
    void SetName(const char* t) { m_flashName.SetString(t); }
    const char* GetName() const { return m_flashName.GetString(); }
    void SetVendor(const char* t) { m_flashVendor.SetString(t); }
    const char* GetVendor() const { return m_flashVendor.GetString(); }
    void SetPON(const char* t) { m_flashPON.SetString(t); }
    const char* GetPON() const { return m_flashPON.GetString(); }
    void SetAlgTemplate(const char* t) { m_algTemplate.SetString(t); }
    const char* GetAlgTemplate() const { return m_algTemplate.GetString(); }

    void SetDevicePos(uint32_t v) { m_devicePos = v; }
    uint32_t GetDevicePos() const { return m_devicePos; }
    void SetAddressBase(uint32_t v) { m_addressBase = v; }
    uint32_t GetAddressBase() const { return m_addressBase; }
    void SetEndAddress(uint32_t v) { m_endAddress = v; }
    uint32_t GetEndAddress() const { return m_endAddress; }
    void SetDataSize(uint32_t v) { m_dataSize = v; }
    uint32_t GetDataSize() const { return m_dataSize; }
    void SetDeviceSize(uint32_t v) { m_deviceSize = v; }
    uint32_t GetDeviceSize() const { return m_deviceSize; }
    void SetNumberFlash(uint16_t v) { m_numberFlash = v; }
    uint16_t GetNumberFlash() const { return m_numberFlash; }
    void SetWEConnect(bool b) { m_weConnect = b; }
    bool IsWEConnect() const { return m_weConnect; }
    void SetBUSYConnect(bool b) { m_busyConnect = b; }
    bool IsBUSYConnect() const { return m_busyConnect; }
    void SetReinitialize(bool b) { m_reinitialize = b; }
    bool IsReinitialize() const { return m_reinitialize; }
    void SetSecure(bool b) { m_secure = b; }
    bool IsSecure() const { return m_secure; }

private:
    ChainStrElement m_familyName;
    ChainStrElement m_flashName;
    ChainStrElement m_flashVendor;
    ChainStrElement m_flashPON;
    ChainStrElement m_algTemplate;
    uint32_t m_devicePos = 1;
    uint32_t m_addressBase = 0;
    uint32_t m_endAddress = 0;
    uint32_t m_dataSize = 0;
    uint32_t m_deviceSize = 0;
    uint16_t m_numberFlash = 1;
    bool m_weConnect = false;
    bool m_busyConnect = false;
    bool m_reinitialize = false;
    bool m_secure = false;
};
