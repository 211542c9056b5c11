/*
 * Turns the detected cables into the list dialog's rows, and the dialog's selection and focus into
 * one row index.
 */
#include "cable/CableDetected.h"

namespace cablelink {

std::vector<DetectedCableRow> DetectedCableRows(const std::vector<CCableDetected>& cables)
{
    std::vector<DetectedCableRow> rows;
    for (std::size_t i = 0; i < cables.size(); ++i) {
        const CCableDetected& c = cables[i];
        if (*c.GetCableType() == '\0')
            continue;
        // The number is the record's place in the full list, so a skipped second record leaves 1
        // and 3.
        rows.push_back({std::to_string(i + 1), c.GetCableType(), c.GetPortSetting(), c.GetDescription()});
    }
    return rows;
}

int ChosenCableRow(const std::vector<bool>& selected, int focused)
{
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(selected.size()); ++i)
        if (selected[static_cast<std::size_t>(i)] && i == focused)
            chosen = i;
    return chosen;
}

} // namespace cablelink
