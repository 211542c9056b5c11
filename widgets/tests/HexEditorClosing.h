#pragma once

// The ways out of a program's hex editor window, as a user takes them with
// typed bytes and without: Esc and the close box ask as the closing button
// does (once), and close at once when no byte changed. Shared by the tests of
// every program that has the window.

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/tests/TextFiles.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/HexEditorDialog.h"
#include "widgets/models/RecordingHost.h"

namespace testsupport {

// `open` opens a new window through the program's command; `dir` is a
// folder the test may write in.
inline void CheckHexEditorClosing(widgets::RecordingHost& host, const std::function<widgets::CHexEditorDlg*()>& open,
                                  const std::string& dir)
{
    struct Way {
        const char* name;
        std::function<void(widgets::CHexEditorDlg&)> take;
    };
    const std::vector<Way> ways = {
        {"Esc", [](widgets::CHexEditorDlg& d) { QTest::keyClick(&d.HexEdit().Editor(), Qt::Key_Escape); }},
        {"close box", [](widgets::CHexEditorDlg& d) { d.windowHandle()->close(); }},
        {"closing button",
         [](widgets::CHexEditorDlg& d) {
             QTest::mouseClick(d.findChild<QPushButton*>(QString::fromStdString(d.Texts().closeName)),
                               Qt::LeftButton);
         }},
    };
    const std::string question = "Do you want to save changes?";
    const std::string original("\x01\x02\x03", 3);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string path = dir + "/closing.bin";
        WriteText(path, original);
        // Opens a window on `file` with "ab" typed over its first byte.
        const auto typed = [&](const std::string& file) {
            QPointer<widgets::CHexEditorDlg> d = open();
            EXPECT_TRUE(d && QTest::qWaitForWindowExposed(d));
            EXPECT_TRUE(d->Load(file));
            d->HexEdit().Editor().setFocus();
            QTest::keyClicks(&d->HexEdit().Editor(), QStringLiteral("ab"));
            EXPECT_EQ(d->Bytes(), (std::vector<std::uint8_t>{0xAB, 2, 3}));
            return d;
        };

        // No: the window goes and the file keeps its bytes.
        QPointer<widgets::CHexEditorDlg> d = typed(path);
        ASSERT_TRUE(d);
        host.questions.clear();
        host.answers = {false};
        way.take(*d);
        EXPECT_EQ(host.questions, std::vector<std::string>{question});
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.isNull(); }, 2000)) << "No closes";
        EXPECT_EQ(ReadText(path), original);

        // Yes, and the save fails (its folder gone): the window stays with
        // the typed byte.
        const std::string folder = dir + "/saving";
        std::filesystem::create_directory(folder);
        const std::string saved = folder + "/closing.bin";
        WriteText(saved, original);
        d = typed(saved);
        ASSERT_TRUE(d);
        std::filesystem::remove_all(folder);
        host.questions.clear();
        host.boxes.clear();
        host.answers = {true};
        way.take(*d);
        EXPECT_EQ(host.questions, std::vector<std::string>{question});
        EXPECT_EQ(host.boxes.size(), 1u) << "the failed save is said";
        QTest::qWait(50);
        ASSERT_TRUE(d) << "a failed save keeps the window";
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->Modified());

        // Yes, and it saves: the window goes with the bytes written.
        std::filesystem::create_directory(folder);
        host.questions.clear();
        host.answers = {true};
        way.take(*d);
        EXPECT_EQ(host.questions, std::vector<std::string>{question});
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.isNull(); }, 2000)) << "Yes closes once saved";
        EXPECT_EQ(ReadText(saved), std::string("\xAB\x02\x03", 3));

        // Nothing changed: it closes at once.
        d = open();
        ASSERT_TRUE(d && QTest::qWaitForWindowExposed(d));
        ASSERT_TRUE(d->Load(path));
        host.questions.clear();
        way.take(*d);
        EXPECT_TRUE(host.questions.empty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.isNull(); }, 2000));
    }
    host.answers.clear();
}

} // namespace testsupport
