/*
 * Keeps the state of the Project Settings dialog in two places: a map of controls by id, and the
 * caller's settings fields. OnInitDialog loads the fields into the controls; the click handlers
 * then tick, untick and lock controls by programming mode, device count and pelmorCount; OnOK
 * writes the controls back and ends with the range checks. OnInitDialog has to run first, because
 * it fills the choice boxes the handlers select from. Some handlers also write single fields at
 * once, so the fields can change before OK.
 */
#include "programs/tarkon/dialogs/deviceinfo/ProjectSettingsModel.h"

#include <cstdlib>

#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace dialogs {

namespace {

// The refusal text in Validate repeats this limit, so the two change together. It counts the bytes
// of a std::string, and exactly 200 passes.
constexpr int kMostComment = 200;

} // namespace

const std::vector<std::string>& ProjectSettingsModel::Overrides()
{
    // The order matters to OnInitDialog, which selects entry 0 when the project has no override.
    // The list is built on the first call and lives until the program ends, so the reference stays
    // good.
    static const std::vector<std::string> list = {"No Override",
                                                  "Erase,Program,Verify",
                                                  "Erase,Program,Verify,Secure",
                                                  "Display ID",
                                                  "Verify ID",
                                                  "Verify Only",
                                                  "Erase Only",
                                                  "Bypass",
                                                  "Calculate Checksum",
                                                  "Display USERCODE",
                                                  "Verify USERCODE",
                                                  "Read and Save JEDEC"};
    return list;
}

// Both arguments are held by reference and must outlive the model. Only the fixed captions are set
// here; the values and locks wait for OnInitDialog.
ProjectSettingsModel::ProjectSettingsModel(tarkon::ShellContext& context, chainview::ProjectSettingsFields& fields)
    : m_context(context), m_fields(fields)
{
    struct Caption {
        int id;
        const char* text;
    };
    for (const Caption& c : {Caption{kPsTurbo, "Turbo Program"},
                             {kPsSequential, "Sequential Program"},
                             {kPsEntireChain, "Entire Chain"},
                             {kPsSelectedDevice, "Selected Device"},
                             {kPsDisableCheck, "Disable JTAG Header Connection Tests"},
                             {kPsSynchronize, "Synchronize Enable and Disable Procedure"},
                             {kPsAvoidTlr, "Avoid Test Logic Reset State"},
                             {kPsContinueOnError, "Continue Download Even on Error"},
                             {kPsDeglitch, "Contention Reduction"},
                             {kPsVerifyUsercode, "Turn On USERCODE Verification"},
                             {kPsToggle, "Advanced >>"},
                             {kPsMarkQoren, "QOREN/BSCAN"},
                             {kPsMarkTrst, "TRST/RESET"},
                             {kPsMarkTms, "TMS"},
                             {kPsMarkTck, "TCK"},
                             {kPsMarkTdi, "TDI"},
                             {kPsMarkTdo, "TDO"}})
        m_controls[c.id].text = c.text;
    // The lookup alone creates a default entry, so Controls() lists these controls too although
    // they have no fixed caption.
    for (int id : {kPsOverride, kPsStartTap, kPsEndTap, kPsComment, kPsTckDelay, kPsTckSpin, kPsCablePicture,
                   kPsDivider})
        m_controls[id];
}

void ProjectSettingsModel::SelectTap(int id, const std::string& state)
{
    ChoiceBox& box = m_controls[id].box;
    box.Select(box.Find(state));
}

