#pragma once

#include <string>
#include <vector>

#include "platform/system/UsbAccess.h"

// The driver installer's procedures on Linux. The kernel's ppdev, usbfs and
// libftdi1 need no driver of the suite, so installing becomes checking that
// the ports and cables can be opened, and nothing is written: each step says
// what it found and, where something is missing, what to do.
namespace drivertools {

// Step results, as the installer's exit code.
enum : int {
    kStepDone = 0,
    kStepMissing = 2,   // no rules file
    kStepNoAccess = 5,  // a node or the rules that the user may not open
    kStepDiffers = 80,  // rules installed, but not this version's
};

// The name of the udev rules file, beside the program and in the rules folder.
inline constexpr const char* kRulesName = platform::kCableRulesName;

// Interactive, silent install (/s) or silent uninstall (/us): with a window
// the mode only keeps closing from asking for a restart.
enum class InstallMode { kInteractive, kSilentInstall, kSilentUninstall };

// The first argument, trimmed and compared without regard to case.
InstallMode ParseInstallMode(const std::vector<std::string>& args);

// Where the checks look.
struct DriverPlaces {
    std::string programDir;                   // holds the rules file the suite ships
    std::string rulesDir = "/etc/udev/rules.d"; // where the rules go; udev's first folder
    std::vector<std::string> otherRulesDirs;  // udev's other folders, searched after rulesDir
    std::string prefixRulesDir;               // where the install put the rules; empty: none
    std::string devDir = "/dev";              // holds parport0 to parport2
};

// The places of an installed or built program in programDir: every folder
// udev reads, and the install prefix's rules folder when the rules file
// beside the program is the install's link to it.
DriverPlaces InstalledPlaces(const std::string& programDir);

// One message box of a step.
struct DriverMessage {
    std::string caption;
    std::string text;
    bool error = false;
};

// The parallel-port step: the user may open the port nodes there are; no
// port at all is said, and no failure.
int CheckParallelPorts(const DriverPlaces& places, std::vector<DriverMessage>& messages);

// The USB step: the suite's udev rules stand in the rules folder as shipped;
// it says what it found either way, under the caption of the cable's
// driver (the rules serve the EZ-USB and the FTDI cables alike).
int CheckUsbRules(const DriverPlaces& places, std::vector<DriverMessage>& messages,
                  const char* caption = "BVK USB Driver Install");

// "All Drivers", install: every step in turn, then the completion text when
// all passed. The first failing step's code, else kStepDone.
int InstallAllDrivers(const DriverPlaces& places, std::vector<DriverMessage>& messages);

// "All Drivers", uninstall: nothing of the suite is installed as a driver,
// so it says what remains and how to remove it. Always kStepDone.
int UninstallAllDrivers(const DriverPlaces& places, std::vector<DriverMessage>& messages);

// The installer dialog's driver choice.
enum class DriverChoice { kAll = 0, kParallel = 1, kBvkUsb = 2, kFtdi = 3 };

// "&Install" and "&Uninstall" for a choice: All Drivers as above, one
// driver its own step followed, when it passed, by the completion text
// under its caption.
int InstallDriver(DriverChoice choice, const DriverPlaces& places, std::vector<DriverMessage>& messages);
int UninstallDriver(DriverChoice choice, const DriverPlaces& places, std::vector<DriverMessage>& messages);

} // namespace drivertools
