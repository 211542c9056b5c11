/*
 * Checks the listing of serial ports against a temporary directory tree instead of the machine's
 * own devices. A test creates device nodes and tty class entries, maps COM names to paths in the
 * devices map, then calls List, which runs the enumeration and collects what its callback
 * receives. The tree is built anew for each test and removed afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "widgets/models/SerialPorts.h"

namespace fs = std::filesystem;

namespace {

// A private sysfs-like tree with a /dev beside it.
class FakeSys : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "serialsysXXXXXX").string();
        // mkdtemp writes the final name into tmpl itself, so root may be set only after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        fs::create_directories(root / "dev");
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path Node(const std::string& name)
    {
        const fs::path p = root / "dev" / name;
        // A regular file with one byte stands for the device, so the node exists without any
        // hardware.
        std::ofstream(p).put('\n');
        return p;
    }
    // A tty class entry; a device directory with an optional USB product
    // two levels up.
    void Tty(const std::string& name, bool withDevice, const std::string& product = "")
    {
        const fs::path entry = root / "sys" / "class" / "tty" / name;
        fs::create_directories(entry);
        if (!withDevice)
            return;
        const fs::path usb = root / "sys" / "devices" / ("usb-" + name);
        const fs::path iface = usb / "1-1:1.0" / name;
        fs::create_directories(iface);
        if (!product.empty())
            std::ofstream(usb / "product") << product << "\n";
        // The link leads to usb-<name>/1-1:1.0/<name>, and two levels up from there lies the
        // folder with the product file.
        fs::create_directory_symlink(iface, entry / "device");
    }
    std::vector<std::pair<std::string, std::string>> List(int stopAfter = 99)
    {
        struct Ctx {
            std::vector<std::pair<std::string, std::string>> ports;
            int stopAfter;
        } ctx{{}, stopAfter};
        // The lambda captures nothing, so it converts to a plain function pointer and gets its
        // state through the void pointer. A result of 0 ends the listing: with stopAfter 1 the
        // first port gives 1 < 1, which is false.
        const auto cb = [](void* c, SerialPortInfo* info) -> int {
            auto* ctx = static_cast<Ctx*>(c);
            ctx->ports.emplace_back(info->portName, info->friendlyName);
            return static_cast<int>(ctx->ports.size()) < ctx->stopAfter;
        };
        // True is expected even when the callback stops early or no port is found. A COM name the
        // test did not map gets an empty path from the map.
        EXPECT_TRUE(widgets::EnumSerialPortsIn((root / "sys").string(),
                                               [&](const std::string& port) { return devices[port]; }, cb, &ctx));
        return ctx.ports;
    }

    fs::path root;
    std::map<std::string, std::string> devices;
};

TEST_F(FakeSys, MappedUsbAdapterIsListedUnderItsComName)
{
    const fs::path usb = Node("ttyUSB0");
    const fs::path link = root / "dev" / "cable";
    fs::create_symlink(usb, link);
    Tty("ttyUSB0", true, "FT232R USB UART");
    devices["COM2"] = link.string(); // symlinks are resolved
    devices["COM1"] = (root / "dev" / "ttyS0").string(); // absent device
    devices["COM3"] = Node("ttyS2").string();
    Tty("ttyS2", false); // a ttyS line without a UART behind it
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(List(), (std::vector<P>{{"COM2", "FT232R USB UART"}}));
}

TEST_F(FakeSys, PlainPortsShowTheirPathAndTheCallbackMayStop)
{
    devices["COM1"] = Node("ttyS0").string();
    Tty("ttyS0", true);
    devices["COM3"] = Node("ttyACM0").string();
    // Unlike a ttyS line, this one is listed without a device entry.
    Tty("ttyACM0", false);
    devices["COM2"] = Node("lp0").string(); // not a serial line
    const auto all = List();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (std::pair<std::string, std::string>{"COM1", devices["COM1"]}));
    EXPECT_EQ(all[1].first, "COM3");
    EXPECT_EQ(List(1).size(), 1u);
}

TEST_F(FakeSys, NoPorts)
{
    // Not even the sys directory exists here, and the enumeration still succeeds.
    EXPECT_TRUE(List().empty());
}

} // namespace
