#include "stepper/FrameTables.h"

namespace stepper {

const FrameCommand* FindFrameCommand(const std::vector<FrameCommand>& table, std::uint32_t id)
{
    for (const FrameCommand& c : table)
        if (c.id == id)
            return &c;
    return nullptr;
}

std::vector<widgets::MenuCommand> MenuCommandsOf(const std::vector<FrameCommand>& table)
{
    std::vector<widgets::MenuCommand> rows;
    for (const FrameCommand& c : table)
        rows.push_back({c.id, c.text, c.accelerator, c.picture});
    return rows;
}

} // namespace stepper
