/*
 * Runs the ticked cells of a signal grid on a cable and turns the sampled bits into hex report
 * lines. The constructor fixes the rows by cable type and marks which cells can be ticked; clicks
 * then change only the ticks. Apply and Loop both call Start first, clear the records, walk the
 * grid in passes that drive or sample pins, and end in WriteReports. Samples are kept at once or,
 * when the driver queues its reads, fetched later through read_buff, so the passes and the
 * fetching share the counts in m_records.
 */
#include "cable/SignalTestModel.h"

#include <algorithm>
#include <fstream>

#include "base/TextFormat.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/CableSetupHost.h"

namespace cablelink {

namespace {

// Counted in samples, not bytes: the last one kept, k = 1024, lands in bit 0 of byte 128, well
// inside the record's vector.
constexpr int kRecordLimit = 1025;
constexpr int kReportedBytes = 128;
constexpr int kQueueCells = 1024;

// The flags matter for the USB type only: DONE takes the place of TRST, PROG that of QOREN, and
// INIT adds a seventh row. TDO comes first in each list, a place AfterLoopCell relies on.
std::vector<std::string> SignalRows(const std::string& cable, bool prog, bool done, bool init)
{
    if (cable == kTypeNarvSerial)
        return {"TDO", "TDI", "TMS", "PROG", "TCK", "DONE"};
    if (cable == kTypeUsb) {
        std::vector<std::string> rows = {"TDO", "TDI", "TMS", "TCK"};
        if (init)
            rows.push_back("INIT");
        rows.push_back(done ? "DONE" : "TRST");
        rows.push_back(prog ? "PROG" : "QOREN");
        return rows;
    }
    return {"TDO", "TDI", "TMS", "QOREN", "TRST", "TCK"};
}

bool ReadOnlyRow(const std::string& row)
{
    return row == "TDO" || row == "DONE" || row == "INIT";
}

// 0 means that no pin is set through qor_setpin; Drive then does nothing, and PROG has its own
// call there.
int PinCode(const std::string& row)
{
    if (row == "TDI")
        return kPinTdi;
    if (row == "TCK")
        return kPinTck;
    if (row == "TMS")
        return kPinTms;
    if (row == "QOREN")
        return kPinQoren;
    if (row == "TRST")
        return kPinTrst;
    return 0;
}

} // namespace

void SignalTestModel::Record::Take(bool bit, bool keep)
{
    // Counts samples that are not kept too, because AfterLoopCell needs to know how many reads
    // went into the queue.
    const int k = taken++;
    read = true;
    if (!keep || k >= kRecordLimit)
        return;
    std::uint8_t& byte = bytes[static_cast<std::size_t>(k / 8)];
    // The first bit of a byte clears it, so nothing older shows through in the bits that follow.
    // Sample k = 9 goes to bit 1 of byte 1.
    if (k % 8 == 0)
        byte = 0;
    if (bit)
        byte = static_cast<std::uint8_t>(byte | 1u << (k % 8));
    recorded = k + 1;
}

std::string SignalTestModel::Record::Hex() const
{
    std::string text;
    // Rounds up to whole bytes: 9 samples print 2 bytes. A full record of 1025 samples would need
    // 129 and is cut to 128.
    const int count = std::min((recorded + 7) / 8, kReportedBytes);
    for (int i = 0; i < count; ++i) {
        text += base::FormatText("%02X", bytes[static_cast<std::size_t>(i)]);
        if ((i + 1) % 40 == 0)
            text += "\r\n";
    }
    return text;
}

// The rows are built from m_cableType, not from the parameter, which has been moved from by then;
// this needs m_cableType declared before m_rows.
SignalTestModel::SignalTestModel(CableSetupHost& host, std::string cableType, bool progConnected, bool doneConnected,
                                 bool initConnected)
    : m_host(host), m_cableType(std::move(cableType)),
      m_rows(SignalRows(m_cableType, progConnected, doneConnected, initConnected))
{
    for (const std::string& row : m_rows) {
        std::vector<int> cells(kColumnCount, -1);
        // A cell is open when both tests agree: TDO gets 0 under Read and -1 under the three drive
        // actions, TDI the reverse.
        for (int c = 0; c < kColumnCount; ++c)
            cells[static_cast<std::size_t>(c)] = (c == kRead) == ReadOnlyRow(row) ? 0 : -1;
        m_cells.push_back(cells);
    }
}

// Defined here because the header only forward-declares CInterface, and deleting it through the
// unique_ptr needs the complete type.
SignalTestModel::~SignalTestModel() = default;

void SignalTestModel::Close()
{
    m_cable.reset();
}

const std::vector<std::string>& SignalTestModel::ColumnTitles()
{
    // In the order of the Column enum, whose values index the cells.
    static const std::vector<std::string> titles = {"Toggle(1-0-1)", "Hold High", "Hold Low", "Read"};
    return titles;
}

bool SignalTestModel::Selectable(int column, int row) const
{
    if (row < 0 || row >= static_cast<int>(m_cells.size()) || column < 0 || column >= kColumnCount)
        return false;
    return m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] >= 0;
}

