#pragma once

// The cable engine as an object: its state, its log and the cables it
// drives. CableLink's exported functions act on the current engine: the one
// process-wide instance, or a test's own while a ScopedEngine stands.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "cable/BitStream.h"
#include "cable/CableDriver.h"
#include "cable/CableLink.h"
#include "cable/EngineLog.h"
#include "cable/EngineState.h"
#include "cable/UsbCable.h"

namespace platform {
class CableLock;
}

namespace cablelink {

class CpuCableFront;
class UsbCableDriver;
class CpuFront;

// The host's side of the wait for a cable that another process holds.
// `show` puts up the wait message for the named lock (false: Cancel at once),
// `keepWaiting` is asked at every slice of the wait (false: Cancel, as the
// message's button or Ctrl-C gives it), `end` takes the message down when
// the wait is over, whatever ended it. Each may be empty.
struct CableWaitPrompt {
    std::function<bool(const char* text, const char* title, const std::string& cable)> show;
    std::function<bool()> keepWaiting;
    std::function<void()> end;
};

// One scan as a caller gives it.
struct ScanArgs {
    unsigned short flags = 0;
    int n = 0;
    BByteBuffer* tdi = nullptr;
    BByteBuffer* tdo = nullptr;
    BByteBuffer* mask = nullptr;

    bool Dr() const { return flags & kScanDR; }
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    EngineState& State() { return m_state; }
    EngineLog& Log() { return m_log; }
    // The cable every operation goes to: an opened cable, else the port
    // cable that the cable name (or the CPU cable setting) chose.
    CableDriver& Cable() { return *m_active; }

    // ---- Choosing the cable ----
    void SetCable(const std::string& name);
    void EnableCpuCable();
    void DisableCpuCable();
    // Borrowed; null puts the engine's own front back.
    void SetCpuCableFront(CpuCableFront* front);
    // Takes an opened cable in front of the port cable: kCableOk.
    int OpenCable(std::unique_ptr<CableDriver> cable);

    // ---- USB cables: discovery, opening and closing (UsbCables.cpp) ----
    // fnSearchUSBCables, fnSearchFTUsbLink, fnSearchUsbLink.
    int SearchEzUsbCables();
    int SearchFtdiCables();
    int ProbeEzUsbInstance(const char* instance);
    const std::vector<CUSBCable>& UsbCables() const { return m_usbCables; }
    void SetUsbCables(const std::vector<CUSBCable>& cables);
    void SetUsbPhysicalPort(const char* name);
    const std::string& UsbPhysicalPort() const { return m_usbPhysicalPort; }
    // fnEnableUSBSupport: `name` is the caller's buffer of kUsbNameSize bytes.
    int EnableUsb(const char* firmwareDir, char* name);
    int DisableUsb();
    void* UsbHandle();
    bool UsbOpen() const { return m_usb != nullptr; }
    bool FtdiOpen() const;
    // Why the last EnableUsb found no cable to open, in the USB layer's
    // words (a device this user may not open, none attached); empty when it
    // opened one or failed on a cable it had opened.
    const std::string& UsbOpenCause() const { return m_usbCause; }

    // ---- USB bulk shifts, bit-stream scans, the status poll (UsbShifts.cpp) ----
    int PumpData(const unsigned char* tdi, unsigned char* tdo, int bits, int exit, int mode, bool reversing);
    int ShiftBitStream(unsigned short flags, jtagShiftBitStream& tdi, jtagShiftBitStream* tdo);
    int StatusLoop(unsigned char tdi, unsigned char tdo, unsigned long loops, eStates waitState, float delayMs);

    // ---- Settings that reach the cable ----
    void SetOS(bool nt);
    void SetFrequency(float kHz);
    void SetTckDelay(int delay);
    void SetI2c(int on);
    void Flush();
    void SetPortToWrite();
    int DisableNtDriver();

    // ---- TAP moves ----
    int JumpState(eStates target);
    void RawTmsShift(unsigned char pattern, unsigned short count);

    // ---- Scans ----
    // jtagShiftData: into the shift state, the scan, out to the end state.
    int ShiftData(const ScanArgs& scan);
    // The scan in the shift state: header, data, trailer, compare, report.
    int RunScan(const ScanArgs& scan);
    // The same with the parity pattern ahead of it.
    int RunParityScan(const ScanArgs& scan);
    // The header and trailer bits of a scan; `capture` takes their TDO.
    int ShiftHeader(unsigned short flags, uint8_t* capture = nullptr);
    void ShiftTrailer(unsigned short flags, uint8_t* capture = nullptr);

    // ---- Delays and clock runs ----
    void Delay(float ms);
    void TestDelay(float ms);
    void RunTck(int n);

    // ---- Port modes and cable generations ----
    int CheckParallelPort();
    void ReadParallelPortRegInit();
    // The mode name of the extended control register; false (nothing read)
    // on a USB or CPU cable.
    bool ReadRegInit(std::string& mode);
    int SetPortMode(bool ecp);
    void ResetRegisters();
    uint8_t ShiftTestCableDetect();

