#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "widgets/Frames.h"

class QSplitter;

namespace widgets {
class CDescView;
}

namespace svfstepper {

class CSvfStepperDoc;
class CSvfStepperView;

// The window of one SVF document: a splitter of at most two rows and two
// columns of editor panes on the same document, each scrolling on its own,
// above the status window of its runs.
class CChildFrame : public widgets::CMDIChildWndEx {
    Q_OBJECT
public:
    CChildFrame(widgets::WidgetHost& host, std::shared_ptr<CSvfStepperDoc> document, QWidget* parent = nullptr);
    ~CChildFrame() override;

    // The pane that had the focus last (the first one at the start).
    CSvfStepperView* GetEditView() const;
    const std::vector<CSvfStepperView*>& Panes() const { return m_panes; }
    CSvfStepperDoc& Document() const;
    widgets::CDescView* GetStatusPane() const { return m_status; }
    void UpdateTitle();
    // The panes in rows x columns (each 1 or 2); the panes that go keep
    // nothing, the ones that come start at the active pane's cursor.
    void Split(int rows, int columns);
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }

    // Asked before the window closes; false keeps it open.
    std::function<bool(CChildFrame& frame)> canClose;

signals:
    // A pane was made or went: the frame connects its state.
    void panesChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSvfStepperView* MakePane();

    widgets::WidgetHost& m_host;
    std::shared_ptr<CSvfStepperDoc> m_document;
    QSplitter* m_rowsSplitter = nullptr;
    widgets::CDescView* m_status = nullptr;
    std::vector<QSplitter*> m_rowSplitters;
    std::vector<CSvfStepperView*> m_panes; // row by row
    CSvfStepperView* m_active = nullptr;
    int m_rows = 1, m_columns = 1;
};

} // namespace svfstepper
