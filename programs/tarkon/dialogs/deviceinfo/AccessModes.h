#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// What the device dialogs of Tarkon and Kestrad share about a device's
// access modes: the names the "Device Access Options" list shows, the mode
// each entry stands for and the filters that sort a family's operations
// into the lists of the modes.
namespace dialogs {

// A filter of operation names by case-sensitive parts: an operation passes
// when it holds one of needAny (none given: no need) and none of refuseAny.
struct OperationFilter {
    std::initializer_list<const char*> needAny;
    std::initializer_list<const char*> refuseAny;
};
bool Passes(const OperationFilter& filter, const std::string& operation);

// The operations a device's list offers when its family names none.
const std::vector<std::string>& DefaultOperations();

// The mode an entry of the access list stands for ("Flash Background Mode"
// is "XFLASH", "JTAG Fast Mode" is "BURST" ...); empty for an entry that
// leads to no operation list of its own.
std::string ModeOfAccessEntry(const std::string& entry);

// How a family's programming-mode code shows in the access list; empty for
// a code that is not shown. fpga: the family is an FPGA family; juvo2: a
// Juvo2 family; jtagOnly: the device's access text is exactly "JTAG".
std::string AccessModeName(const std::string& code, bool fpga, bool juvo2, bool jtagOnly);

// The modes in which the part is reached through its own slave SPI or I2C
// port: their names are also their mode values.
bool IsSlavePortMode(const std::string& mode);

// The three security lists of a family's operations: the file programming
// ("SECURITY"), the keys and fuses ("SECKEYS") and the production options
// ("SECPRODUCT"); false for any other mode.
bool OffersSecurityOperation(const std::string& mode, const std::string& operation);
// The access list's entry of a security mode.
std::string SecurityEntryName(const std::string& mode, bool juvo2);
// The security list a stored operation belongs to when the file list does
// not hold it: "SECKEYS", "SECPRODUCT", or empty for the file list itself.
std::string SecurityListOf(const std::string& operation);

} // namespace dialogs
