/*
 * Plays an embedded algorithm and data pair on a simulated board, so that tests can compare the
 * board's state before and after. PlaySlim decodes the pair into a text listing, ListingToSvf
 * turns that into flat SVF, and the SVF player sends it through the simulated cable. The current
 * board and the cable choice are global, so they are set before the cable object is made and
 * cleared once it is gone. A failure at any stage leaves its reason in the result's error text.
 */
#include "SlimPlayer.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "algorithm/tests/TkeDecode.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "platform/system/Clock.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"

namespace slimtest {
namespace {

// n one bits as SVF hexadecimal.
std::string Ones(long n)
{
    // Built from the lowest digit up, so a partial digit ends at the front: 10 bits give F, F,
    // then 3, which is "3FF". The table is indexed by the number of bits in the digit. Zero or
    // fewer bits give "0".
    std::string hex;
    for (long left = n; left > 0; left -= 4) {
        const long bits = left >= 4 ? 4 : left;
        hex.insert(hex.begin(), "0137F"[bits]);
    }
    return hex.empty() ? "0" : hex;
}

// Rounds up to whole digits: 10 bits need three. Zero or fewer still give one digit.
std::string Zeros(long n)
{
    return std::string(static_cast<size_t>(n > 0 ? (n + 3) / 4 : 1), '0');
}

// "TDI(12AB)" pieces of a shift line into " TDI (12AB)".
std::string Parts(std::istringstream& in)
{
    // The text after the opening bracket still holds the closing one, so only the opening bracket
    // is added back. Pieces without a bracket are left out.
    std::string out, piece;
    while (in >> piece) {
        const size_t open = piece.find('(');
        if (open == std::string::npos)
            continue;
        std::string value = piece.substr(open + 1);
        if (value.rfind("data:", 0) == 0)
            value = value.substr(5); // a row from the data file
        out += " " + piece.substr(0, open) + " (" + value;
    }
    return out;
}

// The lines of one open loop and how often they are to be played. The bottom block of the stack
// collects the finished output.
struct Block {
    std::vector<std::string> lines;
    long count = 1;
};

} // namespace

// svf is appended to only after the whole listing has been read, so it is unchanged on failure. An
// empty listing line counts as an unknown command and fails.
bool ListingToSvf(const std::vector<std::string>& listing, std::string& svf, std::string& error)
{
    // Loops and repeats are unrolled: the board answers at once.
    std::vector<Block> stack(1);
    std::string state = "IDLE";
    for (const std::string& line : listing) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        std::string out;
        long n = 0;
        // Instruction padding is all ones, the BYPASS code of JTAG, so other devices in the chain
        // stay out of the way. SVF needs no TDI for length 0, so it is dropped.
        if (word == "HIR" || word == "TIR") {
            in >> n;
            out = word + " " + std::to_string(n) + (n ? " TDI (" + Ones(n) + ")" : "") + ";";
        } else if (word == "HDR" || word == "TDR") {
            in >> n;
            out = word + " " + std::to_string(n) + (n ? " TDI (" + Zeros(n) + ")" : "") + ";";
        } else if (word == "ENDDR" || word == "ENDIR") {
            std::string s;
            in >> s;
            out = word + " " + s + ";";
        } else if (word == "STATE") {
            in >> state;
            // SVF lets a STATE command end only in one of these four stable states. Moves to
            // others are dropped.
            if (state == "IDLE" || state == "RESET" || state == "DRPAUSE" || state == "IRPAUSE")
                out = "STATE " + state + ";";
        } else if (word == "SIR" || word == "SDR" || word == "LSDR") {
            in >> n;
            out = (word == "SIR" ? "SIR " : "SDR ") + std::to_string(n) + Parts(in) + ";";
        } else if (word == "TCK") {
            in >> n;
            out = "RUNTEST " + std::to_string(n) + " TCK;";
        } else if (word == "TIME") {
            in >> n;
            // The listing counts in microseconds: 50 becomes "50E-06 SEC".
            out = "RUNTEST " + std::to_string(n) + "E-06 SEC;";
        } else if (word == "LOOP" || word == "REPEAT") {
            in >> n;
            stack.push_back({{}, n});
            continue;
        } else if (word == "PASS") {
            // The passes of a repeat that reads data rows are listed one by
            // one: the block is played as listed.
            if (stack.size() < 2) {
                error = "a pass outside a repeat";
                return false;
            }
            // A repeat of 3 with its three passes written out already holds every line. Keeping
            // the count at 3 would play nine passes.
            stack.back().count = 1;
            continue;
        } else if (word == "ENDLOOP" || word == "ENDREPEAT") {
            if (stack.size() < 2) {
                error = "an end without its loop";
                return false;
            }
            // Copied before the pop, which destroys the original. The lines go into the enclosing
            // block, so nested counts multiply: 2 around 3 gives 6.
            Block body = stack.back();
            stack.pop_back();
            for (long i = 0; i < body.count; ++i)
                stack.back().lines.insert(stack.back().lines.end(), body.lines.begin(), body.lines.end());
            continue;
        } else if (word == "PIN" || word == "LCOUNT" || word == "LDELAY" || word == "END") {
            // pins are not wired on the board; a loop-verify is tried once
            continue;
        } else {
            error = "cannot play: " + line;
            return false;
        }
        if (!out.empty())
            stack.back().lines.push_back(out);
    }
    // Anything above the bottom block is a loop that was never closed.
    if (stack.size() != 1) {
        error = "a loop without its end";
        return false;
    }
    for (const std::string& l : stack[0].lines)
        svf += l + "\n";
    return true;
}

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

