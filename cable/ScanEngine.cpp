// Scan dispatch, the header and trailer shifts, the bit-by-bit engine of the
// port cables, and the report and result rule that every scan engine shares.

#include <algorithm>
#include <vector>

#include "base/BString.h"
#include "cable/EngineState.h"

namespace cablelink {

namespace {

constexpr int kQueueBatch = 1000; // TDO samples read back per driver request

bool IsDr(unsigned short flags) { return flags & kScanDR; }

// The bits of a header or trailer register as bytes in shift order.
std::vector<uint8_t> ShiftOrderBytes(const ChainRegister& reg, bool fallback)
{
    const int bytes = (reg.length + 7) / 8;
    std::vector<uint8_t> out(static_cast<size_t>(bytes), fallback ? 0xFF : 0x00);
    if (reg.hasPattern) {
        const int have = static_cast<int>(reg.pattern.size());
        for (int k = 0; k < bytes; ++k)
            out[static_cast<size_t>(k)] = (have - 1 - k >= 0) ? reg.pattern[static_cast<size_t>(have - 1 - k)]
                                                               : (fallback ? 0xFF : 0x00);
    }
    return out;
}

// Shifts a register's bits on the cable in use. `lastOnTdi` leaves the last
// bit on TDI unclocked (port cables) or leaves the shift state with it (USB).
void ShiftRegisterBits(const ChainRegister& reg, bool fallback, bool ir, bool lastOnTdi)
{
    EngineState& s = State();
    const int len = reg.length;
    if (len <= 0)
        return;
    if (s.ftdiOpen) {
        std::vector<uint8_t> bytes = ShiftOrderBytes(reg, fallback);
        const unsigned long end = lastOnTdi ? (ir ? FTC_END_PAUSE_IR : FTC_END_PAUSE_DR) : FTC_END_STAY;
        JTAG_Write(s.ftdiHandle, ir ? 1 : 0, static_cast<unsigned long>(len), bytes.data(),
                   static_cast<unsigned long>(bytes.size()), end);
        return;
    }
    if (s.ezusbOpen) {
        std::vector<uint8_t> bytes = ShiftOrderBytes(reg, fallback);
        if (lastOnTdi)
            boolJTAGShiftFastData8Bits(&s.usbHandle, bytes.data(), len);
        else
            boolZEVShiftFastData8Bits(&s.usbHandle, bytes.data(), len);
        return;
    }
    const int clocked = lastOnTdi ? len - 1 : len;
    for (int i = 0; i < clocked; ++i) {
        SetPin(kPinTdi, reg.Bit(i, fallback));
        fnTClock();
    }
    if (lastOnTdi)
        SetPin(kPinTdi, reg.Bit(len - 1, fallback));
}

// The older protocol's bypass instruction, once per five bits of length.
void ShiftIspBypass(int length)
{
    static const unsigned char kBypass[5] = {0, 1, 1, 1, 0};
    for (int g = 0; g < length / 5; ++g)
        for (unsigned char bit : kBypass) {
            SetPin(kPinTdi, bit);
            fnTClock();
        }
}

} // namespace

int ShiftHeader(unsigned short flags)
{
    EngineState& s = State();
    if (s.i2c)
        return 0;
    if (IsDr(flags)) {
        if (s.stacking && !s.drTrailerDone)
            return 0;
        if (s.protocol == JTAG_1149_1)
            ShiftRegisterBits(s.hdr, false, false, false);
        if (s.stacking)
            s.drTrailerDone = false;
        return 0;
    }
    if (s.stacking && !s.irTrailerDone)
        return 0;
    if (s.protocol != JTAG_1149_1)
        ShiftIspBypass(s.hir.length);
    else
        ShiftRegisterBits(s.hir, true, true, false);
    if (s.stacking)
        s.irTrailerDone = false;
    return 0;
}

void ShiftTrailer(unsigned short flags)
{
    EngineState& s = State();
    if (s.i2c)
        return;
    if (IsDr(flags)) {
        if (s.protocol == JTAG_1149_1)
            ShiftRegisterBits(s.tdr, false, false, true);
        if (s.stacking)
            s.drTrailerDone = true;
        return;
    }
    if (s.protocol != JTAG_1149_1)
        ShiftIspBypass(s.tir.length);
    else
        ShiftRegisterBits(s.tir, true, true, true);
    if (s.stacking)
        s.irTrailerDone = true;
}

std::string HexTail(BByteBuffer* buffer, int count)
{
    std::string out;
    if (!buffer)
        return out;
    const long size = static_cast<long>(buffer->GetTotalSize());
    for (long i = size - count; i < size; ++i) {
        const unsigned char b = ByteAt(buffer, i);
        out += util_Hex2HexAnsi(b >> 4);
        out += util_Hex2HexAnsi(b & 0x0F);
    }
    return out;
}

int ReportAndResult(const ScanReport& rep)
{
    EngineState& s = State();
    const bool dr = IsDr(rep.flags);
    const int D = rep.n > 0 ? (rep.n + 7) / 8 : 0;
    const int r = rep.n % 8;
    const bool due = s.continueOnError || s.debug || (s.loop == 0 && rep.errors > 0);
    if (due) {
        if (s.loop == 0 && rep.errors > 0)
            s.errorCode = 1;
        if (!s.logFile.empty()) {
            if (dr) {
                if (!s.debug && s.rowCount > 0) {
                    LogWrite(Format("\n--------------Row%d--------------:\n", s.rowCount));
                    s.rowCount = -1;
                }
            } else if (!s.debug) {
                LogWrite("\n-------------------------------:\n");
            }
            Trace(Format(dr ? "HDR  %d\n" : "HIR  %d\n", dr ? s.hdr.length : s.hir.length));
            Trace(Format(dr ? "TDR  %d\n" : "TIR  %d\n", dr ? s.tdr.length : s.tir.length));
            Trace(Format(dr ? "SDR %d " : "SIR %d ", rep.n));
            Trace("  TDI");
            Trace("(" + HexTail(rep.tdi, D) + ")\n");
            if (rep.tdo) {
                Trace("Expected  TDO");
                Trace("(" + HexTail(rep.tdo, D) + ")\n");
            }
            if (rep.mask) {
                Trace("Expected MASK");
                Trace("(" + HexTail(rep.mask, D) + ")\n");
            }
            const std::vector<uint8_t>& got = *rep.received;
            const long rs = static_cast<long>(got.size());
            std::string text;
            for (long i = rs - D; i < rs; ++i) {
                unsigned char b = i >= 0 ? got[static_cast<size_t>(i)] : 0;
                if (i == rs - D && r != 0)
                    b |= static_cast<unsigned char>(0xFF << r);
                text += util_Hex2HexAnsi(b >> 4);
                text += util_Hex2HexAnsi(b & 0x0F);
            }
            Trace("Received  TDO");
            Trace("(" + text + ")\n");

            const long ts = rep.tdo ? static_cast<long>(rep.tdo->GetTotalSize()) : 0;
            const long ms = rep.mask ? static_cast<long>(rep.mask->GetTotalSize()) : 0;
            if (rep.errors > 0 && rep.tdo && rep.bitErrors) {
                int lines = 0;
                for (int p = rep.n; p >= 1 && lines <= 10; --p) {
                    const int k = p - 1;
                    const long back = k / 8;
                    const int bit = k % 8;
                    const unsigned char m = rep.mask ? ByteAt(rep.mask, ms - 1 - back) : 0xFF;
                    if (!((m >> bit) & 1))
                        continue;
                    const int e = (ByteAt(rep.tdo, ts - 1 - back) >> bit) & 1;
                    const long gi = rs - 1 - back;
                    const int g = gi >= 0 ? (got[static_cast<size_t>(gi)] >> bit) & 1 : 0;
                    if (e == g)
                        continue;
                    ++lines;
                    if (lines <= 10)
                        Trace(Format("Bits Error %.4d: Expected: %01X Received: %01X", p, e, g) + "\n");
                    else
                        Trace("and more...\n");
                }
            }
            if (rep.bitMap && !s.outputFile.empty() && rep.tdo) {
                std::string map;
                map.reserve(static_cast<size_t>(rep.n) + static_cast<size_t>(rep.n) / 81 + 1);
                // Byte by byte from the first shifted, each read from its top
                // bit down; a partial top byte shows only its scan bits.
                int u = 0;
                for (int back = 0; back < D; ++back) {
                    const unsigned char tb = ByteAt(rep.tdo, ts - 1 - back);
                    const long gi = rs - 1 - back;
                    const unsigned char gb = gi >= 0 ? got[static_cast<size_t>(gi)] : 0;
                    const unsigned char mb = rep.mask ? ByteAt(rep.mask, ms - 1 - back) : 0xFF;
                    const int bits = (back == D - 1 && r != 0) ? r : 8;
                    for (int bit = bits - 1; bit >= 0; --bit, ++u) {
                        const int e = (tb >> bit) & 1;
                        const int g = (gb >> bit) & 1;
                        if (((mb >> bit) & 1) && e != g)
                            map += g ? '+' : '-';
                        else
                            map += g ? '1' : '0';
                        if (u % 81 == 80)
                            map += '\n';
                    }
                }
                OutputWrite(map);
            }
        }
    }
    if (rep.errors == 0)
        return 0;
    if (s.loop != 0)
        return -1;
    return s.continueOnError ? 0 : -1;
}

// Compares the captured TDO with the expected TDO under the mask, or stores
// it into the TDO buffer; returns the number of differing bits. `received`
// is aligned with the TDO buffer by their last bytes.
int CompareOrStore(unsigned short flags, int n, BByteBuffer* tdo, BByteBuffer* mask,
                   const std::vector<uint8_t>& received)
{
    if (!tdo || n <= 0)
        return 0;
    const int D = (n + 7) / 8;
    const int r = n % 8;
    const long S = static_cast<long>(tdo->GetTotalSize());
    const long R = static_cast<long>(received.size());
    const long M = mask ? static_cast<long>(mask->GetTotalSize()) : 0;
    int errors = 0;
    for (long back = 0; back < D; ++back) {
        const long i = S - 1 - back;
        if (i < 0)
            break;
        const long gi = R - 1 - back;
        unsigned char got = gi >= 0 ? received[static_cast<size_t>(gi)] : 0;
        const unsigned char m = mask ? ByteAt(mask, M - 1 - back) : 0xFF;
        const bool top = back == D - 1 && r != 0;
        if (top)
            got &= static_cast<unsigned char>((1u << r) - 1);
        if (flags & kScanCompare) {
            unsigned char expected = tdo->ReadData(static_cast<int>(i));
            if (top)
                expected &= static_cast<unsigned char>((1u << r) - 1);
            errors += PopCount(static_cast<unsigned>((expected & m) ^ (got & m)));
        } else {
            const unsigned char value = mask ? static_cast<unsigned char>(got | ~m) : got;
            tdo->WriteData(static_cast<int>(i), value);
        }
    }
    return errors;
}

namespace {

// The bit-by-bit engine of the port cables: one pin write per TDI change,
// one TCK pulse and one TDO sample per bit.
int BitEngine(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask)
{
    EngineState& s = State();
    if (!tdi)
        return -1;
    if (s.hdr.length > 0 || s.hir.length > 0) {
        const int r = ShiftHeader(flags);
        if (r < 0)
            return r;
    }
    const bool capture = s.continueOnError || s.debug || tdo;
    const bool queued = s.nt && !s.cpuCable;
    const long tdiSize = static_cast<long>(tdi->GetTotalSize());
    const long capSize = std::max<long>(tdo ? static_cast<long>(tdo->GetTotalSize()) : tdiSize, (n + 7) / 8);
    std::vector<uint8_t> cap(static_cast<size_t>(std::max<long>(capSize, 0)), 0);
    long samples = 0; // samples stored in cap
    auto store = [&](unsigned char bit) {
        if (bit) {
            const long index = capSize - 1 - samples / 8;
            if (index >= 0)
                cap[static_cast<size_t>(index)] |= static_cast<uint8_t>(1u << (samples % 8));
        }
        ++samples;
    };
    int pending = 0; // samples queued on the driver path, not read back yet
    auto drain = [&](int count) {
        for (int k = 0; k < count; ++k)
            store(read_buff(k));
        pending -= count;
    };
    auto sample = [&]() {
        const unsigned char v = GetTDO();
        if (queued)
            ++pending;
        else
            store(v);
    };

    if (capture && n > 0)
        sample();
    const bool fast = s.frequency >= 800.0f;
    unsigned char tdiByte = 0;
    unsigned char previous = 0;
    for (int j = 0; j < n - 1; ++j) {
        if (j % 8 == 0)
            tdiByte = ByteAt(tdi, tdiSize - 1 - j / 8);
        if (queued) {
            if (capture) {
                if (pending >= kQueueBatch)
                    drain(kQueueBatch);
            } else if (j % kQueueBatch == 0) {
                read_buff(0);
            }
        }
        const unsigned char bit = (tdiByte >> (j % 8)) & 1;
        if (!fast || j == 0 || bit != previous)
            SetPin(kPinTdi, bit);
        previous = bit;
        fnTClock();
        if (capture)
            sample();
    }
    if (n > 0) {
        if ((n - 1) % 8 == 0)
            tdiByte = ByteAt(tdi, tdiSize - 1 - (n - 1) / 8);
        if (queued && capture && pending > 0)
            drain(pending);
        SetPin(kPinTdi, (tdiByte >> ((n - 1) % 8)) & 1);
    }

    const int errors = CompareOrStore(flags, n, tdo, mask, cap);

    if (!s.stacking && s.protocol == JTAG_1149_1) {
        const bool dr = IsDr(flags);
        if (dr && s.endDR == SHIFT_DR) {
            fnTClock();
        } else if (s.slaveSpi) {
            fnTClock();
        } else if ((dr && s.tdr.length > 0) || (!dr && s.tir.length > 0)) {
            fnTClock();
            SetPin(kPinTdi, 0);
            ShiftTrailer(flags);
        }
    }

    ScanReport rep;
    rep.flags = flags;
    rep.n = n;
    rep.tdi = tdi;
    rep.tdo = tdo;
    rep.mask = mask;
    rep.received = &cap;
    rep.errors = errors;
    rep.bitMap = true;
    return ReportAndResult(rep);
}

int ParityPath(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask)
{
    if (tdo)
        return BitEngine(flags, n, tdi, tdo, mask);
    if (n != 5 && n != 6 && n != 8)
        return BitEngine(flags, n, tdi, nullptr, mask);
    EngineState& s = State();
    const int delay = s.tckDelay;
    const int base = s.baseTckDelay;
    int r = ShiftDataWithParity(flags, n, tdi, nullptr, mask);
    if (r != 0) {
        fnSetTCKDelay(delay + 1);
        r = ShiftDataWithParity(flags, n, tdi, nullptr, mask);
    }
    fnSetTCKDelay(delay);
    s.baseTckDelay = base;
    return r;
}

} // namespace

} // namespace cablelink

