// The TAPLINK2 configuration dialog's rules: the select word of each model,
// the texts naming the ports, the SVF built from the template, and the three
// actions played on a simulated linker whose secondary port carries SB-24.

#include <gtest/gtest.h>

#include <filesystem>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/cablescan/ChainScanService.h"
#include "programs/tarkon/dialogs/diagnostics/ScanLinker.h"
#include "programs/tarkon/cablescan/tests/BoardTestSupport.h"
#include "programs/tarkon/svf/ProcessSVFFile.h"
#include "sim/SimScanLinker.h"

namespace {

TEST(LinkerSelectWord, EachModelHasItsBits)
{
    // In the JTAG/Corelis model each group of four ports takes the odd bits of one byte, starting
    // from the top byte: MSPort1 is bit 25, MSPort5 bit 17, MSPort9 bit 9 and MSPort13 bit 1. The
    // Asset model simply counts up from 17 in steps of two, so its MSPort8 is bit 31.
    struct Case {
        int ports;
        bool asset;
        std::vector<int> bits; // MSPort1 upward
    } cases[] = {
        {4, true, {17, 19, 21, 23}},
        {8, true, {17, 19, 21, 23, 25, 27, 29, 31}},
        {8, false, {25, 27, 29, 31, 17, 19, 21, 23}},
        {12, false, {25, 27, 29, 31, 17, 19, 21, 23, 9, 11, 13, 15}},
        {16, false, {25, 27, 29, 31, 17, 19, 21, 23, 9, 11, 13, 15, 1, 3, 5, 7}},
    };
    for (const Case& c : cases) {
        // Each model is asked about all 16 ports, so that a port it lacks is seen to give -1 and
        // not the bit of a larger model.
        for (int port = 1; port <= 16; ++port) {
            const int expected = port <= c.ports ? c.bits[static_cast<std::size_t>(port - 1)] : -1;
            EXPECT_EQ(dialogs::PortSelectBit(c.ports, c.asset, port), expected) << c.ports << c.asset << port;
        }
    }
    EXPECT_EQ(dialogs::LinkerTitle(8, true), "TAPLINK2 8 Port Asset Model");
    EXPECT_EQ(dialogs::LinkerTitle(12, false), "TAPLINK2 12 Port JTAG/Corelis Model");
    // The 4-port title names no model, unlike the two larger ones above.
    EXPECT_EQ(dialogs::LinkerTitle(4, true), "TAPLINK2 4 Port");
}

class Linker : public dialogstest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        namespace fs = std::filesystem;
        // The model and the builder look for their templates in the database folder, so each test
        // gets its own copies there and may delete one.
        for (const char* f : {"port_setup.svf", "reset_port.svf", "reset_all.svf"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/DataBase/" + f,
                          shell.context.g_strDatabaseDir + "/" + f);
    }
    dialogs::ScanLinkerModel Model(int ports, bool asset, std::function<int(const std::string&)> play = {})
    {
        // Without a player of its own a test gets one that reports success and keeps the text of
        // each file. The text has to be read during the call, because the built file is gone once
        // the play is over.
        if (!play)
            play = [this](const std::string& path) {
                played.push_back(shelltest::ReadText(path));
                return 0;
            };
        return dialogs::ScanLinkerModel(shell.context, ports, asset, play);
    }
    std::vector<std::string> played;
};

TEST_F(Linker, TheStatusNamesThePortsTicked)
{
    dialogs::ScanLinkerModel m = Model(16, false);
    m.Configure();
    ASSERT_GE(m.Status().size(), 3u);
    EXPECT_EQ(m.Status()[0], "Selected Ports:  None");
    EXPECT_EQ(m.Status()[1], "");
    // With nothing ticked Configure still plays a file, and its select word is 0, printed as eight
    // hex digits.
    EXPECT_EQ(m.PortSelectWord(), 0u);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_NE(played[0].find("SDR 32 TDI (00000000);"), std::string::npos) << played[0];
    m.ticked[9] = m.ticked[16] = true;
    // The ticks are plain flags, so the select state is computed again after each change and
    // before the text is read.
    m.ComputePortSelect();
    EXPECT_EQ(m.SecondPortsText(), "Port9 Port16");
    m.ticked[9] = m.ticked[16] = false;
    m.ticked[10] = true;
    m.ComputePortSelect();
    // The separating space belongs to Port10 and stays even when no port stands before it, whereas
    // Port9 above starts without one.
    EXPECT_EQ(m.SecondPortsText(), " Port10");
    // The built file is the process's own and goes after the play.
    EXPECT_FALSE(std::filesystem::exists(shell.context.g_strDatabaseDir + "/ScanBridgeTemp.svf"));
}

