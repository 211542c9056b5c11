/*
 * Computes where stacked panels and their captions lie, in content coordinates that start at 0,
 * and keeps a scroll offset that is added to get window coordinates. Each change to the panels or
 * the content width ends in Layout, which rebuilds the rectangles and the content height.
 * Scrolling, dragging and resizing then move only the offset. The window's size is not stored, so
 * callers pass the current client size each time.
 */
#include "programs/kestrad/panels/RollUpLayout.h"

#include <algorithm>

namespace kestrad {

int RollUpLayout::AddPanel(int width, int height, bool shown, bool collapsed, int position)
{
    Panel panel;
    panel.width = width;
    panel.height = height;
    panel.shown = shown;
    panel.collapsed = collapsed;
    if (position < 0 || position > Count())
        position = Count();
    // Panels at or after this position move up by one, so indexes a caller kept for them must be
    // adjusted.
    m_panels.insert(m_panels.begin() + position, panel);
    m_contentWidth = std::max(m_contentWidth, width);
    Layout();
    return position;
}

bool RollUpLayout::SetPanelHeight(int index, int height)
{
    if (index < 0 || index >= Count() || m_panels[static_cast<std::size_t>(index)].height == height)
        return false;
    m_panels[static_cast<std::size_t>(index)].height = height;
    Layout();
    return true;
}

bool RollUpLayout::WidenTo(int width)
{
    if (width <= m_contentWidth)
        return false;
    m_contentWidth = width;
    Layout();
    return true;
}

void RollUpLayout::Layout()
{
    int y = 0;
    // Each shown panel takes 20 for caption and gap, plus its height when expanded. An expanded
    // panel of height 50 followed by a collapsed one gives 0 to 70 and 70 to 90, and a content
    // height of 90. A hidden panel is skipped and keeps its previous rectangle.
    for (Panel& p : m_panels) {
        if (!p.shown)
            continue;
        Rect r{0, y, m_contentWidth, y + kCaptionHeight + kGap};
        if (!p.collapsed)
            r.bottom += p.height;
        y += r.Height();
        p.layout = r;
    }
    m_contentHeight = y;
}

int RollUpLayout::PullBack(int content, int scroll, int client)
{
    // With content 300, offset -150 and client 200, the content ends at 150, so the shift is 50.
    // With content 100, offset -30 and the same client, the gap is 130 but the shift stops at 30,
    // which brings the offset to 0.
    if (content + scroll >= client)
        return 0;
    return std::min(client - content - scroll, -scroll);
}

bool RollUpLayout::SetPanelState(int index, bool show, bool collapse, bool scrollIntoView, int clientWidth,
                                 int clientHeight)
{
    if (index < 0 || index >= Count())
        return false;
    Panel& p = m_panels[static_cast<std::size_t>(index)];
    bool changed = false;
    if (show && !p.shown) {
        p.shown = true;
        changed = true;
    } else if (!show && p.shown) {
        p.shown = false;
        // A panel that is being hidden or collapsed is not worth scrolling to, whatever the caller
        // asked.
        scrollIntoView = false;
        changed = true;
    }
    if (collapse && !p.collapsed) {
        p.collapsed = true;
        scrollIntoView = false;
        changed = true;
    } else if (!collapse && p.collapsed) {
        p.collapsed = false;
        changed = true;
    }
    if (!changed)
        return false;
    // Layout comes first because ScrollIntoView reads the new rectangle. The pull back comes last,
    // since a hidden or collapsed panel may have shortened the content.
    Layout();
    if (scrollIntoView)
        ScrollIntoView(index, clientWidth, clientHeight);
    m_scrollX += PullBack(m_contentWidth, m_scrollX, clientWidth);
    m_scrollY += PullBack(m_contentHeight, m_scrollY, clientHeight);
    return true;
}

bool RollUpLayout::ScrollIntoView(int index, int clientWidth, int clientHeight)
{
    if (index < 0 || index >= Count() || !At(index).shown)
        return false;
    const Rect& r = At(index).layout;
    // The far edge in first; the near edge wins where the panel is larger.
    const auto shift = [](int nearEdge, int farEdge, int scroll, int client) {
        // For edges 90 and 290, offset 0 and client 150, the far edge asks for -140. That would
        // put the near edge at -50, so the shift becomes -90 and the near edge lands on 0.
        int d = 0;
        if (farEdge + scroll > client)
            d = client - farEdge - scroll;
        if (nearEdge + scroll + d < 0)
            d = -scroll - nearEdge;
        return d;
    };
    const int dx = shift(r.left, r.right, m_scrollX, clientWidth);
    const int dy = shift(r.top, r.bottom, m_scrollY, clientHeight);
    m_scrollX += dx;
    m_scrollY += dy;
    return dx != 0 || dy != 0;
}

void RollUpLayout::Toggle(int index, int clientWidth, int clientHeight)
{
    if (index < 0 || index >= Count())
        return;
    // Passing true for show means that toggling a hidden panel also makes it visible.
    SetPanelState(index, true, !At(index).collapsed, true, clientWidth, clientHeight);
}

void RollUpLayout::Resize(int clientWidth, int clientHeight)
{
    if (clientWidth <= 0 || clientHeight <= 0)
        return;
    m_scrollX += PullBack(m_contentWidth, m_scrollX, clientWidth);
    m_scrollY += PullBack(m_contentHeight, m_scrollY, clientHeight);
    Layout();
}

bool RollUpLayout::Drag(int dx, int dy, int clientWidth, int clientHeight)
{
    // With content 300, offset -50 and client 200, the offset may go from -100 to 0, so a delta of
    // -80 is cut to -50 and one of 80 to 50.
    auto limit = [](int delta, int content, int scroll, int client) {
        if (client >= content)
            return 0;
        if (delta < 0)
            return std::max(delta, client - scroll - content);
        return std::min(delta, -scroll);
    };
    dx = limit(dx, m_contentWidth, m_scrollX, clientWidth);
    dy = limit(dy, m_contentHeight, m_scrollY, clientHeight);
    if (dx == 0 && dy == 0)
        return false;
    m_scrollX += dx;
    m_scrollY += dy;
    return true;
}

RollUpLayout::Rect RollUpLayout::CaptionRect(int index) const
{
    const Rect& r = At(index).layout;
    return {r.left + m_scrollX, r.top + m_scrollY, r.right + m_scrollX, r.top + m_scrollY + kCaptionHeight};
}

int RollUpLayout::CaptionAt(int x, int y) const
{
    for (int i = 0; i < Count(); ++i) {
        if (!At(i).shown)
            continue;
        const Rect r = CaptionRect(i);
        // Right and bottom edges are exclusive, and the gap below a caption belongs to no caption,
        // so a point there gives -1.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return i;
    }
    return -1;
}

RollUpLayout::Place RollUpLayout::PanelPlace(int index) const
{
    const Panel& p = At(index);
    Place place;
    // The position is filled in even when the panel is not visible; for a hidden one it rests on
    // the last rectangle it was given.
    place.visible = p.shown && !p.collapsed;
    place.x = p.layout.left + m_scrollX;
    place.y = p.layout.top + kCaptionHeight + kGap + m_scrollY;
    return place;
}

} // namespace kestrad
