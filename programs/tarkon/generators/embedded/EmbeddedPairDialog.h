#pragma once

#include <string>

#include "programs/tarkon/svf/GenerateSVF.h"

class XcfChainDev;

namespace tarkon::embedded {

// What tells the two embedded pair forms (slave SPI, I2C) apart in their
// dialogs' shared work: their product name and their files' extensions.
struct PairForm {
    const char* product;   // "SSPI Embedded"
    const char* shortName; // "SSPI", in the C conversion failures
    const char* algoExt;   // ".SEA"
    const char* dataExt;   // ".SED"
    bool emulationAfterGenerate; // a successful Generate shows "&Emulation"
};

// The state and work the slave-SPI and I2C embedded dialogs share, without
// a window: the controls as members, the proposed names, the overwrite
// check, Generate with its C forms and report, the device build and the
// release of the project's files. The outputs are built in the engine's
// private folder and copied over the chosen files only once both are
// complete, so a refused or failed Generate leaves every existing file as
// it was.
class EmbeddedPairDialog : public CGenerateSVFDlg {
public:
    EmbeddedPairDialog(tarkon::ShellContext& context, const PairForm& form);
    ~EmbeddedPairDialog() override;

    // The controls, as the window (or a test) sets and reads them.
    std::string m_strChainFile;
    std::string m_strVersion;  // the version combo's text
    std::string m_strAlgoEdit; // "Save Algorithm File:"
    std::string m_strDataEdit; // "Save Data File:"
    bool m_bCompress = false;
    bool m_bCompressEnabled = true;
    bool m_bGenerateHex = false;
    bool m_bIncludeComments = false;
    bool m_bCommentsEnabled = false; // only the I2C form offers the header comments
    bool m_bDataEnabled = true;
    bool m_bGenerateEnabled = true;
    bool m_bRunEnabled = true;
    bool m_bEmulationVisible = true;

    bool m_bNeedsData = false;
    // The names of the last Generate (trimmed), for Run.
    std::string m_strAlgoFile;
    std::string m_strDataFile;

    // The chain file's path cut before its last "." (kept whole when it has
    // none or the "." comes first).
    std::string ChainBase() const;
    // "Generate HEX Files" set or cleared: both edits change extension.
    void OnGenerateHex(bool checked);
    // Asks before an existing file is overwritten and checks that the file
    // can be written; nothing is deleted. False to stop.
    bool CheckOutputFile(const char* path);
    // Generate: 0 or more when the files were written, negative otherwise
    // (every refusal and failure reported).
    int OnOK();
    // Rewrites the binary file at path as C source; 0 or -1.
    int ConvertToCArray(const char* path, bool algorithm);
    // Close: the project's cached files and fuse data are dropped.
    void OnClose();

protected:
    // Reads m_strChainFile into the project copy; false after "XCF Source
    // File is not valid" when it is refused.
    bool ReadChainFile();
    // The shared start of the initialisation: the chain file, the
    // data-needed flag, the proposed algorithm name. False when the chain
    // file was refused.
    bool InitCommon();
    // Whether Generate takes a data file name.
    virtual bool DataNameTaken() const = 0;
    // The form's own refusal at Generate before anything is built (an
    // unknown version); true to go on.
    virtual bool AcceptVersion() { return true; }
    // Builds both files into the given paths (the data path empty when no
    // data file is written).
    virtual int GenerateFiles(const std::string& algoPath, const std::string& dataPath) = 0;
    // The processor run that writes the pair for the prepared device.
    virtual int WriteEmbeddedFiles(const std::string& algorithmFile, const std::string& operation,
                                   const std::string& partNumber, const std::string& dataFile) = 0;
    // The device of the first chain prepared and written (the preparation
    // shared by both forms).
    int BuildEmbeddedFiles(const std::string& dataFile);
    // "CREATED BY: ..." with the creation date, part number, data file and
    // operation, each line ended by "\n".
    std::string HeaderText(const std::string& operation, const std::string& partNumber,
                           const std::string& dataFile) const;
    // Announces text to the log view and then the message box.
    void Both(const std::string& text);
    // Runs the emulator over the edits' files into the SVF file named after
    // the algorithm file, then frees the cable and starts the SVF stepper on
    // it without waiting. Only successCode counts as success. 0 when the
    // stepper started; negative after the report otherwise.
    int Emulate(const std::string& emulator, int successCode);
    // Frees the cable the settings name, for a program that drives it.
    void FreeCable();
    // The SVF name Emulation writes for an algorithm file.
    static std::string EmulationSvfName(const std::string& algorithmFile);
    // The temporary output the build writes in place of target.
    std::string StagePath(const char* ext);

    const PairForm& m_form;
    std::string m_algoPath; // the outputs of the build under way
    std::string m_dataPath;

private:
    int ReplaceOutputs();
    void RemoveStaged();
};

} // namespace tarkon::embedded
