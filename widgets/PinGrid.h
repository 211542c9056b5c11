#pragma once

#include <QAbstractScrollArea>
#include <QFont>

#include <functional>
#include <memory>
#include <string>

#include "widgets/FlatPopupMenu.h"
#include "widgets/models/PinGridModel.h"

namespace widgets {

// The I/O vector editor's pin-state grid: one cell per pin under column
// and row labels, each cell drawn by its state code. A left click moves a
// cell to its kind's next state, the right-click menu sets one cell or all,
// the tooltip names the pin. It shows the model it is given; the owner
// names the pins through the two describers.
class CBsdl : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CBsdl(QWidget* parent = nullptr);

    void SetModel(PinGridModel* model);
    PinGridModel* Model() const { return m_model; }
    // The pin under a cell ("Pin 7 - (IO0)") and a special cell's label.
    std::function<std::string(int column, int row)> describe;
    std::function<std::string(int column, int row)> portLabel;

    // Measures the labels and sets the scroll bars (both back to 0).
    void RecalcLayout();
    QPoint CellCentre(int column, int row) const;
    QString TipTextAt(QPoint client) const;
    // What a cell shows: its state's letter, or a special pin's port label.
    QString CellText(int column, int row) const;
    int Paints() const { return m_paints; }
    // With a model: the whole table, its scroll bars' room included.
    QSize sizeHint() const override;
    // The right-click menu while it is open, for tests.
    CFlatPopupMenu& Popup() { return *m_menu; }

signals:
    // A click changed a cell.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void MakeFonts();
    void UpdateScrollBars();
    void RunMenu(int column, int row, QPoint global);
    void PaintCell(QPainter& p, int column, int row, const QRect& r) const;

    PinGridModel* m_model = nullptr;
    QFont m_rowFont, m_columnFont, m_cellFont;
    bool m_fonts = false;
    int m_paints = 0;
    std::unique_ptr<CFlatPopupMenu> m_menu = std::make_unique<CFlatPopupMenu>();
    std::vector<std::unique_ptr<CFlatPopupMenu>> m_subMenus;
};

} // namespace widgets
