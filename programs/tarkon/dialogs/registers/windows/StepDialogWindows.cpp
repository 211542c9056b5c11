/*
 * Runs the register, status, tag memory and EBR dialogs for the engine and hands their results
 * back. Each request goes through CallOnGui, and its result lands in a local that the lambda holds
 * by reference, so the code counts on the work being finished when that call returns. The dialogs
 * live on the stack for one request: the model is filled, Initialise is called, exec runs, and the
 * result is copied out before the dialog is destroyed. An empty optional means that there is
 * nothing to take over.
 */
#include "programs/tarkon/dialogs/registers/windows/StepDialogWindows.h"

#include <QWidget>

#include "fusedata/SvpData.h"
#include "programs/tarkon/dialogs/registers/windows/EbrEditorDialog.h"
#include "programs/tarkon/dialogs/registers/windows/FeatureRowDialogs.h"
#include "programs/tarkon/dialogs/registers/windows/RegisterDialogs.h"
#include "programs/tarkon/dialogs/registers/windows/TagMemoryDialog.h"
#include "widgets/GuiCall.h"

namespace tarkon {

namespace {

// Runs an editor of the mode: the value it hands back after OK in mode 2.
template <class Dialog, class Set, class Get>
std::optional<std::string> Run(Dialog& dialog, int mode, Set set, Get get)
{
    set(dialog.Model());
    // Comes after set(), so that the model starts from the request's mode, value and device.
    dialog.Initialise();
    // The dialog runs in either mode, but a value comes back only from mode 2 after OK; mode 1
    // yields nothing even when accepted.
    if (dialog.exec() != QDialog::Accepted || mode != 2)
        return std::nullopt;
    return get(dialog.Model());
}

} // namespace

WindowStepDialogs::WindowStepDialogs(QWidget* parent, ShellContext& context) : m_parent(parent), m_context(context) {}

// Builds widgets, so it belongs on the GUI thread; EditRegister brings it there. The cases differ
// in the dialog and in the model member that carries the value in and out.
std::optional<std::string> WindowStepDialogs::RunRegister(const engine::RegisterEdit& r)
{
    using engine::RegisterEditor;
    // Reading back wins over the requested mode: a request with mode 2 and readBack set runs as
    // mode 1 and returns nothing.
    const int mode = r.readBack ? 1 : r.mode;
    switch (r.editor) {
    case RegisterEditor::kControlRegister0: {
        dialogwindows::CControlRegister0Dlg d(m_context, m_parent);
        return Run(d, mode, [&](auto& m) { m.m_nMode = mode; m.m_strValue = r.value; m.m_strDeviceName = r.device; },
                   [](auto& m) { return m.m_strValue; });
    }
    case RegisterEditor::kControlRegister1: {
        dialogwindows::CControlRegister1Dlg d(m_context, m_parent);
        return Run(d, mode, [&](auto& m) { m.m_nMode = mode; m.m_strValue = r.value; m.m_strDeviceName = r.device; },
                   [](auto& m) { return m.m_strValue; });
    }
    // The value travels in m_strFeatureBits here, not in m_strValue.
    case RegisterEditor::kFeatureBits: {
        dialogwindows::CFeatureBitsDlg d(m_context, m_parent);
        return Run(d, mode,
                   [&](auto& m) { m.m_nMode = mode; m.m_strFeatureBits = r.value; m.m_strDeviceName = r.device; },
                   [](auto& m) { return m.m_strFeatureBits; });
    }
    case RegisterEditor::kMfgRegister: {
        dialogwindows::CMfgRegisterDlg d(m_context, m_parent);
        return Run(d, mode,
                   [&](auto& m) { m.m_nMode = mode; m.m_strRegister = r.value; m.m_strDeviceName = r.device; },
                   [](auto& m) { return m.m_strRegister; });
    }
    case RegisterEditor::kMfgRegisterEdit: {
        dialogwindows::CMfgRegisterEditDlg d(m_context, m_parent);
        return Run(d, mode, [&](auto& m) { m.m_nMode = mode; m.m_strValue = r.value; m.m_strDeviceName = r.device; },
                   [](auto& m) { return m.m_strValue; });
    }
    case RegisterEditor::kConfigRegister: {
        dialogwindows::CISCConfigRegisterDlg d(m_context, m_parent);
        return Run(d, mode, [&](auto& m) { m.m_nMode = mode; m.m_strValue = r.value; m.m_strDeviceName = r.device; },
                   [](auto& m) { return m.m_strValue; });
    }
    // Takes its value in the constructor and has no model to fill, so it does not go through Run.
    case RegisterEditor::kMesFuses: {
        dialogwindows::CMESFusesDlg d(r.value, m_parent);
        d.exec();
        return std::nullopt;
    }
    case RegisterEditor::kFeatureRow: {
        dialogwindows::CFeatureRowDlg d(m_context, m_parent);
        // Shown in mode 1 whatever the request says. Run therefore returns before it calls the
        // getter, whose empty string is there only to give the template its type.
        return Run(d, 1, [&](auto& m) { m.m_nMode = 1; m.m_strFeatureRow = r.value; m.m_strDeviceName = r.device; },
                   [](auto&) { return std::string(); });
    }
    }
    // Reached by an editor value that has no case above; the caller sees the same as after Cancel.
    return std::nullopt;
}

// The reference captures are valid because value and request outlast the call.
std::optional<std::string> WindowStepDialogs::EditRegister(const engine::RegisterEdit& request)
{
    std::optional<std::string> value;
    widgets::CallOnGui(*this, [&] { value = RunRegister(request); });
    return value;
}

std::optional<std::string> WindowStepDialogs::DeviceStatus(const std::string& device, const std::string& bits)
{
    std::optional<std::string> shown;
    widgets::CallOnGui(*this, [&] {
        dialogwindows::CDeviceStatusDlg dialog(m_context, device, bits, m_parent);
        // The dialog is shown even when the fill fails, but then nothing is returned. After a good
        // fill the result is the model's status bits, not the string passed in.
        const bool filled = dialog.Initialise();
        dialog.exec();
        // However it closes, the engine takes the values shown.
        if (filled)
            shown = dialog.Model().m_strStatusBits;
    });
    return shown;
}

void WindowStepDialogs::StatusRegister(const std::string& value, int kind)
{
    widgets::CallOnGui(*this, [&] {
        dialogwindows::CStatusRegisterDlg dialog(value, kind, m_parent);
        dialog.exec();
    });
}

// Has three outcomes: an empty optional when the dialog is not accepted, an optional holding a
// null pointer when it is accepted without data, and one holding the edited data. Callers must
// test both the optional and the pointer.
std::optional<std::unique_ptr<SvpData>> WindowStepDialogs::EditTagMemory(const std::string& device,
                                                                         const std::string& dataFile)
{
    std::optional<std::unique_ptr<SvpData>> edited;
    widgets::CallOnGui(*this, [&] {
        dialogwindows::CTagMemoryDlg dialog(m_context, m_parent);
        dialog.Model().m_nMode = 2;
        dialog.Model().m_strDeviceName = device;
        dialog.Model().m_strDataFile = dataFile;
        dialog.Initialise();
        // Builds a new SvpData from the model's, because the model goes with the dialog at the end
        // of this lambda.
        if (dialog.exec() == QDialog::Accepted)
            edited = dialog.Model().m_pFuseData ? std::make_unique<SvpData>(dialog.Model().m_pFuseData.get())
                                                : std::unique_ptr<SvpData>();
    });
    return edited;
}

void WindowStepDialogs::ShowEbr(const engine::EbrView& request)
{
    widgets::CallOnGui(*this, [&] {
        dialogwindows::CEBREditorDlg dialog(m_context, m_parent);
        // Mode 1, and the result of exec is ignored: nothing goes back to the engine.
        dialog.Model().m_nMode = 1;
        dialog.Model().m_strDataFile = request.dataFile;
        dialog.Model().m_strDeviceName = request.device;
        dialog.Initialise();
        dialog.exec();
    });
}

// The caller owns the result and sees only the engine's interface, so the engine needs to know
// nothing of the windows.
std::unique_ptr<engine::StepDialogs> MakeWindowStepDialogs(QWidget* parent, ShellContext& context)
{
    return std::make_unique<WindowStepDialogs>(parent, context);
}

} // namespace tarkon
