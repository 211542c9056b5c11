// The flash memories behind the simulated board's FPGA, programmed through
// the engine's loader download on the "SIM" cable with the real vector
// script processor and the database's scripts: one flash, a flash chain
// flash after flash and in one run, the detection by trial, checksums, PROM
// hex files, and the failures a user meets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProjectOption.h"
#include "platform/system/Clock.h"
#include "platform/system/HostCallbacks.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/engine/tests/ChainRunSupport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "sim/SimSpiFlash.h"
#include "vecscript/VecScript.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

const std::string kSource = TARKON_SOURCE_DIR;

std::vector<uint8_t> Bytes(size_t n, uint32_t seed)
{
    std::vector<uint8_t> out(n);
    uint32_t s = seed;
    for (auto& b : out) {
        s = s * 1103515245u + 12345u;
        b = static_cast<uint8_t>(s >> 16);
    }
    // As a bitstream begins.
    for (size_t i = 0; i < n && i < 4; ++i)
        out[i] = 0xFF;
    return out;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint8_t Reverse(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = static_cast<uint8_t>(r | (0x80u >> i));
    return r;
}

// The bytes srec_cat reads from a hex file of the given kind, each at its
// address from 0 (gaps 0); empty when srec_cat fails.
std::vector<uint8_t> SrecImage(const std::string& file, const char* kind, const std::string& out)
{
    const std::string command = "/usr/bin/srec_cat '" + file + "' " + kind + " -o '" + out + "' -binary";
    if (std::system(command.c_str()) != 0)
        return {};
    return Read(out);
}

// The first and the last data address srec_info reports for a hex file.
bool DataRange(const std::string& file, const char* kind, const std::string& out, unsigned& first, unsigned& last)
{
    const std::string command = "/usr/bin/srec_info '" + file + "' " + kind + " > '" + out + "'";
    if (std::system(command.c_str()) != 0)
        return false;
    const std::vector<uint8_t> text = Read(out);
    const std::string report(text.begin(), text.end());
    const std::size_t at = report.find("Data:");
    return at != std::string::npos && std::sscanf(report.c_str() + at, "Data: %x - %x", &first, &last) == 2;
}

class LiveFlashLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        platform::LptGateReset();
        ASSERT_EQ(r.loaded, 0);
        const std::string runDir = r.shell.folder.File("run");
        fs::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        std::string error;
        board = sim::SimBoard::Load(kSource + "/sim/boards/" + BoardFile(), error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable("SIM");
        dialogs::WritePortCableSetting(r.shell.context, dialogs::kKeyCable, "SIM");
        m_clock = std::make_unique<platform::ScopedClock>(clock);
        r.engine->SetConfigurationCheck(nullptr);
        r.engine->SetAlgorithmSessions(nullptr);
        r.shell.context.g_strStartDir = TARKON_BIN_DIR;
        programmer = r.Add("FPGA Loader", 8, "SPI Flash Erase,Program,Verify");
        programmer->SetFamily("FPGA Loader");
        programmer->GetDeviceOption()->SetAccessMode("SPI Flash Programming");
        loader = programmer->NewFPGALoader();
        XcfChainDev* cpld = loader->NewCPLDDevice();
        cpld->SetName("sl10");
        cpld->SetFamily("SimLoader");
        cpld->SetOperation("Bypass");
        r.SetBypass(cpld, 8);
        r.view->RefreshView("", r.project);
        svptest::ResetEngineSettings();
        ASSERT_GT(dialogs::InitCable(r.shell.context, *r.view, r.engine->CableRun()), 0) << r.Pane();
        // What the executor does before a chain's devices: the TAP out of reset.
        jtagSetTRST(HIGH);
        fnSetBufferAcess();
    }
    virtual std::string BoardFile() const { return "spiflash.json"; }
    void TearDown() override
    {
        m_clock.reset();
        r.engine.reset();
        r.view.reset();
        fnSetCable("");
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
        g_intNumberOfDevice = 1;
    }
    // The loader's one flash, of the database's 8 Mbit part.
    XcfFlashDevice* OneFlash(const std::string& operation, const std::string& dataFile, uint32_t size)
    {
        XcfFlashDevice* f = loader->NewFLASHDevice();
        Describe(*f, "simspi8", 8, operation);
        programmer->SetOperation(operation.c_str());
        programmer->SetFile(dataFile.c_str());
        f->SetDataSize(size);
        return f;
    }
    // The loader's one flash, of any part of the database.
    XcfFlashDevice* Part(const char* name, const char* family, uint32_t code, const std::string& operation,
                         const std::string& dataFile)
    {
        XcfFlashDevice* f = OneFlash(operation, dataFile, 0);
        Describe(*f, name, code, operation);
        f->SetFamilyName(family);
        return f;
    }
    static void Describe(XcfFlashDevice& f, const char* name, uint32_t code, const std::string& operation)
    {
        f.SetName(name);
        f.SetFamilyName("SimSPI Flash");
        f.SetOperation(operation.c_str());
        f.SetDeviceID(0x40);
        f.SetDeviceSize(code);
        f.SetBUSYConnect(true);
        f.SetWEConnect(true);
    }
    std::vector<uint8_t> Flash(size_t i, size_t n) const
    {
        const auto& m = board->Flashes()[i]->Memory();
        return std::vector<uint8_t>(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(n));
    }
    std::string File(const std::string& name) const { return r.shell.folder.File(name); }
    // The Download command over the project: the configuration check with
    // its chain verification, then the flash step; the run status.
    int Download()
    {
        r.engine->OnDownload();
        return r.engine->RunStatus();
    }

    ChainRun r;
    std::shared_ptr<sim::SimBoard> board;
    platform::VirtualClock clock;
    XcfChainDev* programmer = nullptr;
    XcfFPGALoader* loader = nullptr;

private:
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
    std::unique_ptr<platform::ScopedClock> m_clock;
};

