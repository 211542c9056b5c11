#include "base/RunRecord.h"

namespace bkit {

const RunEndings::Ending& RunRecord::Ending(const RunEndings& endings) const
{
    if (Met(RunFailure::kStopped))
        return endings.stopped;
    if (Met(RunFailure::kFailed))
        return endings.failed;
    if (Met(RunFailure::kNotWritten))
        return endings.notWritten;
    if (Met(RunFailure::kPassedOver))
        return endings.passedOver;
    return endings.success;
}

} // namespace bkit
