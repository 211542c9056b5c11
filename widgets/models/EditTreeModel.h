#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace widgets {

// The roles of the edit tree's items by their image index; the tree acts
// on the index alone and knows nothing of devices or files.
enum EditTreeImage : int {
    kTiRoot = 0,
    kTiDeviceGroup = 1,
    kTiDevice = 2,
    kTiDeviceFile = 3,
    kTiDeviceOperation = 4,
    kTiFlashGroup = 5,
    kTiFlash = 6,
    kTiFlashFile = 7,
    kTiFlashOperation = 8,
    kTiOptions = 9,
    kTiUnchecked = 10,
    kTiChecked = 11,
    kTiStart = 12,
    kTiEnd = 13,
    kTiDescriptions = 14,
    kTiDeviceOptions = 15,
    kTiNone = 99, // no picture: an information line
};

// What the tree tells its parent.
enum EditTreeNotice : int {
    kTnSelectDevice = 1034,
    kTnBrowseDeviceFile = 1035,
    kTnSelectFlash = 1036,
    kTnBrowseFlashFile = 1037,
    kTnDeviceOperation = 1038,
    kTnFlashOperation = 1039,
    kTnStartAddress = 1040,
    kTnEndAddress = 1041,
    kTnDefaultDeviceFile = 1042,
    kTnFlashRightClick = 1043,
    kTnAddFlash = -5, // the common right-click code
};

// The tree's menus and their commands.
enum EditTreeMenu : int { kTmNone = 0, kTmFlashGroup = 1134, kTmRoot = 1135 };
enum EditTreeCommand : int { kTcAddFlash = 950, kTcExpandAll = 951, kTcCollapseAll = 952 };

// A group holds at most this many flash devices.
inline constexpr int kMaxFlashDevices = 8;

// An item handle; 0 is none. kTreeRoot stands for the tree itself (the
// parent of the top items), kTreeLast for "append".
using TreeItem = int;
inline constexpr TreeItem kTreeRoot = -1;
inline constexpr TreeItem kTreeLast = -2;
inline constexpr TreeItem kTreeFirst = -3;

// One change for the tree's window.
struct EditTreeChange {
    enum Kind { Inserted, Removed, Text, Image, Selected, Expanded, Reset };
    Kind kind;
    TreeItem item;
};

// The device tree of the multiple flash programmer apart from its window:
// the items (text, image, check state, expansion, selection), the walks
// over them, and what a click, a right click, a double click, a key or a
// hover does by the item's image. The window maps mouse positions to an
// item by the hit rule, shows the menus asked for and mirrors the changes.
class EditTreeModel {
public:
    // The parent's notification; its answer is not looked at.
    std::function<void(int code)> notify;
    // Every change, for the window.
    std::function<void(const EditTreeChange&)> changed;

    // The longest label an edit takes (the tree's labels are not edited by
    // the user; the limit is kept for the parent that sets it).
    void SetLabelEditLimit(int limit) { m_nLabelEditLimit = limit; }
    int GetLabelEditLimit() const { return m_nLabelEditLimit; }

    // image below 0 gives kTiNone; kTiUnchecked also sets the unchecked
    // state. after: an item among parent's children, kTreeFirst or kTreeLast.
    TreeItem InsertItemWithImage(const std::string& text, TreeItem parent, TreeItem after, int image);
    // Appended to the selected item, shown and selected; 0 without a selection.
    TreeItem InsertChildOfSelected(const std::string& text, int image);
    // With its subtree; the selection moves to the parent when it was inside.
    bool DeleteItem(TreeItem item);
    void DeleteAllItems();

    bool Exists(TreeItem item) const { return m_items.count(item) != 0; }
    std::string GetItemText(TreeItem item) const;
    void SetItemText(TreeItem item, const std::string& text);
    int GetItemImage(TreeItem item) const;
    void SetItemImage(TreeItem item, int image);
    // The logical check state: the state value 10 checked, 11 unchecked,
    // kept apart from the image (the caller sets that).
    void SetCheck(TreeItem item, bool checked);
    bool GetCheck(TreeItem item) const;
    int GetStateValue(TreeItem item) const;

