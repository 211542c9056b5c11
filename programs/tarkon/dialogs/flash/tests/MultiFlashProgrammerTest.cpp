// The multiple flash programmer without its window: loading a chain
// device, the loading device's and the flash entries' choices and checks,
// and OK writing the loader into the chain device.
#include <gtest/gtest.h>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "programs/tarkon/dialogs/flash/MultiFlashProgrammer.h"
#include "programs/tarkon/dialogs/flash/tests/FlashTestSupport.h"

namespace {

using namespace dialogs;
using widgets::TreeItem;
using Strings = std::vector<std::string>;

// One object answers all three request interfaces, which is why the dialog is given it three
// times. Answers are queued before the notification that makes the dialog ask, and the questions
// are recorded so that a test can check what was offered.
struct Requests : FpgaLoaderRequests, AddressRequests, MultiFlashMenus {
    dialogstest::FlashRequests flash;
    std::deque<std::optional<DevicePick>> picks;
    std::deque<std::optional<std::string>> addresses;
    std::deque<std::optional<int>> menuChoices;
    Strings offeredLoaders;
    std::vector<std::pair<std::string, Strings>> menus;

    std::optional<std::string> ChooseFile(const FileRequest& r) override { return flash.ChooseFile(r); }
    std::optional<FlashPick> SelectFlashDevice(const DeviceList& l, const FlashPick& p) override
    {
        return flash.SelectFlashDevice(l, p);
    }
    // The selection the dialog proposed in its latest request, kept apart from the answer that the
    // test queued.
    DevicePick preset;
    std::optional<DevicePick> SelectDevice(const DeviceList& list, const DevicePick& p) override
    {
        preset = p;
        // Cleared on each request, so the list holds the families of the latest one and does not
        // grow over a loop of picks.
        offeredLoaders.clear();
        for (int i = 0; i < list.GetFamilyCount(); ++i)
            offeredLoaders.push_back(list.GetFamily(i)->GetName());
        return dialogstest::FlashRequests::Next(picks);
    }
    std::optional<std::string> SelectAddress(const SelectAddressFields&) override
    {
        return dialogstest::FlashRequests::Next(addresses);
    }
    std::optional<int> PopupMenu(const std::string& caption, const Strings& items) override
    {
        menus.emplace_back(caption, items);
        return dialogstest::FlashRequests::Next(menuChoices);
    }
};

struct MultiFlash : ::testing::Test {
    MultiFlash()
    {
        dialogstest::LoadFlashDevices(shell.context);
        // The loader families are added to the same device list that already holds the flash
        // families, so the dialog has to pick out the right ones for each selection.
        shell.context.g_pDeviceList->AddNewDeviceList(dialogstest::ReadXdf(dialogstest::DataFile("MultiFlash.xdf")).get());
        dialog.m_pChainDev = &record;
    }
    // Gives an empty string when no box was shown, so it can be streamed into a failure message at
    // any time.
    std::string LastBox() const
    {
        const Strings b = shell.ui.Texts("box");
        return b.empty() ? "" : b.back();
    }
    // Only the length matters to most callers: the content is that many x characters, and the
    // returned path is what a test queues as the user's choice.
    std::string File(const std::string& name, std::size_t bytes)
    {
        const std::string path = shell.folder.File(name);
        shelltest::WriteText(path, std::string(bytes, 'x'));
        return path;
    }
    TreeItem Find(const std::string& text) const { return tree.FindItemByText(text); }
    // Counts by the present position in the group, not by the number in the label: after a
    // deletion, Entry(1) can be the one labelled "Device 3".
    TreeItem Entry(int i) const { return tree.Children(Find(kMfFlashGroup))[static_cast<std::size_t>(i)]; }
    // The entry's child of an image, and the n-th line under it.
    TreeItem Child(TreeItem entry, int image, int line = -1) const
    {
        // Children are told apart by their image, since their texts change with each choice.
        // Without a line number the child itself is returned; with one, that line must exist, as
        // the index is not checked. No match gives 0, the value the tests also use for an item not
        // found.
        for (TreeItem c : tree.Children(entry))
            if (tree.GetItemImage(c) == image)
                return line < 0 ? c : tree.Children(c)[static_cast<std::size_t>(line)];
        return 0;
    }
    std::string Text(TreeItem item) const { return tree.GetItemText(item); }
    // OnNotify receives just a code, so the item has to be selected first for the dialog to know
    // what the code is about.
    void Notify(TreeItem item, int code)
    {
        tree.SelectItem(item);
        dialog.OnNotify(code);
    }
    // Chooses a flash device on entry i.
    void PickFlash(int i, const std::string& device, const std::string& family = "SimSPI Flash")
    {
        // The answer must be in the queue before Notify, because the dialog asks for the device
        // while it handles the notification.
        requests.flash.picks.push_back(FlashPick{family, device, "Tarkon", "SO8"});
        Notify(Entry(i), widgets::kTnSelectFlash);
    }
    void PickLoader(const std::string& family, const std::string& device, const std::string& package)
    {
        requests.picks.push_back(DevicePick{family, device, package, ""});
        // The loading device is the first child of its group. Its next siblings are the data file
        // and then the operation, an order that many tests below rely on.
        Notify(tree.GetChildItem(Find(kMfDeviceGroup)), widgets::kTnSelectDevice);
    }
    // A loader with a flash chain of the given devices (each with a file).
    void StoredChain(const Strings& names)
    {
        XcfFPGALoader* loader = record.NewFPGALoader();
        XcfChainDev* cpld = loader->NewCPLDDevice();
        cpld->SetName("tvl1");
        cpld->SetFamily("Tavrin Loader");
        cpld->SetPackage("SIM10");
        cpld->SetOperation("Bypass");
        // The devices are created in the order of the names, which becomes the order of the
        // entries. An empty list still creates the chain, just without devices.
        XcfFlashChain* chain = loader->NewFlashChain();
        for (const std::string& name : names) {
            XcfFlashDevice* d = chain->NewDevice();
            d->SetName(name.c_str());
            d->SetDeviceSize(8);
            d->SetOperation("Erase,Program,Verify");
        }
    }

