// The instruction scan with a parity pattern: a known pattern goes in ahead
// of the scan and must be the last thing to come out at TDO, which proves
// that the chain is as long as the header, data and trailer say.

#include <vector>

#include "cable/EngineState.h"

namespace {

constexpr unsigned char kParityPattern = 0x15;

} // namespace

using cablelink::State;

int ShiftDataWithParity(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask)
{
    if (!tdi || n <= 0)
        return -1;
    cablelink::EngineState& s = State();
    const bool dr = flags & kScanDR;
    const cablelink::ChainRegister& header = dr ? s.hdr : s.hir;
    const cablelink::ChainRegister& trailer = dr ? s.tdr : s.tir;
    const int H = header.length > 0 ? header.length : 0;
    const int Tt = trailer.length > 0 ? trailer.length : 0;
    const int total = 2 * n + H + Tt;
    const int sampleStart = n + H + Tt - 1;
    const bool full = s.continueOnError || s.debug || tdo;
    const bool queued = s.nt && !s.cpuCable;
    const bool fast = s.frequency >= 800.0f;

    // TDO samples in the order taken: in full mode TDO bit k is sample k;
    // otherwise the samples are TDO bits total - n and on.
    std::vector<unsigned char> samples;
    samples.reserve(static_cast<size_t>(total));
    int queuedSamples = 0;
    auto sample = [&]() {
        const unsigned char v = GetTDO();
        if (queued)
            ++queuedSamples;
        else
            samples.push_back(v);
    };
    int clock = 0;
    auto pulse = [&](bool drive, unsigned char bit) {
        if (drive)
            SetPin(kPinTdi, bit);
        fnTClock();
        if (full || clock >= sampleStart)
            sample();
        ++clock;
    };

    if (full)
        sample();
    for (int i = 0; i < n; ++i)
        pulse(true, i < 8 ? (kParityPattern >> i) & 1 : 0);

    if ((s.hdr.length > 0 || s.hir.length > 0) && s.protocol == JTAG_1149_1) {
        bool& done = dr ? s.drTrailerDone : s.irTrailerDone;
        if (!s.stacking || done) {
            for (int i = 0; i < H; ++i)
                pulse(true, header.Bit(i, !dr));
            if (s.stacking)
                done = false;
        }
    }

    const long tdiSize = static_cast<long>(tdi->GetTotalSize());
    auto dataBit = [&](int j) -> unsigned char {
        return (cablelink::ByteAt(tdi, tdiSize - 1 - j / 8) >> (j % 8)) & 1;
    };
    unsigned char previous = 0;
    for (int j = 0; j < n - 1; ++j) {
        const unsigned char bit = dataBit(j);
        if (queued && !full && queuedSamples == 0 && clock % 1000 == 0)
            fnSetBufferAcess();
        pulse(j == 0 || !fast || bit != previous, bit);
        previous = bit;
    }
    const unsigned char last = dataBit(n - 1);
    SetPin(kPinTdi, last);

    if (!s.stacking) {
        if (dr && s.endDR == SHIFT_DR) {
            pulse(false, 0);
        } else if (Tt > 0) {
            pulse(false, 0);
            SetPin(kPinTdi, 0);
            for (int i = 0; i < Tt - 1; ++i)
                pulse(true, trailer.Bit(i, !dr));
            SetPin(kPinTdi, trailer.Bit(Tt - 1, !dr));
        }
    }

    for (int k = 0; k < queuedSamples; ++k)
        samples.push_back(read_buff(k));

    // TDO bit k of the scan, when it was sampled.
    const long offset = full ? 0 : total - n;
    auto tdoBit = [&](long k) -> unsigned char {
        const long i = k - offset;
        return (i >= 0 && i < static_cast<long>(samples.size())) ? samples[static_cast<size_t>(i)] : 0;
    };

    const int O = (n + 7) / 8;
    std::vector<uint8_t> received;
    int errors = 0;
    if (full) {
        received.assign(static_cast<size_t>(O), 0);
        for (int k = 0; k < n; ++k)
            if (tdoBit(H + k))
                received[static_cast<size_t>(O - 1 - k / 8)] |= static_cast<uint8_t>(1u << (k % 8));
        if (tdo) {
            const long S = static_cast<long>(tdo->GetTotalSize());
            const long M = mask ? static_cast<long>(mask->GetTotalSize()) : 0;
            const int r = n % 8;
            for (long back = 0; back < O && S - 1 - back >= 0; ++back) {
                const int i = static_cast<int>(S - 1 - back);
                unsigned char got = received[static_cast<size_t>(O - 1 - back)];
                const unsigned char m = mask ? cablelink::ByteAt(mask, M - 1 - back) : 0xFF;
                const bool top = back == O - 1 && r != 0;
                if (flags & kScanCompare) {
                    unsigned char expected = tdo->ReadData(i);
                    if (top) {
                        expected &= static_cast<unsigned char>((1u << r) - 1);
                        got &= static_cast<unsigned char>((1u << r) - 1);
                    }
                    errors += cablelink::PopCount(static_cast<unsigned>((expected & m) ^ (got & m)));
                } else {
                    tdo->WriteData(i, mask ? static_cast<unsigned char>(got | ~m) : got);
                }
            }
        }
    }

    unsigned char returned = 0;
    const int patternBits = n < 8 ? n : 8;
    for (int i = 0; i < patternBits; ++i)
        if (tdoBit(total - n + i))
            returned |= static_cast<unsigned char>(1u << i);
    const unsigned char expectedPattern = static_cast<unsigned char>(kParityPattern & ((1u << patternBits) - 1));
    if (returned != expectedPattern)
        ++errors;

    const bool due = s.continueOnError || s.debug || (s.loop == 0 && errors > 0);
    if (due) {
        if (s.loop == 0 && errors > 0)
            s.errorCode = 1;
        if (!s.logFile.empty()) {
            using cablelink::Format;
            using cablelink::Trace;
            if (dr) {
                if (!s.debug && s.rowCount > 0) {
                    cablelink::LogWrite(Format("\n--------------Row%d--------------:\n", s.rowCount));
                    s.rowCount = -1;
                }
            } else if (!s.debug) {
                cablelink::LogWrite("\n-------------------------------:\n");
            }
            Trace(Format(dr ? "HDR  %d\n" : "HIR  %d\n", header.length));
            Trace(Format(dr ? "TDR  %d\n" : "TIR  %d\n", trailer.length));
            cablelink::LogWrite(Format(dr ? "SDR %d " : "SIR %d ", n));
            Trace("  TDI");
            Trace("(" + cablelink::HexTail(tdi, O) + ")\n");
            if (tdo) {
                Trace("Expected  TDO");
                Trace("(" + cablelink::HexTail(tdo, O) + ")\n");
            }
            if (mask) {
                Trace("Expected MASK");
                Trace("(" + cablelink::HexTail(mask, O) + ")\n");
            }
            if (full) {
                std::string text;
                for (unsigned char b : received)
                    text += Format("%.2X", b);
                Trace("Received  TDO");
                Trace("(" + text + ")\n");
            }
            Trace("\n---------Parity Bits pattern----------:\n");
            Trace(Format(dr ? "SDR %d " : "SIR %d ", n));
            Trace("  TDI");
            Trace(Format("(%.2X)\n", kParityPattern));
            Trace("Received  TDO");
            Trace(Format("(%.2X)\n", returned));
        }
    }
    if (errors == 0)
        return 0;
    if (s.loop != 0)
        return -1;
    return s.continueOnError ? 0 : -1;
}
