// The Board Diagnostics dialog from a run's worker, the serial-mode Project
// Setting dialog's checks, and the TAPLINK2 dialog's actions on its worker.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/dialogs/diagnostics/windows/BoardDiagnosticsDialog.h"
#include "programs/tarkon/dialogs/diagnostics/windows/ScanLinkerDialog.h"
#include "programs/tarkon/dialogs/deviceinfo/windows/SerialModeDialog.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/DiagnosticGrid.h"

namespace {

bool WaitFor(const std::function<bool()>& done)
{
    return shellqt::WaitFor(done, 20);
}

class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const std::string data = std::string(TARKON_SOURCE_DIR) + "/data/";
        fs::copy_file(data + "QorXDF.dtd", shell.folder.File("QorXDF.dtd"));
        fs::copy_file(data + "ErrorList.txt", shell.folder.File("ErrorList.txt"));
        fs::create_directories(shell.context.g_strDatabaseDir);
        fs::copy_file(data + "DataBase/Tarkon_Sim.xdf", shell.context.g_strDatabaseDir + "/Tarkon.xdf");
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
    }
    shelltest::TestShell shell;
};

TEST_F(Shell, BoardDiagnosticsShowsTheGridAskedForFromAWorker)
{
    XcfProject config, board;
    for (XcfProject* p : {&config, &board}) {
        XcfChain* c = p->NewChain();
        c->SetComm("JTAG");
        XcfChainDev* d = c->NewDevice();
        d->SetName(p == &config ? "sb24" : "????");
        d->SetPos(1);
        d->SetComm("JTAG");
    }
    board.GetChain(0)->GetDevice(0)->AddPin("TDO", static_cast<eSignal>(9));
    // Six signal columns: the optional QOREN and TRST ones too.
    config.GetOptions()->AddPin("QOREN", LOW);
    config.GetOptions()->AddPin("TRST", HIGH);
    QWidget owner;
    std::unique_ptr<engine::DiagnosticsDialogs> dialogs = dialogwindows::MakeWindowDiagnosticsDialogs(&owner, shell.context);
    std::vector<std::string> texts;
    bool marked = false;
    std::thread::id shownOn;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<CBoardDiagnosticsDlg*>(QApplication::activeModalWidget());
        if (!d)
            return;
        poll.stop();
        shownOn = std::this_thread::get_id();
        const widgets::DiagnosticsTable& t = d->Grid()->Table();
        for (int c = 0; c < 4; ++c)
            texts.push_back(t.Text(c, 1));
        marked = t.IsCellMarked(3, 1);
        EXPECT_EQ(t.ColumnTitles().size(), 6u);
        EXPECT_FALSE(d->Grid()->horizontalScrollBar()->isEnabled()) << "every signal column is in view";
        EXPECT_EQ(d->Grid()->GetCellLabel(d->Grid()->CellCentre(3, 1).x(), d->Grid()->CellCentre(3, 1).y()),
                  "SB-24 --- TDO");
        QTest::keyClick(d, Qt::Key_Return);
    });
    poll.start();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        dialogs->BoardDiagnostics(config, board);
        done = true;
    });
    const bool finished = WaitFor([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(shownOn, std::this_thread::get_id());
    EXPECT_EQ(texts, (std::vector<std::string>{"SB-24", "0x1A5C0EFB", "????", "0x00000000"}));
    EXPECT_TRUE(marked);
}

TEST(SerialMode, TheDelayMustBeOneToTenAndTheModeChoosesThePinout)
{
    chainview::SerialModeFields fields;
    fields.tckDelay = 0;
    fields.comment = "serial board";
    fields.access = "SERIAL";
    CSerialModeDlg d(fields);
    auto* delay = d.findChild<QSpinBox*>("tckDelay");
    ASSERT_TRUE(delay);
    EXPECT_EQ(delay->value(), 1) << "a stored 0 opens as 1";
    EXPECT_FALSE(d.findChild<QLabel*>("pinout")->pixmap().isNull());
    std::vector<std::string> prompts;
    QTimer::singleShot(0, [&] {
        delay->setValue(11);
        QTimer::singleShot(20, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                prompts.push_back(box->text().toStdString());
                box->accept();
            }
            delay->setValue(7);
            d.findChild<QCheckBox*>("continueOnError")->setChecked(true);
            QTest::keyClick(&d, Qt::Key_Return);
        });
        QTest::keyClick(&d, Qt::Key_Return);
    });
    ASSERT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(prompts, std::vector<std::string>{"Please enter an integer between 1 and 10."});
    EXPECT_EQ(d.Fields().tckDelay, 7);
    EXPECT_EQ(d.Fields().continueOnError, 1);
    EXPECT_EQ(d.Fields().comment, "serial board");
}

TEST_F(Shell, TheLinkerDialogShowsItsModelsPortsAndPlaysOnItsWorker)
{
    auto* d = new CScanLinkerConfigDlg(shell.context, 8, true);
    QPointer<CScanLinkerConfigDlg> alive(d);
    d->show();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("TAPLINK2 8 Port Asset Model"));
    EXPECT_TRUE(d->findChild<QCheckBox*>("MSPort8")->isVisible());
    EXPECT_FALSE(d->findChild<QCheckBox*>("MSPort9")->isVisible());
    QTest::mouseClick(d->findChild<QCheckBox*>("MSPort5"), Qt::LeftButton);
    // No templates in this database folder: the builder refuses, as a box says.
    std::vector<std::string> boxes;
    QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !d->Working(); }));
    boxes = shell.ui.Texts("box");
    EXPECT_EQ(boxes, std::vector<std::string>{"Cannot perform TAPLINK2 programming."});
    EXPECT_TRUE(d->findChild<QCheckBox*>("MSPort5")->isChecked()) << "the ticks stay";
    EXPECT_EQ(d->Model().PortSelectWord(), 1u << 25);
    QTest::mouseClick(d->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alive.isNull();
    })) << "a modeless dialog goes when it closes";
}

} // namespace
