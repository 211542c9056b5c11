#pragma once

#include "stepper/windows/RunOutputDialog.h"
#include "svfplayer/SvfPlayer.h"

namespace svfstepper {

// "Output": what the SVF player does to the cable while the window is
// shown, told by the player as it plays a Step; a Go tells it only where
// it stopped, the picture going round meanwhile.
class CSvfOutputDlg : public stepper::CRunOutputDlg {
    Q_OBJECT
public:
    explicit CSvfOutputDlg(QWidget* parent = nullptr);

    // The player's state code: its name and the state marked, with the
    // move there when `moved` (a stop shows the state alone); the Select
    // states leave what is shown.
    void ShowState(int state, bool moved = true);
    void ShowValue(svfplayer::Shown display, int value);
};

} // namespace svfstepper
