// The Generate sheets refuse an output that is one of the suite's own files
// in use (the program's settings, its running log), under any name a user
// may give it, before they ask whether an existing file may be replaced: a
// user who would answer Yes to every question is asked nothing, and every
// file keeps its bytes.

#include "programs/tarkon/generators/windows/tests/GeneratorWindowsTestSupport.h"

#include <QTabBar>
#include <QTabWidget>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "base/tests/InUseKinds.h"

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

} // namespace
