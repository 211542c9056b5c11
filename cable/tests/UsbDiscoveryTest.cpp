/*
 * Tests finding, opening, locking and closing USB cables, mostly on simulated buses. A test sets
 * up the attached cables, calls UseSim, opens by name through Enable, and then compares the return
 * code, the log text and the open flag. UseSim turns locking off and sets the log path, so a test
 * that needs locks or another log path must set them after it. The UsbLocks tests add a second
 * holder of the cable's lock, and the last test checks the udev rules file against the supported
 * device ids.
 */
#include <cstdlib>

#include "cable/CableSetting.h"
#include "cable/tests/CableFixture.h"
#include "platform/system/CableLock.h"
#include "platform/system/UsbAccess.h"

namespace cabletest {
namespace {

class UsbDiscovery : public CableTest {
protected:
    // The simulated backends behind the "SIM" cable kind, locks off.
    void UseSim()
    {
        FtdiBus();
        EzUsbBus();
        fnSetCable("SIM");
        // A limit of 0 turns the cable locks off; the lock tests set 2 afterwards to bring them
        // back.
        fnSetMaxMutexDelay(0);
        fnSetLogFileName(LogPath().c_str());
    }
    // The name goes through the fixture's own writable buffer because the engine may write the
    // name it settled on back into it. Tests read usbName after the call to see that answer.
    int Enable(const char* name, const char* dir = "")
    {
        std::snprintf(usbName, sizeof usbName, "%s", name);
        return fnEnableUSBSupport(dir, usbName);
    }
    std::string Log() { return ReadFile(LogPath()); }
    void ClearLog() { std::filesystem::remove(LogPath()); }
    std::string Dir() const { return std::filesystem::path(LogPath()).parent_path().string(); }
};

TEST_F(UsbDiscovery, NoCableAttachedGivesTheDocumentedCodes)
{
    FtdiBus().SetChannels({});
    EzUsbBus().SetCableCount(0);
    UseSim();
    // The searches report in different ways: fnSearchFTUsbLink returns the number of cables found,
    // fnSearchUSBCables returns 0 whether or not it finds one, and fnSearchUsbLink fails with -78
    // when the named cable is absent.
    EXPECT_EQ(fnSearchFTUsbLink("FTUSB-0"), 0);
    EXPECT_TRUE(fnGetListUSBCables().empty());
    EXPECT_EQ(fnSearchUSBCables(), 0);
    EXPECT_TRUE(fnGetListUSBCables().empty());
    EXPECT_EQ(fnSearchUsbLink("EzUSB-0"), -78);

    EXPECT_EQ(Enable("FTUSB-0"), -78);
    EXPECT_EQ(Log(), "Error communicating with FTUSB cable.\nJTAG_GetNumDevices function: Device not found. No FTDI "
                     "cable is attached.\n\n");
    ClearLog();
    EXPECT_EQ(Enable("EzUSB-0"), -78);
    EXPECT_EQ(Log(), "No USB Cable Detected at EzUSB-0\n\n");
    EXPECT_FALSE(fnGetUSBSupport());
    EXPECT_EQ(fnGetHandleUSB(), nullptr);
    EXPECT_EQ(fnDisableUSBSupport(), 0) << "nothing to close";
}

TEST_F(UsbDiscovery, SystemBackendsWithoutACableFailCleanly)
{
    // libftdi1 and libusb-1.0 on this machine: no cable, maybe no USB bus at all.
    unsigned long count = 0;
    JTAG_GetNumDevices(&count);
    // The expected codes hold only with nothing plugged in, so a real cable skips the test and is
    // not opened by it.
    if (count > 0 || boolGetUSBDevicesNum(&kUsbLinkInterfaceGuid) > 0)
        GTEST_SKIP() << "a real USB cable is attached";
    fnSetMaxMutexDelay(0);
    fnSetLogFileName(LogPath().c_str());
    EXPECT_EQ(fnSearchFTUsbLink(""), 0);
    EXPECT_EQ(fnSearchUSBCables(), 0);
    EXPECT_EQ(Enable("FTUSB-0"), -78);
    // Only the start of the log is compared, because the reason that follows depends on the
    // machine.
    EXPECT_EQ(Log().rfind("Error communicating with FTUSB cable.\nJTAG_GetNumDevices function: ", 0), 0u) << Log();
    EXPECT_EQ(Enable("EzUSB-0"), -78);
    EXPECT_FALSE(fnGetUSBSupport());
}

TEST_F(UsbDiscovery, FtdiCablesAreListedWithoutChannelBAndOpenedByPortText)
{
    sim::SimFtdiChannel a;
    a.serial = "S1";
    // Copied from a, so it has the same location and differs in channel and serial. It is the one
    // that the listing has to leave out: three channels give two cables.
    sim::SimFtdiChannel b = a;
    b.channel = 'B';
    b.serial = "S1B";
    sim::SimFtdiChannel c;
    c.serial = "S2";
    c.location = 0x2A2;
    FtdiBus().SetChannels({a, b, c});
    UseSim();
    ASSERT_EQ(fnSearchFTUsbLink(""), 2);
    const std::vector<CUSBCable>& list = fnGetListUSBCables();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].GetCableName(), "FTUSB-0");
    EXPECT_STREQ(list[0].GetPhysicalPort(), "Tarkon FTUSB Location 0101 Serial S1");
    EXPECT_STREQ(list[1].GetCableName(), "FTUSB-1");
    EXPECT_STREQ(list[1].GetPhysicalPort(), "Tarkon FTUSB Location 02A2 Serial S2");

