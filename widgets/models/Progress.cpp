/*
 * Turns positions within a range into percentages, pixel widths, indicator segments and fade
 * colours. The functions at the top stand alone; BusySegments moves its position with Step and
 * turns it into rectangles with Layout, and FadeRamp builds a colour table once that FadePixel
 * then looks up.
 */
#include "widgets/models/Progress.h"

#include <algorithm>

namespace widgets {

int ProgressPercent(int pos, int lower, int upper)
{
    if (lower >= upper)
        return 0;
    // Doubles keep the subtractions from overflowing int. Position 1 of 0 to 8 is 12.5, plus 0.5
    // gives 13. The clamp below just keeps the cast within int; results over 100 pass through.
    const double percent = (static_cast<double>(pos) - lower) * 100.0 / (static_cast<double>(upper) - lower) + 0.5;
    return static_cast<int>(std::clamp(percent, -2147483648.0, 2147483647.0));
}

std::string ProgressCaption(const std::string& title, int percent)
{
    return title + " [" + std::to_string(percent) + "%]";
}

int PercentBarWidth(int pos, int lower, int upper, int width)
{
    if (lower >= upper)
        return 0;
    const std::int64_t span = static_cast<std::int64_t>(upper) - lower;
    // Multiplying before dividing keeps the fraction until the end: 29 of 100 on 250 pixels is
    // 7250 / 100 = 72. The 64-bit product cannot overflow for int inputs.
    const std::int64_t filled = (static_cast<std::int64_t>(pos) - lower) * width / span;
    return static_cast<int>(std::clamp<std::int64_t>(filled, INT32_MIN, INT32_MAX));
}

int PercentBarPercent(int pos, int lower, int upper)
{
    return PercentBarWidth(pos, lower, upper, 100);
}

void BusySegments::Step()
{
    if (m_mode == Bounce) {
        // With 10 segments, position 9 turns round and goes to 8, and position 0 goes to 1.
        if (m_pos >= m_segments - 1)
            m_direction = -1;
        else if (m_pos <= 0)
            m_direction = 1;
    }
    m_pos += m_direction;
}

std::vector<BusySegments::Segment> BusySegments::Layout(int width, int height) const
{
    (void)height;
    std::vector<Segment> out;
    // A width of 110 with 10 segments and a gap of 1 gives segments 10 wide.
    const double w = (static_cast<double>(width) - static_cast<double>(m_segments) * m_gap) / m_segments;
    int full = 0;
    int partial = 0;
    if (m_mode == Progress && m_upper > m_lower) {
        // The share of the range, from its lower end.
        const double f = (static_cast<double>(m_pos) - m_lower) / (static_cast<double>(m_upper) - m_lower);
        // Position 25 of 0 to 100 over 10 segments is a share of 2.5: two full segments and, at 10
        // pixels each, a partial of 5.
        const double share = std::clamp(f, 0.0, 1.0) * m_segments;
        full = static_cast<int>(share);
        partial = static_cast<int>((share - full) * w);
    }
    double x = 0;
    for (int i = 0; i < m_segments; ++i) {
        Segment s{static_cast<int>(x), static_cast<int>(x + w), false, 0};
        if (m_mode == Bounce)
            s.filled = i == m_pos;
        else
            s.filled = i < full;
        if (m_mode == Progress && i == full && partial > 0)
            s.partial = partial;
        out.push_back(s);
        // x keeps its fraction, so rounding errors do not add up along the row.
        x += w + m_gap;
    }
    return out;
}

FadeRamp::FadeRamp(std::uint32_t light, std::uint32_t dark)
{
    // Index 0 is the dark end and 255 the light end, mixed for each colour byte separately.
    for (int i = 0; i < 256; ++i) {
        std::uint32_t c = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const std::uint32_t l = (light >> shift) & 0xFF;
            const std::uint32_t d = (dark >> shift) & 0xFF;
            c |= ((l * i + d * (255 - i)) / 256) << shift;
        }
        ramp[i] = c;
    }
}

std::uint32_t FadeRamp::FadePixel(std::uint32_t rgb, int percent) const
{
    const std::uint32_t f = static_cast<std::uint32_t>(std::clamp(percent, 0, 100)) * 255 / 100;
    const std::uint32_t R = (rgb >> 16) & 0xFF, G = (rgb >> 8) & 0xFF, B = rgb & 0xFF;
    // The weights add up to 255, so white gives index 254.
    const std::uint32_t i = (54 * R + 182 * G + 19 * B) / 256;
    const std::uint32_t c = ramp[std::min<std::uint32_t>(i, 255)];
    // The ramp has red in its low byte and the pixel has it in the high one, hence the different
    // shifts.
    const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    const std::uint32_t nr = (r * f + R * (255 - f)) / 256;
    const std::uint32_t ng = (g * f + G * (255 - f)) / 256;
    const std::uint32_t nb = (b * f + B * (255 - f)) / 256;
    return (nr << 16) | (ng << 8) | nb;
}

int FadeStep(std::int64_t firstFrameMs)
{
    // A 75 ms frame allows 20 frames, a step of 5. The minimum of one frame avoids dividing by
    // zero when a frame takes over 1500 ms.
    const std::int64_t frames = firstFrameMs > 0 ? std::max<std::int64_t>(1, 1500 / firstFrameMs) : 20;
    return static_cast<int>(std::clamp<std::int64_t>(100 / frames, 3, 49));
}

} // namespace widgets
