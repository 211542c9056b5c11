#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/system/SystemSources.h"

// qorPORT without its window: the port tester's state, its tests of the
// parallel ports and of the cable on them, the dialog's fields and lamps as
// values, and the report log. Ports are reached through LptGate, which maps
// the standard addresses to the system's ports (/dev/parport0 to 2).
namespace drivertools {

enum class Lamp { kUnset, kGreenLit, kGreenDark, kGreenGrey, kRedLit, kRedDark, kRedGrey };

// Result codes of DetectCable.
enum : uint16_t { kNoCable = 0, kCableCB1 = 1, kCableCB2 = 2, kCableCB3 = 3, kCableGeneric = 255 };

// The report log's place: "qorPORT.log" in the suite's working folder as
// Tarkon's settings give it (platform::Settings::WorkingDirectory), never
// the folder qorPORT was started from.
std::string ReportLogPath(const std::string& programDir);

// "%#.2x": 0 prints as "00", every other value with "0x".
std::string PortHex(unsigned value);

class PortTester {
public:
    explicit PortTester(std::string logName = "qorPORT.log");

    // ---- Port access (always through LptGate) ----
    uint16_t ReadPort(uint16_t port);
    void WritePort(uint16_t port, uint8_t value);
    int OpenDriver();

    // ---- Tests ----
    void DetectPorts();
    void ResetResults();
    void TestPort(bool log, bool showPort);
    void ReadRegisters(bool log);
    void TestEcpFifo(uint16_t mode, bool log);
    void SetEcrMode(uint8_t value);
    void RestoreRegisters();
    uint16_t DetectCable();
    uint16_t ShiftCheck();
    void OnDetectCable();
    void OnTestPort();
    // The mode buttons: "&SPP Mode", "&BiDir Mode", "&Fast Mode", "&ECP Mode".
    enum class PortMode { kSpp, kBiDir, kFast, kEcp };
    void OnMode(PortMode mode);

    // Start-up steps after the window's own: the log header, the system
    // name (field 1046) and lines, the port probe, the port choice and the
    // driver check.
    void StartUp(const std::string& systemName, const std::vector<std::string>& systemLines);
    // The same with the report made from the computer's sources; false
    // (after the message, in the new log) when its system cannot be read.
    bool StartUp(const platform::SystemSources& sources);

    // "&View Log ": the report log in the desktop's viewer (xdg-open),
    // started without waiting. start is how the viewer is started: program,
    // arguments, the process id back or 0 when it could not start.
    using Starter = std::function<int(const std::string& program, const std::vector<std::string>& args)>;
    void OnViewLog();
    void OnViewLog(const Starter& start);

    // ---- Port choice ----
    void SetCustomEntry(const std::string& text) { m_customEntry = text; }
    void SelectCustom(bool on) { m_custom = on; }
    // The radio buttons: a standard port (0 to 2: 0x378, 0x278, 0x3BC) or
    // the custom one, parsed only when a test runs. No port access.
    void OnSelectPort(int index);
    void OnSelectCustomPort();

    // ---- What the window shows ----
    const std::string& Field(int id) const;
    Lamp LampState(int id) const;
    uint16_t BasePort() const { return m_base; }
    bool Present(int index) const { return m_present[index]; }
    // Start-up found no port: every standard one is offered, none chosen.
    bool NoPortFound() const { return m_noPortFound; }
    bool CustomSelected() const { return m_custom; }
    const std::string& LogName() const { return m_logName; }
    // The texts of the message boxes, in order.
    const std::vector<std::string>& Messages() const { return m_messages; }

    // The report log's discipline: a step's lines, CR LF line ends.
    void ShowReportMessage(std::string text);
    void Log(const std::string& lines);
    void Banner(const std::string& first, const std::string& second);

private:
    void SetAddresses(uint16_t base);
    void Set(int id, const std::string& text) { m_fields[id] = text; }
    void SetLamp(int id, Lamp state) { m_lamps[id] = state; }
    bool EcpReachable() const;
    // The custom port from the entry; false (with a message) when the text
    // names no parallel port of this system.
    bool ParseCustomPort();
    void TestAt(uint16_t base);
    std::string DateLine() const;
    void CreateLog();
    void Continue(const std::string& systemName, const std::vector<std::string>& systemLines);

    std::string m_logName;
    uint16_t m_base = 0x378;
    uint16_t m_status = 0x379;
    uint16_t m_control = 0x37A;
    uint16_t m_fifo = 0x778;
    uint16_t m_ecr = 0x77A;
    uint16_t m_savedEcr = 0;
    uint16_t m_savedControl = 0;
    uint16_t m_savedStatus = 0;
    uint16_t m_savedData = 0;
    bool m_present[3] = {false, false, false};
    int m_presentCount = 0;
    bool m_noPortFound = false;
    std::string m_absentCauses; // the probe's lines of why a port is not there
    bool m_custom = false;
    uint16_t m_customPort = 0;
    std::string m_customEntry;
    std::map<int, std::string> m_fields;
    std::map<int, Lamp> m_lamps;
    std::vector<std::string> m_messages;
};

// The system report's field text (the system's name) and its log lines
// (the operating system, then the processor); false when the system's
// version cannot be read.
bool SystemReport(const platform::SystemSources& sources, std::string& name, std::vector<std::string>& lines);

// The standard bases in probe order: 0x378, 0x278, 0x3BC.
inline constexpr uint16_t kStandardPorts[3] = {0x378, 0x278, 0x3BC};

} // namespace drivertools
