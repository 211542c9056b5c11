/*
 * Builds the context menu of a chain row and carries out the operation picked from it.
 * BuildDeviceMenu fills a DeviceMenu from the row's device: fixed lists for some device names and
 * for the serial cable, the actions found in a STAPL file, or a family's operations filtered by
 * access mode. OnDeviceMenuOperation later takes that same DeviceMenu back, so its row, direct and
 * accessModeOnChoice carry the decisions from opening to choice. Building the menu changes nothing
 * in the device; only a choice does.
 */
#include "programs/tarkon/chainview/DeviceMenu.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "base/Blanks.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "rules/FamilyRules.h"

namespace chainview {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Empty entries part the groups. Each letter after an "&" occurs once in the table, and
// a new entry needs a letter still free.
const std::vector<DeviceMenuItem>& DeviceMenuItems()
{
    static const std::vector<DeviceMenuItem> items = {
        {kMenuCut, "C&ut", 0},
        {kMenuCopy, "&Copy", 1},
        {kMenuPaste, "&Paste", 2},
        {},
        {kMenuAddChainMark, "Add C&hain Mark", 3},
        {kMenuDeleteChainMark, "&Delete Chain Mark", 4},
        {},
        {kMenuAddDevice, "&Add Device", 5},
        {kMenuDeleteDevice, "De&lete Device", 6},
        {kMenuEditDevice, "&Edit Device", 7},
        {},
        // Cut, Delete Chain Mark and Edit Device hold U, D and E first.
        {kMenuMoveUp, "&Move Device Up", 8},
        {kMenuMoveDown, "Move Device Do&wn", 9},
        {kMenuReverse, "&Reverse Chain Order", 10},
        {},
        {kMenuViewDataFile, "&View Data File", 12},
    };
    return items;
}

namespace {

// The action a line of a STAPL file names; empty: none.
std::string ActionOfLine(std::string_view text)
{
    std::string line(text);
    // The whole line is raised to capitals, so "action" matches in any case and names come back in
    // capitals: "Action read_id = x;" gives "READ_ID". The cast to unsigned char is needed because
    // toupper is undefined for negative values.
    for (char& c : line)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t action = line.find("ACTION");
    if (action == std::string::npos || line.find('=') == std::string::npos)
        return {};
    const std::string rest(bkit::TrimSpace(std::string_view(line).substr(action + 6)));
    // The search starts after the word, since the test above also accepts an "=" that stands
    // before it. "ACTION = x" yields an empty name, which both callers drop.
    const std::size_t equals = rest.find('=');
    // An "=" only before the word names nothing.
    if (equals == std::string::npos)
        return {};
    return std::string(bkit::TrimSpace(std::string_view(rest).substr(0, equals)));
}

} // namespace

// Names come in file order and duplicates stay. StaplFileActionNames cuts long lines at the same
// kStaplLinePiece, so a change to the splitting belongs in both.
std::vector<std::string> StaplActionNames(std::string_view text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // Lines are read in pieces of at most 2,999 characters.
        for (std::size_t piece = start; piece < end; piece += kStaplLinePiece) {
            std::string name = ActionOfLine(text.substr(piece, std::min(kStaplLinePiece, end - piece)));
            if (!name.empty())
                names.push_back(std::move(name));
        }
        // Steps over the newline; at the end of a text without one, start passes text.size() and
        // the loop ends.
        start = end + 1;
    }
    return names;
}

