#include "platform/system/SystemSources.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <map>
#include <string_view>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define TARKON_HAVE_CPUID 1
#endif

#include "base/Blanks.h"

namespace platform {

namespace {

// A description text of 64 characters or more does not fit its buffer.
constexpr std::size_t kTextLimit = 64;

std::string Trimmed(std::string_view s)
{
    return std::string(bkit::TrimSpace(s));
}

bool EndsWith(std::string_view s, std::string_view end)
{
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

std::optional<std::string> Fitting(std::optional<std::string> text)
{
    if (text && text->size() >= kTextLimit)
        return std::nullopt;
    return text;
}

std::optional<std::string> FirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return Trimmed(line);
}

std::string Unquoted(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

std::map<std::string, std::string> KeyValues(const std::string& path, char separator)
{
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(separator);
        if (at == std::string::npos)
            continue;
        const std::string key = Trimmed(std::string_view(line).substr(0, at));
        if (!key.empty() && !values.count(key)) // /proc/cpuinfo: the first processor's lines
            values[key] = Trimmed(std::string_view(line).substr(at + 1));
    }
    return values;
}

int Architecture(const std::string& machine)
{
    if (machine == "x86_64" || (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86"))
        return 0;
    if (machine.rfind("mips", 0) == 0)
        return 1;
    if (machine.rfind("alpha", 0) == 0)
        return 2;
    if (machine.rfind("ppc", 0) == 0 || machine.rfind("powerpc", 0) == 0)
        return 3;
    if (machine.rfind("arm", 0) == 0 || machine.rfind("aarch64", 0) == 0)
        return 5;
    if (machine == "ia64")
        return 6;
    return -1;
}

void ReadOperatingSystem(SystemSources& s, const utsname& u)
{
    std::map<std::string, std::string> release = KeyValues("/etc/os-release", '=');
    if (release.empty())
        release = KeyValues("/usr/lib/os-release", '=');
    s.osName = Unquoted(release["PRETTY_NAME"]);
    if (s.osName.empty())
        s.osName = Trimmed(Unquoted(release["NAME"]) + " " + Unquoted(release["VERSION"]));
    if (s.osName.empty())
        s.osName = u.sysname;
    s.servicePack = std::string(u.sysname) + " " + u.release;
    unsigned numbers[3] = {0, 0, 0};
    std::sscanf(u.release, "%u.%u.%u", &numbers[0], &numbers[1], &numbers[2]);
    s.major = numbers[0];
    s.minor = numbers[1];
    s.build = numbers[2];
    s.versionKnown = true;
}

void ReadProcessor(SystemSources& s, const std::string& machine)
{
    s.architecture = Architecture(machine);
#ifdef TARKON_HAVE_CPUID
    CpuIdInfo info;
    GetCpuIdInfo(info);
    s.cpuidVendor = info.vendor;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        const unsigned base = (a >> 8) & 0xF;
        s.family = static_cast<int>(base == 0xF ? base + ((a >> 20) & 0xFF) : base);
        s.model = static_cast<int>(((a >> 4) & 0xF) | (base >= 6 ? ((a >> 16) & 0xF) << 4 : 0));
    }
#endif
    std::map<std::string, std::string> cpu = KeyValues("/proc/cpuinfo", ':');
    s.processorKeyOpens = !cpu.empty();
    if (cpu.count("cpu family"))
        s.family = std::atoi(cpu["cpu family"].c_str());
    if (cpu.count("model"))
        s.model = std::atoi(cpu["model"].c_str());
    if (cpu.count("vendor_id"))
        s.vendorIdentifier = Fitting(cpu["vendor_id"]);
    if (cpu.count("model name"))
        s.processorName = Fitting(cpu["model name"]);
    if (cpu.count("cpu MHz"))
        s.megahertz = static_cast<std::uint32_t>(std::atof(cpu["cpu MHz"].c_str()) + 0.5);
    if (s.architecture == 0 && cpu.count("cpu family")) {
        const std::string& vendor = cpu["vendor_id"];
        const char* kind = machine != "x86_64"                                      ? "x86"
                           : vendor == "AuthenticAMD" || vendor == "HygonGenuine" ? "AMD64"
                                                                                    : "Intel64";
        s.identifier = Fitting(std::string(kind) + " Family " + cpu["cpu family"] + " Model " + cpu["model"] +
                               " Stepping " + cpu["stepping"]);
    }
    switch (s.architecture) {
    case 0: s.processorType = s.family == 3 ? 386 : (s.family == 4 ? 486 : 586); break;
    case 1: s.processorType = 4000; break;
    case 2: s.processorType = 21064; break;
    default: s.processorType = 0; break;
    }
}

void ReadMaker(SystemSources& s)
{
    const std::string dir = "/sys/class/dmi/id/";
    std::error_code ec;
    s.makerKeyOpens = std::filesystem::is_directory(dir, ec);
    if (!s.makerKeyOpens)
        return;
    s.systemVendor = Fitting(FirstLine(dir + "sys_vendor"));
    s.systemProduct = Fitting(FirstLine(dir + "product_name"));
    s.boardVendor = Fitting(FirstLine(dir + "board_vendor"));
    s.boardName = Fitting(FirstLine(dir + "board_name"));
}

void ReadMemory(SystemSources& s)
{
    struct sysinfo info{};
    if (::sysinfo(&info) != 0)
        return;
    const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    s.totalPhysical = static_cast<std::uint64_t>(info.totalram) * unit;
    s.availablePhysical = static_cast<std::uint64_t>(info.freeram + info.bufferram) * unit;
    std::map<std::string, std::string> meminfo = KeyValues("/proc/meminfo", ':');
    if (meminfo.count("MemAvailable"))
        s.availablePhysical = std::strtoull(meminfo["MemAvailable"].c_str(), nullptr, 10) * 1024;
    // The address space a process may use: its limit, else the user half of
    // the address space.
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        s.totalVirtual = limit.rlim_cur;
    else
        s.totalVirtual = sizeof(void*) == 8 ? (std::uint64_t{1} << 47) : (std::uint64_t{3} << 30);
    s.memoryKnown = true;
}

void ReadDisk(SystemSources& s)
{
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec)
        return;
    struct statvfs vfs{};
    if (::statvfs(here.c_str(), &vfs) != 0)
        return;
    s.freeDiskBytes = static_cast<std::uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    // The mount point: the last folder upwards on the same device.
    struct stat st{};
    if (::stat(here.c_str(), &st) == 0) {
        const dev_t device = st.st_dev;
        while (here.has_parent_path() && here.parent_path() != here) {
            struct stat up{};
            if (::stat(here.parent_path().c_str(), &up) != 0 || up.st_dev != device)
                break;
            here = here.parent_path();
        }
    }
    s.diskRoot = here.string();
    s.diskKnown = true;
}

const char* ArchitectureName(int architecture)
{
    switch (architecture) {
    case 1: return "MIPS";
    case 2: return "Alpha";
    case 3: return "PPC";
    case 5: return "ARM";
    case 6: return "Itanium";
    default: return "Unknown";
    }
}

const char* IntelName(int family, int model, int type)
{
    switch (family) {
    case 3: return "386";
    case 4: {
        static const char* const names[] = {"486DX", "486DX", "486SX",    "486DX2", "486SL",
                                            "486SX2", "486",  "486DX2 WB", "486DX4", "486DX4 WB"};
        return model >= 0 && model <= 9 ? names[model] : "486";
    }
    case 5: {
        static const char* const names[] = {"Pentium(R)",
                                            "Pentium(R) (P5)",
                                            "Pentium(R) (P54C)",
                                            "Pentium(R) (P54T)",
                                            "Pentium(R)-MMX (P55C)",
                                            "Pentium(R) (DX4 OverDrive)",
                                            "Pentium(R) (P5 OverDrive)",
                                            "Pentium(R) (P54C)",
                                            "Pentium(R)-MMX (P55)"};
        return model >= 0 && model <= 8 ? names[model] : "Pentium(R)";
    }
    case 6:
        switch (model) {
        case 0:
        case 1: return "Pentium(R) Pro";
        case 3:
        case 5: return "Pentium(R) II";
        case 4: return "Pentium(R) (P55CT)";
        case 6: return "Pentium(R) Celeron";
        case 7:
        case 8: return "Pentium(R) III";
        case 10: return "Pentium(R) III Xeon";
        default: return "Pentium(R)";
        }
    case 15: return "Pentium(R) 4";
    default:
        switch (type) {
        case 386: return "386";
        case 486: return "486";
        case 586: return "Pentium(R)";
        default: return "Processor";
        }
    }
}

// The port tool's Intel names: those above, except that a family without
// a row is named by the processor type in its own words.
const char* PortToolIntelName(int family, int model, int type)
{
    if (family == 3 || (family >= 4 && family <= 6) || family == 15)
        return IntelName(family, model, type);
    switch (type) {
    case 386: return "386 CPU ";
    case 486: return "486 CPU ";
    case 586: return "Pentium(R) CPU ";
    default: return "Processor ";
    }
}

const char* AmdName(int family, int model, bool about)
{
    switch (family) {
    case 4:
        if (model == 8 || model == 9)
            return "486 DX4";
        if (model == 14 || model == 15)
            return "5x86";
        return "Am486";
    case 5:
        if (model >= 0 && model <= 3)
            return "K5";
        if (model == 6 || model == 7)
            return "K6";
        if (model == 8)
            return "K6-2";
        if (model >= 9 && model <= 15)
            return "K6-3";
        return about ? "Processor " : "Processor";
    case 6: return model == 3 ? "Duron(TM)" : "Athlon(TM)";
    default: return "Processor";
    }
}

} // namespace

bool IsCpuIdSupported()
{
#ifdef TARKON_HAVE_CPUID
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

void GetCpuIdInfo(CpuIdInfo& info)
{
    info = CpuIdInfo();
#ifdef TARKON_HAVE_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!IsCpuIdSupported() || !__get_cpuid(0, &a, &b, &c, &d))
        return;
    for (int i = 0; i < 4; ++i) {
        info.vendor[i] = static_cast<char>((b >> (8 * i)) & 0xFF);
        info.vendor[4 + i] = static_cast<char>((d >> (8 * i)) & 0xFF);
        info.vendor[8 + i] = static_cast<char>((c >> (8 * i)) & 0xFF);
    }
#endif
}

SystemSources ReadSystemSources()
{
    SystemSources s;
    utsname u{};
    const bool named = ::uname(&u) == 0;
    if (named)
        ReadOperatingSystem(s, u);
    ReadProcessor(s, named ? u.machine : "");
    ReadMaker(s);
    ReadMemory(s);
    ReadDisk(s);
    return s;
}

namespace {

// The makers other than Intel and AMD, named by their CPUID vendor text;
// empty for any other.
std::string OtherVendorName(const std::string& vendor)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"CyrixInstead", "Cyrix Corp."}, {"NexGenDriven", "NexGen Inc."}, {"CentaurHauls", "VIA (IDT/Centaur)"},
        {"RiseRiseRise", "Rise"},        {"UMC UMC UMC ", "United Microelectronics Corp."}};
    for (const auto& [id, name] : kNames)
        if (vendor == id)
            return name;
    return std::string();
}

