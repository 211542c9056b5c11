// The editors the engine opens, on the simulated board in process: the run
// on a worker as the chain window starts it, each editor answered on the
// GUI thread by clicks and keys. What a program step writes is what was
// clicked (the board's registers show it); what a read shows is the
// board's value.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "devicedb/DeviceInfo.h"
#include "dataconv/isc/IscCodec.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/dialogs/registers/RegisterGrid.h"
#include "programs/tarkon/dialogs/registers/windows/EbrEditorDialog.h"
#include "programs/tarkon/dialogs/registers/windows/FeatureRowDialogs.h"
#include "programs/tarkon/dialogs/registers/windows/RegisterDialogs.h"
#include "programs/tarkon/dialogs/registers/windows/StepDialogWindows.h"
#include "programs/tarkon/dialogs/registers/windows/TagMemoryDialog.h"
#include "programs/tarkon/engine/tests/LiveChainSupport.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/HexEditCtrl.h"

namespace {

using namespace dialogwindows;
using shellqt::AnswerNext;

void ClickBit(widgets::CBitGridCtrl* grid, int bit, int row)
{
    const int column = dialogs::ColumnTitled(grid->Model(), std::to_string(bit));
    ASSERT_GE(column, 0) << bit;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCentre(column, row));
}

std::string Cell(widgets::CBitGridCtrl* grid, int bit, int row)
{
    std::string text;
    grid->Model().GetCellText(dialogs::ColumnTitled(grid->Model(), std::to_string(bit)), row, text);
    return text;
}

// The chain window's way: the run on a worker, the editors on this thread.
class LiveEditors : public enginetest::LiveChainTest {
protected:
    void SetUp() override
    {
        enginetest::LiveChainTest::SetUp();
        Attach();
    }
    void Attach()
    {
        steps = tarkon::MakeWindowStepDialogs(&owner, r.shell.context);
        r.engine->SetStepDialogs(steps.get());
    }
    void Run(XcfChainDev* device, const char* operation)
    {
        device->SetOperation(operation);
        std::atomic<bool> done{false};
        std::thread worker([&] {
            r.engine->OnDownload();
            done = true;
        });
        const bool finished = shellqt::WaitFor([&] { return done.load(); });
        worker.join();
        ASSERT_TRUE(finished) << operation;
    }
    std::string Register(int device, const char* name) const
    {
        return nlohmann::json::parse(board->DumpState())["devices"][device]["registers"][name].get<std::string>();
    }

    QWidget owner;
    std::unique_ptr<engine::StepDialogs> steps;
};

TEST_F(LiveEditors, EachProgramStepWritesWhatWasClicked)
{
    {
        AnswerNext<CControlRegister0Dlg> answer([](CControlRegister0Dlg& d) {
            ClickBit(d.Panel()->Grid(), 8, 1);
            ClickBit(d.Panel()->Grid(), 9, 1);
            QTest::keyClick(&d, Qt::Key_Return);
        });
        Run(u3, "Program Control Register0");
        EXPECT_TRUE(answer.seen);
        EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
        EXPECT_EQ(Register(2, "CTRL0"), "00000300");
    }
    {
        AnswerNext<CControlRegister1Dlg> answer([](CControlRegister1Dlg& d) {
            ClickBit(d.Panel()->Grid(), 10, 1);
            ClickBit(d.Panel()->Grid(), 13, 1);
            d.Row().write->click();
        });
        Run(u3, "Program Control Register1");
        EXPECT_EQ(Register(2, "CTRL1"), "00002400") << r.Pane();
    }
    {
        AnswerNext<CMfgRegisterEditDlg> answer([](CMfgRegisterEditDlg& d) {
            ClickBit(d.Panel()->Grid(), 0, 0);
            ClickBit(d.Panel()->Grid(), 12, 0);
            d.Row().write->click();
        });
        Run(u3, "Program Manufacturing Register");
        EXPECT_EQ(Register(2, "MFG"), "80080000") << r.Pane();
    }
    {
        AnswerNext<CISCConfigRegisterDlg> answer([](CISCConfigRegisterDlg& d) {
            ClickBit(d.Panel()->Grid(), 3, 1);
            d.Row().write->click();
        });
        Run(u3, "Program CONFIG Register");
        EXPECT_EQ(Register(2, "CONFIG"), "08") << r.Pane();
    }
    {
        // The TAG memory: the board's bytes shown, the first typed over.
        std::vector<std::uint8_t> shown;
        AnswerNext<CTagMemoryDlg> answer([&](CTagMemoryDlg& d) {
            shown = d.Editor()->Model().Data();
            d.Editor()->setFocus();
            QTest::keyClicks(d.Editor(), QStringLiteral("ab"));
            d.Row().write->click();
        });
        Run(u3, "XFLASH Read and Program TAG Memory");
        EXPECT_EQ(shown, std::vector<std::uint8_t>(8, 0xFF));
        EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
        EXPECT_EQ(Register(2, "TAG"), "FFFFFFFFFFFFFFD5") << r.shell.Log();
    }
}

