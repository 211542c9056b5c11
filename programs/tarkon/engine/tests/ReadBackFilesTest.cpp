// The read-back families of the post-processing on files of other tools:
// what the engine writes and shows is checked against JESD3 on its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/TestSupport.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "rules/OperationRules.h"
#include "programs/tarkon/engine/tests/OperationTestSupport.h"

namespace {

namespace fs = std::filesystem;
using enginetest::StepShell;

// The JESD3 fuse checksum: the 16-bit sum of the fuse list read as 8-bit
// words, fuse 0 the least significant bit of the first.
unsigned Jesd3FuseChecksum(const std::vector<int>& fuses)
{
    unsigned sum = 0;
    // Adding each set fuse by its weight gives the same total as summing whole bytes, and a last
    // byte that is not full counts its missing fuses as 0. With fuses 0, 8 and 9 set the sum is 1
    // + 1 + 2 = 4.
    for (std::size_t k = 0; k < fuses.size(); ++k)
        if (fuses[k] > 0)
            sum += 1u << (k % 8);
    // The largest file here has 34192 fuses, or 4274 bytes, so the sum can pass 16 bits but not
    // 32. One cut at the end is therefore enough.
    return sum & 0xFFFF;
}

struct RealFile {
    const char* name;
    const char* record; // "" a plain record of the file's size
    // Read only when record is "": PlainDevice then gets this number as both its size arguments.
    std::uint32_t fuses;
};

const RealFile kFiles[] = {
    {"galette_GAL16V8_reg.jed", "", 2194},
    {"galette_GAL20RA10_rst.jed", "", 3274},
    {"galette_security_bit.jed", "", 2194},
    {"prjbureau_ATF1504AS_template.jed", "", 34192},
    {"galette_GAL22V10_reg.jed", "HV22V10", 5892},
};

// Only the first file of the table is probed. The others are taken to be there with it, so a
// folder that lacks one of them makes the tests fail instead of skip.
bool HaveFiles()
{
    return fs::exists(jedtest::SharedJedec("galette_GAL16V8_reg.jed"));
}

// One device whose algorithm run leaves the contents of a real file as its
// read-back file.
class ReadBackOfRealFile {
public:
    // A constructor cannot use the ASSERT macros, so the result of the conversion is kept in ok
    // and a test has to check it before it runs a step. When the conversion fails no read-back
    // file is written.
    explicit ReadBackOfRealFile(const RealFile& file) : m_original(jedtest::ReadFile(jedtest::SharedJedec(file.name)))
    {
        auto like = m_db.Get("K1-303");
        // The first character decides: for "" it is the terminating zero, and a plain one-row
        // record is made after the pattern of K1-303. Otherwise the database's own record of that
        // name is used.
        record = *file.record ? m_db.Get(file.record) : jedtest::PlainDevice(*like, file.fuses, 1, file.fuses);
        // The step holds a bare pointer, so record has to stay alive for as long as steps are run.
        t.step.record = record.get();
        t.device->SetFamily(record->GetFamily());
        const std::string path = jedtest::SharedJedec(file.name);
        SvpData data;
        ok = JEDEC2SVFPlus(path.c_str(), record.get(), 1, &data, "", "", "", "") == 0;
        if (ok)
            enginetest::WriteFuseData(t.s.shell.folder.Path(), t.ReadBack(), &data);
    }
    // Parsed from the text of the file itself and not from the converted fuse data, so that a
    // mistake in the conversion cannot hide in the expected values.
    jedtest::Jesd3File Original() const { return jedtest::CheckJesd3(m_original, false); }

