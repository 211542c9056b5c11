// What every program's cable start-up reads the same way: the "Port" forms,
// the driver texts and the parallel-port texts.

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/tests/Unprivileged.h"
#include "cable/CableSetting.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "cable/ports/PpdevPort.h"
#include "platform/system/UsbAccess.h"

namespace {

using cablelink::PortSetting;

TEST(CableSetting, PortTextsGiveTheirPortsAndCables)
{
    // `name` is compared with usbName for a USB case and with comPort for the others, so an empty
    // name on a parallel case means that comPort stays empty.
    struct Case {
        const char* text;
        PortSetting::Kind kind;
        uint16_t output;
        uint16_t input;
        const char* name;
    };
    // The input port is the output port plus one, for example 0x3BC and 0x3BD, and the 0x prefix
    // and leading zero are optional. A serial or USB name leaves the addresses at the defaults
    // 0x378 and 0x379, and a USB name keeps its case as typed.
    const Case cases[] = {
        {"", PortSetting::kParallel, 0x378, 0x379, ""},
        {"0x03BC", PortSetting::kParallel, 0x3BC, 0x3BD, ""},
        {"0x0278", PortSetting::kParallel, 0x278, 0x279, ""},
        {"3BC", PortSetting::kParallel, 0x3BC, 0x3BD, ""},
        {"0x378", PortSetting::kParallel, 0x378, 0x379, ""},
        {"2F8", PortSetting::kParallel, 0x2F8, 0x2F9, ""},
        {"COM2", PortSetting::kSerial, 0x378, 0x379, "COM2"},
        {"EzUSB-0", PortSetting::kUsb, 0x378, 0x379, "EzUSB-0"},
        {"ftusb-1", PortSetting::kUsb, 0x378, 0x379, "ftusb-1"},
    };
    for (const Case& c : cases) {
        const PortSetting port = cablelink::ParsePortSetting(c.text);
        EXPECT_EQ(port.kind, c.kind) << c.text;
        EXPECT_EQ(port.output, c.output) << c.text;
        EXPECT_EQ(port.input, c.input) << c.text;
        EXPECT_EQ(c.kind == PortSetting::kUsb ? port.usbName : port.comPort, c.name) << c.text;
    }
}

// The driver texts keep their first line; what follows is how Linux gives
// a user the port or the cable, with no Windows installation left in it,
// and where to look further. Nothing has failed yet: no cause is known.
TEST(CableSetting, DriverTextsKeepTheirFirstLineAndGiveTheLinuxSteps)
{
    // The parallel texts depend on what the gate last met: after a refused port they name that
    // cause instead of the general steps. Resetting it keeps this test independent of those run
    // before it.
    platform::LptGateReset();
    cablelink::ScopedEngine engine;
    struct Case {
        std::string text;
        const char* first;
        std::vector<const char*> hints;
    };
    const std::vector<const char*> parallel = {"/dev/parportN", "ppdev", "usermod -aG lp", "qordriverinstl",
                                               "\"Cables on Linux\""};
    // The rules file beside the program, not the source tree's.
    const std::string copy = "  sudo cp " + platform::OwnCableRules() + " /etc/udev/rules.d/\r\n";
    // The vector stores bare pointers, one of them into `copy`, so that string has to stay alive
    // and unchanged until the loop is done.
    const std::vector<const char*> usb = {copy.c_str(), "plugdev", "qordriverinstl", "\"Cables on Linux\""};
    const Case cases[] = {
        {cablelink::TextParallelDriver(), "Failed to Load BVK WinNT/2000/XP Parallel Port Driver.\r\n", parallel},
        {cablelink::TextNtDriver(), "Fail to Load Windows NT/2000/XP Driver.\r\n", parallel},
        {cablelink::TextFtdiOpen(), "Failed to Open FTDI USB port.\r\n", usb},
        {cablelink::TextFtdiDriver(), "Failed to Load FTDI USB Driver.\r\n", usb},
        {cablelink::TextUsbDriver(), "Failed to Load BVK Windows USB Driver.\r\n", usb},
    };
    for (const Case& c : cases) {
        // Searching backwards from position 0 can match at the start only, so this is a prefix
        // test.
        EXPECT_EQ(c.text.rfind(c.first, 0), 0u) << c.text;
        // The first line is cut off before the search for Windows words, since several of the
        // first lines contain "Windows" or "WinNT" themselves and would fail the check.
        const std::string rest = c.text.substr(std::string(c.first).size());
        for (const char* hint : c.hints)
            EXPECT_NE(rest.find(hint), std::string::npos) << hint << "\n" << rest;
        for (const char* windows : {"Windows", "WinNT", "Help topic", "Installing/Uninstalling"})
            EXPECT_EQ(rest.find(windows), std::string::npos) << windows << "\n" << rest;
        EXPECT_EQ(c.text.substr(c.text.size() - 2), "\r\n");
    }
}

// A port the system refused: the text says which and why, in the port
// layer's words, in place of the steps for every case.
TEST(CableSetting, TheParallelDriverTextNamesWhyThePortWouldNotOpen)
{
    const std::string first = "Failed to Load BVK WinNT/2000/XP Parallel Port Driver.\r\n\r\n";
    // The factory stays with the gate after this lambda returns, so it captures `stem` by value.
    // The port index is appended to it: "/nonexistent/parport" and index 0 give
    // "/nonexistent/parport0", the name the text must quote.
    const auto useNodes = [](const std::string& stem) {
        platform::LptGateReset();
        platform::LptGateSetPortFactory([stem](int index, int& result, std::string& error) {
            return std::unique_ptr<platform::PortIo>(
                platform::PpdevPort::Open(stem + std::to_string(index), result, error));
        });
    };
    useNodes("/nonexistent/parport");
    // The value 1 stands for a driver that did not load. The call has to come first, because the
    // refusal it meets is what the text below reports.
    ASSERT_EQ(nInstallDriver(nullptr, nullptr), 1);
    std::string text = cablelink::TextParallelDriver();
    EXPECT_EQ(text.rfind(first + "The parallel port /nonexistent/parport0 does not exist: this computer has no "
                                 "parallel port, or the kernel's ppdev driver is not loaded (sudo modprobe ppdev).\r\n"
                                 "qordriverinstl",
                         0),
              0u)
        << text;

    // A node this user may not open (as root the check runs as another user).
    const std::string dir = std::filesystem::temp_directory_path() / ("lockedports-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/parport0") << "x";
    std::filesystem::permissions(dir + "/parport0", std::filesystem::perms::none);
    ASSERT_TRUE(testsupport::GiveToCheckUser(dir + "/parport0"));
    // The owner is read after the file has been handed over, so the expected text names the group
    // the file has by then. A group without an entry gives null, and its number is used in place
    // of a name.
    struct stat st {};
    ASSERT_EQ(::stat((dir + "/parport0").c_str(), &st), 0);
    const struct group* owner = ::getgrgid(st.st_gid);
    const std::string group = owner ? owner->gr_name : std::to_string(st.st_gid);
    // The lambda hands back a code instead of asserting, and the message of the check below spells
    // the codes out. The factory is installed inside it, so the node is opened as the user who may
    // not.
    const int outcome = testsupport::RunUnprivileged([&] {
        useNodes(dir + "/parport");
        if (nInstallDriver(nullptr, nullptr) != 1)
            return 1;
        const std::string said = cablelink::TextParallelDriver();
        const std::string cause = "No permission to open the parallel port " + dir + "/parport0: give your user the "
                                  "group " + group + " that owns it (sudo usermod -aG " + group +
                                  " $USER), then log in again.\r\n";
        if (said.rfind(first + cause, 0) != 0)
            return 2;
        // "/dev/parportN" belongs to the general steps. Finding it here would mean that the text
        // gives the cause and the steps for every case together.
        return said.find("/dev/parportN") == std::string::npos ? 0 : 3;
    });
    EXPECT_EQ(outcome, 0) << "1: opened, 2: another cause, 3: the steps for every case as well";
    std::filesystem::remove_all(dir);
    // Without the reset the gate would keep a factory that points into the directory just removed.
    platform::LptGateReset();
}

TEST(CableSetting, NotDetectedTextNamesFixedPortsOrThePortText)
{
    // 0x3BC is one of the three fixed ports and is written from the number with four digits,
    // 0x03BC. 0x2F8 is not, so the text typed by the user appears unchanged. For 0x378 the empty
    // port text is not used at all.
    EXPECT_EQ(cablelink::ParallelNotDetectedText(0x3BC, "3BC"),
              "qorDOWNLOAD cable not detected on parallel port address 0x03BC.\r\n");
    EXPECT_EQ(cablelink::ParallelNotDetectedText(0x2F8, "2F8"),
              "qorDOWNLOAD cable not detected on parallel port address 2F8.\r\n");
    EXPECT_EQ(cablelink::ParallelPowerOffText(0x378, ""),
              "qorDOWNLOAD cable detected on parallel port address 0x0378.\r\nHowever, the board power is not turned "
              "ON.\r\n");
}

TEST(CableSetting, TheSimulatedCableIsDrivenAsItsBoardIsWired)
{
    EXPECT_EQ(cablelink::WiredCableType("USB2"), "USB2");
    EXPECT_EQ(cablelink::WiredCableType("PELMOR"), "PELMOR");
    // Without a board of its own the simulated cable is the default board's BRENVOK.
    EXPECT_EQ(cablelink::WiredCableType("SIM"), "BRENVOK");
}

} // namespace
