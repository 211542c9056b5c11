// Turbo runs: the project model, the joint actions of devices in step over
// the recording port, and chains of simulated fuse-array devices programmed
// from the joined TKE stream and live, against sequential programming.

#include <fstream>
#include <regex>

#include "algorithm/SVPFileStructure.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/TurboProject.h"
#include "algorithm/runner/tests/SimBoardTest.h"
#include "algorithm/runner/tests/TkePlayer.h"
#include "algorithm/tests/TkeDecode.h"

namespace runnertest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Fills a stream with one byte value. Byte 0 holds the odd bits, so its unused high bits are
// cleared: 9 bits of 0xFF take two bytes, 0x01 and 0xFF.
jtagShiftBitStream Pattern(int bits, unsigned char fill)
{
    jtagShiftBitStream stream;
    stream.InitBuffer(bits);
    const int bytes = (bits + 7) / 8;
    for (int i = 0; i < bytes; ++i)
        stream.WriteByte(i, i == 0 && bits % 8 ? static_cast<unsigned char>(fill & ((1 << (bits % 8)) - 1)) : fill);
    return stream;
}

// A device as the turbo download sets it up: an 8-bit IR with BYPASS of
// ones, a 1-bit BYPASS register.
SVPTurboDevice* AddDevice(SVPTurboChain& chain, const std::string& name, const std::string& algorithm,
                          const char* operation, SvpData* data = nullptr)
{
    SVPTurboDevice* device = chain.AddNewDevice();
    device->SetDeviceName(name.c_str());
    device->SetBypassInstructionLength(8);
    device->SetBypassDataLength(1);
    jtagShiftBitStream ir = Pattern(8, 0xFF);
    jtagShiftBitStream dr = Pattern(1, 0x00);
    device->SetBypassInstruction(ir);
    device->SetBypassData(dr);
    device->SetOperationGoup(0);
    // The operation is chosen before InitSvpReader, which looks it up in the algorithm and fails
    // when it is not there.
    device->SetSelectedOperation(operation);
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_EQ(device->InitSvpReader(kProgramDir.c_str(), algorithm.c_str()), 0) << name;
    device->LoadExternalDataStream(data);
    return device;
}

// A runner on a recording port and a project with one empty chain. A test adds devices with
// Device, calls Run and compares port.calls, the text of each port call in order.
class TurboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner.SetRunnerPort(&port);
        runner.SetCableSettings(&settings);
        // When this fails GoogleTest skips the test body, so no test goes on with a null chain.
        ASSERT_EQ(runner.Initialize(kProgramDir.c_str()), 0);
        chain = project.AddNewChain();
    }

    // An algorithm whose operation "Run" runs the functions given.
    std::string Algorithm(const std::string& script, const std::string& operations = "\"Run\" = { fnMain };")
    {
        AlgorithmText a;
        a.operations = operations;
        a.script = script;
        // The counter gives each call a file of its own, so devices of one test can run different
        // scripts.
        const std::string file = dir.File("device" + std::to_string(++m_files) + ".svp");
        WriteFile(file, a.Xml());
        return file;
    }

    SVPTurboDevice* Device(const std::string& body, const char* operation = "Run", const std::string& declarations = "")
    {
        // The name is the device's index, taken before it is added: D0, then D1. Tests look for
        // these names in the error texts.
        const std::string name = "D" + std::to_string(chain->GetNumberDevice());
        return AddDevice(*chain, name, Algorithm(declarations + "\nfunction fnMain {\n" + body + "\n}\n"), operation);
    }

    int Run()
    {
        runner.SetTurboProject(&project);
        return runner.TurboExecute();
    }

    // The texts are joined without a separator, which is enough for HasSubstr and for the message
    // of a failed assertion.
    std::string Errors() const
    {
        ErrorHandler* errors = runner.GetErrorHandler();
        std::string all;
        for (int i = 0; errors != nullptr && i < errors->GetNumberOfErrorOccured(); ++i)
            all += errors->GetErrorOccured(i);
        return all;
    }

    // Members are destroyed in reverse order, so the runner goes before the port and settings it
    // points to, and the directory with the algorithm files goes last.
    TempDir dir{"turbo"};
    RecordingPort port;
    RecordingSettings settings;
    SvpRunner runner;
    SVPTurboProject project;
    // The chain Device adds to. Tests that build a project of their own point it at that project's
    // chain first.
    SVPTurboChain* chain = nullptr;

private:
    int m_files = 0;
};

// ---- the project model ----

