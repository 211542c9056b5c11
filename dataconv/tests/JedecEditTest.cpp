/*
 * Checks how CarryChanges moves the difference between two JEDEC texts into a third one. The case
 * table pairs a source, whose notes, blanks and line breaks must survive, with a before and an
 * after text, and the loop compares the result character for character. Two unusable sources at
 * the end must return false.
 */
#include <gtest/gtest.h>

#include <string>

#include "dataconv/jedec/JedecEdit.h"

namespace {

// Two files our writer made, before and after a change, carried into a
// file of another layout: only what differs between the two changes.
TEST(JedecEdit, OnlyTheFieldsThatChangedChangeInTheSource)
{
    // STX and ETX are strings of their own because a hex escape swallows the hex digits after it:
    // "\x02D" would be the single character 0x2D.
    const std::string stx = "\x02", etx = "\x03";
    struct Case {
        const char* name;
        std::string source, before, after, expected;
    };
    // The C values follow from taking eight fuses as a byte, first fuse as bit 0: 1100 0000 is
    // 0x03, and fuses 0 and 6 give 0x01 + 0x40 = 0x41.
    const Case cases[] = {
        {"a listed fuse changes in place, its C field follows",
         stx + "Design*\nNOTE kept*\nQF8*\nF0*\nL0 1000 0000*\nC0001*\n" + etx + "0000",
         stx + "*QF8*F0*L0 10000000*C0001*" + etx, stx + "*QF8*F0*L0 11000000*C0003*" + etx,
         stx + "Design*\nNOTE kept*\nQF8*\nF0*\nL0 1100 0000*\nC0003*\n" + etx + "0000"},
        {"a fuse left to F gets an L field of its own",
         stx + "D*\r\nQF8*\r\nF0*\r\nL0 1000*\r\nC0001*\r\n" + etx,
         stx + "*QF8*F0*L0 10000000*C0001*" + etx, stx + "*QF8*F0*L0 10000010*C0041*" + etx,
         stx + "D*\r\nQF8*\r\nF0*\r\nL0 1000*\r\nL6 1*\r\nC0041*\r\n" + etx},
        {"a security field the source lacks comes after QF",
         stx + "D*\nQF4*\nL0 1010*\n" + etx, stx + "*QF4*G0*F0*L0 1010*" + etx, stx + "*QF4*G1*F0*L0 1010*" + etx,
         stx + "D*\nQF4*\nG1*\nL0 1010*\n" + etx},
        {"a signature in another form is written in the new one",
         stx + "D*\nQF4*\nL0 1010*\nUH0F*\n" + etx, stx + "*QF4*L0 1010*U0000\n1111\n*" + etx,
         stx + "*QF4*L0 1010*U1111\n0000\n*" + etx, stx + "D*\nQF4*\nL0 1010*\nU11110000*\n" + etx},
        {"nothing changed: the source as it is", stx + "odd  layout*QF4* L0 1010 *" + etx + "ABCD",
         stx + "*QF4*L0 1010*U0*" + etx, stx + "*QF4*L0 1010*U0*" + etx,
         stx + "odd  layout*QF4* L0 1010 *" + etx + "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        ASSERT_TRUE(jedcodec::CarryChanges(c.source, c.before, c.after, out));
        EXPECT_EQ(out, c.expected);
    }
    // A source that is no JEDEC text is not edited.
    std::string out = "untouched";
    EXPECT_FALSE(jedcodec::CarryChanges("no fields", stx + "*QF4*" + etx, stx + "*QF4*G1*" + etx, out));
    // This L field runs into ETX without its closing star.
    EXPECT_FALSE(jedcodec::CarryChanges(stx + "D*QF4*L0 10" + etx, stx + "*QF4*" + etx, stx + "*QF4*G1*" + etx, out));
    EXPECT_EQ(out, "untouched");
}

} // namespace
