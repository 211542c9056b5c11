// The slave-SPI generator on the synthetic flash part: the files the
// algorithm processor's writer makes, split into the block table and put
// back by the tests' reader; the chain rules; Generate's refusals, which
// never cost an existing file; the C forms through gcc; and the emulator
// and stepper started with their arguments.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "base/BCString.h"
#include "fusedata/SvpData.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCodec.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/generators/embedded/tests/EmbeddedTestShell.h"
#include "programs/tarkon/generators/sspi/RERIVorozaviDlg.h"
#include "programs/tarkon/generators/sspi/tests/SspiTestReader.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "rules/ConverterRunner.h"

namespace {

using namespace embeddedtest;

const std::string kJedec = kSource + "/programs/tarkon/generators/embedded/tests/data/flash256.jed";

// The generator with the writer's own pair kept aside before the split.
class KeepingDlg : public CRERIVorozaviDlg {
public:
    using CRERIVorozaviDlg::CRERIVorozaviDlg;
    // Filled on each WriteEmbeddedFiles call. Tests compare them with what the final files give
    // when the split is undone.
    Bytes writerAlgo, writerData;

protected:
    // Hooks in at the one moment when the writer's pair is complete and still unsplit: the base
    // call has written it, and the split follows after the return. The base's result is passed on
    // unchanged, so the override does not alter the course of a generate. A version without a data
    // file has an empty m_dataPath, which gives empty writerData.
    int WriteEmbeddedFiles(const std::string& a, const std::string& o, const std::string& p,
                           const std::string& d) override
    {
        const int rc = CRERIVorozaviDlg::WriteEmbeddedFiles(a, o, p, d);
        writerAlgo = ReadBytes(m_algoPath);
        writerData = m_dataPath.empty() ? Bytes{} : ReadBytes(m_dataPath);
        return rc;
    }
};

class SspiGenerator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GE(env.loaded, 0);
        dlg = std::make_unique<KeepingDlg>(shell.context);
        // A fixed clock keeps the creation date in the header constant, so that the header test
        // can compare it as text. 1709647629 is 19787 whole days and 50829 seconds, and those
        // seconds are 14:07:09.
        dlg->m_clock = [] { return static_cast<std::time_t>(1709647629); };
    }

    // A chain of one slave-SPI part, or of the parts named.
    std::unique_ptr<XcfProject> Project(const char* operation = "Slave SPI Erase,Program,Verify", const char* name = "ss256",
                                        const char* family = "EmbSimSspi", int devices = 1)
    {
        // Only the operation, part, family and device count vary between tests. The package,
        // access mode and JEDEC file stay the same, so expected header texts and fuse rows hold
        // for the default part.
        return PartProject(operation, name, family, "SS256-SIM8", "Slave SPI Interface Programming", kJedec, devices);
    }

    // The dialog opened on the project with outputs in the test's folder.
    void Open(std::unique_ptr<XcfProject> project, bool expectPass = true)
    {
        // The project passed in is destroyed when Open returns. Tests that look at the chain
        // afterwards must go through dlg->m_pProject.
        dlg->SetProject(project.get());
        EXPECT_EQ(dlg->OnInitDialog(), expectPass);
        // The names are set after OnInitDialog, because opening the dialog fills both edits with
        // proposed names and would replace them.
        dlg->m_strAlgoEdit = algo;
        dlg->m_strDataEdit = data;
    }

    // The order of these members matters: shell refers into env, the paths are made from shell's
    // folder, and dlg, declared after env, is destroyed before the shell it works on.
    EmbeddedShell env;
    shelltest::TestShell& shell = env.shell;
    std::unique_ptr<KeepingDlg> dlg;
    const std::string algo = shell.folder.File("board_ALGO.SEA");
    const std::string data = shell.folder.File("board_DATA.SED");
};

