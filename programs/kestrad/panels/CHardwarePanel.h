#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "programs/kestrad/engine/HardwarePanel.h"

class CInterface;

namespace tarkon {
struct ShellContext;
}

// The Hardware Setting panel without its window: the program's one cable
// object, the programmer unit's setting, its target supply, the status field
// and the seven lamps. It keeps the cable engine's unit-in-use flag equal to
// the unit being found and in use.
class CHardwarePanel : public kestrad::HardwarePanel {
public:
    enum class Led { k1V8, k2V5, k3V3, k5V0, kVccOn, kPowerReady, kStatus, kCount };
    enum class LedState { kGrey, kLit };
    enum class LedColour { kGreen, kRed, kYellow };

    explicit CHardwarePanel(tarkon::ShellContext& context);
    ~CHardwarePanel() override;
    CHardwarePanel(const CHardwarePanel&) = delete;
    CHardwarePanel& operator=(const CHardwarePanel&) = delete;

    // Creates the cable object and reads the cable settings.
    void OnInitDialog();

    int InitCable(bool showMessages) override;
    // 0 when the detection ran to its end, -1 when it stopped before the
    // unit could be asked.
    int ConnectProgrammer();
    void DetectProgrammer(const std::string& setting, bool showMessages) override;
    void ReleaseProgrammer(const std::string& setting) override;
    void SwitchVcc(bool on) override;
    void ShowState(const std::string& text);
    void SetStatusText(const std::string& text) override { m_strStatus = text; }
    void SetLamp(int row) override;
    std::string CableType() const override { return m_strCable; }
    std::string CurrentSetting() const override { return m_setting; }

    // Set while a setting is applied; the command-line run downloads only
    // then.
    bool Applied() const { return m_bApplied; }
    bool VccOn() const { return m_bVccOn; }
    const std::string& StatusText() const { return m_strStatus; }
    LedState State(Led led) const { return m_leds[static_cast<int>(led)].state; }
    LedColour Colour(Led led) const { return m_leds[static_cast<int>(led)].colour; }
    // The cable list's and port list's texts, as the settings hold them.
    const std::string& PortText() const { return m_strPort; }

private:
    struct Lamp {
        LedState state = LedState::kGrey;
        LedColour colour = LedColour::kGreen;
    };
    void Light(Led led, LedColour colour) { m_leds[static_cast<int>(led)] = {LedState::kLit, colour}; }
    void Grey(Led led);
    void GreyAll();
    void GreyVoltagesVccStatus();
    // The "Ready" sequence of the wired cable; false when the setting is
    // empty ("00000000") and the sequence stopped early.
    bool ReadySequence();
    void Report(const std::string& text);
    void Box(const std::string& text);

    tarkon::ShellContext& m_context;
    std::unique_ptr<CInterface> m_pInterface;
    uint16_t m_nOutPort = 0x0378;
    uint16_t m_nInPort = 0x0379;
    std::string m_strCable = "BRENVOK";
    std::string m_strPort = "0x0378";
    std::string m_setting = "00000000";
    bool m_bVccOn = false;
    bool m_bApplied = false;
    std::string m_strStatus;
    Lamp m_leds[static_cast<int>(Led::kCount)];
};
