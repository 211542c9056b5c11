#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/DeviceMenu.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"

namespace {

using chainview::DeviceMenu;
using chainviewtest::ChainViewShell;
using Names = std::vector<std::string>;

class DeviceMenuTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(c.loaded); }
    // One chain of the named devices, shown; the devices to set up further.
    std::vector<XcfChainDev*> Show(std::initializer_list<const char*> names)
    {
        XcfProject* p = c.Project({{"JTAG", names}});
        std::vector<XcfChainDev*> devices;
        for (int d = 0; d < p->GetChain(0)->GetDeviceCount(); ++d)
            devices.push_back(p->GetChain(0)->GetDevice(d));
        return devices;
    }
    void Refresh() { c.view->RefreshView("", c.view->m_pProject); }
    ChainViewShell c;
};

TEST_F(DeviceMenuTest, TheSubMenuFollowsTheDeviceItsFamilyAndItsAccessMode)
{
    const std::string stapl = c.shell.folder.File("actions.stp");
    shelltest::WriteText(stapl, "NOTE \"X\" \"Y\";\r\naction program = P1, P2;\r\n  ACTION VERIFY=V1;\r\nACTION;\r\n"
                                "= ACTION ERASE\r\n");
    struct Case {
        const char* name;
        const char* device;
        const char* access;
        const char* operation;
        const char* file;
        bool hasOperations;
        Names operations;
        bool direct;
    };
    const Case cases[] = {
        {"family without mode", "3256", nullptr, nullptr, nullptr, true,
         {"FLASH Verify Only", "Verify Only", "Erase,Program,Verify", "Erase,Program,Verify,Secure", "Erase Only",
          "Bypass", "Calculate Checksum", "Read and Save JEDEC", "Display ID", "Verify ID", "Verify USERCODE",
          "Display USERCODE", "FLASH Bypass"},
         false},
        {"FLASH mode", "3256", "FLASH", nullptr, nullptr, true, {"FLASH Verify Only", "FLASH Bypass"}, false},
        {"XEE mode", "3256", "X-EE", nullptr, nullptr, true, {"XEE Erase,Program,Verify", "XEE Verify Only"}, false},
        {"SRAM mode", "3256", "SRAM", nullptr, nullptr, true, {"SRAM Verify Only"}, false},
        {"security mode keeps the current", "3256", "SECURITY", "Security Verify Only", nullptr, true,
         {"Security Verify Only"}, false},
        {"Custom family", "custom-8", nullptr, nullptr, nullptr, true, {"Bypass"}, false},
        {"unknown device", "nosuch", nullptr, nullptr, nullptr, true,
         {"Erase,Program,Verify", "Erase,Program,Verify,Secure", "Verify Only", "Erase Only", "Bypass",
          "Calculate Checksum", "Display ID", "Display USERCODE", "Read and Save JEDEC"},
         true},
        {"JTAG-NOP", "JTAG-NOP", nullptr, nullptr, nullptr, false, {}, false},
        {"JTAG-ISC", "JTAG-ISC", nullptr, nullptr, nullptr, false, {}, false},
        {"JTAG-SVF", "JTAG-SVF", nullptr, nullptr, nullptr, true, {"Process SVF", "Bypass"}, false},
        {"JTAG-STAPL with its file", "JTAG-STAPL", nullptr, nullptr, stapl.c_str(), true,
         {"PROGRAM", "VERIFY", "Bypass"}, false},
        {"JTAG-STAPL without a file", "JTAG-STAPL", nullptr, nullptr, nullptr, true, {}, false},
        {"JTAG-STAPL with a missing file", "JTAG-STAPL", nullptr, nullptr, "/nonexistent/a.stp", true, {}, false},
    };
    for (const Case& k : cases) {
        XcfChainDev* d = Show({k.device}).front();
        if (k.access)
            d->GetDeviceOption()->SetAccessMode(k.access);
        if (k.operation)
            d->SetOperation(k.operation);
        if (k.file)
            d->SetFile(k.file);
        Refresh();
        const DeviceMenu menu = c.view->BuildDeviceMenu(0);
        EXPECT_EQ(menu.hasOperations, k.hasOperations) << k.name;
        EXPECT_EQ(menu.operations, k.operations) << k.name;
        EXPECT_EQ(menu.direct, k.direct) << k.name;
    }
}

