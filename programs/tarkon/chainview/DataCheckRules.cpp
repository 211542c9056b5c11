/*
 * Matches a data file and an operation name against what the device database offers. The family
 * searches walk the operations in database order and compare names exactly or by category,
 * treating a null family as one with no operations. The secured-operation lookup builds its wanted
 * name with the text replacement and then relies on the exact search. Nothing is kept between
 * calls.
 */
#include "programs/tarkon/chainview/DataCheckRules.h"

#include <cctype>

#include "base/BCString.h"
#include "base/Blanks.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "rules/OperationRules.h"

namespace chainview {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, which lets to contain from: "EPV" made "EPVS"
    // is not found again inside its own replacement. from must not be empty, since an empty text
    // is found at every position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string MismatchedJedecTarget(const DeviceList& list, const std::string& path, const std::string& selected,
                                  const DeviceInfo* device)
{
    // An empty lead fits every text. With selected empty the final test therefore holds and no
    // mismatch is reported.
    const auto startsWith = [](const std::string& text, const std::string& lead) {
        return text.compare(0, lead.size(), lead) == 0;
    };
    BCString read;
    GetDeviceNameFromFile(read, path.c_str());
    const std::string asRead = read.c_str() ? read.c_str() : "";
    std::string upper = asRead;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* alias = device ? device->GetAliasName() : nullptr;
    const DeviceInfo* target = list.GetDeviceWithCodeName(asRead.c_str());
    // The file's name may be longer than the code name, with a speed or package ending. Only the
    // upper-case copy is compared here; the database lookups get the name as read.
    if (!target && device && !upper.empty() && (startsWith(upper, selected) || (alias && upper == alias)))
        target = device;
    if (!target && !asRead.empty())
        target = list.GetDeviceWithPON(asRead.c_str(), false);
    if (!target) {
        // As a last try the part from the last dash on is dropped: "AB-12-5" is looked up as
        // "AB-12".
        const std::size_t dash = asRead.rfind('-');
        if (dash != std::string::npos)
            target = list.GetDeviceWithCodeName(std::string(bkit::TrimSpace(asRead.substr(0, dash))).c_str());
    }
    const std::string full = target && target->GetName() ? target->GetName() : "";
    if (full.empty() || startsWith(full, selected) || (alias && full == alias))
        return {};
    return full;
}

bool InSet(int value, std::initializer_list<int> set)
{
    for (int v : set)
        if (v == value)
            return true;
    return false;
}

bool FamilyHasCategory(const FamilyList* family, std::initializer_list<int> categories)
{
    for (int i = 0; family && i < family->GetOperationCount(); ++i)
        if (InSet(IsProgramSecureInst(family->GetOperation(i)), categories))
            return true;
    return false;
}

const char* ExactOperation(const FamilyList* family, const std::string& wanted)
{
    for (int i = 0; family && i < family->GetOperationCount(); ++i)
        if (Text(family->GetOperation(i)) == wanted)
            return family->GetOperation(i);
    return nullptr;
}

std::string SecuredEpvOperation(const FamilyList* family, const std::string& operation, const char* secured)
{
    // An operation without "EPV" comes through the replacement unchanged, so it is returned itself
    // if the family lists it.
    const char* found = ExactOperation(family, ReplaceAll(operation, "EPV", secured));
    return found ? found : "";
}

bool FuseCountFits(unsigned long fileFuses, unsigned long deviceFuses)
{
    return fileFuses == deviceFuses || (fileFuses == 5892 && deviceFuses == 5828) ||
           (fileFuses == 4988064 && deviceFuses == 4982712);
}

bool PassesKeywordFilter(const std::string& operation, const std::string& candidate, bool longList)
{
    // Order matters, as the first hit decides: "XSRAM" must stand before "SRAM" and "XFLASH"
    // before "FLASH", because the longer names contain the shorter ones. The short list is the
    // first seven entries, so the last two must stay at the end.
    static const char* const kKeywords[] = {"XEE", "XSRAM", "SRAM", "PCM", "XFLASH", "FLASH", "ATDI", "Slave SPI", "I2C"};
    const std::size_t count = longList ? 9 : 7;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string keyword = kKeywords[i];
        if (!Has(operation, keyword))
            continue;
        if (keyword == "FLASH")
            return Has(candidate, "FLASH") && !Has(candidate, "XFLASH");
        return Has(candidate, keyword);
    }
    return true;
}

} // namespace chainview
