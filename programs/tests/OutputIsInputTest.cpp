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

} // namespace
