// The Device Setup panel's project: a device chosen, saved as XCF and DLD,
// opened and imported back; refusals leave the panel as it was.

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "chain/XcfProject.h"
#include "programs/kestrad/engine/tests/KestradTestSupport.h"
#include "programs/tarkon/chainview/ChainFiles.h"
#include "rules/ConverterRunner.h"

namespace {

std::string Text(const char* t)
{
    return t ? t : "";
}

class PanelFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(p.loaded, 0);
        p.Choose("sf256");
        ASSERT_NE(p.panel->Project(), nullptr) << p.Pane();
    }
    XcfChainDev* Device() const { return p.panel->Project()->GetChain(0)->GetDevice(0); }
    void SaveAs(const std::string& path)
    {
        p.ui.files.push_back(path);
        p.panel->SaveChainFileAs();
    }

    kestradtest::Panel p;
};

TEST_F(PanelFiles, ChoosingADeviceBuildsItsProjectWithThePackageSetting)
{
    XcfChainDev* d = Device();
    EXPECT_EQ(Text(d->GetName()), "sf256");
    EXPECT_EQ(Text(d->GetOperation()), "Erase,Program,Verify");
    EXPECT_EQ(Text(d->GetPackage()), "SIM8");
    EXPECT_EQ(Text(d->GetPON()), "SF256-SIM8");
    EXPECT_EQ(Text(d->GetKestradSetting()), "00100000");
    EXPECT_EQ(d->GetDeviceID(), 0x3C7E2EFBu);
    EXPECT_EQ(d->GetByPass()->GetInstrLen(), 8);
    EXPECT_EQ(Text(d->GetByPass()->GetInstr()), "11111111");
    EXPECT_EQ(p.hardware.setting, "00100000");
    EXPECT_EQ(p.panel->View().title, "*");
}

TEST_F(PanelFiles, SavedXcfPassesTheDtdAndOpensEqual)
{
    const std::string path = p.shell.folder.File("one.xcf");
    SaveAs(path);
    ASSERT_TRUE(std::filesystem::exists(path)) << p.Pane();
    EXPECT_EQ(p.panel->View().title, path);
    if (::access("/usr/bin/xmllint", X_OK) != 0)
        GTEST_SKIP() << "xmllint is not installed (scripts/install-deps installs libxml2-utils)";
    std::string output;
    const rules::ProcessResult r = rules::RunProcess(
        "/usr/bin/xmllint", {"--valid", "--noout", "--path", p.shell.folder.Path(), path}, "", output);
    EXPECT_TRUE(r.exited && r.exitCode == 0) << output;

    kestradtest::Panel other;
    ASSERT_EQ(other.panel->OpenChainFile(path), 1) << other.Pane();
    XcfChainDev* d = other.panel->Project()->GetChain(0)->GetDevice(0);
    EXPECT_EQ(Text(d->GetName()), "sf256");
    EXPECT_EQ(Text(d->GetOperation()), "Erase,Program,Verify");
    EXPECT_EQ(Text(d->GetKestradSetting()), "00100000");
    EXPECT_EQ(other.panel->View().operations.Selected(), "Erase,Program,Verify");
    EXPECT_EQ(other.panel->View().title, path);
}

// A project the system will not take is said to be unwritable, with the
// system's reason, never invalid; its unsaved mark stays.
TEST_F(PanelFiles, AFailedXcfWriteKeepsTheUnsavedMarkAndSaysWhy)
{
    const std::string path = p.shell.folder.File("missing/dir/one.xcf");
    SaveAs(path);
    EXPECT_EQ(p.panel->View().title, "*");
    EXPECT_NE(p.Pane().find("XCF file: " + path + " cannot be written."), std::string::npos) << p.Pane();
    EXPECT_NE(p.Pane().find("No such file or directory"), std::string::npos) << p.Pane();
    EXPECT_EQ(p.Pane().find("is invalid"), std::string::npos) << p.Pane();
}

