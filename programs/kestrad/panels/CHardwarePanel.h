#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "programs/kestrad/engine/HardwarePanel.h"
#include "programs/kestrad/engine/PanelView.h"

class CInterface;

namespace tarkon {
struct ShellContext;
}

namespace kestrad {

// The port lists of a cable list's choice, as the Hardware Setting panel and
// the HP test fill them: the three parallel addresses, none selected; or
// the USB cables that open ("EzUSB-0" alone when none does), the first
// selected.
void FillParallelPorts(ListState& ports);
void FillUsbPorts(ListState& ports);
// The port pair of a parallel list's selection (none: 0 and 1); false, and
// the pair left alone, when the list holds no parallel addresses.
bool SelectedPortPair(const ListState& ports, uint16_t& output, uint16_t& input);
// The parallel cable's search: the cable asked on its port, and when none
// answers there, the three standard ports scanned for the unit. 1 found
// where asked, 2 found by the scan, 0 stopped by the user, -1 none or one
// older than version 2.0 (its message told).
int SearchParallelCable(tarkon::ShellContext& context, CInterface& cable);

// Auto-Detect's first question: the engine on the USB cable "EzUSB-0";
// the cable's answer (0: it opened).
int EnableFirstUsbCable(tarkon::ShellContext& context, CInterface& cable);

// What stopped a cable's start, told by the caller as it tells things.
struct CableStartFailure {
    int rc = 0;           // the operating system's or the cable's answer
    std::string text;     // the message
    bool box = false;     // shown in a box as well
    bool usb = false;     // the USB cable's answer
    std::string ending;   // the run's last word (empty: none)
    bool allLines = false; // the ending keeps all its lines
};
// Starts the cable of the Hardware Setting panel and of the HP test on the
// port pair: the operating system, the engine's ports and cable (the
// simulated board as the cable it names), the cable's power or driver. With
// stopOnFailure a failure of those ends the start; the USB cable's
// answers (stopped by the user, no driver, no power) end it always. None:
// started.
std::optional<CableStartFailure> StartCable(tarkon::ShellContext& context, CInterface& cable, uint16_t output,
                                            uint16_t input, const std::string& cableName,
                                            const std::string& portText, bool stopOnFailure);

} // namespace kestrad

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
    void SelectCable(const std::string& cable) override;
    void SetPorts(const std::vector<std::string>& ports, const std::string& selected) override;

    // The handlers of the panel's controls. The cable list holds "BRENVOK",
    // "PELMOR", "USB" and "SIM" (the simulated board, wired as its board
    // file says); the port list the three parallel addresses, or the USB
    // cables that open ("EzUSB-0" alone when none does).
    static const std::vector<std::string>& CableEntries();
    const kestrad::ListState& CableList() const { return m_cables; }
    const kestrad::ListState& PortList() const { return m_ports; }
    void OnAutoDetect();
    void OnSelChangePort(int index);
    // Saves the choice, then acts as a new port would.
    void OnSelChangeCable(int index);
    // The accepted cable gets its port list.
    void OnSelEndOkCable(int index);
    // The 1.8, 2.5, 3.3 and 5.0 V buttons (0 to 3): the voltage with the
    // device's socket configuration kept.
    void OnSelectVoltage(int button);
    // The one-second tick: true when the STATUS lamp flashes now (the unit
    // is in use).
    bool OnTimer() const;
    // Set from the first Ready on.
    bool TimerRunning() const { return m_bTimer; }
    // Before the window closes: the unit sent the empty setting and the
    // cable object deleted.
    void ShutdownProgrammer();
    void SaveCableSettings();

    // What the panel reads of the Device Setup panel: its device name, and
    // the modified mark of a project it holds (none: no project).
    std::function<std::string()> deviceName;
    std::function<bool()> markModified;

    // Set while a setting is applied.
    bool Applied() const { return m_bApplied; }
    // The cable answered, but no unit took the setting: the status field
    // shows neither "Ready" nor "Connection Error". The command-line run
    // then downloads nothing.
    bool UnitMissing() const { return m_strStatus != "Ready" && m_strStatus != "Connection Error"; }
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
    void FillParallelPorts();
    void FillUsbPorts();
    // The port list's selection as the cable object's port pair.
    void TakeSelectedPort();
    void SelectPortOf(uint16_t output);
    std::string CableText() const { return m_cables.Selected(); }
    void ConnectionError();
    // The parallel cable's search over the three standard ports; false
    // after its message.
    bool ParallelSearch();
    void ShowSelectedState();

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
    kestrad::ListState m_cables;
    kestrad::ListState m_ports;
    bool m_bTimer = false;
};
