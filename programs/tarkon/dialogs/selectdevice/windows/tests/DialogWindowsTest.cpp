/*
 * Drives the device selection, device editor, flash option and key file dialogs through their real
 * widgets. Small helpers find a child by its object name, send it clicks or single key presses and
 * read back what it shows; the tests then check the dialog result, the model and the written
 * files. The shared fixture owns the shell with its context, database, folder and recorded
 * messages, so a test changes the context first and builds its dialog afterwards. Where a click
 * opens a second dialog or a message box, the handler that answers it is set up before that click.
 * Message texts are read from the fixture's records or, for real message boxes, from the object
 * that answered them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <string>

#include "base/FileDoor.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/dialogs/selectdevice/tests/SelectDeviceTestSupport.h"
#include "programs/tarkon/dialogs/selectdevice/windows/DatabaseDeviceDialog.h"
#include "programs/tarkon/dialogs/selectdevice/windows/DeviceEditorDialogs.h"
#include "programs/tarkon/dialogs/selectdevice/windows/OptionDialogs.h"
#include "programs/tarkon/dialogs/selectdevice/windows/SelectDeviceDialog.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/EditListBox.h"
#include "widgets/QtText.h"
#include "widgets/tests/InUseWindows.h"

namespace {

using namespace dialogwindows;
using shellqt::AnswerNext;

// Looks through all descendants for one with this object name and type; asking for QWidget accepts
// a widget of whatever class. A miss only records a failure and returns null, so a caller that
// goes on has to cope with null.
template <typename W>
W* Child(QWidget& dialog, const char* name)
{
    W* w = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Takes QAbstractButton so that the same call serves push buttons, check boxes and radio buttons.
// A missing button has already failed the test inside Child, and the condition only avoids
// clicking on null.
void Click(QWidget& dialog, const char* name)
{
    if (auto* b = Child<QAbstractButton>(dialog, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces the whole text of a field as a user would, one key at a time, so completion and the
// lists that follow a field react after each letter. An empty text leaves the field empty, because
// the old text is deleted first.
void Type(QWidget& dialog, const char* name, const QString& text)
{
    // The keys have to reach the line edit inside a combo box or spin box. A combo box that can't
    // be edited has no such line edit, which ends in the failure below.
    QWidget* w = Child<QWidget>(dialog, name);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        w = combo->lineEdit();
    else if (qobject_cast<QSpinBox*>(w))
        w = w->findChild<QLineEdit*>();
    auto* edit = qobject_cast<QLineEdit*>(w);
    // A fatal failure returns from this helper only; the calling test runs on with the field
    // untouched.
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Reads what the user sees, not the stored value: a spin box gives its shown text, which can be
// empty where its value can't. Other widget types give an empty string.
std::string Text(QWidget& dialog, const char* name)
{
    QWidget* w = Child<QWidget>(dialog, name);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return widgets::FromQt(combo->currentText());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return widgets::FromQt(edit->text());
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return widgets::FromQt(spin->text());
    return {};
}

// GoogleTest builds a new fixture object for each test, so db and the shell inside it start afresh
// and recorded boxes or queued answers don't carry over to the next test.
class DialogWindows : public ::testing::Test {
protected:
    // Hands out a reference, so tests replace the device list or the folders in place and a dialog
    // built afterwards works on the change.
    tarkon::ShellContext& context() { return db.shell.context; }
    dialogstest::DatabaseShell db;
};

// Goes through the whole form: a first choice without input, a new family, the advanced rows
// opened and closed, another package, and OK by the Return key.
TEST_F(DialogWindows, SelectDeviceByKeysWithItsAdvancedRows)
{
    CSelectDeviceDlg dialog(context());
    ASSERT_TRUE(dialog.Initialise());
    dialog.show();
    // The form already holds a choice before anything is typed, so these values come from
    // Initialise and the database alone.
    EXPECT_EQ(Text(dialog, "device"), "sl64");
    EXPECT_EQ(Text(dialog, "description"), "SL64-SIM6");
    // Only the family is typed; device, package and description have to follow by themselves.
    Type(dialog, "family", QStringLiteral("SimISC"));
    EXPECT_EQ(Text(dialog, "device"), "si32");
    EXPECT_EQ(Text(dialog, "package"), "QFN16");
    EXPECT_EQ(Text(dialog, "description"), "SI32-QFN16");

    // Kept so that closing the advanced part can be checked to bring back exactly this size, not
    // just a smaller one.
    const QSize compact = dialog.size();
    EXPECT_EQ(Child<QPushButton>(dialog, "advanced")->text(), QStringLiteral("Advanced >>"));
    Click(dialog, "advanced");
    EXPECT_TRUE(dialog.IsExpanded());
    EXPECT_GT(dialog.height(), compact.height());
    auto* list = Child<widgets::CEditListBox>(dialog, "deviceInformation");
    const dialogs::DeviceInfoList& rows = dialog.Model().info;
    // Fatal because the loop below uses the list's index to read the model's rows; with unequal
    // counts it could read past their end.
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(rows.rows.size()));
    // As the user sees it: laid out and painted.
    QApplication::processEvents();
    list->viewport()->repaint();
    // The item view's text margins, as it draws a caption.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    bool longCaption = false;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QString caption = list->topLevelItem(i)->text(0);
        EXPECT_EQ(widgets::FromQt(caption), rows.rows[static_cast<std::size_t>(i)].label);
        EXPECT_EQ(widgets::FromQt(list->topLevelItem(i)->text(1)), rows.rows[static_cast<std::size_t>(i)].value);
        // Every caption whole in the left half, the longest too.
        EXPECT_LE(list->fontMetrics().horizontalAdvance(caption) + margins, list->Divider())
            << widgets::FromQt(caption);
        // Remembers whether the longest caption was among those measured. Without this the width
        // check could pass on short captions alone.
        longCaption = longCaption || caption == QStringLiteral("Boundary Scan Register Length");
    }
    EXPECT_TRUE(longCaption);
    Click(dialog, "advanced");
    EXPECT_EQ(dialog.size(), compact);

    Type(dialog, "package", QStringLiteral("QFN32"));
    // The key goes to the dialog itself, which presses its default button. A dialog that was never
    // finished has the result Rejected, so Accepted shows that OK went through.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Model().m_strFamily, "SimISC");
    EXPECT_EQ(dialog.Model().m_strPackage, "QFN32");
    EXPECT_EQ(dialog.Model().m_strDescription, "SI32-QFN32");
}

// The program's generic devices, each typed in by its name: its one
// package comes with it and OK takes the choice.
TEST_F(DialogWindows, SelectDeviceTakesEachGenericDeviceWithItsPackage)
{
    // Replaces the fixture's database before any dialog is built, as Initialise fills the form
    // from the context's list.
    context().g_pDeviceList = dialogstest::ReadXdf(TARKON_SOURCE_DIR "/data/DataBase/Tarkon_Generic.xdf");
    ASSERT_TRUE(context().g_pDeviceList);
    for (const char* device : {"JTAG-NOP", "JTAG-SVF", "JTAG-STAPL", "JTAG-ISC"}) {
        SCOPED_TRACE(device);
        CSelectDeviceDlg dialog(context());
        ASSERT_TRUE(dialog.Initialise());
        dialog.show();
        Type(dialog, "family", QStringLiteral("Generic JTAG Device"));
        Type(dialog, "device", QString::fromLatin1(device));
        EXPECT_EQ(Text(dialog, "package"), "All");
        QTest::keyClick(&dialog, Qt::Key_Return);
        // If OK was refused, the last recorded box tells why. The list may be empty, and back() on
        // an empty vector is undefined, hence the condition.
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << (db.Boxes().empty() ? "" : db.Boxes().back());
        EXPECT_EQ(dialog.Model().m_strDevice, device);
        EXPECT_EQ(dialog.Model().m_strPackage, "All");
    }
}

// An unknown family keeps the dialog open and is named in a box, so the caller never receives a
// choice the database can't resolve.
TEST_F(DialogWindows, SelectDeviceRefusesAFamilyTheDatabaseLacks)
{
    CSelectDeviceDlg dialog(context());
    ASSERT_TRUE(dialog.Initialise());
    dialog.show();
    auto* family = Child<QComboBox>(dialog, "family");
    // Set in one go because typing wouldn't get there: the field refuses a key after which the
    // text begins no family, so the X would be lost.
    family->lineEdit()->setText(QStringLiteral("SimLogicX"));
    Click(dialog, "ok");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(db.Boxes().back(), "Device Family is not Valid!\r\n");
}

// The shipped database holds records that only Promwright's bitstreams use
// (families with no operation); Tarkon loads it without them, so a user
// picks neither such a family nor its parts.
TEST_F(DialogWindows, SelectDeviceOffersNoFamilyThatCanDoNothing)
{
    // copy_file throws if a source is missing or the target already exists, so this counts on a
    // shell folder that doesn't hold these files yet.
    for (const char* file : {"QorXDF.dtd", "ErrorList.txt"})
        std::filesystem::copy_file(std::string(TARKON_BIN_DIR "/") + file, db.shell.folder.File(file));
    context().g_strDatabaseDir = TARKON_BIN_DIR "/DataBase";
    // Zero means that the load succeeded; with another result the lists below would say nothing
    // about which families are left out.
    ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(context()), 0);
    CSelectDeviceDlg dialog(context());
    ASSERT_TRUE(dialog.Initialise());
    dialog.show();
    auto* family = Child<QComboBox>(dialog, "family");
    ASSERT_NE(family, nullptr);
    // findText gives -1 when nothing matches. MatchFixedString ignores letter case, so an entry in
    // another case would be found as well.
    EXPECT_EQ(family->findText(QStringLiteral("BrenvokVondra"), Qt::MatchFixedString), -1);
    // Counts exact matches by adding each comparison as 0 or 1. The result 1 shows that the family
    // is listed once, where findText would only show that it is there at all.
    int juvo2 = 0;
    for (int i = 0; i < family->count(); ++i)
        juvo2 += family->itemText(i) == QStringLiteral("BrenvokJuvo2");
    EXPECT_EQ(juvo2, 1);
    // A family that does offer operations beside them is still there.
    EXPECT_NE(family->findText(QStringLiteral("BrenvokGlimbo"), Qt::MatchFixedString), -1);

    Type(dialog, "family", QStringLiteral("BrenvokJuvo2"));
    auto* device = Child<QComboBox>(dialog, "device");
    ASSERT_NE(device, nullptr);
    // The family stays because some of its parts offer operations, yet the part without any is
    // missing from its device list while another part is still offered.
    EXPECT_EQ(device->findText(QStringLiteral("PRJ-S1"), Qt::MatchFixedString), -1);
    EXPECT_NE(device->findText(QStringLiteral("j2sim"), Qt::MatchFixedString), -1);

    // Typed in anyway, the family is refused as one the database lacks.
    family->lineEdit()->setText(QStringLiteral("BrenvokVondra"));
    Click(dialog, "ok");
    EXPECT_TRUE(dialog.isVisible());
    // Checked first because back() needs at least one box; the message is the same as for a family
    // name that was simply made up.
    ASSERT_FALSE(db.Boxes().empty());
    EXPECT_EQ(db.Boxes().back(), "Device Family is not Valid!\r\n");
}

// The vendor form starts from a family given by its caller and lets the user choose between the
// vendors of that family.
TEST_F(DialogWindows, VendorChoiceByKeys)
{
    CSelectVendorDeviceDlg dialog(context());
    // Set before Initialise, which fills the vendor list for this family; the two entries counted
    // below depend on it.
    dialog.Model().m_strFamily = "SimSPI Flash";
    ASSERT_TRUE(dialog.Initialise());
    dialog.show();
    auto* vendor = Child<QComboBox>(dialog, "vendor");
    ASSERT_EQ(vendor->count(), 2);
    vendor->setFocus();
    // Down moves the focused box to its next entry without opening the list. Device and
    // description have to follow that one key.
    QTest::keyClick(vendor, Qt::Key_Down);
    EXPECT_EQ(Text(dialog, "device"), "z32");
    EXPECT_EQ(Text(dialog, "description"), "Z32-SO8");
    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Model().m_strVendor, "Zeta");
}

// OK without any typing gathers the part numbers of both packages of the device into one text for
// the caller.
TEST_F(DialogWindows, CompactSelectCollectsThePartNumbers)
{
    CSelectDeviceCompactDlg dialog(context());
    ASSERT_TRUE(dialog.Initialise());
    dialog.show();
    EXPECT_EQ(Child<QPushButton>(dialog, "cancel")->text(), QStringLiteral("Close"));
    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The separator is a comma, a blank, a line feed and six tabs. It stands between the names
    // only, so nothing follows the last one.
    EXPECT_EQ(dialog.Model().m_strPONList, "SI32-QFN16, \n\t\t\t\t\t\tSI32-QFN32");
}

// Follows a custom device from its BSDL file through the editor and the selection dialog to the
// XDF file, which is then read back.
TEST_F(DialogWindows, AddCustomDeviceFromBsdlAndOkWritesTheFile)
{
    context().g_strStartDir = TARKON_SOURCE_DIR "/data";
    CDatabaseDeviceDlg dialog(context());
    dialog.show();
    Type(dialog, "family", QStringLiteral("Custom"));
    // Prepared before the Add click, since that click opens the editor and the code after it
    // expects the editor to be finished.
    AnswerNext<CCustomDeviceDlg> editor([](CCustomDeviceDlg& d) {
        // Once the whole path is typed, the name and the ID come from the file; nobody types them
        // here.
        Type(d, "bsdlFile", QStringLiteral(TARKON_SOURCE_DIR "/sim/boards/cpld1532.bsd"));
        EXPECT_EQ(Text(d, "name"), "sim_cpld32");
        EXPECT_EQ(Text(d, "id"), "0x056781DB");
        Click(d, "optional");
        EXPECT_TRUE(d.OptionalShown());
        Type(d, "adapterVendor", QStringLiteral("Tarkon"));
        Type(d, "adapterName", QStringLiteral("socket"));
        Click(d, "ok");
    });
    Click(dialog, "add");
    // The checks inside the handler run only if the editor opened. Without this line a click that
    // opens nothing would skip them unnoticed.
    EXPECT_TRUE(editor.seen);
    EXPECT_EQ(Text(dialog, "device"), "sim_cpld32");
    Click(dialog, "advanced");
    // The selection dialog shows the top digit of the ID as X where the editor showed the digit
    // itself: 0x056781DB becomes 0xX56781DB. The device typed with the mask 0xFFFFFFFF in the next
    // test shows all its digits.
    EXPECT_EQ(Text(dialog, "jtagId"), "0xX56781DB");
    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Read back from disk, so the check covers what OK wrote and not just the list in memory.
    const auto back = dialogstest::ReadXdf(db.shell.folder.File("Custom.xdf"));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->GetFamily("Custom"));
    // The adapter vendor and name typed in the optional part together make one adapter on the
    // device's first package.
    EXPECT_EQ(back->GetFamily("Custom")->GetDevice(0)->GetDevicePackage()->GetPackage(0)->GetAdapterCount(), 1);
}

// A custom device typed in row by row with Tab between the fields: each
// text lands in the field whose label stands beside it.
TEST_F(DialogWindows, ACustomDeviceTypedWithTabFillsTheRowsInTheirOrder)
{
    CDatabaseDeviceDlg dialog(context());
    dialog.show();
    Type(dialog, "family", QStringLiteral("Custom"));
    // Object names of the fields in the order of their labels. The texts typed below stand in the
    // same order, so the third one, TQ44, belongs to "package".
    const std::vector<std::string> rows = {"fullName", "name", "package", "comm", "id", "idMask"};
    std::vector<std::string> order;
    AnswerNext<CCustomDeviceDlg> editor([&](CCustomDeviceDlg& d) {
        d.activateWindow();
        // Tab moves the focus only as a user would see it when the window is active, so the walk
        // through the fields waits for that.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        Child<QWidget>(d, "fullName")->setFocus();
        for (const char* text : {"MYDEV-FULL", "mydev", "TQ44", "", "0x12345678", "0xFFFFFFFF"}) {
            QWidget* at = d.focusWidget();
            // The focus may sit on an unnamed inner widget, such as the line edit of a combo box.
            // Climbing to the nearest named parent gives the field that the row list knows.
            while (at && at->objectName().isEmpty())
                at = at->parentWidget();
            order.push_back(at ? widgets::FromQt(at->objectName()) : "");
            // The empty text for "comm" types nothing and leaves the field's value alone; the Tab
            // after it still moves on, so the rows stay in step.
            if (*text)
                QTest::keyClicks(d.focusWidget(), QString::fromLatin1(text));
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
        }
        // Texts typed into the wrong fields would stop OK with a box.
        if (order != rows) {
            // Cancel closes the editor so that the Add click can return; the comparison after it
            // then reports the wrong order.
            Click(d, "cancel");
            return;
        }
        // These fields come after the six rows and are filled by name. The bypass pattern has one
        // bit for each bit of the IR length, here eight ones for a length of 8.
        Type(d, "readId", QStringLiteral("0x01"));
        Type(d, "irLength", QStringLiteral("8"));
        Type(d, "bypassPattern", QStringLiteral("11111111"));
        Click(d, "ok");
    });
    Click(dialog, "add");
    ASSERT_TRUE(editor.seen);
    ASSERT_EQ(order, rows);
    EXPECT_EQ(Text(dialog, "device"), "mydev");
    EXPECT_EQ(Text(dialog, "package"), "TQ44");
    EXPECT_EQ(Text(dialog, "description"), "MYDEV-FULL");
    Click(dialog, "advanced");
    EXPECT_EQ(Text(dialog, "jtagId"), "0x12345678");
}

// A device of the family "IEEE 1532" added from its BSDL file: the file
// fills the fields, an IR length of none is refused, and the spin buttons
// of the IR and BYPASS lengths step the numbers.
TEST_F(DialogWindows, AnIeee1532DeviceIsAddedFromItsBsdlFileWithItsLengthsStepped)
{
    CDatabaseDeviceDlg dialog(context());
    dialog.show();
    Type(dialog, "family", QStringLiteral("IEEE 1532"));
    AnswerNext<C1532DeviceInfoDlg> editor([&](C1532DeviceInfoDlg& d) {
        // The starting state matters for the rest: the IR length is empty, not 0, and the BYPASS
        // length is 1, which the single step up below turns into 2.
        EXPECT_EQ(Text(d, "irLength"), "");
        EXPECT_EQ(Text(d, "bypassLength"), "1");
        Type(d, "bsdlFile", QStringLiteral(TARKON_SOURCE_DIR "/sim/boards/cpld1532.bsd"));
        // The same BSDL file gives the name in capitals here, while the editor for custom devices
        // showed it in small letters.
        EXPECT_EQ(Text(d, "name"), "SIM_CPLD32");
        EXPECT_EQ(Text(d, "id"), "0x056781DB");
        EXPECT_EQ(Text(d, "irLength"), "8");
        // Eight IR bits that are all ones make 0xFF, in line with the IR length of 8 read from the
        // file.
        EXPECT_EQ(Text(d, "bypassInstruction"), "0xFF");
        // Empties the field, which the editor takes as no length at all: OK names the missing
        // entry and the editor stays open.
        Type(d, "irLength", QString());
        Click(d, "ok");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(db.Boxes().back(), "Please Enter Device IR Length.\r\n");
        // One below the upper limit, so that three steps up meet it: 999 goes to 1000 and stays
        // there. One step down then gives 999, the number expected in the record.
        Type(d, "irLength", QStringLiteral("999"));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(Child<QSpinBox>(d, "irLength"), Qt::Key_Up);
        EXPECT_EQ(Text(d, "irLength"), "1000") << "the buttons stop at 1000";
        QTest::keyClick(Child<QSpinBox>(d, "irLength"), Qt::Key_Down);
        QTest::keyClick(Child<QSpinBox>(d, "bypassLength"), Qt::Key_Up);
        Click(d, "ok");
    });
    Click(dialog, "add");
    EXPECT_TRUE(editor.seen);
    EXPECT_EQ(Text(dialog, "device"), "SIM_CPLD32");
    // The record holds the stepped numbers and not the 8 from the file, so the editor's final
    // state is what reaches the selection dialog.
    EXPECT_EQ(dialog.Model().record.irLength, 999);
    EXPECT_EQ(dialog.Model().record.bypassLength, 2);
    EXPECT_EQ(dialog.Model().record.idCode, 0x056781DBu);
}

// Adds a device with the ZEV interface and then edits only its package, to show that the editor
// loads the device's own interface and doesn't fall back to another.
TEST_F(DialogWindows, EditingAZevCustomDeviceKeepsItZev)
{
    CDatabaseDeviceDlg dialog(context());
    dialog.show();
    Type(dialog, "family", QStringLiteral("Custom"));
    AnswerNext<CCustomDeviceDlg> add([](CCustomDeviceDlg& d) {
        Type(d, "name", QStringLiteral("isp22"));
        Type(d, "id", QStringLiteral("0x21"));
        Type(d, "idMask", QStringLiteral("0xFF"));
        Type(d, "idLength", QStringLiteral("8"));
        Type(d, "readId", QStringLiteral("0x3"));
        // The keys go to the spin box itself, which passes them on to its line edit. The whole
        // text is selected first, so the 4 replaces the old number and isn't added to it.
        if (auto* ir = Child<QSpinBox>(d, "irLength")) {
            ir->setFocus();
            ir->selectAll();
            QTest::keyClicks(ir, QStringLiteral("4"));
        }
        Type(d, "bypassPattern", QStringLiteral("1111"));
        Type(d, "comm", QStringLiteral("ZEV"));
        Click(d, "ok");
    });
    Click(dialog, "add");
    ASSERT_TRUE(add.seen);
    EXPECT_EQ(Text(dialog, "device"), "isp22");

    // Edit opens on the device's own interface; OK with only a new package
    // keeps the device's interface and ID.
    std::string shown;
    // Copies the interface out of the editor before anything is changed, so the comparison can
    // wait until the editor has closed.
    AnswerNext<CCustomDeviceDlg> edit([&](CCustomDeviceDlg& d) {
        shown = Text(d, "comm");
        Type(d, "package", QStringLiteral("PLCC28"));
        Click(d, "ok");
    });
    Click(dialog, "edit");
    ASSERT_TRUE(edit.seen);
    EXPECT_EQ(shown, "ZEV");
    // Looked up in the context's list although OK of the selection dialog was never pressed: the
    // editor's own OK has already changed the list.
    const DeviceInfo* dev = context().g_pCustomDeviceList->GetFamily("Custom")->GetDeviceWithCodeName("isp22");
    ASSERT_TRUE(dev);
    EXPECT_STREQ(dev->GetComm(), "ZEV");
    // The device has two ID fields. For this interface the typed 0x21 lands in the first and the
    // JTAG ID stays 0, before and after the edit.
    EXPECT_EQ(dev->GetqorDeviceID(), 0x21u);
    EXPECT_EQ(dev->GetjtagDeviceID(), 0u);
    // The package typed in the edit is found as the device's last one.
    EXPECT_STREQ(dev->GetDevicePackage()->GetLastPackage()->GetType(), "PLCC28");
}

// The density goes in as a number, is shown with its unit and comes back as a number, so 512
// appears as "512 KBits" and leaves as 512.
TEST_F(DialogWindows, SpiFlashEditorShowsThePresetDensity)
{
    dialogs::CustomSpiFlashFields f;
    f.density = 512;
    CCustomSPIFlashDlg dialog(context(), f);
    dialog.show();
    EXPECT_EQ(Text(dialog, "density"), "512 KBits");
    EXPECT_EQ(Text(dialog, "sectorSize"), "65536");
    // Pressed with the name still empty: the box asks for it and the same dialog can be completed
    // afterwards.
    Click(dialog, "ok");
    EXPECT_EQ(db.Boxes().back(), "Please Enter Device Name.\r\n");
    Type(dialog, "name", QStringLiteral("SPI-X"));
    Type(dialog, "id", QStringLiteral("0x15"));
    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Fields().density, 512);
    // The test never sets a vendor, so this one comes from the values that the fields or the
    // dialog start with.
    EXPECT_EQ(dialog.Fields().vendor, "ATMEL");
}

// The constructor alone fills the tree; the dialog is neither initialised nor shown here.
TEST_F(DialogWindows, DeviceSupportListShowsTheVisibleFamilies)
{
    CDeviceSupportListDlg dialog(context());
    QTreeWidget* tree = dialog.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("SimLogic"));
    // The levels are family, device and package, so this is the second package of the first device
    // in the first family.
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->child(1)->text(0), QStringLiteral("TQ44---"));
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
}

// The flag at the end chooses between entering the password twice, when a file is written, and
// once, when it is read.
TEST_F(DialogWindows, PasswordDialogTakesTheDefaultAndChecksTheRepeat)
{
    CKeyFilePasswordDlg twice("QUOLDRAXPYN", false);
    twice.show();
    // Nothing was typed and OK is still accepted, so the given default has to fill the repeat
    // field as well.
    Click(twice, "ok");
    EXPECT_EQ(twice.result(), QDialog::Accepted);
    EXPECT_EQ(twice.m_strPassword, "QUOLDRAXPYN");

    CKeyFilePasswordDlg once("QUOLDRAXPYN", true);
    once.show();
    EXPECT_FALSE(Child<QLineEdit>(once, "passwordAgain")->isVisible());
    // The hidden repeat field gets a different text on purpose. OK has to ignore it when a single
    // entry was asked for.
    Type(once, "passwordAgain", QStringLiteral("other"));
    Type(once, "password", QStringLiteral("Pass.1"));
    Click(once, "ok");
    EXPECT_EQ(once.result(), QDialog::Accepted);
    EXPECT_EQ(once.m_strPassword, "Pass.1");
}

// The two entries differ only in the case of one letter. Making them visible changes how they are
// shown, not what they hold, and OK still refuses the pair.
TEST_F(DialogWindows, PasswordDialogShowsTheTypingByKeysAndRefusesAnotherCase)
{
    CKeyFilePasswordDlg dialog("QUOLDRAXPYN", false);
    dialog.show();
    auto* password = Child<QLineEdit>(dialog, "password");
    auto* again = Child<QLineEdit>(dialog, "passwordAgain");
    EXPECT_EQ(password->maxLength(), 16);
    EXPECT_EQ(again->echoMode(), QLineEdit::Password);
    Type(dialog, "password", QStringLiteral("Secret"));
    Type(dialog, "passwordAgain", QStringLiteral("secret"));
    auto* hide = Child<QCheckBox>(dialog, "hidePassword");
    hide->setFocus();
    // Space toggles the focused check box, and both password fields have to change together.
    QTest::keyClick(hide, Qt::Key_Space);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(again->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(password->text(), QStringLiteral("Secret"));
    EXPECT_EQ(again->text(), QStringLiteral("secret"));
    {
        // Created before the click so that it is there to press OK in the message box. The block
        // ends its life before the second, successful OK.
        shellqt::BoxAnswer ok(QMessageBox::Ok);
        Click(dialog, "ok");
        // The wait also makes the index below valid, as the text may arrive only after the click
        // has returned.
        ASSERT_TRUE(shellqt::WaitFor([&] { return !ok.texts.empty(); }));
        EXPECT_NE(ok.texts[0].find("The two entered password did not match."), std::string::npos) << ok.texts[0];
    }
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(hide, Qt::Key_Space);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    Type(dialog, "passwordAgain", QStringLiteral("Secret"));
    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strPassword, "Secret");
}

// Saves a key from one dialog and loads it into another that starts empty, so what the second one
// shows can only come from the file.
TEST_F(DialogWindows, ProtectionKeySavedToAFileLoadsBackInItsForm)
{
    const std::string file = db.shell.folder.File("lock.key");
    engine::ProtectKeyPreset preset;
    preset.key = "00000000002E4142"; // ASCII "......AB" with a byte it cannot show
    // The display number matches the index in the format box: 1 is the text form, which the load
    // has to select again.
    preset.display = 1;
    {
        CFlashProtectKeyDlg dialog("U1", "op", preset);
        dialog.EnableKeyFiles(context(), "U1", false);
        // Replaces the file box and the password dialog, so that saving runs through without
        // further windows.
        dialog.chooseFile = [&](bool) { return file; };
        dialog.askPassword = [](bool) { return std::optional<std::string>("pw"); };
        dialog.show();
        EXPECT_TRUE(Child<QWidget>(dialog, "guide"));
        Click(dialog, "saveToFile");
        EXPECT_EQ(dialog.KeyFile(), file);
    }
    CFlashProtectKeyDlg dialog("U1", "op", {});
    dialog.EnableKeyFiles(context(), "U1", false);
    dialog.chooseFile = [&](bool) { return file; };
    dialog.askPassword = [](bool single) {
        // Loading asks for the password once; there is nothing to repeat when the file already has
        // one.
        EXPECT_TRUE(single);
        return std::optional<std::string>("pw");
    };
    dialog.show();
    Click(dialog, "loadFromFile");
    EXPECT_EQ(Text(dialog, "key"), "......AB");
    EXPECT_EQ(Child<QComboBox>(dialog, "format")->currentIndex(), 1);
    Click(dialog, "apply");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The text form shows the five zero bytes and the byte 0x2E all as dots: 00 00 00 00 00 2E 41
    // 42 reads "......AB". Only the hex key tells them apart, so it proves that the text on screen
    // didn't replace the real bytes.
    EXPECT_EQ(dialog.Key(), "00000000002E4142");
}

// Closing the password dialog without OK stops a save before the file is
// made and a load before the fields change, each with its own text.
TEST_F(DialogWindows, AProtectionKeyFileWithoutAPasswordIsNeitherWrittenNorRead)
{
    // A file that is known to load is made first, so that the later load can fail only for want of
    // a password.
    const std::string kept = db.shell.folder.File("kept.key");
    engine::ProtectKeyPreset preset;
    preset.key = "00000000002E4142";
    preset.display = 1;
    {
        CFlashProtectKeyDlg save("U1", "op", preset);
        save.EnableKeyFiles(context(), "U1", false);
        save.chooseFile = [&](bool) { return kept; };
        save.askPassword = [](bool) { return std::optional<std::string>("pw"); };
        save.show();
        Click(save, "saveToFile");
        ASSERT_TRUE(std::filesystem::exists(kept));
    }
    const std::string refused = db.shell.folder.File("refused.key");
    CFlashProtectKeyDlg dialog("U1", "op", preset);
    dialog.EnableKeyFiles(context(), "U1", false);
    // An empty optional stands for a password dialog closed without OK, which differs from an
    // empty password.
    dialog.askPassword = [](bool) { return std::nullopt; };
    dialog.show();
    const std::string shown = Text(dialog, "key");
    // Lives across both clicks and gathers their texts in order: the first belongs to the save,
    // the second to the load.
    shellqt::BoxAnswer ok(QMessageBox::Ok);
    dialog.chooseFile = [&](bool) { return refused; };
    Click(dialog, "saveToFile");
    EXPECT_FALSE(std::filesystem::exists(refused));
    dialog.chooseFile = [&](bool) { return kept; };
    Click(dialog, "loadFromFile");
    ASSERT_TRUE(shellqt::WaitFor([&] { return ok.texts.size() >= 2; }));
    EXPECT_NE(ok.texts[0].find("|Password is required to save the Flash Protection Key."), std::string::npos)
        << ok.texts[0];
    EXPECT_NE(ok.texts[1].find("|Password is required to load the Flash Protection Key."), std::string::npos)
        << ok.texts[1];
    EXPECT_EQ(Text(dialog, "key"), shown);
    EXPECT_EQ(dialog.KeyFile(), "");
}

// What the key dialog's save box gives back when its user names name in it.
std::string ChosenBySaveBox(const std::function<std::string(bool)>& chooseFile, const std::string& name)
{
    // Has to exist before the call below, which opens the box and returns only with its answer.
    // The argument true asks for the save box.
    widgetstest::FileDialogAnswer answer(name);
    const std::string chosen = chooseFile(true);
    EXPECT_TRUE(answer.Answered()) << answer.typed;
    return chosen;
}

// Save to File over a file in use is refused in the door's words before
// any question and before the password; an existing file is replaced only
// after the dialog's own question, which comes before the password. The
// save box itself asks nothing of an existing file.
TEST_F(DialogWindows, SaveToFileRefusesAFileInUseFirstThenAsksBeforeReplacingAndOnlyThenForThePassword)
{
    const std::string held = db.shell.folder.File("held.key");
    const std::string other = db.shell.folder.File("other.key");
    shelltest::WriteText(held, "the chain's file\r\n");
    shelltest::WriteText(other, "an older key\r\n");
    // Registers the file under the words that the refusal quotes further down; the result is held
    // until the test ends.
    const bkit::FileUse use = bkit::FilesInUse::Enter(held, "U1 data");
    CFlashProtectKeyDlg dialog("U1", "op", {});
    dialog.EnableKeyFiles(context(), "U1", false);
    dialog.show();
    {
        // Has to come before chooseFile is replaced, because it tries the dialog's own file box on
        // an existing file and expects no question.
        inusewin::Boxes boxQuestion;
        EXPECT_EQ(ChosenBySaveBox(dialog.chooseFile, other), other);
        EXPECT_TRUE(boxQuestion.texts.empty()) << boxQuestion.All();
    }
    std::string named;
    // Captures the name by reference, so each case below picks its file by assigning to that
    // variable.
    dialog.chooseFile = [&](bool) { return named; };
    int passwords = 0;
    dialog.askPassword = [&](bool) {
        ++passwords;
        return std::optional<std::string>("pw");
    };
    const std::string replace = other + " already exists.\r\nDo you want to replace it?";

    named = held;
    Click(dialog, "saveToFile");
    // Compares the whole list, so exactly one box may have appeared; the counts of questions and
    // passwords below stay at none.
    EXPECT_EQ(db.Boxes(), std::vector<std::string>{"Error:  output file " + held + " is the U1 data file\r\n"});
    EXPECT_TRUE(db.shell.ui.Texts("yesno").empty());
    EXPECT_EQ(passwords, 0);
    EXPECT_EQ(shelltest::ReadText(held), "the chain's file\r\n");
    EXPECT_EQ(dialog.KeyFile(), "");

    named = other;
    // Queued before the click that uses it: 0 answers the question with No, and the file keeps its
    // old text.
    db.shell.ui.answers.push_back(0);
    Click(dialog, "saveToFile");
    EXPECT_EQ(db.shell.ui.Texts("yesno"), std::vector<std::string>{replace});
    EXPECT_EQ(passwords, 0);
    EXPECT_EQ(shelltest::ReadText(other), "an older key\r\n");

    db.shell.ui.answers.push_back(1);
    Click(dialog, "saveToFile");
    // The record grows over the test, so the same question now stands there twice, while the
    // password was asked for the first time.
    EXPECT_EQ(db.shell.ui.Texts("yesno"), (std::vector<std::string>{replace, replace}));
    EXPECT_EQ(passwords, 1);
    EXPECT_EQ(dialog.KeyFile(), other);
    EXPECT_NE(shelltest::ReadText(other), "an older key\r\n");
}

// Three dialogs for an operation that locks the feature row: Apply without a file and the answer
// No, Apply with Yes, and Apply after a key file was loaded.
TEST_F(DialogWindows, AProtectionKeyThatLocksTheFeatureRowOffersItsKeyFileBeforeApply)
{
    const char* lock = "Security Program Flash Protect Key with Lock";
    const std::string file = db.shell.folder.File("lock.key");
    {
        // No file yet: the question, and No still applies the key.
        db.shell.ui.answers.push_back(0);
        CFlashProtectKeyDlg dialog("U1", lock, {});
        // The operation is passed here as well; the calls without this argument in the other tests
        // apply or save with no such question.
        dialog.EnableKeyFiles(context(), "U1", false, lock);
        dialog.show();
        Click(dialog, "apply");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_FALSE(db.shell.ui.Texts("yesno").empty());
        EXPECT_EQ(db.shell.ui.Texts("yesno").back(),
                  "Do you want to save the protection key in a Protection Key (.key) file?\r\nThe file will be "
                  "required to un-lock the feature row latter.\r\n");
    }
    {
        // Yes saves it; a later Apply only names the file.
        db.shell.ui.answers.push_back(1);
        CFlashProtectKeyDlg dialog("U1", lock, {});
        dialog.EnableKeyFiles(context(), "U1", false, lock);
        dialog.chooseFile = [&](bool) { return file; };
        dialog.askPassword = [](bool) { return std::optional<std::string>("pw"); };
        dialog.show();
        // Yes makes Apply save first, through the same file and password hooks as the save button,
        // and only then accept.
        Click(dialog, "apply");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.KeyFile(), file);
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    // Taken before the third dialog, because the record already holds earlier questions. An
    // unchanged count shows that no new one was asked.
    const std::size_t asked = db.shell.ui.Texts("yesno").size();
    CFlashProtectKeyDlg dialog("U1", lock, {});
    dialog.EnableKeyFiles(context(), "U1", false, lock);
    dialog.chooseFile = [&](bool) { return file; };
    dialog.askPassword = [](bool) { return std::optional<std::string>("pw"); };
    dialog.show();
    // Loading gives the dialog a key file, so Apply has nothing left to save and just writes a
    // note with that file's name to the output pane.
    Click(dialog, "loadFromFile");
    Click(dialog, "apply");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(db.shell.ui.Texts("yesno").size(), asked);
    EXPECT_NE(db.shell.ui.Pane().find("Note: This " + file + " file will be required to un-lock the feature row latter."),
              std::string::npos)
        << db.shell.ui.Pane();
}

// A wrong password is reported in a box, and the text typed before the load stays as it was.
TEST_F(DialogWindows, AProtectionKeyFileThatCannotBeReadIsSaidInABoxAndLeavesTheFields)
{
    const std::string file = db.shell.folder.File("lock.key");
    CFlashProtectKeyDlg save("U1", "op", {});
    save.EnableKeyFiles(context(), "U1", false);
    save.chooseFile = [&](bool) { return file; };
    save.askPassword = [](bool) { return std::optional<std::string>("right"); };
    save.show();
    Click(save, "saveToFile");
    // Fatal because without a saved file the load would fail for another reason than the password.
    ASSERT_EQ(save.KeyFile(), file);

    CFlashProtectKeyDlg dialog("U1", "op", {});
    dialog.EnableKeyFiles(context(), "U1", false);
    dialog.chooseFile = [&](bool) { return file; };
    dialog.askPassword = [](bool) { return std::optional<std::string>("wrong"); };
    dialog.show();
    Type(dialog, "key", QStringLiteral("typed"));
    Click(dialog, "loadFromFile");
    ASSERT_FALSE(db.shell.ui.Texts("box").empty());
    EXPECT_EQ(db.shell.ui.Texts("box").back(), "File " + file + ": The Password does not match.\r\n");
    EXPECT_EQ(Text(dialog, "key"), "typed");
    EXPECT_EQ(dialog.KeyFile(), "");
}

// A damaged key file or one that is no key file is named before the
// password dialog would open: the password dialog never shows.
TEST_F(DialogWindows, ADamagedKeyFileIsRefusedBeforeThePasswordIsAsked)
{
    const std::string saved = db.shell.folder.File("saved.key");
    {
        CFlashProtectKeyDlg save("U1", "op", {});
        save.EnableKeyFiles(context(), "U1", false);
        save.chooseFile = [&](bool) { return saved; };
        save.askPassword = [](bool) { return std::optional<std::string>("right"); };
        save.show();
        Click(save, "saveToFile");
        ASSERT_EQ(save.KeyFile(), saved);
    }
    std::string flipped = shelltest::ReadText(saved);
    // Makes sure that the position counted back from the end lies inside the text.
    ASSERT_GT(flipped.size(), 80u);
    // The exclusive or changes a single bit, for example 0x41 into 0x49, so the file keeps its
    // length and only its content is wrong.
    flipped[flipped.size() - 40] = static_cast<char>(flipped[flipped.size() - 40] ^ 0x08); // inside the key record
    const std::string flippedFile = db.shell.folder.File("flipped.key");
    const std::string textFile = db.shell.folder.File("text.key");
    // The first text stops where the two CRC values begin, as these depend on the file; the second
    // is complete.
    const struct {
        std::string path, content, said; // said: how the box begins
    } cases[] = {
        {flippedFile, flipped, "File " + flippedFile + " The CRC does not match. \r\n File CRC \nExpected: 0x"},
        {textFile, std::string(40, 'x'), "File " + textFile + ": is not valid.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        shelltest::WriteText(c.path, c.content);
        CFlashProtectKeyDlg dialog("U1", "op", {});
        dialog.EnableKeyFiles(context(), "U1", false);
        dialog.chooseFile = [&](bool) { return c.path; };
        dialog.show();
        Type(dialog, "key", QStringLiteral("typed"));
        // askPassword is left alone here, so the real password dialog would open. This handler
        // would close it, which keeps a failing test from hanging, and records that it was seen.
        AnswerNext<CKeyFilePasswordDlg> password([](CKeyFilePasswordDlg& d) { d.reject(); });
        Click(dialog, "loadFromFile");
        // Lets events run for a moment, so that a password dialog opening late is noticed too.
        QTest::qWait(50);
        EXPECT_FALSE(password.seen) << "the password was asked for";
        ASSERT_FALSE(db.shell.ui.Texts("box").empty());
        // rfind with position 0 can match only at the very start, so this tests that the box
        // begins with the expected text.
        EXPECT_EQ(db.shell.ui.Texts("box").back().rfind(c.said, 0), 0u) << db.shell.ui.Texts("box").back();
        EXPECT_EQ(Text(dialog, "key"), "typed");
        EXPECT_EQ(dialog.KeyFile(), "");
    }
}

// The size shown is the number of data bytes in the preset file, not its length on disk.
TEST_F(DialogWindows, UserFlashShowsThePresetFileSize)
{
    const std::string file = db.shell.folder.File("flash.mem");
    // Five hex pairs over two lines take 14 characters, but count as 5 bytes.
    shelltest::WriteText(file, "00 11 22 33\n44");
    CUserFlashDlg dialog(context());
    // File and end block are put into the model before Initialise, which carries them into the
    // fields.
    dialog.Model().m_strPromFile = file;
    dialog.Model().m_nEndEBR = 2;
    dialog.Initialise();
    dialog.show();
    EXPECT_EQ(Text(dialog, "fileSize"), "5");
    EXPECT_FALSE(Child<QWidget>(dialog, "startEBR")->isEnabled());
    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Model().m_nEndEBR, 2);
}

} // namespace

// A family whose name begins another's: typed key by key, with blanks after
// it or not, the box keeps the shorter family and OK takes it, in both the
// plain and the vendor dialog.
TEST_F(DialogWindows, ATypedFamilyThatBeginsAnothersIsKept)
{
    // Loads a list in which "SPI Serial MRAM" is a family of its own and also the beginning of
    // "SPI Serial MRAM Beta", so completion could easily slip to the longer name.
    context().g_pDeviceList = dialogstest::ReadXdf(TARKON_SOURCE_DIR "/data/DataBase/Tarkon_Flash.xdf");
    ASSERT_TRUE(context().g_pDeviceList);
    struct Case {
        const char* typed;
        Qt::Key leave;
        const char* family;
        const char* device;
    };
    // Tab leaves the field and keeps the dialog open; Return leaves it and presses OK at once. The
    // last case passes through the shorter name on its way and still has to end at the longer
    // family and its device.
    for (const Case& c : {Case{"SPI Serial MRAM", Qt::Key_Tab, "SPI Serial MRAM", "simmram1"},
                          Case{"SPI Serial MRAM  ", Qt::Key_Tab, "SPI Serial MRAM", "simmram1"},
                          Case{"SPI Serial MRAM", Qt::Key_Return, "SPI Serial MRAM", "simmram1"},
                          Case{"SPI Serial MRAM ", Qt::Key_Return, "SPI Serial MRAM", "simmram1"},
                          Case{"SPI Serial MRAM Beta ", Qt::Key_Return, "SPI Serial MRAM Beta", "simmram4"}}) {
        for (const bool vendor : {false, true}) {
            SCOPED_TRACE(std::string(c.typed) + "|" + (c.leave == Qt::Key_Tab ? "Tab" : "Return") +
                         (vendor ? "|vendor" : "|plain"));
            // Both dialogs are handled through their common form class, so the steps below are
            // written once; owner deletes the dialog at the end of each round.
            std::unique_ptr<QDialog> owner;
            SelectDeviceForm* dialog = nullptr;
            if (vendor) {
                auto* d = new CSelectVendorDeviceDlg(context());
                ASSERT_TRUE(d->Initialise());
                owner.reset(d), dialog = d;
            } else {
                auto* d = new CSelectDeviceDlg(context());
                ASSERT_TRUE(d->Initialise());
                owner.reset(d), dialog = d;
            }
            dialog->show();
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            const QString typed = QString::fromLatin1(c.typed);
            Type(*dialog, "family", typed);
            // While a blank still ends the text, the device isn't checked; those cases are
            // compared after the field has been left.
            if (!typed.endsWith(QLatin1Char(' ')))
                EXPECT_EQ(Text(*dialog, "device"), c.device);
            auto* family = Child<QComboBox>(*dialog, "family");
            QTest::keyClick(family->lineEdit(), c.leave);
            // After Tab the dialog is still open, so the cleaned text can be read: the two blanks
            // at the end of the second case are gone. After Return only the result and the model
            // are left to check.
            if (c.leave == Qt::Key_Tab) {
                EXPECT_EQ(Text(*dialog, "family"), c.family);
                EXPECT_EQ(Text(*dialog, "device"), c.device);
                QTest::keyClick(dialog, Qt::Key_Return);
            }
            ASSERT_EQ(dialog->result(), QDialog::Accepted) << (db.Boxes().empty() ? "" : db.Boxes().back());
            EXPECT_EQ(dialog->Model().m_strFamily, c.family);
            EXPECT_EQ(dialog->Model().m_strDevice, c.device);
        }
    }
}

// A key after which the family's text begins no family is refused: the box
// keeps the family it showed, and so do the lists under it.
TEST_F(DialogWindows, AKeyThatBeginsNoFamilyIsRefused)
{
    context().g_pDeviceList = dialogstest::ReadXdf(TARKON_SOURCE_DIR "/data/DataBase/Tarkon.xdf");
    ASSERT_TRUE(context().g_pDeviceList);
    CSelectDeviceDlg dialog(context());
    ASSERT_TRUE(dialog.Initialise());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // A complete family name, so a further letter can only lead to another family or to none.
    Type(dialog, "family", QStringLiteral("Orbit"));
    ASSERT_EQ(Text(dialog, "family"), "Orbit");
    // Remembered to show that a refused key changes neither the family nor the list below it.
    const std::string device = Text(dialog, "device");
    auto* family = Child<QComboBox>(dialog, "family");
    QTest::keyClick(family->lineEdit(), Qt::Key_Q);
    EXPECT_EQ(Text(dialog, "family"), "Orbit");
    EXPECT_EQ(Text(dialog, "device"), device);
    // A key that goes on to another family's name is still completed; the
    // letter keeps the case it was typed in.
    Type(dialog, "family", QStringLiteral("q"));
    EXPECT_EQ(Text(dialog, "family"), "quasar");
    // The completed part is selected, so the next key replaces it: the typed q stays and "uasar"
    // would be overwritten.
    EXPECT_EQ(widgets::FromQt(family->lineEdit()->selectedText()), "uasar");
}

// Names typed in another letter case stay as typed, as the lists under
// them follow: OK refuses the family (its lookup is exact) and takes the
// device as typed (its lookup ignores case).
TEST_F(DialogWindows, ANameTypedInAnotherCaseStaysAsTyped)
{
    context().g_pDeviceList = dialogstest::ReadXdf(TARKON_SOURCE_DIR "/data/DataBase/Tarkon_Sim.xdf");
    ASSERT_TRUE(context().g_pDeviceList);
    CSelectDeviceDlg dialog(context());
    ASSERT_TRUE(dialog.Initialise());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* family = Child<QComboBox>(dialog, "family");
    Type(dialog, "family", QStringLiteral("sim"));
    // The three typed letters keep their small s, and the rest comes from the database as "Fuse",
    // which gives the mixed "simFuse".
    EXPECT_EQ(Text(dialog, "family"), "simFuse");
    EXPECT_EQ(widgets::FromQt(family->lineEdit()->selectedText()), "Fuse");
    Type(dialog, "family", QStringLiteral("simfuse"));
    EXPECT_EQ(Text(dialog, "family"), "simfuse");
    // The lists below the family find it without regard to case, so device and package are filled
    // although OK is going to refuse the name.
    EXPECT_EQ(Text(dialog, "device"), "sf256");
    EXPECT_EQ(Text(dialog, "package"), "SIM8");
    Click(dialog, "ok");
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_FALSE(db.Boxes().empty());
    EXPECT_EQ(db.Boxes().back(), "Device Family is not Valid!\r\n");

    // Now the family has its exact name and only the device is in another case, which separates
    // the two lookups.
    Type(dialog, "family", QStringLiteral("SimFuse"));
    Type(dialog, "device", QStringLiteral("SE1K"));
    EXPECT_EQ(Text(dialog, "device"), "SE1K");
    EXPECT_EQ(Text(dialog, "description"), "SE1K-SIM8");
    // The refusal above is already on record, so success is shown by an unchanged count and not by
    // an empty list.
    const std::size_t boxes = db.Boxes().size();
    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << db.Boxes().back();
    EXPECT_EQ(db.Boxes().size(), boxes);
    EXPECT_EQ(dialog.Model().m_strFamily, "SimFuse");
    // The model takes the device in capitals as typed; it isn't changed to the spelling in the
    // database.
    EXPECT_EQ(dialog.Model().m_strDevice, "SE1K");
    EXPECT_EQ(dialog.Model().m_strPackage, "SIM8");
}
