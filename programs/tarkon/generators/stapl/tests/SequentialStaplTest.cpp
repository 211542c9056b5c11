// Sequential and turbo chain STAPL files written by the tarkon program: checked
// against the standard, and played by the suite's STAPL player on a fresh
// simulated board, which must end as the programming run leaves it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "algorithm/tests/StaplCheck.h"
#include "cable/CableLink.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "staplrunner/CableBackend.h"
#include "staplrunner/Output.h"
#include "staplrunner/StaplProgram.h"
#include "staplrunner/StaplRun.h"

namespace {

const std::string kSource = TARKON_SOURCE_DIR;

struct Played {
    // Both results start at -100, so a play that stops early cannot pass for a success, which is
    // 0. The two are separate because the interpreter can finish without error (code 0) while the
    // STAPL program itself reports a failure through exitCode.
    int code = -100;     // the interpreter's result
    int exitCode = -100; // the program's exit code
    std::string messages;
    // The board's state just before the run. Tests compare bypassed devices with it, since those
    // must end exactly as they began.
    nlohmann::json before;
    // Filled only when the run was reached; if the board or the STAPL file fails to load it stays
    // null. Tests therefore assert that code is 0 before they look into it.
    nlohmann::json state;
};

// The usual path of a test: Chain writes an edited copy of an example, Generate runs tarkon on it,
// ExpectConforming checks the text of the result, and Play executes it on a simulated board whose
// fuse rows and counters are then compared.
class ChainStapl : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The cable and the current board are set through free functions and outlive the fixture,
        // so they are reset here lest the next test start on this one's board.
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
    }

    // tarkon's exit code and its console text.
    int Generate(const std::string& chain, const std::string& stp, std::string& output,
                 const std::vector<std::string>& options = {})
    {
        std::vector<std::string> args = {"-if", chain, "-oft", "-stp"};
        args.insert(args.end(), options.begin(), options.end());
        // The caller's options go in ahead of the output name, giving -if chain -oft -stp, the
        // options, then -of stp -o.
        for (const char* a : {"-of", stp.c_str(), "-o"})
            args.push_back(a);
        const programtest::Started s = programtest::StartTarkon(folder, args, "gen");
        // Waiting comes before reading: the console text is complete only once the process has
        // ended.
        const int code = programtest::Wait(s).code;
        output = shelltest::ReadText(s.outPath);
        return code;
    }

    // A chain file beside the test's files: the example's text with its data
    // file named by its full path and the edits applied.
    std::string Chain(const std::string& example, const std::vector<std::pair<std::string, std::string>>& edits)
    {
        std::string text = shelltest::ReadText(kSource + "/examples/" + example);
        // The chain is written to the temporary folder, where a bare u3.jed would not be found
        // beside it. 19 is the length of the whole element, 6 + 6 + 7 characters. The replacement
        // does not contain the searched text, as a path now stands between the tag and the name,
        // so the loop moves on to the next device.
        for (std::size_t at = text.find("<File>u3.jed</File>"); at != std::string::npos;
             at = text.find("<File>u3.jed</File>", at + 1))
            text.replace(at, 19, "<File>" + kSource + "/examples/u3.jed</File>");
        // Each edit changes the first match only, and a later edit sees the text the earlier ones
        // left. For a chain of like devices that means the first device, unless the searched text
        // is long enough to pin down another.
        for (const auto& [from, to] : edits) {
            const std::size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            // A missing text has already failed the test above; the replace is skipped because
            // replacing at npos would throw.
            if (at != std::string::npos)
                text.replace(at, from.size(), to);
        }
        // The counter keeps the names apart when one test writes several chains: chain1.xcf,
        // chain2.xcf and so on.
        const std::string path = folder.File("chain" + std::to_string(++m_chains) + ".xcf");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when tarkon opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    Played Play(const std::string& stp, const std::string& boardFile, const nlohmann::json& faults = nullptr,
                int devices = 0)
    {
        Played p;
        nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/" + boardFile));
        // A positive count keeps that many devices from the start of the board, so it can match a
        // chain that was cut short; 0 keeps the whole board.
        if (devices > 0)
            board["devices"].erase(board["devices"].begin() + devices, board["devices"].end());
        // Faults are put into the board's JSON before it is parsed, so the simulated board is
        // built with them.
        if (!faults.is_null())
            board["faults"] = faults;
        std::string error;
        std::shared_ptr<sim::SimBoard> sim = sim::SimBoard::Parse(board.dump(), boardFile, error);
        EXPECT_TRUE(sim) << error;
        if (!sim)
            return p;
        // The board must be in place before the SIM cable is used. Each call parses a new one, so
        // nothing programmed by an earlier play remains.
        sim::SetCurrentBoard(sim);
        fnSetCable("SIM");
        p.before = nlohmann::json::parse(sim->DumpState());
        stapl::StaplProgram program;
        p.code = program.Load(shelltest::ReadText(stp));
        // A file the player cannot load returns its load error in code, with exitCode still at
        // -100.
        if (p.code != 0)
            return p;
        stapl::CableBackend cable;
        stapl::RecordingOutput out;
        stapl::StaplRun run(program, cable, out);
        stapl::RunRequest request;
        request.action = "PROGRAM";
        p.code = run.Init(request);
        // Go runs only after a successful Init; otherwise code keeps the Init error.
        if (p.code == 0)
            p.code = run.Go();
        p.exitCode = run.ExitCode();
        p.messages = out.messages;
        p.state = nlohmann::json::parse(sim->DumpState());
        return p;
    }

    static std::vector<std::string> Rows(const Played& p, int device)
    {
        // Devices count from 0 here, while the chain's texts count from 1: index 2 is the line
        // "Device3".
        return p.state["devices"][device]["fuseRows"].get<std::vector<std::string>>();
    }

    // Checks the text twice, by the suite's rule checker and by the player's own loader, and then
    // its CRC. The ASSERT leaves this helper alone, so the calling test goes on after a failure
    // here.
    static void ExpectConforming(const std::string& stp)
    {
        const std::string text = shelltest::ReadText(stp);
        for (const std::string& e : svptest::CheckStapl(text))
            ADD_FAILURE() << e;
        stapl::StaplProgram program;
        ASSERT_EQ(program.Load(text), 0) << "line " << program.ErrorLine();
        // Starting both at 0 would let them agree by chance if CheckCrc filled in neither, which
        // is why its result is checked as well.
        uint16_t expected = 0, actual = 0;
        EXPECT_EQ(program.CheckCrc(expected, actual), 0);
        EXPECT_EQ(expected, actual);
        // One CRC, and it ends the file.
        EXPECT_EQ(text.find("\nCRC "), text.rfind("\nCRC "));
        // Ten characters from the last line break: the break itself, "CRC ", four hex digits and
        // the semicolon. The file must end right there, without even a closing line break.
        EXPECT_EQ(text.size(), text.rfind("\nCRC ") + 10);
    }

    shelltest::TempFolder folder{"stapl"};
    int m_chains = 0;
};

