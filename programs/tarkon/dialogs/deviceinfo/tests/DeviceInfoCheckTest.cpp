// The Device Information dialog's OK, its data file rules, the flash
// structure, the option launchers, and its small neighbours: the value
// formatter, the Advanced and the Project Settings dialogs, the I/O vector
// file head.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "chain/XcfChainDev.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/tests/BitTestSupport.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "programs/tarkon/chainview/ChainMixing.h"
#include "programs/tarkon/dialogs/deviceinfo/AdvancedDeviceModel.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoExchange.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/deviceinfo/JtagIscModel.h"
#include "programs/tarkon/dialogs/diagnostics/IovCodec.h"
#include "programs/tarkon/dialogs/NumberFormat.h"
#include "programs/tarkon/dialogs/deviceinfo/ProjectSettingsModel.h"
#include "programs/tarkon/dialogs/deviceinfo/tests/DeviceInfoTestSupport.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace {

using namespace dialogs;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Common ground of the dialog tests. The fixture is built anew for each test, so boxes, answers
// and requests recorded in db do not carry over from one test to the next, but they do add up
// within a test that opens several models.
struct Check : ::testing::Test {
    dialogstest::DeviceInfoShell db;

    // The device as the dialog opens on it, the operation chosen.
    std::unique_ptr<DeviceInfoModel> Ready(const std::string& device, const std::string& operation,
                                           const std::string& dataFile = "", const std::string& access = "")
    {
        auto m = db.Model();
        // The members go in before OnInitDialog, as the dialog opens on them. SIM8 is put in for
        // whatever device is asked for, so a test with a device of another package has to replace
        // it afterwards.
        m->m_strDeviceName = device;
        m->m_strOperation = operation;
        m->m_strAccessMode = access;
        m->m_strPackage = "SIM8";
        m->OnInitDialog();
        // Find gives a negative index for an operation the dialog did not offer. Adding it first
        // means the Select below gets a real entry, and a test can combine a device with an
        // operation outside its own list.
        if (ChoiceBox& box = (*m)[kDiOperation].box; box.Find(operation) < 0)
            box.Add(operation);
        (*m)[kDiOperation].box.Select((*m)[kDiOperation].box.Find(operation));
        // Set a second time so that the member agrees with the box, whatever OnInitDialog made of
        // it.
        m->m_strOperation = operation;
        // Goes through the edit handler instead of the member, so whatever the dialog does on a
        // new file name happens here as well; the SVF test relies on it for the instruction
        // length. An empty name skips the step.
        if (!dataFile.empty())
            m->OnEditText(kDiDataFile, dataFile);
        return m;
    }
    static std::string Data(const std::string& name) { return dialogstest::DataFile(name); }
};

// --- OK ---------------------------------------------------------------------

struct StopCase {
    const char* name;
    const char* device;
    const char* operation;
    // A name under the test data, or "" to leave the data file unset.
    const char* dataFile;
    // Applied between Ready and OnOK. With nullptr the state Ready leaves is already the one to be
    // refused.
    std::function<void(DeviceInfoModel&)> change;
    // The whole text of the last box, compared exactly, line ends included.
    const char* message;
};

// The sf1 rows with sf_plain.jed start from a state that OK accepts, as
// APlainFileEndsWithOkAndTheFactsOfTheFile shows, so the one change in the row is what stops the
// dialog. A new row should keep to that, or an earlier check may answer in place of the one meant.
const StopCase kStops[] = {
    {"UnknownDevice", "sf1", "Erase,Program,Verify", "sf_plain.jed",
     [](DeviceInfoModel& m) { m[kDiDeviceName].text = "nosuch"; }, "Device is not valid.\r\n"},
    {"PackageTheDeviceLacks", "sf1", "Erase,Program,Verify", "sf_plain.jed",
     [](DeviceInfoModel& m) { m[kDiPackage].text = "TQ44"; }, "Device Package is not valid.\r\n"},
    {"IRLengthZero", "JTAG-NOP", "Bypass", "",
     [](DeviceInfoModel& m) {
         // Replaces the SIM8 from Ready, so that the package is not what OK refuses and the zero
         // length gets its turn.
         m[kDiPackage].text = "All";
         m[kDiIRLength].text = "0";
     },
     "Device Instruction Length is not valid.\r\n"},
    {"TypedOperation", "sf1", "Erase,Program,Verify", "sf_plain.jed",
     [](DeviceInfoModel& m) { m[kDiOperation].box.text = "Erase Sideways"; }, "Operation is not valid.\r\n"},
    {"NoDataFile", "sf1", "Erase,Program,Verify", "", nullptr, "Please Select the Device Data File.\r\n"},
    {"TypedIOState", "sf1", "Erase,Program,Verify", "sf_plain.jed",
     [](DeviceInfoModel& m) { m[kDiIOState].box.text = "Sideways"; }, "Device state is not valid.\r\n"},
    {"TypedFrequency", "JTAG-SVF", "Bypass", "",
     [](DeviceInfoModel& m) {
         // The package is put right here as well, which leaves the typed frequency as the only
         // thing to refuse.
         m[kDiPackage].text = "All";
         m[kDiTckFrequency].box.text = "7";
     },
     "Device frequency is not valid.\r\n"},
    {"BypassPatternLength", "sf1", "Erase,Program,Verify", "sf_plain.jed",
     [](DeviceInfoModel& m) { m.m_strBypassInstr = "111"; },
     "Instruction Register Length and Instruction Bypass Pattern Length does not match.\r\n"},
    {"CaptureWithoutBsdl", "sf1", "Erase,Program,Verify", "sf_plain.jed",
     [](DeviceInfoModel& m) { m[kDiIOState].box.text = "Capture"; }, "Please enter the BSDL file.\r\n"},
    {"CaptureWithAMissingBsdl", "sf1", "Erase,Program,Verify", "sf_plain.jed",
     [](DeviceInfoModel& m) {
         m[kDiIOState].box.text = "Capture";
         // With a path given, the request to enter a BSDL file no longer applies; a file that is
         // not there ends in a different message.
         m[kDiBsdlFile].text = "/nonexistent/chip.bsd";
     },
     "BScan register not found.\r\n"},
    {"CustomPackageAll", "sf1", "Erase,Program,Verify", "sf_plain.jed",
     [](DeviceInfoModel& m) {
         // Custom together with the package All gives the same message as a package the device
         // lacks.
         m[kDiIOState].box.text = "Custom";
         m[kDiPackage].text = "All";
     },
     "Device Package is not valid.\r\n"},
    {"KeyOperationWithoutKey", "jv1", "Security Program Encryption Key", "", nullptr,
     "Please Setup the User Security structure,\r\nby clicking the Protection Key button.\r\n"},
};

// Check already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class OkStops : public Check, public ::testing::WithParamInterface<StopCase> {};

TEST_P(OkStops, ReportKeepTheDialogOpen)
{
    const StopCase& c = GetParam();
    // The first character is tested because Data("") would turn "no file" into a path, and Ready
    // would then enter it.
    auto m = Ready(c.device, c.operation, c.dataFile[0] ? Data(c.dataFile) : "");
    if (c.change)
        c.change(*m);
    m->OnOK();
    // 0 means the dialog has not ended; a successful OK sets 1.
    EXPECT_EQ(m->endResult, 0);
    EXPECT_EQ(db.LastBox(), c.message);
}

