#pragma once

#include <functional>
#include <string>

#include "stepper/windows/StepperOptionsDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace svfstepper {

// SVF Options: the steppers' Options dialog over "Svf Stepper Options"
// with SvfStepper's rows below it: the syntax checker and mixed-chain
// boxes and the composite file written beside a run. Modeless; OK checks
// and saves in turn and stays open at the first value that is not valid.
class CSvfOptionsDlg : public stepper::CStepperOptionsDlg {
    Q_OBJECT
public:
    explicit CSvfOptionsDlg(widgets::WidgetHost& host, QWidget* parent = nullptr);

    // The file Browse gives (empty: cancelled); tests put their own here.
    std::function<std::string()> chooseComposite;

protected:
    bool DataExchange() override;

private:
    void CompositeToggled(bool on);

    widgets::WidgetHost& m_svfHost;
    QCheckBox* m_syntax;
    QCheckBox* m_mixed;
    QCheckBox* m_composite;
    QLabel* m_pathLabel;
    QLineEdit* m_path;
    QPushButton* m_browse;
};

} // namespace svfstepper
