#pragma once

#include <string>

namespace bkit {

// What can go wrong in a run without ending the program at once. A stop is
// the user's; an output not written is a file the run was to leave and did
// not.
enum class RunFailure : unsigned {
    kFailed = 1,      // a compare, a verify or a step that failed
    kPassedOver = 2,  // an error the run went on past, as asked
    kStopped = 4,     // the user stopped the run
    kNotWritten = 8,  // an output the run was to write is missing
};

// A program's closing words and exit codes, one for each ending.
struct RunEndings {
    struct Ending {
        std::string line;
        int code = 0;
    };
    Ending success;
    Ending failed;
    Ending passedOver;
    Ending stopped;
    Ending notWritten;
};

// The failures one run has met. Each is kept until the run ends: no later
// step of the run takes one back, so the closing line and the exit code,
// both derived from the record alone, cannot forget a failure.
class RunRecord {
public:
    void Note(RunFailure kind) { m_met |= static_cast<unsigned>(kind); }
    bool Met(RunFailure kind) const { return (m_met & static_cast<unsigned>(kind)) != 0; }
    bool Clean() const { return m_met == 0; }
    // Only for a new run.
    void Clear() { m_met = 0; }

    // The ending that names the gravest failure met: a stop first (what the
    // run did after it does not count), then a failure, then an output not
    // written, then errors passed over; success only for a clean run.
    const RunEndings::Ending& Ending(const RunEndings& endings) const;

private:
    unsigned m_met = 0;
};

} // namespace bkit
