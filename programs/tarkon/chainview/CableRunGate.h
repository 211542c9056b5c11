#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarkon {
struct ShellContext;
}

namespace chainview {

// What a chain refresh sets beyond its project, for the cable: the cable
// library's slave-SPI switch, the pin and signal keys of "Port and Cable
// Setting" in the order written, and the USB cable it moves to.
struct RefreshCableSettings {
    std::optional<bool> slaveSpi; // none: the refresh left the switch alone
    std::vector<std::pair<std::string, std::string>> keys;
    std::string usbPort; // empty: the USB cable stays
    std::string usbKind; // "EzUSB-" or "FTUSB-": what both names must hold
    std::string startDir; // where a reopened USB cable loads from
};

// Sets them for the program: the keys, the switch and, unless withUsb is
// false, the USB cable (reopened when one is open).
void ApplyCableSettings(tarkon::ShellContext& context, const RefreshCableSettings& settings, bool withUsb = true);

// Keeps a run's cable as it started. The cable library and its settings are
// the program's, one for every chain window, and one run at a time holds the
// cable; while it does, what another window's refresh sets for the cable
// waits, and the last of those applies once the run has ended.
class CableRunGate {
public:
    using Apply = std::function<void()>;

    // A refresh of the window whose settings these are: applied at once,
    // unless another window's run holds the cable.
    void Offer(const void* window, Apply apply);
    // The window's run takes the cable; own (may be empty) sets that
    // window's own settings for it.
    void Begin(const void* window, const Apply& own);
    // The run has ended: what waited applies, on the calling thread.
    void End();
    const void* Holder() const;

private:
    mutable std::mutex m_lock;
    const void* m_holder = nullptr;
    Apply m_waiting;
};

} // namespace chainview
