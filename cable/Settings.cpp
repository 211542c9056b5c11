// The exported settings and getters of the engine state, and the register
// rules they share.

#include <cstring>

#include "cable/Engine.h"

int USE_KESTRAD_PROGRAMMER = 0;

namespace cablelink {

namespace {

constexpr size_t kMaxNameLength = 255;
constexpr size_t kMaxFileNameLength = 1023;

// The fixed-size text fields of the engine keep at most `max` characters.
std::string Bounded(const char* text, size_t max)
{
    return text ? std::string(text, strnlen(text, max)) : std::string();
}

// Looks up the current engine on each call, so the functions below act on whichever engine Current
// returns at that moment.
EngineState& S()
{
    return Current().State();
}

} // namespace

// Copies the pattern, so the caller keeps its own buffer, which must hold the length rounded up to
// bytes: 12 bits read 2. A null pattern without `clear` keeps the old one under the new length, so
// the pattern may be shorter or longer than `length` needs.
void ChainRegister::Set(int newLength, const unsigned char* newPattern, bool clear)
{
    if (newPattern) {
        const int bytes = newLength > 0 ? (newLength + 7) / 8 : 0;
        pattern.assign(newPattern, newPattern + bytes);
        hasPattern = true;
    } else if (clear) {
        pattern.clear();
        hasPattern = false;
    }
    length = newLength;
}

bool ChainRegister::Bit(int i, bool fallback) const
{
    if (!hasPattern)
        return fallback;
    // Bit 0 is the lowest bit of the last byte. With a 2-byte pattern, i = 9 gives index 0 and bit
    // 1; i = 16 gives index -1 and so the fallback.
    const long index = static_cast<long>(pattern.size()) - 1 - i / 8;
    if (index < 0)
        return fallback;
    return (pattern[static_cast<size_t>(index)] >> (i % 8)) & 1;
}

// Returns whole bytes, last pattern byte first. Bits above `length` in the final byte are not
// cleared, so users must go by the length.
std::vector<uint8_t> ChainRegister::ShiftOrder(bool fallback) const
{
    const int bytes = length > 0 ? (length + 7) / 8 : 0;
    const uint8_t fill = fallback ? 0xFF : 0x00;
    std::vector<uint8_t> out(static_cast<size_t>(bytes), fill);
    if (!hasPattern)
        return out;
    const int have = static_cast<int>(pattern.size());
    // Bytes the pattern lacks keep the fill: length 20, pattern 12 34 (hex) and a true fallback
    // give 34 12 FF.
    for (int k = 0; k < bytes && have - 1 - k >= 0; ++k)
        out[static_cast<size_t>(k)] = pattern[static_cast<size_t>(have - 1 - k)];
    return out;
}

} // namespace cablelink

using cablelink::Current;
using cablelink::S;

void fnSetCable(const char* name)
{
    Current().SetCable(cablelink::Bounded(name, cablelink::kMaxNameLength));
}
const char* fnGetCable()
{
    // The pointer leads into the engine's own string and is good only until that string changes.
    // The other getters returning text from the state work the same way.
    return S().cable.c_str();
}
void fnSetOutputPort(unsigned short port)
{
    S().outputPort = port;
}
unsigned short fnGetOutputPort()
{
    return S().outputPort;
}
void fnSetInputPort(unsigned short port)
{
    S().inputPort = port;
}
unsigned short fnGetInputPort()
{
    return S().inputPort;
}
void fnSetOS(bool nt)
{
    Current().SetOS(nt);
}
bool boolIsNT_System()
{
    return S().nt;
}

void fnSetHDR(int length, const unsigned char* pattern, bool clear)
{
    S().hdr.Set(length, pattern, clear);
}
void fnSetHIR(int length, const unsigned char* pattern, bool clear)
{
    S().hir.Set(length, pattern, clear);
}
void fnSetTDR(int length, const unsigned char* pattern, bool clear)
{
    S().tdr.Set(length, pattern, clear);
}
void fnSetTIR(int length, const unsigned char* pattern, bool clear)
{
    S().tir.Set(length, pattern, clear);
}
int fnGetHDR()
{
    return S().hdr.length;
}
int fnGetHIR()
{
    return S().hir.length;
}
int fnGetTDR()
{
    return S().tdr.length;
}
int fnGetTIR()
{
    return S().tir.length;
}

void fnSetEndIR(eStates state)
{
    S().endIR = state;
}
eStates fnGetEndIR()
{
    return static_cast<eStates>(S().endIR);
}
void fnSetEndDR(eStates state)
{
    S().endDR = state;
}
eStates fnGetEndDR()
{
    return static_cast<eStates>(S().endDR);
}

void fnSetFrequency(float kHz)
{
    // Goes through the engine instead of writing the field, as do the cable, OS, TCK delay and I2C
    // setters; the getter reads the stored field directly.
    Current().SetFrequency(kHz);
}
float fnGetFrequency()
{
    return S().frequency;
}
void fnSetTCKDelay(int delay)
{
    Current().SetTckDelay(delay);
}
int fnGetTCKDelay()
{
    return S().tckDelay;
}
void fnSetProtocol(eInterfaceProtocols protocol)
{
    S().protocol = protocol;
}
eInterfaceProtocols fnGetProtocol()
{
    return static_cast<eInterfaceProtocols>(S().protocol);
}
eStates fnGetCurrentState()
{
    return static_cast<eStates>(S().currentState);
}
void fnSetCurrentState(eStates state)
{
    S().currentState = state;
}

