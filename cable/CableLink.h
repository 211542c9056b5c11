#pragma once

// CableLink: the JTAG cable engine. One engine state per process, reached
// through the free functions below: settings, pins, TAP moves, scans, delays.

#include <cstddef>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "cable/BitStream.h"
#include "cable/UsbCable.h"
#include "cable/eSignal.h"

// Results of the engine's functions.
enum CableResult : int {
    kCableOk = 0,
    kCableFailed = -1,         // a compare failed, a file could not be written, memory ran out
    kCableNoPath = -2,         // no TAP path from the current state
    kCableNoTdi = -3,          // no TDI buffer
    kCableStreamLength = -4,   // a bit-stream scan's TDO stream differs in length from its TDI stream
    kCableMissing = -5,        // no cable
    kCablePowerOff = -6,       // the target has no power
    kCableDriverFailed = -56,  // the parallel-port driver failed
    kCableOsUnknown = -57,     // the system version cannot be read
    kCableDriverAbsent = -58,  // the parallel-port driver file is missing
    kCableWaitCancelled = -63, // the user cancelled the wait for another process's cable
    kCableLibraryFailed = -78, // a USB or FTDI library call failed
    kCableTypeUnknown = -79,   // no cable has the selected type's name
    kCablePortMode = -100,     // the port would not take SPP mode, or a CPU-cable verify differed
};

// ---- Port modes, the cable lock, byte-mode shifts, the CPU cable front ----

// Another process kept the cable past the wait limit (fnSetMaxMutexDelay).
constexpr int kCableLockTimeout = -64;

// Results of the CPU cable's configuration run beside kCableFailed and
// kCablePortMode (a verify that found a differing byte).
enum CpuCableResult : int {
    kCpuInitStayedLow = -3, // /INIT did not rise after the data
    kCpuDoneStayedLow = -4, // DONE did not rise after it was released
};

// fnExportDLLMessage: the host showed the text.
constexpr int kHostMessageShown = 42;

// TAP states the engine tracks (numbers cross library borders). Any int is
// a value of the type: programs pass them as plain integers.
enum eStates : int {
    STATE_UNDEFINED = 0,
    RESET = 1,
    IDLE = 2,
    PAUSE_IR = 3,
    PAUSE_DR = 4,
    SHIFT_DR = 5,
    SHIFT_IR = 6,
    qorIDLE = 7,
    qorEXECUTE = 8,
    qorSHIFT = 9,
    CAPTURE_DR = 10,
};

enum eInterfaceProtocols : int {
    ISP_PROTOCOL = 0, // the older in-system-programming protocol
    JTAG_1149_1 = 1,
};

enum ePinName : int {
    PIN_NONE = 0,
    PIN_TDI = 1,
    PIN_TDO = 2,
    PIN_TRST = 3,
    PIN_TMS = 4,
    PIN_TCK = 5,
    PIN_QOREN = 6,
    PIN_CABLE_EN = 7,
};

// Pin codes of SetPin and SetBit (the BRENVOK data-port bits).
enum : unsigned char {
    kPinTdi = 1,
    kPinTck = 2,
    kPinTms = 4,
    kPinQoren = 8, // also PROG
    kPinTrst = 16,
    kPinCableEn = 32,
    kPinTdoDrive = 64,
};

// Scan flags: bit 0 DR scan (else IR), bit 1 compare with the TDO buffer
// under the mask (else the captured TDO is written into the TDO buffer).
enum : unsigned short {
    kScanDR = 0x01,
    kScanCompare = 0x02,
};

// ---- Settings and state ----
void fnSetCable(const char* name);
const char* fnGetCable();
void fnSetOutputPort(unsigned short port);
unsigned short fnGetOutputPort();
void fnSetInputPort(unsigned short port);
unsigned short fnGetInputPort();
void fnSetOS(bool nt);
bool boolIsNT_System();

void fnSetHDR(int length, const unsigned char* pattern, bool clear);
void fnSetHIR(int length, const unsigned char* pattern, bool clear);
void fnSetTDR(int length, const unsigned char* pattern, bool clear);
void fnSetTIR(int length, const unsigned char* pattern, bool clear);
int fnGetHDR();
int fnGetHIR();
int fnGetTDR();
int fnGetTIR();

void fnSetEndIR(eStates state);
eStates fnGetEndIR();
void fnSetEndDR(eStates state);
eStates fnGetEndDR();

