#include "widgets/models/MenuModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace widgets {

bool IsKnownGlyph(char shape)
{
    static constexpr std::string_view kShapes = "dfspcuvglxqibkmwehytozrnN=";
    return shape != 0 && kShapes.find(shape) != std::string_view::npos;
}

int ToolbarResource::PictureOf(std::uint32_t command) const
{
    int picture = 0;
    for (const std::uint32_t c : commands) {
        if (c == 0)
            continue;
        if (c == command)
            return picture;
        ++picture;
    }
    return -1;
}

std::uint32_t ToolbarResource::CommandAt(int picture) const
{
    int n = 0;
    for (const std::uint32_t c : commands) {
        if (c == 0)
            continue;
        if (n++ == picture)
            return c;
    }
    return 0;
}

const std::vector<ToolbarResource>& ProgramToolbars()
{
    static const std::vector<ToolbarResource> bars = {
        {8, {57600, 57601, 57603, 0, 57607, 0, 56, 64, 0, 359, 0, 35, 0, 734, 36, 37, 640, 1340, 1252, 945, 0, 506, 0,
             49, 884, 0, 57669}},
        {9, {40, 41, 42, 0, 38, 39, 0, 57635, 57634, 57637, 0, 43, 44, 46}},
        // Menu items that have no button of their own.
        {1002, {360, 230, 57, 1240, 910, 643, 1251, 1028, 1293, 918, 960, 771, 909, 707, 1357, 57665}},
    };
    return bars;
}

const ToolbarResource* FindToolbar(int id)
{
    for (const ToolbarResource& bar : ProgramToolbars()) {
        if (bar.id == id)
            return &bar;
    }
    return nullptr;
}

FlatMenuGeometry FlatGeometry(int w, int h, bool flat3d, int itemHeight)
{
    FlatMenuGeometry g{};
    g.pad = flat3d ? 7 : 4;
    g.columnWidth = w + g.pad;
    g.dy = std::max(0, static_cast<int>(std::trunc((itemHeight - h) / 2.0 + 0.5)));
    g.dx = std::max(0, static_cast<int>(std::trunc((g.columnWidth - w) / 2.0 + 0.5)));
    g.textLeft = g.columnWidth + 8;
    return g;
}

ClassicMenuGeometry ClassicGeometry(int w, int h, int itemHeight)
{
    return {std::max(0, (itemHeight - 4 - h) / 2), w + 9};
}

int ClassicItemWidth(int textExtent, int w)
{
    return textExtent + w + 19;
}

std::uint32_t MixWithWhite(std::uint32_t rgb, double factor)
{
    if (!(factor > 0 && factor <= 1))
        return rgb;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double c = (rgb >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(c + (255 - c) * factor) << shift;
    }
    return out;
}

} // namespace widgets

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::uint32_t Normalised(std::uint32_t flags, std::uint32_t command)
{
    if (command == 0 && !(flags & widgets::kMfPopup))
        return widgets::kMfSeparator | widgets::kMfOwnerDraw | (flags & widgets::kMfByPosition);
    return flags | widgets::kMfOwnerDraw;
}

} // namespace

bool OvrelMenuModel::AttachPicture(MenuItemData& item, int toolbarId) const
{
    item.imageIndex = -1;
    item.imageSource = -1;
    if (toolbarId < 0)
        return true;
    const widgets::ToolbarResource* bar = widgets::FindToolbar(toolbarId);
    if (!bar)
        return false;
    const int picture = bar->PictureOf(item.command);
    if (picture < 0)
        return false;
    item.imageIndex = picture;
    item.imageSource = toolbarId;
    return true;
}

bool OvrelMenuModel::AppendItem(const std::string& text, std::uint32_t flags, std::uint32_t command, int toolbarId)
{
    auto item = std::make_unique<MenuItemData>();
    item->text = text;
    item->command = command;
    item->flags = Normalised(flags & ~widgets::kMfPopup, command);
    AttachPicture(*item, toolbarId);
    m_items.push_back(std::move(item));
    return true;
}

