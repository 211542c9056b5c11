// The flash memories behind the simulated board's FPGA written as SVF:
// the file of the example chain, of the turbo form and of a flash chain,
// each played by OpenOCD (an independent SVF player) on a fresh board,
// which then holds the images; and the refusals an SVF file cannot serve.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "algorithm/tests/SvfCheck.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/tests/SvfTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = TARKON_SOURCE_DIR;
const std::string kBoard = kSource + "/sim/boards/spiflash.json";
const std::string kExampleHex = kSource + "/examples/flash.mcs";

uint8_t Reverse(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = static_cast<uint8_t>(r | (0x80u >> i));
    return r;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    for (uint8_t b : bytes) {
        out += "0123456789ABCDEF"[b >> 4];
        out += "0123456789ABCDEF"[b & 0xF];
    }
    return out;
}

// What a flash holds after the hex file is programmed: srec_cat's bytes,
// each bit-reversed as the suite's PROM hex files keep them.
std::string FlashOf(const std::string& hexFile, const std::string& scratch)
{
    const std::string command = "/usr/bin/srec_cat '" + hexFile + "' -intel -o '" + scratch + "' -binary";
    if (std::system(command.c_str()) != 0)
        return "";
    std::ifstream in(scratch, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    for (uint8_t& b : bytes)
        b = Reverse(b);
    return Hex(bytes);
}

void SetBypass(XcfChainDev* d)
{
    std::string ones = "11111111", zero = "0";
    d->GetByPass()->SetInstrLen(8);
    d->GetByPass()->SetInstr(ones.data());
    d->GetByPass()->SetBypassLen(1);
    d->GetByPass()->SetBypassVal(zero.data());
}

void Describe(XcfFlashDevice& f, const char* name, uint32_t code, const char* operation)
{
    f.SetName(name);
    f.SetFamilyName("SimSPI Flash");
    f.SetOperation(operation);
    f.SetDeviceID(0x40);
    f.SetDeviceSize(code);
    f.SetBUSYConnect(true);
    f.SetWEConnect(true);
}

class FlashSvf : public ::testing::Test {
protected:
    FlashSvf()
    {
        loaded = svftest::UseSuiteDatabase(shell);
        project.GetOptions()->SetStartTAP("TLR");
        project.GetOptions()->SetEndTAP("TLR");
        XcfChain* chain = project.NewChain();
        chain->SetComm("JTAG");
        programmer = chain->NewDevice();
        programmer->SetPos(1);
        programmer->SetName("FPGA Loader");
        programmer->SetFamily("FPGA Loader");
        programmer->SetOperation("SPI Flash Erase,Program,Verify");
        programmer->SetFile(kExampleHex.c_str());
        programmer->GetDeviceOption()->SetAccessMode("SPI Flash Programming");
        SetBypass(programmer);
        XcfFPGALoader* loader = programmer->NewFPGALoader();
        XcfChainDev* cpld = loader->NewCPLDDevice();
        cpld->SetName("sl10");
        cpld->SetFamily("SimLoader");
        cpld->SetOperation("Bypass");
        SetBypass(cpld);
    }
    // The chain SVF of the project as the command line writes it (Rev D).
    int Build()
    {
        engine.SetProject(&project);
        engine.m_bRevD = 1;
        const int rc = engine.BuildSequentialChainSVF(out.c_str(), 0);
        engine.DeleteTempFiles();
        return rc;
    }
    nlohmann::json Play()
    {
        return svftest::CheckWrittenSvf(out, kBoard, shell.folder.File("state.json"));
    }
    bool CanPlay() const { return !svftest::OpenOcd().empty() && fs::exists("/usr/bin/srec_cat"); }
    // A second device of the chain, after the programmer, in bypass.
    void AddBypassedDevice()
    {
        XcfChainDev* other = project.GetChain(0)->NewDevice();
        other->SetPos(2);
        other->SetName("JTAG-NOP");
        other->SetFamily("Generic JTAG Device");
        other->SetOperation("Bypass");
        SetBypass(other);
    }

    shelltest::TestShell shell;
    int loaded = -1;
    XcfProject project;
    XcfChainDev* programmer = nullptr;
    CGenerateSVFDlg engine{shell.context};
    std::string out = shell.folder.File("flash.svf");
};

TEST_F(FlashSvf, TheExampleFlashIsProgrammedByItsSvfOnAFreshBoard)
{
    if (!CanPlay())
        GTEST_SKIP() << "openocd or srec_cat (Debian srecord) is not installed";
    ASSERT_EQ(loaded, 0);
    Describe(*project.GetChain(0)->GetDevice(0)->GetFPGALoader()->NewFLASHDevice(), "simspi8", 8,
             "SPI Flash Erase,Program,Verify");
    ASSERT_GE(Build(), 0) << shell.Log();
    const std::string text = shelltest::ReadText(out);
    EXPECT_EQ(text.find("LOOP"), std::string::npos) << "standard SVF has no loops";
    EXPECT_NE(text.find("! BRENVOK_NOTE \"Device\" \"simspi8\""), std::string::npos) << text.substr(0, 400);
    const nlohmann::json state = Play();
    ASSERT_TRUE(state.is_object());
    const std::string expected = FlashOf(kExampleHex, shell.folder.File("flash.bin"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(state["flashes"][0]["memory"].get<std::string>().substr(0, expected.size()), expected);
}

TEST_F(FlashSvf, TheTurboFormWritesTheSameFlashWithStandardHeaders)
{
    if (!CanPlay())
        GTEST_SKIP() << "openocd or srec_cat (Debian srecord) is not installed";
    Describe(*project.GetChain(0)->GetDevice(0)->GetFPGALoader()->NewFLASHDevice(), "simspi8", 8,
             "SPI Flash Erase,Program,Verify");
    engine.SetProject(&project);
    engine.m_bRevD = 1;
    ASSERT_GE(engine.BuildTurboFPGALoaderSVF(out), 0) << shell.Log();
    engine.DeleteTempFiles();
    const nlohmann::json state = Play();
    ASSERT_TRUE(state.is_object());
    const std::string expected = FlashOf(kExampleHex, shell.folder.File("flash.bin"));
    EXPECT_EQ(state["flashes"][0]["memory"].get<std::string>().substr(0, expected.size()), expected);
}

TEST_F(FlashSvf, AFlashChainIsWrittenFlashAfterFlashAndInOneRun)
{
    if (!CanPlay())
        GTEST_SKIP() << "openocd or srec_cat (Debian srecord) is not installed";
    for (bool turbo : {false, true}) {
        SCOPED_TRACE(turbo ? "one run" : "flash after flash");
        XcfFPGALoader* loader = project.GetChain(0)->GetDevice(0)->GetFPGALoader();
        XcfFlashChain* chain = loader->NewFlashChain();
        loader->SetTurboMode(turbo);
        const char* names[] = {"simspi8", "simspi2"};
        const uint32_t codes[] = {8, 2};
        for (int i = 0; i < 2; ++i) {
            XcfFlashDevice* f = chain->NewDevice();
            Describe(*f, names[i], codes[i], "Erase,Program,Verify");
            f->SetDevicePos(static_cast<uint32_t>(i + 1));
            f->SetFile(kExampleHex.c_str());
        }
        fs::remove(out);
        ASSERT_GE(Build(), 0) << shell.Log();
        const nlohmann::json state = Play();
        ASSERT_TRUE(state.is_object());
        const std::string expected = FlashOf(kExampleHex, shell.folder.File("flash.bin"));
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(state["flashes"][i]["memory"].get<std::string>().substr(0, expected.size()), expected) << i;
    }
}

// The first flash of a chain without data: an operation that needs none is
// written and the second flash follows it; a programming without a file and
// an operation the flash does not offer fail by name and leave no file,
// where the file ended after the chain's first flash as a success.
TEST_F(FlashSvf, AFlashOfAChainWithoutDataIsWrittenOrFailsByNameAndNeverEndsTheFileUnseen)
{
    struct Case {
        const char* operation;
        bool written;
        const char* named;
    };
    for (const Case& c : {Case{"Blank Check", true, ""}, Case{"Erase,Program,Verify", false, "(no data file)"},
                          Case{"Verify", false, "The flash simspi8 offers no operation \"Verify\"."}}) {
        SCOPED_TRACE(c.operation);
        XcfFPGALoader* loader = project.GetChain(0)->GetDevice(0)->GetFPGALoader();
        XcfFlashChain* chain = loader->NewFlashChain();
        const char* names[] = {"simspi8", "simspi2"};
        const uint32_t codes[] = {8, 2};
        for (int i = 0; i < 2; ++i) {
            XcfFlashDevice* f = chain->NewDevice();
            Describe(*f, names[i], codes[i], i == 0 ? c.operation : "Erase,Program,Verify");
            f->SetDevicePos(static_cast<uint32_t>(i + 1));
            f->SetFile(i == 0 ? "" : kExampleHex.c_str());
        }
        fs::remove(out);
        const std::size_t from = shell.Log().size();
        const int rc = Build();
        if (c.written) {
            ASSERT_GE(rc, 0) << shell.Log();
            EXPECT_NE(shelltest::ReadText(out).find("! BRENVOK_NOTE \"Device\" \"simspi2\""), std::string::npos)
                << "the second flash follows";
        } else {
            EXPECT_EQ(rc, CGenerateSVFDlg::kRefused) << shell.Log();
            EXPECT_NE(shell.Log().find(c.named, from), std::string::npos) << shell.Log().substr(from);
            EXPECT_FALSE(fs::exists(out));
        }
    }
}

// A turbo chain file: the chain's run with the loader's FPGA in the
// programmer's place, then the flash behind it, in one file. (The flash is
// reached through the FPGA's bridge, which hands every bit of a scan to the
// flash: the simulated board holds the FPGA alone.)
TEST_F(FlashSvf, ATurboChainFileRunsTheChainThenWritesTheFlashBehindTheLoader)
{
    if (!CanPlay())
        GTEST_SKIP() << "openocd or srec_cat (Debian srecord) is not installed";
    Describe(*project.GetChain(0)->GetDevice(0)->GetFPGALoader()->NewFLASHDevice(), "simspi8", 8,
             "SPI Flash Erase,Program,Verify");
    engine.SetProject(&project);
    engine.m_bRevD = 1;
    ASSERT_GE(engine.BuildTurboChainSVF(out.c_str(), 0), 0) << shell.Log();
    engine.DeleteTempFiles();
    EXPECT_NE(shell.Log().find("Build Turbo Chain SVF File: Successful."), std::string::npos);
    const std::string text = shelltest::ReadText(out);
    // The loader's FPGA stands in the chain's run; the flash part follows it.
    const std::size_t flash = text.find("! BRENVOK_NOTE \"Device\" \"simspi8\"");
    EXPECT_NE(shell.Log().find("\r\n\tProcessing JTAG Chain\r\n"), std::string::npos) << shell.Log();
    EXPECT_NE(shell.Log().find("\r\nDevice1 FPGA Loader: sl10: Bypass\r\n"), std::string::npos) << shell.Log();
    ASSERT_NE(flash, std::string::npos) << text.substr(0, 2000);
    EXPECT_LT(text.find("! Chain description."), flash);
    const nlohmann::json state = Play();
    ASSERT_TRUE(state.is_object());
    const std::string expected = FlashOf(kExampleHex, shell.folder.File("flash.bin"));
    EXPECT_EQ(state["flashes"][0]["memory"].get<std::string>().substr(0, expected.size()), expected);
}

TEST_F(FlashSvf, ATurboChainFileRefusesALoaderItCannotServeAndLeavesNoFile)
{
    struct Case {
        const char* name;
        const char* fpga;
        const char* flashOperation;
        const char* shown;
    };
    const Case cases[] = {
        {"no FPGA", "N/A", "SPI Flash Erase,Program,Verify", "FPGA Loader is not supported in this version."},
        {"flash scan", "sl10", "SPI Flash Scan Device", "Operation is not supported in SVF mode."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XcfFPGALoader* loader = project.GetChain(0)->GetDevice(0)->GetFPGALoader();
        loader->GetCPLDDeviceInfo()->SetName(c.fpga);
        Describe(*loader->NewFLASHDevice(), "simspi8", 8, c.flashOperation);
        shelltest::WriteText(out, "old");
        engine.SetProject(&project);
        EXPECT_EQ(engine.BuildTurboChainSVF(out.c_str(), 0), CGenerateSVFDlg::kLoaderNotExpressible) << shell.Log();
        engine.DeleteTempFiles();
        EXPECT_FALSE(fs::exists(out));
        EXPECT_NE(shell.Log().find(c.shown), std::string::npos) << shell.Log();
    }
}

// The flash part is SVF only: a TKE file of the chain, whether the loader is
// the chain's one device or one of several, is refused and not written.
TEST_F(FlashSvf, ATkeFileRefusesTheFlashBehindTheLoader)
{
    Describe(*project.GetChain(0)->GetDevice(0)->GetFPGALoader()->NewFLASHDevice(), "simspi8", 8,
             "SPI Flash Erase,Program,Verify");
    for (const int devices : {1, 2}) {
        SCOPED_TRACE(devices);
        if (devices == 2)
            AddBypassedDevice();
        engine.m_nTkeMode = 2;
        const std::size_t logged = shell.Log().size();
        EXPECT_EQ(Build(), CGenerateSVFDlg::kLoaderNotExpressible) << shell.Log();
        EXPECT_FALSE(fs::exists(out));
        EXPECT_NE(shell.Log().find("\r\nDevice1: the flash memory behind the FPGA Loader cannot be written into a TKE "
                                   "file in this version.\r\n",
                                   logged),
                  std::string::npos)
            << shell.Log();
    }
}

// In a chain of several devices the flash part is framed by the others'
// bypass bits like any device's part.
TEST_F(FlashSvf, InAChainOfSeveralDevicesTheFlashPartIsFramed)
{
    Describe(*project.GetChain(0)->GetDevice(0)->GetFPGALoader()->NewFLASHDevice(), "simspi8", 8,
             "SPI Flash Erase,Program,Verify");
    AddBypassedDevice();
    ASSERT_GE(Build(), 0) << shell.Log();
    const std::string text = shelltest::ReadText(out);
    EXPECT_TRUE(svftest::LintPasses(out));
    EXPECT_NE(text.find("SDR 24 TDI(0000F9) TDO(025A00) MASK(FFFF00)"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("HIR 8"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("! Device: FPGA Loader: simspi8  SPI Flash Erase,Program,Verify " + kExampleHex),
              std::string::npos)
        << text.substr(0, 2000);
}

// A loader device with an operation of its own: its part comes first in
// the device's part of the chain file, the flash part after it.
TEST_F(FlashSvf, ALoaderDeviceThatRunsAnOperationIsFollowedByItsFlash)
{
    XcfFPGALoader* loader = project.GetChain(0)->GetDevice(0)->GetFPGALoader();
    Describe(*loader->NewFLASHDevice(), "simspi8", 8, "SPI Flash Erase,Program,Verify");
    XcfChainDev* cpld = loader->GetCPLDDeviceInfo();
    cpld->SetName("sf256");
    cpld->SetFamily("SimFuse");
    cpld->SetPackage("SIM8");
    cpld->SetOperation("Erase,Program,Verify");
    cpld->SetFile((kSource + "/examples/u3.jed").c_str());
    AddBypassedDevice();
    ASSERT_GE(Build(), 0) << shell.Log();
    EXPECT_TRUE(svftest::LintPasses(out));
    const std::string text = shelltest::ReadText(out);
    const std::size_t flash = text.find("SDR 24 TDI(0000F9) TDO(025A00) MASK(FFFF00)");
    ASSERT_NE(flash, std::string::npos) << text.substr(0, 3000);
    // The fuse device's program instruction (E1) comes before the flash's.
    const std::size_t own = text.find("SIR\t8\tTDI  (E1);");
    ASSERT_NE(own, std::string::npos);
    EXPECT_LT(own, flash);
}

// What an SVF file cannot answer is refused, and no file is left.
TEST_F(FlashSvf, ReadChecksumAndScanOperationsAreRefused)
{
    struct Case {
        const char* operation;
        int result;
    };
    for (const Case& c : {Case{"SPI Flash Read and Save", -1}, Case{"SPI Flash Calculate File Size Checksum", -1},
                          Case{"SPI Flash Calculate Device Size Checksum", -1}, Case{"SPI Flash Scan Device", -26}}) {
        SCOPED_TRACE(c.operation);
        programmer->SetOperation(c.operation);
        XcfFlashDevice* f = project.GetChain(0)->GetDevice(0)->GetFPGALoader()->NewFLASHDevice();
        Describe(*f, "simspi8", 8, c.operation);
        EXPECT_EQ(Build(), c.result) << shell.Log();
        EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_NE(shell.Log().find("Operation is not supported"), std::string::npos) << shell.Log();
}

TEST_F(FlashSvf, AFlashTheDatabaseLacksFails)
{
    Describe(*project.GetChain(0)->GetDevice(0)->GetFPGALoader()->NewFLASHDevice(), "nosuch", 8,
             "SPI Flash Erase,Program,Verify");
    EXPECT_EQ(Build(), CGenerateSVFDlg::kRefused);
    EXPECT_NE(shell.Log().find("\r\n\tFailed to match the device: nosuch\r\n"), std::string::npos) << shell.Log();
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(FlashSvf, ALoaderWithoutAFlashIsRefused)
{
    EXPECT_EQ(Build(), CGenerateSVFDlg::kRefused);
    EXPECT_NE(shell.Log().find("FPGA Loader Not found. Operation Failed."), std::string::npos) << shell.Log();
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(FlashSvf, AProgrammingWithoutReadableDataFailsAndWritesNoFile)
{
    programmer->SetFile(shell.folder.File("missing.mcs").c_str());
    Describe(*project.GetChain(0)->GetDevice(0)->GetFPGALoader()->NewFLASHDevice(), "simspi8", 8,
             "SPI Flash Erase,Program,Verify");
    EXPECT_EQ(Build(), CGenerateSVFDlg::kRefused);
    EXPECT_NE(shell.Log().find("missing.mcs: file is invalid or not supported in this version."), std::string::npos)
        << shell.Log();
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
