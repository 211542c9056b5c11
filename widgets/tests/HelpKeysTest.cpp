#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "widgets/HelpKeys.h"
#include "widgets/OptionSheet.h"

namespace {

// A dialog with a field that holds the focus, as a user meets one.
struct Form {
    QDialog dialog;
    QLineEdit* edit = new QLineEdit;
    explicit Form(QWidget* parent = nullptr) : dialog(parent)
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        edit->setFocus();
    }
};

class HelpKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        widgets::InstallHelpKeys(&owner, [] { return std::string("/opt/tarkon/webhelp/html/index.htm"); },
                                 [this](const std::string& page) { opened.push_back(page); });
    }
    QObject owner;
    std::vector<std::string> opened;
};

const std::string kProgram = "/opt/tarkon/webhelp/html/index.htm";
const std::string kSheet = "/opt/tarkon/webhelp/html/Tarkon/sheet.htm";

TEST_F(HelpKeys, F1AndShiftF1InADialogOpenItsOwnPageElseTheProgramsPage)
{
    {
        Form plain;
        QTest::keyClick(plain.edit, Qt::Key_F1);
        QTest::keyClick(plain.edit, Qt::Key_F1, Qt::ShiftModifier);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{kProgram, kProgram}));
    opened.clear();

    Form own;
    widgets::SetHelpPage(&own.dialog, kSheet);
    QTest::keyClick(own.edit, Qt::Key_F1);
    // A box over the dialog is read with the dialog's page.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tarkon"), QStringLiteral("Check"), QMessageBox::Ok,
                    &own.dialog);
    box.show();
    QTest::keyClick(&box, Qt::Key_F1);
    box.close();
    // Other keys, keys with Ctrl and a held key's repeats open nothing more.
    QTest::keyClick(own.edit, Qt::Key_F2);
    QTest::keyClick(own.edit, Qt::Key_F1, Qt::ControlModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(own.edit, &repeat);
    EXPECT_EQ(opened, (std::vector<std::string>{kSheet, kSheet}));
    EXPECT_EQ(widgets::HelpPageFor(own.edit), kSheet);
    widgets::SetHelpPage(&own.dialog, "");
    EXPECT_EQ(widgets::HelpPageFor(own.edit), kProgram);
}

// The main window's own F1 is its command's; a window without one gets the
// program's page; a menu open in front takes no help.
TEST_F(HelpKeys, AMainWindowsOwnF1KeepsItsCommandAndAMenuTakesNone)
{
    QMainWindow frame;
    int own = 0;
    auto* help = new QAction(&frame);
    help->setShortcut(QKeySequence(Qt::Key_F1));
    frame.addAction(help);
    QObject::connect(help, &QAction::triggered, [&own] { ++own; });
    auto* edit = new QLineEdit;
    frame.setCentralWidget(edit);
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(opened.empty());
    frame.removeAction(help);
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(opened, std::vector<std::string>{kProgram});

    QMenu menu(&frame);
    menu.addAction(QStringLiteral("&Open"));
    menu.popup(frame.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::keyClick(&menu, Qt::Key_F1);
    menu.close();
    EXPECT_EQ(opened.size(), 1u);
}

// A sheet's Help button opens the page F1 opens; without the program's keys
// it opens nothing and says so to its caller.
TEST_F(HelpKeys, ASheetsHelpButtonOpensThePageF1Opens)
{
    struct Sheet : widgets::COptionSheet {
        using COptionSheet::Build;
    } sheet;
    sheet.Build();
    sheet.show();
    QPushButton* help = sheet.Button(9);
    ASSERT_NE(help, nullptr);
    QTest::mouseClick(help, Qt::LeftButton);
    widgets::SetHelpPage(&sheet, kSheet);
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::string>{kProgram, kSheet}));
    EXPECT_TRUE(widgets::ShowHelp(&sheet));

    {
        QObject other;
        widgets::InstallHelpKeys(&other, [] { return kProgram; }, nullptr);
    }
    // The owner gone, the keys are gone with it.
    EXPECT_FALSE(widgets::ShowHelp(&sheet));
    EXPECT_EQ(widgets::HelpPageFor(&sheet), "");
}

} // namespace
