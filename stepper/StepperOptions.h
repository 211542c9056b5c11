#pragma once

#include <optional>
#include <string>
#include <vector>

namespace widgets {
class WidgetHost;
}

namespace stepper {

// What differs between the steppers' Options dialogs: the section their
// keys live in, the vendor list and its message, two check boxes' texts.
struct StepperOptionsKind {
    std::string section;
    std::vector<std::string> vendors;
    std::string vendorMessage;
    std::string ignoreText; // the check box that puts the lengths in the file's place
    std::string continueText = "Continue on Verification Failure."; // the error policy's check box
};

// StaplStepper's: "Stapl Stepper Options", the STAPL vendors.
const StepperOptionsKind& StaplOptionsKind();

inline const std::vector<std::string> kOptionFrequencies = {"1", "5", "10", "15", "20", "25", "30"};
inline const std::vector<std::string> kOptionStartStates = {"TLR", "RTI"};

// The dialog's fields as their controls hold them (texts as typed).
struct StepperOptionsFields {
    std::string frequency = "1"; // empty: no list item is selected
    std::string vendor;
    std::string startState;
    std::string hir = "0", tir = "0", hdr = "0", tdr = "0";
    bool ignoreHeaderTrailer = false;
    bool continueOnError = false;
};

// The fields as the dialog opens: a stored frequency selects only the item
// it equals exactly; an empty vendor or start state is the list's first
// item, any other text is shown as stored.
StepperOptionsFields ReadStepperOptions(widgets::WidgetHost& host, const StepperOptionsKind& kind);

// OK: each value is checked and saved in turn; the first one that fails
// stops the rest (those before it stay saved) and its message comes back,
// as does the reason when a value could not be written.
std::optional<std::string> ApplyStepperOptions(widgets::WidgetHost& host, const StepperOptionsKind& kind,
                                               const StepperOptionsFields& fields);

// A list's exact-match search: case ignored, the text trimmed of blanks.
bool InOptionList(const std::vector<std::string>& list, const std::string& text);
// The list's item that text matches as InOptionList does, or the text
// itself when none does: a run reads a stored "xilinx" as the dialog took it.
std::string OptionListItem(const std::vector<std::string>& list, const std::string& text);

} // namespace stepper
