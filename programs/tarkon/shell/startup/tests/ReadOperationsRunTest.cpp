// U3's read operations as a user runs them on the simulated board, one
// tarkon run each: the displays show what the algorithm read, an operation
// the algorithm lacks is named, and a saved read-back names itself.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/tests/InUseKinds.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/tests/TestSupport.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimSession.h"

namespace {

const std::string kExampleJedec = programtest::kSource + "/examples/u3.jed";

struct Ran {
    bool ended = false;
    int code = 1000;
    std::string output;
};

// The example chain with U3's operation and data file replaced, run on the
// board file given (empty: the default board).
Ran RunU3(const shelltest::TempFolder& folder, const std::string& operation, const std::string& dataFile,
          const std::string& boardFile = "", const std::string& u3Option = "")
{
    static int runs = 0;
    const std::string tag = "run" + std::to_string(++runs);
    std::string text = shelltest::ReadText(programtest::kSource + "/examples/chain.xcf");
    const auto replace = [&text](const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
    };
    replace("<File>u3.jed</File>", "<File>" + dataFile + "</File>");
    replace("<Operation>Erase,Program,Verify</Operation>", "<Operation>" + operation + "</Operation>");
    text.insert(text.rfind("</Option>"), u3Option);
    const std::string chain = folder.File(tag + ".xcf");
    shelltest::WriteText(chain, text);
    std::vector<std::string> env;
    if (!boardFile.empty())
        env.push_back("TARKON_SIM_BOARD=" + boardFile);
    const programtest::Started started =
        programtest::StartTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"}, tag, env);
    const programtest::Ended end = programtest::Wait(started);
    return {end.ended, end.code, shelltest::ReadText(started.outPath)};
}

TEST(ReadOperationsRun, DisplayIdAndTheDoneBitShowWhatU3Read)
{
    shelltest::TempFolder folder("displays");
    // A status register whose third bit, DONE, is set.
    nlohmann::json board = nlohmann::json::parse(sim::DefaultBoardText());
    board["devices"][2]["status"]["idle"] = "0x04";
    const std::string doneBoard = folder.File("done.json");
    std::ofstream(doneBoard) << board.dump();
    struct Case {
        const char* operation;
        std::string board;
        const char* shown;
    } const cases[] = {
        {"Display ID", "", "\r\n\t0x3C7E2EFB\r\n"},
        {"Read DONE Bit", "", "\r\n\t0x00\r\n"},
        {"Read DONE Bit", doneBoard, "\r\n\t0x01\r\n"},
    };
    for (const Case& c : cases) {
        const Ran run = RunU3(folder, c.operation, kExampleJedec, c.board);
        ASSERT_TRUE(run.ended) << c.operation;
        EXPECT_EQ(run.code, 0) << c.operation << "\n" << run.output;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << c.operation << "\n" << run.output;
        EXPECT_EQ(run.output.find("File not Found"), std::string::npos) << c.operation << "\n" << run.output;
        EXPECT_NE(run.output.find("Operation: Successful."), std::string::npos) << c.operation << "\n" << run.output;
    }
}

// An erased SF-256: the JEDEC file of 256 fuses all 1, as the board holds them.
std::string ErasedJedec(const shelltest::TempFolder& folder)
{
    std::string text = "\x02" "Erased\r\nDEVICE NAME: SF-256\r\n*\r\nQF256*\r\nQP8*\r\nF0*\r\nG0*\r\nL00000\r\n";
    for (int row = 0; row < 8; ++row)
        text += std::string(32, '1') + (row == 7 ? "*\r\n" : "\r\n");
    text += "C1FE0*\r\n\x03"; // 32 bytes of 0xFF
    unsigned transmission = 0;
    for (const char c : text)
        transmission += static_cast<unsigned char>(c);
    char sum[8];
    std::snprintf(sum, sizeof sum, "%04X\r\n", transmission & 0xFFFF);
    const std::string path = folder.File("erased.jed");
    shelltest::WriteText(path, text + sum);
    return path;
}

// A Verify Only that passes verifies U3's USERCODE afterwards: the one the
// data gives (the option's, put in) against the board's; a different one is
// a warning, and the device still passes.
TEST(ReadOperationsRun, AVerifyOnlyChecksTheUsercodeAndOnlyWarns)
{
    shelltest::TempFolder folder("usercode");
    const std::string erased = ErasedJedec(folder);
    ASSERT_EQ(jedtest::CheckJesd3(shelltest::ReadText(erased)).error, "");
    const std::string warning = "\r\nWarning: USERCODE failed verification. (see log file for more details)\r\n";
    const Ran same = RunU3(folder, "Verify Only", erased);
    ASSERT_TRUE(same.ended);
    EXPECT_EQ(same.code, 0) << same.output;
    EXPECT_EQ(same.output.find("not in the algorithm's operation list"), std::string::npos) << same.output;
    EXPECT_EQ(same.output.find(warning), std::string::npos) << same.output;

    const Ran other = RunU3(folder, "Verify Only", erased, "", "<Usercode>0x12345678</Usercode>");
    ASSERT_TRUE(other.ended);
    EXPECT_EQ(other.code, 0) << other.output;
    EXPECT_NE(other.output.find("Device3 sf256: Verify Only\r\n"), std::string::npos) << other.output;
    EXPECT_NE(other.output.find(warning), std::string::npos) << other.output;
    EXPECT_NE(other.output.find("Operation: Successful."), std::string::npos) << other.output;
}

// The sums of U3 as the erased board holds it (256 fuses of 1), read back
// and shown: the JEDEC checksum, the byte sum of the fuse list, and the data
// CRC, the fuses through the CRC-32 register one by one.
TEST(ReadOperationsRun, TheSumsOfWhatU3HoldsAreShown)
{
    shelltest::TempFolder folder("sums");
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "\r\n\t0x%04X\r\n", (256 / 8 * 0xFF) & 0xFFFF);
    std::uint32_t crc = 0;
    for (int fuse = 0; fuse < 256; ++fuse)
        crc = (crc << 1 | 1u) ^ ((crc >> 31) != 0 ? 0x04C11DB7u : 0u);
    char dataCrc[24];
    std::snprintf(dataCrc, sizeof dataCrc, "\r\n\t0x%08X\r\n", static_cast<unsigned>(crc));
    const std::pair<const char*, std::string> cases[] = {{"Calculate Checksum", checksum},
                                                         {"Calculate Data CRC", dataCrc}};
    for (const auto& [operation, shown] : cases) {
        const Ran run = RunU3(folder, operation, kExampleJedec);
        ASSERT_TRUE(run.ended) << operation;
        EXPECT_EQ(run.code, 0) << operation << "\n" << run.output;
        EXPECT_NE(run.output.find("Device3 sf256: " + std::string(operation) + "\r\n" + shown), std::string::npos)
            << operation << "\n" << run.output;
    }
}