TEST(TurboProjectModel, TheByteStreamIsCopiedIntoBlocksOfItsSize)
{
    SVPTurboProject project;
    BByteBuffer source;
    BByteBuffer* last = &source;
    // WriteData returns false when a block is full. The byte is then written again into a new
    // block, so none of the 40000 is lost at a block boundary.
    for (int i = 0; i < 40000; ++i)
        if (!last->WriteData(static_cast<unsigned char>(i)))
            (last = last->AllocateNewBlock())->WriteData(static_cast<unsigned char>(i));
    BByteBuffer* copy = project.SetTKEByteStream(&source, 40000);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetBlockSize(), 40000);
    EXPECT_EQ(copy->GetTotalSize(), 40000u);
    // The last byte shows that the copy runs through all source blocks: 39999 is 156 * 256 + 63,
    // so the value is 63.
    EXPECT_EQ(copy->ReadData(39999), static_cast<unsigned char>(39999));
    EXPECT_EQ(project.SetTKEByteStream(&source, 31999)->GetBlockSize(), BByteBuffer::kDefaultBlockSize);
    // Both calls return null but differ in effect: a null source leaves the stored stream in
    // place, while a size of 0 drops it.
    EXPECT_EQ(project.SetTKEByteStream(nullptr, 10), nullptr);
    EXPECT_NE(project.GetTKEByteStream(), nullptr) << "a null source keeps the stream";
    EXPECT_EQ(project.SetTKEByteStream(&source, 0), nullptr);
    EXPECT_EQ(project.GetTKEByteStream(), nullptr);
    BByteBuffer* zeros = project.InitializeTKEByteStream(9);
    ASSERT_NE(zeros, nullptr);
    // This size is in bits, not bytes as in SetTKEByteStream: 9 bits round up to 2 bytes.
    EXPECT_EQ(zeros->GetTotalSize(), 2u);
    EXPECT_EQ(project.InitializeTKEByteStream(0), nullptr);
}

// Inserting takes an index from 0 to the count, reading and removing only one below the count.
// With one chain, inserting at 1 appends and inserting at 2 is refused.
TEST(TurboProjectModel, ListsKeepTheirIndexRules)
{
    SVPTurboProject project;
    EXPECT_EQ(project.GetChain(0), nullptr);
    SVPTurboChain* first = project.InsertNewChain(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(project.InsertNewChain(2), nullptr);
    EXPECT_NE(project.InsertNewChain(1), nullptr); // the count appends
    EXPECT_EQ(project.GetChain(2), nullptr);
    EXPECT_FALSE(project.RemoveChain(2));
    EXPECT_TRUE(project.RemoveChain(1));
    EXPECT_EQ(project.GetLastChain(), first);

    SVPTurboDevice* device = first->AddNewDevice();
    EXPECT_EQ(device->SetOperationGoup(2), 2);
    // A negative group is refused, and the return value is the group still in force.
    EXPECT_EQ(device->SetOperationGoup(-1), 2);
    // The two bypass setters treat the length differently. Seven instruction bits leave the
    // instruction length at the 8 set before, while the bypass data takes its length from the
    // stream. An empty stream is refused and the 7 stays.
    jtagShiftBitStream seven = Pattern(7, 0x55);
    device->SetBypassInstructionLength(8);
    ASSERT_NE(device->SetBypassInstruction(seven), nullptr);
    EXPECT_EQ(device->GetBypassInstructionLength(), 8);
    ASSERT_NE(device->SetBypassData(seven), nullptr);
    EXPECT_EQ(device->GetBypassDataLength(), 7);
    jtagShiftBitStream none;
    EXPECT_EQ(device->SetBypassData(none), nullptr);
    EXPECT_EQ(device->GetBypassDataLength(), 7);
}

// One device is set up again and again, so a failed InitSvpReader must leave it usable. The wrong
// directory is reported although the operation still names fnMissing, so that error comes ahead of
// the function check.
TEST_F(TurboTest, SettingUpADeviceChecksItsOperationAndFunctions)
{
    SVPTurboDevice* device = chain->AddNewDevice();
    const std::string file = Algorithm("function fnA {\n\tSTATE RESET;\n}\n", "\"Run\" = { fnA, fnMissing };");
    device->SetSelectedOperation("Other");
    EXPECT_EQ(device->InitSvpReader(kProgramDir.c_str(), file.c_str()), SvpRunner::kErrNoOperation);
    device->SetSelectedOperation("Run");
    EXPECT_EQ(device->InitSvpReader(kProgramDir.c_str(), file.c_str()), SvpRunner::kErrNoFunction);
    EXPECT_EQ(device->InitSvpReader("/no/such/directory", file.c_str()), SvpRunner::kErrDirectory);
    // An ELSE with no IF before it is found while the script is read, before a run is started.
    const std::string lone = Algorithm("ELSE {\n}\nfunction fnMain {\n\tSTATE RESET;\n}\n");
    EXPECT_EQ(device->InitSvpReader(kProgramDir.c_str(), lone.c_str()), SvpRunner::kErrNoSeparatorDecl);
}

TEST_F(TurboTest, AFunctionRootDeclaresItsBodyAndItsBlocksShareThatContext)
{
    SVPTurboDevice* device = Device("\tint32 Local = 4;\n\tSIR 8 TDI (0x01);");
    SVPFileStructure* root = device->GetSvpReader()->GetSVPFileStructure();
    SVPFileStructure* body = nullptr;
    // The children of the file root are searched by text, since declarations may stand there next
    // to the functions.
    for (int i = 0; i < root->GetChildNumber() && body == nullptr; ++i)
        if (std::string(root->GetSubFileStructure(i)->GetInstruction()).find("fnMain") != std::string::npos)
            body = root->GetSubFileStructure(i);
    ASSERT_NE(body, nullptr);
    SVPExecutionTreeNode* node = device->InitExecutionTreeRoot();
    // With true the node is the root of a function and gets a token tree named after it. The block
    // below is set with false and must hold the very same tree, so it sees the function's local
    // variables.
    ASSERT_EQ(node->SetSVPFileNode(body, true), 0);
    ASSERT_NE(node->GetLocalTokenTree(), nullptr);
    EXPECT_STREQ(node->GetLocalTokenTree()->GetTreeName(), "fnMain");
    SVPExecutionTreeNode* block = node->InsertLast();
    ASSERT_EQ(block->SetSVPFileNode(body, false), 0);
    EXPECT_EQ(block->GetLocalTokenTree(), node->GetLocalTokenTree());
    // The node has one child by now, so 1 would append and 2 lies beyond the end.
    EXPECT_EQ(node->InsertChild(2), nullptr);
}

TEST_F(TurboTest, ALocalDataStreamIsSizedInTheDevicesContext)
{
    // The size comes from Count, a variable of this device's own algorithm, so it can only be
    // worked out in that device's context. Row 2 is never filled and goes out as 00.
    Device("\tdatastream Rows[Count][8];\n\tRows.row = 2;\n\tSIR 8 TDI (Rows[2]);", "Run", "int32 Count = 2;\n");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("SIR 8 TDI=00 TDO=- MASK=-"));
}