TEST_F(LiveFlashLoader, ProgramsTheFlashWithARawImageAndPasses)
{
    const std::vector<uint8_t> image = Bytes(5000, 1);
    Write(File("image.bin"), image);
    OneFlash("SPI Flash Erase,Program,Verify", File("image.bin"), 0);
    EXPECT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(Flash(0, image.size()), image);
    EXPECT_EQ(r.Status(0), "PASS");
    EXPECT_NE(r.Pane().find(" Operation Done. No Error.\r\n"), std::string::npos) << r.Pane();
    EXPECT_EQ(loader->GetFlashDeviceInfo()->GetDataSize(), image.size()) << "the measured size is stored";
    EXPECT_EQ(loader->GetFlashDeviceInfo()->GetEndAddress(), 0x10000u) << "one sector of data ends at its size";
    // The main window's status bar follows the run and says "Ready" after the device.
    const std::vector<std::string> bar = r.shell.ui.Texts("status");
    const auto run = std::find(bar.begin(), bar.end(), "Processing number 1 of 1 times...Please wait");
    ASSERT_NE(run, bar.end());
    ASSERT_NE(run + 1, bar.end());
    EXPECT_EQ(run[1], "Ready");
}

TEST_F(LiveFlashLoader, AStuckBitFailsTheVerifyWithTheProcessorsText)
{
    const std::vector<uint8_t> image = Bytes(4096, 2);
    Write(File("image.bin"), image);
    board->Flashes()[0]->Config().stuckBit = sim::SpiFlashConfig::StuckBit{0x80, 7, (image[0x80] >> 7 & 1) ? 0 : 1};
    OneFlash("SPI Flash Erase,Program,Verify", File("image.bin"), 0);
    EXPECT_EQ(Download(), engine::kRunWithErrors);
    EXPECT_EQ(r.Status(0), "FAIL");
    EXPECT_NE(r.Pane().find("VERIFY"), std::string::npos) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\n\tOperation Failed. (see log file for more details.)\r\n"), std::string::npos);
}

