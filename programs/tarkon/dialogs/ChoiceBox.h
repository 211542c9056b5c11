#pragma once

#include <string>
#include <vector>

namespace dialogs {

// A choice list with an edit field as its dialog shows it: the entries, the
// selected one and the field's text. Selecting an entry shows its text;
// emptying the list empties the field.
struct ChoiceBox {
    std::vector<std::string> items;
    int selected = -1;
    std::string text;
    // Entries in case-blind order (a sorted list), else in the order added.
    bool sorted = false;

    void Reset();
    int Add(const std::string& item);
    // The first entry equal to text, letter case ignored; -1 when none.
    int Find(const std::string& item) const;
    // Selects entry i (-1: none) and shows its text.
    void Select(int i);
    std::string ItemText(int i) const;
    std::string SelectedText() const { return ItemText(selected); }
    bool HasSelection() const { return selected >= 0 && selected < static_cast<int>(items.size()); }
};

// Typing text into box's field: member takes it trimmed; true (the entry
// then selected) when an entry has that text, letter case ignored.
bool TypeInto(ChoiceBox& box, std::string& member, const std::string& text);

// Blanks (and controls) off both ends.
std::string Trimmed(const std::string& text);

} // namespace dialogs
