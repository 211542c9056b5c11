// The BSDL generator and the I/O vector editor as a user drives them: files
// chosen, Generate and Close; cells clicked and set from the menu; the sheet
// asked for from a worker, its page applied after the question.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>

#include "base/FileDoor.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/generators/bsdl/tests/GenBsdlFixture.h"
#include "programs/tarkon/dialogs/selectdevice/windows/OptionDialogs.h"
#include "programs/tarkon/generators/windows/BsdlGeneratorDialog.h"
#include "programs/tarkon/generators/windows/IoVectorDialogs.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/HelpKeys.h"
#include "widgets/PinGrid.h"
#include "widgets/QtText.h"
#include "widgets/tests/InUseWindows.h"

namespace {

using Grid = widgets::PinGridModel;

// The wait has to let Qt events run. Its caller in this document waits on the GUI thread for a
// worker whose sheet opens on that same thread, so a plain blocking wait would hold up both.
bool WaitFor(const std::function<bool()>& done)
{
    return shellqt::WaitFor(done, 20);
}

// Adds nothing to its base. The tests get the shell, its temporary folder, Copy and Boxes from
// there and run under a suite name of their own.
class BsdlGeneratorWindows : public genbsdltest::GenBsdlTest {};

TEST_F(BsdlGeneratorWindows, BrowseGenerateAndCloseGiveTheOutputFile)
{
    CBSDLGeneratorDlg d(shell.context);
    // The inputs are copied into the test's folder because the output named from them is expected
    // there too, away from the source tree.
    const std::string data = Copy(genbsdltest::kData + "/design.jed", "design.jed");
    const std::string bsdl = Copy(genbsdltest::kSb24, "sb24.bsm");
    // Answers in place of the file box: 0 asks for the data file and 1 for the BSDL file.
    d.chooseFile = [&](int which) { return which == 0 ? data : which == 1 ? bsdl : std::string(); };
    // exec() blocks until the dialog closes, so the user's steps are queued beforehand and run
    // inside its event loop. They have to end by closing the dialog, or exec() would not return.
    QTimer::singleShot(0, [&] {
        auto* generate = d.findChild<QPushButton*>("generate");
        EXPECT_FALSE(generate->isEnabled());
        EXPECT_FALSE(d.findChild<QLineEdit*>("outputFile")->isEnabled());
        QTest::mouseClick(d.findChild<QPushButton*>("browseData"), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton*>("browseBsdl"), Qt::LeftButton);
        // The name joins the two stems with an underscore and takes the BSDL file's extension:
        // sb24.bsm and design.jed give sb24_design.bsm.
        EXPECT_EQ(widgets::FromQt(d.findChild<QLineEdit*>("outputFile")->text()), shell.folder.File("sb24_design.bsm"));
        // This choice turns the data port from inout into out in the written file. The next test
        // skips it and finds the same port still inout.
        QTest::mouseClick(d.findChild<QRadioButton*>("convertBidir"), Qt::LeftButton);
        ASSERT_TRUE(generate->isEnabled());
        QTest::mouseClick(generate, Qt::LeftButton);
        EXPECT_TRUE(d.findChild<QPushButton*>("view")->isEnabled());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    d.exec();
    // The dialog lives on the stack, so its model can still be read after exec() has returned.
    EXPECT_EQ(d.Model().m_strOutputChoice, shell.folder.File("sb24_design.bsm"));
    EXPECT_NE(shelltest::ReadText(d.Model().m_strOutputChoice).find("B_DATA_0    :  out bit;"), std::string::npos);
    EXPECT_EQ(Boxes().back(), "Application Specific BSDL File Generation Successful.");
}

// Paths typed by hand count as browsed ones: Enter in the BSDL edit reads the
// entity, names the output, enables Generate and so generates at once; a
// typed path that is no BSDL file is refused and leaves Generate off.
TEST_F(BsdlGeneratorWindows, TypedPathsEnableGenerateAndEnterWritesTheFile)
{
    CBSDLGeneratorDlg d(shell.context);
    const std::string data = Copy(genbsdltest::kData + "/design.jed", "design.jed");
    const std::string bsdl = Copy(genbsdltest::kSb24, "sb24.bsm");
    // The chooser yields no path here, so what enables Generate can come from the typed text
    // alone.
    d.chooseFile = [](int) { return std::string(); };
    QTimer::singleShot(0, [&] {
        auto* generate = d.findChild<QPushButton*>("generate");
        auto* dataEdit = d.findChild<QLineEdit*>("dataFile");
        auto* bsdlEdit = d.findChild<QLineEdit*>("bsdlFile");
        auto* output = d.findChild<QLineEdit*>("outputFile");
        // Typing by itself settles nothing; the Return that follows makes the dialog take the
        // path.
        QTest::keyClicks(dataEdit, widgets::ToQt(data));
        QTest::keyClick(dataEdit, Qt::Key_Return);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_FALSE(generate->isEnabled()) << "no BSDL file yet";
        // No such file was copied into the folder, so the path is refused with one box and the
        // edit is emptied.
        QTest::keyClicks(bsdlEdit, widgets::ToQt(shell.folder.File("none.bsm")));
        QTest::keyClick(bsdlEdit, Qt::Key_Return);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Invalid BSDL File"});
        EXPECT_EQ(bsdlEdit->text(), QString());
        EXPECT_FALSE(generate->isEnabled());
        // This relies on the refusal having emptied the edit. keyClicks adds to the text already
        // there, so a leftover path would run into this one.
        QTest::keyClicks(bsdlEdit, widgets::ToQt(bsdl));
        QTest::keyClick(bsdlEdit, Qt::Key_Return);
        EXPECT_TRUE(generate->isEnabled());
        EXPECT_TRUE(output->isEnabled());
        EXPECT_EQ(widgets::FromQt(output->text()), shell.folder.File("sb24_design.bsm"));
        EXPECT_EQ(d.Model().m_strBsdlPartName, "SB24_SIM24");
        EXPECT_EQ(Boxes().back(), "Application Specific BSDL File Generation Successful.");
        // Emptying a field by hand turns Generate off again.
        bsdlEdit->clear();
        // Return hands the empty text to the dialog just as it did the typed paths. It must not
        // generate again, which the box count at the end confirms.
        QTest::keyClick(bsdlEdit, Qt::Key_Return);
        EXPECT_FALSE(generate->isEnabled());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    d.exec();
    EXPECT_NE(shelltest::ReadText(shell.folder.File("sb24_design.bsm")).find("B_DATA_0    :  inout bit;"),
              std::string::npos);
    // One box for the refused path and one for the successful generation; neither the data file
    // nor the emptied field adds another.
    EXPECT_EQ(Boxes().size(), 2u);
}

namespace {

// The grid as its window first shows it: every column in view, no column
// scrolled off, and every port name the cells show whole in its cell.
void ExpectWholeTable(const widgets::CBsdl& grid)
{
    const widgets::PinGridModel& m = *grid.Model();
    EXPECT_GE(m.ColumnCount(), 10);
    // A scroll bar whose maximum is 0 has nowhere to go, so the columns fit the viewport across.
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0) << "a column is scrolled off";
    // The width needed is the row label strip plus the cells of one row, so ten columns need the
    // strip and ten cell widths.
    EXPECT_GE(grid.viewport()->width(), m.LabelWidth() + m.ColumnCount() * m.CellWidth());
    // The cell font: Arial, 11 pixels, extra bold.
    QFont font(QStringLiteral("Arial"));
    // The font is built here and not taken from the grid, so a change to the grid's cell font has
    // to be made here as well or the widths measured are the wrong ones.
    font.setPixelSize(11);
    font.setWeight(QFont::ExtraBold);
    const QFontMetrics cells(font);
    int labels = 0;
    for (int r = 0; r < m.RowCount(); ++r)
        for (int c = 0; c < m.ColumnCount(); ++c) {
            // portLabel is a callback that may be unset. That case counts as an empty label and
            // the cell is skipped.
            const std::string label = grid.portLabel ? grid.portLabel(c, r) : std::string();
            // Cells in states 5 to 12 are the ones measured. A cell outside that range may have a
            // port name and still be passed over.
            if (label.empty() || m.State(c, r) < 5 || m.State(c, r) > 12)
                continue;
            ++labels;
            // The text needs 3 pixels to spare: a name 40 pixels wide asks for a cell of at least
            // 43.
            EXPECT_LE(cells.horizontalAdvance(widgets::ToQt(label)) + 3, m.CellWidth()) << label;
        }
    // With no label found the loop would have checked nothing and the test would pass for an empty
    // grid.
    EXPECT_GT(labels, 0);
}

} // namespace

// The I/O vector editor and the Boundary Scan Register sheet open wide
// enough for the whole pin table of sb24 (ten columns, names like VCCIO).
TEST_F(BsdlGeneratorWindows, TheEditorAndTheSheetOpenWithTheWholePinTable)
{
    {
        CIOVectorEditorDlg d(shell.context);
        // Both fields are set before the dialog runs. Setting the path is a plain assignment, and
        // the table is there once the window shows.
        d.Model().m_strBsdlFile = genbsdltest::kSb24;
        d.Model().m_nPreloadMode = 2;
        QTimer::singleShot(0, [&] {
            ExpectWholeTable(*d.Grid());
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        d.exec();
    }
    CResizablePropertySheet sheet(shell.context, "Boundary Scan Register");
    // The sheet is the page's parent, so the page is deleted with it and the test must not delete
    // it.
    auto* page = new CBSDLPage(shell.context, "Device1: sb24", &sheet);
    page->Model().m_strBsdlFile = genbsdltest::kSb24;
    page->Model().m_nPreloadMode = 2;
    sheet.AddPage(page);
    sheet.show();
    // Sizes are settled once the window is really on screen; measured earlier, the viewport could
    // still have its size from before the layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    ExpectWholeTable(*page->Grid());
}

// The sheet grows to show its page's whole table when it first shows, and
// that first size is the least it can be made.
TEST_F(BsdlGeneratorWindows, TheSheetCannotBeMadeSmallerThanItsFirstSize)
{
    CResizablePropertySheet sheet(shell.context, "Boundary Scan Register");
    auto* page = new CBSDLPage(shell.context, "Device1: sb24", &sheet);
    page->Model().m_strBsdlFile = genbsdltest::kSb24;
    page->Model().m_nPreloadMode = 2;
    sheet.AddPage(page);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const QSize first = sheet.size();
    // The minimum is compared with the size actually shown, not with a fixed number, so the check
    // holds whatever the fonts and style make of the table.
    EXPECT_EQ(sheet.minimumSize(), first);
    // Qt holds a resize within the minimum size, so asking for half has to leave the sheet as it
    // was. The events are then processed in case a late layout would still shrink it.
    sheet.resize(first / 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.size(), first);
}

// Drives one cell through its click cycle, then sets the whole grid from the context menu. Both
// happen inside the dialog's own loop, and the menu needs a second queued step because it blocks
// in turn.
TEST_F(BsdlGeneratorWindows, ClicksCycleACellAndTheMenuSetsThemAll)
{
    CIOVectorEditorDlg d(shell.context);
    d.Model().m_strBsdlFile = genbsdltest::kSb24;
    d.Model().m_nPreloadMode = 2;
    QTimer::singleShot(0, [&] {
        widgets::CBsdl* grid = d.Grid();
        const Grid& g = *grid->Model();
        EXPECT_EQ(widgets::FromQt(d.findChild<QLineEdit*>("totalPins")->text()), "24");
        // Cells are addressed by column, then row, both from 0, while pins count from 1: column 6
        // of row 0 is pin 7, as its tip says. The point is in viewport coordinates, so the clicks
        // go to the viewport and not to the grid.
        const QPoint io0 = grid->CellCentre(6, 0);
        // Five clicks make one full round, H, L, 1, 0 and X. The cell ends on X, so the H found
        // after the menu command can't be left over from a click.
        for (std::uint8_t expected : {Grid::kHigh, Grid::kLow, Grid::kOne, Grid::kZero, Grid::kLeave}) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, io0);
            EXPECT_EQ(g.State(6, 0), expected);
        }
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCentre(0, 0));
        EXPECT_EQ(g.State(0, 0), Grid::kTdi) << "a special cell does not change";
        EXPECT_EQ(widgets::FromQt(grid->TipTextAt(io0)), "Pin 7 -  (IO0)");
        // H(High) > All on IO0: inputs become 1, the others H.
        QTimer::singleShot(0, [&] {
            // The right click further down doesn't return until the menu has closed, so these keys
            // are queued before it. They wait for the menu to be visible, since a key sent earlier
            // would have no menu to go to.
            ASSERT_TRUE(QTest::qWaitFor([&] { return grid->Popup().OpenMenu() && grid->Popup().OpenMenu()->isVisible(); },
                                        2000));
            QMenu* menu = grid->Popup().OpenMenu();
            // Down marks the first entry, H(High), and Right opens its submenu, where Return takes
            // the first entry, All.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Right);
            // Until the submenu is the active popup, Return would go to the parent menu.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != menu; }, 2000));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        });
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, io0);
        EXPECT_EQ(g.State(6, 0), Grid::kHigh);
        // An input can't be driven, so All turns it to its own 1 state in place of H, and special
        // cells such as TDO keep theirs.
        EXPECT_EQ(g.State(6, 1), Grid::kInOne);
        EXPECT_EQ(g.State(3, 0), Grid::kTdo);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    ASSERT_EQ(d.exec(), QDialog::Accepted);
    // The vector has one bit for each of the 24 pins shown in the total.
    EXPECT_EQ(d.Model().m_nBitLength, 24);
    EXPECT_TRUE(d.Model().Grid().IsChanged());
}

TEST_F(BsdlGeneratorWindows, SaveAsWritesTheSvfStatementOfTheVector)
{
    CIOVectorEditorDlg d(shell.context);
    d.Model().m_strBsdlFile = genbsdltest::kSb24;
    d.Model().m_nPreloadMode = 0;
    const std::string chosen = shell.folder.File("Vector");
    bool asked = false;
    // Answers in place of the save box. The flag is false when the editor asks; the chosen path
    // and a second flag go back as a pair.
    d.chooseSave = [&](bool pageTypes) {
        asked = true;
        EXPECT_FALSE(pageTypes);
        return std::optional<std::pair<std::string, bool>>({chosen + ".svf", true});
    };
    // Nothing here closes the dialog: a successful save accepts it by itself, and that is what
    // lets exec() return.
    QTimer::singleShot(0, [&] { QTest::mouseClick(d.findChild<QPushButton*>("saveAs"), Qt::LeftButton); });
    ASSERT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_TRUE(asked);
    // rfind with position 0 can match at the start alone, so the result 0 means that the file
    // begins with this text: a 24-bit SDR statement.
    EXPECT_EQ(shelltest::ReadText(chosen + ".svf").rfind("SDR\t24\tTDI (", 0), 0u);
}

// What the editor's save box gives back when its user names name in it.
std::optional<std::pair<std::string, bool>> ChosenBySaveBox(const std::string& name)
{
    QWidget owner;
    // The answer has to be in place before the chooser is called, because the call returns only
    // when the box has been dealt with.
    widgetstest::FileDialogAnswer answer(name);
    const auto chosen = generatorwindows::SystemSaveChooser(&owner)(false);
    EXPECT_TRUE(answer.Answered()) << answer.typed;
    return chosen;
}

// Save As over a file in use is refused in the door's words before any
// question; an existing file is replaced only after the editor's own
// question. The save box itself asks nothing of an existing file.
TEST_F(BsdlGeneratorWindows, SaveAsRefusesAFileInUseBeforeAnyQuestionAndAsksItselfBeforeReplacing)
{
    const std::string held = shell.folder.File("held.svf");
    const std::string other = shell.folder.File("other.svf");
    shelltest::WriteText(held, "! the chain's\r\n");
    shelltest::WriteText(other, "! an older vector\r\n");
    // The name given here comes back in the refusal, where "U1 data" becomes "is the U1 data
    // file". The handle is kept to the end of the test so that the file counts as in use for the
    // save attempts.
    const bkit::FileUse use = bkit::FilesInUse::Enter(held, "U1 data");
    {
        inusewin::Boxes boxQuestion;
        const auto chosen = ChosenBySaveBox(other);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->first, other);
        EXPECT_TRUE(boxQuestion.texts.empty()) << boxQuestion.All();
    }
    CIOVectorEditorDlg d(shell.context);
    d.Model().m_strBsdlFile = genbsdltest::kSb24;
    d.Model().m_nPreloadMode = 0;
    std::string named;
    // named is captured by reference, so each click below can choose another file without a new
    // chooser.
    d.chooseSave = [&](bool) { return std::optional<std::pair<std::string, bool>>({named, false}); };
    const std::string replace = other + "\r\nThis file already exists.\r\nOverwrite existing file?";
    QTimer::singleShot(0, [&] {
        auto* saveAs = d.findChild<QPushButton*>("saveAs");
        named = held;
        QTest::mouseClick(saveAs, Qt::LeftButton);
        // The file in use is refused with a message and no question, and the dialog stays open for
        // the next attempt.
        EXPECT_EQ(shell.ui.Texts("box"),
                  std::vector<std::string>{"Error:  output file " + held + " is the U1 data file\r\n"});
        EXPECT_TRUE(shell.ui.Texts("yesno").empty());
        named = other;
        // The answer is laid out before the click, since the question is asked and answered within
        // it.
        shell.ui.answers = {tarkon::kAnswerNo};
        QTest::mouseClick(saveAs, Qt::LeftButton);
        EXPECT_EQ(shell.ui.Texts("yesno"), std::vector<std::string>{replace});
        // After No the older text is untouched and the dialog still open, so the same file can be
        // chosen again.
        EXPECT_EQ(shelltest::ReadText(other), "! an older vector\r\n");
        shell.ui.answers = {tarkon::kAnswerYes};
        QTest::mouseClick(saveAs, Qt::LeftButton);
        // The save after Yes should have closed the dialog. If it did not, rejecting it ends
        // exec(), and the test fails on the result instead of hanging.
        if (d.isVisible())
            d.reject();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    // Two questions in all, one answered No and one Yes; the file in use added none.
    EXPECT_EQ(shell.ui.Texts("yesno"), (std::vector<std::string>{replace, replace}));
    EXPECT_EQ(shelltest::ReadText(held), "! the chain's\r\n");
    EXPECT_EQ(shelltest::ReadText(other).rfind("SDR\t24\tTDI (", 0), 0u);
}

// The engine's worker asks for the sheet; it shows on the GUI thread, and
// the page applied after Yes is in the project the engine gets back.
TEST_F(BsdlGeneratorWindows, TheCaptureSheetFromAWorkerGivesBackTheAppliedProject)
{
    XcfProject project;
    XcfChain* chain = project.NewChain();
    XcfChainDev* device = chain->NewDevice();
    device->SetName("sb24");
    device->SetPos(1);
    // The page's device belongs to this copy, while the project itself is passed separately. Both
    // are locals that must outlive the worker, which is joined before they go.
    XcfProject copy(&project);
    engine::CapturePage page;
    page.title = "Device1: sb24";
    page.device = copy.GetChain(0)->GetDevice(0);
    page.bsdlFile = genbsdltest::kSb24;
    page.preloadLength = 24;
    // One byte for each of the 24 bits, all 1. That is why the input at column 6, row 1 is
    // expected to show 1 when the sheet opens.
    page.bits = std::vector<unsigned char>(24, 1);
    QWidget owner;
    std::unique_ptr<engine::CaptureDialogs> sheets = generatorwindows::MakeWindowCaptureDialogs(&owner, shell.context);
    shell.ui.answers = {tarkon::kAnswerYes};
    std::string title;
    // The sheet is opened by another thread's request at a moment the test can't know, so a
    // repeating timer looks for it every 5 ms.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* sheet = qobject_cast<CResizablePropertySheet*>(QApplication::activeModalWidget());
        if (!sheet)
            return;
        // Stopped before the sheet is driven: the clicks and the question can run events, and
        // another tick would start the same steps again.
        poll.stop();
        title = widgets::FromQt(sheet->Tabs()->tabText(0));
        CBSDLPage* p = sheet->ActivePage();
        EXPECT_EQ(p->Model().Grid().State(6, 1), Grid::kInOne) << "the captured value";
        // Changes a cell, so that the page applied next differs from the captured one.
        QTest::mouseClick(p->Grid()->viewport(), Qt::LeftButton, {}, p->Grid()->CellCentre(6, 0));
        QTest::mouseClick(sheet->findChild<QPushButton*>("apply"), Qt::LeftButton);
        QTest::keyClick(sheet, Qt::Key_Escape);
    });
    poll.start();
    std::unique_ptr<XcfProject> changed;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The result is stored before the flag is set, so whoever sees done as true also finds
        // changed filled.
        changed = sheets->BoundaryScanRegister({page}, project);
        done = true;
    });
    // Joining straight away would block this thread, and with it the sheet that the worker is
    // waiting for.
    const bool finished = WaitFor([&] { return done.load(); });
    // Joined before the assertion, because leaving the function with a thread still joinable would
    // terminate the program.
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(title, "Device1: sb24");
    ASSERT_TRUE(changed);
    EXPECT_STREQ(changed->GetChain(0)->GetDevice(0)->GetDeviceOption()->GetIOState(0), "Dynamic IO");
    EXPECT_EQ(shell.ui.Texts("yesno").size(), 1u);
}

} // namespace

namespace {

// The bits in which two vector texts of one length differ.
int DifferingBits(const std::string& a, const std::string& b)
{
    int bits = 0;
    // Starts at 2 to skip the 0x, then XORs the digits pairwise and counts the ones: 0x8F against
    // 0x0E gives 8 and 1, so two bits. The loop stops at the shorter text, so callers compare the
    // lengths first.
    for (std::size_t i = 2; i < a.size() && i < b.size(); ++i)
        bits += __builtin_popcount(std::stoi(a.substr(i, 1), nullptr, 16) ^ std::stoi(b.substr(i, 1), nullptr, 16));
    return bits;
}

const std::string kKelmix610 = std::string(TARKON_SOURCE_DIR) + "/examples/kelmix610.bsd";

// The option moves into the dialog. The pointer returned is not for the caller to delete: the
// dialog deletes itself once closed, and the tests then deliver that deletion. The last argument
// is the function that makes the Custom GPIO Editor page.
dialogwindows::CBitstreamOptionsDlg* KelmixOptions(tarkon::ShellContext& context, std::unique_ptr<MDROption> option)
{
    return new dialogwindows::CBitstreamOptionsDlg(context, std::move(option), 610, 208,
                                                   generatorwindows::MakeCustomGpioEditorPage);
}

} // namespace

// Kelmix Options: a BSDL file browsed on Select GPIO Options and applied;
// in qorEN mode the page cannot be left; Done with No ends the dialog,
// which deletes itself.
TEST_F(BsdlGeneratorWindows, KelmixOptionsBrowseApplyQorEnAndDoneWithNo)
{
    auto option = std::make_unique<MDROption>();
    option->SetMDRDelay(2);
    shell.context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    auto* dialog = KelmixOptions(shell.context, std::move(option));
    // A QPointer turns null when its object is destroyed, so it can be asked about the dialog
    // after the raw pointer has become invalid.
    QPointer<dialogwindows::CBitstreamOptionsDlg> alive(dialog);
    std::vector<int> notices;
    // Collects the codes the dialog sends: Apply gives 1 and Done gives 2.
    QObject::connect(dialog, &dialogwindows::CBitstreamOptionsDlg::notified, [&](int n) { notices.push_back(n); });
    dialog->show();
    EXPECT_EQ(dialog->Pages()->currentWidget(), dialog->GpioPage());
    dialogwindows::CMDRSelectIOPinDlg& page = *dialog->GpioPage();
    page.choose = [] { return kKelmix610; };
    QTest::mouseClick(page.findChild<QPushButton*>("browse"), Qt::LeftButton);
    EXPECT_EQ(page.findChild<QComboBox*>("pin")->currentText(), QStringLiteral("PL10B"));
    QPushButton* apply = dialog->findChild<QPushButton*>("apply");
    ASSERT_TRUE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(notices, std::vector<int>{1});
    // A reference into the dialog's own model, valid until the dialog is deleted.
    const MDROption& applied = *dialog->Model().working;
    EXPECT_STREQ(applied.GetPROGRAMN(), "PL10B");
    EXPECT_STREQ(applied.GetMDRTRST(), "FALSE");
    EXPECT_STREQ(applied.GetMDRIOState(), "Dynamic IO");
    // 610 cells at four to a hex digit make 152.5, rounded up to 153 digits after the 0x.
    EXPECT_EQ(std::string(applied.GetIOProgramVector()).size(), 2u + 153);

    // qorEN: the page refuses to be left.
    QTest::mouseClick(page.findChild<QRadioButton*>("useQorEN"), Qt::LeftButton);
    // The second child of the root is the Custom GPIO Editor's entry.
    QTreeWidgetItem* editor = dialog->Tree()->topLevelItem(0)->child(1);
    QTest::mouseClick(dialog->Tree()->viewport(), Qt::LeftButton, {}, dialog->Tree()->visualItemRect(editor).center());
    EXPECT_EQ(dialog->Pages()->currentWidget(), dialog->GpioPage());

    shell.ui.answers = {tarkon::kAnswerNo};
    QTest::mouseClick(dialog->findChild<QPushButton*>("done"), Qt::LeftButton);
    // Done answered with No sends its own code and no second 1, so nothing more was applied.
    EXPECT_EQ(notices, (std::vector<int>{1, 2}));
    // Deletion was put off to the event loop, and none is running here, so the pending deletes are
    // sent by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "a modeless dialog deletes itself when done";
}

// A click on the root shows Select GPIO Options; the Custom GPIO Editor's
// entry shows the editor itself; Esc leaves the dialog open.
TEST_F(BsdlGeneratorWindows, KelmixOptionsShowTheGpioPageForTheRootAndTheEditorForItsEntry)
{
    shell.context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    auto* dialog = KelmixOptions(shell.context, std::make_unique<MDROption>());
    dialog->show();
    QTreeWidget* tree = dialog->Tree();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
    EXPECT_EQ(dialog->Pages()->currentWidget(), dialog->GpioPage()) << "the root shows page 1";
    dialog->GpioPage()->choose = [] { return kKelmix610; };
    // The file is browsed before going to the editor, which takes its cells from it.
    QTest::mouseClick(dialog->GpioPage()->findChild<QPushButton*>("browse"), Qt::LeftButton);
    QTreeWidgetItem* editor = tree->topLevelItem(0)->child(1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(editor).center());
    ASSERT_EQ(dialog->Pages()->currentWidget(), dialog->EditorPage());
    EXPECT_EQ(dialog->EditorPage()->objectName(), QStringLiteral("customGpioEditor"));
    EXPECT_NE(dialog->EditorPage()->findChild<widgets::CBsdl*>(), nullptr) << "the page is the editor with its grid";
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible()) << "Esc leaves it open";
    // Its Help button and F1 open the program's help, as every dialog's do.
    {
        QObject program;
        std::vector<std::string> opened;
        // The second callback records the page instead of opening it, and the first builds the
        // path from the start folder set above.
        widgets::InstallHelpKeys(
            &program, [&] { return shell.context.g_strStartDir + "/webhelp/html/index.htm"; },
            [&](const std::string& page) { opened.push_back(page); });
        QTest::mouseClick(dialog->findChild<QPushButton*>("help"), Qt::LeftButton);
        QTest::keyClick(tree, Qt::Key_F1);
        const std::string page = TARKON_SOURCE_DIR "/data/webhelp/html/index.htm";
        // The same page twice, once from the button and once from F1, which is pressed in the tree
        // and not in the dialog itself.
        EXPECT_EQ(opened, (std::vector<std::string>{page, page}));
    }
    // Esc has no effect on this dialog, so it is closed directly, which also sets off its
    // deletion.
    dialog->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Kelmix Options: leaving Select GPIO Options primes the Custom GPIO Editor
// from the BSDL file chosen there; Apply stores its vectors with the
// PROGRAMN pin low and high.
TEST_F(BsdlGeneratorWindows, TheCustomGpioEditorGivesTheKelmixOptionsTheirLowAndHighVectors)
{
    auto option = std::make_unique<MDROption>();
    option->SetMDRDelay(2);
    shell.context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    auto* dialog = KelmixOptions(shell.context, std::move(option));
    // The cast holds because KelmixOptions passes the function that makes this page type.
    auto* editor = static_cast<CCustomGpioEditorPage*>(dialog->EditorPage());
    dialog->show();
    dialogwindows::CMDRSelectIOPinDlg& page = *dialog->GpioPage();
    page.choose = [] { return std::string(TARKON_SOURCE_DIR "/examples/kelmix610.bsd"); };
    QTest::mouseClick(page.findChild<QPushButton*>("browse"), Qt::LeftButton);
    dialog->Tree()->setCurrentItem(dialog->Tree()->topLevelItem(0)->child(1));
    EXPECT_EQ(dialog->Pages()->currentWidget(), editor);
    EXPECT_TRUE(editor->Shown());
    // The pin chosen on the GPIO page is carried over as the locked port, the one whose level sets
    // the two vectors apart.
    EXPECT_EQ(editor->Model().m_strLockedPort, "PL10B");
    QPushButton* apply = dialog->findChild<QPushButton*>("apply");
    ASSERT_TRUE(apply && apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    const MDROption& applied = *dialog->Model().working;
    // The getters may return null, and a string can't be built from that. An empty one makes the
    // length check fail cleanly instead.
    const std::string high = applied.GetIOProgramHighVector() ? applied.GetIOProgramHighVector() : "";
    const std::string low = applied.GetIOProgramLowVector() ? applied.GetIOProgramLowVector() : "";
    // Here whole bytes are written: 610 cells fill 77 bytes, which gives 154 digits, one more than
    // the 153 of the vector from the GPIO page.
    EXPECT_EQ(high.size(), 2u + 154) << high; // 610 cells, two digits a byte
    // Stops the test on unequal lengths, since DifferingBits would pass over the surplus digits.
    ASSERT_EQ(low.size(), high.size()) << low;
    EXPECT_EQ(high.rfind("0x", 0), 0u);
    EXPECT_EQ(DifferingBits(high, low), 1) << "only the PROGRAMN pin's cell:\n" << high << "\n" << low;
    // Once the values are stored nothing is left to apply.
    EXPECT_FALSE(apply->isEnabled());
    dialog->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The first cell of the editor's grid that a click cycles through the
// driven levels and back (H, L, 1, 0, X); none when the grid has none.
std::optional<std::pair<int, int>> CycledCell(const Grid& grid)
{
    // Searched row by row from the left, so the same file gives the same cell. The kind check
    // leaves out special cells, and the click check those that a click does not change.
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColumnCount(); ++c)
            if (Grid::KindOf(grid.State(c, r)) == Grid::Kind::Other && Grid::NextOnClick(grid.State(c, r)))
                return std::make_pair(c, r);
    return std::nullopt;
}

// Turns a null vector into an empty string, so that two missing vectors compare equal instead of
// crashing.
std::string Vector(const char* text) { return text ? text : ""; }

} // namespace

// Kelmix Options handed the device's stored vectors: the Custom GPIO Editor
// shows them (a cell changed before comes back changed), and applying after
// a cell went round its whole cycle gives the stored vectors and mask back.
TEST_F(BsdlGeneratorWindows, TheCustomGpioEditorShowsTheStoredVectorsAndHandsThemBack)
{
    shell.context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    auto option = std::make_unique<MDROption>();
    option->SetBSDLFile(TARKON_SOURCE_DIR "/examples/kelmix610.bsd");
    option->SetPROGRAMN("PL10B");
    option->SetMDRIOState("Dynamic IO");
    option->SetMDRDelay(2);
    std::unique_ptr<MDROption> stored;
    std::pair<int, int> cell;
    std::uint8_t changedState = 0;
    // Round 0 starts without vectors, changes one cell and applies. Round 1 opens a new dialog on
    // what was stored and has to hand the same values back.
    for (int round = 0; round < 2; ++round) {
        // The dialog takes its option over, so it gets a copy and stored stays at hand for the
        // comparison.
        auto* dialog =
            KelmixOptions(shell.context, std::make_unique<MDROption>(round == 0 ? option.get() : stored.get()));
        auto* editor = static_cast<CCustomGpioEditorPage*>(dialog->EditorPage());
        dialog->show();
        dialog->Tree()->setCurrentItem(dialog->Tree()->topLevelItem(0)->child(1));
        ASSERT_EQ(dialog->Pages()->currentWidget(), editor);
        ASSERT_TRUE(editor->Shown());
        const Grid& grid = editor->Model().Grid();
        if (round == 0) {
            const std::optional<std::pair<int, int>> found = CycledCell(grid);
            ASSERT_TRUE(found);
            cell = *found;
            QTest::mouseClick(editor->Grid()->viewport(), Qt::LeftButton, {},
                              editor->Grid()->CellCentre(cell.first, cell.second));
            // Remembered across the rounds: the second dialog must show this level before anything
            // is clicked.
            changedState = grid.State(cell.first, cell.second);
        } else {
            EXPECT_EQ(editor->Model().m_nPreloadMode, 3) << "primed from the stored vector";
            EXPECT_EQ(grid.State(cell.first, cell.second), changedState);
            // Five clicks bring the level back to where it was, H going through L, 1, 0 and X to H
            // again, so the grid has been edited but holds the same values.
            for (int i = 0; i < 5; ++i)
                QTest::mouseClick(editor->Grid()->viewport(), Qt::LeftButton, {},
                                  editor->Grid()->CellCentre(cell.first, cell.second));
            EXPECT_EQ(grid.State(cell.first, cell.second), changedState);
        }
        QPushButton* apply = dialog->findChild<QPushButton*>("apply");
        ASSERT_TRUE(apply && apply->isEnabled()) << round;
        QTest::mouseClick(apply, Qt::LeftButton);
        const MDROption& applied = *dialog->Model().working;
        if (round == 1) {
            EXPECT_EQ(Vector(applied.GetIOProgramHighVector()), Vector(stored->GetIOProgramHighVector()));
            EXPECT_EQ(Vector(applied.GetIOProgramLowVector()), Vector(stored->GetIOProgramLowVector()));
            EXPECT_EQ(Vector(applied.GetIOProgramDMaskVector()), Vector(stored->GetIOProgramDMaskVector()));
        }
        // Copied before the dialog closes, as applied goes with it, and after the comparison,
        // which still needs the previous round's values.
        stored = std::make_unique<MDROption>(&applied);
        dialog->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(Vector(stored->GetIOProgramHighVector()).size(), 2u + 154);
    // Two empty masks would also have compared equal, so this makes sure that there was one to
    // hand back.
    EXPECT_FALSE(Vector(stored->GetIOProgramDMaskVector()).empty());
}
