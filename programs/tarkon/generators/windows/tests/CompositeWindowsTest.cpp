// Tools > Convert Composite to Jedec File with the shipped database, as a
// user comes to it: a part's read-back SVF, written by tarkon, played by
// SvfStepper's player on the part's simulated board into a composite file,
// and that file converted in the window. The JEDEC file it writes is the
// one tarkon's own read-back of the board writes, checksum and all; the
// boxes of the window, as those of the other generators, stand without the
// please-wait window behind them.

#include "programs/tarkon/generators/windows/tests/GeneratorWindowsTestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <nlohmann/json.hpp>

#include <random>

#include "cable/CableLink.h"
#include "programs/svfstepper/debug/SteppingController.h"
#include "programs/svfstepper/debug/SvfLines.h"
#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "programs/tarkon/generators/windows/AteDialogs.h"
#include "programs/tarkon/generators/windows/EmbeddedDialogs.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/windows/WaitDialog.h"

namespace {

using namespace gentest;

// A device of a chain file: the tested one with its operation and file, the
// others in bypass.
struct Member {
    const char* vendor;
    const char* family;
    const char* name;
    const char* id;
    int irLength;
    const char* package;
    const char* pon;
};

std::string ChainText(const std::vector<Member>& chain, int tested, const std::string& operation,
                      const std::string& file)
{
    std::string devices;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const Member& m = chain[i];
        const bool it = static_cast<int>(i) == tested;
        devices += "\t\t<Device>\n\t\t\t<Pos>" + std::to_string(i + 1) + "</Pos>\n\t\t\t<Vendor>" + m.vendor +
                   "</Vendor>\n\t\t\t<Family>" + m.family + "</Family>\n\t\t\t<Name>" + m.name +
                   "</Name>\n\t\t\t<IDCode>" + m.id + "</IDCode>\n\t\t\t<Package>" + m.package +
                   "</Package>\n\t\t\t<PON>" + m.pon + "</PON>\n\t\t\t<Bypass>\n\t\t\t\t<InstrLen>" +
                   std::to_string(m.irLength) + "</InstrLen>\n\t\t\t\t<InstrVal>" + std::string(m.irLength, '1') +
                   "</InstrVal>\n\t\t\t\t<BScanLen>1</BScanLen>\n\t\t\t\t<BScanVal>0</BScanVal>\n\t\t\t</Bypass>\n" +
                   (it ? "\t\t\t<File>" + file + "</File>\n" : std::string()) + "\t\t\t<Operation>" +
                   (it ? operation : std::string("Bypass")) +
                   "</Operation>\n\t\t\t<Option>\n\t\t\t\t<SVFVendor>JTAG STANDARD</SVFVendor>\n"
                   "\t\t\t\t<SVFProcessor>SVF Processor</SVFProcessor>\n\t\t\t</Option>\n\t\t</Device>\n";
    }
    return "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE\t\tqorXCF\tSYSTEM\t\"QorXCF.dtd\" >\n"
           "<qorXCF version=\"18.0.2\">\n\t<Chain>\n\t\t<Comm>JTAG</Comm>\n" +
           devices +
           "\t</Chain>\n\t<ProjectOptions>\n\t\t<Program>SEQUENTIAL</Program>\n"
           "\t\t<Process>ENTIRED CHAIN</Process>\n\t</ProjectOptions>\n</qorXCF>\n";
}

// The fuses of a JEDEC file in its L fields, and its fuse checksum field.
struct Fuses {
    std::string bits;
    std::string checksum;
};
Fuses ReadFuses(const std::string& path)
{
    const std::string text = shelltest::ReadText(path);
    Fuses f;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t star = text.find('*', at);
        std::size_t field = text.find_first_not_of(" \t\r\n", at);
        if (star == std::string::npos || field == std::string::npos || field > star)
            break;
        if (text[field] == 'L') {
            std::size_t bit = text.find_first_not_of("0123456789", field + 1);
            for (; bit < star; ++bit)
                if (text[bit] == '0' || text[bit] == '1')
                    f.bits += text[bit];
        } else if (text[field] == 'C') {
            f.checksum = text.substr(field + 1, star - field - 1);
        }
        at = star + 1;
    }
    return f;
}

