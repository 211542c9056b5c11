#pragma once

#include <QObject>

#include <functional>
#include <string>

#include "staplrunner/StaplRun.h"
#include "stepper/windows/ManualTapDialog.h"

class QWidget;

namespace staplstepper {

// The Manual TAP Operations window is the steppers' shared one.
using stepper::CManualTAPDlg;
using stepper::ManualTapSetup;

// What a shift by hand pads with in this run (none without a run).
stepper::TapPadding ManualPadding(const stapl::StaplRun* run);

// The Mini Step's hand: each IRSCAN, DRSCAN, STATE or WAIT of the run opens
// the window on the GUI thread (from the run's worker) and leaves the TAP
// where the user left it.
class QtManualTap : public stapl::ManualTap {
public:
    QtManualTap(QObject& gui, std::function<ManualTapSetup()> setup, QWidget* parent)
        : m_gui(gui), m_setup(std::move(setup)), m_parent(parent)
    {
    }
    void Operate(const std::string& statement, const std::string& operation, stapl::TapState& state,
                 bool& known) override;

private:
    QObject& m_gui;
    std::function<ManualTapSetup()> m_setup;
    QWidget* m_parent;
};

} // namespace staplstepper
