#pragma once

#include <memory>
#include <string>
#include <vector>

namespace widgets {

// The rows of the multi-column combo box and its typing completion, apart
// from the combo window: up to five text columns per row, the exact and
// prefix searches, and the completion state of one combo.
class ColumnRows {
public:
    static constexpr int MaxColumns = 5;
    struct Row {
        int index = 0;
        std::string text[MaxColumns];
    };
    // What the completion made of an edit change: the edit's new text, the
    // entry to select (-1 none) and the edit selection to set.
    struct Completion {
        std::string text;
        int entry = -1;
        int selStart = 0, selEnd = -1; // -1: to the end of the text
    };

    void Reset(int columnCount, int displayedColumn);
    void SetLayout(int columnCount, int displayedColumn);
    int ColumnCount() const { return m_columnCount; }
    int DisplayedColumn() const { return m_displayed; }
    // Adds one cell; column 0 opens a new row. The index of the row's
    // element in that column; -1 for a column outside the five.
    int AddItem(const std::string& text, int column);
    std::string GetItemText(int item, int column) const;
    const Row* RowAt(int item) const;
    int RowCount() const { return static_cast<int>(m_rows.size()); }

    // The first row whose text in a used column equals text (rowIndex -1:
    // any row); -1 for none.
    int SelectString(const std::string& text, int rowIndex = -1) const;
    // The first row whose text in a used column starts with text, case
    // ignored.
    int SelectPrefix(const std::string& text) const;
    // The first row whose displayed text is text without its trailing
    // blanks, case ignored; -1 for none.
    int SelectWhole(const std::string& text) const;

    // A key reached the combo: Backspace, Delete and a point are never
    // completed.
    void KeyDown(bool eraseKey) { m_autoComplete = !eraseKey; }
    // The edit text changed to text with that selection (-1 for a combo
    // without an edit part); false when nothing is to be done. Each combo
    // keeps its own state.
    bool Complete(const std::string& text, int selStart, int selEnd, Completion& out);
    const std::string& LastText() const { return m_lastText; }
    // An entry chosen other than by typing (the list, the program) is what
    // a refused key goes back to.
    void Chosen(const std::string& text);
    // The letters typed keep their case: a completion adds only the rest
    // of the entry (a list whose names are looked up exactly, so that a
    // name typed in another case is refused as typed).
    void SetKeepTypedCase(bool on) { m_keepTypedCase = on; }
    // Texts a typed key completes to though the list does not offer them,
    // tried after the rows.
    void SetUnlistedTexts(std::vector<std::string> texts) { m_unlisted = std::move(texts); }

private:
    int m_columnCount = 1;
    int m_displayed = 0;
    std::vector<std::string> m_columnTexts[MaxColumns];
    std::vector<std::unique_ptr<Row>> m_rows;
    Row* m_current = nullptr;
    std::string m_lastText;
    bool m_autoComplete = true;
    bool m_keepTypedCase = false;
    std::vector<std::string> m_unlisted;
};

} // namespace widgets