TEST_F(SspiGenerator, TheBlockTablePutBackGivesTheWritersFiles)
{
    Open(Project());
    ASSERT_GE(dlg->OnOK(), 0) << shell.Console();
    ASSERT_FALSE(dlg->writerAlgo.empty());
    const auto table = sspitest::ReadTable(ReadBytes(data));
    ASSERT_TRUE(table.has_value());
    const auto back = sspitest::Unsplit(ReadBytes(algo), *table);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, dlg->writerAlgo);
    // The data file is put back from the same table as the algorithm, so both halves of the split
    // are checked against the bytes kept by KeepingDlg.
    EXPECT_EQ(sspitest::UnsplitData(*table), dlg->writerData);
    // The fuse data is block 4, of the part's fuse count.
    ASSERT_EQ(table->blocks.count(4), 1u);
    // The length is counted in fuses: 256 for the part's eight rows of 32.
    EXPECT_EQ(table->blocks.at(4).length, 256u);
    EXPECT_EQ(dlg->m_strAlgoFile, algo);
    EXPECT_TRUE(dlg->m_bEmulationVisible);
}

// A pair without what depends on where the test runs: the header text
// (it names the data file by its path) and the algorithm header's checksum.
Bytes Placeless(Bytes bytes, bool algorithm)
{
    // Bytes without a leading header text come back unchanged. The size check also keeps the fill
    // and the search below inside the vector.
    if (bytes.size() < 258 || bytes[0] != 0xA0)
        return bytes;
    std::fill(bytes.begin() + 1, bytes.begin() + 257, 0);
    if (algorithm) {
        // The search starts behind the text area and its end marker, at index 258, so it looks
        // only at the algorithm header that follows.
        const auto sum = std::find(bytes.begin() + 258, bytes.end(), 0xA8);
        // Covers two cases at once: no 0xA8 found, where the distance is 0, and a marker too close
        // to the end to have both checksum bytes after it.
        if (bytes.end() - sum > 2)
            sum[1] = sum[2] = 0;
    }
    return bytes;
}

