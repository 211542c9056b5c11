#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/ChoiceBox.h"
#include "widgets/models/BitGrid.h"

class DeviceInfo;
class DeviceList;

namespace tarkon {
struct ShellContext;
}

// What the register, memory and status editors share: the grid's colours,
// the bits of a value text, the device lookup, the data-file checks and the
// state of the buttons a form shows.
namespace dialogs {

using Colour = widgets::BitGridModel::Colour; // 0x00BBGGRR
inline constexpr Colour kGreen = 0x008000;
inline constexpr Colour kRed = 0x0000FF;
inline constexpr Colour kSilver = 0xC0C0C0;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kNavy = 0x800000;
inline constexpr Colour kDarkRed = 0x000080;
inline constexpr Colour kLime = 0x00FF00;
inline constexpr Colour kBlue = 0xFF0000;

// The bits of hexadecimal digits, most significant first: every two digits
// one byte, a lone last digit dropped, a character that is no digit 0; at
// most limit bits.
std::vector<int> HexBits(const std::string& digits, std::size_t limit);
// Bits packed eight to a byte, the first the most significant, as
// upper-case digits, two a byte.
std::string BitsHex(const std::vector<int>& bits);
// A text without a "0x" in front: its first two characters dropped.
std::string AfterPrefix(const std::string& text);

// A cell's value as a bit: its text read as an integer ("U", an empty or an
// unreadable text count 0).
int CellBit(const widgets::BitGridModel& grid, int column, int row);
// The column whose title is text; -1 when none.
int ColumnTitled(const widgets::BitGridModel& grid, const std::string& title);
void SetCell(widgets::BitGridModel& grid, int column, int row, const std::string& text, Colour colour);

// A register grid of two rows, "Values" and "Default Value", and one column
// per bit titled with its number. frontFirst inserts each row and column at
// the front (rows "Default Value", "Values"; columns from the highest bit
// down), else appends them in that order.
void LayRegisterGrid(widgets::BitGridModel& grid, int bits, bool frontFirst);
// Each of the grid's bits and the column it is shown in.
struct RegisterColumns {
    std::vector<int> column; // by bit number
};
RegisterColumns ColumnsByBit(const widgets::BitGridModel& grid);

// The device a name means: the database's device of that name, or else the
// one whose code name it is (a chain device carries its code name).
DeviceInfo* FindDevice(const DeviceList* database, const std::string& name);

// The buttons of an editor form as the model leaves them.
struct EditorButtons {
    bool readEnabled = false, writeEnabled = false, defaultEnabled = false, importEnabled = false,
         saveAsEnabled = false;
    bool readShown = true, writeShown = true, browseShown = true, defaultShown = true, importShown = true,
         saveAsShown = true;
    std::string writeCaption = "Write";
    std::string closeCaption = "&Close";
};

// The buttons of an editor the operation engine opens to program: "Program",
// "Cancel" and Default.
void ProgramButtons(EditorButtons& buttons);

// The device's first package: its type, or its part number (PON).
std::string FirstPackage(const DeviceInfo* device, bool type);

// Whether a path holds any of the extensions (as they are written: a mixed
// case matches none).
bool PathHasAny(const std::string& path, std::initializer_list<const char*> extensions);

// The checks of a data file before it is written over: its failure text, or
// null when it exists, is no folder and may be written.
const char* SourceFileFault(const std::string& path);
// The checks of a chosen data file: missing, a folder; null when fine.
const char* ChosenFileFault(const std::string& path);

// "%s\r\n" through the message box; questions through the yes/no box.
void Box(tarkon::ShellContext& context, const std::string& text);
// Browse's file: the chosen path trimmed, when it is of a kind the editor
// reads (ofKind) and can be read; empty after the message that says why
// not, and for nothing chosen.
std::string BrowsedFile(tarkon::ShellContext& context, const std::string& chosen,
                        const std::function<bool(const std::string&)>& ofKind);

bool Ask(tarkon::ShellContext& context, const std::string& question);
// A target in use refused in the door's words ("Error:  output file X is
// the <role> file Y"), then "%s\nThis file already exists.\nOverwrite
// existing file?" when the target can be read; false when refused or the
// user said No.
bool MayOverwrite(tarkon::ShellContext& context, const std::string& target);

// The creator texts of the files the editors write.
std::string CreatorText(); // "Tarkon(R) System Version 18.0.2"

} // namespace dialogs
