/*
 * Moves a refresh's cable settings into the program-wide cable library and decides when that may
 * happen. Between Begin and End, Offer parks another window's callback, and End runs it. One mutex
 * guards holder and parked callback but is released before callbacks run, so they can call the
 * gate without deadlock.
 */
#include "programs/tarkon/chainview/CableRunGate.h"

#include "base/BString.h"
#include "cable/CableLink.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace chainview {

void ApplyCableSettings(tarkon::ShellContext& context, const RefreshCableSettings& settings, bool withUsb)
{
    for (const auto& [key, value] : settings.keys)
        tarkon::WriteSetting(context, "Port and Cable Setting", key, value);
    // Tests presence, not value: an optional holding false still makes the call, with 0.
    if (settings.slaveSpi)
        fnSetSlaveSPISupport(*settings.slaveSpi ? 1 : 0);
    if (!withUsb || settings.usbPort.empty())
        return;
    // The cable library may have moved meanwhile: only a change is made.
    const std::string current = fnGetUsbLink() ? fnGetUsbLink() : "";
    // With usbKind "EzUSB-", a current link of "FTUSB-0" is left alone.
    if (current == settings.usbPort || FindSubString(current.c_str(), settings.usbKind.c_str(), 0, true) < 0)
        return;
    fnSetUsbLink(settings.usbPort.c_str());
    if (fnGetUSBSupport()) {
        fnDisableUSBSupport();
        std::string name = settings.usbPort;
        cablelink::EnableUsbCable(settings.startDir.c_str(), name);
    }
}

void CableRunGate::Offer(const void* window, Apply apply)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_holder != nullptr && m_holder != window) {
            // Replaces any callback already parked, so the latest offer wins.
            m_waiting = std::move(apply);
            return;
        }
    }
    apply();
}

void CableRunGate::Begin(const void* window, const Apply& own)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_holder = window;
    }
    if (own)
        own();
}

void CableRunGate::End()
{
    Apply waiting;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_holder = nullptr;
        // Swapping empties m_waiting, so a later End can't apply it again.
        waiting.swap(m_waiting);
    }
    if (waiting)
        waiting();
}

const void* CableRunGate::Holder() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_holder;
}

} // namespace chainview
