// The engine state, its setters and getters, the log and the host callback.

#include <strings.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/BFile.h"
#include "cable/EngineState.h"
#include "cable/ports/LptGate.h"
#include "platform/system/CableLock.h"
#include "platform/system/Clock.h"
#include "platform/system/HostCallbacks.h"
#include "sim/SimSession.h"

int USE_KESTRAD_PROGRAMMER = 0;

namespace cablelink {

namespace {

constexpr size_t kMaxNameLength = 255;
constexpr size_t kMaxFileNameLength = 1023;

EngineState& Holder()
{
    static EngineState state;
    return state;
}

// The fixed-size text fields of the engine keep at most `max` characters.
std::string Bounded(const char* text, size_t max)
{
    if (!text)
        return std::string();
    return std::string(text, strnlen(text, max));
}

bool AppendTo(const std::string& name, const std::string& text)
{
    if (name.empty() || text.empty())
        return true;
    BFile file;
    if (file.Open(name.c_str(), "a", true) != 0)
        return false;
    const int written = file.Write(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()));
    const int closed = file.Close();
    return written == 0 && closed == 0;
}

void ReportWriteFailure(const std::string& name)
{
    EngineState& s = State();
    const int err = errno;
    s.lastLogError = "Cannot write the log file \"" + name + "\": " + std::strerror(err);
    for (const std::string& n : s.logFailuresReported)
        if (n == name)
            return;
    s.logFailuresReported.push_back(name);
    std::fprintf(stderr, "%s\n", s.lastLogError.c_str());
}

void SetRegister(ChainRegister& reg, int length, const unsigned char* pattern, bool clear)
{
    if (pattern) {
        const int bytes = length > 0 ? (length + 7) / 8 : 0;
        reg.pattern.assign(pattern, pattern + bytes);
        reg.hasPattern = true;
    } else if (clear) {
        reg.pattern.clear();
        reg.hasPattern = false;
    }
    reg.length = length;
}

} // namespace

bool ChainRegister::Bit(int i, bool fallback) const
{
    if (!hasPattern)
        return fallback;
    const long index = static_cast<long>(pattern.size()) - 1 - i / 8;
    if (index < 0)
        return fallback;
    return (pattern[static_cast<size_t>(index)] >> (i % 8)) & 1;
}

EngineState::EngineState() = default;
EngineState::~EngineState() = default;
EngineState::EngineState(EngineState&&) noexcept = default;
EngineState& EngineState::operator=(EngineState&&) noexcept = default;

EngineState& State()
{
    return Holder();
}

void ResetEngine()
{
    // In place, so that references to the state stay valid.
    Holder() = EngineState();
    USE_KESTRAD_PROGRAMMER = 0;
}

bool Tracing()
{
    const EngineState& s = State();
    return (s.continueOnError || s.debug) && !s.logFile.empty();
}

void LogWrite(const std::string& text)
{
    EngineState& s = State();
    if (!AppendTo(s.logFile, text))
        ReportWriteFailure(s.logFile);
}

void Trace(const std::string& text)
{
    LogWrite(text);
    std::string copy = text;
    fnExportDLLMessage(copy.data());
}

void OutputWrite(const std::string& text)
{
    EngineState& s = State();
    if (!AppendTo(s.outputFile, text))
        ReportWriteFailure(s.outputFile);
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

int PopCount(unsigned v)
{
    return __builtin_popcount(v);
}

void AttachSimulatedCable()
{
    EngineState& s = State();
    std::string error;
    auto board = sim::CurrentBoard(error);
    if (!board) {
        // No result crosses fnSetCable: say it here, the pin operations
        // report nothing.
        s.lastLogError = "The simulated board cannot be used: " + error;
        std::fprintf(stderr, "%s\n", s.lastLogError.c_str());
        return;
    }
    int index = 0;
    if (s.outputPort == 0x278)
        index = 1;
    else if (s.outputPort == 0x3BC)
        index = 2;
    // Ports opened before stay open until LptGate closes them, so start it
    // afresh on the board's port.
    platform::LptGateReset();
    sim::AttachToLptGate(board, index);
    s.simPelmor = board->Cable().wiring == sim::CableWiring::Pelmor;
}

} // namespace cablelink

using cablelink::State;

