/*
 * Pins down what survives when a chain device, flash device, flash chain or FPGA loader is copied:
 * which fields carry over, which fall back to defaults, which parts are duplicated and which are
 * shared. The copy tests fill a source through its setters, build a second object from a pointer
 * to it and compare the getters. Differing pointers prove that a part was duplicated, equal
 * pointers that it is shared. Where sharing matters, the source is destroyed before the copy is
 * read, so the copy must hold its own claim on the data. The remaining tests cover setters that
 * replace, append to or clear such parts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "chain/XcfChainDev.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "fusedata/SvpData.h"

namespace {

TEST(DeviceCopy, UnsetTextsBecomeEmptyExceptTheAlgorithmFiles)
{
    XcfChainDev source;
    // A new device reports null for unset texts while its copy reports empty strings, so a copy is
    // not an exact image of its source and a null check gives different answers on the two.
    EXPECT_EQ(source.GetName(), nullptr);
    EXPECT_EQ(source.GetFile(), nullptr);

    XcfChainDev copy(&source);
    EXPECT_STREQ(copy.GetName(), "");
    EXPECT_STREQ(copy.GetFile(), "");
    EXPECT_STREQ(copy.GetOperation(), "");
    EXPECT_STREQ(copy.GetComm(), "");
    // The two algorithm file names stay null through the copy, so a caller must still check them
    // before using them as C strings.
    EXPECT_EQ(copy.GetSVPFile(), nullptr);
    EXPECT_EQ(copy.GetTurboSVPFile(), nullptr);
}

TEST(DeviceCopy, CopiesIdentityFilesBypassOptionsPinsAndActions)
{
    XcfChainDev source;
    source.SetPos(3);
    source.SetName("XC2C64A");
    source.SetFamily("CoolFam");
    source.SetDeviceID(0x06e58093);
    source.SetDeviceIDMask(0x0fffffff);
    source.SetDeviceIDInst(0x01);
    source.SetFile("a.jed");
    source.SetSVPFile("a.svp");
    source.SetTimeOutCounter(7);
    source.SetConditionalErase(true);
    source.GetByPass()->SetInstrLen(8);
    // SetInstr writes into the buffer it is given, turning X into 1, so this has to be a writable
    // array and not a string literal.
    char instr[] = "1X1";
    source.GetByPass()->SetInstr(instr);
    source.AddPin("TDI", static_cast<eSignal>(9));
    source.AddPin("PROG", LOW);
    XcfDevOption* opt = source.GetDeviceOption();
    opt->SetIOState("HIGHZ");
    opt->SetIOVectorFile("v1.txt");
    opt->SetReinitialize(1);
    opt->SetTCKFrequency(2.5f);
    opt->NewSecurityOption()->SetSecurityKey("ABCD");
    opt->NewUSFOption()->SetEndEBR(9);
    XcfAction* action = source.NewActionList()->NewAction();
    action->SetActionName("program");
    // Sizes the procedure list. This has to come before the two calls below, because procedure
    // setters reject an index outside the list.
    action->Initialize(2);
    action->SetProcedureName(0, "erase");
    action->SetProcOption(0, 0x83);
    source.GetActionList()->SetSelectedAction(0);

    XcfChainDev copy(&source);
    EXPECT_EQ(copy.GetPos(), 3);
    EXPECT_STREQ(copy.GetName(), "XC2C64A");
    EXPECT_STREQ(copy.GetFamily(), "CoolFam");
    EXPECT_EQ(copy.GetDeviceID(), 0x06e58093u);
    EXPECT_EQ(copy.GetDeviceIDMask(), 0x0fffffffu);
    EXPECT_EQ(copy.GetDeviceIDInst(), 0x01u);
    EXPECT_STREQ(copy.GetFile(), "a.jed");
    EXPECT_STREQ(copy.GetSVPFile(), "a.svp");
    EXPECT_EQ(copy.GetTimeOutCounter(), 7);
    EXPECT_TRUE(copy.GetConditionalErase());
    EXPECT_EQ(copy.GetByPass()->GetInstrLen(), 8);
    // The source already held the converted text: "1X1" became "111" when it was set, and the copy
    // takes that result.
    EXPECT_STREQ(copy.GetByPass()->GetInstr(), "111");
    ASSERT_EQ(copy.GetPinCount(), 2);
    EXPECT_STREQ(copy.GetPinName(1), "PROG");
    EXPECT_EQ(copy.GetPinState(0), 9);
    EXPECT_EQ(copy.GetPinState(1), LOW);
    // Index 2 is past the two pins and yields 9, the same number that pin 0 really holds. The
    // state alone therefore cannot tell a missing pin from one stored with 9; compare the index
    // with GetPinCount first.
    EXPECT_EQ(copy.GetPinState(2), 9);
    const XcfDevOption* copyOpt = copy.GetDeviceOption();
    EXPECT_STREQ(copyOpt->GetIOState(0), "HIGHZ");
    EXPECT_STREQ(copyOpt->GetIOVectorFile(0), "v1.txt");
    EXPECT_EQ(copyOpt->IsReinitialize(), 1);
    EXPECT_FLOAT_EQ(copyOpt->GetTCKFrequency(), 2.5f);
    ASSERT_TRUE(copyOpt->GetSecurityOption());
    // Sub-options are duplicated, so changing the security key on one device leaves the other
    // alone.
    EXPECT_NE(copyOpt->GetSecurityOption(), opt->GetSecurityOption());
    EXPECT_STREQ(copyOpt->GetSecurityOption()->GetSecurityKey(), "ABCD");
    EXPECT_EQ(copyOpt->GetUSFOption()->GetEndEBR(), 9);
    ASSERT_TRUE(copy.GetActionList());
    EXPECT_NE(copy.GetActionList(), source.GetActionList());
    EXPECT_STREQ(copy.GetActionList()->GetSelectedActionName(), "program");
    EXPECT_EQ(copy.GetActionList()->GetAction(0)->GetProcOption(0), 0x83);
    // Procedure 1 was given no option, and the copy keeps it at the unset value 0xFF instead of
    // turning it into 0.
    EXPECT_EQ(copy.GetActionList()->GetAction(0)->GetProcOption(1), 0xFF);
}

// Copies hold the source's texts themselves, not copies of them; each side
// still changes and outlives the other on its own.
TEST(DeviceCopy, TextsAreSharedYetEachSideSetsAndOutlivesTheOther)
{
    // Held by pointer so that the source can be destroyed halfway through the test while its
    // copies live on.
    auto source = std::make_unique<XcfChainDev>();
    source->SetFile("/a/rather/long/path/to/the/device/data/u3.jed");
    source->SetSVPFile("u3.svp");
    source->GetDeviceOption()->SetUSERCODE("0000ABCD");
    source->GetDeviceOption()->SetIOLVDS("pairs");
    XcfChainDev copy(source.get());
    // Compares addresses, not characters: both devices must return the very same buffer.
    EXPECT_EQ(copy.GetFile(), source->GetFile()) << "one text serves both";
    EXPECT_EQ(copy.GetDeviceOption()->GetUSERCODE(), source->GetDeviceOption()->GetUSERCODE());

    // A setter has to give its own side a new text and must not write into the shared buffer, or
    // the other side would change too. Here the source moves to other.jed while the copy keeps the
    // long path, and the copy's own.svp leaves u3.svp in the source.
    source->SetFile("other.jed");
    copy.SetSVPFile("own.svp");
    EXPECT_STREQ(copy.GetFile(), "/a/rather/long/path/to/the/device/data/u3.jed");
    EXPECT_STREQ(source->GetSVPFile(), "u3.svp");
    // A copy of a copy. It takes the path that came from the source and the own.svp set on the
    // middle device, and both must stay valid once the source is gone.
    XcfChainDev second(&copy);
    source.reset();
    EXPECT_STREQ(copy.GetFile(), "/a/rather/long/path/to/the/device/data/u3.jed");
    EXPECT_STREQ(second.GetSVPFile(), "own.svp");
    EXPECT_STREQ(second.GetDeviceOption()->GetUSERCODE(), "0000ABCD");
    EXPECT_STREQ(second.GetDeviceOption()->GetIOLVDS(), "pairs");
    // A text set from the element's own characters stays whole.
    second.SetFile(second.GetFile());
    EXPECT_STREQ(second.GetFile(), "/a/rather/long/path/to/the/device/data/u3.jed");
}

TEST(DeviceCopy, AdaptiveStatusKeepsTheByPinFlagAndNegatesItForByBit)
{
    struct Case {
        int choose; // 0 none (a default device), 1 by pin, 2 by bit
        bool pin, bit;
    };
    // The copy derives its by-bit flag as the opposite of the by-pin flag. Row 0 sets neither
    // flag, yet by-pin is false and so the copy reports by-bit as true. Row 1 sets by-pin, which
    // gives by-bit false.
    const Case cases[] = {{0, false, true}, {1, true, false}, {2, false, true}};
    for (const Case& c : cases) {
        XcfChainDev source;
        if (c.choose == 1)
            source.SetAdaptProgStatusPin(true);
        if (c.choose == 2)
            source.SetAdaptProgStatusBit(true);
        XcfChainDev copy(&source);
        EXPECT_EQ(copy.GetAdaptProgStatusPin(), c.pin) << c.choose;
        EXPECT_EQ(copy.GetAdaptProgStatusBit(), c.bit) << c.choose;
    }
}

TEST(DeviceCopy, NameListIsCopiedOnlyWithAlternatives)
{
    XcfChainDev one;
    one.SetNameList("A");
    // A single name counts as no alternatives, so the copy's list stays empty.
    EXPECT_EQ(XcfChainDev(&one).GetNameListCount(), 0);

    XcfChainDev two;
    two.SetNameList("A");
    two.AddNameList("B");
    two.AddNameList("");
    XcfChainDev copy(&two);
    // The count is the highest usable index, not the number of entries: "A", "B" and the empty
    // text give 2. Loops over the alternatives run from 1 up to and including the count.
    ASSERT_EQ(copy.GetNameListCount(), 2);
    EXPECT_STREQ(copy.GetListName(1), "B");
    EXPECT_STREQ(copy.GetListName(2), "");

    two.SetNameList(""); // no change
    EXPECT_EQ(two.GetNameListCount(), 2);
    // Null clears the list, unlike the empty text above. Reading a name afterwards gives an empty
    // string and not null.
    two.SetNameList(nullptr);
    EXPECT_EQ(two.GetNameListCount(), 0);
    EXPECT_STREQ(two.GetListName(0), "");
}

TEST(DeviceCopy, ProgrammingDataAreKeptAsCopiesButNotCopiedWithTheDevice)
{
    XcfChainDev device;
    SvpData data;
    data.SetFilename("a.jed");
    // The device stores its own duplicate and returns a pointer to that, so the local object stays
    // the caller's and later changes should go through the returned pointer.
    SvpData* kept = device.SetSvpDataStream(&data);
    ASSERT_TRUE(kept);
    EXPECT_NE(kept, &data);
    EXPECT_STREQ(kept->GetFilename(), "a.jed");
    device.SetIniSvpDataStream(&data);

    XcfChainDev copy(&device);
    // Both streams were set on the source, yet the copy starts with neither. Code that copies a
    // device has to supply the programming data again.
    EXPECT_EQ(copy.GetSvpDataStream(), nullptr);
    EXPECT_EQ(copy.GetIniSvpDataStream(), nullptr);

    // Null drops the kept data, and the null result here reports the cleared state, not a failure.
    EXPECT_EQ(device.SetSvpDataStream(nullptr), nullptr);
    EXPECT_EQ(device.GetSvpDataStream(), nullptr);
}

TEST(DeviceCopy, BoundaryScanOptionsAreSharedAndOutliveTheSource)
{
    auto source = std::make_unique<XcfChainDev>();
    BSCANOption* shared = source->GetDeviceOption()->NewBSCANOption();
    shared->SetFailedVector(5);
    XcfChainDev copy(source.get());
    source.reset();
    // The same address as in the source shows that boundary scan options are shared, unlike the
    // security option, which is duplicated. A change made through one device is therefore seen by
    // the other.
    ASSERT_EQ(copy.GetDeviceOption()->GetBSCANOption(0), shared);
    EXPECT_EQ(shared->GetFailedVector(), 5); // still alive through the copy
}

TEST(FlashDevice, OwnAccessorsAndBaseAccessorsReachDifferentFields)
{
    XcfFlashDevice flash;
    // The accessors are not virtual: the flash class hides the base ones and has separate storage.
    // The static type of the pointer decides which field is reached, so passing a flash device as
    // XcfChainDev* and calling GetName gives the base name.
    XcfChainDev* asBase = &flash;
    flash.SetName("FlashName");
    flash.SetVendor("FlashVendor");
    flash.SetPON("FlashPON");
    asBase->SetName("BaseName");
    asBase->SetVendor("BaseVendor");
    asBase->SetPON("BasePON");

    EXPECT_STREQ(flash.GetName(), "FlashName");
    EXPECT_STREQ(flash.GetVendor(), "FlashVendor");
    EXPECT_STREQ(flash.GetPON(), "FlashPON");
    EXPECT_STREQ(asBase->GetName(), "BaseName");
    EXPECT_STREQ(asBase->GetVendor(), "BaseVendor");
    EXPECT_STREQ(asBase->GetPON(), "BasePON");

    flash.SetName(nullptr); // the flash setters ignore null
    EXPECT_STREQ(flash.GetName(), "FlashName");
}

TEST(FlashDevice, CopyKeepsFlashFieldsAndTheBaseFieldsFlashProgrammingUses)
{
    XcfFlashDevice source;
    XcfChainDev* base = &source;
    source.SetName("M25P16");
    source.SetAddressBase(0x100);
    source.SetEndAddress(0x1fffff);
    source.SetDataSize(1000);
    source.SetDeviceSize(2097152);
    source.SetWEConnect(true);
    source.SetSecure(true);
    // File, operation and device ID live in the base part and are carried over by the flash copy.
    base->SetFile("image.mcs");
    base->SetOperation("Program");
    base->SetDeviceID(0x20);
    // These three base fields are filled with non-default values so that the checks below can show
    // that the copy leaves them out.
    base->SetName("ignored");
    base->SetFamily("ignored");
    base->SetDeviceIDMask(0x0f);

    XcfFlashDevice copy(&source);
    const XcfChainDev* copyBase = &copy;
    EXPECT_STREQ(copy.GetName(), "M25P16");
    // An unset flash text stays null in the copy, whereas copying an XcfChainDev turns most unset
    // texts into empty strings.
    EXPECT_EQ(copy.GetVendor(), nullptr);
    EXPECT_EQ(copy.GetAddressBase(), 0x100u);
    EXPECT_EQ(copy.GetEndAddress(), 0x1fffffu);
    EXPECT_EQ(copy.GetDataSize(), 1000u);
    EXPECT_EQ(copy.GetDeviceSize(), 2097152u);
    EXPECT_TRUE(copy.IsWEConnect());
    EXPECT_TRUE(copy.IsSecure());
    EXPECT_STREQ(copyBase->GetFile(), "image.mcs");
    EXPECT_STREQ(copyBase->GetOperation(), "Program");
    EXPECT_EQ(copyBase->GetDeviceID(), 0x20u);
    // The base name, family and ID mask come back as defaults: null, null and a mask with all 32
    // bits set.
    EXPECT_EQ(copyBase->GetName(), nullptr);
    EXPECT_EQ(copyBase->GetFamily(), nullptr);
    EXPECT_EQ(copyBase->GetDeviceIDMask(), 0xFFFFFFFFu);
}

TEST(FlashChain, SetLastDeviceAppendsAndSetDeviceReplaces)
{
    XcfFlashChain chain;
    chain.NewDevice()->SetName("a");
    chain.NewDevice()->SetName("b");
    XcfFlashDevice source;
    source.SetName("c");
    // The source is copied into the chain, which grows from two devices to three, and the returned
    // pointer is the chain's own element.
    XcfFlashDevice* last = chain.SetLastDevice(&source);
    ASSERT_EQ(chain.GetDeviceCount(), 3);
    EXPECT_EQ(chain.GetLastDevice(), last);

    // Fetched before the replacement, because afterwards index 0 leads to the new device.
    XcfFlashDevice* old = chain.GetDevice(0);
    XcfFlashDevice* placed = chain.SetDevice(0, &source);
    ASSERT_TRUE(placed);
    EXPECT_STREQ(chain.GetDevice(0)->GetName(), "c");
    EXPECT_STREQ(old->GetName(), "a"); // kept alive by the chain
    // Index 3 equals the device count and so is already outside; SetDevice does not append to a
    // chain that has devices.
    EXPECT_EQ(chain.SetDevice(3, &source), nullptr);
    EXPECT_EQ(chain.GetDeviceCount(), 3);

    XcfFlashChain empty;
    EXPECT_TRUE(empty.SetDevice(0, &source));
    XcfFlashChain empty2;
    // A null result does not mean that nothing happened. On an empty chain index 2 fails, yet the
    // chain ends up with one device, while the failed call on the three-device chain above left
    // its count alone.
    EXPECT_EQ(empty2.SetDevice(2, &source), nullptr);
    EXPECT_EQ(empty2.GetDeviceCount(), 1);

    // Without a source nothing is added or replaced.
    EXPECT_EQ(chain.SetLastDevice(nullptr), nullptr);
    EXPECT_EQ(chain.SetDevice(0, nullptr), nullptr);
    EXPECT_EQ(chain.GetDeviceCount(), 3);
    EXPECT_STREQ(chain.GetDevice(0)->GetName(), "c");
}

TEST(FPGALoader, CopyHoldsCopiesOfEveryPart)
{
    XcfFPGALoader loader;
    loader.SetTurboMode(true);
    loader.NewCPLDDevice()->SetName("cpld");
    loader.NewFLASHDevice()->SetName("flash");
    XcfFPGADevice* fpga = loader.NewFPGADevice();
    fpga->SetLocalFPGAChain(2, "dev", "dev.bit");
    loader.NewFlashChain()->NewDevice()->SetName("f1");

    XcfFPGALoader copy(&loader);
    EXPECT_TRUE(copy.IsTurboMode());
    EXPECT_FALSE(copy.IsReInitial());
    // Stops the test if a part is missing, since the checks below dereference all four.
    ASSERT_TRUE(copy.GetCPLDDeviceInfo() && copy.GetFlashDeviceInfo() && copy.GetFPGADeviceInfo()
                && copy.GetFlashChainInfo());
    EXPECT_NE(copy.GetCPLDDeviceInfo(), loader.GetCPLDDeviceInfo());
    EXPECT_STREQ(copy.GetCPLDDeviceInfo()->GetName(), "cpld");
    EXPECT_STREQ(copy.GetFlashDeviceInfo()->GetName(), "flash");
    ASSERT_EQ(copy.GetFPGADeviceInfo()->Get_LocalFPGAChain().size(), 1u);
    EXPECT_EQ(copy.GetFPGADeviceInfo()->Get_LocalFPGAChain()[0].GetFile(), "dev.bit");
    EXPECT_STREQ(copy.GetFlashChainInfo()->GetDevice(0)->GetName(), "f1");

    XcfFPGALoader bare;
    bare.SetToggleProgN(true);
    // Parts the source lacks stay null in the copy instead of being created empty, while plain
    // flags still carry over.
    XcfFPGALoader bareCopy(&bare);
    EXPECT_FALSE(bareCopy.GetCPLDDeviceInfo() || bareCopy.GetFlashDeviceInfo()
                 || bareCopy.GetFPGADeviceInfo() || bareCopy.GetFlashChainInfo());
    EXPECT_TRUE(bareCopy.IsToggleProgN());
}

TEST(FPGALoader, DeviceCopiesItsLoaderAndALoaderPartCanBeSetFromItself)
{
    XcfChainDev device;
    device.NewFPGALoader()->NewFLASHDevice()->SetName("flash");
    XcfChainDev copy(&device);
    ASSERT_TRUE(copy.GetFPGALoader());
    EXPECT_NE(copy.GetFPGALoader(), device.GetFPGALoader());
    EXPECT_STREQ(copy.GetFPGALoader()->GetFlashDeviceInfo()->GetName(), "flash");

    XcfFPGALoader* loader = device.GetFPGALoader();
    // Argument and held part are the same object here. The setter must finish reading it before
    // releasing the old part, or it would copy from a destroyed device. The same holds for
    // SetFPGALoader below.
    loader->SetFlashDeviceInfo(loader->GetFlashDeviceInfo());
    EXPECT_STREQ(loader->GetFlashDeviceInfo()->GetName(), "flash");
    device.SetFPGALoader(device.GetFPGALoader());
    EXPECT_STREQ(device.GetFPGALoader()->GetFlashDeviceInfo()->GetName(), "flash");
    device.SetFPGALoader(nullptr);
    EXPECT_EQ(device.GetFPGALoader(), nullptr);
}

TEST(FPGADevice, LocalChainSetters)
{
    XcfFPGADevice fpga;
    // A null file name is stored as an empty string, so GetFile can be compared directly.
    fpga.SetLocalFPGAChain(1, "a", nullptr);
    fpga.SetLocalFPGAChain(std::vector<CLocalFPGAChain>{}); // keeps the list
    ASSERT_EQ(fpga.Get_LocalFPGAChain().size(), 1u);
    EXPECT_EQ(fpga.Get_LocalFPGAChain()[0].GetFile(), "");
    CLocalFPGAChain entry(4, "b", "b.bit");
    // The pointer overload appends a copy of the entry, taking the list from one to two.
    fpga.SetLocalFPGAChain(&entry);
    EXPECT_EQ(fpga.Get_LocalFPGAChain().size(), 2u);
    // The cast selects the pointer overload. Null clears the list here, while an empty vector was
    // ignored above.
    fpga.SetLocalFPGAChain(static_cast<const CLocalFPGAChain*>(nullptr));
    EXPECT_TRUE(fpga.Get_LocalFPGAChain().empty());
    fpga.SetLocalFPGAChain(std::vector<CLocalFPGAChain>{entry, entry});
    EXPECT_EQ(fpga.Get_LocalFPGAChain().size(), 2u);
}

} // namespace
