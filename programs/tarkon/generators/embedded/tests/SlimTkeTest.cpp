// Slim TKE pairs written by the tarkon program and by the page: played on
// the simulated board, their device blocks and counts, the C forms, and
// every refusal keeping the old files.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programs/tarkon/generators/embedded/SlimTkePage.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "rules/ConverterRunner.h"
#include "SlimPlayer.h"
#include "sim/tests/BoardCopies.h"
#include "devicedb/DatabaseLoader.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "algorithm/tests/TkeDecode.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"

namespace {

namespace fs = std::filesystem;
using namespace tarkon::embedded;
using programtest::kSource;

std::string Text(const std::string& path)
{
    return shelltest::ReadText(path);
}

// A line counts when it is the bare word or starts with the word and a blank, so "HIR" takes "HIR
// 136" and "END" takes a lone "END", but a longer word that merely begins alike is left out. The
// listing's order is kept, so tests can compare block by block.
std::vector<std::string> Lines(const std::vector<std::string>& listing, const std::string& word)
{
    std::vector<std::string> out;
    for (const std::string& l : listing)
        if (l.rfind(word + " ", 0) == 0 || l == word)
            out.push_back(l);
    return out;
}

// Tests reach a pair by two ways: Generate starts the tarkon program as a process of its own,
// while LoadDatabase followed by a page builds in this process and lets a test see the boxes and
// the page's members. Both write into the same folder, and gtest makes a new fixture for each
// test, so the counters start at zero and no test sees another's files.
class SlimTke : public ::testing::Test {
protected:
    // tarkon's exit code (as the caller decodes it) and its console text.
    // The console answers Yes to every question.
    int Generate(const std::vector<std::string>& args, std::string& output)
    {
        // The counter gives a new tag for each run, so a test that calls Generate twice does not
        // mix the runs' answers and console texts. The "gen" start is also what ExpectOnly passes
        // over.
        const std::string tag = "gen" + std::to_string(++m_runs);
        const std::string answers = folder.File(tag + ".in");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is opened again for reading.
        std::ofstream(answers) << "yyyy";
        std::vector<std::string> argv = {programtest::kTarkon, "-if"};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back("-o");
        // This descriptor becomes the child's input. The copy held here is closed once the start
        // returns, before the wait, so runs do not pile up open descriptors.
        const int input = ::open(answers.c_str(), O_RDONLY);
        const programtest::Started s = programtest::Start(folder, argv, tag, {}, false, input);
        ::close(input);
        const int code = programtest::Wait(s).code;
        // Read only after the wait, when the process has ended and its text is complete. It is
        // filled on failure too, which lets callers print it beside a wrong exit code.
        output = Text(s.outPath);
        return code;
    }

