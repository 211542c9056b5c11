#include <gtest/gtest.h>

#include <iostream>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QGroupBox>
#include <QLineEdit>
#include <QFontInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QRadioButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QDialogButtonBox>
#include <QPageSetupDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolBar>
#include <QImage>
#include <QMenuBar>
#include <QTest>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/tests/FullFolder.h"
#include "base/tests/ReadOnlyFolder.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/StopAwareWaits.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "cable/ports/LptGate.h"
#include "platform/ftdi/FtcJtag.h"
#include "platform/ftdi/FtdiDevice.h"
#include "platform/system/Clock.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/windows/ChainGridModel.h"
#include "programs/tarkon/chainview/windows/ChainGridView.h"
#include "programs/tarkon/chainview/windows/ChainListWindow.h"
#include "programs/tarkon/chainview/windows/DeviceEditorWindows.h"
#include "programs/tarkon/chainview/windows/RepetitionDialogs.h"
#include "programs/tarkon/dialogs/flash/windows/MultiFlashProgrammerDialog.h"
#include "widgets/EditTreeCtrl.h"
#include "programs/tarkon/cablescan/ChainScanService.h"
#include "cable/windows/CableSetupDialog.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/dialogs/deviceinfo/windows/DeviceInfoDialog.h"
#include "programs/tarkon/dialogs/flash/windows/FlashSetupDialogs.h"
#include "programs/tarkon/dialogs/flash/windows/FpgaLoaderDialogs.h"
#include "programs/tarkon/shell/windows/ListBoxEx.h"
#include "programs/tarkon/dialogs/selectdevice/windows/SelectDeviceDialog.h"
#include "chain/XcfCodec.h"
#include "programs/tarkon/dialogs/diagnostics/windows/BoardDiagnosticsDialog.h"
#include "programs/tarkon/generators/windows/IoVectorDialogs.h"
#include "widgets/DiagnosticGrid.h"
#include "widgets/DialogParts.h"
#include "widgets/PinGrid.h"
#include "widgets/Lists.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/startup/TarkonApp.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/KeyFileOpenssl.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"
#include "programs/tarkon/shell/support/AppOptions.h"
#include "widgets/Balloon.h"
#include "widgets/BiSplitterWnd.h"
#include "programs/tarkon/shell/windows/ColumnTreeView.h"
#include "programs/tarkon/shell/windows/ConnectionMonitor.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/QtStartupWindows.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/SupportDialog.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "platform/system/tests/ScopedEnv.h"
#include "rules/ConverterRunner.h"
#include "sim/Bits.h"
#include "sim/SimBoard.h"
#include "sim/SimI2c.h"
#include "sim/SimMpsse.h"
#include "sim/SimSpiFlash.h"
#include "sim/SimSession.h"
#include "sim/SimSlaveSpi.h"
#include "widgets/Combos.h"
#include "widgets/Controls.h"
#include "widgets/Menus.h"
#include "widgets/QtText.h"
#include "widgets/tests/DesktopStandIn.h"
#include "widgets/tests/FileDialogAnswer.h"
#include "widgets/tests/PdfText.h"

namespace {

namespace fs = std::filesystem;
const std::string kSource = TARKON_SOURCE_DIR;

// Waits on the GUI thread, events running, until done() or 60 s pass.
bool WaitFor(const std::function<bool()>& done, int seconds = 60)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The entries a drop-down list offers, in order.
QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; combo && i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Every message box that shows is answered with the button, as a user would;
// what each said is kept.
struct BoxAnswer {
    explicit BoxAnswer(QMessageBox::StandardButton button) : m_button(button)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->button(m_button))
                return;
            texts.push_back(widgets::FromQt(box->text()));
            QTest::mouseClick(box->button(m_button), Qt::LeftButton);
        });
        m_timer.start();
    }
    std::vector<std::string> texts;

private:
    QMessageBox::StandardButton m_button;
    QTimer m_timer;
};

// The main window over a shell of its own with the device database and the
// "SIM" cable on the default board: U1 and U2 in bypass, U3 a fuse array.
class ChainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string data = kSource + "/data/";
        for (const char* f : {"QorXDF.dtd", "QorXCF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt"})
            fs::copy_file(data + f, shell.folder.File(f));
        fs::copy(data + "DataBase", shell.context.g_strDatabaseDir, fs::copy_options::recursive);
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        shell.UseLog();
        const std::string runDir = shell.folder.File("run");
        fs::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        // The program runs in a folder of its own, not the chain files'.
        previousFolder = fs::current_path();
        fs::create_directories(shell.folder.File("elsewhere"));
        fs::current_path(shell.folder.File("elsewhere"));
        platform::LptGateReset();
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "test board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "SIM");

        host = std::make_unique<tarkon::TarkonWidgetHost>(shell.context);
        program = std::make_unique<chainwindows::ChainWindows>(shell.context);
        frame = std::make_unique<tarkon::CMainFrame>(shell.context, *host, program->Factory());
        shell.context.ui = &frame->Ui();
        shell.context.g_bCommandLineMode = false;
        frame->show();
    }
    void TearDown() override
    {
        {
            // A run leaves the chain modified: the windows close unsaved.
            BoxAnswer no(QMessageBox::No);
            frame->CloseAllChainWindows();
        }
        frame.reset();
        shell.context.ui = &shell.ui;
        program.reset();
        host.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
        fs::current_path(previousFolder);
    }

    // A copy of the example chain beside the example JEDEC file, which its U3
    // names by the relative name "u3.jed".
    std::string ExampleCopy(const std::string& name = "chain.xcf")
    {
        fs::copy_file(kSource + "/examples/u3.jed", shell.folder.File("u3.jed"), fs::copy_options::skip_existing);
        const std::string path = shell.folder.File(name);
        fs::copy_file(kSource + "/examples/chain.xcf", path);
        return path;
    }

    // A copy of the example chain and its JEDEC file in a folder of their own.
    std::string ExampleIn(const std::string& folder)
    {
        fs::create_directories(folder);
        fs::copy_file(kSource + "/examples/u3.jed", folder + "/u3.jed");
        fs::copy_file(kSource + "/examples/chain.xcf", folder + "/chain.xcf");
        return folder + "/chain.xcf";
    }

    // The example chain grown to `devices` copies of its U3, beside the
    // example JEDEC file.
    std::string LongChainCopy(int devices)
    {
        fs::copy_file(kSource + "/examples/u3.jed", shell.folder.File("u3.jed"), fs::copy_options::skip_existing);
        const std::string path = shell.folder.File("long.xcf");
        shelltest::WriteText(path, shelltest::LongChainText(shelltest::ReadText(kSource + "/examples/chain.xcf"),
                                                            devices, "u3.jed"));
        return path;
    }

    chainwindows::ChainListWindow* Open(const std::string& path)
    {
        tarkon::CChildFrame* child = frame->OpenChainWindow(path);
        return child ? child->findChild<chainwindows::ChainListWindow*>() : nullptr;
    }

    static tarkon::CChildFrame* FrameOf(chainwindows::ChainListWindow* w)
    {
        QWidget* p = w;
        while (p && !qobject_cast<tarkon::CChildFrame*>(p))
            p = p->parentWidget();
        return qobject_cast<tarkon::CChildFrame*>(p);
    }

    static std::string Pane(chainwindows::ChainListWindow* w) { return FrameOf(w)->StatusPane()->Text(); }

    // Ctrl+G on the grid, as the user presses it, then the run's end.
    bool Download(chainwindows::ChainListWindow* w)
    {
        PressCtrlG(w);
        if (!w->RunActive())
            return false;
        return WaitFor([w] { return !w->RunActive(); });
    }

    // The example JTAG-SVF chain run with U2's file waiting the seconds in
    // Run-Test/Idle, once the wait has begun; null after the failure. The
    // wait runs on the real clock: the shell's virtual one lets it pass at once.
    chainwindows::ChainListWindow* StartSvfWait(int seconds)
    {
        realClock = std::make_unique<platform::SteadyClock>();
        useRealClock = std::make_unique<platform::ScopedClock>(*realClock);
        watched = std::make_unique<cablelink::WatchedStop>(shell.context.g_bUserAbort);
        shelltest::WriteText(shell.folder.File("wait.svf"),
                             "STATE RESET;\r\nSIR 8 TDI (03);\r\nRUNTEST IDLE " + std::to_string(seconds) +
                                 " SEC;\r\nSTATE RESET;\r\n");
        std::string chain = shelltest::ReadText(kSource + "/examples/jtag_svf.xcf");
        chain.replace(chain.find("u2_usercode.svf"), std::string("u2_usercode.svf").size(), "wait.svf");
        shelltest::WriteText(shell.folder.File("wait.xcf"), chain);
        fs::copy_file(kSource + "/examples/u3.jed", shell.folder.File("u3.jed"));
        chainwindows::ChainListWindow* w = Open(shell.folder.File("wait.xcf"));
        if (!w)
            return nullptr;
        PressCtrlG(w);
        if (!w->RunActive() ||
            !WaitFor([&] { return Pane(w).find("Device2 JTAG-SVF") != std::string::npos; })) {
            ADD_FAILURE() << "the run did not reach U2's wait: " << Pane(w);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return w;
    }

    // The key goes to the grid of the active window, as a user's does.
    void PressCtrlG(chainwindows::ChainListWindow* w) { PressCtrl(w, Qt::Key_G); }
    void PressCtrl(chainwindows::ChainListWindow* w, Qt::Key key) { Press(w, key, Qt::ControlModifier); }
    void Press(chainwindows::ChainListWindow* w, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        w->Grid()->setFocus();
        QTest::keyClick(w->Grid(), key, modifiers);
    }

    std::vector<std::string> U3Rows() const
    {
        std::vector<std::string> rows;
        for (const sim::Bits& r : board->Chain().Device(2).FuseRows())
            rows.push_back(sim::BitsToHex(r));
        return rows;
    }

    shelltest::TestShell shell;
    cablelink::ScopedEngine cableEngine;
    std::shared_ptr<sim::SimBoard> board;
    std::unique_ptr<tarkon::TarkonWidgetHost> host;
    std::unique_ptr<chainwindows::ChainWindows> program;
    std::unique_ptr<tarkon::CMainFrame> frame;
    fs::path previousFolder;
    // A minute's wait runs on the real clock and watches the run's abort flag.
    std::unique_ptr<platform::SteadyClock> realClock;
    std::unique_ptr<platform::ScopedClock> useRealClock;
    std::unique_ptr<cablelink::WatchedStop> watched;
};

TEST_F(ChainWindow, OpenedChainShowsItsRowsTreeAndColumns)
{
    tarkon::WriteSetting(shell.context, "TARKONSYS GUI", "View Tree List", "TRUE");
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    const chainwindows::ChainGridModel* model = w->Model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->Columns(),
              (std::vector<std::string>{"Index", "Device List", "FileName/IR-Length", "Operation", "Status"}));
    EXPECT_EQ(widgets::FromQt(model->headerData(1, Qt::Horizontal).toString()), "Device List");
    EXPECT_EQ(model->Text(2, "Device List"), "sf256");
    EXPECT_EQ(model->Text(2, "Operation"), "Erase,Program,Verify");
    EXPECT_EQ(model->Text(0, "Status"), "N/A");
    EXPECT_EQ(model->CellImage(0, "Index"), chainview::kImageDevice);
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::DecorationRole).isNull());
    EXPECT_EQ(model->data(model->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(247, 247, 247));
    EXPECT_EQ(model->data(model->index(0, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    const QHeaderView* header = w->Grid()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), 50);
    // The default widths at least, and each cell whole while there is room.
    EXPECT_GE(header->sectionSize(1), 120);
    EXPECT_GE(header->sectionSize(2), 200);
    for (int c = 1; c <= 3; ++c)
        EXPECT_GE(header->sectionSize(c),
                  std::min(w->Grid()->ContentWidth(c), chainwindows::ChainListWindow::kWidestFit))
            << c;
    // The last column takes the room right of the others.
    EXPECT_GE(header->sectionSize(4), 70);
    // With room for it: the window at its largest, the tree pane closed.
    FrameOf(w)->showMaximized();
    FrameOf(w)->ShowTreePane(false);
    QCoreApplication::processEvents();
    ASSERT_GT(w->Grid()->viewport()->width(), header->sectionViewportPosition(4) + 70);
    EXPECT_EQ(header->sectionViewportPosition(4) + header->sectionSize(4), w->Grid()->viewport()->width());
    const QFontMetrics metrics(w->Grid()->font());
    EXPECT_EQ(w->Grid()->rowHeight(0), metrics.height() + metrics.leading() + 1);

    QTreeWidget* tree = FrameOf(w)->GetTreeCtrl();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(widgets::FromQt(tree->topLevelItem(0)->text(0)), "JTAG Chain");
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(widgets::FromQt(tree->topLevelItem(0)->child(2)->text(0)), "3:= sf256");
    EXPECT_EQ(widgets::FromQt(tree->topLevelItem(0)->child(2)->child(1)->text(0)), "Operation:  Erase,Program,Verify");
}

// Every item of the Edit menu has a letter of its own, so that its letter
// runs it at once: U moves the selected device up, W empties the status pane.
TEST_F(ChainWindow, EachEditMenuLetterRunsItsCommandAtOnce)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    const auto openEdit = [&]() -> QMenu* {
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        QTest::keyClick(frame.get(), Qt::Key_E, Qt::AltModifier);
        QMenu* menu = nullptr;
        WaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 10);
        return menu;
    };
    QMenu* menu = openEdit();
    ASSERT_NE(menu, nullptr);
    std::map<int, QString> letters;
    for (QAction* a : menu->actions()) {
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        if (a->isSeparator() || key.isEmpty())
            continue;
        const auto [at, fresh] = letters.emplace(key[0].toCombined(), a->text());
        EXPECT_TRUE(fresh) << widgets::FromQt(a->text()) << " and " << widgets::FromQt(at->second);
    }
    menu->close();

    w->Grid()->selectRow(2);
    menu = openEdit();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_U);
    EXPECT_EQ(w->Model()->Text(1, "Device List"), "sf256");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed with the command";

    DisplayMessage(shell.context, "U1: Operation: successful.\r\n");
    ASSERT_FALSE(Pane(w).empty());
    menu = openEdit();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_W);
    EXPECT_EQ(Pane(w), "");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Pixels darker than mid grey in a rectangle of the image.
int DarkIn(const QImage& image, const QRect& r)
{
    int dark = 0;
    for (int y = std::max(0, r.top()); y <= r.bottom() && y < image.height(); ++y)
        for (int x = std::max(0, r.left()); x <= r.right() && x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

// The files a log may not take while the window is open: the chain and its
// data file, found beside the chain (not in the process's folder).
TEST_F(ChainWindow, AnOpenChainKeepsItsFilesFromTheLog)
{
    const std::string chain = ExampleIn(shell.folder.File("boards"));
    ASSERT_TRUE(Open(chain));
    const std::vector<std::string> files = frame->ChainFilesInUse();
    EXPECT_NE(std::find(files.begin(), files.end(), chain), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), shell.folder.File("boards/u3.jed")), files.end())
        << "the data file as the chain finds it";
}

TEST_F(ChainWindow, TheTreePaneFollowsItsSettingAndItsCommandStoresIt)
{
    tarkon::WriteSetting(shell.context, "TARKONSYS GUI", "View Tree List", "FALSE");
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    QTreeWidget* tree = FrameOf(w)->GetTreeCtrl();
    EXPECT_FALSE(w->TreePaneShown()); // hidden when the window became active
    // The item's prompt in the status bar, the window's and the frame's alike.
    EXPECT_EQ(w->Action(943)->statusTip(), QStringLiteral("View Device's List Tree"));
    int items = 0;
    for (QAction* item : frame->findChildren<QAction*>())
        if (item->text() == QStringLiteral("&Device's Tree List Window")) {
            ++items;
            EXPECT_EQ(item->statusTip(), QStringLiteral("View Device's List Tree"));
        }
    EXPECT_GE(items, 1);
    w->Action(943)->trigger();
    EXPECT_TRUE(w->TreePaneShown());
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "TARKONSYS GUI", "View Tree List"), "TRUE");
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    w->Action(943)->trigger();
    EXPECT_FALSE(w->TreePaneShown());
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "TARKONSYS GUI", "View Tree List"), "FALSE");
}

TEST_F(ChainWindow, TheTreePaneCommandInAnEmptyWindowIsOfferedAndChangesNothing)
{
    tarkon::WriteSetting(shell.context, "TARKONSYS GUI", "View Tree List", "FALSE");
    chainwindows::ChainListWindow* w = Open("");
    ASSERT_TRUE(w);
    const bool shown = w->TreePaneShown();
    ASSERT_TRUE(w->Action(943)->isEnabled());
    w->Action(943)->trigger();
    EXPECT_EQ(w->TreePaneShown(), shown);
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "TARKONSYS GUI", "View Tree List"), "FALSE");
}

TEST_F(ChainWindow, OnAFreshProfileTheFirstEmptyWindowAndAnOpenedOneShowTheTreeAlike)
{
    ASSERT_TRUE(tarkon::ReadSetting(shell.context, "TARKONSYS GUI", "View Tree List").empty());
    // The window the program starts with holds no chain yet.
    chainwindows::ChainListWindow* first = Open("");
    ASSERT_TRUE(first);
    chainwindows::ChainListWindow* opened = Open(ExampleCopy());
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->TreePaneShown());
    EXPECT_EQ(first->TreePaneShown(), opened->TreePaneShown());
    // The command shows it; the first window follows once it is active again.
    opened->Action(943)->trigger();
    frame->Client()->setActiveSubWindow(FrameOf(first));
    EXPECT_TRUE(WaitFor([&] { return first->TreePaneShown(); }, 10));
}

TEST_F(ChainWindow, TheTreePaneWidensToItsRowsOnAFirstStartAndKeepsThatWidth)
{
    tarkon::WriteSetting(shell.context, "TARKONSYS GUI", "View Tree List", "TRUE");
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    tarkon::CColumnTreeCtrl& tree = FrameOf(w)->GetTreeView()->GetTreeCtrl();
    ASSERT_TRUE(WaitFor([&] { return FrameOf(w)->InnerSplitter()->GetSplitterPos() > 152; }, 5));
    std::function<void(QTreeWidgetItem*)> whole = [&](QTreeWidgetItem* item) {
        // As the rows paint it: the label ends 4 pixels short of the column.
        EXPECT_LE(tree.LabelRect(item).right() + 4, tree.m_cxFirstCol) << widgets::FromQt(item->text(0));
        for (int i = 0; i < item->childCount(); ++i)
            whole(item->child(i));
    };
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    whole(tree.topLevelItem(0));

    // The width it had is kept for the next start.
    QPointer<tarkon::CChildFrame> first = FrameOf(w);
    const int fitted = first->InnerSplitter()->GetSplitterPos();
    first->close();
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
    }));
    EXPECT_EQ(tarkon::ReadProfileInt(shell.context, "Position", "TreeWnd", 0), fitted);
}

TEST_F(ChainWindow, AKeptTreePaneWidthStaysWhateverTheRows)
{
    tarkon::WriteSetting(shell.context, "TARKONSYS GUI", "View Tree List", "TRUE");
    tarkon::WriteProfileInt(shell.context, "Position", "TreeWnd", 160);
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(FrameOf(w)->GetTreeCtrl()->topLevelItemCount(), 1);
    EXPECT_EQ(FrameOf(w)->InnerSplitter()->GetSplitterPos(), 160);
}

// A chain of 16,000 devices (8.5 MB) opens while the window goes on
// answering: its event loop is never held long, the wait cursor and a busy
// bar show while the file is read, and the rows come when it is.
TEST_F(ChainWindow, ALongChainOpensWhileTheWindowAnswers)
{
    constexpr int kDevices = 16000;
    const std::string path = LongChainCopy(kDevices);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int ticks = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
        ++ticks;
    });
    chainwindows::ChainListWindow* w = nullptr;
    bool sawProgress = false;
    bool sawWaitCursor = false;
    int firstTickReading = -1, lastTickReading = -1;
    clock.start();
    tick.start();
    QTimer::singleShot(0, [&] { w = Open(path); });
    ASSERT_TRUE(WaitFor([&] {
        if (w && w->findChild<QProgressBar*>(QStringLiteral("readProgress")) &&
            w->findChild<QProgressBar*>(QStringLiteral("readProgress"))->isVisible()) {
            sawProgress = true;
            if (firstTickReading < 0)
                firstTickReading = ticks;
            lastTickReading = ticks;
        }
        if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            sawWaitCursor = true;
        return w && w->Model()->rowCount() == kDevices;
    }));
    // A tick after the rows came measures the wait before them too.
    const int ticked = ticks;
    ASSERT_TRUE(WaitFor([&] { return ticks > ticked; }));
    tick.stop();
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(sawWaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor goes with the read";
    EXPECT_EQ(w->Model()->Text(kDevices - 1, "Operation"), "Erase,Program,Verify");
    // The window shows the chain as an open on its own thread would: its
    // file in the title, unmodified, its commands open again.
    EXPECT_EQ(FrameOf(w)->windowTitle().toStdString(), path);
    EXPECT_FALSE(w->View().GetDocument().IsModified());
    EXPECT_TRUE(w->Action(tarkon::cmd::kDownload)->isEnabled());
    // The tree fills in slices after the rows, each device with its file and operation.
    QTreeWidget* tree = FrameOf(w)->GetTreeCtrl();
    ASSERT_TRUE(WaitFor([&] { return tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == kDevices; }));
    const QTreeWidgetItem* device = tree->topLevelItem(0)->child(kDevices - 1);
    EXPECT_EQ(device->text(0).toStdString(), std::to_string(kDevices) + ":= " + w->Model()->Text(kDevices - 1, "Device List"));
    EXPECT_EQ(device->childCount(), 2);
    EXPECT_TRUE(device->isExpanded());
    // The event loop went on turning while the chain was read: the window
    // answered the desktop. How long it waited at most is bench_chainwindow's
    // figure, not a test's, since a loaded machine stretches it.
    EXPECT_GT(lastTickReading - firstTickReading, 1) << "the window's timer ticked while the read went on";
    std::cout << "longest wait of the event loop: " << longest << " ms\n";
}

// A long chain's refusal, made where it is read, is shown on the window's
// thread once the read has ended: its boxes are answered, no rows come.
TEST_F(ChainWindow, ALongChainWithAnUnknownDeviceIsRefusedOnceItIsRead)
{
    constexpr int kDevices = 1000;
    const std::string path = LongChainCopy(kDevices);
    std::string text = shelltest::ReadText(path);
    const std::size_t last = text.rfind("<Name>sf256</Name>");
    ASSERT_NE(last, std::string::npos);
    text.replace(last, std::string("<Name>sf256</Name>").size(), "<Name>mystery</Name>");
    shelltest::WriteText(path, text);
    BoxAnswer ok(QMessageBox::Ok);
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->findChild<QProgressBar*>(QStringLiteral("readProgress"))) << "the read is under way";
    ASSERT_TRUE(WaitFor([&] { return ok.texts.size() >= 2; }));
    EXPECT_EQ(ok.texts[0], "\r\nDevice" + std::to_string(kDevices) + " mystery: is invalid or not supported in this version.\r\n");
    EXPECT_NE(ok.texts[1].find("cannot be found or contains an invalid device"), std::string::npos) << ok.texts[1];
    EXPECT_EQ(w->findChild<QProgressBar*>(QStringLiteral("readProgress")), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w->Model()->rowCount(), 0);
    EXPECT_EQ(w->View().m_pProject, nullptr);
    EXPECT_EQ(program->State().g_nOpenRequest, chainview::kRequestInvalidFile);
}

TEST_F(ChainWindow, AWindowClosedWhileItsChainIsReadGoesWithoutItsRows)
{
    chainwindows::ChainListWindow* w = Open(LongChainCopy(4000));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->findChild<QProgressBar*>(QStringLiteral("readProgress"))) << "the read is under way";
    QPointer<tarkon::CChildFrame> child = FrameOf(w);
    EXPECT_TRUE(child->close());
    // The window goes at once; its end waits for the read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(child.isNull());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(frame->ActiveChainWindow(), nullptr);
}

TEST_F(ChainWindow, AnEmptyGridShowsTheHintUnderTheHeader)
{
    tarkon::CChildFrame* child = frame->OpenChainWindow(std::string());
    auto* w = child->findChild<chainwindows::ChainListWindow*>();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Model()->rowCount(), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const QImage image = w->Grid()->viewport()->grab().toImage();
    EXPECT_GT(DarkIn(image, QRect(0, 0, 200, 20)), 10);
    EXPECT_EQ(DarkIn(image, QRect(0, 40, image.width(), image.height() - 40)), 0);
}

TEST_F(ChainWindow, TheDeviceColumnIsShadedDownToTheBottom)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    FrameOf(w)->resize(900, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const QImage image = w->Grid()->viewport()->grab().toImage();
    const QHeaderView* header = w->Grid()->horizontalHeader();
    ASSERT_GT(image.height(), 5 * w->Grid()->rowHeight(0));
    const int bottom = image.height() - 3;
    EXPECT_EQ(QColor(image.pixel(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, bottom)),
              QColor(247, 247, 247));
    EXPECT_EQ(QColor(image.pixel(header->sectionViewportPosition(3) + 5, bottom)), QColor(Qt::white));
    // No hint over the rows.
    EXPECT_EQ(DarkIn(image, QRect(0, bottom - 20, image.width(), 20)), 0);
}

TEST_F(ChainWindow, DownloadProgramsU3AndShowsPass)
{
    tarkon::WriteSetting(shell.context, "TARKONSYS GUI", "View Tree List", "TRUE");
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    // The status bar shows each device's progress while the run goes on.
    std::vector<std::string> shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const std::string text = widgets::FromQt(frame->statusBar()->currentMessage());
        if (shown.empty() || shown.back() != text)
            shown.push_back(text);
    });
    watch.start(1);
    ASSERT_TRUE(Download(w)) << Pane(w);
    watch.stop();
    QCoreApplication::processEvents();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Processing number 1 of 1 times...Please wait"), shown.end());
    EXPECT_EQ(widgets::FromQt(frame->statusBar()->currentMessage()), "Ready");
    EXPECT_EQ(widgets::FromQt(w->Action(tarkon::cmd::kCheckConfiguration)->statusTip()),
              "Check Configuration Setup(Ctrl+U)");
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
    EXPECT_EQ(w->Model()->CellImage(2, "Status"), chainview::kImagePass);
    // The run found u3.jed beside the chain; grid and tree name it as the file does.
    EXPECT_EQ(w->Model()->Text(2, "FileName/IR-Length"), "u3.jed");
    QCoreApplication::processEvents();
    QTreeWidget* tree = FrameOf(w)->GetTreeCtrl();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(widgets::FromQt(tree->topLevelItem(0)->child(2)->child(0)->text(0)), "u3.jed");
    EXPECT_NE(Pane(w).find("Operation: Successful."), std::string::npos) << Pane(w);
    EXPECT_EQ(U3Rows(), programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
    EXPECT_TRUE(w->Action(35)->isEnabled());
}

// A single-device project: the grid's focus frame on its first row is not a
// selection, so Ctrl+G asks for a device and runs nothing; a clicked row is
// the one device that runs.
TEST_F(ChainWindow, ASingleDeviceDownloadRunsTheSelectedRowOnly)
{
    const std::string path = ExampleCopy();
    std::string text = shelltest::ReadText(path);
    const std::string entire = "<Process>ENTIRED CHAIN</Process>";
    ASSERT_NE(text.find(entire), std::string::npos);
    text.replace(text.find(entire), entire.size(), "<Process>Single Device</Process>");
    shelltest::WriteText(path, text);
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    const std::vector<std::string> before = U3Rows();
    {
        BoxAnswer ok(QMessageBox::Ok);
        PressCtrlG(w);
        ASSERT_TRUE(WaitFor([&] { return !ok.texts.empty() && !w->RunActive(); })) << Pane(w);
        EXPECT_EQ(ok.texts[0], "Select a single device to run the operation!\r\n");
    }
    EXPECT_TRUE(w->Grid()->selectionModel()->selectedRows().isEmpty());
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(w->Model()->Text(row, "Status"), "N/A") << row;
    EXPECT_EQ(U3Rows(), before) << "nothing ran";

    const QRect cell = w->Grid()->visualRect(w->Model()->index(2, 1));
    QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
    EXPECT_EQ(w->Model()->Text(0, "Status"), "N/A");
    EXPECT_EQ(U3Rows(), programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
}

// Ctrl+D empties the log down to a fresh header, which the next Check
// Configuration Setup's lines follow.
TEST_F(ChainWindow, ClearLogFileLeavesItsHeaderBeforeTheNextRun)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    ASSERT_TRUE(Download(w)) << Pane(w);
    ASSERT_NE(shell.Log().find("Operation: Successful."), std::string::npos) << shell.Log();

    PressCtrl(w, Qt::Key_D);
    const std::string header = "\t\tBrenvok\r\n\t\tTarkon\xAE System V18.0.2\r\n";
    EXPECT_EQ(shell.Log().rfind(header, 0), 0u) << shell.Log();
    EXPECT_EQ(shell.Log().find("Operation: Successful."), std::string::npos) << shell.Log();

    PressCtrl(w, Qt::Key_U);
    ASSERT_TRUE(WaitFor([w] { return !w->RunActive(); })) << Pane(w);
    const std::string log = shell.Log();
    EXPECT_EQ(log.rfind(header, 0), 0u) << log;
    const std::size_t check = log.find("Check configuration setup: Successful.");
    EXPECT_NE(check, std::string::npos) << log;
    EXPECT_LT(log.find("System Information:"), check) << log;
}

// A right-click on the row, then the menu's items as the user picks them.
void ChooseFromDeviceMenu(chainwindows::ChainListWindow* w, int row, const QStringList& path,
                          QStringList* offered = nullptr)
{
    bool picked = false;
    QTimer::singleShot(20, [&] {
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (int i = 0; menu && i < path.size(); ++i) {
            QAction* found = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == path[i])
                    found = a;
            if (!found)
                break;
            if (i + 1 < path.size()) {
                if (offered && i + 2 == path.size() && found->menu())
                    for (QAction* a : found->menu()->actions())
                        offered->push_back(a->text());
                menu = found->menu();
                continue;
            }
            found->trigger();
            picked = true;
        }
        if (auto* top = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            top->close();
        if (QMenu* open = w->findChild<QMenu*>(QStringLiteral("DeviceMenu")))
            open->close();
    });
    const QRect cell = w->Grid()->visualRect(w->Grid()->model()->index(row, 1));
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(), w->Grid()->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(w->Grid()->viewport(), &event);
    EXPECT_TRUE(picked) << path.join('>').toStdString();
}

TEST_F(ChainWindow, TheStorySetsVerifyOnlyFromTheMenuSavesItAndVerifiesTheProgrammedDevice)
{
    const std::string path = ExampleCopy();
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    ASSERT_TRUE(Download(w)) << Pane(w);
    ASSERT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);

    QStringList offered;
    ChooseFromDeviceMenu(w, 2, {"&Set Device Operations", "Verify Only"}, &offered);
    EXPECT_TRUE(offered.contains("Erase,Program,Verify")) << offered.join('|').toStdString();
    EXPECT_EQ(w->Model()->Text(2, "Operation"), "Verify Only");
    EXPECT_TRUE(FrameOf(w)->windowTitle().endsWith('*')) << FrameOf(w)->windowTitle().toStdString();

    EXPECT_EQ(w->Model()->Text(2, "FileName/IR-Length"), "u3.jed") << "the run found it beside the chain";

    PressCtrl(w, Qt::Key_S);
    EXPECT_FALSE(FrameOf(w)->windowTitle().endsWith('*'));
    const std::string saved = shelltest::ReadText(path);
    EXPECT_NE(saved.find("<Operation>Verify Only</Operation>"), std::string::npos);
    EXPECT_NE(saved.find("<File>u3.jed</File>"), std::string::npos) << saved;

    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
    EXPECT_EQ(w->Model()->CellImage(2, "Status"), chainview::kImagePass);
    EXPECT_EQ(U3Rows(), programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
}

