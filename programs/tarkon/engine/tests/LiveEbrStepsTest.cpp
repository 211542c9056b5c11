// Programming with the EBR read back from the device, and with a PROM image
// in the EBR, on the "SIM" cable: a board whose first rows are the EBR of
// the SE-1K part, with the real configuration check and algorithm.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/isc/IscCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/dialogs/registers/EbrImage.h"
#include "programs/tarkon/engine/tests/EbrTestSupport.h"
#include "programs/tarkon/engine/tests/LiveChainSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEbrRows = 21; // blocks 0 to 3 fill the first 21 fuse rows

using enginetest::Fuses;
using enginetest::Inverted;
using enginetest::JedecText;
using enginetest::ReadBytes;

class LiveEbrSteps : public enginetest::LiveChainTest {
protected:
    void SetUp() override
    {
        StartCable(ReadBytes(std::string(TARKON_SOURCE_DIR) + "/sim/boards/ebr.json"));
        e1 = r.Add("se1k", 8, "Erase,Program,Verify");
        e1->SetFamily("SimFuse");
        e1->SetVendor("Tarkon");
        e1->SetPackage("SIM8");
        e1->SetDeviceID(0x5E1A4EFB);
        r.project->SetVersion("18.0.2");
        r.view->RefreshView("", r.project);
        r.engine->SetStepDialogs(&dialogs);
    }
    std::string Jedec(const std::string& name, const std::string& fuses)
    {
        const std::string path = r.shell.folder.File(name);
        std::ofstream(path, std::ios::binary) << JedecText(fuses);
        return path;
    }
    void Run(const char* operation, const std::string& file)
    {
        e1->SetOperation(operation);
        e1->SetFile(file.c_str());
        e1->SetFileTime("");
        e1->SetSvpDataStream(nullptr);
        r.engine->OnDownload();
    }
    std::vector<std::string> Rows() const
    {
        return nlohmann::json::parse(board->DumpState())["devices"][0]["fuseRows"].get<std::vector<std::string>>();
    }
    DeviceInfo* Record() { return r.shell.context.g_pDeviceList->GetDeviceWithCodeName("se1k"); }
    // The words of EBR block 3 as a JEDEC file of the part holds them.
    std::vector<int> Block3(const std::string& jedec)
    {
        EXPECT_EQ(ISCReadEBRInfo(jedec.c_str(), Record(), "", "", "", 4, ""), 0);
        std::vector<int> words;
        for (const CControlEBRBit& w : Record()->GetlistControlEBR()[3].GetBitList())
            words.push_back(w.GetValue());
        return words;
    }
    // What the board holds in block 3, through a read of the device.
    std::vector<int> BoardBlock3()
    {
        dialogs.ebrViews.clear();
        dialogs.ebrFiles.clear();
        Run("Read EBR", Text(e1->GetFile()));
        EXPECT_EQ(dialogs.ebrFiles.size(), 1u) << r.Pane();
        if (dialogs.ebrFiles.empty())
            return {};
        const std::string copy = r.shell.folder.File("board.jed");
        std::ofstream(copy, std::ios::binary) << dialogs.ebrFiles[0];
        return Block3(copy);
    }
    static std::string Text(const char* t) { return t ? t : ""; }
    // No temporary file of the steps is left behind.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> left;
        for (const std::string& folder : {chainview::PrivateTempFolder(), r.shell.folder.Path()})
            for (const char* name : {"tmp_rbk.jed", "tmp_rbk.bit", "tmp0.jed", "tmpBitstream.bit", "ebr_rbk.ebr"})
                if (!folder.empty() && fs::exists(folder + "/" + name))
                    left.push_back(name);
        if (e1->GetSVPFile() != nullptr && fs::exists(engine::ReadBackPath(e1->GetSVPFile())))
            left.push_back("read-back file");
        return left;
    }

    enginetest::ScriptedStepDialogs dialogs;
    XcfChainDev* e1 = nullptr;
};

// The board's rows of the EBR keep what the device held; every other row
// takes the new data file.
TEST_F(LiveEbrSteps, StaticEbrKeepsTheDevicesBlockRam)
{
    const std::string first = Fuses(1);
    Run("Erase,Program,Verify", Jedec("a.jed", first));
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    const std::vector<std::string> before = Rows();
    Run("Erase,Program,Verify", Jedec("b.jed", Inverted(first)));
    const std::vector<std::string> inverted = Rows();

    Run("Erase,Program,Verify", Jedec("a.jed", first));
    Run("Program with Static EBR", Jedec("b.jed", Inverted(first)));
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.Status(0), "PASS");
    const std::vector<std::string> after = Rows();
    ASSERT_EQ(after.size(), 32u);
    int kept = 0;
    for (std::size_t row = 0; row < after.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(after[row] == before[row] || after[row] == inverted[row]);
        kept += after[row] == before[row] ? 1 : 0;
    }
    EXPECT_EQ(kept, kEbrRows) << r.Pane();
    // The EBR view showed the read-back as a JEDEC file, and nothing stays.
    ASSERT_EQ(dialogs.ebrViews.size(), 1u);
    EXPECT_FALSE(dialogs.ebrViews[0].readBack);
    EXPECT_EQ(dialogs.ebrViews[0].device, "se1k");
    EXPECT_NE(dialogs.ebrFiles[0].find("QF1024*"), std::string::npos);
    EXPECT_EQ(Block3(r.shell.folder.File("a.jed")), BoardBlock3());
    EXPECT_TRUE(Leftovers().empty()) << Leftovers()[0];
}

