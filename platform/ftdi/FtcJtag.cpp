// The FTDI JTAG and I2C library over the MPSSE command set: each operation
// is encoded into command bytes, queued per handle and sent to the chip
// through the installed backend; answers are read back where a command
// has one.

#include "platform/ftdi/FtcJtag.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/ftdi/FtdiDevice.h"
#include "platform/ftdi/Mpsse.h"
#include "platform/jtag/TapGraph.h"
#include "platform/system/Clock.h"

namespace {

using platform::ftdi::Chip;
using platform::ftdi::DeviceEntry;
using platform::ftdi::FtdiBackend;
using platform::ftdi::FtdiDevice;
using platform::jtag::TapState;
namespace op = platform::ftdi::mpsse;

constexpr size_t kQueueLimit = 1u << 16; // a fuller queue is sent at once
constexpr int kReadTimeoutMs = 5000;
// The pins driven in JTAG mode. TDO is left out and so stays an input.
constexpr uint8_t kJtagDirection = op::kPinTck | op::kPinTdi | op::kPinTms;
constexpr uint8_t kJtagIdle = op::kPinTms; // TCK and TDI low, TMS high
// In I2C mode TCK is the clock line SCL and TDI drives the data line SDA.
constexpr uint8_t kI2cDriveSda = op::kPinTck | op::kPinTdi;
// Without TDI among the outputs the chip lets go of SDA, so the other side can pull it low.
constexpr uint8_t kI2cReleaseSda = op::kPinTck;
constexpr int kI2cHold = 4;                    // repeated pin writes give the bus its set-up and hold times
constexpr unsigned long kI2cDivisorHigh = 199; // about 100 kHz with three-phase clocking
// By the formula in JTAG_SetClock this is 6000000 / (39 + 1) = 150000 Hz; three-phase clocking is
// switched on only for the high-speed chips.
constexpr unsigned long kI2cDivisorFull = 39;
// The clock is the base divided by the divisor plus one; this base is for high-speed chips with
// the divide-by-5 off, the next one for the full-speed chip.
constexpr unsigned long kFastBaseHz = 30000000;
constexpr unsigned long kFullBaseHz = 6000000;

// One open channel.
struct Session {
    std::shared_ptr<FtdiBackend> backend; // the handle keeps the backend it was opened on
    // Declared after the backend and so destroyed before it: the device never outlives the backend
    // that opened it.
    std::unique_ptr<FtdiDevice> device;
    Chip chip = Chip::FT2232H;
    TapState state = TapState::TestLogicReset; // as the library tracks it
    uint8_t low = kJtagIdle;                   // the output levels of the low byte
    // A one bit makes the pin an output. It is kept beside `low` because each pin command carries
    // both bytes.
    uint8_t direction = kJtagDirection;
    // Set by I2C_InitDevice and cleared by JTAG_InitDevice; the I2C calls refuse a channel without
    // it.
    bool i2c = false;
    // Encoded commands that have not been sent. A write scan may end with its commands still here,
    // so success does not mean that the chip has them.
    std::vector<uint8_t> queue;
    FTC_STATUS failure = FTC_SUCCESS; // the first failed send, kept for JTAG_BufferAccess
};

struct Library {
    std::map<FTC_HANDLE, std::unique_ptr<Session>> sessions;
    // Counts up and is not reset by CloseAll, so a closed handle stays unknown instead of naming a
    // newer session.
    FTC_HANDLE next = 1;
    std::vector<DeviceEntry> devices; // from the last listing
    // Also set by a listing that failed, so an access by index does not list again by itself; only
    // JTAG_GetNumDevices does.
    bool listed = false;
    // What the last failed listing or open said, for the status text.
    FTC_STATUS detailStatus = FTC_SUCCESS;
    std::string detail;
    platform::ftdi::LibraryStats stats;
};

Library& L()
{
    // Built on the first call and shared by all handles. It carries no lock, so calls have to come
    // one at a time.
    static Library lib;
    return lib;
}

void Remember(FTC_STATUS status, const std::string& detail)
{
    // There is one slot: a later failure replaces the text of an earlier one.
    L().detailStatus = status;
    L().detail = detail;
}

// ---- Sending and receiving ----

FTC_STATUS Send(Session& s)
{
    // After a failure nothing more goes out until JTAG_BufferAccess or an initialisation clears
    // it, so that commands do not reach a chip whose state is unknown.
    if (s.failure != FTC_SUCCESS)
        return s.failure;
    if (s.queue.empty())
        return FTC_SUCCESS;
    const int r = s.device->Write(s.queue.data(), s.queue.size());
    L().stats.bytesWritten += s.queue.size();
    // The queue is emptied whether or not the write worked; a failed batch is never sent twice.
    s.queue.clear();
    if (r < 0)
        s.failure = FTC_IO_ERROR;
    return s.failure;
}

void Put(Session& s, std::initializer_list<uint8_t> bytes)
{
    s.queue.insert(s.queue.end(), bytes);
}

void Put(Session& s, const uint8_t* data, size_t size)
{
    s.queue.insert(s.queue.end(), data, data + size);
}

// Sends once the queue is full; the status of a failed send is kept.
void Settle(Session& s)
{
    // The limit is a trigger and not a cap: it is checked after whole commands have been added, so
    // the queue can be longer than this when it is sent.
    if (s.queue.size() >= kQueueLimit)
        Send(s);
}

// Sends the queue with its read commands and reads `size` answer bytes. A
// short answer is a failure: the chip and the library no longer agree.
FTC_STATUS Exchange(Session& s, uint8_t* answers, size_t size)
{
    // Makes the chip hand over its answers at once instead of holding a short packet until its
    // latency timer runs out.
    Put(s, {op::kSendImmediate});
    // This form takes any status other than FTC_SUCCESS as an error, so it relies on FTC_SUCCESS
    // being 0.
    if (FTC_STATUS st = Send(s))
        return st;
    if (size == 0)
        return FTC_SUCCESS;
    const int got = s.device->Read(answers, size, kReadTimeoutMs);
    if (got > 0)
        L().stats.bytesRead += static_cast<uint64_t>(got);
    if (got < 0)
        s.failure = FTC_IO_ERROR;
    else if (static_cast<size_t>(got) < size)
        s.failure = FTC_FAILED_TO_COMPLETE_COMMAND;
    return s.failure;
}

// The handle's session, or a status: an unknown handle, or a kept failure.
FTC_STATUS Get(FTC_HANDLE h, Session*& s)
{
    auto it = L().sessions.find(h);
    if (it == L().sessions.end())
        return FTC_INVALID_HANDLE;
    // The session is handed out even when a failure is kept; callers stop on the status and do not
    // use it then.
    s = it->second.get();
    return s->failure;
}

size_t Capacity(const Session& s)
{
    // The floor keeps the loops in Scan and in the I2C transfers moving: with a capacity of 0 they
    // would queue nothing and never end.
    return std::max<size_t>(s.device->ReadCapacity(), 2);
}

// ---- The low byte and the TAP ----

void SetLow(Session& s, uint8_t value, uint8_t direction)
{
    // `low` and `direction` are updated together with the command, so they describe the pins as
    // they will be once the queue has run.
    s.low = value;
    s.direction = direction;
    Put(s, {op::kSetLow, value, direction});
}

void SetTdiLevel(uint8_t& low, bool level)
{
    // Changes only the tracked level and queues nothing. It is used where a data command has moved
    // the pin itself, so that a later SetLow or MoveTms goes on from the true level.
    low = level ? static_cast<uint8_t>(low | op::kPinTdi) : static_cast<uint8_t>(low & ~op::kPinTdi);
}

void SetTmsLevel(uint8_t& low, bool level)
{
    low = level ? static_cast<uint8_t>(low | op::kPinTms) : static_cast<uint8_t>(low & ~op::kPinTms);
}

// TMS commands of at most seven clocks; TDI holds its level.
void MoveTms(Session& s, uint32_t pattern, int clocks)
{
    const bool tdi = s.low & op::kPinTdi;
    for (int done = 0; done < clocks;) {
        const int n = std::min(clocks - done, op::kMaxTmsBits);
        // The lowest bit of the pattern is clocked first. Ten clocks become two commands: bits 0
        // to 6 with length byte 6, then bits 7 to 9 with length byte 2.
        const uint8_t bits = static_cast<uint8_t>((pattern >> done) & ((1u << n) - 1));
        // Bit 7 of the data byte is the level of TDI during the clocks, so the present level is
        // passed along to hold it.
        Put(s, {op::kTmsOut, static_cast<uint8_t>(n - 1), static_cast<uint8_t>(bits | (tdi ? 0x80 : 0))});
        // Replays the same bits on the tracked state. The chip never reports its TAP state, so
        // this copy must follow every TMS clock that is queued.
        for (int i = 0; i < n; ++i)
            s.state = platform::jtag::NextTapState(s.state, (bits >> i) & 1);
        SetTmsLevel(s.low, (bits >> (n - 1)) & 1);
        done += n;
    }
}

// Moves to Shift-DR (selector 0) or Shift-IR (1) from the states a scan may
// start in; a scan that starts in that shift state goes on there.
bool EnterShift(Session& s, unsigned long selector)
{
    // Any selector other than FTC_REGISTER_IR ends up in Shift-DR; Scan handles the in-place
    // selector before it gets here.
    const TapState target = selector == FTC_REGISTER_IR ? TapState::ShiftIR : TapState::ShiftDR;
    if (s.state == target)
        return true;
    switch (s.state) {
    case TapState::TestLogicReset:
    case TapState::RunTestIdle:
    case TapState::UpdateDR:
    case TapState::UpdateIR:
    case TapState::PauseDR:
    case TapState::PauseIR: break;
    // From the capture, exit, select and opposite shift states a scan is refused and not routed,
    // and nothing has been queued at this point.
    default: return false;
    }
    const platform::jtag::TmsPath path = platform::jtag::ShortestPath(s.state, target);
    MoveTms(s, path.pattern, path.clocks);
    return true;
}

// ---- Scans ----

enum class Form { Read, Write, WriteRead };

// Where the bits of an answer byte go in the caller's TDO array.
struct Answer {
    enum Kind : uint8_t { Bytes, Bits, Tms } kind;
    uint32_t position; // the scan bit of the answer's first bit
    uint32_t count;    // bytes (Bytes) or bits
};

bool TdiBit(const unsigned char* tdi, uint32_t i)
{
    // A null array reads as zeros, which is what a pure read sends.
    return tdi && ((tdi[i / 8] >> (i % 8)) & 1);
}

void PutBit(unsigned char* tdo, uint32_t i, bool bit)
{
    // Sets ones and never clears, so the array has to be zeroed before the first round; Scan does
    // that.
    if (bit)
        tdo[i / 8] = static_cast<unsigned char>(tdo[i / 8] | (1u << (i % 8)));
}

// Unpacks the answers of one round into the TDO array. Bit commands shift
// their bits in from the top of the answer byte.
void Unpack(const std::vector<Answer>& answers, const uint8_t* data, unsigned char* tdo)
{
    size_t at = 0;
    for (const Answer& a : answers) {
        if (a.kind == Answer::Bytes) {
            // Whole-byte commands come before any bit command, so their position is a multiple of
            // 8 and the bytes can be copied as they are.
            std::memcpy(tdo + a.position / 8, data + at, a.count);
            at += a.count;
            continue;
        }
        // Of a TMS answer only the first clock's bit is a scan bit.
        const uint8_t b = data[at++];
        const uint32_t bits = a.kind == Answer::Bits ? a.count : 1;
        // Three answered bits sit in bits 5 to 7, so the shift is 5. A TMS answer of two clocks
        // has a shift of 6: bit 6 is the last scan bit and bit 7 belongs to the pause clock.
        const uint32_t shift = 8 - a.count;
        for (uint32_t i = 0; i < bits; ++i)
            PutBit(tdo, a.position + i, (b >> (shift + i)) & 1);
    }
}

// Splits a scan into whole bytes, then the remaining bits, then a TMS command for the final bit,
// which must be shifted on the clock that leaves the shift state. With 20 bits and FTC_END_EXIT,
// 19 go as data: 2 bytes and 3 bits, then bit 19 goes with TMS. A read of that scan expects 2 + 1
// + 1 = 4 answer bytes.
FTC_STATUS Scan(FTC_HANDLE h, unsigned long selector, unsigned long bits, const unsigned char* tdi, unsigned char* tdo,
                unsigned long endCode, Form form, const char* name)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(h, s))
        return st;
    if (bits == 0)
        return FTC_INVALID_NUMBER_BITS;
    if (endCode != FTC_END_PAUSE_DR && endCode != FTC_END_PAUSE_IR && endCode != FTC_END_EXIT &&
        endCode != FTC_END_STAY)
        return FTC_INVALID_PARAMETER;
    // Goes on with a scan that was left open by FTC_END_STAY, so the TAP must already be in one of
    // the two shift states.
    if (selector == FTC_REGISTER_IN_PLACE) {
        if (s->state != TapState::ShiftDR && s->state != TapState::ShiftIR)
            return FTC_INVALID_TAP_STATE;
    } else if (!EnterShift(*s, selector)) {
        return FTC_INVALID_TAP_STATE;
    }
    const bool read = form != Form::Write;
    const bool write = form != Form::Read;
    // The read-only commands do not drive TDI, so it is brought low first; otherwise the device
    // would be fed the ones of an earlier scan.
    if (form == Form::Read && (s->low & op::kPinTdi)) {
        SetTdiLevel(s->low, false);
        Put(*s, {op::kSetLow, s->low, s->direction});
    }
    if (tdo)
        std::memset(tdo, 0, (bits + 7) / 8);
    const bool exit = endCode != FTC_END_STAY;
    // One bit is held back for the TMS command unless the scan stays in the shift state. A scan of
    // one bit then has no data bits at all.
    const uint32_t dataBits = static_cast<uint32_t>(exit ? bits - 1 : bits);
    const uint8_t bytesOp = form == Form::Read ? op::kBytesInLsb : read ? op::kBytesInOutLsb : op::kBytesOutLsb;
    const uint8_t bitsOp = form == Form::Read ? op::kBitsInLsb : read ? op::kBitsInOutLsb : op::kBitsOutLsb;

    uint32_t pos = 0;
    // A scan that stays has no final TMS clock to wait for.
    bool lastDone = !exit;
    std::vector<Answer> answers;
    std::vector<uint8_t> received;
    // Rounds of at most the chip's answer capacity: the chip stops taking
    // commands while its answers wait unread.
    while (pos < dataBits || !lastDone) {
        // Counts the answer bytes that may still be asked for in this round. A pure write has
        // none, so its budget never runs out and it is done in one round.
        size_t budget = read ? Capacity(*s) : SIZE_MAX;
        answers.clear();
        while (dataBits - pos >= 8 && budget > 0) {
            const uint32_t n =
                static_cast<uint32_t>(std::min<size_t>({(dataBits - pos) / 8, op::kMaxBytesPerCommand, budget}));
            const uint32_t len = n - 1;
            // The chip takes the length minus one, low byte first: 2 bytes are sent as 01 00, and
            // 65536 as FF FF.
            Put(*s, {bytesOp, static_cast<uint8_t>(len & 0xFF), static_cast<uint8_t>(len >> 8)});
            if (write)
                Put(*s, tdi + pos / 8, n);
            if (read) {
                answers.push_back({Answer::Bytes, pos, n});
                budget -= n;
            }
            pos += 8 * n;
            if (!read)
                Settle(*s);
        }
        // When the budget was used up by the bytes, the remainder waits for the next round; each
        // bit command costs one answer byte however few bits it has.
        if (pos < dataBits && dataBits - pos < 8 && budget > 0) {
            const uint32_t n = dataBits - pos;
            Put(*s, {bitsOp, static_cast<uint8_t>(n - 1)});
            if (write)
                Put(*s, {static_cast<uint8_t>(tdi[pos / 8] & ((1u << n) - 1))});
            if (read) {
                answers.push_back({Answer::Bits, pos, n});
                --budget;
            }
            // The pin stays at the last bit shifted, and the tracked level has to say so.
            SetTdiLevel(s->low, write && TdiBit(tdi, pos + n - 1));
            pos += n;
        } else if (write && pos > 0 && pos == dataBits) {
            // The same for data that ended on a whole byte. `pos > 0` guards the scan of one bit,
            // which has no bit before the last.
            SetTdiLevel(s->low, TdiBit(tdi, pos - 1));
        }
        if (pos == dataBits && !lastDone && budget > 0) {
            // The last bit leaves the shift state; a pause code adds the
            // clock into the pause state.
            const bool last = write && TdiBit(tdi, static_cast<uint32_t>(bits - 1));
            // Both pause codes add the same second clock; whether Pause-DR or Pause-IR is reached
            // follows from the register being shifted.
            const int clocks = endCode == FTC_END_EXIT ? 1 : 2;
            // TMS goes out as 1 and then, with two clocks, as 0; bit 7 holds the last TDI bit for
            // the whole command.
            Put(*s, {read ? op::kTmsInOut : op::kTmsOut, static_cast<uint8_t>(clocks - 1),
                     static_cast<uint8_t>(0x01 | (last ? 0x80 : 0))});
            if (read) {
                answers.push_back({Answer::Tms, static_cast<uint32_t>(bits - 1), static_cast<uint32_t>(clocks)});
                --budget;
            }
            SetTdiLevel(s->low, last);
            SetTmsLevel(s->low, clocks == 1);
            // Follows the clocks just queued: the first leads to an Exit1 state, the second to the
            // pause state.
            s->state = platform::jtag::NextTapState(s->state, true);
            if (clocks == 2)
                s->state = platform::jtag::NextTapState(s->state, false);
            lastDone = true;
        }
        if (!read)
            continue;
        size_t expected = 0;
        // A byte command answers with as many bytes as it shifted; a bit or TMS command answers
        // with a single byte.
        for (const Answer& a : answers)
            expected += a.kind == Answer::Bytes ? a.count : 1;
        received.assign(expected, 0);
        if (FTC_STATUS st = Exchange(*s, received.data(), expected))
            return st;
        if (tdo)
            Unpack(answers, received.data(), tdo);
    }
    Settle(*s);
    platform::ftdi::LibraryStats& st = L().stats;
    st.scanCalls++;
    st.scannedBits += bits;
    st.lastCall = name;
    st.lastEndCode = endCode;
    st.lastBits = bits;
    return s->failure;
}

