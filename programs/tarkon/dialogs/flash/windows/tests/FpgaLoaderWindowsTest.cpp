// The FPGA loader's hardware page as a user sees it: the wiring grid, the
// flash's logic symbol, the grid's corner picture and the loader's
// application note.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chain/XcfChainDev.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFlashDevice.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/dialogs/flash/tests/FlashTestSupport.h"
#include "programs/tarkon/dialogs/flash/windows/FpgaLoaderDialogs.h"
#include "programs/tarkon/shell/windows/ListBoxEx.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/QtText.h"
#include "widgets/tests/FileDialogAnswer.h"

namespace {

using dialogwindows::CFPGALoader_Hardware;
using Strings = std::vector<std::string>;

int IndexOf(const Strings& titles, const std::string& title)
{
    const auto at = std::find(titles.begin(), titles.end(), title);
    return at == titles.end() ? -1 : static_cast<int>(at - titles.begin());
}

struct HardwarePage : ::testing::Test {
    HardwarePage() { dialogstest::LoadFlashDevices(shell.context); }
    std::string LastBox() const
    {
        const Strings b = shell.ui.Texts("box");
        return b.empty() ? "" : b.back();
    }
    template <typename W>
    W* Child(QWidget& page, const char* name)
    {
        W* w = page.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The mark of a cell: 0 open, 0xFC connected, -1 a cell that takes none.
    static int Mark(const widgets::CBitGridCtrl& grid, const std::string& row, const std::string& column)
    {
        char bit = 0;
        const int c = IndexOf(grid.Model().ColumnTitles(), column), r = IndexOf(grid.Model().RowTitles(), row);
        return grid.GetCellBit(c, r, bit) ? static_cast<unsigned char>(bit) : -1;
    }
    shelltest::TestShell shell;
    dialogs::FpgaLoaderState state;
    dialogs::FpgaLoaderRecords records;
};

// A CPLD loader with a parallel flash on a USB cable: the write-enable mark
// set by a click, the ready/busy mark cleared by the keys; leaving the page
// hands both to the sheet.
TEST_F(HardwarePage, AParallelFlashsLinesAreMarkedByClickAndKeyAndSavedOnLeaving)
{
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "USB");
    state.cpldFamily = "Halvek CPLD";
    state.flashFamily = "AMD Parallel Flash";
    records.busyConnect = true;
    CFPGALoader_Hardware page(shell.context, state, records);
    page.show();
    page.OnSetActive();
    auto* grid = Child<widgets::CBitGridCtrl>(page, "signalGrid");
    ASSERT_TRUE(grid);
    ASSERT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->Model().RowTitles(), (Strings{"INIT", "PROG", "TDO", "TDI", "TCK"}));
    EXPECT_EQ(grid->Model().ColumnTitles(), (Strings{"OE-OutputEn", "CE-ChipEn", "WE-WriteEn", "RY/BY-Ready"}));
    EXPECT_EQ(Mark(*grid, "PROG", "WE-WriteEn"), 0);
    EXPECT_EQ(Mark(*grid, "INIT", "RY/BY-Ready"), 0xFC);
    EXPECT_EQ(Mark(*grid, "PROG", "OE-OutputEn"), -1);

