// The Generate and Tools menus as a user finds them with a chain window
// open, and the file tools' windows through their Tools items.

#include "programs/tarkon/generators/windows/tests/GeneratorWindowsTestSupport.h"

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <map>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/BitTestSupport.h"
#include "dataconv/tests/TestSupport.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/dialogs/filetools/windows/FileToolDialogs.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/UesInputEdit.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/CellEditList.h"
#include "widgets/Combos.h"
#include "widgets/tests/FileDialogAnswer.h"

namespace {

using namespace gentest;

class ToolWindows : public GeneratorWindow {
protected:
    // The items of a top-level menu of the main window, its submenus' too.
    std::vector<QAction*> MenuItems(const char* title)
    {
        std::vector<QAction*> items;
        std::function<void(QMenu*)> collect = [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    collect(a->menu());
                else if (!a->isSeparator())
                    items.push_back(a);
            }
        };
        for (QAction* top : frame->menuBar()->actions())
            if (top->menu() && top->text() == QString::fromLatin1(title))
                collect(top->menu());
        return items;
    }
    std::uint32_t IdOf(const QAction* item) const
    {
        for (const tarkon::ShellCommand& c : tarkon::ShellCommands())
            if (frame->Actions().Find(c.id) == item)
                return c.id;
        return 0;
    }
    // What a user would notice of an item that opens no window: the log,
    // the chain window's pane and what the programs wrote.
    std::string Noticeable() const
    {
        std::string seen = shell.Log();
        for (QMdiSubWindow* sub : frame->Client()->subWindowList())
            if (auto* child = qobject_cast<tarkon::CChildFrame*>(sub))
                seen += child->StatusPane()->Text();
        return seen;
    }
};

TEST_F(ToolWindows, EveryEnabledGenerateAndToolsItemOpensAWindowOrABoxOrSaysSomething)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    std::vector<std::string> opened;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened.push_back(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        // A modeless dialog (the TAPLINK2 linker) stands beside the frame.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) {
                opened.push_back(dialog->metaObject()->className());
                dialog->close();
            }
    });
    closer.start();
    std::vector<std::uint32_t> walked;
    for (const char* menu : {"&Generate", "&Tools"}) {
        const std::vector<QAction*> items = MenuItems(menu);
        ASSERT_FALSE(items.empty()) << menu;
        for (QAction* item : items) {
            const std::uint32_t id = IdOf(item);
            frame->Client()->setActiveSubWindow(frame->Client()->subWindowList().front());
            QCoreApplication::processEvents();
            if (!item->isEnabled()) {
                EXPECT_TRUE(tarkon::FindShellCommand(id)) << widgets::FromQt(item->text());
                continue;
            }
            walked.push_back(id);
            opened.clear();
            const std::string before = Noticeable();
            item->trigger();
            EXPECT_TRUE(WaitFor([&] { return !opened.empty() || Noticeable() != before; }, 10))
                << id << " " << widgets::FromQt(item->text()) << " did nothing";
            ASSERT_TRUE(WaitFor([&] { return !frame->RunActive() && !program->Running(); })) << id;
        }
    }
    closer.stop();
    namespace cmd = tarkon::cmd;
    for (const std::uint32_t id :
         {cmd::kGenerateSvf, cmd::kGenerateAte, cmd::kGenerateTke, cmd::kGenerateStapl, cmd::kUesEditor,
          cmd::kSecurityEditor, cmd::kStaplProcessor, cmd::kIscConverter, cmd::kJedecCompare,
          cmd::kDataFrameEditor, cmd::kCompositeToJedec})
        EXPECT_NE(std::find(walked.begin(), walked.end(), id), walked.end()) << id << " was not walked";
    // The TKE processor's rule holds for the parallel BRENVOK cable only.
    EXPECT_EQ(std::find(walked.begin(), walked.end(), cmd::kTkeProcessor), walked.end());
}

