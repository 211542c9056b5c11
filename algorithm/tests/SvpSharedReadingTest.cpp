/*
 * Checks that the devices of a JTAG chain can be served by one parsed reading in place of a parse
 * for each. Compose writes a device's own file from a template and also returns a marked
 * composition, which SvpSharedReading::For turns into a reader or refuses with a null pointer.
 * Where a reader comes back, its statement tree is flattened by Statements and must equal the list
 * that ReadOwn gets from the device's own file. Compose therefore has to run before ReadOwn for
 * the same name. The fixture's directory, database and single device are shared by these helpers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AlgorithmTestUtil.h"
#include "algorithm/SvpReader.h"
#include "algorithm/SvpSharedReading.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"

using namespace algotest;

namespace {

// The frame of one device of a chain, as the builder gives it.
struct Frame {
    int hdr = 0, hir = 0, tdr = 0, tir = 0;
    std::string hdrBits, hirBits, tdrBits, tirBits;
};

class SvpSharedReadingTest : public ::testing::Test {
protected:
    SvpSharedReadingTest() : dir("shared")
    {
        FamilyList* family = db.NewFamily();
        family->SetName("SimFuse");
        device = family->NewDevice();
        device->SetCodeName("sf256");
        device->SetFamily("SimFuse");
        device->SetComm("JTAG");
        device->SetIRLength(8);
        device->SetDataLength(32);
        device->SetAddressLength(8);
        device->SetIDLength(32);
        device->SetjtagDeviceID(0x3C7E2EFB);
        device->SetDeviceIDMask(0xFFFFFFFF);
        device->SetPhysicalUESLength(32);
        device->SetFuseNumber(256);
    }

    // Composes the template for the device at `name` in the chain: the file
    // written and its marked form.
    SvpMarkedComposition Compose(const std::string& templ, const Frame& f, const std::string& name)
    {
        // The steps are checked with EXPECT and not ASSERT because gtest's ASSERT macros return
        // without a value, which a function with a result does not allow. After a failed step the
        // function still goes on and returns a composition.
        SvpReader writer;
        EXPECT_GE(writer.InitSVPFile(device, dir.File(name).c_str(), kDataDir.c_str(), "WRITE", f.hdr,
                                     f.hdrBits.c_str(), f.hir, f.hirBits.c_str(), f.tdr, f.tdrBits.c_str(), f.tir,
                                     f.tirBits.c_str(), "JTAG", "", "PRELOAD", nullptr, nullptr, "", "", nullptr,
                                     nullptr),
                  0);
        EXPECT_EQ(writer.Write(templ.c_str()), 0);
        return writer.TakeMarkedComposition();
    }

    // Every statement of a tree, in order, with its opcode.
    static void Statements(const SVPFileStructure* node, std::vector<std::string>& out)
    {
        // The walk lists a statement before its children, and the node passed in is not listed
        // itself. A statement without text gives the opcode and an empty string, so building the
        // entry never touches a null pointer.
        for (int i = 0; i < node->GetChildNumber(); ++i) {
            const SVPFileStructure* child = node->GetSubFileStructure(i);
            const char* text = child->GetInstruction();
            out.push_back(std::to_string(child->GetInstructionOpcode()) + " " + (text != nullptr ? text : ""));
            Statements(child, out);
        }
    }

    // Gives the expected side of a comparison. The file must already have been written to dir by
    // Compose under the same name.
    std::vector<std::string> ReadOwn(const std::string& name)
    {
        SvpReader reader;
        reader.SetOwnScript(true);
        EXPECT_GE(reader.InitSVPFile(nullptr, dir.File(name).c_str(), kDataDir.c_str(), "READ"), 0);
        EXPECT_EQ(reader.Read(), 0);
        std::vector<std::string> out;
        if (reader.GetSVPFileStructure() != nullptr)
            Statements(reader.GetSVPFileStructure(), out);
        return out;
    }

    TempDir dir;
    DeviceList db;
    // Made through db, which lives as long as the fixture; nothing here deletes it.
    DeviceInfo* device = nullptr;
};

const std::string kTemplate = kAlgorithmDir + "/SimFuse.tpl";

} // namespace

// The chain's first, a middle, its last and a lone device: each runs the one
// reading with the statements its own file would have given.
TEST_F(SvpSharedReadingTest, EveryDeviceOfAChainRunsOneReadingWithItsOwnStatements)
{
    // Each row gives the lengths hdr, hir, tdr and tir, then the bits in the same order, one
    // character a bit: 2 goes with "00" and 16 with sixteen ones. The last row has the lengths of
    // the second but other bits, so a reading that followed only the lengths would fail here.
    const std::vector<Frame> frames = {
        {2, 16, 0, 0, "00", "1111111111111111", "", ""},
        {1, 8, 1, 8, "0", "11111111", "0", "11111111"},
        {0, 0, 2, 16, "", "", "00", "1111111111111111"},
        {0, 0, 0, 0, "", "", "", ""},
        {1, 8, 1, 8, "0", "10101010", "0", "01010101"},
    };
    // One object serves the whole loop, since reuse from one device to the next is what is tested.
    SvpSharedReading shared;
    std::shared_ptr<SvpReader> first;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string name = "sf256" + std::to_string(i) + ".svp";
        const SvpMarkedComposition composition = Compose(kTemplate, frames[i], name);
        ASSERT_FALSE(composition.text.empty());
        const std::shared_ptr<SvpReader> reading = shared.For(composition, dir.File("shared.svp"), kDataDir.c_str());
        ASSERT_NE(reading, nullptr);
        // Holding the first reader keeps its address taken, so an equal pointer later really means
        // the same reader and not a new one at a freed address.
        if (i == 0)
            first = reading;
        EXPECT_EQ(reading, first) << "read again";
        std::vector<std::string> statements;
        // The list is taken before the next call of For, because the same reader gives other
        // statements once it serves the next device.
        Statements(reading->GetSVPFileStructure(), statements);
        EXPECT_EQ(statements, ReadOwn(name));
    }
    // For is handed this path in each pass, yet no file may remain there.
    EXPECT_FALSE(fs::exists(dir.File("shared.svp")));
}

// Where a mark could not stand in exactly for its value, or is read where no
// statement holds it, there is no shared reading: the device's own file is
// read.
TEST_F(SvpSharedReadingTest, AFrameThatCannotBeMarkedExactlyHasNoSharedReading)
{
    const std::string original = ReadFile(kTemplate);
    // Each call edits a fresh copy of the template, so the cases do not build on each other. If
    // the text is not found, the check reports it and replace then throws std::out_of_range.
    const auto changed = [&](const std::string& from, const std::string& to) {
        std::string text = original;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        bool marked; // a marked form is composed
    };
    // The first two cases are refused while composing, which leaves the marked text empty. The
    // last two are composed, and it is For that has to refuse them.
    const std::vector<Case> cases = {
        // A length of 0 would drop the statement after it on the line.
        {"statement after", changed("TDI (HDR_PATTERN);", "TDI (HDR_PATTERN); STATE IDLE;"), false},
        {"the marks' own form", changed("function fnInit {", "function fnInit { // @@0@@"), false},
        {"a mark in a comment", changed("file SaveFile = \"FILE_SAVE\";", "// at FILE_SAVE\nfile SaveFile = \"x\";"),
         true},
        {"a mark in a scan", changed("SIR 8 TDI (0x01);", "SIR HIR_LENGTH TDI (0x01);"), true},
    };
    Frame frame{1, 8, 1, 8, "0", "11111111", "0", "11111111"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string templ = dir.File("changed.tpl");
        WriteFile(templ, c.text);
        const SvpMarkedComposition composition = Compose(templ, frame, "changed.svp");
        EXPECT_EQ(!composition.text.empty(), c.marked);
        // A new object for each case, so that no reading kept from an earlier case can answer.
        SvpSharedReading shared;
        EXPECT_EQ(shared.For(composition, dir.File("shared.svp"), kDataDir.c_str()), nullptr);
    }
}

// A chain whose device kinds take turns reads each kind once.
TEST_F(SvpSharedReadingTest, KindsThatTakeTurnsAreEachReadOnce)
{
    std::string other = ReadFile(kTemplate);
    // The 19 characters replaced are exactly "function fnEnable {", so the function opens as
    // before and gains one statement at its start.
    other.replace(other.find("function fnEnable {"), 19, "function fnEnable {\n\tRUN_TEST IDLE TCK 5;");
    const std::string otherTemplate = dir.File("other.tpl");
    WriteFile(otherTemplate, other);
    const Frame frame{1, 8, 1, 8, "0", "11111111", "0", "11111111"};
    SvpSharedReading shared;
    std::shared_ptr<SvpReader> readings[2];
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "kind" + std::to_string(i) + ".svp";
        const SvpMarkedComposition composition = Compose(i % 2 == 0 ? kTemplate : otherTemplate, frame, name);
        const std::shared_ptr<SvpReader> reading = shared.For(composition, dir.File("shared.svp"), kDataDir.c_str());
        ASSERT_NE(reading, nullptr);
        // Passes 0 and 1 record one reader for each kind. Pass 2 must then return the reader of
        // pass 0, although the other kind was served in between.
        if (i < 2)
            readings[i] = reading;
        EXPECT_EQ(reading, readings[i % 2]);
        std::vector<std::string> statements;
        Statements(reading->GetSVPFileStructure(), statements);
        EXPECT_EQ(statements, ReadOwn(name));
    }
    EXPECT_NE(readings[0], readings[1]);
}
