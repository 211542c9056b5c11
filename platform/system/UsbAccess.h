#pragma once

// What a user is told when the system will not let them open a USB cable.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The udev rule line that lets the users at the seat and the group plugdev
// open a USB device of these IDs.
std::string UdevRule(uint16_t vendor, uint16_t product);

// The message for a device of these IDs that this user may not open: where
// the rules file is (as installed beside the running program), the line
// itself, and what to do after.
std::string UsbAccessDeniedText(uint16_t vendor, uint16_t product);

// The suite's udev rules file: its name, beside the programs and in a rules
// folder.
inline constexpr const char* kCableRulesName = "60-tarkon-cables.rules";

// The folders udev reads rules from, the one that overrides the others first
// (an administrator's /etc/udev/rules.d, then the run-time, the local and the
// system's folders).
const std::vector<std::string>& UdevRulesFolders();

// The rules file as installed: the one beside the programs of programDir,
// followed through its link, so that an installed program names the file
// under its prefix's lib/udev/rules.d/ (a build tree's copy names itself).
std::string InstalledCableRules(const std::string& programDir);

// InstalledCableRules for the running program's folder.
std::string OwnCableRules();

// What to type to install the rules file `rules` into `folder`, and what to
// do after; CR LF lines, each indented two spaces.
std::string CableRulesInstallSteps(const std::string& rules, const std::string& folder);

} // namespace platform