void fnSetCable(const char* name)
{
    cablelink::EngineState& s = State();
    s.cable = cablelink::Bounded(name, cablelink::kMaxNameLength);
    s.cpuCable = strcasecmp(s.cable.c_str(), "CPU Parallel") == 0;
    s.simCable = strcasecmp(s.cable.c_str(), "SIM") == 0;
    if (s.simCable)
        cablelink::AttachSimulatedCable();
}

const char* fnGetCable() { return State().cable.c_str(); }
void fnSetOutputPort(unsigned short port) { State().outputPort = port; }
unsigned short fnGetOutputPort() { return State().outputPort; }
void fnSetInputPort(unsigned short port) { State().inputPort = port; }
unsigned short fnGetInputPort() { return State().inputPort; }

void fnSetOS(bool nt)
{
    cablelink::EngineState& s = State();
    s.nt = nt;
    // The CPU cable front keeps its own access path; it is not part of this
    // engine yet, so only the engine's own flag follows.
    if (s.cpuCable)
        s.nt = false;
}

bool boolIsNT_System() { return State().nt; }

void fnSetHDR(int length, const unsigned char* pattern, bool clear) { cablelink::SetRegister(State().hdr, length, pattern, clear); }
void fnSetHIR(int length, const unsigned char* pattern, bool clear) { cablelink::SetRegister(State().hir, length, pattern, clear); }
void fnSetTDR(int length, const unsigned char* pattern, bool clear) { cablelink::SetRegister(State().tdr, length, pattern, clear); }
void fnSetTIR(int length, const unsigned char* pattern, bool clear) { cablelink::SetRegister(State().tir, length, pattern, clear); }
int fnGetHDR() { return State().hdr.length; }
int fnGetHIR() { return State().hir.length; }
int fnGetTDR() { return State().tdr.length; }
int fnGetTIR() { return State().tir.length; }

void fnSetEndIR(eStates state) { State().endIR = state; }
eStates fnGetEndIR() { return static_cast<eStates>(State().endIR); }
void fnSetEndDR(eStates state) { State().endDR = state; }
eStates fnGetEndDR() { return static_cast<eStates>(State().endDR); }

namespace {

// The TCK delay as it takes effect on the cable in use; the caller's base
// delay is kept apart (fnSetTCKDelay).
void ApplyTckDelay(int n)
{
    cablelink::EngineState& s = State();
    s.tckDelay = n;
    if (s.ftdiOpen && s.i2c)
        return;
    if (s.ftdiOpen) {
        JTAG_SetClock(s.ftdiHandle, 0, nullptr);
        platform::BusyWaitMilliseconds(20);
        if (n > 1) {
            unsigned long hz = 0;
            JTAG_SetClock(s.ftdiHandle, static_cast<unsigned long>(n - 1), &hz);
            platform::BusyWaitMilliseconds(20);
            if (!s.logFile.empty())
                cablelink::LogWrite(cablelink::Format("\nFrequency setting= %ld Hz\n", static_cast<long>(hz)));
        }
        return;
    }
    if (s.ezusbOpen) {
        nUSBSetTCKDelay(&s.usbHandle, static_cast<unsigned char>(n > 1 ? n : 0));
        return;
    }
}

} // namespace

void fnSetFrequency(float kHz)
{
    cablelink::EngineState& s = State();
    s.frequency = kHz;
    if (s.ftdiOpen && s.i2c)
        return;
    // The stretch is added to the caller's base delay, never to a delay that
    // already carries an earlier stretch.
    const int base = s.baseTckDelay;
    const int stretch = (kHz > 0 && kHz < 800) ? static_cast<int>(1000.0f / kHz) : 0;
    if (s.ezusbOpen) {
        ApplyTckDelay(base + stretch);
    } else if (s.ftdiOpen) {
        ApplyTckDelay(stretch ? base + stretch + (base == 0 ? 1 : 0) : base);
    }
}

float fnGetFrequency() { return State().frequency; }

void fnSetTCKDelay(int delay)
{
    State().baseTckDelay = delay;
    ApplyTckDelay(delay);
}

int fnGetTCKDelay() { return State().tckDelay; }
void fnSetProtocol(eInterfaceProtocols protocol) { State().protocol = protocol; }
eInterfaceProtocols fnGetProtocol() { return static_cast<eInterfaceProtocols>(State().protocol); }
eStates fnGetCurrentState() { return static_cast<eStates>(State().currentState); }
void fnSetCurrentState(eStates state) { State().currentState = state; }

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

void fnSetContinueOnError(int on) { State().continueOnError = on; }
bool IsContinueOnError() { return State().continueOnError != 0; }

