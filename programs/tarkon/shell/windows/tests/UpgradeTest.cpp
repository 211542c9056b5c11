/*
 * Runs the upgrade check against a local HTTP server and tests the button in the About dialog that
 * opens the device list. Server puts files in a served folder and lists what arrives in a separate
 * download folder, while Answers clicks through the modal boxes that CheckForUpgrade raises and
 * records their texts. An Answers object has to exist before the check starts, because the check
 * blocks while a box is open. The tests then compare the return value, the box texts and the files
 * left behind.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/AboutDialog.h"
#include "programs/tarkon/shell/windows/AutoUpgrade.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/QtText.h"

namespace {

using shellqt::WaitFor;

// Answers every box as a user would: Yes (or No) to a question, OK to a
// report; what each said is kept.
struct Answers {
    explicit Answers(bool yes) : m_yes(yes)
    {
        // A modal box runs its own event loop, so this timer keeps firing while the code under
        // test is blocked in the box. Ticks with no message box open do nothing.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts.push_back(widgets::FromQt(box->text()));
            // button() returns null when the box lacks that button. A report without Yes or No is
            // therefore closed through OK, whichever answer was chosen.
            QAbstractButton* b = box->button(m_yes ? QMessageBox::Yes : QMessageBox::No);
            QTest::mouseClick(b ? b : box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        m_timer.start(5);
    }
    std::vector<std::string> texts;

private:
    bool m_yes;
    QTimer m_timer;
};

// A folder served by Python's http.server on loopback, and a download folder.
struct Server : shelltest::TestShell {
    Server()
    {
        served = folder.File("served");
        downloads = folder.File("downloads");
        // Asked for a folder without a trailing slash, http.server answers with a redirect; the
        // "redirect" case below requests "sub" for that reason.
        std::filesystem::create_directories(served + "/sub");
        std::filesystem::create_directories(downloads);
        server.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The -u
        // switch turns off Python's output buffering; without it the line naming the port could
        // stay in the pipe and the wait below would see nothing.
        server.start(QStringLiteral("python3"),
                     {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                      QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                      widgets::PathToQt(served)});
        QString out;
        const QRegularExpression port(QStringLiteral("port (\\d+)"));
        // Output can arrive in pieces, so it is gathered in out before matching. The wait also
        // ends when the process exits, for instance when python3 cannot start; base then stays
        // empty, which the tests assert on first.
        WaitFor([&] {
            out += QString::fromLatin1(server.readAll());
            const auto m = port.match(out);
            if (m.hasMatch())
                base = "http://127.0.0.1:" + m.captured(1).toStdString();
            return !base.empty() || server.state() == QProcess::NotRunning;
        });
    }
    ~Server()
    {
        // The process is ended and waited for here, before the QProcess member is destroyed and
        // before the base class gives up the folder being served.
        server.kill();
        server.waitForFinished(5000);
    }
    void Put(const std::string& name, const std::string& text)
    {
        // Binary mode keeps the bytes as given. The temporary stream closes at the end of the
        // statement, so the file is complete before a request can ask for it.
        std::ofstream(served + "/" + name, std::ios::binary) << text;
    }
    std::vector<std::string> Downloads() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(downloads))
            names.push_back(e.path().filename().string());
        // directory_iterator promises no order, so the names are sorted to make comparisons
        // stable.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string served, downloads, base;
    QProcess server;
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AutoUpgrade, ANewerVersionIsOnlyDownloadedUnderItsOwnName)
{
    Server s;
    ASSERT_FALSE(s.base.empty()) << "python3 -m http.server did not start";
    // 18.0.10 is later than 18.0.2 by its numbers.
    s.Put("Tarkon_version.dat", "Version: \"18.0.10\"\r\nFilename: \"TarkonSetup.bin\"\r\n");
    std::string installer(300000, '\0');
    // The factor 7 is odd, so the pattern runs through all 256 byte values before repeating. Zero,
    // CR and LF bytes are among them, so text conversion or a stop at a zero byte would show in
    // the comparison.
    for (std::size_t i = 0; i < installer.size(); ++i)
        installer[i] = static_cast<char>(i * 7);
    s.Put("TarkonSetup.bin", installer);
    tarkon::TarkonWidgetHost host(s.context);
    tarkon::CAutoUpgrade upgrade(host);
    Answers yes(true);
    EXPECT_TRUE(upgrade.CheckForUpgrade(s.base, "Tarkon_version.dat", "18.0.2", s.downloads));
    EXPECT_EQ(s.Downloads(), std::vector<std::string>{"TarkonSetup.bin"}) << "no temporary file is left";
    EXPECT_EQ(Slurp(s.downloads + "/TarkonSetup.bin"), installer);
    // Exactly two boxes are expected: the question, answered with Yes, and then the report of the
    // finished download.
    ASSERT_EQ(yes.texts.size(), 2u);
    EXPECT_EQ(yes.texts[0], "A new Tarkon version is available. Would you like to Upgrade?");
    EXPECT_NE(yes.texts[1].find("has been downloaded"), std::string::npos);
}

TEST(AutoUpgrade, EachFailureIsReportedAndLeavesNoFile)
{
    struct Case {
        const char* name;
        const char* versionFile; // served as Tarkon_version.dat; null: none
        const char* fileName;
        bool yes;
        // A declined upgrade counts as true although nothing is downloaded; the other cases here
        // expect false.
        bool result;
        const char* message; // the last box
    };
    const Case cases[] = {
        {"same version", "Version: \"18.0.2\"\r\nFilename: \"TarkonSetup.bin\"\r\n", "Tarkon_version.dat", true, false,
         "The latest version is already installed.  No upgrade is required."},
        {"declined", "Version: \"18.1\"\r\nFilename: \"TarkonSetup.bin\"\r\n", "Tarkon_version.dat", false, true,
         "A new Tarkon version is available. Would you like to Upgrade?"},
        {"missing", nullptr, "Tarkon_version.dat", true, false, "The updated file is not available."},
        {"redirect", nullptr, "sub", true, false, "The updated file is not available."},
        {"no version key", "Nothing here", "Tarkon_version.dat", true, false,
         "Cannot read from downloaded version file."},
        {"installer missing", "Version: \"19\"\r\nFilename: \"Absent.bin\"\r\n", "Tarkon_version.dat", true, false,
         "The updated file is not available."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case gives it empty folders, so a version file from one case
        // cannot serve the next and the check for no downloads stands on its own.
        Server s;
        ASSERT_FALSE(s.base.empty());
        if (c.versionFile)
            s.Put("Tarkon_version.dat", c.versionFile);
        tarkon::TarkonWidgetHost host(s.context);
        tarkon::CAutoUpgrade upgrade(host);
        Answers answers(c.yes);
        EXPECT_EQ(upgrade.CheckForUpgrade(s.base, c.fileName, "18.0.2", s.downloads), c.result);
        ASSERT_FALSE(answers.texts.empty());
        // Only the last box is compared, since a case may raise the upgrade question first and its
        // failure afterwards, as with the absent installer.
        EXPECT_EQ(answers.texts.back(), c.message);
        EXPECT_TRUE(s.Downloads().empty());
    }
}

TEST(AutoUpgrade, OnlyHttpAddressesAreUsed)
{
    shelltest::TestShell shell;
    tarkon::TarkonWidgetHost host(shell.context);
    tarkon::CAutoUpgrade upgrade(host);
    // No server is needed: each of these addresses, the empty one included, must be turned down
    // with a single box.
    for (const char* base : {"ftp://127.0.0.1/qor", "file:///tmp", ""}) {
        Answers ok(true);
        EXPECT_FALSE(upgrade.CheckForUpgrade(base, "Tarkon_version.dat", "18.0.2", shell.folder.Path()));
        ASSERT_EQ(ok.texts.size(), 1u) << base;
        EXPECT_EQ(ok.texts[0], "URL Address invalid.");
    }
}

} // namespace

namespace {

TEST(AboutDialog, DevicesListOpensTheListHandedInAndWaitsGreyedWithoutOne)
{
    shelltest::TestShell shell;
    shell.context.g_bCommandLineMode = false;
    {
        tarkon::CTarkonAboutDlg dialog(shell.context);
        dialog.show();
        EXPECT_FALSE(dialog.findChild<QPushButton*>("DevicesList")->isEnabled());
    }
    QWidget* opener = nullptr;
    // The callback keeps the parent it receives, which shows both that the click reached it and
    // that the list would open on top of this dialog.
    tarkon::CTarkonAboutDlg dialog(shell.context, nullptr, [&](QWidget* parent) { opener = parent; });
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("DevicesList"), Qt::LeftButton);
    EXPECT_EQ(opener, &dialog);
    EXPECT_TRUE(shell.ui.Texts("box").empty());
}

} // namespace
