#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/windows/ChildFrame.h"
#include "programs/staplstepper/windows/OutputInfoDialog.h"
#include "programs/staplstepper/windows/StaplStepperView.h"
#include "stepper/windows/StepperDocFrame.h"
#include "stepper/windows/StepperOptionsDialog.h"

class QComboBox;

namespace staplstepper {

class CDebugRun;
struct StaplStepperContext;

// StaplStepper's main window: the steppers' frame with STAPL documents,
// the tool bar's action box, the conversion, and the debugging commands.
class CMainFrame : public stepper::CStepperDocFrame<CChildFrame, CStaplStepperDoc> {
    Q_OBJECT
public:
    CMainFrame(StaplStepperContext& context, widgets::WidgetHost& host, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The end of start-up: a new document when no file was named, the window
    // shown at its kept place, then the file named on the command line.
    void Start();

    QComboBox* ActionCombo() const { return m_actionCombo; }
    // The STAPL Options dialog while it is open (command 162 is then disabled).
    stepper::CStepperOptionsDlg* OptionsDialog() const { return m_options; }
    // The Output Information window while it is open (command 163 is then disabled).
    COutputInfoDlg* OutputDialog() const { return m_output; }
    // The debugging run of a document window: the run its document has open
    // in another window, else the window's own (made at its first use).
    CDebugRun* RunOf(CChildFrame* frame);
    CDebugRun* DocumentRun(CChildFrame* frame) const;

    void OnCommand(std::uint32_t id) override;
    void UpdateCommands() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void OpenFile(const std::string& path) override;
    std::shared_ptr<CStaplStepperDoc> MakeDocument() override;
    void WatchModified(CStaplStepperDoc& document) override;
    void DocumentSaved(CChildFrame& frame) override;
    bool StaysOpen(CChildFrame& frame) override;
    bool StopRuns() override;

private:
    void ConvertSvf();
    void StaplOptions();
    void FillActionCombo();
    void OutputInformation();
    void ActiveChanged();
    void CyclePane(bool forward);

    StaplStepperContext& m_context;
    widgets::WidgetHost& m_host;
    QComboBox* m_actionCombo = nullptr;
    QPointer<stepper::CStepperOptionsDlg> m_options;
    QPointer<COutputInfoDlg> m_output;
};

} // namespace staplstepper
