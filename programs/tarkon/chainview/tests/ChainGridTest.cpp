#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace {

using chainview::ChainRows;
using chainviewtest::ChainViewShell;

std::vector<std::string> Column(ChainRows& rows, const std::string& title)
{
    std::vector<std::string> cells;
    for (int r = 0; r < rows.GetItemCount(); ++r)
        cells.push_back(rows.GetItemText(r, title));
    return cells;
}

std::vector<std::string> TreeTexts(const chainview::ChainTreeItem& item)
{
    std::vector<std::string> texts{item.text};
    for (const auto& child : item.children)
        for (const std::string& t : TreeTexts(child))
            texts.push_back("  " + t);
    return texts;
}

class ChainGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(c.loaded);
        c.state.columns = {"Device List", "FileName/IR-Length", "Operation", "Status", "Device Vendor",
                           "Checksum/CRC", "UES/USERCODE", "Device FullName"};
        c.view->InitColumns();
        c.view->Tree().SetExists(true);
    }
    ChainViewShell c;
};

TEST_F(ChainGrid, TwoChainProjectGivesRowsChainMarkAndTree)
{
    ASSERT_EQ(c.view->LoadChainFile(c.Copy("TwoChains.xcf")), 0);
    ChainRows& rows = c.view->Rows();
    EXPECT_EQ(Column(rows, "Index"), (std::vector<std::string>{"1", "2", "", "1", "2", "3"}));
    // The older part name 3256Z opens under its current name.
    EXPECT_EQ(Column(rows, "Device List"),
              (std::vector<std::string>{"1016", "Tevlo1016E", "CHAIN-MARK", "k64", "JTAG-NOP", "3256"}));
    EXPECT_EQ(Column(rows, "FileName/IR-Length"), (std::vector<std::string>{"zev.jed", "dual.jed", "", "k64.jed", "8", "big.jed"}));
    EXPECT_EQ(Column(rows, "Status"), (std::vector<std::string>{"N/A", "N/A", "", "N/A", "N/A", "N/A"}));
    EXPECT_EQ(Column(rows, "Device Vendor"), (std::vector<std::string>{"Brenvok", "Brenvok", "", "Brenvok", "", "Brenvok"}));
    EXPECT_EQ(Column(rows, "Checksum/CRC"), (std::vector<std::string>{"0x1234", "", "", "0xBEEF", "", ""}));
    EXPECT_EQ(Column(rows, "Device FullName")[0], "PON-44");
    std::vector<int> images;
    for (int r = 0; r < rows.GetItemCount(); ++r)
        images.push_back(rows.GetRowImage(r));
    EXPECT_EQ(images, (std::vector<int>{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(rows.GetCellImage(0, "Status"), chainview::kImageNone);

    const auto tree = c.view->Tree().Roots();
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(TreeTexts(tree[0]), (std::vector<std::string>{"ZEV Chain", "  1:= 1016", "    zev.jed",
                                                            "    Operation:  Erase,Program,Verify", "  2:= Tevlo1016E", "    dual.jed",
                                                            "    Operation:  Verify Only"}));
    EXPECT_EQ(TreeTexts(tree[1]),
              (std::vector<std::string>{"JTAG Chain", "  4:= k64", "    k64.jed", "    Operation:  Erase,Program,Verify",
                                        "  5:= JTAG-NOP", "    8", "    Operation:  Bypass", "  6:= 3256", "    big.jed",
                                        "    Operation:  Verify Only"}));
    EXPECT_EQ(tree[0].children[0].image, 1);
    EXPECT_EQ(tree[0].children[0].children[0].image, 3);
    EXPECT_EQ(tree[0].children[0].children[1].image, 4);
    // Opening leaves the document unmodified.
    EXPECT_FALSE(c.view->GetDocument().IsModified());
}

TEST_F(ChainGrid, TwoChainsConnectQorenLow)
{
    ASSERT_EQ(c.view->LoadChainFile(c.Copy("TwoChains.xcf")), 0);
    const XcfProjectOption* options = c.view->m_pProject->GetOptions();
    EXPECT_EQ(options->GetPinState("QOREN"), LOW);
    EXPECT_TRUE(options->IsQORENConnect());
    EXPECT_EQ(tarkon::ReadSetting(c.shell.context, "Port and Cable Setting", "QOREN Connected"), "TRUE");
    EXPECT_EQ(tarkon::ReadSetting(c.shell.context, "Port and Cable Setting", "QOREN Active State"), "LOW");
    EXPECT_EQ(options->GetPinState("CableEN"), HIGH);
}

TEST_F(ChainGrid, UsercodeDisplayModes)
{
    struct Case {
        const char* stored;
        int mode;
        const char* shown;
    };
    const Case cases[] = {
        {"0x41424344", chainview::kUsercodeHex, "0x41424344"},
        {"0x41424344", chainview::kUsercodeAscii, "ABCD"},
        {"0x41424344", chainview::kUsercodeDecimal, "1094861636"},
        {"0x4142410A", chainview::kUsercodeAscii, "ABA."},
        {"0x41422", chainview::kUsercodeAscii, "AB "},
    };
    for (const Case& k : cases) {
        XcfProject* p = c.Project({{"JTAG", {"k64"}}});
        p->GetChain(0)->GetDevice(0)->SetFamily("Kestro CPLD");
        p->GetChain(0)->GetDevice(0)->GetDeviceOption()->SetUSERCODE(k.stored);
        c.state.usercodeDisplay = k.mode;
        c.view->RefreshView("", p);
        EXPECT_EQ(c.view->Rows().GetItemText(0, "UES/USERCODE"), k.shown) << k.stored << " mode " << k.mode;
    }
}

TEST_F(ChainGrid, RefreshRulesOfPinsOverrideAndNames)
{
    // A device of five pins: QOREN low and connected, DONE/INIT/PROG removed.
    XcfProject* p = c.Project({{"JTAG", {"Ixyz", "k5"}}});
    p->GetOptions()->AddPin("DONE", HIGH);
    c.view->RefreshView("", p);
    EXPECT_EQ(p->GetOptions()->GetPinState("QOREN"), LOW);
    EXPECT_EQ(p->GetOptions()->GetPinState("DONE"), chain::kNoPin);
    EXPECT_EQ(c.view->m_bQORENConnected, 0);
    // A leading capital I becomes small, in the project too.
    EXPECT_STREQ(p->GetChain(0)->GetDevice(0)->GetName(), "ixyz");
    // Two devices, none of vendor Pelmor: USERCODE verification is switched on.
    EXPECT_EQ(p->GetOptions()->GetVerifyUsercode(), 1);
}

TEST_F(ChainGrid, OverrideVerifyIdKeepsOnePreOverrideCopy)
{
    XcfProject* p = c.Project({{"JTAG", {"k64", "JTAG-NOP", "mystery"}}});
    XcfChain* chain = p->GetChain(0);
    chain->GetDevice(0)->SetFamily("Kestro CPLD");
    chain->GetDevice(0)->SetOperation("Erase,Program,Verify");
    chain->GetDevice(1)->SetOperation("Verify Only");
    chain->GetDevice(2)->SetFamily("Not In Database");
    chain->GetDevice(2)->SetOperation("Erase Only");
    p->GetOptions()->SetOperationOverride("Verify ID");
    c.view->RefreshView("", p);
    EXPECT_STREQ(chain->GetDevice(0)->GetOperation(), "Verify ID");
    EXPECT_STREQ(chain->GetDevice(1)->GetOperation(), "Bypass");
    // An unknown family keeps its operation; the rows are still built.
    EXPECT_STREQ(chain->GetDevice(2)->GetOperation(), "Erase Only");
    EXPECT_EQ(c.view->Rows().GetItemCount(), 3);
    ASSERT_NE(c.view->m_pPreOverrideProject, nullptr);
    XcfProject* before = c.view->m_pPreOverrideProject;
    EXPECT_STREQ(before->GetChain(0)->GetDevice(0)->GetOperation(), "Erase,Program,Verify");
    c.view->RefreshView("", p);
    EXPECT_EQ(c.view->m_pPreOverrideProject, before);
}

TEST_F(ChainGrid, AccessModeFitsOperations)
{
    XcfProject* p = c.Project({{"JTAG", {"k64", "3256"}}});
    XcfChain* chain = p->GetChain(0);
    for (int i = 0; i < 2; ++i)
        chain->GetDevice(i)->SetFamily("Kestro CPLD");
    chain->GetDevice(0)->SetOperation("Bypass");
    chain->GetDevice(0)->GetDeviceOption()->SetAccessMode("FLASH");
    chain->GetDevice(1)->SetOperation("Calculate Checksum");
    chain->GetDevice(1)->GetDeviceOption()->SetAccessMode("SERIAL");
    c.view->RefreshView("", p);
    EXPECT_STREQ(chain->GetDevice(0)->GetOperation(), "FLASH Bypass");
    EXPECT_EQ(c.view->m_strProgramMode, "SERIAL");
}

TEST_F(ChainGrid, ContentionBypassForTheWholeChain)
{
    XcfProject* p = c.Project({{"JTAG", {"k64", "3256", "1016"}}});
    XcfChain* chain = p->GetChain(0);
    p->GetOptions()->SetDeglitch(1);
    p->GetOptions()->SetSequentialEnableDisable(0);
    p->GetOptions()->SetProcessType("ENTIRED CHAIN");
    chain->GetDevice(0)->SetFamily("Kestro CPLD");
    chain->GetDevice(0)->SetOperation("Bypass");
    chain->GetDevice(0)->GetByPass()->SetInstrLen(4);
    chain->GetDevice(1)->SetFamily("Kestro CPLD");
    chain->GetDevice(1)->SetOperation("Display ID");
    chain->GetDevice(2)->SetFamily("Zev CPLD");
    chain->GetDevice(2)->SetVendor("Pelmor");
    chain->GetDevice(2)->SetOperation("Erase,Program,Verify");
    c.view->RefreshView("", p);
    EXPECT_STREQ(chain->GetDevice(0)->GetByPass()->GetInstr(), "1111");
    EXPECT_STREQ(chain->GetDevice(0)->GetByPass()->GetBypassVal(), "0");
    EXPECT_STREQ(chain->GetDevice(1)->GetByPass()->GetInstr(), "11111111");
    EXPECT_STREQ(chain->GetDevice(2)->GetByPass()->GetInstr(), "000011");
    // A Pelmor device in a chain of three keeps the stored USERCODE setting.
    EXPECT_EQ(p->GetOptions()->GetVerifyUsercode(), 0);
}

// The program mode follows the access modes, the last device deciding: a
// device without one after a serial device clears what the serial mode
// wired. A NARV device takes the parity and configuration checks off.
TEST_F(ChainGrid, TheLastDeviceDecidesTheProgramModeAndNarvDevicesDropTheChecks)
{
    XcfProject* narv = c.Project({{"JTAG", {"nx1", "k64"}}});
    narv->GetChain(0)->GetDevice(0)->SetFamily("NarvX");
    narv->GetOptions()->SetParityCheck(1);
    narv->GetOptions()->SetDisableCheckConfig(0);
    c.view->RefreshView("", narv);
    EXPECT_EQ(narv->GetOptions()->GetParityCheck(), 0);
    EXPECT_FALSE(c.view->m_bParityCheck);
    EXPECT_EQ(narv->GetOptions()->GetDisableCheckConfig(), 1);

    XcfProject* p = c.Project({{"JTAG", {"3256", "k64"}}});
    XcfProjectOption* o = p->GetOptions();
    p->GetChain(0)->GetDevice(0)->GetDeviceOption()->SetAccessMode("SERIAL");
    o->SetPROGConnect(1);
    o->SetDONEConnect(1);
    o->AddPin("QOREN", HIGH);
    c.view->RefreshView("", p);
    EXPECT_EQ(c.view->m_strProgramMode, "SEQUENTIAL");
    EXPECT_STREQ(o->GetProgramMode(), "SEQUENTIAL");
    EXPECT_EQ(o->IsPROGConnect(), 0);
    EXPECT_EQ(o->IsDONEConnect(), 0);
    EXPECT_EQ(o->GetPinState("QOREN"), chain::kNoPin);
    EXPECT_EQ(o->GetDisableCheckConfig(), 0);
    EXPECT_EQ(tarkon::ReadSetting(c.shell.context, "Port and Cable Setting", "PROG Connected"), "FALSE");

    p->GetChain(0)->GetDevice(1)->GetDeviceOption()->SetAccessMode("SERIAL");
    c.view->RefreshView("", p);
    EXPECT_EQ(c.view->m_strProgramMode, "SERIAL");
    EXPECT_EQ(o->GetDisableCheckConfig(), 1);
}

TEST_F(ChainGrid, RefusesThreeChainsAndNoProject)
{
    c.view->RefreshView("", nullptr);
    XcfProject* p = c.Project({{"JTAG", {"k64"}}, {"JTAG", {"k64"}}, {"JTAG", {"k64"}}});
    c.view->RefreshView("", p);
    EXPECT_EQ(c.shell.ui.Texts("box"), (std::vector<std::string>{"Unable to update Chain View.\r\n",
                                                                  "Support only two(2) chains  in this version.\r\n"}));
    EXPECT_EQ(c.view->Rows().GetItemCount(), 0);
}

// The notices a window applies later: one batch per refresh or command,
// each with copies of what the rows show once it is done.
TEST_F(ChainGrid, ChangesReachTheObserverAsOneBatchEach)
{
    struct Recorder : chainview::ChainRowsObserver {
        void OnRowsNotices(std::vector<chainview::RowsNotice> batch) override { batches.push_back(std::move(batch)); }
        std::vector<std::vector<chainview::RowsNotice>> batches;
    } recorder;
    ChainRows& rows = c.view->Rows();
    rows.SetObserver(&recorder);
    XcfProject* p = c.Project({{"JTAG", {"k64", "3256"}}});
    c.view->RefreshView("", p);
    ASSERT_EQ(recorder.batches.size(), 1u);
    ASSERT_FALSE(recorder.batches[0].empty());
    const chainview::RowsNotice& reset = recorder.batches[0][0];
    EXPECT_EQ(reset.kind, chainview::RowsNotice::kReset);
    ASSERT_EQ(reset.rows.size(), 2u);
    EXPECT_EQ(reset.rows[1].cells.at("Device List"), "3256");
    EXPECT_EQ(reset.columns.front(), "Index");

    recorder.batches.clear();
    {
        const ChainRows::Batch batch(rows);
        rows.SetItemText(1, "Status", "PASS");
        rows.SetCellImage(1, "Status", chainview::kImagePass);
        rows.SetItemText(0, "Status", "FAIL");
        EXPECT_TRUE(recorder.batches.empty()); // nothing before the batch ends
    }
    ASSERT_EQ(recorder.batches.size(), 1u);
    ASSERT_EQ(recorder.batches[0].size(), 1u);
    const chainview::RowsNotice& cells = recorder.batches[0][0];
    EXPECT_EQ(cells.kind, chainview::RowsNotice::kCells);
    EXPECT_EQ(cells.first, 0);
    EXPECT_EQ(cells.last, 1);
    EXPECT_EQ(cells.rows[0].cells.at("Status"), "FAIL");
    EXPECT_EQ(cells.rows[1].cellImages.at("Status"), chainview::kImagePass);

    struct Case {
        const char* name;
        std::function<void()> act;
        chainview::RowsNotice::Kind kind;
        int first;
        std::size_t rowCount;
    };
    const Case cases[] = {
        {"insert at the end", [&] { rows.InsertItem(9, "3", 0, 0, 2); }, chainview::RowsNotice::kInserted, 2, 3},
        {"two inserts", [&] {
             const ChainRows::Batch batch(rows);
             rows.InsertItem(0, "0", 0, 0, 0);
             rows.InsertItem(0, "0", 0, 0, 0);
         }, chainview::RowsNotice::kReset, 0, 5},
        {"select", [&] { rows.SelectRow(1); }, chainview::RowsNotice::kSelection, 1, 0},
        {"clear", [&] { rows.DeleteAllItems(); }, chainview::RowsNotice::kReset, 0, 0},
    };
    for (const Case& k : cases) {
        recorder.batches.clear();
        k.act();
        ASSERT_EQ(recorder.batches.size(), 1u) << k.name;
        const chainview::RowsNotice& n = recorder.batches[0][0];
        EXPECT_EQ(n.kind, k.kind) << k.name;
        EXPECT_EQ(n.first, k.first) << k.name;
        EXPECT_EQ(n.rows.size(), k.rowCount) << k.name;
    }
    // Selecting the selected row again says nothing.
    rows.SelectRow(-1);
    recorder.batches.clear();
    rows.SelectRow(-1);
    EXPECT_TRUE(recorder.batches.empty());
    rows.SetObserver(nullptr);
}

TEST_F(ChainGrid, ColumnWidthsFallBackToDefaults)
{
    tarkon::WriteProfileInt(c.shell.context, "Column", "Column0size", 1001);
    tarkon::WriteProfileInt(c.shell.context, "Column", "Column1size", 0);
    tarkon::WriteProfileInt(c.shell.context, "Column", "Column2size", 333);
    c.state.columns = {"Device List", "FileName/IR-Length", "Operation", "Status"};
    c.view->InitColumns();
    EXPECT_EQ(c.view->GridColumns(),
              (std::vector<std::string>{"Index", "Device List", "FileName/IR-Length", "Operation", "Status"}));
    EXPECT_EQ(c.view->ColumnWidths(), (std::vector<int>{50, 120, 200, 333, 70}));
}

} // namespace
