#pragma once

#include <map>
#include <string>

#include "programs/tarkon/chainview/ProjectSettings.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// The controls of "Project Settings" by their template ids.
enum ProjectSettingsControl : int {
    kPsTurbo = 159,
    kPsSequential = 162,
    kPsEntireChain = 163,
    kPsSelectedDevice = 164,
    kPsOverride = 165,
    kPsAvoidTlr = 166,
    kPsContinueOnError = 167,
    kPsStartTap = 168,
    kPsEndTap = 169,
    kPsComment = 247,
    kPsDeglitch = 386,
    kPsTckDelay = 387,
    kPsMarkQoren = 388,
    kPsMarkTms = 389,
    kPsMarkTck = 390,
    kPsMarkTdi = 392,
    kPsMarkTdo = 394,
    kPsToggle = 488,
    kPsDivider = 489,
    kPsDisableCheck = 569,
    kPsSynchronize = 570,
    kPsVerifyUsercode = 591,
    kPsTckSpin = 677,
    kPsCablePicture = 683,
    kPsMarkTrst = 991,
};

// "Project Settings": how the chain is processed, the operation override,
// the TAP states, the options of the KORDEL devices, the TCK delay and the
// comment, with the optional JTAG signals shown read-only. The caller fills
// the fields from the project and stores them after a true OnOK; the
// parity check, which has no control, comes back as it went in.
class ProjectSettingsModel {
public:
    ProjectSettingsModel(tarkon::ShellContext& context, chainview::ProjectSettingsFields& fields);

    DialogControl& operator[](int id) { return m_controls[id]; }
    const std::map<int, DialogControl>& Controls() const { return m_controls; }
    // The cable picture shown: 676, 747 (a USB cable), or 0 for none.
    int Picture() const { return m_picture; }
    static const std::vector<std::string>& Overrides();

    void OnInitDialog();
    // A click on a button or a check box as the user gives it (the radio
    // buttons tick themselves and untick their partner; 166 and the
    // check marks do not change by themselves).
    void OnClicked(int id);
    void OnTurboProgram();
    void OnSequentialProgram();
    void OnSynchronizeEnableDisable();
    void OnEntireChain() { m_controls[kPsTurbo].checked ? OnTurboProgram() : OnSequentialProgram(); }
    void OnSelectedDevice() { OnSequentialProgram(); }
    void OnAvoidTestLogicReset();
    // Around the expand toggle: the exchanged fields out of the controls
    // and back into them.
    void OnBeforeToggle();
    void OnAfterToggle();
    // False, after the message, keeps the dialog open.
    bool OnOK();
    // The field whose number or text the last check refused, 0 for none.
    int RefusedField() const { return m_refused; }

private:
    void Tick(int id, bool on) { m_controls[id].checked = on; }
    void Enable(int id, bool on) { m_controls[id].enabled = on; }
    void SelectTap(int id, const std::string& state);
    bool Validate();

    tarkon::ShellContext& m_context;
    chainview::ProjectSettingsFields& m_fields;
    std::map<int, DialogControl> m_controls;
    int m_picture = 676;
    int m_refused = 0;
};

} // namespace dialogs
