#pragma once

#include <QColor>

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "widgets/TextView.h"

namespace promwright {

// Promwright's search of a document's lines, without a window: in the start
// line only the first occurrence at or after the start column counts, then
// only the first of each further line (each last one going backward, the
// start line's before the start column); an occurrence that is not a whole
// word when one is asked moves the search to the next line. Lines are
// compared with tabs as four blanks; the column found is in the stored line.
// Bytes are characters (Latin-1), case folded on ASCII letters.
struct FindPlace {
    int line = 0;
    int column = 0;
};
bool FindInLines(const std::function<std::string(int)>& lineOf, int lineCount, const std::string& text,
                 bool matchCase, bool wholeWord, bool forward, FindPlace start, FindPlace& found);

// The text view of a document window: read-only, black on white with the
// selection white on black (styles 1 and 2 of a table of 128 that a caller
// may change), Promwright's search, and printing in the document's font
// with one-inch margins and the page number at the bottom right. The
// file's bytes show as Latin-1 text.
class QEditor : public widgets::CTextView {
    Q_OBJECT
public:
    static constexpr int kStyles = 128;
    QEditor(widgets::WidgetHost& host, QWidget* parent = nullptr);

    // Style index 0 to 127; other indexes are ignored.
    void SetStyleColors(int style, const QColor& text, const QColor& background);
    QColor ColorOfIndex(int index) const override;

    // The search from row and column (the cursor's when null).
    bool Find(const std::string& text, bool matchCase, bool wholeWord, bool forward, int* row = nullptr,
              int* column = nullptr) const;
    // The search from the cursor (backward: from the start of the text
    // selected); a hit is selected, a miss warned and logged ("Cannot find
    // the string '...'"). An empty text does nothing.
    bool FindAndSelect(const std::string& text, bool matchCase, bool wholeWord, bool forward);

    std::string PageFooterText(int page) const override;
    PrintStyle PrintLayout() const override;

private:
    std::array<std::pair<QColor, QColor>, kStyles> m_styles; // text, background
};

} // namespace promwright
