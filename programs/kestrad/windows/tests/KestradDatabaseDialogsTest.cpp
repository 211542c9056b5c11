// Kestrad's device database dialog in Qt, as the Options menu opens it: Add
// opens Kestrad's Custom Device Information dialog (compact, its lists, no
// icon of its own, BSDL items through Kestrad's reader), and OK writes
// "Custom.xdf" into the working folder and gives the database the device.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <string>

#include "devicedb/FamilyList.h"
#include "programs/kestrad/windows/KestradDatabaseDialogs.h"
#include "programs/tarkon/dialogs/selectdevice/tests/SelectDeviceTestSupport.h"
#include "programs/tarkon/dialogs/selectdevice/windows/DeviceEditorDialogs.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/QtText.h"

namespace {

using shellqt::AnswerNext;
using shellqt::TypeIn;

// The assertion returns from this helper alone. With no button of that name the test is marked
// failed, but the caller carries on, so callers check the effect of the click themselves.
void Click(QWidget& dialog, const char* name)
{
    auto* b = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Gives "?" when the dialog has no combo box of that name, so a comparison fails with a readable
// value instead of dereferencing null.
std::string Current(QWidget& dialog, const char* name)
{
    auto* combo = dialog.findChild<QComboBox*>(QString::fromLatin1(name));
    return combo ? widgets::FromQt(combo->currentText()) : "?";
}

TEST(KestradDatabaseWindow, AddThroughKestradsCustomDeviceDialogAndOkWritesTheFile)
{
    const std::string bsdl = std::string(TARKON_TESTDATA_DIR) + "/bsdl/xc9572xl_pc44.bsd";
    // Without the BSDL file the test counts as skipped, not failed.
    if (!std::filesystem::exists(bsdl))
        GTEST_SKIP() << "no third-party BSDL file " << bsdl;
    dialogstest::DatabaseShell db;
    tarkon::ShellContext& context = db.shell.context;
    context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    context.customDeviceLeaf.clear(); // as Kestrad's start-up leaves it
    dialogwindows::CDatabaseDeviceDlg dialog(context, nullptr, nullptr, kestrad::DatabaseDeviceForm());
    dialog.show();
    auto* family = dialog.findChild<QComboBox*>(QStringLiteral("family"));
    ASSERT_NE(family, nullptr);
    ASSERT_EQ(family->count(), 1);
    EXPECT_EQ(family->itemText(0), QStringLiteral("Custom"));

    // Each start value is the opposite of what is expected below, or outside it (-1 against 0, 0
    // against 1000), so a value the callback never set cannot pass.
    bool ownIcon = true, compact = false;
    int irBottom = -1, irTop = 0;
    QStringList interfaces, operations;
    // Set up before the click on Add, since the values it collects by reference are checked
    // straight after that click.
    AnswerNext<dialogwindows::CCustomDeviceDlg> editor([&](dialogwindows::CCustomDeviceDlg& d) {
        // Qt sets this attribute on a widget given an icon of its own; without it the window shows
        // an inherited one.
        ownIcon = d.testAttribute(Qt::WA_SetWindowIcon);
        compact = !d.OptionalShown();
        irBottom = d.findChild<QSpinBox*>(QStringLiteral("irLength"))->minimum();
        irTop = d.findChild<QSpinBox*>(QStringLiteral("irLength"))->maximum();
        auto* comm = d.findChild<QComboBox*>(QStringLiteral("comm"));
        for (int i = 0; i < comm->count(); ++i)
            interfaces << comm->itemText(i);
        auto* operation = d.findChild<QComboBox*>(QStringLiteral("operation"));
        for (int i = 0; i < operation->count(); ++i)
            operations << operation->itemText(i);
        // Read before the BSDL name is typed, so these are the dialog's opening choices.
        EXPECT_EQ(Current(d, "operation"), "Bypass");
        EXPECT_EQ(Current(d, "comm"), "JTAG");
        TypeIn(d, "bsdlFile", bsdl);
        Click(d, "ok");
    });
    Click(dialog, "add");
    ASSERT_TRUE(editor.seen);
    EXPECT_FALSE(ownIcon);
    EXPECT_TRUE(compact);
    EXPECT_EQ(irBottom, 0);
    EXPECT_EQ(irTop, 1000);
    EXPECT_EQ(operations, QStringList{QStringLiteral("Bypass")});
    // The list comparison covers order as well as content: JTAG must come before ZEV.
    EXPECT_EQ(interfaces, (QStringList{QStringLiteral("JTAG"), QStringLiteral("ZEV")}));
    // Back in the database dialog, the new device is already the current one. On failure the last
    // message box, if there was one, is printed as a hint.
    EXPECT_EQ(Current(dialog, "device"), "xc9572xl_pc44") << (db.Boxes().empty() ? "" : db.Boxes().back());
    EXPECT_EQ(Current(dialog, "package"), "pc44");

    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << (db.Boxes().empty() ? "" : db.Boxes().back());
    const auto written = dialogstest::ReadXdf(db.shell.folder.File("Custom.xdf"));
    ASSERT_TRUE(written);
    EXPECT_STREQ(written->GetVersion(), "7.4");
    // Besides the file, the list in memory must have the device. The family is asserted first
    // because the next line dereferences it.
    ASSERT_TRUE(context.g_pDeviceList->GetFamily("Custom"));
    EXPECT_TRUE(context.g_pDeviceList->GetFamily("Custom")->GetDeviceWithCodeName("xc9572xl_pc44"));
}

} // namespace
