// The HP characterization test over the SF-256 alone on the "SIM" cable: the
// part handler's status bytes scripted, its answers through the simulated
// handshake port.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cable/CInterface.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "dataconv/tests/TestSupport.h"
#include "programs/kestrad/engine/tests/KestradTestSupport.h"
#include "programs/kestrad/panels/HpTest.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "sim/SimBoard.h"
#include "sim/SimKestrad.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = TARKON_SOURCE_DIR;
// Built from kSource, which must stay above it: strings in one file are initialized in the order
// they are written.
const std::string kData = kSource + "/programs/kestrad/panels/tests/data/";

// Status bytes from a script (the last one repeats); answers and the data
// port through the cable's handshake pair.
class ScriptedHandler final : public kestrad::HpHandler {
public:
    ScriptedHandler(CInterface& cable, std::shared_ptr<sim::SimHandshakePort> port) : m_cable(cable), m_port(port) {}
    unsigned char Status() override
    {
        // front() needs at least one entry, so a test whose run polls the handler fills the script
        // before RunTest.
        const unsigned char s = script.front();
        // The last byte is never removed: {0x05, 0x45, 0x02} answers 0x05, 0x45 and then 0x02 for
        // as long as it is asked.
        if (script.size() > 1)
            script.pop_front();
        return s;
    }
    // Each cable start-up of a Download opens LptGate afresh on the
    // simulated board's port: the handshake pair is put back beside it.
    void Report(unsigned char code) override
    {
        platform::LptGateSetIoSpace(m_port);
        // The answer takes the real handler's way to the port, so Writes counts what actually
        // arrived there and not what was asked for.
        m_cable.Report(code);
    }
    void ClearDataPort() override { m_cable.ClearDataPort(); }

    std::deque<unsigned char> script;

private:
    kestrad::CableHpHandler m_cable;
    std::shared_ptr<sim::SimHandshakePort> m_port;
};

// A panel with a loaded project, a simulated board and a scripted handler are joined here into one
// HP test. A test then sets hpFile and the script, calls RunTest and looks at the view, the pane,
// the port's writes and the board.
class HpCharacterizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(p.loaded, 0);
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        platform::LptGateReset();
        handshake = std::make_shared<sim::SimHandshakePort>();
        // Not busy: the handler takes each answer at once.
        handshake->SetStatus(0x00);
        platform::LptGateSetIoSpace(handshake);
        const std::string runDir = p.shell.folder.File("run");
        fs::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        std::string error;
        // This board comes from text and carries the one device; the cable setting below makes the
        // runs reach it.
        board = sim::SimBoard::Parse(kestradtest::Sf256Board(), "SF-256 board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        dialogs::WritePortCableSetting(p.shell.context, dialogs::kKeyCable, "SIM");
        p.Choose("sf256");
        // Without a project there is no chain or device to program, so a failed choice stops the
        // test here and prints the pane.
        ASSERT_NE(p.panel->Project(), nullptr) << p.Pane();
        // The operation list is reduced to one selected entry, so each run erases, programs and
        // verifies.
        p.panel->View().operations.entries = {"Erase,Program,Verify"};
        p.panel->View().operations.selected = 0;
        cable = std::make_unique<CInterface>();
        handler = std::make_unique<ScriptedHandler>(*cable, handshake);
        test = std::make_unique<kestrad::HpCharacterization>(p.shell.context, p.panel.get(), *handler);
        // The host's Esc: after the runs asked for.
        test->escapePressed = [this] { return test->RunsStarted() >= runsBeforeAbort; };
    }
    void TearDown() override
    {
        // Taken down against the order of construction: test uses the handler and the panel, and
        // the handler uses the cable.
        test.reset();
        handler.reset();
        cable.reset();
        p.panel.reset();
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }
    // An HP file of index and data file pairs, written for this test.
    std::string HpFile(const std::vector<std::pair<int, std::string>>& entries)
    {
        // A line starting with an asterisk is a comment to the reader, so this header adds no
        // entry.
        std::string text = "* written by the test\r\n";
        for (const auto& [index, file] : entries)
            text += std::to_string(index) + " " + file + "\r\n";
        const std::string path = p.shell.folder.File("run.hp");
        shelltest::WriteText(path, text);
        return path;
    }
    std::vector<std::string> FuseRows() const
    {
        // The fuses are read from the board's own state, which proves the programming
        // independently of the PASS in the view.
        return nlohmann::json::parse(board->DumpState())["devices"][0]["fuseRows"].get<std::vector<std::string>>();
    }
    std::vector<std::string> JedecRows(const std::string& file) const
    {
        const jedtest::Jesd3File jedec = jedtest::CheckJesd3(shelltest::ReadText(file));
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_EQ(jedec.error, "");
        return jedtest::RowsOfFuses(jedec.fuses);
    }
    // The first and the last supply switch of the runs ("vcc on", "vcc off").
    std::pair<std::string, std::string> SupplyCalls() const
    {
        std::vector<std::string> calls;
        // rfind from position 0 matches at the start of the string alone, so it serves as a prefix
        // test.
        for (const std::string& call : p.hardware.calls)
            if (call.rfind("vcc ", 0) == 0)
                calls.push_back(call);
        // A run without supply calls gives a pair of empty strings; front() and back() on an empty
        // vector would be undefined.
        return calls.empty() ? std::pair<std::string, std::string>() : std::pair{calls.front(), calls.back()};
    }
    std::size_t Writes(unsigned char code) const
    {
        std::size_t n = 0;
        // The comparison adds 0 or 1. Code 3 is the handler's PASS and code 1 its FAIL in the
        // tests below.
        for (uint8_t w : handshake->CommandWrites())
            n += w == code;
        return n;
    }

    kestradtest::Panel p;
    std::shared_ptr<sim::SimBoard> board;
    std::shared_ptr<sim::SimHandshakePort> handshake;
    std::unique_ptr<CInterface> cable;
    std::unique_ptr<ScriptedHandler> handler;
    std::unique_ptr<kestrad::HpCharacterization> test;
    // Read at every poll of the escape, so a test may change it after SetUp.
    int runsBeforeAbort = 1;

