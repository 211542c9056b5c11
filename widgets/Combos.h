#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "widgets/models/ColumnRows.h"
#include "widgets/models/TreePaths.h"

class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace widgets {

// The choice lists of the dialogs: entries of up to five columns drawn
// side by side in etched frames, and typing that completes to the first
// entry starting with the text and refuses keys that match none.
class CMultiColumnCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CMultiColumnCombo(QWidget* parent = nullptr);
    void ResetContent(int columnCount = 1, unsigned format = 0, int look = 0xF000, int displayedColumn = 0);
    void SetLayout(int columnCount, unsigned format, int look, int displayedColumn);
    int AddItem(const std::string& text, int column);
    int AddString(const std::string& text) { return AddItem(text, 0); }
    int GetItemText(int item, std::string& text, int column) const;
    std::string GetRowText(int item, int column) const;
    int SetCurSel(int item);
    int GetCurSel() const { return m_curSel; }
    int SelectString(const std::string& text, int rowIndex = -1);
    const ColumnRows& Rows() const { return m_rows; }
    bool Framed() const { return m_look == 0xF000; }
    // Any text may be typed (a cable type the list does not offer): no
    // completion, no key refused.
    void SetFreeText(bool on) { m_freeText = on; }
    // The letters typed keep their case; a completion adds the rest of the
    // entry only.
    void SetKeepTypedCase(bool on) { m_rows.SetKeepTypedCase(on); }
    // Texts that typing completes to although the list does not offer them.
    void SetUnlistedTexts(std::vector<std::string> texts) { m_rows.SetUnlistedTexts(std::move(texts)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Complete(const QString& text);

    ColumnRows m_rows;
    int m_look = 0xF000;
    int m_curSel = -1;
    bool m_freeText = false;
    // Set while a completion puts its text into the edit, and after it
    // until the edit tells of the text as typed.
    bool m_completing = false;
    bool m_told = false;
    QString m_toldText;
};

// A drop-down combo whose drop-down is a tree of paths with check boxes;
// the display shows the chosen action and cannot be typed into.
class CTreeCombo : public QWidget {
    Q_OBJECT
public:
    enum Notification { SelChange = 1, DblClk = 2, SetFocus = 3, KillFocus = 4, DropDown = 7, SelEndOk = 9,
                        SelEndCancel = 10 };

    explicit CTreeCombo(QWidget* parent = nullptr);
    // Takes the place of a combo box of the dialog: its geometry, name and
    // place in the tab order; the dropped size is its popup's.
    bool CreateFromCombo(QComboBox* combo);

    TreePaths::Item* AddItem(const std::string& path, int checkState);
    // Drops every item and the shown text.
    void ResetContent();
    TreePaths::Item* FindItem(const std::string& path, const TreePaths::Item* start = nullptr) const
    {
        return m_paths.FindPath(path, start);
    }
    TreePaths::Item* SelectString(const std::string& path, const TreePaths::Item* start = nullptr);
    int GetCount() const { return m_paths.GetCount(); }
    std::string GetText() const;
    std::string GetSelectedPath() const;
    void SetCheckState(TreePaths::Item* item, int state);
    void SetDroppedWidth(int w) { m_dropWidth = w; }
    void SetDroppedHeight(int h) { m_dropHeight = h; }
    int GetDroppedWidth() const { return m_dropWidth; }
    int GetDroppedHeight() const { return m_dropHeight; }
    bool IsDropped() const { return m_dropped; }

    void ShowDropDown();
    QTreeWidget* Tree() const { return m_tree; }
    QLineEdit* Display() const { return m_edit; }
    QToolButton* DropButton() const { return m_button; }

signals:
    void notify(int code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Accept();
    void Cancel();
    // The dropped tree closed by a click outside it, at that screen point.
    void CloseFromOutside(const QPoint& global);
    void Toggle(QTreeWidgetItem* item);
    void ShowCheck(QTreeWidgetItem* item, int state);
    QTreeWidgetItem* ItemFor(const TreePaths::Item* item) const;
    const TreePaths::Item* PathItem(QTreeWidgetItem* item) const;

    TreePaths m_paths;
    std::map<const TreePaths::Item*, QTreeWidgetItem*> m_items;
    QLineEdit* m_edit;
    QToolButton* m_button;
    QTreeWidget* m_tree;
    std::string m_savedPath;
    int m_dropWidth = 200, m_dropHeight = 200;
    bool m_dropped = false;
};

// The check-state pictures of the tree: none, checked, empty, checked and
// grey (16 by 16 each).
QPixmap CheckStatePicture(int state);

} // namespace widgets