// The row names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(DeviceInfo, OkStops, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Check, APlainFileEndsWithOkAndTheFactsOfTheFile)
{
    // The blanks around the name are deliberate: OK has to find the device all the same and leave
    // the trimmed name in the member.
    auto m = Ready("  sf1  ", "Erase,Program,Verify", Data("sf_plain.jed"));
    m->OnOK();
    ASSERT_EQ(m->endResult, 1) << db.LastBox();
    EXPECT_EQ(m->m_strDeviceName, "sf1");
    EXPECT_EQ(m->m_strChecksum, "0x1276");
    EXPECT_FALSE(m->m_strFileTime.empty());
    // Nothing in the test sets a bypass pattern, so the eight ones are filled in on the way to OK.
    // The BypassPatternLength row shows the reverse: a pattern of three digits, set beforehand, is
    // refused for its length.
    EXPECT_EQ(m->m_strBypassInstr, "11111111");
    EXPECT_EQ(m->m_dwDeviceID, 0x1A5C0EFBu);
}

TEST_F(Check, TheNopDeviceNeedsNoFileAndAll1sGivesOneDigitPerFourCells)
{
    auto m = Ready("JTAG-NOP", "Bypass");
    // Both the member and the control change, since Ready had put SIM8 in before the dialog
    // opened.
    m->m_strPackage = "All";
    (*m)[kDiPackage].text = "All";
    m->OnOK();
    EXPECT_EQ(m->endResult, 1) << db.LastBox();

    // One digit covers four cells and a rest takes a digit of its own: 10 cells need 3 digits. No
    // cells give an empty text, without even the 0x.
    EXPECT_EQ(DeviceInfoModel::FillVector(10, 'F'), "0xFFF");
    EXPECT_EQ(DeviceInfoModel::FillVector(0, 'F'), "");
}

TEST_F(Check, ACustomFamilyTakesTheRecordsPatternAndAWrongLengthStops)
{
    // The pattern 101101 has six digits, so length 6 ends with OK and length 5, tried on a second
    // model, is refused as a mismatch. The pattern is neither cut nor filled up to fit the length
    // typed.
    auto m = Ready("cu1", "Bypass");
    (*m)[kDiIRLength].text = "6";
    m->OnOK();
    EXPECT_EQ(m->endResult, 1) << db.LastBox();
    EXPECT_EQ(m->m_strBypassInstr, "101101");
    auto w = Ready("cu1", "Bypass");
    (*w)[kDiIRLength].text = "5";
    w->OnOK();
    EXPECT_EQ(db.LastBox(), "Instruction Register Length and Instruction Bypass Pattern Length does not match.\r\n");
}

TEST_F(Check, AUserFlashSettingOutsideTheBlocksIsDroppedAndAskedForAgain)
{
    // Three ways to be out of range: a start behind the end, an end past the last block, and a
    // negative end. All three take the same path, and a plain loop is enough because LastBox and
    // the option are checked anew in each round.
    for (const auto& [start, end] : {std::pair{5, 1}, std::pair{0, 5}, std::pair{0, -1}}) {
        auto m = Ready("fl2", "XFLASH Program USF from PROM file", Data("sf_plain.jed"));
        m->m_pUSFOption = std::make_unique<USFOption>();
        // The file is set so that the block range is the only thing wrong with the option.
        m->m_pUSFOption->SetUSFFile("prom.hex");
        m->m_pUSFOption->SetStartEBR(start);
        m->m_pUSFOption->SetEndEBR(end);
        m->OnOK();
        EXPECT_EQ(db.LastBox(), "Please Setup the User FLASH structure,\r\nby clicking the User FLASH Options button.\r\n");
        // The option is gone after the refusal, not just reported, so the setup starts from
        // nothing the next time.
        EXPECT_FALSE(m->m_pUSFOption) << start << " " << end;
    }
}

// --- The data file rules ------------------------------------------------------

struct FileCase {
    const char* name;
    const char* device;
    const char* operation;
    // A leading "!" names a file under sim/boards of the source tree.
    const char* file; // under the test data; "@" a path of its own
    // A part of the text is enough, because the box can hold more, such as the file's path.
    const char* message; // the last box ("": none)
    // 0 lets the file pass and -1 refuses it. The two columns are independent: a row may expect a
    // message and still 0, as the wrong transmission checksum does.
    int result;
};

// The last row guards the way the kind of a file is found: "x.isc/design.bit" has .isc in a folder
// name only, so it must get the answer for a missing data file and not the one for a bad ISC file.
const FileCase kFiles[] = {
    {"PlainPasses", "sf1", "Erase,Program,Verify", "sf_plain.jed", "", 0},
    {"MissingJedec", "sf1", "Erase,Program,Verify", "@missing.jed", "JEDEC file cannot be found.", -1},
    {"FuseCount", "sf1", "Erase,Program,Verify", "sf_qf128.jed", "JEDEC file is invalid for this device", -1},
    {"FuseChecksum", "sf1", "Erase,Program,Verify", "sf_badsum.jed", "FuseArray Checksums does not match.", -1},
    {"TransmissionIsANote", "sf1", "Erase,Program,Verify", "sf_badtx.jed", "Transmission Checksum does not match.", 0},
    {"JedecForBurst", "sf1", "Fast Program", "sf_plain.jed", "Jedec File is not supported in this operation.", -1},
    {"EncryptedForAPlainOperation", "sf1", "Erase,Program,Verify", "sf_encrypted.jed",
     "A Regular JEDEC File required for this operation.", -1},
    {"PlainForAnEncryptedOperation", "sf1", "Security Background Erase,Program,Verify", "sf_plain.jed",
     "is not encrypted. An Encrypted JEDEC File required", -1},
    {"OtpForAPlainProgram", "sf1", "Erase,Program,Verify", "sf_g3.jed",
     "The OTP (one time programmable) option is enabled.", -1},
    {"ZuAsspForAPlainProgram", "sf1", "Erase,Program,Verify", "sf_zuassp.jed", "zu_ASSP is enabled.", -1},
    {"IscWithoutRelease", "cpu1", "Erase,Program,Verify", "@x.isc", "Data File Invalid.", -1},
    {"IscOfAnotherDevice", "sf1", "Erase,Program,Verify", "!cpld1532_program.isc", "ISC file invalid for this device.",
     -1},
    {"FolderNamedIscHoldsABitstream", "sf1", "Erase,Program,Verify", "@x.isc/design.bit", "Data file cannot be found.",
     -1},
};

class DataFiles : public Check, public ::testing::WithParamInterface<FileCase> {};

TEST_P(DataFiles, FollowTheRulesOfTheirKind)
{
    const FileCase& c = GetParam();
    // The prefix picks the folder and "+ 1" drops it from the name. This test writes nothing into
    // db.shell.folder, so the "@" paths name files that do not exist.
    std::string path = c.file[0] == '@'   ? db.shell.folder.File(c.file + 1)
                       : c.file[0] == '!' ? std::string(TARKON_SOURCE_DIR) + "/sim/boards/" + (c.file + 1)
                                          : Data(c.file);
    auto m = Ready(c.device, c.operation, path);
    // Called directly, without OK, so that no other field of the dialog can be refused first.
    EXPECT_EQ(m->CheckDataFile(), c.result);
    // An empty message is a claim of its own: no box at all may have appeared, not even a note.
    if (c.message[0])
        EXPECT_NE(db.LastBox().find(c.message), std::string::npos) << db.LastBox();
    else
        EXPECT_TRUE(db.Boxes().empty()) << db.LastBox();
}