// A failure of one flash programmer is the call's result, also when a
// later one succeeds.
TEST_F(LiveFlashLoader, AFailedProgrammerFailsTheCallWhateverTheNextOneGives)
{
    OneFlash("SPI Flash Erase,Program,Verify", File("missing.mcs"), 100);
    // A second chain of the same board whose programmer only checks the
    // flash blank: it runs after the first one failed, and succeeds.
    XcfChain* second = r.project->NewChain();
    second->SetComm("JTAG");
    XcfChainDev* other = second->NewDevice();
    other->SetPos(1);
    other->SetName("FPGA Loader");
    other->SetFamily("FPGA Loader");
    other->SetOperation("SPI Flash Blank Check");
    r.SetBypass(other, 8);
    XcfFPGALoader* otherLoader = other->NewFPGALoader();
    otherLoader->SetCPLDDeviceInfo(loader->GetCPLDDeviceInfo());
    Describe(*otherLoader->NewFLASHDevice(), "simspi8", 8, "SPI Flash Blank Check");
    r.view->Rows().InsertItem(1, "", chainview::kImageDevice, 0, 1);
    r.view->Rows().InsertItem(2, "1", chainview::kImageDevice, 0, 2);
    // The executor's configuration check comes first, with its scans of the board.
    ASSERT_EQ(r.engine->CheckConfiguration(), 1) << r.Pane();
    EXPECT_EQ(r.engine->FPGALoaderDownload(), engine::kFailed) << r.Pane();
    EXPECT_EQ(r.Status(0), "FAIL");
    EXPECT_EQ(r.Status(2), "DONE") << "the second one ran";
    EXPECT_NE(r.Pane().find("file is invalid or not supported in this version."), std::string::npos) << r.Pane();
}

// Without readable data a programming run would write nothing: it fails
// with the file's message, and the flash stays erased; also when the
// project holds no size for it, as a new project does.
TEST_F(LiveFlashLoader, AProgrammingRunWithoutReadableDataFailsAndWritesNothing)
{
    OneFlash("SPI Flash Erase,Program,Verify", File("missing.mcs"), 4096);
    const std::string text = File("missing.mcs") + ": file is invalid or not supported in this version.\r\n";
    std::size_t shown = 0;
    for (const std::uint32_t stored : {4096u, 0u}) {
        SCOPED_TRACE(stored);
        loader->GetFlashDeviceInfo()->SetDataSize(stored);
        EXPECT_EQ(Download(), engine::kRunWithErrors);
        EXPECT_EQ(r.Status(0), "FAIL");
        EXPECT_EQ(board->Flashes()[0]->Stats().pagePrograms, 0u);
        const std::size_t at = r.Pane().find(text, shown);
        ASSERT_NE(at, std::string::npos) << r.Pane();
        shown = at + text.size();
    }
}

TEST_F(LiveFlashLoader, AStopBeforeTheRunEndsTheCallAsARunWithErrors)
{
    const std::vector<uint8_t> image = Bytes(1024, 3);
    Write(File("image.bin"), image);
    OneFlash("SPI Flash Erase,Program,Verify", File("image.bin"), 0);
    r.view->AbortToken() = true; // Escape
    EXPECT_EQ(r.engine->FPGALoaderDownload(), engine::kRunWithErrors);
    EXPECT_NE(r.Pane().find("\r\n\tProcess aborted by user.\r\n"), std::string::npos) << r.Pane();
    EXPECT_EQ(board->Flashes()[0]->Stats().pagePrograms, 0u);
}

// The run of the test below, whose user stops the flash once it has gone
// past its first 4 KiB, as Abort > Yes or Esc in the progress window does.
tarkon::ShellContext* g_stoppedRun = nullptr;

