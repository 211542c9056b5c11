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
    // The chosen device's project is not saved: the user lets it go.
    p.shell.ui.answers = {tarkon::kAnswerNo};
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
        // The unit is set up for the device through the file's cable.
        EXPECT_EQ(other.hardware.detectedOn, "USB");
        EXPECT_EQ(other.hardware.ports, c.offered);
        EXPECT_EQ(other.hardware.port, c.cables.empty() ? "EzUSB-0" : c.port);
        EXPECT_EQ(tarkon::ReadSetting(other.shell.context, "Port and Cable Setting", "Port"), c.port);
    }
}

} // namespace

namespace {

// An FPGA project brings its read-back and mask files back into their pane.
TEST_F(PanelFiles, AnOpenedFpgaProjectShowsItsReadBackAndMaskFiles)
{
    p.Choose("kf1k");
    Device()->SetReadBackFile("design.rbk");
    Device()->SetMaskFile("design.msk");
    const std::string path = p.shell.folder.File("fpga.xcf");
    SaveAs(path);
    ASSERT_TRUE(std::filesystem::exists(path)) << p.Pane();

    kestradtest::Panel other;
    kestrad::RecordingOptionPanel options;
    other.panel->m_options = &options;
    ASSERT_EQ(other.panel->OpenChainFile(path), 1) << other.Pane();
    EXPECT_TRUE(options.shown);
    EXPECT_EQ(options.readBack, "design.rbk");
    EXPECT_EQ(options.mask, "design.msk");
    other.panel->m_options = nullptr;
}

// Two chains are taken whole and the first device shows; a third device in
// the first chain is refused and the panel keeps its project.
TEST_F(PanelFiles, ASecondChainIsTakenAndAThirdDeviceRefused)
{
    XcfProject two(p.panel->Project());
    two.NewChain()->NewDevice()->SetName("kf1k");
    const std::string twoPath = p.shell.folder.File("two.xcf");
    XcfProject three(p.panel->Project());
    three.GetChain(0)->NewDevice()->SetName("sf256");
    three.GetChain(0)->NewDevice()->SetName("sf256");
    const std::string threePath = p.shell.folder.File("three.xcf");
    std::string errors;
    ASSERT_GE(chainview::WriteXcfFile(p.shell.context, &two, twoPath, errors), 0) << errors;
    ASSERT_GE(chainview::WriteXcfFile(p.shell.context, &three, threePath, errors), 0) << errors;

    kestradtest::Panel other;
    ASSERT_EQ(other.panel->OpenChainFile(twoPath), 1) << other.Pane();
    EXPECT_EQ(other.panel->Project()->GetChainCount(), 2);
    EXPECT_EQ(other.panel->View()[kestrad::kDeviceName].text, "sf256");
    XcfProject* before = other.panel->Project();
    EXPECT_EQ(other.panel->OpenChainFile(threePath), 0);
    EXPECT_NE(other.Pane().find("\r\n\tSupport only one(1) device.\r\n"), std::string::npos) << other.Pane();
    EXPECT_EQ(other.panel->Project(), before);
    EXPECT_EQ(other.panel->View().title, twoPath);
}

// A legacy file the importer refuses, for a device the database lacks or
// for no record at all, is named invalid; the panel keeps its project.
TEST_F(PanelFiles, AnImportTheImporterRefusesIsInvalidAndChangesNothing)
{
    XcfProject* before = p.panel->Project();
    for (const char* text : {"2128VIZ  JPV    old.jed\r\n", "this is no chain\r\n"}) {
        const std::string dld = p.shell.folder.File("old.dld");
        shelltest::WriteText(dld, text);
        p.shell.ui.answers = {tarkon::kAnswerNo};
        EXPECT_EQ(p.panel->ImportChainFile(dld), 0) << text;
        EXPECT_NE(p.Pane().find("\r\n\tFile: " + dld + " is invalid.\r\n"), std::string::npos) << p.Pane();
        EXPECT_EQ(p.panel->Project(), before) << text;
        EXPECT_EQ(p.panel->View().title, "*") << text;
    }
}

// Save writes an opened XCF in place; a project imported from a DLD file
// asks for a name first.
TEST_F(PanelFiles, SaveWritesAnOpenedXcfInPlaceAndAsksForAnImportedOne)
{
    const std::string dld = p.shell.folder.File("board.dld");
    p.panel->View()[kestrad::kDataFile].text = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";
    SaveAs(dld);
    kestradtest::Panel imported;
    ASSERT_EQ(imported.panel->ImportChainFile(dld), 1) << imported.Pane();
    imported.panel->SetModified(true);
    const std::string named = imported.shell.folder.File("named.xcf");
    imported.ui.files.push_back(named);
    imported.panel->SaveChainFile();
    ASSERT_EQ(imported.ui.fileRequests.size(), 1u);
    EXPECT_EQ(imported.ui.fileRequests[0].title, "Save As .XCF or .DLD File");
    EXPECT_TRUE(std::filesystem::exists(named));
    EXPECT_EQ(imported.panel->View().title, named);

    imported.panel->SetModified(true);
    ASSERT_EQ(imported.panel->View().title, named + "*");
    std::filesystem::remove(named);
    imported.panel->SaveChainFile();
    EXPECT_EQ(imported.ui.fileRequests.size(), 1u) << "no second question";
    EXPECT_TRUE(std::filesystem::exists(named));
    EXPECT_EQ(imported.panel->View().title, named);
}

// Without an extension ".xcf" is added, also where a folder's name holds a
// dot; a ".dld" name of any case gets the DLD text.
// Save As over the device's own data file is refused before the question
// whether to replace it: nothing asked, the data file and the title kept.
TEST_F(PanelFiles, SaveAsOverTheDataFileIsRefusedBeforeAnyQuestion)
{
    const std::string project = p.shell.folder.File("one.xcf");
    SaveAs(project);
    ASSERT_EQ(p.panel->View().title, project) << p.Pane();
    const std::string data = p.shell.folder.File("u3.jed");
    shelltest::WriteText(data, "fuses\n");
    p.panel->View()[kestrad::kDataFile].text = data;
    const std::size_t asked = p.shell.ui.Texts("yesno").size();
    for (const std::string& name : {data, p.shell.folder.Path() + "/./u3.jed"}) {
        SCOPED_TRACE(name);
        SaveAs(name);
        EXPECT_EQ(shelltest::ReadText(data), "fuses\n");
        EXPECT_EQ(p.shell.ui.Texts("yesno").size(), asked);
        EXPECT_EQ(p.panel->View().title, project);
        EXPECT_NE(p.Pane().find("Error:  output file " + name + " is the U1 data file"), std::string::npos)
            << p.Pane();
    }
}

TEST_F(PanelFiles, SaveAsAddsXcfToANameWithoutExtensionAndWritesDldForAnyCase)
{
    std::filesystem::create_directories(p.shell.folder.File("dir.old"));
    SaveAs(p.shell.folder.File("dir.old/board"));
    EXPECT_TRUE(std::filesystem::exists(p.shell.folder.File("dir.old/board.xcf"))) << p.Pane();
    SaveAs(p.shell.folder.File("Board.DlD"));
    EXPECT_EQ(shelltest::ReadText(p.shell.folder.File("Board.DlD")).rfind("sf256  JPV    ", 0), 0u);
    SaveAs(p.shell.folder.File("missing/board.dld"));
    EXPECT_NE(p.Pane().find("Cannot open file " + p.shell.folder.File("missing/board.dld") + " to write.\r\n"),
              std::string::npos)
        << p.Pane();
}

} // namespace

