// The algorithm processor: the interpreter's own cost per instruction and
// per SDR of 1 to 4 kbit (over an execution interface that does nothing),
// which must stay far below the shift time of a 1 kbit row at 6 MHz
// (about 170 us); SVF and STAPL generation for a device of 20 Mbit; turbo
// steps and joined bits per second for chains of 2, 4 and 8 devices.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/RunnerPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "algorithm/runner/TurboProject.h"
#include "fusedata/SvpData.h"

namespace {

namespace fs = std::filesystem;
using svprunner::Header;
using svprunner::PortScan;

// An execution interface that does nothing: what is left is the interpreter.
class NullPort final : public svprunner::RunnerPort {
public:
    // Calls that return int answer 0, the value the benchmarks here take as success, so a run goes
    // through its whole algorithm without an error from the port.
    int InitInterface(eInterfaceProtocols) override { return 0; }
    int SetPin(ePinName, eSignal, bool) override { return 0; }
    void SetSVFFilename(const char*) override {}
    void SetSVFNowhere() override {}
    int WriteSVF(int, bool) override { return 0; }
    void SetTKEFilename(const char*) override {}
    int WriteTKE(int, int, const char*, bool, bool, bool) override { return 0; }
    int SetTKEBuffer(int) override { return 0; }
    BByteBuffer* GetTKEBuffer() override { return nullptr; }
    int GetTKEBufferIndex() override { return 0; }
    void SetAlgoFilename(const char*) override {}
    void SetDataFilename(const char*) override {}
    int WriteSlimTKE(int, const char*, bool) override { return 0; }
    int WriteSSPITKE(int, const char*, bool, bool, const unsigned char*) override { return 0; }
    int WriteI2CTKE(int, const char*, bool, bool, const char*) override { return 0; }
    // The IsWrite queries answer false whatever was set before, so the port reports no SVF, TKE or
    // STAPL output as active.
    bool IsWriteSVF() override { return false; }
    bool IsWriteTKE() override { return false; }
    bool IsWriteSlimTKE() override { return false; }
    bool IsWriteSSPITKE() override { return false; }
    bool IsWriteI2CTKE() override { return false; }
    bool IsTKEExecuteRepeat() override { return false; }
    void SetOperationName(const char*) override {}
    const char* GetOperationName() override { return ""; }
    void WriteSVFComment(const char*) override {}
    void WriteSVFCommentwithQuote(const char*) override {}
    void WriteLOGComment(const char*) override {}
    void WriteMessageComment(const char*) override {}
    void EnableWriteData(int, bool) override {}
    void SetSDRVerifywCMASK(bool) override {}
    void EnableWriteSlimTKE(bool) override {}
    void EnableWriteSSPITKE(bool) override {}
    void EnableWriteI2CTKE(bool) override {}
    int Scan(PortScan, int, BByteBuffer*, BByteBuffer*, BByteBuffer*, const char*, const char*, int) override
    {
        return 0;
    }
    int SDRwDMASK(int, BByteBuffer*, BByteBuffer*, BByteBuffer*) override { return 0; }
    int SetHeader(Header, int, BByteBuffer*) override { return 0; }
    int GetHeader(Header) override { return 0; }
    int SetEndState(bool, eStates) override { return 0; }
    // The answer is fixed: a state passed to SetEndState is not kept, and IDLE comes back for
    // either value of the flag.
    eStates GetEndState(bool) override { return IDLE; }
    int State(eStates) override { return 0; }
    int RunTest(eStates, int, float) override { return 0; }
    int SetLoopDelay(eStates, int, float) override { return 0; }
    int SetByteModeLoopDelay(eStates, int, float) override { return 0; }
    int SetFrequency(float) override { return 0; }
    int SetLoopCountMax(int) override { return 0; }
    int SetBeginLoop(int) override { return 0; }
    int SetEndLoop() override { return 0; }
    int WriteBeginRepeatToken(int) override { return 0; }
    int WriteEndRepeatToken() override { return 0; }
    int SetI2CStart() override { return 0; }
    int SetI2CReStart() override { return 0; }
    int SetI2CStop() override { return 0; }
    void SetSTAPLFilename(const char*) override {}
    int WriteSTAPL(int) override { return 0; }
    int WriteSTAPLData(const char*) override { return 0; }
    int WriteSTAPLComment(const char*, bool) override { return 0; }
    int WriteSTAPLCRC() override { return 0; }
    void setSTAPLMaskValue(const char*) override {}
    int SetSTAPLFuseOutputType(bool, const char*) override { return 0; }
    // This method returns a reference, so unlike its neighbours it needs a real object behind it.
    // That is why m_flags exists, and the reference is valid as long as the port lives.
    svpport::StaplFlags& StaplFlags() override { return m_flags; }
    bool IsWriteSTAPL() override { return false; }
    void fnWriteLVDS(const char*) override {}

private:
    svpport::StaplFlags m_flags;
};

// A directory named after the process id, so two bench processes running at once do not overwrite
// each other's files. Objects in the same process share that directory: destroying one removes the
// files of any other still alive, so each benchmark holds just one.
class TempFiles {
public:
    TempFiles() : m_dir(fs::temp_directory_path() / ("bench_svprunner_" + std::to_string(::getpid())))
    {
        fs::create_directories(m_dir);
    }
    ~TempFiles()
    {
        // The error_code form of remove_all reports a failure through ec instead of throwing,
        // since an exception leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string File(const std::string& name) const { return (m_dir / name).string(); }

private:
    fs::path m_dir;
};

// An algorithm whose operation "Run" executes the body.
std::string WriteAlgorithm(const TempFiles& files, const std::string& body)
{
    const std::string path = files.File("bench.svp");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a runner opens it. The body lands inside a CDATA section and may hold < or &, but not
    // the sequence that closes the section. A second call with the same files object overwrites
    // bench.svp.
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<!DOCTYPE SVF_Plus SYSTEM \"SVF_Plus.dtd\">\n<SVF_Plus>"
                           "<Operation_List>\"Run\" = { fnMain };</Operation_List><Script><![CDATA[\n"
                           "function fnMain {\n"
                        << body << "\n}\n]]></Script></SVF_Plus>\n";
    return path;
}

// rows rows of bits bits, with varying bytes.
std::unique_ptr<SvpData> FuseRows(int rows, int bits)
{
    auto data = std::make_unique<SvpData>();
    SVFDataField* field = data->AddDataField();
    field->SetFieldName("FuseArray_TDI");
    // Rounds up to whole bytes: 1,024 bits give 128, and 1,025 would give 129.
    const int bytes = (bits + 7) / 8;
    for (int r = 0; r < rows; ++r) {
        BByteBuffer* row = field->AddRow(bits);
        // A row may span several blocks. WriteData returning false means the current block did not
        // take the byte, so a new block is allocated, the same byte is written there, and last
        // moves on to it. Without that second write, a byte would be lost at each block boundary.
        BByteBuffer* last = row;
        for (int i = 0; i < bytes; ++i) {
            // The cast keeps the low eight bits. Row 1, byte 2 gives 31 + 14 = 45; row 10, byte 0
            // gives 310, stored as 54. Neighbouring rows and bytes therefore differ, and the data
            // is the same in every run.
            const auto v = static_cast<unsigned char>(r * 31 + i * 7);
            if (!last->WriteData(v))
                (last = last->AllocateNewBlock())->WriteData(v);
        }
    }
    return data;
}

// The runner holds a pointer to the port. Members are destroyed in reverse order, so declaring the
// port first keeps it alive until the runner is gone.
struct Prepared {
    NullPort port;
    SvpRunner runner;
};

// Connects the port first, then initializes the runner and loads the algorithm; a negative result
// from either marks the benchmark as skipped. On false the caller must return without entering its
// timing loop. The fuse data is passed as a raw pointer and stays owned by the caller, who must
// keep it through the runs; null suits an algorithm that uses none.
bool Prepare(Prepared& p, const std::string& algorithm, SvpData* data, benchmark::State& state)
{
    p.runner.SetRunnerPort(&p.port);
    if (p.runner.Initialize(TARKON_BIN_DIR) < 0 || p.runner.LoadSVPFile(algorithm.c_str()) < 0) {
        state.SkipWithError("the algorithm does not load");
        return false;
    }
    if (data != nullptr)
        p.runner.SetExternalSVPData(data);
    return true;
}

// Must equal the repeat count written as text in the two algorithms below. The counters divide by
// this constant and not by a count taken from the run, so changing one alone gives wrong figures.
constexpr int kPasses = 10000;

// One iteration: a repeat of 10,000 simple instructions.
void BM_InstructionOverhead(benchmark::State& state)
{
    TempFiles files;
    Prepared p;
    if (!Prepare(p, WriteAlgorithm(files, "repeat 10000 {\n RUN_TEST IDLE TCK 3;\n}"), nullptr, state))
        return;
    // Writing and loading the algorithm are done by now, so the loop times Execute alone. The
    // counter multiplies kPasses by the iterations, divides by the time and inverts: 10 iterations
    // in 0.5 s are 100,000 instructions, or 5 us each.
    for (auto _ : state)
        if (p.runner.Execute("Run") != 0)
            state.SkipWithError("the run failed");
    // Seconds per instruction.
    state.counters["per_instruction"] =
        benchmark::Counter(kPasses, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstructionOverhead)->Unit(benchmark::kMillisecond);

// One iteration: a repeat of 10,000 SDRs of range(0) bits, each row taken
// from the fuse data, as a programming loop does.
void BM_SdrOverhead(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    TempFiles files;
    Prepared p;
    // One row for each pass of the repeat. At 4,096 bits this is 10,000 rows of 512 bytes, about 5
    // MB, built before the timing starts. The algorithm sets the row back to 1 at its start, so
    // each Execute begins with the same data.
    auto data = FuseRows(kPasses, bits);
    const std::string body =
        "FuseArray_TDI.row = 1;\nrepeat 10000 {\n SDR " + std::to_string(bits) + " TDI (FuseArray_TDI);\n}";
    if (!Prepare(p, WriteAlgorithm(files, body), data.get(), state))
        return;
    for (auto _ : state)
        if (p.runner.Execute("Run") != 0)
            state.SkipWithError("the run failed");
    // Seconds per SDR.
    state.counters["per_SDR"] =
        benchmark::Counter(kPasses, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // A plain value without rate flags, shown as it is beside the time so that the sizes can be
    // compared.
    state.counters["bits"] = bits;
}
BENCHMARK(BM_SdrOverhead)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

// Program and verify of a device of 5,000 rows of 4,096 bits.
constexpr const char* kProgramAndVerify20Mbit =
    "FuseArray_TDI.row = 1;\nrepeat 5000 {\n SDR 4096 TDI (FuseArray_TDI);\n RUN_TEST IDLE TCK 100;\n}\n"
    "FuseArray_TDI.row = 1;\nrepeat 5000 {\n SDR_VERIFY 4096 TDI (#0 ^ 4096) TDO (FuseArray_TDI) "
    "MASK (FuseArray_MASK);\n}";

// One iteration: program and verify a device of 5,000 rows of 4,096 bits
// (20.48 Mbit) into an SVF file through SvpPort.
void BM_SvfGeneration20Mbit(benchmark::State& state)
{
    // These two must match the 5000 and 4096 written in the algorithm text, because both the fuse
    // data and the counters are built from them.
    constexpr int kRows = 5000;
    constexpr int kBits = 4096;
    TempFiles files;
    auto data = FuseRows(kRows, kBits);
    const std::string algorithm = WriteAlgorithm(files, kProgramAndVerify20Mbit);
    const std::string svf = files.File("out.svf");
    double bytes = 0;
    for (auto _ : state) {
        // Port and runner are new in each iteration, so initializing and loading are part of the
        // measured time. The port is declared first because the runner points to it and must be
        // destroyed before it.
        SvpPort port;
        SvpRunner runner;
        runner.SetSvpPort(&port);
        if (runner.Initialize(TARKON_BIN_DIR) < 0 || runner.LoadSVPFile(algorithm.c_str()) < 0) {
            state.SkipWithError("the algorithm does not load");
            return;
        }
        runner.SetExternalSVPData(data.get());
        // The call with 1 names the file before Execute; the call with 0 ends the output
        // afterwards. It has to come before file_size, so that the size is taken from a finished
        // file.
        runner.WriteSVF(1, false, false, svf.c_str(), nullptr, false);
        if (runner.Execute("Run") != 0 || runner.WriteSVF(0, false, false, nullptr, nullptr, false) != 0) {
            state.SkipWithError("the SVF was not written");
            return;
        }
        // Assigned, not added: the size of the last file stands for each iteration and is
        // multiplied by the iteration count below. A 25 MB file over 3 iterations is reported as
        // 75 MB processed.
        bytes = static_cast<double>(fs::file_size(svf));
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes * static_cast<double>(state.iterations())));
    // Counts the fuse array once per iteration, although the algorithm goes through it twice:
    // 5,000 x 4,096 bits are 20.48 Mbit, so an iteration of 2 s shows 10.24 Mbit/s.
    state.counters["fuse Mbit/s"] =
        benchmark::Counter(kRows * static_cast<double>(kBits) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["SVF MB"] = bytes / 1e6;
}
// A fixed count keeps the library from choosing its own number of repeats for a run that writes a
// whole file each time.
BENCHMARK(BM_SvfGeneration20Mbit)->Unit(benchmark::kMillisecond)->Iterations(3);

// One iteration: the 20 Mbit device's program and verify as a STAPL program
// (the fuse array in its data block, the rows picked by the program's loop).
void BM_StaplGeneration20Mbit(benchmark::State& state)
{
    constexpr int kRows = 5000;
    constexpr int kBits = 4096;
    TempFiles files;
    auto data = FuseRows(kRows, kBits);
    const std::string algorithm = WriteAlgorithm(files, kProgramAndVerify20Mbit);
    const std::string stapl = files.File("out.stp");
    // The same list goes to the variable declarations and to ExecuteSTAPL, so what is declared
    // matches what is run.
    const std::vector<std::string> operations = {"Run"};
    double bytes = 0;
    for (auto _ : state) {
        SvpPort port;
        SvpRunner runner;
        runner.SetSvpPort(&port);
        if (runner.Initialize(TARKON_BIN_DIR) < 0 || runner.LoadSVPFile(algorithm.c_str()) < 0) {
            state.SkipWithError("the algorithm does not load");
            return;
        }
        runner.SetExternalSVPData(data.get());
        // The order follows the file's layout: the opening call with its note text, the
        // declarations, the procedures from ExecuteSTAPL, then the CRC, which ends a STAPL file.
        // The call with 0 closes the output last.
        runner.WriteSTAPL(1, false, stapl.c_str(), "NOTE \"CREATOR\" \"bench\";\n");
        runner.WriteSTAPLVariableDeclarations(operations);
        // The || stops at the first failure, so the CRC is written only after a good run, and the
        // closing call is reached only after a good CRC.
        if (runner.ExecuteSTAPL(operations) != 0 || runner.WriteSTAPLCRC() != 0 ||
            runner.WriteSTAPL(0, false, nullptr, nullptr) != 0) {
            state.SkipWithError("the STAPL file was not written");
            return;
        }
        bytes = static_cast<double>(fs::file_size(stapl));
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes * static_cast<double>(state.iterations())));
    state.counters["STAPL MB"] = bytes / 1e6;
}
BENCHMARK(BM_StaplGeneration20Mbit)->Unit(benchmark::kMillisecond)->Iterations(3);

// One iteration: a turbo run of range(0) devices in step, each programming
// 1,000 rows of 1,024 bits; one joined SDR per step.
void BM_TurboSteps(benchmark::State& state)
{
    constexpr int kRows = 1000;
    constexpr int kBits = 1024;
    const int devices = static_cast<int>(state.range(0));
    TempFiles files;
    // One set of rows serves all devices. It is owned here and outlives the project and the
    // runner, which are declared after it.
    auto data = FuseRows(kRows, kBits);
    const std::string algorithm =
        WriteAlgorithm(files, "FuseArray_TDI.row = 1;\nrepeat 1000 {\n SDR 1024 TDI (FuseArray_TDI);\n}");
    SVPTurboProject project;
    // The chain comes from the project and the devices from the chain; nothing here deletes them.
    SVPTurboChain* chain = project.AddNewChain();
    for (int i = 0; i < devices; ++i) {
        SVPTurboDevice* device = chain->AddNewDevice();
        device->SetSelectedOperation("Run");
        // Each device reads the algorithm itself, through its own reader. All run the same
        // operation over equally long rows, which keeps them in step.
        if (device->InitSvpReader(TARKON_BIN_DIR, algorithm.c_str()) < 0) {
            state.SkipWithError("the algorithm does not load");
            return;
        }
        device->LoadExternalDataStream(data.get());
    }
    NullPort port;
    SvpRunner runner;
    runner.SetRunnerPort(&port);
    // The runner gets no algorithm of its own, as LoadSVPFile is not called; the work comes from
    // the project set below.
    if (runner.Initialize(TARKON_BIN_DIR) < 0) {
        state.SkipWithError("the processor does not start");
        return;
    }
    runner.SetTurboProject(&project);
    for (auto _ : state)
        if (runner.TurboExecute() != 0)
            state.SkipWithError("the run failed");
    // Steps do not grow with the number of devices, but the joined bits do: 4 devices give 4 x
    // 1,000 x 1,024 bits, 4.096 Mbit per iteration, for the same 1,000 steps.
    state.counters["steps/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["joined Mbit/s"] = benchmark::Counter(static_cast<double>(devices) * kRows * kBits * 1e-6,
                                                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TurboSteps)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