// The whole pair of the part's programming, against the files checked in
// (TARKON_UPDATE_GOLDENS=1 writes them anew).
TEST_F(SspiGenerator, TheProgrammingPairMatchesItsGoldenFiles)
{
    Open(Project());
    ASSERT_GE(dlg->OnOK(), 0);
    const std::string golden = kSource + "/programs/tarkon/generators/sspi/tests/data/ss256_epv";
    // Both outputs are checked in turn, and only the .SEA file has a checksum to blank out.
    for (const auto& [out, ext] : {std::pair{algo, ".SEA"}, std::pair{data, ".SED"}}) {
        SCOPED_TRACE(ext);
        const bool algorithm = std::string(ext) == ".SEA";
        if (std::getenv("TARKON_UPDATE_GOLDENS") != nullptr) {
            const Bytes b = Placeless(ReadBytes(out), algorithm);
            // The golden file is written in its placeless form and then read back below, so an
            // update run still goes through the comparison.
            std::ofstream(golden + ext, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
        }
        const Bytes expected = ReadBytes(golden + ext);
        // Without this check an empty golden file would show up only as a long byte difference.
        ASSERT_FALSE(expected.empty()) << golden + ext;
        EXPECT_EQ(Placeless(ReadBytes(out), algorithm), expected);
    }
}

TEST_F(SspiGenerator, TheFamilyDecidesWhichCommandsHaveFixedBlocks)
{
    // The part's ID read, enable and done commands go out as 0x98, 0x4E and
    // 0x22: fixed blocks 1, 7 and 6, except on a Juvo2 part, which has its
    // own commands for them. An erase has no fuse data: no block 4, though
    // the data file is written.
    struct Case {
        const char* name;
        const char* device;
        const char* family;
        std::vector<int> blocks;
    };
    // Blocks are listed in order of first use. On the first part the ID read gives 1, the enable
    // 7, the erase the first generic id 8 and the done command 6. On the Juvo2 part all four
    // fields are generic and count up from 8.
    const Case cases[] = {
        {"Other", "ss256", "EmbSimSspi", {1, 7, 8, 6}},
        {"Juvo2", "tj256", "Tavrin2_ENG", {8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeepingDlg d(shell.context);
        d.SetProject(Project("Slave SPI Erase Only", c.device, c.family).get());
        ASSERT_TRUE(d.OnInitDialog());
        d.m_strAlgoEdit = algo;
        d.m_strDataEdit = data;
        // The second case writes over the first one's files, so a yes is ready for each of the two
        // outputs. assign also drops answers the case before did not use.
        shell.ui.answers.assign({tarkon::kAnswerYes, tarkon::kAnswerYes});
        ASSERT_GE(d.OnOK(), 0) << shell.Log();
        EXPECT_FALSE(d.m_bCompress);
        const auto table = sspitest::ReadTable(ReadBytes(data));
        ASSERT_TRUE(table.has_value());
        // Comparing the whole order also proves that block 4 is absent.
        EXPECT_EQ(table->order, c.blocks);
    }
}

// The flash protection key of a Juvo2 part is asked for when the part has
// none: no answer writes nothing; the key given is kept bit-reversed in the
// part's security option, so that the shift the algorithm makes of it from
// the data file's block table carries the digits as they were typed.
TEST_F(SspiGenerator, AJuvo2PartAsksForItsFlashProtectionKey)
{
    Open(Project("Slave SPI Program Flash Protect Key Only", "tj256", "Tavrin2_ENG"));
    EXPECT_FALSE(dlg->m_bCompressEnabled);
    // No reply is queued yet, so the question for the key goes unanswered and the generate must
    // fail before it writes an output.
    EXPECT_LT(dlg->OnOK(), 0);
    const std::vector<std::string> boxes = shell.ui.Texts("box");
    EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                        "Failed to read the Flash Protection Key setup structure.\r\nThe structure can be setup in "
                        "Device Information Dialog.\r\n"),
              boxes.end());
    EXPECT_FALSE(fs::exists(algo));
    EXPECT_FALSE(fs::exists(data));

    // The same dialog is used again: a refused generate must leave it able to succeed once the key
    // is given.
    shell.ui.replies.push_back(std::string("0123456789ABCDEF"));
    ASSERT_GE(dlg->OnOK(), 0) << shell.Log();
    // One question for each of the two generates; the failed attempt does not stop the second from
    // asking.
    EXPECT_EQ(shell.ui.Texts("key").size(), 2u);
    const SecurityOption* security =
        dlg->m_pProject->GetChain(0)->GetDevice(0)->GetDeviceOption()->GetSecurityOption();
    ASSERT_NE(security, nullptr);
    // The whole bit string is reversed: the digits run from last to first, and each has its four
    // bits mirrored. The typed end C, D, E, F thus becomes the start F, 7, B, 3, since 1110 turns
    // into 0111, 1101 into 1011 and 1100 into 0011.
    EXPECT_STREQ(security->GetProtectKey(), "F7B3D591E6A2C480");
    const auto table = sspitest::ReadTable(ReadBytes(data));
    ASSERT_TRUE(table.has_value());
    const Bytes key = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    Bytes shifted;
    // The key's block has a generic id that depends on the fields before it, so it is found by its
    // size of eight bytes and not by number.
    for (const auto& [id, block] : table->blocks)
        if (block.bytes.size() == key.size())
            shifted = block.bytes;
    EXPECT_EQ(shifted, key);
}

TEST_F(SspiGenerator, ASendraPartGetsItsConfigurationWordByItsByteShift)
{
    fs::copy_file(kSource + "/programs/tarkon/generators/sspi/tests/data/Tarkon_SendraSspi.xdf",
                  shell.context.g_strDatabaseDir + "/Tarkon_SendraSspi.xdf");
    // The database has to be loaded again after the copy, or the added part would be unknown to
    // the dialog.
    ASSERT_GE(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
    for (const bool byteShift : {true, false}) {
        SCOPED_TRACE(byteShift);
        KeepingDlg d(shell.context);
        auto project = Project("Slave SPI Erase,Program,Verify", "sn256", "Sendra");
        // The setting goes onto the project before SetProject hands it to the dialog; the result
        // is then read from the dialog's own m_pProject.
        project->GetChain(0)->GetDevice(0)->SetByteShiftControl(byteShift);
        d.SetProject(project.get());
        ASSERT_TRUE(d.OnInitDialog());
        d.m_strAlgoEdit = algo;
        d.m_strDataEdit = data;
        shell.ui.answers.assign({tarkon::kAnswerYes, tarkon::kAnswerYes});
        ASSERT_GE(d.OnOK(), 0) << shell.Log();
        // The device keeps the fuse data it was built from.
        SvpData* kept = d.m_pProject->GetChain(0)->GetDevice(0)->GetSvpDataStream();
        ASSERT_NE(kept, nullptr);
        SVFDataField* config = kept->GetDataField("CONFIG_TDI");
        ASSERT_NE(config, nullptr);
        BByteBuffer* row = config->GetRow(1); // rows count from 1
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->GetTotalSize(), 4);
        // The two settings differ in the lowest bit of this byte: 0xFC is 11111100 and 0xFD is
        // 11111101.
        EXPECT_EQ(row->ReadData(3), byteShift ? 0xFC : 0xFD);
    }
}

TEST_F(SspiGenerator, TheFuseDataHoldsTheJedecRowsForProgramAndVerify)
{
    Open(Project());
    // Compression must be off here, since the block is compared with the plain rows byte by byte.
    dlg->m_bCompress = false;
    ASSERT_GE(dlg->OnOK(), 0) << shell.Console();
    const auto table = sspitest::ReadTable(ReadBytes(data));
    ASSERT_TRUE(table.has_value());
    // The verify pass reads the rows as the part takes them: the JEDEC
    // file's lines of 32 fuses from the last to the first, each as four
    // bytes, the first fuse of a byte its most significant bit.
    std::ifstream in(kJedec);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        // Cuts the line at the JEDEC field end '*' or at the carriage return of a DOS line ending.
        // A line with neither is kept whole.
        const std::string fuses = line.substr(0, line.find_first_of("*\r"));
        // Keeps pure fuse rows only: exactly 32 characters, all 0 or 1. Headers, addresses and
        // checksums drop out.
        if (fuses.size() == 32 && fuses.find_first_not_of("01") == std::string::npos)
            lines.push_back(fuses);
    }
    // Eight rows of 32 make the part's 256 fuses. Another count would mean that the filter above
    // had missed rows or taken in other lines.
    ASSERT_EQ(lines.size(), 8u);
    Bytes rows;
    // Rows go from last to first, but the bytes within a row keep their order. Each group of eight
    // characters is read as a binary number, so "10000000" gives 0x80.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        for (int b = 0; b < 4; ++b)
            rows.push_back(static_cast<unsigned char>(std::stoi(it->substr(b * 8, 8), nullptr, 2)));
    EXPECT_EQ(table->blocks.at(4).bytes, rows);
}

