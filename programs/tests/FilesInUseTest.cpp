// Every program of the suite that writes a file from its command line, run
// as a user runs it and pointed at a file it must never write: a program's
// settings, a log of the state folder, Custom.xdf, its own input, each under
// the names a user may give it. Each refuses in its own words before any
// question, ends with a failure, and leaves every byte of every file as it
// was. tke2hex also asks before it replaces the tke_file.h it writes beside
// its arrays.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/tests/InUseKinds.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = TARKON_BIN_DIR;
const std::string kSource = programtest::kSource;
const std::string kSvf = "SIR 8 TDI (16);\nSDR 32 TDI (00000000) TDO (12345678) MASK (FFFFFFFF);\n";

// Every program's settings file in the configuration folder.
const char* const kSettings[] = {"Tarkon.ini",    "Kestrad.ini",    "SvfStepper.ini",   "StaplStepper.ini",
                                 "qoreditor.ini", "promwright.ini", "Tarkon_Fleet.ini", "Registry.ini"};

class FilesInUse : public testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& dir : {work, config + "/tarkon", state + "/tarkon", workingFolder})
            fs::create_directories(dir);
        for (const char* name : kSettings)
            m_made[config + "/tarkon/" + name] = std::string("[Marker]\r\nName=") + name + "\r\n";
        // Tarkon's log goes into a folder of its own, apart from the files compared.
        m_made[config + "/tarkon/Tarkon.ini"] =
            "[Directory]\r\nWorking Directory=" + workingFolder + "\r\n[Marker]\r\nName=Tarkon.ini\r\n";
        for (const auto& [path, text] : m_made)
            shelltest::WriteText(path, text);
        shelltest::WriteText(kestradLog, "Kestrad log of an earlier run\r\n");
        shelltest::WriteText(tarkonLog, "Tarkon log of an earlier run\r\n");
        shelltest::WriteText(custom, "<Custom devices of the user's/>\r\n");
        for (const char* name : {"chain.xcf", "u3.jed", "kestrad.xcf"})
            fs::copy_file(kSource + "/examples/" + name, work + "/" + name);
        shelltest::WriteText(work + "/in.svf", kSvf);
        shelltest::WriteText(work + "/in.asm", "start:\tjump start\n");
        for (const char* name : {"sf128_readback.svf", "sf128.cmp"})
            fs::copy_file(kSource + "/tools/jedbuild/tests/data/" + name, work + "/" + name);
        fs::copy_file(kSource + "/fusemap/tests/data/stride.jed", work + "/stride.jed");
        shelltest::WriteText(work + "/fmap.chn", "syn_stride p 6 " + work + "/stride.jed /;\n");
    }

    struct Ran {
        int code = 1000;
        std::string said;
    };

    // The program's exit code and all it said; answers is what it reads.
    Ran Run(const std::vector<std::string>& argv, const std::string& answers, std::vector<std::string> env = {})
    {
        const std::string tag = "run" + std::to_string(++m_runs);
        const std::string in = folder.File(tag + ".in");
        shelltest::WriteText(in, answers);
        env.insert(env.end(), {"XDG_CONFIG_HOME=" + config, "XDG_STATE_HOME=" + state, "HOME=" + folder.Path()});
        const int input = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
        const programtest::Started s = programtest::Start(folder, argv, tag, env, false, input, work);
        ::close(input);
        const programtest::Ended e = programtest::Wait(s);
        Ran r;
        r.code = e.ended ? e.code : 1000;
        r.said = shelltest::ReadText(s.outPath);
        return r;
    }

    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> all;
        for (const std::string& dir : {work, config, state})
            for (auto& [name, bytes] : inuse::Snapshot(dir))
                all[name] = bytes;
        return all;
    }

    // The files that changed, but for a program's own settings and logs,
    // which a start notes itself in: its settings must still hold every
    // line the test wrote into them (in the program's own spacing).
    std::vector<std::string> ChangedBesides(const std::map<std::string, std::string>& before,
                                            const std::vector<std::string>& own) const
    {
        const auto after = Files();
        const auto bare = [](std::string text) {
            text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\r'; }),
                       text.end());
            return text;
        };
        const auto keeps = [&](const std::string& now, const std::string& was) {
            std::istringstream lines(bare(was));
            for (std::string line; std::getline(lines, line);)
                if (bare(now).find(line) == std::string::npos)
                    return false;
            return true;
        };
        std::vector<std::string> changed;
        for (const std::string& name : inuse::Changed(before, after)) {
            std::error_code ec;
            const std::string* of = nullptr;
            for (const std::string& o : own)
                if (name == o + " (new)" || fs::equivalent(name, o, ec))
                    of = &o;
            const auto now = after.find(name);
            const auto first = of ? m_made.find(*of) : m_made.end();
            if (!of || (first != m_made.end() && (now == after.end() || !keeps(now->second, first->second))))
                changed.push_back(name);
        }
        return changed;
    }

    shelltest::TempFolder folder{"filesinuse"};
    const std::string work = folder.File("work");
    const std::string config = folder.File("config");
    const std::string state = folder.File("state");
    const std::string workingFolder = folder.File("tarkon-wd");
    const std::string kestradLog = state + "/tarkon/Kestrad.log";
    const std::string tarkonLog = state + "/tarkon/Tarkon.log";
    const std::string custom = state + "/tarkon/Custom.xdf";
    std::map<std::string, std::string> m_made; // the settings as the test wrote them
    int m_runs = 0;
};

