#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimDevice.h"

namespace sim {

class SimBoard;

// A multi-port scan-path linker (TAPLINK2-like) in a board's chain: a TAP
// device with a 32-bit port select register. The devices behind a
// secondary port join the chain right after the linker once the select
// word has that port's bit set, and leave it once the bit is cleared; the
// change takes effect when the linker's TAP next stands in
// Test-Logic-Reset or Run-Test/Idle, the joining devices in that state too.
//
// Instructions (8 bits): IDCODE 0x01, SELECT 0xC5 (the select word, read
// back as it stands), DESELECT 0xC6 (the bits shifted in are cleared from
// the select word), BYPASS 0xFF.
class SimScanLinker {
public:
    static constexpr uint8_t kSelect = 0xC5;
    static constexpr uint8_t kDeselect = 0xC6;
    static constexpr uint32_t kIdcode = 0x0A1B2EFB;

    // Puts a linker named `name` into the board's chain before `position`
    // with the devices of each port, by select-word bit. Null with an error
    // when a description does not hold.
    static std::shared_ptr<SimScanLinker> Attach(SimBoard& board, size_t position, const std::string& name,
                                                 std::map<int, std::vector<DeviceDescription>> ports,
                                                 std::string& error);

    uint32_t Select() const { return m_select; }
    // Port bits whose devices are in the chain now.
    uint32_t Joined() const { return m_joined; }

private:
    void AfterRising();

    SimBoard* m_board = nullptr;
    SimDevice* m_device = nullptr;
    uint32_t m_select = 0;
    uint32_t m_pending = 0;
    bool m_changed = false;
    uint32_t m_joined = 0;
    // The devices of each port while out of the chain, and their order in it.
    std::map<int, std::vector<std::unique_ptr<SimDevice>>> m_parked;
    std::map<int, std::vector<SimDevice*>> m_members;
};

} // namespace sim
