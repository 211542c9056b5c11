/*
 * Drives the custom device dialog through its handlers, with scripted answers in place of the
 * editor windows and the yes/no boxes. An add or remove changes the custom list in the shell
 * context at once, while Custom.xdf and the main database change only at OnOK. The tests therefore
 * check these three places separately, and open a second model on the same context to see what
 * outlives the first. Each test runs OnInitDialog before other handlers and sets the scripted
 * answer before the call that uses it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/dialogs/selectdevice/DatabaseDeviceModel.h"
#include "programs/tarkon/dialogs/selectdevice/DeviceEditorModels.h"
#include "programs/tarkon/dialogs/selectdevice/OptionModels.h"
#include "programs/tarkon/dialogs/selectdevice/tests/SelectDeviceTestSupport.h"
#include "rules/ConverterRunner.h"

namespace {

using namespace dialogs;

// Editors that answer from a script and keep what they were shown.
struct ScriptedEditors : CustomDeviceEditors {
    // An empty optional plays Cancel: the editor returns false and leaves the caller's fields
    // alone.
    std::optional<Ieee1532DeviceFields> ieee1532;
    std::optional<CustomDeviceFields> custom;
    std::optional<CustomSpiFlashFields> spi;
    std::optional<CustomDeviceFields> shownCustom;
    std::optional<Ieee1532DeviceFields> shown1532;
    bool Edit1532Device(Ieee1532DeviceFields& f) override
    {
        // Kept before the script overwrites f, so a test sees what the model offered and not the
        // answer.
        shown1532 = f;
        // The comma expression copies the script into f and then yields true; with no script, &&
        // stops before the copy.
        return ieee1532 && (f = *ieee1532, true);
    }
    bool EditCustomDevice(CustomDeviceFields& f) override
    {
        shownCustom = f;
        return custom && (f = *custom, true);
    }
    bool EditSpiFlashDevice(CustomSpiFlashFields& f) override { return spi && (f = *spi, true); }
};

// Joined by the compiler, so TARKON_SOURCE_DIR must be a string literal.
const std::string kCpld1532 = TARKON_SOURCE_DIR "/sim/boards/cpld1532.bsd";

// Validates the file at path against its DTD, which --path lets xmllint look for in the data
// folder. Messages land in output for the failure text.
int Xmllint(const std::string& path, std::string& output)
{
    const rules::ProcessResult r = rules::RunProcess(
        "/usr/bin/xmllint", {"--valid", "--noout", "--path", TARKON_SOURCE_DIR "/data", path}, "", output);
    // A run that did not exit normally gives -1, so it cannot pass for the 0 of a valid file.
    return r.exited ? r.exitCode : -1;
}

class DatabaseDialog : public ::testing::Test {
protected:
    // The start folder is the source tree's data, while File() lies in the test's own folder, so
    // OK does not write among the sources.
    DatabaseDialog() { context().g_strStartDir = TARKON_SOURCE_DIR "/data"; }
    tarkon::ShellContext& context() { return db.shell.context; }
    std::string File() const { return db.shell.folder.File("Custom.xdf"); }
    // Borrowed from the context and null while there is no custom list. Removing the last device
    // drops the list, so fetch it again after each step.
    DeviceList* Custom() { return context().g_pCustomDeviceList.get(); }
    // Null when the list, the family or the device is missing, which lets a test check absence
    // without checking each level.
    DeviceInfo* CustomDevice(const char* family, const char* name)
    {
        FamilyList* f = Custom() ? Custom()->GetFamily(family) : nullptr;
        return f ? f->GetDeviceWithCodeName(name) : nullptr;
    }
    // The editor's fields of a Custom device read from the test CPLD's BSDL file.
    CustomDeviceFields ScannedCustom()
    {
        CustomDeviceModel editor(context());
        // EXPECT and not ASSERT, because ASSERT returns without a value and this helper returns
        // one.
        EXPECT_EQ(editor.OnUpdateBsdlFile(kCpld1532), 1);
        EXPECT_TRUE(editor.OnOK("Bypass", "JTAG"));
        editor.fields.adapterVendor = "Tarkon";
        editor.fields.adapterName = "QFN16 socket";
        return editor.fields;
    }
    CustomSpiFlashFields Spi()
    {
        CustomSpiFlashFields f;
        f.name = "SPI-M25P32";
        f.deviceId = "0x15";
        f.vendor = "STMicro";
        f.density = 32;
        f.package = "8-pin SOIC";
        f.sectorSize = 65536;
        return f;
    }
    // The family text is set first because OnAdd picks the editor by it.
    void Add(DatabaseDeviceModel& m, const char* family)
    {
        m.OnEditchangeFamily(family);
        m.OnAdd();
    }

    // GoogleTest builds a new fixture for each test, so the lists, the folder and the recorded
    // boxes start afresh.
    dialogstest::DatabaseShell db;
    ScriptedEditors editors;
};

TEST_F(DatabaseDialog, FirstOpeningWithoutFileListsTheTwoFamiliesAndOkWritesNothing)
{
    DatabaseDeviceModel m(context(), editors);
    m.OnInitDialog();
    EXPECT_EQ(m.family.items, (std::vector<std::string>{"IEEE 1532", "Custom"}));
    EXPECT_TRUE(m.device.items.empty());
    EXPECT_TRUE(m.OnOK());
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(DatabaseDialog, CustomDeviceFromBsdlIsAddedToANewList)
{
    editors.custom = ScannedCustom();
    DatabaseDeviceModel m(context(), editors);
    m.OnInitDialog();
    Add(m, "Custom");
    ASSERT_TRUE(Custom());
    EXPECT_STREQ(Custom()->GetVersion(), "18.0.2");
    FamilyList* fam = Custom()->GetFamily("Custom");
    ASSERT_TRUE(fam);
    // The single operation is the "Bypass" that ScannedCustom passed to the editor's OnOK.
    ASSERT_EQ(fam->GetOperationCount(), 1);
    EXPECT_STREQ(fam->GetOperation(0), "Bypass");
    const DeviceInfo* dev = CustomDevice("Custom", "sim_cpld32");
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->GetjtagDeviceID(), 0x056781DBu);
    // The mask leaves out the top hex digit, so 0x056781DB is displayed below as 0xX56781DB.
    EXPECT_EQ(dev->GetDeviceIDMask(), 0x0FFFFFFFu);
    EXPECT_EQ(dev->GetIRLength(), 8);
    EXPECT_EQ(dev->GetIDInstruction(), 0x01u);
    // One digit per instruction bit: eight ones for the length of 8.
    EXPECT_STREQ(dev->GetInstructionBypassPattern(), "11111111");
    ASSERT_EQ(dev->GetDevicePackage()->GetPackageCount(), 1);
    EXPECT_STREQ(dev->GetDevicePackage()->GetPackage(0)->GetType(), "qfn16");
    EXPECT_EQ(m.device.text, "sim_cpld32");
    EXPECT_EQ(m.info[kJtagId], "0xX56781DB") << "the version nibble is masked";
    EXPECT_EQ(m.info[kInstructionLength], "8");
}

TEST_F(DatabaseDialog, AnAddLeftByCancelIsListedAtTheNextOpeningButNeitherWrittenNorMerged)
{
    editors.custom = ScannedCustom();
    {
        DatabaseDeviceModel m(context(), editors);
        m.OnInitDialog();
        Add(m, "Custom");
    } // Cancel: the dialog closes without OK
    DatabaseDeviceModel again(context(), editors);
    again.OnInitDialog();
    // Families of the custom list come first and the missing standard one follows, so the order
    // differs from that of an opening without a list.
    EXPECT_EQ(again.family.items, (std::vector<std::string>{"Custom", "IEEE 1532"}));
    EXPECT_EQ(again.device.items, std::vector<std::string>{"sim_cpld32"});
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_FALSE(context().g_pDeviceList->GetFamily("Custom"));
    // The model that did the add is gone, so this OK has to work from the list the context still
    // holds.
    ASSERT_TRUE(again.OnOK());
    EXPECT_TRUE(std::filesystem::exists(File()));
    EXPECT_TRUE(context().g_pDeviceList->GetFamily("Custom"));
}

TEST_F(DatabaseDialog, SpiFlashGetsItsTemplateCodeAndSectorStarts)
{
    editors.spi = Spi();
    DatabaseDeviceModel m(context(), editors);
    m.OnInitDialog();
    Add(m, kFamilySpiCustom);
    const DeviceInfo* dev = CustomDevice(kFamilySpiCustom, "SPI-M25P32");
    ASSERT_TRUE(dev);
    // The hidden mark is what keeps this family out of the device support tree.
    EXPECT_TRUE(Custom()->GetFamily(kFamilySpiCustom)->IsHidden());
    EXPECT_STREQ(dev->GetAlgTemplate(), "M25PE80_Algo.svp");
    EXPECT_EQ(dev->GetqorDeviceID(), 0x20u);
    EXPECT_EQ(dev->GetjtagDeviceID(), 0x15u);
    EXPECT_EQ(dev->GetDeviceIDMask(), 255u);
    EXPECT_EQ(dev->GetDeviceIDScanMask(), 255u);
    const auto& ranges = dev->GetlistAddressRange();
    // 32 Mbit is 4194304 bytes; divided by sectors of 65536 that makes 64 starts, the last at 63 *
    // 0x10000 = 0x3F0000.
    ASSERT_EQ(ranges.size(), 64u);
    EXPECT_EQ(ranges.front(), "0x000000");
    EXPECT_EQ(ranges[1], "0x010000");
    EXPECT_EQ(ranges.back(), "0x3F0000");
}

TEST(SpiAddressRanges, DensitiesWithAndWithoutStarts)
{
    // 1 Mbit is 131072 bytes, here four steps of 0x8000; 2 Mbit keeps four starts but doubles the
    // step to 0x10000.
    EXPECT_EQ(SpiAddressRanges(1), ";0x000000;0x008000;0x010000;0x018000;");
    EXPECT_EQ(SpiAddressRanges(2), ";0x000000;0x010000;0x020000;0x030000;");
    // A density without starts gives an empty string, without even the enclosing semicolons.
    EXPECT_EQ(SpiAddressRanges(512), "");
    EXPECT_EQ(SpiAddressRanges(513), "");
    // A line break follows the sixteenth start, after its semicolon.
    EXPECT_NE(SpiAddressRanges(16).find("0x0F0000;\r\n0x100000;"), std::string::npos);
}

TEST_F(DatabaseDialog, OkWritesAValidFileThatReadsBackAndJoinsTheDatabase)
{
    // GTEST_SKIP returns from the test body, so without the tool the later read-back and merge
    // checks do not run either.
    if (::access("/usr/bin/xmllint", X_OK) != 0)
        GTEST_SKIP() << "xmllint is not installed (scripts/install-deps installs libxml2-utils)";
    Ieee1532DeviceModel ieee(context());
    ieee.OnInitDialog();
    ASSERT_GE(ieee.OnBrowse(kCpld1532), 0);
    ASSERT_TRUE(ieee.OnOK());
    editors.ieee1532 = ieee.fields;
    editors.custom = ScannedCustom();
    // Both records come from the same BSDL file; the new name tells them apart.
    editors.custom->name = "my_cpld";
    editors.spi = Spi();
    {
        DatabaseDeviceModel m(context(), editors);
        m.OnInitDialog();
        Add(m, kFamily1532);
        Add(m, kFamilyCustom);
        Add(m, kFamilySpiCustom);
        ASSERT_TRUE(m.OnOK());
    }
    std::string lint;
    EXPECT_EQ(Xmllint(File(), lint), 0) << lint;
    const auto back = dialogstest::ReadXdf(File());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetFamilyCount(), 3);
    EXPECT_TRUE(back->GetFamily(kFamily1532)->GetDeviceWithCodeName("SIM_CPLD32"));
    // All 64 starts survive being written and read back.
    EXPECT_EQ(back->GetFamily(kFamilySpiCustom)->GetDevice(0)->GetlistAddressRange().size(), 64u);

    // The main database holds them now; the support list shows the unhidden.
    const DeviceList* main = context().g_pDeviceList.get();
    ASSERT_TRUE(main->GetFamily(kFamilyCustom));
    std::vector<std::string> shown;
    for (const SupportNode& n : DeviceSupportTree(main))
        shown.push_back(n.text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), kFamilyCustom), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), kFamily1532), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), kFamilySpiCustom), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "SimHidden"), shown.end());

    // A new run reads the file again and lists its families.
    context().g_pCustomDeviceList.reset();
    // With the list in memory dropped, the families can only come from the file; otherwise the
    // opening would use the list it finds.
    DatabaseDeviceModel again(context(), editors);
    again.OnInitDialog();
    EXPECT_EQ(again.family.items, (std::vector<std::string>{kFamily1532, kFamilyCustom, kFamilySpiCustom}));
    EXPECT_EQ(again.device.text, "SIM_CPLD32");
    EXPECT_EQ(again.description, "SIM_CPLD32");
}

TEST_F(DatabaseDialog, RemovingTheLastDeviceRemovesTheFileAtOk)
{
    editors.custom = ScannedCustom();
    DatabaseDeviceModel m(context(), editors);
    m.OnInitDialog();
    Add(m, kFamilyCustom);
    ASSERT_TRUE(m.OnOK());
    ASSERT_TRUE(std::filesystem::exists(File()));

    db.shell.ui.answers = {tarkon::kAnswerNo};
    m.OnRemove();
    EXPECT_TRUE(Custom()) << "No keeps the device";
    db.shell.ui.answers = {tarkon::kAnswerYes};
    m.OnRemove();
    // The whole list goes with its last device and is not left behind empty.
    EXPECT_FALSE(Custom());
    EXPECT_TRUE(m.device.items.empty());
    // The two standard families are offered even without a list.
    EXPECT_EQ(m.family.items.size(), 2u);
    // OK without a list deletes the file written earlier and takes the family out of the main
    // database too.
    ASSERT_TRUE(m.OnOK());
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_FALSE(context().g_pDeviceList->GetFamily(kFamilyCustom));
    EXPECT_EQ(db.shell.ui.Texts("yesno"),
              (std::vector<std::string>{"Are you sure want to remove sim_cpld32 device ?",
                                        "Are you sure want to remove sim_cpld32 device ?"}));
}

TEST_F(DatabaseDialog, RemovingFromAFamilyOfSeveralSelectsItsLastDevice)
{
    DatabaseDeviceModel m(context(), editors);
    m.OnInitDialog();
    for (const char* name : {"a1", "a2", "a3"}) {
        editors.custom = ScannedCustom();
        editors.custom->name = name;
        // Each name is new, since a repeated one would bring up the overwrite question.
        Add(m, kFamilyCustom);
    }
    // An add selects the new device, so a1 has to be picked before the removal. The selection then
    // moves to a3, not to the neighbour a2.
    m.PickDevice(0);
    m.OnRemove();
    EXPECT_EQ(m.device.items, (std::vector<std::string>{"a2", "a3"}));
    EXPECT_EQ(m.device.text, "a3");
}

TEST_F(DatabaseDialog, AFailedWriteChangesNothing)
{
    // An empty family of the same name in the main database shows whether the merge ran: it would
    // hold one device after a merge and holds none without it.
    context().g_pDeviceList->NewFamily()->SetName(kFamilyCustom);
    editors.custom = ScannedCustom();
    DatabaseDeviceModel m(context(), editors);
    m.OnInitDialog();
    Add(m, kFamilyCustom);
    // Made after the opening, which must find no file. A folder of that name makes the write fail
    // whatever the user's permissions.
    std::filesystem::create_directory(File()); // a folder where the file goes
    EXPECT_FALSE(m.OnOK());
    // Guards back(), which is undefined on an empty vector.
    ASSERT_FALSE(db.Boxes().empty());
    EXPECT_NE(db.Boxes().back().find("Write failed.\r\n"), std::string::npos) << db.Boxes().back();
    const FamilyList* kept = context().g_pDeviceList->GetFamily(kFamilyCustom);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetDeviceCount(), 0) << "the main database keeps its own family";
}

TEST_F(DatabaseDialog, AnUnreadableFileIsSaidOnceAndNeverRemoved)
{
    shelltest::WriteText(File(), "not xml");
    DatabaseDeviceModel m(context(), editors);
    m.OnInitDialog();
    EXPECT_FALSE(Custom());
    EXPECT_EQ(db.Boxes(),
              std::vector<std::string>{"Custom Device file " + File() + " cannot be read: it is left as it is.\r\n"});
    // No list normally means the file is deleted at OK, so a file that failed to read must be told
    // apart from an emptied list.
    EXPECT_TRUE(m.OnOK());
    EXPECT_EQ(shelltest::ReadText(File()), "not xml");
    EXPECT_EQ(db.Boxes().size(), 1u);
}

TEST_F(DatabaseDialog, EditFindsTheDeviceBeforeTheEditorSoARenameIsStored)
{
    editors.custom = ScannedCustom();
    DatabaseDeviceModel m(context(), editors);
    m.OnInitDialog();
    Add(m, kFamilyCustom);
    // The script changes only the name, so the stored device must be found by its old one.
    editors.custom->name = "renamed";
    m.OnEdit();
    ASSERT_TRUE(editors.shownCustom);
    EXPECT_EQ(editors.shownCustom->id, "0x056781DB");
    EXPECT_EQ(editors.shownCustom->adapterName, "QFN16 socket");
    EXPECT_FALSE(CustomDevice(kFamilyCustom, "sim_cpld32"));
    const DeviceInfo* dev = CustomDevice(kFamilyCustom, "renamed");
    ASSERT_TRUE(dev);
    // The editor hands back the adapter it was shown, and storing it must not append a second
    // copy.
    EXPECT_EQ(dev->GetDevicePackage()->GetLastPackage()->GetAdapterCount(), 1) << "the same adapter once";
    EXPECT_EQ(m.device.text, "renamed");
    EXPECT_TRUE(db.Boxes().empty());
}

TEST_F(DatabaseDialog, AddOfAKnownDeviceAsksBeforeOverwriting)
{
    editors.custom = ScannedCustom();
    DatabaseDeviceModel m(context(), editors);
    m.OnInitDialog();
    Add(m, kFamilyCustom);
    // The length marks which record is stored: 8 after No, 9 after Yes.
    editors.custom->irLength = 9;
    db.shell.ui.answers = {tarkon::kAnswerNo};
    Add(m, kFamilyCustom);
    EXPECT_EQ(CustomDevice(kFamilyCustom, "sim_cpld32")->GetIRLength(), 8);
    db.shell.ui.answers = {tarkon::kAnswerYes};
    Add(m, kFamilyCustom);
    EXPECT_EQ(CustomDevice(kFamilyCustom, "sim_cpld32")->GetIRLength(), 9);
    EXPECT_EQ(Custom()->GetFamily(kFamilyCustom)->GetDeviceCount(), 1);
    // Three adds but two questions, as the first meets no device of that name.
    EXPECT_EQ(db.shell.ui.Texts("yesno").size(), 2u);
}

TEST_F(DatabaseDialog, DualDeviceShowsBothIdsUnderTheirMasks)
{
    // Built directly in the context, because the opening takes a list already there and no editor
    // is needed.
    context().g_pCustomDeviceList = std::make_unique<DeviceList>();
    FamilyList* fam = Custom()->NewFamily();
    fam->SetName(kFamilyCustom);
    DeviceInfo* dev = fam->NewDevice();
    dev->SetName("dual");
    dev->SetCodeName("dual");
    dev->SetComm("DUAL");
    dev->SetqorDeviceID(0x21);
    dev->SetDeviceIDMask(0x0FFFFFFF);
    dev->SetIDLength(32);
    Package* pkg = dev->GetDevicePackage()->NewPackage();
    pkg->SetType("P");
    pkg->SetPON("DUAL-P");
    DatabaseDeviceModel m(context(), editors);
    m.OnInitDialog();
    EXPECT_EQ(m.family.items, (std::vector<std::string>{kFamilyCustom, kFamily1532}));
    EXPECT_EQ(m.info[kZevId], "0x21");
    EXPECT_EQ(m.info[kZevIdLength], "8");
    // No JTAG ID was set, so the digits are zeros; the mask still turns the top one into X.
    EXPECT_EQ(m.info[kJtagId], "0xX0000000");
    EXPECT_EQ(m.info[kJtagIdLength], "0");

    m.PickFamily(1); // no such family among the custom devices
    EXPECT_TRUE(m.device.items.empty());
    // Rows of the former device must be cleared, not left standing beside an empty device box.
    EXPECT_EQ(m.info[kZevId], "");
}

} // namespace