void ProjectSettingsModel::OnInitDialog()
{
    chainview::ProjectSettingsFields& f = m_fields;
    const std::string cable = tarkon::ReadSetting(m_context, "Port and Cable Setting", "Cable");
    // With no cable stored a name that is not USB is used, which leads to picture 676 below rather
    // than 747.
    const std::string cableType = cable.empty() ? "BRENVOK" : cable;
    m_controls[kPsTckSpin].text = "1-10";

    ChoiceBox& override = m_controls[kPsOverride].box;
    override.Reset();
    for (const std::string& o : Overrides())
        override.Add(o);
    // A stored override goes in as text without a lookup, so a text the list lacks is still shown
    // and goes back unchanged on OK.
    if (!f.operationOverride.empty())
        override.text = f.operationOverride;
    else
        override.Select(0);
    for (int id : {kPsStartTap, kPsEndTap}) {
        ChoiceBox& box = m_controls[id].box;
        box.Reset();
        box.Add("TLR");
        box.Add("RTI");
        const std::string state = deviceinfo::Upper(id == kPsStartTap ? f.startTAP : f.endTAP);
        if (state.empty())
            box.Select(0);
        else
            box.text = state;
    }
    Tick(kPsDisableCheck, f.disableCheckConfig != 0);
    const std::string process = deviceinfo::Upper(Trimmed(f.processType));
    // Ticked before the mode is applied, because OnSequentialProgram reads the Selected Device
    // tick. Any process but SELECTED DEVICE counts as the entire chain, including an empty one and
    // the "ENTIRED CHAIN" that OnOK writes.
    Tick(kPsSelectedDevice, process == "SELECTED DEVICE");
    Tick(kPsEntireChain, process != "SELECTED DEVICE");
    const std::string mode = deviceinfo::Upper(Trimmed(f.programMode));
    // Any mode but TURBO, an empty one too, opens as sequential. The mode handler resets the
    // option ticks, so the stored values can only be laid over its result afterwards.
    if (mode == "TURBO") {
        OnTurboProgram();
        Tick(kPsDeglitch, f.deglitch != 0);
    } else {
        OnSequentialProgram();
        if (f.sequentialEnable == 0)
            Tick(kPsSynchronize, true);
        if (f.pelmorCount >= 1) {
            Enable(kPsDeglitch, true);
            Tick(kPsDeglitch, f.deglitch != 0);
            Enable(kPsVerifyUsercode, true);
            Tick(kPsVerifyUsercode, f.verifyUsercode != 0);
        }
    }
    // Comes after the stored states are loaded and overrides them: a stored TLR gives way to RTI,
    // and both boxes are locked.
    if (f.avoidTLR) {
        Tick(kPsAvoidTlr, true);
        SelectTap(kPsStartTap, "RTI");
        SelectTap(kPsEndTap, "RTI");
        Enable(kPsStartTap, false);
        Enable(kPsEndTap, false);
    } else {
        Tick(kPsAvoidTlr, false);
        Enable(kPsStartTap, true);
        Enable(kPsEndTap, true);
    }
    Tick(kPsContinueOnError, f.continueOnError != 0);
    // Validate accepts 1 to 10, so a stored 0 is raised to 1 in the field itself.
    if (f.tckDelay == 0)
        f.tckDelay = 1;
    // The cast turns a negative delay into a large number, -1 into 4294967295, which Validate then
    // refuses.
    m_controls[kPsTckDelay].text = std::to_string(static_cast<unsigned>(f.tckDelay));
    m_controls[kPsComment].text = f.comment;

    const int marks[] = {kPsMarkQoren, kPsMarkTrst, kPsMarkTms, kPsMarkTck, kPsMarkTdi, kPsMarkTdo};
    const bool usb = cableType == "USB" || cableType == "USB2";
    if (f.access.empty() || f.access == "Byte-wide") {
        m_picture = 0;
        m_controls[kPsCablePicture].shown = false;
        for (int id : marks)
            m_controls[id].shown = true;
        // These two appear only if the project's pins name them; the other four are shown and
        // ticked in any case.
        for (int id : {kPsMarkQoren, kPsMarkTrst}) {
            Tick(id, false);
            m_controls[id].shown = false;
        }
        for (int id : {kPsMarkTms, kPsMarkTck, kPsMarkTdi, kPsMarkTdo})
            Tick(id, true);
        if (f.hasOptions)
            for (const chainview::ProjectSettingsFields::Pin& pin : f.pins) {
                // 0 can mean "no mark for this pin" because no control has that id.
                const int mark = pin.name == "QOREN" ? kPsMarkQoren : pin.name == "TRST" ? kPsMarkTrst : 0;
                if (mark == 0)
                    continue;
                m_controls[mark].shown = true;
                if (pin.state != 8)
                    Tick(mark, true);
            }
        if (f.access == "Byte-wide") {
            Tick(kPsTurbo, false);
            Enable(kPsTurbo, false);
        }
    } else if (f.access == "JTAG") {
        m_picture = usb ? 747 : 676;
        m_controls[kPsCablePicture].shown = true;
        for (int id : marks)
            m_controls[id].shown = false;
    } else if (f.access == "SECURITY" || f.access == "SECKEYS" || f.access == "SECPRODUCT" ||
               f.access == "Slave SPI Interface Programming") {
        m_picture = usb ? 747 : 676;
        m_controls[kPsCablePicture].shown = true;
        for (int id : marks)
            m_controls[id].shown = false;
        // Done after the mode was applied, so it takes back a Turbo or Synchronize tick set above.
        // With Synchronize unticked, OnOK stores sequentialEnable as 1.
        Tick(kPsTurbo, false);
        Enable(kPsTurbo, false);
        Tick(kPsSynchronize, false);
        Enable(kPsSynchronize, false);
    }
}

