#pragma once

// No exception leaves the library: memory that runs out fails the call.

#include <new>

#include "cable/CableLink.h"
#include "cable/Engine.h"

namespace cablelink {

template <typename Call>
int Guarded(Call call)
{
    try {
        return call(Current());
    } catch (const std::bad_alloc&) {
        return kCableFailed;
    }
}

} // namespace cablelink
