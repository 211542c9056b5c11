#pragma once

#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QScrollBar;

namespace tarkon {

class CColumnTreeView;

// The device tree of a chain window. An item's text holds its columns
// separated by tabs; device rows read name ":=" value. Only the first
// column's label takes clicks: a click right of it just focuses the tree,
// and the right button selects the row and nothing else.
class CColumnTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CColumnTreeCtrl(CColumnTreeView& view, QWidget* parent = nullptr);

    int m_cxFirstCol = 149;
    // Whether the tree's own handling of a click at the point may follow.
    bool CheckHit(const QPoint& point);
    // The label of the item's first column, in viewport pixels.
    QRect LabelRect(QTreeWidgetItem* item) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CColumnTreeView& m_view;
};

// The view that holds the tree, its column widths (up to 16; the first
// always spans the view) and the in-place tip that shows a device row's
// whole text when its label is cut off.
class CColumnTreeView : public QWidget {
    Q_OBJECT
public:
    explicit CColumnTreeView(QWidget* parent = nullptr);
    ~CColumnTreeView() override;

    CColumnTreeCtrl& GetTreeCtrl() { return *m_Tree; }
    // Asked before a click is handled (the chain window makes its chain
    // list the active view) and on a double click on a row (edit that
    // device).
    std::function<void()> activateChainView;
    std::function<void(QTreeWidgetItem*)> editDevice;

    // The tree's image of the chain view's image index (0-5); null beyond.
    static QIcon Image(int index);

    void SetColumnWidths(const std::vector<int>& widths);
    const std::vector<int>& ColumnWidths() const { return m_arrColWidths; }
    int TotalWidth() const { return m_cxTotal; }
    // The width the view needs to show every label of its open rows whole.
    int RowsWidth() const;
    int SubItemIndent() const { return m_xSubItemIndent; }

    void HideToolTip();
    void ShowToolTip(const QPoint& at, QTreeWidgetItem* item, const QString& text);
    // The tip while it shows, null otherwise.
    QLabel* ToolTip() const;
    // The tip for the item under the viewport point, when its name is cut off.
    void TrackToolTip(const QPoint& point);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateColumns();
    void UpdateScroller();
    void RepositionControls();
    // The widest label of the item and of its open rows below it.
    int MeasureRows(QTreeWidgetItem* item, std::size_t depth) const;
    // Rows that came or opened widen the measure kept; any other change
    // has the next RowsWidth measure every row again.
    void MeasureShown(QTreeWidgetItem* parent, int first, int last);
    void ForgetMeasure() const;

    CColumnTreeCtrl* m_Tree;
    QLabel* m_ToolTip;
    QScrollBar* m_scroll;
    std::vector<int> m_arrColWidths{149};
    int m_cxTotal = 149;
    int m_xOffset = 0;
    int m_xSubItemIndent = 9;
    // What RowsWidth measured, so that a long tree filled in slices is not
    // measured whole after each (-1: nothing kept).
    mutable int m_widestRow = -1;
    mutable std::vector<int> m_depthLefts;
    mutable QHash<QString, int> m_advances;
    mutable QFont m_measuredFont;
};

// The name of a device row ("name := value"), trimmed; empty for any other row.
std::string DeviceRowName(const std::string& text);

} // namespace tarkon
