#include "platform/system/UsbAccess.h"

#include <cstdio>

namespace platform {

std::string UdevRule(uint16_t vendor, uint16_t product)
{
    char line[160];
    std::snprintf(line, sizeof line,
                  "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"%04x\", ATTR{idProduct}==\"%04x\", MODE=\"0660\", "
                  "GROUP=\"plugdev\", TAG+=\"uaccess\"",
                  vendor, product);
    return line;
}

std::string UsbAccessDeniedText(uint16_t vendor, uint16_t product)
{
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04X:%04X", vendor, product);
    return std::string("The USB device ") + ids +
           " cannot be opened by this user. Install scripts/60-tarkon-cables.rules into /etc/udev/rules.d/ (or add "
           "the line\n" +
           UdevRule(vendor, product) +
           "\nto a rules file there), run \"sudo udevadm control --reload\", give your user the group plugdev "
           "(sudo usermod -aG plugdev $USER, then log in again) and plug the cable in again.";
}

} // namespace platform
