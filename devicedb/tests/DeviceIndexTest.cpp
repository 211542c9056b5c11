/*
 * Fills a database with pseudo-random records from small pools of values and compares the answers
 * of its lookups with slow reference searches. The free functions restate the matching rules; they
 * keep no state and read the records anew on each call, so they follow changes at once. The
 * fixture draws the records and holds the one big comparison, which the three tests run on a fresh
 * database, around a series of changes, and on a copy and its source. Results are mostly compared
 * as pointers, so a lookup has to return the very record that comes first, not just one that looks
 * the same.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "devicedb/DeviceList.h"

// The lookups answer from indexes; these tests hold every lookup against a
// plain walk over the whole database, written here from the rules of each
// lookup, on a database full of ties (shared names in several letter cases,
// shared IDs, masks and fuse counts), and again after each kind of change.
namespace {

// Changes ASCII letters only and ignores the locale; digits, punctuation and other bytes pass
// through.
char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char Low(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// A null text matches nothing, not even an empty key. The comparison respects letter case.
bool Same(const char* a, std::string_view b) { return a && std::string_view(a) == b; }

bool SameNoCase(const char* a, std::string_view b)
{
    // The length check comes first so that the loop can index both texts up to b.size().
    if (!a || std::string_view(a).size() != b.size())
        return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (Up(a[i]) != Up(b[i]))
            return false;
    return true;
}

// The reference: every device in search order.
std::vector<DeviceInfo*> Walk(const DeviceList& db)
{
    // Families in index order, then the devices of each in index order. This order settles ties,
    // so a match in an earlier family beats one in a later family.
    std::vector<DeviceInfo*> all;
    for (int f = 0; f < db.GetFamilyCount(); ++f)
        for (int d = 0; d < db.GetFamily(f)->GetDeviceCount(); ++d)
            all.push_back(db.GetFamily(f)->GetDevice(d));
    return all;
}

// Collects the devices afresh on each call, so no result outlives a change to the database. Null
// means that no device fits.
DeviceInfo* FirstOf(const DeviceList& db, const std::function<bool(const DeviceInfo&)>& pred)
{
    for (DeviceInfo* d : Walk(db))
        if (pred(*d))
            return d;
    return nullptr;
}

// One fitting package is enough. A device without packages never fits.
bool AnyPackage(const DeviceInfo& d, const std::function<bool(const Package&)>& pred)
{
    for (int i = 0; i < d.GetDevicePackage()->GetPackageCount(); ++i)
        if (pred(*d.GetDevicePackage()->GetPackage(i)))
            return true;
    return false;
}

// The masked ID rule per interface. With mask 0x0FFFFFFF a JTAG code 0xF100056B fits a device ID
// 0x1100056B, since both reduce to 0x0100056B.
bool Masked(const DeviceInfo& d, std::string_view comm, uint32_t x)
{
    const uint32_t m = d.GetDeviceIDScanMask();
    // Without this exit a mask of 0 would reduce both sides to 0 and make almost any code fit.
    if (m == 0)
        return false;
    if (comm == "ZEV")
        return d.GetqorDeviceID() != 0 && (x & m) == (d.GetqorDeviceID() & m);
    if (comm == "JTAG")
        return d.GetjtagDeviceID() != 0 && (x & m) == (d.GetjtagDeviceID() & m);
    // DUAL compares the low 8 bits with the first ID whatever the mask is, and applies the mask to
    // the JTAG ID only. Unlike the two branches above it accepts a device ID of 0, so a code of
    // 0x100 fits a device whose first ID is 0.
    if (comm == "DUAL")
        return (x & 0xFF) == (d.GetqorDeviceID() & 0xFF) || (x & m) == (d.GetjtagDeviceID() & m);
    // Interface names are compared with letter case, so "jtag" ends here and finds nothing.
    return false;
}

// The scan mask plays no part here: a device with mask 0, which the masked rule passes over, can
// still be found by its full ID.
bool Exact(const DeviceInfo& d, std::string_view comm, uint32_t x)
{
    if (comm == "ZEV")
        return x == d.GetqorDeviceID();
    if (comm == "JTAG")
        return x == d.GetjtagDeviceID();
    if (comm == "DUAL")
        return x == d.GetqorDeviceID() || x == d.GetjtagDeviceID();
    return false;
}

// Drops spaces, turns '-' and '/' into '_' and lowers the letters: "AB-12/3 X" becomes "ab_12_3x".
std::string Entity(std::string_view pon)
{
    std::string e;
    for (char c : pon)
        if (c != ' ')
            e += (c == '-' || c == '/') ? '_' : Low(c);
    return e;
}

std::string CutPon(std::string_view pon)
{
    // Cuts at the last dash, so "xy123-4T100C" becomes "xy123". A dash in first place doesn't
    // count, otherwise "-AB" would shrink to an empty text.
    const std::size_t dash = pon.rfind('-');
    return std::string(dash != std::string_view::npos && dash >= 1 ? pon.substr(0, dash) : pon);
}

// Strips spaces, cuts at the last dash but keeps a closing "/1", and raises the letters: "OR
// 300-1/1" becomes "OR300/1". With upperOnlyCut a text that had nothing to cut keeps its letter
// case, so "ef 3/1" becomes "ef3/1" instead of "EF3/1".
std::string FullName(std::string_view text, bool upperOnlyCut = false)
{
    std::string s;
    for (char c : text)
        if (c != ' ')
            s += c;
    // Has to be read before the cut, which removes the end of the text.
    const bool one = s.size() >= 2 && s.substr(s.size() - 2) == "/1";
    const std::size_t dash = s.rfind('-');
    const bool cut = dash != std::string::npos && dash >= 1;
    if (cut) {
        s.resize(dash);
        if (one)
            s += "/1";
    }
    if (cut || !upperOnlyCut)
        for (char& c : s)
            c = Up(c);
    return s;
}

// Searches on two levels. A device with the requested fuse count has to be DUAL or JTAG; for a
// request of 5892 a device with 5828 is taken too, whatever its interface. The pair works in this
// direction only.
DeviceInfo* FullNameWalk(const DeviceList& db, uint32_t fuses, const char* name)
{
    const std::string key = FullName(name), keep = FullName(name, true);
    return FirstOf(db, [&](const DeviceInfo& d) {
        const bool own = d.GetFuseNumber() == fuses;
        if (own && !Same(d.GetComm(), "DUAL") && !Same(d.GetComm(), "JTAG"))
            return false;
        if (!own && !(fuses == 5892 && d.GetFuseNumber() == 5828))
            return false;
        // Code names are compared without letter case for both fuse counts; only the package texts
        // below are treated differently.
        if (d.GetCodeName() && FullName(d.GetCodeName()) == key)
            return true;
        return AnyPackage(d, [&](const Package& p) {
            // For the paired fuse count, texts without a dash are compared with letter case: a
            // request for "cd200" doesn't fit a package text "CD200" there, though it does for the
            // device's own count.
            return p.GetPON() && (own ? FullName(p.GetPON()) == key : FullName(p.GetPON(), true) == keep);
        });
    });
}

// Gives the names in search order, repeats included, since several devices may share a name.
std::vector<std::string> FuseNamesWalk(const DeviceList& db, uint32_t fuses, bool codeNames)
{
    std::vector<std::string> out;
    for (const DeviceInfo* d : Walk(db)) {
        const char* name = codeNames ? d->GetCodeName() : d->GetName();
        // The user signature length matters only when plain names are collected; code names are
        // listed with a length of 0 as well.
        if (!name || (!codeNames && d->GetPhysicalUESLength() == 0))
            continue;
        if (d->GetFuseNumber() == fuses) {
            // A DUAL device gives two entries, one per interface, so the result can be longer than
            // the number of matching devices.
            if (Same(d->GetComm(), "DUAL")) {
                out.push_back(std::string(name) + "<ZEV>");
                out.push_back(std::string(name) + "<JTAG>");
            } else {
                out.push_back(name);
            }
        } else if ((fuses == 5892 && d->GetFuseNumber() == 5828) ||
                   (fuses == 4988064 && d->GetFuseNumber() == 4982712)) {
            // A device reached through a paired fuse count gives one plain entry, even if it is
            // DUAL.
            out.push_back(name);
        }
    }
    return out;
}

// Name and alias are tested family by family, so an earlier family that fits by alias beats a
// later one that fits by name. Letter case counts.
FamilyList* FamilyWalk(const DeviceList& db, std::string_view name, bool alias)
{
    for (int f = 0; f < db.GetFamilyCount(); ++f) {
        FamilyList* family = db.GetFamily(f);
        if (Same(family->GetName(), name) || (alias && Same(family->GetAliasName(), name)))
            return family;
    }
    return nullptr;
}

// Small pools, so that most keys are shared by several records.
const char* const kNames[] = {"ab-100", "AB-100", "Ab-100", "cd200", "CD200", "ef 3/1", "xy123-4T100C", "xy123"};
// "jtag" is there to show that interface names are compared exactly: records carry it, yet the ID
// lookups must not treat it as JTAG.
const char* const kComms[] = {"ZEV", "JTAG", "DUAL", "jtag"};
// Two spellings differ only in the first letter, because the alias search passes over just one of
// them.
const char* const kVendors[] = {"Tarkon", "Pelmor", "pelmor"};
// 0x0100056B and 0x1100056B differ only in the top four bits, so the mask 0x0FFFFFFF makes them
// equal; 0x12 and 0xFF12 share the low byte.
const uint32_t kIds[] = {0, 0x12, 0x0100056B, 0x1100056B, 0x0100057B, 0xFF12};
const uint32_t kMasks[] = {0, 0x0FFFFFFF, 0xFFFFFFFF, 0xFF};
// Holds both sides of the two fuse count pairs, plus 100, which belongs to neither.
const uint32_t kFuses[] = {100, 5892, 5828, 4988064, 4982712};
// Includes a text with a leading dash, one with spaces and slashes, and "ab_12_3x", which already
// has the form that Entity produces.
const char* const kPons[] = {"xy123-4T100C", "XY123-5T44I", "AB-12/3 X", "ab_12_3x", "cd200", "-AB", "ef 3/1"};
// The first two agree in length and in the first six characters, the third is one character
// longer, and the last two are shorter than six characters and differ in case.
const char* const kJdfs[] = {"abcdef1.jdf", "abcdef2.jdf", "abcdefgh.jdf", "abc", "ABC"};
const char* const kFamilies[] = {"FamA", "FamB", "fama", "FamC"};

class IndexTest : public ::testing::Test {
protected:
    // A fixed seed gives each test the same sequence of draws, so a failure can be repeated.
    // Adding, removing or reordering a draw changes the records that follow it.
    std::mt19937 rng{14};

    template <typename T, std::size_t N> const T& Pick(const T (&pool)[N]) { return pool[rng() % N]; }

    // Leaves some texts unset on purpose, about one name in eight, so that the lookups also meet
    // null texts.
    void Fill(DeviceInfo& d)
    {
        if (rng() % 8)
            d.SetName(Pick(kNames));
        if (rng() % 8)
            d.SetCodeName(Pick(kNames));
        if (rng() % 2)
            d.SetAliasName(Pick(kNames));
        d.SetVendor(Pick(kVendors));
        d.SetComm(Pick(kComms));
        // Cut to the low byte, which turns the six pool values into 0, 0x12, 0x6B and 0x7B, with
        // 0x12 and 0x6B each reached from two of them.
        d.SetqorDeviceID(Pick(kIds) & 0xFF);
        d.SetjtagDeviceID(Pick(kIds));
        d.SetDeviceIDScanMask(Pick(kMasks));
        d.SetFuseNumber(Pick(kFuses));
        // 0 takes the device out of the entity name lookup and out of the plain fuse count list.
        d.SetPhysicalUESLength(rng() % 2 ? 32 : 0);
        // Gives a device between zero and two packages.
        for (unsigned k = rng() % 3; k > 0; --k) {
            Package* p = d.GetDevicePackage()->NewPackage();
            p->SetType(rng() % 2 ? "TQFP100" : "PLCC44");
            if (rng() % 4)
                p->SetPON(Pick(kPons));
            if (rng() % 4)
                p->SetBackupPON(Pick(kPons));
            if (rng() % 3 == 0)
                p->SetAliasPON(Pick(kPons));
            if (rng() % 2)
                p->SetJDF(Pick(kJdfs));
        }
    }

    void Build(DeviceList& db)
    {
        // Twelve families drawn from four names are bound to repeat some, and 25 devices each make
        // 300 records.
        for (int f = 0; f < 12; ++f) {
            FamilyList* family = db.NewFamily();
            family->SetName(Pick(kFamilies));
            if (rng() % 2)
                family->SetAliasName(Pick(kFamilies));
            if (rng() % 2)
                family->SetExtension(rng() % 2 ? "jed" : "isc");
            // The text differs per family, so a bypass instruction taken from a wrong namesake
            // shows up.
            family->SetBypassInst(("bypass" + std::to_string(f)).c_str());
            for (int d = 0; d < 25; ++d)
                Fill(*family->NewDevice());
        }
    }

    // Every lookup, for every key of the pools, against the walk.
    void ExpectAllLookupsMatchTheWalk(const DeviceList& db)
    {
        // A failed ASSERT leaves this method at once, and the SCOPED_TRACE texts name the key that
        // was being tried.
        for (const char* key : kNames) {
            SCOPED_TRACE(std::string("key ") + key);
            ASSERT_EQ(db.GetDeviceWithName(key), FirstOf(db, [&](const DeviceInfo& d) { return SameNoCase(d.GetName(), key); }));
            // Code names are searched through the whole database before aliases are looked at, so
            // a code name in the last family beats an alias in the first.
            DeviceInfo* byCode = FirstOf(db, [&](const DeviceInfo& d) { return SameNoCase(d.GetCodeName(), key); });
            if (!byCode)
                byCode = FirstOf(db, [&](const DeviceInfo& d) {
                    return SameNoCase(d.GetAliasName(), key) && !Same(d.GetVendor(), "Pelmor");
                });
            ASSERT_EQ(db.GetDeviceWithCodeName(key), byCode);
            for (const char* comm : kComms) {
                // The interface is compared with letter case, the device name without.
                ASSERT_EQ(db.GetDeviceWithComm(const_cast<char*>(comm), const_cast<char*>(key)),
                          FirstOf(db, [&](const DeviceInfo& d) { return Same(d.GetComm(), comm) && SameNoCase(d.GetName(), key); }));
                ASSERT_EQ(db.GetDeviceWithCommAndCodeName(comm, key),
                          FirstOf(db, [&](const DeviceInfo& d) { return Same(d.GetComm(), comm) && SameNoCase(d.GetCodeName(), key); }));
            }
            for (const char* type : {"TQFP100", "PLCC44"}) {
                auto hasType = [&](const DeviceInfo& d) {
                    return AnyPackage(d, [&](const Package& p) { return Same(p.GetType(), type); });
                };
                ASSERT_EQ(db.GetDeviceWithPackage(type, key),
                          FirstOf(db, [&](const DeviceInfo& d) { return SameNoCase(d.GetName(), key) && hasType(d); }));
                ASSERT_EQ(db.GetDeviceWithPackageAndCodeName(type, key),
                          FirstOf(db, [&](const DeviceInfo& d) { return SameNoCase(d.GetCodeName(), key) && hasType(d); }));
            }
        }
        for (uint32_t base : kIds) {
            // Three codes per ID: the ID itself, one with the top four bits set, which a mask of
            // 0x0FFFFFFF hides, and one with bit 8 flipped, which of the masks in use only 0xFF
            // hides.
            for (uint32_t x : {base, base | 0xF0000000u, base ^ 0x100u}) {
                // The reference rules would accept code 0 for a device whose ID is 0, while the
                // masked lookup refuses it, so 0 is left out.
                if (x == 0)
                    continue;
                SCOPED_TRACE("code " + std::to_string(x));
                for (const char* comm : kComms) {
                    ASSERT_EQ(db.GetDeviceWithCommAndID(comm, x), FirstOf(db, [&](const DeviceInfo& d) { return Masked(d, comm, x); }));
                    ASSERT_EQ(db.GetDeviceWithCommAndIDNoMask(comm, x), FirstOf(db, [&](const DeviceInfo& d) { return Exact(d, comm, x); }));
                    // Combined with an ID, the code name is compared with letter case, unlike in
                    // the lookup by interface and code name.
                    for (const char* code : {"ab-100", "cd200"})
                        ASSERT_EQ(db.GetDeviceWithCommAndIDAndCodeName(comm, x, code),
                                  FirstOf(db, [&](const DeviceInfo& d) { return Masked(d, comm, x) && Same(d.GetCodeName(), code); }));
                    // The list starts with an old entry to show that the lookup replaces its
                    // content. Matching devices without a code name are neither listed nor
                    // counted.
                    std::vector<std::string> expected, got{"stale"};
                    for (const DeviceInfo* d : Walk(db))
                        if (d->GetCodeName() && Masked(*d, comm, x))
                            expected.push_back(d->GetCodeName());
                    ASSERT_EQ(db.GetDeviceListWithCommAndID(comm, x, got), static_cast<int>(expected.size()));
                    ASSERT_EQ(got, expected);
                }
            }
        }
        for (const char* pon : kPons) {
            SCOPED_TRACE(std::string("part-order number ") + pon);
            const std::string entity = Entity(pon);
            // Entity never leaves a dash in its result, so the raw "xy123-4T100C" must find
            // nothing, while its entity form can find a device.
            for (const std::string& key : {std::string(pon), entity, std::string("AB_12_3X")}) {
                std::string lowKey;
                for (char c : key)
                    lowKey += Low(c);
                // The key is taken as it stands, only without letter case.
                auto hasEntity = [&](const DeviceInfo& d) {
                    return AnyPackage(d, [&](const Package& p) { return p.GetBackupPON() && Entity(p.GetBackupPON()) == lowKey; });
                };
                ASSERT_EQ(db.GetDeviceWithEntityNameDisregardUES(key.c_str()), FirstOf(db, hasEntity));
                // Same match as above, with the added condition that the device has a user
                // signature; the other lookup ignores that.
                ASSERT_EQ(db.GetDeviceWithEntityName(key.c_str()),
                          FirstOf(db, [&](const DeviceInfo& d) { return d.GetPhysicalUESLength() != 0 && hasEntity(d); }));
            }
            for (const std::string& key : {std::string(pon), CutPon(pon)}) {
                for (bool cut : {false, true}) {
                    // The flag cuts the stored text, not the key: "xy123" fits a stored
                    // "xy123-4T100C" only when cut is true. The temporary from CutPon lives until
                    // the comparison is done.
                    auto same = [&](const char* text) { return text && SameNoCase(cut ? CutPon(text).c_str() : text, key); };
                    ASSERT_EQ(db.GetDeviceWithPON(key.c_str(), cut), FirstOf(db, [&](const DeviceInfo& d) {
                        return AnyPackage(d, [&](const Package& p) { return same(p.GetBackupPON()) || same(p.GetAliasPON()); });
                    })) << key << " cut " << cut;
                }
            }
            for (uint32_t fuses : kFuses)
                ASSERT_EQ(db.GetDeviceWithFuseMapAndFullName(fuses, pon), FullNameWalk(db, fuses, pon)) << fuses;
        }
        for (const char* jdf : kJdfs) {
            const std::string_view key(jdf);
            // Two file names fit when they have equal length and agree in the first six
            // characters, so "abcdef1.jdf" finds "abcdef2.jdf". A shorter key is compared whole,
            // and "abc" doesn't find "ABC".
            const std::size_t n = key.size() < 6 ? key.size() : 6;
            ASSERT_EQ(db.GetDeviceWithJDFFileName(jdf), FirstOf(db, [&](const DeviceInfo& d) {
                return AnyPackage(d, [&](const Package& p) {
                    return p.GetJDF() && std::string_view(p.GetJDF()).size() == key.size() &&
                           std::string_view(p.GetJDF()).substr(0, n) == key.substr(0, n);
                });
            })) << jdf;
        }
        for (uint32_t fuses : kFuses) {
            SCOPED_TRACE("fuses " + std::to_string(fuses));
            // The two collectors treat their list differently: plain names are appended and the
            // returned count includes what was there before, while code names replace the old
            // content.
            std::vector<std::string> names{"kept"}, codes{"cleared"};
            std::vector<std::string> expectedNames{"kept"};
            const auto walkNames = FuseNamesWalk(db, fuses, false);
            expectedNames.insert(expectedNames.end(), walkNames.begin(), walkNames.end());
            ASSERT_EQ(db.GetDeviceWithFuseMap(fuses, names), static_cast<int>(expectedNames.size()));
            ASSERT_EQ(names, expectedNames);
            ASSERT_EQ(db.GetDeviceCodeNameWithFuseMap(fuses, codes), static_cast<int>(FuseNamesWalk(db, fuses, true).size()));
            ASSERT_EQ(codes, FuseNamesWalk(db, fuses, true));
            ASSERT_EQ(db.GetDeviceCommZEVWithFuseMap(fuses), FirstOf(db, [&](const DeviceInfo& d) {
                return d.GetFuseNumber() == fuses && Same(d.GetComm(), "ZEV");
            }) != nullptr);
        }
        for (const char* name : kFamilies) {
            SCOPED_TRACE(std::string("family ") + name);
            ASSERT_EQ(db.GetFamily(name), FamilyWalk(db, name, true));
            // Properties are looked up by family name only; an alias doesn't count here.
            const FamilyList* family = FamilyWalk(db, name, false);
            ASSERT_EQ(db.GetBypassInstwfamilyName(name), family ? family->GetBypassInst() : nullptr);
            // Namesakes without an extension are skipped until one has it, whereas the bypass
            // instruction comes from the first namesake even if it is null.
            char* extension = nullptr;
            for (int f = 0; f < db.GetFamilyCount() && !extension; ++f)
                if (Same(db.GetFamily(f)->GetName(), name))
                    extension = db.GetFamily(f)->GetExtension();
            ASSERT_EQ(db.GetExtensionwfamilyName(name), extension);
        }
    }
};

TEST_F(IndexTest, EveryLookupGivesTheFirstMatchOfAWalk)
{
    DeviceList db;
    Build(db);
    ExpectAllLookupsMatchTheWalk(db);
}

// Each change is made after the indexes were built by a round of lookups.
TEST_F(IndexTest, LookupsFollowEveryChangeToTheRecords)
{
    DeviceList db;
    Build(db);
    // The last two changes read from this database through references, so it has to live as long
    // as the list of changes.
    DeviceList other;
    Build(other);
    struct Change {
        const char* what;
        std::function<void(DeviceList&)> apply;
    };
    auto device = [&](DeviceList& d, int f, int i) { return d.GetFamily(f)->GetDevice(i); };
    // The changes pile up on one database, so each one works on what the earlier ones left, and
    // the indexes used here have to exist at that point. The removed device is deleted by the
    // caller, because DeleteDevice hands it back. In the last change the copy dies when the lambda
    // ends, so db must own what it was assigned.
    const Change changes[] = {
        {"a name", [&](DeviceList& d) { device(d, 3, 4)->SetName("zz-new"); }},
        {"a code name into a shared one", [&](DeviceList& d) { device(d, 0, 0)->SetCodeName("xy123"); }},
        {"an alias and a vendor", [&](DeviceList& d) { device(d, 1, 2)->SetAliasName("cd200"); device(d, 1, 2)->SetVendor("Pelmor"); }},
        {"an interface", [&](DeviceList& d) { device(d, 2, 2)->SetComm("ZEV"); }},
        {"IDs and a mask", [&](DeviceList& d) { device(d, 0, 1)->SetjtagDeviceID(0x0100056B); device(d, 0, 1)->SetqorDeviceID(0x12); device(d, 0, 1)->SetDeviceIDScanMask(0xFFFFFFFF); }},
        {"a fuse count and a user signature", [&](DeviceList& d) { device(d, 0, 2)->SetFuseNumber(5828); device(d, 0, 2)->SetPhysicalUESLength(8); }},
        {"a part-order number", [&](DeviceList& d) { device(d, 0, 3)->GetDevicePackage()->NewPackage()->SetBackupPON("AB-12/3 X"); }},
        {"a package text", [&](DeviceList& d) {
             // Changes the first device that has a package and then stops; devices without one are
             // passed over.
             for (DeviceInfo* dev : Walk(d))
                 if (Package* p = dev->GetDevicePackage()->GetPackage(0)) {
                     p->SetJDF("abcdef9.jdf");
                     p->SetAliasPON("xy123-4T100C");
                     p->SetPON("XY123-5T44I");
                     break;
                 }
         }},
        {"a device added at the front", [&](DeviceList& d) { Fill(*d.GetFamily(0)->InsertNewDevice(1)); }},
        {"a device taken out", [&](DeviceList& d) { delete d.GetFamily(1)->DeleteDevice(1); }},
        {"a family renamed", [&](DeviceList& d) { d.GetFamily(5)->SetName("FamA"); d.GetFamily(0)->SetAliasName("FamC"); }},
        {"an extension", [&](DeviceList& d) { d.GetFamily(0)->SetExtension("bit"); }},
        {"a family added", [&](DeviceList& d) { FamilyList* f = d.NewFamily(); f->SetName("FamB"); Fill(*f->NewDevice()); }},
        {"a family deleted by name", [&](DeviceList& d) { d.DeleteFamily("FamA"); }},
        {"a family deleted by index", [&](DeviceList& d) { d.DeleteFamily(0); }},
        {"a database merged", [&](DeviceList& d) { d.AddNewDeviceList(&other); }},
        {"a copy assigned", [&](DeviceList& d) { DeviceList copy(&other); device(copy, 0, 0)->SetName("copied"); d = copy; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Runs before the change so that an index which isn't renewed afterwards would still hold
        // the old answers and fail the second round.
        ExpectAllLookupsMatchTheWalk(db);
        c.apply(db);
        ExpectAllLookupsMatchTheWalk(db);
    }
}

// A copy has indexes of its own: changing the copy leaves the source's
// answers alone, and the other way round.
TEST_F(IndexTest, ACopyAndItsSourceAnswerApart)
{
    DeviceList source;
    Build(source);
    // The seeded data has to contain this name, otherwise the test stops at the assertion below.
    DeviceInfo* found = source.GetDeviceWithName("cd200");
    ASSERT_NE(found, nullptr);
    // Copied after a lookup on the source, so an index carried over as it is would still point at
    // the source's records; the check that the two results differ catches that.
    DeviceList copy(&source);
    DeviceInfo* inCopy = copy.GetDeviceWithName("cd200");
    ASSERT_NE(inCopy, nullptr);
    EXPECT_NE(inCopy, found);
    // Renames on one side and asks both, then does the same on the source. The full comparison at
    // the end covers the remaining lookups.
    inCopy->SetName("renamed");
    EXPECT_EQ(source.GetDeviceWithName("cd200"), found);
    EXPECT_EQ(copy.GetDeviceWithName("renamed"), inCopy);
    found->SetName("gone");
    EXPECT_EQ(source.GetDeviceWithName("gone"), found);
    ExpectAllLookupsMatchTheWalk(source);
    ExpectAllLookupsMatchTheWalk(copy);
}

} // namespace
