/*
 * Judges a scan once its bits are in: counts the bits that differ from the expected TDO, decides
 * whether a report is due, writes it and turns the count into a result code. CompareOrStore yields
 * an error count; FinishScan and FinishParityScan take one, open the log before writing to it, and
 * may change the row count and error code in the engine state. Buffers of different sizes are
 * aligned by their last bytes, so loops count `back` from the end, where 0 holds the first bits
 * shifted. When the length is no multiple of 8, the byte at the highest `back` is only partly
 * used.
 */
#include "cable/ScanReport.h"

#include "base/BString.h"

namespace cablelink {

namespace {

constexpr int kMaxBitErrorLines = 10;
constexpr int kBitMapLineLength = 81;

// Rounds up to whole bytes, so 12 bits take 2; zero or negative lengths give 0, which leaves the
// byte loops with nothing to do.
int Bytes(int n)
{
    return n > 0 ? (n + 7) / 8 : 0;
}

// A null buffer or a negative index reads as 0, so callers may count back past the start of a
// short buffer. There is no check against the upper end.
unsigned char ByteAt(BByteBuffer* b, long index)
{
    return (b && index >= 0) ? b->ReadData(static_cast<int>(index)) : 0;
}

long SizeOf(BByteBuffer* b)
{
    return b ? static_cast<long>(b->GetTotalSize()) : 0;
}

// Byte `back` counted from the end (0 = the byte of the first bits shifted).
unsigned char FromEnd(const std::vector<uint8_t>& v, long back)
{
    const long i = static_cast<long>(v.size()) - 1 - back;
    return i >= 0 ? v[static_cast<size_t>(i)] : 0;
}

void AppendHex(std::string& out, unsigned char b)
{
    out += util_Hex2HexAnsi(b >> 4);
    out += util_Hex2HexAnsi(b & 0x0F);
}

} // namespace

int CompareOrStore(const ScanArgs& a, const std::vector<uint8_t>& received)
{
    if (!a.tdo || a.n <= 0)
        return 0;
    // For n = 12, D is 2 and r is 4: the last byte is fully used and the one before it only in its
    // low 4 bits.
    const int D = Bytes(a.n);
    const int r = a.n % 8;
    const long S = SizeOf(a.tdo);
    const long M = SizeOf(a.mask);
    int errors = 0;
    // Stops at the start of the TDO buffer even if the scan is longer, so scan bits with no
    // expected byte are neither counted nor stored.
    for (long back = 0; back < D && S - 1 - back >= 0; ++back) {
        const int i = static_cast<int>(S - 1 - back);
        unsigned char got = FromEnd(received, back);
        // Without a mask every bit counts. A mask shorter than the scan reads as 0 beyond its
        // start, so those bits are ignored in a compare.
        const unsigned char m = a.mask ? ByteAt(a.mask, M - 1 - back) : 0xFF;
        const bool top = back == D - 1 && r != 0;
        // With r = 4 this is 0x0F, which drops the bits of the partial byte that were not part of
        // the scan.
        const unsigned char cut = top ? static_cast<unsigned char>((1u << r) - 1) : 0xFF;
        got &= cut;
        if (a.flags & kScanCompare) {
            const unsigned char expected = a.tdo->ReadData(i) & cut;
            // Masking both sides before the XOR leaves a 1 only where a compared bit differs:
            // expected 0xA5, got 0xA1 and mask 0xFF give 0x04, one error.
            errors += __builtin_popcount(static_cast<unsigned>((expected & m) ^ (got & m)));
        } else {
            // Bits outside the mask are stored as 1: got 0x05 under mask 0x0F becomes 0xF5. The
            // error count stays 0 in this mode.
            a.tdo->WriteData(i, a.mask ? static_cast<unsigned char>(got | ~m) : got);
        }
    }
    return errors;
}

// Continue-on-error and debug mode report passing scans too. With both off, a mismatch inside a
// loop stays silent, so repeated tries do not fill the log.
bool ReportDue(const EngineState& s, int errors)
{
    return s.continueOnError || s.debug || (s.loop == 0 && errors > 0);
}

int ScanResult(const EngineState& s, int errors)
{
    if (errors == 0)
        return kCableOk;
    // This test comes before continue-on-error, because a mismatch reported as kCableOk would end
    // the caller's retries early.
    if (s.loop != 0)
        return kCableFailed; // the caller's loop repeats the scan
    return s.continueOnError ? kCableOk : kCableFailed;
}

std::string HexTail(BByteBuffer* buffer, int count)
{
    std::string out;
    const long size = SizeOf(buffer);
    // If the buffer is shorter than `count`, i starts negative and ByteAt supplies zeros, so the
    // text still has `count` pairs, with "00" in front.
    for (long i = size - count; i < size; ++i)
        AppendHex(out, ByteAt(buffer, i));
    return out;
}

void WriteReportHead(EngineState& s, EngineLog& log, const ScanArgs& a, bool scanLineToHost)
{
    const bool dr = a.Dr();
    const int D = Bytes(a.n);
    if (dr) {
        if (!s.debug && s.rowCount > 0) {
            log.Write(Format("\n--------------Row%d--------------:\n", s.rowCount));
            // Marks the banner as printed, so further reports for the same row do not repeat it
            // until a new row count is set.
            s.rowCount = -1;
        }
    } else if (!s.debug) {
        log.Write("\n-------------------------------:\n");
    }
    log.Trace(dr ? Format("HDR  %d\n", s.hdr.length) : Format("HIR  %d\n", s.hir.length));
    log.Trace(dr ? Format("TDR  %d\n", s.tdr.length) : Format("TIR  %d\n", s.tir.length));
    const std::string scanLine = dr ? Format("SDR %d ", a.n) : Format("SIR %d ", a.n);
    if (scanLineToHost)
        log.Trace(scanLine);
    else
        log.Write(scanLine);
    log.Trace("  TDI");
    log.Trace("(" + HexTail(a.tdi, D) + ")\n");
    if (a.tdo) {
        log.Trace("Expected  TDO");
        log.Trace("(" + HexTail(a.tdo, D) + ")\n");
    }
    if (a.mask) {
        log.Trace("Expected MASK");
        log.Trace("(" + HexTail(a.mask, D) + ")\n");
    }
}

// Numbers bits from 1 at the first bit shifted, the reverse of WriteByteBitErrors. The caller must
// have a TDO buffer, since a null one would read as expected zeros.
void WriteBitErrors(EngineLog& log, const ScanArgs& a, const std::vector<uint8_t>& received)
{
    const long ts = SizeOf(a.tdo);
    const long ms = SizeOf(a.mask);
    int lines = 0;
    // From the last bit shifted down to the first; the eleventh says there
    // are more, and then nothing more is said.
    for (int p = a.n; p >= 1 && lines <= kMaxBitErrorLines; --p) {
        // Position 12 gives back = 1 and bit = 3, the fourth bit of the second byte from the end.
        const long back = (p - 1) / 8;
        const int bit = (p - 1) % 8;
        const unsigned char m = a.mask ? ByteAt(a.mask, ms - 1 - back) : 0xFF;
        if (!((m >> bit) & 1))
            continue;
        const int e = (ByteAt(a.tdo, ts - 1 - back) >> bit) & 1;
        const int g = (FromEnd(received, back) >> bit) & 1;
        if (e == g)
            continue;
        ++lines;
        if (lines <= kMaxBitErrorLines)
            log.Trace(Format("Bits Error %.4d: Expected: %01X Received: %01X", p, e, g) + "\n");
        else
            log.Trace("and more...\n");
    }
}

// Position p here is position n + 1 - p in WriteBitErrors: in a 12-bit scan, 1 is bit 3 of the
// partial top byte and 12 is bit 0 of the last byte.
void WriteByteBitErrors(EngineLog& log, const ScanArgs& a, const std::vector<uint8_t>& received)
{
    const int D = Bytes(a.n);
    const int r = a.n % 8;
    const long ts = SizeOf(a.tdo);
    const long ms = SizeOf(a.mask);
    int p = 0;
    int lines = 0;
    // From the top byte down, each from its top scan bit to bit 0.
    for (int back = D - 1; back >= 0 && lines <= kMaxBitErrorLines; --back) {
        const unsigned char m = a.mask ? ByteAt(a.mask, ms - 1 - back) : 0xFF;
        const unsigned char e = ByteAt(a.tdo, ts - 1 - back);
        const unsigned char g = FromEnd(received, back);
        const int top = (back == D - 1 && r != 0) ? r - 1 : 7;
        for (int bit = top; bit >= 0 && lines <= kMaxBitErrorLines; --bit) {
            // Counted before the mask and equality tests, so skipped bits still take a position
            // and the printed numbers stay true to the scan.
            ++p;
            const int eb = (e >> bit) & 1;
            const int gb = (g >> bit) & 1;
            if (!((m >> bit) & 1) || eb == gb)
                continue;
            ++lines;
            if (lines <= kMaxBitErrorLines)
                log.Trace(Format("Bits Error %.4d: Expected: %01X Received: %01X\n", p, eb, gb) + "\n");
            else
                log.Trace("and more...\n");
        }
    }
}

void WriteBitMap(EngineLog& log, const ScanArgs& a, const std::vector<uint8_t>& received)
{
    const int D = Bytes(a.n);
    const int r = a.n % 8;
    const long ts = SizeOf(a.tdo);
    const long ms = SizeOf(a.mask);
    std::string map;
    // Room for one character per bit plus the line breaks: 162 bits need 162 characters and 2
    // breaks, and 165 are reserved.
    map.reserve(static_cast<size_t>(a.n) + static_cast<size_t>(a.n) / kBitMapLineLength + 1);
    // Byte by byte from the first shifted, each read from its top bit down;
    // a partial top byte shows only its scan bits.
    int u = 0;
    for (int back = 0; back < D; ++back) {
        const unsigned char tb = ByteAt(a.tdo, ts - 1 - back);
        const unsigned char gb = FromEnd(received, back);
        const unsigned char mb = a.mask ? ByteAt(a.mask, ms - 1 - back) : 0xFF;
        const int bits = (back == D - 1 && r != 0) ? r : 8;
        for (int bit = bits - 1; bit >= 0; --bit, ++u) {
            const int e = (tb >> bit) & 1;
            const int g = (gb >> bit) & 1;
            // '+' is a 1 received where 0 was expected, '-' a 0 where 1 was expected. Matching and
            // masked-out bits show the received value.
            if (((mb >> bit) & 1) && e != g)
                map += g ? '+' : '-';
            else
                map += g ? '1' : '0';
            // u runs across byte borders, so a line breaks after 81 bits wherever that falls
            // within a byte.
            if (u % kBitMapLineLength == kBitMapLineLength - 1)
                map += '\n';
        }
    }
    log.Output(map);
}

int FinishScan(EngineState& s, EngineLog& log, const ScanArgs& a, const std::vector<uint8_t>& received, int errors)
{
    if (!ReportDue(s, errors))
        return ScanResult(s, errors);
    // Set before the log is touched, so the failure is recorded even with no log named, and also
    // when continue-on-error makes the result kCableOk.
    if (s.loop == 0 && errors > 0)
        s.errorCode = 1;
    if (log.LogNamed()) {
        // A log that cannot be opened fails the scan even if all bits matched.
        if (!log.Opens(true))
            return kCableFailed;
        WriteReportHead(s, log, a, true);
        // Top byte first, as the buffers read; its fill bits show as 1.
        const int D = Bytes(a.n);
        const int r = a.n % 8;
        std::string text;
        for (int back = D - 1; back >= 0; --back) {
            unsigned char b = FromEnd(received, back);
            if (back == D - 1 && r != 0)
                b |= static_cast<unsigned char>(0xFF << r);
            AppendHex(text, b);
        }
        log.Trace("Received  TDO");
        log.Trace("(" + text + ")\n");
        if (errors > 0 && a.tdo)
            WriteBitErrors(log, a, received);
        if (a.tdo && !s.outputFile.empty())
            WriteBitMap(log, a, received);
    }
    return ScanResult(s, errors);
}

// Follows the steps of FinishScan, but lists no single bit errors and writes no bit map; the sent
// and returned patterns are printed instead. `received` may be null, which leaves out its lines.
int FinishParityScan(EngineState& s, EngineLog& log, const ScanArgs& a, const std::vector<uint8_t>* received,
                     unsigned char pattern, unsigned char returned, int errors)
{
    if (!ReportDue(s, errors))
        return ScanResult(s, errors);
    if (s.loop == 0 && errors > 0)
        s.errorCode = 1;
    if (log.LogNamed()) {
        if (!log.Opens(true))
            return kCableFailed;
        WriteReportHead(s, log, a, false);
        if (received) {
            std::string text;
            // Prints the whole vector front to back as it stands, with no fill bits added and no
            // cut to the scan length.
            for (unsigned char b : *received)
                AppendHex(text, b);
            log.Trace("Received  TDO");
            log.Trace("(" + text + ")\n");
        }
        log.Trace("\n---------Parity Bits pattern----------:\n");
        log.Trace(a.Dr() ? Format("SDR %d ", a.n) : Format("SIR %d ", a.n));
        log.Trace("  TDI");
        log.Trace(Format("(%.2X)\n", pattern));
        log.Trace("Received  TDO");
        log.Trace(Format("(%.2X)\n", returned));
    }
    return ScanResult(s, errors);
}

} // namespace cablelink
