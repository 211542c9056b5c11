#pragma once

#include <optional>
#include <string>
#include <vector>

class DeviceInfo;

namespace dialogs {

// The "Selecting Address:" choice of a flash device's start or end address
// among the address ranges its database record gives, as hexadecimal texts.
struct SelectAddressFields {
    std::vector<std::string> addresses;
    // The preset address before the dialog runs; the chosen one after OK.
    std::string address;
};

inline constexpr const char* kAddressNotValid = "Address is not valid.";

// The entry the list opens on: the one equal to the preset text exactly,
// else the first; -1 for an empty list.
int InitialAddressIndex(const SelectAddressFields& fields);

// OK on the list's text: the text, trimmed, becomes the address; true when
// it is one of the entries exactly (the dialog may close).
bool AcceptAddress(SelectAddressFields& fields, const std::string& text);

// The address dialog as its openers ask for it: the chosen address text
// (read as a number by ReadAddress of FlashSettings.h), none when the user
// closed the window.
class AddressRequests {
public:
    virtual ~AddressRequests() = default;
    virtual std::optional<std::string> SelectAddress(const SelectAddressFields& fields) = 0;
};

// Runs the dialog for device with preset; none, and no dialog, without a
// device or when its record has no address ranges.
std::optional<std::string> ChooseDeviceAddress(AddressRequests& requests, const DeviceInfo* device,
                                               const std::string& preset);

} // namespace dialogs
