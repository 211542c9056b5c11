// The Select Device dialog's choice: a new project of one device, or a
// refusal that leaves the project as it was.

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfFPGALoader.h"
#include "devicedb/DeviceInfo.h"
#include "rules/OperationRules.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/kestrad/engine/tests/KestradTestSupport.h"

namespace {

struct ChoiceCase {
    const char* name;
    kestrad::DeviceChoice choice;
    const char* refusal; // null: taken
};

const ChoiceCase choices[] = {
    {"Sf256", {"SimFuse", "sf256", "SIM8", "00110000"}, nullptr},
    {"UnknownFamily", {"NoSuchFamily", "sf256", "SIM8", ""}, "\r\n\tDevice Family is not valid.\r\n"},
    {"DeviceOfAnotherFamily", {"SimBoundary", "sf256", "SIM8", ""}, "\r\n\tDevice is not valid.\r\n"},
    {"UnknownPackage", {"SimFuse", "sf256", "DIP40", ""}, "\r\n\tDevice Package is not Valid.\r\n"},
};

class DeviceSelection : public ::testing::TestWithParam<ChoiceCase> {
protected:
    void SetUp() override { ASSERT_EQ(p.loaded, 0); }
    kestradtest::Panel p;
};

TEST_P(DeviceSelection, BuildsTheProjectOrRefuses)
{
    const ChoiceCase& c = GetParam();
    p.ui.devices.push_back(c.choice);
    p.panel->SelectDevice();
    if (c.refusal) {
        EXPECT_EQ(p.panel->Project(), nullptr);
        EXPECT_NE(p.Pane().find(c.refusal), std::string::npos) << p.Pane();
        EXPECT_EQ(p.panel->m_strDeviceName, c.choice.device);
        return;
    }
    ASSERT_NE(p.panel->Project(), nullptr) << p.Pane();
    ASSERT_EQ(p.panel->Project()->GetChainCount(), 1);
    ASSERT_EQ(p.panel->Project()->GetChain(0)->GetDeviceCount(), 1);
    const XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
    EXPECT_EQ(std::string(d->GetName()), c.choice.device);
    EXPECT_EQ(std::string(d->GetKestradSetting()), c.choice.setting);
    EXPECT_EQ(std::string(p.panel->Project()->GetVersion()), "7.4");
}

INSTANTIATE_TEST_SUITE_P(Choices, DeviceSelection, ::testing::ValuesIn(choices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceSelectionDialog, CancelChangesNothing)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    p.Choose("sf256");
    XcfProject* before = p.panel->Project();
    p.panel->SelectDevice();
    EXPECT_EQ(p.panel->Project(), before);
    EXPECT_EQ(p.ui.requests, (std::vector<std::string>{"select sf256"}));
}

// The Sendra family's first operation is "XFLASH Program": chosen in the
// dialog its device starts in the background mode, where a device typed
// into the field starts in the list's first mode.
TEST(DeviceSelectionDialog, AChosenDeviceStartsInTheModeOfItsFamilysFirstOperation)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    p.Choose("kc8");
    p.ui.devices.push_back(kestrad::DeviceChoice{"Sendra", "sn16", "SIM8", ""});
    p.panel->SelectDevice();
    const kestrad::PanelView& v = p.panel->View();
    EXPECT_EQ(p.panel->m_strAccessMode, "XFLASH");
    EXPECT_EQ(v.accessModes.entries, (std::vector<std::string>{"Flash Programming Mode", "Flash Background Mode"}));
    EXPECT_EQ(v.accessModes.Selected(), "Flash Background Mode");
    EXPECT_EQ(v.operations.entries, (std::vector<std::string>{"XFLASH Program"}));
    EXPECT_EQ(v.operations.Selected(), "XFLASH Program");
    ASSERT_NE(p.panel->Project(), nullptr);
    EXPECT_EQ(std::string(p.panel->Project()->GetChain(0)->GetDevice(0)->GetName()), "sn16");

    // A device whose first operation is its list's plain one starts there;
    // the mode of the device before does not stay.
    p.ui.devices.push_back(kestrad::DeviceChoice{"KestradSerial", "ks64", "SIM8", ""});
    p.panel->SelectDevice();
    EXPECT_EQ(p.panel->m_strAccessMode, "JTAG");
    EXPECT_EQ(v.accessModes.Selected(), "JTAG Mode");
    EXPECT_EQ(v.operations.entries,
              (std::vector<std::string>{"Erase,Program,Verify", "Program,Verify", "Read and Save JEDEC"}));
    EXPECT_EQ(v.operations.Selected(), "Erase,Program,Verify");
}