    EXPECT_EQ(Enable("ftusb-1"), -78) << "an FTDI name, but no listed one: no port text matches";
    EXPECT_STREQ(usbName, "ftusb-1");
    EXPECT_NE(Log().find("No attached FTDI cable is \"ftusb-1\"."), std::string::npos) << Log();
    EXPECT_EQ(Enable("FTUSB-1"), 0);
    // Opening by the listed name replaces the caller's text with the physical port of that cable.
    EXPECT_STREQ(usbName, "Tarkon FTUSB Location 02A2 Serial S2");
    EXPECT_TRUE(fnGetUSBSupport());
    EXPECT_TRUE(fnGetFTUSBSupport());
    EXPECT_NE(fnGetHandleUSB(), nullptr);
    EXPECT_NE(Log().find("FTUSB Cable Detected.\n\n"), std::string::npos) << Log();
    EXPECT_EQ(fnDisableUSBSupport(), 0);
    EXPECT_FALSE(fnGetUSBSupport());
    EXPECT_EQ(fnGetHandleUSB(), nullptr);
}

TEST_F(UsbDiscovery, AnOpenFtdiCableKeepsItsLockUntilItCloses)
{
    sim::SimFtdiChannel a;
    a.serial = "S1";
    FtdiBus().SetChannels({a});
    UseSim();
    // Has to follow UseSim, which sets the limit to 0; without it there would be no lock for the
    // second holder to run into.
    fnSetMaxMutexDelay(2);
    platform::CableLock other("FTUSB-0");
    ASSERT_EQ(Enable("FTUSB-0"), 0);
    EXPECT_EQ(other.TryLock(), platform::CableLock::kBusy) << "opening lists the cables again, and keeps the lock";
    EXPECT_EQ(fnLockMutex(), 0);
    EXPECT_EQ(other.TryLock(), platform::CableLock::kBusy);
    EXPECT_EQ(fnDisableUSBSupport(), 0);
    EXPECT_EQ(other.TryLock(), platform::CableLock::kAcquired) << "closing lets it go";
    other.Unlock();

    {
        // While this object lives, a cable closed by a step keeps its lock, so no other process
        // can take it between listing and reopening. When the block ends, the lock stays only
        // because the cable was opened again.
        cablelink::CableRun run;
        ASSERT_EQ(Enable("FTUSB-0"), 0);
        fnSearchFTUsbLink("FTUSB-0");
        EXPECT_FALSE(fnGetUSBSupport()) << "listing closes the open cable";
        EXPECT_EQ(other.TryLock(), platform::CableLock::kBusy) << "a run keeps what it closed between its steps";
        ASSERT_EQ(Enable("FTUSB-0"), 0);
    }
    EXPECT_EQ(other.TryLock(), platform::CableLock::kBusy) << "the cable left open keeps its lock";
    EXPECT_EQ(fnDisableUSBSupport(), 0);
    EXPECT_EQ(other.TryLock(), platform::CableLock::kAcquired);
}

