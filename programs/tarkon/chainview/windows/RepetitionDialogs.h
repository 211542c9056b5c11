#pragma once

#include <QDialog>

#include <memory>

#include "programs/tarkon/chainview/ProjectSettings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tarkon {
struct ShellContext;
}

namespace chainwindows {

// "Repetitive Download": how many times a download runs, and after how many
// failed runs it stops; each from 1 to 1,000,000. Fields with a maximum
// process counter show it too (0 to 1,000); fields with delays are the
// programmer's form (see RepetitionFields::delays).
class CRepetitiveDownloadDlg : public QDialog {
    Q_OBJECT
public:
    CRepetitiveDownloadDlg(const chainview::RepetitionFields& fields, QWidget* parent = nullptr);
    chainview::RepetitionFields Fields() const;
    // A number outside its range is said and keeps the dialog open.
    void accept() override;

private:
    QSpinBox* m_repeat = nullptr;
    QSpinBox* m_stopOnError = nullptr;
    QSpinBox* m_maxProcessCounter = nullptr;
    QSpinBox* m_delayBetween = nullptr;
    QSpinBox* m_delayAfterPowerOn = nullptr;
    QCheckBox* m_powerOff = nullptr;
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

// The chain window's project dialogs: Project Settings (its serial-mode
// form for serial-mode projects), Repetitive Download and Delay Option.
std::unique_ptr<chainview::ProjectDialogs> MakeWindowProjectDialogs(tarkon::ShellContext& context, QWidget* parent);

} // namespace chainwindows