// A vector device has no access list: set up once, it reminds of the
// voltage once.
TEST(DeviceSelectionDialog, AChosenSvfDeviceIsSetUpOnce)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    p.ui.devices.push_back(kestrad::DeviceChoice{"Generic JTAG Device", "JTAG-SVF", "All", ""});
    p.panel->SelectDevice();
    ASSERT_NE(p.panel->Project(), nullptr) << p.Pane();
    EXPECT_EQ(p.Count("Please select correct Voltage for current device."), 1u) << p.Pane();
}

TEST(DeviceSelectionDialog, OffersEveryFamilyButTheHiddenOnes)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    ASSERT_NE(p.shell.context.g_pDeviceList->GetFamily("KestradHidden"), nullptr);
    p.panel->SelectDevice();
    const std::vector<std::string>& offered = p.ui.offeredFamilies;
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "KestradHidden"), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "SimFuse"), 1);
    const DeviceList& db = *p.shell.context.g_pDeviceList;
    int hidden = 0;
    for (int i = 0; i < db.GetFamilyCount(); ++i)
        hidden += db.GetFamily(i)->IsHidden() ? 1 : 0;
    EXPECT_GE(hidden, 1);
    EXPECT_EQ(static_cast<int>(offered.size()) + hidden, db.GetFamilyCount());
    // The database itself keeps the family.
    EXPECT_NE(p.shell.context.g_pDeviceList->GetFamily("KestradHidden"), nullptr);
}

// A flash programmer: the FPGA loader's project carries the dialog's flash
// device; a read writes its file as the read-back file, a program reads it.
TEST(DeviceSelectionDialog, AFlashProgrammerPutsTheFlashDeviceBehindTheLoader)
{
    struct Case {
        const char* operation;
        bool read;
    };
    for (const Case& c : {Case{"SPI Flash Read and Save", true}, Case{"SPI Flash Erase,Program,Verify", false}}) {
        SCOPED_TRACE(c.operation);
        ASSERT_EQ(IsReadandSaveInst(c.operation) != 0, c.read);
        kestradtest::Panel p;
        ASSERT_EQ(p.loaded, 0);
        const std::string file = p.shell.folder.File("flash.bin");
        kestrad::FlashSetup flash;
        flash.device = "simspi8";
        flash.package = "SO8";
        flash.family = "SimSPI Flash";
        flash.endAddress = 0xFF;
        flash.deviceSize = 256;
        flash.operation = c.operation;
        flash.dataFile = " " + file + " ";
        p.ui.flashSetups.push_back(flash);
        p.ui.devices.push_back(kestrad::DeviceChoice{"FPGA Loader", "SPI Flash Programmer", "", ""});
        p.panel->SelectDevice();
        ASSERT_NE(p.panel->Project(), nullptr);
        XcfChainDev* programmer = p.panel->Project()->GetChain(0)->GetDevice(0);
        EXPECT_EQ(std::string(programmer->GetName()), "FPGA Loader");
        ASSERT_NE(programmer->GetFPGALoader(), nullptr);
        const XcfFlashDevice* d = programmer->GetFPGALoader()->GetFlashDeviceInfo();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(std::string(d->GetName()), "simspi8");
        EXPECT_EQ(d->GetEndAddress(), 0xFFu);
        EXPECT_EQ(d->GetNumberFlash(), 1);
        EXPECT_EQ(d->GetDeviceID(),
                  p.shell.context.g_pDeviceList->GetDeviceWithCodeName("simspi8")->GetjtagDeviceID());
        EXPECT_EQ(std::string(d->GetReadBackFile() ? d->GetReadBackFile() : ""), c.read ? " " + file + " " : "");
        EXPECT_EQ(std::string(d->GetFile() ? d->GetFile() : ""), c.read ? "" : " " + file + " ");
        EXPECT_EQ(p.panel->m_strDataFile, file);
        EXPECT_EQ(p.panel->View()[kestrad::kDataFile].text, c.read ? "" : file);
    }
}

TEST(DeviceSelectionDialog, ACancelledFlashSetupSetsUpTheChosenNameAsAnyDevice)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    p.ui.devices.push_back(kestrad::DeviceChoice{"FPGA Loader", "SPI Flash Programmer", "", ""});
    p.panel->SelectDevice();
    EXPECT_EQ(p.ui.requests.back(), "flash FPGA Loader ");
    EXPECT_NE(p.Pane().find("Device is not valid."), std::string::npos) << p.Pane();
}

