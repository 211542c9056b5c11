#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace widgets {

// The flat popup menu's items and rules, apart from its window. Item
// flags: 1 separator, 2 cannot be chosen (a caption), 4 bold, 8 grey.
class FlatPopupModel {
public:
    enum Flags : std::uint32_t { Separator = 1, Disabled = 2, Bold = 4, Grey = 8 };
    struct Item {
        int top = 0;    // laid out by Measure
        int height = 0;
        std::uint32_t flags = 0;
        std::string text;
        int command = 0;
        int image = -1;
        FlatPopupModel* subMenu = nullptr; // not owned
    };

    void Clear() { m_items.clear(); }
    bool AppendItem(std::uint32_t flags, const std::string& text, int command, int image);
    // False (nothing appended) for the separator flag.
    bool AppendPopup(std::uint32_t flags, const std::string& text, FlatPopupModel* subMenu, int image);
    const std::vector<Item>& Items() const { return m_items; }
    std::vector<Item>& Items() { return m_items; }

    // The text into a buffer of bufferSize bytes (terminator included):
    // false when the item is missing or the text does not fit.
    bool GetItemText(int item, std::string& text, std::size_t bufferSize, bool byPosition) const;
    bool SetItemText(int item, const std::string& text, bool byPosition);
    bool SetItemFlags(int item, std::uint32_t flags, bool byPosition);
    bool SetItemImage(int item, int image, bool byPosition);

    // Lays the items out (3 pixels top, 17 an item, 5 a separator) with the
    // text widths given; the window's width and height.
    template <class Width>
    void Measure(Width textWidth, int& width, int& height)
    {
        int y = 3;
        int widest = 0;
        for (Item& item : m_items) {
            item.top = y;
            item.height = item.flags & Separator ? 5 : 17;
            if (!(item.flags & Separator))
                widest = std::max(widest, textWidth(item));
            y += item.height;
        }
        width = widest + 42;
        height = y + 2;
    }
    // The item under a client point; -1 for none or one that cannot be chosen.
    int HitTest(int x, int y, int clientWidth, int clientHeight) const;
    // The item a typed character chooses; -1 for none.
    int Mnemonic(char typed) const;
    // The origin that keeps a w x h menu inside the work area, never negative.
    static void FitInto(int& x, int& y, int w, int h, int workRight, int workBottom);

private:
    Item* Find(int item, bool byPosition);
    const Item* Find(int item, bool byPosition) const;
    std::vector<Item> m_items;
};

} // namespace widgets