TEST_F(SspiGenerator, TheHeaderCarriesTheMakerTheDateAndTheDevice)
{
    Open(Project());
    ASSERT_GE(dlg->OnOK(), 0);
    const auto table = sspitest::ReadTable(ReadBytes(data));
    ASSERT_TRUE(table.has_value());
    const std::string header(table->header.begin(), table->header.end());
    const std::string text = "CREATED BY: Tarkon(R) System Version 18.0.2\nCREATION DATE: 03/05/24 14:07:09\n"
                             "SS256-SIM8\n" + kJedec + "\nSlave SPI Erase,Program,Verify\n";
    EXPECT_EQ(header.substr(0, text.size()), text);
    // Everything after the text up to the end of the header must be 0xFF padding. npos means that
    // no other byte was found.
    EXPECT_EQ(header.find_first_not_of('\xFF', text.size()), std::string::npos);
}

TEST_F(SspiGenerator, VersionOneWithoutDataWritesTheAlgorithmAlone)
{
    Open(Project("Slave SPI Erase Only"));
    dlg->m_strVersion = "SSPI V1.0";
    // Assigning m_strVersion has no effect by itself; the handler applies the choice, here by
    // disabling the data file and clearing its name.
    dlg->OnVersionChange();
    EXPECT_FALSE(dlg->m_bDataEnabled);
    EXPECT_TRUE(dlg->m_strDataEdit.empty());
    ASSERT_GE(dlg->OnOK(), 0) << shell.Console();
    const Bytes written = ReadBytes(algo);
    // Version 1.0 keeps the writer's algorithm as it is, with no fields moved into blocks.
    EXPECT_EQ(written, dlg->writerAlgo);
    // 0x61 closes the algorithm, so the file was not cut short.
    EXPECT_EQ(written.back(), 0x61);
    EXPECT_FALSE(fs::exists(data));
    EXPECT_TRUE(dlg->m_strDataFile.empty());
}

