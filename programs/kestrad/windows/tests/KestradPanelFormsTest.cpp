// The Device Setup panel and the additional pane as a user works them in
// Kestrad's window: the IEEE 1532 files and the action list, the access
// modes and the Key button, the read-back and mask files of an FPGA, Select
// Device, and the file tools of the Options menu.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/kestrad/app/KestradCommands.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/panels/CHardwarePanel.h"
#include "programs/kestrad/windows/CKestradWnd.h"
#include "programs/kestrad/windows/KestradForms.h"
#include "programs/kestrad/windows/QtKestradUi.h"
#include "programs/kestrad/windows/tests/KestradTestShell.h"
#include "programs/tarkon/chainview/ChainFiles.h"
#include "programs/tarkon/dialogs/filetools/windows/FileToolDialogs.h"
#include "programs/tarkon/dialogs/flash/windows/FlashSetupDialogs.h"
#include "programs/tarkon/dialogs/selectdevice/tests/SelectDeviceTestSupport.h"
#include "programs/tarkon/dialogs/selectdevice/windows/SelectDeviceDialog.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "sim/SimBoard.h"
#include "sim/SimKestrad.h"
#include "sim/SimSession.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"
#include "widgets/WindowWalk.h"
#include "widgets/tests/InUseWindows.h"
#include "widgets/tests/FileDialogAnswer.h"

namespace {

namespace fs = std::filesystem;
using shellqt::AnswerNext;
using shellqt::BoxAnswer;
using shellqt::TypeIn;
using shellqt::WaitFor;

struct Panels : kestradtest::Frame {
    template <typename W = QWidget>
    W* Find(const char* name)
    {
        W* w = frame.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    std::string Text(const char* name) { return widgets::FromQt(Find<QLineEdit>(name)->text()); }
    // Typed over and ended with Return, as a user ends a field.
    void Enter(const char* name, const std::string& text)
    {
        TypeIn(frame, name, text);
        QTest::keyClick(Find(name), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // An entry of a list chosen by keys.
    void Choose(const char* name, const std::string& entry)
    {
        auto* box = Find<QComboBox>(name);
        const int at = box->findText(widgets::ToQt(entry));
        ASSERT_GE(at, 0) << entry;
        box->setFocus();
        while (box->currentIndex() < at)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > at)
            QTest::keyClick(box, Qt::Key_Up);
    }
    std::vector<std::string> Entries(const char* name)
    {
        std::vector<std::string> entries;
        auto* box = Find<QComboBox>(name);
        for (int i = 0; i < box->count(); ++i)
            entries.push_back(widgets::FromQt(box->itemText(i)));
        return entries;
    }
    bool Modified() { return frame.windowTitle().contains(QLatin1Char('*')); }
    XcfChainDev* Device() { return frame.GetDeviceSetupPanel().Project()->GetChain(0)->GetDevice(0); }
    // A copy of a file of the source tree in the shell's folder.
    std::string Copy(const std::string& from, const std::string& to)
    {
        const std::string path = shell.folder.File(to);
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(std::string(TARKON_SOURCE_DIR) + "/" + from, path, fs::copy_options::overwrite_existing);
        return path;
    }
};

QTreeWidgetItem* ItemOf(QTreeWidget* tree, const QString& top, const QString& child)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        if (item->text(0) != top)
            continue;
        for (int j = 0; j < item->childCount(); ++j)
            if (item->child(j)->text(0) == child)
                return item->child(j);
    }
    return nullptr;
}

int StateOf(const kestrad::PanelView& view, const std::string& path)
{
    for (const kestrad::ActionItem& item : view.actions)
        if (item.path == path)
            return item.state;
    return -1;
}

// A control a device adds lies wholly inside its panel's shown area, and
// its panel is not covered by the next caption.
void ExpectWhollyShown(kestradtest::Frame& f, const char* name)
{
    auto* container = f.frame.findChild<kestrad::CKestradWnd*>(QStringLiteral("panelContainer"));
    ASSERT_NE(container, nullptr);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto* w = f.frame.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(w, nullptr) << name;
    ASSERT_TRUE(w->isVisible()) << name;
    EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
    EXPECT_GE(w->height(), w->minimumHeight()) << name;
    QWidget* panel = w->parentWidget();
    while (panel->parentWidget() != container)
        panel = panel->parentWidget();
    const QRect inPanel(w->mapTo(panel, QPoint(0, 0)), w->size());
    EXPECT_LE(inPanel.bottom(), panel->height()) << name << " below its panel's end";
    const QRect inContainer(panel->mapTo(container, inPanel.topLeft()), inPanel.size());
    for (int i = 0; i < container->Layout().Count(); ++i) {
        const kestrad::RollUpLayout::Rect c = container->Layout().CaptionRect(i);
        const QRect caption(c.left, c.top, c.right - c.left, c.bottom - c.top);
        if (container->Panel(i) != panel && container->Layout().PanelPlace(i).visible) {
            EXPECT_FALSE(caption.intersects(inContainer)) << name << " under caption " << i;
        }
    }
}

// A device the database does not describe takes its instruction length as
// typed or spun; a typed value past the field's bound is refused and the
// device keeps its length. A database device's length is not the user's.
TEST(KestradPanelForms, AJtagNopDevicesInstructionLengthIsTypedAndSpun)
{
    Panels f;
    f.frame.OpenDocumentFile(f.project);
    auto* spin = f.Find<QSpinBox>("irLength");
    ASSERT_NE(spin, nullptr);
    EXPECT_FALSE(spin->isEnabled()) << "a database device";
    f.Enter("deviceName", "JTAG-NOP");
    ASSERT_TRUE(spin->isEnabled());
    EXPECT_TRUE(f.Find("importIrLength")->isEnabled());
    f.Enter("irLength", "8");
    EXPECT_EQ(f.Device()->GetByPass()->GetInstrLen(), 8);
    EXPECT_TRUE(f.Modified());
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(f.Device()->GetByPass()->GetInstrLen(), 9);
    {
        BoxAnswer ok(QMessageBox::Ok);
        f.Enter("irLength", "60");
        ASSERT_EQ(ok.texts.size(), 1u);
        EXPECT_NE(ok.texts[0].find("Please enter an integer between 0 and 50."), std::string::npos) << ok.texts[0];
    }
    EXPECT_EQ(spin->value(), 9);
    EXPECT_EQ(f.Device()->GetByPass()->GetInstrLen(), 9);
}

// The IEEE 1532 action list, a Dunor device's access modes and the SVF
// layout, at the size their controls ask for.
TEST(KestradPanelForms, ControlsADeviceAddsAreShownWhole)
{
    Panels f;
    f.Copy("sim/boards/cpld1532.bsd", "sim/boards/cpld1532.bsd");
    f.Copy("sim/boards/cpld1532_program.isc", "sim/boards/cpld1532_program.isc");
    f.frame.OpenDocumentFile(f.Copy("examples/kestrad1532.xcf", "project/kestrad1532.xcf"));
    ExpectWhollyShown(f, "actionTree");
    // The walk over the window made as tall as its panels ask.
    const auto walk = [&] {
        f.frame.resize(f.frame.width(), f.frame.Container().sizeHint().height() + 80);
        QCoreApplication::processEvents();
        const QStringList clipped = widgets::WalkClipped(f.frame, QStringLiteral("Kestrad"));
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
    };
    walk();
    f.frame.OpenDocumentFile(f.project);
    f.Enter("deviceName", "dn256");
    ExpectWhollyShown(f, "accessList");
    walk();
    // The SVF layout's supply buttons and adapter row need a wider window.
    f.Enter("deviceName", "JTAG-SVF");
    QCoreApplication::processEvents();
    walk();
}

TEST(KestradPanelForms, TheIeee1532LayoutTakesTheBsdlFileAndTheProceduresMarks)
{
    Panels f;
    const std::string bsdl = f.Copy("sim/boards/cpld1532.bsd", "sim/boards/cpld1532.bsd");
    f.Copy("sim/boards/cpld1532_program.isc", "sim/boards/cpld1532_program.isc");
    const std::string project = f.Copy("examples/kestrad1532.xcf", "project/kestrad1532.xcf");
    f.frame.OpenDocumentFile(project);
    for (const char* shown : {"bsdlFile", "iscInputFile", "actionTree", "inputIscRadio", "outputIscRadio"})
        EXPECT_TRUE(f.Find(shown)->isVisible()) << shown;
    for (const char* hidden : {"dataFile", "operationList", "irLength", "iscOutputFile", "iscOutputBrowse"})
        EXPECT_FALSE(f.Find(hidden)->isVisible()) << hidden;
    EXPECT_TRUE(f.Find<QRadioButton>("inputIscRadio")->isChecked());
    EXPECT_FALSE(f.Find<QRadioButton>("outputIscRadio")->isChecked());
    // The output radio shows its own row in the input row's place.
    QTest::mouseClick(f.Find("outputIscRadio"), Qt::LeftButton, {}, QPoint(6, f.Find("outputIscRadio")->height() / 2));
    EXPECT_TRUE(f.Find<QRadioButton>("outputIscRadio")->isChecked());
    EXPECT_TRUE(f.Find("iscOutputFile")->isVisible());
    EXPECT_FALSE(f.Find("iscInputFile")->isVisible());
    QTest::mouseClick(f.Find("inputIscRadio"), Qt::LeftButton, {}, QPoint(6, f.Find("inputIscRadio")->height() / 2));
    EXPECT_TRUE(f.Find("iscInputFile")->isVisible());
    EXPECT_FALSE(f.Find("iscOutputFile")->isVisible());

    // A procedure's mark is the user's; a required one is not.
    auto* tree = f.Find<QTreeWidget>("actionTree");
    QTreeWidgetItem* optional = ItemOf(tree, QStringLiteral("PROGRAM"), QStringLiteral("proc_secure optional"));
    ASSERT_NE(optional, nullptr);
    EXPECT_EQ(optional->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(ItemOf(tree, QStringLiteral("PROGRAM"), QStringLiteral("PROC_ENABLE"))->flags() & Qt::ItemIsEnabled);
    tree->setFocus();
    tree->setCurrentItem(optional);
    QCoreApplication::processEvents();
    QTest::keyClick(tree->viewport(), Qt::Key_Space);
    ASSERT_TRUE(WaitFor([&] { return StateOf(f.frame.GetDeviceSetupPanel().View(), "PROGRAM/proc_secure optional") == 1; }, 2));
    EXPECT_TRUE(f.Modified());
    optional = ItemOf(tree, QStringLiteral("PROGRAM"), QStringLiteral("proc_secure optional"));
    EXPECT_EQ(optional->checkState(0), Qt::Checked);
    EXPECT_EQ(tree->currentItem(), optional) << "the tree keeps its place";

    // A BSDL file that does not parse empties its field and closes the ISC
    // fields; the one that parses opens them again.
    const std::string broken = f.shell.folder.File("broken.bsd");
    shelltest::WriteText(broken, "entity broken is\n attribute INSTRUCTION_LENGTH of broken : entity is ;\n");
    {
        BoxAnswer ok(QMessageBox::Ok);
        f.Enter("bsdlFile", broken);
        ASSERT_FALSE(ok.texts.empty());
        EXPECT_NE(ok.texts[0].find("Error parsing BSDL file. Defaulting to Bypass"), std::string::npos) << ok.texts[0];
    }
    EXPECT_EQ(f.Text("bsdlFile"), "");
    EXPECT_FALSE(f.Find("iscInputFile")->isEnabled());
    EXPECT_FALSE(f.Find("inputIscRadio")->isEnabled());
    f.Enter("bsdlFile", bsdl);
    EXPECT_TRUE(f.Find("iscInputFile")->isEnabled());
    EXPECT_EQ(std::string(f.Device()->GetBSDLFile()), bsdl);

    // The output radio shows the output field in the input's place.
    QTest::mouseClick(f.Find<QRadioButton>("outputIscRadio"), Qt::LeftButton);
    EXPECT_TRUE(f.Find("iscOutputFile")->isVisible());
    EXPECT_FALSE(f.Find("iscInputFile")->isVisible());
    EXPECT_TRUE(f.Find<QRadioButton>("outputIscRadio")->isChecked());
}

// The BSDL field emptied closes the ISC controls and Check Configuration
// refuses the device; the same file opened again (No to any saving) brings its
// BSDL file back and opens the controls with it, with the input row shown.
TEST(KestradPanelForms, AReopenedProjectOpensTheIscControlsItsEmptiedBsdlFieldClosed)
{
    Panels f;
    std::string error;
    f.board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad1532.json", error);
    ASSERT_TRUE(f.board) << error;
    sim::SetCurrentBoard(f.board);
    const std::string bsdl = f.Copy("sim/boards/cpld1532.bsd", "sim/boards/cpld1532.bsd");
    f.Copy("sim/boards/cpld1532_program.isc", "sim/boards/cpld1532_program.isc");
    const std::string project = f.Copy("examples/kestrad1532.xcf", "project/kestrad1532.xcf");
    const char* const iscControls[] = {"inputIscRadio", "outputIscRadio", "iscInputFile",
                                       "iscInputBrowse", "iscOutputFile", "iscOutputBrowse"};
    f.frame.OpenDocumentFile(project);
    for (const char* name : iscControls)
        ASSERT_TRUE(f.Find(name)->isEnabled()) << name;

    f.Enter("bsdlFile", "");
    for (const char* name : iscControls)
        EXPECT_FALSE(f.Find(name)->isEnabled()) << name;
    {
        shellqt::BoxesAnswered boxes({});
        f.frame.Action(kestrad::kcmd::kCheckConfiguration)->trigger();
        ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 30));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("BSDL File not found or invalid."), std::string::npos) << boxes.texts[0];
    }
    // The output row shown last: the file's BSDL file brings the input row.
    QTest::mouseClick(f.Find("outputIscRadio"), Qt::LeftButton, {}, QPoint(6, f.Find("outputIscRadio")->height() / 2));
    {
        shellqt::BoxesAnswered answers({QMessageBox::No});
        f.frame.OpenDocumentFile(project);
        for (const std::string& asked : answers.texts)
            EXPECT_NE(asked.find("Save current configuration setup?"), std::string::npos) << asked;
    }
    EXPECT_EQ(f.Text("bsdlFile"), bsdl);
    for (const char* name : iscControls)
        EXPECT_TRUE(f.Find(name)->isEnabled()) << name;
    EXPECT_TRUE(f.Find<QRadioButton>("inputIscRadio")->isChecked());
    EXPECT_TRUE(f.Find("iscInputFile")->isVisible());
    EXPECT_FALSE(f.Find("iscOutputFile")->isVisible());
    EXPECT_FALSE(f.Modified()) << "the file as it was read";
    // The fields work as before: a broken BSDL file still closes them.
    const std::string broken = f.shell.folder.File("broken.bsd");
    shelltest::WriteText(broken, "entity broken is\n attribute INSTRUCTION_LENGTH of broken : entity is ;\n");
    {
        BoxAnswer ok(QMessageBox::Ok);
        f.Enter("bsdlFile", broken);
    }
    EXPECT_FALSE(f.Find("iscInputFile")->isEnabled());
}

