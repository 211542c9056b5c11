// A simulated FTDI channel: its MPSSE engine decodes the command bytes the
// FTDI layer sends, as the chip would, and drives its wiring pin by pin.

#include "sim/SimMpsse.h"

#include <algorithm>

#include "platform/ftdi/Mpsse.h"
#include "platform/system/UsbAccess.h"

namespace sim {

namespace op = platform::ftdi::mpsse;
using platform::ftdi::Chip;

namespace {

// Turns pin levels into clock edges of the board's chain. TMS and TDI matter just at a change of
// TCK, when the levels of that moment are handed over.
class Jtag final : public MpsseWiring {
public:
    explicit Jtag(std::shared_ptr<SimBoard> board) : m_board(std::move(board)) {}
    bool Connected() override { return m_board->Plugged(); }
    void Lines(uint8_t value, uint8_t direction) override
    {
        // A pin set as input counts as low, so turning TCK into an input while it is high gives
        // the chain a falling edge.
        const uint8_t out = value & direction;
        const bool tck = out & op::kPinTck;
        // Calls that leave TCK alone stop here; without this test a mere TMS or TDI change would
        // clock the chain again.
        if (tck == m_tck)
            return;
        m_tck = tck;
        SimTapChain& chain = m_board->Chain();
        if (tck)
            chain.Rising(out & op::kPinTms, out & op::kPinTdi);
        else
            chain.Falling();
    }
    bool Input() override { return m_board->Chain().Tdo(); }

private:
    std::shared_ptr<SimBoard> m_board;
    bool m_tck = false;
};

// Passes line levels to the bus and leaves finding edges and start or stop conditions to it, so
// unlike Jtag it keeps no state of its own.
class I2c final : public MpsseWiring {
public:
    explicit I2c(std::shared_ptr<SimI2cBus> bus) : m_bus(std::move(bus)) {}
    bool Connected() override { return true; }
    void Lines(uint8_t value, uint8_t direction) override
    {
        // Open drain: a line that is no output is released to its pull-up.
        const bool scl = !(direction & op::kPinTck) || (value & op::kPinTck);
        // Example: value 0 with the TDI pin an output pulls SDA low; the same value with the pin
        // an input leaves SDA high for a device to pull down.
        const bool sda = !(direction & op::kPinTdi) || (value & op::kPinTdi);
        m_bus->Drive(scl, sda);
    }
    bool Input() override { return m_bus->Sda(); }

private:
    std::shared_ptr<SimI2cBus> m_bus;
};

} // namespace

std::shared_ptr<MpsseWiring> JtagWiring(std::shared_ptr<SimBoard> board)
{
    return std::make_shared<Jtag>(std::move(board));
}

std::shared_ptr<MpsseWiring> I2cWiring(std::shared_ptr<SimI2cBus> bus)
{
    return std::make_shared<I2c>(std::move(bus));
}

// The bus wins when the board has both. The chain wiring is the fallback.
std::shared_ptr<MpsseWiring> BoardWiring(const std::shared_ptr<SimBoard>& board)
{
    if (board && board->I2cBus())
        return I2cWiring(board->I2cBus());
    return JtagWiring(board);
}

// One opened channel.
class SimMpsseChip final : public platform::ftdi::FtdiDevice {
public:
    // The chip keeps a reference to the bus for its counters and pending faults, so the bus must
    // outlive every chip it opened.
    SimMpsseChip(SimFtdiBus& bus, Chip chip, std::shared_ptr<MpsseWiring> wiring)
        : m_bus(bus), m_chip(chip), m_wiring(std::move(wiring))
    {
        // Direction 0 releases both I2C lines. A JTAG wiring set in the channel entry may be left
        // from an earlier open with TCK high; this brings it low.
        m_wiring->Lines(m_low, m_direction);
    }

    Chip ChipType() const override { return m_chip; }
    size_t ReadCapacity() const override { return 4096; }