TEST(ReadOperationsRun, AnOperationTheAlgorithmLacksIsNamedInTheFailure)
{
    shelltest::TempFolder folder("missing");
    const Ran run = RunU3(folder, "Verify ID", kExampleJedec);
    ASSERT_TRUE(run.ended);
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("The operation is not in the algorithm's operation list.\r\nVerify ID\r\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("FLASH Program"), std::string::npos) << run.output;
}

TEST(ReadOperationsRun, ASavedReadBackNamesTheOutputAsItsDesign)
{
    shelltest::TempFolder folder("design");
    const std::string saved = folder.File("read back.jed");
    const Ran run = RunU3(folder, "Read and Save JEDEC", saved);
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.code, 0) << run.output;
    const std::string text = shelltest::ReadText(saved);
    EXPECT_EQ(jedtest::CheckJesd3(text).error, "");
    EXPECT_NE(text.find("DESIGN NAME: " + saved + "\r\n"), std::string::npos) << text.substr(0, 300);
}

// A read-back holds the USERCODE the part holds: the part verifies against
// its own read-back, its USERCODE too.
TEST(ReadOperationsRun, APartVerifiesAgainstItsOwnReadBackAndItsUsercode)
{
    shelltest::TempFolder folder("ownread");
    nlohmann::json board = nlohmann::json::parse(sim::DefaultBoardText());
    for (nlohmann::json& device : board["devices"])
        if (device["name"] == "U3")
            device["usercode"] = "0x12345678";
    const std::string boardFile = folder.File("board.json");
    shelltest::WriteText(boardFile, board.dump());
    const std::string saved = folder.File("own.jed");
    const Ran read = RunU3(folder, "Read and Save JEDEC", saved, boardFile);
    ASSERT_TRUE(read.ended);
    ASSERT_EQ(read.code, 0) << read.output;
    const std::string text = shelltest::ReadText(saved);
    EXPECT_EQ(jedtest::CheckJesd3(text).error, "");
    EXPECT_NE(text.find("\nU00010010001101000101011001111000"), std::string::npos) << text;
    for (const char* operation : {"Verify USERCODE", "Verify Only"}) {
        SCOPED_TRACE(operation);
        const Ran verify = RunU3(folder, operation, saved, boardFile);
        ASSERT_TRUE(verify.ended);
        EXPECT_EQ(verify.code, 0) << verify.output;
        EXPECT_EQ(verify.output.find("USERCODE failed verification"), std::string::npos) << verify.output;
    }
}

