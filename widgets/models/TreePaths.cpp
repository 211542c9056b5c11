/*
 * Keeps a tree of named items and finds, adds and deletes them by path. Parents own their children
 * through unique_ptr and each child points back with a plain pointer, so an Item pointer stays
 * good while siblings are added and dies with its item or an ancestor. AddPath and FindPath cut a
 * path with Split and go down one level per component.
 */
#include "widgets/models/TreePaths.h"

#include <algorithm>
#include <tuple>

namespace widgets {

namespace {

// Head before the first separator, rest after it.
std::pair<std::string, std::string> Split(const std::string& path, char separator)
{
    // "a/b/c" gives "a" and "b/c". The rest is also empty for "a/", so a trailing separator names
    // the same item as "a".
    const std::size_t at = path.find(separator);
    if (at == std::string::npos)
        return {path, std::string()};
    return {path.substr(0, at), path.substr(at + 1)};
}

int CountItems(const std::vector<std::unique_ptr<TreePaths::Item>>& items)
{
    int n = 0;
    for (const auto& item : items)
        n += 1 + CountItems(item->children);
    return n;
}

} // namespace

TreePaths::Item* TreePaths::FindPath(const std::string& path, const Item* start) const
{
    std::string head, rest;
    std::tie(head, rest) = Split(path, m_separator);
    if (head.empty())
        return nullptr;
    const std::vector<std::unique_ptr<Item>>* level = &m_roots;
    std::size_t from = 0;
    if (start) {
        level = start->parent ? &start->parent->children : &m_roots;
        // A start that is not in this level leaves from at the end, so nothing matches and the
        // result is null.
        while (from < level->size() && (*level)[from].get() != start)
            ++from;
    }
    for (;;) {
        Item* found = nullptr;
        for (std::size_t i = from; i < level->size() && !found; ++i)
            if ((*level)[i]->text == head)
                found = (*level)[i].get();
        if (!found)
            return nullptr;
        if (rest.empty())
            return found;
        std::tie(head, rest) = Split(rest, m_separator);
        level = &found->children;
        // start limits only the first level; deeper ones are searched whole.
        from = 0;
    }
}

TreePaths::Item* TreePaths::AddPath(const std::string& path, int check)
{
    if (path.empty())
        return nullptr;
    Item* deepest = nullptr;
    std::string head, rest;
    std::tie(head, rest) = Split(path, m_separator);
    // Walk down what exists.
    for (;;) {
        auto* level = Siblings(deepest);
        auto it = std::find_if(level->begin(), level->end(), [&](const auto& item) { return item->text == head; });
        if (it == level->end() || head.empty())
            break;
        // For "a/b/c" with only "a" there, the walk ends with deepest at "a", head "b" and rest
        // "c", which the second loop takes over.
        deepest = it->get();
        if (rest.empty())
            return nullptr; // the whole path was there
        std::tie(head, rest) = Split(rest, m_separator);
    }
    // Make what is missing, every new item with the same check state.
    for (;;) {
        auto item = std::make_unique<Item>();
        item->text = head;
        item->check = check;
        item->parent = deepest;
        // Taken before the move, as item is empty afterwards.
        Item* made = item.get();
        Siblings(deepest)->push_back(std::move(item));
        deepest = made;
        if (rest.empty())
            return made;
        std::tie(head, rest) = Split(rest, m_separator);
    }
}

std::string TreePaths::GetItemPath(const Item* item) const
{
    if (!item)
        return {};
    std::string path = item->text;
    // Joined with the separator set now, which need not be the one the item was added with.
    for (const Item* p = item->parent; p; p = p->parent)
        path = p->text + m_separator + path;
    return path;
}

int TreePaths::GetCount() const { return CountItems(m_roots); }

bool TreePaths::DeleteItem(const Item* item)
{
    if (!item)
        return false;
    auto* level = item->parent ? &item->parent->children : &m_roots;
    auto it = std::find_if(level->begin(), level->end(), [&](const auto& p) { return p.get() == item; });
    if (it == level->end())
        return false;
    // Destroys the item with its descendants, so pointers to them end here.
    level->erase(it);
    return true;
}

void TreePaths::ToggleCheck(Item& item)
{
    if (item.check == 1)
        item.check = 2;
    else if (item.check == 0 || item.check == 2)
        item.check = 1;
}

// A 300 x 200 drop for a combo at 600..780 by 560..580 on an 800 x 600 screen: 780 > 600 puts top
// at 360, 900 > 800 puts left at 480. An exact fit is not moved.
DropRect TreeDropRect(int comboLeft, int comboTop, int comboRight, int comboBottom, int dropWidth, int dropHeight,
                      int screenWidth, int screenHeight)
{
    DropRect r{comboLeft, comboBottom, dropWidth, dropHeight};
    if (comboBottom + dropHeight > screenHeight)
        r.top = comboTop - dropHeight;
    if (comboLeft + dropWidth > screenWidth)
        r.left = comboRight - dropWidth;
    return r;
}

} // namespace widgets