private:
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

TEST_F(HpCharacterizationTest, TheAnnouncedIndexProgramsItsFileAndPasses)
{
    const std::string u3 = kSource + "/examples/u3.jed";
    const std::string other = p.shell.folder.File("blank.jed");
    // The first entry's file becomes the device's file before any part.
    fs::copy_file(u3, other);
    // 133 comes from two bytes of six bits: 0x45 without the READY bit gives 5, and 0x02 counts 64
    // times, so 128 + 5 = 133.
    test->hpFile = HpFile({{0, other}, {133, u3}});
    // NOT READY, then READY with the low half 5; a second later the high half 2.
    handler->script = {0x05, 0x45, 0x02};
    // Both callbacks are counted, since an abort has to release the cable as well as a normal end
    // would.
    int prepared = 0, released = 0;
    test->prepareCable = [&] { ++prepared; };
    test->releaseCable = [&] { ++released; };
    EXPECT_EQ(test->RunTest(), 0) << "a run with an HP file ends by the abort";
    EXPECT_EQ(prepared, 1) << "once before the part's run";
    EXPECT_EQ(released, 1) << "the abort leaves the cable at rest";
    EXPECT_EQ(test->View().patternIndex, 133);
    // The other file is a copy with the same fuses, so this path is what tells entry 133 from
    // entry 0.
    EXPECT_EQ(test->View().currentFile, u3);
    EXPECT_EQ(test->View().result, "PASS");
    EXPECT_EQ(test->RunsStarted(), 1);
    EXPECT_EQ(FuseRows(), JedecRows(u3));
    // PASS went to the handler's result port.
    EXPECT_EQ(Writes(3), 1u);
    EXPECT_EQ(Writes(1), 0u);
    EXPECT_NE(p.Pane().find("\r\nProcess aborted by user.\r\n"), std::string::npos) << p.Pane();
    EXPECT_EQ(SupplyCalls(), (std::pair<std::string, std::string>("vcc on", "vcc off"))) << "the socket is left unpowered";
}

TEST_F(HpCharacterizationTest, IndexFromTheStatusBytes)
{
    struct Case {
        std::deque<unsigned char> script;
        int index;
    };
    // Still READY a second and two seconds later: the low half alone.
    const Case cases[] = {{{0x05, 0x45, 0x02}, 133}, {{0x05, 0x45, 0x45, 0x45}, 5}, {{0x00, 0x7F, 0x3F}, 0xFFF}};
    // The third row reaches the top of the range: 0x7F gives 63 and 0x3F gives 63 * 64 = 4032,
    // together 4095 or 0xFFF.
    for (const Case& c : cases) {
        // A new object for each row starts with no runs counted and a clear result, which the
        // escape below depends on.
        test = std::make_unique<kestrad::HpCharacterization>(p.shell.context, p.panel.get(), *handler);
        // None of the three indexes is in the file, so no run would start to end the loop; the
        // FAIL ends it instead.
        test->escapePressed = [this] { return test->RunsStarted() >= 1 || test->View().result == "FAIL"; };
        test->hpFile = HpFile({{0, kSource + "/examples/u3.jed"}});
        handler->script = c.script;
        test->RunTest();
        EXPECT_EQ(test->View().patternIndex, c.index);
    }
}

