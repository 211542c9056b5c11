#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace widgets {

class WidgetHost;

// The MDI client background's settings (profile section "MDIClient") and
// where the picture goes in each display mode: 0 tile, 1 centre, 2 stretch,
// 3 at the origin. Colours are 0x00BBGGRR.
struct BackgroundSettings {
    int displayMode = 0;
    int originX = 0, originY = 0;
    std::uint32_t backColor = 0;
    std::string fileName; // "Default" the built-in picture, empty none

    static BackgroundSettings Read(WidgetHost& host, std::uint32_t appWorkspace);
    void Write(WidgetHost& host) const;
};

struct PicturePlacement {
    int x, y;
};
// The top-left corners the picture is drawn at on a W x H client, and
// whether the background is filled first; stretch gives one corner (0, 0)
// and the caller scales.
std::vector<PicturePlacement> PicturePlacements(const BackgroundSettings& s, int cx, int cy, int W, int H,
                                                bool& fillFirst);

// What a hyperlink opens: its target, or its text ("mailto:" put before a
// text that holds "@" and does not start with it).
std::string HyperlinkTarget(const std::string& target, const std::string& text);

// A tray tip as the notification area holds it: at most 63 characters.
std::string TrayTip(const std::string& text);

} // namespace widgets
