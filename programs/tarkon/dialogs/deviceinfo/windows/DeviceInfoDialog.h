#pragma once

#include <QDialog>

#include <memory>

#include "programs/tarkon/dialogs/deviceinfo/AdvancedDeviceModel.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/deviceinfo/JtagIscModel.h"
#include "programs/tarkon/dialogs/deviceinfo/ProjectSettingsModel.h"

class QFrame;
class QLabel;
class QPushButton;

namespace tarkon {
struct ShellContext;
}

namespace widgets {
class CCheckMark;
class CCollapsiblePanel;
class CExpandingDialog;
class CTreeCombo;
} // namespace widgets

namespace dialogwindows {

class ControlTable;

// A form over a model's control table: the model's opening runs once,
// before the form first shows, and a handler's end result closes it.
class CModelDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Runs the opening (exec() does it when not done).
    void Initialise();
    int exec() override;

protected:
    virtual void Open() = 0;
    virtual void Repaint() = 0;
    // Repaints, then ends with OK for 1 and with Cancel for 2.
    void Finish(int endResult);

private:
    bool m_initialised = false;
};

// "Device Information": the form of one device of the chain over its
// model. The caller presets Model()'s members, runs exec() and reads them
// back; Accepted once OK's checks passed, Rejected for Cancel and for a
// hand-off to another editor.
class CDeviceInfoDlg : public CModelDialog {
    Q_OBJECT
public:
    CDeviceInfoDlg(tarkon::ShellContext& context, dialogs::DeviceInfoRequests& requests, QWidget* parent = nullptr);
    ~CDeviceInfoDlg() override;

    dialogs::DeviceInfoModel& Model() { return m_model; }
    // The widget of a control id.
    QWidget* Control(int id) const;
    bool IsNarrow() const { return m_model.m_bNarrow; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void Open() override { m_model.OnInitDialog(); }
    void Repaint() override;

    dialogs::DeviceInfoModel m_model;
    ControlTable* m_table = nullptr;
    QFrame* m_left = nullptr;
    QWidget* m_right = nullptr;
    QWidget* m_section = nullptr;
    widgets::CCollapsiblePanel* m_panel = nullptr;
    bool m_narrowShown = false;
};

// "Advanced Device Information": the bypass pattern, the SVF processing,
// the auto-increment step and the UES of a device.
class CAdvancedDeviceInfoDlg : public CModelDialog {
    Q_OBJECT
public:
    CAdvancedDeviceInfoDlg(tarkon::ShellContext& context, dialogs::AdvancedDeviceFields& fields,
                           QWidget* parent = nullptr);
    dialogs::AdvancedDeviceModel& Model() { return m_model; }

private:
    void Open() override { m_model.OnInitDialog(); }
    void Repaint() override;

    dialogs::AdvancedDeviceModel m_model;
    ControlTable* m_table = nullptr;
};

// "JTAG-ISC Device Information": an IEEE 1532 or generic JTAG device from
// its BSDL and ISC data files.
class CJTAGISCDeviceInfoDlg : public CModelDialog {
    Q_OBJECT
public:
    CJTAGISCDeviceInfoDlg(tarkon::ShellContext& context, dialogs::DeviceInfoRequests& requests,
                          chainview::JtagIscFields& fields, QWidget* parent = nullptr);
    dialogs::JtagIscModel& Model() { return m_model; }
    QWidget* Control(int id) const;
    widgets::CTreeCombo* Actions() const { return m_actions; }

protected:
    void reject() override;

private:
    void Open() override { m_model.OnInitDialog(); }
    void Repaint() override;
    void TakeProcedureStates();

    dialogs::JtagIscModel m_model;
    ControlTable* m_table = nullptr;
    widgets::CTreeCombo* m_actions = nullptr;
    QWidget* m_right = nullptr;
    bool m_painting = false;
};

// "Project Settings": the processing of the whole chain project, compact
// until "Advanced >>".
class CProjectSettingsDlg : public CModelDialog {
    Q_OBJECT
public:
    CProjectSettingsDlg(tarkon::ShellContext& context, chainview::ProjectSettingsFields& fields,
                        QWidget* parent = nullptr);
    ~CProjectSettingsDlg() override;
    dialogs::ProjectSettingsModel& Model() { return m_model; }
    bool IsExpanded() const;

private:
    void Open() override { m_model.OnInitDialog(); }
    void Repaint() override;

    dialogs::ProjectSettingsModel m_model;
    ControlTable* m_table = nullptr;
    QLabel* m_picture = nullptr;
    widgets::CExpandingDialog* m_expanding = nullptr;
};

} // namespace dialogwindows
