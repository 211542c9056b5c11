/*
 * Stores a window's placement as hex text in a profile and brings it back where the present
 * screens can show it. Save reads the record from the window and writes it by way of ToBytes and
 * ToHex. Load goes the other way through FromHex, then picks the show command, corrects the normal
 * rectangle and hands the result to the window. Edge sums are done in 64 bits and narrowed at the
 * end, since a stored edge can be any 32-bit number.
 */
#include "widgets/models/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

#include "widgets/models/WidgetHost.h"

namespace widgets {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Lowest byte first, whatever the machine's own order: 0x0102 becomes 02 01 00 00.
void Put(std::array<std::uint8_t, WindowPlacementRecord::kSize>& b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t Take(const std::array<std::uint8_t, WindowPlacementRecord::kSize>& b, int at)
{
    std::uint32_t v = 0;
    // Widened before the shift: a byte promotes to int, where << 24 could reach the sign bit.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length shared by two ranges, 0 when they only touch or lie apart: 0..100 and 60..200 share 40.
std::int64_t Overlap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1)
{
    return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

} // namespace

std::array<std::uint8_t, WindowPlacementRecord::kSize> WindowPlacementRecord::ToBytes() const
{
    std::array<std::uint8_t, kSize> b{};
    // The order here is the stored layout and must match the offsets in FromBytes; 11 fields of 4
    // bytes fill the 44.
    const std::uint32_t fields[] = {length, flags, showCmd,
                                    static_cast<std::uint32_t>(minX), static_cast<std::uint32_t>(minY),
                                    static_cast<std::uint32_t>(maxX), static_cast<std::uint32_t>(maxY),
                                    static_cast<std::uint32_t>(normal.left), static_cast<std::uint32_t>(normal.top),
                                    static_cast<std::uint32_t>(normal.right),
                                    static_cast<std::uint32_t>(normal.bottom)};
    for (int i = 0; i < 11; ++i)
        Put(b, 4 * i, fields[i]);
    return b;
}

WindowPlacementRecord WindowPlacementRecord::FromBytes(const std::array<std::uint8_t, kSize>& b)
{
    WindowPlacementRecord r;
    r.length = Take(b, 0);
    r.flags = Take(b, 4);
    r.showCmd = Take(b, 8);
    r.minX = static_cast<std::int32_t>(Take(b, 12));
    r.minY = static_cast<std::int32_t>(Take(b, 16));
    r.maxX = static_cast<std::int32_t>(Take(b, 20));
    r.maxY = static_cast<std::int32_t>(Take(b, 24));
    r.normal = {static_cast<std::int32_t>(Take(b, 28)), static_cast<std::int32_t>(Take(b, 32)),
                static_cast<std::int32_t>(Take(b, 36)), static_cast<std::int32_t>(Take(b, 40))};
    return r;
}

std::string WindowPlacementRecord::ToHex() const
{
    std::string out;
    for (const std::uint8_t byte : ToBytes()) {
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

std::optional<WindowPlacementRecord> WindowPlacementRecord::FromHex(const std::string& text)
{
    // Checked first, so the loop below can't read past the text.
    if (text.size() != 2 * kSize)
        return std::nullopt;
    std::array<std::uint8_t, kSize> b{};
    for (std::size_t i = 0; i < kSize; ++i) {
        const int hi = HexValue(text[2 * i]);
        const int lo = HexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        b[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return FromBytes(b);
}

std::uint32_t RestoredShowCommand(std::int32_t resOption, std::uint32_t storedShow, std::uint32_t storedFlags)
{
    switch (resOption) {
    case 1: return storedShow;
    case 2: return WindowPlacementRecord::Normal;
    case 3: return WindowPlacementRecord::Maximized;
    case 4: return WindowPlacementRecord::Minimized;
    default:
        // Flags of 0 give 1, normal, and kRestoreToMaximized (2) gives 3, maximized, so a window
        // saved as an icon comes back open.
        return storedShow == WindowPlacementRecord::Minimized ? storedFlags + 1 : storedShow;
    }
}

static std::int32_t Narrow(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

PlacementRect CentreOnScreen(const PlacementRect& r, std::int32_t sw, std::int32_t sh)
{
    const std::int64_t w = r.Width();
    const std::int64_t h = r.Height();
    // An 800 x 600 rectangle on 1920 x 1080 gives 560, 240, 1360, 840; only r's size counts, not
    // its place.
    return {Narrow((sw - w) / 2), Narrow((sh - h) / 2), Narrow((sw + w) / 2), Narrow((sh + h) / 2)};
}

PlacementRect KeepOnScreens(const PlacementRect& r, const std::vector<PlacementRect>& screens)
{
    if (screens.empty())
        return r;
    // An empty or inverted rectangle counts as one pixel, so it can't pass the test below with an
    // overlap of 0.
    const std::int64_t width = std::max<std::int64_t>(1, r.Width());
    const std::int64_t height = std::max<std::int64_t>(1, r.Height());
    // The title band is what a user grabs to move the window back.
    const std::int64_t band = std::min<std::int64_t>(20, height);
    for (const PlacementRect& s : screens) {
        // Both must hold on the same screen. A rectangle from 1890 to 2690 on a screen from 0 to
        // 1920 shows 30 < 40 pixels and is moved, in the end to left 1120.
        if (Overlap(r.left, r.right, s.left, s.right) >= std::min<std::int64_t>(40, width) &&
            Overlap(r.top, r.top + band, s.top, s.bottom) >= band)
            return r;
    }
    const PlacementRect* best = &screens.front();
    double bestDistance = -1;
    for (const PlacementRect& s : screens) {
        // Distance from the rectangle's top left corner to the screen, 0 on an axis where it lies
        // within; squares are enough to compare. In double, as 64-bit squares could overflow. Of
        // equally near screens the first wins.
        const double dx = r.left < s.left ? double(s.left) - r.left : (r.left > s.right ? double(r.left) - s.right : 0);
        const double dy = r.top < s.top ? double(s.top) - r.top : (r.top > s.bottom ? double(r.top) - s.bottom : 0);
        const double d = dx * dx + dy * dy;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = &s;
        }
    }
    const std::int64_t w = std::min(width, std::max<std::int64_t>(1, best->Width()));
    const std::int64_t h = std::min(height, std::max<std::int64_t>(1, best->Height()));
    // The inner max matters for a screen whose area is empty: without it the upper bound would
    // fall below the lower one, for which clamp is undefined.
    const std::int64_t left = std::clamp<std::int64_t>(r.left, best->left, std::max<std::int64_t>(best->left, best->right - w));
    const std::int64_t top = std::clamp<std::int64_t>(r.top, best->top, std::max<std::int64_t>(best->top, best->bottom - h));
    return {Narrow(left), Narrow(top), Narrow(left + w), Narrow(top + h)};
}

bool CWindowPosition::Save(PlacementWindow& window, WidgetHost& host, const std::string& entry,
                           const std::string& section)
{
    if (!window.GetPlacement(m_saved))
        return false;
    if (!host.WriteProfileString(section, entry, m_saved.ToHex()))
        return false;
    // The option is kept per section, so windows saved under one section share it.
    return host.WriteProfileInt(section, "ResOption", m_resOption);
}

bool CWindowPosition::Load(PlacementWindow& window, WidgetHost& host, const std::string& entry,
                           const std::string& section)
{
    // Done once, before a stored record is applied: a later Load would take the restored place for
    // the default. An option set after the first Load is therefore not overwritten from the
    // profile.
    if (m_firstRestore) {
        m_firstRestore = false;
        if (!window.GetPlacement(m_default))
            return false;
        const PlacementRect screen = window.PrimaryScreen();
        m_default.normal = CentreOnScreen(m_default.normal, screen.Width(), screen.Height());
        m_resOption = host.GetProfileInt(section, "ResOption", 0);
    }
    // A value of another length (or no hex) is no record: the window keeps
    // its place, as with no value at all.
    const std::optional<WindowPlacementRecord> stored =
        WindowPlacementRecord::FromHex(host.GetProfileString(section, entry, ""));
    // Load also returns true when there is no record; Restored tells the two apart.
    m_restored = stored.has_value();
    if (!stored)
        return true;
    m_saved = *stored;
    m_saved.showCmd = RestoredShowCommand(m_resOption, m_saved.showCmd, m_saved.flags);
    // The screens may differ from those at saving time; Saved() then gives the corrected
    // rectangle, not the stored one.
    m_saved.normal = KeepOnScreens(m_saved.normal, window.Screens());
    window.SetPlacement(m_saved);
    return true;
}

} // namespace widgets
