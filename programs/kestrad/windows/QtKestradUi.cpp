/*
 * Runs the dialogs the engine asks for and relays its calls to the hardware panel, in both cases
 * from a run's worker thread. A dialog method that has an answer fills an optional local inside
 * OnGui, so the dialog lives and ends on the GUI thread and an unset result means that the user
 * cancelled. GuiHardwarePanel works the other way round: its changes run on the calling thread and
 * just the redraw crosses to the GUI thread. The static tables hold what Kestrad changes in
 * Tarkon's dialogs.
 */
#include "programs/kestrad/windows/QtKestradUi.h"

#include <QFileDialog>
#include <QStringList>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/kestrad/dialogs/KestradSelectDevice.h"
#include "programs/kestrad/panels/CHardwarePanel.h"
#include "programs/kestrad/windows/KestradProjectSettingsDialog.h"
#include "programs/kestrad/windows/KestradRegisterDialogs.h"
#include "programs/tarkon/chainview/ProjectSettings.h"
#include "programs/tarkon/chainview/windows/DeviceEditorWindows.h"
#include "programs/tarkon/chainview/windows/RepetitionDialogs.h"
#include "programs/tarkon/dialogs/diagnostics/windows/BoardDiagnosticsDialog.h"
#include "programs/tarkon/dialogs/deviceinfo/windows/DeviceInfoDialog.h"
#include "programs/tarkon/dialogs/flash/windows/FlashSetupDialogs.h"
#include "programs/tarkon/dialogs/selectdevice/windows/SelectDeviceDialog.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"
#include "widgets/GuiCall.h"
#include "widgets/QtText.h"

