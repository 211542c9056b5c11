#pragma once

// What the generator windows' tests share: the main window over a shell of
// its own with the device database and the "SIM" cable on the default
// board, the example chain in the test's folder, keys as a user presses
// them, modal windows answered as a user would, and stand-ins for the
// outside programs that record their arguments.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "programs/tarkon/chainview/windows/ChainGridView.h"
#include "programs/tarkon/chainview/windows/ChainListWindow.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/dialogs/windows/ShellDialogOpeners.h"
#include "programs/tarkon/generators/windows/GeneratorWindows.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/ChildFrame.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "widgets/QtText.h"

namespace gentest {

namespace fs = std::filesystem;
inline const std::string kSource = TARKON_SOURCE_DIR;

// Waits on the GUI thread, events running, until done() or the seconds pass.
inline bool WaitFor(const std::function<bool()>& done, int seconds = 60)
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

// Every message box that shows is answered with the button as a user would;
// what each said is kept.
struct Boxes {
    explicit Boxes(QMessageBox::StandardButton button = QMessageBox::Ok, QMessageBox::StandardButton question =
                                                                             QMessageBox::Yes)
        : m_button(button), m_question(question)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QAbstractButton* b = box->button(m_question) ? box->button(m_question) : box->button(m_button);
            if (!b)
                return;
            texts.push_back(widgets::FromQt(box->text()));
            QTest::mouseClick(b, Qt::LeftButton);
        });
        m_timer.start();
    }
    bool Said(const std::string& part) const
    {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& t : texts)
            all += t + "|";
        return all;
    }
    std::vector<std::string> texts;

private:
    QMessageBox::StandardButton m_button, m_question;
    QTimer m_timer;
};

// Acts once, as a user would, on the next modal dialog of type T.
template <typename T>
class InNext {
public:
    explicit InNext(std::function<void(T&)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            seen = true;
            m_act(*dialog);
        });
        m_timer.start();
    }
    bool seen = false;

private:
    std::function<void(T&)> m_act;
    QTimer m_timer;
};

template <typename W>
W* Child(QWidget& parent, const char* name)
{
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void Click(QWidget& parent, const char* name)
{
    if (auto* b = Child<QAbstractButton>(parent, name)) {
        EXPECT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

// Types over the field's text as a user would.
inline void Type(QWidget& parent, const char* name, const std::string& text)
{
    QWidget* w = Child<QWidget>(parent, name);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        w = combo->lineEdit();
    auto* edit = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, widgets::ToQt(text));
}

inline std::string Text(QWidget& parent, const char* name)
{
    QWidget* w = Child<QWidget>(parent, name);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return widgets::FromQt(combo->currentText());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return widgets::FromQt(edit->text());
    if (auto* label = qobject_cast<QLabel*>(w))
        return widgets::FromQt(label->text());
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return widgets::FromQt(spin->text());
    return {};
}

// A program that writes its arguments, one a line, to record (and what it
// prints on its output) and exits with code.
inline void StandIn(const std::string& path, const std::string& record, int code, const std::string& prints = "")
{
    shelltest::WriteText(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                                   "'\nprintf '" + prints + "'\nexit " + std::to_string(code) + "\n");
    fs::permissions(path, fs::perms::owner_all);
}

// The main window of a shell of its own, as tarkon opens it.
class GeneratorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string data = kSource + "/data/";
        for (const char* f : {"QorXDF.dtd", "QorXCF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "REDO_Dare.dtd",
                              "ErrorList.txt", "PackagePinMap.dat"})
            if (fs::exists(data + f))
                fs::copy_file(data + f, shell.folder.File(f));
        fs::copy(data + "DataBase", shell.context.g_strDatabaseDir, fs::copy_options::recursive);
        ASSERT_EQ(tarkon::LoadStartupDeviceDatabase(shell.context), 0);
        shell.UseLog();
        const std::string runDir = shell.folder.File("run");
        fs::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        platform::LptGateReset();
        UseBoard(sim::DefaultBoardText());
        dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "SIM");

        host = std::make_unique<tarkon::TarkonWidgetHost>(shell.context);
        program = std::make_unique<chainwindows::ChainWindows>(shell.context);
        frame = std::make_unique<tarkon::CMainFrame>(shell.context, *host, program->Factory());
        tarkon::ShellDialogOpeners openers = dialogwindows::MakeShellDialogOpeners(shell.context);
        generatorwindows::AddShellDialogOpeners(openers, shell.context);
        frame->SetDialogOpeners(std::move(openers));
        shell.context.ui = &frame->Ui();
        shell.context.g_bCommandLineMode = false;
        frame->show();
    }
    void TearDown() override
    {
        {
            Boxes no(QMessageBox::Ok, QMessageBox::No);
            frame->CloseAllChainWindows();
        }
        frame.reset();
        shell.context.ui = &shell.ui;
        program.reset();
        host.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }

    void UseBoard(const std::string& text)
    {
        std::string error;
        board = sim::SimBoard::Parse(text, "test board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
    }

    // A copy of the example chain with the example JEDEC file its U3 names
    // beside it, as the chain file names it.
    std::string ExampleCopy(const std::string& name = "chain.xcf")
    {
        fs::copy_file(kSource + "/examples/u3.jed", shell.folder.File("u3.jed"), fs::copy_options::skip_existing);
        const std::string path = shell.folder.File(name);
        fs::copy_file(kSource + "/examples/chain.xcf", path);
        return path;
    }

    chainwindows::ChainListWindow* Open(const std::string& path)
    {
        tarkon::CChildFrame* child = frame->OpenChainWindow(path);
        return child ? child->findChild<chainwindows::ChainListWindow*>() : nullptr;
    }

    // The key goes to the grid of the active window, as a user's does.
    void Press(chainwindows::ChainListWindow* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        w->Grid()->setFocus();
        QTest::keyClick(w->Grid(), key, modifiers);
    }

    std::string File(const std::string& name) const { return shell.folder.File(name); }

    shelltest::TestShell shell;
    cablelink::ScopedEngine cableEngine;
    std::shared_ptr<sim::SimBoard> board;
    std::unique_ptr<tarkon::TarkonWidgetHost> host;
    std::unique_ptr<chainwindows::ChainWindows> program;
    std::unique_ptr<tarkon::CMainFrame> frame;
};

} // namespace gentest