// The data-stream bound counts the streams of every device of the run:
// each of two devices alone may hold 60% of it, both together may not.
TEST_F(TurboTest, TheDevicesOfARunShareTheDataStreamBound)
{
    // The width is in bits, so a row costs 1024 bytes plus the fixed cost of a row. The row count
    // then brings one device to about 60% of the bound and two to about 120%.
    const long long width = 8 * 1024;
    const long long rows = svprunner::kMaxDataStreamBytes * 6 / 10 / (width / 8 + svprunner::kDataStreamRowCost);
    const std::string body =
        "\tdatastream Rows[" + std::to_string(rows) + "][" + std::to_string(width) + "];\n\tSIR 8 TDI (0x01);";
    Device(body);
    ASSERT_EQ(Run(), 0) << Errors();
    // Without this the second run would have three devices, not the two the test is about.
    chain->RemoveAllDevices();
    Device(body);
    Device(body);
    EXPECT_EQ(Run(), SvpRunner::kErrDuplicate);
    EXPECT_THAT(Errors(), HasSubstr("Rows[" + std::to_string(rows) + "]"));
}

TEST_F(TurboTest, ACopiedProjectRunsAsItsSourceAndOwnsWhatItNeeds)
{
    Device("\tSIR 8 TDI (0x01);");
    Device("\tSIR 8 TDI (0x02);");
    auto copy = std::make_unique<SVPTurboProject>(&project);
    // The source loses its chains before the run, so the copy can only succeed with devices and
    // algorithms of its own.
    project.RemoveAllChains();
    runner.SetTurboProject(copy.get());
    ASSERT_EQ(runner.TurboExecute(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("SIR 16 TDI=0102 TDO=- MASK=-"));
}

TEST_F(TurboTest, WithoutAProjectOrChainsNothingRuns)
{
    // No project has been handed to the runner yet; Run then hands it one without chains. Both
    // count as success, not as an error.
    EXPECT_EQ(runner.TurboExecute(), 0);
    project.RemoveAllChains();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(port.calls.empty());
}

// ---- joint actions ----

TEST_F(TurboTest, DevicesInStepShareEachScan)
{
    // The first device's byte stands in front: 03 and 0C make 030C. The reset, which both ask for,
    // reaches the port once.
    Device("\tSTATE RESET;\n\tSIR 8 TDI (0x03);\n\tSDR 8 TDI (0xA5);");
    Device("\tSTATE RESET;\n\tSIR 8 TDI (0x0C);\n\tSDR 8 TDI (0x5A);");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("State 1", "SIR 16 TDI=030C TDO=- MASK=-", "SDR 16 TDI=A55A TDO=- MASK=-"));
}

TEST_F(TurboTest, AWaitOfOneDeviceHoldsTheOtherAtItsScan)
{
    // The wait has no partner in the other device, which already stands at its scan. It is held
    // there until the first device arrives, and the two scans still go out as one.
    Device("\tRUN_TEST IDLE TCK 5;\n\tSIR 8 TDI (0x01);");
    Device("\tSIR 8 TDI (0x02);");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("RunTest 2 5 0", "SIR 16 TDI=0102 TDO=- MASK=-"));
}

TEST_F(TurboTest, ScansOfDifferentRegistersAreOutOfStep)
{
    Device("\tSIR 8 TDI (0x01);");
    Device("\tSDR 8 TDI (0x02);");
    EXPECT_EQ(Run(), SvpRunner::kErrOutOfStep);
    EXPECT_THAT(Errors(), HasSubstr("out of step"));
    // The prefix S covers SIR, SDR and State calls, so neither device's scan went out alone before
    // the error.
    EXPECT_TRUE(port.CallsStartingWith("S").empty());
}

// The second device has no TDO, so its byte in the joined mask is 00. The third gives a TDO
// without a mask, which compares all its bits, hence FF.
TEST_F(TurboTest, AVerifyOfOneDeviceComparesNothingOfTheOthers)
{
    Device("\tSDR_VERIFY 8 TDI (0xA5) TDO (0x5A) MASK (0xFF);");
    Device("\tSDR 8 TDI (0x11);");
    Device("\tSDR_VERIFY 8 TDI (0x00) TDO (0x0F);");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("SDRVerify 24 TDI=A51100 TDO=5A000F MASK=FF00FF"));
}

