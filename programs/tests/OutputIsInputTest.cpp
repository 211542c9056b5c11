// Every program that writes a file, run as a user runs it with an output
// that is its input: by the same name, a hard link or a symbolic link. Each
// refuses with its input-error code and says so, and the input stays as it
// was, byte for byte.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = TARKON_BIN_DIR;
const std::string kSvf = "SIR 8 TDI (16);\nSDR 32 TDI (00000000) TDO (12345678) MASK (FFFFFFFF);\n";

enum class Input { kSvf, kTke, kJedec, kChain, kSource };

struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> args; // "IN" and "OUT" stand for the two paths
    Input input;
    const char* extension;         // of the input and of its links
    int code;
    bool sameName = true;          // false: a program that needs another extension for its output
};

const Case kCases[] = {
    {"svf2tke12", "svf2tke12", {"-if", "IN", "-of", "OUT"}, Input::kSvf, ".svf", -9},
    {"svf2tke11", "svf2tke11", {"-if", "IN", "-of", "OUT"}, Input::kSvf, ".svf", -9},
    {"svf2tke10", "svf2tke10", {"-if", "IN", "-of", "OUT"}, Input::kSvf, ".svf", -9},
    {"svf2tke9", "svf2tke9", {"IN", "-o", "OUT"}, Input::kSvf, ".svf", 1},
    {"svf2tke8", "svf2tke8", {"IN", "-o", "OUT"}, Input::kSvf, ".svf", 1},
    {"tke2hex12", "tke2hex12", {"IN", "OUT"}, Input::kTke, ".tke", -2},
    {"tke2hex10", "tke2hex10", {"IN", "OUT"}, Input::kTke, ".tke", 1},
    {"tke2hex8", "tke2hex8", {"IN", "OUT"}, Input::kTke, ".tke", 1},
    {"fusehex", "fusehex", {"IN", "-of", "OUT"}, Input::kJedec, ".jed", -3},
    {"jedbuild", "jedbuild", {"IN", "-r", "OUT"}, Input::kSvf, ".svf", -1},
    {"chainlister", "chainlister", {kBin, "IN", "false", "OUT"}, Input::kChain, ".xcf", -2},
    {"qor8asm_image", "qor8asm", {"-o", "OUT", "IN"}, Input::kSource, ".asm", 1},
    {"qor8asm_listing", "qor8asm", {"-l", "OUT", "IN"}, Input::kSource, ".asm", 1},
    {"promwright", "promwright", {"-if", "IN", "-oft", "-jed", "-of", "OUT", "-a"}, Input::kJedec, ".jed", -6},
    // Its output must end in .svf: the chain file only by a link.
    {"tarkon", "tarkon", {"-infile", "IN", "-oft", "-svf", "-of", "OUT"}, Input::kChain, ".svf", -8, false},
};

std::string Fixture(Input input, const shelltest::TempFolder& folder)
{
    switch (input) {
    case Input::kSvf: return kSvf;
    case Input::kJedec: return shelltest::ReadText(programtest::kSource + "/examples/u3.jed");
    case Input::kChain: return shelltest::ReadText(programtest::kSource + "/examples/chain.xcf");
    case Input::kSource: return "start:\tjump start\n";
    case Input::kTke: {
        // A TKE file as the converter writes it.
        shelltest::WriteText(folder.File("made.svf"), kSvf);
        const programtest::Started s = programtest::Start(
            folder, {kBin + "/svf2tke12", "-if", folder.File("made.svf"), "-of", folder.File("made.tke")}, "made");
        EXPECT_EQ(programtest::Wait(s).code, 0) << shelltest::ReadText(s.outPath);
        return shelltest::ReadText(folder.File("made.tke"));
    }
    }
    return "";
}

class OutputIsInput : public testing::TestWithParam<Case> {};