// The kinds of file in use a command-line run meets, and the words its
// refusal gives the file.
struct Kind {
    std::string name;
    std::string path;
    std::set<std::string> roles;
    bool everySpelling; // else as named only: the same rule as a kind that has them
};

std::vector<inuse::Spelling> SpellingsOf(const Kind& kind, const std::string& work)
{
    if (!kind.everySpelling)
        return {{"as named", kind.path}};
    std::vector<inuse::Spelling> names = inuse::Spellings(kind.path);
    // A hard link outside the suite's folders is one of their files still.
    if (fs::path(kind.path).parent_path() != fs::path(work)) {
        const std::string far = work + "/far-" + fs::path(kind.path).filename().string();
        std::error_code ec;
        if (!fs::exists(far, ec))
            fs::create_hard_link(kind.path, far, ec);
        names.push_back({"hard link elsewhere", far});
    }
    return names;
}

// A program that names its output by its own extension meets a file in use
// by links of that name in the user's folder.
std::vector<inuse::Spelling> LinksNamed(const std::string& path, const std::string& extension, const std::string& work,
                                        int n)
{
    const std::string soft = work + "/soft-" + std::to_string(n) + extension;
    const std::string hard = work + "/hard-" + std::to_string(n) + extension;
    std::error_code ec;
    fs::remove(soft, ec);
    fs::create_symlink(path, soft, ec);
    if (!fs::exists(hard, ec))
        fs::create_hard_link(path, hard, ec);
    return {{"symbolic link", soft}, {"hard link", hard}};
}

