#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "algorithm/SvfLint.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/svf/tests/SvfTestSupport.h"

namespace svftest {
namespace {

// The EBR step on its own, as the device writer calls it.
class EbrEngine : public CGenerateSVFDlg {
public:
    using CGenerateSVFDlg::CGenerateSVFDlg;
    using CGenerateSVFDlg::EbrSourceStatements;
};

// The PROM image of the tests: 1027 bytes, every bit 1 (written as 0) but
// one bit in each of the four passes over row 1 of EBR_A and one in the
// piece of EBR_S.
std::vector<unsigned char> PromImage()
{
    std::vector<unsigned char> image(1027, 0xFF);
    image[0] = 0xFE;    // pass 1 (s 0), t 0: row bit 0
    image[256] = 0xFD;  // row 65 (s 2), t 1: 2 + 4 r(0) + 64 = 66
    image[513] = 0x7F;  // row 129 (s 1), t 15: 1 + 4 r(7) + 64 = 121
    image[771] = 0xFB;  // row 193 (s 3), t 26: 3 + 4 r(13) = 47
    image[1026] = 0xBF; // EBR_S's 17-byte piece, t 22: 0 + 4 r(11) = 52
    return image;
}

unsigned char Reverse(unsigned char b)
{
    unsigned char r = 0;
    for (int i = 0; i < 8; ++i)
        r = static_cast<unsigned char>(r | (((b >> i) & 1) << (7 - i)));
    return r;
}

// Intel hex of the image: the converter reverses every byte, so the file
// holds them reversed. Optionally with a wrong checksum in one record.
std::string IntelHex(const std::vector<unsigned char>& image, bool badChecksum = false)
{
    std::string text;
    for (std::size_t at = 0; at < image.size(); at += 16) {
        const std::size_t n = std::min<std::size_t>(16, image.size() - at);
        unsigned sum = static_cast<unsigned>(n + (at >> 8) + (at & 0xFF));
        char line[64];
        std::snprintf(line, sizeof line, ":%02X%04X00", static_cast<unsigned>(n), static_cast<unsigned>(at));
        text += line;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char b = Reverse(image[at + i]);
            sum += b;
            std::snprintf(line, sizeof line, "%02X", b);
            text += line;
        }
        unsigned check = (0x100 - (sum & 0xFF)) & 0xFF;
        if (badChecksum && at == 512)
            check ^= 1;
        std::snprintf(line, sizeof line, "%02X\n", check);
        text += line;
    }
    return text + ":00000001FF\n";
}

// The image as hex text: lower-case digits, blanks and line breaks between.
std::string HexText(const std::vector<unsigned char>& image)
{
    std::string text;
    for (std::size_t i = 0; i < image.size(); ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x", image[i]);
        text += pair;
        text += (i + 1) % 20 == 0 ? "\r\n" : " ";
    }
    return text;
}

// The statement worked out from the bit rule: EBR_A (the last entry) first,
// 64 lines; row 1 holds the four marked bits, row 2 in bytes 16 and 17
// (never filled) what the data file gives at its address 1 (all ones); the
// other rows are zero. Then EBR_S, a single 17-byte line.
std::string ExpectedStatement()
{
    std::string text = "\nSOURCE \"PROMBUFF\" 1169\n\"";
    text += "800000000001000020000000000000400000\n";
    text += std::string(32, '0') + "FFFF\n";
    for (int row = 2; row < 64; ++row)
        text += std::string(36, '0') + "\n";
    text += "0000000000000800000000000000000000";
    return text + "\";\n\n";
}

class Ebr : public ::testing::Test {
protected:
    Ebr() : engine(s.shell.context) { s.shell.UseLog(); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = s.shell.folder.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    int Run(const std::string& prom, std::string& header, const char* part = "TV2-SIM8")
    {
        return engine.EbrSourceStatements("Program with Static EBR", part, kData + "tv2.jed", prom, header);
    }
    std::vector<std::string> FolderFiles()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(s.shell.folder.File("")))
            if (e.is_regular_file())
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    CheckedSvfShell s;
    EbrEngine engine;
};

TEST_F(Ebr, ThePromFileFillsTheEntriesByTheBitRule)
{
    ASSERT_EQ(s.loaded, 0);
    const std::vector<unsigned char> image = PromImage();
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"prom.hex", IntelHex(image)},
        {"prom.txt", HexText(image)},
        {"prom.bin", std::string(image.begin(), image.end())},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        s.loaded = tarkon::LoadStartupDeviceDatabase(s.shell.context); // a fresh record each time
        const std::string prom = Write(f.name, f.text);
        const auto before = FolderFiles();
        std::string header = "head";
        ASSERT_EQ(Run("  " + prom + " ", header), 0) << s.shell.Log();
        EXPECT_EQ(header, "head" + ExpectedStatement());
        // The record keeps the filled contents; the converted image is gone.
        DeviceInfo* record = s.shell.context.g_pDeviceList->GetDeviceWithPON("TV2-SIM8", false);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetlistControlEBR()[1].GetBitList()[0].GetValue(), 0x80);
        EXPECT_EQ(record->GetlistControlEBR()[0].GetBitList()[6].GetValue(), 0x08);
        EXPECT_EQ(FolderFiles(), before);
    }
}

