#pragma once

namespace sim {

// Something on the cable's JTAG lines in place of the TAP chain: the older
// in-system-programming chain, the Kestrad unit. The lines keep their JTAG
// names on the port (TMS is MODE, TDI is SDI, TDO is SDO, TCK is SCLK).
class PinResponder {
public:
    virtual ~PinResponder() = default;

    // A rising clock edge with the mode and data lines as they stand.
    virtual void Rising(bool mode, bool sdi) = 0;
    virtual void Falling() {}
    // The data-out line as the host samples it now.
    virtual bool Sdo() = 0;
    // The levels of the PROG/QOREN and TRST lines, after every port write.
    virtual void Controls(bool prog, bool trst) { (void)prog, (void)trst; }
    // True while the lines go through to the TAP chain behind it (a unit
    // between its own exchanges); the chain then answers TDO.
    virtual bool PassesToChain() const { return false; }
    // Whether the chain behind it has its supply.
    virtual bool PowersChain() const { return true; }
};

} // namespace sim