    const int we = IndexOf(grid->Model().ColumnTitles(), "WE-WriteEn");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCentre(we, 1));
    EXPECT_EQ(Mark(*grid, "PROG", "WE-WriteEn"), 0xFC);
    // A cell without a connection stays as it is.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCentre(0, 1));
    EXPECT_EQ(Mark(*grid, "PROG", "OE-OutputEn"), -1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_End);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(Mark(*grid, "INIT", "RY/BY-Ready"), 0);

    page.OnKillActive();
    EXPECT_TRUE(records.weConnect);
    EXPECT_FALSE(records.busyConnect);
    // Beside the grid the parallel flash's symbol; no application note.
    auto* symbol = Child<QLabel>(page, "logicSymbol");
    ASSERT_TRUE(symbol);
    EXPECT_TRUE(symbol->isVisible());
    EXPECT_FALSE(symbol->pixmap().isNull());
    EXPECT_EQ(Child<QLabel>(page, "symbolLabel")->text(), QStringLiteral("Logic Symbol Diagram"));
    EXPECT_FALSE(Child<QToolButton>(page, "applicationNote")->isVisible());
    EXPECT_FALSE(Child<widgets::CBitGridCtrl>(page, "signalGrid2")->isVisible());
    // The corner's picture: the cable's plug, 12 units in.
    const QImage shown = grid->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(19, 36), QColor(90, 100, 120));
}

// Two SPI flashes on a USB cable: the second grid, under its own label in
// the symbol's place, takes the second flash's data output on INIT and
// changes by no click.
TEST_F(HardwarePage, TwoSpiFlashesOnAUsbCableShowTheSecondWiringInTheSymbolsPlace)
{
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "USB");
    state.cpldFamily = "Halvek CPLD";
    state.flashFamily = "SimSPI Flash";
    state.flashDeviceCount = 2;
    CFPGALoader_Hardware page(shell.context, state, records);
    page.show();
    page.OnSetActive();
    auto* first = Child<widgets::CBitGridCtrl>(page, "signalGrid");
    auto* second = Child<widgets::CBitGridCtrl>(page, "signalGrid2");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(second->isVisible());
    EXPECT_EQ(Mark(*first, "TDO", "Q-DataOutput"), 0xFC);
    EXPECT_EQ(Mark(*first, "INIT", "Q-DataOutput"), -1);
    EXPECT_EQ(Mark(*second, "TDO", "Q-DataOutput"), -1);
    EXPECT_EQ(Mark(*second, "INIT", "Q-DataOutput"), 0xFC);
    EXPECT_EQ(Mark(*second, "TCK", "C-Clock"), 0xFC);
    EXPECT_EQ(first->Model().fontSize, 80);
    EXPECT_EQ(Child<QLabel>(page, "symbolLabel")->text(), QStringLiteral("Device #2 Signals Connection"));
    EXPECT_FALSE(Child<QLabel>(page, "logicSymbol")->isVisible());
    QTest::mouseClick(second->viewport(), Qt::LeftButton, {}, second->CellCentre(0, 0));
    EXPECT_EQ(Mark(*second, "INIT", "Q-DataOutput"), 0xFC);
}

// An FPGA as the loader: no grid, the picture of its SPI flash programmer's
// note, which says so when the note is not installed.
TEST_F(HardwarePage, AnFpgaLoaderShowsItsApplicationNoteThatSaysWhenItIsMissing)
{
    shell.context.g_strStartDir = shell.folder.Path();
    state.cpldFamily = "SimLoader";
    state.flashFamily = "SimSPI Flash";
    CFPGALoader_Hardware page(shell.context, state, records);
    page.show();
    page.OnSetActive();
    EXPECT_FALSE(Child<widgets::CBitGridCtrl>(page, "signalGrid")->isVisible());
    EXPECT_FALSE(Child<QLabel>(page, "logicSymbol")->isVisible());
    auto* note = Child<QToolButton>(page, "applicationNote");
    ASSERT_TRUE(note);
    ASSERT_TRUE(note->isVisible());
    EXPECT_FALSE(note->icon().isNull());
    const std::string path = shell.folder.Path() + "/documents/application notes/SPIFlashProgrammerIP.pdf";
    EXPECT_EQ(widgets::FromQt(note->toolTip()), path);
    QTest::mouseClick(note, Qt::LeftButton);
    EXPECT_EQ(LastBox(), "The application note " + path + " cannot be found.\r\n");
}

