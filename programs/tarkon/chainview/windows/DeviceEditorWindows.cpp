/*
 * Runs the device dialogs of a chain window and turns their endings into plain results: OK, Cancel
 * or, for the sheets that have one, Back. The editors object owns one request object and hands it
 * to each dialog, which calls back through it for files, device lists, keys, balloons and long
 * work. While a device dialog runs, it lends that object a control lookup, and in one case its
 * model; both are pointers into a stack dialog and must be cleared before the dialog goes. Most
 * requests fill a modal dialog, run it and copy values back only on acceptance, while the Kelmix
 * sheet stays open modeless.
 */
#include "programs/tarkon/chainview/windows/DeviceEditorWindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDesktopServices>
#include <QFileDialog>
#include <QStringList>
#include <QStyle>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <future>

#include "chain/XcfDevOption.h"
#include "programs/tarkon/chainview/ChainMixing.h"
#include "programs/tarkon/chainview/windows/RepetitionDialogs.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoExchange.h"
#include "programs/tarkon/dialogs/deviceinfo/windows/DeviceInfoDialog.h"
#include "programs/tarkon/dialogs/flash/windows/FlashSetupDialogs.h"
#include "programs/tarkon/dialogs/flash/windows/FpgaLoaderDialogs.h"
#include "programs/tarkon/dialogs/flash/windows/MultiFlashProgrammerDialog.h"
#include "programs/tarkon/dialogs/selectdevice/windows/OptionDialogs.h"
#include "programs/tarkon/dialogs/flash/windows/SelectAddressDialog.h"
#include "programs/tarkon/dialogs/selectdevice/windows/SelectDeviceDialog.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/generators/windows/BsdlGeneratorDialog.h"
#include "programs/tarkon/generators/windows/IoVectorDialogs.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"
#include "widgets/Balloon.h"
#include "widgets/QtText.h"

