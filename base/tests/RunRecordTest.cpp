// The ending a run's record gives: the gravest failure it met decides, and
// nothing met is lost by what the run does later.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/RunRecord.h"

namespace {

using bkit::RunFailure;
using bkit::RunRecord;

// Each ending has a line and a code of its own, so a wrong choice shows in both checks below.
const bkit::RunEndings kEndings{{"ok", 0}, {"failed", -1}, {"passed over", -2}, {"stopped", -3}, {"not written", -4}};

// Notes the kinds in the order listed; an empty list gives a record that has met nothing.
RunRecord Met(std::initializer_list<RunFailure> kinds)
{
    RunRecord record;
    for (RunFailure kind : kinds)
        record.Note(kind);
    return record;
}

TEST(RunRecord, TheGravestFailureMetNamesTheEnding)
{
    struct Case {
        const char* name;
        RunRecord record;
        const char* line;
        int code;
    };
    // Taken together the pairs rank the failures: stopped above failed, failed above not written,
    // not written above passed over. The codes don't follow that rank: not written is -4, yet
    // failed at -1 outranks it.
    const Case cases[] = {
        {"clean", Met({}), "ok", 0},
        {"passedOver", Met({RunFailure::kPassedOver}), "passed over", -2},
        {"failedAfterPassedOver", Met({RunFailure::kPassedOver, RunFailure::kFailed}), "failed", -1},
        {"notWrittenAfterPassedOver", Met({RunFailure::kPassedOver, RunFailure::kNotWritten}), "not written", -4},
        {"failedAndNotWritten", Met({RunFailure::kNotWritten, RunFailure::kFailed}), "failed", -1},
        {"stopAfterAFailure", Met({RunFailure::kFailed, RunFailure::kStopped}), "stopped", -3},
        {"stopAlone", Met({RunFailure::kStopped}), "stopped", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.record.Ending(kEndings).line, c.line);
        EXPECT_EQ(c.record.Ending(kEndings).code, c.code);
        // The expectation hangs on the case's name: a record that met nothing must be called
        // "clean", and no other case may be.
        EXPECT_EQ(c.record.Clean(), std::string(c.name) == "clean");
    }
}

// The same failure noted again, or another, takes nothing back; only a new
// run clears.
TEST(RunRecord, AFailureStaysUntilTheNextRun)
{
    RunRecord run = Met({RunFailure::kPassedOver});
    run.Note(RunFailure::kPassedOver);
    EXPECT_TRUE(run.Met(RunFailure::kPassedOver));
    EXPECT_FALSE(run.Met(RunFailure::kFailed));
    EXPECT_EQ(run.Ending(kEndings).line, "passed over");
    run.Note(RunFailure::kFailed);
    // The graver failure takes over the ending, but the lesser one can still be asked for.
    EXPECT_TRUE(run.Met(RunFailure::kPassedOver));
    EXPECT_EQ(run.Ending(kEndings).line, "failed");
    // The same object is used again, so clearing must reset both what was met and the ending drawn
    // from it.
    run.Clear();
    EXPECT_TRUE(run.Clean());
    EXPECT_EQ(run.Ending(kEndings).line, "ok");
}

} // namespace
