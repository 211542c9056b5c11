/*
 * Builds the texts that tell a user how to get access to a USB cable: the udev rule for one
 * device, the refusal message around it and the shell steps that copy the rules file into place.
 * The refusal message draws on the rule, on the resolved path of the rules file and on the first
 * entry of the folder list, so a change to one of these shows up in it. Nothing here alters the
 * system; the functions return text and look up paths.
 */
#include "platform/system/UsbAccess.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/system/OwnPath.h"

namespace platform {

std::string UdevRule(uint16_t vendor, uint16_t product)
{
    // The finished rule has 111 characters, as each ID takes four hex digits, so it fits with its
    // terminator; snprintf would silently cut a longer one.
    char line[160];
    // Lower-case padded hex, because udev compares it as text with the sysfs attribute: 0x12a must
    // read "012a".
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
           " cannot be opened by this user. Install " + OwnCableRules() + " into " + UdevRulesFolders().front() +
           "/ (or add the line\n" +
           UdevRule(vendor, product) +
           "\nto a rules file there), run \"sudo udevadm control --reload\", give your user the group plugdev "
           "(sudo usermod -aG plugdev $USER, then log in again) and plug the cable in again.";
}

const std::vector<std::string>& UdevRulesFolders()
{
    static const std::vector<std::string> folders = {"/etc/udev/rules.d", "/run/udev/rules.d",
                                                     "/usr/local/lib/udev/rules.d", "/usr/lib/udev/rules.d",
                                                     "/lib/udev/rules.d"};
    return folders;
}

std::string InstalledCableRules(const std::string& programDir)
{
    namespace fs = std::filesystem;
    const fs::path beside = fs::path(programDir.empty() ? "." : programDir) / kCableRulesName;
    std::error_code ec;
    // canonical follows links but fails when the file does not exist, hence the second way below.
    const fs::path resolved = fs::canonical(beside, ec);
    if (!ec)
        return resolved.string();
    // Missing: name where it belongs, as the program would look for it.
    return fs::absolute(beside, ec).lexically_normal().string();
}

std::string OwnCableRules()
{
    return InstalledCableRules(ProgramDirectory(OwnExecutablePath()));
}

std::string CableRulesInstallSteps(const std::string& rules, const std::string& folder)
{
    // An empty folder stays empty instead of turning into the root "/".
    const std::string into = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    return "  sudo cp " + rules + " " + into +
           "\r\n  sudo udevadm control --reload && sudo udevadm trigger\r\n"
           "and give your user the group plugdev (sudo usermod -aG plugdev $USER, then log in again);\r\n"
           "then plug the cable in again.\r\n";
}

} // namespace platform