// A name typed into one ISC field and left by a click on the other radio:
// the click switches the rows, and each field keeps its text while hidden.
// Check Configuration Setup tells of an ISC data file that is not there, in
// a box and in the pane, before any run: the one the project names and one
// typed into the field over it.
TEST(KestradPanelForms, CheckConfigurationRefusesAMissingIscDataFile)
{
    Panels f;
    std::string error;
    f.board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad1532.json", error);
    ASSERT_TRUE(f.board) << error;
    sim::SetCurrentBoard(f.board);
    f.Copy("sim/boards/cpld1532.bsd", "sim/boards/cpld1532.bsd");
    const std::string isc = f.Copy("sim/boards/cpld1532_program.isc", "sim/boards/cpld1532_program.isc");
    const std::string project = f.Copy("examples/kestrad1532.xcf", "project/kestrad1532.xcf");
    const auto check = [&] {
        shellqt::BoxesAnswered boxes({});
        const std::size_t before = f.Pane().size();
        f.frame.Action(kestrad::kcmd::kCheckConfiguration)->trigger();
        EXPECT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 30));
        return std::make_pair(boxes.texts, f.Pane().substr(before));
    };
    f.frame.OpenDocumentFile(project);
    const auto [none, passed] = check();
    EXPECT_EQ(none, std::vector<std::string>{});
    EXPECT_NE(passed.find("Check configuration setup: Successful."), std::string::npos) << passed;

    const std::string typed = f.shell.folder.File("sim/boards/other.isc");
    f.Enter("iscInputFile", typed);
    fs::remove(isc);
    for (const std::string& missing : {typed, isc}) {
        SCOPED_TRACE(missing);
        const auto [boxes, pane] = check();
        const std::string said = "ISC data file " + missing + " cannot be found.";
        ASSERT_EQ(boxes.size(), 1u) << pane;
        EXPECT_NE(boxes[0].find(said), std::string::npos) << boxes[0];
        EXPECT_NE(pane.find(said), std::string::npos) << pane;
        EXPECT_NE(pane.find("Check configuration setup: Unsuccessful."), std::string::npos) << pane;
        // The project's own file checked next, as a user who empties the field.
        f.Enter("iscInputFile", "");
    }
}

