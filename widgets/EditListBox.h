#pragma once

#include <QTreeWidget>

#include <string>

class QComboBox;
class QPushButton;

namespace widgets {

class CFlatEdit;

// A row of the property list; the owner keeps it, the list box writes the
// user's choice into value.
struct CEditListItem {
    std::string caption;
    std::string value;
    int kind = 5; // 0 choice list, 1 read-only text, 2 colour, 3 font, 4 GIF file, 5 display only
    std::string options; // kind 0: "A|B|"
};

// A two-column property list whose selected row shows its editor in the
// value cell: a choice list, a read-only text, or a "..." button opening a
// colour, font or file chooser.
class CEditListBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit CEditListBox(QWidget* parent = nullptr);
    int AddItem(CEditListItem* item);
    void HideCombo(bool hide);
    CEditListItem* Row(int index) const;
    QComboBox* ChoiceEditor() const { return m_choice; }
    CFlatEdit* TextEditor() const { return m_text; }
    QPushButton* ChooserButton() const { return m_button; }
    // Runs the chooser of the current row (the "..." button's click).
    void RunChooser();
    // The column divider in viewport pixels (the caption column's width).
    int Divider() const { return columnWidth(0); }
    // Wide enough that the left half holds the widest caption.
    QSize sizeHint() const override;

signals:
    void valueChanged(int row);

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void ShowEditor();
    void Refresh(int row);
    QRect ValueCell(int row) const;

    QComboBox* m_choice = nullptr;
    CFlatEdit* m_text = nullptr;
    QPushButton* m_button = nullptr;
    int m_current = -1;
    bool m_dragging = false;
    bool m_dividerSet = false;
    bool m_dividerMoved = false; // by the user: it stays where it was left
};

} // namespace widgets
