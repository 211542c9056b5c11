#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace widgets {
class WidgetHost;
}

namespace tarkon {

struct ShellContext;
struct FileLocationValues;

// The Files Locations dialog: the database, start and working directories
// and the log file options. Opening it changes nothing; Save and Apply
// check every value first and change nothing while one fails; with a
// device database loaded they then close the chain windows (each asks its
// own save question; one that stays open stops it all) and reload the
// database from the new directories. Save also stores the values.
class CFileLocationsDlg : public QDialog {
    Q_OBJECT
public:
    CFileLocationsDlg(ShellContext& context, widgets::WidgetHost& host, std::function<bool()> closeChainWindows,
                      QWidget* parent = nullptr);
    // Each program words the clear box its own way.
    void SetClearLogText(const QString& text);
    // The files in use that the log may not take (the open chains and their
    // files); the settings files are always refused.
    void KeepFromLog(std::vector<std::string> files) { m_inUse = std::move(files); }
    // The log's Browse: the save box over the name shown, which asks
    // nothing of an existing file; empty when cancelled. Tests answer it.
    std::function<std::string(const std::string& shown)> chooseLog;

    std::string m_strLogFileName;
    bool m_bClearLogFile = true;
    bool m_bWriteLogFile = true;

private:
    void OnWriteLogFile();
    void OnBrowseDir(QLineEdit* field);
    void OnBrowseLogFile();
    void Finish(bool store);
    FileLocationValues Values() const;

    ShellContext& m_context;
    widgets::WidgetHost& m_host;
    std::function<bool()> m_closeChainWindows;
    std::vector<std::string> m_inUse;
    QLineEdit* m_database;
    QLineEdit* m_start;
    QLineEdit* m_working;
    QCheckBox* m_writeLog;
    QLineEdit* m_logFile;
    QCheckBox* m_clearLog;
};

} // namespace tarkon