// ---- I2C ----

void I2cLines(Session& s, bool scl, bool sda, uint8_t direction)
{
    const uint8_t value = static_cast<uint8_t>((scl ? op::kPinTck : 0) | (sda ? op::kPinTdi : 0));
    // Writing the same levels again takes time on the wire without any timer: four commands of 3
    // bytes each for one bus level.
    for (int i = 0; i < kI2cHold; ++i)
        SetLow(s, value, direction);
}

// The sequences of bus levels (SCL, SDA) of each condition.
struct Level {
    bool scl, sda;
};

FTC_STATUS I2cCondition(FTC_HANDLE h, std::initializer_list<Level> levels, const char* name)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(h, s))
        return st;
    if (!s->i2c)
        return FTC_NOT_I2C_MODE;
    // The bus is moved through each pair in turn, so the order of the list is the condition
    // itself.
    for (const Level& l : levels)
        I2cLines(*s, l.scl, l.sda, kI2cDriveSda);
    L().stats.lastCall = name;
    // Sent at once but not confirmed by a read, so an error here means that the write to the chip
    // failed and not that a device on the bus objected.
    return Send(*s);
}

// Each byte out, then its acknowledge bit in with SDA released.
void PutWriteByte(Session& s, uint8_t byte)
{
    // Takes over driving SDA at the level it was last set to, with SCL low, so that no edge during
    // a high clock looks like a start or stop.
    I2cLines(s, false, s.low & op::kPinTdi, kI2cDriveSda);
    Put(s, {op::kBytesOutMsb, 0x00, 0x00, byte});
    // SDA must be released before the ninth clock; driven, it would hide the acknowledge of the
    // addressed device.
    I2cLines(s, false, true, kI2cReleaseSda);
    Put(s, {op::kBitsInMsb, 0x00});
}

