/*
 * Picks a start or end address for a flash device by copying its record's address texts and a
 * preset into the fields handed to the requester. The list helpers compare whole texts, so "0x100"
 * and "0x0100" would count as different entries.
 */
#include "programs/tarkon/dialogs/flash/SelectAddress.h"

#include <algorithm>

#include "devicedb/DeviceInfo.h"
#include "programs/tarkon/dialogs/ChoiceBox.h"

namespace dialogs {

int InitialAddressIndex(const SelectAddressFields& fields)
{
    if (fields.addresses.empty())
        return -1;
    const auto found = std::find(fields.addresses.begin(), fields.addresses.end(), fields.address);
    return found == fields.addresses.end() ? 0 : static_cast<int>(found - fields.addresses.begin());
}

bool AcceptAddress(SelectAddressFields& fields, const std::string& text)
{
    // Stored before the check, so a refused text still replaces the earlier address.
    fields.address = Trimmed(text);
    return std::find(fields.addresses.begin(), fields.addresses.end(), fields.address) != fields.addresses.end();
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
