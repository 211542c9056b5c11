// The window's half of the program without any window: the file choosers,
// the file list's moves, browsing, closing and re-showing documents, the
// settings tree's popups and the window-mode start-up, over RecordingUi.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <utility>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/XFPFrameModel.h"
#include "base/TextFormat.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"

#include "platform/system/PrivateTempFolder.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/app/Startup.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/generators/CGenerateBitstream.h"
#include "programs/promwright/generators/CGenerateFile.h"
#include "programs/promwright/generators/CGeneratePROM.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;
using Chooser = promwright::PromwrightUi::Chooser;

// The tests hand these texts whole to ChooseOutputType, file patterns included; the type is known
// by the full text and not by an extension.
const char* const kSvf = "Serial Vector Format (*.svf)";
const char* const kProm = "PROM File (*.exo; *.mcs; *.xtek)";
const char* const kBitstream = "Bitstream (*.bit; *.rbt; *.msk; *.mska; *.rbk; *.rbka; *.pcm; *.exo; *.mcs; *.xtek)";

// The items under an entry, one a line, indented by depth; a label with a
// place in the text carries "@line:column".
void Tree(const CSettings& item, std::string& out, int depth = 0)
{
    for (const CSettings* c : item.GetChildren()) {
        out += std::string(static_cast<size_t>(depth) * 2, ' ') + c->GetDisplayText();
        if (const auto* label = dynamic_cast<const CSettingLabel*>(c); label && label->GetLine() >= 0)
            out += " @" + std::to_string(label->GetLine()) + ":" + std::to_string(label->GetColumn());
        out += "\n";
        Tree(*c, out, depth + 1);
    }
}

// Splits at each newline and also keeps what follows the last one, so "a\nb\n" gives "a", "b" and
// an empty string, and an empty text gives one empty line. The index in the result is the
// zero-based line number that setting labels carry.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
        lines.push_back(text.substr(from, nl - from));
        from = nl + 1;
    }
    lines.push_back(text.substr(from));
    return lines;
}

// A document window that records what the generator asks of it.
struct FakeView : promwright::DocumentView {
    // Registers itself with the document at once, so a test only has to declare the view after the
    // document to have it called. The document is not owned.
    explicit FakeView(CTextDoc* d) : doc(d) { d->SetView(this); }
    ~FakeView() override
    {
        // A test's view often outlives its document, which the generator deletes on closing. The
        // flag set by DocumentDeleted keeps the destructor from reaching through doc after that;
        // when the document is still there, the view must unregister or the document would keep a
        // pointer to a dead view.
        if (!*gone)
            doc->SetView(nullptr);
    }
    bool CloseView() override
    {
        // Counts the request whether or not it is granted. Returning false stands for a user who
        // refuses to close the window, which makes the generator keep the document.
        ++closes;
        return allowClose;
    }
    bool IsShown() const override { return shown; }
    void Reshow() override { ++reshows; }
    void ShowAndSelect(const std::string& text, int line, int column) override
    {
        // Folds the three arguments into one text such as "top.ncd@2:5", so a test compares them
        // in one step and an empty string means that nothing was selected.
        selected = text + "@" + std::to_string(line) + ":" + std::to_string(column);
    }
    void PathChanged() override { ++pathChanges; }
    void DocumentDeleted() override { *gone = true; }
    CTextDoc* doc;
    bool allowClose = true;
    // Answer to IsShown. It starts false, so a test that expects Reshow calls has to set it first.
    bool shown = false;
    int closes = 0, reshows = 0, pathChanges = 0;
    std::string selected;
    // Turns true when the document is deleted. Tests read it after closing a document, when doc
    // itself must no longer be touched.
    std::shared_ptr<bool> gone = std::make_shared<bool>(false);
};

// Runs the program's window start-up over a recording interface; body is
// the window's part.
class WindowMode : public ::testing::Test {
protected:
    // body runs as the window; the start-up's result (0 when the window ran).
    int Start(const std::function<void(PromwrightMainWindow&)>& body) { return prwtest::StartWindow(dir, ui, body); }
    // Gives a test its own copy of the example file, so that it may be edited without changing the
    // shared one. copy_file without options throws when the target exists, so a name can be used
    // once in each scratch folder.
    std::string Jed(const std::string& name)
    {
        const std::string p = dir.File(name);
        std::filesystem::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", p);
        return p;
    }
    // Folder and recorder last for the whole test: a second Start works in the same folder, with
    // the ini and the files that the first one left, and on the same recorder.
    Scratch dir;
    promwright::RecordingUi ui;
};

TEST_F(WindowMode, StartsWithoutArgumentsIntoTheWindowWithTheLogAndDatabase)
{
    // The checks sit inside the body, so a start-up that returned 0 without calling it would pass
    // unnoticed; this flag, checked after Start, rules that out.
    bool ran = false;
    EXPECT_EQ(Start([&](PromwrightMainWindow& w) {
                  ran = true;
                  EXPECT_FALSE(w.IsCommandLineMode());
                  EXPECT_TRUE(w.GetLogFile().IsOpen());
                  EXPECT_EQ(w.GetLogFile().GetLogFilename(), dir.File("config/state/promwright.log"));
                  EXPECT_NE(w.GetDeviceList().GetDeviceWithCodeName("sf256"), nullptr);
                  // The working folder is the user's own, never the program's.
                  EXPECT_EQ(w.GetWorkingDirectory(), dir.File("config/state"));
              }),
              0);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ui.messages.empty()) << ui.Texts(Kind::Warning);
}

TEST_F(WindowMode, AnUnwritableWorkingFolderAsksUntilTheUserCancels)
{
    const std::string locked = dir.File("gone/folder"); // not there: not writable by anyone
    std::filesystem::create_directories(dir.File("config"));
    // The ini is written before Start because the start-up takes the working folder from it. Its
    // parent folder has to be made first, as ofstream creates files but no folders.
    std::ofstream(dir.File("config/promwright.ini")) << "[Directory]\nWorking Directory=" << locked << "\n";
    // One answer for two requests: the first request is given the same missing folder again, and
    // the second finds no answer left, which the recorder treats as a cancel. That is why two
    // requests are expected and the body must not run.
    ui.fileAnswers = {locked};
    bool ran = false;
    EXPECT_EQ(Start([&](PromwrightMainWindow&) { ran = true; }), promwright::kExitWorkingDirectory);
    EXPECT_FALSE(ran);
    ASSERT_EQ(ui.fileRequests.size(), 2u) << "asked again after the unwritable pick, then cancelled";
    EXPECT_EQ(ui.fileRequests[0].kind, Chooser::Directory);
    EXPECT_EQ(ui.fileRequests[0].caption, "Select Working Directory Path");
    EXPECT_TRUE(ui.Has(Kind::Warning, "Working directory " + locked + " is not writable.  Please select a different directory."));

    // A writable pick is kept and the window starts.
    promwright::RecordingUi again;
    // The fixture's Start is tied to the member ui, so the member is reset by assignment instead
    // of using a second recorder. This drops the messages and requests of the first run; the ini
    // that names the missing folder stays in place, and so the second start has to ask as well.
    ui = again;
    ui.fileAnswers = {dir.File("config")};
    std::string work;
    EXPECT_EQ(Start([&](PromwrightMainWindow& w) { work = w.GetWorkingDirectory(); }), 0);
    EXPECT_EQ(work, dir.File("config"));
}

// A log file that cannot be written: the window asks for another until one
// can be (it is then the ini's "Log File" and starts with the header) or
// the user cancels (-18); the command line stops with -18 at once.
TEST_F(WindowMode, AnUnwritableLogFileAsksUntilTheUserCancels)
{
    // The folder "gone" is not created anywhere in this test, so opening a log at this path fails
    // whatever rights the test runs with.
    const std::string locked = dir.File("gone/promwright.log");
    std::filesystem::create_directories(dir.File("config"));
    std::ofstream(dir.File("config/promwright.ini")) << "[Directory]\nLog File=" << locked << "\n";
    // The first request gets the unwritable path once more and the second gets nothing, so the
    // start-up warns, asks again and then takes the missing answer as a cancel.
    ui.fileAnswers = {locked};
    EXPECT_EQ(Start([](PromwrightMainWindow&) {}), promwright::kExitLogFile);
    ASSERT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_EQ(ui.fileRequests[0].kind, Chooser::Save);
    EXPECT_EQ(ui.fileRequests[0].caption, "Select Log File");
    EXPECT_TRUE(ui.Has(Kind::Warning, "Log file " + locked + " is not writable.  Please select a different file."));

    promwright::RecordingUi again;
    ui = again;
    const std::string chosen = dir.File("chosen.log");
    ui.fileAnswers = {chosen};
    // The body is empty because the result lies in the files: the chosen log must hold the header,
    // and the ini must name the chosen path so that the next start does not ask.
    EXPECT_EQ(Start([](PromwrightMainWindow&) {}), 0);
    EXPECT_NE(prwtest::ReadText(chosen).find("Promwright V2.48 Encryption"), std::string::npos) << "the header";
    EXPECT_NE(prwtest::ReadText(dir.File("config/promwright.ini")).find(chosen), std::string::npos);

    promwright::RecordingUi console;
    // By now the ini names the writable log picked above, so the refusal expected from this run
    // comes from the locked path handed over as the last member of the paths. The arguments are
    // what make this a command-line run.
    const promwright::StartupPaths paths{TARKON_BIN_DIR, dir.File("config/promwright.ini"), locked};
    EXPECT_EQ(promwright::PromwrightMain({TARKON_BIN_DIR "/promwright", "-oft", "-jed", "-if", Jed("u3.jed")}, console,
                                         paths),
              promwright::kExitLogFile);
    EXPECT_TRUE(console.Has(Kind::Warning, "Log file " + locked + " is not writable."));
    EXPECT_TRUE(console.fileRequests.empty()) << "the command line asks nothing";
}

TEST_F(WindowMode, FileChoosersAskForInputsAndOutputsAndACancelAddsNothing)
{
    const std::string jed = Jed("u3.jed");
    Start([&](PromwrightMainWindow& w) {
        // Each type names its settings by the words before its "(", the
        // blank before it kept.
        const std::pair<const char*, const char*> labels[] = {
            {kBitstream, "Bitstream  Settings"},
            {kProm, "PROM File  Settings"},
            {"In-System Configuration Data File (*.isc)", "In-System Configuration Data File  Settings"},
            {"JEDEC (*.jed)", "JEDEC  Settings"},
            {"STAPL File (*.stp)", "STAPL File  Settings"},
            {kSvf, "Serial Vector Format  Settings"},
        };
        // Each successful choice replaces the settings item, so the label is read afresh from the
        // window in every round and no pointer is kept across a choice.
        for (const auto& [type, label] : labels) {
            EXPECT_TRUE(w.ChooseOutputType(type)) << type;
            EXPECT_EQ(w.GetSettingsItem()->GetLabel(), label);
        }
        // Taken after the loop, because choosing a type replaces the generator and an earlier
        // reference would dangle. The loop ends on kSvf, so this is the SVF generator, which is
        // why the pick "out" becomes "out.svf" further down.
        CGenerateFile& g = *w.GetGenerator();
        // A null name means that the user is to be asked. No answer is queued yet, so the chooser
        // counts as cancelled and the null result is not accompanied by a warning.
        EXPECT_EQ(g.OpenInputFile(nullptr), nullptr) << "cancelled: nothing, silently";
        ui.fileAnswers = {jed};
        CTextDoc* in = g.OpenInputFile(nullptr);
        EXPECT_NE(in, nullptr) << ui.Texts(Kind::Warning);
        // The cancelled request is recorded too, so the answered one is the second, at index 1.
        ASSERT_EQ(ui.fileRequests.size(), 2u);
        EXPECT_EQ(ui.fileRequests[1].caption, "Open Input Data File");
        EXPECT_NE(ui.fileRequests[1].filter.find("*.jed"), std::string::npos) << ui.fileRequests[1].filter;
        EXPECT_EQ(w.GetLastKnownDirectory(), dir.Dir()) << "the folder of the file chosen, not the file";
        // A cancelled chooser is no failure for AddFile: it returns true although nothing was
        // added. Callers who need to know whether there is an output must look at the count.
        EXPECT_TRUE(g.AddFile(nullptr));
        EXPECT_EQ(g.GetOutputFileCount(), 0);
        ui.fileAnswers = {dir.File("out")};
        EXPECT_TRUE(g.AddFile(nullptr));
        EXPECT_EQ(ui.fileRequests.back().caption, "Save Output Data File");
        ASSERT_EQ(g.GetOutputFileCount(), 1);
        // A pick without an extension gets the one that the chosen format demands, here ".svf".
        EXPECT_EQ(g.GetOutputFile(0)->GetName(), dir.File("out.svf"));
        EXPECT_TRUE(ui.messages.empty() || !ui.Has(Kind::Warning, "")) << ui.Texts(Kind::Warning);
    });
}