    // Adds the bytes to those left from earlier calls and runs each whole command at once, so pins
    // have moved and answers are queued before it returns. A failed write is counted but none of
    // its bytes are kept.
    int Write(const uint8_t* data, size_t size) override
    {
        MpsseStats& st = m_bus.m_stats;
        st.writes++;
        if (!m_wiring->Connected())
            return platform::ftdi::kDeviceFailed;
        // Each failed write uses up one pending fault; writes to an unplugged cable return earlier
        // and use none.
        if (m_bus.m_failWrites > 0) {
            --m_bus.m_failWrites;
            return platform::ftdi::kDeviceFailed;
        }
        st.bytesIn += size;
        m_input.insert(m_input.end(), data, data + size);
        size_t at = 0;
        while (at < m_input.size()) {
            const size_t used = Decode(m_input.data() + at, m_input.size() - at);
            // Example: two bytes of a three-byte kSetLow stay in m_input; the next write brings
            // the third, and decoding starts again from the opcode.
            if (used == 0)
                break; // a command waits for the rest of its bytes
            at += used;
        }
        // Erased once after the loop, since `at` counts from the front of the buffer throughout.
        m_input.erase(m_input.begin(), m_input.begin() + static_cast<long>(at));
        return platform::ftdi::kDeviceOk;
    }

    // Never waits: it ignores the timeout and returns what is queued, which may be 0 bytes.
    int Read(uint8_t* data, size_t size, int) override
    {
        if (!m_wiring->Connected())
            return platform::ftdi::kDeviceFailed;
        size_t n = std::min(size, m_output.size());
        // The fault stays armed until a read finds an answer. Example: 5 bytes queued, 2 to drop,
        // a read of 4: the queue's last 2 go, 3 remain, and the read returns 3.
        if (m_bus.m_dropAnswers > 0 && n > 0) {
            const size_t drop = std::min<size_t>(static_cast<size_t>(m_bus.m_dropAnswers), n);
            m_bus.m_dropAnswers = 0;
            m_output.erase(m_output.end() - static_cast<long>(drop), m_output.end());
            n = std::min(size, m_output.size());
        }
        std::copy(m_output.begin(), m_output.begin() + static_cast<long>(n), data);
        m_output.erase(m_output.begin(), m_output.begin() + static_cast<long>(n));
        m_bus.m_stats.bytesOut += n;
        return static_cast<int>(n);
    }

    // Forgets half-received commands and unread answers. Pin levels, loopback and counters stay as
    // they are.
    int Purge() override
    {
        m_input.clear();
        m_output.clear();
        return platform::ftdi::kDeviceOk;
    }

    int SetLatency(uint8_t) override { return platform::ftdi::kDeviceOk; }

private:
    bool HighSpeed() const { return platform::ftdi::IsHighSpeed(m_chip); }

    // Reports to the wiring even when nothing changed; finding an edge is the wiring's task.
    void SetLow(uint8_t value, uint8_t direction)
    {
        m_low = value;
        m_direction = direction;
        m_wiring->Lines(m_low, m_direction);
    }

    // Changes one output bit and keeps the directions, so a line set as input changes in m_low but
    // not on the wire.
    void SetLine(uint8_t line, bool level)
    {
        const uint8_t v = level ? static_cast<uint8_t>(m_low | line) : static_cast<uint8_t>(m_low & ~line);
        if (v != m_low)
            SetLow(v, m_direction);
    }

    // One TCK pulse: data out while TCK is low, the input sampled at the
    // rising edge.
    bool Pulse()
    {
        // Expects TCK low on entry and leaves it low. JTAG devices change TDO on the falling edge,
        // so the input has to be read before TCK drops. In loopback the wiring is still clocked,
        // but the bit returned is the chip's own TDI level.
        SetLine(op::kPinTck, true);
        const bool in = m_loopback ? (m_low & op::kPinTdi) : m_wiring->Input();
        SetLine(op::kPinTck, false);
        m_bus.m_stats.clocks++;
        return in;
    }

    void Answer(uint8_t b) { m_output.push_back(b); }

    // Answers with the marker and the rejected opcode, a pair the host can search for to find its
    // place in the answer stream. Callers then skip just the opcode, so any operands after it are
    // decoded as commands.
    void Bad(uint8_t opcode)
    {
        m_bus.m_stats.badCommands++;
        Answer(op::kBadCommand);
        Answer(opcode);
    }

