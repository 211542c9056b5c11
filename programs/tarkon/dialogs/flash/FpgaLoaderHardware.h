#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/ChoiceBox.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderSheet.h"

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// A grid of connections between the cable's pins (rows) and the flash's
// signals (columns): 0xFC connected, 0 not, 0xFF no connection possible.
struct SignalGrid {
    static constexpr std::uint8_t kConnected = 0xFC, kOpen = 0, kText = 0xFF;
    std::vector<std::string> rows, columns;
    std::vector<std::vector<std::uint8_t>> cells;
    std::uint8_t At(const std::string& row, const std::string& column) const;
    bool shown = false;
};

// "Hardware Setup": the cable and port of the settings, and the wiring of
// the flash to the cable, or the application note of an FPGA loader.
class HardwarePageModel {
public:
    HardwarePageModel(tarkon::ShellContext& context, FpgaLoaderState& state, FpgaLoaderRecords& records);

    ChoiceBox cable, port;
    // "USB" for a USB cable found at opening.
    std::string m_strCable, m_strPort;
    SignalGrid grid, grid2;
    // The label beside the grid: "Logic Symbol Diagram" over the flash's
    // logic symbol, or "Device #2 Signals Connection" over the second grid;
    // empty when an application note shows instead.
    std::string symbolLabel;
    // The logic symbol shown: none, an SPI flash's or a parallel flash's.
    enum class Symbol { None, Spi, Parallel };
    Symbol symbol = Symbol::None;
    // The grids' font in tenths of a point: smaller with two grids.
    int gridFontSize = 90;
    // The application note shown instead of a grid (a path under the
    // program folder), empty when a grid shows, and which loader's it is.
    std::string appNote;
    enum class Note { None, Halvek22V10A, SpiFlashProgrammer, ParallelFlashProgrammer };
    Note note = Note::None;

    void OnInitDialog();
    void UpdateSignalsView();
    void OnGridCellClick(int row, int column);
    int SaveSetting();

private:
    bool ParallelGroup2() const;
    void FillGrid(SignalGrid& g, bool second, bool parallel, bool marks) const;

    tarkon::ShellContext& m_context;
    FpgaLoaderState& m_state;
    FpgaLoaderRecords& m_records;
};

} // namespace dialogs