TEST_F(WindowMode, BrowsingAnOutputKeepsItsKindAndRefusesAnInputsName)
{
    const std::string jed = Jed("u3.jed");
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kSvf);
        CGenerateFile& g = *w.GetGenerator();
        // The input has to be open before the browsing starts, as the last part of the test needs
        // a clash between an input's and an output's name.
        ASSERT_NE(g.OpenInputFile(jed.c_str()), nullptr);
        ASSERT_TRUE(g.AddFile(dir.File("a.svf").c_str()));
        CTextDoc* out = g.GetOutputFile(0);
        FakeView view(out);
        struct Case {
            std::string answer, name, warning;
        };
        // The cases run in order on one document, so each expected name is what the previous case
        // left. The two picks with another extension are refused and the name stays; an empty pick
        // is a cancel and says nothing; "b" is accepted and completed to "b.svf". The second
        // warning is only the end of the message, which Has accepts as a match.
        const Case cases[] = {
            {dir.File("b.exo"), dir.File("a.svf"), "The file " + dir.File("b.exo") + " must be of the type .SVF."},
            {dir.File("U3.JED"), dir.File("a.svf"), "must be of the type .SVF."},
            {"", dir.File("a.svf"), ""},
            {dir.File("b"), dir.File("b.svf"), ""},
        };
        for (const Case& c : cases) {
            // Messages of the previous case are dropped, or a case that expects silence would fail
            // on them and one that expects a warning could pass on an old one.
            ui.messages.clear();
            ui.fileAnswers = {c.answer};
            g.BrowseDataFile(out);
            EXPECT_EQ(out->GetName(), c.name) << c.answer;
            if (c.warning.empty())
                EXPECT_TRUE(ui.messages.empty()) << c.answer << ui.Texts(Kind::Warning);
            else
                EXPECT_TRUE(ui.Has(Kind::Warning, c.warning)) << c.answer << ui.Texts(Kind::Warning);
        }
        EXPECT_EQ(ui.fileRequests.back().filter, "Data File (*.svf)");
        // Four browses but one change: the view hears of a new path only when a pick is accepted,
        // not for the refusals or the cancel.
        EXPECT_EQ(view.pathChanges, 1);
        EXPECT_EQ(out->GetListItem()->GetLabel(), dir.File("b.svf"));
        // An input browsed to the output's name is refused.
        ui.fileAnswers = {dir.File("b.svf")};
        // The clash works in both directions. Here the input is the document being browsed, and it
        // keeps its old name after the refusal.
        g.BrowseDataFile(g.GetInputFile(0));
        EXPECT_TRUE(ui.Has(Kind::Warning, "has already been selected as an output file."));
        EXPECT_EQ(g.GetInputFile(0)->GetName(), jed);
    });
}

TEST_F(WindowMode, MovesSwapInputsAndAFirstOrLastCannotMove)
{
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 3);
    const std::string b = prwtest::MakeBitstream(dir, "b.bit", "PR1-S1", 4);
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kProm);
        CGenerateFile& g = *w.GetGenerator();
        ASSERT_NE(g.OpenInputFile(a.c_str()), nullptr) << ui.Texts(Kind::Warning);
        // The output is added between the two inputs. That it is nevertheless the last document
        // further down shows that the list is kept sorted by role and not by the order of opening.
        ASSERT_TRUE(g.AddFile(dir.File("p.mcs").c_str()));
        ASSERT_NE(g.OpenInputFile(b.c_str()), nullptr) << ui.Texts(Kind::Warning);
        CTextDoc* first = g.GetInputFile(0);
        CTextDoc* second = g.GetInputFile(1);
        // An input with no input neighbour in the wanted direction cannot move, and the false
        // result leaves the order alone.
        EXPECT_FALSE(g.MoveUp(first));
        EXPECT_FALSE(g.MoveDown(second)) << "the output after the inputs is no neighbour";
        EXPECT_EQ(g.GetDocuments().back(), g.GetOutputFile(0)) << "sorted: inputs first";
        EXPECT_TRUE(g.MoveUp(second));
        // After the swap the file list has to agree with the documents: the moved input's list
        // item stands at index 0, and looking up the other item still leads to its own document.
        EXPECT_EQ(g.GetInputFile(0), second);
        EXPECT_EQ(g.IndexOfItem(second->GetListItem()), 0);
        EXPECT_EQ(g.FindFileByItem(first->GetListItem()), first);
        EXPECT_TRUE(g.MoveDown(second));
        EXPECT_EQ(g.GetInputFile(1), second);
    });
}

// An output's entry moves in the file list alone: the documents, which the
// generation writes in their order, keep theirs.
TEST_F(WindowMode, MovingAnOutputEntryChangesOnlyTheFileList)
{
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kBitstream);
        CGenerateFile& g = *w.GetGenerator();
        // The shipped formats take one output each: rules of two outputs.
        g.GetOutputFileEnforcer().AddFileType(1, ".msk");
        ASSERT_TRUE(g.AddFile(dir.File("a.bit").c_str())) << ui.Texts(Kind::Warning);
        ASSERT_TRUE(g.AddFile(dir.File("b.msk").c_str())) << ui.Texts(Kind::Warning);
        ASSERT_EQ(g.GetOutputFileCount(), 2);
        CTextDoc* a = g.GetOutputFile(0);
        CTextDoc* b = g.GetOutputFile(1);
        // Only the order shown changes, from {a, b} to {b, a}. GetOutputFile(0) is still a, so
        // code that wants the shown order must use GetFileListOrder.
        EXPECT_TRUE(g.MoveUp(b));
        EXPECT_EQ(g.GetFileListOrder(), (std::vector<CTextDoc*>{b, a}));
        EXPECT_EQ(g.GetOutputFile(0), a) << "the documents keep their order";
        // Unlike an input, which gets false when it cannot go further, an output entry already at
        // the top reports true and stays where it is.
        EXPECT_TRUE(g.MoveUp(b)) << "the first entry stays first";
        EXPECT_EQ(g.GetFileListOrder(), (std::vector<CTextDoc*>{b, a}));
        EXPECT_TRUE(g.MoveDown(b));
        EXPECT_EQ(g.GetFileListOrder(), (std::vector<CTextDoc*>{a, b}));
        CTextDoc* gone = a;
        // The list order is kept apart from the documents, so closing has to take the entry out of
        // both; otherwise the order would hold a pointer to a deleted document.
        g.CloseFile(gone);
        EXPECT_EQ(g.GetFileListOrder(), std::vector<CTextDoc*>{b}) << "a closed output leaves the list";
    });
}

// Every output present takes the rules' first extension, in its order.
TEST_F(WindowMode, ChangingTheOutputExtensionsRenamesEveryOutput)
{
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kBitstream);
        CGenerateFile& g = *w.GetGenerator();
        // The format's own rules are emptied first, so that two ".mcs" outputs are the only thing
        // allowed and both AddFile calls succeed.
        g.GetOutputFileEnforcer().Clear();
        g.GetOutputFileEnforcer().AddFileType(2, ".mcs");
        ASSERT_TRUE(g.AddFile(dir.File("a.mcs").c_str()));
        ASSERT_TRUE(g.AddFile(dir.File("b.mcs").c_str()));
        // The rules must be swapped before ChangeOutputExtensions, which takes the new extension
        // from them. The stem is kept: "a.mcs" becomes "a.exo" and "b.mcs" becomes "b.exo".
        g.GetOutputFileEnforcer().Clear();
        g.GetOutputFileEnforcer().AddFileType(2, ".exo");
        g.ChangeOutputExtensions();
        ASSERT_EQ(g.GetOutputFileCount(), 2);
        EXPECT_EQ(g.GetOutputFile(0)->GetName(), dir.File("a.exo"));
        EXPECT_EQ(g.GetOutputFile(1)->GetName(), dir.File("b.exo"));
    });
}

TEST_F(WindowMode, AWindowThatRefusesToCloseKeepsTheDocumentsAndTheType)
{
    const std::string jed = Jed("u3.jed");
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kSvf);
        CGenerateFile* g = w.GetGenerator();
        ASSERT_NE(g->OpenInputFile(jed.c_str()), nullptr);
        ASSERT_TRUE(g->AddFile(dir.File("u3.svf").c_str()));
        FakeView in(g->GetInputFile(0));
        FakeView out(g->GetOutputFile(0));
        // The second window refuses. Documents are closed one after another, the input first, so
        // the refusal arrives when the input has already gone.
        out.allowClose = false;
        EXPECT_FALSE(w.ChooseOutputType(kProm));
        // The change of type is given up as soon as a window refuses, but what was closed until
        // then is not brought back: the old generator stays with its one output and no input.
        EXPECT_EQ(w.GetGenerator(), g);
        EXPECT_TRUE(*in.gone) << "the first closed";
        EXPECT_EQ(g->GetOutputFileCount(), 1);
        EXPECT_EQ(g->GetInputFileCount(), 0);
        out.allowClose = true;
        // With the refusal lifted the same step succeeds. The prompt entry is not an output type,
        // so the window is left without a generator, and the output document is deleted with the
        // old one.
        EXPECT_TRUE(w.ChooseOutputType(PromwrightMainWindow::SelectPrompt()));
        EXPECT_EQ(w.GetGenerator(), nullptr);
        EXPECT_TRUE(*out.gone);
    });
}

TEST_F(WindowMode, ShowingReadsOnceAndAChangedFileIsAskedAboutAndReshown)
{
    const std::string jed = Jed("u3.jed");
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kSvf);
        CGenerateFile& g = *w.GetGenerator();
        CTextDoc* doc = g.OpenInputFile(jed.c_str());
        ASSERT_NE(doc, nullptr);
        FakeView view(doc);
        // PrepareShow only decides what has to happen; the caller reads the text on Read. Once
        // ReadText has run, the next PrepareShow gives Keep as long as the file does not change.
        EXPECT_EQ(doc->PrepareShow(), CTextDoc::ShowAction::Read);
        std::string text;
        EXPECT_TRUE(doc->ReadText(text));
        EXPECT_EQ(text, prwtest::ReadText(jed));
        EXPECT_TRUE(ui.Has(Kind::Status, "File " + jed + " read successfully\n"));
        EXPECT_EQ(doc->PrepareShow(), CTextDoc::ShowAction::Keep) << "unchanged: not read again";
        EXPECT_TRUE(ui.questions.empty());

        // From here on the view counts as visible. The first ReshowChangedFiles finds the file
        // unchanged and must leave the view alone.
        view.shown = true;
        g.ReshowChangedFiles();
        EXPECT_EQ(view.reshows, 0);
        // Appending alters both the length and the write time of the file, while its name and the
        // document stay the same.
        std::ofstream(jed, std::ios::app) << "\n";
        g.ReshowChangedFiles();
        EXPECT_EQ(view.reshows, 1);
        // Answer 0 is "No": the old text is kept. Exactly one question exists afterwards, so the
        // reshow above asked nothing by itself; it is PrepareShow that asks.
        ui.answer = 0;
        EXPECT_EQ(doc->PrepareShow(), CTextDoc::ShowAction::Keep);
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.questions[0],
                  "The file " + jed + " has been modifed outside of this editor.  Do you want to reload it?");
        // Answer 1 is "Yes". The refusal before was not remembered as acceptance of the changed
        // file, so the question comes a second time and now leads to a new read.
        ui.answer = 1;
        EXPECT_EQ(doc->PrepareShow(), CTextDoc::ShowAction::Read) << "asked again at the next show";
        EXPECT_EQ(ui.questions.size(), 2u);

        // A copy under another name leaves the original and is the
        // document's file from then on.
        const std::string copy = dir.File("copy.jed");
        EXPECT_TRUE(doc->SaveCopyAs(copy));
        EXPECT_EQ(prwtest::ReadText(copy), prwtest::ReadText(jed));
        EXPECT_EQ(doc->GetName(), copy);
        // The target folder does not exist, so the copy fails; the failure shows in the false
        // result as well as in a warning that names the target.
        EXPECT_FALSE(doc->SaveCopyAs(dir.File("no/such/folder/x.jed")));
        EXPECT_TRUE(ui.Has(Kind::Warning, "Failed to save file to location " + dir.File("no/such/folder/x.jed") + "."));
    });
}

// A handler that counts what it is told.
struct Counter : CFGBase {
    Counter() : CFGBase(nullptr) {}
    // Counts every notification, whichever setting it comes from, so a test can tell one call from
    // two and not merely that something changed.
    void OnSettingChanged(CSettings*) override { ++told; }
    int told = 0;
};

TEST(SettingsPopup, APickChangesTheValueOnlyWhenItDiffers)
{
    promwright::RecordingUi ui;
    // The window is needed although little here names it: ShowChoices takes no interface argument,
    // and ui is passed to nothing but this window, so the popups reach the recorder by way of it.
    PromwrightMainWindow w(ui);
    CSettings root(nullptr, "root");
    CSettings* item = CSettings::Make(&root, "Mirror", {"ON", "OFF"}, "OFF");
    Counter counter;
    item->AddHandler(&counter);
    struct Case {
        int pick;
        int result;
        const char* value;
        bool changed;
        int told;
    };
    // The cases build on each other. Pick -1 is a cancel. Pick 1 is "OFF", the value already held:
    // the index is returned, but neither the mark of a user change nor a notification follows.
    // Pick 0 sets "ON", marks the item and tells the handler once. Pick 7 lies beyond the two
    // choices and is treated as a cancel, so the count stays at 1.
    const Case cases[] = {{-1, -1, "OFF", false, 0}, {1, 1, "OFF", false, 0}, {0, 0, "ON", true, 1}, {7, -1, "ON", false, 1}};
    for (const Case& c : cases) {
        ui.picks = {c.pick};
        EXPECT_EQ(item->ShowChoices(), c.result) << c.pick;
        EXPECT_EQ(item->GetValue(), c.value) << c.pick;
        EXPECT_EQ(item->IsChangedByUser(), c.changed) << c.pick;
        EXPECT_EQ(counter.told, c.told) << c.pick;
    }
    EXPECT_EQ(ui.popups.front(), (std::vector<std::string>{"ON", "OFF"}));
    EXPECT_TRUE(item->OffersValues());
    // A single choice leaves the user nothing to decide, so such an item does not count as
    // offering values.
    CSettings* one = CSettings::Make(&root, "One", {"ON"}, "ON");
    EXPECT_FALSE(one->OffersValues());
    CSettings grouped(&root, "Grouped");
    // Values can be grouped under keys, yet a pick is one running index: 0 is "x" under "a" and 1
    // is "y" under "b". One value in each of two groups is enough for OffersValues to be true.
    grouped.AddKeyValue("a", "x");
    grouped.AddKeyValue("b", "y");
    EXPECT_TRUE(grouped.OffersValues());
    ui.picks = {1};
    EXPECT_EQ(grouped.ShowChoices(), 1);
    EXPECT_EQ(grouped.GetValue(), "y") << "the flat index runs across the groups";
    // An item that only reports its pick keeps its value.
    grouped.SetAppliesChoice(false);
    ui.picks = {0};
    EXPECT_EQ(grouped.ShowChoices(), 0);
    EXPECT_EQ(grouped.GetValue(), "y");
}

