#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/jtag/TapGraph.h"

namespace stepper {

using platform::jtag::TapState;

// A point of the diagram's grid: a state box covers 16 x 4 units from its
// cell's corner, and one unit is a sixteenth of a box's width and a quarter
// of its height, so the picture scales with the font of its buttons.
struct GridPoint {
    int x = 0;
    int y = 0;
    bool operator==(const GridPoint&) const = default;
};

// How a transition line is drawn: normal, part of the last move, or part of
// the move previewed while a state button is held down. Later layers are
// painted over earlier ones.
enum class ArrowMode : int { Normal = 0, LastMove = 1, Preview = 2 };

// One state of the Manual TAP Operations diagram: its caption, its cell, the
// polylines of its TMS 0 and TMS 1 transitions and, for the six states a
// run can rest in, the colour of its caption (0xRRGGBB).
struct TapDiagramState {
    TapState state;
    const char* text;
    GridPoint cell;
    std::vector<GridPoint> arrow0;
    std::vector<GridPoint> arrow1;
    std::optional<uint32_t> captionColour;
};

// The sixteen states in the order the diagram is built (the Test-Logic-Reset
// column, then the DR column, then the IR column).
const std::array<TapDiagramState, 16>& TapDiagramStates();
const TapDiagramState& TapDiagramStateOf(TapState state);

// The dialog's control ids: the states in the order TLR, RTI, then the DR
// and IR states in pairs (Select DR, Select IR, Capture DR, Capture IR ...),
// counted from the program's first id (197 in StaplStepper, 203 in
// SvfStepper).
int TapControlId(TapState state, int firstId);
std::optional<TapState> TapStateOfControl(int id, int firstId);

// The fixed TMS text ('0'/'1', left to right) that the diagram walks and
// clocks from one state to another. Mostly the shortest path, but not
// always: from the Select states the way to Run-Test/Idle and the DR states
// avoids Test-Logic-Reset, and Exit1 to Shift goes round through Update.
// From a state to itself it is a loop that comes back.
const std::string& TapDiagramPath(TapState from, TapState to);

// The highlight of one transition line.
class CTapArrow {
public:
    void SetMode(int mode);
    int Mode() const { return m_mode; }
    ArrowMode Layer() const { return m_layer; }
    const std::vector<GridPoint>& Points() const { return m_points; }
    void AddPoint(int x, int y) { m_points.push_back({x, y}); }

private:
    ArrowMode m_layer = ArrowMode::Normal;
    int m_mode = 0;
    std::vector<GridPoint> m_points;
};

// One state of the diagram with its successors, its two lines and its
// path table.
class CTapStateNode {
public:
    TapState id = TapState::TestLogicReset;
    TapState next0 = TapState::TestLogicReset;
    TapState next1 = TapState::TestLogicReset;
    CTapArrow arrow0, arrow1;

    void AddPath(TapState target, std::string text) { m_paths[static_cast<int>(target)] = std::move(text); }
    // Empty for a target never added.
    const std::string& GetPath(TapState target) const { return m_paths[static_cast<int>(target)]; }

private:
    std::array<std::string, 16> m_paths;
};

// The diagram's model: the sixteen nodes, the highlighted last move and the
// preview while a button is held. The Qt painter draws from it; moving the
// TAP goes through a TMS clock the owner supplies.
class CTapDiagram {
public:
    CTapDiagram();

    const CTapStateNode& Node(TapState state) const { return m_nodes[static_cast<int>(state)]; }
    // Sets every line on the way from one state to the other to `mode`.
    void ApplyTMSString(TapState from, TapState to, int mode);
    // Clocks the path, TMS of each character in turn (no flush).
    void ClockPath(TapState from, TapState to, const std::function<void(bool tms)>& clock) const;

    // The move being shown: where it started and where the TAP is now.
    TapState Current() const { return m_current; }
    TapState Previous() const { return m_previous; }
    bool HasMoved() const { return m_moved; }
    // A new start state: no last move is shown.
    void SetStart(TapState state);
    // A move made: the old highlight cleared, the new one shown.
    void MoveTo(TapState state);

    // A state button pressed: the preview replaces the last move, except on
    // a Shift state that is already current (false: nothing changed).
    // Released: the preview goes and the last move comes back.
    bool Press(TapState pressed);
    void Release(TapState released);

    // The lines to paint, layer by layer.
    void ForEachArrow(const std::function<void(const CTapArrow&)>& draw) const;

private:
    std::array<CTapStateNode, 16> m_nodes;
    TapState m_current = TapState::TestLogicReset;
    TapState m_previous = TapState::TestLogicReset;
    bool m_moved = false;
};

} // namespace stepper