void fnSetFrequency(float kHz);
float fnGetFrequency();
void fnSetTCKDelay(int delay);
int fnGetTCKDelay();
void fnSetProtocol(eInterfaceProtocols protocol);
eInterfaceProtocols fnGetProtocol();

eStates fnGetCurrentState();
void fnSetCurrentState(eStates state);
const char* m_GetCurrentStateStr(eStates state);

void fnSetContinueOnError(int on);
bool IsContinueOnError();
void fnSetLogFileName(const char* name);
const char* fnGetLogFileName();
void fnSetOutputFileName(const char* name);
const char* fnGetOutputFileName();
void fnSetDebugFileName(const char* name);
const char* fnGetDebugFileName();
void fnSetDebugMode(bool on);
bool fnGetDebugMode();
void fnSetKeyAttach(int on);
int fnGetErrorcode();
void fnSetErrorcode();
namespace cablelink {
// The first cable failure, since it was last taken, that no result of its
// call carried (a pin write the parallel port's queue could not take):
// kCableOk, or its code, with `text` saying what failed. The scans return
// it while it stands; fnSetCable drops it.
int PendingCableFailure();
int TakeCableFailure(std::string& text);
} // namespace cablelink
void fnSetRowCount(int row);
int fnGetRowCount();
void fnSetLoop(int loop);
void fnPrintNumberLoop(int done, int total);
void fnSetMixedChain(bool on);
bool boolIsMixedChain();
void fnEnableStacking();
void fnDisableStacking();
bool fnIsStacking();
void fnEnableDisableParityCheck(bool on);
void fnSetSlaveSPISupport(int on);
bool fnGetSlaveSPISupport();
void fnEnableCPUSupport();
void fnDisableCPUSupport();
void fnSetI2CSupport(int on);
bool fnGetI2CSupport();
int fnSetI2CStart();
int fnSetI2CReStart();
int fnSetI2CStop();
void fnSetUsbLink(const char* name);
const char* fnGetUsbLink();
void fnSetNTDriver(const char* name);
const char* fnGetNTDriver();
void fnSetReadRegInit(bool on);
bool fnIsReadRegInit();
void fnSetMaxMutexDelay(unsigned int seconds);
int fnExportDLLMessage(char* text);

extern int USE_KESTRAD_PROGRAMMER;

// ---- Pin layer ----
void SetPin(unsigned char pin, unsigned char level);
void SetBit(unsigned char pin, unsigned char level);
void fnTClock();
void fnTClockHigh();
void fnTClockLow();
unsigned char GetTDO();
unsigned char GetTDOBit();
unsigned char read_buff(int n);
unsigned char GetDONEBit();
unsigned char GetINITBit();
int GetCEOPin();
void jtagSetTRST(eSignal level);
void jtagSetTDI(eSignal level);
void jtagSetTMS(eSignal level);
void jtagSetTCK(eSignal level);
void jtagSetTDO(eSignal level);
void jtagSetCableEN(eSignal level);
void jtagSetQorEN(eSignal level);
void jtagSetPROG(eSignal level);
void SetParallelPort2Write();
void fnSetBufferAcess();
unsigned int fnGetUSBBufferIndex();
void fnUSBShiftCommand(unsigned char pins);
void fnSetInitialPin();
void fnReSetQORPin();
void fnSetPelmorPin(unsigned char image);
unsigned short fnGetqorPin();
void fnSetqorPin(bool apply, int qoren, int trst);
void outport(unsigned short port, unsigned short value);
unsigned short inport(unsigned short port);
int fnDisableNTDriver();

// ---- TAP state machine ----
int fnJumpState(eStates target);
void fnUSBShiftState(unsigned char pattern, unsigned short count);

// ---- Scans ----
int jtagShiftData(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask);
int ShiftDataWithParity(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask);
int fnUSBShiftData(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask);

// ---- Delays and TCK runs ----
void fnTestDelay(float ms);
void fnDelay(float ms);
void RunTCK(int n);

