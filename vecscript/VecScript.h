#pragma once

// VecScript: the vector script processor. Runs a vector script (the
// algorithm of one flash family) that erases, programs, verifies and reads
// a flash memory behind an FPGA, live on the cable or into an SVF-like
// vector file or a TKE 2.0 file.
//
// The host sets the options right before a call; every call ends by
// restoring them to their defaults. Progress and messages reach the host
// through the callbacks it registers as "DisplayvgDLLMessage" and
// "DisplayvgDLLRetCode" (platform/system/HostCallbacks.h).

#include <atomic>

class XcfFlashChain;
class BScanParser;

// Results of fnVecScript.
enum : int {
    kVecScriptOk = 0,
    kVecScriptFailed = -1,
    // A live run that went on past errors, as continue-on-error asks, to
    // its end: it did not pass.
    kVecScriptErrorsPassedOver = -2,
};

// The chain form: one script per flash device of the chain, in order.
int fnVecScript(XcfFlashChain* chain, const char* outputOrReadBack, const char* logFile, const char* programDir,
                const char* headText, bool live, int tirLength, char* tirData, int tdrLength, char* tdrData,
                int hirLength, char* hirData, int hdrLength, char* hdrData, int startReset, int endReset, int tckDelay,
                bool continueOnError, bool reinitialize);

// The single-device form. A file run writes a TKE 2.0 file when the output
// path contains ".tke", else the SVF-like vector file; a live run writes
// the read-back file at the path when it is not empty.
int fnVecScript(const char* scriptFile, const char* dataFile, const char* outputOrReadBack, const char* unused,
                const char* logFile, unsigned long dataSize, const char* operation, const char* programDir,
                const char* headText, bool quiet, bool live, int tirLength, char* tirData, int tdrLength, char* tdrData,
                int hirLength, char* hirData, int hdrLength, char* hdrData, BScanParser* parser1, BScanParser* parser2,
                BScanParser* parser3, int startReset, int endReset, int tckDelay, bool busyConnected,
                unsigned short deviceId, bool continueOnError, unsigned long startAddress, unsigned long endAddress,
                unsigned long deviceSize, bool reinitialize);

// The error text of the last run, trimmed; valid until the next call.
char* fnVgGetErrorMessage();

void fnVgSetIP_ID(bool on);
void fnVgSetSPIIndex(int index);
void fnVgSetToggleProgramN(bool on);
void fnVgSetWriteStandardSVF(bool on);
void fnVgSetSplitSVF(bool on);
void fnVgSetVondraDevice(int value);
void fnVgSetSPIInstruction(const char* hex);
void fnVgSetSectorProtection(int count);
void fnVgSetTurbo(int on);
void fnVgSetRovip3Device(int value);
void fnVgSetSSPIMode(int mode);
void fnVgSetVendorID(unsigned char id);
void fnVgSetJuvo2Device(int value);

// The host's stop request, polled in the statements' loops.
extern std::atomic<bool> g_bstop;
// The flash devices on the FPGA's configuration pins: 1, or 2 for two.
extern int g_intNumberOfDevice;

// The two host callbacks: -42 when the host was called, -1 when it offers none.
int fnExportvgDLLMessage(char* text);
int fnExportvgDLLRetCode(int value);
enum : int {
    kHostCalled = -42,
    kHostAbsent = -1,
};