void StopPastTheFirstSector(int address)
{
    if (address >= 0x1000 && g_stoppedRun)
        g_stoppedRun->g_bStopRequested = true;
    DisplayvgDLLRetCode(address);
}

TEST_F(LiveFlashLoader, AStopDuringTheFlashEndsTheRunAsTheStopAlone)
{
    const std::vector<uint8_t> image = Bytes(0x10000, 5);
    Write(File("image.bin"), image);
    OneFlash("SPI Flash Erase,Program,Verify", File("image.bin"), 0);
    tarkon::RegisterHostCallbacks(r.shell.context);
    g_stoppedRun = &r.shell.context;
    platform::RegisterHostCallback("DisplayvgDLLRetCode", &StopPastTheFirstSector);
    const int status = Download();
    g_stoppedRun = nullptr;
    tarkon::ReleaseHostCallbacks(r.shell.context);
    EXPECT_EQ(status, engine::kRunWithErrors);
    EXPECT_EQ(r.Count("Process aborted by user."), 1u) << r.Pane();
    EXPECT_EQ(r.Pane().find("Operation Failed"), std::string::npos) << r.Pane();
    EXPECT_EQ(r.Pane().find("Operation Done"), std::string::npos) << r.Pane();
    EXPECT_NE(r.Status(0), "PASS");
    EXPECT_NE(r.Status(0), "FAIL");
    EXPECT_GT(board->Flashes()[0]->Stats().pagePrograms, 0u);
    EXPECT_LT(board->Flashes()[0]->Stats().pagePrograms, image.size() / 256) << "the flash went on to its end";
}

TEST_F(LiveFlashLoader, DeviceSizeChecksumReadsTheWholeFlashAndLeavesNoFile)
{
    const std::vector<uint8_t> content = Bytes(0x100000, 4);
    board->Flashes()[0]->Fill(0, content);
    OneFlash("SPI Flash Calculate Device Size Checksum", "", 0);
    ASSERT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
    // An independent sum: the read-back holds each byte as the flash gives
    // it, summed bit-reversed.
    uint32_t sum = 0;
    for (uint8_t b : content)
        sum += Reverse(b);
    char expected[16];
    std::snprintf(expected, sizeof expected, "0x%.8X", sum);
    EXPECT_EQ(r.Status(0), expected);
    EXPECT_FALSE(fs::exists(r.shell.context.g_strWorkingDir + "/tmpReadBitstream.bit"));
    EXPECT_STREQ(loader->GetFlashDeviceInfo()->GetReadBackFile(), "");
    EXPECT_EQ(loader->GetFlashDeviceInfo()->GetEndAddress(), 0x100000u - 0x10000u);
}

// The testdata's PROM hex files, the Motorola one under the ".exo" name the
// suite reads it by, programmed and read back into Intel hex: srec_cat
// reads the same bytes from both.
TEST_F(LiveFlashLoader, PromHexFilesOfTheTestdataAreProgrammedAndReadBackEqual)
{
    const std::string hexDir = std::string(TARKON_TESTDATA_DIR) + "/hex";
    if (!fs::exists(hexDir + "/in.hex") || !fs::exists(hexDir + "/in.s19"))
        GTEST_SKIP() << "no " << hexDir << "/in.hex and in.s19";
    if (!fs::exists("/usr/bin/srec_cat") || !fs::exists("/usr/bin/srec_info"))
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    fs::create_symlink(hexDir + "/in.s19", File("in.exo"));
    struct Case {
        std::string file;
        const char* kind;
    };
    for (const Case& c : {Case{hexDir + "/in.hex", "-intel"}, Case{File("in.exo"), "-motorola"}}) {
        SCOPED_TRACE(c.file);
        unsigned first = 0, last = 0;
        ASSERT_TRUE(DataRange(c.file, c.kind, File("info.txt"), first, last));
        const std::vector<uint8_t> source = SrecImage(c.file, c.kind, File("source.bin"));
        ASSERT_EQ(source.size(), last + 1);
        loader->SetFlashDeviceInfo(nullptr);
        OneFlash("SPI Flash Erase,Program,Verify", c.file, 0);
        ASSERT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
        XcfFlashDevice* f = loader->GetFlashDeviceInfo();
        f->SetOperation("SPI Flash Read and Save");
        f->SetReadBackFile(File("back.hex").c_str());
        programmer->SetOperation("SPI Flash Read and Save");
        ASSERT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
        const std::vector<uint8_t> back = SrecImage(File("back.hex"), "-intel", File("back.bin"));
        ASSERT_GE(back.size(), source.size());
        EXPECT_EQ(std::vector<uint8_t>(back.begin() + first, back.begin() + last + 1),
                  std::vector<uint8_t>(source.begin() + first, source.end()));
    }
}

