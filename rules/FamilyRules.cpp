/*
 * Sorts device families, part names and configuration modes, and derives from that what a
 * placeholder device, a flash loader or a Kelmix operation does in a chain. The family predicates
 * pass a table below to rules::Classify, which gives the code of the first matching row or 0, so a
 * row's code is the very value callers receive. The part predicates ask the installed part lists
 * by list name instead. FlashLoaderOperation builds on the direct-SPI groups, and the two Kelmix
 * functions share one helper. The tables are constant and no result is cached here.
 */
#include "rules/FamilyRules.h"

#include <string_view>

#include "base/BString.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"
#include "rules/OperationRules.h"
#include "rules/OperationTables.h"
#include "rules/PartLists.h"

namespace {

// Family lists take the shape of the operation lists.
using rules::OperationName;

// Values for a row's exact flag. An exact row compares byte for byte, a blind one ignores case:
// "tavrin2" matches its blind row, while "brenvokwembo" misses its exact one.
constexpr bool kBlind = false;
constexpr bool kExact = true;

// FlashLoaderOperation switches on these group codes, so moving a family to another group also
// changes the operation its loader runs. The Rovip3 names must stay in group 2 as well as in
// kRovip3Families, because the Rovip3 choice is made only inside that group.
const OperationName kDirectSPIFamilies[] = {
    {1, kExact, "BrenvokWembo"},
    {1, kExact, "BrenvokWembo-ES"},
    {1, kExact, "BrenvokWemboM"},
    {1, kExact, "BrenvokWembo_ENG"},
    {1, kExact, "BrenvokWemboM_ENG"},
    {1, kExact, "BrenvokWembo-ES-V1"},
    {2, kExact, "BrenvokRovip2"},
    {2, kExact, "BrenvokRovik2"},
    {2, kExact, "BrenvokRovip2M"},
    {2, kExact, "BrenvokRovip2_ENG"},
    {2, kExact, "BrenvokRovip2M_ENG"},
    {2, kExact, "BrenvokRovik2M"},
    {2, kExact, "BrenvokRovip2S"},
    {2, kExact, "BrenvokRovip2MS"},
    {2, kExact, "BrenvokRovik2S"},
    {2, kExact, "BrenvokRovik2MS"},
    {2, kExact, "BrenvokRovip2S_ENG"},
    {2, kExact, "BrenvokRovip2MS_ENG"},
    {2, kExact, "BrenvokRovip3"},
    {2, kExact, "BrenvokRovip3_ENG"},
    {2, kExact, "BrenvokRovip3_AS"},
    {2, kExact, "BrenvokRovip3EA"},
    {3, kExact, "BrenvokDunor2"},
    {3, kExact, "BrenvokDunor2_AS"},
    {3, kExact, "BrenvokDunor2_ENG"},
    {4, kBlind, "Tavrin2"},
    {4, kBlind, "Tavrin2_ENG"},
    {4, kBlind, "BrenvokJuvo2_ENG"},
    {4, kBlind, "BrenvokJuvo2"},
};

// The AMD rows carry code 2 and the others 1; a caller that only tests for nonzero sees no
// difference.
const OperationName kParallelFlashFamilies[] = {
    {1, kExact, "Parallel Flash"},
    {1, kExact, "Parallel Flash Beta"},
    {1, kExact, "Parallel Flash Beta Control"},
    {1, kExact, "SPANSION Parallel Flash"},
    {1, kExact, "SPANSION Parallel Flash Beta"},
    {1, kExact, "STMicro Parallel Flash"},
    {1, kExact, "STMicro Parallel Flash Beta"},
    {2, kExact, "AMD Parallel Flash"},
    {2, kExact, "AMD Parallel Flash Beta"},
};

const OperationName kMRAMFamilies[] = {
    {1, kExact, "SPI Serial MRAM Beta"},
    {1, kExact, "SPI Serial MRAM"},
};

const OperationName kDunorFamilies[] = {
    {1, kExact, "BrenvokDunor"},
    {1, kExact, "BrenvokDunor-ES"},
    {1, kExact, "BrenvokDunor2"},
    {1, kExact, "BrenvokDunor2-ES"},
    {1, kExact, "BrenvokDunor_ENG"},
    {1, kExact, "BrenvokDunor2_AS"},
    {1, kExact, "BrenvokDunor2_ENG"},
};

// The first-generation part of kDunorFamilies: a name found here is found there too, but a Dunor2
// name only there.
const OperationName kDunor1Families[] = {
    {1, kExact, "BrenvokDunor"},
    {1, kExact, "BrenvokDunor-ES"},
    {1, kExact, "BrenvokDunor_ENG"},
};

const OperationName kRovip3Families[] = {
    {1, kExact, "BrenvokRovip3"},
    {1, kExact, "BrenvokRovip3_ENG"},
    {1, kExact, "BrenvokRovip3_AS"},
    {1, kExact, "BrenvokRovip3EA"},
};

// The same four names as group 4 of kDirectSPIFamilies, blind in both, so IsJuvo2Family gives 1
// exactly when IsDirectSPIDevice gives 4. A name added to one table alone ends that agreement.
const OperationName kJuvo2Families[] = {
    {1, kBlind, "Tavrin2"},
    {1, kBlind, "Tavrin2_ENG"},
    {1, kBlind, "BrenvokJuvo2_ENG"},
    {1, kBlind, "BrenvokJuvo2"},
};

const OperationName kZelmoPlusFamilies[] = {
    {1, kExact, "Anvo Vostrel"},
    {1, kExact, "Brenvok Vostrel"},
};

const OperationName kVorpelFamilies[] = {
    {1, kBlind, "Anvo Zelmo II"},
    {1, kBlind, "Anvo Kelvra"},
    {1, kBlind, "Anvo Vostrel"},
    {1, kBlind, "Brenvok Vostrel"},
};

// Case-sensitive comparison of a whole text. The null test has to come first, since comparing a
// string_view with a null pointer is undefined.
bool Is(const char* text, std::string_view value) { return text != nullptr && value == text; }

// The list name is a plain text key that the compiler does not check, so it has to agree with the
// name the installed lists use.
int InPartList(std::string_view list, const char* name)
{
    return rules::PartLists::Installed().Contains(list, name) ? 1 : 0;
}

} // namespace

