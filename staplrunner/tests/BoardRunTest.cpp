// STAPL programs run on the simulated board through the cable, and written
// as SVF that the SVF checks and OpenOCD play: the shared third-party file
// and the STAPL that the suite's own writer produces.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "algorithm/SvpPort.h"
#include "algorithm/tests/ProgramSequence.h"
#include "algorithm/tests/StaplCheck.h"
#include "algorithm/tests/SvfCheck.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "cable/CableLink.h"
#include "sim/SimSession.h"
#include "staplrunner/CableBackend.h"
#include "staplrunner/tests/ReferenceEntry.h"
#include "staplrunner/QorStapl.h"
#include "staplrunner/StaplRun.h"
#include "staplrunner/SvfBackend.h"

namespace {

// Binary mode hands the loader and its CRC check the bytes exactly as stored. A file that cannot
// be opened gives an empty string and no error, so a log may be read before it exists.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::filesystem::path kSharedDir = std::filesystem::path(TARKON_TESTDATA_DIR) / "stapl";

std::vector<std::filesystem::path> SharedFiles()
{
    // The error_code overload turns a missing directory into an empty list, where the plain
    // iterator would throw. Callers test for the empty list and skip.
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(kSharedDir, ec))
        if (e.is_regular_file())
            files.push_back(e.path());
    // Directory iteration has no defined order; sorting makes every run visit the files in the
    // same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

// A one-device board that answers as the device a file's NOTEs describe.
std::string BoardFor(const stapl::StaplProgram& program, const std::string& idcode)
{
    // The IDCODE comes as a parameter while the USERCODE is taken from the program, so a caller
    // can build a board that disagrees with the file's IDCODE note. Both are bare hexadecimal
    // digits and get their 0x here. Each opcode has as many digits as irLength, ten.
    nlohmann::json device = {
        {"name", "U1"},
        {"irLength", 10},
        {"idcode", "0x" + idcode},
        {"usercode", "0x" + program.Note("USERCODE")},
        {"instructions",
         {{{"name", "IDCODE"}, {"opcode", "0000000110"}, {"register", "IDCODE"}},
          {{"name", "USERCODE"}, {"opcode", "0000000111"}, {"register", "USERCODE"}},
          {{"name", "BYPASS"}, {"opcode", "1111111111"}, {"register", "BYPASS"}}}}};
    nlohmann::json board = {{"name", "STAPL file board"}, {"power", true}, {"devices", {device}}};
    return board.dump();
}

// Plays a program against the simulated board or turns it into SVF text, with a scratch directory
// for each test. The board and the cable choice are global to the process, not held by the
// backend: call UseBoard before RunOnCable. RunIntoSvf touches neither.
class StaplOnBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        svptest::ResetEngineSettings();
        // The process id and the test name keep test processes that run side by side out of each
        // other's files.
        m_dir = std::filesystem::temp_directory_path() /
                ("staplrunner_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        // With an error_code a failed removal is ignored instead of throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // Returns void because ASSERT_TRUE can only leave such a function. The fixture keeps its own
    // pointer to the board, so a test can dump the device state after the run has ended.
    void UseBoard(const std::string& json)
    {
        std::string error;
        board = sim::SimBoard::Parse(json, "test board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable("SIM");
    }
    struct Result {
        // The codes start at a value that no check here expects, so a field left unset cannot pass
        // for success.
        int code = -100;
        int exitCode = -100;
        int line = 0;
        std::string messages;
        std::string exports;
    };
    // `reference`: scans entered as the standard's reference player enters
    // them.
    Result RunOnCable(const stapl::StaplProgram& program, const std::string& action, bool reference = false)
    {
        // Two results are kept apart: code tells whether the interpreter got through the program,
        // exitCode what the program itself reported. A wrong IDCODE, for example, gives code 0
        // with exitCode 6, so check code first.
        Result r;
        stapl::CableBackend cable;
        // Wraps the cable backend by reference, so it is declared after it and destroyed before
        // it. It is built in both modes but used only when reference is set.
        stapltest::ReferenceEntryBackend entered(cable);
        stapl::RecordingOutput out;
        // The cast gives both arms of the conditional one base type. The result is still a
        // reference to the chosen backend, not a copy.
        stapl::StaplRun run(program, reference ? static_cast<stapl::TapBackend&>(entered) : cable, out);
        stapl::RunRequest request;
        request.action = action;
        r.code = run.Init(request);
        // Go runs only after Init has accepted the action. The error line and the messages are
        // collected either way, so a refused action can still be reported.
        if (r.code == 0)
            r.code = run.Go();
        r.exitCode = run.ExitCode();
        r.line = run.ErrorLine();
        r.messages = out.messages;
        r.exports = out.exports;
        return r;
    }
    // code: the interpreter's result, else the program's exit code.
    std::string RunIntoSvf(const stapl::StaplProgram& program, const std::string& action, int& code)
    {
        stapl::SvfBackend svf;
        stapl::RecordingOutput out;
        stapl::StaplRun run(program, svf, out);
        stapl::RunRequest request;
        request.action = action;
        code = run.Init(request);
        if (code == 0)
            code = run.Go();
        if (code == 0)
            code = run.ExitCode();
        // The text is returned whatever the code is, because a run that ends with a nonzero exit
        // code has still written scans worth playing.
        return svf.Text();
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    std::string WriteFile(const char* name, const std::string& text) const
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed on.
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    // Dumps and parses the board anew on each call, so it shows the state at that moment. The
    // index counts from 0: Device(2) is U3 of the default board.
    nlohmann::json Device(size_t i) const { return nlohmann::json::parse(board->DumpState())["devices"][i]; }

    std::shared_ptr<sim::SimBoard> board;
    std::filesystem::path m_dir;
};

TEST_F(StaplOnBoard, SharedFilesCheckAndListTheirActions)
{
    const auto files = SharedFiles();
    if (files.empty())
        GTEST_SKIP() << "no STAPL files in " << kSharedDir;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        stapl::StaplProgram program;
        ASSERT_EQ(program.Load(ReadText(path)), 0) << "line " << program.ErrorLine();
        // CheckCrc fills in both values: the CRC the file states and the one computed from its
        // text. Comparing them here prints both when they differ.
        uint16_t expected = 0, actual = 0;
        EXPECT_EQ(program.CheckCrc(expected, actual), 0);
        EXPECT_EQ(expected, actual);
        std::vector<std::string> names;
        for (const auto& a : program.Actions())
            names.push_back(a.name);
        EXPECT_FALSE(names.empty());
        // Exact values are pinned for this one file only. Any other file in the directory has to
        // agree with its own CRC and name at least one action.
        if (path.filename() == "aero-rtf-recovery.jam") {
            EXPECT_EQ(expected, 0xF2C1);
            EXPECT_EQ(names, (std::vector<std::string>{"PROGRAM", "BLANKCHECK", "VERIFY", "ERASE", "READ_USERCODE",
                                                       "CHECK_IDCODE"}));
        }
    }
}

TEST_F(StaplOnBoard, SharedFilesReadTheDeviceTheyDescribe)
{
    const auto files = SharedFiles();
    if (files.empty())
        GTEST_SKIP() << "no STAPL files in " << kSharedDir;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        stapl::StaplProgram program;
        ASSERT_EQ(program.Load(ReadText(path)), 0);
        const std::string idcode = program.Note("IDCODE");
        // BoardFor needs both notes to describe a device, so a file without one of them is passed
        // over, not failed.
        if (idcode.empty() || program.Note("USERCODE").empty())
            continue;
        UseBoard(BoardFor(program, idcode));
        // Taken after the board is set up and before the first scan, for the comparison at the end
        // of the loop.
        const std::string before = board->DumpState();

        const Result id = RunOnCable(program, "CHECK_IDCODE");
        EXPECT_EQ(id.code, 0) << stapl::ErrorText(id.code) << " at line " << id.line << "\n" << id.messages;
        EXPECT_EQ(id.exitCode, 0) << id.messages;

        const Result user = RunOnCable(program, "READ_USERCODE");
        EXPECT_EQ(user.code, 0) << stapl::ErrorText(user.code);
        EXPECT_EQ(user.exitCode, 0) << user.messages;
        // The note is unsigned hexadecimal, but a STAPL integer is signed with 32 bits, so the
        // expected export goes through int32_t: a note of FFFFFFFF would be exported as
        // USERCODE=-1. The newline in the search text keeps a value from matching the start of a
        // longer one.
        const uint32_t usercode = static_cast<uint32_t>(std::stoul(program.Note("USERCODE"), nullptr, 16));
        EXPECT_NE(user.exports.find("USERCODE=" + std::to_string(static_cast<int32_t>(usercode)) + "\n"),
                  std::string::npos)
            << user.exports;
        // Reading leaves the device as it was.
        svftest::ExpectSameDevices(nlohmann::json::parse(before), nlohmann::json::parse(board->DumpState()));
    }
}

TEST_F(StaplOnBoard, AWrongIdcodeIsAnUnrecognizedDevice)
{
    const auto files = SharedFiles();
    const auto it = std::find_if(files.begin(), files.end(),
                                 [](const auto& p) { return p.filename() == "aero-rtf-recovery.jam"; });
    if (it == files.end())
        GTEST_SKIP() << "aero-rtf-recovery.jam is not in " << kSharedDir;
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(ReadText(*it)), 0);
    // The board gets an IDCODE other than the one the file checks for. The interpreter still
    // finishes with code 0, since the mismatch is the program's own finding and comes back as exit
    // code 6.
    UseBoard(BoardFor(program, "0AAAA0DD"));
    const Result id = RunOnCable(program, "CHECK_IDCODE");
    EXPECT_EQ(id.code, 0) << stapl::ErrorText(id.code) << " at line " << id.line;
    EXPECT_EQ(id.exitCode, 6);
    EXPECT_STREQ(stapl::ExitText(id.exitCode, program.Jam1()), "Unrecognized device");
}

