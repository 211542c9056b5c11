#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BScanParser;
class DeviceInfo;
class XcfChainDev;
class XcfFlashDevice;

namespace tarkon {
struct ShellContext;
}

// The preparation of a flash memory behind an FPGA loader, one for the
// download on the cable and for its SVF twins: the core operation of a
// flash operation's long name, the vector script that fits the flash and
// the loader, the data image, the size checks and the address window, and
// the call of the vector script processor. Where the callers part, the
// difference is a parameter.
namespace flashprep {

// Texts the flash routines end with.
extern const char* const kOperationFailed; // "\r\n\tOperation Failed. (see log file for more details.)\r\n"
extern const char* const kDoneWithErrors;  // the continue-on-error line
extern const char* const kNoError;         // " Operation Done. No Error.\r\n"

// The operation a long flash operation name comes down to; a scan
// operation becomes "Verify ID" unless keepScan.
std::string CoreOperation(const std::string& name, bool keepScan = false);
// The seven "Calculate File Size Checksum" names (no XFlash form), and the
// seven "Calculate Device Size Checksum" names.
bool IsFileSizeChecksum(const std::string& name);
bool IsDeviceSizeChecksum(const std::string& name);
inline bool IsChecksumOperation(const std::string& name)
{
    return IsFileSizeChecksum(name) || IsDeviceSizeChecksum(name);
}
// Core operations that run over the whole device when there is no data.
bool RunsWithoutData(const std::string& core);
// The operations that write or compare the data file's bytes.
bool UsesData(const std::string& core);
// What a flash's operation does when it has no data: it runs over the whole
// device, runs as it is (Verify ID, Toggle_ProgramN), passes the flash over (Bypass), or is
// none the flash offers, which must fail: running nothing would end as a
// success.
enum class WithoutData { kWholeDevice, kAsItIs, kPassOver, kNotOffered };
WithoutData RunWithoutData(const std::string& core);
// The words that name an operation the flash does not offer.
std::string NotOfferedText(const std::string& flash, const std::string& operation);

// Bytes of a flash by its size code: 512 is 64 KiB, 513 64 MiB, any other
// n is n Mbit.
std::uint64_t DeviceBytes(std::uint32_t code);
// The bytes of the whole device by its record's fuse count (Mbit), as the
// device-size checksum reads it.
std::uint64_t RecordBytes(std::uint32_t code, const DeviceInfo* record);
// The limit text when size bytes do not fit a device of that code; empty
// when they do.
std::string SizeLimitText(std::uint64_t size, std::uint32_t code);
// The size of one sector by the record's address ranges; 0 when there is
// none to go by (code 512, no record, no ranges).
std::uint64_t SectorSize(std::uint32_t code, const DeviceInfo* record);
// Fits the address window to the data: the base back to 0 when the data
// would pass the device's end, the end address raised to the start of the
// last sector the data touches. True when either changed.
bool FitAddressWindow(XcfFlashDevice& flash, const DeviceInfo* record);

// The image of a data file: a PROM hex file is converted into imagePath
// (its start address into start); any other file is its own image.
enum class Image { kOwn, kConverted, kFailed };
Image MakeImage(const std::string& dataFile, const std::string& imagePath, unsigned& start);
// The size of an image in bytes (a text bitstream counts its bits / 8).
std::uint64_t ImageSize(const std::string& path);
// path + ": file is invalid or not supported in this version.\r\n".
std::string InvalidFileText(const std::string& path);
// Shows that text as what ended the device (and the run, unless more follows).
void ReportInvalidFile(tarkon::ShellContext& context, const std::string& path);

// Which of the callers chooses the script: the download of one flash, its
// SVF twin (whose boundary-scan form is always the one without WE), or a
// flash of a flash chain (no boundary-scan or WE forms; the SPI
// instruction by the flash's own operation).
enum class ScriptForm { kDownload, kSvf, kChain };

struct ScriptChoice {
    ScriptForm form = ScriptForm::kDownload;
    std::string flashName;
    std::string flashFamily;
    const XcfChainDev* loader = nullptr; // the loader's CPLD or FPGA device
    std::string accessMode;              // the chain device's (one-flash forms)
    std::string flashOperation;          // the flash's own (chain form)
    std::string bsdlFile;                // the loader's
    bool weConnected = false;
    bool secure = false;
};

// The vector script of a flash: the record's algorithm template found
// under the database folder, adjusted by the flash and loader families,
// with the processor's options for them set. 0 with path set, or -1 after
// the failure was shown (no record, the search failed). Found nothing:
// path stays empty but for the fallbacks of the families.
int ChooseScript(tarkon::ShellContext& context, const ScriptChoice& choice, std::string& path);
// The 64 KiB sectors that hold the configuration of a loader of that many
// fuses.
int ProtectedSectors(std::uint32_t fuses);

// A data file changed since the project stored its time: the question, the
// log of the answer, then the file measured, checked and stored. 0 to go
// on, -1 after the messages. timeHolder keeps the stored time; failureLine
// adds kOperationFailed after a failure; stored runs once a new size and
// time are in the project.
struct ChangedFile {
    XcfChainDev* timeHolder = nullptr;
    XcfFlashDevice* flash = nullptr;
    const DeviceInfo* record = nullptr;
    std::string dataFile;
    std::string imagePath;
    bool failureLine = true;
    // The operation writes or compares the file's bytes: without the file
    // (or without one named) it ends with the file's message.
    bool required = false;
    std::function<void()> stored;
    // Whether a changed file is asked about before it is used; Kestrad
    // uses it without asking.
    bool askFirst = true;
};
int CheckChangedDataFile(tarkon::ShellContext& context, const ChangedFile& change);

// The arguments of one run of the vector script processor's one-device form.
struct ScriptRun {
    std::string script;
    std::string dataFile;
    std::string output; // the read-back file on the cable, the SVF file in file mode
    std::string bsdlFile;
    std::string logFile;
    std::uint64_t dataSize = 0;
    std::string operation;
    std::string programDir;
    std::string comment;
    bool live = true;
    int tirLength = 0, tdrLength = 0, hirLength = 0, hdrLength = 0;
    BScanParser* parsers[3] = {nullptr, nullptr, nullptr};
    int startReset = 0, endReset = 0;
    int tckDelay = 1;
    bool busyConnected = false;
    unsigned short deviceId = 0;
    bool continueOnError = false;
    std::uint32_t addressBase = 0, endAddress = 0, deviceSize = 0;
    bool reinitialize = false;
};
int RunScript(const ScriptRun& run);
// The processor's last error text, its lines ended "\r\n", and "\r\n".
std::string ProcessorFailureText();
// The elapsed time of a flash run: "\r\n\t<label> time: %02ld hrs %02ld min, %02ld sec.".
std::string RunTimeText(const char* label, long long seconds);

} // namespace flashprep

class XcfFPGALoader;
class XcfFlashChain;

namespace flashprep {

// A flash chain's copy made ready for one run of the whole chain: each
// flash's script stored in it, each PROM hex file converted into an image
// of its own in imageDir and named as the flash's file, the sizes checked
// and the windows fitted. forSvf prepares the data of every operation, the
// cable run only that of the operations that use it. 0, or -1 after the
// message; images lists what was made, for the caller to remove.
struct TurboChain {
    bool forSvf = false;
    std::string imageDir;
    std::vector<std::string> images;
};
int PrepareTurboChain(tarkon::ShellContext& context, const XcfFPGALoader& loader, XcfFlashChain& copy,
                      TurboChain& turbo);

} // namespace flashprep
