/*
 * Keeps a tree of items in a map from handle to node, with the order of children held in each
 * node's list and that of the top items in m_roots. Edits update these containers and report
 * through the changed callback, which a window can mirror. User actions choose what to do by the
 * item's image index, then send a code through notify or return a menu id. A notice carries no
 * item, so the handlers select the item first and the parent can read the selection. Both
 * callbacks run inside the calling method, so a listener may see or change the tree halfway
 * through an action.
 */
#include "widgets/models/EditTreeModel.h"

#include <algorithm>
#include <cctype>

namespace widgets {

namespace {

// Children returns a reference, so an unknown item needs an empty list that outlives the call.
const std::vector<TreeItem> kNoChildren;

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    // The size test comes first because this form of std::equal reads as many characters from b as
    // a has. The unsigned char parameters keep bytes above 127 valid for tolower.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string TrimmedText(const std::string& text)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(text.begin(), text.end(), blank);
    // base() turns the reverse position into one past the last non-blank. For an all-blank text b
    // is the end and e the beginning, so the test below gives an empty string.
    auto e = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return b < e ? std::string(b, e) : std::string();
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The notice of Enter, Space or a double click on an item by its image.
int ChooseNotice(int image)
{
    // 0 means that the image has no notice; callers test for it before sending.
    switch (image) {
    case kTiDevice: return kTnSelectDevice;
    case kTiDeviceFile: return kTnBrowseDeviceFile;
    case kTiFlash: return kTnSelectFlash;
    case kTiFlashFile: return kTnBrowseFlashFile;
    default: return 0;
    }
}

} // namespace

const EditTreeModel::Node* EditTreeModel::Find(TreeItem item) const
{
    const auto it = m_items.find(item);
    return it == m_items.end() ? nullptr : &it->second;
}

EditTreeModel::Node* EditTreeModel::Find(TreeItem item)
{
    const auto it = m_items.find(item);
    return it == m_items.end() ? nullptr : &it->second;
}

std::vector<TreeItem>& EditTreeModel::Siblings(TreeItem parent)
{
    Node* node = Find(parent);
    // kTreeRoot is never a key of the map, so it ends up here, and so would an unknown parent.
    // Callers make sure that the parent exists or is kTreeRoot.
    return node ? node->children : m_roots;
}

void EditTreeModel::Notify(int code)
{
    if (notify)
        notify(code);
}

void EditTreeModel::Change(EditTreeChange::Kind kind, TreeItem item)
{
    if (changed)
        changed(EditTreeChange{kind, item});
}

TreeItem EditTreeModel::InsertItemWithImage(const std::string& text, TreeItem parent, TreeItem after, int image)
{
    // Without this test an unknown parent, 0 included, would put the item among the top items
    // through Siblings.
    if (parent != kTreeRoot && !Find(parent))
        return 0;
    // Handles count up and are not reused, even after DeleteAllItems, so an old handle finds
    // nothing instead of a different item.
    const TreeItem item = m_next++;
    Node node;
    node.text = text;
    node.image = image < 0 ? kTiNone : image;
    node.parent = parent;
    if (image == kTiUnchecked)
        node.state = kTiChecked; // the state value 11: unchecked
    std::vector<TreeItem>& siblings = Siblings(parent);
    auto at = siblings.end();
    if (after == kTreeFirst)
        at = siblings.begin();
    else if (after != kTreeLast) {
        // An after that is not a child of this parent leaves the position at the end, so the item
        // is appended.
        const auto it = std::find(siblings.begin(), siblings.end(), after);
        if (it != siblings.end())
            at = it + 1;
    }
    siblings.insert(at, item);
    // The siblings reference and the new entry do not disturb each other, since std::map keeps its
    // nodes in place when it grows. Both containers hold the item before the notice goes out, so a
    // listener can look it up.
    m_items.emplace(item, std::move(node));
    Change(EditTreeChange::Inserted, item);
    return item;
}

TreeItem EditTreeModel::InsertChildOfSelected(const std::string& text, int image)
{
    if (!m_selected)
        return 0;
    const TreeItem item = InsertItemWithImage(text, m_selected, kTreeLast, image);
    // The tree has no label editing: the new item is shown and selected.
    ExpandItem(m_selected, Expand);
    SelectItem(item);
    return item;
}

// Drops the item and its descendants from the map without any notice. It does not touch the
// parent's child list, so the caller must unlink the item first.
void EditTreeModel::Erase(TreeItem item)
{
    Node* node = Find(item);
    if (!node)
        return;
    const std::vector<TreeItem> children = node->children;
    for (TreeItem child : children)
        Erase(child);
    m_items.erase(item);
}

bool EditTreeModel::DeleteItem(TreeItem item)
{
    Node* node = Find(item);
    if (!node)
        return false;
    const TreeItem parent = node->parent;
    bool selectionInside = false;
    // Walks from the selection up to its top item to see whether the deleted item lies on that
    // path. This has to happen before Erase, because the walk needs the nodes' parent links.
    for (TreeItem s = m_selected; s > 0; s = GetParentItem(s))
        selectionInside = selectionInside || s == item;
    std::vector<TreeItem>& siblings = Siblings(parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    // Sent once for the whole subtree, so a mirror must drop the descendants itself. The item is
    // already out of its parent's list, but its node can still be read until Erase.
    Change(EditTreeChange::Removed, item);
    Erase(item);
    if (selectionInside) {
        // kTreeRoot is not an item and cannot be selected, so deleting a selected top item leaves
        // no selection.
        m_selected = parent == kTreeRoot ? 0 : parent;
        Change(EditTreeChange::Selected, m_selected);
    }
    return true;
}

// A single Reset stands for all removals and for the lost selection; no Removed or Selected
// follows.
void EditTreeModel::DeleteAllItems()
{
    m_items.clear();
    m_roots.clear();
    m_selected = 0;
    Change(EditTreeChange::Reset, 0);
}

std::string EditTreeModel::GetItemText(TreeItem item) const
{
    const Node* node = Find(item);
    return node ? node->text : std::string();
}

void EditTreeModel::SetItemText(TreeItem item, const std::string& text)
{
    if (Node* node = Find(item)) {
        node->text = text;
        Change(EditTreeChange::Text, item);
    }
}

int EditTreeModel::GetItemImage(TreeItem item) const
{
    const Node* node = Find(item);
    // -1 equals no image index, so callers can compare the result without testing first whether
    // the item exists.
    return node ? node->image : -1;
}

void EditTreeModel::SetItemImage(TreeItem item, int image)
{
    if (Node* node = Find(item)) {
        node->image = image < 0 ? kTiNone : image;
        Change(EditTreeChange::Image, item);
    }
}

void EditTreeModel::SetCheck(TreeItem item, bool checked)
{
    // The state numbers run opposite to the image names: checked stores 10, which is kTiUnchecked
    // as an image. No change is reported; the visible tick is the image, set separately.
    if (Node* node = Find(item))
        node->state = checked ? kTiUnchecked : kTiChecked;
}

bool EditTreeModel::GetCheck(TreeItem item) const
{
    const Node* node = Find(item);
    // Even means checked: 10, and also the initial 0 of an item inserted without the kTiUnchecked
    // image. 11 is odd and so unchecked.
    return node && node->state % 2 == 0;
}

int EditTreeModel::GetStateValue(TreeItem item) const
{
    const Node* node = Find(item);
    return node ? node->state : 0;
}

// 0 clears the selection and an unknown item is ignored. Selecting the current item again still
// reports Selected.
void EditTreeModel::SelectItem(TreeItem item)
{
    if (item && !Find(item))
        return;
    m_selected = item;
    Change(EditTreeChange::Selected, item);
}

// Ancestors are opened from the nearest upwards, and only those that were closed are reported; the
// item's own expansion stays as it is. The result is 1 even for an unknown item, which changes
// nothing.
int EditTreeModel::SelectAndFocus(TreeItem item)
{
    // Showing an item opens its ancestors.
    for (TreeItem p = GetParentItem(item); p > 0; p = GetParentItem(p))
        if (Node* node = Find(p); node && !node->expanded) {
            node->expanded = true;
            Change(EditTreeChange::Expanded, p);
        }
    SelectItem(item);
    return 1;
}

void EditTreeModel::ExpandItem(TreeItem item, int code)
{
    Node* node = Find(item);
    if (!node)
        return;
    // Any code other than Toggle and Expand closes. When the item is already in the wanted state
    // nothing is reported, so repeated calls cause no extra notices.
    const bool open = code == Toggle ? !node->expanded : code == Expand;
    if (open == node->expanded)
        return;
    node->expanded = open;
    Change(EditTreeChange::Expanded, item);
}

bool EditTreeModel::IsExpanded(TreeItem item) const
{
    const Node* node = Find(item);
    return node && node->expanded;
}

TreeItem EditTreeModel::GetParentItem(TreeItem item) const
{
    const Node* node = Find(item);
    // Top items and unknown items both give 0, which ends the upward walks in this class.
    return node && node->parent != kTreeRoot ? node->parent : 0;
}

// The reference points into the tree and may dangle once items are inserted or deleted. Take a
// copy before calling anything that can change the tree, as ForEachItem does.
const std::vector<TreeItem>& EditTreeModel::Children(TreeItem item) const
{
    if (item == kTreeRoot)
        return m_roots;
    const Node* node = Find(item);
    return node ? node->children : kNoChildren;
}

TreeItem EditTreeModel::GetChildItem(TreeItem item) const
{
    const std::vector<TreeItem>& children = Children(item);
    return children.empty() ? 0 : children.front();
}

TreeItem EditTreeModel::GetNextSiblingItem(TreeItem item) const
{
    const Node* node = Find(item);
    if (!node)
        return 0;
    // A top item's parent is kTreeRoot, for which Children gives m_roots, so top items need no
    // case of their own.
    const std::vector<TreeItem>& siblings = Children(node->parent);
    const auto it = std::find(siblings.begin(), siblings.end(), item);
    return it != siblings.end() && it + 1 != siblings.end() ? *(it + 1) : 0;
}

TreeItem EditTreeModel::GetPrevSiblingItem(TreeItem item) const
{
    const Node* node = Find(item);
    if (!node)
        return 0;
    const std::vector<TreeItem>& siblings = Children(node->parent);
    const auto it = std::find(siblings.begin(), siblings.end(), item);
    return it != siblings.end() && it != siblings.begin() ? *(it - 1) : 0;
}

// Counts the item itself as 1 even when it is unknown, which is why CountItems checks first.
int EditTreeModel::Subtree(TreeItem item) const
{
    int n = 1;
    for (TreeItem child : Children(item))
        n += Subtree(child);
    return n;
}

int EditTreeModel::CountItems(TreeItem item, int mode) const
{
    if (!Find(item))
        return 0;
    // Modes other than 1 count as mode 2. With top items A (two children), B (none) and C (one
    // child), mode 2 on A gives 3, and mode 1 on B gives 1 + 2 = 3.
    if (mode != 1)
        return Subtree(item);
    int n = 0;
    for (TreeItem s = item; s; s = GetNextSiblingItem(s))
        n += Subtree(s);
    return n;
}

TreeItem EditTreeModel::FindItemByText(const std::string& text) const
{
    // An empty text would otherwise match the first item without a label.
    if (text.empty())
        return 0;
    for (TreeItem item = GetRootItem(); item; item = GetNextTreeItem(item))
        if (SameIgnoringCase(GetItemText(item), text))
            return item;
    return 0;
}

TreeItem EditTreeModel::GetNextTreeItem(TreeItem item) const
{
    if (const TreeItem child = GetChildItem(item))
        return child;
    return GetNextItemSkipChildren(item);
}

TreeItem EditTreeModel::GetNextItemSkipChildren(TreeItem item) const
{
    // Climbs until some level has a next sibling. If A holds A1 and is followed by B, then from A1
    // there is no sibling, the walk moves up to A and returns B.
    for (TreeItem at = item; at > 0; at = GetParentItem(at))
        if (const TreeItem next = GetNextSiblingItem(at))
            return next;
    return 0;
}

void EditTreeModel::ForEachItem(const std::function<void(EditTreeModel&, TreeItem, void*)>& fn, TreeItem start,
                                void* user)
{
    // A copy of each level: the function may change the tree.
    const std::vector<TreeItem> children = Children(start);
    for (TreeItem child : children) {
        // An earlier call of fn may have deleted this child.
        if (!Find(child))
            continue;
        fn(*this, child, user);
        // The child's own list is read after fn has run, so children that fn adds below it are
        // visited, and a child that fn deleted has none. Items added at the current level are not
        // in the copy and are skipped.
        ForEachItem(fn, child, user);
    }
}

void EditTreeModel::ToggleCheck(TreeItem item)
{
    const int image = GetItemImage(item);
    if (image != kTiUnchecked && image != kTiChecked)
        return;
    const bool check = image == kTiUnchecked;
    // Image and state move together: an item with image 10 gets image 11 and state 10. Only the
    // image change is reported.
    SetItemImage(item, check ? kTiChecked : kTiUnchecked);
    SetCheck(item, check);
}

void EditTreeModel::OnLButtonDown(TreeItem hit)
{
    if (!Find(hit))
        return;
    SelectItem(hit);
    ToggleCheck(hit);
}

bool EditTreeModel::OnLButtonDblClk(TreeItem hit)
{
    // Without an item there is nothing for the window to expand, so this counts as handled.
    if (!Find(hit))
        return true;
    SelectItem(hit);
    if (const int code = ChooseNotice(GetItemImage(hit))) {
        Notify(code);
        return true;
    }
    // Images without a choose notice leave the double click to the window, which may then expand
    // the item.
    return false;
}

int EditTreeModel::OnRButtonDown(TreeItem hit)
{
    if (!Find(hit))
        return kTmNone;
    switch (GetItemImage(hit)) {
    case kTiFlashGroup:
        SelectItem(hit);
        // The group is selected even when it is full; with 7 children the menu still appears, with
        // 8 it does not.
        return GetChildCount(hit) < kMaxFlashDevices ? kTmFlashGroup : kTmNone;
    case kTiRoot: SelectItem(hit); return kTmRoot;
    case kTiFlash: SelectItem(hit); Notify(kTnFlashRightClick); return kTmNone;
    case kTiDeviceOperation: SelectItem(hit); Notify(kTnDeviceOperation); return kTmNone;
    case kTiFlashOperation: SelectItem(hit); Notify(kTnFlashOperation); return kTmNone;
    case kTiStart: SelectItem(hit); Notify(kTnStartAddress); return kTmNone;
    case kTiEnd: SelectItem(hit); Notify(kTnEndAddress); return kTmNone;
    case kTiDeviceFile: SelectItem(hit); Notify(kTnDefaultDeviceFile); return kTmNone;
    // Images not listed above leave the selection where it was.
    default: return kTmNone;
    }
}

EditTreeModel::KeyResult EditTreeModel::OnKeyDown(Key key)
{
    KeyResult result;
    // Kept as a copy because the callbacks below may move the selection. If one deletes the item,
    // its image reads -1 and no choose notice follows.
    const TreeItem selected = m_selected;
    switch (key) {
    case Key::Enter:
    case Key::Space:
        result.consumed = true;
        if (!Find(selected))
            break;
        // The two steps exclude each other: the check images have no choose notice, so one key
        // press either toggles or notifies.
        ToggleCheck(selected);
        if (const int code = ChooseNotice(GetItemImage(selected)))
            Notify(code);
        break;
    case Key::Insert:
        result.consumed = true;
        if (Find(selected) && GetItemImage(selected) == kTiFlashGroup) {
            SelectItem(selected);
            if (GetChildCount(selected) < kMaxFlashDevices)
                result.menu = kTmFlashGroup;
        }
        break;
    case Key::Escape: result.consumed = true; break;
    case Key::Delete:
        result.consumed = true;
        // The key is consumed even when the deletion is refused.
        DeleteSelectedFlashDevice();
        break;
    case Key::Other: break;
    }
    return result;
}

bool EditTreeModel::DeleteSelectedFlashDevice()
{
    const TreeItem selected = m_selected;
    if (!Find(selected) || GetItemImage(selected) != kTiFlash)
        return false;
    const Node* node = Find(selected);
    // The count includes the item itself and siblings of any image: with two children one can go,
    // the last one stays.
    if (static_cast<int>(Children(node->parent).size()) <= 1)
        return false;
    return DeleteItem(selected);
}

void EditTreeModel::OnCommand(int command)
{
    switch (command) {
    // The model adds no item here; that is left to whoever receives the notice.
    case kTcAddFlash: Notify(kTnAddFlash); break;
    case kTcExpandAll:
    case kTcCollapseAll: {
        const int code = command == kTcExpandAll ? Expand : Collapse;
        // Visits closed branches too, since the walk does not depend on expansion. Only items
        // whose state really changes are reported.
        ForEachItem([code](EditTreeModel& tree, TreeItem item, void*) { tree.ExpandItem(item, code); }, kTreeRoot,
                    nullptr);
        break;
    }
    default: break;
    }
}

std::vector<EditTreeModel::MenuEntry> EditTreeModel::MenuEntries(int menu)
{
    switch (menu) {
    case kTmFlashGroup:
        return {{kTcAddFlash, "Add &Flash Device"}, {0, ""}, {kTcExpandAll, "&Expand All Trees"},
                {kTcCollapseAll, "&Collapse All Trees"}};
    case kTmRoot: return {{kTcExpandAll, "&Expand All Trees"}, {kTcCollapseAll, "&Collapse All Trees"}};
    default: return {};
    }
}

bool EditTreeModel::Hits(HitPart part, int x, int labelLeft, int labelRight, Button button)
{
    switch (part) {
    case HitPart::Icon:
    case HitPart::StateIcon:
    case HitPart::Label:
    case HitPart::RightOfItem: break;
    case HitPart::RightOfClient:
        // The space past the client's right edge counts for other buttons, provided x also passes
        // the range test below.
        if (button == Button::Left)
            return false;
        break;
    default: return false;
    }
    // Only the left button gets 100 pixels before the label. For a label from 50 to 120 it hits x
    // from -50 to 1119; a right or double click hits from 50 to 1119.
    const int left = labelLeft - (button == Button::Left ? 100 : 0);
    return x >= left && x < labelRight + 1000;
}

// The tests run in order and the first that fits decides, so moving one changes the tips. A text
// with both "New" and "Data File", for example, is judged by the "New" rule alone. The text
// matches are case-sensitive.
EditTreeModel::Tip EditTreeModel::TipFor(TreeItem item, HitPart part) const
{
    Tip tip;
    if (!Find(item) || (part != HitPart::Label && part != HitPart::Icon && part != HitPart::StateIcon))
        return tip;
    const std::string text = TrimmedText(GetItemText(item));
    const int image = GetItemImage(item);
    const auto show = [&tip](const char* what) {
        tip.kind = Tip::Show;
        tip.text = what;
        return tip;
    };
    // From here on, a plain return leaves the present tip as it is; the returns above hide it.
    tip.kind = Tip::Keep;
    if (text.empty())
        return tip;
    if (Contains(text, "New"))
        return image == kTiDevice || image == kTiFlash ? show("Double Click to Select Device") : tip;
    if (image == kTiFlashGroup)
        return GetChildCount(item) < kMaxFlashDevices ? show("Right Click to Add Device") : tip;
    if (Contains(text, "Data File"))
        return image == kTiDeviceFile || image == kTiFlashFile ? show("Double Click to Select File") : tip;
    // Past this test only the two operation images remain, with a text that lacks "Operation:".
    if (Contains(text, "Operation:") || (image != kTiDeviceOperation && image != kTiFlashOperation)) {
        tip.kind = Tip::Hide;
        return tip;
    }
    return show("Right Click to Change Operation");
}

std::int32_t EditTreeModel::TextColour(int image)
{
    switch (image) {
    case kTiRoot: return 0xA52A00;
    case kTiDeviceGroup:
    case kTiFlashGroup:
    case kTiOptions: return 0x8B0000;
    case kTiDevice: return 0x005500;
    case kTiFlash: return 0x00008B;
    // The colours above are not negative, so -1 cannot be mistaken for one.
    default: return -1;
    }
}

} // namespace widgets