// The program's messages of a stepping run, and a cable that is ready.
class StepperHost : public svfstepper::StepperHost {
public:
    bool LogOpen() const override { return false; }
    void Log(const std::string&) override {}
    void MessageBox(const std::string& text) override { boxes += text; }
    std::string boxes;
};
class ReadyCable : public svfstepper::CableStarter {
public:
    bool Start(CInterface&) override { return true; }
};
class QuietView : public svfstepper::SteppingView {
public:
    int CursorLine() const override { return 0; }
    void PlaceCursor(int) override {}
    void MarkLine(int) override {}
    void Message(const std::string& text, bool) override { said += text; }
    std::string said;
};

// Every message box answered as a user would (Yes to a question), with
// what it said and whether a please-wait window showed while it did.
struct WatchedBoxes {
    WatchedBoxes()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts.push_back(widgets::FromQt(box->text()));
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<tarkon::cWaitDlg*>(top) && top->isVisible())
                    behind.push_back(texts.back());
            QAbstractButton* b =
                box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes) : box->button(QMessageBox::Ok);
            if (b)
                QTest::mouseClick(b, Qt::LeftButton);
        });
        timer.start();
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& t : texts)
            all += t + "|";
        return all;
    }
    std::vector<std::string> texts;
    std::vector<std::string> behind; // shown with a please-wait window
    QTimer timer;
};

class CompositeWindow : public GeneratorWindow {
protected:
    // tarkon on the command line, in the test's folder; true when it ended well.
    bool Tarkon(const std::vector<std::string>& args, const std::string& tag, std::vector<std::string> env = {})
    {
        const programtest::Started run =
            programtest::StartTarkon(shell.folder, args, tag, std::move(env), false, -1, shell.folder.Path());
        const programtest::Ended end = programtest::Wait(run);
        EXPECT_TRUE(end.ended && end.code == 0) << tag << ": " << shelltest::ReadText(run.outPath);
        return end.ended && end.code == 0;
    }

    // The composite file of the SVF played by SvfStepper's player on the
    // current board, going on past the compares that fail.
    void PlayIntoComposite(const std::string& svf, const std::string& composite)
    {
        StepperHost host;
        ReadyCable cable;
        svfstepper::StepperPlayer player(host, cable);
        svfstepper::StatementRecord options;
        options.continueOnError = true;
        options.writeComposite = true;
        options.compositeFile = composite;
        svfstepper::StepperRunner runner(player, options);
        svfstepper::SvfLines lines(shelltest::ReadText(svf));
        QuietView view;
        svfstepper::SteppingController control(lines, view, runner, false);
        fnSetCable("SIM");
        control.Go();
        fnSetCable("");
        EXPECT_NE(host.boxes.find("File " + composite + " built."), std::string::npos) << host.boxes << view.said;
    }

    // Tools > Convert Composite to Jedec File..., the two names typed and
    // Convert clicked, then Close.
    void ConvertInTheWindow(const std::string& composite, const std::string& jedec)
    {
        bool shown = false;
        InNext<generatorwindows::CConvertCompositeDlg> convert([&](generatorwindows::CConvertCompositeDlg& d) {
            shown = true;
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Convert Composite Files to Jedec Files"));
            Type(d, "compositeFile", composite);
            Type(d, "jedecFile", jedec);
            Click(d, "ok");
            EXPECT_TRUE(d.isVisible()) << "the window stays for the next file";
            Click(d, "cancel");
        });
        frame->Actions().Find(tarkon::cmd::kCompositeToJedec)->trigger();
        EXPECT_TRUE(WaitFor([&] { return shown && QApplication::activeModalWidget() == nullptr; }));
    }