// The merge list's browse button as a user works it: F2 on an item, the
// "..." beside its editor, the FPGA Configuration File Setup filled in and
// OK; the item takes the file and its entry the device and the index.
TEST_F(HardwarePage, TheMergeListsBrowseButtonSetsAnItemsEntryThroughTheSetupDialog)
{
    // A bitstream whose header names a device of the database by its code
    // name and a package after the last '-' that the database lacks.
    const std::string named = shell.folder.File("named.bit");
    std::ofstream(named, std::ios::binary) << std::string("\x00\x09\x0f"
                                                          "a\0Design: top \0Part: tf1-CS48 \0",
                                                          34);
    struct Case {
        const char* name;
        std::string file;
        const char* index;  // typed over "N/A"; null: left as shown
        const char* rename; // typed over the device found; null: kept
        const char* device; // shown once the file is typed
        bool selectShown;
        int entryIndex;
        const char* entryDevice;
    };
    const Case cases[] = {
        {"IdentifiedFile", named, "2", nullptr, "tf1", false, 2, "tf1"},
        {"UnreadableFile", shell.folder.File("absent.bit"), nullptr, nullptr, "Unknown", true, -99, "Unknown"},
        {"NameEditedAfterTheFile", named, "x", "tf1 master", "tf1", false, 0, "tf1 master"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogstest::FlashRequests requests;
        dialogwindows::CBitstreamListBox list(shell.context, requests);
        list.show();
        list.AddString("first.bit");
        list.setCurrentRow(0);
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_F2);
        ASSERT_NE(list.BrowseButton(), nullptr);
        std::string shownDevice;
        bool selectShown = false;
        shellqt::AnswerNext<dialogwindows::CFPGAConfigFileDlg> setup([&](dialogwindows::CFPGAConfigFileDlg& d) {
            EXPECT_EQ(widgets::FromQt(d.findChild<QLineEdit*>("bitstreamFile")->text()), "first.bit");
            EXPECT_EQ(widgets::FromQt(d.findChild<QLineEdit*>("chainIndex")->text()), "N/A");
            shellqt::TypeIn(d, "bitstreamFile", c.file);
            shownDevice = widgets::FromQt(d.findChild<QLineEdit*>("targetDevice")->text());
            selectShown = d.findChild<QPushButton*>("select")->isVisible();
            if (c.rename)
                shellqt::TypeIn(d, "targetDevice", c.rename);
            if (c.index)
                shellqt::TypeIn(d, "chainIndex", c.index);
            QTest::keyClick(&d, Qt::Key_Return);
        });
        QTest::mouseClick(list.BrowseButton(), Qt::LeftButton);
        ASSERT_TRUE(setup.seen);
        EXPECT_EQ(shownDevice, c.device);
        EXPECT_EQ(selectShown, c.selectShown);
        ASSERT_NE(list.GetEditHandle(), nullptr);
        QTest::keyClick(list.GetEditHandle(), Qt::Key_Return);
        const dialogs::BitstreamList items = list.Items();
        ASSERT_EQ(items.Items().size(), 1u);
        EXPECT_EQ(items.Items()[0].file, c.file);
        ASSERT_TRUE(items.Items()[0].entry.has_value());
        EXPECT_EQ(items.Items()[0].entry->GetIndex(), c.entryIndex);
        EXPECT_EQ(std::string(items.Items()[0].entry->GetName()), c.entryDevice);
        EXPECT_EQ(std::string(items.Items()[0].entry->GetFile()), c.file);
    }
}

