// The EBR steps' failures over a scripted algorithm processor, and the
// placement of PROM bytes into EBR words.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/BitTestSupport.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceRegisterLists.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/EbrFill.h"
#include "programs/tarkon/engine/tests/ChainRunSupport.h"
#include "programs/tarkon/engine/tests/EbrTestSupport.h"

namespace {

namespace fs = std::filesystem;

class EbrSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(r.loaded, 0);
        device = r.Add("se1k", 8, "Erase,Program,Verify");
        device->SetFamily("SimFuse");
        device->SetVendor("Tarkon");
        device->SetPackage("SIM8");
        const std::string jedec = File("data.jed", enginetest::JedecText(enginetest::Fuses(7)));
        device->SetFile(jedec.c_str());
        r.view->RefreshView("", r.project);
    }
    std::string File(const char* name, const std::string& bytes)
    {
        const std::string path = r.shell.folder.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void Run(const char* operation)
    {
        device->SetOperation(operation);
        r.engine->ExecuteChain();
    }

    enginetest::ChainRun r;
    XcfChainDev* device = nullptr;
};

TEST_F(EbrSteps, AFailedEbrReadEndsTheRepetitionBeforeTheOperation)
{
    struct Case {
        const char* name;
        int readResult;
    };
    // A failed read, and a read that left no read-back file.
    const Case cases[] = {{"read fails", -1}, {"nothing read", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.board.ran.clear();
        r.board.results["XSRAM Read EBR"] = {c.readResult};
        Run("Program with Static EBR");
        EXPECT_EQ(r.board.ran, std::vector<std::string>{"XSRAM Read EBR"});
        EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
        EXPECT_EQ(r.Status(0), "FAIL");
        EXPECT_NE(r.Pane().find("\r\n\tRead EBR: Operation Failed.\r\n"), std::string::npos) << r.Pane();
    }
}

// Fuse data the device already holds is not read again; the EBR is read
// back in every repetition and goes into a fresh copy of it.
TEST_F(EbrSteps, CachedDataIsNotReadAgainButTheEbrIsReadBackEveryTime)
{
    DeviceInfo* record = r.shell.context.g_pDeviceList->GetDeviceWithCodeName("se1k");
    ASSERT_TRUE(record);
    SvpData cached;
    ASSERT_EQ(JEDEC2SVFPlus(device->GetFile(), record, 1, &cached, "", "", "", ""), 0);
    ASSERT_NE(cached.GetDataField("FuseArray_TDI")->GetRow(1)->ReadData(0), 0xFF) << "the data file's own words";
    device->SetSvpDataStream(&cached);
    // A read of the data file would end the device.
    device->SetFile(r.shell.folder.File("gone.jed").c_str());
    int reads = 0;
    r.board.effects["XSRAM Read EBR"] = [&] {
        ++reads;
        SvpData read;
        for (int row = 0; row < 32; ++row)
            isctest::AddHexRow(read, "FuseArray_TDI", 32, "FFFFFFFF");
        enginetest::WriteFuseData(r.shell.folder.Path(), engine::ReadBackPath(device->GetSVPFile()), &read);
    };
    r.view->SetRepetitions(2, 1);
    Run("Program with Static EBR");
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(r.board.ran, (std::vector<std::string>{"XSRAM Read EBR", "Program with Static EBR", "XSRAM Read EBR",
                                                     "Program with Static EBR"}));
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    // What the run programmed carries the words read back; the kept data
    // still holds the data file's.
    for (const CControlEBRBit& w : record->GetlistControlEBR()[3].GetBitList())
        ASSERT_EQ(w.GetValue(), 0xFF);
    SVFDataField* programmed = r.engine->FuseData()->GetDataField("FuseArray_TDI");
    SVFDataField* kept = device->GetSvpDataStream()->GetDataField("FuseArray_TDI");
    ASSERT_TRUE(programmed && kept);
    EXPECT_EQ(programmed->GetRow(1)->ReadData(0), 0xFF);
    EXPECT_EQ(kept->GetRow(1)->ReadData(0), cached.GetDataField("FuseArray_TDI")->GetRow(1)->ReadData(0));
}

TEST_F(EbrSteps, UserFlashRefusalsProgramNothing)
{
    const std::string missing = r.shell.folder.File("missing.hex");
    const std::string mixedCase = File("image.Hex", ":00000001FF\n");
    const std::string badText = File("image.mem", "A5 5G\n");
    const std::string bin = File("image.bin", "\x01\x02");
    struct Case {
        const char* name;
        bool usf;
        std::string file;
        int start, end;
        std::string text;
    };
    const Case cases[] = {
        {"no user flash structure", false, "", 0, 3,
         "\r\nDevice1 se1k: Failed to read the User FLASH structure.\r\nThe structure can be setup in Device "
         "Information Dialog.\r\n\r\n"},
        {"extension in mixed case", true, mixedCase, 0, 3,
         "\r\nFile " + mixedCase + " is invalid or not supported.\r\n"},
        {"missing file", true, missing, 0, 3, "\r\nFailed to read file " + missing + ".\r\n"},
        {"text with a letter that is no digit", true, badText, 0, 3,
         "\r\nFile " + badText + " is invalid or not supported.\r\n"},
        {"more blocks than the part has", true, bin, 0, 4, "\r\nUser Flash Structure is invalid or not supported.\r\n"},
        {"an empty range", true, bin, 3, 2, "\r\nUser Flash Structure is invalid or not supported.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enginetest::ChainRun run;
        XcfChainDev* d = run.Add("se1k", 8, "XFLASH Program USF from PROM file");
        d->SetFamily("SimFuse");
        d->SetVendor("Tarkon");
        d->SetPackage("SIM8");
        d->SetFile(device->GetFile());
        if (c.usf) {
            USFOption* usf = d->GetDeviceOption()->NewUSFOption();
            usf->SetUSFFile(c.file.c_str());
            usf->SetStartEBR(c.start);
            usf->SetEndEBR(c.end);
        }
        run.view->RefreshView("", run.project);
        run.engine->ExecuteChain();
        EXPECT_TRUE(run.board.ran.empty()) << run.board.ran[0];
        EXPECT_EQ(run.engine->RunStatus(), engine::kRunWithErrors);
        EXPECT_EQ(run.Status(0), "FAIL");
        EXPECT_NE(run.Pane().find(c.text), std::string::npos) << run.Pane();
        EXPECT_FALSE(fs::exists(run.shell.folder.File("tmpBitstream.bit")));
    }
}

// ---- placement of PROM bytes into EBR words ----

std::vector<CControlEBRBit> Words(std::size_t count, int value)
{
    std::vector<CControlEBRBit> words(count);
    for (CControlEBRBit& w : words)
        w.SetValue(value);
    return words;
}

std::vector<int> Values(const std::vector<CControlEBRBit>& words)
{
    std::vector<int> values;
    for (const CControlEBRBit& w : words)
        values.push_back(w.GetValue());
    return values;
}

// Fills from bytes; count receives how many were taken.
bool Fill(std::vector<CControlEBRBit>& words, engine::EbrScheme scheme, const std::vector<int>& bytes,
          std::size_t* count = nullptr)
{
    std::size_t at = 0;
    const bool ended = engine::FillEbrBlock(words, scheme, [&] { return at < bytes.size() ? bytes[at++] : -1; });
    if (count)
        *count = at;
    return ended;
}

TEST(EbrFill, TheFamilyChoosesTheScheme)
{
    EXPECT_EQ(engine::EbrSchemeOf("Tavrin"), engine::EbrScheme::kFourPasses);
    EXPECT_EQ(engine::EbrSchemeOf("Tavrin-ES"), engine::EbrScheme::kFourPasses);
    EXPECT_EQ(engine::EbrSchemeOf("tavrin"), engine::EbrScheme::kOnePass);
    EXPECT_EQ(engine::EbrSchemeOf("SimFuse"), engine::EbrScheme::kOnePass);
    EXPECT_EQ(engine::EbrSchemeOf(nullptr), engine::EbrScheme::kOnePass);
}

TEST(EbrFill, OneByteGoesToItsPlacesInverted)
{
    struct Case {
        const char* name;
        engine::EbrScheme scheme;
        int before;
        int byte;
        std::vector<std::pair<std::size_t, int>> changed; // word, value
    };
    const Case cases[] = {
        // Characters 0, 16, 8, 24, 4, 20, 12, 28: bits 7 and 3 of words 0 to 3.
        {"one pass, 0xFF", engine::EbrScheme::kOnePass, 0xFF, 0xFF, {{0, 0x77}, {1, 0x77}, {2, 0x77}, {3, 0x77}}},
        {"one pass, 0x00", engine::EbrScheme::kOnePass, 0x00, 0x00, {{0, 0x88}, {1, 0x88}, {2, 0x88}, {3, 0x88}}},
        // Bits 0 to 3 at characters 0, 64, 32, 96 (words 0, 8, 4, 12), bits 4
        // to 7 at 16, 80, 48, 112 (words 2, 10, 6, 14), all at bit 7.
        {"four passes, 0x0F",
         engine::EbrScheme::kFourPasses,
         0xFF,
         0x0F,
         {{0, 0x7F}, {8, 0x7F}, {4, 0x7F}, {12, 0x7F}}},
        {"four passes, 0x0F on clear words",
         engine::EbrScheme::kFourPasses,
         0x00,
         0x0F,
         {{2, 0x80}, {10, 0x80}, {6, 0x80}, {14, 0x80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CControlEBRBit> words = Words(36, c.before);
        std::size_t taken = 0;
        EXPECT_TRUE(Fill(words, c.scheme, {c.byte}, &taken));
        EXPECT_EQ(taken, 1u);
        std::vector<int> expected(36, c.before);
        for (const auto& [word, value] : c.changed)
            expected[word] = value;
        EXPECT_EQ(Values(words), expected);
    }
}

// A block of 1152 words takes 1024 bytes under either scheme; the bits
// that take no data keep their values.
TEST(EbrFill, AFullBlockTakesSixteenBytesAGroup)
{
    for (const engine::EbrScheme scheme : {engine::EbrScheme::kOnePass, engine::EbrScheme::kFourPasses}) {
        std::vector<CControlEBRBit> words = Words(1152, 0x00);
        std::size_t taken = 0;
        EXPECT_FALSE(Fill(words, scheme, std::vector<int>(1025, 0x00), &taken));
        EXPECT_EQ(taken, 1024u);
        // Every data bit is a clear image bit, so it reads 1.
        std::vector<int> group(18, 0xFF);
        if (scheme == engine::EbrScheme::kOnePass) {
            // Characters 65 to 72 and 105 to 112 take no data.
            group[8] = 0x80;
            group[9] = 0x7F;
            group[13] = 0x80;
            group[14] = 0x7F;
        } else {
            // The group's last two words take no data.
            group[16] = 0x00;
            group[17] = 0x00;
        }
        const std::vector<int> values = Values(words);
        for (std::size_t g = 0; g < 64; ++g)
            EXPECT_EQ(std::vector<int>(values.begin() + 18 * g, values.begin() + 18 * (g + 1)), group) << g;
    }
}

TEST(EbrFill, FourPassesFollowTheGroupCounter)
{
    // An image that ends in the third pass leaves the characters of the
    // fourth (remainder 3: bits 4 and 0) as they were.
    std::vector<CControlEBRBit> words = Words(1152, 0x00);
    EXPECT_TRUE(Fill(words, engine::EbrScheme::kFourPasses, std::vector<int>(64 * 4 * 3 - 7, 0x00)));
    for (const CControlEBRBit& w : words)
        EXPECT_EQ(w.GetValue() & 0x11, 0);
    // A block of 32 groups runs seven passes: 224 groups of 4 bytes.
    std::vector<CControlEBRBit> half = Words(576, 0x00);
    std::size_t taken = 0;
    EXPECT_FALSE(Fill(half, engine::EbrScheme::kFourPasses, std::vector<int>(2000, 0x00), &taken));
    EXPECT_EQ(taken, 224u * 4);
}

TEST(EbrFill, ShortGroupsStayInsideTheirWords)
{
    struct Case {
        const char* name;
        engine::EbrScheme scheme;
        std::size_t words;
        std::size_t bytes; // taken from a long image
    };
    const Case cases[] = {
        {"one pass, 18 + 17 words", engine::EbrScheme::kOnePass, 35, 16 + 15},
        {"one pass, 18 + 16 words", engine::EbrScheme::kOnePass, 34, 16 + 14},
        {"one pass, 2 words", engine::EbrScheme::kOnePass, 2, 0},
        {"four passes, 15 words", engine::EbrScheme::kFourPasses, 15, 193},
        {"four passes, 14 words", engine::EbrScheme::kFourPasses, 14, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Places past a short group's words are dropped (the sanitizer build
        // sees any write beyond them).
        std::vector<CControlEBRBit> words = Words(c.words, 0x00);
        std::size_t taken = 0;
        EXPECT_FALSE(Fill(words, c.scheme, std::vector<int>(4000, 0x00), &taken));
        EXPECT_EQ(taken, c.bytes);
    }
    std::vector<CControlEBRBit> none;
    std::size_t taken = 0;
    EXPECT_FALSE(Fill(none, engine::EbrScheme::kFourPasses, {1, 2, 3}, &taken));
    EXPECT_EQ(taken, 0u);
}

// ---- the read-back EBR listing in the data file editor ----

class EbrListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(record);
        const std::string dir = r.shell.folder.File("bits");
        fs::create_directories(dir);
        const auto design = bittest::Design(*record, 5);
        bitstream = bittest::Write(*record, *design, dir, "Bitstream Binary", "Program", "rbk");
        ASSERT_FALSE(bitstream.empty());
        // The pattern lies in a folder below the database folder.
        fs::create_directories(r.shell.context.g_strDatabaseDir + "/ebr");
        fs::copy_file(bitstream, r.shell.context.g_strDatabaseDir + "/ebr/pattern.bit");
        record->SetEBRFile("pattern.bit");
    }
    // A stand-in editor that keeps its arguments and the listing it was given.
    void StandInEditor()
    {
        const std::string editor = r.shell.context.g_strStartDir + "/qoreditor";
        std::ofstream(editor) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\ncp \"$1\" \"$0.listing\"\n";
        fs::permissions(editor, fs::perms::owner_all);
    }
    std::string Kept(const char* what) const
    {
        return enginetest::ReadBytes(r.shell.context.g_strStartDir + "/qoreditor." + what);
    }
    std::string Listing() const { return chainview::PrivateTempFolder() + "/ebr_rbk.ebr"; }

    enginetest::ChainRun r;
    jedtest::Devices db{"BitstreamDevices.xdf"};
    std::unique_ptr<DeviceInfo> record = db.Get("RV-T8");
    std::string bitstream;
};

TEST_F(EbrListing, TheEditorGetsTheListingWhichIsGoneAfter)
{
    StandInEditor();
    EXPECT_GT(r.engine->BuildEBRFile(record.get(), bitstream), 0) << r.Pane();
    EXPECT_EQ(Kept("args"), Listing() + "\n");
    const std::string listing = Kept("listing");
    EXPECT_NE(listing.find("--User Flash (EBR) Data"), std::string::npos) << listing;
    EXPECT_NE(listing.find("//Row1"), std::string::npos) << "the pattern was found below the database folder";
    EXPECT_FALSE(fs::exists(Listing()));
}

TEST_F(EbrListing, TheCommandLineLogsTheListingAndStartsNoEditor)
{
    StandInEditor();
    r.shell.context.g_bCommandLineMode = true;
    EXPECT_EQ(r.engine->BuildEBRFile(record.get(), bitstream), 0);
    EXPECT_FALSE(fs::exists(r.shell.context.g_strStartDir + "/qoreditor.args"));
    EXPECT_NE(r.shell.Log().find("//Row1"), std::string::npos) << r.shell.Log();
    EXPECT_FALSE(fs::exists(Listing()));
}

TEST_F(EbrListing, FailuresStartNoEditorAndLeaveNoListing)
{
    struct Case {
        const char* name;
        bool editor;
        const char* pattern;
        bool bitstreamGiven;
        const char* text; // "" none of its own
    };
    const Case cases[] = {
        {"no editor", false, "pattern.bit", true, "Built EBR File is unsuccessful.\r\n"},
        {"no pattern named", true, "", true, "\r\n\tFailed to read initialize EBR pattern.\r\n"},
        {"no listing of a file that is no bitstream", true, "pattern.bit", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(r.shell.context.g_strStartDir + "/qoreditor");
        fs::remove(r.shell.context.g_strStartDir + "/qoreditor.args");
        if (c.editor)
            StandInEditor();
        record->SetEBRFile(c.pattern);
        const std::string input = c.bitstreamGiven ? bitstream : r.shell.folder.File("bits/rbk.jed");
        EXPECT_NE(r.engine->BuildEBRFile(record.get(), input), 0);
        if (*c.text != '\0') {
            EXPECT_NE(r.Pane().find(c.text), std::string::npos) << r.Pane();
        }
        EXPECT_FALSE(fs::exists(r.shell.context.g_strStartDir + "/qoreditor.args"));
        EXPECT_FALSE(fs::exists(Listing()));
    }
}

// Read EBR of a bitstream family: the read-back becomes a bitstream, then
// the listing that the editor shows; the device is done.
TEST(EbrRead, ABitstreamFamilysReadGoesToTheDataFileEditor)
{
    enginetest::StepShell t;
    jedtest::Devices db{"BitstreamDevices.xdf"};
    std::unique_ptr<DeviceInfo> record = db.Get("RV-T8");
    ASSERT_TRUE(record);
    record->SetFamily("BrenvokDunor2");
    record->SetEBRFile("");
    t.step.record = record.get();
    t.device->SetFamily("BrenvokDunor2");
    const auto design = bittest::Design(*record, 9);
    enginetest::WriteFuseData(t.s.shell.folder.Path(), t.ReadBack(), design.get());
    const std::string editor = t.s.shell.context.g_strStartDir + "/qoreditor";
    std::ofstream(editor) << "#!/bin/sh\ncp \"$1\" \"$0.listing\"\n";
    fs::permissions(editor, fs::perms::owner_all);
    // Without a pattern the editor is not started; the device is done all the same.
    t.Operation("Read EBR");
    t.Steps();
    EXPECT_EQ(t.Status(), "DONE") << t.s.Pane();
    EXPECT_NE(t.s.Pane().find("\r\n\tFailed to read initialize EBR pattern.\r\n"), std::string::npos) << t.s.Pane();
    EXPECT_FALSE(fs::exists(editor + ".listing"));
    EXPECT_FALSE(fs::exists(t.ReadBack()));

    enginetest::WriteFuseData(t.s.shell.folder.Path(), t.ReadBack(), design.get());
    const std::string pattern = t.s.shell.folder.File("pattern");
    fs::create_directories(pattern);
    ASSERT_FALSE(bittest::Write(*record, *design, pattern, "Bitstream Binary", "Program", "ebrmap").empty());
    fs::create_directories(t.s.shell.context.g_strDatabaseDir);
    fs::copy_file(pattern + "/ebrmap.bit", t.s.shell.context.g_strDatabaseDir + "/ebrmap.bit");
    record->SetEBRFile("ebrmap.bit");
    t.s.view->Rows().SetItemText(0, "Status", "");
    t.Steps();
    EXPECT_EQ(t.Status(), "DONE") << t.s.Pane();
    EXPECT_NE(enginetest::ReadBytes(editor + ".listing").find("//Row1"), std::string::npos) << t.s.Pane();
    for (const char* name : {"tmp_rbk.bit", "ebr_rbk.ebr"})
        EXPECT_FALSE(fs::exists(chainview::PrivateTempFolder() + "/" + name)) << name;
    EXPECT_FALSE(fs::exists(t.ReadBack()));
}

} // namespace
