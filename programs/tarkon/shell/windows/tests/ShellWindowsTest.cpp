/*
 * Runs the shell's windows and dialogs on the test's own Qt event loop and works them with keys
 * and mouse clicks. A test usually builds a Frame, a main frame over a test shell with its own
 * folder and settings, sends it a command and then reads back settings, pane text, files or the
 * boxes shown. Modal boxes block the call that opens them, so whatever answers them is a timer
 * created before that call and fired by the box's own loop. Where a thread plays a run, the GUI
 * thread must keep handling events until the thread has its answer, and only then join it.
 * Launched programs are small shell scripts written into the test's folder, which record how they
 * were called.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "platform/system/CableLock.h"
#include "platform/system/Clock.h"
#include "platform/system/tests/ScopedEnv.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/startup/CableWait.h"
#include "programs/tarkon/shell/startup/TarkonApp.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/BackgroundDialog.h"
#include "programs/tarkon/shell/windows/ChildFrame.h"
#include "widgets/BiSplitterWnd.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/QtStartupWindows.h"
#include "programs/tarkon/shell/windows/SplashPopup.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/SupportDialog.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "programs/tarkon/shell/windows/WaitDialog.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/Controls.h"
#include "widgets/Menus.h"
#include "widgets/PaintedControls.h"
#include "widgets/DesktopFiles.h"
#include "widgets/QtText.h"
#include "widgets/tests/DesktopStandIn.h"
#include "widgets/tests/FileDialogAnswer.h"

namespace {

using shellqt::BoxAnswer;
using shellqt::WaitFor;

// Both paths come from macros set by the build. They must be string literals, as a later test
// joins TARKON_SOURCE_DIR to its neighbours at compile time.
const std::string kBin = TARKON_BIN_DIR;
const std::string kExamples = std::string(TARKON_SOURCE_DIR) + "/examples";

// A main frame over a test shell of its own.
struct Frame : shelltest::TestShell {
    // The context belongs to the base class, so it exists before either member. The host is built
    // next, because the frame takes a reference to it.
    Frame() : host(context), frame(context, host)
    {
        // The frame's user interface can be hooked into the context only here, once the frame has
        // been built.
        context.ui = &frame.Ui();
        context.g_bCommandLineMode = false;
    }
    // This body runs before the members are destroyed, so the context, which outlives them in the
    // base class, does not keep a pointer into a frame that is going away.
    ~Frame() { context.ui = nullptr; }
    // Keep host declared before frame: members are built in this order and destroyed in reverse,
    // so the frame has its host for its whole life.
    tarkon::TarkonWidgetHost host;
    tarkon::CMainFrame frame;
};

// InitInstance does not return until the frame closes, so the checks run in a timer callback
// inside it. The callback only records what it finds, and the expectations are tested after the
// loop has ended.
TEST(MainWindow, StartsWithTheFramedChainWindowAndExitStoresItsPlace)
{
    shelltest::TestShell shell;
    tarkon::WriteProfileString(shell.context, "Directory", "Working Directory", shell.folder.Path());
    tarkon::WriteSetting(shell.context, "TARKONSYS GUI", "Default XCF", kExamples + "/chain.xcf");
    shell.context.ui = nullptr;
    tarkon::QtStartupWindows windows(0, nullptr);
    tarkon::CTarkonApp app(shell.context);
    app.SetProgramPath(kBin + "/tarkon");
    app.SetStartupWindows(&windows);

    // These start as failures, so a callback that returns early, or does not run at all, shows up
    // in the expectations at the end.
    std::string title, chainTitle, fileMenu;
    bool framed = false, unserved = false, exitedByKeys = false, splash = false, splashClosed = false, faded = false;
    std::string trayTip;
    bool tray = false;
    // Start-up runs events before its loop (the dimmed frame, the picture):
    // the checks start once the frame shows its chain window.
    QTimer ready;
    ready.setInterval(5);
    QObject::connect(&ready, &QTimer::timeout, [&] {
        // The timer can fire before start-up has made the frame or its chain window. The tests go
        // from left to right so that a null frame is not used, and the next tick tries again.
        tarkon::CMainFrame* frame = windows.MainFrame();
        if (!frame || !frame->isVisible() || !frame->ActiveChainWindow())
            return;
        // Stopped before anything below handles events. WaitFor would otherwise let the timer fire
        // again and enter this callback a second time while the first is still at work.
        ready.stop();
        // Whatever the checks find, the frame closes, so the run ends.
        const auto ensureClosed = qScopeGuard([frame] { QTimer::singleShot(0, frame, [frame] { frame->close(); }); });
        // The start-up picture shows over the frame; a click closes it early.
        splash = tarkon::CSplashPopup::Instance() != nullptr;
        // The picture may be gone already. Then there is nothing to click, and splash stays false
        // for the expectation below.
        if (splash)
            QTest::mouseClick(tarkon::CSplashPopup::Instance(), Qt::LeftButton);
        splashClosed = WaitFor([] { return tarkon::CSplashPopup::Instance() == nullptr; });
        faded = frame->findChild<widgets::CFadeWnd*>() == nullptr;
        tray = frame->TrayIcon() != nullptr;
        trayTip = tray ? frame->TrayIcon()->ToolTip() : std::string();
        title = widgets::FromQt(frame->windowTitle());
        tarkon::CChildFrame* chain = frame->ActiveChainWindow();
        chainTitle = widgets::FromQt(chain->windowTitle());
        // The widgets are found by object name, so renaming one in the chain window makes this
        // false. The status pane stands below the tree and grid: the outer splitter is vertical
        // and the inner one horizontal.
        framed = chain->findChild<QTreeWidget*>("DeviceTree") && chain->findChild<QTableWidget*>("ChainGrid") &&
                 chain->findChild<QPlainTextEdit*>("StatusPane") &&
                 chain->OuterSplitter()->orientation() == Qt::Vertical &&
                 chain->InnerSplitter()->orientation() == Qt::Horizontal;
        // The dialog library is not handed in here: its commands wait greyed.
        unserved = !frame->Actions().Find(57)->isEnabled();
        // The File menu by its mnemonic, then Exit by its own.
        QApplication::setActiveWindow(frame);
        // Key presses need an active window. Returning here leaves exitedByKeys false, and the
        // scope guard still closes the frame, so InitInstance returns.
        if (!QTest::qWaitForWindowActive(frame))
            return;
        QTest::keyClick(frame, Qt::Key_F, Qt::AltModifier);
        if (!WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }))
            return;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The key an item shows: its own, or the chain window's that it names.
        for (QAction* a : menu->actions()) {
            // Hidden items are left out, so the expected string does not depend on how many recent
            // files there are.
            if (!a->isVisible())
                continue; // the places of recent files not yet there
            const QStringList text = a->text().split(QLatin1Char('\t'));
            // An action with a shortcut of its own shows that one; otherwise the part of its text
            // after the tab counts. A text of "&Open...\tCtrl+O" without a shortcut adds
            // "&Open...=Ctrl+O;". A separator has neither text nor key and adds "=;".
            const QString key = a->shortcut().isEmpty() && text.size() > 1 ? text[1] : a->shortcut().toString();
            fileMenu += widgets::FromQt(text[0] + "=" + key) + ";";
        }
        // The X is the mnemonic of "E&xit" and goes to the open menu, not to the frame.
        QTest::keyClick(menu, Qt::Key_X);
        exitedByKeys = WaitFor([frame] { return !frame->isVisible(); });
    });
    ready.start();
    // Blocks here through start-up, the checks above and the closing of the frame.
    const int rc = app.InitInstance({kBin + "/tarkon"});

    EXPECT_EQ(rc, 0);
    // \xAE is the registered sign as a single byte. The space after it ends the hex escape; a hex
    // digit in that place would be read as part of it.
    EXPECT_EQ(title, "BVK Tarkon\xAE System Version  18.0.2");
    EXPECT_EQ(chainTitle, "chain.xcf");
    EXPECT_TRUE(framed);
    EXPECT_TRUE(unserved);
    EXPECT_TRUE(splash);
    EXPECT_TRUE(splashClosed);
    EXPECT_TRUE(faded) << "the dimmed picture goes once the database is in";
    EXPECT_TRUE(tray);
    // Also where no notification area runs yet: the icon comes with one.
    EXPECT_EQ(trayTip, "Tarkon\xAE System Version 18.0.2");
    EXPECT_TRUE(exitedByKeys);
    // The order of the items is checked as well as their keys, because the string is built in menu
    // order.
    EXPECT_EQ(fileMenu, "&New=Ctrl+N;&Open...=Ctrl+O;&Import File=Ctrl+R;&Save=Ctrl+S;Save &As...=;=;S&can Chain=F2;"
                        "Scan &Mixed Chain=F3;=;&Print...=Ctrl+P;Print Pre&view=;P&rint Setup...=;=;Recent File=;=;E&xit=;");
    // The position is written while the frame closes, so it can be read only after InitInstance
    // has returned.
    EXPECT_FALSE(tarkon::ReadProfileString(shell.context, "Position", "MainWnd").empty());
}

// Runs the built program as a process of its own, because the test's process already has a Qt
// application.
TEST(MainWindow, WindowModeWithoutADisplaySaysSoAndEndsWithTheSyntaxCode)
{
    // Four ways to ask for the window: no argument at all, the switch in both spellings, and the
    // switch together with a chain file.
    for (const char* mode : {"", " -w", " /w", " -w -infile " TARKON_SOURCE_DIR "/examples/chain.xcf"}) {
        shelltest::TempFolder folder;
        const std::string out = folder.File("err.txt");
        // The variables are removed for the child alone. Settings and state go to the temporary
        // folder, input is empty, and the error output is kept for the check below.
        const std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME=" + folder.Path() +
            " XDG_STATE_HOME=" + folder.Path() + " " + kBin + "/tarkon" + mode + " </dev/null 2>" + out;
        // std::system returns a wait status, not the exit code, so it must be known to be a normal
        // exit before WEXITSTATUS means anything.
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << mode;
        // An exit code keeps only its low eight bits: -19 arrives as 256 - 19 = 237, and the cast
        // to a signed byte turns that back into -19.
        EXPECT_EQ(static_cast<std::int8_t>(WEXITSTATUS(status)), -19) << mode;
        // Position 0 means the error output has to start with this line; text may follow it.
        EXPECT_EQ(shelltest::ReadText(out).find("tarkon: no display; run it with a chain file (tarkon -help).\n"), 0u)
            << mode << ": " << shelltest::ReadText(out);
    }
}

// Each command gets a fresh frame whose start folder holds none of the programs, so every launch
// fails and has to say so both in a box and in the status pane.
TEST(MainWindow, CommandsOfMissingProgramsTellTheUser)
{
    for (const std::uint32_t id : {tarkon::cmd::kKestrad, tarkon::cmd::kPromwright, tarkon::cmd::kSvfStepper,
                                   tarkon::cmd::kDatabaseInstall}) {
        Frame f;
        f.context.g_strStartDir = f.folder.Path();
        // The chain window is opened for its status pane, which is read at the end of the round.
        f.frame.OpenChainWindow("");
        // Has to exist before the command: the box holds OnCommand until its timer, running in the
        // box's loop, presses OK.
        BoxAnswer answer(QMessageBox::Ok);
        f.frame.OnCommand(id);
        ASSERT_EQ(answer.texts.size(), 1u) << id;
        // BoxAnswer keeps "title|text", so the bar at the front of the pattern pins the message to
        // the very start of the box's text.
        EXPECT_NE(answer.texts[0].find("|\r\nError loading \r\n" + f.folder.Path() + "/"), std::string::npos)
            << answer.texts[0];
        EXPECT_NE(f.frame.ActiveChainWindow()->StatusPane()->Text().find("Error loading"), std::string::npos);
    }
    // Kestrad says first that the serial cable is not its own.
    Frame f;
    f.context.g_strStartDir = f.folder.Path();
    tarkon::WriteSetting(f.context, "Port and Cable Setting", "Cable", "NARV Serial");
    BoxAnswer answer(QMessageBox::Ok);
    f.frame.OnCommand(tarkon::cmd::kKestrad);
    // One BoxAnswer serves both boxes, as its timer keeps running: the cable warning comes first,
    // then the failed launch.
    ASSERT_EQ(answer.texts.size(), 2u);
    EXPECT_NE(answer.texts[0].find("|\r\nWarning: Kestrad is not supported NARV serial Download Cable in this Version.\r\n"),
              std::string::npos)
        << answer.texts[0];
    // Nor does a scan run over it.
    answer.texts.clear();
    // Counted before the scan, so that a refused scan can be shown to have opened no chain window.
    const int windows = static_cast<int>(f.frame.Client()->subWindowList().size());
    f.frame.OnCommand(tarkon::cmd::kScanChain);
    ASSERT_EQ(answer.texts.size(), 1u);
    EXPECT_NE(answer.texts[0].find("|\r\nScan is not supported with NARV serial Download Cable in this Version.\r\n"),
              std::string::npos)
        << answer.texts[0];
    EXPECT_EQ(f.frame.Client()->subWindowList().size(), windows);
}

// SvfStepper starts on a cable Tarkon has let go of; Promwright, which
// drives no cable, leaves it held.
TEST(MainWindow, AProgramThatDrivesTheCableStartsAfterTarkonLetsGoOfIt)
{
    // The runtime folder is redirected before the engine is made. Locals are destroyed in reverse
    // order, so the setting and the folder outlast the engine.
    shelltest::TempFolder runtime("launchlock");
    platform::test::ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().c_str());
    cablelink::ScopedEngine engine;
    Frame f;
    f.context.g_strStartDir = f.folder.Path();
    // Both scripts append their own path to this one file, so the order of launches does not erase
    // a record.
    const std::string started = f.folder.File("started.txt");
    for (const char* program : {"svfstepper", "promwright"}) {
        const std::string path = f.folder.File(program);
        shelltest::WriteText(path, "#!/bin/sh\necho \"$0\" >> '" + started + "'\n");
        // A script can be started as a program only with its execute permission set.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    struct Case {
        std::uint32_t id;
        bool held;
    };
    // The order matters little to the locks: Promwright leaves the lock held, so in the second
    // round TakeCableLock has to succeed for an engine that already holds it. SvfStepper then has
    // to end with it released.
    for (const Case c : {Case{tarkon::cmd::kPromwright, true}, Case{tarkon::cmd::kSvfStepper, false}}) {
        ASSERT_EQ(engine.Get().TakeCableLock(cablelink::kParallelLock, cablelink::Engine::LockWait::Silent), kCableOk);
        f.frame.OnCommand(c.id);
        EXPECT_EQ(engine.Get().HoldsCableLock(cablelink::kParallelLock), c.held) << c.id;
    }
    // The command does not wait for the program, so its line may reach the file a little later;
    // the wait gives it up to ten seconds.
    EXPECT_TRUE(WaitFor([&] { return shelltest::ReadText(started).find("svfstepper") != std::string::npos; }));
}

TEST(MainWindow, ViewLogFileSaysWhenTheLogCannotBeRead)
{
    Frame f;
    // The folder "gone" is not created, so the log file can be neither read nor written.
    f.context.g_strLogFileName = f.folder.File("gone/Tarkon.log");
    BoxAnswer answer(QMessageBox::Ok);
    f.frame.OnCommand(tarkon::cmd::kViewLog);
    // The line that says so cannot reach the log either, which says that next.
    ASSERT_GE(answer.texts.size(), 1u);
    EXPECT_NE(answer.texts[0].find("|\r\nError opening Report file\r\n" + f.context.g_strLogFileName +
                                   ".\r\nOpen not done.\r\n"),
              std::string::npos)
        << answer.texts[0];
}

// The Help menu by its mnemonic, then an item by its own.
void ChooseFromHelpMenu(QWidget& frame, Qt::Key item)
{
    // Alt+H opens the menu from the frame, which therefore has to be the active window.
    QTest::keyClick(&frame, Qt::Key_H, Qt::AltModifier);
    // A failed ASSERT leaves only this helper, not the calling test. The caller goes on, and its
    // own wait for an opened path then fails.
    ASSERT_TRUE(WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), item);
}

// The first part records what the viewer is asked to open, and the last one leaves no program to
// be found. The list of paths only grows, so each step waits for its total and then compares.
TEST(MainWindow, HelpAndTutorialsOpenTheirFilesWithTheDesktopAndABoxSaysWhenNoViewerDoes)
{
    ASSERT_TRUE(std::filesystem::is_regular_file(kBin + "/webhelp/html/index.htm")) << "the page ships beside tarkon";
    Frame f;
    // F1 and the menu mnemonics reach the frame only when it is shown and active.
    f.frame.show();
    QApplication::setActiveWindow(&f.frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    // The page is expected below the test shell's own folder, not in the program folder that was
    // checked above.
    const std::string page = f.folder.Path() + "/webhelp/html/index.htm";
    const std::string tutorial = f.folder.File("tarkon-tutor.chm");
    QAction* tutorials = f.frame.Actions().Find(tarkon::cmd::kTutorials);
    {
        widgetstest::DesktopStandIn viewer;
        QTest::keyClick(&f.frame, Qt::Key_F1);
        ChooseFromHelpMenu(f.frame, Qt::Key_H);
        // F1 is one path and the Help menu's item another; both have to open the same page. The
        // paths may arrive only after the keys have been handled.
        ASSERT_TRUE(WaitFor([&] { return viewer.Paths().size() == 2; }));
        EXPECT_EQ(viewer.Paths(), (std::vector<std::string>{page, page}));
        // Without the tutorial beside the program its item waits greyed.
        f.frame.UpdateCommands();
        EXPECT_FALSE(tutorials->isEnabled());
        // No call to UpdateCommands follows the file's creation, so the item can be chosen only if
        // its state is brought up to date on the way through the menu.
        shelltest::WriteText(tutorial, "tutorial");
        ChooseFromHelpMenu(f.frame, Qt::Key_T);
        ASSERT_TRUE(WaitFor([&] { return viewer.Paths().size() == 3; }));
        EXPECT_EQ(viewer.Paths().back(), tutorial);
        // F1 and Shift+F1 in a dialog of the program, where its focus is,
        // open the program's page: neither has a page of its own.
        for (const std::uint32_t id : {tarkon::cmd::kFileLocations, tarkon::cmd::kAbout}) {
            shellqt::AnswerNext<QDialog> help([](QDialog& d) {
                // A dialog with no focus widget gets the keys itself.
                QWidget* focus = d.focusWidget() ? d.focusWidget() : &d;
                QTest::keyClick(focus, Qt::Key_F1);
                QTest::keyClick(focus, Qt::Key_F1, Qt::ShiftModifier);
                // Without this the dialog would stay open and trigger() below would not return.
                d.reject();
            });
            // Returns only once the callback above has closed the dialog, so help.seen can be read
            // straight after it.
            f.frame.Actions().Find(id)->trigger();
            EXPECT_TRUE(help.seen) << id;
        }
        // Three paths from before, and two dialogs with two keys each: 3 + 2 * 2 = 7.
        ASSERT_TRUE(WaitFor([&] { return viewer.Paths().size() == 7; }));
        EXPECT_EQ(viewer.Paths(), (std::vector<std::string>{page, page, tutorial, page, page, page, page}));
    }
    // No program of the desktop takes the page: a box says so.
    const platform::test::ScopedEnv path("PATH", "/nonexistent");
    BoxAnswer answer(QMessageBox::Ok);
    QTest::keyClick(&f.frame, Qt::Key_F1);
    ASSERT_TRUE(WaitFor([&] { return !answer.texts.empty(); }));
    EXPECT_NE(answer.texts[0].find(widgets::NoViewerText(page)), std::string::npos) << answer.texts[0];
}

// Runs the same command with an installer that succeeds and one that fails, and tells from the
// device list's address whether the database was read again.
TEST(MainWindow, TheDatabaseInstallerIsWaitedForAndItsDatabaseReadOnlyWhenItSucceeds)
{
    for (const int exitCode : {0, 1}) {
        Frame f;
        // The program's folder holds the installer and what the database reader needs.
        for (const char* file : {"QorXDF.dtd", "ErrorList.txt"})
            std::filesystem::copy_file(kBin + "/" + file, f.folder.File(file));
        f.context.g_strDatabaseDir = kBin + "/DataBase";
        // Loads a list beforehand, so that there is something for the installer's success to
        // replace and for its failure to leave alone.
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(f.context), 0);
        // Kept only to compare addresses. After a reload the list it pointed to may be gone, so it
        // must not be dereferenced.
        const DeviceList* before = f.context.g_pDeviceList.get();
        const std::string args = f.folder.File("args.txt");
        const std::string installer = f.folder.File("database");
        // The script writes its arguments one to a line and then ends with the round's exit code.
        shelltest::WriteText(installer, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args + "'\nexit " +
                                            std::to_string(exitCode) + "\n");
        std::filesystem::permissions(installer, std::filesystem::perms::owner_all);
        f.frame.OnCommand(tarkon::cmd::kDatabaseInstall);
        // Read without any waiting: the file can be complete here only because the command waited
        // for the installer to end.
        EXPECT_EQ(shelltest::ReadText(args), "/dir=" + f.folder.Path() + "\n") << "it ended before the command";
        // A new list after exit code 0, the same one after 1.
        EXPECT_EQ(f.context.g_pDeviceList.get() != before, exitCode == 0) << exitCode;
        EXPECT_TRUE(f.context.g_pDeviceList);
    }
}

// Triggers one choice out of each pair and checks three things: the stored value, the mark on the
// chosen item, and no mark on its counterpart.
TEST(MainWindow, OptionCommandsKeepTheirChoiceAndCheckIt)
{
    Frame f;
    widgets::CommandActions& actions = f.frame.Actions();
    actions.Find(tarkon::cmd::kFullScan)->trigger();
    actions.Find(tarkon::cmd::kUesDecimal)->trigger();
    actions.Find(tarkon::cmd::kMonitorOn)->trigger();
    // The stored words differ by setting: a full scan is kept as LimitedScan "No", while the other
    // two store "TRUE".
    EXPECT_EQ(tarkon::ReadSetting(f.context, "AutoScan Options", "LimitedScan"), "No");
    EXPECT_EQ(tarkon::ReadSetting(f.context, "DisplayUES Options", "Decimal"), "TRUE");
    EXPECT_EQ(tarkon::ReadSetting(f.context, "Port and Cable Setting", "Monitor Connection"), "TRUE");
    for (const std::uint32_t id : {tarkon::cmd::kFullScan, tarkon::cmd::kUesDecimal, tarkon::cmd::kMonitorOn})
        EXPECT_TRUE(actions.Find(id)->isChecked()) << id;
    for (const std::uint32_t id : {tarkon::cmd::kLimitedScan, tarkon::cmd::kUesHex, tarkon::cmd::kMonitorOff})
        EXPECT_FALSE(actions.Find(id)->isChecked()) << id;

    // The driver installer tells how Linux lets users open the cables, from
    // the rules file beside the program as installed (the install's link to
    // its prefix's udev folder), not the source tree's.
    const std::string prefix = std::filesystem::canonical(f.folder.Path()).string() + "/prefix";
    // Builds the layout of an installed program below the test's folder: the rules file in
    // lib/udev/rules.d, and beside the program only a link to it.
    std::filesystem::create_directories(prefix + "/lib/udev/rules.d");
    std::filesystem::create_directories(prefix + "/lib/tarkon");
    std::filesystem::copy_file(TARKON_SOURCE_DIR "/scripts/60-tarkon-cables.rules", prefix + "/lib/udev/rules.d/60-tarkon-cables.rules");
    // A relative target is resolved from the link's own folder: lib/tarkon/../udev/rules.d is
    // lib/udev/rules.d, so the link holds wherever the prefix lies.
    std::filesystem::create_symlink("../udev/rules.d/60-tarkon-cables.rules", prefix + "/lib/tarkon/60-tarkon-cables.rules");
    // The start folder is changed only around the command and put back straight after it.
    const std::string startDir = f.context.g_strStartDir;
    f.context.g_strStartDir = prefix + "/lib/tarkon";
    BoxAnswer answer(QMessageBox::Ok);
    actions.Find(tarkon::cmd::kDriverInstaller)->trigger();
    f.context.g_strStartDir = startDir;
    ASSERT_EQ(answer.texts.size(), 1u);
    // The command line shown has to name the file the link leads to, not the link beside the
    // program.
    EXPECT_NE(answer.texts[0].find("  sudo cp " + prefix + "/lib/udev/rules.d/60-tarkon-cables.rules /etc/udev/rules.d/\r\n"),
              std::string::npos)
        << answer.texts[0];
    EXPECT_EQ(answer.texts[0].find("scripts/"), std::string::npos) << answer.texts[0];
    EXPECT_NE(answer.texts[0].find("|\r\nFile qorDriverInstl.exe cannot be opened or\r\ncannot be found in the same "
                                   "directory as Tarkon.EXE\r\n This file is necessary to install/Uninstall BVK NT "
                                   "driver.\r\n"),
              std::string::npos)
        << answer.texts[0];
}

// The driver installer is the suite's driver checks beside the program,
// started without waiting and with the cable left as it is.
TEST(MainWindow, TheDriverInstallerStartsTheDriverChecks)
{
    shelltest::TempFolder runtime("driverlock");
    platform::test::ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().c_str());
    cablelink::ScopedEngine engine;
    Frame f;
    f.context.g_strStartDir = f.folder.Path();
    const std::string started = f.folder.File("started.txt");
    const std::string path = f.folder.File("qordriverinstl");
    // The script records its working folder, which shows both that it ran and where it was
    // started.
    shelltest::WriteText(path, "#!/bin/sh\npwd >> '" + started + "'\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    // Taken beforehand, so that the check after the launch can show that the command did not
    // release it.
    ASSERT_EQ(engine.Get().TakeCableLock(cablelink::kParallelLock, cablelink::Engine::LockWait::Silent), kCableOk);
    BoxAnswer answer(QMessageBox::Ok);
    f.frame.Actions().Find(tarkon::cmd::kDriverInstaller)->trigger();
    // The text after << is evaluated only when the expectation fails, and then the list has at
    // least one entry, so texts[0] exists.
    EXPECT_TRUE(answer.texts.empty()) << answer.texts[0];
    EXPECT_TRUE(engine.Get().HoldsCableLock(cablelink::kParallelLock));
    ASSERT_TRUE(WaitFor([&] { return !shelltest::ReadText(started).empty(); }));
    // The script's line ends in a newline, which is cut off. Both sides are made canonical,
    // because pwd may spell the temporary folder differently when it is reached through a link.
    EXPECT_EQ(std::filesystem::canonical(shelltest::ReadText(started).substr(0, shelltest::ReadText(started).find('\n'))),
              std::filesystem::canonical(f.folder.Path()));
}

// The dialog changes the client area at once, as a preview, so Cancel has to put back every
// setting it touched. The second half checks that OK leaves the changes in place.
TEST(BackgroundDialog, CancelPutsBackEverythingAndOkKeepsTheChoice)
{
    Frame f;
    widgets::CMDIClientWnd& client = *f.frame.Client();
    const std::string picture = f.folder.File("back.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(widgets::PathToQt(picture)));
    // Picture, mode, origin and colour are all set by hand, so that a restore can be told from a
    // reset to defaults.
    ASSERT_TRUE(client.LoadImageFile(picture));
    client.SetDisplayMode(1);
    client.SetOrigin(5, 6);
    client.SetBackColor(QColor(10, 20, 30));
    // A copy taken before the dialog opens; changes to the client do not reach it.
    const widgets::BackgroundSettings before = client.Settings();
    bool autoSave = true;

    {
        // autoSave is handed over by reference: the second dialog's OK changes this very variable.
        tarkon::CBackgroundDlg dialog(client, autoSave);
        // Shown without a modal loop, so the test carries on and can look at the client between
        // clicks.
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>("Default"), Qt::LeftButton);
        // Seen before OK or Cancel, so the click has already reached the client.
        EXPECT_EQ(client.Settings().fileName, "Default");
        QTest::mouseClick(dialog.findChild<QRadioButton*>("Custom"), Qt::LeftButton);
        // The origin fields can be used only with the Custom mode; the second dialog checks that
        // Stretch disables them.
        EXPECT_TRUE(dialog.findChild<QSpinBox*>("OriginX")->isEnabled());
        dialog.findChild<QSpinBox*>("OriginX")->setValue(100);
        EXPECT_EQ(client.Settings().originX, 100);
        dialog.findChild<QCheckBox*>("AutoSave")->click();
        QTest::mouseClick(dialog.findChild<QPushButton*>("Clear"), Qt::LeftButton);
        // Escape is the cancel here. By now picture, mode, origin, colour and the auto-save box
        // have been worked, and none of it may remain.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }
    const widgets::BackgroundSettings& after = client.Settings();
    EXPECT_EQ(after.fileName, before.fileName);
    EXPECT_EQ(after.displayMode, 1);
    EXPECT_EQ(after.originX, 5);
    EXPECT_EQ(after.originY, 6);
    EXPECT_EQ(after.backColor, before.backColor);
    EXPECT_TRUE(autoSave);

    {
        tarkon::CBackgroundDlg dialog(client, autoSave);
        dialog.show();
        QTest::mouseClick(dialog.findChild<QRadioButton*>("Stretch"), Qt::LeftButton);
        EXPECT_FALSE(dialog.findChild<QSpinBox*>("OriginX")->isEnabled());
        dialog.findChild<QCheckBox*>("AutoSave")->click();
        QTest::mouseClick(dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
    }
    // Stretch is stored as mode 2. The file name is still the one from before the first dialog,
    // which shows that its cancel restored it.
    EXPECT_EQ(client.Settings().displayMode, 2);
    EXPECT_EQ(client.Settings().fileName, picture);
    EXPECT_FALSE(autoSave);
}

// Follows one dialog from its first fields to Quit: a Send with Name still empty, a Save As whose
// archive is opened with unzip, and the personal details stored at the end.
TEST(SupportDialog, SendNamesTheFirstEmptyFieldAndSaveAsWritesTheArchive)
{
    Frame f;
    // The log and the chain file are real files, because both have to turn up in the archive.
    f.context.g_strLogFileName = f.folder.File("Tarkon.log");
    shelltest::WriteText(f.context.g_strLogFileName, "log line\r\n");
    const std::string chain = f.folder.File("chain.xcf");
    shelltest::WriteText(chain, "<xcf/>");
    tarkon::COnLineAssistanceDlg dialog(f.context, chain);
    dialog.show();
    // A fresh profile: the maker's mailbox and the case number's words wait
    // in their fields, under the words that say where the report goes.
    EXPECT_EQ(widgets::FromQt(dialog.findChild<QLineEdit*>("To")->text()), "support@brenvok.example");
    EXPECT_EQ(widgets::FromQt(dialog.findChild<QLineEdit*>("Subject")->text()),
              "Tarkon Report Files Regarding Case Number: ");
    bool addressed = false;
    // The label is searched for by its words, as this test has no object name for it.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        addressed = addressed || label->text() == QStringLiteral("Brenvok technical support.");
    EXPECT_TRUE(addressed);
    {
        // The block ends this answerer before the next one starts, so the two do not both click
        // and record the same box.
        BoxAnswer answer(QMessageBox::Ok);
        QTest::mouseClick(dialog.findChild<QPushButton*>("Send"), Qt::LeftButton);
        ASSERT_EQ(answer.texts.size(), 1u);
        EXPECT_NE(answer.texts[0].find("Please fill in the \"Name\" field."), std::string::npos);
    }
    // The name typed without its extension gets ".zip".
    const std::string archive = f.folder.File("report_saved.zip");
    {
        widgetstest::FileDialogAnswer save(f.folder.File("report_saved"));
        BoxAnswer answer(QMessageBox::Ok);
        QTest::mouseClick(dialog.findChild<QPushButton*>("SaveAs"), Qt::LeftButton);
        EXPECT_TRUE(save.Answered());
        EXPECT_EQ(save.title, "Save as Zip File");
        // The archive must exist only under the name with the extension, with nothing left under
        // the name as typed.
        EXPECT_FALSE(std::filesystem::exists(f.folder.File("report_saved")));
        ASSERT_EQ(answer.texts.size(), 1u);
        EXPECT_NE(answer.texts[0].find(archive + " Successfully Saved."), std::string::npos) << answer.texts[0];
    }
    const std::string listing = f.folder.File("list.txt");
    // unzip -Z1 prints one entry name to a line, which is why the names below are matched together
    // with their newline.
    ASSERT_EQ(std::system(("unzip -Z1 " + archive + " >" + listing).c_str()), 0);
    const std::string names = shelltest::ReadText(listing);
    EXPECT_NE(names.find("chain.xcf\n"), std::string::npos) << names;
    EXPECT_NE(names.find("Tarkon.log\n"), std::string::npos) << names;
    // Reads the whole archive and checks its checksums; the exit code is 0 only if every entry is
    // sound.
    EXPECT_EQ(std::system(("unzip -t -qq " + archive).c_str()), 0);

    QTest::keyClicks(dialog.findChild<QLineEdit*>("Name"), "Ann");
    QTest::mouseClick(dialog.findChild<QPushButton*>("Quit"), Qt::LeftButton);
    // The name was typed and no mail was sent, so it is Quit that stores it.
    EXPECT_EQ(tarkon::ReadSetting(f.context, "Personal Information", "Name"), "Ann");
}

// Send shows the wait cursor while it packs and mails, the ordinary one over
// its boxes, and leaves none behind.
TEST(SupportDialog, SendShowsTheWaitCursorUntilItEndsButNotOverItsBoxes)
{
    // A mail server on a loopback address of this test's own, which takes the
    // connection and answers only once the test has looked at the pointer.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // Declared before the guard that joins the server thread, so it runs after it: the socket
    // stays open as long as the thread may be using it.
    const auto closeListener = qScopeGuard([&] { ::close(listener); });
    // Lets the address be bound again while connections of an earlier run are still winding down.
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // 25 is the standard SMTP port, in network byte order. Ports below 1024 usually need a
    // privilege to bind, hence the skip below.
    address.sin_port = htons(25);
    const std::string host = "127.84." + std::to_string(::getpid() % 250) + ".1";
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0)
        GTEST_SKIP() << "the mail port cannot be taken here: " << std::strerror(errno);
    // Set on the GUI thread and read by the server thread, so it has to be atomic.
    std::atomic<bool> looked{false};
    std::thread server([&] {
        // Blocks until Send connects. The connection is then held without a word until the pointer
        // has been sampled, which keeps the sending phase long enough to be seen.
        const int peer = ::accept(listener, nullptr, nullptr);
        while (!looked)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (peer >= 0)
            ::close(peer); // no greeting: the send fails
    });
    // Also runs when an ASSERT leaves the test early. It frees the server from its loop before
    // joining it; destroying a thread that is still joinable would end the whole program.
    const auto joinServer = qScopeGuard([&] {
        looked = true;
        server.join();
    });

    // With neither display variable set, Send talks to the mail server named in the form instead
    // of handing over to a mail program.
    platform::test::ScopedEnv noDisplay("DISPLAY", nullptr);
    platform::test::ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    Frame f;
    const std::string chain = f.folder.File("chain.xcf");
    shelltest::WriteText(chain, "<xcf/>");
    tarkon::COnLineAssistanceDlg dialog(f.context, chain);
    dialog.show();
    // The values are wrapped in std::string because all the pairs of the list must have the same
    // type. Every field is filled, so that Send does not stop at an empty one.
    for (const auto& [name, text] : {std::pair{"MailServer", host}, std::pair{"Name", std::string("Ann")},
                                     std::pair{"Email", std::string("ann@example.com")},
                                     std::pair{"Company", std::string("Acme")}, std::pair{"Phone", std::string("1")}})
        dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(widgets::PathToQt(text));

    std::vector<int> seenWhileSending;
    QTimer sampler;
    sampler.setInterval(5);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        // Samples only while the dialog is disabled and no box is open, which is the time spent on
        // packing and mailing.
        if (dialog.isEnabled() || QApplication::activeModalWidget())
            return;
        const QCursor* cursor = QApplication::overrideCursor();
        // -1 stands for no override cursor, that is, the ordinary pointer.
        seenWhileSending.push_back(cursor ? cursor->shape() : -1);
        // Lets the server hang up. The send then fails and brings up the box that boxWatch
        // answers.
        looked = true;
    });
    sampler.start();
    std::vector<int> seenOverBox;
    QTimer boxWatch;
    boxWatch.setInterval(5);
    QObject::connect(&boxWatch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        const QCursor* cursor = QApplication::overrideCursor();
        // The shape is noted before the click, because the click closes the box. BoxAnswer does
        // not look at the pointer, so this test has a watcher of its own.
        seenOverBox.push_back(cursor ? cursor->shape() : -1);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    boxWatch.start();
    // Both timers fire while this click is being handled, so the lists are complete when it
    // returns.
    QTest::mouseClick(dialog.findChild<QPushButton*>("Send"), Qt::LeftButton);

    ASSERT_FALSE(seenWhileSending.empty());
    EXPECT_EQ(seenWhileSending.front(), Qt::WaitCursor);
    ASSERT_EQ(seenOverBox.size(), 1u); // the failed delivery
    EXPECT_EQ(seenOverBox[0], -1);
    // Override cursors are stacked, so a null here means that each one that was set has been taken
    // off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialog.isEnabled());
}

// With a mail program on PATH, Send hands it the mail and the report, and
// says so: the program returns once its compose window is open, so nothing
// claims the mail was sent. A program that takes nothing is an error.
TEST(SupportDialog, SendThroughTheMailProgramSaysTheMailWasHandedOverNotSent)
{
    Frame f;
    const std::string bin = f.folder.File("bin");
    std::filesystem::create_directories(bin);
    const std::string program = bin + "/xdg-email";
    const std::string argv = f.folder.File("argv.txt");
    // getenv gives null for an unset variable, from which a std::string must not be built.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The script's folder comes first, so this xdg-email is found ahead of any installed one; the
    // rest of PATH stays usable.
    platform::test::ScopedEnv onPath("PATH", (bin + ":" + path).c_str());
    // Together with xdg-email on PATH, this makes the dialog choose the mail program.
    platform::test::ScopedEnv display("DISPLAY", ":0");
    const std::string chain = f.folder.File("chain.xcf");
    shelltest::WriteText(chain, "<xcf/>");
    const struct {
        const char* name;
        int exitCode;
        std::string said;
    } cases[] = {
        {"opened", 0, "The mail and its report were handed to the mail program; send it from there.\r\n"},
        {"no mail client", 3, "\r\nUnknown error.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::WriteText(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + argv +
                                          "'\nexit " + std::to_string(c.exitCode) + "\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        // Removed so that the second round cannot read the arguments recorded in the first.
        std::filesystem::remove(argv);
        tarkon::COnLineAssistanceDlg dialog(f.context, chain);
        dialog.show();
        // With the mail program in use the server field has no part in it and is greyed.
        EXPECT_FALSE(dialog.findChild<QLineEdit*>("MailServer")->isEnabled());
        for (const char* name : {"Name", "Email", "Company", "Phone"})
            dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QStringLiteral("Ann"));
        BoxAnswer answer(QMessageBox::Ok);
        QTest::mouseClick(dialog.findChild<QPushButton*>("Send"), Qt::LeftButton);
        ASSERT_EQ(answer.texts.size(), 1u);
        // Compared as a whole, so no further words, such as a claim that the mail was sent, can
        // slip in.
        EXPECT_EQ(answer.texts[0], "BVK Tarkon\xAE System|" + c.said);
        const std::string given = shelltest::ReadText(argv);
        // The script writes each argument on its own line, so this also checks that the archive's
        // path directly follows --attach as a separate argument.
        EXPECT_NE(given.find("--attach\n" + f.context.g_strWorkingDir + "/TarkonReport.zip\n"), std::string::npos)
            << given;
    }
}

// A report that cannot be packed is not mailed without its files: Send says
// why and stops there.
TEST(SupportDialog, SendStopsWhenTheReportCannotBePacked)
{
    platform::test::ScopedEnv noDisplay("DISPLAY", nullptr);
    platform::test::ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    Frame f;
    const std::string chain = f.folder.File("chain.xcf");
    shelltest::WriteText(chain, "<xcf/>");
    // The folder is not created, so the archive cannot be written there.
    f.context.g_strWorkingDir = f.folder.File("no such folder");
    tarkon::COnLineAssistanceDlg dialog(f.context, chain);
    dialog.show();
    // All the fields have a value, so the only box left to come is the one about the archive.
    for (const char* name : {"MailServer", "Name", "Email", "Company", "Phone"})
        dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QStringLiteral("127.0.0.1"));
    BoxAnswer answer(QMessageBox::Ok);
    QTest::mouseClick(dialog.findChild<QPushButton*>("Send"), Qt::LeftButton);
    // One box only: no mail server was tried.
    ASSERT_EQ(answer.texts.size(), 1u);
    EXPECT_NE(answer.texts[0].find("Save Zip File Error!"), std::string::npos) << answer.texts[0];
    EXPECT_TRUE(dialog.isEnabled());
}

// Enter in any field neither sends, saves nor asks for an attachment: the
// dialog stays as it is.
TEST(SupportDialog, EnterInAFieldPressesNoButton)
{
    Frame f;
    const std::string chain = f.folder.File("chain.xcf");
    shelltest::WriteText(chain, "<xcf/>");
    tarkon::COnLineAssistanceDlg dialog(f.context, chain);
    // Both file choosers are replaced by counters, so a button pressed by mistake is counted and
    // opens no file dialog that would hold up the test.
    int asked = 0;
    dialog.chooseAttachment = [&] {
        ++asked;
        return std::string();
    };
    dialog.chooseSaveFile = [&] {
        ++asked;
        return std::string();
    };
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
    // Expected to stay empty. Should a box come up after all, it is answered, and the test fails
    // instead of hanging.
    BoxAnswer answer(QMessageBox::Ok);
    auto* files = dialog.findChild<QLineEdit*>("Files");
    const QString listed = files->text();
    for (const char* name : {"Name", "Subject", "To"}) {
        auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
        edit->setFocus();
        QTest::keyClicks(edit, "x");
        // Return is the key of the main keyboard and Enter that of the number pad; Qt tells them
        // apart, so both are tried.
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
    }
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(answer.texts.empty()) << answer.texts.front();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(files->text(), listed);
}

TEST(ShellUi, AWorkersQuestionIsAnsweredWhileTheGuiLogsAndItsLinesStayInItsPane)
{
    Frame f;
    tarkon::CChildFrame* run = f.frame.OpenChainWindow("run.xcf");
    tarkon::CChildFrame* other = f.frame.OpenChainWindow("other.xcf");
    // The run's window must not be the active one; otherwise its lines would land in the right
    // pane even without being bound to it.
    ASSERT_EQ(f.frame.ActiveChainWindow(), other);

    BoxAnswer answer(QMessageBox::Yes);
    std::atomic<bool> done{false};
    bool yes = false;
    std::thread worker([&] {
        // Ties the output of this thread to the run's pane until UnbindRun, whichever window is
        // active.
        f.frame.Ui().BindRun(run->StatusPane());
        for (int i = 0; i < 200; ++i) {
            DisplayMessage(f.context, "line " + std::to_string(i) + "\r\n");
            // Blocks the worker in the middle of its lines until the box is answered on the GUI
            // thread. The flag yes is read only after join().
            if (i == 100)
                yes = DisplayYesNoBox(f.context, "Go on?");
        }
        f.frame.Ui().UnbindRun();
        done = true;
    });
    // The GUI thread logs into the active window meanwhile.
    int guiLines = 0;
    // Has to come before join(): the box is answered by events, and joining first would leave each
    // thread waiting for the other. The condition also writes up to 50 lines of its own between
    // events.
    ASSERT_TRUE(WaitFor([&] {
        if (guiLines < 50)
            DisplayMessage(f.context, "gui " + std::to_string(guiLines++) + "\r\n");
        return done.load();
    }));
    worker.join();

    EXPECT_TRUE(yes);
    ASSERT_EQ(answer.texts.size(), 1u);
    EXPECT_EQ(answer.texts[0], "BVK Tarkon\xAE System|Go on?");
    std::string expected;
    for (int i = 0; i < 200; ++i)
        expected += "line " + std::to_string(i) + "\r\n";
    // Position 0 means that all 200 lines stand at the start of the pane, in order and with
    // nothing from the GUI thread between them.
    EXPECT_EQ(run->StatusPane()->Text().find(expected), 0u);
    EXPECT_EQ(other->StatusPane()->Text().find("line "), std::string::npos);
    EXPECT_NE(other->StatusPane()->Text().find("gui 0"), std::string::npos);
    // The edit follows the text.
    ASSERT_TRUE(WaitFor([&] { return run->GetStatusEdit()->toPlainText().contains("line 199"); }));
}

TEST(ShellUi, TheCableWaitNamesTheHeldCableAndItsCancelStopsTheWait)
{
    Frame f;
    std::atomic<bool> cancel{false};
    // The flag is handed over by reference and set later by the box's button, so it is declared
    // before the thread and stays alive beyond the box.
    std::thread worker([&] { f.frame.Ui().StartCableWait("Waiting for the cable.", "SIM-0", cancel); });
    ASSERT_TRUE(WaitFor([&] { return f.frame.Ui().CableWaitBox() != nullptr; }));
    // The worker ends while the box is still open, so StartCableWait only starts the wait and does
    // not stay for the user's answer.
    worker.join();
    QMessageBox* box = f.frame.Ui().CableWaitBox();
    EXPECT_EQ(box->windowTitle(), "Warning");
    EXPECT_TRUE(box->text().contains("SIM-0"));
    QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    EXPECT_TRUE(cancel.load());
    ASSERT_TRUE(WaitFor([&] { return f.frame.Ui().CableWaitBox() == nullptr; }));
}

TEST(ShellUi, AHeldCableLockShowsTheWarningAndItsCancelEndsTheRunsWait)
{
    shelltest::TempFolder runtime("cablewait");
    platform::test::ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().c_str());
    cablelink::ScopedEngine engine;
    fnSetMaxMutexDelay(30);
    // A second holder of the same name, taken first, so that the engine's attempt on the other
    // thread has to wait.
    platform::CableLock other("EzUSB-1");
    ASSERT_EQ(other.TryLock(), platform::CableLock::kAcquired);

    Frame f;
    // The wait runs on the real clock, as long as the user takes to cancel.
    platform::SteadyClock realClock;
    const platform::ScopedClock useRealClock(realClock);
    const tarkon::CableWaitMessage message(f.context);
    // 1 marks a call that has not returned yet; the loop below waits for any other value.
    std::atomic<int> result{1};
    std::thread run([&] { result = engine.Get().TakeCableLock("EzUSB-1", cablelink::Engine::LockWait::AskAtOnce); });
    // Kept in a variable instead of asserted on the spot: leaving the test here would destroy a
    // thread that is still joinable and end the program.
    const bool shown = WaitFor([&] { return f.frame.Ui().CableWaitBox() != nullptr; });
    if (shown) {
        QMessageBox* box = f.frame.Ui().CableWaitBox();
        EXPECT_EQ(box->windowTitle(), "Warning");
        EXPECT_TRUE(box->text().contains("EzUSB-1"));
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    }
    // Keeps events running while the cancelled wait winds down, and only then is the thread
    // joined.
    WaitFor([&] { return result.load() != 1; });
    run.join();
    ASSERT_TRUE(shown);
    EXPECT_EQ(result.load(), kCableWaitCancelled);
    EXPECT_FALSE(engine.Get().HoldsCableLock("EzUSB-1"));
    EXPECT_TRUE(WaitFor([&] { return f.frame.Ui().CableWaitBox() == nullptr; }));
}

// Abort only asks; the answer decides. After Yes the flag is set, the title changes and the button
// is greyed, and after No all three stay as they were.
TEST(WaitDialog, AbortAsksAndYesStopsTheProcess)
{
    struct Case {
        QMessageBox::StandardButton answer;
        bool aborted;
    };
    for (const Case c : {Case{QMessageBox::Yes, true}, Case{QMessageBox::No, false}}) {
        std::atomic<bool> abort{false};
        tarkon::cWaitDlg dialog(QStringLiteral("Loading..."), abort);
        dialog.show();
        BoxAnswer answer(c.answer);
        QTest::mouseClick(dialog.findChild<QPushButton*>("Abort"), Qt::LeftButton);
        // Waits for the box to be gone as well as recorded, because the text is kept just before
        // the button is clicked.
        ASSERT_TRUE(WaitFor([&] { return !answer.texts.empty() && !QApplication::activeModalWidget(); }));
        ASSERT_EQ(answer.texts.size(), 1u);
        EXPECT_NE(answer.texts[0].find("Abort Operation?"), std::string::npos);
        EXPECT_EQ(abort.load(), c.aborted);
        EXPECT_EQ(dialog.windowTitle() == "Stopping Process. Please Wait...", c.aborted);
        EXPECT_EQ(dialog.findChild<QPushButton*>("Abort")->isEnabled(), !c.aborted);
    }
}

TEST(MainWindow, ExitDuringARunAsksAbortsAndWaitsForIt)
{
    Frame f;
    f.frame.show();
    // Tells the frame that a run is going on, without starting a real one; the thread below plays
    // its part.
    f.frame.SetRunActive(true);
    f.context.g_bUserAbort = false;
    // The run ends once it sees the abort.
    std::thread run([&] {
        while (!f.context.g_bUserAbort)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The delay keeps the run going for a while after the abort, so that close() has something
        // to wait for.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        f.frame.SetRunActive(false);
    });
    BoxAnswer answer(QMessageBox::Yes);
    // Returns only after the question has been answered and the run has reported its end, so
    // join() below has little left to wait for.
    const bool closed = f.frame.close();
    run.join();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(f.context.g_bUserAbort.load());
    ASSERT_EQ(answer.texts.size(), 1u);
    EXPECT_NE(answer.texts[0].find("A process is running."), std::string::npos);
}

TEST(MainWindow, ExitDuringARunStaysWhenTheUserSaysNo)
{
    Frame f;
    f.frame.show();
    f.frame.SetRunActive(true);
    BoxAnswer answer(QMessageBox::No);
    EXPECT_FALSE(f.frame.close());
    // A refused exit must not disturb the run: the abort flag stays clear and the frame stays
    // visible.
    EXPECT_FALSE(f.context.g_bUserAbort.load());
    EXPECT_TRUE(f.frame.isVisible());
    // Ends the pretended run before the frame is destroyed.
    f.frame.SetRunActive(false);
}

} // namespace