// Two scans that end in Pause-DR are one scan: the second goes on shifting
// the register the first left, as the suite's earlier STAPL files split a
// long scan. The standard's reference player captures the register again,
// which is why the suite now writes a long scan as one statement.
TEST_F(StaplOnBoard, AScanFromItsPauseGoesOnShiftingTheSameRegister)
{
    nlohmann::json device = {{"name", "U1"},
                             {"irLength", 10},
                             {"idcode", "0x12345679"},
                             {"instructions",
                              {{{"name", "IDCODE"}, {"opcode", "0000000110"}, {"register", "IDCODE"}},
                               {{"name", "BYPASS"}, {"opcode", "1111111111"}, {"register", "BYPASS"}}}}};
    UseBoard(nlohmann::json{{"name", "pause board"}, {"power", true}, {"devices", {device}}}.dump());
    stapl::StaplProgram program;
    // DRSTOP DRPAUSE makes both DRSCANs end in Pause-DR, so no Update-DR or new Capture-DR lies
    // between them. The captures run [15..0], which puts the first bit shifted out at index 0 and
    // lets INT give the number directly.
    ASSERT_EQ(program.Load("ACTION READ = P;\nPROCEDURE P;\nBOOLEAN LOW[16];\nBOOLEAN HIGH[16];\n"
                           "IRSCAN 10, #0000000110;\nDRSTOP DRPAUSE;\n"
                           "DRSCAN 16, $0000, CAPTURE LOW[15..0];\nDRSCAN 16, $0000, CAPTURE HIGH[15..0];\n"
                           "DRSTOP IDLE;\nSTATE IDLE;\nEXPORT \"LOW\", INT(LOW[15..0]);\n"
                           "EXPORT \"HIGH\", INT(HIGH[15..0]);\nENDPROC;\n"),
              0);
    const Result r = RunOnCable(program, "READ");
    ASSERT_EQ(r.code, 0) << stapl::ErrorText(r.code) << " at line " << r.line;
    // The register shifts out its lowest bit first. Of 0x12345679 the first 16 bits are 0x5679 and
    // the next 16, still waiting in the register, are 0x1234.
    EXPECT_EQ(r.exports, "LOW=" + std::to_string(0x5679) + "\nHIGH=" + std::to_string(0x1234) + "\n");
    // The same program with reference entry: the register is captured again before the second
    // scan, so HIGH reads the low half, 0x5679, once more.
    const Result reference = RunOnCable(program, "READ", true);
    ASSERT_EQ(reference.code, 0);
    EXPECT_EQ(reference.exports, "LOW=" + std::to_string(0x5679) + "\nHIGH=" + std::to_string(0x5679) + "\n");
    // Into SVF the same: the second SDR follows the first from Pause-DR.
    int code = -1;
    // Pause-DR is a stable state, so SvfBackend::Shift sets it as ENDDR and marks the scan as
    // finished there. The Move that follows is then swallowed without a STATE line.
    const std::string svf = RunIntoSvf(program, "READ", code);
    EXPECT_EQ(code, 0);
    const size_t first = svf.find("SDR 16");
    ASSERT_NE(first, std::string::npos) << svf;
    const size_t second = svf.find("SDR 16", first + 1);
    ASSERT_NE(second, std::string::npos) << svf;
    // The range runs from the first SDR up to the second. A STATE line inside it would take the
    // TAP out of the pause and break the long scan in two.
    EXPECT_EQ(svf.substr(first, second - first).find("STATE"), std::string::npos) << svf;
}