    StepShell t;
    std::unique_ptr<DeviceInfo> record;
    bool ok = false;

private:
    jedtest::Devices m_db;
    std::string m_original;
};

TEST(ReadBackFiles, ReadAndSaveWritesAJesd3FileWithTheDevicesFuses)
{
    if (!HaveFiles())
        GTEST_SKIP() << "third-party JEDEC files not found in " << jedtest::SharedJedec("");
    for (const RealFile& f : kFiles) {
        SCOPED_TRACE(f.name);
        // A new shell, board and engine for each file: nothing saved or logged for one file can
        // satisfy the checks of the next.
        ReadBackOfRealFile r(f);
        ASSERT_TRUE(r.ok);
        // No file of this name exists yet, so the question about overwriting does not come up
        // here.
        const std::string dataFile = r.t.s.shell.folder.File("saved.jed");
        r.t.device->SetFile(dataFile.c_str());
        r.t.Operation("Read and Save JEDEC");
        const engine::OperationStep& step = r.t.Steps();
        ASSERT_GE(step.stepResult, 0) << r.t.s.Pane();
        EXPECT_EQ(r.t.Status(), "DONE");
        EXPECT_FALSE(fs::exists(r.t.ReadBack()));
        const jedtest::Jesd3File saved = jedtest::CheckJesd3(jedtest::ReadFile(dataFile));
        const jedtest::Jesd3File original = r.Original();
        ASSERT_EQ(saved.error, "");
        EXPECT_EQ(jedtest::Bits(saved.fuses), jedtest::Bits(original.fuses));
        // The expected sum comes from the original's fuses and not from the saved ones. A file
        // without a checksum has a negative c, which becomes a huge unsigned number and cannot
        // equal a 16-bit sum.
        EXPECT_EQ(static_cast<unsigned>(saved.c), Jesd3FuseChecksum(original.fuses));
    }
}

// The data CRC of a device whose fuses form one row: the remainder of the
// fuse list, fuse 0 first, divided by the CRC-32 polynomial 0x04C11DB7,
// from a register of zeros.
std::uint32_t FuseListCrc(const std::vector<int>& fuses)
{
    std::uint32_t reg = 0;
    for (int fuse : fuses) {
        // The top bit has to be taken before the shift drops it. No zeros are appended to the
        // list, so up to 32 fuses simply stand in the register: 1, 0, 1 gives 5. A set fuse
        // followed by 32 clear ones is the first case that is reduced, and gives 0x04C11DB7.
        const std::uint32_t top = reg >> 31;
        reg = reg << 1 | (fuse > 0 ? 1u : 0u);
        if (top)
            reg ^= 0x04C11DB7u;
    }
    return reg;
}

// The sums of a read shown in the Status cell: the JESD3 checksum, and for a
// record whose fuses form one row the data CRC.
TEST(ReadBackFiles, SumsOfTheFusesRead)
{
    if (!HaveFiles())
        GTEST_SKIP() << "third-party JEDEC files not found in " << jedtest::SharedJedec("");
    for (const RealFile& f : kFiles) {
        SCOPED_TRACE(f.name);
        const bool oneRow = *f.record == '\0';
        for (const char* operation : {"Calculate Checksum", "Calculate Data CRC"}) {
            const bool crc = std::string(operation) == "Calculate Data CRC";
            if (crc && !oneRow)
                continue; // rows with their addresses: not the bare fuse list
            // The step removes the read-back file, as checked below, so each operation needs a
            // device with a new one.
            ReadBackOfRealFile r(f);
            ASSERT_TRUE(r.ok);
            r.t.Operation(operation);
            ASSERT_GE(r.t.Steps().stepResult, 0) << r.t.s.Pane();
            const jedtest::Jesd3File original = r.Original();
            char expected[16];
            if (crc)
                std::snprintf(expected, sizeof expected, "0x%08X", static_cast<unsigned>(FuseListCrc(original.fuses)));
            else
                std::snprintf(expected, sizeof expected, "0x%04X", Jesd3FuseChecksum(original.fuses));
            EXPECT_EQ(r.t.Status(), expected) << operation;
            // the file's own C field agrees where it has one
            if (!crc && original.c >= 0) {
                // This ties the test's own checksum function to a value that another tool wrote,
                // apart from anything the engine does.
                EXPECT_EQ(static_cast<unsigned>(original.c), Jesd3FuseChecksum(original.fuses));
            }
            EXPECT_FALSE(fs::exists(r.t.ReadBack()));
            EXPECT_FALSE(fs::exists(r.t.s.shell.folder.File("A00.isc")));
        }
    }
}

// A device of 8 rows of 16 fuses whose read leaves a known fuse list.
class SmallDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing record ends SetUp with a fatal failure, and the test body is then not run.
        record = m_db.Get("PL128");
        ASSERT_TRUE(record);
        t.step.record = record.get();
        t.device->SetFamily(record->GetFamily());
        // The literal is split after the control character because D and E are hexadecimal digits
        // and would otherwise be taken into the \x escape. The same holds for the zeros after \x03
        // below.
        std::string text = "\x02" "DESIGN NAME: small*\nQF128*\nF0*\nL00000\n";
        // Odd rows are the complement of even ones, and neither pattern reads the same backwards.
        // Rows that are shifted, swapped with a neighbour or reversed therefore change the list.
        for (int r = 0; r < 8; ++r)
            text += std::string(r % 2 ? "1110010001001110" : "0001101110110001") + "\n";
        text += "*\n\x03" "0000\n";
        const std::string source = t.s.shell.folder.File("source.jed");
        jedtest::WriteFile(source, text);
        SvpData data;
        ASSERT_EQ(JEDEC2SVFPlus(source.c_str(), record.get(), 1, &data, "", "", "", ""), 0);
        enginetest::WriteFuseData(t.s.shell.folder.Path(), t.ReadBack(), &data);
        fuses = jedtest::Bits(jedtest::CheckJesd3(text, false).fuses);
        // Only the name is set. Each test decides whether a file is there before the step runs.
        dataFile = t.s.shell.folder.File("design.jed");
    }
    std::string SavedFuses() const { return jedtest::Bits(jedtest::CheckJesd3(jedtest::ReadFile(dataFile)).fuses); }

    StepShell t;
    std::unique_ptr<DeviceInfo> record;
    std::string fuses;
    std::string dataFile;

