// The FPGA loader's pages without their windows: the CPLD or FPGA device,
// the configuration data with its merge list, the flash device and the
// hardware set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFlashDevice.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/dialogs/flash/FlashSettings.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderConfig.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderCpld.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderHardware.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderSheet.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/dialogs/flash/tests/FlashTestSupport.h"
#include "rules/ConverterRunner.h"

namespace {

using namespace dialogs;
using Strings = std::vector<std::string>;

struct LoaderRequests : FpgaLoaderRequests {
    dialogstest::FlashRequests flash;
    std::deque<std::optional<DevicePick>> picks;
    int longRuns = 0;
    std::optional<std::string> ChooseFile(const FileRequest& r) override { return flash.ChooseFile(r); }
    std::optional<FlashPick> SelectFlashDevice(const DeviceList& l, const FlashPick& p) override
    {
        return flash.SelectFlashDevice(l, p);
    }
    std::optional<DevicePick> SelectDevice(const DeviceList&, const DevicePick&) override
    {
        return dialogstest::FlashRequests::Next(picks);
    }
    int RunLong(const std::function<int()>& work) override
    {
        ++longRuns;
        return work();
    }
};

struct Pages : ::testing::Test {
    Pages() { dialogstest::LoadFlashDevices(shell.context); }
    std::string LastBox() const
    {
        const Strings b = shell.ui.Texts("box");
        return b.empty() ? "" : b.back();
    }
    std::string File(const std::string& name, const std::string& text)
    {
        const std::string path = shell.folder.File(name);
        shelltest::WriteText(path, text);
        return path;
    }
    // The device database as the program installs it, and its folder.
    bool LoadShippedDatabase()
    {
        shell.context.g_strDatabaseDir = std::string(TARKON_SOURCE_DIR) + "/data/DataBase";
        shell.context.g_pDeviceList = std::make_unique<DeviceList>();
        for (const auto& file : std::filesystem::directory_iterator(shell.context.g_strDatabaseDir)) {
            if (file.path().extension() != ".xdf")
                continue;
            const std::unique_ptr<DeviceList> part = dialogstest::ReadXdf(file.path().string());
            if (!part)
                return false;
            shell.context.g_pDeviceList->AddNewDeviceList(part.get());
        }
        return true;
    }
    shelltest::TestShell shell;
    LoaderRequests requests;
    FpgaLoaderState state;
    FpgaLoaderRecords records;
};

TEST_F(Pages, TheCpldPageChecksItsDeviceAndWritesTheRecord)
{
    CpldPageModel page(shell.context, requests, state, records.cpld);
    page.OnInitDialog();
    page[kCpName].text = "sl10";
    page.OnUpdateDeviceName();
    EXPECT_EQ(state.cpldFamily, "SimLoader");
    EXPECT_EQ(page.Controls().at(kCpPackage).text, "SIM10");
    EXPECT_EQ(page.Controls().at(kCpOperation).box.items, (Strings{"Bypass"}));
    ASSERT_EQ(page.SaveSetting(true), 0) << LastBox();
    ASSERT_TRUE(records.cpld);
    EXPECT_STREQ(records.cpld->GetName(), "sl10");
    EXPECT_STREQ(records.cpld->GetOperation(), "Bypass");
    EXPECT_EQ(records.cpld->GetByPass()->GetInstrLen(), 8);
    EXPECT_STREQ(records.cpld->GetByPass()->GetInstr(), "11111111");
    EXPECT_EQ(records.cpld->GetDeviceID(), 0x4D2A0EFBu);
}

TEST_F(Pages, TheCpldPageRefusesWhatTheLoaderCannotUse)
{
    struct Case {
        const char* name;
        const char* device;
        const char* flashFamily;
        const char* bsdl; // "" none, "missing" a path without file
        const char* message;
        int result;
    };
    const Case cases[] = {
        {"no device", "", "", "", "Please Select CPLD Device.\r\n", -1},
        // An SPI flash needs no loader device of its own.
        {"no device, SPI flash", "", "SimSPI Flash", "", "", 0},
        {"unreadable BSDL", "sl10", "SimSPI Flash", "missing", "Invalid BSDL File", -1},
    };
    for (const Case& c : cases) {
        records.cpld.reset();
        state.flashFamily = c.flashFamily;
        CpldPageModel page(shell.context, requests, state, records.cpld);
        page.OnInitDialog();
        page[kCpName].text = c.device;
        page.OnUpdateDeviceName();
        page[kCpBsdl].text = *c.bsdl ? shell.folder.File("missing.bsd") : "";
        const std::size_t before = shell.ui.Texts("box").size();
        EXPECT_EQ(page.SaveSetting(true), c.result) << c.name;
        if (*c.message)
            EXPECT_EQ(LastBox(), c.message) << c.name;
        else
            EXPECT_EQ(shell.ui.Texts("box").size(), before) << c.name;
    }
    ASSERT_TRUE(records.cpld);
    EXPECT_STREQ(records.cpld->GetName(), "sl10");
}

// The data file of the loader device is refused by its kind, in a box:
// each missing file, a folder, an ISC file of a family without an ISC
// release, and a JEDEC file of another fuse count.
TEST_F(Pages, TheCpldPagesDataFileIsRefusedByItsKind)
{
    const std::string folder = shell.folder.File("d.jed");
    std::filesystem::create_directories(folder);
    const std::string isc = File("u1.isc", "not read\n");
    const std::string jed = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {shell.folder.File("gone.jed"), "\r\nFile " + shell.folder.File("gone.jed") + ": JEDEC file cannot be found.\r\n"},
        {folder, "\r\nFile " + folder + ": File name given is a directory.\r\n"},
        {shell.folder.File("gone.bit"), "\r\n\tData file cannot be found.\r\n"},
        {shell.folder.File("gone.rbt"), "\r\n\tData file cannot be found.\r\n"},
        {isc, "File " + isc + ": Data File Invalid.\r\n"},
        {jed, "\r\nFile " + jed + "\r\nJEDEC file is invalid for this device\r\nFuseMap Number: File 256 Device 1000000"},
    };
    CpldPageModel page(shell.context, requests, state, records.cpld);
    page.OnInitDialog();
    page[kCpName].text = "sl10";
    page.OnUpdateDeviceName();
    for (const Case& c : cases) {
        XcfChainDev record;
        record.SetName("sl10");
        record.SetOperation("Erase,Program,Verify");
        record.SetFile(c.file.c_str());
        const std::size_t before = shell.ui.Texts("box").size();
        EXPECT_EQ(page.CheckDataFile(record, false), -1) << c.file;
        EXPECT_EQ(shell.ui.Texts("box").size(), before) << "a quiet check shows nothing: " << c.file;
        EXPECT_EQ(page.CheckDataFile(record, true), -1) << c.file;
        EXPECT_EQ(LastBox(), c.message);
    }
}