TEST_F(StaplOnBoard, SharedFileIntoSvfPlaysOnTheBoard)
{
    const auto files = SharedFiles();
    if (files.empty())
        GTEST_SKIP() << "no STAPL files in " << kSharedDir;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        stapl::StaplProgram program;
        ASSERT_EQ(program.Load(ReadText(path)), 0);
        const std::string idcode = program.Note("IDCODE");
        if (idcode.empty() || program.Note("USERCODE").empty())
            continue;
        // An SVF file cannot answer a capture: the IDCODE the program reads
        // back is zeros, so it takes its unrecognized-device path, whose
        // scans must play as well.
        int code = -1;
        const std::string svf = RunIntoSvf(program, "CHECK_IDCODE", code);
        // Exit code 6 is the expected outcome here, not a failure. Shift fills a capture that has
        // no expected bits with zeros, and zeros match no device.
        EXPECT_EQ(code, 6);
        // The board carries the IDCODE from the file's note, although the program took its
        // unrecognized-device path while the SVF was written.
        const std::string boardPath = WriteFile("board.json", BoardFor(program, idcode));
        svftest::CheckWrittenSvf(WriteFile("check_idcode.svf", svf), boardPath, Path("dump.json"));
    }
}

// The STAPL the execution interface writes for the programming sequence of
// the default board's U3.
std::string WriteU3Program(const std::string& path)
{
    SvpPort port;
    port.SetSTAPLFilename(path.c_str());
    // The checks in this helper are EXPECT, since ASSERT cannot leave a function that returns a
    // string. A failed step is recorded and the rest still runs.
    EXPECT_EQ(port.WriteSTAPL(1), 0);
    port.SetSTAPLChainFileItr(0);
    port.setSTAPLMaskValue("F");
    // The frame around the generated statements is written by hand: the procedure and its
    // variables go in before ProgramU3, the exits and ENDPROC after it. A variable or label that
    // the generated statements use has to be present in one of these two parts.
    std::string head = "NOTE \"CREATOR\" \"staplrunner tests\";\nACTION PROGRAM = MAIN;\nPROCEDURE MAIN;\n";
    for (const char* b : {"RESULT_0", "TRY_RESULT_0", "LOOP_RESULT_0", "LOOP_MAIN_RESULT_0"})
        head += "BOOLEAN " + std::string(b) + " = 1;\n";
    for (const char* i : {"LOOP_INDEX_0", "LOOP_MAX_0", "LOOP_COUNT_0", "LOOP_MAIN_INDEX_0", "LOOP_MAIN_MAX_0",
                          "TRY_INDEX_0", "REPEAT_INDEX_0"})
        head += "INTEGER " + std::string(i) + " = 0;\n";
    head += "INTEGER BRENVOK_LOOP = 0;\nBOOLEAN DIR_0[1];\nBOOLEAN IN_0[1];\n";
    EXPECT_EQ(port.WriteSTAPLData(head.c_str()), 0);
    EXPECT_EQ(svptest::ProgramU3(port), 0);
    // The labels turn a failure into an exit code: 11 for a failed verify, 8 for a loop that gave
    // up. Without a jump the program reaches EXIT 0 first.
    EXPECT_EQ(port.WriteSTAPLData("EXIT 0;\nFAIL_VERIFY_0:\nEXIT 11;\nFAIL_VERIFY_0_1:\nEXIT 11;\n"
                                  "LOOP_FAILURE_0:\nEXIT 8;\nLOOP_FAILURE_0_1:\nEXIT 8;\nENDPROC;\n"),
              0);
    // The CRC covers the text before it, so it is written last, after ENDPROC. The file is read
    // back only once WriteSTAPL(0) has ended the writing.
    EXPECT_EQ(port.WriteSTAPLCRC(), 0);
    EXPECT_EQ(port.WriteSTAPL(0), 0);
    return ReadText(path);
}

