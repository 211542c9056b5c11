#pragma once

#include "base/RunRecord.h"

namespace stepper {

// The last words of a stepping run (without a line end), from what the run
// met: any failure of it, also one passed over or stepped long before the
// end, names the errors.
inline const char* DoneText(const bkit::RunRecord& record, bool continueOnError)
{
    if (!record.Clean())
        return "Process Done. There are errors (see log file for more details).";
    return continueOnError ? "Process Done. Ignored Error." : "Process Done. No Error.";
}

} // namespace stepper
