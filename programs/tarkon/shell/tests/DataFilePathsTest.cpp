#include <gtest/gtest.h>

#include <filesystem>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A project folder with a data file beside its chain file, and a process
// folder (the current one while the test runs) with files of its own.
class DataFilePaths : public ::testing::Test {
protected:
    DataFilePaths()
    {
        fs::create_directories(folder.File("project"));
        fs::create_directories(folder.File("here"));
        shelltest::WriteText(folder.File("project/u3.jed"), "beside");
        shelltest::WriteText(folder.File("project/both.jed"), "beside");
        shelltest::WriteText(folder.File("here/both.jed"), "here");
        shelltest::WriteText(folder.File("here/only_here.jed"), "here");
        previous = fs::current_path();
        fs::current_path(folder.File("here"));
    }
    ~DataFilePaths() override { fs::current_path(previous); }

    shelltest::TempFolder folder{"datapaths"};
    std::string chain = folder.File("project/chain.xcf");
    fs::path previous;
};

TEST_F(DataFilePaths, ARelativePathIsLookedUpBesideTheChainFileFirst)
{
    struct Case {
        const char* what;
        std::string chainFile;
        std::string path;
        std::string expected;
    };
    const std::string beside = folder.File("project");
    const Case cases[] = {
        {"beside the chain file", chain, "u3.jed", beside + "/u3.jed"},
        {"in both folders", chain, "both.jed", beside + "/both.jed"},
        {"only in the process folder", chain, "only_here.jed", "only_here.jed"},
        {"nowhere", chain, "missing.jed", "missing.jed"},
        {"absolute", chain, folder.File("here/both.jed"), folder.File("here/both.jed")},
        {"empty", chain, "", ""},
        {"chain file named without a folder", "chain.xcf", "both.jed", "both.jed"},
        {"chain file named from the process folder", "../project/chain.xcf", "u3.jed", beside + "/u3.jed"},
    };
    for (const Case& c : cases) {
        const std::string resolved = tarkon::ResolveDataFile(c.chainFile, c.path);
        EXPECT_EQ(resolved, c.expected) << c.what;
        EXPECT_EQ(tarkon::ResolveDataFile(c.chainFile, resolved), resolved) << c.what << ": resolved again";
    }
}

TEST_F(DataFilePaths, AProjectsInputFilesAreResolvedAndItsOutputsLeftAsWritten)
{
    shelltest::WriteText(folder.File("project/ebr.hex"), ":00000001FF\n");
    shelltest::WriteText(folder.File("project/cpld.jed"), "beside");
    XcfProject project;
    XcfChainDev* device = project.NewChain()->NewDevice();
    device->SetFile("u3.jed");
    device->SetReadBackFile("u3.jed");
    device->GetDeviceOption()->NewUSFOption()->SetUSFFile("ebr.hex");
    device->NewFPGALoader()->NewCPLDDevice()->SetFile("cpld.jed");

    tarkon::ResolveChainDataFiles(project, chain);

    const std::string beside = folder.File("project") + "/";
    EXPECT_EQ(std::string(device->GetFile()), beside + "u3.jed");
    EXPECT_EQ(std::string(device->GetDeviceOption()->GetUSFOption()->GetUSFFile()), beside + "ebr.hex");
    EXPECT_EQ(std::string(device->GetFPGALoader()->GetCPLDDeviceInfo()->GetFile()), beside + "cpld.jed");
    EXPECT_EQ(std::string(device->GetReadBackFile()), "u3.jed");
}