// A read-back's target is an output of the run: one that is the chain
// file, a file another device reads (listed before it or after it) or
// another read-back's target, under any spelling, is refused before the
// cable with the command line's words, and no file changes.
TEST(ReadOperationsRun, AReadBackIntoAFileInUseIsRefusedBeforeTheCable)
{
    shelltest::TempFolder folder("readback-inuse");
    const std::string chain = folder.File("c2.xcf");
    const std::string data = folder.File("u3.jed");
    std::filesystem::copy_file(kExampleJedec, data);
    struct Case {
        const char* name;
        std::string f1; // F1's file: a read-back's target when read, else its data file
        std::string f2; // F2's file, the same way
        bool f2Reads;
        std::string refusal;
        bool f1Reads = true;
    };
    const Case cases[] = {
        {"the chain", chain, data, false, "output file " + chain + " is the chain file"},
        {"the chain by ./", folder.Path() + "/./c2.xcf", data, false, "is the chain file " + chain},
        {"another device's data file", folder.Path() + "/./u3.jed", data, false, "is the F2 data file " + data},
        // The read-back listed before the devices that program from its
        // file, and after one, under the one name they all give it.
        {"the data file of the devices after it", data, data, false, "output file " + data + " is the F2 data file"},
        {"the data file of the device before it", data, data, true, "output file " + data + " is the F1 data file",
         false},
        {"two read-backs into one file", folder.File("r.jed"), folder.Path() + "/./r.jed", true,
         "output file " + folder.File("r.jed") + " is the F2 read-back file " + folder.Path() + "/./r.jed"},
        {"two read-backs, one spelling", folder.File("r.jed"), folder.File("r.jed"), true,
         "output file " + folder.File("r.jed") + " is the F2 read-back file"},
    };
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = shelltest::ReadText(programtest::kSource + "/examples/turbo.xcf");
        const auto replaceNth = [&text](int n, const std::string& from, const std::string& to) {
            std::size_t at = 0;
            for (int i = 0; i <= n; ++i)
                at = text.find(from, i == 0 ? 0 : at + 1);
            text.replace(at, from.size(), to);
        };
        text.replace(text.find("<Program>TURBO</Program>"), 24, "<Program>SEQUENTIAL</Program>");
        // F1 and F2 first (their texts change length); the rest read u3.jed.
        replaceNth(1, "<File>u3.jed</File>", "<File>" + c.f2 + "</File>");
        if (c.f2Reads)
            replaceNth(1, "<Operation>Erase,Program,Verify</Operation>", "<Operation>Read and Save JEDEC</Operation>");
        replaceNth(0, "<File>u3.jed</File>", "<File>" + c.f1 + "</File>");
        if (c.f1Reads)
            replaceNth(0, "<Operation>Erase,Program,Verify</Operation>", "<Operation>Read and Save JEDEC</Operation>");
        for (std::size_t at; (at = text.find("<File>u3.jed</File>")) != std::string::npos;)
            text.replace(at, 19, "<File>" + data + "</File>");
        shelltest::WriteText(chain, text);
        const auto before = inuse::Snapshot(folder.Path());
        const std::string tag = "inuse" + std::to_string(++runs);
        const programtest::Started started = programtest::StartTarkon(
            folder, {"-infile", chain, "-cabletype", "sim", "-o"}, tag,
            {"TARKON_SIM_BOARD=" + programtest::kSource + "/sim/boards/fuse_chain8.json"});
        const programtest::Ended end = programtest::Wait(started);
        const std::string output = shelltest::ReadText(started.outPath);
        ASSERT_TRUE(end.ended);
        EXPECT_EQ(end.code, -10) << output;
        EXPECT_NE(output.find("Error:  "), std::string::npos) << output;
        EXPECT_NE(output.find(c.refusal), std::string::npos) << output;
        EXPECT_EQ(output.find("Successful"), std::string::npos) << output;
        std::vector<std::string> changed;
        for (const std::string& f : inuse::Changed(before, inuse::Snapshot(folder.Path())))
            // The run's own output, its log and its settings are its own.
            if (f.find(tag) == std::string::npos && f.find("/config/") == std::string::npos &&
                f.find(".log") == std::string::npos)
                changed.push_back(f);
        EXPECT_EQ(changed, std::vector<std::string>{});
    }
}

