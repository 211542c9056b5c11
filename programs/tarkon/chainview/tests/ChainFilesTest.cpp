/*
 * Checks how the chain view opens, saves, imports and exports chain files, using real files in the
 * shell's temporary folder. Start-up is tested by setting an open request and a pending path in
 * the shared state, then calling OnInitialUpdate, which carries out the request and leaves its
 * result in the same field. Round trips write a file from one view and read it with a second one,
 * or load it again, and compare the grid or a short text of the chains. Refusals are judged by the
 * recorded message boxes together with what must stay unchanged: title, modified flag, settings
 * and file contents.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/tests/InUseKinds.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "platform/system/tests/ScopedEnv.h"
#include "programs/tarkon/chainview/tests/ChainViewTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/OperationRules.h"

namespace {

namespace fs = std::filesystem;
using chainviewtest::ChainViewShell;

// Every row of the grid as one text.
std::vector<std::string> Grid(chainview::CMyListView& view)
{
    std::vector<std::string> lines;
    for (int r = 0; r < view.Rows().GetItemCount(); ++r) {
        std::string line;
        // Cells are looked up by column title, so a view needs its columns set up before its rows
        // can be compared. The bar after a cell keeps a text that slipped into the next column
        // from looking the same.
        for (const std::string& title : view.GridColumns())
            line += view.Rows().GetItemText(r, title) + "|";
        lines.push_back(line);
    }
    return lines;
}

// Chains as interface text and (name, operation kind) pairs.
std::vector<std::string> Kinds(XcfProject* p)
{
    std::vector<std::string> out;
    for (int c = 0; c < p->GetChainCount(); ++c) {
        XcfChain* chain = p->GetChain(c);
        // A chain may have no interface text; null becomes empty because a std::string cannot be
        // made from null.
        std::string line = chain->GetComm() ? chain->GetComm() : "";
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            const char* op = chain->GetDevice(d)->GetOperation();
            // The kind is compared and not the wording, since a DLD file holds just short codes
            // such as PV or NOP and cannot bring back the exact operation text. A JTAG chain with
            // one k64 to be programmed reads "JTAG k64:P".
            const char* kind = IsProgramInst(op) ? "P" : IsVerifyOnlyInst(op) ? "V" : IsBypassInst(op) ? "N" : "?";
            line += std::string(" ") + chain->GetDevice(d)->GetName() + ":" + kind;
        }
        out.push_back(line);
    }
    return out;
}

class ChainFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(c.loaded); }
    // Reads through the settings store, so a test sees what was saved there and not a value cached
    // in the view.
    std::string Setting(const char* section, const char* key) { return tarkon::ReadSetting(c.shell.context, section, key); }
    ChainViewShell c;
};

TEST_F(ChainFiles, SaveAsThenReopenGivesTheSameProject)
{
    c.view->Tree().SetExists(true);
    ASSERT_EQ(c.view->LoadChainFile(c.Copy("TwoChains.xcf")), 0);
    // Taken before the save, so a save that altered the open project would show up as a difference
    // too.
    const std::vector<std::string> before = Grid(*c.view);
    // Typed without an extension; the view must add ".xcf" and use the full name in the title, the
    // settings and the recent list.
    c.requests.saveAs = c.shell.folder.File("saved");
    c.view->OnFileSaveAs();
    const std::string saved = c.shell.folder.File("saved.xcf");
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(c.view->GetDocument().GetTitle(), saved);
    EXPECT_EQ(Setting("TARKONSYS GUI", "Default XCF"), saved);
    EXPECT_EQ(c.shell.ui.Texts("recent"), std::vector<std::string>{saved});

    // A second view on the same context and state, with nothing loaded, so that its rows can come
    // only from the saved file.
    chainview::CMyListView again(c.shell.context, c.state);
    again.InitColumns();
    ASSERT_EQ(again.LoadChainFile(saved), 0);
    EXPECT_EQ(Grid(again), before);
    EXPECT_EQ(Kinds(again.m_pProject), Kinds(c.view->m_pProject));
    EXPECT_STREQ(again.m_pProject->GetComment(), "Mixed board: a ZEV chain and a JTAG chain");
}

TEST_F(ChainFiles, SaveKeepsThePathAsTypedAndSkipsAnUnchangedChain)
{
    const std::string file = c.shell.folder.File("Board/Main.xcf");
    fs::create_directories(c.shell.folder.File("Board"));
    fs::copy_file(chainviewtest::kData + "TwoChains.xcf", file);
    ASSERT_EQ(c.view->LoadChainFile(file), 0);
    // An equal time stamp after the first save shows that an unmodified chain is not written
    // again.
    const auto stamp = fs::last_write_time(file);
    c.view->OnFileSave();
    EXPECT_EQ(fs::last_write_time(file), stamp);
    // Any edit would do here; it sets the modified flag so that the next save really writes.
    c.view->OnReverseChainOrder();
    c.view->OnFileSave();
    EXPECT_FALSE(c.view->GetDocument().IsModified());
    EXPECT_EQ(c.view->GetDocument().GetTitle(), file);
    EXPECT_EQ(Setting("TARKONSYS GUI", "Default XCF"), file);
    // Has meaning on a case-sensitive file system, where an upper-cased path would have created a
    // different file.
    EXPECT_FALSE(fs::exists(c.shell.folder.File("BOARD/MAIN.XCF")));
}

// A save the system refuses keeps the unsaved state, and its box says that
// the file cannot be written, then why: a folder where the file would go,
// a file that leads to a device with no room (as a full disk has none).
TEST_F(ChainFiles, FailedSaveKeepsTheUnsavedStateAndSaysWhy)
{
    const std::string folder = c.shell.folder.File("locked");
    fs::create_directories(folder);
    fs::copy_file(chainviewtest::kData + "TwoChains.xcf", folder + "/board.xcf");
    const std::string blocked = folder + "/blocked.xcf";
    fs::create_directories(blocked);
    const std::string full = folder + "/full.xcf";
    // Writing to /dev/full fails with "No space left on device", which plays a full disk without
    // filling one. The expected reason names the device and not the link.
    fs::create_symlink("/dev/full", full);
    struct Case {
        const char* name;
        std::string title;
        std::string reason;
    };
    const Case cases[] = {
        {"a folder in the way", blocked, "\"" + blocked + "\" is a directory"},
        {"no room", full, "cannot write \"/dev/full\": No space left on device"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Loaded anew in each round, so that the unsaved state left by the previous failure does
        // not carry over.
        ASSERT_EQ(c.view->LoadChainFile(folder + "/board.xcf"), 0);
        // Set after the load, so that a later change of this value could come only from the failed
        // save.
        tarkon::WriteSetting(c.shell.context, "TARKONSYS GUI", "Default XCF", "/earlier.xcf");
        // The save takes its path from the title, so changing the title sends the loaded chain to
        // the blocked target.
        c.view->GetDocument().SetTitle(k.title);
        c.view->OnReverseChainOrder();
        c.view->OnFileSave();
        EXPECT_TRUE(c.view->GetDocument().IsModified());
        // The edit added the asterisk and the failed save must leave it. The box below still names
        // the path without the mark.
        EXPECT_EQ(c.view->GetDocument().GetTitle(), k.title + "*");
        EXPECT_EQ(Setting("TARKONSYS GUI", "Default XCF"), "/earlier.xcf");
        ASSERT_FALSE(c.shell.ui.Texts("box").empty());
        const std::string box = c.shell.ui.Texts("box").back();
        // Finding the text at index 0 with rfind is a test for the beginning of the box; the
        // reason is then looked for anywhere in it.
        EXPECT_EQ(box.rfind("\r\nXCF file: " + k.title + " cannot be written.\r\n", 0), 0u) << box;
        EXPECT_NE(box.find(k.reason), std::string::npos) << box;
    }
}

// Save As over a file the chain reads or over another program's settings is
// refused before the question whether to replace it, under any name of the
// file: nothing is asked, no byte changes, the window keeps its chain. A
// free file is asked about, and No keeps it.
TEST_F(ChainFiles, SaveAsRefusesAFileInUseBeforeAskingToReplaceIt)
{
    const std::string config = c.shell.folder.File("config");
    // Points the settings lookup at a folder of this test until the end of the scope, so no
    // settings of the real user are read or touched.
    const platform::test::ScopedEnv useConfig("XDG_CONFIG_HOME", config.c_str());
    fs::create_directories(config + "/tarkon");
    shelltest::WriteText(config + "/tarkon/Kestrad.ini", "[Port and Cable Setting]\nCable=BRENVOK\n");
    const std::string chain = c.Copy("TwoChains.xcf");
    // The chain names zev.jed as the data file of its first device, which is why the file counts
    // as in use once the chain is loaded.
    const std::string data = c.shell.folder.File("zev.jed");
    shelltest::WriteText(data, "zev fuses\n");
    ASSERT_EQ(c.view->LoadChainFile(chain), 0);
    struct Case {
        std::string file;
        std::string role;
    };
    const Case cases[] = {{data, "U1 data file"}, {config + "/tarkon/Kestrad.ini", "settings file"}};
    for (const Case& k : cases) {
        // Goes through different names that lead to the same file: the refusal must recognise the
        // file itself and not compare path texts.
        for (const inuse::Spelling& name : inuse::Spellings(k.file)) {
            SCOPED_TRACE(k.file + " " + name.how);
            const auto before = inuse::Snapshot(c.shell.folder.Path());
            // The recorded questions pile up over the rounds, so an unchanged count, not an empty
            // list, proves that nothing was asked.
            const std::size_t asked = c.shell.ui.Texts("yesno").size();
            c.requests.saveAs = name.name;
            c.view->OnFileSaveAs();
            EXPECT_EQ(c.shell.ui.Texts("yesno").size(), asked);
            EXPECT_EQ(inuse::Changed(before, inuse::Snapshot(c.shell.folder.Path())), std::vector<std::string>{});
            EXPECT_EQ(c.view->GetDocument().GetTitle(), chain);
            ASSERT_FALSE(c.shell.ui.Texts("box").empty());
            const std::string box = c.shell.ui.Texts("box").back();
            // The box repeats the name as the user gave it, even when it is another spelling of
            // the file in use.
            EXPECT_EQ(box.rfind("Error:  output file " + name.name + " is the ", 0), 0u) << box;
            EXPECT_NE(box.find(k.role), std::string::npos) << box;
        }
    }
    const std::string free = c.shell.folder.File("other.xcf");
    shelltest::WriteText(free, "kept\n");
    // Holds a single No, which the first attempt uses up. The same request made again goes
    // through, and the window takes the new name.
    c.shell.ui.answers = {tarkon::kAnswerNo};
    c.requests.saveAs = free;
    c.view->OnFileSaveAs();
    EXPECT_EQ(c.shell.ui.Texts("yesno").back(), free + " already exists.\r\nDo you want to replace it?");
    EXPECT_EQ(shelltest::ReadText(free), "kept\n");
    c.view->OnFileSaveAs();
    EXPECT_EQ(c.view->GetDocument().GetTitle(), free);
    // The saved chain is the window's document now; the old one is free.
    c.requests.saveAs = free;
    c.view->OnFileSaveAs();
    EXPECT_EQ(c.view->GetDocument().GetTitle(), free);
    c.requests.saveAs = chain;
    c.view->OnFileSaveAs();
    EXPECT_EQ(c.view->GetDocument().GetTitle(), chain);
}

TEST_F(ChainFiles, SaveAsNames)
{
    struct Case {
        const char* typed;
        const char* written;
    };
    // Only the last part of the path decides whether ".xcf" is added: the dot in "rev.2" belongs
    // to a folder and does not count, while "board.txt" has an extension and stays as typed.
    const Case cases[] = {{"board", "board.xcf"}, {"rev.2/board", "rev.2/board.xcf"}, {"board.txt", "board.txt"}};
    fs::create_directories(c.shell.folder.File("rev.2"));
    for (const Case& k : cases) {
        c.Project({{"JTAG", {"k64"}}});
        c.requests.saveAs = c.shell.folder.File(k.typed);
        c.view->OnFileSaveAs();
        EXPECT_TRUE(fs::exists(c.shell.folder.File(k.written))) << k.typed;
    }
}

TEST_F(ChainFiles, DldExportIsReimportedWithTheSameChains)
{
    ASSERT_EQ(c.view->LoadChainFile(c.Copy("TwoChains.xcf")), 0);
    // Marked as modified first, so the test can show that an export does not clear the mark as a
    // normal save does.
    c.view->GetDocument().SetModifiedFlag(true);
    c.view->UpdateModifiedState();
    const std::string title = c.view->GetDocument().GetTitle();
    // The extension ".dld" is what turns Save As into an export.
    c.requests.saveAs = c.shell.folder.File("old.dld");
    c.view->OnFileSaveAs();
    // Compared byte for byte, with CR LF line ends. The project comment comes first, CHAIN-M
    // separates the two chains, and the operation codes of the second chain start with J. The
    // generic device carries its instruction length and bits, 8(11111111), in place of a data
    // file.
    EXPECT_EQ(shelltest::ReadText(c.shell.folder.File("old.dld")),
              "//Mixed board: a ZEV chain and a JTAG chain\r\n"
              "1016  PV    zev.jed\r\n"
              "Tevlo1016E  V    dual.jed\r\n"
              "CHAIN-M\r\n"
              "k64  JPV    k64.jed\r\n"
              "JTAG  JNOP    8(11111111)\r\n"
              "3256A  JV    big.jed\r\n");
    // The export leaves the document as it was.
    EXPECT_EQ(c.view->GetDocument().GetTitle(), title);
    EXPECT_TRUE(c.view->GetDocument().IsModified());

    chainview::CMyListView imported(c.shell.context, c.state);
    imported.InitColumns();
    // Import returns 1 on success, whereas LoadChainFile returns 0; mixing them up would turn the
    // check around.
    ASSERT_EQ(imported.ImportChainFile(c.shell.folder.File("old.dld")), 1);
    EXPECT_EQ(Kinds(imported.m_pProject), Kinds(c.view->m_pProject));
    // An imported project has not been saved as XCF, so its title has the asterisk from the start.
    // The member checked below keeps the plain path.
    EXPECT_EQ(imported.GetDocument().GetTitle(), c.shell.folder.File("old.dld") + "*");
    EXPECT_EQ(imported.m_strXcfFile, c.shell.folder.File("old.dld"));
}

TEST_F(ChainFiles, OpenRequestsAndTheirReports)
{
    struct Case {
        const char* file;
        int request;
        // Null means that the file opens without any box. Otherwise this is the beginning of the
        // first box shown; others may follow.
        const char* firstBox;
    };
    // The file board.Xcf is never created, yet its box speaks of Import and not of a missing file,
    // so the extension is judged before the file is looked for. The 2 in "Device2 mystery" is the
    // device's position in the chain.
    const Case cases[] = {
        {"board.Xcf", chainview::kRequestInvalidFile, "Use Import for opening the DLD or WCH file.\r\n"},
        {"missing.xcf", chainview::kRequestInvalidFile, "XCF file: "},
        {"Unknown.xcf", chainview::kRequestInvalidFile, "\r\nDevice2 mystery: is invalid or not supported in this version.\r\n"},
        {"TwoChains.xcf", chainview::kRequestDone, nullptr},
    };
    // The first device is valid and only the second is unknown; even so the whole file is refused
    // and no project is left behind.
    shelltest::WriteText(c.shell.folder.File("Unknown.xcf"),
                         "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE qorXCF SYSTEM \"QorXCF.dtd\" >\n"
                         "<qorXCF version=\"1\"><Chain><Comm>JTAG</Comm>"
                         "<Device><Pos>1</Pos><Name>k64</Name><Family>Kestro CPLD</Family></Device>"
                         "<Device><Pos>2</Pos><Name>mystery</Name><Family>Kestro</Family></Device>"
                         "</Chain></qorXCF>\n");
    c.Copy("TwoChains.xcf");
    for (const Case& k : cases) {
        // Request, boxes and project stay in a shell after use, so each case gets a new one.
        ChainViewShell fresh;
        fs::copy_file(c.shell.folder.File("Unknown.xcf"), fresh.shell.folder.File("Unknown.xcf"));
        fresh.Copy("TwoChains.xcf");
        // Both fields have to be set before OnInitialUpdate, which reads them and replaces the
        // request by its result.
        fresh.state.g_nOpenRequest = chainview::kRequestOpen;
        fresh.state.g_strPendingFile = fresh.shell.folder.File(k.file);
        fresh.view->OnInitialUpdate();
        EXPECT_EQ(fresh.state.g_nOpenRequest, k.request) << k.file;
        const std::vector<std::string> boxes = fresh.shell.ui.Texts("box");
        if (!k.firstBox) {
            EXPECT_TRUE(boxes.empty()) << k.file;
            EXPECT_NE(fresh.view->m_pProject, nullptr);
            continue;
        }
        ASSERT_FALSE(boxes.empty()) << k.file;
        EXPECT_EQ(boxes.front().rfind(k.firstBox, 0), 0u) << boxes.front();
        EXPECT_EQ(fresh.view->m_pProject, nullptr) << k.file;
    }
}

TEST_F(ChainFiles, DefaultChainFileOfThePreviousRun)
{
    tarkon::WriteSetting(c.shell.context, "TARKONSYS GUI", "Default XCF", c.Copy("TwoChains.xcf"));
    // With no request set by the test, the view opens the chain file named in the settings.
    c.view->OnInitialUpdate();
    EXPECT_EQ(c.state.g_nOpenRequest, chainview::kRequestDone);
    // Five devices and the mark between the two chains: 2 + 1 + 3 rows.
    EXPECT_EQ(c.view->Rows().GetItemCount(), 6);

    // A missing file, under a path long enough to overrun a fixed buffer:
    // the box and the log say the whole text, path and advice.
    ChainViewShell other;
    other.shell.UseLog();
    // The folder is not created, so the file is sure to be missing, and its name of 2100
    // characters has to appear in full in the box.
    const std::string gone = other.shell.folder.File(std::string(2100, 'd') + "/gone.xcf");
    tarkon::WriteSetting(other.shell.context, "TARKONSYS GUI", "Default XCF", gone);
    other.view->OnInitialUpdate();
    EXPECT_EQ(other.state.g_nOpenRequest, chainview::kRequestInvalidFile);
    // The path is reported to the recent list even though the file could not be opened.
    EXPECT_EQ(other.shell.ui.Texts("recent"), std::vector<std::string>{gone});
    const std::string said = "XCF file: " + gone + " cannot be found or contains an invalid device.\r\n";
    const std::string advice = "Options->Device Database Installations...\r\n";
    ASSERT_EQ(other.shell.ui.Texts("box").size(), 1u);
    const std::string box = other.shell.ui.Texts("box")[0];
    EXPECT_EQ(box.rfind(said, 0), 0u);
    EXPECT_EQ(box.substr(box.size() - advice.size()), advice);
    EXPECT_NE(other.shell.Log().find(gone + " cannot be found"), std::string::npos);
}

// The window's close on the failed request is the chain window's to show.
TEST_F(ChainFiles, FailedImportAsksTheWindowToCloseAndReportsInItsBoxOnly)
{
    // Without a log the last check would have nothing to read and would prove nothing.
    c.shell.UseLog();
    c.state.g_nOpenRequest = chainview::kRequestImport;
    c.state.g_strPendingFile = c.shell.folder.File("absent.dld");
    c.view->OnInitialUpdate();
    // A failed import ends with a different result than a failed open, which gives
    // kRequestInvalidFile. The pending path is cleared as well.
    EXPECT_EQ(c.state.g_nOpenRequest, chainview::kRequestFailed);
    EXPECT_TRUE(c.state.g_strPendingFile.empty());
    EXPECT_EQ(c.view->m_pProject, nullptr);
    ASSERT_EQ(c.shell.ui.Texts("box").size(), 1u);
    EXPECT_EQ(c.shell.ui.Texts("box")[0].rfind("Import file: " + c.shell.folder.File("absent.dld") + " cannot be found", 0),
              0u);
    EXPECT_EQ(c.shell.ui.Pane().find("cannot be found"), std::string::npos) << c.shell.ui.Pane();
    EXPECT_EQ(c.shell.Log().find("cannot be found"), std::string::npos) << c.shell.Log();
}

TEST_F(ChainFiles, ImportTakesTheViewsDefaultOptions)
{
    shelltest::WriteText(c.shell.folder.File("one.dld"), "k64  JV    a.jed\n");
    // Set before the import: the line in the DLD file says nothing about these options, so the new
    // project has to get them from the view.
    c.view->m_strProgramMode = "SERIAL";
    c.view->m_bContinueOnError = 1;
    c.view->m_strEndTAP = "IDLE";
    c.view->m_bDeglitch = 0;
    ASSERT_EQ(c.view->ImportChainFile(c.shell.folder.File("one.dld")), 1);
    EXPECT_STREQ(c.view->m_pProject->GetOptions()->GetEndTAP(), "IDLE");
    EXPECT_EQ(c.view->m_pProject->GetOptions()->GetDeGlitch(), 0);
    EXPECT_STREQ(c.view->m_pProject->GetVersion(), "18.0.2");
    EXPECT_EQ(c.view->m_pProject->GetOptions()->IsContinueOnError(), 1);
    // The file a.jed does not exist. The import keeps its name as written and does not need the
    // data.
    EXPECT_STREQ(c.view->m_pProject->GetChain(0)->GetDevice(0)->GetFile(), "a.jed");
}

} // namespace

namespace {

TEST_F(ChainFiles, SavedChainsCarryTheChosenUsbCable)
{
    XcfProject* p = c.Project({{"JTAG", {"k64"}}});
    // A port name left over from earlier; saving while no USB cable is chosen must remove it from
    // the project.
    p->GetUSBOptions()->SetPortName("EzUSB-1");
    c.requests.saveAs = c.shell.folder.File("brenvok.xcf");
    c.view->OnFileSaveAs();
    EXPECT_STREQ(p->GetUSBOptions()->GetPortName(), "");

    // A known location: no cable search runs.
    p->GetUSBOptions()->SetPhysicalPortName("1-2");
    tarkon::WriteSetting(c.shell.context, "Port and Cable Setting", "Cable", "USB");
    // The save copies this port into the project's USB options before writing, so the name is
    // expected both in memory and in the file.
    tarkon::WriteSetting(c.shell.context, "Port and Cable Setting", "Port", "EzUSB-0");
    c.requests.saveAs = c.shell.folder.File("usb.xcf");
    c.view->OnFileSaveAs();
    EXPECT_STREQ(p->GetUSBOptions()->GetPortName(), "EzUSB-0");
    EXPECT_NE(shelltest::ReadText(c.shell.folder.File("usb.xcf")).find("EzUSB-0"), std::string::npos);
}

TEST_F(ChainFiles, CommandLineRequestsRunTheDownloadOnce)
{
    int runs = 0;
    // Stands in for the real download and counts its calls. The check inside shows that the
    // project is loaded before the download starts.
    c.state.download = [&](chainview::CMyListView& view) {
        ++runs;
        EXPECT_NE(view.m_pProject, nullptr);
    };
    c.state.g_nOpenRequest = chainview::kRequestOpenAndRun;
    c.state.g_strPendingFile = c.Copy("TwoChains.xcf");
    c.view->OnInitialUpdate();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(c.state.g_nOpenRequest, chainview::kRequestDone);

    ChainViewShell failing;
    // Adds to the same counter, so a total that stays at 1 proves that a failed import starts no
    // download.
    failing.state.download = [&](chainview::CMyListView&) { ++runs; };
    failing.state.g_nOpenRequest = chainview::kRequestImportAndRun;
    failing.state.g_strPendingFile = failing.shell.folder.File("absent.dld");
    failing.view->OnInitialUpdate();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(failing.state.g_nOpenRequest, chainview::kRequestFailed);
}

TEST_F(ChainFiles, FlashProgrammerLinesAndTreeComeFromItsLoader)
{
    XcfProject* p = c.Project({{"JTAG", {"Flash Programmer"}}});
    XcfChainDev* programmer = p->GetChain(0)->GetDevice(0);
    programmer->SetFamily("Generic JTAG Device");
    programmer->SetOperation("SPI XFlash Erase,Program,Verify");
    programmer->GetDeviceOption()->SetAccessMode("SPI Flash Programming");
    // The loader belongs to the programmer device and hands out the parts it creates. They are
    // filled through the returned pointers, with no separate step to add them.
    XcfFPGALoader* loader = programmer->NewFPGALoader();
    XcfChainDev* cpld = loader->NewCPLDDevice();
    cpld->SetName("r3-17");
    cpld->SetFamily("BrenvokRovip3");
    cpld->SetOperation("Verify ID");
    XcfFlashChain* flashes = loader->NewFlashChain();
    flashes->NewDevice()->SetName("SPI-A");
    flashes->NewDevice()->SetName("SPI-B");
    // The second argument repeats the name of the device created above; it returns below as the
    // target line.
    loader->NewFPGADevice()->SetLocalFPGAChain(-99, "r3-17", "top.bit");
    loader->SetTurboMode(true);
    c.requests.saveAs = c.shell.folder.File("flash.xcf");
    c.view->OnFileSaveAs();

    // The tree must exist before the load, since that is when it is filled. Loading the file also
    // makes the checks below work on what was stored and not on the objects built above.
    c.view->Tree().SetExists(true);
    ASSERT_EQ(c.view->LoadChainFile(c.shell.folder.File("flash.xcf")), 0) << c.shell.ui.Texts("box").back();
    XcfChainDev* loaded = c.view->m_pProject->GetChain(0)->GetDevice(0);
    std::vector<std::string> lines;
    for (int i = 0; i < loaded->GetNameListCount(); ++i)
        lines.push_back(loaded->GetListName(i));
    // The order is fixed: first the device that gives access to the flash, then the flash devices
    // numbered from 1, then the target.
    EXPECT_EQ(lines, (std::vector<std::string>{"CPLD/FPGA Device: r3-17", "Flash Device 1: SPI-A",
                                               "Flash Device 2: SPI-B", "Target FPGA Device: r3-17"}));
    // Saved as "SPI XFlash Erase,Program,Verify" above, the operation comes back with different
    // wording.
    EXPECT_STREQ(loaded->GetOperation(), "SPI Flash Background Erase,Program,Verify");
    EXPECT_EQ(c.view->Rows().GetRowImage(0), chainview::kImageFlashProgrammer);
    const auto roots = c.view->Tree().Roots();
    // Refers into roots, so roots must stay alive and unchanged for as long as item is used.
    const auto& item = roots.at(0).children.at(0);
    EXPECT_EQ(item.text, "1:= Flash Programmer");
    EXPECT_EQ(item.image, 2);
    std::vector<std::string> children;
    for (const auto& child : item.children)
        children.push_back(child.text);
    // Unlike the list of lines, the tree does not repeat r3-17 as target and ends with a node for
    // the options. The turbo mode set on the loader is the first entry under it.
    EXPECT_EQ(children, (std::vector<std::string>{"r3-17", "SPI-A", "SPI-B", "Options"}));
    EXPECT_EQ(item.children.back().children.at(0).text, "Turbo Concurrent Programming Mode");
}

} // namespace
