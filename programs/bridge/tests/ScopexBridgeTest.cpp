/*
 * Drives ScopexBridge in-process, from packing bypass bits to reading IDCODEs out of a simulated
 * three-device chain. The header and trailer lengths are read back through the cable engine's
 * fnGet functions; they belong to the engine, not to a bridge object, so tests that expect zeros
 * clear them first. Tests on the board set port 0x378, open "SIM", load the example chain and call
 * Reset before the first successful shift. The simulated board is shared by the tests, so one that
 * changes its power, plug, wiring or responder puts them back at its end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "cable/CableLink.h"
#include "platform/system/tests/ScopedEnv.h"
#include "programs/bridge/ScopexBridge.h"
#include "sim/PinResponder.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

using bridge::ScopexBridge;
using chainlister::DeviceRecord;

const std::string kBin = TARKON_BIN_DIR;
const std::string kData = BRIDGE_TEST_DATA;
const std::string kExample = std::string(TARKON_SOURCE_DIR) + "/examples/chain.xcf";

// Builds a record whose lengths match its bit strings, which is what the packing relies on; the
// other fields keep their defaults.
DeviceRecord Bits(const std::string& instr, const std::string& data)
{
    DeviceRecord r;
    r.instrLen = static_cast<int>(instr.size());
    r.instrBits = instr;
    r.bypassLen = static_cast<int>(data.size());
    r.bypassBits = data;
    return r;
}

TEST(BridgePacking, FirstBitOfTheDeviceNearestTdoLeavesFirst)
{
    const std::vector<DeviceRecord> twelve = {Bits("111111", ""), Bits("111111", "")};
    // Twelve bits take (12 + 7) / 8 = 2 bytes and are aligned to the right, so the four unused
    // bits are the high ones of the first byte.
    EXPECT_EQ(ScopexBridge::PackBypassBits(twelve, 0, 1, true), (std::vector<uint8_t>{0x0F, 0xFF}));
    // Out first: the last device's "1", then the first device's "0001".
    const std::vector<DeviceRecord> mixed = {Bits("0001", "0"), Bits("1", "1")};
    // Bit 0 is the last device's 1; bits 1 to 4 take the first device's 0, 0, 0, 1 in string
    // order. That sets bits 0 and 4, which is 0x11.
    EXPECT_EQ(ScopexBridge::PackBypassBits(mixed, 0, 1, true), (std::vector<uint8_t>{0x11}));
    EXPECT_EQ(ScopexBridge::PackBypassBits(mixed, 0, 1, false), (std::vector<uint8_t>{0x01}));
    EXPECT_EQ(ScopexBridge::PackBypassBits(mixed, 1, 1, true), (std::vector<uint8_t>{0x01}));
}

TEST(BridgeList, ExampleChainDevicesAndIndexTexts)
{
    ScopexBridge b;
    ASSERT_EQ(b.LoadXCFFile(kBin.c_str(), kExample.c_str()), 0) << b.GetErrorMessage();
    ASSERT_EQ(b.GetDeviceCount(), 3);
    // Devices without a name keep their place in the list, so the third entry still matches index
    // 2.
    EXPECT_EQ(b.GetDeviceArray(), ", , SF256-SIM8;");
    EXPECT_EQ(b.GetDevicePON(2), "SF256-SIM8");
    EXPECT_EQ(b.GetDeviceID(2), 0x3C7E2EFB);
    EXPECT_EQ(b.GetDeviceBypassInstruction(0), "111111");
    EXPECT_EQ(b.GetDeviceBypassInstructionLength(1), 8);
    EXPECT_EQ(b.GetDeviceBypassData(1), "0");
    EXPECT_EQ(b.GetDeviceBypassDataLength(1), 1);
    EXPECT_EQ(b.GetDeviceDataFile(2), "u3.jed");
    // An index equal to the count has a text of its own, while one further out or below zero is an
    // invalid index. The numeric getters have no room for a text and give 0 for both.
    EXPECT_EQ(b.GetDevicePON(3), "Device Missing");
    EXPECT_EQ(b.GetDeviceDataFile(4), "Invalid Index");
    EXPECT_EQ(b.GetDeviceBypassData(-1), "Invalid Index");
    EXPECT_EQ(b.GetDeviceID(3), 0);
    EXPECT_EQ(b.GetDeviceBypassDataLength(-1), 0);
}

TEST(BridgeList, EmptyListGivesEmptyArray)
{
    ScopexBridge b;
    EXPECT_EQ(b.GetDeviceArray(), "");
    // With no devices, index 0 equals the count and so falls under the same case as index 3 above.
    EXPECT_EQ(b.GetDevicePON(0), "Device Missing");
}

struct LoadCase {
    const char* name;
    const char* dir;   // null: a null argument
    std::string chain;
    int code;
    const char* text;  // the error text begins with it
};

class BridgeLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(BridgeLoad, FailureIsReportedAndEmptiesTheList)
{
    ScopexBridge b;
    // A good list is loaded first; without it the emptying by the failed load could not be seen.
    ASSERT_EQ(b.LoadXCFFile(kBin.c_str(), kExample.c_str()), 0);
    const LoadCase& c = GetParam();
    EXPECT_EQ(b.LoadXCFFile(c.dir, c.chain.c_str()), c.code);
    EXPECT_EQ(b.GetErrorMessage().rfind(c.text, 0), 0u) << b.GetErrorMessage();
    // A null argument is refused before the list is touched, so the three devices remain; a failed
    // load leaves none.
    EXPECT_EQ(b.GetDeviceCount(), c.code == bridge::kListLoadError ? 0 : 3);
}

// A .lst file is refused here although the chainlister program accepts one as input. The
// short-bits chain can be read, but packing would run out of bits, so it is turned down at loading
// with the device named.
const LoadCase kLoadCases[] = {
    {"NullDirectory", nullptr, kExample, bridge::kNullArgument, "Invalid jstring parameter: null"},
    {"MissingChain", TARKON_BIN_DIR, "/nonexistent/x.xcf", bridge::kListLoadError, "XCF File Loading Error!\n"},
    {"NoJtagChain", TARKON_BIN_DIR, kData + "/nojtag.xcf", bridge::kListLoadError, "XCF File Loading Error!\n"},
    {"ListFile", TARKON_BIN_DIR, kData + "/list.lst", bridge::kListLoadError, "XCF File Loading Error!\n"},
    {"ShortBits", TARKON_BIN_DIR, kData + "/shortbits.xcf", bridge::kListLoadError,
     "XCF File Loading Error!\nDevice 1 (ONLY): its bypass instruction has fewer bits than its length."},
};

INSTANTIATE_TEST_SUITE_P(Lists, BridgeLoad, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

struct TargetCase {
    const char* name;
    int index;
    int hir, hdr, tir, tdr;
    int target; // the target index afterwards
};

class BridgeTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(BridgeTarget, HeaderAndTrailerAroundTheTarget)
{
    ScopexBridge b;
    ASSERT_EQ(b.LoadXCFFile(kBin.c_str(), kExample.c_str()), 0);
    // The lengths left in the engine by an earlier test would otherwise show through in the cases
    // where the index sets nothing.
    b.ResetHeaderTrailer();
    const TargetCase& c = GetParam();
    b.SetTargetDevice(c.index);
    EXPECT_EQ(fnGetHIR(), c.hir);
    EXPECT_EQ(fnGetHDR(), c.hdr);
    EXPECT_EQ(fnGetTIR(), c.tir);
    EXPECT_EQ(fnGetTDR(), c.tdr);
    EXPECT_EQ(b.GetTargetDevice(), c.target);
}

// The example's instruction lengths are 6, 8 and 8, with one bypass data bit each. Devices after
// the target form the header and those before it the trailer: for target 1 the header is 8 and 1,
// the trailer 6 and 1. Index -1 puts all in the header (6 + 8 + 8 = 22 and 3), and index 3, the
// count, puts all in the trailer. Any index outside that range sets nothing and leaves the target
// at -1.
const TargetCase kTargetCases[] = {
    {"First", 0, 16, 2, 0, 0, 0},
    {"Middle", 1, 8, 1, 6, 1, 1},
    {"Last", 2, 0, 0, 14, 2, 2},
    {"AllInHeader", -1, 22, 3, 0, 0, -1},
    {"AllInTrailer", 3, 0, 0, 22, 3, 3},
    {"BeyondTheCount", 4, 0, 0, 0, 0, -1},
    {"BelowMinusOne", -2, 0, 0, 0, 0, -1},
};

INSTANTIATE_TEST_SUITE_P(Targets, BridgeTarget, ::testing::ValuesIn(kTargetCases),
                         [](const ::testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

TEST(BridgeTargetSingle, OneDeviceClearsAllFour)
{
    ScopexBridge b;
    ASSERT_EQ(b.LoadXCFFile(kBin.c_str(), (kData + "/single.xcf").c_str()), 0) << b.GetErrorMessage();
    // Lengths other than 0 are set first, so that the clearing for a lone device can be seen. A
    // null array is accepted whatever the bit count, as the bridge then fills in the bits itself.
    b.SetHIR(5, nullptr, 0);
    b.SetTDR(9, nullptr, 0);
    EXPECT_EQ(fnGetHIR(), 5);
    EXPECT_EQ(fnGetTDR(), 9);
    b.SetTargetDevice(0);
    EXPECT_EQ(fnGetHIR() + fnGetHDR() + fnGetTIR() + fnGetTDR(), 0);
}

TEST(BridgeTargetSingle, IndexBelowMinusOneIsRefused)
{
    ScopexBridge b;
    // Index -1 is a legal target even without a list, so the refusal has to be tried with a lower
    // one.
    b.SetTargetDevice(-5);
    EXPECT_EQ(b.GetErrorMessage(), "Invalid Index");
}

TEST(BridgeEnds, ShortArraysAreRefused)
{
    ScopexBridge b;
    b.ResetHeaderTrailer();
    const uint8_t one = 0xFF;
    // Nine bits need (9 + 7) / 8 = 2 bytes, so one byte is refused and the length stays at the 0
    // from the reset; eight bits fit in the same byte.
    b.SetHIR(9, &one, 1);
    EXPECT_EQ(fnGetHIR(), 0);
    EXPECT_NE(b.GetErrorMessage().find("9 bits need 2 bytes"), std::string::npos) << b.GetErrorMessage();
    b.SetHIR(8, &one, 1);
    EXPECT_EQ(fnGetHIR(), 8);
}

// ---- On the simulated board ----

// The IDCODE of one device of the example chain, the others bypassed.
uint32_t IdcodeOf(ScopexBridge& b, int index)
{
    b.ResetHeaderTrailer();
    b.SetTargetDevice(index);
    // The TAP must be brought to a known state before the shifts, which are refused otherwise.
    EXPECT_EQ(b.Reset(), 0) << b.GetErrorMessage();
    EXPECT_EQ(b.RunTestIdle(), 0);
    const uint8_t idcode = 0x01;
    std::vector<uint8_t> tdo;
    // Device 0 has a 6-bit instruction register, the others 8 bits; either length fits in the one
    // byte passed. The header and trailer set above supply the bypass instructions around it.
    EXPECT_TRUE(b.ShiftIR(index == 0 ? 6 : 8, &idcode, 1, tdo));
    const uint8_t zeros[4] = {};
    EXPECT_TRUE(b.ShiftDR(32, zeros, 4, tdo));
    // The expectations above do not stop the function, and a failed shift leaves tdo empty, so the
    // size is checked before the four bytes are read.
    if (tdo.size() != 4)
        return 0;
    // The first bit out lies in the last byte's lowest bit, so the first byte is the most
    // significant: 1A 5C 0E FB reads as 0x1A5C0EFB.
    return uint32_t{tdo[0]} << 24 | uint32_t{tdo[1]} << 16 | uint32_t{tdo[2]} << 8 | tdo[3];
}

// Opens the simulated cable with the example chain loaded, but makes no Reset: the TAP's state is
// still unknown when a test body starts.
class BridgeOnSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The port has to be set before the type, because SetCableType already opens the cable on
        // it.
        b.SetCablePort(0x378);
        ASSERT_GE(b.SetCableType("SIM"), 0) << b.GetErrorMessage();
        ASSERT_EQ(b.LoadXCFFile(kBin.c_str(), kExample.c_str()), 0) << b.GetErrorMessage();
        b.ENDIR(IDLE);
        b.ENDDR(IDLE);
    }
    void TearDown() override { b.Close(); }

    // The leading :: picks the free function; without it the name would mean this member, which
    // does not take a bridge.
    uint32_t IdcodeOf(int index) { return ::IdcodeOf(b, index); }

    ScopexBridge b;
};

TEST_F(BridgeOnSim, EachDeviceAnswersWithTheOthersBypassed)
{
    EXPECT_EQ(b.GetCableType(), "SIM");
    EXPECT_EQ(b.GetCablePort(), 0x378);
    // Each reading sets header and trailer anew, so a wrong split around the target would shift
    // the bits of one device into another's answer.
    EXPECT_EQ(IdcodeOf(2), 0x3C7E2EFBu);
    EXPECT_EQ(IdcodeOf(1), 0x2B6D1EFBu);
    EXPECT_EQ(IdcodeOf(0), 0x1A5C0EFBu);
}

TEST_F(BridgeOnSim, ShiftEdges)
{
    // From a TAP state the engine does not know no shift can be made.
    std::vector<uint8_t> tdo = {1, 2};
    // Even a shift of 0 bits is refused before the first Reset. The vector starts with contents to
    // show that a failure empties it rather than leaving old data.
    EXPECT_FALSE(b.ShiftDR(0, nullptr, 0, tdo));
    EXPECT_TRUE(tdo.empty());
    EXPECT_EQ(b.GetErrorMessage(), "ShiftDR: the TAP's state is not known (Reset first).");
    ASSERT_EQ(b.Reset(), 0);
    tdo = {1, 2};
    // Once the state is known, 0 bits with a null array is a valid request: it succeeds and gives
    // no bytes.
    EXPECT_TRUE(b.ShiftDR(0, nullptr, 0, tdo)) << b.GetErrorMessage();
    EXPECT_TRUE(tdo.empty());
    const uint8_t one = 0;
    EXPECT_FALSE(b.ShiftDR(9, &one, 1, tdo));
    EXPECT_TRUE(tdo.empty());
    EXPECT_EQ(b.GetErrorMessage(), "ShiftDR: 9 bits need 2 TDI bytes, the array holds 1.");
    // One bit already needs (1 + 7) / 8 = 1 byte, so null is refused as an array of 0 bytes.
    EXPECT_FALSE(b.ShiftIR(1, nullptr, 0, tdo));
    EXPECT_EQ(b.GetErrorMessage(), "ShiftIR: 1 bits need 1 TDI bytes, the array holds 0.");
}

TEST_F(BridgeOnSim, ACableTypeNoCableHasIsRefusedAndTheCableStays)
{
    // The refused name must neither replace the selected type nor close the cable that is open,
    // which the shift below depends on.
    EXPECT_EQ(b.SetCableType("bogus"), kCableTypeUnknown);
    EXPECT_EQ(b.GetErrorMessage(), "Uable to detect the selected cable type.");
    EXPECT_EQ(b.GetCableType(), "SIM");
    EXPECT_EQ(IdcodeOf(0), 0x1A5C0EFBu) << "the shifts still reach the board on the cable before";
}

// Records the PROG/QOREN and TRST lines while the chain still answers.
class LineWatch : public sim::PinResponder {
public:
    void Rising(bool, bool) override {}
    bool Sdo() override { return false; }
    void Controls(bool prog, bool trst) override
    {
        qoren = prog;
        // The parameter hides the member of the same name, so the member is reached through this.
        this->trst = trst;
    }
    bool PassesToChain() const override { return true; }
    bool qoren = false;
    bool trst = false;
};

// The options are kept for the getters. On a parallel cable of this system
// (of the NT kind, with no kernel-driver name set) they reach their lines
// with the next cable check, whose pin images follow them.
TEST_F(BridgeOnSim, TrstAndBscanOptionsReachTheirLinesWithTheCableCheck)
{
    std::shared_ptr<sim::SimBoard> board = sim::CurrentBoard();
    ASSERT_TRUE(board);
    auto watch = std::make_shared<LineWatch>();
    board->SetResponder(watch);
    const bool wired = board->Cable().trstWired;
    // The board passes TRST on to the chain if it is wired; the former setting is kept to be
    // restored below.
    board->Cable().trstWired = true;

    struct Step {
        int trst, bscan;
    };
    // The first two steps move both lines together; the third sets them apart, so lines that were
    // swapped or tied together would be caught.
    for (const Step& step : {Step{1, 1}, Step{0, 0}, Step{1, 0}}) {
        b.SetTRSTOption(step.trst);
        b.SetBSCANOption(step.bscan);
        EXPECT_EQ(b.GetTRSTOption(), step.trst);
        EXPECT_EQ(b.GetBSCANOption(), step.bscan);
        // The setters alone just store the options, so the lines are looked at after this call.
        ASSERT_EQ(b.CheckCable(), 0) << b.GetErrorMessage();
        EXPECT_EQ(watch->trst, step.trst == 1) << step.trst << step.bscan;
        EXPECT_EQ(watch->qoren, step.bscan == 1) << step.trst << step.bscan;
        // TRST low holds the chain in Test-Logic-Reset: no IDCODE comes out.
        EXPECT_EQ(board->Chain().TrstAsserted(), step.trst == 0);
        // A chain held in reset drives nothing out and the line reads as ones, so the shift itself
        // succeeds and gives 0xFFFFFFFF. The BSCAN option has no part in this.
        EXPECT_EQ(IdcodeOf(2), step.trst == 1 ? 0x3C7E2EFBu : 0xFFFFFFFFu) << step.trst << step.bscan;
    }

    // The board outlives this test, so the responder and the wiring must not stay behind for the
    // next one.
    board->SetResponder(nullptr);
    board->Cable().trstWired = wired;
}

// Auto-detection finds the simulated board on its port; the board stays
// the selected cable, so the chain still answers afterwards.
TEST_F(BridgeOnSim, AutoDetectFindsTheBoardAndKeepsIt)
{
    EXPECT_EQ(b.AutoDetectCable(), 0) << b.GetErrorMessage();
    EXPECT_EQ(b.GetCableType(), "SIM");
    EXPECT_EQ(b.GetCablePort(), 0x378);
    EXPECT_EQ(IdcodeOf(2), 0x3C7E2EFBu);
    // The cable found by detection counts as selected, so a check needs no further SetCableType.
    EXPECT_EQ(b.CheckCable(), 0) << b.GetErrorMessage();
}

struct CableCase {
    const char* name;
    bool powered;
    bool plugged;
    int code;
    const char* text;
};

class BridgeCableFault : public ::testing::TestWithParam<CableCase> {};

TEST_P(BridgeCableFault, SetCableTypeAndCheckCableSayWhy)
{
    const CableCase& c = GetParam();
    std::shared_ptr<sim::SimBoard> board = sim::CurrentBoard();
    ASSERT_TRUE(board);
    // The fault is made before the bridge opens the cable, so the very first open meets it.
    board->SetPowered(c.powered);
    board->SetPlugged(c.plugged);
    ScopexBridge b;
    b.SetCablePort(0x378);
    EXPECT_EQ(b.SetCableType("SIM"), c.code);
    EXPECT_EQ(b.GetErrorMessage(), c.text);
    // The check tries the same cable again and must report the same code and text as the failed
    // open.
    EXPECT_EQ(b.CheckCable(), c.code);
    EXPECT_EQ(b.GetErrorMessage(), c.text);
    b.Close();
    board->SetPowered(true);
    board->SetPlugged(true);
}

const CableCase kCableCases[] = {
    {"PowerOff", false, true, kCablePowerOff, "Cable power is off."},
    {"Unplugged", true, false, kCableMissing, "Cable not detected."},
};

INSTANTIATE_TEST_SUITE_P(Faults, BridgeCableFault, ::testing::ValuesIn(kCableCases),
                         [](const ::testing::TestParamInfo<CableCase>& info) { return info.param.name; });

// Every TAP call and shift of a bridge whose cable is not open: the cable's
// failure, and no register contents made up.
void ExpectNoCable(ScopexBridge& b, int code)
{
    EXPECT_EQ(b.Reset(), code);
    EXPECT_NE(b.GetErrorMessage().find("Reset: no cable is open"), std::string::npos) << b.GetErrorMessage();
    EXPECT_EQ(b.RunTestIdle(), code);
    EXPECT_EQ(b.DR_Pause(), code);
    EXPECT_EQ(b.IR_Pause(), code);
    std::vector<uint8_t> tdo = {7};
    const uint8_t zeros[4] = {};
    EXPECT_FALSE(b.ShiftDR(32, zeros, 4, tdo));
    EXPECT_TRUE(tdo.empty());
    EXPECT_NE(b.GetErrorMessage().find("ShiftDR: no cable is open"), std::string::npos) << b.GetErrorMessage();
    const uint8_t idcode = 0x01;
    EXPECT_FALSE(b.ShiftIR(6, &idcode, 1, tdo));
    EXPECT_NE(b.GetErrorMessage().find("ShiftIR: no cable is open"), std::string::npos) << b.GetErrorMessage();
}

TEST_P(BridgeCableFault, TapCallsAndShiftsGiveTheCablesFailure)
{
    const CableCase& c = GetParam();
    std::shared_ptr<sim::SimBoard> board = sim::CurrentBoard();
    ASSERT_TRUE(board);
    board->SetPowered(c.powered);
    board->SetPlugged(c.plugged);
    ScopexBridge b;
    b.SetCablePort(0x378);
    EXPECT_EQ(b.SetCableType("SIM"), c.code);
    // The board comes back, but nothing opened the cable again.
    board->SetPowered(true);
    board->SetPlugged(true);
    // The code is the one kept from the failed open: the calls do not look at the board again,
    // although it would answer now.
    ExpectNoCable(b, c.code);
    // The text names the call and also carries the reason of the failed open.
    EXPECT_NE(b.GetErrorMessage().find(c.text), std::string::npos) << b.GetErrorMessage();
    // A check that succeeds opens the cable and clears the kept failure, so the TAP calls work
    // from here on.
    EXPECT_EQ(b.CheckCable(), 0) << b.GetErrorMessage();
    EXPECT_EQ(b.Reset(), 0) << b.GetErrorMessage();
    b.Close();
}

TEST(BridgeNoCable, NeverOpenedOrClosedGivesNoData)
{
    ScopexBridge never;
    // A new bridge starts with kCableMissing as its kept failure, so it behaves like one that was
    // closed.
    ExpectNoCable(never, kCableMissing);
    ScopexBridge closed;
    closed.SetCablePort(0x378);
    ASSERT_GE(closed.SetCableType("SIM"), 0) << closed.GetErrorMessage();
    EXPECT_EQ(closed.Reset(), 0);
    closed.Close();
    // Closing a working cable must bring the failure back; otherwise the shifts would go on as if
    // it were open.
    ExpectNoCable(closed, kCableMissing);
}

// Without any port no parallel cable can be looked for: the text of the
// auto-detection's own column, and the shifts still refused.
TEST(BridgeNoCable, AutoDetectWithoutPorts)
{
    ScopexBridge b;
    b.SetCablePort(0x378);
    // The parallel cable gives the simulated board's ports back to the system.
    if (b.SetCableType("BRENVOK") >= 0)
        GTEST_SKIP() << "this machine has a parallel port at 0x378";
    const int code = b.AutoDetectCable();
    if (code >= 0)
        GTEST_SKIP() << "this machine has a parallel port with a cable";
    // Detection keeps its own result over that of the failed open before it, and the calls below
    // must return this newer code.
    EXPECT_EQ(code, kCableDriverAbsent);
    EXPECT_EQ(b.GetErrorMessage(), "Cable not installed.");
    ExpectNoCable(b, code);
    b.Close();
}

TEST(BridgeNoCable, AParallelCableWithoutItsPort)
{
    ScopexBridge b;
    b.SetCablePort(0x378);
    const int code = b.SetCableType("BRENVOK");
    if (code >= 0)
        GTEST_SKIP() << "this machine has a parallel port at 0x378";
    // The code depends on the machine, so it is not fixed here; what counts is that the later
    // calls return the same one.
    ExpectNoCable(b, code);
    b.Close();
}

// The USB cables: "USB2" opens the first FTDI cable (here the simulated
// station's, wired to the default board) and starts in Test-Logic-Reset;
// an EZ-USB cable that is not there is refused with the USB cables' text.
TEST(BridgeUsb, FtdiCableOfTheStationAndAnAbsentEzUsbCable)
{
    // The process ID in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::filesystem::path station =
        std::filesystem::temp_directory_path() / ("bridge_station_" + std::to_string(::getpid()));
    std::filesystem::create_directories(station);
    std::ofstream(station / "board0.json") << sim::DefaultBoardText();
    {
        // The inner block ends the bridge and the environment setting before the station's folder
        // is removed.
        platform::test::ScopedEnv env("TARKON_SIM_STATION", station.c_str());
        ScopexBridge b;
        b.SetUSBFirmwareDir(kBin);
        ASSERT_GE(b.SetCableType("USB2"), 0) << b.GetErrorMessage();
        EXPECT_EQ(b.GetCableType(), "USB2");
        // A USB cable has no parallel port address, so the port reads 0.
        EXPECT_EQ(b.GetCablePort(), 0);
        ASSERT_EQ(b.LoadXCFFile(kBin.c_str(), kExample.c_str()), 0) << b.GetErrorMessage();
        b.ENDIR(IDLE);
        b.ENDDR(IDLE);
        // The bridge is a local one without the fixture, so the free function is used, and the end
        // states were set by hand above.
        EXPECT_EQ(IdcodeOf(b, 1), 0x2B6D1EFBu);
        EXPECT_GE(b.Close(), 0);

        // Without USB access at all (a container) the library cannot start.
        const int ezusb = b.SetCableType("USB");
        // Both results are accepted, as they depend on the machine's USB access; the text must fit
        // the one that came.
        ASSERT_TRUE(ezusb == kCableMissing || ezusb == kCableLibraryFailed) << ezusb;
        EXPECT_EQ(b.GetErrorMessage(), ezusb == kCableMissing ? "Cable not detected." : "Failed to load USB driver.");
        b.Close();
    }
    std::filesystem::remove_all(station);
}

} // namespace