OvrelMenuModel* OvrelMenuModel::AppendPopup(const std::string& text)
{
    auto item = std::make_unique<MenuItemData>();
    item->text = text;
    item->flags = widgets::kMfPopup | widgets::kMfOwnerDraw;
    item->subMenu = std::make_unique<OvrelMenuModel>();
    OvrelMenuModel* sub = item->subMenu.get();
    m_items.push_back(std::move(item));
    return sub;
}

OvrelMenuModel* OvrelMenuModel::FindItemPosition(std::uint32_t command, int& position)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        MenuItemData& item = *m_items[i];
        if (item.IsPopup()) {
            if (OvrelMenuModel* holder = item.subMenu->FindItemPosition(command, position))
                return holder;
        } else if (item.command == command && command != 0) {
            position = static_cast<int>(i);
            return this;
        }
    }
    return nullptr;
}

bool OvrelMenuModel::InsertItem(int position, const std::string& text, std::uint32_t flags, std::uint32_t command,
                                int toolbarId)
{
    if (!(flags & widgets::kMfByPosition)) {
        int found = 0;
        OvrelMenuModel* holder = FindItemPosition(static_cast<std::uint32_t>(position), found);
        return holder && holder->InsertItem(found, text, flags | widgets::kMfByPosition, command, toolbarId);
    }
    if (position < 0 || static_cast<std::size_t>(position) > m_items.size())
        position = static_cast<int>(m_items.size());
    auto item = std::make_unique<MenuItemData>();
    item->text = text;
    item->command = command;
    item->flags = Normalised(flags & ~widgets::kMfPopup, command) | widgets::kMfByPosition;
    AttachPicture(*item, toolbarId);
    m_items.insert(m_items.begin() + position, std::move(item));
    return true;
}

bool OvrelMenuModel::ModifyItem(const std::string& text, std::uint32_t command, int toolbarId)
{
    bool any = false;
    bool picturesFail = false;
    for (auto& item : m_items) {
        if (item->IsPopup()) {
            any |= item->subMenu->ModifyItem(text, command, toolbarId);
            continue;
        }
        if (item->command != command || command == 0)
            continue;
        any = true;
        if (!text.empty())
            item->text = text;
        // Once a picture cannot be had, no later item of this call gets one.
        if (picturesFail || !AttachPicture(*item, toolbarId)) {
            picturesFail = true;
            item->imageIndex = item->imageSource = -1;
        }
    }
    return any;
}

MenuItemData* OvrelMenuModel::FindItemData(std::uint32_t command)
{
    int position = 0;
    OvrelMenuModel* holder = FindItemPosition(command, position);
    return holder ? holder->Item(static_cast<std::size_t>(position)) : nullptr;
}

MenuItemData* OvrelMenuModel::FindItemDataByText(const std::string& text)
{
    for (auto& item : m_items) {
        if (item->IsPopup()) {
            if (MenuItemData* found = item->subMenu->FindItemDataByText(text))
                return found;
        } else if (item->text == text) {
            return item.get();
        }
    }
    return nullptr;
}

int OvrelMenuModel::FindItemIndexByText(const std::string& text) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]->IsPopup() && m_items[i]->text == text)
            return static_cast<int>(i);
    }
    return -1;
}

bool OvrelMenuModel::ModifyItemByText(const std::string& newText, const std::string& findText, int toolbarId)
{
    MenuItemData* item = FindItemDataByText(findText);
    if (!item)
        return false;
    if (!newText.empty())
        item->text = newText;
    if (toolbarId >= 0 && widgets::FindToolbar(toolbarId)) {
        item->imageIndex = 0;
        item->imageSource = toolbarId;
    }
    return true;
}