TEST_P(OutputIsInput, IsRefusedWithTheInputErrorCodeAndTheInputStaysAsItWas)
{
    const Case& c = GetParam();
    shelltest::TempFolder folder("outin");
    const std::string bytes = Fixture(c.input, folder);
    ASSERT_FALSE(bytes.empty());
    // The chain's data files are found beside it.
    if (c.input == Input::kChain)
        fs::copy(programtest::kSource + "/examples", folder.Path(), fs::copy_options::skip_existing);
    const std::string in = folder.File(std::string("in") + (c.input == Input::kChain ? ".xcf" : c.extension));
    shelltest::WriteText(in, bytes);
    const std::string hard = folder.File(std::string("hard") + c.extension);
    const std::string soft = folder.File(std::string("soft") + c.extension);
    ASSERT_EQ(::link(in.c_str(), hard.c_str()), 0);
    ASSERT_EQ(::symlink(in.c_str(), soft.c_str()), 0);

    std::vector<std::pair<const char*, std::string>> outputs = {{"hard link", hard}, {"symbolic link", soft}};
    if (c.sameName)
        outputs.insert(outputs.begin(), {"same name", in});
    for (const auto& [how, out] : outputs) {
        SCOPED_TRACE(how);
        std::vector<std::string> argv = {kBin + "/" + c.program};
        for (const std::string& a : c.args)
            argv.push_back(a == "IN" ? in : a == "OUT" ? out : a);
        const programtest::Started s = programtest::Start(
            folder, argv, c.name, {"HOME=" + folder.Path(), "XDG_STATE_HOME=" + folder.File("state")});
        const programtest::Ended e = programtest::Wait(s);
        const std::string said = shelltest::ReadText(s.outPath);
        ASSERT_TRUE(e.ended) << said;
        EXPECT_EQ(e.code, c.code) << said;
        // Promwright starts its sentences with a capital.
        EXPECT_NE(said.find("utput file " + out + " is the input file"), std::string::npos) << said;
        EXPECT_EQ(shelltest::ReadText(in), bytes) << "the input was changed";
        EXPECT_TRUE(fs::is_symlink(soft));
        EXPECT_EQ(fs::hard_link_count(in), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, OutputIsInput, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// tke2hex12 writes `tke_file.h` and the numbered arrays beside the output
// path: an input by one of those names is refused too.
TEST(OutputIsInput, Tke2HexRefusesAnInputThatIsOneOfTheFilesItWrites)
{
    shelltest::TempFolder folder("outin");
    const std::string bytes = Fixture(Input::kTke, folder);
    for (const char* name : {"tke_file.h", "o1.c"}) {
        SCOPED_TRACE(name);
        const std::string in = folder.File(name);
        shelltest::WriteText(in, bytes);
        const programtest::Started s = programtest::Start(folder, {kBin + "/tke2hex12", in, folder.File("o.c")}, "hex");
        const programtest::Ended e = programtest::Wait(s);
        const std::string said = shelltest::ReadText(s.outPath);
        EXPECT_EQ(e.code, -2) << said;
        EXPECT_NE(said.find("Error: output file " + in + " is the input file."), std::string::npos) << said;
        EXPECT_EQ(shelltest::ReadText(in), bytes);
    }
}

// A chain's own data file is an input of tarkon's build as well.
TEST(OutputIsInput, TarkonRefusesAnOutputThatIsADataFileOfTheChain)
{
    shelltest::TempFolder folder("outin");
    fs::copy(programtest::kSource + "/examples", folder.Path());
    const std::string data = folder.File("u2_usercode.svf");
    const std::string bytes = shelltest::ReadText(data);
    const programtest::Started s = programtest::StartTarkon(
        folder, {"-infile", folder.File("jtag_svf.xcf"), "-oft", "-svf", "-of", data}, "data", {}, true);
    const programtest::Ended e = programtest::Wait(s);
    const std::string err = shelltest::ReadText(s.errPath);
    EXPECT_EQ(e.code, -8) << err;
    EXPECT_NE(err.find("Error:  output file " + data + " is the input file"), std::string::npos) << err;
    EXPECT_EQ(shelltest::ReadText(data), bytes);
    EXPECT_EQ(shelltest::ReadText(s.outPath).find("Successful"), std::string::npos);
}

// A chain with a pass-through SVF device writes a pair named after the
// output, q1.tke and q2.tke: either of them that is the chain, a data file
// of it, the log or the other file of the pair is refused before anything
// is written, and every file stays as it was.
TEST(OutputIsInput, TarkonRefusesAPairFileThatIsAnotherFileOfTheRun)
{
    struct Case {
        const char* name;
        const char* svf;    // U2's data file's name
        const char* log;    // the log's name, or none
        const char* link;   // a file of the pair made a link, or none,
        const char* to;     // to the chain or the other file
        const char* said;   // QN: the path of qN.tke
    };
    const Case cases[] = {
        // The chain must be named *.xcf: the pair meets it by a link.
        {"the chain", "u2_usercode.svf", nullptr, "q1.tke", "jtag_svf.xcf", "Error:  output file Q1 is the input file"},
        {"U2's data file", "q2.tke", nullptr, nullptr, nullptr, "Error:  output file Q2 is the input file"},
        {"the log as the second", "u2_usercode.svf", "q2.tke", nullptr, nullptr,
         "Error:  log file Q2 is the output file"},
        {"the log as an older first", "u2_usercode.svf", "q1.tke", nullptr, nullptr,
         "Error:  log file Q1 is the output file"},
        {"the second a link to the first", "u2_usercode.svf", nullptr, "q2.tke", "q1.tke",
         "Error:  output file Q2 is the output file Q1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::TempFolder folder("pairin");
        const std::string q1 = folder.File("q1.tke"), q2 = folder.File("q2.tke");
        std::string text = shelltest::ReadText(programtest::kSource + "/examples/jtag_svf.xcf");
        const std::string svfTag = "<File>u2_usercode.svf</File>";
        text.replace(text.find(svfTag), svfTag.size(), std::string("<File>") + c.svf + "</File>");
        fs::copy_file(programtest::kSource + "/examples/u3.jed", folder.File("u3.jed"));
        fs::copy_file(programtest::kSource + "/examples/u2_usercode.svf", folder.File(c.svf));
        const std::string chain = folder.File("jtag_svf.xcf");
        shelltest::WriteText(chain, text);
        if (c.link) {
            ASSERT_EQ(::symlink(folder.File(c.to).c_str(), folder.File(c.link).c_str()), 0);
        }
        // An older first file wherever the case leaves room for one.
        if (!fs::exists(q1))
            shelltest::WriteText(q1, "older\n");
        std::vector<std::string> files = {chain, folder.File(c.svf), q1};
        if (fs::exists(q2))
            files.push_back(q2);
        std::vector<std::string> bytes;
        for (const std::string& f : files)
            bytes.push_back(shelltest::ReadText(f));

        std::vector<std::string> args = {"-infile", chain, "-oft", "-tke10", "-of", folder.File("q.tke")};
        if (c.log)
            args.insert(args.end(), {"-logfile", folder.File(c.log)});
        const programtest::Started s = programtest::StartTarkon(
            folder, args, "pair", {"HOME=" + folder.Path(), "XDG_STATE_HOME=" + folder.File("state")});
        const programtest::Ended e = programtest::Wait(s);
        const std::string said = shelltest::ReadText(s.outPath);
        ASSERT_TRUE(e.ended) << said;
        // The pair's two files on one file is a clash of outputs, no missing
        // input: an output file error.
        const bool outputs = std::string(c.said).find("is the output file") != std::string::npos &&
                             std::string(c.said).rfind("Error:  output file", 0) == 0;
        EXPECT_EQ(e.code, outputs ? -10 : -8) << said;
        std::string expected = c.said;
        for (const auto& [mark, path] : {std::pair{"Q1", q1}, std::pair{"Q2", q2}})
            if (const std::size_t at = expected.find(mark); at != std::string::npos)
                expected.replace(at, 2, path);
        EXPECT_NE(said.find(expected), std::string::npos) << said;
        EXPECT_EQ(said.find("Successful"), std::string::npos) << said;
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(shelltest::ReadText(files[i]), bytes[i]) << files[i] << " was changed";
        // No TKE file of the run anywhere (a log refused may leave its name
        // empty behind).
        for (const std::string& f : {q1, q2})
            EXPECT_NE(shelltest::ReadText(f).rfind("__TKE", 0), 0u) << f;
    }
}

} // namespace
