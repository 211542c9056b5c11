#pragma once

// The road from a chain SVF file to a TKE file through the console
// converters svf2tke8 to svf2tke12, shared by the command line and the
// Generate TKE pages: which converter, which words, the second file of
// the chain's pass-through devices, and the run itself. The converter
// writes into a private folder; its file replaces the target only when it
// ended with 0, so a failure keeps the old file.

#include <optional>
#include <string>
#include <vector>

class XcfChainDev;
class XcfProject;

namespace tarkon {
struct ShellContext;
}

namespace tarkon::tke {

// One converter, below the program folder.
struct Converter {
    int version;             // 8 to 12
    const char* program;     // relative to the program folder
    const char* inputOption; // null: the input file stands alone
    const char* outputOption;
};
// Null for a version without converter.
const Converter* ConverterOf(int version);
// The converter's full path.
std::string ConverterPath(const ShellContext& context, const Converter& converter);

// A device whose own SVF file passes through to the converter.
bool IsPassThroughSvfDevice(XcfChainDev* device);

// How the pass-through words are written: the command line and the pages
// differ in three details.
struct PassThroughStyle {
    int version = 12;
    bool skipZevChains = true; // the command line leaves ZEV chains out
    bool bypassWord = true;    // "-bypass" before a length (versions 8 and 9 on the command line: none)
    bool staplDevices = false; // JTAG-STAPL devices played into SVF files (the TKE 12 page)
    std::string staplFolder;   // where their SVF files go
};
// The converter's input words for the chain's second file: the pass-through
// devices' SVF files, the other devices as their bypass lengths. A
// JTAG-STAPL device that cannot be played is bypassed after its message.
// None (after the message) when a bypassed device's instruction length
// cannot be read.
std::optional<std::vector<std::string>> PassThroughArguments(ShellContext& context, XcfProject& project,
                                                             const PassThroughStyle& style);

// A sequential chain's SVF file gives each programmed device the
// instruction bits of the devices before and after it as headers, and a
// converter takes a header of at most rowLimit bits. -18 after a message in
// the chain's terms when a chain of the project needs a longer one (or a
// device's instruction length cannot be read); else 0.
int CheckSequentialHeaders(ShellContext& context, XcfProject& project, long rowLimit);

// The creation header handed to svf2tke12.
std::string ConverterHeaderText(const ShellContext& context);

// Runs the converter with args and its output option and a scratch output
// in scratchFolder, named as target: that file when the converter ended
// with 0 and wrote it, else empty (and nothing is left of it); a failure's
// reason, the converter's own words, goes to the log and is the run's cause.
std::string ConvertApart(ShellContext& context, const std::string& program, std::vector<std::string> args,
                         const std::string& outputOption, const std::string& target,
                         const std::string& scratchFolder);
// A converted file (empty: its conversion failed) and the file it replaces.
struct ConvertedFile {
    std::string converted;
    std::string target;
};
// Puts converted files that stand only together (a chain's pair) in place
// at once, or none of them, and removes them. A stop (a signal, or a
// window's Abort) that came before they go keeps every older file; the
// stop signals wait while they go, so a stop never finds part of them in
// place. False when they are not
// in place, with the target and the system's reason in failed and why
// where a target could not be written.
bool PlaceConvertedTogether(const std::vector<ConvertedFile>& files, std::string* failed = nullptr,
                            std::string* why = nullptr);

// The log line of a converter start: program and words.
std::string CommandText(const std::string& program, const std::vector<std::string>& args);

} // namespace tarkon::tke