// An FPGA chosen without its package, when a package names a default data
// file: the package is asked for once, and the chosen package's own file
// becomes the data file.
TEST_F(Pages, AnFpgaChosenWithoutItsPackageIsAskedForItOnceAndTakesThatPackagesFile)
{
    DeviceInfo* device = shell.context.g_pDeviceList->GetDeviceWithCodeName("sl10");
    ASSERT_TRUE(device);
    device->GetDevicePackage()->GetPackage("SIM10")->SetINI("sl10_sim10.ini");
    Package* second = device->GetDevicePackage()->NewPackage();
    second->SetType("SIM20");
    second->SetPON("SL10-SIM20");
    second->SetINI("sl10_sim20.ini");
    const std::string folder = shell.context.g_strDatabaseDir + "/Loader";
    std::filesystem::create_directories(folder);
    for (const char* name : {"sl10_sim10.ini", "sl10_sim20.ini"})
        shelltest::WriteText(folder + "/" + name, "[Loader]\n");
    using Pick = std::optional<DevicePick>;
    const Pick noPackage = DevicePick{"SimLoader", "sl10", "All", ""};
    struct Case {
        const char* name;
        std::vector<Pick> picks;
        std::vector<std::string> boxes;
        const char* package;
        const char* dataFile; // under the folder; "" none
    };
    const Case cases[] = {
        {"asked, first package", {noPackage, DevicePick{"SimLoader", "sl10", "SIM10", "SL10-SIM10"}},
         {"Please Select Device Package."}, "SIM10", "sl10_sim10.ini"},
        {"asked, cancelled", {noPackage, std::nullopt},
         {"Please Select Device Package.", "Device Package is not valid.\r\n"}, "", ""},
        {"asked, no package again", {noPackage, noPackage},
         {"Please Select Device Package.", "Device Package is not valid.\r\n"}, "", ""},
        {"chosen with its package", {DevicePick{"SimLoader", "sl10", "SIM20", "SL10-SIM20"}}, {}, "SIM20",
         "sl10_sim20.ini"},
    };
    for (const Case& c : cases) {
        records.cpld.reset();
        const std::size_t before = shell.ui.Texts("box").size();
        requests.picks.assign(c.picks.begin(), c.picks.end());
        CpldPageModel page(shell.context, requests, state, records.cpld);
        page.OnInitDialog();
        page.OnSelectDevice();
        EXPECT_TRUE(requests.picks.empty()) << c.name;
        const Strings boxes = shell.ui.Texts("box");
        EXPECT_EQ(Strings(boxes.begin() + static_cast<std::ptrdiff_t>(before), boxes.end()), c.boxes) << c.name;
        const std::string file = *c.dataFile ? folder + "/" + c.dataFile : "";
        EXPECT_EQ(page.Controls().at(kCpDataFile).text, file) << c.name;
        if (!*c.package)
            continue;
        EXPECT_EQ(page.Controls().at(kCpPackage).text, c.package) << c.name;
        EXPECT_TRUE(page.Controls().at(kCpDefault).shown) << c.name;
        EXPECT_FALSE(page.Controls().at(kCpBsdl).enabled) << c.name;
        EXPECT_EQ(page.Controls().at(kCpOperation).box.text, "Bypass") << c.name;
    }
}

