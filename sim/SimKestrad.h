#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cable/ports/IoSpace.h"
#include "sim/PinResponder.h"

namespace sim {

// The Kestrad desktop programmer on the download cable, answering in the
// older in-system-programming protocol. Seven or more clocks with MODE high
// and SDI low followed by one with MODE low are an entry; what the mode line
// does on the clocks after it says what the host wants:
//   PROG low, TRST high (identification): MODE low, high, low, low, then the
//     32-bit identification comes out on SDO, one bit per clock;
//   PROG and TRST high (commands): MODE low, low starts a command, whose
//     eight bits end with two clocks of MODE high, and its echo comes out
//     from the next clock on; MODE low, high, low brings the unit's answer.
// Texts are "0"/"1" characters, the first character the last bit out.
class SimKestrad final : public PinResponder {
public:
    explicit SimKestrad(std::string identification);

    void Rising(bool mode, bool sdi) override;
    bool Sdo() override;
    void Controls(bool prog, bool trst) override;

    // The 8-character answer to ReadKestrad ("00000000" at first).
    void SetAnswer(const std::string& text) { m_answer = text; }
    // The echo of every command comes back with bit `bit` inverted.
    void SetEchoFault(int bit) { m_echoFault = bit; }
    // SDO while nothing is shifted out: each reading takes the next level
    // (the last one stays); empty: high.
    void SetLine(std::vector<bool> levels) { m_line = std::move(levels); }

    // The commands received, as their 8-character texts.
    const std::vector<std::string>& Commands() const { return m_commands; }
    // TRST low: the unit listens to nothing and the chain gets the lines,
    // unless a part handler drives the data-out line (SetLine).
    bool PassesToChain() const override { return !m_trst && m_line.empty(); }
    // The target supply: the last setting's supply character '1' with the
    // switch line (PROG) low. A serial socket takes that line as its part's
    // PROGRAMN: the setting alone holds the supply.
    bool PowersChain() const override
    {
        return (m_serialSocket || !m_prog) && !m_commands.empty() && m_commands.back()[0] == '1';
    }
    void SetSerialSocket(bool serial) { m_serialSocket = serial; }
    bool Prog() const { return m_prog; }
    bool Trst() const { return m_trst; }

private:
    void Entry();
    void Emit(const std::string& text, int faultBit);

    std::string m_identification;
    std::string m_answer = "00000000";
    int m_echoFault = -1;
    bool m_prog = false;
    bool m_trst = false;
    bool m_serialSocket = false;
    int m_highRun = 0;
    bool m_entered = false;
    bool m_receiving = false;
    bool m_echoDue = false;
    std::vector<bool> m_modes;
    std::vector<bool> m_data;
    std::vector<bool> m_out;
    size_t m_outIndex = 0;
    bool m_outActive = false;
    std::vector<bool> m_line;
    size_t m_lineIndex = 0;
    std::vector<std::string> m_commands;
};

// The Kestrad unit's handshake pair (status 0x226, command 0x22D) as LptGate
// reaches it (platform::LptGateSetIoSpace).
class SimHandshakePort final : public platform::IoSpace {
public:
    std::string Name() const override { return "simulated handshake port"; }
    bool Covers(unsigned short address) const override;
    int Read(unsigned short address) override;
    int Write(unsigned short address, uint8_t value) override;

    void SetStatus(uint8_t status) { m_status = status; }
    // Status bit 0x40 clears after this many command writes (0: never).
    void ClearBusyAfter(int writes) { m_busyWrites = writes; }
    const std::vector<uint8_t>& CommandWrites() const { return m_commands; }
    uint64_t StatusReads() const { return m_reads; }

private:
    uint8_t m_status = 0x40;
    int m_busyWrites = 0;
    std::vector<uint8_t> m_commands;
    uint64_t m_reads = 0;
};

} // namespace sim