// ---- USB cables: discovery, opening and closing ----
// The cable list of the last search, read only; SetListUSBCables replaces
// it (an empty list leaves it).
const std::vector<CUSBCable>& fnGetListUSBCables();
void SetListUSBCables(std::vector<CUSBCable> cables);
// Lists the attached EZ-USB cables ("EzUSB-n"): 0.
int fnSearchUSBCables();
// Closes any open USB cable and lists the FTDI cables ("FTUSB-n", channel B
// left out): their number. The argument is not used.
int fnSearchFTUsbLink(const char* name);
// Closes any open USB cable and proves that the EZ-USB instance opens: 0 or -78.
int fnSearchUsbLink(const char* instance);
void fnSetUSBPhysicalPort(const char* name);
const char* fnGetUSBPhysicalPort();
// Opens the named cable ("EzUSB-n", "FTUSB-n"); `cableName` is a buffer of
// 256 bytes that may be rewritten (the cable chosen by physical port, or an
// FTDI cable's port text): 0, -6, -63 (the wait for another process was
// cancelled), -64 (it ran past the wait limit) or -78. While the cable kind
// is "SIM" the cable is one of the simulated board.
int fnEnableUSBSupport(const char* firmwareDir, char* cableName);
namespace cablelink {
// The size of the cable-name buffer of fnEnableUSBSupport.
constexpr size_t kUsbNameSize = 256;
// fnEnableUSBSupport for a name held in a string: the call writes into a
// buffer of its full size, and `name` takes what it wrote back.
int EnableUsbCable(const char* firmwareDir, std::string& name);
} // namespace cablelink
int fnDisableUSBSupport();
// The address of the open cable's handle variable (USBHANDLE for EZ-USB,
// FTC_HANDLE for FTDI), or null.
void* fnGetHandleUSB();
bool fnGetUSBSupport();
bool fnGetFTUSBSupport();

// ---- USB bulk shifts, bit-stream scans, the status poll ----
// Modes: 0 shift only, 1 capture, 2 capture (fnUSBPumpData: each captured
// byte bit-reversed; fnUSBNoReversePumpData: a pure read). A null TDI
// shifts ones. 0 or positive, -1 (memory, cable), -78 (an I2C transfer).
int fnUSBPumpData(const unsigned char* tdi, unsigned char* tdo, int bits, int exit, int mode);
int fnUSBNoReversePumpData(const unsigned char* tdi, unsigned char* tdo, int bits, int exit, int mode);
// One IR (flags bit 0 clear) or DR scan of a bit stream, with its header and
// trailer, TDO into `tdo` when given: 0, -1, -4 (TDO stream of another
// length), or the header shift's result.
int iscShiftData(unsigned short flags, jtagShiftBitStream& tdi, jtagShiftBitStream* tdo);
// The EZ-USB cable polls a one-bit status scan by itself: 0 when the
// expected TDO came back, -1 when the loops ran out, -78 when the cable failed.
int fnUSBShiftStatusLoop(unsigned char tdi, unsigned char tdo, unsigned long loops, eStates waitState, float delayMs);

// ---- Parallel-port modes and cable generations ----
int fnCheckParallelPort();
void fnReadParallelPortRegInit();
// `out` takes the mode name, at most 8 characters and the terminator.
void fnReadRegInit(char* out);
int fnSetPort(bool ecp);
void fnResetRegisters();
unsigned char Shift_Test_Cable_Detect();

// ---- Cross-process cable lock ----
int fnLockMutex();
void fnReleaseMutex();

// ---- Byte-mode shift (the CPU cable's data lines, a byte per clock) ----
int jtagShiftByteData(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask);

// ---- CPU cable front ----
void fnSendroCableSetPort(short port);
bool fnSendroCableDetect(short port);
bool fnSendroVCCDetect(short port);
bool fnCPUCableGetOS();
void fnCPUCableSetOS(bool nt);
void fnSendroSetProcessMode(bool cpu);
void fnSendroCableSetPin(unsigned char pin, unsigned char level);
unsigned char fnSendroReadTDO();
int fnSendroReadCEO();
void nfnSendroBufferAccess();
int fnWriteCPUDataArray(std::vector<unsigned char>& bytes);
int fnCPUWriteByte(unsigned char byte);
unsigned char fnCPUReadByte();
void fnCPUClock();
int fnCPUReadByteArray();
int fnProcessByteArray(const char* dataFile, const char* operation, std::vector<unsigned char>& bytes);
int fnProcessByteArray(const char* dataFile, const char* maskFile, const char* operation,
                       std::vector<unsigned char>& bytes, const char* logFile);
int fnGenerateProgramVector(const char* vectorFile, const char* dataFile, bool returnToZero);
int fnGenerateReadVector(const char* vectorFile, const char* dataFile, const char* maskFile, bool returnToZero);
// The file of fnCPUReadByteArray's dump ("out.tst" in the working directory
// unless set).
void fnSetCPUReadBackFile(const char* path);
