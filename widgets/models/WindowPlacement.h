#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace widgets {

class WidgetHost;

struct PlacementRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    // Wide enough for any two edges a stored record can hold.
    std::int64_t Width() const { return std::int64_t(right) - left; }
    std::int64_t Height() const { return std::int64_t(bottom) - top; }
    bool operator==(const PlacementRect&) const = default;
};

// The window-placement record, stored in the profile byte for byte (44
// bytes, little-endian 32-bit fields) as hex text.
struct WindowPlacementRecord {
    static constexpr std::uint32_t kSize = 44;
    static constexpr std::uint32_t kRestoreToMaximized = 2;
    enum Show : std::uint32_t { Normal = 1, Minimized = 2, Maximized = 3 };

    std::uint32_t length = 0;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = 0;
    std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    PlacementRect normal;

    bool operator==(const WindowPlacementRecord&) const = default;

    std::array<std::uint8_t, kSize> ToBytes() const;
    static WindowPlacementRecord FromBytes(const std::array<std::uint8_t, kSize>& bytes);
    // 88 hex digits; the reader takes upper or lower case and refuses any
    // other length or character.
    std::string ToHex() const;
    static std::optional<WindowPlacementRecord> FromHex(const std::string& text);
};

// The show command a stored record restores with, by the "ResOption" rule:
// 0 (and any unknown value) the stored one, but a stored minimized becomes
// the stored flags plus 1; 1 the stored one; 2 normal; 3 maximized;
// 4 minimized.
std::uint32_t RestoredShowCommand(std::int32_t resOption, std::uint32_t storedShow, std::uint32_t storedFlags);

// The rectangle centred on a screen of that size (each edge by signed
// division toward zero).
PlacementRect CentreOnScreen(const PlacementRect& r, std::int32_t screenWidth, std::int32_t screenHeight);

// A normal rectangle that no screen shows enough of to grab (less than
// 40 x 20 pixels of its top band visible) is moved onto the nearest
// screen's available area, keeping its size where it fits.
PlacementRect KeepOnScreens(const PlacementRect& r, const std::vector<PlacementRect>& screens);

// What a window offers its placement record.
class PlacementWindow {
public:
    virtual ~PlacementWindow() = default;
    virtual bool GetPlacement(WindowPlacementRecord& record) = 0;
    virtual bool SetPlacement(const WindowPlacementRecord& record) = 0;
    // The primary screen's size, and the available areas of all screens.
    virtual PlacementRect PrimaryScreen() = 0;
    virtual std::vector<PlacementRect> Screens() = 0;
};

// The placement record of one window: saved when the window goes,
// restored when a window of the same name comes. Values in the profile
// section given (the frames use "Position"): the window name holds the
// record as hex, "ResOption" the restore option.
class CWindowPosition {
public:
    bool Save(PlacementWindow& window, WidgetHost& host, const std::string& entry, const std::string& section);
    bool Load(PlacementWindow& window, WidgetHost& host, const std::string& entry, const std::string& section);
    bool RestoreDefault(PlacementWindow& window) { return window.SetPlacement(m_default); }
    std::int32_t GetResOption() const { return m_resOption; }
    void SetResOption(std::int32_t option) { m_resOption = option; }
    const WindowPlacementRecord& Saved() const { return m_saved; }
    const WindowPlacementRecord& Default() const { return m_default; }
    // Whether the last Load found a record to restore.
    bool Restored() const { return m_restored; }

private:
    std::int32_t m_resOption = 0;
    bool m_restored = false;
    WindowPlacementRecord m_saved;
    WindowPlacementRecord m_default;
    bool m_firstRestore = true;
};

} // namespace widgets