TEST_F(PanelFiles, DldIsWrittenUnderTheNameAsGivenAndImportsBack)
{
    const std::string path = p.shell.folder.File("board.dld");
    const std::string jedec = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";
    p.panel->View()[kestrad::kDataFile].text = jedec;
    SaveAs(path);
    ASSERT_TRUE(std::filesystem::exists(path)) << p.Pane();
    EXPECT_EQ(shelltest::ReadText(path), "sf256  JPV    " + jedec + "\r\n");
    kestradtest::Panel other;
    ASSERT_EQ(other.panel->ImportChainFile(path), 1) << other.Pane();
    XcfChainDev* d = other.panel->Project()->GetChain(0)->GetDevice(0);
    EXPECT_EQ(Text(d->GetName()), "sf256");
    EXPECT_EQ(Text(d->GetOperation()), "Erase,Program,Verify");
    EXPECT_EQ(Text(d->GetFile()), jedec);
    EXPECT_EQ(other.panel->View().title, path);
}

TEST_F(PanelFiles, AFileOfThreeChainsIsRefusedAndChangesNothing)
{
    XcfProject three(p.panel->Project());
    three.NewChain()->NewDevice()->SetName("sf256");
    three.NewChain()->NewDevice()->SetName("sf256");
    const std::string path = p.shell.folder.File("three.xcf");
    std::string errors;
    ASSERT_GE(chainview::WriteXcfFile(p.shell.context, &three, path, errors), 0) << errors;
    XcfProject* before = p.panel->Project();
    EXPECT_EQ(p.panel->OpenChainFile(path), 0);
    EXPECT_NE(p.Pane().find("\r\n\tSupport only one(1) chain.\r\n"), std::string::npos) << p.Pane();
    EXPECT_EQ(p.panel->Project(), before);
}

TEST_F(PanelFiles, MarkingTheProjectChangedRemovesTheCachedAlgorithmFile)
{
    const std::string cached = p.shell.folder.File("cached.svp");
    shelltest::WriteText(cached, "x");
    Device()->SetSVPFile(cached.c_str());
    p.panel->SetModified(true);
    EXPECT_FALSE(std::filesystem::exists(cached));
    EXPECT_EQ(Text(Device()->GetSVPFile()), "");
}

} // namespace

namespace {

// An opened project's USB port follows the cable on its physical port; the
// hardware panel offers the instances that open.
TEST_F(PanelFiles, OpeningAUsbProjectRenamesItsPortToTheAttachedCable)
{
    XcfUSBOption* usb = p.panel->Project()->GetUSBOptions();
    usb->SetPortName("EzUSB-3");
    usb->SetPhysicalPortName("bus1-port4");
    const std::string path = p.shell.folder.File("usb.xcf");
    SaveAs(path);

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> cables;
        std::vector<std::string> opening;
        std::string port;
        std::vector<std::string> offered;
        bool renamed;
    };
    const Case cases[] = {
        {"moved", {{"EzUSB-0", "bus1-port2"}, {"EzUSB-1", "bus1-port4"}}, {"EzUSB-0", "EzUSB-1"}, "EzUSB-1",
         {"EzUSB-0", "EzUSB-1"}, true},
        {"in place", {{"EzUSB-3", "bus1-port4"}}, {"EzUSB-3"}, "EzUSB-3", {"EzUSB-3"}, false},
        {"none attached", {}, {}, "EzUSB-3", {"EzUSB-0"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kestradtest::Panel other;
        other.panel->m_usbCables = [&] { return c.cables; };
        other.panel->m_usbProbe = [&](const std::string& name) {
            return std::find(c.opening.begin(), c.opening.end(), name) != c.opening.end() ? 0 : -78;
        };
        ASSERT_EQ(other.panel->OpenChainFile(path), 1) << other.Pane();
        EXPECT_EQ(Text(other.panel->Project()->GetUSBOptions()->GetPortName()), c.port);
        EXPECT_EQ(other.Pane().find("has been changed to") != std::string::npos, c.renamed) << other.Pane();
        EXPECT_EQ(other.hardware.cable, "USB");
        EXPECT_EQ(other.hardware.ports, c.offered);
        EXPECT_EQ(other.hardware.port, c.cables.empty() ? "EzUSB-0" : c.port);
        EXPECT_EQ(tarkon::ReadSetting(other.shell.context, "Port and Cable Setting", "Port"), c.port);
    }
}

} // namespace
