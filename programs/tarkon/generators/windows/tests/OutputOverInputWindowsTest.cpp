// The generator windows refuse an output that is the chain file or a file
// the chain reads, as the command line does, before they ask whether an
// existing file may be replaced: a user who answers Yes to every question
// still keeps the file, byte for byte. A TKE page whose file cannot be
// written says why.

#include "programs/tarkon/generators/windows/tests/GeneratorWindowsTestSupport.h"

#include <QTabBar>
#include <QTabWidget>

#include <fstream>
#include <iterator>

#include "programs/tarkon/generators/embedded/tests/EmbeddedTestShell.h"
#include "programs/tarkon/generators/windows/EmbeddedDialogs.h"

namespace {

using namespace gentest;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Types the name into the field and presses Enter, which is Generate.
void TypeAndGenerate(QWidget& form, const char* field, const std::string& name)
{
    Type(form, field, name);
    if (QWidget* edit = Child<QWidget>(form, field))
        QTest::keyClick(edit, Qt::Key_Return);
}

// Clicks the page's tab, as a user picks a page.
void ChoosePage(QTabWidget& pages, int index)
{
    QTabBar* tabs = pages.tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
}

struct Case {
    const char* name;
    Qt::Key command; // with Ctrl in the chain window
    int page;        // of the TKE sheet; -1 none
    const char* field;
    const char* output; // beside the chain file
};

class OutputOverInput : public GeneratorWindow, public ::testing::WithParamInterface<Case> {};

TEST_P(OutputOverInput, IsRefusedBeforeTheOverwriteQuestionAndTheFileStaysAsItWas)
{
    const Case& c = GetParam();
    const std::string chain = ExampleCopy();
    const std::string target = File(c.output);
    const std::string before = ReadBytes(target);
    ASSERT_FALSE(before.empty());
    chainwindows::ChainListWindow* w = Open(chain);
    ASSERT_TRUE(w);
    Boxes yes(QMessageBox::Ok, QMessageBox::Yes);
    InNext<QDialog> sheet([&](QDialog& d) {
        QWidget* form = &d;
        if (c.page >= 0) {
            auto* pages = Child<QTabWidget>(d, "pages");
            if (pages)
                ChoosePage(*pages, c.page);
            form = pages ? pages->currentWidget() : form;
            EXPECT_EQ(pages ? pages->currentIndex() : -1, c.page);
        }
        TypeAndGenerate(*form, c.field, target);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, c.command);
    ASSERT_TRUE(WaitFor([&] { return sheet.seen && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(yes.Said("Error:  output file " + target + " is the input file")) << yes.All();
    EXPECT_FALSE(yes.Said("already exist")) << yes.All();
    EXPECT_FALSE(yes.Said("uccessful")) << yes.All();
    EXPECT_EQ(ReadBytes(target), before);
}

const Case kCases[] = {
    {"SvfOverTheDataFile", Qt::Key_F, -1, "svfFile", "u3.jed"},
    {"SvfOverTheChain", Qt::Key_F, -1, "svfFile", "chain.xcf"},
    {"StaplOverTheDataFile", Qt::Key_T, -1, "outputFile", "u3.jed"},
    {"StaplOverTheChain", Qt::Key_T, -1, "outputFile", "chain.xcf"},
    {"Tke12OverTheDataFile", Qt::Key_E, 0, "tkeFile", "u3.jed"},
    {"Tke11OverTheChain", Qt::Key_E, 1, "tkeFile", "chain.xcf"},
    {"SlimAlgoOverTheDataFile", Qt::Key_E, 5, "algoFile", "u3.jed"},
    {"SlimDataOverTheChain", Qt::Key_E, 5, "dataFile", "chain.xcf"},
};
INSTANTIATE_TEST_SUITE_P(Sheets, OutputOverInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The embedded pair windows take the project their opener gives: its data
// file is refused as either output, before either is asked about (every
// question would be answered Yes).
TEST(EmbeddedPairOutputOverInput, TheDataFileIsRefusedAsEitherOutput)
{
    embeddedtest::EmbeddedShell env;
    ASSERT_GE(env.loaded, 0);
    const std::string jedec = env.shell.folder.File("flash256.jed");
    fs::copy_file(embeddedtest::kSource + "/programs/tarkon/generators/embedded/tests/data/flash256.jed", jedec);
    const std::string before = ReadBytes(jedec);
    const std::string algo = env.shell.folder.File("board_ALGO.SEA");
    const std::string data = env.shell.folder.File("board_DATA.SED");
    for (const bool asAlgo : {true, false}) {
        generatorwindows::CRERIVorozaviDlg d(env.shell.context);
        auto project = embeddedtest::PartProject("Slave SPI Erase,Program,Verify", "ss256", "EmbSimSspi", "SS256-SIM8",
                                                 "Slave SPI Interface Programming", jedec);
        d.SetProject(project.get(), "");
        d.Initialise();
        d.show();
        Type(d, "algoFile", asAlgo ? jedec : algo);
        TypeAndGenerate(d, "dataFile", asAlgo ? data : jedec);
        const std::string what = asAlgo ? "as the algorithm file" : "as the data file";
        const std::vector<std::string> boxes = env.shell.ui.Texts("box");
        ASSERT_FALSE(boxes.empty()) << what;
        EXPECT_EQ(boxes.back(), "Error:  output file " + jedec + " is the input file\r\n") << what;
        EXPECT_TRUE(env.shell.ui.Texts("yesno").empty()) << what << ": " << env.shell.ui.Texts("yesno").front();
        EXPECT_EQ(ReadBytes(jedec), before) << what;
        EXPECT_FALSE(fs::exists(asAlgo ? data : algo)) << what << ": the other file is not written either";
    }
}

// A TKE page whose file the system cannot take names the system's reason,
// as the command line does; nothing says it was generated.
class TkePageWrite : public GeneratorWindow, public ::testing::WithParamInterface<int> {};

TEST_P(TkePageWrite, AFileTheSystemCannotTakeSaysWhy)
{
    const int version = GetParam();
    const std::string converter = "svf2tke" + std::to_string(version);
    const std::string place = shell.context.g_strStartDir + "/TarkonEmbedded/Version" + std::to_string(version);
    fs::create_directories(place);
    fs::create_symlink(std::string(TARKON_BIN_DIR) + "/" + converter, place + "/" + converter);
    const std::string onDevice = File("device.tke");
    fs::create_symlink("/dev/full", onDevice);
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    Boxes yes(QMessageBox::Ok, QMessageBox::Yes);
    InNext<QDialog> sheet([&](QDialog& d) {
        auto* pages = Child<QTabWidget>(d, "pages");
        ASSERT_TRUE(pages);
        ChoosePage(*pages, 12 - version);
        TypeAndGenerate(*pages->currentWidget(), "tkeFile", onDevice);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Press(w, Qt::Key_E);
    ASSERT_TRUE(WaitFor([&] { return sheet.seen && QApplication::activeModalWidget() == nullptr; }, 120));
    EXPECT_TRUE(yes.Said("Failed to generate the file " + onDevice + ".\r\ncannot write \"/dev/full\": No space "
                         "left on device"))
        << yes.All() << shell.Log();
    EXPECT_FALSE(yes.Said("generated successfully")) << yes.All();
}

INSTANTIATE_TEST_SUITE_P(Pages, TkePageWrite, ::testing::Values(12, 11),
                         [](const auto& info) { return "Tke" + std::to_string(info.param); });

} // namespace