void fnSetLogFileName(const char* name)
{
    State().logFile = cablelink::Bounded(name, cablelink::kMaxFileNameLength);
    State().outputFile.clear();
}

const char* fnGetLogFileName() { return State().logFile.c_str(); }
void fnSetOutputFileName(const char* name) { State().outputFile = cablelink::Bounded(name, cablelink::kMaxFileNameLength); }
const char* fnGetOutputFileName() { return State().outputFile.c_str(); }
void fnSetDebugFileName(const char* name) { State().debugFile = name ? name : ""; }
const char* fnGetDebugFileName() { return State().debugFile.c_str(); }
void fnSetDebugMode(bool on) { State().debug = on; }
bool fnGetDebugMode() { return State().debug; }
void fnSetKeyAttach(int on) { State().keyAttach = on; }
int fnGetErrorcode() { return State().errorCode; }
void fnSetErrorcode() { State().errorCode = 0; }
void fnSetRowCount(int row) { State().rowCount = row; }
int fnGetRowCount() { return State().rowCount; }
void fnSetLoop(int loop) { State().loop = loop; }

void fnPrintNumberLoop(int done, int total)
{
    if (!State().logFile.empty())
        cablelink::LogWrite(cablelink::Format("\nNumber of Loop = %d/%d\n", done, total));
}

void fnSetMixedChain(bool on) { State().mixedChain = on; }
bool boolIsMixedChain() { return State().mixedChain; }
void fnEnableStacking() { State().stacking = true; }
void fnDisableStacking() { State().stacking = false; }
bool fnIsStacking() { return State().stacking; }
void fnEnableDisableParityCheck(bool on) { State().parityCheck = on; }
void fnSetSlaveSPISupport(int on) { State().slaveSpi = on; }
bool fnGetSlaveSPISupport() { return State().slaveSpi != 0; }

void fnEnableCPUSupport()
{
    cablelink::EngineState& s = State();
    s.cpuCable = true;
    s.ftdiOpen = false;
    s.ezusbOpen = false;
}

void fnDisableCPUSupport() { State().cpuCable = false; }

void fnSetI2CSupport(int on)
{
    cablelink::EngineState& s = State();
    s.i2c = on;
    if (!on || !s.ftdiOpen)
        return;
    const FTC_STATUS st = I2C_InitDevice(s.ftdiHandle, 1);
    if (st != FTC_SUCCESS && !s.logFile.empty()) {
        char text[1024] = {0};
        JTAG_GetErrorCodeString("EN", st, text, sizeof text);
        cablelink::LogWrite("Error communicating with FTUSB cable.\n");
        cablelink::LogWrite(cablelink::Format("I2C_InitDevice function: %s\n\n", text));
    }
}

bool fnGetI2CSupport() { return State().i2c != 0; }

int fnSetI2CStart()
{
    const cablelink::EngineState& s = State();
    return (s.ftdiOpen && s.i2c) ? static_cast<int>(I2C_SetStartCondition(s.ftdiHandle)) : 0;
}

int fnSetI2CReStart()
{
    const cablelink::EngineState& s = State();
    return (s.ftdiOpen && s.i2c) ? static_cast<int>(I2C_SetReStartCondition(s.ftdiHandle)) : 0;
}

int fnSetI2CStop()
{
    const cablelink::EngineState& s = State();
    return (s.ftdiOpen && s.i2c) ? static_cast<int>(I2C_SetStopCondition(s.ftdiHandle)) : 0;
}

void fnSetUsbLink(const char* name) { State().usbLink = cablelink::Bounded(name, cablelink::kMaxNameLength); }
const char* fnGetUsbLink() { return State().usbLink.c_str(); }

void fnSetNTDriver(const char* name)
{
    cablelink::EngineState& s = State();
    s.hasNtDriver = name != nullptr;
    s.ntDriver = name ? name : "";
}

const char* fnGetNTDriver() { return State().hasNtDriver ? State().ntDriver.c_str() : nullptr; }
void fnSetReadRegInit(bool on) { State().readRegInit = on; }
bool fnIsReadRegInit() { return State().readRegInit; }
void fnSetMaxMutexDelay(unsigned int seconds) { State().maxMutexDelay = seconds; }

int fnExportDLLMessage(char* text)
{
    if (!text || !State().debug)
        return 0;
    // Looked up at every call: the host may register or drop it at any time.
    if (!platform::CallHostCallback("DisplayDLLMessage", text))
        return -1;
    return 42;
}
