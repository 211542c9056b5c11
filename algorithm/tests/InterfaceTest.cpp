/*
 * Checks how an Interface turns declaration text such as "TMS = LOW;" into pin entries and how it
 * keeps the protocol chosen by name. Each test builds its own Interface, feeds it strings and
 * reads the result back by position or by pin. The table-driven tests stream the input text into
 * the failure message, so a failing row can be told from the others.
 */
#include <gtest/gtest.h>

#include "algorithm/Interface.h"

TEST(InterfaceTest, DeclarationsGiveTheirPinAndLevel)
{
    struct Case {
        const char* declaration;
        ePinName pin;
        int level;
    };
    const Case cases[] = {
        {"TRST = HIGH;", PIN_TRST, HIGH},
        {"SDI = X;", PIN_TDI, DONTCARE},
        {"MODE=LOW;", PIN_TMS, LOW},
        {"TCK = high;", PIN_TCK, Interface::kLevelUnknown},   // levels are exact
        {"TDI = HIGH", PIN_TDI, Interface::kLevelUnknown},    // no ";"
        {"FOO = LOW;", PIN_NONE, LOW},
        {"QOREN = Z;", PIN_QOREN, Interface::kLevelZ},
        {"SDO = LOW ;", PIN_TDO, LOW},
        {"CABLE_EN = HIGH;", PIN_CABLE_EN, HIGH},
        {"HIGH;", PIN_NONE, Interface::kLevelUnknown},        // no "="
    };
    for (const Case& c : cases) {
        Interface pins;
        pins.AddPin(c.declaration);
        // Even a declaration that cannot be understood counts as one entry, so the count is 1 for
        // every row. ASSERT leaves the test when it is not, because the reads at position 0 below
        // rely on that entry.
        ASSERT_EQ(pins.GetPinCount(), 1) << c.declaration;
        EXPECT_EQ(pins.GetPinName(0), c.pin) << c.declaration;
        EXPECT_EQ(static_cast<int>(pins.GetPinState(0)), c.level) << c.declaration;
    }
}

TEST(InterfaceTest, PinsKeepDeclarationOrderAndDuplicates)
{
    Interface pins;
    pins.AddPin("TMS = LOW;");
    // Null and empty text add no entry, so the three real declarations stand at positions 0, 1 and
    // 2.
    pins.AddPin(nullptr);
    pins.AddPin("");
    pins.AddPin("TMS = HIGH;");
    pins.AddPin("TRST = X;");
    ASSERT_EQ(pins.GetPinCount(), 3);
    EXPECT_EQ(pins.GetPinState(PIN_TMS), LOW);   // the first entry for the pin
    EXPECT_EQ(pins.GetPinState(1), HIGH);
    EXPECT_EQ(pins.GetPinState(PIN_TCK), DONTCARE);   // not declared
    EXPECT_EQ(pins.GetPinName(7), PIN_NONE);          // out of range
    pins.Initialize();
    EXPECT_EQ(pins.GetPinCount(), 0);
}

TEST(InterfaceTest, ProtocolNamesAreExact)
{
    Interface pins;
    EXPECT_EQ(pins.GetProtocol(), JTAG_1149_1);
    pins.SetProtocol("BrenvokZEV");
    EXPECT_EQ(pins.GetProtocol(), ISP_PROTOCOL);
    pins.SetProtocol("jtag_1149.1");   // not a protocol name: nothing changes
    EXPECT_EQ(pins.GetProtocol(), ISP_PROTOCOL);
    pins.SetProtocol(nullptr);
    EXPECT_EQ(pins.GetProtocol(), ISP_PROTOCOL);
    pins.SetProtocol("JTAG_1149.1");
    EXPECT_EQ(pins.GetProtocol(), JTAG_1149_1);
    // Moves away from the default protocol first; otherwise the check after Initialize could not
    // tell a reset from a value that was never changed.
    pins.SetProtocol("BrenvokZEV");
    pins.Initialize();
    EXPECT_EQ(pins.GetProtocol(), JTAG_1149_1);
}

TEST(InterfaceTest, PinNamesMapCaseSensitively)
{
    struct Case {
        const char* name;
        ePinName pin;
    };
    const Case cases[] = {
        {"TDI", PIN_TDI}, {"SDI", PIN_TDI}, {"TDO", PIN_TDO}, {"SDO", PIN_TDO}, {"TRST", PIN_TRST},
        {"TMS", PIN_TMS}, {"MODE", PIN_TMS}, {"TCK", PIN_TCK}, {"QOREN", PIN_QOREN},
        {"CABLE_EN", PIN_CABLE_EN}, {"tck", PIN_NONE}, {"", PIN_NONE}, {nullptr, PIN_NONE},
    };
    // Streaming a null const char* is undefined behaviour, hence the substitute text for the null
    // row.
    for (const Case& c : cases)
        EXPECT_EQ(Interface::GetEnumeratedPinName(c.name), c.pin) << (c.name ? c.name : "(null)");
}
