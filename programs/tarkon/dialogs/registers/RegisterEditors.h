#pragma once

#include <functional>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/registers/RegisterGrid.h"

class CControlStatus;
class DeviceInfo;

namespace tarkon {
struct ShellContext;
}

// The register editors and views without their windows. Each works on the
// grid model its form shows (the form redraws the grid after every call)
// and keeps the rest of what the form shows in its members: the buttons,
// the device list, the caption and the picture of the layout in force.
namespace dialogs {

// The layouts of control register 0, by family.
enum class Cr0Layout { kJuvo2, kDunor1, kRovip3, kDirectSpi, kOther };

// A span of bits under one field name, for the picture above a grid.
struct FieldSpan {
    std::string name;
    int first = 0, last = 0;
};
// The fields of control register 0 in a layout, of control register 1.
std::vector<FieldSpan> ControlRegister0Fields(Cr0Layout layout);
std::vector<FieldSpan> ControlRegister1Fields();

// What every register form shows besides its grid.
struct RegisterForm {
    EditorButtons buttons;
    ChoiceBox device;    // the device combo (its text may be typed)
    std::string caption; // the window's caption; empty: the dialog's own
};

// The data-file register editors' common part: a register read from and
// written into an ISC data file or a bitstream, or handed in and back by the
// operation engine (mode 2), or only shown (mode 1).
class DataFileRegisterModel {
public:
    DataFileRegisterModel(tarkon::ShellContext& context, widgets::BitGridModel& grid);
    virtual ~DataFileRegisterModel() = default;

    std::string m_strDataFile, m_strSaveFile;
    int m_nMode = 0;
    std::string m_strDeviceName, m_strValue;
    std::vector<int> m_bits = std::vector<int>(32, 0);
    RegisterForm form;
    // Data files of ISC kind only (no RBT or BIT): Browse and the device
    // lookup from the file take no other.
    bool m_bIscFilesOnly = false;

    virtual void OnInitDialog() = 0;
    // Read from the data file.
    virtual void OnRead() = 0;
    virtual void OnDefault() = 0;
    virtual void OnCellClick(int column, int row) = 0;
    // The file chosen by Browse (the form's open dialog).
    void OnBrowse(const std::string& path);
    // Write, "&Overwrite" and "Program": true when the dialog ends with OK.
    virtual bool OnOK();
    // The file chosen by Save As; then Write runs.
    bool OnSaveAs(const std::string& path);
    // The filter of the Save As dialog.
    std::string SaveAsFilter() const;

    // The device named in the combo (looked up afresh).
    DeviceInfo* ComboDevice() const;
    // The collected value, as "Value = 0x%s\n" showed it; false when it
    // cannot be collected.
    virtual bool Collect() = 0;

protected:
    static constexpr int kValuesRow = 1;
    // The grid's "Values" row as the register 1 values are collected from it.
    int m_valuesRow = kValuesRow;
    bool HasDataExtension(const std::string& path) const;
    // Read's device: the combo's, with a data file of a kind it reads; null
    // after the message that says why not.
    DeviceInfo* ReadableDevice();
    // The device named in the data file into the combo; null when none.
    DeviceInfo* IdentifyFromFile();
    // Browse's check of the device it found: false (with its message) when
    // the device cannot be edited here.
    virtual bool Supports(DeviceInfo* device) = 0;
    virtual const char* UnsupportedText() const = 0;
    virtual void Layout(DeviceInfo* device) = 0;
    virtual void FillGrid() = 0;
    virtual int WriteFile(DeviceInfo* device, const std::string& partNumber) = 0;
    void InitButtons();
    void ShowCollected();
    void SetValues(const std::vector<int>& bits, const std::function<Colour(int bit)>& colour);

    tarkon::ShellContext& m_context;
    widgets::BitGridModel& m_grid;
};

// "Control Register 0": 32 bits in the layout of the device's family; the
// clock bits through the frequency menu.
class CControlRegister0Model : public DataFileRegisterModel {
public:
    using DataFileRegisterModel::DataFileRegisterModel;

    bool m_bDunor1 = false;
    Cr0Layout layout = Cr0Layout::kOther; // the picture in force
    // The frequency menu at a click on bits 0-5: its labels; the index of
    // the label chosen, -1 when the menu was dismissed.
    std::function<int(const std::vector<std::string>&)> chooseFrequency;

