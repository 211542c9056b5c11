#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Menu flags as the suite's menu code gives them.
namespace widgets {
inline constexpr std::uint32_t kMfGrayed = 0x1;
inline constexpr std::uint32_t kMfChecked = 0x8;
inline constexpr std::uint32_t kMfPopup = 0x10;
inline constexpr std::uint32_t kMfOwnerDraw = 0x100;
inline constexpr std::uint32_t kMfByPosition = 0x400;
inline constexpr std::uint32_t kMfSeparator = 0x800;

// A command's painted picture: a shape and its colour (0xRRGGBB). Shapes:
// 'd' document, 'f' folder, 's' disk, 'p' printer, 'c' chip, 'u' arrow up,
// 'v' arrow down, 'g' gear, 'l' list, 'q' question (context help), 'i'
// information, 'x' cross, 'b' book, 'k' tick, 'm' envelope, 'w' framed
// picture, 'e' pencil, 'h' memory cells, 'y' play, 't' stairs, 'o' boards,
// 'z' database, 'r' redo arrow, 'n' and 'N' next and previous marked line,
// '=' two sheets compared; 0: none.
struct Glyph {
    char shape = 0;
    std::uint32_t rgb = 0;
};
// Whether a shape is one of those above; the painter paints nothing for
// another.
bool IsKnownGlyph(char shape);

// One row of a command table: the command id, its "&" text, its keys
// ("Ctrl+L", several separated by "; ", the first one shown; empty for
// none) and its picture.
struct MenuCommand {
    std::uint32_t id;
    const char* text;
    const char* accelerator;
    Glyph picture = {};
};

// A tool bar resource: its id and its commands in button order, 0 for a
// separator. A button's picture number counts the non-separators.
struct ToolbarResource {
    int id;
    std::vector<std::uint32_t> commands;
    // The picture number of a command on this tool bar; -1 when absent.
    int PictureOf(std::uint32_t command) const;
    // The command whose picture has that number; 0 when none.
    std::uint32_t CommandAt(int picture) const;
};
// The program's tool bars 8 (main), 9 (chain window edit bar) and 1002
// (pictures for menu items without a button).
const std::vector<ToolbarResource>& ProgramToolbars();
const ToolbarResource* FindToolbar(int id);
} // namespace widgets

class OvrelMenuModel;

// The record of one menu item: its 8-bit text (a tab before the
// accelerator text), its picture (source tool bar and picture number), its
// flags and command, and the sub menu of a popup item.
struct MenuItemData {
    std::string text;
    std::int32_t imageIndex = -1;
    std::int32_t imageSource = -1; // -1 no picture, else the tool bar id
    std::uint32_t flags = 0;
    std::uint32_t command = 0;
    std::unique_ptr<OvrelMenuModel> subMenu;

    bool IsSeparator() const { return (flags & widgets::kMfSeparator) && !(flags & widgets::kMfPopup); }
    bool IsPopup() const { return subMenu != nullptr; }
};

// The item tree of an owner-drawn menu, kept apart from the toolkit so that
// building, editing and searching it can be tested alone. An item and its
// record are one object here, so they never fall out of step.
class OvrelMenuModel {
public:
    OvrelMenuModel() = default;
    OvrelMenuModel(const OvrelMenuModel&) = delete;
    OvrelMenuModel& operator=(const OvrelMenuModel&) = delete;

    std::size_t GetMenuItemCount() const { return m_items.size(); }
    MenuItemData* Item(std::size_t position) { return position < m_items.size() ? m_items[position].get() : nullptr; }
    const MenuItemData* Item(std::size_t position) const
    {
        return position < m_items.size() ? m_items[position].get() : nullptr;
    }

