#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/StopSignals.h"

namespace platform {
class ScratchFolder;
}
#include "algorithm/SvpSharedReading.h"
#include "rules/ChainBypass.h"

class DeviceInfo;
class FamilyList;
class IscChain;
class SVPTurboChain;
class SVPTurboProject;
class SvpPort;
class SvpRunner;
class SvpData;
class SvpReader;
class XcfChain;
class XcfChainDev;
class XcfFlashDevice;
class XcfFPGALoader;
class XcfProject;

namespace flashprep {
struct ScriptRun;
}

namespace tarkon {
struct ShellContext;
}

// The header and trailer of one device of a chain: the instruction and
// data bits (with their bypass patterns, "0"/"1" texts, first character the
// most significant bit) of the devices before it (lower positions) and
// after it.
using HeaderTrailerInfo = rules::HeaderTrailerBits;

// How one device of a sequential chain is placed into the chain file: kind
// "SVF" (copy the part file at path, its header and trailer statements
// rewritten with the values here), "JTAG" (bypassed, nothing to copy) or
// empty (nothing known). A chain's own devices name their index in
// chainDevice instead of holding a frame: the merge cuts it from the
// chain's bypass patterns, kept once for the whole chain.
// Kind "MERGED": the part is already in the chain's merged body.
struct SequentialSvfEntry {
    std::string kind;
    std::string path;
    HeaderTrailerInfo frame;
    int chainDevice = -1;
};

namespace svfgen {

// A chain part as the chain file holds it, written line by line as the part
// comes: its frame statements replaced by the device's frame, the marked
// pair statements unmarked, and comment lines dropped unless kept.
class PartMerge {
public:
    PartMerge(std::FILE* out, HeaderTrailerInfo frame, bool comments);
    // One line without its line end.
    void Line(std::string& line);
    // The part's text in pieces of any size; End takes a last line without
    // its line end.
    void Take(std::string_view text);
    void End();
    // Every write went through.
    bool Good() const { return m_good; }

private:
    std::FILE* m_out;
    HeaderTrailerInfo m_frame;
    bool m_comments;
    bool m_skipToEnd = false; // inside a replaced statement that spans lines
    bool m_good = true;
    std::string m_partial;
};

} // namespace svfgen

// The SVF generation engine: the chain project and the output options of a
// run, and the builders that write SVF (or TKE 12.1) files for one device or
// for whole chains device after device. Callers without a window construct
// it, set members, then call SetProject, BuildIscChain, one builder and
// DeleteTempFiles. Results are 0 or more for success and a negative code
// after the failure has been reported.
class CGenerateSVFDlg {
public:
    // Result codes of the builders besides the failing step's own.
    enum : int {
        kRefused = -1,
        kCannotOpen = -8,
        kStaplNotBuilt = -21,
        kOutOfMemory = -20,
        kLoaderNotExpressible = -26,
    };

    explicit CGenerateSVFDlg(tarkon::ShellContext& context);
    CGenerateSVFDlg(const CGenerateSVFDlg&) = delete;
    CGenerateSVFDlg& operator=(const CGenerateSVFDlg&) = delete;
    virtual ~CGenerateSVFDlg();

    // A deep copy of project replaces the engine's project and is returned
    // (with m_strXcfFile set, its data files resolved as the chain file's
    // are); null changes nothing and returns null.
    XcfProject* SetProject(XcfProject* project);
    // The same with a project the caller gives up, taken as it is rather
    // than copied: a long chain is then held once.
    XcfProject* AdoptProject(std::unique_ptr<XcfProject> project);
    // Builds m_pIscChain from the project (null without IEEE 1532 work).
    void BuildIscChain();
    // Removes the cached algorithm files of the project's devices and frees
    // the working objects.
    void DeleteTempFiles();

    // The builders.
    int BuildSingleSVF(const char* path, int deviceNumber, unsigned char showResult);
    int BuildSequentialChainSVF(const char* path, unsigned char showResult);
    // Every device of the chain at once, from the families' turbo algorithms.
    int BuildTurboChainSVF(const char* path, unsigned char showResult);

