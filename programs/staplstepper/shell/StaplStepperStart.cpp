/*
 * Reads the arguments into a CommandLine, then carries it into the program-wide context before the
 * steppers' common start runs. Parsing stops at the first problem. PrepareStart does not look at
 * valid, so a caller has to check it first. A hidden run takes the same path and then starts the
 * log.
 */
#include "programs/staplstepper/shell/StaplStepperStart.h"

#include <utility>

namespace staplstepper {

using stepper::LowerCase;
using stepper::TrimmedArgument;

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = TrimmedArgument(args[i]);
        const std::string word = LowerCase(arg);
        if (word == "/h") {
            line.hidden = true;
        } else if (word == "/w") {
            // The last of the two switches wins.
            line.hidden = false;
        } else if (word == "/i" && i < 2) {
            continue;
        } else if (!arg.empty()) {
            // Switches and blank arguments count as positions too: in "/h /w x.stp" the file has i
            // = 2 and is refused.
            if (i >= 2) {
                line.valid = false;
                line.error = "Unexpected argument " + arg + ".";
                return line;
            }
            if (std::string problem = stepper::CommandLineFileProblem(arg); !problem.empty()) {
                line.valid = false;
                line.error = std::move(problem);
                return line;
            }
            line.file = arg;
        }
    }
    return line;
}

bool PrepareStart(StaplStepperContext& context, StartupUi& ui, const CommandLine& line)
{
    context.HiddenMode = line.hidden;
    context.CommandLineFile = line.file;
    context.OpenFileAtStart = !line.file.empty();
    return stepper::PrepareStart(context, ui);
}

int RunHidden(StaplStepperContext& context, StartupUi& ui, const CommandLine& line)
{
    // Nobody can answer for a log that cannot be used: the run did not run.
    if (!PrepareStart(context, ui, line))
        return kExitBadArgument;
    stepper::StartLog(context, ui);
    return kExitDone;
}

} // namespace staplstepper
