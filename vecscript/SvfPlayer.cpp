// The embedded SVF command player over the shared player: opening and
// closing the cable, the entries VecScript's statements call, and what only
// VecScript does with a scan (the driver queue's sample batches, in-cable
// verification, pin captures, the read-back store, the TDO log).

#include "vecscript/SvfPlayer.h"

#include <cstdio>

#include "base/FileDoor.h"
#include "cable/CableLink.h"
#include "platform/usblink/UsbLink.h"
#include "platform/usblink/UsbLinkFlash.h"
#include "vecscript/ScriptText.h"
#include "vecscript/VecScript.h"

namespace vecscript {

namespace {

constexpr unsigned kUsbQueueLimit = 60000;
constexpr int kSampleBatch = 1000;

// A shift-order buffer as UsbLink takes it: bit 0 of byte 0 first.
std::vector<uint8_t> LsbFirst(const uint8_t* b, int length, uint8_t fill)
{
    std::vector<uint8_t> out(static_cast<size_t>((length + 7) / 8), fill);
    if (b)
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = ReverseBits(b[i]);
    return out;
}

ShiftBits Copy(const uint8_t* bits, int length)
{
    const size_t bytes = svfplayer::ScanBytes(length);
    return bits ? ShiftBits(bits, bits + bytes) : ShiftBits(bytes, 0);
}

} // namespace

SvfPlayer::SvfPlayer(PlayerLinks links)
    : m_links(links), m_play(*this, *this, svfplayer::VecScriptFlavour())
{
}

SvfPlayer::~SvfPlayer() = default;

std::optional<int> SvfPlayer::StateOfName(const std::string& name)
{
    const int s = svfplayer::SvfPlayer::StateOfName(name);
    if (s == kPsReset || s == kPsIdle || s == kPsPauseDR || s == kPsPauseIR)
        return s;
    return std::nullopt;
}

int SvfPlayer::State() const
{
    return m_initialised && !m_dry ? m_play.State() : m_state;
}

void SvfPlayer::SetState(int state)
{
    m_state = state;
    if (m_initialised && !m_dry)
        m_play.SetState(state);
}

void SvfPlayer::Open(bool dry, int tir, int tdr, int hir, int hdr)
{
    m_dry = dry;
    svfplayer::PlayOptions o;
    o.continueOnError = m_links.run->continueOnError;
    o.slaveSpi = m_links.run->sspiMode != 0;
    o.hir.length = hir;
    o.hdr.length = hdr;
    o.tir.length = tir;
    o.tdr.length = tdr;
    // The cable keeps the frequency it has until a FREQUENCY command.
    const float kHz = dry ? 0.0f : fnGetFrequency();
    o.frequencyKHz = kHz >= 0.001f ? kHz : 1000.0f;
    // The TAP is reset unless it already stands in Run-Test/Idle.
    o.resetAtStart = m_state == kPsIdle ? 0 : 1;
    o.startState = m_state;
    m_play.Begin(o);
    m_initialised = true;
}

void SvfPlayer::OpenDry()
{
    if (m_initialised)
        return;
    Open(true, 0, 0, 0, 0);
}

void SvfPlayer::Close()
{
    if (!m_dry)
        m_state = m_play.State();
    m_initialised = false;
    m_dry = false;
    m_cablePort.reset();
    m_cable.reset();
}

void SvfPlayer::Release()
{
    Close();
    m_pinCable.reset();
}

bool SvfPlayer::OpenCable()
{
    const RunSettings& run = *m_links.run;
    std::string cable = fnGetCable() ? fnGetCable() : "";
    if (cable.empty())
        cable = "USB";
    uint16_t out = 0x378;
    uint16_t in = 0x379;
    if (cable != "USB") {
        out = fnGetOutputPort();
        in = fnGetInputPort();
    }
    m_cable->SetPorts(out, in, run.programDir);
    const int os = m_cable->CheckOperatingSystem();
    if (os == kCableOsUnknown)
        return false;
    fnSetOS(os != 0);
    fnSetInitialPin();
    const bool nt = os != 0;
    bool parallel = false;
    // The simulated board stands for the parallel cable its board file wires.
    if (cable == "BRENVOK" || cable == "SIM") {
        fnSetOutputPort(out);
        fnSetInputPort(in);
        fnSetKeyAttach(0);
        fnSetCable(cable.c_str());
        const int r = m_cable->CheckCablePower();
        if (r == kCableWaitCancelled || r == kCableMissing || r == kCablePowerOff)
            return false;
        if (r == kCableDriverFailed && nt)
            return false;
        parallel = true;
    } else if (cable == "PELMOR") {
        fnSetOutputPort(out);
        fnSetInputPort(in);
        fnSetCable(cable.c_str());
        if (m_cable->PelmorCheckPort() == kCableDriverFailed && nt)
            return false;
        parallel = true;
    } else if (cable == "USB" || cable == "USB2") {
        m_cable->SetPorts(0, 0, run.programDir);
        fnSetKeyAttach(0);
        fnSetCable(cable.c_str());
        std::string name = fnGetUsbLink() ? fnGetUsbLink() : "";
        const int r = cablelink::EnableUsbCable(run.programDir.c_str(), name);
        if (r == kCableWaitCancelled || r == kCableLibraryFailed || r == kCablePowerOff || r < 0)
            return false;
    }
    if (parallel)
        m_cable->PulseWidth(2);
    return true;
}

int SvfPlayer::SvfPlayCommand(const std::string& text, int tir, int tdr, int hir, int hdr, int, double,
                              bool closing)
{
    const std::string command = Trim(text);
    int result = kPlayOk;
    if (!command.empty()) {
        if (const int r = OpenLive(tir, tdr, hir, hdr); r != kPlayOk)
            return r;
        // One command a text: a text that ends inside its statement fails.
        result = m_play.PlayText(command, 1);
    }
    if (closing && m_initialised) {
        // What is queued goes out before the cable object is released.
        const bool dry = m_dry;
        if (!dry)
            fnSetBufferAcess();
        Close();
        if (!dry)
            fnDisableNTDriver();
    }
    return result;
}

int SvfPlayer::OpenLive(int tir, int tdr, int hir, int hdr)
{
    if (m_initialised)
        return kPlayOk;
    m_cable = MakePlayerCable();
    if (!OpenCable()) {
        if (!m_links.run->continueOnError) {
            m_cable.reset();
            return kPlayNoCable;
        }
        m_errorsPassedOver = true;
    }
    m_cablePort = std::make_unique<svfplayer::CablePort>(m_cable->Interface());
    Open(false, tir, tdr, hir, hdr);
    return kPlayOk;
}

// The entries below open the player as a first command does.
int SvfPlayer::SvfMoveToState(int target)
{
    if (const int r = OpenLive(0, 0, 0, 0); r != kPlayOk)
        return r;
    return m_play.MoveToState(target);
}

int SvfPlayer::Shift(bool ir, int length, const ShiftBits& tdi, const ShiftBits* tdo, const ShiftBits* mask)
{
    if (length <= 0)
        return kPlayZeroLength;
    if (const int r = OpenLive(0, 0, 0, 0); r != kPlayOk)
        return r;
    return m_play.ShiftScanBits(ir, length, tdi, tdo, mask);
}

int SvfPlayer::SvfShiftIR(int length, const ShiftBits& tdi, const ShiftBits& tdo, const ShiftBits& mask,
                          bool tdoGiven, bool maskGiven)
{
    return Shift(true, length, tdi, tdoGiven ? &tdo : nullptr, maskGiven ? &mask : nullptr);
}

int SvfPlayer::SvfShiftDR(int length, const ShiftBits& tdi, const ShiftBits& tdo, const ShiftBits& mask,
                          bool tdoGiven, bool maskGiven)
{
    return Shift(false, length, tdi, tdoGiven ? &tdo : nullptr, maskGiven ? &mask : nullptr);
}

int SvfPlayer::SvfShiftDRVerifyPins(int length, std::deque<ScriptSignal>& pins, const ShiftBits& tdi,
                                    const ShiftBits& tdo, const ShiftBits& mask, bool tdoGiven, bool maskGiven,
                                    uint32_t address)
{
    m_pinScan = PinScan{&pins, true, address};
    const int r = Shift(false, length, tdi, tdoGiven ? &tdo : nullptr, maskGiven ? &mask : nullptr);
    m_pinScan = PinScan{};
    return r;
}

int SvfPlayer::SvfShiftDRCapturePins(int length, std::deque<ScriptSignal>& pins, const ShiftBits& tdi,
                                     const ShiftBits& mask, bool tdoGiven, bool maskGiven)
{
    if (length <= 0)
        return kPlayZeroLength;
    // The pins are read whether or not TDO was given; the scan compares nothing.
    (void)tdoGiven;
    m_pinScan = PinScan{&pins, false, 0};
    Shift(false, length, tdi, nullptr, maskGiven ? &mask : nullptr);
    m_pinScan = PinScan{};
    return kPlayOk;
}

int SvfPlayer::SvfSetPin(unsigned char pin, unsigned char level)
{
    if (m_dry)
        return kPlayOk;
    PlayerCable* cable = m_cable.get();
    if (!cable) {
        if (!m_pinCable)
            m_pinCable = MakePlayerCable();
        cable = m_pinCable.get();
    }
    cable->SetPin(pin, level);
    return kPlayOk;
}

int SvfPlayer::SvfSetVerifyDeferral(int count)
{
    m_verifyDeferral = count;
    return count;
}

// ---- The port: the shared cable port, with VecScript's own shifts ----

bool SvfPlayer::IsBulk() const
{
    return !m_dry && m_cablePort && m_cablePort->IsBulk();
}

void SvfPlayer::SetPins(uint8_t mask, int level)
{
    if (m_dry)
        return;
    if (m_cable)
        m_cable->SetPin(mask, static_cast<unsigned char>(level ? 1 : 0));
    else
        ::SetPin(mask, static_cast<unsigned char>(level ? 1 : 0));
}

void SvfPlayer::TckPulse()
{
    if (m_cablePort && !m_dry)
        m_cablePort->TckPulse();
}

void SvfPlayer::ClockN(int count)
{
    if (m_cablePort && !m_dry && count > 0)
        m_cablePort->ClockN(count);
}

void SvfPlayer::WaitMs(int ms)
{
    if (m_cablePort && !m_dry && ms > 0)
        m_cablePort->WaitMs(ms);
}

void SvfPlayer::WalkTms(const uint8_t* tms, int count)
{
    if (!m_cablePort || m_dry)
        return;
    if (IsBulk())
        m_cablePort->WalkTms(tms, count);
    else
        PlayerPort::WalkTms(tms, count);
}

void SvfPlayer::ExitToPause()
{
    if (!m_cablePort || m_dry)
        return;
    if (IsBulk())
        m_cablePort->ExitToPause();
    else
        PlayerPort::ExitToPause();
}

void SvfPlayer::SetFrequency(float kHz)
{
    PlayerPort::SetFrequency(kHz);
    // Opening keeps the cable's frequency; FREQUENCY commands change it.
    if (m_initialised && m_cablePort && !m_dry)
        m_cablePort->SetFrequency(kHz);
}

void SvfPlayer::Flush()
{
    if (m_cablePort && !m_dry)
        m_cablePort->Flush();
}

// The cable engine's own tracked state is VecScript's statements' to keep:
// a player that starts in Run-Test/Idle leaves it alone.
void SvfPlayer::DeclareIdle() {}

void SvfPlayer::Shift(const svfplayer::ShiftRequest& r)
{
    if (!m_cablePort || m_dry || r.bits <= 0)
        return;
    const ShiftAttributes& attrs = *m_links.attributes;
    if (!IsBulk()) {
        if (boolIsNT_System())
            QueuedShift(r);
        else
            m_cablePort->Shift(r);
        return;
    }
    if (r.body && !r.ir && fnGetUSBBufferIndex() > kUsbQueueLimit) {
        if (attrs.patternRead)
            nUSBSetParallelFlash(true);
        fnSetBufferAcess();
    }
    if (r.body && !r.ir && r.expected && (attrs.patternCompare || m_pinScan.verify))
        VerifyInCable(r);
    else
        m_cablePort->Shift(r);
}

// The driver queue: every sample is queued with its clock and fetched in
// batches of a thousand bits; without capture the queue is emptied as often.
void SvfPlayer::QueuedShift(const svfplayer::ShiftRequest& r)
{
    int batchStart = 0;
    for (int i = 0; i < r.bits; ++i) {
        const bool last = i + 1 == r.bits;
        if (r.received)
            m_cable->QueueTdoSample();
        SetPins(svfplayer::kPinTdi, r.tdi ? svfplayer::ScanBit(r.tdi, i) : 1);
        if (last && r.exitOnLast)
            SetPins(svfplayer::kPinTms, 1);
        fnTClock();
        if (r.received && ((i + 1) % kSampleBatch == 0 || last)) {
            for (int j = 0; batchStart + j <= i; ++j)
                svfplayer::SetScanBit(r.received, batchStart + j, m_cable->ReadSample(j) & 1);
            batchStart = i + 1;
        } else if (!r.received && (i % kSampleBatch == 0 || last)) {
            m_cable->ReadSample(0);
        }
    }
}

void SvfPlayer::VerifyInCable(const svfplayer::ShiftRequest& r)
{
    const RunSettings& run = *m_links.run;
    USBHANDLE* h = static_cast<USBHANDLE*>(fnGetHandleUSB());
    std::vector<uint8_t> tdi = LsbFirst(r.tdi, r.bits, 0xFF);
    std::vector<uint8_t> tdo = LsbFirst(r.expected, r.bits, 0);
    std::vector<uint8_t> mask = LsbFirst(r.mask, r.bits, 0xFF);
    const uint32_t address = m_pinScan.verify ? m_pinScan.address : 0;
    // A data scan with a trailer does not leave Shift-DR with its last bit.
    if (!r.exitOnLast)
        boolQORVerifyData8Bits(h, tdi.data(), tdo.data(), mask.data(), nullptr, r.bits, address);
    else
        boolJTAGVerifyData8Bits(h, tdi.data(), tdo.data(), mask.data(), nullptr, r.bits, address);
    m_verdict = kPlayOk;
    bool ask = fnGetUSBBufferIndex() > kUsbQueueLimit;
    if (m_pinScan.verify) {
        ask = ask || m_verifyDeferral == 0;
        if (m_verifyDeferral > 0)
            --m_verifyDeferral;
    }
    if (!ask)
        return;
    unsigned char expected = 0;
    unsigned char actual = 0;
    uint32_t where = 0;
    if (nUSBGetError(h, &expected, &actual, &where) == 0)
        return;
    std::string text = m_pinScan.verify ? "Verified at Address " + Format("h%.8X\r\n", where) : "Verified Error  ";
    text += "Data Expected: " + Format("h%.2X", expected) + "  Actual: " + Format("h%.2X\r\n", actual);
    fnExportvgDLLMessage(text.data());
    m_verdict = run.continueOnError ? kPlayOk : kPlayMismatch;
    m_errorsPassedOver = m_errorsPassedOver || run.continueOnError;
}

// ---- The host: VecScript's result rules ----

bool SvfPlayer::CaptureScan(bool) const
{
    return m_links.run->continueOnError || m_pinScan.pins != nullptr;
}

bool SvfPlayer::TakeErrorsPassedOver()
{
    // An exhausted poll is the shared player's to tell.
    const bool met = m_errorsPassedOver || (m_initialised && m_play.CompareFailed());
    m_errorsPassedOver = false;
    return met;
}

int SvfPlayer::DecideScan(const svfplayer::ScanView& s)
{
    if (m_verdict) {
        const int r = *m_verdict;
        m_verdict.reset();
        return r;
    }
    const RunSettings& run = *m_links.run;
    const ShiftAttributes& attrs = *m_links.attributes;
    const ShiftBits received = Copy(s.received, s.length);
    int differences = 0;
    const bool compare = s.tdo && !attrs.saveCapture;
    const int progressLimit = IsBulk() ? 2090 : 256;
    const bool progress = attrs.compareData && s.length > progressLimit;
    int counter = 0;
    for (int i = 0; i < s.length; ++i) {
        if (progress && i % 2048 == 0) {
            counter += 256;
            fnExportvgDLLRetCode(counter);
        }
        const bool counted = s.mask ? svfplayer::ScanBit(s.mask, i) != 0 : !(attrs.blankCheck && i < 40);
        if (!counted)
            continue;
        const int got = GetShiftBit(received, static_cast<size_t>(i));
        if (m_pinScan.pins) {
            for (ScriptSignal& pin : *m_pinScan.pins) {
                if (pin.index == i && pin.direction != kDirBuffer) {
                    pin.value = got ? kValHigh : kValLow;
                    break;
                }
            }
        }
        if (compare && got != svfplayer::ScanBit(s.tdo, i))
            ++differences;
    }
    if (attrs.saveCapture)
        SaveReadBack(s, received);
    if (m_pinScan.pins && !m_pinScan.verify)
        return kPlayOk;
    const bool differs = differences > 0;
    // A poll's attempt (a status read until the flash is ready) decides
    // whether the poll goes on, with or without continue-on-error: passed
    // over, the poll would end at once and the flash be written busy. Only
    // what a poll's last attempt or a plain compare finds can be passed over.
    if (attrs.retryPending || s.polled)
        return differs ? kPlayFailed : kPlayOk;
    if (differs && run.continueOnError)
        m_errorsPassedOver = true;
    if (!differs && !run.continueOnError)
        return kPlayOk;
    if (m_pinScan.verify)
        return differs && !run.continueOnError ? kPlayMismatch : kPlayOk;
    if (s.ir)
        return differs && !run.continueOnError ? kPlayMismatch : kPlayOk;
    // With nowhere to record it, a scan that had to be logged (continue on
    // error logs every one) cannot pass.
    if (run.logPath.empty())
        return kPlayFailed;
    return WriteLog(s, received, differs);
}

int SvfPlayer::WriteLog(const svfplayer::ScanView& s, const ShiftBits& received, bool differs)
{
    const RunSettings& run = *m_links.run;
    FILE* log = bkit::OpenForWriting(run.logPath, "a", bkit::WritePermit::Log(""));
    if (!log)
        return kPlayMismatch;
    using svfplayer::HexText;
    std::string entry = "\n" + Format("SDR %d ", s.length) + "  TDI" + "(" + HexText(s.tdi, s.length) + ")\n";
    if (s.tdo)
        entry += "Expected TDO(" + HexText(s.tdo, s.length) + ")\n";
    if (s.mask)
        entry += "Expected MASK(" + HexText(s.mask, s.length) + ")\n";
    entry += "Received TDO(" + HexText(received.data(), s.length) + ")\n";
    if (differs && !run.continueOnError)
        entry += "  TDO Received does not match Expected...\n\n";
    const bool written = std::fputs(entry.c_str(), log) >= 0;
    const bool closed = std::fclose(log) == 0;
    if (!written || !closed)
        return kPlayMismatch;
    return run.continueOnError ? kPlayOk : kPlayMismatch;
}

void SvfPlayer::SaveReadBack(const svfplayer::ScanView& s, const ShiftBits& received)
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
            if (p < s.length && GetShiftBit(received, static_cast<size_t>(p)))
                b = static_cast<uint8_t>(b | (1u << j));
        }
        out.push_back(b);
    }
}

} // namespace vecscript
