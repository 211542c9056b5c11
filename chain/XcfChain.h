#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/BObject.h"
#include "chain/ChainStrElement.h"

class XcfChainDev;

// One JTAG chain of a project: its protocol text and its devices in list
// order. Devices carry 1-based positions; operations that take an index
// count list entries from 0.
class XcfChain : public BObject {
public:
    XcfChain();
    explicit XcfChain(const XcfChain* source);
    XcfChain(const XcfChain&) = delete;
    XcfChain& operator=(const XcfChain&) = delete;
    ~XcfChain() override;

    void SetComm(const char* comm) { m_comm.SetString(comm); }
    const char* GetComm() const { return m_comm.GetString(); }

    uint16_t GetDeviceCount() const { return static_cast<uint16_t>(m_devices.size()); }
    XcfChainDev* GetDevice(uint16_t index) const;
    XcfChainDev* GetDevice(int index) const;
    XcfChainDev* GetLastDevice() const;
    // Appends a default device; the caller sets its position.
    XcfChainDev* NewDevice();
    // A deep copy replaces entry i; null and no change outside the list. The
    // replaced device stays alive, owned by the chain, until it is destroyed.
    XcfChainDev* SetDevice(int index, const XcfChainDev* source);
    XcfChainDev* SetLastDevice(const XcfChainDev* source);
    // Inserts a default device at position p (1-based), moving the later
    // devices one position up.
    XcfChainDev* InsertNewDevice(int position);
    // The same with a 0-based index.
    XcfChainDev* AddNewDevice(int index);
    // Inserts a deep copy at index i and renumbers from there to the end.
    XcfChainDev* PasteDevice(int index, const XcfChainDev* source);
    XcfChainDev* PasteBeforeDevice(int position, const XcfChainDev* source);
    // Removes the device at position p and renumbers the rest; the caller
    // owns (and deletes) the removed device. Null for a position outside.
    XcfChainDev* DeleteDevice(int position);
    // Ascending position; not stable; nothing renumbered.
    void SortDeviceList();
    // Reverses the order and numbers the devices 1 to count again.
    void FlipDeviceOrder();

private:
    ChainStrElement m_comm;
    std::vector<std::unique_ptr<XcfChainDev>> m_devices;
    std::vector<std::unique_ptr<XcfChainDev>> m_detached;
};
