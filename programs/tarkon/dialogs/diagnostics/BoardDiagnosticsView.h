#pragma once

#include <string>
#include <utility>
#include <vector>

class DeviceList;
class XcfProject;

namespace dialogs {

// What the Board Diagnostics dialog shows: its grid's cell columns, its
// rows of four texts (row 0 the headings, "CHAIN-MARK" rows between the
// first and second chain), the cells suspected, and the reports the
// dialog makes while it fills the grid.
struct BoardDiagnosticsView {
    std::vector<std::string> columns;
    struct Row {
        std::string text[4];
    };
    std::vector<Row> rows;
    // The grid is laid out only with a board project.
    bool laidOut = false;
    // (column, row) of every suspected cell; a cell suspected twice once.
    std::vector<std::pair<int, int>> marks;
    struct Report {
        bool box; // also in a box, not only the log
        std::string text;
    };
    std::vector<Report> reports;
};

// Where a program's diagnosis view differs from Tarkon's: the programmer
// has no TRST column, marks only the signals the diagnosis suspects and
// names a detected device as the database does, as on the expected side.
struct BoardDiagnosticsVariant {
    bool trstColumn = true;
    bool levelMarks = true; // QOREN and TRST at a wrong level on devices of the 5 or 6 pin kind
    bool detectedDatabaseName = false; // else the chain device's code name
};

// The configured project beside the board project the diagnosis left (its
// devices may be renamed after their name list): the expected and detected
// devices and IDs of each chain, and a mark on each cable signal that the
// diagnosis suspects or whose level a device of the 5 or 6 pin kind shows
// wrong. Either project may be null.
BoardDiagnosticsView DiagnoseBoardView(const XcfProject* config, XcfProject* board, const DeviceList* database,
                                       const BoardDiagnosticsVariant& variant = {});

} // namespace dialogs
