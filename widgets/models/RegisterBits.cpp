#include <cctype>
#include <iterator>
#include <utility>

#include "base/TextFormat.h"
#include "widgets/models/BitGrid.h"

namespace widgets {

namespace {

using ClockTable = std::pair<const char*, const char*>;

const ClockTable kTableA[] = {
    {"000000000000", "2.5MHz"}, {"001010010001", "4.3MHz"}, {"000011101011", "5.4MHz"},
    {"011101100000", "6.9MHz"}, {"010011100000", "8.1MHz"}, {"011101111101", "9.2MHz"},
    {"010100111101", "10MHz"},  {"011000111001", "13MHz"},  {"000111111011", "15MHz"},
    {"011110110101", "20MHz"},  {"010000110110", "26MHz"},  {"010100110111", "30MHz"},
    {"011100110000", "34MHz"},  {"101101110000", "41MHz"},  {"000011110001", "45MHz"},
    {"010110110001", "51MHz"},  {"101101110001", "55MHz"},  {"100111110001", "60MHz"},
    {"000000110011", "130MHz"}, {nullptr, nullptr}};

const ClockTable kTableB[] = {
    {"000000", "2.1MHz"}, {"001010", "2.5MHz"}, {"010110", "3.2MHz"}, {"000011", "4.3MHz"},
    {"010001", "5.5MHz"}, {"011011", "7.0MHz"}, {"100000", "8.3MHz"}, {"100011", "9.2MHz"},
    {"100110", "10MHz"},  {"101100", "13MHz"},  {"101110", "15MHz"},  {"110011", "20MHz"},
    {"110110", "27MHz"},  {"110111", "30MHz"},  {"111000", "33MHz"},  {"111001", "38MHz"},
    {"111010", "44MHz"},  {"111011", "53MHz"},  {"111100", "66MHz"},  {"111101", "89MHz"},
    {nullptr, nullptr}};

const ClockTable kTableC[] = {
    {"011110000000", "2.5MHz"}, {"000000000000", "3.1MHz"}, {"011110101110", "4.3MHz"},
    {"011110100100", "5.4MHz"}, {"011110101010", "5.4MHz"}, {"011110100001", "6.9MHz"},
    {"011110111100", "8.1MHz"}, {"011110111110", "9.2MHz"}, {"011110111111", "10MHz"},
    {"011110111010", "13MHz"},  {"010001111011", "15MHz"},  {"000001110100", "20MHz"},
    {"011110110111", "26MHz"},  {"001001110111", "30MHz"},  {"010001110000", "34MHz"},
    {"000001110000", "41MHz"},  {"000000110000", "41MHz"},  {"010001110001", "45MHz"},
    {"111001110000", "45MHz"},  {"001011110001", "51MHz"},  {"000001110001", "55MHz"},
    {"011110110010", "60MHz"},  {"001001110010", "75MHz"},  {"000001110010", "82MHz"},
    {"111001110010", "90MHz"},  {"011110110011", "130MHz"}, {nullptr, nullptr}};

const ClockTable kTableD[] = {
    {"011110000000", "2.5MHz"}, {"000000000000", "3.1MHz"}, {"011110101110", "4.3MHz"},
    {"011110100100", "5.4MHz"}, {"011110100001", "6.9MHz"}, {"011110111100", "8.1MHz"},
    {"011110111110", "9.2MHz"}, {"011110111111", "10MHz"},  {"011110111010", "13MHz"},
    {"010001110100", "15MHz"},  {"000001110100", "20MHz"},  {"011110110111", "26MHz"},
    {"000101110111", "30MHz"},  {"011001110000", "34MHz"},  {"000001110000", "41MHz"},
    {"011001110001", "45MHz"},  {"001011110000", "51MHz"},  {"000001110001", "55MHz"},
    {"111001110000", "60MHz"},  {"011110110011", "130MHz"}, {nullptr, nullptr}};

// Bits 6 to 31 of control register 0 per layout: first-generation Dunor,
// Juvo2-type, the families without a flag.
const char* const kDunor[] = {
    "Reserved", "Reserved", "Reserved", "Done", "Reserved", "Reserved", "Reserved", "Reserved",
    "Program Done", "Program Done", "Reserved", "GLB", "Sync Clock", "Undefined", "Undefined",
    "Clear All", "Clock Divider", "Clock Divider", "Clock Divider", "Clock Divider", "Clock Divider",
    "Clock Divider", "Undefined", "Undefined", "Undefined", "CPU Readback"};
const char* const kJuvo2[] = {
    "CPHA", "CPOL", "LSBF", "MCLK Bypass", "STX_DUM", "STX_DUM", "DONE OPT", "DONE OPT", "DONE OPT",
    "INITN OPT", "INITN OPT", "INITN OPT", "P_DONE Control", "P_DONE Control", "SPIm", "SRME",
    "CPU Manu", "SSPI Auto", "HFC HD", "TranEdit", "No CDM", "No BKE", "NDR", "WKUP TRAN",
    "Core CLK SEL", "Core CLK SEL"};
const char* const kPlain[] = {
    "Reserved", "Reserved", "Done", "Done", "Done", "Init", "Init", "Init", "Program Done",
    "Program Done", "Reserved", "GLB", "Reserved", "Reserved", "Compress", "Clear All",
    "Clock Divider", "Clock Divider", "Clock Divider", "Clock Divider", "Clock Divider",
    "Clock Divider", "SPI Flash", "SPI Flash", "SPI Flash", "Undefined"};

static_assert(std::size(kDunor) == 26 && std::size(kJuvo2) == 26 && std::size(kPlain) == 26);

const char* Register1Name(int bit)
{
    if (bit <= 2) return "Global Reset";
    if (bit <= 5) return "Global Write Enable";
    if (bit <= 8) return "Global Output Enable";
    if (bit <= 12) return "Done Pin Phase";
    if (bit == 13) return "Sync Clock";
    if (bit == 14) return "Sync Ext Done";
    if (bit <= 17) return "Wake Up";
    return "PLL";
}

// The leading decimal digits of a column title; none count as 0. Any title
// beyond two digits is outside the register.
int BitNumber(const std::string& title)
{
    int value = 0;
    for (std::size_t i = 0; i < title.size() && std::isdigit(static_cast<unsigned char>(title[i])); ++i) {
        if (value > 1000)
            return -1;
        value = value * 10 + (title[i] - '0');
    }
    return value;
}

void AppendValue(const BitGridModel& grid, int column, std::string& key)
{
    std::string text;
    if (grid.GetCellText(column, 1, text))
        key += text;
}

std::string ClockText(const BitGridModel& grid, const ClockTable* table, int secondFrom)
{
    const int count = grid.GetColumnCount();
    std::string key;
    for (int c = count - 6; c < count; ++c)
        AppendValue(grid, c, key);
    if (secondFrom > 0)
        for (int c = count - secondFrom; c < count - secondFrom + 6; ++c)
            AppendValue(grid, c, key);
    for (; table->first; ++table)
        if (key == table->first)
            return std::string("Master Clock Frequency: ") + table->second;
    return "Master Clock Frequency: Unknown";
}

} // namespace

std::string RegisterFieldName(int kind, int variant, int bit)
{
    if (bit < 0 || bit > 31 || (kind != 0 && kind != 1))
        return {};
    if (kind == 1)
        return Register1Name(bit);
    if (bit <= 5)
        return "Master Clock Frequency";
    const char* const* names = variant == 1 ? kDunor : variant == 4 ? kJuvo2 : kPlain;
    return names[bit - 6];
}

std::string RegisterBitTip(const BitGridModel& grid, int column)
{
    if (column < 0 || column >= grid.GetColumnCount())
        return {};
    const int bit = BitNumber(grid.ColumnTitle(column));
    if (bit < 0 || bit > 31)
        return {};
    if (grid.m_nRegisterStyle == 1)
        return base::FormatText("%s-Bit%d", RegisterFieldName(1, 0, bit).c_str(), bit);
    if (grid.m_nRegisterStyle != 0)
        return {};
    const bool directSpi = !grid.m_bVariant1 && !grid.m_bVariant4 && (grid.m_bVariant2 || grid.m_bVariant3);
    if (bit <= 5) {
        if (grid.m_bVariant1)
            return ClockText(grid, kTableA, 28);
        if (grid.m_bVariant4)
            return ClockText(grid, kTableB, 0);
        if (!directSpi)
            return ClockText(grid, kTableA, 28);
        return ClockText(grid, grid.m_bVariant2 ? kTableC : kTableD, 23);
    }
    if (directSpi)
        return {};
    return base::FormatText("%s-Bit%d", RegisterFieldName(0, grid.m_bVariant1 ? 1 : grid.m_bVariant4 ? 4 : 0, bit).c_str(),
                            bit);
}

} // namespace widgets
