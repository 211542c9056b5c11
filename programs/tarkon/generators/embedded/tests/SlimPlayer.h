#pragma once

// The tests' slim TKE player: the pair decoded by the tests' reader, its
// listing played as SVF by the shared player on the simulated board.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace slimtest {

struct Played {
    int code = -100; // the SVF player's result
    std::string error;
    std::vector<std::string> listing;
    nlohmann::json before;
    nlohmann::json state;
};

// The SVF statements of a slim listing; false (error set) for a line the
// board cannot be driven by.
bool ListingToSvf(const std::vector<std::string>& listing, std::string& svf, std::string& error);

// Plays the pair on the board file of sim/boards/, or on the board file
// a path names (faults added when given). rereadRows: the pair is one
// device's program-and-verify, whose verify reads the rows its program
// part took from the data file once more (a turbo stream carries the
// verify's rows of its own).
Played PlaySlim(const std::string& algoFile, const std::string& dataFile, const std::string& boardFile,
                const nlohmann::json& faults = nullptr, bool rereadRows = true);

std::vector<unsigned char> ReadBytes(const std::string& path);

} // namespace slimtest
