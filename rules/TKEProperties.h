#pragma once

#include <string>

class BCString;
class DeviceList;
class XcfProject;

namespace rules {
// The TKE format versions a generation can name, ended by a null entry;
// the first is the default of a new CTKEProperties.
extern const char* const kTKEVersions[14];
} // namespace rules

// What a TKE generation writes (version, options, file names), its checks of
// a chain project against the limits of the slim and the two oldest TKE
// formats, and the generation of full TKE files from SVF by the SVF-to-TKE
// converters installed under "TarkonEmbedded".
class CTKEProperties {
public:
    CTKEProperties();
    CTKEProperties(const CTKEProperties& other) = default;
    CTKEProperties& operator=(const CTKEProperties& other) = default;
    virtual ~CTKEProperties();

    void SetContinueIfFail(bool on) { m_continueIfFail = on; }
    bool GetContinueIfFail() const { return m_continueIfFail; }
    void SetTurboTKE(bool on) { m_turboTKE = on; }
    bool GetTurboTKE() const { return m_turboTKE; }
    void SetCompressTKE(bool on) { m_compressTKE = on; }
    bool GetCompressTKE() const { return m_compressTKE; }
    void SetLoopTKE(bool on) { m_loopTKE = on; }
    bool GetLoopTKE() const { return m_loopTKE; }
    void SetEnableAlgo(bool on) { m_enableAlgo = on; }
    bool GetEnableAlgo() const { return m_enableAlgo; }
    void SetEnableData(bool on) { m_enableData = on; }
    bool GetEnableData() const { return m_enableData; }
    void SetGenerateHEX(bool on) { m_generateHEX = on; }
    bool GetGenerateHEX() const { return m_generateHEX; }
    void SetSlimDataRequired(bool on) { m_slimDataRequired = on; }
    bool GetSlimDataRequired() const { return m_slimDataRequired; }
    void SetComment(bool on) { m_comment = on; }
    bool GetComment() const { return m_comment; }

    // Texts are copied; a null pointer keeps the old value. The getters give
    // null for an empty text.
    void SetVersion(const char* text) { Store(m_version, text); }
    const char* GetVersion() const { return Text(m_version); }
    void SetTKEFilename(const char* text) { Store(m_tkeFile, text); }
    const char* GetTKEFilename() const { return Text(m_tkeFile); }
    void SetDataFilename(const char* text) { Store(m_dataFile, text); }
    const char* GetDataFilename() const { return Text(m_dataFile); }
    void SetAlgoFilename(const char* text) { Store(m_algoFile, text); }
    const char* GetAlgoFilename() const { return Text(m_algoFile); }
    void SetSourceFilename(const char* text) { Store(m_sourceFile, text); }
    const char* GetSourceFilename() const { return Text(m_sourceFile); }

    int GetOutputFileCount() const { return m_outputFileCount; }

    // True when the project can be written as a slim TKE file; else the
    // message is replaced by the reason.
    bool ValidateSlim(const XcfProject& project, const DeviceList& database, BCString& message) const;
    // True when the first chain has no burst operation.
    bool ValidateTKE8(const XcfProject& project, BCString& message) const;
    bool ValidateTKE9(const XcfProject& project, BCString& message) const;

    // Turns the SVF file (single) and/or the project's chain (chain) into TKE
    // files by running the converter of the version from installFolder. The
    // log receives the command lines run and progress, the result the
    // outcome and errors; both are emptied first. True on success.
    bool GenerateFullTKE(const XcfProject& project, const char* svfFile, const char* installFolder,
                         bool single, bool chain, BCString& log, BCString& result);

private:
    static void Store(std::string& field, const char* text)
    {
        if (text != nullptr)
            field = text;
    }
    static const char* Text(const std::string& field) { return field.empty() ? nullptr : field.c_str(); }

    std::string m_version;
    bool m_continueIfFail = false;
    bool m_turboTKE = true;
    bool m_compressTKE = true;
    bool m_loopTKE = false;
    bool m_enableAlgo = true;
    bool m_enableData = false;
    bool m_generateHEX = false;
    std::string m_tkeFile;
    std::string m_dataFile;
    std::string m_algoFile;
    std::string m_sourceFile;
    bool m_slimDataRequired = false;
    int m_outputFileCount = 1;
    bool m_comment = false;
};

// An empty sequence class kept for the programs that name it.
class CPRWSequence {
public:
    CPRWSequence() = default;
    CPRWSequence(const CPRWSequence&) {}
    CPRWSequence& operator=(const CPRWSequence&) { return *this; }
    virtual ~CPRWSequence();

    static void OnChangeInputEdit(const char* text);
};