TEST_F(DeviceMenuTest, TheSerialCableOffersItsProgramAndAChainMarkNothing)
{
    c.Project({{"JTAG", {"3256"}}, {"JTAG", {"3256", "3256"}}});
    c.view->m_pProject->GetChain(0)->GetDevice(0)->GetDeviceOption()->SetAccessMode("JTAG");
    c.view->m_pProject->GetChain(1)->GetDevice(0)->GetDeviceOption()->SetAccessMode("SERIAL");
    c.view->m_pProject->GetChain(1)->GetDevice(1)->GetDeviceOption()->SetAccessMode("JTAG");
    Refresh();
    c.view->m_strCableType = "NARV Serial";
    EXPECT_EQ(c.view->BuildDeviceMenu(0).operations, (Names{"Program", "Read and Save"}));
    EXPECT_FALSE(c.view->BuildDeviceMenu(1).hasOperations); // the chain mark
    EXPECT_EQ(c.view->BuildDeviceMenu(2).operations, (Names{"Serial Program"}));
    EXPECT_EQ(c.view->BuildDeviceMenu(3).operations, (Names{"Program"})); // two devices in its chain
}

TEST_F(DeviceMenuTest, AChoiceGivesItsOwnOperationToTheMenusRowAndMarksTheChange)
{
    struct Case {
        const char* name;
        const char* device;
        bool serialCable;
        const char* chosen;
        const char* expected;
    };
    const Case cases[] = {
        {"serial program", "3256", true, "Serial Program", "Serial Program"},
        {"fixed list", "nosuch", false, "Erase,Program,Verify", "Erase,Program,Verify"},
        {"process SVF", "JTAG-SVF", false, "Process SVF", "Process SVF"},
        {"family operation", "3256", false, "Verify Only", "Verify Only"},
    };
    for (const Case& k : cases) {
        std::vector<XcfChainDev*> devices = Show({"3256", k.device});
        devices[1]->SetOperation("Bypass");
        devices[1]->SetFamily("Kestro CPLD");
        devices[1]->GetDeviceOption()->SetAccessMode(k.serialCable ? "SERIAL" : "");
        Refresh();
        c.view->GetDocument().SetModifiedFlag(false);
        c.view->Rows().SelectRow(0);
        if (k.serialCable)
            c.view->m_strCableType = "NARV Serial";
        const DeviceMenu menu = c.view->BuildDeviceMenu(1);
        c.view->OnDeviceMenuOperation(menu, k.chosen);
        XcfChainDev* shown = c.view->GetRowDevice(1);
        ASSERT_TRUE(shown) << k.name;
        EXPECT_STREQ(shown->GetOperation(), k.expected) << k.name;
        EXPECT_EQ(c.view->Rows().GetItemText(1, "Operation"), k.expected) << k.name;
        EXPECT_TRUE(c.view->GetDocument().IsModified()) << k.name;
    }
}

// A flash programmer offers its flash's operations; the one chosen goes to
// the flash too, and the loader's CPLD takes the operation that runs beside
// it: Verify ID for a background one, else by how its family reaches the
// flash. A programmer of a flash chain offers none.
TEST_F(DeviceMenuTest, AFlashProgrammerTakesItsFlashsOperationAndSetsItsLoadersCpld)
{
    struct Case {
        const char* cpldFamily;
        const char* cpldBefore;
        const char* chosen;
        const char* programMode;
        const char* cpldAfter;
    };
    const char* plain = "Flash Erase,Program,Verify";
    const char* background = "Flash Background Erase,Program,Verify";
    // The loader's own operation is one its family offers: where the test
    // database's family offers no SPI enable, slave SPI ID check or erase of
    // its own, the loader passes the flash's scans in bypass.
    const Case cases[] = {
        {"BrenvokJuvo2", "Verify ID", plain, "SEQUENTIAL", "Bypass"},
        {"BrenvokWembo", "Verify ID", plain, "SEQUENTIAL", "Verify ID"},
        {"BrenvokRovip3", "Verify ID", plain, "SSPI Flash Programming", "Bypass"},
        {"BrenvokRovip3", "Verify ID", plain, "SEQUENTIAL", "Verify ID"},
        {"BrenvokRovip2", "Verify ID", plain, "SEQUENTIAL", "Bypass"},
        {"BrenvokDunor2", "Verify ID", plain, "SEQUENTIAL", "Bypass"},
        {"Kestro CPLD", "Verify ID", plain, "SEQUENTIAL", "Bypass"},
        {"BrenvokRovip2", "Erase Only", background, "SEQUENTIAL", "Verify ID"},
        {"BrenvokRovip2", "Erase Only", plain, "SEQUENTIAL", "Erase Only"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.cpldFamily) + " " + k.cpldBefore + " " + k.chosen);
        XcfChainDev* programmer = Show({"Flash Programmer"}).front();
        programmer->SetFamily("Generic JTAG Device");
        programmer->SetOperation("Bypass");
        XcfFPGALoader* loader = programmer->NewFPGALoader();
        XcfChainDev* cpld = loader->NewCPLDDevice();
        cpld->SetName("loader");
        cpld->SetFamily(k.cpldFamily);
        cpld->SetOperation(k.cpldBefore);
        XcfFlashDevice* flash = loader->NewFLASHDevice();
        flash->SetName("spi-a");
        flash->SetFamilyName("Sim SPI Flash");
        Refresh();
        c.view->m_strProgramMode = k.programMode;
        const DeviceMenu menu = c.view->BuildDeviceMenu(0);
        ASSERT_EQ(menu.operations, (Names{plain, background}));
        c.view->OnDeviceMenuOperation(menu, k.chosen);
        XcfChainDev* shown = c.view->GetRowDevice(0);
        ASSERT_TRUE(shown);
        EXPECT_STREQ(shown->GetOperation(), k.chosen);
        EXPECT_STREQ(static_cast<XcfChainDev*>(shown->GetFPGALoader()->GetFlashDeviceInfo())->GetOperation(), k.chosen);
        EXPECT_STREQ(shown->GetFPGALoader()->GetCPLDDeviceInfo()->GetOperation(), k.cpldAfter);
        EXPECT_TRUE(c.view->GetDocument().IsModified());
    }

    XcfChainDev* chained = Show({"Flash Programmer"}).front();
    XcfFlashChain* flashes = chained->NewFPGALoader()->NewFlashChain();
    flashes->NewDevice()->SetName("spi-a");
    Refresh();
    EXPECT_FALSE(c.view->BuildDeviceMenu(0).hasOperations);
}

