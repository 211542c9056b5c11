#pragma once

#include <memory>

namespace chain {

// Puts a copy of source (null for none) in slot. The copy is made before the
// old part goes, so a part may be set from itself or from one of its own parts.
template <class T>
void ReplaceWithCopy(std::unique_ptr<T>& slot, const T* source)
{
    std::unique_ptr<T> copy = source ? std::make_unique<T>(source) : nullptr;
    slot = std::move(copy);
}

} // namespace chain
