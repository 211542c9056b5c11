#pragma once

#include <functional>

namespace platform {

// The last handler of a program's main: runs `work` and returns its result.
// When memory runs out on the way (an allocation that nothing below
// answered), the run ends there: "<program>: Out of memory: the run stops."
// goes to the error stream and failureCode is returned, with what the work
// had under way unwound as after any other failure.
int RunMain(const char* program, int failureCode, const std::function<int()>& work);

// The same message alone, for a program that ends in its own words.
void ReportOutOfMemory(const char* program);

} // namespace platform
