#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "widgets/SplitChildFrame.h"

namespace svfstepper {

class CSvfStepperDoc;
class CSvfStepperView;

// The window of one SVF document: the shared split frame with SvfStepper's
// editor panes on the document.
class CChildFrame : public widgets::CSplitChildFrame {
    Q_OBJECT
public:
    CChildFrame(widgets::WidgetHost& host, std::shared_ptr<CSvfStepperDoc> document, QWidget* parent = nullptr);
    ~CChildFrame() override;

    // The pane that had the focus last (the first one at the start).
    CSvfStepperView* GetEditView() const;
    std::vector<CSvfStepperView*> Panes() const;
    CSvfStepperDoc& Document() const;

    // Asked before the window closes; false keeps it open.
    std::function<bool(CChildFrame& frame)> canClose;

private:
    std::shared_ptr<CSvfStepperDoc> m_document;
};

} // namespace svfstepper