// A PROM image goes into block 3 as the family's placement puts it; the
// other blocks keep the data file's values.
TEST_F(LiveEbrSteps, UserFlashFromPromFilesOfEachKind)
{
    const std::string hex = std::string(TARKON_TESTDATA_DIR) + "/hex/in.hex";
    if (!fs::exists(hex))
        GTEST_SKIP() << "shared test data not found at " << hex;
    if (std::system("command -v srec_cat >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "srec_cat is not installed (scripts/install-deps installs it)";
    // The image of the Intel hex file as srec_cat reads it, each byte
    // bit-reversed as the engine's converter writes it.
    const std::string srec = r.shell.folder.File("srec.bin");
    const std::string command = "srec_cat '" + hex + "' -Intel -Bit_Reverse -offset - -minimum-addr '" + hex +
                                "' -Intel -o '" + srec + "' -Binary";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string hexImage = ReadBytes(srec);
    ASSERT_EQ(hexImage.size(), 64u);

    std::string binImage;
    for (int i = 0; i < 64; ++i)
        binImage += static_cast<char>(i * 37 + 5);
    const std::string bin = r.shell.folder.File("image.bin");
    std::ofstream(bin, std::ios::binary) << binImage;
    // Digits in pairs, with blanks and line breaks between and inside them.
    const std::string mem = r.shell.folder.File("image.mem");
    {
        std::ofstream out(mem, std::ios::binary);
        for (std::size_t i = 0; i < binImage.size(); ++i) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%.2x", static_cast<unsigned char>(binImage[i]));
            out << pair[0] << (i % 5 == 0 ? "\n" : "") << pair[1] << (i % 8 == 7 ? "\r\n" : " ");
        }
    }
    struct Case {
        const char* name;
        std::string file;
        const std::string* image;
    };
    const Case cases[] = {{"Intel hex", hex, &hexImage}, {"binary", bin, &binImage}, {"hex text", mem, &binImage}};
    const std::string data = Jedec("data.jed", Fuses(3));
    std::vector<int> blocks012;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e1->GetDeviceOption()->NewUSFOption();
        e1->GetDeviceOption()->GetUSFOption()->SetUSFFile(c.file.c_str());
        dialogs.ebrViews.clear();
        Run("XFLASH Program USF from PROM file", data);
        ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
        EXPECT_EQ(r.Status(0), "PASS");
        EXPECT_EQ(r.Pane().find("PROM file size is bigger"), std::string::npos) << "64 bytes fill block 3 exactly";
        EXPECT_EQ(dialogs.ebrViews.size(), 1u) << "the preview of what is programmed";
        EXPECT_TRUE(Leftovers().empty()) << Leftovers()[0];

        std::vector<CControlEBRBit> expected = Record()->GetlistControlEBR()[3].GetBitList();
        const std::vector<int> fromFile = Block3(data);
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i].SetValue(fromFile[i]);
        std::size_t at = 0;
        dialogs::FillEbrBlock(expected, dialogs::EbrScheme::kOnePass,
                             [&] { return at < c.image->size() ? static_cast<unsigned char>((*c.image)[at++]) : -1; });
        std::vector<int> words;
        for (const CControlEBRBit& w : expected)
            words.push_back(w.GetValue());
        EXPECT_EQ(BoardBlock3(), words);
        EXPECT_NE(words, fromFile);
    }
    EXPECT_EQ(ReadBytes(bin), binImage) << "the binary image is the PROM file itself, kept as it was";
}

TEST_F(LiveEbrSteps, ALargerImageGivesTheSizeNoticeOnly)
{
    const std::string bin = r.shell.folder.File("big.bin");
    std::ofstream(bin, std::ios::binary) << std::string(65, '\x5A');
    e1->GetDeviceOption()->NewUSFOption();
    e1->GetDeviceOption()->GetUSFOption()->SetUSFFile(bin.c_str());
    Run("XFLASH Program USF from PROM file", Jedec("data.jed", Fuses(4)));
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(r.Pane().find("PROM file size is bigger than the memory size.\r\nTerminated at the end of EBR3."),
              std::string::npos)
        << r.Pane();
    EXPECT_EQ(r.Status(0), "PASS");
}

// The read is shown in the EBR editor in a window; the command line shows no
// editor and logs each block's words instead.
TEST_F(LiveEbrSteps, ReadEbrIsShownOrLogged)
{
    const std::string data = Jedec("a.jed", Fuses(5));
    Run("Erase,Program,Verify", data);
    const std::vector<int> programmed = Block3(data);
    EXPECT_EQ(BoardBlock3(), programmed);
    ASSERT_EQ(dialogs.ebrViews.size(), 1u);
    EXPECT_TRUE(dialogs.ebrViews[0].readBack);
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_TRUE(Leftovers().empty()) << Leftovers()[0];

    r.shell.context.g_bCommandLineMode = true;
    r.shell.context.g_bCmdChainFileInput = true;
    Run("Read EBR", data);
    EXPECT_EQ(dialogs.ebrViews.size(), 1u);
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded);
    std::string line = "\r\n\tEBR3:\r\n\t\t";
    for (std::size_t i = 0; i < 16; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i ? " %.2X" : "%.2X", static_cast<unsigned>(programmed[i]));
        line += hex;
    }
    EXPECT_NE(r.shell.Log().find(line), std::string::npos) << line << "\n" << r.shell.Log();
    EXPECT_TRUE(Leftovers().empty()) << Leftovers()[0];
}

} // namespace