TEST_F(FilesInUse, EveryCommandLineWriterRefusesAFileInUseBeforeAnyQuestion)
{
    struct Tool {
        const char* name;
        std::vector<std::string> argv; // "OUT" stands for the output
        std::string input;             // its input in the user's folder
        bool everySpelling;            // else as named: it writes through the code of one that has them
        std::string extension;         // the output's own extension, when it sets one
        std::vector<std::string> own;  // its own settings and logs, which a start writes
    };
    const std::string sim = kSource + "/fusemap/tests/data";
    const std::vector<Tool> tools = {
        {"svf2tke12", {kBin + "/svf2tke12", "-if", work + "/in.svf", "-of", "OUT"}, work + "/in.svf", true},
        {"svf2tke11", {kBin + "/svf2tke11", "-if", work + "/in.svf", "-of", "OUT"}, work + "/in.svf", false},
        {"svf2tke10", {kBin + "/svf2tke10", "-if", work + "/in.svf", "-of", "OUT"}, work + "/in.svf", false},
        {"svf2tke9", {kBin + "/svf2tke9", work + "/in.svf", "-o", "OUT"}, work + "/in.svf", true},
        {"svf2tke8", {kBin + "/svf2tke8", work + "/in.svf", "-o", "OUT"}, work + "/in.svf", false},
        {"svf2stp", {kBin + "/svf2stp", "-if", work + "/in.svf", "-of", "OUT"}, work + "/in.svf", true},
        {"fusehex", {kBin + "/fusehex", work + "/u3.jed", "-of", "OUT"}, work + "/u3.jed", true},
        {"jedbuild",
         {kBin + "/jedbuild", work + "/sf128_readback.svf", "-r", "OUT"},
         work + "/sf128_readback.svf",
         true},
        {"chainlister", {kBin + "/chainlister", kBin, work + "/chain.xcf", "false", "OUT"}, work + "/chain.xcf", true},
        {"qor8asm image", {kBin + "/qor8asm", "-o", "OUT", work + "/in.asm"}, work + "/in.asm", true},
        {"qor8asm listing", {kBin + "/qor8asm", "-l", "OUT", work + "/in.asm"}, work + "/in.asm", false},
        {"tdotool", {kBin + "/tdotool", "-i", work + "/sf128.cmp", "-o", "OUT"}, work + "/sf128.cmp", true},
        {"fmap tester file",
         {kBin + "/fmap", "-i", work + "/fmap.chn", "-p", sim, "-2", "OUT", "5"},
         work + "/fmap.chn",
         true},
        {"promwright",
         {kBin + "/promwright", "-if", work + "/u3.jed", "-oft", "-jed", "-of", "OUT", "-a"},
         work + "/u3.jed",
         true,
         ".jed",
         {config + "/tarkon/promwright.ini", state + "/tarkon/promwright.log"}},
        {"tarkon",
         {kBin + "/tarkon", "-infile", work + "/chain.xcf", "-oft", "-svf", "-of", "OUT"},
         work + "/chain.xcf",
         true,
         ".svf",
         {config + "/tarkon/Tarkon.ini", config + "/tarkon/Tarkon.ini.lock"}},
    };
    // The files a tool's input names, in use as it is.
    const std::map<std::string, std::vector<Kind>> named = {
        {"chainlister", {{"the chain's data file", work + "/u3.jed", {"input file"}, true}}},
    };
    int links = 0;
    for (const Tool& tool : tools) {
        std::vector<Kind> kinds = {
            {"Tarkon's settings", config + "/tarkon/Tarkon.ini", {"settings file"}, true},
            {"a log of the state folder", kestradLog, {"log file"}, true},
            {"Custom.xdf", custom, {"settings file"}, true},
            // svf2stp names its input by its kind.
            {"its own input", tool.input, {"input file", "chain file", "SVF file itself"}, true},
        };
        for (const char* name : kSettings)
            if (std::string(name) != "Tarkon.ini")
                kinds.push_back({name, config + "/tarkon/" + name, {"settings file"}, false});
        if (const auto more = named.find(tool.name); more != named.end())
            kinds.insert(kinds.end(), more->second.begin(), more->second.end());
        for (const Kind& kind : kinds) {
            std::vector<inuse::Spelling> names =
                tool.extension.empty()
                    ? SpellingsOf({kind.name, kind.path, kind.roles, kind.everySpelling && tool.everySpelling}, work)
                    : LinksNamed(kind.path, tool.extension, work, ++links);
            if (!tool.extension.empty() && !(kind.everySpelling && tool.everySpelling))
                names.resize(1);
            for (const inuse::Spelling& name : names) {
                SCOPED_TRACE(std::string(tool.name) + " over " + kind.name + " as " + name.how);
                std::vector<std::string> argv = tool.argv;
                for (std::string& a : argv)
                    a = a == "OUT" ? name.name : a;
                const auto before = Files();
                const Ran r = Run(argv, "y\no\ny\n");

                EXPECT_NE(r.code, 0) << r.said;
                bool refused = false;
                for (const std::string& role : kind.roles)
                    refused = refused || r.said.find(name.name + " is the " + role) != std::string::npos;
                EXPECT_TRUE(refused) << r.said;
                EXPECT_EQ(r.said.find("verwrite"), std::string::npos) << "a question was asked\n" << r.said;
                EXPECT_EQ(ChangedBesides(before, tool.own), std::vector<std::string>{}) << r.said;
            }
        }
    }
}