TEST_F(ChainStapl, TheExampleChainProgramsU3AndAReadbackFaultFails)
{
    const std::string stp = folder.File("x.stp");
    std::string output;
    // Generation is asserted, not just expected: without a file the checks that follow would say
    // nothing useful.
    ASSERT_EQ(Generate(kSource + "/examples/chain.xcf", stp, output), 0) << output;
    EXPECT_NE(output.find("Build Sequential Chain STAPL File: Successful."), std::string::npos) << output;
    ExpectConforming(stp);
    const std::string text = shelltest::ReadText(stp);
    EXPECT_NE(text.find("' File name: " + stp + "\r\n"), std::string::npos); // not the temporary name
    EXPECT_NE(text.find("' Device3 sf256:Erase,Program,Verify\r\n"), std::string::npos);
    EXPECT_NE(text.find("NOTE \"IDCODE\" \"3C7E2EFB\";"), std::string::npos);
    // Only the file itself is left beside the console text, log and settings.
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_TRUE(e.path().filename() == "x.stp" || e.path().filename() == "gen.out" || e.path().filename() == "Tarkon.log" ||
                    e.path().filename() == "config")
            << e.path();

    const Played good = Play(stp, "default.json");
    ASSERT_EQ(good.code, 0) << good.messages;
    EXPECT_EQ(good.exitCode, 0) << good.messages;
    // Index 2 is U3, the device that the chain file programs; its fuse rows must equal those of
    // the JEDEC file.
    EXPECT_EQ(Rows(good, 2), programtest::RowsOfJedec(kSource + "/examples/u3.jed"));

    const Played bad = Play(stp, "default.json", {{"readbackFault", "U3"}});
    // A failure may show in either result: the interpreter's code if it is not 0, otherwise the
    // program's exit code. One of them has to be nonzero.
    EXPECT_NE(bad.code == 0 ? bad.exitCode : bad.code, 0) << bad.messages;
}