// A JEDEC file of a family whose devices differ only in their
// clock-data-recovery settings makes the variant it names the device's, and
// the record's part number that of the page's package.
TEST_F(Pages, AJedecFileNamesTheClockDataRecoveryVariantOfItsDevice)
{
    DeviceInfo* device = shell.context.g_pDeviceList->GetDeviceWithCodeName("sl10");
    ASSERT_TRUE(device);
    Package* package = device->GetDevicePackage()->GetPackage("SIM10");
    ASSERT_TRUE(package);
    package->SetAliasPON("SL10H-SIM10");
    device->SetDeviceIDMaskBackup(0x0FFFFFFF);
    struct Case {
        const char* name;
        bool cdrFamily;
        const char* fileDevice;
        int qf;
        const char* devicePon;
        const char* recordPon;
        unsigned idMask;
    };
    const Case cases[] = {
        {"variant taken", true, "SL10H", 1000000, "SL10H", "SL10H-SIM10", 0xFFFFFFFFu},
        {"no variant mark", true, "SL10", 1000000, "sl10", "SL10-SIM10", 0x0FFFFFFFu},
        {"family without variants", false, "SL10H", 1000000, "sl10", "SL10-SIM10", 0x0FFFFFFFu},
        {"no fuse count", true, "SL10H", 0, "sl10", "SL10-SIM10", 0x0FFFFFFFu},
    };
    for (const Case& c : cases) {
        device->GetFamilyObject()->SetCDRFixed(c.cdrFamily);
        device->RestoreDeviceBackupValue();
        CpldPageModel page(shell.context, requests, state, records.cpld);
        page.OnInitDialog();
        page[kCpName].text = "sl10";
        page.OnUpdateDeviceName();
        XcfChainDev record;
        record.SetPON("SL10-SIM10");
        record.SetOperation("Bypass");
        record.SetFile(File("loader.jed", std::string("\x02test\nDEVICE NAME: ") + c.fileDevice + "\n*\nQF" +
                                              std::to_string(c.qf) + "*\nF0*\nC0000*\n")
                           .c_str());
        EXPECT_EQ(page.CheckDataFile(record, true), 0) << c.name << ": " << LastBox();
        EXPECT_STREQ(device->GetPON(), c.devicePon) << c.name;
        EXPECT_STREQ(record.GetPON(), c.recordPon) << c.name;
        EXPECT_EQ(device->GetDeviceIDMask(), c.idMask) << c.name;
    }
    // The variant lasts until the device's values are restored.
    device->RestoreDeviceBackupValue();
    EXPECT_STREQ(device->GetPON(), "sl10");
    EXPECT_STREQ(package->GetPON(), "SL10-SIM10");
}

TEST_F(Pages, TheConfigPageKeepsItsFileAndDerivesTheChainEntryOnce)
{
    ConfigPageModel page(shell.context, requests, state, records.fpga);
    page.OnInitDialog();
    const std::string image = File("image.mcs", shelltest::ReadText(std::string(TARKON_SOURCE_DIR) + "/examples/flash.mcs"));
    page.OnEditText(kCfDataFile, image);
    // No record yet: the page makes one so that the file is kept.
    ASSERT_EQ(page.SaveSetting(true), 0) << LastBox();
    ASSERT_TRUE(records.fpga);
    EXPECT_STREQ(records.fpga->GetFile(), image.c_str());
    EXPECT_EQ(state.configDataFile, image);
    ASSERT_EQ(records.fpga->Get_LocalFPGAChain().size(), 1u);
    EXPECT_EQ(records.fpga->Get_LocalFPGAChain()[0].GetIndex(), -99);
    ASSERT_EQ(page.SaveSetting(true), 0);
    EXPECT_EQ(records.fpga->Get_LocalFPGAChain().size(), 1u);
    // A file that cannot be opened sends the user back to this page.
    page.OnEditText(kCfDataFile, shell.folder.File("gone.mcs"));
    EXPECT_EQ(page.SaveSetting(false), -100);
    EXPECT_TRUE(shell.ui.Texts("box").empty());
    EXPECT_EQ(page.SaveSetting(true), -100);
    EXPECT_EQ(LastBox(), "Error Openning file " + shell.folder.File("gone.mcs") + ".");
}

TEST_F(Pages, TheSecondFlashsBitstreamIsAskedForOnlyWithTwoFlashes)
{
    state.flashDeviceCount = 2;
    ConfigPageModel page(shell.context, requests, state, records.fpga);
    page.OnInitDialog();
    EXPECT_TRUE(page.Controls().at(kCfSecondFile).shown);
    EXPECT_EQ(page.SaveSetting(true), -100);
    EXPECT_EQ(LastBox(), "Please Enter Bitstream Data File for Second Device.");
    const std::string second = File("second.bit", std::string(100, '\x11'));
    page.OnEditText(kCfSecondFile, second);
    EXPECT_EQ(page.SaveSetting(true), 0) << LastBox();
    EXPECT_STREQ(records.fpga->GetMaskFile(), second.c_str());
    state.flashDeviceCount = 1;
    page.OnShowPage();
    EXPECT_FALSE(page.Controls().at(kCfSecondFile).shown);
}

