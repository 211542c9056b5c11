#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/BObject.h"
#include "chain/ChainStrElement.h"

// The defaults of a device's SVF player and SVF dialect.
extern const char XCF_SVF_PROCESSOR[]; // "SVF Processor"
extern const char XCF_SVF_VENDOR[];    // "JTAG STANDARD"

// Multiple-device-reconfiguration settings of a device.
class MDROption : public BObject {
public:
    MDROption() = default;
    explicit MDROption(const MDROption* source);
    MDROption(const MDROption&) = delete;
    MDROption& operator=(const MDROption&) = delete;
    ~MDROption() override;

    // Null ignored.
    void SetPROGRAMN(const char* text) { m_programN.SetString(text); }
    const char* GetPROGRAMN() const { return m_programN.GetString(); }
    void SetMDRTRST(const char* text) { m_trst.SetString(text); }
    const char* GetMDRTRST() const { return m_trst.GetString(); }
    void SetBSDLFile(const char* text) { m_bsdlFile.SetString(text); }
    const char* GetBSDLFile() const { return m_bsdlFile.GetString(); }
    void SetMDRIOState(const char* text) { m_ioState.SetString(text); }
    const char* GetMDRIOState() const { return m_ioState.GetString(); }
    void SetIOProgramVector(const char* text) { m_ioProgram.SetString(text); }
    const char* GetIOProgramVector() const { return m_ioProgram.GetString(); }
    void SetIOProgramHighVector(const char* text) { m_ioHigh.SetString(text); }
    const char* GetIOProgramHighVector() const { return m_ioHigh.GetString(); }
    void SetIOProgramLowVector(const char* text) { m_ioLow.SetString(text); }
    const char* GetIOProgramLowVector() const { return m_ioLow.GetString(); }
    void SetIOProgramDMaskVector(const char* text) { m_ioDMask.SetString(text); }
    const char* GetIOProgramDMaskVector() const { return m_ioDMask.GetString(); }
    // Null to empty.
    void SetIOProgramMaskVector(const char* text) { chain::SetOrEmpty(m_ioMask, text); }
    const char* GetIOProgramMaskVector() const { return m_ioMask.GetString(); }
    void SetIOLVDS(const char* text) { chain::SetOrEmpty(m_lvds, text); }
    const char* GetIOLVDS() const { return m_lvds.GetString(); }
    void SetMDRDelay(int delay) { m_delay = delay; }
    int GetMDRDelay() const { return m_delay; }

private:
    chain::EmptyText m_programN, m_trst, m_bsdlFile, m_ioState, m_ioProgram, m_ioMask,
        m_ioHigh, m_ioLow, m_ioDMask, m_lvds;
    int m_delay = 2;
};

// User-flash-data file of a device and the embedded-block-RAM range it covers.
class USFOption : public BObject {
public:
    USFOption() = default;
    explicit USFOption(const USFOption* source);
    USFOption(const USFOption&) = delete;
    USFOption& operator=(const USFOption&) = delete;
    ~USFOption() override;

    void SetUSFFile(const char* file) { chain::SetOrEmpty(m_file, file); }
    const char* GetUSFFile() const { return m_file.GetString(); }
    void SetStartEBR(int block) { m_startEBR = block; }
    int GetStartEBR() const { return m_startEBR; }
    void SetEndEBR(int block) { m_endEBR = block; }
    int GetEndEBR() const { return m_endEBR; }

private:
    chain::EmptyText m_file;
    int m_startEBR = 0;
    int m_endEBR = 3;
};

// Security and protection keys of a device and the key file that holds them.
class SecurityOption : public BObject {
public:
    SecurityOption() = default;
    explicit SecurityOption(const SecurityOption* source);
    SecurityOption(const SecurityOption&) = delete;
    SecurityOption& operator=(const SecurityOption&) = delete;
    ~SecurityOption() override;

    // Texts: null to empty.
    void SetSecurityKey(const char* key) { chain::SetOrEmpty(m_key, key); }
    const char* GetSecurityKey() const { return m_key.GetString(); }
    void SetOriginalSecurityKey(const char* key) { chain::SetOrEmpty(m_originalKey, key); }
    const char* GetOriginalSecurityKey() const { return m_originalKey.GetString(); }
    void SetProtectKey(const char* key) { chain::SetOrEmpty(m_protectKey, key); }
    const char* GetProtectKey() const { return m_protectKey.GetString(); }
    void SetBEKFileName(const char* file) { chain::SetOrEmpty(m_bekFile, file); }
    const char* GetBEKFileName() const { return m_bekFile.GetString(); }
    void SetBEKFilePassword(const char* password) { chain::SetOrEmpty(m_bekPassword, password); }
    const char* GetBEKFilePassword() const { return m_bekPassword.GetString(); }

