#pragma once

// The Slim TKE page without its window: the chain rules, the builders of a
// Slim TKE algorithm and data file pair (one device, a chain device after
// device, or a turbo chain), their C-array forms and the page's rules for
// the controls. The window fills a SlimTkeForm; the command line sets the
// members and calls Generate().

#include <cstdio>
#include <string>
#include <vector>

#include "programs/tarkon/svf/GenerateSVF.h"

class BCString;

namespace tarkon::embedded {

// What the page's controls hold when Generate is pressed.
struct SlimTkeForm {
    std::string version;  // the version combo's text
    std::string algoFile; // edit 783
    std::string dataFile; // edit 790
    bool disableAlgo = false;
    bool disableData = false;
    bool compress = true;
    bool hex = false;
};

// The versions of the combo, in list order; the first is selected.
const std::vector<std::string>& SlimTkeVersions();
// The 8-character header of a version text ("_STKE1.3" for any other text).
std::string SlimVersionHeader(const std::string& version);
// The algorithm and data names proposed for a chain file: its path cut at
// the last "." (when that is not the first character) + "_ALGO.TKE" and
// "_DATA.TKE".
std::string ProposedAlgoFile(const std::string& chainFile);
std::string ProposedDataFile(const std::string& chainFile);
// An edit's text after "Generate HEX Files" was ticked (".C" in place of a
// four-character extension, else appended; texts of 3 characters or fewer
// kept) or unticked (".TKE" in place of a two-character extension, else
// appended; texts of one character kept).
std::string SwitchHexExtension(const std::string& text, bool ticked);
// The two labels of the options group.
std::string ProgrammingModeLabel(const XcfProject& project);
std::string SequentialStatusLabel(const XcfProject& project);
// The controls as the page opens on a chain file: the proposed names (no
// data name when the chain needs no data file) and "Compress TKE File"
// ticked exactly when it does.
SlimTkeForm InitialSlimForm(const std::string& chainFile, bool needsData);
// Which controls are enabled for the form.
struct SlimControls {
    bool algoFile = true;    // Browse 1057 and edit 783
    bool dataFile = true;    // Browse 1058 and edit 790
    bool compress = true;    // "Compress TKE File"
    bool disableData = true; // "Disable Data File Generation"
};
SlimControls EnabledSlimControls(const SlimTkeForm& form, bool needsData);
// The Run button's version: the text, "Slim TKE V1.3" when empty.
std::string RunVersion(const std::string& version);

// The page. Results of the builders: 0 or more for success, negative after
// the failure was reported.
class CGenerateSlimTKE1Page : public CGenerateSVFDlg {
public:
    explicit CGenerateSlimTKE1Page(tarkon::ShellContext& context);
    ~CGenerateSlimTKE1Page() override;

    // The chain file; reload reads it at once (LoadProject).
    void SetSourceFile(const char* path, bool reload);
    // Reads the chain file into the page's project and sets the data-file
    // flag from the operations of chain 0; false after the message when the
    // file cannot be read.
    bool LoadProject();
    // The same for a chain read elsewhere (a legacy chain file): the page
    // works on a copy of it.
    void UseProject(XcfProject* project);
    // The Slim TKE chain rules; false with the refusal in message.
    bool CheckChain(BCString& message) const;
    // Command-line form: the members below. 1 on success, 0 otherwise.
    int Generate();
    // Window form; the turbo builder runs when the programming mode label
    // says turbo.
    int Generate(const SlimTkeForm& form);

    // True when the operation needs data: program, verify-only,
    // verify-USERCODE, program-secure.
    static bool NeedsDataFile(const char* operation);
    // Asks before an existing file is replaced (Yes on the console) and
    // checks that the file can be written. Nothing is deleted: the old file
    // stays until a new one is complete.
    bool CheckOutputFile(const std::string& path);
    // Rewrites a binary file as its C-array form (algo: the algorithm's
    // title and names). 0 or -1.
    int ConvertToCArray(const std::string& path, unsigned char algo);

    void SetAlgoFile(const char* path) { m_strAlgoPath = path != nullptr ? path : ""; }
    void SetDataFile(const char* path) { m_strDataPath = path != nullptr ? path : ""; }

    // The builders (they write the page's work files; Generate puts them in
    // place).
    int BuildSequentialChainSlimTKE();
    int BuildSingleSlimTKE(const std::string& dataFile, int position);
    int BuildTurboChainSlimTKE(const std::string& algoPath, const std::string& dataPath);
    // The page's data file loader: a device's data file into the current
    // fuse data.
    int LoadDataFile(const std::string& path, DeviceInfo* device, int option, const char* package,
                     XcfChainDev* chainDevice);

    // Writes a count 7 bits a byte, least significant group first, bit 7 set
    // on all bytes but the last.
    static void WriteVarNumber(std::vector<unsigned char>& out, unsigned long value);

    // One device's part of a chain pair.
    struct SlimRecord {
        std::string algoFile;
        std::string dataFile;
        int hdr = 0, hir = 0, tdr = 0, tir = 0;
    };
    // Joins the device files into the pair at algoOut and dataOut (an empty
    // path writes no file): the version header, then each device block with
    // its counts; the compress byte, then each device's rows. 0, or -1 with
    // neither file written.
    static int MergeSlimTKEFiles(const std::vector<SlimRecord>& records, const std::string& algoOut,
                                 const std::string& dataOut, const std::string& header, bool compress);

    // Members, as the command line sets them.
    unsigned char m_bHex = 0;
    unsigned char m_bCompress = 1;
    std::string m_strVersion;
    unsigned char m_bDataFile = 0;
    std::string m_strLastAlgoFile;
    std::string m_strLastDataFile;
    int m_nFileCount = 1;
    std::string m_strAlgoPath;
    std::string m_strDataPath;
    std::string m_strSourceFile;
    int m_nFlashCount = 0;
    // The window's programming mode label reads "Turbo".
    bool m_bTurboLabel = false;

private:
    struct Request {
        std::string version;
        std::string algo; // target paths; empty: not asked for
        std::string data;
        bool compress = true;
        bool hex = false;
    };
    int Run(const Request& request, bool window);
    int RunDevice(const std::string& algorithmFile, const std::string& operation, const std::string& algoOut,
                  const std::string& dataOut, const char* header, bool compress);
    int PrepareSlimDevice(int index, DevicePrep& prep);
    int Finish(const Request& request);
    void Report(const std::string& text);
    int BuildFailed();
    int TurboPhase(bool flashPhase, bool first, bool last);

    Request m_request;            // the run being built
    std::string m_workAlgo;       // the pair as built, in the private folder
    std::string m_workData;
};

} // namespace tarkon::embedded