    // The steps the builders share.
    int WriteDeviceSVF(std::string algorithmFile, std::string operation, std::string partNumber, std::string dataFile,
                       std::string checksum, std::string svfFile, int chainPart, int deGlitch, int kordel4,
                       std::string promFile);
    // The comment text that starts a chain SVF file.
    std::string BuildChainHeader(XcfChain* chain, const std::string& svfPath);
    int WriteIscChainSVF(const char* svfFile, IscChain* chain, int kind, bool quiet);
    int ReadDataFile(const std::string& dataFile, DeviceInfo* device, int flag, const char* package,
                     XcfChainDev* chainDevice);
    int ReadIniFile(const std::string& iniFile, DeviceInfo* device, int flag, const char* package);
    // 1 on success (also without a project), 0 after the failure was shown.
    int GetHeaderTrailerInfo(int chainIndex, int deviceIndex, HeaderTrailerInfo& out);
    int GetHeaderTrailerInfo(XcfProject* project, int chainIndex, int deviceIndex, HeaderTrailerInfo& out);
    int BuildChainEnableSVF(const char* svfFile, XcfProject* copy, int chainIndex, XcfChain* chain, const char* header);
    int BuildChainDisableSVF(const char* svfFile, XcfProject* copy, int chainIndex, XcfChain* chain);
    // Takes over project (deletes it).
    int BuildKordelUsercodeSVF(const char* svfFile, XcfProject* project);
    // 1 on success, -8 when a file cannot be opened.
    int MergeChainSVF(int deviceCount, const std::vector<SequentialSvfEntry>& entries, const char* svfFile,
                      const char* header, int startState, int endState);
    // While a sequential build lasts, the parts merged so far, in device
    // order, in one scratch file (the chain file takes it whole); null when
    // every part is merged from its file at the end.
    std::FILE* m_chainBody = nullptr;
    // The frame an entry's part is merged with: false when it cannot be cut.
    bool EntryFrame(const SequentialSvfEntry& entry, HeaderTrailerInfo& frame);
    // Merges the entry's part file into the body at once and removes it.
    int MergeEntryNow(SequentialSvfEntry& entry);
    // Where set, WriteDeviceSVF hands the chain part's text to it, not to a
    // file.
    svfgen::PartMerge* m_streamPart = nullptr;

    // The flash memories behind FPGA loaders, appended to svfFile: the
    // flash programmer at one chain position (1-based) of every chain, or
    // every flash programmer (the turbo form, its processor's header and
    // trailer statements in the standard form). 0 when none was handled;
    // negative when any failed, after its messages.
    int BuildFPGALoaderSVF(std::string svfFile, int position);
    int BuildTurboFPGALoaderSVF(std::string svfFile);
    // A loader's flash chain, in one run (the loader's turbo mode) or flash
    // after flash.
    int BuildFlashChainSVF(XcfFPGALoader* loader, std::string svfFile, const HeaderTrailerInfo& frame);

    // Keeps why a write of the output failed (errno of the failing call),
    // the first such failure of the build; always false, for returns.
    bool NoteWriteFailure(const char* path);
    // Keeps text, the system's cause of a write that failed below the
    // engine (an algorithm file, the processor's output), when it is the
    // build's first failure; path, the file the build asked for, is named
    // as the user knows it.
    void NoteWriteError(std::string text, const std::string& path);
    // After a failed run of the processor that wrote into path: its
    // messages, and why its output file could not be written when that was
    // why.
    void ReportProcessorFailure(SvpRunner& runner, const std::string& path);
    // The failure of the build, with that reason.
    void ReportFailed();
    std::string m_strWriteError;

    // A builder's closing box, "Build ... File: Successful.": held with the
    // closing line while the output waits to be put in place
    // (tarkon::HeldSuccess).
    void ShowResultBox(const char* text);
    // A refusal's reason, in the messages as well as in a box: a
    // command-line run shows no boxes.
    void ShowRefusal(const std::string& text);

    // The window's "Write Rev D Standard SVF file" box; without a window
    // there is none.
    virtual bool IsRevDBoxChecked() const { return false; }