// Check Configuration Setup on a DN-256 whose protection key is asked: the
// socket stays unpowered, lamp and supply, while the key dialog and the
// failure box wait and while a data file's failure is told, also once a
// check has left the project's pins holding the supply switch low; the
// supply comes on only for the chain's verification once every step has
// passed, and the frame switches it off after the check.
TEST(KestradPanelForms, CheckConfigurationPowersTheSocketOnlyOnceEveryStepHasPassed)
{
    Panels f;
    std::string error;
    f.board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad_dunor.json", error);
    ASSERT_TRUE(f.board) << error;
    sim::SetCurrentBoard(f.board);
    f.frame.OpenDocumentFile(f.project);
    ASSERT_EQ(f.Status(), "Ready");
    f.Enter("deviceName", "dn256");
    auto* lamp = f.Find<widgets::CLed>("ledVcc");
    ASSERT_NE(lamp, nullptr);
    // What the user sees on the panel, and what the socket gets.
    const auto powered = [&] {
        const bool lit = lamp->m_nState == 0;
        const bool supply = f.frame.GetHardwarePanel().VccOn();
        const bool socket = f.board->Responder() && f.board->Responder()->PowersChain();
        return std::string(lit ? "lamp " : "") + (supply ? "supply " : "") + (socket ? "socket" : "");
    };
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        const std::size_t before = f.Pane().size();
        f.frame.Action(kestrad::kcmd::kCheckConfiguration)->trigger();
        EXPECT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 30));
        EXPECT_EQ(powered(), "") << "after the check";
        return f.Pane().substr(before);
    };
    const auto passed = [](const std::string& pane) {
        return pane.find("JTAG Chain Verification. No Error.") != std::string::npos &&
               pane.find("Check configuration setup: Successful.") != std::string::npos;
    };

    // A check that needs no key passes, and leaves the switch pin low in the project.
    f.Choose("operationList", "Erase,Program,Verify");
    f.Enter("dataFile", f.shell.folder.File("project/u3.jed"));
    std::string pane = check("the JEDEC file");
    EXPECT_TRUE(passed(pane)) << pane;
    const XcfProjectOption* pins = f.frame.GetDeviceSetupPanel().Project()->GetOptions();
    EXPECT_EQ(pins->GetPinState("QOREN"), LOW);

    f.Enter("dataFile", "");
    f.Choose("accessList", "Advanced Security Keys Programming");
    {
        AnswerNext<CFlashProtectKeyDlg> cancel([](CFlashProtectKeyDlg& d) { d.reject(); });
        f.Choose("operationList", "Security Program Flash Protect Key");
        ASSERT_TRUE(cancel.seen);
    }
    // The key dialog closed: the check fails in a box.
    {
        std::string atDialog = "not asked", atBox = "not shown", box;
        AnswerNext<CFlashProtectKeyDlg> cancel([&](CFlashProtectKeyDlg& d) {
            atDialog = powered();
            d.reject();
        });
        AnswerNext<QMessageBox> ok([&](QMessageBox& b) {
            atBox = powered();
            box = widgets::FromQt(b.text());
            QTest::mouseClick(b.button(QMessageBox::Ok), Qt::LeftButton);
        });
        pane = check("no key");
        EXPECT_EQ(atDialog, "") << "while the key dialog waits";
        EXPECT_EQ(atBox, "") << "while the failure box waits";
        EXPECT_NE(box.find("Failed to read the Flash Protection Key setup structure."), std::string::npos) << box;
        EXPECT_NE(pane.find("Check configuration setup: Unsuccessful."), std::string::npos) << pane;
        EXPECT_EQ(pane.find("Chain Verification"), std::string::npos) << pane;
    }
    // The key given: the chain answers, which it does only in a powered socket.
    {
        std::string atDialog = "not asked";
        AnswerNext<CFlashProtectKeyDlg> give([&](CFlashProtectKeyDlg& d) {
            atDialog = powered();
            TypeIn(d, "key", "0123456789ABCDEF");
            TypeIn(d, "keyAgain", "0123456789ABCDEF");
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("apply")), Qt::LeftButton);
        });
        shellqt::BoxesAnswered boxes({});
        pane = check("the key given");
        EXPECT_EQ(atDialog, "") << "while the key dialog waits";
        EXPECT_EQ(boxes.texts, std::vector<std::string>{});
        EXPECT_TRUE(passed(pane)) << pane;
    }
    // A data file that is not there: told in a box, the socket unpowered.
    {
        f.Choose("accessList", "JTAG 1532 Mode");
        f.Choose("operationList", "Erase,Program,Verify");
        f.Enter("dataFile", f.shell.folder.File("project/none.jed"));
        std::string atBox = "not shown";
        AnswerNext<QMessageBox> ok([&](QMessageBox& b) {
            atBox = powered();
            QTest::mouseClick(b.button(QMessageBox::Ok), Qt::LeftButton);
        });
        pane = check("no data file");
        EXPECT_TRUE(ok.seen) << pane;
        EXPECT_EQ(atBox, "") << "while the data file's failure is told";
        EXPECT_NE(pane.find("Check configuration setup: Unsuccessful."), std::string::npos) << pane;
        EXPECT_EQ(pane.find("Chain Verification"), std::string::npos) << pane;
    }
}

// Download on the same DN-256: its check runs first, and the socket stays
// unpowered, lamp and supply, while a missing data file's failure box and
// the key dialog wait; the supply comes on only once every check has
// passed, for the run, and goes off after it.
TEST(KestradPanelForms, DownloadPowersTheSocketOnlyOnceEveryCheckHasPassed)
{
    Panels f;
    std::string error;
    f.board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad_dunor.json", error);
    ASSERT_TRUE(f.board) << error;
    sim::SetCurrentBoard(f.board);
    f.frame.OpenDocumentFile(f.project);
    ASSERT_EQ(f.Status(), "Ready");
    f.Enter("deviceName", "dn256");
    auto* lamp = f.Find<widgets::CLed>("ledVcc");
    ASSERT_NE(lamp, nullptr);
    const auto powered = [&] {
        const bool lit = lamp->m_nState == 0;
        const bool supply = f.frame.GetHardwarePanel().VccOn();
        const bool socket = f.board->Responder() && f.board->Responder()->PowersChain();
        return std::string(lit ? "lamp " : "") + (supply ? "supply " : "") + (socket ? "socket" : "");
    };
    const auto download = [&](const char* what) {
        SCOPED_TRACE(what);
        const std::size_t before = f.Pane().size();
        f.frame.Action(kestrad::kcmd::kDownload)->trigger();
        EXPECT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 60));
        EXPECT_EQ(powered(), "") << "after the run";
        return f.Pane().substr(before);
    };

    // A data file that is not there: told in a box, the socket unpowered.
    f.Choose("operationList", "Erase,Program,Verify");
    f.Enter("dataFile", f.shell.folder.File("project/none.jed"));
    {
        std::string atBox = "not shown";
        AnswerNext<QMessageBox> ok([&](QMessageBox& b) {
            atBox = powered();
            QTest::mouseClick(b.button(QMessageBox::Ok), Qt::LeftButton);
        });
        const std::string pane = download("no data file");
        EXPECT_TRUE(ok.seen) << pane;
        EXPECT_EQ(atBox, "") << "while the data file's failure is told";
        EXPECT_EQ(pane.find("Chain Verification"), std::string::npos) << pane;
        EXPECT_EQ(f.Status(), "FAILED") << pane;
    }
    // The key dialog of a protect-key operation waits unpowered, and a
    // closed one fails the run before the socket is touched.
    f.Enter("dataFile", "");
    f.Choose("accessList", "Advanced Security Keys Programming");
    {
        AnswerNext<CFlashProtectKeyDlg> cancel([](CFlashProtectKeyDlg& d) { d.reject(); });
        f.Choose("operationList", "Security Program Flash Protect Key");
        ASSERT_TRUE(cancel.seen);
    }
    {
        std::string atDialog = "not asked";
        AnswerNext<CFlashProtectKeyDlg> cancel([&](CFlashProtectKeyDlg& d) {
            atDialog = powered();
            d.reject();
        });
        shellqt::BoxesAnswered boxes({});
        const std::string pane = download("no key");
        EXPECT_EQ(atDialog, "") << "while the key dialog waits";
        EXPECT_EQ(pane.find("Chain Verification"), std::string::npos) << pane;
    }
    // Every check passed: the run powers the socket and the part is programmed.
    f.Choose("accessList", "JTAG 1532 Mode");
    f.Choose("operationList", "Erase,Program,Verify");
    f.Enter("dataFile", f.shell.folder.File("project/u3.jed"));
    const std::string pane = download("the JEDEC file");
    EXPECT_NE(pane.find("JTAG Chain Verification. No Error."), std::string::npos) << pane;
    EXPECT_EQ(f.Status(), "PASSED") << pane;
}

TEST(KestradPanelForms, AnIscRadioClickedFromATypedFieldSwitchesTheRows)
{
    Panels f;
    f.Copy("sim/boards/cpld1532.bsd", "sim/boards/cpld1532.bsd");
    f.Copy("sim/boards/cpld1532_program.isc", "sim/boards/cpld1532_program.isc");
    f.frame.OpenDocumentFile(f.Copy("examples/kestrad1532.xcf", "project/kestrad1532.xcf"));
    f.frame.show();
    f.frame.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &f.frame; }, 5));
    struct Step {
        const char* field;
        const char* typed;
        const char* radio;
        const char* shown;
    };
    const Step steps[] = {
        {"iscInputFile", "typed_in.isc", "outputIscRadio", "iscOutputFile"},
        {"iscOutputFile", "typed_out.isc", "inputIscRadio", "iscInputFile"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.radio);
        auto* field = f.Find<QLineEdit>(s.field);
        field->setFocus();
        ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }, 5));
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(s.typed));
        auto* radio = f.Find<QRadioButton>(s.radio);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_TRUE(radio->isChecked());
        EXPECT_TRUE(f.Find(s.shown)->isVisible());
        EXPECT_FALSE(field->isVisible());
        EXPECT_EQ(f.Text(s.field), s.typed);
    }
}

