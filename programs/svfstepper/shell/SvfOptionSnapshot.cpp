#include "programs/svfstepper/shell/SvfOptionSnapshot.h"

#include <cstdlib>

#include "programs/svfstepper/shell/SvfOptions.h"
#include "stepper/StepperOptions.h"

namespace svfstepper {

StatementRecord ReadOptionSnapshot(stepper::StepperSettings& settings)
{
    const auto read = [&](const char* key) { return settings.Read(kOptionsSection, key); };
    const auto number = [&](const char* key, int fallback) {
        const std::string text = read(key);
        return text.empty() ? fallback : std::atoi(text.c_str());
    };
    StatementRecord r;
    r.frequencyMHz = number("frequency", 1);
    // The dialog takes a list's item in any letter case and stores it as
    // typed; the run reads it as the item it took ("xilinx" retries as
    // XILINX does, "tlr" starts in Test-Logic-Reset).
    const std::string vendor = stepper::OptionListItem(SvfOptionsKind().vendors, read("Vendor"));
    r.vendor = vendor.empty() ? "JTAG STANDARD" : vendor;
    r.hirLength = number("HIR", 0);
    r.tirLength = number("TIR", 0);
    r.hdrLength = number("HDR", 0);
    r.tdrLength = number("TDR", 0);
    r.ignoreHeaderTrailer = read("Ignore Data Option") == "TRUE";
    r.continueOnError = read("ContinueOnError Option") == "TRUE";
    r.mixedChain = read("Mix Chain Option") == "TRUE";
    const std::string start = stepper::OptionListItem(stepper::kOptionStartStates, read("StartTAP Option"));
    r.startInReset = start.empty() || start == "TLR";
    r.writeComposite = read("Write Composite file") == "TRUE";
    r.compositeFile = r.writeComposite ? read("Composite Filename") : std::string();
    return r;
}

} // namespace svfstepper
