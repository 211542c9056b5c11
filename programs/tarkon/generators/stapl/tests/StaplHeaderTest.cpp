// The opening text of generated STAPL files: exact lines for a fixed clock,
// and data file comments that stay comments whatever they hold.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include "algorithm/runner/StaplHeader.h"

namespace {

// The expected texts hold the clock in UTC, so the time zone is pinned before each test; otherwise
// the machine's own zone would shift the hours and perhaps the day.
class StaplHeader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // 2026-03-04 05:06:07 UTC
    const std::time_t kWhen = 1772600767;
};

TEST_F(StaplHeader, BannerAndNotesForAFixedClock)
{
    // The day is padded with a blank in the banner ("Mar  4"), while the DATE note below pads with
    // zeros ("2026/03/04").
    EXPECT_EQ(staplheader::Banner("/out/x.stp", kWhen),
              "' Brenvok\n' STAPL File Format (.stp) File.\n' User information:\n' File name: /out/x.stp\n"
              "' CREATION DATE: Wed Mar  4 05:06:07 2026\n");
    EXPECT_EQ(staplheader::FileNotes(kWhen, "Tarkon System Version 18.0.2"),
              "NOTE \"DATE\" \"2026/03/04\";\nNOTE \"CREATOR\" \"Tarkon System Version 18.0.2\";\n"
              "NOTE \"STAPL_VERSION\" \"JESD00-A\";\nNOTE \"ALG_VERSION\" \"1\";\nNOTE \"STACK_DEPTH\" \"2\";\n");
}

TEST_F(StaplHeader, DeviceNotesCarryWhatTheDeviceHolds)
{
    staplheader::DeviceNotes full;
    full.target = 3;
    full.name = "sf256";
    // The "0x" is the mark of a usable code and is cut off: "0x12AB34CD" is noted as "12AB34CD".
    full.usercode = staplheader::UsercodeNote("0x12AB34CD");
    full.hasChecksum = true;
    full.checksum = staplheader::ChecksumNote("0x1F2E");
    // The IDCODE is held as a number, not as text, and comes out as upper-case hex digits without
    // a prefix.
    full.idcode = 0x3C7E2EFB;
    EXPECT_EQ(staplheader::DeviceNoteGroup(full),
              "NOTE \"MAX_FREQ\" \"25000000\"; '25MHz\nNOTE \"TARGET\" \"3\";\nNOTE \"DEVICE\" \"sf256\";\n"
              "NOTE \"USERCODE\" \"12AB34CD\";\nNOTE \"CHECKSUM\" \"1F2E\";\nNOTE \"IDCODE\" \"3C7E2EFB\";\n\n");
    // The flag changes the order and nothing else: IDCODE moves ahead of USERCODE and CHECKSUM.
    full.idcodeFirst = true; // as turbo files give them
    EXPECT_EQ(staplheader::DeviceNoteGroup(full),
              "NOTE \"MAX_FREQ\" \"25000000\"; '25MHz\nNOTE \"TARGET\" \"3\";\nNOTE \"DEVICE\" \"sf256\";\n"
              "NOTE \"IDCODE\" \"3C7E2EFB\";\nNOTE \"USERCODE\" \"12AB34CD\";\nNOTE \"CHECKSUM\" \"1F2E\";\n\n");

    staplheader::DeviceNotes bare;
    // The target is left unset here, and the note then reads "1".
    bare.name = "sb24";
    bare.usercode = staplheader::UsercodeNote("12AB34CD"); // no "0x": no note
    bare.hasChecksum = true; // an empty checksum: no note
    bare.idcode = 0x1A5C0EFB;
    EXPECT_EQ(staplheader::DeviceNoteGroup(bare), "NOTE \"MAX_FREQ\" \"25000000\"; '25MHz\nNOTE \"TARGET\" \"1\";\n"
                                                  "NOTE \"DEVICE\" \"sb24\";\nNOTE \"IDCODE\" \"1A5C0EFB\";\n\n");
}

TEST_F(StaplHeader, CommentLinesStayCommentsWhateverTheCommentHolds)
{
    struct Case {
        const char* comment;
        const char* lines;
    };
    // Each line is trimmed, blank lines are dropped, and the rest get "' " in front. One empty
    // line closes a group that has any text, while a comment of blanks gives nothing, not even
    // that empty line. An apostrophe already there is kept behind the new one, as in "' ' third".
    const Case cases[] = {
        {"", ""},
        {" \t\r\n ", ""},
        {"one line", "' one line\n\n"},
        {"  first  \r\n\r\n second\n' third ", "' first\n' second\n' ' third\n\n"},
        // An apostrophe inside a word, or a text that reads as statements.
        {"don't stop", "' don't stop\n\n"},
        {"x\nACTION P = Q;\nCRC 0000;", "' x\n' ACTION P = Q;\n' CRC 0000;\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        const std::string lines = staplheader::CommentLines(c.comment);
        EXPECT_EQ(lines, c.lines);
        // This second check does not lean on the expected texts above: a line without the leading
        // "' " would be read by a player as a statement. The rfind from position 0 asks whether
        // the line starts with the mark.
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);)
            EXPECT_TRUE(line.empty() || line.rfind("' ", 0) == 0) << line;
    }
}

} // namespace
