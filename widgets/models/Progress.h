#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arithmetic of the progress widgets, apart from their painting.
namespace widgets {

// The progress window's caption percent: (pos - lower) * 100 / (upper -
// lower) rounded half up, 0 when the range is empty or reversed.
int ProgressPercent(int pos, int lower, int upper);
// The caption: "<title> [<percent>%]".
std::string ProgressCaption(const std::string& title, int percent);

// The percent bar's filled width on a control w pixels wide and its text:
// both from integer arithmetic, so 29 of 100 is 29%, and positions are
// not clamped (over 100% fills everything, below 0 nothing).
int PercentBarWidth(int pos, int lower, int upper, int width);
int PercentBarPercent(int pos, int lower, int upper);

// The busy indicator's row of segments.
class BusySegments {
public:
    enum Mode { Bounce = 1, Progress = 2 };
    struct Segment {
        int left, right; // pixels, right exclusive
        bool filled;
        int partial;     // progress mode: filled width of a part-filled segment, 0 for none
    };

    // At least one segment.
    void SetSegments(int n) { m_segments = n < 1 ? 1 : n; }
    int GetSegments() const { return m_segments; }
    void SetGap(int gap) { m_gap = gap < 0 ? 0 : gap; }
    void SetPos(int pos) { m_pos = pos; }
    int GetPos() const { return m_pos; }
    void SetRange(int lower, int upper) { m_lower = lower; m_upper = upper; }
    // Only the two modes are taken.
    void SetMode(int mode)
    {
        if (mode == Bounce || mode == Progress)
            m_mode = mode;
    }
    int GetMode() const { return m_mode; }
    void Reset() { m_pos = 0; m_direction = 1; }
    // One step: bounce mode turns at the ends first.
    void Step();
    // The segments on a client area of that size.
    std::vector<Segment> Layout(int width, int height) const;

private:
    int m_segments = 10;
    int m_direction = 1;
    int m_pos = 0;
    int m_gap = 1;
    int m_mode = Bounce;
    int m_lower = 0;
    int m_upper = 100;
};

// The fade window's pace and colours.
struct FadeRamp {
    std::uint32_t ramp[256]; // 0x00BBGGRR
    FadeRamp(std::uint32_t light, std::uint32_t dark);
    // A pixel (0x00RRGGBB) faded by percent.
    std::uint32_t FadePixel(std::uint32_t rgb, int percent) const;
};
// The percent step that makes the whole fade about 1.5 s long, from the
// time the first frame took.
int FadeStep(std::int64_t firstFrameMs);

} // namespace widgets