    // Members, as the callers set them.
    std::unique_ptr<XcfProject> m_pProject;
    int m_bChainMode = 1;
    int m_bRevCRuntest = 0;
    int m_bSkipVerify = 0;
    int m_bWriteComments = 1;
    int m_bWriteHeader = 1;
    std::unique_ptr<SvpReader> m_pSvpReader;
    std::unique_ptr<SvpData> m_pSvpData;
    int m_bFlashProgrammer = 0;
    std::string m_strSvfFile;
    // The output's name in the file headers when the builder writes it
    // under another (a temporary file renamed on success); empty: the path
    // written.
    std::string m_strOutputName;
    std::string m_strDataFile;
    int m_nDeviceNumber = 0;
    std::string m_strDeviceCount;
    std::string m_strDeviceName;
    std::string m_strXcfFile;
    std::string m_strDeviceOperation;
    int m_bWriteReset = 0;
    int m_bDeGlitch = 0;
    int m_bSequentialEnableDisable = 1;
    int m_bVerifyUsercode = 0;
    int m_hIscContext = 0;
    int m_bRevD = 0;
    int m_nTkeMode = 0;
    int m_nTkeDevicesWritten = 0;
    int m_nTkeMaxDataLength = 0;
    int m_nMaxDataSize = 64000;
    int m_bSetMaxDataSize = 0;
    int m_bTkeComments = 0;
    std::string m_strTkeHeader;
    int m_bTkeVerifyUsercode = 0;
    std::unique_ptr<SVPTurboProject> m_pTurboProject;
    std::unique_ptr<IscChain> m_pIscChain;
    // While a sequential build lasts (ChainPatternsScope), the bypass
    // patterns of the project's chain are read once, at the first frame, for
    // all its devices' frames.
    bool m_keepChainPatterns = false;
    std::unique_ptr<rules::ChainBypassPatterns> m_chainPatterns;
    const XcfChain* m_patternsChain = nullptr;
    // In the same while, the devices whose algorithm files differ only in
    // their frames and save names run one reading of them. The marked form of
    // the algorithm file composed last, and that file's name.
    SvpSharedReading m_sharedReading;
    SvpMarkedComposition m_lastComposition;
    std::string m_lastCompositionFile;
    // The instruction length of the chain part WriteDeviceSVF wrote last, as
    // its text went to the file; none where the file held text before.
    std::optional<int> m_partInstructionLength;
    // In a sequential SVF build nothing reads a device's algorithm file by
    // name but its loading: it is composed in memory, and written only when
    // its reading cannot be shared. The composition not yet written.
    bool m_composeAlgorithmsOnly = false;
    struct PendingAlgorithm {
        std::string path;
        std::string bytes;
        bool holdsKey = false;
    } m_pendingAlgorithm;
    class ChainPatternsScope {
    public:
        explicit ChainPatternsScope(CGenerateSVFDlg& engine);
        ~ChainPatternsScope();
        ChainPatternsScope(const ChainPatternsScope&) = delete;
        ChainPatternsScope& operator=(const ChainPatternsScope&) = delete;

    private:
        CGenerateSVFDlg& m_engine;
    };
    // Every device's bypass member of the chain; false after the message of
    // the first that cannot be read.
    bool ChainBypassMembers(const XcfChain& chain, std::vector<rules::BypassMember>& members);

    // The engine's private folder for the files besides the output (per-device
    // algorithm files and SVF parts, the fixed temporary names): made on
    // first use beside the working directory's files and removed with
    // everything in it by DeleteTempFiles and the destructor.
    std::string TempPath(const std::string& name);
    // The name the headers give the output file written at path.
    std::string HeaderName(const std::string& path) const;

    // The file kind the preparation's failure texts name ("SVF", "STAPL").
    const char* m_buildKind = "SVF";

    // How ReadDataFile reads for the builder: configuration bitstreams of
    // FPGA families through the read-back converter (else the bitstream
    // converters), and the JEDEC extras of encrypted or ZuASSP files (their
    // USERCODE and key fields).
    struct DataFilePolicy {
        bool configBitstreams = true;
        bool jedecExtras = true;
        // An empty data file name refused before anything is read.
        bool refuseEmptyName = true;
        // An encrypted JEDEC file's chain CRCs written into "Usercode_TDI"
        // (not for the chain's first device); without it the data is only
        // marked CRC-updated, wherever the device sits.
        bool chainCrcUsercode = true;
        // Encrypted JEDEC files get the fuse mask as plain ones do.
        bool maskEncryptedJedec = false;
        // The box of an initialisation pattern that cannot be read.
        const char* iniFailure = "Error Reading INI File.\r\n";
    };
    DataFilePolicy m_dataPolicy;

    // Slim TKE's turbo streams cannot select an operation group for the
    // former brand's parts: one such device the database knows, bypassed
    // or not, makes the chain's operation select 0.
    bool m_pelmorSelectsNone = false;