TEST(SettingsPopup, ALabelShowsItsPlaceInTheDocument)
{
    promwright::RecordingUi ui;
    PromwrightMainWindow w(ui);
    CSettings root(nullptr, "root");
    CGenericDoc doc(nullptr, "x.txt", true, false);
    // Declared after the document, so it is destroyed first and can still unregister from it.
    FakeView view(&doc);
    CSettingLabel* placed = new CSettingLabel(&root, "Design", "top.ncd", 2, 5, &doc);
    CSettingLabel* loose = new CSettingLabel(&root, "Date", "today", -1, -1, &doc);
    EXPECT_EQ(placed->GetKind(), "SettingLabel");
    EXPECT_EQ(placed->GetDisplayText(), "Design: top.ncd");
    // For a label ShowChoices opens no popup; it has the document's view select the value at its
    // place and returns 0. The unplaced label, built with -1 and -1, returns -1 and leaves the
    // view untouched.
    EXPECT_EQ(placed->ShowChoices(), 0);
    EXPECT_EQ(view.selected, "top.ncd@2:5");
    view.selected.clear();
    EXPECT_EQ(loose->ShowChoices(), -1);
    EXPECT_TRUE(view.selected.empty());
    EXPECT_TRUE(ui.popups.empty()) << "a label pops nothing up";
}

// Frames 0 and 1, a named frame, then frame 2: the configuration kinds
// close the group at the named frame, the others keep one group.
TEST(FrameItems, IndexedFramesAreGroupedAndComponentsFindTheirText)
{
    XFPBitstreamModel model;
    model.SetComment("Header line\nsecond");
    // Adds one component to a frame and fills it byte by byte. The order of the calls matters,
    // since components are printed in the order in which they were made.
    const auto add = [](XFPFrameModel* frame, const char* name, std::initializer_list<unsigned char> bytes) {
        XFPFrameComponentModel* c = frame->CreateComponent(name);
        for (unsigned char b : bytes)
            c->AddData(b);
    };
    XFPFrameModel* f0 = model.CreateFrame("Data Frame");
    add(f0, "Address", {0x01, 0x02});
    add(f0, "Data", {0xAB});
    XFPFrameModel* f1 = model.CreateFrame("Data Frame");
    add(f1, "Address", {0x03});
    add(f1, "Data", {0xCD, 0xEF});
    add(model.CreateFrame("Sync Frame"), "Sync", {0xFF});
    add(model.CreateFrame("Data Frame"), "Data", {0x10});
    // GetFrame counts all frames, while the frame's own index counts only the data frames. The
    // sync frame in between is skipped, so the frame at position 3 has index 2.
    ASSERT_EQ(model.GetFrame(3)->GetFrameIndex(), 2);

    // A column counts hexadecimal digits within the frame's line, two for a byte. The two address
    // bytes of frame 0 take columns 0 to 3, so its data starts at 4; frame 1 has one address byte,
    // so its data starts at 2.
    const std::string frames01 = "  Frame: 0\n"
                                 "    Address: 0102 @2:0\n"
                                 "    Data: AB @2:4\n"
                                 "  Frame: 1\n"
                                 "    Address: 03 @3:0\n"
                                 "    Data: CDEF @3:2\n";
    const std::string named = "Frame: Sync Frame\n"
                              "  Sync: FF @4:0\n";
    const std::string frame2 = "  Frame: 2\n"
                               "    Data: 10 @5:0\n";
    struct Case {
        bool namedEndsGroup;
        std::string tree;
    };
    // With true, the named frame ends the group and frame 2 opens a second one after it. With
    // false, frame 2 joins the first group and the named frame follows the whole group, although
    // it comes earlier in the text.
    const Case cases[] = {
        {true, "Fuse Data Frames: \n" + frames01 + named + "Fuse Data Frames: \n" + frame2},
        {false, "Fuse Data Frames: \n" + frames01 + frame2 + named},
    };
    for (const Case& c : cases) {
        // Each case needs a new entry, because ShowModel hangs its items under the one it is
        // given. The returned text is the same for both cases.
        CSettings entry(nullptr, "a.bit");
        const std::string text = promwright::ShowModel(model, entry, nullptr, c.namedEndsGroup);
        EXPECT_EQ(text, "Header line\nsecond\n0102AB\n03CDEF\nFF\n10\n");
        std::string tree;
        Tree(entry, tree);
        EXPECT_EQ(tree, c.tree) << c.namedEndsGroup;
    }
}

TEST_F(WindowMode, ABitstreamDocumentShowsItsModelAndItsFramesUnderItsEntry)
{
    const std::string bit = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 5);
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType(kBitstream));
        CGenerateFile& g = *w.GetGenerator();
        // The cast gives access to GetModel, and a null result covers both a refused open and a
        // document of another kind.
        auto* doc = dynamic_cast<CBitstreamDoc*>(g.OpenInputFile(bit.c_str()));
        ASSERT_NE(doc, nullptr) << ui.Texts(Kind::Warning);
        ASSERT_NE(doc->GetDeviceSetting(), nullptr);
        ASSERT_NE(doc->GetPackageSetting(), nullptr);
        EXPECT_EQ(doc->GetPackageSetting()->GetParent(), doc->GetDeviceSetting());
        EXPECT_NE(doc->GetPackageSetting()->GetValue(), "??????") << "the device found fills the packages";
        ASSERT_EQ(doc->GetListItem()->GetChildren().size(), 1u) << "no frames before the window shows";

        EXPECT_EQ(doc->PrepareShow(), CTextDoc::ShowAction::Read) << ui.Texts(Kind::Warning);
        std::string text;
        ASSERT_TRUE(doc->ContentText(text));
        const std::vector<std::string> lines = Lines(text);
        const std::string comment = doc->GetModel().GetComment();
        // The model's comment opens the text, so the lines of the frames are counted from behind
        // it.
        EXPECT_EQ(text.compare(0, comment.size(), comment), 0);
        // Every component's label finds its hexadecimal where it says.
        int labels = 0;
        // A std::function, as the lambda has to call itself for the children. An ASSERT inside it
        // leaves only the current call and not the whole test.
        std::function<void(const CSettings&)> check = [&](const CSettings& item) {
            for (const CSettings* c : item.GetChildren()) {
                if (const auto* label = dynamic_cast<const CSettingLabel*>(c); label && label->GetLine() >= 0) {
                    // Counts the labels looked at, so that a tree without placed labels cannot
                    // pass the checks by having nothing to check.
                    ++labels;
                    ASSERT_LT(static_cast<size_t>(label->GetLine()), lines.size());
                    // Line and column are zero-based, and the value's length in characters is the
                    // length of the piece compared. A shift by one line or one digit shows up
                    // here.
                    EXPECT_EQ(lines[static_cast<size_t>(label->GetLine())].substr(
                                  static_cast<size_t>(label->GetColumn()), label->GetValue().size()),
                              label->GetValue())
                        << label->GetLabel();
                }
                check(*c);
            }
        };
        check(*doc->GetListItem());
        EXPECT_GT(labels, 1);
        EXPECT_NE(doc->GetListItem()->FindChildByLabel("Fuse Data Frames"), nullptr);
        EXPECT_EQ(doc->PrepareShow(), CTextDoc::ShowAction::Keep) << "built once";

        // Changed on disk: "No" keeps the old model and asks again at the
        // next show; "Yes" builds the model of the new file.
        const std::string other = prwtest::MakeBitstream(dir, "other.bit", "PR1-S1", 6);
        // Puts different content under the same path, so the document sees a changed file and not
        // a new name.
        std::filesystem::copy_file(other, bit, std::filesystem::copy_options::overwrite_existing);
        // Remembered so that only the questions from here on are counted: the refused and the
        // accepted reload must each add one.
        const size_t asked = ui.questions.size();
        ui.answer = 0;
        EXPECT_EQ(doc->PrepareShow(), CTextDoc::ShowAction::Keep);
        ui.answer = 1;
        EXPECT_EQ(doc->PrepareShow(), CTextDoc::ShowAction::Read) << ui.Texts(Kind::Warning);
        ASSERT_EQ(ui.questions.size(), asked + 2);
        EXPECT_EQ(ui.questions.back(),
                  "The file " + bit + " has been modifed outside of this editor.  Do you want to reload it?");
        std::string reread;
        ASSERT_TRUE(doc->ContentText(reread));
        EXPECT_NE(reread, text);
        EXPECT_NE(doc->GetListItem()->FindChildByLabel("Fuse Data Frames"), nullptr);
        // Save As copies the file, not the model's display.
        const std::string saved = dir.File("saved.bit");
        ASSERT_TRUE(doc->SaveCopyAs(saved));
        EXPECT_EQ(prwtest::ReadBytes(saved), prwtest::ReadBytes(bit));

        // A new name clears the model and the frames, and matches again.
        const std::string copy = dir.File("b.bit");
        std::filesystem::copy_file(bit, copy);
        // A change of name throws away everything built from the old file. The device is matched
        // again at once, but the model stays empty until the next show, exactly as after opening.
        doc->SetFileName(copy);
        ASSERT_EQ(doc->GetListItem()->GetChildren().size(), 1u) << "one device item, no frames";
        EXPECT_EQ(doc->GetListItem()->GetChildren()[0], doc->GetDeviceSetting());
        EXPECT_EQ(doc->GetModel().GetSize(), 0);

        // An output bitstream has neither device nor package.
        const std::unique_ptr<CTextDoc> out = promwright::MakeDocument(&g, copy, false, false);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetDeviceSetting(), nullptr);
        EXPECT_TRUE(out->GetListItem()->GetChildren().empty());
    });
}

// A bitstream whose header names a device the database does not know.
std::string UnknownDeviceBitstream(const Scratch& dir)
{
    // The header is given a name that matches no device, while the file stays readable as a
    // bitstream. The document therefore opens, but with an empty device item.
    return prwtest::RenamedBitstream(dir, "anon.bit", "ZZ9-Q9", 21);
}

// A bitstream whose device is not found offers the devices in the tree:
// the one picked brings its packages.
TEST_F(WindowMode, ADevicePickedForABitstreamGivesItsFamilyTheHandlerAndOffersItsPackages)
{
    const std::string bit = UnknownDeviceBitstream(dir);
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType(kBitstream));
        auto* doc = dynamic_cast<CBitstreamDoc*>(w.GetGenerator()->OpenInputFile(bit.c_str()));
        ASSERT_NE(doc, nullptr) << ui.Texts(Kind::Warning);
        CSettingDevice* device = doc->GetDeviceSetting();
        CSettings* package = doc->GetPackageSetting();
        ASSERT_NE(package, nullptr);
        // The question marks stand in the package item while no device is known. Tests compare
        // with them to tell an undecided item from a chosen one.
        EXPECT_EQ(package->GetValue(), "??????");
        // Collects a device's package names in the order of its package list, which is also the
        // order that the package item must offer them in.
        const auto pons = [](const DeviceInfo* d) {
            std::vector<std::string> out;
            for (int i = 0; i < d->GetDevicePackage()->GetPackageCount(); ++i)
                out.emplace_back(d->GetDevicePackage()->GetPackage(i)->GetPON());
            return out;
        };
        // Looks for the first offered device of the wanted family that has at least one package.
        // The result is an index into the choices and not into the database, since that is what a
        // pick expects; names that the database does not resolve are skipped.
        int known = -1;
        for (int i = 0; i < device->GetChoiceCount(); ++i) {
            const DeviceInfo* d = w.GetDeviceList().GetDeviceWithCodeName(device->GetChoice(i));
            if (!d)
                continue;
            const std::string family = d->GetFamily();
            if (known < 0 && family == "BrenvokRovip" && pons(d).size() > 0)
                known = i;
        }
        ASSERT_GE(known, 0) << "a device with packages offered";
        auto* generator = dynamic_cast<CGenerateBitstream*>(w.GetGenerator());
        ASSERT_NE(generator, nullptr);
        // An unresolved input still gets a handler, the one for unknown devices. It is compared
        // before the pick so that the change to the Rovip handler afterwards can be seen.
        EXPECT_STREQ(generator->GetDeviceHandler()->GetName(), "Bitstream Unknown");
        ui.picks = {known};
        // The pick runs the whole chain: the device item takes the device, the generator changes
        // to the family's handler and the package item is filled, its first package becoming the
        // value.
        ASSERT_EQ(device->ShowChoices(), known);
        ASSERT_TRUE(device->HasDevice()) << ui.Texts(Kind::Warning);
        EXPECT_STREQ(generator->GetDeviceHandler()->GetName(), "Bitstream Rovip") << "the picked device's family";
        const std::vector<std::string> expected = pons(device->GetDevice());
        std::vector<std::string> offered;
        for (int i = 0; i < package->GetChoiceCount(); ++i)
            offered.emplace_back(package->GetChoice(i));
        EXPECT_EQ(offered, expected);
        EXPECT_EQ(package->GetValue(), expected.front());
    });
}

