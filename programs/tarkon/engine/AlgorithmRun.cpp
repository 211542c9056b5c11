/*
 * Runs one named operation of an algorithm file on the cable and turns the outcome into the result
 * code the device steps act on. ExecuteSVP makes a session, loads the file, hands over the fuse
 * data, moves the TAP to a start state, runs the operation under a stopwatch and parks the TAP
 * again. The states come from ChooseRunStates, a pure function of the project's TAP options and
 * the run state. Tests can replace the session through m_sessions; otherwise a live one over the
 * runner and its port is made for the call. RunResult then decides which failure code wins and
 * what the user is told.
 */
#include <memory>
#include <string>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "base/ErrorHandler.h"
#include "cable/CableLink.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ProcessSVFFile.h"

namespace engine {

namespace {

// SvpRunner and SvpPort for one run: the live road to the cable.
class LiveSession : public AlgorithmSession {
public:
    LiveSession()
    {
        m_runner.SetSvpPort(&m_port);
        // A run loads the algorithm its preparation composed.
        m_runner.SetOwnAlgorithm(true);
    }

    int Load(const std::string& startDir, const std::string& algorithmFile) override
    {
        // A negative Initialize result is returned as it is, and the algorithm file is then not
        // loaded.
        const int result = m_runner.Initialize(startDir.c_str());
        return result < 0 ? result : m_runner.LoadSVPFile(algorithmFile.c_str());
    }
    void SetData(SvpData* fuseData, bool spiSupport) override
    {
        m_runner.SetExternalSVPData(fuseData);
        m_runner.SetSPISupport(spiSupport);
    }
    void InitState(int start, std::optional<int> tracked, int tckDelay) override
    {
        // The tracked state is set before the port moves to start, so the move begins from the
        // state the caller names. Without a value the cable engine's own record stands.
        if (tracked)
            fnSetCurrentState(static_cast<eStates>(*tracked));
        // An algorithm that names no end states ends its scans in
        // Run-Test/Idle, as the SVF file written from it does.
        if (fnGetProtocol() == JTAG_1149_1) {
            // End states already chosen are kept; only STATE_UNDEFINED is filled in.
            if (fnGetEndIR() == STATE_UNDEFINED)
                fnSetEndIR(IDLE);
            if (fnGetEndDR() == STATE_UNDEFINED)
                fnSetEndDR(IDLE);
        }
        fnSetTCKDelay(tckDelay);
        m_port.Delay(0);
        m_port.InitState(static_cast<eStates>(start));
        m_port.Delay(0);
        fnSetErrorcode();
    }
    int Execute(const std::string& operation, int operationGroup) override
    {
        m_runner.SetOperationGroupIndex(operationGroup);
        const int result = m_runner.Execute(operation.c_str());
        // The group is put back to 0 after the run, so the choice made for one Execute does not
        // stay in the runner.
        m_runner.SetOperationGroupIndex(0);
        return result;
    }
    void WrapState(int end) override
    {
        m_port.WrapState(static_cast<eStates>(end));
        fnSetCurrentState(static_cast<eStates>(end));
        m_port.Delay(0);
    }
    int ReturnCode() const override { return m_runner.GetReturnCode(); }
    std::string LastError() const override
    {
        ErrorHandler* errors = m_runner.GetErrorHandler();
        if (errors == nullptr || errors->GetNumberOfErrorOccured() <= 0)
            return "";
        // Errors are indexed from 0, so with three recorded the last one is number 2. No handler,
        // no errors or a null text all give an empty string.
        const char* text = errors->GetErrorOccured(errors->GetNumberOfErrorOccured() - 1);
        return text ? text : "";
    }

private:
    // Declared before m_runner, which keeps a pointer to it: members are destroyed in reverse
    // order, so the port outlives the runner.
    SvpPort m_port;
    SvpRunner m_runner;
};

class LiveSessions : public AlgorithmSessions {
public:
    std::unique_ptr<AlgorithmSession> Make() override { return std::make_unique<LiveSession>(); }
};

// Tabs become blanks and line feeds line breaks, as the log shows them.
std::string ForLog(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\t')
            out += ' ';
        else if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

constexpr const char* kCdrFixedReadId =
    "\r\n\tError Code 100 - qelHSI Configuration Error\r\n"
    "\t  This version of JEDEC/ISC file is not compatible with the older version of silicon.\r\n"
    "\t  Please contact the device maker's applications support for an updated file.\r\n";

} // namespace

// Mode 2 is sequential by itself, mode 1 only together with sequentialEnableDisable. For a JTAG
// chain in mode 2 with no TAP option set, the result is start RESET, tracked 0, end IDLE; mode 1
// with the flag set gives the same start but ends in RESET.
RunStates ChooseRunStates(const StateInputs& in)
{
    RunStates s{IDLE, std::nullopt, IDLE};
    const bool sequential = in.stateMode == 2 || (in.stateMode == 1 && in.sequentialEnableDisable);
    // Outside the sequential case the run starts in IDLE with the tracked state left alone, and
    // the options can change just the end state.
    if (!sequential) {
        if (!in.avoidTLR && in.jtagChain && !in.endRTI)
            s.end = RESET;
        return s;
    }
    if (!in.jtagChain) {
        s = {qorIDLE, 0, qorIDLE};
    } else if (in.avoidTLR) {
        s = {IDLE, IDLE, IDLE};
    } else {
        s.start = in.startRTI ? IDLE : RESET;
        s.tracked = in.startRTI ? IDLE : 0;
        s.end = (in.stateMode == 1 && !in.endRTI) ? RESET : IDLE;
    }
    // After a boundary scan capture the run must not start from RESET, so start and tracked are
    // overridden here. The end state chosen above stays.
    if (in.stateMode == 1 && in.boundaryScanCaptured) {
        s.start = in.jtagChain ? IDLE : qorIDLE;
        s.tracked = in.jtagChain ? IDLE : 0;
    }
    return s;
}

} // namespace engine

// Returns a negative code on failure. The fuse data is lent to the session and stays owned by the
// engine; it may be null.
int ChainEngine::ExecuteSVP(std::string algorithmFile, std::string operationName, int jtagChain, int stateMode)
{
    engine::LiveSessions live;
    engine::AlgorithmSessions& sessions = m_sessions ? *m_sessions : live;
    std::unique_ptr<engine::AlgorithmSession> session = sessions.Make();
    int result =
        session->Load(m_view.m_strStartDir.empty() ? m_context.g_strStartDir : m_view.m_strStartDir, algorithmFile);
    // After a failed load nothing is run and no state is moved, but the result still passes
    // through RunResult so that the failure is reported.
    if (result >= 0) {
        session->SetData(m_pFuseData.get(), m_run.flashProgrammerInChain);
        engine::StateInputs in;
        in.stateMode = stateMode;
        in.sequentialEnableDisable = m_run.sequentialEnableDisable;
        in.jtagChain = jtagChain != 0;
        in.boundaryScanCaptured = m_run.boundaryScanCaptured;
        if (const XcfProject* project = m_view.m_pProject) {
            const XcfProjectOption* options = project->GetOptions();
            in.avoidTLR = options->GetAvoidTLR() != 0;
            in.startRTI = options->GetStartTAP() && std::string(options->GetStartTAP()) == "RTI";
            in.endRTI = options->GetEndTAP() && std::string(options->GetEndTAP()) == "RTI";
        }
        const engine::RunStates states = engine::ChooseRunStates(in);
        session->InitState(states.start, states.tracked, m_run.tckDelay);
        m_run.cableErrorCode = 0;
        {
            // The inner block ends the stopwatch's scope before the total time is read below.
            CStopwatch* watch = m_context.g_TimerRegistry.GetOrCreateTimer("Executed");
            CStopwatchScope scope(watch);
            // The operation group is 0 when each device enables and disables itself, else 2.
            result = session->Execute(operationName, m_run.sequentialEnableDisable ? 0 : 2);
        }
        const double elapsed = m_context.g_TimerRegistry.GetTimer("Executed")->GetTotalTime();
        WriteLogMessage(m_context, "\tExecution time: " + m_context.g_TimerRegistry.FormatTime(elapsed) + "\r\n\r\n");
        m_context.g_TimerRegistry.Clear();
        // The chosen end state holds only after a successful run with sequentialEnableDisable; a
        // failed run is parked in IDLE.
        session->WrapState(result >= 0 && m_run.sequentialEnableDisable ? states.end : IDLE);
    }
    result = RunResult(*session, result);
    // Cleared after RunResult, which still needs the flag to choose its message.
    m_run.cdrFixed = false;
    return result;
}

// The processor's outcome as the steps see it; the algorithm reports its
// own failures, the processor's are shown here.
int ChainEngine::RunResult(engine::AlgorithmSession& session, int result)
{
    const bool window = InWindowMode();
    // The algorithm's own negative return code outranks the processor's result and even
    // continueOnError. It is returned without a message here.
    if (session.ReturnCode() < 0) {
        if (window)
            m_context.ui->StopWaitWindow();
        return session.ReturnCode();
    }
    // Under continueOnError a negative result goes back unchanged and unreported, so the caller
    // must still look at its sign.
    if (result >= 0 || m_run.continueOnError)
        return result;
    // An algorithm the user stopped says nothing of its own: the run's abort
    // tells it.
    if (result != engine::kAlgorithmStopped && !tarkon::RunStopAsked(m_context)) {
        const std::string text = engine::ForLog(session.LastError());
        if (!text.empty())
            DisplayMessage(m_context, text);
        // The text of the last error tells where the run failed. Only the second case replaces the
        // code, by kProgramDoneInit; a READ_ID failure under cdrFixed adds an explanation and
        // keeps the processor's result.
        if (m_run.cdrFixed && text.find("READ_ID") != std::string::npos)
            DisplayMessage(m_context, engine::kCdrFixedReadId);
        else if (text.find("VERIFY_PROGRAM_DONE_INIT") != std::string::npos)
            result = engine::kProgramDoneInit;
    }
    if (window)
        m_context.ui->StopWaitWindow();
    return result;
}
