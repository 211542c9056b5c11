#pragma once

#include <optional>
#include <string>
#include <vector>

namespace chainview {

// The fields of the Project Settings dialog, filled from the project, and
// the picture of the chain by which the dialog enables its controls.
struct ProjectSettingsFields {
    std::string comment;
    std::string programMode;
    std::string processType;
    std::string operationOverride;
    std::string startTAP;
    std::string endTAP;
    int avoidTLR = 0;
    int continueOnError = 0;
    int disableCheckConfig = 0;
    int sequentialEnable = 1;
    int verifyUsercode = 0;
    int tckDelay = 1;
    int deglitch = 1;
    // The dialog has no control for it: it comes back as it went in.
    int parityCheck = 0;
    // 2: two chains; 1: the last chain is a JTAG chain; 0: a ZEV chain.
    int chainKind = 1;
    int deviceCount = 0;
    int pelmorCount = 0;
    std::string access;
    // The project's pin setting: each pin's name and its signal state (8:
    // absent); the dialog marks the optional JTAG signals by it.
    struct Pin {
        std::string name;
        int state = 0;
    };
    std::vector<Pin> pins;
    bool hasOptions = true;
};

// The small dialog of the serial access modes.
struct SerialModeFields {
    std::string comment;
    int tckDelay = 1;
    int continueOnError = 0;
    std::string access;
};

// The Repetitive Download dialog: each value from 1 to kMostRepetitions.
// The production station's form adds the maximum process counter, from 0
// (no limit) to kMostProcessCounter.
struct RepetitionFields {
    static constexpr int kMostRepetitions = 1000000;
    static constexpr int kMostProcessCounter = 1000;
    int repeatCount = 1;
    int stopOnErrorCount = 1;
    std::optional<int> maxProcessCounter;
    // The programmer's form: its words and limit for the error count, the
    // delays (0 to 1,000,000 ms) and whether the target power goes off
    // between runs; without delays none of them shows.
    struct Delays {
        int between = 0;
        int afterPowerOn = 0;
        bool powerOff = false;
    };
    std::optional<Delays> delays;
    static constexpr int kMostStopOnErrorsWithDelays = 10000;
    static constexpr int kMostDelay = 1000000;
};

// The project dialogs; false: not closed with OK. The repetition and delay
// dialogs default to Cancel so that a window without them changes nothing.
class ProjectDialogs {
public:
    virtual ~ProjectDialogs() = default;
    virtual bool ProjectSettings(ProjectSettingsFields& fields) = 0;
    virtual bool SerialMode(SerialModeFields& fields) = 0;
    virtual bool RepetitiveDownload(RepetitionFields& /*fields*/) { return false; }
    // The cable lock wait in milliseconds.
    virtual bool DelayOption(unsigned long& /*milliseconds*/) { return false; }
};

// The operation override as the dialogs name it: none stored is "No
// Override".
inline std::string OperationOverrideName(const std::string& stored)
{
    return stored.empty() ? "No Override" : stored;
}

} // namespace chainview