// The EBR of a part whose read-back is a bitstream: the command line starts
// no editor and logs the listing, the EBR bits picked out by the part's
// pattern file from the database, one row of the bitstream each.
TEST(ReadOperationsRun, TheEbrOfABitstreamPartIsListedThroughItsPattern)
{
    shelltest::TempFolder folder("ebrlisting");
    std::string text = shelltest::ReadText(programtest::kSource + "/examples/chain.xcf");
    const std::size_t first = text.find("\t\t<Device>");
    text.erase(first, text.rfind("</Device>") + 10 - first);
    text.insert(first, "\t\t<Device>\n\t\t\t<Pos>1</Pos>\n\t\t\t<Ref>E2</Ref>\n\t\t\t<Vendor>Tarkon</Vendor>\n"
                       "\t\t\t<Family>BrenvokDunor2_ENG</Family>\n\t\t\t<Name>d21k</Name>\n"
                       "\t\t\t<IDCode>0x5D21AEFB</IDCode>\n\t\t\t<Package>SIM8</Package>\n"
                       "\t\t\t<PON>D21K-SIM8</PON>\n\t\t\t<Bypass>\n\t\t\t\t<InstrLen>8</InstrLen>\n"
                       "\t\t\t\t<InstrVal>11111111</InstrVal>\n\t\t\t\t<BScanLen>1</BScanLen>\n"
                       "\t\t\t\t<BScanVal>0</BScanVal>\n\t\t\t</Bypass>\n\t\t\t<Operation>Read EBR</Operation>\n"
                       "\t\t</Device>\n");
    const std::string chain = folder.File("d21k.xcf");
    shelltest::WriteText(chain, text);
    const std::string log = folder.File("run.log");
    const programtest::Started started =
        programtest::StartTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-logfile", log, "-o"}, "ebr",
                                 {"TARKON_SIM_BOARD=" + programtest::kSource + "/sim/boards/ebr_bitstream.json"});
    const programtest::Ended end = programtest::Wait(started);
    const std::string output = shelltest::ReadText(started.outPath);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, 0) << output;
    EXPECT_NE(output.find("Device1 d21k: Read EBR\r\n\r\n\tOperation Done. No errors.\r\n"), std::string::npos)
        << output;
    const std::string listing = shelltest::ReadText(log);
    EXPECT_NE(listing.find("--DEVICE: D2-1K\r\n--User Flash (EBR) Data\r\n"), std::string::npos) << listing;
    // Rows 0 and 20 are the first and last of the EBR (bytes 00..03 and
    // 50..53 on the board, each shown with its bits from bit 0 up); row 21
    // holds none of it.
    EXPECT_NE(listing.find("//Row1\r\n008040C0\r\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("//Row21\r\n0A8A4ACA\r\n//Row22\r\n\r\n"), std::string::npos) << listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        EXPECT_NE(entry.path().extension(), ".ebr") << entry.path();
}

} // namespace

