#pragma once

// What the Manual TAP Operations window of a Mini Step shows, without the
// window: its status line, its log box (the stepped statement, the pin
// lines of each TCK edge) and the operation text it hands its shift and
// Run-Test/Idle tools.

#include <cstdint>
#include <string>

#include "platform/jtag/TapGraph.h"

namespace stepper {

using platform::jtag::TapState;

class ManualTapTexts {
public:
    // The window opens on the run's TAP state (Test-Logic-Reset while it is
    // undetermined) with the statement in its log box.
    void Open(const std::string& statement, const std::string& operation, TapState state, bool known);
    const std::string& Status() const { return m_status; }
    const std::string& LogBox() const { return m_log; }
    const std::string& Operation() const { return m_operation; }
    void ClearStatus() { m_status.clear(); }
    // "Clear Status Window": what is appended next starts an empty box.
    void ClearLog() { m_log.clear(); }

    // Appends to the log box; a leading ">:" is dropped, and a text that
    // would take the box to 20,000 characters replaces what it held.
    void Append(const std::string& text);

    // "\r\n" and the levels of TRST, QOREN, TMS, TDI and TCK ('1'/'0') in
    // the cable's pin image, then TDO ('H'/'L'). A USB cable lays its pins
    // out otherwise.
    static std::string PinLine(uint32_t pinImage, bool usb, bool tdo);
    // Where a pin code (TDI 1, TCK 2, TMS 4, QOREN 8, TRST 16) lies in that
    // pin image.
    static uint32_t PinMask(unsigned char pin, bool usb);
    // The state's name as the window's state buttons read.
    static const char* StateText(TapState state);

private:
    std::string m_status;
    std::string m_log;
    std::string m_operation;
};

} // namespace stepper
