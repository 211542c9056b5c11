#pragma once

#include <string_view>

namespace qord2i {

// The part classes the stream layout tells apart, by device code. A
// sequential part has its row address set once and then moves it on by one
// with each program or load of a row, whole rows at a time.
enum class PartClass { V22, Nesko, AddressRegister, Sequential };

// One row of the built-in table of older in-system-programmable parts.
struct PartRow {
    const char* name;  // family prefix and part code, at most 13 characters
    const char* alias; // a second spelling the chain list may use, or null
    int deviceCode;    // the low 8 bits are what the chain reports
    int rows;
    int stepBits; // data bits per row step
    int fuses;
    int uesBits;
    int addressBits;
    int programPulseMs;
    int erasePulseMs;
};

constexpr int kPartRowCount = 35;
constexpr int kDeviceCode67 = 67;
// The low 8 bits are the QS-22's ID on the chain.
constexpr int kDeviceCodeQs22 = 0x122;

const PartRow& PartTableRow(int index);

// The first row (in table order) that "Tevlo", "Halvek" or "qor" followed by
// the part code names, ignoring case; -1 when none. Rows of the parts that
// take no JTAG-style operation are not matched by an operation starting "J".
int FindPartRow(std::string_view partCode, std::string_view operation);

PartClass ClassOf(int deviceCode);
bool IsWideRow(int deviceCode);
bool IsShortAddress(int deviceCode);

} // namespace qord2i
