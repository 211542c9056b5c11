#pragma once

#include <QAbstractScrollArea>
#include <QFont>

#include <string>

#include "widgets/models/DiagnosticsTable.h"

namespace widgets {

// The Board Diagnostics grid: devices as rows with their four texts, cable
// signals as cell columns under slanted titles, a red question mark on each
// suspected cell. Read-only; it scrolls by bars, wheel (Ctrl: sideways) and
// keys, and paints only what is in view.
class CDiagnostic : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CDiagnostic(QWidget* parent = nullptr);

    // With redraw the grid is laid out again and repainted.
    void AddColumn(const std::string& title, bool redraw);
    void AddRow(const std::string& text, bool redraw);
    void AddRowText2(const std::string& text) { m_table.AddRowText2(text); }
    void AddRowText3(const std::string& text) { m_table.AddRowText3(text); }
    void AddRowText4(const std::string& text) { m_table.AddRowText4(text); }
    // Measures the texts, sets the scroll bars (both back to 0).
    void RecalcLayout();
    void ToggleCell(int column, int row);
    void MarkCell(int column, int row);
    bool IsCellMarked(int column, int row) const { return m_table.IsCellMarked(column, row); }
    std::string GetCellLabel(int x, int y) const;

    const DiagnosticsTable& Table() const { return m_table; }
    // The client point in the middle of a cell, for tests.
    QPoint CellCentre(int column, int row) const;
    int Paints() const { return m_paints; }
    // Once laid out: the whole table with its scroll bars' room.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void MakeFonts();
    void UpdateScrollBars();

    DiagnosticsTable m_table;
    QFont m_bold, m_normal, m_title, m_mark;
    bool m_fonts = false;
    bool m_laidOut = false;
    int m_paints = 0;
};

} // namespace widgets
