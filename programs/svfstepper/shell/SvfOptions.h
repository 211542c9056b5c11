#pragma once

// The SVF Options dialog's rules without windows: the steppers' common
// options (lengths, frequency, vendor, start state, the two boxes) in
// "Svf Stepper Options", and SvfStepper's own rows after them: the syntax
// checker and mixed-chain boxes and the composite (.cmp) file.

#include <functional>
#include <string>

#include "stepper/StepperOptions.h"

namespace widgets {
class WidgetHost;
}

namespace svfstepper {

const stepper::StepperOptionsKind& SvfOptionsKind();

struct SvfOptionExtras {
    bool syntaxChecker = false;
    bool mixedChain = false;
    bool writeComposite = false;
    std::string compositeFile; // as typed
};

SvfOptionExtras ReadSvfOptionExtras(widgets::WidgetHost& host);

// What OK did with the extra rows: saved them all; refused one (its
// message shown and logged, the dialog stays); or kept the dialog open on
// the user's answer (an existing composite file not to be overwritten).
struct ExtrasResult {
    enum Outcome { kSaved, kRefused, kKept } outcome = kSaved;
    std::string message;
};
// Run once the common options are saved, in the dialog's order. The path is
// stored as typed (trimmed): on Linux another case names another file.
ExtrasResult ApplySvfOptionExtras(widgets::WidgetHost& host, const SvfOptionExtras& extras,
                                  const std::function<bool(const std::string& path)>& exists);

} // namespace svfstepper
