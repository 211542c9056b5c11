// Chains of the simulated IEEE 1532 CPLD programmed live on the "SIM" cable,
// checked by what the board holds afterwards.

#include "ieee1532/BsIscData.h"
#include "ieee1532/ScanUnit.h"
#include "ieee1532/tests/LiveTestUtil.h"

namespace {

using namespace bstest;

const std::string kData = Board("cpld1532_program.isc");
const std::vector<std::string> kRows = {"12345678", "9ABCDEF0", "0F0F0F0F", "F0F0F0F0",
                                        "DEADBEEF", "00000000", "FFFFFFFF", "A5A5A5A5"};
const std::vector<std::string> kErased(8, "FFFFFFFF");

class LiveProgram : public LiveTest {
protected:
    // A chain of `cplds` CPLDs for the action; a pass-through device after the first when `nop`.
    IscChain Chain(int cplds, int action, bool nop = false, const std::string& data = kData)
    {
        IscChain chain;
        for (int i = 0; i < cplds; ++i) {
            IscDeviceInfo d = Cpld(action, data);
            chain.PasteDevice(chain.GetDeviceCount(), &d);
            if (i == 0 && nop) {
                IscDeviceInfo n = Bypass(4);
                chain.PasteDevice(chain.GetDeviceCount(), &n);
            }
        }
        return chain;
    }
    int Program(const IscChain& chain, int context = 0)
    {
        std::filesystem::remove(Path("run.log"));
        return ProgramChain(context, &chain, Path("run.log").c_str(), false);
    }
    std::vector<std::string> Log() const { return Lines(Path("run.log")); }
    std::vector<std::string> Rows(int device) const
    {
        std::vector<std::string> rows;
        const nlohmann::json state = State();
        for (const auto& r : state["devices"][static_cast<size_t>(device)]["fuseRows"])
            rows.push_back(r.get<std::string>());
        return rows;
    }
};

struct ChainCase {
    const char* board;
    int cplds;
    bool nop;
    bool concurrent;
};

class LiveChains : public LiveProgram, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(LiveChains, EraseProgramAndVerifyLeaveTheDataInEveryDevice)
{
    const ChainCase& c = GetParam();
    UseBoard(c.board);
    IscChain chain = Chain(c.cplds, kProgram, c.nop);
    if (c.concurrent)
        chain.SetConcurrentProcessing();
    const int handle = Program(chain);
    EXPECT_GT(handle, 0) << ReadFile(Path("run.log"));
    const nlohmann::json state = State();
    for (size_t i = 0; i < state["devices"].size(); ++i) {
        if (c.nop && i == 1)
            continue;
        EXPECT_EQ(Rows(static_cast<int>(i)), kRows) << "device " << i;
        EXPECT_EQ(state["devices"][i]["counters"]["programsLost"], 0) << "device " << i;
        EXPECT_FALSE(state["devices"][i]["programmingMode"].get<bool>());
    }
    // The verify flow's data CRC, handed to each CPLD of the chain.
    for (int i = 0; i < chain.GetDeviceCount(); ++i)
        EXPECT_EQ(chain.GetDevice(i)->GetReturnDataCRC(), (c.nop && i == 1) ? 0u : 0x6548C751u) << i;
    EXPECT_TRUE(HasLine(Log(), "Info: chip 0 (SIM_CPLD32): data CRC = 0x6548c751"));

