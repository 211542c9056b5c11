/*
 * Runs the chainlister program as a child process and compares its exit code, its two output
 * streams and the device list it writes with fixed texts. RunLister puts the program's path before
 * the arguments, waits for the end and then reads the captured streams. Each program test works in
 * a temporary folder of its own, so the lists written by one run cannot meet those of another. The
 * last test calls the list parser directly, without a process.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "programs/bridge/ChainList.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"

namespace {

const std::string kBin = TARKON_BIN_DIR;
const std::string kData = BRIDGE_TEST_DATA;
const std::string kExample = std::string(TARKON_SOURCE_DIR) + "/examples/chain.xcf";

std::string Slurp(const std::string& path)
{
    // Binary mode keeps carriage returns, so the comparisons are exact to the byte. A file that
    // cannot be opened gives an empty text, the same as an empty file; Exists tells the two apart.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const std::string& path, const std::string& text)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a program is started on it.
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

struct Result {
    programtest::Ended ended;
    std::string out;
    std::string err;
};

Result RunLister(const shelltest::TempFolder& folder, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {kBin + "/chainlister"};
    argv.insert(argv.end(), args.begin(), args.end());
    const programtest::Started s = programtest::Start(folder, argv, "lister", {}, true);
    Result r;
    // The streams are read after the process has ended, as its output may be incomplete until
    // then.
    r.ended = programtest::Wait(s);
    r.out = Slurp(s.outPath);
    r.err = Slurp(s.errPath);
    return r;
}

// A device takes eight lines: name, position, ID in decimal, instruction length and bits, bypass
// data length and bits, data file. The first two devices have neither name nor data file, hence
// their blank first and last lines. 442240763 is 0x1A5C0EFB.
const char* const kExampleRecords = "\n1\n442240763\n6\n111111\n1\n0\n\n"
                                    "\n2\n728571643\n8\n11111111\n1\n0\n\n"
                                    "SF256-SIM8\n3\n1014902523\n8\n11111111\n1\n0\nu3.jed\n";

TEST(ChainLister, WithoutArgumentsShowsTheUsage)
{
    shelltest::TempFolder folder;
    // One argument is still too few for a run: the usage goes to stdout and the exit code is 0.
    const Result r = RunLister(folder, {"only-one"});
    EXPECT_EQ(r.ended.code, 0);
    EXPECT_EQ(r.out, " chainlister [<exe directory>] <xcf filename> [negative exit code] [device list filename]\n"
                     " Example: \n"
                     " chainlister /usr/lib/tarkon MyChain.xcf false MyDevList.lst\n"
                     " or \n"
                     " chainlister /usr/lib/tarkon InDevList.lst false OutDevList.lst\n");
}

TEST(ChainLister, ExampleChainGoesToStdoutAndLeavesTheChainFile)
{
    shelltest::TempFolder folder;
    // A .lst input without an output name is rewritten in place; a chain file must not be, so its
    // bytes are compared before and after.
    const std::string before = Slurp(kExample);
    const Result r = RunLister(folder, {kBin, kExample});
    EXPECT_EQ(r.ended.code, 0) << r.err;
    EXPECT_EQ(r.out, kExampleRecords);
    EXPECT_EQ(Slurp(kExample), before);
}

TEST(ChainLister, ChainRecordsCarrySignedIdsAndUnsetBypass)
{
    shelltest::TempFolder folder;
    const std::string out = folder.File("dev.lst");
    const Result r = RunLister(folder, {kBin, kData + "/signed.xcf", "false", out});
    EXPECT_EQ(r.ended.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // Sorted by position; an X in the bypass instruction is a 1.
    EXPECT_EQ(Slurp(out), "LO1\n1\n1\n4\n1111\n2\n00\nlo1.jed\n"
                          "HI2-TOP\n2\n-2147478988\n-1\n\n-1\n\n\n");
}

TEST(ChainLister, ListIsCompletedFromTheDatabaseAndReadsBackTheSame)
{
    shelltest::TempFolder folder;
    const std::string in = folder.File("in.lst");
    const std::string out = folder.File("out.lst");
    // The input mixes what the parser has to bear: lower-case digits, a carriage return, blank
    // lines, an ID without 0x and surplus fields. The final entry is dropped for its twelve-digit
    // position.
    Put(in, "1 0x1a5c0efb\r\n\n   \n2 2B6D1EFB extra fields\n3 deadbeef\n123456789012 1\n");
    Result r = RunLister(folder, {kBin, in, "false", out});
    EXPECT_EQ(r.ended.code, 0) << r.err;
    const std::string expected = "1 0x1A5C0EFB sb24\n2 0x2B6D1EFB sb16\n3 0xDEADBEEF UnKnown\n";
    EXPECT_EQ(Slurp(out), expected);

    // Without a device-list file the list is completed in place.
    r = RunLister(folder, {kBin, out});
    EXPECT_EQ(r.ended.code, 0) << r.err;
    EXPECT_EQ(Slurp(out), expected);
}

struct CodeCase {
    const char* name;
    std::vector<std::string> args; // after the program directory; "@" is the temporary folder
    int code;
};

class ChainListerCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ChainListerCodes, ExitCodeFollowsTheFlag)
{
    shelltest::TempFolder folder;
    // The document breaks off inside the device and its position is no number, so the file opens
    // but cannot be loaded: code 4, not the 2 of a file that is not there.
    Put(folder.File("bad.xcf"), "<?xml version='1.0'?><qorXCF><Chain><Comm>JTAG</Comm><Device><Pos>x</Pos>");
    Put(folder.File("ok.lst"), "1 1\n");
    std::vector<std::string> args = {kBin};
    for (std::string a : GetParam().args) {
        if (a.rfind("@", 0) == 0)
            a = folder.Path() + a.substr(1);
        if (a.rfind("%", 0) == 0)
            a = kData + a.substr(1);
        args.push_back(a);
    }
    // The temporary folder has no device database, so pointing the program directory at it makes
    // an otherwise good list fail.
    if (std::string(GetParam().name) == "DatabaseMissingFalse")
        args[0] = folder.Path();
    const Result r = RunLister(folder, args);
    EXPECT_EQ(r.ended.code, GetParam().code) << r.err;
    EXPECT_EQ(r.out, "");
    // A failed run says why and writes no device list.
    if (r.ended.code != 0) {
        EXPECT_NE(r.err.find("chainlister: "), std::string::npos);
        EXPECT_FALSE(Exists(folder.File("out.lst")));
    }
}

// Exactly "false" makes codes 2 and 4 negative; "true", "FALSE" or no flag leaves them positive.
// Code 1, for a wrong extension or a chain without JTAG, stays positive even with "false".
const CodeCase kCodeCases[] = {
    {"WrongExtension", {"@/chain.txt", "false", "@/out.lst"}, 1},
    {"NoExtension", {"@/chain", "false", "@/out.lst"}, 1},
    {"NoJtagChain", {"%/nojtag.xcf", "false", "@/out.lst"}, 1},
    {"MissingChainFalse", {"@/none.xcf", "false", "@/out.lst"}, -2},
    {"MissingChainTrue", {"@/none.xcf", "true", "@/out.lst"}, 2},
    {"MissingChainNoFlag", {"@/none.xcf"}, 2},
    {"MissingChainOtherFlag", {"@/none.xcf", "FALSE", "@/out.lst"}, 2},
    {"BadChainFalse", {"@/bad.xcf", "false", "@/out.lst"}, -4},
    {"BadChainTrue", {"@/bad.xcf", "true", "@/out.lst"}, 4},
    {"MissingListFalse", {"@/none.lst", "false", "@/out.lst"}, -2},
    {"ListIntoMissingFolder", {"@/ok.lst", "false", "@/no/such/out.lst"}, -2},
    {"ChainIntoMissingFolder", {"%/signed.xcf", "false", "@/no/such/out.lst"}, -2},
    {"DatabaseMissingFalse", {"@/ok.lst", "false", "@/out.lst"}, -2},
};

INSTANTIATE_TEST_SUITE_P(Runs, ChainListerCodes, ::testing::ValuesIn(kCodeCases),
                         [](const ::testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

TEST(ChainLister, FailedRunKeepsAnExistingDeviceList)
{
    shelltest::TempFolder folder;
    const std::string out = folder.File("out.lst");
    Put(out, "kept\n");
    // The chain is refused after the output name is known, so this fails if the program opens the
    // list for writing before the chain has been read.
    const Result r = RunLister(folder, {kBin, kData + "/nojtag.xcf", "false", out});
    EXPECT_EQ(r.ended.code, 1);
    EXPECT_EQ(Slurp(out), "kept\n");
}

TEST(ChainListParse, FieldsAndLimits)
{
    // An ID that is not hexadecimal becomes 0 and its entry stays, while a position of twelve
    // characters drops the entry. The eleven-digit position does not fit in 32 bits, so the field
    // must be wider.
    const auto entries = chainlister::ParseList("  7\t0X00ff  \n-3 zz\n12345678901 0x1\n123456789012 0x2\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].position, 7);
    EXPECT_EQ(entries[0].id, 0xFFu);
    EXPECT_EQ(entries[1].position, -3);
    EXPECT_EQ(entries[1].id, 0u);
    EXPECT_EQ(entries[2].position, 12345678901L);
    EXPECT_EQ(entries[2].id, 1u);
}

} // namespace