// A JEDEC file that names no device gets the handler of no family, whose
// rules drop it at once: the open (or the browse) gives nothing back and the
// generator is as it was, so a JEDEC file that names its device opens next.
TEST_F(WindowMode, AJedecDroppedAsItOpensLeavesTheGeneratorAsItWas)
{
    const std::string bare = dir.File("bare.jed");
    // The address of bare makes MakeIsc write a JEDEC file there too. Only that file is used here;
    // the ISC file is a by-product.
    prwtest::MakeIsc(dir, "g.isc", "PRG-S1", 5, &bare);
    std::string text = prwtest::ReadText(bare);
    ASSERT_EQ(text.find("DEVICE NAME:"), std::string::npos);
    // Inserts the device line behind the first newline found from index 1 on, so that the text
    // differs from the bare file in that line alone.
    text.insert(text.find('\n', 1) + 1, "DEVICE NAME: PRG-S1\n");
    const std::string named = dir.File("named.jed");
    prwtest::WriteBytes(named, prwtest::Bytes(text.begin(), text.end()));
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType(kBitstream));
        auto* generator = dynamic_cast<CGenerateBitstream*>(w.GetGenerator());
        ASSERT_NE(generator, nullptr);
        EXPECT_EQ(generator->OpenInputFile(bare.c_str()), nullptr);
        EXPECT_TRUE(ui.Has(Kind::Warning,
                           "The file " + bare + " is not a supported input file type for the selected format."))
            << ui.Texts(Kind::Warning);
        // A refused input must leave no trace. A handler left behind would go on judging the next
        // file by the rules of no family, and the named file below could not be opened.
        EXPECT_EQ(generator->GetInputFileCount(), 0);
        EXPECT_EQ(generator->GetDeviceHandler(), nullptr);
        ui.messages.clear();
        ASSERT_NE(generator->OpenInputFile(named.c_str()), nullptr) << ui.Texts(Kind::Warning);
        ASSERT_NE(generator->GetDeviceHandler(), nullptr);
        EXPECT_STREQ(generator->GetDeviceHandler()->GetName(), "Bitstream Glimbo");
        // Browsing that input to the file that names no device drops the new
        // document the same way.
        ui.messages.clear();
        ui.fileAnswers = {bare};
        // Browsing replaces the document, and when the new file is dropped, the old one does not
        // come back: the generator ends with no input and no handler, as if nothing had been
        // opened.
        generator->BrowseDataFile(generator->GetInputFile(0));
        EXPECT_TRUE(ui.Has(Kind::Warning,
                           "The file " + bare + " is not a supported input file type for the selected format."))
            << ui.Texts(Kind::Warning);
        EXPECT_EQ(generator->GetInputFileCount(), 0);
        EXPECT_EQ(generator->GetDeviceHandler(), nullptr);
        ASSERT_NE(generator->OpenInputFile(named.c_str()), nullptr) << ui.Texts(Kind::Warning);
    });
}

TEST_F(WindowMode, ABitstreamWithoutADeviceIsNotShown)
{
    const std::string bit = UnknownDeviceBitstream(dir);
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType(kBitstream));
        CTextDoc* doc = w.GetGenerator()->OpenInputFile(bit.c_str());
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->GetDeviceSetting(), nullptr);
        EXPECT_GT(doc->GetDeviceSetting()->GetChoiceCount(), 0) << "the devices with a bitstream template offered";
        EXPECT_TRUE(doc->GetDeviceSetting()->HasKey("BrenvokRovip")) << "grouped by family";
        EXPECT_FALSE(doc->GetDeviceSetting()->HasKey("SimFuse")) << "a family without a bitstream template";
        // The file opens because the device can still be picked, but without one there is no
        // template to read the frames with. The show is refused and the user is asked for the
        // device.
        EXPECT_EQ(doc->PrepareShow(), CTextDoc::ShowAction::Refuse);
        EXPECT_TRUE(ui.Has(Kind::Warning, "Please select the device.")) << ui.Texts(Kind::Warning);
        EXPECT_EQ(doc->PrepareShow(), CTextDoc::ShowAction::Refuse) << "and again: nothing was stored";
    });
}

// The header's device found in a family that builds no bitstream: listed
// but not shown; no device to offer at all: not taken.
TEST_F(WindowMode, ABitstreamOfAFamilyWithoutTemplateOrOfAnEmptyDatabaseIsNotShown)
{
    // The new name leads to the sf256 part, so the device is found in the database. The refusal
    // below therefore comes from its family and not from a failed match.
    const std::string cpld = prwtest::RenamedBitstream(dir, "cpld.bit", "sf256-", 22);
    const std::string anon = prwtest::RenamedBitstream(dir, "anon.bit", "ZZ9-Q9", 22);
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType(kProm));
        CTextDoc* doc = w.GetGenerator()->OpenInputFile(cpld.c_str());
        ASSERT_NE(doc, nullptr) << ui.Texts(Kind::Warning);
        ASSERT_TRUE(doc->GetDeviceSetting() && doc->GetDeviceSetting()->HasDevice());
        EXPECT_EQ(doc->PrepareShow(), CTextDoc::ShowAction::Refuse);
        EXPECT_TRUE(ui.Has(Kind::Warning, "The device family SimFuse does not support a valid bitstream template."))
            << ui.Texts(Kind::Warning);

        w.SetDeviceList(nullptr);
        // Choosing the type anew closes the old generator's documents, so doc is stale from here
        // until the next open assigns it.
        ASSERT_TRUE(w.ChooseOutputType(kProm));
        ui.messages.clear();
        doc = w.GetGenerator()->OpenInputFile(anon.c_str());
        EXPECT_TRUE(ui.Has(Kind::Warning, "Failed to match any acceptable devices from the database."))
            << ui.Texts(Kind::Warning);
        // Without a device item the generator takes no document.
        EXPECT_EQ(doc, nullptr);
        EXPECT_EQ(w.GetGenerator()->GetInputFileCount(), 0);
    });
}

// A bitstream whose data the model cannot take is not shown, and the user
// is told which file and where to look.
TEST_F(WindowMode, ABitstreamTheModelRefusesIsNotShownAndSaysWhy)
{
    const std::string bit = prwtest::MakeBitstream(dir, "cut.bit", "PR1-S1", 5);
    prwtest::Bytes bytes = prwtest::ReadBytes(bit);
    // More than 400 bytes leave at least 200 after halving. The header at the front has to
    // survive, so that the device is still found and only the frame data ends too early.
    ASSERT_GT(bytes.size(), 400u);
    bytes.resize(bytes.size() / 2);
    prwtest::WriteBytes(bit, bytes);
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType(kBitstream));
        auto* doc = dynamic_cast<CBitstreamDoc*>(w.GetGenerator()->OpenInputFile(bit.c_str()));
        ASSERT_NE(doc, nullptr) << ui.Texts(Kind::Warning);
        ASSERT_TRUE(doc->GetDeviceSetting() && doc->GetDeviceSetting()->HasDevice()) << "the header still names it";
        EXPECT_EQ(doc->PrepareShow(), CTextDoc::ShowAction::Refuse);
        EXPECT_TRUE(ui.Has(Kind::Warning, "Error processing file " + bit
                                              + ".\nPlease make sure the device matches the bitstream file and/or "
                                                "the bitstream file is valid.\nSee the log file for more information.\n"))
            << ui.Texts(Kind::Warning);
        // A failed build must not leave half a model behind; the size goes back to zero.
        EXPECT_EQ(doc->GetModel().GetSize(), 0);
    });
}

TEST_F(WindowMode, SectorPopupsPlaceJumpAndClear)
{
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 3);
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kProm);
        CGenerateFile& g = *w.GetGenerator();
        CSettings* size = w.GetSettingsItem()->FindChildByLabel("PROM Size");
        ASSERT_NE(size, nullptr);
        // Picks are indexes into the choices of the item. 4 Mb are 512 KB, and with sectors of 64
        // KB that makes the eight checked below.
        ui.picks = {2}; // "4 Mb": eight sectors
        size->ShowChoices();
        ASSERT_EQ(size->GetValue(), "4 Mb");
        ASSERT_NE(g.OpenInputFile(a.c_str()), nullptr) << ui.Texts(Kind::Warning);
        std::vector<CSettingSector*> sectors;
        // The sectors hang under the size item. The cast passes over children of any other kind,
        // so the index in this list is the sector number.
        for (CSettings* c : size->GetChildren())
            if (auto* s = dynamic_cast<CSettingSector*>(c))
                sectors.push_back(s);
        ASSERT_EQ(sectors.size(), 8u);
        // The jump targets are the seven other sectors, then the bitstreams.
        ui.picks = {7};
        sectors[0]->ShowChoices();
        EXPECT_EQ(ui.popups.back().size(), 8u);
        EXPECT_EQ(ui.popups.back()[7], a);
        EXPECT_TRUE(sectors[0]->IsStart());
        const long long bytes = static_cast<long long>(std::filesystem::file_size(a));
        // Rounds up to whole sectors: 65,536 bytes take one, 65,537 take two. The limit below
        // keeps sector 7 free for the jump and makes sure that sectors[used] exists.
        const size_t used = static_cast<size_t>((bytes + 65535) / 65536);
        ASSERT_LT(used, 7u);
        // Every sector that a file runs through names the starting sector as its occupant, so the
        // whole run can be found from any of them.
        EXPECT_EQ(sectors[used - 1]->GetOccupant(), sectors[0]);
        EXPECT_FALSE(sectors[used]->IsUsed());
        ui.picks = {3}; // sector 7 offers 0x000000 to 0x060000: the fourth is 0x030000
        sectors[7]->ShowChoices();
        EXPECT_TRUE(sectors[7]->IsJump());
        EXPECT_EQ(sectors[7]->GetValue(), "JUMP: 0x030000");
        EXPECT_EQ(sectors[7]->GetJumpAddress(), 0x30000u);
        // Clear on a later sector of the bitstream clears all of it.
        ui.picks = {0};
        // An occupied sector offers only to be cleared, so pick 0 means something else here than
        // on a free sector, where 0 is a jump target.
        sectors[used - 1]->ShowChoices();
        for (size_t i = 0; i < used; ++i)
            EXPECT_FALSE(sectors[i]->IsUsed()) << i;
        EXPECT_TRUE(sectors[7]->IsJump());
        // A bitstream running into another is taken out again; one running
        // into a JUMP takes that sector over.
        ui.picks = {7};
        sectors[1]->ShowChoices();
        ASSERT_TRUE(sectors[1]->IsStart());
        // The override makes a bitstream placed at this sector count as two sectors long, whatever
        // the file's size. Started at 0, it runs into sector 1, which is taken.
        sectors[0]->SetSizeOverride(2);
        ui.picks = {7};
        sectors[0]->ShowChoices();
        EXPECT_TRUE(ui.Has(Kind::Warning, "Sector 0x010000 is already occupied.\n")) << ui.Texts(Kind::Warning);
        // The placement is undone as a whole: the start sector is free again with its full
        // choices, and the bitstream it ran into keeps its place.
        EXPECT_FALSE(sectors[0]->IsUsed());
        EXPECT_GT(sectors[0]->GetChoiceCount(), 1) << "the full choices again";
        EXPECT_TRUE(sectors[1]->IsStart());
        EXPECT_EQ(sectors[1]->GetValue(), a);
        // Two sectors from 6 reach sector 7, which holds the jump. A jump gives way where another
        // bitstream does not, and its sector becomes a continuation.
        sectors[6]->SetSizeOverride(2);
        ui.picks = {7};
        sectors[6]->ShowChoices();
        EXPECT_TRUE(sectors[6]->IsStart());
        EXPECT_FALSE(sectors[7]->IsJump());
        EXPECT_EQ(sectors[7]->GetOccupant(), sectors[6]);
        EXPECT_EQ(sectors[7]->GetValue(), a + " (cont'd)");
    });
}

