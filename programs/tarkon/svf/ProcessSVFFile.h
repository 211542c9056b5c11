#pragma once

// Tarkon's entry of the SVF player: plays one SVF file live on the cable
// that "Port and Cable Setting" names, or into a tester vector file, with
// the header and trailer bits of the chain's other devices.

#include <functional>
#include <string>

#include "svfplayer/SvfPlayer.h"

namespace tarkon {
struct ShellContext;

// What every program's entry shares: the cable started (live) or the vector
// file opened (`outputFile`, vector mode), the file read and played, the
// cable flushed and, from reset, its port driver released. `report` gets
// the result and the player before anything is closed. Results as below;
// kCableDriverFailed (after its message) when pin writes of the play did not
// all reach the parallel port.
int PlaySvfFile(ShellContext& context, const std::string& file, const svfplayer::PlayOptions& options,
                const svfplayer::Flavour& flavour, const char* outputFile, int tckDelay, int* compareFailed,
                const std::function<void(int, const svfplayer::SvfPlayer&)>& report);

// The four headers and trailers of a caller, in the player's form; false
// (after the message) for a length out of range.
bool CallerPadding(ShellContext& context, const std::string& file, svfplayer::PlayOptions& options, int tirLength,
                   const unsigned char* tirData, int tdrLength, const unsigned char* tdrData, int hirLength,
                   const unsigned char* hirData, int hdrLength, const unsigned char* hdrData);

// The user has stopped the run under way: the run's abort flag, a stop
// signal or the flag a program's windows have the cable waits watch. A play
// that ends then ends as the stop, not as a failure of its own.
bool RunStopAsked(const ShellContext& context);

// "File <name>: " messages of the entries.
std::string FileMessage(const char* format, const std::string& file, int value = 0);
} // namespace tarkon

// The results besides the player's own negative codes.
inline constexpr int kSvfCableNotStarted = 1;

// 0 when the whole file played; kSvfCableNotStarted when the cable did not
// start; otherwise the first failing statement's code (a missing file, an
// output file that cannot be written and a file that ends inside a
// statement are -1), or kCableDriverFailed as for PlaySvfFile. `frequencyMHz` is the device's TCK frequency (0: 1 MHz).
int ProcessSVFFile(tarkon::ShellContext& context, const char* svfFile, int tirLength, const unsigned char* tirData,
                   int tdrLength, const unsigned char* tdrData, int hirLength, const unsigned char* hirData,
                   int hdrLength, const unsigned char* hdrData, int twoChain, int useCallerHeaders,
                   int continueOnError, float frequencyMHz, int* compareFailed, int tckDelay,
                   const char* outputFile, const char* vendor, int resetAtStart, int progConnected, int ateMode,
                   int ateQorenLevel, int ateTrstLevel);