    // The example chain beside the test's files, U3's data named by its full
    // path, with the edits applied.
    std::string Chain(const std::vector<std::pair<std::string, std::string>>& edits, const std::string& example = "chain.xcf")
    {
        std::string text = Text(kSource + "/examples/" + example);
        // The chain is written to the test's folder, where no u3.jed lies beside it, hence the
        // full path. The 19 is the length of the text searched for: 6 for the opening tag, 6 for
        // the name, 7 for the closing tag. The new text no longer holds that pattern, so the
        // search ends.
        for (size_t at = text.find("<File>u3.jed</File>"); at != std::string::npos;
             at = text.find("<File>u3.jed</File>", at + 1))
            text.replace(at, 19, "<File>" + kSource + "/examples/u3.jed</File>");
        // Edits run in the order given, after the data file's path was put in, so they may match
        // parts of the full path. Each changes the first occurrence only. Text that is not found
        // is reported, and the rest is still written, so a changed example shows up as a failure
        // here and not only as an odd result later.
        for (const auto& [from, to] : edits) {
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                text.replace(at, from.size(), to);
        }
        // FuseChain takes its numbers from the same counter, so chains of both kinds can live side
        // by side in one test. ExpectOnly ignores names starting with "chain".
        const std::string path = folder.File("chain" + std::to_string(++m_chains) + ".xcf");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A chain of SF-256 parts with these operations, each with the
    // example's data file.
    std::string FuseChain(const std::vector<std::string>& operations, const std::string& mode = "SEQUENTIAL")
    {
        // One row of the parts table: the prefix that selects it in an operation string, then the
        // values that go into the device's XML elements.
        struct Part {
            const char *prefix, *family, *name, *idcode, *pon;
        };
        // "sx:" names the flash-array part; "ss:" and "sp:" the test
        // database's parts of turbo list 1, the second of the vendor Pelmor.
        const Part parts[] = {{"sx:", "SimFuseX", "sx256", "0x3C7E4EFB", "SX256-SIM8"},
                              {"ss:", "SimFuseSelect1", "sf256s", "0x3C7E3EFB", "SF256S-SIM8"},
                              {"sp:", "SimFusePelmor", "sf256p", "0x3C7E5EFB", "SF256P-SIM8"}};
        std::string text = "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE qorXCF SYSTEM \"QorXCF.dtd\" >\n"
                           "<qorXCF version=\"18.0.2\">\n<Chain>\n<Comm>JTAG</Comm>\n";
        for (size_t i = 0; i < operations.size(); ++i) {
            // An operation without a known prefix stays with the plain SF-256. The prefixes differ
            // from each other, so at most one row can match.
            Part part = {"", "SimFuse", "sf256", "0x3C7E2EFB", "SF256-SIM8"};
            for (const Part& p : parts)
                if (operations[i].rfind(p.prefix, 0) == 0)
                    part = p;
            // Cuts the prefix off again: "sx:FLASH Erase,Program,Verify" becomes "FLASH
            // Erase,Program,Verify". The default part's empty prefix cuts nothing.
            const std::string op = operations[i].substr(std::string(part.prefix).size());
            // Positions and reference names count from 1, while the boards' device lists in the
            // tests are indexed from 0. Each part is given 8 instruction bits and 1 bypass bit,
            // and the expected header and trailer counts of the longer chains follow from these
            // two numbers.
            text += "<Device><Pos>" + std::to_string(i + 1) + "</Pos><Ref>X" + std::to_string(i + 1) +
                    "</Ref><Vendor>Tarkon</Vendor><Family>" + part.family + "</Family><Name>" + part.name +
                    "</Name><IDCode>" + part.idcode + "</IDCode><Package>SIM8</Package><PON>" + part.pon +
                    "</PON><Bypass><InstrLen>8</InstrLen><InstrVal>11111111</InstrVal><BScanLen>1</BScanLen>"
                    "<BScanVal>0</BScanVal></Bypass><File>" + kSource + "/examples/u3.jed</File><Operation>" + op +
                    "</Operation><Option><SVFVendor>JTAG STANDARD</SVFVendor>"
                    "<SVFProcessor>SVF Processor</SVFProcessor></Option></Device>\n";
        }
        // The mode written here is what ProgrammingModeLabel later reads back, so "TURBO" or
        // "SEQUENTIAL" decides which build GenerateTurbo really starts.
        text += "</Chain>\n<ProjectOptions><Program>" + mode +
                "</Program><Process>ENTIRED CHAIN</Process></ProjectOptions>\n</qorXCF>\n";
        const std::string path = folder.File("chain" + std::to_string(++m_chains) + ".xcf");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A window-mode context over the built database; with testParts, over a
    // copy of it holding the test databases' parts too.
    void LoadDatabase(tarkon::ShellContext& context, tarkon::ShellUi& ui, bool testParts = false)
    {
        // The context keeps only a pointer, so the caller's ui has to live as long as the context
        // is used. The tests declare the ui first, which makes it the last of the two to be
        // destroyed.
        context.ui = &ui;
        context.g_bWriteLogFile = false;
        context.g_strStartDir = TARKON_BIN_DIR;
        context.g_strWorkingDir = folder.Path();
        context.g_strDatabaseDir = std::string(TARKON_BIN_DIR) + "/DataBase";
        if (testParts) {
            // The parts are added to a copy, so the built database shared with other tests stays
            // as it is. The copy refuses files that already exist, so this branch can run once per
            // test, and "database" is not among the names ExpectOnly accepts by itself.
            const std::string copy = folder.File("database");
            fs::copy(context.g_strDatabaseDir, copy, fs::copy_options::recursive);
            for (const char* name : {"Tarkon_TurboSelect.xdf", "Tarkon_WideRows.xdf"})
                fs::copy_file(kSource + "/programs/tarkon/generators/embedded/tests/data/" + name, copy + "/" + name);
            context.g_strDatabaseDir = copy;
        }
        devicedb::DatabaseLoadFailure failure;
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a half-loaded
        // database.
        ASSERT_EQ(devicedb::LoadDeviceDatabase(TARKON_BIN_DIR, context.g_strDatabaseDir, "", context.g_pDeviceList,
                                               failure),
                  0);
    }

    // The page's turbo pair of the chain file into algo and data; the
    // page's result.
    int GenerateTurbo(tarkon::ShellContext& context, const std::string& chain, const std::string& algo,
                      const std::string& data)
    {
        CGenerateSlimTKE1Page page(context);
        page.SetSourceFile(chain.c_str(), true);
        // A chain that gives no project yields -100, which callers can tell from the page's own 0
        // for a refused or failed build and 1 for a written pair.
        if (!page.m_pProject)
            return -100;
        // The window normally knows the mode from its label, so the helper derives the flag from
        // the same label text. A sequential chain leaves it false, and the page then builds the
        // ordinary way with the version set below.
        page.m_bTurboLabel = ProgrammingModeLabel(*page.m_pProject) == "Programming Mode: Turbo";
        SlimTkeForm form;
        // The version matters only when the chain is sequential: there V1.1 is taken at its word,
        // and the flash refusal test depends on it. For turbo chains the tests find "_STKE1.3" in
        // the file despite this value.
        form.version = "Slim TKE V1.1"; // a turbo pair is always of the newest form
        form.algoFile = algo;
        form.dataFile = data;
        return page.Generate(form);
    }

    // Only these names (and the runs' console texts, log and settings) are left.
    void ExpectOnly(const std::vector<std::string>& names)
    {
        // Looks for files too many, not for files missing: a listed name that does not exist
        // passes. An empty list therefore says that a failed run left neither a pair nor working
        // files. Only the folder's top level is walked.
        for (const auto& e : fs::directory_iterator(folder.Path())) {
            const std::string name = e.path().filename().string();
            bool known = name == "config" || name == "Tarkon.log" || name.rfind("gen", 0) == 0 ||
                         name.rfind("chain", 0) == 0;
            for (const std::string& n : names)
                known = known || name == n;
            EXPECT_TRUE(known) << name;
        }
    }

    shelltest::TempFolder folder{"slimtke"};
    int m_runs = 0;
    int m_chains = 0;
};

// The plain way from end to end: the program writes the pair, the player runs it on the board, and
// the fuses found there are compared with the JEDEC file. The same pair is then played on a faulty
// board.
TEST_F(SlimTke, TheExampleChainProgramsU3AndAReadbackFaultFails)
{
    const std::string algo = folder.File("x_algo.tke");
    const std::string data = folder.File("x_data.tke");
    std::string output;
    ASSERT_EQ(Generate({"examples/chain.xcf", "-oft", "-slim", "-af", algo, "-df", data}, output), 0) << output;
    EXPECT_NE(output.find("The following file(s) generated successfully:"), std::string::npos) << output;
    // "-slim" without a digit gives the 1.3 form, while "-slim1" and "-slim2" in later tests give
    // 1.1 and 1.2. The header is the first 8 bytes of the algorithm file.
    EXPECT_EQ(Text(algo).substr(0, 8), "_STKE1.3");
    EXPECT_EQ(Text(data)[0], '\x01'); // compressed, the default
    ExpectOnly({"x_algo.tke", "x_data.tke"});

    const slimtest::Played good = slimtest::PlaySlim(algo, data, "default.json");
    ASSERT_EQ(good.code, 0) << good.error;
    // One device block: U1 and U2 are in bypass around U3.
    EXPECT_EQ(Lines(good.listing, "END").size(), 1u);
    EXPECT_EQ(Lines(good.listing, "HIR"), std::vector<std::string>{"HIR 0"});
    // U1 and U2 have instruction registers of 6 and 8 bits, which makes 14, and one bypass bit
    // each, which makes the 2 of TDR. No part lies on U3's other side, so its header count is 0.
    EXPECT_EQ(Lines(good.listing, "TIR"), std::vector<std::string>{"TIR 14"});
    EXPECT_EQ(Lines(good.listing, "TDR"), std::vector<std::string>{"TDR 2"});
    // Index 2 is U3, the third part. The whole list of rows is compared, so a missing or shifted
    // row fails as well as a wrong fuse.
    EXPECT_EQ(good.state["devices"][2]["fuseRows"].get<std::vector<std::string>>(),
              programtest::RowsOfJedec(kSource + "/examples/u3.jed"));

    // Nothing but the board changes here. Without this run a pair that programs but never compares
    // what it reads back would pass all the checks above.
    const slimtest::Played bad = slimtest::PlaySlim(algo, data, "default.json", {{"readbackFault", "U3"}});
    EXPECT_NE(bad.code, 0);
}

// The same board described by a legacy chain file (.dld) gives its pair too.
TEST_F(SlimTke, ALegacyChainFileGivesThePairOfItsChain)
{
    // The legacy file names its data without a folder, so the JEDEC file has to lie beside it,
    // unlike in Chain, which writes a full path.
    fs::copy_file(kSource + "/examples/u3.jed", folder.File("u3.jed"));
    const std::string chain = folder.File("board.dld");
    // The two JNOP lines carry the instruction lengths of U1 and U2, 6 and 8, so this text
    // describes the same three parts as the XML example and can be played on the same board.
    std::ofstream(chain, std::ios::binary) << "// the example board\r\nJTAG  JNOP    6\r\nJTAG  JNOP    8\r\n"
                                              "sf256  JPV    u3.jed\r\n";
    const std::string algo = folder.File("d_algo.tke");
    const std::string data = folder.File("d_data.tke");
    std::string output;
    ASSERT_EQ(Generate({chain, "-oft", "-slim", "-af", algo, "-df", data}, output), 0) << output;
    EXPECT_NE(output.find("The following file(s) generated successfully:"), std::string::npos) << output;
    const slimtest::Played played = slimtest::PlaySlim(algo, data, "default.json");
    ASSERT_EQ(played.code, 0) << played.error;
    EXPECT_EQ(played.state["devices"][2]["fuseRows"].get<std::vector<std::string>>(),
              programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
}

// Two programmed parts at opposite ends give two blocks whose counts mirror each other. The chain
// is long enough that an instruction count no longer fits one 7-bit group, which holds at most
// 127.
TEST_F(SlimTke, EachDeviceBlockTakesTheCountsOfItsPlaceInTheChain)
{
    // 16 bypassed parts between two programmed ones: 136 instruction bits,
    // a count of two 7-bit groups.
    std::vector<std::string> ops(18, "Bypass");
    // The two ends get the same operation and the same data file, so their rows are equal. The
    // doubling of the data below relies on that.
    ops.front() = ops.back() = "Erase,Program,Verify";
    const std::string algo = folder.File("m_algo.tke");
    const std::string data = folder.File("m_data.tke");
    std::string output;
    ASSERT_EQ(Generate({FuseChain(ops), "-oft", "-slim2", "-af", algo, "-df", data}, output), 0) << output;
    // Each block's verify reads its program's rows once more (both blocks
    // have the same rows, checked below).
    const std::vector<unsigned char> bytes = slimtest::ReadBytes(data);
    // The file holds compress byte, rows A, rows B. Played in order, program and verify of both
    // blocks want A A B B, but the loop yields A B A B. The two agree only because A equals B. The
    // compress byte is copied once, since it belongs to the file and not to a block.
    std::vector<unsigned char> reread(bytes.begin(), bytes.begin() + 1);
    for (int i = 0; i < 2; ++i)
        reread.insert(reread.end(), bytes.begin() + 1, bytes.end());
    const auto listing = svptest::DecodeEmbedded(svptest::Embedded::Slim, slimtest::ReadBytes(algo), reread, 8, true);
    // The decoder reports trouble as a last line starting with "ERROR", which is printed here. An
    // empty listing gets past this check and is caught by the END count instead.
    ASSERT_TRUE(listing.empty() || listing.back().rfind("ERROR", 0) != 0) << listing.back();
    EXPECT_EQ(Text(algo).substr(0, 8), "_STKE1.2");
    EXPECT_EQ(Lines(listing, "END").size(), 2u);
    // Seen from either end there are 17 other parts: 17 times 8 instruction bits is 136, and 17
    // times 1 bypass bit gives the 17 of HDR and TDR. The first block has them all in its headers,
    // the second in its trailers.
    EXPECT_EQ(Lines(listing, "HIR"), (std::vector<std::string>{"HIR 136", "HIR 0"}));
    EXPECT_EQ(Lines(listing, "TIR"), (std::vector<std::string>{"TIR 0", "TIR 136"}));
    EXPECT_EQ(Lines(listing, "HDR"), (std::vector<std::string>{"HDR 17", "HDR 0"}));
    EXPECT_EQ(Lines(listing, "TDR"), (std::vector<std::string>{"TDR 0", "TDR 17"}));
    // The count as stored: the low 7 bits of 136 are 8, written as 0x88 with the top bit saying
    // that more follows, then 136 / 128 = 1 as the last group. The byte before it tells header
    // from trailer, 0x06 for HIR and 0x07 for TIR.
    EXPECT_NE(Text(algo).find(std::string("\x06\x88\x01", 3)), std::string::npos);
    EXPECT_NE(Text(algo).find(std::string("\x07\x88\x01", 3)), std::string::npos);
    // Both blocks' rows follow the one compress byte.
    const std::string rows = Text(data);
    // One compress byte and two equal halves make an odd size. With 21 bytes, for example, the
    // halves are bytes 1 to 10 and 11 to 20; an even size could not be split like that.
    ASSERT_EQ(rows.size() % 2, 1u);
    EXPECT_EQ(rows.substr(1, rows.size() / 2), rows.substr(1 + rows.size() / 2));

    // On a board of as many parts, the two ends are programmed across the
    // sixteen in bypass, which keep their rows; a count read short would
    // shift the wrong parts or leave the player out of step.
    const std::string board = simtest::WriteBoardOfCopies("fuse_chain8.json", 0, 18, "F", folder.File("board18.json"));
    // The player gets the data with the verify's rows already added, the same bytes the decoder
    // took above.
    const std::string played = folder.File("m_played.tke");
    std::ofstream(played, std::ios::binary)
        .write(reinterpret_cast<const char*>(reread.data()), static_cast<std::streamsize>(reread.size()));
    // The last argument is false because the rows are already doubled. Letting the player add them
    // as well would put the data out of step with the algorithm.
    const slimtest::Played p = slimtest::PlaySlim(algo, played, board, nullptr, false);
    ASSERT_EQ(p.code, 0) << p.error;
    const std::vector<std::string> jedecRows = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
    for (int d = 0; d < 18; ++d) {
        const bool end = d == 0 || d == 17;
        EXPECT_EQ(p.state["devices"][d]["counters"]["erases"], end ? 1 : 0) << d;
        // The ends must hold the JEDEC rows, the parts between them whatever they held before
        // play. Comparing with the state before, and not with blank rows, keeps the check valid
        // for boards that start with fuses set.
        const nlohmann::json expected = end ? nlohmann::json(jedecRows) : p.before["devices"][d]["fuseRows"];
        EXPECT_EQ(p.state["devices"][d]["fuseRows"], expected) << d;
    }
    // The far end's verify is reached through the long trailer, and fails
    // when its part reads back wrong.
    EXPECT_NE(slimtest::PlaySlim(algo, played, board, {{"readbackFault", "F18"}}, false).code, 0);
}

// Covers the 1.1 form without compression, then shows that the C sources carry the same bytes by
// compiling them, letting a small program write the arrays out, and comparing the result with the
// binary files.
TEST_F(SlimTke, VersionsCompressionAndTheCForms)
{
    const std::string chain = Chain({});
    const std::string algo = folder.File("p_algo.tke");
    const std::string data = folder.File("p_data.tke");
    std::string output;
    ASSERT_EQ(Generate({chain, "-oft", "-slim1", "-compress", "OFF", "-af", algo, "-df", data}, output), 0) << output;
    EXPECT_EQ(Text(algo).substr(0, 8), "_STKE1.1");
    // The first data byte is 0 for plain rows and 1 for compressed ones, and it is present in both
    // cases.
    EXPECT_EQ(Text(data)[0], '\0');
    const slimtest::Played plain = slimtest::PlaySlim(algo, data, "default.json");
    EXPECT_EQ(plain.code, 0) << plain.error;

    // The C forms hold the bytes of the binary pair.
    const std::string algoC = folder.File("p_algo.c");
    const std::string dataC = folder.File("p_data.c");
    // Version and compression repeat those of the binary run, because the arrays are compared byte
    // for byte with that pair further down.
    ASSERT_EQ(Generate({chain, "-oft", "-slim1", "-hex", "-compress", "OFF", "-af", algoC, "-df", dataC}, output), 0)
        << output;
    const std::string main = folder.File("dump.c");
    // The sizes come from the generated constants, so a size that disagrees with its array shows
    // as a length difference. The result of fclose is returned, so a failed final write makes the
    // program fail and not just the comparison.
    std::ofstream(main) << "#include <stdio.h>\n"
                           "extern const int g_iAlgoSize, g_iDataSize;\n"
                           "extern const unsigned char g_pucAlgoArray[], g_pucDataArray[];\n"
                           "int main(int c, char** v) {\n"
                           "  FILE* a = fopen(v[1], \"wb\"); FILE* d = fopen(v[2], \"wb\");\n"
                           "  fwrite(g_pucAlgoArray, 1, (size_t)g_iAlgoSize, a);\n"
                           "  fwrite(g_pucDataArray, 1, (size_t)g_iDataSize, d);\n"
                           "  return fclose(a) | fclose(d);\n"
                           "}\n";
    const std::string program = folder.File("dump");
    std::string compiler;
    // "-Dxdata=" defines the word xdata as nothing, since a desktop compiler does not know that
    // memory keyword. With -Wall and -Werror a mere warning in the generated sources fails the
    // test, and the compiler's text is shown.
    ASSERT_TRUE(rules::RunProcess("/usr/bin/gcc", {"-Dxdata=", "-Wall", "-Werror", "-o", program, main, algoC, dataC},
                                  folder.Path(), compiler)
                    .Succeeded())
        << compiler;
    const std::string backAlgo = folder.File("back_algo"), backData = folder.File("back_data");
    ASSERT_TRUE(rules::RunProcess(program, {backAlgo, backData}, folder.Path()).Succeeded());
    // The creation dates differ; the arrays do not.
    EXPECT_EQ(Text(backAlgo), Text(algo));
    EXPECT_EQ(Text(backData), Text(data));
    EXPECT_NE(Text(algoC).find("\tSlim TKE Algo File.\r\n"), std::string::npos);
    EXPECT_NE(Text(dataC).find("\tSlim TKE Data File.\r\n"), std::string::npos);
}

TEST_F(SlimTke, AFailedBuildEndsWithItsCode)
{
    const std::string algo = folder.File("f_algo.tke");
    std::string output;
    // sf256 is the chain's third part, so the message speaks of Device3. The exit code and both
    // messages are checked: scripts see the code, users read the text.
    EXPECT_EQ(Generate({Chain({{"<Name>sf256</Name>", "<Name>sf999</Name>"}}), "-oft", "-slim", "-af", algo, "-df",
                        folder.File("f_data.tke")},
                       output),
              -18);
    EXPECT_NE(output.find("Device3 sf999: the device is not in the device database."), std::string::npos) << output;
    EXPECT_NE(output.find("Failed to generate the following file(s):"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(algo));
    // Not only the pair must be absent: whatever the build wrote on its way has to be gone from
    // the folder too.
    ExpectOnly({});
}

// A programmed part whose ID code the database holds for no JTAG part is
// refused after its run, and no pair is left.
TEST_F(SlimTke, APartWhoseIdCodeTheDatabaseLacksFailsTheChain)
{
    const std::string algo = folder.File("i_algo.tke");
    std::string output;
    // The name sf256 stays known, only its ID code is changed, so the lookup by name of the test
    // before succeeds and the one by ID code is what stops the build. The exit code is not
    // compared here; the messages and the empty folder are.
    Generate({Chain({{"<IDCode>0x3C7E2EFB</IDCode>", "<IDCode>0x3C7E0EFB</IDCode>"}}), "-oft", "-slim", "-af", algo,
              "-df", folder.File("i_data.tke")},
             output);
    EXPECT_NE(output.find("Failed to find the instruction register length of device sf256"), std::string::npos)
        << output;
    EXPECT_NE(output.find("Failed to generate the following file(s):"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(algo));
    ExpectOnly({});
}

// The page as its window drives it: Yes to overwriting, and the old files
// stay whatever fails.
TEST_F(SlimTke, TheWindowFormKeepsTheOldFilesOnEveryFailure)
{
    tarkon::RecordingShellUi ui;
    tarkon::ShellContext context;
    ASSERT_NO_FATAL_FAILURE(LoadDatabase(context, ui));
    // Each case is an edit to the example chain with a text its boxes must contain: an unknown
    // part, an operation that is not supported, a data file that does not exist and a chain of
    // another kind.
    const struct {
        std::vector<std::pair<std::string, std::string>> edits;
        const char* says;
    } cases[] = {
        {{{"<Name>sf256</Name>", "<Name>sf999</Name>"}}, "Device3 sf999: the device is not in the device database."},
        {{{"<Operation>Erase,Program,Verify</Operation>", "<Operation>Read and Save JEDEC</Operation>"}},
         "Slim TKE does not support read and save."},
        {{{"/examples/u3.jed</File>", "/examples/missing.jed</File>"}}, "Failed to generate the following file(s):"},
        {{{"<Comm>JTAG</Comm>", "<Comm>zev</Comm>"}}, "Slim TKE does not support ISC chain."},
    };
    const std::string algo = folder.File("k_algo.tke");
    const std::string data = folder.File("k_data.tke");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        // Written anew for each case, so one case that damages the files does not make the
        // following ones fail as well.
        std::ofstream(algo) << "old algo";
        std::ofstream(data) << "old data";
        CGenerateSlimTKE1Page page(context);
        page.SetSourceFile(Chain(c.edits).c_str(), true);
        ASSERT_TRUE(page.m_pProject);
        SlimTkeForm form;
        form.version = SlimTkeVersions().front();
        // The path is given with a blank on either side, as a user may leave it in the window's
        // field, while the checks below use the bare path.
        form.algoFile = " " + algo + " ";
        form.dataFile = data;
        // The ui is shared by all the cases and keeps its events. Searching from this mark on
        // prevents a message of an earlier case from satisfying this one.
        const size_t from = ui.Events().size();
        EXPECT_EQ(page.Generate(form), 0);
        std::string boxes;
        for (size_t i = from; i < ui.Events().size(); ++i)
            boxes += ui.Events()[i].kind + ":" + ui.Events()[i].text + "\n";
        EXPECT_NE(boxes.find(c.says), std::string::npos) << boxes;
        EXPECT_EQ(Text(algo), "old algo");
        EXPECT_EQ(Text(data), "old data");
        // The page remembers the files of a successful build for later use, so a failed one must
        // leave that memory empty and not offer the old files as if they were its own.
        EXPECT_TRUE(page.m_strLastAlgoFile.empty());
    }
    // A good chain: both files replaced, the Run button's files kept.
    {
        // The form's version is left unset and the result is of the 1.3 form. The old texts from
        // the last case still lie at both paths, so this run also shows that they are replaced.
        CGenerateSlimTKE1Page good(context);
        good.SetSourceFile(Chain({}).c_str(), true);
        SlimTkeForm form;
        form.algoFile = algo;
        form.dataFile = data;
        EXPECT_EQ(good.Generate(form), 1);
        EXPECT_EQ(Text(algo).substr(0, 8), "_STKE1.3");
        EXPECT_EQ(good.m_strLastDataFile, data);
        EXPECT_EQ(good.m_nFileCount, 2);
    }
    ExpectOnly({"k_algo.tke", "k_data.tke"}); // the page's folder went with it

    // Equal paths are refused in the command line's words, before either
    // file is asked about.
    CGenerateSlimTKE1Page page(context);
    // This one page serves the remaining steps, so they also show that a refused build does not
    // keep the page from generating afterwards.
    page.SetSourceFile(Chain({}).c_str(), true);
    SlimTkeForm same;
    same.algoFile = same.dataFile = algo;
    EXPECT_EQ(page.Generate(same), 0);
    ASSERT_FALSE(ui.Events().empty());
    EXPECT_EQ(ui.Events().back().text, "Error:  data file " + algo + " is the algo file\r\n");

    // Both files turned off is nothing to write; the algorithm file alone
    // turned off writes and lists the data file only.
    SlimTkeForm none = same;
    // The form is copied from the refused one and still names one path twice. The answer expected
    // below is about having nothing selected, so equal paths do not matter when neither file is
    // written.
    none.disableAlgo = none.disableData = true;
    EXPECT_EQ(page.Generate(none), 0);
    EXPECT_EQ(ui.Events().back().text, "Please select a TKE file to generate.\r\n");
    // Removed first, because the good build above left an algorithm file there. Its absence after
    // the next run then means that it was not written.
    fs::remove(algo);
    SlimTkeForm dataOnly;
    dataOnly.disableAlgo = true;
    dataOnly.algoFile = algo;
    dataOnly.dataFile = data;
    EXPECT_EQ(page.Generate(dataOnly), 1) << ui.Pane();
    EXPECT_FALSE(fs::exists(algo));
    EXPECT_EQ(Text(data)[0], '\1'); // the compress byte starts it
    EXPECT_EQ(page.m_nFileCount, 1);
    // Ends up as the last success message recorded. The good build above reported one too, and
    // taking the first would compare the wrong list of files.
    std::string said;
    for (const auto& e : ui.Events())
        said = e.text.find("generated successfully") != std::string::npos ? e.text : said;
    EXPECT_EQ(said, "The following file(s) generated successfully:\r\n\r\n" + data + "\r\n");
    // The data file turned off: the algorithm file alone.
    fs::remove(data);
    // The copy keeps both paths and swaps which of the two is turned off, the mirror image of the
    // step before.
    SlimTkeForm algoOnly = dataOnly;
    algoOnly.disableAlgo = false;
    algoOnly.disableData = true;
    EXPECT_EQ(page.Generate(algoOnly), 1) << ui.Pane();
    EXPECT_FALSE(fs::exists(data));
    EXPECT_EQ(Text(algo).substr(0, 8), "_STKE1.3");
}

// A chain of one device needs no merge: the processor writes the final pair
// with the version header, and a device the database does not know fails.
TEST_F(SlimTke, AOneDeviceChainIsWrittenWhole)
{
    // First a known part, whose pair is played, then the same chain with a part name the database
    // lacks. The messages show which way the build took.
    tarkon::RecordingShellUi ui;
    tarkon::ShellContext context;
    ASSERT_NO_FATAL_FAILURE(LoadDatabase(context, ui));
    const std::string algo = folder.File("one_algo.tke");
    const std::string data = folder.File("one_data.tke");
    SlimTkeForm form;
    form.version = "Slim TKE V1.2";
    form.algoFile = algo;
    form.dataFile = data;
    {
        // The block ends the page's life before the pair is looked at, so the files have to stand
        // on their own once the page is gone.
        CGenerateSlimTKE1Page page(context);
        page.SetSourceFile(FuseChain({"Erase,Program,Verify"}).c_str(), true);
        ASSERT_TRUE(page.m_pProject);
        ASSERT_EQ(page.Generate(form), 1);
    }
    EXPECT_NE(ui.Pane().find("\r\nBuild Single Slim TKE file: Start\r\n"), std::string::npos) << ui.Pane();
    const std::string bytes = Text(algo);
    // Makes sure there is more than the 8 header bytes and an end byte, so the checks on the first
    // and last bytes below are not about the same few bytes.
    ASSERT_GT(bytes.size(), 9u);
    EXPECT_EQ(bytes.substr(0, 8), "_STKE1.2");
    // 0x7F is the byte that ends an algorithm. Here it has to be the very last one, with nothing
    // appended behind it.
    EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x7F);
    EXPECT_EQ(Text(data)[0], '\1');
    // Played on a board of that one part, it programs the example's rows.
    nlohmann::json board = nlohmann::json::parse(Text(kSource + "/sim/boards/fuse_chain8.json"));
    // Drops every device but the first from the eight-part board, because a pair for one part
    // carries no counts for neighbours and would shift through them wrongly.
    board["devices"].erase(board["devices"].begin() + 1, board["devices"].end());
    const std::string one = folder.File("one.json");
    std::ofstream(one) << board.dump();
    // The default for rereading rows holds here: one device, sequential, whose verify needs the
    // program's rows a second time.
    const slimtest::Played played = slimtest::PlaySlim(algo, data, one);
    ASSERT_EQ(played.code, 0) << played.error;
    EXPECT_EQ(played.state["devices"][0]["fuseRows"].get<std::vector<std::string>>(),
              programtest::RowsOfJedec(kSource + "/examples/u3.jed"));

    // The 18 is the length of the replaced element, 6 + 5 + 7. The new name is equally long, and
    // nothing else in the chain differs from the one that was just built.
    std::string text = Text(FuseChain({"Erase,Program,Verify"}));
    text.replace(text.find("<Name>sf256</Name>"), 18, "<Name>sf999</Name>");
    const std::string unknown = folder.File("unknown.xcf");
    std::ofstream(unknown) << text;
    CGenerateSlimTKE1Page page(context);
    page.SetSourceFile(unknown.c_str(), true);
    ASSERT_TRUE(page.m_pProject);
    // The ui already holds the messages of the successful build, so only the events from here on
    // are searched.
    const size_t from = ui.Events().size();
    EXPECT_EQ(page.Generate(form), 0);
    std::string said;
    for (size_t i = from; i < ui.Events().size(); ++i)
        said += ui.Events()[i].text;
    EXPECT_NE(said.find("Device1 sf999: the device is not in the device database."), std::string::npos) << said;
    EXPECT_NE(said.find("Build Slim TKE File Operation Failed."), std::string::npos) << said;
}

// A part of two rows of 128 fuses: the algorithm's row scans are one repeat
// over the part's rows, written once, whose body takes the next row of the
// data file on each pass. Plain and compressed rows alike.
TEST_F(SlimTke, ARepeatOverTwoWideRowsProgramsItsPart)
{
    tarkon::RecordingShellUi ui;
    tarkon::ShellContext context;
    ASSERT_NO_FATAL_FAILURE(LoadDatabase(context, ui, true));
    // FuseChain has no prefix for the wide part, so a plain chain is written and its four
    // identifying elements are exchanged below. The instruction and bypass lengths stay as they
    // are.
    std::string text = Text(FuseChain({"Erase,Program,Verify"}));
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"<Family>SimFuse</Family>", "<Family>SimFuseWide</Family>"},
             {"<Name>sf256</Name>", "<Name>sf256w</Name>"},
             {"<IDCode>0x3C7E2EFB</IDCode>", "<IDCode>0x3C7E6EFB</IDCode>"},
             {"<PON>SF256-SIM8</PON>", "<PON>SF256W-SIM8</PON>"}}) {
        // Checked before replacing, since a changed template would otherwise leave the chain
        // describing the narrow part.
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
    }
    const std::string chain = folder.File("wide.xcf");
    std::ofstream(chain, std::ios::binary) << text;
    // The device of two wide rows of the desktop programmer's board, alone
    // on the test cable.
    nlohmann::json board = nlohmann::json::parse(Text(kSource + "/sim/boards/fuse_chain8.json"));
    board["devices"] = nlohmann::json::parse(Text(kSource + "/sim/boards/kestrad_juvo.json"))["devices"];
    // The borrowed device gets the ID code written into the chain, so that the part on the board
    // and the part in the chain are the same one.
    board["devices"][0]["idcode"] = "0x3C7E6EFB";
    const std::string socket = folder.File("wide.json");
    std::ofstream(socket) << board.dump();
    // The example's fuses laid out as on the SF-256, four of its rows to
    // one of 128 fuses.
    const std::vector<std::string> narrow = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
    ASSERT_EQ(narrow.size(), 8u);
    // Each narrow row has 32 fuses, 256 over 8 rows. Rows 0 to 3 are joined into wide row 0 and
    // rows 4 to 7 into wide row 1, in order, as i / 4 selects.
    std::vector<std::string> wide(2);
    for (size_t i = 0; i < narrow.size(); ++i)
        wide[i / 4] += narrow[i];

    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        // Separate names for the two passes of the loop, so the compressed run cannot be judged by
        // files the plain run left.
        const std::string algo = folder.File(compress ? "wz_algo.tke" : "w_algo.tke");
        const std::string data = folder.File(compress ? "wz_data.tke" : "w_data.tke");
        SlimTkeForm form;
        form.version = "Slim TKE V1.3";
        form.algoFile = algo;
        form.dataFile = data;
        form.compress = compress;
        {
            CGenerateSlimTKE1Page page(context);
            page.SetSourceFile(chain.c_str(), true);
            ASSERT_TRUE(page.m_pProject);
            ASSERT_EQ(page.Generate(form), 1) << ui.Pane();
        }
        const slimtest::Played played = slimtest::PlaySlim(algo, data, socket);
        ASSERT_EQ(played.code, 0) << played.error;
        // The program's repeat and the verify's, each written once.
        EXPECT_EQ(Lines(played.listing, "REPEAT"), (std::vector<std::string>{"REPEAT 2 first", "REPEAT 2 other"}));
        // A second pass is listed for both repeats. The listing thus shows the body being run
        // again, and not merely a repeat count that was read.
        EXPECT_EQ(Lines(played.listing, "PASS"), std::vector<std::string>(2, "PASS 2"));
        // Confirms that the board really starts with two rows; on a part with more rows the repeat
        // count of 2 would mean something else.
        EXPECT_EQ(played.before["devices"][0]["fuseRows"].size(), 2u);
        EXPECT_EQ(played.state["devices"][0]["fuseRows"].get<std::vector<std::string>>(), wide);
    }
}

