// The flash runner over the FPGA with its SPI flash on the "SIM" cable:
// Kestrad's flash example opened on the panel and run as a user runs it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProjectOption.h"
#include "dataconv/hex/HexReaders.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/kestrad/engine/tests/KestradTestSupport.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/svf/FlashPreparation.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "sim/SimSpiFlash.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = TARKON_SOURCE_DIR;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, not an
// error, so callers compare sizes or contents.
std::vector<uint8_t> Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk when the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// A raw image as a bitstream begins: the processor takes the bytes before
// the first 0xFF for a header.
std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> out(n);
    // Past the four 0xFF bytes the value climbs by 7 modulo 256: index 4 gives 31, index 5 gives
    // 38. Neighbouring bytes differ, so a shifted or dropped byte shows in a comparison.
    for (size_t i = 0; i < n; ++i)
        out[i] = i < 4 ? 0xFF : static_cast<uint8_t>(i * 7 + 3);
    return out;
}

// The bytes of a PROM hex file as the script shifts them into the flash,
// each at its address from 0: srec_cat's image with each byte's bits
// reversed. Empty without srec_cat.
std::vector<uint8_t> ScriptImage(const std::string& file, const std::string& out)
{
    // An empty result is the signal on which callers skip their test, both when the tool is absent
    // and when its run fails.
    if (!fs::exists("/usr/bin/srec_cat"))
        return {};
    // The quotes keep a path with spaces in it one argument for the shell.
    const std::string command = "/usr/bin/srec_cat '" + file + "' -intel -o '" + out + "' -binary";
    if (std::system(command.c_str()) != 0)
        return {};
    std::vector<uint8_t> bytes = Read(out);
    // Bit i moves to bit 7 - i: 0x01 becomes 0x80, and 0x12 (00010010) becomes 0x48 (01001000).
    for (uint8_t& b : bytes) {
        uint8_t r = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1u << i))
                r = static_cast<uint8_t>(r | (0x80u >> i));
        b = r;
    }
    return bytes;
}

// Each test gets its own panel, engine and simulated board, so the flash contents and the command
// counts start afresh and no test depends on what another wrote.
class KestradFlashRun : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_EQ(p.loaded, 0);
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        platform::LptGateReset();
        // The runtime directory is moved into the test's own folder, so that what is kept there is
        // not shared with the user's session. The variable belongs to the whole process, and each
        // SetUp sets it anew.
        const std::string runDir = p.shell.folder.File("run");
        fs::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        std::string error;
        board = sim::SimBoard::Load(kSource + "/sim/boards/spiflash.json", error);
        ASSERT_TRUE(board) << error;
        // The board and the "SIM" cable setting are both in place before the chain file is opened,
        // and so before any run can look for them.
        sim::SetCurrentBoard(board);
        dialogs::WritePortCableSetting(p.shell.context, dialogs::kKeyCable, "SIM");
        p.shell.context.g_strStartDir = TARKON_BIN_DIR;
        ASSERT_EQ(p.panel->OpenChainFile(kSource + "/examples/kestrad_flash.xcf"), 1) << p.Pane();
    }
    void TearDown() override
    {
        // The panel goes first, while the engine is still there; then the engine, and the current
        // board last. Clearing the board keeps the next test from finding this one's.
        p.panel.reset();
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }
    // The device is looked up on each call, not kept, because tests open other chain files and a
    // stored pointer would belong to the project before.
    XcfChainDev* Device() const { return p.panel->Project()->GetChain(0)->GetDevice(0); }
    XcfFlashDevice* Flash() const { return Device()->GetFPGALoader()->GetFlashDeviceInfo(); }
    // The device's operation and data file, the flash's own operation alike.
    void Use(const std::string& operation, const std::string& file)
    {
        // The operation has to be set on the device and on its flash alike; the data file is set
        // on the device only.
        Device()->SetOperation(operation.c_str());
        Device()->SetFile(file.c_str());
        Flash()->SetOperation(operation.c_str());
    }
    std::vector<uint8_t> Memory(size_t n) const
    {
        // The result is a copy of the first flash's leading bytes, so a later run does not alter
        // it. A count beyond the flash's size is cut to that size.
        const auto& m = board->Flashes()[0]->Memory();
        return std::vector<uint8_t>(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(std::min(n, m.size())));
    }

    kestradtest::Panel p;
    // The fixture shares ownership of the board with the simulator, so tests can read its flash
    // and counters after a run.
    std::shared_ptr<sim::SimBoard> board;

private:
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