// A byte in with SDA released, then the master's acknowledge (0) or not (1).
void PutReadByte(Session& s, bool acknowledge)
{
    I2cLines(s, false, true, kI2cReleaseSda);
    Put(s, {op::kBytesInMsb, 0x00, 0x00});
    // The acknowledge level is put on SDA while SCL is still low, then the ninth clock sends the
    // same bit.
    I2cLines(s, false, !acknowledge, kI2cDriveSda);
    Put(s, {op::kBitsOutMsb, 0x00, static_cast<uint8_t>(acknowledge ? 0x00 : 0x80)});
    // Lets go of SDA again so that the device can drive the first bit of the next byte.
    I2cLines(s, false, true, kI2cReleaseSda);
}

FTC_STATUS I2cSession(FTC_HANDLE h, Session*& s, const char* name)
{
    if (FTC_STATUS st = Get(h, s))
        return st;
    if (!s->i2c)
        return FTC_NOT_I2C_MODE;
    L().stats.lastCall = name;
    return FTC_SUCCESS;
}

FTC_STATUS I2cWrite(Session& s, const unsigned char* data, size_t count)
{
    // Each byte written brings back one byte with its acknowledge bit, so a round may hold as many
    // bytes as the chip can keep answers.
    const size_t round = Capacity(s);
    std::vector<uint8_t> acks;
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(round, count - done);
        for (size_t i = 0; i < n; ++i)
            PutWriteByte(s, data[done + i]);
        acks.assign(n, 0);
        if (FTC_STATUS st = Exchange(s, acks.data(), n))
            return st;
        for (uint8_t a : acks)
            if (a & 0x01)
                return FTC_I2C_NOT_ACKNOWLEDGED;
        done += n;
    }
    return FTC_SUCCESS;
}