// The page's turbo form, as its window runs it for a turbo chain: a JTAG
// phase, then a FLASH phase appended to the same pair.
// The oldest form has no flash instructions: a sequential chain with a flash
// operation is refused with its box, and no pair is written.
TEST_F(SlimTke, TheOldestVersionRefusesAFlashOperation)
{
    tarkon::RecordingShellUi ui;
    tarkon::ShellContext context;
    ASSERT_NO_FATAL_FAILURE(LoadDatabase(context, ui));
    const std::string algo = folder.File("v11_algo.tke");
    const std::string data = folder.File("v11_data.tke");
    // FuseChain's default mode is sequential, so in spite of the helper's name no turbo build is
    // started: the flag stays false and the V1.1 set in the helper is the version that gets
    // refused.
    EXPECT_EQ(GenerateTurbo(context, FuseChain({"Erase,Program,Verify", "sx:FLASH Erase,Program,Verify"}), algo, data),
              0);
    const std::vector<std::string> boxes = ui.Texts("box");
    // The comparison is with a whole box text, not a part of one, and only boxes are searched. The
    // closing failure message is looked for in the pane.
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Slim TKE V1.1 does not support Flash instructions."),
              boxes.end())
        << ui.Pane();
    EXPECT_NE(ui.Pane().find("Failed to generate the following file(s):"), std::string::npos) << ui.Pane();
    EXPECT_FALSE(fs::exists(algo));
    EXPECT_FALSE(fs::exists(data));
}