    // Members are built in this order and the dialog is given the context, the tree and the
    // requests, so it has to stay last.
    shelltest::TestShell shell;
    Requests requests;
    widgets::EditTreeModel tree;
    XcfChainDev record;
    MultiFlashProgrammer dialog{shell.context, tree, requests, requests, requests};
};

TEST_F(MultiFlash, ADeviceWithoutLoaderOpensWithOneMadeFromItsOwnFields)
{
    // The fields are set on the chain device itself and no loader is created, so the loader and
    // the CPLD read below were both made by OnInitDialog.
    record.SetName("tvl1");
    record.SetFamily("Tavrin Loader");
    record.SetPackage("SIM10");
    record.SetOperation("Bypass");
    dialog.OnInitDialog();
    const XcfFPGALoader* loader = record.GetFPGALoader();
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->GetCPLDDeviceInfo(), nullptr);
    EXPECT_STREQ(loader->GetCPLDDeviceInfo()->GetName(), "tvl1");
    EXPECT_STREQ(loader->GetCPLDDeviceInfo()->GetOperation(), "Bypass");
    ASSERT_NE(loader->GetFlashChainInfo(), nullptr);
    EXPECT_EQ(loader->GetFlashChainInfo()->GetDeviceCount(), 0);
    // The new flash chain is empty, yet the tree shows one entry, the placeholder that the user
    // turns into a device.
    EXPECT_EQ(tree.GetChildCount(Find(kMfFlashGroup)), 1);
    EXPECT_EQ(Text(Entry(0)), kMfNewFlash);
    EXPECT_EQ(Text(tree.GetChildItem(Find(kMfDeviceGroup))), "tvl1");
    EXPECT_NE(Find("Package: SIM10"), 0);
    // The PON line is the device name in capitals, a hyphen and the package: tvl1 and SIM10 give
    // TVL1-SIM10.
    EXPECT_NE(Find("PON: TVL1-SIM10"), 0);
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetRootItem());
}

TEST_F(MultiFlash, AStoredChainOpensWithOneFilledEntryPerDeviceWhateverItsLength)
{
    // Two lengths show that the number of entries follows the stored chain and is not a fixed
    // count.
    for (int n : {3, 9}) {
        // Takes away the loader of the previous round, so that StoredChain starts from a device
        // without one.
        record.SetFPGALoader(nullptr);
        StoredChain(Strings(static_cast<std::size_t>(n), "simspi8"));
        record.GetFPGALoader()->SetReInitial(true);
        record.GetFPGALoader()->SetToggleProgN(true);
        // Each round has its own tree and dialog, so the three entries of the first cannot be
        // counted among the nine of the second.
        widgets::EditTreeModel t;
        MultiFlashProgrammer d(shell.context, t, requests, requests, requests);
        d.m_pChainDev = &record;
        d.OnInitDialog();
        const std::vector<TreeItem>& entries = t.Children(t.FindItemByText(kMfFlashGroup));
        ASSERT_EQ(static_cast<int>(entries.size()), n);
        EXPECT_EQ(t.GetItemText(entries.back()), "Device " + std::to_string(n) + ": simspi8");
        // With stored devices the placeholder is gone, not left behind as one more entry.
        EXPECT_EQ(t.FindItemByText(kMfNewFlash), 0);
        // The erase item shows the re-initial flag, the same pair that the OK test checks in the
        // other direction; the refresh item shows the other flag set above.
        EXPECT_TRUE(t.GetCheck(t.FindItemByText(kMfErase)));
        EXPECT_EQ(t.GetItemImage(t.FindItemByText(kMfRefresh)), widgets::kTiChecked);
    }
}

