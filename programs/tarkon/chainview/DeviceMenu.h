#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace chainview {

// The commands of the device context menu, local to it.
enum DeviceMenuCommand : int {
    kMenuCut = 1,
    kMenuCopy = 2,
    kMenuPaste = 3,
    kMenuAddChainMark = 4,
    kMenuDeleteChainMark = 5,
    kMenuAddDevice = 6,
    kMenuDeleteDevice = 7,
    kMenuEditDevice = 8,
    kMenuMoveUp = 9,
    kMenuMoveDown = 10,
    kMenuReverse = 11,
    kMenuViewDataFile = 99,
};

struct DeviceMenuItem {
    int command = 0; // 0: a separator
    const char* text = "";
    int image = -1;  // picture of the context-menu strip
};

// What a right-click on a grid row offers: the row's operations, if any,
// under "&Set Device Operations", then the chain editing commands.
struct DeviceMenu {
    int row = -1;
    bool hasOperations = false;
    std::vector<std::string> operations;
    // The operations are set as they stand, without the family's list (the
    // serial cable's and the unknown device's fixed choices).
    bool direct = false;
    // The access mode a chosen operation brings along (empty: none); the
    // menu itself changes nothing.
    std::string accessModeOnChoice;
};

// The fixed items, in the order of the Edit menu.
const std::vector<DeviceMenuItem>& DeviceMenuItems();

// The action names a STAPL file declares, as the menu lists them: every
// line holding "ACTION" and "=", upper case, the name between the two.
std::vector<std::string> StaplActionNames(std::string_view text);
// The same read from a file; opened tells whether it could be read.
std::vector<std::string> StaplFileActionNames(const std::string& path, bool& opened);
inline constexpr std::size_t kStaplLinePiece = 2999;

// Whether a family operation suits the device's access mode in the menu.
bool MenuFitsAccessMode(const std::string& mode, const std::string& operation, const std::string& current);

} // namespace chainview