void ProjectSettingsModel::OnClicked(int id)
{
    DialogControl& c = m_controls[id];
    switch (id) {
    case kPsTurbo:
    case kPsSequential:
        Tick(kPsTurbo, id == kPsTurbo);
        Tick(kPsSequential, id == kPsSequential);
        id == kPsTurbo ? OnTurboProgram() : OnSequentialProgram();
        return;
    case kPsEntireChain:
    case kPsSelectedDevice:
        // The pair changes before the handler runs: OnSequentialProgram would return early if it
        // still found Selected Device ticked.
        Tick(kPsEntireChain, id == kPsEntireChain);
        Tick(kPsSelectedDevice, id == kPsSelectedDevice);
        id == kPsEntireChain ? OnEntireChain() : OnSelectedDevice();
        return;
    case kPsAvoidTlr:
        // Not flipped here, since the handler reads the old tick and reverses it itself.
        OnAvoidTestLogicReset();
        return;
    case kPsSynchronize:
        // Flipped first, because the handler acts on the new state.
        c.checked = !c.checked;
        OnSynchronizeEnableDisable();
        return;
    case kPsDisableCheck:
    case kPsContinueOnError:
    case kPsDeglitch:
    case kPsVerifyUsercode:
        c.checked = !c.checked;
        return;
    default:
        return;
    }
}

// Turbo forces the entire chain and locks Selected Device. Synchronize follows the device count,
// unticked for 1 and ticked for 2, and stays locked. A pelmorCount of at least 1 ticks it whatever
// the device count, and ticks and frees kPsDeglitch.
void ProjectSettingsModel::OnTurboProgram()
{
    Tick(kPsTurbo, true);
    Tick(kPsSequential, false);
    Tick(kPsEntireChain, true);
    Tick(kPsSelectedDevice, false);
    Enable(kPsSelectedDevice, false);
    Tick(kPsDeglitch, false);
    Enable(kPsDeglitch, false);
    Tick(kPsVerifyUsercode, true);
    Enable(kPsVerifyUsercode, false);
    Tick(kPsSynchronize, m_fields.deviceCount != 1);
    Enable(kPsSynchronize, false);
    if (m_fields.pelmorCount >= 1) {
        Tick(kPsSynchronize, true);
        Enable(kPsSynchronize, false);
        Tick(kPsDeglitch, true);
        Enable(kPsDeglitch, true);
    }
}

// Sets locked defaults first and stops there for a selected device. For the entire chain
// Synchronize is freed unless the device count is 1; a pelmorCount of at least 1 ticks it and
// frees kPsDeglitch, ticked, and kPsVerifyUsercode, unticked.
void ProjectSettingsModel::OnSequentialProgram()
{
    Tick(kPsSequential, true);
    Tick(kPsTurbo, false);
    Tick(kPsDeglitch, false);
    Enable(kPsDeglitch, false);
    Enable(kPsSynchronize, false);
    Tick(kPsSynchronize, false);
    Enable(kPsVerifyUsercode, false);
    Tick(kPsVerifyUsercode, true);
    Enable(kPsSelectedDevice, true);
    if (m_controls[kPsSelectedDevice].checked)
        return;
    Tick(kPsSynchronize, false);
    Enable(kPsSynchronize, m_fields.deviceCount != 1);
    if (m_fields.pelmorCount >= 1) {
        Tick(kPsSynchronize, true);
        Enable(kPsDeglitch, true);
        Tick(kPsDeglitch, true);
        Tick(kPsVerifyUsercode, false);
        Enable(kPsVerifyUsercode, true);
    }
}

// Writes deglitch and verifyUsercode to the fields as well as the controls. The locked pair 0 and
// 1 comes first; a ticked Synchronize with a pelmorCount of at least 1 turns it into 1 and 0 and
// frees both boxes.
void ProjectSettingsModel::OnSynchronizeEnableDisable()
{
    Tick(kPsDeglitch, false);
    Enable(kPsDeglitch, false);
    m_fields.deglitch = 0;
    Enable(kPsVerifyUsercode, false);
    Tick(kPsVerifyUsercode, true);
    m_fields.verifyUsercode = 1;
    if (m_controls[kPsSynchronize].checked && m_fields.pelmorCount >= 1) {
        Enable(kPsDeglitch, true);
        Tick(kPsDeglitch, true);
        m_fields.deglitch = 1;
        m_fields.verifyUsercode = 0;
        Tick(kPsVerifyUsercode, false);
        Enable(kPsVerifyUsercode, true);
    }
}

