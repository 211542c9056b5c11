#pragma once

// The one log sink of the cable engine: the log file the host names, the
// output file of the scans' bit maps, and the host's message callback.

#include <string>
#include <vector>

#include "cable/EngineState.h"

namespace cablelink {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

class EngineLog {
public:
    explicit EngineLog(const EngineState& state) : m_state(state) {}

    // A trace line is due: continue-on-error or debug mode on and a log named.
    bool Tracing() const;
    bool LogNamed() const { return !m_state.logFile.empty(); }

    // Appends to the log file when one is named. A file that cannot be
    // written is reported once per name (Problem) and gives false.
    bool Write(const std::string& text);
    // Write, and in debug mode also to the host's message callback.
    void Trace(const std::string& text);
    // Appends to the output file when one is named, by the same rule.
    void Output(const std::string& text);

    // What a due line or report needs before it is written: the log and,
    // with `output`, the output file open for appending (and are closed
    // again), or are not named. False, reported as Write reports it, when
    // one of them cannot be opened.
    bool Opens(bool output = false);

    // The host's "DisplayDLLMessage": 0 outside debug mode or for no text,
    // -1 when the host has none, else kHostMessageShown.
    int ExportMessage(char* text) const;

    // What a call without a result could not do: kept, and said on standard
    // error.
    void Problem(const std::string& text);
    const std::string& LastProblem() const { return m_lastProblem; }
    // The files whose failed writes were reported.
    const std::vector<std::string>& FailedFiles() const { return m_failedFiles; }

private:
    bool Append(const std::string& file, const std::string& text);
    bool OpensFile(const std::string& file);
    void Failed(const std::string& file);

    const EngineState& m_state;
    std::string m_lastProblem;
    std::vector<std::string> m_failedFiles;
};

} // namespace cablelink
