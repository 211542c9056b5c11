#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cable/CableDetected.h"

class CInterface;

namespace cablelink {

class CableSetupHost;

// A check box or radio button as the rules leave it.
struct Toggle {
    bool checked = false;
    bool enabled = true;
};

// A drop-down box with an edit field: its entries, the entry selected (-1:
// none) and the text its field shows.
struct ChoiceBox {
    std::vector<std::string> items;
    int selection = -1;
    std::string text;
    bool enabled = true;

    void Reset();
    void Add(const std::string& item) { items.push_back(item); }
    // Selects entry i (out of range: none) and shows its text.
    void Select(int i);
    // The first of the first `count` entries equal to text (case-sensitive;
    // count -1: all), or with `noCase` ignoring case; -1 when none is.
    int Find(const std::string& text, int count = -1, bool noCase = false) const;
};

// What one program's setup dialog has beyond the common part: the stepper
// dialogs lack the custom port, INITN, Debug Mode and the CPU cable, and
// have the key check box.
struct CableSetupVariant {
    bool customPort = true;  // "Custom Port:" and its address
    bool initPin = true;     // "INITN Pin Connected"
    bool debugMode = true;   // "&Debug Mode": the Cable Signal Tests dialog
    bool cpuParallel = true; // the "CPU Parallel" cable and its search
    bool keyPort = false;    // "Key Attached to Parallel Port", stored as "KeyPort"
    // The steppers' rules: a pin keeps its tick across a cable change and
    // only PROG and DONE shut their partners; OK tests a parallel cable's
    // port and power and reports what it found, a USB cable that does not
    // open ready (power off too) keeps the dialog open; Auto-Detect starts
    // enabled, has no port mode step, and its boxes are not logged.
    bool stepper = false;
};
// The dialog of StaplStepper and SvfStepper.
CableSetupVariant StepperCableVariant();

// The rules of the "Cable and I/O Port Setup" dialog without its window:
// the controls' states, the pin coupling (DONE shares TRST's line, PROGRAMN
// qorEN's), the custom address filter, the cable type change, OK (the cable
// engine configured, a USB cable opened, the settings stored), the
// auto-detection with its parallel port mode check, and Cancel. The window
// shows the state and forwards the user's actions; OK and Auto Detect may
// run on a worker, which then owns the model until it returns.
class CableSetupModel {
public:
    enum Pin { kTrst, kQoren, kProg, kDone, kInit, kPinCount };
    enum Level { kTrstHigh, kTrstLow, kQorenHigh, kQorenLow, kLevelCount };

    // Closes a USB cable the engine holds open.
    explicit CableSetupModel(CableSetupHost& host, CableSetupVariant variant = {});
    ~CableSetupModel();
    CableSetupModel(const CableSetupModel&) = delete;
    CableSetupModel& operator=(const CableSetupModel&) = delete;

    const CableSetupVariant& Variant() const { return m_variant; }

    // The settings into the controls, the dialog's cable object made.
    // `preset` is the cable type a caller wants preselected (parallel types).
    void Init(const std::string& preset = {});

    // The user's actions.
    void CableTypeChosen(int index); // an entry of the cable box confirmed
    void SetCableText(const std::string& text) { cableBox.text = text; }
    // The cable box left (Tab, a click elsewhere) with a typed type: an
    // entry it names that is not the one chosen is chosen as if picked.
    void CableTextLeft();
    void PortChosen(int index);
    void SetPortText(const std::string& text) { portBox.text = text; }
    void TrstClicked();  // an automatic box: its tick has toggled already
    void QorenClicked(); // likewise
    void ProgClicked();  // toggled by the program
    void DoneClicked();
    void InitClicked();
    void LevelClicked(Level level);
    void KeyPortClicked() { keyPort.checked = !keyPort.checked; }
    void CustomPortClicked();
    void PortSettingClicked();
    // The custom address as typed; the text the field keeps (cut at the first
    // character that is no hexadecimal digit).
    std::string CustomAddressTyped(const std::string& text);

