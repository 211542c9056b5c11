#pragma once

#include <functional>
#include <string>
#include <vector>

#include "widgets/Frames.h"

class QSplitter;

namespace widgets {

class CTextView;

// The window of one text document: a splitter of at most two rows and two
// columns of editor panes on the same document, each scrolling on its own.
// A bar dragged past a pane's minimum size takes its row or column away, so
// four panes become two side by side or one above the other. A program
// gives the panes (its own view class over its document) and the
// document's title and modified state; the rest is the same everywhere.
class CSplitChildFrame : public CMDIChildWndEx {
    Q_OBJECT
public:
    struct Parts {
        std::function<CTextView*()> makePane;      // a new pane on the document
        std::function<std::string()> title;        // the document's title
        std::function<bool()> modified;            // the document differs from its file
        std::string objectName = "DocumentWindow"; // the frame's object name
        // A window under the panes (a status window; null: none), started
        // at the height it asks for.
        QWidget* below = nullptr;
    };
    CSplitChildFrame(WidgetHost& host, Parts parts, QWidget* parent = nullptr);
    ~CSplitChildFrame() override;

    // The pane that had the focus last (the first one at the start).
    CTextView* ActivePane() const;
    const std::vector<CTextView*>& AllPanes() const { return m_panes; }
    void UpdateTitle();
    // The panes in rows x columns (each 1 or 2); the panes that go keep
    // nothing, the ones that come start at the active pane's cursor.
    void Split(int rows, int columns);
    // Window > Split: four panes go back to one, one or two become four.
    void SplitCommand();
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }

    // Asked before the window closes; false keeps it open.
    std::function<bool(CSplitChildFrame& frame)> canCloseFrame;

signals:
    // A pane was made or went: the frame connects its state.
    void panesChanged();

protected:
    // Makes the first pane; a derived frame calls it once its own members stand.
    void Build();
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CTextView* MakePane();
    void TrackBars(QSplitter* splitter);
    // Takes away a row (row >= 0) or a column (column >= 0) of panes.
    void Remove(int row, int column);

    Parts m_parts;
    QSplitter* m_rowsSplitter = nullptr;
    std::vector<QSplitter*> m_rowSplitters;
    std::vector<CTextView*> m_panes; // row by row
    CTextView* m_active = nullptr;
    int m_rows = 1, m_columns = 1;
};

} // namespace widgets