TEST_F(WindowMode, ASectorWarnsOfNoBitstreamAndOfOneThePromCannotHold)
{
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 3);
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kProm);
        CSettings* size = w.GetSettingsItem()->FindChildByLabel("PROM Size");
        ASSERT_NE(size, nullptr);
        ui.picks = {2}; // "4 Mb": eight sectors
        size->ShowChoices();
        // Walks the size item's children anew on each call, so it gives the sectors as they are at
        // that moment.
        const auto sectors = [&] {
            std::vector<CSettingSector*> out;
            for (CSettings* c : size->GetChildren())
                if (auto* s = dynamic_cast<CSettingSector*>(c))
                    out.push_back(s);
            return out;
        };
        ASSERT_EQ(sectors().size(), 8u);
        // Without an input the bitstream group offers only "...".
        ui.picks = {7};
        sectors()[0]->ShowChoices();
        ASSERT_EQ(ui.popups.back().size(), 8u);
        EXPECT_EQ(ui.popups.back()[7], "...");
        EXPECT_TRUE(ui.Has(Kind::Warning, "Add bitstream by selecting 'Input Data File'.\n")) << ui.Texts(Kind::Warning);
        EXPECT_FALSE(sectors()[0]->IsUsed());
        EXPECT_EQ(sectors()[0]->GetValue(), "");

        ASSERT_NE(w.GetGenerator()->OpenInputFile(a.c_str()), nullptr) << ui.Texts(Kind::Warning);
        CSettingSector* last = sectors()[7];
        // Sector 7 is the last, so a length of two has no room. The refusal restores the sector
        // completely: no occupant, an empty value and the full list of choices.
        last->SetSizeOverride(2); // two sectors from the last one
        ui.picks = {7};
        last->ShowChoices();
        EXPECT_TRUE(ui.Has(Kind::Warning, "File exceeds PROM size.\n")) << ui.Texts(Kind::Warning);
        EXPECT_FALSE(last->IsUsed());
        EXPECT_EQ(last->GetValue(), "");
        EXPECT_GT(last->GetChoiceCount(), 1) << "the full choices again";

        // Three sectors' worth from sector 2: the two after it carry the
        // name as continued, and a Clear on the last clears all three.
        sectors()[2]->SetSizeOverride(3);
        ui.picks = {7};
        sectors()[2]->ShowChoices();
        EXPECT_EQ(sectors()[2]->GetValue(), a);
        EXPECT_EQ(sectors()[3]->GetValue(), a + " (cont'd)");
        EXPECT_EQ(sectors()[4]->GetValue(), a + " (cont'd)");
        EXPECT_FALSE(sectors()[5]->IsUsed());
        // A continuation has a single choice, the one that clears, and it works on the whole run
        // and not on this sector alone.
        EXPECT_EQ(sectors()[4]->GetChoiceCount(), 1);
        ui.picks = {0};
        sectors()[4]->ShowChoices();
        for (int i : {2, 3, 4})
            EXPECT_FALSE(sectors()[i]->IsUsed()) << i;

        // Without inputs the bitstream group offers "..." again.
        CTextDoc* input = w.GetGenerator()->GetInputFile(0);
        w.GetGenerator()->CloseFile(input);
        // The pick is a cancel: the popup is opened only so that the recorder notes what it offers
        // after the input was closed.
        ui.picks = {-1};
        sectors()[0]->ShowChoices();
        ASSERT_EQ(ui.popups.back().size(), 8u);
        EXPECT_EQ(ui.popups.back()[7], "...");
    });
}

// Commands placed straight into the image, as the dual boot layout and the
// command line place them: only on a sector's start, never past the PROM's
// end or onto a used sector, a long file running on into the next sectors.
TEST_F(WindowMode, ThePromImagePlacesCommandsOnSectorStartsAndSaysWhyItRefuses)
{
    const std::string big = dir.File("big.bit");
    // The content is no bitstream at all. Placing a command needs only the file's name and size,
    // and 200,000 bytes need four sectors, as three hold 196,608.
    std::ofstream(big, std::ios::binary) << std::string(200000, '\x5A');
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kProm);
        // A cast to a reference throws when the generator is of another kind, so no null check
        // follows.
        auto& g = dynamic_cast<CGeneratePROM&>(*w.GetGenerator());
        CPROM& prom = g.GetPROM();
        EXPECT_EQ(prom.GetSectors().size(), 2u) << "a new generator shows a 1 Mb PROM";
        w.GetSettingsItem()->FindChildByLabel("PROM Size")->SetValue("4 Mb");
        const std::vector<CSettingSector*>& sectors = prom.GetSectors();
        ASSERT_EQ(sectors.size(), 8u);
        EXPECT_EQ(sectors.front()->GetLabel(), "0x000000");
        EXPECT_EQ(sectors.back()->GetLabel(), "0x070000");
        CSectorCommand jump(0x070000, 0x000000u);
        // Moves the address of the jump within its sector: 0x070000 plus 0xFF00 gives the 0x07FF00
        // reported below, while the command still belongs to sector 7.
        jump.setJUMPPageAddr(0xFF00);
        struct Case {
            CSectorCommand command;
            // The return value expected from AddSectorCommand. True means that no error arose,
            // which is not proof that a sector was filled.
            bool placed;
            // The error is compared as a whole, so an empty one demands that none is set. The
            // status text is only looked for, and an empty one is not checked.
            std::string error, said;
        };
        // The cases share one image. 0x012345 is no sector start: the call reports no error and
        // places nothing, so 0x010000 is still free for the next case, which fills sectors 1 to 4.
        // 0x030000 is sector 3 and so occupied, and 0x080000 is the first address behind the last
        // sector. The last jump starts at a free sector but aims past the end; its status line is
        // written even though it is refused.
        const Case cases[] = {
            {CSectorCommand(0x012345, big.c_str()), true, "", ""},
            {CSectorCommand(0x010000, big.c_str()), true, "", "Sector 0x010000: " + big + "."},
            {CSectorCommand(0x030000, big.c_str()), false, "Address 0x030000 is already occupied.", ""},
            {CSectorCommand(0x080000, big.c_str()), false, "Address 0x080000 exceeds the selected 4 Mb PROM.", ""},
            {jump, true, "", "Sector 0x07FF00: JUMP: 0x000000."},
            {CSectorCommand(0x000000, 0x100000u), false, "Address 0x100000 exceeds the selected 4 Mb PROM.",
             "Sector 0x000000: JUMP: 0x100000."},
        };
        for (const Case& c : cases) {
            ui.messages.clear();
            std::string error;
            EXPECT_EQ(prom.AddSectorCommand(c.command, error), c.placed) << c.command.getCurrentAddress();
            EXPECT_EQ(error, c.error);
            if (!c.said.empty()) {
                EXPECT_TRUE(ui.Has(Kind::Status, c.said)) << c.said;
            }
        }
        // 200,000 bytes: the start and three continuations.
        EXPECT_TRUE(sectors[1]->IsStart());
        for (int i : {2, 3, 4})
            EXPECT_EQ(sectors[i]->GetOccupant(), sectors[1]) << i;
        EXPECT_FALSE(sectors[5]->IsUsed());
        EXPECT_FALSE(sectors[0]->IsUsed()) << "the refused jump places nothing";
        EXPECT_TRUE(sectors[7]->IsJump());
        std::vector<CSectorCommand> collected;
        prom.CollectSectorCommands(collected);
        // Continuations are not collected, only what a sector starts: one file and one jump, in
        // the order of the sectors.
        ASSERT_EQ(collected.size(), 2u);
        EXPECT_EQ(collected[0].getCurrentAddress(), 0x010000u);
        EXPECT_STREQ(collected[0].getBitstreamFile(), big.c_str());
        EXPECT_TRUE(collected[1].isJUMPCommand());
        EXPECT_EQ(collected[1].getJUMPAddress(), 0u);
        prom.ClearFile(big, false);
        EXPECT_FALSE(sectors[3]->IsUsed()) << "the file goes with its continuations";
        EXPECT_TRUE(sectors[7]->IsJump()) << "the jump stays";
        prom.ClearAll();
        // Emptied by hand, so that the check below sees only what the call delivers after
        // ClearAll.
        collected.clear();
        prom.CollectSectorCommands(collected);
        EXPECT_TRUE(collected.empty());
    });
}

// The PROM generator's own refusals before any file is written, and the
// output's name following the chosen hex format.
TEST_F(WindowMode, ThePromGeneratorNeedsAnOutputAndDataAndAKnownDeviceForAJump)
{
    const std::string unknown = dir.File("u.bit");
    std::filesystem::copy_file(TARKON_SOURCE_DIR "/fuzz/seeds/bitconv/RK2-T8.bit", unknown);
    const std::string p2 = prwtest::MakeBitstream(dir, "p2.bit", "PR2-S2", 1);
    const std::string p3 = prwtest::MakeBitstream(dir, "p3.bit", "PR3-S2", 2);
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kProm);
        auto& g = dynamic_cast<CGeneratePROM&>(*w.GetGenerator());
        ASSERT_NE(g.OpenInputFile(unknown.c_str()), nullptr) << "a device not known is no refusal";
        // The generator checks in a fixed order: output, data, device. Each step below supplies
        // what was missing last, so the next refusal comes into view.
        EXPECT_EQ(g.Generate(), -24);
        EXPECT_TRUE(ui.Has(Kind::Warning, "Please select an output file.")) << ui.Texts(Kind::Warning);
        ASSERT_TRUE(g.AddFile(dir.File("p.mcs").c_str()));
        w.GetSettingsItem()->FindChildByLabel("Output Format")->SetValue("Motorola Hex");
        ASSERT_EQ(g.GetOutputFileCount(), 1);
        EXPECT_EQ(g.GetOutputFile(0)->GetName(), dir.File("p.exo"));
        EXPECT_EQ(g.Generate(), -24);
        EXPECT_TRUE(ui.Has(Kind::Warning, "PROM does not contain any data. Please insert a bitstream into a PROM address"));
        std::string error;
        // A jump alone counts as data, which gets the run past the check before. It then fails
        // with 5, because the only input's device is not known, and no output file is left.
        ASSERT_TRUE(g.GetPROM().AddSectorCommand(CSectorCommand(0, 0x10000u), error)) << error;
        EXPECT_EQ(g.Generate(), 5);
        EXPECT_TRUE(ui.Has(Kind::Warning, "Unknown device for bitstream."));
        EXPECT_FALSE(std::filesystem::exists(dir.File("p.exo")));

        ASSERT_TRUE(g.CloseAllFiles());
        ASSERT_NE(g.OpenInputFile(p2.c_str()), nullptr) << ui.Texts(Kind::Warning);
        // The item is there because the open input belongs to a dual-boot family. Once it is set,
        // each further input is compared with the device of the first, and a different one is not
        // taken.
        w.GetSettingsItem()->FindChildByLabel("Dual Boot")->SetValue("Yes");
        ui.messages.clear();
        EXPECT_EQ(g.OpenInputFile(p3.c_str()), nullptr);
        EXPECT_TRUE(ui.Has(Kind::Warning, "Only one device type allowed for Dual Boot.")) << ui.Texts(Kind::Warning);
        EXPECT_EQ(g.GetInputFileCount(), 1);
    });
}

// A bitstream of a device the database does not know keeps its own header
// in the image; once its document closes, a file of that name no longer
// counts as one.
TEST_F(WindowMode, AnUnknownDevicesBitstreamKeepsItsHeaderInThePromUntilItCloses)
{
    // Ends the test as skipped, and not as failed, on a machine without the tool.
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    const std::string bit = dir.File("u.bit");
    std::filesystem::copy_file(TARKON_SOURCE_DIR "/fuzz/seeds/bitconv/RK2-T8.bit", bit);
    // Fetches the raw header bytes and drops the text form, since the comparison with the image is
    // made byte by byte.
    const auto commentOf = [](const std::string& path) {
        XFPBitstreamFile file;
        EXPECT_GE(file.OpenFile(path.c_str()), 0) << path;
        std::string text;
        prwtest::Bytes comment;
        file.GetComment(text, &comment);
        return comment;
    };
    // Places the bitstream at address 0, generates the named output and returns the image it
    // holds. Address 0 puts the header at the very front, where the comparisons look for it. The
    // old sectors are cleared first, or the address would be occupied in the second round.
    const auto written = [&](CGeneratePROM& g, const char* out) {
        std::string error;
        g.GetPROM().ClearAll();
        EXPECT_TRUE(g.GetPROM().AddSectorCommand(CSectorCommand(0, bit.c_str()), error)) << error;
        EXPECT_TRUE(g.AddFile(dir.File(out).c_str()));
        EXPECT_EQ(g.Generate(), 0) << ui.Texts(Kind::Warning);
        return prwtest::SrecImage(dir.File(out), "-Intel", dir);
    };
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kProm);
        auto& g = dynamic_cast<CGeneratePROM&>(*w.GetGenerator());
        w.GetSettingsItem()->FindChildByLabel("PROM Size")->SetValue("128 Mb");
        CTextDoc* doc = g.OpenInputFile(bit.c_str());
        ASSERT_NE(doc, nullptr);
        const prwtest::Bytes own = commentOf(bit);
        ASSERT_FALSE(own.empty());
        prwtest::Bytes image = written(g, "a.mcs");
        ASSERT_GE(image.size(), own.size());
        // Without mirroring every byte is written bit-reversed.
        EXPECT_EQ(prwtest::Bytes(image.begin(), image.begin() + static_cast<long>(own.size())), prwtest::Mirrored(own));

        // Closes the first output too, so that "b.mcs" can be added. Closing the input is the
        // point of the test: the program must forget that this file name stood for an unknown
        // device.
        ASSERT_TRUE(g.CloseAllFiles());
        // copy_file throws when the target exists, so the old file has to go before another
        // bitstream takes its name.
        std::filesystem::remove(bit);
        std::filesystem::copy_file(prwtest::MakeBitstream(dir, "known.bit", "PR1-S1", 3), bit);
        ASSERT_NE(g.OpenInputFile(bit.c_str()), nullptr) << ui.Texts(Kind::Warning);
        const prwtest::Bytes known = commentOf(bit);
        image = written(g, "b.mcs");
        ASSERT_GE(image.size(), known.size());
        EXPECT_NE(prwtest::Bytes(image.begin(), image.begin() + static_cast<long>(known.size())),
                  prwtest::Mirrored(known))
            << "a known device's header is the program's own";
    });
}

