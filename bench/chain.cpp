// Read and write time of a chain file of 1,000 devices, as a user saving and
// opening a large board set-up waits for it; the read beside libxml2's bare
// reader walking the same file (the floor) and with a document type that
// checks nothing; and the opening of boards of n and 4n devices.
#include <benchmark/benchmark.h>

#include <libxml/xmlreader.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfProject.h"

namespace {

// Times the chain file codec in both directions on files it generates itself. A project built in
// memory is written over and over for the write figure, and once more into a shared file that the
// read benchmarks and the bare libxml2 walk all use, so their figures compare directly. The
// codec's data directory is the only difference between the checked and the unchecked read. A
// second kind of file, made by repeating one device of an example chain as text, shows how opening
// time grows with the number of devices.
constexpr int kDevices = 1000;

// The catalogue lies beside the programs.
std::string ProgramDir()
{
    // /proc/self/exe is a link to the running program; canonical resolves it, so the result
    // doesn't depend on the current directory.
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

std::string ChainPath()
{
    // The process id keeps concurrent runs apart. Within one run the write benchmark and ChainFile
    // share this path, and the write benchmark deletes it at its end, so it has to finish before
    // ChainFile is first built.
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
        // Each device gets an ID of its own, counting up from the base.
        d->SetDeviceID(0x01a2b3c4u + static_cast<uint32_t>(i));
        d->SetPackage("44-pin TQFP");
        d->SetFile(("/designs/board/device_" + std::to_string(i) + ".jed").c_str());
        d->SetOperation("Erase,Program,Verify");
        // The length agrees with the instruction below, a string of eight ones.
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

// Returns a negative InitXCFFile result at once, otherwise the result of Write; callers take 0 as
// success. The codec is given a pointer to the caller's project, which has to stay alive during
// the call.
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
    // The size is read from the file on disk, so this has to come before the remove.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteChain1000)->Unit(benchmark::kMillisecond);

// The chain file, written once, and a data directory whose document type
// declares the root alone.
struct ChainFile {
    // The initialisers rely on path being declared before unchecked, since members are initialised
    // in declaration order.
    ChainFile() : path(ChainPath()), unchecked(path + ".unchecked")
    {
        ok = WriteOnce(*MakeProject(), path, ProgramDir()) == 0;
        std::filesystem::create_directories(unchecked);
        std::filesystem::copy_file(ProgramDir() + "/ErrorList.txt", unchecked + "/ErrorList.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        // The stream is a temporary that closes at the end of the statement, so the document type
        // is complete on disk before a codec opens it.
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

// The static is built on the first call, so the file is written only if a benchmark asks for it,
// and it is removed when the program exits.
const ChainFile& TheChainFile()
{
    static const ChainFile file;
    return file;
}

// Each pass uses a new codec, so the time covers InitXCFFile, the read and the release of the
// project's codec, with nothing carried over from the pass before.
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
        // The reader returns 1 for each node, 0 at the end and -1 on an error, so either of the
        // last two ends the walk.
        while (xmlTextReaderRead(reader) == 1) {
        }
        xmlFreeTextReader(reader);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(std::filesystem::file_size(file.path)));
}
BENCHMARK(BM_LibxmlReaderWalkChain1000)->Unit(benchmark::kMillisecond);

// A board of many copies of one device: U3 of the example chain repeated,
// each copy at its own position, in file order or in reverse. Opening it
// should take time in proportion to its devices (the n and 4n runs).
std::string CopiesPath(int devices, bool reversed)
{
    // Count and order are both part of the name, so each of the four runs has its own file, such
    // as one ending in _4000r.xcf.
    return (std::filesystem::temp_directory_path() /
            ("bench_chain_" + std::to_string(::getpid()) + "_" + std::to_string(devices) + (reversed ? "r" : "") + ".xcf"))
        .string();
}

// Works on the text, without the codec: it cuts the U3 device out of the example, splits it around
// its position number and writes the pieces once per copy with a new number between them. What
// precedes the first device and what follows the last is kept, and the example's own devices are
// dropped.
bool WriteCopies(const std::string& path, int devices, bool reversed)
{
    std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/examples/chain.xcf", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t u3 = text.find("<Ref>U3</Ref>");
    // An example file that can't be opened gives an empty text and also ends here.
    if (u3 == std::string::npos)
        return false;
    // U3's reference lies inside its device element, so the opening tag is the nearest one before
    // it and the closing tag the nearest one after.
    const size_t begin = text.rfind("<Device>", u3);
    const size_t end = text.find("</Device>", u3);
    const size_t pos = text.find("<Pos>", begin);
    const size_t posEnd = text.find("</Pos>", begin);
    const size_t chainBegin = text.find("<Device>");
    const size_t chainEnd = text.find("</Chain>");
    // npos is the largest size_t, so the comparisons with u3 also reject a missing position tag.
    if (begin == std::string::npos || end == std::string::npos || pos > u3 || posEnd > u3 || chainEnd < end)
        return false;
    // 5 is the length of <Pos> and 9 that of </Device>: the first piece ends right after the
    // opening tag, the second runs from </Pos> through the end of the device.
    const std::string before = text.substr(begin, pos + 5 - begin);
    const std::string after = text.substr(posEnd, end + 9 - posEnd);
    std::ofstream out(path, std::ios::binary);
    out << text.substr(0, chainBegin);
    // Positions run from 1 to the device count: with 4000 devices the first copy gets 1 in file
    // order and 4000 in reverse.
    for (int i = 0; i < devices; ++i)
        out << before << (reversed ? devices - i : i + 1) << after << "\n\t\t";
    out << text.substr(chainEnd);
    return static_cast<bool>(out);
}

void BM_OpenChainCopies(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    const bool reversed = state.range(1) != 0;
    const std::string path = CopiesPath(devices, reversed), dir = ProgramDir();
    if (!WriteCopies(path, devices, reversed)) {
        state.SkipWithError("cannot write the chain file");
        return;
    }
    for (auto _ : state) {
        XcfCodec codec;
        // The count check makes a read that loses devices fail instead of showing up as a fast
        // one.
        if (codec.InitXCFFile(path.c_str(), dir.c_str(), "READ") != 0 || codec.Read() != 0 ||
            codec.GetXCF()->GetLastChain()->GetDeviceCount() != devices) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(codec.GetXCF());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(std::filesystem::file_size(path)));
    state.SetComplexityN(devices);
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenChainCopies)
    ->ArgNames({"devices", "reversed"})
    ->ArgsProduct({{4000, 16000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
