// The multiple flash programmer by mouse and keys: the loading device and
// two flashes set up in the tree, an address chosen in the Selecting
// Address dialog, an operation from the popup menu, OK, a refusal, Cancel
// and Back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"
#include "programs/tarkon/dialogs/flash/windows/MultiFlashProgrammerDialog.h"
#include "programs/tarkon/dialogs/flash/windows/SelectAddressDialog.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/EditTreeCtrl.h"

namespace {

using widgets::TreeItem;

// Gives null when opening or reading fails, which a negative rc marks. Read is skipped after a
// failed open, but the file is closed on either path. The result is a new DeviceList built from
// the codec's, as the codec is a local that ends with this function.
std::unique_ptr<DeviceList> ReadDatabase(const std::string& path)
{
    XdfCodec codec;
    int rc = codec.InitXDFFile(path.c_str(), TARKON_SOURCE_DIR "/data", "READ");
    if (rc >= 0)
        rc = codec.Read();
    codec.CloseFile();
    return rc >= 0 && codec.GetDeviceList() ? std::make_unique<DeviceList>(codec.GetDeviceList()) : nullptr;
}

// The device and file choices by script; the address dialog is the real one.
struct Requests : dialogs::FpgaLoaderRequests {
    // Each request takes the answer at the front of its queue, so a test must push answers before
    // the click that asks for them. An empty queue answers nullopt, as a cancelled dialog would.
    std::deque<dialogs::DevicePick> loaders;
    std::deque<dialogs::FlashPick> flashes;
    std::deque<std::string> files;
    std::optional<std::string> ChooseFile(const dialogs::FileRequest&) override
    {
        if (files.empty())
            return std::nullopt;
        std::string f = files.front();
        files.pop_front();
        return f;
    }
    std::optional<dialogs::DevicePick> SelectDevice(const DeviceList&, const dialogs::DevicePick&) override
    {
        if (loaders.empty())
            return std::nullopt;
        dialogs::DevicePick p = loaders.front();
        loaders.pop_front();
        return p;
    }
    std::optional<dialogs::FlashPick> SelectFlashDevice(const DeviceList&, const dialogs::FlashPick&) override
    {
        if (flashes.empty())
            return std::nullopt;
        dialogs::FlashPick p = flashes.front();
        flashes.pop_front();
        return p;
    }
};

// Drives a real dialog over record with scripted device and file answers. A test calls Open()
// first, since the item helpers work through the tree pointer that it sets.
struct MultiFlashDialog : ::testing::Test {
    MultiFlashDialog()
    {
        shell.context.g_pDeviceList = ReadDatabase(TARKON_SOURCE_DIR "/data/DataBase/Tarkon_Flash.xdf");
        // The temporary list lives only until the end of this statement, so AddNewDeviceList has
        // to take what it needs during the call.
        shell.context.g_pDeviceList->AddNewDeviceList(ReadDatabase(DIALOGS_TEST_DATA "/MultiFlash.xdf").get());
        addresses = dialogwindows::MakeWindowAddressRequests(shell.context, nullptr);
    }
    std::unique_ptr<CMultiFlashProgrammerDlg> Open()
    {
        auto d = std::make_unique<CMultiFlashProgrammerDlg>(shell.context, requests, *addresses, &record);
        d->resize(900, 700);
        d->show();
        // The clicks are aimed at label positions, so the window must be on screen before a test
        // goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        // Points into the returned dialog and is valid only while the test keeps that dialog
        // alive.
        tree = d->Tree();
        return d;
    }
    TreeItem Find(const std::string& text) const { return tree->Model().FindItemByText(text); }
    // Counts from 0 while the tree's captions count from 1: Entry(1) is the item shown as "Device
    // 2". The entry must exist, as the index is not checked.
    TreeItem Entry(int i) const { return tree->Model().Children(Find(dialogs::kMfFlashGroup))[static_cast<std::size_t>(i)]; }
    TreeItem Child(TreeItem parent, int image, int line = -1) const
    {
        for (TreeItem c : tree->Model().Children(parent))
            if (tree->Model().GetItemImage(c) == image)
                return line < 0 ? c : tree->Model().Children(c)[static_cast<std::size_t>(line)];
        return 0;
    }
    QPoint At(TreeItem item) const
    {
        // Scrolling comes first, because it can move the label whose rectangle is read next.
        tree->scrollToItem(tree->ItemOf(item));
        const QRect label = tree->LabelRect(item);
        return QPoint(label.left() + 4, label.center().y());
    }
    void Click(TreeItem item) { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, At(item)); }
    void DoubleClick(TreeItem item) { QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, At(item)); }
    void RightClick(TreeItem item) { QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, At(item)); }
    // Chooses the entry that many Down keys reach in the next popup menu.
    template <typename Menu>
    void ChooseInMenu(Menu menuOf, int downs)
    {
        // The menu holds up the click that opens it, so the keys must be scheduled beforehand and
        // are sent from the menu's own event loop. Both values are captured by copy, as this
        // function has returned by then.
        QTimer::singleShot(0, [menuOf, downs] {
            (void)QTest::qWaitFor([&] { return menuOf() && menuOf()->isVisible(); }, 2000);
            QMenu* menu = menuOf();
            if (!menu)
                return;
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    }
    std::string File(const std::string& name, std::size_t bytes)
    {
        const std::string path = shell.folder.File(name);
        shelltest::WriteText(path, std::string(bytes, 'x'));
        return path;
    }

    // Declared first and so destroyed last: addresses keeps a reference to this shell's context.
    shelltest::TestShell shell;
    Requests requests;
    std::unique_ptr<dialogs::AddressRequests> addresses;
    XcfChainDev record;
    widgets::CEditTreeCtrl* tree = nullptr;
};

TEST_F(MultiFlashDialog, TwoFlashesSetUpInTheTreeAreWrittenIntoTheChainDeviceByOk)
{
    std::unique_ptr<CMultiFlashProgrammerDlg> d = Open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("The multiple Flash Programmer"));
    // Queued before the double-click, which asks for the loading device at once.
    requests.loaders.push_back({"Tavrin Loader", "tvl1", "SIM10", ""});
    DoubleClick(tree->Model().GetChildItem(Find(dialogs::kMfDeviceGroup)));
    EXPECT_NE(Find("PON: TVL1-SIM10"), 0);

    // A second entry from the group's menu.
    const TreeItem group = Find(dialogs::kMfFlashGroup);
    ChooseInMenu([this] { return tree->OpenMenu(); }, 1);
    RightClick(group);
    ASSERT_EQ(tree->Model().GetChildCount(group), 2);

    const char* names[] = {"simspi8", "simspi2"};
    // The first step picks the flash with Return and the second picks its file with a
    // double-click, so both ways of starting an item are covered.
    for (int i = 0; i < 2; ++i) {
        requests.flashes.push_back({"SimSPI Flash", names[i], "Tarkon", "SO8"});
        Click(Entry(i));
        QTest::keyClick(tree, Qt::Key_Return);
        requests.files.push_back(File("image" + std::to_string(i) + ".bit", 70000));
        DoubleClick(Child(Entry(i), widgets::kTiFlashFile));
    }
    EXPECT_EQ(tree->ItemOf(Entry(1))->text(0), QStringLiteral("Device 2: simspi2"));
    // The image of 70000 bytes is 0x11170 long, just over one sector of 0x10000. Starting at 0 its
    // last byte is 0x1116F, which lies in the sector that begins at 0x010000.
    EXPECT_EQ(tree->Model().GetItemText(Child(Entry(0), widgets::kTiDeviceOptions, 1)), "Ending Address: 0x010000");

    // The second flash starts at its second sector, chosen by keys.
    shellqt::AnswerNext<CSelectAddressDlg> address([](CSelectAddressDlg& a) {
        // Runs while the right-click below is still waiting for the dialog. Down moves from the
        // preselected first address to the next one, and Return goes to the dialog itself to press
        // OK.
        auto* combo = a.findChild<QComboBox*>("address");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(&a, Qt::Key_Return);
    });
    RightClick(Child(Entry(1), widgets::kTiDeviceOptions, 0));
    EXPECT_TRUE(address.seen);
    EXPECT_EQ(tree->Model().GetItemText(Child(Entry(1), widgets::kTiDeviceOptions, 0)), "Starting Address: 0x010000");
    // The end moves along with the start: 0x010000 plus 70000 bytes puts the last byte at 0x2116F,
    // in the sector that begins at 0x020000.
    EXPECT_EQ(tree->Model().GetItemText(Child(Entry(1), widgets::kTiDeviceOptions, 1)), "Ending Address: 0x020000");

    QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The streamed front() is evaluated only when the expectation fails, which means there is a
    // box to show.
    EXPECT_TRUE(shell.ui.Texts("box").empty()) << shell.ui.Texts("box").front();
    const XcfFlashChain* chain = record.GetFPGALoader()->GetFlashChainInfo();
    ASSERT_EQ(chain->GetDeviceCount(), 2);
    // GetDevice counts from 0, so 1 is the second flash.
    EXPECT_STREQ(chain->GetDevice(1)->GetName(), "simspi2");
    EXPECT_EQ(chain->GetDevice(1)->GetAddressBase(), 0x10000u);
    EXPECT_EQ(chain->GetDevice(1)->GetDataSize(), 70000u);
    EXPECT_STREQ(record.GetDeviceOption()->GetAccessMode(), "FPGA Loader Programming");
    EXPECT_STREQ(record.GetListName(2), "Flash Device 2: simspi2");
}

