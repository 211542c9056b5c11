// The player's scans: SIR, SDR and LSDR, the pin capture scans, the
// comparison, the read-back store and the TDO log.

#include <cstdio>

#include "cable/CableLink.h"
#include "platform/usblink/UsbLink.h"
#include "platform/usblink/UsbLinkFlash.h"
#include "vecscript/ScriptText.h"
#include "vecscript/SvfPlayer.h"
#include "vecscript/VecScript.h"

namespace vecscript {

ShiftBits HexToShiftBits(const std::string& digits, int length);

namespace {

constexpr unsigned kUsbQueueLimit = 60000;
constexpr int kSampleBatch = 1000;

size_t Bytes(int length)
{
    return static_cast<size_t>((length + 7) / 8) + 1;
}

void Fit(ShiftBits& b, int length)
{
    b.resize(Bytes(length), 0);
}

// A shift-order buffer as UsbLink takes it: bit 0 of byte 0 first.
std::vector<uint8_t> LsbFirst(const ShiftBits& b, int length)
{
    std::vector<uint8_t> out(static_cast<size_t>((length + 7) / 8), 0);
    for (size_t i = 0; i < out.size() && i < b.size(); ++i)
        out[i] = ReverseBits(b[i]);
    return out;
}

// ceiling(length / 4) digits, most significant first: bit i of the value is
// the i-th bit shifted.
std::string BitsToHex(const ShiftBits& b, int length)
{
    const int digits = (length + 3) / 4;
    std::string out;
    out.reserve(static_cast<size_t>(digits));
    for (int d = digits - 1; d >= 0; --d) {
        int v = 0;
        for (int j = 3; j >= 0; --j) {
            const int p = 4 * d + j;
            v = v << 1 | (p < length ? GetShiftBit(b, static_cast<size_t>(p)) : 0);
        }
        out += "0123456789ABCDEF"[v];
    }
    return out;
}

// The hex digits of a "(" ... ")" operand starting at words[i].
std::string CollectHexAt(const std::vector<std::string>& words, size_t& i)
{
    std::string digits;
    if (i < words.size() && words[i] == "(")
        ++i;
    for (; i < words.size() && words[i] != ")" && words[i] != ";"; ++i)
        for (char c : words[i])
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits += c;
    return digits;
}

} // namespace

struct SvfPlayer::Scan {
    bool ir = false;
    int length = 0;
    ShiftBits tdi, tdo, mask;
    bool tdoGiven = false;
    bool maskGiven = false;
    bool capture = false;
    ShiftBits received;
    std::deque<ScriptSignal>* pins = nullptr;
    bool pinVerify = false;
    uint32_t address = 0;
    bool decided = false; // an in-cable verification gave the result
    int decidedResult = 0;
};

int SvfPlayer::ScanCommand(const std::vector<std::string>& words, bool ir, bool looped)
{
    const int length = words.size() > 1 ? ToInt(words[1]) : 0;
    if (length <= 0)
        return kPlayZeroLength;
    Register& storedMask = ir ? m_maskIR : m_maskDR;
    Register& storedSmask = ir ? m_smaskIR : m_smaskDR;
    Register& lastTdi = ir ? m_lastTdiIR : m_lastTdiDR;
    Scan s;
    s.ir = ir;
    s.length = length;
    if (storedMask.hasBits && storedMask.length == length) {
        s.mask = storedMask.bits;
        s.maskGiven = true;
    }
    bool tdiGiven = false;
    for (size_t i = 2; i < words.size() && words[i] != ";"; ++i) {
        std::string upper = words[i];
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper != "TDI" && upper != "TDO" && upper != "MASK" && upper != "SMASK")
            continue;
        ++i;
        ShiftBits bits = HexToShiftBits(CollectHexAt(words, i), length);
        if (upper == "TDI") {
            s.tdi = std::move(bits);
            tdiGiven = true;
        } else if (upper == "TDO") {
            s.tdo = std::move(bits);
            s.tdoGiven = true;
        } else if (upper == "MASK") {
            storedMask = Register{length, bits, true};
            s.mask = std::move(bits);
            s.maskGiven = true;
        } else {
            storedSmask = Register{length, std::move(bits), true};
        }
        if (i >= words.size() || words[i] == ";")
            break;
    }
    // Without TDI the last TDI of the same length is shifted again.
    if (!tdiGiven) {
        if (!lastTdi.hasBits || lastTdi.length != length)
            return kPlayFailed;
        s.tdi = lastTdi.bits;
    }
    lastTdi = Register{length, s.tdi, true};
    if (ir)
        return ShiftIR(length, s.tdi, s.tdo, s.mask, s.tdoGiven, s.maskGiven);
    if (!looped)
        return ShiftData(s);

