#pragma once

#include <memory>

#include "base/BObject.h"

class XcfChainDev;
class XcfFlashChain;
class XcfFlashDevice;
class XcfFPGADevice;

// How a flash memory outside the JTAG chain is reached: the CPLD or FPGA that
// serves as loader, the flash device, a flash chain and three process flags.
class XcfFPGALoader : public BObject {
public:
    XcfFPGALoader();
    explicit XcfFPGALoader(const XcfFPGALoader* source);
    XcfFPGALoader(const XcfFPGALoader&) = delete;
    XcfFPGALoader& operator=(const XcfFPGALoader&) = delete;
    ~XcfFPGALoader() override;

    XcfChainDev* GetCPLDDeviceInfo() const { return m_cpld.get(); }
    XcfFlashDevice* GetFlashDeviceInfo() const { return m_flash.get(); }
    XcfFPGADevice* GetFPGADeviceInfo() const { return m_fpga.get(); }
    XcfFlashChain* GetFlashChainInfo() const { return m_flashChain.get(); }

    // Keep a deep copy of the argument; null leaves none.
    void SetCPLDDeviceInfo(const XcfChainDev* device);
    void SetFlashDeviceInfo(const XcfFlashDevice* device);
    void SetFPGADeviceInfo(const XcfFPGADevice* device);
    void SetFlashChainInfo(const XcfFlashChain* chain);

    // Replace the part with a default one and return it.
    XcfChainDev* NewCPLDDevice();
    XcfFlashDevice* NewFLASHDevice();
    XcfFPGADevice* NewFPGADevice();
    XcfFlashChain* NewFlashChain();

    void SetReInitial(bool b) { m_reInitial = b; }
    bool IsReInitial() const { return m_reInitial; }
    void SetTurboMode(bool b) { m_turbo = b; }
    bool IsTurboMode() const { return m_turbo; }
    void SetToggleProgN(bool b) { m_toggleProgN = b; }
    bool IsToggleProgN() const { return m_toggleProgN; }

private:
    std::unique_ptr<XcfChainDev> m_cpld;
    std::unique_ptr<XcfFlashDevice> m_flash;
    std::unique_ptr<XcfFPGADevice> m_fpga;
    std::unique_ptr<XcfFlashChain> m_flashChain;
    bool m_reInitial = false;
    bool m_turbo = false;
    bool m_toggleProgN = false;
};