// The merge list's "Add File" as a user meets it: the open dialog takes
// several bitstreams at once from a folder whose path is longer than the
// old fixed buffers held, and each becomes an item in the order picked; a
// cancelled dialog leaves an empty item to type a name into.
TEST_F(HardwarePage, TheMergeListsAddFileTakesManyBitstreamsAtOnce)
{
    std::filesystem::path deep = shell.folder.File("");
    for (char c = 'a'; c < 'g'; ++c)
        deep /= std::string(50, c);
    std::filesystem::create_directories(deep);
    const Strings names = {"first.bit", "second.bin", "third.bit"};
    for (const std::string& n : names)
        std::ofstream(deep / n) << "x";
    std::ofstream(deep / "other.mcs") << "x";

    dialogstest::FlashRequests requests;
    QWidget page;
    tarkon::CListBoxExBuddy bar(&page);
    dialogwindows::CBitstreamListBox list(shell.context, requests, &page);
    bar.SetListBox(&list);
    page.show();

    struct Case {
        const char* name;
        QString typed; // into the dialog's name box; empty: cancelled
        Strings items;
    };
    const Case cases[] = {
        {"ThreeFiles", QStringLiteral("\"first.bit\" \"second.bin\" \"third.bit\""),
         {(deep / "first.bit").string(), (deep / "second.bin").string(), (deep / "third.bit").string()}},
        {"Cancelled", QString(), {(deep / "first.bit").string(), (deep / "second.bin").string(),
                                  (deep / "third.bit").string(), ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The names typed in the folder the box is taken to.
        widgetstest::FileDialogAnswer answer(widgets::FromQt(c.typed), [&](QFileDialog& d) {
            d.setDirectory(QString::fromStdString(deep.string()));
        });
        QTest::mouseClick(bar.Button(0), Qt::LeftButton);
        ASSERT_TRUE(answer.Answered());
        EXPECT_EQ(answer.title, "Hold Ctrl Key to Select Multiple Bitstream Files");
        EXPECT_EQ(answer.filters, QStringList{QStringLiteral("Binary File (*.bit *.bin)")});
        Strings items;
        for (int i = 0; i < list.count(); ++i)
            items.push_back(list.ItemText(i));
        EXPECT_EQ(items, c.items);
        // Only a cancelled pick opens the editor, on the new empty item.
        EXPECT_EQ(list.GetEditHandle() && list.GetEditHandle()->isVisible(), c.typed.isEmpty());
        EXPECT_GT(items[0].size(), 300u);
    }
}

// The flash page's operation as a user types it: letters pick an entry of
// the family's list (and what that entry enables), letters that start none
// leave it, and the entry is what the page stores.
TEST_F(HardwarePage, TypingIntoTheFlashPagesOperationPicksAnEntryAndNothingElse)
{
    auto record = std::make_unique<XcfFlashDevice>();
    record->SetName("simspi8");
    record->SetFamilyName("SimSPI Flash");
    record->SetOperation("Erase,Program,Verify");
    record->SetDeviceSize(8);
    record->SetEndAddress(0x0F0000);
    dialogstest::FlashRequests requests;
    dialogwindows::CFPGALoader_Flash page(shell.context, requests, state, record);
    page.show();
    page.OnSetActive();
    auto* operation = Child<QComboBox>(page, "operation");
    ASSERT_TRUE(operation);
    EXPECT_EQ(widgets::FromQt(operation->currentText()), "Erase,Program,Verify");
    auto* output = Child<QLineEdit>(page, "outputFile");
    EXPECT_FALSE(output->isEnabled());
    operation->setFocus();
    QTest::keyClicks(operation, QStringLiteral("Rea"));
    EXPECT_EQ(widgets::FromQt(operation->currentText()), "Read and Save");
    EXPECT_TRUE(output->isEnabled()) << "a read and save names its output file";
    QTest::keyClicks(operation, QStringLiteral("zq"));
    EXPECT_EQ(widgets::FromQt(operation->currentText()), "Read and Save");

    const std::string readBack = shell.folder.File("readback.bit");
    shellqt::TypeIn(page, "outputFile", readBack);
    ASSERT_EQ(page.SaveSetting(true), 0) << LastBox();
    EXPECT_STREQ(record->GetOperation(), "Read and Save");
    EXPECT_STREQ(record->GetReadBackFile(), readBack.c_str());
}

} // namespace
