// The I2C embedded dialog on the synthetic I2C part: the pair the
// algorithm processor's writer makes, the chain rules, Generate's refusals
// (an unknown version runs nothing), and the programmer and stepper started
// with their arguments after the cable was freed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/BCString.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/generators/embedded/I2CEmbeddedDlg.h"
#include "programs/tarkon/generators/embedded/tests/EmbeddedTestShell.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace {

using namespace embeddedtest;

// Shared source data, only read by the tests. The test that spoils its data file works on a copy.
const std::string kJedec = kSource + "/programs/tarkon/generators/embedded/tests/data/flash256.jed";

class I2cEmbedded : public ::testing::Test {
protected:
    void SetUp() override
    {
        // loaded starts at -1 and is negative when the database could not be loaded. A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_GE(env.loaded, 0);
        dlg = std::make_unique<CI2CEmbeddedDlg>(shell.context);
        // The creation date in the algorithm file comes from this clock. 1709647629 is 14:07:09 on
        // 5 March 2024 in UTC, the very text the header test expects.
        dlg->m_clock = [] { return static_cast<std::time_t>(1709647629); };
    }

    // The defaults describe a chain the dialog accepts: one I2C part, in I2C access mode, with an
    // operation that is not bypass. Tests change one thing at a time from there.
    static std::unique_ptr<XcfProject> Project(const char* operation = "I2C Erase,Program,Verify",
                                               const char* name = "si256", int devices = 1)
    {
        return PartProject(operation, name, "EmbSimI2c", "SI256-SIM8", "I2C Interface Programming", kJedec, devices);
    }

    // The project passed in is gone when Open returns, so tests that change it afterwards go
    // through dlg->m_pProject. A failed ASSERT leaves only this helper.
    void Open(std::unique_ptr<XcfProject> project)
    {
        dlg->SetProject(project.get());
        ASSERT_TRUE(dlg->OnInitDialog()) << shell.Log();
        // The names are set after OnInitDialog because that call fills both edits itself and would
        // overwrite them.
        dlg->m_strAlgoEdit = algo;
        dlg->m_strDataEdit = data;
    }

    // Returns the newest message, or an empty string if no box was shown. Earlier boxes stay
    // recorded, so tests that need one of those search the whole list.
    std::string LastBox() const
    {
        const auto boxes = shell.ui.Texts("box");
        return boxes.empty() ? std::string() : boxes.back();
    }

    // The order of these members matters: the reference and the two paths are initialised from
    // env, and the dialog is destroyed before the shell whose context it was given.
    EmbeddedShell env;
    shelltest::TestShell& shell = env.shell;
    std::unique_ptr<CI2CEmbeddedDlg> dlg;
    const std::string algo = shell.folder.File("board_ALGO.IEA");
    const std::string data = shell.folder.File("board_DATA.IED");
};

TEST_F(I2cEmbedded, TheAlgorithmFileCarriesTheTagTheHeaderAndTheEndMark)
{
    Open(Project());
    // Set before OnOK because the expected start of the file holds the creator, date, part, data
    // file and operation lines.
    dlg->m_bIncludeComments = true;
    ASSERT_GE(dlg->OnOK(), 0) << shell.Log();
    const Bytes a = ReadBytes(algo);
    const std::string header = "CREATED BY: Tarkon(R) System Version 18.0.2\nCREATION DATE: 03/05/24 14:07:09\n"
                               "SI256-SIM8\n" + kJedec + "\nI2C Erase,Program,Verify\n";
    const std::string start = "_I2C1.0%" + header + "&";
    // Stops the test if the file is too short, since the iterator range built next would run past
    // its end.
    ASSERT_GT(a.size(), start.size());
    EXPECT_EQ(std::string(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(start.size())), start);
    // The last byte is checked by itself, as the commands between header and end depend on the
    // algorithm.
    EXPECT_EQ(a.back(), 0x7F);
    EXPECT_EQ(LastBox(), "The following file(s) generated successfully:\r\n\r\n" + algo + "\r\n" + data + "\r\n");
    EXPECT_FALSE(dlg->m_bEmulationVisible);
}

