#pragma once

#include <cstdint>
#include <vector>

namespace widgets {

// The shades of a raised, shaded bar derived from one base colour, and the
// strokes that paint a rectangle as such a bar; the Qt painter only draws
// them. Colours are 0x00BBGGRR.
class ButtonShadesModel {
public:
    using Colour = std::uint32_t;
    enum Pen { kBase, kLight1, kLight2, kDark1, kDark2, kDarkShadow, kMidShadow, kButtonShadow, kPenCount };

    // The base RGB(0,100,0) and the system's dark shadow and button shadow.
    ButtonShadesModel(Colour darkShadow, Colour buttonShadow, Colour base = 0x006400);

    // Adds step to each channel whose sum stays at most 255, and leaves the
    // others; takes step from each channel that is at least step.
    static Colour Lighten(Colour c, int step);
    static Colour Darken(Colour c, int step);

    Colour base, light1, light2, light3, dark1, dark2;
    Colour darkShadow, midShadow, buttonShadow;
    Colour PenColour(Pen pen) const;

    // One stroke of the bar: a line from (x0, y0) towards (x1, y1), its
    // last point left out, or a single pixel (x0, y0).
    struct Stroke {
        Pen pen;
        bool pixel;
        int x0, y0, x1, y1;
    };
    // The fill colour is light 3; then these strokes in order. None for a
    // rectangle of width 0.
    static std::vector<Stroke> BarStrokes(int x1, int y1, int x2, int y2);
};

// The frames of an animated strip: the index runs 0, 1, ..., count - 1 and
// round again; before the first tick it is -1.
inline int NextFrame(int index, int count)
{
    return count <= 0 || index >= count - 1 ? 0 : index + 1;
}

} // namespace widgets