TEST_F(ToolWindows, TheUesEditorWritesAUsercodeTypedOverTheOneRead)
{
    const std::string jed = File("u3.jed");
    fs::copy_file(kSource + "/examples/u3.jed", jed);
    Boxes boxes;
    std::string before, after, counter, caption;
    InNext<dialogwindows::CUESEditorDlg> editor([&](dialogwindows::CUESEditorDlg& d) {
        // The file dialog's answer.
        d.OnBrowsed(jed);
        caption = widgets::FromQt(d.windowTitle());
        auto* device = Child<widgets::CMultiColumnCombo>(d, "device");
        const int sf = device->findText(QStringLiteral("SF-256"));
        ASSERT_GE(sf, 0);
        device->setCurrentIndex(sf);
        Click(d, "read");
        counter = Text(d, "counter");
        tarkon::CUESInputEdit* value = d.Value();
        before = widgets::FromQt(value->text());
        // Overwrite typing from the start, as the field takes it.
        value->SetFocusToStart();
        QTest::keyClicks(value, QStringLiteral("cafe"));
        after = widgets::FromQt(value->text());
        Click(d, "ok");
        d.reject();
    });
    frame->Actions().Find(tarkon::cmd::kUesEditor)->trigger();
    ASSERT_TRUE(editor.seen);
    EXPECT_EQ(caption, jed);
    EXPECT_EQ(counter, "32/8");
    EXPECT_EQ(before.size(), 8u);
    EXPECT_EQ(after, "CAFE" + before.substr(4));
    EXPECT_TRUE(boxes.Said("UES write to file successful.")) << boxes.All();
    DeviceInfo* record = shell.context.g_pDeviceList->GetDeviceWithName("SF-256");
    DeviceInfo copy(record);
    std::string written;
    ASSERT_EQ(ReadUESInfo(jed.c_str(), &copy, 1, written), 0);
    EXPECT_EQ(written, after);
}

// The file dialog that opens answers with path as typed.
void AnswerFile(const std::string& path, const std::function<void()>& opens)
{
    widgetstest::FileDialogAnswer answer(path);
    opens();
    EXPECT_TRUE(answer.Answered()) << path;
}

// The example's JEDEC file in the security and persistent fields editor:
// browsed (its device found), read, its persistent fuse clicked and saved
// as a copy, while the file browsed stays as it was.
TEST_F(ToolWindows, TheSecurityEditorReadsTheExamplesPersistentFuseAndSavesAClickedCopy)
{
    const std::string jed = File("u3.jed");
    fs::copy_file(kSource + "/examples/u3.jed", jed);
    const std::string copy = File("u3_persist.jed");
    const auto persistent = [](QDialog& d) {
        std::string text;
        d.findChild<widgets::CBitGridCtrl*>(QStringLiteral("grid"))->GetCellText(1, 0, text);
        return text;
    };
    Boxes boxes;
    std::string device, read, clicked;
    InNext<dialogwindows::CSecurityFieldsDlg> editor([&](dialogwindows::CSecurityFieldsDlg& d) {
        AnswerFile(jed, [&] { Click(d, "browse"); });
        device = widgets::FromQt(Child<widgets::CMultiColumnCombo>(d, "device")->currentText());
        if (Child<QPushButton>(d, "read")->isEnabled())
            Click(d, "read");
        read = persistent(d);
        emit d.findChild<widgets::CBitGridCtrl*>(QStringLiteral("grid"))->cellClicked(1, 0);
        clicked = persistent(d);
        AnswerFile(copy, [&] { d.findChild<QAction*>(QStringLiteral("saveAs"))->trigger(); });
        d.reject();
    });
    frame->Actions().Find(tarkon::cmd::kSecurityEditor)->trigger();
    ASSERT_TRUE(editor.seen);
    EXPECT_EQ(device, "SF-256") << boxes.All();
    // Fuse 0 of the file is 0, which is ON for this family.
    EXPECT_EQ(read, "ON") << boxes.All();
    EXPECT_EQ(clicked, "OFF");
    EXPECT_TRUE(boxes.Said("Write to file successful.")) << boxes.All();
    EXPECT_EQ(shelltest::ReadText(jed), shelltest::ReadText(kSource + "/examples/u3.jed"));
    // The copy, read by the standard's rules alone, is the example with the
    // clicked fuse set (OFF is 1 for this family) and no other fuse changed.
    const jedtest::Jesd3File source = jedtest::CheckJesd3(shelltest::ReadText(jed));
    const jedtest::Jesd3File saved = jedtest::CheckJesd3(shelltest::ReadText(copy));
    ASSERT_EQ(saved.error, "");
    ASSERT_EQ(saved.fuses.size(), source.fuses.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < saved.fuses.size(); ++i)
        if (saved.fuses[i] != source.fuses[i])
            changed.push_back(i);
    ASSERT_EQ(changed.size(), 1u) << "the clicked persistent fuse alone differs";
    EXPECT_EQ(source.fuses[changed[0]], 0);
    EXPECT_EQ(saved.fuses[changed[0]], 1);
    EXPECT_EQ(saved.g, source.g) << "security was not clicked";
    // The example's own header lines stay in the copy's header.
    const std::string text = shelltest::ReadText(copy);
    EXPECT_LT(text.find("DESIGN NAME: u3"), text.find('*'));
}