// File > Open of a chain already open, under another spelling or a link,
// shows its window with its edits; that window's save then writes the file.
TEST_F(ChainWindow, OpeningAnOpenChainAgainShowsItsWindowAndItsEditSaves)
{
    const std::string path = ExampleCopy();
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    ChooseFromDeviceMenu(w, 2, {"&Set Device Operations", "Verify Only"});
    ASSERT_EQ(w->Model()->Text(2, "Operation"), "Verify Only");
    fs::create_directories(shell.folder.File("sub"));
    fs::create_symlink(path, shell.folder.File("link.xcf"));
    for (const std::string& spelling :
         {path, shell.folder.File("sub/../chain.xcf"), shell.folder.File("link.xcf")}) {
        EXPECT_EQ(Open(spelling), w) << spelling;
        ASSERT_EQ(frame->Client()->subWindowList().size(), 1) << spelling;
    }
    EXPECT_EQ(w->Model()->Text(2, "Operation"), "Verify Only") << "the edit is still there";
    PressCtrl(w, Qt::Key_S);
    EXPECT_FALSE(FrameOf(w)->windowTitle().endsWith('*')) << Pane(w);
    EXPECT_NE(shelltest::ReadText(path).find("<Operation>Verify Only</Operation>"), std::string::npos);
}

TEST_F(ChainWindow, ADownloadOfAnUnchangedChainLeavesItUnmodifiedAndAChangedDataFileMarksIt)
{
    // The example names u3.jed without the time the chain saw it last.
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(Download(w)) << Pane(w);
        ASSERT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
        EXPECT_FALSE(w->View().GetDocument().IsModified()) << run;
        EXPECT_FALSE(FrameOf(w)->windowTitle().endsWith('*')) << run;
    }
    EXPECT_EQ(shell.Log().find("has been modified"), std::string::npos) << shell.Log();
    {
        BoxAnswer yes(QMessageBox::Yes);
        FrameOf(w)->close();
        EXPECT_TRUE(yes.texts.empty()) << "closing an unchanged chain asks nothing";
    }

    // A chain that saw its data file at another time: the run takes the new
    // file and the chain is modified, to keep the new time.
    const std::string path = shell.folder.File("seen.xcf");
    std::string text = shelltest::ReadText(ExampleCopy("seen0.xcf"));
    const std::string file = "<File>u3.jed</File>";
    text.replace(text.find(file), file.size(), file + "\n\t\t\t<FileTime>01/01/20 00:00:00</FileTime>");
    shelltest::WriteText(path, text);
    w = Open(path);
    ASSERT_TRUE(w);
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
    EXPECT_TRUE(w->View().GetDocument().IsModified());
    EXPECT_TRUE(FrameOf(w)->windowTitle().endsWith('*'));
    EXPECT_NE(shell.Log().find("u3.jed\r\n      has been modified. Using the modified file."), std::string::npos)
        << shell.Log();
}

TEST_F(ChainWindow, TheDeviceMenuShowsTheEditCommandsAndADismissedMenuChangesNothing)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    QStringList items;
    QTimer::singleShot(20, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                items.push_back(a->isSeparator() ? "-" : a->text() + (a->isEnabled() ? "" : " (off)"));
            menu->close();
        }
    });
    const QRect cell = w->Grid()->visualRect(w->Model()->index(0, 1));
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(), w->Grid()->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(w->Grid()->viewport(), &event);
    EXPECT_EQ(items.join('|').toStdString(),
              "&Set Device Operations|-|C&ut|&Copy|&Paste (off)|-|Add C&hain Mark|"
              "&Delete Chain Mark|-|&Add Device|De&lete Device|&Edit Device|-|&Move Device Up|"
              "Move Device Do&wn|&Reverse Chain Order|-|&View Data File");
    EXPECT_EQ(w->View().GetSelectedItem(), 0); // the row under the pointer
    EXPECT_FALSE(w->View().GetDocument().IsModified());
    EXPECT_EQ(w->Model()->Text(0, "Operation"), "Bypass");
}

// The row's menu and the frame's Edit menu hold the same commands; each
// shows the same picture in both, whatever the mnemonic or key.
TEST_F(ChainWindow, TheDeviceMenuShowsTheEditMenusPictures)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    const auto plain = [](QString text) { return text.left(text.indexOf(QLatin1Char('\t'))).remove(QLatin1Char('&')); };
    const auto image = [](const QIcon& icon) { return icon.pixmap(QSize(16, 16), 1.0).toImage(); };
    std::map<QString, QImage> edit;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == QStringLiteral("&Edit") && top->menu())
            for (QAction* a : top->menu()->actions())
                if (!a->isSeparator())
                    edit[plain(a->text())] = image(a->icon());
    ASSERT_FALSE(edit.empty());
    int compared = 0;
    QStringList differing;
    QTimer::singleShot(20, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) {
                const auto it = edit.find(plain(a->text()));
                if (a->isSeparator() || it == edit.end())
                    continue;
                ++compared;
                if (image(a->icon()) != it->second)
                    differing.push_back(a->text());
            }
            menu->close();
        }
    });
    const QRect cell = w->Grid()->visualRect(w->Model()->index(0, 1));
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(), w->Grid()->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(w->Grid()->viewport(), &event);
    EXPECT_EQ(compared, 11) << "Cut to Reverse Chain Order";
    EXPECT_TRUE(differing.empty()) << differing.join('|').toStdString();
}

// A device a scan left with several possible types: a click on its Device
// List cell lists them, and the one picked names the row's device; its
// operation and the file's saved state stay.
TEST_F(ChainWindow, AClickOnTheDeviceListCellOffersTheCandidateTypes)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    XcfChainDev* u1 = w->View().GetRowDevice(0);
    ASSERT_TRUE(u1);
    for (const char* name : {"sb24", "nosuch", "sb16"})
        u1->AddNameList(name);
    w->View().RefreshView(w->View().m_strXcfFile, w->View().m_pProject);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));

    QStringList offered;
    QTimer::singleShot(20, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* pick = nullptr;
        for (QAction* a : menu->actions()) {
            offered.push_back(a->isSeparator() ? "-" : a->text());
            if (a->text() == QStringLiteral("sb16"))
                pick = a;
        }
        if (pick)
            pick->trigger();
        menu->close();
    });
    const QRect cell = w->Grid()->visualRect(w->Model()->index(0, 1));
    QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    // The type the database lacks is left out; a separator follows every
    // entry of the list but its last.
    EXPECT_EQ(offered.join('|').toStdString(), "Multi Match Device's ID List|-|sb24|-|sb16");
    EXPECT_EQ(w->Model()->Text(0, "Device List"), "sb16");
    EXPECT_EQ(w->Model()->Text(0, "Operation"), "Bypass");
    EXPECT_FALSE(w->View().GetDocument().IsModified());
}

TEST_F(ChainWindow, ABoardFailingVerifyShowsFail)
{
    board->Chain().Device(2).SetReadbackFault(true);
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    BoxAnswer ok(QMessageBox::Ok);
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(2, "Status"), "FAIL") << Pane(w);
    EXPECT_EQ(w->Model()->CellImage(2, "Status"), chainview::kImageFail);
    EXPECT_EQ(Pane(w).find("Operation: Successful."), std::string::npos) << Pane(w);
    // No window of the run is left open.
    EXPECT_FALSE(frame->Ui().WaitDialog());
    EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST_F(ChainWindow, EscDuringARunAbortsIt)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->View().SetRepetitions(1000000, 1000000));
    PressCtrlG(w);
    ASSERT_TRUE(w->RunActive());
    // Each device repeats its operation until the user stops the run.
    ASSERT_TRUE(WaitFor([&] { return Pane(w).find("Device1 sb24: Bypass") != std::string::npos; }));
    QTest::keyClick(w->Grid(), Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([w] { return !w->RunActive(); })) << Pane(w);
    EXPECT_NE(Pane(w).find("Process aborted by user."), std::string::npos) << Pane(w);
}

// Esc in the run's please-wait window stops nothing: U2's SVF file waits on
// in Run-Test/Idle until Abort is answered Yes, for a device stopped half-way
// is what the question guards against.
TEST_F(ChainWindow, EscInTheWaitWindowLeavesTheStopToAbortsQuestion)
{
    chainwindows::ChainListWindow* w = StartSvfWait(60);
    ASSERT_TRUE(w);
    ASSERT_TRUE(WaitFor([&] { return frame->Ui().WaitDialog() != nullptr; }));
    QPointer<tarkon::cWaitDlg> wait = frame->Ui().WaitDialog();
    QTest::keyClick(wait, Qt::Key_Escape);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QApplication::processEvents();
    EXPECT_TRUE(w->RunActive()) << Pane(w);
    EXPECT_FALSE(shell.context.g_bUserAbort.load());
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->windowTitle(), "Processing... Please Wait...");

    BoxAnswer yes(QMessageBox::Yes);
    QTest::mouseClick(wait->findChild<QPushButton*>("Abort"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([w] { return !w->RunActive(); }, 40)) << "the minute's wait ran on: " << Pane(w);
    ASSERT_EQ(yes.texts.size(), 1u);
    EXPECT_EQ(yes.texts[0], "Abort Operation?");
    EXPECT_NE(Pane(w).find("Process aborted by user."), std::string::npos) << Pane(w);
    EXPECT_EQ(board->Chain().Device(2).Stats().erases, 0u) << "U3 ran after the stop";
}

// Esc in the grid while U2's SVF file waits a minute in Run-Test/Idle: the
// wait ends at once, as the program's windows watch the run's abort flag,
// and the run ends as a stop before U3.
TEST_F(ChainWindow, EscInTheGridEndsALongSvfWaitAsAStop)
{
    chainwindows::ChainListWindow* w = StartSvfWait(60);
    ASSERT_TRUE(w);
    Press(w, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([w] { return !w->RunActive(); }, 40)) << "the minute's wait ran on: " << Pane(w);
    EXPECT_NE(Pane(w).find("Process aborted by user."), std::string::npos) << Pane(w);
    EXPECT_EQ(Pane(w).find("Operation: Successful."), std::string::npos) << Pane(w);
    EXPECT_EQ(board->Chain().Device(2).Stats().erases, 0u) << "U3 ran after the stop";
    EXPECT_FALSE(shell.context.g_bUserAbort.load()) << "the stop outlived its run";
}

// Abort clicked during U2's SVF file, which waits three seconds in
// Run-Test/Idle, and "Abort Operation?" left open while U2 ends: the run
// comes to U3 and waits there for the answer, U3 untouched, though the
// engine brings a fresh window forward for every device.
class ChainWindowLateAnswer : public ChainWindow {
protected:
    // The run at U3 with the question open; null after the failure.
    chainwindows::ChainListWindow* HoldAtU3(QPointer<QMessageBox>& question)
    {
        chainwindows::ChainListWindow* w = StartSvfWait(3);
        if (!w)
            return nullptr;
        WaitFor([&] { return frame->Ui().WaitDialog() != nullptr; });
        const QPointer<tarkon::cWaitDlg> wait = frame->Ui().WaitDialog();
        if (!wait || w->Model()->Text(1, "Status") == "PASS") {
            ADD_FAILURE() << "no window during U2's wait: " << Pane(w);
            return nullptr;
        }
        QTest::mouseClick(wait->findChild<QPushButton*>("Abort"), Qt::LeftButton);
        if (!WaitFor([&] {
                question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return question && question->isVisible();
            })) {
            ADD_FAILURE() << "Abort asked nothing";
            return nullptr;
        }
        EXPECT_EQ(question->text(), QStringLiteral("Abort Operation?"));
        if (!WaitFor([&] { return w->Model()->Text(1, "Status") == "PASS"; }, 30)) {
            ADD_FAILURE() << "U2's wait did not end: " << Pane(w);
            return nullptr;
        }
        // Time for U3's erase, program and verify, were the run going on.
        QTest::qWait(500);
        EXPECT_TRUE(question && question->isVisible()) << "the question went with the run's next window";
        EXPECT_TRUE(w->RunActive());
        EXPECT_EQ(board->Chain().Device(2).Stats().erases, 0u) << "U3 ran with the question open";
        return question ? w : nullptr;
    }
};

TEST_F(ChainWindowLateAnswer, YesStopsTheRunBeforeTheNextDevice)
{
    QPointer<QMessageBox> question;
    chainwindows::ChainListWindow* w = HoldAtU3(question);
    ASSERT_TRUE(w);
    QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([w] { return !w->RunActive(); }, 20)) << Pane(w);
    EXPECT_NE(Pane(w).find("Process aborted by user."), std::string::npos) << Pane(w);
    EXPECT_EQ(Pane(w).find("Operation: Successful."), std::string::npos) << Pane(w);
    EXPECT_EQ(board->Chain().Device(2).Stats().erases, 0u) << "U3 ran after the stop";
    EXPECT_NE(w->Model()->Text(2, "Status"), "PASS");
    EXPECT_FALSE(shell.context.g_bUserAbort.load()) << "the stop outlived its run";
}

TEST_F(ChainWindowLateAnswer, NoLetsTheRunGoOnToItsEnd)
{
    QPointer<QMessageBox> question;
    chainwindows::ChainListWindow* w = HoldAtU3(question);
    ASSERT_TRUE(w);
    QTest::mouseClick(question->button(QMessageBox::No), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([w] { return !w->RunActive(); }, 20)) << Pane(w);
    EXPECT_EQ(Pane(w).find("Process aborted by user."), std::string::npos) << Pane(w);
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
    EXPECT_EQ(board->Chain().Device(2).Stats().erases, 1u);
}

TEST_F(ChainWindow, ARunDisablesTheCableInEveryWindowAndClosingItsWindowAbortsAndWaits)
{
    chainwindows::ChainListWindow* other = Open(ExampleCopy("other.xcf"));
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w && other);
    ASSERT_TRUE(w->View().SetRepetitions(1000000, 1000000));
    PressCtrlG(w);
    ASSERT_TRUE(w->RunActive());
    EXPECT_FALSE(other->Action(35)->isEnabled());
    EXPECT_FALSE(other->Action(359)->isEnabled());
    EXPECT_TRUE(other->Action(57604)->isEnabled());
    EXPECT_FALSE(w->Action(57604)->isEnabled()); // the running window changes nothing
    EXPECT_FALSE(w->Action(43)->isEnabled());
    EXPECT_TRUE(frame->RunActive());

    QPointer<tarkon::CChildFrame> running = FrameOf(w);
    {
        BoxAnswer no(QMessageBox::No);
        running->close();
        ASSERT_TRUE(WaitFor([&] { return !no.texts.empty(); }));
        EXPECT_EQ(no.texts.front(), "A process is running. Abort it and close the window?");
    }
    ASSERT_TRUE(running);
    EXPECT_TRUE(w->RunActive());
    BoxAnswer yes(QMessageBox::Yes);
    running->close();
    EXPECT_FALSE(w->RunActive());
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return running.isNull();
    }, 5)) << running->isVisible() << yes.texts.size();
    EXPECT_FALSE(frame->RunActive());
    EXPECT_TRUE(other->Action(35)->isEnabled());
}

// The cable library and its settings are the program's: while one window's
// run holds the cable, a change in another window leaves them as the run set
// them, and the last such change applies once the run is over.
TEST_F(ChainWindow, AChangeInAnotherWindowLeavesTheRunningCableAloneUntilTheRunEnds)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    chainwindows::ChainListWindow* other = Open(ExampleCopy("other.xcf"));
    ASSERT_TRUE(w && other);
    // The other chain's U3 goes through slave SPI, with TRST wired.
    XcfProject* project = other->View().m_pProject;
    project->GetChain(0)->GetDevice(2)->GetDeviceOption()->SetAccessMode("Slave SPI Interface Programming");
    project->GetOptions()->SetTRSTConnect(1);
    project->GetOptions()->AddPin("TRST", HIGH);
    other->View().RefreshView(other->View().m_strXcfFile, project);
    ASSERT_TRUE(fnGetSlaveSPISupport()) << "no run: the refresh sets the cable library at once";
    ASSERT_EQ(tarkon::ReadSetting(shell.context, "Port and Cable Setting", "TRST Connected"), "TRUE");

    // U3's erase waits for the test, with w's run in the middle of its work.
    std::atomic<bool> erasing{false}, release{false}, spiAtErase{true};
    board->Chain().Device(2).SetEraseHook([&] {
        spiAtErase = fnGetSlaveSPISupport();
        erasing = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!release && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    PressCtrlG(w);
    ASSERT_TRUE(w->RunActive());
    ASSERT_TRUE(WaitFor([&] { return erasing.load(); })) << Pane(w);
    EXPECT_FALSE(spiAtErase) << "the run starts with its own window's settings";
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "Port and Cable Setting", "TRST Connected"), "FALSE");

    other->Grid()->selectRow(0);
    other->Action(44)->trigger(); // Move Device Down: a refresh, U3 still last
    EXPECT_EQ(other->Model()->Text(1, "Device List"), "sb24");
    EXPECT_FALSE(fnGetSlaveSPISupport());
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "Port and Cable Setting", "TRST Connected"), "FALSE");

    release = true;
    ASSERT_TRUE(WaitFor([w] { return !w->RunActive(); })) << Pane(w);
    board->Chain().Device(2).SetEraseHook({});
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
    EXPECT_TRUE(fnGetSlaveSPISupport()) << "the other window's change applies after the run";
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "Port and Cable Setting", "TRST Connected"), "TRUE");
    fnSetSlaveSPISupport(0);
}

// A chain file of three chains: refused as it opens, and Ctrl+G runs
// nothing, as no command works on the project the window refused.
TEST_F(ChainWindow, AThreeChainProjectIsRefusedAndNotRun)
{
    const std::string path = ExampleCopy("three.xcf");
    shelltest::WriteText(path, shelltest::RepeatedChainText(shelltest::ReadText(path), 3));
    chainwindows::ChainListWindow* w = nullptr;
    {
        shellqt::BoxesAnswered answers({});
        w = Open(path);
        ASSERT_TRUE(w);
        ASSERT_TRUE(WaitFor([&] { return !answers.texts.empty() && !w->findChild<QProgressBar*>(QStringLiteral("readProgress")); }));
        EXPECT_NE(answers.texts[0].find("Support only two(2) chains  in this version."), std::string::npos)
            << answers.texts[0];
    }
    const std::vector<std::string> rows = U3Rows();
    EXPECT_FALSE(w->Action(35)->isEnabled());
    PressCtrlG(w);
    EXPECT_FALSE(w->RunActive());
    EXPECT_EQ(U3Rows(), rows) << "the board was programmed";
}

// A refresh on the worker that refuses the project asks the GUI thread to
// show its box; the rows are free meanwhile, so the grid goes on.
TEST_F(ChainWindow, AWorkersRefusalBoxLeavesTheRowsToTheGridWhileItShows)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    w->Grid()->selectRow(1);
    XcfProject three;
    for (int c = 0; c < 3; ++c)
        three.NewChain()->NewDevice()->SetName("sf256");

    std::vector<std::string> texts;
    bool rowsFree = false;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        texts.push_back(widgets::FromQt(box->text()));
        w->Grid()->viewport()->repaint();
        // What the grid asks of the rows as it follows a change, from a
        // helper so that a held lock shows as a wait and not a hang.
        auto read = std::async(std::launch::async, [&] { return w->View().Rows().GetItemCount(); });
        rowsFree = read.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        read.wait();
    });
    answer.start();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        {
            // As the engine refreshes during a run: the Status cells kept in one batch.
            const chainview::ChainRows::Batch batch(w->View().Rows());
            w->View().RefreshView(w->View().m_strXcfFile, &three);
        }
        done = true;
    });
    const bool ended = WaitFor([&] { return done.load(); }, 20);
    if (!ended)
        QTest::mouseClick(qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(QMessageBox::Ok),
                          Qt::LeftButton);
    worker.join();
    EXPECT_TRUE(ended);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Support only two(2) chains  in this version."), std::string::npos) << texts[0];
    EXPECT_TRUE(rowsFree) << "the worker held the rows while its box waited";
    EXPECT_EQ(w->Model()->rowCount(), 0);
}

TEST_F(ChainWindow, CommandsWithTheirWindowsAreEnabled)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    for (const std::uint32_t id : {36u, 37u, 640u, 40u, 42u, 48u})
        EXPECT_TRUE(w->Action(id)->isEnabled()) << id;
    EXPECT_TRUE(frame->Actions().Find(tarkon::cmd::kPrintSetup)->isEnabled());

    // F5 needs no dialog: it switches the process mode and marks the change.
    ASSERT_FALSE(w->View().GetDocument().IsModified());
    Press(w, Qt::Key_F5);
    EXPECT_TRUE(w->View().GetDocument().IsModified());
}

TEST_F(ChainWindow, TheMainWindowsCutCopyAndPasteFollowTheGrid)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    QAction* cut = frame->Actions().Find(57635);
    QAction* copy = frame->Actions().Find(57634);
    QAction* paste = frame->Actions().Find(57637);
    const auto states = [&] {
        return std::string(cut->isEnabled() ? "cut " : "") + (copy->isEnabled() ? "copy " : "") +
               (paste->isEnabled() ? "paste" : "");
    };
    EXPECT_EQ(states(), "") << "no row, no device";
    w->Grid()->selectRow(2);
    EXPECT_EQ(states(), "cut copy ");
    copy->trigger(); // the Edit menu's item
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString().substr(0, 6), "sf256\t");
    EXPECT_EQ(states(), "cut copy paste");
    w->Grid()->clearSelection();
    w->View().Rows().SelectRow(-1);
    EXPECT_EQ(states(), "paste");

    // An empty window has nothing to cut, and takes the device.
    tarkon::CChildFrame* target = frame->OpenChainWindow(std::string());
    auto* empty = target->findChild<chainwindows::ChainListWindow*>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(states(), "paste");
    paste->trigger();
    ASSERT_EQ(empty->Model()->rowCount(), 1);
    EXPECT_EQ(empty->Model()->Text(0, "Device List"), "sf256");

    // Back in the first window, the item cuts its row.
    frame->Client()->setActiveSubWindow(FrameOf(w));
    w->Grid()->selectRow(1);
    EXPECT_EQ(states(), "cut copy paste");
    cut->trigger();
    EXPECT_EQ(w->Model()->rowCount(), 2);
    // The edit bar's buttons are the same items.
    EXPECT_TRUE(frame->EditBar()->actions().contains(cut));
}

// Deleting every device takes the project with it: the commands that need
// one grey in the window and in the main window's menus, and Del then asks
// for a device, as it does in a new window, where the row commands stand
// enabled too. Reverse without a project changes nothing and says nothing.
TEST_F(ChainWindow, AfterTheLastDeviceIsDeletedTheCommandsFollowTheEmptyWindow)
{
    const std::uint32_t needProject[] = {tarkon::cmd::kDownload, tarkon::cmd::kCheckConfiguration,
                                         tarkon::cmd::kProjectSettings};
    const std::uint32_t rowCommands[] = {tarkon::cmd::kDeleteDevice, tarkon::cmd::kEditDevice, tarkon::cmd::kMoveUp,
                                         tarkon::cmd::kMoveDown, tarkon::cmd::kReverse};
    const std::string ask = "Please select a device.\r\n";
    const auto countIn = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };

    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    for (const std::uint32_t id : needProject)
        ASSERT_TRUE(w->Action(id)->isEnabled()) << id;
    {
        BoxAnswer ok(QMessageBox::Ok);
        while (w->Model()->rowCount() > 0) {
            const int before = w->Model()->rowCount();
            w->Grid()->selectRow(0);
            Press(w, Qt::Key_Delete);
            ASSERT_EQ(w->Model()->rowCount(), before - 1);
        }
        EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
    }
    EXPECT_EQ(w->View().m_pProject, nullptr);
    for (const std::uint32_t id : needProject) {
        EXPECT_FALSE(w->Action(id)->isEnabled()) << id;
        EXPECT_FALSE(frame->Actions().Find(id)->isEnabled()) << id;
    }
    {
        BoxAnswer ok(QMessageBox::Ok);
        Press(w, Qt::Key_Delete);
        ASSERT_TRUE(WaitFor([&] { return !ok.texts.empty(); }));
        EXPECT_EQ(ok.texts, std::vector<std::string>{ask});
    }
    EXPECT_EQ(countIn(shell.Log(), ask), 1) << shell.Log();

    // A new window: no project, and the row commands stand.
    auto* empty = frame->OpenChainWindow(std::string())->findChild<chainwindows::ChainListWindow*>();
    ASSERT_TRUE(empty);
    for (const std::uint32_t id : needProject)
        EXPECT_FALSE(empty->Action(id)->isEnabled()) << id;
    for (const std::uint32_t id : rowCommands) {
        SCOPED_TRACE(id);
        QAction* item = frame->Actions().Find(id); // the Edit menu's item
        ASSERT_TRUE(empty->Action(id)->isEnabled());
        ASSERT_TRUE(item->isEnabled());
        const std::string logBefore = shell.Log();
        BoxAnswer ok(QMessageBox::Ok);
        item->trigger();
        if (id == tarkon::cmd::kReverse) {
            QTest::qWait(50);
            EXPECT_TRUE(ok.texts.empty());
            EXPECT_EQ(shell.Log(), logBefore);
        } else {
            ASSERT_TRUE(WaitFor([&] { return !ok.texts.empty(); }));
            EXPECT_EQ(ok.texts, std::vector<std::string>{ask});
            EXPECT_EQ(countIn(shell.Log(), ask), countIn(logBefore, ask) + 1);
        }
        EXPECT_EQ(empty->Model()->rowCount(), 0);
        EXPECT_FALSE(empty->View().GetDocument().IsModified());
    }
}

// Whatever a user would notice of the program from outside: every chain
// window's title, cells, panes and state, the files the program writes and
// the programs it starts, the clipboard and the bars.
class ChainWindowWalk : public ChainWindow {
protected:
    std::string Noticeable() const
    {
        std::string seen;
        for (QMdiSubWindow* sub : frame->Client()->subWindowList()) {
            auto* child = qobject_cast<tarkon::CChildFrame*>(sub);
            if (!child)
                continue;
            seen += widgets::FromQt(child->windowTitle()) + "|" + (child->TreePaneShown() ? "tree|" : "|");
            seen += child->StatusPane()->Text() + "|";
            if (auto* list = child->findChild<chainwindows::ChainListWindow*>()) {
                const chainwindows::ChainGridModel* model = list->Model();
                for (int r = 0; r < model->rowCount(); ++r)
                    for (int c = 0; c < model->columnCount(); ++c)
                        seen += widgets::FromQt(model->data(model->index(r, c)).toString()) + ",";
                seen += list->View().GetDocument().IsModified() ? "modified|" : "|";
            }
        }
        seen += shelltest::ReadText(shell.context.profilePath) + shelltest::ReadText(shell.context.registryPath);
        seen += shell.Log() + shelltest::ReadText(started) + shelltest::ReadText(chainFile);
        seen += widgets::FromQt(QGuiApplication::clipboard()->text());
        seen += frame->EditBar()->isVisible() ? "edit bar" : "";
        seen += frame->isVisible() ? "shown" : "";
        return seen;
    }

    // A program that notes that it ran.
    void FakeProgram(const std::string& path) const
    {
        shelltest::WriteText(path, "#!/bin/sh\necho \"$0 $*\" >> '" + started + "'\n");
        fs::permissions(path, fs::perms::owner_all);
    }

    std::string started = shell.folder.File("started.txt");
    std::string chainFile;
};

// Every item of the main window's menus and tool bars that is enabled with
// a chain window active does something a user notices: it opens a window
// or a box, changes the chain or the settings, runs, or starts a program.
TEST_F(ChainWindowWalk, EveryEnabledItemWithAChainWindowActiveOpensOrRunsSomething)
{
    for (const char* program : {"svfstepper", "staplstepper", "qoreditor"})
        FakeProgram(shell.context.g_strStartDir + "/" + program);
    const std::string bin = shell.folder.File("bin");
    fs::create_directories(bin);
    FakeProgram(bin + "/xdg-open");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    const auto restorePath = qScopeGuard([&] { ::setenv("PATH", path.c_str(), 1); });

    chainFile = ExampleCopy();
    chainwindows::ChainListWindow* w = Open(chainFile);
    ASSERT_TRUE(w);
    tarkon::CChildFrame* home = FrameOf(w);

    // Every item once, in the table's order; Exit goes last.
    std::vector<QAction*> items;
    std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            if (a->menu())
                collect(a->menu()->actions());
            else if (!a->isSeparator() && std::find(items.begin(), items.end(), a) == items.end())
                items.push_back(a);
        }
    };
    collect(frame->menuBar()->actions());
    collect(frame->findChild<QToolBar*>("MainToolBar")->actions());
    collect(frame->EditBar()->actions());
    std::vector<std::uint32_t> order;
    for (const tarkon::ShellCommand& c : tarkon::ShellCommands())
        if (c.id != tarkon::cmd::kExit)
            order.push_back(c.id);
    order.push_back(tarkon::cmd::kExit);

    // Whatever window or box an item opens is seen and closed, as a user
    // who changed their mind would.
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
        } else if (QWidget* popup = QApplication::activePopupWidget()) {
            opened.push_back(popup->metaObject()->className());
            popup->close();
        }
    });
    closer.start();

    std::vector<std::uint32_t> walked;
    for (const std::uint32_t id : order) {
        QAction* item = frame->Actions().Find(id);
        if (!item || std::find(items.begin(), items.end(), item) == items.end())
            continue;
        // Each item meets the example chain as opened, its second row
        // selected and a device to paste.
        frame->Client()->setActiveSubWindow(home);
        ASSERT_EQ(w->View().LoadChainFile(chainFile), 0);
        w->View().GetDocument().SetModifiedFlag(false);
        w->View().UpdateModifiedState();
        w->Grid()->selectRow(1);
        if (!w->View().CanPaste())
            w->View().OnEditCopy();
        QGuiApplication::clipboard()->clear();
        DisplayMessage(shell.context, "Walking.\r\n");
        QCoreApplication::processEvents();
        if (!item->isEnabled())
            continue;
        walked.push_back(id);
        opened.clear();
        const std::string before = Noticeable();
        item->trigger();
        const bool noticed = WaitFor([&] { return !opened.empty() || Noticeable() != before; }, 10);
        EXPECT_TRUE(noticed) << id << " " << widgets::FromQt(item->text()) << " did nothing";
        // A run ends before the next item.
        ASSERT_TRUE(WaitFor([&] { return !frame->RunActive() && !program->Running(); })) << id;
    }
    closer.stop();
    for (const std::uint32_t id : {35u, 359u, 57635u, 57634u, 57637u, 43u, 44u, 943u, 49u, 360u, 1028u, 918u, 188u, 60u,
                                   363u, 40u, 42u, 48u, 36u, 293u, 1252u})
        EXPECT_NE(std::find(walked.begin(), walked.end(), id), walked.end()) << id << " was not walked";
    // Items waiting for their windows were not.
    for (const std::uint32_t id : {506u})
        EXPECT_EQ(std::find(walked.begin(), walked.end(), id), walked.end()) << id;
}

