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
                                                      .packageLabel = "&Package"};
    return variant;
}

const dialogs::SelectDeviceVariant& SelectFlashRules()
{
    static const dialogs::SelectDeviceVariant variant{.vendorDeviceByName = true};
    return variant;
}

} // namespace kestrad
