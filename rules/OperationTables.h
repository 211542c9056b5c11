#pragma once

#include <span>
#include <string_view>
#include <vector>

// The constant name lists behind the operation predicates.
namespace rules {

// One listed operation name and the code a match with it returns.
struct OperationName {
    int code;
    bool exact; // case counts; otherwise only A-Z fold
    const char* name;
};

struct OperationTable {
    const char* predicate;
    std::span<const OperationName> names;
};

// Every table in the order of the predicates, for tests and tools.
const std::vector<OperationTable>& OperationTables();

// True when upperSub (given in upper case) occurs in the text with its
// letters a-z raised to upper case; false for a null text.
bool ContainsUpper(const char* text, std::string_view upperSub);

// The code of the first entry that matches the whole name; 0 for null or no match.
int Classify(std::span<const OperationName> table, const char* name);

std::span<const OperationName> ProgramInstNames();
std::span<const OperationName> BurstInstNames();
std::span<const OperationName> VerifyOnlyInstNames();
std::span<const OperationName> EraseOnlyInstNames();
std::span<const OperationName> ReadandSaveInstNames();
std::span<const OperationName> ReadInstNames();
std::span<const OperationName> DisplayIDInstNames();
std::span<const OperationName> VerifyIDInstNames();
std::span<const OperationName> DisplayUSERCODEInstNames();
std::span<const OperationName> VerifyUSERCODEInstNames();
std::span<const OperationName> ReadDONEInstNames();
std::span<const OperationName> ProgramDONEInstNames();
std::span<const OperationName> EraseDONEInstNames();
std::span<const OperationName> CalculateChecksumInstNames();
std::span<const OperationName> FlashCalculateChecksumInstNames();
std::span<const OperationName> CalculateDataCRCInstNames();
std::span<const OperationName> BypassInstNames();
std::span<const OperationName> RefreshInstNames();
std::span<const OperationName> MDRInstNames();
std::span<const OperationName> ProgramQelIOInstNames();
std::span<const OperationName> VerifyQelIOInstNames();
std::span<const OperationName> ControlRegisterInstNames();
std::span<const OperationName> ProgramTAGInstNames();
std::span<const OperationName> ScanInstNames();
std::span<const OperationName> FlashInstNames();
std::span<const OperationName> SecurityInstNames();
std::span<const OperationName> SecurityNeedDataFileNames();
std::span<const OperationName> ProtectInstNames();
std::span<const OperationName> OperationNeedEncryptFileNames();
std::span<const OperationName> OperationNeedEncryptKeyNames();
std::span<const OperationName> OperationNeedFlashProtectNames();
std::span<const OperationName> FeatureRowLockOperationNames();
std::span<const OperationName> ProgramSecureInstNames();
std::span<const OperationName> ProgramSecurePlusInstNames();
std::span<const OperationName> SlaveSPIEncryptionInstNames();

} // namespace rules
