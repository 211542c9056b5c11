#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "programs/svfstepper/windows/ChildFrame.h"
#include "programs/svfstepper/windows/SvfOptionsDialog.h"
#include "programs/svfstepper/windows/SvfOutputDialog.h"
#include "programs/svfstepper/windows/SvfStepperView.h"
#include "stepper/windows/StepperDocFrame.h"

namespace svfstepper {

class CSteppingRun;
class CSvfOptionsDlg;
struct SvfStepperContext;

// SvfStepper's main window: the steppers' frame with SVF and TKE
// documents, Step, Go and Reset over the active document's stepping run,
// SVF Options, SVF Output and the TKE Hex Editor.
class CMainFrame : public stepper::CStepperDocFrame<CChildFrame, CSvfStepperDoc> {
    Q_OBJECT
public:
    CMainFrame(SvfStepperContext& context, widgets::WidgetHost& host, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The end of start-up: a new document when no file was named, the window
    // shown at its kept place, then the file named on the command line.
    void Start();

    // The stepping run of a document (made at its first Step or Go).
    CSteppingRun* Run() const { return m_run; }
    CSvfOptionsDlg* OptionsDialog() const { return m_options; }
    CSvfOutputDlg* OutputDialog() const { return m_output; }

    void OnCommand(std::uint32_t id) override;
    void UpdateCommands() override;

    // An information box of a run.
    std::function<void(const std::string& text)> showBox;
    // The target of a TKE document's Save, from "Browse  TKE  Files" (a TKE
    // or an SVF file; empty: cancelled); tests put their own here.
    std::function<std::string(const std::string& path)> chooseTkeTarget;

protected:
    void closeEvent(QCloseEvent* event) override;
    void OpenFile(const std::string& path) override;
    std::shared_ptr<CSvfStepperDoc> MakeDocument() override;
    void WatchModified(CSvfStepperDoc& document) override;
    bool WriteDocument(CSvfStepperDoc& document, const std::string& path, std::string& error) override;
    // A file is read off the window's thread, its progress shown in a bar
    // of the status line ("openProgress").
    bool ReadDocument(CSvfStepperDoc& document, const std::string& path, std::string& error) override;
    bool SavesElsewhere(CChildFrame& frame, bool& saved) override;
    bool StaysOpen(CChildFrame& frame) override;
    void WindowClosed() override;
    bool StopRuns() override;

private:
    // `work` on a worker while the window goes on painting, the document's
    // text read-only meanwhile.
    bool OffGui(CSvfStepperDoc& document, const std::function<bool()>& work);
    void Stepping(std::uint32_t id);
    void SvfOptions();
    void SvfOutput();
    void ShowStatus(CSvfStepperDoc& document, const std::string& text);
    void CableSetup();
    void ActiveChanged();

    SvfStepperContext& m_context;
    widgets::WidgetHost& m_host;
    CSteppingRun* m_run = nullptr;
    // Each modeless dialog's own: one going leaves the others' commands alone.
    QPointer<CSvfOptionsDlg> m_options;
    QPointer<CSvfOutputDlg> m_output;
};

} // namespace svfstepper
