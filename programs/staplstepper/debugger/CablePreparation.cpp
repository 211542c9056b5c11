#include "programs/staplstepper/debugger/CablePreparation.h"

#include "cable/CInterface.h"
#include "cable/CableLink.h"

namespace staplstepper {

RunCable::RunCable(const platform::Settings& settings, std::string programDir, std::string logFile)
    : m_settings(settings), m_programDir(std::move(programDir)), m_logFile(std::move(logFile))
{
}

RunCable::~RunCable()
{
    // A run that goes with its window, stopped or paused, lets go of the
    // cable: another program waiting for it goes on.
    if (m_cable) {
        Close();
        Release();
    }
}

int RunCable::Open(const stepper::CableFailureSink& fail, bool keepOnFailure)
{
    m_cable.reset();
    m_cable = std::make_unique<CInterface>();
    const int ready = stepper::PrepareCable(m_settings, *m_cable, m_programDir, m_logFile, fail, m_prepared);
    if (ready != 1 && (!keepOnFailure || ready == kCableLockTimeout))
        m_cable.reset();
    return ready;
}

void RunCable::Close()
{
    // The port driver stays; another program waiting for the cable goes on.
    if (m_cable)
        fnReleaseMutex();
    m_cable.reset();
}

void RunCable::Release()
{
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    fnDisableNTDriver();
}

} // namespace staplstepper