// In a turbo run a loader whose own device is passed over takes the run
// over: the run's status is its download's.
TEST_F(LiveFlashLoader, ATurboRunHandsTheWholeRunToTheLoader)
{
    const std::vector<uint8_t> image = Bytes(3000, 5);
    Write(File("image.bin"), image);
    OneFlash("SPI Flash Erase,Program,Verify", File("image.bin"), 0);
    r.project->GetOptions()->SetProgramMode("TURBO");
    EXPECT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(Flash(0, image.size()), image);
    board->Flashes()[0]->Config().stuckBit = sim::SpiFlashConfig::StuckBit{0x10, 0, (image[0x10] & 1) ? 0 : 1};
    EXPECT_EQ(Download(), engine::kRunWithErrors) << "a failed download fails the turbo run";
}

TEST_F(LiveFlashLoader, ATurboRunFindsTheFlashesByTrial)
{
    programmer->SetOperation("SPI Flash Scan Device");
    Describe(*loader->NewFLASHDevice(), "Unknown", 0, "SPI Flash Scan Device");
    r.project->GetOptions()->SetProgramMode("TURBO");
    EXPECT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\n2 Flash Devices Detected.\r\n"), std::string::npos) << r.Pane();
}

// Both flashes of the board as the loader's flash chain.
class LiveFlashChain : public LiveFlashLoader {
protected:
    void Chain(bool turbo)
    {
        XcfFlashChain* chain = loader->NewFlashChain();
        const char* names[] = {"simspi8", "simspi2"};
        const uint32_t codes[] = {8, 2};
        const std::vector<uint8_t>* images[] = {&first, &second};
        for (int i = 0; i < 2; ++i) {
            const std::string file = File("flash" + std::to_string(i) + ".bin");
            Write(file, *images[i]);
            XcfFlashDevice* f = chain->NewDevice();
            Describe(*f, names[i], codes[i], "SPI Flash Erase,Program,Verify");
            f->SetDevicePos(static_cast<uint32_t>(i + 1));
            f->SetFile(file.c_str());
        }
        loader->SetTurboMode(turbo);
    }
    std::vector<uint8_t> first = Bytes(3000, 21), second = Bytes(1500, 22);
};

TEST_F(LiveFlashChain, SequentialRunsProgramEveryFlash)
{
    Chain(false);
    ASSERT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(Flash(0, first.size()), first);
    EXPECT_EQ(Flash(1, second.size()), second);
    EXPECT_EQ(r.Status(0), "PASS");
    EXPECT_EQ(loader->GetFlashChainInfo()->GetDevice(1)->GetDataSize(), second.size())
        << "the sequential path keeps its measured sizes";
}

