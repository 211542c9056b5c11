#include "cable/ParallelCable.h"

#include "cable/EngineState.h"
#include "cable/ports/LptGate.h"

namespace cablelink {

const PortWiring kBrenvokWiring = {
    "BRENVOK", {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40}, {0, 0, 0, 0, 0, 0, 0}, 0x40, false, 0x10, false,
};

// PELMOR: TCK and TDI swapped, QOREN and TRST on the control port, no cable
// enable or TDO drive line.
const PortWiring kPelmorWiring = {
    "PELMOR", {0x02, 0x01, 0x04, 0, 0, 0, 0}, {0, 0, 0, 0x08, 0x01, 0, 0}, 0x80, true, 0x80, true,
};

namespace {

constexpr uint8_t kControlDirection = 0x20; // data lines in (set) or out
constexpr uint8_t kKestradQoren = 0x08;
constexpr uint8_t kKestradTrst = 0x10;
constexpr uint8_t kKestradEnable = 0x20;
constexpr unsigned long kDriverQueueSize = 1000;
// Entries of the driver queue (two bytes each) at which it is sent without
// being asked: a few MiB, whatever the length of a run without reads.
constexpr int kQueueBound = 1 << 20;

// The wiring index of a pin code: the place of its one bit, TDI's first and
// the TDO drive line's last; -1 for no pin or several at once. Worked out
// rather than looked up by cases, as every pin write of a scan asks.
int PinIndex(unsigned char code)
{
    static_assert(kPinTdi == 1 && kPinTck == 2 && kPinTms == 4 && kPinQoren == 8 && kPinTrst == 16 &&
                  kPinCableEn == 32 && kPinTdoDrive == 64);
    if (code == 0 || (code & (code - 1)) != 0 || code > kPinTdoDrive)
        return -1;
    return __builtin_ctz(code);
}

uint8_t Apply(uint8_t image, uint8_t bit, bool set)
{
    return set ? static_cast<uint8_t>(image | bit) : static_cast<uint8_t>(image & ~bit);
}

// The port selections of the driver path need an open driver; the queue
// itself opens it on first use, a port switch does not.
void EnsureDriver(EngineState& s)
{
    if (nGetHandle())
        return;
    char service[] = "qorDev";
    nInstallDriver(service, s.hasNtDriver ? s.ntDriver.data() : nullptr);
    boolIOCtrlInit(kDriverQueueSize);
    fnSetBufferIndex(0);
}

// The answers of the send just made, after `into`'s own; the queue is empty
// again.
void TakeAnswers(std::vector<uint8_t>& into)
{
    const int n = platform::LptGateQueueIndex();
    for (int k = 0; k < n; ++k)
        into.push_back(static_cast<uint8_t>(nReadBuffIndex(k)));
    fnSetBufferIndex(0);
}

} // namespace

ParallelCable::ParallelCable(const PortWiring& writes, const PortWiring& reads) : m_writes(writes), m_reads(reads) {}

void ParallelCable::Queue(uint8_t value, bool sample)
{
    if (!(sample ? boolIOCtrlRead(value) : boolIOCtrl(value))) {
        // Without a driver the writes reach no port at all: the cable checks
        // say so, as for a cable that is not there.
        if (!nGetHandle())
            return;
        KeepFailure(kCableDriverFailed, "The parallel port's write queue could not take a pin write (out of memory): "
                                        "the pin writes queued before it are lost.");
        return;
    }
    if (platform::LptGateQueueIndex() >= kQueueBound)
        SendAtBound();
}

void ParallelCable::SendAtBound()
{
    if (nBufferAccess() != 0) {
        const std::string why = platform::LptGateLastError();
        KeepFailure(kCableDriverFailed, "The parallel port did not take the queued pin writes" +
                                            (why.empty() ? std::string(".") : ": " + why));
        fnSetBufferIndex(0);
        return;
    }
    TakeAnswers(m_early);
}

bool ParallelCable::SendQueue()
{
    m_answers.clear();
    m_answers.swap(m_early);
    if (nBufferAccess() != 0)
        return false;
    TakeAnswers(m_answers);
    return true;
}

uint8_t ParallelCable::Answer(int n) const
{
    return n >= 0 && static_cast<size_t>(n) < m_answers.size() ? m_answers[static_cast<size_t>(n)] : 0;
}

// One byte to another register: the queue is sent before the switch, and the
// driver goes back to the data port afterwards, so that no pin write lands
// in another register.
void ParallelCable::QueuedWriteTo(uint16_t port, uint8_t value)
{
    EngineState& s = State();
    EnsureDriver(s);
    SendQueue();
    fnSetBufferIndex(0);
    // A register the driver cannot reach gets nothing: the byte must not
    // land on the port the driver stayed on.
    if (boolZEVChangeLPTPort(port)) {
        Queue(value, false);
        SendQueue();
        fnSetBufferIndex(0);
    }
    boolZEVChangeLPTPort(s.outputPort);
}

void ParallelCable::ChangeImages(unsigned char code, unsigned char level, bool& data, bool& control)
{
    data = control = false;
    const int i = PinIndex(code);
    if (i < 0)
        return;
    EngineState& s = State();
    if (const uint8_t bit = m_writes.data[i]) {
        s.pinImage = Apply(s.pinImage, bit, level != 0);
        data = true;
    } else if (const uint8_t bit = m_writes.control[i]) {
        // The port inverts these control bits: a cleared bit drives the line high.
        s.pelmorControl = Apply(s.pelmorControl, bit, level == 0);
        if (code == kPinQoren)
            s.pelmorQoren = level ? 1 : 0;
        control = true;
    }
}

void ParallelCable::DirectWrite(uint16_t address, uint8_t value)
{
    const int r = platform::LptGateDirectWrite(address, value);
    // A port that could not be opened or reached is no cable, as the cable
    // checks say; one that was there and refused the write lost a pin level.
    if (r >= 0 || r == platform::kPortAbsent || r == platform::kPortDenied || r == platform::kPortBusy ||
        r == platform::kPortUnsupported)
        return;
    const std::string why = platform::LptGateLastError();
    KeepFailure(kCableDriverFailed,
                "The parallel port did not take a pin write" + (why.empty() ? std::string(".") : ": " + why));
}

void ParallelCable::DataWrite(uint8_t value)
{
    EngineState& s = State();
    if (s.nt)
        Queue(value, false);
    else
        DirectWrite(s.outputPort, value);
}

void ParallelCable::ControlWrite(uint8_t value)
{
    EngineState& s = State();
    const uint16_t control = static_cast<uint16_t>(s.outputPort + 2);
    if (s.nt)
        QueuedWriteTo(control, value);
    else
        DirectWrite(control, value);
}

uint8_t ParallelCable::StatusRead()
{
    const int v = platform::LptGateDirectRead(State().inputPort);
    return static_cast<uint8_t>(v < 0 ? 0xFF : v);
}

uint8_t ParallelCable::TdoOf(uint8_t status) const
{
    const bool high = status & m_reads.tdo;
    return (high != m_reads.tdoLow) ? 1 : 0;
}

void ParallelCable::DrivePin(unsigned char code, unsigned char level)
{
    // A pin on the data port (TCK and TDI of every bit of a scan) without
    // the round through both images.
    const int i = PinIndex(code);
    if (i < 0)
        return;
    if (const uint8_t bit = m_writes.data[i]) {
        EngineState& s = State();
        s.pinImage = Apply(s.pinImage, bit, level != 0);
        DataWrite(s.pinImage);
        return;
    }
    bool data = false;
    bool control = false;
    ChangeImages(code, level, data, control);
    if (data)
        DataWrite(State().pinImage);
    else if (control)
        ControlWrite(State().pelmorControl);
}

void ParallelCable::ChangePin(unsigned char code, unsigned char level)
{
    bool data = false;
    bool control = false;
    ChangeImages(code, level, data, control);
}

bool ParallelCable::SamplesQueued() const
{
    return State().nt;
}

unsigned char ParallelCable::ReadTdo()
{
    if (State().nt) {
        // The sample travels with the queued write and comes back in order.
        Queue(State().pinImage, true);
        return 0;
    }
    return TdoOf(StatusRead());
}

unsigned char ParallelCable::ReadTdoNow()
{
    if (State().nt) {
        Queue(State().pinImage, true);
        return ReadBack(0);
    }
    return TdoOf(StatusRead());
}

unsigned char ParallelCable::ReadBack(int n)
{
    if (!State().nt || !ReadsQueueAnswers())
        return 0;
    if (n == 0 && !SendQueue())
        return 0xFF;
    return TdoOf(Answer(n));
}

unsigned char ParallelCable::ReadDone()
{
    uint8_t status = 0;
    if (State().nt) {
        Queue(State().pinImage, true);
        if (!ReadsQueueAnswers() || !SendQueue())
            return 0;
        status = Answer(0);
    } else {
        status = StatusRead();
    }
    const bool high = status & m_reads.done;
    return (high != m_reads.doneLow) ? 1 : 0;
}

bool ParallelCable::Flush()
{
    if (State().nt) {
        SendQueue();
        fnSetBufferIndex(0);
    }
    return true;
}

void ParallelCable::ApplyControlLevels(int qoren, int trst)
{
    uint8_t& img = State().pinImage;
    if (qoren == 0)
        img = static_cast<uint8_t>((img & ~kKestradQoren) | kKestradEnable);
    if (qoren == 1)
        img |= kKestradQoren | kKestradEnable;
    if (trst == 0)
        img = static_cast<uint8_t>((img & ~kKestradTrst) | kKestradEnable);
    if (trst == 1)
        img |= kKestradTrst | kKestradEnable;
}

void ParallelCable::PortOut(unsigned short port, unsigned short value)
{
    if (State().nt)
        QueuedWriteTo(port, static_cast<uint8_t>(value));
    else
        platform::LptGateDirectWrite(port, static_cast<unsigned char>(value & 0xFF));
}

unsigned short ParallelCable::PortIn(unsigned short port)
{
    EngineState& s = State();
    if (s.nt) {
        // The driver reads the register one above its port.
        EnsureDriver(s);
        SendQueue();
        fnSetBufferIndex(0);
        // Nothing is read from a register the driver cannot reach.
        const int v = boolZEVChangeLPTPort(static_cast<unsigned short>(port - 1)) ? nReadByte() : 0;
        boolZEVChangeLPTPort(s.outputPort);
        return static_cast<unsigned short>(v);
    }
    const int v = platform::LptGateDirectRead(port);
    return static_cast<unsigned short>(v < 0 ? 0 : v);
}

bool ParallelCable::SetDataLinesOut()
{
    EngineState& s = State();
    const uint16_t control = static_cast<uint16_t>(s.outputPort + 2);
    if (s.nt) {
        // A cable with lines on the control port keeps them as its image has them.
        const uint8_t image = m_writes.control[PinIndex(kPinQoren)] ? s.pelmorControl : 0;
        ControlWrite(static_cast<uint8_t>(image & ~kControlDirection));
    } else {
        const int v = platform::LptGateDirectRead(control);
        platform::LptGateDirectWrite(control, static_cast<uint8_t>((v < 0 ? 0 : v) & ~kControlDirection));
    }
    return true;
}

int ParallelCable::CloseKernelDriver()
{
    if (State().nt && nCloseDriver() != 0)
        return kCableDriverFailed;
    return kCableOk;
}

std::unique_ptr<CableDriver> MakeParallelCable(const std::string& name)
{
    const PortWiring& writes = (!name.empty() && name[0] == 'P') ? kPelmorWiring : kBrenvokWiring;
    const PortWiring& reads = name == "PELMOR" ? kPelmorWiring : kBrenvokWiring;
    return std::make_unique<ParallelCable>(writes, reads);
}

} // namespace cablelink