    // Erase, then verify fails at the first row.
    IscChain erase = Chain(c.cplds, kErase, c.nop);
    EXPECT_GT(Program(erase, handle), 0);
    const size_t devices = State()["devices"].size();
    for (size_t i = 0; i < devices; ++i) {
        if (!(c.nop && i == 1)) {
            EXPECT_EQ(Rows(static_cast<int>(i)), kErased);
        }
    }
    IscChain verify = Chain(c.cplds, kVerify, c.nop);
    EXPECT_EQ(Program(verify, handle), kScanUnitRunErrors);
    EXPECT_TRUE(HasLine(Log(), "Error: jtag exporter: unmatched capture"));
    Release(handle);
}

INSTANTIATE_TEST_SUITE_P(Boards, LiveChains,
                         ::testing::Values(ChainCase{"cpld1532.json", 1, false, false},
                                           ChainCase{"cpld1532.json", 1, false, true},
                                           ChainCase{"cpld1532_chain2.json", 2, true, true},
                                           ChainCase{"cpld1532_chain2.json", 2, true, false},
                                           ChainCase{"cpld1532_chain8.json", 8, false, true},
                                           ChainCase{"cpld1532_chain8.json", 8, false, false}),
                         [](const auto& info) {
                             return std::to_string(info.param.cplds) + (info.param.nop ? "WithPassThrough" : "") +
                                    (info.param.concurrent ? "Concurrent" : "Sequential");
                         });

TEST_F(LiveProgram, ReadingBackWritesTheDataIntoTheOutputFile)
{
    UseBoard("cpld1532_chain2.json");
    IscChain program = Chain(2, kProgram, true);
    program.SetConcurrentProcessing();
    ASSERT_GT(Program(program), 0);
    IscChain read;
    IscDeviceInfo first = Cpld(kRead, "", Path("read0.isc"));
    IscDeviceInfo nop = Bypass(4);
    IscDeviceInfo second = Cpld(kRead, "", Path("read2.isc"));
    read.PasteDevice(0, &first);
    read.PasteDevice(1, &nop);
    read.PasteDevice(2, &second);
    read.SetConcurrentProcessing(); // the read procedure is proprietary: each device alone
    EXPECT_GT(Program(read), 0) << ReadFile(Path("run.log"));
    for (const char* name : {"read0.isc", "read2.isc"}) {
        const auto out = ParseIscDataFile(Path(name), true);
        ASSERT_TRUE(out) << name;
        EXPECT_NO_THROW(out->CheckEntity("SIM_CPLD32"));
        const BsIscRowGroup& rows = out->FindBlock("array").GetGroup(kIscRepeat);
        std::vector<std::string> texts;
        for (int i = 0; i < rows.GetCount(); ++i)
            texts.push_back(rows.GetAt(i)->GetText());
        EXPECT_EQ(texts, kRows) << name;
    }
    EXPECT_TRUE(HasLine(Log(), "Info: " + Path("read2.isc") + ": exported as ISC DATA file"));
}

TEST_F(LiveProgram, AnOutputFileThatCannotBeOpenedCostsOnlyItsOwnDevice)
{
    UseBoard("cpld1532_chain2.json");
    const std::string blocked = Path("missing/read0.isc");
    IscChain read;
    IscDeviceInfo first = Cpld(kRead, "", blocked);
    IscDeviceInfo second = Cpld(kRead, "", Path("read1.isc"));
    read.PasteDevice(0, &first);
    read.PasteDevice(1, &second);
    read.SetConcurrentProcessing();
    EXPECT_EQ(Program(read), kScanUnitExportErrors);
    const std::vector<std::string> log = Log();
    EXPECT_TRUE(HasLine(log, "Error: " + blocked + ": cannot open for writing"));
    EXPECT_TRUE(HasLine(log, "Info: " + Path("read1.isc") + ": exported as ISC DATA file"));
    EXPECT_TRUE(ParseIscDataFile(Path("read1.isc"), true));
    EXPECT_FALSE(std::filesystem::exists(blocked));
}

TEST_F(LiveProgram, AReadBackFaultIsAnUnmatchedCaptureAndFailsTheCall)
{
    UseBoard("cpld1532_chain8.json");
    board->Chain().Device(2).SetReadbackFault(true);
    board->Chain().Device(5).SetReadbackFault(true);
    IscChain chain = Chain(8, kProgram);
    chain.SetConcurrentProcessing();
    EXPECT_EQ(Program(chain), kScanUnitRunErrors);
    std::vector<std::string> log = Log();
    EXPECT_TRUE(HasLine(log, "Error: jtag exporter: device number = 2"));
    EXPECT_FALSE(HasLine(log, "Error: jtag exporter: device number = 5")); // the run stopped at the first
    EXPECT_TRUE(HasLine(log, "Error: jtag exporter: flow = FLOW_VERIFY"));
    EXPECT_TRUE(HasLine(log, "Error: jtag exporter: data = array"));
    EXPECT_TRUE(HasLine(log, "Error: jtag exporter: expected = 12345678"));
    EXPECT_TRUE(HasLine(log, "Error: jtag exporter: captured = 12345679"));
    EXPECT_EQ(Rows(7), kRows); // the state that failed was the first verified row
    EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle); // closed on the error