// Three mixes are built one after another onto the same two paths: both phases with work, only the
// flash part active, and the flash part in bypass. Played on the board, each pair must change
// exactly the parts it lists.
TEST_F(SlimTke, ATurboChainWithAFlashPartIsOnePairWithOneHeaderAndOneEnd)
{
    tarkon::RecordingShellUi ui;
    tarkon::ShellContext context;
    ASSERT_NO_FATAL_FAILURE(LoadDatabase(context, ui));
    // "blocks" is the expected number of END lines and "programmed" holds the indexes, from 0, of
    // the parts whose fuses must change. The prefix "sx:" puts the flash-array part in the middle
    // in all three cases.
    const struct {
        std::vector<std::string> ops;
        int blocks;
        std::vector<int> programmed;
    } cases[] = {
        {{"Erase,Program,Verify", "sx:FLASH Erase,Program,Verify", "Erase,Program,Verify"}, 1, {0, 1, 2}},
        {{"Bypass", "sx:FLASH Erase,Program,Verify", "Bypass"}, 1, {1}},
        {{"Erase,Program,Verify", "sx:Bypass", "Erase,Program,Verify"}, 1, {0, 2}},
    };
    const std::string algo = folder.File("t_algo.tke");
    const std::string data = folder.File("t_data.tke");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ops[0] + "/" + c.ops[1]);
        const size_t from = ui.Events().size();
        ASSERT_EQ(GenerateTurbo(context, FuseChain(c.ops, "TURBO"), algo, data), 1);
        // Counts the success message over this case's events only. It must come once for the whole
        // pair, not once per phase.
        int successes = 0;
        for (size_t i = from; i < ui.Events().size(); ++i)
            successes += ui.Events()[i].text == "Build Turbo Slim TKE File: Successful." ? 1 : 0;
        EXPECT_EQ(successes, 1);
        const std::string text = Text(algo);
        EXPECT_EQ(text.substr(0, 8), "_STKE1.3");
        // The first and the last place of the signature are the same, so there is a single header.
        // A second phase appended with a header of its own would make them differ.
        EXPECT_EQ(text.find("_STKE"), text.rfind("_STKE"));
        EXPECT_EQ(Text(data)[0], '\x01');

        // Rereading is turned off because a turbo stream already carries the rows its verify
        // compares with.
        const slimtest::Played p = slimtest::PlaySlim(algo, data, "flash_chain3.json", nullptr, false);
        ASSERT_EQ(p.code, 0) << p.error;
        EXPECT_EQ(static_cast<int>(Lines(p.listing, "END").size()), c.blocks); // one end byte, at the end
        const std::vector<std::string> rows = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
        for (int d = 0; d < 3; ++d) {
            const bool programmed = std::find(c.programmed.begin(), c.programmed.end(), d) != c.programmed.end();
            EXPECT_EQ(p.state["devices"][d]["counters"]["erases"], programmed ? 1 : 0) << d;
            if (programmed) {
                EXPECT_EQ(p.state["devices"][d]["fuseRows"].get<std::vector<std::string>>(), rows) << d;
            }
        }
        // The flash part is verified in its own phase.
        if (c.programmed.size() != 2) {
            // Reached in the cases with 3 and with 1 programmed parts. In the case with 2 the
            // flash part is in bypass and is not read back, so a fault in it would not be noticed
            // by the player.
            EXPECT_NE(slimtest::PlaySlim(algo, data, "flash_chain3.json", {{"readbackFault", "X2"}}, false).code, 0);
        }
    }
    // A refused access mode stops the build before any phase: the old pair
    // stays.
    std::ofstream(algo) << "old algo";
    std::ofstream(data) << "old data";
    std::string chain = Text(FuseChain({"Erase,Program,Verify", "sx:FLASH Erase,Program,Verify"}, "TURBO"));
    const std::string option = "<Option><SVFVendor>";
    // Searching from the end finds the option block of the last device, which is the flash part.
    // The access mode goes in front of the elements already there, and the first device keeps its
    // options.
    chain.replace(chain.rfind(option), option.size(), "<Option><AccessMode>SECURITY</AccessMode><SVFVendor>");
    const std::string path = folder.File("chain_security.xcf");
    std::ofstream(path) << chain;
    CGenerateSlimTKE1Page page(context);
    page.SetSourceFile(path.c_str(), true);
    ASSERT_TRUE(page.m_pProject);
    // Confirms that the inserted element was read into the second device's options. If the reader
    // had skipped it, the checks below would blame the page for a refusal that had no cause.
    ASSERT_EQ(page.m_pProject->GetChain(0)->GetDevice(1)->GetDeviceOption()->GetAccessMode(), std::string("SECURITY"));
    // The page is driven directly here, without GenerateTurbo, so the flag that the window takes
    // from its label is set by hand.
    page.m_bTurboLabel = true;
    SlimTkeForm form;
    form.algoFile = algo;
    form.dataFile = data;
    const size_t from = ui.Events().size();
    EXPECT_EQ(page.Generate(form), 0);
    std::string boxes;
    for (size_t i = from; i < ui.Events().size(); ++i)
        boxes += ui.Events()[i].text + "\n";
    EXPECT_NE(boxes.find("Slim TKE does not support Security Programming.\r\n"), std::string::npos) << boxes;
    EXPECT_EQ(Text(algo), "old algo");
    EXPECT_EQ(Text(data), "old data");
    ExpectOnly({"t_algo.tke", "t_data.tke"});
}

