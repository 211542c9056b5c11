#pragma once

#include <vector>

namespace widgets {

// The control resizer's rules apart from the windows: each edge of each
// listed control follows, scales with or keeps its distance to an edge of
// the dialog's client area (reference 0) or of a control listed earlier.
struct EdgeRule {
    int mode = 0;        // 1 follow, 2 scale, 3 keep width, 4 keep height
    int reference = 0;   // control id, 0 the client area
    int edge = 0;        // 1 left, 2 top, 3 right, 4 bottom of the reference
};
struct ResizeRule {
    int id = 0;
    EdgeRule left, top, right, bottom;
};
struct ResizeRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ResizeRect&) const = default;
    bool Intersects(const ResizeRect& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom && left < right && top < bottom &&
               o.left < o.right && o.top < o.bottom;
    }
};

class ResizeLayout {
public:
    // The rules and every control's first rectangle, with the client area's.
    void Init(std::vector<ResizeRule> rules, std::vector<ResizeRect> initial, ResizeRect client);
    // The new rectangles for a new client area; a visible control that
    // would overlap an earlier visible one collapses to an empty rectangle.
    std::vector<ResizeRect> Resize(ResizeRect client, const std::vector<bool>& visible) const;

private:
    std::vector<ResizeRule> m_rules;
    std::vector<ResizeRect> m_initial;
    ResizeRect m_client;
};

} // namespace widgets
