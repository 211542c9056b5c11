/*
 * Checks what reading a chain file puts into the project, and with which code and message a broken
 * file is refused. Tests on FullFixture share the reading of full.xcf and compare it value by
 * value; the others mostly spell out small files as strings, write them with Spit into a TempDir
 * and read them with ReadChainFile, which hands back the code, the error texts and the project.
 * Where saving matters, the project is written, read and written again, and the two saved files
 * must match byte for byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XcfTestSupport.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"

using namespace xcftest;

namespace {

// Reads full.xcf anew for each test. The assertions in SetUp are fatal, and a fatal failure there
// keeps the test body from running, so the bodies may use project and jtag, and index up to three
// JTAG devices, without checking again.
class FullFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        result = ReadChainFile(DataFile("full.xcf"));
        ASSERT_EQ(result.rc, 0) << (result.errors.empty() ? "" : result.errors.front());
        project = result.project.get();
        ASSERT_EQ(project->GetChainCount(), 2);
        jtag = project->GetChain("JTAG");
        ASSERT_TRUE(jtag);
        ASSERT_EQ(jtag->GetDeviceCount(), 3);
    }
    // Owns the project; the two pointers below merely look into it and are valid as long as this
    // member is.
    ReadResult result;
    XcfProject* project = nullptr;
    XcfChain* jtag = nullptr;
};

TEST_F(FullFixture, ProjectTextsAndOptions)
{
    EXPECT_STREQ(project->GetVersion(), "2.4 build 17");
    EXPECT_STREQ(project->GetComment(), "Board A & B <rev 3>");
    const XcfProjectOption* o = project->GetOptions();
    EXPECT_STREQ(o->GetProgramMode(), "sequential");
    EXPECT_STREQ(o->GetProcessType(), "SELECTED DEVICE");
    EXPECT_EQ(o->GetDeviceSelectPos(), 2);
    EXPECT_STREQ(o->GetOperationOverride(), "Verify Only");
    EXPECT_STREQ(o->GetStartTAP(), "Run-Test/Idle");
    EXPECT_STREQ(o->GetEndTAP(), "Test-Logic-Reset");
    EXPECT_EQ(o->GetFlags(), 0x7u);
    EXPECT_EQ(o->IsDisableCheckConfig(), 1);
    EXPECT_EQ(o->IsSequentialEnableDisable(), 0);
    EXPECT_EQ(o->IsVerifyUsercode(), 1);
    EXPECT_EQ(o->IsParityCheck(), 1);
    EXPECT_EQ(o->GetTCKDelay(), 0);
    ASSERT_EQ(o->GetPinCount(), 3);
    // A pin listed as ABSENT still counts among the three, but reads as not connected: DONE here,
    // against TRST, which is HIGH and connected.
    EXPECT_EQ(o->GetPinState("TRST"), HIGH);
    EXPECT_EQ(o->GetPinState("PROG"), LOW);
    EXPECT_EQ(o->GetPinState("DONE"), ABSENT);
    EXPECT_EQ(o->IsTRSTConnect(), 1);
    EXPECT_EQ(o->IsDONEConnect(), 0);

    const XcfUSBOption* usb = project->GetUSBOptions();
    EXPECT_STREQ(usb->GetPortName(), "USB21");
    // Angle brackets and the ampersand must be escaped in XML text, so this also shows that the
    // reader returns the characters and not their entities.
    EXPECT_STREQ(usb->GetPhysicalPortName(), "<0403:6010> & A");
    EXPECT_TRUE(usb->IsDONEConnect() && usb->IsPROGConnect() && usb->IsINITConnect());
}

TEST_F(FullFixture, ChainDeviceIdentityFilesAndSettings)
{
    const XcfChainDev* d = jtag->GetDevice(0);
    EXPECT_EQ(d->GetPos(), 1);
    EXPECT_STREQ(d->GetRef(), "U1");
    EXPECT_STREQ(d->GetVendor(), "Tarkon");
    EXPECT_STREQ(d->GetFamily(), "TK4000");
    EXPECT_STREQ(d->GetName(), "TK4064");
    // Codes and masks are compared as unsigned numbers, so the spelling in the file, such as
    // letter case, does not matter here.
    EXPECT_EQ(d->GetDeviceID(), 0x01a2b3c4u);
    EXPECT_EQ(d->GetDeviceIDInst(), 0x16u);
    EXPECT_EQ(d->GetDeviceIDMask(), 0x0fffffffu);
    EXPECT_EQ(d->GetDeviceUsercodeInst(), 0x17u);
    EXPECT_EQ(d->GetDeviceUsercodeMask(), 0xffff0000u);
    EXPECT_STREQ(d->GetPackage(), "44-pin TQFP");
    EXPECT_STREQ(d->GetPON(), "TK4064-5T44C");
    EXPECT_STREQ(d->GetKestradSetting(), "A1 \"fast\"");
    EXPECT_STREQ(d->GetFile(), "C:\\designs\\u1.jed");
    EXPECT_STREQ(d->GetReadBackFile(), "u1_read.jed");
    EXPECT_STREQ(d->GetMaskFile(), "u1.msk");
    EXPECT_STREQ(d->GetBSDLFile(), "tk4064.bsd");
    EXPECT_STREQ(d->GetFileTime(), "12/20/26 10:15:00");
    EXPECT_STREQ(d->GetJedecChecksum(), "0xABCD");
    EXPECT_STREQ(d->GetOperation(), "Erase,Program,Verify");
    EXPECT_TRUE(d->GetConditionalErase());
    EXPECT_TRUE(d->GetByteShiftControl());
    EXPECT_TRUE(d->GetAdaptiveProgramming());
    EXPECT_TRUE(d->GetAdaptProgStatusPin());
    EXPECT_FALSE(d->GetAdaptProgStatusBit());
    EXPECT_EQ(d->GetTimeOutCounter(), 25);
    EXPECT_EQ(d->GetByPass()->GetInstrLen(), 8);
    EXPECT_STREQ(d->GetByPass()->GetInstr(), "11111111");
    EXPECT_EQ(d->GetByPass()->GetBypassLen(), 1);

    const XcfChainDev* bypassed = jtag->GetDevice(1);
    EXPECT_STREQ(bypassed->GetOperation(), "Bypass");
    // A bypass length of 0 is a value in its own right and must not be turned into the 1 of the
    // first device; its bypass value is then an empty string, not null.
    EXPECT_EQ(bypassed->GetByPass()->GetBypassLen(), 0);
    EXPECT_STREQ(bypassed->GetByPass()->GetBypassVal(), "");
}

TEST_F(FullFixture, DeviceOptionsAndSubOptions)
{
    const XcfDevOption* o = jtag->GetDevice(0)->GetDeviceOption();
    EXPECT_STREQ(o->GetSVFVendor(), "XILINX");
    ASSERT_EQ(o->GetIOStateCount(), 2);
    // Indexes count from 0, so 1 asks for the second of the two I/O states, as it does for the
    // vector files below.
    EXPECT_STREQ(o->GetIOState(1), "LOW");
    EXPECT_EQ(o->GetPreloadLength(), 96);
    EXPECT_STREQ(o->GetIOVector(), "1010XX");
    EXPECT_STREQ(o->GetIOVectorMask(), "111100");
    EXPECT_STREQ(o->GetIOLVDS(), "1-2,3-4");
    ASSERT_EQ(o->GetVectorFileCount(), 2);
    EXPECT_STREQ(o->GetIOVectorFile(1), "vec2.txt");
    EXPECT_STREQ(o->GetBSDLFile(), "io.bsd");
    EXPECT_EQ(o->GetFlags(), 0x6u);
    EXPECT_EQ(o->IsDebugMode(), 1);
    EXPECT_EQ(o->GetAutoIncrement(), 2);
    // EXPECT_FLOAT_EQ allows a few units in the last place. That hardly matters for 2.5, which a
    // float holds exactly, but 0.1 in the tests below has no exact binary form.
    EXPECT_FLOAT_EQ(o->GetTCKFrequency(), 2.5f);
    EXPECT_STREQ(o->GetSVFProcessor(), "Tarkon");
    EXPECT_STREQ(o->GetUSERCODE(), "0x12345678");
    EXPECT_STREQ(o->GetAccessMode(), "JTAG");

    const MDROption* mdr = o->GetMDROption();
    ASSERT_TRUE(mdr);
    EXPECT_STREQ(mdr->GetBSDLFile(), "mdr.bsd");
    EXPECT_STREQ(mdr->GetMDRTRST(), "T3");
    EXPECT_STREQ(mdr->GetIOProgramDMaskVector(), "0010");
    EXPECT_STREQ(mdr->GetIOLVDS(), "5-6");
    EXPECT_EQ(mdr->GetMDRDelay(), 7);
    const USFOption* usf = o->GetUSFOption();
    ASSERT_TRUE(usf);
    EXPECT_STREQ(usf->GetUSFFile(), "user.usf");
    EXPECT_EQ(usf->GetStartEBR(), 1);
    EXPECT_EQ(usf->GetEndEBR(), 6);
    const SecurityOption* s = o->GetSecurityOption();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetSecurityKeyDisplay(), 0);
    EXPECT_FALSE(s->GetProtectKeyOption());
    EXPECT_STREQ(s->GetProtectKey(), "PK&1");
    EXPECT_STREQ(s->GetSecurityKey(), "A1B2&C3D4");
    // The original key is kept beside the security key with a text of its own; reading one must
    // not overwrite the other.
    EXPECT_STREQ(s->GetOriginalSecurityKey(), "0123456789ABCDEF0123456789ABCDEF0123");
    EXPECT_TRUE(s->GetSecurityLock());

    const SecurityOption* bek = jtag->GetDevice(2)->GetDeviceOption()->GetSecurityOption();
    ASSERT_TRUE(bek);
    EXPECT_TRUE(bek->GetProtectKeyOption());
    EXPECT_STREQ(bek->GetBEKFileName(), "keys/board.bek");
    EXPECT_STREQ(bek->GetBEKFilePassword(), "s3cret!");
}

TEST_F(FullFixture, LoaderWithCpldFlashChainAndFpga)
{
    const XcfChainDev* host = jtag->GetDevice(2);
    const XcfFPGALoader* loader = host->GetFPGALoader();
    ASSERT_TRUE(loader);
    EXPECT_TRUE(loader->IsTurboMode());
    EXPECT_TRUE(loader->IsToggleProgN());
    EXPECT_TRUE(loader->IsReInitial());

    const XcfChainDev* cpld = loader->GetCPLDDeviceInfo();
    ASSERT_TRUE(cpld);
    EXPECT_STREQ(cpld->GetName(), "TK4032");
    EXPECT_EQ(cpld->GetDeviceID(), 0x00112233u);
    EXPECT_FLOAT_EQ(cpld->GetDeviceOption()->GetTCKFrequency(), 0.1f);

    const XcfFlashChain* flashes = loader->GetFlashChainInfo();
    ASSERT_TRUE(flashes);
    ASSERT_EQ(flashes->GetDeviceCount(), 2);
    const XcfFlashDevice* f1 = flashes->GetDevice(0);
    // Names looked up through this pointer are found in XcfChainDev, so a member of the same name
    // in XcfFlashDevice cannot hide the one meant here. It refers to the same object as f1.
    const XcfChainDev* f1base = f1;
    EXPECT_EQ(f1->GetDevicePos(), 1u);
    EXPECT_STREQ(f1->GetVendor(), "FlashCo");
    EXPECT_STREQ(f1->GetFamilyName(), "SPI Serial Flash");
    EXPECT_STREQ(f1->GetName(), "FC25P16");
    EXPECT_STREQ(f1->GetPON(), "FC25P16-VMN6");
    EXPECT_STREQ(f1->GetAlgTemplate(), "spi_flash.tpl");
    EXPECT_EQ(f1base->GetDeviceID(), 0x20u);
    EXPECT_STREQ(f1base->GetPackage(), "8-pin SO");
    EXPECT_STREQ(f1base->GetFile(), "image_a.mcs");
    EXPECT_STREQ(f1base->GetReadBackFile(), "read_a.mcs");
    EXPECT_EQ(f1->GetAddressBase(), 0x100u);
    EXPECT_EQ(f1->GetEndAddress(), 0x1FFFFFu);
    // 2097152 is 0x200000, one more than the end address 0x1FFFFF: the end address is the last
    // byte, not the one after it.
    EXPECT_EQ(f1->GetDeviceSize(), 2097152u);
    // 4000000000 lies above 2147483647, the largest signed 32-bit value, but below 4294967295.
    // Parsing it through a signed 32-bit number would lose it.
    EXPECT_EQ(f1->GetDataSize(), 4000000000u);
    EXPECT_EQ(f1->GetNumberFlash(), 2);
    EXPECT_TRUE(f1->IsWEConnect() && f1->IsBUSYConnect() && f1->IsSecure() && f1->IsReinitialize());
    EXPECT_EQ(flashes->GetDevice(1)->GetDevicePos(), 2u);
    EXPECT_FALSE(flashes->GetDevice(1)->IsReinitialize());
    // The loader's own flash device is the last one read.
    ASSERT_TRUE(loader->GetFlashDeviceInfo());
    EXPECT_STREQ(loader->GetFlashDeviceInfo()->GetName(), "FC25P32");

    const XcfFPGADevice* fpga = loader->GetFPGADeviceInfo();
    ASSERT_TRUE(fpga);
    EXPECT_STREQ(fpga->GetName(), "TK7A35");
    ASSERT_EQ(fpga->Get_LocalFPGAChain().size(), 2u);
    EXPECT_EQ(fpga->Get_LocalFPGAChain()[0].GetName(), "Flash & co");
    // The container is indexed from 0 while the entries carry their own index: entry 1 holds index
    // 2.
    EXPECT_EQ(fpga->Get_LocalFPGAChain()[1].GetIndex(), 2);
    // The FPGA device's options are its own, not the host device's.
    EXPECT_STREQ(fpga->GetDeviceOption()->GetAccessMode(), "SPI Flash Programming");
    EXPECT_STREQ(host->GetDeviceOption()->GetAccessMode(), "FPGA Loader Programming");
}

TEST_F(FullFixture, ActionsWithTheirProceduresAndTheSelectedOne)
{
    const XcfChain* isc = project->GetChain("ISC");
    ASSERT_TRUE(isc);
    const XcfChainDev* d = isc->GetDevice(0);
    EXPECT_STREQ(d->GetISCDataFile(), "data.isc");
    EXPECT_EQ(d->GetISCDataFileCRC(), 0xdeadbeefu);
    EXPECT_STREQ(d->GetISCOutputDataFile(), "out.isc");
    const IscActionList* list = d->GetActionList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetActionCount(), 3);
    // The selection is an index from 0, so 1 is the second of the three actions, and its name must
    // agree with it.
    EXPECT_EQ(list->GetSelectedAction(), 1);
    EXPECT_STREQ(list->GetSelectedActionName(), "verify");
    EXPECT_TRUE(list->GetAction(1)->IsActionProprietary());
    // Both options have the top bit of a byte set. Kept in a signed char and widened, 0x83 would
    // come out as -125 and 0xFF as -1, and neither comparison would hold.
    EXPECT_EQ(list->GetAction(0)->GetProcOption(0), 0x83);
    EXPECT_STREQ(list->GetAction(0)->GetProcedureName(1), "prog");
    EXPECT_EQ(list->GetAction(0)->GetProcOption(1), 0xFF);
    EXPECT_EQ(list->GetAction(2)->GetNumberOfProcedure(), 0);

    const XcfChainDev* bare = isc->GetDevice(1);
    // A device without a name gives an empty string, and its action list exists with no entries,
    // so callers can tell an empty list from an absent one.
    EXPECT_STREQ(bare->GetName(), "");
    ASSERT_TRUE(bare->GetActionList());
    EXPECT_EQ(bare->GetActionList()->GetActionCount(), 0);
}

TEST(XcfRead, TheSelectedActionIsTheFirstOfItsNameAndANamelessOneSelectsIndexZero)
{
    // Wraps the given Action elements in the smallest file that holds them: one chain with one
    // device and its list.
    auto file = [](const std::string& actions) {
        return "<?xml version='1.0'?>\n<qorXCF version=\"1\"><Chain><Device><ActionList>" + actions +
               "</ActionList></Device></Chain></qorXCF>\n";
    };
    struct Case {
        const char* what;
        std::string actions;
        int selected;
    };
    // The selection goes by name, not by the element that carries the flag. In "repeated name" the
    // third action is flagged, yet the search for "b" stops at index 1; in "no name" the flag
    // stands on index 1, yet 0 is selected. Without a flag the index stays -1.
    const Case cases[] = {
        {"unique name", "<Action name=\"erase\"/><Action name=\"program\"/><Action name=\"verify\" selected=\"TRUE\"/>", 2},
        {"repeated name", "<Action name=\"a\"/><Action name=\"b\"/><Action name=\"b\" selected=\"TRUE\"/>", 1},
        {"no name", "<Action name=\"a\"/><Action selected=\"TRUE\"/>", 0},
        {"none selected", "<Action name=\"a\"/><Action name=\"b\"/>", -1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Spit(dir / "a.xcf", file(c.actions));
        const ReadResult r = ReadChainFile((dir / "a.xcf").string());
        ASSERT_EQ(r.rc, 0) << c.what << ": " << (r.errors.empty() ? "" : r.errors.front());
        const IscActionList* list = r.project->GetChain(0)->GetDevice(0)->GetActionList();
        ASSERT_TRUE(list) << c.what;
        EXPECT_EQ(list->GetSelectedAction(), c.selected) << c.what;
    }
}

TEST(XcfRead, AFlashDeviceWithTwoReinitializeFlagsIsOneDevice)
{
    // Device A carries the flag twice with DataSize between the two. A reader that closed the
    // device at its first flag would lose the 7 or count three devices. Neither flash device has a
    // Pos; they are numbered 1 and 2 in file order.
    const std::string text = "<?xml version='1.0'?>\n<qorXCF version=\"1\">\n<Chain><Comm>JTAG</Comm><Device><Pos>1</Pos>"
                             "<Name>host</Name><FPGALoader>"
                             "<FlashDevice><Device><Name>A</Name><ReInitialize value=\"FALSE\"/>"
                             "<DataSize>7</DataSize><ReInitialize value=\"TRUE\"/></Device></FlashDevice>"
                             "<FlashDevice><Device><Name>B</Name><ReInitialize value=\"FALSE\"/></Device></FlashDevice>"
                             "</FPGALoader></Device></Chain></qorXCF>\n";
    TempDir dir;
    Spit(dir / "in.xcf", text);
    const ReadResult r = ReadChainFile((dir / "in.xcf").string());
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
    const XcfFlashChain* flashes = r.project->GetChain(0)->GetDevice(0)->GetFPGALoader()->GetFlashChainInfo();
    ASSERT_TRUE(flashes);
    ASSERT_EQ(flashes->GetDeviceCount(), 2);
    EXPECT_STREQ(flashes->GetDevice(0)->GetName(), "A");
    EXPECT_EQ(flashes->GetDevice(0)->GetDevicePos(), 1u);
    EXPECT_EQ(flashes->GetDevice(0)->GetDataSize(), 7u);
    EXPECT_TRUE(flashes->GetDevice(0)->IsReinitialize()); // the last flag holds
    EXPECT_STREQ(flashes->GetDevice(1)->GetName(), "B");
    EXPECT_EQ(flashes->GetDevice(1)->GetDevicePos(), 2u);

    // What was read saves and reads back to the same file.
    ASSERT_GE(WriteChainFile(r.project.get(), (dir / "first.xcf").string()), 0);
    const ReadResult again = ReadChainFile((dir / "first.xcf").string());
    ASSERT_EQ(again.rc, 0);
    ASSERT_GE(WriteChainFile(again.project.get(), (dir / "second.xcf").string()), 0);
    // The comparison is between two saves, not with the input, whose layout and repeated flag the
    // writer need not reproduce. Equal saves show that the first one lost nothing that the reader
    // can still see.
    EXPECT_EQ(Slurp(dir / "first.xcf"), Slurp(dir / "second.xcf"));
}

// The shipped flash examples leave the optional ReInitialize flag out: a
// save keeps their flash device, and the saved file reads back the same.
TEST(XcfRead, AFlashDeviceWithoutItsReinitializeFlagSurvivesASave)
{
    // Counts the opening tag without attributes. Each search starts one character after the last
    // match, which moves past it and ends the loop at npos.
    const auto count = [](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = text.find("<FlashDevice>"); at != std::string::npos; at = text.find("<FlashDevice>", at + 1))
            ++n;
        return n;
    };
    for (const char* example : {"flash.xcf", "spi_fpga.xcf", "spi_setup.xcf", "kestrad_flash.xcf"}) {
        SCOPED_TRACE(example);
        const std::string path = std::string(TARKON_SOURCE_DIR) + "/examples/" + example;
        const std::string given = Slurp(path);
        // These two guard the case itself: an example that gained a second flash device or the
        // flag would let the test pass without trying what it is for.
        ASSERT_EQ(count(given), 1u);
        ASSERT_EQ(given.find("ReInitialize"), std::string::npos) << "the flag is here: the case is not tried";
        const ReadResult r = ReadChainFile(path);
        ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
        TempDir dir;
        ASSERT_GE(WriteChainFile(r.project.get(), (dir / "first.xcf").string()), 0);
        const std::string first = Slurp(dir / "first.xcf");
        // Compared with the first save, not with the example: a flash device dropped on saving
        // would be missing from both saves, and the byte comparison below would not notice it.
        EXPECT_EQ(count(first), 1u) << first;
        const ReadResult again = ReadChainFile((dir / "first.xcf").string());
        ASSERT_EQ(again.rc, 0);
        ASSERT_GE(WriteChainFile(again.project.get(), (dir / "second.xcf").string()), 0);
        EXPECT_EQ(first, Slurp(dir / "second.xcf"));
    }
}

TEST(XcfRead, LegacyAndLooseForms)
{
    const ReadResult r = ReadChainFile(DataFile("legacy.xcf"));
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
    const XcfProject* p = r.project.get();
    EXPECT_STREQ(p->GetComment(), "");
    ASSERT_EQ(p->GetChainCount(), 1); // the Device outside any chain is ignored
    const XcfChain* chain = p->GetChain(0);
    ASSERT_EQ(chain->GetDeviceCount(), 2);

    // Held in position order.
    const XcfChainDev* first = chain->GetDevice(0);
    const XcfChainDev* second = chain->GetDevice(1);
    // The positions decide the order in the chain, so the checks below rely on these names to show
    // which device is which.
    EXPECT_STREQ(first->GetName(), "first");
    EXPECT_EQ(first->GetDeviceID(), 0u);
    EXPECT_FLOAT_EQ(first->GetDeviceOption()->GetTCKFrequency(), 0.1f);
    EXPECT_STREQ(first->GetDeviceOption()->GetSecurityOption()->GetSecurityKey(),
                 "0123456789abcdef0123456789abcdef012345678");
    EXPECT_STREQ(first->GetDeviceOption()->GetSecurityOption()->GetOriginalSecurityKey(), "");
    ASSERT_TRUE(first->GetFPGALoader());
    EXPECT_FALSE(first->GetFPGALoader()->IsTurboMode());

    // Blanks around a name are part of it and are not trimmed.
    EXPECT_STREQ(second->GetName(), "  padded name  ");
    EXPECT_EQ(second->GetDeviceID(), 0x01a2b3c4u);
    EXPECT_EQ(second->GetDeviceIDInst(), 0x16u);
    EXPECT_STREQ(second->GetKestradSetting(), "S9");
    EXPECT_STREQ(second->GetFile(), ""); // only a File element sets it
    EXPECT_FLOAT_EQ(second->GetDeviceOption()->GetTCKFrequency(), 10.0f);
    EXPECT_EQ(second->GetDeviceOption()->GetPreloadLength(), 4464);
    EXPECT_EQ(second->GetDeviceOption()->GetFlags(), 0u);
    const SecurityOption* s = second->GetDeviceOption()->GetSecurityOption();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->GetProtectKeyOption());
    EXPECT_STREQ(s->GetProtectKey(), "");
    EXPECT_STREQ(s->GetSecurityKey(), "0123456789abcdef0123456789abcdef");
    // Both keys are present here, while the first device has just a security key and an empty
    // original one; an absent original key is not filled from the other.
    EXPECT_STREQ(s->GetOriginalSecurityKey(), "FEDCBA9876543210FEDCBA9876543210");
    EXPECT_TRUE(s->GetSecurityLock());

    EXPECT_STREQ(p->GetOptions()->GetProcessType(), "ALL");
    EXPECT_EQ(p->GetOptions()->GetDeviceSelectPos(), 65535);
    EXPECT_EQ(p->GetOptions()->GetPinState("INIT"), ABSENT);
    EXPECT_STREQ(p->GetUSBOptions()->GetPortName(), "USB22");
}

// The element nested count times around a text.
std::string Nested(const std::string& name, int count)
{
    // Nested("a", 2) gives "<a><a>x</a></a>". A count of 0 gives the bare text.
    std::string open, close;
    for (int i = 0; i < count; ++i) {
        open += "<" + name + ">";
        close += "</" + name + ">";
    }
    return open + "x" + close;
}

TEST(XcfRead, MalformedFilesFailWithTheirCode)
{
    const std::string head = "<?xml version='1.0'?>\n<qorXCF version=\"1\">\n";
    struct Case {
        const char* what;
        std::string text;
        int rc;
    };
    // The codes tell how far a file got. Text that is not XML fails in the walker, and so does a
    // root that the DTD does not declare. A root such as Device, which is declared but is not
    // qorXCF, gets as far as -8, even when empty. The other negative numbers are for files with
    // the right root and a misplaced element or an unusable value inside it.
    const Case cases[] = {
        {"misplaced element with content", head + "<Chain><Device><Program>x</Program></Device></Chain></qorXCF>", -3},
        {"device option flag in a device", head + "<Chain><Device><Reinitialize value=\"TRUE\"> </Reinitialize></Device></Chain></qorXCF>", -3},
        {"flash flag in an option", head + "<Chain><Device><Option><ReInitialize>1</ReInitialize></Option></Device></Chain></qorXCF>", -3},
        {"second root", head + "<Chain><qorXCF version=\"2\"><Comment>x</Comment></qorXCF></Chain></qorXCF>", -1},
        {"pin setting without semicolon", head + "<ProjectOptions><PinSetting>TRST HIGH</PinSetting></ProjectOptions></qorXCF>", -7},
        {"procedure count no device has", head + "<Chain><Device><ActionList><Action name=\"a\"><ProcedureList number_of_procedures=\"2000000000\"> </ProcedureList></Action></ActionList></Device></Chain></qorXCF>", -9},
        {"root is not qorXCF", "<?xml version='1.0'?>\n<Chain><Device><Name>x</Name></Device></Chain>\n", -8},
        {"root the DTD does not declare", "<?xml version='1.0'?>\n<Board><Name>x</Name></Board>\n", XmlWalker::kErrRootElement},
        {"empty root of another kind", "<?xml version='1.0'?>\n<Device/>\n", -8},
        {"truncated", head + "<Chain><Device><Name>x</Name>", XmlWalker::kErrNotWellFormed},
        {"not XML at all", std::string("__cx0714\x01\x02\x03\xff", 12), XmlWalker::kErrNotWellFormed},
        {"empty file", "", XmlWalker::kErrNotWellFormed},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case, so no file of an earlier row can be read by mistake.
        TempDir dir;
        const auto path = dir / "bad.xcf";
        Spit(path, c.text);
        const ReadResult r = ReadChainFile(path.string());
        EXPECT_EQ(r.rc, c.rc) << c.what;
        // A code alone is not enough: each refusal must also leave a message for the user.
        EXPECT_FALSE(r.errors.empty()) << c.what;
    }
}

// One defect each in a small valid file: refused, with the line it stands
// on, never read as a chain of other devices.
TEST(XcfRead, BrokenFilesAreRefusedWithTheLineOfTheirDefect)
{
    const std::string good = "<?xml version='1.0'?>\n"
                             "<!DOCTYPE qorXCF SYSTEM \"QorXCF.dtd\">\n"
                             "<qorXCF version=\"1\">\n"
                             "<Chain>\n"
                             "<Device><Pos>1</Pos><Ref>U1</Ref><IDCode>0x1A5C0EFB</IDCode></Device>\n"
                             "<Device><Pos>2</Pos><Ref>U2</Ref><IDCode>0x2b6d1efb</IDCode></Device>\n"
                             "<Device><Pos>3</Pos><Ref>U3</Ref><IDCode>3C7E2EFB</IDCode></Device>\n"
                             "</Chain>\n"
                             "</qorXCF>\n";
    // The unbroken text must read first, or the refusals below could come from something other
    // than the planted defect. The lambda limits the directory to this one read; the result does
    // not need the file afterwards.
    const ReadResult fine = [&] {
        TempDir dir;
        Spit(dir / "good.xcf", good);
        return ReadChainFile((dir / "good.xcf").string());
    }();
    ASSERT_EQ(fine.rc, 0);
    ASSERT_EQ(fine.project->GetChain(0)->GetDeviceCount(), 3);
    EXPECT_EQ(fine.project->GetChain(0)->GetDevice(2)->GetDeviceID(), 0x3C7E2EFBu);

    // Each case replaces the first occurrence of from by to in the good text and expects the code
    // and the line.
    struct Case {
        const char* what;
        std::string from, to;
        int rc;
        int line;
    };
    const Case cases[] = {
        {"control character 0x01", "<Ref>U2", "<Ref>U\x01" "2", XmlWalker::kErrNotWellFormed, 6},
        {"control character 0x0B", "<Ref>U3", "<Ref>U\x0b" "3", XmlWalker::kErrNotWellFormed, 7},
        {"control character by reference", "<Ref>U3", "<Ref>U&#1;3", XmlWalker::kErrNotWellFormed, 7},
        {"control character by its carried code point", "<Ref>U3", "<Ref>U&#xE00B;3", XcfCodec::kErrControlText, 7},
        {"the same in an attribute", "version=\"1\"", "version=\"1&#xE001;\"", XcfCodec::kErrControlText, 3},
        {"DOCTYPE without its end", "\"QorXCF.dtd\">", "\"QorXCF.dtd\"", XmlWalker::kErrNotWellFormed, 3},
        {"a second device at Pos 1", "<Pos>2</Pos>", "<Pos>1</Pos>", XcfCodec::kErrSamePos, 6},
        {"Pos beyond 16 bits", "<Pos>3</Pos>", "<Pos>99999999999999999999</Pos>", XcfCodec::kErrBadPos, 7},
        {"Pos 65536", "<Pos>3</Pos>", "<Pos>65536</Pos>", XcfCodec::kErrBadPos, 7},
        {"negative Pos", "<Pos>2</Pos>", "<Pos>-1</Pos>", XcfCodec::kErrBadPos, 6},
        {"IDCode of no hexadecimal digit", "0x2b6d1efb", "0xZZZZ", XcfCodec::kErrBadIDCode, 6},
        {"IDCode with a tail", "0x2b6d1efb", "0x2b6d1efbQ", XcfCodec::kErrBadIDCode, 6},
        {"IDCode of 36 bits", "0x2b6d1efb", "0x12b6d1efb", XcfCodec::kErrBadIDCode, 6},
        {"IDCode prefix alone", "0x2b6d1efb", "0x", XcfCodec::kErrBadIDCode, 6},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // A pattern that no longer occurs in the text would leave it unbroken, so the case stops
        // here with its name.
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        TempDir dir;
        Spit(dir / "bad.xcf", text);
        const ReadResult r = ReadChainFile((dir / "bad.xcf").string());
        EXPECT_EQ(r.rc, c.rc) << c.what;
        // A refused file hands over no project at all, not even the devices read before the
        // defect.
        EXPECT_EQ(r.project, nullptr) << c.what;
        ASSERT_FALSE(r.errors.empty()) << c.what;
        EXPECT_NE(r.errors.front().find("line " + std::to_string(c.line)), std::string::npos)
            << c.what << ": " << r.errors.front();
    }
    // Leading zeros and blanks are no defect; an IDCode without text is none.
    std::string loose = good;
    // The lengths must match the text they replace: 10 characters for the code alone, 27 for the
    // element, which is 8 for the opening tag, 10 for the code and 9 for the closing tag.
    loose.replace(loose.find("0x1A5C0EFB"), 10, " 0x001A5C0EFB ");
    loose.replace(loose.find("<IDCode>0x2b6d1efb</IDCode>"), 27, "<IDCode></IDCode>");
    TempDir dir;
    Spit(dir / "loose.xcf", loose);
    const ReadResult r = ReadChainFile((dir / "loose.xcf").string());
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
    EXPECT_EQ(r.project->GetChain(0)->GetDevice(0)->GetDeviceID(), 0x1A5C0EFBu);
    // An IDCode without text reads as 0 and is accepted, unlike the prefix alone in the table
    // above.
    EXPECT_EQ(r.project->GetChain(0)->GetDevice(1)->GetDeviceID(), 0u);
}

// A Pos meets every other device of its own chain, however far back: a
// device without a Pos stands at 0, where any number of devices may stand
// (the writer names that place for each of them), a device may name its own
// place again, and the next chain starts with every place free. What reads
// is written and read back to the same bytes.
TEST(XcfRead, APosIsRefusedOnlyWhereAnotherDeviceOfItsChainStands)
{
    auto device = [](const std::string& pos) { return "<Device>" + pos + "<Ref>U</Ref></Device>\n"; };
    // A negative number stands for a device without a Pos element: chain({-1, 2}) writes one bare
    // device and one with Pos 2. It is never written as a negative Pos.
    auto chain = [&](const std::vector<int>& positions) {
        std::string text = "<Chain>\n";
        for (int p : positions)
            text += device(p < 0 ? "" : "<Pos>" + std::to_string(p) + "</Pos>");
        return text + "</Chain>\n";
    };
    // Positions 300 down to 1. The device appended in the first case repeats 300, which stands at
    // the very start with 299 devices between, so a check against neighbours or the highest place
    // so far would miss it.
    std::vector<int> many;
    for (int p = 300; p >= 1; --p)
        many.push_back(p);
    struct Case {
        const char* what;
        std::string chains;
        int rc;
    };
    // The rows come in pairs that differ in one point. 301 is free where 300 is taken; 0 may
    // repeat where 2 may not; a device may name its own Pos 1 twice, but one that moves from 2 to
    // 1 meets the device already there. Two chains may use the same places, while a repeat inside
    // the second is still refused.
    const Case cases[] = {
        {"many in reverse, then the first place again", chain([&] { auto v = many; v.push_back(300); return v; }()),
         XcfCodec::kErrSamePos},
        {"many in reverse, then a free place", chain([&] { auto v = many; v.push_back(301); return v; }()), 0},
        {"Pos 0 after a device without one", chain({-1, 2, 0}), 0},
        {"a device without a Pos after Pos 0", chain({0, -1, 3}), 0},
        {"Pos 2 twice beside devices at 0", chain({0, 2, -1, 2}), XcfCodec::kErrSamePos},
        {"devices without a Pos beside each other", chain({-1, -1, 1}), 0},
        {"the same places in the next chain", chain({3, 1, 2}) + chain({1, 2, 3}), 0},
        {"a repeat in the second chain", chain({3, 1, 2}) + chain({2, 1, 2}), XcfCodec::kErrSamePos},
        {"a device naming its own place twice", "<Chain>\n" + device("<Pos>1</Pos><Pos>1</Pos>") +
                                                     device("<Pos>2</Pos>") + "</Chain>\n", 0},
        {"a device moving onto another's place", "<Chain>\n" + device("<Pos>1</Pos>") +
                                                      device("<Pos>2</Pos><Pos>1</Pos>") + "</Chain>\n",
         XcfCodec::kErrSamePos},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Spit(dir / "pos.xcf", "<?xml version='1.0'?>\n<qorXCF version=\"1\">\n" + c.chains + "</qorXCF>\n");
        const ReadResult r = ReadChainFile((dir / "pos.xcf").string());
        EXPECT_EQ(r.rc, c.rc) << c.what << ": " << (r.errors.empty() ? "" : r.errors.front());
        // Refused files end here. The project is tested as well because the EXPECT above does not
        // stop the test, and a null project would be dereferenced next.
        if (c.rc != 0 || !r.project)
            continue;
        // What reads stands in position order.
        const XcfChain* first = r.project->GetChain(0);
        // Equal neighbours are allowed, since several devices may stand at 0. Starting at 1 keeps
        // i - 1 valid and skips the loop for a chain of one device.
        for (int i = 1; i < first->GetDeviceCount(); ++i)
            EXPECT_LE(first->GetDevice(i - 1)->GetPos(), first->GetDevice(i)->GetPos()) << c.what;
        ASSERT_GE(WriteChainFile(r.project.get(), (dir / "first.xcf").string()), 0) << c.what;
        const ReadResult again = ReadChainFile((dir / "first.xcf").string());
        // The writer must not produce a file that the reader refuses, which is what the devices
        // sharing place 0 put to the test.
        ASSERT_EQ(again.rc, 0) << c.what << " written: " << (again.errors.empty() ? "" : again.errors.front());
        ASSERT_GE(WriteChainFile(again.project.get(), (dir / "second.xcf").string()), 0) << c.what;
        EXPECT_EQ(Slurp(dir / "first.xcf"), Slurp(dir / "second.xcf")) << c.what;
    }
}

// Chain, Comment, ProjectOptions and USBOptions belong to the project: met
// anywhere else they are refused, never taken as a second chain or as
// options that replace the project's.
TEST(XcfRead, ProjectElementsOutsideTheProjectAreRefused)
{
    const std::string head = "<?xml version='1.0'?>\n<qorXCF version=\"1\">\n<Comment>kept</Comment>\n";
    // Ends in the middle of InstrVal, with four elements still open, and tail closes them.
    // Whatever is put between the two therefore stands inside the bypass instruction, deep in a
    // device and far from the project.
    const std::string bypass = "<Chain><Device><Name>b</Name><Bypass><InstrLen>5</InstrLen><InstrVal>11111";
    const std::string tail = "</InstrVal></Bypass></Device></Chain>\n</qorXCF>\n";
    struct Case {
        const char* what;
        std::string inner;
    };
    const Case cases[] = {
        {"a chain", "<Chain><Device><Name>x</Name></Device></Chain>"},
        {"a comment", "<Comment>replaced</Comment>"},
        {"project options", "<ProjectOptions><Process>ALL</Process></ProjectOptions>"},
        {"USB options", "<USBOptions><PortAdd>USB9</PortAdd></USBOptions>"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Spit(dir / "a.xcf", head + bypass + c.inner + tail);
        // Each inner element has content. The same elements without any are accepted, as the last
        // part of the test shows.
        const ReadResult r = ReadChainFile((dir / "a.xcf").string());
        EXPECT_EQ(r.rc, XcfCodec::kErrMisplaced) << c.what;
        EXPECT_FALSE(r.errors.empty()) << c.what;
    }
    // Empty, the same elements change nothing: one chain, the bypass kept.
    TempDir dir;
    Spit(dir / "b.xcf", head + bypass + "<Chain/><Comment/><ProjectOptions/>" + tail);
    const ReadResult r = ReadChainFile((dir / "b.xcf").string());
    ASSERT_EQ(r.rc, 0) << (r.errors.empty() ? "" : r.errors.front());
    // An empty Chain inside the bypass must not start a second chain, and the empty Comment must
    // not clear the text read before it.
    ASSERT_EQ(r.project->GetChainCount(), 1);
    EXPECT_STREQ(r.project->GetComment(), "kept");
    const XcfChainDev* device = r.project->GetChain(0)->GetDevice(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetByPass()->GetInstrLen(), 5);
}

TEST(XcfRead, ProtectAndKeyLockWordsAreCaseBlind)
{
    struct Case {
        const char* protect;
        const char* keyLock;
        bool protectOption;
        bool locked;
    };
    // The first row tries three spellings of the words that count. The second shows that the whole
    // text must match: "none" and "yes please" merely begin with the word, and the blanks in " no"
    // and "YES " are not trimmed.
    const Case cases[] = {
        {"NO", "YES", true, true},   {"No", "Yes", true, true}, {"no", "yes", true, true},
        {"none", "yes please", false, false}, {"", "", false, false}, {" no", "YES ", false, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto path = dir / "p.xcf";
        Spit(path, std::string("<?xml version='1.0'?><qorXCF><Chain><Device><Option><SECUREMode><Protect>") + c.protect
                       + "</Protect><ProtectKey>PK</ProtectKey><KeyLock>" + c.keyLock
                       + "</KeyLock></SECUREMode></Option></Device></Chain></qorXCF>");
        const ReadResult r = ReadChainFile(path.string());
        ASSERT_EQ(r.rc, 0) << c.protect;
        const SecurityOption* s = r.project->GetChain(0)->GetDevice(0)->GetDeviceOption()->GetSecurityOption();
        ASSERT_TRUE(s);
        // Protect NO turns the protect-key option on, and any other text here leaves it off.
        EXPECT_EQ(s->GetProtectKeyOption(), c.protectOption) << "[" << c.protect << "]";
        // The protect key is taken only while the protect-key option is off.
        EXPECT_STREQ(s->GetProtectKey(), c.protectOption ? "" : "PK") << "[" << c.protect << "]";
        EXPECT_EQ(s->GetSecurityLock(), c.locked) << "[" << c.keyLock << "]";
    }
}

TEST(XcfRead, NestingFarDeeperThanAChainFileIsRefused)
{
    TempDir dir;
    const auto path = dir / "deep.xcf";
    // Comment is an element the reader knows, so the refusal is owed to the depth of 1000 and not
    // to an unknown name.
    Spit(path, "<?xml version='1.0'?>\n<qorXCF version=\"1\">\n" + Nested("Comment", 1000) + "</qorXCF>");
    const ReadResult r = ReadChainFile(path.string());
    // The walker bounds the depth of what it parses; the codec bounds its
    // own recursion as well, so either refusal may come first.
    EXPECT_TRUE(r.rc == XmlWalker::kErrNotWellFormed || r.rc == XcfCodec::kErrTooDeep) << r.rc;
    EXPECT_FALSE(r.errors.empty());
    EXPECT_EQ(r.project, nullptr);
}

TEST(XcfRead, FailuresAreReportedInTheCatalogueWordsWithoutKeys)
{
    TempDir dir;
    const auto path = dir / "bad.xcf";
    // The misplaced Pos comes after the key inside the same element, so the key has already been
    // met when the failure is put into words.
    Spit(path, "<?xml version='1.0'?><qorXCF><Chain><Device><Option><SECUREMode>"
               "<SecurityKey>SECRETKEY99</SecurityKey><Pos>1</Pos></SECUREMode></Option></Device></Chain></qorXCF>");
    const ReadResult r = ReadChainFile(path.string());
    ASSERT_EQ(r.rc, -3);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_NE(r.errors.front().find("does not belong"), std::string::npos) << r.errors.front();
    EXPECT_NE(r.errors.front().find(path.string()), std::string::npos);
    // Looks through all messages, not just the first, since a later one could repeat the text of
    // the file.
    for (const std::string& e : r.errors)
        EXPECT_EQ(e.find("SECRETKEY99"), std::string::npos) << e;
}

TEST(XcfRead, MissingFileAndUnknownElements)
{
    XcfCodec codec;
    // A missing file is noticed when it is bound, before any Read.
    EXPECT_LT(codec.InitXCFFile("/nonexistent/dir/none.xcf", ProgramDir(), "READ"), 0);

    TempDir dir;
    const auto path = dir / "skip.xcf";
    // An unknown element is skipped with everything in it: the Device inside Mystery does not
    // count, although it would be valid on its own. An unknown element inside a device costs just
    // itself, so the device named "kept" remains.
    Spit(path, "<?xml version='1.0'?><qorXCF version='3'><Chain><Mystery><Device><Pos>7</Pos></Device></Mystery>"
               "<Device><Pos>1</Pos><Name>kept</Name><Oddity/></Device></Chain></qorXCF>");
    const ReadResult r = ReadChainFile(path.string());
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.project->GetChain(0)->GetDeviceCount(), 1);
    EXPECT_STREQ(r.project->GetChain(0)->GetDevice(0)->GetName(), "kept");
}

TEST(XcfRead, ACodecHoldsWhatItReadAndInitializeDropsIt)
{
    // One codec serves for the whole test, because the point is what it carries over from one call
    // to the next.
    XcfCodec codec;
    const std::string path = DataFile("legacy.xcf");
    ASSERT_EQ(codec.InitXCFFile(path.c_str(), ProgramDir(), "READ"), 0);
    ASSERT_EQ(codec.Read(), 0);
    ASSERT_TRUE(codec.GetXCF());
    // One binding allows one read. To read again, even the same path, InitXCFFile has to come
    // first.
    EXPECT_LT(codec.Read(), 0); // a second read of the same binding
    ASSERT_EQ(codec.InitXCFFile(path.c_str(), ProgramDir(), "READ"), 0);
    // Binding again already drops the earlier project, before any new Read, so a pointer taken
    // from GetXCF must not be used across InitXCFFile.
    EXPECT_EQ(codec.GetXCF(), nullptr);
}

} // namespace
