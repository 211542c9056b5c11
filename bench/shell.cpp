// Tarkon's shell core: what a user waits for at start-up and during a run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "devicedb/XdfCodec.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/data/FileFinder.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

fs::path Scratch(const std::string& tag)
{
    fs::path dir = fs::temp_directory_path() / ("bench_shell_" + tag + "_" + std::to_string(::getpid()));
    // The framework may call a benchmark function several times in one process to settle the
    // iteration count, and each call gets the same name. Removing the folder first gives each call
    // an empty one; the caller removes it at the end.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A context of the shell in dir, without windows or console.
void Prepare(tarkon::ShellContext& c, const fs::path& dir)
{
    c.consoleOut = nullptr;
    c.errorOut = nullptr;
    c.g_strStartDir = dir.string();
    c.g_strWorkingDir = dir.string();
    // ReloadDeviceDatabase is measured on this folder, so the benchmark must write its files under
    // the same name.
    c.g_strDatabaseDir = (dir / "DataBase").string();
    // The profile lies in a subfolder so that it is a different file from the Tarkon.ini a
    // benchmark may put in the working directory.
    c.profilePath = (dir / "profile" / "Tarkon.ini").string();
}

void WriteDatabase(const std::string& path, int first, int devices)
{
    DeviceList db;
    db.SetVersion("1.0");
    FamilyList* family = nullptr;
    for (int n = first; n < first + devices; ++n) {
        // A new family starts every 100 devices. The first pass has n == first, so the pointer is
        // set before its first use. With first = 100 and 3,350 devices this makes 34 families, the
        // last with 50 devices.
        if ((n - first) % 100 == 0) {
            family = db.NewFamily();
            // The name comes from the device number, so a file starting at 3450 opens with
            // Family34, which is also the last family of the file before it. Device names don't
            // repeat.
            family->SetName(("Family" + std::to_string(n / 100)).c_str());
            family->AddOperationList("Erase,Program,Verify");
        }
        DeviceInfo* dev = family->NewDevice();
        dev->SetName(("BN-" + std::to_string(n)).c_str());
        dev->SetCodeName(("bn" + std::to_string(n)).c_str());
        dev->SetVendor("Tarkon");
        dev->SetComm("JTAG");
        // The number goes into the part-number field of the JTAG ID, from bit 12 up, and leaves
        // the lower 12 bits alone: n = 1 gives 0x0100156B. Each device so gets its own ID.
        dev->SetjtagDeviceID(0x0100056Bu + (static_cast<uint32_t>(n) << 12));
        dev->SetIRLength(8);
        dev->SetFuseNumber(1000u + static_cast<uint32_t>(n));
        dev->SetAddressLength(100);
        dev->SetDataLength(80);
        dev->SetAlgTemplate("bench.tpl");
        dev->SetListControlReg1BitName(";DONE;SECURE;");
        dev->SetListControlReg1Address(";1;2;");
        Package* p = dev->GetDevicePackage()->NewPackage();
        p->SetType("TQFP100");
        p->SetPON(("BN" + std::to_string(n) + "-5T100C").c_str());
        p->AddAdapter("SocketCo", "SC-100");
    }
    XdfCodec codec;
    if (codec.InitXDFFile(path.c_str(), TARKON_DATA_DIR, "WRITE") < 0)
        return;
    // The codec works on a pointer to the local list, which was declared first and therefore
    // outlives it.
    codec.SetXDF(&db);
    codec.Write();
}

// Ten partial files of about 2 MB each, each one folder deeper.
void BM_ReloadNestedDatabase(benchmark::State& state)
{
    const fs::path dir = Scratch("reload");
    // These two go beside DataBase, in the folder that Prepare makes the start directory.
    for (const char* f : {"QorXDF.dtd", "ErrorList.txt"})
        fs::copy_file(fs::path(TARKON_DATA_DIR) / f, dir / f);
    fs::path folder = dir / "DataBase";
    fs::create_directories(folder);
    WriteDatabase((folder / "Tarkon.xdf").string(), 0, 100);
    constexpr int kPerFile = 3350;
    for (int i = 0; i < 10; ++i) {
        // The path grows with each pass, so level1 lies inside level0 and the last file is ten
        // folders below the main one.
        folder /= "level" + std::to_string(i);
        fs::create_directories(folder);
        // The ranges follow on without overlap: file 0 holds devices 100 to 3449, file 1 starts at
        // 3450. With the 100 of the main file that makes 33,600 devices.
        WriteDatabase((folder / ("Tarkon_" + std::to_string(i) + ".xdf")).string(), 100 + i * kPerFile, kPerFile);
    }
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir / "DataBase"))
        if (e.is_regular_file())
            bytes += e.file_size();
    tarkon::ShellContext context;
    Prepare(context, dir);
    // The context is kept between iterations, so from the second on a reload starts from one that
    // has already been through a load.
    for (auto _ : state) {
        if (tarkon::ReloadDeviceDatabase(context) != 0)
            state.SkipWithError("reload failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    fs::remove_all(dir);
}
BENCHMARK(BM_ReloadNestedDatabase)->Unit(benchmark::kMillisecond);

// 100 reads through the rule while the profile cannot be written: each
// read loads the profile and merges "Tarkon.ini" (1,000 entries) again.
void BM_ReadSettingIniMode(benchmark::State& state)
{
    const fs::path dir = Scratch("settings");
    {
        // The inner block closes the stream, so the entries are on disk before the first read.
        std::ofstream ini(dir / "Tarkon.ini", std::ios::binary);
        for (int s = 0; s < 10; ++s) {
            ini << "[Section " << s << "]\r\n";
            for (int k = 0; k < 100; ++k)
                ini << "Key " << k << "=value " << s << "." << k << "\r\n";
            ini << "\r\n";
        }
    }
    tarkon::ShellContext context;
    Prepare(context, dir);
    context.g_bProfileWritable = false;
    // Called after Prepare has set the working directory, where the file written above lies.
    tarkon::UseWorkingDirectoryIniFile(context);
    for (auto _ : state) {
        // The section is i % 10 and the key is i, so i = 37 asks for Key 37 in Section 7, which
        // holds "value 7.37". Each pair asked for exists in the file.
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(
                tarkon::ReadSetting(context, "Section " + std::to_string(i % 10), "Key " + std::to_string(i)));
    }
    state.SetItemsProcessed(100 * state.iterations());
    fs::remove_all(dir);
}
BENCHMARK(BM_ReadSettingIniMode)->Unit(benchmark::kMillisecond);

// Stamped log lines while another process appends to the same file.
void BM_LogLinesBesideAnAppender(benchmark::State& state)
{
    const fs::path dir = Scratch("log");
    const std::string log = (dir / "Tarkon.log").string();
    // The child never leaves its loop unless a write fails, so the parent has to kill it and wait
    // for it.
    const pid_t appender = ::fork();
    if (appender == 0) {
        // O_APPEND puts each write at the current end of the file, whatever the other process has
        // added meanwhile. O_CREAT is needed because the child may get there before the parent.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
        // One is taken off the size below so that the closing zero byte of the string isn't
        // written to the log.
        const char line[] = "library line appended by name\r\n";
        for (;;)
            if (::write(fd, line, sizeof line - 1) < 0)
                ::_exit(1);
    }
    tarkon::ShellContext context;
    Prepare(context, dir);
    context.g_bCommandLineMode = true;
    context.g_strLogFileName = log;
    for (auto _ : state)
        DisplayMessage(context, "Device 1: Erase,Program,Verify ... PASS");
    state.SetItemsProcessed(state.iterations());
    ::kill(appender, SIGKILL);
    ::waitpid(appender, nullptr, 0);
    // By now the child has been killed and waited for, so nothing writes into the folder while it
    // is removed.
    context.log.Close();
    fs::remove_all(dir);
}
BENCHMARK(BM_LogLinesBesideAnAppender);

// A recursive search of 100 folders of 100 files each.
void BM_FileFinderTenThousandFiles(benchmark::State& state)
{
    const fs::path dir = Scratch("finder");
    for (int d = 0; d < 100; ++d) {
        // Ten groups hold ten folders each: d = 37 gives group3/folder37.
        const fs::path sub = dir / ("group" + std::to_string(d / 10)) / ("folder" + std::to_string(d));
        fs::create_directories(sub);
        // Odd numbers get .xdf, so 50 files in each folder and 5,000 in all have the wanted
        // extension. The files are empty; the search is about names.
        for (int f = 0; f < 100; ++f)
            std::ofstream(sub / ("Tarkon_" + std::to_string(f) + (f % 2 ? ".xdf" : ".jdf")));
    }
    std::size_t found = 0;
    for (auto _ : state) {
        // A new finder for each iteration, so no results are carried over.
        CFileFinder finder;
        finder.Recursive() = true;
        finder.SetFolder(dir.string());
        finder.FindFiles("tarkon_*.XDF", true);
        finder.Sort(CFileFinder::kByName, true);
        found = finder.GetFiles().size();
    }
    state.counters["found"] = static_cast<double>(found);
    // Counts all files the search has to look at, not only those it returns.
    state.SetItemsProcessed(10000 * state.iterations());
    fs::remove_all(dir);
}
BENCHMARK(BM_FileFinderTenThousandFiles)->Unit(benchmark::kMillisecond);

// The last item of a BSDL file whose boundary register spans 40,000 lines,
// as the largest parts' files have: each line costs its own length.
void BM_BsdlItemOfFortyThousandLines(benchmark::State& state)
{
    const fs::path dir = Scratch("bsdl");
    const std::string path = (dir / "big.bsd").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << "entity BIG is\n  attribute BOUNDARY_REGISTER of BIG : entity is\n";
        for (int cell = 0; cell < 40000; ++cell)
            out << "    \"" << cell << " (BC_1, IO" << cell << ", bidir, X, 1, 0, Z),\" &\n";
        // This closes the long item: 40,000 strings joined by & and a last one ended by a
        // semicolon. The short item follows it.
        out << "    \"40000 (BC_1, *, internal, 1)\";\n  attribute IDCODE_REGISTER of BIG : entity is \"1\";\nend BIG;\n";
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The wanted item stands behind the 40,000 lines, so reading from the top passes all of
        // them. The second call asks for the long item itself and has to join its strings.
        const std::string value = GetBsdlAttribute(path, "IDCODE_REGISTER");
        const std::string cells = GetBsdlAttribute(path, "BOUNDARY_REGISTER");
        bytes = value.size() + cells.size();
    }
    state.counters["value bytes"] = static_cast<double>(bytes);
    // The factor 2 stands for the two lookups in each iteration.
    state.SetBytesProcessed(2 * static_cast<std::int64_t>(fs::file_size(path)) * state.iterations());
    fs::remove_all(dir);
}
BENCHMARK(BM_BsdlItemOfFortyThousandLines)->Unit(benchmark::kMillisecond);

} // namespace

// Defines the program's main, which runs the benchmarks that the BENCHMARK macros registered
// before main started.
BENCHMARK_MAIN();