// The whole file of a Tavrin part: the statement stands after the header
// as a statement (not a comment) before the device's first scan, and goes
// with the header when comments are off.
TEST_F(Ebr, TheSourceStatementFollowsTheHeaderOfASingleDeviceFile)
{
    const std::string prom = Write("prom.bin", std::string(1169, '\xFF'));
    for (int comments : {1, 0}) {
        SCOPED_TRACE(comments);
        s.loaded = tarkon::LoadStartupDeviceDatabase(s.shell.context);
        XcfProject project;
        XcfChain* chain = project.NewChain();
        chain->SetComm("JTAG");
        XcfChainDev* d = AddFuseDevice(chain, 1, "Program with Static EBR", kData + "tv2.jed");
        d->SetName("tv2");
        d->SetFamily("Tavrin");
        d->SetPON("TV2-SIM8");
        d->GetDeviceOption()->NewUSFOption()->SetUSFFile(prom.c_str());
        EbrEngine builder(s.shell.context);
        builder.m_bWriteComments = comments;
        builder.m_strOutputName = "/out/board.svf";
        builder.SetProject(&project);
        builder.m_strDataFile = kData + "tv2.jed";
        const std::string out = s.shell.folder.File("tv2.svf");
        ASSERT_GE(builder.BuildSingleSVF(out.c_str(), 1, 0), 0) << s.shell.Log();
        builder.DeleteTempFiles();
        const std::string text = shelltest::ReadText(out);
        const std::size_t source = text.find("\r\nSOURCE \"PROMBUFF\" 1169\r\n\"");
        const std::size_t scan = text.find("SIR");
        ASSERT_NE(scan, std::string::npos) << text;
        if (!comments) {
            EXPECT_EQ(text.find("SOURCE"), std::string::npos) << text;
            continue;
        }
        ASSERT_NE(source, std::string::npos) << text;
        EXPECT_LT(text.find("! File name: /out/board.svf\r\n"), source);
        EXPECT_LT(text.find("\";\r\n", source), scan);
        svflint::Finding finding;
        EXPECT_EQ(svflint::CheckFile(out, &finding), 0) << finding.message;
    }
}

TEST_F(Ebr, OtherFamiliesNameThePromFile)
{
    std::string header;
    EXPECT_EQ(engine.EbrSourceStatements("Program with Static EBR", "SF256-SIM8", "", "", header), 0);
    EXPECT_EQ(header, "\nSOURCE \"PROMFILE\" \"prom_file_name\" ;\n");
    header.clear();
    EXPECT_EQ(engine.EbrSourceStatements("Erase,Program,Verify", "TV2-SIM8", "", "", header), 0);
    EXPECT_EQ(header, "");
}

TEST_F(Ebr, RefusalsLeaveTheHeaderAndTheFolderAsTheyWere)
{
    const std::vector<unsigned char> image = PromImage();
    const std::string structure = "\r\nDevice %s: Program with Static EBR \r\nFailed to read the EBR structure.\r\n";
    const struct {
        const char* what;
        std::string prom;
        const char* part;
        std::string message;
    } cases[] = {
        {"empty EBR list", Write("a.hex", IntelHex(image)), "TV0-SIM8", "TV0-SIM8"},
        {"no PROM kind", Write("prom.dat", "00"), "TV2-SIM8", "prom.dat: Data file is invalid.\r\n"},
        {"missing file", s.shell.folder.File("none.hex"), "TV2-SIM8", "none.hex: Data file is invalid.\r\n"},
        {"checksum error", Write("bad.hex", IntelHex(image, true)), "TV2-SIM8", "bad.hex: Data file is invalid.\r\n"},
        {"not hex text", Write("bad.txt", "00 1G"), "TV2-SIM8", "bad.txt: Data file is invalid.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = FolderFiles();
        std::string header = "head";
        EXPECT_EQ(Run(c.prom, header, c.part), CGenerateSVFDlg::kRefused);
        EXPECT_EQ(header, "head");
        const std::string box = s.shell.ui.Texts("box").back();
        if (std::string(c.what) == "empty EBR list") {
            char text[200];
            std::snprintf(text, sizeof text, structure.c_str(), c.part);
            EXPECT_EQ(box, text);
        } else {
            EXPECT_NE(box.find(c.message), std::string::npos) << box;
        }
        EXPECT_EQ(FolderFiles(), before);
    }
}

} // namespace
} // namespace svftest
