#pragma once

#include <initializer_list>
#include <string>

class DeviceInfo;
class DeviceList;
class FamilyList;

// The rules that the chain view's data file check and the Device
// Information dialog's both apply to a data file and an operation.
namespace chainview {

// Every occurrence of from replaced by to.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
bool InSet(int value, std::initializer_list<int> set);

// Whether an operation of the family has one of the program-and-secure
// categories.
bool FamilyHasCategory(const FamilyList* family, std::initializer_list<int> categories);
// The first family operation that equals wanted exactly; null when none.
const char* ExactOperation(const FamilyList* family, const std::string& wanted);
// The secured variant of an operation: "EPV" made "EPVS" (or "EPVSP"), when
// the family offers it; empty when it does not.
std::string SecuredEpvOperation(const FamilyList* family, const std::string& operation, const char* secured);

// A file's fuse count against the device's: equal, or one of the two
// pairs a device accepts although the counts differ.
bool FuseCountFits(unsigned long fileFuses, unsigned long deviceFuses);

// The full name of the device an encrypted JEDEC file names when it is
// not the selected one (its code name selected, its alias device): the
// name read from the file by code name, then as the selected device when
// it begins with its name or equals its alias, then by part number, then
// by code name up to its last "-". Empty when the two match or the file
// names no known device.
std::string MismatchedJedecTarget(const DeviceList& list, const std::string& path, const std::string& selected,
                                  const DeviceInfo* device);

// The secured-operation search: the first family operation, in database
// order, that is not empty, that accept takes and for which test holds;
// null when none.
template <typename Accept>
const char* FindSecuredOperation(const FamilyList* family, int (*test)(const char*), Accept accept);

// The keyword rule of the search: the first keyword the operation holds
// decides which candidates take part ("FLASH" only those without "XFLASH"
// too); no keyword: every candidate. The long list adds "Slave SPI" and
// "I2C" to the short one.
bool PassesKeywordFilter(const std::string& operation, const std::string& candidate, bool longList);

} // namespace chainview

#include "programs/tarkon/chainview/DataCheckRules.inl"
