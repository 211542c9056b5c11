/*
 * Builds, on first use, the constant description of Kestrad's custom device dialog. Its callback
 * calls this namespace's two-argument GetBsdlAttribute, so failed reads arrive as message texts.
 */
#include "programs/kestrad/dialogs/KestradCustomDevice.h"

#include "programs/kestrad/dialogs/KestradBsdlItem.h"

namespace kestrad {

const dialogs::CustomDeviceVariant& CustomDevice()
{
    using Step = dialogs::CustomDeviceStep;
    static const dialogs::CustomDeviceVariant variant{
        {Step::kCompactLayout, Step::kIrLengthRange, Step::kOperationList, Step::kInterfaceList},
        0,
        1000,
        {"Bypass"},
        {"JTAG", "ZEV"},
        [](const std::string& path, const std::string& item) { return GetBsdlAttribute(path, item); }};
    return variant;
}

} // namespace kestrad