// A run works on the files found; afterwards the project holds the texts of
// its chain file again, except where the run itself named another file.
TEST_F(DataFilePaths, ARunsResolvedPathsGiveWayToTheWrittenTextsAfterwards)
{
    shelltest::WriteText(folder.File("project/cpld.jed"), "beside");
    shelltest::WriteText(folder.File("project/u4.jed"), "beside");
    XcfProject project;
    XcfChain* chain0 = project.NewChain();
    XcfChainDev* device = chain0->NewDevice();
    device->SetFile("u3.jed");
    device->NewFPGALoader()->NewCPLDDevice()->SetFile("cpld.jed");
    XcfChainDev* other = chain0->NewDevice();
    other->SetFile("u4.jed");
    XcfChainDev* here = chain0->NewDevice();
    here->SetFile("only_here.jed");

    const tarkon::ResolvedDataFiles resolved = tarkon::ResolveChainDataFilesForRun(project, chain);
    const std::string beside = folder.File("project") + "/";
    EXPECT_EQ(std::string(device->GetFile()), beside + "u3.jed");
    EXPECT_EQ(std::string(device->GetFPGALoader()->GetCPLDDeviceInfo()->GetFile()), beside + "cpld.jed");
    EXPECT_EQ(resolved.fields.size(), 3u) << "a file found from the process folder keeps its text";
    other->SetFile(folder.File("here/both.jed").c_str());

    tarkon::RestoreChainDataFiles(project, resolved);
    EXPECT_EQ(std::string(device->GetFile()), "u3.jed");
    EXPECT_EQ(std::string(device->GetFPGALoader()->GetCPLDDeviceInfo()->GetFile()), "cpld.jed");
    EXPECT_EQ(std::string(other->GetFile()), folder.File("here/both.jed"));
    EXPECT_EQ(std::string(here->GetFile()), "only_here.jed");
}

// A generator refuses an output that is its chain file or a file the chain
// reads, however the name is spelt, whether the project's paths were
// resolved or stand as the chain file writes them; its outputs are no inputs.
TEST_F(DataFilePaths, AnOutputThatIsAFileTheGenerationReadsIsRefused)
{
    shelltest::WriteText(chain, "<chain/>");
    shelltest::WriteText(folder.File("project/cpld.jed"), "beside");
    shelltest::WriteText(folder.File("project/readback.jed"), "read back");
    shelltest::WriteText(folder.File("extra.bsd"), "extra");
    fs::create_symlink(folder.File("project/u3.jed"), folder.File("link.jed"));
    XcfProject project;
    XcfChainDev* device = project.NewChain()->NewDevice();
    device->SetFile("u3.jed");
    device->SetReadBackFile("readback.jed");
    device->NewFPGALoader()->NewCPLDDevice()->SetFile("cpld.jed");
    project.GetChain(0)->NewDevice()->SetFile("only_here.jed");
    XcfProject resolved(&project);
    tarkon::ResolveChainDataFiles(resolved, chain);

    struct Case {
        const char* what;
        std::string output;
        std::string input; // empty: not refused
    };
    const std::string beside = folder.File("project") + "/";
    const Case cases[] = {
        {"the chain file", chain, chain},
        {"the chain file spelt from the process folder", "../project/chain.xcf", chain},
        {"a device's data file", beside + "u3.jed", beside + "u3.jed"},
        {"a link to it", folder.File("link.jed"), beside + "u3.jed"},
        {"a loader device's file", beside + "cpld.jed", beside + "cpld.jed"},
        {"a file found from the process folder", "only_here.jed", "only_here.jed"},
        {"a file given besides", folder.File("extra.bsd"), folder.File("extra.bsd")},
        {"a read-back file (an output)", beside + "readback.jed", ""},
        {"a file still to be made", beside + "chain.svf", ""},
        {"no name", "", ""},
    };
    for (XcfProject* p : {&project, &resolved}) {
        const std::vector<std::string> inputs = tarkon::GenerationInputs(chain, p, {folder.File("extra.bsd")});
        for (const Case& c : cases) {
            const std::string text = tarkon::OutputOverInputText(c.output, inputs);
            if (c.input.empty()) {
                EXPECT_EQ(text, "") << c.what;
                continue;
            }
            const std::string expected = "Error:  output file " + c.output + " is the input file";
            EXPECT_EQ(text, c.output == c.input ? expected : expected + " " + c.input)
                << c.what << (p == &project ? " (as written)" : " (resolved)");
        }
    }
}

} // namespace
