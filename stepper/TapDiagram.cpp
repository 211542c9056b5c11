/*
 * Holds the drawing of the TAP state machine and the TMS path between any two of its states, and
 * highlights arrows along those paths. The constructor joins the grid points from BuildStates, the
 * successors from NextTapState and the paths from kPaths. ApplyTMSString walks a path over them
 * and sets the arrows' modes; SetStart, MoveTo, Press and Release use it to show the last move or
 * a preview. MoveTo records a move and ClockPath sends its clocks; neither calls the other.
 */
#include "stepper/TapDiagram.h"

namespace stepper {

namespace {

using S = TapState;

constexpr uint32_t kDarkBlue = 0x000080, kRed = 0xFF0000, kGreen = 0x008000;

// Rows and columns in control order: TLR, RTI, then DR and IR in pairs.
// A click clocks its path: none passes a Shift state (a bit shifted that
// nobody asked for), or Capture, Update or Test-Logic-Reset more often than
// the shortest path does.
constexpr const char* kPaths[16][16] = {
    {"1", "0", "01", "011", "010", "0110", "0100", "01100", "0101", "01101", "01010", "011010", "010101", "0110101", "01011", "011011"},
    {"111", "0", "1", "11", "10", "110", "100", "1100", "101", "1101", "1010", "11010", "10101", "110101", "1011", "11011"},
    {"11", "110", "0111", "1", "0", "10", "00", "100", "01", "101", "010", "1010", "0101", "10101", "011", "1011"},
    {"1", "10", "101", "01111", "1010", "0", "10100", "00", "10101", "01", "101010", "010", "1010101", "0101", "101011", "011"},
    {"11111", "110", "111", "1111", "1110", "11110", "0", "111100", "1", "111101", "10", "1111010", "101", "11110101", "11", "1111011"},
    {"11111", "110", "111", "1111", "1110", "11110", "11100", "0", "11101", "1", "111010", "10", "1110101", "101", "111011", "11"},
    {"11111", "110", "111", "1111", "1110", "11110", "0", "111100", "1", "111101", "10", "1111010", "101", "11110101", "11", "1111011"},
    {"11111", "110", "111", "1111", "1110", "11110", "11100", "0", "11101", "1", "111010", "10", "1110101", "101", "111011", "11"},
    {"1111", "10", "11", "111", "110", "1110", "010", "11100", "1101", "11101", "0", "111010", "01", "1110101", "1", "111011"},
    {"1111", "10", "11", "111", "110", "1110", "1100", "010", "1101", "0101", "11010", "0", "110101", "01", "11011", "1"},
    {"11111", "110", "111", "1111", "1110", "11110", "10", "111100", "11101", "111101", "0", "1111010", "1", "11110101", "11", "1111011"},
    {"11111", "110", "111", "1111", "1110", "11110", "11100", "10", "11101", "111101", "111010", "0", "1110101", "1", "111011", "11"},
    {"1111", "10", "11", "111", "110", "1110", "0", "11100", "1101", "11101", "11010", "111010", "0101", "1110101", "1", "111011"},
    {"1111", "10", "11", "111", "110", "1110", "1100", "0", "1101", "11101", "11010", "111010", "110101", "0101", "11011", "1"},
    {"111", "0", "1", "11", "10", "110", "100", "1100", "101", "1101", "1010", "11010", "10101", "110101", "1011", "11011"},
    {"111", "0", "1", "11", "10", "110", "100", "1100", "101", "1101", "1010", "11010", "10101", "110101", "1011", "11011"},
};

int ControlOffset(TapState state)
{
    // The enumeration runs through the DR column and then the IR column, while the controls
    // alternate between them. Shift-DR is 4 and gets 2 + 2 * 2 = 6; Shift-IR is 11 and gets 3 + 2
    // * 2 = 7.
    const int s = static_cast<int>(state);
    if (s < 2)
        return s;
    return s <= static_cast<int>(S::UpdateDR) ? 2 + (s - 2) * 2 : 3 + (s - static_cast<int>(S::SelectIRScan)) * 2;
}

// x is the right edge of the box and y its top: Shift-DR's box begins at 40 and is 16 wide, so its
// loop leaves at (56, 31) and returns at (56, 29).
std::vector<GridPoint> Loop(int x, int y)
{
    // The small octagon beside a box for a state that holds on one TMS value.
    return {{x, y + 3}, {x + 1, y + 5}, {x + 3, y + 5}, {x + 4, y + 3},
            {x + 4, y + 1}, {x + 3, y - 1}, {x + 1, y - 1}, {x, y + 1}};
}

std::array<TapDiagramState, 16> BuildStates()
{
    // Each row gives the box's corner, the arrow taken on TMS 0, then the one on TMS 1. Arrows may
    // share a stretch: both Update states run into Run-Test/Idle along (16, 68) to (16, 16).
    return {{
        {S::TestLogicReset, "Test-Logic-Reset", {8, 4}, {{16, 8}, {16, 12}},
         {{8, 7}, {7, 9}, {5, 9}, {4, 7}, {4, 5}, {5, 3}, {7, 3}, {8, 5}}, kDarkBlue},
        {S::RunTestIdle, "Run-Test/Idle", {8, 12}, {{8, 15}, {7, 17}, {5, 17}, {4, 15}, {4, 13}, {5, 11}, {7, 11}, {8, 13}},
         {{24, 14}, {40, 14}}, kRed},
        {S::SelectDRScan, "Select DR-Scan", {40, 12}, {{48, 16}, {48, 20}}, {{56, 14}, {72, 14}}, std::nullopt},
        {S::CaptureDR, "Capture-DR", {40, 20}, {{48, 24}, {48, 28}}, {{40, 22}, {38, 22}, {38, 38}, {40, 38}}, std::nullopt},
        {S::ShiftDR, "Shift-DR", {40, 28}, Loop(56, 28), {{48, 32}, {48, 36}}, kGreen},
        {S::Exit1DR, "Exit1-DR", {40, 36}, {{48, 40}, {48, 44}}, {{56, 38}, {62, 38}, {62, 62}, {56, 62}}, std::nullopt},
        {S::PauseDR, "Pause-DR", {40, 44}, Loop(56, 44), {{48, 48}, {48, 52}}, kRed},
        {S::Exit2DR, "Exit2-DR", {40, 52}, {{40, 54}, {36, 54}, {36, 30}, {40, 30}}, {{48, 56}, {48, 60}}, std::nullopt},
        {S::UpdateDR, "Update-DR", {40, 60}, {{52, 64}, {52, 68}, {16, 68}, {16, 16}},
         {{44, 64}, {44, 66}, {34, 66}, {34, 14}, {40, 14}}, std::nullopt},
        {S::SelectIRScan, "Select IR-Scan", {72, 12}, {{80, 16}, {80, 20}}, {{88, 14}, {90, 14}, {90, 6}, {24, 6}},
         std::nullopt},
        {S::CaptureIR, "Capture-IR", {72, 20}, {{80, 24}, {80, 28}}, {{72, 22}, {70, 22}, {70, 38}, {72, 38}}, std::nullopt},
        {S::ShiftIR, "Shift-IR", {72, 28}, Loop(88, 28), {{80, 32}, {80, 36}}, kGreen},
        {S::Exit1IR, "Exit1-IR", {72, 36}, {{80, 40}, {80, 44}}, {{88, 38}, {94, 38}, {94, 62}, {88, 62}}, std::nullopt},
        {S::PauseIR, "Pause-IR", {72, 44}, Loop(88, 44), {{80, 48}, {80, 52}}, kRed},
        {S::Exit2IR, "Exit2-IR", {72, 52}, {{72, 54}, {68, 54}, {68, 30}, {72, 30}}, {{80, 56}, {80, 60}}, std::nullopt},
        {S::UpdateIR, "Update-IR", {72, 60}, {{84, 64}, {84, 68}, {16, 68}, {16, 16}},
         {{76, 64}, {76, 66}, {34, 66}, {34, 14}, {40, 14}}, std::nullopt},
    }};
}

} // namespace

const std::array<TapDiagramState, 16>& TapDiagramStates()
{
    static const std::array<TapDiagramState, 16> states = BuildStates();
    return states;
}

const TapDiagramState& TapDiagramStateOf(TapState state)
{
    // The build order is the TapState order.
    return TapDiagramStates()[static_cast<int>(state)];
}

int TapControlId(TapState state, int firstId) { return firstId + ControlOffset(state); }

std::optional<TapState> TapStateOfControl(int id, int firstId)
{
    // Searching with TapControlId itself keeps the two directions in step. With a firstId of 1000,
    // 1007 gives Shift-IR and 1016 matches nothing.
    for (int s = 0; s < platform::jtag::kTapStateCount; ++s)
        if (TapControlId(static_cast<TapState>(s), firstId) == id)
            return static_cast<TapState>(s);
    return std::nullopt;
}

const std::string& TapDiagramPath(TapState from, TapState to)
{
    static const auto table = [] {
        std::array<std::array<std::string, 16>, 16> t;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                t[r][c] = kPaths[r][c];
        return t;
    }();
    // Row and column are control offsets, not TapState numbers. Run-Test/Idle to Pause-IR is row
    // 1, column 11: "11010" passes Select-DR-Scan, Select-IR-Scan, Capture-IR and Exit1-IR. A
    // state's path to itself is not empty either, such as "0" for Run-Test/Idle.
    return table[ControlOffset(from)][ControlOffset(to)];
}

void CTapArrow::SetMode(int mode)
{
    m_mode = mode;
    // A mode other than 1 or 2 counts as Normal, so 0 is what takes a highlight away.
    m_layer = mode == 1 ? ArrowMode::LastMove : mode == 2 ? ArrowMode::Preview : ArrowMode::Normal;
}

CTapDiagram::CTapDiagram()
{
    for (const TapDiagramState& s : TapDiagramStates()) {
        CTapStateNode& node = m_nodes[static_cast<int>(s.state)];
        node.id = s.state;
        node.next0 = platform::jtag::NextTapState(s.state, false);
        node.next1 = platform::jtag::NextTapState(s.state, true);
        for (const GridPoint& p : s.arrow0)
            node.arrow0.AddPoint(p.x, p.y);
        for (const GridPoint& p : s.arrow1)
            node.arrow1.AddPoint(p.x, p.y);
        for (int t = 0; t < platform::jtag::kTapStateCount; ++t)
            node.AddPath(static_cast<TapState>(t), TapDiagramPath(s.state, static_cast<TapState>(t)));
    }
}

void CTapDiagram::ApplyTMSString(TapState from, TapState to, int mode)
{
    // Each digit marks the arrow that leaves the current node, then steps to its successor:
    // Run-Test/Idle to Shift-DR, "100", takes arrow1 of Run-Test/Idle, then arrow0 of Select
    // DR-Scan and of Capture-DR. An arrow holds one mode, so mode 0 also wipes a highlight that
    // another path put on it.
    CTapStateNode* node = &m_nodes[static_cast<int>(from)];
    for (const char c : node->GetPath(to)) {
        CTapArrow& arrow = c == '0' ? node->arrow0 : node->arrow1;
        arrow.SetMode(mode);
        node = &m_nodes[static_cast<int>(c == '0' ? node->next0 : node->next1)];
    }
}

void CTapDiagram::ClockPath(TapState from, TapState to, const std::function<void(bool tms)>& clock) const
{
    for (const char c : Node(from).GetPath(to))
        clock(c != '0');
}

void CTapDiagram::SetStart(TapState state)
{
    // m_moved is needed because equal states do not mean that there was no move: a move from a
    // state to itself has a path and lights arrows.
    if (m_moved)
        ApplyTMSString(m_previous, m_current, 0);
    m_previous = m_current = state;
    m_moved = false;
}

void CTapDiagram::MoveTo(TapState state)
{
    // The old move is cleared first; the new one may use some of the same arrows, and clearing
    // later would wipe them.
    if (m_moved)
        ApplyTMSString(m_previous, m_current, 0);
    m_previous = m_current;
    m_current = state;
    m_moved = true;
    ApplyTMSString(m_previous, m_current, 1);
}

bool CTapDiagram::Press(TapState pressed)
{
    // Pressing the Shift state the diagram is in is refused before any arrow changes, so the last
    // move stays lit.
    if ((pressed == S::ShiftDR || pressed == S::ShiftIR) && pressed == m_current)
        return false;
    if (m_moved)
        ApplyTMSString(m_previous, m_current, 0);
    ApplyTMSString(m_current, pressed, 2);
    return true;
}

void CTapDiagram::Release(TapState released)
{
    // released has to be the state given to Press, with no MoveTo in between, or the path cleared
    // is not the one lit. The last move is lit again afterwards because Press took it away and the
    // two may share arrows.
    ApplyTMSString(m_current, released, 0);
    if (m_moved)
        ApplyTMSString(m_previous, m_current, 1);
}

void CTapDiagram::ForEachArrow(const std::function<void(const CTapArrow&)>& draw) const
{
    // Highlighted arrows come after the normal ones, so that where arrows overlap on the grid the
    // highlight is drawn on top.
    for (const ArrowMode layer : {ArrowMode::Normal, ArrowMode::LastMove, ArrowMode::Preview})
        for (const CTapStateNode& node : m_nodes)
            for (const CTapArrow* arrow : {&node.arrow0, &node.arrow1})
                if (arrow->Layer() == layer)
                    draw(*arrow);
}

} // namespace stepper