bool SignalTestModel::Ticked(int column, int row) const
{
    return Selectable(column, row) && m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == 1;
}

void SignalTestModel::CellClicked(int column, int row)
{
    if (!Selectable(column, row))
        return;
    std::vector<int>& cells = m_cells[static_cast<std::size_t>(row)];
    int& cell = cells[static_cast<std::size_t>(column)];
    if (column == kRead) {
        cell = cell == 1 ? 0 : 1;
        return;
    }
    // Kept before the loop below clears this cell as well; without it a second click could not
    // untick the action.
    const int was = cell;
    for (int c = 0; c < kRead; ++c)
        if (cells[static_cast<std::size_t>(c)] >= 0)
            cells[static_cast<std::size_t>(c)] = 0;
    cell = was == 1 ? 0 : 1;
}

// Leading spaces are skipped and reading stops at the first non-digit: " 12ms" gives 12, while
// "-5" and an empty text give 0, which the callers take as no delay or no clocks.
unsigned SignalTestModel::ParseCount(const std::string& text)
{
    unsigned long value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size() || text[i] < '0' || text[i] > '9')
        return 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
        if (value > 0xFFFFFFFFul)
            return 0;
    }
    return static_cast<unsigned>(value);
}

// Success needs both a positive result and a cable object, so callers may use m_cable without a
// check after true. A failed start drops any cable held before.
bool SignalTestModel::Start(const Led& led)
{
    const int r = m_host.StartSignalCable(m_cable, led);
    if (r <= 0) {
        m_cable.reset();
        return false;
    }
    return m_cable != nullptr;
}

bool SignalTestModel::UsbCable() const
{
    return fnGetUSBSupport();
}

// A parallel cable behind the driver queue: reads come back when it runs.
bool SignalTestModel::QueuedReads() const
{
    return boolIsNT_System() && !UsbCable();
}

bool SignalTestModel::PowerCheck(const Led& led)
{
    return Start(led);
}

void SignalTestModel::Drive(const std::string& row, bool high)
{
    if (row == "PROG") {
        jtagSetPROG(high ? HIGH : LOW);
        return;
    }
    const int pin = PinCode(row);
    if (pin != 0 && m_cable)
        m_cable->qor_setpin(static_cast<unsigned char>(pin), high ? 1 : 0);
}

// With queued reads the TDO value is not known yet, so the sample is only counted. DONE and INIT
// are kept on a USB cable only; elsewhere they are marked as read with nothing recorded.
void SignalTestModel::Sample(const std::string& row)
{
    if (row == "TDO")
        m_records[kTdo].Take(GetTDO() != 0, !QueuedReads());
    else if (row == "DONE")
        m_records[kDone].Take(GetDONEBit() != 0, UsbCable());
    else if (row == "INIT")
        m_records[kInit].Take(GetINITBit() != 0, UsbCable());
}

// Rows top to bottom and cells left to right, or both the other way.
void SignalTestModel::Visit(bool forward, const std::function<void(int column, int row)>& act)
{
    const int rows = static_cast<int>(m_rows.size());
    for (int i = 0; i < rows; ++i) {
        const int r = forward ? i : rows - 1 - i;
        for (int j = 0; j < kColumnCount; ++j)
            act(forward ? j : kColumnCount - 1 - j, r);
    }
}

// Toggle and Hold High both drive 1 here, Hold Low drives 0. The held levels are not driven again
// in the later passes of the same run.
void SignalTestModel::PassOne()
{
    Visit(true, [this](int c, int r) {
        if (!Ticked(c, r))
            return;
        const std::string& row = m_rows[static_cast<std::size_t>(r)];
        if (c == kRead)
            Sample(row);
        else
            Drive(row, c != kHoldLow);
    });
}

void SignalTestModel::PassTwo(bool looping)
{
    Visit(false, [this, looping](int c, int r) {
        const std::string& row = m_rows[static_cast<std::size_t>(r)];
        if (Ticked(c, r)) {
            if (c == kToggle)
                Drive(row, false);
            else if (c == kRead)
                Sample(row);
        }
        // Counts cells that can be ticked, whether they are or not. The six-row parallel grid has
        // 16, so 1024 cells take 64 cycles.
        if (looping && Selectable(c, r) && QueuedReads())
            AfterLoopCell();
    });
}

void SignalTestModel::PassThree()
{
    Visit(false, [this](int c, int r) {
        if (!Ticked(c, r))
            return;
        const std::string& row = m_rows[static_cast<std::size_t>(r)];
        if (c == kToggle)
            Drive(row, true);
        else if (c == kRead)
            Sample(row);
    });
}