    // With errors ignored the run goes on; every faulty device is reported.
    chain.SetIgnoreError(true);
    EXPECT_EQ(Program(chain), kScanUnitRunErrors);
    log = Log();
    EXPECT_TRUE(HasLine(log, "Error: jtag exporter: device number = 2"));
    EXPECT_TRUE(HasLine(log, "Error: jtag exporter: device number = 5"));
}

TEST_F(LiveProgram, ADataCrcThatDiffersFromTheFileFailsTheCall)
{
    UseBoard("cpld1532.json");
    const std::string data =
        Write("crc.isc", ReplaceFirst(ReplaceFirst(ReadFile(kData), "6548C751", "0048C751"), "A22F\n", "0000\n"));
    IscChain chain = Chain(1, kProgram, false, data);
    EXPECT_EQ(Program(chain), kScanUnitRunErrors);
    const std::vector<std::string> log = Log();
    EXPECT_TRUE(HasLine(log, "Warning: chip 0 (SIM_CPLD32): mismatch data CRC in flow: FLOW_VERIFY(array)"));
    EXPECT_TRUE(HasLine(log, "Warning: chip 0 (SIM_CPLD32): data CRC in data file = 0x0048c751"));
    EXPECT_TRUE(HasLine(log, "Warning: chip 0 (SIM_CPLD32): data CRC calculated = 0x6548c751"));
    EXPECT_EQ(Rows(0), kRows);
}

TEST_F(LiveProgram, UnprocessedDataPausesTheRunWhichThenGoesOn)
{
    UseBoard("cpld1532.json");
    const std::string data =
        Write("unprocessed.isc",
              ReplaceFirst(ReplaceFirst(ReadFile(kData), "data array", "unprocessed data array"), "A22F\n", "0000\n"));
    IscChain chain = Chain(1, kProgram, false, data);
    EXPECT_GT(Program(chain), 0) << ReadFile(Path("run.log"));
    EXPECT_EQ(Rows(0), kRows);
}

TEST_F(LiveProgram, OptionalProceduresRunWhenChosen)
{
    UseBoard("cpld1532.json");
    IscChain chain = Chain(1, kProgram);
    IscDeviceInfo* d = chain.GetDevice(0);
    d->SetISCOutputDataFilename(Path("usercode.isc").c_str());
    d->GetAction(kProgram)->SetExecute(4, true);  // proc_program_usercode
    d->GetAction(kProgram)->SetExecute(1, false); // no erase
    const std::string data = Write(
        "on.isc", ReplaceFirst(ReplaceFirst(ReadFile(kData), "PROGRAM optional", "PROGRAM on"), "A22F\n", "0000\n"));
    d->SetISCDataFilename(data.c_str());
    EXPECT_GT(Program(chain), 0) << ReadFile(Path("run.log"));
    EXPECT_EQ(State()["devices"][0]["usercode"], "0xCAFE0042");
    EXPECT_EQ(State()["devices"][0]["counters"]["erases"], 0);
    // The usercode row went out as output data too ("?!").
    const auto out = ParseIscDataFile(Path("usercode.isc"), true);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->FindBlock("USERCODE").GetGroup(kIscInitialize).GetAt(0)->GetText(), "CAFE0042");
}