TEST_F(KestradFlashRun, TheExampleProgramsTheFlashFromItsIntelHexFile)
{
    // The expected bytes come from an independent tool, not from the project's own hex reader, so
    // an error in that reader cannot hide in both sides of the comparison.
    const std::vector<uint8_t> image = ScriptImage(kSource + "/examples/flash.mcs", p.shell.folder.File("img.bin"));
    if (image.empty())
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    EXPECT_EQ(p.panel->Download(), 1) << p.Pane();
    EXPECT_EQ(Memory(image.size()), image);
    EXPECT_EQ(Flash()->GetDataSize(), image.size()) << "the measured size is stored";
    EXPECT_NE(p.Pane().find("\r\nDevice1 sl10: simspi8: SPI Flash Erase,Program,Verify\r\n"), std::string::npos)
        << p.Pane();
    EXPECT_NE(p.Pane().find(" Operation Done. No Error.\r\n"), std::string::npos);
    EXPECT_EQ(p.hardware.status, "PASSED");
    // The temporary bitstream must not be left in the working directory once the run is over.
    EXPECT_FALSE(fs::exists(p.shell.context.g_strWorkingDir + "/tmpBitstream.bit"));
}

// The flash programmer's pseudo device stands for no device of the chain
// (one set up in the window has no instruction length at all): the check
// leaves the chain unverified and the flash is programmed.
TEST_F(KestradFlashRun, TheFpgaLoaderPseudoDeviceLeavesTheChainUnverified)
{
    // This replaces the chain file that SetUp opened, so Device() now gives the loader's pseudo
    // device.
    ASSERT_EQ(p.panel->OpenChainFile(kSource + "/examples/flash.xcf"), 1) << p.Pane();
    ASSERT_STREQ(Device()->GetName(), "FPGA Loader");
    Device()->GetByPass()->SetInstrLen(0);
    EXPECT_EQ(p.panel->Download(), 1) << p.Pane();
    EXPECT_NE(p.Pane().find("\r\nCheck configuration setup: Successful.\r\n"), std::string::npos) << p.Pane();
    EXPECT_EQ(p.Pane().find("JTAG Chain Verification"), std::string::npos) << p.Pane();
    // Counting page programs shows that data reached the flash; the return value alone would not
    // tell a run that skipped the writing.
    EXPECT_GT(board->Flashes()[0]->Stats().pagePrograms, 0u);
}

TEST_F(KestradFlashRun, TheSharedHexFileIsProgrammedAsSrecCatReadsIt)
{
    const std::string hex = std::string(TARKON_TESTDATA_DIR) + "/hex/in.hex";
    if (!fs::exists(hex))
        GTEST_SKIP() << "no " << hex;
    const std::vector<uint8_t> image = ScriptImage(hex, p.shell.folder.File("img.bin"));
    if (image.empty())
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    // The file is given through the window's field, not through the project, as a user would enter
    // it.
    p.panel->View()[kestrad::kDataFile].text = hex;
    EXPECT_EQ(p.panel->Download(), 1) << p.Pane();
    // The file's data lies from 0x100 on; below it the image has no data.
    ASSERT_EQ(image.size(), 0x140u);
    // The data fills 0x100 to 0x13F, 64 bytes. The 256 bytes before it are only filler in
    // srec_cat's binary, so the comparison leaves them out.
    const std::vector<uint8_t> memory = Memory(image.size());
    EXPECT_EQ(std::vector<uint8_t>(memory.begin() + 0x100, memory.end()),
              std::vector<uint8_t>(image.begin() + 0x100, image.end()));
    // The stored size is counted from address 0 to the end of the data: 0x140, not the 64 bytes
    // that the file really holds.
    EXPECT_EQ(Flash()->GetDataSize(), 0x140u);
}