TEST_F(MultiFlashDialog, AnOperationIsChosenFromTheFlatPopup)
{
    std::unique_ptr<CMultiFlashProgrammerDlg> d = Open();
    requests.flashes.push_back({"SimSPI Flash", "simspi8", "Tarkon", "SO8"});
    DoubleClick(Entry(0));
    const TreeItem op = Child(Entry(0), widgets::kTiFlashOperation);
    QStringList offered;
    // Capturing by reference works because the right-click returns only after the menu has closed,
    // while these locals are still alive.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([&] { return d->OpenMenu() && d->OpenMenu()->isVisible(); }, 2000);
        QMenu* menu = d->OpenMenu();
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            offered << a->text();
        // The caption is never chosen: the first Down goes to the first operation.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    RightClick(op);
    // Stops the test before the indexing below if the menu never opened and offered stayed empty.
    ASSERT_GE(offered.size(), 3);
    EXPECT_EQ(offered[0], QStringLiteral("Operations Selection"));
    // Index 1 is the separator, so the operations start at 2. The second Down reaches the second
    // operation, whose id 2 comes back from PopupMenu as index 1, "Program,Verify".
    EXPECT_EQ(offered[2], QStringLiteral("Erase,Program,Verify"));
    EXPECT_EQ(tree->Model().GetItemText(op), "Program,Verify");
}

