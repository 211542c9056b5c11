#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/selectdevice/SelectDeviceModel.h"
#include "widgets/EditListBox.h"

class QLineEdit;
class QPushButton;

namespace tarkon {
struct ShellContext;
}

namespace widgets {
class CEditListBox;
class CExpandingDialog;
class CMultiColumnCombo;
} // namespace widgets

namespace dialogwindows {

// The three Select Device dialogs over their one model: family, (vendor,)
// device and package lists, the part-order number and, but in the compact
// one, the device information list under "Advanced >>". The caller presets
// Model()'s members before exec() and reads them after Accepted.
class SelectDeviceForm : public QDialog {
    Q_OBJECT
public:
    SelectDeviceForm(tarkon::ShellContext& context, dialogs::SelectDeviceKind kind, QWidget* parent = nullptr,
                     const dialogs::SelectDeviceVariant& variant = dialogs::TarkonSelectDevice());
    ~SelectDeviceForm() override;

    dialogs::SelectDeviceModel& Model() { return m_model; }
    // Runs the initialisation (exec() does it when not done).
    bool Initialise();
    int exec() override;
    bool IsExpanded() const;

private:
    void Show();
    void FitInformation();
    void Ok();

    dialogs::SelectDeviceModel m_model;
    widgets::CMultiColumnCombo* m_family = nullptr;
    widgets::CMultiColumnCombo* m_vendor = nullptr;
    widgets::CMultiColumnCombo* m_device = nullptr;
    widgets::CMultiColumnCombo* m_package = nullptr;
    widgets::CMultiColumnCombo* m_adapter = nullptr;
    QLineEdit* m_description = nullptr;
    widgets::CEditListBox* m_info = nullptr;
    std::vector<std::unique_ptr<widgets::CEditListItem>> m_rows;
    widgets::CExpandingDialog* m_expanding = nullptr;
    bool m_initialised = false;
    bool m_showing = false;
};

// "Select Device": family, device and package.
class CSelectDeviceDlg : public SelectDeviceForm {
    Q_OBJECT
public:
    explicit CSelectDeviceDlg(tarkon::ShellContext& context, QWidget* parent = nullptr,
                              const dialogs::SelectDeviceVariant& variant = dialogs::TarkonSelectDevice())
        : SelectDeviceForm(context, dialogs::SelectDeviceKind::Plain, parent, variant)
    {
    }
};

// "Select Device" of the flash dialogs: a vendor between family and device.
class CSelectVendorDeviceDlg : public SelectDeviceForm {
    Q_OBJECT
public:
    explicit CSelectVendorDeviceDlg(tarkon::ShellContext& context, QWidget* parent = nullptr,
                                    const dialogs::SelectDeviceVariant& variant = dialogs::TarkonSelectDevice())
        : SelectDeviceForm(context, dialogs::SelectDeviceKind::Vendor, parent, variant)
    {
    }
};

// "Select Device" of the ISC data file converter: families with an ISC release.
class CSelectDeviceCompactDlg : public SelectDeviceForm {
    Q_OBJECT
public:
    explicit CSelectDeviceCompactDlg(tarkon::ShellContext& context, QWidget* parent = nullptr)
        : SelectDeviceForm(context, dialogs::SelectDeviceKind::Compact, parent)
    {
    }
};

} // namespace dialogwindows