namespace {

// A project saved for a key operation opens with its key button.
TEST_F(PanelFiles, AnOpenedKeyOperationShowsItsKeyButton)
{
    p.Choose("dn256");
    p.panel->View().operations.entries.push_back("Security Program Encryption Key");
    p.panel->View().operations.Select("Security Program Encryption Key");
    const std::string path = p.shell.folder.File("key.xcf");
    SaveAs(path);
    ASSERT_TRUE(std::filesystem::exists(path)) << p.Pane();

    kestradtest::Panel other;
    ASSERT_EQ(other.panel->OpenChainFile(path), 1) << other.Pane();
    EXPECT_EQ(other.panel->View().operations.Selected(), "Security Program Encryption Key");
    EXPECT_TRUE(other.panel->View()[kestrad::kKeyButton].shown);
    EXPECT_EQ(other.panel->View()[kestrad::kKeyButton].text, "Security Key...");
}

// A file saved on the encrypted-file page with an operation of another
// security page opens on that operation's page.
TEST_F(PanelFiles, AnOpenedSecurityOperationOpensOnItsOwnPage)
{
    const struct {
        const char* operation;
        const char* entry;
        const char* mode;
    } cases[] = {
        {"Security Program Encryption Key", "Advanced Security Keys Programming", "SECKEYS"},
        {"Security EPV with Encrypt Only Option", "Advanced Security Production Programming", "SECPRODUCT"},
        {"Security Erase,Program,Verify", "Advanced Security Encryption File Programming", "SECURITY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        p.Choose("dn256");
        p.panel->View().operations.entries.push_back(c.operation);
        p.panel->View().operations.Select(c.operation);
        Device()->GetDeviceOption()->SetAccessMode("SECURITY");
        const std::string path = p.shell.folder.File("security.xcf");
        SaveAs(path);

        kestradtest::Panel other;
        ASSERT_EQ(other.panel->OpenChainFile(path), 1) << other.Pane();
        EXPECT_EQ(other.panel->View().accessModes.Selected(), c.entry);
        EXPECT_EQ(other.panel->View().operations.Selected(), c.operation);
        EXPECT_EQ(other.panel->View().operations.entries.size(),
                  std::string(c.mode) == "SECKEYS" ? 2u : 1u); // the page's own operations alone
        EXPECT_EQ(Text(other.panel->Project()->GetChain(0)->GetDevice(0)->GetOperation()), c.operation);
    }
}

// The keys belong to the project they were entered for: a project opened
// without keys, or another device typed in, is saved without them, and a
// file's own keys come back with it.
TEST_F(PanelFiles, KeysGoOnlyWithTheirOwnProject)
{
    p.Choose("dn256");
    p.panel->m_pSecurityOption = std::make_unique<SecurityOption>();
    p.panel->m_pSecurityOption->SetProtectKey("8C2AC2A22AF24A0A");
    const std::string keyed = p.shell.folder.File("keyed.xcf");
    SaveAs(keyed);
    const auto keysIn = [](const std::string& path) {
        kestradtest::Panel reader;
        if (reader.panel->OpenChainFile(path) != 1)
            return std::string("unread");
        const SecurityOption* keys = reader.panel->Project()->GetChain(0)->GetDevice(0)->GetDeviceOption()->GetSecurityOption();
        return keys ? Text(keys->GetProtectKey()) : std::string();
    };
    ASSERT_EQ(keysIn(keyed), "8C2AC2A22AF24A0A") << p.Pane();

    // Another project opened: saved in place, it holds no keys.
    kestradtest::Panel plain;
    plain.Choose("sf256");
    const std::string other = p.shell.folder.File("plain.xcf");
    plain.ui.files.push_back(other);
    plain.panel->SaveChainFileAs();
    ASSERT_EQ(p.panel->OpenChainFile(other), 1) << p.Pane();
    p.panel->SaveChainFile();
    EXPECT_EQ(keysIn(other), "");

    // The keyed file opened again brings its keys; another device typed in drops them.
    ASSERT_EQ(p.panel->OpenChainFile(keyed), 1) << p.Pane();
    ASSERT_TRUE(p.panel->m_pSecurityOption);
    EXPECT_EQ(Text(p.panel->m_pSecurityOption->GetProtectKey()), "8C2AC2A22AF24A0A");
    p.Choose("kb256");
    const std::string typed = p.shell.folder.File("typed.xcf");
    SaveAs(typed);
    EXPECT_EQ(keysIn(typed), "");
}

} // namespace

namespace {

// Saving takes the USB port of the cable settings into the project, with
// the physical port of the attached cable of that name.
TEST_F(PanelFiles, SavingAUsbSetupStoresItsPortAndThePhysicalPort)
{
    p.panel->m_usbCables = [] {
        return std::vector<std::pair<std::string, std::string>>{{"EzUSB-1", "bus1-port2"}, {"EzUSB-2", "bus3-port1"}};
    };
    tarkon::WriteSetting(p.shell.context, "Port and Cable Setting", "Cable", "USB");
    tarkon::WriteSetting(p.shell.context, "Port and Cable Setting", "Port", "EzUSB-2");
    SaveAs(p.shell.folder.File("usb.xcf"));
    EXPECT_EQ(Text(p.panel->Project()->GetUSBOptions()->GetPortName()), "EzUSB-2");
    EXPECT_EQ(Text(p.panel->Project()->GetUSBOptions()->GetPhysicalPortName()), "bus3-port1");
    const std::string saved = shelltest::ReadText(p.shell.folder.File("usb.xcf"));
    EXPECT_NE(saved.find("EzUSB-2"), std::string::npos) << saved;
    EXPECT_NE(saved.find("bus3-port1"), std::string::npos) << saved;

    // Another cable kind leaves the project's USB record as it was.
    tarkon::WriteSetting(p.shell.context, "Port and Cable Setting", "Cable", "");
    tarkon::WriteSetting(p.shell.context, "Port and Cable Setting", "Port", "EzUSB-1");
    SaveAs(p.shell.folder.File("parallel.xcf"));
    EXPECT_EQ(Text(p.panel->Project()->GetUSBOptions()->GetPortName()), "EzUSB-2");
}

} // namespace
