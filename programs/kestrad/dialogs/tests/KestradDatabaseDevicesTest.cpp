// Kestrad's device database dialog without its window: the custom devices
// of this run only, added, overwritten, edited and removed, and what OK does
// with "Custom.xdf" and the program's device database.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/kestrad/dialogs/KestradDatabaseDevices.h"
#include "programs/tarkon/dialogs/selectdevice/tests/SelectDeviceTestSupport.h"
#include "rules/ConverterRunner.h"

namespace {

namespace fs = std::filesystem;
using dialogs::CustomDeviceFields;

// Stands in for the editor windows. Each EditCustomDevice call records what it was handed and then
// uses up the front answer: fields mean OK with those values, nullopt means Cancel, and so does an
// empty queue. A test must therefore queue its answer before it calls OnAdd or OnEdit.
struct ScriptedEditors : dialogs::CustomDeviceEditors {
    std::vector<std::optional<CustomDeviceFields>> answers;
    std::vector<CustomDeviceFields> shown;
    bool Edit1532Device(dialogs::Ieee1532DeviceFields&) override { return false; }
    bool EditSpiFlashDevice(dialogs::CustomSpiFlashFields&) override { return false; }
    bool EditCustomDevice(CustomDeviceFields& f) override
    {
        // Recorded before the answer replaces f, so shown holds what the dialog passed in and not
        // what the test replied.
        shown.push_back(f);
        // The emptiness check comes first because front() on an empty vector is undefined. A
        // queued nullopt is used up by its one Cancel, while an empty queue goes on cancelling.
        if (answers.empty() || !answers.front()) {
            if (!answers.empty())
                answers.erase(answers.begin());
            return false;
        }
        // The copy must come before the erase, which destroys the element that front() refers to.
        f = *answers.front();
        answers.erase(answers.begin());
        return true;
    }
};

// The record that most tests add. Name and id vary and the full name follows from the name:
// "CPLD-A" gives "CPLD-A-44", which the tests later meet as the part-order number and as the
// description. A test that needs another variant changes single fields of the result.
CustomDeviceFields Cpld(const std::string& name, const std::string& id)
{
    CustomDeviceFields f;
    f.name = name;
    f.fullName = name + "-44";
    f.id = id;
    f.idMask = "0x0FFFFFFF";
    f.readIdInstruction = "0x06";
    f.irLength = 8;
    f.bypassPattern = "11111111";
    f.package = "TQ44";
    f.adapterVendor = "Kestrad";
    f.adapterName = "TQ44 socket";
    f.kestradControl = "10101100";
    f.programTime = 12;
    f.operations = {"Bypass"};
    return f;
}

// Validates a written file against its DTD. The DOCTYPE names "QorXDF.dtd" without a folder and
// the file lies in the test's own folder, so --path points xmllint to the data folder. A process
// that did not exit normally gives -1, which cannot be taken for the 0 of a valid file.
int Xmllint(const std::string& path, std::string& output)
{
    const rules::ProcessResult r = rules::RunProcess(
        "/usr/bin/xmllint", {"--valid", "--noout", "--path", TARKON_SOURCE_DIR "/data", path}, "", output);
    return r.exited ? r.exitCode : -1;
}

// The device list of the run lives in the shell context and not in a dialog model. That is why m
// and a model made by Reopen see the same custom devices, and why a fresh fixture starts with
// none.
class KestradDatabase : public ::testing::Test {
protected:
    // Member order matters here: db and editors are declared before m, so they exist when m's
    // constructor receives them. The body runs after m is built but before a test calls
    // OnInitDialog.
    KestradDatabase() : m(context(), editors)
    {
        context().g_strStartDir = TARKON_SOURCE_DIR "/data";
        // As Kestrad's start-up leaves it: no custom device file read.
        context().customDeviceLeaf.clear();
    }
    tarkon::ShellContext& context() { return db.shell.context; }
    std::string File() const { return db.shell.folder.File("Custom.xdf"); }
    // Null before the first Add and again once the last device is removed, so a test asks anew
    // after each such step instead of keeping the pointer.
    DeviceList* Custom() { return context().g_pCustomDeviceList.get(); }
    FamilyList* CustomFamily() { return Custom() ? Custom()->GetFamily("Custom") : nullptr; }
    std::vector<std::string> Boxes() const { return db.shell.ui.Texts("box"); }
    // The questions asked so far, oldest first. back() is the latest one and needs at least one
    // question to have been asked; counting them shows whether a step asked anything.
    std::vector<std::string> Questions() const { return db.shell.ui.Texts("yesno"); }
    // One Add confirmed with OK in the editor. If the add is going to ask about overwriting, the
    // reply to that question must already be in db.shell.ui.answers.
    void Add(const CustomDeviceFields& f)
    {
        editors.answers.push_back(f);
        m.OnAdd();
    }
    // What a user does: the dialog opened anew.
    void Reopen()
    {
        // The new model shares only the context and the editors with m, so what it shows must come
        // from there. m stays alive and can be used again afterwards.
        model = std::make_unique<kestrad::DatabaseDeviceModel>(context(), editors);
        model->OnInitDialog();
    }