// Dual boot picked by its items: a second device goes, "..." places
// nothing, the golden lands above the primary's sectors with its jump, and
// closing the golden's input takes both out again.
// "Protect Golden Sectors" ON: the golden in the upper half with its JUMP
// at sector 0, the primary rebuilt at sector 1, the layout locked; a
// primary that cannot be rebuilt is refused; switching the protection
// takes both picks away.
TEST_F(WindowMode, ProtectedDualBootLaysOutTheUpperHalfAndAProtectionChangeClearsThePicks)
{
    const std::string p2 = prwtest::MakeBitstream(dir, "p2.bit", "PR2-S2", 1);
    const std::string g2 = prwtest::MakeBitstream(dir, "g2.bit", "PR2-S2", 2);
    const std::string cut = prwtest::MakeBitstream(dir, "cut.bit", "PR2-S2", 3);
    prwtest::Bytes bytes = prwtest::ReadBytes(cut);
    // Half a file still opens as an input, because its header is whole. It fails only when the
    // primary has to be rebuilt from its frames.
    bytes.resize(bytes.size() / 2);
    prwtest::WriteBytes(cut, bytes);
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kProm);
        auto& g = dynamic_cast<CGeneratePROM&>(*w.GetGenerator());
        for (const std::string& f : {p2, g2, cut})
            ASSERT_NE(g.OpenInputFile(f.c_str()), nullptr) << ui.Texts(Kind::Warning);
        g.GetItem("PROM Size")->SetValue("8 Mb");
        g.GetItem("Dual Boot")->SetValue("Yes");
        ASSERT_NE(g.GetItem("Protect Golden Sectors"), nullptr);
        g.GetItem("Protect Golden Sectors")->SetValue("ON");
        const std::vector<CSettingSector*>& sectors = g.GetPROM().GetSectors();
        const unsigned d = static_cast<unsigned>(g.GetPROM().GetDeviceSectorCount());
        // 8 Mb are 16 sectors, so the upper half begins at sector 8. The check that d + 1 is below
        // h makes sure that the primary, which starts at sector 1, ends before it.
        const unsigned h = static_cast<unsigned>(sectors.size()) / 2;
        ASSERT_EQ(h, 8u);
        ASSERT_LT(d + 1, h);

        g.GetItem("Golden File")->SetValue(g2.c_str());
        EXPECT_TRUE(sectors[h]->IsStart()) << ui.Texts(Kind::Error);
        ASSERT_TRUE(sectors[0]->IsJump());
        // The jump holds the address of the golden's first sector: 8 times 0x10000 is 0x80000.
        EXPECT_EQ(sectors[0]->GetJumpAddress(), h * 0x10000);
        // Without protection the golden would start at d + 1, so this sector shows that the other
        // layout was used.
        EXPECT_FALSE(sectors[d + 1]->IsUsed());
        g.GetItem("Primary File")->SetValue(p2.c_str());
        EXPECT_TRUE(sectors[1]->IsStart()) << ui.Texts(Kind::Warning);
        EXPECT_EQ(sectors[1]->GetDisplayText(), "0x010000: " + p2) << "the tree shows the user's file";
        const std::string log = prwtest::ReadText(w.GetLogFile().GetLogFilename());
        // With a device of two sectors and h = 8, the golden runs from 0x080000 to 0x0A0000, and
        // the primary's line ends at 0x020000.
        for (const std::string& line :
             {base::FormatText("  Protection Golden Sectors: Start 0x%.6X End 0x%.6X\n\n", h * 0x10000, (d + h) * 0x10000),
              base::FormatText("  Primary Sectors: Start 0x010000 End 0x%.6X\n\n", d * 0x10000)})
            EXPECT_NE(log.find(line), std::string::npos) << line << log;
        for (const CSettingSector* s : sectors)
            EXPECT_EQ(s->GetChoiceCount(), 0) << s->GetLabel() << ": locked";

        ui.messages.clear();
        // Replaces a good primary by the cut one. The rebuild fails, the warning also goes to the
        // status output, and the item is emptied so that it does not name a file that is not in
        // the image.
        g.GetItem("Primary File")->SetValue(cut.c_str());
        const char* failed = "Failed to generate the PROM file.  Please see the log file for more information.\n";
        EXPECT_TRUE(ui.Has(Kind::Warning, failed)) << ui.Texts(Kind::Warning);
        EXPECT_TRUE(ui.Has(Kind::Status, failed));
        EXPECT_EQ(g.GetItem("Primary File")->GetValue(), "");
        EXPECT_TRUE(sectors[h]->IsStart()) << "the golden stays";

        // The two layouts put the files in different sectors, so nothing is carried over: the
        // golden's item is emptied and every sector becomes free.
        g.GetItem("Protect Golden Sectors")->SetValue("OFF");
        EXPECT_EQ(g.GetItem("Golden File")->GetValue(), "");
        for (const CSettingSector* s : sectors)
            EXPECT_FALSE(s->IsUsed()) << s->GetLabel();
    });
}

TEST_F(WindowMode, DualBootOverAFirstInputOfNoKnownDeviceSaysSoAndClosesNothing)
{
    const std::string unknown = dir.File("u.bit");
    std::filesystem::copy_file(TARKON_SOURCE_DIR "/fuzz/seeds/bitconv/RK2-T8.bit", unknown);
    const std::string p2 = prwtest::MakeBitstream(dir, "p2.bit", "PR2-S2", 1);
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kProm);
        auto& g = dynamic_cast<CGeneratePROM&>(*w.GetGenerator());
        ASSERT_NE(g.OpenInputFile(unknown.c_str()), nullptr) << ui.Texts(Kind::Warning);
        // The second input is what brings the "Dual Boot" item; its device is known and belongs to
        // a dual-boot family.
        ASSERT_NE(g.OpenInputFile(p2.c_str()), nullptr) << ui.Texts(Kind::Warning);
        ASSERT_NE(g.GetItem("Dual Boot"), nullptr);
        g.GetItem("Dual Boot")->SetValue("Yes");
        EXPECT_TRUE(ui.Has(Kind::Warning, "Unable to determine device.")) << ui.Texts(Kind::Warning);
        // Inputs are compared with the first one's device. When that is not known there is nothing
        // to compare with, so no input is closed as mismatched.
        EXPECT_EQ(g.GetInputFileCount(), 2);
    });
}

// A bitstream takes as many 64 KB sectors as its device's fuses fill, a
// last part sector counting whole.
TEST_F(WindowMode, TheDeviceSectorCountRoundsUpOnlyPastAWholeSector)
{
    const std::string bit = prwtest::MakeBitstream(dir, "p.bit", "PR2-S1", 3);
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kProm);
        auto& g = dynamic_cast<CGeneratePROM&>(*w.GetGenerator());
        DeviceInfo* device = w.GetDeviceList().GetDeviceWithCodeName("PR2-S1");
        ASSERT_NE(device, nullptr);
        // Eight fuses make a byte. 524,288 fuses are exactly 65,536 bytes, one sector; one fuse
        // more begins a second; 1,000,000 fuses are 125,000 bytes, which is less than two whole
        // sectors and counts as two.
        for (const auto& [fuses, sectors] : {std::pair{524288u, 1}, std::pair{524289u, 2}, std::pair{1000000u, 2}}) {
            device->SetFuseNumber(fuses);
            CTextDoc* doc = g.OpenInputFile(bit.c_str());
            ASSERT_NE(doc, nullptr) << ui.Texts(Kind::Warning);
            EXPECT_EQ(g.GetPROM().GetDeviceSectorCount(), sectors) << fuses << " fuses";
            // Each round opens the file anew with the changed fuse number, so the input of the
            // round before must be closed first.
            g.CloseFile(doc);
        }
    });
}

// A device of the dual-boot families brings "Dual Boot"; one of another
// family takes it away with its files and the rebuilt primary. The device
// sector count follows the fuse count: 999,936 fuses are 124,992 bytes,
// two sectors.
TEST_F(WindowMode, AnInputOutsideTheDualBootFamiliesTakesDualBootAndTheRebuiltPrimaryAway)
{
    const std::string p2 = prwtest::MakeBitstream(dir, "p2.bit", "PR2-S2", 1);
    const std::string r1 = prwtest::MakeBitstream(dir, "r1.bit", "PR1-S1", 2);
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kProm);
        auto& g = dynamic_cast<CGeneratePROM&>(*w.GetGenerator());
        ASSERT_NE(g.OpenInputFile(p2.c_str()), nullptr) << ui.Texts(Kind::Warning);
        EXPECT_EQ(g.GetPROM().GetDeviceSectorCount(), 2);
        g.GetItem("PROM Size")->SetValue("8 Mb");
        g.GetItem("Dual Boot")->SetValue("Yes");
        ASSERT_NE(g.GetItem("Primary File"), nullptr);
        // Choosing the primary makes the program rebuild it into a temporary file, named after the
        // input with "_tmp" added, in the private folder.
        g.GetItem("Primary File")->SetValue(p2.c_str());
        const std::string temporary = platform::PrivateTempFolder() + "/p2_tmp.bit";
        ASSERT_TRUE(std::filesystem::exists(temporary)) << ui.Texts(Kind::Warning) << ui.Texts(Kind::Error);
        ASSERT_NE(g.OpenInputFile(r1.c_str()), nullptr) << ui.Texts(Kind::Warning);
        // All items of the dual boot must be gone from the generator. The check after the loop
        // asks the settings tree as well, as an item could vanish from one and stay in the other.
        for (const char* label : {"Dual Boot", "Golden File", "Primary File", "Verify ID Code", "Protect Golden Sectors"})
            EXPECT_EQ(g.GetItem(label), nullptr) << label;
        EXPECT_EQ(w.GetSettingsItem()->FindChildByLabel("Dual Boot"), nullptr);
        // The rebuilt file belongs to the dual boot and is deleted with it, so that it does not
        // remain in the temporary folder.
        EXPECT_FALSE(std::filesystem::exists(temporary));
    });
}

// A bitstream naming a device of the Tavrin family is taken by neither the
// bitstream nor the PROM generator, which say why.
TEST_F(WindowMode, ATavrinDevicesBitstreamIsRefusedByBothBitstreamGenerators)
{
    const std::string bit = prwtest::RenamedBitstream(dir, "tv.bit", "tv2-ab", 24);
    Start([&](PromwrightMainWindow& w) {
        for (const char* type : {kBitstream, kProm}) {
            // Both rounds expect the same warning, so without this the second could pass on the
            // message of the first.
            ui.messages.clear();
            ASSERT_TRUE(w.ChooseOutputType(type));
            EXPECT_EQ(w.GetGenerator()->OpenInputFile(bit.c_str()), nullptr) << type;
            EXPECT_TRUE(ui.Has(Kind::Warning, "Bitstream file cannot be generated for tv2.\nTavrin devices are not "
                                              "supported."))
                << type << ": " << ui.Texts(Kind::Warning);
            EXPECT_EQ(w.GetGenerator()->GetInputFileCount(), 0) << type;
        }
    });
}

TEST_F(WindowMode, DualBootKeepsOneDeviceAndTheGoldenGoesWithItsInput)
{
    const std::string p2 = prwtest::MakeBitstream(dir, "p2.bit", "PR2-S2", 1);
    const std::string p3 = prwtest::MakeBitstream(dir, "p3.bit", "PR3-S2", 2);
    const std::string g2 = prwtest::MakeBitstream(dir, "g2.bit", "PR2-S2", 3);
    Start([&](PromwrightMainWindow& w) {
        w.ChooseOutputType(kProm);
        auto& g = dynamic_cast<CGeneratePROM&>(*w.GetGenerator());
        ASSERT_NE(g.OpenInputFile(p2.c_str()), nullptr) << ui.Texts(Kind::Warning);
        // Two different devices are accepted as long as "Dual Boot" is not set. Setting it keeps
        // the inputs that match the first one's device and closes the others, here p3.
        ASSERT_NE(g.OpenInputFile(p3.c_str()), nullptr) << ui.Texts(Kind::Warning);
        g.GetItem("PROM Size")->SetValue("8 Mb");
        g.GetItem("Dual Boot")->SetValue("Yes");
        EXPECT_TRUE(ui.Has(Kind::Warning, "Only one device type allowed for Dual Boot. \nRemoved mismatched devices."))
            << ui.Texts(Kind::Warning);
        ASSERT_EQ(g.GetInputFileCount(), 1);
        EXPECT_EQ(g.GetInputFile(0)->GetName(), p2);
        ASSERT_NE(g.OpenInputFile(g2.c_str()), nullptr) << ui.Texts(Kind::Warning);
        CSettings* golden = g.GetItem("Golden File");
        ASSERT_NE(golden, nullptr);
        // "..." is the entry that stands for no file. Choosing it gives a hint and must leave all
        // sectors free.
        golden->SetValue("...");
        EXPECT_TRUE(ui.Has(Kind::Warning, "Add bitstream by selecting 'Input Data File'.\n"));
        const std::vector<CSettingSector*>& sectors = g.GetPROM().GetSectors();
        for (const CSettingSector* sector : sectors)
            EXPECT_FALSE(sector->IsUsed()) << sector->GetLabel();
        const int d = g.GetPROM().GetDeviceSectorCount();
        ASSERT_GT(d, 0);
        // Keeps the sectors 1 to 2d of both files clear of the last one, where the jump goes. With
        // d = 2 the primary has 1 and 2, the golden 3 and 4.
        ASSERT_LT(2 * d + 1, static_cast<int>(sectors.size()));
        golden->SetValue(g2.c_str());
        // The golden goes to its place above the primary's sectors even though no primary has been
        // chosen yet.
        EXPECT_TRUE(sectors[static_cast<size_t>(d + 1)]->IsStart()) << ui.Texts(Kind::Error);
        EXPECT_EQ(sectors[static_cast<size_t>(d + 1)]->GetValue(), g2);
        // The Rovip3 input accepted while "Dual Boot" stood set the jump
        // page flag, which stays: the jump sits in the last sector.
        ASSERT_TRUE(sectors.back()->IsJump());
        EXPECT_EQ(sectors.back()->GetJumpAddress(), static_cast<unsigned>(d + 1) * 0x10000);
        EXPECT_FALSE(sectors[0]->IsUsed());
        const std::string log = prwtest::ReadText(w.GetLogFile().GetLogFilename());
        // For d = 2 the line reads Start 0x30000 End 0x40000, which are the starts of the golden's
        // first and last sector.
        EXPECT_NE(log.find(base::FormatText("  Golden Sectors:  Start 0x%X End 0x%X\n", (d + 1) * 0x10000,
                                            2 * d * 0x10000)),
                  std::string::npos)
            << log;
        // With p3 removed, g2 is the second input. Its name is checked first, so that the test
        // cannot close the wrong one.
        CTextDoc* doc = g.GetInputFile(1);
        ASSERT_EQ(doc->GetName(), g2);
        g.CloseFile(doc);
        EXPECT_EQ(golden->GetValue(), "");
        EXPECT_FALSE(sectors[static_cast<size_t>(d + 1)]->IsUsed());
        EXPECT_FALSE(sectors.back()->IsUsed()) << "the jump goes with the golden";
    });
}

