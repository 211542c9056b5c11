#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <string>

namespace widgets {

// An edit that takes only its allowed characters, typed or pasted; an
// empty set takes everything.
class CNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CNumberEdit(QWidget* parent = nullptr);
    std::string m_allowed = "0123456789.";
    bool Allowed(const QString& text) const;
    void PasteChecked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The three-column list of the data frame editor: a number editor over
// the cells of the first two columns, a "?"/"0"/"1" drop-down over the
// third, each opened on the cell's text by a click, F2 or Tab; Tab and
// Shift+Tab commit the cell and move on, row by row; Enter commits it and
// Esc drops the edit, leaving the keys with the list.
class CCellEditListCtrl : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int PastTheEnd = -1000;
    explicit CCellEditListCtrl(QWidget* parent = nullptr);
    void CommitCell();
    void OpenCell(int row, int column);
    int CurrentRow() const { return m_row; }
    int CurrentColumn() const { return m_column; }
    CNumberEdit* NumberEditor() const { return m_number; }
    QComboBox* ValueEditor() const { return m_value; }
    void HideEditors();
    bool EditorOpen() const;
    int m_nRowsPerPage = 0;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Tab(bool back);
    void OpenEditor();
    // The text of the cell being edited.
    QString CellText() const;

    CNumberEdit* m_number = nullptr;
    QComboBox* m_value = nullptr;
    int m_row = 0;
    int m_column = -1;
    // The list's own current cell when Tab ran past the last row.
    int m_pastEndRow = -1, m_pastEndColumn = -1;
};

} // namespace widgets