TEST_F(StaplOnBoard, WrittenProgramProgramsTheFuseDevice)
{
    const std::string text = WriteU3Program(Path("u3.stp"));
    // A second reader of the language, apart from the interpreter, looks at the text first. An
    // empty list means that it found nothing to object to.
    ASSERT_EQ(svptest::CheckStapl(text), std::vector<std::string>{}) << text;
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(text), 0) << "line " << program.ErrorLine();
    uint16_t expected = 0, actual = 0;
    EXPECT_EQ(program.CheckCrc(expected, actual), 0);

    UseBoard(sim::DefaultBoardText());
    const Result r = RunOnCable(program, "PROGRAM");
    ASSERT_EQ(r.code, 0) << stapl::ErrorText(r.code) << "\n" << r.messages;
    EXPECT_EQ(r.exitCode, 0) << r.messages;
    const nlohmann::json u3 = Device(2);
    // The fuse rows are compared with the data the sequence was meant to program. The secured flag
    // and the single erase show that the whole sequence ran, and ran once.
    EXPECT_EQ(u3["fuseRows"].get<std::vector<std::string>>(), svptest::FuseRows());
    EXPECT_EQ(u3["secured"], true) << u3.dump(1);
    EXPECT_EQ(u3["counters"]["erases"], 1);
}

