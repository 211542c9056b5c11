/*
 * Answers the engine's requests to edit a register. The two control registers open Kestrad's own
 * dialogs and any other request goes on to Tarkon's. The dialog is made, filled from the request
 * and run on the GUI thread, and the answer travels back through a local of the caller.
 */
#include "programs/kestrad/windows/KestradRegisterDialogs.h"

#include "widgets/BitGridCtrl.h"
#include "widgets/GuiCall.h"

namespace kestrad {

namespace {

// Shows the editor in the request's mode: the value it hands back after a
// Program (mode 2), none otherwise.
template <class Dialog>
std::optional<std::string> Run(Dialog& dialog, const engine::RegisterEdit& request)
{
    // Read-back wins over the mode asked for: a request with mode 2 and readBack set opens in mode
    // 1, and so yields no value even when accepted.
    const int mode = request.readBack ? 1 : request.mode;
    auto& model = dialog.Model();
    model.m_nMode = mode;
    model.m_strValue = request.value;
    model.m_strDeviceName = request.device;
    dialog.Initialise();
    if (dialog.exec() != QDialog::Accepted || mode != 2)
        return std::nullopt;
    return model.m_strValue;
}

} // namespace

const dialogwindows::RegisterFormVariant& RegisterForm()
{
    static const dialogwindows::RegisterFormVariant form{false, "Open  ISC  File", "Data File (*.isc)"};
    return form;
}

// The base is built first and is passed m_model before that member is constructed, so the base
// constructor must not read it. The model has to come second, as it needs the grid of the base's
// panel.
CControlRegister1Dlg::CControlRegister1Dlg(tarkon::ShellContext& context, QWidget* parent)
    : DataFileRegisterDlg(m_model, "ControlRegister1Dlg", "Control Register 1", "Register 1", parent, RegisterForm()),
      m_model(context, Panel()->Grid()->Model())
{
    Panel()->Grid()->SetFontSize(53, true);
}

std::vector<dialogs::FieldSpan> CControlRegister1Dlg::Fields() const { return dialogs::ControlRegister1Fields(); }

CControlRegister0Dlg::CControlRegister0Dlg(tarkon::ShellContext& context, QWidget* parent)
    : dialogwindows::CControlRegister0Dlg(context, parent, RegisterForm())
{
}

KestradStepDialogs::KestradStepDialogs(QWidget* parent, tarkon::ShellContext& context)
    : tarkon::WindowStepDialogs(parent, context), m_parent(parent), m_context(context)
{
}

std::optional<std::string> KestradStepDialogs::EditRegister(const engine::RegisterEdit& request)
{
    using engine::RegisterEditor;
    if (request.editor != RegisterEditor::kControlRegister0 && request.editor != RegisterEditor::kControlRegister1)
        return tarkon::WindowStepDialogs::EditRegister(request);
    std::optional<std::string> value;
    // The lambda writes to value by reference, which holds because CallOnGui returns only after
    // the dialog has closed.
    widgets::CallOnGui(*this, [&] {
        if (request.editor == RegisterEditor::kControlRegister0) {
            CControlRegister0Dlg dialog(m_context, m_parent);
            value = Run(dialog, request);
        } else {
            CControlRegister1Dlg dialog(m_context, m_parent);
            value = Run(dialog, request);
        }
    });
    return value;
}

} // namespace kestrad