// Differs from the sequential test of the same 18 parts in that there are no per-block headers and
// trailers: the scans themselves span the chain, so the long count sits in the scan instructions.
TEST_F(SlimTke, ATurboChainOf144InstructionBitsProgramsItsEnds)
{
    tarkon::RecordingShellUi ui;
    tarkon::ShellContext context;
    ASSERT_NO_FATAL_FAILURE(LoadDatabase(context, ui));
    std::vector<std::string> ops(18, "Bypass");
    ops.front() = ops.back() = "Erase,Program,Verify";
    const std::string algo = folder.File("l_algo.tke");
    const std::string data = folder.File("l_data.tke");
    ASSERT_EQ(GenerateTurbo(context, FuseChain(ops, "TURBO"), algo, data), 1);
    // Every scan of the turbo stream covers the whole chain: 144 instruction
    // bits, a count of two 7-bit groups.
    const std::string board = simtest::WriteBoardOfCopies("fuse_chain8.json", 0, 18, "F", folder.File("board18.json"));
    const slimtest::Played p = slimtest::PlaySlim(algo, data, board, nullptr, false);
    ASSERT_EQ(p.code, 0) << p.error;
    const std::vector<std::string> sir = Lines(p.listing, "SIR");
    // The loop below would pass without checking anything on an empty list, so at least one
    // instruction scan is demanded first.
    ASSERT_FALSE(sir.empty());
    // The blank after 144 belongs to the pattern and keeps a length such as 1440 from matching. 18
    // parts of 8 bits make the 144.
    for (const std::string& line : sir)
        EXPECT_EQ(line.rfind("SIR 144 ", 0), 0u) << line;
    // 144 in 7-bit groups: the low group is 16, stored as 0x90 with the top bit set because
    // another follows, then 144 / 128 = 1.
    EXPECT_NE(Text(algo).find(std::string("\x90\x01", 2)), std::string::npos);
    const std::vector<std::string> rows = programtest::RowsOfJedec(kSource + "/examples/u3.jed");
    // Erase counters and rows are checked for the 16 bypassed parts as well, so bits that land in
    // a neighbour are caught even when both ends come out right.
    for (int d = 0; d < 18; ++d) {
        const bool end = d == 0 || d == 17;
        EXPECT_EQ(p.state["devices"][d]["counters"]["erases"], end ? 1 : 0) << d;
        EXPECT_EQ(p.state["devices"][d]["fuseRows"], end ? nlohmann::json(rows) : p.before["devices"][d]["fuseRows"])
            << d;
    }
    // F18 is the last copy on the board. The failure shows that the verify covers the far end of
    // the chain too, not just the first part.
    EXPECT_NE(slimtest::PlaySlim(algo, data, board, {{"readbackFault", "F18"}}, false).code, 0);
}

