/*
 * Looks at the device nodes and udev rules files that cable access depends on and turns each
 * finding into a message and a step code; nothing is written to the system. The caller passes the
 * folders to look in and a message list, to which the steps append. An install request runs the
 * parallel port step, the USB rules step or both, and their codes decide the result. An uninstall
 * request reports what remains and ends in kStepDone. Commands appear only as message text, for
 * the user to run.
 */
#include "programs/drivertools/DriverChecks.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "base/WholeFile.h"

namespace drivertools {
namespace {

constexpr const char* kParallelInstall = "BVK Parallel Port Driver Install";
constexpr const char* kUsbInstall = "BVK USB Driver Install";
constexpr const char* kParallelUninstall = "BVK Parallel Port Driver Uninstall";
constexpr const char* kUsbUninstall = "BVK USB Driver Uninstall";
constexpr const char* kFtdiInstall = "FTDI USB Driver Install";
constexpr const char* kFtdiUninstall = "FTDI USB Driver Uninstall";
constexpr const char* kPrivilegeAdvice =
    "You might do not have sufficient security privileges to install or uninstall drivers on this computer.";
// A rules file is a page of text; anything far larger is not ours.
constexpr std::size_t kMaxRulesBytes = 1u << 20;
// The nodes are numbered from 0 to kPorts - 1. CheckParallelPorts spells out parport0 to parport2
// in its text, so the two must change together.
constexpr int kPorts = 3;

// The reverse search's base() points one past the last character that is not a space. For a blank
// or empty string both iterators meet and the result is empty; " /s " gives "/s".
std::string Trimmed(const std::string& s)
{
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    const auto begin = std::find_if(s.begin(), s.end(), notSpace);
    const auto end = std::find_if(s.rbegin(), s.rend(), notSpace).base();
    return begin < end ? std::string(begin, end) : std::string();
}

std::string Lower(std::string s)
{
    // The cast matters: tolower is undefined for negative values, which a plain char above 0x7F
    // can have.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Join(const std::string& dir, const std::string& name)
{
    // "/dev" and "/dev/" both give "/dev/parport0". An empty folder gives the bare name, not a
    // path from the root.
    return dir.empty() ? name : dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string GroupOf(const struct stat& st)
{
    // getgrgid may reuse its buffer at the next call, so the name is copied into the returned
    // string at once. A group without an entry is given by its number.
    const struct group* g = ::getgrgid(st.st_gid);
    return g && g->gr_name ? g->gr_name : std::to_string(st.st_gid);
}

void Add(std::vector<DriverMessage>& messages, const char* caption, const std::string& text, bool error)
{
    messages.push_back({caption, text, error});
}

// The target is rulesDir even when the rules were found in a later folder. That folder is searched
// first, so a copy placed there takes precedence.
std::string InstallCommands(const DriverPlaces& places)
{
    return platform::CableRulesInstallSteps(platform::InstalledCableRules(places.programDir), places.rulesDir);
}

// The folders udev reads, in the order it lets them override each other.
std::vector<std::string> UdevFolders(const DriverPlaces& places)
{
    std::vector<std::string> folders{places.rulesDir};
    // A folder named twice keeps its first place, so the search order holds. The comparison is by
    // text: two spellings of one folder count as two.
    for (const std::string& dir : places.otherRulesDirs)
        if (std::find(folders.begin(), folders.end(), dir) == folders.end())
            folders.push_back(dir);
    return folders;
}

bool Exists(const std::string& path)
{
    // stat follows links, so a link whose target is gone counts as absent here. SayRulesUninstall
    // uses lstat instead, to find such links too.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string Listed(const std::vector<std::string>& folders)
{
    // One folder gives "a", two give "a and b", three give "a, b and c".
    std::string text;
    for (std::size_t i = 0; i < folders.size(); ++i)
        text += (i == 0 ? "" : i + 1 == folders.size() ? " and " : ", ") + folders[i];
    return text;
}

// The prefix's folder, when udev does not read it anyway.
std::string PrefixOnly(const DriverPlaces& places)
{
    // An empty result means either that there is no prefix folder or that udev reads it already.
    // The callers treat both alike, so no folder is reported twice.
    const std::vector<std::string> folders = UdevFolders(places);
    if (places.prefixRulesDir.empty() ||
        std::find(folders.begin(), folders.end(), places.prefixRulesDir) != folders.end())
        return {};
    return places.prefixRulesDir;
}

} // namespace

DriverPlaces InstalledPlaces(const std::string& programDir)
{
    namespace fs = std::filesystem;
    DriverPlaces places;
    places.programDir = programDir;
    // The list must hold at least one folder: front() and begin() + 1 are undefined on an empty
    // one.
    const std::vector<std::string>& udev = platform::UdevRulesFolders();
    places.rulesDir = udev.front();
    places.otherRulesDirs.assign(udev.begin() + 1, udev.end());
    std::error_code ec;
    // With the error_code overload a missing file does not throw but counts as no link, and
    // prefixRulesDir stays empty.
    if (fs::is_symlink(fs::path(programDir) / kRulesName, ec))
        places.prefixRulesDir = fs::path(platform::InstalledCableRules(programDir)).parent_path().string();
    return places;
}

InstallMode ParseInstallMode(const std::vector<std::string>& args)
{
    if (args.empty())
        return InstallMode::kInteractive;
    // Only args[0] is looked at, so a /s further back leaves the mode interactive. " /US " becomes
    // "/us" and selects the silent uninstall.
    const std::string first = Lower(Trimmed(args[0]));
    if (first == "/s")
        return InstallMode::kSilentInstall;
    if (first == "/us")
        return InstallMode::kSilentUninstall;
    return InstallMode::kInteractive;
}

int CheckParallelPorts(const DriverPlaces& places, std::vector<DriverMessage>& messages)
{
    // Only the first refused node is kept, so several refusals give one message, but the loop goes
    // on through the remaining ports.
    std::string denied;
    std::string deniedGroup;
    int found = 0;
    for (int i = 0; i < kPorts; ++i) {
        const std::string node = Join(places.devDir, "parport" + std::to_string(i));
        struct stat st {};
        if (::stat(node.c_str(), &st) != 0)
            continue;
        ++found;
        // stat has succeeded by now, so the node exists and a failure here is about opening it for
        // both reading and writing.
        if (::access(node.c_str(), R_OK | W_OK) != 0 && denied.empty()) {
            denied = node;
            deniedGroup = GroupOf(st);
        }
    }
    if (found == 0) {
        // Most computers have no parallel port, and the USB cables need none.
        Add(messages, kParallelInstall,
            "No parallel port found: neither " + Join(places.devDir, "parport0") + ", parport1 nor parport2 exists.\r\n"
            "A PC without a parallel port needs no parallel port driver.\r\n"
            "For a parallel port cable, the kernel's ppdev driver gives the ports their nodes: load it (sudo modprobe "
            "ppdev).\r\n",
            false);
        return kStepDone;
    }
    if (!denied.empty()) {
        Add(messages, kParallelInstall,
            std::string("Error Access Denied.\r\n") + kPrivilegeAdvice + "\r\nYour user may not open " + denied +
                ", which belongs to the group " + deniedGroup + ".\r\nGive your user that group (sudo usermod -aG " +
                deniedGroup + " $USER), then log in again.\r\n",
            true);
        return kStepNoAccess;
    }
    return kStepDone;
}

// The steps build on each other: the shipped text is read first because there is nothing to
// compare without it, then the installed copy is located, read and compared. Each way out adds
// exactly one message.
int CheckUsbRules(const DriverPlaces& places, std::vector<DriverMessage>& messages, const char* caption)
{
    const std::string shippedPath = Join(places.programDir, kRulesName);
    std::string shipped;
    if (bkit::ReadRegularFile(shippedPath, shipped, kMaxRulesBytes) != bkit::WholeFile::kRead) {
        Add(messages, caption, "Error " + std::string(kRulesName) + " not found beside the program (" +
                                       shippedPath + ").\r\n",
            true);
        return kStepMissing;
    }
    // The first folder that holds them is the one udev takes them from.
    const std::vector<std::string> folders = UdevFolders(places);
    std::string installedPath;
    for (const std::string& dir : folders) {
        if (Exists(Join(dir, kRulesName))) {
            installedPath = Join(dir, kRulesName);
            break;
        }
    }
    // The three texts below differ only in what they tell the user; the code is kStepMissing for
    // each. Rules found in the prefix folder do not count as installed.
    if (installedPath.empty()) {
        const std::string prefix = PrefixOnly(places);
        if (!prefix.empty() && Exists(Join(prefix, kRulesName))) {
            Add(messages, caption,
                "The udev rules of the USB cables stand in " + Join(prefix, kRulesName) +
                    ", where udev does not read them.\r\nInstall them:\r\n" + InstallCommands(places),
                true);
        } else if (folders.size() == 1) {
            // With a single folder to search, the message can name the full path of the missing
            // file instead of a list of folders.
            Add(messages, caption,
                "The udev rules of the USB cables are not installed: " + Join(places.rulesDir, kRulesName) +
                    " is missing.\r\nInstall them:\r\n" + InstallCommands(places),
                true);
        } else {
            Add(messages, caption,
                "The udev rules of the USB cables are not installed: no " + std::string(kRulesName) + " in " +
                    Listed(folders) + ".\r\nInstall them:\r\n" + InstallCommands(places),
                true);
        }
        return kStepMissing;
    }
    std::string installed;
    if (bkit::ReadRegularFile(installedPath, installed, kMaxRulesBytes) != bkit::WholeFile::kRead) {
        Add(messages, caption,
            std::string("Error Access Denied.\r\n") + kPrivilegeAdvice + "\r\n" + installedPath +
                " cannot be read as a rules file.\r\n",
            true);
        return kStepNoAccess;
    }
    // The comparison is byte for byte, so even an added blank line or a changed comment gives
    // kStepDiffers.
    if (installed != shipped) {
        Add(messages, caption,
            "The udev rules in " + installedPath + " differ from this version's.\r\nReplace them:\r\n" +
                InstallCommands(places),
            true);
        return kStepDiffers;
    }
    Add(messages, caption, "The udev rules of the USB cables are in place: " + installedPath + ".\r\n", false);
    return kStepDone;
}

int InstallAllDrivers(const DriverPlaces& places, std::vector<DriverMessage>& messages)
{
    // Both steps run before either code is looked at, so the user sees both findings at once. When
    // both fail, the parallel port's code wins: 5 there and 2 for the USB rules returns 5.
    const int parallel = CheckParallelPorts(places, messages);
    const int usb = CheckUsbRules(places, messages);
    if (parallel != kStepDone)
        return parallel;
    if (usb != kStepDone)
        return usb;
    Add(messages, "Install", "Installation completed.", false);
    return kStepDone;
}

namespace {

void SayParallelUninstall(std::vector<DriverMessage>& messages)
{
    Add(messages, kParallelUninstall,
        "The parallel ports belong to the kernel's ppdev driver: the suite installed nothing for them.\r\n", false);
}

void SayRulesUninstall(const DriverPlaces& places, std::vector<DriverMessage>& messages, const char* caption)
{
    std::vector<std::string> folders = UdevFolders(places);
    // The prefix folder is searched as well, though udev does not read it, because a rules file
    // left there also remains on the system.
    if (const std::string prefix = PrefixOnly(places); !prefix.empty())
        folders.push_back(prefix);
    std::string remaining;
    std::string removal;
    for (const std::string& dir : folders) {
        const std::string path = Join(dir, kRulesName);
        struct stat st {};
        // lstat looks at the entry itself, so a link with a missing target is listed for removal
        // too.
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        remaining += (remaining.empty() ? "" : ", ") + path;
        // Both strings grow together: each path in the sentence has its own rm command, and one
        // reload command follows them all.
        removal += "  sudo rm " + path + "\r\n";
    }
    if (!remaining.empty()) {
        Add(messages, caption,
            "The udev rules of the USB cables remain in " + remaining + ". To remove them:\r\n" + removal +
                "  sudo udevadm control --reload\r\n",
            false);
    } else {
        Add(messages, caption, "No udev rules of the USB cables are installed in " + Listed(folders) + ".\r\n",
            false);
    }
}

} // namespace

int UninstallAllDrivers(const DriverPlaces& places, std::vector<DriverMessage>& messages)
{
    SayParallelUninstall(messages);
    SayRulesUninstall(places, messages, kUsbUninstall);
    Add(messages, " Uninstall", "Uninstallation completed.", false);
    return kStepDone;
}

int InstallDriver(DriverChoice choice, const DriverPlaces& places, std::vector<DriverMessage>& messages)
{
    int code = kStepDone;
    const char* caption = kParallelInstall;
    switch (choice) {
    // This returns directly because InstallAllDrivers adds its own completion text; going on to
    // the end would add a second one.
    case DriverChoice::kAll: return InstallAllDrivers(places, messages);
    case DriverChoice::kParallel: code = CheckParallelPorts(places, messages); break;
    case DriverChoice::kBvkUsb:
        caption = kUsbInstall;
        code = CheckUsbRules(places, messages, caption);
        break;
    // The FTDI choice checks the same rules file as the one above; only the caption of the
    // messages differs.
    case DriverChoice::kFtdi:
        caption = kFtdiInstall;
        code = CheckUsbRules(places, messages, caption);
        break;
    }
    // A step that failed has already explained itself, so the completion text is left out and its
    // code is passed on.
    if (code == kStepDone)
        Add(messages, caption, "Installation completed.", false);
    return code;
}

int UninstallDriver(DriverChoice choice, const DriverPlaces& places, std::vector<DriverMessage>& messages)
{
    // The initial caption serves the parallel choice, which does not set one; the USB choices
    // replace it before their messages are added.
    const char* caption = kParallelUninstall;
    switch (choice) {
    case DriverChoice::kAll: return UninstallAllDrivers(places, messages);
    case DriverChoice::kParallel: SayParallelUninstall(messages); break;
    case DriverChoice::kBvkUsb:
        caption = kUsbUninstall;
        SayRulesUninstall(places, messages, caption);
        break;
    case DriverChoice::kFtdi:
        caption = kFtdiUninstall;
        SayRulesUninstall(places, messages, caption);
        break;
    }
    Add(messages, caption, "Uninstallation completed.", false);
    return kStepDone;
}

} // namespace drivertools
