/*
 * Sorts operation names into kinds, mainly by looking them up in the tables of
 * rules/OperationTables.h and for a few kinds by searching for a word in the name. The table
 * lookups return the matching row's code, so a result says both that the name belongs and which
 * subkind it is; IsSlaveSPIInst and IsFlashInst depend on particular codes. PackerKeyword asks
 * several lookups in a fixed order. No state is kept between calls.
 */
#include "rules/OperationRules.h"

#include <string>

#include "devicedb/TextLists.h"
#include "rules/OperationTables.h"

namespace rules {

// Only the text is raised to upper case, so upperSub must be given in capitals: "Flash" would
// never be found, "FLASH" is found in "XFlash Kelmix". Letters outside a to z stay as they are,
// whatever the locale.
bool ContainsUpper(const char* text, std::string_view upperSub)
{
    if (text == nullptr)
        return false;
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper.find(upperSub) != std::string::npos;
}

// The first matching row wins, so row order matters when a name fits two rows, such as a blind row
// standing before an exact one. Code 0 means no match and cannot serve as a row's code.
int Classify(std::span<const OperationName> table, const char* name)
{
    if (name == nullptr)
        return 0;
    const std::string_view key(name);
    for (const OperationName& entry : table) {
        const bool match = entry.exact ? key == entry.name : devicedb::EqualsNoCase(key, entry.name);
        if (match)
            return entry.code;
    }
    return 0;
}

} // namespace rules

using rules::Classify;

int IsProgramInst(const char* name) { return Classify(rules::ProgramInstNames(), name); }
int IsBurstInst(const char* name) { return Classify(rules::BurstInstNames(), name); }
int IsVerifyOnlyInst(const char* name) { return Classify(rules::VerifyOnlyInstNames(), name); }
int IsEraseOnlyInst(const char* name) { return Classify(rules::EraseOnlyInstNames(), name); }
int IsReadandSaveInst(const char* name) { return Classify(rules::ReadandSaveInstNames(), name); }
int IsReadInst(const char* name) { return Classify(rules::ReadInstNames(), name); }
int IsDisplayIDInst(const char* name) { return Classify(rules::DisplayIDInstNames(), name); }
int IsVerifyIDInst(const char* name) { return Classify(rules::VerifyIDInstNames(), name); }
int IsDisplayUSERCODEInst(const char* name) { return Classify(rules::DisplayUSERCODEInstNames(), name); }
int IsVerifyUSERCODEInst(const char* name) { return Classify(rules::VerifyUSERCODEInstNames(), name); }
int IsReadDONEInst(const char* name) { return Classify(rules::ReadDONEInstNames(), name); }
int IsProgramDONEInst(const char* name) { return Classify(rules::ProgramDONEInstNames(), name); }
int IsEraseDONEInst(const char* name) { return Classify(rules::EraseDONEInstNames(), name); }
int IsCalculateChecksumInst(const char* name) { return Classify(rules::CalculateChecksumInstNames(), name); }
int IsFlashCalculateChecksumInst(const char* name)
{
    return Classify(rules::FlashCalculateChecksumInstNames(), name);
}
int IsCalculateDataCRCInst(const char* name) { return Classify(rules::CalculateDataCRCInstNames(), name); }
int IsBypassInst(const char* name) { return Classify(rules::BypassInstNames(), name); }
int IsRefreshInst(const char* name) { return Classify(rules::RefreshInstNames(), name); }
int IsMDRInst(const char* name) { return Classify(rules::MDRInstNames(), name); }
int IsProgramQelIOInst(const char* name) { return Classify(rules::ProgramQelIOInstNames(), name); }
int IsVerifyQelIOInst(const char* name) { return Classify(rules::VerifyQelIOInstNames(), name); }
int IsControlRegisterInst(const char* name) { return Classify(rules::ControlRegisterInstNames(), name); }
int IsProgramTAGInst(const char* name) { return Classify(rules::ProgramTAGInstNames(), name); }
int IsScanInst(const char* name) { return Classify(rules::ScanInstNames(), name); }

// A word search rather than a table, so a new operation with "SRAM" in its name counts without
// being listed.
bool IsSRAMInst(const char* name) { return rules::ContainsUpper(name, "SRAM"); }

int IsSecurityInst(const char* name) { return Classify(rules::SecurityInstNames(), name); }
int IsSecurityNeedDataFile(const char* name) { return Classify(rules::SecurityNeedDataFileNames(), name); }
int IsProtectInst(const char* name) { return Classify(rules::ProtectInstNames(), name); }
int IsOperationNeedEncryptFile(const char* name)
{
    return Classify(rules::OperationNeedEncryptFileNames(), name);
}
int IsOperationNeedEncryptKey(const char* name) { return Classify(rules::OperationNeedEncryptKeyNames(), name); }
int IsOperationNeedFlashProtect(const char* name)
{
    return Classify(rules::OperationNeedFlashProtectNames(), name);
}
int IsFeatureRowLockOperation(const char* name)
{
    return Classify(rules::FeatureRowLockOperationNames(), name);
}
int IsProgramSecureInst(const char* name) { return Classify(rules::ProgramSecureInstNames(), name); }
int IsProgramSecurePlusInst(const char* name) { return Classify(rules::ProgramSecurePlusInstNames(), name); }
int IsSlaveSPIEncryptionInst(const char* name) { return Classify(rules::SlaveSPIEncryptionInstNames(), name); }

int IsSlaveSPIInst(const char* name)
{
    if (name == nullptr)
        return 0;
    if (rules::ContainsUpper(name, "SLAVE"))
        return 1;
    // The two SPI enables go through the slave port as well.
    return IsEraseOnlyInst(name) == 5 ? 1 : 0;
}

// The order of the tests decides the result. The MDR test must come before the search for "FLASH",
// which would otherwise accept a code 1 name such as one that holds "XFLASH".
bool IsFlashInst(const char* name)
{
    if (name == nullptr)
        return false;
    // MDR and Kelmix alone work on the logic, not the flash; programming
    // followed by Kelmix (code 2) still counts.
    if (IsMDRInst(name) == 1)
        return false;
    if (rules::ContainsUpper(name, "FLASH"))
        return true;
    if (Classify(rules::FlashInstNames(), name) != 0)
        return true;
    // Narrower than IsSlaveSPIInst: "SLAVE" alone is not enough here, it must be followed by "
    // SPI".
    return rules::ContainsUpper(name, "SLAVE SPI") || rules::ContainsUpper(name, "I2C");
}

// The first lookup that matches decides, so a name listed as both program and program-secure gives
// "PV". Null matches none of them and gives "NOP". The results are string literals, which the
// caller must not free.
const char* PackerKeyword(const char* name)
{
    if (IsProgramInst(name))
        return "PV";
    if (IsProgramSecureInst(name))
        return "PVS";
    if (IsVerifyOnlyInst(name))
        return "V";
    if (IsEraseOnlyInst(name))
        return "E";
    return "NOP";
}