TEST_F(StaplOnBoard, WrittenProgramIntoSvfLeavesTheSameDevice)
{
    const std::string text = WriteU3Program(Path("u3.stp"));
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(text), 0);
    int code = -1;
    const std::string svf = RunIntoSvf(program, "PROGRAM", code);
    // The program ends with 0 because a scan with expected bits gets those same bits back as its
    // capture. Whether the data is right shows only when the SVF is played.
    EXPECT_EQ(code, 0);
    const std::string boardPath = WriteFile("board.json", sim::DefaultBoardText());
    const nlohmann::json played = svftest::CheckWrittenSvf(WriteFile("u3.svf", svf), boardPath, Path("dump.json"));
    // A null result carries no device state, so the rows are compared only when there is a dump.
    if (!played.is_null()) {
        const auto rows = played["devices"][2]["fuseRows"].get<std::vector<std::string>>();
        EXPECT_EQ(rows, svptest::FuseRows());
    }
}

} // namespace

namespace {

// The shared file's device between two others: U1 (IR 6) next to TDI and
// U3 (IR 8) next to TDO, both in BYPASS around it.
std::string ChainBoardFor(const stapl::StaplProgram& program)
{
    nlohmann::json board = nlohmann::json::parse(BoardFor(program, program.Note("IDCODE")));
    // BYPASS is the all-ones instruction at any register length, so the opcode is built from the
    // length: six ones for U1, eight for U3.
    auto bypassDevice = [](const char* name, int ir) {
        return nlohmann::json{{"name", name},
                              {"irLength", ir},
                              {"instructions",
                               {{{"name", "BYPASS"}, {"opcode", std::string(static_cast<size_t>(ir), '1')},
                                 {"register", "BYPASS"}}}}};
    };
    // BoardFor names its device U1. It moves to the middle as U2, since the neighbour next to TDI
    // takes that name.
    board["devices"][0]["name"] = "U2";
    nlohmann::json devices = {bypassDevice("U1", 6), board["devices"][0], bypassDevice("U3", 8)};
    board["devices"] = devices;
    return board.dump();
}

// Goes through qorSTAPL, which takes a file name and the chain padding as plain arguments. Its
// result is the program's exit code, or kQorStaplError plus the interpreter's code when the run
// itself failed.
class QorStaplOnBoard : public StaplOnBoard {
protected:
    // The chain's padding as the engine packs it: U3 is the header, U1 the trailer.
    int Play(const std::string& file, const char* action, int svfMode = 0, const std::string& svf = "")
    {
        // Two bytes of ones cover the longer instruction padding, 8 bits, as well as the 6 bits of
        // the other side. In the data register each bypassed neighbour adds a single bit, taken
        // from the zero byte.
        const unsigned char ones[2] = {0xFF, 0xFF};
        const unsigned char zero[1] = {0x00};
        return qorSTAPL(file.c_str(), action, 6, ones, 1, zero, 8, ones, 1, zero, 1, 0, 10, svfMode, svf.c_str(),
                        Path("run.log").c_str(), "", 1, 1, 0, 0);
    }
    std::filesystem::path SharedFile()
    {
        const auto files = SharedFiles();
        const auto it = std::find_if(files.begin(), files.end(),
                                     [](const auto& p) { return p.filename() == "aero-rtf-recovery.jam"; });
        // An empty path stands for a missing file; callers skip on it.
        return it == files.end() ? std::filesystem::path() : *it;
    }
};

TEST_F(QorStaplOnBoard, PlaysAnActionInsideAChain)
{
    const auto file = SharedFile();
    if (file.empty())
        GTEST_SKIP() << "aero-rtf-recovery.jam is not in " << kSharedDir;
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(ReadText(file)), 0);
    UseBoard(ChainBoardFor(program));
    EXPECT_EQ(Play(file.string(), "CHECK_IDCODE"), 0) << ReadText(Path("run.log"));
    EXPECT_EQ(Play(file.string(), "READ_USERCODE"), 0) << ReadText(Path("run.log"));
    EXPECT_NE(ReadText(Path("run.log")).find("Export: key = \"USERCODE\""), std::string::npos);
    // An unknown action is an interpreter error, so it comes back above kQorStaplError and cannot
    // be taken for an exit code of the program.
    EXPECT_EQ(Play(file.string(), "NO_SUCH_ACTION"), kQorStaplError + stapl::kActionNotFound);
}

