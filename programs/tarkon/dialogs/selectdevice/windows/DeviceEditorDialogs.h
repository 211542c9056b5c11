#pragma once

#include <QDialog>

#include <memory>

#include "programs/tarkon/dialogs/selectdevice/DeviceEditorModels.h"

class QLineEdit;
class QPushButton;
class QSpinBox;
class QGroupBox;

namespace tarkon {
struct ShellContext;
}

namespace widgets {
class CMultiColumnCombo;
}

namespace dialogwindows {

// "Custom Device Information": a generic device typed in or read from a
// BSDL file; "&Optional" shows the timing and size fields.
class CCustomDeviceDlg : public QDialog {
    Q_OBJECT
public:
    CCustomDeviceDlg(tarkon::ShellContext& context, const dialogs::CustomDeviceFields& fields,
                     QWidget* parent = nullptr, const dialogs::CustomDeviceVariant& variant = dialogs::TarkonCustomDevice());
    const dialogs::CustomDeviceFields& Fields() const { return m_model.fields; }
    bool OptionalShown() const;

private:
    void Open();
    void Show();
    void Take();
    void Ok();

    dialogs::CustomDeviceModel m_model;
    QLineEdit *m_fullName, *m_name, *m_id, *m_idMask, *m_idLength, *m_readId, *m_bsdl, *m_package, *m_bypass;
    QSpinBox* m_irLength = nullptr;
    widgets::CMultiColumnCombo *m_operation, *m_comm;
    QLineEdit *m_adapterVendor, *m_adapterName, *m_kestrad;
    QLineEdit* m_numbers[7] = {};
    QGroupBox* m_optional = nullptr;
    bool m_showing = false;
};

// "IEEE 1532 Device Information": a device of the family "IEEE 1532"
// described by its BSDL file.
class C1532DeviceInfoDlg : public QDialog {
    Q_OBJECT
public:
    C1532DeviceInfoDlg(tarkon::ShellContext& context, const dialogs::Ieee1532DeviceFields& fields,
                       QWidget* parent = nullptr);
    const dialogs::Ieee1532DeviceFields& Fields() const { return m_model.fields; }

private:
    void Show();
    void Take();
    void Ok();

    dialogs::Ieee1532DeviceModel m_model;
    QLineEdit *m_name, *m_description, *m_package, *m_idLength, *m_id, *m_usercodeInst, *m_usercodeMask;
    QLineEdit *m_idInst, *m_idMask, *m_bypassInst, *m_bypassValue, *m_bsdl;
    // Number edits with spin buttons that step from 0 to 1000; empty for none.
    QSpinBox *m_irLength, *m_bypassLength;
    bool m_showing = false;
};

// "Custom SPI Serial Flash Device".
class CCustomSPIFlashDlg : public QDialog {
    Q_OBJECT
public:
    CCustomSPIFlashDlg(tarkon::ShellContext& context, const dialogs::CustomSpiFlashFields& fields,
                       QWidget* parent = nullptr);
    const dialogs::CustomSpiFlashFields& Fields() const { return m_model.fields; }

private:
    void Ok();

    dialogs::CustomSpiFlashModel m_model;
    QLineEdit *m_description, *m_name, *m_package, *m_id;
    widgets::CMultiColumnCombo *m_vendor, *m_density, *m_sector;
};

// The database dialog's editors as these windows; variant: the Custom
// Device Information dialog's.
std::unique_ptr<dialogs::CustomDeviceEditors>
MakeWindowCustomDeviceEditors(tarkon::ShellContext& context, QWidget* parent,
                              const dialogs::CustomDeviceVariant& variant = dialogs::TarkonCustomDevice());

} // namespace dialogwindows