// In one run each PROM hex file needs an image of its own: a shared one
// would give both flashes the last flash's data.
TEST_F(LiveFlashChain, OneRunOfTheChainGivesEachHexFileItsOwnImage)
{
    Chain(true);
    XcfFlashChain* chain = loader->GetFlashChainInfo();
    const char* hexes[] = {"flash0.mcs", "flash1.mcs"};
    const std::vector<uint8_t>* images[] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        // An Intel hex file whose image, bit-reversed by the reader, is the
        // bytes the flash is to hold.
        std::string text = ":020000040000FA\r\n";
        const std::vector<uint8_t>& data = *images[i];
        for (size_t at = 0; at < data.size(); at += 16) {
            const size_t n = std::min<size_t>(16, data.size() - at);
            uint8_t sum = static_cast<uint8_t>(n + (at >> 8) + (at & 0xFF));
            char head[16];
            std::snprintf(head, sizeof head, ":%02X%04X00", static_cast<unsigned>(n), static_cast<unsigned>(at));
            text += head;
            for (size_t k = 0; k < n; ++k) {
                const uint8_t b = Reverse(data[at + k]);
                sum = static_cast<uint8_t>(sum + b);
                char byte[4];
                std::snprintf(byte, sizeof byte, "%02X", b);
                text += byte;
            }
            char tail[8];
            std::snprintf(tail, sizeof tail, "%02X\r\n", static_cast<uint8_t>(-sum) & 0xFF);
            text += tail;
        }
        text += ":00000001FF\r\n";
        std::ofstream(File(hexes[i]), std::ios::binary) << text;
        chain->GetDevice(i)->SetFile(File(hexes[i]).c_str());
    }
    ASSERT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(Flash(0, first.size()), first);
    EXPECT_EQ(Flash(1, second.size()), second);
    EXPECT_STREQ(chain->GetDevice(0)->GetFile(), File("flash0.mcs").c_str()) << "the project keeps its records";
    for (const auto& entry : fs::directory_iterator(r.shell.context.g_strWorkingDir))
        EXPECT_EQ(entry.path().filename().string().find("tmpBitstream"), std::string::npos)
            << entry.path() << " is left behind";
}

TEST_F(LiveFlashChain, OneRunWithAMissingDataFileFailsBeforeAnythingIsWritten)
{
    Chain(true);
    loader->GetFlashChainInfo()->GetDevice(1)->SetFile(File("missing.mcs").c_str());
    EXPECT_EQ(Download(), engine::kRunWithErrors);
    EXPECT_EQ(board->Flashes()[0]->Stats().pagePrograms, 0u) << "the first flash is not written either";
    EXPECT_NE(r.Pane().find(File("missing.mcs") + ": file is invalid or not supported in this version.\r\n"),
              std::string::npos)
        << r.Pane();
}

// A flash's operation that needs no data runs, and the flashes after it
// follow; one the flash does not offer fails the run by name: neither may end
// the chain early as a success that ran nothing.
struct WithoutDataCase {
    const char* operation;
    bool offered;
};
class LiveFlashChainWithoutData : public LiveFlashChain, public ::testing::WithParamInterface<WithoutDataCase> {};

TEST_P(LiveFlashChainWithoutData, AFirstFlashRunsOrFailsByNameAndNeverEndsTheChainUnseen)
{
    const WithoutDataCase& c = GetParam();
    Chain(false);
    loader->GetFlashChainInfo()->GetDevice(0)->SetOperation(c.operation);
    EXPECT_EQ(Download(), c.offered ? engine::kRunSucceeded : engine::kRunWithErrors) << r.Pane();
    EXPECT_EQ(Flash(1, second.size()) == second, c.offered) << "the second flash programmed after it\n" << r.Pane();
    const std::string named = "The flash simspi8 offers no operation \"" + std::string(c.operation) + "\".";
    EXPECT_EQ(r.Pane().find(named) != std::string::npos, !c.offered) << r.Pane();
}

INSTANTIATE_TEST_SUITE_P(Operations, LiveFlashChainWithoutData,
                         ::testing::Values(WithoutDataCase{"SPI Flash Blank Check", true},
                                           WithoutDataCase{"SPI Flash Verify", false}));

