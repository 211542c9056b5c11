#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "staplrunner/TapBackend.h"
#include "stepper/windows/RunOutputDialog.h"

namespace widgets {
class CEditListBox;
struct CEditListItem;
}

namespace staplstepper {

// "Output Information": the steppers' run output with the variables
// beside the picture.
class COutputInfoDlg : public stepper::CRunOutputDlg {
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

    std::string Watch(const std::string& name) const;

private:
    widgets::CEditListBox* m_list = nullptr;
    std::vector<std::unique_ptr<widgets::CEditListItem>> m_rows;
};

} // namespace staplstepper
