/*
 * Builds a fixed programmer tree in a caller's EditTreeModel and keeps the handles of its main
 * items, so that a test can address them directly. The constructor fills the tree from the top
 * down, because each insert needs its parent's handle, and uses AddFlash for the flash entries.
 * The model is not stored, so later AddFlash calls must be given the same one.
 */
#pragma once

#include "widgets/models/EditTreeModel.h"

namespace widgets::testing {

// The multiple flash programmer's tree as it opens: the loader device, the
// flash group with `flashes` entries of four children each, and the options.
struct FlashTree {
    TreeItem root = 0, deviceGroup = 0, device = 0, deviceFile = 0, deviceOperation = 0;
    TreeItem flashGroup = 0, options = 0, refresh = 0, erase = 0;
    // In tree order, as each entry is appended last in its group: flashes[0] is the topmost.
    std::vector<TreeItem> flashes;

    // Needs flashGroup to be set already. The four children's handles are not kept; reach them
    // through the returned entry.
    TreeItem AddFlash(EditTreeModel& tree)
    {
        const TreeItem flash = tree.InsertItemWithImage("New Flash Device...", flashGroup, kTreeLast, kTiFlash);
        tree.InsertItemWithImage("Descriptions", flash, kTreeLast, kTiDescriptions);
        tree.InsertItemWithImage("Data File:", flash, kTreeLast, kTiFlashFile);
        tree.InsertItemWithImage("Operation:", flash, kTreeLast, kTiFlashOperation);
        tree.InsertItemWithImage("Device Options:", flash, kTreeLast, kTiDeviceOptions);
        flashes.push_back(flash);
        return flash;
    }

    FlashTree(EditTreeModel& tree, int flashCount = 1)
    {
        root = tree.InsertItemWithImage("The Flash Programmer", kTreeRoot, kTreeLast, kTiRoot);
        deviceGroup = tree.InsertItemWithImage("FPGA or CPLD Device", root, kTreeLast, kTiDeviceGroup);
        device = tree.InsertItemWithImage("New Device...", deviceGroup, kTreeLast, kTiDevice);
        // The file and operation rows are siblings of the device row, whereas a flash entry holds
        // its own as children.
        deviceFile = tree.InsertItemWithImage("Data File:", deviceGroup, kTreeLast, kTiDeviceFile);
        deviceOperation = tree.InsertItemWithImage("Operation:", deviceGroup, kTreeLast, kTiDeviceOperation);
        flashGroup = tree.InsertItemWithImage("Flash Devices (Maximum 8)", root, kTreeLast, kTiFlashGroup);
        // A flashCount of 0 leaves the group empty.
        for (int i = 0; i < flashCount; ++i)
            AddFlash(tree);
        options = tree.InsertItemWithImage("Options", root, kTreeLast, kTiOptions);
        refresh = tree.InsertItemWithImage("Refresh via PROGRAMN at the end of the Programming Sequence", options,
                                           kTreeLast, kTiUnchecked);
        erase = tree.InsertItemWithImage("Erase Parts on Programming Error", options, kTreeLast, kTiUnchecked);
        // Runs once, after the inserts; AddFlash does not repeat it for entries added later.
        tree.OnCommand(kTcExpandAll);
    }
};

} // namespace widgets::testing
