#pragma once

#include <QAbstractScrollArea>
#include <QPainter>

#include <string>

#include "widgets/FlatPopupMenu.h"
#include "widgets/models/BitGrid.h"

namespace widgets {

// The grid of the register, fuse and memory editors: columns of bits,
// rows of values, titles and cells painted here from the model; a tool tip
// per cell, left clicks reported, and in the edit style a right-click menu
// that sets bits by cell, row, column or all.
class CBitGridCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CBitGridCtrl(QWidget* parent = nullptr);

    // Takes the place (geometry, object name) of a placeholder of the
    // dialog, which goes; false without one.
    bool CreateFromStatic(QWidget* placeholder, const std::string& className);

    BitGridModel& Model() { return m_model; }
    const BitGridModel& Model() const { return m_model; }

    bool InsertColumn(const std::string& title, int position = -1, bool redraw = true);
    bool InsertRow(const std::string& title, int position = -1, bool redraw = true);
    void DeleteColumn(int column);
    void DeleteRow(int row);
    void DeleteAll();
    int GetColumnCount() const { return m_model.GetColumnCount(); }
    int GetRowCount() const { return m_model.GetRowCount(); }
    bool SetCellText(int column, int row, const std::string& text);
    bool SetCellBit(int column, int row, char bit);
    bool SetCellColor(int column, int row, BitGridModel::Colour colour);
    bool GetCellText(int column, int row, std::string& text) const { return m_model.GetCellText(column, row, text); }
    bool GetCellBit(int column, int row, char& bit) const { return m_model.GetCellBit(column, row, bit); }
    // The characters a cell shows (the tick as itself); empty off the grid.
    QString CellText(int column, int row) const;

    void SetBackColor(const QColor& colour);
    void SetFontName(const std::string& name, bool apply);
    void SetFontSize(int tenths, bool apply);
    void SetTextFontName(const std::string& name, bool apply);
    void SetTextFontSize(int tenths, bool apply);
    void SetAutoRedraw(bool on);
    // The model was changed directly (an editor's rules work on it): lays
    // the grid out and paints it again.
    void Refresh();
    bool ScrollToCell(int column, int row);

    // The client (viewport) point in the middle of a cell, for owners and
    // tests.
    QPoint CellCentre(int column, int row) const;
    QString TipTextAt(QPoint client) const;
    // The cell the keys stand on: arrows, Home and End move it, Space
    // clicks it as the mouse would.
    int FocusColumn() const { return m_focusColumn; }
    int FocusRow() const { return m_focusRow; }
    // How many times the grid repainted.
    int Paints() const { return m_paints; }
    // The right-click menu while it is open.
    CFlatPopupMenu& Popup() { return m_popup; }

signals:
    // A left press on a cell of a grid that may change.
    void cellClicked(int column, int row);
    // After each paint: the owner may draw a picture into the corner.
    void cornerPaint(QPainter* painter, const QRect& corner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void ApplyFonts();
    void Relayout();
    void Redraw();
    void UpdateScrollBars();
    void RunMenu(int column, int row, QPoint global);
    void PaintCell(QPainter& p, int column, int row) const;
    int ScrollX() const;
    int ScrollY() const;

    BitGridModel m_model;
    CFlatPopupMenu m_popup, m_one, m_zero;
    QColor m_back;
    bool m_autoRedraw = true;
    int m_paints = 0;
    int m_focusColumn = 0, m_focusRow = 0;
};

} // namespace widgets