TEST_F(LiveFlashChain, AProgrammingFlashWithoutAFileFailsTheRunBeforeAnythingIsWritten)
{
    Chain(false);
    loader->GetFlashChainInfo()->GetDevice(0)->SetFile("");
    EXPECT_EQ(Download(), engine::kRunWithErrors) << r.Pane();
    EXPECT_NE(r.Pane().find("(no data file)"), std::string::npos) << r.Pane();
    EXPECT_EQ(board->Flashes()[0]->Stats().pagePrograms, 0u);
    EXPECT_EQ(board->Flashes()[1]->Stats().pagePrograms, 0u);
}

TEST_F(LiveFlashChain, ChecksumsOfTheChainMatchAnIndependentSum)
{
    Chain(false);
    board->Flashes()[1]->Fill(0, second);
    XcfFlashDevice* f = loader->GetFlashChainInfo()->GetDevice(1);
    f->SetOperation("SPI Flash Calculate Device Size Checksum");
    loader->GetFlashChainInfo()->GetDevice(0)->SetOperation("SPI Flash Bypass");
    ASSERT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
    uint32_t sum = 0;
    for (uint8_t b : board->Flashes()[1]->Memory())
        sum += Reverse(b);
    char expected[80];
    std::snprintf(expected, sizeof expected, "FLASH Device2 simspi2: Device Checksum = 0x%.8X", sum);
    EXPECT_NE(r.Pane().find(expected), std::string::npos) << r.Pane();
}

// Detection by trial: every SPI flash of the database is handed to the
// loader; both of the board's answer through their own bridge.
TEST_F(LiveFlashLoader, DetectionByTrialFindsBothFlashesOfTheBoard)
{
    programmer->SetOperation("SPI Flash Scan Device");
    XcfFlashDevice* f = loader->NewFLASHDevice();
    Describe(*f, "Unknown", 0, "SPI Flash Scan Device");
    EXPECT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\nSPI Flash Device #1 :\r\nVendor:Tarkon\r\nName:simspi8\r\nDevice ID:0x4014\r\n"
                            "Size:8 Mbits\r\nFamily:SimSPI Flash\r\n"),
              std::string::npos)
        << r.Pane();
    EXPECT_NE(r.Pane().find("\r\nOR\r\nSPI Flash Device #2 :"), std::string::npos);
    EXPECT_NE(r.Pane().find("\r\n2 Flash Devices Detected.\r\n"), std::string::npos);
    EXPECT_STREQ(loader->GetFlashDeviceInfo()->GetName(), "Unknown") << "the placeholder is left";
}

TEST_F(LiveFlashLoader, DetectionWithOneWrongIdFindsTheOther)
{
    board->Flashes()[0]->Config().wrongId = 0x123456;
    programmer->SetOperation("SPI Flash Scan Device");
    Describe(*loader->NewFLASHDevice(), "Unknown", 0, "SPI Flash Scan Device");
    EXPECT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\nSPI Flash Device #1 :\r\nVendor:Tarkon\r\nName:simspi2\r\n"), std::string::npos)
        << r.Pane();
    EXPECT_NE(r.Pane().find("\r\n1 Flash Device Detected.\r\n"), std::string::npos) << r.Pane();
}

TEST_F(LiveFlashLoader, DetectionWithAWrongIdFindsNone)
{
    for (const auto& flash : board->Flashes())
        flash->Config().wrongId = 0x123456;
    programmer->SetOperation("SPI Flash Scan Device");
    Describe(*loader->NewFLASHDevice(), "Unknown", 0, "SPI Flash Scan Device");
    EXPECT_EQ(Download(), engine::kRunWithErrors);
    EXPECT_NE(r.Pane().find("No Flash Device Detected.\r\nPlease check your connection or the CPLD/FPGA setup.\r\n"),
              std::string::npos)
        << r.Pane();
}

