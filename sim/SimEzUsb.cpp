/*
 * Answers a USB cable link from a simulated board: the bus lists and opens cables while the board
 * is plugged in, and an open cable turns pin bytes into edges on the board's chain and hands
 * moves, shifts and clock runs to a shift port on that same board. A cable holds a plain reference
 * to its bus and asks it for speed, firmware name and pending failures at each call, so the bus
 * must outlive its cables and a changed setting shows in those already open. Firmware() also picks
 * the pin layout, so it has to run before pin bytes of another layout are sent.
 */
#include "sim/SimEzUsb.h"

#include <chrono>
#include <cstdio>

#include "platform/system/Clock.h"
#include "platform/system/UsbAccess.h"
#include "sim/SimShiftPort.h"

namespace sim {

namespace io = platform::usblink;

class SimEzUsbCable final : public io::EzUsbCableIo {
public:
    SimEzUsbCable(SimEzUsbBus& bus) : m_bus(bus), m_port(bus.m_board) {}

    int Speed() override { return m_bus.m_speed; }
    std::string Firmware() override
    {
        // The cable decodes its pin byte as its firmware does; a firmware of
        // no known kind keeps the default bits.
        if (const io::FirmwarePins* w = io::PinsOfFirmware(m_bus.m_firmware.c_str()))
            m_wires = w;
        return m_bus.m_firmware;
    }
    int LoadFirmware(const std::vector<io::FirmwareBlock>& image, std::string& error) override
    {
        if (!m_bus.m_board->Plugged()) {
            error = "The simulated cable is unplugged.";
            return io::kIoFailed;
        }
        // Loading only records the image. The reported firmware name and the pin layout stay as
        // they were until SetFirmware changes the name.
        m_bus.m_loaded.push_back(image);
        return io::kIoOk;
    }
    int Start(std::string& error) override
    {
        if (!m_bus.m_board->Plugged()) {
            error = "The simulated cable is unplugged.";
            return io::kIoFailed;
        }
        m_bus.m_starts++;
        return io::kIoOk;
    }
    int Pins(uint8_t image) override
    {
        if (!m_bus.m_board->Plugged())
            return io::kIoFailed;
        m_pins = image;
        // Kept for Init(), which passes this level on to the board.
        m_programnHigh = image & m_wires->qoren;
        SimTapChain& chain = m_bus.m_board->Chain();
        // TRST is active low: a cleared bit holds the chain in reset. It is set before the clock
        // edge below, so that edge already meets the new reset level.
        if (m_bus.m_board->Cable().trstWired)
            chain.SetTrst(!(image & m_wires->trst));
        const bool tck = image & m_wires->tck;
        // Only a change of TCK reaches the chain, so a byte repeating the level clocks nothing.
        // TMS and TDI come from the same byte as the rising edge.
        if (tck != m_tck) {
            m_tck = tck;
            if (tck)
                chain.Rising(image & m_wires->tms, image & m_wires->tdi);
            else
                chain.Falling();
        }
        return io::kIoOk;
    }
    int MoveTms(uint8_t pattern, int count) override
    {
        const int r = Port(m_port.MoveTms(pattern, count));
        // The last TMS sent is bit count-1: pattern 0x03 with count 3 leaves TMS low, with count 2
        // high. The test for a positive count keeps the shift amount from going negative.
        if (count > 0)
            LeaveLines(count <= 8 && ((pattern >> (count - 1)) & 1), m_pins & m_wires->tdi);
        return r;
    }
    int Shift(const uint8_t* tdi, uint8_t* tdo, int bits, bool exitOnLast) override
    {
        // A forced failure returns before the port is touched, so the chain sees no clock and the
        // lines stay. The count belongs to the bus and is shared by its open cables.
        if (m_bus.m_failShifts > 0) {
            --m_bus.m_failShifts;
            return io::kIoFailed;
        }
        const int r = Port(m_port.Shift(tdi, tdo, bits, exitOnLast));
        // The last TDI bit stays on the line: for 10 bits it is bit 1 of byte 1. Without TDI data
        // the line is left low.
        if (bits > 0)
            LeaveLines(exitOnLast, tdi != nullptr && ((tdi[(bits - 1) / 8] >> ((bits - 1) % 8)) & 1));
        return r;
    }
    int Clocks(int count) override
    {
        // The pulses keep TMS and TDI as the pins last stood.
        return Port(m_port.Clocks(count, m_pins & m_wires->tms, m_pins & m_wires->tdi));
    }
    int Wait(uint32_t us) override
    {
        platform::GetClock().BusyWait(std::chrono::microseconds(us));
        return io::kIoOk;
    }
    int SetTckDelay(uint8_t) override { return io::kIoOk; }
    int Flush() override { return m_bus.m_board->Plugged() ? io::kIoOk : io::kIoFailed; }
    int Tdo() override { return m_port.ReadTdo() == 1 ? 1 : 0; }
    int Done() override { return m_bus.m_board->Done() ? 1 : 0; }
    int Init() override { return m_bus.m_board->Initn(m_programnHigh) ? 1 : 0; }
    int Vcc() override { return m_port.Vcc() == 1 ? 1 : 0; }

private:
    static int Port(int r) { return r == 0 ? io::kIoOk : io::kIoFailed; }
    // TMS and TDI stay where the last move or shift left them, for the
    // clocks that follow (a wait in Run-Test/Idle after a move into it).
    void LeaveLines(bool tms, bool tdi)
    {
        // Only the TMS and TDI bits are replaced; the other bits keep what Pins() last stored.
        const uint8_t lines = static_cast<uint8_t>(m_wires->tms | m_wires->tdi);
        m_pins = static_cast<uint8_t>((m_pins & ~lines) | (tms ? m_wires->tms : 0) | (tdi ? m_wires->tdi : 0));
    }