TEST_F(MultiFlash, ASingleFlashDeviceWithoutChainFillsTheEntry)
{
    XcfFPGALoader* loader = record.NewFPGALoader();
    XcfFlashDevice* flash = loader->NewFLASHDevice();
    flash->SetName("simspi2");
    // Sizes are in megabits: 2 make 0x40000 bytes, or four sectors of 64 KiB. The ending address
    // names the start of the last sector, hence 0x030000 and not 0x03FFFF.
    flash->SetDeviceSize(2);
    flash->SetAddressBase(0x10000);
    flash->SetVendor("Tarkon");
    dialog.OnInitDialog();
    ASSERT_EQ(tree.GetChildCount(Find(kMfFlashGroup)), 1);
    const TreeItem entry = Entry(0);
    EXPECT_EQ(Text(entry), "Device 1: simspi2");
    EXPECT_EQ(Text(Child(entry, widgets::kTiDescriptions, 0)), "Vendor: Tarkon");
    EXPECT_EQ(Text(Child(entry, widgets::kTiDescriptions, 3)), "Device Size: 2 MBits");
    EXPECT_EQ(Text(Child(entry, widgets::kTiDeviceOptions, 0)), "Starting Address: 0x010000");
    // No end stored: the last sector of 256 KiB.
    EXPECT_EQ(Text(Child(entry, widgets::kTiDeviceOptions, 1)), "Ending Address: 0x030000");
    // The flash record was given no operation, so the entry shows the default one.
    EXPECT_EQ(Text(Child(entry, widgets::kTiFlashOperation)), "Erase,Program,Verify");
}

TEST_F(MultiFlash, TheLoadingDeviceIsChosenAmongTavrinLoadersWithItsFamilysDefaultOperation)
{
    dialog.OnInitDialog();
    struct Case {
        const char *family, *device, *package, *operation;
    };
    const Case cases[] = {
        {"Tavrin Loader", "tvl1", "SIM10", "Bypass"},
        {"Tavrin CPLD", "tvc1", "PK1", "SRAM Program Only"}, // a flash operation first
        {"Tavrin Bare", "tvb1", "PK1", "Erase,Program,Verify"}, // no operations
    };
    // Fetched once for all the cases: a pick rewrites the text of this item and its lines in
    // place, so the handle stays good.
    const TreeItem device = tree.GetChildItem(Find(kMfDeviceGroup));
    for (const Case& c : cases) {
        PickLoader(c.family, c.device, c.package);
        // The offer stays the same on every pick, whichever loader family was chosen before, and
        // the flash families loaded by the fixture are not in it.
        EXPECT_EQ(requests.offeredLoaders, (Strings{"Tavrin Loader", "Tavrin CPLD", "Tavrin Bare"}));
        EXPECT_EQ(Text(device), c.device);
        // Two steps along the siblings, past the data file, lead to the operation.
        EXPECT_EQ(Text(tree.GetNextSiblingItem(tree.GetNextSiblingItem(device))), c.operation);
        EXPECT_EQ(Text(tree.Children(device)[0]), std::string("Package: ") + c.package);
    }
    EXPECT_TRUE(shell.ui.Texts("box").empty()) << LastBox();
}