// An operation turbo mode cannot run puts its part in bypass with a box and
// the pair is still written: the other part is programmed, it is not.
TEST_F(SlimTke, ATurboPartWhoseOperationTurboCannotRunIsBypassed)
{
    tarkon::RecordingShellUi ui;
    tarkon::ShellContext context;
    ASSERT_NO_FATAL_FAILURE(LoadDatabase(context, ui));
    const std::string algo = folder.File("b_algo.tke");
    const std::string data = folder.File("b_data.tke");
    ASSERT_EQ(GenerateTurbo(context, FuseChain({"Erase,Program,Verify", "Process SVF"}, "TURBO"), algo, data), 1)
        << ui.Pane();
    const std::vector<std::string> boxes = ui.Texts("box");
    // The box's wording is compared whole, line ends included; it has to name both the part and
    // the operation that is left out.
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "\r\nDevice sf256: Process SVF \r\nOperation is not supported in Slim TKE Turbo mode.\r\n"
                        "Device will be put in bypass mode.\r\n"),
              boxes.end());
    const std::string board = simtest::WriteBoardOfCopies("fuse_chain8.json", 0, 2, "F", folder.File("board2b.json"));
    const slimtest::Played p = slimtest::PlaySlim(algo, data, board, nullptr, false);
    ASSERT_EQ(p.code, 0) << p.error;
    EXPECT_EQ(p.state["devices"][0]["fuseRows"].get<std::vector<std::string>>(),
              programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
    // Bypassed means untouched: no erase was counted, and the next check finds the rows as they
    // were before play.
    EXPECT_EQ(p.state["devices"][1]["counters"]["erases"], 0);
    EXPECT_EQ(p.state["devices"][1]["fuseRows"], p.before["devices"][1]["fuseRows"]);
}

