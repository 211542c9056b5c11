#include "widgets/models/ListPrintLayout.h"

#include <algorithm>

namespace widgets {

bool ListPrintLayout::Measure(const ListPrintMetrics& m)
{
    if (m.printerWidth <= 0 || m.printerHeight <= 0 || m.rowHeight <= 0 || m.printerDpiY <= 0 || m.listDpiY <= 0)
        return false;
    const int a = std::max(0, m.averageCharWidth);
    m_scaleX = std::max(1, m.printerWidth / std::max(1, m.rowWidth + 6 * a));
    m_scaleY = std::max(1, m.printerDpiY / m.listDpiY);
    m_pageBottom = m.printerHeight / m_scaleY;
    m_pageLeft = 2 * a;
    m_pageRight = m.printerWidth / m_scaleX - 4 * a;
    m_lineHeight = m.rowHeight;
    // Eight lines of every page are header, headings and footer.
    m_linesPerPage = std::max(1, m.printerHeight / (m_lineHeight * m_scaleY) - 8);
    return true;
}

int ListPrintLayout::PageCount(int rows) const
{
    if (rows <= 0)
        return 0;
    return rows / m_linesPerPage + (rows % m_linesPerPage ? 1 : 0);
}

void ListPrintLayout::RowsOfPage(int page, int rows, int& first, int& end) const
{
    first = std::clamp((page - 1) * m_linesPerPage, 0, std::max(0, rows));
    end = std::min(first + m_linesPerPage, std::max(0, rows));
}

std::string ListPrintLayout::FooterText(int page, int pages)
{
    return "Page " + std::to_string(page) + " of " + std::to_string(pages);
}

} // namespace widgets