TEST_F(Pages, AMergeRefusesBeforeItWritesAndEntriesStayWithTheirItems)
{
    ConfigPageModel page(shell.context, requests, state, records.fpga);
    records.fpga = std::make_unique<XcfFPGADevice>();
    page.OnInitDialog();
    struct Case {
        const char* output;
        int items;
        std::string message;
    };
    const Case cases[] = {
        {"out.mcs", 0, "Please Select Input File(s).\r\n"},
        {"", 2, "Please Select Output File.\r\n"},
        {"out.mcs", 1, "At least two bitstreams are required to merge.\r\n"},
        // Before the overwrite question: the merge would replace what it reads.
        {"b1.bit", 2, "Error:  output file " + shell.folder.File("b1.bit") + " is the input file\r\n"},
    };
    for (const Case& c : cases) {
        page.list.Clear();
        for (int i = 0; i < c.items; ++i)
            page.list.Add(File("b" + std::to_string(i) + ".bit", "x"));
        page.OnEditText(kCfDataFile, *c.output ? shell.folder.File(c.output) : "");
        page.OnMerge();
        EXPECT_EQ(LastBox(), c.message) << c.items;
        EXPECT_FALSE(page.m_bMerged);
    }
    EXPECT_TRUE(shell.ui.Texts("yesno").empty());
    EXPECT_EQ(shelltest::ReadText(shell.folder.File("b1.bit")), "x");
    // An interactive save with items and no merge done merges, and stays on
    // the page when the merge does not happen.
    EXPECT_EQ(page.SaveSetting(true), -100);
    EXPECT_EQ(requests.longRuns, 0);

    BitstreamList list;
    list.Add("a.bit");
    list.Add("b.bit");
    list.SetEntry(0, "N/A", "PR2-S2", "a.bit");
    list.SetEntry(1, "3", "PR2-S1", "b.bit");
    list.MoveDown(0);
    EXPECT_EQ(list.Items()[0].file, "b.bit");
    ASSERT_TRUE(list.Items()[0].entry);
    EXPECT_EQ(list.Items()[0].entry->GetIndex(), 3);
    EXPECT_EQ(list.Items()[1].entry->GetIndex(), -99);
    list.Delete(0);
    ASSERT_EQ(list.Items().size(), 1u);
    EXPECT_EQ(list.Items()[0].entry->GetName(), "PR2-S2");
    // A file typed over the entry's drops the entry: no other file is merged.
    list.SetText(0, "c.bit");
    EXPECT_FALSE(list.Items()[0].entry);
}

// Two bitstreams of no known device combined after the question: an
// output named .Hex is refused, one named .MCS is written as Intel hex that
// srecord reads, and the page does not merge again when it is saved.
TEST_F(Pages, ACombineMergeWritesIntelHexForAnMcsNameOnly)
{
    shell.context.g_strLogFileName = shell.folder.File("tarkon.log");
    ConfigPageModel page(shell.context, requests, state, records.fpga);
    records.fpga = std::make_unique<XcfFPGADevice>();
    page.OnInitDialog();
    page.list.Add(File("a.bit", std::string(64, '\x5A')));
    page.list.Add(File("b.bit", std::string(32, '\xA5')));
    const std::string refused = shell.folder.File("image.Hex");
    shell.ui.answers = {1, 1};
    page.OnEditText(kCfDataFile, refused);
    page.OnMerge();
    EXPECT_EQ(LastBox(), "Only Hex format Output File is supported on merging.\r\n");
    EXPECT_FALSE(std::filesystem::exists(refused));
    EXPECT_FALSE(page.m_bMerged);

    const std::string image = shell.folder.File("image.MCS");
    shell.ui.answers = {1, 1};
    page.OnEditText(kCfDataFile, image);
    page.OnMerge();
    ASSERT_EQ(LastBox(), "Merging Bitstream File: Successful.\r\n" + image + " Created.\r\n") << shell.Log();
    EXPECT_TRUE(page.m_bMerged);
    EXPECT_EQ(requests.longRuns, 1);
    if (std::filesystem::exists("/usr/bin/srec_info")) {
        std::string said;
        EXPECT_TRUE(rules::RunProcess("/usr/bin/srec_info", {image, "-intel"}, "", said).Succeeded()) << said;
    }
    // Each merge starts the FPGA's chain again: the refused one's entries
    // are gone, the two merged remain.
    const std::vector<CLocalFPGAChain>& chain = records.fpga->Get_LocalFPGAChain();
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].GetFile(), shell.folder.File("a.bit"));
    EXPECT_EQ(chain[1].GetFile(), shell.folder.File("b.bit"));
    EXPECT_EQ(page.SaveSetting(true), 0) << LastBox();
    EXPECT_EQ(requests.longRuns, 1) << "a merge done is not done again";
    EXPECT_EQ(chain.size(), 2u);
}

