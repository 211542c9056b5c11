// CInterface's port and power checks on simulated LPT ports.

#include "cable/tests/CableFixture.h"

#include <array>

#include "cable/CInterface.h"

namespace cabletest {
namespace {

// Boards on LPT1 to LPT3 (null: no port there).
using Ports = std::array<std::shared_ptr<sim::SimBoard>, 3>;

// Runs each test twice, once with direct port access and once through the driver queue; the
// parameter is the value handed to fnSetOS.
class PortChecks : public CableTest, public ::testing::WithParamInterface<bool> {
protected:
    void Use(Ports boards)
    {
        // The factory keeps its own copy of the board pointers, so the boards live as long as it
        // stays installed. Index 0 to 2 stands for LPT1 to LPT3; an index outside that range or an
        // empty slot is reported as absent.
        platform::LptGateSetPortFactory(
            [boards](int i, int& result, std::string& error) -> std::unique_ptr<platform::PortIo> {
                if (i < 0 || i > 2 || !boards[static_cast<size_t>(i)]) {
                    result = platform::kPortAbsent;
                    error = "no port " + std::to_string(i);
                    return nullptr;
                }
                result = platform::kPortOk;
                return std::make_unique<sim::SimParallelPort>(boards[static_cast<size_t>(i)]);
            });
        fnSetCable("BRENVOK");
        fnSetOS(GetParam());
    }

