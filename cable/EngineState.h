#pragma once

// The one engine state of the process, behind CableLink's free functions.
// Tests reach it here to inspect it, to open a simulated USB cable by hand
// and to reset it between cases.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "platform/ftdi/FtcJtag.h"
#include "platform/usblink/UsbLink.h"

namespace platform {
class CableLock;
}

namespace cablelink {

// A header or trailer register: its length and optional bit pattern, in
// row order ((length + 7) / 8 bytes, first byte most significant).
struct ChainRegister {
    int length = 0;
    bool hasPattern = false;
    std::vector<uint8_t> pattern;

    // Bit i of the register (0 = the first bit shifted); without a pattern
    // the default bit.
    bool Bit(int i, bool fallback) const;
};

struct EngineState {
    uint16_t outputPort = 0x378;
    uint16_t inputPort = 0x379;
    std::string cable;
    bool cpuCable = false;
    bool simCable = false; // "SIM": the simulated board behind the parallel path
    bool simPelmor = false; // the simulated board is wired as a PELMOR cable
    bool ftdiOpen = false;
    bool ezusbOpen = false;
    FTC_HANDLE ftdiHandle = 0;
    USBHANDLE usbHandle = nullptr;
    std::string usbLink = "EzUSB-0";
    bool nt = false;
    bool hasNtDriver = false;
    std::string ntDriver;

    uint8_t pinImage = 0;
    uint8_t pelmorControl = 0;
    uint8_t pelmorQoren = 0;
    // Last driven levels of TRST, TMS, TDI, TCK, TDO, cable enable, QOREN/PROG.
    int levelTrst = 9, levelTms = 9, levelTdi = 9, levelTck = 9, levelTdo = 9, levelCableEn = 9, levelQoren = 9;
    // EZ-USB pin bits of the open cable's firmware.
    uint8_t usbTdi = 0x01, usbTck = 0x02, usbTms = 0x04, usbQoren = 0x08, usbTrst = 0x10;

    int currentState = STATE_UNDEFINED;
    int endIR = STATE_UNDEFINED;
    int endDR = STATE_UNDEFINED;
    ChainRegister hdr, hir, tdr, tir;
    bool drTrailerDone = true;
    bool irTrailerDone = true;
    bool stacking = false;
    bool mixedChain = false;
    bool parityCheck = false;
    int slaveSpi = 0;
    int i2c = 0;
    int protocol = JTAG_1149_1;
    float frequency = 1000.0f;
    int tckDelay = 1;
    // The TCK delay the caller set; the frequency stretch is added to it, so
    // that setting a low frequency again does not add the stretch twice.
    int baseTckDelay = 1;
    int continueOnError = 0;
    bool debug = false;
    std::string logFile;
    std::string outputFile;
    std::string debugFile;
    int keyAttach = 0;
    int errorCode = 0;
    int rowCount = -1;
    int loop = 0;
    bool readRegInit = false;
    uint32_t maxMutexDelay = 1000000;
    bool portDirectionSet = false;
    bool kestradUnit = false;
    std::string cableDescription;
    std::unique_ptr<platform::CableLock> parallelLock;

    // The log file names whose failed writes were reported already.
    std::vector<std::string> logFailuresReported;
    std::string lastLogError;

    EngineState();
    ~EngineState();
    EngineState(EngineState&&) noexcept;
    EngineState& operator=(EngineState&&) noexcept;
};

EngineState& State();

// Back to the state of a freshly loaded library (the simulated USB cables
// and the LptGate queue are left to their own resets).
void ResetEngine();

// True when a trace line is due: continue-on-error or debug mode on and a
// log file named.
bool Tracing();

// Appends a text to the log file (when named). A failure is reported once
// per file name on standard error and kept in lastLogError; it never
// changes an operation's result.
void LogWrite(const std::string& text);
// LogWrite, and in debug mode the text also goes to the host's callback.
void Trace(const std::string& text);
// Appends a text to the output file (when named), with the same rule.
void OutputWrite(const std::string& text);

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Which path a pin operation takes.
inline bool UsbOpen() { return State().ftdiOpen || State().ezusbOpen; }
bool PelmorWiring();      // writers: the first letter of the cable name
bool PelmorReader();      // readers: the whole name (or a simulated PELMOR board)

// Sets the EZ-USB pin bits for the firmware that the opened cable reports
// ("EXUSB-FX2", "USBFX2" or "USBISP"); false, with the bits unchanged, for
// any other text.
bool SetUsbPinMasks(const char* version);

// Parallel port access: the driver queue when the NT flag is set, else a
// direct register access.
void PortWrite(uint16_t address, uint8_t value);
int PortRead(uint16_t address);

// Makes the "SIM" cable's board reachable as the parallel port.
void AttachSimulatedCable();

// The header and trailer shifts of a scan (shared by every scan engine).
int ShiftHeader(unsigned short flags);
void ShiftTrailer(unsigned short flags);

// The scan report and the result rule shared by the scan engines.
struct ScanReport {
    unsigned short flags = 0;
    int n = 0;
    BByteBuffer* tdi = nullptr;
    BByteBuffer* tdo = nullptr;
    BByteBuffer* mask = nullptr;
    // The captured TDO in row order: as many bytes as the TDO buffer has (the
    // TDI buffer without one), the scan in the last D of them.
    const std::vector<uint8_t>* received = nullptr;
    int errors = 0;
    bool bitErrors = true; // list the "Bits Error" lines
    bool bitMap = false;   // write the bit map to the output file
};
// Writes the report when due, sets the error code, and returns the result.
int ReportAndResult(const ScanReport& report);
// Compares the captured TDO (row order, aligned with the TDO buffer by the
// last bytes) with the expected TDO under the mask and returns the number of
// differing bits; in capture mode stores it into the TDO buffer instead.
int CompareOrStore(unsigned short flags, int n, BByteBuffer* tdo, BByteBuffer* mask,
                   const std::vector<uint8_t>& received);
// The hexadecimal text of the last `count` bytes of a buffer.
std::string HexTail(BByteBuffer* buffer, int count);

// One of the bits in byte b of a buffer, 0 when absent.
inline unsigned char ByteAt(BByteBuffer* b, long index)
{
    return (b && index >= 0) ? b->ReadData(static_cast<int>(index)) : 0;
}

int PopCount(unsigned v);

} // namespace cablelink
