#pragma once

// What the tables of offered operations share: a case, the seat of its
// family on a board, the chain file that runs it from the command line, and
// the check that it succeeds or is refused with its reason.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace offered {

using programtest::kSource;

enum class Way { kRun, kTurbo, kSvf, kSvfRevC, kSvfRevD, kSvfRevCD };

struct Case {
    const char* name;
    const char* family;
    const char* operation;
    Way way;
    // Empty: the run succeeds. Otherwise what the refusal says; the
    // operation itself never ran and no SVF file was written.
    const char* refused = "";
    std::vector<std::string> extra = {}; // more options of the command line
    std::string option = "";             // more of the device's options
    // Registers the tested part holds after a run that succeeds, by name,
    // in the hexadecimal digits of the board's state dump.
    std::map<std::string, std::string> left = {};
    // Set: an SVF file whose statements the shared player does not play (an
    // I2C part's bus transfers): it must hold this statement and is not
    // played.
    const char* builtWith = nullptr;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.family << ": " << c.operation; }

// One device of a chain file: the family's device under test or a neighbour
// in bypass.
struct Member {
    const char* family;
    const char* name;
    const char* idcode;
    int irLength;
    const char* package = "";
    const char* pon = "";
};

// How a family sits on its board: the board file (empty: the default
// board), the chain's devices and which of them is tested.
struct Seat {
    std::string board;
    std::vector<Member> chain;
    std::size_t tested = 0;
    std::string option; // more of the tested device's options
};

inline const Member kSb24{"SimBoundary", "sb24", "0x1A5C0EFB", 6};
inline const Member kSb16{"SimBoundary", "sb16", "0x2B6D1EFB", 8};
inline const Member kSf256{"SimFuse", "sf256", "0x3C7E2EFB", 8, "SIM8", "SF256-SIM8"};


// A part that only answers with its ID code: a board of it alone, with
// the boundary register its record gives.
std::string IdOnlyBoard(const shelltest::TempFolder& folder, const std::string& idcode, int boundary);

std::string DeviceText(const Member& m, int position, const std::string& operation, const std::string& file,
                       const std::string& option);

// A JEDEC file of rows of fuses, as a fitter writes one: fuse(row, column)
// gives each fuse's digit; the fuses of the total past the rows are ones.
template <class Fuse>
std::string JedecFile(const shelltest::TempFolder& folder, const std::string& name, int rows, int width, int total,
                      Fuse fuse)
{
    std::string text = "\x02" "Fuses\r\nDEVICE NAME: " + name + "\r\n*\r\nQF" + std::to_string(total) +
                       "*\r\nQP8*\r\nF0*\r\nG0*\r\nL00000\r\n";
    unsigned sum = 0;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < width; ++col) {
            const char digit = fuse(row, col);
            text += digit;
            const int at = row * width + col;
            if (digit == '1')
                sum += 1u << (at % 8);
        }
        text += row == rows - 1 && total == rows * width ? "*\r\n" : "\r\n";
    }
    for (int at = rows * width; at < total; ++at) {
        text += '1';
        sum += 1u << (at % 8);
        if (at == total - 1)
            text += "*\r\n";
    }
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "C%04X*\r\n\x03", sum & 0xFFFF);
    text += checksum;
    unsigned transmission = 0;
    for (const char ch : text)
        transmission += static_cast<unsigned char>(ch);
    char tail[8];
    std::snprintf(tail, sizeof tail, "%04X\r\n", transmission & 0xFFFF);
    const std::string path = folder.File(name + ".jed");
    shelltest::WriteText(path, text + tail);
    return path;
}

// An erased 256-fuse array: what a fresh board holds.
std::string ErasedJedec(const shelltest::TempFolder& folder);

// The chain file of a case: the seat's devices, the tested one with the
// case's operation and data file, the others in bypass.
std::string ChainText(const Case& c, const Seat& seat, const std::string& dataFile);

bool WritesSvf(Way way);
std::vector<std::string> Arguments(const Case& c, const std::string& chain, const std::string& svf);

struct Played {
    int rc = 0;
    int line = 0;      // where the player stopped
    std::string state; // the board's state dump after the play
};

// The SVF file played by the shared player on the board (empty: the
// default board).
Played PlayOnBoard(const std::string& svf, const std::string& boardFile);

// How the cable reaches the tested part when an SVF file plays: its JTAG
// port, or its slave SPI port (the TAP moves clock nothing). kI2c: a run
// goes through a USB cable in I2C mode, on the board as the one board of a
// simulated station (its dump then is the station's).
enum class Link { kJtag, kSlaveSpi, kI2c };
Played PlayOnBoard(const std::string& svf, const std::string& boardFile, Link link);

// The registers a case expects of the tested part, against a state dump.
void ExpectLeft(const Case& c, const std::string& state, std::size_t device);

// The case run, or built and played, on the seat's board: it succeeds, or
// is refused with its reason before anything ran.
void ExpectOffered(const Case& c, const Seat& seat, const shelltest::TempFolder& folder, const std::string& dataFile);
void ExpectOffered(const Case& c, const Seat& seat, const shelltest::TempFolder& folder, const std::string& dataFile,
                   Link link);
// The same for a chain file of the seat's own layout (a loader with a flash
// behind it, say); its tested device is the seat's.
void ExpectOfferedInChain(const Case& c, const Seat& seat, const shelltest::TempFolder& folder,
                          const std::string& chainText, Link link = Link::kJtag);

// The command line's cable options of a run on an I2C board: a USB cable
// of a simulated station holding that board alone, set up in the folder;
// stationDump is where the station leaves the board's state.
struct I2cStation {
    std::vector<std::string> cable;
    std::string environment;
    std::string stationDump;
};
I2cStation I2cStationOf(const shelltest::TempFolder& folder, const std::string& boardFile);

// Families and their operations, as a database file offers them.
std::map<std::string, std::vector<std::string>> OfferedByDatabase(const std::string& xdf);

// The families of database files (all of a file's where the set is empty)
// against a table: every offered operation has a run and an SVF build in
// it (and a turbo run, where the table asks for that too), and it runs
// nothing a family no longer offers.
using Databases = std::vector<std::pair<std::string, std::set<std::string>>>;
enum class TurboCoverage { kNotAsked, kEveryOperation };
void ExpectTableCoversDatabases(const Databases& databases, const std::vector<Case>& cases,
                                TurboCoverage turbo = TurboCoverage::kNotAsked);

// Reasons of the refusals that many families share.
constexpr const char* kNoSvf = "Operation is not supported in SVF mode.";
// A turbo run of an operation the family's turbo algorithm does not list.
constexpr const char* kNoTurbo = "The turbo process cannot run this operation.";

} // namespace offered
