#pragma once

#include <string>
#include <vector>

#include "chain/XcfChainDev.h"

// One device of the local chain behind an FPGA: its name, data file and index.
class CLocalFPGAChain {
public:
    CLocalFPGAChain() = default;
    CLocalFPGAChain(int index, const char* name, const char* file)
        : m_name(name ? name : ""), m_file(file ? file : ""), m_index(index) {}
    CLocalFPGAChain(const CLocalFPGAChain&) = default;
    CLocalFPGAChain& operator=(const CLocalFPGAChain&) = default;
    virtual ~CLocalFPGAChain();

    const std::string& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    const std::string& GetFile() const { return m_file; }
    void SetFile(const char* file) { m_file = file ? file : ""; }
    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }

private:
    std::string m_name;
    std::string m_file;
    int m_index = 0;
};

// An FPGA that serves as the loader of a flash, with its local chain.
class XcfFPGADevice : public XcfChainDev {
public:
    XcfFPGADevice() = default;
    explicit XcfFPGADevice(const XcfFPGADevice* source);
    explicit XcfFPGADevice(const XcfChainDev* source);
    ~XcfFPGADevice() override;

    const std::vector<CLocalFPGAChain>& Get_LocalFPGAChain() const { return m_localChain; }
    // An empty list changes nothing; otherwise it replaces the local chain.
    void SetLocalFPGAChain(std::vector<CLocalFPGAChain> chain);
    // Null clears the local chain; otherwise appends a copy of the entry.
    void SetLocalFPGAChain(const CLocalFPGAChain* entry);
    // Appends an entry (null texts give empty ones).
    void SetLocalFPGAChain(int index, const char* name, const char* file);

private:
    std::vector<CLocalFPGAChain> m_localChain;
};
