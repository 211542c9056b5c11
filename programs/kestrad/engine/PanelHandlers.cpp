// The panel's small handlers: data file, operation and adapter changes,
// the run options, the SVF stepper, the cable pins and the ISC direction
// buttons.

#include <cstdlib>
#include <filesystem>

#include "base/Blanks.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/PanelText.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/ConverterRunner.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using kestrad::Framed;

namespace {

// What the field takes when typed; an imported length may be longer.
constexpr unsigned long kMaxTypedIRLength = 50;

// Both bounds belong to the range, so 1 and 10 pass a check for 1 to 10.
bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

// Gives the first device of the first chain, or null when there is no project, no chain or an
// empty first chain. A non-null answer also proves that chain 0 exists, which EditProjectOptions
// relies on when it calls GetChain(0) without a check of its own.
XcfChainDev* CDeviceSetupPanel::ProjectDevice() const
{
    XcfProject* project = Project();
    if (!project || project->GetChainCount() < 1 || project->GetChain(0)->GetDeviceCount() < 1)
        return nullptr;
    return project->GetChain(0)->GetDevice(0);
}

void CDeviceSetupPanel::OnDataFileChanged()
{
    // The name is kept as typed: paths are case-sensitive here.
    m_strDataFile = std::string(bkit::TrimSpace(m_view[kestrad::kDataFile].text));
    if (chainview::LowerExtension(m_strDataFile) == ".svf") {
        // An .svf name that is not on disk ends quietly here: no message, no length taken and no
        // changed mark.
        if (!std::filesystem::exists(m_strDataFile))
            return;
        const int length = GetSvfIRLength(m_strDataFile);
        // Zero and negative lengths count as a failed read, so the cast below sees a positive
        // number. The length held before stays as it was.
        if (length <= 0) {
            Report(Framed("Failed to read the Instruction Length."));
            return;
        }
        m_nIRLength = static_cast<unsigned>(length);
        m_view[kestrad::kIrLength].text = std::to_string(length);
    }
    SetModified(true);
}

void CDeviceSetupPanel::OnIRLengthChanged()
{
    const std::string text(bkit::TrimSpace(m_view[kestrad::kIrLength].text));
    char* end = nullptr;
    const unsigned long length = text.empty() ? 0 : std::strtoul(text.c_str(), &end, 10);
    // Empty text leaves end null, so it has to be tested before end is read. The minus sign needs
    // its own test because strtoul accepts it and wraps the value. A number too large for the type
    // comes back as the largest unsigned long and fails the limit. So "8" and "50" pass, while
    // "8x", "-1" and "51" are refused and the held length is put back in the field.
    if (text.empty() || *end != '\0' || text[0] == '-' || length > kMaxTypedIRLength) {
        DisplayMessageBox(m_context, "Please enter an integer between 0 and 50.");
        m_view[kestrad::kIrLength].text = std::to_string(m_nIRLength);
        return;
    }
    // Typing the held length again is no change, so the project is not marked as changed for it.
    if (length != m_nIRLength)
        TakeIRLength(static_cast<unsigned>(length));
}

// The panel's own length and its field change in any case. The project is marked changed only when
// its device takes the length too.
void CDeviceSetupPanel::TakeIRLength(unsigned length)
{
    m_nIRLength = length;
    m_view[kestrad::kIrLength].text = std::to_string(length);
    // Only a device the database does not describe takes its length from
    // the panel; the others keep the database's.
    XcfChainDev* device = ProjectDevice();
    if (!device || (kestrad::Text(device->GetName()) != "JTAG-NOP" && kestrad::Text(device->GetFamily()) != "Custom"))
        return;
    XcfDevBypass* bypass = device->GetByPass();
    bypass->SetInstrLen(static_cast<int>(length));
    // A bypass instruction of another width would no longer fit the register.
    const std::string instruction = kestrad::Text(bypass->GetInstr());
    // With length 8, the instruction "11111" becomes "11111111". One that already has 8 digits is
    // kept whatever its bits are, and an empty one stays empty.
    if (!instruction.empty() && instruction.size() != length) {
        std::string ones(length, '1');
        bypass->SetInstr(ones.data());
    }
    SetModified(true);
}

void CDeviceSetupPanel::OnOperationChanged()
{
    using namespace kestrad;
    if (m_view.operations.selected < 0)
        return;
    m_strOperation = m_view.operations.Selected();
    // A copy is needed because RunKeyEntry can go through LookUpPanelDevice, which writes
    // m_strOperation again. The device gets the name that was picked here.
    const std::string op = m_strOperation;
    ShowKeyButtonFor(op);
    // A key operation asks for its key as soon as it is chosen.
    RunKeyEntry();
    // The result of the key entry is not looked at, so the operation reaches the device even when
    // the key dialog was cancelled.
    if (XcfChainDev* device = ProjectDevice()) {
        SetModified(true);
        device->SetOperation(op.c_str());
    }
}

void CDeviceSetupPanel::OnClose()
{
    CleanUpCaches();
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    fnDisableNTDriver();
}

// "Device specific": the setting of the device the user picks.
void CDeviceSetupPanel::OnAdapterDeviceSpecific()
{
    XcfChainDev* device = ProjectDevice();
    if (!device)
        return;
    const std::optional<kestrad::DeviceChoice> choice = ChooseDatabaseDevice();
    if (!choice)
        return;
    // Every lookup needs the one before it, and a miss passes null down the chain. The refusal is
    // therefore tested in the same order and names the first step that failed: an unknown family
    // is reported as such, although the device and package are null as well. A missing database
    // also ends up as an invalid family.
    const DeviceList* db = m_context.g_pDeviceList.get();
    const FamilyList* family = db ? db->GetFamily(choice->family.c_str()) : nullptr;
    const DeviceInfo* info = family ? family->GetDeviceWithCodeName(choice->device.c_str()) : nullptr;
    const PackageList* packages = info ? info->GetDevicePackage() : nullptr;
    const char* refusal = !family                                                       ? "Device Family is not valid."
                          : !info                                                       ? "Device is not valid."
                          : !packages || !packages->GetPackage(choice->package.c_str()) ? "Device Package is not valid."
                                                                                        : nullptr;
    if (refusal) {
        Report(Framed(refusal));
        // The unit's commands wait until it is detected again.
        USE_KESTRAD_PROGRAMMER = 0;
        return;
    }
    // A choice without a setting is stored as eight zeros. Panel and device get the same text
    // before the unit is detected with it.
    m_strKestradSetting = choice->setting.empty() ? "00000000" : choice->setting;
    device->SetKestradSetting(m_strKestradSetting.c_str());
    if (m_hardware)
        m_hardware->DetectProgrammer(m_strKestradSetting, true);
}

// Two entries of the list have an effect: "Device specific" asks the user for a device, and
// "Default" sets a fixed setting here. Another entry, or no selection, changes nothing.
void CDeviceSetupPanel::OnAdapterChanged()
{
    if (m_view.adapters.Selected() == "Device specific") {
        OnAdapterDeviceSpecific();
        return;
    }
    XcfChainDev* device = ProjectDevice();
    if (!device || m_view.adapters.Selected() != "Default")
        return;
    m_strKestradSetting = "00001100";
    device->SetKestradSetting(m_strKestradSetting.c_str());
    // Without a unit the setting is still kept in the panel and the device. With one, the voltage
    // message goes out before the detection starts.
    if (m_hardware) {
        DisplayMessage(m_context, Framed("Please select correct Voltage for current device."));
        m_hardware->DetectProgrammer(m_strKestradSetting, true);
    }
}

void CDeviceSetupPanel::EditRepetitiveDownload()
{
    const std::optional<kestrad::RunOptions> chosen = m_ui->RepetitiveDownload(m_run);
    if (!chosen)
        return;
    const kestrad::RunOptions& o = *chosen;
    // The options are taken as a whole or not at all: 1000000 repetitions are accepted, while
    // 1000001 also discards the delays entered with them.
    if (!InRange(o.repetitions, 1, 1000000) || !InRange(o.stopOnErrors, 1, 10000) ||
        !InRange(o.delayBetween, 0, 1000000) || !InRange(o.delayAfterPowerOn, 0, 1000000)) {
        Report(Framed("Repetitive Download: a value is out of its range; the options are left as they were."));
        return;
    }
    m_run = o;
}

// Fills a settings record from the project, lets the user edit it, and writes the answer to the
// panel's members and to the project. Nothing is written until the cancel and range tests have
// passed, so a refusal leaves no half-applied settings.
void CDeviceSetupPanel::EditProjectOptions()
{
    XcfProject* project = Project();
    XcfChainDev* device = ProjectDevice();
    if (!project || !device)
        return;
    XcfProjectOption* o = project->GetOptions();
    kestrad::ProjectSettings current;
    current.comment = kestrad::Text(project->GetComment());
    current.startTap = kestrad::Text(o->GetStartTAP());
    current.endTap = kestrad::Text(o->GetEndTAP());
    current.avoidTlr = o->IsAvoidTLR() != 0;
    current.continueOnError = o->IsContinueOnError() != 0;
    current.disableCheck = o->IsDisableCheckConfig() != 0;
    current.parity = o->GetParityCheck() != 0;
    current.tckDelay = o->GetTCKDelay();
    // The value -1 stands for "no QOREN pin". The loop condition also tests it, so the first match
    // ends the search.
    int qoren = -1;
    for (int i = 0; i < o->GetPinCount() && qoren < 0; ++i)
        if (kestrad::Text(o->GetPinName(i)) == "QOREN")
            qoren = i;
    current.hasQoren = qoren >= 0;
    // The index is tested first, so GetPinState is not called with -1. A state other than ABSENT
    // counts as connected.
    current.qorenConnected = qoren >= 0 && o->GetPinState(qoren) != ABSENT;
    // Two chains give 2 whatever the first chain's cable is. Otherwise a first chain on "ZEV"
    // gives 0 and the rest give 1.
    current.chainKind = project->GetChainCount() == 2                             ? 2
                        : kestrad::Text(project->GetChain(0)->GetComm()) == "ZEV" ? 0
                                                                                  : 1;
    current.device = kestrad::Text(device->GetName());
    current.family = kestrad::Text(device->GetFamily());
    current.reinitialize = device->GetDeviceOption()->IsReinitialize() != 0;
    const std::optional<kestrad::ProjectSettings> chosen = m_ui->EditProjectSettings(current);
    if (!chosen)
        return;
    const kestrad::ProjectSettings& s = *chosen;
    // The comment may have up to 200 bytes. The delay's range of 1 to 10 also makes the later cast
    // to uint16_t lossless.
    if (s.comment.size() > 200 || !InRange(s.tckDelay, 1, 10)) {
        Report(Framed("Project Settings: a value is out of its range; the settings are left as they were."));
        return;
    }
    // From here the panel's copies and the project's options take the same values. A setting added
    // to the dialog needs both writes, and the read above.
    m_strComment = s.comment;
    project->SetComment(s.comment.c_str());
    m_strStartTAP = s.startTap;
    m_strEndTAP = s.endTap;
    m_bAvoidTLR = s.avoidTlr;
    m_bContinueOnError = s.continueOnError;
    m_bDisableCheckConfig = s.disableCheck;
    m_bParityCheck = s.parity;
    m_nTCKDelay = s.tckDelay;
    o->SetStartTAP(s.startTap.c_str());
    o->SetEndTAP(s.endTap.c_str());
    o->SetAvoidTLR(s.avoidTlr);
    o->SetContinueOnError(s.continueOnError);
    o->SetDisableCheckConfig(s.disableCheck);
    o->SetParityCheck(s.parity ? 1 : 0);
    o->SetTCKDelay(static_cast<uint16_t>(s.tckDelay));
    // The pin is written only if the search found it; a project without one keeps its pins and
    // m_nQORENState untouched.
    if (qoren >= 0) {
        const eSignal level = s.qorenConnected ? LOW : ABSENT;
        o->SetPin(qoren, nullptr, level);
        m_nQORENState = level;
    }
    device->GetDeviceOption()->SetReinitialize(s.reinitialize ? 1 : 0);
    SetModified(true);
}

void CDeviceSetupPanel::ApplyCablePins()
{
    // The pin set is worked out once, into a temporary option object, and then driven once per
    // chain. The pin count comes from the project's own options, not from the temporary.
    if (XcfProject* project = Project()) {
        XcfProjectOption pins;
        RunPins(*project->GetOptions(), pins);
        for (int c = 0; c < project->GetChainCount(); ++c)
            DriveRunPins(pins, project->GetOptions()->GetPinCount());
        return;
    }
    fnSetBufferAcess();
}

// Returns the stepper's exit code, or -1 when it did not exit by itself. Zero stands both for a
// stepper that ended with 0 and for one that was not started, so the reported message tells these
// apart.
int CDeviceSetupPanel::LaunchSvfStepper()
{
    const std::string file(bkit::TrimSpace(m_view[kestrad::kDataFile].text));
    m_strDataFile = file;
    if (file.empty() || chainview::LowerExtension(file) != ".svf") {
        Report("\r\n\tSVF file is not found or invalid.");
        return 0;
    }
    const std::string stepper = m_context.g_strStartDir + "/svfstepper";
    if (!std::filesystem::exists(stepper)) {
        Report(kestrad::Format("\r\n\tError loading :%s.", stepper));
        return 0;
    }
    // The refusals above return before this point, so switching the supply on here stays paired
    // with switching it off after the run. The pins are set between the supply and the start of
    // the stepper.
    if (m_hardware)
        m_hardware->SwitchVcc(true);
    ApplyCablePins();
    // The attached unit's current setting goes before the one the panel holds.
    const std::string setting = m_hardware ? m_hardware->CurrentSetting() : m_strKestradSetting;
    const rules::ProcessResult r = rules::RunProcess(stepper, {file, "/m", setting}, "");
    if (!r.exited)
        Report("Error launching external text editor to view file.\r\n");
    if (m_hardware)
        m_hardware->SwitchVcc(false);
    return r.exited ? r.exitCode : -1;
}

// Mirror of OnOutputIscFile: the radio texts "1" and "0" and the two pairs of controls must change
// together, so that exactly one file field is on show.
void CDeviceSetupPanel::OnInputIscFile()
{
    using namespace kestrad;
    m_view[kInputIscRadio].text = "1";
    m_view[kOutputIscRadio].text = "0";
    m_view.Show({kIscOutputFile, kIscOutputBrowse}, false);
    m_view.Show({kIscInputFile, kIscInputBrowse}, true);
}

void CDeviceSetupPanel::OnOutputIscFile()
{
    using namespace kestrad;
    m_view[kOutputIscRadio].text = "1";
    m_view[kInputIscRadio].text = "0";
    m_view.Show({kIscOutputFile, kIscOutputBrowse}, true);
    m_view.Show({kIscInputFile, kIscInputBrowse}, false);
}
