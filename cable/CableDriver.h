#pragma once

// The driver interface of the cable engine: one class per cable kind.
//
// A cable must drive its pins and read TDO; everything else has a default
// that works through the pins: TCK pulses, TMS moves, shifts bit by bit and
// clock runs. A cable whose transport takes whole moves, shifts or delays
// overrides those. The engine chooses the cable once, when it is set or
// opened, and then only calls through this interface.

#include <cstdint>
#include <optional>
#include <string>

#include "cable/CableLink.h"

namespace cablelink {

struct EngineState;
class EngineLog;

// How a shift ends.
enum class LastBit : uint8_t {
    Clock, // the last bit is clocked with TMS low: the TAP stays in the shift state
    Exit,  // the last bit leaves the shift state (see CableDriver::ExitsToPause)
};

// Whose rules choose the cable call and the blocks of a long shift: a
// scan of jtagShiftData, or a bit-stream scan of iscShiftData.
enum class ShiftUse : uint8_t { Scan, BitStream };

// One run of bits through a shift state.
struct ShiftRequest {
    bool ir = false;              // the instruction register (else a data register)
    int bits = 0;                 // at least 1
    const uint8_t* tdi = nullptr; // shift order: scan bit 8k + j is bit j of byte k
    uint8_t* tdo = nullptr;       // receives the TDO bits the same way; null: none wanted
    bool tdoForCaller = false;    // the caller gave a TDO buffer (not only a report wants it)
    LastBit last = LastBit::Clock;
    bool bypass = false;         // header or trailer bits of the devices around the target
    // The settings allow a read-only call: nothing but the caller looks at
    // the TDI, so a cable whose read form carries this TDI exactly may use it.
    bool mayRead = false;
    bool trailerFollows = false; // more bits of this scan follow in the shift state
    ShiftUse use = ShiftUse::Scan;
};

// The I2C bus conditions of fnSetI2CStart and its kin.
enum class I2cCondition : uint8_t { Start, ReStart, Stop };

class CableDriver {
public:
    virtual ~CableDriver();

    // The cable kind, for messages and tests ("BRENVOK", "FTUSB" ...).
    virtual const char* Name() const = 0;

    // The engine hands its state and log over when it takes the cable.
    void Attach(EngineState& state, EngineLog& log);

    // ---- Pins. In I2C mode they do nothing and read 0. ----
    // Changes the pin in the image and writes it out.
    void SetPin(unsigned char code, unsigned char level);
    // Changes the pin in the image only.
    void SetBit(unsigned char code, unsigned char level);
    // Samples TDO; a cable that queues its samples returns 0 and hands the
    // sample back later through ReadBack.
    unsigned char GetTdo();
    // Samples TDO now.
    unsigned char GetTdoBit();
    unsigned char GetDone();
    unsigned char GetInit();
    // The n-th queued sample; 0 first sends the queue (read_buff).
    virtual unsigned char ReadBack(int n);
    virtual int GetCeo();
    // Sends what the cable holds queued; false when the cable is lost (the
    // engine then closes it).
    virtual bool Flush();
    virtual unsigned QueuedBytes();
    // A raw pin byte for the cable (fnUSBShiftCommand).
    virtual void SendPinByte(unsigned char pins);
    // The Kestrad unit's QOREN and TRST levels into the pin image (0 clears,
    // 1 sets, others keep); nothing is written.
    virtual void ApplyControlLevels(int qoren, int trst);

    // ---- The parallel port behind the cable (none on most cables). ----
    virtual void PortOut(unsigned short port, unsigned short value);
    virtual unsigned short PortIn(unsigned short port);
    // Turns the data lines to output; false when the cable has no such lines.
    virtual bool SetDataLinesOut();
    // Closes the port's kernel driver: 0, or kCableDriverFailed.
    virtual int CloseKernelDriver();

    // ---- TCK ----
    // One pulse, and its two halves, at pin level: the TCK delay and, below
    // 800 kHz, the frequency stretch it by repeated writes.
    void Clock();
    void ClockHigh();
    void ClockLow();
    // The TCK delay a new frequency asks of this cable (none: only stored).
    virtual std::optional<int> TckDelayForFrequency(float kHz, int current) const;
    virtual void ApplyTckDelay(int delay);
    // The cable applies the TCK delay itself (a slow pin-level pulse does
    // not then set it to 2).
    virtual bool OwnsTckDelay() const;

    // ---- Moves, shifts, clock runs and delays ----
    // A tracked TAP move to `target`: `clocks` pulses with TMS from `pattern`.
    virtual void Move(uint32_t pattern, int clocks, eStates target);
    // A raw TMS sequence the engine does not follow (fnUSBShiftState).
    virtual void RawMove(unsigned char pattern, unsigned short count);
    // 0, or kCableLibraryFailed when the cable refused it.
    virtual int Shift(const ShiftRequest& request);
    virtual void RunClocks(int n);
    // Queues the wait on the cable, in order with its shifts; false when the
    // host has to wait instead.
    virtual bool QueueDelay(float ms);
    // The cable moves into the shift state by itself, from the pause state.
    virtual bool EntersShiftFromPause() const;
    // After a shift that exits, the TAP stands in the pause state (else the
    // last bit waits on TDI, and the next TMS move clocks it).
    virtual bool ExitsToPause() const;
    // Instruction scans with the parity pattern run on this cable; and
    // whether a cable that does not take them leaves the setting alone.
    virtual bool TakesParityScans() const;
    virtual bool KeepsParityCheck() const;

    // ---- I2C, on the cables that speak it ----
    virtual void EnterI2c();
    virtual int I2cBusCondition(I2cCondition condition);

    // ---- The pin-level forms, on every cable ----
    void PinMove(uint32_t pattern, int clocks);
    void PinShift(const ShiftRequest& request);

    // A cable call failed in a way that lost the cable (the engine closes it).
    bool Lost() const { return m_lost; }

protected:
    virtual void DrivePin(unsigned char code, unsigned char level) = 0;
    virtual void ChangePin(unsigned char code, unsigned char level) = 0;
    virtual unsigned char ReadTdo() = 0;
    virtual unsigned char ReadTdoNow();
    virtual unsigned char ReadDone();
    virtual unsigned char ReadInit();
    // GetTdo only queues its sample; ReadBack fetches it.
    virtual bool SamplesQueued() const;

    EngineState& State() { return *m_state; }
    const EngineState& State() const { return *m_state; }
    EngineLog& Log() { return *m_log; }
    void MarkLost() { m_lost = true; }
    // A failure no result of the call can carry: the first one stands until
    // the program takes it, and the scans meanwhile return it.
    void KeepFailure(int code, const std::string& text);

private:
    void TckWrites(int times, unsigned char level);

    EngineState* m_state = nullptr;
    EngineLog* m_log = nullptr;
    bool m_lost = false;
};

} // namespace cablelink
