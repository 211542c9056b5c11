// Where a run's log and outputs may go, run as a user does in a copy of the
// examples: two names of one file are one file however they are spelt and
// whether or not it exists yet; a log never takes the chain, another chain,
// a data file or the settings; a log that cannot be written is said, and
// the run goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/tests/FullFolder.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
using programtest::kSource;

struct Ran {
    int code = 1000;
    std::string out; // both streams, CR LF read as LF
};

class LogTargets : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder.File("run"));
        fs::permissions(m_folder.File("run"), fs::perms::owner_all);
        fs::create_directories(Work());
        for (const char* file : {"chain.xcf", "u3.jed", "jtag_svf.xcf", "u2_usercode.svf", "kordel4.xcf"})
            fs::copy_file(kSource + "/examples/" + file, Work() + "/" + file);
    }

    std::string Work() const { return m_folder.File("work"); }
    std::string Settings() const { return m_folder.File("config/tarkon/Tarkon.ini"); }

    Ran Run(const std::vector<std::string>& args, const std::string& tag)
    {
        const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + m_folder.File("run"),
                                              "XDG_STATE_HOME=" + m_folder.File("state")};
        const programtest::Started s = programtest::StartTarkon(m_folder, args, tag, env, false, -1, Work());
        const programtest::Ended e = programtest::Wait(s);
        EXPECT_TRUE(e.ended) << tag << ": the run did not end";
        Ran r;
        r.code = e.code;
        r.out = shelltest::ReadText(s.outPath);
        r.out.erase(std::remove(r.out.begin(), r.out.end(), '\r'), r.out.end());
        return r;
    }

    // The file's text, or none where there is no file.
    std::optional<std::string> Content(const std::string& name) const
    {
        const std::string path = name.front() == '/' ? name : Work() + "/" + name;
        if (!fs::exists(path))
            return std::nullopt;
        return shelltest::ReadText(path);
    }

    shelltest::TempFolder m_folder{"logtargets"};
};

// Each run is refused before it writes: the refusal names both spellings,
// and the file the second name would have destroyed is as it was (or still
// not there).
TEST_F(LogTargets, AFileOfTheRunIsNeverTheLogOrASecondOutput)
{
    programtest::GiveOwnWorkingFolder(m_folder);
    shelltest::WriteText(Work() + "/other.xcf", shelltest::ReadText(Work() + "/chain.xcf"));
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int code;
        std::string refusal;
        std::string untouched; // the file the refused name would have written
    };
    const Case cases[] = {
        {"slim pair", {"-infile", "chain.xcf", "-oft", "-slim", "-af", "a.tke", "-df", "./a.tke"}, -10,
         "data file ./a.tke is the algo file a.tke", "a.tke"},
        {"svf and log", {"-infile", "chain.xcf", "-oft", "-svf", "-of", "new.svf", "-logfile", "./new.svf"}, -8,
         "log file ./new.svf is the output file new.svf", "new.svf"},
        // Each start writes its launch into the settings: they are checked
        // apart, below.
        {"settings", {"-infile", "chain.xcf", "-cabletype", "SIM", "-o", "-logfile", Settings()}, -8,
         "log file " + Settings() + " is the settings file", ""},
        {"read-back output", {"-infile", "kordel4.xcf", "-cabletype", "SIM", "-logfile", "k4_read.jed"}, -8,
         "log file k4_read.jed is the input file", "k4_read.jed"},
        {"data file", {"-infile", "chain.xcf", "-cabletype", "SIM", "-logfile", "./u3.jed"}, -8,
         "log file ./u3.jed is the input file", "u3.jed"},
        {"another chain", {"-infile", "chain.xcf", "-cabletype", "SIM", "-logfile", "other.xcf"}, -8,
         "log file other.xcf is a chain file", "other.xcf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> before = c.untouched.empty() ? std::nullopt : Content(c.untouched);
        const Ran r = Run(c.args, c.name);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.refusal), std::string::npos) << r.out;
        if (!c.untouched.empty()) {
            EXPECT_EQ(Content(c.untouched), before) << c.untouched << " is as it was";
        }
    }
    const std::string settings = Content(Settings()).value_or("");
    EXPECT_NE(settings.find("Working Directory=" + m_folder.Path()), std::string::npos) << settings;
    EXPECT_EQ(settings.find("System Information:"), std::string::npos) << "no log header in the settings";
}

// A log on a full disk is said, and the run goes on to its own end: the
// chain is programmed on the simulated cable, the SVF file is written.
TEST_F(LogTargets, ALogThatCannotBeWrittenIsSaidAndTheRunGoesOn)
{
    programtest::GiveOwnWorkingFolder(m_folder);
    testsupport::FullFolder disk(m_folder.File("disk"));
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    disk.Fill();
    const std::string log = m_folder.File("disk/log.txt");
    const std::string said = "Cannot write the log file \"" + log + "\": " + testsupport::FullFolder::Refusal();
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string done;
    };
    const Case cases[] = {
        {"program", {"-infile", "chain.xcf", "-cabletype", "SIM", "-o", "-logfile", log}, "Operation: Successful."},
        {"svf", {"-infile", "chain.xcf", "-oft", "-svf", "-of", "out.svf", "-logfile", log}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran r = Run(c.args, c.name);
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find(said), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.done), std::string::npos) << r.out;
    }
    EXPECT_NE(Content("out.svf").value_or("").find("SIR"), std::string::npos) << "the SVF file was written";
}

} // namespace
