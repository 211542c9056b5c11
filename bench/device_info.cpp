// What users wait for in Device Information: the dialog from construction
// to its first paint over the program's whole device database (form and
// model alone), an operation filler over a family of 500 operations, and
// OK on a bitstream of 16 MB, the time the window is blocked, for a JTAG
// device and for an FPGA with its SPI flash.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "chain/XcfChainDev.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "devicedb/DatabaseLoader.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/XdfCodec.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/tests/RefusingRequests.h"
#include "programs/tarkon/dialogs/deviceinfo/windows/DeviceInfoDialog.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"

namespace fs = std::filesystem;

namespace {

// A negative code means failure. Read runs only after a successful opening, but the file is closed
// either way. The result is a new list made from the codec's own, since the codec ends with this
// function. On failure the list is empty and not null, so callers may use it without a test.
std::unique_ptr<DeviceList> ReadXdf(const std::string& path)
{
    XdfCodec codec;
    int rc = codec.InitXDFFile(path.c_str(), TARKON_SOURCE_DIR "/data", "READ");
    if (rc >= 0)
        rc = codec.Read();
    codec.CloseFile();
    return rc >= 0 && codec.GetDeviceList() ? std::make_unique<DeviceList>(codec.GetDeviceList())
                                            : std::make_unique<DeviceList>();
}

struct Shell {
    // The folder is named after the process, so all Shells of one run share it. They are static in
    // the benchmarks and live until the program ends, so none removes the folder while another is
    // measuring.
    explicit Shell(bool whole) : folder(fs::temp_directory_path() / ("bench_device_info_" + std::to_string(::getpid())))
    {
        fs::create_directories(folder / "run");
        // The XDG rules require a runtime directory that only its owner can access.
        fs::permissions(folder / "run", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
        // The context points at this object's own ui, so a Shell must not be copied or moved.
        context.ui = &ui;
        // Profile, registry, log and working directory lie in the temporary folder, while the
        // start directory is the data directory of the source tree.
        context.profilePath = (folder / "Tarkon.ini").string();
        context.registryPath = (folder / "Registry.ini").string();
        context.g_strStartDir = TARKON_SOURCE_DIR "/data";
        context.g_strWorkingDir = folder.string();
        context.g_strLogFileName = (folder / "Tarkon.log").string();
        // Either the full database, or the small test database joined with the flash devices,
        // which is enough for the benchmarks that do not measure database size.
        if (whole) {
            devicedb::DatabaseLoadFailure failure;
            devicedb::LoadDeviceDatabase(TARKON_SOURCE_DIR "/data", TARKON_SOURCE_DIR "/data/DataBase", "",
                                         context.g_pDeviceList, failure);
        } else {
            context.g_pDeviceList = ReadXdf(TARKON_SOURCE_DIR "/programs/tarkon/dialogs/tests/data/DeviceInfo.xdf");
            const std::unique_ptr<DeviceList> flash = ReadXdf(TARKON_SOURCE_DIR "/data/DataBase/Tarkon_Flash.xdf");
            context.g_pDeviceList->AddNewDeviceList(flash.get());
        }
    }
    ~Shell()
    {
        std::error_code ec;
        // With an error code this does not throw, and a folder already removed by another Shell is
        // no error.
        fs::remove_all(folder, ec);
    }
    std::string File(const std::string& name) const { return (folder / name).string(); }
    fs::path folder;
    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
    dialogstest::RefusingRequests requests;
};

void Counters(benchmark::State& state, const tarkon::ShellContext& context)
{
    // Shows how many devices the run worked on, 0 when there is no list, so a timing over a
    // smaller database can be recognised.
    state.counters["devices"] = context.g_pDeviceList ? context.g_pDeviceList->GetDeviceCount() : 0;
}

// The form over the whole database, from construction to its first paint,
// opened on a device of it.
void DeviceInfoFirstPaint(benchmark::State& state)
{
    // Static, because the library may call the function several times: the database loads once,
    // before the loop.
    static Shell shell(true);
    for (auto _ : state) {
        dialogwindows::CDeviceInfoDlg dialog(shell.context, shell.requests);
        // Device and package are set before Initialise, so that the form opens on them.
        dialog.Model().m_strDeviceName = "kf1k";
        dialog.Model().m_strPackage = "SIM8";
        dialog.Initialise();
        dialog.show();
        // Paints at once without waiting for the event loop. The call after it handles the events
        // that showing the form has queued. The dialog's destruction at the end of the pass is
        // timed too.
        dialog.repaint();
        QApplication::processEvents();
        benchmark::DoNotOptimize(&dialog);
    }
    Counters(state, shell.context);
}
BENCHMARK(DeviceInfoFirstPaint)->Unit(benchmark::kMillisecond);

// The model's opening alone over the whole database.
void DeviceInfoModelOpen(benchmark::State& state)
{
    // Same database, device and package as the first paint benchmark, so the difference between
    // the two is the cost of the form itself.
    static Shell shell(true);
    for (auto _ : state) {
        dialogs::DeviceInfoModel m(shell.context, shell.requests);
        m.m_strDeviceName = "kf1k";
        m.m_strPackage = "SIM8";
        m.OnInitDialog();
        benchmark::DoNotOptimize(&m);
    }
    Counters(state, shell.context);
}
BENCHMARK(DeviceInfoModelOpen)->Unit(benchmark::kMicrosecond);

// The FLASH filler over a family of 500 operations, every one listed.
void FlashFillerOver500Operations(benchmark::State& state)
{
    static Shell shell(false);
    // The shell outlives one call of this function. Without the flag each further call would add
    // the family and its device again.
    static bool added = false;
    if (!added) {
        added = true;
        FamilyList* family = shell.context.g_pDeviceList->NewFamily();
        family->SetName("BenchFlash");
        for (int i = 0; i < 500; ++i)
            family->AddOperationList(("FLASH Erase,Program,Verify " + std::to_string(i)).c_str());
        DeviceInfo* dev = family->NewDevice();
        dev->SetName("bf500");
        dev->SetCodeName("bf500");
        // Must equal the family's name above. The running number in each operation makes the 500
        // texts distinct.
        dev->SetFamily("BenchFlash");
        dev->SetComm("JTAG");
        dev->SetIRLength(8);
        dev->SetAccess("FLASH/XFLASH/SRAM/XSRAM");
        dev->GetDevicePackage()->NewPackage()->SetType("SIM8");
    }
    dialogs::DeviceInfoModel m(shell.context, shell.requests);
    m.m_strDeviceName = "bf500";
    m.m_strPackage = "SIM8";
    // Opened once outside the loop, so only the filler is timed.
    m.OnInitDialog();
    std::size_t listed = 0;
    for (auto _ : state) {
        m.FillFlashOperations();
        listed += m.Controls().at(dialogs::kDiOperation).box.items.size();
    }
    // The sum over all passes divided by their number, which gives the entries listed per fill. A
    // figure that grows with the number of passes would mean that fills add to one another.
    state.counters["listed"] = benchmark::Counter(static_cast<double>(listed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(FlashFillerOver500Operations)->Unit(benchmark::kMicrosecond);

// OK's checks on a bitstream of 16 MB: the whole of OK as the window waits.
void OkOn16MBBitstream(benchmark::State& state, const char* device, const char* operation, const char* access)
{
    // One shell for both registered variants, so the 16 MB file is written once and both read the
    // same bytes.
    static Shell shell(false);
    const std::string file = shell.File("design16m.bit");
    if (!fs::exists(file)) {
        std::ofstream out(file, std::ios::binary);
        std::string block(1 << 20, '\0');
        // A fixed pattern: bytes 0, 1 and 9 are 7, 38 and 286 - 256 = 30. It repeats after 256
        // bytes, as 31 is odd.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31 + 7);
        for (int i = 0; i < 16; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    int accepted = 0;
    for (auto _ : state) {
        // Opening the model and filling in its fields is preparation and stays out of the time.
        // The model is freed at the end of the pass, after timing has resumed.
        state.PauseTiming();
        auto m = std::make_unique<dialogs::DeviceInfoModel>(shell.context, shell.requests);
        m->m_strDeviceName = device;
        m->m_strOperation = operation;
        m->m_strAccessMode = access;
        m->m_strPackage = "SIM8";
        m->OnInitDialog();
        // The opened list may lack the operation. It is added then, so that the Find below has an
        // entry to select.
        if (dialogs::ChoiceBox& box = (*m)[dialogs::kDiOperation].box; box.Find(operation) < 0)
            box.Add(operation);
        (*m)[dialogs::kDiOperation].box.Select((*m)[dialogs::kDiOperation].box.Find(operation));
        // Set a second time because opening the dialog and selecting in the box ran in between and
        // may have changed it.
        m->m_strOperation = operation;
        m->OnEditText(dialogs::kDiDataFile, file);
        if (*access) {
            // The model owns the chain device. The flash is reached through its loader and is not
            // freed here. Only the variant with an access mode gets one.
            m->m_pFlashDevice = std::make_unique<XcfChainDev>();
            XcfFlashDevice* flash = m->m_pFlashDevice->NewFPGALoader()->NewFLASHDevice();
            flash->SetName("simspi8");
            flash->SetDeviceSize(256);
            flash->SetAddressBase(0);
        }
        state.ResumeTiming();
        m->OnOK();
        // Counts the passes that OK ended with 1. The counter is a total, so a value below the
        // number of passes shows that some were refused and timed a shorter path.
        accepted += m->endResult == 1;
    }
    state.counters["accepted"] = accepted;
}
BENCHMARK_CAPTURE(OkOn16MBBitstream, jtag, "sf1", "Erase,Program,Verify", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OkOn16MBBitstream, spiFlash, "fs1", "SPI Flash Erase,Program,Verify", "SPI Flash Programming")
    ->Unit(benchmark::kMillisecond);

} // namespace
