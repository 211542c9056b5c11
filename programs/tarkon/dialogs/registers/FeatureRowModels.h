#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/registers/RegisterEditors.h"

namespace dialogs {

// The register dialogs of the Juvo2-type families: each grid's "Default
// Value" row on top and its "Values" row below, text cells only, a click
// toggling an editable "Values" cell ("0"/"1", or "ON"/"OFF") in place.
inline constexpr int kJuvoValuesRow = 1;

// Toggles one "Values" cell, "0"/"1" or "ON"/"OFF" by its kind.
void ToggleCell(widgets::BitGridModel& grid, int column, bool onOff);

// "Feature Row Editor": the 80 feature row bits in two grids and the
// 4-bit security and OTP code in a third, read from and written into a
// JEDEC file (mode 0), or shown (mode 1).
class CFeatureRowModel {
public:
    CFeatureRowModel(tarkon::ShellContext& context, widgets::BitGridModel& row1, widgets::BitGridModel& row2,
                     widgets::BitGridModel& row3);

    int m_nMode = 0;
    std::string m_strDataFile, m_strSaveFile;
    int m_nSecurity = 0;
    std::string m_strDeviceName;
    std::string m_strFeatureRow; // 20 digits, bit 0 the top bit of the first
    unsigned long m_nFuseCount = 0;
    std::string m_strCustomId, m_strSernok; // the entries when last applied
    std::uint32_t m_nCustomIdGrid = 0, m_nCustomIdFile = 0;
    std::uint8_t m_nSernokGrid = 0, m_nSernokFile = 0;

    RegisterForm form;
    bool entriesEnabled = false; // "In Hex :", the Sernok box and their Apply buttons
    // The note writers of a written file (tests put failing ones here).
    std::function<int(const char*, unsigned long)> writeCustomId;
    std::function<int(const char*, unsigned char)> writeSernok;
    bool picturesShown = false;

    void OnInitDialog();
    void OnBrowse(const std::string& path);
    void OnRead();
    // A click on a cell of grid 1, 2 or 3.
    void OnCellClick(int grid, int column, int row);
    void OnApplyCustomId(const std::string& text);
    void OnApplySernok(const std::string& text);
    void OnDefault();
    // Write, "&Overwrite": the dialog stays open.
    void OnOK();
    void OnSaveAs(const std::string& path);

    // The grids into the feature row text, the code and the two IDs: 0, -99
    // when the user abandons (an OTP setting not allowed or not confirmed).
    int CollectFeatureRow();
    int ShowFeatureRow();
    static std::vector<FieldSpan> Fields(int grid);

private:
    void BuildGrids();
    void FillDeviceList();
    void DeriveZuAssp();
    bool GridDevice();
    widgets::BitGridModel& Grid(int i);

    tarkon::ShellContext& m_context;
    widgets::BitGridModel &m_row1, &m_row2, &m_row3;
};

// "Feature Bits": the 16-bit feature register laid out like the feature
// row's second grid, handed back by the engine's programming (mode 2).
class CFeatureBitsModel {
public:
    CFeatureBitsModel(tarkon::ShellContext& context, widgets::BitGridModel& grid);

    int m_nMode = 0;
    std::string m_strDeviceName;
    std::string m_strFeatureBits; // in: cell 0 first; out: bit 15 first
    RegisterForm form;
    bool pictureShown = false;

    void OnInitDialog();
    void OnCellClick(int column, int row);
    void OnDefault();
    bool OnOK();
    int ShowFeatureBits();
    int CollectFeatureBits();

private:
    void BuildGrid();
    tarkon::ShellContext& m_context;
    widgets::BitGridModel& m_grid;
};

// "Manufacturing Register" of the Juvo2-type families: 128 bits, the
// highest on the left, in two grids of 64.
class CMfgRegisterModel {
public:
    CMfgRegisterModel(tarkon::ShellContext& context, widgets::BitGridModel& grid1, widgets::BitGridModel& grid2);

    int m_nMode = 0;
    std::string m_strDeviceName;
    std::string m_strRegister; // in: "0x" and 32 digits; out: 32 digits, bit 127 first
    RegisterForm form;
    bool picturesShown = false;

    // The key byte in cells 0 to 7.
    static constexpr std::uint8_t kKeyByte = 0x5A;

    void OnInitDialog();
    void OnCellClick(int grid, int column, int row);
    void OnDefault();
    bool OnOK();
    int ShowRegister();
    int CollectRegister();
    static std::vector<FieldSpan> Fields(int grid);

private:
    void BuildGrids();
    tarkon::ShellContext& m_context;
    widgets::BitGridModel &m_grid1, &m_grid2;
};

} // namespace dialogs
