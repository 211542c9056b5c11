#pragma once

// Boards longer than the ones sim/boards/ holds, for chains whose header
// and trailer counts need many devices.

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace simtest {

// Writes to path the board file `source` of sim/boards/ with its devices
// replaced by `count` copies of its device `index`, named prefix1,
// prefix2 ... from TDI to TDO; copy i answers idcodes[i] when given.
// Returns path.
inline std::string WriteBoardOfCopies(const std::string& source, int index, int count, const std::string& prefix,
                                      const std::string& path, const std::vector<std::string>& idcodes = {})
{
    std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/sim/boards/" + source);
    nlohmann::json board = nlohmann::json::parse(in);
    const nlohmann::json part = board["devices"][static_cast<size_t>(index)];
    board["name"] = std::to_string(count) + " copies of " + part["name"].get<std::string>();
    board["devices"] = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        nlohmann::json d = part;
        d["name"] = prefix + std::to_string(i + 1);
        if (static_cast<size_t>(i) < idcodes.size())
            d["idcode"] = idcodes[static_cast<size_t>(i)];
        board["devices"].push_back(d);
    }
    std::ofstream(path, std::ios::binary) << board.dump(2);
    return path;
}

} // namespace simtest
