#pragma once

#include <QTableView>

namespace chainwindows {

// The chain grid: full-row selection, grid lines, movable columns, the
// "Device List" column lightly shaded down to the bottom of the window,
// rows as high as the font needs, and the hint of an empty grid.
class ChainGridView : public QTableView {
    Q_OBJECT
public:
    explicit ChainGridView(QWidget* parent = nullptr);

    // String 244: what an empty grid says.
    static constexpr const char* kEmptyHint = "Add New Device by selecting Edit/Add New Device\n";

    // The row height of the font: its height, its leading and one pixel.
    void MeasureRows();
    // The grid row and column under a point of the viewport (-1: none).
    int HitTestEx(const QPoint& point, int& column) const;
    // The width that shows a column's title and its cells whole.
    int ContentWidth(int column) const;

signals:
    void escapePressed();
    void contextMenuAt(int row, const QPoint& globalPos);
    void rowDoubleClicked(int row, const QPoint& globalPos);
    // A left click on the "Device List" cell of a row.
    void deviceListClicked(int row, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
};

} // namespace chainwindows
