// The FPGA loader's option sheet without its window: the pages' records,
// OK in page order with the rewrite of the chain device, and Back.
#include <gtest/gtest.h>

#include <deque>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderSheet.h"
#include "programs/tarkon/dialogs/flash/tests/FlashTestSupport.h"

namespace {

using namespace dialogs;
using Strings = std::vector<std::string>;

// Pages that answer each save from a script (0 when none is left) and
// record what the sheet showed.
struct ScriptedPages : FpgaLoaderPages {
    // Next takes one answer from the front of a queue for each save, so a test fills just the
    // queues whose result matters to it. Anything other than 0 counts as a failed save.
    std::deque<int> cpld, config, flash;
    std::vector<int> shown;
    std::vector<bool> interactive;
    bool closed = false;
    void ShowPage(int index) override { shown.push_back(index); }
    int SaveCpld(bool i) override { return Next(cpld, i); }
    int SaveConfig(bool i) override { return Next(config, i); }
    int SaveFlash(bool i) override { return Next(flash, i); }
    void ClosePages() override { closed = true; }
    // The flag is logged before the queue is looked at, so interactive gets one entry per save, in
    // call order across the three pages, whether or not an answer was scripted.
    int Next(std::deque<int>& q, bool i)
    {
        interactive.push_back(i);
        if (q.empty())
            return 0;
        const int r = q.front();
        q.pop_front();
        return r;
    }
};

struct Sheet : ::testing::Test {
    // Builds a complete loader inside the chain device, which the tests then prepare, edit and
    // store. The access mode set here is one that OK is expected to clear.
    Sheet()
    {
        dialogstest::LoadFlashDevices(shell.context);
        device.SetName("FPGA Loader");
        device.GetDeviceOption()->SetAccessMode("SPI Flash Programming");
        XcfFPGALoader* loader = device.NewFPGALoader();
        XcfChainDev* cpld = loader->NewCPLDDevice();
        cpld->SetName("sl10");
        cpld->SetFamily("SimLoader");
        cpld->SetBSDLFilename("loader.bsd");
        cpld->GetByPass()->SetInstrLen(8);
        // Eight ones match the instruction length of 8 set just before. The bits sit in a local
        // std::string because its data() gives a writable char pointer.
        std::string ones = "11111111";
        cpld->GetByPass()->SetInstr(ones.data());
        XcfFPGADevice* fpga = loader->NewFPGADevice();
        fpga->SetFile("image.mcs");
        XcfFlashDevice* flash = loader->NewFLASHDevice();
        flash->SetName("simspi8");
        flash->SetFamilyName("SimSPI Flash");
        // The count comes back twice: Prepare hands it on as flashDeviceCount, and OK writes the
        // flash line two times.
        flash->SetNumberFlash(2);
        flash->SetWEConnect(true);
        flash->SetOperation("SPI Flash Erase,Program,Verify");
    }
    // The chain device must be set before Prepare, which reads the loader from it. State, records
    // and pages belong to the fixture, so a test can change a record after this call and OnOK or
    // OnBack will see the change.
    std::unique_ptr<FpgaLoaderSheet> Prepared()
    {
        auto s = std::make_unique<FpgaLoaderSheet>(shell.context, state, records, pages);
        s->m_pChainDev = &device;
        s->Prepare();
        return s;
    }
    static Strings Names(const XcfChainDev& d)
    {
        Strings names;
        for (int i = 0; i < d.GetNameListCount(); ++i)
            names.push_back(d.GetListName(i));
        return names;
    }

