#pragma once

#include <vector>

namespace kestrad {

// The panel container's arithmetic without a window: panels stacked one
// under the other, each under a caption bar that collapses or expands it,
// and a scroll offset (0 or negative) that a drag of the background moves
// while the content is larger than the window.
class RollUpLayout {
public:
    static constexpr int kCaptionHeight = 18;
    static constexpr int kGap = 2;

    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
        int Height() const { return bottom - top; }
    };
    struct Panel {
        int width = 0;
        int height = 0;
        bool shown = true;
        bool collapsed = false;
        Rect layout; // caption, gap and, expanded, the panel; content coordinates
    };

    // Inserts a panel at position (-1 or past the end: appended), widens the
    // content to it and lays out; the position it took.
    int AddPanel(int width, int height, bool shown, bool collapsed, int position = -1);
    // Shows or hides, collapses or expands; with scroll-into-view the panel
    // is brought into the client area (never its top out of it). False when
    // nothing changed. focusLeaves: set when a hidden or collapsed panel
    // should hand the focus on (the caller knows where the focus is).
    bool SetPanelState(int index, bool show, bool collapse, bool scrollIntoView, int clientWidth,
                       int clientHeight);
    // Brings a shown panel into the client area as far as it fits, its top
    // before its bottom; false when the offset did not move.
    bool ScrollIntoView(int index, int clientWidth, int clientHeight);
    // A panel's new height (its controls changed); false when it is the same.
    bool SetPanelHeight(int index, int height);
    // The content at least as wide as a panel now needs (its controls
    // changed); it never narrows. False when it was wide enough.
    bool WidenTo(int width);
    // A caption click: the opposite of its collapsed state, into view.
    void Toggle(int index, int clientWidth, int clientHeight);
    // The window's new size: the content pulled back so that no band is
    // left empty at the right or bottom edge, never to a positive offset.
    void Resize(int clientWidth, int clientHeight);
    // A background drag by (dx, dy), limited on each axis so that neither
    // edge of a larger content moves inside the window; false when the
    // offset did not move.
    bool Drag(int dx, int dy, int clientWidth, int clientHeight);
    bool Draggable(int clientWidth, int clientHeight) const
    {
        return clientWidth < m_contentWidth || clientHeight < m_contentHeight;
    }
    // The shown panel whose caption is under the window point; -1 none.
    int CaptionAt(int x, int y) const;
    // The window rectangle of a shown panel's caption.
    Rect CaptionRect(int index) const;
    // Where the panel itself goes in the window, and whether it is visible.
    struct Place {
        int x = 0, y = 0;
        bool visible = false;
    };
    Place PanelPlace(int index) const;

    int Count() const { return static_cast<int>(m_panels.size()); }
    const Panel& At(int index) const { return m_panels[static_cast<std::size_t>(index)]; }
    int ContentWidth() const { return m_contentWidth; }
    int ContentHeight() const { return m_contentHeight; }
    int ScrollX() const { return m_scrollX; }
    int ScrollY() const { return m_scrollY; }

private:
    void Layout();
    // The shift on one axis that keeps the content's far edge from lying
    // inside the window, no further than an offset of 0; 0 when none.
    static int PullBack(int content, int scroll, int client);

    std::vector<Panel> m_panels;
    int m_contentWidth = 100;
    int m_contentHeight = 100;
    int m_scrollX = 0;
    int m_scrollY = 0;
};

} // namespace kestrad
