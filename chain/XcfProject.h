#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/BObject.h"
#include "chain/ChainStrElement.h"
#include "chain/XcfProjectOption.h"

class XcfChain;
class XcfChainDev;

// One board set-up: its chains in file order, a comment, the project options
// with the pin setting and the USB cable options.
class XcfProject : public BObject {
public:
    XcfProject();
    // Deep copy. Pin-connected flags follow the copied pins.
    explicit XcfProject(const XcfProject* source);
    XcfProject(const XcfProject&) = delete;
    XcfProject& operator=(const XcfProject&) = delete;
    ~XcfProject() override;

    XcfChain* NewChain();
    XcfChain* GetChain(int index) const;
    // The first chain whose communication text is exactly the name.
    XcfChain* GetChain(const char* name) const;
    XcfChain* GetLastChain() const;
    uint16_t GetChainCount() const { return static_cast<uint16_t>(m_chains.size()); }
    XcfChainDev* GetDevice(const char* chainName, int index) const;
    void DeleteChain(int index);
    void DeleteChain(const char* name);

    // Null ignored.
    void SetVersion(const char* version) { m_version.SetString(version); }
    const char* GetVersion() const { return m_version.GetString(); }
    // Null to empty.
    void SetComment(const char* comment) { chain::SetOrEmpty(m_comment, comment); }
    // Never null.
    const char* GetComment() const { return m_comment.GetString() ? m_comment.GetString() : ""; }

    XcfProjectOption* GetOptions() { return &m_options; }
    const XcfProjectOption* GetOptions() const { return &m_options; }
    XcfUSBOption* GetUSBOptions() { return &m_usbOptions; }
    const XcfUSBOption* GetUSBOptions() const { return &m_usbOptions; }

private:
    int FindChain(const char* name) const;

    ChainStrElement m_version;
    std::vector<std::unique_ptr<XcfChain>> m_chains;
    ChainStrElement m_comment;
    XcfProjectOption m_options;
    XcfUSBOption m_usbOptions;
};