TEST_F(LiveEditors, EachReadShowsTheBoardsValue)
{
    std::string text = sim::DefaultBoardText();
    const std::string from = "\"name\": \"CTRL0\", \"length\": 32, \"capture\": \"0x00000000\"";
    text.replace(text.find(from), from.size(), "\"name\": \"CTRL0\", \"length\": 32, \"capture\": \"0x00000300\"");
    std::string error;
    board = sim::SimBoard::Parse(text, "test board", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);

    {
        bool programShown = true;
        std::string bits;
        AnswerNext<CControlRegister0Dlg> answer([&](CControlRegister0Dlg& d) {
            programShown = d.Row().write->isVisible();
            bits = Cell(d.Panel()->Grid(), 9, 1) + Cell(d.Panel()->Grid(), 8, 1) + Cell(d.Panel()->Grid(), 7, 1);
            d.Row().close->click();
        });
        Run(u3, "Read Control Register0");
        EXPECT_FALSE(programShown);
        EXPECT_EQ(bits, "110");
    }
    {
        std::string bits;
        AnswerNext<CStatusRegisterDlg> answer([&](CStatusRegisterDlg& d) {
            for (int b = 31; b >= 24; --b)
                bits += Cell(d.Panel()->Grid(), b, 1);
            EXPECT_TRUE(d.findChildren<QAbstractButton*>().isEmpty());
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        Run(u3, "Read Status Register");
        EXPECT_EQ(bits, "10000000") << r.Pane(); // 0x80A5000F
    }
    {
        std::string pins;
        AnswerNext<CDeviceStatusDlg> answer([&](CDeviceStatusDlg& d) {
            pins = d.Model().m_strStatusBits;
            EXPECT_TRUE(d.findChildren<QAbstractButton*>().isEmpty());
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        Run(u3, "Read Programming Status");
        // The boundary register captures 0x0005: DONE and PROGRAMN high.
        EXPECT_EQ(pins, "01LH") << r.Pane();
        EXPECT_NE(r.shell.Log().find("DONE = H"), std::string::npos) << r.shell.Log();
    }
    {
        std::string top;
        AnswerNext<CMESFusesDlg> answer([&](CMESFusesDlg& d) {
            for (int b = 63; b >= 48; --b)
                top += Cell(d.Panel()->Grid(), b, 1);
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        Run(u3, "Manufacturing Read MES Fuses");
        EXPECT_EQ(top, "0000000010100101") << r.Pane(); // 0x00A5...
    }
}

// The board with the SE-1K alone: a JEDEC file programmed, then read back
// into the EBR editor.
class LiveEbrEditor : public LiveEditors {
protected:
    void SetUp() override
    {
        std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/sim/boards/ebr.json", std::ios::binary);
        StartCable(std::string(std::istreambuf_iterator<char>(in), {}));
        e1 = r.Add("se1k", 8, "Erase,Program,Verify");
        e1->SetFamily("SimFuse");
        e1->SetVendor("Tarkon");
        e1->SetPackage("SIM8");
        e1->SetDeviceID(0x5E1A4EFB);
        e1->SetFile(kFixture.c_str());
        r.project->SetVersion("18.0.2");
        r.view->RefreshView("", r.project);
        Attach();
    }
    const std::string kFixture = std::string(DIALOGS_TEST_DATA) + "/se1k.jed";
    XcfChainDev* e1 = nullptr;
};

TEST_F(LiveEbrEditor, ReadEbrShowsTheBlocksTheDeviceHolds)
{
    Run(e1, "Erase,Program,Verify");
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    // What the fixture holds in its first block, as the editor reads it.
    DeviceInfo* record = r.shell.context.g_pDeviceList->GetDeviceWithCodeName("se1k");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(ISCReadEBRInfo(kFixture.c_str(), record, "", "", "", 4, ""), 0);
    std::vector<int> expected;
    for (const CControlEBRBit& w : record->GetlistControlEBR()[0].GetBitList())
        expected.push_back(w.GetValue());
    for (CControlEBRList& block : record->GetlistControlEBR())
        for (CControlEBRBit& w : block.GetBitList())
            w.SetValue(0);

    std::vector<std::string> names;
    std::string firstRow;
    bool readShown = true;
    AnswerNext<CEBREditorDlg> answer([&](CEBREditorDlg& d) {
        names = d.Model().ebrNames.items;
        readShown = d.Row().read->isVisible();
        for (int c = 1; c <= 32; ++c) {
            std::string t;
            d.Grid()->Model().GetCellText(c, 0, t);
            firstRow += t;
        }
        d.Row().close->click();
    });
    Run(e1, "Read EBR");
    ASSERT_TRUE(answer.seen) << r.Pane();
    EXPECT_EQ(names, (std::vector<std::string>{"EBR0", "EBR1", "EBR2", "EBR3"}));
    EXPECT_FALSE(readShown);
    std::string shown;
    for (int byte : expected)
        for (int b = 7; b >= 0; --b)
            shown += (byte >> b) & 1 ? '0' : '1'; // the grid shows each bit inverted
    EXPECT_EQ(firstRow, shown);
}

// The Juvo2-type part alone on its board.
class LiveJuvo2 : public LiveEditors {
protected:
    void SetUp() override
    {
        std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/sim/boards/juvo2.json", std::ios::binary);
        StartCable(std::string(std::istreambuf_iterator<char>(in), {}));
        j1 = r.Add("j2sim", 8, "Display ID");
        j1->SetFamily("BrenvokJuvo2");
        j1->SetVendor("Tarkon");
        j1->SetPackage("SIM8");
        j1->SetDeviceID(0x6A2B5EFB);
        r.project->SetVersion("18.0.2");
        r.view->RefreshView("", r.project);
        Attach();
    }
    XcfChainDev* j1 = nullptr;
};

TEST_F(LiveJuvo2, TheFeatureRowFeatureBitsManufacturingRegisterAndUserFlash)
{
    {
        std::string cells;
        bool writeShown = true;
        AnswerNext<CFeatureRowDlg> answer([&](CFeatureRowDlg& d) {
            for (int n = 0; n < 16; ++n)
                cells += Cell(d.Panel(1)->Grid(), n, 1);
            writeShown = d.findChild<QPushButton*>(QStringLiteral("ok"))->isVisible();
            d.reject();
        });
        Run(j1, "Security Read Feature Row");
        ASSERT_TRUE(answer.seen) << r.Pane();
        // The device reads out 0x...C036, bit 79 first.
        EXPECT_EQ(cells, "0110110000000011");
        EXPECT_FALSE(writeShown);
    }
    {
        std::string shown;
        AnswerNext<CFeatureBitsDlg> answer([&](CFeatureBitsDlg& d) {
            for (int n = 0; n < 16; ++n)
                shown += Cell(d.Panel()->Grid(), n, 1);
            ClickBit(d.Panel()->Grid(), 5, 1);
            d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        });
        Run(j1, "Security Program Feature Bits");
        EXPECT_EQ(shown, "0000000001101100");
        EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
        EXPECT_EQ(Register(0, "FEATURE"), "3620");
    }
    {
        AnswerNext<CMfgRegisterDlg> answer([](CMfgRegisterDlg& d) {
            ClickBit(d.Panel(2)->Grid(), 100, 1);
            d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        });
        Run(j1, "Program Manufacturing Register");
        EXPECT_EQ(Register(0, "MFG"), "0000001" + std::string(23, '0') + "5A") << r.Pane();
    }
    {
        std::vector<std::uint8_t> shown;
        AnswerNext<CTagMemoryDlg> answer([&](CTagMemoryDlg& d) {
            shown = d.Editor()->Model().Data();
            d.Editor()->setFocus();
            QTest::keyClicks(d.Editor(), QStringLiteral("ab"));
            d.Row().write->click();
        });
        Run(j1, "XFLASH Read and Program UFM");
        ASSERT_EQ(shown.size(), 32u) << r.Pane();
        EXPECT_EQ(shown[0], 0xF0); // row 1's last byte, 0x0F, bit-reversed
        EXPECT_EQ(shown[16], 0xFF);
        EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
        EXPECT_EQ(Register(0, "UFM0"), "000102030405060708090A0B0C0D0ED5");
        EXPECT_EQ(Register(0, "UFM1"), std::string(32, 'F'));
    }
}

} // namespace