const char* StatusText(FTC_STATUS status)
{
    switch (status) {
    case FTC_SUCCESS: return "OK";
    case FTC_INVALID_HANDLE: return "Invalid device handle.";
    case FTC_DEVICE_NOT_FOUND: return "Device not found.";
    case FTC_DEVICE_NOT_OPENED: return "Device not opened.";
    case FTC_IO_ERROR: return "General device IO error.";
    case FTC_INSUFFICIENT_RESOURCES: return "Insufficient resources.";
    case FTC_INVALID_PARAMETER: return "Invalid parameter.";
    case FTC_FAILED_TO_COMPLETE_COMMAND: return "The device did not answer in full in time.";
    case FTC_FAILED_TO_SYNCHRONIZE: return "The device's MPSSE engine did not answer its test commands.";
    case FTC_DEVICE_IN_USE: return "Device is already in use by another application.";
    case FTC_INVALID_NUMBER_BITS: return "Invalid number of bits to be written or read.";
    case FTC_INVALID_TAP_STATE: return "Invalid TAP controller state.";
    case FTC_DEVICE_NOT_PERMITTED: return "No permission to open the USB device.";
    case FTC_I2C_NOT_ACKNOWLEDGED: return "The I2C device did not acknowledge.";
    case FTC_NOT_I2C_MODE: return "The device is not in I2C mode.";
    default: return nullptr;
    }
}