namespace kestrad {

QtKestradUi::QtKestradUi(tarkon::ShellContext& context, QWidget* parent)
    : QObject(parent), m_context(context), m_parent(parent),
      m_keys(tarkon::MakeWindowKeyDialogs(parent, &context, KeyLook())),
      m_steps(std::make_unique<KestradStepDialogs>(parent, context))
{
}

// The object stays owned here, so the pointer is good only as long as this QtKestradUi lives.
engine::StepDialogs* QtKestradUi::StepDialogs() { return m_steps.get(); }

QtKestradUi::~QtKestradUi() = default;

// Waits until f is done, which is what lets the callers pass lambdas that write to their own
// locals.
void QtKestradUi::OnGui(const std::function<void()>& f)
{
    widgets::CallOnGui(*this, f);
}

std::optional<DeviceChoice> QtKestradUi::SelectDevice(const std::string& currentDevice)
{
    // With no device list loaded no dialog opens, and the caller sees the same result as after a
    // cancel.
    if (!m_context.g_pDeviceList)
        return std::nullopt;
    return SelectDeviceFrom(*m_context.g_pDeviceList, currentDevice);
}

std::optional<DeviceChoice> QtKestradUi::SelectDeviceFrom(const DeviceList& selectable,
                                                          const std::string& currentDevice)
{
    std::optional<DeviceChoice> choice;
    OnGui([&] {
        dialogwindows::CSelectDeviceDlg dialog(m_context, m_parent, SelectDeviceRules());
        dialogs::SelectDeviceModel& model = dialog.Model();
        model.SetDeviceList(&selectable);
        // The dialog opens on the project's device in its own family.
        if (const DeviceInfo* info = selectable.GetDeviceWithCodeName(currentDevice.c_str())) {
            // Family and device are set together. A name that the list does not know leaves both
            // as the model had them.
            model.m_strFamily = info->GetFamily();
            model.m_strDevice = currentDevice;
        }
        if (dialog.exec() != QDialog::Accepted)
            return;
        choice = DeviceChoice{model.m_strFamily, model.m_strDevice, model.m_strPackage, model.m_szKestradSetting};
    });
    return choice;
}

QString QtKestradUi::QtFilter(const std::string& filter)
{
    const QStringList parts = widgets::ToQt(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Testing i + 1 drops a last name that has no patterns after it. An empty filter splits into a
    // single part, so the loop does not run and the result is empty.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        // The patterns come from the second part of the pair in both branches, with spaces for
        // semicolons as Qt expects. "Data (*.a)" with "*.a;*.b" becomes "Data (*.a *.b)": the
        // bracket in the name is cut off first, or the patterns would stand there twice.
        QString name = parts[i];
        // The name may carry its patterns already: "XCF (*.xcf)".
        if (!name.contains(QLatin1Char('(')))
            name += QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                    QLatin1Char(')');
        else
            name = name.left(name.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (") +
                   QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
        filters << name;
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> QtKestradUi::ChooseFile(const FileRequest& request)
{
    std::optional<std::string> path;
    OnGui([&] {
        QFileDialog dialog(m_parent, widgets::ToQt(request.title), QString(), QtFilter(request.filter));
        dialog.setObjectName(QStringLiteral("kestradFileDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // AnyFile lets a save name a file that does not exist yet, while opening accepts existing
        // files only.
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.confirmOverwrite)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // Qt adds this suffix to a name typed without one. It is put in lower case, so an
        // extension of "XCF" turns "board" into "board.xcf".
        if (!request.defaultExtension.empty())
            dialog.setDefaultSuffix(widgets::ToQt(request.defaultExtension).toLower());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = widgets::PathFromQt(dialog.selectedFiles().first());
    });
    return path;
}

std::optional<RunOptions> QtKestradUi::RepetitiveDownload(const RunOptions& current)
{
    std::optional<RunOptions> options;
    OnGui([&] {
        chainview::RepetitionFields fields;
        fields.repeatCount = current.repetitions;
        fields.stopOnErrorCount = current.stopOnErrors;
        fields.delays = chainview::RepetitionFields::Delays{current.delayBetween, current.delayAfterPowerOn,
                                                            current.powerOffBetween};
        chainwindows::CRepetitiveDownloadDlg dialog(fields, m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return;
        fields = dialog.Fields();
        // Starting from current keeps the run options that this dialog does not edit. The two
        // delays and the power-off choice are replaced only if the dialog hands delays back.
        RunOptions chosen = current;
        chosen.repetitions = fields.repeatCount;
        chosen.stopOnErrors = fields.stopOnErrorCount;
        if (fields.delays) {
            chosen.delayBetween = fields.delays->between;
            chosen.delayAfterPowerOn = fields.delays->afterPowerOn;
            chosen.powerOffBetween = fields.delays->powerOff;
        }
        options = chosen;
    });
    return options;
}

std::optional<ProjectSettings> QtKestradUi::EditProjectSettings(const ProjectSettings& current)
{
    std::optional<ProjectSettings> settings;
    OnGui([&] {
        // The dialog takes its fields by non-const reference, so it is given a copy: after a
        // cancel the caller's settings are untouched and none are returned.
        ProjectSettings fields = current;
        CProjectSettingsDlg dialog(m_context, fields, m_parent);
        if (dialog.exec() == QDialog::Accepted)
            settings = fields;
    });
    return settings;
}

const tarkon::KeyDialogLook& QtKestradUi::KeyLook()
{
    static const tarkon::KeyDialogLook look{"Kestrad Programmer"};
    return look;
}

const dialogs::BoardDiagnosticsVariant& QtKestradUi::DiagnosticsVariant()
{
    // A member not named here keeps the default that BoardDiagnosticsVariant gives it.
    static const dialogs::BoardDiagnosticsVariant variant{
        .trstColumn = false,
        .levelMarks = false,
        .detectedDatabaseName = true,
        .mismatchByName = true,
        .pseudoOnlyBypass = true,
        .note = "Warning: \n    The code can not pin-point the exact location of the problems,\n    but the following "
                "diagnostics should be able to help isolate the problems."};
    return variant;
}

const dialogs::FlashDialogRules& QtKestradUi::FlashRules()
{
    // The lambda runs once, at the first call, even if two threads arrive together; later calls
    // return the same object.
    static const dialogs::FlashDialogRules rules = [] {
        dialogs::FlashDialogRules r = dialogs::SingleImageFlashRules();
        // The checks of OK stay the single-image form's; the handlers know the
        // plain names alone, and the FPGA's operations are kept whatever the
        // flash.
        auto at = [](dialogs::FlashHandler h) { return static_cast<int>(h); };
        // Each of these handlers gets one name for the blank check and empty lists for both
        // checksums. The lines after the loop put checksum names back where they are wanted, so
        // they must stay after it.
        for (dialogs::FlashHandler h : {dialogs::FlashHandler::Opening, dialogs::FlashHandler::OperationChosen,
                                        dialogs::FlashHandler::StartChosen, dialogs::FlashHandler::EndChosen}) {
            r.blank[at(h)] = {"Blank Check"};
            r.fileSize[at(h)].clear();
            r.deviceSize[at(h)].clear();
        }
        // The file size checksum is known when an operation is chosen, and the device size
        // checksum on opening as well. The start and end handlers keep both lists empty.
        r.fileSize[at(dialogs::FlashHandler::OperationChosen)] = {"Calculate File Size Checksum"};
        r.deviceSize[at(dialogs::FlashHandler::Opening)] = {"Calculate Device Size Checksum"};
        r.deviceSize[at(dialogs::FlashHandler::OperationChosen)] = {"Calculate Device Size Checksum"};
        r.mramReadAndSave = false;
        r.mramOperations = false;
        r.vendorAtSelection = false;
        r.accessOperations = false;
        r.fileSizeClearsFile = true;
        r.deviceSizeLocksFile = true;
        r.loadChecksFile = false;
        r.measureWithoutDevice = false;
        return r;
    }();
    return rules;
}

std::optional<FlashSetup> QtKestradUi::SpiFlashSetup(const std::string& family, const std::string& dataFile)
{
    std::optional<FlashSetup> setup;
    OnGui([&] {
        chainwindows::WindowDeviceInfoRequests requests(m_context, m_parent);
        // requests is declared ahead of the dialog that is given it, and so outlives it. Kestrad's
        // rules for choosing a flash are set before the dialog is made.
        requests.flashSelect = &SelectFlashRules();
        dialogwindows::CRovik2FlashDeviceInfoDlg dialog(m_context, requests, FlashRules(), m_parent);
        dialogs::FlashSettings& m = dialog.Model();
        m.m_strFPGAFamily = family;
        m.m_strDataFile = dataFile;
        m.m_bSPI = true;
        if (dialog.exec() != QDialog::Accepted)
            return;
        FlashSetup chosen;
        chosen.device = m.m_strFlashName;
        chosen.package = m.m_strPackage;
        // This is the family of the flash. The FPGA family that was passed in goes into the model
        // but is not part of the result.
        chosen.family = m.m_strFlashFamily;
        chosen.vendor = m.m_strVendor;
        chosen.partNumber = m.m_strDescription;
        chosen.startAddress = m.m_dwStartAddress;
        chosen.endAddress = m.m_dwEndAddress;
        chosen.deviceSize = static_cast<uint32_t>(m.m_nDeviceSize);
        chosen.reinitialize = m.m_bEraseOnError;
        chosen.operation = m.m_strOperation;
        chosen.dataFile = m.m_strDataFile;
        setup = chosen;
    });
    return setup;
}

void QtKestradUi::BoardDiagnostics(const XcfProject& expected, const XcfProject& scanned)
{
    // The dialog is given two new projects, made from the caller's, and owns them; the caller
    // keeps its own. There is no answer to return, so how the dialog was closed is not looked at.
    OnGui([&] {
        CBoardDiagnosticsDlg dialog(m_context, std::make_unique<XcfProject>(&expected),
                                                   std::make_unique<XcfProject>(&scanned), m_parent,
                                                   DiagnosticsVariant());
        dialog.exec();
    });
}

// If f throws, the exception passes on to the caller and the redraw is left out.
void GuiHardwarePanel::Do(const std::function<void()>& f) const
{
    // The panel's work stays on the caller's thread, the run's worker: a
    // cable that another program holds is waited for there, while the
    // window answers its wait box. Only the redraw goes to the window.
    f();
    // An empty callback means that there is no window to redraw. Otherwise the caller waits here,
    // so the change is on screen before the engine takes its next step.
    if (m_changed)
        widgets::CallOnGui(m_gui, m_changed);
}

int GuiHardwarePanel::InitCable(bool flag)
{
    int rc = 0;
    // The redraw comes whatever the code is, so a failed start of the cable shows in the panel as
    // well.
    Do([&] { rc = m_panel.InitCable(flag); });
    return rc;
}

void GuiHardwarePanel::DetectProgrammer(const std::string& setting, bool switchSupply)
{
    Do([&] { m_panel.DetectProgrammer(setting, switchSupply); });
}

void GuiHardwarePanel::ReleaseProgrammer(const std::string& setting)
{
    Do([&] { m_panel.ReleaseProgrammer(setting); });
}

void GuiHardwarePanel::SwitchVcc(bool on)
{
    Do([&] { m_panel.SwitchVcc(on); });
}

void GuiHardwarePanel::SetStatusText(const std::string& text)
{
    Do([&] { m_panel.SetStatusText(text); });
}

void GuiHardwarePanel::SetLamp(int row)
{
    Do([&] { m_panel.SetLamp(row); });
}

// Reads on the GUI thread, unlike the calls that change the panel, and does not go through Do:
// nothing changes, so a redraw would be wasted.
std::string GuiHardwarePanel::CableType() const
{
    std::string type;
    widgets::CallOnGui(m_gui, [&] { type = m_panel.CableType(); });
    return type;
}

std::string GuiHardwarePanel::CurrentSetting() const
{
    std::string setting;
    widgets::CallOnGui(m_gui, [&] { setting = m_panel.CurrentSetting(); });
    return setting;
}

void GuiHardwarePanel::SelectCable(const std::string& cable)
{
    Do([&] { m_panel.SelectCable(cable); });
}

void GuiHardwarePanel::SetPorts(const std::vector<std::string>& ports, const std::string& selected)
{
    Do([&] { m_panel.SetPorts(ports, selected); });
}

} // namespace kestrad