// A STAPL input's operation item offers what a STAPL file can hold of its
// family's operations: no SPI flash, no display, nothing without a kind.
// The device's family holds "Fast Program", "Verify Only", "Display ID",
// "Bypass" and six "SPI Flash" operations.
TEST_F(WindowMode, AStaplInputOffersOnlyTheFamilysOperationsAStaplFileCanHold)
{
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR2-S2", 4);
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType("STAPL File (*.stp)"));
        CTextDoc* doc = w.GetGenerator()->OpenInputFile(a.c_str());
        ASSERT_NE(doc, nullptr) << ui.Texts(Kind::Warning);
        // The operation item hangs below the input's device item, because what it offers depends
        // on the device's family.
        CSettings* op = CSettings::FindChild(doc->GetDeviceSetting(), "SettingOperation");
        ASSERT_NE(op, nullptr);
        std::vector<std::string> offered;
        for (int i = 0; i < op->GetChoiceCount(); ++i)
            offered.push_back(op->GetChoice(i));
        // A direct-SPI family gets no "Multiple Operation File".
        EXPECT_EQ(offered, (std::vector<std::string>{"Fast Program", "Verify Only", "Bypass"}));
        EXPECT_EQ(op->GetValue(), "Fast Program") << "the first family operation offered";
    });
}

// A bitstream whose window was never shown has no model yet: going to a
// merge and back to a single bitstream keeps the input's values ("Default")
// and the output keeps the input's frequency.
TEST_F(WindowMode, ASingleBitstreamChosenAgainBeforeTheInputIsShownKeepsTheInputsFrequency)
{
    for (const char* device : {"PR1-S1", "PR2-S1"}) {
        const std::string bit =
            prwtest::MakeBitstream(dir, std::string(device) + ".bit", device, 24, "Bitstream Binary", "10.0 MHz");
        const std::string out = dir.File(std::string(device) + "_o.bit");
        Start([&](PromwrightMainWindow& w) {
            ASSERT_TRUE(w.ChooseOutputType(kBitstream));
            CGenerateFile& g = *w.GetGenerator();
            ASSERT_NE(g.OpenInputFile(bit.c_str()), nullptr) << ui.Texts(Kind::Warning);
            CSettings* format = w.GetSettingsItem()->FindChildByLabel("Output Format");
            // Changing the format rebuilds the items below it, so "Frequency" is looked up only
            // after the format is back at the single bitstream.
            format->SetValue("Intel Hex Merge");
            format->SetValue("Bitstream Binary");
            CSettings* frequency = format->FindChildByLabel("Frequency");
            ASSERT_NE(frequency, nullptr) << device;
            EXPECT_EQ(frequency->GetValue(), "Default") << device;
            ASSERT_TRUE(g.AddFile(out.c_str()));
            ASSERT_EQ(g.Generate(), 0) << device << ": " << ui.Texts(Kind::Warning);
        });
        // Read back from the disk after the window has ended, so the check covers what was really
        // written. "Default" in the item must have left the 10.0 MHz of the input alone.
        XFPBitstreamModel model;
        BLog log;
        ASSERT_GE(XFPObjectFactory::CreateConfigBitstreamModel(model, prwtest::Device(device), log, out.c_str(), nullptr,
                                                               nullptr),
                  0);
        std::string written;
        model.GetFrequency(written);
        EXPECT_EQ(written, "10.0 MHz") << device;
    }
}

// A file already at the output's place is replaced only when the user
// says so; "No" ends the generation with -1 and the file as it was.
TEST_F(WindowMode, AnExistingOutputIsReplacedOnlyAfterAYes)
{
    const std::string bit = prwtest::MakeBitstream(dir, "r.bit", "PR1-S1", 23);
    const std::string out = dir.File("o.mcs");
    std::ofstream(out) << "older";
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType(kBitstream));
        CGenerateFile& g = *w.GetGenerator();
        ASSERT_NE(g.OpenInputFile(bit.c_str()), nullptr) << ui.Texts(Kind::Warning);
        w.GetSettingsItem()->FindChildByLabel("Output Format")->SetValue("Intel Hex");
        ASSERT_TRUE(g.AddFile(out.c_str()));
        // Answer 0 is "No". The question must come before the output is touched, as the old
        // content has to be intact afterwards.
        ui.answer = 0;
        EXPECT_EQ(g.Generate(), -1);
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.questions[0], "The file " + out + " already exists.  Overwrite existing file?");
        EXPECT_EQ(prwtest::ReadText(out), "older");
        // The refusal is not remembered: the same settings generate as soon as the answer is
        // "Yes".
        ui.answer = 1;
        EXPECT_EQ(g.Generate(), 0) << ui.Texts(Kind::Warning);
        EXPECT_NE(prwtest::ReadText(out), "older");
    });
}

// A STAPL input whose device the file does not settle has an empty
// operation item; the device the user then picks fills it with that
// family's operations, and a generation writes the one picked.
TEST_F(WindowMode, ADeviceChosenForAStaplInputOffersItsFamilysOperations)
{
    std::string text = prwtest::ReadText(TARKON_SOURCE_DIR "/examples/u3.jed");
    // A device name that fits no part leaves the choice to the user. If the example no longer held
    // "SF-256", find would give npos and replace would throw, so the test cannot run on unchanged
    // text.
    text.replace(text.find("SF-256"), 6, "XX-1");
    prwtest::WriteBytes(dir.File("any.jed"), prwtest::Bytes(text.begin(), text.end()));
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType("STAPL File (*.stp)"));
        CGenerateFile& g = *w.GetGenerator();
        CTextDoc* doc = g.OpenInputFile(dir.File("any.jed").c_str());
        ASSERT_NE(doc, nullptr) << ui.Texts(Kind::Warning);
        CSettingDevice* device = doc->GetDeviceSetting();
        ASSERT_NE(device, nullptr);
        ASSERT_FALSE(device->HasDevice());
        CSettings* op = CSettings::FindChild(device, "SettingOperation");
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->GetChoiceCount(), 0);
        // A pick needs the index within the offered devices, so the list is searched by name; -1
        // remains when the part is not offered.
        int sf256 = -1;
        for (int i = 0; i < device->GetChoiceCount(); ++i)
            if (std::string(device->GetChoice(i)) == "sf256")
                sf256 = i;
        ASSERT_GE(sf256, 0);
        ui.picks = {sf256};
        device->ShowChoices();
        ASSERT_TRUE(device->HasDevice()) << ui.Texts(Kind::Warning);
        std::vector<std::string> offered;
        for (int i = 0; i < op->GetChoiceCount(); ++i)
            offered.emplace_back(op->GetChoice(i));
        ASSERT_GE(offered.size(), 2u);
        EXPECT_EQ(offered.front(), "Multiple Operation File");
        // Entry 0 is the choice for several operations and not an operation of the family, so the
        // default is entry 1.
        EXPECT_EQ(op->GetValue(), offered[1]) << "the first family operation offered";
        ASSERT_TRUE(g.AddFile(dir.File("out.stp").c_str()));
        ASSERT_EQ(g.Generate(), 0) << ui.Texts(Kind::Error) << ui.Texts(Kind::Warning);
        // The file must name the device, the operation and the input's path on one line with a CR
        // LF end. The operation is the default, as nothing else was picked.
        EXPECT_NE(prwtest::ReadText(dir.File("out.stp"))
                      .find("' Device0: sf256 " + offered[1] + " " + dir.File("any.jed") + "\r\n"),
                  std::string::npos);
    });
}

// The JEDEC output's USERCODE items follow the inputs: a JEDEC input brings
// "USERCODE" with its checksum switch, which goes and comes back with
// "USERCODE"; a closed input leaves them; an ISC input takes them away. A
// device with a security mode brings "Encryption".
TEST_F(WindowMode, AJedecOutputsUsercodeItemsFollowTheInputs)
{
    const std::string jed = Jed("u3.jed");
    const std::string isc = prwtest::MakeIsc(dir, "u3.isc", "sf256", 3);
    std::string text = prwtest::ReadText(jed);
    // The same data under another device name, whose part has a security mode. The two names are
    // both of six characters, so nothing else in the text moves.
    text.replace(text.find("SF-256"), 6, "DN-256");
    prwtest::WriteBytes(dir.File("dn.jed"), prwtest::Bytes(text.begin(), text.end()));
    const char* const overwrite = "Overwrite USERCODE with Checksum";
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType("JEDEC (*.jed)"));
        CGenerateFile& g = *w.GetGenerator();
        CSettings* root = w.GetSettingsItem();
        EXPECT_EQ(root->FindChildByLabel("USERCODE"), nullptr) << "no items before an input";
        CTextDoc* doc = g.OpenInputFile(jed.c_str());
        ASSERT_NE(doc, nullptr) << ui.Texts(Kind::Warning);
        CSettings* usercode = root->FindChildByLabel("USERCODE");
        ASSERT_NE(usercode, nullptr);
        EXPECT_EQ(usercode->GetValue(), "ON");
        ASSERT_NE(usercode->FindChildByLabel(overwrite), nullptr);
        EXPECT_EQ(usercode->FindChildByLabel(overwrite)->GetValue(), "OFF");
        EXPECT_EQ(root->FindChildByLabel("Encryption"), nullptr) << "the part has no security mode";
        // Set to "ON" so that the item's return with "OFF" can only mean that a new one was made,
        // and not that the old one was hidden.
        usercode->FindChildByLabel(overwrite)->SetValue("ON");
        usercode->SetValue("OFF");
        EXPECT_EQ(usercode->FindChildByLabel(overwrite), nullptr);
        usercode->SetValue("ON");
        ASSERT_NE(usercode->FindChildByLabel(overwrite), nullptr);
        EXPECT_EQ(usercode->FindChildByLabel(overwrite)->GetValue(), "OFF") << "made anew";
        g.CloseFile(doc);
        EXPECT_NE(root->FindChildByLabel("USERCODE"), nullptr) << "closing the input leaves the items";
        // An ISC input removes the items left by the JEDEC input, so they depend on the kind of
        // the last input opened and not on whether one is open.
        ASSERT_NE(g.OpenInputFile(isc.c_str()), nullptr) << ui.Texts(Kind::Warning);
        EXPECT_EQ(root->FindChildByLabel("USERCODE"), nullptr);
        CTextDoc* iscDoc = g.GetInputFile(0);
        g.CloseFile(iscDoc);
        ASSERT_NE(g.OpenInputFile(dir.File("dn.jed").c_str()), nullptr) << ui.Texts(Kind::Warning);
        ASSERT_NE(root->FindChildByLabel("Encryption"), nullptr);
        EXPECT_EQ(root->FindChildByLabel("Encryption")->GetValue(), "OFF");
        EXPECT_NE(root->FindChildByLabel("USERCODE"), nullptr);
    });
}

// What the JEDEC, SVF and STAPL generators need before they write: an
// input, an output, and a device chosen for the input.
TEST_F(WindowMode, TheVectorAndJedecGeneratorsNeedAnInputAnOutputAndADevice)
{
    const std::string jed = Jed("u3.jed");
    std::string text = prwtest::ReadText(jed);
    text.replace(text.find("SF-256"), 6, "XY-999"); // no such device; several of its fuse count
    const std::string open = dir.File("open.jed");
    prwtest::WriteBytes(open, prwtest::Bytes(text.begin(), text.end()));
    struct Case {
        const char* type;
        const char* output;
        int missing; // the code for a missing input or output
    };
    Start([&](PromwrightMainWindow& w) {
        // Every type gets a new generator and goes through the same three refusals. JEDEC reports
        // a missing file as -6 and the other two as -24.
        for (const Case& c : {Case{"JEDEC (*.jed)", "out.jed", -6}, Case{kSvf, "out.svf", -24},
                              Case{"STAPL File (*.stp)", "out.stp", -24}}) {
            SCOPED_TRACE(c.type);
            ASSERT_TRUE(w.ChooseOutputType(c.type));
            CGenerateFile& g = *w.GetGenerator();
            ui.messages.clear();
            EXPECT_EQ(g.Generate(), c.missing);
            EXPECT_TRUE(ui.Has(Kind::Warning, "Please select an input file."));
            CTextDoc* doc = g.OpenInputFile(jed.c_str());
            ASSERT_NE(doc, nullptr) << ui.Texts(Kind::Warning);
            EXPECT_EQ(g.Generate(), c.missing);
            EXPECT_TRUE(ui.Has(Kind::Warning, "Please select an output file."));
            // Swaps the settled input for the one whose device is open. The device is checked
            // last, so an output has to be there before its refusal can show.
            g.CloseFile(doc);
            doc = g.OpenInputFile(open.c_str());
            ASSERT_NE(doc, nullptr) << ui.Texts(Kind::Warning);
            ASSERT_EQ(doc->GetDeviceSetting()->GetValue(), "??????");
            EXPECT_TRUE(ui.Has(Kind::Warning, "Failed to determine the device from the data file.  Please select the device."));
            ASSERT_TRUE(g.AddFile(dir.File(c.output).c_str()));
            // A missing device has the same code in all three generators, and no output file may
            // have been started by then.
            EXPECT_EQ(g.Generate(), -22);
            EXPECT_TRUE(ui.Has(Kind::Warning, "Please select device for input file " + open + "."));
            EXPECT_FALSE(std::filesystem::exists(dir.File(c.output)));
        }
    });
}