    enum class Ending { kOk, kStayOpen };
    // OK: the engine configured for the cable, the settings stored. kOk ends
    // the dialog with OK.
    Ending Ok();
    // Cancel and the window's close: the cable object goes, the parallel
    // driver is released (and, closing, an open USB cable closed).
    void Cancel(bool closing);
    // The window destroyed: an open USB cable closed, the found cables let go.
    void Destroyed();

    // Several cables found: the list dialog, true with the user's choice.
    using Chooser = std::function<bool(const std::vector<CCableDetected>& cables, std::string& type,
                                       std::string& port)>;
    // "&Auto Detect".
    void AutoDetect(const Chooser& choose);
    const std::vector<CCableDetected>& Cables() const { return m_cableList; }

    // The base address of LPT1 to LPT3 (n 1 to 3) from the kernel's parport
    // table; -1 when n is out of range or the port is not there.
    int GetLptBaseAddress(int n) const;
    // Where the table lies ("/proc/sys/dev/parport"), for tests.
    void SetParportRoot(std::string root) { m_parportRoot = std::move(root); }

    // The controls.
    ChoiceBox cableBox, portBox;
    Toggle pins[kPinCount];
    Toggle levels[kLevelCount];
    Toggle keyPort;
    Toggle portSetting{true, true};  // "Port Setting:"
    Toggle customPort{false, true};  // "Custom Port:"
    std::string customAddress;
    bool customAddressEnabled = false;
    bool autoDetectEnabled = true;

    // The dialog's results (valid after OK) and its state.
    int m_bTRSTConnected = 0;
    int m_bQORENConnected = 0;
    int m_bPROGConnected = 0;
    int m_bDONEConnected = 0;
    int m_bINITConnected = 0;
    int m_bTRSTActiveHigh = 1;
    int m_bQORENActiveHigh = 1;
    std::string m_strCable;
    std::string m_strPort;
    std::string m_strPhysicalPort;
    int m_bNTSystem = 0;
    int m_bPortSetting = 1;
    CInterface* Cable() const { return m_pInterface.get(); }

private:
    void SetPin(Pin pin, bool checked, bool enabled);
    void SetLevel(Level level, bool checked, bool enabled);
    void ShutLevels(); // the four level radios cleared and disabled
    void ReadPinSettings();
    void FillParallelPorts();
    void FillUsbPorts(bool usb2, const std::string& wanted);
    void SelectCableType(int index);
    void ApplyCableType(int index);
    int SelectedCable() const { return cableBox.selection; }
    void SetPinImage();
    // The port address of the parallel types; false for an empty custom one.
    bool ParallelAddress(unsigned& address) const;
    Ending OkForCable(const std::string& cable, unsigned address);
    Ending OpenUsb(const std::string& cable);
    // The steppers' OK and its checks.
    Ending OkStepper(const std::string& cable);
    void CheckParallelStepper();
    Ending OpenUsbStepper(const std::string& cable);
    void Report(const std::string& text);
    void ApplyStepperCableType(int index);
    // False, after the box that says why, when a setting was not stored.
    bool SaveSettings();
    void SetEnginePorts(unsigned output);
    // Auto-detection parts; false when the search ends (aborted).
    bool SearchUsbCables();
    void SearchFtdiCables();
    bool SearchParallelCables();
    // False when the detection ends there (a failed switch reported).
    bool CheckDefaultPortMode();
    void SearchCpuCable();
    void SelectFound(const std::string& type, const std::string& port, bool parallelList);

    CableSetupHost& m_host;
    CableSetupVariant m_variant;
    std::unique_ptr<CInterface> m_pInterface;
    std::vector<CCableDetected> m_cableList;
    std::string m_parportRoot = "/proc/sys/dev/parport";
};

// The parallel port addresses of the port box and the cable types of the
// cable box, in their order.
const std::vector<std::string>& ParallelPortTexts();
const std::vector<std::string>& CableTypeTexts();

} // namespace cablelink