TEST_F(KestradFlashRun, SizesAgainstTheFlash)
{
    struct Case {
        uint32_t code;
        size_t bytes;
        int result; // of the Download
        const char* message; // empty: none
    };
    // The messages give each size code in bytes: 512 goes with 65536 and 8 with 1048576. The same
    // 70000 bytes are thus too many for the first and fit the second, and the last row is a single
    // byte over the limit.
    const Case cases[] = {
        {512, 70000, 0, "Data processing size 70000 Bytes is bigger than selected device's memory size 65536 Bytes."},
        {8, 70000, 1, ""},
        {8, 1048577, 0, "Data processing size 1048577 Bytes is bigger than selected device's memory size 1048576 Bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string file = p.shell.folder.File("image" + std::to_string(c.code) + "_" + std::to_string(c.bytes) + ".bin");
        Write(file, Pattern(c.bytes));
        p.panel->View()[kestrad::kDataFile].text = file;
        Flash()->SetDeviceSize(c.code);
        // The size measured by an earlier row is cleared, so that each row has its own file
        // measured.
        Flash()->SetDataSize(0);
        // The pane is emptied so that a message found below belongs to this row.
        p.shell.ui.SetPane("");
        EXPECT_EQ(p.panel->Download(), c.result) << p.Pane();
        if (*c.message) {
            EXPECT_NE(p.Pane().find(c.message), std::string::npos) << p.Pane();
        }
        // The last byte, at 69999 or 0x1116F, lies in the sector starting at 0x10000. The end
        // address is that sector's start, not the address of the last byte.
        if (c.result == 1) {
            EXPECT_EQ(Memory(c.bytes), Pattern(c.bytes));
            // 70,000 bytes span two 64 KiB sectors: the window ends at the second.
            EXPECT_EQ(Flash()->GetEndAddress(), 0x10000u);
        }
    }
}

TEST_F(KestradFlashRun, RunsThatCannotGoFailWithTheirMessage)
{
    // A sample of the flash before any case, compared at the end to show that the failing runs did
    // not write there.
    const std::vector<uint8_t> before = Memory(64);
    struct Case {
        const char* name;
        // Spoils one thing after the example has been opened. It takes the fixture as an argument
        // because the table's lambdas capture nothing.
        std::function<void(KestradFlashRun&)> arrange;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"no data", [](KestradFlashRun& t) { t.Use("SPI Flash Erase,Program,Verify", ""); }, -1,
         "(no data file): file is invalid or not supported in this version."},
        {"unreadable data", [](KestradFlashRun& t) { t.Use("SPI Flash Program", t.p.shell.folder.File("none.bin")); },
         -1, "none.bin: file is invalid or not supported in this version."},
        {"read without read-back file", [](KestradFlashRun& t) { t.Use("SPI Flash Read and Save", ""); }, -1,
         "\r\nPlease enter the readback file in Flash Device Setup Dialog.\r\n\tOperation Failed.\r\n"},
        {"no script", [](KestradFlashRun& t) {
             t.p.shell.context.g_pDeviceList->GetDeviceWithCodeName("simspi8")->SetAlgTemplate("NoSuch.svp");
         }, -1, "\r\n\tFailed to read algorithm file: NoSuch.svp\r\n"},
        {"flash not in the database", [](KestradFlashRun& t) { t.Flash()->SetName("nosuchflash"); }, -1,
         "Failed to match the device: nosuchflash"},
        {"no loader", [](KestradFlashRun& t) { t.Device()->GetFPGALoader()->SetFlashDeviceInfo(nullptr); }, -1,
         "\r\nFPGA Loader Not found. Operation Failed.\r\n"},
    };
    DeviceInfo* record = p.shell.context.g_pDeviceList->GetDeviceWithCodeName("simspi8");
    // One case changes the script name in the device database. Opening the chain file again does
    // not bring that back, so the name is kept here and restored before each case.
    const std::string script = record->GetAlgTemplate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record->SetAlgTemplate(script.c_str());
        // The file afresh: what the last case changed is not saved.
        p.shell.ui.answers = {tarkon::kAnswerNo};
        ASSERT_EQ(p.panel->OpenChainFile(kSource + "/examples/kestrad_flash.xcf"), 1);
        // The first pass has nothing to save and may leave the answer unused; it is cleared so
        // that no question raised by the run can pick it up.
        p.shell.ui.answers.clear();
        c.arrange(*this);
        p.shell.ui.SetPane("");
        // The runner is called directly, not through Download, so its own result of -1 is what
        // gets checked.
        EXPECT_EQ(p.panel->RunFlashOperation(0), c.result) << p.Pane();
        EXPECT_NE(p.Pane().find(c.message), std::string::npos) << p.Pane();
    }
    record->SetAlgTemplate(script.c_str());
    EXPECT_EQ(Memory(64), before) << "nothing was written";
}

