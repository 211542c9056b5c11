/*
 * Looks up a part by its spelled code in a fixed table and sorts device codes into the groups that
 * the stream layout treats differently. FindPartRow yields an index, PartTableRow turns it into
 * the row, and that row's deviceCode feeds ClassOf, IsWideRow and IsShortAddress. The table is
 * constant, so the calls share no changing state and need no order beyond checking for -1 before
 * using an index.
 */
#include "converters/qord2i/DeviceTable.h"

#include <cctype>
#include <string>

namespace qord2i {
namespace {

// The part codes are this suite's own; converters/README.md lists them.
constexpr PartRow kRows[kPartRowCount] = {
    {"qorNONE", nullptr, 255, 0, 0, 0, 0, 0, 0, 0},
    {"Tevlo1016", nullptr, 1, 96, 80, 15360, 80, 96, 40, 160},
    {"Tevlo1016E", nullptr, 11, 110, 80, 17600, 80, 110, 40, 220},
    {"Tevlo1024", nullptr, 2, 102, 120, 24480, 120, 102, 40, 160},
    {"Tevlo1024E", nullptr, 12, 122, 120, 29280, 120, 122, 40, 220},
    {"Tevlo1032", nullptr, 3, 108, 160, 34560, 160, 108, 40, 160},
    {"Tevlo1032E", nullptr, 13, 134, 160, 42880, 160, 134, 40, 220},
    {"Tevlo1048", nullptr, 4, 120, 240, 57600, 240, 120, 40, 160},
    {"Tevlo1048C", nullptr, 5, 156, 240, 74880, 240, 156, 40, 160},
    {"Tevlo1048E", nullptr, 14, 158, 240, 75840, 240, 158, 80, 220},
    {"qorQ2096", nullptr, 120, 134, 240, 32160, 160, 134, 25, 220},
    {"Tevlo3256", "Tevlo3256A", 34, 180, 338, 121680, 160, 180, 80, 220},
    {"Tevlo3320", nullptr, 50, 180, 300, 108000, 160, 180, 80, 220},
    {"Tevlo2064V", nullptr, 45, 118, 160, 18880, 80, 118, 10, 220},
    {"Tevlo2032", nullptr, 21, 102, 40, 8160, 40, 102, 40, 220},
    {"Tevlo2064", nullptr, 18, 118, 80, 18880, 80, 118, 40, 220},
    {"Tevlo2096", nullptr, 19, 134, 120, 32160, 120, 134, 40, 220},
    {"Tevlo2128", nullptr, 20, 150, 160, 48000, 160, 150, 40, 220},
    {"Tevlo3192", nullptr, 33, 216, 240, 103680, 240, 216, 40, 220},
    {"Tevlo5192", nullptr, 35, 248, 640, 158720, 160, 248, 25, 220},
    {"Tevlo5128", nullptr, 36, 200, 400, 80000, 160, 200, 25, 220},
    {"Tevlo5256", nullptr, 37, 238, 800, 190400, 160, 238, 25, 220},
    {"Tevlo5384", nullptr, 38, 286, 1120, 320320, 160, 286, 25, 220},
    {"qorQ2128", nullptr, 121, 170, 320, 54400, 160, 170, 25, 220},
    {"qorQ2064", nullptr, 119, 94, 160, 15040, 80, 94, 25, 220},
    {"Halvek22V10", nullptr, 8, 44, 132, 5828, 64, 6, 40, 160},
    {"qorN16", nullptr, 112, 12, 11, 219, 32, 4, 40, 160},
    {"qorN20", nullptr, 113, 12, 11, 219, 32, 4, 40, 160},
    {"qorN24", nullptr, 114, 12, 11, 219, 32, 4, 40, 160},
    {"Tevlo2032V", nullptr, 44, 102, 80, 8160, 40, 102, 10, 220},
    {"Tevlo2096V", nullptr, 46, 134, 240, 32160, 120, 134, 10, 220},
    {"Tevlo6512", nullptr, 67, 99, 4688, 464112, 32, 99, 12, 200},
    {"Tevlo2128V", nullptr, 47, 150, 320, 48000, 160, 150, 10, 220},
    {"TevloREG8", nullptr, 4098, 1, 8, 0, 8, 0, 0, 0},
    {"qorQS22", nullptr, kDeviceCodeQs22, 100, 58, 5892, 0, 7, 40, 160},
};

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // toupper is undefined for negative values, so a char above 0x7F has to pass through
        // unsigned char first.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool NotForJOperations(int deviceCode)
{
    return deviceCode == 67 || deviceCode == 119 || deviceCode == 120 || deviceCode == 121;
}

bool RowNames(const PartRow& row, std::string_view name)
{
    return SameIgnoringCase(row.name, name) || (row.alias && SameIgnoringCase(row.alias, name));
}

} // namespace

const PartRow& PartTableRow(int index)
{
    // The index is used as it comes, so it must lie in 0 to kPartRowCount - 1; a -1 from
    // FindPartRow has to be caught by the caller.
    return kRows[index];
}

int FindPartRow(std::string_view partCode, std::string_view operation)
{
    const std::string code(partCode);
    // Code "3256A" becomes "Tevlo3256A", which matches the alias in row 11, while "Q2096" finds
    // row 10 through "qorQ2096".
    const std::string names[] = {"Tevlo" + code, "Halvek" + code, "qor" + code};
    const bool jOperation = !operation.empty() && std::toupper(static_cast<unsigned char>(operation[0])) == 'J';
    for (int i = 0; i < kPartRowCount; ++i) {
        // Skipping the row rather than failing lets a later row still match; "Q2096" with a "J"
        // operation finds none and gives -1.
        if (jOperation && NotForJOperations(kRows[i].deviceCode))
            continue;
        for (const std::string& name : names) {
            if (RowNames(kRows[i], name))
                return i;
        }
    }
    return -1;
}

PartClass ClassOf(int deviceCode)
{
    if (deviceCode == 8)
        return PartClass::V22;
    if (deviceCode >= 112 && deviceCode <= 114)
        return PartClass::Nesko;
    // The whole code is compared: the low 8 bits of 0x122 are 0x22, or 34, which is also the code
    // of Tevlo3256.
    if (deviceCode == kDeviceCodeQs22)
        return PartClass::Sequential;
    return PartClass::AddressRegister;
}

// For these codes the table's fuses equal rows times stepBits, as in Tevlo2064V with 118 * 160 =
// 18880. The other address-register parts with fuses have twice that product, as in Tevlo2064 with
// 118 * 80 * 2 = 18880. A new row's figures and this list must agree.
bool IsWideRow(int deviceCode)
{
    switch (deviceCode) {
    case 35: case 36: case 37: case 38: case 44: case 45: case 46: case 47: case 67: case 119: case 120: case 121:
        return true;
    default:
        return false;
    }
}

// These four codes also appear in IsWideRow, so a part can belong to both groups.
bool IsShortAddress(int deviceCode)
{
    return deviceCode >= 44 && deviceCode <= 47;
}

} // namespace qord2i
