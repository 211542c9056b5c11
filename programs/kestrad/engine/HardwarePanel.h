#pragma once

#include <string>
#include <vector>

namespace kestrad {

// The status lamp's rows in its image strip.
enum LampRow : int { kLampFailed = 0, kLampPassed = 16, kLampBusy = 32 };

// The Hardware Setting panel as the Device Setup panel uses it: the
// programmer unit's setting, its target supply and its status field and lamp.
class HardwarePanel {
public:
    virtual ~HardwarePanel() = default;
    // Sets up the unit's port and cable; below 1: no usable cable.
    virtual int InitCable(bool flag) = 0;
    // Applies the 8-character programmer setting and detects the unit.
    virtual void DetectProgrammer(const std::string& setting, bool switchSupply) = 0;
    // Leaves the unit unused with the setting and the supply off.
    virtual void ReleaseProgrammer(const std::string& setting) = 0;
    virtual void SwitchVcc(bool on) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetLamp(int row) = 0;
    // The cable type text ("BRENVOK", "USB", "SIM" ...).
    virtual std::string CableType() const = 0;
    // The setting of the four supply buttons, when the user chose one.
    virtual std::string CurrentSetting() const = 0;
    // Selects the entry of the cable list when the list has it.
    virtual void SelectCable(const std::string& /*cable*/) {}
    // Replaces the port list and selects the entry given (else the first).
    virtual void SetPorts(const std::vector<std::string>& /*ports*/, const std::string& /*selected*/) {}
};

// Records every call, for tests and for the command line (which has no panel
// to draw).
class RecordingHardwarePanel : public HardwarePanel {
public:
    int InitCable(bool) override
    {
        calls.push_back("init cable");
        return cableResult;
    }
    void DetectProgrammer(const std::string& s, bool supply) override
    {
        setting = s;
        detectedOn = cable;
        calls.push_back(std::string("detect ") + s + (supply ? " supply" : ""));
    }
    void ReleaseProgrammer(const std::string& s) override
    {
        setting = s;
        vccOn = false;
        calls.push_back("release " + s);
    }
    void SwitchVcc(bool on) override
    {
        vccOn = on;
        calls.push_back(on ? "vcc on" : "vcc off");
    }
    void SetStatusText(const std::string& text) override { status = text; }
    void SetLamp(int row) override { lamp = row; }
    std::string CableType() const override { return cable; }
    std::string CurrentSetting() const override { return setting; }
    void SelectCable(const std::string& c) override { cable = c; }
    void SetPorts(const std::vector<std::string>& list, const std::string& selected) override
    {
        ports = list;
        port = selected;
        bool found = false;
        for (const std::string& p : list)
            found = found || p == selected;
        if (!found)
            port = list.empty() ? "" : list.front();
    }

    int cableResult = 1;
    std::string cable = "SIM";
    std::string detectedOn; // the cable of the last detection
    std::string setting = "00000000";
    std::string status;
    int lamp = -1;
    bool vccOn = false;
    std::vector<std::string> calls;
    std::vector<std::string> ports;
    std::string port;
};

} // namespace kestrad