bool OvrelMenuModel::RemoveMenu(std::uint32_t position, std::uint32_t flags)
{
    if (!(flags & widgets::kMfByPosition)) {
        int found = 0;
        OvrelMenuModel* holder = FindItemPosition(position, found);
        return holder && holder->RemoveMenu(static_cast<std::uint32_t>(found), widgets::kMfByPosition);
    }
    if (position >= m_items.size())
        return false;
    m_items.erase(m_items.begin() + position); // a popup's tree goes with it
    return true;
}

int OvrelMenuModel::RemoveMenuByText(const std::string& text, int separatorOption)
{
    const int index = FindItemIndexByText(text);
    if (index < 0)
        return -1;
    RemoveMenu(static_cast<std::uint32_t>(index), widgets::kMfByPosition);
    const int extra = separatorOption == 1 || separatorOption == 2 ? 1 : separatorOption == 3 ? 2 : 0;
    for (int i = 0; i < extra && index >= 1; ++i)
        RemoveMenu(static_cast<std::uint32_t>(index - 1), widgets::kMfByPosition);
    return index;
}

bool OvrelMenuModel::GetItemText(std::uint32_t position, std::string& text, std::uint32_t flags) const
{
    if (!(flags & widgets::kMfByPosition)) {
        int found = 0;
        OvrelMenuModel* holder = const_cast<OvrelMenuModel*>(this)->FindItemPosition(position, found);
        return holder && holder->GetItemText(static_cast<std::uint32_t>(found), text, widgets::kMfByPosition);
    }
    const MenuItemData* item = Item(position);
    if (!item)
        return false;
    text = item->text;
    return true;
}

bool OvrelMenuModel::SetItemText(std::uint32_t position, const std::string& text, std::uint32_t flags)
{
    if (!(flags & widgets::kMfByPosition)) {
        int found = 0;
        OvrelMenuModel* holder = FindItemPosition(position, found);
        return holder && holder->SetItemText(static_cast<std::uint32_t>(found), text, widgets::kMfByPosition);
    }
    MenuItemData* item = Item(position);
    if (!item)
        return false;
    item->text = text;
    return true;
}

OvrelMenuModel* OvrelMenuModel::GetSubMenu(std::size_t position)
{
    MenuItemData* item = Item(position);
    return item ? item->subMenu.get() : nullptr;
}

OvrelMenuModel* OvrelMenuModel::GetSubMenu(const std::string& text)
{
    for (auto& item : m_items) {
        if (item->text == text)
            return item->subMenu.get();
    }
    return nullptr;
}

int OvrelMenuModel::FindKeyboardShortcut(char typed) const
{
    const std::string key = Lower(std::string("&") + typed);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const std::string text = Lower(m_items[i]->text);
        // "&&" is a literal ampersand, never a mnemonic.
        for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 2)) {
            if (at + 1 < text.size() && text[at + 1] == '&')
                continue;
            if (text.compare(at, key.size(), key) == 0)
                return static_cast<int>(i);
        }
    }
    return -1;
}

bool OvrelMenuModel::LoadToolbar(int toolbarId)
{
    const widgets::ToolbarResource* bar = widgets::FindToolbar(toolbarId);
    if (!bar)
        return false;
    for (auto& item : m_items) {
        if (item->IsPopup()) {
            item->subMenu->LoadToolbar(toolbarId);
            continue;
        }
        const int picture = item->command ? bar->PictureOf(item->command) : -1;
        if (picture >= 0) {
            item->imageIndex = picture;
            item->imageSource = toolbarId;
        }
    }
    return true;
}

bool OvrelMenuModel::LoadToolbars(const std::vector<int>& toolbarIds)
{
    bool all = true;
    for (const int id : toolbarIds)
        all = LoadToolbar(id) && all;
    return all;
}

void OvrelMenuModel::Build(const std::vector<Entry>& entries)
{
    m_items.clear();
    for (const Entry& e : entries) {
        if (!e.children.empty() || (e.id == 0 && !e.text.empty())) {
            AppendPopup(e.text)->Build(e.children);
            continue;
        }
        AppendItem(e.accelerator.empty() ? e.text : e.text + "\t" + e.accelerator, 0, e.id);
    }
}
