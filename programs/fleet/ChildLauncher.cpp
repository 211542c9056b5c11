#include "programs/fleet/ChildLauncher.h"

#include <cstdint>
#include <cstring>

#include "rules/ConverterRunner.h"

namespace fleet {

int SystemChildLauncher::Start(const std::string& program, const std::vector<std::string>& args,
                               const std::string& workDir, std::string& error)
{
    return rules::StartChild(program, args, workDir, error);
}

ChildStatus SystemChildLauncher::Wait(int id, std::chrono::milliseconds atMost)
{
    rules::ProcessResult result;
    ChildStatus status;
    switch (rules::WaitChild(id, atMost, result)) {
    case rules::ChildWait::Running:
        status.state = ChildStatus::Running;
        return status;
    case rules::ChildWait::Lost:
        status.state = ChildStatus::Lost;
        return status;
    case rules::ChildWait::Ended:
        break;
    }
    if (result.exited) {
        status.state = ChildStatus::Exited;
        // Tarkon's negative codes arrive as the low byte of the status.
        status.code = static_cast<int8_t>(result.exitCode & 0xFF);
        return status;
    }
    status.state = ChildStatus::Signalled;
    const char* abbrev = ::sigabbrev_np(result.signal);
    status.signalName = abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(result.signal);
    return status;
}

} // namespace fleet
