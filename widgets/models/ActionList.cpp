/*
 * Holds list items with a selection mark each, and carries out on them what an action decides.
 * RunAction works in two phases: it asks the action about every selected item, then applies the
 * answers through DeleteItem, Deselect and Move. Indexes are positions in m_items, so each
 * insertion, deletion or move changes which item an index names, and the order of the passes
 * follows from that. ButtonEnabled reduces the same selection to the few facts that a ButtonRule
 * tests.
 */
#include "widgets/models/ActionList.h"

namespace widgets {

bool ButtonRule::Enabled(int items, int selected, bool firstSelected, bool lastSelected) const
{
    if (items < minimumCount)
        return false;
    bool on = flags == 0 || ((flags & 1) && selected == 1) || ((flags & 2) && selected > 1);
    // Bits 4 and 8 only take away: a nonzero rule with neither 1 nor 2 is never on. With flags 5
    // (1|4), one selected item enables the button unless it is the first.
    if (on && (flags & 4) && firstSelected)
        on = false;
    if ((flags & 8) && lastSelected)
        on = false;
    return on;
}

int ActionListModel::InsertItem(int index, const std::string& text, std::intptr_t data)
{
    if (index < 0 || index > GetCount())
        index = GetCount();
    m_items.insert(m_items.begin() + index, ListItem{text, data, false});
    Deselect(-1);
    return index;
}

int ActionListModel::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount())
        return -1;
    m_items.erase(m_items.begin() + index);
    return GetCount();
}

bool ActionListModel::Select(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    // The range check comes first, so a bad index leaves a single-selection list's current choice
    // alone.
    if (!m_multiple) {
        for (ListItem& item : m_items)
            item.selected = false;
    }
    m_items[static_cast<std::size_t>(index)].selected = true;
    return true;
}

bool ActionListModel::Deselect(int index)
{
    if (index == -1) {
        for (ListItem& item : m_items)
            item.selected = false;
        return true;
    }
    if (index < 0 || index >= GetCount())
        return false;
    m_items[static_cast<std::size_t>(index)].selected = false;
    return true;
}

int ActionListModel::GetSelectedCount() const
{
    int n = 0;
    for (const ListItem& item : m_items)
        n += item.selected ? 1 : 0;
    return n;
}

std::vector<int> ActionListModel::GetSelectedItems() const
{
    std::vector<int> out;
    for (int i = 0; i < GetCount(); ++i) {
        if (m_items[static_cast<std::size_t>(i)].selected)
            out.push_back(i);
    }
    return out;
}

int ActionListModel::Move(int index, int delta, bool reselect)
{
    const int to = index + delta;
    if (index < 0 || index >= GetCount() || to < 0 || to >= GetCount())
        return -1;
    ListItem item = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    item.selected = false;
    // The erase left one place fewer, so `to` is at most the new size and the insertion stays in
    // range. Moving item 1 of 3 down gives to = 2, which is then the end.
    m_items.insert(m_items.begin() + to, item);
    if (reselect)
        Select(to);
    return to;
}

void ActionListModel::RunAction(CListAction* action)
{
    if (!action)
        action = m_default;
    if (!action)
        return;
    const std::vector<int> selected = GetSelectedItems();
    if (selected.empty())
        return;
    std::vector<std::uint32_t> flags(selected.size(), 0);
    // All answers are collected before anything changes. HandleItem must not alter this list,
    // because `item` refers into m_items and the indexes in `selected` were taken beforehand.
    // Flags left at 0 leave the item as it is.
    for (std::size_t k = 0; k < selected.size(); ++k) {
        const ListItem& item = m_items[static_cast<std::size_t>(selected[k])];
        action->HandleItem(selected[k], item.text, item.data, flags[k]);
    }
    // From the highest index, so every index still names its item.
    // A block that reaches an end stays where it is, in its order.
    bool upPending = false;
    int bottom = GetCount();
    for (std::size_t k = selected.size(); k-- > 0;) {
        const std::uint32_t f = flags[k];
        if (f == 1)
            DeleteItem(selected[k]);
        else if (f == 2)
            Deselect(selected[k]);
        else if (f & 4)
            upPending = true;
        else if (f & 8) {
            // With 5 items and 3 and 4 selected, 4 is stopped by bottom 5 and sets bottom to 4,
            // which then stops 3.
            if (selected[k] + 1 >= bottom)
                bottom = selected[k];
            else
                MoveDown(selected[k], !(f & 2));
        }
    }
    if (!upPending)
        return;
    int top = -1;
    // Upward moves run from the lowest index, so a block keeps its order: 2 goes to 1, then 3 to
    // 2.
    for (std::size_t k = 0; k < selected.size(); ++k) {
        if (flags[k] == 1 || flags[k] == 2 || !(flags[k] & 4))
            continue;
        if (selected[k] - 1 <= top)
            top = selected[k];
        else
            MoveUp(selected[k], !(flags[k] & 2));
    }
}

bool ActionListModel::ButtonEnabled(const ButtonRule& rule) const
{
    // The indexes come back ascending, so front and back are enough to test the list's ends.
    const std::vector<int> selected = GetSelectedItems();
    const bool first = !selected.empty() && selected.front() == 0;
    const bool last = !selected.empty() && selected.back() == GetCount() - 1;
    return rule.Enabled(GetCount(), static_cast<int>(selected.size()), first, last);
}

} // namespace widgets