namespace {

// The Orbit board's three parts in a chain, U1 with the operation and data
// file given, the others passed over; the chain file's path.
std::string OrbitChain(const shelltest::TempFolder& folder, const std::string& name, const std::string& operation,
                       const std::string& file)
{
    const struct {
        const char* name;
        const char* idcode;
        const char* package;
        const char* pon;
    } parts[] = {{"or32", "0x0103256B", "TQFP44", "OR32-5T44C"},
                 {"or64", "0x0106456B", "TQFP44", "OR64-5T44C"},
                 {"or128", "0x0112856B", "TQFP100", "OR128-5T100C"}};
    std::string t = "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE\t\tqorXCF\tSYSTEM\t\"QorXCF.dtd\" >\n"
                    "<qorXCF version=\"18.0.2\">\n\t<Chain>\n\t\t<Comm>JTAG</Comm>\n";
    for (int i = 0; i < 3; ++i) {
        t += "\t\t<Device>\n\t\t\t<Pos>" + std::to_string(i + 1) + "</Pos>\n\t\t\t<Ref>U" + std::to_string(i + 1) +
             "</Ref>\n\t\t\t<Vendor>Tarkon</Vendor>\n\t\t\t<Family>Orbit</Family>\n\t\t\t<Name>" + parts[i].name +
             "</Name>\n\t\t\t<IDCode>" + parts[i].idcode + "</IDCode>\n\t\t\t<Package>" + parts[i].package +
             "</Package>\n\t\t\t<PON>" + parts[i].pon +
             "</PON>\n\t\t\t<Bypass>\n\t\t\t\t<InstrLen>8</InstrLen>\n\t\t\t\t<InstrVal>11111111</InstrVal>\n"
             "\t\t\t\t<BScanLen>1</BScanLen>\n\t\t\t\t<BScanVal>0</BScanVal>\n\t\t\t</Bypass>\n";
        if (i == 0)
            t += "\t\t\t<File>" + file + "</File>\n";
        t += "\t\t\t<Operation>" + (i == 0 ? operation : std::string("Bypass")) +
             "</Operation>\n\t\t\t<Option>\n\t\t\t\t<SVFVendor>JTAG STANDARD</SVFVendor>\n"
             "\t\t\t\t<SVFProcessor>SVF Processor</SVFProcessor>\n\t\t\t</Option>\n\t\t</Device>\n";
    }
    t += "\t</Chain>\n\t<ProjectOptions>\n\t\t<Program>SEQUENTIAL</Program>\n\t\t<Process>ENTIRED "
         "CHAIN</Process>\n\t</ProjectOptions>\n</qorXCF>\n";
    const std::string path = folder.File(name + ".xcf");
    shelltest::WriteText(path, t);
    return path;
}

struct BoardRun {
    int code = 1000;
    std::string output;
    nlohmann::json board;
};

BoardRun RunOnBoard(const shelltest::TempFolder& folder, const std::string& chain, const std::string& board)
{
    static int runs = 0;
    const std::string tag = "orbit" + std::to_string(++runs);
    const std::string dump = folder.File(tag + ".json");
    const programtest::Started started = programtest::StartTarkon(
        folder, {"-infile", chain, "-cabletype", "sim", "-o"}, tag,
        {"TARKON_SIM_BOARD=" + board, "TARKON_SIM_DUMP=" + dump});
    const programtest::Ended end = programtest::Wait(started);
    BoardRun r{end.ended ? end.code : 1000, shelltest::ReadText(started.outPath), {}};
    r.board = nlohmann::json::parse(shelltest::ReadText(dump), nullptr, false);
    return r;
}

// U1's read-back saved as an ISC data file or a JEDEC file programs a fresh
// part back to what the read part held, its USERCODE too, and leaves it out
// of programming mode. A data file without the USERCODE the program step
// writes (as the read-back wrote it before) is refused with the field's
// name before the part is erased.
TEST(ReadOperationsRun, AnOrbitPartsReadBackProgramsThePartBackInEitherForm)
{
    shelltest::TempFolder folder("iscroundtrip");
    const std::string orbit = programtest::kSource + "/sim/boards/orbit.json";
    // U1 holding every third row programmed and a USERCODE of its own.
    nlohmann::json held = nlohmann::json::parse(shelltest::ReadText(orbit));
    nlohmann::json& u1 = held["devices"][0];
    const int rows = u1["fuseArray"]["rows"].get<int>(), width = u1["fuseArray"]["width"].get<int>();
    nlohmann::json contents = nlohmann::json::array();
    for (int r = 0; r < rows; ++r)
        contents.push_back(std::string(static_cast<std::size_t>(width), r % 3 == 1 ? '0' : '1'));
    u1["fuseArray"]["contents"] = contents;
    u1["usercode"] = "0x12345678";
    const std::string heldBoard = folder.File("held.json");
    shelltest::WriteText(heldBoard, held.dump(2));
    const nlohmann::json before = [&] {
        const BoardRun nothing = RunOnBoard(folder, OrbitChain(folder, "idle", "Bypass", ""), heldBoard);
        return nothing.board["devices"][0];
    }();
    ASSERT_TRUE(before.is_object());

    // The ISC read-back, and the JEDEC one, whose U field carries the USERCODE alike.
    const std::string isc = folder.File("u1.isc");
    for (const std::string& file : {isc, folder.File("u1.jed")}) {
        SCOPED_TRACE(file);
        const BoardRun read = RunOnBoard(folder, OrbitChain(folder, "read", "Read and Save JEDEC", file), heldBoard);
        ASSERT_EQ(read.code, 0) << read.output;
        const BoardRun programmed =
            RunOnBoard(folder, OrbitChain(folder, "program", "Erase,Program,Verify", file), orbit);
        EXPECT_EQ(programmed.code, 0) << programmed.output;
        ASSERT_TRUE(programmed.board.is_object()) << programmed.output;
        const nlohmann::json& part = programmed.board["devices"][0];
        EXPECT_EQ(part["fuseRows"], before["fuseRows"]);
        EXPECT_EQ(part["usercode"], "0x12345678");
        EXPECT_FALSE(part["programmingMode"].get<bool>());
    }
    const std::string text = shelltest::ReadText(isc);
    EXPECT_NE(text.find(" data usercode ("), std::string::npos) << text;
    EXPECT_NE(text.find("12345678"), std::string::npos) << text;

    // The same file without its usercode section, its transmission CRC made anew.
    const std::size_t at = text.find(",\r\n data usercode (");
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find("\n )", at + 3);
    ASSERT_NE(end, std::string::npos);
    std::string without = text.substr(0, at) + text.substr(end + 3);
    const std::string noUsercode = folder.File("nousercode.isc");
    shelltest::WriteText(noUsercode, without);
    const std::string crc = without.substr(without.size() - 4);
    char fresh[8];
    std::snprintf(fresh, sizeof fresh, "%.4X", GetCRCTramission(noUsercode.c_str(), crc.c_str()));
    without.replace(without.size() - 4, 4, fresh);
    shelltest::WriteText(noUsercode, without);
    const BoardRun refused =
        RunOnBoard(folder, OrbitChain(folder, "refused", "Erase,Program,Verify", noUsercode), orbit);
    EXPECT_EQ(refused.code, -11) << refused.output;
    EXPECT_EQ(refused.output.find("Transmission CRC"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("The data file has no Usercode_TDI field, which fnProgram"), std::string::npos)
        << refused.output;
    ASSERT_TRUE(refused.board.is_object()) << refused.output;
    EXPECT_EQ(refused.board["devices"][0]["counters"]["erases"], 0) << "the part was not erased";
    EXPECT_FALSE(refused.board["devices"][0]["programmingMode"].get<bool>());
}

} // namespace
