#include "programs/staplstepper/windows/AboutDialog.h"

namespace staplstepper {

CAboutDlg::CAboutDlg(QWidget* parent)
    : stepper::CStepperAboutDlg("StaplStepper", "1.0",
                                "Copyright Brenvok. StaplStepper edits STAPL files and steps them on a download cable.",
                                parent)
{
}

} // namespace staplstepper