namespace chainwindows {

// The context is kept by reference and must outlive this object; the parent is watched through a
// QPointer, which turns null when the widget is destroyed.
WindowDeviceInfoRequests::WindowDeviceInfoRequests(tarkon::ShellContext& context, QWidget* parent)
    : m_context(context), m_parent(parent), m_keys(tarkon::MakeWindowKeyDialogs(parent, &context))
{
}

WindowDeviceInfoRequests::~WindowDeviceInfoRequests()
{
    CloseKelmixOptions();
    // Override cursors form one application-wide stack in Qt, so each one this object pushed and
    // has not popped must come off here, or the wait cursor would outlast it.
    while (m_waiting-- > 0)
        QApplication::restoreOverrideCursor();
}

// Traced: "SVF Files (*.svf)|*.svf|All Files (*.*)|*.*||" splits into two name and pattern pairs
// and empty ends, and gives "SVF Files (*.svf);;All Files (*)".
QString WindowDeviceInfoRequests::QtFilter(const std::string& filter)
{
    // "Name (*.a;*.b)|*.a;*.b|..." : each name with its own patterns.
    const QStringList parts = widgets::ToQt(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Steps by pairs; the bound drops a last name that has no pattern part, and an empty name, as
    // a closing "||" leaves, ends the list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString name = parts[i];
        // The name is cut at its first parenthesis because the patterns are appended in
        // parentheses below; without the cut they would show twice.
        const int paren = name.indexOf(QLatin1Char('('));
        if (paren >= 0)
            name = name.left(paren).trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // As a wildcard "*.*" asks for a dot in the name, while "*" also takes files without an
        // extension.
        for (QString& p : patterns)
            if (p == QStringLiteral("*.*"))
                p = QStringLiteral("*");
        filters << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> WindowDeviceInfoRequests::ChooseFile(const dialogs::FileRequest& r)
{
    // A set hook answers in place of the window, so nothing is shown and its result is returned
    // unchanged.
    if (choose)
        return choose(r);
    QFileDialog dialog(m_parent, widgets::ToQt(r.title), QString(), QtFilter(r.filter));
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user type a name that does not exist yet, which saving needs; ExistingFile
    // accepts only a file that is there.
    dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (r.save && !r.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without an extension is saved with the first three
    // characters of the default one ("JED", "Data File" gives "Dat"); a file
    // to open is taken by the name typed, which may have no extension.
    if (r.save)
        dialog.setDefaultSuffix(widgets::ToQt(r.defaultExtension).left(3));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return std::nullopt;
    return widgets::PathFromQt(path);
}

std::optional<dialogs::DevicePick> WindowDeviceInfoRequests::SelectDevice(const DeviceList& database,
                                                                          const dialogs::DevicePick& preset)
{
    dialogwindows::CSelectDeviceDlg dialog(m_context, m_parent);
    dialogs::SelectDeviceModel& m = dialog.Model();
    // The model is given a pointer to the caller's list, which stays valid because the dialog is
    // modal and gone before this method returns.
    m.SetDeviceList(&database);
    m.m_strFamily = preset.family;
    m.m_strDevice = preset.device;
    m.m_strPackage = preset.package;
    m.m_strDescription = preset.pon;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The braces fill DevicePick by position, so this order has to match its declaration; the
    // description travels as the pick's pon, as in the preset above.
    return dialogs::DevicePick{m.m_strFamily, m.m_strDevice, m.m_strPackage, m.m_strDescription};
}

bool WindowDeviceInfoRequests::AdvancedDeviceInfo(dialogs::AdvancedDeviceFields& fields)
{
    // The dialog works on a copy, so Cancel leaves the caller's fields as they were whatever was
    // typed.
    dialogs::AdvancedDeviceFields edited = fields;
    dialogwindows::CAdvancedDeviceInfoDlg dialog(m_context, edited, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fields = edited;
    return true;
}

bool WindowDeviceInfoRequests::EditIoVector(dialogs::IoVectorEdit& edit)
{
    CIOVectorEditorDlg dialog(m_context, m_parent);
    iovector::IoVectorModel& m = dialog.Model();
    m.m_strBsdlFile = edit.bsdlFile;
    m.m_strVectorFile = edit.ioVectorFile;
    m.m_strIOState = edit.ioState;
    m.m_nPackagePins = edit.pinCount;
    m.m_nPreloadMode = edit.mode;
    // Only mode 3 hands over the caller's own bits, mask and length; in other modes these inputs
    // stay unused.
    if (edit.mode == 3) {
        m.m_nBitLength = edit.length;
        m.m_aPreloadBits.assign(edit.vector.begin(), edit.vector.end());
        m.m_aPreloadMask.assign(edit.mask.begin(), edit.mask.end());
    }
    // From OK the vector is made without showing the editor.
    dialog.m_bAutoApply = edit.fromOk;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only on acceptance. The length read back is the model's, which may differ from the
    // one passed in, and resultMask keeps its former value when the model made no mask.
    edit.bsdlFile = m.m_strBsdlFile;
    edit.ioVectorFile = m.m_strVectorFile;
    edit.resultLength = m.m_nBitLength;
    edit.result = std::vector<std::uint8_t>(m.m_aBits.begin(), m.m_aBits.end());
    if (!m.m_aMask.empty())
        edit.resultMask = std::vector<std::uint8_t>(m.m_aMask.begin(), m.m_aMask.end());
    edit.lvds = m.m_strLvds;
    return true;
}

tarkon::KeyDialogs& WindowDeviceInfoRequests::Keys() { return *m_keys; }

bool WindowDeviceInfoRequests::UserFlashOptions(dialogs::UserFlashFields& fields)
{
    dialogwindows::CUserFlashDlg dialog(m_context, m_parent);
    dialogs::UserFlashModel& m = dialog.Model();
    m.m_strPromFile = fields.promFile;
    m.m_nStartEBR = fields.startEbr;
    m.m_nEndEBR = fields.endEbr;
    dialog.Initialise();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fields.promFile = m.m_strPromFile;
    fields.startEbr = m.m_nStartEBR;
    fields.endEbr = m.m_nEndEBR;
    return true;
}

// At most one sheet is open at a time. If one exists, the call only brings it forward and the
// passed sheet is ignored; sheet.option is moved out only when a new dialog is built.
void WindowDeviceInfoRequests::ShowKelmixOptions(dialogs::KelmixSheet& sheet)
{
    if (!m_sheet) {
        // Owned by the Device Information dialog that asks for it.
        QWidget* owner = control && control(dialogs::kDiOk) ? control(dialogs::kDiOk)->window() : m_parent.data();
        auto* dialog =
            new dialogwindows::CBitstreamOptionsDlg(m_context, std::move(sheet.option), sheet.boundaryLength,
                                                    sheet.pinCount, generatorwindows::MakeCustomGpioEditorPage, owner);
        dialog->setWindowTitle(widgets::ToQt(sheet.caption));
        dialog->SetVersionText(sheet.versionText);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The dialog is the connection's context object, so the connection ends with it. The model
        // is looked up when the signal comes, not captured, because the Device Information dialog
        // may have withdrawn it by then; code 2 passes on the sheet's working option.
        QObject::connect(dialog, &dialogwindows::CBitstreamOptionsDlg::notified, dialog, [this, dialog](int code) {
            if (code == 2 && model)
                model->OnGpioOptionsClosed(2, dialog->Model().working.get());
        });
        // The dialog deletes itself on close, and the QPointer then turns null by itself, so the
        // next request builds a new sheet.
        m_sheet = dialog;
    }
    m_sheet->show();
    m_sheet->raise();
    m_sheet->activateWindow();
}

bool WindowDeviceInfoRequests::KelmixOptionsOpen() const { return !m_sheet.isNull(); }

void WindowDeviceInfoRequests::CloseKelmixOptions()
{
    // Deletion waits for the event loop, so this may be called while the sheet is still handling
    // an event. Clearing the pointer at once makes KelmixOptionsOpen answer false without waiting
    // for it.
    if (m_sheet)
        m_sheet->deleteLater();
    m_sheet = nullptr;
}

bool WindowDeviceInfoRequests::DelayOption(unsigned long& milliseconds)
{
    CDelayOptionDlg dialog(milliseconds, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    milliseconds = dialog.Milliseconds();
    return true;
}

namespace {

// The dialog classes need share no base for this: it uses just exec() and a Model() with Fill and
// Store. Store is skipped on Cancel, leaving fields untouched.
template <typename Dialog>
bool RunFlashDialog(Dialog& dialog, dialogs::FlashSetupFields& fields)
{
    dialog.Model().Fill(fields);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Model().Store(fields);
    return true;
}

} // namespace

// Any kind other than the two tested gets the single-image dialog. Each dialog receives this
// object, so its own file and device choices come back through the methods here.
bool WindowDeviceInfoRequests::FlashSetup(dialogs::FlashSetupKind kind, dialogs::FlashSetupFields& fields)
{
    if (kind == dialogs::FlashSetupKind::DualImage) {
        dialogwindows::CRovik2DualFlashDeviceInfoDlg dialog(m_context, *this, m_parent);
        return RunFlashDialog(dialog, fields);
    }
    if (kind == dialogs::FlashSetupKind::SerialOrParallel) {
        dialogwindows::CSimpleFPGALoader_Flash dialog(m_context, *this, m_parent);
        return RunFlashDialog(dialog, fields);
    }
    dialogwindows::CRovik2FlashDeviceInfoDlg dialog(m_context, *this, dialogs::SingleImageFlashRules(), m_parent);
    return RunFlashDialog(dialog, fields);
}

// The work runs on another thread while this one waits and handles events in turns, so it must not
// touch widgets. The call returns only when the work has ended.
int WindowDeviceInfoRequests::RunLong(const std::function<int()>& work)
{
    std::atomic<bool> abort{false};
    if (m_context.ui)
        m_context.ui->StartWaitWindow("Processing...Please wait", abort);
    WaitCursor(true);
    std::future<int> run = std::async(std::launch::async, work);
    // Each turn waits up to 20 ms for the result, then handles events for up to 20 ms. Repaints
    // and timers go on, but user input is held back by Qt and delivered later, so the dialog can't
    // be operated meanwhile.
    while (run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    WaitCursor(false);
    if (m_context.ui)
        m_context.ui->StopWaitWindow();
    // Rethrows an exception the work ended with; taking it last means the cursor and the wait
    // window are already restored by then.
    return run.get();
}

rules::ProcessResult WindowDeviceInfoRequests::RunWriter(const std::string& program,
                                                        const std::vector<std::string>& args,
                                                        const std::string& workDir)
{
    rules::ProcessResult result;
    // Capturing by reference holds because RunLong blocks until the work is done. The writer's
    // outcome travels through result; the 0 merely satisfies RunLong's signature.
    RunLong([&] {
        result = rules::RunProcess(program, args, workDir);
        return 0;
    });
    return result;
}

std::optional<std::string> WindowDeviceInfoRequests::GenerateAppBsdl(const std::string& dataFile)
{
    // The generator reports that it made no file by an empty path, which becomes nullopt for the
    // caller.
    const std::string bsdl = generatorwindows::RunBsdlGenerator(m_context, m_parent, dataFile);
    if (bsdl.empty())
        return std::nullopt;
    return bsdl;
}

std::optional<dialogs::FlashPick> WindowDeviceInfoRequests::SelectFlashDevice(const DeviceList& list,
                                                                              const dialogs::FlashPick& preset)
{
    dialogwindows::CSelectVendorDeviceDlg dialog(m_context, m_parent,
                                                 flashSelect ? *flashSelect : dialogs::TarkonSelectDevice());
    dialogs::SelectDeviceModel& m = dialog.Model();
    m.SetDeviceList(&list);
    m.m_strFamily = preset.family;
    m.m_strDevice = preset.device;
    m.m_strVendor = preset.vendor;
    m.m_strPackage = preset.package;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogs::FlashPick{m.m_strFamily, m.m_strDevice, m.m_strVendor, m.m_strPackage};
}

void WindowDeviceInfoRequests::ShowBalloon(const dialogs::BalloonHint& hint)
{
    // The hint names its anchor by control id, which only the dialog being shown can resolve; with
    // no dialog lent, or the control hidden, the hint is dropped.
    QWidget* anchor = control ? control(hint.anchor) : nullptr;
    if (!anchor || !anchor->isVisible())
        return;
    widgets::CBalloonHelp::SetTailLength(20);
    widgets::CBalloonHelp::LaunchBalloon(hint.title, hint.text, anchor->mapToGlobal(anchor->rect().center()),
                                         hint.questionIcon ? QStyle::SP_MessageBoxQuestion : widgets::CBalloonHelp::kNoIcon,
                                         hint.options, anchor->window(), "", hint.timeoutMs);
}

bool WindowDeviceInfoRequests::OpenInTextEditor(const std::string& path)
{
    // The desktop picks the program by its association for the file, so the suffix of the path
    // decides what opens.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(widgets::PathToQt(path)));
}

// Calls nest: on, on, off leaves the count at 1 and the wait cursor showing. An off without a
// matching on is ignored, so it can't pop a cursor that other code pushed.
void WindowDeviceInfoRequests::WaitCursor(bool on)
{
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_waiting;
    } else if (m_waiting > 0) {
        QApplication::restoreOverrideCursor();
        --m_waiting;
    }
}

namespace {

class WindowDeviceEditors : public chainview::DeviceEditors {
public:
    WindowDeviceEditors(tarkon::ShellContext& context, QWidget* parent)
        : m_context(context), m_parent(parent), m_requests(context, parent)
    {
    }

    int DeviceInformationDialog(chainview::DeviceInformation& fields) override
    {
        dialogwindows::CDeviceInfoDlg dialog(m_context, m_requests, m_parent);
        dialogs::PresetDeviceInfo(fields, dialog.Model());
        // Lent before exec, since the dialog's requests use both while it runs. The lambda refers
        // to the local dialog and must not be kept past this method.
        m_requests.model = &dialog.Model();
        m_requests.control = [&dialog](int id) { return dialog.Control(id); };
        const int result = dialog.exec();
        // Runs after Cancel as well, so callers must go by the returned code and not by whether
        // the fields changed.
        dialogs::TakeDeviceInfo(dialog.Model(), fields);
        // The model is withdrawn before the sheet is closed, so a late notification from the sheet
        // finds null and does nothing.
        m_requests.model = nullptr;
        m_requests.control = nullptr;
        m_requests.CloseKelmixOptions();
        return result == QDialog::Accepted ? chainview::kEditorOk : chainview::kEditorCancel;
    }

    int JtagIscDialog(chainview::JtagIscFields& fields) override
    {
        // The dialog takes the caller's fields directly, so there is no copy step here, and no
        // model is lent because the Kelmix sheet's closing concerns only the Device Information
        // form.
        dialogwindows::CJTAGISCDeviceInfoDlg dialog(m_context, m_requests, fields, m_parent);
        m_requests.control = [&dialog](int id) { return dialog.Control(id); };
        const int result = dialog.exec();
        m_requests.control = nullptr;
        return result == QDialog::Accepted ? chainview::kEditorOk : chainview::kEditorCancel;
    }

    int FpgaLoaderWizard(XcfChainDev& record) override { return TitledFpgaLoaderWizard(chainview::FpgaLoaderSheet{}, record); }

    int TitledFpgaLoaderWizard(const chainview::FpgaLoaderSheet& titles, XcfChainDev& record) override
    {
        dialogwindows::CFpgaLoaderSheet sheet(m_context, m_requests, record, titles.rootTitle, m_parent);
        // The caption stands in when no title is given; the plain wizard passes an empty
        // FpgaLoaderSheet and so takes this path.
        sheet.SetTitle(titles.title.empty() ? titles.caption : titles.title);
        const int result = sheet.exec();
        if (result == QDialog::Accepted)
            return chainview::kEditorOk;
        // Back is a third ending beside OK and Cancel, letting the caller return to its previous
        // step; any other code counts as Cancel.
        return result == widgets::COptionSheet::kBack ? chainview::kEditorBack : chainview::kEditorCancel;
    }

    int MultiFlashProgrammerDialog(XcfChainDev& record) override
    {
        // Declared before the dialog that refers to it, so it is destroyed after the dialog.
        const std::unique_ptr<dialogs::AddressRequests> addresses =
            dialogwindows::MakeWindowAddressRequests(m_context, m_parent);
        CMultiFlashProgrammerDlg dialog(m_context, m_requests, *addresses, &record, m_parent);
        const int result = dialog.exec();
        if (result == QDialog::Accepted)
            return chainview::kEditorOk;
        return result == dialogs::kSheetBack ? chainview::kEditorBack : chainview::kEditorCancel;
    }

private:
    tarkon::ShellContext& m_context;
    QPointer<QWidget> m_parent;
    // Shared by all dialogs of this editor, so what one lends must be cleared before the next
    // runs; the wait cursor count is shared as well.
    WindowDeviceInfoRequests m_requests;
};

} // namespace

// The caller owns the result and must keep the context alive as long as it.
std::unique_ptr<chainview::DeviceEditors> MakeWindowDeviceEditors(tarkon::ShellContext& context, QWidget* parent)
{
    return std::make_unique<WindowDeviceEditors>(context, parent);
}

} // namespace chainwindows
