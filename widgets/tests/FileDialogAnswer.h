#pragma once

// The one answerer of file dialogs for every program's window tests.
//
//   widgetstest::FileDialogAnswer answer(folder + "/out.jed");
//   ...the key or click that opens the box...
//   ASSERT_TRUE(answer.seen);
//
// Made before the command that opens the box, it answers the next file
// dialog shown as a user does: it waits until the box has read its folder
// and its name field is ready, puts the whole name into that field (a path,
// or a name in the box's folder), presses Return, and waits until the box
// has closed or has asked or refused something in a message box (which the
// test's own box answerer then answers). An empty name cancels the box, as
// Escape does. A look, when given, sees the box once it is ready and before
// the name goes in (its title, filters or listing; it may change folder).
//
// Whatever else happens within a few seconds (the box never ready, the name
// not taken, a message box nobody answers) fails the test at once with what
// is on screen, and the box is closed, so that no test hangs in it.
// Answerers alive at once answer the boxes in the order they were made.
//
// Kept for the test: seen (a box came), title, folder and filters as the box
// showed them, typed (what its field held when Return went), asked (the text
// of the message box it showed), stuck (the box did not take the name), and
// Answered() (it came and went, or asked, with no fault).
//
// An act on the box that chose a file (selectFile and accept, or the name
// set and Return) becomes FileDialogAnswer answer(path); a check on its
// title or filters reads answer.title or answer.filters once the command
// has returned.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "widgets/QtText.h"

namespace widgetstest {

class FileDialogAnswer {
public:
    explicit FileDialogAnswer(std::string name, std::function<void(QFileDialog&)> look = {})
        : m_name(std::move(name)), m_look(std::move(look))
    {
        Queue().push_back(this);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }
    ~FileDialogAnswer() { Leave(); }
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

    // The box came and went, or asked something, with no fault of its own.
    bool Answered() const
    {
        // The box may have closed since the answerer last looked.
        const bool gone = m_state == State::kTaken && (!m_box || !m_box->isVisible());
        return seen && !stuck && (m_state == State::kDone || gone || !asked.empty());
    }

    bool seen = false;
    bool stuck = false;
    std::string title, folder, typed, asked;
    QStringList filters;

    // How long each wait may take before the test fails.
    static constexpr int kReadyMs = 5000;
    static constexpr int kSettleMs = 5000;

private:
    enum class State { kWaiting, kReading, kTaken, kDone };
    using Clock = std::chrono::steady_clock;