// Returns string literals, so the result never expires and is never null; states not listed give
// "STATE_UNDEFINED".
const char* m_GetCurrentStateStr(eStates state)
{
    switch (state) {
    case RESET: return "RESET";
    case IDLE: return "IDLE";
    case PAUSE_IR: return "PAUSE-IR";
    case PAUSE_DR: return "PAUSE-DR";
    case SHIFT_DR: return "SHIFT-DR";
    case SHIFT_IR: return "SHIFT-IR";
    case qorIDLE: return "qorIDLE";
    case qorEXECUTE: return "qorEXECUTE";
    case qorSHIFT: return "qorSHIFT";
    default: return "STATE_UNDEFINED";
    }
}

void fnSetContinueOnError(int on)
{
    // Kept as an int, and any nonzero value counts as on. ScanResult then lets a mismatch outside
    // a loop pass as kCableOk.
    S().continueOnError = on;
}
bool IsContinueOnError()
{
    return S().continueOnError != 0;
}

void fnSetLogFileName(const char* name)
{
    S().logFile = cablelink::Bounded(name, cablelink::kMaxFileNameLength);
    // A new log name drops the output file name, so the output file must be set after the log;
    // with an empty name FinishScan writes no bit map.
    S().outputFile.clear();
}

const char* fnGetLogFileName()
{
    return S().logFile.c_str();
}
void fnSetOutputFileName(const char* name)
{
    S().outputFile = cablelink::Bounded(name, cablelink::kMaxFileNameLength);
}
const char* fnGetOutputFileName()
{
    return S().outputFile.c_str();
}
void fnSetDebugFileName(const char* name)
{
    // Unlike the log and output names, this one is kept at full length.
    S().debugFile = name ? name : "";
}
const char* fnGetDebugFileName()
{
    return S().debugFile.c_str();
}
void fnSetDebugMode(bool on)
{
    S().debug = on;
}
bool fnGetDebugMode()
{
    return S().debug;
}
void fnSetKeyAttach(int on)
{
    S().keyAttach = on;
}
int fnGetErrorcode()
{
    return S().errorCode;
}
// Takes no value and only clears. FinishScan and FinishParityScan set the code to 1 and do not
// reset it, so it must be cleared before a new run for it to tell about that run alone.
void fnSetErrorcode()
{
    S().errorCode = 0;
}
// Looks at the failure without consuming it, unlike TakeCableFailure.
int cablelink::PendingCableFailure()
{
    return S().cableFailure;
}
int cablelink::TakeCableFailure(std::string& text)
{
    const int code = S().cableFailure;
    // Code and text are both copied out before the state is cleared, so a failure is handed over
    // once and a second call gives kCableOk and an empty text.
    text = S().cableFailureText;
    S().cableFailure = kCableOk;
    S().cableFailureText.clear();
    return code;
}
void fnSetRowCount(int row)
{
    // A positive value makes the next report outside debug mode for a DR scan print the row
    // banner. That report then sets the count to -1, which fnGetRowCount returns until the row is
    // set again.
    S().rowCount = row;
}
int fnGetRowCount()
{
    return S().rowCount;
}
void fnSetLoop(int loop)
{
    // While this is nonzero, a mismatch gives kCableFailed even with continue-on-error on, and the
    // error code is left alone. It must return to 0 for the final result to be recorded.
    S().loop = loop;
}

void fnPrintNumberLoop(int done, int total)
{
    Current().Log().Write(cablelink::Format("\nNumber of Loop = %d/%d\n", done, total));
}

void fnSetMixedChain(bool on)
{
    S().mixedChain = on;
}
bool boolIsMixedChain()
{
    return S().mixedChain;
}
void fnEnableStacking()
{
    S().stacking = true;
}
void fnDisableStacking()
{
    S().stacking = false;
}
bool fnIsStacking()
{
    return S().stacking;
}
void fnEnableDisableParityCheck(bool on)
{
    S().parityCheck = on;
}
void fnSetSlaveSPISupport(int on)
{
    S().slaveSpi = on;
}
bool fnGetSlaveSPISupport()
{
    return S().slaveSpi != 0;
}
void fnEnableCPUSupport()
{
    Current().EnableCpuCable();
}
void fnDisableCPUSupport()
{
    Current().DisableCpuCable();
}
void fnSetI2CSupport(int on)
{
    Current().SetI2c(on);
}
bool fnGetI2CSupport()
{
    return S().i2c != 0;
}
int fnSetI2CStart()
{
    // Acts on the cable right away rather than storing a setting, and passes on its result, as the
    // restart and stop calls do.
    return Current().Cable().I2cBusCondition(cablelink::I2cCondition::Start);
}
int fnSetI2CReStart()
{
    return Current().Cable().I2cBusCondition(cablelink::I2cCondition::ReStart);
}
int fnSetI2CStop()
{
    return Current().Cable().I2cBusCondition(cablelink::I2cCondition::Stop);
}
void fnSetUsbLink(const char* name)
{
    S().usbLink = cablelink::Bounded(name, cablelink::kMaxNameLength);
}
const char* fnGetUsbLink()
{
    return S().usbLink.c_str();
}

void fnSetNTDriver(const char* name)
{
    // Keeps "no driver name" apart from an empty one: after null the getter returns null, after ""
    // it returns an empty string.
    S().hasNtDriver = name != nullptr;
    S().ntDriver = name ? name : "";
}

const char* fnGetNTDriver()
{
    return S().hasNtDriver ? S().ntDriver.c_str() : nullptr;
}
void fnSetReadRegInit(bool on)
{
    S().readRegInit = on;
}
bool fnIsReadRegInit()
{
    return S().readRegInit;
}
void fnSetMaxMutexDelay(unsigned int seconds)
{
    S().maxMutexDelay = seconds;
}
int fnExportDLLMessage(char* text)
{
    return Current().Log().ExportMessage(text);
}