    TreeItem GetSelectedItem() const { return m_selected; }
    void SelectItem(TreeItem item);
    // Shows and selects item and gives the tree the focus; 1.
    int SelectAndFocus(TreeItem item);
    enum ExpandCode { Expand = 2, Collapse = 1, Toggle = 3 };
    void ExpandItem(TreeItem item, int code);
    bool IsExpanded(TreeItem item) const;

    // The first top item; 0 for an empty tree.
    TreeItem GetRootItem() const { return m_roots.empty() ? 0 : m_roots.front(); }
    TreeItem GetParentItem(TreeItem item) const;
    TreeItem GetChildItem(TreeItem item) const;
    TreeItem GetNextSiblingItem(TreeItem item) const;
    TreeItem GetPrevSiblingItem(TreeItem item) const;
    const std::vector<TreeItem>& Children(TreeItem item) const;
    int GetChildCount(TreeItem item) const { return static_cast<int>(Children(item).size()); }
    int GetCount() const { return static_cast<int>(m_items.size()); }

    // Mode 2: the items of item's subtree, item included; mode 1: that for
    // item and each sibling after it, added up.
    int CountItems(TreeItem item, int mode) const;
    // The first item in pre-order whose text equals text, case ignored;
    // 0 for an empty text or tree.
    TreeItem FindItemByText(const std::string& text) const;
    // Pre-order: the first child, else the next sibling of the item or of
    // its nearest ancestor that has one; 0 after the last.
    TreeItem GetNextTreeItem(TreeItem item) const;
    TreeItem GetNextItemSkipChildren(TreeItem item) const;
    // Every item below start (kTreeRoot: the whole tree) in pre-order.
    void ForEachItem(const std::function<void(EditTreeModel&, TreeItem, void*)>& fn, TreeItem start, void* user);

    // The user's actions, on the item the hit rule found (0: none).
    void OnLButtonDown(TreeItem hit);
    // True when the tree handled it (the window then does not expand).
    bool OnLButtonDblClk(TreeItem hit);
    // The menu to show at the mouse; the notices are sent.
    int OnRButtonDown(TreeItem hit);
    enum class Key { Enter, Space, Insert, Escape, Delete, Other };
    struct KeyResult {
        bool consumed = false;
        int menu = kTmNone; // shown at the selected item's label
    };
    KeyResult OnKeyDown(Key key);
    // The selected flash device with its subtree, when it has a sibling.
    bool DeleteSelectedFlashDevice();
    // A command of the tree's menus.
    void OnCommand(int command);

    // The menus: their entries (0 a separator) and texts.
    struct MenuEntry {
        int command;
        const char* text;
    };
    static std::vector<MenuEntry> MenuEntries(int menu);

    // Where the hit test found the position on an item's row.
    enum class HitPart { Nowhere, Indent, Icon, StateIcon, Label, RightOfItem, RightOfClient };
    enum class Button { Left, Right, Double };
    // Whether a position with x on a row hits the item, whose label spans
    // labelLeft to labelRight.
    static bool Hits(HitPart part, int x, int labelLeft, int labelRight, Button button);

    // The hover tip over an item: hide it, leave it as it is, or show text
    // (200 pixels right of the label, at its top).
    struct Tip {
        enum Kind { Hide, Keep, Show };
        Kind kind = Hide;
        std::string text;
    };
    Tip TipFor(TreeItem item, HitPart part) const;
    static constexpr int kTipOffset = 200;

    // The text colour of an unselected item by its image (0x00RRGGBB);
    // nullopt-like -1 keeps the tree's own.
    static std::int32_t TextColour(int image);
    static constexpr std::int32_t kSelectedFill = 0x000080; // navy
    static constexpr int kRowHeight = 20;

private:
    struct Node {
        std::string text;
        int image = kTiNone;
        int state = 0;
        bool expanded = false;
        TreeItem parent = kTreeRoot;
        std::vector<TreeItem> children;
    };
    std::vector<TreeItem>& Siblings(TreeItem parent);
    const Node* Find(TreeItem item) const;
    Node* Find(TreeItem item);
    void Notify(int code);
    void Change(EditTreeChange::Kind kind, TreeItem item);
    void ToggleCheck(TreeItem item);
    void Erase(TreeItem item);
    int Subtree(TreeItem item) const;

    std::map<TreeItem, Node> m_items;
    std::vector<TreeItem> m_roots;
    TreeItem m_selected = 0;
    TreeItem m_next = 1;
    int m_nLabelEditLimit = 0;
};

} // namespace widgets