// The flash operations of the loader's family, one after the other on the
// same flash: each passes or fails by what the flash then holds.
TEST_F(KestradFlashRun, TheLoadersOperationsRunOnTheFlashInTurn)
{
    const std::string data = p.shell.folder.File("image.bin");
    Write(data, Pattern(70000));
    const std::string readBack = p.shell.folder.File("read.hex");
    std::vector<uint8_t> programmed;
    struct Step {
        const char* operation;
        int result; // of the Download
    };
    // The order carries the test. The blank check fails while the data is there and passes after
    // Erase All, and the verify does the opposite. Program,Verify can then do without an erase
    // because the flash is already blank.
    const Step steps[] = {
        {"SPI Flash Erase,Program,Verify", 1}, {"SPI Flash Verify Only", 1}, {"SPI Flash Blank Check", 0},
        {"SPI Flash Read and Save", 1},        {"SPI Flash Erase All", 1},   {"SPI Flash Blank Check", 1},
        {"SPI Flash Verify Only", 0},          {"SPI Flash Program,Verify", 1}, {"SPI Flash Verify Only", 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.operation);
        // The list is cut down to this one operation and it is selected, so Download runs it
        // whatever the panel offered before.
        p.panel->View().operations.entries = {s.operation};
        p.panel->View().operations.selected = 0;
        p.panel->View()[kestrad::kDataFile].text = data;
        Flash()->SetReadBackFile(readBack.c_str());
        p.shell.ui.SetPane("");
        EXPECT_EQ(p.panel->Download(), s.result) << p.Pane();
        EXPECT_EQ(p.hardware.status, s.result == 1 ? "PASSED" : "FAILED");
        // The flash has to be copied at this very step, since the next one erases it and the
        // comparison comes after the loop.
        if (std::string(s.operation) == "SPI Flash Read and Save")
            programmed = Memory(70000);
    }
    // The read-back, an Intel hex file, holds what the flash held then.
    const std::string image = p.shell.folder.File("read.img");
    unsigned start = 0;
    // The saved hex file is turned back into plain bytes; 0 means that the conversion succeeded.
    ASSERT_EQ(HEX2BIN(readBack.c_str(), &start, image.c_str()), 0);
    const std::vector<uint8_t> saved = Read(image);
    // The read may cover more than the data, so only a lower bound is asked. It is fatal because
    // the next line takes an iterator 70000 bytes in.
    ASSERT_GE(saved.size(), 70000u);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + 70000), programmed);
}

TEST_F(KestradFlashRun, ABypassRunsNothingAndPasses)
{
    Use("SPI Flash Bypass", "");
    EXPECT_EQ(p.panel->RunFlashOperation(0), 1) << p.Pane();
    // Not a single command may reach the flash, not even one to identify it. The board is new for
    // this test, so the counter started at zero.
    EXPECT_EQ(board->Flashes()[0]->Stats().commands, 0u);
}

// Every long name of the processor's operations, and names left as they are.
TEST(FlashOperationNames, MapToTheProcessorsOperations)
{
    // The 13 prefixes and 21 bases make 273 names. Many of these pairs are no operation of the
    // processor and must come back unchanged. The empty prefix stands for the bare names.
    const char* const prefixes[] = {"Parallel Flash", "SPI Flash",  "SPI MRAM",   "SPI XFlash", "SPI Flash Background",
                                    "SPIm Flash",     "SPIm XFlash", "SPIm Flash Background", "SPI", "Parallel", "SPIm",
                                    "Parallel FLASH", ""};
    const char* const bases[] = {"Program", "Refresh,Program", "Program,Refresh", "Erase,Program,Verify",
                                 "Refresh,Erase,Program,Verify", "Program,Verify", "Refresh,Program,Verify",
                                 "Erase,Program,Verify,Refresh", "Program,Verify,Refresh", "Verify Only", "Erase All",
                                 "Unlock Device", "Set POWER2 Mode", "Blank Check", "Disabled", "Read and Save",
                                 "Calculate File Size Checksum", "Calculate Device Size Checksum",
                                 "Erase Sector(s) Only", "Uploaded", "Bypass"};
    int mapped = 0;
    for (const char* prefix : prefixes)
        for (const char* base : bases) {
            // With the empty prefix the base is taken as it is, since a leading space would make
            // it another name.
            const std::string name = *prefix ? std::string(prefix) + " " + base : std::string(base);
            // Only a changed name can be counted, because an unknown name and one that maps to
            // itself look alike here. That is why the total below adds one.
            if (flashprep::CoreOperation(name, true) != name)
                ++mapped;
        }
    // "Set POWER2 Mode" alone maps to itself: 158 names in all.
    EXPECT_EQ(mapped + 1, 158);
    struct Case {
        const char* name;
        const char* core;
    };
    // A leading "Refresh," is dropped from the full erase and program run, while a trailing one is
    // kept. A checksum over the device runs as a read. The rows with equal columns are names that
    // must pass through untouched, though their prefix or base is known from other names.
    const Case cases[] = {
        {"SPI Flash Refresh,Erase,Program,Verify", "Erase,Program,Verify"},
        {"SPI Flash Program,Verify,Refresh", "Program,Verify,Refresh"},
        {"SPI MRAM Erase All", "SPI MRAM Erase All"},
        {"SPI Flash Background Refresh,Program", "SPI Flash Background Refresh,Program"},
        {"Parallel FLASH Uploaded", "Uploaded"},
        {"Calculate Device Size Checksum", "Read and Save"},
        {"SPI Flash Scan Device", "SPI Flash Scan Device"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(flashprep::CoreOperation(c.name, true), c.core) << c.name;
}

} // namespace
