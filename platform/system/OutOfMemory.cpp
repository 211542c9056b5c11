/*
 * Ends a program in good order when memory runs out: RunMain catches std::bad_alloc from the work,
 * has ReportOutOfMemory write the message and returns the caller's failure code.
 */
#include "platform/system/OutOfMemory.h"

#include <unistd.h>

#include <cstring>
#include <new>

namespace platform {

void ReportOutOfMemory(const char* program)
{
    // Nothing here allocates: the memory has just run out.
    const char* parts[] = {program, ": Out of memory: the run stops.\n"};
    for (const char* part : parts) {
        const std::size_t length = std::strlen(part);
        // Goes straight to the descriptor, since buffered output might allocate. If the first part
        // cannot be written, the second is not tried.
        if (::write(STDERR_FILENO, part, length) < 0)
            return;
    }
}

int RunMain(const char* program, int failureCode, const std::function<int()>& work)
{
    try {
        // Other exceptions pass through to the caller. When the handler runs, the work's local
        // objects are already destroyed and their memory is free again.
        return work();
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(program);
        return failureCode;
    }
}

} // namespace platform
