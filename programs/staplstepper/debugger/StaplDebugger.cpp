#include "programs/staplstepper/debugger/StaplDebugger.h"

#include <algorithm>
#include <cstdio>

#include "cable/CableLink.h"
#include "cable/StopAwareWaits.h"
#include "staplrunner/QorStapl.h"
#include "stepper/StepperEndings.h"

namespace staplstepper {

namespace {

constexpr const char* kSection = "Stapl Stepper Options";

std::string Format(const char* fmt, int a, int b = 0)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

int Number(const std::string& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

StaplStepperOptions ReadStaplStepperOptions(const platform::Settings& settings)
{
    StaplStepperOptions o;
    o.hir = Number(settings.Get(kSection, "HIR", ""));
    o.tir = Number(settings.Get(kSection, "TIR", ""));
    o.hdr = Number(settings.Get(kSection, "HDR", ""));
    o.tdr = Number(settings.Get(kSection, "TDR", ""));
    o.ignoreHeaderTrailer = settings.Get(kSection, "Ignore Data Option", "") == "TRUE";
    o.continueOnError = settings.Get(kSection, "ContinueOnError Option", "") == "TRUE";
    const std::string start = settings.Get(kSection, "StartTAP Option", "");
    o.startAtReset = start.empty() || start == "TLR";
    return o;
}

std::vector<std::string> ActionEntries(const StaplDocument& document)
{
    stapl::StaplProgram program;
    std::vector<std::string> entries;
    // A fault further on ends the list but keeps the actions before it: the
    // run of one of them then reports the fault with its line.
    program.Load(document.Text());
    for (const stapl::Action& a : program.Actions())
        entries.push_back(a.description.empty() ? a.name : a.name + " \"" + a.description + "\"");
    if (entries.empty())
        entries.push_back("Action Selection...");
    return entries;
}

void DebuggerUi::UndoEdits(StaplDocument& document)
{
    // The run has made the buffer read-only by now, which Undo refuses:
    // the edits go back first, and the buffer stays as the run left it.
    widgets::CTextBuffer& buffer = document.Buffer();
    const bool readOnly = buffer.IsReadOnlyMode();
    buffer.SetReadOnly(false);
    widgets::TextPos position;
    while (buffer.CanUndo() && buffer.Undo(position)) {
    }
    buffer.SetReadOnly(readOnly);
}

StaplDebugger::StaplDebugger(StaplDocument& document, stapl::TapBackend& backend, stapl::Output& output,
                             DebuggerUi& ui)
    : m_document(document), m_backend(backend), m_out(output), m_ui(ui)
{
}

StaplDebugger::~StaplDebugger() = default;

int StaplDebugger::Open()
{
    if (m_document.LineCount() == 0 || m_document.Line(0).empty())
        return kRunNotOpened;
    if (m_document.Modified()) {
        if (m_ui.AskYesNo("The current file has been modified.\r\nDo you want to save the changes?")) {
            if (!m_ui.Save())
                return kRunNotOpened;
        } else {
            m_ui.UndoEdits(m_document);
        }
    }
    // A cable that is not ready ends the command, unless the run is to go
    // on past errors; the user's Cancel in the wait for it always does, and
    // is told as the end of the command, in the status pane as well.
    if (m_cable) {
        std::vector<std::string> told;
        const auto box = [&told](const std::string& text) { told.push_back(text); };
        const int ready = m_cable->Open(box, m_options.continueOnError);
        for (const std::string& text : told) {
            if (ready == kCableWaitCancelled)
                Tell(text);
            else
                m_ui.ShowMessageBox(text);
        }
        if (ready == kCableWaitCancelled)
            return kRunNotOpened;
        // Going on past errors is not going on with a cable another program holds.
        if (ready != 1 && (!m_options.continueOnError || ready == kCableLockTimeout))
            return kRunNotOpened;
    }
    // The run reads the file as it was loaded or saved (with the CRC
    // statement a save appended); where a No could not take every edit
    // back (a new document, an undo history cut short) it reads the text.
    const std::string_view image = m_document.Buffer().ProgramImage();
    const int loaded =
        m_program.Load(!m_document.Modified() && !image.empty() ? std::string(image) : m_document.Text());
    if (loaded != 0) {
        m_failedLine = m_program.ErrorLine() - 1;
        Tell(Format("Process Error at line%d: ", m_program.ErrorLine()) + stapl::ErrorText(loaded) + ".\r\n");
        return loaded;
    }
    uint16_t expected = 0, actual = 0;
    const int crc = m_program.CheckCrc(expected, actual);
    if (crc == 0)
        m_out.Message(Format("CRC matched: CRC value = %04X\r\n", actual));
    else if (crc == stapl::kUnexpectedEnd)
        m_out.Message(Format("Expected CRC not found, actual CRC value = %04X\r\n", actual));
    else if (crc == stapl::kCrcMismatch)
        m_out.Message(Format("CRC mismatch: expected %04X, actual %04X\r\n", expected, actual));
    else
        m_out.Message(Format("CRC function returned error code %d\r\n", crc));
    for (const auto& [key, value] : m_program.Notes())
        m_out.Message("NOTE \"" + key + "\" = \"" + value + "\"\r\n");
    const std::string action = stapl::ActionOfOperation(m_actionText);
    if (!m_program.Jam1() && (action.empty() || action == "Action Selection...")) {
        Tell("Please select an Action.\r\n");
        return kRunNotOpened;
    }
    stapl::RunRequest request = OptionsRequest();
    request.action = action;
    request.startAtIdle = !m_options.startAtReset;
    request.stepTopLevel = true;
    request.applyVectors = false;
    m_run = std::make_unique<stapl::StaplRun>(m_program, m_backend, m_out);
    m_run->UseStopRequest(&m_stop);
    m_run->MirrorTapState(&m_tapState);
    const int rc = m_run->Init(request);
    if (rc != 0)
        return Finish(rc);
    return stapl::kOk;
}

// The options as read for this command; a paused run goes on with them.
stapl::RunRequest StaplDebugger::OptionsRequest() const
{
    stapl::RunRequest request;
    request.continueOnError = m_options.continueOnError;
    request.ignoreHeaderTrailer = m_options.ignoreHeaderTrailer;
    request.hir = m_options.hir;
    request.tir = m_options.tir;
    request.hdr = m_options.hdr;
    request.tdr = m_options.tdr;
    return request;
}

int StaplDebugger::Finish(int rc)
{
    if (rc == stapl::kStepDone) {
        m_lastStop = CurrentLine();
        return rc;
    }
    if (rc == stapl::kBreakpoint || rc == stapl::kPaused) {
        m_lastStop = CurrentLine();
        if (rc == stapl::kBreakpoint)
            Tell("Breakpoint detected.\r\n");
        else
            m_out.Message("Process stopped by the user.\r\n");
        return rc;
    }
    if (rc == 0 && m_run && m_run->Done()) {
        const int exit = m_run->ExitCode();
        std::string text;
        // Compares let pass while the option was on (also for a part of the
        // run only) are errors all the same.
        if (exit == 0) {
            bkit::RunRecord record;
            if (m_run->CompareFailed())
                record.Note(bkit::RunFailure::kPassedOver);
            text = stepper::DoneText(record, m_options.continueOnError);
        } else
            text = *stapl::ExitText(exit, m_program.Jam1()) ? stapl::ExitText(exit, m_program.Jam1())
                                                             : "Unknown exit code";
        Tell(Format("Exit code = %d ... ", exit) + text + "\r\n");
    } else if (rc > 0 && rc <= stapl::kActionNotFound) {
        const int line = m_run ? m_run->ErrorLine() : 0;
        m_failedLine = line - 1;
        Tell(Format("Process Error at line%d: ", line) + stapl::ErrorText(rc) + ".\r\n");
    } else if (rc != 0) {
        Tell(Format("Unknown error code %d\r\n\r\n", rc));
    }
    Reset();
    if (m_cable)
        m_cable->Release();
    return rc;
}

// A true IF and its THEN statement are one step.
int StaplDebugger::Step()
{
    const cablelink::CableWaitStop waitStop(m_stop);
    m_failedLine = -1;
    if (!m_run) {
        if (const int opened = Open(); opened != stapl::kOk)
            return opened;
    } else {
        m_run->UpdateOptions(OptionsRequest());
    }
    int rc = m_run->Step();
    if (rc == stapl::kStepDone && m_run->StatementPending())
        rc = m_run->Step();
    return Finish(rc);
}

int StaplDebugger::MiniStep(stapl::ManualTap& manual)
{
    const cablelink::CableWaitStop waitStop(m_stop);
    m_failedLine = -1;
    if (!m_run) {
        if (const int opened = Open(); opened != stapl::kOk)
            return opened;
    } else {
        m_run->UpdateOptions(OptionsRequest());
    }
    int rc = m_run->MiniStep(manual);
    if (rc == stapl::kStepDone && m_run->StatementPending())
        rc = m_run->MiniStep(manual);
    return Finish(rc);
}

void StaplDebugger::Tell(const std::string& text)
{
    m_out.Message(text);
    m_ui.ShowBox(text);
}

void StaplDebugger::MoveBreakpointsToStatements()
{
    const char* told = nullptr;
    for (int line = 0; line < m_document.LineCount(); ++line) {
        if (!m_document.HasBreakpoint(line) || m_document.ValidateLine(line) >= 0)
            continue;
        int target = m_document.GetNextValidLine(line);
        const char* direction = "next";
        if (target < 0) {
            target = m_document.GetPrevValidLine(line);
            direction = "previous";
        }
        if (target < 0)
            continue;
        m_document.SetMark(line, kBreakpointMark, false);
        m_document.SetMark(target, kBreakpointMark, true);
        // Said once a Go, in the words of the first move.
        if (!told) {
            told = direction;
            Tell(std::string("One or more breakpoints are not positioned on valid lines.\r\nThese "
                                      "breakpoints have been moved to the ") +
                          told + " valid line\r\n");
        }
    }
}

int StaplDebugger::Go(int caretLine)
{
    const cablelink::CableWaitStop waitStop(m_stop);
    m_failedLine = -1;
    MoveBreakpointsToStatements();
    const bool open = m_run != nullptr;
    if (!open) {
        if (const int opened = Open(); opened != stapl::kOk)
            return opened;
    } else {
        m_run->UpdateOptions(OptionsRequest());
    }
    // A breakpoint stops a run once: the Go that goes on from it (or from
    // a step, or from where the caret was moved down to) passes every
    // breakpoint up to there, also on later passes of a loop.
    if (open)
        m_lastStop = std::max(m_lastStop, caretLine);
    std::vector<int> lines;
    for (int line = m_lastStop + 1; line < m_document.LineCount(); ++line)
        if (m_document.HasBreakpoint(line))
            lines.push_back(line + 1);
    return Finish(m_run->GoTo(lines, 0));
}

void StaplDebugger::Reset()
{
    m_run.reset();
    m_lastStop = -1;
    if (m_cable)
        m_cable->Close();
}

int StaplDebugger::CurrentLine() const
{
    if (!m_run)
        return -1;
    return m_run->CurrentLine() - 1;
}

} // namespace staplstepper
