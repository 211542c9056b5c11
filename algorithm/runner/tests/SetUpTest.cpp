// Set-up of the algorithm processor: directory, catalogue, loading, ports,
// fuse data, output selection and error reports.

#include <gtest/gtest.h>

#include <functional>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/tests/RunnerTestUtil.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "algorithm/tests/TkeDecode.h"

namespace runnertest {
namespace {

using ::testing::ElementsAre;

// Base algorithm of the loading tests: three pins whose order the port must see, and one 32-bit
// row, ID_TDO, that a script can test to find out whether the file's data is present.
AlgorithmText PinsAndData()
{
    AlgorithmText a;
    a.pins = "TRST = HIGH; TMS = HIGH; TCK = LOW;";
    a.data = "<DataField name=\"ID_TDO\"><FieldBlock row_width=\"32\">0x3C7E2EFB</FieldBlock></DataField>";
    a.operations = "\"Run\" = { fnMain };";
    a.script = "function fnMain {\n STATE RESET;\n}";
    return a;
}

// A refused directory must leave the earlier one in force, so a good Initialize comes first and
// the stored directory is compared after each refusal. The second refusal uses a path that exists
// but is a plain file.
TEST(SvpRunnerSetUp, InitializeRefusesADirectoryThatCannotBeEntered)
{
    SvpRunner runner;
    ASSERT_EQ(runner.Initialize(kProgramDir.c_str()), 0);
    EXPECT_EQ(runner.Initialize("/no/such/directory"), SvpRunner::kErrDirectory);
    EXPECT_EQ(std::string(runner.GetDefaultDir()), kProgramDir);
    TempDir dir{"runner"};
    WriteFile(dir.File("plain"), "x");
    EXPECT_EQ(runner.SetDefaultDir(dir.File("plain").c_str()), SvpRunner::kErrDirectory);
    EXPECT_EQ(std::string(runner.GetDefaultDir()), kProgramDir);
}

// The evaluator reads its messages from the same catalogue: a directory
// without it fails there, with the evaluator's report naming the directory.
TEST(SvpRunnerSetUp, InitializeInADirectoryWithoutTheCatalogueFailsWithTheEvaluatorsReport)
{
    // The RunnerTest fixture is not used here, since its SetUp already initializes a runner in the
    // directory that has the catalogue.
    TempDir dir{"runner"};
    SvpRunner runner;
    EXPECT_LT(runner.Initialize(dir.Path().c_str()), 0);
    ErrorHandler* errors = runner.GetErrorHandler();
    ASSERT_NE(errors, nullptr);
    // Exactly one report is allowed: a further one from the runner itself would make the count 2.
    ASSERT_EQ(errors->GetNumberOfErrorOccured(), 1);
    EXPECT_EQ(std::string(errors->GetErrorOccured(0)), "\n" + dir.Path().string());
}

TEST(SvpRunnerSetUp, AnEmptyDirectoryIsTheWorkingDirectory)
{
    // The working directory belongs to the whole process. It is put back straight after Initialize
    // and before the first check, so a failing check cannot leave later tests in the wrong
    // directory.
    const fs::path before = fs::current_path();
    fs::current_path(kProgramDir);
    SvpRunner runner;
    const int rc = runner.Initialize("");
    fs::current_path(before);
    EXPECT_EQ(rc, 0);
    // The empty string is kept as given and not replaced by the path it stood for.
    EXPECT_STREQ(runner.GetDefaultDir(), "");
    // The catalogue was found: a group-7 code replaces the message with its text.
    EXPECT_EQ(runner.Execute("Run"), SvpRunner::kNotLoaded);
    ErrorHandler* errors = runner.GetErrorHandler();
    ASSERT_EQ(errors->GetNumberOfErrorOccured(), 1);
    EXPECT_NE(std::string(errors->GetErrorOccured(0)).find("No algorithm file is loaded"), std::string::npos);
}

// LoadSVPFile is called directly because the fixture's Load clears the recorded calls, which are
// what this test looks at.
TEST_F(RunnerTest, LoadingDrivesTheDeclaredPinsInOrder)
{
    port.calls.clear();
    const std::string file = dir.File("pins.svp");
    WriteFile(file, PinsAndData().Xml());
    EXPECT_EQ(runner.LoadSVPFile(file.c_str()), 0);
    // The interface is set up before the first pin is driven. The pins follow the order of the
    // file, with HIGH passed as 1 and LOW as 0.
    EXPECT_THAT(port.calls, ElementsAre("InitInterface 1", "SetPin 3 1", "SetPin 4 1", "SetPin 5 0"));
}

TEST_F(RunnerTest, APinThePortRefusesEndsTheLoadingWithItsCode)
{
    port.calls.clear();
    // The port refuses the first pin, so its -5 comes back unchanged from the loading and the two
    // remaining pins are not driven.
    port.pinResult = -5;
    const std::string file = dir.File("pins.svp");
    WriteFile(file, PinsAndData().Xml());
    EXPECT_EQ(runner.LoadSVPFile(file.c_str()), -5);
    EXPECT_THAT(port.calls, ElementsAre("InitInterface 1", "SetPin 3 1"));
}

TEST(SvpRunnerSetUp, LoadingWithoutAPortFailsButKeepsTheFilesData)
{
    TempDir dir{"runner"};
    AlgorithmText a = PinsAndData();
    // The STATE statement runs only if row 1 of ID_TDO still holds the file's value, so the
    // recorded "State 1" proves that the data outlived the failed loading.
    a.script = "function fnMain {\n IF (ID_TDO[1] == 0x3C7E2EFB) {\n  STATE RESET;\n }\n}";
    const std::string file = dir.File("pins.svp");
    WriteFile(file, a.Xml());
    SvpRunner runner;
    ASSERT_EQ(runner.Initialize(kProgramDir.c_str()), 0);
    // The missing port is reported by the loading, yet the operation can be executed later without
    // loading the file again.
    EXPECT_EQ(runner.LoadSVPFile(file.c_str()), SvpRunner::kErrNoPort);
    // The file's data row is there for the algorithm once a port is set.
    RecordingPort port;
    runner.SetRunnerPort(&port);
    EXPECT_EQ(runner.Execute("Run"), 0);
    // Execute is called without the fixture's Run helper, so the operation's name is still the
    // first call of the list.
    EXPECT_THAT(port.calls, ElementsAre("SetOperationName Run", "State 1"));
}

TEST_F(RunnerTest, LoadingAnotherFileDropsTheDataOfTheFirst)
{
    AlgorithmText a = PinsAndData();
    a.script = "function fnMain {\n IF (ID_TDO[1] == 0x3C7E2EFB) {\n  STATE RESET;\n }\n}";
    ASSERT_EQ(Load(a), 0);
    EXPECT_EQ(Run(), 0);
    // The second file has the same script but no ID_TDO. Had the first file's row stayed behind,
    // the condition would still be evaluated and Run would return 0 instead of the name error.
    a.data.clear();
    ASSERT_EQ(Load(a), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrName);
}

TEST_F(RunnerTest, AFileThatDoesNotReadFailsWithTheReadersMessage)
{
    const std::string file = dir.File("broken.svp");
    // The elements are left open, so the reader fails on the content; the absent file after it
    // fails on opening. Both must give a negative code.
    WriteFile(file, "<SVF_Plus><Script>");
    EXPECT_LT(runner.LoadSVPFile(file.c_str()), 0);
    EXPECT_NE(LastError().find("broken.svp"), std::string::npos) << AllErrors();
    EXPECT_LT(runner.LoadSVPFile(dir.File("absent.svp").c_str()), 0);
    // After failed loadings the operation is reported as not in the list. That differs from a
    // runner that never tried to load a file, which answers kNotLoaded.
    EXPECT_EQ(runner.Execute("Run"), SvpRunner::kErrNoOperation);
}

// One runner has one port, whichever kind was set first. The later runner port and the later
// SvpPort are both ignored without a report, so GetSvpPort stays null.
TEST(SvpRunnerSetUp, TheFirstPortStays)
{
    SvpRunner runner;
    RecordingPort first, second;
    runner.SetRunnerPort(&first);
    runner.SetRunnerPort(&second);
    SvpPort svp;
    runner.SetSvpPort(&svp);
    EXPECT_EQ(runner.GetRunnerPort(), &first);
    EXPECT_EQ(runner.GetSvpPort(), nullptr);
}

TEST(SvpRunnerSetUp, InitSvpPortMakesAnOwnedPortOnlyWhenNoneIsSet)
{
    SvpRunner runner;
    // A second call has to return the port already made, as callers may hold the first pointer. On
    // the other runner the port set by the caller is returned and none is made.
    SvpPort* made = runner.InitSvpPort(JTAG_1149_1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(runner.GetSvpPort(), made);
    EXPECT_EQ(runner.InitSvpPort(JTAG_1149_1), made);
    SvpRunner other;
    SvpPort mine;
    other.SetSvpPort(&mine);
    EXPECT_EQ(other.InitSvpPort(JTAG_1149_1), &mine);
}

TEST(SvpRunnerSetUp, EachTkeWriterOpensItsOutputOnTheSuitesPortAndModeZeroClosesIt)
{
    // The writers differ in their parameters, so each case wraps its own in one common call. "on"
    // points to the SvpPort method that tells whether that writer's output is open.
    struct Case {
        const char* name;
        std::function<int(SvpRunner&, int mode, const std::string& dir)> write;
        bool (SvpPort::*on)() const;
    };
    // The two TKE cases check the same state but reach it through different overloads; "mode != 0"
    // selects the one that takes a bool. The slim, slave-SPI and I2C writers need two files, one
    // for the algorithm and one for the data.
    const Case cases[] = {
        {"TKE file",
         [](SvpRunner& r, int mode, const std::string& dir) {
             return r.WriteTKE(mode, (dir + "/out.tke").c_str(), 1000, nullptr, false, false, false);
         },
         &SvpPort::IsWriteTKE},
        {"TKE memory stream", [](SvpRunner& r, int mode, const std::string&) { return r.WriteTKE(mode != 0, 1000); },
         &SvpPort::IsWriteTKE},
        {"slim TKE",
         [](SvpRunner& r, int mode, const std::string& dir) {
             return r.WriteSlimTKE(mode, false, (dir + "/a.bin").c_str(), (dir + "/d.bin").c_str(), nullptr, false);
         },
         &SvpPort::IsWriteSlimTKE},
        {"slave-SPI TKE",
         [](SvpRunner& r, int mode, const std::string& dir) {
             return r.WriteSSPITKE(mode, false, (dir + "/a.bin").c_str(), (dir + "/d.bin").c_str(), nullptr, false,
                                   false, nullptr);
         },
         &SvpPort::IsWriteSSPITKE},
        {"I2C TKE",
         [](SvpRunner& r, int mode, const std::string& dir) {
             return r.WriteI2CTKE(mode, false, (dir + "/a.bin").c_str(), (dir + "/d.bin").c_str(), nullptr, false,
                                  false, nullptr);
         },
         &SvpPort::IsWriteI2CTKE},
    };
    // Each case has its own directory, runner and port, so an output left open by one writer
    // cannot make the next one's check pass.
    for (const Case& c : cases) {
        TempDir dir{"runner"};
        SvpRunner runner;
        SvpPort port;
        runner.SetSvpPort(&port);
        const std::string d = dir.Path().string();
        EXPECT_EQ(c.write(runner, 1, d), 0) << c.name;
        EXPECT_TRUE((port.*c.on)()) << c.name;
        // The file names are passed again on closing, but mode 0 alone decides that the output is
        // closed.
        EXPECT_EQ(c.write(runner, 0, d), 0) << c.name;
        EXPECT_FALSE((port.*c.on)()) << c.name;
    }
}

TEST(SvpRunnerSetUp, TheSlaveSpiOptionBytesReachTheHeader)
{
    TempDir dir{"runner"};
    const std::string algo = dir.File("a.bin");
    // The first round passes three option bytes and expects them in the header; the second passes
    // null and expects three zeros.
    for (const bool given : {true, false}) {
        SvpRunner runner;
        SvpPort port;
        runner.SetSvpPort(&port);
        const unsigned char options[3] = {1, 2, 3};
        ASSERT_EQ(runner.WriteSSPITKE(1, false, algo.c_str(), dir.File("d.bin").c_str(), nullptr, false, false,
                                      given ? options : nullptr),
                  0);
        // The output is closed before it is read back from disk. Mode 0 needs no file names, so
        // null is enough here.
        ASSERT_EQ(runner.WriteSSPITKE(0, false, nullptr, nullptr, nullptr, false, false, nullptr), 0);
        const auto listing = svptest::DecodeEmbedded(svptest::Embedded::SlaveSpi, svptest::ReadBytes(algo),
                                                     svptest::ReadBytes(dir.File("d.bin")));
        // Guards the call of front(), which is undefined on an empty list.
        ASSERT_FALSE(listing.empty());
        EXPECT_THAT(listing.front(), ::testing::StartsWith(given ? "HEADER options 1,2,3" : "HEADER options 0,0,0"));
    }
}

TEST_F(RunnerTest, ExternalDataIsADeepCopyAndNullKeepsIt)
{
    SvpData data;
    AddField(data, "FuseArray_TDI", 8, {"5A"});
    runner.SetExternalSVPData(&data);
    // The source row is overwritten after it was handed over. The runner's row still reads 5A, so
    // it has its own copy and the caller may change or drop the data set.
    data.GetDataField("FuseArray_TDI")->GetRow(1)->WriteData(0, static_cast<unsigned char>(0));
    // Null means "no new data" here and does not clear what the runner holds.
    runner.SetExternalSVPData(nullptr);
    ASSERT_NE(runner.GetExternalSVPData(), nullptr);
    EXPECT_EQ(Hex(runner.GetExternalSVPData()->GetDataField("FuseArray_TDI")->GetRow(1)), "5A");
}

TEST_F(RunnerTest, WriteSvfPassesTheFileTheHeaderAndTheDataComment)
{
    SvpData data;
    data.SetComment("! from design.jed");
    runner.SetExternalSVPData(&data);
    port.calls.clear();
    // Opening passes the file name first, then the mode, and only then the two comments: the
    // header given and the one stored in the fuse data.
    EXPECT_EQ(runner.WriteSVF(1, false, false, "out.svf", "! header", true), 0);
    EXPECT_THAT(port.calls, ElementsAre("SetSVFFilename out.svf", "WriteSVF 1 1", "WriteSVFComment ! header",
                                        "WriteSVFCommentwithQuote ! from design.jed"));
    port.calls.clear();
    // Mode 0 uses neither the name nor the comments, although they are given again. The second
    // number stays 1 while the third argument changes, so it does not come from that argument.
    EXPECT_EQ(runner.WriteSVF(0, false, true, "out.svf", "! header", true), 0);
    EXPECT_THAT(port.calls, ElementsAre("WriteSVF 0 1"));
}

// Each name is passed as a call of its own ahead of the writer's call. The null data name of the
// slave-SPI writer is left out, and the I2C writer, called with mode 0, passes neither of its
// names. The flags appear as digits: true, false, true is 101.
TEST_F(RunnerTest, TheWriterOperationsPassTheirNamesOnlyWhenOpening)
{
    const unsigned char bytes[3] = {1, 2, 3};
    port.calls.clear();
    runner.WriteTKE(1, "out.tke", 64, "head", true, false, true);
    runner.WriteSlimTKE(1, false, "algo.bin", "data.bin", "slim", true);
    runner.WriteSSPITKE(2, false, "a.bin", nullptr, "sspi", false, true, bytes);
    runner.WriteI2CTKE(0, false, "a.bin", "d.bin", "i2c", true, true, "x");
    EXPECT_THAT(port.calls, ElementsAre("SetTKEFilename out.tke", "WriteTKE 1 64 head 101", "SetAlgoFilename algo.bin",
                                        "SetDataFilename data.bin", "WriteSlimTKE 1 slim 1", "SetAlgoFilename a.bin",
                                        "WriteSSPITKE 2 sspi 01 bytes", "WriteI2CTKE 0 i2c 11 x"));
    port.calls.clear();
    // The bool form writes to memory: on opening the size goes to SetTKEBuffer instead of a file
    // name, and on closing no buffer is set.
    runner.WriteTKE(true, 4096);
    runner.WriteTKE(false, 0);
    EXPECT_THAT(port.calls, ElementsAre("SetTKEBuffer 4096", "WriteTKE 1 4096 (null) 000", "WriteTKE 0 0 (null) 000"));
}

TEST_F(RunnerTest, RevCFromWriteSvfTurnsDelaysIntoClocks)
{
    ASSERT_EQ(LoadMain("RUN_TEST IDLE TCK 3 DELAY 10;"), 0);
    // 1000 kHz is 1000 clocks a millisecond, so the 10 ms delay becomes 10,000 clocks. With the 3
    // of the statement that makes 10003, and the delay passed on is 0.
    settings.kHz = 1000.0f;
    // The third argument switches the delays to clocks. Null name and header are accepted on
    // opening, and the calls this makes are cleared before the run.
    runner.WriteSVF(1, false, true, nullptr, nullptr, true);
    port.calls.clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.calls, ElementsAre("WriteLOGComment ! wait 1.00e-02 SEC", "RunTest 2 10003 0"));
}

TEST_F(RunnerTest, AnOperationOutsideTheListIsReportedByTheNameAskedFor)
{
    AlgorithmText a;
    a.operations = "\"Run\" = { fnMain };\n\"FLASH Program\" = { fnMain };";
    a.script = "function fnMain {\n STATE RESET;\n}";
    ASSERT_EQ(Load(a), 0);
    // The list has two other operations, so a report that took its name from the list instead of
    // the request would be noticed.
    EXPECT_EQ(Run("Display ID"), SvpRunner::kErrNoOperation);
    EXPECT_THAT(LastError(), ::testing::HasSubstr("\nDisplay ID\n"));
    EXPECT_THAT(LastError(), ::testing::Not(::testing::HasSubstr("FLASH Program")));
}

TEST_F(RunnerTest, ACodeTheCatalogueHoldsReplacesTheLastMessageAndOthersAppend)
{
    ASSERT_EQ(LoadMain("STATE RESET;"), 0);
    // "run" differs from the listed "Run" only in case and is still not found: operation names are
    // compared exactly.
    EXPECT_EQ(Run("run"), SvpRunner::kErrNoOperation);
    EXPECT_EQ(Run("Nope"), SvpRunner::kErrNoOperation);
    ErrorHandler* errors = runner.GetErrorHandler();
    // Both reports have catalogue texts: the second replaced the first.
    ASSERT_EQ(errors->GetNumberOfErrorOccured(), 1);
    EXPECT_NE(std::string(errors->GetErrorOccured(0)).find("not in the algorithm's operation list"), std::string::npos);
    EXPECT_EQ(Run(), 0);
    // A function that fails adds the line naming it.
    ASSERT_EQ(LoadMain("ENDDR NOWHERE;"), 0);
    // The failing statement is reported first and the function's name after it. The last message
    // therefore only says where it failed; the statement itself has to be looked for in all of
    // them.
    EXPECT_EQ(Run(), SvpRunner::kErrEndState);
    EXPECT_EQ(LastError(), "\nFailed in Function fnMain (see log file for more details)\n");
    EXPECT_NE(AllErrors().find("ENDDR NOWHERE;"), std::string::npos);
}

} // namespace
} // namespace runnertest
