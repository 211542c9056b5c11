/*
 * Checks the padding the engine computes around one device's scans, so that the other devices of
 * the JTAG chain stay in bypass. The fixture gives a three-device chain bypass records of 8, 4 and
 * 5 instruction bits, and a helper asks the engine for the lengths and patterns around one target.
 * Devices before the target go into the trailer (tir, tdr) and those after it into the header
 * (hir, hdr); the unequal lengths make a swap visible. The last test covers packing such patterns
 * into bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/JtagLengths.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/engine/tests/EngineTestSupport.h"

namespace {

using enginetest::EngineShell;

void Bypass(XcfChainDev* device, const std::string& instruction, const std::string& value)
{
    // Local copies, because data() gives a writable char* only on a non-const string.
    std::string i = instruction, v = value;
    device->GetByPass()->SetInstrLen(static_cast<int>(i.size()));
    device->GetByPass()->SetInstr(i.data());
    device->GetByPass()->SetBypassVal(v.data());
}

class HeaderTrailer : public ::testing::Test {
protected:
    void SetUp() override
    {
        chain = s.Chain({"A", "B", "C"});
        Bypass(chain->GetDevice(0), "11111111", "0");
        Bypass(chain->GetDevice(1), "1111", "0");
        Bypass(chain->GetDevice(2), "11111", "0");
    }
    // The project is read from the view at each call, so a chain made later by s.Chain is the one
    // used. `expected` is the engine's return value: 1 when the padding could be built, 0 when it
    // was refused.
    engine::HeaderTrailer Build(int device, int expected = 1)
    {
        engine::HeaderTrailer out;
        EXPECT_EQ(s.engine->BuildHeaderTrailer(s.view->m_pProject, 0, device, out), expected);
        return out;
    }
    EngineShell s;
    // Belongs to the project held by the view; s.Chain deletes that project, so this pointer must
    // not be used after a second call.
    XcfChain* chain = nullptr;
};

TEST_F(HeaderTrailer, MiddleDeviceOfEightFourFive)
{
    const engine::HeaderTrailer t = Build(1);
    EXPECT_EQ(t.tirLength, 8);
    EXPECT_EQ(t.tirPattern, "11111111");
    EXPECT_EQ(t.tdrLength, 1);
    EXPECT_EQ(t.tdrPattern, "0");
    EXPECT_EQ(t.hirLength, 5);
    EXPECT_EQ(t.hirPattern, "11111");
    EXPECT_EQ(t.hdrLength, 1);
    EXPECT_EQ(t.hdrPattern, "0");
}

TEST_F(HeaderTrailer, AnInstructionShorterThanItsLengthIsFilledWithOnes)
{
    // A placeholder with its length but no bypass texts, and one with a
    // short instruction: BYPASS, never EXTEST's zeros, and one bypass bit.
    chain->GetDevice(0)->SetName("JTAG-NOP");
    std::string none;
    chain->GetDevice(0)->GetByPass()->SetInstr(none.data());
    chain->GetDevice(0)->GetByPass()->SetBypassVal(none.data());
    // Two characters against a length of 5: the text stays in front and three ones follow, giving
    // 10111.
    std::string two = "10";
    chain->GetDevice(2)->GetByPass()->SetInstr(two.data());
    const engine::HeaderTrailer t = Build(1);
    EXPECT_EQ(t.tirLength, 8);
    EXPECT_EQ(t.tirPattern, "11111111");
    EXPECT_EQ(t.tdrLength, 1);
    EXPECT_EQ(t.tdrPattern, "0");
    EXPECT_EQ(t.hirLength, 5);
    EXPECT_EQ(t.hirPattern, "10111");
}

TEST_F(HeaderTrailer, EndsOfTheChainAndLongBypassValues)
{
    // A two-bit bypass value makes the data lengths differ from the device count: seen from the
    // first device, the header has 4 + 5 = 9 instruction bits but 1 + 2 = 3 data bits.
    Bypass(chain->GetDevice(2), "11111", "00");
    const engine::HeaderTrailer firstDevice = Build(0);
    EXPECT_EQ(firstDevice.tirLength, 0);
    EXPECT_EQ(firstDevice.tirPattern, "");
    EXPECT_EQ(firstDevice.tdrLength, 0);
    EXPECT_EQ(firstDevice.hirLength, 9);
    EXPECT_EQ(firstDevice.hirPattern, "111111111");
    EXPECT_EQ(firstDevice.hdrLength, 3);
    EXPECT_EQ(firstDevice.hdrPattern, "000");
    const engine::HeaderTrailer lastDevice = Build(2);
    EXPECT_EQ(lastDevice.hirLength, 0);
    EXPECT_EQ(lastDevice.hdrPattern, "");
    EXPECT_EQ(lastDevice.tirLength, 12);
    EXPECT_EQ(lastDevice.tdrLength, 2);
}

TEST_F(HeaderTrailer, PatternsReachTheLongestInstructionRegister)
{
    XcfChain* big = s.Chain({"A", "B", "C"});
    const std::string wide(bkit::kMaxInstructionLength, '1');
    Bypass(big->GetDevice(0), wide, std::string(1500, '0'));
    Bypass(big->GetDevice(1), "1111", "0");
    Bypass(big->GetDevice(2), wide, "0");
    const engine::HeaderTrailer t = Build(1);
    EXPECT_EQ(t.tirLength, bkit::kMaxInstructionLength);
    EXPECT_EQ(t.tirPattern, wide);
    EXPECT_EQ(t.tdrLength, 1500);
    EXPECT_EQ(t.hirPattern.size(), wide.size());

    // One bit more, none, or a negative count: no device has it.
    for (const int length : {bkit::kMaxInstructionLength + 1, 0, -8}) {
        // Only the length changes, the text stays. The pane is not cleared between passes, but
        // each message ends in its own number, so an earlier one cannot satisfy a later check.
        big->GetDevice(2)->GetByPass()->SetInstrLen(length);
        Build(1, 0);
        EXPECT_NE(s.Pane().find("Device3 C: The instruction register length " + std::to_string(length)),
                  std::string::npos)
            << s.Pane();
    }
}

// A placeholder whose record gives its length alone (or a shorter text) is
// kept in BYPASS, all ones, never in the zeros of EXTEST; and its one
// bypass bit stands in the data scans.
TEST_F(HeaderTrailer, ALengthWithoutItsTextIsBypassAllOnes)
{
    XcfDevBypass* nop = chain->GetDevice(0)->GetByPass();
    chain->GetDevice(0)->SetName("JTAG-NOP");
    std::string none, shorter = "10";
    nop->SetInstr(none.data());
    nop->SetBypassVal(none.data());
    nop->SetInstrLen(6);
    const engine::HeaderTrailer t = Build(1);
    EXPECT_EQ(t.tirLength, 6);
    EXPECT_EQ(t.tirPattern, "111111");
    EXPECT_EQ(t.tdrLength, 1);
    EXPECT_EQ(t.tdrPattern, "0");

    nop->SetInstr(shorter.data());
    // With the last device as target both others are in the trailer, the first device's six bits
    // before the second's four.
    EXPECT_EQ(Build(2).tirPattern, "101111" "1111");
}

TEST_F(HeaderTrailer, BypassTypeOrMissingDeviceGivesTheEndOfLoopValues)
{
    // A target that is itself a placeholder, or an index past the end, leaves the whole chain
    // counted as trailer: 8 + 4 + 5 = 17 instruction bits and 3 data bits, with all patterns
    // empty.
    chain->GetDevice(1)->SetName("JTAG-NOP");
    for (int device : {1, 3}) {
        const engine::HeaderTrailer t = Build(device);
        EXPECT_EQ(t.tirLength, 17) << device;
        EXPECT_EQ(t.tdrLength, 3) << device;
        EXPECT_EQ(t.hirLength, 0) << device;
        EXPECT_EQ(t.hdrLength, 0) << device;
        EXPECT_EQ(t.tirPattern + t.hirPattern + t.tdrPattern + t.hdrPattern, "") << device;
    }
}

TEST_F(HeaderTrailer, SvfDeviceLengthFromItsFileOrTheCallFails)
{
    const std::string svf = s.shell.folder.File("part.svf");
    shelltest::WriteText(svf, "SIR 6 TDI (3F);\n");
    chain->GetDevice(0)->SetName("JTAG-SVF");
    chain->GetDevice(0)->SetFile(svf.c_str());
    // The 6 comes from the SIR line in the file and replaces the 8 set in the bypass record.
    EXPECT_EQ(Build(1).tirLength, 6);

    const std::string missing = s.shell.folder.File("missing.svf");
    chain->GetDevice(0)->SetFile(missing.c_str());
    Build(1, 0);
    EXPECT_NE(s.Pane().find("File " + missing + ": Failed to read the Instruction Length!\r\n"), std::string::npos);
}

TEST_F(HeaderTrailer, TakesTheProjectsRunOptions)
{
    s.view->m_pProject->GetOptions()->SetTCKDelay(7);
    s.view->m_pProject->GetOptions()->SetContinueOnError(1);
    Build(1);
    EXPECT_EQ(s.engine->Run().tckDelay, 7);
    EXPECT_TRUE(s.engine->Run().continueOnError);
}

} // namespace

// The last character lands in bit 7 of the first byte, and a zero byte follows the packed ones:
// "01" gives 80 00, and ten ones fill FF C0 before the closing 00. An empty pattern gives no
// bytes, not even the closing zero. The extension test ignores case and accepts ".svf" before a
// further suffix.
TEST(SvfDevicePatterns, PackedLastCharacterFirst)
{
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(engine::PackPattern("1111111111"), (Bytes{0xFF, 0xC0, 0x00}));
    EXPECT_EQ(engine::PackPattern("101"), (Bytes{0xA0, 0x00}));
    EXPECT_EQ(engine::PackPattern("0"), (Bytes{0x00, 0x00}));
    EXPECT_EQ(engine::PackPattern("01"), (Bytes{0x80, 0x00}));
    EXPECT_TRUE(engine::PackPattern("").empty());
    EXPECT_TRUE(engine::HasSvfExtension("/a/U2.SVF"));
    EXPECT_TRUE(engine::HasSvfExtension("u2.svf.bak"));
    EXPECT_FALSE(engine::HasSvfExtension("u2.stp"));
}
