#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the programs read about the computer they run on, and the
// processor's name made from it: Tarkon's system report and qorport's.
namespace platform {

// What the program reads about the computer it runs on, each time it
// describes it. A value that could not be read is missing.
struct SystemSources {
    // The operating system (uname, /etc/os-release).
    bool versionKnown = false;
    std::string osName;      // the distribution's name, or the kernel's
    std::string servicePack; // the kernel and its release, "Linux 6.1.0-18-amd64"
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;

    // The processor: architecture (0 x86, 1 MIPS, 2 Alpha, 3 PowerPC, 5 ARM,
    // 6 Itanium, any other value not recognised), family, model and type code.
    int architecture = -1;
    int family = 0;
    int model = 0;
    int processorType = 0;
    // The processor description (/proc/cpuinfo); texts of 64 characters or
    // more count as missing.
    bool processorKeyOpens = false;
    std::optional<std::string> identifier;
    std::optional<std::string> processorName;
    std::optional<std::string> vendorIdentifier;
    std::optional<std::uint32_t> megahertz;
    // The processor's own vendor text (CPUID leaf 0), 12 characters or empty.
    std::string cpuidVendor;

    // The computer's maker and model (/sys/class/dmi/id).
    bool makerKeyOpens = false;
    std::optional<std::string> systemVendor;  // the maker
    std::optional<std::string> systemProduct; // the model
    std::optional<std::string> boardVendor;
    std::optional<std::string> boardName;

    // Memory (sysinfo) and the free space where the program runs (statvfs).
    bool memoryKnown = false;
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
    std::uint64_t totalVirtual = 0;
    bool diskKnown = false;
    std::uint64_t freeDiskBytes = 0;
    std::string diskRoot; // the mount point of the current folder
};

// The sources of this computer, read afresh.
SystemSources ReadSystemSources();

// The processor identification instruction and its vendor text.
struct CpuIdInfo {
    char vendor[13] = {};
};
bool IsCpuIdSupported();
void GetCpuIdInfo(CpuIdInfo& info);

// The processor's name: its description when one is readable, else a name
// from the vendor, family and model. The log form starts with a blank.
// The port tool's form is qorport's report line (without its line ends): a
// description starts with a blank, a name made from the vendor does not and
// ends in " CPU " and the clock as "<n> MHz".
enum class ProcessorTextForm { kLog, kAbout, kPortTool };
std::string ProcessorText(const SystemSources& sources, ProcessorTextForm form);

// The two system lines of a log header, each empty when it has no line:
// the operating system line and the processor line.
struct SystemLogForm {
    std::string osLine;
    std::string processorLine;
};
SystemLogForm BuildSystemLogForm(const SystemSources& sources);

} // namespace platform