// Browse offers the .bsm files too, and a file chosen again is read again:
// the procedures' marks go back to what the file says.
TEST(KestradPanelForms, TheBsdlFileChosenAgainWithBrowseIsReadAgain)
{
    Panels f;
    const std::string bsdl = f.Copy("sim/boards/cpld1532.bsd", "sim/boards/cpld1532.bsd");
    f.Copy("sim/boards/cpld1532_program.isc", "sim/boards/cpld1532_program.isc");
    f.frame.OpenDocumentFile(f.Copy("examples/kestrad1532.xcf", "project/kestrad1532.xcf"));
    const auto choose = [&] {
        widgetstest::FileDialogAnswer answer(bsdl);
        QTest::mouseClick(f.Find<QPushButton>("bsdlBrowse"), Qt::LeftButton);
        ASSERT_TRUE(answer.seen);
        EXPECT_EQ(answer.title, "Open  BSDL  File");
        const QString filters = answer.filters.join(QLatin1Char(' '));
        EXPECT_TRUE(filters.contains(QStringLiteral("*.bsm"))) << widgets::FromQt(filters);
    };
    const kestrad::PanelView& view = f.frame.GetDeviceSetupPanel().View();
    choose();
    ASSERT_EQ(StateOf(view, "PROGRAM/proc_secure optional"), 2);
    auto* tree = f.Find<QTreeWidget>("actionTree");
    tree->setFocus();
    tree->setCurrentItem(ItemOf(tree, QStringLiteral("PROGRAM"), QStringLiteral("proc_secure optional")));
    QTest::keyClick(tree->viewport(), Qt::Key_Space);
    ASSERT_TRUE(WaitFor([&] { return StateOf(view, "PROGRAM/proc_secure optional") == 1; }, 2));
    choose();
    EXPECT_TRUE(WaitFor([&] { return StateOf(view, "PROGRAM/proc_secure optional") == 2; }, 2));
}

// The text a user reads on a control: its label's when it has one.
QString ShownText(QWidget* w)
{
    for (QLabel* l : w->window()->findChildren<QLabel*>())
        if (l->buddy() == w)
            return l->text();
    if (auto* group = qobject_cast<QGroupBox*>(w->parentWidget()))
        return group->title();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return {};
}

// The Alt+letter of a text, or 0.
QChar MnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return QChar();
}

// Each letter that Alt takes in the window now names one shown control.
void ExpectOneControlPerMnemonic(QWidget& window)
{
    std::map<QChar, QStringList> owners;
    for (QAction* menu : window.findChild<QMenuBar*>()->actions())
        if (const QChar c = MnemonicOf(menu->text()); !c.isNull())
            owners[c] << menu->text();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        if (const QChar c = MnemonicOf(text); !c.isNull())
            owners[c] << text;
    }
    for (const auto& [letter, texts] : owners)
        EXPECT_EQ(texts.size(), 1) << "Alt+" << QString(letter).toStdString() << ": "
                                   << texts.join(QStringLiteral(", ")).toStdString();
}

// Every caption, label and button of the Device Setup panel in both of its
// layouts reads as the panel names it (a mnemonic's "&" may sit on another
// letter of it), and no Alt+letter is shared by two shown controls.
TEST(KestradPanelForms, ThePanelsTextsReadAsTheyStandInBothLayouts)
{
    struct Case {
        const char* control;
        const char* text;
    };
    const auto expect = [](Panels& f, std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            QWidget* w = f.Find(c.control);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible()) << c.control;
            EXPECT_EQ(ShownText(w).remove(QLatin1Char('&')).toStdString(), c.text) << c.control;
        }
        ExpectOneControlPerMnemonic(f.frame);
    };
    Panels f;
    auto& container = f.frame.Container();
    EXPECT_EQ(container.Caption(0), QStringLiteral("Device Setup"));
    EXPECT_EQ(container.Panel(0), f.Find("deviceSetupPanel"));
    f.frame.OpenDocumentFile(f.project);
    expect(f, {{"deviceName", "Device:"},
               {"selectDevice", "Select..."},
               {"package", "Package"},
               {"dataFile", "Data File:"},
               {"dataBrowse", "Browse"},
               {"irLength", "Instruction Register Length:"},
               {"importIrLength", "Import..."},
               {"operationList", "Operation:"}});
    EXPECT_EQ(f.Find<QPushButton>("keyButton")->text().remove(QLatin1Char('&')), QStringLiteral("Key"));

    // A device of several access modes.
    f.Enter("deviceName", "dn256");
    expect(f, {{"accessList", "Device Access Options"}});

    f.Copy("sim/boards/cpld1532.bsd", "sim/boards/cpld1532.bsd");
    f.Copy("sim/boards/cpld1532_program.isc", "sim/boards/cpld1532_program.isc");
    {
        BoxAnswer no(QMessageBox::No); // the changed project is not saved
        f.frame.OpenDocumentFile(f.Copy("examples/kestrad1532.xcf", "project/kestrad1532.xcf"));
    }
    expect(f, {{"adapterList", "Adapter Footprint"},
               {"bsdlFile", "BSDL File (*.bsm or *.bsd)"},
               {"bsdlBrowse", "Browse"},
               {"inputIscRadio", "Input ISC Data File (*.isc)"},
               {"iscInputBrowse", "Browse"},
               {"outputIscRadio", "OutputISC Data File (*.isc)"},
               {"actionTree", "Action List :"}});
    QTest::mouseClick(f.Find<QRadioButton>("outputIscRadio"), Qt::LeftButton);
    expect(f, {{"iscOutputBrowse", "Browse"}});
}

TEST(KestradPanelForms, TheAccessModeChosenRefillsTheOperationsAndTheKeyButtonAsksForItsKey)
{
    Panels f;
    f.frame.OpenDocumentFile(f.project);
    EXPECT_FALSE(f.Find("accessList")->isVisible()) << "sf256 has one way of access";
    // A Dunor device's protection key: the button says so and asks for it.
    f.Enter("deviceName", "dn256");
    auto* key = f.Find<QPushButton>("keyButton");
    f.Choose("operationList", "Erase,Program,Verify");
    EXPECT_FALSE(key->isVisible());
    // The key operations are the keys list's, which starts at the encryption
    // key's; each asks for its key as it is chosen.
    f.Choose("accessList", "Advanced Security Keys Programming");
    ASSERT_TRUE(key->isVisible());
    EXPECT_EQ(key->text(), QStringLiteral("Security Ke&y..."));
    {
        AnswerNext<CFlashProtectKeyDlg> cancel([](CFlashProtectKeyDlg& d) { d.reject(); });
        f.Choose("operationList", "Security Program Flash Protect Key");
        EXPECT_TRUE(cancel.seen);
    }
    {
        AnswerNext<CFlashProtectKeyDlg> protect([](CFlashProtectKeyDlg& d) { d.reject(); });
        AnswerNext<CEncryptionKeyDlg> cancel([](CEncryptionKeyDlg& d) { d.reject(); });
        f.Choose("operationList", "Security Program Encryption Key");
        EXPECT_TRUE(protect.seen) << "this operation protects the flash too";
        EXPECT_TRUE(cancel.seen);
    }
    EXPECT_TRUE(key->isVisible());
    EXPECT_EQ(key->text(), QStringLiteral("Security Ke&y..."));
    {
        AnswerNext<CFlashProtectKeyDlg> cancel([](CFlashProtectKeyDlg& d) { d.reject(); });
        f.Choose("operationList", "Security Program Flash Protect Key");
        EXPECT_TRUE(cancel.seen);
    }
    ASSERT_TRUE(key->isVisible());
    EXPECT_EQ(key->text(), QStringLiteral("Protection Ke&y..."));
    AnswerNext<CFlashProtectKeyDlg> answer([](CFlashProtectKeyDlg& d) {
        auto* format = d.findChild<QComboBox*>(QStringLiteral("format"));
        format->setFocus();
        QTest::keyClick(format, Qt::Key_Up);
        TypeIn(d, "key", "0123456789ABCDEF");
        TypeIn(d, "keyAgain", "0123456789ABCDEF");
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("apply")), Qt::LeftButton);
    });
    QTest::mouseClick(key, Qt::LeftButton);
    ASSERT_TRUE(answer.seen);
    const SecurityOption* stored = f.Device()->GetDeviceOption()->GetSecurityOption();
    ASSERT_NE(stored, nullptr);
    // Stored in the reverse bit order of the shown key.
    EXPECT_EQ(std::string(stored->GetProtectKey()), "F7B3D591E6A2C480");

    // The encrypted file goes in with the key the part holds: no key asked.
    f.Choose("accessList", "Advanced Security Encryption File Programming");
    EXPECT_EQ(f.Entries("operationList"), std::vector<std::string>{"Security Erase,Program,Verify"});
    EXPECT_EQ(std::string(f.Device()->GetDeviceOption()->GetAccessMode()), "SECURITY");
    EXPECT_FALSE(key->isVisible());
    // Production programs the key with the file and the option: its button.
    f.Choose("accessList", "Advanced Security Production Programming");
    EXPECT_EQ(f.Entries("operationList"), std::vector<std::string>{"Security EPV with Encrypt Only Option"});
    EXPECT_EQ(std::string(f.Device()->GetDeviceOption()->GetAccessMode()), "SECPRODUCT");
    EXPECT_EQ(std::string(f.Device()->GetOperation()), "Security EPV with Encrypt Only Option");
    ASSERT_TRUE(key->isVisible());
    EXPECT_EQ(key->text(), QStringLiteral("Security Ke&y..."));

    // Another device's access modes: the list chooses the operations.
    f.Enter("deviceName", "vs128");
    ASSERT_TRUE(f.Find("accessList")->isVisible());
    EXPECT_EQ(f.Entries("accessList"), (std::vector<std::string>{"JTAG 1532 Mode", "JTAG Background Mode"}));
    f.Choose("accessList", "JTAG Background Mode");
    EXPECT_EQ(f.Entries("operationList"), std::vector<std::string>{"XSRAM Program"});
    EXPECT_EQ(std::string(f.Device()->GetDeviceOption()->GetAccessMode()), "X-SRAM");
    EXPECT_TRUE(f.Modified());
}