// The loading device's operations menu offers its family's bypass and
// programming operations but those of the other access modes; a family
// without operations offers the flash programmers' instead.
TEST_F(MultiFlash, TheLoadingDevicesOperationsMenuOffersItsFamilysPlainOperations)
{
    dialog.OnInitDialog();
    struct Case {
        const char *family, *device, *package;
        Strings offered;
        // Counted from 0 within the offered list: 1 in the first case means "Program".
        int choice; // the offered item chosen
        const char* taken;
    };
    const Case cases[] = {
        {"Tavrin Loader", "tvl1", "SIM10", {"Bypass", "Program", "Erase,Program,Verify"}, 1, "Program"},
        {"Tavrin Bare", "tvb1", "PK1", {"SPI Flash Bypass"}, 0, "SPI Flash Bypass"},
    };
    const TreeItem device = tree.GetChildItem(Find(kMfDeviceGroup));
    const TreeItem operation = tree.GetNextSiblingItem(tree.GetNextSiblingItem(device));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // The pick sets the default operation first, "Bypass" for tvl1 and "Erase,Program,Verify"
        // for tvb1, so in both cases the text taken from the menu differs from what was there.
        PickLoader(c.family, c.device, c.package);
        // Drops the menus of earlier rounds, so the size of 1 below counts this notification
        // alone.
        requests.menus.clear();
        requests.menuChoices.push_back(c.choice);
        Notify(operation, widgets::kTnDeviceOperation);
        ASSERT_EQ(requests.menus.size(), 1u);
        EXPECT_EQ(requests.menus[0].first, "Operations Selection");
        EXPECT_EQ(requests.menus[0].second, c.offered);
        EXPECT_EQ(Text(operation), c.taken);
    }
}

TEST_F(MultiFlash, ALoaderOfAFamilyNotOfferedPresetsNothingInTheSelection)
{
    // Gives the CPLD a family that is offered; the next two lines then replace it with one that is
    // not in the list.
    StoredChain({});
    record.GetFPGALoader()->GetCPLDDeviceInfo()->SetFamily("Other Loader");
    record.GetFPGALoader()->GetCPLDDeviceInfo()->SetName("ol1");
    dialog.OnInitDialog();
    // The preset is taken from what the tree held before the answer. The first request sees the
    // foreign loader and proposes nothing; its answer is stored in the tree, so the second request
    // proposes tvl1.
    PickLoader("Tavrin Loader", "tvl1", "SIM10");
    EXPECT_EQ(requests.preset.family, "");
    EXPECT_EQ(requests.preset.device, "");
    PickLoader("Tavrin Loader", "tvl1", "SIM10");
    EXPECT_EQ(requests.preset.family, "Tavrin Loader");
    EXPECT_EQ(requests.preset.device, "tvl1");
}

TEST_F(MultiFlash, AChosenCpldTakesTheJdfFileFoundLastAndNeverAStaleOne)
{
    dialog.OnInitDialog();
    // The same file name in two folders: both match the chosen device, and the copy under b is the
    // one expected to win.
    shelltest::WriteText(shell.folder.File("DataBase/a/tvc1.jdf"), "jdf");
    shelltest::WriteText(shell.folder.File("DataBase/b/tvc1.jdf"), "jdf");
    PickLoader("Tavrin CPLD", "tvc1", "PK1");
    const TreeItem file = tree.GetNextSiblingItem(tree.GetChildItem(Find(kMfDeviceGroup)));
    // Only the last ten characters are compared, the length of "b/tvc1.jdf", because the folder in
    // front depends on the test run.
    EXPECT_EQ(Text(file).substr(Text(file).size() - 10), "b/tvc1.jdf");
    // An FPGA whose INI file is nowhere leaves the item empty.
    PickLoader("Tavrin Loader", "tvl1", "SIM10");
    // The item is back to its bare label, so the path found for tvc1 does not stay attached to
    // tvl1.
    EXPECT_EQ(Text(file), kMfDataFile);
}

TEST_F(MultiFlash, TheLoadingEntryStoresWhatItsOperationNeeds)
{
    dialog.OnInitDialog();
    const TreeItem device = tree.GetChildItem(Find(kMfDeviceGroup));
    const TreeItem file = tree.GetNextSiblingItem(device);
    const TreeItem operation = tree.GetNextSiblingItem(file);
    // A refusal has three visible parts: the result -1, a message box, and the selection moved to
    // the item that the user has to correct.
    EXPECT_EQ(dialog.ApplyFPGADevice(true), -1);
    EXPECT_EQ(LastBox(), "Please Select FPGA or CPLD Device.\r\n");
    EXPECT_EQ(tree.GetSelectedItem(), device);

    PickLoader("Tavrin Loader", "tvl1", "SIM10");
    // The pick left the operation at "Bypass", which needs no data file, so the entry is accepted
    // while the file item is still empty.
    ASSERT_EQ(dialog.ApplyFPGADevice(true), 0) << LastBox();
    // Entries are checked from the text of their tree items, so writing the text is enough to
    // stand in for a menu choice.
    tree.SetItemText(operation, "Erase,Program,Verify");
    EXPECT_EQ(dialog.ApplyFPGADevice(true), -1);
    EXPECT_EQ(LastBox(), "Please Enter Device Data File.\r\n");
    EXPECT_EQ(tree.GetSelectedItem(), file);
    // The data file is still missing at this point, yet the message is about the package: the
    // package is checked first.
    tree.SetItemText(tree.Children(device)[0], "Package: BG9");
    EXPECT_EQ(dialog.ApplyFPGADevice(true), -1);
    EXPECT_EQ(LastBox(), "Device Package is not valid.\r\n");
}