    // Both models are built on db and editors, so these two stay declared first: they are then
    // constructed before the models and destroyed after them.
    dialogstest::DatabaseShell db;
    ScriptedEditors editors;
    kestrad::DatabaseDeviceModel m;
    std::unique_ptr<kestrad::DatabaseDeviceModel> model;
};

// Tarkon's custom devices, as its database dialog leaves them in the file
// both programs share.
const char* const kTarkonsDevices = "<?xml version='1.0' encoding='utf-8' ?>\n"
                                    "<!DOCTYPE qorXDF SYSTEM \"QorXDF.dtd\" >\n"
                                    "<qorXDF version=\"7.4\">\n"
                                    "\t<Family name=\"Custom\">\n"
                                    "\t\t<Device name=\"TK-ONE\">\n"
                                    "\t\t\t<Comm>JTAG</Comm>\n"
                                    "\t\t\t<CodeName>tk1</CodeName>\n"
                                    "\t\t\t<JtagID>0x0123A093</JtagID>\n"
                                    "\t\t\t<IDMask>0x0FFFFFFF</IDMask>\n"
                                    "\t\t\t<IDSize>32</IDSize>\n"
                                    "\t\t\t<IRLength>8</IRLength>\n"
                                    "\t\t\t<Package>\n"
                                    "\t\t\t\t<Type>pc44</Type>\n"
                                    "\t\t\t\t<PON>TK-ONE-PC44</PON>\n"
                                    "\t\t\t</Package>\n"
                                    "\t\t</Device>\n"
                                    "\t\t<Operation>\n"
                                    "\t\t\t&quot;Bypass&quot;\n"
                                    "\t\t</Operation>\n"
                                    "\t</Family>\n"
                                    "</qorXDF>\n";

// The code names in the file's "Custom" family, in file order. A file that cannot be read or has
// no such family gives an empty vector, so a comparison with expected names fails instead of
// following a null pointer.
std::vector<std::string> CodeNames(const std::string& file)
{
    std::vector<std::string> names;
    const auto read = dialogstest::ReadXdf(file);
    if (const FamilyList* fam = read ? read->GetFamily("Custom") : nullptr)
        for (int i = 0; i < fam->GetDeviceCount(); ++i)
            names.push_back(fam->GetDevice(i)->GetCodeName());
    return names;
}

// A new run offers "Custom" alone and never reads the file; OK with
// nothing changed leaves the file, which Tarkon's custom devices share, as
// it was (the first OK of a run used to remove it).
TEST_F(KestradDatabase, ANewRunOffersCustomAloneAndOkWithNothingChangedLeavesTheFile)
{
    shelltest::WriteText(File(), kTarkonsDevices);
    // The time is compared as well as the text, because a rewrite with identical content would
    // pass the text check alone.
    const auto written = fs::last_write_time(File());
    m.OnInitDialog();
    EXPECT_EQ(m.family.items, std::vector<std::string>{"Custom"});
    EXPECT_EQ(m.family.text, "Custom");
    EXPECT_TRUE(m.device.items.empty() && m.package.items.empty());
    // The file holds tk1, yet no list exists: the "Custom" entry in the family box does not depend
    // on one.
    EXPECT_EQ(Custom(), nullptr);
    EXPECT_TRUE(m.OnOK());
    EXPECT_EQ(shelltest::ReadText(File()), kTarkonsDevices);
    EXPECT_EQ(fs::last_write_time(File()), written);
    // tk1 is in the file and not in the run's list, but it was not removed here, so there is
    // nothing to ask.
    EXPECT_TRUE(Questions().empty());

    // A file that is no device database stays too.
    shelltest::WriteText(File(), "not a device list\n");
    EXPECT_TRUE(m.OnOK());
    EXPECT_EQ(shelltest::ReadText(File()), "not a device list\n");
}

// OK after Add writes the file's own devices and this run's; an OK with
// nothing changed since writes nothing; a device removed here goes from
// the file only after a question that names it, and the file's own
// devices are never asked about.
TEST_F(KestradDatabase, OkKeepsTheFilesDevicesAndAsksBeforeOneRemovedHereGoes)
{
    shelltest::WriteText(File(), kTarkonsDevices);
    m.OnInitDialog();
    Add(Cpld("CPLD-A", "0x056781DB"));
    Add(Cpld("CPLD-B", "0x01000002"));
    ASSERT_TRUE(m.OnOK()) << (Boxes().empty() ? "" : Boxes().back());
    // The merge keeps the file's devices in front and appends those of this run in the order they
    // were added.
    EXPECT_EQ(CodeNames(File()), (std::vector<std::string>{"tk1", "CPLD-A", "CPLD-B"}));
    const std::string merged = shelltest::ReadText(File());
    const auto written = fs::last_write_time(File());
    Reopen();
    // This is a different model object from the one that wrote the file, so knowing that nothing
    // changed must not depend on the dialog that made the last change.
    ASSERT_TRUE(model->OnOK());
    EXPECT_EQ(shelltest::ReadText(File()), merged);
    EXPECT_EQ(fs::last_write_time(File()), written) << "nothing changed, nothing written";

    // A (kept when asked), then B (gone when asked).
    m.OnInitDialog();
    // Index 0 is CPLD-A and not tk1, because the device box lists the devices of this run and tk1
    // exists in the file alone.
    m.PickDevice(0);
    ASSERT_EQ(m.device.text, "CPLD-A");
    // Replies are used up in the order they are queued: this 1 is the Yes to OnRemove's own
    // question, and the 0 further down is the No to the question OK asks about the file.
    db.shell.ui.answers.push_back(1); // remove it from the list
    m.OnRemove();
    db.shell.ui.answers.push_back(0); // but keep it in the file
    ASSERT_TRUE(m.OnOK());
    EXPECT_EQ(Questions().back(), "The custom device file " + File() +
                                      " holds the device CPLD-A, removed from the list here.\r\n"
                                      "Remove it from the file too?");
    // The No keeps CPLD-A in the file without stopping OK, which still returns true.
    EXPECT_EQ(CodeNames(File()), (std::vector<std::string>{"tk1", "CPLD-A", "CPLD-B"}));
    const std::size_t asked = Questions().size();
    db.shell.ui.answers.push_back(1);
    // No PickDevice is needed: after CPLD-A went, the last remaining device, CPLD-B, is the chosen
    // one.
    m.OnRemove();
    EXPECT_EQ(Custom(), nullptr) << "the list went with its last device";
    db.shell.ui.answers.push_back(1);
    ASSERT_TRUE(m.OnOK());
    // Two more questions: OnRemove's confirmation and OK's question about CPLD-B. CPLD-A is still
    // in the file and no longer in the list, but its earlier No holds and it is not asked about
    // again.
    ASSERT_EQ(Questions().size(), asked + 2) << "only B is asked about";
    EXPECT_NE(Questions().back().find("holds the device CPLD-B,"), std::string::npos) << Questions().back();
    EXPECT_EQ(CodeNames(File()), (std::vector<std::string>{"tk1", "CPLD-A"}));
}

// An edit that renames a device leaves the old name in the file, which goes
// as a removed device does; the new record takes its place.
TEST_F(KestradDatabase, ARenamedDevicesOldNameGoesFromTheFileAfterTheQuestion)
{
    shelltest::WriteText(File(), kTarkonsDevices);
    m.OnInitDialog();
    Add(Cpld("CPLD-A", "0x056781DB"));
    ASSERT_TRUE(m.OnOK());
    // Same id under a new name. Add leaves the added device chosen, so OnEdit below works on
    // CPLD-A without a pick.
    editors.answers.push_back(Cpld("CPLD-C", "0x056781DB"));
    m.OnEdit();
    // This Yes is for the question OK asks about the old name, which is still in the file from the
    // first OK.
    db.shell.ui.answers.push_back(1);
    ASSERT_TRUE(m.OnOK());
    EXPECT_NE(Questions().back().find("holds the device CPLD-A,"), std::string::npos) << Questions().back();
    EXPECT_EQ(CodeNames(File()), (std::vector<std::string>{"tk1", "CPLD-C"}));
}

// No custom list exists until the first Add, which creates the list, its version and the "Custom"
// family. The operation names come from that first record, and later records add devices only.
TEST_F(KestradDatabase, TheFirstAddMakesTheFamilyWithTheEditorsOperationsLaterAddsJoinIt)
{
    m.OnInitDialog();
    Add(Cpld("CPLD-A", "0x056781DB"));
    ASSERT_TRUE(CustomFamily());
    EXPECT_STREQ(Custom()->GetVersion(), "7.4");
    ASSERT_EQ(CustomFamily()->GetOperationCount(), 1);
    EXPECT_STREQ(CustomFamily()->GetOperation(0), "Bypass");
    // With the interface "ZEV" the id and the usercode length go to other fields of the record:
    // "0x2A" is read back through GetqorDeviceID and 16 through GetqorLogicalUESLength, where
    // CPLD-A's id lands in the JTAG id.
    CustomDeviceFields zev = Cpld("ISP-B", "0x2A");
    zev.interface = "ZEV";
    zev.usercodeLength = 16;
    // "Erase" is new to the family, so a merge of operation names would raise the count checked
    // below from 1 to 2.
    zev.operations = {"Bypass", "Erase"};
    Add(zev);
    EXPECT_EQ(CustomFamily()->GetOperationCount(), 1) << "only the first Add gives operation names";
    ASSERT_EQ(CustomFamily()->GetDeviceCount(), 2);
    const DeviceInfo* a = CustomFamily()->GetDeviceWithCodeName("CPLD-A");
    const DeviceInfo* b = CustomFamily()->GetDeviceWithCodeName("ISP-B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetjtagDeviceID(), 0x056781DBu);
    EXPECT_STREQ(a->GetPON(), "CPLD-A-44");
    EXPECT_STREQ(a->GetFamily(), "Custom");
    EXPECT_EQ(a->GetProgramTime(), 12);
    EXPECT_EQ(b->GetqorDeviceID(), 0x2Au);
    EXPECT_EQ(b->GetqorLogicalUESLength(), 16);
    // The programmer setting and the adapter are stored with the package and not with the device
    // itself, so they are reached through the device's last package.
    const Package* pkg = a->GetDevicePackage()->GetLastPackage();
    ASSERT_TRUE(pkg);
    EXPECT_STREQ(pkg->GetKestradSetting(), "10101100");
    EXPECT_EQ(pkg->GetAdapterCount(), 1);
    // The lists show the added device.
    EXPECT_EQ(m.device.items, (std::vector<std::string>{"CPLD-A", "ISP-B"}));
    EXPECT_EQ(m.device.text, "ISP-B");
    EXPECT_EQ(m.description, "ISP-B-44");
}

// The overwrite question is answered No and then Yes for the same record, to show that No leaves
// the existing device untouched and Yes changes it without adding a second one.
TEST_F(KestradDatabase, AnAddOfAKnownDeviceAsksBeforeOverwriting)
{
    m.OnInitDialog();
    Add(Cpld("CPLD-A", "0x056781DB"));
    // Name and id match the existing device, so this counts as known. The full name and the
    // adapter differ, which makes an overwrite visible in two places.
    CustomDeviceFields again = Cpld("CPLD-A", "0x056781DB");
    again.fullName = "CPLD-A-100";
    again.adapterName = "TQ100 socket";
    db.shell.ui.answers.push_back(0);
    Add(again);
    EXPECT_EQ(Questions().back(), "Device already exist!\nOverwrite Existing Device?");
    // The pointer is kept over the second Add, so the checks at the end also show that overwriting
    // changes the record in place and does not replace the object.
    const DeviceInfo* a = CustomFamily()->GetDeviceWithCodeName("CPLD-A");
    EXPECT_STREQ(a->GetPON(), "CPLD-A-44") << "No changes no record";
    db.shell.ui.answers.push_back(1);
    Add(again);
    EXPECT_EQ(CustomFamily()->GetDeviceCount(), 1);
    EXPECT_STREQ(a->GetPON(), "CPLD-A-100");
    // Both records name the package "TQ44", so the second adapter joins the first in that package:
    // 1 + 1 = 2.
    EXPECT_EQ(a->GetDevicePackage()->GetLastPackage()->GetAdapterCount(), 2);
}

TEST_F(KestradDatabase, EditShowsTheRecordAndChangesItAlsoUnderANewName)
{
    m.OnInitDialog();
    Add(Cpld("CPLD-A", "0x056781DB"));
    CustomDeviceFields renamed = Cpld("CPLD-C", "0x056781DB");
    renamed.irLength = 10;
    editors.answers.push_back(renamed);
    m.OnEdit();
    // A reference into the vector of recorded calls. The next OnEdit appends to it and may move
    // its elements, so these checks have to stay before that call. back() is the edit's entry; the
    // Add recorded one before it.
    const CustomDeviceFields& shown = editors.shown.back();
    EXPECT_EQ(shown.name, "CPLD-A");
    EXPECT_EQ(shown.fullName, "CPLD-A-44");
    EXPECT_EQ(shown.id, "0x056781DB");
    EXPECT_EQ(shown.idMask, "0x0FFFFFFF");
    EXPECT_EQ(shown.readIdInstruction, "0x06") << "two digits";
    EXPECT_EQ(shown.package, "TQ44");
    EXPECT_EQ(shown.kestradControl, "10101100");
    EXPECT_EQ(shown.adapterName, "TQ44 socket");
    ASSERT_EQ(CustomFamily()->GetDeviceCount(), 1);
    // The record is looked up under the new name, and a device count of 1 shows that the edit did
    // not leave one under the old name.
    const DeviceInfo* c = CustomFamily()->GetDeviceWithCodeName("CPLD-C");
    ASSERT_TRUE(c) << "the edited record takes the new name";
    EXPECT_EQ(c->GetIRLength(), 10);
    EXPECT_EQ(m.device.text, "CPLD-C");
    // Cancel changes nothing.
    editors.answers.push_back(std::nullopt);
    m.OnEdit();
    EXPECT_EQ(c->GetIRLength(), 10);
}

TEST_F(KestradDatabase, RemoveTakesTheConfirmedDeviceAndTheLastTakesTheList)
{
    m.OnInitDialog();
    // The sixth character of the name becomes the last hex digit, so "CPLD-A" gets "0x0100000A".
    // Names and ids all differ, and no Add runs into the overwrite question.
    for (const char* name : {"CPLD-A", "CPLD-B", "CPLD-C"})
        Add(Cpld(name, "0x0100000" + std::string(1, name[5])));
    m.PickDevice(0);
    ASSERT_EQ(m.device.text, "CPLD-A");
    db.shell.ui.answers.push_back(0);
    m.OnRemove();
    EXPECT_EQ(Questions().back(), "Are you sure want to remove CPLD-A device ?");
    EXPECT_EQ(CustomFamily()->GetDeviceCount(), 3);
    db.shell.ui.answers.push_back(1);
    // The refused removal also left the choice alone, so this second call still applies to CPLD-A.
    m.OnRemove();
    EXPECT_EQ(m.device.items, (std::vector<std::string>{"CPLD-B", "CPLD-C"}));
    EXPECT_EQ(m.device.text, "CPLD-C") << "the family's last device is chosen";

    // OK with a list writes the file and puts the family into the database.
    ASSERT_TRUE(m.OnOK()) << (Boxes().empty() ? "" : Boxes().back());
    ASSERT_TRUE(fs::exists(File()));
    ASSERT_TRUE(context().g_pDeviceList->GetFamily("Custom"));

    // Each removal chooses the last device left, so CPLD-C goes first and CPLD-B second, and the
    // second takes the list with it.
    for (int i = 0; i < 2; ++i) {
        db.shell.ui.answers.push_back(1);
        m.OnRemove();
    }
    EXPECT_EQ(Custom(), nullptr);
    EXPECT_TRUE(m.device.items.empty());
    EXPECT_EQ(m.description, "");
    // OK without a list: the devices removed here go from the file when the
    // user says so (a file left with none goes), and the database keeps
    // its family.
    db.shell.ui.answers.push_back(1);
    // One Yes for each device the file holds, CPLD-B and CPLD-C. CPLD-A was removed before the
    // first OK, never reached the file and needs no answer.
    db.shell.ui.answers.push_back(1);
    EXPECT_TRUE(m.OnOK());
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(context().g_pDeviceList->GetFamily("Custom"));
}

TEST_F(KestradDatabase, OkWritesAValidFileAndReplacesTheDatabasesCustomFamily)
{
    if (::access("/usr/bin/xmllint", X_OK) != 0)
        GTEST_SKIP() << "xmllint is not installed (scripts/install-deps installs libxml2-utils)";
    m.OnInitDialog();
    Add(Cpld("CPLD-A", "0x056781DB"));
    ASSERT_TRUE(m.OnOK());
    Add(Cpld("CPLD-B", "0x01000002"));
    // The second OK finds a "Custom" family already in the database from the first. It must take
    // that family's place, which the count below checks.
    ASSERT_TRUE(m.OnOK());
    std::string lint;
    EXPECT_EQ(Xmllint(File(), lint), 0) << lint;
    const auto back = dialogstest::ReadXdf(File());
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->GetFamily("Custom"));
    EXPECT_EQ(back->GetFamily("Custom")->GetDeviceCount(), 2);
    // One "Custom" family in the database, with both devices.
    const DeviceList& main = *context().g_pDeviceList;
    // Counted by hand because GetFamily("Custom") returns one family and would not reveal a second
    // of the same name.
    int customs = 0;
    for (int i = 0; i < main.GetFamilyCount(); ++i)
        customs += std::string(main.GetFamily(i)->GetName()) == "Custom";
    EXPECT_EQ(customs, 1);
    EXPECT_TRUE(main.GetFamily("Custom")->GetDeviceWithCodeName("CPLD-B"));

    // A new opening in the same run lists the run's devices.
    Reopen();
    EXPECT_EQ(model->family.items, std::vector<std::string>{"Custom"});
    EXPECT_EQ(model->device.items, (std::vector<std::string>{"CPLD-A", "CPLD-B"}));
    // A new opening chooses the first device, unlike Add, which chooses the one just added.
    EXPECT_EQ(model->device.text, "CPLD-A");
    EXPECT_EQ(model->package.text, "TQ44");
    EXPECT_EQ(model->description, "CPLD-A-44");
    // Digits that the id mask leaves out show as X. The mask 0x0FFFFFFF has 0 in its top digit, so
    // 0x056781DB becomes 0xX56781DB.
    EXPECT_EQ(model->info[dialogs::kJtagId], "0xX56781DB");
}

// Three refusals in a row, each with its own box. Every wrong value is put right before the next
// is tried, so that each OK fails for one reason only.
TEST_F(KestradDatabase, OkRefusalsLeaveTheDialogOpenAndTheDatabaseAsItWas)
{
    m.OnInitDialog();
    Add(Cpld("CPLD-A", "0x056781DB"));
    m.family.text = "Other";
    EXPECT_FALSE(m.OnOK());
    EXPECT_EQ(Boxes().back(), "Device Family is not Valid!\r\n");
    m.family.text = "Custom";
    m.package.text = "PLCC84";
    EXPECT_FALSE(m.OnOK());
    EXPECT_EQ(Boxes().back(), "Device Package is not Valid! \r\n");
    m.package.text = "TQ44";
    // The working folder cannot take the file.
    context().g_strWorkingDir = db.shell.folder.File("missing/folder");
    EXPECT_FALSE(m.OnOK());
    EXPECT_EQ(Boxes().back(), "Custom Device file Write Failed.\r\n");
    // The database receives the family only after the file is written, so a failed write leaves it
    // without one.
    EXPECT_EQ(context().g_pDeviceList->GetFamily("Custom"), nullptr);
}

} // namespace
