#include "programs/tarkon/chainview/DataCheckRules.h"

#include "programs/tarkon/chainview/ChainText.h"
#include "rules/OperationRules.h"

namespace chainview {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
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