TEST_F(HpCharacterizationTest, AnUnmappedIndexFailsToTheHandlerAndGoesOn)
{
    test->hpFile = HpFile({{0, kSource + "/examples/u3.jed"}});
    // Index 9, then READY again after it was seen clear: index 0 runs.
    handler->script = {0x00, 0x49, 0x49, 0x49, 0x00, 0x40, 0x40, 0x40};
    // 0x49 is READY with index 9. The 0x00 after it ends that announcement, and 0x40 then
    // announces index 0, whose run triggers the fixture's escape.
    EXPECT_EQ(test->RunTest(), 0);
    EXPECT_NE(p.Pane().find("\r\n\tFile Index: 9 Data file invalid or cannot be found.\r\n"), std::string::npos)
        << p.Pane();
    EXPECT_EQ(Writes(1), 1u);
    EXPECT_EQ(Writes(3), 1u);
    // The refused index does not count as a run, although it was answered with a FAIL.
    EXPECT_EQ(test->RunsStarted(), 1);
}

TEST_F(HpCharacterizationTest, AStatusThatStaysReadyAnnouncesOnePart)
{
    test->hpFile = HpFile({{5, kSource + "/examples/u3.jed"}});
    // READY with index 5 is never seen clear, so the same part must not be taken for a second one.
    std::deque<unsigned char> script(40, 0x45);
    handler->script = script;
    int polls = 0;
    // The abort counts polls here: the fixture's own escape would stop after the first run and a
    // second one could not show.
    test->escapePressed = [&polls] { return ++polls > 20; };
    EXPECT_EQ(test->RunTest(), 0);
    EXPECT_EQ(test->RunsStarted(), 1);
}

TEST_F(HpCharacterizationTest, WithoutAnHpFileOneRunWithTheDevicesFile)
{
    p.panel->View()[kestrad::kDataFile].text = kSource + "/examples/u3.jed";
    // A name of blanks counts as no HP file.
    test->hpFile = "   ";
    // The single run returns 1 when it passes, while the loop over an HP file returns 0 because it
    // ends by the abort.
    EXPECT_EQ(test->RunTest(), 1) << p.Pane();
    EXPECT_EQ(test->RunsStarted(), 1);
    EXPECT_EQ(test->View().result, "PASS");
    EXPECT_TRUE(handshake->CommandWrites().empty()) << "no handler to answer";
    EXPECT_NE(p.Pane().find("\r\nHP Characterization Test Done.\r\n"), std::string::npos);
    EXPECT_EQ(SupplyCalls(), (std::pair<std::string, std::string>("vcc on", "vcc off"))) << "the socket is left unpowered";
}

TEST_F(HpCharacterizationTest, HpFilesThatStopTheTestBeforeItStarts)
{
    struct Case {
        std::string file;
        std::string message;
        bool flashing; // a file read and refused stops the Status lamp
    };
    // 4097 is one past the highest index allowed and -5 lies below the lowest. An absent file is
    // the one row that leaves the lamp flashing.
    const Case cases[] = {
        {kData + "bad_index.hp", "In HP File:\r\nIllegal Mapping Index (4097) Found [Index Must be >= 0 and <= 4096]",
         false},
        {kData + "negative_index.hp", "In HP File:\r\nIllegal Mapping Index (-5) Found [Index Must be >= 0 and <= 4096]",
         false},
        {kData + "missing_file.hp", "In HP File:\r\nno_such_pattern.jed file can not be open.\r\n", false},
        {kData + "malformed.hp", "In HP File:\r\nLine 2 is not \"index path\" or a comment.\r\n", false},
        {kData + "absent.hp", "\r\n\tHP file not found or invalid.\r\n", true},
    };
    for (const Case& c : cases) {
        test->hpFile = c.file;
        // Set again for every row, because a refused file has cleared it in the row before.
        test->View().flashing = true;
        EXPECT_EQ(test->RunTest(), 0) << c.file;
        EXPECT_NE(p.Pane().find(c.message), std::string::npos) << c.file << p.Pane();
        EXPECT_EQ(test->View().flashing, c.flashing) << c.file;
    }
    // One object went through all the rows, so this covers every refused file at once.
    EXPECT_EQ(test->RunsStarted(), 0);
}