TEST_F(I2cEmbedded, TheDataFileHoldsTheCompressFlagAndTheJedecRows)
{
    Open(Project("I2C Verify Only"));
    // With compression off the first byte is 0 and the rows follow as plain bytes, so they can be
    // rebuilt from the JEDEC text below.
    dlg->m_bCompress = false;
    ASSERT_GE(dlg->OnOK(), 0) << shell.Log();
    const Bytes d = ReadBytes(data);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d[0], 0);
    // The rows as the part takes them (the JEDEC file's lines of 32 fuses
    // from the last, four bytes each, first fuse highest), each row ended by
    // the writer's row mark.
    std::ifstream in(kJedec);
    // Fuse rows are recognised by shape: after cutting at the first * or carriage return, exactly
    // 32 characters remain, each 0 or 1. Other JEDEC fields fail one of the two tests. A line with
    // neither character is taken whole.
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        const std::string fuses = line.substr(0, line.find_first_of("*\r"));
        if (fuses.size() == 32 && fuses.find_first_not_of("01") == std::string::npos)
            lines.push_back(fuses);
    }
    // The expected file starts with the compress flag, then come the rows.
    Bytes rows = {0};
    // The last line of the JEDEC file comes first. Each group of eight characters is read as a
    // binary number, so the first fuse lands in the top bit: "10000001" becomes 0x81.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        for (int b = 0; b < 4; ++b)
            rows.push_back(static_cast<unsigned char>(std::stoi(it->substr(b * 8, 8), nullptr, 2)));
        rows.push_back(0x1F);
    }
    EXPECT_EQ(d, rows);
}

// The algorithm composed and the fuse data read by the first Generate stay
// with the dialog's device: a second Generate writes the same pair though
// the data file has been spoilt meanwhile.
TEST_F(I2cEmbedded, ASecondGenerateReusesTheComposedAlgorithmAndTheReadData)
{
    // A private copy, because the test overwrites it later and the other tests read the original.
    const std::string jedec = shell.folder.File("flash256.jed");
    std::filesystem::copy_file(kJedec, jedec);
    Open(PartProject("I2C Erase,Program,Verify", "si256", "EmbSimI2c", "SI256-SIM8", "I2C Interface Programming", jedec));
    ASSERT_GE(dlg->OnOK(), 0) << shell.Log();
    const Bytes firstAlgo = ReadBytes(algo);
    const Bytes firstData = ReadBytes(data);
    // From here on the data file cannot be read as JEDEC, so a second Generate succeeds only with
    // what the first one left in the device.
    WriteFile(jedec, "no JEDEC here");
    ASSERT_GE(dlg->OnOK(), 0) << shell.Log();
    EXPECT_EQ(ReadBytes(algo), firstAlgo);
    EXPECT_EQ(ReadBytes(data), firstData);
    // A fresh dialog reads the spoilt file and fails.
    CI2CEmbeddedDlg fresh(shell.context);
    auto project = PartProject("I2C Erase,Program,Verify", "si256", "EmbSimI2c", "SI256-SIM8",
                               "I2C Interface Programming", jedec);
    // The control for the check above: a new dialog has nothing stored, so its failure proves that
    // the spoilt file really is unusable.
    fresh.SetProject(project.get());
    ASSERT_TRUE(fresh.OnInitDialog());
    fresh.m_strAlgoEdit = shell.folder.File("fresh_ALGO.IEA");
    fresh.m_strDataEdit = shell.folder.File("fresh_DATA.IED");
    EXPECT_LT(fresh.OnOK(), 0);
}

TEST_F(I2cEmbedded, AnUnknownVersionRunsNothingAndKeepsTheOldFiles)
{
    Open(Project());
    // Both files are written before Generate, so any opening or truncating of them on the refused
    // path would show.
    WriteFile(algo, "old algorithm");
    WriteFile(data, "old data");
    // Set directly on the dialog after opening, so the version is first judged when OnOK runs.
    dlg->m_strVersion = "I2C V2.0";
    EXPECT_LT(dlg->OnOK(), 0);
    EXPECT_EQ(LastBox(), "I2C Embedded does not support the version I2C V2.0.\r\n");
    EXPECT_EQ(shelltest::ReadText(algo), "old algorithm");
    EXPECT_EQ(shelltest::ReadText(data), "old data");
    // Nothing was composed for the device either.
    const char* composed = dlg->m_pProject->GetChain(0)->GetDevice(0)->GetSVPFile();
    // Null and an empty string both mean that no algorithm file was set. The null test must come
    // first, as the other one reads through the pointer.
    EXPECT_TRUE(composed == nullptr || *composed == '\0');
}

