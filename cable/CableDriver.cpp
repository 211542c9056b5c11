#include "cable/CableDriver.h"

#include <cstring>

#include "cable/EngineLog.h"
#include "cable/EngineState.h"
#include "cable/UsbCableDriver.h"

namespace cablelink {

namespace {

constexpr int kQueueBatch = 1000; // TDO samples read back per queue request
constexpr float kFastClockKHz = 800.0f;

// The extra port writes of each half of a slow TCK pulse; none at 800 kHz
// and above, or for a frequency that is no frequency.
int Stretch(float kHz)
{
    return (kHz > 0.0f && kHz < kFastClockKHz) ? static_cast<int>(1000.0f / kHz + 1.0f) : 0;
}

} // namespace

CableDriver::~CableDriver() = default;

int UsbCableDriver::PollStatus(const StatusPoll&)
{
    return kCableLibraryFailed;
}

void CableDriver::Attach(EngineState& state, EngineLog& log)
{
    m_state = &state;
    m_log = &log;
}

void CableDriver::SetPin(unsigned char code, unsigned char level)
{
    if (!State().i2c)
        DrivePin(code, level);
}

void CableDriver::SetBit(unsigned char code, unsigned char level)
{
    if (!State().i2c)
        ChangePin(code, level);
}

unsigned char CableDriver::GetTdo()
{
    return State().i2c ? 0 : ReadTdo();
}
unsigned char CableDriver::GetTdoBit()
{
    return State().i2c ? 0 : ReadTdoNow();
}
unsigned char CableDriver::GetDone()
{
    return State().i2c ? 0 : ReadDone();
}
unsigned char CableDriver::GetInit()
{
    return State().i2c ? 0 : ReadInit();
}

unsigned char CableDriver::ReadBack(int)
{
    return 0;
}
int CableDriver::GetCeo()
{
    return 0;
}
bool CableDriver::Flush()
{
    return true;
}
unsigned CableDriver::QueuedBytes()
{
    return 0;
}
void CableDriver::SendPinByte(unsigned char) {}
void CableDriver::ApplyControlLevels(int, int) {}
void CableDriver::PortOut(unsigned short, unsigned short) {}
unsigned short CableDriver::PortIn(unsigned short)
{
    return 0;
}
bool CableDriver::SetDataLinesOut()
{
    return false;
}
int CableDriver::CloseKernelDriver()
{
    return kCableOk;
}
std::optional<int> CableDriver::TckDelayForFrequency(float, int) const
{
    return std::nullopt;
}
void CableDriver::ApplyTckDelay(int) {}
bool CableDriver::OwnsTckDelay() const
{
    return false;
}
void CableDriver::RawMove(unsigned char, unsigned short) {}
bool CableDriver::QueueDelay(float)
{
    return false;
}
bool CableDriver::EntersShiftFromPause() const
{
    return false;
}
bool CableDriver::ExitsToPause() const
{
    return false;
}
bool CableDriver::TakesParityScans() const
{
    return true;
}
bool CableDriver::KeepsParityCheck() const
{
    return true;
}
void CableDriver::EnterI2c() {}
int CableDriver::I2cBusCondition(I2cCondition)
{
    return kCableOk;
}
unsigned char CableDriver::ReadTdoNow()
{
    return ReadTdo();
}
unsigned char CableDriver::ReadDone()
{
    return 0;
}
unsigned char CableDriver::ReadInit()
{
    return 0;
}
bool CableDriver::SamplesQueued() const
{
    return false;
}

void CableDriver::KeepFailure(int code, const std::string& text)
{
    EngineState& s = State();
    if (s.cableFailure != kCableOk)
        return;
    s.cableFailure = code;
    s.cableFailureText = text;
    Log().Problem(text);
}

void CableDriver::TckWrites(int times, unsigned char level)
{
    for (int i = 0; i < times; ++i)
        SetPin(kPinTck, level);
}

void CableDriver::Clock()
{
    EngineState& s = State();
    const int n = Stretch(s.frequency);
    if (n > 0) {
        TckWrites(n, 0);
        // A slow clock runs with a TCK delay of 2 on the cables that leave
        // the delay to the host.
        if (!OwnsTckDelay())
            s.tckDelay = 2;
    }
    const int d = s.tckDelay;
    TckWrites(d - 1, 0);
    TckWrites(n + 1, 1);
    SetPin(kPinTck, 0);
    TckWrites(d - 1, 0);
}

void CableDriver::ClockHigh()
{
    const int n = Stretch(State().frequency);
    const int d = State().tckDelay;
    TckWrites(d - 1, 0);
    TckWrites(n + 1, 1);
    TckWrites(d - 1, 1);
}

void CableDriver::ClockLow()
{
    const int n = Stretch(State().frequency);
    const int d = State().tckDelay;
    TckWrites(n + 1, 0);
    TckWrites(d - 1, 0);
}

void CableDriver::Move(uint32_t pattern, int clocks, eStates)
{
    PinMove(pattern, clocks);
}

int CableDriver::Shift(const ShiftRequest& request)
{
    PinShift(request);
    return kCableOk;
}

void CableDriver::RunClocks(int n)
{
    for (int i = 0; i < n; ++i)
        Clock();
}

void CableDriver::PinMove(uint32_t pattern, int clocks)
{
    for (int i = 0; i < clocks; ++i) {
        SetPin(kPinTms, (pattern >> i) & 1);
        Clock();
    }
    SetPin(kPinTdi, 0);
    SetPin(kPinTms, 0);
}

void CableDriver::PinShift(const ShiftRequest& r)
{
    if (r.bits <= 0)
        return;
    const bool capture = r.tdo != nullptr;
    const bool queued = SamplesQueued();
    // Data bits at speed drive TDI only where it changes; header and trailer
    // bits, and every bit of a slow clock, drive it each time.
    const bool onChange = !r.bypass && State().frequency >= kFastClockKHz;
    if (capture)
        std::memset(r.tdo, 0, static_cast<size_t>((r.bits + 7) / 8));
    int stored = 0;
    int pending = 0; // samples queued, not read back yet
    auto store = [&](unsigned char bit) {
        if (bit)
            r.tdo[stored / 8] |= static_cast<uint8_t>(1u << (stored % 8));
        ++stored;
    };
    auto drain = [&](int count) {
        for (int k = 0; k < count; ++k)
            store(ReadBack(k));
        pending -= count;
    };

    unsigned char previous = 0;
    for (int j = 0; j < r.bits; ++j) {
        if (queued) {
            // Answers come back in batches; without capture the queue is
            // still sent now and then, so that it never grows long.
            if (capture) {
                if (pending >= kQueueBatch)
                    drain(kQueueBatch);
            } else if (j % kQueueBatch == 0) {
                ReadBack(0);
            }
        }
        // TDO shows bit j before its clock.
        if (capture) {
            const unsigned char v = GetTdo();
            if (queued)
                ++pending;
            else
                store(v);
        }
        const unsigned char bit = (r.tdi[j / 8] >> (j % 8)) & 1;
        const bool last = j == r.bits - 1;
        if (!onChange || j == 0 || last || bit != previous)
            SetPin(kPinTdi, bit);
        previous = bit;
        if (!last || r.last == LastBit::Clock)
            Clock();
    }
    if (pending > 0)
        drain(pending);
}

} // namespace cablelink