TEST_F(MultiFlash, BackWithNoDeviceChosenEndsWithoutAMessage)
{
    dialog.OnInitDialog();
    // The same empty device item makes ApplyFPGADevice(true) show a box, but Back must let the
    // user leave without one. The loader made at opening stays on the chain device.
    dialog.OnBack();
    EXPECT_TRUE(shell.ui.Texts("box").empty());
    EXPECT_NE(record.GetFPGALoader(), nullptr);
}

TEST_F(MultiFlash, ChoosingAFlashDeviceFillsItsLinesAndItsWholeRange)
{
    dialog.OnInitDialog();
    PickFlash(0, "simspi8");
    // The loader families of the second list are absent here, as the flash families are absent
    // from the loader selection.
    EXPECT_EQ(requests.flash.offeredFamilies,
              (Strings{"Test SPI Flash", "SimSPI Flash", "SimSPI Protected Flash", "Bare SPI Flash"}));
    const TreeItem entry = Entry(0);
    EXPECT_EQ(Text(entry), "Device 1: simspi8");
    EXPECT_EQ(Text(Child(entry, widgets::kTiDescriptions, 1)), "Package: SO8");
    EXPECT_EQ(Text(Child(entry, widgets::kTiDescriptions, 2)), "PON: SIMSPI8-SO8");
    EXPECT_EQ(Text(Child(entry, widgets::kTiDescriptions, 3)), "Device Size: 8 MBits");
    EXPECT_EQ(Text(Child(entry, widgets::kTiDeviceOptions, 0)), "Starting Address: 0x000000");
    // 8 megabits are 0x100000 bytes; taking off one sector of 0x10000 gives 0x0F0000, the start of
    // the last sector.
    EXPECT_EQ(Text(Child(entry, widgets::kTiDeviceOptions, 1)), "Ending Address: 0x0F0000");
    EXPECT_EQ(Text(Child(entry, widgets::kTiFlashOperation)), "Erase,Program,Verify");
    EXPECT_EQ(dialog.m_nSectorSize, 65536u);
}

TEST_F(MultiFlash, AFlashWithoutAddressListSpansTheDeviceInSixtyFourKiBSteps)
{
    dialog.OnInitDialog();
    struct Case {
        const char *family, *device, *end;
    };
    // In steps of 0x10000, an end of 0x070000 is the eighth step and 0x000000 the first. The order
    // of the cases matters: the bare family comes last, and the operation checks after the loop
    // look at the entry it leaves.
    const Case cases[] = {{"Test SPI Flash", "f4m", "Ending Address: 0x070000"},
                          {"Bare SPI Flash", "bf1", "Ending Address: 0x000000"}};
    for (const Case& c : cases) {
        PickFlash(0, c.device, c.family);
        EXPECT_EQ(Text(Child(Entry(0), widgets::kTiDeviceOptions, 1)), c.end);
        EXPECT_EQ(dialog.m_nSectorSize, 65536u);
    }
    // A family without operations: the loader family's, in the menu too.
    EXPECT_EQ(Text(Child(Entry(0), widgets::kTiFlashOperation)), "SPI Flash Erase,Program,Verify");
    // Index 2 is the third item of the menu, which must then appear as the entry's operation.
    requests.menuChoices.push_back(2);
    Notify(Child(Entry(0), widgets::kTiFlashOperation), widgets::kTnFlashOperation);
    ASSERT_EQ(requests.menus.size(), 1u);
    EXPECT_EQ(requests.menus[0].first, "Operations Selection");
    EXPECT_EQ(requests.menus[0].second.front(), "SPI Flash Erase,Program,Verify");
    EXPECT_EQ(Text(Child(Entry(0), widgets::kTiFlashOperation)), "SPI Flash Verify Only");
}