TEST_F(DeviceMenuTest, AScannedDevicesCandidatesAndTheTypeChosenFromThem)
{
    XcfChainDev* d = Show({"3256"}).front();
    d->SetFamily("Kestro CPLD");
    d->SetOperation("Verify Only");
    d->AddNameList("3256");
    d->AddNameList("nosuch");
    d->AddNameList("k64");
    Refresh();
    std::optional<chainview::CMyListView::CandidateList> list = c.view->DeviceCandidates(0, false);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title, "Multi Match Device's ID List");
    ASSERT_EQ(list->names.size(), 2u); // the type the database lacks is left out
    EXPECT_EQ(list->names[1], (std::pair<int, std::string>{2, "k64"}));
    // A double-click lists only for a type whose family is hidden.
    EXPECT_FALSE(c.view->DeviceCandidates(0, true));

    // A single click keeps the operation and leaves the file unmodified.
    c.view->ApplyCandidate(0, "k64", false);
    XcfChainDev* shown = c.view->GetRowDevice(0);
    ASSERT_TRUE(shown);
    EXPECT_STREQ(shown->GetName(), "k64");
    EXPECT_STREQ(shown->GetOperation(), "Verify Only");
    EXPECT_STREQ(shown->GetDeviceOption()->GetIOState(0), "HighZ");
    EXPECT_EQ(c.view->Rows().GetItemText(0, "Device List"), "k64");
    EXPECT_FALSE(c.view->GetDocument().IsModified());

    // Hidden: the double-click's full update takes the family's first operation.
    c.shell.context.g_pDeviceList->GetFamily(shown->GetFamily())->SetHidden(true);
    c.view->ApplyCandidate(0, "3256", false);
    c.shell.context.g_pDeviceList->GetFamily("Kestro CPLD")->SetHidden(true);
    list = c.view->DeviceCandidates(0, true);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->names.empty()); // every candidate's family is hidden now
    c.shell.context.g_pDeviceList->GetFamily("Kestro CPLD")->SetHidden(false);
    c.view->ApplyCandidate(0, "k64", true);
    EXPECT_STREQ(c.view->GetRowDevice(0)->GetOperation(), "FLASH Verify Only");
    EXPECT_EQ(c.view->GetSelectedItem(), 0);
}

TEST(StaplActions, AThirdPartyFileListsItsActions)
{
    const std::string path = std::string(TARKON_TESTDATA_DIR) + "/stapl/aero-rtf-recovery.jam";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "third-party STAPL file absent: " << path;
    bool opened = false;
    EXPECT_EQ(chainview::StaplFileActionNames(path, opened),
              (Names{"PROGRAM", "BLANKCHECK", "VERIFY", "ERASE", "READ_USERCODE", "CHECK_IDCODE"}));
    EXPECT_TRUE(opened);
}

TEST(StaplActions, LongLinesAreReadInPiecesAndTextAgreesWithTheFile)
{
    // An action behind 2,999 characters starts a piece of its own.
    const std::string text = std::string(2999, ' ') + "ACTION LATE = X;\nACTION early=Y;\n";
    EXPECT_EQ(chainview::StaplActionNames(text), (Names{"LATE", "EARLY"}));
    chainviewtest::ChainViewShell c;
    const std::string path = c.shell.folder.File("long.stp");
    shelltest::WriteText(path, text);
    bool opened = false;
    EXPECT_EQ(chainview::StaplFileActionNames(path, opened), (Names{"LATE", "EARLY"}));
}

} // namespace
