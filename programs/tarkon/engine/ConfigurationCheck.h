#pragma once

#include <string>

#include "programs/tarkon/chainview/CMyListView.h"

class ChainEngine;
class DeviceInfo;
class XcfChain;
class XcfChainDev;
class XcfProject;

namespace chainview {
class CMyListView;
}
namespace tarkon {
struct ShellContext;
}

namespace engine {

// The run status of a failed check.
inline constexpr int kCheckFailed = -2;

// Where a failed rule's message goes.
enum class Output { None, Log, BoxAndLog, LogThenBox };
// The closing line after a failed rule's message.
enum class Closing { None, Unsuccessful, Diagnostic, DiagnosticBoxAndLog, KeyRule };
// A subject whose failure marks no Status cell.
inline constexpr int kNoRow = -1;

// The messages of the configuration check that differ between the programs
// that share it; the defaults are Tarkon's.
struct CheckTexts {
    chainview::DataCheckTexts data;
    // The closing line after a failed key rule.
    const char* keyClosing = "\r\nCheck configuration setup: Unsuccessful.\r\n\r\n";
    // The end of the key set-up failures after their sentence.
    const char* keyMessageEnd = "\r\n\r\n";
    // A key file that cannot be read: "{file}" its name, "{why}" the reason.
    const char* keyFileFrame = "File {file}: {why}";
    const char* bsdlMissing = "BSDL file not found or invalid.\r\n";
    // Put before the refusal of an SVF device whose instruction length
    // cannot be read when a device's place in the chain is worked out.
    const char* svfLengthLead = "";
    // The configuration check's refusal of an SVF device whose instruction
    // length cannot be read ("%s" the file), logged and closed for the
    // diagnosis; none: the reason is shown and logged.
    const char* svfLengthUnread = nullptr;
    // Asked before a verify or checksum reads a second-generation Zelmo
    // device back, whose HVOUT pins may glitch; none: not asked.
    const char* zelmoQuestion = nullptr;
    // The refusal of the serial access mode on a cable other than USB;
    // none: every cable serves it.
    const char* serialNeedsUsb = "\r\nUSB Cable is needed to process qelCONFIG mode.\r\n";
    // The refusal of the I2C access mode on a cable other than USB, which
    // alone carries an I2C bus; none: every cable serves it.
    const char* i2cNeedsUsb = "\r\nUSB Cable is needed to process I2C Interface Programming mode.\r\n";
    // The refusal of the byte-wide access mode on a cable other than the
    // CPU parallel cable; none: every cable serves it.
    const char* byteWideNeedsCpuCable = "\r\nqorCPU Parallel Cable is needed to process Byte-wide mode.\r\n";
    // The closing line after a failed rule.
    const char* unsuccessful = "\r\nCheck configuration setup: Unsuccessful.\r\n\r\n";
    // The closing line of a check that verified no chain.
    const char* successUnverified = "\r\nCheck configuration setup: Successful (Ignored JTAG Connection "
                                    "Checking).\r\n";
    // The data file check runs on every check, not only when the file has
    // changed since the last one, and a JEDEC file is judged by it alone.
    bool dataFileCheckEveryRun = false;
    // A chain that fails its verification is verified once more with the
    // pins at rest; the failures are logged, not boxed.
    bool verifyAgainAtRest = false;
};

// The texts the engine's checks use.
const CheckTexts& TextsOf(const ChainEngine& engine);

// Operations that read, count or show what a device holds: they run
// without a data file.
bool NeedsNoDataFile(const char* op);

// One run of the configuration check over the engine's open project: the
// cable set-up, the rules of every device, then each chain verified on the
// board. Lives only while the check runs.
class ConfigurationCheck {
public:
    explicit ConfigurationCheck(ChainEngine& engine);
    int Run();

    // The device under the rules: the row's device, or for a flash
    // programmer its CPLD device; marks go to the row.
    struct Subject {
        XcfChain* chain = nullptr;
        XcfChainDev* device = nullptr;
        DeviceInfo* record = nullptr;
        int row = 0;
        bool dataFileChecked = false; // the chain view's data file check ran (and noted what it found)
    };

    // The failure frame: message, closing line, run status -2 and the
    // subject's Status cell ("N/A" for a bypass operation when naForBypass).
    // Always 0.
    int Fail(const Subject& s, const std::string& message, Output output, Closing closing, bool naForBypass = false);
    // The message of a device: "\r\nDevice%d %s: " and text.
    static std::string DeviceText(const XcfChainDev* device, const std::string& text);

private:
    // The engine's cable for the check: false when the check ends there
    // (every row marked FAIL), true also when the project continues on errors.
    bool InitCable();
    // Each rule returns 1 to go on with the device and 0 after a failure;
    // DeviceRules may also end the device's rules early with 1.
    int DeviceRules(Subject& s);
    int FlashProgrammerRules(Subject& s, bool& skip);
    int ReadBackBitstream(Subject& s);
    int Kelmix(Subject& s);
    int InstructionLengthRule(Subject& s);
    int Route(Subject& s);
    int PlaceholderRule(Subject& s);
    int UserFlashRule(Subject& s);

    // Security keys.
    int KeyRules(Subject& s);
    int FeatureRowChoice(Subject& s, int& choice);
    int ProtectKeyRule(Subject& s, int choice);
    int EncryptionKeyRule(Subject& s, int choice);
    int EncryptedDunorFile(Subject& s);
    int SecurityData(Subject& s);
    bool CommandLineKeysApply() const;

    // Data files.
    int BsdlFileRule(Subject& s);
    int SvfOrStaplFileRule(Subject& s, bool svf);
    int DataFileRules(Subject& s);
    int IscFileRule(Subject& s, const std::string& path);
    int BitstreamFileRule(Subject& s, const std::string& path, bool binary);
    int JedecFileRule(Subject& s, const std::string& path);
    int EncryptedJedecRule(Subject& s, const std::string& path);
    int JedecSecurityMarks(Subject& s, const std::string& path);
    void NoteTransmissionChecksum(const std::string& path);
    enum class FileKind { Bsdl, Checked, Other, OtherAscii };
    int ModificationRule(Subject& s, const std::string& path, FileKind kind);
    // The data file check of a file whose time the rule above took; a failed
    // check forgets the file's time and checksum.
    int CheckedDataFile(Subject& s);
    void UpdateBypassInstruction(Subject& s, int length);
    void MarkModified();

    // Cable capability and chain verification.
    int CableCapability(Subject& s);
    int ProbeLowVoltageCable(Subject& s);
    int VerifyChains();
    int VerifyChain(int chainIndex);
    // One verification of the chain by a fresh scanner; the scanner's cable
    // set-up failing is -2.
    int VerifyChainOnce(XcfChain* chain, bool twoChains);
    void DriveChainPins(XcfChain* chain, bool twoChains);

    void Mark(int row, const char* text, int image);
    void MarkAll(const char* text, int image);
    void MarkChain(int chainIndex, const char* text, int image);
    int Row(int chainIndex, int deviceIndex) const;
    DeviceInfo* Record(const XcfChainDev* device) const;
    bool CableIs(const char* type) const;

    ChainEngine& m_engine;
    tarkon::ShellContext& m_context;
    chainview::CMyListView& m_view;
    XcfProject* m_project = nullptr;
    int m_lastResult = 0;
    bool m_lowVoltageWarned = false;
};

} // namespace engine
