// jedbuild on the SF-128 test device (eight rows of 16 fuses): the capture
// pass on read-back SVF, the JEDEC files it builds, checked by a JESD3
// checker and read back, and the composite road through the TDO tool.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/tests/ToolRun.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/TestSupport.h"
#include "devicedb/DatabaseLoader.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "tools/jedbuild/JedBuild.h"

namespace {

namespace fs = std::filesystem;

// The value comes from the build as a macro. The tests only read here; whatever a run changes is
// first copied into the work folder.
const fs::path kData = JEDBUILD_TEST_DATA;
// SetUp links each of these beside the test's program folder, since Run looks for them in
// Environment::programDir.
const char* const kSupport[] = {"QorXCF.dtd",        "QorXDF.dtd",    "SVF_Plus.dtd",
                                "DIV_Avid_Iviz.dtd", "ErrorList.txt", "PackagePinMap.dat"};

// Binary mode keeps the CR LF pairs, so a checksum over the text sees the bytes as they are on
// disk. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The temporary stream is closed at the end of the statement, so the text is on disk before the
// next line runs the converter.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A program folder with the support files and the test database, and a
// work folder for inputs and outputs.
class JedBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so it needs a writable string of
        // our own, not a literal.
        std::string pattern = (fs::temp_directory_path() / "jedbuild_test_XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        fs::create_directories(Program());
        // Links instead of copies: a test can remove one from its program folder and the real file
        // stays.
        for (const char* name : kSupport)
            fs::create_symlink(fs::path(TARKON_BIN_DIR) / name, Program() / name);
        fs::create_directory_symlink(kData / "DataBase", Program() / "DataBase");
    }
    // remove_all deletes symbolic links without following them, so the support files and the
    // database outlive the test.
    void TearDown() override { fs::remove_all(m_root); }

    fs::path Program() const { return m_root / "prog"; }
    fs::path Work(const std::string& name) const { return m_root / name; }
    // The input is copied because a run with -r and no output name puts the .jed beside its input,
    // which must not be the test data folder. Overwriting lets a test ask for the same input
    // twice.
    fs::path Input(const std::string& name) const
    {
        fs::copy_file(kData / name, Work(name), fs::copy_options::overwrite_existing);
        return Work(name);
    }

    struct Outcome {
        int code;
        std::string messages;
    };
    // Runs the program in this process, with memory streams in place of the console: `answer` is
    // what the user types, and everything written to env.out comes back as messages.
    Outcome Convert(const std::vector<std::string>& args, const std::string& answer = "")
    {
        char* text = nullptr;
        std::size_t size = 0;
        jedbuild::Environment env;
        env.programDir = Program().string();
        env.out = ::open_memstream(&text, &size);
        // The size counts the closing NUL, so an empty answer still gives a buffer of one byte;
        // fmemopen may refuse a size of zero. The stream reads from `answer` itself, and mode "r"
        // never writes through the cast pointer.
        env.in = ::fmemopen(const_cast<char*>(answer.data()), answer.size() + 1, "r");
        const int code = jedbuild::Run(args, env);
        // open_memstream sets text and size reliably only on a flush or close, so the stream is
        // closed before they are read. The buffer then belongs to the caller, hence the free
        // below.
        std::fclose(env.out);
        std::fclose(env.in);
        Outcome outcome{code, std::string(text, size)};
        std::free(text);
        return outcome;
    }

    std::unique_ptr<DeviceList> Database()
    {
        std::unique_ptr<DeviceList> db;
        devicedb::DatabaseLoadFailure failure;
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning a pointer cannot do.
        EXPECT_EQ(devicedb::LoadDeviceDatabase(TARKON_BIN_DIR, (kData / "DataBase").string(), "", db, failure), 0);
        return db;
    }

    // The fuses of a JEDEC file after the standard; fails the test when the
    // file is not well formed.
    std::vector<int> Fuses(const fs::path& path)
    {
        const jedtest::Jesd3File f = jedtest::CheckJesd3(ReadFile(path));
        EXPECT_EQ(f.error, "") << path;
        return f.fuses;
    }

    fs::path m_root;
};

// The shortest start that identifies the device: the first SDR with a TDO operand has to be the
// 32-bit ID. Tests append rows or faulty lines to it.
const char* kReadBackHead = "SIR 8 TDI (01);\nSDR 32 TDI (00000000) TDO (3C7E1EFB);\n";

// Gives n read-backs of 16 bits, one device row each; the hex digits are the same in every row.
std::string Rows(int n, const char* hex = "1234")
{
    std::string rows;
    for (int i = 0; i < n; ++i)
        rows += std::string("SDR 16 TDI (0000) TDO (") + hex + ");\n";
    return rows;
}