// The encryption key's operation asks for the protection key first: that
// key, applied, stays with the device when the encryption key is closed.
TEST(KestradPanelForms, AProtectionKeyAppliedBeforeAClosedEncryptionKeyIsKept)
{
    Panels f;
    f.frame.OpenDocumentFile(f.project);
    f.Enter("deviceName", "dn256");
    f.Choose("accessList", "Advanced Security Keys Programming");
    {
        // The page starts on the encryption key: away from it and back.
        AnswerNext<CFlashProtectKeyDlg> cancel([](CFlashProtectKeyDlg& d) { d.reject(); });
        f.Choose("operationList", "Security Program Flash Protect Key");
        ASSERT_TRUE(cancel.seen);
    }
    ASSERT_EQ(f.Device()->GetDeviceOption()->GetSecurityOption(), nullptr);
    AnswerNext<CFlashProtectKeyDlg> protect([](CFlashProtectKeyDlg& d) {
        auto* format = d.findChild<QComboBox*>(QStringLiteral("format"));
        format->setFocus();
        QTest::keyClick(format, Qt::Key_Up);
        TypeIn(d, "key", "0123456789ABCDEF");
        TypeIn(d, "keyAgain", "0123456789ABCDEF");
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("apply")), Qt::LeftButton);
    });
    AnswerNext<CEncryptionKeyDlg> close([](CEncryptionKeyDlg& d) { d.reject(); });
    f.Choose("operationList", "Security Program Encryption Key");
    ASSERT_TRUE(protect.seen);
    ASSERT_TRUE(close.seen);
    const SecurityOption* stored = f.Device()->GetDeviceOption()->GetSecurityOption();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(stored->GetProtectKey()), "F7B3D591E6A2C480");
}

// A file name typed and not yet left is what Ctrl+S saves and what the
// panel shows after it.
TEST(KestradPanelForms, SaveTakesTheFieldStillBeingTyped)
{
    Panels f;
    f.frame.OpenDocumentFile(f.project);
    ASSERT_FALSE(f.Modified());
    const std::string typed = f.Copy("examples/u3.jed", "project/typed.jed");
    TypeIn(f.frame, "dataFile", typed);
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    QWidget* field = f.Find("dataFile");
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(f.Text("dataFile"), typed);
    EXPECT_FALSE(f.Modified());
    EXPECT_NE(shelltest::ReadText(f.project).find("<File>" + typed + "</File>"), std::string::npos)
        << shelltest::ReadText(f.project);
}

// The example names its data file "u3.jed", beside it. Ctrl+S with nothing
// changed writes that name again (it used to write the path found, so that
// the project no longer moved with its folder), while the panel and its runs
// keep the file found; Save As into another folder names the file found,
// and a data file chosen anew is written as chosen. An imported legacy file
// likewise.
TEST(KestradPanelForms, SaveBesideTheProjectKeepsTheDataFileAsTheFileNamedIt)
{
    Panels f;
    ASSERT_NE(shelltest::ReadText(f.project).find("<File>u3.jed</File>"), std::string::npos);
    f.frame.OpenDocumentFile(f.project);
    const std::string found = f.shell.folder.File("project/u3.jed");
    ASSERT_EQ(f.Text("dataFile"), found);
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    QTest::keyClick(&f.frame, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(f.Modified());
    std::string saved = shelltest::ReadText(f.project);
    EXPECT_NE(saved.find("<File>u3.jed</File>"), std::string::npos) << saved;
    EXPECT_EQ(f.Text("dataFile"), found);
    EXPECT_EQ(std::string(f.Device()->GetFile()), found);

    // Reopened from what it wrote, the project finds the same file.
    f.frame.OpenDocumentFile(f.project);
    EXPECT_EQ(f.Text("dataFile"), found);

    const std::string elsewhere = f.shell.folder.File("other/moved.xcf");
    fs::create_directories(fs::path(elsewhere).parent_path());
    {
        widgetstest::FileDialogAnswer saveAs(elsewhere);
        ASSERT_TRUE(inusewin::MenuByKeys(&f.frame, Qt::Key_F, Qt::Key_A));
        ASSERT_TRUE(saveAs.seen && !saveAs.stuck);
    }
    saved = shelltest::ReadText(elsewhere);
    EXPECT_NE(saved.find("<File>" + found + "</File>"), std::string::npos) << saved;

    // Back beside the example: a file the user chose is written as chosen.
    f.frame.OpenDocumentFile(f.project);
    const std::string typed = f.Copy("examples/u3.jed", "project/typed.jed");
    ASSERT_EQ(widgets::FromQt(f.frame.windowTitle()).find(f.project), 0u) << widgets::FromQt(f.frame.windowTitle());
    TypeIn(f.frame, "dataFile", typed);
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    QTest::keyClick(f.Find("dataFile"), Qt::Key_S, Qt::ControlModifier);
    saved = shelltest::ReadText(f.project);
    EXPECT_NE(saved.find("<File>" + typed + "</File>"), std::string::npos) << saved;

    // A legacy file imported finds its data file beside it too, and Save As
    // beside it names the file as it did.
    const std::string dld = f.shell.folder.File("project/socket.dld");
    shelltest::WriteText(dld, "sf256  JPV    u3.jed\r\n");
    f.frame.OpenDocumentFile(dld);
    EXPECT_EQ(f.Text("dataFile"), found);
    const std::string again = f.shell.folder.File("project/again.dld");
    {
        widgetstest::FileDialogAnswer saveAs(again);
        ASSERT_TRUE(inusewin::MenuByKeys(&f.frame, Qt::Key_F, Qt::Key_A));
        ASSERT_TRUE(saveAs.seen && !saveAs.stuck);
    }
    EXPECT_EQ(shelltest::ReadText(again), "sf256  JPV    u3.jed\r\n");
}

TEST(KestradPanelForms, TheAdditionalPaneShowsForAnFpgaAndTakesItsFilesTrimmed)
{
    Panels f;
    f.frame.OpenDocumentFile(f.project);
    kestrad::CKestradWnd& container = f.frame.Container();
    EXPECT_FALSE(container.Layout().At(1).shown);
    f.Enter("deviceName", "kf1k");
    EXPECT_TRUE(container.Layout().At(1).shown);
    container.ShowPanel(1, true, false);
    ASSERT_TRUE(WaitFor([&] { return f.Find("readBackBrowse")->isVisible(); }, 2));
    ExpectOneControlPerMnemonic(f.frame);

    // Chosen with Browse: the name without the blanks it ended with.
    const std::string readBack = f.shell.folder.File("verify.rbk ");
    shelltest::WriteText(readBack, "read back");
    widgetstest::FileDialogAnswer choose(readBack);
    QTest::mouseClick(f.Find<QPushButton>("readBackBrowse"), Qt::LeftButton);
    ASSERT_TRUE(choose.seen);
    EXPECT_EQ(choose.title, "Open Read Back File");
    const std::string trimmed = f.shell.folder.File("verify.rbk");
    EXPECT_EQ(f.Text("readBackFile"), trimmed);
    kestrad::CAdditionalSetupPane& pane = f.frame.GetOptionPanel();
    EXPECT_EQ(pane.ReadBackFile(), trimmed);
    TypeIn(f.frame, "maskFile", "verify.msk");
    EXPECT_EQ(pane.MaskFile(), "verify.msk");
    // Empty names change neither field.
    pane.ShowFileNames("", "");
    EXPECT_EQ(f.Text("readBackFile"), trimmed);
    EXPECT_EQ(f.Text("maskFile"), "verify.msk");

    f.Enter("deviceName", "sf256");
    EXPECT_FALSE(container.Layout().At(1).shown) << "no FPGA, no pane";
    // The FPGA chosen anew starts without the files of the device before.
    f.Enter("deviceName", "kf1k");
    EXPECT_TRUE(container.Layout().At(1).shown);
    EXPECT_EQ(f.Text("readBackFile"), "");
    EXPECT_EQ(f.Text("maskFile"), "");
    EXPECT_EQ(pane.ReadBackFile(), "");
    EXPECT_EQ(pane.MaskFile(), "");
}

// An FPGA's read-back and mask files go into the project when it runs, and
// come back into the pane with the saved project.
TEST(KestradPanelForms, TheAdditionalPanesFilesGoWithTheProjectFromARun)
{
    Panels f;
    f.frame.OpenDocumentFile(f.project);
    f.Enter("deviceName", "kf1k");
    f.frame.Container().ShowPanel(1, true, false);
    ASSERT_TRUE(WaitFor([&] { return f.Find("readBackFile")->isVisible(); }, 2));
    TypeIn(f.frame, "readBackFile", "verify.rbk");
    TypeIn(f.frame, "maskFile", "verify.msk");
    ASSERT_TRUE(f.Enabled(kestrad::kcmd::kCheckConfiguration));
    BoxAnswer ok(QMessageBox::Ok); // the board holds no such FPGA
    f.frame.OnCommand(kestrad::kcmd::kCheckConfiguration);
    ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 30));
    EXPECT_STREQ(f.Device()->GetReadBackFile(), "verify.rbk");
    EXPECT_STREQ(f.Device()->GetMaskFile(), "verify.msk");

    f.frame.OnCommand(kestrad::kcmd::kSave);
    TypeIn(f.frame, "readBackFile", "");
    TypeIn(f.frame, "maskFile", "");
    f.frame.OpenDocumentFile(f.project);
    EXPECT_EQ(f.Text("readBackFile"), "verify.rbk");
    EXPECT_EQ(f.Text("maskFile"), "verify.msk");
}

