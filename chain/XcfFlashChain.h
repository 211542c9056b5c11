#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/BObject.h"

class XcfFlashDevice;

// Several flash memories programmed together, in order.
class XcfFlashChain : public BObject {
public:
    XcfFlashChain();
    // Deep copy of every device; null gives an empty chain.
    explicit XcfFlashChain(const XcfFlashChain* source);
    XcfFlashChain(const XcfFlashChain&) = delete;
    XcfFlashChain& operator=(const XcfFlashChain&) = delete;
    ~XcfFlashChain() override;

    XcfFlashDevice* NewDevice();
    uint16_t GetDeviceCount() const { return static_cast<uint16_t>(m_devices.size()); }
    XcfFlashDevice* GetDevice(int index) const;
    XcfFlashDevice* GetLastDevice() const;
    // Appends a deep copy and returns it; null for no source.
    XcfFlashDevice* SetLastDevice(const XcfFlashDevice* source);
    // A deep copy replaces the entry at the index (appended as entry 0 on an
    // empty chain); null and no change for an index outside the list or no
    // source. The replaced device stays alive until the chain is destroyed.
    XcfFlashDevice* SetDevice(int index, const XcfFlashDevice* source);
    void DeleteAllChain();

private:
    std::vector<std::unique_ptr<XcfFlashDevice>> m_devices;
    // Devices replaced by SetDevice: callers may still hold them.
    std::vector<std::unique_ptr<XcfFlashDevice>> m_detached;
};