    ShiftAttributes& attrs = *m_links.attributes;
    const int attempts = m_loopCount > 0 ? m_loopCount : 1;
    attrs.retryPending = true;
    int r = kPlayOk;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Scan again = s;
        r = ShiftData(again);
        if (r == kPlayOk)
            break;
        SvfMoveToState(m_pollState);
        if (m_pollClocks > 0)
            RunClocks(m_pollClocks);
        if (m_pollDelay > 0)
            Wait(m_pollDelay);
    }
    attrs.retryPending = false;
    return m_links.run->continueOnError ? kPlayOk : r;
}

int SvfPlayer::ShiftIR(int length, const ShiftBits& tdi, const ShiftBits& tdo, const ShiftBits& mask, bool tdoGiven,
                       bool maskGiven)
{
    Scan s;
    s.ir = true;
    s.length = length;
    s.tdi = tdi;
    s.tdo = tdo;
    s.mask = mask;
    s.tdoGiven = tdoGiven;
    s.maskGiven = maskGiven;
    return ShiftData(s);
}

int SvfPlayer::SvfShiftDR(int length, const ShiftBits& tdi, const ShiftBits& tdo, const ShiftBits& mask, bool tdoGiven,
                          bool maskGiven)
{
    if (length <= 0)
        return kPlayZeroLength;
    Scan s;
    s.length = length;
    s.tdi = tdi;
    s.tdo = tdo;
    s.mask = mask;
    s.tdoGiven = tdoGiven;
    s.maskGiven = maskGiven;
    return ShiftData(s);
}

int SvfPlayer::SvfShiftDRVerifyPins(int length, std::deque<ScriptSignal>& pins, const ShiftBits& tdi,
                                    const ShiftBits& tdo, const ShiftBits& mask, bool tdoGiven, bool maskGiven,
                                    uint32_t address)
{
    if (length <= 0)
        return kPlayZeroLength;
    Scan s;
    s.length = length;
    s.tdi = tdi;
    s.tdo = tdo;
    s.mask = mask;
    s.tdoGiven = tdoGiven;
    s.maskGiven = maskGiven;
    s.pins = &pins;
    s.pinVerify = true;
    s.address = address;
    return ShiftData(s);
}

int SvfPlayer::SvfShiftDRCapturePins(int length, std::deque<ScriptSignal>& pins, const ShiftBits& tdi,
                                     const ShiftBits& mask, bool tdoGiven, bool maskGiven)
{
    if (length <= 0)
        return kPlayZeroLength;
    Scan s;
    s.length = length;
    s.tdi = tdi;
    s.mask = mask;
    s.tdoGiven = tdoGiven;
    s.maskGiven = maskGiven;
    s.pins = &pins;
    ShiftData(s);
    return kPlayOk;
}

int SvfPlayer::ShiftData(Scan& s)
{
    const RunSettings& run = *m_links.run;
    ShiftAttributes& attrs = *m_links.attributes;
    Fit(s.tdi, s.length);
    Fit(s.tdo, s.length);
    Fit(s.mask, s.length);
    const bool sspi = run.sspiMode != 0;
    const Register& header = s.ir ? m_hir : m_hdr;
    const Register& trailer = s.ir ? m_tir : m_tdr;
    const int pause = s.ir ? kPsPauseIR : kPsPauseDR;
    if (!sspi) {
        if (m_state != pause)
            SvfMoveToState(pause);
        Walk({1, 0});
        m_state = s.ir ? kPsShiftIR : kPsShiftDR;
    }
    if (Usb() && !s.ir && fnGetUSBBufferIndex() > kUsbQueueLimit) {
        if (attrs.patternRead)
            nUSBSetParallelFlash(true);
        fnSetBufferAcess();
    }
    ShiftPad(header, s.ir, false);
    s.capture = s.tdoGiven || run.continueOnError || s.pins != nullptr;
    const bool exitOnLast = trailer.length <= 0 && !(sspi && !s.ir);
    const bool inCable = Usb() && !s.ir && s.tdoGiven && (attrs.patternCompare || s.pinVerify);
    if (inCable)
        VerifyInCable(s, s.address, s.pinVerify);
    else
        ShiftBody(s, exitOnLast);
    ShiftPad(trailer, s.ir, true);
    if (!m_dry && !Usb()) {
        Pin(kPinTdi, 0);
        Pin(kPinTms, 0);
        if (!sspi || s.ir)
            Clock();
    }
    if (!sspi || s.ir || trailer.length > 0) {
        m_state = pause;
        const int end = s.ir ? m_endIR : m_endDR;
        if (end != pause)
            SvfMoveToState(end);
    }
    if (s.decided)
        return s.decidedResult;
    return ScanResult(s);
}

