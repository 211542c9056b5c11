// The scan engine of the USB cables: the scan goes to the cable library as
// byte arrays in shift order, in as few calls as the library takes.

#include <vector>

#include "cable/EngineState.h"

namespace {

constexpr unsigned long kFtdiMaxBits = 524280;  // 65,535 bytes in one call
constexpr unsigned long kFtdiBlockBytes = 60000;
constexpr unsigned long kReadMaxBits = 64000;
constexpr unsigned long kReadBlockBytes = 8000;

unsigned char Reverse(unsigned char b)
{
    b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

enum class Form { ReadOnly, Capture, WriteOnly };

int CableFailure(bool ftdi, bool jtagCall, FTC_STATUS status)
{
    const cablelink::EngineState& s = cablelink::State();
    if (!s.logFile.empty()) {
        if (ftdi) {
            cablelink::LogWrite("Error communicating with FTUSB cable.\n");
            if (jtagCall) {
                char text[1024] = {0};
                JTAG_GetErrorCodeString("EN", status, text, sizeof text);
                cablelink::LogWrite(cablelink::Format("%s\n\n", text));
            }
        } else {
            cablelink::LogWrite("Error communicating with qorDOWNLOAD USB cable.\n\n");
        }
    }
    return -78;
}

// One EZ-USB call of a form.
int EzCall(Form form, bool stays, bool delayed, const unsigned char* tdi, unsigned char* cap, int bits)
{
    USBHANDLE* h = &cablelink::State().usbHandle;
    switch (form) {
    case Form::ReadOnly:
        return stays ? boolZEVReadData8Bits(h, tdi, cap, bits) : boolJTAGReadData8Bits(h, tdi, cap, bits);
    case Form::Capture:
        if (delayed)
            return stays ? boolZEVShiftData8BitsWithDelay(h, tdi, cap, bits)
                         : boolJTAGShiftData8BitsWithDelay(h, tdi, cap, bits);
        return stays ? boolZEVShiftData8Bits(h, tdi, cap, bits) : boolJTAGShiftData8Bits(h, tdi, cap, bits);
    case Form::WriteOnly:
        return stays ? boolZEVShiftFastData8Bits(h, tdi, bits) : boolJTAGShiftFastData8Bits(h, tdi, bits);
    }
    return 0;
}

FTC_STATUS FtdiCall(Form form, unsigned long sel, unsigned long end, const unsigned char* tdi, unsigned char* cap,
                    unsigned long bits, unsigned long bytes)
{
    const FTC_HANDLE h = cablelink::State().ftdiHandle;
    unsigned long count = 0;
    switch (form) {
    case Form::ReadOnly: return JTAG_Read(h, sel, bits, cap, &count, end);
    case Form::Capture: return JTAG_WriteRead(h, sel, bits, tdi, bytes, cap, &count, end);
    case Form::WriteOnly: return JTAG_Write(h, sel, bits, tdi, bytes, end);
    }
    return FTC_INVALID_PARAMETER;
}

} // namespace

using cablelink::State;

int fnUSBShiftData(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask)
{
    if (!tdi || n <= 0)
        return tdi ? 0 : -1;
    cablelink::EngineState& s = State();
    const bool dr = flags & kScanDR;
    const bool jtag = s.protocol == JTAG_1149_1;
    const bool ftdi = s.ftdiOpen;
    const int D = (n + 7) / 8;
    if (s.hdr.length > 0 || s.hir.length > 0) {
        const int r = cablelink::ShiftHeader(flags);
        if (r < 0)
            return r;
    }
    std::vector<unsigned char> in(static_cast<size_t>(D));
    const long size = static_cast<long>(tdi->GetTotalSize());
    bool uniform = true;
    for (int k = 0; k < D; ++k) {
        unsigned char b = cablelink::ByteAt(tdi, size - 1 - k);
        if (s.i2c)
            b = Reverse(b);
        in[static_cast<size_t>(k)] = b;
        if (k > 0 && k < D - 1 && b != 0x00 && b != 0xFF)
            uniform = false;
    }
    std::vector<unsigned char> cap(static_cast<size_t>(D), 0);

    if (s.i2c && ftdi) {
        FTC_STATUS st;
        if (tdo) {
            st = I2C_ReadData(s.ftdiHandle, cap.data(), static_cast<unsigned long>(n), n == 32 ? 1 : 0);
            for (auto& b : cap)
                b = Reverse(b);
        } else if (n <= 8) {
            st = I2C_WriteAddress(s.ftdiHandle, in[0], 2);
        } else {
            st = I2C_WriteData(s.ftdiHandle, in.data(), static_cast<unsigned long>(n), 1);
        }
        if (st != FTC_SUCCESS)
            return CableFailure(true, false, st);
    } else {
        const bool trailer = dr ? s.tdr.length > 0 : s.tir.length > 0;
        const bool stays = trailer || !jtag || s.slaveSpi || (dr && s.endDR == SHIFT_DR);
        Form form;
        if (tdo) {
            const bool readOnly = !s.continueOnError && jtag && !s.debug && !s.kestradUnit && s.tckDelay <= 1 &&
                                  !s.slaveSpi && !s.i2c && uniform;
            form = readOnly ? Form::ReadOnly : Form::Capture;
        } else if (s.continueOnError || s.debug || (!ftdi && s.tckDelay > 1)) {
            form = Form::Capture;
        } else {
            form = Form::WriteOnly;
        }
        const bool delayed = s.tckDelay > 1;
        const unsigned long bits = static_cast<unsigned long>(n);
        const unsigned long sel = dr ? 0 : 1;
        const unsigned long ownEnd = stays ? FTC_END_STAY : (dr ? FTC_END_PAUSE_DR : FTC_END_PAUSE_IR);
        const bool readBlocks = form == Form::ReadOnly && !trailer && bits > kReadMaxBits;
        const bool ftdiBlocks = ftdi && !readBlocks && bits > kFtdiMaxBits;
        if (!readBlocks && !ftdiBlocks) {
            if (ftdi) {
                const FTC_STATUS st = FtdiCall(form, sel, ownEnd, in.data(), cap.data(), bits,
                                               static_cast<unsigned long>(D));
                if (st != FTC_SUCCESS)
                    return CableFailure(true, true, st);
            } else if (!EzCall(form, stays, delayed, in.data(), cap.data(), n)) {
                return CableFailure(false, false, 0);
            }
        } else {
            const unsigned long block = readBlocks ? kReadBlockBytes : kFtdiBlockBytes;
            unsigned long sent = 0; // bytes
            while (sent < static_cast<unsigned long>(D)) {
                const unsigned long left = static_cast<unsigned long>(D) - sent;
                const bool last = left <= block;
                const unsigned long bytes = last ? left : block;
                const unsigned long blockBits = last ? bits - 8 * sent : 8 * bytes;
                const unsigned char* ti = in.data() + sent;
                unsigned char* co = cap.data() + sent;
                if (ftdi) {
                    if (ftdiBlocks)
                        fnSetBufferAcess();
                    const FTC_STATUS st =
                        FtdiCall(form, sel, last ? ownEnd : FTC_END_STAY, ti, co, blockBits, bytes);
                    if (st != FTC_SUCCESS)
                        return CableFailure(true, true, st);
                } else {
                    const int ok = last ? EzCall(form, stays, delayed, ti, co, static_cast<int>(blockBits))
                                        : boolZEVReadData8Bits(&s.usbHandle, ti, co, static_cast<int>(blockBits));
                    if (!ok)
                        return CableFailure(false, false, 0);
                }
                sent += bytes;
            }
        }
    }

    // The capture array in row order, for the compare and the report.
    std::vector<uint8_t> received(static_cast<size_t>(D));
    for (int k = 0; k < D; ++k)
        received[static_cast<size_t>(D - 1 - k)] = cap[static_cast<size_t>(k)];
    const int errors = cablelink::CompareOrStore(flags, n, tdo, mask, received);

    if (!s.stacking && jtag && !(dr && s.endDR == SHIFT_DR)) {
        if (dr ? s.tdr.length > 0 : s.tir.length > 0)
            cablelink::ShiftTrailer(flags);
        s.currentState = dr ? PAUSE_DR : PAUSE_IR;
    }

    cablelink::ScanReport rep;
    rep.flags = flags;
    rep.n = n;
    rep.tdi = tdi;
    rep.tdo = tdo;
    rep.mask = mask;
    rep.received = &received;
    rep.errors = errors;
    return cablelink::ReportAndResult(rep);
}
