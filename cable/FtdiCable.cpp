#include "cable/FtdiCable.h"

#include "cable/DelayUnits.h"
#include "cable/EngineLog.h"
#include "cable/EngineState.h"
#include "platform/system/Clock.h"

namespace cablelink {

namespace {

constexpr unsigned long kMaxSingleBits = 524280; // 65,535 bytes in one call
constexpr unsigned long kBlockBytes = 60000;
constexpr unsigned long kMaxReadBits = 64000;
constexpr unsigned long kReadBlockBytes = 8000;
constexpr unsigned long kRegisterDR = 0;
constexpr unsigned long kRegisterIR = 1;
constexpr int kClockSettleMs = 20;
constexpr size_t kStatusTextSize = 1024;
constexpr float kFastClockKHz = 800.0f;

enum class Form { Read, Capture, Write };

unsigned char Reverse(unsigned char b)
{
    b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

} // namespace

int FtdiCable::Open(unsigned long index, std::unique_ptr<CableDriver>& cable)
{
    FTC_HANDLE handle = 0;
    if (JTAG_OpenEx(&handle, index) != FTC_SUCCESS || handle == 0)
        return kCableLibraryFailed;
    if (JTAG_InitDevice(handle, 0) != FTC_SUCCESS) {
        JTAG_Close(handle);
        return kCableLibraryFailed;
    }
    cable.reset(new FtdiCable(handle));
    return kCableOk;
}

FtdiCable::~FtdiCable()
{
    if (m_handle)
        JTAG_Close(m_handle);
}

std::string FtdiCable::StatusText(FTC_STATUS status) const
{
    std::string text(kStatusTextSize, '\0');
    JTAG_GetErrorCodeString("EN", status, text.data(), static_cast<unsigned long>(text.size()));
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

// A call that failed: the log gets the line, and after a JTAG call (not an
// I2C one) the library's text for the status.
int FtdiCable::Failure(FTC_STATUS status, bool withText)
{
    Log().Write("Error communicating with FTUSB cable.\n");
    if (withText)
        Log().Write(StatusText(status) + "\n\n");
    return kCableLibraryFailed;
}

bool FtdiCable::ChangeImage(unsigned char code, unsigned char level)
{
    unsigned short mask = 0;
    switch (code) {
    case kPinTdi: mask = FTC_PIN_TDI; break;
    case kPinTck: mask = FTC_PIN_TCK; break;
    case kPinTms: mask = FTC_PIN_TMS; break;
    default: return false; // no other line on this cable
    }
    uint8_t& img = State().pinImage;
    img = level ? static_cast<uint8_t>(img | mask) : static_cast<uint8_t>(img & ~mask);
    return true;
}

void FtdiCable::DrivePin(unsigned char code, unsigned char level)
{
    if (ChangeImage(code, level))
        JTAG_SetPins(m_handle, State().pinImage);
}

void FtdiCable::ChangePin(unsigned char code, unsigned char level)
{
    ChangeImage(code, level);
}

unsigned char FtdiCable::ReadTdo()
{
    FTC_INPUT_PINS low;
    unsigned long count = 0;
    if (JTAG_GetGPIOs(m_handle, 1, &low, 0, &count) != FTC_SUCCESS)
        return 0;
    return low.bPin3LowState ? 1 : 0;
}

bool FtdiCable::Flush()
{
    if (State().i2c)
        return true;
    if (JTAG_BufferAccess(m_handle) == FTC_SUCCESS)
        return true;
    JTAG_Close(m_handle);
    m_handle = 0;
    MarkLost();
    return false;
}

unsigned FtdiCable::QueuedBytes()
{
    return static_cast<unsigned>(JTAG_GetNumBytesDataBuffer(m_handle));
}

std::optional<int> FtdiCable::TckDelayForFrequency(float kHz, int current) const
{
    if (State().i2c)
        return std::nullopt;
    if (!(kHz > 0.0f) || kHz >= kFastClockKHz)
        return current;
    const int stretch = static_cast<int>(1000.0f / kHz) + (current == 0 ? 1 : 0);
    return current + stretch;
}

void FtdiCable::ApplyTckDelay(int delay)
{
    if (State().i2c)
        return;
    JTAG_SetClock(m_handle, 0, nullptr);
    platform::BusyWaitMilliseconds(kClockSettleMs);
    if (delay <= 1)
        return;
    unsigned long hz = 0;
    JTAG_SetClock(m_handle, static_cast<unsigned long>(delay - 1), &hz);
    platform::BusyWaitMilliseconds(kClockSettleMs);
    Log().Write(Format("\nFrequency setting= %ld Hz\n", static_cast<long>(hz)));
}

void FtdiCable::Move(uint32_t pattern, int clocks, eStates target)
{
    if (clocks <= 0) {
        PinMove(pattern, 0);
        return;
    }
    JTAG_MoveToNewState(m_handle, pattern, static_cast<unsigned long>(clocks));
    unsigned long code = 0;
    switch (target) {
    case RESET: code = FTC_STATE_RESET; break;
    case IDLE: code = FTC_STATE_IDLE; break;
    case PAUSE_DR: code = FTC_STATE_PAUSE_DR; break;
    case PAUSE_IR: code = FTC_STATE_PAUSE_IR; break;
    case SHIFT_DR: code = FTC_STATE_SHIFT_DR; break;
    case SHIFT_IR: code = FTC_STATE_SHIFT_IR; break;
    default: return; // the library has no code for it
    }
    JTAG_SetCurrentJTAGState(m_handle, code);
}

void FtdiCable::RawMove(unsigned char pattern, unsigned short count)
{
    JTAG_MoveToNewState(m_handle, pattern, count);
}

int FtdiCable::Shift(const ShiftRequest& r)
{
    if (State().i2c)
        return I2cTransfer(r);
    const unsigned long selector = r.ir ? kRegisterIR : kRegisterDR;
    const unsigned long bits = static_cast<unsigned long>(r.bits);
    const unsigned long bytes = (bits + 7) / 8;
    const unsigned long ownEnd = r.last == LastBit::Clock ? FTC_END_STAY : (r.ir ? FTC_END_PAUSE_IR : FTC_END_PAUSE_DR);
    const Form form = !r.tdo ? Form::Write : (r.tdiIsFill ? Form::Read : Form::Capture);
    auto call = [&](unsigned long offset, unsigned long blockBits, unsigned long blockBytes, unsigned long end) {
        const unsigned char* in = r.tdi + offset;
        unsigned char* out = r.tdo ? r.tdo + offset : nullptr;
        unsigned long count = 0;
        switch (form) {
        case Form::Read: return JTAG_Read(m_handle, selector, blockBits, out, &count, end);
        case Form::Capture: return JTAG_WriteRead(m_handle, selector, blockBits, in, blockBytes, out, &count, end);
        case Form::Write: break;
        }
        return JTAG_Write(m_handle, selector, blockBits, in, blockBytes, end);
    };

    // Long scans go in blocks: reads without a trailer in blocks that need
    // no flush, everything else past the library's limit in large blocks,
    // each after a flush.
    const bool readBlocks = form == Form::Read && !r.trailerFollows && bits > kMaxReadBits;
    const bool bigBlocks = !readBlocks && bits > kMaxSingleBits;
    if (!readBlocks && !bigBlocks) {
        const FTC_STATUS st = call(0, bits, bytes, ownEnd);
        return st == FTC_SUCCESS ? kCableOk : Failure(st, true);
    }
    const unsigned long block = readBlocks ? kReadBlockBytes : kBlockBytes;
    for (unsigned long sent = 0; sent < bytes;) {
        const bool last = bytes - sent <= block;
        const unsigned long n = last ? bytes - sent : block;
        if (bigBlocks)
            Flush();
        const FTC_STATUS st = call(sent, last ? bits - 8 * sent : 8 * n, n, last ? ownEnd : FTC_END_STAY);
        if (st != FTC_SUCCESS)
            return Failure(st, true);
        sent += n;
    }
    return kCableOk;
}

int FtdiCable::I2cTransfer(const ShiftRequest& r)
{
    // The bus sends the most significant bit first.
    const size_t bytes = static_cast<size_t>((r.bits + 7) / 8);
    std::vector<unsigned char> data(bytes);
    for (size_t k = 0; k < bytes; ++k)
        data[k] = Reverse(r.tdi[k]);
    const unsigned long bits = static_cast<unsigned long>(r.bits);
    FTC_STATUS st = FTC_SUCCESS;
    if (r.tdoForCaller) {
        st = I2C_ReadData(m_handle, data.data(), bits, bits == 32 ? 1 : 0);
        if (st == FTC_SUCCESS && r.tdo)
            for (size_t k = 0; k < bytes; ++k)
                r.tdo[k] = Reverse(data[k]);
    } else if (bits <= 8) {
        st = I2C_WriteAddress(m_handle, data[0], 2);
    } else {
        st = I2C_WriteData(m_handle, data.data(), bits, 1);
    }
    return st == FTC_SUCCESS ? kCableOk : Failure(st, false);
}

void FtdiCable::RunClocks(int n)
{
    if (!State().i2c)
        JTAG_GenerateClockPulses(m_handle, static_cast<unsigned long>(n));
}

bool FtdiCable::QueueDelay(float ms)
{
    if (State().i2c)
        return false;
    if (ms == 0.0f)
        JTAG_BufferAccess(m_handle);
    else
        JTAG_Delay(m_handle, State().tckDelay, static_cast<unsigned long>(WholeMilliseconds(ms)));
    return true;
}

bool FtdiCable::ExitsToPause() const
{
    return !State().i2c;
}

void FtdiCable::EnterI2c()
{
    const FTC_STATUS st = I2C_InitDevice(m_handle, 1);
    if (st == FTC_SUCCESS)
        return;
    Log().Write("Error communicating with FTUSB cable.\n");
    Log().Write("I2C_InitDevice function: " + StatusText(st) + "\n\n");
}

int FtdiCable::I2cBusCondition(I2cCondition condition)
{
    if (!State().i2c)
        return kCableOk;
    switch (condition) {
    case I2cCondition::Start: return static_cast<int>(I2C_SetStartCondition(m_handle));
    case I2cCondition::ReStart: return static_cast<int>(I2C_SetReStartCondition(m_handle));
    case I2cCondition::Stop: break;
    }
    return static_cast<int>(I2C_SetStopCondition(m_handle));
}

} // namespace cablelink