// A loader saved with one data file, opened again and given another: the
// old file's chain entry goes, the new file's is made.
TEST_F(Pages, AnotherDataFileReplacesTheChainEntryOfTheOldOne)
{
    const std::string old = File("old.mcs", shelltest::ReadText(std::string(TARKON_SOURCE_DIR) + "/examples/flash.mcs"));
    const std::string image = File("new.mcs", shelltest::ReadText(old));
    records.fpga = std::make_unique<XcfFPGADevice>();
    records.fpga->SetFile(old.c_str());
    records.fpga->SetLocalFPGAChain(-99, "Unknown", old.c_str());
    ConfigPageModel page(shell.context, requests, state, records.fpga);
    page.OnInitDialog();
    page.OnEditText(kCfDataFile, image);
    ASSERT_EQ(page.SaveSetting(true), 0) << LastBox();
    ASSERT_EQ(records.fpga->Get_LocalFPGAChain().size(), 1u);
    EXPECT_EQ(records.fpga->Get_LocalFPGAChain()[0].GetFile(), image);

    requests.flash.files.push_back(old);
    page.OnBrowse();
    ASSERT_EQ(page.SaveSetting(true), 0) << LastBox();
    ASSERT_EQ(records.fpga->Get_LocalFPGAChain().size(), 1u);
    EXPECT_EQ(records.fpga->Get_LocalFPGAChain()[0].GetFile(), old);
}

// The database as shipped: the flash device the page chooses is a flash
// memory with a flash script, never a part whose family only has "Flash" in
// its name.
TEST_F(Pages, TheShippedDatabaseOffersTheFlashPageFlashMemoriesOnly)
{
    ASSERT_TRUE(LoadShippedDatabase());
    FlashSettings page(shell.context, requests.flash, FlashPageRules());
    page.pageState = &state;
    page.OnInitPage(nullptr);
    page.OnSelectPage();
    ASSERT_FALSE(requests.flash.offeredFamilies.empty());
    for (const std::string& family : requests.flash.offeredFamilies) {
        const FamilyList* f = shell.context.g_pDeviceList->GetFamily(family.c_str());
        ASSERT_TRUE(f) << family;
        ASSERT_GT(f->GetDeviceCount(), 0) << family;
        const std::string script = f->GetDevice(0)->GetAlgTemplate() ? f->GetDevice(0)->GetAlgTemplate() : "";
        EXPECT_TRUE(std::filesystem::exists(std::string(TARKON_SOURCE_DIR) + "/data/DataBase/Flash/" + script))
            << family << " is offered as a flash memory, its algorithm " << script << " no flash script";
    }
}

TEST_F(Pages, TheFlashPageSendsAMissingConfigurationFileToItsPage)
{
    FlashSettings page(shell.context, requests.flash, FlashPageRules());
    page.pageState = &state;
    page.OnInitPage(nullptr);
    requests.flash.picks.push_back(FlashPick{"SimSPI Flash", "simspi8", "Tarkon", "SO8"});
    page.OnSelectPage();
    EXPECT_EQ(state.flashFamily, "SimSPI Flash");
    EXPECT_EQ(page.Controls().at(kFsOperation).box.text, "Erase,Program,Verify");
    page[kFsDataSize].text = "4096";
    EXPECT_EQ(page.SavePage(records.flash, true), -100);
    EXPECT_EQ(LastBox(), "Please Enter Bitstream Data File.");
    state.configDataFile = File("cfg.bit", std::string(4096, '\x22'));
    ASSERT_EQ(page.SavePage(records.flash, true), 0) << LastBox();
    ASSERT_TRUE(records.flash);
    EXPECT_STREQ(records.flash->GetName(), "simspi8");
    EXPECT_EQ(records.flash->GetDeviceSize(), 8u);
    EXPECT_EQ(records.flash->GetNumberFlash(), 1);
    EXPECT_EQ(records.flash->GetDataSize(), 4096u);
    // A scan operation needs no flash at all.
    FlashSettings scan(shell.context, requests.flash, FlashPageRules());
    scan.pageState = &state;
    scan.m_strOperation = "SPI Flash Scan Device";
    std::unique_ptr<XcfFlashDevice> none;
    EXPECT_EQ(scan.SavePage(none, true), 0);
    EXPECT_FALSE(none);
}

// Shown with no data size, the flash page measures the configuration data
// file: an Intel hex file that does not convert is said, a Motorola one
// that does not is passed over in silence, and one that converts is sized.
TEST_F(Pages, ShowingTheFlashPageMeasuresTheConfigurationFile)
{
    struct Case {
        const char* name;
        const char* text;
        const char* message; // null: nothing said
        const char* size;
    };
    const Case cases[] = {
        {"bad.mcs", ":0400000001020304F3\r\n:00000001FF\r\n", "Unable to open file.", "0"},
        {"bad.exo", "S1070000010203XX\r\n", nullptr, "0"},
        {"good.mcs", ":0400000001020304F2\r\n:00000001FF\r\n", nullptr, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashSettings page(shell.context, requests.flash, FlashPageRules());
        page.pageState = &state;
        page.OnInitPage(nullptr);
        state.configDataFile = File(c.name, c.text);
        page[kFsDataSize].text = "0";
        const std::size_t before = shell.ui.Texts("box").size();
        page.OnShowPage();
        if (c.message)
            EXPECT_EQ(LastBox(), c.message);
        else
            EXPECT_EQ(shell.ui.Texts("box").size(), before) << LastBox();
        EXPECT_EQ(page.Controls().at(kFsDataSize).text, c.size);
    }
}

// The USB cables list the ports of the cables attached; with none, their
// first port alone.
TEST_F(Pages, AUsbCableWithNoneAttachedOffersItsFirstPortAlone)
{
    for (const auto& [stored, first] : {std::pair{"USB", "EzUSB-0"}, std::pair{"USB2", "FTUSB-0"}}) {
        SCOPED_TRACE(stored);
        dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, stored);
        dialogs::WritePortCableSetting(shell.context, dialogs::kKeyPort, "EzUSB-7");
        HardwarePageModel page(shell.context, state, records);
        page.OnInitDialog();
        EXPECT_EQ(page.cable.text, stored);
        EXPECT_EQ(page.port.items, (Strings{first}));
        EXPECT_EQ(page.port.text, first);
    }
}

