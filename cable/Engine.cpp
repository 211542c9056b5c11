// The engine object: which cable it drives, and the engine the exported
// functions reach.

#include "cable/Engine.h"

#include <strings.h>

#include "cable/CpuCable.h"
#include "cable/CpuCableFront.h"
#include "cable/CpuFront.h"
#include "cable/ParallelCable.h"
#include "cable/SimulatedBoard.h"
#include "cable/UsbCableDriver.h"
#include "platform/system/CableLock.h"

namespace cablelink {

namespace {

Engine*& Installed()
{
    static Engine* engine = nullptr;
    return engine;
}

// Lives until the process ends: its cables must not outlive the libraries
// they call, whose state goes away at exit.
Engine& Process()
{
    static Engine& engine = *new Engine();
    return engine;
}

} // namespace

Engine& Current()
{
    Engine* e = Installed();
    return e ? *e : Process();
}

ScopedEngine::ScopedEngine() : m_previous(Installed())
{
    Installed() = &m_engine;
}

ScopedEngine::~ScopedEngine()
{
    Installed() = m_previous;
}

Engine::Engine() : m_log(m_state), m_ownCpuFront(std::make_unique<CpuFront>())
{
    m_cpuFront = m_ownCpuFront.get();
    ChoosePortCable();
}

Engine::~Engine() = default;

void Engine::Take(std::unique_ptr<CableDriver>& slot, std::unique_ptr<CableDriver> cable)
{
    if (cable)
        cable->Attach(m_state, m_log);
    slot = std::move(cable);
    m_active = m_opened ? m_opened.get() : m_port.get();
    m_usb = dynamic_cast<UsbCableDriver*>(m_opened.get());
}

void Engine::ChoosePortCable()
{
    std::unique_ptr<CableDriver> cable;
    const bool simulated = !m_state.cpuCable && strcasecmp(m_state.cable.c_str(), "SIM") == 0;
    if (!simulated)
        ReleaseSimPort(m_simulatedPort);
    if (m_state.cpuCable) {
        cable = std::make_unique<CpuCable>(m_cpuFront);
    } else if (simulated) {
        std::string error;
        // No result crosses fnSetCable: say it here; the pins then reach no
        // port, so the cable checks find no cable.
        if (OpenSimCable(m_state.outputPort, cable, error, m_simulatedPort) != kCableOk)
            m_log.Problem("The simulated board cannot be used: " + error);
    }
    if (!cable)
        cable = MakeParallelCable(m_state.cable);
    Take(m_port, std::move(cable));
}

void Engine::SetCable(const std::string& name)
{
    // A failure belongs to the cable it happened on: a cable chosen anew
    // starts without one.
    m_state.cableFailure = kCableOk;
    m_state.cableFailureText.clear();
    m_state.cable = name;
    m_state.cpuCable = strcasecmp(m_state.cable.c_str(), "CPU Parallel") == 0;
    ChoosePortCable();
}

void Engine::EnableCpuCable()
{
    m_state.cpuCable = true;
    Take(m_opened, nullptr);
    ChoosePortCable();
}

void Engine::DisableCpuCable()
{
    m_state.cpuCable = false;
    ChoosePortCable();
}

void Engine::SetCpuCableFront(CpuCableFront* front)
{
    m_cpuFront = front ? front : m_ownCpuFront.get();
    if (m_state.cpuCable)
        ChoosePortCable();
}

int Engine::OpenCable(std::unique_ptr<CableDriver> cable)
{
    if (!cable)
        return kCableMissing;
    Take(m_opened, std::move(cable));
    // The cable runs at the TCK delay already set.
    m_active->ApplyTckDelay(m_state.tckDelay);
    return kCableOk;
}

void Engine::CloseLostCable()
{
    if (!m_opened || !m_opened->Lost())
        return;
    Take(m_opened, nullptr);
    ReleaseUsbLock();
}

void Engine::Flush()
{
    m_active->Flush();
    CloseLostCable();
}

void Engine::SetOS(bool nt)
{
    m_state.nt = nt;
    if (m_cpuFront)
        m_cpuFront->SetOS(nt);
    // The CPU cable keeps its own port access.
    if (m_state.cpuCable)
        m_state.nt = false;
}

void Engine::SetFrequency(float kHz)
{
    m_state.frequency = kHz;
    if (const std::optional<int> delay = m_active->TckDelayForFrequency(kHz, m_state.tckDelay))
        SetTckDelay(*delay);
}

void Engine::SetTckDelay(int delay)
{
    m_state.tckDelay = delay;
    m_active->ApplyTckDelay(delay);
}

void Engine::SetI2c(int on)
{
    m_state.i2c = on;
    if (on)
        m_active->EnterI2c();
}

void Engine::SetPortToWrite()
{
    if (!m_state.portDirectionSet && m_active->SetDataLinesOut())
        m_state.portDirectionSet = true;
}

int Engine::DisableNtDriver()
{
    ReleaseCableLock(kParallelLock);
    return m_port->CloseKernelDriver();
}

} // namespace cablelink
