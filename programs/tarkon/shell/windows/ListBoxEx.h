#pragma once

#include <QListWidget>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class QLineEdit;
class QToolButton;

namespace widgets {
class CInPlaceButton;
class CInPlaceEdit;
struct InPlaceNotification;
} // namespace widgets

namespace tarkon {

// A list of file names edited in place: a double click or F2 opens an
// editor over the entry (with a browse button when the style asks), Enter
// or leaving it stores the text, Esc abandons it, and an entry left empty
// disappears. F2 and Delete act on the selected entry. Each entry carries a
// 32-bit data value that every rewrite keeps. When moving is allowed,
// entries are dragged into place, or moved with Alt and the arrow keys.
class CListBoxEx : public QListWidget {
    Q_OBJECT
public:
    static constexpr std::uint32_t LBEX_BROWSE_BUTTON = 0x4000;

    explicit CListBoxEx(QWidget* parent = nullptr);
    ~CListBoxEx() override;

    // -1: the selected entry; beyond the last: a new empty entry at the end.
    void BeginEditing(int index);
    // The bar's "Add File"; a list may add its items another way.
    virtual void AddItem() { BeginEditing(count()); }
    void EndEditing(bool cancel);
    void SetEditStyle(std::uint32_t style);
    // Into the open editor (a browse hook's choice); nothing when closed.
    void SetEditText(const std::string& text);
    QLineEdit* GetEditHandle() const;
    QToolButton* BrowseButton() const;
    void SetItemText(int index, const std::string& text, std::uint32_t data);
    void SetItemText(int index, const std::string& text);
    void SwapItems(int a, int b);
    int MoveUp(int index);
    int MoveDown(int index);
    void DeleteItem(int index);

    std::string ItemText(int index) const;
    std::uint32_t ItemData(int index) const;
    int AddString(const std::string& text, std::uint32_t data = 0);
    // The selected entry, -1 for none.
    int Selected() const { return currentRow(); }
    int EditItem() const { return m_nEditItem; }
    void SetAllowEditing(bool on) { m_bAllowEditing = on; }
    void SetAllowDrag(bool on);

protected:
    virtual bool CanEdit(int index)
    {
        (void)index;
        return true;
    }
    // True accepts the text.
    virtual bool OnEndEditing(int index, bool escape)
    {
        (void)index;
        (void)escape;
        return true;
    }
    virtual void OnBrowse(int index) { (void)index; }

    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions actions) override;

private:
    void CreateEdit();
    bool OnInPlaceNotify(const widgets::InPlaceNotification& n);

    std::uint32_t m_dwEditStyle = LBEX_BROWSE_BUTTON;
    widgets::CInPlaceEdit* m_pEdit = nullptr;
    widgets::CInPlaceButton* m_pBrowseButton = nullptr;
    int m_nEditItem = -1;
    bool m_bAllowEditing = true;
    bool m_bAllowDrag = false;
};

// The bar beside such a list: a hint at the left and four buttons at the
// right, "Add File", "Delete File", "Move Up", "Move Down", acting on the
// list it serves.
class CListBoxExBuddy : public QWidget {
    Q_OBJECT
public:
    explicit CListBoxExBuddy(QWidget* parent = nullptr);
    void SetListBox(CListBoxEx* list) { m_pListBox = list; }
    QToolButton* Button(int index) const { return m_buttons[static_cast<std::size_t>(index)]; }

    static constexpr const char* kHint =
        "Click button to Add a Configuration File.\nNote: First Device will be a Master Device";

private:
    void Act(int index);

    CListBoxEx* m_pListBox = nullptr;
    std::array<QToolButton*, 4> m_buttons{};
};

} // namespace tarkon
