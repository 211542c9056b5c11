#include "widgets/models/ButtonShades.h"

namespace widgets {

namespace {

int Channel(ButtonShadesModel::Colour c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

ButtonShadesModel::Colour Compose(int r, int g, int b)
{
    return static_cast<ButtonShadesModel::Colour>(r & 0xFF) | static_cast<ButtonShadesModel::Colour>(g & 0xFF) << 8 |
           static_cast<ButtonShadesModel::Colour>(b & 0xFF) << 16;
}

template <class F>
ButtonShadesModel::Colour EachChannel(ButtonShadesModel::Colour c, F f)
{
    return Compose(f(Channel(c, 0)), f(Channel(c, 8)), f(Channel(c, 16)));
}

} // namespace

ButtonShadesModel::ButtonShadesModel(Colour dark, Colour button, Colour b)
    : base(b), light1(Lighten(b, 51)), light2(Lighten(light1, 51)), light3(Lighten(light2, 51)),
      dark1(Darken(b, 51)), dark2(Darken(dark1, 51)), darkShadow(dark), buttonShadow(button)
{
    // Halfway from the button shadow to the dark shadow, channel by channel.
    midShadow = Compose(Channel(button, 0) + ((Channel(dark, 0) - Channel(button, 0)) >> 1),
                        Channel(button, 8) + ((Channel(dark, 8) - Channel(button, 8)) >> 1),
                        Channel(button, 16) + ((Channel(dark, 16) - Channel(button, 16)) >> 1));
}

ButtonShadesModel::Colour ButtonShadesModel::Lighten(Colour c, int step)
{
    return EachChannel(c, [step](int v) { return v + step <= 255 ? v + step : v; });
}

ButtonShadesModel::Colour ButtonShadesModel::Darken(Colour c, int step)
{
    return EachChannel(c, [step](int v) { return v >= step ? v - step : v; });
}

ButtonShadesModel::Colour ButtonShadesModel::PenColour(Pen pen) const
{
    switch (pen) {
    case kBase: return base;
    case kLight1: return light1;
    case kLight2: return light2;
    case kDark1: return dark1;
    case kDark2: return dark2;
    case kDarkShadow: return darkShadow;
    case kMidShadow: return midShadow;
    default: return buttonShadow;
    }
}

std::vector<ButtonShadesModel::Stroke> ButtonShadesModel::BarStrokes(int x1, int y1, int x2, int y2)
{
    if (x2 - x1 == 0)
        return {};
    auto line = [](Pen p, int a, int b, int c, int d) { return Stroke{p, false, a, b, c, d}; };
    auto dot = [](Pen p, int a, int b) { return Stroke{p, true, a, b, a, b}; };
    return {
        line(kLight1, x1 + 2, y2 - 4, x2 - 2, y2 - 4),
        line(kLight1, x1 + 2, y1 + 2, x2 - 2, y1 + 2),
        dot(kLight1, x1 + 1, y2 - 3),
        dot(kLight1, x1 + 1, y1 + 1),
        line(kLight2, x1 + 2, y2 - 5, x2 - 3, y2 - 5),
        line(kLight2, x2 - 3, y2 - 5, x2 - 3, y1 + 3),
        line(kLight2, x2 - 3, y1 + 3, x1 + 1, y1 + 3),
        dot(kLight2, x1 + 1, y2 - 4),
        dot(kLight2, x1 + 1, y1 + 2),
        line(kBase, x1, y2 - 1, x1, y1),
        line(kBase, x1, y1, x1 + 2, y1),
        dot(kBase, x1 + 1, y2 - 2),
        line(kBase, x1 + 2, y2 - 3, x2 - 2, y2 - 3),
        line(kBase, x1 + 2, y1 + 1, x2 - 1, y1 + 1),
        line(kDark1, x1 + 2, y2 - 2, x2 - 2, y2 - 2),
        line(kDark1, x2 - 2, y2 - 2, x2 - 2, y1 + 1),
        line(kDark1, x1 + 2, y1, x2, y1),
        dot(kDark1, x1 + 1, y2 - 1),
        line(kDark2, x1 + 2, y2 - 1, x2 - 1, y2 - 1),
        line(kDark2, x2 - 1, y2 - 1, x2 - 1, y1),
        line(kMidShadow, x2, y1, x2, y2),
        line(kButtonShadow, x2 + 1, y1, x2 + 1, y2),
    };
}

} // namespace widgets