using cablelink::State;

int jtagShiftData(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask)
{
    if (!tdi)
        return -3;
    cablelink::EngineState& s = State();
    const bool dr = flags & kScanDR;
    const bool jtag = s.protocol == JTAG_1149_1;
    const bool usb = s.ftdiOpen || s.ezusbOpen;
    const eStates shift = dr ? SHIFT_DR : SHIFT_IR;
    if (!dr && s.cpuCable)
        s.parityCheck = false;

    // Into the shift state; the FTDI library enters it from the pause state
    // itself, and goes on in it when a scan before stayed there.
    if (!(s.ftdiOpen && s.currentState == shift)) {
        const eStates pre = s.ftdiOpen ? (dr ? PAUSE_DR : PAUSE_IR) : shift;
        const int entered = fnJumpState(pre);
        // Already in the shift state is no failure (more bits of one register);
        // from anywhere else the bits would go to the wrong register, or nowhere.
        if (entered < 0 && jtag && s.currentState != shift)
            return entered;
    }

    int result = 0;
    if (usb) {
        result = fnUSBShiftData(flags, n, tdi, tdo, mask);
        // A DR scan that ends in Shift-DR has left the TAP there on every form
        // (the I2C and slave-SPI modes track no TAP).
        if (dr && jtag && s.endDR == SHIFT_DR && result != -78 && !s.i2c && !s.slaveSpi)
            s.currentState = SHIFT_DR;
    } else if (!dr && s.parityCheck && jtag) {
        result = cablelink::ParityPath(flags, n, tdi, tdo, mask);
    } else {
        result = cablelink::BitEngine(flags, n, tdi, tdo, mask);
        if (!jtag)
            fnTClock();
    }
    if (!jtag) {
        if (!dr && s.tir.length > 0)
            cablelink::ShiftTrailer(flags);
        s.drTrailerDone = s.irTrailerDone = true;
    }

    const int target = dr ? s.endDR : s.endIR;
    // A scan that ends in its own shift state stays there: that is no failed move.
    const bool stays = (target == SHIFT_DR || target == SHIFT_IR) && s.currentState == target;
    const int moved = fnJumpState(static_cast<eStates>(target));
    if (jtag && result == -1 && s.loop == 0)
        fnJumpState(IDLE);
    if (result >= 0 && moved < 0 && !stays)
        result = moved;
    return result;
}