// Runs in the next modal dialog once it shows; a dialog it did not expect is
// closed, so that the test goes on and fails. A loaded machine may take a
// while to open it, so the look is repeated (up to half a minute) rather
// than made once, which left the dialog open with no one to answer it.
template <typename Dialog>
void InNextDialog(std::function<void(Dialog&)> act)
{
    auto* look = new QTimer;
    look->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(look, &QTimer::timeout, [look, tries, act] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (!dialog && ++*tries < 1500 && !(modal && qobject_cast<QDialog*>(modal) && *tries > 50))
            return;
        look->stop();
        look->deleteLater();
        if (dialog) {
            // Keys reach the dialog once it is the active window, as a user's
            // do; before that a key the frame has as a shortcut goes to the
            // frame.
            if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }))
                ADD_FAILURE() << "the dialog never became the active window";
            act(*dialog);
            return;
        }
        ADD_FAILURE() << "the expected dialog did not show; shown: "
                      << (modal ? modal->metaObject()->className() : "none") << " "
                      << (qobject_cast<QMessageBox*>(modal) ? widgets::FromQt(qobject_cast<QMessageBox*>(modal)->text())
                                                            : "");
        if (auto* other = qobject_cast<QDialog*>(modal))
            other->reject();
    });
    look->start();
}

void TypeOver(QWidget* field, const QString& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// Watches for the next popup menu, as InNextDialog for a dialog: keeps what
// it offers ("-" for a separator) and triggers the entry named pick. The
// look ends with the menu, after half a minute, or when the test lets go of
// what it saw.
struct MenuSeen {
    QStringList offered;
    QPointer<QTimer> look;
    ~MenuSeen() { delete look; }
};
std::shared_ptr<MenuSeen> InNextMenu(const QString& pick)
{
    auto seen = std::make_shared<MenuSeen>();
    seen->look = new QTimer;
    seen->look->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(seen->look, &QTimer::timeout, [watch = std::weak_ptr<MenuSeen>(seen), tries, pick] {
        const std::shared_ptr<MenuSeen> seen = watch.lock();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!seen || (!menu && ++*tries < 3000))
            return;
        seen->look->stop();
        seen->look->deleteLater();
        if (!menu)
            return;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            seen->offered.push_back(a->isSeparator() ? "-" : a->text());
            if (a->text() == pick)
                chosen = a;
        }
        if (chosen)
            chosen->trigger();
        menu->close();
    });
    seen->look->start();
    return seen;
}

// The devices behind a flash programmer are only shown: the title follows
// its access mode, the flash modes leave out the first line (the FPGA), and
// a pick changes nothing.
TEST_F(ChainWindow, AClickOnAFlashProgrammersDeviceListCellShowsTheDevicesBehindIt)
{
    fs::copy_file(kSource + "/examples/flash.mcs", shell.folder.File("flash.mcs"));
    const std::string chain = shell.folder.File("flash.xcf");
    fs::copy_file(kSource + "/examples/flash.xcf", chain);
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);
    XcfChainDev* loader = w->View().GetRowDevice(0);
    ASSERT_TRUE(loader);
    ASSERT_EQ(loader->GetNameListCount(), 2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    struct Case {
        const char* access;
        const char* offered;
    };
    const Case cases[] = {
        {"SPI Flash Programming", "SPI Flash Programmer Devices  List     |-|Flash Device: simspi8"},
        {"Parallel Flash Programming", "Parallel Flash Programmer Devices  List     |-|Flash Device: simspi8"},
        {"JTAG", "FPGA Loader Devices  List     |-|CPLD/FPGA Device: sl10|-|Flash Device: simspi8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        loader->GetDeviceOption()->SetAccessMode(c.access);
        const std::shared_ptr<MenuSeen> menu = InNextMenu(QStringLiteral("Flash Device: simspi8"));
        const QRect cell = w->Grid()->visualRect(w->Model()->index(0, 1));
        QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->offered.isEmpty(); }));
        EXPECT_EQ(menu->offered.join('|').toStdString(), c.offered);
        EXPECT_EQ(w->Model()->Text(0, "Device List"), "FPGA Loader");
        EXPECT_STREQ(loader->GetName(), "FPGA Loader");
        EXPECT_FALSE(w->View().GetDocument().IsModified());
    }
}

// A double click on a device of the tree pane edits that device, whichever
// row the grid has selected (none, or another); a chain's root edits none.
TEST_F(ChainWindow, ADoubleClickInTheTreeEditsTheDeviceClicked)
{
    tarkon::WriteSetting(shell.context, "TARKONSYS GUI", "View Tree List", "TRUE");
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    tarkon::CColumnTreeCtrl& tree = FrameOf(w)->GetTreeView()->GetTreeCtrl();
    QTreeWidgetItem* root = tree.topLevelItem(0);
    ASSERT_TRUE(root && root->childCount() == 3);
    const auto doubleClick = [&tree](QTreeWidgetItem* item) {
        const QRect label = tree.LabelRect(item);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, QPoint(label.left() + 4, label.center().y()));
    };
    BoxAnswer ok(QMessageBox::Ok);
    struct Case {
        int gridRow; // -1: none selected
        int item;
        const char* device;
    };
    for (const Case c : {Case{-1, 2, "sf256"}, Case{2, 0, "sb24"}}) {
        if (c.gridRow >= 0)
            w->Grid()->selectRow(c.gridRow);
        std::string edited;
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            edited = d.Model().m_strDeviceName;
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        doubleClick(tree.topLevelItem(0)->child(c.item));
        EXPECT_EQ(edited, c.device) << c.gridRow;
        // The device's row and its chain stay open.
        EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
        EXPECT_TRUE(tree.topLevelItem(0)->child(c.item)->isExpanded()) << c.device;
    }
    bool modal = false;
    QTimer::singleShot(20, [&modal] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modal = true;
            d->reject();
        }
    });
    ASSERT_TRUE(tree.topLevelItem(0)->isExpanded());
    doubleClick(tree.topLevelItem(0));
    QTest::qWait(60);
    EXPECT_FALSE(modal);
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded()) << "the chain's item stays open";
    EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
}

// The Device Information dialog's file dialogs: a name saved without an
// extension takes the first three letters of the default one; a file opened
// is taken by the name typed.
TEST(DeviceInfoFileDialogs, ASavedNameWithoutExtensionTakesTheDefaultOne)
{
    shelltest::TestShell shell;
    QWidget owner;
    chainwindows::WindowDeviceInfoRequests requests(shell.context, &owner);
    const auto chooseTyping = [&](const dialogs::FileRequest& r, const std::string& typed) {
        widgetstest::FileDialogAnswer answer(typed);
        return requests.ChooseFile(r);
    };
    const std::string out = shell.folder.File("readback");
    EXPECT_EQ(chooseTyping({"Save as Data File", "Data File (*.isc)|*.isc||", "Data File", true, false, false}, out),
              std::optional<std::string>(out + ".Dat"));
    EXPECT_EQ(chooseTyping({"Save as JED File", "JED (*.jed)|*.jed||", "JED", true, false, false}, out),
              std::optional<std::string>(out + ".JED"));
    EXPECT_EQ(chooseTyping({"Save as JED File", "JED (*.jed)|*.jed||", "JED", true, false, false}, out + ".jed"),
              std::optional<std::string>(out + ".jed"));
    const std::string bare = shell.folder.File("design");
    shelltest::WriteText(bare, "x");
    EXPECT_EQ(chooseTyping({"Open JED File", "JED (*.jed)|*.jed||", "JED", false, true, false}, bare),
              std::optional<std::string>(bare));
}

TEST_F(ChainWindow, RepetitiveDownloadRefusesANumberOutsideItsRangeAndCtrlF7SetsTheCableLockWait)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Action(186)->isEnabled());
    // Return in a field; the box that refuses the number, read and closed.
    const auto refused = [](QWidget* field) {
        std::string said;
        QTimer::singleShot(20, [&said] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                said = widgets::FromQt(box->text());
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        QTest::keyClick(field, Qt::Key_Return);
        return said;
    };
    InNextDialog<chainwindows::CRepetitiveDownloadDlg>([&](chainwindows::CRepetitiveDownloadDlg& d) {
        auto* repeat = d.findChild<QSpinBox*>(QStringLiteral("repeatCount"));
        auto* stop = d.findChild<QSpinBox*>(QStringLiteral("stopOnErrorCount"));
        EXPECT_EQ(repeat->value(), 1);
        const std::string range = "Please enter an integer between 1 and 1000000.";
        // Each number outside the range, or none, keeps the dialog open on
        // its field, with the number as typed.
        for (const auto& [field, typed] : {std::pair<QSpinBox*, QString>{repeat, QStringLiteral("0")},
                                           {repeat, QStringLiteral("1000001")},
                                           {stop, QStringLiteral("0")},
                                           {stop, QString()}}) {
            TypeOver(repeat, QStringLiteral("12"));
            TypeOver(stop, QStringLiteral("17"));
            TypeOver(field, typed);
            if (typed.isEmpty())
                QTest::keyClick(field, Qt::Key_Delete);
            EXPECT_EQ(refused(field), range) << widgets::FromQt(typed);
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(d.focusWidget() == field || d.focusWidget() == field->findChild<QLineEdit*>());
            EXPECT_EQ(field->text(), typed);
        }
        // The spin buttons step up to the top of the range and no further.
        TypeOver(repeat, QStringLiteral("999999"));
        QTest::keyClick(repeat, Qt::Key_Up);
        QTest::keyClick(repeat, Qt::Key_Up);
        EXPECT_EQ(repeat->value(), 1000000);
        TypeOver(stop, QStringLiteral("17"));
        QTest::keyClick(stop, Qt::Key_Return);
    });
    w->Action(186)->trigger();
    EXPECT_EQ(w->View().m_nRepeatCount, 1000000);
    EXPECT_EQ(w->View().m_nStopOnErrorCount, 17);
    EXPECT_FALSE(w->View().GetDocument().IsModified());

    // Cancel after changing both numbers leaves them as they were.
    InNextDialog<chainwindows::CRepetitiveDownloadDlg>([](chainwindows::CRepetitiveDownloadDlg& d) {
        TypeOver(d.findChild<QSpinBox*>(QStringLiteral("repeatCount")), QStringLiteral("3"));
        TypeOver(d.findChild<QSpinBox*>(QStringLiteral("stopOnErrorCount")), QStringLiteral("2"));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    w->Action(186)->trigger();
    EXPECT_EQ(w->View().m_nRepeatCount, 1000000);
    EXPECT_EQ(w->View().m_nStopOnErrorCount, 17);

    InNextDialog<chainwindows::CDelayOptionDlg>([](chainwindows::CDelayOptionDlg& d) {
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("milliseconds"));
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("ok"));
        auto* group = d.findChild<QGroupBox*>();
        ASSERT_TRUE(group);
        EXPECT_EQ(group->title(), QStringLiteral("Delay Option"));
        EXPECT_TRUE(group->isAncestorOf(edit));
        EXPECT_EQ(widgets::FromQt(edit->text()), "1000000");
        TypeOver(edit, QStringLiteral("4294967296"));
        EXPECT_FALSE(ok->isEnabled());
        edit->clear();
        EXPECT_TRUE(ok->isEnabled()) << "an emptied field is 0";
        EXPECT_EQ(d.Milliseconds(), 0u);
        TypeOver(edit, QStringLiteral("2500"));
        EXPECT_TRUE(ok->isEnabled());
        QTest::keyClick(edit, Qt::Key_Return);
    });
    PressCtrl(w, Qt::Key_F7);
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "Mutex Setting", "Max Delay Time"), "2500");

    // Cancel leaves the wait as it was.
    InNextDialog<chainwindows::CDelayOptionDlg>([](chainwindows::CDelayOptionDlg& d) {
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("milliseconds"));
        EXPECT_EQ(widgets::FromQt(edit->text()), "2500");
        TypeOver(edit, QStringLiteral("9"));
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    PressCtrl(w, Qt::Key_F7);
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "Mutex Setting", "Max Delay Time"), "2500");
}

TEST_F(ChainWindow, PrintSetupsLandscapePageIsThePageTheGridPrintsOn)
{
    if (!fs::exists("/usr/bin/pdfinfo"))
        GTEST_SKIP() << "poppler-utils (pdfinfo) not installed";
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    const std::string pdf = shell.folder.File("grid.pdf");

    // File > Print Setup by its keys: landscape, OK.
    bool turned = false;
    InNextDialog<QPageSetupDialog>([&](QPageSetupDialog& d) {
        for (QRadioButton* r : d.findChildren<QRadioButton*>())
            if (r->text().remove(QLatin1Char('&')) == QStringLiteral("Landscape")) {
                r->click();
                turned = r->isChecked();
            }
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 10));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_R);
    ASSERT_TRUE(turned);
    EXPECT_EQ(frame->Printer().pageLayout().orientation(), QPageLayout::Landscape);

    // Ctrl+P prints the grid on that page; "Print to File (PDF)" is the
    // print dialog's choice here, where no printer is installed.
    frame->Printer().setOutputFileName(widgets::PathToQt(pdf));
    InNextDialog<QPrintDialog>([](QPrintDialog& d) {
        for (QDialogButtonBox* box : d.findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
                    b->click();
                    return;
                }
        d.accept();
    });
    PressCtrl(w, Qt::Key_P);
    ASSERT_TRUE(fs::exists(pdf));
    std::string info;
    rules::RunProcess("/usr/bin/pdfinfo", {pdf}, "", info);
    const std::size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    double width = 0, height = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
    EXPECT_GT(width, height) << info;
}

TEST_F(ChainWindow, TheGridPrintsToPdfWithTitleRowsAndPageFooterAndAnEmptyGridPrintsNothing)
{
    if (!fs::exists("/usr/bin/pdftotext"))
        GTEST_SKIP() << "poppler-utils (pdftotext) not installed";
    const std::string path = ExampleCopy();
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    const std::string pdf = shell.folder.File("grid.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        ASSERT_TRUE(w->PrintTo(printer));
    }
    const std::string text = widgetstest::PdfText(pdf);
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find("Device List"), std::string::npos) << text;
    EXPECT_NE(text.find("sb24"), std::string::npos) << text;
    EXPECT_NE(text.find("sf256"), std::string::npos) << text;
    EXPECT_NE(text.find("Erase,Program,Verify"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;

    tarkon::CChildFrame* empty = frame->OpenChainWindow(std::string());
    auto* none = empty->findChild<chainwindows::ChainListWindow*>();
    ASSERT_TRUE(none);
    const std::string nothing = shell.folder.File("none.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(nothing));
    EXPECT_FALSE(none->PrintTo(printer));
    EXPECT_FALSE(fs::exists(nothing));
}

TEST_F(ChainWindow, CopyInOneWindowPastesIntoAnotherUntilAWindowCloses)
{
    chainwindows::ChainListWindow* source = Open(ExampleCopy());
    tarkon::CChildFrame* target = frame->OpenChainWindow(std::string());
    auto* empty = target->findChild<chainwindows::ChainListWindow*>();
    ASSERT_TRUE(source && empty);
    EXPECT_FALSE(empty->Action(57637)->isEnabled());
    EXPECT_FALSE(source->Action(57634)->isEnabled()); // no row selected
    source->Grid()->selectRow(2);
    EXPECT_TRUE(source->Action(57634)->isEnabled());
    PressCtrl(source, Qt::Key_C);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "sf256\tu3.jed\tErase,Program,Verify\tN/A\t\n");
    ASSERT_TRUE(empty->Action(57637)->isEnabled());
    PressCtrl(empty, Qt::Key_V);
    ASSERT_EQ(empty->Model()->rowCount(), 1);
    EXPECT_EQ(empty->Model()->Text(0, "Device List"), "sf256");
    EXPECT_EQ(FrameOf(empty)->windowTitle(), QStringLiteral("Chain configuration*"));
    // Closing a window empties the slot: Paste is gone everywhere.
    FrameOf(source)->close();
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return frame->Client()->subWindowList().size() == 1;
    }));
    EXPECT_TRUE(WaitFor([&] { return !empty->Action(57637)->isEnabled(); }, 10));
    EXPECT_FALSE(frame->Actions().Find(57637)->isEnabled());
    PressCtrl(empty, Qt::Key_V);
    EXPECT_EQ(empty->Model()->rowCount(), 1);
}

TEST_F(ChainWindow, TheOptionsMenuArrangesTheColumnsAndOffersTheUsercodeForms)
{
    ASSERT_TRUE(Open(ExampleCopy()));
    QMenu* options = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == QStringLiteral("&Options"))
            options = top->menu();
    ASSERT_TRUE(options);
    QAction* arrange = nullptr;
    QMenu* forms = nullptr;
    for (QAction* a : options->actions()) {
        if (a->text() == QStringLiteral("Arrange Column..."))
            arrange = a;
        if (a->menu() && a->text() == QStringLiteral("&Display USERCODE/UES Options"))
            forms = a->menu();
    }
    ASSERT_TRUE(arrange);
    EXPECT_TRUE(arrange->isEnabled());
    ASSERT_TRUE(forms);
    QStringList texts;
    for (QAction* a : forms->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Hexadecimal"), QStringLiteral("&ASCII"), QStringLiteral("&Decimal")}));
}

TEST_F(ChainWindow, TheUsercodeFormAndTheArrangedColumnsReachTheGridAtOnce)
{
    const std::vector<std::string> titles = {"Device List", "Operation", "Status", "UES/USERCODE"};
    tarkon::WriteProfileInt(shell.context, "Column", "Number Column", static_cast<int>(titles.size()));
    for (std::size_t i = 0; i < titles.size(); ++i)
        tarkon::WriteSetting(shell.context, "Column", "Column" + std::to_string(i), titles[i]);
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    w->View().m_pProject->GetChain(0)->GetDevice(2)->GetDeviceOption()->SetUSERCODE("0x41424344");
    w->View().RefreshView(w->View().m_strXcfFile, w->View().m_pProject);
    EXPECT_EQ(w->Model()->Text(2, "UES/USERCODE"), "0x41424344");
    frame->Actions().Find(499)->trigger();
    EXPECT_EQ(w->Model()->Text(2, "UES/USERCODE"), "ABCD");
    frame->Actions().Find(345)->trigger();
    EXPECT_EQ(w->Model()->Text(2, "UES/USERCODE"), "1094861636");
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "DisplayUES Options", "Decimal"), "TRUE");

    // Confirmed, the columns come back with the widths stored for their places.
    tarkon::WriteProfileInt(shell.context, "Column", "Column1size", 77);
    QTimer::singleShot(20, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    w->Action(51)->trigger();
    EXPECT_EQ(w->Model()->Columns(),
              (std::vector<std::string>{"Index", "Device List", "Operation", "Status", "UES/USERCODE"}));
    EXPECT_EQ(w->Grid()->horizontalHeader()->sectionSize(2), 77);
    EXPECT_EQ(w->Model()->rowCount(), 3);
}

TEST_F(ChainWindow, ANewFontRebuildsTheRowsMeasuredForIt)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    QFont big = w->Grid()->font();
    big.setPointSize(big.pointSize() * 2 + 4);
    w->SetGridFont(big);
    const QFontMetrics metrics(big);
    EXPECT_EQ(w->Grid()->rowHeight(0), metrics.height() + metrics.leading() + 1);
    EXPECT_EQ(w->Model()->rowCount(), 3);
    EXPECT_EQ(w->Model()->Text(2, "Device List"), "sf256");
    EXPECT_EQ(FrameOf(w)->GetStatusEdit()->font().pointSize(), big.pointSize());
}

TEST_F(ChainWindow, AChosenFontIsStoredAndServesTheNextWindowsAndTheNextStart)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    QFont big = w->Grid()->font();
    big.setPixelSize(QFontInfo(big).pixelSize() * 2 + 5);
    big.setWeight(QFont::Bold);
    big.setItalic(true);
    w->SetGridFont(big);
    const int pixels = QFontInfo(big).pixelSize();
    tarkon::FontRecord stored;
    tarkon::ReadFontSettings(shell.context, "Font", stored);
    EXPECT_EQ(stored.height, -pixels);
    EXPECT_EQ(stored.weight, 700);
    EXPECT_EQ(stored.italic, 1);
    EXPECT_EQ(stored.faceName, widgets::FromQt(big.family()));

    const auto expectBig = [&](chainwindows::ChainListWindow* window) {
        ASSERT_TRUE(window);
        const QFont font = window->Grid()->font();
        EXPECT_EQ(QFontInfo(font).pixelSize(), pixels);
        EXPECT_TRUE(font.bold());
        EXPECT_TRUE(font.italic());
        EXPECT_EQ(font.family(), big.family());
        const QFontMetrics metrics(font);
        EXPECT_EQ(window->Grid()->rowHeight(0), metrics.height() + metrics.leading() + 1);
    };
    expectBig(Open(ExampleCopy("other.xcf")));

    // The next start: a new program and main window over the same profile.
    {
        BoxAnswer no(QMessageBox::No);
        frame->CloseAllChainWindows();
    }
    frame.reset();
    program = std::make_unique<chainwindows::ChainWindows>(shell.context);
    frame = std::make_unique<tarkon::CMainFrame>(shell.context, *host, program->Factory());
    shell.context.ui = &frame->Ui();
    frame->show();
    expectBig(Open(ExampleCopy("third.xcf")));
}

// After a download, with monitoring on, the window re-checks its cable on
// the monitor's worker: a cable that is there changes nothing; an unplugged
// board resets every Status cell once and ends the monitoring.
TEST_F(ChainWindow, TheConnectionMonitorChecksTheCableAfterADownloadUntilItGoes)
{
    program->SetMonitorInterval(20);
    {
        tarkon::WriteMonitorConnection(shell.context, false);
        chainwindows::ChainListWindow* w = Open(ExampleCopy("off.xcf"));
        ASSERT_TRUE(w);
        ASSERT_TRUE(Download(w)) << Pane(w);
        EXPECT_TRUE(!w->Monitor() || !w->Monitor()->Active()) << "monitoring is off";
    }
    tarkon::WriteMonitorConnection(shell.context, true);
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    ASSERT_TRUE(Download(w)) << Pane(w);
    ASSERT_EQ(w->Model()->Text(2, "Status"), "PASS");
    ASSERT_TRUE(w->Monitor());
    EXPECT_TRUE(w->Monitor()->Active());
    int ticks = 0;
    QObject::connect(w->Monitor(), &tarkon::ConnectionMonitor::ticked, [&](bool) { ++ticks; });
    ASSERT_TRUE(WaitFor([&] { return ticks >= 3; }));
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS");
    EXPECT_TRUE(w->Monitor()->Active());

    const std::string pane = Pane(w);
    board->SetPlugged(false);
    ASSERT_TRUE(WaitFor([&] { return !w->Monitor()->Active(); }));
    QCoreApplication::processEvents();
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(w->Model()->Text(r, "Status"), "N/A") << r;
        EXPECT_EQ(w->Model()->CellImage(r, "Status"), chainview::kImageStatusReset) << r;
    }
    EXPECT_TRUE(w->Action(35)->isEnabled()) << "the last tick gave the project and the cable back";
    // The monitor's ticks show no box and write no status line.
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_EQ(Pane(w), pane);
}

TEST_F(ChainWindow, ClosingAModifiedWindowAsksAndYesSavesIt)
{
    struct Case {
        QMessageBox::StandardButton answer;
        bool saved;
        bool closed;
    };
    const Case cases[] = {{QMessageBox::No, false, true}, {QMessageBox::Yes, true, true}, {QMessageBox::Cancel, false, false}};
    int n = 0;
    for (const Case& k : cases) {
        const std::string path = ExampleCopy("close" + std::to_string(++n) + ".xcf");
        chainwindows::ChainListWindow* w = Open(path);
        ASSERT_TRUE(w);
        const std::string before = shelltest::ReadText(path);
        w->Grid()->selectRow(2);
        w->Action(283)->trigger(); // Verify Only for the chain
        ASSERT_TRUE(w->View().GetDocument().IsModified());
        QPointer<tarkon::CChildFrame> window = FrameOf(w);
        {
            BoxAnswer answer(k.answer);
            window->close();
            EXPECT_EQ(answer.texts, (std::vector<std::string>{"Save current configuration setup?"}));
        }
        WaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.isNull() == k.closed;
        }, 5);
        EXPECT_EQ(window.isNull(), k.closed) << k.answer;
        EXPECT_EQ(shelltest::ReadText(path) != before, k.saved) << k.answer;
        if (window) {
            w->View().GetDocument().SetModifiedFlag(false);
            window->close();
        }
    }
}

// A chain in a read-only folder, edited: Yes to the question at the
// window's close or at File > Exit, with a save that fails, keeps the window,
// the edit and its mark; once the folder takes the file, Yes saves and Exit
// ends the program.
TEST_F(ChainWindow, AYesWhoseSaveFailsKeepsTheWindowAndTheEdit)
{
    const std::string folder = shell.folder.File("media");
    const std::string path = ExampleIn(folder);
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    const std::string before = shelltest::ReadText(path);
    const std::string first = w->Model()->Text(0, "Device List");
    w->Grid()->selectRow(0);
    w->Action(tarkon::cmd::kReverse)->trigger();
    ASSERT_TRUE(w->View().GetDocument().IsModified());
    const std::string reversed = w->Model()->Text(0, "Device List");
    ASSERT_NE(reversed, first);
    testsupport::ReadOnlyFolder media(folder);
    if (!media.Ready())
        GTEST_SKIP() << media.Why();
    QPointer<tarkon::CChildFrame> window = FrameOf(w);
    const std::function<void()> closeWindow = [&] { window->close(); };
    const std::function<void()> exitProgram = [&] { frame->Actions().Find(tarkon::cmd::kExit)->trigger(); };
    for (const auto& [how, close] : {std::pair{"the window's close", closeWindow}, {"File > Exit", exitProgram}}) {
        SCOPED_TRACE(how);
        {
            shellqt::BoxesAnswered answers({QMessageBox::Yes});
            close();
            ASSERT_EQ(answers.texts.size(), 2u);
            EXPECT_EQ(answers.texts[0], "Save current configuration setup?");
            EXPECT_NE(answers.texts[1].find("cannot be written"), std::string::npos) << answers.texts[1];
            EXPECT_NE(answers.texts[1].find(media.Refusal()), std::string::npos) << answers.texts[1];
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(window.isNull()) << "the edit is not on disk";
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(w->View().GetDocument().IsModified());
        EXPECT_NE(window->windowTitle().indexOf(QLatin1Char('*')), -1) << window->windowTitle().toStdString();
        EXPECT_EQ(w->Model()->Text(0, "Device List"), reversed);
        EXPECT_EQ(shelltest::ReadText(path), before);
    }
    media.Release();
    {
        shellqt::BoxesAnswered answers({QMessageBox::Yes});
        exitProgram();
        EXPECT_EQ(answers.texts, std::vector<std::string>{"Save current configuration setup?"});
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_NE(shelltest::ReadText(path), before);
}

// A chain in a read-only folder, reversed: Ctrl+E, Yes to the save
// question, OK to the failure. No generator opens on the file as it stands
// on disk, and the edit stays; once the folder takes the file, the same keys
// save it and open the sheet.
TEST_F(ChainWindow, GenerateAfterAFailedSaveOpensNothingAndKeepsTheEdit)
{
    const std::string folder = shell.folder.File("media");
    const std::string path = ExampleIn(folder);
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    const std::string before = shelltest::ReadText(path);
    w->Grid()->selectRow(0);
    w->Action(tarkon::cmd::kReverse)->trigger();
    const std::string reversed = w->Model()->Text(0, "Device List");
    ASSERT_TRUE(w->View().GetDocument().IsModified());
    // Every other modal window is closed at once, its caption kept.
    std::vector<std::string> opened;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog || qobject_cast<QMessageBox*>(modal) || !dialog->isVisible())
            return;
        opened.push_back(widgets::FromQt(dialog->windowTitle()));
        dialog->reject();
    });
    closer.start();
    testsupport::ReadOnlyFolder media(folder);
    if (!media.Ready())
        GTEST_SKIP() << media.Why();
    {
        shellqt::BoxesAnswered answers({QMessageBox::Yes, QMessageBox::Ok});
        PressCtrl(w, Qt::Key_E);
        ASSERT_EQ(answers.texts.size(), 2u);
        EXPECT_EQ(answers.texts[0], "Save current configuration setup?");
        EXPECT_NE(answers.texts[1].find(media.Refusal()), std::string::npos) << answers.texts[1];
    }
    EXPECT_TRUE(opened.empty()) << opened.front();
    EXPECT_TRUE(w->View().GetDocument().IsModified());
    EXPECT_EQ(w->Model()->Text(0, "Device List"), reversed);
    EXPECT_EQ(shelltest::ReadText(path), before);

    media.Release();
    {
        shellqt::BoxesAnswered answers({QMessageBox::Yes});
        PressCtrl(w, Qt::Key_E);
        EXPECT_EQ(answers.texts, std::vector<std::string>{"Save current configuration setup?"});
    }
    EXPECT_EQ(opened, std::vector<std::string>{"Generate TKE"});
    EXPECT_FALSE(w->View().GetDocument().IsModified());
    EXPECT_NE(shelltest::ReadText(path), before);
}

TEST_F(ChainWindow, ClosingStoresTheColumnWidthsInRange)
{
    tarkon::WriteProfileInt(shell.context, "Column", "Column1size", 222);
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    QHeaderView* header = w->Grid()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(2), 222);
    header->resizeSection(1, 150);
    header->resizeSection(2, 1200);
    FrameOf(w)->close();
    EXPECT_EQ(tarkon::ReadProfileInt(shell.context, "Column", "Column0size", 0), 150);
    EXPECT_EQ(tarkon::ReadProfileInt(shell.context, "Column", "Column1size", 0), 222);
}

} // namespace

namespace {

// The program's chain scanner with two hooks: a scan may wait for the test
// before it reaches the board, and a found device may take more names.
class HookedScanService : public chainview::BoardScanService {
public:
    HookedScanService(tarkon::ShellContext& context) : m_real(context, m_run) {}

    int InitCable(chainview::CMyListView& view) override { return m_real.InitCable(view); }
    void SetCablePins(chainview::CMyListView& view) override { m_real.SetCablePins(view); }
    std::unique_ptr<chainview::BoardScanner> NewScanner() override
    {
        ++scanners;
        return std::make_unique<Scanner>(*this, m_real.NewScanner());
    }

    std::atomic<bool> hold{false};
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::vector<std::string> severalNames; // devices of these names get a second name
    std::atomic<int> scanners{0};

private:
    class Scanner : public chainview::BoardScanner {
    public:
        Scanner(HookedScanService& owner, std::unique_ptr<chainview::BoardScanner> real)
            : m_owner(owner), m_real(std::move(real))
        {
        }
        int InitCable() override { return m_real->InitCable(); }
        int ScanBoard(XcfProject* project, bool prog, bool done, int mode) override
        {
            m_owner.entered = true;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (m_owner.hold && !m_owner.release && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const int result = m_real->ScanBoard(project, prog, done, mode);
            for (int c = 0; result >= 0 && c < project->GetChainCount(); ++c)
                for (int d = 0; d < project->GetChain(c)->GetDeviceCount(); ++d) {
                    XcfChainDev* device = project->GetChain(c)->GetDevice(d);
                    for (const std::string& name : m_owner.severalNames)
                        if (name == device->GetName()) {
                            device->AddNameList(device->GetName());
                            device->AddNameList("other");
                        }
                }
            return result;
        }

    private:
        HookedScanService& m_owner;
        std::unique_ptr<chainview::BoardScanner> m_real;
    };

