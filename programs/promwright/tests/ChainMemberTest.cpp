#include <gtest/gtest.h>

#include <string>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/generators/VectorPreparation.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using Kind = promwright::PromwrightUi::Kind;

void WriteText(const std::string& path, const std::string& text)
{
    prwtest::WriteBytes(path, prwtest::Bytes(text.begin(), text.end()));
}

} // namespace

// A "JTAG-SVF" member holds its instruction length in its SVF file; the
// IEEE 1532 and custom families and every other device keep their own.
TEST(ChainMember, AnSvfMemberTakesItsInstructionLengthFromItsFile)
{
    prwtest::Scratch dir;
    const std::string svf = dir.File("member.svf");
    WriteText(svf, "! a member\nSIR 6 TDI (3F);\n");
    struct Case {
        const char* name;
        const char* family; // null: the database's
        int expected;
    } cases[] = {
        {"JTAG-SVF", nullptr, 6},
        {"JTAG-SVF", "IEEE 1532", 3},
        {"JTAG-SVF", "Custom", 3},
        {"JTAG-NOP", nullptr, 3},
    };
    for (const Case& c : cases) {
        promwright::RecordingUi ui;
        PromwrightMainWindow window{ui};
        DeviceInfo device{&prwtest::Device("JTAG-SVF")};
        device.SetName(c.name);
        device.SetIRLength(3);
        if (c.family)
            device.SetFamily(c.family);
        EXPECT_EQ(promwright::MemberInstructionLength(device, svf), c.expected) << c.name << " " << (c.family ? c.family : "");
        EXPECT_TRUE(ui.messages.empty()) << ui.Texts(Kind::Error);
    }
}

// Without a readable length the run cannot hold the member in bypass: it
// fails, naming the file.
TEST(ChainMember, AnSvfMemberWithoutALengthFailsNamingItsFile)
{
    prwtest::Scratch dir;
    const std::string noSir = dir.File("nosir.svf");
    WriteText(noSir, "SDR 8 TDI (00);\n");
    const std::string zero = dir.File("zero.svf");
    WriteText(zero, "SIR 0;\n");
    for (const std::string& file : {noSir, zero, dir.File("absent.svf")}) {
        promwright::RecordingUi ui;
        PromwrightMainWindow window{ui};
        DeviceInfo device{&prwtest::Device("JTAG-SVF")};
        EXPECT_EQ(promwright::MemberInstructionLength(device, file), -1) << file;
        EXPECT_TRUE(ui.Has(Kind::Error, "Failed to read instruction length in file " + file + "."))
            << ui.Texts(Kind::Error);
    }
}

// The boundary-scan preload of a composed algorithm: one hex digit per four
// cells (a remainder takes one more), all "F" when the family's first
// boundary-scan control defaults to 1, else "0"; nothing without cells.
TEST(ChainMember, TheBoundaryScanVectorHasADigitPerFourCells)
{
    DeviceList db;
    FamilyList& family = *db.NewFamily();
    DeviceInfo& device = *family.NewDevice();
    EXPECT_EQ(promwright::BoundaryScanVector(device), "");
    device.SetBSCANLength(10);
    EXPECT_EQ(promwright::BoundaryScanVector(device), "0x000") << "a family without a control: zeros";
    family.GetListBScanControl().push_back(CBScanControl{});
    EXPECT_EQ(promwright::BoundaryScanVector(device), "0xFFF");
    device.SetBSCANLength(8);
    EXPECT_EQ(promwright::BoundaryScanVector(device), "0xFF");
    family.GetListBScanControl().front().DefaultValue = 0;
    EXPECT_EQ(promwright::BoundaryScanVector(device), "0x00");
}