TEST_F(UsbDiscovery, EzUsbCablesAreListedByDevicePathAndChosenByPhysicalPort)
{
    EzUsbBus().SetCableCount(2);
    UseSim();
    // Returns 0 here too, with two cables attached, so the number has to be read from the list.
    EXPECT_EQ(fnSearchUSBCables(), 0);
    const std::vector<CUSBCable>& list = fnGetListUSBCables();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[1].GetCableName(), "EzUSB-1");
    // The path up to its "{", with "&" written for XML.
    EXPECT_STREQ(list[1].GetPhysicalPort(), "\\\\?\\sim#vid_04b4&amp;pid_8613#1#");

    // The chosen port is kept as the cable's port text, not as the name passed in. An unknown name
    // leaves it empty, and a port once chosen decides which cable opens, whatever name Enable is
    // given.
    fnSetUSBPhysicalPort("EzUSB-7");
    EXPECT_STREQ(fnGetUSBPhysicalPort(), "") << "a name that is not listed selects nothing";
    fnSetUSBPhysicalPort("EzUSB-1");
    EXPECT_STREQ(fnGetUSBPhysicalPort(), list[1].GetPhysicalPort());
    EXPECT_EQ(Enable("EzUSB-0"), 0);
    EXPECT_STREQ(usbName, "EzUSB-1") << "the selected port wins over the name passed";
    EXPECT_STREQ(fnGetUsbLink(), "EzUSB-1");
    EXPECT_EQ(Log(), "USB V2.0 detected.\n\n");
    EXPECT_FALSE(fnGetFTUSBSupport());

    CUSBCable only;
    only.SetCableName("EzUSB-9");
    SetListUSBCables({});
    EXPECT_EQ(fnGetListUSBCables().size(), 2u) << "an empty list leaves the list";
    SetListUSBCables({only});
    ASSERT_EQ(fnGetListUSBCables().size(), 1u);
    EXPECT_STREQ(fnGetListUSBCables()[0].GetCableName(), "EzUSB-9");
}

TEST_F(UsbDiscovery, BusyOrForbiddenFtdiChannelSaysWhy)
{
    struct Case {
        int access;
        int result;
        std::string log;
    };
    const Case cases[] = {
        {platform::ftdi::kDeviceBusy, -63,
         "The FTDI Port is busy.\nDevice is already in use by another application. The simulated cable is held by "
         "another program.\n\n"},
        {platform::ftdi::kDeviceDenied, -78,
         "Error communicating with FTUSB cable.\nJTAG_OpenEx function: No permission to open the USB device. " +
             platform::UsbAccessDeniedText(0x0403, 0x6010) + "\n\n"},
    };
    for (const Case& c : cases) {
        NewEngine();
        ResetUsbLibraries();
        ClearLog();
        sim::SimFtdiChannel channel;
        channel.access = c.access;
        FtdiBus().SetChannels({channel});
        UseSim();
        EXPECT_EQ(Enable("FTUSB-0"), c.result);
        EXPECT_EQ(Log(), c.log);
        EXPECT_FALSE(fnGetUSBSupport());
    }
}