    // A new board for each call, so that power, plug and cable generation can differ from port to
    // port.
    std::shared_ptr<sim::SimBoard> Board(bool powered, sim::CableGeneration g = sim::CableGeneration::CB3ABC)
    {
        auto b = ParseBoard(sim::DefaultBoardText());
        b->SetPowered(powered);
        b->Cable().generation = g;
        return b;
    }
};

INSTANTIATE_TEST_SUITE_P(DirectAndQueued, PortChecks, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Queued" : "Direct"; });

TEST_P(PortChecks, TheFirstPortWithACableIsTaken)
{
    struct Case {
        const char* name;
        Ports boards;
        int result;
        unsigned short data;
    };
    // A cable without power still ends the search: with LPT2 unpowered and LPT3 powered, the
    // answer is "power off" at 0x278, not success on LPT3.
    const Case cases[] = {
        {"powered on LPT1", {Board(true), nullptr, nullptr}, kCableOk, 0x378},
        {"unpowered LPT2 before powered LPT3", {nullptr, Board(false), Board(true)}, kCablePowerOff, 0x278},
        {"no cable anywhere", {nullptr, nullptr, nullptr}, kCableMissing, 0},
    };
    for (const Case& c : cases) {
        Use(c.boards);
        CInterface ci;
        // The CInterface constructor sets the queue flag back to false, so the mode chosen in Use
        // has to be set again after each construction.
        fnSetOS(GetParam());
        // Preset to a value that no case expects, which shows that both addresses are written even
        // when no cable is found.
        unsigned short status = 0xFFFF;
        unsigned short data = 0xFFFF;
        EXPECT_EQ(ci.GetPortAddr(&status, &data), c.result) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
        // The status address is the data address plus one. This holds for a miss too, where data
        // is 0 and status is 1.
        EXPECT_EQ(status, c.data + 1) << c.name;
        // Drops the port opened for this case before the next set of boards is installed.
        platform::LptGateReset();
    }
}

TEST_P(PortChecks, TheLastPortThatAnswersIsKept)
{
    Use({Board(true), nullptr, Board(true)});
    CInterface ci;
    fnSetOS(GetParam());
    EXPECT_EQ(ci.AnyCablesConnected(), 1);
    // Unlike GetPortAddr, which stops at LPT1, this search goes on through all ports, so LPT3 at
    // 0x3BC replaces LPT1.
    EXPECT_EQ(ci.DataPort(), 0x3BC);
    EXPECT_EQ(fnGetOutputPort(), 0x3BC);
}

TEST_P(PortChecks, CablePowerByCableType)
{
    auto powered = Board(true);
    Use({powered, nullptr, nullptr});
    CInterface ci;
    fnSetOS(GetParam());
    ci.get_possible_ports(1);
    EXPECT_EQ(ci.Check_Cable_Power(), kCableOk);
    EXPECT_STREQ(fnGetCable(), "BRENVOK");
    powered->SetPowered(false);
    // The same object notices the change, so the lines are read anew on each call. Below, the
    // board is both unpowered and unplugged, and the missing cable is what gets reported.
    EXPECT_EQ(ci.Check_Cable_Power(), kCablePowerOff);
    powered->SetPlugged(false);
    EXPECT_EQ(ci.Check_Cable_Power(), kCableMissing);

    struct Other {
        const char* name;
        int code;
    };
    // A name that no cable has is refused: its pins would be driven as one
    // cable and read as another.
    for (const Other& other : {Other{"PELMOR", kCableOk}, Other{"CPU Parallel", kCableOk},
                               Other{"NARV Serial", kCableOk}, Other{"bogus", kCableTypeUnknown},
                               Other{"", kCableTypeUnknown}}) {
        platform::LptGateReset(); // no port is reachable now
        fnSetCable(other.name);
        EXPECT_EQ(ci.Check_Cable_Power(), other.code) << other.name;
        EXPECT_EQ(platform::LptGateLastResult(), 0) << other.name << ": no port was touched";
    }
}

TEST_P(PortChecks, AutoDetectFindsThePoweredCable)
{
    Use({nullptr, Board(true), nullptr});
    CInterface ci;
    fnSetOS(GetParam());
    EXPECT_EQ(ci.AutoDetect_Cable_Power(), kCableOk);
    EXPECT_EQ(fnGetOutputPort(), 0x278);
    // The board moves from LPT2 to LPT1 and the same object has to find it again, so a port found
    // earlier does not limit the search.
    Use({Board(true), nullptr, nullptr});
    EXPECT_EQ(ci.AutoDetect_Cable_Power(), kCableOk);
    EXPECT_STREQ(fnGetCable(), "BRENVOK");
}

TEST_P(PortChecks, VersionThreeCablesLoopBitSevenBack)
{
    Use({Board(true, sim::CableGeneration::CB3), nullptr, nullptr});
    CInterface ci;
    fnSetOS(GetParam());
    ci.get_possible_ports(1);
    // The driver answers from the status lines as they stand: bit 7 follows
    // data bit 6 inverted on this cable.
    ci.qor_setpin(kPinTdoDrive, 0);
    // Sends what is queued, so that the pin level has reached the port before the loop-back check;
    // this matters in the queued mode.
    fnSetBufferAcess();
    // The return value is 1 for either cable. The finding is in Version3Cable, and a cable without
    // the loop-back adds one to LoopBackMisses.
    EXPECT_EQ(ci.cable_V3_check(), 1);
    EXPECT_TRUE(ci.Version3Cable());
    EXPECT_EQ(ci.LoopBackMisses(), 0);

    // Lets go of the port to the first board, so that the second check reaches the CB1 cable.
    platform::LptGateReset();
    Use({Board(true, sim::CableGeneration::CB1), nullptr, nullptr});
    EXPECT_EQ(ci.cable_V3_check(), 1);
    EXPECT_FALSE(ci.Version3Cable());
    EXPECT_EQ(ci.LoopBackMisses(), 1);
}

TEST_P(PortChecks, DriversAreClosedAtTheEnd)
{
    Use({Board(true), nullptr, nullptr});
    CInterface ci;
    fnSetOS(GetParam());
    ci.get_possible_ports(1);
    ASSERT_EQ(ci.CheckPort(), kCableOk);
    // A USB cable is opened beside the parallel port, so one CloseDrivers call has to end both.
    OpenFtdi();
    EXPECT_EQ(ci.CloseDrivers(), kCableOk);
    EXPECT_FALSE(fnGetUSBSupport());
    EXPECT_EQ(nGetHandle(), nullptr);
    EXPECT_FALSE(Engine().HoldsCableLock("CableLinkParallel"));
}

// The parallel side is closed (its lock let go) only once the USB cable is.
TEST_P(PortChecks, AUsbCableThatWillNotCloseLeavesTheParallelSideOpen)
{
    Use({Board(true), nullptr, nullptr});
    CInterface ci;
    fnSetOS(GetParam());
    ASSERT_EQ(fnLockMutex(), kCableOk);
    OpenEzUsb();
    board->SetPlugged(false); // the USB cable's queue cannot be sent
    EXPECT_EQ(ci.CloseDrivers(), kCableLibraryFailed);
    EXPECT_TRUE(Engine().HoldsCableLock("CableLinkParallel"));
    // The failed close kept the USB cable open, so once the board is back the same call can send
    // the queue and finish.
    board->SetPlugged(true);
    EXPECT_EQ(ci.CloseDrivers(), kCableOk);
    EXPECT_FALSE(fnGetUSBSupport());
    EXPECT_FALSE(Engine().HoldsCableLock("CableLinkParallel"));
}

using UsbPower = CableTest;

// "USB" opens the cable named by the engine's instance name, as a program's
// own fnEnableUSBSupport would, with the object's firmware directory.
TEST_F(UsbPower, TheUsbCableIsOpenedByItsInstanceName)
{
    EzUsbBus().SetFirmware("USBFX2");
    // The FTDI bus is set up as well, because the later part of the test switches to an FTUSB
    // name.
    FtdiBus();
    fnSetMaxMutexDelay(0);
    const std::string dir = std::filesystem::path(LogPath()).parent_path().string();
    // This directory belongs to the test, so a firmware load counted below shows that
    // SetFirmwareDirectory was followed.
    std::ofstream(dir + "/bvktarkonusbfx2.hex") << ":0300300002337A1E\n:00000001FF\n";
    fnSetCable("USB");
    fnSetUsbLink("EzUSB-0");
    CInterface ci;
    ci.SetFirmwareDirectory(dir);
    EXPECT_EQ(ci.Check_Cable_Power(), kCableOk);
    EXPECT_TRUE(fnGetUSBSupport());
    EXPECT_FALSE(fnGetFTUSBSupport());
    EXPECT_EQ(EzUsbBus().Loaded().size(), 1u) << "the firmware of the object's directory";
    EXPECT_EQ(ci.Check_Cable_Power(), kCableOk);
    EXPECT_EQ(EzUsbBus().Starts(), 1u) << "an open cable is taken as it is";
    EXPECT_STREQ(fnGetUsbLink(), "EzUSB-0") << "the engine's name is not rewritten";
    EXPECT_EQ(ci.CloseDrivers(), kCableOk);
    EXPECT_FALSE(fnGetUSBSupport());

    board->SetPowered(false);
    // The cable was closed above, so this check opens it again before it finds the power off.
    EXPECT_EQ(ci.Check_Cable_Power(), kCablePowerOff);
    board->SetPowered(true);
    // The name set after the failed check is the one opened next: the USB cable just tried does
    // not stay in the way.
    fnSetUsbLink("FTUSB-0");
    EXPECT_EQ(ci.Check_Cable_Power(), kCableOk);
    EXPECT_TRUE(fnGetFTUSBSupport());
    fnSetUsbLink("USB");
    // Closed first, since an open cable would be taken as it is and the bad name would not be
    // tried.
    EXPECT_EQ(ci.CloseDrivers(), kCableOk);
    EXPECT_EQ(ci.Check_Cable_Power(), kCableLibraryFailed) << "a name without a cable number";
}

TEST(CInterface, ConstructionResetsThePelmorImageAndTheTapState)
{
    // Gives this test an engine of its own, as it does not use the fixture that makes one.
    cablelink::ScopedEngine engine;
    // The pin image, TAP state and queue flag are given other values first, so that the
    // constructor's reset can be seen.
    fnSetPelmorPin(0x09);
    fnSetCurrentState(IDLE);
    fnSetOS(true);
    CInterface ci;
    EXPECT_EQ(engine.Get().State().pelmorControl, 0);
    EXPECT_EQ(fnGetCurrentState(), STATE_UNDEFINED);
    EXPECT_FALSE(boolIsNT_System());
    // This call turns the queue flag back on after the constructor cleared it.
    EXPECT_EQ(ci.Check_Operating_System(), 1);
    EXPECT_TRUE(boolIsNT_System()) << "the driver queue is the path to the port";
    EXPECT_STREQ(ci.KestradCommand(), "00000000");
}

} // namespace
} // namespace cabletest
