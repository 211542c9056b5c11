#pragma once

#include <QDialog>

#include "programs/drivertools/DriverChecks.h"

class QRadioButton;

namespace drivertools {

// qordriverinstl's one window (dialog 102): the driver choice, the
// parallel port driver's start choice (ppdev is the kernel's own driver and
// has no service to start, so it stays disabled), "&Install", "&Uninstall"
// and "&Close". Each button runs the checks of the chosen driver and shows
// every message of them; nothing is written, so closing never asks for a
// restart.
class CDriverInstallDlg : public QDialog {
    Q_OBJECT
public:
    CDriverInstallDlg(DriverPlaces places, QWidget* parent = nullptr);

    DriverChoice Choice() const { return m_choice; }
    // The outcome of the last button, as the program's exit code.
    int ResultCode() const { return m_result; }

private:
    void Choose(DriverChoice choice);
    void Run(bool install);

    DriverPlaces m_places;
    DriverChoice m_choice = DriverChoice::kAll;
    int m_result = kStepDone;
    QRadioButton* m_choices[4] = {};
};

} // namespace drivertools