// A JEDEC file that names its device by code name, with fuse 1 alone set
// (no persistent fuse of these parts; the C field is then no dummy 0000).
std::string PlainJedec(const std::string& device, int fuses)
{
    std::string text = "\x02" "DEVICE NAME: " + device + "\r\n*\r\nQF" + std::to_string(fuses) +
                       "*\r\nF0*\r\nG0*\r\nL00000\r\n";
    for (int row = 0; row < fuses / 32; ++row)
        text += (row == 0 ? "01" : "00") + std::string(30, '0') + "\r\n";
    text += "*\r\nC0002*\r\n\x03";
    return jedtest::WithTransmission(text);
}

// The two layouts and the two polarities a user meets in the editor: a
// Rovip3 part's file gets the CPU and slave-SPI persist columns, each its
// own fuse, and a Dunor part reads a set fuse as ON where other families
// read it as OFF. Each file is read, one column clicked with the mouse and
// saved as a copy, which is then browsed and read again.
TEST_F(ToolWindows, TheSecurityEditorShowsEachFamilysLayoutAndPolarity)
{
    struct Case {
        const char* name;
        const char* codeName;
        int fuses;
        std::vector<std::string> columns;
        std::vector<std::string> read;   // the Status row of the file
        int click;                       // the column clicked
        std::vector<std::string> reread; // the Status row of the saved copy
    };
    const Case cases[] = {
        {"R3-SIM", "r3sim", 384, {"Security", "CPU Persist", "SSPI Persist"}, {"OFF", "ON", "ON"}, 2,
         {"OFF", "ON", "OFF"}},
        {"DN-256", "dn256", 256, {"Security", "Persistent"}, {"OFF", "OFF"}, 1, {"OFF", "ON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jed = File(std::string(c.codeName) + ".jed");
        const std::string copy = File(std::string(c.codeName) + "_copy.jed");
        shelltest::WriteText(jed, PlainJedec(c.codeName, c.fuses));
        const auto row = [](QDialog& d) {
            std::vector<std::string> cells;
            auto* grid = d.findChild<widgets::CBitGridCtrl*>(QStringLiteral("grid"));
            for (int col = 0; col < grid->GetColumnCount(); ++col)
                cells.push_back(widgets::FromQt(grid->CellText(col, 0)));
            return cells;
        };
        Boxes boxes;
        std::string device;
        std::vector<std::string> columns, read, reread;
        InNext<dialogwindows::CSecurityFieldsDlg> editor([&](dialogwindows::CSecurityFieldsDlg& d) {
            auto* grid = d.findChild<widgets::CBitGridCtrl*>(QStringLiteral("grid"));
            AnswerFile(jed, [&] { Click(d, "browse"); });
            device = widgets::FromQt(Child<widgets::CMultiColumnCombo>(d, "device")->currentText());
            columns = grid->Model().ColumnTitles();
            if (!Child<QPushButton>(d, "read")->isEnabled())
                return d.reject();
            Click(d, "read");
            read = row(d);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCentre(c.click, 0));
            AnswerFile(copy, [&] { d.findChild<QAction*>(QStringLiteral("saveAs"))->trigger(); });
            AnswerFile(copy, [&] { Click(d, "browse"); });
            Click(d, "read");
            reread = row(d);
            d.reject();
        });
        frame->Actions().Find(tarkon::cmd::kSecurityEditor)->trigger();
        ASSERT_TRUE(editor.seen);
        EXPECT_EQ(device, c.name) << boxes.All();
        EXPECT_EQ(columns, c.columns) << boxes.All();
        EXPECT_EQ(read, c.read) << boxes.All();
        EXPECT_TRUE(boxes.Said("Write to file successful.")) << boxes.All();
        EXPECT_EQ(reread, c.reread) << boxes.All();
        // The copy differs from the file read in the one fuse clicked, set
        // to 1: OFF for the Rovip3 part, ON for the Dunor one.
        const jedtest::Jesd3File source = jedtest::CheckJesd3(shelltest::ReadText(jed));
        const jedtest::Jesd3File saved = jedtest::CheckJesd3(shelltest::ReadText(copy));
        ASSERT_EQ(source.error, "");
        ASSERT_EQ(saved.error, "");
        ASSERT_EQ(saved.fuses.size(), source.fuses.size());
        std::vector<int> changedTo;
        for (std::size_t i = 0; i < saved.fuses.size(); ++i)
            if (saved.fuses[i] != source.fuses[i])
                changedTo.push_back(saved.fuses[i]);
        EXPECT_EQ(changedTo, std::vector<int>{1});
    }
}

// A JEDEC file naming no known part offers every part of its fuse count;
// the one the user then picks in the list is the one read.
TEST_F(ToolWindows, TheSecurityEditorReadsThePartPickedFromTheFuseCountList)
{
    const std::string jed = File("nameless.jed");
    shelltest::WriteText(jed, PlainJedec("no-such-part", 256));
    Boxes boxes;
    std::vector<std::string> offered;
    std::string picked, read, worked, security;
    InNext<dialogwindows::CSecurityFieldsDlg> editor([&](dialogwindows::CSecurityFieldsDlg& d) {
        auto* list = Child<widgets::CMultiColumnCombo>(d, "device");
        AnswerFile(jed, [&] { Click(d, "browse"); });
        for (int i = 0; i < list->count(); ++i)
            offered.push_back(widgets::FromQt(list->itemText(i)));
        if (list->count() < 2)
            return d.reject();
        list->setCurrentIndex(list->count() - 1);
        picked = widgets::FromQt(list->currentText());
        boxes.texts.clear();
        Click(d, "read");
        read = boxes.All();
        const DeviceInfo* record = d.Core().Device();
        worked = record && record->GetName() ? record->GetName() : "";
        security = d.Core().m_strSecurity;
        d.reject();
    });
    frame->Actions().Find(tarkon::cmd::kSecurityEditor)->trigger();
    ASSERT_TRUE(editor.seen);
    ASSERT_GE(offered.size(), 2u) << boxes.All();
    EXPECT_EQ(read, "") << picked;
    EXPECT_EQ(worked, picked);
    // The file is not secured: the reading service gives its 32 ones.
    EXPECT_EQ(security, std::string(32, '1')) << picked << ": " << read;
}

TEST_F(ToolWindows, TheJedecComparisonSaysIdenticalAndAnUnreadableFileFails)
{
    fs::copy_file(kSource + "/examples/u3.jed", File("a.jed"));
    fs::copy_file(kSource + "/examples/u3.jed", File("b.jed"));
    shelltest::WriteText(File("c.jed"), "no JEDEC here");
    for (const char* second : {"b.jed", "c.jed"}) {
        Boxes boxes;
        InNext<dialogwindows::CJedecCompareDlg> compare([&](dialogwindows::CJedecCompareDlg& d) {
            Type(d, "firstFile", File("a.jed"));
            Type(d, "secondFile", File(second));
            Type(d, "outputFile", File("report.out"));
            Click(d, "ok");
            d.reject();
        });
        frame->Actions().Find(tarkon::cmd::kJedecCompare)->trigger();
        ASSERT_TRUE(compare.seen);
        EXPECT_TRUE(boxes.Said(second == std::string("b.jed") ? "are identical" : "could not be compared"))
            << boxes.All();
    }
}

TEST_F(ToolWindows, TheDataFrameEditorNamesAShippedDeviceAndItsKeysEditCellsAndWrite)
{
    // A bitstream of the database's TKC-RV8, as the suite's writer makes it.
    DeviceInfo* tkc = shell.context.g_pDeviceList->GetDeviceWithName("TKC-RV8");
    ASSERT_NE(tkc, nullptr);
    const std::string rbt = bittest::Write(*tkc, *bittest::Design(*tkc, 23), shell.folder.Path(), "Bitstream ASCII",
                                           "Program", "tkc");
    ASSERT_FALSE(rbt.empty());
    Boxes boxes;
    std::string device, read, titles;
    bool openAfterEnter = false, openAfterEscape = false;
    QStringList cells;
    InNext<dialogwindows::CDataFrameEditorDlg> editor([&](dialogwindows::CDataFrameEditorDlg& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        widgetstest::FileDialogAnswer choose(rbt);
        QTest::keyClick(&d, Qt::Key_B, Qt::AltModifier);
        ASSERT_TRUE(WaitFor([&] { return d.windowTitle() == widgets::PathToQt(rbt); }, 10));
        device = Text(d, "device");
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        widgets::CCellEditListCtrl* list = d.List();
        list->setFocus();
        list->setCurrentCell(0, 0);
        // Tab opens the cell, Tab again takes it and opens the next; Enter
        // takes the last one and leaves the dialog open.
        QTest::keyClick(list, Qt::Key_Tab);
        ASSERT_TRUE(list->NumberEditor() && list->NumberEditor()->isVisible());
        QTest::keyClicks(list->NumberEditor(), QStringLiteral("2"));
        QTest::keyClick(list->NumberEditor(), Qt::Key_Tab);
        QTest::keyClicks(list->NumberEditor(), QStringLiteral("5"));
        QTest::keyClick(list->NumberEditor(), Qt::Key_Return);
        openAfterEnter = d.isVisible() && !list->NumberEditor()->isVisible();
        // Esc drops an edit, and the dialog stays too.
        QTest::keyClick(list, Qt::Key_F2);
        QTest::keyClicks(list->NumberEditor(), QStringLiteral("7"));
        QTest::keyClick(list->NumberEditor(), Qt::Key_Escape);
        openAfterEscape = d.isVisible() && !list->NumberEditor()->isVisible();
        QTest::keyClick(&d, Qt::Key_R, Qt::AltModifier);
        ASSERT_TRUE(WaitFor([&] { return list->item(0, 2) && list->item(0, 2)->text() != QStringLiteral("?"); }, 10));
        read = widgets::FromQt(list->item(0, 2)->text());
        titles = widgets::FromQt(list->horizontalHeaderItem(0)->text() + QLatin1Char('|') +
                                 list->horizontalHeaderItem(1)->text());
        // The value cell opens on the value read; Down picks the next one.
        list->setFocus();
        list->setCurrentCell(0, 2);
        QTest::keyClick(list, Qt::Key_F2);
        ASSERT_TRUE(list->ValueEditor() && list->ValueEditor()->isVisible());
        QTest::keyClick(list->ValueEditor(), read == "0" ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(list->ValueEditor(), Qt::Key_Return);
        for (int c = 0; c < 3; ++c)
            cells << (list->item(0, c) ? list->item(0, c)->text() : QString());
        // Enter on the list is Write's.
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return boxes.Said("Write to file successful."); }, 10)) << boxes.All();
        d.reject();
    });
    frame->Actions().Find(tarkon::cmd::kDataFrameEditor)->trigger();
    ASSERT_TRUE(editor.seen);
    EXPECT_EQ(device, "TKC-RV8");
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(openAfterEscape);
    ASSERT_TRUE(read == "0" || read == "1") << read;
    EXPECT_EQ(titles.rfind("Row (start from 0 to ", 0), 0u) << titles;
    const QString flipped = read == "0" ? QStringLiteral("1") : QStringLiteral("0");
    EXPECT_EQ(cells, (QStringList{QStringLiteral("2"), QStringLiteral("5"), flipped}));
    // The file holds the new value.
    ::CDataFrameEditorDlg again(shell.context);
    again.OnInitDialog();
    ASSERT_TRUE(again.OnBrowse(rbt));
    again.m_rows = {{"2", "5", "?"}};
    ASSERT_EQ(again.OnRead(), 0) << boxes.All();
    EXPECT_EQ(again.m_rows.at(0).value, widgets::FromQt(flipped));
}

// The UES editor on the JEDEC file that the open chain window names for
// U3: Write is refused in the door's words before any question, and the
// file stays as it was.
TEST_F(ToolWindows, TheUesEditorRefusesTheDataFileOfAnOpenChainBeforeAsking)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    const std::string jed = File("u3.jed");
    const std::string before = shelltest::ReadText(jed);
    Boxes boxes;
    InNext<dialogwindows::CUESEditorDlg> editor([&](dialogwindows::CUESEditorDlg& d) {
        d.OnBrowsed(jed);
        auto* device = Child<widgets::CMultiColumnCombo>(d, "device");
        device->setCurrentIndex(device->findText(QStringLiteral("SF-256")));
        Click(d, "read");
        tarkon::CUESInputEdit* value = d.Value();
        value->SetFocusToStart();
        QTest::keyClicks(value, QStringLiteral("cafe"));
        Click(d, "ok");
        d.reject();
    });
    frame->Actions().Find(tarkon::cmd::kUesEditor)->trigger();
    ASSERT_TRUE(editor.seen);
    EXPECT_EQ(boxes.All(), "Error:  output file " + jed + " is the U3 data file\r\n|") << boxes.All();
    EXPECT_EQ(shelltest::ReadText(jed), before);
}

} // namespace
