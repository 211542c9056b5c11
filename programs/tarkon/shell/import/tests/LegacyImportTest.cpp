/*
 * Drives both importers of old chain files, the text form through ImportDldFile and the binary
 * form through ImportWchFile, and checks the result codes and the projects they fill. The fixture
 * loads a device database first, because the expected names, families and packages come from its
 * records. Text inputs are plain literals, while binary ones are assembled field by field by a
 * small writer that mirrors the archive layout. Tests that import more than once into a clean
 * state declare projects of their own beside the fixture's.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "base/tests/MemoryLimit.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

class LegacyImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These files must lie in the shell's folder before the load below, as the copied database
        // does under the name Tarkon.xdf.
        for (const char* f : {"QorXDF.dtd", "ErrorList.txt"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + f, shell.folder.File(f));
        fs::create_directories(shell.context.g_strDatabaseDir);
        fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/programs/tarkon/chainview/tests/data/ChainDevices.xdf",
                      shell.context.g_strDatabaseDir + "/Tarkon.xdf");
        // A fatal failure in SetUp keeps the test body from running, so a database that did not
        // load shows up here and not as a row of puzzling name mismatches.
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
    }
    // Writes to the same chain.dld and fills the fixture's one project each time, so a test that
    // needs a second, independent import uses its own XcfProject.
    int Dld(const std::string& text)
    {
        const std::string path = shell.folder.File("chain.dld");
        shelltest::WriteText(path, text);
        return ImportDldFile(shell.context, path, &project);
    }
    // Dereferences the chain without a check: callers first assert that the import returned
    // kImportOk.
    XcfChainDev* Device(int chain, int index) { return project.GetChain(chain)->GetDevice(index); }

    shelltest::TestShell shell;
    XcfProject project;
};

TEST_F(LegacyImport, DldResultCodes)
{
    struct Case {
        const char* text;
        int result;
    };
    // The order of records matters. A 1016 record followed by a JTAG one is reported as mixed
    // interfaces, yet the same two the other way round give kImportUnknownDevice. The twenty-digit
    // length is larger than 64 bits can hold and must end in the same code as a length left out
    // altogether.
    const Case cases[] = {
        {"// only a comment\n", kImportNoDevice},
        {"k64  XYZ    a.jed\n", kImportBadOperation},
        {"k64  JPV\n", kImportNoDataFile},
        {"k64  JPV    a.jed\n1016  PV    b.jed\n", kImportMixedInterfaces},
        {"1016  PV    b.jed\nJTAG  JNOP    8\n", kImportMixedInterfaces},
        {"nosuch  JPV    a.jed\n", kImportUnknownDevice},
        // Records after the separator are not validated in the first pass.
        {"CHAIN-M\nk64  JPV\n", kImportOk},
        {"CHAIN-M\nk64  XX    a.jed\n", kImportBadOperation},
        {"JTAG  JNOP    8\n1016  PV    b.jed\n", kImportUnknownDevice},
        {"JTAG  JNOP    99999999999999999999\n", kImportNoDataFile},
        {"JTAG  JNOP\n", kImportNoDataFile},
    };
    for (const Case& k : cases) {
        // A new project for each row keeps devices of an earlier row from affecting the next
        // result.
        XcfProject fresh;
        const std::string path = shell.folder.File("case.dld");
        shelltest::WriteText(path, k.text);
        EXPECT_EQ(ImportDldFile(shell.context, path, &fresh), k.result) << k.text;
    }
    EXPECT_EQ(ImportDldFile(shell.context, shell.folder.File("absent.dld"), &project), kImportCannotOpen);
}

TEST_F(LegacyImport, DldDevicesAreCompletedFromTheDatabase)
{
    const std::string jed = shell.folder.File("board/top.jed");
    // The literal is split after \x03 because a hex escape takes in every hex digit that follows;
    // unsplit, the four zeros would become part of the escape. The C1A2B field is the checksum
    // expected below as 0x1A2B.
    shelltest::WriteText(jed, "\x02QF100*\nC1A2B*\n\x03" "0000\n");
    // One input covers several liberties of the format: two comments of which the later one is
    // kept, a blank line, an operation in lower case, and tabs in place of spaces between fields.
    ASSERT_EQ(Dld("// first\n//second comment\n\n2128VIZ  jpv    " + jed + "\nJTAG\tJNOP\t8(0)101)\nSVF  JNOP    6\n"),
              kImportOk);
    EXPECT_STREQ(project.GetComment(), "second comment");
    ASSERT_EQ(project.GetChainCount(), 1);
    EXPECT_STREQ(project.GetChain(0)->GetComm(), "JTAG");
    XcfChainDev* cpld = Device(0, 0);
    // The short name 2128VIZ from the file is replaced by the full name of the database's device.
    EXPECT_STREQ(cpld->GetName(), "2128VI-100Riv");
    EXPECT_STREQ(cpld->GetOperation(), "Erase,Program,Verify");
    EXPECT_STREQ(cpld->GetFile(), jed.c_str());
    EXPECT_STREQ(cpld->GetJedecChecksum(), "0x1A2B");
    EXPECT_NE(std::string(cpld->GetFileTime()), "");
    EXPECT_STREQ(cpld->GetFamily(), "Kestro CPLD");
    EXPECT_STREQ(cpld->GetPackage(), "TQFP44");
    // The family's bypass instruction, its X read as 1.
    EXPECT_STREQ(cpld->GetByPass()->GetInstr(), "11111111");
    EXPECT_STREQ(cpld->GetDeviceOption()->GetSVFVendor(), "JTAG STANDARD");
    XcfChainDev* generic = Device(0, 1);
    EXPECT_STREQ(generic->GetName(), "JTAG-NOP");
    EXPECT_EQ(generic->GetByPass()->GetInstrLen(), 8);
    // The instruction given in the record is kept as written, three digits beside a length of 8,
    // and is not padded.
    EXPECT_STREQ(generic->GetByPass()->GetInstr(), "101");
    EXPECT_STREQ(generic->GetOperation(), "Bypass");
    EXPECT_STREQ(generic->GetVendor(), "");
    // Positions count from 1 while GetDevice counts from 0, so index 2 holds position 3.
    EXPECT_EQ(Device(0, 2)->GetPos(), 3);
    EXPECT_STREQ(Device(0, 2)->GetName(), "JTAG-SVF");
}

TEST_F(LegacyImport, DataFileTimeIsLocalTimeWithATwoDigitYear)
{
    const std::string path = shell.folder.File("t.jed");
    shelltest::WriteText(path, "x");
    using namespace std::chrono;
    // The moment is built in UTC but the text is in local time, so the expected words hold where
    // the local zone has no offset from UTC on that day.
    const sys_seconds when = sys_days{year{2008} / 3 / 3} + hours{14} + minutes{5} + seconds{9};
    fs::last_write_time(path, file_clock::from_sys(when));
    EXPECT_EQ(tarkon::DataFileTimeText(path), "03/03/08 14:05:09");
    // Neither a missing file nor a folder has a data file time; both give empty text and no error.
    EXPECT_EQ(tarkon::DataFileTimeText(shell.folder.File("absent.jed")), "");
    EXPECT_EQ(tarkon::DataFileTimeText(shell.folder.Path()), "");
}

TEST_F(LegacyImport, DldInterfaceAndMixedChains)
{
    // The chain reports ZEV although its first device reports DUAL, so the two levels must be
    // checked separately. The second record shows that the operation E is accepted without a data
    // file.
    ASSERT_EQ(Dld("Tevlo1016E  V    a.jed\n1016  E\n"), kImportOk);
    EXPECT_STREQ(project.GetChain(0)->GetComm(), "ZEV");
    EXPECT_STREQ(Device(0, 0)->GetComm(), "DUAL");
    EXPECT_STREQ(Device(0, 1)->GetOperation(), "Erase Only");

    XcfProject mixed;
    // The separator alone, with no device on either side, is enough to create both chains, ZEV
    // first and JTAG second.
    shelltest::WriteText(shell.folder.File("m.dld"), "CHAIN-M\n");
    ASSERT_EQ(ImportDldFile(shell.context, shell.folder.File("m.dld"), &mixed), kImportOk);
    ASSERT_EQ(mixed.GetChainCount(), 2);
    EXPECT_STREQ(mixed.GetChain(0)->GetComm(), "ZEV");
    EXPECT_STREQ(mixed.GetChain(1)->GetComm(), "JTAG");

    XcfProject generic;
    shelltest::WriteText(shell.folder.File("g.dld"), "JTAG  JNOP    8\n");
    ASSERT_EQ(ImportDldFile(shell.context, shell.folder.File("g.dld"), &generic), kImportOk);
    // With a bare length and no instruction in the record, the instruction defaults to that many
    // ones, here eight.
    EXPECT_STREQ(generic.GetChain(0)->GetDevice(0)->GetByPass()->GetInstr(), "11111111");
    EXPECT_STREQ(generic.GetChain(0)->GetDevice(0)->GetByPass()->GetBypassVal(), "0");
}

// A chain window file as the archive stores it.
class WchWriter {
public:
    // Low byte first: 0x1234 is stored as 34 12. Long puts its low word first, so four-byte values
    // are little-endian too.
    void Word(std::uint16_t v) { m_bytes += static_cast<char>(v & 0xFF), m_bytes += static_cast<char>(v >> 8); }
    void Long(std::uint32_t v) { Word(static_cast<std::uint16_t>(v)), Word(static_cast<std::uint16_t>(v >> 16)); }
    void Byte(char c) { m_bytes += c; }
    void String(const std::string& s)
    {
        // A length below 255 takes one byte. Otherwise the byte FF marks that a 16-bit length
        // follows, so 300 characters start with FF 2C 01. The length has to fit in those 16 bits.
        if (s.size() < 0xFF) {
            Byte(static_cast<char>(s.size()));
        } else {
            Byte(static_cast<char>(0xFF));
            Word(static_cast<std::uint16_t>(s.size()));
        }
        m_bytes += s;
    }
    // Later versions only append fields, so each condition adds to those before it. Version 1
    // takes 14 bytes, version 2 takes 20, and version 7, with all the blocks, takes 64.
    void Header(int version)
    {
        for (int i = 0; i < 6; ++i)
            Word(0);
        Word(static_cast<std::uint16_t>(version));
        if (version != 1)
            for (int i = 0; i < 3; ++i)
                Word(0);
        if (version > 3) {
            for (int i = 0; i < 5; ++i)
                Word(0);
            Long(0);
            String("font");
        }
        if (version > 4)
            Long(0);
        if (version > 5)
            Word(0);
        if (version > 6) {
            Word(0), Word(0);
            Long(1); // one table entry
            // The second number is the length of the bytes after it and must stay equal to the
            // size of "abc", or everything behind the table shifts.
            Long(7), Long(3), m_bytes += "abc";
        }
    }
    // Writes 19 bytes: the count, four longs and one byte. The count is not tied to the Record
    // calls, which lets a test promise more records than it writes.
    void Devices(int count)
    {
        Word(static_cast<std::uint16_t>(count));
        for (int i = 0; i < 4; ++i)
            Long(0);
        Byte(0);
    }
    void Record(std::uint16_t ir, std::uint16_t secureB, const std::string& name, char letter, const std::string& ref,
                const std::string& file, bool last)
    {
        Word(ir), Word(0), Word(secureB);
        String(name);
        Byte(letter);
        String(ref);
        Byte('V'), Word(9);
        String(file);
        String("ignored");
        // A separator word stands between records but not after the final one, so last must be
        // true for exactly the last record of a complete file.
        if (!last)
            Word(0);
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

TEST_F(LegacyImport, WchRecordsForEveryHeaderVersion)
{
    // Version 1 has the shortest header, 2 adds the first optional block and 7 has them all; a
    // wrongly sized skip in any block would garble the records read after it.
    for (int version : {1, 2, 7}) {
        WchWriter w;
        w.Header(version);
        w.Devices(3);
        w.Record(8, 0, "k64", 'P', "U1", "", false);
        // The nonzero secureB is what adds Secure to the operation expected for this device; the
        // first record differs in having 0 there.
        w.Record(8, 1, "3256:rev2", 'P', "U2", "", false);
        // A name the database lacks does not fail the import. The device becomes a generic JTAG
        // one set to Bypass, whatever its letter, and its ir of 6 yields an instruction of six
        // ones.
        w.Record(6, 0, "unknown part", 'V', "U3", "", true);
        const std::string path = shell.folder.File("board.wch");
        shelltest::WriteText(path, w.Bytes());
        XcfProject p;
        ASSERT_EQ(ImportWchFile(shell.context, path, &p), kImportOk) << version;
        // Fatal, since the lines below index devices 0 to 2 without checking.
        ASSERT_EQ(p.GetChain(0)->GetDeviceCount(), 3) << version;
        XcfChain* chain = p.GetChain(0);
        EXPECT_STREQ(chain->GetComm(), "JTAG");
        EXPECT_STREQ(chain->GetDevice(0)->GetOperation(), "Erase,Program,Verify");
        EXPECT_STREQ(chain->GetDevice(0)->GetRef(), "U1");
        EXPECT_STREQ(chain->GetDevice(0)->GetFamily(), "Kestro CPLD");
        // Found through the JDF name made from the part before ":".
        EXPECT_STREQ(chain->GetDevice(1)->GetName(), "3256");
        EXPECT_STREQ(chain->GetDevice(1)->GetPackage(), "TQFP100");
        EXPECT_STREQ(chain->GetDevice(1)->GetOperation(), "Erase,Program,Verify,Secure");
        XcfChainDev* unknown = chain->GetDevice(2);
        EXPECT_STREQ(unknown->GetName(), "JTAG-NOP");
        EXPECT_STREQ(unknown->GetFamily(), "Generic JTAG Device");
        EXPECT_STREQ(unknown->GetByPass()->GetInstr(), "111111");
        EXPECT_STREQ(unknown->GetOperation(), "Bypass");
        EXPECT_STREQ(unknown->GetFile(), "");
    }
}

TEST_F(LegacyImport, WchRefusals)
{
    EXPECT_EQ(ImportWchFile(shell.context, shell.folder.File("absent.wch"), &project), kImportCannotOpen);
    EXPECT_EQ(shell.ui.Texts("box").back(), ".wch file cannot open!\r\n");

    WchWriter w;
    w.Header(2);
    w.Devices(2);
    w.Record(8, 0, "k64", 'P', "U1", "", false);
    const std::string truncated = shell.folder.File("short.wch");
    // The record ends in a two-byte separator, so dropping three bytes also takes the last letter
    // of "ignored" and the data stops inside a string.
    shelltest::WriteText(truncated, w.Bytes().substr(0, w.Bytes().size() - 3));
    XcfProject p1;
    // Damage shares its result code with an unsupported operation, so only the message box text
    // tells the two apart.
    EXPECT_EQ(ImportWchFile(shell.context, truncated, &p1), kImportBadOperation);
    EXPECT_EQ(shell.ui.Texts("box").back(), ".wch file is damaged: it ends inside a record.\r\n");

    WchWriter q;
    q.Header(1);
    q.Devices(1);
    q.Record(8, 0, "k64", 'Q', "U1", "", true);
    const std::string odd = shell.folder.File("odd.wch");
    shelltest::WriteText(odd, q.Bytes());
    // The scripted answer 0 declines the offered replacement and the import fails; with 1 the same
    // file is imported as if it held JPV.
    shell.ui.answers = {0};
    XcfProject p2;
    EXPECT_EQ(ImportWchFile(shell.context, odd, &p2), kImportBadOperation);
    EXPECT_EQ(shell.ui.Texts("yesno").back(), "Operation: Q not supported in this Version!\r\n\tUse JPV instead?\r\n");
    shell.ui.answers = {1};
    XcfProject p3;
    EXPECT_EQ(ImportWchFile(shell.context, odd, &p3), kImportOk);
    EXPECT_STREQ(p3.GetChain(0)->GetDevice(0)->GetOperation(), "Erase,Program,Verify");
}

// Neither importer reads what is no chain file of either kind: a name linked
// to /dev/zero, a FIFO without a writer, or a file larger than any chain.
// Under a 256 MB address space the refusal comes before any allocation (the
// sanitizers reserve more than that, so their build leaves the limit out).
TEST_F(LegacyImport, WhatIsNoChainFileIsRefusedUnread)
{
    const std::string zero = shell.folder.File("zero");
    // This device never reaches an end of file, so an importer that read it through would not
    // return.
    fs::create_symlink("/dev/zero", zero);
    const std::string fifo = shell.folder.File("fifo");
    // Opening a FIFO for reading normally blocks until a writer comes, so the type has to be known
    // before an ordinary open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = shell.folder.File("large");
    // Begins with a well-formed record, so the size alone, 18 bytes over the limit, is the ground
    // for refusal.
    shelltest::WriteText(large, "k64  JPV    a.jed\n" + std::string(kMaxLegacyChainFile, ' '));
    for (const std::string& path : {zero, fifo, large}) {
        XcfProject dld, wch;
        EXPECT_EQ(ImportDldFile(shell.context, path, &dld), kImportCannotOpen) << path;
        EXPECT_EQ(dld.GetChainCount(), 0) << path;
        EXPECT_EQ(ImportWchFile(shell.context, path, &wch), kImportCannotOpen) << path;
        EXPECT_EQ(wch.GetChainCount(), 0) << path;
        EXPECT_EQ(shell.ui.Texts("box").back(), ".wch file cannot open!\r\n");
    }
    // The reason may appear in the pane or on the console, so both are searched together.
    const std::string shown = shell.ui.Pane() + shell.Console();
    EXPECT_NE(shown.find("File " + zero + " is not a regular file."), std::string::npos) << shown;
    if (testsupport::kSanitizedBuild)
        return; // the sanitizers reserve more address space than the limit
    // The lambda's result comes back as end.code: 0 when both importers refused. An end by signal
    // is checked first, because the code means nothing then.
    const testsupport::LimitedEnd end = testsupport::RunWithAddressLimit(testsupport::kSmallInputAddressSpace, [&] {
        XcfProject dld, wch;
        return ImportDldFile(shell.context, zero, &dld) == kImportCannotOpen &&
                       ImportWchFile(shell.context, zero, &wch) == kImportCannotOpen
                   ? 0
                   : 1;
    });
    EXPECT_TRUE(end.exited) << "killed by signal " << end.signal;
    EXPECT_EQ(end.code, 0);
}

} // namespace