TEST_F(Pages, TheHardwarePageWiresTheFlashToTheCablesPins)
{
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "PELMOR");
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyPort, "COM2");
    HardwarePageModel page(shell.context, state, records);
    page.OnInitDialog();
    EXPECT_EQ(page.cable.text, "PELMOR");
    EXPECT_EQ(page.port.text, "0x0378");
    state.flashFamily = "SimSPI Flash";
    page.UpdateSignalsView();
    ASSERT_TRUE(page.grid.shown);
    EXPECT_EQ(page.grid.rows, (Strings{"QOREN", "TDO", "TDI", "TCK"}));
    EXPECT_EQ(page.grid.At("TCK", "C-Clock"), SignalGrid::kConnected);
    EXPECT_EQ(page.grid.At("QOREN", "S-ChipSelect"), SignalGrid::kConnected);
    EXPECT_EQ(page.grid.At("TDI", "C-Clock"), SignalGrid::kText);
    // An SPI flash's cells do not change.
    page.OnGridCellClick(3, 2);
    EXPECT_EQ(page.grid.At("TCK", "C-Clock"), SignalGrid::kConnected);
    EXPECT_FALSE(page.grid2.shown);
    EXPECT_EQ(page.symbol, HardwarePageModel::Symbol::Spi);
    EXPECT_EQ(page.gridFontSize, 90);
    state.flashDeviceCount = 2;
    page.UpdateSignalsView();
    EXPECT_TRUE(page.grid2.shown);
    EXPECT_EQ(page.symbolLabel, "Device #2 Signals Connection");
    EXPECT_EQ(page.symbol, HardwarePageModel::Symbol::None);
    EXPECT_EQ(page.gridFontSize, 80);
    EXPECT_EQ(page.SaveSetting(), 0);
    // An FPGA as loader device shows its application note instead.
    state.cpldFamily = "SimLoader";
    page.UpdateSignalsView();
    EXPECT_FALSE(page.grid.shown);
    EXPECT_EQ(page.note, HardwarePageModel::Note::SpiFlashProgrammer);
    EXPECT_NE(page.appNote.find("SPIFlashProgrammerIP.pdf"), std::string::npos);
}

// The CPLD loader of the shipped database as a user sets it up: chosen with
// its package, it takes its loader design from the database folder and its
// family's default operation; with the application-specific BSDL file of
// the example the page stores it, and the hardware page wires its pins.
TEST_F(Pages, TheShippedCpldLoaderTakesItsDesignAndItsApplicationBsdl)
{
    ASSERT_TRUE(LoadShippedDatabase());
    state.flashFamily = "SimSPI Flash";
    requests.picks.push_back(DevicePick{"SimCpldLoader", "scl256", "SIM10", "SCL256-SIM10"});
    CpldPageModel page(shell.context, requests, state, records.cpld);
    page.OnInitDialog();
    page.OnSelectDevice();
    EXPECT_EQ(state.cpldFamily, "SimCpldLoader");
    EXPECT_TRUE(page.Controls().at(kCpDefault).shown);
    EXPECT_EQ(page.Controls().at(kCpDataFile).text, shell.context.g_strDatabaseDir + "/Loader/scl256_loader.jed");
    EXPECT_EQ(page.Controls().at(kCpOperation).box.text, "Erase,Program,Verify");

    // The device typed again opens the BSDL file to the user.
    page.OnUpdateDeviceName();
    EXPECT_TRUE(page.Controls().at(kCpBsdl).enabled);
    page[kCpBsdl].text = std::string(TARKON_SOURCE_DIR) + "/examples/cpld_loader.bsd";
    page.OnSelectOperation(0);
    ASSERT_EQ(page.SaveSetting(true), 0) << LastBox();
    ASSERT_TRUE(records.cpld);
    EXPECT_STREQ(records.cpld->GetName(), "scl256");
    EXPECT_STREQ(records.cpld->GetOperation(), "Erase,Program,Verify");
    EXPECT_EQ(std::string(records.cpld->GetBSDLFile()), page.Controls().at(kCpBsdl).text);
    EXPECT_STREQ(records.cpld->GetJedecChecksum(), "0x1276");

    HardwarePageModel hardware(shell.context, state, records);
    hardware.OnInitDialog();
    hardware.UpdateSignalsView();
    ASSERT_TRUE(hardware.grid.shown);
    EXPECT_EQ(hardware.note, HardwarePageModel::Note::None);
    EXPECT_EQ(hardware.grid.At("TDO", "Q-DataOutput"), SignalGrid::kConnected);
}