// Device 1 waits at SYNC and adds FF to the instruction scan and one 0 bit to the data scan. That
// bit moves device 0's values up by one: A5 becomes 14A, 5A becomes B4, and the mask FF becomes
// 1FE, which leaves the bypass bit uncompared. Once both wait at SYNC, their next scans are joined
// again.
TEST_F(TurboTest, ADeviceAtSyncAddsItsBypassUntilEveryDeviceWaits)
{
    Device("\tSIR 8 TDI (0x03);\n\tSDR_VERIFY 8 TDI (0xA5) TDO (0x5A) MASK (0xFF);\n\tSYNC;\n\tSIR 8 TDI (0x04);");
    Device("\tSYNC BYPASS_INFO INSTRUCTION 8 FF DATA 1 0x00;\n\tSIR 8 TDI (0x05);");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("SIR 16 TDI=03FF TDO=- MASK=-",
                                        // 9 bits: device 0's eight, then the bypass bit shifted first.
                                        "SDRVerify 9 TDI=014A TDO=00B4 MASK=01FE", "SIR 16 TDI=0405 TDO=- MASK=-"));
}

// D1 waits with 01 in its instruction register, not the FF of its bypass. A data scan of D0 would
// then not meet the 1-bit register the joined scan counts on, so the run ends with an error.
TEST_F(TurboTest, AnIdleDeviceWhoseIrIsNotBypassIsOutOfStepInADataScan)
{
    Device("\tSIR 8 TDI (0x03);\n\tSDR 8 TDI (0xA5);");
    Device("\tSIR 8 TDI (0x01);\n\tSYNC;\n\tSIR 8 TDI (0x02);");
    EXPECT_EQ(Run(), SvpRunner::kErrOutOfStep);
    EXPECT_THAT(Errors(), HasSubstr("D1 waits without its bypass instruction"));
}

// D1 has no second function, so during fnB it adds FF to the instruction scan and a 0 bit to the
// data scan. 0x33 moved up one bit is 0x66.
TEST_F(TurboTest, ADeviceWhoseFunctionsAreDoneAddsItsBypass)
{
    AddDevice(*chain, "D0",
              Algorithm("function fnA {\n\tSIR 8 TDI (0x01);\n}\nfunction fnB {\n\tSIR 8 TDI (0x02);\n"
                        "\tSDR 8 TDI (0x33);\n}\n",
                        "\"Run\" = { fnA, fnB };"),
              "Run");
    AddDevice(*chain, "D1", Algorithm("function fnA {\n\tSIR 8 TDI (0x01);\n}\n", "\"Run\" = { fnA };"), "Run");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("SIR 16 TDI=0101 TDO=- MASK=-", "SIR 16 TDI=02FF TDO=- MASK=-",
                                        "SDR 9 TDI=0066 TDO=- MASK=-"));
}

// fnA is joined as usual, then fnSeq runs for D0 with D1 in bypass and after that the other way
// round. The place of the bypass bit shows in the data: behind D0 it moves 44 up to 88, in front
// of D1 it leaves 44 as it is.
TEST_F(TurboTest, ASequentialFunctionRunsOnOneDeviceAtATime)
{
    const std::string file = Algorithm("function fnA {\n\tSIR 8 TDI (0x01);\n}\n"
                                       "function fnSeq {\n\tSIR 8 TDI (0x0E);\n\tSDR 8 TDI (0x44);\n}\n",
                                       "\"Run\" = { fnA, fnSeq [SEQUENTIAL] };");
    AddDevice(*chain, "D0", file, "Run");
    AddDevice(*chain, "D1", file, "Run");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("SIR 16 TDI=0101 TDO=- MASK=-", "SIR 16 TDI=0EFF TDO=- MASK=-",
                                        "SDR 9 TDI=0088 TDO=- MASK=-", "SIR 16 TDI=FF0E TDO=- MASK=-",
                                        "SDR 9 TDI=0044 TDO=- MASK=-"));
}

TEST_F(TurboTest, TheWaitsOfTheDevicesAreJoinedIntoTheLongest)
{
    Device("\tRUN_TEST IDLE TCK 3 DELAY 0.001;");
    Device("\tRUN_TEST IDLE TCK 5 DELAY 0.002;");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("RunTest 2 5 0.002"));
}

