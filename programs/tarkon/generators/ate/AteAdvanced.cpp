/*
 * Keeps the state behind the advanced ATE options: the list of signals and the tester parameters.
 * OnInitDialog fills both and has to run first; the handlers then change only these working
 * copies. OnOK checks the parameters and writes the signals to the project's pins and the
 * parameters to the shell context. CGenerateATEDlg prepares a pin list and gives out a separate
 * project object to work on.
 */
#include "programs/tarkon/generators/ate/AteAdvanced.h"

#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "programs/tarkon/generators/ate/AteVectorText.h"
#include "programs/tarkon/generators/ate/GenerateATE.h"

namespace {

// The four JTAG lines are listed whatever their state, QOREN and TRST unless they are ABSENT. Pins
// of other names are left out.
bool Listed(const std::string& name, eSignal state)
{
    if (name == "QOREN" || name == "TRST")
        return state != ABSENT;
    return name == "TMS" || name == "TCK" || name == "TDI" || name == "TDO";
}

} // namespace

CATEAdvancedOptionsDlg::CATEAdvancedOptionsDlg(tarkon::ShellContext& context) : m_context(context) {}

void CATEAdvancedOptionsDlg::OnInitDialog()
{
    m_signals.clear();
    if (m_pProject != nullptr) {
        const XcfProjectOption* o = m_pProject->GetOptions();
        for (int i = 0; i < o->GetPinCount(); ++i) {
            const std::string name = o->GetPinName(i) ? o->GetPinName(i) : "";
            if (Listed(name, o->GetPinState(i)))
                m_signals.push_back(name);
        }
    }
    m_params = ate::ReadAteParameters(m_context, m_nMaxVectors);
    // The dialog always opens on active high.
    m_nSplitLevel = 1;
}

void CATEAdvancedOptionsDlg::OnSplitFile(bool ticked) { m_bSplitFile = ticked ? 1 : 0; }

void CATEAdvancedOptionsDlg::OnSplitLevel(int level) { m_nSplitLevel = level ? 1 : 0; }

bool CATEAdvancedOptionsDlg::CanDelete(const std::string& signal) { return signal == "QOREN" || signal == "TRST"; }

void CATEAdvancedOptionsDlg::OnDelete(int line)
{
    // A line outside the list, or one of the four JTAG signals, is ignored without a message.
    if (line >= 0 && line < static_cast<int>(m_signals.size()) && CanDelete(m_signals[static_cast<std::size_t>(line)]))
        m_signals.erase(m_signals.begin() + line);
}

void CATEAdvancedOptionsDlg::OnReset()
{
    // The vector limit is not among the fields reset, so maxVectors keeps its value.
    const ate::AteParameters defaults;
    m_params.tckNode = defaults.tckNode;
    m_params.tmsNode = defaults.tmsNode;
    m_params.tdiNode = defaults.tdiNode;
    m_params.tdoNode = defaults.tdoNode;
    m_params.trstNode = defaults.trstNode;
    m_params.qorenNode = defaults.qorenNode;
    m_params.enableNode = defaults.enableNode;
    m_params.vectorCycle = defaults.vectorCycle;
    m_params.vectorDelay = defaults.vectorDelay;
    m_nSplitLevel = 1;
}

bool CATEAdvancedOptionsDlg::HpFieldsEnabled() const
{
    return m_nTesterType == ate::kHp3070 || m_nTesterType == ate::kHp3065;
}

std::string CATEAdvancedOptionsDlg::OnOK()
{
    // Refused before anything is changed: the values a user typed stay.
    if (std::string problem = ate::AteParametersProblem(m_params); !problem.empty())
        return problem;
    if (m_pProject != nullptr) {
        XcfProjectOption* o = m_pProject->GetOptions();
        // The list keeps the order of the pins, so signal i comes from slot i or a later one, and
        // its state can still be found by name although earlier slots are already overwritten.
        for (std::size_t i = 0; i < m_signals.size(); ++i)
            o->SetPin(static_cast<int>(i), m_signals[i].c_str(), o->GetPinState(m_signals[i].c_str()));
        // With QOREN deleted from five pins, slots 0 to 3 now hold the remaining signals and slot
        // 4 is the leftover to drop.
        while (o->GetPinCount() > static_cast<int>(m_signals.size()))
            o->DeletePin(o->GetPinCount() - 1);
    }
    m_nMaxVectors = m_params.maxVectors;
    return ate::WriteAteParameters(m_context, m_params);
}

std::unique_ptr<XcfProject> CGenerateATEDlg::ProjectForAdvanced()
{
    if (!m_pProject)
        return nullptr;
    XcfProjectOption* o = m_pProject->GetOptions();
    // The default pins are put into the dialog's own project, before the new one is built from it.
    // Pins already there are discarded for the QorDCD format; otherwise only an empty list is
    // filled.
    if (m_bQorDCDFormat || o->GetPinCount() == 0) {
        o->DeleteAllPin();
        for (const char* pin : {"QOREN", "TMS", "TCK", "TDI", "TDO"})
            o->AddPin(pin, LOW);
    }
    return std::make_unique<XcfProject>(m_pProject.get());
}
