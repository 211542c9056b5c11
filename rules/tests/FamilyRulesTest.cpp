#include <gtest/gtest.h>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "rules/FamilyRules.h"

namespace {

using FamilyPredicate = int (*)(const char*);

struct Case {
    FamilyPredicate predicate;
    const char* name;
    int expected;
};

TEST(FamilyPredicates, ListsWithTheirCaseRules)
{
    const Case cases[] = {
        {IsDirectSPIDevice, "BrenvokWembo", 1},
        {IsDirectSPIDevice, "BrenvokWembo-ES-V1", 1},
        {IsDirectSPIDevice, "BrenvokRovip2MS_ENG", 2},
        {IsDirectSPIDevice, "BrenvokRovip3", 2},
        {IsDirectSPIDevice, "brenvokrovip3", 0},
        {IsDirectSPIDevice, "BrenvokDunor2_AS", 3},
        {IsDirectSPIDevice, "BrenvokDunor2-ES", 0},
        {IsDirectSPIDevice, "Tavrin2", 4},
        {IsDirectSPIDevice, "tavrin2", 4},
        {IsDirectSPIDevice, "BRENVOKJUVO2", 4},
        {IsDirectSPIDevice, "Tavrin", 0},
        {IsParallelFlashDevice, "Parallel Flash", 1},
        {IsParallelFlashDevice, "Parallel Flash Beta Control", 1},
        {IsParallelFlashDevice, "AMD Parallel Flash Beta", 2},
        {IsParallelFlashDevice, "AMD Parallel Flash Beta Control", 0},
        {IsParallelFlashDevice, "parallel flash", 0},
        {IsMRAMFamily, "SPI Serial MRAM", 1},
        {IsMRAMFamily, "SPI Serial MRAM Beta", 1},
        {IsMRAMFamily, "spi serial mram", 0},
        {IsDunorFamily, "BrenvokDunor2-ES", 1},
        {IsDunorFamily, "BrenvokDunor_ENG", 1},
        {IsDunorFamily, "brenvokdunor", 0},
        {IsDunor1Family, "BrenvokDunor-ES", 1},
        {IsDunor1Family, "BrenvokDunor2", 0},
        {IsRovip3Family, "BrenvokRovip3EA", 1},
        {IsRovip3Family, "BrenvokRovip2", 0},
        {IsRovip3Family, "BRENVOKROVIP3", 0},
        {IsJuvo2Family, "brenvokjuvo2_eng", 1},
        {IsJuvo2Family, "Tavrin2_ENG", 1},
        {IsJuvo2Family, "Tavrin3", 0},
        {IsZelmoPlusFamily, "Anvo Vostrel", 1},
        {IsZelmoPlusFamily, "Brenvok Vostrel", 1},
        {IsZelmoPlusFamily, "anvo vostrel", 0},
        {IsZelmoPlusFamily, "Anvo Kelvra", 0},
        {IsVorpelFamily, "anvo zelmo ii", 1},
        {IsVorpelFamily, "Anvo Kelvra", 1},
        {IsVorpelFamily, "BRENVOK VOSTREL", 1},
        {IsVorpelFamily, "Anvo Zelmo", 0},
        {IsNarvFamily, "NarvQ", 1},
        {IsNarvFamily, "nArV", 1},
        {IsNarvFamily, "ProNARV-2", 1},
        {IsNarvFamily, "nar v", 0},
        {IsNarvFamily, "nnarv", 1},
        {IsNarvFamily, "", 0},
        {IsSPImMode, "SPIm", 1},
        {IsSPImMode, "Master spim x1", 1},
        {IsSPImMode, "SPI m", 0},
        {IsSPImMode, "SPI", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.predicate(c.name), c.expected) << c.name;
}

TEST(FamilyPredicates, NullNamesGiveZero)
{
    const FamilyPredicate all[] = {IsNarvFamily,      IsDirectSPIDevice, IsParallelFlashDevice, IsMRAMFamily,
                                   IsDunorFamily,     IsDunor1Family,    IsRovip3Family,        IsJuvo2Family,
                                   IsZelmoPlusFamily, IsVorpelFamily,    IsSPImMode};
    for (FamilyPredicate p : all)
        EXPECT_EQ(p(nullptr), 0);
}

TEST(HiddenFamilies, NullIsNotHiddenAndTheRecordDecides)
{
    EXPECT_FALSE(IsHidenFamily(nullptr));
    DeviceList db;
    FamilyList* family = db.NewFamily();
    EXPECT_FALSE(IsHidenFamily(family));
    family->SetHidden(true);
    EXPECT_TRUE(IsHidenFamily(family));
}

// A flash loader's own operation follows its family's group; one its family
// does not offer (a Rovip2 has no erase of its own) is Bypass, which still
// reaches the flash.
TEST(FlashLoaderOperations, FollowTheGroupAndWhatTheFamilyOffers)
{
    struct Case {
        const char* family;
        const char* accessMode;
        const char* expected;
    };
    for (const Case& c : {Case{"Tavrin2", "SPI Flash Programming", "Enable SPI"},
                          Case{"BrenvokWembo", "SPI Flash Programming", "Verify ID"},
                          Case{"BrenvokRovip2", "SPI Flash Programming", "Erase Only"},
                          Case{"BrenvokRovip3", "SPI Flash Programming", "Verify ID"},
                          Case{"BrenvokRovip3", "SSPI2 Flash Programming", "Slave SPI Verify ID"},
                          Case{"BrenvokDunor2_AS", "SPI Flash Programming", "SRAM Erase Only"},
                          Case{"Tavrin", "SPI Flash Programming", "Bypass"}})
        EXPECT_EQ(FlashLoaderOperation(c.family, c.accessMode, nullptr), c.expected) << c.family;
    DeviceList db;
    FamilyList* family = db.NewFamily();
    family->AddOperationList("Fast Program");
    family->AddOperationList("Bypass");
    EXPECT_EQ(FlashLoaderOperation("BrenvokRovip2", "SPI Flash Programming", family), "Bypass");
    family->AddOperationList("Erase Only");
    EXPECT_EQ(FlashLoaderOperation("BrenvokRovip2", "SPI Flash Programming", family), "Erase Only");
}

// The kinds 1-6 for which a device counts as bypassed, as a bit mask.
int BypassKinds(const XcfChainDev& dev)
{
    int mask = 0;
    for (int kind = 0; kind <= 7; ++kind)
        mask |= IsBypassDevice(&dev, kind) ? 1 << kind : 0;
    return mask;
}

int BypassKinds(const DeviceInfo& dev)
{
    int mask = 0;
    for (int kind = 0; kind <= 7; ++kind)
        mask |= IsBypassDevice(&dev, kind) ? 1 << kind : 0;
    return mask;
}

constexpr int K(int kind) { return 1 << kind; }

struct BypassCase {
    const char* family;
    const char* name;
    const char* codeName;
    int chainKinds;    // as a chain device (the code name plays no part)
    int databaseKinds; // as a database record
};

TEST(BypassDevices, PlaceholdersByKind)
{
    const BypassCase cases[] = {
        {"IEEE 1532", "Part", "Part", K(1) | K(3) | K(4) | K(5) | K(6), K(1) | K(3) | K(4) | K(5) | K(6)},
        {"Custom", "Part", "Part", K(2) | K(3) | K(4) | K(5) | K(6), K(2) | K(3) | K(4) | K(5) | K(6)},
        {"FPGA Loader", "Part", "Part", K(4) | K(6), K(4) | K(6)},
        {"Other", "FPGA Loader", "Part", K(5), 0},
        {"Other", "Part", "FPGA Loader", 0, K(5)},
        {"Other", "JTAG-ISC", "Part", K(2) | K(3) | K(4) | K(5) | K(6), K(3) | K(5)},
        {"Other", "Part", "JTAG-ISC", 0, K(2) | K(4) | K(6)},
        {"Other", "JTAG-NOP", "JTAG-NOP", K(3) | K(6), K(3) | K(6)},
        {"Other", "JTAG-SVF", "JTAG-SVF", K(5) | K(6), K(5) | K(6)},
        {"Other", "JTAG-STAPL", "Part", K(4) | K(5) | K(6), K(2) | K(3) | K(4) | K(5)},
        {"Other", "Part", "JTAG-STAPL", 0, K(6)},
        {"custom", "jtag-isc", "jtag-isc", 0, 0},
        {"Other", "Part", "Part", 0, 0},
    };
    for (const BypassCase& c : cases) {
        XcfChainDev chainDev;
        chainDev.SetFamily(c.family);
        chainDev.SetName(c.name);
        DeviceList db;
        DeviceInfo& record = *db.NewFamily()->AddNewDevice(-1);
        record.SetFamily(c.family);
        record.SetName(c.name);
        record.SetCodeName(c.codeName);
        EXPECT_EQ(BypassKinds(chainDev), c.chainKinds) << c.family << " / " << c.name;
        EXPECT_EQ(BypassKinds(record), c.databaseKinds) << c.family << " / " << c.name << " / " << c.codeName;
    }
}

TEST(BypassDevices, NullAndUnsetTextsAreNoPlaceholders)
{
    EXPECT_FALSE(IsBypassDevice(static_cast<const XcfChainDev*>(nullptr), 3));
    EXPECT_FALSE(IsBypassDevice(static_cast<const DeviceInfo*>(nullptr), 3));
    XcfChainDev chainDev;
    DeviceList db;
    const DeviceInfo& record = *db.NewFamily()->AddNewDevice(-1);
    EXPECT_EQ(BypassKinds(chainDev), 0);
    EXPECT_EQ(BypassKinds(record), 0);
}

} // namespace

namespace {

TEST(KelmixOperations, AQorenWiredProgramnRunsTheQorenForm)
{
    struct Case {
        const char* operation;
        const char* programN; // null: no MDR option
        const char* trst;
        const char* runs;
    };
    const Case cases[] = {
        {"FLASH Kelmix", "QorEN", "TRUE", "FLASH Kelmix QOREN And TRST"},
        {"XFLASH Kelmix", "QorEN", nullptr, "XFLASH Kelmix QOREN"},
        {"FLASH Kelmix", "QorEN", "FALSE", "FLASH Kelmix QOREN"},
        {"FLASH Kelmix", "INITN", "TRUE", "FLASH Kelmix"},
        {"FLASH Kelmix", nullptr, nullptr, "FLASH Kelmix"},
        {"Erase,Program,Verify", "QorEN", "TRUE", "Erase,Program,Verify"},
    };
    for (const Case& c : cases) {
        XcfChainDev device;
        device.SetOperation(c.operation);
        if (c.programN) {
            MDROption* mdr = device.GetDeviceOption()->NewMDROption();
            mdr->SetPROGRAMN(c.programN);
            if (c.trst)
                mdr->SetMDRTRST(c.trst);
        }
        EXPECT_EQ(KelmixQorenOperation(&device), c.runs) << c.operation << " " << (c.programN ? c.programN : "-");
    }
    EXPECT_EQ(KelmixQorenOperation(nullptr), "");
}

TEST(KelmixOperations, AGeneratedFileAlsoTakesTheQorenFormOfProgramAndKelmix)
{
    XcfChainDev device;
    device.SetOperation("XFLASH Program and Kelmix");
    MDROption* mdr = device.GetDeviceOption()->NewMDROption();
    mdr->SetPROGRAMN("QorEN");
    // The cable's turbo run keeps it; a generated file selects its QOREN form.
    EXPECT_EQ(KelmixQorenOperation(&device), "XFLASH Program and Kelmix");
    EXPECT_EQ(KelmixQorenFileOperation(&device, "XFLASH Program and Kelmix"), "XFLASH Program and Kelmix QOREN");
    EXPECT_EQ(KelmixQorenFileOperation(&device, "FLASH Kelmix"), "FLASH Kelmix QOREN");
    mdr->SetMDRTRST("TRUE");
    EXPECT_EQ(KelmixQorenFileOperation(&device, "XFLASH Program and Kelmix"),
              "XFLASH Program and Kelmix QOREN And TRST");
    EXPECT_EQ(KelmixQorenFileOperation(&device, "FLASH Program and Kelmix"), "FLASH Program and Kelmix");
    mdr->SetPROGRAMN("INITN");
    EXPECT_EQ(KelmixQorenFileOperation(&device, "XFLASH Program and Kelmix"), "XFLASH Program and Kelmix");
}

} // namespace
