#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "staplrunner/TapBackend.h"
#include "widgets/BaseDialog.h"

class QLineEdit;

namespace widgets {
class CDigitDisplay;
class CEditListBox;
class CExpandingDialog;
struct CEditListItem;
}

namespace stepper {
class CTapDiagramView;
}

namespace staplstepper {

// "Output Information": the JTAG side of a run at a glance: the five pin
// levels, the TAP state by name and in the state diagram, the clocks of the
// last wait, the last compared bit, and the variables. It opens folded to
// the pins and the state; "Advanced >>" shows the picture and the list.
class COutputInfoDlg : public widgets::CBaseDialog {
    Q_OBJECT
public:
    explicit COutputInfoDlg(QWidget* parent = nullptr);
    ~COutputInfoDlg() override;

    // The state at a stop (undetermined: "Unknown"); the two Select states
    // leave what is shown.
    void ShowState(stapl::TapState state, bool known);
    // TRST is not shown; QOREN, TCK, TMS, TDI from the pin line of the
    // cable's layout ("\r\n" and TRST QOREN TMS TDI TCK, then H/L for TDO).
    void ShowPins(const std::string& pinLine);
    void SetPulses(int count);
    void SetCompare(int bit, int expected, int actual);
    void AddOrUpdateWatch(const std::string& name, const std::string& value);
    void ClearWatches();
    // Reset of the run: every counter 0, the state Test-Logic-Reset.
    void ResetDisplays();

    std::string StateText() const;
    int Digit(const char* name) const;
    std::string Watch(const std::string& name) const;
    bool Unfolded() const;

private:
    QLineEdit* m_state;
    stepper::CTapDiagramView* m_picture;
    widgets::CEditListBox* m_list;
    std::vector<std::unique_ptr<widgets::CEditListItem>> m_rows;
    std::array<widgets::CDigitDisplay*, 9> m_digits{};
    widgets::CExpandingDialog* m_fold = nullptr;
};

} // namespace staplstepper
