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
// has no TRST column, marks only the signals the diagnosis suspects, names
// a detected device as the database does, as on the expected side, and
// compares devices by name alone.
struct BoardDiagnosticsVariant {
    bool trstColumn = true;
    bool levelMarks = true; // QOREN and TRST at a wrong level on devices of the 5 or 6 pin kind
    bool detectedDatabaseName = false; // else the chain device's code name
    // A known board device other than the four "JTAG-" pseudo-devices is
    // named when its database name differs from the configured device's,
    // whatever the IDs; else Tarkon's rule (the configured device not of
    // the bypass kind, the IDs and the name list differing too).
    bool mismatchByName = false;
    // Only the four "JTAG-" pseudo-devices go without an expected ID and
    // show their detected ID in eight digits; else also the flash
    // programmer and NARV2C/T devices.
    bool pseudoOnlyBypass = false;
    // The fixed text under the grid.
    const char* note = "Note: \n    The code can not pin-point the exact location of the problems, but the following "
                       "diagnostics\n    should be able to help isolate the problems.\n    Check the pins containing a "
                       "question mark for possible problems.";
};

// The configured project beside the board project the diagnosis left (its
// devices may be renamed after their name list): the expected and detected
// devices and IDs of each chain, and a mark on each cable signal that the
// diagnosis suspects or whose level a device of the 5 or 6 pin kind shows
// wrong. Either project may be null.
BoardDiagnosticsView DiagnoseBoardView(const XcfProject* config, XcfProject* board, const DeviceList* database,
                                       const BoardDiagnosticsVariant& variant = {});

} // namespace dialogs