TEST_F(SlimTke, APelmorPartMakesTheTurboOperationSelectTheDefaultList)
{
    tarkon::RecordingShellUi ui;
    tarkon::ShellContext context;
    ASSERT_NO_FATAL_FAILURE(LoadDatabase(context, ui, true));
    // The first part's turbo index selects list 1, which has no programming
    // operation; a Pelmor part anywhere in the chain, in bypass too, makes
    // the select 0.
    const struct {
        // "ops" is the chain to build and "select" the number the build must report. That same
        // number decides below whether the build may succeed.
        const char* name;
        std::vector<std::string> ops;
        int select;
    } cases[] = {
        {"another vendor", {"ss:Erase,Program,Verify", "Bypass"}, 1},
        {"pelmor in bypass", {"ss:Erase,Program,Verify", "sp:Bypass"}, 0},
    };
    const std::string algo = folder.File("s_algo.tke");
    const std::string data = folder.File("s_data.tke");
    // The ID codes given are those of the "ss:" and "sp:" parts, so the board fits the second
    // case. The first case has another second part but is never played, as its build ends before
    // that.
    const std::string board = simtest::WriteBoardOfCopies("fuse_chain8.json", 0, 2, "F", folder.File("board2.json"),
                                                               {"0x3C7E3EFB", "0x3C7E5EFB"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new ui for each case, so that the pane holds this case's "Operation Select" line alone
        // and a line of the other case cannot match.
        tarkon::RecordingShellUi caseUi;
        context.ui = &caseUi;
        const int rc = GenerateTurbo(context, FuseChain(c.ops, "TURBO"), algo, data);
        EXPECT_NE(caseUi.Pane().find("\r\nOperation Select:" + std::to_string(c.select) + "\r\n"), std::string::npos)
            << caseUi.Pane();
        // List 1 cannot run the operation: the build fails.
        ASSERT_EQ(rc, c.select == 0 ? 1 : 0) << caseUi.Pane();
        // No pair was built with list 1, so there is nothing to play.
        if (c.select != 0)
            continue;
        const slimtest::Played p = slimtest::PlaySlim(algo, data, board, nullptr, false);
        ASSERT_EQ(p.code, 0) << p.error;
        EXPECT_EQ(p.state["devices"][0]["fuseRows"].get<std::vector<std::string>>(),
                  programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
        EXPECT_EQ(p.state["devices"][1]["counters"]["erases"], 0);
    }
}

// Drives the merge by itself with small handmade blocks, so the bytes can be compared one by one,
// including counts that grow or shrink when they are replaced.
TEST_F(SlimTke, TheMergeReplacesEachBlocksCountsWhateverTheirLength)
{
    using Bytes = std::vector<unsigned char>;
    auto write = [&](const std::string& name, const Bytes& bytes) {
        const std::string path = folder.File(name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    // State settings, then the four counts (one of two groups), then the body.
    const std::string good = write("d0.tke", {0x10, 0x01, 0x02, 0x01, 0x08, 0x00, 0x06, 0x81, 0x01, 0x09, 0x02,
                                              0x07, 0x0E, 0x11, 0x08, 0x7F});
    // Three bytes of data for a block. Both records below use the same two files, so the merge has
    // to read them from the start for each record.
    const std::string rows = write("d0.dat", {0x00, 0xAA, 0xA2});
    std::vector<CGenerateSlimTKE1Page::SlimRecord> records(2);
    // The four numbers replace the values after bytes 0x08, 0x06, 0x09 and 0x07. 200 becomes 0xC8
    // 0x01: the low 7 bits are 72, stored as 0xC8 with the top bit set, then 1.
    records[0] = {good, rows, 3, 200, 0, 1};
    // Here the two-byte count after 0x06 shrinks to a single 0, while 300 needs two bytes where
    // one stood: 300 = 2 * 128 + 44, which gives 0xAC 0x02.
    records[1] = {good, rows, 0, 0, 2, 300};
    const std::string algo = folder.File("merged.tke");
    const std::string data = folder.File("merged.dat");
    ASSERT_EQ(CGenerateSlimTKE1Page::MergeSlimTKEFiles(records, algo, data, "_STKE1.2", false), 0);
    // One header, then both blocks in record order, each with its settings, body and end byte
    // unchanged. The counts also stay in the order in which the block gave them; only their values
    // are new.
    const Bytes expected = {'_', 'S', 'T', 'K', 'E', '1', '.', '2',
                            0x10, 0x01, 0x02, 0x01, 0x08, 0x03, 0x06, 0xC8, 0x01, 0x09, 0x00, 0x07, 0x01, 0x11, 0x08, 0x7F,
                            0x10, 0x01, 0x02, 0x01, 0x08, 0x00, 0x06, 0x00, 0x09, 0x02, 0x07, 0xAC, 0x02, 0x11, 0x08, 0x7F};
    EXPECT_EQ(slimtest::ReadBytes(algo), expected);
    // The first byte is the file's own compress byte, 0 for the false passed above. The records'
    // data files follow whole, so their leading 0x00 is kept as data and not taken for another
    // compress byte.
    EXPECT_EQ(slimtest::ReadBytes(data), (Bytes{0x00, 0x00, 0xAA, 0xA2, 0x00, 0xAA, 0xA2}));

    // A block that shifts before its counts, a count given twice, a file
    // that ends first: nothing is written.
    for (const Bytes& bad : {Bytes{0x11, 0x08, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00, 0x09, 0x00, 0x7F},
                             Bytes{0x06, 0x00, 0x06, 0x00, 0x08, 0x00, 0x09, 0x00, 0x7F},
                             Bytes{0x06, 0x00, 0x07}}) {
        // Only the second record is spoiled. The first is still good, so the refusal must also
        // hold back the block that was already acceptable.
        records[1].algoFile = write("bad.tke", bad);
        // The successful merge above left both files behind, and so the checks for absence would
        // fail without removing them.
        fs::remove(algo);
        fs::remove(data);
        EXPECT_EQ(CGenerateSlimTKE1Page::MergeSlimTKEFiles(records, algo, data, "_STKE1.3", true), -1);
        EXPECT_FALSE(fs::exists(algo));
        EXPECT_FALSE(fs::exists(data));
    }
}

TEST_F(SlimTke, TheDataFileKindIsItsLastExtensionInAnyCase)
{
    // The first name carries another extension in front of the last one, the second is in
    // capitals. Both hold the same JEDEC text and must lead to the same fuses.
    for (const char* name : {"u3.isc.jed", "U3.JED"}) {
        SCOPED_TRACE(name);
        fs::copy_file(kSource + "/examples/u3.jed", folder.File(name), fs::copy_options::overwrite_existing);
        const std::string algo = folder.File("e_algo.tke");
        const std::string data = folder.File("e_data.tke");
        // The pair of the first name is removed, so the second name has to produce its own.
        fs::remove(algo);
        fs::remove(data);
        std::string output;
        // The edit can match the full path because Chain puts that path in before it applies the
        // edits.
        ASSERT_EQ(Generate({Chain({{kSource + "/examples/u3.jed", folder.File(name)}}), "-oft", "-slim", "-af", algo,
                            "-df", data},
                           output),
                  0)
            << output;
        const slimtest::Played p = slimtest::PlaySlim(algo, data, "default.json");
        ASSERT_EQ(p.code, 0) << p.error;
        EXPECT_EQ(p.state["devices"][2]["fuseRows"].get<std::vector<std::string>>(),
                  programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
    }
}

TEST(SlimTkeForm, NamesLabelsAndExtensions)
{
    // Only the last extension goes: "board.v1.xcf" keeps its "v1". The next checks show that a dot
    // in a folder's name is no extension, and that a name which is nothing but ".xcf" is kept
    // whole.
    EXPECT_EQ(ProposedAlgoFile("/w/board.v1.xcf"), "/w/board.v1_ALGO.TKE");
    EXPECT_EQ(ProposedDataFile("/w.d/board"), "/w.d/board_DATA.TKE");
    EXPECT_EQ(ProposedAlgoFile(".xcf"), ".xcf_ALGO.TKE");
    // "ticked" is the state of the hex box after the click: true leads to ".C" and false to
    // ".TKE". "/w/b" gets the extension added, while the very short names "abc" and "a" come back
    // unchanged.
    const struct {
        const char* text;
        bool ticked;
        const char* after;
    } cases[] = {
        {"/w/b_ALGO.TKE", true, "/w/b_ALGO.C"}, {"/w/b_ALGO.C", false, "/w/b_ALGO.TKE"},
        {"/w/b", true, "/w/b.C"},               {"/w/b", false, "/w/b.TKE"},
        {"abc", true, "abc"},                   {"a", false, "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SwitchHexExtension(c.text, c.ticked), c.after) << c.text;
    // With false as the second argument there is no data file to offer: its path is empty,
    // compression is off, and the two data controls checked below are disabled.
    const SlimTkeForm none = InitialSlimForm("/w/b.xcf", false);
    EXPECT_EQ(none.algoFile, "/w/b_ALGO.TKE");
    EXPECT_EQ(none.dataFile, "");
    EXPECT_FALSE(none.compress);
    EXPECT_FALSE(EnabledSlimControls(none, false).dataFile);
    EXPECT_FALSE(EnabledSlimControls(none, false).disableData);
    SlimTkeForm data = InitialSlimForm("/w/b.xcf", true);
    EXPECT_EQ(data.dataFile, "/w/b_DATA.TKE");
    EXPECT_TRUE(data.compress);
    // With both files turned off, the paths and the compression are disabled, yet the box that
    // turns the data file off stays enabled, or the user could not turn it on again.
    data.disableAlgo = data.disableData = true;
    const SlimControls off = EnabledSlimControls(data, true);
    EXPECT_FALSE(off.algoFile || off.dataFile || off.compress);
    EXPECT_TRUE(off.disableData);
    EXPECT_EQ(SlimVersionHeader("Slim TKE V1.2"), "_STKE1.2");
    // An unset version means 1.3 for the header and, in the next check, for the run as well. Forms
    // that leave the version alone rely on both giving the same answer.
    EXPECT_EQ(SlimVersionHeader(""), "_STKE1.3");
    EXPECT_EQ(RunVersion(""), "Slim TKE V1.3");
    XcfProject project;
    // The mode is given in small letters here and as "TURBO" in the chains above. The label reads
    // "Turbo" for either, which matters because the turbo flag is taken from comparing that label.
    project.GetOptions()->SetProgramMode("turbo");
    project.GetOptions()->SetSequentialEnableDisable(0);
    EXPECT_EQ(ProgrammingModeLabel(project), "Programming Mode: Turbo");
    EXPECT_EQ(SequentialStatusLabel(project), "Sequential Enable and Disable Status: Off");
}

} // namespace
