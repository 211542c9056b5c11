/*
 * Holds the two rule sets that adapt the shared device dialogs to Kestrad. Each is built once, on
 * the first call, and returned by reference, so callers share one constant object.
 */
#include "programs/kestrad/dialogs/KestradSelectDevice.h"

namespace kestrad {

const dialogs::SelectDeviceVariant& SelectDeviceRules()
{
    static const dialogs::SelectDeviceVariant variant{.serialCableFamilies = false,
                                                      .unknownFamilyFallsBack = false,
                                                      .emptyFamily = "Generic JTAG Device",
                                                      .exclaimAtInit = true,
                                                      .iscKeepsDescription = true,
                                                      .adapterLabel = "Kestrad Adapter Support:",
                                                      .packageLabel = "&Package",
                                                      .vendorDeviceByName = false,
                                                      .securityModes = false};
    return variant;
}

const dialogs::SelectDeviceVariant& SelectFlashRules()
{
    // Starts from the variant's own defaults and changes a single rule, so a later change to those
    // defaults also reaches the flash dialog.
    static const dialogs::SelectDeviceVariant variant = [] {
        dialogs::SelectDeviceVariant v;
        v.vendorDeviceByName = true;
        return v;
    }();
    return variant;
}

} // namespace kestrad
