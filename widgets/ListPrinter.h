#pragma once

#include <QFont>
#include <QString>

#include "widgets/models/ListPrintLayout.h"

class QPainter;
class QPrinter;
class QTreeWidget;

namespace widgets {

// Prints the rows of a report list page by page: a bold header line, the
// column headings in the order the user arranged them, ruled rows and a
// footer "Page N of M". One list pixel becomes a whole number of printer
// pixels, so the printout keeps the list's proportions.
class CListPrinter {
public:
    // False when there is nothing to print (no list, no rows): no page is
    // made then.
    bool Print(QPrinter& printer, const QTreeWidget& list, const QString& header, const QString& footer);
    const ListPrintLayout& Layout() const { return m_layout; }
    int PageCount() const { return m_pages; }

private:
    void PrintPage(QPainter& p, const QTreeWidget& list, int page);
    void PrintHeadings(QPainter& p, const QTreeWidget& list);
    void PrintRow(QPainter& p, const QTreeWidget& list, int row, bool lastOfPage);

    ListPrintLayout m_layout;
    QFont m_fontHeader;
    QFont m_fontText;
    QString m_header, m_footer;
    int m_pages = 0;
};

} // namespace widgets