    void OnInitDialog() override;
    void OnRead() override;
    void OnDefault() override;
    void OnCellClick(int column, int row) override;
    bool Collect() override;
    // Bits that a click toggles, that the frequency menu sets (0-5 and the
    // divider), and that only show.
    static std::uint32_t ToggleMask(Cr0Layout layout);
    static std::uint32_t DividerMask(Cr0Layout layout);
    static Cr0Layout LayoutOf(const DeviceInfo* device);

private:
    bool Supports(DeviceInfo* device) override;
    const char* UnsupportedText() const override;
    void Layout(DeviceInfo* device) override;
    void FillGrid() override;
    int WriteFile(DeviceInfo* device, const std::string& partNumber) override;
    Cr0Layout Colouring(const DeviceInfo* device) const;
    Colour BitColour(Cr0Layout layout, int bit) const;
    void ShowValue();
    void SetFrequency(const DeviceInfo* device, std::size_t entry);
};

// "Control Register 1": 32 bits whose values travel through the device
// record's control register 1 entries.
class CControlRegister1Model : public DataFileRegisterModel {
public:
    using DataFileRegisterModel::DataFileRegisterModel;

    void OnInitDialog() override;
    void OnRead() override;
    void OnDefault() override;
    void OnCellClick(int column, int row) override;
    bool Collect() override;

private:
    bool Supports(DeviceInfo* device) override;
    const char* UnsupportedText() const override;
    void Layout(DeviceInfo*) override {}
    void FillGrid() override;
    int WriteFile(DeviceInfo* device, const std::string& partNumber) override;
    Colour ReadColour(const DeviceInfo* device, int bit) const;
    void ShowEntries(DeviceInfo* device);
    void ShowValue();
};

// "ISC CONFIG Register": 8 bits, of which 1 to 3 choose the target array;
// handed in and back by the engine.
class CISCConfigRegisterModel {
public:
    CISCConfigRegisterModel(tarkon::ShellContext& context, widgets::BitGridModel& grid);

    int m_nMode = 0;
    std::string m_strDeviceName, m_strValue;
    RegisterForm form;

    void OnInitDialog();
    void OnCellClick(int column, int row);
    bool OnOK();

private:
    void FillGrid();
    tarkon::ShellContext& m_context;
    widgets::BitGridModel& m_grid;
};

// "Manufacturing Register" of every family but the Juvo2 ones: 32 bits,
// bits 0 to 22 editable.
class CMfgRegisterEditModel {
public:
    CMfgRegisterEditModel(tarkon::ShellContext& context, widgets::BitGridModel& grid);

    int m_nMode = 0;
    std::string m_strDeviceName, m_strValue;
    RegisterForm form;

    void OnInitDialog();
    void OnCellClick(int column, int row);
    void SetDefault();
    bool OnOK();
    static std::vector<FieldSpan> Fields();

private:
    void FillGrid();
    void ShowValue();
    bool Collect();
    tarkon::ShellContext& m_context;
    widgets::BitGridModel& m_grid;
};

// "Status Register": a 32-bit value read from a device, view only. The
// picture follows the family kind (0 to 3).
void ShowStatusRegister(widgets::BitGridModel& grid, const std::string& value);
std::vector<FieldSpan> StatusRegisterFields(int picture);

// "MES Fuses": the 64 bits of the MES register, view only.
void ShowMesFuses(widgets::BitGridModel& grid, const std::string& value);
std::vector<FieldSpan> MesFields();

// "Device Programming Status": one cell per named status bit of the device,
// read from a boundary-scan capture (hexadecimal) or a status register
// ('0'/'1' characters, eight of them).
class CDeviceStatusModel {
public:
    CDeviceStatusModel(tarkon::ShellContext& context, widgets::BitGridModel& grid);

    std::string m_strDeviceName, m_strStatusBits;

    // Fills the grid; false (after its message) for a device without a
    // status list.
    bool OnInitDialog();
    // The corner shows the picture of the status pins.
    bool CornerPicture() const;
    // The status bits as characters, character k bit k.
    static std::string BitString(const std::string& text, int boundaryLength);
    // The value each named entry shows ("H"/"L" for a pin the device
    // drives, "1"/"0" for an input), the list's last named entry first: the
    // status text the dialog leaves, also where no dialog is shown.
    static std::string ShownStatus(const std::vector<CControlStatus>& list, const std::string& text,
                                   int boundaryLength);

private:
    tarkon::ShellContext& m_context;
    widgets::BitGridModel& m_grid;
};

} // namespace dialogs