TEST_F(MultiFlash, ADataFileSetsTheEndOfItsLastSectorFromTheChosenStart)
{
    dialog.OnInitDialog();
    PickFlash(0, "simspi8");
    const TreeItem entry = Entry(0);
    // 100000 bytes do not fit in one sector of 65536, so from address 0 the data ends in the
    // second sector, which starts at 0x010000.
    requests.flash.files.push_back(File("image.bit", 100000));
    Notify(Child(entry, widgets::kTiFlashFile), widgets::kTnBrowseFlashFile);
    EXPECT_EQ(Text(Child(entry, widgets::kTiFlashFile, 0)), "File Size: 100000 Bytes");
    EXPECT_EQ(Text(Child(entry, widgets::kTiDeviceOptions, 1)), "Ending Address: 0x010000");
    // From 0x010000 the last byte lies at 65536 + 99999 = 165535, or 0x2869F, which is in the
    // sector starting at 0x020000. A new start thus moves the end as well.
    requests.addresses.push_back("0x010000");
    Notify(Child(entry, widgets::kTiDeviceOptions, 0), widgets::kTnStartAddress);
    EXPECT_EQ(Text(Child(entry, widgets::kTiDeviceOptions, 0)), "Starting Address: 0x010000");
    EXPECT_EQ(Text(Child(entry, widgets::kTiDeviceOptions, 1)), "Ending Address: 0x020000");
    // Past the last sector: refused, the start back at 0.
    requests.addresses.push_back("0x0F0000");
    Notify(Child(entry, widgets::kTiDeviceOptions, 0), widgets::kTnStartAddress);
    EXPECT_EQ(LastBox(), "Data processing size 100000 Bytes is bigger than selected device's memory size 0 Bytes.");
    EXPECT_EQ(Text(Child(entry, widgets::kTiDeviceOptions, 0)), "Starting Address: 0x000000");
    // An end that leaves too little room goes back to the last address.
    requests.addresses.push_back("0x000000");
    Notify(Child(entry, widgets::kTiDeviceOptions, 1), widgets::kTnEndAddress);
    // With start and end both at 0 the range is a single sector, 65536 bytes, because the ending
    // address includes the whole sector it names.
    EXPECT_EQ(LastBox(), "Data processing size 100000 Bytes is bigger than selected device's memory size 65536 Bytes.");
    EXPECT_EQ(Text(Child(entry, widgets::kTiDeviceOptions, 1)), "Ending Address: 0x0F0000");
}

TEST_F(MultiFlash, AHexImageStartingAtASectorSelectsThatStart)
{
    dialog.OnInitDialog();
    PickFlash(0, "simspi8");
    const std::string mcs = shell.folder.File("image.mcs");
    // 16 bytes at 0x010000 (an extended linear address record first).
    shelltest::WriteText(mcs, ":020000040001F9\r\n:10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n");
    // The first record sets the upper address half to 0001 and the data record has offset 0, so
    // the image begins at 0x010000, exactly on a sector.
    requests.flash.files.push_back(mcs);
    Notify(Child(Entry(0), widgets::kTiFlashFile), widgets::kTnBrowseFlashFile);
    // The size counts the 16 decoded data bytes, not the length of the text file. They fit in one
    // sector, so start and end are the same address.
    EXPECT_EQ(Text(Child(Entry(0), widgets::kTiFlashFile, 0)), "File Size: 16 Bytes");
    EXPECT_EQ(Text(Child(Entry(0), widgets::kTiDeviceOptions, 0)), "Starting Address: 0x010000");
    EXPECT_EQ(Text(Child(Entry(0), widgets::kTiDeviceOptions, 1)), "Ending Address: 0x010000");
}