    // Checksum only, ticked after a JEDEC name was proposed: the name goes and
    // its field is greyed, Convert tells the checksum, and unticking gives the
    // field back.
    void ChecksumInTheWindow(const std::string& composite)
    {
        bool shown = false, greyed = false, back = false;
        std::string emptied = "not read";
        InNext<generatorwindows::CConvertCompositeDlg> convert([&](generatorwindows::CConvertCompositeDlg& d) {
            shown = true;
            Type(d, "compositeFile", composite);
            Type(d, "jedecFile", composite + ".jed");
            Click(d, "checksumOnly");
            emptied = Text(d, "jedecFile");
            greyed = !Child<QWidget>(d, "jedecFile")->isEnabled() && !Child<QWidget>(d, "browseJedec")->isEnabled();
            Click(d, "ok");
            Click(d, "checksumOnly");
            back = Child<QWidget>(d, "jedecFile")->isEnabled() && Child<QWidget>(d, "browseJedec")->isEnabled();
            Click(d, "cancel");
        });
        frame->Actions().Find(tarkon::cmd::kCompositeToJedec)->trigger();
        EXPECT_TRUE(WaitFor([&] { return shown && QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(emptied, "");
        EXPECT_TRUE(greyed);
        EXPECT_TRUE(back);
        EXPECT_FALSE(fs::exists(composite + ".jed"));
    }
};

struct Part {
    const char* board; // in sim/boards
    std::vector<Member> chain;
    int tested;
};

const Member kSb24{"Tarkon", "SimBoundary", "sb24", "0x1A5C0EFB", 6, "SIM24", "SB24-SIM24"};
const Member kSb16{"Tarkon", "SimBoundary", "sb16", "0x2B6D1EFB", 8, "SIM16", "SB16-SIM16"};
const Member kSf256{"Tarkon", "SimFuse", "sf256", "0x3C7E2EFB", 8, "SIM8", "SF256-SIM8"};
const Member kOr32{"Tarkon", "Orbit", "or32", "0x0103256B", 8, "TQFP44", "OR32-5T44C"};
const Member kOr64{"Tarkon", "Orbit", "or64", "0x0106456B", 8, "TQFP44", "OR64-5T44C"};
const Member kOr128{"Tarkon", "Orbit", "or128", "0x0112856B", 8, "TQFP100", "OR128-5T100C"};

// The shipped parts whose fuses tarkon reads back on a board and whose
// Verify Only SVF reads every fuse row: the others' (the KORDEL4 part
// compares its USERCODE only) hold no read-back to convert.
const Part kParts[] = {
    {"default.json", {kSb24, kSb16, kSf256}, 2},
    {"ebr.json", {{"Tarkon", "SimFuse", "se1k", "0x5E1A4EFB", 8, "SIM8", "SE1K-SIM8"}}, 0},
    {"flash_chain3.json", {kSf256, {"Tarkon", "SimFuseX", "sx256", "0x3C7E4EFB", 8, "SIM8", "SX256-SIM8"}, kSf256}, 1},
    {"spiflash_cpld.json", {{"Tarkon", "SimCpldLoader", "scl256", "0x4D2C0EFB", 8, "SIM10", "SCL256-SIM10"}}, 0},
    {"tavrin.json", {{"Tarkon", "Tavrin", "tv2", "0x01A2B043", 8, "SIM8", "TV2-SIM8"}}, 0},
    {"orbit.json", {kOr32, kOr64, kOr128}, 0},
    {"orbit.json", {kOr32, kOr64, kOr128}, 1},
    {"orbit.json", {kOr32, kOr64, kOr128}, 2},
};

TEST_F(CompositeWindow, EveryShippedPartsReadBackConvertsToTheJedecFileOfItsBoard)
{
    std::mt19937 random(7);
    for (const Part& part : kParts) {
        const std::string name = part.chain[static_cast<std::size_t>(part.tested)].name;
        SCOPED_TRACE(name);
        const std::string dir = File(name);
        fs::create_directories(dir);
        // The board with the part's fuses set at random.
        const std::string original = kSource + "/sim/boards/" + part.board;
        nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(original));
        nlohmann::json& array = board["devices"][static_cast<std::size_t>(part.tested)]["fuseArray"];
        const int width = array["width"];
        nlohmann::json rows = nlohmann::json::array();
        for (int r = 0; r < array["rows"].get<int>(); ++r) {
            std::string hex;
            for (int d = 0; d < (width + 3) / 4; ++d)
                hex += "0123456789ABCDEF"[d == 0 && width % 4 ? random() % (1u << (width % 4)) : random() % 16];
            rows.push_back("0x" + hex);
        }
        array["contents"] = rows;
        const std::string boardFile = dir + "/board.json";
        shelltest::WriteText(boardFile, board.dump(1));

        // What tarkon reads back from it, and from the board as shipped.
        const auto write = [&](const std::string& chain, const std::string& operation, const std::string& file) {
            shelltest::WriteText(dir + "/" + chain, ChainText(part.chain, part.tested, operation, dir + "/" + file));
            return dir + "/" + chain;
        };
        ASSERT_TRUE(Tarkon({"-infile", write("read.xcf", "Read and Save JEDEC", "board.jed"), "-cabletype", "sim"},
                           name + "_read", {"TARKON_SIM_BOARD=" + boardFile}));
        ASSERT_TRUE(Tarkon({"-infile", write("erased.xcf", "Read and Save JEDEC", "erased.jed"), "-cabletype", "sim"},
                           name + "_erased", {"TARKON_SIM_BOARD=" + original}));
        // The read-back SVF of the erased data: every row compared, and read.
        ASSERT_TRUE(Tarkon({"-infile", write("verify.xcf", "Verify Only", "erased.jed"), "-outfiletype", "-svf",
                            "-outfile", dir + "/readback.svf"},
                           name + "_svf"));

        UseBoard(shelltest::ReadText(boardFile));
        const std::string composite = dir + "/readback.cmp";
        PlayIntoComposite(dir + "/readback.svf", composite);

        WatchedBoxes boxes;
        const std::string jedec = dir + "/converted.jed";
        ConvertInTheWindow(composite, jedec);
        const Fuses expected = ReadFuses(dir + "/board.jed");
        ASSERT_FALSE(expected.bits.empty());
        ASSERT_EQ(boxes.texts.size(), 1u) << boxes.All();
        EXPECT_EQ(boxes.texts[0], "Convert Composite to JEDEC file: Successful.\r\n" + jedec +
                                      " File created.\r\nFile Checksum: 0x" + expected.checksum + "\r\n");
        const Fuses converted = ReadFuses(jedec);
        EXPECT_EQ(converted.bits, expected.bits);
        EXPECT_EQ(converted.checksum, expected.checksum);
        EXPECT_TRUE(boxes.behind.empty()) << boxes.behind.front();

        ChecksumInTheWindow(composite);
        ASSERT_EQ(boxes.texts.size(), 2u) << boxes.All();
        EXPECT_EQ(boxes.texts[1], "Calculate JEDEC Checksum: Successful.\r\nFile Checksum: 0x" + expected.checksum + "\r\n");
        EXPECT_FALSE(fs::exists(shell.context.g_strWorkingDir + "/$$$.jed"));
    }
}

// The question and the result of the converter, and the result of Generate
// ATE Vectors, each stand alone: the please-wait window is out of sight
// while they wait for the user, and gone after them.
TEST_F(CompositeWindow, BoxesOfTheGeneratorsShowWithoutThePleaseWaitWindow)
{
    const std::string composite = File("u3.cmp");
    const std::string jedec = File("u3_back.jed");
    const std::string svf = File("u3_verify.svf");
    fs::copy_file(kSource + "/examples/u3.jed", File("u3.jed"));
    const std::string chain = File("verify.xcf");
    shelltest::WriteText(chain, ChainText({kSb24, kSb16, kSf256}, 2, "Verify Only", File("u3.jed")));
    ASSERT_TRUE(Tarkon({"-infile", chain, "-outfiletype", "-svf", "-outfile", svf}, "u3_svf"));
    PlayIntoComposite(svf, composite);
    shelltest::WriteText(jedec, "kept until the question is answered");
    {
        WatchedBoxes boxes;
        ConvertInTheWindow(composite, jedec);
        ASSERT_EQ(boxes.texts.size(), 2u) << boxes.All();
        EXPECT_EQ(boxes.texts[0], jedec + "\r\nThis file already exists\r\nOverwrite existing file?");
        EXPECT_EQ(boxes.texts[1].rfind("Convert Composite to JEDEC file: Successful.", 0), 0u) << boxes.texts[1];
        EXPECT_TRUE(boxes.behind.empty()) << boxes.behind.front();
    }
    chainwindows::ChainListWindow* w = Open(ExampleCopy());
    ASSERT_TRUE(w);
    WatchedBoxes boxes;
    bool generated = false;
    InNext<generatorwindows::CGenerateATEDlg> dialog([&](generatorwindows::CGenerateATEDlg& d) {
        Click(d, "ok");
        generated = Child<QPushButton>(d, "simulate")->isEnabled();
        Click(d, "cancel");
    });
    Press(w, Qt::Key_A);
    ASSERT_TRUE(WaitFor([&] { return dialog.seen && QApplication::activeModalWidget() == nullptr; }, 120));
    EXPECT_TRUE(generated) << boxes.All();
    EXPECT_FALSE(boxes.texts.empty());
    EXPECT_TRUE(boxes.behind.empty()) << boxes.behind.front();
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<tarkon::cWaitDlg*>(top) && top->isVisible());
}

} // namespace
