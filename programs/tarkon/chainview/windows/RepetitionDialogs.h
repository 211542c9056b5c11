#pragma once

#include <QDialog>

#include <memory>

#include "programs/tarkon/chainview/ProjectSettings.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace chainwindows {

// "Repetitive Download": how many times a download runs, and after how many
// failed runs it stops; each from 1 to 1,000,000. Fields with a maximum
// process counter show it too (0 to 1,000).
class CRepetitiveDownloadDlg : public QDialog {
    Q_OBJECT
public:
    CRepetitiveDownloadDlg(const chainview::RepetitionFields& fields, QWidget* parent = nullptr);
    chainview::RepetitionFields Fields() const;

private:
    QSpinBox* m_repeat = nullptr;
    QSpinBox* m_stopOnError = nullptr;
    QSpinBox* m_maxProcessCounter = nullptr;
};

// "Delay Option": the longest wait for another program's hold on the cable,
// in milliseconds. OK waits for a number the cable library can hold.
class CDelayOptionDlg : public QDialog {
    Q_OBJECT
public:
    CDelayOptionDlg(unsigned long milliseconds, QWidget* parent = nullptr);
    unsigned long Milliseconds() const;

private:
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
};

// The chain window's project dialogs. Project Settings has no form here
// yet; its command stays disabled, so those two answer Cancel.
std::unique_ptr<chainview::ProjectDialogs> MakeWindowProjectDialogs(QWidget* parent);

} // namespace chainwindows