// What the devices set together is one call for the chain: the larger count,
// the lower frequency, the state they agree on. With the clocks of an SVF of
// revision C the frequency is the cable's, and a wait also says how long.
TEST_F(TurboTest, EachSettingTheDevicesShareIsOneCallForTheChain)
{
    // An empty list of calls is an expectation too: the setting must not reach the port at all.
    struct Case {
        const char* first;
        const char* second;
        bool revC;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"FREQUENCY 2000000 HZ;", "FREQUENCY 1000000 HZ;", false, {"SetFrequency 1e+06"}},
        {"FREQUENCY 2000000 HZ;", "FREQUENCY 1000000 HZ;", true, {}},
        {"LCOUNT 5;", "LCOUNT 7;", false, {"SetLoopCountMax 7"}},
        {"ENDDR IDLE;", "ENDDR IDLE;", false, {"SetENDDR 2"}},
        {"ENDIR DRPAUSE;", "ENDIR DRPAUSE;", false, {"SetENDIR 4"}},
        {"ESDR 8 TDI (0x00);", "ESDR 8 TDI (0x00);", false, {"SDRExclusive 1 TDI=00 TDO=- MASK=-"}},
        {"BDELAY IDLE TCK 4;", "BDELAY IDLE TCK 9;", false, {"SetByteModeLoopDelay 2 9 0"}},
        {"RUN_TEST IDLE TCK 3;",
         "RUN_TEST IDLE TCK 2;",
         true,
         {"WriteLOGComment ! wait 3.00e-06 SEC", "RunTest 2 3 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // A project for each case, so the devices of earlier cases do not join in. Device adds to
        // the member chain, which is why it is pointed here.
        SVPTurboProject one;
        chain = one.AddNewChain();
        Device(std::string("\t") + c.first);
        Device(std::string("\t") + c.second);
        runner.WriteSVF(0, false, c.revC, nullptr, nullptr, false);
        port.svf = c.revC;
        // Cleared after the setup, so only what the run itself does is compared.
        port.calls.clear();
        runner.SetTurboProject(&one);
        ASSERT_EQ(runner.TurboExecute(), 0) << Errors();
        EXPECT_EQ(port.calls, c.calls);
    }
}

// Waits may differ in length but not in state, since the chain can be in only one state at a time.
// The error comes before a call is made.
TEST_F(TurboTest, WaitsInDifferentStatesAreOutOfStep)
{
    Device("\tRUN_TEST IDLE TCK 3;");
    Device("\tRUN_TEST DRPAUSE TCK 3;");
    EXPECT_EQ(Run(), SvpRunner::kErrOutOfStep);
    EXPECT_THAT(Errors(), HasSubstr("waits in different states"));
    EXPECT_TRUE(port.calls.empty());
}

// Both devices ask for the same wait, so it is joined into one call. The port answers
// kCableFailed, the run reports kErrCable, and the scans behind the wait must not go out.
TEST_F(TurboTest, AWaitThatFailsOnTheCableEndsTheRunAtOnce)
{
    struct Case {
        const char* wait;
        const char* call;
    };
    const Case cases[] = {
        {"RUN_TEST IDLE TCK 5", "RunTest 2 5 0"},
        {"LDELAY IDLE TCK 5", "SetLoopDelay 2 5 0"},
        {"BDELAY IDLE TCK 5", "SetByteModeLoopDelay 2 5 0"},
    };
    for (const Case& c : cases) {
        SVPTurboProject one;
        chain = one.AddNewChain();
        Device(std::string("\t") + c.wait + ";\n\tSIR 8 TDI (0x01);");
        Device(std::string("\t") + c.wait + ";\n\tSIR 8 TDI (0x02);");
        port.calls.clear();
        port.delayResult = SvpRunner::kCableFailed;
        runner.SetTurboProject(&one);
        EXPECT_EQ(runner.TurboExecute(), SvpRunner::kErrCable) << c.wait;
        EXPECT_THAT(port.calls, ElementsAre(c.call)) << "nothing after the failed wait";
    }
}

// The IF and the repeat close their own blocks inside the loop, and neither may be taken for the
// end of the loop: SetEndLoop comes only after the verify. The repeat is unrolled into two scans,
// while the loop's body is written once.
TEST_F(TurboTest, ABlockInsideALoopLeavesTheLoopOpenUntilTheLoopBodyEnds)
{
    const std::string body = "\tloop 4 {\n\t\tIF (X == 1) {\n\t\t\tRUN_TEST IDLE TCK 10;\n\t\t}\n"
                             "\t\trepeat 2 {\n\t\t\tSDR 8 TDI (0x11);\n\t\t}\n"
                             "\t\tSDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);\n\t}\n\tSIR 8 TDI (0x07);";
    Device(body, "Run", "int32 X = 1;\n");
    Device(body, "Run", "int32 X = 1;\n");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls,
                ElementsAre("SetBeginLoop 4", "RunTest 2 10 0", "SDR 16 TDI=1111 TDO=- MASK=-",
                            "SDR 16 TDI=1111 TDO=- MASK=-", "SDRVerify 16 TDI=0000 TDO=0000 MASK=0101", "SetEndLoop",
                            "SIR 16 TDI=0707 TDO=- MASK=-"));
}

// Unlike a repeat, a loop is not unrolled: the port gets its count of 3 and one copy of the body
// between the begin and end calls.
TEST_F(TurboTest, ALoopOfEveryDeviceIsWrittenOnceAroundItsBody)
{
    const std::string body =
        "\tloop 3 {\n\t\tRUN_TEST IDLE TCK 10;\n\t\tSDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);\n"
        "\t}\n\tSIR 8 TDI (0x07);";
    Device(body);
    Device(body);
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("SetBeginLoop 3", "RunTest 2 10 0", "SDRVerify 16 TDI=0000 TDO=0000 MASK=0101",
                                        "SetEndLoop", "SIR 16 TDI=0707 TDO=- MASK=-"));
}

// A loop call covers the whole chain, so it needs all devices to enter the loop together. Here the
// second one stands at a plain scan instead.
TEST_F(TurboTest, ALoopOfOneDeviceAloneIsOutOfStep)
{
    Device("\tloop 3 {\n\t\tSDR_VERIFY 8 TDI (0x00) TDO (0x00);\n\t}");
    Device("\tSDR 8 TDI (0x00);");
    EXPECT_EQ(Run(), SvpRunner::kErrOutOfStep);
}

