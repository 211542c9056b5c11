#pragma once

#include <memory>
#include <string>
#include <vector>

namespace widgets {

// The tree combo's items apart from the tree window: items addressed by
// paths of texts joined by a separator, each with a check state (0 no box,
// 1 checked, 2 empty box, 3 checked and fixed).
class TreePaths {
public:
    struct Item {
        std::string text;
        int check = 0;
        Item* parent = nullptr;
        std::vector<std::unique_ptr<Item>> children;
    };

    char GetSeparator() const { return m_separator; }
    void SetSeparator(char separator) { m_separator = separator; }

    // The item made for the last component; null for an empty path or one
    // that was there already (which keeps its check state).
    Item* AddPath(const std::string& path, int check);
    // Below start's level (start and its following siblings), or among the
    // root items for null.
    Item* FindPath(const std::string& path, const Item* start = nullptr) const;
    std::string GetItemPath(const Item* item) const;
    const std::vector<std::unique_ptr<Item>>& Roots() const { return m_roots; }
    int GetCount() const;
    bool DeleteItem(const Item* item);
    void Clear() { m_roots.clear(); }

    // A click on the box: 1 and 2 swap, no box gets a check, a fixed check
    // stays.
    static void ToggleCheck(Item& item);
    static bool IsItemCleared(const Item& item) { return item.check == 2; }
    // What a choice shows: the action (a root item) of the chosen item.
    static const Item* ChoiceOf(const Item* item) { return item && item->parent ? item->parent : item; }

private:
    std::vector<std::unique_ptr<Item>>* Siblings(Item* parent) { return parent ? &parent->children : &m_roots; }

    char m_separator = '/';
    std::vector<std::unique_ptr<Item>> m_roots;
};

// Where a dropped tree goes: below the combo, or above it when it would
// leave the screen at the bottom; right-aligned when it would leave it at
// the right.
struct DropRect {
    int left, top, width, height;
};
DropRect TreeDropRect(int comboLeft, int comboTop, int comboRight, int comboBottom, int dropWidth, int dropHeight,
                      int screenWidth, int screenHeight);

} // namespace widgets