    void SetSecurityLock(bool lock) { m_lock = lock; }
    bool GetSecurityLock() const { return m_lock; }
    void SetSecurityKeyDisplay(int display) { m_display = display; }
    int GetSecurityKeyDisplay() const { return m_display; }
    void SetSecurityKeyVersion(int version) { m_version = version; }
    int GetSecurityKeyVersion() const { return m_version; }
    void SetProtectKeyOption(bool on) { m_protectOption = on; }
    bool GetProtectKeyOption() const { return m_protectOption; }

    // True when any key or the key-file password holds text.
    bool HoldsSecret() const;

private:
    chain::EmptyText m_key;
    chain::EmptyText m_originalKey;
    chain::EmptyText m_protectKey;
    bool m_lock = false;
    int m_display = 1;
    int m_version = 0;
    bool m_protectOption = false;
    chain::EmptyText m_bekFile;
    chain::EmptyText m_bekPassword;
};

// Device features to enable.
class FeatureOptions : public BObject {
public:
    FeatureOptions() = default;
    explicit FeatureOptions(const FeatureOptions* source);
    FeatureOptions(const FeatureOptions&) = delete;
    FeatureOptions& operator=(const FeatureOptions&) = delete;
    ~FeatureOptions() override;

    void SetZu_ASSP(bool on) { m_zuASSP = on; }
    bool GetZu_ASSP() const { return m_zuASSP; }

private:
    bool m_zuASSP = false;
};

// Range and stop rules of a boundary-scan test run.
class BSCANOption : public BObject {
public:
    BSCANOption() = default;
    explicit BSCANOption(const BSCANOption* source);
    BSCANOption(const BSCANOption&) = delete;
    BSCANOption& operator=(const BSCANOption&) = delete;
    ~BSCANOption() override;

    void SetStartVector(int v) { m_start = v; }
    int GetStartVector() const { return m_start; }
    void SetEndVector(int v) { m_end = v; }
    int GetEndVector() const { return m_end; }
    void SetFailedVector(int v) { m_failed = v; m_stopOnFailed = v > 0; }
    int GetFailedVector() const { return m_failed; }
    void SetDelayVector(int v) { m_delayVector = v; m_delay = v > 0; }
    int GetDelayVector() const { return m_delayVector; }
    bool IsStopOnFailed() const { return m_stopOnFailed; }
    bool IsDelayVector() const { return m_delay; }

private:
    int m_delayVector = 0;
    int m_start = 0;
    int m_end = 0;
    int m_failed = 0;
    bool m_stopOnFailed = false;
    bool m_delay = false;
};

// Per-device options: sub-options, IO vectors, flags, TCK frequency, SVF
// player and dialect, USERCODE and access mode.
class XcfDevOption : public BObject {
public:
    XcfDevOption();
    XcfDevOption(const XcfDevOption&) = delete;
    XcfDevOption& operator=(const XcfDevOption&) = delete;
    ~XcfDevOption() override;

    // Sub-options: the getter borrows, the creator replaces the held one with
    // a default one, the setter replaces it with a deep copy (null: none).
    MDROption* GetMDROption() const { return m_mdr.get(); }
    MDROption* NewMDROption();
    void SetMDROption(const MDROption* option);
    USFOption* GetUSFOption() const { return m_usf.get(); }
    USFOption* NewUSFOption();
    void SetUSFOption(const USFOption* option);
    SecurityOption* GetSecurityOption() const { return m_security.get(); }
    SecurityOption* NewSecurityOption();
    void SetSecurityOption(const SecurityOption* option);
    FeatureOptions* GetFeatureOption() const { return m_feature.get(); }
    FeatureOptions* NewFeatureOption();
    void SetFeatureOption(const FeatureOptions* option);

    // IO states: the first form appends; the indexed form appends on an empty
    // list, else replaces the entry (an index outside the list changes nothing).
    void SetIOState(const char* state);
    void SetIOState(int index, const char* state);
    // "" for an empty list or an index outside it.
    const char* GetIOState(int index) const;
    int GetIOStateCount() const { return static_cast<int>(m_ioStates.size()); }
    void ClearIOStates() { m_ioStates.clear(); }

    // IO vector files: null ignored; with an index, the empty text removes the
    // entry at the index, any other text works as SetIOState with an index.
    void SetIOVectorFile(const char* file);
    void SetIOVectorFile(int index, const char* file);
    const char* GetIOVectorFile(int index) const;
    int GetVectorFileCount() const { return static_cast<int>(m_ioVectorFiles.size()); }
    void ClearIOVectorFiles() { m_ioVectorFiles.clear(); }

