/*
 * Checks the device database against a small hand-written set of records whose expected answers
 * can be worked out on paper. The fixture builds two families before each test, so a test may
 * rename, delete or merge without touching the next one. The records are chosen to collide: code
 * names equal aliases, a code name occurs twice, and fuse counts form pairs, which means that
 * changing one value or the order can alter results in several tests. Most tests compare device
 * names through NameOf; the last two look at families, deletion and the independence of copies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicedb/DeviceList.h"

namespace {

// An aggregate, filled by position in SetUp, so the order of the fields must match the rows there.
struct Record {
    const char* name;
    const char* code;
    const char* alias;
    const char* vendor;
    const char* comm;
    uint32_t zevId;
    uint32_t jtagId;
    uint32_t scanMask;
    uint32_t fuses;
    uint32_t ues;
    const char* pon;      // package part-order number, also the backup
    const char* aliasPon;
};

// Two families; the order of the records decides the ties the tests look at.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This family comes first and therefore wins ties. It has no extension, which the merge
        // test relies on to see the search move on to a later family of the same name.
        FamilyList* early = db.NewFamily();
        early->SetName("Orbit");
        early->SetAliasName("OrbitAlias");
        early->SetExtension(nullptr);
        early->SetHidden(true);
        Add(early, {"Orbit-100", "or100", "TK9", "Tarkon", "JTAG", 0, 0x0123456B, 0x0FFFFFFF, 5828, 16, "OR100-5T44C", nullptr});
        Add(early, {"Orbit-200", "or200", "TK8", "Pelmor", "ZEV", 0x21, 0, 0xFF, 1000, 0, "OR200 5/T-100", nullptr});
        Add(early, {"Orbit-300", "or300", nullptr, "Tarkon", "DUAL", 0x33, 0x0200056B, 0x0FFFFFFF, 5892, 8, "OR300-10J84I/1", "OR300H-10J84I"});
        Add(early, {"Orbit-400", "or400", nullptr, "Tarkon", "JTAG", 0, 0x0400056B, 0, 9, 8, nullptr, nullptr});
        FamilyList* late = db.NewFamily();
        late->SetName("Quasar");
        late->SetExtension("jed");
        Add(late, {"Quasar-9", "TK9", nullptr, "Tarkon", "JTAG", 0, 0x1923456B, 0x0FFFFFFF, 5892, 32, "QS9-4T100C", nullptr});
        Add(late, {"Quasar-8", "qs8", "TK8", "pelmor", "ZEV", 0x44, 0, 0xFF, 5892, 0, "QS8-1", nullptr});
        Add(late, {"Quasar-7", "or100", nullptr, "Tarkon", "JTAG", 0, 0x7133456B, 0x0FFFFFFF, 4982712, 4, "QS7-2", nullptr});
        late->NewDevice(); // a record without any text is never matched
    }

    // Copies one row into a new device of the family. Fields given as null are passed to the
    // setters as they are.
    DeviceInfo* Add(FamilyList* f, const Record& s)
    {
        DeviceInfo* d = f->NewDevice();
        d->SetName(s.name);
        d->SetCodeName(s.code);
        d->SetAliasName(s.alias);
        d->SetVendor(s.vendor);
        d->SetComm(s.comm);
        d->SetqorDeviceID(s.zevId);
        d->SetjtagDeviceID(s.jtagId);
        d->SetDeviceIDScanMask(s.scanMask);
        d->SetFuseNumber(s.fuses);
        d->SetPhysicalUESLength(s.ues);
        // Without a part-order number the device gets no package at all, as with Orbit-400.
        if (s.pon) {
            Package* p = d->GetDevicePackage()->NewPackage();
            p->SetType("PKG");
            p->SetPON(s.pon);
            p->SetBackupPON(s.pon);
            p->SetAliasPON(s.aliasPon);
            // Built from the code name, so "or300" gives "or300_44.jdf", and the two devices with
            // code name "or100" share a file name.
            p->SetJDF((std::string(s.code) + "_44.jdf").c_str());
        }
        return d;
    }

    // Turns a missing device into "(none)", so that tables of cases can state a miss as text.
    const char* NameOf(const DeviceInfo* d) { return d ? d->GetName() : "(none)"; }

    DeviceList db;
};

} // namespace

// "tk8" is the alias of two devices; the one in the earlier family is passed over because of its
// vendor, so the later one is the answer.
TEST_F(DatabaseTest, CodeNameSearchPrefersCodeNamesOverAliasesAcrossFamilies)
{
    struct Case { const char* key; const char* found; };
    const Case cases[] = {
        {"tk9", "Quasar-9"},   // code name in a later family beats an alias in an earlier one
        {"OR100", "Orbit-100"}, // same code name twice: the earlier family wins
        {"tk8", "Quasar-8"},   // vendor "Pelmor" exactly is never found by alias; "pelmor" is
        {"nothing", "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(NameOf(db.GetDeviceWithCodeName(c.key)), c.found) << c.key;
    EXPECT_EQ(db.GetDeviceWithCodeName(nullptr), nullptr);
}

TEST_F(DatabaseTest, NameCommAndPackageLookups)
{
    EXPECT_STREQ(NameOf(db.GetDeviceWithName("orbit-300")), "Orbit-300");
    EXPECT_EQ(db.GetDeviceWithName(nullptr), nullptr);
    EXPECT_STREQ(NameOf(db.GetDeviceWithComm("ZEV", "QUASAR-8")), "Quasar-8");
    EXPECT_EQ(db.GetDeviceWithComm("zev", "QUASAR-8"), nullptr);
    // Two JTAG devices carry this code name, and the one in the earlier family is returned.
    EXPECT_STREQ(NameOf(db.GetDeviceWithCommAndCodeName("JTAG", "OR100")), "Orbit-100");
    EXPECT_STREQ(NameOf(db.GetDeviceWithCommAndCodeName("DUAL", "or300")), "Orbit-300");
    EXPECT_STREQ(NameOf(db.GetDeviceWithPackage("PKG", "quasar-7")), "Quasar-7");
    // Package types are compared with letter case, though the device name beside them isn't.
    EXPECT_EQ(db.GetDeviceWithPackage("pkg", "quasar-7"), nullptr);
    EXPECT_EQ(db.GetDeviceWithPackageAndCodeName("PKG", "or400"), nullptr); // no package
    EXPECT_STREQ(NameOf(db.GetDeviceWithPackageAndCodeName("PKG", "OR100")), "Orbit-100");
    // Equal length and the same first six characters, "or300_", are enough; the "99" isn't
    // compared. The next key is one character shorter and finds nothing.
    EXPECT_STREQ(NameOf(db.GetDeviceWithJDFFileName("or300_99.jdf")), "Orbit-300");
    EXPECT_EQ(db.GetDeviceWithJDFFileName("or300_44.jd"), nullptr);
}

TEST_F(DatabaseTest, MaskedIdMatchByInterface)
{
    struct Case { const char* comm; uint32_t code; const char* found; };
    const Case cases[] = {
        {"JTAG", 0xF123456B, "Orbit-100"}, // the version nibble is masked off
        {"JTAG", 0x0400056B, "(none)"},    // scan mask 0 never matches
        {"ZEV", 0x21, "Orbit-200"},
        {"ZEV", 0x00, "(none)"},           // code 0 is refused
        {"DUAL", 0x5533, "Orbit-300"},     // low 8 bits against the ZEV ID
        {"DUAL", 0x0200056B, "Orbit-300"},
        {"jtag", 0x0123456B, "(none)"},
        {"JTAG", 0x7133456B, "Quasar-7"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(NameOf(db.GetDeviceWithCommAndID(c.comm, c.code)), c.found) << c.comm << " " << c.code;
    // The same code finds Orbit-100 under its mask, since 0xF123456B reduces to 0x0123456B;
    // without the mask the top four bits make it differ.
    EXPECT_EQ(db.GetDeviceWithCommAndIDNoMask("JTAG", 0xF123456B), nullptr);
    EXPECT_STREQ(NameOf(db.GetDeviceWithCommAndIDNoMask("DUAL", 0x33)), "Orbit-300");
    // The ID decides between the two devices named "or100", so the later one is found. In upper
    // case the code name no longer fits.
    EXPECT_STREQ(NameOf(db.GetDeviceWithCommAndIDAndCodeName("JTAG", 0x7133456B, "or100")), "Quasar-7");
    EXPECT_EQ(db.GetDeviceWithCommAndIDAndCodeName("JTAG", 0x7133456B, "OR100"), nullptr);
}

TEST_F(DatabaseTest, IdListKeepsPreviousNamesForCodeZero)
{
    // Without a list argument the names are kept in the database and read through
    // GetlistDevicenames. Code 0 returns 0 and leaves the names of the previous call in place.
    EXPECT_EQ(db.GetDeviceListWithCommAndID("JTAG", 0x0123456B), 1);
    EXPECT_EQ(db.GetlistDevicenames(), std::vector<std::string>{"or100"});
    EXPECT_EQ(db.GetDeviceListWithCommAndID("JTAG", 0), 0);
    EXPECT_EQ(db.GetlistDevicenames().size(), 1u);
    std::vector<std::string> names{"old"};
    // The low 8 bits of 0x2233 are 0x33, the first ID of the DUAL device. The old entry is
    // replaced.
    EXPECT_EQ(db.GetDeviceListWithCommAndID("DUAL", 0x2233, names), 1);
    EXPECT_EQ(names, std::vector<std::string>{"or300"});
}

TEST_F(DatabaseTest, FuseCountCollectorsApplyThePairsInOneDirection)
{
    // The result 7 is made up of these three entries plus four new ones, because the count covers
    // the whole list.
    std::vector<std::string> names{"a", "b", "c"};
    // 5892: the DUAL device twice, the 5828 device by plain name, the ZEV one without UES skipped.
    EXPECT_EQ(db.GetDeviceWithFuseMap(5892, names), 7);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "Orbit-100", "Orbit-300<ZEV>", "Orbit-300<JTAG>", "Quasar-9"}));
    std::vector<std::string> none;
    // Only Orbit-100 has 5828 itself; the devices with 5892 are not added, as the pair isn't
    // applied backwards.
    EXPECT_EQ(db.GetDeviceWithFuseMap(5828, none), 1);
    std::vector<std::string> codes{"stale"};
    EXPECT_EQ(db.GetDeviceCodeNameWithFuseMap(4988064, codes), 1);
    EXPECT_EQ(codes, std::vector<std::string>{"or100"});
    // One entry from the 5828 device, two from the DUAL one and one each from the other two,
    // including the ZEV device without a user signature. The entry of the previous call is gone,
    // otherwise the count would be 6.
    EXPECT_EQ(db.GetDeviceCodeNameWithFuseMap(5892, codes), 5);
    EXPECT_TRUE(db.GetDeviceCommZEVWithFuseMap(1000));
    EXPECT_FALSE(db.GetDeviceCommZEVWithFuseMap(5828));
}

TEST_F(DatabaseTest, EntityFullNameAndPONLookups)
{
    // The stored "OR200 5/T-100" loses its space and has '/' and '-' turned into '_', which gives
    // this key.
    EXPECT_STREQ(NameOf(db.GetDeviceWithEntityNameDisregardUES("or2005_t_100")), "Orbit-200");
    EXPECT_EQ(db.GetDeviceWithEntityName("or2005_t_100"), nullptr); // no UES
    EXPECT_STREQ(NameOf(db.GetDeviceWithEntityName("QS9_4T100C")), "Quasar-9");

    EXPECT_STREQ(NameOf(db.GetDeviceWithFuseMapAndFullName(5892, "qs9-4T100C")), "Quasar-9");
    // Both sides reduce to "OR300/1": the space goes, the text is cut at the dash and the closing
    // "/1" is kept.
    EXPECT_STREQ(NameOf(db.GetDeviceWithFuseMapAndFullName(5892, "OR 300-1/1")), "Orbit-300");
    EXPECT_EQ(db.GetDeviceWithFuseMapAndFullName(5892, "QS8"), nullptr);          // ZEV passed over
    EXPECT_STREQ(NameOf(db.GetDeviceWithFuseMapAndFullName(5892, "or100-9Z")), "Orbit-100"); // 5828 pair
    // Quasar-7 has this code name and the paired count 4982712, but this lookup applies only the
    // pair of 5892 and 5828.
    EXPECT_EQ(db.GetDeviceWithFuseMapAndFullName(4988064, "or100"), nullptr);

    // With the flag set the stored "QS9-4T100C" is cut to "QS9"; without it, in the next check,
    // the short key fits nothing.
    EXPECT_STREQ(NameOf(db.GetDeviceWithPON("qs9", true)), "Quasar-9");
    EXPECT_EQ(db.GetDeviceWithPON("QS9", false), nullptr);
    EXPECT_STREQ(NameOf(db.GetDeviceWithPON("QS9-4T100C", false)), "Quasar-9");
    // Found through the alias part-order number, which is searched besides the backup one.
    EXPECT_STREQ(NameOf(db.GetDeviceWithPON("or300h-10j84i", false)), "Orbit-300");
    EXPECT_EQ(db.GetDeviceWithPON(nullptr, true), nullptr);
}

TEST_F(DatabaseTest, FamiliesByNameAliasAndIndex)
{
    EXPECT_EQ(db.GetFamily("OrbitAlias"), db.GetFamily(0));
    EXPECT_EQ(db.GetFamily(2), nullptr);
    EXPECT_EQ(db.GetFamily(-1), nullptr);
    EXPECT_EQ(db.GetHiddenwfamilyName("Orbit"), 1);
    // The lookup of a property takes the family name only, so the alias gives the default 0 even
    // though the family is hidden.
    EXPECT_EQ(db.GetHiddenwfamilyName("OrbitAlias"), 0);
    EXPECT_EQ(db.GetExtensionwfamilyName("Orbit"), nullptr);
    db.GetFamily(1)->SetBypassInst("1111");
    db.GetFamily(1)->SetISCRelease(2);
    db.GetFamily(1)->SetDebugMode(true);
    EXPECT_STREQ(db.GetBypassInstwfamilyName("Quasar"), "1111");
    // An instruction that was never set comes back as null, and a number or flag of an unknown
    // family as 0 or false.
    EXPECT_EQ(db.GetIDCodeInstwfamilyName("Quasar"), nullptr);
    EXPECT_EQ(db.GetISCReleasewfamilyName("Quasar"), 2);
    EXPECT_EQ(db.GetISCReleasewfamilyName("Nova"), 0);
    EXPECT_TRUE(db.GetDebugModewfamilyName("Quasar"));
    EXPECT_FALSE(db.GetReInitializewfamilyName("Quasar"));
    EXPECT_EQ(db.GetFPGALoaderSupportwfamilyName("Quasar"), 0);
    EXPECT_FALSE(db.GetFPGADevicewfamilyName("Nova"));
    // Four devices in each family; the record without any text counts too.
    EXPECT_EQ(db.GetDeviceCount(), 8);
    // Neither an alias nor an index out of range deletes anything, so both families are still
    // there.
    db.DeleteFamily("OrbitAlias");
    db.DeleteFamily(7);
    EXPECT_EQ(db.GetFamilyCount(), 2);
    db.DeleteFamily("Orbit");
    EXPECT_EQ(db.GetFamilyCount(), 1);
    EXPECT_STREQ(db.GetLastFamily()->GetName(), "Quasar");
}

TEST_F(DatabaseTest, MergeCopyAndAssignAreDeep)
{
    DeviceList other;
    other.SetComment("other");
    FamilyList* dup = other.NewFamily();
    dup->SetName("Orbit");
    dup->SetExtension("isc");
    dup->NewDevice()->SetCodeName("merged");

    db.SetComment("mine");
    // Merging appends families and doesn't join those of equal name: the count goes from 2 to 3
    // and the name still leads to the first one.
    db.AddNewDeviceList(&other);
    EXPECT_EQ(db.GetFamilyCount(), 3);
    EXPECT_EQ(db.GetFamily("Orbit"), db.GetFamily(0));
    // The first family of this name has no extension, so the value comes from the merged one.
    EXPECT_STREQ(db.GetExtensionwfamilyName("Orbit"), "isc");
    EXPECT_STREQ(db.GetComment(), "mine");
    // Renames the family in the source after the merge to show that db holds a copy of its own.
    dup->SetName("renamed");
    EXPECT_STREQ(db.GetFamily(2)->GetName(), "Orbit");

    DeviceList copy(&db);
    db.GetFamily(0)->GetDevice(0)->SetName("changed");
    EXPECT_STREQ(copy.GetFamily(0)->GetDevice(0)->GetName(), "Orbit-100");
    // The link from a device back to its family has to point into the copy, not at the family it
    // was copied from.
    EXPECT_EQ(copy.GetFamily(1)->GetDevice(0)->GetFamilyObject(), copy.GetFamily(1));

    DeviceList assigned;
    assigned.SetComment("kept");
    DeviceList noComment;
    noComment.NewFamily()->SetName("X");
    // The source has no comment, and assignment then keeps the one the target already has, while
    // the families are replaced.
    assigned = noComment;
    EXPECT_STREQ(assigned.GetComment(), "kept");
    EXPECT_EQ(assigned.GetFamilyCount(), 1);
    // Assigning a database to itself must not clear the families before they are read.
    assigned = assigned;
    EXPECT_EQ(assigned.GetFamilyCount(), 1);
    // Merging a database into itself doubles the families it had at the start, from 1 to 2, and
    // doesn't go on to copy the ones it adds.
    assigned.AddNewDeviceList(&assigned);
    EXPECT_EQ(assigned.GetFamilyCount(), 2);
}