TEST_F(HpCharacterizationTest, AnHpFileOfCommentsOnlyEmptiesTheDataFileAndEveryPartFails)
{
    // A data file is set beforehand, so that the empty field further down is a change made by the
    // test run.
    p.panel->View()[kestrad::kDataFile].text = kSource + "/examples/u3.jed";
    test->hpFile = kData + "comments.hp";
    // Two parts are announced, index 5 and index 6, with a clear status between them so that the
    // second counts as new.
    handler->script = {0x00, 0x45, 0x45, 0x45, 0x00, 0x46, 0x46, 0x46};
    int polls = 0;
    // No run ever starts here, so the fixture's escape would never fire; the count of polls ends
    // the loop after both parts.
    test->escapePressed = [&polls] { return ++polls > 12; };
    EXPECT_EQ(test->RunTest(), 0);
    EXPECT_EQ(p.panel->View()[kestrad::kDataFile].text, "");
    // The name is emptied in the project's device too, not just in the panel's field, so no old
    // file can be programmed.
    EXPECT_STREQ(p.panel->Project()->GetChain(0)->GetDevice(0)->GetFile(), "");
    EXPECT_EQ(test->RunsStarted(), 0);
    EXPECT_NE(p.Pane().find("\r\n\tFile Index: 5 Data file invalid or cannot be found.\r\n"), std::string::npos)
        << p.Pane();
    EXPECT_NE(p.Pane().find("\r\n\tFile Index: 6 Data file invalid or cannot be found.\r\n"), std::string::npos)
        << p.Pane();
    EXPECT_EQ(Writes(1), 2u);
    EXPECT_EQ(test->View().result, "FAIL");
}

TEST(HpFile, EntriesAndComments)
{
    shelltest::TestShell shell;
    kestrad::HpMapping mapping;
    // A file without entries is accepted with a count of 0; it is not an error of the reader.
    ASSERT_EQ(kestrad::ReadHpFile(shell.context, kData + "comments.hp", mapping), 0);
    EXPECT_EQ(mapping.count, 0);
    EXPECT_EQ(mapping.firstIndex, 0);

    const std::string a = shell.folder.File("a.jed");
    const std::string b = shell.folder.File("b.jed");
    // One letter is enough as content: the reader checks that a data file can be opened, not that
    // it is valid JEDEC.
    shelltest::WriteText(a, "a");
    shelltest::WriteText(b, "b");
    const std::string path = shell.folder.File("twice.hp");
    // The literal is split after \xFF because a hex escape takes every hex digit that follows and
    // would swallow the 5.
    shelltest::WriteText(path, "* two entries of index 7\n4096 " + a + "\n7 " + a + "\n  7\t" + b + "  \n" +
                                 "1 " + a + " 2 " + b + "\t* two entries and a comment: 3 " + a + "\n\xFF" "5 " + a + "\n");
    ASSERT_EQ(kestrad::ReadHpFile(shell.context, path, mapping), 0);
    // The five are 4096, 7, 7, 1 and 2: a repeated index is counted again, and one line may hold
    // two entries.
    EXPECT_EQ(mapping.count, 5) << "nothing after the byte 0xFF";
    // The first index is the first in the file's order, not the smallest.
    EXPECT_EQ(mapping.firstIndex, 4096);
    // The later entry of index 7 wins, and the tab and blanks around its path are not part of the
    // name.
    EXPECT_EQ(mapping.files[7], b);
    EXPECT_EQ(mapping.files[4096], a);
    EXPECT_EQ(mapping.files[5], "");
    EXPECT_EQ(mapping.files[1], a);
    EXPECT_EQ(mapping.files[2], b);
    EXPECT_EQ(mapping.files[3], "") << "in the comment";
}

// The handler behind the cable: its status byte without bit 0x80.
TEST(CableHpHandler, ReadsTheStatusWithoutItsTopBit)
{
    cablelink::ScopedEngine engine;
    platform::LptGateReset();
    auto handshake = std::make_shared<sim::SimHandshakePort>();
    platform::LptGateSetIoSpace(handshake);
    // 0xC5 without bit 0x80 is 0x45, which is READY with the low half 5.
    handshake->SetStatus(0xC5);
    CInterface cable;
    kestrad::CableHpHandler handler(cable);
    EXPECT_EQ(handler.Status(), 0x45);
    // The gate is a global that still refers to this test's port, so it is reset before the next
    // test.
    platform::LptGateReset();
}

} // namespace