    // Boundary-scan test options. The objects are shared between an option
    // and its copies; those made by NewBSCANOption live as long as any option
    // that holds them, those given by callers stay the callers'.
    std::vector<BSCANOption*> GetBSCANOptionChain() const { return m_bscan; }
    void SetBSCANOptionChain(std::vector<BSCANOption*> chain);
    BSCANOption* GetBSCANOption(int index) const;
    BSCANOption* NewBSCANOption();
    void SetBSCANOption(int index, BSCANOption* option);

    // Texts, null ignored.
    void SetIOVector(const char* v) { m_ioVector.SetString(v); }
    const char* GetIOVector() const { return m_ioVector.GetString(); }
    void SetTDOIOVector(const char* v) { m_tdoIoVector.SetString(v); }
    const char* GetTDOIOVector() const { return m_tdoIoVector.GetString(); }
    void SetBSDLFile(const char* f) { m_bsdlFile.SetString(f); }
    const char* GetBSDLFile() const { return m_bsdlFile.GetString(); }
    void SetSVFVendor(const char* v) { m_svfVendor.SetString(v); }
    const char* GetSVFVendor() const { return m_svfVendor.GetString(); }
    void SetSVFProcessor(const char* p) { m_svfProcessor.SetString(p); }
    const char* GetSVFProcessor() const { return m_svfProcessor.GetString(); }
    void SetUSERCODE(const char* u) { m_usercode.SetString(u); }
    const char* GetUSERCODE() const { return m_usercode.GetString(); }
    void SetAccessMode(const char* m) { m_accessMode.SetString(m); }
    const char* GetAccessMode() const { return m_accessMode.GetString(); }
    // Texts, null to empty.
    void SetIOVectorMask(const char* m) { chain::SetOrEmpty(m_ioVectorMask, m); }
    const char* GetIOVectorMask() const { return m_ioVectorMask.GetString(); }
    void SetIOLVDS(const char* l) { chain::SetOrEmpty(m_lvds, l); }
    const char* GetIOLVDS() const { return m_lvds.GetString(); }

    void SetAutoIncrement(int v) { m_autoIncrement = v; }
    int GetAutoIncrement() const { return m_autoIncrement; }
    void SetPreloadLength(int v) { m_preloadLength = v; }
    int GetPreloadLength() const { return m_preloadLength; }
    void SetDebugMode(int v) { m_debugMode = v; }
    int IsDebugMode() const { return m_debugMode; }

    // MHz.
    void SetTCKFrequency(float mhz) { m_tckFrequency = mhz; }
    float GetTCKFrequency() const { return m_tckFrequency; }
    // A number followed by "MHz", "kHz" or "Hz" (any case, blanks allowed
    // between); a text without a unit leaves the frequency as it is.
    void SetTCKFrequency(const char* text);

    void SetReinitialize(int on) { on ? SetFlags(kReinitialize) : UnSetFlags(kReinitialize); }
    void SetOverrideUES(int on) { on ? SetFlags(kOverrideUES) : UnSetFlags(kOverrideUES); }
    int IsReinitialize() const { return (m_flags & kReinitialize) ? 1 : 0; }
    int IsOverrideUES() const { return (m_flags & kOverrideUES) ? 1 : 0; }
    uint32_t GetFlags() const { return m_flags; }

private:
    friend class XcfChainDev; // copies the flag word and shares the texts

    static constexpr uint32_t kReinitialize = 0x2;
    static constexpr uint32_t kOverrideUES = 0x4;
    void SetFlags(uint32_t mask) { m_flags |= mask; }
    void UnSetFlags(uint32_t mask) { m_flags &= ~mask; }

    std::unique_ptr<MDROption> m_mdr;
    std::unique_ptr<USFOption> m_usf;
    std::unique_ptr<SecurityOption> m_security;
    std::vector<BSCANOption*> m_bscan;
    // The objects this option keeps alive (its own and those of its sources).
    std::vector<std::shared_ptr<BSCANOption>> m_bscanKept;
    std::unique_ptr<FeatureOptions> m_feature;
    std::vector<std::string> m_ioStates;
    chain::EmptyText m_ioVector;
    chain::EmptyText m_tdoIoVector;
    std::vector<std::string> m_ioVectorFiles;
    chain::EmptyText m_bsdlFile;
    uint32_t m_flags = 0;
    int m_autoIncrement = 0;
    float m_tckFrequency = 0.0f;
    ChainStrElement m_svfProcessor;
    ChainStrElement m_svfVendor;
    chain::EmptyText m_usercode;
    int m_preloadLength = 0;
    chain::EmptyText m_accessMode;
    chain::EmptyText m_ioVectorMask;
    chain::EmptyText m_lvds;
    int m_debugMode = 0;
};
