#pragma once

#include <string>
#include <vector>

namespace widgets {

// The page layout of a printed list: one list pixel becomes a whole number
// of printer pixels, rows per page and scale are at least 1 and the column
// count is not bounded.
struct ListPrintMetrics {
    int printerWidth = 0;  // printable pixels
    int printerHeight = 0;
    int printerDpiY = 0;
    int listDpiY = 0;      // the screen the list is shown on
    int rowWidth = 0;      // list pixels
    int rowHeight = 0;
    int averageCharWidth = 0;
};

class ListPrintLayout {
public:
    // False (layout unchanged) when the metrics give nothing to lay out on.
    bool Measure(const ListPrintMetrics& m);

    int ScaleX() const { return m_scaleX; }
    int ScaleY() const { return m_scaleY; }
    int LinesPerPage() const { return m_linesPerPage; }
    int LineHeight() const { return m_lineHeight; }
    // In list pixels: left margin, right limit of rules, usable height.
    int PageLeft() const { return m_pageLeft; }
    int PageRight() const { return m_pageRight; }
    int PageBottom() const { return m_pageBottom; }

    int PageCount(int rows) const;
    // The rows [first, end) of a 1-based page.
    void RowsOfPage(int page, int rows, int& first, int& end) const;

    static std::string FooterText(int page, int pages);

private:
    int m_scaleX = 1, m_scaleY = 1;
    int m_linesPerPage = 1;
    int m_lineHeight = 0;
    int m_pageLeft = 0, m_pageRight = 0, m_pageBottom = 0;
};

} // namespace widgets