// The header and trailer bits around a scan body; the trailer's last bit
// leaves the shift state.
void SvfPlayer::ShiftPad(const Register& reg, bool onesDefault, bool exitOnLast)
{
    const int n = reg.length;
    if (n <= 0 || m_dry)
        return;
    ShiftBits bits = reg.hasBits ? reg.bits : ShiftBits(Bytes(n), onesDefault ? 0xFF : 0x00);
    Fit(bits, n);
    if (Usb()) {
        std::vector<uint8_t> lsb = LsbFirst(bits, n);
        fnUSBNoReversePumpData(lsb.data(), nullptr, n, exitOnLast ? 1 : 0, 0);
        return;
    }
    for (int i = 0; i < n; ++i) {
        Pin(kPinTdi, static_cast<unsigned char>(GetShiftBit(bits, static_cast<size_t>(i))));
        if (exitOnLast)
            Pin(kPinTms, i == n - 1 ? 1 : 0);
        Clock();
    }
    if (!exitOnLast)
        Pin(kPinTdi, 0);
}

void SvfPlayer::ShiftBody(Scan& s, bool exitOnLast)
{
    s.received.assign(Bytes(s.length), 0);
    if (m_dry)
        return;
    if (Usb()) {
        fnUSBPumpData(s.tdi.data(), s.capture ? s.received.data() : nullptr, s.length, exitOnLast ? 1 : 0,
                      s.capture ? 2 : 0);
        return;
    }
    const bool nt = boolIsNT_System();
    int batchStart = 0;
    for (int i = 0; i < s.length; ++i) {
        const bool last = i == s.length - 1;
        if (s.capture) {
            if (nt)
                m_cable->QueueTdoSample();
            else
                SetShiftBit(s.received, static_cast<size_t>(i), GetTDOBit() & 1);
        }
        Pin(kPinTdi, static_cast<unsigned char>(GetShiftBit(s.tdi, static_cast<size_t>(i))));
        if (last && exitOnLast)
            Pin(kPinTms, 1);
        Clock();
        if (!nt)
            continue;
        if (s.capture && ((i + 1) % kSampleBatch == 0 || last)) {
            for (int j = 0; batchStart + j <= i; ++j)
                SetShiftBit(s.received, static_cast<size_t>(batchStart + j), m_cable->ReadSample(j) & 1);
            batchStart = i + 1;
        } else if (!s.capture && (i % kSampleBatch == 0 || last)) {
            m_cable->ReadSample(0);
        }
    }
}

int SvfPlayer::VerifyInCable(Scan& s, uint32_t address, bool verifyPins)
{
    const RunSettings& run = *m_links.run;
    USBHANDLE* h = static_cast<USBHANDLE*>(fnGetHandleUSB());
    std::vector<uint8_t> tdi = LsbFirst(s.tdi, s.length);
    std::vector<uint8_t> tdo = LsbFirst(s.tdo, s.length);
    std::vector<uint8_t> mask =
        s.maskGiven ? LsbFirst(s.mask, s.length) : std::vector<uint8_t>(static_cast<size_t>((s.length + 7) / 8), 0xFF);
    if (m_tdr.length > 0)
        boolQORVerifyData8Bits(h, tdi.data(), tdo.data(), mask.data(), nullptr, s.length, address);
    else
        boolJTAGVerifyData8Bits(h, tdi.data(), tdo.data(), mask.data(), nullptr, s.length, address);
    s.received.assign(Bytes(s.length), 0);
    s.decided = true;
    s.decidedResult = kPlayOk;
    bool ask = fnGetUSBBufferIndex() > kUsbQueueLimit;
    if (verifyPins) {
        ask = ask || m_verifyDeferral == 0;
        if (m_verifyDeferral > 0)
            --m_verifyDeferral;
    }
    if (!ask)
        return kPlayOk;
    unsigned char expected = 0;
    unsigned char actual = 0;
    uint32_t where = 0;
    if (nUSBGetError(h, &expected, &actual, &where) == 0)
        return kPlayOk;
    std::string text = verifyPins ? "Verified at Address " + Format("h%.8X\r\n", where) : "Verified Error  ";
    text += "Data Expected: " + Format("h%.2X", expected) + "  Actual: " + Format("h%.2X\r\n", actual);
    fnExportvgDLLMessage(text.data());
    s.decidedResult = run.continueOnError ? kPlayOk : kPlayMismatch;
    return s.decidedResult;
}