// Rows count from 1 and bytes from 0, and byte 0 holds the first two hex digits of the operand.
TEST_F(JedBuild, CaptureFillsIdRowsAndUsercode)
{
    const auto db = Database();
    SvpData data;
    const jedbuild::Capture c = jedbuild::CaptureReadBack(ReadFile(kData / "sf128_readback.svf"), *db, data);
    ASSERT_EQ(c.result, 0);
    ASSERT_NE(c.device, nullptr);
    EXPECT_STREQ(c.device->GetCodeName(), "sf128");
    ASSERT_EQ(data.GetDataFieldCount(), 3);
    EXPECT_EQ(data.GetDataField("ID")->GetRowCount(), 1);
    SVFDataField* fuses = data.GetDataField("FuseArray_TDI");
    ASSERT_EQ(fuses->GetRowCount(), 8);
    EXPECT_EQ(fuses->GetRow(1)->ReadData(0), 0xA5);
    EXPECT_EQ(fuses->GetRow(1)->ReadData(1), 0xC3);
    SVFDataField* usercode = data.GetDataField("Usercode_TDI");
    ASSERT_EQ(usercode->GetRowCount(), 1);
    EXPECT_EQ(usercode->GetRow(1)->ReadData(0), 0xCA);
}

// Twelve bits in a row of 16: the digits sit at the low end and the four fuses not read are ones.
// ABC thus becomes FABC, that is bytes FA and BC.
TEST_F(JedBuild, CaptureRowHoldsTheDigitsLastDigitLow)
{
    const auto db = Database();
    SvpData data;
    const std::string svf = std::string(kReadBackHead) + "SDR 12 TDI (000) TDO (ABC);\n";
    ASSERT_EQ(jedbuild::CaptureReadBack(svf, *db, data).result, 0);
    BByteBuffer* row = data.GetDataField("FuseArray_TDI")->GetRow(1);
    EXPECT_EQ(row->ReadData(0), 0xFA);
    EXPECT_EQ(row->ReadData(1), 0xBC);
}

TEST_F(JedBuild, CaptureErrors)
{
    const struct {
        const char* name;
        std::string svf;
        int result;
    } cases[] = {
        {"32 bits among the rows", std::string(kReadBackHead) + Rows(3) + "SDR 32 TDI (0) TDO (12345678);\n", -7},
        {"unknown ID", "SDR 32 TDI (0) TDO (12345678);\n", -7},
        {"first read not an ID", "SDR 16 TDI (0) TDO (1234);\n", -7},
        {"no read-back at all", "SIR 8 TDI (01);\nSDR 32 TDI (00000000);\n", -7},
        {"zero SDR length", std::string(kReadBackHead) + "SDR 0 TDI ();\n", -78},
        {"read-back longer than any row", std::string(kReadBackHead) + "SDR 91625325739 TDI (0) TDO (0);\n", -79},
        {"more rows than any fuse map",
         std::string(kReadBackHead) + [] {
             std::string rows;
             // 17 read-backs of 1048576 bits make 17825792 bits in all, which has to end in the
             // same code as one read-back that is too long.
             for (int i = 0; i < 17; ++i)
                 rows += "SDR 1048576 TDI (0) TDO (0);\n";
             return rows;
         }(),
         -79},
        {"negative HIR", "HIR -1;\n", -75},
        {"unknown state", "STATE SHIFTDR;\n", -1},
        {"QOREN value", "QOREN MAYBE;\n", -70},
    };
    const auto db = Database();
    for (const auto& c : cases) {
        // A fresh data set for each case, so rows captured before one error cannot affect the
        // next.
        SvpData data;
        EXPECT_EQ(jedbuild::CaptureReadBack(c.svf, *db, data).result, c.result) << c.name;
    }
    // A line of any length is read whole.
    SvpData data;
    // The 5000 blanks push the TDO operand far along the line; a reader with a shorter fixed
    // buffer would lose it and capture no row.
    const std::string wide = std::string(kReadBackHead) + "SDR 16 TDI (0000)" + std::string(5000, ' ') + "TDO (4321);\n";
    ASSERT_EQ(jedbuild::CaptureReadBack(wide, *db, data).result, 0);
    EXPECT_EQ(data.GetDataField("FuseArray_TDI")->GetRow(1)->ReadData(0), 0x43);
}

