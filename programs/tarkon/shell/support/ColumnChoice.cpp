/*
 * Works out which chain grid columns are shown and which are still on offer, and stores the
 * choice. Both lists are filtered from the titles passed in, and saving reuses the same filter, so
 * the fixed column and repeated titles cannot slip in through a caller's list.
 */
#include "programs/tarkon/shell/support/ColumnChoice.h"

#include <algorithm>

#include "base/Blanks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace tarkon {

const std::vector<std::string>& ColumnVocabulary()
{
    static const std::vector<std::string> columns = {
        "Device List",   "FileName/IR-Length", "Operation",          "Status",       "Device Family",
        "Device Package", "Device FullName",   "Device Description", "Device Vendor", "Checksum/CRC",
        "UES/USERCODE",  "BSDL FileName",      "File Date/Time"};
    return columns;
}

// The fixed column is never offered nor listed among the chosen ones, so it
// is stored once, first, whatever the settings held.
std::vector<std::string> DisplayedColumns(const std::vector<std::string>& titles)
{
    std::vector<std::string> shown;
    for (const std::string& t : titles)
        if (t != kFixedColumn && std::find(shown.begin(), shown.end(), t) == shown.end())
            shown.push_back(t);
    return shown;
}

std::vector<std::string> AvailableColumns(const std::vector<std::string>& titles)
{
    // Follows the vocabulary's order, not the user's; a title outside the vocabulary is never
    // offered.
    std::vector<std::string> offered;
    for (const std::string& c : ColumnVocabulary())
        if (c != kFixedColumn && std::find(titles.begin(), titles.end(), c) == titles.end())
            offered.push_back(c);
    return offered;
}

std::vector<std::string> SaveColumns(ShellContext& context, const std::vector<std::string>& displayed)
{
    std::vector<std::string> titles = {kFixedColumn};
    for (const std::string& d : DisplayedColumns(displayed))
        titles.push_back(std::string(bkit::TrimSpace(d)));
    // The count includes the fixed column: {"Status", "Device List", "Status"} stores 2, then
    // Column0 "Device List" and Column1 "Status". Higher-numbered keys from an earlier, longer
    // choice are not cleared here, so the count marks where the list ends.
    WriteSetting(context, "Column", "Number Column", std::to_string(titles.size()));
    for (std::size_t i = 0; i < titles.size(); ++i)
        WriteSetting(context, "Column", "Column" + std::to_string(i), titles[i]);
    return titles;
}

} // namespace tarkon
