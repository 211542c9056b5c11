/*
 * Checks the steps the file tools share: testing a data file against a device, starting a viewer
 * on a file, and picking a family, device and package that can have an ISC file. The fixture loads
 * a small device database into a test shell, and the tests call the dialogs functions directly,
 * then compare the result code with the boxes the shell's user interface recorded. Where several
 * cases share a shell, that record is replaced before each one, so a box found there belongs to
 * the case at hand. Viewers are replaced by a recorder, so no program is started.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/dialogs/filetools/FileToolSteps.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

class FileToolSteps : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so a test may change the loaded database or the
    // shell without affecting the next one.
    void SetUp() override
    {
        for (const char* f : {"QorXDF.dtd", "ErrorList.txt"})
            fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/data/" + f, shell.folder.File(f));
        // copy_file does not create the folder it copies into, so the database directory has to
        // exist first.
        fs::create_directories(shell.context.g_strDatabaseDir);
        fs::copy_file(std::string(DIALOGS_TEST_DATA) + "/ScanDevices.xdf", shell.context.g_strDatabaseDir + "/Tarkon.xdf");
        // A fatal failure in SetUp keeps the test body from running, so no test here goes on to
        // use a device list that was not loaded.
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
    }
    std::string Boxes() const
    {
        // The texts are joined with nothing between them, so comparing the result with one message
        // also shows that no second box came, and an empty result means no box at all.
        std::string all;
        for (const std::string& t : shell.ui.Texts("box"))
            all += t;
        return all;
    }
    std::string Bytes(const std::string& name, std::size_t n)
    {
        // Only the length n matters to the tests that pass the file off as a bitstream: 32 bytes
        // are 256 bits, the fuse count of sf256.
        const std::string path = shell.folder.File(name);
        shelltest::WriteText(path, std::string(n, '\x5A'));
        return path;
    }
    // A viewer start that records its calls and answers as told.
    dialogs::ViewerStart Recorder(int answer)
    {
        // The function holds a pointer to the fixture, so it must not outlive the test. It keeps
        // the program and its first argument; the tests below show 0 taken as a failed start and
        // 1, 7 and 42 as started.
        return [this, answer](const std::string& program, const std::vector<std::string>& args) {
            started.push_back(program + " " + (args.empty() ? "" : args[0]));
            return answer;
        };
    }

    shelltest::TestShell shell;
    std::vector<std::string> started;
};

TEST_F(FileToolSteps, ConverterDataFileChecks)
{
    const std::string jedec = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";
    std::string text = shelltest::ReadText(jedec);
    const std::string wrongCount = shell.folder.File("wrong.jed");
    // The new count has as many characters as the old one, so nothing else in the file moves. The
    // edit is made on a copy, as the encrypted variant below starts from the same text. An example
    // file without QF256* would make replace throw, not pass unnoticed.
    shelltest::WriteText(wrongCount, std::string(text).replace(text.find("QF256*"), 6, "QF255*"));
    fs::create_directories(shell.folder.File("dir.bit"));
    const std::string encrypted = shell.folder.File("locked.jed");
    shelltest::WriteText(encrypted, std::string(text).insert(text.find("QF256*"), "NOTE ENCRYPTED JEDEC*\r\n"));
    struct Case {
        const char* name;
        std::string device, file;
        int result;
        std::string box; // empty: none
    };
    // The Bytes calls write their files while this table is built, before the first check runs.
    // The extension decides the kind with its case counted: .bit is measured as a bitstream, while
    // .Bit goes to the JEDEC reader and fails there.
    const Case cases[] = {
        {"no data file", "sf256", "", 0, ""},
        {"absent bitstream", "sf256", shell.folder.File("none.bit"), -1, "Data file cannot be found.\r\n"},
        {"directory", "sf256", shell.folder.File("dir.bit"), -1, "File name given is a directory.\r\n"},
        {"unknown device", "nosuch", Bytes("a.bit", 32), -1, "Invalid Device.\r\n"},
        {"bitstream of the device's size", "sf256", Bytes("b.bit", 32), 0, ""},
        {"absent JEDEC file", "sf256", shell.folder.File("none.jed"), -1, "JEDEC file cannot be found.\r\n"},
        {"mixed-case .Bit is a JEDEC file", "sf256", Bytes("c.Bit", 32), -1, "JEDEC file is invalid\r\n"},
        {"the example JEDEC file", "sf256", jedec, 0, ""},
        {"an encrypted JEDEC file", "sf256", encrypted, -1,
         "File " + encrypted + " is encrypted.\r\nThe operation is not supported in this version.\r\n"},
        {"a fuse count of another device", "sf256", wrongCount, -1,
         "File " + wrongCount + "\r\n\tJEDEC file is invalid for this device\r\nFuseMap Number: File 255 Device 256\r\n"},
    };
    for (const Case& c : cases) {
        shell.ui = {};
        std::unique_ptr<DeviceInfo> own;
        EXPECT_EQ(dialogs::CheckConverterDataFile(shell.context, c.device, c.file, own), c.result) << c.name;
        EXPECT_EQ(Boxes(), c.box) << c.name;
        // An accepted file of the device's own size needs no copy of the record, and neither does
        // a refused one; the next test has the case that makes one.
        EXPECT_EQ(own, nullptr) << c.name;
    }
}

TEST_F(FileToolSteps, ABitstreamOfAnotherSizeGivesTheOwnCopyItsFuses)
{
    std::unique_ptr<DeviceInfo> own;
    // 33 bytes are 264 bits, 8 more than the device has. The file is still accepted, and the
    // larger count goes into a copy made for the caller.
    ASSERT_EQ(dialogs::CheckConverterDataFile(shell.context, "sf256", Bytes("big.bit", 33), own), 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetFuseNumber(), 264u);
    // The record in the database must keep 256, or each later user of the device would see the
    // size of this one file.
    EXPECT_EQ(shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256")->GetFuseNumber(), 256u);
}

// Two parts whose JEDEC files carry more fuses than their maps are taken
// with those counts only.
TEST_F(FileToolSteps, KnownLargerFuseCountsAreTakenForTheirDevices)
{
    const std::string text = shelltest::ReadText(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed");
    DeviceInfo* device = shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
    struct Case {
        unsigned long fileFuses, deviceFuses;
        int result;
    };
    // The first two pairs are accepted although the file has more fuses than the device. The last
    // two move one side of the first pair by a single fuse and are refused, so the rule is an
    // exact pair and not a tolerance.
    const Case cases[] = {{5892, 5828, 0}, {4988064, 4982712, 0}, {5893, 5828, -1}, {5892, 5829, -1}};
    for (const Case& c : cases) {
        shell.ui = {};
        // This changes the record in the database itself, which is the one the check looks up by
        // code name.
        device->SetFuseNumber(static_cast<std::uint32_t>(c.deviceFuses));
        const std::string path = shell.folder.File("f" + std::to_string(c.fileFuses) + ".jed");
        shelltest::WriteText(path, std::string(text).replace(text.find("QF256*"), 6,
                                                             "QF" + std::to_string(c.fileFuses) + "*"));
        std::unique_ptr<DeviceInfo> own;
        EXPECT_EQ(dialogs::CheckConverterDataFile(shell.context, "sf256", path, own), c.result) << c.fileFuses;
        EXPECT_EQ(Boxes().find("FuseMap Number") != std::string::npos, c.result != 0) << c.fileFuses << Boxes();
    }
}

TEST_F(FileToolSteps, ATransmissionChecksumMismatchIsANoteOnly)
{
    std::string text = shelltest::ReadText(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed");
    // The transmission checksum is the four hexadecimal digits after the ETX character, so the
    // last ETX in the file finds it.
    const std::size_t etx = text.rfind('\x03');
    ASSERT_NE(etx, std::string::npos);
    // A stored 0000 means "not given"; any other wrong value is a mismatch.
    text.replace(etx + 1, 4, "1111" == text.substr(etx + 1, 4) ? "2222" : "1111");
    const std::string path = shell.folder.File("sum.jed");
    shelltest::WriteText(path, text);
    std::unique_ptr<DeviceInfo> own;
    // The result is 0 although the sums differ; the box checked next is the one sign of the
    // mismatch.
    EXPECT_EQ(dialogs::CheckConverterDataFile(shell.context, "sf256", path, own), 0);
    EXPECT_NE(Boxes().find("Note: file " + path + ": Transmission Checksum does not match."), std::string::npos)
        << Boxes();
}

TEST_F(FileToolSteps, ViewButtons)
{
    EXPECT_EQ(dialogs::ViewIscDataFile(shell.context, "", Recorder(1)), 0);
    EXPECT_TRUE(started.empty()) << "an empty name starts nothing";
    const std::string isc = Bytes("data.isc", 4);
    EXPECT_EQ(dialogs::ViewIscDataFile(shell.context, isc, Recorder(42)), 0);
    EXPECT_EQ(started, std::vector<std::string>{"xdg-open " + isc});

    // A viewer start that answers 0 becomes -1 and a message, while the 42 above became a plain 0.
    EXPECT_EQ(dialogs::ViewIscDataFile(shell.context, isc, Recorder(0)), -1);
    EXPECT_EQ(Boxes(), "Error launching external text editor to view file.\r\n");

    struct Case {
        dialogs::FileToolTexts texts;
        const char* ending;
    };
    const std::string missing = shell.folder.File("none.txt");
    // Default texts give the first ending; a caller's own text replaces just that last sentence of
    // the message.
    for (const Case& c : {Case{{}, "Open not done."}, Case{{"No OPEN is done."}, "No OPEN is done."}}) {
        shell.ui = {};
        // The earlier ISC views left entries here, which would hide whether a missing report
        // starts a viewer.
        started.clear();
        EXPECT_EQ(dialogs::ViewCompareReport(shell.context, missing, Recorder(1), c.texts), -1);
        EXPECT_EQ(Boxes(), "\r\nError opening Report file\r\n" + missing + ".\r\n" + c.ending + "\r\n");
        EXPECT_TRUE(started.empty());
    }
    EXPECT_EQ(dialogs::ViewCompareReport(shell.context, isc, Recorder(7)), 0);
    EXPECT_EQ(started, std::vector<std::string>{"xdg-open " + isc});
}

// Families with and without an ISC release; the second device has two
// packages.
TEST(CompactSelection, ListsAndChoices)
{
    shelltest::TestShell shell;
    auto db = std::make_unique<DeviceList>();
    // The device list makes the family and hands back a plain pointer, used here to fill it in.
    auto family = [&db](const char* name, int release) {
        FamilyList* f = db->NewFamily();
        f->SetName(name);
        f->SetISCRelease(release);
        return f;
    };
    auto device = [](FamilyList* f, const char* code, std::vector<std::pair<const char*, const char*>> packages) {
        DeviceInfo* d = f->NewDevice();
        d->SetCodeName(code);
        d->SetFamily(f->GetName());
        for (const auto& [type, pon] : packages) {
            Package* p = d->GetDevicePackage()->NewPackage();
            p->SetType(type);
            p->SetPON(pon);
        }
    };
    family("NoIsc", 0);
    FamilyList* isc = family("IscCpld", 1);
    device(isc, "ic1", {{"QFN16", "IC1-QFN16"}});
    device(isc, "ic2", {{"QFN16", "IC2-QFN16"}, {"TQFP44", "IC2-TQFP44"}});
    device(isc, "ic3", {});
    // The list now belongs to the shell and db is null, so the family helper, which refers to db,
    // must not be called after this line.
    shell.context.g_pDeviceList = std::move(db);

    struct Case {
        const char *family, *device, *package;
        int result;
        const char* chosen; // "family/device/package=description", or the message
    };
    // Empty fields take the first entry that fits: NoIsc comes first in the database but has no
    // ISC release, so IscCpld is chosen. Blanks around a name are ignored. A device without
    // packages and a package the device does not have give different messages.
    const Case cases[] = {
        {"", "", "", 1, "IscCpld/ic1/QFN16=IC1-QFN16"},
        {" IscCpld ", "ic2", " TQFP44", 1, "IscCpld/ic2/TQFP44=IC2-TQFP44"},
        {"NoIsc", "", "", 0, "Device Family is not valid.\r\n"},
        {"IscCpld", "nosuch", "", 0, "Device is not valid.\r\n"},
        {"IscCpld", "ic3", "", 0, "Device Package is not valid.\r\n"},
        {"IscCpld", "ic1", "PLCC44", 0, "Device is not valid.\r\n"},
    };
    for (const Case& c : cases) {
        shell.ui = {};
        dialogs::CompactSelection s;
        s.family = c.family;
        s.device = c.device;
        s.package = c.package;
        ASSERT_EQ(dialogs::InitCompactSelection(shell.context, s), c.result) << c.family << c.device << c.package;
        // On success the four fields are joined into one string, so one comparison covers them
        // all; the description is the PON of the chosen package.
        const std::string got = c.result == 1 ? s.family + "/" + s.device + "/" + s.package + "=" + s.description
                                              : (shell.ui.Texts("box").empty() ? "" : shell.ui.Texts("box")[0]);
        EXPECT_EQ(got, c.chosen);
        if (c.result == 1) {
            EXPECT_EQ(s.families, std::vector<std::string>{"IscCpld"});
            EXPECT_EQ(s.devices, (std::vector<std::string>{"ic1", "ic2", "ic3"}));
        } else {
            EXPECT_NE(shell.ui.Pane().find(c.chosen), std::string::npos) << "also in the log and Status panel";
        }
    }
}

} // namespace