    // A data command: TDI bits out and/or TDO bits in, or TMS bits out.
    size_t DataCommand(const uint8_t* p, size_t size)
    {
        // The opcode is a set of flags. Sizes must be checked before any pin moves: a command that
        // returns 0 is run again from its start when more bytes arrive, and would otherwise clock
        // twice.
        const uint8_t c = p[0];
        const bool tms = c & op::kWriteTms;
        const bool write = c & op::kWriteTdi;
        const bool read = c & op::kReadTdo;
        const bool bits = c & op::kBitMode;
        const bool lsb = c & op::kLsbFirst;
        // TMS output exists in bit mode only and not together with TDI output; a command that
        // moves no data in either direction is rejected too.
        if ((tms && (write || !bits)) || (!tms && !write && !read)) {
            Bad(c);
            return 1;
        }
        if (tms || bits) {
            const size_t need = (tms || write) ? 3 : 2;
            if (size < need)
                return 0;
            // The length byte holds the count less one: 0x06 means 7 bits.
            const int n = (p[1] & 0x07) + 1;
            if (tms) {
                const int count = std::min(n, op::kMaxTmsBits);
                // Bit 7 of the data byte is no TMS bit: it sets TDI, which holds that level for
                // all the clocks of the command.
                SetLine(op::kPinTdi, p[2] & 0x80);
                uint8_t in = 0;
                // TMS goes out from bit 0 up: data 0x03 with 5 bits gives 1, 1, 0, 0, 0.
                for (int i = 0; i < count; ++i) {
                    SetLine(op::kPinTms, (p[2] >> i) & 1);
                    in = static_cast<uint8_t>(in >> 1 | (Pulse() ? 0x80 : 0));
                }
                if (read)
                    Answer(in);
                return need;
            }
            // A short read is not aligned to bit 0 in LSB-first order. Bits 1, 0, 1 arrive as 0xA0
            // LSB first, shifted down from the top, and as 0x05 MSB first.
            uint8_t in = 0;
            for (int i = 0; i < n; ++i) {
                // A read-only command leaves TDI at its last level.
                if (write)
                    SetLine(op::kPinTdi, lsb ? (p[2] >> i) & 1 : (p[2] >> (7 - i)) & 1);
                const bool b = Pulse();
                in = lsb ? static_cast<uint8_t>(in >> 1 | (b ? 0x80 : 0)) : static_cast<uint8_t>(in << 1 | (b ? 1 : 0));
            }
            if (read)
                Answer(in);
            return need;
        }
        if (size < 3)
            return 0;
        // The length is low byte first and one less than the count: 0xFF 0x01 means 512 bytes, so
        // a write needs 515 bytes in all.
        const size_t count = static_cast<size_t>(p[1] | p[2] << 8) + 1;
        const size_t need = 3 + (write ? count : 0);
        // The whole payload must be there before the first clock, so m_input can hold up to 64 KB
        // for one command.
        if (size < need)
            return 0;
        for (size_t k = 0; k < count; ++k) {
            const uint8_t out = write ? p[3 + k] : 0;
            uint8_t in = 0;
            for (int i = 0; i < 8; ++i) {
                if (write)
                    SetLine(op::kPinTdi, lsb ? (out >> i) & 1 : (out >> (7 - i)) & 1);
                if (Pulse())
                    in = static_cast<uint8_t>(in | (lsb ? 1u << i : 0x80u >> i));
            }
            if (read)
                Answer(in);
        }
        return need;
    }

    // TDI and TMS keep their levels and the sampled bits are dropped.
    void Clocks(uint64_t n)
    {
        for (uint64_t i = 0; i < n; ++i)
            Pulse();
    }

    // Decodes one command from the front; 0 when its bytes are not all there.
    size_t Decode(const uint8_t* p, size_t size)
    {
        const uint8_t c = p[0];
        // Counted up front and taken back when the command is incomplete, so one split over
        // several writes counts once. Rejected opcodes stay counted here as well as in
        // badCommands.
        m_bus.m_stats.commands[c]++;
        if (c < 0x80) {
            const size_t used = DataCommand(p, size);
            if (used == 0)
                m_bus.m_stats.commands[c]--; // counted when it is whole
            return used;
        }
        // To be called before a command has any effect, for the same reason as in DataCommand.
        auto need = [&](size_t n) {
            if (size >= n)
                return true;
            m_bus.m_stats.commands[c]--;
            return false;
        };
        switch (c) {
        case op::kSetLow:
            if (!need(3))
                return 0;
            SetLow(p[1], p[2]);
            return 3;
        case op::kSetHigh:
            if (!need(3))
                return 0;
            // The value is kept for kReadHigh; the direction byte is consumed without effect.
            m_high = p[1];
            return 3;
        case op::kReadLow: {
            // Output pins read back their set level. Of the input pins just TDO can read high; the
            // others read 0.
            const uint8_t inputs = m_wiring->Input() ? op::kPinTdo : 0;
            Answer(static_cast<uint8_t>((m_low & m_direction) | (inputs & ~m_direction)));
            return 1;
        }
        case op::kReadHigh: Answer(m_high); return 1;
        case op::kLoopbackOn: m_loopback = true; return 1;
        case op::kLoopbackOff: m_loopback = false; return 1;
        case op::kClockDivisor:
            if (!need(3))
                return 0;
            // Stored only: clocks run at once, whatever the divisor.
            m_divisor = static_cast<uint16_t>(p[1] | p[2] << 8);
            return 3;
        // Nothing to flush, as answers can be read as soon as they are queued.
        case op::kSendImmediate: return 1;
        case op::kClockBits:
            // The chip is checked before the size, so a chip without this command rejects the
            // opcode at once and does not wait for operands.
            if (!HighSpeed())
                break;
            if (!need(2))
                return 0;
            Clocks(static_cast<uint64_t>(p[1] & 0x07) + 1);
            return 2;
        case op::kClockBytes:
            if (!HighSpeed())
                break;
            if (!need(3))
                return 0;
            // Counts bytes less one: 0x02 0x00 gives 3 * 8 = 24 clocks.
            Clocks((static_cast<uint64_t>(p[1] | p[2] << 8) + 1) * 8);
            return 3;
        case op::kDivideBy5Off:
        case op::kDivideBy5On:
        case op::kThreePhaseOn:
        case op::kThreePhaseOff:
        case op::kAdaptiveOn:
        case op::kAdaptiveOff:
            // Accepted with no effect on the pulses.
            if (!HighSpeed())
                break;
            return 1;
        case op::kDriveZero:
            if (m_chip != Chip::FT232H)
                break;
            if (!need(3))
                return 0;
            return 3;
        default: break;
        }
        // Reached by unknown opcodes and by those the chip type lacks.
        Bad(c);
        return 1;
    }

