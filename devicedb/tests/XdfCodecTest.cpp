/*
 * Drives the XDF reader, the writer and the database loader against real files, either shipped,
 * kept as fixtures or written into a temporary folder. ReadXdf and WriteXdf wrap one codec each,
 * and the codec must be initialised with a path, a data folder and a mode before it reads or
 * writes. Round-trip tests write a database, read it back and compare dumps, parsed values or file
 * bytes. The loader tests work on copies of the shipped files, so they can change timestamps, add
 * parts or damage one without touching the source tree. Folder names carry the process ID to keep
 * concurrent runs apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "devicedb/DatabaseLoader.h"
#include "devicedb/XdfCodec.h"
#include "devicedb/tests/XdfDump.h"

namespace fs = std::filesystem;

namespace {

// The macro has to be a string literal, as the path is joined to it by the preprocessor. This
// folder holds the message catalogue and the DTD that the codec is pointed at.
const std::string kDataDir = TARKON_SOURCE_DIR "/data";
const std::string kFixtures = TARKON_SOURCE_DIR "/devicedb/tests/data";

// Outcome of one read. The code comes from the initialisation if that failed, otherwise from the
// read, and db stays null when the codec offers no database.
struct ReadResult {
    int rc = 0;
    std::unique_ptr<DeviceList> db; // a copy, as callers keep it
    std::string errors;
};

// Gathers everything from the codec before it is destroyed: the code, a deep copy of the database
// and the error texts, one to a line.
ReadResult ReadXdf(const std::string& path)
{
    ReadResult r;
    XdfCodec codec;
    r.rc = codec.InitXDFFile(path.c_str(), kDataDir.c_str(), "READ");
    if (r.rc >= 0)
        r.rc = codec.Read();
    // The copy is made after a failed read too, as some failures leave a partly filled database
    // that tests look at.
    if (codec.GetDeviceList())
        r.db = std::make_unique<DeviceList>(codec.GetDeviceList());
    ErrorHandler* h = codec.GetErrorHandler();
    for (int i = 0; i < h->GetNumberOfErrorOccured(); ++i)
        r.errors += std::string(h->GetErrorOccured(i)) + "\n";
    codec.CloseFile();
    return r;
}

// Initialisation opens the way for the file, SetXDF supplies the database and Write comes last.
// When the first step fails its code is returned and the database is never looked at, so a null
// one is fine there.
int WriteXdf(const std::string& path, const DeviceList* db)
{
    XdfCodec codec;
    int rc = codec.InitXDFFile(path.c_str(), kDataDir.c_str(), "WRITE");
    if (rc < 0)
        return rc;
    codec.SetXDF(db);
    return codec.Write();
}

std::string Repeat(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Binary mode keeps the carriage returns, which the format tests compare. A file that cannot be
// opened gives empty text.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a folder of its own, named after process and test, so tests running side by side
// cannot overwrite each other's files. SetUp clears it first in case an aborted run with the same
// process ID left something behind.
class XdfFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("devicedb_xdf_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The temporary stream closes at the end of its statement, so the contents are on file before
    // the path is returned. A file of the same name is replaced.
    std::string Put(const std::string& name, const std::string& body)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << body;
        return path;
    }

    // A database file around the given text of one device of family F.
    std::string DeviceFile(const std::string& inner)
    {
        return Put("case.xdf", "<?xml version='1.0' ?>\n<!DOCTYPE qorXDF SYSTEM \"QorXDF.dtd\">\n<qorXDF version=\"1\">\n"
                               "<Family name=\"F\"><Device name=\"D\">" + inner + "</Device></Family></qorXDF>\n");
    }

    fs::path dir;
};

// A process that loads the database again copies the one it loaded while
// nothing of it changed: the files are read for the first two loads only,
// each load owns its copy, and a file added to the folder is read at once.
// A program folder with a database of two files, all of it an hour old.
fs::path SettledDatabaseFolder(const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() / (name + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "DataBase");
    for (const char* f : {"ErrorList.txt", "QorXDF.dtd", "DataBase/Tarkon.xdf", "DataBase/Tarkon_Fpga.xdf"})
        fs::copy_file(kDataDir + "/" + f, dir / f);
    // The times are set once all copies are in place, because adding a file renews the folder's
    // own time. That is also why the DataBase folder is in the list with the files.
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::path& p : {dir / "ErrorList.txt", dir / "QorXDF.dtd", dir / "DataBase" / "Tarkon.xdf",
                              dir / "DataBase" / "Tarkon_Fpga.xdf", dir / "DataBase"})
        fs::last_write_time(p, before);
    return dir;
}

TEST(XdfDataTest, ALoaderThatLoadsAgainReadsTheFilesOnlyWhenTheyChanged)
{
    const fs::path dir = SettledDatabaseFolder("devicedb_again_");
    // Family names in order stand in for the whole database when two loads are compared.
    const auto families = [](const DeviceList& db) {
        std::vector<std::string> names;
        for (int i = 0; i < db.GetFamilyCount(); ++i)
            names.push_back(db.GetFamily(i)->GetName());
        return names;
    };
    std::vector<std::string> errors;
    std::vector<std::string> first;
    // Expected file reads for four loads in a row. The database has two files, so a load that
    // reads them counts 2 and one served from memory counts 0.
    for (const unsigned long reads : {2ul, 2ul, 0ul, 0ul}) {
        // The counter runs for the whole process, so only the difference across one load says
        // anything.
        const unsigned long start = devicedb::DatabaseFileReads();
        std::unique_ptr<DeviceList> db;
        ASSERT_EQ(devicedb::LoadDeviceDatabase(dir.string(), "", db, errors), 0);
        ASSERT_TRUE(db);
        EXPECT_EQ(devicedb::DatabaseFileReads() - start, reads);
        if (first.empty())
            first = families(*db);
        EXPECT_EQ(families(*db), first);
        // If a later load shared this object instead of getting its own copy, the next round would
        // find this name in place of the first family's.
        db->GetFamily(0)->SetName("Changed by its owner");
    }
    // The new file makes three, and all three are read again, not just the added one. It brings
    // two more families.
    fs::copy_file(kFixtures + "/Extra.xdf", dir / "DataBase" / "Tarkon_0.xdf");
    const unsigned long start = devicedb::DatabaseFileReads();
    std::unique_ptr<DeviceList> db;
    ASSERT_EQ(devicedb::LoadDeviceDatabase(dir.string(), "", db, errors), 0);
    EXPECT_EQ(devicedb::DatabaseFileReads() - start, 3u);
    EXPECT_EQ(families(*db).size(), first.size() + 2);
    fs::remove_all(dir);
}

// A shared load hands the database it loaded before to one holder at a
// time, read-only, while no record of it changed; a holder's change to a
// record, by a setter or through a list lent for writing, is in no later
// load, shared or owned.
TEST(XdfDataTest, ASharedLoadHandsOutOneDatabaseUntilAHolderChangesARecord)
{
    const fs::path dir = SettledDatabaseFolder("devicedb_shared_");
    std::vector<std::string> errors;
    // Loads once and checks how many files were read. It uses EXPECT, as ASSERT cannot be used in
    // a function that returns a value.
    const auto load = [&](unsigned long reads) {
        const unsigned long start = devicedb::DatabaseFileReads();
        std::shared_ptr<const DeviceList> db;
        EXPECT_EQ(devicedb::LoadSharedDeviceDatabase(dir.string(), "", db, errors), 0);
        EXPECT_EQ(devicedb::DatabaseFileReads() - start, reads);
        return db;
    };
    std::shared_ptr<const DeviceList> first = load(2);
    ASSERT_TRUE(first && first->GetFamilyCount() > 0 && first->GetFamily(0)->GetDeviceCount() > 0);
    // The dump of the untouched database is what each later load is measured against.
    const std::string text = devicedb_test::DumpDatabase(*first);
    // Only the address is kept, not a share of ownership, so the reset below really leaves the
    // database without a holder.
    const DeviceList* one = first.get();
    first.reset();
    // The same address comes back with no file read. The temporary pointer is dropped at the end
    // of the line, which frees the database for the next load.
    EXPECT_EQ(load(0).get(), one);
    {
        // While one holds it, another load gets a database of its own.
        const std::shared_ptr<const DeviceList> held = load(0);
        // The one in memory is lent out, so this load reads both files again and must arrive at
        // equal contents.
        const std::shared_ptr<const DeviceList> other = load(2);
        EXPECT_NE(other.get(), held.get());
        EXPECT_EQ(devicedb_test::DumpDatabase(*other), text);
    }
    // Each entry alters a record through a const database, which works because the getters hand
    // out records that can be written. They cover different routes: plain setters, a nested
    // package list, a list lent by reference and a number derived from the current one.
    const std::vector<std::pair<const char*, std::function<void(const DeviceList&)>>> changes = {
        {"a number", [](const DeviceList& db) { db.GetFamily(0)->GetDevice(0)->SetFuseNumber(7); }},
        {"a family's name", [](const DeviceList& db) { db.GetFamily(0)->SetName("Changed by a holder"); }},
        {"a package", [](const DeviceList& db) { db.GetFamily(0)->GetDevice(0)->GetDevicePackage()->NewPackage(); }},
        {"a lent list",
         [](const DeviceList& db) { db.GetFamily(0)->GetDevice(0)->GetlistControlEBR().emplace_back(); }},
        {"a length",
         [](const DeviceList& db) {
             // One more than the present value makes sure the setter really changes something,
             // whatever length the file gives.
             DeviceInfo* d = db.GetFamily(0)->GetDevice(0);
             d->SetAddressLength(d->GetAddressLength() + 1);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        {
            // The inner block ends the hold before the next load. Otherwise that load would get a
            // separate database because of the holder and not because of the change.
            const std::shared_ptr<const DeviceList> db = load(0);
            change(*db);
            EXPECT_NE(devicedb_test::DumpDatabase(*db), text);
        }
        // The original contents return without reading a file, so the loader must have kept an
        // unaltered state that the holder could not reach.
        EXPECT_EQ(devicedb_test::DumpDatabase(*load(0)), text);
    }
    // The loader for owned copies must not pass on a holder's change either.
    std::unique_ptr<DeviceList> owned;
    ASSERT_EQ(devicedb::LoadDeviceDatabase(dir.string(), "", owned, errors), 0);
    EXPECT_EQ(devicedb_test::DumpDatabase(*owned), text);
    fs::remove_all(dir);
}

} // namespace

TEST_F(XdfFileTest, FixtureReadsIntoEveryField)
{
    ReadResult r = ReadXdf(kFixtures + "/Fixture.xdf");
    ASSERT_EQ(r.rc, 0) << r.errors;
    ASSERT_TRUE(r.db);
    const DeviceList& db = *r.db;
    EXPECT_STREQ(db.GetVersion(), "3.1");
    EXPECT_STREQ(db.GetComment(), "Test database & fixture");
    ASSERT_EQ(db.GetFamilyCount(), 3);
    EXPECT_EQ(db.GetDeviceCount(), 5);

    // The first family is found under this longer name as well, although it is written to file as
    // Orbit.
    const FamilyList* orbit = db.GetFamily("OrbitCPLD");
    ASSERT_EQ(orbit, db.GetFamily(0));
    EXPECT_EQ(orbit->GetOperationCount(), 3);
    EXPECT_EQ(orbit->GetISCRelease(), 1);
    EXPECT_STREQ(orbit->GetExtension(), "isc");
    EXPECT_TRUE(orbit->IsReInitialize());
    EXPECT_FALSE(orbit->IsDebugMode());
    EXPECT_TRUE(orbit->Is1532Compliant());
    EXPECT_FALSE(orbit->IsHidden());
    EXPECT_STREQ(orbit->GetBitstreamModelTemplate(), "orbit_model");
    ASSERT_EQ(orbit->GetListBScanControl().size(), 2u);
    // The default applies to the first control only; the second has 1.
    EXPECT_EQ(orbit->GetListBScanControl()[0].DefaultValue, 0);
    EXPECT_EQ(orbit->GetListBScanControl()[1].DefaultValue, 1);
    EXPECT_TRUE(db.GetFamily(2)->IsFPGADevice());

    const DeviceInfo* d = orbit->GetDevice(0);
    EXPECT_STREQ(d->GetFamily(), "Orbit");
    EXPECT_EQ(d->GetFamilyObject(), orbit);
    EXPECT_STREQ(d->GetAlgOptions(), "ORB_FAST"); // after Comm it stays
    EXPECT_EQ(d->GetjtagDeviceIDBackup(), 0x01A5856Bu);
    // Reading fills the backup fields along with the live ones, and RestoreDeviceBackupValue
    // depends on them.
    EXPECT_EQ(d->GetDeviceIDMaskBackup(), 0x0FFFFFFFu);
    EXPECT_EQ(d->GetBackupAddressLength(), 62u);
    EXPECT_EQ(d->GetBSCANLength(), 4464u); // low 16 bits of 70000
    EXPECT_EQ(d->GetEraseTime(), 200000u);
    EXPECT_EQ(d->GetTurboAlgIndex(), 0x1A);
    EXPECT_STREQ(d->GetTurboAlgTemplate(), "orbit_turbo.tpl");
    EXPECT_STREQ(d->GetjtagUESMask(), "0xFFFFFFFF"); // the expression evaluated
    EXPECT_STREQ(d->GetqorUESMask(), "0xFFFF");
    EXPECT_TRUE(d->GetDisableDeviceSTAPLSupport());
    EXPECT_EQ(d->GetQelIOCount(), 2);
    EXPECT_EQ(d->GetMultibootAutoAdd(), (std::vector<int>{1, 3, 5}));
    ASSERT_EQ(d->GetControlVoltage().size(), 2u);
    EXPECT_EQ(d->GetControlVoltage()[1].GetVCCJ(), "2.5"); // each container fills its own entry
    EXPECT_EQ(d->GetControlVoltage()[0].GetVCCJ(), "3.3");
    ASSERT_EQ(d->GetlistControlEBR().size(), 1u);
    // The fifth bit is the first one of the second pass over the columns, so its address shows how
    // the range was spread.
    EXPECT_EQ(d->GetlistControlEBR()[0].GetBitList()[4].GetAddress(), 10);
    const Package* p = d->GetDevicePackage()->GetPackage(0);
    EXPECT_STREQ(p->GetBackupPON(), "OR5828-5T44C");
    EXPECT_STREQ(p->GetKestradSetting(), "K44;S1");
    EXPECT_EQ(p->GetAdapterCount(), 1); // the adapter without a name is not taken
    // The angle brackets are plain text here; in the file they have to be escaped.
    EXPECT_STREQ(db.GetFamily(2)->GetDevice(0)->GetlistControlEBR()[0].GetName().c_str(), "Block <0>");
}

TEST_F(XdfFileTest, WriteThenReadGivesTheSameDatabase)
{
    ReadResult first = ReadXdf(kFixtures + "/Fixture.xdf");
    ASSERT_EQ(first.rc, 0) << first.errors;
    // Texts with the characters XML reserves survive too.
    DeviceInfo* d = first.db->GetFamily(1)->GetDevice(1);
    // Quotes, ampersands and angle brackets go into element text as well as attributes, since both
    // need escaping on the way out.
    d->SetBSDLFile("a<b>&\"c\".bsm");
    d->SetName("Q \"x\" & <y>");
    d->GetDevicePackage()->NewPackage()->AddAdapter("V&1", "");
    // Texts set empty read back set, absent ones absent; a blank qelIO entry,
    // an unnamed family and a mask typed as plain digits survive as well.
    d->SetVendor("");
    d->SetTurboAlgTemplate("");
    d->GetDevicePackage()->GetLastPackage()->SetKestradSetting("");
    d->SetQelIOList("\"7\" \" \" \"9\"");
    // Stored as 0x0ABC, so the file has to carry that form and reading it must not alter it again.
    d->SetjtagUESMask("abc");
    first.db->GetFamily(2)->SetExtension("");
    // Neither the family nor its device has a name, so both must be written without the attribute;
    // an empty attribute would read back as empty text instead of null.
    first.db->NewFamily()->NewDevice()->SetComm("ZEV");

    const std::string path = (dir / "Custom.xdf").string();
    ASSERT_EQ(WriteXdf(path, first.db.get()), 0);
    ReadResult second = ReadXdf(path);
    ASSERT_EQ(second.rc, 0) << second.errors;
    // The dump compares whole databases, so a field lost on either the way out or the way in shows
    // up here.
    EXPECT_EQ(devicedb_test::DumpDatabase(*second.db), devicedb_test::DumpDatabase(*first.db));

    // A second round trip writes the same bytes; no mask grows a second prefix.
    const std::string again = (dir / "Again.xdf").string();
    ASSERT_EQ(WriteXdf(again, second.db.get()), 0);
    const std::string text = Slurp(path);
    // Equal bytes from the database that was read back prove that the first write already was in
    // its final form.
    EXPECT_EQ(Slurp(again), text);
    EXPECT_EQ(text.find("0x0x"), std::string::npos);
    EXPECT_NE(text.find("<jtagUSERCODEMask>0xFFFFFFFF</jtagUSERCODEMask>\r\n"), std::string::npos);
    // No temporary neighbour may stay behind once the write has succeeded.
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // The lines of the file as the format has them.
    const char* lines[] = {
        "<!DOCTYPE\t\tqorXDF\tSYSTEM\t\"QorXDF.dtd\" >\r\n",
        "<qorXDF version=\"3.1\">\r\n",
        "\t<Family name=\"Orbit\">\r\n\t\t<Device name=\"OR-5828\">\r\n\t\t\t<Comm>JTAG</Comm>\r\n",
        "\t\t\t<BypassLength>1</BypassLength>\r\n\t\t\t<BypassValue>0x0</BypassValue>\r\n",
        "\t\t\t<TurboAlgoTemplate name=\"orbit_turbo.tpl\"\tvalue=\"0x1A\"/>\r\n",
        "\t\t\t<Bitmap_Transformation>0x03</Bitmap_Transformation>\r\n",
        "\t\t\t<JtagID>0x01A5856B</JtagID>\r\n",
        "\t\t\t<QorID>0x5A</QorID>\r\n",
        "\t\t\t<TotalFuses>4982712</TotalFuses>\r\n",
        "\t\t\t<BScan_Length>4464</BScan_Length>\r\n",
        "\t\t\t<QelIO>\r\n\t\t\t\t&quot;12&quot;\r\n\t\t\t\t&quot;40&quot;\r\n\t\t\t</QelIO>\r\n",
        "\t\t\t<Address_range>;0-31;32-61;</Address_range>\r\n",
        "\t\t\t\t<Adapter vendor=\"SocketCo\"\r\n\t\t\t\t\tadapter_name=\"SC-TQ44\"/>\r\n",
        "\t\t\t\t<MCtrl setting=\"K44;S1\"/>\r\n",
        "\t\t<ISCRelease value=\"0x01\"\textension=\"isc\"/>\r\n",
        "\t\t<ReInitialize value=\"TRUE\"/>\r\n",
        "\t\t<Compliant1532>YES</Compliant1532>\r\n",
        "\t<Family>\r\n\t\t<Device>\r\n",
    };
    for (const char* line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // A flag that is off is left out of the file altogether, not written as FALSE.
    EXPECT_EQ(text.find("<DebugMode"), std::string::npos);
}

TEST_F(XdfFileTest, AddressRangesBreakTheLineBehindEverySixteenth)
{
    struct Case {
        int ranges;
        int breaks;
    };
    // The break follows each sixteenth range even when it is the last: 15 ranges give none, 16 and
    // 17 give one, 32 give two.
    for (const Case c : {Case{15, 0}, Case{16, 1}, Case{17, 1}, Case{32, 2}}) {
        DeviceList db;
        FamilyList* family = db.NewFamily();
        family->SetName("F");
        DeviceInfo* device = family->NewDevice();
        device->SetName("D");
        std::string list = ";";
        // Builds ranges of eight, ;0-7;8-15; and so on, so the last one can be worked out from the
        // count.
        for (int i = 0; i < c.ranges; ++i)
            list += std::to_string(i * 8) + "-" + std::to_string(i * 8 + 7) + ";";
        device->SetlistAddressRange(list.c_str());
        const std::string path = (dir / "ranges.xdf").string();
        ASSERT_EQ(WriteXdf(path, &db), 0);
        const std::string text = Slurp(path);
        const std::size_t open = text.find("<Address_range>;");
        const std::size_t close = text.find("</Address_range>");
        ASSERT_NE(open, std::string::npos) << c.ranges;
        // Cuts the element out of the file so that line breaks elsewhere cannot be counted.
        const std::string element = text.substr(open, close - open);
        int breaks = 0;
        // A break is a separator followed by a new line with five tabs. The search goes on one
        // character behind each hit, so none is counted twice.
        for (std::size_t at = element.find(";\r\n\t\t\t\t\t"); at != std::string::npos;
             at = element.find(";\r\n\t\t\t\t\t", at + 1))
            ++breaks;
        EXPECT_EQ(breaks, c.breaks) << c.ranges;
        ReadResult back = ReadXdf(path);
        ASSERT_EQ(back.rc, 0) << back.errors;
        const auto& read = back.db->GetFamily(0)->GetDevice(0)->GetlistAddressRange();
        ASSERT_EQ(read.size(), static_cast<std::size_t>(c.ranges));
        // Line breaks and tabs must not end up in a range. With 16 ranges the last one reads
        // 120-127.
        EXPECT_EQ(read.back(), std::to_string((c.ranges - 1) * 8) + "-" + std::to_string(c.ranges * 8 - 1));
    }
}

TEST_F(XdfFileTest, MergedFilesAnswerLookupsInLoadOrder)
{
    ReadResult main = ReadXdf(kFixtures + "/Fixture.xdf");
    ReadResult extra = ReadXdf(kFixtures + "/Extra.xdf");
    ASSERT_EQ(main.rc, 0) << main.errors;
    ASSERT_EQ(extra.rc, 0) << extra.errors;
    // The families of the second file go behind those of the first, 3 and 2 making 5, and lookups
    // answer in that order.
    main.db->AddNewDeviceList(extra.db.get());
    DeviceList& db = *main.db;
    EXPECT_EQ(db.GetFamilyCount(), 5);
    // Family names present twice answer with the first copy.
    EXPECT_EQ(db.GetFamily("Orbit"), db.GetFamily(0));
    // A code name in a merged file beats an alias in the main one.
    EXPECT_STREQ(db.GetDeviceWithCodeName("ORX58")->GetName(), "EX-58");
    // The ID on file is 0x01A5856B. The mask 0x0FFFFFFF leaves the top four bits out of the
    // comparison, so 0x71A5856B still finds the part.
    EXPECT_STREQ(db.GetDeviceWithCommAndID("JTAG", 0x71A5856B)->GetName(), "OR-5828");
    // Two devices match this ID; the single lookup above answers with the first of them.
    EXPECT_EQ(db.GetDeviceListWithCommAndID("JTAG", 0x71A5856B), 2);
    std::vector<std::string> names;
    EXPECT_EQ(db.GetDeviceWithFuseMap(5892, names), 3);
    // A name that occurs twice gets its Comm text in angle brackets so that a user can tell the
    // entries apart; a unique name stays plain.
    EXPECT_EQ(names, (std::vector<std::string>{"OR-5828", "QS-5892<ZEV>", "QS-5892<JTAG>"}));
    EXPECT_EQ(db.GetDeviceCodeNameWithFuseMap(4988064, names), 2);
    EXPECT_STREQ(db.GetDeviceWithCommAndID("DUAL", 0x335A)->GetName(), "QS-5892");
    EXPECT_STREQ(db.GetDeviceWithFuseMapAndFullName(5892, "QS5892-10J44C/1")->GetName(), "QS-5892");
}

TEST_F(XdfFileTest, ElementsInPlaceAndOutOfPlace)
{
    struct Case {
        const char* what;
        std::string inner;
        int rc;
        uint16_t pins;
    };
    // The pin count shows where the text ended up. The 7 inside the unknown element must not reach
    // the device, so 44 wins, while a misplaced element stops the read with the pins still at 0.
    // Leaves nested in leaves are tolerated up to a depth, and two hundred levels are within it.
    const Case cases[] = {
        {"unknown element with children is skipped", "<Secret><Pins>7</Pins><More/></Secret><Pins>44</Pins>", 0, 44},
        {"unknown empty element is passed over", "<Secret/><Pins>28</Pins>", 0, 28},
        {"pins inside a package", "<Package><Pins>44</Pins></Package>", XdfCodec::kErrMisplaced, 0},
        {"a package element at device level", "<PON>X</PON>", XdfCodec::kErrMisplaced, 0},
        {"a second root", "<qorXDF/>", XdfCodec::kErrSecondRoot, 0},
        {"an element inside a leaf reads beside it", "<Pins>12<CodeName>c</CodeName></Pins>", 0, 12},
        {"leaves nested two hundred deep", Repeat("<Pins>", 200) + "9" + Repeat("</Pins>", 200), 0, 9},
    };
    for (const auto& c : cases) {
        ReadResult r = ReadXdf(DeviceFile(c.inner));
        EXPECT_EQ(r.rc, c.rc) << c.what;
        // A negative code without a message would leave the user with nothing to act on.
        if (c.rc < 0) {
            EXPECT_NE(r.errors, "") << c.what;
        }
        // Even a refused element leaves the family and device read before it, so the database is
        // there in each of these cases.
        ASSERT_TRUE(r.db) << c.what;
        const DeviceInfo* d = r.db->GetFamily(0)->GetDevice(0);
        EXPECT_EQ(d->GetPin(), c.pins) << c.what;
    }
}

TEST_F(XdfFileTest, MalformedDocumentsFailWithAClearError)
{
    const std::string head = "<?xml version='1.0' ?>\n";
    struct Case {
        const char* what;
        std::string body;
        bool hasDatabase;
    };
    // Unlike a misplaced element, these leave no partial database behind, not even the truncated
    // file whose family and device had already begun.
    const Case cases[] = {
        {"root is not qorXDF", head + "<Device name=\"D\"><Pins>4</Pins></Device>\n", false},
        {"truncated file", head + "<qorXDF version=\"1\"><Family name=\"F\"><Device name=\"D\"><Pins>4", false},
        {"not XML at all", "Tarkon database\n", false},
        {"empty file", "", false},
        {"an empty root of another name", head + "<foo/>\n", false},
        {"a root of another name", head + "<foo><qorXDF/></foo>\n", false},
        {"a chain file", head + "<qorXCF version=\"1.0\"><Chain/></qorXCF>\n", false},
    };
    for (const auto& c : cases) {
        ReadResult r = ReadXdf(Put("bad.xdf", c.body));
        EXPECT_LT(r.rc, 0) << c.what;
        EXPECT_NE(r.errors, "") << c.what;
        // The pointer converts to bool only explicitly, hence the cast.
        EXPECT_EQ(static_cast<bool>(r.db), c.hasDatabase) << c.what;
    }
    // Nesting far beyond any database file is refused with a message, not a crash.
    ReadResult deep = ReadXdf(Put("deep.xdf", head + "<qorXDF><Family name=\"F\"><Device name=\"D\">" +
                                                  Repeat("<Pins>", 100000) + "9" + Repeat("</Pins>", 100000) +
                                                  "</Device></Family></qorXDF>\n"));
    EXPECT_LT(deep.rc, 0);
    EXPECT_NE(deep.errors, "");
    // The first case is read again to check the exact code, and that the message names the root
    // element that was expected.
    ReadResult wrongRoot = ReadXdf(Put("root.xdf", cases[0].body));
    EXPECT_EQ(wrongRoot.rc, XdfCodec::kErrWrongRoot);
    EXPECT_NE(wrongRoot.errors.find("qorXDF"), std::string::npos) << wrongRoot.errors;
    // A path with no file behind it must fail as well.
    EXPECT_LT(ReadXdf((dir / "missing.xdf").string()).rc, 0);
}

// A file that holds a single device as its root element is refused with a
// message, not read as a success that leaves the caller without a database.
TEST_F(XdfFileTest, ASingleDeviceAsTheRootIsRefusedWhateverTheDocumentType)
{
    const std::string device = "<Device name=\"D\"><Pins>4</Pins></Device>\n";
    struct Case {
        const char* what;
        std::string head;
        int rc;
    };
    // Which layer refuses depends on the document type. When it names qorXDF, the walker sees that
    // the root does not match it. With no type, or one that does name Device, the document agrees
    // with itself and the codec's own check has to catch it.
    const Case cases[] = {
        {"no document type", "<?xml version='1.0' ?>\n", XdfCodec::kErrWrongRoot},
        {"the qorXDF document type", "<?xml version='1.0' ?>\n<!DOCTYPE qorXDF SYSTEM \"QorXDF.dtd\">\n",
         XmlWalker::kErrRootElement},
        {"a Device document type", "<?xml version='1.0' ?>\n<!DOCTYPE Device SYSTEM \"QorXDF.dtd\">\n",
         XdfCodec::kErrWrongRoot},
    };
    for (const auto& c : cases) {
        ReadResult r = ReadXdf(Put("device.xdf", c.head + device));
        EXPECT_EQ(r.rc, c.rc) << c.what;
        EXPECT_FALSE(r.db) << c.what;
        // The message has to name the element found, whichever layer wrote it.
        EXPECT_NE(r.errors.find("Device"), std::string::npos) << c.what << ": " << r.errors;
    }
}

// Every code a read or a write can give, the walker's own included, has a
// text in the database group of the shipped catalogue.
TEST(XdfCatalogueTest, EveryResultCodeHasAText)
{
    ErrorHandler h;
    // The folder is set first because Initialize gets a bare file name to look for in it.
    h.SetDefaultDir(kDataDir.c_str());
    ASSERT_EQ(h.Initialize("ErrorList.txt", static_cast<int>(XdfCodec::kErrorGroup)), 0) << h.GetCatalogueProblem();
    // The loop checks just the codes listed here, so a new code has to be added by hand.
    const int codes[] = {
        XdfCodec::kErrSecondRoot, XdfCodec::kErrMisplaced, XdfCodec::kErrOutputFile, XdfCodec::kErrNothingToWrite,
        XdfCodec::kErrWrongRoot, XdfCodec::kErrBadMask, XdfCodec::kErrWriteFailed, XdfCodec::kErrTooDeep,
        XdfCodec::kErrNoSkipNode,
        XdfCodec::kErrUnknownElement, XmlWalker::kErrFileNotFound, XmlWalker::kErrNotWellFormed, XmlWalker::kErrDTD,
        XmlWalker::kErrRootElement, XmlWalker::kErrEndOfDocument, XmlWalker::kErrSkip, XmlWalker::kErrNoDocument,
        XmlWalker::kErrArgument,
    };
    for (int code : codes) {
        // The catalogue is keyed by unsigned short, so a negative code wraps modulo 65536: -1
        // would be looked up as 65535.
        ErrorElement* e = h.GetErrorElement(static_cast<unsigned short>(code), XdfCodec::kErrorGroup);
        ASSERT_NE(e, nullptr) << code;
        EXPECT_NE(std::string(e->GetErrorMessage()).find("database"), std::string::npos) << code;
    }
}

TEST_F(XdfFileTest, RootLevelStrangersAreIgnoredAndMasksKeptWhenNotExpressions)
{
    ReadResult r = ReadXdf(Put("root.xdf", "<?xml version='1.0' ?>\n<qorXDF><Device name=\"D\"><Pins>4</Pins></Device>"
                                           "<Family name=\"F\"><Device name=\"E\"><Comm>ZEV</Comm>"
                                           "<AlgoOption>before</AlgoOption><jtagUSERCODEMask>not ( valid</jtagUSERCODEMask>"
                                           "</Device></Family></qorXDF>"));
    ASSERT_EQ(r.rc, 0) << r.errors;
    // The device directly below the root belongs to no family and is dropped without failing the
    // read; only the one named E is counted.
    ASSERT_EQ(r.db->GetFamilyCount(), 1);
    EXPECT_EQ(r.db->GetDeviceCount(), 1);
    const DeviceInfo* d = r.db->GetFamily(0)->GetDevice(0);
    // The option element follows Comm here, so its text stands.
    EXPECT_STREQ(d->GetAlgOptions(), "before");
    EXPECT_STREQ(d->GetjtagUESMask(), "not ( valid");
    EXPECT_NE(r.errors, ""); // the mask is reported, the read goes on

    // With the two elements the other way round, Comm overwrites the option text. Their order in a
    // file therefore matters, and the writer has to put Comm first.
    ReadResult before = ReadXdf(DeviceFile("<AlgoOption>x</AlgoOption><Comm>JTAG</Comm>"));
    EXPECT_STREQ(before.db->GetFamily(0)->GetDevice(0)->GetAlgOptions(), "JTAG");
}

// A block given without an address keeps address 0 in every bit through any
// number of saves; one with addresses keeps them.
TEST_F(XdfFileTest, EBRBlocksWithAndWithoutAddressesSurviveSaveAndReload)
{
    // Block A has no address element. Block B spreads eight bits over four columns and two
    // addresses, so its first bit is at 4 and its last at 5.
    const std::string blocks = "<EBR><EBRBitName>8</EBRBitName><EBRColumn>0 to 31</EBRColumn>"
                               "<EBRName>A</EBRName></EBR>"
                               "<EBR><EBRBitName>8</EBRBitName><EBRColumn>0 to 31</EBRColumn>"
                               "<EBRAddress>4 to 5</EBRAddress><EBRName>B</EBRName></EBR>";
    ReadResult r = ReadXdf(DeviceFile(blocks));
    ASSERT_EQ(r.rc, 0) << r.errors;
    std::string previous;
    // Each round saves what the round before read back, so even a small drift would add up and
    // show.
    for (int save = 0; save < 3; ++save) {
        const std::string path = (dir / ("save" + std::to_string(save) + ".xdf")).string();
        ASSERT_EQ(WriteXdf(path, r.db.get()), 0);
        const std::string text = Slurp(path);
        // The first save has nothing to be compared with, as the source text was not laid out by
        // the writer.
        if (save > 0) {
            EXPECT_EQ(text, previous) << "save " << save;
        }
        previous = text;
        r = ReadXdf(path);
        ASSERT_EQ(r.rc, 0) << r.errors;
        // This refers into the current result, so it is fetched anew after each reload.
        const auto& ebr = r.db->GetFamily(0)->GetDevice(0)->GetlistControlEBR();
        ASSERT_EQ(ebr.size(), 2u);
        for (const auto& bit : ebr[0].GetBitList())
            EXPECT_EQ(bit.GetAddress(), 0) << "save " << save;
        EXPECT_EQ(ebr[1].GetBitList().front().GetAddress(), 4);
        EXPECT_EQ(ebr[1].GetBitList().back().GetAddress(), 5);
    }
}

// A column range that does not split the bits into whole passes of 8-bit
// columns still gives every bit a column, so the block saves and reloads as
// it was read.
TEST_F(XdfFileTest, EBRBlocksWithRaggedColumnRangesSurviveSaveAndReload)
{
    // 15 to 23 spans nine positions and holds one whole 8-bit column, so both bits sit at 15 and
    // the address moves from 2 to 3. 0 to 15 holds two columns, so the third bit of block B starts
    // over at column 0 with the next address, 6.
    const std::string blocks = "<EBR><EBRBitName>2</EBRBitName><EBRColumn>15 to 23</EBRColumn>"
                               "<EBRAddress>2 to 3</EBRAddress><EBRName>A</EBRName></EBR>"
                               "<EBR><EBRBitName>3</EBRBitName><EBRColumn>0 to 15</EBRColumn>"
                               "<EBRAddress>7 to 6</EBRAddress><EBRName>B</EBRName></EBR>";
    ReadResult r = ReadXdf(DeviceFile(blocks));
    ASSERT_EQ(r.rc, 0) << r.errors;
    // Lists column and address of each bit, block after block, so the state before saving and
    // after reloading can be held against the same expected pairs.
    auto columnsAndAddresses = [](const ReadResult& rr) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& block : rr.db->GetFamily(0)->GetDevice(0)->GetlistControlEBR())
            for (const auto& bit : block.GetBitList())
                out.emplace_back(bit.GetColumn(), bit.GetAddress());
        return out;
    };
    const std::vector<std::pair<int32_t, int32_t>> expected{{15, 2}, {15, 3}, {0, 7}, {8, 7}, {0, 6}};
    EXPECT_EQ(columnsAndAddresses(r), expected);
    const std::string path = (dir / "ragged.xdf").string();
    ASSERT_EQ(WriteXdf(path, r.db.get()), 0);
    r = ReadXdf(path);
    ASSERT_EQ(r.rc, 0) << r.errors;
    EXPECT_EQ(columnsAndAddresses(r), expected);
}

// A mask expression is a user code's width at most: a tiny text that asks for
// gigabits is reported and kept as written, never built.
TEST_F(XdfFileTest, AMaskExpressionWiderThanAnyUserCodeIsKeptAsText)
{
    // The caret repeats the pattern on its left: 0xF0 four times makes the 32 bits 0xF0F0F0F0. The
    // first mask asks for 8 bits 268435455 times, about two gigabits, so the width has to be
    // checked before anything is allocated.
    ReadResult r = ReadXdf(DeviceFile("<jtagUSERCODEMask>0x01 ^ 0xFFFFFFF</jtagUSERCODEMask>"
                                      "<qorUESMask>0xF0 ^ 4</qorUESMask>"));
    // The read still succeeds; the refused mask only leaves a message.
    ASSERT_EQ(r.rc, 0) << r.errors;
    const DeviceInfo* d = r.db->GetFamily(0)->GetDevice(0);
    EXPECT_STREQ(d->GetjtagUESMask(), "0x01 ^ 0xFFFFFFF");
    EXPECT_STREQ(d->GetqorUESMask(), "0xF0F0F0F0");
    EXPECT_NE(r.errors, "");
}

TEST_F(XdfFileTest, WriterRefusesWithoutDatabaseOrFileAndKeepsTheOldFile)
{
    XdfCodec codec;
    // With neither a file nor a database set, the absent database is what gets reported.
    EXPECT_EQ(codec.Write(), XdfCodec::kErrNothingToWrite);
    // A path that cannot be written is refused at initialisation, before any database is handed
    // over.
    EXPECT_EQ(codec.InitXDFFile("", kDataDir.c_str(), "WRITE"), XdfCodec::kErrOutputFile);
    // The folder does not exist, so the null database is never used.
    EXPECT_EQ(WriteXdf((dir / "no" / "such" / "dir.xdf").string(), nullptr), XdfCodec::kErrOutputFile);

    const std::string path = Put("Custom.xdf", "old contents");
    DeviceList db;
    db.NewFamily()->SetName("F");
    {
        XdfCodec unfinished;
        // Lower case works for the mode too. Initialising for writing must not yet touch the
        // target, as the next check shows.
        ASSERT_EQ(unfinished.InitXDFFile(path.c_str(), kDataDir.c_str(), "write"), 0);
        // Destroyed without Write: the file the user had stays.
    }
    EXPECT_EQ(Slurp(path), "old contents");
    XdfCodec twice;
    ASSERT_EQ(twice.InitXDFFile(path.c_str(), kDataDir.c_str(), "WRITE"), 0);
    twice.SetXDF(&db);
    // The codec must not drop its present database before it has taken the new one, because here
    // both are the same object.
    twice.SetXDF(twice.GetDeviceList()); // its own database handed back stays whole
    ASSERT_NE(twice.GetDeviceList(), nullptr);
    EXPECT_STREQ(twice.GetDeviceList()->GetFamily(0)->GetName(), "F");
    EXPECT_EQ(twice.Write(), 0);
    // The first Write finished the file, so another one needs a new InitXDFFile.
    EXPECT_EQ(twice.Write(), XdfCodec::kErrOutputFile);
    EXPECT_NE(Slurp(path).find("<Family name=\"F\">"), std::string::npos);
    ReadResult back = ReadXdf(path);
    ASSERT_EQ(back.rc, 0) << back.errors;
    EXPECT_EQ(back.db->GetVersion(), nullptr); // no version was set
}

TEST_F(XdfFileTest, RepeatedNamesStayApartAndFlagsTakeYesOnly)
{
    ReadResult r = ReadXdf(Put("dup.xdf", "<?xml version='1.0' ?>\n<qorXDF version=\"1\">"
                                          "<Family name=\"F\"><Device name=\"D\"/><Device name=\"D\"/>"
                                          "<Compliant1532>TRUE</Compliant1532><CDRFixed>yes</CDRFixed></Family>"
                                          "<Family name=\"F\"><Device name=\"D\"/><Hidden>Yes</Hidden></Family></qorXDF>"));
    ASSERT_EQ(r.rc, 0) << r.errors;
    ASSERT_EQ(r.db->GetFamilyCount(), 2);
    const FamilyList* first = r.db->GetFamily(0);
    // Equal names are neither merged nor replaced, whether they belong to devices in one family or
    // to whole families.
    EXPECT_EQ(first->GetDeviceCount(), 2);
    EXPECT_EQ(r.db->GetFamily(1)->GetDeviceCount(), 1);
    // These elements are on for yes in any case; TRUE does not count for them.
    EXPECT_FALSE(first->Is1532Compliant());
    EXPECT_TRUE(first->IsCDRFixed());
    EXPECT_TRUE(r.db->GetFamily(1)->IsHidden());
    EXPECT_EQ(r.db->GetFamily("F"), first);
    // Device names match in any case, and the first one in load order answers.
    EXPECT_EQ(r.db->GetDeviceWithName("d"), first->GetDevice(0));
}

TEST(XdfDataTest, ShippedDatabaseLoadsAndMergesAsTheProgramsLoadIt)
{
    const fs::path base = TARKON_SOURCE_DIR "/data/DataBase";
    // When the combined file is there it is read alone and no part is merged.
    const bool all = fs::exists(base / "Tarkon_All.xdf");
    ReadResult db = ReadXdf((base / (all ? "Tarkon_All.xdf" : "Tarkon.xdf")).string());
    ASSERT_EQ(db.rc, 0) << db.errors;
    int merged = 0;
    // The iterator gives no fixed order, so the checks below may not depend on which part was
    // merged first.
    for (const auto& entry : fs::directory_iterator(base)) {
        const std::string name = entry.path().filename().string();
        // The search from position 0 tests for the prefix. The main file has no underscore after
        // its stem, so it is not merged into itself.
        if (all || name.rfind("Tarkon_", 0) != 0)
            continue;
        ReadResult part = ReadXdf(entry.path().string());
        ASSERT_EQ(part.rc, 0) << name << part.errors;
        // The part is destroyed at the end of this round, so the merge has to copy its records.
        db.db->AddNewDeviceList(part.db.get());
        ++merged;
    }
    EXPECT_TRUE(all || merged > 0);
    // Every device is found by its name and its code name, and by its ID
    // where it has one: names and codes are unique across the files; an ID
    // that parts share lists each of them, for the user to choose.
    for (int i = 0; i < db.db->GetFamilyCount(); ++i) {
        const FamilyList* f = db.db->GetFamily(i);
        // Two Promwright families offer nothing: PRV-S1's ID has bit 0 clear,
        // which no part answers with, and the Sim database's BrenvokJuvo2
        // comes first for PRJ-S1.
        const std::set<std::string> offerNothing = {"BrenvokVondra", "BrenvokJuvo2"};
        // The test runs one way: a family without operations must be on the list, while a listed
        // family may still have some.
        if (f->GetOperationCount() == 0)
            EXPECT_TRUE(offerNothing.count(f->GetName())) << f->GetName();
        for (int k = 0; k < f->GetDeviceCount(); ++k) {
            const DeviceInfo* d = f->GetDevice(k);
            EXPECT_EQ(db.db->GetDeviceWithName(d->GetName()), d) << d->GetName();
            EXPECT_EQ(db.db->GetDeviceWithCodeName(d->GetCodeName()), d) << d->GetName();
            // An ID of 0 means the part has none, so there is nothing to look up.
            if (d->GetjtagDeviceID() != 0) {
                std::vector<std::string> sharing;
                // With a shared ID the single lookup can return only one of the parts, so the
                // others are just required to be on the list. An ID of its own must lead straight
                // back to the device.
                if (db.db->GetDeviceListWithCommAndID("JTAG", d->GetjtagDeviceID(), sharing) > 1)
                    EXPECT_NE(std::find(sharing.begin(), sharing.end(), d->GetCodeName()), sharing.end())
                        << d->GetName();
                else
                    EXPECT_EQ(db.db->GetDeviceWithCommAndID("JTAG", d->GetjtagDeviceID()), d) << d->GetName();
            }
        }
    }
}

TEST(XdfDataTest, DatabaseFilesSatisfyTheShippedDTD)
{
    std::vector<std::string> files{kFixtures + "/Fixture.xdf", kFixtures + "/Extra.xdf"};
    for (const auto& entry : fs::directory_iterator(TARKON_SOURCE_DIR "/data/DataBase"))
        if (entry.path().extension() == ".xdf")   // templates live beside the database files
            files.push_back(entry.path().string());
    for (const std::string& file : files) {
        // Reading also validates against the DTD, so a code of 0 is the whole check.
        const ReadResult r = ReadXdf(file);
        EXPECT_EQ(r.rc, 0) << file << "\n" << r.errors;
    }
}

TEST(XdfDataTest, AFileThatBreaksTheDtdFailsWithTheLine)
{
    const ReadResult r = ReadXdf(kFixtures + "/BreaksDtd.xdf");
    // The message has to name the line and the DTD, so that someone who edits a file by hand can
    // find the spot.
    EXPECT_EQ(r.rc, XmlWalker::kErrInvalid);
    EXPECT_NE(r.errors.find("line 6: "), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("QorXDF.dtd"), std::string::npos) << r.errors;
    EXPECT_FALSE(r.db) << "nothing is read from a file that breaks its DTD";

    // Without the suite's DTD in the default directory no database is read.
    XdfCodec codec;
    // This folder has the message catalogue but no DTD, so errors still have texts and the DTD is
    // the only thing lacking.
    const std::string empty = fs::temp_directory_path() / ("xdf_nodtd_" + std::to_string(getpid()));
    fs::create_directories(empty);
    fs::copy_file(kDataDir + "/ErrorList.txt", empty + "/ErrorList.txt", fs::copy_options::overwrite_existing);
    // Initialising succeeds all the same; the DTD is looked for only by Read.
    ASSERT_EQ(codec.InitXDFFile((kFixtures + "/Extra.xdf").c_str(), empty.c_str(), "READ"), 0);
    EXPECT_EQ(codec.Read(), XmlWalker::kErrDTD);
    fs::remove_all(empty);
}

TEST(XdfDataTest, LoaderMergesTheShippedFilesThenTheCustomFile)
{
    const fs::path dir = fs::temp_directory_path() / ("devicedb_loader_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "DataBase");
    for (const char* f : {"ErrorList.txt", "QorXDF.dtd", "DataBase/Tarkon.xdf", "DataBase/Tarkon_Fpga.xdf"})
        fs::copy_file(kDataDir + "/" + f, dir / f);
    // The same file serves as a part and as the custom file, so its two families, Orbit and
    // Pulsar, must show up twice and in the right places.
    fs::copy_file(kFixtures + "/Extra.xdf", dir / "DataBase" / "Tarkon_0.xdf");
    fs::copy_file(kFixtures + "/Extra.xdf", dir / "Custom.xdf");

    std::unique_ptr<DeviceList> db;
    std::vector<std::string> errors;
    ASSERT_EQ(devicedb::LoadDeviceDatabase(dir.string(), (dir / "Custom.xdf").string(), db, errors), 0);
    ASSERT_TRUE(db);
    // Tarkon.xdf, then the parts in descending name order (Tarkon_Fpga.xdf
    // before Tarkon_0.xdf), then the custom file.
    std::vector<std::string> families;
    for (int i = 0; i < db->GetFamilyCount(); ++i)
        families.push_back(db->GetFamily(i)->GetName());
    // The letter F sorts above the digit 0, which puts Beacon from Tarkon_Fpga.xdf in front of the
    // families from Tarkon_0.xdf.
    EXPECT_EQ(families, (std::vector<std::string>{"Orbit", "Quasar", "Nebula", "Beacon", "Orbit", "Pulsar", "Orbit", "Pulsar"}));
    // The comment comes from the main file; merging the others does not replace it.
    EXPECT_STREQ(db->GetComment(), "Tarkon device database: CPLD families");

    // A damaged part refuses the whole database and names the file.
    std::ofstream(dir / "DataBase" / "Tarkon_Broken.xdf") << "<qorXDF><Family name=\"F\">";
    EXPECT_EQ(devicedb::LoadDeviceDatabase(dir.string(), "", db, errors), XmlWalker::kErrNotWellFormed);
    // The pointer still held the database of the first load, so a failed load has to clear it and
    // not leave the caller with old data.
    EXPECT_FALSE(db);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("Tarkon_Broken.xdf"), std::string::npos) << errors.back();

    // Without Tarkon_All.xdf and Tarkon.xdf there is no database.
    fs::remove(dir / "DataBase" / "Tarkon.xdf");
    // Emptied so that the check below can only be met by a message from the next load.
    errors.clear();
    // The damaged part is still in the folder, but the main file is looked for first, so its
    // absence is what gets reported.
    EXPECT_EQ(devicedb::LoadDeviceDatabase(dir.string(), "", db, errors), XmlWalker::kErrFileNotFound);
    EXPECT_FALSE(errors.empty());
    fs::remove_all(dir);
}