TEST_F(MultiFlash, StoringAFlashEntryRefusesWhatItCannotProgram)
{
    dialog.OnInitDialog();
    const TreeItem entry = Entry(0);
    // Works on the untouched placeholder entry, which has no device to store.
    EXPECT_EQ(dialog.ApplyFlashDevice(entry, true), -1);
    EXPECT_EQ(LastBox(), "Please Select Flash Device.\r\n");
    EXPECT_EQ(tree.GetSelectedItem(), entry);

    PickFlash(0, "simspi8");
    const TreeItem start = Child(entry, widgets::kTiDeviceOptions, 0);
    const TreeItem end = Child(entry, widgets::kTiDeviceOptions, 1);
    const TreeItem file = Child(entry, widgets::kTiFlashFile);
    // A missing data file has its own result, -100, where the other refusals in this test give -1,
    // so a caller can tell the two apart.
    EXPECT_EQ(dialog.ApplyFlashDevice(entry, true), -100);
    EXPECT_EQ(LastBox(), "Please Enter Bitstream Data File.");
    EXPECT_EQ(tree.GetSelectedItem(), file);
    // The file is still missing, but the address message comes up instead of the -100: the range
    // is checked before the file.
    tree.SetItemText(start, "Starting Address: 0x010000");
    tree.SetItemText(end, "Ending Address: 0x000000");
    EXPECT_EQ(dialog.ApplyFlashDevice(entry, true), -1);
    EXPECT_EQ(LastBox(), "Ending Address cannot be smaller Staring Address.\r\n");
    EXPECT_EQ(tree.GetSelectedItem(), end);
    // Now the end equals the start and no longer fails as smaller, so the separate check for an
    // end of zero is reached.
    tree.SetItemText(start, "Starting Address: 0x000000");
    EXPECT_EQ(dialog.ApplyFlashDevice(entry, true), -1);
    EXPECT_EQ(LastBox(), "Ending Address cannot be zero.\r\n");

    // Data past the device, counted in 64 bits.
    tree.SetItemText(end, "Ending Address: 0x0F0000");
    tree.SetItemText(file, File("big.bit", 16));
    // The size is taken from this line, not from the 16 bytes on disk. 5000000000 is above the
    // 32-bit limit of 4294967295; cut to 32 bits it would be reported as 705032704.
    tree.SetItemText(Child(entry, widgets::kTiFlashFile, 0), "File Size: 5000000000 Bytes");
    EXPECT_EQ(dialog.ApplyFlashDevice(entry, true), -1);
    EXPECT_EQ(LastBox(),
              "Data processing size 5000000000 Bytes is bigger than selected device's memory size 1048576 Bytes.");
}

TEST_F(MultiFlash, EntriesThatNeedNoDataStoreASizeOfZero)
{
    dialog.OnInitDialog();
    PickFlash(0, "simspi8");
    const TreeItem entry = Entry(0);
    for (const char* op : {"Blank Check", "Erase All"}) {
        // Set again in each round as a leftover size. No data file is chosen, yet the entry is
        // accepted, and m_nDataSize must become 0 instead of 4096.
        tree.SetItemText(Child(entry, widgets::kTiFlashFile, 0), "File Size: 4096 Bytes");
        tree.SetItemText(Child(entry, widgets::kTiFlashOperation), op);
        EXPECT_EQ(dialog.ApplyFlashDevice(entry, true), 0) << LastBox();
        EXPECT_EQ(dialog.m_nDataSize, 0u) << op;
    }
}

TEST_F(MultiFlash, AReadBackFileThatExistsIsOverwrittenOnlyWhenTheUserSaysSo)
{
    dialog.OnInitDialog();
    PickFlash(0, "simspi8");
    const TreeItem entry = Entry(0);
    tree.SetItemText(Child(entry, widgets::kTiFlashOperation), "Read and Save");
    // Reading back needs a file name to write to, so an empty file item is refused here too, with
    // a message of its own.
    EXPECT_EQ(dialog.ApplyFlashDevice(entry, true), -1);
    EXPECT_EQ(LastBox(), "Please Enter ReadBack File.");
    const std::string back = File("back.bit", 3);
    tree.SetItemText(Child(entry, widgets::kTiFlashFile), back);
    // One answer of 0 is queued, and it declines the overwrite in the first call. The second call
    // finds no queued answer and goes through.
    shell.ui.answers.push_back(0);
    // Counted before the call, because declining must end quietly: the question is recorded under
    // "yesno", and no further box may follow it.
    const std::size_t boxes = shell.ui.Texts("box").size();
    EXPECT_EQ(dialog.ApplyFlashDevice(entry, true), -1);
    EXPECT_EQ(shell.ui.Texts("box").size(), boxes);
    EXPECT_EQ(shell.ui.Texts("yesno").back(), back + "\r\nThis file already exists.\r\nOverwrite existing file?");
    EXPECT_EQ(dialog.ApplyFlashDevice(entry, true), 0);
    EXPECT_EQ(shelltest::ReadText(back), "xxx"); // the probe leaves the file alone
}