TEST_F(QorStaplOnBoard, ChainPaddingReachesTheSvfFile)
{
    const auto file = SharedFile();
    if (file.empty())
        GTEST_SKIP() << "aero-rtf-recovery.jam is not in " << kSharedDir;
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(ReadText(file)), 0);
    // Into SVF the IDCODE reads back as zeros: the program exits 6.
    EXPECT_EQ(Play(file.string(), "CHECK_IDCODE", 1, Path("chain.svf")), 6);
    // The SIR has 8 + 10 + 6 = 24 bits. Bits 0 to 7 are FF, the instruction 006 from bit 8 on adds
    // 0600, and six ones from bit 18 on add FC0000: together FC06FF, highest digit first.
    const std::string svf = ReadText(Path("chain.svf"));
    // U3's eight ones shifted first, the IDCODE instruction 006, U1's six ones.
    EXPECT_NE(svf.find("SIR 24 TDI (FC06FF)"), std::string::npos) << svf;
    svftest::CheckWrittenSvf(Path("chain.svf"), WriteFile("board.json", ChainBoardFor(program)), Path("dump.json"));
}

// A file that holds no statement (saved blank, or cut to its comments)
// is refused before the cable, never told as run.
TEST_F(QorStaplOnBoard, AFileWithoutAStatementStopsBeforeTheCable)
{
    UseBoard(sim::DefaultBoardText());
    for (const char* text : {"", "' a program still to come\r\n\r\n"}) {
        SCOPED_TRACE(text);
        // Without this the second pass could find the message that the first one left in the log.
        std::filesystem::remove(Path("run.log"));
        EXPECT_EQ(Play(WriteFile("blank.stp", text), "PROGRAM"), kQorStaplError + stapl::kUnexpectedEnd);
        EXPECT_NE(ReadText(Path("run.log")).find("Error on line 1: unexpected end of file"), std::string::npos)
            << ReadText(Path("run.log"));
    }
    // The board has not seen one clock edge. The search is on the dumped text, so it depends on
    // how the dump spaces its fields.
    EXPECT_NE(board->DumpState().find("\"risingEdges\": 0"), std::string::npos);
}

