// The steppers' Log File Options dialog, driven by its controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>

#include "base/PrivateTempDir.h"
#include "stepper/LogFileOptions.h"
#include "stepper/StepperSettings.h"
#include "stepper/windows/LogFileOptionsDialog.h"
#include "widgets/models/RecordingHost.h"

namespace {

// Tests the log file options dialog through its own widgets, then reads what it left in the
// settings, in the recorded message boxes and on disk. The fixture gives each test a private
// folder for its settings file and its log, so nothing carries over from one test to the next. The
// folder is declared first because the other paths are built from it.
struct Dialog {
    bkit::PrivateTempDir dir{"logoptions"};
    stepper::StepperSettings settings{dir.Path() + "/StaplStepper.ini", "StaplStepper.ini"};
    widgets::RecordingHost host;
    std::string defaultLog = dir.Path() + "/StaplStepper.log";

    template <class T>
    static T* Find(QDialog& d, const char* name)
    {
        T* w = d.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

TEST(LogFileOptions, StartsFromTheSettingsOrTheDefault)
{
    Dialog d;
    d.settings.Write(stepper::kLogSection, "Clear", "true"); // not exactly TRUE
    stepper::CLogFileOptionsDlg dialog(d.settings, d.host, d.defaultLog);
    // No name is stored in this test, so the dialog falls back to the default path it was given.
    EXPECT_EQ(Dialog::Find<QLineEdit>(dialog, "fileName")->text().toStdString(), d.defaultLog);
    EXPECT_FALSE(Dialog::Find<QCheckBox>(dialog, "clear")->isChecked());
}

TEST(LogFileOptions, AFileThatCannotBeWrittenKeepsTheDialogOpen)
{
    Dialog d;
    stepper::CLogFileOptionsDlg dialog(d.settings, d.host, d.defaultLog);
    dialog.show();
    auto* edit = Dialog::Find<QLineEdit>(dialog, "fileName");
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(d.dir.Path() + "/missing/folder/x.log"));
    QTest::mouseClick(Dialog::Find<QPushButton>(dialog, "ok"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(d.host.LastBox(), "Cannot Write the Log file to selected directory. Select an other one .\r\n");
    // The refused name must not reach the settings; only an accepted dialog stores it, as the
    // second half shows.
    EXPECT_EQ(d.settings.Read(stepper::kLogSection, "Name"), "");

    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(d.dir.Path() + "/run.log"));
    // Nothing was stored for this box, and one click ends in FALSE below, so it starts ticked.
    QTest::mouseClick(Dialog::Find<QCheckBox>(dialog, "clear"), Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FileName(), d.dir.Path() + "/run.log");
    EXPECT_TRUE(std::filesystem::exists(dialog.FileName()));
    EXPECT_EQ(d.settings.Read(stepper::kLogSection, "Name"), dialog.FileName());
    EXPECT_EQ(d.settings.Read(stepper::kLogSection, "Clear"), "FALSE");
}

} // namespace