    // Appends an item: command 0 is a separator; the picture comes from the
    // tool bar given (below 0: none) when the command is on it.
    bool AppendItem(const std::string& text, std::uint32_t flags, std::uint32_t command, int toolbarId = -1);
    // A new popup item with an empty sub menu, which this menu owns.
    OvrelMenuModel* AppendPopup(const std::string& text);
    // Inserts before the item at position (MF_BYPOSITION, -1 the end) or
    // before the command given as position, in the menu that holds it.
    bool InsertItem(int position, const std::string& text, std::uint32_t flags, std::uint32_t command,
                    int toolbarId = -1);
    // Every item of the command, wherever it stands: a non-empty text
    // replaces its text, the tool bar gives its picture (none clears it).
    bool ModifyItem(const std::string& text, std::uint32_t command, int toolbarId = -1);
    // The first item whose text is findText, depth first: a non-empty
    // newText replaces it, the tool bar's first picture is given.
    bool ModifyItemByText(const std::string& newText, const std::string& findText, int toolbarId = -1);
    // Removes the item at position (MF_BYPOSITION) or the command's item,
    // a popup with its whole sub tree. DeleteMenu is the same here: the
    // record goes with its item.
    bool RemoveMenu(std::uint32_t position, std::uint32_t flags);
    bool DeleteMenu(std::uint32_t position, std::uint32_t flags) { return RemoveMenu(position, flags); }
    // The non-popup item of this menu with that text removed, and with
    // separatorOption 1 or 2 the item before it, with 3 the two around it;
    // its index, or -1 (and nothing removed) when no item has the text.
    int RemoveMenuByText(const std::string& text, int separatorOption);
    int DeleteMenuByText(const std::string& text, int separatorOption)
    {
        return RemoveMenuByText(text, separatorOption);
    }

    bool GetItemText(std::uint32_t position, std::string& text, std::uint32_t flags) const;
    bool SetItemText(std::uint32_t position, const std::string& text, std::uint32_t flags);

    MenuItemData* FindItemData(std::uint32_t command);
    MenuItemData* FindItemDataByText(const std::string& text);
    int FindItemIndexByText(const std::string& text) const;
    // The menu that holds the command (this one or one below) and its
    // position there; null when none.
    OvrelMenuModel* FindItemPosition(std::uint32_t command, int& position);

    OvrelMenuModel* GetSubMenu(std::size_t position);
    // The sub menu of the first item with exactly that text; null when that
    // item is no popup or none has it.
    OvrelMenuModel* GetSubMenu(const std::string& text);

    // The position of the first item whose text holds "&" and the typed
    // character (case ignored); -1 for none.
    int FindKeyboardShortcut(char typed) const;

    // Pictures for every item of the tree whose command is on the tool bar.
    bool LoadToolbar(int toolbarId);
    bool LoadToolbars(const std::vector<int>& toolbarIds);

    // A menu built from a table: "&File" opens a popup, "-" a separator,
    // ids go in order; see BuildMenu.
    struct Entry {
        std::uint32_t id;     // 0: separator or popup
        std::string text;     // the "&" text; a popup's title
        std::string accelerator;
        std::vector<Entry> children; // a popup's items
    };
    void Build(const std::vector<Entry>& entries);

private:
    bool AttachPicture(MenuItemData& item, int toolbarId) const;
    std::vector<std::unique_ptr<MenuItemData>> m_items;
};

// The geometry of the two looks, in pixels, for item pictures w x h.
namespace widgets {
struct FlatMenuGeometry {
    int columnWidth; // w + pad
    int pad;         // 7 with 3-D pictures, else 4
    int dx, dy;      // picture offsets in its cell
    int textLeft;    // from the item's left edge
};
FlatMenuGeometry FlatGeometry(int w, int h, bool flat3d, int itemHeight);
struct ClassicMenuGeometry {
    int dy;
    int textLeft;
};
ClassicMenuGeometry ClassicGeometry(int w, int h, int itemHeight);
// The classic look's item width for a text extent, and height.
int ClassicItemWidth(int textExtent, int w);
// Each channel moved toward white by factor (0 < factor <= 1), else unchanged.
std::uint32_t MixWithWhite(std::uint32_t rgb, double factor);
} // namespace widgets
