#pragma once

#include "programs/tarkon/dialogs/registers/RegisterEditors.h"

namespace kestrad {

// Kestrad's "Control Register 1" without its window: Tarkon's editor over a
// grid of the bits from 0 up with the values above the defaults. Bits 0 to
// 21 may be set, bits 18 to 21 a group of their own; bit 14 is set by
// default and Default needs no device. The engine opens it to show a read
// (mode 1) or to program (mode 2); in mode 0 Write and Read do nothing, and
// Browse takes ISC data files only.
class CControlRegister1Model : public dialogs::CControlRegister1Model {
public:
    CControlRegister1Model(tarkon::ShellContext& context, widgets::BitGridModel& grid);

    static constexpr int kValuesRow = 0;
    static constexpr int kDefaultRow = 1;

    void OnInitDialog() override;
    void OnRead() override {}
    void OnDefault() override;
    void OnCellClick(int column, int row) override;
    bool OnOK() override;

private:
    void FillGrid() override;
    void ShowValue();
};

} // namespace kestrad