TEST_F(LiveProgram, APassThroughDeviceInAnyCaseIsNeitherReadNorSelected)
{
    UseBoard("cpld1532_chain2.json");
    IscChain chain = Chain(2, kProgram, true);
    IscDeviceInfo* nop = chain.GetDevice(1);
    nop->SetDeviceName("jtag-Nop");
    // Files, an action and a USERCODE that would fail the run if they were taken.
    nop->SetBSDLFilename(Path("absent.bsd").c_str());
    nop->SetISCDataFilename(Path("absent.isc").c_str());
    nop->SetSelectedAction(kProgram);
    nop->SetUsercodeData(0x12345678u);
    EXPECT_GT(Program(chain), 0) << ReadFile(Path("run.log"));
    EXPECT_EQ(Rows(0), kRows);
    EXPECT_EQ(Rows(2), kRows);
    EXPECT_FALSE(HasLineContaining(Log(), "absent"));
    EXPECT_EQ(nop->GetReturnDataCRC(), 0u);
}

TEST_F(LiveProgram, OnlyTheSelectedDeviceRunsInASequentialDownload)
{
    UseBoard("cpld1532_chain8.json");
    IscChain chain = Chain(8, kProgram);
    chain.SetSelectedDevicePos(6);
    EXPECT_GT(Program(chain), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Rows(i), i == 6 ? kRows : kErased) << i;
}

TEST_F(LiveProgram, EntryResultsOfProgramChain)
{
    UseBoard("cpld1532.json");
    IscChain empty;
    EXPECT_EQ(Program(empty), kScanUnitCannotRead);
    EXPECT_TRUE(HasLine(Log(), "Error: No device in chain"));
    IscChain chain = Chain(1, kErase);
    EXPECT_EQ(Program(chain, 42), kScanUnitSemantic);
    EXPECT_TRUE(HasLine(Log(), "Error: illegal handle"));
    const int handle = Program(chain);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(Program(chain, handle), handle);
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 3u);
    size_t compile = log.size(), processing = log.size(), overall = log.size();
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind("Info: Compilation and preprocessing takes ", 0) == 0)
            compile = i;
        if (log[i].rfind("Info: Processing takes ", 0) == 0)
            processing = i;
        if (log[i].rfind("Info: Overall ", 0) == 0)
            overall = i;
    }
    EXPECT_LT(compile, processing);
    EXPECT_LT(processing, overall);
    EXPECT_LT(overall, log.size());
    // A failing call with a new handle leaves no context behind.
    IscChain bad = Chain(1, kProgram, false, Path("absent.isc"));
    EXPECT_EQ(Program(bad), kScanUnitRunErrors);
    EXPECT_TRUE(HasLine(Log(), "Error: " + Path("absent.isc") + ": not accessible"));
    EXPECT_EQ(Program(chain, handle + 1), kScanUnitSemantic);
    // A failing call on a handle keeps the handle with its new scheduler.
    EXPECT_EQ(Program(bad, handle), kScanUnitRunErrors);
    EXPECT_EQ(Program(chain, handle), handle);

    // A BSDL file that the grammar stops with only the BYPASS-only warning
    // cannot be compiled for programming.
    const std::string text = ReadFile(Board("cpld1532.bsd"));
    std::string bypassOnly = text.substr(0, text.find("attribute ISC_PIN_BEHAVIOR")) + "end SIM_CPLD32;\n";
    bypassOnly = ReplaceFirst(bypassOnly, "attribute BOUNDARY_LENGTH", "attribute BOUNDARY_LENGTH BOUNDARY");
    IscDeviceInfo stopped = Cpld(kErase);
    stopped.SetBSDLFilename(Write("bypass_only.bsd", bypassOnly).c_str());
    IscChain stoppedChain;
    stoppedChain.PasteDevice(0, &stopped);
    EXPECT_EQ(Program(stoppedChain), kScanUnitRuntimeError);
    EXPECT_TRUE(HasLine(Log(), "Error: runtime exception: wrong compiling error message"));
    Release(handle);
    EXPECT_EQ(Program(chain, handle), kScanUnitSemantic);
}

} // namespace
