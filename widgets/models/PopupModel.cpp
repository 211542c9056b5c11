/*
 * Holds a popup menu's items in display order and finds them by position, command, point or typed
 * character. The getters and setters share Find, while HitTest reads the positions that Measure
 * wrote, so Measure has to run again after items change.
 */
#include "widgets/models/PopupModel.h"

#include <algorithm>
#include <cctype>

namespace widgets {

bool FlatPopupModel::AppendItem(std::uint32_t flags, const std::string& text, int command, int image)
{
    Item item;
    item.flags = flags;
    item.text = text;
    item.command = command;
    item.image = image;
    m_items.push_back(item);
    return true;
}

bool FlatPopupModel::AppendPopup(std::uint32_t flags, const std::string& text, FlatPopupModel* subMenu, int image)
{
    // The command stays 0 for an entry that opens a sub-menu, so such entries are best addressed
    // by position.
    if (flags & Separator)
        return false;
    Item item;
    item.flags = flags;
    item.text = text;
    item.image = image;
    item.subMenu = subMenu;
    m_items.push_back(item);
    return true;
}

FlatPopupModel::Item* FlatPopupModel::Find(int item, bool byPosition)
{
    // Shares the const lookup; the cast is valid because this object is not const here. The
    // pointer lasts until m_items next changes.
    return const_cast<Item*>(static_cast<const FlatPopupModel*>(this)->Find(item, byPosition));
}

const FlatPopupModel::Item* FlatPopupModel::Find(int item, bool byPosition) const
{
    if (byPosition)
        return item >= 0 && static_cast<std::size_t>(item) < m_items.size() ? &m_items[static_cast<std::size_t>(item)]
                                                                            : nullptr;
    // The first item with the command wins, and sub-menus are not searched.
    for (const Item& i : m_items) {
        if (i.command == item)
            return &i;
    }
    return nullptr;
}

bool FlatPopupModel::GetItemText(int item, std::string& text, std::size_t bufferSize, bool byPosition) const
{
    const Item* i = Find(item, byPosition);
    // The extra byte is the terminator: "Open" needs a bufferSize of 5. On failure text keeps its
    // old content.
    if (!i || bufferSize < i->text.size() + 1)
        return false;
    text = i->text;
    return true;
}

bool FlatPopupModel::SetItemText(int item, const std::string& text, bool byPosition)
{
    Item* i = Find(item, byPosition);
    if (i)
        i->text = text;
    return i != nullptr;
}

bool FlatPopupModel::SetItemFlags(int item, std::uint32_t flags, bool byPosition)
{
    Item* i = Find(item, byPosition);
    // Replaces the whole set of flags, so a caller changing one bit must pass the others along.
    if (i)
        i->flags = flags;
    return i != nullptr;
}

bool FlatPopupModel::SetItemImage(int item, int image, bool byPosition)
{
    Item* i = Find(item, byPosition);
    if (i)
        i->image = image;
    return i != nullptr;
}

int FlatPopupModel::HitTest(int x, int y, int clientWidth, int clientHeight) const
{
    if (x <= 2 || y <= 2 || x > clientWidth || y > clientHeight)
        return -1;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        // Both edges are excluded: a first item at top 3, 17 high, is hit for y from 4 to 19. A
        // grey item is still returned here, whereas Mnemonic skips it.
        if (item.top < y && y < item.top + item.height)
            return item.flags & (Disabled | Separator) ? -1 : static_cast<int>(i);
    }
    return -1;
}

int FlatPopupModel::Mnemonic(char typed) const
{
    const int key = std::tolower(static_cast<unsigned char>(typed));
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (item.flags & (Separator | Disabled | Grey))
            continue;
        for (std::size_t at = item.text.find('&'); at != std::string::npos && at + 1 < item.text.size();
             at = item.text.find('&', at + 1)) {
            // The cast matters because tolower is undefined for negative char values.
            if (std::tolower(static_cast<unsigned char>(item.text[at + 1])) == key)
                return static_cast<int>(i);
        }
    }
    return -1;
}

void FlatPopupModel::FitInto(int& x, int& y, int w, int h, int workRight, int workBottom)
{
    // A menu 200 wide at x = 900 in a work area ending at 1000 moves to 800; one wider than the
    // area starts at 0.
    if (x + w > workRight)
        x = std::max(0, workRight - w);
    if (y + h > workBottom)
        y = std::max(0, workBottom - h);
}

} // namespace widgets
