#pragma once

#include "stepper/windows/StepperAboutDialog.h"

namespace staplstepper {

// About StaplStepper: the steppers' About box with its name and version.
class CAboutDlg : public stepper::CStepperAboutDlg {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace staplstepper