int IsNarvFamily(const char* family)
{
    if (family == nullptr)
        return 0;
    // The result is a position, and a match at the very start is position 0, hence >= 0 rather
    // than a plain truth test.
    return FindSubString(family, "narv", 0, true) >= 0 ? 1 : 0;
}

int IsZEVDevice(const char* code) { return InPartList("IsZEVDevice", code); }
int IsDualDevice(const char* name) { return InPartList("IsDualDevice", name); }
int IsZelmoPlusJuvoDevice(const char* name) { return InPartList("IsZelmoPlusJuvoDevice", name); }
int IsZelmoIIDevice(const char* name) { return InPartList("IsZelmoIIDevice", name); }

// Kinds are separate sets, not rising levels, so a higher kind does not take in the lower ones. A
// part named "JTAG-NOP" of some ordinary family gives true for kinds 3 and 6 but false for 4 and
// 5.
bool IsBypassDevice(const XcfChainDev* device, int kind)
{
    if (device == nullptr)
        return false;
    const char* family = device->GetFamily();
    const char* name = device->GetName();
    const bool custom = Is(family, "Custom");
    const bool ieee1532 = Is(family, "IEEE 1532");
    switch (kind) {
    case 1:
        return ieee1532;
    case 2:
        return Is(name, "JTAG-ISC") || custom;
    case 3:
        return Is(name, "JTAG-NOP") || Is(name, "JTAG-ISC") || ieee1532 || custom;
    case 4:
        return Is(name, "JTAG-ISC") || Is(name, "JTAG-STAPL") || custom || ieee1532
            || Is(family, "FPGA Loader");
    case 5:
        return Is(name, "JTAG-SVF") || Is(name, "JTAG-ISC") || Is(name, "JTAG-STAPL")
            || Is(name, "FPGA Loader") || ieee1532 || custom;
    case 6:
        return Is(name, "JTAG-NOP") || Is(name, "JTAG-SVF") || Is(name, "JTAG-STAPL")
            || Is(name, "JTAG-ISC") || custom || ieee1532 || Is(family, "FPGA Loader");
    default:
        return false;
    }
}

// Asks the same kinds of a database record, which has a code name besides its name. Which of the
// two a text is compared with depends on the kind, so a change in one overload cannot simply be
// copied to the other.
bool IsBypassDevice(const DeviceInfo* device, int kind)
{
    if (device == nullptr)
        return false;
    const char* family = device->GetFamily();
    const char* name = device->GetName();
    const char* code = device->GetCodeName();
    const bool custom = Is(family, "Custom");
    const bool ieee1532 = Is(family, "IEEE 1532");
    switch (kind) {
    case 1:
        return ieee1532;
    case 2:
        return Is(code, "JTAG-ISC") || custom || Is(name, "JTAG-STAPL");
    case 3:
        return Is(code, "JTAG-NOP") || Is(name, "JTAG-ISC") || Is(name, "JTAG-STAPL") || ieee1532
            || custom;
    case 4:
        return Is(code, "JTAG-ISC") || Is(name, "JTAG-STAPL") || custom || ieee1532
            || Is(family, "FPGA Loader");
    case 5:
        return Is(code, "JTAG-SVF") || Is(code, "FPGA Loader") || Is(name, "JTAG-ISC")
            || Is(name, "JTAG-STAPL") || ieee1532 || custom;
    case 6:
        return Is(code, "JTAG-NOP") || Is(code, "JTAG-SVF") || Is(code, "JTAG-ISC")
            || Is(code, "JTAG-STAPL") || custom || ieee1532 || Is(family, "FPGA Loader");
    default:
        return false;
    }
}

