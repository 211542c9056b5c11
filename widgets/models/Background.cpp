/*
 * Loads and saves the background settings through the host's profile and turns them into drawing
 * positions, with two small text helpers for hyperlinks and tray tips. Read takes the values
 * unchecked, so PicturePlacements is where an unknown display mode or an empty picture is dealt
 * with.
 */
#include "widgets/models/Background.h"

#include "widgets/models/WidgetHost.h"

namespace widgets {

BackgroundSettings BackgroundSettings::Read(WidgetHost& host, std::uint32_t appWorkspace)
{
    BackgroundSettings s;
    s.displayMode = host.GetProfileInt("MDIClient", "DisplayMode", 0);
    s.originX = host.GetProfileInt("MDIClient", "OriginX", 0);
    s.originY = host.GetProfileInt("MDIClient", "OriginY", 0);
    // The colour passes through the profile as a signed int, and Write casts it the same way. A
    // profile without a colour gets appWorkspace.
    s.backColor = static_cast<std::uint32_t>(
        host.GetProfileInt("MDIClient", "BkColor", static_cast<int>(appWorkspace)));
    s.fileName = host.GetProfileString("MDIClient", "FileName", "");
    return s;
}

void BackgroundSettings::Write(WidgetHost& host) const
{
    host.WriteProfileInt("MDIClient", "DisplayMode", displayMode);
    host.WriteProfileInt("MDIClient", "BkColor", static_cast<int>(backColor));
    host.WriteProfileString("MDIClient", "FileName", fileName);
    host.WriteProfileInt("MDIClient", "OriginX", originX);
    host.WriteProfileInt("MDIClient", "OriginY", originY);
}

std::vector<PicturePlacement> PicturePlacements(const BackgroundSettings& s, int cx, int cy, int W, int H,
                                                bool& fillFirst)
{
    std::vector<PicturePlacement> out;
    fillFirst = true;
    // An empty picture gets no corners and leaves the colour alone. The tile loops also rely on
    // this, as a step of 0 would never end.
    if (cx <= 0 || cy <= 0)
        return out;
    switch (s.displayMode) {
    case 0:
        fillFirst = false;
        // Tiles may run past the right and bottom edges: a 100 x 80 picture on a 250 x 160 client
        // gives x 0, 100, 200 and y 0, 80.
        for (int y = 0; y < H; y += cy)
            for (int x = 0; x < W; x += cx)
                out.push_back({x, y});
        break;
    // A picture larger than the client gets a negative corner and is cut equally on both sides: W
    // 100 and cx 300 give x -100.
    case 1: out.push_back({(W - cx) / 2, (H - cy) / 2}); break;
    case 2:
        fillFirst = false;
        out.push_back({0, 0});
        break;
    case 3: out.push_back({s.originX, s.originY}); break;
    default: break; // an edited profile's unknown mode: the colour alone
    }
    return out;
}

std::string HyperlinkTarget(const std::string& target, const std::string& text)
{
    if (!target.empty())
        return target;
    // rfind from position 0 matches only at the very start, and case counts.
    if (text.find('@') != std::string::npos && text.rfind("mailto:", 0) != 0)
        return "mailto:" + text;
    return text;
}

std::string TrayTip(const std::string& text)
{
    return text.substr(0, 63);
}

} // namespace widgets