// The device's USERCODE setting goes into the data the file verifies only in
// its "0x" form, through a copy of the JEDEC file that is not left behind.
TEST_F(ChainStapl, AUsercodeSettingIsVerifiedOnlyInItsHexForm)
{
    const struct {
        const char* usercode;
        bool passes;
    } cases[] = {{"0xFFFFFFFF", true}, {"0x12345678", false}};
    // Both files must be generated without error; the difference shows only when they are played,
    // where 0xFFFFFFFF matches the board and 0x12345678 does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usercode);
        // The second edit searches for the closing tags up to the end of the chain, which pins it
        // to the last device; the shorter text alone could match an earlier one.
        const std::string chain =
            Chain("chain.xcf", {{"<Operation>Erase,Program,Verify</Operation>", "<Operation>Verify USERCODE</Operation>"},
                                {"<SVFProcessor>SVF Processor</SVFProcessor>\n\t\t\t</Option>\n\t\t</Device>\n\t</Chain>",
                                 std::string("<SVFProcessor>SVF Processor</SVFProcessor><Usercode>") + c.usercode +
                                     "</Usercode>\n\t\t\t</Option>\n\t\t</Device>\n\t</Chain>"}});
        const std::string stp = folder.File(std::string(c.passes ? "pass" : "fail") + ".stp");
        std::string output;
        ASSERT_EQ(Generate(chain, stp, output), 0) << output;
        // The working copy of the JEDEC file must be gone once tarkon has ended.
        EXPECT_FALSE(std::filesystem::exists(folder.File("tmp0.jed")));
        const Played p = Play(stp, "default.json");
        // A wrong USERCODE is a verdict of the program, not an interpreter error, so code is 0 in
        // both cases and only exitCode differs.
        ASSERT_EQ(p.code == 0, true) << p.messages;
        EXPECT_EQ(p.exitCode == 0, c.passes) << p.messages;
    }
}

TEST_F(ChainStapl, BypassedDevicesGetNoSectionAndTheCrcStillEndsTheFile)
{
    // Eight SF-256 parts: the second in bypass, the fifth and the last with
    // operations a STAPL file cannot carry.
    const std::string chain = Chain("turbo.xcf", {{"<Program>TURBO</Program>", "<Program>SEQUENTIAL</Program>"}});
    std::string text = shelltest::ReadText(chain);
    std::vector<std::size_t> ops;
    for (std::size_t at = text.find("<Operation>"); at != std::string::npos; at = text.find("<Operation>", at + 1))
        ops.push_back(at);
    // The replacements below rely on eight operations, at indices 0 to 7.
    ASSERT_EQ(ops.size(), 8u);
    const std::string epv = "<Operation>Erase,Program,Verify</Operation>";
    // Listed from the last device to the first on purpose. The new texts differ in length from the
    // old one, so replacing at index 1 first would shift the offsets stored for 4 and 7.
    const std::pair<int, const char*> changes[] = {
        {7, "<Operation>Calculate Checksum</Operation>"},
        {4, "<Operation>Process SVF</Operation>"},
        {1, "<Operation>Bypass</Operation>"},
    };
    for (const auto& [index, op] : changes)
        text.replace(ops[static_cast<std::size_t>(index)], epv.size(), op);
    // Written over the chain file made above, so the path is unchanged.
    std::ofstream(chain, std::ios::binary) << text;

    const std::string stp = folder.File("eight.stp");
    std::string output;
    ASSERT_EQ(Generate(chain, stp, output), 0) << output;
    EXPECT_NE(output.find("Operation is not supported in STAPL mode."), std::string::npos) << output;
    ExpectConforming(stp);
    const std::string file = shelltest::ReadText(stp);
    // Eight devices less three leave five sections, numbered 0 to 4 without gaps. The number
    // counts sections, not places in the chain: the third device is DO_PROGRAM_1.
    EXPECT_NE(file.find("DO_PROGRAM_0, DO_PROGRAM_1, DO_PROGRAM_2, DO_PROGRAM_3, DO_PROGRAM_4;"), std::string::npos);
    EXPECT_EQ(file.find("DO_PROGRAM_5"), std::string::npos);
    // Every device keeps its NOTE group, and the list shows what was asked.
    EXPECT_NE(file.find("NOTE \"TARGET\" \"8\";"), std::string::npos);
    EXPECT_NE(file.find("' Device8 sf256:Calculate Checksum\r\n"), std::string::npos);

    const Played p = Play(stp, "fuse_chain8.json");
    ASSERT_EQ(p.code, 0) << p.messages;
    EXPECT_EQ(p.exitCode, 0) << p.messages;
    const std::vector<std::string> programmed = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
    for (int d = 0; d < 8; ++d) {
        SCOPED_TRACE(d);
        // Indices 1, 4 and 7 are the second, fifth and eighth devices, the ones changed above.
        if (d == 1 || d == 4 || d == 7)
        {
            EXPECT_EQ(Rows(p, d), p.before["devices"][d]["fuseRows"].get<std::vector<std::string>>());
            // Equal rows alone would not show an erase of a device that was blank to begin with,
            // so the erase count is checked too.
            EXPECT_EQ(p.state["devices"][d]["counters"]["erases"], 0);
        }
        else
            EXPECT_EQ(Rows(p, d), programmed);
    }
}

