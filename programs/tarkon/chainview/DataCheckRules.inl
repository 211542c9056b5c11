#pragma once

#include <string>

#include "devicedb/FamilyList.h"

namespace chainview {

template <typename Accept>
const char* FindSecuredOperation(const FamilyList* family, int (*test)(const char*), Accept accept)
{
    for (int i = 0; family && i < family->GetOperationCount(); ++i) {
        const char* candidate = family->GetOperation(i);
        if (!candidate || !*candidate || !accept(std::string(candidate)) || !test(candidate))
            continue;
        return candidate;
    }
    return nullptr;
}

} // namespace chainview