// The driver queue holds what a loop read: at 1024 TDO samples they are
// taken from it; otherwise it is run every 1024 cells so that it stays short.
void SignalTestModel::AfterLoopCell()
{
    Record& tdo = m_records[kTdo];
    // TDO is sampled twice a cycle, so the count reaches 1024 in PassTwo of cycle 512, at the last
    // selectable cell visited. The next PassOne moves it to 1025, so this branch runs once per
    // run.
    if (tdo.read && tdo.taken == kQueueCells) {
        tdo.recorded = 0;
        for (int k = 0; k < kQueueCells; ++k) {
            std::uint8_t& byte = tdo.bytes[static_cast<std::size_t>(k / 8)];
            if (k % 8 == 0)
                byte = 0;
            if (read_buff(k))
                byte = static_cast<std::uint8_t>(byte | 1u << (k % 8));
        }
        tdo.recorded = kQueueCells;
        return;
    }
    // Running the queue earlier would disturb the samples still being gathered for the read-back
    // at 1024.
    if (tdo.read && tdo.taken < kQueueCells)
        return;
    if (++m_cellCounter > kQueueCells - 1) {
        read_buff(0);
        m_cellCounter = 0;
    }
}

bool SignalTestModel::Apply(const std::string& delayText, const Led& led)
{
    if (!Start(led))
        return false;
    for (Record& r : m_records)
        r = Record();
    m_reports.clear();
    if (boolIsNT_System() || UsbCable())
        fnSetBufferAcess();
    PassOne();
    const unsigned delay = ParseCount(delayText);
    if (delay > 0) {
        fnDelay(static_cast<float>(delay));
        if (UsbCable())
            fnSetBufferAcess();
    }
    PassTwo(false);
    PassThree();
    if (QueuedReads()) {
        // The queue runs at the first read; its first two TDO samples come back.
        const bool first = read_buff(0) != 0;
        const bool second = read_buff(1) != 0;
        Record& tdo = m_records[kTdo];
        if (tdo.read) {
            // Sample 0 goes to bit 0 and sample 1 to bit 1: a first read of 1 and a second of 0
            // are reported as TDO(01).
            tdo.bytes[0] = static_cast<std::uint8_t>((first ? 1 : 0) | (second ? 2 : 0));
            tdo.recorded = 2;
        }
    } else if (UsbCable()) {
        fnSetBufferAcess();
    }
    WriteReports();
    return true;
}

bool SignalTestModel::Loop(const std::string& clockText, const std::string& delayText, const std::atomic<bool>& stop,
                           const Led& led)
{
    if (!Start(led))
        return false;
    for (Record& r : m_records)
        r = Record();
    m_reports.clear();
    m_cellCounter = 0;
    m_cycles = 0;
    if (boolIsNT_System() || UsbCable())
        fnSetBufferAcess();
    const unsigned clocks = ParseCount(clockText);
    const unsigned delay = ParseCount(delayText);
    // The stop is looked at between cycles only, so a cycle under way finishes its clocks, delay
    // and passes.
    while (!stop.load()) {
        ++m_cycles;
        // A clock count replaces the grid: only TCK is pulsed, no cell is visited, and so no
        // report line is written.
        if (clocks >= 1) {
            for (unsigned i = 0; i < clocks; ++i) {
                m_cable->qor_setpin(kPinTck, 1);
                m_cable->qor_setpin(kPinTck, 0);
            }
            if (delay < 1) {
                fnSetBufferAcess();
            } else {
                fnDelay(static_cast<float>(delay));
                if (UsbCable())
                    fnSetBufferAcess();
            }
            continue;
        }
        if (delay > 0) {
            fnDelay(static_cast<float>(delay));
            if (UsbCable())
                fnSetBufferAcess();
        }
        // There is no third pass: a toggle goes high in PassOne and low in PassTwo, and the next
        // cycle raises it again.
        PassOne();
        PassTwo(true);
    }
    fnSetBufferAcess();
    WriteReports();
    return true;
}

void SignalTestModel::WriteReports()
{
    // Must follow the order of the Signal enum, which indexes m_records.
    static const char* const names[kSignalCount] = {"TDO", "DONE", "INIT"};
    for (int s = 0; s < kSignalCount; ++s) {
        // Tests that the signal was sampled, not that bits were kept; a signal sampled without
        // keeping gives an empty pair of brackets.
        if (!m_records[s].read)
            continue;
        const std::string line = std::string(names[s]) + "(" + m_records[s].Hex() + ")\r\n";
        m_reports.push_back(line);
        m_host.WriteLog(line);
    }
}

void SignalTestModel::ViewLog()
{
    // The name the shell keeps stays as it is: Linux has no short form.
    const std::string name = m_host.LogFileName();
    if (name.empty())
        return;
    // Opened only to find out whether the file can be read, so that a missing log gets its own
    // message instead of an editor failure.
    if (!std::ifstream(name)) {
        m_host.Box(base::FormatText("\r\nError opening Report file\r\n%s.\r\nNo OPEN is done.\r\n", name.c_str()));
        return;
    }
    if (!m_host.OpenTextFile(name)) {
        const char* text = "Error launching external text editor to view file.\r\n";
        m_host.Box(text);
        m_host.Message(text);
    }
}

} // namespace cablelink
