// The checks of an application-specific BSDL file for an FPGA loader's
// device: the generator's header and version, and the IDCODE.
#include <gtest/gtest.h>

#include <bitset>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/dialogs/flash/AppBsdlCheck.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using namespace dialogs;

// A file as the generator writes it, of generator version major.minor,
// with an IDCODE_REGISTER of those bits (none: no attribute).
std::string AppBsdl(int major, const std::string& idcode, int headerLines = 5)
{
    // The third line carries the mark and the fifth the version, so a cut after four lines keeps
    // the mark but loses the version, and a cut after two loses both.
    const std::string lines[] = {
        "-- " + std::string(68, '*'),
        "-- * sl10 with its loader I/O                                          *",
        "-- *   Application Specific BSDL File                                 *",
        "-- *                                                                  *",
        "-- * Created by qorAppBSDL Version " + std::to_string(major) + ".4" + std::string(32, ' ') + "*",
    };
    std::string text;
    // The bound of 5 keeps the index inside the array when a caller asks for more lines.
    for (int i = 0; i < headerLines && i < 5; ++i)
        text += lines[i] + "\r\n";
    if (headerLines < 5)
        return text;
    text += "entity SL10 is\r\n  generic (PHYSICAL_PIN_MAP : string := \"SIM10\");\r\n";
    // The bits are split into two quoted pieces joined by &, so a reader has to put them together
    // again. A text that is not empty needs at least four bits, because substr(4) throws on a
    // shorter one.
    if (!idcode.empty())
        text += "  attribute IDCODE_REGISTER of SL10 : entity is\r\n    \"" + idcode.substr(0, 4) + "\" &\r\n    \"" +
                idcode.substr(4) + "\";\r\n";
    return text + "end SL10;\r\n";
}

// The lowest count bits of value, highest first: 28 bits of 0x0BCDEF12 drop the four leading zeros
// and leave seven hexadecimal digits. The count must lie between 0 and 32; a larger one wraps the
// offset and substr throws.
std::string Bits(std::uint32_t value, int count)
{
    return std::bitset<32>(value).to_string().substr(32 - static_cast<std::size_t>(count));
}

struct AppBsdlFixture : ::testing::Test {
    std::string File(const std::string& text)
    {
        // The counter gives each file its own name, so a test can write several without
        // overwriting an earlier one.
        const std::string path = shell.folder.File("app" + std::to_string(++n) + ".bsd");
        shelltest::WriteText(path, text);
        return path;
    }
    std::string LastBox() const
    {
        const std::vector<std::string> b = shell.ui.Texts("box");
        return b.empty() ? "" : b.back();
    }
    // A record of a family of its own, with that ID and mask.
    DeviceInfo& Device(std::uint32_t id, std::uint32_t mask)
    {
        DeviceInfo* d = family->NewDevice();
        d->SetjtagDeviceID(id);
        d->SetDeviceIDMask(mask);
        return *d;
    }
    DeviceList list;
    // Must stay below list: members are initialised in the order declared, and this one is made
    // from it.
    FamilyList* family = list.NewFamily();
    shelltest::TestShell shell;
    int n = 0;
};

// Digits are grouped from the right, so a leftover group at the front makes a digit of its own: 30
// bits still give eight digits, 28 give seven. In "x0011" the lone x counts as zero and 0011 gives
// 3, hence "03".
TEST(AppBsdlIdcode, DigitsFollowTheBitCount)
{
    EXPECT_EQ(IdcodeDigits(Bits(0x4D2A0EFB, 32)), "4D2A0EFB");
    EXPECT_EQ(IdcodeDigits(Bits(0x0D2A0EFB, 30)), "0D2A0EFB");
    EXPECT_EQ(IdcodeDigits(Bits(0x0BCDEF12, 28)), "BCDEF12");
    EXPECT_EQ(IdcodeDigits("1"), "1");
    EXPECT_EQ(IdcodeDigits("x0011"), "03");
}

