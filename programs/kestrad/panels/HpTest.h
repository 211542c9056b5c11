#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDeviceSetupPanel;
class CInterface;

namespace tarkon {
struct ShellContext;
}

namespace kestrad {

// The highest pattern index a part handler can announce.
inline constexpr int kMaxHpIndex = 4096;

// An HP file read: the data file of each pattern index.
struct HpMapping {
    std::vector<std::string> files; // kMaxHpIndex + 1 entries, empty: none
    int count = 0;                  // entries read
    int firstIndex = 0;             // index of the first entry, 0 without one
};

// Reads an HP file: comment lines beginning with '*', entries "index path".
// 0, or 1 after the message (box and Status panel): an index outside 0 to
// 4096, a mapped file that does not open, or a line of neither form.
int ReadHpFile(tarkon::ShellContext& context, const std::string& path, HpMapping& mapping);

// The part handler as the test reaches it.
class HpHandler {
public:
    virtual ~HpHandler() = default;
    // The handler's status byte, bit 0x80 cleared: 0x40 READY, the low six
    // bits half of a pattern index.
    virtual unsigned char Status() = 0;
    // The result code to the handler (3 PASS, 1 FAIL), held until the
    // handler drops READY.
    virtual void Report(unsigned char code) = 0;
    // 0 on the parallel data port.
    virtual void ClearDataPort() = 0;
};

// The handler behind the cable object's handshake pair.
class CableHpHandler final : public HpHandler {
public:
    explicit CableHpHandler(CInterface& cable) : m_cable(cable) {}
    unsigned char Status() override;
    void Report(unsigned char code) override;
    void ClearDataPort() override;

private:
    CInterface& m_cable;
};

// A lamp of the dialog: the handler's "HP", the program's "PC" and the
// result's "Status".
enum class HpLamp { kUnlit, kRed, kGreen };

// What the dialog's fields and lamps show.
struct HpView {
    std::string handler = "NA"; // "READY (45)", "NOT READY (5)", "BUSY (2)", "BUSY", "READY", "NOT READY", "NA"
    std::string program = "NA"; // "READY", "WAIT", "NOT READY", "BUSY"
    std::string result = "NA";  // "PASS", "FAIL", "Connection Error"
    HpLamp hpLamp = HpLamp::kUnlit;
    HpLamp pcLamp = HpLamp::kUnlit;
    HpLamp statusLamp = HpLamp::kUnlit;
    // The "Status" lamp flashes once a second (the cable is ready).
    bool flashing = false;
    std::string lastFile;
    std::string currentFile;
    int patternIndex = 0;
};

// The HP characterization test: the part handler announces a part and a
// pattern index, the Device Setup panel runs its operation with the data
// file the HP file maps to the index, and the handler gets PASS or FAIL.
// Nothing in the program starts it; its host calls RunTest.
class HpCharacterization {
public:
    HpCharacterization(tarkon::ShellContext& context, CDeviceSetupPanel* panel, HpHandler& handler);

    // The HP file ("" or a name without ".HP": one run with the device's
    // own data file).
    std::string hpFile;
    // Polled once a cycle; true asks "Abort Operation?".
    std::function<bool()> escapePressed;
    // Waits, in milliseconds (the program's clock unless replaced).
    std::function<void(int)> wait;
    // The host's cable: started again before a run on an open USB cable,
    // and left at rest when the test ends or is aborted (none: nothing).
    std::function<void()> prepareCable;
    std::function<void()> releaseCable;

    // 1 when the loop ended normally, 0 when it did not start or was
    // aborted.
    int RunTest();
    const HpView& View() const { return m_view; }
    HpView& View() { return m_view; }
    int RunsStarted() const { return m_runs; }

private:
    // One announced part: its run and the result to the handler.
    void RunPart(int index, const HpMapping* mapping, bool& last);
    void Fail(const HpMapping* mapping);
    void Idle();
    unsigned char ReadStatus();

    tarkon::ShellContext& m_context;
    CDeviceSetupPanel* m_panel;
    HpHandler& m_handler;
    HpView m_view;
    unsigned char m_status = 0;
    int m_runs = 0;
};

} // namespace kestrad
