#pragma once

#include <vector>

#include "base/BObject.h"
#include "cable/CableLink.h"
#include "cable/eSignal.h"

// The programming interface an algorithm file declares: its protocol and the
// cable pins with the level each must have before the algorithm runs, in
// declaration order.
class Interface : public BObject {
public:
    // Levels of a pin entry beyond those of eSignal.
    enum : int {
        kLevelZ = 3,         // "Z"
        kLevelUnknown = 9,   // none of "LOW", "HIGH", "X", "Z"
    };

    Interface() = default;
    ~Interface() override;

    // Drops the pins and sets the protocol back to JTAG.
    void Initialize();
    // "BrenvokZEV" selects the older protocol, "JTAG_1149.1" JTAG; any other
    // text (null too) leaves the protocol as it is.
    void SetProtocol(const char* name);
    eInterfaceProtocols GetProtocol() const { return m_protocol; }

    // Appends the pin of one declaration "name = level;". The level is
    // HIGH, LOW, X or Z; anything else, or a level without its ";", is kept
    // as kLevelUnknown. A null or empty text adds nothing.
    void AddPin(const char* declaration);

    // The pin of a name (exact case): TDI/SDI, TDO/SDO, TRST, TMS/MODE, TCK,
    // QOREN, CABLE_EN; PIN_NONE for any other text.
    static ePinName GetEnumeratedPinName(const char* name);

    int GetPinCount() const { return static_cast<int>(m_pins.size()); }
    // Entry index (0 to count - 1); DONTCARE and PIN_NONE outside.
    eSignal GetPinState(int index) const;
    ePinName GetPinName(int index) const;
    // The level of the first entry for the pin; DONTCARE when none.
    eSignal GetPinState(ePinName pin) const;

private:
    struct Pin {
        int level = kLevelUnknown;
        ePinName name = PIN_NONE;
    };

    std::vector<Pin> m_pins;
    eInterfaceProtocols m_protocol = JTAG_1149_1;
};