INSTANTIATE_TEST_SUITE_P(DeviceInfo, DataFiles, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// JEDEC files that nobody here wrote, checked against a device of the
// shipped database: a file of the device's fuse count passes with its fuse
// checksum, any other is refused with both counts.
TEST_F(Check, RealJedecFilesAgainstAShippedDevice)
{
    const std::string dir = std::string(TARKON_TESTDATA_DIR) + "/jedec/";
    // A missing folder skips the test, while a missing file inside an existing folder is a failure
    // further down. So a checkout without the shared files still passes, but an incomplete set is
    // noticed.
    if (!fs::is_directory(dir))
        GTEST_SKIP() << "no shared JEDEC files in " << dir;
    // The devices the other tests use will not do here, as qs22 is looked up in the shipped
    // database. Without it the counts below would mean nothing, hence ASSERT.
    ASSERT_TRUE(dialogstest::UseProgramDatabase(db.shell.context));
    struct Case {
        const char* file;
        int result;
        const char* message; // part of the last box; "" for none
        const char* checksum;
    };
    // The refusals name the file's count first and the device's second, 2194 against 5892. The
    // accepted file is known by its fuse checksum instead.
    const Case cases[] = {
        {"galette_GAL22V10_reg.jed", 0, "", "0x865B"},
        {"galette_GAL16V8_reg.jed", -1, "FuseMap Number: File 2194 Device 5892", ""},
        {"prjbureau_ATF1504AS_template.jed", -1, "FuseMap Number: File 34192 Device 5892", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir + c.file;
        if (!fs::exists(path)) {
            ADD_FAILURE() << "missing " << path;
            continue;
        }
        // Boxes pile up in db over the loop, so a passing file is judged by the count not having
        // grown. It is taken before Ready, which means that opening the dialog on the file must be
        // silent too.
        const std::size_t boxes = db.Boxes().size();
        auto m = Ready("qs22", "Erase,Program,Verify", path);
        // Has to follow Ready, which sets SIM8.
        m->m_strPackage = "PLCC44";
        EXPECT_EQ(m->CheckDataFile(), c.result);
        if (c.message[0]) {
            EXPECT_NE(db.LastBox().find(c.message), std::string::npos) << db.LastBox();
        } else {
            EXPECT_EQ(db.Boxes().size(), boxes) << db.LastBox();
            EXPECT_EQ(m->m_strChecksum, c.checksum);
            EXPECT_FALSE(m->m_strFileTime.empty());
        }
    }
}

// SVF files that nobody here wrote, as the data file of a JTAG-SVF device:
// the instruction length is read from them and the syntax check passes.
TEST_F(Check, RealSvfFilesGiveTheirInstructionLengthAndPassTheCheck)
{
    const std::string dir = std::string(TARKON_TESTDATA_DIR) + "/svf/";
    if (!fs::is_directory(dir))
        GTEST_SKIP() << "no shared SVF files in " << dir;
    for (const char* file : {"xc2c256_erase_ise142.svf", "xc2c256_ise142.svf"}) {
        SCOPED_TRACE(file);
        const std::string path = dir + file;
        if (!fs::exists(path)) {
            ADD_FAILURE() << "missing " << path;
            continue;
        }
        auto m = Ready("JTAG-SVF", "Process SVF", path);
        // Read before CheckDataFile is called: entering the file name in Ready is what fills in
        // the length.
        EXPECT_EQ((*m)[kDiIRLength].text, "8");
        EXPECT_EQ(m->CheckDataFile(), 0) << db.LastBox();
        // The list covers the whole loop, so a box from the first file would also fail the second.
        EXPECT_TRUE(db.Boxes().empty()) << db.LastBox();
    }
}

// A BSDL file of a real part whose boundary register does not match its
// declared length: the Capture state refuses it at OK.
TEST_F(Check, CaptureRefusesABsdlFileThatDoesNotRead)
{
    const std::string bad = std::string(TARKON_TESTDATA_DIR) + "/bsdl/bad_bsr_length.bsd";
    if (!fs::exists(bad))
        GTEST_SKIP() << "no shared BSDL file " << bad;
    db.shell.context.g_strStartDir = TARKON_SOURCE_DIR "/data"; // the reader's message list
    auto m = Ready("sf1", "Erase,Program,Verify", Data("sf_plain.jed"));
    (*m)[kDiIOState].box.text = "Capture";
    (*m)[kDiBsdlFile].text = bad;
    // The file exists but does not read, and so its message differs from the one for a missing
    // file in kStops.
    m->OnOK();
    EXPECT_EQ(m->endResult, 0);
    EXPECT_EQ(db.LastBox(), "BSDL file is not valid.\r\n");
}

TEST_F(Check, AFileWithTheSecurityFuseSwitchesToTheSecuredOperationAndSaysSo)
{
    auto m = Ready("sf1", "Erase,Program,Verify", Data("sf_g1.jed"));
    // The result is 0 although a box appears: the file is accepted and the operation changes to
    // suit it. The box text is checked last, as a note and not as a refusal.
    ASSERT_EQ(m->CheckDataFile(), 0) << db.LastBox();
    EXPECT_EQ(m->m_strOperation, "Erase,Program,Verify,Secure");
    // The member and the selection in the box must change together, or the dialog would show one
    // operation and use another.
    EXPECT_EQ((*m)[kDiOperation].box.SelectedText(), "Erase,Program,Verify,Secure");
    EXPECT_NE(db.LastBox().find("G field is '1' the device will be secured."), std::string::npos);
}

TEST_F(Check, AnOtpFileSwitchesAnEpvOperationToItsEpvsForm)
{
    // The same file is refused for a plain program operation in kFiles. With an OTP operation it
    // passes, and the EPV form becomes the EPVS form.
    auto m = Ready("sf1", "Security EPV with OTP Option", Data("sf_g3.jed"));
    ASSERT_EQ(m->CheckDataFile(), 0) << db.LastBox();
    EXPECT_EQ(m->m_strOperation, "Security EPVS with OTP Option");
    EXPECT_NE(db.LastBox().find("G field is 3 the device will be secured."), std::string::npos);
}

// A bitstream encrypted for SPI configuration, handed to burst programming:
// Yes converts it in place, No converts it into the file chosen, which the
// device then uses, and Cancel writes nothing.
TEST_F(Check, AnSpiEncryptedBitstreamIsConvertedForJtagWhereTheUserSays)
{
    const std::unique_ptr<DeviceList> bits = dialogstest::ReadXdf(jedtest::Data("BitstreamDevices.xdf"));
    ASSERT_TRUE(bits);
    // R2T8 comes from a device list of its own, merged into the shell's list here; only then can
    // the family and the device be looked up below.
    db.shell.context.g_pDeviceList->AddNewDeviceList(bits.get());
    FamilyList* family = db.shell.context.g_pDeviceList->GetFamily("BrenvokRovip2");
    ASSERT_TRUE(family);
    family->SetListProgrammingModeControl(std::vector<std::string>{"JTAG", "SECURITY"});
    DeviceInfo* device = db.shell.context.g_pDeviceList->GetDeviceWithCodeName("R2T8");
    ASSERT_TRUE(device);
    // A fixed time makes the files written here independent of the day of the run. The guard is
    // declared after the clock and so is destroyed before it.
    platform::VirtualClock clock{isctest::FixedTime()};
    platform::ScopedClock useClock{clock};
    const auto design = bittest::Design(*device, 31);
    const auto encrypted = [&](const std::string& name) {
        const std::string path = db.shell.folder.File(name);
        EXPECT_EQ(bittest::WriteEncrypted(*device, *design, path, eConfigSPI, nullptr, true), path);
        return path;
    };
    // Runs one check with prepared answers. The first answer goes to the yes/no question about the
    // SPI mode, the second to the yes/no/cancel question about overwriting; saveAs is what the
    // file dialog returns, with nullopt for a cancel. The data file comes back too, because the
    // check may replace it.
    const auto check = [&](const std::string& file, std::deque<int> answers, std::optional<std::string> saveAs) {
        auto m = Ready("R2T8", "Fast Program", file, "BURST");
        m->m_strPackage = "TQFP144";
        db.shell.ui.answers = std::move(answers);
        db.requests.files = {saveAs};
        const int rc = m->CheckDataFile();
        return std::make_pair(rc, m->m_strDataFile);
    };

    // Written first: the check sets the record's burst sizes.
    const std::string inPlace = encrypted("in_place.bit"), kept = encrypted("kept.bit"), left = encrypted("left.bit");
    const std::string chosen = db.shell.folder.File("for_jtag.bit");
    const auto [yes, yesFile] = check(inPlace, {1, tarkon::kAnswerYes}, std::nullopt);
    EXPECT_EQ(yes, 0) << db.LastBox();
    EXPECT_EQ(yesFile, inPlace);
    // The two values tell the forms apart: 2 is what the untouched SPI file reports below, 1 is
    // the converted one.
    EXPECT_EQ(IsBitstreamEncrypted(inPlace.c_str(), device), 1);

    const auto [no, noFile] = check(kept, {1, tarkon::kAnswerNo}, chosen);
    EXPECT_EQ(no, 0) << db.LastBox();
    EXPECT_EQ(noFile, chosen);
    // After No, three things must hold: the source is still in its old form, the chosen file has
    // the new one, and the device points to the chosen file.
    EXPECT_EQ(IsBitstreamEncrypted(kept.c_str(), device), 2);
    EXPECT_EQ(IsBitstreamEncrypted(chosen.c_str(), device), 1);

    // Both the content and the number of files are kept, since Cancel could go wrong either by
    // changing the source or by leaving a new file behind.
    const std::string before = jedtest::ReadFile(left);
    const std::size_t files = std::distance(fs::directory_iterator(db.shell.folder.Path()), {});
    const auto [cancel, cancelFile] = check(left, {1, tarkon::kAnswerCancel}, std::nullopt);
    EXPECT_EQ(cancel, -1);
    EXPECT_EQ(cancelFile, left);
    // Compared inside EXPECT_TRUE, so a failure does not print two whole bitstreams.
    EXPECT_TRUE(jedtest::ReadFile(left) == before);
    EXPECT_EQ(std::distance(fs::directory_iterator(db.shell.folder.Path()), {}), files);

    const Strings asked = db.shell.ui.Texts("yesnocancel");
    // Three runs with one such question each; a repeated question would show up here.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], "Overwrite existing file?");
    EXPECT_NE(db.shell.ui.Texts("yesno").back().find("SPI/SPIm config mode selected in the file does not matched"),
              std::string::npos);
}

TEST_F(Check, ABitstreamLongerThanTwiceTheFusesAsksAndNoRefuses)
{
    auto fits = Ready("sf1", "Erase,Program,Verify", Data("sf_64.bit"));
    EXPECT_EQ(fits->CheckDataFile(), 0);
    EXPECT_EQ(db.shell.ui.Texts("yesno").size(), 1u); // the name the file does not give

    auto longer = Ready("sf1", "Erase,Program,Verify", Data("sf_65.bit"));
    // The first answer accepts the question about the missing name, the second says No to the
    // size. Swapped, the run would end before the size is asked about.
    db.shell.ui.answers = {1, 0};
    EXPECT_EQ(longer->CheckDataFile(), -1);
    const Strings asked = db.shell.ui.Texts("yesno");
    // One question comes from the file that fits and two from the longer one, as both runs share
    // db.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_NE(asked.back().find("Fuse size exceeds expected device fuse estimates."), std::string::npos);
}

TEST_F(Check, AnSvfSyntaxErrorPassesWhenTheCheckerIsOff)
{
    const std::string svf = db.shell.folder.File("broken.svf");
    // The parenthesis is left open on purpose, which is the syntax error the checker has to find.
    shelltest::WriteText(svf, "SIR 8 TDI (FF;\n");
    auto m = Ready("JTAG-SVF", "Process SVF", svf);
    EXPECT_EQ(m->CheckDataFile(), -1);
    EXPECT_NE(db.LastBox().find("syntax error at line"), std::string::npos);
    // The same model is checked again with only the flag changed, so the two results differ by
    // nothing else.
    m->m_bDisableSvfSyntaxCheck = true;
    EXPECT_EQ(m->CheckDataFile(), 0);
}

TEST_F(Check, DataFilePathsKeepTheirLettersAndGetSvfOnlyWithoutAnExtension)
{
    auto m = Ready("JTAG-SVF", "Process SVF");
    // Each click takes the next file from this list. "/Work/Mixed/Case" has no extension and gets
    // .SVF; "a.Svf" has one and keeps its mixed letters.
    db.requests.files = {std::string("/Work/Mixed/Case"), std::string("/Work/a.Svf")};
    m->OnClicked(kDiBrowseDataFile);
    EXPECT_EQ(m->m_strDataFile, "/Work/Mixed/Case.SVF");
    m->OnClicked(kDiBrowseDataFile);
    EXPECT_EQ(m->m_strDataFile, "/Work/a.Svf");
    EXPECT_EQ(db.requests.fileRequests[0].title, "Open  SVF  File");
}

// Each browse button fills its own file, trimmed; a cancelled file dialog
// keeps what was there.
TEST_F(Check, TheMaskAndReadBackBrowseButtonsFillTheirOwnFileAndACancelKeepsIt)
{
    struct Case {
        int button, edit;
        // A pointer to member lets one loop body check either file member of the model.
        std::string DeviceInfoModel::*member;
        const char *title, *filter;
    };
    const Case cases[] = {
        {kDiBrowseMaskFile, kDiMaskFile, &DeviceInfoModel::m_strMaskFile, "Open Mask File",
         "MASK File (*.msk;*.mska)|*.msk;*.mska||"},
        {kDiBrowseReadBack, kDiReadBackFile, &DeviceInfoModel::m_strReadBackFile, "Open Read Back File",
         "Read Back File (*.rbk;*.rbka)|*.rbk;*.rbka||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto m = Ready("JTAG-SVF", "Process SVF");
        // db serves both rounds, so the requests of the first would otherwise be counted in the
        // second.
        db.requests.fileRequests.clear();
        // The first click gets a path with blanks and a tab around it, the second a cancel. The
        // value after the second click shows that a cancel does not clear the field.
        db.requests.files = {std::string("  /work/board/u1.bin \t"), std::nullopt};
        m->OnClicked(c.button);
        EXPECT_EQ((*m).*c.member, "/work/board/u1.bin");
        EXPECT_EQ((*m)[c.edit].text, "/work/board/u1.bin");
        // Only one of the two may be filled after the click, which catches a button wired to the
        // other file.
        EXPECT_TRUE(m->m_strMaskFile.empty() || m->m_strReadBackFile.empty());
        m->OnClicked(c.button);
        EXPECT_EQ((*m).*c.member, "/work/board/u1.bin");
        // Two requests prove that the second click did open the dialog and that the unchanged
        // value comes from the cancel.
        ASSERT_EQ(db.requests.fileRequests.size(), 2u);
        EXPECT_EQ(db.requests.fileRequests[0].title, c.title);
        EXPECT_EQ(db.requests.fileRequests[0].filter, c.filter);
    }
}

TEST_F(Check, StaplActionsKeepEveryLetterAndAFileWithoutActionsOffersBypassAlone)
{
    const std::string stapl = db.shell.folder.File("design.stp");
    // One action has a blank before the equals sign and one has none. VERIFY must come out whole
    // in both forms, with no letter lost to the sign.
    shelltest::WriteText(stapl, "IRSCAN 8, $FF;\nACTION PROGRAM = DO_ERASE, DO_PROGRAM;\nACTION VERIFY= DO_VERIFY;\n");
    auto m = Ready("JTAG-STAPL", "Bypass");
    m->m_nDataFileKind = 2;
    db.requests.files = {stapl};
    m->OnClicked(kDiBrowseDataFile);
    // The actions come in the order of the file with Bypass behind them, and the instruction
    // length is taken from the IRSCAN line.
    EXPECT_EQ(dialogstest::Items(*m, kDiOperation), (Strings{"PROGRAM", "VERIFY", "Bypass"}));
    EXPECT_EQ((*m)[kDiIRLength].text, "8");

    const std::string empty = db.shell.folder.File("none.stp");
    shelltest::WriteText(empty, "IRSCAN 8, $FF;\n");
    db.requests.files = {empty};
    m->OnClicked(kDiBrowseDataFile);
    EXPECT_EQ(dialogstest::Items(*m, kDiOperation), (Strings{"Bypass"}));
    // Bypass is offered but not chosen: the operation of the former file must not remain selected
    // when the new one has no actions.
    EXPECT_FALSE((*m)[kDiOperation].box.HasSelection());
    EXPECT_EQ(db.LastBox(), "File " + empty + ": No Action detected.");
}

TEST_F(Check, AnIRLengthImportAcceptsTwoHundredFiftySixAndRefusesOneMore)
{
    // The two lengths sit on either side of the limit in the message, 1 to 256. The files differ
    // in that number alone.
    for (const auto& [length, ok] : {std::pair{256, true}, std::pair{257, false}}) {
        const std::string bsdl = db.shell.folder.File("ir" + std::to_string(length) + ".bsd");
        shelltest::WriteText(bsdl, "entity X is\n attribute INSTRUCTION_LENGTH of X : entity is " +
                                       std::to_string(length) + ";\nend X;\n");
        auto m = Ready("sf1", "Erase,Program,Verify");
        db.requests.files = {bsdl};
        m->OnClicked(kDiImportIRLength);
        if (ok)
            EXPECT_EQ((*m)[kDiIRLength].text, "256");
        else
            EXPECT_EQ(db.LastBox(), "Instruction bit length should be within the boundary of 1 to 256.\r\n");
    }
}

// --- The flash behind the FPGA ------------------------------------------------

TEST_F(Check, AScanOperationWithoutAFlashBuildsTheDefaultStructure)
{
    // The data file is given only to show that it is dropped: a scan operation ends with an empty
    // data file name.
    auto m = Ready("fs1", "SPI Flash Scan Device", Data("sf_plain.jed"), "SPI Flash Programming");
    ASSERT_TRUE(m->BuildFlashStructure()) << db.LastBox();
    ASSERT_TRUE(m->m_pFlashDevice);
    EXPECT_TRUE(m->m_strDataFile.empty());
    const XcfFPGALoader* loader = m->m_pFlashDevice->GetFPGALoader();
    ASSERT_TRUE(loader && loader->GetFlashDeviceInfo());
    // With no flash set up, the structure gets a placeholder flash of this exact spelling, while
    // the access mode and the first list line come from the dialog's device.
    EXPECT_STREQ(loader->GetFlashDeviceInfo()->GetName(), "UnKnown");
    EXPECT_STREQ(m->m_pFlashDevice->GetDeviceOption()->GetAccessMode(), "SPI Flash Programming");
    EXPECT_STREQ(m->m_pFlashDevice->GetListName(0), "FPGA Device:  fs1");
}

// Gives the model a flash structure of one loader and one flash, replacing any it had. The model
// owns all of it, so the returned reference is good only until the structure is replaced or the
// model goes.
XcfFlashDevice& Flash(DeviceInfoModel& m, const char* name, std::uint32_t sizeCode, std::uint32_t base)
{
    m.m_pFlashDevice = std::make_unique<XcfChainDev>();
    XcfFPGALoader* loader = m.m_pFlashDevice->NewFPGALoader();
    XcfFlashDevice* flash = loader->NewFLASHDevice();
    flash->SetName(name);
    flash->SetDeviceSize(sizeCode);
    flash->SetAddressBase(base);
    return *flash;
}

TEST_F(Check, TheFlashStructureRefusesUnknownFlashesAndDataBeyondTheFlash)
{
    auto m = Ready("fs1", "SPI Flash Erase,Program,Verify", Data("sf_64.bit"), "SPI Flash Programming");
    // The unknown flash is refused by name, before its size has any say.
    Flash(*m, "Unknown", 512, 0);
    EXPECT_FALSE(m->BuildFlashStructure());
    EXPECT_EQ(db.LastBox(), "Please Select The SPI Flash Device,\r\nby clicking the SPI Flash Options button.\r\n");

    const std::string hundred = db.shell.folder.File("hundred.bit");
    shelltest::WriteText(hundred, std::string(100, 'x'));
    auto big = Ready("fs1", "SPI Flash Erase,Program,Verify", hundred, "SPI Flash Programming");
    // The data starts at the base address, so its end counts: 65500 + 100 = 65600, which is 64
    // bytes beyond the 65536 of this flash. The 100 bytes alone would fit.
    Flash(*big, "simspi8", 512, 65500);
    EXPECT_FALSE(big->BuildFlashStructure());
    EXPECT_EQ(db.LastBox(),
              "Data processing size 65600 Bytes is bigger than selected device's memory size 65536 Bytes.\r\n");
}

TEST_F(Check, TheEndAddressCoversTheDataInWholeRanges)
{
    const std::string file = db.shell.folder.File("design.bit");
    shelltest::WriteText(file, std::string(100000, 'x'));
    auto m = Ready("fs1", "SPI Flash Erase,Program,Verify", file, "SPI Flash Programming");
    // simspi8: 8 Mbit over 16 ranges of 65536 bytes.
    Flash(*m, "simspi8", 8, 0);
    db.shell.ui.answers = {1};
    ASSERT_TRUE(m->BuildFlashStructure()) << db.LastBox();
    const XcfFlashDevice* flash = m->m_pFlashDevice->GetFPGALoader()->GetFlashDeviceInfo();
    EXPECT_EQ(flash->GetDataSize(), 100000u);
    // 100000 bytes reach into the second range of 65536, and the end address is the start of that
    // last range, not the last byte: 0 for the first, 65536 for the second.
    EXPECT_EQ(flash->GetEndAddress(), 65536u);
    const XcfChainDev* cpld = m->m_pFlashDevice->GetFPGALoader()->GetCPLDDeviceInfo();
    ASSERT_TRUE(cpld);
    // The FPGA appears in the structure under its own name with Bypass as its operation, whatever
    // the dialog's operation is.
    EXPECT_STREQ(cpld->GetName(), "fs1");
    EXPECT_STREQ(cpld->GetOperation(), "Bypass");
    EXPECT_STREQ(m->m_pFlashDevice->GetListName(1), "Flash Device: simspi8");
    EXPECT_STREQ(m->m_pFlashDevice->GetListName(2), "Target FPGA Device: Unknown");
}

TEST_F(Check, AnEmptyFileIsRefused)
{
    const std::string file = db.shell.folder.File("empty.bit");
    shelltest::WriteText(file, "");
    auto m = Ready("fs1", "SPI Flash Erase,Program,Verify", file, "SPI Flash Programming");
    // A known flash is set so that the empty file is the only thing left to refuse.
    Flash(*m, "simspi8", 8, 0);
    EXPECT_FALSE(m->BuildFlashStructure());
    EXPECT_EQ(db.LastBox(), file + ": file is invalid or not supported in this version.\r\n");
}

TEST_F(Check, TheFlashSetupRebuildsTheWorkingCopyWithOneLoaderAndFlash)
{
    auto m = Ready("fs1", "SPI Flash Erase,Program,Verify", "", "SPI Flash Programming");
    XcfFlashDevice& old = Flash(*m, "Unknown", 8, 0);
    // The family name alone decides spiOrParallel in the callback below, where 1 is expected.
    old.SetFamilyName("Parallel Flash");
    // Takes the place of the setup dialog: it checks what the dialog is given, fills in a choice
    // and returns true for OK. The name "Unknown" has to arrive as an empty one, so that the
    // dialog shows no flash as chosen.
    db.requests.flash = [](FlashSetupKind, FlashSetupFields& f) {
        EXPECT_TRUE(f.flashName.empty());
        EXPECT_EQ(f.spiOrParallel, 1);
        EXPECT_TRUE(f.reinitialize);
        f.flashName = "simspi8";
        f.flashFamily = "SimSPI Flash";
        f.deviceSize = 8;
        return true;
    };
    m->OnClicked(kDiOptions);
    ASSERT_TRUE(m->m_pFlashDevice);
    const XcfFlashDevice* flash = m->m_pFlashDevice->GetFPGALoader()->GetFlashDeviceInfo();
    ASSERT_TRUE(flash);
    EXPECT_STREQ(flash->GetName(), "simspi8");
    // The callback does not set a device ID, so this value must have been found from the flash
    // chosen there.
    EXPECT_EQ(flash->GetDeviceID(), 0x4014u);
    EXPECT_EQ(db.requests.opened, (Strings{"flash simple"}));
}

// --- The key launchers --------------------------------------------------------

TEST_F(Check, AProtectionKeyIsStoredReversedAndShownForwardAgain)
{
    auto m = Ready("jv1", "Security Program Flash Protect Key");
    // A single digit is typed to show the filling up as well: "8" becomes 8000000000000000. Its
    // one set bit is the highest, and reversing the 64 bits makes it the lowest, hence the stored
    // 0000000000000001.
    db.requests.keys.protect.push_back(tarkon::ProtectKeyEntry{"8", 1});
    m->EditProtectionKey();
    ASSERT_TRUE(m->m_pSecurityOption);
    EXPECT_STREQ(m->m_pSecurityOption->GetProtectKey(), "0000000000000001");
    // The second call shows what the dialog is opened with. The stored form has to be turned back
    // first, or the user would see the reversed key.
    m->EditProtectionKey();
    EXPECT_EQ(db.requests.keys.opened.back(), "protect 8000000000000000");
}

TEST_F(Check, AJuvo2DeviceKeepsItsProtectionKeyThroughTheEncryptionKeyDialog)
{
    auto m = Ready("jv1", "Security Program Encryption Key");
    // Both dialogs get an entry, since one call of EditEncryptionKey opens two of them for this
    // device.
    db.requests.keys.protect.push_back(tarkon::ProtectKeyEntry{"A3D0917BE62C58F1", 0});
    db.requests.keys.encrypt.push_back(tarkon::EncryptionKeyEntry{"7E19C0A4B3F25D68E9A1074BC6D382F5", 0, 1, 0, {}, {}});
    m->EditEncryptionKey();
    EXPECT_EQ(db.requests.keys.opened.size(), 2u);
    ASSERT_TRUE(m->m_pSecurityOption);
    // Saving the encryption key must not drop the protection key, so both are looked for in the
    // same option.
    EXPECT_EQ(std::string(m->m_pSecurityOption->GetProtectKey()),
              tarkon::StoredKeyForm("A3D0917BE62C58F1", 8, false));
    EXPECT_FALSE(std::string(m->m_pSecurityOption->GetSecurityKey()).empty());
}

TEST_F(Check, NoFeatureRowLockLeavesAnEmptyOptionWithTheProtectOptionOn)
{
    auto m = Ready("jv1", "Security Erase Feature Row");
    db.requests.keys.featureRow.push_back(tarkon::kNoFeatureRowLock);
    // The same entry point as for the encryption key: the operation decides which dialog opens,
    // and here it is the one for the feature row alone.
    m->EditEncryptionKey();
    // Choosing no lock still leaves an option object behind, so a later test for null cannot tell
    // this choice from a real one; the protect option has to be asked for.
    ASSERT_TRUE(m->m_pSecurityOption);
    EXPECT_TRUE(m->m_pSecurityOption->GetProtectKeyOption());
    EXPECT_EQ(db.requests.keys.opened, (Strings{"row"}));
}

// --- The chain view's fields ------------------------------------------------

TEST_F(Check, TheFieldsOfAStoredDeviceComeBackAfterOk)
{
    chainview::DeviceInformation in;
    in.fromDevice = true;
    in.name = "sf1";
    in.family = "SecFuse";
    in.package = "SIM8";
    in.irLength = 8;
    in.dataFile = Data("sf_plain.jed");
    in.operation = "Erase,Program,Verify";
    in.usercode = "CAFE0001";
    in.tckFrequency = "2";
    in.svfVendor = "JTAG STANDARD";
    in.svfProcessor = "SVF Processor";
    in.ioState = "Custom";
    in.preloadLength = 12;
    in.ioVector = "0xABC";
    in.ioVectorMask = "0x0F0";
    auto m = db.Model();
    // Preset fills the model before OnInitDialog, as a caller does, and Take reads it back after
    // OK. The two have to name the same fields, or a stored value would be lost on the way.
    PresetDeviceInfo(in, *m);
    EXPECT_EQ(m->m_ioVectorStream, (std::vector<std::uint8_t>{0xAB, 0x00}));
    m->OnInitDialog();
    EXPECT_EQ(m->m_strUsercode, "CAFE0001");
    m->m_strIOState = "HighZ";
    (*m)[kDiIOState].box.text = "HighZ";
    m->OnOK();
    ASSERT_EQ(m->endResult, 1) << db.LastBox();
    chainview::DeviceInformation out;
    TakeDeviceInfo(*m, out);
    EXPECT_EQ(out.usercode, "CAFE0001");
    // A frequency the list lacks stays as stored: the list is not the user's to change here.
    EXPECT_EQ(out.tckFrequency, "2");
    // The input has no checksum, so this one was read from the data file during OK.
    EXPECT_EQ(out.checksum, "0x1276");
    EXPECT_EQ(out.ioState, "HighZ");
}

// --- Small neighbours ---------------------------------------------------------

TEST(NumberFormat, FormatsTheValueInEachMode)
{
    EXPECT_EQ(CNumberFormat(0).Format(0), "0");
    EXPECT_EQ(CNumberFormat(0).Format(1), "0");
    EXPECT_EQ(CNumberFormat(0).Format(2), "0");
    // The binary form has a fixed width of 32 digits even for 0, while the other modes write a
    // single "0".
    EXPECT_EQ(CNumberFormat(0).Format(3), std::string(32, '0'));
    EXPECT_EQ(CNumberFormat(0xFFFFFFFF).Format(0), "4294967295");
    EXPECT_EQ(CNumberFormat(0xFFFFFFFF).Format(1), "FFFFFFFF");
    // The octal form has a leading 0 in front of its eleven digits, but 0 itself stays "0" and
    // does not become "00".
    EXPECT_EQ(CNumberFormat(0xFFFFFFFF).Format(2), "037777777777");
    // Mode 4 joins the other four with a blank behind each, the last one included: binary,
    // hexadecimal, decimal, octal. A mode beyond it gives an empty text.
    EXPECT_EQ(CNumberFormat(10).Format(4), std::string(28, '0') + "1010 A 10 012 ");
    EXPECT_EQ(CNumberFormat(10).Format(5), "");
}

TEST(IovCodec, ReadsTheBsdlNameOfEveryLengthFormAndRefusesAShortString)
{
    // 8, 300 and 0 characters: 300 does not fit a one-byte length, so the middle name needs a
    // longer length form.
    for (const std::string& name : {std::string("chip.bsd"), std::string(300, 'b'), std::string()}) {
        const std::vector<std::uint8_t> bytes = IovCodec::EncodeString(name);
        std::size_t used = 0;
        const std::optional<std::string> back = IovCodec::DecodeString(bytes.data(), bytes.size(), used);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, name);
        // The count of bytes used must match exactly, since a reader goes on from there to
        // whatever follows the name.
        EXPECT_EQ(used, bytes.size());
        std::size_t none = 0;
        if (!name.empty()) {
            // One byte less than needed must give nothing rather than a shortened name. The empty
            // name is left out, as it has no character to cut.
            EXPECT_FALSE(IovCodec::DecodeString(bytes.data(), bytes.size() - 1, none));
        }
    }
    // Two-byte characters behind the wide mark.
    const std::uint8_t wide[] = {0xFF, 0xFE, 0xFF, 2, 'a', 0, 'b', 0};
    std::size_t used = 0;
    // The 2 counts characters and not bytes: four bytes follow it, and "ab" comes back.
    EXPECT_EQ(IovCodec::DecodeString(wide, sizeof wide, used), std::optional<std::string>("ab"));
}

TEST(IovCodec, ReadsTheHeadOfTheSeedFilesAndNothingFromAMissingFile)
{
    const std::string data = std::string(TARKON_SOURCE_DIR) + "/programs/tarkon/dialogs/tests/data/";
    const std::optional<IovHead> shortHead = IovCodec::ReadHead(data + "short.iov");
    ASSERT_TRUE(shortHead);
    EXPECT_EQ(shortHead->bsdlFile, "kelmix610.bsd");
    const std::optional<IovHead> wideHead = IovCodec::ReadHead(data + "wide.iov");
    ASSERT_TRUE(wideHead);
    EXPECT_EQ(wideHead->bsdlFile, "C:/bsdl/kelmix610.bsd");
    const std::optional<IovHead> longHead = IovCodec::ReadHead(data + "long.iov");
    ASSERT_TRUE(longHead);
    // Longer than 255 characters, so this file covers the longer length form as it stands in a
    // real file.
    EXPECT_EQ(longHead->bsdlFile.size(), 314u);
    EXPECT_FALSE(IovCodec::ReadHead(data + "absent.iov"));
}

struct UesCase {
    const char* name;
    int format;
    const char* typed;
    const char* stored; // "!" the refusal text
};

// "ABC" is filled with F to eight digits. 4294967295 is the largest 32-bit number and 4294967296
// the first beyond it. In the ASCII form a dot stands for FF, and the three characters give six
// digits without filling.
const UesCase kUes[] = {
    {"HexCompletedWithF", kUesHex, "ABC", "ABCFFFFF"},
    {"DecimalLargest", kUesDecimal, "4294967295", "FFFFFFFF"},
    {"DecimalBeyond", kUesDecimal, "4294967296", "!UES exceeds 32 bit maximum integer.\r\n"},
    {"AsciiDotIsFF", kUesAscii, "A.B", "41FF42"},
};

class Ues : public ::testing::TestWithParam<UesCase> {};

TEST_P(Ues, TypedFormsBecomeHexadecimal)
{
    const UesCase& c = GetParam();
    dialogstest::DeviceInfoShell db;
    // In the order of the format numbers counted from 1, because the loop compares k + 1 with the
    // format. Reordering the list would switch on the wrong key.
    const char* keys[] = {"HexaDecimal", "ASCII", "Decimal"};
    // All three keys are written, so exactly one is TRUE and no default can take part.
    for (int k = 0; k < 3; ++k)
        tarkon::WriteSetting(db.shell.context, "DisplayUES Options", keys[k], k + 1 == c.format ? "TRUE" : "FALSE");
    AdvancedDeviceFields f;
    f.deviceName = "sf1";
    f.operation = "Erase,Program,Verify";
    f.ues = "00000000";
    AdvancedDeviceModel m(db.shell.context, f);
    m.OnInitDialog();
    // If the settings did not select the intended format, the typed text would be read in another
    // one and the result below would mislead.
    ASSERT_EQ(m.Format(), c.format);
    m.OnUesText(c.typed);
    const bool ok = m.OnOK();
    if (c.stored[0] == '!') {
        EXPECT_FALSE(ok);
        // "+ 1" skips the "!" that marks a refusal.
        EXPECT_EQ(db.LastBox(), c.stored + 1);
    } else {
        EXPECT_TRUE(ok);
        // The model works on f by reference, so the result is found in the test's own variable.
        EXPECT_EQ(f.ues, c.stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Advanced, Ues, ::testing::ValuesIn(kUes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Advanced, TheAsciiFormShowsUnprintableBytesAsDotsAndTheFormatFollowsTheLastKey)
{
    // The byte 00 has no printable form and shows as a dot, between 41 for A and 42 43 for BC.
    EXPECT_EQ(AdvancedDeviceModel::Shown("41004243", kUesAscii), "A.BC");
    EXPECT_EQ(AdvancedDeviceModel::Shown("0000000A", kUesDecimal), "10");
    dialogstest::DeviceInfoShell db;
    tarkon::WriteSetting(db.shell.context, "DisplayUES Options", "HexaDecimal", "TRUE");
    tarkon::WriteSetting(db.shell.context, "DisplayUES Options", "ASCII", "TRUE");
    AdvancedDeviceFields f;
    AdvancedDeviceModel m(db.shell.context, f);
    m.OnInitDialog();
    // Both keys are TRUE and the hexadecimal form wins although ASCII was written later: the order
    // of writing does not decide.
    EXPECT_EQ(m.Format(), kUesHex);
}

TEST(Advanced, AnEmptyUesForAJedecFileAsksToFillItWithOnes)
{
    dialogstest::DeviceInfoShell db;
    const std::string file = db.shell.folder.File("u.jed");
    // Works on a copy, because the call under test is the one that writes into the data file.
    fs::copy_file(dialogstest::DataFile("sf_plain.jed"), file);
    AdvancedDeviceFields f;
    f.deviceName = "sf1";
    f.dataFile = file;
    AdvancedDeviceModel m(db.shell.context, f);
    m.OnInitDialog();
    m.OnUesText("");
    // 0 answers No, so the question is asked once and nothing more is needed from the user.
    db.shell.ui.answers = {0};
    m.OnWriteToDataFile();
    const Strings asked = db.shell.ui.Texts("yesno");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Clear UESField?\nThe UES field will be filled with all 1's");
}

struct SettingsCase {
    const char* name;
    const char* mode;
    int devices;
    int pelmor;
    // Runs after OnInitDialog; with nullptr the state right after opening is the one checked.
    std::function<void(ProjectSettingsModel&)> act;
    // Lists only the controls the case is about; the others are not looked at.
    std::vector<std::pair<int, bool>> checked;
    std::vector<std::pair<int, bool>> enabled;
};

// The expected values follow the mode handlers: in turbo mode Synchronize is ticked for two
// devices and not for one, and it stays locked even where a pelmorCount of 1 frees kPsDeglitch.
const SettingsCase kSettings[] = {
    {"TurboOfTwoDevices", "TURBO", 2, 0, nullptr,
     {{kPsSelectedDevice, false}, {kPsVerifyUsercode, true}, {kPsSynchronize, true}},
     {{kPsSelectedDevice, false}, {kPsVerifyUsercode, false}, {kPsSynchronize, false}}},
    {"TurboOfOneDevice", "TURBO", 1, 0, nullptr, {{kPsSynchronize, false}}, {}},
    {"TurboWithPelmor", "TURBO", 2, 1, nullptr, {{kPsDeglitch, true}, {kPsSynchronize, true}},
     {{kPsDeglitch, true}, {kPsSynchronize, false}}},
    {"AvoidTlrLocksRti", "SEQUENTIAL", 2, 0, [](ProjectSettingsModel& m) { m.OnClicked(kPsAvoidTlr); },
     {{kPsAvoidTlr, true}}, {{kPsStartTap, false}, {kPsEndTap, false}}},
    {"SynchronizeOfPelmorEnablesContention", "SEQUENTIAL", 2, 1,
     [](ProjectSettingsModel& m) {
         // Opening with a pelmorCount of 1 has already ticked it, so a click would switch it off.
         // Unticked first, the click turns it on and takes the branch that frees both options.
         m[kPsSynchronize].checked = false;
         m.OnClicked(kPsSynchronize);
     },
     {{kPsDeglitch, true}, {kPsVerifyUsercode, false}}, {{kPsDeglitch, true}, {kPsVerifyUsercode, true}}},
};

class Settings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, EnableTheirControlsByTheChain)
{
    const SettingsCase& c = GetParam();
    dialogstest::DeviceInfoShell db;
    chainview::ProjectSettingsFields f;
    f.programMode = c.mode;
    f.deviceCount = c.devices;
    f.pelmorCount = c.pelmor;
    ProjectSettingsModel m(db.shell.context, f);
    // The counts in f have to be set by now, since the mode handler called from here reads them.
    m.OnInitDialog();
    if (c.act)
        c.act(m);
    for (const auto& [id, on] : c.checked)
        EXPECT_EQ(m[id].checked, on) << id;
    for (const auto& [id, on] : c.enabled)
        EXPECT_EQ(m[id].enabled, on) << id;
}

INSTANTIATE_TEST_SUITE_P(ProjectSettings, Settings, ::testing::ValuesIn(kSettings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectSettings, OkStoresTheControlsKeepsTheParityCheckAndADelayOfZeroIsOne)
{
    dialogstest::DeviceInfoShell db;
    chainview::ProjectSettingsFields f;
    f.programMode = "SEQUENTIAL";
    f.tckDelay = 0;
    f.parityCheck = 1;
    f.deviceCount = 2;
    // Both pins are named, so both marks appear, but state 8 leaves QOREN unticked while the 1 of
    // TRST gives a tick.
    f.pins = {{"QOREN", 8}, {"TRST", 1}};
    ProjectSettingsModel m(db.shell.context, f);
    m.OnInitDialog();
    EXPECT_EQ(m[kPsTckDelay].text, "1");
    EXPECT_TRUE(m[kPsMarkQoren].shown);
    EXPECT_FALSE(m[kPsMarkQoren].checked);
    EXPECT_TRUE(m[kPsMarkTrst].checked);
    // Two clicks: the first locks both boxes on RTI, the second frees them and has to bring TLR
    // back.
    m.OnClicked(kPsAvoidTlr);
    m.OnClicked(kPsAvoidTlr);
    EXPECT_EQ(m[kPsStartTap].box.text, "TLR");
    m[kPsSynchronize].enabled = true;
    // The click ticks the box, which is stored inverted, so sequentialEnable is expected as 0
    // after OK.
    m.OnClicked(kPsSynchronize);
    ASSERT_TRUE(m.OnOK());
    EXPECT_EQ(f.tckDelay, 1);
    EXPECT_EQ(f.parityCheck, 1);
    EXPECT_EQ(f.sequentialEnable, 0);
    EXPECT_EQ(f.processType, "ENTIRED CHAIN");
    // One above the range. The dialog stays open on the same model, whose former OK had passed, so
    // the new text is the only cause.
    m[kPsTckDelay].text = "11";
    EXPECT_FALSE(m.OnOK());
    EXPECT_EQ(db.LastBox(), "Please enter an integer between 1 and 10.");
}

} // namespace

namespace {

// JTAG-ISC Device Information's OK: each field it checks, in its order, keeps
// the dialog open with its message until the last one is mended.
TEST(JtagIsc, OkRefusesEachFieldInItsOrderAndAFailedParseResetsTheDevice)
{
    dialogstest::DeviceInfoShell db;
    chainview::JtagIscFields f;
    JtagIscModel m(db.shell.context, db.requests, f);
    m.OnInitDialog();
    struct Step {
        std::function<void()> change;
        const char* message;
    };
    // Each step mends the field the step before it left wrong and spoils the next one, so the
    // messages come in the order of the checks. The steps build on one model and cannot be
    // reordered. The last one spoils nothing: the Custom state now lacks its BSDL file.
    const Step steps[] = {
        {[&] { m.OnEditText(kJiIRLength, "8"); m.OnEditText(kJiBypassLength, "0"); },
         "Device Bypass data length is not valid.\r\n"},
        {[&] { m.OnEditText(kJiBypassLength, "1"); m.OnEditText(kJiBypassInstruction, ""); },
         "Device BYPASS Instruction is not valid.\r\n"},
        {[&] { m.OnEditText(kJiBypassInstruction, "0xFF"); m.OnEditText(kJiBypassValue, ""); },
         "Device BYPASS Data Value is not valid.\r\n"},
        {[&] { m.OnEditText(kJiBypassValue, "0x0"); m.OnEditText(kJiIOState, "Sideways"); },
         "Device State is not Valid.\r\n"},
        {[&] { m.OnEditText(kJiIOState, "Custom"); m.OnEditText(kJiPackage, "All"); },
         "Please select specific package for current device.\r\n"},
        {[&] { m.OnEditText(kJiPackage, "QFN16"); }, "Please enter the BSDL file.\r\n"},
    };
    for (const Step& s : steps) {
        s.change();
        m.OnOK();
        EXPECT_EQ(m.endResult, 0);
        EXPECT_EQ(db.LastBox(), s.message);
    }
    // HighZ asks for no BSDL file, so the last thing missing is gone and OK ends the dialog.
    m.OnEditText(kJiIOState, "HighZ");
    m.OnOK();
    EXPECT_EQ(m.endResult, 1) << db.LastBox();

    // A BSDL file that does not parse: the generic device again, and why.
    const std::string broken = db.shell.folder.File("broken.bsd");
    // The length attribute has no number, which is what makes the parse fail.
    shelltest::WriteText(broken, "entity BROKEN is\n attribute INSTRUCTION_LENGTH of BROKEN : entity is ;\n");
    chainview::JtagIscFields g;
    JtagIscModel parsed(db.shell.context, db.requests, g);
    parsed.OnInitDialog();
    // The file is parsed as soon as its name is entered; OK is not involved.
    parsed.OnEditText(kJiBsdlFile, broken);
    EXPECT_NE(db.LastBox().find("Error parsing BSDL file. Defaulting to Bypass"), std::string::npos) << db.LastBox();
    // The failed name does not stay in the field, and the device falls back to the generic one
    // with its ISC input locked.
    EXPECT_EQ(parsed[kJiBsdlFile].text, "");
    EXPECT_EQ(parsed[kJiDeviceName].text, "JTAG-ISC");
    EXPECT_FALSE(parsed[kJiInputIsc].enabled);
}

} // namespace