    dialogs::CableRunState m_run;
    dialogs::ChainScanService m_real;
};

} // namespace

class ChainWindowScan : public ChainWindow {
protected:
    // The chain window that Scan Chain (56) or Scan Mixed Chain (64) of the
    // main window opened; its scan runs once events do.
    chainwindows::ChainListWindow* ScanFromFrame(std::uint32_t id)
    {
        const int before = static_cast<int>(frame->Client()->subWindowList().size());
        frame->OnCommand(id);
        if (static_cast<int>(frame->Client()->subWindowList().size()) != before + 1)
            return nullptr;
        auto* child = qobject_cast<tarkon::CChildFrame*>(frame->Client()->subWindowList().last());
        chainwindows::ChainListWindow* w = child ? child->findChild<chainwindows::ChainListWindow*>() : nullptr;
        if (w)
            QObject::connect(w, &chainwindows::ChainListWindow::runFinished, [this] { ++finished; });
        return w;
    }
    int finished = 0;
};

TEST_F(ChainWindowScan, ScanChainFillsANewUnsavedWindowFromTheBoard)
{
    HookedScanService scan(shell.context);
    scan.severalNames = {"sb24", "sf256"};
    program->State().scanService = &scan;
    const QAction* command = frame->Actions().Find(56);
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->isEnabled());

    chainwindows::ChainListWindow* w = ScanFromFrame(56);
    ASSERT_TRUE(w);
    ASSERT_TRUE(WaitFor([&] { return finished == 1; })) << Pane(w);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->Model()->rowCount(), 3) << Pane(w);
    const char* names[] = {"sb24", "sb16", "sf256"};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(w->Model()->Text(r, "Device List"), names[r]) << r;
    EXPECT_EQ(w->View().GetDocument().GetTitle(), "New Scan Configuration Setup*");
    EXPECT_EQ(widgets::FromQt(FrameOf(w)->windowTitle()), "New Scan Configuration Setup*");
    EXPECT_TRUE(w->Action(35)->isEnabled());
    EXPECT_TRUE(command->isEnabled());
    // The devices left with several names are named once, with the hint.
    const std::string note = "\r\nDevice #1:\r\nDevice #3:\r\nPlease click the name under Device List column to select "
                             "the device that matches the device on board.\r\n";
    const std::string log = shell.Log();
    ASSERT_NE(log.find(note), std::string::npos) << log;
    EXPECT_EQ(log.find(note, log.find(note) + 1), std::string::npos);
    EXPECT_NE(Pane(w).find("Device #3:"), std::string::npos);
}

// Two parts of the database share M1's IDCODE: the scan names it by the
// first, tells which device to choose for, and the Device List cell offers both.
TEST_F(ChainWindowScan, AScannedPartOfASharedIdcodeOffersItsNamesInTheDeviceListColumn)
{
    std::string error;
    board = sim::SimBoard::Parse(shelltest::ReadText(std::string(TARKON_SOURCE_DIR) + "/sim/boards/multi_match.json"),
                                 "multi_match", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    chainwindows::ChainListWindow* w = ScanFromFrame(56);
    ASSERT_TRUE(w);
    ASSERT_TRUE(WaitFor([&] { return finished == 1; })) << Pane(w);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->Model()->rowCount(), 1) << Pane(w);
    EXPECT_EQ(w->Model()->Text(0, "Device List"), "sb12");
    EXPECT_NE(shell.Log().find("\r\nDevice #1:\r\nPlease click the name under Device List column"), std::string::npos)
        << shell.Log();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));

    QStringList offered;
    QTimer::singleShot(20, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* pick = nullptr;
        for (QAction* a : menu->actions()) {
            offered.push_back(a->isSeparator() ? "-" : a->text());
            if (a->text() == QStringLiteral("sb12l"))
                pick = a;
        }
        if (pick)
            pick->trigger();
        menu->close();
    });
    const QRect cell = w->Grid()->visualRect(w->Model()->index(0, 1));
    QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(offered.join('|').toStdString(), "Multi Match Device's ID List|-|sb12|-|sb12l");
    EXPECT_EQ(w->Model()->Text(0, "Device List"), "sb12l");
    EXPECT_STREQ(w->View().GetRowDevice(0)->GetPackage(), "12-SIM12L");
}

// M2's IDCODE is first that of a part of a hidden family: the scan names it
// so. A double click on its row offers the types of the shown families, and
// the one picked takes the row with its family's first operation; the edit
// of the double click follows. A part of a shown family offers no list.
TEST_F(ChainWindowScan, ADoubleClickOnAPartOfAHiddenFamilyOffersTheShownTypes)
{
    std::string error;
    board = sim::SimBoard::Parse(
        shelltest::ReadText(std::string(TARKON_SOURCE_DIR) + "/sim/boards/hidden_match.json"), "hidden_match", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    chainwindows::ChainListWindow* w = ScanFromFrame(56);
    ASSERT_TRUE(w);
    ASSERT_TRUE(WaitFor([&] { return finished == 1; })) << Pane(w);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->Model()->rowCount(), 1) << Pane(w);
    ASSERT_EQ(w->Model()->Text(0, "Device List"), "sh20h");
    EXPECT_EQ(w->Model()->Text(0, "Operation"), "Bypass");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));

    // Each double click: what its list offered (empty: none showed), after
    // the pick made in it, and the device the edit that follows opened on.
    const auto doubleClick = [&](const char* pick) {
        const std::shared_ptr<MenuSeen> menu = InNextMenu(QString::fromLatin1(pick));
        std::string edited;
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            edited = d.Model().m_strDeviceName;
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        const QRect cell = w->Grid()->visualRect(w->Model()->index(0, 3));
        QTest::mouseDClick(w->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !edited.empty(); })) << "no edit after the double click";
        return std::make_pair(menu->offered.join('|').toStdString(), edited);
    };

    const auto [offered, edited] = doubleClick("sb20");
    EXPECT_EQ(offered, "Multi Match Device's ID List|-|sb20");
    EXPECT_EQ(edited, "sb20");
    EXPECT_EQ(w->Model()->Text(0, "Device List"), "sb20");
    EXPECT_EQ(w->Model()->Text(0, "Operation"), "Verify ID");
    EXPECT_STREQ(w->View().GetRowDevice(0)->GetPackage(), "20-SIM20");
    EXPECT_STREQ(w->View().GetRowDevice(0)->GetFamily(), "SimBoundary");
    EXPECT_EQ(w->View().GetSelectedItem(), 0);

    const auto [again, editedAgain] = doubleClick("sh20h");
    EXPECT_EQ(again, "");
    EXPECT_EQ(editedAgain, "sb20");
    EXPECT_EQ(w->Model()->Text(0, "Device List"), "sb20");
}

// PRJ-S1's record serves only Promwright's bitstreams (its family offers no
// operation): a board answering with its ID is not taken for that part; the
// scan holds it in bypass as any part the database lacks.
TEST_F(ChainWindowScan, APartWhoseFamilyOffersNoOperationIsNotIdentified)
{
    const std::string text = R"({"name": "one part", "cable": {"wiring": "BRENVOK"}, "power": true,
        "devices": [{"name": "D1", "irLength": 8, "idcode": "0x0AA00043", "boundaryLength": 0,
                     "instructions": [{"name": "IDCODE", "opcode": "0x01", "register": "IDCODE"}]}]})";
    std::string error;
    board = sim::SimBoard::Parse(text, "one part", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    chainwindows::ChainListWindow* w = ScanFromFrame(56);
    ASSERT_TRUE(w);
    ASSERT_TRUE(WaitFor([&] { return finished == 1; })) << shell.Log();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->Model()->rowCount(), 1) << Pane(w);
    EXPECT_EQ(w->Model()->Text(0, "Device List"), "JTAG-NOP");
    EXPECT_EQ(w->Model()->Text(0, "Operation"), "Bypass");
    EXPECT_STREQ(w->View().GetRowDevice(0)->GetFamily(), "Generic JTAG Device");
    EXPECT_EQ(shell.Log().find("PRJ-S1"), std::string::npos) << shell.Log();
}

// The program's own scanner serves when none is handed in; a scan that
// finds nothing tells the user and its window closes.
TEST_F(ChainWindowScan, AFailedScanTellsAndClosesItsWindow)
{
    struct Case {
        const char* name;
        std::uint32_t command;
        int stuckTdo;
        const char* message;
    };
    const Case cases[] = {
        {"scan, stuck TDO", 56, 1, "Failed to scan board (use diagnostic for more details)."},
        {"mixed scan of a JTAG-only board", 64, -1, "Chain 1 must be ZEV Chain!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "test board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        if (c.stuckTdo >= 0)
            board->Chain().SetStuckTdo(c.stuckTdo);
        BoxAnswer ok(QMessageBox::Ok);
        chainwindows::ChainListWindow* w = ScanFromFrame(c.command);
        ASSERT_TRUE(w);
        QPointer<tarkon::CChildFrame> child = FrameOf(w);
        ASSERT_TRUE(WaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return child.isNull();
        })) << shell.Log();
        ASSERT_FALSE(ok.texts.empty());
        EXPECT_NE(ok.texts.front().find(c.message), std::string::npos) << ok.texts.front();
        EXPECT_EQ(program->State().scanService, nullptr);
        EXPECT_FALSE(frame->RunActive());
        finished = 0;
    }
}

TEST_F(ChainWindowScan, AScanDisablesCommandsAndEscStopsItBeforeItsRetry)
{
    chainwindows::ChainListWindow* other = Open(ExampleCopy());
    ASSERT_TRUE(other);
    HookedScanService scan(shell.context);
    scan.hold = true;
    program->State().scanService = &scan;
    // The board answers no attempt: without Esc all three would run.
    board->Chain().SetStuckTdo(1);
    chainwindows::ChainListWindow* w = ScanFromFrame(56);
    ASSERT_TRUE(w);
    QPointer<tarkon::CChildFrame> child = FrameOf(w);
    ASSERT_TRUE(WaitFor([&] { return scan.entered.load(); }));
    EXPECT_TRUE(w->RunActive());
    EXPECT_TRUE(frame->RunActive());
    EXPECT_FALSE(frame->Actions().Find(56)->isEnabled());
    EXPECT_FALSE(frame->Actions().Find(64)->isEnabled());
    EXPECT_FALSE(other->Action(35)->isEnabled());
    EXPECT_FALSE(w->Action(57603)->isEnabled());
    EXPECT_FALSE(w->Action(38)->isEnabled());
    // A second scan waits for the cable: no window opens.
    const auto windows = frame->Client()->subWindowList().size();
    frame->OnCommand(64);
    EXPECT_EQ(frame->Client()->subWindowList().size(), windows);

    BoxAnswer ok(QMessageBox::Ok);
    Press(w, Qt::Key_Escape);
    scan.release = true;
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return child.isNull();
    })) << shell.Log();
    EXPECT_EQ(scan.scanners.load(), 1);
    EXPECT_NE(shell.Log().find("Process aborted by user."), std::string::npos) << shell.Log();
    EXPECT_EQ(shell.Log().find("Failed to scan board"), std::string::npos) << shell.Log();
    EXPECT_TRUE(ok.texts.empty());
    EXPECT_TRUE(frame->Actions().Find(56)->isEnabled());
    EXPECT_TRUE(other->Action(35)->isEnabled());
}

namespace {

using shellqt::TypeIn;

// The next file dialog takes path.
void AnswerFileDialog(const std::string& path)
{
    InNextDialog<QFileDialog>([path](QFileDialog& d) {
        // Typed as a user types it: the dialog's own choice of the file waits
        // for its folder listing.
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(widgets::PathToQt(path));
        static_cast<QDialog&>(d).accept();
        EXPECT_FALSE(d.isVisible());
    });
}

class ChainWindowStory : public ChainWindow {
protected:
    // The flash example and its data file in a folder of their own; the
    // chain file's path.
    std::string FlashExampleCopy(const std::string& name)
    {
        const std::string folder = shell.folder.File(name);
        fs::create_directories(folder);
        fs::copy_file(kSource + "/examples/flash.mcs", folder + "/flash.mcs");
        const std::string chain = folder + "/flash.xcf";
        fs::copy_file(kSource + "/examples/flash.xcf", chain);
        return chain;
    }
    // Ins, then "&Select..." and the Select Device dialog as a user fills
    // them, the operation and the data file, and OK.
    void AddByKeys(chainwindows::ChainListWindow* w, const std::string& family, const std::string& device,
                   const std::string& package, const std::string& operation, const std::string& dataFile)
    {
        bool done = false;
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            InNextDialog<dialogwindows::CSelectDeviceDlg>([&](dialogwindows::CSelectDeviceDlg& s) {
                TypeIn(s, "family", family);
                TypeIn(s, "device", device);
                TypeIn(s, "package", package);
                QTest::keyClick(&s, Qt::Key_Return);
            });
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
            EXPECT_EQ(d.Model().m_strDeviceName, device);
            if (!operation.empty())
                TypeIn(d, "operation", operation);
            if (!dataFile.empty())
                TypeIn(d, "dataFile", dataFile);
            QTest::keyClick(&d, Qt::Key_Return);
            EXPECT_FALSE(d.isVisible()) << d.Model().m_strDeviceName;
            done = true;
        });
        Press(w, Qt::Key_Insert);
        EXPECT_TRUE(done) << device;
    }

    // The saved chain as xmllint and the chain codec read it.
    void CheckSavedChain(const std::string& path)
    {
        std::string output;
        const rules::ProcessResult r =
            rules::RunProcess("/usr/bin/xmllint", {"--valid", "--noout", "--path", shell.folder.Path(), path}, "", output);
        EXPECT_TRUE(r.exited && r.exitCode == 0) << output;
        XcfCodec codec;
        ASSERT_GE(codec.InitXCFFile(path.c_str(), shell.folder.Path().c_str(), "READ"), 0);
        EXPECT_GE(codec.Read(), 0);
        codec.CloseFile();
        ASSERT_TRUE(codec.GetXCF());
        ASSERT_EQ(codec.GetXCF()->GetChain(0)->GetDeviceCount(), 3);
    }

    std::string ProjectFolder()
    {
        const std::string folder = shell.folder.File("project");
        fs::create_directories(folder);
        fs::copy_file(kSource + "/examples/u3.jed", folder + "/u3.jed", fs::copy_options::skip_existing);
        return folder;
    }
};

TEST_F(ChainWindowStory, NewInsSelectThreeDevicesSaveAsAndDownloadThenVerifyU3)
{
    const std::string folder = ProjectFolder();
    tarkon::CChildFrame* child = frame->OpenChainWindow("");
    ASSERT_TRUE(child);
    auto* w = child->findChild<chainwindows::ChainListWindow*>();
    ASSERT_TRUE(w);
    AddByKeys(w, "SimBoundary", "sb24", "24-SIM24", "Bypass", "");
    AddByKeys(w, "SimBoundary", "sb16", "SIM16", "Bypass", "");
    AddByKeys(w, "SimFuse", "sf256", "SIM8", "", folder + "/u3.jed");
    ASSERT_EQ(w->Model()->rowCount(), 3);
    EXPECT_EQ(w->Model()->Text(0, "Device List"), "sb24");
    EXPECT_EQ(w->Model()->Text(1, "Operation"), "Bypass");
    EXPECT_EQ(w->Model()->Text(2, "Operation"), "Erase,Program,Verify");

    const std::string saved = folder + "/story.xcf";
    AnswerFileDialog(saved);
    w->OnCommand(57604);
    ASSERT_TRUE(fs::exists(saved)) << Pane(w);
    CheckSavedChain(saved);

    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
    EXPECT_EQ(U3Rows(), programtest::RowsOfJedec(kSource + "/examples/u3.jed"));

    // Space on U3: the same device again, now to verify what it holds.
    w->Grid()->selectRow(2);
    bool edited = false;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        EXPECT_EQ(d.Model().m_strDeviceName, "sf256");
        TypeIn(d, "operation", "Verify Only");
        QTest::keyClick(&d, Qt::Key_Return);
        edited = !d.isVisible();
    });
    Press(w, Qt::Key_Space);
    ASSERT_TRUE(edited);
    EXPECT_EQ(w->Model()->Text(2, "Operation"), "Verify Only");
    PressCtrl(w, Qt::Key_S);
    EXPECT_NE(shelltest::ReadText(saved).find("<Operation>Verify Only</Operation>"), std::string::npos);
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
}

// The I2C example's part on a USB cable's I2C bus. Each operation is
// chosen in Device Information (Space on the row), which shows the part's
// I2C access mode and offers its I2C operations; after OK the download
// leaves the part holding what the operation's name says, and a verify of
// rows it no longer holds fails.
TEST_F(ChainWindowStory, TheI2cPartsOperationsChosenInDeviceInformationDownloadOverTheUsbCable)
{
    const std::string folder = ProjectFolder();
    fs::copy_file(kSource + "/examples/embedded/flash256.jed", folder + "/flash256.jed");
    const std::string path = folder + "/i2c.xcf";
    fs::copy_file(kSource + "/examples/embedded/i2c.xcf", path);
    std::string error;
    const std::shared_ptr<sim::SimBoard> i2cBoard = sim::SimBoard::Load(kSource + "/sim/boards/i2c.json", error);
    ASSERT_TRUE(i2cBoard && i2cBoard->I2cFlash()) << error;
    platform::ftdi::SetBackend(std::make_shared<sim::SimFtdiBus>(i2cBoard));
    const auto unplug = qScopeGuard([] {
        fnDisableUSBSupport();
        platform::ftdi::CloseAll();
        platform::ftdi::SetBackend(nullptr);
    });
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "USB2");
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyPort, "FTUSB-0");
    BoxAnswer ok(QMessageBox::Ok);
    const auto rows = [&] {
        std::vector<std::string> r;
        for (const sim::Bits& b : i2cBoard->I2cFlash()->Part().Rows())
            r.push_back(sim::BitsToHex(b));
        return r;
    };
    // The design's rows as the part holds them: the file's last row at address 0.
    const std::vector<std::string> design = {"B9C098B1", "673D6AF6", "AEF33069", "78262698",
                                             "DF4B3E11", "A0321609", "050186A9", "A7A0CD1D"};
    const std::vector<std::string> erased(8, "FFFFFFFF");
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    struct Step {
        const char* operation;
        const char* status;
        const std::vector<std::string>* left;
    };
    // The first step takes the example's own operation with OK alone.
    for (const Step& step :
         {Step{"I2C Erase,Program,Verify", "PASS", &design}, Step{"I2C Verify Only", "PASS", &design},
          Step{"I2C Erase Only", "PASS", &erased}, Step{"I2C Verify Only", "FAIL", &erased}}) {
        SCOPED_TRACE(step.operation);
        w->Grid()->selectRow(0);
        bool edited = false;
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            auto* access = d.findChild<QComboBox*>(QStringLiteral("accessMode"));
            ASSERT_TRUE(access);
            EXPECT_TRUE(access->isVisible());
            EXPECT_EQ(access->currentText().toStdString(), "I2C Interface Programming");
            EXPECT_EQ(Items(d.findChild<QComboBox*>(QStringLiteral("operation"))),
                      (QStringList{"I2C Erase,Program,Verify", "I2C Erase Only", "I2C Verify Only"}));
            if (std::string(step.operation) != "I2C Erase,Program,Verify")
                shellqt::ChooseByKeys(d, "operation", step.operation);
            QTest::keyClick(&d, Qt::Key_Return);
            edited = !d.isVisible();
        });
        Press(w, Qt::Key_Space);
        ASSERT_TRUE(edited);
        EXPECT_EQ(w->Model()->Text(0, "Operation"), step.operation);
        EXPECT_EQ(std::string(w->View().m_pProject->GetChain(0)->GetDevice(0)->GetDeviceOption()->GetAccessMode()),
                  "I2C Interface Programming");
        ASSERT_TRUE(Download(w)) << Pane(w);
        EXPECT_EQ(w->Model()->Text(0, "Status"), step.status) << Pane(w);
        EXPECT_EQ(rows(), *step.left);
        // A failed verify stops before the part leaves programming mode.
        EXPECT_EQ(i2cBoard->I2cFlash()->Part().ProgrammingMode(), std::string(step.status) == "FAIL");
    }
    PressCtrl(w, Qt::Key_S);
    const std::string saved = shelltest::ReadText(path);
    EXPECT_NE(saved.find("<AccessMode>I2C Interface Programming</AccessMode>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Operation>I2C Verify Only</Operation>"), std::string::npos) << saved;
    EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
}

// A part reached only through its slave port, added by Insert and Select:
// Device Information starts it in that port's mode with the port's
// operations, and the saved chain keeps the mode.
TEST_F(ChainWindowStory, APartOfASlavePortFamilySelectedStartsInThePortsModeWithItsOperations)
{
    struct Port {
        const char* family;
        const char* device;
        const char* package;
        const char* mode;
        QStringList operations;
    };
    const Port ports[] = {
        {"EmbSimI2c", "si256", "SIM8", "I2C Interface Programming",
         {"I2C Erase,Program,Verify", "I2C Erase Only", "I2C Verify Only"}},
        {"EmbSimSspi", "ss256", "SIM8", "Slave SPI Interface Programming",
         {"Slave SPI Erase,Program,Verify", "Slave SPI Erase Only", "Slave SPI Verify Only"}},
        {"Tavrin2_ENG", "tj256", "SIM8", "Slave SPI Interface Programming",
         {"Slave SPI Erase,Program,Verify", "Slave SPI Erase Only", "Slave SPI Verify Only",
          "Slave SPI Program Flash Protect Key Only"}},
    };
    const std::string folder = ProjectFolder();
    for (const Port& port : ports) {
        SCOPED_TRACE(port.family);
        tarkon::CChildFrame* child = frame->OpenChainWindow("");
        ASSERT_TRUE(child);
        auto* w = child->findChild<chainwindows::ChainListWindow*>();
        ASSERT_TRUE(w);
        bool done = false;
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            InNextDialog<dialogwindows::CSelectDeviceDlg>([&](dialogwindows::CSelectDeviceDlg& s) {
                TypeIn(s, "family", port.family);
                TypeIn(s, "device", port.device);
                TypeIn(s, "package", port.package);
                QTest::keyClick(&s, Qt::Key_Return);
            });
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
            auto* access = d.findChild<QComboBox*>(QStringLiteral("accessMode"));
            ASSERT_TRUE(access);
            EXPECT_TRUE(access->isVisible());
            EXPECT_EQ(access->currentText().toStdString(), port.mode);
            EXPECT_EQ(Items(d.findChild<QComboBox*>(QStringLiteral("operation"))), port.operations);
            TypeIn(d, "dataFile", kSource + "/examples/embedded/flash256.jed");
            QTest::keyClick(&d, Qt::Key_Return);
            EXPECT_FALSE(d.isVisible());
            done = true;
        });
        Press(w, Qt::Key_Insert);
        ASSERT_TRUE(done);
        ASSERT_EQ(w->Model()->rowCount(), 1);
        EXPECT_EQ(w->Model()->Text(0, "Operation"), port.operations.front().toStdString());
        const std::string saved = folder + "/" + port.device + ".xcf";
        AnswerFileDialog(saved);
        w->OnCommand(57604);
        EXPECT_NE(shelltest::ReadText(saved).find(std::string("<AccessMode>") + port.mode + "</AccessMode>"),
                  std::string::npos)
            << shelltest::ReadText(saved);
    }
}

// The slave SPI example's part, its operation kept by OK in Device
// Information: the download through the cable's slave SPI lines programs it.
TEST_F(ChainWindowStory, TheSlaveSpiPartKeepsItsModeThroughDeviceInformationAndDownloads)
{
    const std::string folder = ProjectFolder();
    fs::copy_file(kSource + "/examples/embedded/flash256.jed", folder + "/flash256.jed");
    const std::string path = folder + "/sspi.xcf";
    fs::copy_file(kSource + "/examples/embedded/sspi.xcf", path);
    std::string error;
    board = sim::SimBoard::Load(kSource + "/sim/boards/sspi.json", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    bool edited = false;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        auto* access = d.findChild<QComboBox*>(QStringLiteral("accessMode"));
        ASSERT_TRUE(access);
        EXPECT_EQ(access->currentText().toStdString(), "Slave SPI Interface Programming");
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("operation"))->currentText().toStdString(),
                  "Slave SPI Erase,Program,Verify");
        QTest::keyClick(&d, Qt::Key_Return);
        edited = !d.isVisible();
    });
    Press(w, Qt::Key_Space);
    ASSERT_TRUE(edited);
    EXPECT_EQ(std::string(w->View().m_pProject->GetChain(0)->GetDevice(0)->GetDeviceOption()->GetAccessMode()),
              "Slave SPI Interface Programming");
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(0, "Status"), "PASS") << Pane(w);
    const auto* part = dynamic_cast<const sim::SimSlaveSpiPart*>(board->Responder());
    ASSERT_TRUE(part);
    std::vector<std::string> rows;
    for (const sim::Bits& b : part->Rows())
        rows.push_back(sim::BitsToHex(b));
    EXPECT_EQ(rows, (std::vector<std::string>{"B9C098B1", "673D6AF6", "AEF33069", "78262698", "DF4B3E11",
                                              "A0321609", "050186A9", "A7A0CD1D"}));
}

// A new part's name typed over with another port's part: the mode and the
// operations follow the part named last, and OK keeps them.
TEST_F(ChainWindowStory, ANameTypedOverWithAnotherPortsPartTakesThatPortsModeAndOperations)
{
    struct Retype {
        const char* first;
        const char* second;
        const char* mode;
        QStringList operations;
    };
    const Retype cases[] = {
        {"si256", "ss256", "Slave SPI Interface Programming",
         {"Slave SPI Erase,Program,Verify", "Slave SPI Erase Only", "Slave SPI Verify Only"}},
        {"ss256", "si256", "I2C Interface Programming",
         {"I2C Erase,Program,Verify", "I2C Erase Only", "I2C Verify Only"}},
    };
    for (const Retype& c : cases) {
        SCOPED_TRACE(c.second);
        chainwindows::ChainListWindow* w = Open("");
        ASSERT_TRUE(w);
        bool done = false;
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            TypeIn(d, "deviceName", c.first);
            TypeIn(d, "deviceName", c.second);
            auto* access = d.findChild<QComboBox*>(QStringLiteral("accessMode"));
            ASSERT_TRUE(access);
            EXPECT_EQ(access->currentText().toStdString(), c.mode);
            EXPECT_EQ(Items(d.findChild<QComboBox*>(QStringLiteral("operation"))), c.operations);
            TypeIn(d, "dataFile", kSource + "/examples/embedded/flash256.jed");
            QTest::keyClick(&d, Qt::Key_Return);
            done = !d.isVisible();
        });
        Press(w, Qt::Key_Insert);
        ASSERT_TRUE(done);
        const XcfChainDev* device = w->View().m_pProject->GetChain(0)->GetDevice(0);
        EXPECT_STREQ(device->GetName(), c.second);
        EXPECT_STREQ(device->GetDeviceOption()->GetAccessMode(), c.mode);
        EXPECT_EQ(w->Model()->Text(0, "Operation"), c.operations.front().toStdString());
    }
}

// The key-holding slave SPI part saved with its protect key operation: its
// "Protection Key..." button stays when the user picks the port's entry of
// the Device Access Options again, and Cancel keeps the saved key.
TEST_F(ChainWindowStory, TheSlaveSpiKeyOperationKeepsItsProtectionKeyButtonWhenThePortIsPicked)
{
    const std::string folder = ProjectFolder();
    std::string text = shelltest::ReadText(kSource + "/examples/embedded/sspi.xcf");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"EmbSimSspi", "Tavrin2_ENG"},
                                   {"ss256", "tj256"},
                                   {"0x1A4C0EFB", "0x1A4D0EFB"},
                                   {"SS256-SIM8", "TJ256-SIM8"},
                                   {"Slave SPI Erase,Program,Verify", "Slave SPI Program Flash Protect Key Only"},
                                   {"</AccessMode>", "</AccessMode>\r\n\t\t\t\t<SECUREMode>\r\n\t\t\t\t\t<ProtectKey>"
                                                     "F7B3D591E6A2C480</ProtectKey>\r\n\t\t\t\t</SECUREMode>"}}) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    const std::string path = folder + "/tj.xcf";
    shelltest::WriteText(path, text);
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    bool checked = false;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        auto* button = d.findChild<QPushButton*>(QStringLiteral("options"));
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->text(), QStringLiteral("Protection Key..."));
        shellqt::ChooseByKeys(d, "accessMode", "Slave SPI Interface Programming");
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("operation"))->currentText(),
                  QStringLiteral("Slave SPI Program Flash Protect Key Only"));
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->text(), QStringLiteral("Protection Key..."));
        QTest::keyClick(&d, Qt::Key_Escape);
        checked = !d.isVisible();
    });
    Press(w, Qt::Key_Space);
    ASSERT_TRUE(checked);
    const SecurityOption* security =
        w->View().m_pProject->GetChain(0)->GetDevice(0)->GetDeviceOption()->GetSecurityOption();
    ASSERT_TRUE(security);
    EXPECT_STREQ(security->GetProtectKey(), "F7B3D591E6A2C480");
}

// Import File (Ctrl+R) of a legacy chain description: a new window holds it
// unsaved under the file's name; Save asks for an XCF name, and the chain
// programs the board.
TEST_F(ChainWindowStory, ImportFileOpensALegacyChainUnsavedAndSaveAsksForAnXcfName)
{
    const std::string folder = ProjectFolder();
    const std::string dld = folder + "/chain.dld";
    shelltest::WriteText(dld, "// the example board\r\nJTAG  JNOP    6\r\nJTAG  JNOP    8\r\nsf256  JPV    u3.jed\r\n");
    tarkon::CChildFrame* empty = frame->OpenChainWindow("");
    ASSERT_TRUE(empty);
    chainwindows::ChainListWindow* first = empty->findChild<chainwindows::ChainListWindow*>();
    ASSERT_TRUE(first);
    AnswerFileDialog(dld);
    PressCtrl(first, Qt::Key_R);
    tarkon::CChildFrame* child = frame->ActiveChainWindow();
    ASSERT_TRUE(child && child != empty);
    chainwindows::ChainListWindow* w = child->findChild<chainwindows::ChainListWindow*>();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Model()->rowCount(), 3) << Pane(w);
    EXPECT_EQ(w->Model()->Text(0, "Device List"), "JTAG-NOP");
    EXPECT_EQ(w->Model()->Text(1, "FileName/IR-Length"), "8");
    EXPECT_EQ(w->Model()->Text(2, "Operation"), "Erase,Program,Verify");
    EXPECT_EQ(widgets::FromQt(child->windowTitle()), dld + "*");

    const std::string saved = folder + "/imported";
    AnswerFileDialog(saved);
    PressCtrl(w, Qt::Key_S);
    ASSERT_TRUE(fs::exists(saved + ".xcf")) << Pane(w);
    CheckSavedChain(saved + ".xcf");
    EXPECT_NE(shelltest::ReadText(saved + ".xcf").find("<File>u3.jed</File>"), std::string::npos);
    EXPECT_EQ(widgets::FromQt(child->windowTitle()), saved + ".xcf");

    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
    EXPECT_EQ(U3Rows(), programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
}