TEST_F(ChainStapl, RefusalsWriteNoFile)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> edits;
        const char* shown;
    };
    const Case cases[] = {
        // A boundary-scan part has no STAPL form of its own.
        {{{"<Operation>Bypass</Operation>", "<Operation>Verify ID</Operation>"}}, "is not supported in this version."},
        // A part the database lacks.
        {{{"<Name>sf256</Name>", "<Name>nosuchpart</Name>"}}, "nosuchpart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string chain = Chain("chain.xcf", c.edits);
        const std::string stp = folder.File("refused.stp");
        std::string output;
        // Both refusals give the same exit code, so the console text is what tells them apart.
        EXPECT_EQ(Generate(chain, stp, output), -21) << output;
        EXPECT_NE(output.find(c.shown), std::string::npos) << output;
        // A refused chain must leave nothing under the output name, not even a partial file.
        EXPECT_FALSE(std::filesystem::exists(stp));
    }
}

TEST_F(ChainStapl, TheTurboExampleProgramsEveryDeviceInOneProgram)
{
    const std::string stp = folder.File("turbo.stp");
    std::string output;
    // An empty edit list still goes through Chain, which is needed for the full path of the data
    // file.
    ASSERT_EQ(Generate(Chain("turbo.xcf", {}), stp, output), 0) << output;
    EXPECT_NE(output.find("Build Turbo STAPL File: Successful."), std::string::npos) << output;
    ExpectConforming(stp);
    const std::string text = shelltest::ReadText(stp);
    // One procedure drives all eight devices; every one has its notes.
    EXPECT_EQ(text.find("PROCEDURE "), text.rfind("PROCEDURE DO_"));
    EXPECT_NE(text.find("' Device8 sf256:Erase,Program,Verify\r\nNOTE \"MAX_FREQ\""), std::string::npos);
    EXPECT_NE(text.find("NOTE \"TARGET\" \"8\";\r\nNOTE \"DEVICE\" \"sf256\";\r\nNOTE \"IDCODE\" \"3C7E2EFB\";"),
              std::string::npos);

    const Played p = Play(stp, "fuse_chain8.json");
    ASSERT_EQ(p.code, 0) << p.messages;
    EXPECT_EQ(p.exitCode, 0) << p.messages;
    const std::vector<std::string> programmed = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(Rows(p, d), programmed) << d;
        EXPECT_EQ(p.state["devices"][d]["counters"]["programsLost"], 0) << d;
    }
    // A fault in one device of the eight must fail the shared program, although the other seven
    // read back correctly.
    const Played bad = Play(stp, "fuse_chain8.json", {{"readbackFault", "F5"}});
    EXPECT_NE(bad.code == 0 ? bad.exitCode : bad.code, 0) << bad.messages;
}

