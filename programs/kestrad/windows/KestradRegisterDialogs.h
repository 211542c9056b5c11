#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "programs/kestrad/dialogs/KestradRegisterEditors.h"
#include "programs/tarkon/dialogs/registers/windows/RegisterDialogs.h"
#include "programs/tarkon/dialogs/registers/windows/StepDialogWindows.h"

namespace tarkon {
struct ShellContext;
}

namespace kestrad {

// Tarkon's register editor form as Kestrad shows it: Write has no
// drop-down (no Overwrite, no Save As), and Browse opens ISC files.
const dialogwindows::RegisterFormVariant& RegisterForm();

// Kestrad's "Control Register 1": Tarkon's form over Kestrad's editor.
class CControlRegister1Dlg : public dialogwindows::DataFileRegisterDlg {
    Q_OBJECT
public:
    explicit CControlRegister1Dlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
    CControlRegister1Model& Model() { return m_model; }

private:
    std::vector<dialogs::FieldSpan> Fields() const override;
    CControlRegister1Model m_model;
};

// Kestrad's "Control Register 0": Tarkon's editor on Kestrad's form.
class CControlRegister0Dlg : public dialogwindows::CControlRegister0Dlg {
    Q_OBJECT
public:
    explicit CControlRegister0Dlg(tarkon::ShellContext& context, QWidget* parent = nullptr);
};

// The engine's step dialogs in Kestrad: the control register editors are
// Kestrad's, every other editor Tarkon's. Made on the GUI thread; a run's
// worker waits while the editor runs there.
class KestradStepDialogs : public tarkon::WindowStepDialogs {
    Q_OBJECT
public:
    KestradStepDialogs(QWidget* parent, tarkon::ShellContext& context);
    std::optional<std::string> EditRegister(const engine::RegisterEdit& request) override;

private:
    QPointer<QWidget> m_parent;
    tarkon::ShellContext& m_context;
};

} // namespace kestrad
