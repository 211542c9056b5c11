// Every file build of the tarkon command line refuses an output that is a
// file in use (the chain, U3's data file, the suite's settings, the running
// log, the other file of its own pair) under every name a user may give it:
// it says so in the command line's words, before any question, ends with a
// failure, and leaves every byte of every file as it was.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/tests/InUseKinds.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"

namespace {

namespace fs = std::filesystem;
using programtest::kSource;

struct Builder {
    const char* name;
    std::vector<std::string> kind; // the words after -if <chain>, before the output
    bool pair;                     // -af <target> -df <other> in place of -of <target>
};

const Builder kBuilders[] = {
    {"SVF", {"-oft", "-svf"}, false},
    {"STAPL", {"-oft", "-stp"}, false},
    {"TKE 8", {"-oft", "-tke8"}, false},
    {"TKE 9", {"-oft", "-tke9"}, false},
    {"TKE 10", {"-oft", "-tke10"}, false},
    {"TKE 11", {"-oft", "-tke11"}, false},
    {"TKE 12", {"-oft", "-tke12"}, false},
    {"CPU embedded", {"-oft", "-cpu"}, false},
    {"Slim TKE pair", {"-oft", "-slim"}, true},
};

class BuildsInUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(work);
        fs::create_directories(config + "/tarkon");
        fs::create_directories(state + "/tarkon");
        fs::copy_file(kSource + "/examples/chain.xcf", chain);
        fs::copy_file(kSource + "/examples/u3.jed", data);
        // The run logs into the state folder: its log is the one running.
        shelltest::WriteText(settings, "[Directory]\r\nWorking Directory=" + state + "/tarkon\r\n");
        shelltest::WriteText(kestrad, "[Recent File List]\r\nFile1=" + work + "/kestrad.xcf\r\n");
        shelltest::WriteText(log, "Tarkon log of an earlier run\r\n");
        shelltest::WriteText(algo, "an older algorithm file");
    }

    struct Ran {
        int code = 0;
        std::string out;
    };

    // tarkon's exit code and console text; every question is answered Yes.
    Ran Run(std::vector<std::string> args)
    {
        const std::string tag = "run" + std::to_string(++m_runs);
        const std::string answers = folder.File(tag + ".in");
        std::ofstream(answers) << "yyyy";
        args.insert(args.begin(), programtest::kTarkon);
        const int input = ::open(answers.c_str(), O_RDONLY);
        const programtest::Started s =
            programtest::Start(folder, args, tag, {"XDG_CONFIG_HOME=" + config, "XDG_STATE_HOME=" + state}, false, input);
        ::close(input);
        Ran r;
        r.code = programtest::Wait(s).code;
        r.out = shelltest::ReadText(s.outPath);
        return r;
    }

    // The settings and the log that every run writes itself are checked
    // apart: each start notes itself in the settings and appends to its log.
    bool Live(const std::string& path) const
    {
        std::error_code ec;
        const std::string lock = settings + ".lock";
        return fs::equivalent(path, settings, ec) || fs::equivalent(path, log, ec) || path == lock;
    }
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> all;
        for (const std::string& f : {work, config, state})
            for (auto& [name, bytes] : inuse::Snapshot(f))
                if (!Live(name))
                    all[name] = bytes;
        return all;
    }

    shelltest::TempFolder folder{"buildsinuse"};
    const std::string work = folder.File("work");
    const std::string config = folder.File("config");
    const std::string state = folder.File("state");
    const std::string chain = work + "/chain.xcf";
    const std::string data = work + "/u3.jed";
    const std::string settings = config + "/tarkon/Tarkon.ini";
    const std::string kestrad = config + "/tarkon/Kestrad.ini";
    const std::string log = state + "/tarkon/Tarkon.log";
    const std::string algo = work + "/pair_algo.tke";
    int m_runs = 0;
};

TEST_F(BuildsInUse, EveryCommandLineBuildRefusesAFileInUseUnderEveryName)
{
    struct Kind {
        const char* name;
        std::string path;
        std::set<std::string> roles; // the chain's files: by the run's own check or by its record of files in use
        bool pairOnly = false;       // the other file of the pair: only the pair builder meets it
    };
    const Kind kinds[] = {
        {"the chain", chain, {"input", "chain"}},
        {"U3's data file", data, {"input", "U3 data"}},
        {"Tarkon's settings", settings, {"settings"}},
        {"Kestrad's settings", kestrad, {"settings"}},
        {"the running log", log, {"log"}},
        {"the pair's algorithm file", algo, {}, true},
    };
    const std::string logBefore = shelltest::ReadText(log);
    for (const Kind& kind : kinds) {
        for (const inuse::Spelling& name : inuse::Spellings(kind.path)) {
            for (const Builder& b : kBuilders) {
                if (kind.pairOnly && !b.pair)
                    continue;
                SCOPED_TRACE(std::string(b.name) + " over " + kind.name + " as " + name.how);
                std::vector<std::string> args = {"-if", chain};
                args.insert(args.end(), b.kind.begin(), b.kind.end());
                if (kind.pairOnly)
                    args.insert(args.end(), {"-af", algo, "-df", name.name});
                else if (b.pair)
                    args.insert(args.end(), {"-af", name.name, "-df", work + "/pair_data.tke"});
                else
                    args.insert(args.end(), {"-of", name.name});
                const auto before = Files();
                const Ran r = Run(args);

                EXPECT_LT(r.code, 0) << r.out;
                bool said = false;
                if (kind.pairOnly)
                    said = r.out.find("Error:  data file " + name.name + " is the algo file") != std::string::npos;
                for (const std::string& role : kind.roles)
                    said = said || r.out.find("Error:  output file " + name.name + " is the " + role + " file") !=
                                       std::string::npos;
                // A builder that takes only its own extension refuses any
                // other name first, before it looks at the file.
                said = said || r.out.find(" must use the extension ") != std::string::npos;
                EXPECT_TRUE(said) << r.out;
                EXPECT_EQ(r.out.find("already exists"), std::string::npos) << r.out;
                EXPECT_EQ(inuse::Changed(before, Files()), std::vector<std::string>{}) << r.out;
                const std::string settingsNow = shelltest::ReadText(settings);
                EXPECT_NE(settingsNow.find("Working Directory=" + state + "/tarkon"), std::string::npos)
                    << settingsNow;
                EXPECT_EQ(shelltest::ReadText(log).rfind(logBefore, 0), 0u) << "the log is only appended to";
            }
        }
    }
}

// A clash of the pair's two files is no missing file: it ends as an output
// that cannot be written.
TEST_F(BuildsInUse, ThePairsTwoFilesNamedAlikeEndAsAnOutputThatCannotBeWritten)
{
    const Ran r = Run({"-if", chain, "-oft", "-slim", "-af", algo, "-df", work + "/./pair_algo.tke"});
    EXPECT_EQ(r.code, -10) << r.out;
    EXPECT_NE(r.out.find("Output File Error. (exit code -10)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Can't Find the File."), std::string::npos) << r.out;
    EXPECT_EQ(shelltest::ReadText(algo), "an older algorithm file");
}

} // namespace