TEST(KestradPanelForms, SelectDeviceGivesTheProjectTheChosenDeviceAndItsSetting)
{
    Panels f;
    f.frame.OpenDocumentFile(f.project);
    std::string opened;
    AnswerNext<dialogwindows::CSelectDeviceDlg> cancel([&](dialogwindows::CSelectDeviceDlg& d) {
        opened = widgets::FromQt(d.findChild<QComboBox*>(QStringLiteral("device"))->currentText());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    QTest::mouseClick(f.Find<QPushButton>("selectDevice"), Qt::LeftButton);
    ASSERT_TRUE(cancel.seen);
    EXPECT_EQ(opened, "sf256") << "the dialog opens on the project's device";
    EXPECT_EQ(f.Text("deviceName"), "sf256");
    EXPECT_FALSE(f.Modified());

    AnswerNext<dialogwindows::CSelectDeviceDlg> pick([](dialogwindows::CSelectDeviceDlg& d) {
        TypeIn(d, "family", "BrenvokDunor2");
        TypeIn(d, "device", "dn256");
        TypeIn(d, "package", "SIM8");
        QTest::keyClick(&d, Qt::Key_Return);
    });
    QTest::mouseClick(f.Find<QPushButton>("selectDevice"), Qt::LeftButton);
    ASSERT_TRUE(pick.seen);
    EXPECT_EQ(f.Text("deviceName"), "dn256");
    EXPECT_EQ(f.Text("package"), "SIM8");
    EXPECT_EQ(std::string(f.Device()->GetName()), "dn256");
    EXPECT_EQ(std::string(f.Device()->GetKestradSetting()), "00100000");
    EXPECT_TRUE(f.Modified());
}

// A device described only by an SVF file, chosen from the database's
// generic family: its voltage buttons stand over the lamps and take the
// user's choice, and the run powers the board at that voltage.
TEST(KestradPanelForms, AnSvfDevicesVoltageIsChosenByKeysAndTheRunUsesIt)
{
    Panels f;
    auto* unit = dynamic_cast<sim::SimKestrad*>(f.board->Responder());
    ASSERT_NE(unit, nullptr);
    AnswerNext<dialogwindows::CSelectDeviceDlg> pick([](dialogwindows::CSelectDeviceDlg& d) {
        TypeIn(d, "family", "Generic JTAG Device");
        TypeIn(d, "device", "JTAG-SVF");
        QTest::keyClick(&d, Qt::Key_Return);
    });
    QTest::mouseClick(f.Find<QPushButton>("selectDevice"), Qt::LeftButton);
    ASSERT_TRUE(pick.seen);
    ASSERT_EQ(f.Text("deviceName"), "JTAG-SVF");
    // Its adapter row and supply buttons widen the window: none squeezed
    // (the instruction length's caption lost its end).
    QCoreApplication::processEvents();
    const QStringList clipped = widgets::WalkClipped(f.frame, QStringLiteral("Kestrad"));
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
    for (const char* button : {"volt18", "volt25", "volt33", "volt50"})
        EXPECT_TRUE(f.Find<QPushButton>(button)->isVisible()) << button;

    const std::string svf = f.shell.folder.File("project/id.svf");
    shelltest::WriteText(svf, "STATE RESET;\r\nSIR 8 TDI (01);\r\n"
                              "SDR 32 TDI (00000000) TDO (3C7E2EFB) MASK (FFFFFFFF);\r\n");
    f.Enter("dataFile", svf);
    QTest::mouseClick(f.Find<QPushButton>("volt33"), Qt::LeftButton);
    EXPECT_TRUE(f.Find<QPushButton>("volt33")->isChecked());
    EXPECT_EQ(f.frame.GetHardwarePanel().CurrentSetting(), "00101100");
    EXPECT_EQ(f.Status(), "Ready");

    const std::size_t before = unit->Commands().size();
    f.frame.Action(kestrad::kcmd::kDownload)->trigger();
    ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 30));
    EXPECT_EQ(f.Status(), "PASSED") << f.Pane();
    const std::vector<std::string> sent(unit->Commands().begin() + static_cast<long>(before), unit->Commands().end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "10101100"), sent.end()) << "the supply on at 3.3 V";
    for (const std::string& c : sent)
        if (c != "00000000") {
            EXPECT_EQ(c.substr(2, 2), "10") << c << ": every setting of the run at 3.3 V";
        }
}

// Kestrad's own Select Device: the adapters of the package chosen, an empty
// choice opening on the generic family.
// The project's flash programmer as the XCF file holds it.
struct FlashProject {
    std::string operation, file, flash, family, vendor, partNumber, program, process;
    int flashes = 0;
    unsigned size = 0, start = 0;
    bool programmer = false;
    bool operator==(const FlashProject&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FlashProject& p)
{
    return out << p.operation << "|" << p.file << "|" << p.flash << "|" << p.family << "|" << p.vendor << "|"
               << p.partNumber << "|" << p.program << "|" << p.process << "|" << p.flashes << "|" << p.size << "|"
               << p.start << "|" << p.programmer;
}

FlashProject ReadFlashProject(tarkon::ShellContext& context, const std::string& path)
{
    FlashProject p;
    chainview::XcfFileRead read = chainview::ReadXcfFile(context, path);
    EXPECT_TRUE(read.project) << path << read.errors;
    if (!read.project || read.project->GetChainCount() != 1 || read.project->GetChain(0)->GetDeviceCount() != 1) {
        ADD_FAILURE() << path << ": one chain of one device";
        return p;
    }
    XcfChainDev* device = read.project->GetChain(0)->GetDevice(0);
    const auto text = [](const char* t) { return std::string(t ? t : ""); };
    p.operation = text(device->GetOperation());
    p.file = fs::path(text(device->GetFile())).filename().string();
    p.programmer = IsFlashProgrammerDevice(device);
    p.program = text(read.project->GetOptions()->GetProgramMode());
    p.process = text(read.project->GetOptions()->GetProcessType());
    const XcfFPGALoader* loader = device->GetFPGALoader();
    const XcfFlashDevice* flash = loader ? loader->GetFlashDeviceInfo() : nullptr;
    if (!flash) {
        ADD_FAILURE() << path << ": no flash behind the loader";
        return p;
    }
    p.flash = text(flash->GetName());
    p.family = text(flash->GetFamilyName());
    p.vendor = text(flash->GetVendor());
    p.partNumber = text(flash->GetPON());
    p.flashes = flash->GetNumberFlash();
    p.size = flash->GetDeviceSize();
    p.start = flash->GetAddressBase();
    return p;
}

// The example flash project built from an empty window by keys: Select...
// with the family "FPGA Loader" and its "Flash Programmer" (or the loader
// itself), the flash, its data file and operation set up in the SPI flash
// dialog, Ctrl+S into a new file, which holds what the example holds, and
// Download programs the flash behind the FPGA of the simulated unit as the
// example does.
void BuildTheFlashExampleByKeys(const std::string& programmer)
{
    Panels f;
    const std::string boardFile = std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad_flash.json";
    std::string error;
    f.board = sim::SimBoard::Load(boardFile, error);
    ASSERT_TRUE(f.board) << error;
    sim::SetCurrentBoard(f.board);
    const std::string image = f.Copy("examples/flash.mcs", "user/flash.mcs");
    const std::string saved = f.shell.folder.File("user/flash.xcf");

    std::vector<std::string> operations;
    AnswerNext<dialogwindows::CSelectVendorDeviceDlg> flash([](dialogwindows::CSelectVendorDeviceDlg& d) {
        TypeIn(d, "family", "SimSPI Flash");
        TypeIn(d, "vendor", "Tarkon");
        TypeIn(d, "device", "simspi8");
        TypeIn(d, "package", "SO8");
        QTest::keyClick(&d, Qt::Key_Return);
    });
    widgetstest::FileDialogAnswer data(image);
    AnswerNext<dialogwindows::CRovik2FlashDeviceInfoDlg> setup([&](dialogwindows::CRovik2FlashDeviceInfoDlg& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("browse")), Qt::LeftButton);
        auto* list = d.findChild<QComboBox*>(QStringLiteral("operation"));
        for (int i = 0; i < list->count(); ++i)
            operations.push_back(widgets::FromQt(list->itemText(i)));
        const int at = list->findText(QStringLiteral("SPI Flash Erase,Program,Verify"));
        list->setFocus();
        while (list->currentIndex() < at)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > at)
            QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(&d, Qt::Key_Return);
        if (d.isVisible())
            d.reject();
    });
    AnswerNext<dialogwindows::CSelectDeviceDlg> pick([&](dialogwindows::CSelectDeviceDlg& d) {
        TypeIn(d, "family", "FPGA Loader");
        TypeIn(d, "device", programmer);
        QTest::keyClick(&d, Qt::Key_Return);
        if (d.isVisible())
            d.reject();
    });
    {
        // A refusal is answered and kept, so that the test tells it.
        shellqt::BoxesAnswered refusals({});
        QTest::mouseClick(f.Find<QPushButton>("selectDevice"), Qt::LeftButton);
        ASSERT_TRUE(pick.seen);
        ASSERT_TRUE(setup.seen) << "Select Device refused the flash programmer: "
                                << (refusals.texts.empty() ? "" : refusals.texts.front());
    }
    EXPECT_TRUE(flash.seen);
    EXPECT_TRUE(data.seen);
    EXPECT_EQ(setup.title, "SPI Serial Flash Device");
    EXPECT_EQ(operations.size(), 10u) << "the loader's SPI operations";
    EXPECT_EQ(f.Text("deviceName"), "FPGA Loader");
    EXPECT_EQ(f.Text("dataFile"), image);
    auto* list = f.Find<QComboBox>("operationList");
    EXPECT_EQ(widgets::FromQt(list->currentText()), "SPI Flash Erase,Program,Verify");
    EXPECT_EQ(f.frame.GetDeviceSetupPanel().m_strKestradSetting, "00101100") << "the loader at 3.3 V";
    EXPECT_TRUE(f.Modified());

    widgetstest::FileDialogAnswer saveAs(saved);
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    QTest::keyClick(&f.frame, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(saveAs.seen);
    ASSERT_TRUE(fs::is_regular_file(saved));
    EXPECT_FALSE(f.Modified());
    const FlashProject example =
        ReadFlashProject(f.shell.context, std::string(TARKON_SOURCE_DIR) + "/examples/kestrad_flash.xcf");
    EXPECT_EQ(ReadFlashProject(f.shell.context, saved), example) << shelltest::ReadText(saved);

    // Download of the project built, then of the example on a fresh unit:
    // the flash holds the same bytes.
    const auto download = [&](const char* project) {
        shellqt::BoxesAnswered boxes({});
        f.frame.Action(kestrad::kcmd::kDownload)->trigger();
        EXPECT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 60)) << project;
        EXPECT_EQ(boxes.texts, std::vector<std::string>{}) << project << ": the run asks nothing";
        EXPECT_EQ(f.Status(), "PASSED") << project << f.Pane();
        return nlohmann::json::parse(f.board->DumpState())["flashes"][0]["memory"].get<std::string>();
    };
    const std::string built = download("built");
    EXPECT_NE(f.Pane().find("Device1 FPGA Loader: simspi8: SPI Flash Erase,Program,Verify"), std::string::npos)
        << f.Pane();
    EXPECT_NE(f.Pane().find("Operation: Successful."), std::string::npos) << f.Pane();
    EXPECT_NE(built.substr(0, 64), std::string(64, 'F')) << "programmed, not the erased flash";
    f.board = sim::SimBoard::Load(boardFile, error);
    ASSERT_TRUE(f.board) << error;
    sim::SetCurrentBoard(f.board);
    {
        // The run stored the data's size: the project asks to be saved first.
        shellqt::BoxesAnswered keep({QMessageBox::No});
        f.frame.OpenDocumentFile(f.Copy("examples/kestrad_flash.xcf", "user/kestrad_flash.xcf"));
    }
    // The fresh unit is taken up as a user takes up a unit plugged in again.
    f.frame.Action(kestrad::kcmd::kEnableProgrammer)->trigger();
    ASSERT_TRUE(WaitFor([&] { return f.Status() == "Ready"; }, 20)) << f.Status();
    EXPECT_TRUE(download("example") == built) << "the example's flash differs from the one built";
}

