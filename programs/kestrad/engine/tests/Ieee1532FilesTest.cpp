// The IEEE 1532 device's BSDL file: parsed once per change, its settings
// into the device, its actions into the action-list tree.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "programs/kestrad/engine/tests/KestradTestSupport.h"
#include "programs/tarkon/chainview/ChainText.h"

namespace {

const std::string kBsdl = std::string(TARKON_SOURCE_DIR) + "/sim/boards/cpld1532.bsd";

class Ieee1532Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(p.loaded, 0);
        p.Choose("sf256");
        ASSERT_NE(p.panel->Project(), nullptr);
    }
    XcfChainDev* Device() const { return p.panel->Project()->GetChain(0)->GetDevice(0); }
    int StateOf(const std::string& path) const
    {
        for (const kestrad::ActionItem& item : p.panel->View().actions)
            if (item.path == path)
                return item.state;
        return -1;
    }
    kestradtest::Panel p;
};

TEST_F(Ieee1532Files, ABsdlFileGivesTheDeviceItsSettingsAndActions)
{
    p.panel->View()[kestrad::kBsdlFile].text = kBsdl;
    p.panel->OnUpdateBsdlFile();
    EXPECT_EQ(std::string(Device()->GetBSDLFile()), kBsdl) << p.Pane();
    EXPECT_EQ(std::string(Device()->GetPON()), "SIM_CPLD32");
    EXPECT_EQ(Device()->GetByPass()->GetInstrLen(), 8);
    EXPECT_EQ(std::string(Device()->GetByPass()->GetInstr()), "11111111");
    // The unit offers BYPASS first, shown as "Bypass"; procedures carry
    // their data names and marks.
    EXPECT_EQ(p.panel->View().actions.front().path, "Bypass");
    EXPECT_EQ(StateOf("PROGRAM"), 0);
    EXPECT_EQ(StateOf("PROGRAM/PROC_ENABLE"), 3);
    EXPECT_EQ(StateOf("PROGRAM/proc_erase recommended"), 1);
    EXPECT_EQ(StateOf("PROGRAM/proc_secure optional"), 2);
    EXPECT_EQ(StateOf("READ/proc_read(array) proprietary"), 3);
    EXPECT_EQ(p.panel->View().selectedAction, "Bypass");
    EXPECT_TRUE(p.panel->View().controls.at(kestrad::kIscInputFile).enabled);
}

TEST_F(Ieee1532Files, AnUnchangedFileIsNotParsedAgain)
{
    p.panel->View()[kestrad::kBsdlFile].text = kBsdl;
    p.panel->OnUpdateBsdlFile();
    Device()->SetPON("changed");
    p.panel->OnUpdateBsdlFile();
    EXPECT_EQ(std::string(Device()->GetPON()), "changed");
}

// The bypass opcode is written lowest bit first; a file whose time changed
// is read again.
TEST_F(Ieee1532Files, TheBypassOpcodeIsWrittenLowestBitFirstAndAChangedFileIsReadAgain)
{
    std::string text = shelltest::ReadText(kBsdl);
    const std::string allOnes = "\"BYPASS               (11111111)\"";
    ASSERT_NE(text.find(allOnes), std::string::npos);
    text.replace(text.find(allOnes), allOnes.size(), "\"BYPASS               (11111110)\"");
    const std::string bsdl = p.shell.folder.File("lowbit.bsd");
    shelltest::WriteText(bsdl, text);
    p.panel->View()[kestrad::kBsdlFile].text = bsdl;
    p.panel->OnUpdateBsdlFile();
    EXPECT_EQ(std::string(Device()->GetByPass()->GetInstr()), "01111111") << p.Pane();

    Device()->SetPON("changed");
    std::filesystem::last_write_time(bsdl, std::filesystem::last_write_time(bsdl) + std::chrono::hours(1));
    p.panel->OnUpdateBsdlFile();
    EXPECT_EQ(std::string(Device()->GetPON()), "SIM_CPLD32");
}

TEST_F(Ieee1532Files, ABrokenBsdlFileEmptiesTheFieldAndKeepsTheActions)
{
    const std::string broken = p.shell.folder.File("broken.bsd");
    shelltest::WriteText(broken, "entity broken is\n attribute INSTRUCTION_LENGTH of broken : entity is ;\n");
    p.panel->View()[kestrad::kBsdlFile].text = broken;
    p.panel->OnUpdateBsdlFile();
    EXPECT_EQ(p.panel->View().controls.at(kestrad::kBsdlFile).text, "");
    EXPECT_NE(p.Pane().find("Error parsing BSDL file. Defaulting to Bypass"), std::string::npos) << p.Pane();
    EXPECT_EQ(p.panel->View().actions.size(), 1u);
    EXPECT_FALSE(p.panel->View().controls.at(kestrad::kIscInputFile).enabled);
}

TEST_F(Ieee1532Files, WithoutActionsTheTreeHoldsBypassAlone)
{
    p.panel->FillActionList();
    ASSERT_EQ(p.panel->View().actions.size(), 1u);
    EXPECT_EQ(p.panel->View().actions[0].path, "Bypass");
    EXPECT_EQ(p.panel->View().selectedAction, "Bypass");
}

