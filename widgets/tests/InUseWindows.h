#pragma once

// What the tests of the window writers share: the suite's folders of the
// test's own with the suite's files in use made in them, a menu command
// walked by keys, a file dialog answered (widgetstest::FileDialogAnswer), a
// print dialog answered by keys, and the boxes a refused writer shows. A test
// points each writer of its program at every file of Kinds() under every name
// of inuse::Spellings and checks that the refusal was shown, that no question
// to replace a file was asked, and that no byte of any file changed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/tests/InUseKinds.h"
#include "platform/system/tests/ScopedEnv.h"
#include "widgets/QtText.h"
#include "widgets/tests/FileDialogAnswer.h"

namespace inusewin {

// The suite's configuration and state folders below root while it lives.
class SuiteFolders {
public:
    explicit SuiteFolders(const std::string& root)
        : config(root + "/config"), state(root + "/state"), m_config("XDG_CONFIG_HOME", config.c_str()),
          m_state("XDG_STATE_HOME", state.c_str())
    {
        std::filesystem::create_directories(config + "/tarkon");
        std::filesystem::create_directories(state + "/tarkon");
    }
    // A file of the configuration or the state folder of the suite.
    std::string Config(const std::string& leaf) const { return config + "/tarkon/" + leaf; }
    std::string State(const std::string& leaf) const { return state + "/tarkon/" + leaf; }

    const std::string config, state;

private:
    platform::test::ScopedEnv m_config, m_state;
};

inline void Write(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// One file a writer must never replace, with the role its refusal names.
struct Kind {
    std::string what; // for the trace
    std::string path;
    std::string role;
};

// A device database of one custom device, as the suite's database dialog
// writes it.
inline const char* CustomDevicesText()
{
    return "<?xml version='1.0' encoding='utf-8' ?>\n"
           "<!DOCTYPE qorXDF SYSTEM \"QorXDF.dtd\" >\n"
           "<qorXDF version=\"7.4\">\n"
           "\t<Family name=\"Custom\">\n"
           "\t\t<Device name=\"TK-ONE\">\n"
           "\t\t\t<Comm>JTAG</Comm>\n"
           "\t\t\t<Vendor>Tarkon</Vendor>\n"
           "\t\t\t<CodeName>tk1</CodeName>\n"
           "\t\t\t<FullName>TK-ONE</FullName>\n"
           "\t\t\t<JtagID>0x0123A093</JtagID>\n"
           "\t\t\t<IDMask>0x0FFFFFFF</IDMask>\n"
           "\t\t\t<IDScanMask>0x0FFFFFFF</IDScanMask>\n"
           "\t\t\t<IDSize>32</IDSize>\n"
           "\t\t\t<IRLength>8</IRLength>\n"
           "\t\t\t<Package>\n"
           "\t\t\t\t<Type>pc44</Type>\n"
           "\t\t\t\t<PON>TK-ONE-PC44</PON>\n"
           "\t\t\t</Package>\n"
           "\t\t</Device>\n"
           "\t\t<Operation>\n"
           "\t\t\t&quot;Bypass&quot;\n"
           "\t\t</Operation>\n"
           "\t</Family>\n"
           "</qorXDF>\n";
}

// The suite's own files that every program holds in use, made: the
// program's own settings (ownSettings, a leaf in the configuration folder),
// Tarkon's settings, the custom devices, Tarkon's log and another program's
// log. The program's own running log is the caller's to add.
inline std::vector<Kind> SuiteKinds(const SuiteFolders& folders, const std::string& ownSettings)
{
    std::vector<Kind> kinds = {
        {"the program's settings", folders.Config(ownSettings), "settings"},
        {"Tarkon's settings", folders.Config("Tarkon.ini"), "settings"},
        {"the custom devices", folders.State("Custom.xdf"), "settings"},
        {"Tarkon's log", folders.State("Tarkon.log"), "log"},
        {"Promwright's log", folders.State("Promwright.log"), "log"},
    };
    for (const Kind& k : kinds) {
        std::error_code ec;
        if (std::filesystem::exists(k.path, ec))
            continue;
        Write(k.path, k.path.find(".xdf") != std::string::npos ? CustomDevicesText()
                      : k.role == "log"                          ? "a log of an earlier run\r\n"
                                                                 : "[Recent File List]\r\nFile1=\r\n");
    }
    return kinds;
}

// Waits, events running, until done() or the milliseconds pass.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    return QTest::qWaitFor(done, ms);
}

// A menu's item by keys, as a user picks it: Alt and the menu's mnemonic,
// then the item's own in the opened menu. What the item opens runs before
// this returns.
inline bool MenuByKeys(QWidget* window, Qt::Key menu, Qt::Key item)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return false;
    QTest::keyClick(window, menu, Qt::AltModifier);
    if (!WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }))
        return false;
    QTest::keyClick(QApplication::activePopupWidget(), item);
    return true;
}

// Every message box shown while it lives, answered as a user who says Yes
// to whatever is asked (OK where nothing is); what each said is kept.
class Boxes {
public:
    Boxes()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QAbstractButton* b = box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)
                                                               : box->button(QMessageBox::Ok);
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
    QTimer m_timer;
};

// The next print dialog, answered as a user who prints to a PDF file: the
// file's name typed into its Output file field, then Print (the dialog's
// own question about an existing file is a box, answered by Boxes). With
// fromPreview the print preview comes first: its Print opens the dialog,
// and a preview left open once the dialog is done is closed.
class PrintAnswer {
public:
    explicit PrintAnswer(std::string name, bool fromPreview = false)
        : m_name(std::move(name)), m_fromPreview(fromPreview)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal); preview && m_fromPreview) {
                if (seen) {
                    preview->reject();
                    return;
                }
                if (previewSeen)
                    return;
                for (QAction* a : preview->findChildren<QAction*>())
                    if (a->text() == QStringLiteral("Print")) {
                        previewSeen = true;
                        QTimer::singleShot(0, a, &QAction::trigger);
                        return;
                    }
                return;
            }
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            if (!dialog || !dialog->isVisible() || seen)
                return;
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            if (!field)
                return;
            seen = true;
            field->setText(widgets::PathToQt(m_name));
            for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
                        QTimer::singleShot(0, b, &QAbstractButton::click);
                        return;
                    }
            dialog->reject();
        });
        m_timer.start();
    }
    bool seen = false;        // the print dialog was answered
    bool previewSeen = false; // the preview's Print was pressed

private:
    std::string m_name;
    bool m_fromPreview;
    QTimer m_timer;
};

// The names and bytes of every file below the folders, for a check that a
// refused writer changed nothing. The toolkit's own record of the file
// dialogs' last folder (QtProject.conf) is no file of the suite.
inline std::map<std::string, std::string> SnapshotAll(const std::vector<std::string>& folders)
{
    std::map<std::string, std::string> all;
    for (const std::string& f : folders)
        all.merge(inuse::Snapshot(f));
    std::erase_if(all, [](const auto& file) {
        return std::filesystem::path(file.first).filename() == "QtProject.conf";
    });
    return all;
}

// Whether a box names the file as refused: "<prefix> file <name> is the
// <role> file". A file dialog may give the name back with its "./" and
// "sub/.." taken out (its links kept): byDialog takes either.
inline bool NamesRefusal(const std::string& box, const std::string& prefix, const std::string& name,
                         const std::string& role, bool byDialog)
{
    const auto names = [&](const std::string& n) {
        return box.find(prefix + " file " + n + " is the " + role + " file") != std::string::npos;
    };
    return names(name) || (byDialog && names(std::filesystem::path(name).lexically_normal().string()));
}

} // namespace inusewin
