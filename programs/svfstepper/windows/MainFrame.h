#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "programs/svfstepper/windows/SvfOptionsDialog.h"
#include "programs/svfstepper/windows/SvfOutputDialog.h"
#include "stepper/windows/StepperFrame.h"

namespace svfstepper {

class CChildFrame;
class CSteppingRun;
class CSvfOptionsDlg;
class CSvfStepperDoc;
class CSvfStepperView;
struct SvfStepperContext;

// SvfStepper's main window: the steppers' frame with SVF and TKE
// documents, Step, Go and Reset over the active document's stepping run,
// SVF Options, SVF Output and the TKE Hex Editor.
class CMainFrame : public stepper::CStepperFrame {
    Q_OBJECT
public:
    CMainFrame(SvfStepperContext& context, widgets::WidgetHost& host, QWidget* parent = nullptr);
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
    CSvfStepperView* ActiveView() const;
    // The stepping run of a document (made at its first Step or Go).
    CSteppingRun* Run() const { return m_run; }
    CSvfOptionsDlg* OptionsDialog() const { return m_options; }
    CSvfOutputDlg* OutputDialog() const { return m_output; }

    void OnCommand(std::uint32_t id) override;
    void UpdateCommands() override;

    // An information box of a run.
    std::function<void(const std::string& text)> showBox;

protected:
    void closeEvent(QCloseEvent* event) override;
    void OpenFile(const std::string& path) override { OpenDocument(path); }

private:
    CChildFrame* AddChild(std::shared_ptr<CSvfStepperDoc> document);
    bool CanCloseChild(CChildFrame& frame);
    void DocumentModified(CSvfStepperDoc* document);
    void WatchModified(CSvfStepperDoc& document);
    bool SaveOffThread(CSvfStepperDoc& document, const std::string& path, std::string& error);
    void Stepping(std::uint32_t id);
    void SvfOptions();
    void SvfOutput();
    void ShowStatus(CSvfStepperDoc& document, const std::string& text);
    void CableSetup();
    void RunFinished();
    void ActiveChanged();

    SvfStepperContext& m_context;
    widgets::WidgetHost& m_host;
    CSteppingRun* m_run = nullptr;
    // Each modeless dialog's own: one going leaves the others' commands alone.
    QPointer<CSvfOptionsDlg> m_options;
    QPointer<CSvfOutputDlg> m_output;
    bool m_closeAfterRun = false;
    int m_newCount = 0;
};

} // namespace svfstepper
