#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The list box with linked action buttons, apart from its window: items
// with their data and selection, the button rules and the actions.
namespace widgets {

struct ListItem {
    std::string text;
    std::intptr_t data = 0;
    bool selected = false;
};

// Decides item by item what an action does with a selected item: flags 1
// delete it, 2 deselect it, otherwise 4 move it up, 8 down (with 2 also
// set the moved item is left unselected).
class CListAction {
public:
    virtual ~CListAction() = default;
    virtual void HandleItem(int index, const std::string& text, std::intptr_t data, std::uint32_t& flags) = 0;
};

// A linked button's enabling rule: 0 whenever the minimum count is met; 1
// exactly one selected; 2 more than one (1|2 one or more); 4 off while the
// first item is selected; 8 off while the last is.
struct ButtonRule {
    std::uint32_t flags = 0;
    int minimumCount = 0;
    bool Enabled(int items, int selected, bool firstSelected, bool lastSelected) const;
};

class ActionListModel {
public:
    explicit ActionListModel(bool multipleSelection = true) : m_multiple(multipleSelection) {}

    int GetCount() const { return static_cast<int>(m_items.size()); }
    const ListItem& Item(int i) const { return m_items[static_cast<std::size_t>(i)]; }
    // Inserted items leave nothing selected; -1 past the end appends.
    int InsertItem(int index, const std::string& text, std::intptr_t data);
    int AddItem(const std::string& text, std::intptr_t data) { return InsertItem(-1, text, data); }
    // The count left, or -1 for no such item.
    int DeleteItem(int index);
    // A single-selection list keeps one item at most.
    bool Select(int index);
    bool Deselect(int index); // -1: all
    int GetSelectedCount() const;
    std::vector<int> GetSelectedItems() const;
    // Moves one place; the first item up or the last down does nothing and
    // gives -1, so no item is ever lost. The new index otherwise.
    int MoveUp(int index, bool reselect) { return Move(index, -1, reselect); }
    int MoveDown(int index, bool reselect) { return Move(index, +1, reselect); }

    void SetDefaultAction(CListAction* action) { m_default = action; }
    CListAction* GetDefaultAction() const { return m_default; }
    // Runs the action (null: the default one) on the selected items.
    void RunAction(CListAction* action);

    bool ButtonEnabled(const ButtonRule& rule) const;

private:
    int Move(int index, int delta, bool reselect);
    std::vector<ListItem> m_items;
    bool m_multiple;
    CListAction* m_default = nullptr;
};

// The dual list's move: each selected item goes to the other list with its
// data and leaves this one.
class CListMoveAction : public CListAction {
public:
    explicit CListMoveAction(ActionListModel& target) : m_target(target) {}
    void HandleItem(int, const std::string& text, std::intptr_t data, std::uint32_t& flags) override
    {
        m_target.AddItem(text, data);
        flags = 1;
    }

private:
    ActionListModel& m_target;
};

} // namespace widgets