// The driver text of a USB cable that would not open says what this
// computer refused, after the suite's first line, and not the steps for
// every case.
TEST_F(UsbDiscovery, TheDriverTextsNameWhyTheCableWouldNotOpen)
{
    struct Case {
        const char* name;
        const char* cable;
        bool attached;
        std::string first;
        std::string cause;
    };
    // The denied cases need a cable that is present but refuses access, the absent ones an empty
    // bus. Both cable kinds are set up the same way in each pass, and the name picks which one is
    // opened.
    const Case cases[] = {
        {"EZ-USB denied", "EzUSB-0", true, "Failed to Load BVK Windows USB Driver.\r\n\r\n",
         "The USB device 04B4:8613 cannot be opened by this user."},
        {"EZ-USB absent", "EzUSB-0", false, "Failed to Load BVK Windows USB Driver.\r\n\r\n",
         "No EZ-USB cable is attached to this computer.\r\n"},
        {"FTDI denied", "FTUSB-0", true, "Failed to Open FTDI USB port.\r\n\r\n",
         "No permission to open the USB device. The USB device 0403:6010 cannot be opened by this user."},
        {"FTDI absent", "FTUSB-0", false, "Failed to Open FTDI USB port.\r\n\r\n",
         "No FTDI cable is attached to this computer.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewEngine();
        ResetUsbLibraries();
        sim::SimFtdiChannel channel;
        channel.access = platform::ftdi::kDeviceDenied;
        FtdiBus().SetChannels(c.attached ? std::vector<sim::SimFtdiChannel>{channel} : std::vector<sim::SimFtdiChannel>{});
        EzUsbBus().SetCableCount(c.attached ? 1 : 0);
        EzUsbBus().DenyAccess(true);
        UseSim();
        ASSERT_EQ(Enable(c.cable), kCableLibraryFailed);
        const bool ftdi = c.cable[0] == 'F';
        const std::string text = ftdi ? cablelink::TextFtdiOpen() : cablelink::TextUsbDriver();
        // rfind with position 0 can match only at the very start, so the cause must follow the
        // first line directly, with nothing between them.
        EXPECT_EQ(text.rfind(c.first + c.cause, 0), 0u) << text;
        if (c.attached) {
            EXPECT_NE(text.find("60-tarkon-cables.rules into /etc/udev/rules.d/"), std::string::npos) << text;
            EXPECT_NE(text.find("GROUP=\"plugdev\""), std::string::npos) << text;
            EXPECT_NE(text.find("sudo usermod -aG plugdev $USER"), std::string::npos) << text;
        }
        EXPECT_EQ(text.find("If you have not installed the udev rules"), std::string::npos) << text;
        EXPECT_NE(text.find("qordriverinstl"), std::string::npos) << text;
        EXPECT_NE(text.find("\"Cables on Linux\""), std::string::npos) << text;
        // Text that already ends its lines with \r\n and has its line ends converted a second time
        // would show \r\r\n.
        EXPECT_EQ(text.find("\r\r"), std::string::npos);
        EXPECT_EQ(text.find("Windows USB Driver, unplug"), std::string::npos) << text;
    }
    // A cable that opens leaves no cause behind for the next text.
    NewEngine();
    ResetUsbLibraries();
    UseSim();
    ASSERT_EQ(Enable("EzUSB-0"), kCableOk);
    EXPECT_EQ(cablelink::UsbOpenCause(), "");
}

TEST_F(UsbDiscovery, CableNameWithoutNumberIsRefused)
{
    UseSim();
    // "EzUSB-x1" does contain a digit, but not right after the dash, and so it counts as having no
    // number.
    for (const char* name : {"EzUSB", "FTUSB", "EzUSB-", "EzUSB-x1"}) {
        SCOPED_TRACE(name);
        ClearLog();
        EXPECT_EQ(Enable(name), -78);
        EXPECT_NE(Log().find("has no cable number"), std::string::npos) << Log();
        EXPECT_FALSE(fnGetUSBSupport());
    }
}

TEST_F(UsbDiscovery, EzUsbOpeningLoadsTheFirmwareAndChecksPower)
{
    const std::string dir = Dir();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // opening reads it. The record holds 3 data bytes for address 0x0030. Its bytes before the
    // checksum add up to 0xE2, and 0xE2 + 0x1E = 0x100, whose low byte is the zero that Intel hex
    // asks for.
    std::ofstream(dir + "/bvktarkonusbfx2.hex") << ":0300300002337A1E\n:00000001FF\n";
    EzUsbBus().SetFirmware("USBFX2");
    UseSim();
    ASSERT_EQ(Enable("EzUSB-0", dir.c_str()), 0);
    ASSERT_EQ(EzUsbBus().Loaded().size(), 1u);
    ASSERT_EQ(EzUsbBus().Loaded()[0].size(), 1u);
    EXPECT_EQ(EzUsbBus().Loaded()[0][0].address, 0x0030);
    EXPECT_EQ(EzUsbBus().Loaded()[0][0].data, (std::vector<uint8_t>{0x02, 0x33, 0x7A}));
    EXPECT_EQ(EzUsbBus().Starts(), 1u);
    EXPECT_EQ(fnDisableUSBSupport(), 0);

    // A firmware file that is no Intel hex is refused, saying where.
    std::ofstream(dir + "/bvktarkonusbfx2.hex") << ":0300300002337A1F\n:00000001FF\n";
    ClearLog();
    EXPECT_EQ(Enable("EzUSB-0", dir.c_str()), -78);
    // The speed line comes first, so the bus speed is found and logged before the firmware is
    // loaded.
    EXPECT_EQ(Log().rfind("USB V2.0 detected.\n\nUSB Error Download HEX Firmware.\nThe hex file", 0), 0u) << Log();
    EXPECT_NE(Log().find("line 1: the record fails its checksum"), std::string::npos) << Log();
    EXPECT_FALSE(fnGetUSBSupport());

    ClearLog();
    EzUsbBus().SetSpeed(0);
    board->SetPowered(false);
    EXPECT_EQ(Enable("EzUSB-0"), -6);
    EXPECT_EQ(Log(), "USB V1.1 detected.\n\n");
    EXPECT_FALSE(fnGetUSBSupport());
    // The board is still without power, yet the result is -78 and not -6: an unknown speed ends
    // the opening before power can decide it.
    EzUsbBus().SetSpeed(7);
    EXPECT_EQ(Enable("EzUSB-0"), -78);
}

TEST_F(UsbDiscovery, AnOpeningWhoseLogCannotBeWrittenFails)
{
    UseSim();
    fnSetMaxMutexDelay(2);
    // Replaces the path that UseSim set. The directory does not exist, so the log file cannot be
    // created.
    fnSetLogFileName(LogPath("no-such-dir/engine.log").c_str());
    for (const char* name : {"EzUSB-0", "FTUSB-0"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Enable(name), -78);
        EXPECT_FALSE(fnGetUSBSupport());
        // Locking is on in this test, so getting the lock here shows that the failed opening gave
        // it back. The probe ends with each pass and frees the name again.
        platform::CableLock probe(name);
        EXPECT_EQ(probe.TryLock(), platform::CableLock::kAcquired) << "no lock is kept";
    }
    EXPECT_EQ(EzUsbBus().Starts(), 0u) << "the cable was not touched";
    EXPECT_NE(Engine().Log().LastProblem().find("no-such-dir"), std::string::npos);
}

TEST_F(UsbDiscovery, AClosingThatCannotSendTheQueueKeepsTheCableOpen)
{
    UseSim();
    ASSERT_EQ(Enable("EzUSB-0"), 0);
    ClearLog();
    // Unplugging makes the last transfer of the close fail. The engine must not forget the cable
    // at that point, because the second close, after plugging in again, still has to find it open.
    board->SetPlugged(false);
    EXPECT_EQ(fnDisableUSBSupport(), -78);
    EXPECT_EQ(Log(), "USB Error Close Driver.\n");
    EXPECT_TRUE(fnGetUSBSupport()) << "the cable stays marked open";
    board->SetPlugged(true);
    EXPECT_EQ(fnDisableUSBSupport(), 0);
    EXPECT_FALSE(fnGetUSBSupport());
}

// Another holder of the cable's lock: the opening asks at once, as the
// parallel port check and fnLockMutex share the same lock path.
class UsbLocks : public UsbDiscovery {
protected:
    void SetUp() override
    {
        UsbDiscovery::SetUp();
        ASSERT_EQ(other.TryLock(), platform::CableLock::kAcquired);
        UseSim();
        fnSetMaxMutexDelay(2);
        cablelink::CableWaitPrompt prompt;
        prompt.show = [this](const char*, const char* title, const std::string&) {
            prompts.push_back(title);
            // Letting go inside the prompt plays the other program ending while the user is being
            // asked; the engine should then get the lock on its next try.
            if (letGo)
                other.Unlock();
            return answer;
        };
        Engine().SetWaitPrompt(std::move(prompt));
    }

    platform::CableLock other{"EzUSB-0"};
    std::vector<std::string> prompts;
    // True goes on waiting, until the limit runs out if the lock stays taken; false gives up at
    // once with kCableWaitCancelled.
    bool answer = true;
    bool letGo = false;
};

TEST_F(UsbLocks, ACableTakenFromAnotherProcessIsStillChecked)
{
    letGo = true;
    // With the power off, an opening that skipped its checks after a wait would return 0 instead
    // of -6.
    board->SetPowered(false);
    EXPECT_EQ(Enable("EzUSB-0"), -6) << "the power check runs after the wait";
    EXPECT_EQ(prompts, (std::vector<std::string>{"Warning"}));
    EXPECT_LT(Clock().Slept(), std::chrono::milliseconds(5)) << "asked at once, not after a slice";
    board->SetPowered(true);
    EXPECT_EQ(Enable("EzUSB-0"), 0);
    platform::CableLock again("EzUSB-0");
    EXPECT_EQ(again.TryLock(), platform::CableLock::kBusy) << "the open cable holds its lock";
    EXPECT_EQ(fnDisableUSBSupport(), 0);
    EXPECT_EQ(again.TryLock(), platform::CableLock::kAcquired) << "closing releases it";
}

TEST_F(UsbLocks, AWaitThatRunsOutOrIsCancelledOpensNothing)
{
    struct Case {
        bool answer;
        int result;
    };
    // The order matters for the check on the time slept: the first case uses up the whole limit of
    // 2 seconds set in SetUp, and the cancelled one adds little or nothing. letGo stays false, so
    // the lock is held through both.
    for (const Case c : {Case{true, kCableLockTimeout}, Case{false, kCableWaitCancelled}}) {
        SCOPED_TRACE(c.result);
        answer = c.answer;
        ClearLog();
        EXPECT_EQ(Enable("EzUSB-0"), c.result);
        EXPECT_FALSE(fnGetUSBSupport());
        EXPECT_EQ(EzUsbBus().Starts(), 0u) << "the cable was not touched";
    }
    // One prompt for each opening, however long the wait goes on.
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_GE(Clock().Slept(), std::chrono::seconds(2)) << "the first waited for the whole limit";
    EXPECT_NE(Engine().Log().LastProblem().find("EzUSB-0"), std::string::npos) << Engine().Log().LastProblem();
}

TEST_F(UsbDiscovery, OpeningAnOpenCableStartsItAgain)
{
    OpenEzUsb();
    EXPECT_EQ(EzUsbBus().Starts(), 1u);
    EXPECT_EQ(Enable("EzUSB-0"), 0);
    EXPECT_EQ(EzUsbBus().Starts(), 2u);
    // The cable was open and working before this call. A failed reopening must leave it closed,
    // not in its earlier open state.
    board->SetPowered(false);
    EXPECT_EQ(Enable("EzUSB-0"), -6);
    EXPECT_FALSE(fnGetUSBSupport());

    NewEngine();
    // The board outlives NewEngine, so the power switched off above has to be put back by hand.
    board->SetPowered(true);
    OpenFtdi();
    EXPECT_EQ(Enable("FTUSB-0"), 0);
    // Set after the two good openings, so the log holds the failing third one alone.
    fnSetLogFileName(LogPath().c_str());
    FtdiBus().FailWrites(1);
    EXPECT_EQ(Enable("FTUSB-0"), -78);
    EXPECT_EQ(Log(), "Error communicating with FTUSB cable.\nJTAG_InitDevice function: General device IO error.\n\n");
    EXPECT_FALSE(fnGetUSBSupport());
}

TEST(UdevRules, TheRulesFileAllowsEverySupportedCable)
{
    std::ifstream in(TARKON_SOURCE_DIR "/scripts/60-tarkon-cables.rules");
    ASSERT_TRUE(in) << "scripts/60-tarkon-cables.rules";
    std::stringstream text;
    text << in.rdbuf();
    // Each supported id must have its exact rule text in the file, so adding an id to either
    // library's list also means adding its line to the rules. The check runs one way: extra lines
    // in the file do not fail it.
    for (const platform::ftdi::UsbId& id : platform::ftdi::SupportedIds())
        EXPECT_NE(text.str().find(platform::UdevRule(id.vendor, id.product)), std::string::npos) << id.chip;
    for (const platform::usblink::UsbId& id : platform::usblink::SupportedIds())
        EXPECT_NE(text.str().find(platform::UdevRule(id.vendor, id.product)), std::string::npos)
            << std::hex << id.vendor << ":" << id.product;
}

} // namespace
} // namespace cabletest
