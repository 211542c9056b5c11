/*
 * Fills the cable and port choices from the stored settings and works out how the flash is wired
 * to the cable, or which application note shows instead. OnInitDialog comes first, because its USB
 * branch sets the cable name that FillGrid uses to pick the pin rows. UpdateSignalsView then reads
 * the families and flash count in the shared state and rebuilds both grids from the records.
 * Clicks change only the grid, so they are lost on the next rebuild unless SaveSetting has first
 * written them to the records.
 */
#include "programs/tarkon/dialogs/flash/FpgaLoaderHardware.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "cable/CableLink.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/FamilyRules.h"

namespace dialogs {

namespace {

// Tries the part at each start position, ignoring case. Testing i + n against the size, rather
// than subtracting, keeps the unsigned arithmetic from wrapping when the part is longer than the
// text; the loop is then skipped and the result is false.
bool HasNoCase(const std::string& text, const char* part)
{
    const std::size_t n = std::strlen(part);
    for (std::size_t i = 0; i + n <= text.size(); ++i)
        if (::strncasecmp(text.c_str() + i, part, n) == 0)
            return true;
    return false;
}

// FillGrid and SaveSetting find cells by comparing these exact texts, so a renamed pin or signal
// must change there too. INIT exists only among the USB pins, and QOREN stands where USB has PROG.
const std::vector<std::string> kUsbPins = {"INIT", "PROG", "TDO", "TDI", "TCK"};
const std::vector<std::string> kOtherPins = {"QOREN", "TDO", "TDI", "TCK"};
const std::vector<std::string> kSpiSignals = {"Q-DataOutput", "S-ChipSelect", "C-Clock", "D-DataInput"};
const std::vector<std::string> kParallelSignals = {"OE-OutputEn", "CE-ChipEn", "WE-WriteEn", "RY/BY-Ready"};

} // namespace

// An absent row or column gives kText, the same as a cell where no connection is possible.
// SaveSetting relies on this when it asks for both PROG and QOREN, since a grid has only one of
// them.
std::uint8_t SignalGrid::At(const std::string& row, const std::string& column) const
{
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (rows[r] == row && columns[c] == column)
                return cells[r][c];
    return kText;
}

HardwarePageModel::HardwarePageModel(tarkon::ShellContext& context, FpgaLoaderState& state, FpgaLoaderRecords& records)
    : m_context(context), m_state(state), m_records(records)
{
}

// Sets up the parallel port list first; a stored USB cable then replaces that list with the links
// found.
void HardwarePageModel::OnInitDialog()
{
    cable.Reset();
    for (const char* c : {"BRENVOK", "PELMOR", "USB", "USB2"})
        cable.Add(c);
    port.Reset();
    for (const char* p : {"0x03BC", "0x0378", "0x0278"})
        port.Add(p);
    const std::string storedPort = tarkon::ReadSetting(m_context, kPortCableSection, kKeyPort);
    const bool parallelPort = !storedPort.empty() && storedPort != "0x" && storedPort != "COM1" &&
                              storedPort != "COM2" && storedPort != "COM3" && storedPort != "COM4" &&
                              !HasNoCase(storedPort, "EzUSB-") && !HasNoCase(storedPort, "FTUSB-");
    if (parallelPort) {
        // A stored "0x0278" selects index 2, while an address outside the list passes -1 rather
        // than picking a wrong port.
        const auto at = std::find(port.items.begin(), port.items.end(), storedPort);
        port.Select(at == port.items.end() ? -1 : static_cast<int>(at - port.items.begin()));
    } else {
        port.Select(1);
    }
    const std::string storedCable = tarkon::ReadSetting(m_context, kPortCableSection, kKeyCable);
    if (storedCable == "USB2") {
        cable.Select(3);
        port.Reset();
        const int count = fnSearchFTUsbLink(nullptr);
        for (int i = 0; i < count; ++i)
            port.Add("FTUSB-" + std::to_string(i));
        // Keeps one entry in the list, so that the fallback selection of index 0 has something to
        // select.
        if (count <= 0)
            port.Add("FTUSB-0");
        const auto at = std::find(port.items.begin(), port.items.end(), storedPort);
        port.Select(at == port.items.end() ? 0 : static_cast<int>(at - port.items.begin()));
        m_strPort = port.text;
    } else if (storedCable == "USB") {
        cable.Select(2);
        port.Reset();
        // Only numbers whose search returns 0 are listed, so an index need not equal the port
        // number: if 0 and 3 are found, a stored "EzUSB-3" selects index 1.
        for (int i = 0; i < 16; ++i) {
            const std::string name = "EzUSB-" + std::to_string(i);
            if (fnSearchUsbLink(name.c_str()) == 0)
                port.Add(name);
        }
        if (port.items.empty())
            port.Add("EzUSB-0");
        const auto at = std::find(port.items.begin(), port.items.end(), storedPort);
        port.Select(at == port.items.end() ? 0 : static_cast<int>(at - port.items.begin()));
        m_strCable = "USB";
    } else {
        cable.Select(storedCable == "PELMOR" ? 1 : 0);
    }
}

// True only for rule result 2; result 1 is tested separately in UpdateSignalsView to choose the
// application note. Clicking and saving are limited to this group.
bool HardwarePageModel::ParallelGroup2() const
{
    return !m_state.flashFamily.empty() && IsParallelFlashDevice(m_state.flashFamily.c_str()) == 2;
}

// Starts with all cells at kText and then marks the possible connections. Without marks the grid
// shows its headings only, and OnGridCellClick leaves such cells alone.
void HardwarePageModel::FillGrid(SignalGrid& g, bool second, bool parallel, bool marks) const
{
    const bool usb = m_strCable == "USB" || m_strCable == "USB2";
    g.rows = usb ? kUsbPins : kOtherPins;
    g.columns = parallel ? kParallelSignals : kSpiSignals;
    g.cells.assign(g.rows.size(), std::vector<std::uint8_t>(g.columns.size(), SignalGrid::kText));
    g.shown = true;
    if (!marks)
        return;
    // Clock, data input and chip select are shared by both flashes, but with USB each flash has
    // its own data output pin: TDO for the first, INIT for the second. Without USB there is no
    // INIT row, so the second grid keeps TDO. Only the WE and RY/BY cells depend on the records.
    for (std::size_t r = 0; r < g.rows.size(); ++r) {
        for (std::size_t c = 0; c < g.columns.size(); ++c) {
            const std::string& pin = g.rows[r];
            const std::string& signal = g.columns[c];
            std::uint8_t& v = g.cells[r][c];
            if ((pin == "TCK" && signal == "C-Clock") || (pin == "TDI" && signal == "D-DataInput"))
                v = SignalGrid::kConnected;
            else if (pin == "TDO" && signal == "Q-DataOutput")
                v = second && usb ? SignalGrid::kText : SignalGrid::kConnected;
            else if (pin == "INIT" && signal == "Q-DataOutput")
                v = second ? SignalGrid::kConnected : SignalGrid::kText;
            else if ((pin == "PROG" || pin == "QOREN") && signal == "S-ChipSelect")
                v = SignalGrid::kConnected;
            else if ((pin == "PROG" || pin == "QOREN") && signal == "WE-WriteEn")
                v = m_records.weConnect ? SignalGrid::kConnected : SignalGrid::kOpen;
            else if (pin == "INIT" && signal == "RY/BY-Ready")
                v = m_records.busyConnect ? SignalGrid::kConnected : SignalGrid::kOpen;
        }
    }
}

// Clears the results of the previous call first, because the application note branches return
// early and would otherwise leave old grids showing. The 22V10A family is tested before the FPGA
// rule, and grids are built only when neither applies.
void HardwarePageModel::UpdateSignalsView()
{
    grid = SignalGrid{};
    grid2 = SignalGrid{};
    appNote.clear();
    note = Note::None;
    symbolLabel = "Logic Symbol Diagram";
    symbol = Symbol::None;
    const std::string& family = m_state.cpldFamily;
    if (family == "Halvek 22V10A") {
        symbolLabel.clear();
        note = Note::Halvek22V10A;
        appNote = m_context.g_strStartDir + "/documents/application notes/Halvek22V10A SPI Loader.pdf";
        return;
    }
    if (IsFPGADevice(m_context, family.c_str())) {
        symbolLabel.clear();
        const bool parallelNote = IsParallelFlashDevice(m_state.flashFamily.c_str()) == 1;
        note = parallelNote ? Note::ParallelFlashProgrammer : Note::SpiFlashProgrammer;
        appNote = m_context.g_strStartDir + (parallelNote ? "/documents/application notes/ParallelFlashProgrammerIP.pdf"
                                                          : "/documents/application notes/SPIFlashProgrammerIP.pdf");
        return;
    }
    const bool two = m_state.flashDeviceCount > 1;
    gridFontSize = two ? 80 : 90;
    // With no flash chosen yet, an SPI grid without marks is shown.
    if (m_state.flashFamily.empty()) {
        symbol = Symbol::Spi;
        FillGrid(grid, false, false, false);
        return;
    }
    const bool parallel = ParallelGroup2();
    if (parallel)
        symbol = Symbol::Parallel;
    else if (two)
        symbolLabel = "Device #2 Signals Connection";
    else
        symbol = Symbol::Spi;
    FillGrid(grid, false, parallel, true);
    if (two)
        FillGrid(grid2, true, parallel, true);
}

// Toggles a cell of the first grid between open and connected. The bounds are checked before
// indexing, so an empty grid ignores the click.
void HardwarePageModel::OnGridCellClick(int row, int column)
{
    if (!ParallelGroup2() || row < 0 || column < 0 || row >= static_cast<int>(grid.rows.size()) ||
        column >= static_cast<int>(grid.columns.size()))
        return;
    std::uint8_t& v = grid.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    if (v != SignalGrid::kText)
        v = v == SignalGrid::kOpen ? SignalGrid::kConnected : SignalGrid::kOpen;
}

int HardwarePageModel::SaveSetting()
{
    if (!ParallelGroup2())
        return 0;
    // kText (0xFF) is greater than kConnected (0xFC), so the absent pin must become 0 before the
    // maximum is taken. With USB and PROG connected this gives max(0xFC, 0) = 0xFC, which counts
    // as connected; unmapped, QOREN's 0xFF would win and the comparison would fail.
    const std::uint8_t we = std::max(grid.At("PROG", "WE-WriteEn") == SignalGrid::kText ? 0 : grid.At("PROG", "WE-WriteEn"),
                                     grid.At("QOREN", "WE-WriteEn") == SignalGrid::kText ? 0 : grid.At("QOREN", "WE-WriteEn"));
    m_records.weConnect = we == SignalGrid::kConnected;
    m_records.busyConnect = grid.At("INIT", "RY/BY-Ready") == SignalGrid::kConnected;
    return 0;
}

} // namespace dialogs