private:
    jedtest::Devices m_db;
};

TEST_F(SmallDevice, ExistingDataFileIsReplacedOnlyWhenTheUserSaysSo)
{
    jedtest::WriteFile(dataFile, "old contents");
    t.device->SetFile(dataFile.c_str());
    t.Operation("Read and Save JEDEC");
    t.s.shell.ui.answers = {0};
    // Steps() returns a reference to the shell's one step, so kept and saved below are the same
    // object. What is expected of the refusal has to be checked before the second call.
    const engine::OperationStep& kept = t.Steps();
    EXPECT_EQ(t.s.shell.ui.Texts("yesno").back(), dataFile + "\r\nThis file already exists.\r\nOverwrite existing file?");
    EXPECT_TRUE(kept.endDevice);
    EXPECT_FALSE(kept.deviceFailed);
    EXPECT_GE(kept.stepResult, 0);
    EXPECT_EQ(jedtest::ReadFile(dataFile), "old contents");
    // The refusal leaves the read-back file in place, and the second try works from it without
    // another read.
    EXPECT_TRUE(fs::exists(t.ReadBack()));
    EXPECT_NE(t.Status(), "FAIL");

    t.s.shell.ui.answers = {1};
    const engine::OperationStep& saved = t.Steps();
    EXPECT_FALSE(saved.endDevice);
    EXPECT_EQ(SavedFuses(), fuses);
    EXPECT_EQ(t.Status(), "DONE");
}