// The repeat of 2 gives two equal scans, and the repeat of 0 leaves no trace: 09 never shows up.
TEST_F(TurboTest, RepeatsAreUnrolledAndACountBelowOneSkipsTheBody)
{
    const std::string body = "\trepeat 2 {\n\t\tSIR 8 TDI (0x01);\n\t}\n\trepeat 0 {\n\t\tSIR 8 TDI (0x09);\n\t}\n"
                             "\tSDR 8 TDI (0x02);";
    Device(body);
    Device(body);
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("SIR 16 TDI=0101 TDO=- MASK=-", "SIR 16 TDI=0101 TDO=- MASK=-",
                                        "SDR 16 TDI=0202 TDO=- MASK=-"));
}

// X belongs to each device's own algorithm. The first takes the IF and sends 01, the second takes
// the ELSE and sends 02, and the two still meet in one scan.
TEST_F(TurboTest, EachDeviceTakesItsOwnBranch)
{
    const std::string body = "\tIF (X == 1) {\n\t\tSIR 8 TDI (0x01);\n\t}\n\tELSE {\n\t\tSIR 8 TDI (0x02);\n\t}";
    Device(body, "Run", "int32 X = 1;\n");
    Device(body, "Run", "int32 X = 2;\n");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("SIR 16 TDI=0102 TDO=- MASK=-"));
}

// The headers are neither added nor compared: of 3 and 1 the later device's 1 reaches the port, in
// a single call.
TEST_F(TurboTest, TheChainHeaderIsTheLastDevicesToSet)
{
    Device("\tHDR 3;\n\tSTATE IDLE;");
    Device("\tHDR 1;\n\tSTATE IDLE;");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ElementsAre("SetHDR 1", "State 2"));
}

// The 8 data bits of the second device shift the first one's cells by 8, so 3:4 becomes 11:12 and
// 7:8 becomes 15:16. The joined scan has 16 + 8 = 24 bits and reaches the port in two calls.
TEST_F(TurboTest, LvdsCellsLieBehindTheDataOfTheDevicesAfterTheirs)
{
    Device("\tLVDS 2 (3:4, 7:8);\n\tSDR 16 TDI (0x0000) DMASK (0xFFFF);");
    Device("\tSDR 8 TDI (0x00) DMASK (0xFF);");
    ASSERT_EQ(Run(), 0) << Errors();
    EXPECT_THAT(port.calls, ::testing::Contains("fnWriteLVDS LVDS 2 (11:12,15:16);"));
    EXPECT_EQ(port.CallsStartingWith("SDRwDMASK 24").size(), 2u);
}

// The second device lacks the operation, yet the first one's scan must not go out either: the
// check covers the chain before the run begins.
TEST_F(TurboTest, ADeviceWithoutAnOperationIsRefusedBeforeTheRun)
{
    Device("\tSIR 8 TDI (0x01);");
    SVPTurboDevice* idle = Device("\tSIR 8 TDI (0x02);");
    idle->SetSelectedOperation(nullptr);
    EXPECT_EQ(Run(), SvpRunner::kErrNoSelectedOperation);
    EXPECT_TRUE(port.calls.empty());
}

TEST_F(TurboTest, ClosingTheMemoryStreamHandsItToTheProject)
{
    SvpPort svp;
    SvpRunner r;
    r.SetSvpPort(&svp);
    ASSERT_EQ(r.Initialize(kProgramDir.c_str()), 0);
    r.InitSvpPort(JTAG_1149_1);
    Device("\tSIR 8 TDI (0x01);");
    Device("\tSIR 8 TDI (0x02);");
    ASSERT_EQ(r.WriteTKE(true, 1024), 0);
    // The project has to be known before the stream is closed below, because closing is what
    // stores the bytes in it.
    r.SetTurboProject(&project);
    ASSERT_EQ(r.TurboExecute(), 0);
    ASSERT_EQ(r.WriteTKE(false, 0), 0);
    ASSERT_NE(project.GetTKEByteStream(), nullptr);
    svptest::Bytes stream;
    for (unsigned i = 0; i < project.GetTKEByteStream()->GetTotalSize(); ++i)
        stream.push_back(project.GetTKEByteStream()->ReadData(static_cast<int>(i)));
    EXPECT_THAT(svptest::DecodeTkeMemory(stream), ElementsAre("HEADER size 1024", "SIR 16 TDI(0102)", "END"));
}

// ---- chains of the simulated board ----

// The authored algorithm with the chain's header and trailer for the device
// at `position` of `count` devices with 8-bit IRs (0 of 0: none, the form a
// turbo run takes: the joined scans cover the chain).
std::string ChainAlgorithm(const ProgramDir& program, int position, int count)
{
    std::string text = ReadFile(SimFuseAlgorithm());
    // The digits are binary: 3 bits of 0 give "3", a tab and "TDI (#000)". A length of 0 has no
    // TDI part.
    const auto pattern = [](int bits, char digit) {
        return bits > 0 ? std::to_string(bits) + "\tTDI (#" + std::string(static_cast<std::size_t>(bits), digit) + ")"
                        : std::string("0");
    };
    // The devices nearer TDI get the trailer, those nearer TDO the header.
    const int before = position;
    // For position 1 of 4 there is one device before and two after. That makes a 2-bit HDR, a
    // 16-bit HIR, a 1-bit TDR and an 8-bit TIR, the instruction parts all ones for bypass.
    const int after = count > 0 ? count - 1 - position : 0;
    const std::pair<const char*, std::string> lines[] = {
        {"HDR", pattern(after, '0')},
        {"HIR", pattern(8 * after, '1')},
        {"TDR", pattern(before, '0')},
        {"TIR", pattern(8 * before, '1')},
    };
    // Replaces each of the four statements from its name up to the next semicolon. The tabs around
    // the name keep other text that holds these letters unchanged.
    for (const auto& [name, value] : lines)
        text = std::regex_replace(text, std::regex(std::string("\t") + name + "\t[^;]*;"),
                                  std::string("\t") + name + "\t" + value + ";");
    const std::string file =
        program.dir.File("chain_" + std::to_string(position) + "_of_" + std::to_string(count) + ".svp");
    WriteFile(file, text);
    return file;
}

