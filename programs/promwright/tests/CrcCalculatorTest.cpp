/*
 * Passes typed text to CalculateCrc, as hex or as ASCII binary, and checks either both CRC forms
 * and the message showing them or the exact warning of a refusal. Each case has its own recording
 * user interface and main window, so messages of one case cannot satisfy another.
 */
#include <gtest/gtest.h>

#include "programs/promwright/app/CrcCalculator.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"

namespace {

using Kind = promwright::PromwrightUi::Kind;

TEST(CrcCalculator, TheBitstreamsCrcOfTypedDataOrTheRefusal)
{
    struct Case {
        const char* name;
        const char* text;
        bool hex;
        // The flipped value is the CRC with its 16 bits in reverse order: 0x177F is 0001 0111 0111
        // 1111, which read backwards is 1111 1110 1110 1000, or 0xFEE8.
        unsigned crc, flipped; // when accepted
        const char* warning;   // when refused
    };
    const Case cases[] = {
        {"DigitsOneToNine", " 31 32 33 34 35 36 37 38 39\n", true, 0x177F, 0xFEE8, nullptr},
        {"UpperCaseHex", "3132333435363738 39", true, 0x177F, 0xFEE8, nullptr},
        {"BinaryIsTheSameBytes", "00110001 00110010 00110011 00110100 00110101 00110110 00110111 00111000 00111001",
         false, 0x177F, 0xFEE8, nullptr},
        {"ThreeDigits", "abc", true, 0, 0, "Hex data must be byte-bounded."},
        {"BeyondF", "0g", true, 0, 0, "'g' is not hex."},
        {"FourBits", "0001", false, 0, 0, "ASCII binary data must be byte-bounded."},
        {"NotBinary", "0102", false, 0, 0, "'2' is not ASCII binary."},
        {"OnlyBlanks", " \t\n ", true, 0, 0, "Please enter data to be calculated."},
    };
    for (const Case& c : cases) {
        promwright::RecordingUi ui;
        PromwrightMainWindow w(ui);
        unsigned crc = 0, flipped = 0;
        const bool ok = promwright::CalculateCrc(c.text, c.hex, crc, flipped);
        EXPECT_EQ(ok, c.warning == nullptr) << c.name;
        if (c.warning) {
            EXPECT_EQ(ui.Texts(Kind::Warning), c.warning) << c.name;
            continue;
        }
        EXPECT_EQ(crc, c.crc) << c.name;
        EXPECT_EQ(flipped, c.flipped) << c.name;
        EXPECT_TRUE(ui.Has(Kind::Information, "Calculated CRC:       0x177F\nFlipped CRC:          0xFEE8")) << c.name;
    }
    // The text is rewritten in place: blanks go and each group of four bits becomes one hex digit,
    // so "0001 0010" ends as "12".
    std::string bits = "0001 0010";
    EXPECT_TRUE(promwright::ValidateAsciiBinary(bits));
    EXPECT_EQ(bits, "12");
}

} // namespace
