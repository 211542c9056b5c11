#include "programs/tarkon/dialogs/registers/RegisterGrid.h"

#include <sys/stat.h>

#include <cstdlib>

#include "base/TextFormat.h"
#include "devicedb/DeviceList.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/CharFileUtil.h"

namespace dialogs {

std::vector<int> HexBits(const std::string& digits, std::size_t limit)
{
    std::vector<int> bits;
    for (std::size_t i = 0; i + 1 < digits.size() && bits.size() < limit; i += 2) {
        const int byte = _CharToHex(digits[i]) << 4 | _CharToHex(digits[i + 1]);
        for (int b = 7; b >= 0 && bits.size() < limit; --b)
            bits.push_back((byte >> b) & 1);
    }
    return bits;
}

std::string BitsHex(const std::vector<int>& bits)
{
    std::string text;
    for (std::size_t i = 0; i < bits.size(); i += 4) {
        int digit = 0;
        for (std::size_t b = i; b < i + 4; ++b)
            digit = digit << 1 | (b < bits.size() && bits[b] != 0 ? 1 : 0);
        text += Hex2HexAnsi(static_cast<unsigned char>(digit));
    }
    return text;
}

std::string AfterPrefix(const std::string& text)
{
    return text.size() > 2 ? text.substr(2) : std::string();
}

int CellBit(const widgets::BitGridModel& grid, int column, int row)
{
    std::string text;
    if (!grid.GetCellText(column, row, text))
        return 0;
    return std::atoi(text.c_str()) != 0 ? 1 : 0;
}

int ColumnTitled(const widgets::BitGridModel& grid, const std::string& title)
{
    for (int c = 0; c < grid.GetColumnCount(); ++c)
        if (grid.ColumnTitle(c) == title)
            return c;
    return -1;
}

void SetCell(widgets::BitGridModel& grid, int column, int row, const std::string& text, Colour colour)
{
    grid.SetCellText(column, row, text);
    grid.SetCellColor(column, row, colour);
}

void LayRegisterGrid(widgets::BitGridModel& grid, int bits, bool frontFirst)
{
    grid.DeleteAll();
    const int at = frontFirst ? 0 : -1;
    grid.InsertRow("Values", at);
    grid.InsertRow("Default Value", at);
    for (int b = 0; b < bits; ++b)
        grid.InsertColumn(std::to_string(b), at);
}

RegisterColumns ColumnsByBit(const widgets::BitGridModel& grid)
{
    RegisterColumns columns;
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        const int bit = std::atoi(grid.ColumnTitle(c).c_str());
        if (bit < 0 || bit > 4096)
            continue;
        if (static_cast<int>(columns.column.size()) <= bit)
            columns.column.resize(static_cast<std::size_t>(bit) + 1, -1);
        columns.column[static_cast<std::size_t>(bit)] = c;
    }
    return columns;
}

DeviceInfo* FindDevice(const DeviceList* database, const std::string& name)
{
    const std::string key = Trimmed(name);
    if (!database || key.empty())
        return nullptr;
    if (DeviceInfo* d = database->GetDeviceWithName(key.c_str()))
        return d;
    return database->GetDeviceWithCodeName(key.c_str());
}

bool PathHasAny(const std::string& path, std::initializer_list<const char*> extensions)
{
    for (const char* e : extensions)
        if (path.find(e) != std::string::npos)
            return true;
    return false;
}

const char* ChosenFileFault(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return "Data file cannot be found.";
    if (S_ISDIR(st.st_mode))
        return "File name given is a directory.";
    return nullptr;
}

std::string FirstPackage(const DeviceInfo* device, bool type)
{
    const PackageList* packages = device ? device->GetDevicePackage() : nullptr;
    const Package* first = packages ? packages->GetPackage(0) : nullptr;
    const char* text = first ? (type ? first->GetType() : first->GetPON()) : nullptr;
    return text ? text : "";
}

void ProgramButtons(EditorButtons& b)
{
    b.writeShown = b.writeEnabled = true;
    b.writeCaption = "Program";
    b.closeCaption = "Cancel";
    b.defaultShown = b.defaultEnabled = true;
}

std::string BrowsedFile(tarkon::ShellContext& context, const std::string& chosen,
                        const std::function<bool(const std::string&)>& ofKind)
{
    const std::string path = Trimmed(chosen);
    if (path.empty())
        return {};
    if (!ofKind(path)) {
        Box(context, "Data file is invalid.");
        return {};
    }
    if (const char* fault = ChosenFileFault(path)) {
        Box(context, fault);
        return {};
    }
    return path;
}

const char* SourceFileFault(const std::string& path)
{
    if (const char* fault = ChosenFileFault(path))
        return fault;
    // The file's read-only attribute: no one may write it.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0)
        return "File is read only.";
    return nullptr;
}

void Box(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessageBox(context, text + "\r\n");
}

bool Ask(tarkon::ShellContext& context, const std::string& question)
{
    return DisplayYesNoBox(context, question);
}

bool MayOverwrite(tarkon::ShellContext& context, const std::string& target)
{
    // A file another window or the program has in use is refused in the
    // door's words before any question; the writer would fail on it with no
    // reason.
    if (const std::string refused = platform::AtomicFile::InUse(target); !refused.empty()) {
        DisplayMessageBox(context, "Error:  " + refused + "\r\n");
        return false;
    }
    if (!IsFileReadable(target.c_str()))
        return true;
    return Ask(context,
               base::FormatText("%s\nThis file already exists.\nOverwrite existing file?", target.c_str()));
}

std::string CreatorText()
{
    return std::string("Tarkon(R) System Version ") + tarkon::kProgramVersion;
}

} // namespace dialogs
