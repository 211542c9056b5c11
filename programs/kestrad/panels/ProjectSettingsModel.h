#pragma once

#include <map>

#include "programs/kestrad/engine/KestradUi.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"

namespace tarkon {
struct ShellContext;
}

namespace kestrad {

// The controls of Kestrad's "Project Settings" by their template ids.
enum ProjectSettingsControl : int {
    kPsReinitialize = 104,
    kPsAvoidTlr = 216,
    kPsContinueOnError = 218,
    kPsStartTap = 220,
    kPsEndTap = 222,
    kPsComment = 234,
    kPsPinConnected = 236,
    kPsPinDisconnected = 238,
    kPsTckDelay = 241,
    kPsMarkQoren = 242,
    kPsMarkTms = 243,
    kPsMarkTck = 244,
    kPsMarkTdi = 245,
    kPsMarkTdo = 247,
    kPsToggle = 248,
    kPsDisableCheck = 344,
};

// Kestrad's "Project Settings" without its window: the TAP states at the
// start and end of a run, the run options, re-initialising the device after
// a failed programming, the QOREN/BSCAN pin, the TCK delay and the comment.
// The project has one chain of one device, so there is no program mode,
// scope or operation override. The caller presets the fields, runs
// OnInitDialog, forwards clicks and texts, and stores the fields after a
// true OnOK; the parity check, which has no control, comes back as it went.
class ProjectSettingsModel {
public:
    ProjectSettingsModel(tarkon::ShellContext& context, ProjectSettings& fields);

    dialogs::DialogControl& operator[](int id) { return m_controls[id]; }
    const std::map<int, dialogs::DialogControl>& Controls() const { return m_controls; }

    void OnInitDialog();
    // A click as the user gives it: the check boxes and radio buttons do
    // not change by themselves, the handlers decide.
    void OnClicked(int id);
    // False, after the message, keeps the dialog open.
    bool OnOK();

private:
    void Tick(int id, bool on) { m_controls[id].checked = on; }
    void Enable(int id, bool on) { m_controls[id].enabled = on; }
    void SelectTap(int id, const std::string& state);
    void OnAvoidTlr();

    tarkon::ShellContext& m_context;
    ProjectSettings& m_fields;
    std::map<int, dialogs::DialogControl> m_controls;
};

} // namespace kestrad
