#pragma once

#include <QDialog>

#include "programs/promwright/app/FileSettings.h"

class QLineEdit;
class QPushButton;

namespace promwright {

// "File Settings": the database, start and working folders and the log
// file, each with its Browse button; OK stores what passes its check and
// stays open at the first refusal.
class CFileSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFileSettingsDlg(PromwrightMainWindow& window, QWidget* parent = nullptr);

    // The fields from the main window, then the dialog run; its result.
    int ShowDialog();
    void Prepare();
    FileSettingsModel& Model() { return m_model; }

private:
    using Place = FileSettingsModel::Place;
    QLineEdit*& Edit(Place place);
    void Browse(Place place);
    void OnOk();

    FileSettingsModel m_model;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_working = nullptr;
    QLineEdit* m_log = nullptr;
};

} // namespace promwright
