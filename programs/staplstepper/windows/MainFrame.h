#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "programs/staplstepper/windows/OutputInfoDialog.h"
#include "stepper/windows/StepperFrame.h"
#include "stepper/windows/StepperOptionsDialog.h"

class QComboBox;

namespace staplstepper {

class CChildFrame;
class CDebugRun;
class CStaplStepperDoc;
class CStaplStepperView;
struct StaplStepperContext;

// StaplStepper's main window: the steppers' frame with STAPL documents,
// the tool bar's action box, the conversion, and the debugging commands.
class CMainFrame : public stepper::CStepperFrame {
    Q_OBJECT
public:
    CMainFrame(StaplStepperContext& context, widgets::WidgetHost& host, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The end of start-up: a new document when no file was named, the window
    // shown at its kept place, then the file named on the command line.
    void Start();

    CChildFrame* NewDocument();
    // An open document's window is activated; a file that cannot be read is
    // said (null).
    CChildFrame* OpenDocument(const std::string& path);
    // A failed save is said and leaves the document modified (false).
    bool SaveDocument(CChildFrame& frame, bool saveAs);
    CChildFrame* ActiveChild() const;
    CStaplStepperView* ActiveView() const;
    QComboBox* ActionCombo() const { return m_actionCombo; }
    // The STAPL Options dialog while it is open (command 162 is then disabled).
    stepper::CStepperOptionsDlg* OptionsDialog() const { return m_options; }
    // The Output Information window while it is open (command 163 is then disabled).
    COutputInfoDlg* OutputDialog() const { return m_output; }
    // The debugging run of a document window (made at its first use).
    CDebugRun* RunOf(CChildFrame* frame);

    void OnCommand(std::uint32_t id) override;
    void UpdateCommands() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void OpenFile(const std::string& path) override { OpenDocument(path); }

private:
    CChildFrame* AddChild(std::shared_ptr<CStaplStepperDoc> document);
    bool CanCloseChild(CChildFrame& frame);
    void DocumentModified(CStaplStepperDoc* document);
    void ConvertSvf();
    void StaplOptions();
    void FillActionCombo();
    void OutputInformation();
    void ActiveChanged();
    void CyclePane(bool forward);

    StaplStepperContext& m_context;
    widgets::WidgetHost& m_host;
    QComboBox* m_actionCombo = nullptr;
    int m_newCount = 0;
    QPointer<stepper::CStepperOptionsDlg> m_options;
    QPointer<COutputInfoDlg> m_output;
};

} // namespace staplstepper
