#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;

namespace widgets {
class WidgetHost;
}

namespace stepper {

class StepperSettings;

// Log File Options: the log's name and whether it is emptied at each start.
// OK tests the file (a missing one is made) and writes both settings; a
// file that cannot be written is said and the dialog stays. The new name
// takes effect through the caller; Clear at the next start.
class CLogFileOptionsDlg : public QDialog {
    Q_OBJECT
public:
    CLogFileOptionsDlg(StepperSettings& settings, widgets::WidgetHost& host, const std::string& defaultLog,
                       QWidget* parent = nullptr);

    std::string FileName() const { return m_fileName; }

private:
    void Browse();
    void Ok();

    StepperSettings& m_settings;
    widgets::WidgetHost& m_host;
    QLineEdit* m_edit;
    QCheckBox* m_clear;
    std::string m_fileName;
};

} // namespace stepper
