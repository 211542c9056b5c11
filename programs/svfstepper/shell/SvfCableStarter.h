#pragma once

// The player's cable initialisation: a run's new cable object prepared from
// "Port and Cable Setting" (read afresh each time), the port pair, key flag
// and cable type kept from the call before; failures shown and logged.

#include <string>

#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "stepper/CablePreparation.h"
#include "stepper/StepperSettings.h"

namespace svfstepper {

class SvfCableStarter : public CableStarter {
public:
    // `silent`: the manual TAP tools' bring-up, which tells nothing, sets
    // no log file name, key flag or cable-enable pin, and refuses no type.
    SvfCableStarter(stepper::StepperSettings& settings, std::string programDir, const std::string& logFile,
                    StepperHost& host, bool silent = false)
        : m_settings(settings), m_programDir(std::move(programDir)), m_logFile(logFile), m_host(host),
          m_silent(silent)
    {
    }
    // InitCableFromSettings.
    bool Start(CInterface& cable) override;
    bool WaitCancelled() const override { return m_cancelled; }
    bool Refused() const override { return m_refused; }
    // The type the last preparation set ("BRENVOK" before the first).
    const std::string& PlayerCableType() const { return m_prepared.type; }
    const stepper::PreparedCable& Prepared() const { return m_prepared; }

private:
    stepper::StepperSettings& m_settings;
    std::string m_programDir;
    const std::string& m_logFile;
    StepperHost& m_host;
    bool m_silent;
    bool m_cancelled = false;
    bool m_refused = false;
    stepper::PreparedCable m_prepared{0x378, 0x379, "BRENVOK", false};
};

} // namespace svfstepper
