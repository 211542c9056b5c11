#pragma once

#include <functional>
#include <memory>

#include "widgets/Frames.h"


namespace widgets {
class CBiSplitterWnd;
class CListBoxView;
class CDescView;
} // namespace widgets

namespace staplstepper {

class CStaplStepperDoc;
class CStaplStepperView;

// The window of one STAPL document: the editor on top, below it the status
// pane and the variables pane "Debugging Information" side by side (that
// one hidden at first). The editor's height comes back from the profile
// ("Position": "ViewWnd") at every resize and is kept when the window goes.
class CChildFrame : public widgets::CMDIChildWndEx {
    Q_OBJECT
public:
    CChildFrame(widgets::WidgetHost& host, std::shared_ptr<CStaplStepperDoc> document, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CStaplStepperView* GetEditView() const { return m_view; }
    widgets::CDescView* GetStatusPane() const { return m_status; }
    widgets::CListBoxView* GetInfoPane() const { return m_info; }
    // Command 274: the variables pane shown or hidden.
    void ToggleInfoPane();
    widgets::CBiSplitterWnd* OuterSplitter() const { return m_outer; }
    widgets::CBiSplitterWnd* InnerSplitter() const { return m_inner; }
    CStaplStepperDoc& Document() const;
    bool InfoPaneShown() const;
    void UpdateTitle();

    // Asked before the window closes; false keeps it open.
    std::function<bool(CChildFrame& frame)> canClose;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    widgets::WidgetHost& m_host;
    widgets::CBiSplitterWnd* m_outer = nullptr;
    widgets::CBiSplitterWnd* m_inner = nullptr;
    CStaplStepperView* m_view = nullptr;
    widgets::CDescView* m_status = nullptr;
    widgets::CListBoxView* m_info = nullptr;
    bool m_panesCreated = false;
};

} // namespace staplstepper
