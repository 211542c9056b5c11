#pragma once

#include "programs/kestrad/panels/ProjectSettingsModel.h"
#include "programs/tarkon/dialogs/deviceinfo/windows/DeviceInfoDialog.h"

namespace widgets {
class CExpandingDialog;
}

namespace kestrad {

// Kestrad's "Project Settings" over its model: the run options and TAP
// states, compact until "Advanced >>" shows the optional JTAG signals, the
// QOREN/BSCAN pin, the TCK delay and the comment.
class CProjectSettingsDlg : public dialogwindows::CModelDialog {
    Q_OBJECT
public:
    CProjectSettingsDlg(tarkon::ShellContext& context, ProjectSettings& fields, QWidget* parent = nullptr);
    ProjectSettingsModel& Model() { return m_model; }
    bool IsExpanded() const;

private:
    void Open() override { m_model.OnInitDialog(); }
    void Repaint() override;

    ProjectSettingsModel m_model;
    dialogwindows::ControlTable* m_table = nullptr;
    widgets::CExpandingDialog* m_expanding = nullptr;
};

} // namespace kestrad
