#include "stepper/ManualTapTexts.h"

#include <algorithm>

namespace stepper {

namespace {

constexpr std::size_t kLogLimit = 20000;

const char* const kStateTexts[platform::jtag::kTapStateCount] = {
    "Test-Logic-Reset", "Run-Test/Idle", "Select DR-Scan", "Capture-DR", "Shift-DR", "Exit1-DR",
    "Pause-DR",         "Exit2-DR",      "Update-DR",      "Select IR-Scan", "Capture-IR", "Shift-IR",
    "Exit1-IR",         "Pause-IR",      "Exit2-IR",       "Update-IR",
};

} // namespace

const char* ManualTapTexts::StateText(TapState state)
{
    const auto i = static_cast<std::size_t>(state);
    return i < std::size(kStateTexts) ? kStateTexts[i] : kStateTexts[0];
}

void ManualTapTexts::Open(const std::string& statement, const std::string& operation, TapState state,
                          bool known)
{
    m_operation = operation;
    m_log.clear();
    m_status = std::string("Ready. (assumes device was left in ") +
               StateText(known ? state : TapState::TestLogicReset) + ")";
    Append(statement);
}

void ManualTapTexts::Append(const std::string& text)
{
    if (text.empty())
        return;
    const std::string added = text.compare(0, 2, ">:") == 0 ? text.substr(2) : text;
    if (m_log.size() + added.size() + 1 < kLogLimit)
        m_log += added;
    else
        m_log = added + m_log.substr(std::min(m_log.size(), kLogLimit));
}

namespace {

// TRST, QOREN, TMS, TDI, TCK: their pin codes, and their bits in the pin
// image of a USB cable.
constexpr unsigned char kPinCodes[5] = {0x10, 0x08, 0x04, 0x01, 0x02};
constexpr uint32_t kUsbBits[5] = {0x10, 0x02, 0x04, 0x08, 0x01};

} // namespace

uint32_t ManualTapTexts::PinMask(unsigned char pin, bool usb)
{
    for (int k = 0; k < 5; ++k)
        if (kPinCodes[k] == pin)
            return usb ? kUsbBits[k] : pin;
    return pin;
}

std::string ManualTapTexts::PinLine(uint32_t pinImage, bool usb, bool tdo)
{
    std::string line = "\r\n";
    for (int k = 0; k < 5; ++k)
        line += (pinImage & PinMask(kPinCodes[k], usb)) ? '1' : '0';
    line += tdo ? 'H' : 'L';
    return line;
}

} // namespace stepper
