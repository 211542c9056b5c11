#pragma once

#include <memory>

class XcfProject;

namespace chainview {

class CMyListView;

// The chain scanner as the chain view's auto-scan sees it. The scanner lives
// in a library above the chain view, so the view reaches it through these two
// interfaces, which the shell hands in through ProgramState.

// One scanner serves one scan attempt.
class BoardScanner {
public:
    virtual ~BoardScanner() = default;
    // The cable engine from the cable settings; 0 when set up.
    virtual int InitCable() = 0;
    // Appends the chain the board answers with to the project. Mode 0 tries
    // the older in-system-programming protocol first, mode 1 scans a JTAG
    // chain only. Negative on failure.
    virtual int ScanBoard(XcfProject* project, bool progConnected, bool doneConnected, int mode) = 0;
};

class BoardScanService {
public:
    virtual ~BoardScanService() = default;
    // Port and cable ready for the view's cable work: 1 when ready, less
    // after telling the user.
    virtual int InitCable(CMyListView& view) = 0;
    // Leaves the cable's pins at the project's levels and releases the port.
    virtual void SetCablePins(CMyListView& view) = 0;
    virtual std::unique_ptr<BoardScanner> NewScanner() = 0;
};

} // namespace chainview