// The default chain of the first window, an imported legacy chain and a
// chain saved under a new name each come first in the File menu's list.
TEST_F(ChainWindowStory, DefaultImportedAndSavedChainsJoinTheRecentFiles)
{
    const auto recent = [this] {
        std::vector<std::string> items;
        for (int i = 0; i < tarkon::cmd::kRecentFileCount; ++i) {
            const QAction* a = frame->Actions().Find(tarkon::cmd::kRecentFile + static_cast<std::uint32_t>(i));
            if (a && a->isVisible() && a->isEnabled())
                items.push_back(widgets::FromQt(a->text()));
        }
        return items;
    };
    const std::string chain = ExampleCopy();
    tarkon::WriteSetting(shell.context, "TARKONSYS GUI", "Default XCF", chain);
    // As start-up opens the first window.
    tarkon::CChildFrame* first = frame->OpenChainWindow(chain);
    ASSERT_TRUE(first);
    auto* w = first->findChild<chainwindows::ChainListWindow*>();
    ASSERT_TRUE(w);
    ASSERT_TRUE(WaitFor([&] { return w->Model()->rowCount() == 3; })) << Pane(w);
    EXPECT_EQ(recent(), std::vector<std::string>{"&1 " + chain});

    const std::string dld = ProjectFolder() + "/Board.dld";
    shelltest::WriteText(dld, "// legacy board\nJTAG\tJNOP\t8(0)101)\n");
    AnswerFileDialog(dld);
    PressCtrl(w, Qt::Key_R);
    ASSERT_TRUE(WaitFor([&] { return frame->Client()->subWindowList().size() == 2; }));
    auto* imported = frame->ActiveChainWindow()->findChild<chainwindows::ChainListWindow*>();
    ASSERT_TRUE(imported);
    ASSERT_TRUE(WaitFor([&] { return imported->Model()->rowCount() == 1; })) << Pane(imported);
    EXPECT_EQ(recent(), (std::vector<std::string>{"&1 " + dld, "&2 " + chain}));

    const std::string saved = ProjectFolder() + "/board.xcf";
    AnswerFileDialog(saved);
    imported->OnCommand(tarkon::cmd::kSaveAs);
    ASSERT_TRUE(fs::exists(saved)) << Pane(imported);
    EXPECT_EQ(recent(), (std::vector<std::string>{"&1 " + saved, "&2 " + dld, "&3 " + chain}));
}

// An Import File that fails says so in one box only: the window it opened
// goes, and neither the log nor the other window's pane hear of it.
TEST_F(ChainWindowStory, AFailedImportClosesItsWindowAndOnlyItsBoxSpeaks)
{
    const std::string dld = ProjectFolder() + "/bad.dld";
    shelltest::WriteText(dld, "no such part here\r\nnor here\r\n");
    chainwindows::ChainListWindow* first = Open(ExampleCopy());
    ASSERT_TRUE(first);
    tarkon::CChildFrame* firstFrame = FrameOf(first);
    const std::string paneBefore = Pane(first);
    const std::string logBefore = shell.Log();
    BoxAnswer ok(QMessageBox::Ok);
    AnswerFileDialog(dld);
    PressCtrl(first, Qt::Key_R);
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return frame->Client()->subWindowList().size() == 1;
    })) << "the empty window stays open";
    EXPECT_FALSE(frame->Client()->subWindowList().front()->windowTitle().contains(QStringLiteral("bad.dld")));
    EXPECT_EQ(frame->ActiveChainWindow(), firstFrame);
    ASSERT_FALSE(ok.texts.empty());
    EXPECT_EQ(ok.texts.back().rfind("Import file: ", 0), 0u) << ok.texts.back();
    EXPECT_NE(ok.texts.back().find("cannot be found or contains an invalid device"), std::string::npos);
    EXPECT_EQ(Pane(first).find("cannot be found or contains an invalid device"), std::string::npos) << Pane(first);
    EXPECT_EQ(shell.Log().find("cannot be found or contains an invalid device", logBefore.size()), std::string::npos)
        << shell.Log();
    EXPECT_TRUE(program->State().g_strPendingFile.empty());
    EXPECT_EQ(first->Model()->rowCount(), 3);
}

// On-line Assistance (Ctrl+Y) packs the chain the window holds: after a
// Save As that is the new file, not the one the window was opened on.
TEST_F(ChainWindowStory, OnLineAssistanceAttachesTheChainUnderItsSavedName)
{
    const std::string opened = ExampleCopy();
    chainwindows::ChainListWindow* w = Open(opened);
    ASSERT_TRUE(w);
    const std::string saved = ProjectFolder() + "/renamed.xcf";
    AnswerFileDialog(saved);
    w->OnCommand(57604);
    ASSERT_TRUE(fs::exists(saved)) << Pane(w);
    std::string attached;
    InNextDialog<tarkon::COnLineAssistanceDlg>([&](tarkon::COnLineAssistanceDlg& d) {
        attached = widgets::FromQt(d.findChild<QLineEdit*>(QStringLiteral("Files"))->text());
        d.reject();
    });
    frame->OnCommand(tarkon::cmd::kSupportRequest);
    EXPECT_EQ(attached.rfind(saved + ";", 0), 0u) << attached;
    EXPECT_EQ(attached.find(opened), std::string::npos) << attached;
}

// Edit in Device Information opens the I/O Vector Editor on the device's
// BSDL file; its Apply becomes the device's custom vector.
TEST_F(ChainWindowStory, EditOpensTheIoVectorEditorWhoseApplyBecomesTheCustomVector)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    bool applied = false;
    std::string vector;
    int length = -1;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        TypeIn(d, "package", "24-SIM");
        TypeIn(d, "ioState", "Custom");
        TypeIn(d, "bsdlFile", kSource + "/examples/sb24.bsm");
        InNextDialog<CIOVectorEditorDlg>([&](CIOVectorEditorDlg& e) {
            e.accept();
            applied = !e.isVisible();
            length = e.Model().m_nBitLength;
        });
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("editIOVector")), Qt::LeftButton);
        vector = d.Model().m_strIOVector;
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Space);
    EXPECT_TRUE(applied);
    EXPECT_EQ(length, 24);
    // 24 cells: "0x" and six hexadecimal digits.
    EXPECT_EQ(vector.size(), 8u) << vector;
    EXPECT_EQ(vector.rfind("0x", 0), 0u) << vector;
}

// The generic devices whose instruction length comes from their file: U2 of
// the SVF example edited and OK'd unchanged, a JTAG-SVF device added with
// its file browsed, then the same U2 made a JTAG-STAPL device; each chain
// plays on the board.
TEST_F(ChainWindowStory, SvfAndStaplDevicesAreEditedAndAddedByKeysAndPlayed)
{
    const std::string folder = ProjectFolder();
    fs::copy_file(kSource + "/examples/jtag_svf.xcf", folder + "/jtag_svf.xcf");
    const std::string svf = folder + "/u2_usercode.svf";
    fs::copy_file(kSource + "/examples/u2_usercode.svf", svf);
    const std::string stapl = folder + "/u2_usercode.stp";
    shelltest::WriteText(stapl, "ACTION CHECK \"Read U2's USERCODE\" = P;\nPROCEDURE P;\nBOOLEAN R;\n"
                                "IRSCAN 8, #00000011;\nDRSCAN 32, $00000000, COMPARE $CAFE0001, $FFFFFFFF, R;\n"
                                "IF (!R) THEN EXIT 6;\nEXIT 0;\nENDPROC;\n");
    BoxAnswer ok(QMessageBox::Ok);

    chainwindows::ChainListWindow* example = Open(folder + "/jtag_svf.xcf");
    ASSERT_TRUE(example);
    example->Grid()->selectRow(1);
    bool closed = false;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        EXPECT_EQ(d.Model().m_strDeviceName, "JTAG-SVF");
        // The length its file gives, which the chain keeps none of.
        auto* irLength = d.findChild<QSpinBox*>(QStringLiteral("irLength"));
        EXPECT_EQ(irLength->value(), 8);
        EXPECT_FALSE(irLength->isEnabled());
        QTest::keyClick(&d, Qt::Key_Return);
        closed = !d.isVisible();
        if (!closed)
            QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(example, Qt::Key_Space);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
    // The name stays as the chain file gives it.
    EXPECT_STREQ(example->View().GetRowDevice(1)->GetFile(), "u2_usercode.svf");
    EXPECT_EQ(example->View().GetRowDevice(1)->GetByPass()->GetInstrLen(), 8);
    ASSERT_TRUE(Download(example)) << Pane(example);
    EXPECT_EQ(example->Model()->Text(1, "Status"), "PASS") << Pane(example);
    EXPECT_EQ(example->Model()->Text(2, "Status"), "PASS") << Pane(example);

    // Ins, Select..., the file browsed: the length the file gives is the one OK takes.
    tarkon::CChildFrame* child = frame->OpenChainWindow("");
    ASSERT_TRUE(child);
    auto* w = child->findChild<chainwindows::ChainListWindow*>();
    ASSERT_TRUE(w);
    AddByKeys(w, "SimBoundary", "sb24", "24-SIM24", "Bypass", "");
    const auto generic = [&](const std::string& device, const std::string& file, bool replace) {
        bool done = false;
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            InNextDialog<dialogwindows::CSelectDeviceDlg>([&](dialogwindows::CSelectDeviceDlg& s) {
                TypeIn(s, "family", "Generic JTAG Device");
                TypeIn(s, "device", device);
                QTest::keyClick(&s, Qt::Key_Return);
            });
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
            EXPECT_EQ(d.Model().m_strDeviceName, device);
            AnswerFileDialog(file);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("browseDataFile")), Qt::LeftButton);
            auto* irLength = d.findChild<QSpinBox*>(QStringLiteral("irLength"));
            ASSERT_NE(irLength, nullptr);
            EXPECT_EQ(irLength->value(), 8) << device;
            EXPECT_FALSE(irLength->isEnabled()) << device;
            QTest::keyClick(&d, Qt::Key_Return);
            done = !d.isVisible();
            if (!done)
                QTest::keyClick(&d, Qt::Key_Escape);
        });
        Press(w, replace ? Qt::Key_Space : Qt::Key_Insert);
        EXPECT_TRUE(done) << device;
    };
    generic("JTAG-SVF", svf, false);
    AddByKeys(w, "SimFuse", "sf256", "SIM8", "", folder + "/u3.jed");
    EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
    ASSERT_EQ(w->Model()->rowCount(), 3);
    EXPECT_EQ(w->Model()->Text(1, "Device List"), "JTAG-SVF");
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(1, "Status"), "PASS") << Pane(w);
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);

    w->Grid()->selectRow(1);
    generic("JTAG-STAPL", stapl, true);
    EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
    EXPECT_EQ(w->Model()->Text(1, "Device List"), "JTAG-STAPL");
    EXPECT_EQ(w->View().GetRowDevice(1)->GetByPass()->GetInstrLen(), 8);
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(1, "Status"), "PASS") << Pane(w);
    EXPECT_NE(Pane(w).find("Operation: Successful."), std::string::npos) << Pane(w);

    // Opened again, the STAPL device shows the length its file gives and
    // its actions, and OK takes it unchanged.
    w->Grid()->selectRow(1);
    bool again = false;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("irLength"))->value(), 8);
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("operation"))->currentText(),
                  QStringLiteral("CHECK \"READ U2'S USERCODE\""));
        QTest::keyClick(&d, Qt::Key_Return);
        again = !d.isVisible();
        if (!again)
            QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Space);
    EXPECT_TRUE(again);
    EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
    EXPECT_EQ(w->View().GetRowDevice(1)->GetByPass()->GetInstrLen(), 8);
}

// The capture example opened from another folder: U1's BSDL file, named
// beside the chain file, is the one OK reads for its Capture state, and the
// device keeps the name as the chain file gives it.
TEST_F(ChainWindowStory, TheBsdlFileOfACaptureIsFoundBesideTheChainFile)
{
    const std::string folder = ProjectFolder();
    for (const char* file : {"capture.xcf", "sb24.bsm"})
        fs::copy_file(kSource + "/examples/" + file, folder + "/" + file);
    BoxAnswer ok(QMessageBox::Ok);
    chainwindows::ChainListWindow* w = Open(folder + "/capture.xcf");
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    bool closed = false;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        EXPECT_EQ(d.Model().m_strIOState, "Capture");
        QTest::keyClick(&d, Qt::Key_Return);
        closed = !d.isVisible();
        if (!closed)
            QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Space);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
    const XcfDevOption* u1 = w->View().GetRowDevice(0)->GetDeviceOption();
    EXPECT_STREQ(u1->GetBSDLFile(), "sb24.bsm");
    // The boundary register of 24 cells that the file describes.
    EXPECT_EQ(u1->GetPreloadLength(), 24);
}

// The IEEE 1532 example opened from another folder: its JTAG-ISC device's
// BSDL file, named relative to the chain file, gives the boundary register
// of the "All 1's" state, and the device keeps the names as they stand.
TEST_F(ChainWindowStory, TheJtagIscFilesAreFoundBesideTheChainFile)
{
    const std::string folder = ProjectFolder();
    fs::create_directories(folder + "/examples");
    fs::create_directories(folder + "/sim/boards");
    fs::copy_file(kSource + "/examples/kestrad1532.xcf", folder + "/examples/kestrad1532.xcf");
    for (const char* file : {"cpld1532.bsd", "cpld1532_program.isc"})
        fs::copy_file(kSource + "/sim/boards/" + file, folder + "/sim/boards/" + file);
    BoxAnswer ok(QMessageBox::Ok);
    chainwindows::ChainListWindow* w = Open(folder + "/examples/kestrad1532.xcf");
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    bool closed = false;
    InNextDialog<dialogwindows::CJTAGISCDeviceInfoDlg>([&](dialogwindows::CJTAGISCDeviceInfoDlg& j) {
        TypeIn(j, "ioState", "All 1's");
        QTest::keyClick(&j, Qt::Key_Return);
        closed = !j.isVisible();
        if (!closed)
            QTest::keyClick(&j, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Space);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
    const XcfChainDev* u1 = w->View().GetRowDevice(0);
    EXPECT_STREQ(u1->GetBSDLFile(), "../sim/boards/cpld1532.bsd");
    EXPECT_STREQ(u1->GetISCDataFile(), "../sim/boards/cpld1532_program.isc");
    EXPECT_EQ(u1->GetDeviceOption()->GetPreloadLength(), 16);
    EXPECT_STREQ(u1->GetDeviceOption()->GetIOVector(), "0xFFFF");
}

// Each option launcher of Device Information by keys from the button its
// operation shows: the Kelmix options of a Dunor part without access modes
// (Tab from the operation, Space), the protection and security keys of a
// Dunor2 part in its keys access mode, the dialogs they open answered, and
// the user flash options of a part with embedded block RAM.
TEST_F(ChainWindowStory, EachOptionLauncherOpensByKeysFromItsButton)
{
    tarkon::CChildFrame* child = frame->OpenChainWindow("");
    ASSERT_TRUE(child);
    auto* w = child->findChild<chainwindows::ChainListWindow*>();
    ASSERT_TRUE(w);
    // Down in a list until it shows text.
    const auto choose = [](QComboBox* list, const QString& text) {
        list->setFocus();
        for (int i = 0; i < list->count() && list->currentText() != text; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentText(), text);
    };
    // The options button by keys: Tab from the operation, then Space.
    const auto launch = [](dialogwindows::CDeviceInfoDlg& d) {
        auto* button = d.findChild<QPushButton*>(QStringLiteral("options"));
        EXPECT_TRUE(button->isVisible());
        d.findChild<QComboBox*>(QStringLiteral("operation"))->setFocus();
        QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
        if (d.focusWidget() != button) // the access list stands between them
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(d.focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Space);
    };
    const auto kelmixSheet = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("BitstreamOptionsDlg") && top->isVisible())
                return top;
        return static_cast<QWidget*>(nullptr);
    };
    // The key dialogs a launch opens, each closed as its script says.
    std::vector<std::string> keyDialogs;
    const std::function<void(int)> answerKeys = [&](int more) {
        QTimer::singleShot(20, [&, more] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName().indexOf(QStringLiteral("KeyDlg")) < 0)
                return;
            keyDialogs.push_back(widgets::FromQt(modal->objectName()) + " " + widgets::FromQt(modal->windowTitle()));
            // An empty key is typed, twice, in its ASCII form.
            const QString key = modal->objectName() == QStringLiteral("EncryptionKeyDlg") ? QStringLiteral("sixteen chars ok")
                                                                                          : QStringLiteral("eight ch");
            for (auto* edit : modal->findChildren<QLineEdit*>())
                if (edit->echoMode() == QLineEdit::Password && edit->text().isEmpty())
                    QTest::keyClicks(edit, key);
            QPushButton* apply = modal->findChild<QPushButton*>(QStringLiteral("apply"));
            QTest::mouseClick(apply, Qt::LeftButton);
            if (more > 0)
                answerKeys(more - 1);
        });
    };

    bool kelmix = false;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        InNextDialog<dialogwindows::CSelectDeviceDlg>([&](dialogwindows::CSelectDeviceDlg& s) {
            TypeIn(s, "family", "BrenvokDunor");
            TypeIn(s, "device", "dn610");
            TypeIn(s, "package", "208-CABGA");
            QTest::keyClick(&s, Qt::Key_Return);
        });
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
        EXPECT_FALSE(d.findChild<QWidget*>(QStringLiteral("accessGroup"))->isVisible());
        // The operation opens the sheet at once; Done closes it.
        choose(d.findChild<QComboBox*>(QStringLiteral("operation")), QStringLiteral("FLASH Kelmix"));
        QWidget* sheet = kelmixSheet();
        ASSERT_TRUE(sheet);
        // Its banner: the page's title in Verdana 14 bold, the version in
        // the embossed caption.
        auto* banner = sheet->findChild<widgets::CFontStatic*>(QStringLiteral("caption"));
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->text(), QStringLiteral("Select GPIO Options"));
        EXPECT_EQ(banner->font().family(), QStringLiteral("Verdana"));
        EXPECT_EQ(banner->font().pixelSize(), 14);
        EXPECT_TRUE(banner->font().bold());
        EXPECT_EQ(banner->Caption(), "Tarkon Version 18.0.2");
        EXPECT_TRUE(banner->toolTip().isEmpty());
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("done")), Qt::LeftButton);
        EXPECT_FALSE(kelmixSheet());
        EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("options"))->text(), QStringLiteral("Kelmix Options..."));
        launch(d);
        kelmix = kelmixSheet() != nullptr;
        if (QWidget* again = kelmixSheet())
            QTest::mouseClick(again->findChild<QPushButton*>(QStringLiteral("done")), Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Insert);
    EXPECT_TRUE(kelmix);

    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        InNextDialog<dialogwindows::CSelectDeviceDlg>([&](dialogwindows::CSelectDeviceDlg& s) {
            TypeIn(s, "family", "BrenvokDunor2");
            TypeIn(s, "device", "dn256");
            TypeIn(s, "package", "SIM8");
            QTest::keyClick(&s, Qt::Key_Return);
        });
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
        choose(d.findChild<QComboBox*>(QStringLiteral("accessMode")),
               QStringLiteral("Advanced Security Keys Programming"));
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("operation"))->currentText(),
                  QStringLiteral("Security Program Encryption Key"));
        auto* button = d.findChild<QPushButton*>(QStringLiteral("options"));
        EXPECT_EQ(button->text(), QStringLiteral("Security Key..."));
        // The encryption key of a Dunor part wants its protection key first.
        answerKeys(1);
        launch(d);
        EXPECT_EQ(keyDialogs, (std::vector<std::string>{"FlashProtectKeyDlg Entering Flash Protection Key (ASCII Format)",
                                                        "EncryptionKeyDlg Entering Encryption Key (ASCII Format)"}));
        keyDialogs.clear();
        // The operation opens its key at once, the button again.
        answerKeys(0);
        choose(d.findChild<QComboBox*>(QStringLiteral("operation")),
               QStringLiteral("Security Program Flash Protect Key"));
        EXPECT_EQ(button->text(), QStringLiteral("Protection Key..."));
        answerKeys(0);
        launch(d);
        EXPECT_EQ(keyDialogs, (std::vector<std::string>{"FlashProtectKeyDlg Entering Flash Protection Key (ASCII Format)",
                                                        "FlashProtectKeyDlg Entering Flash Protection Key (ASCII Format)"}));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Insert);

    // The user flash options of a part with embedded block RAM, each time
    // closed with Cancel.
    int userFlash = 0;
    const std::function<void()> cancelUserFlash = [&] {
        QTimer::singleShot(20, [&] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                modal && modal->objectName() == QStringLiteral("UserFlashDlg")) {
                ++userFlash;
                modal->reject();
            }
        });
    };
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        InNextDialog<dialogwindows::CSelectDeviceDlg>([&](dialogwindows::CSelectDeviceDlg& s) {
            TypeIn(s, "family", "SimFuse");
            TypeIn(s, "device", "se1k");
            TypeIn(s, "package", "SIM8");
            QTest::keyClick(&s, Qt::Key_Return);
        });
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
        cancelUserFlash();
        choose(d.findChild<QComboBox*>(QStringLiteral("operation")), QStringLiteral("XFLASH Program USF from PROM file"));
        EXPECT_EQ(userFlash, 1);
        EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("options"))->text(), QStringLiteral("User FLASH Options..."));
        cancelUserFlash();
        launch(d);
        EXPECT_EQ(userFlash, 2);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Insert);
}

// A dialog's button clicked by its name.
void Click(QWidget& dialog, const char* name)
{
    auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The next file dialog takes path as typed; the password dialog after it
// takes password (twice when it asks twice) and OK.
void AnswerKeyFile(const std::string& path, const std::string& password)
{
    InNextDialog<QFileDialog>([path, password](QFileDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(widgets::PathToQt(path));
        InNextDialog<CKeyFilePasswordDlg>([password](CKeyFilePasswordDlg& p) {
            TypeIn(p, "password", password);
            if (p.findChild<QLineEdit*>(QStringLiteral("passwordAgain"))->isVisible())
                TypeIn(p, "passwordAgain", password);
            QTest::keyClick(&p, Qt::Key_Return);
        });
        static_cast<QDialog&>(d).accept();
    });
}

// A Dunor part's key saved from Device Information: the file holds the
// key's last round key (FIPS-197, A.1), as OpenSSL finds under both layers.
// Loading it refuses a wrong password in a box, and the device is given the
// round key and the file.
TEST_F(ChainWindowStory, ADunorKeyFileHoldsTheLastRoundKeyAndGivesItToTheDevice)
{
    const std::string key = "2B7E151628AED2A6ABF7158809CF4F3C";
    const std::string lastRound = "D014F9A8C9EE2589E13F0CC8B6630CA6";
    const std::string file = shell.folder.File("dn256.bek");
    tarkon::CChildFrame* child = frame->OpenChainWindow("");
    ASSERT_TRUE(child);
    chainwindows::ChainListWindow* w = child->findChild<chainwindows::ChainListWindow*>();
    BoxAnswer ok(QMessageBox::Ok);
    // A Dunor part's key operation asks for its flash protection key first
    // (typed once, kept when it is asked again); the encryption key follows.
    const auto keyDialog = [&](std::function<void(CEncryptionKeyDlg&)> act) {
        InNextDialog<CFlashProtectKeyDlg>([act](CFlashProtectKeyDlg& p) {
            InNextDialog<CEncryptionKeyDlg>([act](CEncryptionKeyDlg& k) {
                act(k);
                if (k.isVisible())
                    QTest::keyClick(&k, Qt::Key_Escape);
            });
            shellqt::ChooseByKeys(p, "format", "Hexadecimal");
            TypeIn(p, "key", "0123456789ABCDEF");
            TypeIn(p, "keyAgain", "0123456789ABCDEF");
            Click(p, "apply");
            if (p.isVisible())
                QTest::keyClick(&p, Qt::Key_Escape);
        });
    };
    bool added = false;
    std::string saved, refusal, shown;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        InNextDialog<dialogwindows::CSelectDeviceDlg>([&](dialogwindows::CSelectDeviceDlg& s) {
            TypeIn(s, "family", "BrenvokDunor2");
            TypeIn(s, "device", "dn256");
            TypeIn(s, "package", "SIM8");
            QTest::keyClick(&s, Qt::Key_Return);
        });
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
        // Choosing the key's operation opens the key dialog.
        keyDialog([&](CEncryptionKeyDlg& k) {
            // A Dunor part always programs its key lock.
            EXPECT_FALSE(k.findChild<QCheckBox*>(QStringLiteral("keyLock"))->isEnabled());
            shellqt::ChooseByKeys(k, "format", "Hexadecimal");
            TypeIn(k, "key", key);
            TypeIn(k, "keyAgain", key);
            AnswerKeyFile(file, "pw");
            Click(k, "saveToFile");
            saved = ok.texts.empty() ? "" : ok.texts.back();
            // Typed over, the key is no longer the file's; a wrong password
            // is refused in a box and leaves the typed key.
            TypeIn(k, "key", "ABC");
            AnswerKeyFile(file, "wrong");
            Click(k, "loadFromFile");
            refusal = ok.texts.empty() ? "" : ok.texts.back();
            shown = widgets::FromQt(k.findChild<QLineEdit*>(QStringLiteral("key"))->text());
            AnswerKeyFile(file, "pw");
            Click(k, "loadFromFile");
            k.findChild<QCheckBox*>(QStringLiteral("hideKey"))->setChecked(false);
            EXPECT_EQ(widgets::FromQt(k.findChild<QLineEdit*>(QStringLiteral("key"))->text()), key);
            Click(k, "apply");
        });
        shellqt::ChooseByKeys(d, "accessMode", "Advanced Security Keys Programming");
        // The mode shows its first operation, the key's; choosing it in the
        // list opens the key dialog.
        shellqt::ChooseByKeys(d, "operation", "Security Program Encryption Key");
        QTest::keyClick(&d, Qt::Key_Return);
        added = !d.isVisible();
        if (!added)
            QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Insert);
    ASSERT_TRUE(added) << (ok.texts.empty() ? "" : ok.texts.back());
    EXPECT_NE(saved.find("Encryption key saved to file " + file + ": Successful."), std::string::npos) << saved;
    EXPECT_NE(refusal.find("File " + file + ": The Password does not match."), std::string::npos) << refusal;
    EXPECT_EQ(shown, "ABC");

    const shelltest::OpenedKeyFile opened = shelltest::OpenKeyFileWithOpenssl(file, "pw", shell.folder.Path());
    if (opened.skipped)
        GTEST_SKIP() << opened.error;
    ASSERT_EQ(opened.plain.size(), 64u) << opened.error;
    EXPECT_EQ(shelltest::HexOf(opened.plain.data(), 16), opened.checkBlock);
    EXPECT_EQ(shelltest::HexOf(opened.plain.data() + 16, 16), key);
    EXPECT_EQ(opened.plain[32], 0x41);
    EXPECT_EQ(shelltest::HexOf(opened.plain.data() + 48, 16), lastRound);
    const std::string part = "Part: DN-256";
    EXPECT_NE(std::search(opened.header.begin(), opened.header.end(), part.begin(), part.end()), opened.header.end());

    const SecurityOption* option = w->View().GetRowDevice(0)->GetDeviceOption()->GetSecurityOption();
    ASSERT_NE(option, nullptr);
    EXPECT_STREQ(option->GetSecurityKey(), tarkon::StoredKeyForm(lastRound, 16, false).c_str());
    EXPECT_EQ(option->GetSecurityKeyVersion(), 1);
    EXPECT_STREQ(option->GetBEKFileName(), file.c_str());
    EXPECT_STREQ(option->GetBEKFilePassword(), "pw");
}

// The SPI flash set-up dialogs open from the examples' FPGAs by keys: Space,
// then SPI Flash Options... with the flash the chain file names; the FPGA
// that programs its flash itself opens the dual-image form from its access
// list. A flash typed into the SPI Serial Flash Device dialog fills its boxes
// from the database, and OK takes it.
TEST_F(ChainWindowStory, TheSpiFlashSetupDialogsOpenFromTheExamplesByKeys)
{
    struct Case {
        const char* example;
        const char* access; // chosen in the access list; none: SPI Flash Options...
        const char* dialog;
        const char* flash;
    };
    for (const Case& c : {Case{"spi_fpga.xcf", nullptr, "SimpleFPGALoader_Flash", "simspi8"},
                          Case{"spi_setup.xcf", nullptr, "Rovik2FlashDeviceInfoDlg", "simspi2"},
                          Case{"spi_setup.xcf", "Dual Boot SPI Flash Programming", "Rovik2DualFlashDeviceInfoDlg",
                               "simspi2"}}) {
        SCOPED_TRACE(std::string(c.example) + " " + c.dialog);
        chainwindows::ChainListWindow* w = Open(kSource + "/examples/" + c.example);
        ASSERT_TRUE(w);
        w->Grid()->selectRow(0);
        const bool simple = std::string(c.dialog) == "SimpleFPGALoader_Flash";
        std::string shown, caption, flash, vendor, size;
        bool taken = false;
        BoxAnswer ok(QMessageBox::Ok);
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            InNextDialog<QDialog>([&](QDialog& f) {
                shown = widgets::FromQt(f.objectName());
                caption = widgets::FromQt(f.windowTitle());
                flash = widgets::FromQt(f.findChild<QLineEdit*>(QStringLiteral("flashName"))->text());
                if (!simple) {
                    QTest::keyClick(&f, Qt::Key_Escape);
                    return;
                }
                TypeIn(f, "flashName", "simspi2");
                vendor = widgets::FromQt(f.findChild<QLineEdit*>(QStringLiteral("vendor"))->text());
                size = widgets::FromQt(f.findChild<QLineEdit*>(QStringLiteral("deviceSize"))->text());
                QTest::keyClick(&f, Qt::Key_Return);
                taken = !f.isVisible() && f.result() == QDialog::Accepted;
            });
            if (c.access)
                shellqt::ChooseByKeys(d, "accessMode", c.access);
            else
                Click(d, "options");
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        Press(w, Qt::Key_Space);
        EXPECT_EQ(shown, c.dialog);
        EXPECT_EQ(caption, "SPI Serial Flash Device");
        EXPECT_EQ(flash, c.flash);
        if (!simple)
            continue;
        EXPECT_EQ(vendor, "Tarkon");
        EXPECT_EQ(size, "2");
        EXPECT_TRUE(taken) << (ok.texts.empty() ? "" : ok.texts.back());
    }
}

