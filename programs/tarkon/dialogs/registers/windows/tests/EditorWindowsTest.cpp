// The register, feature row, EBR, TAG memory and status editors in Qt on
// the offscreen platform: clicks on grid cells and keys as a user gives
// them, the shared button row, a refusal, and the step dialogs answered on
// the GUI thread while a worker waits.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include <atomic>
#include <filesystem>
#include <thread>

#include "fusedata/SvpData.h"
#include "programs/tarkon/dialogs/registers/EbrImage.h"
#include "programs/tarkon/dialogs/registers/RegisterEditors.h"
#include "programs/tarkon/dialogs/registers/tests/EditorTestSupport.h"
#include "programs/tarkon/dialogs/registers/windows/EbrEditorDialog.h"
#include "programs/tarkon/dialogs/registers/windows/FeatureRowDialogs.h"
#include "programs/tarkon/dialogs/registers/windows/RegisterDialogs.h"
#include "programs/tarkon/dialogs/registers/windows/RegisterPanel.h"
#include "programs/tarkon/dialogs/windows/ShellDialogOpeners.h"
#include "programs/tarkon/dialogs/registers/windows/StepDialogWindows.h"
#include "programs/tarkon/dialogs/registers/windows/TagMemoryDialog.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/BitGridCtrl.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/tests/FileDialogAnswer.h"

namespace {

namespace fs = std::filesystem;
using namespace dialogwindows;
using dialogstest::CellOfBit;
using shellqt::AnswerNext;

// A left click on the cell of bit (its column title) in a grid's row.
void ClickBit(widgets::CBitGridCtrl* grid, int bit, int row)
{
    const int column = dialogs::ColumnTitled(grid->Model(), std::to_string(bit));
    ASSERT_GE(column, 0) << bit;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCentre(column, row));
}

template <typename W>
W* Child(QWidget& dialog, const char* name)
{
    W* w = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class EditorWindows : public ::testing::Test {
protected:
    tarkon::ShellContext& context() { return s.shell.context; }
    dialogstest::EditorShell s;
};

TEST_F(EditorWindows, ControlRegister0ClicksAndProgramsByTheKeys)
{
    CControlRegister0Dlg dialog(context());
    dialog.Model().m_nMode = 2;
    dialog.Model().m_strDeviceName = "sf256";
    dialog.Model().m_strValue = "00000000";
    dialog.chooseFrequency = [](const std::vector<std::string>& labels, QPoint) {
        return labels.size() == 3 ? 1 : -1;
    };
    dialog.Initialise();
    dialog.show();
    widgets::CBitGridCtrl* grid = dialog.Panel()->Grid();
    EXPECT_EQ(dialog.Row().write->text(), QStringLiteral("Program"));
    EXPECT_EQ(dialog.Row().close->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(dialog.Row().read->isVisible());
    EXPECT_EQ(Child<QComboBox>(dialog, "device")->currentText(), QStringLiteral("sf256"));
    ClickBit(grid, 8, 1);
    ClickBit(grid, 29, 1);
    ClickBit(grid, 2, 1); // the frequency menu: 10MHz
    EXPECT_EQ(CellOfBit(grid->Model(), 8, 1), "1");
    EXPECT_EQ(dialogstest::RowBits(grid->Model(), 5, 1), "010100");
    EXPECT_EQ(dialogstest::RowBits(grid->Model(), 27, 1).substr(0, 6), "000011");
    EXPECT_FALSE(dialog.Panel()->findChild<QLabel*>(QStringLiteral("gridPicture"))->pixmap().isNull());
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Model().m_strValue, "20C00114");
    EXPECT_EQ(s.Questions().back(), "Overwrite the Control Register?\r\n");
}

TEST_F(EditorWindows, ControlRegister0OfTheToolsMenuReadsEditsAndSavesADataFileByTheKeys)
{
    const std::string isc = s.File("sf256.isc");
    fs::copy_file(TARKON_SOURCE_DIR "/programs/tarkon/dialogs/tests/data/sf256.isc", isc);
    tarkon::ShellDialogOpeners openers = MakeShellDialogOpeners(context());
    QWidget owner;
    std::string device, browseTitle, saveTitle;
    AnswerNext<CControlRegister0Dlg> editor([&](CControlRegister0Dlg& d) {
        // A failed step below still ends the dialog.
        const auto closeAtEnd = qScopeGuard([&d] { d.reject(); });
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        widgetstest::FileDialogAnswer open(isc);
        QTest::keyClick(&d, Qt::Key_B, Qt::AltModifier);
        ASSERT_TRUE(shellqt::WaitFor([&] { return open.seen && d.windowTitle() == widgets::PathToQt(isc); }, 10));
        browseTitle = open.title;
        device = widgets::FromQt(Child<QComboBox>(d, "device")->currentText());
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(&d, Qt::Key_R, Qt::AltModifier);
        ASSERT_TRUE(shellqt::WaitFor([&] { return d.Model().m_strValue == "80000002"; }, 10)) << s.LastBox();
        // Bit 8 of the "Values" row: one row down, 23 columns right of bit 31.
        widgets::CBitGridCtrl* grid = d.Panel()->Grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        for (int i = 0; i < 23; ++i)
            QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Space);
        // Save As from the Write button's menu, a name without its extension.
        widgetstest::FileDialogAnswer save(s.File("copy"));
        // The menu runs its own loop: its letter is pressed from a timer.
        QTimer menuKey;
        menuKey.setInterval(5);
        QObject::connect(&menuKey, &QTimer::timeout, [&] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                menuKey.stop();
                QTest::keyClick(menu, Qt::Key_S);
            }
        });
        menuKey.start();
        QTest::keyClick(&d, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(shellqt::WaitFor([&] { return save.seen && s.LastBox() == "Write to file successful.\r\n"; }, 10))
            << s.LastBox();
        saveTitle = save.title;
    });
    openers.open(&owner, tarkon::cmd::kControlRegister0);
    ASSERT_TRUE(editor.seen);
    EXPECT_EQ(editor.title, "Control Register 0");
    EXPECT_EQ(browseTitle, "Open  Data  File");
    EXPECT_EQ(saveTitle, "Save As  Data  File");
    EXPECT_EQ(device, "SF-256");
    // The copy took the filter's extension and holds the clicked bit.
    widgets::BitGridModel grid;
    dialogs::CControlRegister0Model copy(context(), grid);
    copy.m_strDataFile = s.File("copy.isc");
    copy.OnInitDialog();
    copy.OnRead();
    EXPECT_EQ(copy.m_strValue, "80000102") << s.LastBox();
}

