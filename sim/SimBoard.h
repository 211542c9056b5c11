#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/PinResponder.h"
#include "sim/SimTapChain.h"

namespace sim {

class SimI2cBus;
class SimI2cFlash;

class SimSpiFlash;

// How a parallel download cable ties the port's lines to the board.
enum class CableWiring : uint8_t {
    Brenvok, // data D0 TDI, D1 TCK, D2 TMS, D3 PROG, D4 TRST, D5 cable enable,
             // D6 loop-back; status 0x08 Vcc, 0x10 DONE, 0x40 TDO
    Pelmor,  // data D0 TCK, D1 TDI, D2 TMS; control bit 0 TRST and bit 3
             // PROG, both inverted; status 0x80 TDO inverted, 0x08 Vcc
};

// The BRENVOK cable generations, told apart by how data bit 6 loops back
// to the status lines.
enum class CableGeneration : uint8_t { CB1, CB2, CB3, CB3A, CB3ABC };

const char* CableGenerationName(CableGeneration g); // "CB1" ... "CB3A/B/C"

struct CableConfig {
    CableWiring wiring = CableWiring::Brenvok;
    CableGeneration generation = CableGeneration::CB3ABC;
    bool trstWired = false;     // TRST reaches the chain (else it is pulled up)
    bool hasEcr = true;         // the port has an ECP extended control register
    // What answers at the ECR's address: the register itself, nothing (reads
    // 0xFF, writes lost: a port without ECP), or the control register again
    // (a card that decodes too few address lines).
    enum class EcrDecode : uint8_t { Ecr, Open, Control } ecrDecode = EcrDecode::Ecr;
    uint8_t ecr = 0x15;         // its value at power-up (mode bits 000: SPP)
    int fifoDepth = 16;         // bytes the ECP FIFO holds; 0: it never reports full
    uint8_t unpluggedStatus = 0x7F; // what the status lines read with no cable
};

// A simulated board: its JTAG chain, its power and DONE, and the cable that
// connects it to the PC.
class SimBoard {
public:
    SimBoard() = default;
    SimBoard(const SimBoard&) = delete;
    SimBoard& operator=(const SimBoard&) = delete;

    // Reads a board description (sim/README.md); null with an error text that
    // names the file and the fault when it does not read.
    static std::unique_ptr<SimBoard> Load(const std::string& path, std::string& error);
    static std::unique_ptr<SimBoard> Parse(const std::string& text, const std::string& origin,
                                           std::string& error);

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    SimTapChain& Chain() { return m_chain; }
    const SimTapChain& Chain() const { return m_chain; }
    CableConfig& Cable() { return m_cable; }
    const CableConfig& Cable() const { return m_cable; }

    bool Powered() const { return m_chain.Powered(); }
    void SetPowered(bool on) { m_chain.SetPowered(on); }
    bool Done() const { return m_done; }
    void SetDone(bool done) { m_done = done; }
    // A DONE line stuck at its level: neither PROG nor the part moves it.
    bool DoneStuck() const { return m_doneStuck; }
    void SetDoneStuck(bool stuck) { m_doneStuck = stuck; }
    // INITN low while PROGRAMN is held low, else high (the simulated EZ-USB
    // cable reads it); a fault holds it at one level.
    enum class InitnFault : uint8_t { None, StuckLow, StuckHigh };
    InitnFault GetInitnFault() const { return m_initnFault; }
    void SetInitnFault(InitnFault fault) { m_initnFault = fault; }
    bool Initn(bool programnHigh) const
    {
        return m_initnFault == InitnFault::None ? programnHigh : m_initnFault == InitnFault::StuckHigh;
    }
    // A socket wired for serial configuration: DONE follows the part
    // (high once it leaves programming mode holding a design, low after PROG
    // falls) and, when doneOnTdo, reaches the cable's TDO line wherever the
    // chain leaves that line floating.
    void SetDoneFrom(SimDevice& device);
    bool DoneOnTdo() const { return m_doneOnTdo; }
    void SetDoneOnTdo(bool wired) { m_doneOnTdo = wired; }
    // What the cable reads on its TDO line.
    bool TdoLine() const { return m_doneOnTdo && !m_chain.TdoDriven() ? m_done : m_chain.Tdo(); }
    // An unplugged cable: nothing reaches the board and the status lines float.
    bool Plugged() const { return m_plugged; }
    void SetPlugged(bool plugged) { m_plugged = plugged; }

    // What answers on the cable's lines in place of the TAP chain (null:
    // the chain); shared, so that a test keeps its handle on it.
    void SetResponder(std::shared_ptr<PinResponder> responder) { m_responder = std::move(responder); }
    PinResponder* Responder() const { return m_responder.get(); }

    // The board's state as JSON: each device's TAP state, instruction,
    // IDCODE, USERCODE, fuse rows (hexadecimal), address, security, busy flag
    // and counters.
    std::string DumpState() const;

    // A part on an I2C bus that the cable's lines carry in place of the TAP
    // chain (null: none); a USB cable in I2C mode drives the bus.
    const std::shared_ptr<SimI2cBus>& I2cBus() const { return m_i2cBus; }
    const std::shared_ptr<SimI2cFlash>& I2cFlash() const { return m_i2cFlash; }
    void SetI2cFlash(std::shared_ptr<SimI2cFlash> part);

    // SPI flashes behind the board's FPGAs (sim/SimFpgaFlash.h).
    std::vector<std::shared_ptr<SimSpiFlash>>& Flashes() { return m_flashes; }
    const std::vector<std::shared_ptr<SimSpiFlash>>& Flashes() const { return m_flashes; }

private:
    std::string m_name;
    SimTapChain m_chain;
    CableConfig m_cable;
    bool m_done = false;
    bool m_doneStuck = false;
    bool m_doneOnTdo = false;
    InitnFault m_initnFault = InitnFault::None;
    bool m_plugged = true;
    std::shared_ptr<PinResponder> m_responder;
    std::shared_ptr<SimI2cBus> m_i2cBus;
    std::shared_ptr<SimI2cFlash> m_i2cFlash;
    std::vector<std::shared_ptr<SimSpiFlash>> m_flashes;
};

} // namespace sim