std::vector<std::string> StaplFileActionNames(const std::string& path, bool& opened)
{
    std::ifstream in(path, std::ios::binary);
    opened = static_cast<bool>(in);
    std::vector<std::string> names;
    // One place more than a piece, because getline keeps the last for the closing null.
    std::vector<char> piece(kStaplLinePiece + 1, '\0');
    while (in) {
        in.getline(piece.data(), static_cast<std::streamsize>(piece.size()));
        // An empty line still counts its newline in gcount, so a count of 0 together with a
        // failure means the input is used up.
        if (in.gcount() == 0 && in.fail())
            break;
        // getline sets the fail bit when the buffer fills before a newline. Without the clear, the
        // loop would stop at the first overlong line and lose the actions after it.
        if (in.fail() && !in.eof())
            in.clear(); // a longer line goes on in the next piece
        std::string name = ActionOfLine(piece.data());
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

// Tells whether operation op belongs in the list for an access mode. Modes are compared whole,
// operations by the words they contain, so a word held inside a longer one needs an exclusion:
// "XSRAM" contains "SRAM", and "XFLASH" contains "FLASH".
bool MenuFitsAccessMode(const std::string& mode, const std::string& op, const std::string& current)
{
    if (op.empty())
        return false;
    if (mode == "X-EE")
        return Has(op, "XEE");
    if (mode == "X-SRAM")
        return Has(op, "XSRAM");
    if (mode == "SRAM")
        return Has(op, "SRAM") && !Has(op, "XSRAM");
    if (mode == "CPU")
        return Has(op, "PCM");
    if (mode == "SERIAL")
        return Has(op, "Serial");
    if (mode == "BURST")
        return HasAny(op, {"JTAG Burst", "Fast"});
    if (mode == "Adaptive")
        return Has(op, "Intelligent");
    if (mode == "Byte-wide")
        return Has(op, "Byte-wide");
    if (mode == "FLASH")
        return Has(op, "FLASH") && !Has(op, "XFLASH");
    if (mode == "XFLASH")
        return Has(op, "XFLASH");
    if (mode == "SPI Flash Programming" || mode == "SSPI Flash Programming" || mode == "SPI2 Flash Programming" ||
        mode == "SSPI2 Flash Programming" || mode == "Dual Boot SPI Flash Programming")
        return Has(op, "SPI") && !Has(op, "Slave");
    if (mode == "Slave SPI Interface Programming")
        return Has(op, "Slave");
    if (mode == "I2C Interface Programming")
        return Has(op, "I2C");
    if (mode == "Parallel Flash Programming")
        return Has(op, "Parallel Flash");
    if (mode == "ATDI")
        return Has(op, "ATDI");
    // In these modes the list offers nothing but the operation the device already has.
    if (mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT")
        return op == current;
    // Any other mode, an empty one included, takes what no special interface claims:
    // "Erase,Program,Verify" passes, "SRAM Program" does not.
    return !HasAny(op, {"Byte-wide", "Serial", "PCM", "SRAM", "XSRAM", "XEE", "XFLASH", "SPI", "Slave", "I2C", "ATDI",
                        "Manufacturing", "Security", "Hashing", "Parallel Flash"});
}

// The device of the row named by its chain and index; the family lists
// suit its access mode; a STAPL file lists its actions.
DeviceMenu CMyListView::BuildDeviceMenu(int row) const
{
    DeviceMenu menu;
    menu.row = row;
    const std::optional<ChainRow> r = m_rows.GetRow(row);
    if (!r)
        return menu;
    // May be null, as for a chain mark; each branch below tests it before using the device.
    XcfChainDev* device = GetRowDevice(row);
    const std::string name = m_rows.GetItemText(row, "Device List");
    const auto build = [&](std::vector<std::string> operations, bool direct) {
        menu.hasOperations = true;
        menu.operations = std::move(operations);
        menu.direct = direct;
    };
    // Tested before the device names, so with this cable even a JTAG-SVF row gets only the serial
    // choices. Access modes other than the two below leave the menu without operations.
    if (m_strCableType == "NARV Serial") {
        // A chain mark has no device and no access mode: no sub menu.
        if (!device)
            return menu;
        const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
        const XcfChain* chain = m_pProject ? m_pProject->GetChain(r->chain) : nullptr;
        if (access == "SERIAL")
            build({"Serial Program"}, true);
        else if (access == "JTAG")
            build(chain && chain->GetDeviceCount() == 1 ? std::vector<std::string>{"Program", "Read and Save"}
                                                         : std::vector<std::string>{"Program"},
                  true);
        return menu;
    }
    if (name == "JTAG-NOP" || name == "JTAG-ISC" || name == kChainMarkText || !device)
        return menu;
    if (name == "JTAG-SVF") {
        build({"Process SVF", "Bypass"}, false);
        return menu;
    }
    if (name == "JTAG-STAPL") {
        // Without a file the list holds nothing but its title.
        std::vector<std::string> actions;
        // An unreadable file gives the same empty list as no file; "Bypass" is added only once the
        // file has opened, even if it names no action.
        const std::string file = Text(device->GetFile());
        bool opened = false;
        if (!file.empty()) {
            actions = StaplFileActionNames(file, opened);
            if (opened)
                actions.push_back("Bypass");
        }
        build(std::move(actions), false);
        return menu;
    }
    const DeviceList* db = m_context.g_pDeviceList.get();
    // A missing database and an unknown device name both end in the general list below.
    const DeviceInfo* info = db ? db->GetDeviceWithCodeName(name.c_str()) : nullptr;
    if (!info) {
        build({"Erase,Program,Verify", "Erase,Program,Verify,Secure", "Verify Only", "Erase Only", "Bypass",
               "Calculate Checksum", "Display ID", "Display USERCODE", "Read and Save JEDEC"},
              true);
        return menu;
    }
    const FamilyList* family = Family(info->GetFamily());
    if (!family)
        return menu;
    const std::string familyName = Text(family->GetName());
    // A custom family can only be bypassed, and an IEEE 1532 device gets no operations at all.
    if (familyName == "Custom")
        build({"Bypass"}, false);
    else if (Text(info->GetFamily()) != "IEEE 1532")
        AddFamilyOperations(menu, device, family);
    return menu;
}

// Picks the family whose operations apply, which may be that of the attached flash rather than the
// device's own, then keeps those that fit the access mode.
void CMyListView::AddFamilyOperations(DeviceMenu& menu, XcfChainDev* device, const FamilyList* family) const
{
    XcfFPGALoader* loader = device->GetFPGALoader();
    XcfFlashDevice* flash = loader ? loader->GetFlashDeviceInfo() : nullptr;
    const FamilyList* flashFamily = flash && flash->GetFamilyName() ? Family(flash->GetFamilyName()) : nullptr;
    // True only if flash is not null, which is what lets the branches below use flash without a
    // test of their own.
    const bool flashListed = flashFamily && flashFamily->GetOperationCount() > 0;
    std::string access = Text(device->GetDeviceOption()->GetAccessMode());
    if (IsFlashProgrammerName(device->GetName()) && loader) {
        const XcfFlashChain* flashChain = loader->GetFlashChainInfo();
        // A programmer with devices in its flash chain gets no operation list.
        if (flashChain && flashChain->GetDeviceCount() > 0)
            return;
        if (flashListed && IsMRAMFamily(flash->GetFamilyName())) {
            family = flashFamily;
            // A serial MRAM runs in the SPI flash mode, once an operation is chosen.
            menu.accessModeOnChoice = "SPI Flash Programming";
            access = menu.accessModeOnChoice;
        } else if (const FamilyList* runs = FlashProgrammerOperationFamily(device)) {
            // In a flash access mode the programmer offers its own list: a
            // choice is then found where the operation is set.
            family = runs;
        }
    } else if (loader && flashListed && IsMRAMFamily(flash->GetFamilyName())) {
        // Unlike the programmer case above, the device's own access mode still filters the list
        // here.
        family = flashFamily;
    }
    // Set even when the filter then lets nothing through, so the list can be present but empty.
    menu.hasOperations = true;
    const std::string current = Text(device->GetOperation());
    for (int i = 0; i < family->GetOperationCount(); ++i) {
        const std::string op = Text(family->GetOperation(i));
        if (MenuFitsAccessMode(access, op, current))
            menu.operations.push_back(op);
    }
}

void CMyListView::OnDeviceMenuOperation(const DeviceMenu& menu, const std::string& operation)
{
    // The menu holds a row number, not a device, so the device is looked up afresh and may be
    // gone.
    XcfChainDev* device = GetRowDevice(menu.row);
    if (!device || operation.empty())
        return;
    // The choice is for the row the menu was opened on.
    m_rows.SelectRow(menu.row);
    // The mode the list was filtered with is stored first, so it is already in place when the
    // operation is set.
    if (!menu.accessModeOnChoice.empty())
        device->GetDeviceOption()->SetAccessMode(menu.accessModeOnChoice.c_str());
    // Family, SVF and STAPL choices go through SetDeviceOperationFromMenu; direct ones are written
    // to the device as they stand and finished here.
    if (!menu.direct) {
        SetDeviceOperationFromMenu(operation);
        return;
    }
    device->SetOperation(operation.c_str());
    FinishChange(-1);
}

} // namespace chainview