TEST_F(I2cEmbedded, AFailedBuildNamesTheMissingDeviceAndKeepsTheOldFiles)
{
    Open(Project());
    WriteFile(algo, "old algorithm");
    // Renamed after Open, so the chain rules have already passed and the failure comes up only
    // while the files are being built.
    dlg->m_pProject->GetChain(0)->GetDevice(0)->SetName("nosuch");
    EXPECT_LT(dlg->OnOK(), 0);
    const auto boxes = shell.ui.Texts("box");
    // The device message is searched for anywhere in the list, because the closing summary naming
    // both files is the last box.
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "\r\nDevice1 nosuch: the device is not in the device database.\r\n"),
              boxes.end());
    EXPECT_EQ(LastBox(), "Failed to generate the following file(s):\r\n\r\n" + algo + "\r\n" + data + "\r\n");
    EXPECT_EQ(shelltest::ReadText(algo), "old algorithm");
    // No data file existed beforehand, so a failed build must not leave one behind.
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(I2cEmbedded, TheChainRulesRefuseWhatTheFilesCannotCarry)
{
    // A change is applied to an otherwise valid project before the dialog opens; message is the
    // box that must result.
    struct Case {
        const char* name;
        std::function<void(XcfProject&)> change;
        const char* message;
    };
    // The turbo row also adds a second chain, which fixes the order of the checks: turbo mode is
    // reported first. A second device is refused even when it is set to Bypass, and the display
    // check ignores case, as "Foo DISPLAY" shows.
    const Case cases[] = {
        {"TurboBeforeChains",
         [](XcfProject& p) {
             p.GetOptions()->SetProgramMode("Turbo");
             p.NewChain()->SetComm("JTAG");
         },
         "I2C Embedded does not support turbo mode.\r\n"},
        {"Synchronized", [](XcfProject& p) { p.GetOptions()->SetSequentialEnableDisable(0); },
         "I2C Embedded does not support synchronized enable and disable.\r\n"},
        {"ZevChain", [](XcfProject& p) { p.GetChain(0)->SetComm("zev"); },
         "I2C Embedded does not support ISC chain.\r\n"},
        {"TwoDevices", [](XcfProject& p) { p.GetChain(0)->NewDevice()->SetOperation("Bypass"); },
         "I2C Embedded does not support multiple devices.\r\n"},
        {"UnknownFamily", [](XcfProject& p) { p.GetChain(0)->GetDevice(0)->SetFamily("No Such Family"); },
         "Non-1532 compliant devices must be set to bypass.\r\n"},
        {"SlaveSpiMode",
         [](XcfProject& p) {
             p.GetChain(0)->GetDevice(0)->GetDeviceOption()->SetAccessMode("Slave SPI Interface Programming");
         },
         "I2C Embedded only support I2C Interface Programming mode.\r\n"},
        {"ReadDone", [](XcfProject& p) { p.GetChain(0)->GetDevice(0)->SetOperation("Read DONE Bit"); },
         "I2C Embedded does not support read done instruction.\r\n"},
        {"DisplayAnyCase", [](XcfProject& p) { p.GetChain(0)->GetDevice(0)->SetOperation("Foo DISPLAY"); },
         "I2C Embedded does not support display instructions.\r\n"},
        {"Bypass", [](XcfProject& p) { p.GetChain(0)->GetDevice(0)->SetOperation("Bypass"); },
         "I2C Embedded does not support all bypass chain.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto project = Project();
        c.change(*project);
        // A new dialog for each case, so the disabled buttons cannot be left over from an earlier
        // refusal.
        CI2CEmbeddedDlg d(shell.context);
        d.SetProject(project.get());
        EXPECT_FALSE(d.OnInitDialog());
        EXPECT_EQ(LastBox(), c.message);
        EXPECT_FALSE(d.m_bGenerateEnabled);
        EXPECT_FALSE(d.m_bRunEnabled);
    }
    // With no project there is no rule to break, so the check returns true, yet Generate stays
    // disabled. A true result alone therefore does not mean that there is something to generate.
    CI2CEmbeddedDlg none(shell.context);
    BCString message;
    EXPECT_TRUE(none.CheckChainRules(message));
    EXPECT_FALSE(none.m_bGenerateEnabled);
}

TEST_F(I2cEmbedded, NamesFollowTheChainFileAndTheHexBox)
{
    // No chain file is set, so the proposed names are the bare endings. This operation also turns
    // compression off and locks its box.
    dlg->SetProject(Project("Security Program Flash Protect Key").get());
    EXPECT_TRUE(dlg->OnInitDialog());
    EXPECT_EQ(dlg->m_strAlgoEdit, "_ALGO.IEA");
    EXPECT_EQ(dlg->m_strDataEdit, "_DATA.IED");
    EXPECT_FALSE(dlg->m_bCompress);
    EXPECT_FALSE(dlg->m_bCompressEnabled);
    // Traced through the box: "x_ALGO.IEA" becomes "x_ALGO.C" and then "x_ALGO.IEA" again. "ab"
    // has no extension to swap, so it stays as it is when the box is set and gains ".IED" when it
    // is cleared.
    dlg->m_strAlgoEdit = "x_ALGO.IEA";
    dlg->m_strDataEdit = "ab";
    dlg->OnGenerateHex(true);
    EXPECT_EQ(dlg->m_strAlgoEdit, "x_ALGO.C");
    EXPECT_EQ(dlg->m_strDataEdit, "ab");
    dlg->OnGenerateHex(false);
    EXPECT_EQ(dlg->m_strAlgoEdit, "x_ALGO.IEA");
    EXPECT_EQ(dlg->m_strDataEdit, "ab.IED");
    CI2CEmbeddedDlg refused(shell.context);
    refused.m_strChainFile = shell.folder.File("board.txt");
    EXPECT_FALSE(refused.OnInitDialog());
    EXPECT_EQ(LastBox(), "XCF Source File is not valid\r\n");
    EXPECT_FALSE(refused.m_bGenerateEnabled);
}

TEST_F(I2cEmbedded, TheCFormsAreTitledForI2c)
{
    Open(Project());
    // Called after Open, because it rewrites the extensions of the names Open has put into the
    // edits.
    dlg->OnGenerateHex(true);
    ASSERT_GE(dlg->OnOK(), 0) << shell.Log();
    const std::string c = shelltest::ReadText(shell.folder.File("board_ALGO.C"));
    EXPECT_NE(c.find("\tI2C Embedded Algo File.\r\n"), std::string::npos);
    EXPECT_NE(c.find("xdata const unsigned char g_pucAlgoArray[ "), std::string::npos);
    EXPECT_NE(shelltest::ReadText(shell.folder.File("board_DATA.C")).find("\tI2C Embedded Data File.\r\n"),
              std::string::npos);
    // The C form takes the place of the binary one, so no .IEA file may appear beside it.
    EXPECT_FALSE(fs::exists(algo));
}

TEST_F(I2cEmbedded, RunStartsTheProgrammerWithTheFilesAndThePort)
{
    Open(Project());
    // OnRun insists on an existing algorithm file, so the pair is generated first.
    ASSERT_GE(dlg->OnOK(), 0);
    const std::string programmer = shell.folder.File("I2CEmbedded/Version1/i2c_sim");
    const std::string record = shell.folder.File("programmer.args");
    StandIn(programmer, record, 0);
    struct Case {
        const char* port;
        const char* data; // the data edit; null: the generated file
        std::string expected;
    };
    // EzUSB-0 is the one port here passed without arguments. FTUSB-0 still gets -pa and its name,
    // so the whole port name decides and not the number 0. An empty data edit drops the data
    // argument.
    const Case cases[] = {
        {"EzUSB-0", nullptr, algo + "\n" + data + "\n"},
        {"EzUSB-1", nullptr, algo + "\n" + data + "\n-pa\nEzUSB-1\n"},
        {"FTUSB-0", "", algo + "\n-pa\nFTUSB-0\n"},
    };
    // Without this setting OnRun refuses before it looks for the programmer.
    tarkon::WriteSetting(shell.context, "Port and Cable Setting", "Cable", "USB2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        tarkon::WriteSetting(shell.context, "Port and Cable Setting", "Port", c.port);
        // The generated name is wrapped in blanks on purpose; the expected arguments have none, so
        // the edit must be trimmed.
        dlg->m_strDataEdit = c.data ? c.data : "  " + data + " ";
        // Removes the previous case's record, so that the text read below can only come from this
        // run.
        fs::remove(record);
        EXPECT_EQ(dlg->OnRun(), 0) << LastBox();
        // Read without waiting: OnRun returns only after the programmer has ended, as its use of
        // the exit code shows.
        EXPECT_EQ(shelltest::ReadText(record), c.expected);
    }
    StandIn(programmer, record, 3);
    // The last case left this edit empty, so it is filled again before the exit code is tested.
    dlg->m_strDataEdit = data;
    EXPECT_LT(dlg->OnRun(), 0);
    EXPECT_EQ(LastBox(), "\r\n" + programmer + " ended with exit code 3.\r\n");
}

TEST_F(I2cEmbedded, RunRefusesWithoutItsCableOrItsFiles)
{
    // Each step below supplies what the previous refusal asked for, which pins the order of the
    // checks: cable, programmer, algorithm file, data file.
    Open(Project());
    const std::string programmer = shell.folder.File("I2CEmbedded/Version1/i2c_sim");
    tarkon::WriteSetting(shell.context, "Port and Cable Setting", "Cable", "USB");
    EXPECT_LT(dlg->OnRun(), 0);
    EXPECT_EQ(LastBox(), "Only USB2 Cable support I2C Programming.\r\n" + shell.context.g_strStartDir);
    tarkon::WriteSetting(shell.context, "Port and Cable Setting", "Cable", "USB2");
    EXPECT_LT(dlg->OnRun(), 0);
    EXPECT_EQ(LastBox(), "Failed to locate the executable\r\n" + programmer);
    StandIn(programmer, shell.folder.File("programmer.args"), 0);
    EXPECT_LT(dlg->OnRun(), 0);
    EXPECT_EQ(LastBox(), "Failed to locate the algorithm file\r\n" + algo + "\r\n");
    // One letter is enough, since the run checks just that the file is there and moves on to the
    // data file.
    WriteFile(algo, "a");
    EXPECT_LT(dlg->OnRun(), 0);
    EXPECT_EQ(LastBox(), "Failed to locate the data file\r\n" + data);
    EXPECT_FALSE(fs::exists(shell.folder.File("programmer.args")));
}

TEST_F(I2cEmbedded, EmulationTurnsThePairIntoSvfForTheStepper)
{
    Open(Project());
    const std::string programmer = shell.folder.File("I2CEmbedded/Version1/i2c_sim");
    StandIn(programmer, shell.folder.File("programmer.args"), 0);
    StandIn(shell.folder.File("svfstepper"), shell.folder.File("stepper.args"), 0);
    ASSERT_EQ(dlg->OnEmulation(), 0) << LastBox();
    // The SVF file sits beside the pair and shares its stem: board_ALGO.IEA gives board.svf.
    const std::string svf = shell.folder.File("board.svf");
    EXPECT_EQ(shelltest::ReadText(shell.folder.File("programmer.args")), algo + "\n" + data + "\n" + svf + "\n");
    // The stepper is started without waiting for it, so its record may come late and has to be
    // polled for. The programmer's record can be read at once.
    EXPECT_EQ(WaitForRecord(shell.folder.File("stepper.args")), svf + "\n");
    StandIn(programmer, shell.folder.File("programmer.args"), 1);
    EXPECT_LT(dlg->OnEmulation(), 0);
    EXPECT_EQ(LastBox(), "\r\nGenerated I2C emulation file " + svf + " is unsuccessful.\r\n");

    // An older SVF file of that name (the chain's own, say) is asked about:
    // No keeps it and starts nothing.
    WriteFile(svf, "the chain's SVF");
    // The record of the earlier runs has to go first, or its absence after a No would prove
    // nothing.
    fs::remove(shell.folder.File("programmer.args"));
    shell.ui.answers.push_back(tarkon::kAnswerNo);
    EXPECT_LT(dlg->OnEmulation(), 0);
    EXPECT_EQ(shell.ui.Texts("yesno").back(), "The file " + svf + " already exists.  Overwrite the existing file?");
    EXPECT_FALSE(fs::exists(shell.folder.File("programmer.args")));
    EXPECT_EQ(shelltest::ReadText(svf), "the chain's SVF");
    shell.ui.answers.push_back(tarkon::kAnswerYes);
    EXPECT_LT(dlg->OnEmulation(), 0); // the stand-in still fails, but it ran
    EXPECT_TRUE(fs::exists(shell.folder.File("programmer.args")));
}

} // namespace