Played PlaySlim(const std::string& algoFile, const std::string& dataFile, const std::string& boardFile,
                const nlohmann::json& faults, bool rereadRows)
{
    Played p;
    std::vector<unsigned char> data = ReadBytes(dataFile);
    // Appends all but the first byte a second time, for algorithms that read the rows twice: {0,
    // A, B} becomes {0, A, B, A, B}.
    if (rereadRows && !data.empty())
        data.insert(data.end(), data.begin() + 1, data.end());
    p.listing = svptest::DecodeEmbedded(svptest::Embedded::Slim, ReadBytes(algoFile), data, 8, true);
    // The decoder reports a failure as a last line beginning with ERROR.
    if (!p.listing.empty() && p.listing.back().rfind("ERROR", 0) == 0) {
        p.error = p.listing.back();
        return p;
    }
    std::string svf;
    if (!ListingToSvf(p.listing, svf, p.error))
        return p;
    // A bare name is looked up among the simulator's boards; one with a slash is used as a path.
    std::ifstream in(boardFile.find('/') == std::string::npos
                         ? std::string(TARKON_SOURCE_DIR) + "/sim/boards/" + boardFile
                         : boardFile);
    nlohmann::json board = nlohmann::json::parse(in);
    // Replaces any faults the board file lists; null leaves them as they are.
    if (!faults.is_null())
        board["faults"] = faults;
    std::shared_ptr<sim::SimBoard> sim = sim::SimBoard::Parse(board.dump(), boardFile, p.error);
    if (!sim)
        return p;
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    sim::SetCurrentBoard(sim);
    fnSetCable("SIM");
    p.before = nlohmann::json::parse(sim->DumpState());
    {
        // This scope ends the player, port and cable before the state is read and the board is
        // taken away.
        CInterface cable;
        svfplayer::CablePort port(cable);
        svfplayer::PlayerHost host;
        svfplayer::SvfPlayer player(port, host);
        p.code = player.Play(svf, svfplayer::PlayOptions{});
        if (p.code != 0)
            p.error = "SVF line " + std::to_string(player.LineNumber());
    }
    p.state = nlohmann::json::parse(sim->DumpState());
    // Clears the global choices so that the next test does not inherit this board.
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
    return p;
}

} // namespace slimtest