template <typename WithRate>
std::string PortToolProcessorText(const SystemSources& s, const WithRate& withRate)
{
    if (s.processorKeyOpens) {
        // Only an identifier naming an AMD processor names it; any other
        // gives way to the processor's name.
        if (s.identifier) {
            const std::string id = Trimmed(*s.identifier);
            if (id.rfind("AMD", 0) == 0)
                return " " + withRate(id);
        }
        if (s.processorName)
            return " " + withRate(Trimmed(*s.processorName));
    }
    std::string text;
    const std::string& vendor = s.cpuidVendor;
    if (vendor == "GenuineIntel")
        text = std::string("Intel(R) ") + PortToolIntelName(s.family, s.model, s.processorType);
    else if (vendor == "AuthenticAMD")
        text = std::string("AMD ") + (s.family >= 4 && s.family <= 6 ? AmdName(s.family, s.model, true) : "Processor ");
    else if (const std::string other = OtherVendorName(vendor); !other.empty())
        text = other;
    if (s.processorKeyOpens && s.megahertz)
        text += " CPU " + std::to_string(*s.megahertz) + " MHz";
    return text;
}

} // namespace

std::string ProcessorText(const SystemSources& s, ProcessorTextForm form)
{
    const bool log = form == ProcessorTextForm::kLog;
    if (s.architecture != 0)
        return std::string(form != ProcessorTextForm::kAbout ? " " : "") + "Processor Type: " + ArchitectureName(s.architecture);
    const auto withRate = [&s](std::string text) {
        if (!EndsWith(text, "Hz") && s.megahertz)
            text += " " + std::to_string(*s.megahertz) + "MHz";
        return text;
    };
    if (form == ProcessorTextForm::kPortTool)
        return PortToolProcessorText(s, withRate);
    std::string text;
    if (s.processorKeyOpens) {
        if (s.identifier) {
            const std::string id = Trimmed(*s.identifier);
            text = " " + withRate(id);
            if (id.rfind("AMD", 0) == 0)
                return text;
        }
        if (s.processorName)
            return " " + withRate(Trimmed(*s.processorName));
    }
    const std::string& vendor = s.cpuidVendor;
    if (vendor == "GenuineIntel")
        text = std::string(log ? " " : "") + "Intel(R) " + IntelName(s.family, s.model, s.processorType);
    else if (vendor == "AuthenticAMD")
        text = std::string(log ? " " : "") + "AMD " + AmdName(s.family, s.model, !log);
    else if (const std::string other = OtherVendorName(vendor); !other.empty())
        text = other;
    if (s.processorKeyOpens && s.megahertz)
        text += " " + std::to_string(*s.megahertz) + "MHz";
    return text;
}

SystemLogForm BuildSystemLogForm(const SystemSources& s)
{
    SystemLogForm form;
    if (s.versionKnown)
        form.osLine = " " + s.osName + " " + s.servicePack;
    form.processorLine = ProcessorText(s, ProcessorTextForm::kLog);
    return form;
}

} // namespace platform