void ProjectSettingsModel::OnAvoidTestLogicReset()
{
    if (m_controls[kPsAvoidTlr].checked) {
        Tick(kPsAvoidTlr, false);
        m_fields.avoidTLR = 0;
        Enable(kPsEndTap, true);
        Enable(kPsStartTap, true);
        SelectTap(kPsEndTap, "TLR");
        SelectTap(kPsStartTap, "TLR");
    } else {
        Tick(kPsAvoidTlr, true);
        m_fields.avoidTLR = 1;
        SelectTap(kPsEndTap, "RTI");
        SelectTap(kPsStartTap, "RTI");
        Enable(kPsEndTap, false);
        Enable(kPsStartTap, false);
    }
}

bool ProjectSettingsModel::Validate()
{
    const std::string& delay = m_controls[kPsTckDelay].text;
    char* end = nullptr;
    // Parsing stops at the first character that is no digit, so "5x" fails on *end, while "0" and
    // "11" fail on the range. A number too large for the type comes back as its maximum and fails
    // there too.
    const unsigned long n = std::strtoul(delay.c_str(), &end, 10);
    m_refused = 0;
    if (delay.empty() || *end != '\0' || n < 1 || n > 10) {
        m_refused = kPsTckDelay;
        DisplayMessageBox(m_context, "Please enter an integer between 1 and 10.");
        return false;
    }
    if (static_cast<int>(m_controls[kPsComment].text.size()) > kMostComment) {
        m_refused = kPsComment;
        DisplayMessageBox(m_context, "Please enter no more than 200 characters.");
        return false;
    }
    // Reached only when both checks pass, so a refusal leaves the former delay in the field.
    m_fields.tckDelay = static_cast<int>(n);
    return true;
}

void ProjectSettingsModel::OnBeforeToggle()
{
    // The result of Validate below is not used: after a refused 11 the field still has the former
    // delay, and OnAfterToggle shows that one again. A comment of 250 characters comes back as its
    // first 200.
    m_fields.deglitch = m_controls[kPsDeglitch].checked ? 1 : 0;
    m_fields.disableCheckConfig = m_controls[kPsDisableCheck].checked ? 1 : 0;
    m_fields.comment = m_controls[kPsComment].text.substr(0, kMostComment);
    Validate();
}

void ProjectSettingsModel::OnAfterToggle()
{
    Tick(kPsDeglitch, m_fields.deglitch != 0);
    Tick(kPsDisableCheck, m_fields.disableCheckConfig != 0);
    m_controls[kPsTckDelay].text = std::to_string(static_cast<unsigned>(m_fields.tckDelay));
    m_controls[kPsComment].text = m_fields.comment;
}

bool ProjectSettingsModel::OnOK()
{
    chainview::ProjectSettingsFields& f = m_fields;
    f.operationOverride = m_controls[kPsOverride].box.text;
    f.startTAP = m_controls[kPsStartTap].box.text;
    f.endTAP = m_controls[kPsEndTap].box.text;
    // If neither button of a pair is ticked, the stored text stays as it was.
    if (m_controls[kPsTurbo].checked)
        f.programMode = "TURBO";
    else if (m_controls[kPsSequential].checked)
        f.programMode = "SEQUENTIAL";
    if (m_controls[kPsSelectedDevice].checked)
        f.processType = "SELECTED DEVICE";
    else if (m_controls[kPsEntireChain].checked)
        f.processType = "ENTIRED CHAIN";
    f.avoidTLR = m_controls[kPsAvoidTlr].checked ? 1 : 0;
    f.continueOnError = m_controls[kPsContinueOnError].checked ? 1 : 0;
    f.deglitch = m_controls[kPsDeglitch].checked ? 1 : 0;
    f.disableCheckConfig = m_controls[kPsDisableCheck].checked ? 1 : 0;
    // Stored the other way round: a tick becomes 0, which OnInitDialog turns into a tick again.
    f.sequentialEnable = m_controls[kPsSynchronize].checked ? 0 : 1;
    f.verifyUsercode = m_controls[kPsVerifyUsercode].checked ? 1 : 0;
    // The parity check has no control here: it stays as the project has it.
    f.comment = m_controls[kPsComment].text;
    // Runs after the other fields are written, and a refusal does not undo them.
    return Validate();
}

} // namespace dialogs
