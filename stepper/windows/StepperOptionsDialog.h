#pragma once

#include <string>

#include "stepper/StepperOptions.h"
#include "widgets/BaseDialog.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;

namespace widgets {
class WidgetHost;
}

namespace stepper {

// A stepper's Options dialog (StaplStepper's "STAPL Options"): the header
// and trailer lengths, whether they replace the file's own, continue on
// verification failure, the TCK frequency, the vendor and the starting TAP
// state. It runs modeless; OK checks and saves the values in turn and stays
// open, saying why, at the first one that is not valid.
class CStepperOptionsDlg : public widgets::CBaseDialog {
    Q_OBJECT
public:
    CStepperOptionsDlg(widgets::WidgetHost& host, const StepperOptionsKind& kind, const QString& title,
                       const QString& vendorLabel, QWidget* parent = nullptr);

    StepperOptionsFields Fields() const;

protected:
    bool DataExchange() override;

private:
    QLineEdit* Length(QGridLayout* grid, int row, const char* label, const char* name, const char* tip,
                      const std::string& value);
    QComboBox* Combo(QGridLayout* grid, int row, const QString& label, const char* name,
                     const std::vector<std::string>& items, const std::string& value, bool exactSelect);

    widgets::WidgetHost& m_host;
    const StepperOptionsKind& m_kind;
    QCheckBox* m_ignore;
    QCheckBox* m_continue;
    QLineEdit *m_hir, *m_tir, *m_hdr, *m_tdr;
    QComboBox *m_frequency, *m_vendor, *m_start;
};

} // namespace stepper
