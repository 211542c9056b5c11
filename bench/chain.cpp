// Read and write time of a chain file of 1,000 devices, as a user saving and
// opening a large board set-up waits for it; the read beside libxml2's bare
// reader walking the same file (the floor) and with a document type that
// checks nothing.
#include <benchmark/benchmark.h>

#include <libxml/xmlreader.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfProject.h"

namespace {

constexpr int kDevices = 1000;

// The catalogue lies beside the programs.
std::string ProgramDir()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

std::string ChainPath()
{
    return (std::filesystem::temp_directory_path() / ("bench_chain_" + std::to_string(::getpid()) + ".xcf")).string();
}

std::unique_ptr<XcfProject> MakeProject()
{
    auto project = std::make_unique<XcfProject>();
    project->SetVersion("bench");
    XcfChain* chain = project->NewChain();
    chain->SetComm("JTAG");
    for (int i = 0; i < kDevices; ++i) {
        XcfChainDev* d = chain->NewDevice();
        d->SetPos(static_cast<uint16_t>(i + 1));
        d->SetVendor("Tarkon");
        d->SetFamily("TK4000");
        d->SetName("TK4064");
        d->SetDeviceID(0x01a2b3c4u + static_cast<uint32_t>(i));
        d->SetPackage("44-pin TQFP");
        d->SetFile(("/designs/board/device_" + std::to_string(i) + ".jed").c_str());
        d->SetOperation("Erase,Program,Verify");
        d->GetByPass()->SetInstrLen(8);
        char instr[] = "11111111";
        char bypassVal[] = "0";
        d->GetByPass()->SetInstr(instr);
        d->GetByPass()->SetBypassLen(1);
        d->GetByPass()->SetBypassVal(bypassVal);
        d->GetDeviceOption()->SetTCKFrequency(10.0f);
        d->GetDeviceOption()->SetIOState("HIGHZ");
    }
    project->GetOptions()->SetProgramMode("sequential");
    project->GetOptions()->PinSetUp("TRST HIGH;PROG LOW;");
    return project;
}

int WriteOnce(const XcfProject& project, const std::string& path, const std::string& dir)
{
    XcfCodec codec;
    int rc = codec.InitXCFFile(path.c_str(), dir.c_str(), "WRITE");
    if (rc < 0)
        return rc;
    codec.SetXCF(&project);
    return codec.Write();
}

void BM_WriteChain1000(benchmark::State& state)
{
    const auto project = MakeProject();
    const std::string path = ChainPath(), dir = ProgramDir();
    for (auto _ : state)
        if (WriteOnce(*project, path, dir) != 0)
            state.SkipWithError("write failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteChain1000)->Unit(benchmark::kMillisecond);

// The chain file, written once, and a data directory whose document type
// declares the root alone.
struct ChainFile {
    ChainFile() : path(ChainPath()), unchecked(path + ".unchecked")
    {
        ok = WriteOnce(*MakeProject(), path, ProgramDir()) == 0;
        std::filesystem::create_directories(unchecked);
        std::filesystem::copy_file(ProgramDir() + "/ErrorList.txt", unchecked + "/ErrorList.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(unchecked + "/QorXCF.dtd") << "<!ELEMENT qorXCF ANY>\n";
    }
    ~ChainFile()
    {
        std::filesystem::remove(path);
        std::filesystem::remove_all(unchecked);
    }
    std::string path, unchecked;
    bool ok = false;
};

const ChainFile& TheChainFile()
{
    static const ChainFile file;
    return file;
}

void ReadChain(benchmark::State& state, const std::string& dir)
{
    const ChainFile& file = TheChainFile();
    if (!file.ok) {
        state.SkipWithError("cannot write the chain file");
        return;
    }
    for (auto _ : state) {
        XcfCodec codec;
        if (codec.InitXCFFile(file.path.c_str(), dir.c_str(), "READ") != 0 || codec.Read() != 0) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(codec.GetXCF());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(std::filesystem::file_size(file.path)));
}

// Checked against the suite's document type, as the programs read it.
void BM_ReadChain1000(benchmark::State& state)
{
    ReadChain(state, ProgramDir());
}
BENCHMARK(BM_ReadChain1000)->Unit(benchmark::kMillisecond);

void BM_ReadChain1000Unchecked(benchmark::State& state)
{
    ReadChain(state, TheChainFile().unchecked);
}
BENCHMARK(BM_ReadChain1000Unchecked)->Unit(benchmark::kMillisecond);

// The floor: libxml2's reader walking the same file, doing nothing.
void BM_LibxmlReaderWalkChain1000(benchmark::State& state)
{
    const ChainFile& file = TheChainFile();
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForFile(file.path.c_str(), nullptr, XML_PARSE_NONET);
        while (xmlTextReaderRead(reader) == 1) {
        }
        xmlFreeTextReader(reader);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(std::filesystem::file_size(file.path)));
}
BENCHMARK(BM_LibxmlReaderWalkChain1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
