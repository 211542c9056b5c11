// The flash preparation that the loader download and its SVF twins share:
// the core operations of the long names, the size limits by size code, the
// address window, the protected sectors, and the script each loader and
// flash family gets.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "chain/XcfChainDev.h"
#include "chain/XcfFlashDevice.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/svf/FlashPreparation.h"

namespace {

namespace fs = std::filesystem;

// The lookup goes by the whole name: one that is not in the table, such as "SPI MRAM Erase All",
// comes back unchanged and is no error. Both checksum names shrink to "Read and Save", so code
// that must tell a file size checksum from a device size one has to look at the long name, not at
// the core operation.
TEST(FlashPreparation, LongNamesComeDownToTheirCoreOperation)
{
    struct Case {
        const char* name;
        const char* core;
    };
    const Case cases[] = {
        {"SPI Flash Erase,Program,Verify", "Erase,Program,Verify"},
        {"SPIm Flash Background Refresh,Erase,Program,Verify", "Erase,Program,Verify"},
        {"Parallel Flash Refresh,Program", "Program"},
        {"SPI Flash Background Refresh,Program", "SPI Flash Background Refresh,Program"}, // not in the table
        {"SPI XFlash Calculate File Size Checksum", "Read and Save"},
        {"Calculate Device Size Checksum", "Read and Save"},
        {"SPI MRAM Erase All", "SPI MRAM Erase All"}, // MRAM has no Erase All
        {"SPI Erase Sector(s) Only", "Erase Sector(s) Only"},
        {"Parallel FLASH Uploaded", "Uploaded"},
        {"SPIm Bypass", "Bypass"},
        {"Set POWER2 Mode", "Set POWER2 Mode"},
        {"SPI Flash Scan Device", "Verify ID"},
        {"Erase,Program,Verify", "Erase,Program,Verify"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(flashprep::CoreOperation(c.name), c.core) << c.name;
    // The same name gives "Verify ID" in the table above, where the second argument is left at its
    // default.
    EXPECT_EQ(flashprep::CoreOperation("SPI Flash Scan Device", true), "SPI Flash Scan Device") << "kept for SVF";
}

// The checksum tests and CoreOperation disagree on purpose-built names: "SPI XFlash Calculate File
// Size Checksum" has the core "Read and Save", yet IsChecksumOperation denies it. Neither answer
// can stand in for the other.
TEST(FlashPreparation, ChecksumNamesLeaveOutTheXFlashForms)
{
    EXPECT_TRUE(flashprep::IsFileSizeChecksum("SPIm Flash Background Calculate File Size Checksum"));
    EXPECT_TRUE(flashprep::IsDeviceSizeChecksum("Calculate Device Size Checksum"));
    EXPECT_FALSE(flashprep::IsChecksumOperation("SPI XFlash Calculate File Size Checksum"));
    EXPECT_FALSE(flashprep::IsFileSizeChecksum("SPI Flash Calculate Device Size Checksum"));
}

TEST(FlashPreparation, SizeLimitsFollowTheSizeCodeInSixtyFourBits)
{
    struct Case {
        uint64_t size;
        uint32_t code;
        bool fits;
    };
    // The limit itself fits and one byte more does not. Code 16 means 16 Mbit, 16 * 131072 =
    // 2097152 bytes; 512 and 513 stand outside that rule, with 64 KiB and 64 MiB. In the last row
    // the low 32 bits of the size are all zero, so a size cut to 32 bits would look like no data
    // and fit.
    const Case cases[] = {
        {65536, 512, true},      {65537, 512, false},    {67108864, 513, true},   {67108865, 513, false},
        {2097152, 16, true},     {2097153, 16, false},
        // 600 MiB would wrap in 32 bits (times 8) and pass a 16 Mbit device.
        {600ull << 20, 16, false}, {1ull << 32, 4095, false},
    };
    // An empty text is the verdict "fits"; there is no separate flag to ask.
    for (const Case& c : cases)
        EXPECT_EQ(flashprep::SizeLimitText(c.size, c.code).empty(), c.fits) << c.size << " code " << c.code;
    EXPECT_EQ(flashprep::SizeLimitText(65537, 512),
              "\r\nData processing size 65537 Bytes is bigger than selected device's memory size 65536 Bytes.\r\n");
    EXPECT_EQ(flashprep::SizeLimitText(2097153, 16),
              "\r\nData processing size 2097153 Bytes is bigger than selected device's memory size 2097152 Bytes.\r\n");
    EXPECT_EQ(flashprep::DeviceBytes(512), 65536u);
    EXPECT_EQ(flashprep::DeviceBytes(513), 67108864u);
    EXPECT_EQ(flashprep::DeviceBytes(16), 2097152u);
}

// The fuse count is in bits and is rounded up to whole 64 KiB sectors: 1000000 / 8 = 125000 bytes
// is 65536 + 59464, hence 2. 524288 / 8 is exactly 65536 and gets no extra sector, and a loader
// with no fuses protects none.
TEST(FlashPreparation, ASecureFlashProtectsTheSectorsOfTheLoadersConfiguration)
{
    EXPECT_EQ(flashprep::ProtectedSectors(1000000), 2); // 125,000 bytes: one sector and a remainder
    EXPECT_EQ(flashprep::ProtectedSectors(524288), 1);
    EXPECT_EQ(flashprep::ProtectedSectors(0), 0);
}

// A database of the families the script choice tells apart, and a
// template for each flash under its folder.
class ScriptChoice : public ::testing::Test {
protected:
    // The files must all be in place before the database is loaded at the end. The DTD copied
    // first is the one the written database names in its DOCTYPE.
    void SetUp() override
    {
        for (const char* f : {"QorXDF.dtd", "ErrorList.txt"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + f, shell.folder.File(f));
        const std::string db = shell.context.g_strDatabaseDir;
        fs::create_directories(db + "/Flash");
        // none.svp, which the records NOFILE and P1 name, is not created here; the tests of a
        // missing template and of the parallel fallback depend on that. Each stream is a
        // temporary, so its file is closed before the next step.
        for (const char* t : {"spi.svp", "par.svp"})
            std::ofstream(db + "/Flash/" + t) << "# template\n";
        // The script choice tells the loader families apart by name and by FPGADeviceFamily, which
        // SimCpld lacks. F8 lists sixteen sector starts 0x10000 apart, 1 MiB in all, and the
        // address window test computes with them; changing the list changes its expected ends.
        std::ofstream(db + "/Tarkon.xdf") << R"(<?xml version='1.0' encoding='utf-8' ?>
<!DOCTYPE qorXDF SYSTEM "QorXDF.dtd" >
<qorXDF version="1.0">
  <Family name="SimSPI Flash">
    <Device name="F8"><Comm>JTAG</Comm><CodeName>f8</CodeName><TotalFuses>8</TotalFuses>
      <AlgoTemplate>spi.svp</AlgoTemplate>
      <Address_range>;0x000000;0x010000;0x020000;0x030000;0x040000;0x050000;0x060000;0x070000;0x080000;0x090000;0x0A0000;0x0B0000;0x0C0000;0x0D0000;0x0E0000;0x0F0000;</Address_range>
    </Device>
    <Device name="NOFILE"><Comm>JTAG</Comm><CodeName>nofile</CodeName><AlgoTemplate>none.svp</AlgoTemplate></Device>
    <Operation>&quot;Bypass&quot;</Operation>
  </Family>
  <Family name="Parallel Flash">
    <Device name="P1"><Comm>JTAG</Comm><CodeName>p1</CodeName><AlgoTemplate>none.svp</AlgoTemplate></Device>
    <Operation>&quot;Bypass&quot;</Operation>
  </Family>
  <Family name="SimLoader">
    <Device name="L1"><Comm>JTAG</Comm><CodeName>l1</CodeName><TotalFuses>1000000</TotalFuses></Device>
    <Operation>&quot;Bypass&quot;</Operation><FPGADeviceFamily>YES</FPGADeviceFamily>
  </Family>
  <Family name="BrenvokWembo">
    <Device name="W1"><Comm>JTAG</Comm><CodeName>w1</CodeName></Device>
    <Operation>&quot;Bypass&quot;</Operation><FPGADeviceFamily>YES</FPGADeviceFamily>
  </Family>
  <Family name="BrenvokRovip2">
    <Device name="R2"><Comm>JTAG</Comm><CodeName>r2</CodeName></Device>
    <Operation>&quot;Bypass&quot;</Operation><FPGADeviceFamily>YES</FPGADeviceFamily>
  </Family>
  <Family name="SimCpld">
    <Device name="C1"><Comm>JTAG</Comm><CodeName>c1</CodeName></Device>
    <Operation>&quot;Bypass&quot;</Operation>
  </Family>
</qorXDF>
)";
        const int loaded = tarkon::LoadStartupDeviceDatabase(shell.context);
        std::string shown;
        for (const auto& e : shell.ui.Events())
            shown += e.text;
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // database that did not load. The collected messages show why.
        ASSERT_GE(loaded, 0) << shown;
    }
    // Returns the chosen path and leaves the return code in result, which the next call
    // overwrites, so check it before choosing again. The loader is named "l1" whatever its family,
    // so between rows only the family and the other arguments vary.
    std::string Choose(const char* flash, const char* flashFamily, const char* loaderFamily,
                       flashprep::ScriptForm form = flashprep::ScriptForm::kDownload, const char* access = "",
                       const char* bsdl = "", bool we = true)
    {
        loader.SetFamily(loaderFamily);
        loader.SetName("l1");
        flashprep::ScriptChoice choice;
        choice.form = form;
        choice.flashName = flash;
        choice.flashFamily = flashFamily;
        choice.loader = &loader;
        choice.accessMode = access;
        choice.bsdlFile = bsdl;
        choice.weConnected = we;
        std::string path;
        result = flashprep::ChooseScript(shell.context, choice, path);
        return path;
    }
    std::string Db(const std::string& tail) const { return shell.context.g_strDatabaseDir + tail; }

    shelltest::TestShell shell;
    XcfChainDev loader;
    int result = 0;
};

TEST_F(ScriptChoice, TheTemplateIsAdjustedByTheFlashAndLoaderFamilies)
{
    using flashprep::ScriptForm;
    struct Case {
        const char* name;
        const char* loaderFamily;
        ScriptForm form;
        const char* access;
        const char* bsdl;
        bool we;
        // A string and not a const char* like its neighbours: Db() builds the path at run time,
        // and a pointer into its temporary would dangle.
        std::string path;
    };
    // Each path is spi.svp with a suffix put before the extension. With a BSDL file a download
    // gets _Bscan, or _Bscan_full when WE is not connected, while the SVF form gets _Bscan_full
    // even with WE. The last row shows that the chain form overrides the rest: slave SPI access, a
    // BSDL file and no WE still end in _Wembo_IP.
    const Case cases[] = {
        {"an FPGA loader", "SimLoader", ScriptForm::kDownload, "", "", true, Db("/Flash/spi_IP.svp")},
        {"no FPGA", "SimCpld", ScriptForm::kDownload, "", "", true, Db("/Flash/spi.svp")},
        {"boundary scan with WE", "SimLoader", ScriptForm::kDownload, "", "fpga.bsd", true, Db("/Flash/spi_Bscan.svp")},
        {"boundary scan without WE", "SimLoader", ScriptForm::kDownload, "", "fpga.bsd", false,
         Db("/Flash/spi_Bscan_full.svp")},
        {"boundary scan in SVF", "SimLoader", ScriptForm::kSvf, "", "fpga.bsd", true, Db("/Flash/spi_Bscan_full.svp")},
        {"a direct-SPI loader", "BrenvokWembo", ScriptForm::kDownload, "", "", true, Db("/Flash/spi_Wembo_IP.svp")},
        {"slave SPI", "BrenvokRovip2", ScriptForm::kDownload, "SSPI Flash Programming", "", true,
         Db("/Flash/spi_SSPI.svp")},
        {"a flash chain's flash", "BrenvokRovip2", ScriptForm::kChain, "SSPI Flash Programming", "fpga.bsd", false,
         Db("/Flash/spi_Wembo_IP.svp")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Choose("f8", "SimSPI Flash", c.loaderFamily, c.form, c.access, c.bsdl, c.we), c.path) << c.name;
        EXPECT_EQ(result, 0) << c.name;
    }
}

// P1 names the absent none.svp, just as NOFILE does, but here the choice succeeds with a fixed
// script name instead of failing.
TEST_F(ScriptChoice, AParallelFlashBehindAnFpgaFallsBackOnItsScript)
{
    EXPECT_EQ(Choose("p1", "Parallel Flash", "SimLoader"), Db("/Flash/SPANSION_IP_Algo.svp"));
    EXPECT_EQ(result, 0);
}

// The flash is looked up first, then its template. The second message gives the template as the
// record names it, without the folder.
TEST_F(ScriptChoice, AnUnknownFlashOrAMissingTemplateFailsWithItsMessage)
{
    Choose("nosuch", "SimSPI Flash", "SimLoader");
    EXPECT_EQ(result, -1);
    EXPECT_NE(shell.ui.Pane().find("\r\n\tFailed to match the device: nosuch\r\n"), std::string::npos);
    Choose("nofile", "SimSPI Flash", "SimLoader");
    EXPECT_EQ(result, -1);
    EXPECT_NE(shell.ui.Pane().find("\r\n\tFailed to read algorithm file: none.svp\r\n"), std::string::npos);
}

TEST_F(ScriptChoice, TheAddressWindowEndsAtTheLastSectorTheDataTouches)
{
    const DeviceInfo* record = shell.context.g_pDeviceList->GetDeviceWithCodeName("f8");
    ASSERT_NE(record, nullptr);
    struct Case {
        uint32_t base, size, endBefore;
        uint32_t base2, end;
    };
    // The end is normally the start of the sector holding the last byte: 0x20000 + 70000 = 0x31170
    // lies in the sector at 0x30000. Data within the first sector would so end at 0, hence the
    // special first row. In the fourth row 0xF0000 + 0x20000 = 0x110000 exceeds the 0x100000 bytes
    // of size code 8; the base drops to 0 and the last byte, 0x1FFFF, gives 0x10000.
    const Case cases[] = {
        {0, 65536, 0, 0, 65536},           // one whole sector: its end, not 0
        {0, 65537, 0, 0, 65536},           // the start of the second sector
        {0x20000, 70000, 0, 0x20000, 0x30000},
        {0xF0000, 0x20000, 0, 0, 0x10000}, // past the device's end: back to 0
        {0, 100, 0x80000, 0, 0x80000},     // never lowered
    };
    for (const Case& c : cases) {
        // A fresh flash for each row, because an end address left by an earlier row would never be
        // lowered.
        XcfFlashDevice flash;
        flash.SetDeviceSize(8);
        flash.SetAddressBase(c.base);
        flash.SetDataSize(c.size);
        // Set before the fit, which takes the existing end as its lower bound.
        flash.SetEndAddress(c.endBefore);
        flashprep::FitAddressWindow(flash, record);
        EXPECT_EQ(flash.GetAddressBase(), c.base2) << c.base << "+" << c.size;
        EXPECT_EQ(flash.GetEndAddress(), c.end) << c.base << "+" << c.size;
    }
    // The record is still that of f8 with its sixteen sectors, so the size code alone decides
    // here. Callers have to expect 0 and must not divide by it.
    EXPECT_EQ(flashprep::SectorSize(512, record), 0u) << "a 64 KiB device has no sectors to fit";
}

} // namespace
