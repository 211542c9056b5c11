#pragma once

#include <string>
#include <vector>

#include "programs/tarkon/generators/ate/AteParameters.h"

class XcfProject;

namespace tarkon {
struct ShellContext;
}

// The ATE Advanced Options dialog without its window: the split options,
// the vector signal order taken from the chain project's pins (QOREN and
// TRST may be dropped), and the HP testers' node names and timing that the
// settings keep.
class CATEAdvancedOptionsDlg {
public:
    explicit CATEAdvancedOptionsDlg(tarkon::ShellContext& context);
    tarkon::ShellContext& Context() { return m_context; }

    // The opener's members: the project is its copy, changed by OK.
    XcfProject* m_pProject = nullptr;
    unsigned long m_nMaxVectors = 20000;
    int m_bSplitFile = 0;
    int m_nSplitLevel = 1;
    int m_nTesterType = 6;

    // The form: the stored values and the signal list.
    ate::AteParameters m_params;
    std::vector<std::string> m_signals;

    void OnInitDialog();
    void OnSplitFile(bool ticked);
    void OnSplitLevel(int level);
    // The selected line's delete button shows for QOREN and TRST only.
    static bool CanDelete(const std::string& signal);
    void OnDelete(int line);
    void OnReset();
    // OK: the project keeps exactly the listed signals in list order, then
    // the values are checked and stored. "" when the dialog may close, else
    // the value out of range (nothing stored then).
    std::string OnOK();

    // Which controls a user may change.
    bool HpFieldsEnabled() const;
    bool SplitLevelEnabled() const { return m_bSplitFile != 0 && HpFieldsEnabled(); }

private:
    tarkon::ShellContext& m_context;
};
