#pragma once

#include <map>
#include <string>

#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// The controls of "Advanced Device Information" by their template ids.
enum AdvancedDeviceControl : int {
    kAdOk = 1,
    kAdUseOverride = 5,
    kAdBypass = 85,
    kAdCompileToTarkon = 87,
    kAdUseInterpreter = 88,
    kAdUes = 90,
    kAdAutoIncrement = 213,
    kAdSpin = 214,
    kAdMaxDigits = 346,
    kAdLoad = 347,
    kAdHexLabel = 348,
    kAdDecimalLabel = 349,
    kAdAsciiLabel = 351,
    kAdWrite = 1298,
};

// The display formats of a UES.
enum UesFormat : int { kUesHex = 1, kUesAscii = 2, kUesDecimal = 3 };

// "Advanced Device Information": a device's bypass pattern, SVF processing,
// auto-increment step and its UES (USERCODE), shown in the format the
// settings choose, loaded from the data file and written back into it.
class AdvancedDeviceModel {
public:
    AdvancedDeviceModel(tarkon::ShellContext& context, AdvancedDeviceFields& fields);

    DialogControl& operator[](int id) { return m_controls[id]; }
    const std::map<int, DialogControl>& Controls() const { return m_controls; }
    int Format() const { return m_format; }
    int UesLimit() const { return m_limit; }
    bool DeviceHasUes() const { return m_hasUes; }

    void OnInitDialog();
    void OnLoadFromDataFile();
    // Every change of the UES field's text; the text may be cut.
    void OnUesText(const std::string& text);
    void OnUseOverrideUes();
    void OnWriteToDataFile();
    // False keeps the dialog open.
    bool OnOK();

    // The UES text (hexadecimal digits) as the format shows it.
    static std::string Shown(const std::string& hex, int format);
    // The ASCII form typed back into hexadecimal digits.
    static std::string HexOfAscii(const std::string& text);

private:
    DeviceInfo* Device() const;
    // The logical UES length and the interface flag (1 JTAG) of the device.
    int LogicalLength(const DeviceInfo& device, int& jtag) const;
    void ShowLimits(int length);
    void ShowUes();
    void ClearUes();
    std::string CompletedHex(const std::string& typed) const;
    bool IsHalvek() const { return m_fields.deviceName == "Halvek 22V10"; }
    bool IsBitstreamOrIsc() const;
    void Box(const std::string& text);

    tarkon::ShellContext& m_context;
    AdvancedDeviceFields& m_fields;
    std::map<int, DialogControl> m_controls;
    int m_format = kUesHex;
    int m_limit = 0;
    bool m_hasUes = false;
};

} // namespace dialogs
