#pragma once

#include "stepper/windows/StepperAboutDialog.h"

namespace svfstepper {

// About SvfStepper: the steppers' About box with its name and version.
class CAboutDlg : public stepper::CStepperAboutDlg {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace svfstepper
