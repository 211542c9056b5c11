#include "cable/FtdiCable.h"

#include <functional>

#include "cable/BitOrder.h"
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
constexpr int kClockSettleMs = 20;
constexpr size_t kStatusTextSize = 1024;
constexpr float kFastClockKHz = 800.0f;

enum class Form { Read, Capture, Write };


} // namespace

int FtdiCable::Open(unsigned long index, EngineLog& log, std::unique_ptr<UsbCableDriver>& cable, std::string* cause)
{
    FTC_HANDLE handle = 0;
    const FTC_STATUS opened = JTAG_OpenEx(&handle, index);
    if (opened != FTC_SUCCESS || handle == 0) {
        if (cause)
            *cause = StatusText(opened);
        if (opened == FTC_DEVICE_IN_USE) {
            log.Write("The FTDI Port is busy.\n");
            log.Write(StatusText(opened) + "\n\n");
            return kCableWaitCancelled;
        }
        log.Write("Error communicating with FTUSB cable.\n");
        log.Write("JTAG_OpenEx function: " + StatusText(opened) + "\n\n");
        return kCableLibraryFailed;
    }
    if (const FTC_STATUS st = JTAG_InitDevice(handle, 0); st != FTC_SUCCESS) {
        JTAG_Close(handle);
        log.Write("Error communicating with FTUSB cable.\n");
        log.Write("JTAG_InitDevice function: " + StatusText(st) + "\n\n");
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

std::string FtdiCable::StatusText(FTC_STATUS status)
{
    std::string text(kStatusTextSize, '\0');
    JTAG_GetErrorCodeString("EN", status, text.data(), static_cast<unsigned long>(text.size()));
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

bool FtdiCable::PortText(unsigned long index, std::string& text, char& channel)
{
    char name[256] = {0};
    char letter[5] = {0};
    char serial[64] = {0};
    unsigned long location = 0;
    unsigned long type = 0;
    if (JTAG_GetDeviceInfo(index, name, sizeof name, &location, letter, sizeof letter, &type, serial, sizeof serial) !=
        FTC_SUCCESS)
        return false;
    text = Format("%s Location %.4lX Serial %s", name, location, serial);
    channel = letter[0];
    return true;
}

void FtdiCable::SendPinByte(unsigned char pins)
{
    JTAG_SetPins(m_handle, pins);
}

int FtdiCable::Reinitialise()
{
    if (const FTC_STATUS st = JTAG_InitDevice(m_handle, 0); st != FTC_SUCCESS) {
        JTAG_Close(m_handle);
        m_handle = 0;
        Log().Write("Error communicating with FTUSB cable.\n");
        Log().Write("JTAG_InitDevice function: " + StatusText(st) + "\n\n");
        return kCableLibraryFailed;
    }
    JTAG_SetPins(m_handle, State().pinImage);
    return kCableOk;
}

int FtdiCable::Close()
{
    if (State().i2c)
        I2C_SetStopCondition(m_handle);
    else
        JTAG_BufferAccess(m_handle);
    const FTC_STATUS st = JTAG_Close(m_handle);
    if (st != FTC_SUCCESS) {
        Log().Write("FTUSB Error Close Driver.\n");
        Log().Write(StatusText(st) + "\n\n");
        return kCableLibraryFailed;
    }
    m_handle = 0;
    return kCableOk;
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

namespace {

// The scan bits are all zero: the read form, which holds TDI low, carries them.
bool AllZero(const unsigned char* tdi, unsigned long bits)
{
    for (unsigned long k = 0; k < bits / 8; ++k)
        if (tdi[k])
            return false;
    return bits % 8 == 0 || (tdi[bits / 8] & ((1u << (bits % 8)) - 1)) == 0;
}

// One library call of a form over a block.
using BlockCall = std::function<FTC_STATUS(unsigned long offset, unsigned long bits, unsigned long bytes,
                                           unsigned long end)>;

// Blocks of `block` bytes: every block but the last stays in the shift
// state and carries 8 bits a byte, the last ends with `end`; `flush`, when
// given, sends the queued commands before each block.
FTC_STATUS InBlocks(unsigned long bits, unsigned long block, const std::function<bool()>& flush, unsigned long end,
                    const BlockCall& call)
{
    const unsigned long bytes = (bits + 7) / 8;
    for (unsigned long sent = 0; sent < bytes;) {
        const bool last = bytes - sent <= block;
        const unsigned long n = last ? bytes - sent : block;
        if (flush && !flush())
            return FTC_IO_ERROR;
        const FTC_STATUS st = call(sent, last ? bits - 8 * sent : 8 * n, n, last ? end : FTC_END_STAY);
        if (st != FTC_SUCCESS)
            return st;
        sent += n;
    }
    return FTC_SUCCESS;
}

} // namespace

int FtdiCable::Shift(const ShiftRequest& r)
{
    if (State().i2c)
        return I2cTransfer(r);
    const unsigned long selector = r.ir ? FTC_REGISTER_IR : FTC_REGISTER_DR;
    const unsigned long bits = static_cast<unsigned long>(r.bits);
    const unsigned long bytes = (bits + 7) / 8;
    const unsigned long ownEnd = r.last == LastBit::Clock ? FTC_END_STAY : (r.ir ? FTC_END_PAUSE_IR : FTC_END_PAUSE_DR);
    const Form form = !r.tdo ? Form::Write : (r.mayRead && AllZero(r.tdi, bits) ? Form::Read : Form::Capture);
    const BlockCall call = [&](unsigned long offset, unsigned long blockBits, unsigned long blockBytes,
                               unsigned long end) {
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

    const std::function<bool()> flush = [this] { return Flush(); };
    FTC_STATUS st = FTC_SUCCESS;
    if (r.use == ShiftUse::BitStream) {
        // Bit streams: one call below 64,000 bits, else blocks after flushes.
        st = bits < kMaxReadBits ? call(0, bits, bytes, ownEnd) : InBlocks(bits, kBlockBytes, flush, ownEnd, call);
        return st == FTC_SUCCESS ? kCableOk : kCableFailed;
    }
    // Scans: reads without a trailer in blocks that need no flush,
    // everything else past the library's limit in large blocks after flushes.
    const bool readBlocks = form == Form::Read && !r.trailerFollows && bits > kMaxReadBits;
    const bool bigBlocks = !readBlocks && bits > kMaxSingleBits;
    if (readBlocks)
        st = InBlocks(bits, kReadBlockBytes, nullptr, ownEnd, call);
    else if (bigBlocks)
        st = InBlocks(bits, kBlockBytes, flush, ownEnd, call);
    else
        st = call(0, bits, bytes, ownEnd);
    return st == FTC_SUCCESS ? kCableOk : Failure(st, true);
}

int FtdiCable::Pump(const PumpRequest& p)
{
    if (State().i2c && p.reversing && (p.mode != 2 || p.exit))
        return I2cPump(p);
    const unsigned long bits = static_cast<unsigned long>(p.bits);
    const unsigned long bytes = (bits + 7) / 8;
    // A shift without capture of the unreversed pump reads into a buffer of its own.
    std::vector<unsigned char> scratch;
    unsigned char* tdo = p.tdo;
    if (p.mode == 0 && !p.reversing) {
        scratch.resize(bytes);
        tdo = scratch.data();
    }
    const bool capture = p.mode != 0 || !p.reversing;
    const bool readOnly = p.mode == 2 && !p.reversing;
    const unsigned long end = p.exit ? FTC_END_EXIT : FTC_END_STAY;
    const BlockCall call = [&](unsigned long offset, unsigned long blockBits, unsigned long blockBytes,
                               unsigned long blockEnd) {
        unsigned long count = 0;
        if (readOnly)
            return JTAG_Read(m_handle, FTC_REGISTER_IN_PLACE, blockBits, tdo + offset, &count, blockEnd);
        if (capture)
            return JTAG_WriteRead(m_handle, FTC_REGISTER_IN_PLACE, blockBits, p.tdi + offset, blockBytes,
                                  tdo + offset, &count, blockEnd);
        return JTAG_Write(m_handle, FTC_REGISTER_IN_PLACE, blockBits, p.tdi + offset, blockBytes, blockEnd);
    };
    const std::function<bool()> flush = [this] { return Flush(); };
    const FTC_STATUS st =
        bits < kMaxReadBits ? call(0, bits, bytes, end) : InBlocks(bits, kBlockBytes, flush, end, call);
    if (st != FTC_SUCCESS) {
        Failure(st, true);
        return kCableFailed;
    }
    return p.mode == 2 && p.reversing ? 1 : 0;
}

int FtdiCable::I2cPump(const PumpRequest& p)
{
    const unsigned long bits = static_cast<unsigned long>(p.bits);
    const size_t bytes = (bits + 7) / 8;
    FTC_STATUS st = FTC_SUCCESS;
    if (p.mode != 0) {
        std::vector<unsigned char> read(bytes);
        st = I2C_ReadData(m_handle, read.data(), bits, bits == 32 ? 1 : 0);
        if (st == FTC_SUCCESS && p.tdo)
            for (size_t k = 0; k < bytes; ++k)
                p.tdo[k] = ReverseBits(read[k]);
    } else if (bits <= 8) {
        st = I2C_WriteAddress(m_handle, p.tdi[0], 2);
    } else {
        st = I2C_WriteData(m_handle, p.tdi, bits, 1);
    }
    if (st == FTC_SUCCESS)
        return 0;
    Log().Write("Error communicating with FTUSB cable.\n");
    return kCableLibraryFailed;
}

int FtdiCable::I2cTransfer(const ShiftRequest& r)
{
    // The bus sends the most significant bit first.
    const size_t bytes = static_cast<size_t>((r.bits + 7) / 8);
    std::vector<unsigned char> data(bytes);
    for (size_t k = 0; k < bytes; ++k)
        data[k] = ReverseBits(r.tdi[k]);
    const unsigned long bits = static_cast<unsigned long>(r.bits);
    FTC_STATUS st = FTC_SUCCESS;
    if (r.tdoForCaller) {
        st = I2C_ReadData(m_handle, data.data(), bits, bits == 32 ? 1 : 0);
        if (st == FTC_SUCCESS && r.tdo)
            for (size_t k = 0; k < bytes; ++k)
                r.tdo[k] = ReverseBits(data[k]);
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