FTC_STATUS Listed(unsigned long index, const DeviceEntry*& entry)
{
    Library& l = L();
    // Lists the devices on the first use of an index. The entry points into the list and is valid
    // only until the next listing, which clears it.
    if (!l.listed) {
        unsigned long count = 0;
        if (FTC_STATUS st = JTAG_GetNumDevices(&count))
            return st;
    }
    if (index >= l.devices.size())
        return FTC_DEVICE_NOT_FOUND;
    entry = &l.devices[index];
    return FTC_SUCCESS;
}

unsigned long ChipCode(Chip chip)
{
    // There is no default, so a compiler that checks switches can point out a chip added to the
    // enum later.
    switch (chip) {
    case Chip::FT2232D: return 4;
    case Chip::FT2232H: return 6;
    case Chip::FT4232H: return 7;
    case Chip::FT232H: break;
    }
    return 8;
}

} // namespace

FTC_STATUS JTAG_GetNumDevices(unsigned long* count)
{
    if (!count)
        return FTC_INVALID_PARAMETER;
    Library& l = L();
    std::string error;
    l.devices.clear();
    l.listed = true;
    const int r = platform::ftdi::Backend().List(l.devices, error);
    *count = static_cast<unsigned long>(l.devices.size());
    if (r < 0) {
        Remember(FTC_IO_ERROR, error);
        return FTC_IO_ERROR;
    }
    // No cable is not an error here: the call succeeds with a count of 0. The reason is noted
    // under FTC_DEVICE_NOT_FOUND, which is what a later access by index returns.
    if (l.devices.empty())
        Remember(FTC_DEVICE_NOT_FOUND, error.empty() ? "No FTDI cable is attached." : error);
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_GetDeviceInfo(unsigned long index, char* name, unsigned long nameSize, unsigned long* location,
                              char* channel, unsigned long channelSize, unsigned long* type, char* serial,
                              unsigned long serialSize)
{
    const DeviceEntry* d = nullptr;
    if (FTC_STATUS st = Listed(index, d))
        return st;
    // Every output is optional, and a text too long for its buffer is cut and still terminated.
    if (name && nameSize)
        std::snprintf(name, nameSize, "%s", d->description.c_str());
    if (location)
        *location = d->location;
    if (channel && channelSize)
        std::snprintf(channel, channelSize, "%c", d->channel);
    if (type)
        *type = ChipCode(d->chip);
    if (serial && serialSize)
        std::snprintf(serial, serialSize, "%s", d->serial.c_str());
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_IsDeviceBusy(unsigned long index, int* busy)
{
    if (!busy)
        return FTC_INVALID_PARAMETER;
    const DeviceEntry* d = nullptr;
    if (FTC_STATUS st = Listed(index, d))
        return st;
    *busy = d->access == platform::ftdi::kDeviceBusy ? 1 : 0;
    // A busy device is reported twice, in `*busy` and as the status, so a caller must not take
    // every status but success for a failed query. The answer is as old as the last listing.
    return *busy ? FTC_DEVICE_IN_USE : FTC_SUCCESS;
}

FTC_STATUS JTAG_OpenEx(FTC_HANDLE* handle, unsigned long index)
{
    if (!handle)
        return FTC_INVALID_PARAMETER;
    const DeviceEntry* d = nullptr;
    if (FTC_STATUS st = Listed(index, d))
        return st;
    // Held by the session from here on, so installing another backend does not pull this one away
    // from an open handle.
    auto backend = platform::ftdi::CurrentBackend();
    int result = 0;
    std::string error;
    std::unique_ptr<FtdiDevice> device = backend->Open(*d, result, error);
    if (!device) {
        FTC_STATUS st = FTC_DEVICE_NOT_OPENED;
        switch (result) {
        case platform::ftdi::kDeviceBusy: st = FTC_DEVICE_IN_USE; break;
        case platform::ftdi::kDeviceDenied: st = FTC_DEVICE_NOT_PERMITTED; break;
        case platform::ftdi::kDeviceAbsent: st = FTC_DEVICE_NOT_FOUND; break;
        default: break;
        }
        Remember(st, error);
        return st;
    }
    auto s = std::make_unique<Session>();
    s->backend = std::move(backend);
    s->chip = device->ChipType();
    s->device = std::move(device);
    // The new session has sent nothing to the chip. JTAG_InitDevice or I2C_InitDevice must come
    // before its clock and pins are set up.
    const FTC_HANDLE h = L().next++;
    L().sessions[h] = std::move(s);
    *handle = h;
    return FTC_SUCCESS;
}

// An initialisation starts the channel afresh, also after a kept failure.
static FTC_STATUS Restart(FTC_HANDLE h, Session*& s)
{
    // Looks the handle up itself because Get would return the kept failure, which is just what has
    // to be cleared here.
    auto it = L().sessions.find(h);
    if (it == L().sessions.end())
        return FTC_INVALID_HANDLE;
    s = it->second.get();
    s->failure = FTC_SUCCESS;
    s->queue.clear();
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_InitDevice(FTC_HANDLE handle, unsigned long divisor)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Restart(handle, s))
        return st;
    // Drops answers left over from earlier use, which would otherwise be read as the echo of the
    // first probe.
    if (s->device->Purge() < 0)
        return s->failure = FTC_IO_ERROR;
    // A command the chip does not know comes back as 0xFA and the command:
    // the proof that the engine is in step with us.
    for (uint8_t probe : {uint8_t{0xAA}, uint8_t{0xAB}}) {
        Put(*s, {probe});
        uint8_t echo[2] = {0, 0};
        if (FTC_STATUS st = Exchange(*s, echo, 2))
            return st;
        if (echo[0] != op::kBadCommand || echo[1] != probe)
            return s->failure = FTC_FAILED_TO_SYNCHRONIZE;
    }
    Put(*s, {op::kLoopbackOff});
    // These commands belong to the high-speed chips only; the full-speed chip would answer each as
    // unknown and put the stream out of step.
    if (platform::ftdi::IsHighSpeed(s->chip))
        Put(*s, {op::kDivideBy5Off, op::kAdaptiveOff, op::kThreePhaseOff});
    Put(*s, {op::kClockDivisor, static_cast<uint8_t>(divisor & 0xFF), static_cast<uint8_t>((divisor >> 8) & 0xFF)});
    SetLow(*s, kJtagIdle, kJtagDirection);
    // The second zero is the direction, so the pins of the high byte are left as inputs.
    Put(*s, {op::kSetHigh, 0x00, 0x00});
    s->i2c = false;
    // Only the starting point for the tracking; the reset path sent next brings the real TAP in
    // line with it.
    s->state = TapState::TestLogicReset;
    MoveTms(*s, platform::jtag::kResetPath.pattern, platform::jtag::kResetPath.clocks);
    L().stats.divisor = divisor;
    return Send(*s);
}

FTC_STATUS JTAG_Close(FTC_HANDLE handle)
{
    auto it = L().sessions.find(handle);
    if (it == L().sessions.end())
        return FTC_INVALID_HANDLE;
    // Gives queued commands a last chance to go out. The status is not passed on: the session ends
    // either way.
    Send(*it->second);
    L().sessions.erase(it);
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_SetClock(FTC_HANDLE handle, unsigned long divisor, unsigned long* frequencyHz)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    // The divisor has 16 bits in the command, so a larger one is refused and not cut.
    if (divisor > 0xFFFF)
        return FTC_INVALID_PARAMETER;
    Put(*s, {op::kClockDivisor, static_cast<uint8_t>(divisor & 0xFF), static_cast<uint8_t>(divisor >> 8)});
    L().stats.divisor = divisor;
    // With divisor 2 a high-speed chip runs at 30000000 / 3 = 10 MHz and the full-speed chip at
    // 6000000 / 3 = 2 MHz.
    if (frequencyHz)
        *frequencyHz = (platform::ftdi::IsHighSpeed(s->chip) ? kFastBaseHz : kFullBaseHz) / (divisor + 1);
    return Send(*s);
}

FTC_STATUS JTAG_GetErrorCodeString(const char* language, FTC_STATUS status, char* text, unsigned long size)
{
    if (!text || size == 0)
        return FTC_INVALID_PARAMETER;
    if (!language || std::strcmp(language, "EN") != 0)
        return FTC_INVALID_LANGUAGE_CODE;
    const char* msg = StatusText(status);
    if (!msg)
        return FTC_INVALID_STATUS_CODE;
    std::string out = msg;
    // The detail is added only when the status asked for is the one it was noted with, so the text
    // of a failed open does not turn up behind an unrelated error.
    if (status == L().detailStatus && !L().detail.empty())
        out += " " + L().detail;
    std::snprintf(text, size, "%s", out.c_str());
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_SetPins(FTC_HANDLE handle, unsigned short pins)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    L().stats.pinCommands++;
    // The TAP moves on the rising edge of TCK only, so the tracked state advances once per change
    // from low to high. Setting TCK high twice in a row counts as one clock.
    const bool rising = !(s->low & op::kPinTck) && (pins & FTC_PIN_TCK);
    const uint8_t value = static_cast<uint8_t>((s->low & ~kJtagDirection) | (pins & kJtagDirection));
    SetLow(*s, value, kJtagDirection);
    // The TMS level counted is the one set by this same call.
    if (rising)
        s->state = platform::jtag::NextTapState(s->state, pins & FTC_PIN_TMS);
    Settle(*s);
    return s->failure;
}

FTC_STATUS JTAG_MoveToNewState(FTC_HANDLE handle, unsigned long pattern, unsigned long count)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    // The pattern has 32 bits, one for each clock, lowest first. A count of 0 is accepted and
    // moves nothing.
    if (count > 32)
        return FTC_INVALID_NUMBER_BITS;
    MoveTms(*s, static_cast<uint32_t>(pattern), static_cast<int>(count));
    Settle(*s);
    return s->failure;
}

