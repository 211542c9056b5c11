/*
 * Prints the top-level rows of a tree widget by painting in the list's own pixels under a scale
 * that ListPrintLayout works out. Print measures the list and the page, and must do so before any
 * painting, since PrintPage takes its scale, edges and row range from that layout. PrintPage then
 * moves the origin down line by line, so PrintHeadings and PrintRow both draw from y = 0.
 */
#include "widgets/ListPrinter.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QTreeWidget>

namespace widgets {

namespace {

// Line breaks in a cell are printed as spaces, so text cannot outgrow its row; each call adds its
// own horizontal alignment.
constexpr int kTextFlags = Qt::AlignVCenter | Qt::TextSingleLine;

} // namespace

bool CListPrinter::Print(QPrinter& printer, const QTreeWidget& list, const QString& header, const QString& footer)
{
    const int rows = list.topLevelItemCount();
    if (rows == 0)
        return false;
    m_header = header;
    m_footer = footer;
    // Fonts in list pixels: the painter scales them with the page.
    const int pixels = std::max(1, QFontInfo(list.font()).pixelSize());
    m_fontText = list.font();
    // A size in points would be resolved at the printer's resolution and then enlarged a second
    // time by the painter's scale.
    m_fontText.setPixelSize(pixels);
    m_fontHeader = m_fontText;
    m_fontHeader.setBold(true);
    m_fontHeader.setPixelSize(pixels + 3);

    const QFontMetrics fm(m_fontText, &list);
    int rowWidth = 0;
    for (int c = 0; c < list.columnCount(); ++c)
        rowWidth += list.header()->isSectionHidden(c) ? 0 : list.columnWidth(c);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    ListPrintMetrics m;
    m.printerWidth = page.width();
    m.printerHeight = page.height();
    m.printerDpiY = printer.resolution();
    m.listDpiY = list.logicalDpiY();
    m.rowWidth = rowWidth;
    // The text height sets a floor in case the first item's rectangle is empty or low: a font 16
    // high gives at least 20.
    m.rowHeight = std::max(fm.height() + 4, list.visualItemRect(list.topLevelItem(0)).height());
    m.averageCharWidth = fm.averageCharWidth();
    if (!m_layout.Measure(m))
        return false;
    m_pages = m_layout.PageCount(rows);

    QPainter p;
    if (!p.begin(&printer))
        return false;
    for (int pageNo = 1; pageNo <= m_pages; ++pageNo) {
        // begin() already supplies the first page, so three pages take two calls.
        if (pageNo > 1)
            printer.newPage();
        PrintPage(p, list, pageNo);
    }
    return p.end();
}

void CListPrinter::PrintPage(QPainter& p, const QTreeWidget& list, int page)
{
    // Scale and translations add up, so each page must start from the saved state.
    p.save();
    // List pixels in, printer pixels out; the printer's own fonts scale
    // with it.
    p.scale(m_layout.ScaleX(), m_layout.ScaleY());
    const int lh = m_layout.LineHeight();
    const int left = m_layout.PageLeft();
    const int right = m_layout.PageRight();
    const int bottom = m_layout.PageBottom();
    p.setPen(Qt::black);

    p.setFont(m_fontHeader);
    p.drawText(QRect(left, 0, right - left, lh), kTextFlags | Qt::AlignRight, m_header);
    // With a line height of 20 and a bottom of 1000, the rule is at 940 and the footer text runs
    // from 950 to 970.
    const int footerTop = bottom - 3 * lh;
    p.drawLine(left, footerTop, right, footerTop);
    const QRect footer(left, footerTop + lh / 2, right - left, lh);
    p.drawText(footer, kTextFlags | Qt::AlignLeft,
               QString::fromStdString(ListPrintLayout::FooterText(page, m_pages)));
    p.drawText(footer, kTextFlags | Qt::AlignRight, m_footer);

    p.translate(0, 2 * lh);
    PrintHeadings(p, list);
    p.setFont(m_fontText);
    int first = 0, end = 0;
    m_layout.RowsOfPage(page, list.topLevelItemCount(), first, end);
    for (int row = first; row < end; ++row) {
        // Moving before drawing puts the first row just under the headings; at a line height of 20
        // they start at 40 and the first row at 60.
        p.translate(0, lh);
        PrintRow(p, list, row, row + 1 == end);
    }
    p.restore();
}

void CListPrinter::PrintHeadings(QPainter& p, const QTreeWidget& list)
{
    const QHeaderView* header = list.header();
    const QTreeWidgetItem* titles = list.headerItem();
    const int lh = m_layout.LineHeight();
    int x = m_layout.PageLeft();
    p.setFont(m_fontText);
    for (int visual = 0; visual < header->count(); ++visual) {
        // Goes from the place on screen to the column's own number. PrintRow walks the same way
        // and skips the same hidden columns, which keeps cells under their headings.
        const int column = header->logicalIndex(visual);
        if (column < 0 || header->isSectionHidden(column))
            continue;
        const int width = list.columnWidth(column);
        p.drawText(QRect(x, 0, width, lh), kTextFlags | Qt::AlignLeft, titles->text(column));
        x += width;
    }
    p.drawLine(m_layout.PageLeft(), lh, m_layout.PageRight(), lh);
}

void CListPrinter::PrintRow(QPainter& p, const QTreeWidget& list, int row, bool lastOfPage)
{
    const QHeaderView* header = list.header();
    const QTreeWidgetItem* item = list.topLevelItem(row);
    const int lh = m_layout.LineHeight();
    const int space = QFontMetrics(m_fontText).horizontalAdvance(QLatin1Char(' '));
    // Half a space of inset here and a whole one off the width below: with a space of 4, a column
    // 100 wide has its text from 2 to 98.
    int x = m_layout.PageLeft() + space / 2;
    bool firstColumn = true;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || header->isSectionHidden(column))
            continue;
        const int width = list.columnWidth(column);
        p.drawText(QRect(x, 0, width - space, lh), kTextFlags | Qt::AlignLeft, item->text(column));
        // The rule stands just left of the cell's text, so the first visible column gets none.
        if (!firstColumn)
            p.drawLine(x - 5, 0, x - 5, lh);
        firstColumn = false;
        x += width;
    }
    p.drawLine(m_layout.PageLeft(), lh, m_layout.PageRight(), lh);
    (void)lastOfPage;
}

} // namespace widgets
