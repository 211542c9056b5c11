// The simulated EZ-USB cable's configuration lines.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/usblink/UsbLink.h"
#include "sim/SimEzUsb.h"
#include "sim/SimSession.h"
#include "SimTestUtil.h"

namespace {

namespace io = platform::usblink;

// INITN as the cable reads it: before the pins are written, then with the
// pin byte holding PROGRAMN low, then high.
std::vector<int> InitnAcrossAProgramnPulse(const std::string& faults)
{
    nlohmann::json doc = nlohmann::json::parse(sim::DefaultBoardText());
    if (!faults.empty())
        doc["faults"] = nlohmann::json::parse(faults);
    std::shared_ptr<sim::SimBoard> board = simtest::BoardFrom(doc.dump());
    // An empty list matches none of the expected ones, so a refused board fails in the caller.
    if (!board)
        return {};
    sim::SimEzUsbBus bus(board);
    std::vector<io::CableEntry> cables;
    std::string error;
    bus.List(cables, error);
    int result = 0;
    std::unique_ptr<io::EzUsbCableIo> cable = bus.Open(cables.at(0), result, error);
    // Which bit of the pin byte carries PROGRAMN depends on the firmware the cable runs, so the
    // mask is looked up and not fixed here.
    const io::FirmwarePins* pins = io::PinsOfFirmware(cable->Firmware().c_str());
    // Read before the first call of Pins, so this level shows the line as the cable finds it.
    std::vector<int> levels{cable->Init()};
    cable->Pins(0);
    levels.push_back(cable->Init());
    cable->Pins(pins->qoren);
    levels.push_back(cable->Init());
    return levels;
}

// Without a fault INITN follows the pulse and reads 1, 0, 1. A stuck line keeps its level in all
// three readings, whatever PROGRAMN does.
TEST(SimEzUsb, InitnIsLowWhileProgramnIsLowUnlessTheBoardHoldsIt)
{
    struct Case {
        const char* faults;
        std::vector<int> levels;
    } const cases[] = {
        {"", {1, 0, 1}},
        {R"({ "stuckInitn": 1 })", {1, 1, 1}},
        {R"({ "stuckInitn": 0 })", {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InitnAcrossAProgramnPulse(c.faults), c.levels) << c.faults;
}

} // namespace
