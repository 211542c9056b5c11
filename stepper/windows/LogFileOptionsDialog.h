#pragma once

#include <QDialog>
#include <QWidget>

#include <string>

#include "stepper/LogFileOptions.h"

class QCheckBox;
class QLayout;
class QLineEdit;
class QVBoxLayout;

namespace widgets {
class WidgetHost;
}

namespace stepper {

class StepperSettings;

// The Log File Options' rows: the log's name with its Browse button, and
// whether it is emptied at each start. A program's own options dialog puts
// its further rows between the two.
class CLogFileOptionsForm : public QWidget {
    Q_OBJECT
public:
    CLogFileOptionsForm(const LogFileOptions& options, const QString& nameLabel, QWidget* parent = nullptr);

    LogFileOptions Options() const;
    // A row of the caller's, above the Clear box.
    void InsertRow(QLayout* row);
    // OK of the form: tests the file (a missing one is made) and writes both
    // settings; false when the file cannot be written, which is said.
    bool Apply(StepperSettings& settings, widgets::WidgetHost& host);

private:
    void Browse();

    QVBoxLayout* m_layout;
    QLineEdit* m_edit;
    QCheckBox* m_clear;
};

// Log File Options: the form with OK and Cancel. A file that cannot be
// written keeps the dialog open. The new name takes effect through the
// caller; Clear at the next start.
class CLogFileOptionsDlg : public QDialog {
    Q_OBJECT
public:
    CLogFileOptionsDlg(StepperSettings& settings, widgets::WidgetHost& host, const std::string& defaultLog,
                       QWidget* parent = nullptr);

    std::string FileName() const { return m_fileName; }

private:
    void Ok();

    StepperSettings& m_settings;
    widgets::WidgetHost& m_host;
    CLogFileOptionsForm* m_form;
    std::string m_fileName;
};

} // namespace stepper