// The SVF operations an input offers are those its family's algorithm can
// write: the five for the SimFuse part; for the Beacon PROM, which has no
// security, all but the secure one; the XFLASH ones nowhere, not even for
// the XFLASH family whose only part has no algorithm (its run says why).
TEST_F(WindowMode, AnSvfInputOffersTheOperationsItsAlgorithmCanWrite)
{
    const std::string jed = Jed("u3.jed");
    std::string text = prwtest::ReadText(jed);
    text.replace(text.find("SF-256"), 6, "JV-512");
    const std::string juvo = dir.File("jv.jed");
    prwtest::WriteBytes(juvo, prwtest::Bytes(text.begin(), text.end()));
    const std::string beacon = dir.File("bc1m.jed");
    prwtest::MakeIsc(dir, "bc1m.isc", "bc1m", 4, &beacon);
    // The order counts, as the choices are compared as a list, and the first entry is also the
    // value an input starts with.
    const std::vector<std::string> all{"Erase,Program,Verify", "Verify Only", "Erase,Program,Verify,Secure",
                                       "Erase Only", "Verify ID"};
    const std::vector<std::string> unsecured{"Erase,Program,Verify", "Verify Only", "Erase Only", "Verify ID"};
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType(kSvf));
        CGenerateFile& g = *w.GetGenerator();
        // Two parts use the full list and the PROM the shorter one. All three inputs are JEDEC
        // files; only their device names and data differ.
        for (const auto& [file, offered] : {std::pair{jed, all}, std::pair{juvo, all}, std::pair{beacon, unsecured}}) {
            CTextDoc* doc = g.OpenInputFile(file.c_str());
            ASSERT_NE(doc, nullptr) << ui.Texts(Kind::Warning);
            CSettings* op = CSettings::FindChild(doc->GetDeviceSetting(), "SettingOperation");
            ASSERT_NE(op, nullptr);
            std::vector<std::string> choices;
            for (int i = 0; i < op->GetChoiceCount(); ++i)
                choices.push_back(op->GetChoice(i));
            EXPECT_EQ(choices, offered) << file;
            EXPECT_EQ(op->GetValue(), "Erase,Program,Verify");
            g.CloseFile(doc);
        }
        EXPECT_EQ(ui.Texts(Kind::Error), "");
        // Another device picked for the input offers its own: the Nebula
        // FPGA's algorithm writes none of them, and the run says so.
        CTextDoc* doc = g.OpenInputFile(jed.c_str());
        ASSERT_NE(doc, nullptr);
        // The device is set directly and not by a pick, so the test has to pass it to the
        // generator itself; the operation item is read only after AcceptDevice has followed the
        // change.
        doc->GetDeviceSetting()->SetDevice(w.GetDeviceList().GetDeviceWithCodeName("NB-10"), nullptr);
        ASSERT_TRUE(g.AcceptDevice(doc->GetDeviceSetting()));
        CSettings* op = CSettings::FindChild(doc->GetDeviceSetting(), "SettingOperation");
        EXPECT_EQ(op->GetChoiceCount(), 0);
        ASSERT_TRUE(g.AddFile(dir.File("nb.svf").c_str()));
        // An empty operation item ends the run with a warning before the output file is created.
        EXPECT_EQ(g.Generate(), -24);
        EXPECT_TRUE(ui.Has(Kind::Warning, "The algorithm of the device NB-10 runs none of the SVF operations."))
            << ui.Texts(Kind::Warning);
        EXPECT_FALSE(std::filesystem::exists(dir.File("nb.svf")));
    });
}

// A document's kind is its last extension in lower case; a path without
// one gets none. An output ISC document finds its device as an input does,
// an output JEDEC or any generic document has none, and a generic
// document builds no model.
TEST_F(WindowMode, TheExtensionChoosesTheDocumentKind)
{
    const std::string jed = Jed("u3.jed");
    const std::string isc = prwtest::MakeIsc(dir, "u3.isc", "sf256", 3);
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType(kSvf));
        CGenerateFile& g = *w.GetGenerator();
        // None of these files exists; the kind comes from the name alone. "a.JED" and "a.Rbt" show
        // that case does not matter, and "a.jed.svf" shows that an inner extension is ignored.
        const std::pair<const char*, const char*> kinds[] = {
            {"a.JED", "JED Document"},   {"a.isc", "ISC Document"},   {"a.Rbt", "RBT Document"},
            {"a.bit", "BIT Document"},   {"a.rbk", "RBK Document"},   {"a.rbka", "RBKA Document"},
            {"a.msk", "MSK Document"},   {"a.mska", "MSKA Document"}, {"a.pcm", "PCM Document"},
            {"a.b.hex", "Generic Document"}, {"a.jed.svf", "Generic Document"}};
        for (const auto& [name, type] : kinds) {
            const std::unique_ptr<CTextDoc> doc = promwright::MakeDocument(&g, dir.File(name), false, false);
            ASSERT_NE(doc, nullptr) << name;
            EXPECT_EQ(doc->GetDocumentType(), type) << name;
        }
        EXPECT_EQ(promwright::MakeDocument(&g, dir.File("noextension"), false, false), nullptr);

        // The two outputs differ: the ISC document has its device item filled from the file, the
        // JEDEC one has no device item, so code that handles outputs must expect null.
        const std::unique_ptr<CTextDoc> iscOut = promwright::MakeDocument(&g, isc, false, false);
        ASSERT_NE(iscOut->GetDeviceSetting(), nullptr);
        EXPECT_EQ(iscOut->GetDeviceSetting()->GetValue(), "sf256");
        const std::unique_ptr<CTextDoc> jedOut = promwright::MakeDocument(&g, jed, false, false);
        EXPECT_EQ(jedOut->GetDeviceSetting(), nullptr);
        std::ofstream(dir.File("out.hex")) << ":00000001FF\n";
        const std::unique_ptr<CTextDoc> generic = promwright::MakeDocument(&g, dir.File("out.hex"), false, false);
        EXPECT_EQ(generic->GetDeviceSetting(), nullptr);
        XFPBitstreamModel model;
        EXPECT_FALSE(generic->BuildModel(model, "Program"));
    });
}

// An ISC input names its device by its entity names: one that no device
// has leaves the document without a device, and a device named on the command line that the names do not
// give is said so.
TEST_F(WindowMode, AnIscDocumentIsMatchedAndCheckedByItsEntityNames)
{
    const std::string isc = prwtest::MakeIsc(dir, "u3.isc", "sf256", 3);
    std::string text = prwtest::ReadText(isc);
    // The loop ends because the replacement does not contain the text searched for. Ten is the
    // length of that text; every occurrence must go, or a remaining name would still match the
    // device.
    for (size_t at = text.find("SF256_SIM8"); at != std::string::npos; at = text.find("SF256_SIM8"))
        text.replace(at, 10, "NO_SUCH_PART");
    const std::string odd = dir.File("odd.isc");
    prwtest::WriteBytes(odd, prwtest::Bytes(text.begin(), text.end()));
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType(kSvf));
        CGenerateFile& g = *w.GetGenerator();
        // Without a device setting the generator takes no such input.
        EXPECT_EQ(g.OpenInputFile(odd.c_str()), nullptr);
        EXPECT_TRUE(ui.Has(Kind::Warning, "Failed to match device based on entity names.")) << ui.Texts(Kind::Warning);
        EXPECT_EQ(g.GetInputFileCount(), 0);
        CTextDoc* doc = g.OpenInputFile(isc.c_str());
        ASSERT_NE(doc, nullptr);
        // Three outcomes: the file's own device passes, a name unknown to the database passes
        // unchecked, and a known device that the entity names do not give fails with an error.
        EXPECT_TRUE(doc->CheckDevice("sf256"));
        EXPECT_TRUE(doc->CheckDevice("NoSuchDevice")) << "a name the database lacks is not checked";
        EXPECT_FALSE(doc->CheckDevice("PR1-S1"));
        EXPECT_TRUE(ui.Has(Kind::Error, "The device PR1-S1 does not match the entity name(s) of the file " + isc + "."))
            << ui.Texts(Kind::Error);
    });
}

// A secured JEDEC input's operation item is turned secure by a generation,
// in each generator's own words.
TEST_F(WindowMode, ASecuredJedecTurnsTheInputsOperationSecure)
{
    std::string text = prwtest::ReadText(TARKON_SOURCE_DIR "/examples/u3.jed");
    // Turns the G field of the JEDEC file from 0 to 1, which marks it as secured. The rest of the
    // file, device name included, is untouched.
    text.replace(text.find("G0*"), 3, "G1*");
    const std::string secured = dir.File("sec.jed");
    prwtest::WriteBytes(secured, prwtest::Bytes(text.begin(), text.end()));
    Start([&](PromwrightMainWindow& w) {
        // The part's SVF operations hold the secure one; its STAPL ones do not.
        for (const auto& [type, output, secure, written] :
             {std::tuple{kSvf, "out.svf", "Flash Erase,Program,Verify,Secure", true},
              std::tuple{"STAPL File (*.stp)", "out.stp", "FLASH Erase,Program,Verify,Secure", false}}) {
            ASSERT_TRUE(w.ChooseOutputType(type));
            CGenerateFile& g = *w.GetGenerator();
            CTextDoc* doc = g.OpenInputFile(secured.c_str());
            ASSERT_NE(doc, nullptr) << ui.Texts(Kind::Warning);
            ASSERT_TRUE(g.AddFile(dir.File(output).c_str()));
            CSettings* op = CSettings::FindChild(doc->GetDeviceSetting(), "SettingOperation");
            ASSERT_NE(op, nullptr);
            EXPECT_EQ(op->GetValue(), "Erase,Program,Verify");
            ui.messages.clear();
            // For STAPL the run fails and leaves no file, since the part has no secure operation
            // there. The warning and the change of the item come in both cases, so the item stays
            // altered after the failure.
            EXPECT_EQ(g.Generate() == 0, written) << type;
            EXPECT_EQ(std::filesystem::exists(dir.File(output)), written) << type;
            EXPECT_TRUE(ui.Has(Kind::Warning, "JEDEC file is secured, Promwright will default operation to use secure.\n"));
            EXPECT_EQ(op->GetValue(), secure) << type;
        }
    });
}

// Outputs: one only, never an input's name in other letters, and a place
// that cannot be written is said so before anything is generated there.
TEST_F(WindowMode, AnOutputIsRefusedWhenThereIsOneOrItNamesAnInputOrCannotBeWritten)
{
    const std::string jed = Jed("u3.jed");
    const std::string kept = dir.File("kept.svf");
    std::ofstream(kept) << "older";
    Start([&](PromwrightMainWindow& w) {
        ASSERT_TRUE(w.ChooseOutputType("JEDEC (*.jed)"));
        CGenerateFile& g = *w.GetGenerator();
        ASSERT_NE(g.OpenInputFile(jed.c_str()), nullptr);
        const std::string upper = dir.File("U3.JED");
        // The name differs from the input's only in case and is refused as the same file, even on
        // a file system that tells the two apart. Otherwise the output could replace its own
        // input.
        EXPECT_FALSE(g.AddFile(upper.c_str()));
        EXPECT_TRUE(ui.Has(Kind::Warning, "File " + upper + " has already been selected as an input file."))
            << ui.Texts(Kind::Warning);
        // The refused name did not use up the place for the single output, so this one is accepted
        // and the next is one too many.
        ASSERT_TRUE(g.AddFile(dir.File("a.jed").c_str()));
        EXPECT_FALSE(g.AddFile(dir.File("b.jed").c_str()));
        EXPECT_TRUE(ui.Has(Kind::Warning, "Maximum number of output files has been reached."));
        ui.messages.clear();
        // With no file at that place there is nothing to overwrite: the answer is yes without a
        // question.
        EXPECT_TRUE(ConfirmOverwrite(dir.File("none.svf").c_str()));
        EXPECT_TRUE(ui.questions.empty());
        EXPECT_TRUE(CheckWriteLocation(kept.c_str()));
        EXPECT_EQ(prwtest::ReadText(kept), "older") << "the check leaves a file as it was";
        EXPECT_FALSE(CheckWriteLocation("/nonexistent-folder/x.svf"));
        EXPECT_TRUE(ui.Has(Kind::Warning,
                           "Cannot write file to location /nonexistent-folder/x.svf.  Please select a different location."));
    });
}

} // namespace
