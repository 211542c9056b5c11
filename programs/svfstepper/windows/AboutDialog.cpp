#include "programs/svfstepper/windows/AboutDialog.h"

namespace svfstepper {

CAboutDlg::CAboutDlg(QWidget* parent)
    : stepper::CStepperAboutDlg(
          "SvfStepper", "1.1",
          "Copyright Brenvok. SvfStepper edits SVF and TKE files and steps them on a download cable.", parent)
{
}

} // namespace svfstepper
