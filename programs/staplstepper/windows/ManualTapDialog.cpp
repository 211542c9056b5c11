/*
 * Brings a scan or state statement from a run's worker thread to a modal window on the GUI thread
 * and hands back the TAP state the user left. The run's scan padding is turned here into the form
 * that window takes.
 */
#include "programs/staplstepper/windows/ManualTapDialog.h"

#include "widgets/GuiCall.h"

namespace staplstepper {

stepper::TapPadding ManualPadding(const stapl::StaplRun* run)
{
    stepper::TapPadding t;
    if (!run)
        return t;
    const stapl::StaplRun::ScanPadding p = run->Padding();
    t.drHeader = static_cast<int>(p.drHeader);
    t.irHeader = static_cast<int>(p.irHeader);
    t.drTrailer = static_cast<int>(p.drTrailer);
    t.irTrailer = static_cast<int>(p.irTrailer);
    t.drEnd = static_cast<int>(p.drStop);
    t.irEnd = static_cast<int>(p.irStop);
    return t;
}

void QtManualTap::Operate(const std::string& statement, const std::string& operation, stapl::TapState& state,
                          bool& known)
{
    widgets::CallOnGui(m_gui, [&] {
        CManualTAPDlg dialog(m_setup(), m_parent);
        dialog.Open(statement, operation, state, known);
        dialog.exec();
        state = dialog.State();
        // Set however the window was closed, since the result of exec is not looked at.
        known = true;
    });
}

} // namespace staplstepper