// An SPI MRAM chosen by Select... in SPI Flash Device Setup brings its own
// family's operations and turns "Erase Part on Programming Error" off; an
// SPI flash chosen after it gives back the FPGA's SPI operations and the
// box. OK hands the MRAM and its operations to Device Information, whose
// OK puts them into the row's flash.
TEST_F(ChainWindowStory, AnMramChosenInTheSpiFlashSetupBringsItsOwnOperationsIntoTheRow)
{
    fs::copy_file(kSource + "/examples/flash.mcs", shell.folder.File("flash.mcs"));
    fs::copy_file(kSource + "/examples/spi_setup.xcf", shell.folder.File("spi_setup.xcf"));
    chainwindows::ChainListWindow* w = Open(shell.folder.File("spi_setup.xcf"));
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    const auto items = [](QWidget& d) {
        std::vector<std::string> names;
        auto* box = d.findChild<QComboBox*>(QStringLiteral("operation"));
        for (int i = 0; box && i < box->count(); ++i)
            names.push_back(widgets::FromQt(box->itemText(i)));
        return names;
    };
    const std::vector<std::string> mram = {"SPI MRAM Erase,Program,Verify", "SPI MRAM Program,Verify",
                                           "SPI MRAM Verify Only",          "SPI MRAM Blank Check",
                                           "SPI MRAM Read and Save",        "SPI MRAM Bypass"};
    std::vector<std::string> withMram, withFlash, afterOk;
    bool eraseWithMram = true, eraseWithFlash = false, taken = false, closed = false;
    BoxAnswer ok(QMessageBox::Ok);
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        InNextDialog<dialogwindows::CRovik2FlashDeviceInfoDlg>([&](dialogwindows::CRovik2FlashDeviceInfoDlg& f) {
            const auto pick = [&f](const char* family, const char* device) {
                InNextDialog<dialogwindows::CSelectVendorDeviceDlg>([=](dialogwindows::CSelectVendorDeviceDlg& s) {
                    TypeIn(s, "family", family);
                    TypeIn(s, "vendor", "Tarkon");
                    TypeIn(s, "device", device);
                    TypeIn(s, "package", "SO8");
                    QTest::keyClick(&s, Qt::Key_Return);
                });
                QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
            };
            auto* erase = f.findChild<QCheckBox*>(QStringLiteral("eraseOnError"));
            pick("SPI Serial MRAM Beta", "simmram4");
            withMram = items(f);
            eraseWithMram = erase->isEnabled();
            pick("SimSPI Flash", "simspi2");
            withFlash = items(f);
            eraseWithFlash = erase->isEnabled();
            pick("SPI Serial MRAM Beta", "simmram4");
            TypeIn(f, "dataFile", shell.folder.File("flash.mcs"));
            QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("loadFromFile")), Qt::LeftButton);
            QTest::keyClick(&f, Qt::Key_Return);
            taken = !f.isVisible() && f.result() == QDialog::Accepted;
            if (!taken)
                f.reject();
        });
        Click(d, "options");
        afterOk = items(d);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        closed = !d.isVisible();
        if (!closed)
            QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Space);
    EXPECT_EQ(withMram, mram);
    EXPECT_FALSE(eraseWithMram);
    EXPECT_EQ(withFlash.front(), "SPI Flash Erase,Program,Verify");
    EXPECT_EQ(std::find(withFlash.begin(), withFlash.end(), mram.front()), withFlash.end());
    EXPECT_TRUE(eraseWithFlash);
    ASSERT_TRUE(taken) << (ok.texts.empty() ? "" : ok.texts.back());
    EXPECT_EQ(afterOk, mram);
    ASSERT_TRUE(closed) << (ok.texts.empty() ? "" : ok.texts.back());
    EXPECT_EQ(w->Model()->Text(0, "Operation"), "SPI MRAM Erase,Program,Verify");
    const XcfChainDev* u1 = w->View().GetRowDevice(0);
    ASSERT_TRUE(u1 && u1->GetFPGALoader() && u1->GetFPGALoader()->GetFlashDeviceInfo());
    const XcfFlashDevice* flash = u1->GetFPGALoader()->GetFlashDeviceInfo();
    EXPECT_STREQ(flash->GetName(), "simmram4");
    EXPECT_STREQ(flash->GetFamilyName(), "SPI Serial MRAM Beta");
    EXPECT_STREQ(flash->GetOperation(), "SPI MRAM Erase,Program,Verify");
}

// The FPGA that programs its SPI flash itself: an operation chosen in its
// SPI flash set-up, then OK of Device Information, reach the chain.
TEST_F(ChainWindowStory, TheSpiFlashSetupOfTheExampleEndsInTheChainByKeys)
{
    chainwindows::ChainListWindow* w = Open(kSource + "/examples/spi_setup.xcf");
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    bool closed = false, taken = false;
    BoxAnswer ok(QMessageBox::Ok);
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        InNextDialog<QDialog>([&](QDialog& f) {
            shellqt::ChooseByKeys(f, "operation", "SPI Flash Erase All");
            QTest::keyClick(&f, Qt::Key_Return);
            taken = !f.isVisible();
            if (!taken)
                QTest::keyClick(&f, Qt::Key_Escape);
        });
        Click(d, "options");
        QTest::keyClick(&d, Qt::Key_Return);
        closed = !d.isVisible();
        if (!closed)
            QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Space);
    EXPECT_TRUE(taken) << (ok.texts.empty() ? "" : ok.texts.back());
    EXPECT_TRUE(closed) << (ok.texts.empty() ? "" : ok.texts.back());
    const XcfChainDev* device = w->View().GetRowDevice(0);
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->GetOperation(), "SPI Flash Erase All");
    EXPECT_EQ(device->GetByPass()->GetInstrLen(), 8);
}

// A flash that powers up block-protected, chosen by Select... in the
// dual-image set-up, ticks "Secure SPI Flash Device after Programming";
// a blank check clears and disables it, a programming operation ticks it
// again. OK keeps the flag in the row's flash, Ctrl+S in the chain file,
// and the set-up opened on the saved chain shows it ticked.
TEST_F(ChainWindowStory, TheSecureFlagOfAProtectedFlashReachesTheSavedChainAndComesBack)
{
    fs::copy_file(kSource + "/examples/flash.mcs", shell.folder.File("flash.mcs"));
    const std::string path = shell.folder.File("spi_setup.xcf");
    fs::copy_file(kSource + "/examples/spi_setup.xcf", path);
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    struct Seen {
        bool enabled = false, checked = false;
    };
    Seen selected, blank, programming;
    bool taken = false, closed = false;
    BoxAnswer ok(QMessageBox::Ok);
    const auto seen = [](QDialog& f) {
        auto* secure = f.findChild<QCheckBox*>(QStringLiteral("secure"));
        return secure ? Seen{secure->isEnabled(), secure->isChecked()} : Seen{};
    };
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        InNextDialog<dialogwindows::CRovik2DualFlashDeviceInfoDlg>([&](dialogwindows::CRovik2DualFlashDeviceInfoDlg& f) {
            InNextDialog<dialogwindows::CSelectVendorDeviceDlg>([](dialogwindows::CSelectVendorDeviceDlg& s) {
                TypeIn(s, "family", "SimSPI Protected Flash");
                TypeIn(s, "vendor", "Tarkon");
                TypeIn(s, "device", "simspi4l");
                TypeIn(s, "package", "SO8");
                QTest::keyClick(&s, Qt::Key_Return);
            });
            QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
            selected = seen(f);
            shellqt::ChooseByKeys(f, "operation", "SPI Flash Blank Check");
            blank = seen(f);
            shellqt::ChooseByKeys(f, "operation", "SPI Flash Erase,Program,Verify");
            programming = seen(f);
            TypeIn(f, "dataFile", shell.folder.File("flash.mcs"));
            QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("loadFromFile")), Qt::LeftButton);
            QTest::keyClick(&f, Qt::Key_Return);
            taken = !f.isVisible() && f.result() == QDialog::Accepted;
            if (!taken)
                f.reject();
        });
        shellqt::ChooseByKeys(d, "accessMode", "Dual Boot SPI Flash Programming");
        QTest::keyClick(&d, Qt::Key_Return);
        closed = !d.isVisible();
        if (!closed)
            QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Space);
    const std::string said = ok.texts.empty() ? "" : ok.texts.back();
    EXPECT_TRUE(selected.enabled && selected.checked);
    EXPECT_FALSE(blank.enabled || blank.checked);
    EXPECT_TRUE(programming.enabled && programming.checked);
    ASSERT_TRUE(taken) << said;
    ASSERT_TRUE(closed) << said;
    const XcfChainDev* u1 = w->View().GetRowDevice(0);
    ASSERT_TRUE(u1 && u1->GetFPGALoader() && u1->GetFPGALoader()->GetFlashDeviceInfo());
    EXPECT_STREQ(u1->GetFPGALoader()->GetFlashDeviceInfo()->GetName(), "simspi4l");
    EXPECT_TRUE(u1->GetFPGALoader()->GetFlashDeviceInfo()->IsSecure());

    PressCtrl(w, Qt::Key_S);
    const std::string saved = shelltest::ReadText(path);
    const std::size_t flash = saved.find("<FlashDevice>");
    ASSERT_NE(flash, std::string::npos) << saved;
    EXPECT_NE(saved.find("<Secure value=\"TRUE\"/>", flash), std::string::npos) << saved;
    {
        BoxAnswer no(QMessageBox::No);
        frame->CloseAllChainWindows();
    }

    w = Open(path);
    ASSERT_TRUE(w);
    // The set-up ticks the box for this flash whatever was stored: the
    // chain read back must hold the flag itself.
    const XcfChainDev* back = w->View().GetRowDevice(0);
    ASSERT_TRUE(back && back->GetFPGALoader() && back->GetFPGALoader()->GetFlashDeviceInfo());
    EXPECT_TRUE(back->GetFPGALoader()->GetFlashDeviceInfo()->IsSecure());
    w->Grid()->selectRow(0);
    Seen reopened;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        InNextDialog<dialogwindows::CRovik2DualFlashDeviceInfoDlg>([&](dialogwindows::CRovik2DualFlashDeviceInfoDlg& f) {
            reopened = seen(f);
            QTest::keyClick(&f, Qt::Key_Escape);
        });
        Click(d, "options");
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Space);
    EXPECT_TRUE(reopened.enabled && reopened.checked);
}

// The Device Information dialog shows a device's name; OK takes it as the
// name, and a code name typed over it is taken too.
TEST_F(ChainWindowStory, DeviceInformationTakesTheNameItShowsAndATypedCodeName)
{
    for (const char* typed : {"", "sl10"}) {
        SCOPED_TRACE(std::string("typed: ") + typed);
        chainwindows::ChainListWindow* w = Open(kSource + "/examples/spi_fpga.xcf");
        ASSERT_TRUE(w);
        w->Grid()->selectRow(0);
        std::string shown;
        bool closed = false;
        BoxAnswer ok(QMessageBox::Ok);
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            shown = widgets::FromQt(d.findChild<QLineEdit*>(QStringLiteral("deviceName"))->text());
            if (*typed)
                TypeIn(d, "deviceName", typed);
            QTest::keyClick(&d, Qt::Key_Return);
            closed = !d.isVisible();
            if (!closed)
                QTest::keyClick(&d, Qt::Key_Escape);
        });
        Press(w, Qt::Key_Space);
        EXPECT_EQ(shown, "SL-10");
        EXPECT_TRUE(closed) << (ok.texts.empty() ? "" : ok.texts.back());
        for (const std::string& said : ok.texts)
            EXPECT_EQ(said.find("Device is not valid."), std::string::npos) << said;
    }
}

// A loading FPGA of a "Tavrin" family offers "FPGA Loader Programming" in
// its access list; choosing it opens the multiple flash programmer over
// the device, which is the loading device of the set-up.
TEST_F(ChainWindowStory, TheFpgaLoaderAccessModeOpensTheMultipleFlashProgrammer)
{
    std::string text = shelltest::ReadText(kSource + "/examples/chain.xcf");
    for (const auto& [a, b] : {std::pair<std::string, std::string>{"<Family>SimBoundary</Family>", "<Family>Tavrin Loader</Family>"},
                               {"<Name>sb24</Name>", "<Name>tvl10</Name>"},
                               {"<IDCode>0x1A5C0EFB</IDCode>", "<IDCode>0x4D2A1EFB</IDCode>"},
                               {"<InstrLen>6</InstrLen>", "<InstrLen>8</InstrLen>"},
                               {"<InstrVal>111111</InstrVal>", "<InstrVal>11111111</InstrVal>"}}) {
        const std::size_t at = text.find(a);
        ASSERT_NE(at, std::string::npos) << a;
        text.replace(at, a.size(), b);
    }
    const std::string chain = shell.folder.File("tavrin_loader.xcf");
    shelltest::WriteText(chain, text);
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    std::string caption, loading;
    bool opened = false;
    BoxAnswer ok(QMessageBox::Ok);
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        InNextDialog<CMultiFlashProgrammerDlg>([&](CMultiFlashProgrammerDlg& m) {
            opened = true;
            caption = widgets::FromQt(m.windowTitle());
            widgets::EditTreeModel& tree = m.Tree()->Model();
            loading = tree.GetItemText(tree.GetChildItem(tree.FindItemByText(dialogs::kMfDeviceGroup)));
            // The loading device as it came from the chain, shown by its
            // name, passes OK's device and package checks: its missing data
            // file is what stops it.
            QTest::mouseClick(m.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
            QTest::keyClick(&m, Qt::Key_Escape);
        });
        shellqt::ChooseByKeys(d, "accessMode", "FPGA Loader Programming");
        if (d.isVisible())
            QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Space);
    ASSERT_TRUE(opened) << Pane(w);
    EXPECT_EQ(caption, "The multiple Flash Programmer");
    EXPECT_EQ(loading, "TVL-10");
    EXPECT_EQ(ok.texts, (std::vector<std::string>{"Please Enter Device Data File.\r\n"}));
    // Cancel there drops the set-up: the row keeps its device.
    const XcfChainDev* u1 = w->View().GetRowDevice(0);
    ASSERT_TRUE(u1);
    EXPECT_STREQ(u1->GetName(), "TVL-10");
}

// "FPGA Loader" typed into Device: and OK goes where Select with that name
// goes, to the loader's sheet, for a device added (Ins) and one edited
// (Space); the sheet's Cancel leaves the chain as it was.
TEST_F(ChainWindowStory, AFlashProgrammersNameTypedInDeviceInformationOpensItsSheetAtOk)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    for (const Qt::Key key : {Qt::Key_Insert, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Insert ? "added" : "edited");
        w->Grid()->selectRow(0);
        bool closed = false;
        QString sheet;
        BoxAnswer ok(QMessageBox::Ok);
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            InNextDialog<dialogwindows::CFpgaLoaderSheet>([&](dialogwindows::CFpgaLoaderSheet& s) {
                sheet = s.windowTitle();
                s.reject();
            });
            TypeIn(d, "deviceName", "FPGA Loader");
            QTest::keyClick(&d, Qt::Key_Return);
            closed = !d.isVisible();
            if (!closed)
                QTest::keyClick(&d, Qt::Key_Escape);
        });
        Press(w, key);
        EXPECT_TRUE(closed) << (ok.texts.empty() ? "" : ok.texts.back());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isEmpty(); })) << Pane(w);
        EXPECT_EQ(sheet, QStringLiteral("FPGA Loader"));
        EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
        EXPECT_EQ(w->View().Rows().GetItemCount(), 3);
        const XcfChainDev* u1 = w->View().GetRowDevice(0);
        ASSERT_TRUE(u1);
        EXPECT_STREQ(u1->GetName(), "sb24");
        EXPECT_FALSE(w->View().GetDocument().IsModified());
    }
}

// A device read through its serial connector: Serial Mode shows the wiring
// balloon with the desktop's question icon at the access list, and its X
// takes it away while the Device Information dialog stays modal.
TEST_F(ChainWindowStory, SerialModesWiringBalloonCarriesItsIconAndClosesByItsButton)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    bool icon = false, closed = false;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        InNextDialog<dialogwindows::CSelectDeviceDlg>([&](dialogwindows::CSelectDeviceDlg& s) {
            TypeIn(s, "family", "KestradSerial");
            TypeIn(s, "device", "ks64");
            TypeIn(s, "package", "SIM8");
            QTest::keyClick(&s, Qt::Key_Return);
        });
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
        auto* access = d.findChild<QComboBox*>(QStringLiteral("accessMode"));
        ASSERT_NE(access, nullptr);
        const int serial = access->findText(QStringLiteral("Serial Mode"));
        ASSERT_GE(serial, 0) << widgets::FromQt(access->currentText());
        access->setFocus();
        for (int i = 0; i < access->count() && access->currentIndex() != serial; ++i)
            QTest::keyClick(access, access->currentIndex() < serial ? Qt::Key_Down : Qt::Key_Up);
        QPointer<widgets::CBalloonHelp> balloon;
        ASSERT_TRUE(shellqt::WaitFor([&] {
            balloon = d.findChild<widgets::CBalloonHelp*>();
            return balloon && balloon->isVisible();
        }, 5));
        icon = balloon->HasIcon();
        const auto tip = balloon->Geometry().tail[1];
        EXPECT_EQ(balloon->geometry().topLeft() + QPoint(tip.x, tip.y), access->mapToGlobal(access->rect().center()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(balloon));
        const auto& c = balloon->Geometry().client;
        const QPoint onButton(c.right - 8, c.top + 8);
        QTest::mouseMove(balloon->windowHandle(), onButton);
        QTest::mousePress(balloon->windowHandle(), Qt::LeftButton, {}, onButton);
        QTest::mouseRelease(balloon->windowHandle(), Qt::LeftButton, {}, onButton);
        closed = shellqt::WaitFor([&] { return balloon.isNull(); }, 5);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Insert);
    EXPECT_TRUE(icon) << "the wiring hint carries the question icon";
    EXPECT_TRUE(closed) << "a click on the balloon's X closes it";
}

TEST_F(ChainWindowStory, ARefusedOkKeepsTheDialogAndTheDevice)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    w->Grid()->selectRow(2);
    bool stayed = false;
    BoxAnswer ok(QMessageBox::Ok);
    const std::vector<std::string>& said = ok.texts;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        TypeIn(d, "dataFile", "");
        QTest::keyClick(&d, Qt::Key_Return);
        stayed = d.isVisible();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Space);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Please Select the Device Data File.\r\n");
    const XcfChainDev* u3 = w->View().GetRowDevice(2);
    ASSERT_TRUE(u3);
    EXPECT_NE(std::string(u3->GetFile()).find("u3.jed"), std::string::npos);
    EXPECT_FALSE(w->View().GetDocument().IsModified());
}

// Project Settings on each shipped chain, closed by Enter as it opened, is
// taken: no refusal, and the chain keeps its comment.
TEST_F(ChainWindowStory, ProjectSettingsOkAsItOpenedIsTakenOnEveryShippedChain)
{
    for (const char* example : {"chain.xcf", "capture.xcf", "jtag_svf.xcf", "turbo.xcf", "flash.xcf", "spi_fpga.xcf",
                                "spi_setup.xcf", "kordel4.xcf", "tavrin_ebr.xcf"}) {
        SCOPED_TRACE(example);
        chainwindows::ChainListWindow* w = Open(kSource + "/examples/" + example);
        ASSERT_TRUE(w);
        const std::string comment = w->View().m_pProject->GetComment();
        bool closed = false;
        std::vector<std::string> refused;
        InNextDialog<dialogwindows::CProjectSettingsDlg>([&](dialogwindows::CProjectSettingsDlg& d) {
            BoxAnswer ok(QMessageBox::Ok);
            QTest::keyClick(&d, Qt::Key_Return);
            closed = !d.isVisible();
            refused = ok.texts;
            if (!closed)
                d.reject();
        });
        w->OnCommand(tarkon::cmd::kProjectSettings);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(refused.empty()) << refused.front();
        EXPECT_EQ(std::string(w->View().m_pProject->GetComment()), comment);
        BoxAnswer no(QMessageBox::No);
        FrameOf(w)->close();
    }
}

// U3's device typed in capitals in Select Device: the chain keeps the name
// as typed, Download passes its ID check (the board answers the database's
// ID), and Ctrl+S writes the name so.
TEST_F(ChainWindowStory, ADeviceNameTypedInAnotherCaseIsTheDatabasesDevice)
{
    const std::string path = ExampleCopy();
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    w->Grid()->selectRow(2);
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        InNextDialog<dialogwindows::CSelectDeviceDlg>([&](dialogwindows::CSelectDeviceDlg& s) {
            TypeIn(s, "device", "SF256");
            QTest::keyClick(&s, Qt::Key_Return);
        });
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    Press(w, Qt::Key_Space);
    ASSERT_EQ(w->Model()->Text(2, "Device List"), "SF256");
    BoxAnswer ok(QMessageBox::Ok);
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
    EXPECT_EQ(Pane(w).find("Failed to verify the ID"), std::string::npos) << Pane(w);
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
    PressCtrl(w, Qt::Key_S);
    EXPECT_NE(shelltest::ReadText(path).find("<Name>SF256</Name>"), std::string::npos);
}

// The dialog that shows next closed by Enter as it opened; what refused it
// (a box's text, or the dialog staying open) goes into `said`.
void EnterInNextDialog(std::vector<std::string>& said, const std::function<void(QDialog&)>& before = {})
{
    InNextDialog<QDialog>([&said, before](QDialog& d) {
        const std::string name = d.metaObject()->className();
        if (auto* box = qobject_cast<QMessageBox*>(&d)) {
            said.push_back(widgets::FromQt(box->text()));
            box->done(QMessageBox::Ok);
            return;
        }
        BoxAnswer ok(QMessageBox::Ok);
        if (before)
            before(d);
        QTest::keyClick(&d, Qt::Key_Return);
        for (const std::string& text : ok.texts)
            said.push_back(name + ": " + text);
        if (d.isVisible()) {
            said.push_back(name + " stayed open");
            d.reject();
        }
    });
}

// Space on each device of each shipped chain, and in its dialog each dialog
// it opens (Select..., the flash options, Advanced...), each closed by
// Enter as it opened: each is taken, and the device keeps its file and
// operation.
TEST_F(ChainWindowStory, DeviceDialogsOkAsTheyOpenedAreTakenOnEveryShippedChain)
{
    for (const char* example : {"chain.xcf", "capture.xcf", "jtag_svf.xcf", "turbo.xcf", "flash.xcf", "spi_fpga.xcf",
                                "spi_setup.xcf", "kordel4.xcf", "tavrin_ebr.xcf"}) {
        chainwindows::ChainListWindow* w = Open(kSource + "/examples/" + example);
        ASSERT_TRUE(w) << example;
        for (int row = 0; row < w->Model()->rowCount(); ++row) {
            SCOPED_TRACE(std::string(example) + " row " + std::to_string(row + 1));
            const XcfChainDev* before = w->View().GetRowDevice(row);
            ASSERT_TRUE(before);
            const std::string file = before->GetFile() ? before->GetFile() : "";
            const std::string operation = before->GetOperation() ? before->GetOperation() : "";
            std::vector<std::string> said;
            std::vector<std::string> opened;
            EnterInNextDialog(said, [&](QDialog& d) {
                for (const char* button : {"options", "advanced"}) {
                    auto* b = d.findChild<QPushButton*>(QString::fromLatin1(button));
                    if (!b || !b->isVisibleTo(&d) || !b->isEnabled())
                        continue;
                    opened.push_back(button);
                    EnterInNextDialog(said);
                    QTest::mouseClick(b, Qt::LeftButton);
                }
            });
            w->Grid()->selectRow(row);
            Press(w, Qt::Key_Space);
            EXPECT_TRUE(said.empty()) << said.front();
            const XcfChainDev* after = w->View().GetRowDevice(row);
            ASSERT_TRUE(after);
            EXPECT_EQ(after->GetFile() ? after->GetFile() : "", file);
            EXPECT_EQ(after->GetOperation() ? after->GetOperation() : "", operation);
            if (std::string(example) == "spi_setup.xcf") {
                EXPECT_NE(std::find(opened.begin(), opened.end(), "options"), opened.end()) << "the flash options";
            }
        }
        BoxAnswer no(QMessageBox::No);
        FrameOf(w)->close();
    }
}

TEST_F(ChainWindowStory, TurboProgramIsStoredByProjectSettingsAndTheTurboExamplePasses)
{
    const std::string path = ExampleCopy();
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    InNextDialog<dialogwindows::CProjectSettingsDlg>([](dialogwindows::CProjectSettingsDlg& d) {
        QTest::mouseClick(d.findChild<QRadioButton*>(QStringLiteral("turbo")), Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    w->OnCommand(48);
    EXPECT_EQ(std::string(w->View().m_pProject->GetOptions()->GetProgramMode()), "TURBO");
    PressCtrl(w, Qt::Key_S);
    EXPECT_NE(shelltest::ReadText(path).find("<Program>TURBO</Program>"), std::string::npos);

    // The turbo example on its board of eight fuse arrays.
    std::string error;
    board = sim::SimBoard::Load(kSource + "/sim/boards/fuse_chain8.json", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    const std::string turbo = shell.folder.File("turbo.xcf");
    std::string text = shelltest::ReadText(kSource + "/examples/turbo.xcf");
    for (std::size_t at = text.find("<File>u3.jed</File>"); at != std::string::npos;
         at = text.find("<File>u3.jed</File>", at + 1))
        text.replace(at, 19, "<File>" + shell.folder.File("u3.jed") + "</File>");
    shelltest::WriteText(turbo, text);
    chainwindows::ChainListWindow* t = Open(turbo);
    ASSERT_TRUE(t);
    ASSERT_TRUE(Download(t)) << Pane(t);
    for (int row = 0; row < t->Model()->rowCount(); ++row)
        EXPECT_EQ(t->Model()->Text(row, "Status"), "PASS") << row << Pane(t);
}

// A turbo chain asking U1 for an ID check its turbo algorithm cannot do:
// the log names U1 and its operation, its row fails, and the board never
// sees a clock.
TEST_F(ChainWindowStory, ATurboRunOfAnOperationItsAlgorithmLacksIsRefusedBeforeTheCable)
{
    const std::string path = ExampleCopy();
    std::string text = shelltest::ReadText(path);
    const std::size_t op = text.find("<Operation>Bypass</Operation>");
    ASSERT_NE(op, std::string::npos);
    text.replace(op, 29, "<Operation>Verify ID</Operation>");
    const std::size_t mode = text.find("<Program>SEQUENTIAL</Program>");
    ASSERT_NE(mode, std::string::npos);
    text.replace(mode, 29, "<Program>TURBO</Program>");
    shelltest::WriteText(path, text);
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    BoxAnswer ok(QMessageBox::Ok);
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_NE(Pane(w).find("Device1 sb24: Verify ID: The turbo process cannot run this operation."),
              std::string::npos)
        << Pane(w);
    EXPECT_NE(Pane(w).find("Turbo Download Operation: Unsuccessful."), std::string::npos) << Pane(w);
    EXPECT_EQ(Pane(w).find("not in the algorithm's operation list"), std::string::npos) << Pane(w);
    EXPECT_EQ(Pane(w).find("Chain Verification"), std::string::npos) << Pane(w);
    EXPECT_EQ(w->Model()->Text(0, "Status"), "FAIL") << Pane(w);
    EXPECT_EQ(board->Chain().RisingEdges(), 0u);
    EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST_F(ChainWindowStory, AJtagIscDeviceSetUpFromItsBsdlAndIscFilesPrograms)
{
    std::string error;
    board = sim::SimBoard::Load(kSource + "/sim/boards/cpld1532.json", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    // A chain of one JTAG-ISC device kept in bypass: Space opens its own dialog.
    std::string text = shelltest::ReadText(kSource + "/examples/kestrad1532.xcf");
    const std::size_t from = text.find("\t\t\t<BSDLFilename>");
    const std::size_t to = text.find("\t\t\t<Option>");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    text.replace(from, to - from, "\t\t\t<Operation>Bypass</Operation>\n");
    const std::string path = shell.folder.File("isc.xcf");
    shelltest::WriteText(path, text);
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Model()->rowCount(), 1);
    EXPECT_EQ(w->Model()->Text(0, "Operation"), "Bypass");
    w->Grid()->selectRow(0);
    bool isc = false;
    InNextDialog<dialogwindows::CJTAGISCDeviceInfoDlg>([&](dialogwindows::CJTAGISCDeviceInfoDlg& j) {
        TypeIn(j, "bsdlFile", kSource + "/sim/boards/cpld1532.bsd");
        TypeIn(j, "inputIsc", kSource + "/sim/boards/cpld1532_program.isc");
        EXPECT_NE(j.Actions()->FindItem("PROGRAM"), nullptr);
        shellqt::PickInTree(*j.Actions(), "PROGRAM", shellqt::TreePick::kKeys);
        QTest::keyClick(&j, Qt::Key_Return);
        isc = !j.isVisible();
    });
    Press(w, Qt::Key_Space);
    ASSERT_TRUE(isc);
    EXPECT_EQ(w->Model()->Text(0, "Operation"), "PROGRAM");
    BoxAnswer ok(QMessageBox::Ok);
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(0, "Status"), "PASS") << Pane(w);
    EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
    // The rows of the ISC data file.
    std::vector<std::string> rows;
    for (const sim::Bits& r : board->Chain().Device(0).FuseRows())
        rows.push_back(sim::BitsToHex(r));
    EXPECT_EQ(rows, (std::vector<std::string>{"12345678", "9ABCDEF0", "0F0F0F0F", "F0F0F0F0", "DEADBEEF",
                                              "00000000", "FFFFFFFF", "A5A5A5A5"}));
}

using shellqt::ActOnModal;

// Board Diagnostics on a board whose chain is open after its first device:
// the run's worker shows the dialog, whose grid marks the signals there.
TEST_F(ChainWindow, BoardDiagnosticsMarksTheSignalsWhereTheChainBreaks)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    board->Chain().SetBreakAfter(0);
    ASSERT_TRUE(w->Action(tarkon::cmd::kBoardDiagnostics)->isEnabled());
    std::vector<std::pair<int, int>> marks;
    std::string firstDetected;
    ActOnModal<CBoardDiagnosticsDlg> act([&](CBoardDiagnosticsDlg& dialog) {
        CBoardDiagnosticsDlg* d = &dialog;
        const widgets::DiagnosticsTable& t = d->Grid()->Table();
        for (int r = 0; r < t.RowCount(); ++r)
            for (int c = 0; c < t.ColumnCount(); ++c)
                if (t.IsCellMarked(c, r))
                    marks.emplace_back(c, r);
        firstDetected = t.Text(2, 1);
        QTest::keyClick(d, Qt::Key_Return);
    });
    w->Action(tarkon::cmd::kBoardDiagnostics)->trigger();
    ASSERT_TRUE(WaitFor([w] { return !w->RunActive(); }));
    ASSERT_FALSE(marks.empty()) << Pane(w);
    for (const auto& [column, row] : marks)
        EXPECT_GE(row, 1) << "no mark in the headings";
    EXPECT_FALSE(firstDetected.empty());
}

// A device set to "Capture": its boundary register read before the run and
// shown as a page of the sheet; applying it makes it the device's Dynamic IO.
TEST_F(ChainWindow, ACapturedRegisterAppliedInTheSheetBecomesTheDynamicIo)
{
    std::string text = shelltest::ReadText(ExampleCopy());
    const std::string option = "<SVFVendor>JTAG STANDARD</SVFVendor>";
    text.replace(text.find(option), option.size(),
                 option + "<IOState>Capture</IOState><BSDLFile>" + kSource + "/examples/sb24.bsm</BSDLFile>");
    const std::string path = shell.folder.File("capture.xcf");
    shelltest::WriteText(path, text);
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    std::string title;
    ActOnModal<CResizablePropertySheet> act([&](CResizablePropertySheet& shown) {
        CResizablePropertySheet* sheet = &shown;
        title = widgets::FromQt(sheet->Tabs()->tabText(0));
        CBSDLPage* page = sheet->ActivePage();
        ASSERT_TRUE(page && page->Started());
        QTest::mouseClick(page->Grid()->viewport(), Qt::LeftButton, {}, page->Grid()->CellCentre(6, 0));
        QPushButton* apply = sheet->findChild<QPushButton*>("apply");
        ASSERT_TRUE(apply && apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        EXPECT_EQ(sheet->m_bApplied, 1);
        QTest::keyClick(sheet, Qt::Key_Escape);
    });
    BoxAnswer yes(QMessageBox::Yes);
    ASSERT_TRUE(Download(w));
    EXPECT_TRUE(act.seen);
    ASSERT_EQ(yes.texts.size(), 1u);
    EXPECT_NE(yes.texts[0].find("Are you sure want to apply the change(s)?"), std::string::npos);
    EXPECT_EQ(title, "Device1: sb24");
    const XcfDevOption* o = w->View().m_pProject->GetChain(0)->GetDevice(0)->GetDeviceOption();
    EXPECT_STREQ(o->GetIOState(0), "Dynamic IO");
    EXPECT_EQ(o->GetPreloadLength(), 24);
}

// Apply in the capture sheet of the shipped example, then Ctrl+S: the
// saved chain still names its files as it did, beside itself.
TEST_F(ChainWindow, ACaptureAppliedAndSavedKeepsTheChainsFileNames)
{
    const std::string folder = shell.folder.File("applied");
    fs::create_directories(folder);
    for (const char* file : {"capture.xcf", "sb24.bsm", "u3.jed"})
        fs::copy_file(kSource + "/examples/" + file, folder + "/" + file);
    chainwindows::ChainListWindow* w = Open(folder + "/capture.xcf");
    ASSERT_TRUE(w);
    ActOnModal<CResizablePropertySheet> act([&](CResizablePropertySheet& sheet) {
        CBSDLPage* page = sheet.ActivePage();
        ASSERT_TRUE(page && page->Started());
        QTest::mouseClick(page->Grid()->viewport(), Qt::LeftButton, {}, page->Grid()->CellCentre(6, 0));
        QPushButton* apply = sheet.findChild<QPushButton*>("apply");
        ASSERT_TRUE(apply && apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QTest::keyClick(&sheet, Qt::Key_Escape);
    });
    BoxAnswer yes(QMessageBox::Yes);
    ASSERT_TRUE(Download(w)) << Pane(w);
    ASSERT_TRUE(act.seen);
    PressCtrl(w, Qt::Key_S);
    const std::string saved = shelltest::ReadText(folder + "/capture.xcf");
    EXPECT_NE(saved.find("<IOState>Dynamic IO</IOState>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<BSDLFile>sb24.bsm</BSDLFile>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<File>u3.jed</File>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find(folder), std::string::npos) << saved;
}

// The MDR operation of a boundary-scan part (not of the first Dunor
// generation) by keys: its "Kelmix Options..." button opens the delay
// dialog, preset with the MDR option's delay (1 without one); OK stores the
// typed delay, Cancel keeps it. The saved chain reads back with it, an MDR
// option without a delay opens on its own 2, and the run holds the part's
// pins on the board.
TEST_F(ChainWindow, TheMdrOperationOfABoundaryPartKeepsItsDelayFromTheDelayDialog)
{
    const std::string path = ExampleCopy();
    chainwindows::ChainListWindow* w = Open(path);
    ASSERT_TRUE(w);
    // The delay dialog from the options button, Tab from the operation then
    // Space; what it showed, and its edit answered with `typed` and `key`.
    const auto delayByKeys = [](dialogwindows::CDeviceInfoDlg& d, const QString& typed, Qt::Key key) {
        std::string shown = "(no delay dialog)";
        InNextDialog<chainwindows::CDelayOptionDlg>([&](chainwindows::CDelayOptionDlg& delay) {
            auto* edit = delay.findChild<QLineEdit*>(QStringLiteral("milliseconds"));
            shown = widgets::FromQt(edit->text());
            TypeOver(edit, typed);
            QTest::keyClick(edit, key);
        });
        // The dialog is the window in front when the user presses its keys;
        // the test platform may have handed the activation back to the frame
        // when the dialog resized or a dialog over it closed.
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&d] { return QApplication::activeWindow() == &d; }));
        auto* button = d.findChild<QPushButton*>(QStringLiteral("options"));
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->text(), QStringLiteral("Kelmix Options..."));
        d.findChild<QComboBox*>(QStringLiteral("operation"))->setFocus();
        QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(d.focusWidget(), button);
        QTest::keyClick(d.focusWidget(), Qt::Key_Space);
        return shown;
    };
    BoxAnswer yes(QMessageBox::Yes);
    std::vector<std::string> shown;
    w->Grid()->selectRow(0);
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        auto* operation = d.findChild<QComboBox*>(QStringLiteral("operation"));
        operation->setFocus();
        for (int i = 0; i < operation->count() && operation->currentText() != QStringLiteral("MDR"); ++i)
            QTest::keyClick(operation, Qt::Key_Down);
        ASSERT_EQ(operation->currentText(), QStringLiteral("MDR"));
        EXPECT_EQ(QApplication::activeModalWidget(), &d) << "no sheet opens for this family";
        shown.push_back(delayByKeys(d, QStringLiteral("7"), Qt::Key_Return));
        shown.push_back(delayByKeys(d, QStringLiteral("9"), Qt::Key_Escape));
        QTest::keyClick(&d, Qt::Key_Return);
        if (d.isVisible()) {
            ADD_FAILURE() << "Device Information stayed open";
            QTest::keyClick(&d, Qt::Key_Escape);
        }
    });
    Press(w, Qt::Key_Space);
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "7"}));
    const XcfChainDev* u1 = w->View().m_pProject->GetChain(0)->GetDevice(0);
    EXPECT_STREQ(u1->GetOperation(), "MDR");
    ASSERT_TRUE(u1->GetDeviceOption()->GetMDROption());
    EXPECT_EQ(u1->GetDeviceOption()->GetMDROption()->GetMDRDelay(), 7);

    PressCtrl(w, Qt::Key_S);
    const std::string saved = shelltest::ReadText(path);
    // Read back in a window of its own; without its delay the option opens
    // on the 2 of a new one.
    std::string again = saved;
    const std::string delay = "<MDR_Delay>7</MDR_Delay>";
    ASSERT_NE(saved.find(delay), std::string::npos) << saved;
    shelltest::WriteText(shell.folder.File("readback.xcf"), saved);
    again.erase(again.find(delay), delay.size());
    shelltest::WriteText(shell.folder.File("nodelay.xcf"), again);
    for (const auto& [file, preset] : {std::pair{"readback.xcf", "7"}, std::pair{"nodelay.xcf", "2"}}) {
        SCOPED_TRACE(file);
        chainwindows::ChainListWindow* other = Open(shell.folder.File(file));
        ASSERT_TRUE(other);
        EXPECT_STREQ(other->View().m_pProject->GetChain(0)->GetDevice(0)->GetOperation(), "MDR");
        other->Grid()->selectRow(0);
        std::string seen;
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            seen = delayByKeys(d, QStringLiteral("3"), Qt::Key_Escape);
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        Press(other, Qt::Key_Space);
        EXPECT_EQ(seen, preset);
    }

    // The run: U1's pins held at the option's states (the all-low fill),
    // the chain passing.
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(0, "Status"), "PASS") << Pane(w);
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
    EXPECT_EQ(sim::BitsToHex(board->Chain().Device(0).UpdatedValue("BOUNDARY")), "000000");
}

