#pragma once

#include <QDialog>

#include <string>

#include "base/SameFile.h"

class QLineEdit;

namespace stepper {
class CLogFileOptionsForm;
}
namespace widgets {
class WidgetHost;
}

namespace fleet {

struct FleetSettings;

// File Options: the steppers' Log File Options form with the Tarkon
// program that a run starts between its rows. OK writes the settings
// itself: a log that cannot be written, or that is the job, a file in use,
// a chain or a settings file, keeps the dialog open; a Tarkon
// program that is not there is only warned of.
class CFileOptionsDlg : public QDialog {
    Q_OBJECT
public:
    // defaultLog: shown when no log is stored.
    CFileOptionsDlg(FleetSettings& settings, widgets::WidgetHost& host, const std::string& defaultLog,
                    QWidget* parent = nullptr);

    std::string LogFileName() const { return m_logFileName; }
    // The files in use that the log may not take (the open job); the
    // settings files are always refused.
    void KeepFromLog(bkit::LogKeptFiles kept) { m_kept = std::move(kept); }

private:
    void BrowseTarkon();
    void Ok();

    FleetSettings& m_settings;
    widgets::WidgetHost& m_host;
    stepper::CLogFileOptionsForm* m_form;
    QLineEdit* m_tarkon;
    std::string m_logFileName;
    bkit::LogKeptFiles m_kept;
};

// Runs the dialog over logName (shown when no log is stored); true on OK,
// with the log it ended with in logName. The log may not be `job`.
bool RunFileOptions(FleetSettings& settings, widgets::WidgetHost& host, std::string& logName,
                    QWidget* parent = nullptr, const std::string& job = {});

} // namespace fleet