TEST_F(Ieee1532Files, AMissingIscDataFileChangesNothing)
{
    p.panel->View()[kestrad::kIscInputFile].text = p.shell.folder.File("none.isc");
    EXPECT_EQ(p.panel->OnUpdateIscDataFile(), -1);
    EXPECT_EQ(std::string(Device()->GetISCDataFile() ? Device()->GetISCDataFile() : ""), "");
}

// The programming data of the BSDL file's part with another USERCODE (and
// without the transmission CRC, which the change would break).
std::string IscDataWithUsercode(const std::string& usercode)
{
    std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/sim/boards/cpld1532_program.isc", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("CAFE0042");
    if (at != std::string::npos)
        text.replace(at, 8, usercode);
    return text.substr(0, text.rfind(')') + 1) + "\n";
}

// The data file gives the device its name as typed, its data CRC and its
// USERCODE; a file that does not parse is taken out of the field and the
// device keeps what it had.
TEST_F(Ieee1532Files, AnIscDataFileGivesTheDeviceItsCrcAndUsercode)
{
    p.panel->View()[kestrad::kBsdlFile].text = kBsdl;
    p.panel->OnUpdateBsdlFile();
    const std::string data = p.shell.folder.File("Program.ISC");
    shelltest::WriteText(data, IscDataWithUsercode("0000001A"));
    p.panel->View()[kestrad::kIscInputFile].text = "  " + data + " ";
    EXPECT_EQ(p.panel->OnUpdateIscDataFile(), 0);
    EXPECT_EQ(chainview::Text(Device()->GetISCDataFile()), data) << p.Pane();
    EXPECT_EQ(Device()->GetISCDataFileCRC(), 0x6548C751u);
    EXPECT_EQ(chainview::Text(Device()->GetDeviceOption()->GetUSERCODE()), "0000001A");

    const std::string broken = p.shell.folder.File("broken.isc");
    shelltest::WriteText(broken, "IEEE_1532_Data ( no such thing");
    p.panel->View()[kestrad::kIscInputFile].text = broken;
    p.panel->SetModified(false);
    EXPECT_EQ(p.panel->OnUpdateIscDataFile(), 0);
    EXPECT_NE(p.Pane().find("\r\n\tFile: " + broken +
                            " \r\nError parsing ISC Data file.\r\n(see log file for more details)\r\n"),
              std::string::npos)
        << p.Pane();
    EXPECT_EQ(p.panel->View()[kestrad::kIscInputFile].text, "");
    EXPECT_EQ(chainview::Text(Device()->GetISCDataFile()), data);
    EXPECT_EQ(chainview::Text(Device()->GetDeviceOption()->GetUSERCODE()), "0000001A");
    EXPECT_TRUE(p.panel->Modified());
}

} // namespace

namespace {

class Ieee1532Project : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(p.loaded, 0);
        p.Choose("JTAG-ISC");
        ASSERT_NE(p.panel->Project(), nullptr);
    }
    kestradtest::Panel p;
};

TEST_F(Ieee1532Project, TheDeviceGetsTheIeee1532LayoutAndProject)
{
    const kestrad::PanelView& v = p.panel->View();
    EXPECT_TRUE(v.controls.at(kestrad::kBsdlFile).shown);
    EXPECT_TRUE(v.controls.at(kestrad::kActionTree).shown);
    EXPECT_FALSE(v.controls.at(kestrad::kDataFile).shown);
    EXPECT_FALSE(v.controls.at(kestrad::kOperationList).shown);
    const XcfChainDev* d = p.panel->Project()->GetChain(0)->GetDevice(0);
    EXPECT_EQ(std::string(d->GetOperation()), "Bypass");
    EXPECT_EQ(d->GetByPass()->GetInstrLen(), 0);
    EXPECT_EQ(d->GetDeviceIDMask(), 0xFFFFFFFFu);
}

TEST_F(Ieee1532Project, TheChosenActionAndItsProceduresAreSavedAndOpenedAgain)
{
    kestrad::PanelView& v = p.panel->View();
    v[kestrad::kBsdlFile].text = kBsdl;
    p.panel->OnUpdateBsdlFile();
    v.selectedAction = "PROGRAM";
    for (kestrad::ActionItem& item : v.actions)
        if (item.path == "PROGRAM/proc_secure optional")
            item.state = 1;
    const std::string path = p.shell.folder.File("isc.xcf");
    p.ui.files.push_back(path);
    p.panel->SaveChainFileAs();
    ASSERT_EQ(v.title, path) << p.Pane();

    kestradtest::Panel other;
    ASSERT_EQ(other.panel->OpenChainFile(path), 1) << other.Pane();
    EXPECT_EQ(other.panel->m_strOperation, "PROGRAM");
    EXPECT_EQ(other.panel->View().selectedAction, "PROGRAM");
    int state = -1;
    for (const kestrad::ActionItem& item : other.panel->View().actions)
        if (item.path == "PROGRAM/proc_secure optional")
            state = item.state;
    EXPECT_EQ(state, 1);
    EXPECT_EQ(other.panel->View().controls.at(kestrad::kBsdlFile).text, kBsdl);
}

} // namespace