// The examples alone lead a user to both: the capture example's U1 set to
// "Capture" by keys in Device Information, its BSDL file browsed (the Kelmix
// file, of another package, refused by the pin check first), and Ctrl+G
// showing its captured register in the Boundary Scan Register sheet.
TEST_F(ChainWindow, TheCaptureExampleReachesCaptureAndTheBoundaryScanRegisterSheet)
{
    chainwindows::ChainListWindow* w = Open(kSource + "/examples/capture.xcf");
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    BoxAnswer ok(QMessageBox::Ok);
    bool refused = false;
    bool accepted = false;
    InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
        EXPECT_EQ(d.Model().m_strPackage, "24-SIM24");
        auto* browse = d.findChild<QPushButton*>(QStringLiteral("browseBsdl"));
        ASSERT_NE(browse, nullptr);
        TypeIn(d, "ioState", "Capture");
        AnswerFileDialog(kSource + "/examples/kelmix610.bsd");
        QTest::mouseClick(browse, Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Return);
        refused = d.isVisible();
        AnswerFileDialog(kSource + "/examples/sb24.bsm");
        QTest::mouseClick(browse, Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Return);
        accepted = !d.isVisible();
        if (!accepted)
            QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_Space);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(accepted);
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_NE(ok.texts[0].find("Pins Number doesn't match selected device package."), std::string::npos) << ok.texts[0];
    const XcfDevOption* option = w->View().m_pProject->GetChain(0)->GetDevice(0)->GetDeviceOption();
    EXPECT_STREQ(option->GetIOState(0), "Capture");

    std::string title;
    int pins = 0;
    ActOnModal<CResizablePropertySheet> act([&](CResizablePropertySheet& sheet) {
        title = widgets::FromQt(sheet.Tabs()->tabText(0));
        CBSDLPage* page = sheet.ActivePage();
        ASSERT_TRUE(page && page->Started());
        pins = page->Model().m_nPinCount;
        QTest::keyClick(&sheet, Qt::Key_Escape);
    });
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_TRUE(act.seen);
    EXPECT_EQ(title, "Device1: sb24");
    EXPECT_EQ(pins, 24);
    EXPECT_EQ(ok.texts.size(), 1u) << ok.texts.back();
    EXPECT_EQ(w->Model()->Text(2, "Status"), "PASS") << Pane(w);
}

// The capture example downloaded as shipped, with no Edit Device first:
// the sheet shows the register the board captured, cell by cell.
TEST_F(ChainWindow, TheCaptureExampleAsShippedShowsTheCapturedRegister)
{
    const std::string folder = shell.folder.File("shipped");
    fs::create_directories(folder);
    for (const char* file : {"capture.xcf", "sb24.bsm", "u3.jed"})
        fs::copy_file(kSource + "/examples/" + file, folder + "/" + file);
    chainwindows::ChainListWindow* w = Open(folder + "/capture.xcf");
    ASSERT_TRUE(w);
    BoxAnswer ok(QMessageBox::Ok);
    int mode = -1;
    std::vector<unsigned char> shown;
    ActOnModal<CResizablePropertySheet> act([&](CResizablePropertySheet& sheet) {
        CBSDLPage* page = sheet.ActivePage();
        ASSERT_TRUE(page && page->Started());
        mode = page->Model().m_nPreloadMode;
        shown = page->Model().m_aPreloadBits;
        QTest::keyClick(&sheet, Qt::Key_Escape);
    });
    ASSERT_TRUE(Download(w)) << Pane(w);
    ASSERT_TRUE(act.seen);
    EXPECT_EQ(mode, 3) << "the captured vector, not the file's defaults";
    std::string cells;
    for (unsigned char b : shown)
        cells += b ? '1' : '0';
    // default.json's U1 captures 0x5A5A5A.
    EXPECT_EQ(cells, "010110100101101001011010");
}

// The frame's Cable and I/O Port Setup runs on the active chain window's
// project: its pins follow the dialog's OK.
TEST_F(ChainWindow, CableSetupFromTheFrameSetsTheOpenProjectsPins)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    ActOnModal<CCableSetupDlg> act([&](CCableSetupDlg& dialog) {
        CCableSetupDlg* d = &dialog;
        EXPECT_EQ(widgets::FromQt(d->findChild<QComboBox*>("cableType")->currentText()), "SIM");
        QTest::mouseClick(d->findChild<QCheckBox*>("trst"), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QRadioButton*>("trstLow"), Qt::LeftButton);
        QTest::keyClick(d, Qt::Key_Return);
    });
    frame->OnCommand(tarkon::cmd::kCableSetup);
    EXPECT_EQ(dialogs::ReadPortCableSetting(shell.context, "TRST Connected"), "TRUE");
    const XcfProjectOption* o = w->View().m_pProject->GetOptions();
    EXPECT_TRUE(o->IsTRSTConnect());
    EXPECT_EQ(o->GetPinState("TRST"), LOW);
    EXPECT_TRUE(w->View().GetDocument().IsModified());
}

// Cable and I/O Port Setup with the profile and the working folder on a
// full disk: OK says the settings cannot be saved, with the system's reason,
// and the dialog stays open; nothing of it is stored.
TEST_F(ChainWindow, CableSetupWhoseSettingsNoFileTakesSaysWhyAndStays)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    testsupport::FullFolder disk(shell.folder.File("disk"));
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    const std::string profile = shell.folder.File("disk/Tarkon.ini");
    fs::copy_file(shell.context.profilePath, profile);
    shell.context.profilePath = profile;
    shell.context.g_strWorkingDir = shell.folder.File("disk");
    disk.Fill();
    BoxAnswer ok(QMessageBox::Ok);
    bool stayed = false;
    ActOnModal<CCableSetupDlg> act([&](CCableSetupDlg& dialog) {
        QTest::mouseClick(dialog.findChild<QCheckBox*>("trst"), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Return);
        // OK's work runs beside the dialog, whose controls are grey meanwhile.
        QWidget* cable = dialog.findChild<QComboBox*>("cableType");
        stayed = WaitFor([&] { return !ok.texts.empty() && cable->isEnabled(); }, 20) && dialog.isVisible();
        dialog.reject();
    });
    frame->OnCommand(tarkon::cmd::kCableSetup);
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_NE(ok.texts[0].find("The settings cannot be saved:"), std::string::npos) << ok.texts[0];
    EXPECT_NE(ok.texts[0].find(testsupport::FullFolder::Refusal()), std::string::npos) << ok.texts[0];
    EXPECT_TRUE(stayed);
    EXPECT_NE(dialogs::ReadPortCableSetting(shell.context, "TRST Connected"), "TRUE");
}

// tarkon -w -infile: the main window opens the chain window, whose own view
// opens the chain and runs its Download; its grid shows the run until the
// main window closes at the end. Started in another folder than the chain's.
TEST(ChainWindowJob, TheWindowOfAJobShowsItsChainAndRunThenCloses)
{
    shelltest::TestShell shell;
    tarkon::WriteProfileString(shell.context, "Directory", "Working Directory", shell.folder.Path());
    const std::string chain = shell.folder.File("project/chain.xcf");
    fs::create_directories(shell.folder.File("project"));
    fs::create_directories(shell.folder.File("elsewhere"));
    fs::copy_file(kSource + "/examples/chain.xcf", chain);
    fs::copy_file(kSource + "/examples/u3.jed", shell.folder.File("project/u3.jed"));
    const fs::path previous = fs::current_path();
    fs::current_path(shell.folder.File("elsewhere"));
    ::setenv("XDG_RUNTIME_DIR", shell.folder.Path().c_str(), 1);
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Parse(sim::DefaultBoardText(), "test board", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    cablelink::ScopedEngine cableEngine;
    platform::LptGateReset();

    // The grid as the run left it, when the window tells of its end.
    std::string status, file;
    int rows = 0;
    chainwindows::ChainWindows program(shell.context);
    tarkon::ChainViewFactory factory = [&, real = program.Factory()](tarkon::CChildFrame& f,
                                                                       const std::string& path) -> QWidget* {
        QWidget* view = real(f, path);
        if (auto* w = qobject_cast<chainwindows::ChainListWindow*>(view))
            QObject::connect(w, &chainwindows::ChainListWindow::runFinished, [&, w] {
                rows = w->Model()->rowCount();
                status = w->Model()->Text(2, "Status");
                file = w->Model()->Text(2, "FileName/IR-Length");
            });
        return view;
    };
    shell.context.ui = nullptr;
    tarkon::QtStartupWindows windows(0, nullptr, factory);
    tarkon::CTarkonApp app(shell.context);
    app.SetProgramPath(std::string(TARKON_BIN_DIR) + "/tarkon");
    app.SetStartupWindows(&windows);
    const int rc = app.InitInstance({std::string(TARKON_BIN_DIR) + "/tarkon", "-w", "-infile", chain, "-cabletype", "SIM"});
    const bool shown = windows.MainFrame() && windows.MainFrame()->isVisible();
    fs::current_path(previous);
    sim::SetCurrentBoard(nullptr);
    platform::LptGateReset();

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(status, "PASS");
    EXPECT_EQ(file, "u3.jed");
    EXPECT_FALSE(shown) << "the main window closes after the job";
    std::vector<std::string> u3;
    for (const sim::Bits& r : board->Chain().Device(2).FuseRows())
        u3.push_back(sim::BitsToHex(r));
    EXPECT_EQ(u3, programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
}

} // namespace

namespace {

// The bytes srec_cat reads from an Intel hex file, each at its address
// (gaps 0) and in bitstream bit order, as the flash of an FPGA holds them;
// empty when srec_cat fails.
std::vector<std::uint8_t> SrecordImage(const std::string& hex, const std::string& out)
{
    if (!rules::RunProcess("/usr/bin/srec_cat", {hex, "-intel", "-bit-reverse", "-o", out, "-binary"}, "").Succeeded())
        return {};
    const std::string bytes = shelltest::ReadText(out);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The example of the SPI flash board without its flash and without its data
// file; empty when the example no longer has them.
std::string BareFlashExample()
{
    std::string text = shelltest::ReadText(kSource + "/examples/flash.xcf");
    const std::size_t from = text.find("\t\t\t<FlashDevice>"), to = text.find("</FlashDevice>\n");
    const std::size_t file = text.find("\t\t\t<File>flash.mcs</File>\n");
    if (from == std::string::npos || to == std::string::npos || file == std::string::npos || file > from)
        return "";
    text.erase(from, to + std::strlen("</FlashDevice>\n") - from);
    text.erase(file, std::strlen("\t\t\t<File>flash.mcs</File>\n"));
    return text;
}

// The loader of the first device of a saved chain, after xmllint passed the
// file against the DTDs in dtdFolder and the chain codec read it; null when
// either failed.
std::unique_ptr<XcfFPGALoader> SavedLoader(const std::string& chain, const std::string& dtdFolder)
{
    std::string output;
    const rules::ProcessResult r =
        rules::RunProcess("/usr/bin/xmllint", {"--valid", "--noout", "--path", dtdFolder, chain}, "", output);
    EXPECT_TRUE(r.exited && r.exitCode == 0) << output;
    XcfCodec codec;
    const bool read = codec.InitXCFFile(chain.c_str(), dtdFolder.c_str(), "READ") >= 0 && codec.Read() >= 0;
    codec.CloseFile();
    if (!read || !codec.GetXCF() || !codec.GetXCF()->GetChain(0) || !codec.GetXCF()->GetChain(0)->GetDevice(0))
        return nullptr;
    const XcfFPGALoader* loader = codec.GetXCF()->GetChain(0)->GetDevice(0)->GetFPGALoader();
    return loader ? std::make_unique<XcfFPGALoader>(loader) : nullptr;
}

} // namespace

// The FPGA that programs its SPI flash itself, taken through Device
// Information by keys and OK, then Download on its board: F1 takes the
// example's image, and the operations chosen in its SPI flash set-up run
// as chosen: a blank check fails on the programmed flash, Erase All empties
// it, the blank check then passes, and the set-up's Erase,Program,Verify
// programs it again.
TEST_F(ChainWindowStory, DeviceInformationsOkOnTheSelfProgrammingFpgaLeavesAChainThatDownloads)
{
    if (!fs::exists("/usr/bin/srec_cat"))
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    std::string error;
    board = sim::SimBoard::Load(kSource + "/sim/boards/rovip2_spi.json", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    const std::string mcs = shell.folder.File("flash.mcs");
    fs::copy_file(kSource + "/examples/flash.mcs", mcs);
    const std::string chain = shell.folder.File("spi_setup.xcf");
    fs::copy_file(kSource + "/examples/spi_setup.xcf", chain);
    const std::vector<std::uint8_t> image = SrecordImage(mcs, shell.folder.File("image.bin"));
    ASSERT_FALSE(image.empty());
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);

    struct Step {
        const char* setUp; // chosen in SPI Flash Options; null: no set-up, "": its OK only
        const char* status;
        enum { kImage, kErased, kUnchanged } flash;
    };
    for (const Step& step : {Step{nullptr, "PASS", Step::kImage}, Step{"SPI Flash Blank Check", "FAIL", Step::kUnchanged},
                             Step{"SPI Flash Erase All", "DONE", Step::kErased},
                             Step{"SPI Flash Blank Check", "DONE", Step::kUnchanged},
                             Step{"", "DONE", Step::kErased},
                             Step{"SPI Flash Erase,Program,Verify", "PASS", Step::kImage}}) {
        SCOPED_TRACE(step.setUp ? (*step.setUp ? step.setUp : "set-up's OK") : "no set-up");
        w->Grid()->selectRow(0);
        bool closed = false, taken = step.setUp == nullptr;
        BoxAnswer ok(QMessageBox::Ok);
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            if (step.setUp) {
                InNextDialog<QDialog>([&](QDialog& f) {
                    if (*step.setUp)
                        shellqt::ChooseByKeys(f, "operation", step.setUp);
                    QTest::keyClick(&f, Qt::Key_Return);
                    taken = !f.isVisible();
                    if (!taken)
                        QTest::keyClick(&f, Qt::Key_Escape);
                });
                Click(d, "options");
            }
            QTest::keyClick(&d, Qt::Key_Return);
            closed = !d.isVisible();
            if (!closed)
                QTest::keyClick(&d, Qt::Key_Escape);
        });
        Press(w, Qt::Key_Space);
        ASSERT_TRUE(taken) << (ok.texts.empty() ? "" : ok.texts.back());
        ASSERT_TRUE(closed) << (ok.texts.empty() ? "" : ok.texts.back());
        if (step.setUp && *step.setUp) {
            EXPECT_EQ(w->Model()->Text(0, "Operation"), step.setUp);
        }

        const std::vector<std::uint8_t> before = board->Flashes()[0]->Memory();
        ASSERT_TRUE(Download(w)) << Pane(w);
        EXPECT_EQ(w->Model()->Text(0, "Status"), step.status) << Pane(w);
        EXPECT_EQ(Pane(w).find("Failed to read algorithm file"), std::string::npos) << Pane(w);
        const std::vector<std::uint8_t>& memory = board->Flashes()[0]->Memory();
        ASSERT_GE(memory.size(), image.size());
        switch (step.flash) {
        case Step::kImage:
            EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin()));
            break;
        case Step::kErased:
            EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](std::uint8_t b) { return b == 0xFF; }));
            break;
        case Step::kUnchanged:
            EXPECT_EQ(memory, before);
            break;
        }
        if (step.setUp)
            continue;
        // Saved after Device Information's OK alone, the chain keeps the
        // flash it programmed, named as the chain names its file, and its
        // loader in bypass.
        PressCtrl(w, Qt::Key_S);
        const std::unique_ptr<XcfFPGALoader> loader = SavedLoader(chain, shell.folder.Path());
        ASSERT_TRUE(loader && loader->GetFlashDeviceInfo() && loader->GetCPLDDeviceInfo());
        EXPECT_STREQ(loader->GetFlashDeviceInfo()->GetName(), "simspi2");
        EXPECT_STREQ(loader->GetFlashDeviceInfo()->GetOperation(), "SPI Flash Erase,Program,Verify");
        EXPECT_STREQ(loader->GetFlashDeviceInfo()->GetFile(), "flash.mcs");
        EXPECT_STREQ(loader->GetCPLDDeviceInfo()->GetOperation(), "Bypass");
    }

}

// The FPGA loader of the SPI flash board set up from nothing in its sheet:
// the loader device, the configuration data file and the flash chosen by
// keys; OK, Download programs F1 with the file's image.
TEST_F(ChainWindowStory, TheFpgaLoaderSheetSetsUpTheFlashThatDownloadProgramsWithTheFile)
{
    if (!fs::exists("/usr/bin/srec_cat"))
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    std::string error;
    board = sim::SimBoard::Load(kSource + "/sim/boards/spiflash.json", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    const std::string folder = shell.folder.File("loader");
    fs::create_directories(folder);
    const std::string mcs = folder + "/flash.mcs";
    fs::copy_file(kSource + "/examples/flash.mcs", mcs);
    // The example without its flash and without its data file.
    const std::string text = BareFlashExample();
    ASSERT_FALSE(text.empty());
    const std::string chain = folder + "/loader.xcf";
    shelltest::WriteText(chain, text);
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    // The program's folder holds the sheet's help page as the install does.
    const std::string shipped = std::string(TARKON_BIN_DIR) + "/webhelp/html/Tarkon/fpga_loader_dialog_box.htm";
    ASSERT_TRUE(fs::is_regular_file(shipped)) << "the sheet's page ships beside tarkon";
    const std::string helpPage = shell.context.g_strStartDir + "/webhelp/html/Tarkon/fpga_loader_dialog_box.htm";
    fs::create_directories(fs::path(helpPage).parent_path());
    fs::copy_file(shipped, helpPage);

    bool finished = false;
    InNextDialog<dialogwindows::CFpgaLoaderSheet>([&](dialogwindows::CFpgaLoaderSheet& s) {
        auto* list = s.findChild<widgets::COptionListBox*>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 5);
        EXPECT_EQ(widgets::FromQt(list->item(1)->text()).find("CPLD or FPGA Device"), 4u);
        const auto page = [&](int row) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
            EXPECT_EQ(s.GetActiveIndex(), row);
        };
        page(1);
        {
            // OK with no loader device: the box stands over the sheet, so F1
            // on it opens the sheet's page.
            TypeIn(*s.CpldPage(), "deviceName", "");
            widgetstest::DesktopStandIn viewer;
            std::string said;
            QWidget* over = nullptr;
            QTimer::singleShot(20, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                said = widgets::FromQt(box->text());
                over = box->parentWidget();
                QTest::keyClick(box, Qt::Key_F1);
                QTest::keyClick(box, Qt::Key_Return);
            });
            QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
            EXPECT_EQ(said, "Please Select CPLD Device.\r\n");
            EXPECT_EQ(over, &s);
            EXPECT_EQ(viewer.Paths(), std::vector<std::string>{helpPage});
            EXPECT_TRUE(s.isVisible());
        }
        TypeIn(*s.CpldPage(), "deviceName", "sl10");
        EXPECT_EQ(widgets::FromQt(s.CpldPage()->findChild<QLineEdit*>(QStringLiteral("package"))->text()), "SIM10");
        page(2);
        TypeIn(*s.ConfigPage(), "dataFile", mcs);
        {
            // The merge list of configuration data files: an item typed in
            // place, its "..." opening the file's set-up.
            auto* merge = s.ConfigPage()->findChild<dialogwindows::CBitstreamListBox*>();
            ASSERT_NE(merge, nullptr);
            ASSERT_TRUE(merge->isVisible());
            merge->AddString("first.bit");
            merge->setCurrentRow(0);
            merge->setFocus();
            QTest::keyClick(merge, Qt::Key_F2);
            ASSERT_NE(merge->BrowseButton(), nullptr);
            bool setUp = false;
            InNextDialog<dialogwindows::CFPGAConfigFileDlg>([&](dialogwindows::CFPGAConfigFileDlg& d) {
                setUp = true;
                EXPECT_EQ(widgets::FromQt(d.findChild<QLineEdit*>("chainIndex")->text()), "N/A");
                TypeIn(d, "chainIndex", "1");
                QTest::keyClick(&d, Qt::Key_Return);
            });
            QTest::mouseClick(merge->BrowseButton(), Qt::LeftButton);
            EXPECT_TRUE(setUp);
            QTest::keyClick(merge->GetEditHandle(), Qt::Key_Return);
            const dialogs::BitstreamList items = merge->Items();
            ASSERT_EQ(items.Items().size(), 1u);
            ASSERT_TRUE(items.Items()[0].entry.has_value());
            EXPECT_EQ(items.Items()[0].entry->GetIndex(), 1);
            merge->clear();
        }
        page(3);
        InNextDialog<dialogwindows::CSelectVendorDeviceDlg>([&](dialogwindows::CSelectVendorDeviceDlg& d) {
            TypeIn(d, "family", "SimSPI Flash");
            TypeIn(d, "vendor", "Tarkon");
            TypeIn(d, "device", "simspi8");
            TypeIn(d, "package", "SO8");
            QTest::keyClick(&d, Qt::Key_Return);
        });
        QTest::mouseClick(s.FlashPage()->findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
        EXPECT_EQ(widgets::FromQt(s.FlashPage()->findChild<QLineEdit*>(QStringLiteral("flashName"))->text()),
                  "simspi8");
        EXPECT_NE(widgets::FromQt(s.FlashPage()->findChild<QLineEdit*>(QStringLiteral("dataSize"))->text()), "0")
;
        page(4);
        // F1 where the focus is and the Help button open the sheet's own
        // page, which ships beside the program.
        {
            widgetstest::DesktopStandIn viewer;
            QWidget* focus = s.focusWidget() ? s.focusWidget() : &s;
            QTest::keyClick(focus, Qt::Key_F1);
            QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("help")), Qt::LeftButton);
            EXPECT_EQ(viewer.Paths(), (std::vector<std::string>{helpPage, helpPage}));
        }
        BoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        finished = !s.isVisible();
        EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
        if (!finished)
            s.reject();
    });
    Press(w, Qt::Key_Space);
    ASSERT_TRUE(finished) << Pane(w);
    // A loader whose CPLD is an FPGA shows as the flash programmer.
    EXPECT_EQ(w->Model()->Text(0, "Device List"), "Flash Programmer");

    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(0, "Status"), "PASS") << Pane(w);
    const std::vector<std::uint8_t> image = SrecordImage(mcs, folder + "/image.bin");
    ASSERT_FALSE(image.empty());
    const auto& memory = board->Flashes()[0]->Memory();
    ASSERT_GE(memory.size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin()));

    PressCtrl(w, Qt::Key_S);
    const std::unique_ptr<XcfFPGALoader> loader = SavedLoader(chain, shell.folder.Path());
    ASSERT_TRUE(loader && loader->GetFlashDeviceInfo());
    EXPECT_STREQ(loader->GetFlashDeviceInfo()->GetName(), "simspi8");
}

// The flash example's loader in its SPI flash mode offers its own
// operations, and the one chosen goes to its flash as well.
TEST_F(ChainWindowStory, TheFlashExamplesLoaderTakesAnOperationFromItsMenu)
{
    chainwindows::ChainListWindow* w = Open(FlashExampleCopy("menu"));
    ASSERT_TRUE(w);
    QStringList offered;
    ChooseFromDeviceMenu(w, 0, {"&Set Device Operations", "SPI Flash Verify Only"}, &offered);
    EXPECT_TRUE(offered.contains("SPI Flash Erase,Program,Verify")) << offered.join('|').toStdString();
    EXPECT_EQ(w->Model()->Text(0, "Operation"), "SPI Flash Verify Only");
    XcfChainDev* loader = w->View().GetRowDevice(0);
    ASSERT_TRUE(loader && loader->GetFPGALoader() && loader->GetFPGALoader()->GetFlashDeviceInfo());
    EXPECT_STREQ(static_cast<XcfChainDev*>(loader->GetFPGALoader()->GetFlashDeviceInfo())->GetOperation(),
                 "SPI Flash Verify Only");
    EXPECT_TRUE(w->View().GetDocument().IsModified());
}

// OK on the FPGA loader sheet of the flash example, with the simulated
// cable (no USB cable), and the chain saved: the flash keeps the BUSY line
// the user marked connected.
TEST_F(ChainWindowStory, TheFpgaLoaderSheetsOkKeepsTheFlashsBusyLineInTheSavedChain)
{
    const std::string chain = FlashExampleCopy("busy");
    const std::string folder = shell.folder.File("busy");
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    bool finished = false;
    std::vector<std::string> said;
    InNextDialog<dialogwindows::CFpgaLoaderSheet>([&](dialogwindows::CFpgaLoaderSheet& s) {
        // The configuration data file typed on its page, the rest as the
        // example has it.
        auto* list = s.findChild<widgets::COptionListBox*>();
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        TypeIn(*s.ConfigPage(), "dataFile", folder + "/flash.mcs");
        BoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        finished = !s.isVisible();
        said = ok.texts;
        if (!finished)
            s.reject();
    });
    Press(w, Qt::Key_Space);
    ASSERT_TRUE(finished) << Pane(w) << (said.empty() ? "" : said.front());
    PressCtrl(w, Qt::Key_S);
    const std::unique_ptr<XcfFPGALoader> loader = SavedLoader(chain, shell.folder.Path());
    ASSERT_TRUE(loader && loader->GetFlashDeviceInfo());
    EXPECT_TRUE(loader->GetFlashDeviceInfo()->IsBUSYConnect());
    EXPECT_TRUE(loader->GetFlashDeviceInfo()->IsWEConnect());
}

