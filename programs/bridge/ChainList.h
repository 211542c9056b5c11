#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// chainlister's core: a chain file or a list of ID codes into device
// records, used by the chainlister program and, in-process, by the Java
// cable bridge.
namespace chainlister {

// Exit codes of a run before the exit-code flag is applied.
enum : int {
    kListed = 0,
    kWrongInput = 1,   // not a chain or list file by its extension, or no "JTAG" chain
    kCannotOpen = -2,  // a file cannot be opened or created, or the database cannot be read
    kCannotRead = -4,  // the chain file is not a valid chain file
};

// One device of a chain, as the device list gives it.
struct DeviceRecord {
    std::string name;        // part name
    int position = 0;
    int32_t id = 0;          // JTAG ID code, signed as the list writes it
    int instrLen = -1;       // bypass instruction length, -1 when unset
    std::string instrBits;
    int bypassLen = -1;      // bypass data length, -1 when unset
    std::string bypassBits;
    std::string dataFile;
};

// One line of a list file, completed from the database.
struct ListEntry {
    long position = 0;
    uint32_t id = 0;
    std::string name;
};

enum class InputKind { kUnknown, kChain, kList };

// By the extension from the last ".": ".xcf"/".XCF" or ".lst"/".LST".
InputKind KindOf(const std::string& path);

// The devices of the first chain whose protocol is "JTAG", in chain order.
// kListed, kWrongInput, kCannotOpen or kCannotRead; `error` says why.
// programDir holds the chain file DTD. files, when given, gets every file
// the chain's devices name, as the chain names them.
int ReadChainRecords(const std::string& programDir, const std::string& chainFile, std::vector<DeviceRecord>& out,
                     std::string& error, std::vector<std::string>* files = nullptr);

// Eight lines a device, each ended by "\n".
std::string FormatChainRecords(const std::vector<DeviceRecord>& records);

// The lines of a list file: position and ID of each line that has a field.
// Lines whose position field is longer than 11 characters are skipped.
std::vector<ListEntry> ParseList(std::string_view text);

// Reads the list file and completes its entries from the device database
// beside programDir: kListed or kCannotOpen, with `error` saying why.
int CompleteListFile(const std::string& programDir, const std::string& listFile, std::vector<ListEntry>& out,
                     std::string& error);

// One line a device: "%d 0x%.8X %s\n".
std::string FormatList(const std::vector<ListEntry>& entries);

// The whole program: arguments as given after the program name; the list
// goes to `out` when a chain file is listed without a device-list file.
// Returns the exit code with the flag applied; messages go to `err`.
int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

} // namespace chainlister
