#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "programs/tarkon/dialogs/selectdevice/DatabaseDeviceModel.h"
#include "programs/tarkon/dialogs/selectdevice/DeviceEditorModels.h"

class QLineEdit;

namespace tarkon {
struct ShellContext;
}

namespace widgets {
class CExpandingDialog;
class CMultiColumnCombo;
} // namespace widgets

namespace dialogwindows {

// What a program changes of the database dialog: its model (none:
// Tarkon's), and the Custom Device Information dialog that Add and Edit open
// (none: Tarkon's).
struct DatabaseDeviceVariant {
    std::function<std::unique_ptr<dialogs::DatabaseDeviceModel>(tarkon::ShellContext&, dialogs::CustomDeviceEditors&)>
        model;
    const dialogs::CustomDeviceVariant* customDevice = nullptr;
};

// "Add/Remove Device(s) in Database List": the user's own devices beside
// the device database. OK writes "Custom.xdf" and then hands the devices to
// the program's database.
class CDatabaseDeviceDlg : public QDialog {
    Q_OBJECT
public:
    // editors: null for the windows of this library.
    CDatabaseDeviceDlg(tarkon::ShellContext& context, QWidget* parent = nullptr,
                       dialogs::CustomDeviceEditors* editors = nullptr, const DatabaseDeviceVariant& variant = {});
    ~CDatabaseDeviceDlg() override;
    dialogs::DatabaseDeviceModel& Model() { return *m_model; }
    bool IsExpanded() const;

private:
    void Show();
    void Ok();

    std::unique_ptr<dialogs::CustomDeviceEditors> m_ownEditors;
    std::unique_ptr<dialogs::DatabaseDeviceModel> m_model;
    widgets::CMultiColumnCombo *m_family, *m_device, *m_package;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_info[dialogs::kInfoFieldCount] = {};
    widgets::CExpandingDialog* m_expanding = nullptr;
    bool m_showing = false;
};

} // namespace dialogwindows
