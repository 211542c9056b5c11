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
    // OK of the form: tests the file (one of `kept` or a settings file is
    // refused; a missing one is made) and writes both settings; false when
    // the file is refused, which is said.
    bool Apply(StepperSettings& settings, widgets::WidgetHost& host, const bkit::LogKeptFiles& kept = {});

private:
    void Browse();

    QVBoxLayout* m_layout;
    QLineEdit* m_edit;
    QCheckBox* m_clear;
};

// Log File Options: the form with OK and Cancel. A file that cannot be
// written, or that is one the log may not take, keeps the dialog open. The
// new name takes effect through the caller; Clear at the next start.
class CLogFileOptionsDlg : public QDialog {
    Q_OBJECT
public:
    CLogFileOptionsDlg(StepperSettings& settings, widgets::WidgetHost& host, const std::string& defaultLog,
                       QWidget* parent = nullptr);

    std::string FileName() const { return m_fileName; }
    // The files in use that the log may not take (the open documents, the
    // registry's values); the settings' own are always refused.
    void KeepFromLog(bkit::LogKeptFiles kept) { m_kept = std::move(kept); }

private:
    void Ok();

    StepperSettings& m_settings;
    widgets::WidgetHost& m_host;
    CLogFileOptionsForm* m_form;
    std::string m_fileName;
    bkit::LogKeptFiles m_kept;
};

} // namespace stepper