TEST_F(JedBuild, ReadBackBecomesTheDevicesJedecFile)
{
    const fs::path svf = Input("sf128_readback.svf");
    // With -r and no output name, the JEDEC file takes the input's name with the extension .jed.
    const Outcome run = Convert({svf.string(), "-r"});
    ASSERT_EQ(run.code, 0) << run.messages;
    const fs::path jed = Work("sf128_readback.jed");
    EXPECT_NE(run.messages.find("Convert SVF to JEDEC file: Successful.\r\n" + jed.string() +
                                " file created.\r\nFile Checksum: 0x05E0\r\n"),
              std::string::npos)
        << run.messages;
    EXPECT_EQ(Fuses(jed), Fuses(kData / "sf128.jed"));
    // The same value as in the message, here taken from the file by the JESD3 checker, so the
    // printed checksum and the written one must agree.
    EXPECT_EQ(jedtest::CheckJesd3(ReadFile(jed)).c, 0x05E0);

    // The file read back into fuse data gives the rows of the read-back.
    const auto db = Database();
    // Looks the device up by the ID of the read-back, as reading a JEDEC file back needs to be
    // told its device.
    DeviceInfo* device = db->GetDeviceWithCommAndIDNoMask("JTAG", 0x3C7E1EFB);
    SvpData back;
    ASSERT_EQ(JEDEC2SVFPlus(jed.c_str(), device, 1, &back, "", Work("").c_str(), "SIM8", ""), 0);
    BByteBuffer* first = back.GetDataField("FuseArray_TDI")->GetRow(1);
    EXPECT_EQ(first->ReadData(0), 0xA5);
    EXPECT_EQ(first->ReadData(1), 0xC3);
}

// Without -r the output name is accepted but no file remains, neither under that name nor under
// the default one; only the checksum is reported.
TEST_F(JedBuild, ChecksumOnlyLeavesNoJedecFile)
{
    const fs::path svf = Input("sf128_readback.svf");
    const Outcome run = Convert({svf.string(), Work("out.jed").string()});
    ASSERT_EQ(run.code, 0) << run.messages;
    EXPECT_NE(run.messages.find("Calculate Jedec file Checksum: Successful.\r\nFile Checksum: 0x05E0\r\n"),
              std::string::npos)
        << run.messages;
    EXPECT_FALSE(fs::exists(Work("out.jed")));
    EXPECT_FALSE(fs::exists(Work("sf128_readback.jed")));
}

// Only the last extension is replaced, so my.design.svf gives my.design.jed. The switch works in
// either case, while OUT.JED must not be changed to lower case.
TEST_F(JedBuild, OutputNamesKeepTheirCase)
{
    fs::copy_file(kData / "sf128_readback.svf", Work("my.design.svf"));
    ASSERT_EQ(Convert({Work("my.design.svf").string(), "-r"}).code, 0);
    EXPECT_TRUE(fs::exists(Work("my.design.jed")));
    ASSERT_EQ(Convert({Work("my.design.svf").string(), "-R", Work("OUT.JED").string()}).code, 0);
    EXPECT_TRUE(fs::exists(Work("OUT.JED")));
}

// The answer n ends the run with the failure code and leaves the old content. A bare Enter counts
// as yes. The refusal comes first, so old.jed still exists and the question is asked again in the
// second run.
TEST_F(JedBuild, OverwriteQuestion)
{
    const fs::path svf = Input("sf128_readback.svf");
    WriteFile(Work("old.jed"), "old");
    const Outcome no = Convert({svf.string(), "-r", Work("old.jed").string()}, "n\n");
    EXPECT_EQ(no.code, -1);
    EXPECT_NE(no.messages.find(Work("old.jed").string() + ": This file already exists\r\nOverwrite existing file(y/n)?"),
              std::string::npos);
    EXPECT_NE(no.messages.find(svf.string() + " File:Process Error.\r\n"), std::string::npos);
    EXPECT_EQ(ReadFile(Work("old.jed")), "old");
    const Outcome enter = Convert({svf.string(), "-r", Work("old.jed").string()}, "\n");
    EXPECT_EQ(enter.code, 0) << enter.messages;
    EXPECT_EQ(Fuses(Work("old.jed")), Fuses(kData / "sf128.jed"));
}