// A log named on the command line is appended to for the whole run (and
// emptied by some starts): one that is a file in use is refused before the
// run, with the program's settings as they were.
TEST_F(FilesInUse, ALogNamedOnTheCommandLineThatIsAFileInUseIsRefused)
{
    struct Program {
        const char* name;
        std::vector<std::string> argv; // the log after them
        std::vector<Kind> kinds;
        std::vector<std::string> own; // its own settings and logs, which a start writes
        std::vector<std::string> env;
    };
    const std::string ini = config + "/tarkon/";
    const std::vector<Program> programs = {
        {"tarkon",
         {kBin + "/tarkon", "-infile", work + "/chain.xcf", "-cabletype", "SIM", "-o", "-logfile"},
         {{"Kestrad's settings", ini + "Kestrad.ini", {"settings file"}, true},
          {"SvfStepper's settings", ini + "SvfStepper.ini", {"settings file"}, true},
          {"Kestrad's log", kestradLog, {"log file"}, true},
          {"Custom.xdf", custom, {"settings file"}, true},
          {"the chain", work + "/chain.xcf", {"input file", "chain file"}, true},
          {"its data file", work + "/u3.jed", {"input file", "U3 data file"}, true}},
         {ini + "Tarkon.ini", ini + "Tarkon.ini.lock", tarkonLog}},
        {"kestrad",
         {kBin + "/kestrad", "-if", work + "/kestrad.xcf", "-ct", "sim", "-o", "-logfile"},
         {{"Tarkon's settings", ini + "Tarkon.ini", {"settings file"}, true},
          {"Tarkon's log", tarkonLog, {"log file"}, true},
          {"Custom.xdf", custom, {"settings file"}, true},
          {"the project", work + "/kestrad.xcf", {"input file"}, true},
          {"its device's data file", work + "/u3.jed", {"input file"}, true}},
         {ini + "Kestrad.ini", ini + "Kestrad.ini.lock", kestradLog},
         {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad.json"}},
        {"fmap",
         {kBin + "/fmap", "-i", work + "/fmap.chn", "-d", "-p", kSource + "/fusemap/tests/data", "-s", "a",
          work + "/fmap.svf", "-a", "128", "-o"},
         {{"Tarkon's settings", ini + "Tarkon.ini", {"settings file"}, true},
          {"Kestrad's log", kestradLog, {"log file"}, true},
          {"Custom.xdf", custom, {"settings file"}, true},
          {"the chain", work + "/fmap.chn", {"chain file"}, true},
          {"its data file", work + "/stride.jed", {"JEDEC file"}, true}}},
    };
    for (const Program& program : programs) {
        for (const Kind& kind : program.kinds) {
            for (const inuse::Spelling& name : SpellingsOf(kind, work)) {
                SCOPED_TRACE(std::string(program.name) + ", the log " + kind.name + " as " + name.how);
                std::vector<std::string> argv = program.argv;
                argv.push_back(name.name);
                const auto before = Files();
                const Ran r = Run(argv, "y\no\ny\n", program.env);

                EXPECT_NE(r.code, 0) << r.said;
                bool refused = false;
                for (const std::string& role : kind.roles)
                    refused = refused || r.said.find("log file " + name.name + " is the " + role) != std::string::npos;
                EXPECT_TRUE(refused) << r.said;
                EXPECT_EQ(ChangedBesides(before, program.own), std::vector<std::string>{}) << r.said;
            }
        }
    }
}

// tke2hex writes tke_file.h and numbered arrays (o1.c ...) beside the
// output it is named, whatever files of those names held: each older one is
// asked about, Yes or No as its standard input answers (the end of it is No).
class Tke2HexHeader : public FilesInUse {
protected:
    struct Converter {
        const char* name;
        std::vector<std::string> make; // the converter that writes its input, "TKE" for its output
        int failure;                   // its exit code when it writes nothing
    };
    const std::vector<Converter> converters = {
        {"tke2hex12", {kBin + "/svf2tke12", "-if", work + "/in.svf", "-of", "TKE"}, -4},
        {"tke2hex10", {kBin + "/svf2tke10", "-if", work + "/in.svf", "-of", "TKE"}, 1},
        {"tke2hex8", {kBin + "/svf2tke8", work + "/in.svf", "-o", "TKE"}, 1},
    };
    // The converter's input, made by the SVF converter of its player version.
    std::string Input(const Converter& c)
    {
        const std::string tke = work + "/" + c.name + ".tke";
        std::vector<std::string> argv = c.make;
        std::replace(argv.begin(), argv.end(), std::string("TKE"), tke);
        const Ran made = Run(argv, "");
        EXPECT_EQ(made.code, 0) << made.said;
        return tke;
    }
    const std::string header = work + "/tke_file.h";
    const std::string array = work + "/o1.c";
};

TEST_F(Tke2HexHeader, AnOlderHeaderOrArrayIsReplacedOnlyWhenTheUserSaysYes)
{
    const std::string question = ": This file already exists\nOverwrite existing file(y/n)?";
    const struct {
        const char* name;
        bool olderHeader;
        std::string answers;
        std::vector<std::string> asked; // in turn
        bool replaced;
    } cases[] = {
        {"Yes to both", true, "y\ny\n", {header, array}, true},
        {"No to the header", true, "n\n", {header}, false},
        {"Yes to the header, No to the array", true, "y\nn\n", {header, array}, false},
        {"the end of the input after Yes", true, "y\n", {header, array}, false},
        {"Yes to the array alone", false, "y\n", {array}, true},
        {"the end of the input at the array", false, "", {array}, false},
    };
    for (const Converter& c : converters) {
        const std::string input = Input(c);
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + k.name);
            std::error_code ec;
            fs::remove(header, ec);
            if (k.olderHeader)
                shelltest::WriteText(header, "/* a user's own header */\n");
            shelltest::WriteText(array, "an older array\n");
            const Ran r = Run({kBin + "/" + c.name, input, work + "/o.c"}, k.answers);

            std::string asked;
            for (const std::string& file : k.asked)
                asked += file + question;
            std::string said;
            for (std::size_t at = r.said.find(question); at != std::string::npos; at = r.said.find(question, at + 1))
                said += r.said.substr(r.said.rfind('\n', at) + 1, at - r.said.rfind('\n', at) - 1) + question;
            EXPECT_EQ(said, asked) << r.said;
            EXPECT_EQ(r.code, k.replaced ? 0 : c.failure) << r.said;
            if (k.replaced) {
                EXPECT_NE(shelltest::ReadText(header).find("Tarkon Embedded File for Tarkon"), std::string::npos);
                EXPECT_NE(shelltest::ReadText(array).find("unsigned char tke1["), std::string::npos);
                EXPECT_NE(r.said.find("Tarkon Embedded Files Generated:"), std::string::npos) << r.said;
            } else {
                EXPECT_EQ(shelltest::ReadText(array), "an older array\n");
                EXPECT_EQ(fs::exists(header), k.olderHeader);
                if (k.olderHeader) {
                    EXPECT_EQ(shelltest::ReadText(header), "/* a user's own header */\n");
                }
                EXPECT_NE(r.said.find("Failed to write file '" + k.asked.back() + "'"), std::string::npos) << r.said;
            }
        }
    }
    // Without older files nothing is asked.
    fs::remove(header);
    fs::remove(array);
    const Ran fresh = Run({kBin + "/tke2hex12", Input(converters[0]), work + "/o.c"}, "");
    EXPECT_EQ(fresh.code, 0) << fresh.said;
    EXPECT_EQ(fresh.said.find("already exists"), std::string::npos) << fresh.said;
}

