#pragma once

// A player of TKE listings for the tests: the listing of a TKE 12.1 file or
// of the TKE memory stream (svptest::DecodeTkeFile, DecodeTkeMemory) played
// live through an SvpPort, as a programming host plays the stream on its
// cable. Repeat blocks run once per pass with their data rows; a loop runs
// its body until every verify in it passes, at most its count of times.
// Pin settings are left out: a host sets its pins before it plays.

#include <string>
#include <vector>

class SvpPort;

namespace runnertest {

struct PlayResult {
    int rc = 0;          // 0, or the first failing result of the port
    std::string failure; // the line that failed, or why the listing cannot be played
};

PlayResult PlayTkeListing(const std::vector<std::string>& listing, SvpPort& port);

} // namespace runnertest
