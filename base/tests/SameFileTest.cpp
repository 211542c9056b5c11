#include "base/SameFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/PrivateTempDir.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own made the current one, as a user's run in it is:
// relative names are what the user types there.
class SameTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        m_previous = fs::current_path();
        fs::create_directory(m_dir.Path() + "/sub");
        fs::create_directory_symlink(m_dir.Path() + "/sub", m_dir.Path() + "/link");
        std::ofstream(m_dir.Path() + "/there.txt") << "x";
        std::ofstream(m_dir.Path() + "/other.txt") << "y";
        fs::current_path(m_dir.Path());
    }
    void TearDown() override { fs::current_path(m_previous); }

    bkit::PrivateTempDir m_dir;
    fs::path m_previous;
};

TEST_F(SameTarget, NamesOfOnePlaceAreOneHoweverSpelt)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"a.tke", "./a.tke", true},        // neither exists yet
        {"a.tke", "sub/../a.tke", true},
        {"sub/new.log", "link/new.log", true}, // a link in the folder followed
        {"new.log", "sub/new.log", false},
        {"there.txt", "./there.txt", true},    // an existing file
        {"there.txt", "other.txt", false},
        {"there.txt", "there.txt.new", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bkit::IsSameTarget(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(bkit::IsSameTarget(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
    // The absolute spelling of a relative name is the same place too.
    EXPECT_TRUE(bkit::IsSameTarget("x.hex", m_dir.Path() + "/x.hex"));
    EXPECT_FALSE(fs::exists("a.tke")) << "a comparison makes no file";
}

TEST_F(SameTarget, ALogIsRefusedForTheFirstKeptFileItWouldWrite)
{
    const std::string settings = m_dir.Path() + "/sub/Tarkon.ini";
    bkit::LogKeptFiles kept;
    kept.inputs = {"there.txt"};
    kept.outputs = {"out.svf", "out2.svf"};
    kept.settings = {settings};
    struct Case {
        std::string log;
        std::string refusal;
    };
    const Case cases[] = {
        {"./there.txt", "log file ./there.txt is the input file there.txt"},
        {"./out2.svf", "log file ./out2.svf is the output file out2.svf"},
        {"out.svf", "log file out.svf is the output file"},
        {"link/Tarkon.ini", "log file link/Tarkon.ini is the settings file " + settings},
        {"run.log", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bkit::LogClash(c.log, kept), c.refusal) << c.log;
}

} // namespace
