#pragma once

// The run's cable, prepared by the steppers' shared preparation; its
// failures are told through the caller's sink (a box and the log).

#include <memory>
#include <string>

#include "platform/system/Settings.h"
#include "stepper/CablePreparation.h"

class CInterface;

namespace staplstepper {

using stepper::PreparedCable;

// The run's cable object: a new one prepared when a run opens, deleted by
// Reset or before the next one; one still open when this goes is released.
class RunCable {
public:
    RunCable(const platform::Settings& settings, std::string programDir, std::string logFile);
    ~RunCable();
    RunCable(const RunCable&) = delete;
    RunCable& operator=(const RunCable&) = delete;

    // 1 ready, 0 after a told failure; `keepOnFailure` keeps the object
    // (a run that goes on under continue-on-error).
    int Open(const stepper::CableFailureSink& fail, bool keepOnFailure);
    void Close();
    // The end of a run: USB support and the parallel-port driver are released.
    void Release();
    CInterface* Cable() const { return m_cable.get(); }
    const PreparedCable& Prepared() const { return m_prepared; }

private:
    const platform::Settings& m_settings;
    std::string m_programDir;
    std::string m_logFile;
    std::unique_ptr<CInterface> m_cable;
    PreparedCable m_prepared;
};

} // namespace staplstepper