FTC_STATUS JTAG_SetCurrentJTAGState(FTC_HANDLE handle, unsigned long state)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    // Indexed by the caller's state number. The table has six entries, so the bound below has to
    // remain its last index.
    static const TapState map[] = {TapState::TestLogicReset, TapState::RunTestIdle, TapState::PauseDR,
                                   TapState::PauseIR,        TapState::ShiftDR,     TapState::ShiftIR};
    if (state > FTC_STATE_SHIFT_IR)
        return FTC_INVALID_TAP_STATE;
    // Corrects the tracking without a clock on the wire; a wrong value makes the following scans
    // take the wrong TMS path.
    s->state = map[state];
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_WriteRead(FTC_HANDLE handle, unsigned long selector, unsigned long bits, const unsigned char* tdi,
                          unsigned long bytes, unsigned char* tdo, unsigned long* count, unsigned long endCode)
{
    // 20 bits need (20 + 7) / 8 = 3 bytes. The input must hold that many, and the caller has to
    // provide as much room behind `tdo`, whose size is not passed.
    if (!tdi || !tdo || bytes < (bits + 7) / 8)
        return FTC_INVALID_PARAMETER;
    const FTC_STATUS st = Scan(handle, selector, bits, tdi, tdo, endCode, Form::WriteRead, "JTAG_WriteRead");
    if (st == FTC_SUCCESS && count)
        *count = (bits + 7) / 8;
    return st;
}

