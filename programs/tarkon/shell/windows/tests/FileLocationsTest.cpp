/*
 * Tests the program's folder and log settings at three levels: the checking functions alone, the
 * dialog over a main frame, and a start-up that opens the dialog because a location is bad.
 * Locations builds new folders on disk while the context still names "old", so the context tells
 * whether choices were put in force and the profile file whether they were stored. Dialog adds the
 * frame, the stored folders and a copy of the profile to compare with. Modal windows block their
 * caller, so box answers and timers are set up before the click or call that opens one.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/tests/FullFolder.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/support/FileLocations.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/FileLocationsDialog.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/Controls.h"
#include "widgets/QtText.h"
#include "widgets/tests/InUseWindows.h"

namespace {

using shellqt::BoxAnswer;

// Locations creates these in the start folder and can leave one out, to make the check of that
// file fail.
const char* const kSupportFiles[] = {"QorXCF.dtd",        "QorXDF.dtd",    "SVF_Plus.dtd",
                                     "DIV_Avid_Iviz.dtd", "ErrorList.txt", "PackagePinMap.dat"};

// Makes the parent folders too. Opening for output truncates, so a file already at the path ends
// up empty.
void Touch(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "";
}

// Gives the whole content. A file that cannot be opened reads the same as an empty one.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A start folder holding the support files and the database (all but
// `missing`), and a working folder, in the test's own folder.
struct Locations : shelltest::TestShell {
    explicit Locations(const std::string& missing = {})
    {
        start = folder.File("start");
        work = folder.File("work");
        std::filesystem::create_directories(work);
        for (const char* f : kSupportFiles)
            if (missing != f)
                Touch(start + "/" + f);
        Touch(start + "/DataBase/Tarkon.xdf");
        // "old" is a folder this fixture does not create. It plays the locations in force
        // beforehand, so a choice that is put in force shows as a change.
        context.g_strStartDir = folder.File("old");
        context.g_strDatabaseDir = folder.File("old/DataBase");
        context.g_strWorkingDir = folder.File("old");
        context.g_bCommandLineMode = false;
    }
    // These values pass the checks unless the fixture was told to leave a file out; tests then
    // spoil the field they are about.
    tarkon::FileLocationValues Values() const
    {
        tarkon::FileLocationValues v;
        v.startDir = start;
        v.databaseDir = start + "/DataBase";
        v.workingDir = work;
        v.logFile = work + "/run.log";
        return v;
    }
    std::string start, work;
};

TEST(FileLocations, DirectoriesAsTyped)
{
    // A trailing slash is dropped and blanks at both ends go, but the root keeps its slash, since
    // without it nothing would be left.
    EXPECT_EQ(tarkon::DirectoryField("/data/db/"), "/data/db");
    EXPECT_EQ(tarkon::DirectoryField("/"), "/");
    EXPECT_EQ(tarkon::DirectoryField("  /data/db  "), "/data/db");
}

TEST(FileLocations, OpeningChangesNothing)
{
    Locations l;
    tarkon::WriteSetting(l.context, "Directory", "Start Directory", l.start);
    tarkon::WriteSetting(l.context, "Log File Options", "Write", "true");
    // Copied after both settings are written, so the later comparison shows what reading alone did
    // to the file.
    const std::string before = Slurp(l.context.profilePath);
    const tarkon::FileLocationValues v = tarkon::ReadFileLocations(l.context);
    EXPECT_EQ(v.startDir, l.start);
    EXPECT_EQ(v.databaseDir, l.start + "/DataBase") << "always offered from the start directory";
    // No working directory stored: the one in force, where the log goes.
    EXPECT_EQ(v.workingDir, l.folder.File("old"));
    EXPECT_FALSE(v.writeLog) << "only exactly TRUE is on";
    EXPECT_FALSE(v.clearLog);
    EXPECT_EQ(Slurp(l.context.profilePath), before);
    EXPECT_EQ(l.context.g_strStartDir, l.folder.File("old"));
    EXPECT_EQ(l.context.g_strDatabaseDir, l.folder.File("old/DataBase"));
}

TEST(FileLocations, EachCheckNamesWhatFails)
{
    struct Case {
        const char* name;
        const char* missing;
        // Left empty in the rows that change no value. Calling an empty std::function throws, so
        // the loop tests it first.
        std::function<void(tarkon::FileLocationValues&)> change;
        const char* message;
    };
    // Each failing row breaks a single thing: a working folder that does not exist, a database
    // folder without Tarkon.xdf, a support file left out, a log whose folder does not exist. The
    // expected text then names that one cause.
    const Case cases[] = {
        {"valid", "", {}, ""},
        {"working", "", [](auto& v) { v.workingDir += "/absent"; },
         "Cannot Write to the selected Working directory. Select another one."},
        {"database", "", [](auto& v) { v.databaseDir = v.workingDir; },
         "The device list file cannot be opened or cannot be found in the database directory of Tarkon.EXE."
         "\r\n This file is necessary to run Tarkon.EXE."},
        {"svfplus",
         "SVF_Plus.dtd",
         {},
         "File: SVF_Plus.dtd cannot be opened or cannot be found in the same directory as Tarkon.EXE."
         "\r\n This file is necessary to run Tarkon.EXE."},
        {"log", "", [](auto& v) { v.logFile = v.workingDir + "/absent/run.log"; },
         "Cannot write Log file to selected directory. Select another one."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Locations l(c.missing);
        tarkon::FileLocationValues v = l.Values();
        if (c.change)
            c.change(v);
        EXPECT_EQ(tarkon::CheckFileLocations(v), c.message);
    }
}

TEST(FileLocations, TheWorkingDirectoryProbeLeavesAUsersFileAlone)
{
    Locations l;
    // The check has to try out the working folder; a user's file under this name must come through
    // with its content unchanged.
    std::ofstream(l.work + "/Tarkon.txt") << "my notes";
    EXPECT_EQ(tarkon::CheckFileLocations(l.Values()), "");
    EXPECT_EQ(Slurp(l.work + "/Tarkon.txt"), "my notes");
    EXPECT_TRUE(std::filesystem::exists(l.work + "/run.log")) << "a missing log is created, empty";
}

// A log that is a file in use, a settings file or a chain would be emptied
// or appended to: refused with the reason before the probe makes it.
TEST(FileLocations, TheLogIsNoFileInUseNoSettingsAndNoChain)
{
    Locations l;
    const std::string chain = l.work + "/board.xcf";
    const std::string data = l.work + "/u3.jed";
    shelltest::WriteText(chain, "<qorXCF/>\n");
    shelltest::WriteText(data, "fuses\n");
    l.context.profilePath = l.folder.File("config/tarkon/Tarkon.ini");
    struct Case {
        std::string log;
        std::string message;
    };
    // An input file is recognised under another spelling: "/./u3.jed" is matched to u3.jed, and
    // the message names both. Where the spelling is the same, as for read.jed, the name is given
    // once. other.xcf passes while no such file exists, so the ending alone does not make a chain.
    const Case cases[] = {
        {l.work + "/./u3.jed", "log file " + l.work + "/./u3.jed is the input file " + data + "."},
        {l.work + "/read.jed", "log file " + l.work + "/read.jed is the input file."}, // a read-back still to be made
        {l.context.profilePath, "log file " + l.context.profilePath + " is the settings file."},
        {l.work + "/Tarkon.ini", "log file " + l.work + "/Tarkon.ini is the settings file."}, // the new working folder's
        {l.work + "/other.xcf", ""},
        {chain, "log file " + chain + " is a chain file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        tarkon::FileLocationValues v = l.Values();
        v.logFile = c.log;
        // Looked up before the check, which creates a log it accepts. A refused one must leave
        // things as they were, whether the file existed or not.
        const bool existed = std::filesystem::exists(c.log);
        // The values being tried go in beside the context, so that the Tarkon.ini of the new
        // working folder is covered as well as the settings file in force.
        EXPECT_EQ(tarkon::CheckFileLocations(v, tarkon::LogKeptFiles(l.context, v, {data, l.work + "/read.jed"})),
                  c.message);
        if (!c.message.empty()) {
            EXPECT_EQ(std::filesystem::exists(c.log), existed) << "no file made";
        }
    }
    EXPECT_EQ(Slurp(chain), "<qorXCF/>\n");
}

// The dialog over a main frame, with a device database loaded.
struct Dialog : Locations {
    explicit Dialog(const std::string& missing = {}) : Locations(missing), host(context), frame(context, host)
    {
        context.ui = &frame.Ui();
        context.g_pDeviceList = std::make_unique<DeviceList>();
        // Stored but not put in force: the dialog opens with the new folders while the context
        // keeps "old".
        tarkon::WriteSetting(context, "Directory", "Start Directory", start);
        tarkon::WriteSetting(context, "Directory", "Working Directory", work);
        // Taken last, so that the copy includes the two settings just written.
        before = Slurp(context.profilePath);
    }
    // The context belongs to a base class and outlives the frame, so its pointer to the frame's ui
    // is cleared before the frame goes.
    ~Dialog() { context.ui = nullptr; }
    void Press(tarkon::CFileLocationsDlg& d, const char* button)
    {
        QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
    }
    // Members are built in the order of declaration and frame is constructed with host, so host
    // has to stay first.
    tarkon::TarkonWidgetHost host;
    tarkon::CMainFrame frame;
    std::string before;
};

TEST(FileLocationsDialog, CancelOrAMissingSupportFileChangesNothing)
{
    // Two runs with the same outcome expected: with nothing missing Cancel is pressed, with a file
    // missing Save is pressed and refused.
    for (const std::string missing : {"", "SVF_Plus.dtd"}) {
        SCOPED_TRACE(missing);
        Dialog f(missing);
        // The address of the loaded list is kept to show later that no reload replaced it.
        const DeviceList* db = f.context.g_pDeviceList.get();
        f.frame.OpenChainWindow(std::string());
        tarkon::CFileLocationsDlg d(f.context, f.host, {}, &f.frame);
        d.show();
        // A third folder, neither the stored one nor the one in force, so a change that slipped
        // through would show in the context or the profile.
        d.findChild<QLineEdit*>("WorkingDir")->setText(widgets::PathToQt(f.folder.Path()));
        BoxAnswer ok(QMessageBox::Ok);
        f.Press(d, missing.empty() ? "cancel" : "ok");
        if (!missing.empty()) {
            ASSERT_EQ(ok.texts.size(), 1u);
            EXPECT_NE(ok.texts[0].find("File: SVF_Plus.dtd cannot be opened"), std::string::npos);
            EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        }
        EXPECT_EQ(Slurp(f.context.profilePath), f.before);
        EXPECT_EQ(f.context.g_strWorkingDir, f.folder.File("old"));
        EXPECT_EQ(f.context.g_strStartDir, f.folder.File("old"));
        EXPECT_EQ(f.context.g_pDeviceList.get(), db);
        EXPECT_EQ(f.frame.Client()->subWindowList().size(), 1);
    }
}

TEST(FileLocationsDialog, SaveClosesTheChainWindowsReloadsAndStores)
{
    Dialog f;
    f.frame.OpenChainWindow(std::string());
    int asked = 0;
    // The callback closes the chain windows and answers true once none is left, which lets the
    // save go on.
    tarkon::CFileLocationsDlg d(
        f.context, f.host,
        [&] {
            ++asked;
            f.frame.CloseAllChainWindows();
            return f.frame.Client()->subWindowList().isEmpty();
        },
        &f.frame);
    d.show();
    BoxAnswer ok(QMessageBox::Ok); // the reload reports the empty database files
    f.Press(d, "ok");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(f.frame.Client()->subWindowList().isEmpty());
    EXPECT_EQ(f.context.g_strStartDir, f.start);
    EXPECT_EQ(f.context.g_strWorkingDir, f.work);
    // The key is called "Database File", but what it stores is the folder.
    EXPECT_EQ(tarkon::ReadSetting(f.context, "Directory", "Database File"), f.start + "/DataBase");
    // Upper case matters: ReadFileLocations takes exactly TRUE as on.
    EXPECT_EQ(tarkon::ReadSetting(f.context, "Log File Options", "Write"), "TRUE");
    EXPECT_EQ(d.m_strLogFileName, f.work + "/Tarkon.log");
}

TEST(FileLocationsDialog, AChainWindowKeptOpenStopsApply)
{
    Dialog f;
    // The callback refuses, as when a chain window is kept open. It has to be asked before
    // anything is put in force, or the context would already have changed here.
    tarkon::CFileLocationsDlg d(
        f.context, f.host, [] { return false; }, &f.frame);
    d.show();
    f.Press(d, "apply");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(f.context.g_strStartDir, f.folder.File("old"));
    EXPECT_EQ(Slurp(f.context.profilePath), f.before);
}

TEST(FileLocationsDialog, ApplyStoresNothingAndTheLogSwitchResetsItsName)
{
    Dialog f;
    // With no device list loaded, accepting brings up no report on the empty database files, so no
    // box has to be answered here.
    f.context.g_pDeviceList.reset();
    tarkon::CFileLocationsDlg d(f.context, f.host, {}, &f.frame);
    d.show();
    auto* log = d.findChild<QLineEdit*>("LogFile");
    log->setText(widgets::PathToQt(f.work + "/other.log"));
    auto* write = d.findChild<QCheckBox*>("WriteLog");
    // The click is aimed at the tick mark near the left edge; the middle of a wide check box can
    // lie beyond its label, where a click does nothing.
    QTest::mouseClick(write, Qt::LeftButton, {}, QPoint(6, write->height() / 2));
    EXPECT_FALSE(log->isEnabled());
    EXPECT_FALSE(d.findChild<QCheckBox*>("ClearLog")->isChecked());
    // Ticking the box again brings back the default name: the other.log typed above is gone and
    // Tarkon.log in the working folder returns.
    QTest::mouseClick(write, Qt::LeftButton, {}, QPoint(6, write->height() / 2));
    EXPECT_EQ(widgets::PathFromQt(log->text()), f.work + "/Tarkon.log");
    f.Press(d, "apply");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(f.context.g_strWorkingDir, f.work);
    // Apply changes the running program and leaves the profile file as it was; storing belongs to
    // Save.
    EXPECT_EQ(Slurp(f.context.profilePath), f.before);
}

// Options > File Locations... naming another log: the run's lines go on
// there after a header, and what the file held stays before it.
TEST(FileLocationsDialog, ALogSwitchedToAnotherFileStartsThereWithTheHeader)
{
    Dialog f;
    f.UseLog("first.log");
    f.context.log.SetFileName(f.context.g_strLogFileName);
    // The first log is already open when the dialog comes up, so the switch happens in the middle
    // of a run.
    f.context.log.Open();
    const std::string other = f.work + "/other.log";
    shelltest::WriteText(other, "an older run\r\n");
    BoxAnswer ok(QMessageBox::Ok); // the reload reports the empty database files
    bool saved = false;
    // trigger() below does not return until the dialog closes, so the steps in the dialog run from
    // a timer inside its event loop. If the dialog is not up, saved stays false and the assertion
    // fails.
    QTimer::singleShot(20, [&] {
        auto* d = qobject_cast<tarkon::CFileLocationsDlg*>(QApplication::activeModalWidget());
        if (!d)
            return;
        d->findChild<QLineEdit*>("LogFile")->setText(widgets::PathToQt(other));
        f.Press(*d, "ok");
        saved = !d->isVisible();
    });
    f.frame.Actions().Find(tarkon::cmd::kFileLocations)->trigger();
    ASSERT_TRUE(saved);
    EXPECT_EQ(f.context.g_strLogFileName, other);
    DisplayMessage(f.context, "after the switch");
    const std::string text = Slurp(other);
    // rfind from position 0 gives 0 just when the text begins this way: the old line stands first,
    // with the header straight after it.
    EXPECT_EQ(text.rfind("an older run\r\n\t\tBrenvok\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("after the switch\r\n"), std::string::npos) << text;
}

// Options > File Locations... with a chain window open: its chain as the
// log is refused with the reason, the dialog stays, the chain is as it was
// and the log in force is kept.
TEST(FileLocationsDialog, TheLogOfAnOpenChainIsRefused)
{
    Dialog f;
    f.context.g_pDeviceList.reset();
    f.UseLog("first.log");
    // Refused as the window's file, before it counts as any chain.
    const std::string chain = f.folder.File("boards/board.xcf");
    shelltest::WriteText(chain, "the user's chain\r\n");
    f.frame.OpenChainWindow(chain);
    BoxAnswer ok(QMessageBox::Ok);
    bool stayed = false;
    QTimer::singleShot(20, [&] {
        auto* d = qobject_cast<tarkon::CFileLocationsDlg*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // The same file by a roundabout path: the refusal must recognise it, quoting the path as
        // typed and then the window's own.
        d->findChild<QLineEdit*>("LogFile")->setText(widgets::PathToQt(f.folder.File("boards/../boards/board.xcf")));
        f.Press(*d, "ok");
        // Lets pending events run before the dialog is looked at, so one that was about to close
        // would be noticed.
        QTest::qWait(50);
        stayed = d->isVisible();
        // Ends the modal dialog; without this trigger() would not return.
        d->reject();
    });
    f.frame.Actions().Find(tarkon::cmd::kFileLocations)->trigger();
    EXPECT_TRUE(stayed);
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_NE(ok.texts[0].find("log file " + f.folder.File("boards/../boards/board.xcf") + " is the input file " +
                               chain + "."),
              std::string::npos)
        << ok.texts[0];
    EXPECT_EQ(Slurp(chain), "the user's chain\r\n");
    EXPECT_EQ(f.context.g_strLogFileName, f.folder.File("first.log"));
}

// What the log's save box gives back when its user names name in it.
std::string ChosenBySaveBox(tarkon::CFileLocationsDlg& d, const std::string& name)
{
    // Has to exist before chooseLog opens the modal box, which it then answers.
    widgetstest::FileDialogAnswer answer(name);
    const std::string chosen = d.chooseLog(std::string());
    EXPECT_TRUE(answer.Answered()) << answer.typed;
    return chosen;
}

// The log's Browse naming a file the log may not take is refused in the
// words OK would use, before any question, and the name stays; an existing
// file is taken only after the dialog's own question. The save box itself
// asks nothing of an existing file.
TEST(FileLocationsDialog, BrowseForTheLogRefusesAFileInUseFirstThenAsksBeforeTakingAnExistingFile)
{
    Dialog f;
    f.context.g_pDeviceList.reset();
    const std::string other = f.work + "/other.log";
    shelltest::WriteText(other, "an older run\r\n");
    tarkon::CFileLocationsDlg d(f.context, f.host, {}, &f.frame);
    d.show();
    {
        inusewin::Boxes boxQuestion;
        EXPECT_EQ(ChosenBySaveBox(d, other), other);
        EXPECT_TRUE(boxQuestion.texts.empty()) << boxQuestion.All();
    }
    std::string named;
    // From here the save box is replaced by a function that gives back named. The capture is by
    // reference, so setting named before a click decides what Browse gets.
    d.chooseLog = [&](const std::string&) { return named; };
    auto* log = d.findChild<QLineEdit*>("LogFile");
    const QString shown = log->text();
    auto* browse = d.findChild<QPushButton*>("BrowseLog");
    {
        inusewin::Boxes boxes;
        named = f.context.profilePath;
        QTest::mouseClick(browse, Qt::LeftButton);
        // The profile exists already, so a second box would mean that the question about an
        // existing file was asked as well.
        ASSERT_EQ(boxes.texts.size(), 1u) << boxes.All();
        EXPECT_TRUE(boxes.Said("log file " + f.context.profilePath + " is the settings file.")) << boxes.All();
        EXPECT_EQ(log->text(), shown);
    }
    named = other;
    {
        BoxAnswer no(QMessageBox::No);
        QTest::mouseClick(browse, Qt::LeftButton);
        ASSERT_EQ(no.texts.size(), 1u) << ::testing::PrintToString(no.texts);
        EXPECT_NE(no.texts[0].find(other + " already exists."), std::string::npos) << no.texts[0];
        EXPECT_EQ(log->text(), shown);
    }
    {
        // This helper accepts the question, so the same click as before now takes the name.
        inusewin::Boxes yes;
        QTest::mouseClick(browse, Qt::LeftButton);
        EXPECT_EQ(yes.texts.size(), 1u) << yes.All();
        EXPECT_EQ(widgets::PathFromQt(log->text()), other);
    }
    // Browsing alone writes nothing: both the profile and the chosen log still hold what they
    // held.
    EXPECT_EQ(Slurp(f.context.profilePath), f.before);
    EXPECT_EQ(Slurp(other), "an older run\r\n");
}

// The settings folder and the working folder on a full disk, the Clear box
// unticked: Save says the settings cannot be saved, with the system's
// reason, and the dialog stays with what was chosen; once there is room,
// the same Save stores it and closes.
TEST(FileLocationsDialog, ASaveNoFileTakesSaysWhyAndTheDialogStays)
{
    Dialog f;
    f.context.g_pDeviceList.reset();
    testsupport::FullFolder disk(f.folder.File("disk"));
    // The full disk cannot be set up everywhere; the test is then skipped with the reason.
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    f.context.profilePath = f.folder.File("disk/config/tarkon/Tarkon.ini");
    const std::string work = f.folder.File("disk/work");
    std::filesystem::create_directories(work);
    // The folders and first settings are written while there is still room, before Fill().
    ASSERT_TRUE(tarkon::WriteProfileString(f.context, "Directory", "Start Directory", f.start));
    ASSERT_TRUE(tarkon::WriteProfileString(f.context, "Directory", "Working Directory", f.work));
    // Starts as TRUE, so that the click below unticks it and there is a changed value to store.
    ASSERT_TRUE(tarkon::WriteProfileString(f.context, "Log File Options", "Clear", "TRUE"));
    f.context.g_bProfileWritable = true;
    disk.Fill();
    tarkon::CFileLocationsDlg d(f.context, f.host, {}, &f.frame);
    d.show();
    d.findChild<QLineEdit*>("WorkingDir")->setText(widgets::PathToQt(work));
    auto* clear = d.findChild<QCheckBox*>("ClearLog");
    QTest::mouseClick(clear, Qt::LeftButton, {}, QPoint(6, clear->height() / 2));
    ASSERT_FALSE(clear->isChecked());
    {
        BoxAnswer ok(QMessageBox::Ok);
        f.Press(d, "ok");
        ASSERT_EQ(ok.texts.size(), 1u);
        EXPECT_NE(ok.texts[0].find("The settings cannot be saved:"), std::string::npos) << ok.texts[0];
        EXPECT_NE(ok.texts[0].find(testsupport::FullFolder::Refusal()), std::string::npos) << ok.texts[0];
    }
    EXPECT_TRUE(d.isVisible()) << "the dialog stays";
    EXPECT_FALSE(clear->isChecked());
    // The choice reaches the context even though storing it failed, so the program and its profile
    // differ until a later save succeeds.
    EXPECT_EQ(f.context.g_strWorkingDir, work) << "what was chosen is in force";

    disk.MakeRoom();
    {
        BoxAnswer ok(QMessageBox::Ok);
        f.Press(d, "ok");
        // The streamed text is evaluated just when the check fails, and then texts has an entry,
        // so front() is not called on an empty list.
        EXPECT_TRUE(ok.texts.empty()) << ok.texts.front();
    }
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The box unticked before the failed save kept its state, and the second save stores it.
    EXPECT_EQ(tarkon::ReadSetting(f.context, "Log File Options", "Clear"), "FALSE");
}

} // namespace

#include <QApplication>
#include <QTimer>

#include "programs/tarkon/shell/startup/TarkonApp.h"
#include "programs/tarkon/shell/windows/QtStartupWindows.h"

namespace {

// The program in a folder without its chain DTD: start-up opens Files
// Locations; Save with the real program folder goes on, Cancel ends with
// the file's code.
TEST(FileLocationsAtStartUp, AMissingChainDtdAsksForTheLocationsUntilTheyAreRight)
{
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "cancel");
        Locations l("QorXCF.dtd");
        l.context.ui = nullptr;
        tarkon::WriteProfileString(l.context, "Directory", "Working Directory", l.work);
        tarkon::QtStartupWindows windows(0, nullptr);
        tarkon::CTarkonApp app(l.context);
        // The program folder is the fixture's start folder, the one lacking QorXCF.dtd, so
        // start-up has to ask.
        app.SetProgramPath(l.start + "/tarkon");
        app.SetStartupWindows(&windows);
        bool asked = false;
        // InitInstance shows its windows before it returns, so a repeating timer looks at what is
        // up and deals with it. Message boxes are answered with OK whatever they say.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                return;
            }
            if (auto* d = qobject_cast<tarkon::CFileLocationsDlg*>(modal)) {
                asked = true;
                if (!save) {
                    QTest::mouseClick(d->findChild<QPushButton*>("cancel"), Qt::LeftButton);
                    return;
                }
                d->findChild<QLineEdit*>("StartDir")->setText(widgets::PathToQt(TARKON_BIN_DIR));
                d->findChild<QLineEdit*>("DatabaseDir")->setText(widgets::PathToQt(TARKON_BIN_DIR "/DataBase"));
                QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton);
                return;
            }
            // A main window with an active chain window means start-up has gone through. The timer
            // is stopped first so that it does not act again on a frame being closed.
            if (tarkon::CMainFrame* frame = windows.MainFrame(); frame && frame->ActiveChainWindow()) {
                answer.stop();
                frame->close();
            }
        });
        // Started before InitInstance, which returns once the frame is closed or the dialog
        // cancelled.
        answer.start(10);
        const int rc = app.InitInstance({l.start + "/tarkon"});
        EXPECT_TRUE(asked);
        EXPECT_EQ(rc, save ? 0 : -9);
        if (save) {
            EXPECT_EQ(l.context.g_strStartDir, TARKON_BIN_DIR);
        }
    }
}

// A working folder that takes no file: a plain start says so in a box and
// opens Files Locations; Save with a folder that takes files goes on into
// the main window, Cancel ends without it.
TEST(FileLocationsAtStartUp, AnUnwritableWorkingFolderAsksForAnother)
{
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "cancel");
        Locations l;
        l.context.ui = nullptr;
        Touch(l.work + "/plain");
        // A folder below a plain file cannot be created by any user, so this fails even for root,
        // whom permission bits would not stop.
        tarkon::WriteProfileString(l.context, "Directory", "Working Directory", l.work + "/plain/sub");
        tarkon::QtStartupWindows windows(0, nullptr);
        tarkon::CTarkonApp app(l.context);
        // The real program folder is used, so the working folder is what start-up stumbles over
        // and not a support file.
        app.SetProgramPath(TARKON_BIN_DIR "/tarkon");
        app.SetStartupWindows(&windows);
        std::string boxText;
        bool asked = false, framed = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // Keeps the text of the box shown before the dialog. Later boxes are answered too
                // but must not overwrite it.
                if (!asked)
                    boxText = widgets::FromQt(box->text());
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                return;
            }
            if (auto* d = qobject_cast<tarkon::CFileLocationsDlg*>(modal)) {
                asked = true;
                if (!save) {
                    QTest::mouseClick(d->findChild<QPushButton*>("cancel"), Qt::LeftButton);
                    return;
                }
                d->findChild<QLineEdit*>("WorkingDir")->setText(widgets::PathToQt(l.work));
                // The log's folder is checked apart from the working folder, so the log is pointed
                // at the new one as well.
                d->findChild<QLineEdit*>("LogFile")->setText(widgets::PathToQt(l.work + "/Tarkon.log"));
                QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton);
                return;
            }
            if (tarkon::CMainFrame* frame = windows.MainFrame(); frame && frame->ActiveChainWindow()) {
                framed = true;
                answer.stop();
                frame->close();
            }
        });
        answer.start(10);
        const int rc = app.InitInstance({TARKON_BIN_DIR "/tarkon"});
        EXPECT_EQ(boxText, "Cannot Write to the selected Working directory. Select another one.\r\n");
        EXPECT_TRUE(asked);
        // Only the save run may get as far as the main window; Cancel has to end start-up with -9
        // and without it.
        EXPECT_EQ(framed, save);
        EXPECT_EQ(rc, save ? 0 : -9);
        if (save) {
            EXPECT_EQ(l.context.g_strWorkingDir, l.work);
        }
    }
}

} // namespace