TEST_F(ChainStapl, AOneDeviceChainGetsTheSingleDeviceForm)
{
    // The eight-device chain cut to its first device.
    std::string text = shelltest::ReadText(Chain("turbo.xcf", {{"<Program>TURBO</Program>", "<Program>SEQUENTIAL</Program>"}}));
    // The second search starts one character past the first match, so it finds the next device;
    // everything from there to the end of the chain is cut.
    const std::size_t second = text.find("<Device>", text.find("<Device>") + 1);
    text.erase(second, text.find("</Chain>") - second);
    const std::string chain = folder.File("one.xcf");
    std::ofstream(chain, std::ios::binary) << text;

    const std::string stp = folder.File("one.stp");
    std::string output;
    ASSERT_EQ(Generate(chain, stp, output), 0) << output;
    EXPECT_NE(output.find("Build Single STAPL File: Successful."), std::string::npos) << output;
    ExpectConforming(stp);
    const std::string file = shelltest::ReadText(stp);
    EXPECT_NE(file.find("ACTION PROGRAM \"Erase,Program,Verify\" ="), std::string::npos);
    // With a single device no note may speak of a second target.
    EXPECT_EQ(file.find("NOTE \"TARGET\" \"2\";"), std::string::npos);

    // The last argument cuts the eight-device board to one, so the board is as long as the chain.
    const Played p = Play(stp, "fuse_chain8.json", nullptr, 1);
    ASSERT_EQ(p.code, 0) << p.messages;
    EXPECT_EQ(p.exitCode, 0) << p.messages;
    EXPECT_EQ(Rows(p, 0), programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
}

// A file of one device names its part number (with the operation and the
// data file when it holds that operation alone), notes the device's checksum
// (eight digits as a CRC, the mark "XXXX" when it has none) and stands as
// its own program, target 1.
TEST_F(ChainStapl, TheSingleDeviceHeaderNamesThePartAndItsChecksum)
{
    struct Case {
        const char* checksum; // the device's text; none when empty
        const char* note;
    };
    // Three forms: no checksum at all, four digits noted as CHECKSUM, and eight digits noted as
    // CRC. The 0x prefix is dropped and the leading zero of 0A1B2C3D is kept.
    for (const Case& c : {Case{"", "NOTE \"CHECKSUM\" \"XXXX\";"}, Case{"0x1276", "NOTE \"CHECKSUM\" \"1276\";"},
                          Case{"0x0A1B2C3D", "NOTE \"CRC\" \"0A1B2C3D\";"}}) {
        SCOPED_TRACE(c.checksum);
        // The element goes in just before the first operation, so it lands in the first device,
        // the one left after the cut.
        const std::string own = *c.checksum ? std::string("<JedecChecksum>") + c.checksum + "</JedecChecksum>" : "";
        std::string text = shelltest::ReadText(
            Chain("turbo.xcf", {{"<Program>TURBO</Program>", "<Program>SEQUENTIAL</Program>"},
                                {"<Operation>Erase,Program,Verify</Operation>", own + "<Operation>Erase,Program,Verify</Operation>"}}));
        const std::size_t second = text.find("<Device>", text.find("<Device>") + 1);
        text.erase(second, text.find("</Chain>") - second);
        const std::string chain = folder.File("one.xcf");
        std::ofstream(chain, std::ios::binary) << text;
        // The counter has moved on with each call of Chain, so every round gets its own output
        // file, while one.xcf is written anew.
        const std::string stp = folder.File("one" + std::to_string(m_chains) + ".stp");
        std::string output;
        ASSERT_EQ(Generate(chain, stp, output), 0) << output;
        ExpectConforming(stp);
        std::string file = shelltest::ReadText(stp);
        // Carriage returns are removed so that the searches below can use plain line breaks. The
        // search resumes at the same position because the next character has moved into it. The
        // conformity check has already read the file as written.
        for (std::size_t at = file.find('\r'); at != std::string::npos; at = file.find('\r', at))
            file.erase(at, 1);
        const std::size_t notes = file.find("\n\nNOTE \"DEVICE\" \"SF256-SIM8\";\nNOTE \"DATE\" ");
        ASSERT_NE(notes, std::string::npos) << file.substr(0, 1500);
        // The command line never sets a build mode: the device's own
        // operation alone, which the device line names with the data file.
        EXPECT_NE(file.find("\n' Device: SF256-SIM8 Erase,Program,Verify " + kSource + "/examples/u3.jed\n"),
                  std::string::npos)
            << file.substr(0, 400);
        // Cut from the first note up to the first action, so a match further down the file cannot
        // satisfy the checks on the header.
        const std::string block = file.substr(notes, file.find("\nACTION ") - notes);
        const std::string creator = "NOTE \"CREATOR\" \"Tarkon System Version 18.0.2\";\n";
        EXPECT_NE(block.find(creator + c.note + "\nNOTE \"STAPL_VERSION\" \"JESD00-A\";\n"), std::string::npos) << block;
        EXPECT_NE(block.find("NOTE \"MAX_FREQ\" \"25000000\"; '25MHz\nNOTE \"TARGET\" \"1\";\n"), std::string::npos)
            << block;
    }
}

TEST_F(ChainStapl, ATurboDeviceItsProgramCannotCarryStaysInBypassUnderItsOwnName)
{
    // The third part asked for a checksum: one stream cannot carry it.
    std::string text = shelltest::ReadText(Chain("turbo.xcf", {}));
    std::size_t at = 0;
    // Each pass starts one character past the last match, so after three passes the position is
    // that of the third device's operation.
    for (int i = 0; i < 3; ++i)
        at = text.find("<Operation>Erase,Program,Verify</Operation>", at + 1);
    // 43 is the length of the replaced element: 11 for the opening tag, 20 for the operation and
    // 12 for the closing tag.
    text.replace(at, 43, "<Operation>Calculate Checksum</Operation>");
    const std::string chain = folder.File("checksum.xcf");
    std::ofstream(chain, std::ios::binary) << text;

    const std::string stp = folder.File("turbo3.stp");
    std::string output;
    ASSERT_EQ(Generate(chain, stp, output), 0) << output;
    // The unsupported operation is a warning here, not a refusal: the file is still written, with
    // that device left out of the programming.
    EXPECT_NE(output.find("Operation is not supported in STAPL Turbo mode."), std::string::npos) << output;
    ExpectConforming(stp);
    EXPECT_NE(shelltest::ReadText(stp).find("' Device3 sf256:Calculate Checksum\r\n"), std::string::npos);

    const Played p = Play(stp, "fuse_chain8.json");
    ASSERT_EQ(p.code, 0) << p.messages;
    EXPECT_EQ(p.exitCode, 0) << p.messages;
    const std::vector<std::string> programmed = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
    for (int d = 0; d < 8; ++d) {
        SCOPED_TRACE(d);
        // Index 2 is the third device. It must be untouched, while its neighbours on both sides
        // are programmed through the same stream.
        if (d == 2) {
            EXPECT_EQ(Rows(p, d), p.before["devices"][d]["fuseRows"].get<std::vector<std::string>>());
            EXPECT_EQ(p.state["devices"][d]["counters"]["erases"], 0);
        } else {
            EXPECT_EQ(Rows(p, d), programmed);
        }
    }
}

// The turbo example cut to three devices, the second one the flash-array
// part running the given operation, the others the given one.
std::string FlashChainText(std::string text, const std::string& flashOp, const std::string& othersOp)
{
    std::vector<std::size_t> devices;
    for (std::size_t at = text.find("<Device>"); at != std::string::npos; at = text.find("<Device>", at + 1))
        devices.push_back(at);
    // Needs at least four devices in the text, since the cut starts at the fourth. It lies behind
    // the second device, so the offset in devices[1] stays valid.
    text.erase(devices[3], text.find("</Chain>") - devices[3]);
    const std::size_t second = devices[1];
    const std::size_t end = text.find("</Device>", second);
    // The second device is edited in a copy of its own, because each edit takes the first match
    // and in the whole text that would be the first device.
    std::string x2 = text.substr(second, end - second);
    const std::pair<std::string, std::string> edits[] = {
        {"<Family>SimFuse</Family>", "<Family>SimFuseX</Family>"},
        {"<Name>sf256</Name>", "<Name>sx256</Name>"},
        {"<IDCode>0x3C7E2EFB</IDCode>", "<IDCode>0x3C7E4EFB</IDCode>"},
        {"<PON>SF256-SIM8</PON>", "<PON>SX256-SIM8</PON>"},
        {"<Operation>Erase,Program,Verify</Operation>", "<Operation>" + flashOp + "</Operation>"},
    };
    // The result of find is not checked: every searched text has to be in the example's device, or
    // replace throws.
    for (const auto& [from, to] : edits)
        x2.replace(x2.find(from), from.size(), to);
    // Put back before the other operations are changed. The flash operation does not match the
    // search below, because its opening tag is followed by FLASH, so it is kept.
    text.replace(second, end - second, x2);
    const std::string epv = "<Operation>Erase,Program,Verify</Operation>";
    // The search goes on one character after each match, so the loop ends even when othersOp is
    // the same operation and the text does not change.
    for (std::size_t at = text.find(epv); at != std::string::npos; at = text.find(epv, at + 1))
        text.replace(at, epv.size(), "<Operation>" + othersOp + "</Operation>");
    return text;
}

TEST_F(ChainStapl, AFlashOperationAddsTheFlashPhaseAndTheChainEndsAsSequentialProgrammingLeavesIt)
{
    const std::string chain = folder.File("flash.xcf");
    std::ofstream(chain, std::ios::binary) << FlashChainText(shelltest::ReadText(Chain("turbo.xcf", {})),
                                                             "FLASH Erase,Program,Verify", "Erase,Program,Verify");
    const std::string stp = folder.File("flash.stp");
    std::string output;
    ASSERT_EQ(Generate(chain, stp, output), 0) << output;
    // One flash operation in a turbo chain is enough for this build, even though the other two
    // devices are programmed the plain way.
    EXPECT_NE(output.find("Build FLASH Turbo Chain STAPL File: Start"), std::string::npos) << output;
    ExpectConforming(stp);
    const std::string text = shelltest::ReadText(stp);
    // One header and one NOTE block for both phases.
    EXPECT_EQ(text.find("NOTE \"CREATOR\""), text.rfind("NOTE \"CREATOR\""));
    EXPECT_EQ(text.find("' Device2 sx256:FLASH Erase,Program,Verify\r\n"),
              text.rfind("' Device2 sx256:FLASH Erase,Program,Verify\r\n"));
    EXPECT_NE(text.find("' Device2 sx256:FLASH Erase,Program,Verify\r\n"), std::string::npos);

    // The same chain written device after device.
    std::string sequentialText = shelltest::ReadText(chain);
    // 24 is the length of the replaced element, 9 + 5 + 10 characters. Nothing else differs
    // between the two chains, so a difference in the result comes from the mode.
    sequentialText.replace(sequentialText.find("<Program>TURBO</Program>"), 24, "<Program>SEQUENTIAL</Program>");
    const std::string sequentialChain = folder.File("flash_seq.xcf");
    std::ofstream(sequentialChain, std::ios::binary) << sequentialText;
    const std::string sequential = folder.File("flash_seq.stp");
    ASSERT_EQ(Generate(sequentialChain, sequential, output), 0) << output;

    const Played turbo = Play(stp, "flash_chain3.json");
    ASSERT_EQ(turbo.code, 0) << turbo.messages;
    EXPECT_EQ(turbo.exitCode, 0) << turbo.messages;
    // The sequential file is played on a board of its own and serves as the reference for the
    // turbo result.
    const Played reference = Play(sequential, "flash_chain3.json");
    ASSERT_EQ(reference.code, 0) << reference.messages;
    const std::vector<std::string> programmed = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(Rows(turbo, d), programmed);
        EXPECT_EQ(Rows(turbo, d), Rows(reference, d));
        // Exactly one erase for each device: the file has two phases, and a device handled in both
        // would show a count of 2.
        EXPECT_EQ(turbo.state["devices"][d]["counters"]["erases"], 1);
    }
    // The flash part is checked in its own phase too.
    const Played bad = Play(stp, "flash_chain3.json", {{"readbackFault", "X2"}});
    EXPECT_NE(bad.code == 0 ? bad.exitCode : bad.code, 0) << bad.messages;
}