FTC_STATUS JTAG_Write(FTC_HANDLE handle, unsigned long selector, unsigned long bits, const unsigned char* tdi,
                      unsigned long bytes, unsigned long endCode)
{
    if (!tdi || bytes < (bits + 7) / 8)
        return FTC_INVALID_PARAMETER;
    // Success may only mean that the scan is queued. A send that fails later is reported by the
    // next call that looks at the handle.
    return Scan(handle, selector, bits, tdi, nullptr, endCode, Form::Write, "JTAG_Write");
}

FTC_STATUS JTAG_Read(FTC_HANDLE handle, unsigned long selector, unsigned long bits, unsigned char* tdo,
                     unsigned long* count, unsigned long endCode)
{
    if (!tdo)
        return FTC_INVALID_PARAMETER;
    const FTC_STATUS st = Scan(handle, selector, bits, nullptr, tdo, endCode, Form::Read, "JTAG_Read");
    if (st == FTC_SUCCESS && count)
        *count = (bits + 7) / 8;
    return st;
}

FTC_STATUS JTAG_GetGPIOs(FTC_HANDLE handle, int readLow, FTC_INPUT_PINS* low, int, unsigned long* count)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    // With nothing to read the call succeeds and leaves `low` and `count` as they were.
    if (!readLow || !low)
        return FTC_SUCCESS;
    Put(*s, {op::kReadLow});
    uint8_t levels = 0;
    if (FTC_STATUS st = Exchange(*s, &levels, 1))
        return st;
    *low = FTC_INPUT_PINS{};
    // TDO is the only level reported; the other fields stay zero.
    low->bPin3LowState = (levels & op::kPinTdo) ? 1 : 0;
    if (count)
        *count = 1;
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_GenerateClockPulses(FTC_HANDLE handle, unsigned long count)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    // The pulses do not advance the tracked state, so they belong in a state that the present TMS
    // level holds, such as Run-Test/Idle with TMS low.
    L().stats.tckPulses += count;
    if (platform::ftdi::IsHighSpeed(s->chip)) {
        for (unsigned long left = count; left > 0;) {
            if (left >= 8) {
                // The length field holds groups minus one in 16 bits, so 65536 groups are the most
                // for one command. For 20 pulses it sends 2 groups of 8 and then 4 single clocks.
                const unsigned long groups = std::min<unsigned long>(left / 8, 65536);
                Put(*s, {op::kClockBytes, static_cast<uint8_t>((groups - 1) & 0xFF),
                         static_cast<uint8_t>((groups - 1) >> 8)});
                left -= groups * 8;
            } else {
                Put(*s, {op::kClockBits, static_cast<uint8_t>(left - 1)});
                left = 0;
            }
            Settle(*s);
        }
        return s->failure;
    }
    // The full-speed chip has no clock-only commands: zeros go out on TDI.
    std::vector<uint8_t> zeros(std::min<unsigned long>(count / 8, op::kMaxBytesPerCommand), 0);
    for (unsigned long left = count; left > 0;) {
        if (left >= 8) {
            const unsigned long n = std::min<unsigned long>(left / 8, op::kMaxBytesPerCommand);
            Put(*s, {op::kBytesOutLsb, static_cast<uint8_t>((n - 1) & 0xFF), static_cast<uint8_t>((n - 1) >> 8)});
            Put(*s, zeros.data(), n);
            left -= n * 8;
        } else {
            Put(*s, {op::kBitsOutLsb, static_cast<uint8_t>(left - 1), 0x00});
            left = 0;
        }
        Settle(*s);
    }
    SetTdiLevel(s->low, false);
    return s->failure;
}

