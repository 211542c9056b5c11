/*
 * Probes the PC's parallel ports, tests a port's registers and FIFO and looks for a cable on it.
 * Results go into text fields and lamps kept by numeric id, into a message list and into the
 * report log. StartUp begins the log, opens the driver and chooses a port; the On... handlers then
 * work on the port in m_base. The other register addresses are derived from m_base by
 * SetAddresses, which must run before they are used. ReadRegisters saves the register values that
 * the tests overwrite, and RestoreRegisters writes them back.
 */
#include "programs/drivertools/PortTester.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "base/FileDoor.h"
#include "cable/ports/LptGate.h"
#include "cable/ports/PortSignature.h"
#include "platform/system/Settings.h"
#include "platform/filewriter/AtomicFile.h"
#include "rules/ConverterRunner.h"

namespace drivertools {
namespace {

constexpr unsigned long kQueueSize = 1000;
constexpr uint8_t kDetectDrive = 0x40;
// Bounds the fill loop in TestEcpFifo, which would not end on a port whose full flag stays clear.
constexpr unsigned kFifoLimit = 4096;
constexpr const char* kLogOpenError = "\nError opening Report file\n%s.\nNo OPEN is done.\n";
constexpr const char* kStars = "******************************************************\n";

// Fields the results clear.
constexpr int kResultFields[] = {1019, 1020, 1022, 1017, 1021, 1044, 1072, 1102, 1109, 1115, 1116, 1086, 1049};
// The order is that of kStandardPorts, because DetectPorts uses one index for both.
constexpr int kPortLamps[] = {1113, 1114, 1125};
// Both this table and kLowLamps follow the order of the ID lines CB1, CB2, CB3 that DetectCable
// reads from the status register.
constexpr int kHighLamps[] = {1101, 1119, 1121};
constexpr int kLowLamps[] = {1104, 1120, 1122};

// Puts the text in place of the first %s by plain replacement, so a percent sign in a file name is
// not taken for a format.
std::string Format(const char* format, const std::string& text)
{
    std::string out = format;
    const std::size_t at = out.find("%s");
    return at == std::string::npos ? out : out.replace(at, 2, text);
}

// Expects bare line feeds: text that already holds "\r\n" would come out as "\r\r\n". The extra
// eighth reserved is only an estimate and limits nothing.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string Line(const char* label, unsigned value)
{
    return std::string(label) + PortHex(value) + "\n";
}

// Why the last port request failed, as a sentence.
std::string Reason()
{
    // This is the gate's latest error, so Reason belongs directly after the request it is to
    // explain.
    std::string why = platform::LptGateLastError();
    if (why.empty())
        why = "ppdev gives no access to them.";
    if (why.back() != '.')
        why += '.';
    return why;
}

} // namespace

// The report log is the port tool's own among the suite's logs.
constexpr const char* kLogProgram = "qorport";

std::string PortHex(unsigned value)
{
    char buf[16];
    // The precision pads to two digits and # adds the prefix: 5 gives "0x05" and 0x378 gives
    // "0x378". Zero gets no prefix and gives "00".
    std::snprintf(buf, sizeof buf, "%#.2x", value);
    return buf;
}

std::string ReportLogPath(const std::string& programDir)
{
    return platform::Settings::WorkingDirectory(platform::Settings::UserFile("Tarkon.ini"), programDir) +
           "/qorPORT.log";
}

PortTester::PortTester(std::string logName) : m_logName(std::move(logName))
{
    for (int id : {1095, 1096, 1097, 1098, 1111})
        SetLamp(id, Lamp::kGreenGrey);
    for (int id : {1101, 1104, 1119, 1120, 1121, 1122, 1113, 1114, 1125, 1129, 1135, 1132, 1133, 1134, 1136, 1126})
        SetLamp(id, Lamp::kRedGrey);
}

const std::string& PortTester::Field(int id) const
{
    // The result is a reference, so an id without a text needs an empty string that outlives the
    // call.
    static const std::string kEmpty;
    const auto it = m_fields.find(id);
    return it == m_fields.end() ? kEmpty : it->second;
}

Lamp PortTester::LampState(int id) const
{
    const auto it = m_lamps.find(id);
    return it == m_lamps.end() ? Lamp::kUnset : it->second;
}

// ---- Report log ----

void PortTester::ShowReportMessage(std::string text)
{
    // With a log the message goes both into the file and into the list. A file that does not open
    // is passed over here without a further message, since reporting it would lead back into this
    // method.
    if (!m_logName.empty()) {
        if (std::FILE* f = bkit::OpenForWriting(m_logName, "ab", bkit::WritePermit::Log(kLogProgram))) {
            const std::string bytes = WithCrLf(text);
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    } else {
        // Without a log the hint would point to nothing, so each occurrence is cut out. The loop
        // ends because every pass shortens the text.
        const std::string phrase = "(see log file for more details)";
        for (std::size_t at; (at = text.find(phrase)) != std::string::npos;)
            text.erase(at, phrase.size());
    }
    m_messages.push_back(std::move(text));
}

void PortTester::Log(const std::string& lines)
{
    std::FILE* f = m_logName.empty() ? nullptr : bkit::OpenForWriting(m_logName, "ab", bkit::WritePermit::Log(kLogProgram));
    // The lambda runs only when the file is open. A short write counts as a failure just as a
    // failed open does.
    const bool written = f && [&] {
        const std::string bytes = WithCrLf(lines);
        return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }();
    if (f)
        std::fclose(f);
    if (written)
        return;
    const std::string name = m_logName;
    // The name is cleared before the message is shown; otherwise ShowReportMessage would try the
    // same file again.
    m_logName.clear();
    ShowReportMessage(Format(kLogOpenError, name));
}

// Local time, ending in a line feed, so that Banner can set it directly before or after a title.
std::string PortTester::DateLine() const
{
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%y %H:%M:%S\n", &tm);
    return buf;
}

// Both parts must bring their own line feed, or the closing row of stars would continue their last
// line.
void PortTester::Banner(const std::string& first, const std::string& second)
{
    Log(std::string("\n") + kStars + first + second + kStars);
}

// ---- Port access ----

uint16_t PortTester::ReadPort(uint16_t port)
{
    // The driver reads the register one above its current port. A port it
    // cannot select reads as a failed request, never as the one before it.
    if (!boolZEVChangeLPTPort(static_cast<unsigned short>(port - 1)))
        return 1;
    fnSetBufferIndex(0);
    // A successful read lies between 0 and 0xFF, so the 1 of a failed request can also be a real
    // register value. Callers that must tell them apart ask LptGateDirectRead first, where a
    // negative result means no access.
    return static_cast<uint16_t>(nReadByte() & 0xFF);
}

void PortTester::WritePort(uint16_t port, uint8_t value)
{
    // Here the register's own address is selected, not the one below it as for reading. A write to
    // a port that cannot be selected is dropped without notice, so it cannot land on the port
    // selected before.
    if (!boolZEVChangeLPTPort(port))
        return;
    boolIOCtrl(value);
    nBufferAccess();
    fnSetBufferIndex(0);
}

int PortTester::OpenDriver()
{
    // A writable array, because the driver call is handed a char pointer that is not const.
    char service[] = "qorDev";
    if (nInstallDriver(service, nullptr) != 0)
        return -1;
    // From here on no result is checked: only nInstallDriver decides between 0 and -1.
    boolZEVChangeLPTPort(m_base);
    boolIOCtrlInit(kQueueSize);
    fnSetBufferIndex(0);
    return 0;
}

// A base of 0x378 gives status 0x379, control 0x37A, FIFO 0x778 and ECR 0x77A. A change of m_base
// alone leaves the other four on the earlier port.
void PortTester::SetAddresses(uint16_t base)
{
    m_base = base;
    m_status = static_cast<uint16_t>(base + 1);
    m_control = static_cast<uint16_t>(base + 2);
    m_fifo = static_cast<uint16_t>(base + 0x400);
    m_ecr = static_cast<uint16_t>(base + 0x402);
}

bool PortTester::EcpReachable() const
{
    // The answer is about the port of the last SetAddresses call, since m_fifo comes from there.
    return platform::LptGateDirectRead(m_fifo) >= 0;
}

// ---- Probe and register tests ----

void PortTester::DetectPorts()
{
    std::string log = "Parallel Port Detection:\n";
    for (int id : kPortLamps)
        SetLamp(id, Lamp::kGreenDark);
    m_presentCount = 0;
    m_absentCauses.clear();
    // The probe's lines name the ports as their radio buttons do.
    static const char* const kNames[] = {"0x378", "0x278", "0x3BC"};
    for (int i = 0; i < 3; ++i) {
        const uint16_t port = kStandardPorts[i];
        // A port counts as present when its data register gives back the byte just written. An
        // unreachable port reads as 1 and so fails the comparison.
        WritePort(port, 0x5A);
        m_present[i] = (ReadPort(port) & 0xFF) == 0x5A;
        const std::string name = std::string("   ") + kNames[i] + ": ";
        if (m_present[i]) {
            log += name + "Parallel port detected\n" + (i == 2 ? "\n" : "");
            ++m_presentCount;
            SetLamp(kPortLamps[i], Lamp::kGreenLit);
        } else {
            // There are two ways to be absent: a port that cannot be opened gets a cause below,
            // while one that opens but does not echo the byte gets none. Continue chooses its
            // message by whether any cause was collected.
            log += name + "No port detected\n";
            // Why the system gave no port there, in the cable engine's words.
            if (platform::LptGateDirectRead(port) < 0)
                m_absentCauses += name + Reason() + "\n";
        }
    }
    if (m_presentCount == 0) {
        log += "\nNo parallel ports detected.\n";
        SetLamp(1129, Lamp::kRedLit);
    }
    Log(log);
}

void PortTester::ResetResults()
{
    for (int id : kResultFields)
        Set(id, "");
    for (int id : {1095, 1096, 1097, 1098, 1111})
        SetLamp(id, Lamp::kGreenDark);
    for (int id : kHighLamps)
        SetLamp(id, Lamp::kRedDark);
    for (int id : kLowLamps)
        SetLamp(id, Lamp::kGreenDark);
}

void PortTester::TestPort(bool log, bool showPort)
{
    // The old results go first, so that no value of an earlier port stays beside the new ones.
    ResetResults();
    // Needed because TestAt and OnTestPort set only m_base before they come here.
    SetAddresses(m_base);
    if (showPort)
        Set(1024, PortHex(m_base));
    ReadRegisters(log);
}

void PortTester::ReadRegisters(bool log)
{
    boolIOCtrlInit(kQueueSize);
    if (platform::LptGateDirectRead(m_base) < 0) {
        // Every read of a port that cannot be opened gives 1: no register
        // value is shown for a port that is not there.
        m_savedEcr = m_savedControl = m_savedStatus = m_savedData = 0;
        for (int id : {1017, 1020, 1021, 1022})
            Set(id, "");
        Set(1072, "No port");
        if (log)
            Log(PortHex(m_base) + " Port Test:\n   No port: " + Reason() + "\n\n");
        // TestEcpFifo still runs because it fills the ECP and FIFO fields, which would otherwise
        // stay blank.
        TestEcpFifo(0, log);
        return;
    }
    // All four registers are saved before TestEcpFifo changes the ECR and the control register; a
    // later read would save the test's own values.
    m_savedEcr = ReadPort(m_ecr);
    m_savedControl = ReadPort(m_control);
    m_savedStatus = ReadPort(m_status);
    m_savedData = ReadPort(m_base);
    Set(1017, PortHex(m_savedEcr));
    Set(1020, PortHex(m_savedControl));
    Set(1021, PortHex(m_savedStatus));
    Set(1022, PortHex(m_savedData));
    // The top three bits of the ECR hold the mode: 0x35 gives 0x20. TestEcpFifo sets this mode
    // again when it is done.
    const uint16_t mode = m_savedEcr & 0xE0;
    const std::string name = platform::PortModeName(m_savedEcr);
    Set(1072, name);
    if (log) {
        Log(PortHex(m_base) + " Port Test:\n" + Line("   Data Register: ", m_savedData) +
            Line("   Status Register: ", m_savedStatus) + Line("   Control Register: ", m_savedControl) +
            Line("   Extended Control Register: ", m_savedEcr) + "\n" + "   Current LPT Mode: " + name + "\n");
    }
    TestEcpFifo(mode, log);
}

// Of the saved control value only bits 1 and 2 are kept, so 0xCC is written as 0x04. ReadRegisters
// must have saved the current port's value before this is called.
void PortTester::SetEcrMode(uint8_t value)
{
    WritePort(m_ecr, value);
    WritePort(m_control, static_cast<uint8_t>(m_savedControl & 0x06));
}

void PortTester::TestEcpFifo(uint16_t mode, bool log)
{
    if (!EcpReachable()) {
        // The system's port driver (ppdev) cannot reach the ECP registers:
        // a test there would only read back what it could not write.
        for (int id : {1049, 1044, 1086})
            Set(id, "Not tested");
        if (log)
            Log("   ECP Mode Support: Not tested\n   FIFO Mode Support: Not tested\n   FIFO size: Not tested\n"
                "   (The port's driver cannot reach its ECP registers: " + Reason() + ")\n\n");
        return;
    }
    std::string lines;
    SetEcrMode(0x14);
    // After 0x14 is written, an ECR with an empty FIFO shows 01 in its low bits: empty set, full
    // clear. The control register was just written with bit 0 clear; if it shows 01 as well, the
    // reading is not accepted as that of an ECR.
    const unsigned e = ReadPort(m_ecr) & 3;
    const unsigned c = ReadPort(m_control) & 3;
    bool ecp = e == 1 && c != 1;
    if (ecp) {
        // The second check tells an ECR from a register that merely echoes: 0x34 is written, but
        // 0x35 must come back because the hardware sets the empty flag in bit 0.
        WritePort(m_ecr, 0x34);
        ecp = ReadPort(m_ecr) == 0x35;
    }
    Set(1049, ecp ? "Yes" : "No");
    lines += ecp ? "   ECP Mode Support: Yes\n" : "   ECP Mode Support: No\n";

    SetEcrMode(0x54);
    // 0x54 asks for mode 010, which reads back as 0x40 once the other bits are masked off. A port
    // that did not take the mode shows something else.
    if ((ReadPort(m_ecr) & 0xE0) == 0x40) {
        Set(1044, "Yes");
        lines += "   FIFO Mode Support: Yes\n";
    } else {
        Set(1044, "No");
        WritePort(m_ecr, static_cast<uint8_t>(m_savedEcr));
        lines += "   FIFO Mode Support: No\n";
        boolZEVChangeLPTPort(m_base);
    }

    // 0xD4 selects mode 110, the ECP test mode, in which the FIFO can be filled without sending
    // the bytes out of the port. The size test runs whatever the two checks above found.
    SetEcrMode(0xD4);
    WritePort(m_fifo, 0);
    // The write above is already counted. If the full flag in bit 1 appears after the 16th write,
    // the loop ends with n at 16; after 4096 writes without it the field shows "Error".
    unsigned n = 1;
    bool full = true;
    while (!(ReadPort(m_ecr) & 0x02)) {
        if (n >= kFifoLimit) {
            full = false;
            break;
        }
        WritePort(m_fifo, 0);
        ++n;
    }
    if (full) {
        Set(1086, std::to_string(n));
        lines += "   FIFO size = " + std::to_string(n) + " byte(s)\n\n";
    } else {
        Set(1086, "Error");
        lines += "\nERROR: FIFO size test loop count max reached.\n";
    }
    // This returns only the mode bits and the reduced control value. The full saved values come
    // back with RestoreRegisters.
    SetEcrMode(static_cast<uint8_t>(mode));
    if (log)
        Log(lines);
}

void PortTester::RestoreRegisters()
{
    // The saved values must come from the same port that the addresses point to. After a failed
    // ReadRegisters they are zero.
    if (EcpReachable()) {
        WritePort(m_fifo, 0);
        WritePort(m_ecr, static_cast<uint8_t>(m_savedEcr));
    }
    WritePort(m_control, static_cast<uint8_t>(m_savedControl));
    WritePort(m_status, static_cast<uint8_t>(m_savedStatus));
    WritePort(m_base, static_cast<uint8_t>(m_savedData));
}

// ---- Cable detection ----

uint16_t PortTester::ShiftCheck()
{
    // Each byte drives the JTAG lines together: bit 0 is the data, bit 1 the clock and bit 2 the
    // mode select. 0x25 followed by 0x27 is thus a rising clock edge with mode select and data
    // high.
    const auto put = [this](uint8_t v) { WritePort(m_base, v); };
    // A round raises the clock and then lowers it, so the byte put before a call must already have
    // the clock low. It also settles the mode line, which the devices sample on the rising edge.
    const auto clocks = [&](int n, uint8_t low, uint8_t high) {
        for (int i = 0; i < n; ++i) {
            put(high);
            put(low);
        }
    };
    put(0x25);
    clocks(6, 0x25, 0x27); // Test-Logic-Reset
    put(0x21);
    clocks(1, 0x21, 0x23); // Run-Test/Idle
    put(0x25);
    clocks(2, 0x25, 0x27); // Select-DR, Select-IR
    put(0x21);
    clocks(1, 0x21, 0x23); // Capture-IR
    for (int i = 0; i < 1000; ++i) { // Shift-IR: all ones, BYPASS
        put(0x23);
        put(0x21);
    }
    // Mode select goes high before the next edge, which makes that edge leave Shift-IR. The zeros
    // later on depend on the devices now being in BYPASS, where each adds a single bit to the
    // chain.
    put(0x25);
    clocks(3, 0x25, 0x27); // Exit1-IR, Update-IR, Select-DR
    put(0x21);
    clocks(1, 0x21, 0x23); // Capture-DR
    put(0x20);
    // The first clock enters Shift-DR, the rest push out what the bypass registers held. A chain
    // longer than about a hundred devices would still have old bits in it when the counting
    // starts.
    clocks(100, 0x20, 0x22); // zeros through the bypass registers
    uint16_t count = 0;
    for (int i = 0; i < 10; ++i) {
        put(0x22);
        // Counts the clocks at which the returned line reads low, as the zeros sent should make
        // it. The result runs from 0 to 10, and DetectCable accepts only a full 10.
        if (!(ReadPort(m_status) & 0x40))
            ++count;
        put(0x20);
    }
    put(0x21);
    // Mode select high for at least five clocks leads to Test-Logic-Reset from any state, so the
    // chain is left reset whatever happened before.
    for (int i = 0; i < 6; ++i) {
        put(0x25);
        put(0x27);
    }
    put(0x25);
    return count;
}

uint16_t PortTester::DetectCable()
{
    SetAddresses(m_base);
    if (platform::LptGateDirectRead(m_status) < 0) {
        // Every read of a port that cannot be opened gives 1, which the
        // shift check would take for a cable: say that there is none.
        Set(1102, "No cable");
        Set(1109, "No");
        Set(1019, "No cable");
        SetLamp(1111, Lamp::kGreenGrey);
        SetLamp(1098, Lamp::kGreenGrey);
        Log("No Cable Detected at " + PortHex(m_base) + "\n   (The port cannot be reached: " + Reason() + ")\n\n");
        return kNoCable;
    }
    // The port is read twice, once with the detect line high and once with it low. The signature
    // is formed from both status values, so neither reading alone identifies a cable.
    WritePort(m_base, kDetectDrive);
    const uint16_t dataHigh = ReadPort(m_base);
    const uint16_t statusHigh = ReadPort(m_status);
    Set(1116, PortHex(statusHigh));
    WritePort(m_base, 0x00);
    const uint16_t dataLow = ReadPort(m_base);
    const uint16_t statusLow = ReadPort(m_status);
    Set(1115, PortHex(statusLow));
    // Bit 3 of the status register is read while the data lines are low; clear means that the
    // cable has no supply voltage.
    const bool vccOff = !(ReadPort(m_status) & 0x08);
    const uint8_t signature =
        platform::CableSignature(static_cast<uint8_t>(statusHigh), static_cast<uint8_t>(statusLow));

    // The three ID lines of one reading: CB1 paper end, CB2 select, CB3 busy (inverted).
    const auto lines = [](uint16_t status) {
        return std::vector<bool>{(status & 0x20) != 0, (status & 0x10) != 0, (status & 0x80) == 0};
    };
    const auto reading = [&](const char* title, uint16_t data, uint16_t status) {
        const std::vector<bool> id = lines(status);
        return std::string(title) + Line("      Data Register = ", data) + Line("      Status Register = ", status) +
               "      CB1-ID = " + (id[0] ? "1" : "0") + "\n      CB2-ID = " + (id[1] ? "1" : "0") +
               "\n      CB3-ID = " + (id[2] ? "1" : "0") + "\n\n";
    };
    std::string log = PortHex(m_base) + " Cable Detect:\n" + reading("   Cable Detect High:\n", dataHigh, statusHigh) +
                      reading("   Cable Detect Low:\n", dataLow, statusLow);
    // Only lines that read 1 light a lamp. The others keep the state that ResetResults gave them,
    // so it has to run before this method.
    for (int i = 0; i < 3; ++i) {
        if (lines(statusHigh)[i])
            SetLamp(kHighLamps[i], Lamp::kGreenLit);
        if (lines(statusLow)[i])
            SetLamp(kLowLamps[i], Lamp::kRedLit);
    }
    // ShiftCheck drives the data register itself, so it has to come after both readings are taken.
    const uint16_t count = ShiftCheck();
    log += "Brenvok Cable Shift Check Count = " + std::to_string(count) + "\n\n";

    struct Row {
        uint8_t signature;
        uint16_t result;
        const char* name;
    };
    static constexpr Row kRows[] = {
        {0x20, kCableCB1, "CB1"}, {0x30, kCableCB2, "CB2"}, {0x70, kCableCB3, "CB3A"}, {0xB0, kCableCB3, "CB3"}};
    uint16_t result = kNoCable;
    const char* name = nullptr;
    // The signatures in the table are distinct, so at most one row matches. A match names the
    // cable whatever the shift count is.
    for (const Row& r : kRows) {
        if (r.signature == signature) {
            result = r.result;
            name = r.name;
        }
    }
    // Without a known signature the shift check decides: a count of 10 gives the generic cable,
    // while 9 or less stays at no cable.
    if (!name && count == 10) {
        result = kCableGeneric;
        name = "Brenvok";
    }
    if (name) {
        Set(1102, name);
        Set(1109, name);
        Set(1019, PortHex(m_base));
        log += result == kCableGeneric ? "A Brenvok Cable Detected at " + PortHex(m_base) + "\n"
                                       : "Cable Detected at " + PortHex(m_base) + ": " + name + "\n";
        log += vccOff ? "   Vcc: Off\n\n" : "   Vcc: On\n\n";
    } else {
        Set(1102, "No cable");
        Set(1109, "No");
        Set(1019, "No cable");
        log += "No Cable Detected at " + PortHex(m_base) + "\n";
        SetLamp(1111, Lamp::kGreenGrey);
        SetLamp(1098, Lamp::kGreenGrey);
    }
    Log(log);
    // A cable that is found but has no supply does not light these two lamps, though its name is
    // still shown.
    if (result != kNoCable && !vccOff) {
        SetLamp(1111, Lamp::kGreenLit);
        SetLamp(1098, Lamp::kGreenLit);
    }
    // These lamps follow the signature bits even when no cable was named. 0xB0 lights all three;
    // 0x30 and 0x70 both light 1096 and 1097, as bit 6 has no lamp here.
    if (signature & 0x80)
        SetLamp(1095, Lamp::kGreenLit);
    if (signature & 0x20)
        SetLamp(1096, Lamp::kGreenLit);
    if (signature & 0x10)
        SetLamp(1097, Lamp::kGreenLit);
    return result;
}

bool PortTester::ParseCustomPort()
{
    const char* p = m_customEntry.c_str();
    // The prefix is skipped by hand so that the digit check below sees the first digit: "0x378"
    // and "378" give the same port.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    char* end = nullptr;
    const unsigned long v = std::strtoul(p, &end, 16);
    // strtoul would also take leading blanks and a sign; the digit check refuses them. An entry
    // that cannot be read leaves m_customPort at its earlier value, which is then checked below.
    if (end != p && std::isxdigit(static_cast<unsigned char>(*p)))
        m_customPort = static_cast<uint16_t>(v & 0xFFFF);
    for (uint16_t port : kStandardPorts) {
        if (port == m_customPort)
            return true;
    }
    // Only the system's own ports are written: an address typed wrong must
    // reach no other hardware.
    ShowReportMessage("Custom port " + PortHex(m_customPort) +
                      " is not a parallel port of this system; the ports are 0x378, 0x278 and 0x3BC "
                      "(/dev/parport0 to /dev/parport2). Nothing was written to it.\n");
    return false;
}

void PortTester::TestAt(uint16_t base)
{
    m_base = base;
    Banner("Cable Detection:\n", DateLine());
    TestPort(true, false);
}

void PortTester::OnDetectCable()
{
    ResetResults();
    for (int id : {1095, 1096, 1097, 1098})
        SetLamp(id, Lamp::kGreenDark);
    uint16_t result = kNoCable;
    // The search stops at the first port with a cable, in the order of kStandardPorts. After a
    // probe that found nothing all three are tried, because Continue marks them as present.
    for (int i = 0; i < 3 && result == kNoCable; ++i) {
        if (!m_present[i])
            continue;
        TestAt(kStandardPorts[i]);
        result = DetectCable();
    }
    // The custom port is only tried when the others gave no cable, and ParseCustomPort must accept
    // it before anything is written there.
    if (result == kNoCable && m_custom && ParseCustomPort()) {
        TestAt(m_customPort);
        DetectCable();
    }
    RestoreRegisters();
}

void PortTester::OnTestPort()
{
    Banner("Port Test\n", DateLine());
    if (m_custom) {
        // Leaving here means that no register was touched and none has to be restored;
        // ParseCustomPort has already told the user why.
        if (!ParseCustomPort())
            return;
        m_base = m_customPort;
    }
    TestPort(true, true);
    DetectCable();
    RestoreRegisters();
    // DetectCable runs here for its readings, lamps and log lines. The fields that name a cable
    // and its port are cleared again afterwards.
    Set(1019, "");
    Set(1109, "");
    SetLamp(1098, Lamp::kGreenGrey);
}

void PortTester::OnSelectPort(int index)
{
    static const char* const kTitles[] = {"Selected Port 0x378\n", "Selected Port 0x278\n", "Selected Port 0x3BC.\n"};
    if (index < 0 || index > 2)
        return;
    m_custom = false;
    // All addresses are set at once because OnMode writes the ECR before TestPort derives them
    // again.
    SetAddresses(kStandardPorts[index]);
    Set(1024, PortHex(m_base));
    Banner(DateLine(), kTitles[index]);
}

void PortTester::OnSelectCustomPort()
{
    SetLamp(1135, Lamp::kGreenLit);
    Set(1024, m_customEntry.empty() ? "Custom" : PortHex(m_customPort));
    // Only the choice is noted here. m_base keeps its earlier port until OnTestPort or
    // OnDetectCable has parsed and accepted the entry.
    m_custom = true;
    Banner(DateLine(), "Custom Port Selected.\n");
}

void PortTester::OnMode(PortMode mode)
{
    struct Button {
        PortMode mode;
        const char* title;
        int lamp;
        uint8_t ecr;
    };
    // The mode is in the top three bits of the last value: 0x14 is 000, 0x34 is 001, 0x54 is 010
    // and 0x74 is 011. The low five bits are the same in all four.
    static constexpr Button kButtons[] = {
        {PortMode::kSpp, "Set Port to SPP Mode\n", 1132, 0x14},
        {PortMode::kBiDir, "Set Port to BiDir Mode\n", 1133, 0x34},
        {PortMode::kFast, "Set Port to FIFO Mode\n", 1134, 0x54},
        {PortMode::kEcp, "Set Port to ECP Mode\n", 1136, 0x74},
    };
    for (const Button& b : kButtons) {
        if (b.mode != mode) {
            SetLamp(b.lamp, Lamp::kGreenDark);
            continue;
        }
        Banner(DateLine(), b.title);
        SetLamp(b.lamp, Lamp::kGreenLit);
        SetEcrMode(b.ecr);
    }
    // The test reads the new mode from the ECR and sets it again at its end, so the choice
    // survives. RestoreRegisters is not called here, as the saved low bits are not part of the
    // choice.
    TestPort(false, true);
}

bool SystemReport(const platform::SystemSources& s, std::string& name, std::vector<std::string>& lines)
{
    // When the version is unknown the caller gets false and an empty list, while name keeps what
    // it held.
    lines.clear();
    if (!s.versionKnown)
        return false;
    name = s.osName;
    char version[96];
    std::snprintf(version, sizeof version, "\nVersion %u.%u Build %u ", s.major, s.minor, s.build);
    lines.push_back(s.osName + version + s.servicePack + "\n\n");
    lines.push_back(platform::ProcessorText(s, platform::ProcessorTextForm::kPortTool) + "\n\n\n");
    return true;
}

void PortTester::StartUp(const std::string& systemName, const std::vector<std::string>& systemLines)
{
    // The log must be created before the first Log call: CreateLog replaces the file, and Log
    // appends to it.
    CreateLog();
    Log(DateLine() + "\n");
    Continue(systemName, systemLines);
}

bool PortTester::StartUp(const platform::SystemSources& sources)
{
    CreateLog();
    // The date comes first, also in the log of a start that cannot go on.
    Log(DateLine() + "\n");
    std::string name;
    std::vector<std::string> lines;
    if (!SystemReport(sources, name, lines)) {
        // Stopping here leaves the driver unopened and the ports unprobed, since both happen in
        // Continue.
        ShowReportMessage("Unable to detect Window Operating System. Cannot continue.\n");
        return false;
    }
    Continue(name, lines);
    return true;
}

void PortTester::OnViewLog()
{
    OnViewLog([](const std::string& program, const std::vector<std::string>& args) {
        return rules::StartProcess(program, args, "");
    });
}

void PortTester::OnViewLog(const Starter& start)
{
    if (m_logName.empty())
        return;
    // Opened only to see whether the file can be read, so that a missing log is reported as such
    // and not as a viewer that did not start.
    if (std::FILE* f = std::fopen(m_logName.c_str(), "rb")) {
        std::fclose(f);
    } else {
        ShowReportMessage(Format(kLogOpenError, m_logName));
        return;
    }
    // The viewer gets an absolute path: it may resolve names elsewhere, and
    // a name that starts with '-' must not read as an option.
    std::error_code error;
    const std::string path = std::filesystem::absolute(m_logName, error).string();
    const char* const viewer = "xdg-open";
    // A start result of 0 counts as failure. The path error is tested first, so no viewer is
    // started with a path that could not be formed.
    if (error || start(viewer, {path}) == 0)
        ShowReportMessage("\nThe report file\n" + m_logName + "\ncannot be shown: " + viewer +
                          " could not be started.\n");
}

void PortTester::CreateLog()
{
    if (!m_logName.empty()) {
        platform::AtomicFile out;
        const std::string header = WithCrLf("\t\t  Brenvok\n\t\t\tqorPort Version 5.1\n\n\n");
        // The three steps stop at the first failure, and the new log takes effect only with
        // Commit. Any failure leaves the run without a log name.
        if (!out.Open(m_logName, bkit::WritePermit::Log(kLogProgram)) || std::fwrite(header.data(), 1, header.size(), out.Stream()) != header.size() ||
            !out.Commit()) {
            const std::string name = m_logName;
            m_logName.clear();
            ShowReportMessage(Format(kLogOpenError, name));
        }
    }
}

void PortTester::Continue(const std::string& systemName, const std::vector<std::string>& systemLines)
{
    Set(1046, systemName);
    // A starting address is needed because OpenDriver below selects m_base. It also stays the
    // chosen port when the probe finds none.
    SetAddresses(0x378);
    std::string system;
    for (const std::string& line : systemLines)
        system += line;
    if (!system.empty())
        Log(system);
    OpenDriver();
    DetectPorts();
    // Noted before the count is set to 3 below, so the real outcome of the probe is not lost.
    m_noPortFound = m_presentCount == 0;
    if (m_noPortFound)
        ShowReportMessage(m_absentCauses.empty()
                              ? "No parallel port answered the probe at 0x378, 0x278 or 0x3BC.\n"
                              : "No parallel port detected:\n" + m_absentCauses);
    if (m_presentCount == 0) {
        // With nothing found, all three ports are marked as present; otherwise OnDetectCable would
        // skip each of them and try none.
        for (bool& p : m_present)
            p = true;
        m_presentCount = 3;
    } else {
        for (int i = 0; i < 3; ++i) {
            if (m_present[i]) {
                m_base = kStandardPorts[i];
                break;
            }
        }
    }
    SetAddresses(m_base);
    // The driver is opened again because the chosen port may differ from the one selected before
    // the probe. Only this second result decides the field and the lamp.
    if (OpenDriver() != 0) {
        Log("*** WARNING: the parallel port cannot be opened: " + platform::LptGateLastError() +
            "\n      The kernel's ppdev driver (sudo modprobe ppdev) and the group of /dev/parportN (usually lp)\n"
            "      give Tarkon and qorPORT the parallel port.\n\n");
        Set(1031, "No");
        SetLamp(1126, Lamp::kRedLit);
    } else {
        Set(1031, "Yes");
        SetLamp(1126, Lamp::kGreenLit);
    }
}

} // namespace drivertools
