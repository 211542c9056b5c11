/*
 * Checks how sim::StationBus turns the folder named by TARKON_SIM_STATION into a bus of simulated
 * cables. A folder with a board that does not parse still gives a bus, but an empty one with an
 * error text. Without the variable there is no bus, and the pointer is null.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "platform/system/tests/ScopedEnv.h"
#include "sim/SimMpsse.h"
#include "sim/SimSession.h"
#include "sim/SimStation.h"

namespace {

// Keeps the order in which the bus lists its devices, so callers can check that order.
std::vector<std::string> Serials(sim::SimFtdiBus& bus)
{
    std::vector<platform::ftdi::DeviceEntry> devices;
    std::string error;
    bus.List(devices, error);
    std::vector<std::string> serials;
    for (const auto& d : devices)
        serials.push_back(d.serial);
    return serials;
}

TEST(SimStation, OneChannelPerBoardFileInNameOrder)
{
    bkit::PrivateTempDir folder("station");
    // All five files hold the same valid board, so only the name decides which become channels.
    // Names sort as text: slot10 comes before slot2.
    for (const char* name : {"slot2.json", "slot10.json", "slot1.json", "slot1.state.json", "notes.txt"})
        std::ofstream(folder.Path() + "/" + name) << sim::DefaultBoardText();
    platform::test::ScopedEnv station("TARKON_SIM_STATION", folder.Path().c_str());
    std::string error;
    const auto bus = sim::StationBus(error);
    ASSERT_NE(bus, nullptr) << error;
    EXPECT_EQ(Serials(*bus), (std::vector<std::string>{"slot1", "slot10", "slot2"}));
    EXPECT_EQ(sim::StationBus(error), bus); // one station per process
}

TEST(SimStation, AFolderThatDoesNotReadHasNoCables)
{
    bkit::PrivateTempDir folder("station");
    std::ofstream(folder.Path() + "/bad.json") << "{ \"devices\": 3 }";
    platform::test::ScopedEnv station("TARKON_SIM_STATION", folder.Path().c_str());
    std::string error;
    const auto bus = sim::StationBus(error);
    ASSERT_NE(bus, nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(Serials(*bus).empty());
}

TEST(SimStation, WithoutTheVariableThereIsNone)
{
    platform::test::ScopedEnv station("TARKON_SIM_STATION", nullptr);
    std::string error;
    EXPECT_EQ(sim::StationBus(error), nullptr);
}

} // namespace