// Space on the flash example's loader and OK at once: the sheet's data is
// the file its row shows, found beside the chain, and the saved chain keeps
// that name as it was written.
TEST_F(ChainWindowStory, TheFpgaLoaderSheetsOkAtOnceTakesTheFileItsRowShows)
{
    const std::string chain = FlashExampleCopy("at_once");
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Model()->Text(0, "FileName/IR-Length"), "flash.mcs");
    w->Grid()->selectRow(0);
    bool finished = false;
    std::vector<std::string> said;
    InNextDialog<dialogwindows::CFpgaLoaderSheet>([&](dialogwindows::CFpgaLoaderSheet& s) {
        BoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        finished = !s.isVisible();
        said = ok.texts;
        if (!finished)
            s.reject();
    });
    Press(w, Qt::Key_Space);
    EXPECT_TRUE(finished) << (said.empty() ? "" : said.front());
    EXPECT_TRUE(said.empty()) << said.front();
    EXPECT_EQ(w->Model()->Text(0, "FileName/IR-Length"), "flash.mcs");
    const XcfChainDev* edited = w->View().GetRowDevice(0);
    ASSERT_TRUE(edited && edited->GetFPGALoader() && edited->GetFPGALoader()->GetFPGADeviceInfo());
    EXPECT_STREQ(edited->GetFPGALoader()->GetFPGADeviceInfo()->GetFile(), "flash.mcs");
    PressCtrl(w, Qt::Key_S);
    const std::string saved = shelltest::ReadText(chain);
    EXPECT_NE(saved.find("<File>flash.mcs</File>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find(shell.folder.File("at_once") + "/flash.mcs"), std::string::npos) << saved;
    const std::unique_ptr<XcfFPGALoader> loader = SavedLoader(chain, shell.folder.Path());
    ASSERT_TRUE(loader && loader->GetFPGADeviceInfo());
    EXPECT_STREQ(loader->GetFPGADeviceInfo()->GetFile(), "flash.mcs");
}

// The shipped flash chains leave their flash's ReInitialize out: saved as
// they opened, each keeps its flash device and still programs its board.
TEST_F(ChainWindowStory, TheShippedFlashChainsSavedAsTheyOpenedStillProgramTheirBoards)
{
    const std::string folder = shell.folder.File("shipped");
    fs::create_directories(folder);
    for (const auto& e : fs::directory_iterator(kSource + "/examples"))
        if (e.is_regular_file())
            fs::copy_file(e.path(), folder + "/" + e.path().filename().string());
    struct Case {
        const char* chain;
        const char* board;
    };
    for (const Case c : {Case{"flash.xcf", "sim/boards/spiflash.json"}, Case{"spi_fpga.xcf", "sim/boards/spiflash.json"},
                         Case{"spi_setup.xcf", "sim/boards/rovip2_spi.json"}}) {
        SCOPED_TRACE(c.chain);
        chainwindows::ChainListWindow* w = Open(folder + "/" + c.chain);
        ASSERT_TRUE(w);
        const std::string saved = folder + "/saved_" + c.chain;
        AnswerFileDialog(saved);
        w->OnCommand(tarkon::cmd::kSaveAs);
        ASSERT_TRUE(fs::exists(saved)) << Pane(w);
        EXPECT_NE(shelltest::ReadText(saved).find("<FlashDevice>"), std::string::npos) << shelltest::ReadText(saved);
        const platform::test::ScopedEnv board("TARKON_SIM_BOARD", (kSource + "/" + c.board).c_str());
        const std::string dump = folder + "/state_" + c.chain + ".json";
        const platform::test::ScopedEnv state("TARKON_SIM_DUMP", dump.c_str());
        std::string output;
        const rules::ProcessResult run = rules::RunProcess(std::string(TARKON_BIN_DIR) + "/tarkon",
                                                           {"-infile", saved, "-cabletype", "SIM"}, folder, output);
        EXPECT_TRUE(run.Succeeded()) << output;
        // A success that programmed nothing is none: some flash took pages.
        const std::string board_state = fs::exists(dump) ? shelltest::ReadText(dump) : "";
        unsigned long pages = 0;
        const std::string key = "\"pagePrograms\": ";
        for (std::size_t at = board_state.find(key); at != std::string::npos; at = board_state.find(key, at + 1))
            pages += std::strtoul(board_state.c_str() + at + key.size(), nullptr, 10);
        EXPECT_GT(pages, 0u) << output << board_state;
        FrameOf(w)->close();
    }
}

// The shipped flash chains with each one's dialog closed by OK as it opened
// (Device Information, or the loader sheet of a flash programmer) and saved
// by Ctrl+S: the chain still names its image as it did, so a copy in
// another folder programs the board over the same sectors as the chain
// did before.
TEST_F(ChainWindowStory, AFlashChainOkdAsItOpenedAndSavedProgramsTheSameSectorsFromAnotherFolder)
{
    const std::string folder = shell.folder.File("shipped");
    fs::create_directories(folder);
    for (const auto& e : fs::directory_iterator(kSource + "/examples"))
        if (e.is_regular_file())
            fs::copy_file(e.path(), folder + "/" + e.path().filename().string());
    const auto run = [&](const std::string& where, const std::string& chain, const std::string& board) {
        const platform::test::ScopedEnv useBoard("TARKON_SIM_BOARD", (kSource + "/" + board).c_str());
        std::string output;
        const rules::ProcessResult r = rules::RunProcess(std::string(TARKON_BIN_DIR) + "/tarkon",
                                                         {"-infile", chain, "-cabletype", "SIM", "-o"}, where, output);
        EXPECT_TRUE(r.Succeeded()) << output;
        const std::size_t at = output.find("Erasing Sector(s)");
        return at == std::string::npos ? output : output.substr(at, output.find('\n', at) - at);
    };
    struct Case {
        const char* chain;
        const char* board;
    };
    for (const Case c : {Case{"flash.xcf", "sim/boards/spiflash.json"}, Case{"spi_fpga.xcf", "sim/boards/spiflash.json"},
                         Case{"spi_setup.xcf", "sim/boards/rovip2_spi.json"}}) {
        SCOPED_TRACE(c.chain);
        const std::string path = folder + "/" + c.chain;
        const std::string erasedBefore = run(folder, path, c.board);
        chainwindows::ChainListWindow* w = Open(path);
        ASSERT_TRUE(w);
        w->Grid()->selectRow(0);
        std::string dialog;
        bool closed = false;
        InNextDialog<QDialog>([&](QDialog& d) {
            dialog = widgets::FromQt(d.windowTitle());
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
            closed = !d.isVisible();
            if (!closed)
                d.reject();
        });
        Press(w, Qt::Key_Space);
        ASSERT_TRUE(closed) << dialog;
        ASSERT_TRUE(w->View().GetDocument().IsModified());
        PressCtrl(w, Qt::Key_S);
        ASSERT_FALSE(w->View().GetDocument().IsModified()) << Pane(w);
        const std::string saved = shelltest::ReadText(path);
        EXPECT_EQ(saved.find(folder), std::string::npos) << dialog << "\n" << saved;
        FrameOf(w)->close();

        const std::string moved = shell.folder.File(std::string("moved_") + c.chain);
        fs::create_directories(moved);
        fs::copy_file(path, moved + "/" + c.chain);
        fs::copy_file(folder + "/flash.mcs", moved + "/flash.mcs");
        EXPECT_EQ(run(moved, moved + "/" + c.chain, c.board), erasedBefore) << dialog;
    }
}

// The flash example's loader sheet opened by Space: on its configuration
// data page the merge list's "Add File" takes three bitstreams picked at
// once in the open dialog, in the order picked.
TEST_F(ChainWindowStory, TheLoaderSheetsMergeListTakesManyBitstreamsPickedAtOnce)
{
    const std::string chain = FlashExampleCopy("many");
    const std::string folder = shell.folder.File("many");
    const std::vector<std::string> files = {folder + "/top_a.bit", folder + "/top_b.bin", folder + "/top_c.bit"};
    for (const std::string& f : files)
        shelltest::WriteText(f, "x");
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);
    std::vector<std::string> items;
    QString title;
    bool seen = false;
    InNextDialog<dialogwindows::CFpgaLoaderSheet>([&](dialogwindows::CFpgaLoaderSheet& s) {
        auto* pages = s.findChild<widgets::COptionListBox*>();
        ASSERT_NE(pages, nullptr);
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(2)).center());
        auto* bar = s.ConfigPage()->findChild<tarkon::CListBoxExBuddy*>(QStringLiteral("listButtons"));
        auto* list = s.ConfigPage()->findChild<dialogwindows::CBitstreamListBox*>();
        ASSERT_TRUE(bar && list);
        QTimer::singleShot(0, [&] {
            QFileDialog* open = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return open && open->isVisible();
            }, 5000));
            seen = true;
            title = open->windowTitle();
            open->setDirectory(QString::fromStdString(folder));
            auto* name = open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("\"top_a.bit\" \"top_b.bin\" \"top_c.bit\""));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(bar->Button(0), Qt::LeftButton);
        for (int i = 0; i < list->count(); ++i)
            items.push_back(list->ItemText(i));
        s.reject();
    });
    Press(w, Qt::Key_Space);
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, QStringLiteral("Hold Ctrl Key to Select Multiple Bitstream Files"));
    EXPECT_EQ(items, files);
}

// The flash programmer of the SPI flash board loading through its FPGA, set
// up in the multiple flash programmer by mouse and keys: a second flash
// added from the group's menu, each flash and its file chosen; OK, Download
// programs F1 and F2 with their files' images, and the chain saved holds
// both.
TEST_F(ChainWindowStory, TheMultipleFlashProgrammerSetsUpBothFlashesThatDownloadPrograms)
{
    if (!fs::exists("/usr/bin/srec_cat"))
        GTEST_SKIP() << "srec_cat (Debian srecord) is not installed";
    std::string error;
    board = sim::SimBoard::Load(kSource + "/sim/boards/spiflash_tavrin.json", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    const std::string folder = shell.folder.File("multi");
    fs::create_directories(folder);
    // Two images of their own: the second the first with its bytes changed.
    const std::string images[] = {folder + "/flash1.mcs", folder + "/flash2.mcs"};
    fs::copy_file(kSource + "/examples/flash.mcs", images[0]);
    ASSERT_TRUE(rules::RunProcess("/usr/bin/srec_cat", {images[0], "-intel", "-xor", "0x5A", "-o", images[1], "-intel"}, "")
                    .Succeeded());
    // The example as a flash programmer loading through its FPGA, without
    // its flash and without its data file.
    std::string text = BareFlashExample();
    ASSERT_FALSE(text.empty());
    const auto replace = [&text](const std::string& a, const std::string& b) {
        const std::size_t at = text.find(a);
        ASSERT_NE(at, std::string::npos) << a;
        text.replace(at, a.size(), b);
    };
    replace("<Name>FPGA Loader</Name>", "<Name>Flash Programmer</Name>");
    replace("<AccessMode>SPI Flash Programming</AccessMode>", "<AccessMode>FPGA Loader Programming</AccessMode>");
    const std::string chain = folder + "/multi.xcf";
    shelltest::WriteText(chain, text);
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);

    bool finished = false;
    InNextDialog<CMultiFlashProgrammerDlg>([&](CMultiFlashProgrammerDlg& d) {
        widgets::CEditTreeCtrl* tree = d.Tree();
        widgets::EditTreeModel& m = tree->Model();
        const auto at = [tree](widgets::TreeItem item) {
            tree->scrollToItem(tree->ItemOf(item));
            const QRect label = tree->LabelRect(item);
            return QPoint(label.left() + 4, label.center().y());
        };
        // The loading device: only a "Tavrin" family's are offered.
        const widgets::TreeItem device = m.GetChildItem(m.FindItemByText(dialogs::kMfDeviceGroup));
        EXPECT_EQ(m.GetItemText(device), "sl10");
        InNextDialog<dialogwindows::CSelectDeviceDlg>([&](dialogwindows::CSelectDeviceDlg& s) {
            TypeIn(s, "family", "Tavrin Loader");
            TypeIn(s, "device", "tvl10");
            TypeIn(s, "package", "SIM10");
            QTest::keyClick(&s, Qt::Key_Return);
        });
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at(device));
        EXPECT_EQ(m.GetItemText(device), "tvl10");
        EXPECT_EQ(m.GetItemText(m.Children(device)[1]), "PON: TVL10-SIM10");
        const widgets::TreeItem group = m.FindItemByText(dialogs::kMfFlashGroup);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(group));
        QTimer::singleShot(0, [tree] {
            (void)QTest::qWaitFor([tree] { return tree->OpenMenu() && tree->OpenMenu()->isVisible(); }, 2000);
            if (QMenu* menu = tree->OpenMenu()) {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        QTest::keyClick(tree, Qt::Key_Insert);
        ASSERT_EQ(m.GetChildCount(group), 2);
        const char* names[] = {"simspi8", "simspi2"};
        for (int i = 0; i < 2; ++i) {
            const widgets::TreeItem entry = m.Children(group)[static_cast<std::size_t>(i)];
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(entry));
            InNextDialog<dialogwindows::CSelectVendorDeviceDlg>([&](dialogwindows::CSelectVendorDeviceDlg& s) {
                TypeIn(s, "family", "SimSPI Flash");
                TypeIn(s, "vendor", "Tarkon");
                TypeIn(s, "device", names[i]);
                TypeIn(s, "package", "SO8");
                QTest::keyClick(&s, Qt::Key_Return);
            });
            QTest::keyClick(tree, Qt::Key_Return);
            EXPECT_EQ(m.GetItemText(entry), "Device " + std::to_string(i + 1) + ": " + names[i]);
            AnswerFileDialog(images[i]);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at(m.Children(entry)[1]));
            EXPECT_EQ(m.GetItemText(m.Children(entry)[1]), images[i]);
        }
        BoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        finished = !d.isVisible();
        EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
        if (!finished)
            d.reject();
    });
    Press(w, Qt::Key_Space);
    ASSERT_TRUE(finished) << Pane(w);

    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(0, "Status"), "PASS") << Pane(w);
    for (int i = 0; i < 2; ++i) {
        const std::vector<std::uint8_t> image = SrecordImage(images[i], folder + "/image" + std::to_string(i) + ".bin");
        ASSERT_FALSE(image.empty());
        const auto& memory = board->Flashes()[static_cast<std::size_t>(i)]->Memory();
        ASSERT_GE(memory.size(), image.size());
        EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin())) << "F" << i + 1;
    }

    PressCtrl(w, Qt::Key_S);
    const std::unique_ptr<XcfFPGALoader> loader = SavedLoader(chain, shell.folder.Path());
    ASSERT_TRUE(loader && loader->GetFlashChainInfo());
    ASSERT_EQ(loader->GetFlashChainInfo()->GetDeviceCount(), 2);
    EXPECT_STREQ(loader->GetFlashChainInfo()->GetDevice(1)->GetName(), "simspi2");
    EXPECT_STREQ(loader->GetCPLDDeviceInfo()->GetName(), "tvl10");
}

// The flash example's loader edited as a user does: Space opens its sheet,
// and the Flash Device page's "&Select..." takes the serial MRAM (its own
// operations, "Erase Part on Programming Error" off), the page-mode part
// (its operation appended), the 8 Mbit flash (the box on again, the page
// mode gone, the first operation chosen) and the lockable part, whose
// unlock OK stores and the download runs on the parts' board.
TEST_F(ChainWindowStory, TheFlashExamplesLoaderTakesTheMramAndTheAccessPartsAndUnlocks)
{
    std::string error;
    board = sim::SimBoard::Load(kSource + "/sim/boards/spiflash_parts.json", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    const std::string folder = shell.folder.File("parts");
    fs::create_directories(folder);
    for (const char* name : {"flash.xcf", "flash.mcs"})
        fs::copy_file(kSource + "/examples/" + name, folder + "/" + name);
    chainwindows::ChainListWindow* w = Open(folder + "/flash.xcf");
    ASSERT_TRUE(w);
    w->Grid()->selectRow(0);

    struct Seen {
        std::vector<std::string> items;
        bool erase = false;
        int selected = -1;
    };
    std::vector<Seen> seen;
    bool finished = false;
    InNextDialog<dialogwindows::CFpgaLoaderSheet>([&](dialogwindows::CFpgaLoaderSheet& sheet) {
        auto* page = sheet.findChild<dialogwindows::CFPGALoader_Flash*>();
        ASSERT_TRUE(page);
        sheet.SetActivePage(page);
        auto* operation = page->findChild<QComboBox*>(QStringLiteral("operation"));
        auto* erase = page->findChild<QCheckBox*>(QStringLiteral("eraseOnError"));
        ASSERT_TRUE(operation && erase);
        const auto choose = [&](const char* family, const char* device) {
            InNextDialog<dialogwindows::CSelectVendorDeviceDlg>([&](dialogwindows::CSelectVendorDeviceDlg& s) {
                TypeIn(s, "family", family);
                TypeIn(s, "vendor", "Tarkon");
                TypeIn(s, "device", device);
                TypeIn(s, "package", "SO8");
                QTest::keyClick(&s, Qt::Key_Return);
            });
            QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
            Seen now;
            for (int i = 0; i < operation->count(); ++i)
                now.items.push_back(widgets::FromQt(operation->itemText(i)));
            now.erase = erase->isEnabled();
            now.selected = operation->currentIndex();
            seen.push_back(now);
        };
        // A pick in the operation list, as the mouse makes it.
        const auto pick = [operation](const char* name) {
            const int at = operation->findText(QString::fromLatin1(name));
            operation->setCurrentIndex(at);
            emit operation->activated(at);
        };
        choose("SPI Serial MRAM", "simmram1");
        choose("SimSPI Flash", "simspi1b");
        pick("Set POWER2 Mode");
        choose("SimSPI Flash", "simspi8");
        choose("SimSPI Protected Flash", "simspi4l");
        pick("SPI Flash Unlock Device");
        BoxAnswer ok(QMessageBox::Ok);
        QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        finished = !sheet.isVisible();
        EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
        if (!finished)
            sheet.reject();
    });
    Press(w, Qt::Key_Space);
    ASSERT_TRUE(finished) << Pane(w);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].items,
              (std::vector<std::string>{"SPI MRAM Program,Verify", "SPI MRAM Verify Only", "SPI MRAM Read and Save",
                                        "SPI MRAM Blank Check", "SPI MRAM Calculate File Size Checksum",
                                        "SPI MRAM Calculate Device Size Checksum", "SPI MRAM Bypass"}));
    EXPECT_FALSE(seen[0].erase);
    EXPECT_EQ(seen[1].items.back(), "Set POWER2 Mode");
    EXPECT_TRUE(seen[1].erase);
    EXPECT_EQ(std::count(seen[2].items.begin(), seen[2].items.end(), "Set POWER2 Mode"), 0);
    EXPECT_EQ(seen[2].selected, 0);
    EXPECT_EQ(std::count(seen[3].items.begin(), seen[3].items.end(), "SPI Flash Unlock Device"), 1);

    ASSERT_EQ(board->Flashes()[0]->Config().blockProtect, 0x1C);
    ASSERT_TRUE(Download(w)) << Pane(w);
    EXPECT_EQ(w->Model()->Text(0, "Status"), "DONE") << Pane(w);
    EXPECT_EQ(board->Flashes()[0]->Config().blockProtect, 0) << "the unlock cleared the protection";
}

// The Juvo2-type part of its own board, its feature row erased: the run asks
// how the row was locked before it erases it.
class FeatureRowErase : public ChainWindow {
protected:
    // A board as it comes: its feature row as the part leaves the factory.
    void FreshBoard()
    {
        std::string error;
        board = sim::SimBoard::Parse(shelltest::ReadText(kSource + "/sim/boards/juvo2.json"), "juvo2.json", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
    }
    std::string Chain()
    {
        const std::string path = shell.folder.File("juvo2.xcf");
        shelltest::WriteText(path, R"(<?xml version='1.0' encoding='utf-8' ?>
<!DOCTYPE qorXCF SYSTEM "QorXCF.dtd" >
<qorXCF version="18.0.2">
	<Chain>
		<Comm>JTAG</Comm>
		<Device>
			<Pos>1</Pos>
			<Ref>J1</Ref>
			<Vendor>Tarkon</Vendor>
			<Family>BrenvokJuvo2</Family>
			<Name>j2sim</Name>
			<IDCode>0x6A2B5EFB</IDCode>
			<Package>SIM8</Package>
			<PON>J2SIM-SIM8</PON>
			<Bypass>
				<InstrLen>8</InstrLen>
				<InstrVal>11111111</InstrVal>
				<BScanLen>1</BScanLen>
				<BScanVal>0</BScanVal>
			</Bypass>
			<Operation>Security Erase Feature Row</Operation>
		</Device>
	</Chain>
	<ProjectOptions>
		<Program>SEQUENTIAL</Program>
		<Process>ENTIRED CHAIN</Process>
	</ProjectOptions>
</qorXCF>
)");
        return path;
    }
    std::string FeatureRow() const { return sim::BitsToHex(board->Chain().Device(0).UpdatedValue("FEATROW")); }
};

TEST_F(FeatureRowErase, TheLockIsAskedByKeysAndTheProtectionKeyTakenBeforeTheRowIsErased)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys; // with Alt for a letter, then Return or Esc
        bool protectKey;           // the Flash Protection Key Setup follows
        const char* status;
    };
    const Case cases[] = {
        {"OK at once: not locked", {Qt::Key_Return}, false, "PASS"},
        {"locked with the flash protection key", {Qt::Key_F, Qt::Key_Return}, true, "PASS"},
        {"the encryption key cannot be chosen for the family", {Qt::Key_E, Qt::Key_Return}, false, "PASS"},
        {"not locked after another choice", {Qt::Key_F, Qt::Key_D, Qt::Key_Return}, false, "PASS"},
        {"cancelled", {Qt::Key_Escape}, false, "FAIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshBoard();
        chainwindows::ChainListWindow* w = Open(Chain());
        ASSERT_TRUE(w);
        bool encryptionOffered = true, notLockedMarked = false;
        shellqt::AnswerNext<CEraseFeatureRowDlg> options([&](CEraseFeatureRowDlg& d) {
            encryptionOffered = d.findChild<QRadioButton*>(QStringLiteral("lockedByEncryptionKey"))->isEnabled();
            notLockedMarked = d.findChild<QRadioButton*>(QStringLiteral("noFeatureRowLock"))->isChecked();
            // The letters are the window's shortcuts: the dialog has the keys.
            // The frame's activation after the check phase can arrive once
            // the dialog is up, where no window manager orders the two.
            const auto active = [&d] {
                if (!d.isActiveWindow())
                    d.activateWindow();
                return QTest::qWaitFor([&d] { return d.isActiveWindow(); }, 5000);
            };
            for (const Qt::Key key : c.keys) {
                ASSERT_TRUE(active());
                const bool letter = key != Qt::Key_Return && key != Qt::Key_Escape;
                QTest::keyClick(&d, key, letter ? Qt::AltModifier : Qt::NoModifier);
                if (!letter)
                    continue;
                // The choice's click is animated: wait for it, not a fixed time.
                const char* name = key == Qt::Key_E   ? "lockedByEncryptionKey"
                                   : key == Qt::Key_F ? "lockedByProtectKey"
                                                      : "noFeatureRowLock";
                auto* radio = d.findChild<QRadioButton*>(QString::fromLatin1(name));
                if (radio->isEnabled())
                    EXPECT_TRUE(QTest::qWaitFor([radio] { return radio->isChecked(); }, 5000)) << name;
                else
                    QTest::qWait(300);
            }
        });
        shellqt::AnswerNext<CFlashProtectKeyDlg> protect([](CFlashProtectKeyDlg& d) {
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&d] { return d.isActiveWindow(); }, 5000));
            QTest::keyClick(&d, Qt::Key_A, Qt::AltModifier); // "&Apply" with the default key
        });
        ASSERT_TRUE(Download(w)) << Pane(w);
        EXPECT_TRUE(options.seen);
        EXPECT_EQ(options.title, "Erase Feature Row Options");
        EXPECT_FALSE(encryptionOffered);
        EXPECT_TRUE(notLockedMarked);
        EXPECT_EQ(protect.seen, c.protectKey) << Pane(w);
        EXPECT_EQ(w->Model()->Text(0, "Status"), c.status) << Pane(w);
        EXPECT_EQ(FeatureRow() == std::string(20, '0'), std::string(c.status) == "PASS") << FeatureRow();
        BoxAnswer no(QMessageBox::No);
        frame->CloseAllChainWindows();
    }
}

// The operations that lock the Juvo2-type part's feature row, set up in
// Device Information as a user meets them: choosing the operation opens its
// key dialog, whose Apply without a key file offers to save one (Yes saves
// it); the option button opens the dialog again, where the loaded file is
// named in a note. The download then programs the key and locks the row.
class FeatureRowLock : public FeatureRowErase {
protected:
    struct Lock {
        const char* operation;
        const char* key;      // typed in hexadecimal form
        const char* question; // Apply without a key file
        const char* file;     // the key file saved
        const char* keyRegister;
        const char* keyHeld;  // the key register after the run: the first typed bit shifted first
        const char* lockedBy; // the lock register after the run
    };

    template <typename KeyDialog>
    void SetUpByKeys(chainwindows::ChainListWindow* w, const Lock& lock, std::vector<std::string>& questions)
    {
        const std::string file = shell.folder.File(lock.file);
        // The key typed, then Apply: the question's Yes saves the file.
        const auto typeAndApply = [&](KeyDialog& k) {
            shellqt::ChooseByKeys(k, "format", "Hexadecimal");
            TypeIn(k, "key", lock.key);
            TypeIn(k, "keyAgain", lock.key);
            InNextDialog<QMessageBox>([&](QMessageBox& box) {
                questions.push_back(widgets::FromQt(box.text()));
                AnswerKeyFile(file, "pw");
                QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
            });
            Click(k, "apply");
            if (k.isVisible())
                QTest::keyClick(&k, Qt::Key_Escape);
        };
        // The saved file loaded again: Apply only names it.
        const auto loadAndApply = [&](KeyDialog& k) {
            AnswerKeyFile(file, "pw");
            Click(k, "loadFromFile");
            Click(k, "apply");
            if (k.isVisible())
                QTest::keyClick(&k, Qt::Key_Escape);
        };
        bool added = false;
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            InNextDialog<dialogwindows::CSelectDeviceDlg>([&](dialogwindows::CSelectDeviceDlg& s) {
                TypeIn(s, "family", "BrenvokJuvo2");
                TypeIn(s, "device", "j2sim");
                TypeIn(s, "package", "SIM8");
                QTest::keyClick(&s, Qt::Key_Return);
            });
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
            InNextDialog<KeyDialog>(typeAndApply);
            shellqt::ChooseByKeys(d, "operation", lock.operation);
            InNextDialog<KeyDialog>(loadAndApply);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("options")), Qt::LeftButton);
            QTest::keyClick(&d, Qt::Key_Return);
            added = !d.isVisible();
            if (!added)
                QTest::keyClick(&d, Qt::Key_Escape);
        });
        Press(w, Qt::Key_Insert);
        EXPECT_TRUE(added) << Pane(w);
    }

    void Check(const Lock& lock, bool encryption)
    {
        FreshBoard();
        tarkon::CChildFrame* child = frame->OpenChainWindow("");
        ASSERT_TRUE(child);
        chainwindows::ChainListWindow* w = child->findChild<chainwindows::ChainListWindow*>();
        BoxAnswer ok(QMessageBox::Ok);
        std::vector<std::string> questions;
        if (encryption)
            SetUpByKeys<CEncryptionKeyDlg>(w, lock, questions);
        else
            SetUpByKeys<CFlashProtectKeyDlg>(w, lock, questions);
        const std::string file = shell.folder.File(lock.file);
        EXPECT_EQ(questions, std::vector<std::string>{lock.question});
        EXPECT_TRUE(fs::exists(file));
        EXPECT_NE(Pane(w).find("Note: This " + file + " file will be required to un-lock the feature row latter."),
                  std::string::npos)
            << Pane(w);
        ASSERT_NE(w->View().GetRowDevice(0), nullptr);
        EXPECT_STREQ(w->View().GetRowDevice(0)->GetOperation(), lock.operation);

        ASSERT_TRUE(Download(w)) << Pane(w);
        EXPECT_EQ(w->Model()->Text(0, "Status"), "PASS") << Pane(w);
        const sim::SimDevice& part = board->Chain().Device(0);
        EXPECT_EQ(sim::BitsToHex(part.UpdatedValue(lock.keyRegister)), lock.keyHeld);
        EXPECT_EQ(sim::BitsToHex(part.UpdatedValue("FRLOCK")), lock.lockedBy);
    }
};

TEST_F(FeatureRowLock, TheFlashProtectionKeyIsSavedToItsFileAndLocksTheRow)
{
    Check({"Security Program Flash Protect Key with Lock", "0123456789ABCDEF",
           "Do you want to save the protection key in a Protection Key (.key) file?\r\nThe file will be required to "
           "un-lock the feature row latter.\r\n",
           "j2sim.key", "PKEY", "F7B3D591E6A2C480", "02"},
          false);
}

TEST_F(FeatureRowLock, TheEncryptionKeyIsSavedToItsFileAndLocksTheRow)
{
    Check({"Security Program Encryption Key with Lock", "00112233445566778899AABBCCDDEEFF",
           "Do you want to save the encryption key in a Encryption Key (.bek) file?\r\nThe file will be required to "
           "un-lock the feature row latter.\r\n",
           "j2sim.bek", "KEY", "FF77BB33DD559911EE66AA22CC448800", "01"},
          true);
}

// Device Information's Advanced on U3, as a user reaches it: the UES typed
// and written into the data file that the chain window holds for U3; the
// file gets the new signature and keeps its fuses, and a second opening
// shows the written signature.
TEST_F(ChainWindow, AdvancedWritesTheUesIntoTheDataFileTheWindowHolds)
{
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    const std::string jed = shell.folder.File("u3.jed");
    const std::vector<std::string> rows = programtest::RowsOfJedec(jed);
    // Questions answered Yes, anything else said taken with OK.
    std::vector<std::string> said;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        QAbstractButton* b = box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes) : box->button(QMessageBox::Ok);
        if (!b)
            return;
        said.push_back(widgets::FromQt(box->text()));
        QTest::mouseClick(b, Qt::LeftButton);
    });
    answer.start();
    std::string shownAgain;
    const auto advanced = [&](const std::function<void(dialogwindows::CAdvancedDeviceInfoDlg&)>& act) {
        bool done = false;
        InNextDialog<dialogwindows::CDeviceInfoDlg>([&](dialogwindows::CDeviceInfoDlg& d) {
            InNextDialog<dialogwindows::CAdvancedDeviceInfoDlg>([&](dialogwindows::CAdvancedDeviceInfoDlg& a) {
                act(a);
                QTest::keyClick(&a, Qt::Key_Escape);
            });
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("advanced")), Qt::LeftButton);
            QTest::keyClick(&d, Qt::Key_Escape);
            done = true;
        });
        w->Grid()->selectRow(2);
        Press(w, Qt::Key_Space);
        EXPECT_TRUE(done);
    };
    advanced([&](dialogwindows::CAdvancedDeviceInfoDlg& a) {
        TypeIn(a, "ues", "12345678");
        QTest::mouseClick(a.findChild<QPushButton*>(QStringLiteral("write")), Qt::LeftButton);
    });
    EXPECT_EQ(said, std::vector<std::string>{"Overwrite the Data file?\r\n"});
    EXPECT_NE(shelltest::ReadText(jed).find("U00010010001101000101011001111000*"), std::string::npos)
        << shelltest::ReadText(jed);
    EXPECT_EQ(programtest::RowsOfJedec(jed), rows);
    advanced([&](dialogwindows::CAdvancedDeviceInfoDlg& a) {
        auto* ues = a.findChild<QLineEdit*>(QStringLiteral("ues"));
        ASSERT_NE(ues, nullptr);
        shownAgain = widgets::FromQt(ues->text());
    });
    EXPECT_EQ(shownAgain, "12345678");
}