TEST_F(MultiFlashDialog, OkRefusesAnIncompleteSetUpAndCancelLeavesTheChainDeviceAsItWas)
{
    // A marker to recognise the record by after both the refused OK and Cancel.
    record.SetName("kept");
    std::unique_ptr<CMultiFlashProgrammerDlg> d = Open();
    QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(shell.ui.Texts("box"), std::vector<std::string>{"Please Select FPGA or CPLD Device.\r\n"});
    // The refusal also moves the selection to the item that still has to be filled in.
    EXPECT_EQ(tree->currentItem(), tree->ItemOf(tree->Model().GetChildItem(Find(dialogs::kMfDeviceGroup))));
    // Escape in the tree does not close the dialog; Cancel does.
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    QTest::mouseClick(d->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_STREQ(record.GetName(), "kept");
}

TEST_F(MultiFlashDialog, BackEndsWithTheWizardsBackAndTheLoadingDeviceStored)
{
    // No flash is chosen in this test: Back ends the dialog with a set-up that is only half done,
    // and still keeps the loading device.
    std::unique_ptr<CMultiFlashProgrammerDlg> d = Open();
    requests.loaders.push_back({"Tavrin Loader", "tvl1", "SIM10", ""});
    DoubleClick(tree->Model().GetChildItem(Find(dialogs::kMfDeviceGroup)));
    QTest::mouseClick(d->findChild<QPushButton*>("back"), Qt::LeftButton);
    EXPECT_EQ(d->result(), dialogs::kSheetBack);
    // An ASSERT, because the next line reads through this pointer.
    ASSERT_NE(record.GetFPGALoader()->GetCPLDDeviceInfo(), nullptr);
    EXPECT_STREQ(record.GetFPGALoader()->GetCPLDDeviceInfo()->GetName(), "tvl1");
}

} // namespace
