#pragma once

#include <string>
#include <vector>

namespace kestrad {

// The access mode an entry of the "Device Access Options" list stands for;
// empty for an entry no page serves.
std::string ModeOfOptionEntry(const std::string& entry);

// Whether an operation may enter the operation list at all: multi-device
// register, static EBR and PROM-file user flash programming, read-and-program
// and SPI operations never do.
bool PassesOperationFilter(const std::string& operation);

// What one access-mode page offers for a device's access list.
struct AccessPage {
    bool found = false;        // the page serves this access list
    std::string entry;         // the option entry to select
    std::string fallbackEntry; // selected when the list lacks entry
    std::vector<std::string> operations;
    std::string defaultOperation; // the operation when the panel's is not offered
    bool defaultShown = false;    // ... also written into the list's text
};

// The page of mode for the access list over the family's operations, in
// their order (empty names skipped).
AccessPage PageFor(const std::string& mode, const std::string& accessList,
                   const std::vector<std::string>& familyOperations);

// The pages of the modes "Adaptive", "Byte-wide", "SECURITY", "SECKEYS" and
// "SECPRODUCT" (juvo2: the family is a Juvo2 family, for SECURITY's label).
AccessPage ExtraPageFor(const std::string& mode, const std::string& accessList,
                        const std::vector<std::string>& familyOperations, bool juvo2);

// The option entries a device gets from its access list, and the mode its
// pages start in when the panel has none; found false: the list has none.
struct AccessOptions {
    bool found = false;
    std::string startMode;
    std::vector<std::string> entries;
    bool selectFirst = true;
    std::vector<std::string> pageModes; // modes whose page runs
};
AccessOptions OptionsFor(const std::string& accessList, const std::vector<std::string>& familyOperations);

// The mode a newly chosen device starts in, by its access list and its
// family's first operation.
struct FirstMode {
    bool listed = false;  // the access list is one the choice knows
    std::string mode;     // the access mode set ("" leaves it unchanged)
    std::string page;     // the page that runs; "" for none
    std::string without;  // no page: the operations containing this are left out
};
FirstMode FirstModeFor(const std::string& accessList, const std::string& firstOperation);

// The entries of a family's programming-mode control list; loaderFlash:
// the project's device reaches a flash through its FPGA loader, which the
// SPI flash entries need.
std::vector<std::string> ControlEntries(const std::vector<std::string>& control, bool juvo2, bool loaderFlash);

// Whether the access mode programs the flash behind the device's FPGA
// loader rather than the device itself.
bool IsLoaderFlashMode(const std::string& mode);

// The page of a loader flash mode: the family's flash operations that the
// flash run knows; those that read the flash back only when the flash names
// a file to save into (readBack), since without one they cannot run.
AccessPage LoaderFlashPageFor(const std::string& mode, const std::vector<std::string>& familyOperations,
                              bool readBack);

} // namespace kestrad