// The Write button's menu drops from the keyboard: Down on the button, as
// Alt+Down anywhere in the dialog; the choice goes to the editor.
TEST_F(EditorWindows, DownOnTheWriteButtonDropsItsMenu)
{
    QDialog dialog;
    RowParts parts;
    parts.menu = {{kOverwrite, "&Overwrite"}, {kSaveAs, "&Save As..."}};
    std::vector<int> chosen;
    const EditorRow row = MakeEditorRow(&dialog, parts, [&chosen](int c) { chosen.push_back(c); });
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(row.box);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    row.write->setFocus();
    bool dropped = false;
    QTimer::singleShot(0, [&] {
        dropped = shellqt::WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2);
        if (dropped)
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_S);
    });
    QTest::keyClick(row.write, Qt::Key_Down);
    QTest::qWaitFor([&] { return !chosen.empty(); }, 500);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(chosen, std::vector<int>{kSaveAs});
}

TEST_F(EditorWindows, TheManufacturingRegisterOnlyShownEndsByEscNotByEnter)
{
    CMfgRegisterEditDlg dialog(context());
    dialog.Model().m_nMode = 1;
    dialog.Model().m_strDeviceName = "sf256";
    dialog.Model().m_strValue = "B2000000";
    dialog.Initialise();
    dialog.show();
    EXPECT_FALSE(dialog.Row().write->isVisible());
    EXPECT_FALSE(dialog.Row().defaults->isVisible());
    EXPECT_EQ(dialogstest::RowBits(dialog.Panel()->Grid()->Model(), 7, 0), "01001101"); // bits 7 down to 0
    QTest::keyClick(dialog.Panel()->Grid(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(dialog.Panel()->Grid(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Model().m_strValue, "B2000000");
}

TEST_F(EditorWindows, CancelKeepsTheValueAndAClickWithoutADeviceIsRefused)
{
    CControlRegister1Dlg dialog(context());
    dialog.Model().m_nMode = 2;
    dialog.Model().m_strDeviceName = "NoSuchPart";
    dialog.Model().m_strValue = "00008312";
    dialog.Initialise();
    dialog.show();
    ClickBit(dialog.Panel()->Grid(), 13, 1);
    EXPECT_EQ(s.LastBox(), "Please Select Device.\r\n");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Model().m_strValue, "00008312");
}

TEST_F(EditorWindows, TheEbrEditorOpensEmptyGrowsItsGridAndIgnoresEscape)
{
    CEBREditorDlg dialog(context());
    dialog.Initialise();
    dialog.resize(700, 500);
    dialog.show();
    EXPECT_TRUE(dialog.Row().browse->isEnabled());
    EXPECT_FALSE(dialog.Row().read->isEnabled());
    EXPECT_FALSE(dialog.Row().write->isEnabled());
    EXPECT_FALSE(dialog.Row().import->isEnabled());
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 64);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    const QSize grid = dialog.Grid()->size();
    const QPoint browse = dialog.Row().browse->mapTo(&dialog, QPoint(0, 0));
    dialog.resize(900, 700);
    QApplication::processEvents();
    EXPECT_GT(dialog.Grid()->width(), grid.width());
    EXPECT_GT(dialog.Grid()->height(), grid.height());
    EXPECT_EQ(dialog.Row().browse->mapTo(&dialog, QPoint(0, 0)).x(), browse.x()) << "the buttons stay at the left";
    EXPECT_GT(dialog.Row().browse->mapTo(&dialog, QPoint(0, 0)).y(), browse.y()) << "... and at the bottom";
    dialog.Row().close->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(EditorWindows, TheTagEditorHasItsBarsAndProgramsTheEditedBytes)
{
    const std::string file = s.File("tag.bit");
    ASSERT_TRUE(dialogs::WriteFileBytes(file, std::string("\x01\x02\x03", 3)));
    CTagMemoryDlg dialog(context());
    dialog.Model().m_nMode = 2;
    dialog.Model().m_strDeviceName = "sf256";
    dialog.Model().m_strDataFile = file;
    dialog.Initialise();
    dialog.show();
    ASSERT_NE(dialog.ToolBar(), nullptr);
    EXPECT_EQ(dialog.ToolBar()->actions().size(), 4);
    EXPECT_EQ(dialog.MessageText(), QStringLiteral("For Help, press F1"));
    EXPECT_EQ(dialog.Editor()->GetDataLength(), 8);
    // Typed over the first bytes in the editor, in either case.
    dialog.Editor()->setFocus();
    QTest::keyClicks(dialog.Editor(), QStringLiteral("abA5"));
    EXPECT_EQ(dialog.Editor()->Model().Data()[0], 0xAB);
    EXPECT_EQ(dialog.Editor()->Model().Data()[1], 0xA5);
    dialog.Row().write->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.Model().m_pFuseData);
    SVFDataField* field = dialog.Model().m_pFuseData->GetDataField("ArchArray_TDI");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(dialogs::TagFieldBytes(*field)[0], 0xAB);
    EXPECT_EQ(dialogs::TagFieldBytes(*field)[1], 0xA5);
}

TEST_F(EditorWindows, TheTagEditorWritesByAltWAndItsCloseEndsIt)
{
    const std::string jed = s.File("u3.jed");
    fs::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", jed);
    CTagMemoryDlg dialog(context());
    dialog.Model().m_strDeviceName = "SF-256";
    dialog.Model().m_strDataFile = jed;
    dialog.Initialise();
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_EQ(dialog.Editor()->GetDataLength(), 8) << s.LastBox();
    s.Answer({1});
    // The keys reach the dialog while the bytes have the focus; a mnemonic's
    // click is animated.
    QTest::keyClick(&dialog, Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(shellqt::WaitFor([&] { return !s.Questions().empty(); }));
    EXPECT_EQ(s.Questions().back(), jed + "\nThis file already exists.\nOverwrite existing file?");
    EXPECT_EQ(s.LastBox(), "Write to file successful.\r\n");
    EXPECT_TRUE(dialog.isVisible()) << "a Write keeps the editor open";
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(shellqt::WaitFor([&] { return !dialog.isVisible(); }));
}

TEST_F(EditorWindows, TheToolsMenusOpenersServeTheirCommands)
{
    tarkon::ShellDialogOpeners openers = MakeShellDialogOpeners(context());
    namespace cmd = tarkon::cmd;
    for (std::uint32_t id : {cmd::kControlRegister0, cmd::kControlRegister1, cmd::kFeatureRowEditor,
                             cmd::kTagMemoryEditor, cmd::kEbrEditor, cmd::kDeviceDatabase})
        EXPECT_TRUE(openers.Serves(id)) << id;
    EXPECT_FALSE(openers.Serves(cmd::kBackground));
    QWidget owner;
    AnswerNext<CFeatureRowDlg> answer([](CFeatureRowDlg& d) {
        // Edit mode without a file: only Browse and Close are usable.
        EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("browse"))->isEnabled());
        EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("read"))->isEnabled());
        EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("ok"))->isEnabled());
        // The custom ID takes 8 hex digits, the Sernok 2.
        for (const auto& [name, most] : {std::pair{"customId", 8}, std::pair{"sernok", 2}}) {
            QLineEdit* edit = d.findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_NE(edit, nullptr) << name;
            edit->setEnabled(true);
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("0123456789AB"));
            EXPECT_EQ(edit->text(), QStringLiteral("0123456789AB").left(most)) << name;
        }
        d.reject();
    });
    openers.open(&owner, cmd::kFeatureRowEditor);
    EXPECT_EQ(answer.title, "Feature Row Editor");
}