    // The clock of the files' creation dates (null: the system clock).
    std::function<std::time_t()> m_clock;

protected:
    void RemoveTempFolder();
    std::string SingleDeviceHeader(const std::string& operation, const std::string& partNumber,
                                   const std::string& dataFile, const std::string& checksum,
                                   const std::string& svfFile);
    int EbrSourceStatements(const std::string& operation, const std::string& partNumber, const std::string& dataFile,
                            const std::string& promFile, std::string& statements);
    int EbrFailed(const std::string& operation, const std::string& partNumber);
    int PromFileInvalid(const std::string& promFile);
    // Loads an algorithm into the runner with its pin levels sent to a
    // scratch file, never to a cable.
    int LoadWithoutCable(SvpRunner& runner, const std::string& algorithmFile);
    // Writes the composition held for the file, where one is: 0, or the
    // composer's write failure.
    int WritePendingAlgorithm(const std::string& algorithmFile);
    int AddMaskField(DeviceInfo* device, XcfChainDev* chainDevice, FamilyList* family);
    int OperationGroup(const std::string& operation, DeviceInfo* record, bool chainPart) const;
    // Creates the SVF file with the header comments and the statements that
    // follow them.
    int WriteSvfPreamble(SvpRunner& runner, const std::string& svfFile, const std::string& header,
                         const std::string& statements);
    int OpenTke(SvpRunner& runner, SvpPort& port, DeviceInfo* record, const std::string& operation,
                const std::string& file, bool single);
    // The database-device preparation that the single-device and the
    // sequential builders share; sequential selects the sequential form.
public:
    struct DevicePrep;

protected:
    int PrepareDatabaseDevice(DevicePrep& prep);
    int BuildSingleDevice(const char* path, int chainIndex, int deviceNumber, unsigned char showResult);
    int WriteSingleDatabaseDevice(const char* path, DevicePrep& prep);
    int WriteSingleIscDevice(const char* path, int deviceNumber, XcfChainDev* device, const std::string& operation,
                             unsigned char showResult);
    int BuildSequentialChain(const char* path, int chainIndex, unsigned char showResult);
    int SequentialDevice(const char* path, int chainIndex, int index, SequentialSvfEntry& entry,
                         unsigned char showResult);
    // Maps the chain of copy (operations already admitted) into
    // m_pTurboProject: the chain's operation select, every device's turbo
    // algorithm and fuse data. 0, or the failure after its messages.
    int BuildTurboProject(XcfProject& copy, int chainIndex, const char* failureLine);
    // "Write RESET in SVF file" puts the start move before the chain's run
    // and the closing move after the file's last pass (flashFollows: a
    // flash pass comes after this one).
    int RunTurboChain(XcfProject& copy, int chainIndex, const char* path, const std::string& header,
                      bool flashPass, bool flashFollows = false);
    int BuildTurboFlashChainSVF(int chainIndex, const char* path);
    int AppendIscTurbo(const char* path, unsigned char showResult);
    int BuildChainFrame(const char* svfFile, XcfChain* chain, const char* header, bool enable);
    int AddFrameDevice(SVPTurboChain* turbo, XcfChain* chain, int index, bool dynamic, bool enable);
    int FrameFuseData(XcfChain* chain, XcfChainDev* device, DeviceInfo* record);
    int RunFrame(const char* svfFile, const char* header, bool enable);
    int ClearFrame(const char* svfFile);
    int KordelUsercodeDevice(const char* svfFile, XcfProject& project, int chainIndex, int index, XcfChainDev* device,
                             DeviceInfo* record);
    // A flash programmer in a TKE file: kLoaderNotExpressible after the message.
    int RefuseLoaderDevice(XcfChainDev* programmer);
    // The checks a flash programmer passes before its loader device takes
    // its place: 0, or kLoaderNotExpressible after the message.
    int CheckLoaderDevice(XcfChainDev* programmer);
    int FlashLoaderSvf(const std::string& svfFile, int position, bool turbo);
    int FlashLoaderSvfDevice(const std::string& svfFile, int chainIndex, int index, bool turbo);
    int FlashSvfPart(const std::string& svfFile, XcfChainDev* device, XcfFPGALoader& loader, XcfFlashDevice& flash,
                     const HeaderTrailerInfo& frame, const std::string& core, bool turbo, long long start);
    int RunFlashSvf(flashprep::ScriptRun& run, XcfChainDev* device, XcfFlashDevice& flash, std::string dataFile,
                    bool turbo, long long start);
    int TurboFlashChainSvf(XcfFPGALoader& loader, const std::string& svfFile, const HeaderTrailerInfo& frame,
                           bool start, bool end);
    int SequentialFlashChainSvf(XcfFPGALoader& loader, const std::string& svfFile, const HeaderTrailerInfo& frame,
                                bool start, bool end);
    // Plays a "JTAG-STAPL" device's action into svfPath: 0, or kRefused after
    // the failure was reported.
    int PlayStaplDevice(int chainIndex, int deviceIndex, XcfChainDev* device, const std::string& svfPath, bool reset);
    void RefuseOperation(XcfChainDev* device, const std::string& operation);
    static void RestoreRecord(DeviceInfo* record);
    int FindDeviceTemplate(DevicePrep& prep);
    // Quiet: no report, and the chain device does not record the file.
    int WriteAlgorithmFile(DevicePrep& prep, bool quiet = false);
    int PrepareReadBack(DevicePrep& prep);
    int PrepareFuseData(DevicePrep& prep);
    int ApplyUsercode(DevicePrep& prep);
    int PrepareIniPattern(DevicePrep& prep);
    int RewriteOperation(DevicePrep& prep);
    int PrepareEncryptionKey(DevicePrep& prep);
    int PrepareProtectionKey(DevicePrep& prep);
    bool EncryptedFileRefused(const DevicePrep& prep, bool logToo);

    tarkon::ShellContext& m_context;
    std::string m_strTempDir;
    platform::RemovedOnStop m_tempDirOnStop;
    // The files of the build's own folder are scratch: written without sync.
    std::unique_ptr<platform::ScratchFolder> m_tempDirScratch;
};