TEST_F(SspiGenerator, TheChainRulesRefuseWhatTheFilesCannotCarry)
{
    struct Case {
        const char* name;
        std::function<void(XcfProject&)> change;
        const char* message;
    };
    // Each change breaks a single rule of a project that is otherwise accepted, so the message can
    // come only from that rule.
    const Case cases[] = {
        {"Turbo", [](XcfProject& p) { p.GetOptions()->SetProgramMode("Turbo"); },
         "SSPI Embedded does not support turbo mode.\r\n"},
        {"TwoChains", [](XcfProject& p) { p.NewChain()->SetComm("JTAG"); },
         "SSPI Embedded does not support multiple chains.\r\n"},
        {"IscChain", [](XcfProject& p) { p.GetChain(0)->SetComm("qor"); },
         "SSPI Embedded does not support ISC chain.\r\n"},
        {"OtherAccessMode",
         [](XcfProject& p) { p.GetChain(0)->GetDevice(0)->GetDeviceOption()->SetAccessMode("JTAG"); },
         "SSPI Embedded only support Slave SPI Interface Programming mode.\r\n"},
        {"Display", [](XcfProject& p) { p.GetChain(0)->GetDevice(0)->SetOperation("Display ID"); },
         "SSPI Embedded does not support display instructions.\r\n"},
        {"AllBypass", [](XcfProject& p) { p.GetChain(0)->GetDevice(0)->SetOperation("Bypass"); },
         "SSPI Embedded does not support all bypass chain.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new project for each case keeps one change from carrying over into the next.
        auto project = Project();
        c.change(*project);
        CRERIVorozaviDlg d(shell.context);
        d.SetProject(project.get());
        BCString message;
        EXPECT_FALSE(d.CheckChain(message));
        EXPECT_EQ(std::string(message.c_str()), c.message);
        EXPECT_FALSE(d.m_bGenerateEnabled);
        EXPECT_FALSE(d.m_bRunEnabled);
    }
    // The device count is set when the project is built, so this rule is tested apart from the
    // table of changes.
    auto two = Project("Slave SPI Erase,Program,Verify", "ss256", "EmbSimSspi", 2);
    CRERIVorozaviDlg d(shell.context);
    d.SetProject(two.get());
    BCString message;
    EXPECT_FALSE(d.CheckChain(message));
    EXPECT_EQ(std::string(message.c_str()), "SSPI Embedded does not support multiple devices.\r\n");
}

TEST_F(SspiGenerator, RefusedOrFailedGeneratesKeepTheOldFiles)
{
    struct Case {
        const char* name;
        std::function<void(KeepingDlg&, shelltest::TestShell&)> setUp;
        const char* message; // in the log view
    };
    // A name of blanks counts as no name, and two names that differ only by a trailing blank count
    // as the same file. A null message marks the case where the user declines, for which no box
    // text is checked.
    const Case cases[] = {
        {"NoAlgorithmName", [](KeepingDlg& d, shelltest::TestShell&) { d.m_strAlgoEdit = "  "; },
         "Please select the algorithm filename.\r\n"},
        {"NoDataName", [](KeepingDlg& d, shelltest::TestShell&) { d.m_strDataEdit.clear(); },
         "Please select the data filename.\r\n"},
        {"SameNames", [](KeepingDlg& d, shelltest::TestShell&) { d.m_strDataEdit = d.m_strAlgoEdit + " "; },
         "Cannot write both files to the same location.\r\n"},
        {"OverwriteDeclined",
         [](KeepingDlg&, shelltest::TestShell& s) { s.ui.answers.push_back(tarkon::kAnswerNo); }, nullptr},
        {"DeviceNotInTheDatabase",
         [](KeepingDlg& d, shelltest::TestShell&) { d.m_pProject->GetChain(0)->GetDevice(0)->SetName("nosuch"); },
         "\r\nDevice1 nosuch: the device is not in the device database.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs are written again for each case, so a case that damaged them could not hide
        // behind the one before.
        WriteFile(algo, "old algorithm");
        WriteFile(data, "old data");
        KeepingDlg d(shell.context);
        d.SetProject(Project().get());
        d.OnInitDialog();
        d.m_strAlgoEdit = algo;
        d.m_strDataEdit = data;
        // Runs after the good names are in place, so that a case can spoil them.
        c.setUp(d, shell);
        // Boxes pile up in the shell across cases. The search below starts at this count, so an
        // earlier case's message cannot satisfy it.
        const std::size_t before = shell.ui.Texts("box").size();
        // The log is left out, since it may appear or change during a run without being part of
        // the build.
        const auto listing = [&] {
            std::set<std::string> names;
            for (const auto& e : fs::directory_iterator(shell.folder.Path()))
                if (e.path().filename() != "Tarkon.log")
                    names.insert(e.path().filename().string());
            return names;
        };
        // Taken after the dialog is opened and set up, so that only what OnOK adds can make a
        // difference.
        const std::set<std::string> files = listing();
        EXPECT_LT(d.OnOK(), 0);
        EXPECT_EQ(shelltest::ReadText(algo), "old algorithm");
        EXPECT_EQ(shelltest::ReadText(data), "old data");
        if (c.message != nullptr) {
            const auto boxes = shell.ui.Texts("box");
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(std::find(boxes.begin() + static_cast<std::ptrdiff_t>(before), boxes.end(), c.message),
                      boxes.end());
        }
        // Nothing of the build is left beside the outputs once the dialog
        // has closed.
        d.OnClose();
        EXPECT_EQ(listing(), files);
    }
}

TEST_F(SspiGenerator, TheCFormsCompileBackToTheBinaryFiles)
{
    Open(Project());
    ASSERT_GE(dlg->OnOK(), 0);
    // The binary forms are read first and serve as the expected bytes for the compiled arrays.
    const Bytes binAlgo = ReadBytes(algo);
    const Bytes binData = ReadBytes(data);
    // Switching the form changes the extensions of both names at once, so the C files go beside
    // the binary ones and do not replace them.
    dlg->OnGenerateHex(true);
    EXPECT_EQ(dlg->m_strAlgoEdit, shell.folder.File("board_ALGO.C"));
    EXPECT_EQ(dlg->m_strDataEdit, shell.folder.File("board_DATA.C"));
    shell.ui.answers.assign({tarkon::kAnswerYes, tarkon::kAnswerYes});
    ASSERT_GE(dlg->OnOK(), 0) << shell.Console();
    for (const auto& [file, name, bytes] :
         {std::tuple{dlg->m_strAlgoEdit, std::string("Algo"), binAlgo}, std::tuple{dlg->m_strDataEdit, std::string("Data"), binData}}) {
        SCOPED_TRACE(name);
        const std::string main = shell.folder.File("main_" + name + ".c");
        // The program includes the generated C file and writes its array to the path given as the
        // argument. It returns 0 only if every byte was written and the file closed without an
        // error, so Succeeded also covers a short write.
        WriteFile(main, "#include <stdio.h>\n#include \"" + file + "\"\nint main(int c, char** v) {\n"
                        "  FILE* f = fopen(v[1], \"wb\");\n"
                        "  return fwrite(g_puc" + name + "Array, 1, g_i" + name + "Size, f) == (size_t)g_i" + name +
                        "Size && fclose(f) == 0 ? 0 : 1;\n}\n");
        const std::string program = shell.folder.File("dump_" + name);
        // -Dxdata= defines the word xdata as nothing, since gcc does not know it as a keyword.
        // With -Wall and -Werror, a mere warning about the generated source fails the test.
        ASSERT_TRUE(rules::RunProcess("/usr/bin/gcc", {"-Dxdata=", "-Wall", "-Werror", "-o", program, main},
                                      shell.folder.Path())
                        .Succeeded());
        const std::string back = shell.folder.File("back_" + name);
        ASSERT_TRUE(rules::RunProcess(program, {back}, shell.folder.Path()).Succeeded());
        EXPECT_EQ(ReadBytes(back), bytes);
    }
    // Switching back restores the .SEA name, so the change of form can be undone.
    dlg->OnGenerateHex(false);
    EXPECT_EQ(dlg->m_strAlgoEdit, algo);
}

TEST_F(SspiGenerator, TheChainFileAsSavedIsWhatTheDialogWorksOn)
{
    const std::string chain = shell.folder.File("board.xcf");
    // With a chain file named, the dialog has to read it. A missing file makes opening fail with a
    // message, although no project was set either.
    dlg->m_strChainFile = chain;
    EXPECT_FALSE(dlg->OnInitDialog()); // no such chain file yet
    EXPECT_EQ(shell.ui.Texts("box").back(), "XCF Source File is not valid\r\n");

    // Saves a project that programs and verifies. The dialog below is given a different one, so
    // the operation shows which of the two it uses.
    XcfCodec writer;
    ASSERT_GE(writer.InitXCFFile(chain.c_str(), shell.context.g_strStartDir.c_str(), "WRITE"), 0);
    writer.UseDOM(0);
    writer.SetXCF(Project().get());
    ASSERT_GE(writer.Write(), 0);
    KeepingDlg d(shell.context);
    // The opener's unsaved project holds another operation.
    d.SetProject(Project("Slave SPI Erase Only").get());
    d.m_strChainFile = chain;
    ASSERT_TRUE(d.OnInitDialog()) << ::testing::PrintToString(shell.ui.Texts("box"));
    EXPECT_STREQ(d.m_pProject->GetChain(0)->GetDevice(0)->GetOperation(), "Slave SPI Erase,Program,Verify");
    EXPECT_TRUE(d.m_bNeedsData);
    // The proposed names take the chain file's folder and base name: board.xcf gives
    // board_ALGO.SEA and board_DATA.SED.
    EXPECT_EQ(d.m_strAlgoEdit, shell.folder.File("board_ALGO.SEA"));
    EXPECT_EQ(d.m_strDataEdit, shell.folder.File("board_DATA.SED"));
    ASSERT_GE(d.OnOK(), 0) << shell.Log();
    EXPECT_TRUE(fs::exists(shell.folder.File("board_DATA.SED")));
}

TEST_F(SspiGenerator, AProtectKeyOperationRefusesTheOldFormatsAndCompression)
{
    Open(Project("Slave SPI Program Flash Protect Key Only"));
    EXPECT_FALSE(dlg->m_bCompress);
    EXPECT_FALSE(dlg->m_bCompressEnabled);
    // Each old version is refused by a message, and the choice goes back to version 4.0, so the
    // dialog is not left on a format that cannot be generated.
    for (const char* old : {"SSPI V2.0", "SSPI V1.0"}) {
        SCOPED_TRACE(old);
        dlg->m_strVersion = old;
        dlg->OnVersionChange();
        EXPECT_EQ(shell.ui.Texts("box").back(), "Encryption is not supported in this version.\r\n");
        EXPECT_EQ(dlg->m_strVersion, "SSPI V4.0");
    }
    // Version 3.0 must be accepted silently. The unchanged number of boxes shows this, since the
    // last box still holds the earlier refusal.
    const std::size_t boxes = shell.ui.Texts("box").size();
    dlg->m_strVersion = "SSPI V3.0";
    dlg->OnVersionChange();
    EXPECT_EQ(dlg->m_strVersion, "SSPI V3.0");
    EXPECT_EQ(shell.ui.Texts("box").size(), boxes);
    // A change to an accepted version must not turn compression back on for this operation.
    EXPECT_FALSE(dlg->m_bCompress);
}

TEST_F(SspiGenerator, ProposedNamesFollowTheChainFile)
{
    CRERIVorozaviDlg unsaved(shell.context);
    unsaved.SetProject(Project().get());
    EXPECT_TRUE(unsaved.OnInitDialog());
    // Without a chain file there is no base name, so only the endings are proposed.
    EXPECT_EQ(unsaved.m_strAlgoEdit, "_ALGO.SEA");
    EXPECT_EQ(unsaved.m_strDataEdit, "_DATA.SED");
    EXPECT_TRUE(unsaved.m_bCompress);
    // Emulation needs generated files and stays hidden until a generate has succeeded.
    EXPECT_FALSE(unsaved.m_bEmulationVisible);
    unsaved.m_strAlgoEdit = "ab";
    // A name without an extension gets one; the part before it is kept.
    unsaved.OnGenerateHex(false);
    EXPECT_EQ(unsaved.m_strAlgoEdit, "ab.SEA");
    // The name is cut at the '_' before ALGO and gets .svf. A file name without a '_' is kept
    // whole, extension included, with .svf added at the end.
    EXPECT_EQ(CRERIVorozaviDlg::EmulationSvfName("/w/board_ALGO.SEA"), "/w/board.svf");
    EXPECT_EQ(CRERIVorozaviDlg::EmulationSvfName("/w/board.SEA"), "/w/board.SEA.svf");
    // A '_' of the folder is no cut: the SVF file stays beside the files.
    EXPECT_EQ(CRERIVorozaviDlg::EmulationSvfName("/my_work/board.SEA"), "/my_work/board.SEA.svf");
    EXPECT_EQ(CRERIVorozaviDlg::EmulationSvfName("/my_work/b_ALGO.SEA"), "/my_work/b.svf");
}

TEST_F(SspiGenerator, CloseRemovesTheComposedAlgorithm)
{
    Open(Project());
    ASSERT_GE(dlg->OnOK(), 0);
    XcfChainDev* device = dlg->m_pProject->GetChain(0)->GetDevice(0);
    // The path is copied before closing, because it is needed once the dialog has cleaned up.
    const std::string composed = device->GetSVPFile();
    ASSERT_TRUE(fs::exists(composed));
    dlg->OnClose();
    EXPECT_FALSE(fs::exists(composed));
    // The folder made for the composed file goes as well, while the outputs stay.
    EXPECT_FALSE(fs::exists(fs::path(composed).parent_path()));
    EXPECT_TRUE(fs::exists(algo));
}

TEST_F(SspiGenerator, EmulationRunsTheEmulatorThenTheStepperWithTheirArguments)
{
    Open(Project());
    const std::string emulator = shell.folder.File("RERIVorozavi/Version4/rezara_sim");
    // The recording program exits with 2, which the dialog takes as success for the emulator. The
    // next test shows that 0 counts as a failure.
    StandIn(emulator, shell.folder.File("emulator.args"), 2);
    StandIn(shell.folder.File("svfstepper"), shell.folder.File("stepper.args"), 0);
    // The blank in the name checks that each path reaches the program as one argument and is not
    // split in two. The file need not exist, since only the arguments are recorded.
    dlg->m_strAlgoEdit = shell.folder.File("my board_ALGO.SEA");
    ASSERT_EQ(dlg->OnEmulation(), 0) << shell.Console();
    const std::string svf = shell.folder.File("my board.svf");
    // One argument a line, in the order algorithm, data, SVF output. The SVF name comes from the
    // algorithm's name, so it has the blank too.
    EXPECT_EQ(shelltest::ReadText(shell.folder.File("emulator.args")), dlg->m_strAlgoEdit + "\n" + data + "\n" + svf + "\n");
    // The record is waited for and not read at once, so the test does not depend on the stepper
    // being done when OnEmulation returns.
    EXPECT_EQ(WaitForRecord(shell.folder.File("stepper.args")), svf + "\n");
}

TEST_F(SspiGenerator, EmulationReportsAnyOtherExitCode)
{
    Open(Project());
    StandIn(shell.folder.File("RERIVorozavi/Version4/rezara_sim"), shell.folder.File("emulator.args"), 0);
    EXPECT_LT(dlg->OnEmulation(), 0);
    EXPECT_EQ(shell.ui.Texts("box").back(),
              "\r\nGenerated SSPI emulation file " + shell.folder.File("board.svf") + " is unsuccessful.\r\n");
    // With the program gone the failure must be told apart from a bad exit code: the message names
    // the executable and not the SVF file.
    fs::remove(shell.folder.File("RERIVorozavi/Version4/rezara_sim"));
    EXPECT_LT(dlg->OnEmulation(), 0);
    EXPECT_EQ(shell.ui.Texts("box").back(),
              "Failed to locate the executable\r\n" + shell.folder.File("RERIVorozavi/Version4/rezara_sim"));
}

} // namespace