TEST(KestradPanelForms, TheFlashExampleIsBuiltByKeysSavedAndProgrammed)
{
    for (const char* programmer : {"Flash Programmer", "FPGA Loader"}) {
        SCOPED_TRACE(programmer);
        BuildTheFlashExampleByKeys(programmer);
        if (HasFatalFailure())
            return;
    }
}

// The flash example opened with File > Open shows its SPI flash mode and
// offers only the flash operations, each of which runs on the unit; reading
// back is offered once the flash names a file to save into.
TEST(KestradPanelForms, TheFlashExampleOpenedByTheMenuRunsEveryOperationItOffers)
{
    Panels f;
    std::string error;
    f.board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad_flash.json", error);
    ASSERT_TRUE(f.board) << error;
    sim::SetCurrentBoard(f.board);
    f.Copy("examples/flash.mcs", "user/flash.mcs");
    const std::string example = f.Copy("examples/kestrad_flash.xcf", "user/kestrad_flash.xcf");
    const auto open = [&](const std::string& path) {
        widgetstest::FileDialogAnswer choose(path);
        // The runs stored the data's size: the project is left unsaved.
        shellqt::BoxesAnswered keep({QMessageBox::No});
        f.frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
        QTest::keyClick(&f.frame, Qt::Key_O, Qt::ControlModifier);
        ASSERT_TRUE(choose.seen);
        ASSERT_NE(f.frame.GetDeviceSetupPanel().View().title.find(fs::path(path).filename().string()),
                  std::string::npos);
    };
    const auto runs = [&](const std::string& operation, const std::string& line = "Device1 sl10: simspi8: ") {
        SCOPED_TRACE(operation);
        f.Choose("operationList", operation);
        EXPECT_EQ(std::string(f.Device()->GetOperation()), operation);
        shellqt::BoxesAnswered boxes({});
        f.frame.Action(kestrad::kcmd::kDownload)->trigger();
        ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 60));
        EXPECT_EQ(boxes.texts, std::vector<std::string>{});
        EXPECT_EQ(f.Status(), "PASSED") << f.Pane();
        EXPECT_NE(f.Pane().rfind(line + operation), std::string::npos) << f.Pane();
        EXPECT_EQ(f.Pane().find("Failed to read algorithm file"), std::string::npos) << f.Pane();
    };

    open(example);
    auto* modes = f.Find<QComboBox>("accessList");
    ASSERT_TRUE(modes->isVisible());
    EXPECT_EQ(widgets::FromQt(modes->currentText()), "SPI Flash Programming");
    EXPECT_EQ(f.Entries("accessList"), (std::vector<std::string>{"JTAG 1532 Mode", "SPI Flash Programming"}));
    const std::vector<std::string> flashOperations = {"SPI Flash Erase,Program,Verify", "SPI Flash Program,Verify",
                                                      "SPI Flash Verify Only", "SPI Flash Erase All",
                                                      "SPI Flash Blank Check"};
    EXPECT_EQ(f.Entries("operationList"), flashOperations) << "no read-back without a file to read into";
    EXPECT_EQ(widgets::FromQt(f.Find<QComboBox>("operationList")->currentText()), "SPI Flash Erase,Program,Verify");
    for (const std::string& operation : f.Entries("operationList"))
        runs(operation);
    // Away to the device's own mode, whose operations run on the FPGA
    // itself, and back: the flash list again.
    f.Choose("accessList", "JTAG 1532 Mode");
    EXPECT_EQ(std::string(f.Device()->GetDeviceOption()->GetAccessMode()), "JTAG");
    EXPECT_EQ(f.Entries("operationList"), (std::vector<std::string>{"Bypass", "Verify ID"}));
    for (const std::string& operation : f.Entries("operationList"))
        runs(operation, "Device1 sl10:");
    {
        // On a unit whose FPGA answers another ID the ID check fails.
        nlohmann::json other = nlohmann::json::parse(
            shelltest::ReadText(std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad_flash.json"));
        other["devices"][0]["idcode"] = "0x4D2A2EFB";
        const std::shared_ptr<sim::SimBoard> held = f.board;
        f.board = sim::SimBoard::Parse(other.dump(), "other.json", error);
        ASSERT_TRUE(f.board) << error;
        sim::SetCurrentBoard(f.board);
        f.Choose("operationList", "Verify ID");
        shellqt::BoxesAnswered boxes({});
        f.frame.Action(kestrad::kcmd::kDownload)->trigger();
        ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 60));
        EXPECT_EQ(f.Status(), "FAILED") << f.Pane();
        f.board = held;
        sim::SetCurrentBoard(f.board);
    }
    f.Choose("accessList", "SPI Flash Programming");
    EXPECT_EQ(std::string(f.Device()->GetDeviceOption()->GetAccessMode()), "SPI Flash Programming");
    EXPECT_EQ(f.Entries("operationList"), flashOperations);

    // The flash with a file to save into offers the read-back, which writes it.
    const std::string readBack = f.shell.folder.File("user/read.mcs");
    std::string text = shelltest::ReadText(example);
    const std::size_t flashEnd = text.rfind("</Device>", text.find("</FlashDevice>"));
    ASSERT_NE(flashEnd, std::string::npos);
    text.insert(flashEnd, "<ReadBackFile>" + readBack + "</ReadBackFile>");
    const std::string withReadBack = f.shell.folder.File("user/read_back.xcf");
    shelltest::WriteText(withReadBack, text);
    open(withReadBack);
    const std::vector<std::string> offered = f.Entries("operationList");
    EXPECT_NE(std::find(offered.begin(), offered.end(), "SPI Flash Read and Save"), offered.end());
    runs("SPI Flash Read and Save");
    EXPECT_TRUE(fs::is_regular_file(readBack));

    // The device set up anew has no loader: no flash mode either.
    f.Enter("deviceName", "SL10");
    EXPECT_EQ(f.Entries("accessList"), std::vector<std::string>{"JTAG 1532 Mode"});
    EXPECT_EQ(std::string(f.Device()->GetDeviceOption()->GetAccessMode()), "JTAG");
}

