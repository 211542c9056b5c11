/*
 * Takes an SVF file through lint, a scan for statements outside the standard and, where possible,
 * a play on a simulated board. CheckWrittenSvf drives the sequence and returns null early when the
 * scan finds such a statement or no player is installed. PlayOnFreshBoard derives the tap
 * declarations from the board file, starts the server, runs the player against its port and takes
 * the board's state from stopping the server. Failures are recorded as gtest expectations along
 * the way, so these functions belong inside a running test, and a null result alone does not mean
 * failure.
 */
#include "algorithm/tests/SvfCheck.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "algorithm/SvfLint.h"
#include "sim/SimBoard.h"
#include "sim/tests/OpenOcdHarness.h"

namespace svftest {

namespace {

// A file that cannot be opened gives an empty string, in which SuiteStatementIn finds nothing.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Upper(std::string word)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : word)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

bool IsWordByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

::testing::AssertionResult LintPasses(const std::string& svf)
{
    svflint::Finding finding;
    if (svflint::CheckFile(svf, &finding) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << svf << ": " << finding.message;
}

// Scans once, word by word. The first word of each statement is compared with kStatements exactly,
// later words with kFields in any case. In "SDR 8 TDI (00) dmask (FF);" SDR uses up the statement
// start, 8, TDI and 00 match no field, and "dmask" is returned as written.
std::string SuiteStatementIn(const std::string& text)
{
    // Statements the suite's writers add, in the case they write them.
    static const char* const kStatements[] = {"LSDR", "LDELAY", "LCOUNT", "QOREN", "LVDS", "BSDR", "UHDR",
                                              "BDELAY", "LOOP", "ENDLOOP", "I2C_START", "I2C_RESTART",
                                              "I2C_STOP", "SOURCE"};
    // Scan fields beyond standard SVF (keywords: any case).
    static const char* const kFields[] = {"DMASK", "CMASK", "READ", "RMASK", "CRC"};
    bool statementStart = true;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Skipping comments keeps a word such as LOOP inside one from counting. The statementStart
        // flag is left alone, so a statement may continue after a comment.
        if (c == '!' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (c == ';') {
            statementStart = true;
            ++i;
            continue;
        }
        if (c == '"')
            return "a quoted string";
        if (!IsWordByte(c)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && IsWordByte(text[end]))
            ++end;
        const std::string word = text.substr(i, end - i);
        i = end;
        if (statementStart) {
            statementStart = false;
            for (const char* s : kStatements)
                if (word == s)
                    return word;
            continue;
        }
        for (const char* f : kFields)
            if (Upper(word) == f)
                return word;
    }
    return std::string();
}

std::string OpenOcd()
{
    return simtest::FindProgram("openocd");
}

std::vector<std::string> TapsOf(const std::string& board)
{
    std::string error;
    const std::shared_ptr<sim::SimBoard> b = sim::SimBoard::Load(board, error);
    EXPECT_TRUE(b) << board << ": " << error;
    std::vector<std::string> taps;
    if (!b)
        return taps;
    // Counts down without letting the unsigned index pass zero: a chain of two yields t1, then t0.
    // Each name keeps the device's index in the chain.
    for (size_t i = b->Chain().Size(); i-- > 0;) {
        const sim::SimDevice& d = b->Chain().Device(i);
        std::string tap = "jtag newtap t" + std::to_string(i) + " tap -irlen " + std::to_string(d.IrLength());
        if (sim::IsValidIdcode(d.Idcode())) {
            char id[16];
            std::snprintf(id, sizeof id, "0x%08x", d.Idcode());
            tap += std::string(" -expected-id ") + id;
        }
        taps.push_back(tap);
    }
    return taps;
}

bool Played::Succeeded() const
{
    // The default rc of -1 makes a play that never started count as failed.
    return rc == 0 && output.find("svf file programmed successfully") != std::string::npos;
}

Played PlayOnFreshBoard(const std::string& svf, const std::string& board, const std::string& dumpPath)
{
    Played played;
    const std::string openocd = OpenOcd();
    const std::vector<std::string> taps = TapsOf(board);
    // Returns the defaults, rc -1 and a null state, when there is no player or the board gave no
    // taps.
    if (openocd.empty() || taps.empty())
        return played;
    simtest::RemoteBitbangRun run;
    const int port = run.StartServer(board, dumpPath);
    EXPECT_NE(port, 0) << run.ServerOutput();
    if (port == 0)
        return played;
    played.rc = simtest::RemoteBitbangRun::RunOpenOcd(openocd, port, taps, {"svf -quiet " + svf}, played.output);
    // The state comes from stopping the server, so this must follow the player's run.
    played.state = run.StopServer();
    return played;
}

nlohmann::json CheckWrittenSvf(const std::string& svf, const std::string& board, const std::string& dumpPath)
{
    EXPECT_TRUE(LintPasses(svf));
    const std::string suite = SuiteStatementIn(ReadAll(svf));
    if (!suite.empty()) {
        std::cout << "[ note ] " << svf << " holds " << suite << ", which only the suite's players read: checked by SvfLint alone\n";
        return nlohmann::json();
    }
    if (OpenOcd().empty()) {
        std::cout << "[ note ] openocd is not installed: " << svf << " is checked by SvfLint alone\n";
        return nlohmann::json();
    }
    const Played played = PlayOnFreshBoard(svf, board, dumpPath);
    EXPECT_TRUE(played.Succeeded()) << svf << "\n" << played.output;
    EXPECT_TRUE(played.state.is_object()) << svf;
    // The state of a failed play is withheld, so a caller cannot take a partly programmed board
    // for the result.
    return played.Succeeded() ? played.state : nlohmann::json();
}

void ExpectSameDevices(const nlohmann::json& expected, const nlohmann::json& actual)
{
    simtest::ExpectSameDevices(expected, actual);
}

} // namespace svftest
