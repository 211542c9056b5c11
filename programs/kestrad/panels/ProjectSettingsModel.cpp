/*
 * Carries a ProjectSettings into a map of dialog controls, lets clicks change those controls, and
 * carries them back when the dialog is confirmed. The constructor only creates the controls and
 * their captions, so OnInitDialog has to run before clicks or OnOK mean anything. The fields are
 * held by reference: corrections made while the dialog opens, and the values OnOK writes, land in
 * the caller's object at once. The caller should therefore work on a copy if a cancelled dialog
 * must leave the project as it was.
 */
#include "programs/kestrad/panels/ProjectSettingsModel.h"

#include <cstdlib>

#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace kestrad {

namespace {

// Counted in bytes of the std::string: 200 passes, 201 is refused. The message in OnOK repeats the
// number as text, so the two change together.
constexpr std::size_t kMostComment = 200;

// Devices that are no programmable part of the database: nothing to
// initialise again.
bool KeepsNoReinitialize(const ProjectSettings& f)
{
    for (const char* device : {"JTAG-NOP", "JTAG-ISC", "JTAG-STAPL", "JTAG-SVF"})
        if (f.device == device)
            return true;
    return f.family == "Custom" || f.family == "IEEE 1532";
}

} // namespace

ProjectSettingsModel::ProjectSettingsModel(tarkon::ShellContext& context, ProjectSettings& fields)
    : m_context(context), m_fields(fields)
{
    struct Caption {
        int id;
        const char* text;
    };
    for (const Caption& c : {Caption{kPsAvoidTlr, "Avoid Test Logic Reset State"},
                             {kPsContinueOnError, "Continue Download Even on Error"},
                             {kPsReinitialize, "Re-initialize Device on Programming Failure"},
                             {kPsDisableCheck, "Disable JTAG Header Connection Tests"},
                             {kPsToggle, "Advanced >>"},
                             {kPsPinDisconnected, "QOREN/BSCAN Pin Disconnected"},
                             {kPsPinConnected, "QOREN/BSCAN Pin Connected"},
                             {kPsMarkQoren, "QOREN/BSCAN"},
                             {kPsMarkTms, "TMS"},
                             {kPsMarkTck, "TCK"},
                             {kPsMarkTdi, "TDI"},
                             {kPsMarkTdo, "TDO"}})
        m_controls[c.id].text = c.text;
    // Indexing the map is enough to create an entry, so these controls without a caption appear in
    // Controls() before OnInitDialog runs.
    for (int id : {kPsStartTap, kPsEndTap, kPsComment, kPsTckDelay})
        m_controls[id];
}

void ProjectSettingsModel::SelectTap(int id, const std::string& state)
{
    // Finds the state by name among the entries, so the list must already be filled, as
    // OnInitDialog does before its first call.
    dialogs::ChoiceBox& box = m_controls[id].box;
    box.Select(box.Find(state));
}

void ProjectSettingsModel::OnInitDialog()
{
    ProjectSettings& f = m_fields;
    for (int id : {kPsStartTap, kPsEndTap}) {
        dialogs::ChoiceBox& box = m_controls[id].box;
        box.Reset();
        box.Add("TLR");
        box.Add("RTI");
        const std::string state = dialogs::deviceinfo::Upper(id == kPsStartTap ? f.startTap : f.endTap);
        // TLR was added first, so an empty state shows TLR. Another state goes in as text without
        // a lookup, and OnOK reads that same text back.
        if (state.empty())
            box.Select(0);
        else
            box.text = state;
    }
    Tick(kPsAvoidTlr, f.avoidTlr);
    // Overrides the stored states: with avoidTlr set and a start state of "TLR", the box shows
    // RTI, and OnOK then stores RTI.
    if (f.avoidTlr) {
        SelectTap(kPsStartTap, "RTI");
        SelectTap(kPsEndTap, "RTI");
    }
    Enable(kPsStartTap, !f.avoidTlr);
    Enable(kPsEndTap, !f.avoidTlr);
    Tick(kPsContinueOnError, f.continueOnError);
    // OnOK accepts 1 to 10, so an unset delay of 0 would be refused without the user having
    // touched it.
    if (f.tckDelay == 0)
        f.tckDelay = 1;
    m_controls[kPsTckDelay].text = std::to_string(static_cast<unsigned>(f.tckDelay));
    Tick(kPsDisableCheck, f.disableCheck);
    m_controls[kPsComment].text = f.comment;

    // The signal boxes only show what is wired; TMS, TCK, TDI and TDO always are.
    Tick(kPsMarkQoren, false);
    for (int id : {kPsMarkTms, kPsMarkTck, kPsMarkTdi, kPsMarkTdo})
        Tick(id, true);
    for (int id : {kPsMarkQoren, kPsPinConnected, kPsPinDisconnected})
        m_controls[id].shown = f.hasQoren;
    // OnOK leaves qorenConnected alone when there is no pin, so it has to be cleared here.
    if (!f.hasQoren) {
        f.qorenConnected = false;
    } else if (f.chainKind == 1) {
        // A JTAG chain may leave the pin off; others always drive it.
        Enable(kPsPinConnected, true);
        Enable(kPsPinDisconnected, true);
        Tick(kPsPinDisconnected, !f.qorenConnected);
        Tick(kPsPinConnected, f.qorenConnected);
        Tick(kPsMarkQoren, f.qorenConnected);
    } else {
        Enable(kPsPinConnected, false);
        Enable(kPsPinDisconnected, false);
        Tick(kPsPinDisconnected, false);
        Tick(kPsPinConnected, true);
        f.qorenConnected = true;
        Tick(kPsMarkQoren, true);
    }

    // For these devices the box is both disabled and unticked, so OnOK stores false even if
    // reinitialize came in true.
    const bool keep = KeepsNoReinitialize(f);
    Enable(kPsReinitialize, !keep);
    Tick(kPsReinitialize, !keep && f.reinitialize);
}

