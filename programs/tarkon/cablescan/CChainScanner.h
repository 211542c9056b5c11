#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/BObject.h"
#include "programs/tarkon/cablescan/ScanRecords.h"

class CInterface;
class DeviceInfo;
class DeviceList;
class XcfChain;
class XcfChainDev;
class XcfProject;

namespace tarkon {
struct ShellContext;
}

// Results of the chain scanner.
enum ChainScanResult : int {
    kScanOk = 0,
    kScanNoDevice = -7,
    kScanTooManyDevices = -15,
    kScanChainFailed = -16,
};

// The most devices a chain holds.
inline constexpr int kMaxChainDevices = 100;

namespace dialogs {

// What a program's scanner does in its own way; the defaults are the main
// program's. The bit patterns, the reading of the answers and the codes are
// the same for every program.
struct ScannerFlavour {
    // "AutoScan Options"/"LimitedScan" knows "Custom" (TRST and QOREN from
    // the project).
    bool customScanOption = true;
    // TRST and QOREN of a scan, a diagnosis and the move to the ID state
    // come from the caller; else both are driven low.
    bool levelsFromCaller = true;
    // An execute step before each older-protocol shift and at its end.
    bool legacyExecuteStep = true;
    // On a USB cable the first older-protocol ID is read one sample a bit.
    bool singleSamplesOnUsb = true;
    // The JTAG scan drives TRST high and goes from Capture-DR straight to
    // Shift-DR; else it leaves TRST and passes through Pause-DR.
    bool directShiftDr = true;
    // Devices sharing an ID get the list of their names.
    bool sharedNames = true;
    // The DUAL search flushes and goes through Pause-IR to Shift-DR; else it
    // takes the execute step and ends in the ID state.
    bool dualPauseIr = true;
    // Verification: a device's debug option turns a failure into a warning.
    bool debugMode = true;
    // Verification: flash-programmer devices are bypassed like placeholders
    // (else only the flash programmers' pseudo devices, which have no ID).
    bool flashProgrammerBypassed = true;
    // Verification: the ID instruction of the bypass-type families by the
    // family rule; else by the family names "Custom" and "IEEE 1532".
    bool idInstructionByRule = true;
    // Where the cable queue is flushed, a 1 ms wait instead.
    bool waitForFlush = false;
    // The diagnosis takes the pin setting from the diagnosis copy, not the
    // configured project.
    bool diagnosisPinsFromCopy = false;
    ScanRecordRules records;
};

} // namespace dialogs

// The board-level chain scanner: scans a board's chain into a project,
// verifies a configured chain's IDs, counts its BYPASS registers, identifies
// DUAL devices and diagnoses a broken chain. All of its bit traffic goes
// through its cable object, so it runs alike on every cable and on the
// simulated board. One scanner serves one job of its caller.
class CChainScanner : public BObject {
public:
    explicit CChainScanner(tarkon::ShellContext& context, const dialogs::ScannerFlavour& flavour = {});
    CChainScanner(const CChainScanner&) = delete;
    CChainScanner& operator=(const CChainScanner&) = delete;
    ~CChainScanner() override;

    // The cable engine from "Port and Cable Setting" and the scan option
    // from "AutoScan Options"; no detection. Returns 0.
    int InitCable();

    // Appends the chain the board answers with to the project: 0, or -7 no
    // device, -15 more than 100, -16 a chain or ID failure.
    int ScanBoard(XcfProject* project, bool driveQOREN, bool driveTRST);
    int ScanJtagChain(XcfChain* chain, XcfProject* project);

    // ID verification of a configured chain (devices listed from TDI).
    void MoveToIDState(XcfProject* project, XcfChain* chain, bool qorenLevel, bool trstHigh, bool useProjectTrst,
                       bool useProjectQoren);
    int VerifyChain(XcfProject* project, XcfChain* chain, int* failIndex);
    int CheckDeviceCount(int count, int jtagFlag);
    static int IsTevlo3KPart(const char* name);

    // DUAL devices among the "JTAG-NOP" placeholders of a fresh JTAG scan.
    int IdentifyDualDevices(XcfChain* chain);

    // Marks the suspect signals of the configured chain chainIndex on the
    // same chain of the diagnosis project. Always 0.
    int DiagnoseChain(XcfProject* project, XcfProject* diagnosis, int* suspectIndex, bool qorenLevel, bool trstLevel,
                      int chainIndex = 0);

    int m_bJtagOnly = 0;
    int m_bJtagChain = 0;
    int m_nDeviceCount = 0;
    int m_bNTSystem = 0;
    int m_nScanOption = 0;
    CInterface* m_pInterface = nullptr;

private:
    // Pin set-up shared by every operation.
    void ProjectLevelPins(const XcfProject* project);
    void ProjectLinePins(const XcfProject* project);
    void Flush();
    // A flush, or the flavour's wait in its place.
    void Settle();
    void ResetCounters();
    // Clocks with a sample before each; bits from the pattern function.
    void SampledClocks(int count, bool (*bit)(int));
    void Clocks(int count, bool value);
    void Pump(int a, int c, int d);
    uint32_t ReadBits(int& index, int count);
    // The device count's two passes over the bypass registers: devices
    // missing and in surplus, by each pass, within the window of samples.
    struct BypassCount {
        int window = 0;
        int missing1 = 0;
        int surplus1 = 0;
        int missing2 = 0;
        int surplus2 = 0;
    };
    BypassCount CountBypassRegisters(int n, bool fill, int window);
    void FillInstructionRegisters();
    int Sample(int index);
    // Reads the samples of the last sampled block out of the cable object
    // and starts the counters afresh.
    void Collect();

    // Device records of a scan.
    DeviceList* Database() const;
    XcfChainDev* AddZevDevice(XcfChain* chain, const DeviceInfo* record, uint32_t id);
    XcfChainDev* AddJtagDevice(XcfChain* chain, const DeviceInfo* record, uint32_t id);
    XcfChainDev* AddPlaceholder(XcfChain* chain, const DeviceInfo* record, uint32_t id, bool bypass);
    void FillDualDevice(XcfChainDev* device, const DeviceInfo* record, uint32_t id);

    // Verification halves.
    int VerifyZevChain(XcfProject* project, XcfChain* chain, int* failIndex);
    int VerifyJtagChain(XcfProject* project, XcfChain* chain, int* failIndex);
    int VerifyJtagDevice(XcfChainDev* device, int d, uint32_t v, int* failIndex);
    int ReportFailure(XcfChainDev* device, int d, uint32_t expected, uint32_t read, int* failIndex, bool& stop);
    void NoteIdMismatch(const XcfChainDev* device, int d, uint32_t expected, uint32_t read);
    void ReportClosingPattern(XcfChain* chain, uint32_t closing);
    bool RenameByAlias(XcfChainDev* device, const DeviceInfo* record, bool keepPackage);

    // Diagnosis halves.
    void DiagnoseZev(const XcfProject* project, XcfChain* configured, XcfChain* diagnosis, int* suspectIndex);
    void DiagnoseJtag(const XcfProject* project, XcfChain* configured, XcfChain* diagnosis, int* suspectIndex);

    tarkon::ShellContext& m_context;
    dialogs::ScannerFlavour m_flavour;
    int m_samples = 0;          // samples taken since the last reset
    std::vector<uint8_t> m_read; // the samples of the last block collected
};