// Fuse rows of its own for each device.
std::unique_ptr<SvpData> RowsOfDevice(int device)
{
    std::vector<std::string> rows;
    for (const std::string& row : svptest::FuseRows()) {
        char text[9];
        // Multiplying by 0x11111111 repeats the device number in each hex digit, so device 0 keeps
        // the common rows and device 3 flips them with 33333333. With equal rows, data that landed
        // in the wrong device would go unnoticed. The buffer holds 8 digits and the closing zero.
        std::snprintf(text, sizeof text, "%08lX", std::stoul(row, nullptr, 16) ^ (0x11111111ul * device));
        rows.push_back(text);
    }
    auto data = std::make_unique<SvpData>();
    AddField(*data, "FuseArray_TDI", 32, rows);
    return data;
}

// Reads the rows back out of the data field, so the text has the same form as the board's dump.
// Rows are counted from 1.
std::vector<std::string> RowTexts(int device)
{
    const auto data = RowsOfDevice(device);
    SVFDataField* field = data->GetDataField("FuseArray_TDI");
    std::vector<std::string> rows;
    for (int r = 1; r <= field->GetRowCount(); ++r)
        rows.push_back(Hex(field->GetRow(r)));
    return rows;
}

std::string ChainBoard(int devices)
{
    nlohmann::json board = nlohmann::json::parse(ReadFile(TARKON_SOURCE_DIR "/sim/boards/fuse_chain8.json"));
    // Keeps the first devices of the board file and drops the rest, so the number asked for must
    // not exceed what the file lists.
    board["devices"].erase(board["devices"].begin() + devices, board["devices"].end());
    return board.dump();
}

// What programming leaves in a device.
nlohmann::json Programmed(const nlohmann::json& device)
{
    // Only these keys are compared, so other differences between two dumps do not count. A key
    // that is renamed in the dump must be renamed here, since reading a missing key of a const
    // object is undefined.
    nlohmann::json out;
    for (const char* key : {"name", "fuseRows", "address", "secured", "programmingMode", "busy"})
        out[key] = device[key];
    for (const char* key : {"erases", "programs", "programsLost", "reads"})
        out[key] = device["counters"][key];
    return out;
}

// Runs on the simulated board; the parameter is the number of devices. Turbo makes the stream or
// drives the board, Play plays a stream, and Devices takes the picture of the board that the tests
// compare.
class TurboChainTest : public SimBoardTest, public ::testing::WithParamInterface<int> {
protected:
    std::vector<nlohmann::json> Devices() const
    {
        std::vector<nlohmann::json> out;
        const nlohmann::json state = nlohmann::json::parse(board->DumpState());
        for (const auto& d : state["devices"])
            out.push_back(Programmed(d));
        return out;
    }

    void BuildProject(SVPTurboProject& project, int count, const std::vector<const char*>& operations)
    {
        SVPTurboChain* chain = project.AddNewChain();
        // Position 0 of 0 gives no header or trailer: the joined scans already hold the bits of
        // each device, and a padding on top would lengthen the chain. The operations list needs at
        // least one entry per device.
        const std::string algorithm = ChainAlgorithm(*program, 0, 0);
        for (int i = 0; i < count; ++i) {
            auto rows = RowsOfDevice(i);
            AddDevice(*chain, "F" + std::to_string(i + 1), algorithm, operations[static_cast<std::size_t>(i)],
                      rows.get());
        }
    }

    // The turbo download: the joined stream into memory, or live.
    RunResult Turbo(SVPTurboProject& project, bool memory)
    {
        RunResult result;
        SvpPort port;
        SvpRunner runner;
        runner.SetSvpPort(&port);
        result.rc = runner.Initialize(program->dir.Path().c_str());
        runner.InitSvpPort(JTAG_1149_1);
        // The stream is opened before InitState and closed after WrapState, so the moves at both
        // ends of the run fall within it.
        if (memory && result.rc >= 0)
            result.rc = runner.WriteTKE(true, 100000);
        port.InitState(STATE_UNDEFINED);
        runner.SetTurboProject(&project);
        if (result.rc >= 0)
            result.rc = runner.TurboExecute();
        port.WrapState(STATE_UNDEFINED);
        // The stream is closed even after a failed run. A failure to close counts only when
        // nothing failed earlier, so the first error code survives.
        if (memory && runner.WriteTKE(false, 0) != 0 && result.rc >= 0)
            result.rc = kSvpFailed;
        ErrorHandler* errors = runner.GetErrorHandler();
        for (int i = 0; errors != nullptr && i < errors->GetNumberOfErrorOccured(); ++i)
            result.allErrors += errors->GetErrorOccured(i);
        return result;
    }