// The header or an array that is a file in use is refused before the
// question, even with Yes at hand.
TEST_F(Tke2HexHeader, AHeaderOrArrayThatIsAFileInUseIsRefusedWithoutAQuestion)
{
    const std::string ini = config + "/tarkon/";
    const struct {
        const char* name;
        std::string output;  // the output path named
        std::string written; // the file of the run that is in use
        std::string link;    // what it is a link to, if it is one
        bool hard;
        std::string role;
    } cases[] = {
        {"the header a symbolic link to Kestrad's settings", work + "/o.c", header, ini + "Kestrad.ini", false,
         "settings"},
        {"the header a hard link to Custom.xdf", work + "/o.c", header, custom, true, "settings"},
        {"the output in the settings folder", ini + "o.c", ini + "tke_file.h", "", false, "settings"},
        {"the array a symbolic link to a log", work + "/o.c", array, kestradLog, false, "log"},
        {"the array a hard link to Tarkon's settings", work + "/o.c", array, ini + "Tarkon.ini", true, "settings"},
    };
    for (const Converter& c : converters) {
        const std::string input = Input(c);
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + k.name);
            std::error_code ec;
            fs::remove(header, ec);
            fs::remove(array, ec);
            if (!k.link.empty()) {
                if (k.hard)
                    fs::create_hard_link(k.link, k.written);
                else
                    fs::create_symlink(k.link, k.written);
            }
            const auto before = Files();
            const Ran r = Run({kBin + "/" + c.name, input, k.output}, "y\ny\n");

            EXPECT_EQ(r.code, c.failure) << r.said;
            EXPECT_NE(r.said.find("Error: output file " + k.written + " is the " + k.role + " file"), std::string::npos)
                << r.said;
            EXPECT_EQ(r.said.find("already exists"), std::string::npos) << r.said;
            EXPECT_EQ(inuse::Changed(before, Files()), std::vector<std::string>{}) << r.said;
        }
    }
}

// The fuse-map engine's SVF name brings the scan data files with it
// (.tdi, .tdo, .msk): an older one is asked about as a named output is.
TEST_F(FilesInUse, FmapAsksBeforeItReplacesTheScanDataOfItsSvfName)
{
    const std::vector<std::string> argv = {
        kBin + "/fmap", "-i", work + "/fmap.chn", "-p", kSource + "/fusemap/tests/data",
        "-s",           "a",  work + "/o.svf",    "-a", "128"};
    const std::string tdi = work + "/o.tdi";
    shelltest::WriteText(tdi, "an older scan\n");
    const Ran exit = Run(argv, "e\n");
    EXPECT_NE(exit.code, 0) << exit.said;
    EXPECT_NE(exit.said.find("[" + tdi + "] exists;Overwrite or Exit (o/e)?"), std::string::npos) << exit.said;
    EXPECT_EQ(shelltest::ReadText(tdi), "an older scan\n");
    EXPECT_FALSE(fs::exists(work + "/o.tdo"));

    const Ran overwrite = Run(argv, "o\n");
    EXPECT_EQ(overwrite.code, 0) << overwrite.said;
    EXPECT_NE(shelltest::ReadText(tdi).find("Row 0"), std::string::npos);
}

} // namespace
