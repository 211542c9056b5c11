/*
 * Builds the texts for working a TAP by hand: a status line, a running log and a line of pin
 * levels. Open starts status and log afresh and logs the statement through Append, while StateText
 * and PinLine depend on their arguments alone.
 */
#include "programs/staplstepper/debugger/ManualTapTexts.h"

namespace staplstepper {

namespace {

constexpr std::size_t kLogLimit = 20000;

// Indexed by the numeric value of stapl::TapState, so the order must follow that enum.
const char* const kStateTexts[platform::jtag::kTapStateCount] = {
    "Test-Logic-Reset", "Run-Test/Idle", "Select DR-Scan", "Capture-DR", "Shift-DR", "Exit1-DR",
    "Pause-DR",         "Exit2-DR",      "Update-DR",      "Select IR-Scan", "Capture-IR", "Shift-IR",
    "Exit1-IR",         "Pause-IR",      "Exit2-IR",       "Update-IR",
};

} // namespace

const char* ManualTapTexts::StateText(stapl::TapState state)
{
    const auto i = static_cast<std::size_t>(state);
    return i < std::size(kStateTexts) ? kStateTexts[i] : kStateTexts[0];
}

void ManualTapTexts::Open(const std::string& statement, const std::string& operation, stapl::TapState state,
                          bool known)
{
    m_operation = operation;
    m_log.clear();
    m_status = std::string("Ready. (assumes device was left in ") +
               StateText(known ? state : stapl::TapState::TestLogicReset) + ")";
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

// The same image reads differently by cable: 0x11 without TDO gives "10010L" on the parallel port
// (TRST, TDI) but "10001L" on USB (TRST, TCK).
std::string ManualTapTexts::PinLine(uint32_t pinImage, bool usb, bool tdo)
{
    // TRST, QOREN, TMS, TDI, TCK.
    static const uint32_t parallel[5] = {0x10, 0x08, 0x04, 0x01, 0x02};
    static const uint32_t onUsb[5] = {0x10, 0x02, 0x04, 0x08, 0x01};
    const uint32_t* bits = usb ? onUsb : parallel;
    std::string line = "\r\n";
    for (int k = 0; k < 5; ++k)
        line += (pinImage & bits[k]) ? '1' : '0';
    line += tdo ? 'H' : 'L';
    return line;
}

} // namespace staplstepper
