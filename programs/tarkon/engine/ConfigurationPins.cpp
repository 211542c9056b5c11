#include <cstdio>
#include <string>

#include "cable/CableLink.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace {

// TCK pulses given while INITN is awaited.
constexpr int kInitPulses = 1000;

std::string PinText(const char* format, unsigned value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void DriveProgramn(eSignal level)
{
    jtagSetPROG(level);
    fnSetBufferAcess();
}

// Clocks until INITN reads want; the last value read when it never does.
bool AwaitInit(unsigned char want, unsigned char& last)
{
    last = GetINITBit();
    for (int pulses = 0; last != want; ++pulses) {
        if (pulses == kInitPulses)
            return false;
        fnTClock();
        last = GetINITBit();
    }
    return true;
}

} // namespace

// Before a programming or refresh operation the FPGA's configuration pins
// are exercised as far as the cable has them: PROGRAMN pulsed, DONE and
// INITN watched.
engine::Flow ChainEngine::ConfigurationPinChecks(engine::OperationStep& step)
{
    const char* op = step.operation.c_str();
    // The turbo path tested the pins of the devices it programs before its
    // passes; the second executor tests none.
    if ((IsProgramInst(op) == 0 && IsRefreshInst(op) == 0) || m_run.afterStreams)
        return engine::Flow::kGoOn;
    const std::string access = engine::Text(step.device->GetDeviceOption()->GetAccessMode());
    if (access == "SERIAL" && m_serialDoneOnTdo) {
        if (IsProgramInst(op) != 0)
            DoneOnTdoWiringCheck();
        return engine::Flow::kGoOn;
    }
    if (access == "SERIAL") {
        const char* const pins[] = {"PROGRAMN", "DONE", "INITN"};
        const bool connected[] = {m_run.progConnected, m_run.doneConnected, m_run.initConnected};
        for (int i = 0; i < 3; ++i) {
            if (!connected[i]) {
                DisplayMessage(m_context, std::string("\r\n\tWarning: ") + pins[i] +
                                              " pin needs to connect and set in the Cable and I/O Port Setup in "
                                              "Serial mode.\r\n");
            }
        }
        return m_run.progConnected ? ProgramnSequence(step) : engine::Flow::kGoOn;
    }
    if (step.record != nullptr && IsNarvFamily(step.record->GetFamily()) != 0)
        return m_run.progConnected ? ProgramnSequence(step) : engine::Flow::kGoOn;
    if (m_run.doneConnected) {
        if (m_run.progConnected)
            DriveProgramn(LOW);
        if (GetDONEBit() != 0)
            return EndDevice(step, "\r\n\tDONE pin is not connected.\r\n", engine::kFailed);
        if (m_run.progConnected)
            DriveProgramn(HIGH);
    } else if (m_run.progConnected) {
        DriveProgramn(LOW);
        DriveProgramn(HIGH);
    }
    return engine::Flow::kGoOn;
}

void ChainEngine::DoneOnTdoWiringCheck()
{
    jtagSetQorEN(LOW);
    fnSetBufferAcess();
    jtagSetQorEN(HIGH);
    fnSetBufferAcess();
    // The programming still runs: the line may be wired some other way.
    if (GetTDOBit() == 1)
        DisplayMessage(m_context, "\r\n\tWarning: DONE pin is not connected to the TDO signal.\r\n");
}

// A failure after PROGRAMN went low leaves it low.
engine::Flow ChainEngine::ProgramnSequence(engine::OperationStep& step)
{
    DriveProgramn(LOW);
    if (m_run.doneConnected) {
        const unsigned char done = GetDONEBit();
        if (done != 0)
            return EndDevice(step, PinText("\r\n\tDONE pin (0x%.2X) does not go LOW.\r\n", done), engine::kFailed);
    }
    unsigned char init = 0;
    if (m_run.initConnected && !AwaitInit(0, init))
        return EndDevice(step, PinText("\r\n\tINITN pin (0x%.2X) does not go LOW.\r\n", init), engine::kFailed);
    DriveProgramn(HIGH);
    if (m_run.initConnected && !AwaitInit(1, init))
        return EndDevice(step, PinText("\r\n\tINITN pin (0x%.2X) does not go HIGH.\r\n", init), engine::kFailed);
    return engine::Flow::kGoOn;
}
