/*
 * Supports picking an address from the fixed list of a device. ChooseDeviceAddress copies the
 * device's list and a preset into the dialog fields and hands them to the request interface.
 * InitialAddressIndex and AcceptAddress work on those same fields, for the starting selection and
 * for checking a text against the list. ParseHexAddress stands apart and turns an address text
 * into a number.
 */
#include "programs/tarkon/dialogs/SelectAddress.h"

#include <algorithm>

#include "devicedb/DeviceInfo.h"
#include "programs/tarkon/dialogs/ChoiceBox.h"

namespace dialogs {

int InitialAddressIndex(const SelectAddressFields& fields)
{
    if (fields.addresses.empty())
        return -1;
    const auto found = std::find(fields.addresses.begin(), fields.addresses.end(), fields.address);
    // An address outside the list falls back to the first entry; -1 is kept for an empty list.
    return found == fields.addresses.end() ? 0 : static_cast<int>(found - fields.addresses.begin());
}

bool AcceptAddress(SelectAddressFields& fields, const std::string& text)
{
    // The trimmed text is stored even when the result is false.
    fields.address = Trimmed(text);
    return std::find(fields.addresses.begin(), fields.addresses.end(), fields.address) != fields.addresses.end();
}

std::optional<std::uint64_t> ParseHexAddress(const std::string& text)
{
    const std::string t = Trimmed(text);
    std::size_t at = 0;
    // A bare "0x" is too short to lose its prefix, so it fails below at the 'x'.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        at = 2;
    if (at == t.size())
        return std::nullopt;
    std::uint64_t value = 0;
    for (; at < t.size(); ++at) {
        const char c = t[at];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // One more digit would push the top four bits out; sixteen significant digits still fit.
        if (value > (UINT64_MAX >> 4))
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::optional<std::string> ChooseDeviceAddress(AddressRequests& requests, const DeviceInfo* device,
                                               const std::string& preset)
{
    if (device == nullptr || device->GetlistAddressRange().empty())
        return std::nullopt;
    SelectAddressFields fields;
    fields.addresses = device->GetlistAddressRange();
    fields.address = preset;
    return requests.SelectAddress(fields);
}

} // namespace dialogs
