#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "widgets/Combos.h"
#include "widgets/QtText.h"

namespace shellqt {

// Waits on the GUI thread, events running, until done() or the seconds pass.
inline bool WaitFor(const std::function<bool()>& done, int seconds = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A field of a dialog typed over as a user types (a list's field too).
inline void TypeIn(QWidget& dialog, const char* name, const std::string& text)
{
    QWidget* w = dialog.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(w, nullptr) << name;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        w = combo->lineEdit();
    ASSERT_NE(w, nullptr) << name;
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    QTest::keyClicks(w, widgets::ToQt(text));
}

// An entry of a list chosen in its opened list by the arrow keys and Enter,
// as a user picks it: the entries passed over are not chosen on the way.
inline void ChooseByKeys(QWidget& dialog, const char* name, const std::string& text)
{
    auto* combo = dialog.findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(combo, nullptr) << name;
    const int at = combo->findText(widgets::ToQt(text));
    ASSERT_GE(at, 0) << name << ": no entry " << text;
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible()) << name;
    int row = list->currentIndex().row();
    for (int i = 0; i < combo->count() && row != at; ++i) {
        QTest::keyClick(list, row < at ? Qt::Key_Down : Qt::Key_Up);
        row = list->currentIndex().row();
    }
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(combo->currentIndex(), at) << name;
}

// The next message box to show, answered with the button as a user would;
// what it said is kept.
struct BoxAnswer {
    explicit BoxAnswer(QMessageBox::StandardButton button) : m_button(button)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts.push_back(widgets::FromQt(box->windowTitle()) + "|" + widgets::FromQt(box->text()));
            QTest::mouseClick(box->button(m_button), Qt::LeftButton);
        });
        m_timer.start();
    }
    std::vector<std::string> texts;

private:
    QMessageBox::StandardButton m_button;
    QTimer m_timer;
};

// Answers the message boxes in turn with the buttons given, then with OK;
// what each said is kept.
class BoxesAnswered {
public:
    explicit BoxesAnswered(std::vector<QMessageBox::StandardButton> buttons) : m_buttons(std::move(buttons))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts.push_back(widgets::FromQt(box->text()));
            QMessageBox::StandardButton button = QMessageBox::Ok;
            if (!m_buttons.empty()) {
                button = m_buttons.front();
                m_buttons.erase(m_buttons.begin());
            }
            ASSERT_NE(box->button(button), nullptr) << texts.back();
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        });
        m_timer.start();
    }
    std::vector<std::string> texts;

private:
    std::vector<QMessageBox::StandardButton> m_buttons;
    QTimer m_timer;
};

// Acts once, as a user would, on the next modal dialog of type T; its
// caption is kept. File dialogs have an answerer of their own, which waits
// for the box to be ready and for it to take the name.
template <typename T>
class AnswerNext {
    static_assert(!std::is_base_of_v<QFileDialog, T>, "answer file dialogs with widgetstest::FileDialogAnswer");

public:
    explicit AnswerNext(std::function<void(T&)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            seen = true;
            title = widgets::FromQt(dialog->windowTitle());
            m_act(*dialog);
        });
        m_timer.start();
    }
    bool seen = false;
    std::string title;

private:
    std::function<void(T&)> m_act;
    QTimer m_timer;
};

// The same, by the name the cable and diagnostics tests use.
template <typename T>
using ActOnModal = AnswerNext<T>;

// An item of a tree combo chosen as a user chooses it: by keys, the tree
// dropped by F4, then Home and Down to the item and Return; or by the
// mouse, the tree dropped by its button and a double click on the item.
enum class TreePick { kKeys, kDoubleClick };
inline void PickInTree(widgets::CTreeCombo& combo, const std::string& text, TreePick how)
{
    if (how == TreePick::kKeys) {
        combo.Display()->setFocus();
        QTest::keyClick(combo.Display(), Qt::Key_F4);
    } else {
        QTest::mouseClick(combo.DropButton(), Qt::LeftButton);
    }
    QTreeWidget* tree = combo.Tree();
    ASSERT_TRUE(tree->isVisible());
    const QList<QTreeWidgetItem*> found = tree->findItems(widgets::ToQt(text), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text;
    if (how == TreePick::kDoubleClick) {
        const QPoint at = tree->visualItemRect(found[0]).center();
        // Press and release, then the second press that makes it double.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        return;
    }
    QTest::keyClick(tree, Qt::Key_Home);
    for (int i = 0; i < tree->topLevelItemCount() && tree->currentItem() != found[0]; ++i)
        QTest::keyClick(tree, Qt::Key_Down);
    ASSERT_EQ(tree->currentItem(), found[0]) << text;
    QTest::keyClick(tree, Qt::Key_Return);
}

} // namespace shellqt
