/*
 * Gives the register editor tests a shell filled with devices, and helpers that read an editor's
 * grid by bit number. EditorShell loads the database first and then appends its extra families to
 * the same list, so a model built on shell.context can find both. A test queues its answers, calls
 * the model, then looks at the box and question texts the shell recorded. The grid helpers find a
 * column by its title, so they work whichever end a grid starts from.
 */
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/dialogs/registers/RegisterGrid.h"
#include "programs/tarkon/dialogs/selectdevice/tests/SelectDeviceTestSupport.h"
#include "widgets/models/BitGrid.h"

namespace dialogstest {

inline const std::string kSimDatabase = TARKON_SOURCE_DIR "/data/DataBase/Tarkon_Sim.xdf";

// A shell over the simulated board's devices, with a device of each family
// layout the register editors tell apart appended.
struct EditorShell {
    EditorShell()
    {
        shell.context.g_pDeviceList = ReadXdf(kSimDatabase);
        shell.context.g_strLogFileName = shell.folder.File("Tarkon.log");
        DeviceList& db = *shell.context.g_pDeviceList;
        // Each name yields one family with one device, named "X-" and coded "x_" plus the family
        // name, as in X-BrenvokDunor.
        for (const char* family : {"BrenvokDunor", "BrenvokJuvo2_ENG", "BrenvokRovip3", "BrenvokRovip2", "BrenvokWembo",
                                   "Tavrin-ES", "tavrin"}) {
            FamilyList* f = db.NewFamily();
            f->SetName(family);
            DeviceInfo* d = f->NewDevice();
            d->SetName((std::string("X-") + family).c_str());
            d->SetCodeName((std::string("x_") + family).c_str());
            d->SetFamily(family);
            std::vector<CControlRegZero> clocks(3);
            const char* master[] = {"000000", "000011", "001010"};
            const char* divider[] = {"000000", "000001", "100000"};
            const char* label[] = {"2.5MHz", "10MHz", "20MHz"};
            // The three arrays run in parallel: clocks[1] is "10MHz" with master "000011" and
            // divider "000001".
            for (int i = 0; i < 3; ++i) {
                clocks[i].SetFrequency(label[i]);
                clocks[i].SetMasterClockFrequency(master[i]);
                clocks[i].SetClockDivider(divider[i]);
            }
            d->SetlistControlRegZero(clocks);
        }
    }
    DeviceInfo* Device(const std::string& name) const { return dialogs::FindDevice(shell.context.g_pDeviceList.get(), name); }
    std::vector<std::string> Boxes() const { return shell.ui.Texts("box"); }
    std::vector<std::string> Questions() const { return shell.ui.Texts("yesno"); }
    std::string LastBox() const
    {
        const std::vector<std::string> b = Boxes();
        // back() on an empty vector is undefined, so a shell that showed no box yields an empty
        // string.
        return b.empty() ? std::string() : b.back();
    }
    std::string File(const std::string& name) const { return shell.folder.File(name); }
    // Answers the next yes/no questions.
    void Answer(std::initializer_list<int> answers)
    {
        for (int a : answers)
            shell.ui.answers.push_back(a);
    }

    shelltest::TestShell shell;
};

// The text of the cell of bit (its column title) in a row; "?" when none.
inline std::string CellOfBit(const widgets::BitGridModel& grid, int bit, int row)
{
    const int c = dialogs::ColumnTitled(grid, std::to_string(bit));
    std::string text = "?";
    grid.GetCellText(c, row, text);
    return text;
}
inline dialogs::Colour ColourOfBit(const widgets::BitGridModel& grid, int bit, int row)
{
    // Stays 0xFFFFFFFF when the grid sets no colour for the cell.
    dialogs::Colour colour = 0xFFFFFFFF;
    grid.GetCellColor(dialogs::ColumnTitled(grid, std::to_string(bit)), row, colour);
    return colour;
}
// The row's cells from bit `high` down to bit 0, one character each.
inline std::string RowBits(const widgets::BitGridModel& grid, int high, int row)
{
    // Highest bit first: high = 3 joins bits 3, 2, 1 and 0, and a negative high gives an empty
    // string.
    std::string bits;
    for (int b = high; b >= 0; --b)
        bits += CellOfBit(grid, b, row);
    return bits;
}

inline void MakeReadOnly(const std::string& path)
{
    ::chmod(path.c_str(), 0444);
}

} // namespace dialogstest