TEST_F(ChainStapl, AChainOfFlashWorkAloneIsOneFlashPhaseWithItsOwnHeader)
{
    const std::string chain = folder.File("flash_only.xcf");
    // With the others in bypass there is no plain turbo phase, so the flash phase has to bring the
    // header and the notes itself.
    std::ofstream(chain, std::ios::binary)
        << FlashChainText(shelltest::ReadText(Chain("turbo.xcf", {})), "FLASH Erase,Program,Verify", "Bypass");
    const std::string stp = folder.File("flash_only.stp");
    std::string output;
    ASSERT_EQ(Generate(chain, stp, output), 0) << output;
    ExpectConforming(stp);
    const std::string text = shelltest::ReadText(stp);
    EXPECT_NE(text.find("NOTE \"CREATOR\""), std::string::npos);
    EXPECT_NE(text.find("' Device2 sx256:FLASH Erase,Program,Verify\r\n"), std::string::npos);

    const Played p = Play(stp, "flash_chain3.json");
    ASSERT_EQ(p.code, 0) << p.messages;
    EXPECT_EQ(p.exitCode, 0) << p.messages;
    EXPECT_EQ(Rows(p, 1), programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
    // The first and third devices only pass data along: same rows as before and no erase.
    for (int d : {0, 2}) {
        EXPECT_EQ(Rows(p, d), p.before["devices"][d]["fuseRows"].get<std::vector<std::string>>()) << d;
        EXPECT_EQ(p.state["devices"][d]["counters"]["erases"], 0) << d;
    }
}

TEST_F(ChainStapl, SkippingVerifyDropsTheVerifyOfSequentialFilesButNotOfTurboFiles)
{
    const std::string turboChain = folder.File("flash.xcf");
    std::ofstream(turboChain, std::ios::binary) << FlashChainText(shelltest::ReadText(Chain("turbo.xcf", {})),
                                                                  "FLASH Erase,Program,Verify", "Erase,Program,Verify");
    std::string sequentialText = shelltest::ReadText(turboChain);
    sequentialText.replace(sequentialText.find("<Program>TURBO</Program>"), 24, "<Program>SEQUENTIAL</Program>");
    const std::string sequentialChain = folder.File("flash_seq.xcf");
    std::ofstream(sequentialChain, std::ios::binary) << sequentialText;
    const std::vector<std::string> programmed = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
    std::string output;

    const std::string skipped = folder.File("skipped.stp");
    // The same -verify OFF is given for both modes in this test; here, in a sequential file, it
    // takes effect.
    ASSERT_EQ(Generate(sequentialChain, skipped, output, {"-verify", "OFF"}), 0) << output;
    ExpectConforming(skipped);
    const std::string text = shelltest::ReadText(skipped);
    // None of the verify messages may be left in the text.
    EXPECT_EQ(text.find("Verify the"), std::string::npos);
    const Played fast = Play(skipped, "flash_chain3.json");
    ASSERT_EQ(fast.code, 0) << fast.messages;
    EXPECT_EQ(fast.exitCode, 0) << fast.messages;
    // Leaving out the verify must not change what is programmed.
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(Rows(fast, d), programmed) << d;
    // A read-back fault goes unseen without the verify.
    const Played unseen = Play(skipped, "flash_chain3.json", {{"readbackFault", "X2"}});
    EXPECT_EQ(unseen.code == 0 ? unseen.exitCode : unseen.code, 0) << unseen.messages;

    // The turbo file verifies all the same.
    const std::string turbo = folder.File("turbo_verified.stp");
    // The option is accepted for a turbo chain without an error, but it leaves the verify in the
    // file.
    ASSERT_EQ(Generate(turboChain, turbo, output, {"-verify", "OFF"}), 0) << output;
    ExpectConforming(turbo);
    // Played with a read-back fault because only a failing run shows that the verify is still
    // there.
    const Played checked = Play(turbo, "flash_chain3.json", {{"readbackFault", "F3"}});
    EXPECT_NE(checked.code == 0 ? checked.exitCode : checked.code, 0) << checked.messages;
}

} // namespace