TEST_F(Linker, TheBuilderFillsTheTemplateAndRefusesWhatTheModelLacks)
{
    const std::string dir = shell.context.g_strDatabaseDir;
    CScanBridge bridge;
    // Bit 25 is MSPort1 of the 8-port JTAG model, and 1 << 25 is 02000000 in hex, the word looked
    // for below. The builder leaves the finished text in Prepared, and Write puts that same text
    // into the output file.
    ASSERT_TRUE(bridge.ScanBridgeBuilder(dir + "/port_setup.svf", 1u << 25, "RESET", dir + "/",
                                         shell.folder.File("out.svf"), 8, false));
    EXPECT_NE(bridge.Prepared().find("SDR 32 TDI (02000000);"), std::string::npos);
    EXPECT_NE(bridge.Prepared().find("STATE RESET;"), std::string::npos);
    EXPECT_TRUE(bridge.Write());
    EXPECT_EQ(shelltest::ReadText(shell.folder.File("out.svf")), bridge.Prepared());
    EXPECT_FALSE(bridge.ScanBridgeBuilder(dir + "/port_setup.svf", 1u << 1, "IDLE", dir + "/",
                                          shell.folder.File("out.svf"), 8, false))
        << "bit 1 is MSPort13 of the 16-port model";
    EXPECT_FALSE(bridge.ScanBridgeBuilder(dir + "/none.svf", 0, "IDLE", dir + "/", shell.folder.File("o.svf"), 4,
                                          true));
    // The template exists and no port is selected, so what is left to refuse is the end state
    // DRPAUSE.
    EXPECT_FALSE(bridge.ScanBridgeBuilder(dir + "/port_setup.svf", 0, "DRPAUSE", dir + "/", shell.folder.File("o.svf"),
                                          4, true));
}

TEST_F(Linker, AFailedResetKeepsTheTicksAndTheListShowsTheLastSixLines)
{
    // The player returns -1, so each action fails after its file was built.
    dialogs::ScanLinkerModel m = Model(4, true, [](const std::string&) { return -1; });
    m.ticked[2] = true;
    m.ResetAllPorts();
    EXPECT_TRUE(m.ticked[2]);
    EXPECT_EQ(m.Status().back(), "");
    // Every action closes with an empty line, which puts its result second from the end.
    EXPECT_EQ(m.Status()[m.Status().size() - 2], "Reset all ports failed.");
    EXPECT_EQ(m.TopLine(), 0);
    m.Configure();
    // TopLine is the index of the first line to show. It stays 0 after one action; once the list
    // has outgrown six lines it is the size less 6, so nine lines would start at index 3.
    EXPECT_EQ(m.TopLine(), static_cast<int>(m.Status().size()) - 6);
    std::filesystem::remove(shell.context.g_strDatabaseDir + "/reset_all.svf");
    m.ResetAllPorts();
    // A missing template is reported in a message box.
    EXPECT_EQ(shell.ui.Texts("box").back(), "Cannot locate RESET_ALL.SVF file.\r\n");
}

// The board's chain: the linker alone, SB-24 behind its MSPort1 (bit 25 of
// the 8-port JTAG model).
TEST_F(Linker, ConfiguredPortsJoinTheChainAndResetAllRemovesThem)
{
    // SB-24 comes from its own board file only to lend the description of its device; the board
    // under test starts empty and gets the linker at position 0.
    const std::shared_ptr<sim::SimBoard> sb24 = dialogstest::LoadBoard("default.json");
    board = std::make_shared<sim::SimBoard>();
    std::string error;
    auto linker = sim::SimScanLinker::Attach(*board, 0, "LINK", {{25, {sb24->Chain().Device(0).Description()}}}, error);
    ASSERT_TRUE(linker) << error;
    sim::SetCurrentBoard(board);
    // Here the files go through the real SVF player to the simulated board, so the linker's state
    // changes only if the built SVF is right.
    const auto play = [this](const std::string& path) {
        return ProcessSVFFile(shell.context, path.c_str(), 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0,
                              1.0f, nullptr, 1, nullptr, "JTAG STANDARD", 1, 0, 0, 0, 0);
    };
    dialogs::ScanLinkerModel m(shell.context, 8, false, play);
    // Opens the view again with a scan request and counts the devices found. The old project is
    // deleted first so that a scan that yields nothing counts as 0 and not as the previous result.
    // The service lives on the stack, so the pointer to it is cleared before the lambda returns.
    const auto scan = [this] {
        dialogs::CableRunState run;
        dialogs::ChainScanService service(shell.context, run);
        state.scanService = &service;
        delete view->m_pProject;
        view->m_pProject = nullptr;
        state.g_nOpenRequest = chainview::kRequestScan;
        view->OnInitialUpdate();
        state.scanService = nullptr;
        return view->m_pProject ? view->m_pProject->GetChain(0)->GetDeviceCount() : 0;
    };
    // No port is selected yet, so the linker hides SB-24 and is the only device.
    EXPECT_EQ(scan(), 1);
    m.ticked[1] = true;
    m.Configure();
    EXPECT_EQ(m.Status()[m.Status().size() - 2], "Configure TAPLINK2 passed.") << shell.ui.Pane();
    // The word that reached the linker is the one for MSPort1; the next scan then finds SB-24 at
    // index 1, after the linker at index 0.
    EXPECT_EQ(linker->Select(), 1u << 25);
    ASSERT_EQ(scan(), 2) << shell.ui.Pane();
    EXPECT_EQ(view->m_pProject->GetChain(0)->GetDevice(1)->GetDeviceID(), 0x1A5C0EFBu) << "SB-24, behind the linker";
    m.ResetAllPorts();
    EXPECT_EQ(m.Status()[m.Status().size() - 2], "Reset all ports passed.");
    // A reset that passes clears the ticks, where a failed one keeps them.
    EXPECT_FALSE(m.ticked[1]);
    EXPECT_EQ(scan(), 1);
}

} // namespace
