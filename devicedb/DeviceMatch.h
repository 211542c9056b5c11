#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceStrElement.h"
#include "devicedb/TextLists.h"

// The comparisons behind the database lookups. None of them copies a text:
// a record without the compared text never matches.
namespace devicedb {

inline bool IsText(const DeviceStrElement& e, std::string_view key)
{
    return e.IsSet() && e.Length() == key.size() && e.Text() == key;
}

inline bool IsTextNoCase(const DeviceStrElement& e, std::string_view key)
{
    return e.IsSet() && EqualsNoCase(e.Text(), key);
}

// Devices of this vendor are never found by their alias name.
inline constexpr std::string_view kAliasBlindVendor = "Pelmor";

inline bool AliasMatches(const DeviceInfo& d, std::string_view key)
{
    return d.AliasNameText().IsSet() && EqualsNoCase(d.AliasNameText().Text(), key) &&
           !IsText(d.VendorText(), kAliasBlindVendor);
}

// ID equality without a mask, by the interface the code was read over.
inline bool ExactIdMatches(const DeviceInfo& d, std::string_view comm, uint32_t id)
{
    if (comm == "ZEV")
        return id == d.GetqorDeviceID();
    if (comm == "JTAG")
        return id == d.GetjtagDeviceID();
    if (comm == "DUAL")
        return id == d.GetqorDeviceID() || id == d.GetjtagDeviceID();
    return false;
}

// ID equality under the device's scan mask.
inline bool MaskedIdMatches(const DeviceInfo& d, std::string_view comm, uint32_t id)
{
    const uint32_t mask = d.GetDeviceIDScanMask();
    if (mask == 0)
        return false;
    if (comm == "ZEV")
        return d.GetqorDeviceID() != 0 && (id & mask) == (d.GetqorDeviceID() & mask);
    if (comm == "JTAG")
        return d.GetjtagDeviceID() != 0 && (id & mask) == (d.GetjtagDeviceID() & mask);
    if (comm == "DUAL")
        return (id & 0xFFu) == (d.GetqorDeviceID() & 0xFFu) || (id & mask) == (d.GetjtagDeviceID() & mask);
    return false;
}

} // namespace devicedb