    SimEzUsbBus& m_bus;
    SimShiftPort m_port;
    const io::FirmwarePins* m_wires = io::PinsOfFirmware("EXUSB-FX2");
    uint8_t m_pins = 0;
    bool m_tck = false;
    // PROGRAMN is pulled up until the cable drives it.
    bool m_programnHigh = true;
};

SimEzUsbBus::SimEzUsbBus(std::shared_ptr<SimBoard> board) : m_board(std::move(board)) {}

int SimEzUsbBus::List(std::vector<io::CableEntry>& cables, std::string&)
{
    cables.clear();
    // No board or an unplugged one is an empty list with success, not an error.
    if (!m_board || !m_board->Plugged())
        return io::kIoOk;
    for (int i = 0; i < m_count; ++i) {
        io::CableEntry e;
        char path[96];
        std::snprintf(path, sizeof path, "\\\\?\\sim#vid_04b4&pid_8613#%d#{36fc9e60-c465-11cf-8056-444553540000}", i);
        e.path = path;
        e.vendor = 0x04B4;
        e.product = 0x8613;
        e.controller = m_controller;
        e.key = std::to_string(i);
        cables.push_back(std::move(e));
    }
    return io::kIoOk;
}

// The entry serves only the text of a refusal; whichever one is given, the cable opened works on
// the same board. Absence is tested before denial, so an unplugged board reports absent even while
// access is denied.
std::unique_ptr<io::EzUsbCableIo> SimEzUsbBus::Open(const io::CableEntry& cable, int& result, std::string& error)
{
    if (!m_board || !m_board->Plugged()) {
        result = io::kIoAbsent;
        error = "The simulated EZ-USB cable is not attached.";
        return nullptr;
    }
    if (m_denied) {
        result = io::kIoDenied;
        error = platform::UsbAccessDeniedText(cable.vendor, cable.product);
        return nullptr;
    }
    result = io::kIoOk;
    return std::make_unique<SimEzUsbCable>(*this);
}

} // namespace sim