TEST_F(JedBuild, FailuresEndWithProcessError)
{
    // The same text gives -7 in the capture pass; here it must reach the user as a message and
    // leave no output file.
    WriteFile(Work("mid.svf"), std::string(kReadBackHead) + Rows(3) + "SDR 32 TDI (0) TDO (12345678);\n");
    const Outcome mid = Convert({Work("mid.svf").string(), "-r"});
    EXPECT_EQ(mid.code, -1);
    EXPECT_NE(mid.messages.find("Device is unrecognizable. Cannot continued.\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(Work("mid.jed")));

    // No SDR line at all, so no device is identified, and the run must not report success for an
    // empty capture.
    WriteFile(Work("none.svf"), "SIR 8 TDI (01);\n");
    const Outcome none = Convert({Work("none.svf").string()});
    EXPECT_EQ(none.code, -1);
    EXPECT_EQ(none.messages.find("Successful"), std::string::npos) << none.messages;

    // The TDI operand on the second line is never closed.
    WriteFile(Work("bad.svf"), "SIR 8 TDI (01);\nSDR 16 TDI (12\n");
    const Outcome bad = Convert({Work("bad.svf").string()});
    EXPECT_EQ(bad.code, -1);
    EXPECT_NE(bad.messages.find(" File: syntax error at line "), std::string::npos) << bad.messages;

    const Outcome missing = Convert({Work("missing.svf").string()});
    EXPECT_EQ(missing.code, -1);
    EXPECT_NE(missing.messages.find("\n" + Work("missing.svf").string() + ": File not found!\n"), std::string::npos);
}

TEST_F(JedBuild, StartUpNeedsSupportFilesAndDatabase)
{
    const Outcome usage = Convert({});
    EXPECT_EQ(usage.code, -1);
    EXPECT_NE(usage.messages.find("\nInitialize....\n\nUsage: jedbuild "), std::string::npos) << usage.messages;
    // This comes after the usage run, which needs the folder complete. Input x.svf is never
    // created, yet the message expected is the one about the support file.
    fs::remove(Program() / "PackagePinMap.dat");
    const Outcome support = Convert({"x.svf"});
    EXPECT_EQ(support.code, -1);
    EXPECT_NE(support.messages.find("File: PackagePinMap.dat cannot be opened or cannot be found in the same "
                                    "directory as jedbuild.EXE.\r\n This file is necessary to run jedbuild.EXE.\r\n"),
              std::string::npos)
        << support.messages;
}

TEST_F(JedBuild, CompositeRoad)
{
    const fs::path cmp = Input("sf128.cmp");
    const Outcome run = Convert({cmp.string(), "-r", Work("c.jed").string()});
    ASSERT_EQ(run.code, 0) << run.messages;
    EXPECT_NE(run.messages.find("Convert Composite to JEDEC file: Successful.\r\n"), std::string::npos);
    EXPECT_EQ(Fuses(Work("c.jed")), Fuses(kData / "sf128.jed"));

    // The actual ID differs from the expected one in a single digit, 3C7E2EFB against 3C7E1EFB,
    // and no device in the test database has it, hence "Unknown".
    const Outcome wrong = Convert({Input("sf128_wrongid.cmp").string()});
    EXPECT_EQ(wrong.code, -1);
    EXPECT_NE(wrong.messages.find("SVF Device ID : \t0x3C7E1EFB\t(sf128) \r\nActual Device ID :\t0x3C7E2EFB\t(Unknown) "
                                  "\r\ndoesn't match. Cannot continued.\r\n"),
              std::string::npos)
        << wrong.messages;
    const Outcome unknown = Convert({Input("unknown.cmp").string()});
    EXPECT_EQ(unknown.code, -1);
    EXPECT_NE(unknown.messages.find(": \r\nDevice is unknown. Cannot continued.\r\n"), std::string::npos)
        << unknown.messages;
}

// An input FIFO that no program writes is refused before it is opened,
// which would wait for ever; the program runs under timeout(1), so a wait
// that came back fails here instead of hanging.
TEST_F(JedBuild, AFifoInputIsRefusedWithoutWaiting)
{
    const bkittest::TempFolder dir;
    ASSERT_EQ(::mkfifo(dir.File("f.svf").c_str(), 0600), 0);
    // timeout passes on the program's own exit status, but returns 124 when the 20 seconds run
    // out, so a code of -1 can only come from a refusal. Both names are relative to the temporary
    // folder.
    const bkittest::Run run =
        bkittest::RunProgram(dir, {"timeout", "20", bkittest::kBin + "/jedbuild", "f.svf", "-r", "out.x"});
    EXPECT_EQ(run.code, -1) << run.out;
    EXPECT_NE(run.out.find("\nf.svf: File not found!\n"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir.File("out.x")));
}

TEST_F(JedBuild, TheProgramFindsItsFilesBesideItself)
{
    const fs::path svf = Input("sf128_readback.svf");
    // A copy and not a link, because the program takes its folder from its own executable path,
    // and a link could resolve to the build folder. This run goes through main, which the runs
    // made by Convert skip.
    fs::copy_file(fs::path(TARKON_BIN_DIR) / "jedbuild", Program() / "jedbuild");
    const std::string cmd = (Program() / "jedbuild").string() + " " + svf.string() + " -r > /dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(Fuses(Work("sf128_readback.jed")), Fuses(kData / "sf128.jed"));
}

} // namespace