FTC_STATUS JTAG_Delay(FTC_HANDLE handle, int tckDelay, unsigned long ms)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    // A read answers only once the chip has done every command before it.
    Put(*s, {op::kReadLow});
    uint8_t levels = 0;
    if (FTC_STATUS st = Exchange(*s, &levels, 1))
        return st;
    platform::ftdi::LibraryStats& st = L().stats;
    st.delayCalls++;
    st.lastDelayMs = ms;
    st.lastDelayTck = tckDelay;
    st.lastCall = "JTAG_Delay";
    // The wait starts after the answer has arrived; started before, it would run while queued
    // clocks were still going out and the real pause would be shorter.
    platform::GetClock().BusyWait(std::chrono::milliseconds(ms));
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_BufferAccess(FTC_HANDLE handle)
{
    // Does not go through Get, which would return the kept failure without clearing it.
    auto it = L().sessions.find(handle);
    if (it == L().sessions.end())
        return FTC_INVALID_HANDLE;
    Session& s = *it->second;
    L().stats.flushes++;
    if (s.failure != FTC_SUCCESS) {
        const FTC_STATUS kept = s.failure;
        // The failure is reported once and then forgotten, and what was queued behind it is
        // dropped, so the next call starts with an empty queue.
        s.failure = FTC_SUCCESS;
        s.queue.clear();
        return kept;
    }
    return Send(s);
}

unsigned long JTAG_GetNumBytesDataBuffer(FTC_HANDLE handle)
{
    auto it = L().sessions.find(handle);
    return it == L().sessions.end() ? 0 : static_cast<unsigned long>(it->second->queue.size());
}

FTC_STATUS I2C_InitDevice(FTC_HANDLE handle, unsigned long)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Restart(handle, s))
        return st;
    const bool fast = platform::ftdi::IsHighSpeed(s->chip);
    // With three-phase clocking data is valid on both clock edges, as I2C needs.
    if (fast)
        Put(*s, {op::kDivideBy5Off, op::kAdaptiveOff, op::kThreePhaseOn});
    Put(*s, {op::kLoopbackOff});
    const unsigned long divisor = fast ? kI2cDivisorHigh : kI2cDivisorFull;
    Put(*s, {op::kClockDivisor, static_cast<uint8_t>(divisor & 0xFF), static_cast<uint8_t>(divisor >> 8)});
    // Leaves both lines high, the idle level of the bus, from which a start condition can be made.
    I2cLines(*s, true, true, kI2cDriveSda);
    s->i2c = true;
    L().stats.lastCall = "I2C_InitDevice";
    return Send(*s);
}

FTC_STATUS I2C_SetStartCondition(FTC_HANDLE handle)
{
    // SDA falls while SCL is high, which is the start; SCL then goes low so that data may change.
    return I2cCondition(handle, {{true, true}, {true, false}, {false, false}}, "I2C_SetStartCondition");
}

FTC_STATUS I2C_SetReStartCondition(FTC_HANDLE handle)
{
    // SDA has to rise while SCL is still low, for a rise during a high clock would be a stop.
    return I2cCondition(handle, {{false, true}, {true, true}, {true, false}, {false, false}},
                        "I2C_SetReStartCondition");
}

FTC_STATUS I2C_SetStopCondition(FTC_HANDLE handle)
{
    // SDA is first held low with SCL low, then SCL rises, and only then SDA: that last rise is the
    // stop.
    return I2cCondition(handle, {{false, false}, {true, false}, {true, true}}, "I2C_SetStopCondition");
}

FTC_STATUS I2C_WriteAddress(FTC_HANDLE handle, unsigned char address, unsigned long)
{
    Session* s = nullptr;
    if (FTC_STATUS st = I2cSession(handle, s, "I2C_WriteAddress"))
        return st;
    // The byte goes out as it is, so the caller has already put the read or write bit into it.
    return I2cWrite(*s, &address, 1);
}

FTC_STATUS I2C_WriteData(FTC_HANDLE handle, const unsigned char* data, unsigned long bits, unsigned long)
{
    if (!data || bits == 0)
        return FTC_INVALID_PARAMETER;
    Session* s = nullptr;
    if (FTC_STATUS st = I2cSession(handle, s, "I2C_WriteData"))
        return st;
    // Bits are rounded up to whole bytes: 12 bits send 2 bytes.
    return I2cWrite(*s, data, (bits + 7) / 8);
}

FTC_STATUS I2C_ReadData(FTC_HANDLE handle, unsigned char* data, unsigned long bits, unsigned long last)
{
    if (!data || bits == 0)
        return FTC_INVALID_PARAMETER;
    Session* s = nullptr;
    if (FTC_STATUS st = I2cSession(handle, s, "I2C_ReadData"))
        return st;
    const size_t count = (bits + 7) / 8;
    const size_t round = Capacity(*s);
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(round, count - done);
        for (size_t i = 0; i < n; ++i)
            PutReadByte(*s, !(last && done + i == count - 1));
        // Each byte read answers with exactly one byte, so the answers go straight into the
        // caller's array.
        if (FTC_STATUS st = Exchange(*s, data + done, n))
            return st;
        done += n;
    }
    return FTC_SUCCESS;
}

namespace platform::ftdi {

const LibraryStats& Stats()
{
    return L().stats;
}

void ResetStats()
{
    L().stats = LibraryStats{};
}

void CloseAll()
{
    Library& l = L();
    // Queued commands are dropped unsent, unlike in JTAG_Close. The statistics stay; ResetStats
    // clears those.
    l.sessions.clear();
    l.devices.clear();
    l.listed = false;
    l.detailStatus = FTC_SUCCESS;
    l.detail.clear();
}

} // namespace platform::ftdi
