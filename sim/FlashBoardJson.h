#pragma once

// The "flashes" of a board file, and their state in the board's dump.

#include <nlohmann/json_fwd.hpp>

namespace sim {

class SimBoard;

void ParseFlashes(const nlohmann::json& list, SimBoard& board);
void DumpFlashes(const SimBoard& board, nlohmann::json& doc);

} // namespace sim
