/*
 * Lists the ball names of a known package by matching its name against a table of grid layouts and
 * walking the matching grid. PackageBalls picks the layout, Present decides from the geometry
 * whether a position holds a ball, and the layout's missing list then strikes out single balls by
 * name.
 */
#include "bsdl/BsjPackages.h"

#include <algorithm>
#include <initializer_list>

#include "bsdl/BsdlText.h"

namespace bsj {
namespace {

// Row letters by zero-based row, without I, O, Q, S, X and Z, so index 8 is J. The 39 entries just
// cover the largest grid below; a larger grid needs more rows here, as the index is not checked.
constexpr const char* kRows[] = {"A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "J",  "K",  "L",  "M",  "N",
                                 "P",  "R",  "T",  "U",  "V",  "W",  "Y",  "AA", "AB", "AC", "AD", "AE", "AF",
                                 "AG", "AH", "AJ", "AK", "AL", "AM", "AN", "AP", "AR", "AT", "AU", "AV", "AW"};

// Which balls of an n x n grid a package has.
struct Layout {
    std::initializer_list<const char*> names;
    int grid;
    int rings;           // rings 0 to rings - 1 from the edge; 0 for the whole grid
    int centre;          // the central centre x centre balls as well
    bool noCorners;
    std::initializer_list<const char*> missing;
    bool ring5Gaps;      // ring 5 without the six middle balls of each side
};

// In each row the geometry yields as many balls as the number in its names. BGA_272 has four rings
// of a 20 x 20 grid, 400 - 144 = 256, plus 4 x 4 central balls. BGA_492 has 676 - 196 = 480, plus
// 36, less 24 for the gaps.
const Layout kLayouts[] = {
    {{"bga_49", "bga49"}, 7, 0, 0, false, {}, false},
    {{"bga64", "csbga_64"}, 8, 0, 0, false, {}, false},
    {{"bga_100", "bga100", "fpbga_100", "fpbga100", "caBGA_100pin", "caBGA100pin", "caBGA_100"}, 10, 0, 0, false, {}, false},
    {{"bga_144", "bga144", "fpBGA_144pin", "fpBGA144pin", "fpBGA_144", "fpBGA144", "csbga144", "csbga_144"},
     12, 0, 0, false, {}, false},
    {{"csbga132", "csbga_132"}, 14, 3, 0, false, {}, false},
    {{"BGA_208", "BGA208", "fpBGA_208", "fpBGA208"}, 16, 4, 4, false, {}, false},
    {{"fpBGA_256pin", "fpBGA_256"}, 16, 0, 0, false, {}, false},
    {{"BGA_256pin", "BGA256pin"}, 20, 4, 0, false, {}, false},
    {{"BGA_272", "BGA272"}, 20, 4, 4, false, {}, false},
    {{"BGA_352pin", "BGA352pin"}, 26, 4, 0, false, {}, false},
    {{"BGA_388", "BGA388"}, 26, 4, 6, false, {}, false},
    {{"fpBGA_388pin", "fpBGA_388", "fpbga388"}, 22, 4, 10, false, {}, false},
    {{"BGA_432", "BGA432"}, 31, 4, 0, false, {}, false},
    {{"BGA_492", "BGA492"}, 26, 6, 6, false, {}, true},
    {{"fpbga_484", "fpbga484"}, 22, 0, 0, false, {}, false},
    {{"fpbga_516", "fpbga516"}, 30, 4, 10, false, {}, false},
    {{"fpbga_672", "fpbga672"}, 26, 0, 0, true, {}, false},
    {{"fpBGA_676", "fpBGA676"}, 30, 6, 10, false, {}, false},
    {{"lbga_680", "lbga680"}, 39, 5, 0, false, {}, false},
    {{"fpbga_896", "fpbga896"}, 30, 0, 0, true, {}, false},
    {{"fpBGA_900", "fpBGA900"}, 30, 0, 0, false, {}, false},
    {{"fpbga1152"}, 34, 0, 0, false, {"M12", "M23", "AC12", "AC23"}, false},
    {{"fpbga1156"}, 34, 0, 0, false, {}, false},
};

bool Present(const Layout& layout, int r, int c)
{
    const int n = layout.grid;
    // The distance to the nearest edge, 0 for the outermost balls.
    const int ring = std::min(std::min(r, c), std::min(n - 1 - r, n - 1 - c));
    // Must precede the whole-grid return, since the layouts without corners have rings 0.
    if (layout.noCorners && (r == 0 || r == n - 1) && (c == 0 || c == n - 1))
        return false;
    if (layout.rings == 0)
        return true;
    // For grid 20 and centre 4, low is 8 and the block covers indexes 8 to 11 both ways.
    const int low = (n - layout.centre) / 2;
    const bool central = layout.centre > 0 && r >= low && r < low + layout.centre && c >= low && c < low + layout.centre;
    if (central)
        return true;
    if (layout.ring5Gaps && ring == 5) {
        // For grid 26, mid is 10, so indexes 10 to 15 are left out on rows and columns 5 and 20.
        const int mid = (n - 6) / 2;
        const bool sideRow = (r == 5 || r == n - 6) && c >= mid && c < mid + 6;
        const bool sideColumn = (c == 5 || c == n - 6) && r >= mid && r < mid + 6;
        return !sideRow && !sideColumn;
    }
    return ring < layout.rings;
}

} // namespace

std::vector<std::string> PackageBalls(const std::string& package)
{
    std::vector<std::string> balls;
    for (const Layout& layout : kLayouts) {
        const bool named = std::any_of(layout.names.begin(), layout.names.end(),
                                       [&](const char* name) { return bsdl::EqualsNoCase(package, name); });
        if (!named)
            continue;
        // The order is by column from the highest number down, then by row from A: bga_49 starts
        // A7, B7 and ends with G1.
        for (int c = layout.grid - 1; c >= 0; --c) {
            for (int r = 0; r < layout.grid; ++r) {
                if (!Present(layout, r, c))
                    continue;
                std::string ball = kRows[r] + std::to_string(c + 1);
                if (std::find(layout.missing.begin(), layout.missing.end(), ball) == layout.missing.end())
                    balls.push_back(std::move(ball));
            }
        }
        break;
    }
    // Empty when no layout bears the name.
    return balls;
}

} // namespace bsj
