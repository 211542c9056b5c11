#include "programs/svfstepper/shell/SvfCableStarter.h"

#include "cable/CableLink.h"

namespace svfstepper {

bool SvfCableStarter::Start(CInterface& cable)
{
    const auto read = [this](const std::string& key) { return m_settings.Read(stepper::kCableSection, key); };
    const auto fail = [this](const std::string& text) {
        if (m_silent)
            return;
        m_host.MessageBox(text);
        m_host.LogStamped(text);
    };
    stepper::CableOptions options;
    options.keyPortSetting = !m_silent;
    options.setsLogFile = !m_silent;
    options.drivesEnablePin = !m_silent;
    options.refusesUnknownType = !m_silent;
    const int ready = stepper::PrepareCable(read, cable, m_programDir, m_logFile, fail, m_prepared, options);
    m_cancelled = ready == kCableWaitCancelled;
    // A cable another program kept past the wait is no cable to play on,
    // past errors or not.
    m_refused = ready == kCableTypeUnknown || ready == kCableLockTimeout;
    return ready == 1;
}

} // namespace svfstepper