    shelltest::TestShell shell;
    XcfChainDev device;
    FpgaLoaderState state;
    FpgaLoaderRecords records;
    ScriptedPages pages;
};

TEST_F(Sheet, PrepareHandsTheLoadersRecordsAndValuesToThePages)
{
    auto s = Prepared();
    // An assertion that stops the test, because the lines below dereference these pointers.
    ASSERT_TRUE(records.cpld && records.fpga && records.flash);
    EXPECT_STREQ(records.cpld->GetName(), "sl10");
    EXPECT_EQ(state.cpldFamily, "SimLoader");
    EXPECT_EQ(state.flashFamily, "SimSPI Flash");
    EXPECT_EQ(state.configDataFile, "image.mcs");
    EXPECT_EQ(state.flashDeviceCount, 2);
    EXPECT_TRUE(records.weConnect);
    // The fixture never sets the busy connection, so this shows the value of a flash record left
    // alone, next to the one set to true.
    EXPECT_FALSE(records.busyConnect);
}

TEST_F(Sheet, ADeviceWithoutLoaderGetsOneWhoseCpldIsTheDevice)
{
    // Nothing creates a loader here, so the one found after Prepare was made by the sheet, with
    // its CPLD filled from the name, family and file of the device.
    XcfChainDev plain;
    plain.SetName("sl10");
    plain.SetFamily("SimLoader");
    plain.SetFile("loader.jed");
    FpgaLoaderSheet s(shell.context, state, records, pages);
    s.m_pChainDev = &plain;
    s.Prepare();
    ASSERT_NE(plain.GetFPGALoader(), nullptr);
    ASSERT_TRUE(records.cpld && records.fpga && records.flash);
    EXPECT_STREQ(records.cpld->GetName(), "sl10");
    EXPECT_STREQ(records.cpld->GetFile(), "loader.jed");
    // No flash was described at all, and the count still starts at 1, not 0.
    EXPECT_EQ(state.flashDeviceCount, 1);
}

TEST_F(Sheet, OkRewritesTheDeviceAsTheLoaderWithOneLinePerFlashAndTarget)
{
    auto s = Prepared();
    // The index decides the text of a target's line: -99 gives the bare name, while 2 adds "(JTAG
    // Chain Index: 2)".
    records.fpga->SetLocalFPGAChain(
        std::vector<CLocalFPGAChain>{CLocalFPGAChain(-99, "PR2-S2", "a.bit"), CLocalFPGAChain(2, "PR2-S1", "b.bit")});
    // Changed after Prepare, so the true read from the stored flash device below can only have
    // come through OnOK.
    records.busyConnect = true;
    ASSERT_TRUE(s->OnOK());
    // Four pages are shown but only three saves are logged: page 0 has no save, and pages 1, 2 and
    // 3 go with the CPLD, configuration and flash saves.
    EXPECT_EQ(pages.shown, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(pages.interactive, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(pages.closed);
    EXPECT_EQ(Names(device), (Strings{"CPLD/FPGA Device: sl10", "Flash Device: simspi8", "Flash Device: simspi8",
                                      "Target FPGA Device: PR2-S2",
                                      "Target FPGA Device: PR2-S1  (JTAG Chain Index: 2)"}));
    EXPECT_STREQ(device.GetName(), "FPGA Loader");
    EXPECT_STREQ(device.GetFamily(), "FPGA Loader");
    EXPECT_STREQ(device.GetPackage(), "All");
    EXPECT_STREQ(device.GetBSDLFile(), "loader.bsd");
    EXPECT_EQ(device.GetByPass()->GetInstrLen(), 8);
    EXPECT_STREQ(device.GetOperation(), "SPI Flash Erase,Program,Verify");
    EXPECT_STREQ(device.GetFile(), "image.mcs");
    // Any access mode but the two SPI2 ones goes.
    EXPECT_STREQ(device.GetDeviceOption()->GetAccessMode(), "");
    const XcfFlashDevice* flash = device.GetFPGALoader()->GetFlashDeviceInfo();
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->IsBUSYConnect());
    // The two equal flash devices are stored as one flash record with a count, not as a flash
    // chain.
    EXPECT_EQ(device.GetFPGALoader()->GetFlashChainInfo(), nullptr);
}

TEST_F(Sheet, TheSpi2AccessModeSurvivesOk)
{
    // Replaces the fixture's mode before the sheet is prepared; the two tests differ in this
    // string alone, and this one must come through OK unchanged.
    device.GetDeviceOption()->SetAccessMode("SPI2 Flash Programming");
    auto s = Prepared();
    ASSERT_TRUE(s->OnOK());
    EXPECT_STREQ(device.GetDeviceOption()->GetAccessMode(), "SPI2 Flash Programming");
}

TEST_F(Sheet, AFailingPageKeepsTheSheetOpenWhereTheUserMustLook)
{
    struct Case {
        const char* name;
        int cpld, config, flash;
        std::vector<int> shown;
    };
    // The first save that fails ends the run, so a CPLD answer of -1 leaves pages 2 and 3 unshown.
    // The flash save has two kinds of failure: -1 stays on page 3, while -100 sends the user back
    // to page 2, which gives 0, 1, 2, 3, 2.
    const Case cases[] = {
        {"cpld", -1, 0, 0, {0, 1}},
        {"config", 0, -100, 0, {0, 1, 2}},
        {"flash data", 0, 0, -100, {0, 1, 2, 3, 2}},
        {"flash", 0, 0, -1, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // The pages are assigned over, not replaced by another object, so shown and closed start
        // fresh for the sheet built in this round.
        pages = ScriptedPages{};
        pages.cpld = {c.cpld};
        pages.config = {c.config};
        pages.flash = {c.flash};
        auto s = Prepared();
        EXPECT_FALSE(s->OnOK()) << c.name;
        EXPECT_EQ(pages.shown, c.shown) << c.name;
        EXPECT_FALSE(pages.closed) << c.name;
        EXPECT_STREQ(device.GetName(), "FPGA Loader") << c.name;
        // A successful OK fills this list, so an empty one shows that the failed OK wrote nothing.
        // The device is shared by all rounds, and a line written by one would still be there in
        // the next.
        EXPECT_EQ(device.GetNameListCount(), 0) << c.name;
    }
}

TEST_F(Sheet, BackKeepsTheCpldRecordEvenWhenItsPageIsInvalid)
{
    auto s = Prepared();
    // Edited in the record after Prepare, as a page would do, so the name has to travel from the
    // record to the loader on the way out.
    records.cpld->SetName("typed");
    pages.cpld = {-1};
    s->OnBack();
    EXPECT_EQ(pages.shown, (std::vector<int>{0, 1}));
    // Back saves the CPLD page alone and not interactively, and its -1 neither stops the close nor
    // discards the record.
    EXPECT_EQ(pages.interactive, (std::vector<bool>{false}));
    EXPECT_STREQ(device.GetFPGALoader()->GetCPLDDeviceInfo()->GetName(), "typed");
    EXPECT_TRUE(pages.closed);
}

} // namespace