    SimFtdiBus& m_bus;
    Chip m_chip;
    std::shared_ptr<MpsseWiring> m_wiring;
    std::vector<uint8_t> m_input;
    std::deque<uint8_t> m_output;
    uint8_t m_low = 0;
    uint8_t m_direction = 0;
    uint8_t m_high = 0;
    uint16_t m_divisor = 0;
    bool m_loopback = false;
};

SimFtdiBus::SimFtdiBus(std::shared_ptr<SimBoard> board) : m_board(std::move(board)), m_channels{SimFtdiChannel{}} {}

int SimFtdiBus::List(std::vector<platform::ftdi::DeviceEntry>& devices, std::string& error)
{
    // An unplugged cable is no failure: the result is kDeviceOk with an empty list, and the text
    // gives the reason.
    devices.clear();
    if (!m_board || !m_board->Plugged()) {
        error = "No FTDI cable is attached (the simulated cable is unplugged).";
        return platform::ftdi::kDeviceOk;
    }
    for (size_t i = 0; i < m_channels.size(); ++i) {
        const SimFtdiChannel& c = m_channels[i];
        platform::ftdi::DeviceEntry e;
        e.description = c.description;
        e.serial = c.serial;
        e.location = c.location;
        e.channel = c.channel;
        e.chip = c.chip;
        e.vendor = 0x0403;
        e.product = c.chip == Chip::FT232H ? 0x6014 : c.chip == Chip::FT4232H ? 0x6011 : 0x6010;
        // Refused channels are listed too; the refusal comes at Open.
        e.access = c.access;
        // The key is the position in m_channels, which Open parses back, so replacing the channels
        // makes earlier entries stale.
        e.key = std::to_string(i);
        devices.push_back(std::move(e));
    }
    return platform::ftdi::kDeviceOk;
}

std::unique_ptr<platform::ftdi::FtdiDevice> SimFtdiBus::Open(const platform::ftdi::DeviceEntry& device, int& result,
                                                             std::string& error)
{
    size_t index = 0;
    try {
        index = std::stoul(device.key);
    } catch (...) {
        // A key that is no number becomes an index past the end and takes the absent path below.
        index = m_channels.size();
    }
    if (index >= m_channels.size() || !m_board || !m_board->Plugged()) {
        result = platform::ftdi::kDeviceAbsent;
        error = "The simulated FTDI cable is not attached.";
        return nullptr;
    }
    const SimFtdiChannel& c = m_channels[index];
    if (c.access != platform::ftdi::kDeviceOk) {
        result = c.access;
        // In the words the system backend uses for the same refusal.
        error = c.access == platform::ftdi::kDeviceDenied ? platform::UsbAccessDeniedText(device.vendor, device.product)
                                                          : "The simulated cable is held by another program.";
        return nullptr;
    }
    result = platform::ftdi::kDeviceOk;
    return std::make_unique<SimMpsseChip>(*this, c.chip, c.wiring ? c.wiring : BoardWiring(m_board));
}

} // namespace sim
