#pragma once

#include <memory>
#include <string>
#include <vector>

class DeviceInfo;

namespace tarkon {
struct ShellContext;
}

// The Security and Persistent Fields Editor without its window: a data file
// (ISC, bitstream in either form, JEDEC), its device, the security setting
// and the persistent fuses as ON/OFF cells, and a copy of the file written
// with the changed setting. The editor works on its own copy of the
// device's record: what it reads and sets never reaches the database.
class CSecurityFieldsDlg {
public:
    explicit CSecurityFieldsDlg(tarkon::ShellContext& context);
    ~CSecurityFieldsDlg();

    // A cell of the "Status" row: its text and colour.
    enum Colour : int { kGrey = 0, kGreen = 1, kRed = 2 };
    struct Cell {
        std::string text;
        Colour colour = kGrey;
    };

    void OnInitDialog();
    // Browse's choice: false after the refusal (Read and Write disabled).
    bool OnBrowse(const std::string& path);
    // 0 or more on success; -1 after the message.
    int OnRead();
    void OnGridClick(int column);
    int OnWrite();
    int OnSaveAs(const std::string& path);
    // The Save As dialog's filter for the data file's kind.
    std::string SaveAsFilter() const;

    // The form.
    std::vector<std::string> m_columns; // "Security", then the persistent fuses
    std::vector<Cell> m_cells;
    std::vector<std::string> m_devices;
    std::string m_strDevice;
    std::string m_strDataFile;
    std::string m_strSaveAsFile;
    std::string m_strSecurity;
    std::string m_strCaption = "Security and Persistent Fields Editor";
    bool m_bReadEnabled = false;
    bool m_bWriteEnabled = false;
    // The record the editor works on.
    const DeviceInfo* Device() const { return m_pDevice.get(); }

private:
    enum class Kind { Isc, Bitstream, Jedec, None };
    static Kind KindOf(const std::string& path);
    void InitGrid(bool rovip3);
    void FillDeviceList();
    void ShowSecurity();
    bool GetSecurityFromGrid();
    // Polarity of the family: a set persistent fuse reads ON.
    bool SetMeansOn() const;
    DeviceInfo* Chosen();
    bool Refuse(const std::string& text);

    tarkon::ShellContext& m_context;
    std::unique_ptr<DeviceInfo> m_pDevice;
};