int SvfPlayer::ScanResult(Scan& s)
{
    const RunSettings& run = *m_links.run;
    ShiftAttributes& attrs = *m_links.attributes;
    int differences = 0;
    const bool compare = s.tdoGiven && !attrs.saveCapture;
    const int progressLimit = Usb() ? 2090 : 256;
    const bool progress = attrs.compareData && s.length > progressLimit;
    int counter = 0;
    for (int i = 0; i < s.length; ++i) {
        if (progress && i % 2048 == 0) {
            counter += 256;
            fnExportvgDLLRetCode(counter);
        }
        const size_t p = static_cast<size_t>(i);
        const bool counted = s.maskGiven ? GetShiftBit(s.mask, p) != 0 : !(attrs.blankCheck && i < 40);
        if (!counted)
            continue;
        const int got = GetShiftBit(s.received, p);
        if (s.pins) {
            for (ScriptSignal& pin : *s.pins) {
                if (pin.index == i && pin.direction != kDirBuffer) {
                    pin.value = got ? kValHigh : kValLow;
                    break;
                }
            }
        }
        if (compare && got != GetShiftBit(s.tdo, p))
            ++differences;
    }
    if (attrs.saveCapture)
        SaveReadBack(s);
    if (s.pins && !s.pinVerify)
        return kPlayOk;
    const bool differs = differences > 0;
    if (!differs && !run.continueOnError)
        return kPlayOk;
    if (attrs.retryPending || s.pinVerify)
        return differs && !run.continueOnError ? (s.pinVerify ? kPlayMismatch : kPlayFailed) : kPlayOk;
    if (s.ir)
        return differs && !run.continueOnError ? kPlayMismatch : kPlayOk;
    if (run.logPath.empty())
        return run.continueOnError ? kPlayOk : kPlayFailed;
    return WriteLog(s, differs);
}

int SvfPlayer::WriteLog(const Scan& s, bool differs)
{
    const RunSettings& run = *m_links.run;
    FILE* log = std::fopen(run.logPath.c_str(), "a");
    if (!log)
        return kPlayMismatch;
    std::string entry = "\n" + Format("SDR %d ", s.length) + "  TDI" + "(" + BitsToHex(s.tdi, s.length) + ")\n";
    if (s.tdoGiven)
        entry += "Expected TDO(" + BitsToHex(s.tdo, s.length) + ")\n";
    if (s.maskGiven)
        entry += "Expected MASK(" + BitsToHex(s.mask, s.length) + ")\n";
    entry += "Received TDO(" + BitsToHex(s.received, s.length) + ")\n";
    if (differs && !run.continueOnError)
        entry += "  TDO Received does not match Expected...\n\n";
    const bool written = std::fputs(entry.c_str(), log) >= 0;
    const bool closed = std::fclose(log) == 0;
    if (!written || !closed)
        return kPlayMismatch;
    return run.continueOnError ? kPlayOk : kPlayMismatch;
}

void SvfPlayer::SaveReadBack(const Scan& s)
{
    const RunSettings& run = *m_links.run;
    const ShiftAttributes& attrs = *m_links.attributes;
    std::vector<uint8_t>& out = *m_links.readBack;
    int offset = 0;
    int count = 0;
    switch (attrs.saveWidth) {
    case 1: count = 2; break;
    case 2: count = 1; break;
    case 4: count = 4; break;
    default:
        offset = run.hdrLength < 1 ? 8 * (attrs.saveSkip + 1) : run.hdrLength + 8 + 8 * attrs.saveSkip;
        count = offset < s.length ? (s.length - offset) / 8 : 0;
        break;
    }
    for (int k = 0; k < count; ++k) {
        if (attrs.compareData && k % 256 == 0 && count > 256)
            fnExportvgDLLRetCode(k);
        uint8_t b = 0;
        for (int j = 0; j < 8; ++j) {
            const int p = offset + 8 * k + j;
            if (p < s.length && GetShiftBit(s.received, static_cast<size_t>(p)))
                b = static_cast<uint8_t>(b | (1u << j));
        }
        out.push_back(b);
    }
}

} // namespace vecscript