// The sheet's pages as a user goes through them: the CPLD and flash pages
// are the page models themselves, the configuration page keeps what the
// chain held.
struct UserPages : FpgaLoaderPages {
    UserPages(CpldPageModel& c, FlashSettings& f, FpgaLoaderRecords& r) : cpld(c), flash(f), records(r) {}
    CpldPageModel& cpld;
    FlashSettings& flash;
    FpgaLoaderRecords& records;
    void ShowPage(int) override {}
    int SaveCpld(bool interactive) override { return cpld.SaveSetting(interactive); }
    int SaveConfig(bool) override { return 0; }
    int SaveFlash(bool interactive) override { return flash.SavePage(records.flash, interactive); }
};

std::size_t IndexOf(const Strings& list, const std::string& name)
{
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), name) - list.begin());
}

// The parallel flash of the shipped database behind the CPLD loader: offered
// by the flash page only behind a CPLD, it makes the loader's BSDL file
// required; on a USB cable the hardware page shows the parallel signals and
// its write-enable and ready/busy cells toggle; OK stores both marks in the
// chain, and the chain written and read again opens with them.
TEST_F(Pages, TheShippedParallelFlashWiresItsWriteEnableAndReadyLinesIntoTheChain)
{
    ASSERT_TRUE(LoadShippedDatabase());
    {
        // Behind an FPGA the family is not offered.
        state.cpldFamily = "SimLoader";
        FlashSettings page(shell.context, requests.flash, FlashPageRules());
        page.pageState = &state;
        page.OnInitPage(nullptr);
        page.OnSelectPage();
        const Strings& families = requests.flash.offeredFamilies;
        ASSERT_FALSE(families.empty());
        EXPECT_EQ(std::count(families.begin(), families.end(), "AMD Parallel Flash"), 0);
    }

    XcfChainDev device;
    device.SetName("FPGA Loader");
    XcfFPGALoader* loader = device.NewFPGALoader();
    XcfChainDev* cpld = loader->NewCPLDDevice();
    cpld->SetName("scl256");
    cpld->SetFamily("SimCpldLoader");
    // The flash page takes the size of the configuration data even to pass over the flash.
    loader->NewFPGADevice()->SetFile((std::string(TARKON_SOURCE_DIR) + "/examples/flash.mcs").c_str());
    loader->NewFLASHDevice();
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "USB");

    requests.picks.push_back(DevicePick{"SimCpldLoader", "scl256", "SIM10", "SCL256-SIM10"});
    CpldPageModel cpldPage(shell.context, requests, state, records.cpld);
    FlashSettings flashPage(shell.context, requests.flash, FlashPageRules());
    UserPages pages(cpldPage, flashPage, records);
    FpgaLoaderSheet sheet(shell.context, state, records, pages);
    sheet.m_pChainDev = &device;
    sheet.Prepare();
    EXPECT_EQ(state.cpldFamily, "SimCpldLoader");
    flashPage.pageState = &state;
    flashPage.OnInitPage(records.flash.get());
    requests.flash.picks.push_back(FlashPick{"AMD Parallel Flash", "simpf8", "Tarkon", "TSOP48"});
    flashPage.OnSelectPage();
    const Strings& families = requests.flash.offeredFamilies;
    EXPECT_EQ(std::count(families.begin(), families.end(), "AMD Parallel Flash"), 1);
    EXPECT_EQ(state.flashFamily, "AMD Parallel Flash");
    // Only what runs on the board without a parallel flash on it.
    EXPECT_EQ(flashPage.Controls().at(kFsOperation).box.items, (Strings{"Bypass"}));
    cpldPage.OnInitDialog();
    cpldPage.OnSelectDevice();
    cpldPage[kCpBsdl].text = "";
    EXPECT_EQ(cpldPage.SaveSetting(true), -1);
    EXPECT_EQ(LastBox(), "Please Enter the BSDL File.\r\n");
    const std::string bsdl = std::string(TARKON_SOURCE_DIR) + "/examples/cpld_loader.bsd";
    cpldPage[kCpBsdl].text = bsdl;

    HardwarePageModel hardware(shell.context, state, records);
    hardware.OnInitDialog();
    hardware.UpdateSignalsView();
    ASSERT_TRUE(hardware.grid.shown);
    EXPECT_EQ(hardware.symbol, HardwarePageModel::Symbol::Parallel);
    EXPECT_EQ(hardware.grid.columns, (Strings{"OE-OutputEn", "CE-ChipEn", "WE-WriteEn", "RY/BY-Ready"}));
    EXPECT_EQ(hardware.grid.rows, (Strings{"INIT", "PROG", "TDO", "TDI", "TCK"}));
    EXPECT_EQ(hardware.grid.At("PROG", "WE-WriteEn"), SignalGrid::kOpen);
    EXPECT_EQ(hardware.grid.At("INIT", "RY/BY-Ready"), SignalGrid::kOpen);
    const auto click = [&](const std::string& pin, const std::string& signal) {
        hardware.OnGridCellClick(static_cast<int>(IndexOf(hardware.grid.rows, pin)),
                                 static_cast<int>(IndexOf(hardware.grid.columns, signal)));
    };
    click("PROG", "WE-WriteEn");
    click("INIT", "RY/BY-Ready");
    click("TCK", "OE-OutputEn"); // a cell without a connection stays so
    EXPECT_EQ(hardware.grid.At("PROG", "WE-WriteEn"), SignalGrid::kConnected);
    EXPECT_EQ(hardware.grid.At("INIT", "RY/BY-Ready"), SignalGrid::kConnected);
    EXPECT_EQ(hardware.grid.At("TCK", "OE-OutputEn"), SignalGrid::kText);
    EXPECT_EQ(hardware.SaveSetting(), 0);
    ASSERT_TRUE(sheet.OnOK()) << LastBox();
    ASSERT_NE(device.GetFPGALoader(), nullptr);
    EXPECT_STREQ(device.GetFPGALoader()->GetCPLDDeviceInfo()->GetBSDLFile(), bsdl.c_str());
    EXPECT_STREQ(device.GetOperation(), "Bypass");
    const XcfFlashDevice* stored = device.GetFPGALoader()->GetFlashDeviceInfo();
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->GetName(), "simpf8");
    EXPECT_STREQ(stored->GetFamilyName(), "AMD Parallel Flash");
    EXPECT_TRUE(stored->IsWEConnect());
    EXPECT_TRUE(stored->IsBUSYConnect());

    // Saved and opened again, the chain brings both marks back to the page.
    XcfProject project;
    XcfChain* chain = project.NewChain();
    chain->SetComm("JTAG");
    chain->NewDevice();
    chain->SetLastDevice(&device);
    const std::string path = shell.folder.File("parallel.xcf");
    const std::string dtd = std::string(TARKON_SOURCE_DIR) + "/data";
    {
        XcfCodec writer;
        ASSERT_EQ(writer.InitXCFFile(path.c_str(), dtd.c_str(), "WRITE"), 0);
        writer.SetXCF(&project);
        ASSERT_EQ(writer.Write(), 0);
    }
    XcfCodec reader;
    ASSERT_GE(reader.InitXCFFile(path.c_str(), dtd.c_str(), "READ"), 0);
    ASSERT_GE(reader.Read(), 0);
    reader.CloseFile();
    ASSERT_TRUE(reader.GetXCF() && reader.GetXCF()->GetChain(0) && reader.GetXCF()->GetChain(0)->GetDevice(0))
        << shelltest::ReadText(path);
    FpgaLoaderRecords reopened;
    FpgaLoaderState reopenedState;
    FpgaLoaderSheet again(shell.context, reopenedState, reopened, pages);
    again.m_pChainDev = reader.GetXCF()->GetChain(0)->GetDevice(0);
    again.Prepare();
    EXPECT_TRUE(reopened.weConnect);
    EXPECT_TRUE(reopened.busyConnect);
    HardwarePageModel shown(shell.context, reopenedState, reopened);
    shown.OnInitDialog();
    shown.UpdateSignalsView();
    EXPECT_EQ(shown.grid.At("PROG", "WE-WriteEn"), SignalGrid::kConnected);
    EXPECT_EQ(shown.grid.At("INIT", "RY/BY-Ready"), SignalGrid::kConnected);
}