    // ---- Cross-process cable locks ----
    // The wait message; none: the wait goes on without asking.
    void SetWaitPrompt(CableWaitPrompt prompt) { m_waitPrompt = std::move(prompt); }
    // How a lock is waited for: the port check asks after one 5 ms slice,
    // opening a USB cable asks at once, fnLockMutex never asks.
    enum class LockWait : uint8_t { AskAfterSlice, AskAtOnce, Silent };
    // kCableOk (also with locking off, or when no lock can be made),
    // kCableWaitCancelled, or kCableLockTimeout.
    int TakeCableLock(const std::string& name, LockWait wait);
    void ReleaseCableLock(const std::string& name);
    bool HoldsCableLock(const std::string& name) const;
    int LockMutex();
    void ReleaseMutex();
    // While a run stands, the locks it takes stay taken: closing a driver,
    // rebuilding a cable list or closing a USB cable between its steps lets
    // no other process in. The last run's end lets them go, but for the
    // lock of a USB cable left open.
    void BeginRun() { ++m_runs; }
    void EndRun();

    // ---- Byte-mode shift ----
    int ShiftByteData(const ScanArgs& scan);

    // ---- CPU cable front ----
    // The engine's own front, which the exported CPU-cable functions drive.
    CpuFront& OwnCpuFront() { return *m_ownCpuFront; }

private:
    void Take(std::unique_ptr<CableDriver>& slot, std::unique_ptr<CableDriver> cable);
    void ChoosePortCable();
    void CloseLostCable();

    // ---- USB cables ----
    void ChooseUsbBackends();
    int OpenFtdi(char* name);
    int OpenEzUsb(const char* firmwareDir, char* name);
    int ReopenUsb(const char* firmwareDir, char* name);
    // The USB cable's lock, taken as an opening takes it (asking at once).
    int TakeUsbLock(const std::string& name);
    void ReleaseUsbLock();
    int CloseUsb();
    int StatusPollOnce(unsigned char tdi, unsigned char tdo, bool idle, long units, bool ms);

    int CloseStack(eStates target);
    int JumpOlderProtocol(eStates target);
    void ShiftOlderBypass(int length);
    int ShiftOnCable(const ShiftRequest& request);
    LastBit DataLastBit(bool dr) const;
    bool TrailerDue(bool dr) const;
    bool MayReadOnly(const ScanArgs& scan) const;
    int ParityPath(const ScanArgs& scan);
    bool InStackAt(eStates state) const;

    EngineState m_state;
    EngineLog m_log;
    CpuCableFront* m_cpuFront = nullptr;
    std::unique_ptr<CableDriver> m_port;   // chosen by name
    std::unique_ptr<CableDriver> m_opened; // an opened (USB) cable, in front of it
    CableDriver* m_active = nullptr;
    std::unique_ptr<platform::CableLock> m_parallelLock;

    // ---- USB cables ----
    std::vector<CUSBCable> m_usbCables;
    std::string m_usbPhysicalPort;
    UsbCableDriver* m_usb = nullptr; // the opened cable, when it is a USB cable
    std::string m_usbLockName;       // the lock the USB opening took, in m_usbLocks
    std::string m_usbCause;          // UsbOpenCause
    bool m_simulatedUsb = false;     // the engine installed the simulated USB backends
    // The engine put the simulated board behind the parallel ports (the
    // port factory's change it made).
    std::optional<unsigned long> m_simulatedPort;

    // ---- Port modes, cable locks, byte mode, CPU cable front ----
    int RunByteScan(const ScanArgs& scan);
    int FinishByteScan(const ScanArgs& scan, const std::vector<uint8_t>& received, int errors);
    void ReadPortRegisters();
    bool IdentifyCable(bool record);
    std::unique_ptr<platform::CableLock>& LockSlot(const std::string& name);
    // Lets the lock go now, run or not.
    void DropCableLock(const std::string& name);
    CableWaitPrompt m_waitPrompt;
    std::map<std::string, std::unique_ptr<platform::CableLock>> m_usbLocks;
    int m_runs = 0;
    std::unique_ptr<CpuFront> m_ownCpuFront;
};

// The lock that every parallel-port cable of the machine shares; a USB
// cable's lock carries the cable's instance name.
constexpr const char* kParallelLock = "CableLinkParallel";

// A run of the current engine for as long as it stands (Engine::BeginRun).
class CableRun {
public:
    CableRun();
    ~CableRun();
    CableRun(const CableRun&) = delete;
    CableRun& operator=(const CableRun&) = delete;

private:
    Engine& m_engine;
};

// The engine that CableLink's exported functions drive.
Engine& Current();

// A fresh engine that the exported functions drive while it stands; the
// engine before it comes back afterwards. For tests and benchmarks.
class ScopedEngine {
public:
    ScopedEngine();
    ~ScopedEngine();
    ScopedEngine(const ScopedEngine&) = delete;
    ScopedEngine& operator=(const ScopedEngine&) = delete;

    Engine& Get() { return m_engine; }

private:
    Engine m_engine;
    Engine* m_previous;
};

} // namespace cablelink