void ProjectSettingsModel::OnAvoidTlr()
{
    // The control still holds its state from before the click, hence the negation. Switching the
    // option off puts both boxes on TLR, not on the states they had earlier.
    const bool avoid = !m_controls[kPsAvoidTlr].checked;
    Tick(kPsAvoidTlr, avoid);
    m_fields.avoidTlr = avoid;
    SelectTap(kPsStartTap, avoid ? "RTI" : "TLR");
    SelectTap(kPsEndTap, avoid ? "RTI" : "TLR");
    Enable(kPsStartTap, !avoid);
    Enable(kPsEndTap, !avoid);
}

void ProjectSettingsModel::OnClicked(int id)
{
    dialogs::DialogControl& c = m_controls[id];
    // This keeps the pin buttons fixed for chains other than JTAG, and the re-initialise box off
    // where it does not apply.
    if (!c.enabled)
        return;
    switch (id) {
    case kPsAvoidTlr: OnAvoidTlr(); return;
    case kPsPinConnected:
    case kPsPinDisconnected:
        // Both buttons are set from the clicked id, so exactly one is ticked, and a click on the
        // ticked one changes nothing.
        Tick(kPsPinConnected, id == kPsPinConnected);
        Tick(kPsPinDisconnected, id == kPsPinDisconnected);
        Tick(kPsMarkQoren, id == kPsPinConnected);
        return;
    case kPsContinueOnError:
    case kPsReinitialize:
    case kPsDisableCheck: c.checked = !c.checked; return;
    default: return;
    }
}

bool ProjectSettingsModel::OnOK()
{
    ProjectSettings& f = m_fields;
    // The fields are written before the checks below, so after a false return they are partly
    // updated and count only once a later call returns true.
    f.startTap = m_controls[kPsStartTap].box.text;
    f.endTap = m_controls[kPsEndTap].box.text;
    f.avoidTlr = m_controls[kPsAvoidTlr].checked;
    f.continueOnError = m_controls[kPsContinueOnError].checked;
    f.disableCheck = m_controls[kPsDisableCheck].checked;
    if (f.hasQoren)
        f.qorenConnected = m_controls[kPsPinConnected].checked;
    f.comment = m_controls[kPsComment].text;
    f.reinitialize = m_controls[kPsReinitialize].checked;
    const std::string& delay = m_controls[kPsTckDelay].text;
    char* end = nullptr;
    const unsigned long n = std::strtoul(delay.c_str(), &end, 10);
    // The end pointer catches trailing characters: "5x" stops at the x. "0" and "12" fail the
    // range, and "-3" wraps to a huge unsigned value and fails it too.
    if (delay.empty() || *end != '\0' || n < 1 || n > 10) {
        DisplayMessageBox(m_context, "Please enter an integer between 1 and 10.");
        return false;
    }
    f.tckDelay = static_cast<int>(n);
    if (f.comment.size() > kMostComment) {
        DisplayMessageBox(m_context, "Please enter no more than 200 characters.");
        return false;
    }
    return true;
}

} // namespace kestrad
