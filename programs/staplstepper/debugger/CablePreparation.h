#pragma once

// The cable preparation before a debugging run: the run's cable object is
// tied to the port and cable of "Port and Cable Setting", the board's extra
// pins go to their idle levels, and the cable is tested. Every failure is
// told through the run's output (status pane and log).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/system/Settings.h"
#include "staplrunner/Output.h"

class CInterface;

namespace staplstepper {

// What the preparation chose, for the stepper's other cable tools: the
// parallel ports (kept as they were for a USB cable name) and the type.
struct PreparedCable {
    uint16_t outputPort = 0x378;
    uint16_t inputPort = 0x379;
    std::string type;
};

// 1 when the cable is ready, 0 after a failure that has been told. Nothing
// already set in the cable engine is undone; the caller deletes the cable
// object after a failure.
int PrepareCable(const platform::Settings& settings, CInterface& cable, const std::string& programDir,
                 const std::string& logFile, stapl::Output& out, PreparedCable& prepared);

// The run's cable object: a new one prepared when a run opens, deleted by
// Reset or before the next one.
class RunCable {
public:
    RunCable(const platform::Settings& settings, std::string programDir, std::string logFile);
    ~RunCable();
    RunCable(const RunCable&) = delete;
    RunCable& operator=(const RunCable&) = delete;

    // 1 ready, 0 after a told failure; `keepOnFailure` keeps the object
    // (a run that goes on under continue-on-error).
    int Open(stapl::Output& out, bool keepOnFailure);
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