TEST_F(SmallDevice, CommandLineReplacesWithoutAsking)
{
    t.s.shell.context.g_bCommandLineMode = true;
    jedtest::WriteFile(dataFile, "old contents");
    t.device->SetFile(dataFile.c_str());
    t.Operation("Read and Save JEDEC");
    EXPECT_GE(t.Steps().stepResult, 0);
    EXPECT_TRUE(t.s.shell.ui.Texts("yesno").empty());
    EXPECT_EQ(SavedFuses(), fuses);
    EXPECT_NE(jedtest::ReadFile(dataFile).find("\r\nCREATED BY: Brenvok 18.0.2\r\n"), std::string::npos)
        << "the main program's own header line";
}

TEST_F(SmallDevice, AFailedSaveKeepsTheDataFile)
{
    jedtest::WriteFile(dataFile, "old contents");
    t.device->SetFile(dataFile.c_str());
    t.Operation("Read and Save JEDEC");
    // A read that brought back no fuses: the conversion fails half-way.
    SvpData nothing;
    // The data has a status field and no fuse field. Writing it replaces the good read-back file
    // from SetUp.
    chainview::AddByteField(nothing, "STATUS", {0});
    enginetest::WriteFuseData(t.s.shell.folder.Path(), t.ReadBack(), &nothing);
    const engine::OperationStep& step = t.Steps();
    EXPECT_LT(step.stepResult, 0);
    EXPECT_TRUE(step.endDevice);
    EXPECT_TRUE(step.deviceFailed);
    EXPECT_EQ(t.Status(), "FAIL");
    EXPECT_NE(t.s.Pane().find("\r\n\tRead and Save Data File: Operation Failed.\r\n"), std::string::npos);
    EXPECT_EQ(jedtest::ReadFile(dataFile), "old contents");
    const auto boxes = t.s.shell.ui.Texts("box");
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Error Writing JEDEC File."), std::string::npos) << boxes.back();
    // nothing else is left beside it
    int files = 0;
    // Counts the names that contain "design". The data file itself is the one expected; a
    // half-written file named after it would make the count 2, while source.jed is not counted.
    for (const auto& entry : fs::directory_iterator(t.s.shell.folder.Path()))
        files += entry.path().filename().string().find("design") != std::string::npos;
    EXPECT_EQ(files, 1);
}

TEST_F(SmallDevice, ProgrammingWithReadAndSaveLeavesAnIscBesideTheDataFile)
{
    // The data file is never created in this test. Its name alone decides where design_rbk.isc
    // goes.
    t.device->SetFile(dataFile.c_str());
    t.Operation("Erase,Program,Read and Save");
    ASSERT_EQ(IsProgramInst("Erase,Program,Read and Save"), 10);
    const engine::OperationStep& step = t.Steps();
    const std::string isc = t.s.shell.folder.File("design_rbk.isc");
    ASSERT_GE(step.stepResult, 0) << t.s.Pane();
    EXPECT_TRUE(fs::exists(isc));
    EXPECT_NE(t.s.Pane().find("\r\nOperation Successful: file " + isc + " created.\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(t.ReadBack()));
    EXPECT_EQ(t.Status(), "PASS");
}

TEST_F(SmallDevice, SumFailuresNameTheirStep)
{
    struct Case {
        const char* operation;
        const char* text;
    };
    const Case cases[] = {
        {"Calculate Checksum", "\r\n\tCalculate Checksum: Operation Failed.\r\n"},
        {"Calculate Data CRC", "\r\n\tCalculate Dat CRC: Operation Failed.\r\n"},
    };
    for (const Case& c : cases) {
        // Without a read-back file there is nothing to sum, which is what makes the step fail.
        // Removing a file that is already gone is no error.
        fs::remove(t.ReadBack());
        t.Operation(c.operation);
        // Both cases share one engine, so the failure counted in the first is cleared before the
        // second starts.
        t.s.engine->Run().failedRepetitions = 0;
        const engine::OperationStep& step = t.Steps();
        EXPECT_LT(step.stepResult, 0) << c.operation;
        EXPECT_NE(t.s.Pane().find(c.text), std::string::npos) << c.operation;
        EXPECT_EQ(t.Status(), "FAIL");
    }
}

} // namespace
