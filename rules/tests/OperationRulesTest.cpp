#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "rules/OperationRules.h"
#include "rules/OperationTables.h"

namespace {

using Predicate = int (*)(const char*);

int FlashAsInt(const char* name) { return IsFlashInst(name) ? 1 : 0; }

// Every list predicate by the name of its table.
const std::map<std::string, Predicate>& Predicates()
{
    static const std::map<std::string, Predicate> predicates = {
        {"IsProgramInst", IsProgramInst},
        {"IsBurstInst", IsBurstInst},
        {"IsVerifyOnlyInst", IsVerifyOnlyInst},
        {"IsEraseOnlyInst", IsEraseOnlyInst},
        {"IsReadandSaveInst", IsReadandSaveInst},
        {"IsReadInst", IsReadInst},
        {"IsDisplayIDInst", IsDisplayIDInst},
        {"IsVerifyIDInst", IsVerifyIDInst},
        {"IsDisplayUSERCODEInst", IsDisplayUSERCODEInst},
        {"IsVerifyUSERCODEInst", IsVerifyUSERCODEInst},
        {"IsReadDONEInst", IsReadDONEInst},
        {"IsProgramDONEInst", IsProgramDONEInst},
        {"IsEraseDONEInst", IsEraseDONEInst},
        {"IsCalculateChecksumInst", IsCalculateChecksumInst},
        {"IsFlashCalculateChecksumInst", IsFlashCalculateChecksumInst},
        {"IsCalculateDataCRCInst", IsCalculateDataCRCInst},
        {"IsBypassInst", IsBypassInst},
        {"IsRefreshInst", IsRefreshInst},
        {"IsMDRInst", IsMDRInst},
        {"IsProgramQelIOInst", IsProgramQelIOInst},
        {"IsVerifyQelIOInst", IsVerifyQelIOInst},
        {"IsControlRegisterInst", IsControlRegisterInst},
        {"IsProgramTAGInst", IsProgramTAGInst},
        {"IsScanInst", IsScanInst},
        {"IsFlashInst", FlashAsInt},
        {"IsSecurityInst", IsSecurityInst},
        {"IsSecurityNeedDataFile", IsSecurityNeedDataFile},
        {"IsProtectInst", IsProtectInst},
        {"IsOperationNeedEncryptFile", IsOperationNeedEncryptFile},
        {"IsOperationNeedEncryptKey", IsOperationNeedEncryptKey},
        {"IsOperationNeedFlashProtect", IsOperationNeedFlashProtect},
        {"IsFeatureRowLockOperation", IsFeatureRowLockOperation},
        {"IsProgramSecureInst", IsProgramSecureInst},
        {"IsProgramSecurePlusInst", IsProgramSecurePlusInst},
        {"IsSlaveSPIEncryptionInst", IsSlaveSPIEncryptionInst},
    };
    return predicates;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The number of names per code, and of exact names, that each list holds.
struct GroupCounts {
    const char* predicate;
    std::map<int, int> perCode;
    int exact;
};

const GroupCounts kCounts[] = {
    {"IsProgramInst", {{1, 135}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 17}, {7, 5}, {8, 1}, {9, 2}, {10, 1}, {11, 10}, {12, 1}}, 0},
    {"IsBurstInst", {{1, 24}}, 0},
    {"IsVerifyOnlyInst", {{1, 30}, {2, 1}, {3, 1}}, 6},
    {"IsEraseOnlyInst", {{1, 59}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}, 33},
    {"IsReadandSaveInst", {{1, 24}, {2, 4}}, 0},
    {"IsReadInst", {{1, 6}, {2, 4}, {3, 2}, {4, 6}, {5, 6}, {6, 6}, {7, 2}, {8, 12}, {9, 10}, {10, 24}, {11, 10},
                    {12, 12}, {13, 12}, {14, 13}, {15, 1}, {16, 1}, {17, 2}, {18, 1}}, 12},
    {"IsDisplayIDInst", {{1, 16}}, 0},
    {"IsVerifyIDInst", {{1, 13}, {2, 7}}, 0},
    {"IsDisplayUSERCODEInst", {{1, 14}}, 0},
    {"IsVerifyUSERCODEInst", {{1, 8}}, 0},
    {"IsReadDONEInst", {{1, 15}}, 0},
    {"IsProgramDONEInst", {{1, 11}}, 0},
    {"IsEraseDONEInst", {{1, 7}}, 0},
    {"IsCalculateChecksumInst", {{1, 14}}, 0},
    {"IsFlashCalculateChecksumInst", {{1, 2}}, 0},
    {"IsCalculateDataCRCInst", {{1, 7}}, 0},
    {"IsBypassInst", {{1, 13}}, 0},
    {"IsRefreshInst", {{1, 19}}, 0},
    {"IsMDRInst", {{1, 13}, {2, 6}}, 0},
    {"IsProgramQelIOInst", {{1, 5}}, 2},
    {"IsVerifyQelIOInst", {{1, 5}}, 0},
    {"IsControlRegisterInst", {{1, 6}, {2, 4}}, 0},
    {"IsProgramTAGInst", {{1, 14}, {2, 10}}, 24},
    {"IsScanInst", {{1, 4}}, 0},
    {"IsFlashInst", {{1, 39}}, 0},
    {"IsSecurityInst", {{1, 32}, {2, 27}, {3, 35}, {4, 40}, {5, 3}}, 0},
    {"IsSecurityNeedDataFile", {{1, 26}, {2, 87}}, 0},
    {"IsProtectInst", {{1, 18}, {2, 54}, {3, 6}, {4, 5}, {5, 11}}, 2},
    {"IsOperationNeedEncryptFile", {{1, 44}}, 7},
    {"IsOperationNeedEncryptKey", {{1, 50}}, 0},
    {"IsOperationNeedFlashProtect", {{1, 75}}, 0},
    {"IsFeatureRowLockOperation", {{1, 5}, {2, 3}}, 0},
    {"IsProgramSecureInst", {{1, 25}, {2, 4}, {3, 4}, {4, 5}, {5, 2}, {6, 3}, {7, 5}}, 0},
    {"IsProgramSecurePlusInst", {{1, 8}}, 0},
    {"IsSlaveSPIEncryptionInst", {{1, 18}}, 0},
};

TEST(OperationTables, EveryGroupHoldsTheStatedNumberOfNames)
{
    const auto& tables = rules::OperationTables();
    ASSERT_EQ(tables.size(), std::size(kCounts));
    for (const GroupCounts& expected : kCounts) {
        const rules::OperationTable* table = nullptr;
        for (const auto& t : tables)
            if (std::string(t.predicate) == expected.predicate)
                table = &t;
        ASSERT_NE(table, nullptr) << expected.predicate;
        std::map<int, int> perCode;
        int exact = 0;
        for (const auto& entry : table->names) {
            ++perCode[entry.code];
            exact += entry.exact ? 1 : 0;
        }
        EXPECT_EQ(perCode, expected.perCode) << expected.predicate;
        EXPECT_EQ(exact, expected.exact) << expected.predicate;
    }
}

TEST(OperationPredicates, EveryListedNameGivesItsCode)
{
    for (const auto& table : rules::OperationTables()) {
        const Predicate predicate = Predicates().at(table.predicate);
        for (const auto& entry : table.names)
            EXPECT_EQ(predicate(entry.name), entry.code) << table.predicate << ": " << entry.name;
    }
}

TEST(OperationPredicates, CaseVariantsMatchExceptForExactNames)
{
    for (const auto& table : rules::OperationTables()) {
        const Predicate predicate = Predicates().at(table.predicate);
        for (const auto& entry : table.names) {
            const int expected = entry.exact ? 0 : entry.code;
            EXPECT_EQ(predicate(Lower(entry.name).c_str()), expected) << table.predicate << ": " << entry.name;
            EXPECT_EQ(predicate(Upper(entry.name).c_str()), expected) << table.predicate << ": " << entry.name;
        }
    }
}

TEST(OperationPredicates, BlanksAroundANameAreNotTrimmed)
{
    for (const auto& table : rules::OperationTables()) {
        const Predicate predicate = Predicates().at(table.predicate);
        for (const auto& entry : table.names) {
            EXPECT_EQ(predicate((std::string(entry.name) + " ").c_str()), 0) << table.predicate << ": " << entry.name;
            EXPECT_EQ(predicate((" " + std::string(entry.name)).c_str()), 0) << table.predicate << ": " << entry.name;
        }
    }
}

TEST(OperationPredicates, NullAndEmptyNamesHaveNoClass)
{
    for (const auto& [name, predicate] : Predicates()) {
        EXPECT_EQ(predicate(nullptr), 0) << name;
        EXPECT_EQ(predicate(""), 0) << name;
    }
    EXPECT_EQ(IsSlaveSPIInst(nullptr), 0);
    EXPECT_EQ(IsSlaveSPIInst(""), 0);
    EXPECT_FALSE(IsSRAMInst(nullptr));
    EXPECT_FALSE(IsSRAMInst(""));
}

struct Case {
    Predicate predicate;
    const char* name;
    int expected;
};

TEST(OperationPredicates, NamedCasesAndNearMisses)
{
    const Case cases[] = {
        {IsProgramInst, "erase,program,verify", 1},
        {IsVerifyOnlyInst, "sram verify only", 0},
        {IsVerifyOnlyInst, "xee verify only", 1},
        {IsProgramInst, "Simultanous Erase,Program,Verify", 1},
        {IsProgramInst, "Simultaneous Erase,Program,Verify", 0},
        {IsProgramSecureInst, "Simultaneous Erase,Program,Verify,Secure", 1},
        {IsProgramSecureInst, "Simultanous Erase,Program,Verify,Secure", 0},
        {IsRefreshInst, "Disabled", 1},
        {IsMDRInst, "FLASH Program and Kelmix", 2},
        {IsProgramInst, "FLASH Program and Kelmix", 1},
        {IsMDRInst, "FLASH Kelmix", 1},
        {IsProgramInst, "FLASH Kelmix", 0},
        {IsEraseOnlyInst, "Enable_PROGRAM_SPI0", 5},
        {IsEraseOnlyInst, "enable_program_spi1", 5},
        {IsProgramDONEInst, "Enable SPI", 1},
        {IsProgramInst, "XFLASH Program USF from PROM file", 12},
        {IsProgramInst, "XFLASH Program USF", 11},
        {IsControlRegisterInst, "Program Control Register1", 2},
        {IsControlRegisterInst, "Program Control Register0", 1},
        {IsControlRegisterInst, "Program Control Register2", 0},
        {IsProgramTAGInst, "FLASH TAG Program,Verify", 1},
        {IsProgramTAGInst, "flash tag program,verify", 0},
        {IsProgramInst, "Program ", 0},
        {IsProgramInst, "Process SVF", 0},
        {IsReadInst, "FLASH Read and Program UFM", 13},
        {IsReadInst, "flash read and program ufm", 0},
        {IsReadInst, "flash read erase bit", 4},
        {IsProtectInst, "Security Erase,Program,Verify", 2},
        {IsProtectInst, "security erase,program,verify", 0},
        {IsOperationNeedEncryptFile, "Security Erase,Program,Verify", 1},
        {IsOperationNeedEncryptFile, "security erase,program,verify", 0},
        {IsProgramInst, "security erase,program,verify", 1},
        {IsSecurityInst, "Security Program Key Lock", 1},
        {IsSecurityNeedDataFile, "Security Program Key Lock", 2},
        {IsOperationNeedEncryptKey, "Security Program Key Lock", 1},
        {IsFeatureRowLockOperation, "Security EPV with Encrypt and Lock Option", 1},
        {IsFeatureRowLockOperation, "Security EPV with Protect and Lock Option", 2},
        {IsFeatureRowLockOperation, "Security EPVS with full feature and Lock Option", 1},
        {IsFeatureRowLockOperation, "Security EPVS with full feature Option", 0},
        {IsOperationNeedEncryptFile, "Security Fast Program with Encryption Option", 1},
        {IsOperationNeedEncryptKey, "Security Fast Program with Encryption Option", 1},
        {IsOperationNeedFlashProtect, "Security Fast Program with Encryption Option", 0},
        {IsProgramSecurePlusInst, "XFLASH Erase,Program,Verify,Secure Plus", 1},
        {IsProgramSecureInst, "XFLASH Erase,Program,Verify,Secure Plus", 1},
        // Only A-Z fold: bytes that differ from a listed one by the case bit
        // but are no letters do not match.
        {IsProgramInst, "Erase\x0cProgram\x0cVerify", 0},
        {IsProgramSecureInst, "Security EPV with zu\x7f" "ASSP", 0},
        {IsProgramInst, "\xc5rase,Program,Verify", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.predicate(c.name), c.expected) << c.name;
}

TEST(SRAMOperations, SRAMAnywhereInAnyCase)
{
    EXPECT_TRUE(IsSRAMInst("XSRAM Program"));
    EXPECT_TRUE(IsSRAMInst("XSRAM Fast Program"));
    EXPECT_TRUE(IsSRAMInst("verify sram"));
    EXPECT_TRUE(IsSRAMInst("sRaM"));
    EXPECT_FALSE(IsSRAMInst("S RAM Program"));
    EXPECT_FALSE(IsSRAMInst("FLASH Program"));
}

TEST(SlaveSPIOperations, SlaveAnywhereOrTheSPIEnables)
{
    EXPECT_EQ(IsSlaveSPIInst("Slave SPI Bypass"), 1);
    EXPECT_EQ(IsSlaveSPIInst("my sLaVe thing"), 1);
    EXPECT_EQ(IsSlaveSPIInst("Enable_PROGRAM_SPI1"), 1);
    EXPECT_EQ(IsSlaveSPIInst("ENABLE_program_SPI0"), 1);
    EXPECT_EQ(IsSlaveSPIInst("Enable SPI"), 0);
    EXPECT_EQ(IsSlaveSPIInst("Erase Only"), 0);
    EXPECT_EQ(IsSlaveSPIInst("I2C Erase Only"), 0);
}

TEST(FlashOperations, FlashSlaveSPIAndI2CButNoMDR)
{
    struct FlashCase {
        const char* name;
        bool expected;
    };
    const FlashCase cases[] = {
        {"FLASH MDR", false},
        {"XFLASH Kelmix", false},
        {"FLASH Program and Kelmix", true},
        {"Security Background Program and Kelmix", true},
        {"I2C Verify Only", true},
        {"Slave SPI Verify Only", true},
        {"slave spi verify only", true},
        {"Security Verify Only", false},
        {"SlaveSPI Verify Only", false},
        {"Security EPVS with full feature,zu_ASSP and OTP Option", true},
        {"security epvs with full feature,zu_assp and otp option", true},
        {"Security Verify Encryption Key", false},
        {"Manufacturing Read MES Fuses", false},
        {"Parallel Flash Erase All", true},
        {"Erase,Program,Verify", false},
    };
    for (const FlashCase& c : cases)
        EXPECT_EQ(IsFlashInst(c.name), c.expected) << c.name;
}

} // namespace
