/*
 * Both functions forward to the global functions of the same name and add Kestrad's choices:
 * case-sensitive matching with messages for BSDL items, and three access-mode names for the flash
 * check.
 */
#include "programs/kestrad/dialogs/KestradBsdlItem.h"

#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/FileUtilities.h"

namespace kestrad {

std::string GetBsdlAttribute(const std::string& path, const std::string& item)
{
    ::BsdlItemForm form;
    form.caseSensitive = true;
    form.messages = true;
    return ::GetBsdlAttribute(path, item, form);
}

bool IsFlashProgrammerDevice(XcfChainDev* device)
{
    return ::IsFlashProgrammerDevice(device,
                                     {"SPI Flash Programming", "SSPI Flash Programming", "Parallel Flash Programming"});
}

} // namespace kestrad