// The board of the other parts: a flash that powers up block-protected, one
// with the binary page mode and a serial MRAM.
class LiveFlashParts : public LiveFlashLoader {
protected:
    std::string BoardFile() const override { return "spiflash_parts.json"; }
    sim::SimSpiFlash& Memory(size_t i) const { return *board->Flashes()[i]; }
};

// What the unlock is for: the protected part refuses its image until the
// unlock has cleared its protection; with a wrong ID nothing is sent.
TEST_F(LiveFlashParts, TheUnlockClearsTheProtectionThatRefusedTheImage)
{
    const std::vector<uint8_t> image = Bytes(3000, 31);
    Write(File("image.bin"), image);
    const auto run = [&](const std::string& operation) {
        Part("simspi4l", "SimSPI Protected Flash", 4, operation,
             operation == "SPI Flash Unlock Device" ? "" : File("image.bin"));
        return Download();
    };
    ASSERT_EQ(Memory(0).Config().blockProtect, 0x1C);
    EXPECT_EQ(run("SPI Flash Erase,Program,Verify"), engine::kRunWithErrors) << r.Pane();
    EXPECT_EQ(Memory(0).Memory()[4], 0xFF);
    Memory(0).Config().wrongId = 0x123456;
    EXPECT_EQ(run("SPI Flash Unlock Device"), engine::kRunWithErrors) << r.Pane();
    EXPECT_EQ(Memory(0).Config().blockProtect, 0x1C);
    Memory(0).Config().wrongId.reset();
    EXPECT_EQ(run("SPI Flash Unlock Device"), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(Memory(0).Config().blockProtect, 0);
    EXPECT_EQ(r.Status(0), "DONE") << "nothing verified";
    EXPECT_EQ(run("SPI Flash Erase,Program,Verify"), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(std::vector<uint8_t>(Memory(0).Memory().begin(), Memory(0).Memory().begin() + 3000), image);
}

// Both names of the page mode, the page's and the flash dialogs', set it.
TEST_F(LiveFlashParts, SetPower2ModeSetsThePartsPageMode)
{
    for (const char* operation : {"Set POWER2 Mode", "SPI Flash Set POWER2 Mode"}) {
        SCOPED_TRACE(operation);
        Memory(1).Config().power2 = false;
        Part("simspi1b", "SimSPI Flash", 1, operation, "");
        EXPECT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
        EXPECT_TRUE(Memory(1).Config().power2);
        EXPECT_EQ(Memory(1).Stats().erases + Memory(1).Stats().pagePrograms, 0u) << "no data is touched";
    }
}

// The MRAM takes its image over what it held without an erase, reads as
// written, and is not blank afterwards.
TEST_F(LiveFlashParts, TheMramIsProgrammedOverItsContentsAndReadBack)
{
    const std::vector<uint8_t> image = Bytes(5000, 32);
    Write(File("image.bin"), image);
    Memory(2).Fill(0, std::vector<uint8_t>(0x20000, 0x00));
    Part("simmram1", "SPI Serial MRAM", 1, "SPI MRAM Program,Verify", File("image.bin"));
    ASSERT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(std::vector<uint8_t>(Memory(2).Memory().begin(), Memory(2).Memory().begin() + 5000), image);
    Part("simmram1", "SPI Serial MRAM", 1, "SPI MRAM Calculate Device Size Checksum", "");
    ASSERT_EQ(Download(), engine::kRunSucceeded) << r.Pane();
    uint32_t sum = 0;
    for (uint8_t b : Memory(2).Memory())
        sum += Reverse(b);
    char expected[16];
    std::snprintf(expected, sizeof expected, "0x%.8X", sum);
    EXPECT_EQ(r.Status(0), expected);
    Part("simmram1", "SPI Serial MRAM", 1, "SPI MRAM Blank Check", "");
    EXPECT_EQ(Download(), engine::kRunWithErrors) << r.Pane();
    EXPECT_EQ(r.Status(0), "FAIL");
}

} // namespace
} // namespace enginetest
