#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CInterface;

namespace cablelink {

class CableSetupHost;

// The rules of the "Cable Signal Tests" dialog without its window: the grid
// of the cable's signals (rows) and four actions (columns), at most one
// drive action ticked per signal, and the runs of the ticked actions on the
// cable, once (Apply) or cycle after cycle until stopped (Loop), with the
// reads of TDO, DONE and INIT recorded and reported to the log file.
class SignalTestModel {
public:
    enum Column { kToggle, kHoldHigh, kHoldLow, kRead, kColumnCount };

    // The cable type shown in the setup dialog's box and its three pin flags.
    SignalTestModel(CableSetupHost& host, std::string cableType, bool progConnected, bool doneConnected,
                    bool initConnected);
    ~SignalTestModel();
    SignalTestModel(const SignalTestModel&) = delete;
    SignalTestModel& operator=(const SignalTestModel&) = delete;

    static const std::vector<std::string>& ColumnTitles();
    const std::vector<std::string>& RowTitles() const { return m_rows; }
    bool Selectable(int column, int row) const;
    bool Ticked(int column, int row) const;
    // A click on a cell: Read cells flip; a drive action clears the row's
    // other drive actions and flips.
    void CellClicked(int column, int row);

    // "&Power Check": the cable started; true when it answers.
    using Led = std::function<void(int state)>;
    bool PowerCheck(const Led& led);
    // "&Apply": the ticked actions once, the toggles 1-0-1 with the delay
    // after the first 1. False when the cable did not start.
    bool Apply(const std::string& delayText, const Led& led);
    // "&Loop": cycles until stop is seen at the start of one. False when the
    // cable did not start.
    bool Loop(const std::string& clockText, const std::string& delayText, const std::atomic<bool>& stop,
              const Led& led);
    // "&View Log": the log file in the editor.
    void ViewLog();

    // The report lines of the last run ("TDO(...)\r\n" ...), as written.
    const std::vector<std::string>& Reports() const { return m_reports; }
    int Cycles() const { return m_cycles; }
    bool HasCable() const { return m_cable != nullptr; }
    // The dialog's end: the cable object goes.
    void Close();

    // An edit's number: unsigned, anything else 0.
    static unsigned ParseCount(const std::string& text);

    // One signal's samples: sample k in bit k % 8 of byte k / 8.
    struct Record {
        std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(1025, 0);
        int taken = 0;
        int recorded = 0;
        bool read = false;
        void Take(bool bit, bool keep);
        std::string Hex() const;
    };

private:
    enum Signal { kTdo, kDone, kInit, kSignalCount };
    bool Start(const Led& led);
    bool UsbCable() const;
    bool QueuedReads() const;
    void Drive(const std::string& row, bool high);
    void Sample(const std::string& row);
    void Visit(bool forward, const std::function<void(int column, int row)>& act);
    void PassOne();
    void PassTwo(bool looping);
    void PassThree();
    void AfterLoopCell();
    void WriteReports();

    CableSetupHost& m_host;
    std::string m_cableType;
    std::vector<std::string> m_rows;
    std::vector<std::vector<int>> m_cells; // -1 not selectable, 0 clear, 1 ticked
    std::unique_ptr<CInterface> m_cable;
    Record m_records[kSignalCount];
    std::vector<std::string> m_reports;
    int m_cellCounter = 0;
    int m_cycles = 0;
};

} // namespace cablelink