    static std::vector<FileDialogAnswer*>& Queue()
    {
        static std::vector<FileDialogAnswer*> queue;
        return queue;
    }
    void Leave()
    {
        std::erase(Queue(), this);
        m_timer.stop();
    }
    int Elapsed() const
    {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_since).count());
    }
    void Enter(State s)
    {
        m_state = s;
        m_since = Clock::now();
    }
    QLineEdit* Field() const
    {
        return m_box ? m_box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    }

    void Tick()
    {
        switch (m_state) {
        case State::kWaiting:
            return Look();
        case State::kReading:
            return Read();
        case State::kTaken:
            return Settle();
        case State::kDone:
            return;
        }
    }

    // The next file dialog that no answerer made before this one waits for.
    void Look()
    {
        for (FileDialogAnswer* a : Queue()) {
            if (a == this)
                break;
            if (a->m_state == State::kWaiting)
                return;
        }
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("widgetstest.answered").toBool())
            return;
        box->setProperty("widgetstest.answered", true);
        m_box = box;
        seen = true;
        title = widgets::FromQt(box->windowTitle());
        filters = box->nameFilters();
        if (auto* model = box->findChild<QFileSystemModel*>()) {
            QObject::connect(model, &QFileSystemModel::directoryLoaded, &m_timer,
                             [this, model](const QString& path) {
                                 if (QDir(path) == QDir(model->rootPath()))
                                     m_read = true;
                             });
        }
        box->activateWindow();
        Enter(State::kReading);
        Read();
    }

    // Whether the box has its folder's names: told so, or some listed, or
    // none to list. A folder whose names its filter hides all is taken as
    // read once the field has been ready a while.
    bool FolderRead() const
    {
        if (m_read)
            return true;
        auto* model = m_box->findChild<QFileSystemModel*>();
        if (!model)
            return true;
        const QDir root(model->rootPath());
        return model->rowCount(model->index(model->rootPath())) > 0 ||
               root.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    void Read()
    {
        if (!m_box || !m_box->isVisible())
            return Fail("the file dialog went before it was answered");
        QLineEdit* field = Field();
        const bool ready = field && field->isVisible() && field->isEnabled();
        const bool focused = ready && field->hasFocus();
        // A display without a window manager may never make the box active:
        // a while after it is ready, the field is taken as a user clicks it.
        if (ready && (focused || Elapsed() > 500) && (FolderRead() || Elapsed() > 1000))
            return Type(*field);
        if (Elapsed() > kReadyMs)
            Fail(field ? "the file dialog's folder was not read" : "the file dialog has no name field");
    }

    void Type(QLineEdit& field)
    {
        folder = widgets::PathFromQt(m_box->directory().absolutePath());
        if (m_look) {
            m_look(*m_box);
            if (!m_box)
                return Done();
        }
        Enter(State::kTaken);
        QPointer<QFileDialog> box = m_box;
        QPointer<QLineEdit> at = &field;
        if (m_name.empty()) {
            // Sent apart from this timer: what the key opens runs its own loop.
            QTimer::singleShot(0, &m_timer, [at] {
                if (at)
                    QTest::keyClick(at, Qt::Key_Escape);
            });
            return;
        }
        field.setFocus();
        // Whole, as a paste puts it: typed key by key, the field's completer
        // would take the Return.
        field.setText(widgets::PathToQt(m_name));
        typed = widgets::FromQt(field.text());
        QTimer::singleShot(0, &m_timer, [at] {
            if (at)
                QTest::keyClick(at, Qt::Key_Return);
        });
    }

    // Closed, or a box of its own shown: a box waits for the test to answer
    // it, the settling waits on again after it.
    void Settle()
    {
        if (!m_box || !m_box->isVisible())
            return Done();
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            const std::string text = widgets::FromQt(box->text());
            if (text != m_shown) {
                m_shown = text;
                asked += (asked.empty() ? "" : "|") + text;
                m_since = Clock::now();
            }
            if (Elapsed() > kSettleMs) {
                ADD_FAILURE() << "a message box over the file dialog \"" << title
                              << "\" stayed unanswered: " << widgets::FromQt(box->windowTitle()) << ": " << text;
                box->reject();
                m_since = Clock::now();
            }
            return;
        }
        if (!m_shown.empty()) {
            // Answered: what the box does next starts the wait again.
            m_shown.clear();
            m_since = Clock::now();
        }
        if (Elapsed() > kSettleMs)
            Fail("the file dialog did not take the name");
    }

    void Done()
    {
        Enter(State::kDone);
        Leave();
    }

    void Fail(const char* what)
    {
        stuck = true;
        std::string shown = "nothing";
        if (QWidget* w = QApplication::activeModalWidget())
            shown = std::string(w->metaObject()->className()) + " \"" + widgets::FromQt(w->windowTitle()) + "\"";
        QLineEdit* field = Field();
        ADD_FAILURE() << what << " within " << kSettleMs / 1000 << " s: title \"" << title << "\", field \""
                      << (field ? widgets::FromQt(field->text()) : std::string("(none)")) << "\", folder \""
                      << (m_box ? widgets::PathFromQt(m_box->directory().absolutePath()) : folder)
                      << "\", name given \"" << m_name << "\", on screen " << shown;
        if (m_box)
            m_box->reject();
        Done();
    }

    std::string m_name;
    std::function<void(QFileDialog&)> m_look;
    QPointer<QFileDialog> m_box;
    State m_state = State::kWaiting;
    Clock::time_point m_since = Clock::now();
    bool m_read = false;
    std::string m_shown;
    QTimer m_timer;
};

} // namespace widgetstest