// The flash example leaves out its flash's ReInitialize. Ctrl+S with
// nothing changed keeps the flash (the save used to write the loader
// without it, and the file saved then found no flash to program); reopened,
// the saved file programs the flash, and a change to the flash the panel
// runs is what the next save writes (the copy in the file's flash chain was
// written instead).
TEST(KestradPanelForms, CtrlSOfTheFlashExampleKeepsItsFlashAndTheChangesToIt)
{
    Panels f;
    std::string error;
    f.board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad_flash.json", error);
    ASSERT_TRUE(f.board) << error;
    sim::SetCurrentBoard(f.board);
    f.Copy("examples/flash.mcs", "user/flash.mcs");
    const std::string example = f.Copy("examples/kestrad_flash.xcf", "user/kestrad_flash.xcf");
    ASSERT_EQ(shelltest::ReadText(example).find("ReInitialize"), std::string::npos);
    const auto save = [&] {
        f.frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
        QTest::keyClick(&f.frame, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(f.Modified());
    };
    f.frame.OpenDocumentFile(example);
    save();
    std::string saved = shelltest::ReadText(example);
    const std::size_t flash = saved.find("<FlashDevice>");
    ASSERT_NE(flash, std::string::npos) << saved;
    EXPECT_NE(saved.find("<Name>simspi8</Name>", flash), std::string::npos) << saved;

    f.frame.OpenDocumentFile(example);
    {
        shellqt::BoxesAnswered boxes({});
        f.frame.Action(kestrad::kcmd::kDownload)->trigger();
        ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 60));
        EXPECT_EQ(boxes.texts, std::vector<std::string>{});
    }
    EXPECT_EQ(f.Status(), "PASSED") << f.Pane();

    const std::string readBack = f.shell.folder.File("user/read.mcs");
    f.Device()->GetFPGALoader()->GetFlashDeviceInfo()->SetReadBackFile(readBack.c_str());
    save();
    saved = shelltest::ReadText(example);
    EXPECT_NE(saved.find("<ReadBackFile>" + readBack + "</ReadBackFile>"), std::string::npos) << saved;
}

TEST(KestradPanelForms, SelectDeviceShowsTheChosenPackagesAdapters)
{
    Panels f;
    const std::unique_ptr<DeviceList> adapters =
        dialogstest::ReadXdf(TARKON_SOURCE_DIR "/programs/kestrad/dialogs/tests/data/KestradSelectDevices.xdf");
    ASSERT_TRUE(adapters);
    kestrad::QtKestradUi ui(f.shell.context, &f.frame);
    const auto entries = [](QComboBox* box) {
        std::vector<std::string> texts;
        for (int i = 0; i < box->count(); ++i)
            texts.push_back(widgets::FromQt(box->itemText(i)));
        return texts;
    };
    std::vector<std::string> first, second;
    std::string label;
    AnswerNext<dialogwindows::CSelectDeviceDlg> pick([&](dialogwindows::CSelectDeviceDlg& d) {
        auto* adapter = d.findChild<QComboBox*>(QStringLiteral("adapter"));
        ASSERT_NE(adapter, nullptr);
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->buddy() == adapter)
                label = widgets::FromQt(l->text());
        first = entries(adapter);
        TypeIn(d, "package", "TQ100");
        second = entries(adapter);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    const std::optional<kestrad::DeviceChoice> choice = ui.SelectDeviceFrom(*adapters, "sl128");
    ASSERT_TRUE(pick.seen);
    EXPECT_EQ(label, "Kestrad Adapter Support:");
    EXPECT_EQ(first, (std::vector<std::string>{"KA-8 (Tarkon)", "SE-8W (Sockeye)"}));
    EXPECT_EQ(second, std::vector<std::string>{"KA-100 (Tarkon)"});
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->package, "TQ100");
    EXPECT_EQ(choice->setting, "00000000") << "a package without a setting";

    std::string family, device;
    AnswerNext<dialogwindows::CSelectDeviceDlg> look([&](dialogwindows::CSelectDeviceDlg& d) {
        family = widgets::FromQt(d.findChild<QComboBox*>(QStringLiteral("family"))->currentText());
        device = widgets::FromQt(d.findChild<QComboBox*>(QStringLiteral("device"))->currentText());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_FALSE(ui.SelectDeviceFrom(*adapters, "no such device"));
    ASSERT_TRUE(look.seen);
    EXPECT_EQ(family, "Generic JTAG Device");
    EXPECT_EQ(device, "generic");
}

TEST(KestradPanelForms, TheFileToolsOfTheOptionsMenuSpeakKestradsWords)
{
    Panels f;
    const std::string a = f.Copy("examples/u3.jed", "a.jed");
    const std::string b = f.Copy("examples/u3.jed", "b.jed");
    const std::string report = f.shell.folder.File("compare.out");
    std::vector<std::string> said, unwritten;
    AnswerNext<dialogwindows::CJedecCompareDlg> compare([&](dialogwindows::CJedecCompareDlg& d) {
        auto* view = d.findChild<QPushButton*>(QStringLiteral("view"));
        EXPECT_FALSE(view->isEnabled()) << "nothing to view before a comparison";
        TypeIn(d, "firstFile", a);
        TypeIn(d, "secondFile", b);
        TypeIn(d, "outputFile", report);
        {
            BoxAnswer ok(QMessageBox::Ok);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        }
        EXPECT_TRUE(view->isEnabled());
        // The report went away before View: Kestrad's words.
        fs::remove(report);
        {
            BoxAnswer ok(QMessageBox::Ok);
            QTest::mouseClick(view, Qt::LeftButton);
            said = ok.texts;
        }
        // A report that cannot be written: nothing to view, and no word of it.
        TypeIn(d, "outputFile", f.shell.folder.File("none/compare.out"));
        {
            BoxAnswer ok(QMessageBox::Ok);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
            unwritten = ok.texts;
        }
        EXPECT_FALSE(view->isEnabled());
        d.reject();
    });
    f.frame.OnCommand(kestrad::kcmd::kJedecCompare);
    ASSERT_TRUE(compare.seen);
    ASSERT_EQ(unwritten.size(), 1u);
    EXPECT_NE(unwritten[0].find("could not be written"), std::string::npos) << unwritten[0];
    EXPECT_EQ(unwritten[0].find("View the output file"), std::string::npos) << unwritten[0];
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Error opening Report file"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("No OPEN is done."), std::string::npos) << said[0];

    // The converter: a data file ending in ".Bit" is no bitstream but a
    // JEDEC file, and one without fuses is refused before converting.
    const std::string mixed = f.shell.folder.File("image.Bit");
    shelltest::WriteText(mixed, std::string(1001, '\x5A'));
    std::vector<std::string> refused;
    std::string device;
    QString iscLabel, overwriteBox;
    AnswerNext<dialogwindows::CISCDeviceInfoDlg> convert([&](dialogwindows::CISCDeviceInfoDlg& d) {
        for (QLabel* label : d.findChildren<QLabel*>())
            if (label->buddy() == d.findChild<QWidget*>(QStringLiteral("iscFile")))
                iscLabel = label->text().remove(QLatin1Char('&'));
        overwriteBox = d.findChild<QCheckBox*>(QStringLiteral("overwriteUsercode"))->text().remove(QLatin1Char('&'));
        AnswerNext<dialogwindows::CSelectDeviceCompactDlg> select(
            [](dialogwindows::CSelectDeviceCompactDlg& s) { QTest::keyClick(&s, Qt::Key_Return); });
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("select")), Qt::LeftButton);
        EXPECT_TRUE(select.seen);
        device = widgets::FromQt(d.findChild<QLineEdit*>(QStringLiteral("device"))->text());
        {
            // An empty ISC data file name: View does nothing.
            BoxAnswer ok(QMessageBox::Ok);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("view")), Qt::LeftButton);
            QTest::qWait(50);
            EXPECT_TRUE(ok.texts.empty());
        }
        TypeIn(d, "dataFile", mixed);
        TypeIn(d, "iscFile", f.shell.folder.File("image.isc"));
        {
            BoxAnswer ok(QMessageBox::Ok);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
            refused = ok.texts;
        }
        d.reject();
    });
    f.frame.OnCommand(kestrad::kcmd::kIscConverter);
    ASSERT_TRUE(convert.seen);
    EXPECT_EQ(iscLabel.toStdString(), "ISC Data File (*.ISC)");
    EXPECT_EQ(overwriteBox.toStdString(), "Overwrite Usercode in ISC data file with CRC");
    EXPECT_FALSE(device.empty()) << "Select chose the first device of a family with an ISC release";
    ASSERT_FALSE(refused.empty());
    EXPECT_NE(refused[0].find("JEDEC file is invalid"), std::string::npos) << refused[0];
    EXPECT_FALSE(fs::exists(f.shell.folder.File("image.isc")));
}

} // namespace
