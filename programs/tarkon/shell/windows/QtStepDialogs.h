#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "programs/tarkon/engine/ChainEngine.h"

class QCheckBox;
class QLineEdit;

namespace widgets {
class CBitGridCtrl;
}

// A register value before a step writes it: a hexadecimal text of the
// register's length (the length of the value read). Shown-only registers
// and values shown after a read cannot be changed.
class CRegisterValueDlg : public QDialog {
    Q_OBJECT
public:
    CRegisterValueDlg(const engine::RegisterEdit& request, QWidget* parent = nullptr);
    // The caption of an editor.
    static std::string Caption(engine::RegisterEditor editor);
    // Shown only: nothing typed would be written.
    static bool ShowsOnly(const engine::RegisterEdit& request);
    // The value as the user left it; read after OK.
    std::string Value() const { return m_value; }

private:
    void Apply();

    std::string m_given;
    std::string m_value;
    QLineEdit* m_edit = nullptr;
};

// "Device Programming Status": one check box per status bit, in the order
// of the bit text ('1' checked).
class CDeviceStatusDlg : public QDialog {
    Q_OBJECT
public:
    CDeviceStatusDlg(const std::string& device, const std::string& bits, QWidget* parent = nullptr);
    // One character per bit, '1' or '0'.
    std::string Bits() const;

private:
    std::vector<QCheckBox*> m_bits;
};

// "Status Register": a 32-bit value ("0x" and hexadecimal digits) as a row of
// bits, most significant first, beside the row of defaults. View only.
class CStatusRegisterDlg : public QDialog {
    Q_OBJECT
public:
    CStatusRegisterDlg(const std::string& value, int kind, QWidget* parent = nullptr);
    // The bits the value gives, most significant first, at most 32.
    static std::string ValueBits(const std::string& value);
    widgets::CBitGridCtrl* Grid() const { return m_grid; }

private:
    widgets::CBitGridCtrl* m_grid = nullptr;
};

namespace tarkon {

// The engine's step dialogs as Qt windows. Made on the GUI thread; the
// engine calls it from its worker: each dialog runs on the GUI thread while
// the worker waits. The TAG memory and EBR editors are not built: they
// behave as on the command line (no edit, nothing shown).
class QtStepDialogs : public QObject, public engine::StepDialogs {
    Q_OBJECT
public:
    explicit QtStepDialogs(QWidget* parent);

    std::optional<std::string> EditRegister(const engine::RegisterEdit& request) override;
    std::optional<std::string> DeviceStatus(const std::string& device, const std::string& bits) override;
    void StatusRegister(const std::string& value, int kind) override;
    std::optional<std::unique_ptr<SvpData>> EditTagMemory(const std::string& device,
                                                          const std::string& dataFile) override;

private:
    QPointer<QWidget> m_parent;
    engine::ConsoleStepDialogs m_console;
};

// The step dialogs a chain window hands to its ChainEngine
// (SetStepDialogs); call it on the GUI thread.
std::unique_ptr<engine::StepDialogs> MakeWindowStepDialogs(QWidget* parent);

} // namespace tarkon
