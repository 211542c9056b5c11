// The Selecting Address dialog by keys: its list, OK's refusal, closing,
// and a request from a worker answered on the GUI thread.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "programs/tarkon/dialogs/flash/windows/SelectAddressDialog.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"

namespace {

const std::vector<std::string> kRanges{"0x000000", "0x010000", "0x020000", "0x030000"};

std::vector<std::string> Boxes(const tarkon::RecordingShellUi& ui)
{
    std::vector<std::string> boxes;
    for (const auto& e : ui.Events())
        if (e.kind == "box")
            boxes.push_back(e.text);
    return boxes;
}

TEST(SelectAddressDlg, OpensOnThePresetAndOkTakesTheEntryChosenByKeys)
{
    shelltest::TestShell shell;
    CSelectAddressDlg d(shell.context, {kRanges, "0x010000"});
    auto* combo = d.findChild<QComboBox*>("address");
    ASSERT_TRUE(combo);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Selecting Address:"));
    EXPECT_FALSE(combo->isEditable());
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentText(), QStringLiteral("0x010000"));
    EXPECT_TRUE(d.findChild<QPushButton*>("ok"));
    EXPECT_FALSE(d.findChild<QPushButton*>("cancel")) << "closing the window cancels";
    QTimer::singleShot(0, [&] {
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    ASSERT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(d.Fields().address, "0x030000");
    EXPECT_TRUE(Boxes(shell.ui).empty());
}

TEST(SelectAddressDlg, AnUnknownPresetOpensOnTheFirstEntry)
{
    shelltest::TestShell shell;
    CSelectAddressDlg d(shell.context, {kRanges, "0x070000"});
    EXPECT_EQ(d.findChild<QComboBox*>("address")->currentText(), QStringLiteral("0x000000"));
}

TEST(SelectAddressDlg, AnEmptyListRefusesOkAndEscapeCancels)
{
    shelltest::TestShell shell;
    CSelectAddressDlg d(shell.context, {{}, "0x010000"});
    EXPECT_EQ(d.findChild<QComboBox*>("address")->count(), 0);
    bool openAfterOk = false;
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(d.findChild<QPushButton*>("ok"), Qt::LeftButton);
        openAfterOk = d.isVisible();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(Boxes(shell.ui), std::vector<std::string>{"Address is not valid.\r\n"});
}

TEST(SelectAddressDlg, AWorkersRequestIsAnsweredOnTheGuiThread)
{
    shelltest::TestShell shell;
    QWidget owner;
    std::unique_ptr<dialogs::AddressRequests> requests = dialogwindows::MakeWindowAddressRequests(shell.context, &owner);
    std::thread::id shownOn;
    shellqt::AnswerNext<CSelectAddressDlg> answer([&](CSelectAddressDlg& d) {
        shownOn = std::this_thread::get_id();
        auto* combo = d.findChild<QComboBox*>("address");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Up);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    std::optional<std::string> chosen;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        chosen = requests->SelectAddress({kRanges, "0x020000"});
        done = true;
    });
    const bool finished = shellqt::WaitFor([&] { return done.load(); }, 20);
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(answer.title, "Selecting Address:");
    EXPECT_EQ(shownOn, std::this_thread::get_id());
    EXPECT_EQ(chosen, std::optional<std::string>("0x010000"));
}

} // namespace