TEST_F(QorStaplOnBoard, AChangedFileStopsBeforeTheCable)
{
    const auto file = SharedFile();
    if (file.empty())
        GTEST_SKIP() << "aero-rtf-recovery.jam is not in " << kSharedDir;
    std::string text = ReadText(file);
    // Four letters replace four, so the length stays the same and only the CRC can tell the
    // difference. The note has to be in the file: replace throws when find gives npos.
    text.replace(text.find("NOTE \"DATE\""), 4, "note");
    UseBoard(sim::DefaultBoardText());
    EXPECT_EQ(Play(WriteFile("changed.jam", text), "CHECK_IDCODE"), kQorStaplError + stapl::kCrcMismatch);
    EXPECT_EQ(board->DumpState().find("\"risingEdges\": 0") != std::string::npos, true);
    EXPECT_EQ(Play(Path("missing.jam"), "CHECK_IDCODE"), kQorStaplError + stapl::kFileAccess);
}

// Another program cuts the file short while the run waits between two
// statements: the run ends with a file error of its own words instead of a
// bus error, and the cable is not driven on from a text that is gone.
TEST_F(QorStaplOnBoard, AFileCutShortBetweenStatementsEndsWithAFileError)
{
    UseBoard(sim::DefaultBoardText());
    // The printed word tells the other thread that the run has begun, and the wait of two seconds
    // gives it time to cut the file.
    std::string text = "ACTION A = P;\nPROCEDURE P;\nINTEGER I = 0;\nPRINT \"waiting\";\nWAIT 2000000 USEC;\n";
    // Over 3 MiB of statements, 11 bytes each, keep most of the text unread when the cut comes.
    while (text.size() < (3u << 20))
        text += "I = I + 1;\n";
    text += "ENDPROC;\n";
    const std::string file = WriteFile("cut.stp", text);
    // Polls the log for at most 600 times 10 ms, six seconds, and then cuts the file in any case,
    // so the thread always comes to an end. The 100 bytes left hold the 78 bytes up to the WAIT
    // line and two of the additions.
    std::thread cut([&] {
        for (int i = 0; i < 600 && ReadText(Path("run.log")).find("waiting") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::filesystem::resize_file(file, 100);
    });
    const int rc = Play(file, "A");
    // Joined before the checks, so the thread is finished with the file and the log before the
    // directory is removed.
    cut.join();
    EXPECT_EQ(rc, kQorStaplError + stapl::kFileAccess);
    EXPECT_NE(ReadText(Path("run.log")).find("file access error: the STAPL file " + file + " was cut short"),
              std::string::npos)
        << ReadText(Path("run.log"));
}

} // namespace