TEST_F(MultiFlash, OkStoresTheEntriesInTreeOrderAndRewritesTheChainDevice)
{
    dialog.OnInitDialog();
    PickLoader("Tavrin Loader", "tvl1", "SIM10");
    const TreeItem group = Find(kMfFlashGroup);
    // One placeholder is there from the start, so two additions make three entries. The group is
    // selected again each time, since the add code acts on the selected item.
    for (int i = 0; i < 2; ++i) {
        tree.SelectItem(group);
        dialog.OnNotify(widgets::kTnAddFlash);
    }
    ASSERT_EQ(tree.GetChildCount(group), 3);
    const char* names[] = {"simspi8", "simspi2", "simspi8"};
    for (int i = 0; i < 3; ++i) {
        PickFlash(i, names[i]);
        // The sizes 1000, 1001 and 1002 differ so that the first and third entries, both simspi8,
        // can be told apart after storing.
        requests.flash.files.push_back(File("f" + std::to_string(i) + ".bit", 1000 + i));
        Notify(Child(Entry(i), widgets::kTiFlashFile), widgets::kTnBrowseFlashFile);
    }
    // The second goes; the third keeps its label.
    tree.SelectItem(Entry(1));
    tree.OnKeyDown(widgets::EditTreeModel::Key::Delete);
    EXPECT_EQ(Text(Entry(1)), "Device 3: simspi8");
    // A click on the erase item alone, which must set the re-initial flag and leave the PROGN one
    // false.
    tree.OnLButtonDown(Find(kMfErase));

    ASSERT_TRUE(dialog.OnOK()) << LastBox();
    const XcfFPGALoader* loader = record.GetFPGALoader();
    const XcfFlashChain* chain = loader->GetFlashChainInfo();
    ASSERT_EQ(chain->GetDeviceCount(), 2);
    EXPECT_EQ(chain->GetDevice(0)->GetDevicePos(), 1u);
    // Positions are counted anew from 1 in tree order: the entry still labelled "Device 3" is
    // stored second, and its size of 1002 proves that it is the third one made.
    EXPECT_EQ(chain->GetDevice(1)->GetDevicePos(), 2u);
    EXPECT_EQ(chain->GetDevice(1)->GetDataSize(), 1002u);
    EXPECT_EQ(chain->GetDevice(0)->GetDeviceID(), 0x4014u);
    EXPECT_TRUE(loader->IsReInitial());
    EXPECT_FALSE(loader->IsToggleProgN());
    EXPECT_STREQ(record.GetName(), "FPGA Loader");
    // The chain device takes its operation from the loading device, not from a flash entry.
    EXPECT_STREQ(record.GetOperation(), "Bypass");
    EXPECT_STREQ(record.GetDeviceOption()->GetAccessMode(), "FPGA Loader Programming");
    Strings names2;
    for (int i = 0; i < record.GetNameListCount(); ++i)
        names2.push_back(record.GetListName(i));
    // The lines use the new positions as well, so they read 1 and 2 although the tree shows 1 and
    // 3.
    EXPECT_EQ(names2, (Strings{"CPLD/FPGA Device: tvl1", "Flash Device 1: simspi8", "Flash Device 2: simspi8"}));
}

TEST_F(MultiFlash, OkWithARefusedEntryWritesNeitherChainNorPseudoDevice)
{
    dialog.OnInitDialog();
    // The loading device is valid, so it is the flash placeholder, never filled, that makes OK
    // fail.
    PickLoader("Tavrin Loader", "tvl1", "SIM10");
    // A successful OK would change the name to "FPGA Loader", so a name that stays shows that the
    // rewrite did not happen.
    record.SetName("kept");
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(LastBox(), "Please Select Flash Device.\r\n");
    EXPECT_STREQ(record.GetName(), "kept");
    // The chain itself exists since the dialog opened; what must not happen is that a device is
    // added to it.
    EXPECT_EQ(record.GetFPGALoader()->GetFlashChainInfo()->GetDeviceCount(), 0);
}

TEST(MultiFlashValues, AnItemsValueFollowsItsFirstColonAndPlaceholdersAreEmpty)
{
    struct Case {
        const char *text, *value;
    };
    // The value starts after the first colon and is trimmed, so even a path loses its drive:
    // "C:\data\a.bit" gives "\data\a.bit". Text without a colon is returned whole, as with tvl1,
    // except for the placeholder "New Device...", which counts as empty.
    const Case cases[] = {{"Starting Address: 0x010000", "0x010000"}, {"Device 2: simspi8", "simspi8"},
                          {"New Device...", ""},                      {"Data File:", ""},
                          {"Package:", ""},                           {"  tvl1 ", "tvl1"},
                          {"C:\\data\\a.bit", "\\data\\a.bit"}};
    for (const Case& c : cases)
        EXPECT_EQ(MultiFlashProgrammer::GetItemValue(c.text), c.value) << c.text;
}

} // namespace
