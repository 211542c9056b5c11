#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/tests/Unprivileged.h"
#include "programs/tarkon/shell/data/FileFinder.h"
#include "programs/tarkon/shell/data/Stopwatch.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using shelltest::TempFolder;
using shelltest::WriteText;

TEST(Stopwatch, FormatTimeChoosesTheUnit)
{
    CTimerRegistry registry;
    struct Case {
        double ms;
        const char* text;
    };
    const Case cases[] = {
        {1234.5, "1.23 seconds "},       {12, "12.00 milliseconds "}, {0.5, "500.00 microseconds "},
        {-2, "-2.00 milliseconds "},     {500, "500.00 milliseconds "}, {1, "1000.00 microseconds "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.FormatTime(c.ms), c.text) << c.ms;
}

TEST(Stopwatch, StartsAndStopsOnlyOnceAndNeverGoesBelowZero)
{
    CTimerRegistry registry;
    CStopwatch* watch = registry.GetOrCreateTimer("Executed");
    EXPECT_EQ(registry.GetOrCreateTimer("Executed"), watch);
    EXPECT_TRUE(registry.HasTimer("Executed"));
    EXPECT_EQ(watch->GetAverageTime(), 0.0);
    watch->Stop(); // not running: nothing
    EXPECT_TRUE(watch->GetDurations().empty());
    watch->Start();
    watch->Start(); // running: nothing
    watch->Stop();
    watch->Stop();
    ASSERT_EQ(watch->GetDurations().size(), 1u);
    EXPECT_GE(watch->GetTotalTime(), 0.0);
    EXPECT_GT(registry.GetTiming().counterReadCost, 0.0) << "calibrated at the first stopwatch";

    CStopwatchTiming costly;
    costly.counterReadCost = 1e6; // a correction larger than any measured time
    CStopwatch small(costly);
    small.Start();
    small.Stop();
    EXPECT_EQ(small.GetTotalTime(), 0.0);
}

TEST(Stopwatch, AnUnknownNameGivesNullInsteadOfEndingTheProcess)
{
    CTimerRegistry registry;
    EXPECT_EQ(registry.GetTimer("missing"), nullptr);
    registry.GetOrCreateTimer("a");
    registry.Clear();
    EXPECT_EQ(registry.GetTimer("a"), nullptr);
}

TEST(Stopwatch, StartsOfOtherStopwatchesDuringARunAreCountedOut)
{
    CStopwatchTiming timing;
    timing.plainPairCost = 1000.0;
    CStopwatch outer(timing);
    CStopwatch inner(timing);
    outer.Start();
    {
        CStopwatchScope scope(&inner);
    }
    outer.Stop();
    EXPECT_EQ(outer.GetTotalTime(), 0.0) << "one inner pair costs more than the run took";
    EXPECT_GT(inner.GetSerial(), outer.GetSerial());
}

class FinderTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* f : {"root.xdf", "b/mid.xdf", "b/deep/Deep.XDF", "a/first.xdf", "a/note.txt"})
            WriteText(dir.File(f), f);
        std::filesystem::create_directories(dir.File("a/folder.xdf")); // a folder is never a file found
    }
    std::vector<std::string> Names(CFileFinder& finder)
    {
        std::vector<std::string> names;
        for (const CFoundFile& f : finder.GetFiles())
            names.push_back(f.name);
        return names;
    }
    TempFolder dir;
};

TEST_F(FinderTree, RecursiveSearchListsTheDeepestFoldersFirstAndTheRootLast)
{
    CFileFinder finder;
    finder.Recursive() = true;
    EXPECT_TRUE(finder.SetFolder(dir.Path() + "///"));
    EXPECT_TRUE(finder.FindFiles("*.xdf", false));
    EXPECT_EQ(Names(finder), (std::vector<std::string>{"first.xdf", "Deep.XDF", "mid.xdf", "root.xdf"}));

    finder.ClearFiles();
    EXPECT_TRUE(finder.FindFiles("deep.xdf", true));
    EXPECT_EQ(Names(finder), std::vector<std::string>{dir.File("b/deep/Deep.XDF")});
}

TEST_F(FinderTree, SetFolderTwiceSearchesBothAndSortsByNameOrSize)
{
    CFileFinder finder;
    finder.SetFolder(dir.File("a"));
    finder.SetFolder(dir.File("b"));
    finder.SetFolder(dir.File("missing"));
    EXPECT_TRUE(finder.FindFiles("*", false));
    EXPECT_EQ(Names(finder), (std::vector<std::string>{"first.xdf", "note.txt", "mid.xdf"}));
    finder.Sort(CFileFinder::kByName, true);
    EXPECT_EQ(Names(finder), (std::vector<std::string>{"note.txt", "mid.xdf", "first.xdf"}));
    finder.Sort(CFileFinder::kBySize, false);
    EXPECT_EQ(Names(finder), (std::vector<std::string>{"mid.xdf", "note.txt", "first.xdf"})); // 9, 10, 11 bytes
    finder.Sort(99, false);
    EXPECT_EQ(finder.GetFiles().size(), 3u);
}

TEST_F(FinderTree, AFolderThatCannotBeListedFailsTheSearch)
{
    ASSERT_TRUE(testsupport::GiveToCheckUser(dir.Path()));
    ASSERT_TRUE(testsupport::GiveToCheckUser(dir.File("a")));
    ::chmod(dir.File("a").c_str(), 0);
    const int rc = testsupport::RunUnprivileged([&] {
        CFileFinder finder;
        finder.SetFolder(dir.File("a"));
        return finder.FindFiles("*", false) ? 1 : 0;
    });
    ::chmod(dir.File("a").c_str(), 0755);
    EXPECT_EQ(rc, 0);
}

} // namespace