// The shipped simulated parts' own operations as the flash page stores them
// behind an FPGA: the unlock and the page mode with no configuration data,
// the MRAM's read and save with its read-back file.
TEST_F(Pages, TheShippedMramAndAccessPartsOperationsAreStored)
{
    ASSERT_TRUE(LoadShippedDatabase());
    state.cpldFamily = "SimLoader";
    FlashSettings page(shell.context, requests.flash, FlashPageRules());
    page.pageState = &state;
    page.OnInitPage(nullptr);
    for (const auto& [family, device, operation] :
         {std::tuple{"SimSPI Protected Flash", "simspi4l", "SPI Flash Unlock Device"},
          std::tuple{"SimSPI Flash", "simspi1b", "Set POWER2 Mode"},
          std::tuple{"SPI Serial MRAM", "simmram1", "SPI MRAM Read and Save"}}) {
        SCOPED_TRACE(operation);
        requests.flash.picks.push_back(FlashPick{family, device, "Tarkon", "SO8"});
        page.OnSelectPage();
        const Strings& items = page.Controls().at(kFsOperation).box.items;
        const auto at = std::find(items.begin(), items.end(), operation);
        ASSERT_NE(at, items.end());
        page.OnChangeOperationPage(static_cast<int>(at - items.begin()));
        const bool readBack = std::string(operation) == "SPI MRAM Read and Save";
        EXPECT_EQ(page.Controls().at(kFsOutput).enabled, readBack);
        if (readBack)
            page[kFsOutput].text = shell.folder.File("mram.bit");
        ASSERT_EQ(page.SavePage(records.flash, true), 0) << LastBox();
        EXPECT_STREQ(records.flash->GetOperation(), operation);
        EXPECT_STREQ(records.flash->GetFamilyName(), family);
        if (readBack)
            EXPECT_EQ(std::string(records.flash->GetReadBackFile()), shell.folder.File("mram.bit"));
    }
}

} // namespace
