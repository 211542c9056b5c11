#pragma once

#include <memory>
#include <string>
#include <vector>

class DeviceInfo;

namespace tarkon {
struct ShellContext;
}

// The USERCODE/UES Editor without its window: a data file (JEDEC, ISC,
// bitstream in either form), the device it is for, its UES as hexadecimal
// digits ('.' for a digit left open) shown in the program's display form
// (1 hexadecimal, 2 ASCII, 3 decimal), and the edited value written back
// into the same file. The editor reads and writes with its own copy of the
// device's record.
class CUESEditorDlg {
public:
    explicit CUESEditorDlg(tarkon::ShellContext& context);
    ~CUESEditorDlg();

    // The display form from the settings, the counters reset.
    void OnInitDialog();
    // Browse's choice: false after the refusal (nothing changes then).
    bool OnBrowse(const std::string& path);
    // 0 with the value shown; -1 after the message.
    int OnRead();
    // The value field's text written into the data file: 0, or -1 after
    // the message or a No.
    int OnWrite(const std::string& value);

    // The value field's text for a UES text in a display form, and back:
    // "" with the new UES text, or the refusal.
    static std::string ToDisplay(const std::string& ues, int mode);
    static std::string FromDisplay(const std::string& value, int mode, int limit, const std::string& previous,
                                   std::string& ues);
    static std::string FieldLabel(int mode);

    // The form.
    int m_nDisplayMode = 1;
    std::vector<std::string> m_devices;
    std::string m_strDevice; // the device list's text
    std::string m_strDataFile;
    std::string m_strCaption = "UES/USERCODE Editor";
    std::string m_strUES;
    std::string m_strCounter = "0/0";
    std::string m_strPosition;
    std::string m_strValue;
    int m_nUESBits = 0;
    int m_nLimit = 0;
    unsigned long m_nFuseCount = 0;
    bool m_bValueEnabled = false;

private:
    enum class Kind { Jedec, Isc, Bitstream };
    static Kind KindOf(const std::string& path);
    void ResetCounters();
    void FillDeviceList();
    void ShowUes();
    // The device and interface of the list's text, in the editor's copy:
    // null when the database has no such device.
    DeviceInfo* Choose(int& jtag);
    bool Refuse(const std::string& text);

    tarkon::ShellContext& m_context;
    std::unique_ptr<DeviceInfo> m_pDevice;
};