TEST_F(EditorWindows, AWorkersEditIsAnsweredOnTheGuiThreadWhileTheWorkerWaits)
{
    QWidget owner;
    std::unique_ptr<engine::StepDialogs> steps = tarkon::MakeWindowStepDialogs(&owner, context());
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id shownOn;
    AnswerNext<CISCConfigRegisterDlg> config([&](CISCConfigRegisterDlg& d) {
        shownOn = std::this_thread::get_id();
        ClickBit(d.Panel()->Grid(), 2, 1);
        d.Row().write->click();
    });
    std::optional<std::string> written;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        engine::RegisterEdit request;
        request.editor = engine::RegisterEditor::kConfigRegister;
        request.value = "0x00";
        request.device = "sf256";
        written = steps->EditRegister(request);
        done = true;
    });
    const bool finished = shellqt::WaitFor([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(shownOn, gui);
    EXPECT_EQ(written, std::optional<std::string>("04"));
    EXPECT_EQ(config.title, "ISC CONFIG Register");
}

TEST_F(EditorWindows, TheViewsShowWhatTheEngineHandsIn)
{
    QWidget owner;
    std::unique_ptr<engine::StepDialogs> steps = tarkon::MakeWindowStepDialogs(&owner, context());
    std::string row;
    AnswerNext<CStatusRegisterDlg> status([&](CStatusRegisterDlg& d) {
        row = dialogstest::RowBits(d.Panel()->Grid()->Model(), 31, 1);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    steps->StatusRegister("0x80A5000F", 3);
    EXPECT_EQ(row, "10000000101001010000000000001111");

    AnswerNext<CDeviceStatusDlg> pins([&](CDeviceStatusDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    // SF-256's pins: DONE (out) at 0, INITN (inout) 1, PROGRAMN (in) 2, CFG0 (in) 3.
    EXPECT_EQ(steps->DeviceStatus("sf256", "10110000"), std::optional<std::string>("11LH"));

    bool readOnly = false;
    AnswerNext<CMESFusesDlg> mes([&](CMESFusesDlg& d) {
        row = dialogstest::RowBits(d.Panel()->Grid()->Model(), 63, 1).substr(0, 8);
        readOnly = !d.findChild<QPushButton*>(QStringLiteral("ok"));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    engine::RegisterEdit request;
    request.editor = engine::RegisterEditor::kMesFuses;
    request.value = "0xA500000000000000";
    request.readBack = true;
    EXPECT_FALSE(steps->EditRegister(request).has_value());
    EXPECT_EQ(row, "10100101");
    EXPECT_TRUE(readOnly);
}

} // namespace
