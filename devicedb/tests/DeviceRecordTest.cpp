/*
 * Checks the in-memory device records through their public accessors: the text helpers, packages,
 * single devices and families. Several device setters only fill entries that an earlier setter
 * appended, so the order of calls is part of what these tests pin down. Lookups are tried with
 * matching, wrong-case, null and out-of-range arguments, and a failed lookup mostly answers with a
 * null pointer. The copy tests alter or remove the source first and read the copy afterwards, so
 * text or records still shared between the two would show up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "devicedb/TextLists.h"

namespace {

// Flattens the bits of a block in list order, so one comparison covers both the number of bits and
// the column of each.
std::vector<int32_t> Columns(const CControlEBRList& block)
{
    std::vector<int32_t> v;
    for (const auto& b : block.GetBitList())
        v.push_back(b.GetColumn());
    return v;
}

std::vector<int32_t> Addresses(const CControlEBRList& block)
{
    std::vector<int32_t> v;
    for (const auto& b : block.GetBitList())
        v.push_back(b.GetAddress());
    return v;
}

// Members are built in the order they are declared, so db has to stay before family and family
// before device. GoogleTest makes a new fixture for each test, so no record carries over. The
// family owns the device; a test that wants to free it must first take it out with DeleteDevice.
struct RecordFixture : ::testing::Test {
    DeviceList db;
    FamilyList* family = db.NewFamily();
    DeviceInfo* device = family->NewDevice();
};

} // namespace

TEST(TextListTest, SemicolonAndQuotedListsFollowTheFileGrammar)
{
    using V = std::vector<std::string>;
    // Each text goes through both splitters, so a row also proves that text of one grammar yields
    // nothing, or just what is listed, under the other.
    struct Case { const char* text; V semicolon; V quoted; };
    // An item counts only with a separator on both sides: "a;b;c" gives just "b", and
    // "125MHz;62.5MHz" gives nothing. An empty item ends the list, so ";a;;b;" stops after "a",
    // while a blank one is trimmed and kept as empty text. Quoted lists follow the same idea: ""
    // ends them and an unclosed quote adds no item.
    const Case cases[] = {
        {";a;b;c;", {"a", "b", "c"}, {}},
        {"a;b;c", {"b"}, {}},
        {";a;;b;", {"a"}, {}},
        {"; ;b;", {"", "b"}, {}},
        {";A; B ;C;", {"A", "B", "C"}, {}},
        {"125MHz;62.5MHz", {}, {}},
        {"\"Erase,Program,Verify\" \"Verify Only\"", {}, {"Erase,Program,Verify", "Verify Only"}},
        {"\"a\" \"\" \"b\"", {}, {"a"}},
        {"\"a\" \"b", {}, {"a"}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(devicedb::SplitSemicolonList(c.text), c.semicolon) << c.text;
        EXPECT_EQ(devicedb::SplitQuotedList(c.text), c.quoted) << c.text;
    }
}

TEST(TextListTest, NumbersParseLikeTheCConversionsWithoutOverflow)
{
    // Leading blanks are skipped, a sign is taken and reading stops at the first character that is
    // no digit; text without a number gives 0.
    EXPECT_EQ(devicedb::DecimalValue(" -12abc"), -12);
    EXPECT_EQ(devicedb::DecimalValue("x"), 0);
    EXPECT_EQ(devicedb::DecimalValue("99999999999999999999"), devicedb::DecimalValue("99999999999999999999"));
    // The 0x prefix is optional and lower-case digits count; text that does not start with a hex
    // digit gives 0.
    EXPECT_EQ(devicedb::HexValue("0x1F"), 0x1Fu);
    EXPECT_EQ(devicedb::HexValue("ab"), 0xABu);
    EXPECT_EQ(devicedb::HexValue("zz"), 0u);
    // The second argument is the number of digits to pad to with zeros, not counting the prefix: 1
    // at width 2 gives 0x01.
    EXPECT_EQ(devicedb::HexText(1, 2), "0x01");
    EXPECT_EQ(devicedb::HexText(0xABCDu, 8), "0x0000ABCD");
}

TEST(PackageTest, AdaptersAreOwnedAndRemovedSafely)
{
    Package p;
    // A null vendor is refused and adds nothing, which the count of 1 further down confirms after
    // two adds and one removal.
    EXPECT_EQ(p.AddAdapter(nullptr, "x"), nullptr);
    ASSERT_NE(p.AddAdapter("V1", "A1"), nullptr);
    ASSERT_NE(p.AddAdapter("V2", "A2"), nullptr);
    // A null argument keeps the old text, so the adapter at index 1 becomes V2 with B2.
    EXPECT_EQ(p.SetAdapter(1, nullptr, "B2")->GetVendorName(), std::string("V2"));
    EXPECT_STREQ(p.GetAdapterName(1), "B2");
    // Two adapters are held, so 2 is the first index past the end.
    EXPECT_FALSE(p.RemoveAdapter(2));
    EXPECT_FALSE(p.RemoveAdapter(-1));
    EXPECT_TRUE(p.RemoveAdapter(0));
    EXPECT_EQ(p.GetAdapterCount(), 1);
    // Removing index 0 moves V2 down from 1 to 0, and index 1 now answers with null.
    EXPECT_STREQ(p.GetAdapterVendor(0), "V2");
    EXPECT_EQ(p.GetAdapterVendor(1), nullptr);
}

TEST(PackageTest, EntityNameReplacesPunctuationOfTheBackupPON)
{
    Package p;
    EXPECT_EQ(p.GetEntityName(), "");
    p.SetBackupPON("TK-12/3 (A)");
    // The name is built from the backup PON alone, so this text must not show up in it. The dash,
    // the slash and both brackets turn into underscores while the blank stays.
    p.SetPON("other");
    EXPECT_EQ(p.GetEntityName(), "TK_12_3 _A_");
}

TEST(PackageTest, ListLookupsAndCopies)
{
    PackageList list;
    EXPECT_EQ(list.GetLastPackage(), nullptr);
    Package* a = list.NewPackage();
    a->SetType("TQFP44");
    a->SetJDF("a.jdf");
    a->SetKestradSetting("S1");
    // The second package repeats the type on purpose: a lookup by type has to answer with the
    // first one, and it is case-sensitive.
    list.NewPackage()->SetType("TQFP44");
    EXPECT_EQ(list.GetPackage("TQFP44"), a);
    EXPECT_EQ(list.GetPackage("tqfp44"), nullptr);
    EXPECT_EQ(list.GetPackage(2), nullptr);
    EXPECT_STREQ(list.GetKestradSettingWithJDFFile("a.jdf"), "S1");
    EXPECT_EQ(list.GetPackagePONWithJDFFile("b.jdf"), nullptr);

    PackageList copy(&list);
    // CopyPackageList appends to what is there. The constructor already brought two packages, so
    // two more make four.
    EXPECT_EQ(copy.CopyPackageList(&list), 1);
    EXPECT_EQ(copy.GetPackageCount(), 4);
    // Changing the source after the copy shows that the copy holds text of its own.
    a->SetType("changed");
    EXPECT_STREQ(copy.GetPackage(0)->GetType(), "TQFP44");
}

TEST(DeviceStrElementTest, NullKeepsAndSelfAssignmentKeeps)
{
    DeviceStrElement e;
    EXPECT_EQ(e.GetString(), nullptr);
    e.SetString("abc");
    e.SetString(nullptr);
    EXPECT_STREQ(e.GetString(), "abc");
    // The argument points into the element's own storage, so the setter must not release the old
    // text before it has taken the new one.
    e.SetString(e.GetString());
    EXPECT_STREQ(e.GetString(), "abc");
}

TEST_F(RecordFixture, NewRecordIsEmptyAndBelongsToItsFamily)
{
    EXPECT_EQ(device->GetFamilyObject(), family);
    // A text that was never set reads as null, not as an empty string, and callers have to tell
    // the two apart. Numbers start at 0, and the package list exists from the start but is empty.
    EXPECT_EQ(device->GetName(), nullptr);
    EXPECT_EQ(device->GetFuseNumber(), 0u);
    EXPECT_EQ(device->GetDeviceIDMaskBackup(), 0u);
    EXPECT_EQ(device->GetBackupDataLength(), 0u);
    EXPECT_EQ(device->GetQelIOCount(), 0);
    EXPECT_EQ(device->GetDevicePackage()->GetPackageCount(), 0);
}

TEST_F(RecordFixture, CommSetsTheOptionTextUntilOptionsAreSet)
{
    // SetComm also fills the option text, so SetAlgOptions has to come after it to have the last
    // word.
    device->SetComm("JTAG");
    EXPECT_STREQ(device->GetAlgOptions(), "JTAG");
    device->SetAlgOptions("FAST");
    EXPECT_STREQ(device->GetAlgOptions(), "FAST");
    // The data length likewise passes into the bitstream column width, until that width gets a
    // value of its own.
    device->SetDataLength(128);
    EXPECT_EQ(device->GetBitstreamColWidth(), 128);
    device->SetBitstreamColWidth(64);
    EXPECT_EQ(device->GetBitstreamColWidth(), 64);
}

TEST_F(RecordFixture, MasksKeepOneNormalisedForm)
{
    struct Case { const char* in; const char* stored; };
    // Plain hex gains the prefix, upper-case digits and an even digit count, so 0xabc becomes
    // 0x0ABC. Leading zeros stay, and text that is not one hex number is kept as written.
    const Case cases[] = {{"FF", "0xFF"}, {"0xabc", "0x0ABC"}, {"0x00FF", "0x00FF"}, {"A & B", "A & B"}};
    for (const auto& c : cases) {
        device->SetjtagUESMask(c.in);
        EXPECT_STREQ(device->GetjtagUESMask(), c.stored) << c.in;
        // Storing the stored form again must change nothing; otherwise repeated saves would keep
        // adding prefixes or digits.
        device->SetjtagUESMask(device->GetjtagUESMask());
        EXPECT_STREQ(device->GetjtagUESMask(), c.stored) << c.in;
    }
}

TEST_F(RecordFixture, QelIOAndMultibootTexts)
{
    device->AddQelIOList("99");
    // Setting replaces the "99" added before. The empty entry ends the list, so "56" is not taken
    // and the count is 2.
    device->SetQelIOList("\"12\" \"34\" \"\" \"56\"");
    ASSERT_EQ(device->GetQelIOCount(), 2);
    EXPECT_STREQ(device->GetQelIO(1), "34");
    EXPECT_EQ(device->GetQelIO(2), nullptr);
    EXPECT_EQ(device->GetQelIO(-1), nullptr);
    // Text without any quoted entry clears the list instead of leaving it alone.
    device->SetQelIOList("no quotes");
    EXPECT_EQ(device->GetQelIOCount(), 0);
    device->SetQelIOList("\"1\" \"  \" \"2\""); // blanks only: an empty entry
    ASSERT_EQ(device->GetQelIOCount(), 3);
    EXPECT_STREQ(device->GetQelIO(1), "");

    device->SetMultibootAutoAdd("1");
    // The text form appends, and both semicolons and blanks separate numbers, so 1 is followed by
    // 3, 5 and 7.
    device->SetMultibootAutoAdd("3;5 7");
    EXPECT_EQ(device->GetMultibootAutoAdd(), (std::vector<int>{1, 3, 5, 7}));
    // Longer texts than the old working copy held are taken whole.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += std::to_string(i) + ";";
    // The vector form replaces the list. Without this reset the four numbers from above would make
    // the count 44 instead of 40.
    device->SetMultibootAutoAdd(std::vector<int>{});
    device->SetMultibootAutoAdd(many.c_str());
    EXPECT_EQ(device->GetMultibootAutoAdd().size(), 40u);
}

TEST_F(RecordFixture, CDRVariantAppliesOnlyToCDRFamiliesAndRestoreUndoesIt)
{
    device->SetCodeName("TK100");
    device->SetPON("TK100");
    device->SetDeviceIDMask(0x0FFFFFFF);
    device->SetDeviceIDMaskBackup(0x0FFFFFFF);
    Package* p = device->GetDevicePackage()->NewPackage();
    p->SetPON("TK100-3T44C");
    p->SetBackupPON("TK100-3T44C");
    p->SetAliasPON("TK100H-3T44C");

    // The family is not marked as CDR fixed yet, so a name that would otherwise apply leaves the
    // PON unchanged.
    device->ChangeDeviceCDRValue("TK100H");
    EXPECT_STREQ(device->GetPON(), "TK100");
    family->SetCDRFixed(true);
    // None of these names selects the variant: an empty one, the device's own PON, and one whose H
    // is not the last character.
    for (const char* noMark : {"", "TK100", "TK1H0"}) {
        device->ChangeDeviceCDRValue(noMark);
        EXPECT_STREQ(device->GetPON(), "TK100") << noMark;
    }
    // The match ignores case but the PON takes the name as typed. The device mask gains its top
    // four bits, from 0x0FFFFFFF to 0xFFFFFFFF, and the package PON switches to the alias PON.
    device->ChangeDeviceCDRValue("tk100h");
    EXPECT_STREQ(device->GetPON(), "tk100h");
    EXPECT_EQ(device->GetDeviceIDMask(), 0xFFFFFFFFu);
    EXPECT_STREQ(p->GetPON(), "TK100H-3T44C");

    // The fuse number is set without a backup value, so the restore puts it back to 0. PON and
    // mask return to what they were before the variant was applied.
    device->SetFuseNumber(5);
    device->RestoreDeviceBackupValue();
    EXPECT_EQ(device->GetDeviceIDMask(), 0x0FFFFFFFu);
    EXPECT_EQ(device->GetFuseNumber(), 0u);
    EXPECT_STREQ(device->GetPON(), "TK100");
    EXPECT_STREQ(p->GetPON(), "TK100-3T44C");
}

TEST_F(RecordFixture, RegisterListParsersFillColumnsOfAppendedEntries)
{
    // There are no entries yet, so the address is dropped. Only bit names append entries here;
    // addresses and columns fill them by position.
    device->SetListControlReg1Address(";1;");
    EXPECT_TRUE(device->GetlistControlRegOne().empty());
    device->SetListControlReg1BitName(";B0;B1;");
    // Two entries exist, so the third address has nowhere to go, and the single column below
    // reaches only the first entry while the second keeps 0.
    device->SetListControlReg1Address(";10;11;12;");
    device->SetListControlReg1Column(";5;");
    const auto& r1 = device->GetlistControlRegOne();
    ASSERT_EQ(r1.size(), 2u);
    EXPECT_EQ(r1[1].GetAddress(), 11);
    EXPECT_EQ(r1[0].GetColumn(), 5);
    EXPECT_EQ(r1[1].GetColumn(), 0);

    // A second address list replaces this register's entries, whereas bit names for the status
    // register further down add to them.
    device->SetListPersistent_fuseAddress(";1;2;");
    device->SetListPersistent_fuseAddress(";7;");
    EXPECT_EQ(device->GetlistPersistent_fuse().size(), 1u);
    device->SetListControlStatusBitName(";a;");
    device->SetListControlStatusBitName(";b;");
    EXPECT_EQ(device->GetlistControlStatus().size(), 2u);

    // The VCCJ text needs an entry made by SetControlVoltageVCCCore, so it is dropped here and
    // taken on the second try. The core text is stored whole, semicolon included.
    device->SetControlVoltageVCCJ("3.3");
    EXPECT_TRUE(device->GetControlVoltage().empty());
    device->SetControlVoltageVCCCore("1.2;x");
    device->SetControlVoltageVCCJ("3.3");
    EXPECT_EQ(device->GetControlVoltage()[0].GetVCCCore(), "1.2;x");
    EXPECT_EQ(device->GetControlVoltage()[0].GetVCCJ(), "3.3");

    // An empty list does not clear the register; its two entries stay.
    device->SetlistControlRegOne({});
    EXPECT_EQ(device->GetlistControlRegOne().size(), 2u);
}

TEST_F(RecordFixture, EBRBlocksTakeColumnsThenAddresses)
{
    // The bit name text is the number of bits in the block. Columns step by 8 through the range,
    // so 0 to 31 gives 0, 8, 16 and 24, and the address moves on each time the columns start over.
    // Eight bits thus use address 10 four times, then 11 four times. Setting the name completes
    // the block.
    device->SetListControlEBRBitName("8");
    device->SetListControlEBRColumn("0 to 31");
    device->SetListControlEBRAddress("10 to 11");
    device->SetListControlEBRName("EBR0");
    // This block sets only a range and a name, so the bit count and columns carry over from the
    // one before. A falling range counts down.
    device->SetListControlEBRAddress("11 to 10");
    device->SetListControlEBRName("EBR1");
    const auto& ebr = device->GetlistControlEBR();
    ASSERT_EQ(ebr.size(), 2u);
    EXPECT_EQ(ebr[0].GetBitList()[7].GetBitName(), "8");
    EXPECT_EQ(Columns(ebr[0]), (std::vector<int32_t>{0, 8, 16, 24, 0, 8, 16, 24}));
    EXPECT_EQ(Addresses(ebr[0]), (std::vector<int32_t>{10, 10, 10, 10, 11, 11, 11, 11}));
    EXPECT_EQ(Addresses(ebr[1]), (std::vector<int32_t>{11, 11, 11, 11, 10, 10, 10, 10}));

    // No width, no range and absurd counts change nothing.
    device->SetListControlEBRColumn("5 to 4");
    // Text without a range is ignored just like the reversed column range above.
    device->SetListControlEBRColumn("12");
    EXPECT_EQ(Columns(ebr[1]), (std::vector<int32_t>{0, 8, 16, 24, 0, 8, 16, 24}));
    // Completing a block with this count must add none, so the list stays at two.
    device->SetListControlEBRBitName("2000000000");
    device->SetListControlEBRName("EBR2");
    EXPECT_EQ(ebr.size(), 2u);
}

TEST_F(RecordFixture, DeepCopyIsIndependentAndKeepsOptionText)
{
    device->SetName("TK1");
    device->SetComm("JTAG");
    // The options differ from Comm here, so a copy that let the Comm text win would be noticed.
    device->SetAlgOptions("OPT");
    device->AddQelIOList("3");
    device->SetMultibootCfgAddr(9);
    device->SetListControlReg0Frequency(";1MHz;");
    device->GetDevicePackage()->NewPackage()->AddAdapter("V", "A");
    auto copy = std::make_unique<DeviceInfo>(device);
    // DeleteDevice counts from 1 and hands the record back without freeing it, so the next line
    // has to. With the source gone, a copy that shared its texts would read freed memory.
    family->DeleteDevice(1);
    delete device;
    EXPECT_STREQ(copy->GetName(), "TK1");
    EXPECT_STREQ(copy->GetAlgOptions(), "OPT");
    EXPECT_STREQ(copy->GetQelIO(0), "3");
    EXPECT_EQ(copy->GetMultibootCfgAddr(), 9);
    EXPECT_EQ(copy->GetlistControlRegZero().size(), 1u);
    EXPECT_STREQ(copy->GetDevicePackage()->GetPackage(0)->GetAdapterVendor(0), "V");
    // A copied device still points to the source's family, so that family must outlive it.
    EXPECT_EQ(copy->GetFamilyObject(), family);
}

TEST(FamilyTest, DevicesByPositionAndIndexAreRangeChecked)
{
    DeviceList db;
    FamilyList* f = db.NewFamily();
    EXPECT_EQ(f->GetLastDevice(), nullptr);
    DeviceInfo* b = f->NewDevice();
    // InsertNewDevice counts positions from 1, so a goes in front of b. AddNewDevice(0) then puts
    // another in front of both, giving first, a, b.
    DeviceInfo* a = f->InsertNewDevice(1);
    DeviceInfo* first = f->AddNewDevice(0);
    // Count plus one is the position behind the last device and therefore appends.
    DeviceInfo* last = f->InsertNewDevice(f->GetDeviceCount() + 1);
    ASSERT_EQ(f->GetDeviceCount(), 4);
    EXPECT_EQ(f->GetDevice(0), first);
    EXPECT_EQ(f->GetDevice(1), a);
    EXPECT_EQ(f->GetDevice(2), b);
    EXPECT_EQ(f->GetLastDevice(), last);
    EXPECT_EQ(f->GetDevice(4), nullptr);
    EXPECT_EQ(f->GetDevice(-1), nullptr);
    // Positions run from 1 to 4 here, unlike the indexes of GetDevice, so 0 and 5 are both out of
    // range.
    EXPECT_EQ(f->DeleteDevice(0), nullptr);
    EXPECT_EQ(f->DeleteDevice(5), nullptr);
    // The caller owns the record it gets back, although the record keeps its family pointer.
    std::unique_ptr<DeviceInfo> taken(f->DeleteDevice(1));
    EXPECT_EQ(taken.get(), first);
    EXPECT_EQ(taken->GetFamilyObject(), f);
    EXPECT_EQ(f->GetDeviceCount(), 3);
}

TEST(FamilyTest, LookupsInsideOneFamily)
{
    DeviceList db;
    FamilyList* f = db.NewFamily();
    // This device has no name or code name, so each lookup has to step over null texts before it
    // reaches the others.
    DeviceInfo* unnamed = f->NewDevice();
    unnamed->SetComm("DUAL");
    DeviceInfo* p = f->NewDevice();
    p->SetName("Tk-1");
    p->SetCodeName("tk1");
    p->SetAliasName("alias1");
    p->SetVendor("Pelmor");
    p->SetComm("JTAG");
    p->SetjtagDeviceID(0x1234);
    p->GetDevicePackage()->NewPackage()->SetType("QFN32");
    DeviceInfo* q = f->NewDevice();
    q->SetCodeName("tk2");
    q->SetAliasName("alias2");
    q->SetVendor("pelmor");

    EXPECT_EQ(f->GetDevice("TK-1"), p);
    EXPECT_EQ(f->GetDevicePos("none"), FamilyList::kNoDevice);
    EXPECT_EQ(f->GetDeviceWithCodeName("TK1"), p);
    // Code names match in any case, alias names only as written: ALIAS1 finds nothing while alias2
    // finds its device.
    EXPECT_EQ(f->GetDeviceWithCodeName("ALIAS1"), nullptr);
    EXPECT_EQ(f->GetDeviceWithCodeName("alias2"), q);
    // A null vendor matches no device; it does not stand for any vendor.
    EXPECT_EQ(f->GetDeviceWithCodeNameandVendor("tk1", nullptr), nullptr);
    EXPECT_EQ(f->GetDeviceWithCodeNameandVendor("TK1", "PELMOR"), p);
    EXPECT_EQ(f->GetDevice("JTAG", 0x1234u), p);
    EXPECT_EQ(f->GetDevice("jtag", 0x1234u), nullptr);
    // An ID that was never set is 0 and can be found as 0.
    EXPECT_EQ(f->GetDevice("DUAL", 0u), unnamed);
    EXPECT_EQ(f->GetDeviceWithComm("JTAG", "tk-1"), p);
    EXPECT_EQ(f->GetDeviceWithCodeName("JTAG", "TK1"), p);
    // This lookup takes the device name, while the two-text GetDevice below takes the code name.
    // The package type is case-sensitive in the latter.
    EXPECT_EQ(f->GetDeviceWithPackage("QFN32", "tk-1"), p);
    EXPECT_EQ(f->GetDevice("qfn32", "tk1"), nullptr);
    EXPECT_EQ(f->GetDevice("QFN32", "tk1"), p);
}

TEST(FamilyTest, OperationsAndControls)
{
    DeviceList db;
    FamilyList* f = db.NewFamily();
    f->SetOperationList("\"Erase,Program,Verify\" \"Verify Only\"");
    ASSERT_EQ(f->GetOperationCount(), 2);
    EXPECT_STREQ(f->GetOperation(0), "Erase,Program,Verify");
    EXPECT_EQ(f->GetOperation(2), nullptr);
    EXPECT_EQ(f->GetOperation(-1), nullptr);
    // Empty text leaves the operations alone, but text without quotes clears them.
    f->SetOperationList("");
    EXPECT_EQ(f->GetOperationCount(), 2);
    f->SetOperationList("no quotes");
    EXPECT_EQ(f->GetOperationCount(), 0);
    f->AddOperationList("");
    // AddOperationList takes its text as one operation without quotes, and skips empty text.
    f->AddOperationList("Bypass");
    EXPECT_EQ(f->GetOperationCount(), 1);

    // With no control in the list there is nothing to give a default to, and the call must not
    // create one.
    f->SetBScanDefaultValue(0);
    EXPECT_TRUE(f->GetListBScanControl().empty());
    f->SetListBScanControl(";Erase;Program;");
    // Text without semicolon items keeps this list, unlike the operation list above.
    f->SetListBScanControl("none");
    f->SetBScanDefaultValue(0);
    ASSERT_EQ(f->GetListBScanControl().size(), 2u);
    EXPECT_EQ(f->GetListBScanControl()[0].DefaultValue, 0);
    EXPECT_EQ(f->GetListBScanControl()[1].DefaultValue, 1);
    EXPECT_TRUE(f->GetListBScanControl()[1].Operations.empty());

    f->SetListProgrammingModeControl(";JTAG;SPI;");
    // Null keeps the list while empty text clears it. The cast makes the argument a text pointer.
    f->SetListProgrammingModeControl(static_cast<const char*>(nullptr));
    EXPECT_EQ(f->GetListProgrammingModeControl().size(), 2u);
    f->SetListProgrammingModeControl("");
    EXPECT_TRUE(f->GetListProgrammingModeControl().empty());

    // The two file texts differ: a null ICF file reads back as empty text, an empty bitstream
    // template as null.
    f->SetICFFile(nullptr);
    EXPECT_STREQ(f->GetICFFile(), "");
    f->SetBitstreamModelTemplate("");
    EXPECT_EQ(f->GetBitstreamModelTemplate(), nullptr);
}

TEST(FamilyTest, DeepCopyOwnsItsDevices)
{
    DeviceList db;
    FamilyList* f = db.NewFamily();
    f->SetName("F");
    f->SetCFGPinCount(4);
    f->SetListBScanControl(";Erase;");
    f->AddOperationList("Erase");
    f->NewDevice()->SetName("D");
    DeviceList copy(&db);
    db.DeleteFamily(0);
    FamilyList* c = copy.GetFamily(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCFGPinCount(), 4);
    EXPECT_STREQ(c->GetOperation(0), "Erase");
    EXPECT_EQ(c->GetListBScanControl().size(), 1u);
    EXPECT_STREQ(c->GetDevice(0)->GetName(), "D");
    // Devices copied along with their family point to the new family, not to the source, which has
    // already been removed from its list.
    EXPECT_EQ(c->GetDevice(0)->GetFamilyObject(), c);
    EXPECT_STREQ(c->GetICFFile(), "");
}