    PlayResult Play(SVPTurboProject& project)
    {
        svptest::Bytes stream;
        // Filled only by a Turbo call with memory set. Without a stream the decoder gets no bytes.
        const BByteBuffer* tke = project.GetTKEByteStream();
        for (unsigned i = 0; tke != nullptr && i < tke->GetTotalSize(); ++i)
            stream.push_back(tke->ReadData(static_cast<int>(i)));
        // A port of its own on which no stream is opened, so its calls reach the board. It goes
        // through the same InitState and WrapState as a live run.
        SvpPort player;
        player.InitInterface(JTAG_1149_1);
        player.InitState(STATE_UNDEFINED);
        const PlayResult played = PlayTkeListing(svptest::DecodeTkeMemory(stream), player);
        player.WrapState(STATE_UNDEFINED);
        return played;
    }
};

TEST_P(TurboChainTest, TheJoinedStreamLeavesEveryDeviceAsSequentialProgrammingDoes)
{
    const int count = GetParam();
    // First the reference: each device is programmed alone, with headers and trailers for its
    // place in the chain.
    UseBoard(ChainBoard(count));
    for (int i = 0; i < count; ++i) {
        const RunResult r =
            RunAlgorithm(*program, ChainAlgorithm(*program, i, count), "Erase,Program,Verify", RowsOfDevice(i));
        ASSERT_EQ(r.rc, 0) << "device " << i << r.allErrors;
    }
    const std::vector<nlohmann::json> sequential = Devices();
    // Checks the reference against the wanted rows, otherwise two equally wrong results would
    // compare as equal.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(sequential[static_cast<std::size_t>(i)]["fuseRows"], nlohmann::json(RowTexts(i)));

    // A fresh board, so the counters and fuses start from the same point as in the sequential run.
    UseBoard(ChainBoard(count));
    SVPTurboProject project;
    BuildProject(project, count, std::vector<const char*>(static_cast<std::size_t>(count), "Erase,Program,Verify"));
    const RunResult turbo = Turbo(project, true);
    ASSERT_EQ(turbo.rc, 0) << turbo.allErrors;
    // The fuses still read as erased here, which shows that the later match comes from playing the
    // stream and not from making it.
    EXPECT_EQ(Devices()[0]["fuseRows"], nlohmann::json(std::vector<std::string>(8, "FFFFFFFF")))
        << "writing the stream drives nothing";
    const PlayResult played = Play(project);
    ASSERT_EQ(played.rc, 0) << played.failure;
    EXPECT_EQ(Devices(), sequential);

    UseBoard(ChainBoard(count));
    // BuildProject adds a chain with each call, so the live run needs a project of its own.
    SVPTurboProject live;
    BuildProject(live, count, std::vector<const char*>(static_cast<std::size_t>(count), "Erase,Program,Verify"));
    const RunResult direct = Turbo(live, false);
    ASSERT_EQ(direct.rc, 0) << direct.allErrors;
    EXPECT_EQ(Devices(), sequential);
}

INSTANTIATE_TEST_SUITE_P(Chains, TurboChainTest, ::testing::Values(2, 4, 8));

// A plain TEST_F has no parameter, so the chain length is written out here and GetParam must not
// be called.
TEST_F(TurboChainTest, DevicesOfDifferentOperationsAreHeldAndBypassed)
{
    UseBoard(ChainBoard(2));
    RunResult r = RunAlgorithm(*program, ChainAlgorithm(*program, 0, 2), "Erase,Program,Verify", RowsOfDevice(0));
    ASSERT_EQ(r.rc, 0) << r.allErrors;
    r = RunAlgorithm(*program, ChainAlgorithm(*program, 1, 2), "Display ID", RowsOfDevice(1));
    ASSERT_EQ(r.rc, 0) << r.allErrors;
    const std::vector<nlohmann::json> sequential = Devices();

    UseBoard(ChainBoard(2));
    SVPTurboProject project;
    // The second device only reads its ID while the first is erased and programmed. Its counters
    // are compared as well, so an erase or program meant for its neighbour would show.
    BuildProject(project, 2, {"Erase,Program,Verify", "Display ID"});
    const RunResult turbo = Turbo(project, true);
    ASSERT_EQ(turbo.rc, 0) << turbo.allErrors;
    const PlayResult played = Play(project);
    ASSERT_EQ(played.rc, 0) << played.failure;
    EXPECT_EQ(Devices(), sequential);
}

TEST_F(TurboChainTest, AVerifyOfTheJoinedStreamFailsOnADeviceWhoseFusesDiffer)
{
    UseBoard(ChainBoard(4));
    SVPTurboProject project;
    BuildProject(project, 4, std::vector<const char*>(4, "Erase,Program,Verify"));
    ASSERT_EQ(Turbo(project, true).rc, 0);
    // The fault is set after the stream is made, so the stream itself is in order and the mismatch
    // appears only when it is played.
    board->Chain().Device(2).SetReadbackFault(true);
    const PlayResult played = Play(project);
    EXPECT_EQ(played.rc, kSvpFailed);
    // 128 bits are 4 devices of 32 bits, with 32 zero digits driven. The text names the joined
    // scan that failed, not the device.
    EXPECT_THAT(played.failure, ::testing::StartsWith("SDR 128 TDI(00000000000000000000000000000000) TDO("));
}

} // namespace
} // namespace runnertest