TEST_F(AppBsdlFixture, TheHeaderNamesTheGeneratorAndItsVersion)
{
    struct Case {
        int major, lines;
        AppBsdlHeader header;
        // A null message checks the header kind alone and skips the full file check.
        const char* message; // "" accepted
    };
    const Case cases[] = {
        {1, 5, AppBsdlHeader::Older,
         "An old Application Specific BSDL file was selected.\r\nPlease regenerate the Application Specific BSDL "
         "file.\r\n"},
        {2, 5, AppBsdlHeader::Current, ""},
        {3, 5, AppBsdlHeader::Newer,
         "A newer Application Specific BSDL file was selected.\r\nPlease update your Tarkon System Software.\r\n"},
        // Three or four lines: no version, so an old file; fewer: no mark.
        {2, 4, AppBsdlHeader::Older, nullptr},
        {2, 2, AppBsdlHeader::NotApplicationSpecific,
         "No Application Specific I/O's found.\r\nPlease Generate the Application Specific BSDL file.\r\n"},
    };
    // Has the same ID as the files written below, so the header alone decides each result.
    const DeviceInfo& sl10 = Device(0x4D2A0EFB, 0xFFFFFFFF);
    for (const Case& c : cases) {
        const std::string path = File(AppBsdl(c.major, Bits(0x4D2A0EFB, 32), c.lines));
        EXPECT_EQ(ReadAppBsdlHeader(path), c.header) << c.major << "/" << c.lines;
        if (!c.message)
            continue;
        // Boxes pile up over the loop, so an accepted file is shown to be silent by an unchanged
        // count, not by an empty list.
        const std::size_t before = shell.ui.Texts("box").size();
        EXPECT_EQ(CheckAppBsdlFile(shell.context, path, sl10, true), *c.message ? -1 : 0);
        if (*c.message)
            EXPECT_EQ(LastBox(), c.message);
        else
            EXPECT_EQ(shell.ui.Texts("box").size(), before);
    }
    // A file without the mark on its third line.
    EXPECT_EQ(ReadAppBsdlHeader(File("-- a\r\n-- b\r\n-- plain BSDL\r\n-- d\r\n-- e\r\n")),
              AppBsdlHeader::NotApplicationSpecific);
}

// With mask 0x0FFFFFFF, 0x5D2A0EFB and 0x4D2A0EFB both reduce to 0x0D2A0EFB and match. A mask of
// zero does not make every ID equal: the digits are then compared as they stand, so "BCDEF12"
// fails against "0BCDEF12" although the values are the same.
TEST_F(AppBsdlFixture, TheIdcodeIsComparedUnderTheDevicesMask)
{
    struct Case {
        const char* name;
        std::uint32_t value;
        int bits;
        std::uint32_t id, mask;
        const char* message; // "" accepted
    };
    const Case cases[] = {
        {"32 bits", 0x4D2A0EFB, 32, 0x4D2A0EFB, 0xFFFFFFFF, ""},
        {"32 bits, other device", 0x4D2A0EFB, 32, 0x4D2A0EFA, 0xFFFFFFFF,
         "The BSDL file is not valid for selected device.\r\nDevice ID Expected:0x4D2A0EFA in File:0x4D2A0EFB\r\n"},
        {"32 bits, version masked", 0x5D2A0EFB, 32, 0x4D2A0EFB, 0x0FFFFFFF, ""},
        {"30 bits", 0x0D2A0EFB, 30, 0x0D2A0EFB, 0, ""},
        // Seven digits equal the expected text only after the masked rewrite.
        {"28 bits, masked", 0x0BCDEF12, 28, 0x0BCDEF12, 0xFFFFFFFF, ""},
        {"28 bits, no mask", 0x0BCDEF12, 28, 0x0BCDEF12, 0,
         "The BSDL file is not valid for selected device.\r\nDevice ID Expected:0x0BCDEF12 in File:0xBCDEF12\r\n"},
    };
    for (const Case& c : cases) {
        const std::string path = File(AppBsdl(2, Bits(c.value, c.bits)));
        const std::size_t before = shell.ui.Texts("box").size();
        // Each case gets a fresh record, so no ID or mask carries over from the case before.
        EXPECT_EQ(CheckAppBsdlFile(shell.context, path, Device(c.id, c.mask), true), *c.message ? -1 : 0) << c.name;
        if (*c.message)
            EXPECT_EQ(LastBox(), c.message) << c.name;
        else
            EXPECT_EQ(shell.ui.Texts("box").size(), before) << c.name << ": " << LastBox();
    }
    // No IDCODE: nothing to compare.
    EXPECT_EQ(CheckAppBsdlFile(shell.context, File(AppBsdl(2, "")), Device(1, 0xFFFFFFFF), true), 0);
}

TEST_F(AppBsdlFixture, QuietChecksTellOnlyAnUnreadableFile)
{
    const DeviceInfo& other = Device(0x12345678, 0xFFFFFFFF);
    // The header is current here, so the refusal comes from the differing IDCODE; the next file is
    // refused for its old version.
    EXPECT_EQ(CheckAppBsdlFile(shell.context, File(AppBsdl(2, Bits(0x4D2A0EFB, 32))), other, false), -1);
    EXPECT_EQ(CheckAppBsdlFile(shell.context, File(AppBsdl(1, "")), other, false), -1);
    // Has to come before the missing file is tried, since that check does open a box even with
    // reporting off.
    EXPECT_TRUE(shell.ui.Texts("box").empty());
    EXPECT_EQ(CheckAppBsdlFile(shell.context, shell.folder.File("missing.bsd"), other, false), -1);
    EXPECT_EQ(LastBox(), "Invalid BSDL File");
}

} // namespace
