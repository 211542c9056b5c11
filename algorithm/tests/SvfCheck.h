#pragma once

// The checks every SVF file a test writes goes through: the suite's own
// checker (SvfLint), and, for standard SVF, a play by OpenOCD (an independent
// SVF player) on a fresh simulated board served by sim_remote_bitbang, whose
// state afterwards the test compares with what the file is to leave. Files
// that use the suite's own statements (LOOP, SOURCE, BSDR ...) are for the
// suite's players alone and get the checker only.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace svftest {

// SvfLint's verdict on the file, with its finding when it fails.
::testing::AssertionResult LintPasses(const std::string& svf);

// The first statement or field of the text that only the suite's players
// read ("" when the text is standard SVF throughout).
std::string SuiteStatementIn(const std::string& text);

// The path of OpenOCD, "" when it is not installed.
std::string OpenOcd();

// OpenOCD's tap declarations for a board file, from TDO back to TDI.
std::vector<std::string> TapsOf(const std::string& board);

struct Played {
    int rc = -1;          // OpenOCD's exit code
    std::string output;   // what OpenOCD printed
    nlohmann::json state; // the board as the server left it (null when it did not run)
    // The play ran to its end and every compare matched.
    bool Succeeded() const;
};

// OpenOCD plays the file on a fresh board of the file given; the server's
// dump goes to dumpPath.
Played PlayOnFreshBoard(const std::string& svf, const std::string& board, const std::string& dumpPath);

// Every check the file's kind allows: the checker, then, for standard SVF
// when OpenOCD is installed, a play on a fresh board that must succeed.
// Returns the board's state after the play; null when the file was not
// played (suite statements, or no OpenOCD: both said in the test's output).
nlohmann::json CheckWrittenSvf(const std::string& svf, const std::string& board, const std::string& dumpPath);

// The devices of two board states agree in what a JTAG host can change.
void ExpectSameDevices(const nlohmann::json& expected, const nlohmann::json& actual);

} // namespace svftest
