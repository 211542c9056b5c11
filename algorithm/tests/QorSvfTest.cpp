// qorSVF's entry: U3's JEDEC file into SVF, played by OpenOCD on a board
// that holds U3 alone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "algorithm/QorSvf.h"
#include "algorithm/tests/SvfCheck.h"

namespace {

namespace fs = std::filesystem;

// Doubles as the program folder handed to fnQorSVF and as the source of the support files that one
// test copies into a folder of its own.
const std::string kBin = TARKON_BIN_DIR;
const std::string kJedec = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";

// The rows of u3.jed as the device holds them after programming.
const std::vector<std::string> kU3Rows = {"A5A55A5A", "FFFFFFFF", "00000000", "F77DB57B",
                                          "FFFF0000", "0000FFFF", "F7B3D591", "E6A2C480"};

// Gives each test a scratch folder named after the process id and the test, so test processes
// running side by side do not share files. TearDown removes it with all its content, so nothing in
// it outlives the test.
class QorSvf : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("qorsvf_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string File(const std::string& name) const { return (m_dir / name).string(); }
    static std::string Read(const std::string& path)
    {
        // Binary mode keeps the "\r\n" line ends that the tests search for. A file that cannot be
        // opened reads as an empty string, so a check for "" alone does not prove that the file
        // exists.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The default board's U3 alone: the SVF has no header or trailer.
    std::string U3Board() const
    {
        nlohmann::json board =
            nlohmann::json::parse(std::ifstream(std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json"));
        // Copies the last device before the list that holds it is replaced; a reference would
        // dangle after the assignment on the next line.
        nlohmann::json u3 = board["devices"].back();
        board["devices"] = nlohmann::json::array({u3});
        const std::string path = File("u3_board.json");
        // The temporary stream is closed at the end of the statement, so the board file is
        // complete before its path is returned.
        std::ofstream(path) << board.dump(2);
        return path;
    }
    fs::path m_dir;
};

TEST_F(QorSvf, ProgramsU3FromItsJedecFile)
{
    const std::string svf = File("u3.svf");
    ASSERT_EQ(fnQorSVF(kBin.c_str(), "SF256", "jpv", kJedec.c_str(), svf.c_str()), 0);
    // The first check below wants the header to begin within the first 8 characters. A missing
    // header fails it too, because npos is the largest size_t value.
    const std::string text = Read(svf);
    // The port writes the header as the file's first comment block.
    EXPECT_LT(text.find("! Brenvok\r\n! Serial Vector Format (.SVF) File.\r\n"), 8u) << text.substr(0, 200);
    EXPECT_NE(text.find("! CREATED BY:    qorSVF Version 1.0\r\n"), std::string::npos);
    EXPECT_NE(text.find("! Device: sf256  Erase,Program,Verify " + kJedec), std::string::npos);
    EXPECT_NE(text.find("!BRENVOK_NOTE \"Device\" \"sf256\""), std::string::npos);
    const nlohmann::json played = svftest::CheckWrittenSvf(svf, U3Board(), File("state.json"));
    // The text checks above have run by now, so a machine without OpenOCD still tests the writer
    // and skips just the comparison of the fuse rows.
    if (svftest::OpenOcd().empty())
        GTEST_SKIP() << "OpenOCD is not installed: the SVF was checked but not played";
    // Without a played state there is no "devices" list to index, so the test stops here.
    ASSERT_TRUE(played.is_object());
    EXPECT_EQ(played["devices"][0]["fuseRows"].get<std::vector<std::string>>(), kU3Rows);
}

TEST_F(QorSvf, RefusalsKeepAnExistingOutput)
{
    const std::string svf = File("old.svf");
    const std::string other = File("other.jed");
    // The literal is split before "0000" because a hexadecimal escape takes in all hex digits that
    // follow it; "\x030000" would be one escape instead of the end mark and four digits.
    std::ofstream(other) << "\x02*QF8*L0 00000000*\x03" "0000";
    struct Case {
        const char* dir;
        const char* device;
        const char* op;
        const char* jedec;
        int code;
    };
    const std::string none = File("none.jed");
    const std::string empty = File("empty");
    // A program folder that exists but holds no support files; its row expects the same code, -6,
    // as the row with the missing JEDEC file.
    fs::create_directories(empty);
    const Case cases[] = {
        {kBin.c_str(), nullptr, "PV", kJedec.c_str(), -5},
        {kBin.c_str(), "SF256", "", kJedec.c_str(), -8},
        {kBin.c_str(), "SF256", "PV", nullptr, -7},
        {nullptr, "SF256", "PV", kJedec.c_str(), -4},
        {empty.c_str(), "SF256", "PV", kJedec.c_str(), -6},
        {kBin.c_str(), "SF256", "PV", none.c_str(), -6},
        {kBin.c_str(), "NOSUCH", "PV", kJedec.c_str(), 5},
        {kBin.c_str(), "SF256 x", "PV", other.c_str(), 5},
        {kBin.c_str(), "SF256", "XYZ", kJedec.c_str(), -12},
    };
    for (const Case& c : cases) {
        // Writes the old content anew for each row, so a row that damaged the file cannot
        // influence the next one.
        std::ofstream(svf) << "old";
        EXPECT_EQ(fnQorSVF(c.dir, c.device, c.op, c.jedec, svf.c_str()), c.code) << (c.device ? c.device : "null");
        EXPECT_EQ(Read(svf), "old");
    }
    // A null output path and a path in a folder that does not exist give the same code.
    EXPECT_EQ(fnQorSVF(kBin.c_str(), "SF256", "PV", kJedec.c_str(), nullptr), -11);
    EXPECT_EQ(fnQorSVF(kBin.c_str(), "SF256", "PV", kJedec.c_str(), File("no/such/dir/x.svf").c_str()), -11);
    // Bypass needs no SVF: the output is empty.
    EXPECT_EQ(fnQorSVF(kBin.c_str(), "SF256", "NOP", kJedec.c_str(), svf.c_str()), 0);
    EXPECT_EQ(Read(svf), "");
}

// A program folder of its own whose database holds the devices the lookups
// and checks below meet: a 22V10 of 5828 fuses, whose files may also give
// 5892 (its signature fuses), known by name and by its package's JDF file; a
// device of the older protocol alone; the generic JTAG-NOP.
TEST_F(QorSvf, TheDeviceIsFoundByNameOrJdfFileAndChecked)
{
    const fs::path program = m_dir / "program";
    fs::create_directories(program / "DataBase");
    // fnQorSVF is pointed at this folder instead of kBin, so the support files have to stand
    // beside the test's own database.
    for (const char* file : {"QorXCF.dtd", "QorXDF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt"})
        fs::copy_file(fs::path(kBin) / file, program / file);
    std::ofstream(program / "DataBase" / "Tarkon.xdf")
        << "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE qorXDF SYSTEM \"QorXDF.dtd\" >\n"
           "<qorXDF version=\"1.0\">\n<Family name=\"Checks\">\n"
           "<Device name=\"JX-1\"><Comm>JTAG</Comm><Vendor>Tarkon</Vendor><CodeName>22V10</CodeName>"
           "<FullName>JX1</FullName><TotalFuses>5828</TotalFuses><Package><Type>PLCC44</Type><PON>JX1-44</PON>"
           "<JDFFile>JX100.JDF</JDFFile></Package></Device>\n"
           "<Device name=\"ZX-1\"><Comm>ZEV</Comm><Vendor>Tarkon</Vendor><CodeName>zx1</CodeName>"
           "<FullName>ZX1</FullName><TotalFuses>64</TotalFuses><Package><Type>PLCC44</Type><PON>ZX1-44</PON>"
           "<JDFFile>ZX100.JDF</JDFFile></Package></Device>\n"
           "<Device name=\"JTAG-NOP\"><Comm>JTAG</Comm><Vendor></Vendor><CodeName>JTAG-NOP</CodeName>"
           "<Package><Type>All</Type><PON>JTAG-NOP</PON></Package></Device>\n"
           "</Family>\n</qorXDF>\n";
    // Writes a JEDEC file that holds just a fuse count and a default fuse state, and names it
    // after the count, so 5892 gives f5892.jed. A second call with the same count rewrites the
    // same file with the same content.
    auto jedec = [this](int fuses) {
        const std::string path = File("f" + std::to_string(fuses) + ".jed");
        std::ofstream(path, std::ios::binary) << "\x02*QF" << fuses << "*F0*\x03" "0000";
        return path;
    };
    struct Case {
        const char* what;
        const char* device;
        // Owns its text, unlike the pointers beside it, because jedec() returns a temporary string
        // that would be gone before the loop runs.
        std::string jedec;
        int code;
    };
    // The same file of 5893 fuses gives 5 when the device is named 22V10 but -10 when it is named
    // by its JDF file, so the two ways of finding a device are told apart by their codes.
    const Case cases[] = {
        {"5892 fuses fit the device of 5828", "22V10", jedec(5892), 0},
        {"found by its JDF file", "JX100 extra", jedec(5828), 0},
        {"found by its JDF file, other fuses", "JX100 extra", jedec(5893), -10},
        {"neither name nor JDF file", "22V10", jedec(5893), 5},
        {"the older protocol alone", "ZX100", jedec(64), -4},
        {"a generic device", "JTAG-NOP", jedec(0), -4},
    };
    const std::string svf = File("out.svf");
    for (const Case& c : cases) {
        std::ofstream(svf) << "old";
        EXPECT_EQ(fnQorSVF(program.c_str(), c.device, "NOP", c.jedec.c_str(), svf.c_str()), c.code) << c.what;
        EXPECT_EQ(Read(svf), c.code == 0 ? "" : "old") << c.what << ": Bypass writes an empty file";
    }
    // The unknown operation gives -12 with a file that fits the device, while the file of 5893
    // fuses gives 5 before the operation matters. The pair pins down the order of the two checks.
    EXPECT_EQ(fnQorSVF(program.c_str(), "22V10", "XYZ", jedec(5892).c_str(), svf.c_str()), -12)
        << "the operation is looked at once the device passed";
    EXPECT_EQ(fnQorSVF(program.c_str(), "22V10", "XYZ", jedec(5893).c_str(), svf.c_str()), 5);
}

} // namespace
