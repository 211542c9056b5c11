// The Generate sheets and File > Save As refuse an output that is one of the
// suite's own files in use (the program's settings, its running log), a
// file the chain reads or another window's chain, under any name a user may
// give it, before they ask whether an existing file may be replaced: a user
// who would answer Yes to every question is asked nothing, and every file
// keeps its bytes. A Save through a second name reaches the one file.

#include "programs/tarkon/generators/windows/tests/GeneratorWindowsTestSupport.h"

#include <QTabBar>
#include <QTabWidget>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "base/FileDoor.h"
#include "base/tests/InUseKinds.h"
#include "widgets/tests/InUseWindows.h"

namespace {

using namespace gentest;

void TypeAndGenerate(QWidget& form, const char* field, const std::string& name)
{
    Type(form, field, name);
    if (QWidget* edit = Child<QWidget>(form, field))
        QTest::keyClick(edit, Qt::Key_Return);
}

void ChoosePage(QTabWidget& pages, int index)
{
    QTabBar* tabs = pages.tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
}

// The suite's folders are the test's own while it runs.
class SuiteFolders {
public:
    SuiteFolders(const std::string& config, const std::string& state)
    {
        for (const auto& [name, value] : {std::pair{"XDG_CONFIG_HOME", config}, std::pair{"XDG_STATE_HOME", state}}) {
            const char* old = std::getenv(name);
            m_old.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~SuiteFolders()
    {
        for (const auto& [name, value] : m_old) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_old;
};

struct Sheet {
    const char* name;
    Qt::Key command; // with Ctrl in the chain window
    int page;        // of the TKE sheet; -1 none
    const char* field;
};

const Sheet kSheets[] = {
    {"Generate SVF", Qt::Key_F, -1, "svfFile"},
    {"Generate STAPL", Qt::Key_T, -1, "outputFile"},
    {"TKE 12", Qt::Key_E, 0, "tkeFile"},
    {"TKE 11", Qt::Key_E, 1, "tkeFile"},
    {"Slim TKE algo", Qt::Key_E, 5, "algoFile"},
    {"Slim TKE data", Qt::Key_E, 5, "dataFile"},
};

TEST_F(GeneratorWindow, EveryGenerateSheetRefusesTheSettingsAndTheRunningLogUnderEveryNameAndAsksNothing)
{
    const std::string config = shell.folder.File("config");
    const std::string state = shell.folder.File("state");
    const std::string settings = config + "/tarkon/Tarkon.ini";
    const std::string log = state + "/tarkon/Tarkon.log";
    fs::create_directories(config + "/tarkon");
    fs::create_directories(state + "/tarkon");
    shelltest::WriteText(settings, "[Recent File List]\r\nFile1=" + shell.folder.File("chain.xcf") + "\r\n");
    shelltest::WriteText(log, "Tarkon log of an earlier run\r\n");
    const SuiteFolders folders(config, state);
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);

    struct Kind {
        std::string path, role;
    };
    for (const Kind& kind : {Kind{settings, "settings"}, Kind{log, "log"}}) {
        for (const inuse::Spelling& name : inuse::Spellings(kind.path)) {
            const auto before = inuse::Snapshot(config);
            const auto beforeState = inuse::Snapshot(state);
            for (const Sheet& s : kSheets) {
                SCOPED_TRACE(std::string(s.name) + ": " + kind.role + " as " + name.how);
                Boxes yes(QMessageBox::Ok, QMessageBox::Yes);
                InNext<QDialog> sheet([&](QDialog& d) {
                    QWidget* form = &d;
                    if (s.page >= 0) {
                        auto* pages = Child<QTabWidget>(d, "pages");
                        if (pages)
                            ChoosePage(*pages, s.page);
                        form = pages ? pages->currentWidget() : form;
                    }
                    TypeAndGenerate(*form, s.field, name.name);
                    QTest::keyClick(&d, Qt::Key_Escape);
                });
                Press(w, s.command);
                ASSERT_TRUE(WaitFor([&] { return sheet.seen && QApplication::activeModalWidget() == nullptr; }));
                EXPECT_TRUE(yes.Said("Error:  output file " + name.name + " is the " + kind.role + " file"))
                    << yes.All();
                EXPECT_FALSE(yes.Said("already exist")) << yes.All();
                EXPECT_FALSE(yes.Said("uccessful")) << yes.All();
            }
            EXPECT_EQ(inuse::Changed(before, inuse::Snapshot(config)), std::vector<std::string>{})
                << kind.role << " as " << name.how;
            EXPECT_EQ(inuse::Changed(beforeState, inuse::Snapshot(state)), std::vector<std::string>{})
                << kind.role << " as " << name.how;
        }
    }
}

// A chain window's data file and another window's chain, under every
// name: File > Save As and every Generate sheet refuse them before any
// question, and no byte changes.
TEST_F(GeneratorWindow, SaveAsAndEveryGenerateSheetRefuseTheChainsFilesAndAnotherWindowsChain)
{
    const std::string other = ExampleCopy("other.xcf");
    chainwindows::ChainListWindow* second = Open(other);
    ASSERT_TRUE(second);
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    struct Kind {
        std::string what, path, role;
        std::string generateRole; // as the sheets name it: the chain they read is their input
    };
    const Kind kinds[] = {{"the chain's data file", File("u3.jed"), "U3 data", "input"},
                          {"another window's chain", other, "chain", "chain"}};
    // What the program writes of its own while it is used (its settings,
    // the log of what it said) is no file refused.
    const auto snapshot = [&] {
        auto files = inuse::Snapshot(shell.folder.Path());
        files.erase(shell.context.profilePath);
        files.erase(shell.context.g_strLogFileName);
        return files;
    };
    for (const Kind& kind : kinds) {
        for (const inuse::Spelling& name : inuse::Spellings(kind.path)) {
            const auto before = snapshot();
            {
                SCOPED_TRACE("File > Save As: " + kind.what + " as " + name.how);
                Boxes yes(QMessageBox::Ok, QMessageBox::Yes);
                widgetstest::FileDialogAnswer saveAs(name.name);
                ASSERT_TRUE(inusewin::MenuByKeys(frame.get(), Qt::Key_F, Qt::Key_A));
                ASSERT_TRUE(WaitFor([&] { return saveAs.seen && QApplication::activeModalWidget() == nullptr; }));
                ASSERT_EQ(yes.texts.size(), 1u) << yes.All();
                EXPECT_TRUE(inusewin::NamesRefusal(yes.texts[0], "output", name.name, kind.role, true)) << yes.All();
            }
            for (const Sheet& s : kSheets) {
                SCOPED_TRACE(std::string(s.name) + ": " + kind.what + " as " + name.how);
                Boxes yes(QMessageBox::Ok, QMessageBox::Yes);
                InNext<QDialog> sheet([&](QDialog& d) {
                    QWidget* form = &d;
                    if (s.page >= 0) {
                        auto* pages = Child<QTabWidget>(d, "pages");
                        if (pages)
                            ChoosePage(*pages, s.page);
                        form = pages ? pages->currentWidget() : form;
                    }
                    TypeAndGenerate(*form, s.field, name.name);
                    QTest::keyClick(&d, Qt::Key_Escape);
                });
                Press(w, s.command);
                ASSERT_TRUE(WaitFor([&] { return sheet.seen && QApplication::activeModalWidget() == nullptr; }));
                EXPECT_TRUE(yes.Said("Error:  output file " + name.name + " is the " + kind.generateRole + " file"))
                    << yes.All();
                EXPECT_FALSE(yes.Said("already exist")) << yes.All();
                EXPECT_FALSE(yes.Said("uccessful")) << yes.All();
            }
            EXPECT_EQ(inuse::Changed(before, snapshot()), std::vector<std::string>{})
                << kind.what << " as " << name.how;
        }
    }
}

// File > Print (or Print Preview's Print) of the chain window, its print
// dialog told to print to the PDF file target; the dialog's own question
// about an existing file answered Yes, as every question is by yes.
void PrintByKeys(tarkon::CMainFrame& frame, const std::string& target, bool preview)
{
    inusewin::PrintAnswer print(target, preview);
    EXPECT_TRUE(inusewin::MenuByKeys(&frame, Qt::Key_F, preview ? Qt::Key_V : Qt::Key_P));
    EXPECT_TRUE(WaitFor([&] { return print.seen && QApplication::activeModalWidget() == nullptr; }));
}

// Print to a PDF file over the chain's data file, Tarkon's settings in the
// suite's configuration folder and the window's own chain, under every
// name, from the print dialog and from the preview: refused in the door's
// words once the dialog is done, before anything is painted, and no byte
// changes; a file nobody holds is printed.
TEST_F(GeneratorWindow, PrintToAPdfFileRefusesTheChainsFilesAndTheSettingsUnderEveryName)
{
    const inusewin::SuiteFolders suite(shell.folder.File("suite"));
    const std::string settings = suite.Config("Tarkon.ini");
    shelltest::WriteText(settings, "[Recent File List]\r\nFile1=\r\n");
    const std::string chain = ExampleCopy();
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);
    const inusewin::Kind kinds[] = {{"the chain's data file", File("u3.jed"), "U3 data"},
                                    {"Tarkon's settings", settings, "settings"},
                                    {"the window's chain", chain, "chain"}};
    const auto snapshot = [&] {
        auto files = inuse::Snapshot(shell.folder.Path());
        files.erase(shell.context.profilePath);
        files.erase(shell.context.g_strLogFileName);
        return files;
    };
    for (const bool preview : {false, true}) {
        for (const inusewin::Kind& kind : kinds) {
            for (const inuse::Spelling& name : inuse::Spellings(kind.path)) {
                SCOPED_TRACE(std::string(preview ? "Print Preview's Print" : "Print") + " over " + kind.what + " as " +
                             name.how);
                const auto before = snapshot();
                Boxes yes(QMessageBox::Ok, QMessageBox::Yes);
                PrintByKeys(*frame, name.name, preview);
                ASSERT_FALSE(yes.texts.empty());
                EXPECT_TRUE(inusewin::NamesRefusal(yes.texts.back(), "Error:  output", name.name, kind.role, true))
                    << yes.All();
                EXPECT_EQ(inuse::Changed(before, snapshot()), std::vector<std::string>{});
            }
        }
    }
    Boxes yes(QMessageBox::Ok, QMessageBox::Yes);
    PrintByKeys(*frame, File("grid.pdf"), false);
    EXPECT_TRUE(yes.texts.empty()) << yes.All();
    EXPECT_EQ(shelltest::ReadText(File("grid.pdf")).rfind("%PDF", 0), 0u);
}

// Ctrl+S of a chain opened by a second name writes the one file both names
// show; one opened through a symbolic link replaces the file it points at
// and leaves the link a link.
class ChainSaveByASecondName : public GeneratorWindow {
protected:
    void SaveBy(bool hardLink)
    {
        const std::string chain = ExampleCopy();
        const std::string hard = File("hard.xcf");
        fs::create_hard_link(chain, hard);
        const std::string soft = File("soft.xcf");
        fs::create_symlink("chain.xcf", soft);
        chainwindows::ChainListWindow* w = Open(hardLink ? hard : soft);
        ASSERT_TRUE(w);
        w->View().GetDocument().SetModifiedFlag(true);
        Boxes yes(QMessageBox::Ok, QMessageBox::Yes);
        Press(w, Qt::Key_S);
        EXPECT_TRUE(yes.texts.empty()) << yes.All();
        EXPECT_FALSE(w->View().GetDocument().IsModified()) << "saved";
        EXPECT_EQ(fs::hard_link_count(chain), 2u);
        EXPECT_TRUE(fs::is_symlink(soft));
    }
};

TEST_F(ChainSaveByASecondName, AHardLink)
{
    SaveBy(true);
}

TEST_F(ChainSaveByASecondName, ASymbolicLink)
{
    SaveBy(false);
}

} // namespace
