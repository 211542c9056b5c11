#pragma once

#include <map>
#include <string>
#include <vector>

namespace kestrad {

// The control ids of the Device Setup panel.
enum PanelControl : int {
    kAdapterList = 41,
    kInputIscRadio = 56,
    kOutputIscRadio = 58,
    kBsdlBrowse = 65,
    kBsdlFile = 68,
    kIscOutputFile = 81,
    kIscOutputBrowse = 84,
    kSelectButton = 94,
    kDeviceName = 95,
    kDataBrowse = 97,
    kDataFile = 98,
    kImportButton = 99,
    kOperationList = 100,
    kDataFileLabel = 105,
    kIrLength = 107,
    kPackage = 112,
    kIscInputBrowse = 149,
    kPackageLabel = 183,
    kAdapterLabel = 185,
    kAccessGroup = 305,
    kIrLengthLabel = 313,
    kOperationLabel = 315,
    kBsdlLabel = 316,
    kActionListLabel = 319,
    kIscInputFile = 320,
    kActionTree = 321,
    kAccessList = 356,
    kKeyButton = 365,
};

// One control's state as a window shows it.
struct ControlState {
    bool shown = true;
    bool enabled = true;
    std::string text;
};

// One entry of the action-list tree: a path with '/' between the action and
// its procedure, and its state (0 an action, 1 runs, 2 skipped, 3 required).
struct ActionItem {
    std::string path;
    int state = 0;
};

// A drop-down list: its entries and the selected one (-1: none).
struct ListState {
    std::vector<std::string> entries;
    int selected = -1;
    std::string Selected() const
    {
        return selected >= 0 && selected < static_cast<int>(entries.size())
                   ? entries[static_cast<std::size_t>(selected)]
                   : std::string();
    }
    void Select(const std::string& text)
    {
        selected = -1;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == text)
                selected = static_cast<int>(i);
    }
};

// The Device Setup panel's controls without a window: what the Qt layer
// draws and what tests read.
struct PanelView {
    std::map<int, ControlState> controls;
    ListState operations;
    ListState adapters;
    ListState accessModes;
    std::vector<ActionItem> actions;
    std::string selectedAction;
    // The main window's title: the project path, "*" while unsaved.
    std::string title;
    std::vector<std::string> recentFiles;

    ControlState& operator[](int id) { return controls[id]; }
    void Show(std::initializer_list<int> ids, bool shown)
    {
        for (int id : ids)
            controls[id].shown = shown;
    }
    void Enable(std::initializer_list<int> ids, bool enabled)
    {
        for (int id : ids)
            controls[id].enabled = enabled;
    }
};

} // namespace kestrad