TEST(DeviceSelectionDialog, TheOptionPanelShowsForAnFpgaDeviceOnly)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    kestrad::RecordingOptionPanel options;
    options.readBack = "other.rbk";
    options.mask = "other.msk";
    p.panel->m_options = &options;
    p.Choose("kf1k");
    EXPECT_TRUE(options.shown);
    // A new device starts with empty fields: the files of the one before
    // never go with its runs.
    EXPECT_EQ(options.readBack, "");
    EXPECT_EQ(options.mask, "");
    p.Choose("sf256");
    EXPECT_FALSE(options.shown);
    p.panel->m_options = nullptr;
}

TEST(DeviceSelectionDialog, ATypedStaplDeviceTakesAStaplFile)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    p.Choose("JTAG-STAPL");
    EXPECT_EQ(p.panel->m_nVectorFileKind, 2);
    EXPECT_TRUE(p.panel->View().controls.at(kestrad::kOperationList).enabled);
    ASSERT_NE(p.panel->Project(), nullptr);
    EXPECT_EQ(std::string(p.panel->Project()->GetChain(0)->GetDevice(0)->GetOperation()), "Bypass");
    // The voltage is the user's: the reminder, and the low-voltage setting.
    EXPECT_NE(p.Pane().find("Please select correct Voltage for current device."), std::string::npos);
}

} // namespace

namespace {

// A typed name builds the device's project: the interface and ID of a ZEV
// device, a bypass of ones where the family names none, the package's
// setting or none.
TEST(DeviceSelectionDialog, ATypedNameBuildsTheProjectOfThatDevice)
{
    struct Case {
        const char* device;
        const char* comm;
        std::uint32_t id;
        const char* bypass;
        const char* setting;
    };
    const Case cases[] = {
        {"1016", "ZEV", 0x01u, "", "00000000"},
        {"sb16", "JTAG", 0u, "11111111", "00000000"},
        {"sf256", "JTAG", 0x3C7E2EFBu, "11111111", "00100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        kestradtest::Panel p;
        ASSERT_EQ(p.loaded, 0);
        p.Choose(c.device);
        ASSERT_NE(p.panel->Project(), nullptr) << p.Pane();
        const XcfChain* chain = p.panel->Project()->GetChain(0);
        const XcfChainDev* d = chain->GetDevice(0);
        EXPECT_EQ(std::string(chain->GetComm()), c.comm);
        EXPECT_EQ(std::string(d->GetComm()), c.comm);
        if (c.id)
            EXPECT_EQ(d->GetDeviceID(), c.id);
        EXPECT_EQ(std::string(d->GetByPass()->GetInstr() ? d->GetByPass()->GetInstr() : ""), c.bypass);
        EXPECT_EQ(std::string(d->GetKestradSetting()), c.setting);
        EXPECT_EQ(p.hardware.setting, c.setting);
        EXPECT_EQ(p.panel->View().title, "*");
    }
}

// A name the database does not know keeps the project and marks it changed.
TEST(DeviceSelectionDialog, AnUnknownTypedNameKeepsTheProjectAndMarksIt)
{
    kestradtest::Panel p;
    ASSERT_EQ(p.loaded, 0);
    p.Choose("sf256");
    const std::string path = p.shell.folder.File("kept.xcf");
    p.ui.files.push_back(path);
    p.panel->SaveChainFileAs();
    ASSERT_EQ(p.panel->View().title, path);
    XcfProject* before = p.panel->Project();
    p.Choose("nosuchpart");
    EXPECT_EQ(p.panel->Project(), before);
    EXPECT_EQ(std::string(before->GetChain(0)->GetDevice(0)->GetName()), "sf256");
    EXPECT_EQ(p.panel->View().title, path + "*");

    // An access entry picked while the field names no known device runs no
    // page: the operations and the project's device stay.
    p.Choose("kc8");
    XcfChainDev* kc8 = p.panel->Project()->GetChain(0)->GetDevice(0);
    const std::vector<std::string> operations = p.panel->View().operations.entries;
    p.Choose("nosuchpart");
    p.panel->View().accessModes.selected = 0; // "JTAG 1532 Mode"
    p.panel->OnAccessOptionChanged();
    EXPECT_EQ(p.panel->View().operations.entries, operations);
    EXPECT_EQ(p.panel->Project()->GetChain(0)->GetDevice(0), kc8);
    EXPECT_EQ(std::string(kc8->GetOperation()), "Erase,Program,Verify");
}

} // namespace