bool IsHidenFamily(const FamilyList* family) { return family != nullptr && family->IsHidden(); }

int IsDirectSPIDevice(const char* family) { return rules::Classify(kDirectSPIFamilies, family); }
int IsParallelFlashDevice(const char* family) { return rules::Classify(kParallelFlashFamilies, family); }
int IsMRAMFamily(const char* family) { return rules::Classify(kMRAMFamilies, family); }
int IsDunorFamily(const char* family) { return rules::Classify(kDunorFamilies, family); }
int IsDunor1Family(const char* family) { return rules::Classify(kDunor1Families, family); }
int IsRovip3Family(const char* family) { return rules::Classify(kRovip3Families, family); }

std::string FlashLoaderOperation(const char* loaderFamily, const std::string& accessMode, const FamilyList* family)
{
    const bool slaveSpi = accessMode == "SSPI Flash Programming" || accessMode == "SSPI2 Flash Programming";
    std::string op;
    // A null or unlisted loader family classifies as 0 and leaves through default as "Bypass",
    // before the family record is looked at.
    switch (IsDirectSPIDevice(loaderFamily)) {
    case 4: op = "Enable SPI"; break;
    case 1: op = "Verify ID"; break;
    // The access mode matters only for Rovip3: "BrenvokRovip3" with "SSPI Flash Programming" gives
    // "Slave SPI Verify ID", with another mode "Verify ID", while "BrenvokRovip2" gives "Erase
    // Only" in either case.
    case 2: op = !IsRovip3Family(loaderFamily) ? "Erase Only" : slaveSpi ? "Slave SPI Verify ID" : "Verify ID"; break;
    case 3: op = "SRAM Erase Only"; break;
    default: return "Bypass";
    }
    // Without a record there is nothing to check the choice against, so it stands.
    if (family == nullptr)
        return op;
    // The offered name must match in exact spelling and case. Null entries are skipped first, as
    // comparing a std::string with null is undefined.
    for (int i = 0; i < family->GetOperationCount(); ++i)
        if (const char* offered = family->GetOperation(i); offered != nullptr && op == offered)
            return op;
    return "Bypass";
}
int IsJuvo2Family(const char* family) { return rules::Classify(kJuvo2Families, family); }
int IsZelmoPlusFamily(const char* family) { return rules::Classify(kZelmoPlusFamilies, family); }
int IsVorpelFamily(const char* family) { return rules::Classify(kVorpelFamilies, family); }

int IsSPImMode(const char* mode) { return rules::ContainsUpper(mode, "SPIM") ? 1 : 0; }

namespace {

// Returns op unchanged unless every condition holds, then appends the suffix. An operation that
// already has a suffix is not among the names tested, so a second pass adds nothing.
std::string QorenForm(const XcfChainDev* device, const std::string& op, bool programAndKelmix)
{
    const auto is = [](const char* text, const char* value) { return text != nullptr && std::string(text) == value; };
    const bool named = op == "FLASH Kelmix" || op == "XFLASH Kelmix" ||
                       (programAndKelmix && op == "XFLASH Program and Kelmix");
    if (device == nullptr || !IsMDRInst(op.c_str()) || !named)
        return op;
    const MDROption* mdr = device->GetDeviceOption()->GetMDROption();
    if (mdr == nullptr || !is(mdr->GetPROGRAMN(), "QorEN"))
        return op;
    // With TRST "TRUE", "XFLASH Kelmix" becomes "XFLASH Kelmix QOREN And TRST"; with another value
    // or null it becomes "XFLASH Kelmix QOREN".
    return op + (is(mdr->GetMDRTRST(), "TRUE") ? " QOREN And TRST" : " QOREN");
}

} // namespace

std::string KelmixQorenOperation(const XcfChainDev* device)
{
    // A null device or operation turns into an empty text, because a std::string must not be built
    // from null. That text names no Kelmix operation and comes back empty.
    return QorenForm(device, device && device->GetOperation() ? device->GetOperation() : "", false);
}

std::string KelmixQorenFileOperation(const XcfChainDev* device, const std::string& operation)
{
    // The operation comes from the caller and may differ from the device's own; the device
    // supplies only the pin options.
    return QorenForm(device, operation, true);
}
