#include "programs/tarkon/shell/output/SystemInfo.h"

#include <cstdio>
#include <string_view>

#include "base/TextFormat.h"
#include "base/Blanks.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace tarkon {

namespace {

constexpr const char* kUnavailable = "Unavailable";

std::string Trimmed(std::string_view s)
{
    return std::string(bkit::TrimSpace(s));
}

// The operating system's name form, filled like the NT family's resources.
std::string NameForm(const SystemSources& s, const std::string& text1, const std::string& text2)
{
    return s.osName + base::FormatText("\n%s (%u.%2u.%4u)\n\n%s\n%s\n", s.servicePack.c_str(), s.major, s.minor, s.build,
                             text1.c_str(), text2.c_str());
}

} // namespace

std::string MakerText(const SystemSources& s)
{
    if (!s.makerKeyOpens)
        return {};
    std::string text;
    if (s.systemVendor)
        text = Trimmed(*s.systemVendor) + " ";
    if (s.systemProduct)
        text += Trimmed(*s.systemProduct);
    return text;
}

std::uint64_t MemoryMegabytes(std::uint64_t bytes)
{
    return ((bytes / 1024 + 1) / 1024) + 1;
}

std::string FreeDiskText(const SystemSources& s)
{
    if (!s.diskKnown || s.freeDiskBytes == 0)
        return kUnavailable;
    return base::FormatText("%llu KB Free on ", static_cast<unsigned long long>(s.freeDiskBytes / 1024)) + s.diskRoot;
}

SystemAboutForm BuildSystemAboutForm(const SystemSources& s)
{
    SystemAboutForm form;
    form.processorText = ProcessorText(s, ProcessorTextForm::kAbout);
    if (s.versionKnown)
        form.systemText = NameForm(s, form.processorText, s.architecture == 0 ? MakerText(s) : std::string());
    if (s.memoryKnown)
        form.memoryText =
            base::FormatText("%llu MB", static_cast<unsigned long long>(MemoryMegabytes(s.totalPhysical)));
    form.diskText = FreeDiskText(s);
    return form;
}

std::vector<platform::Settings::Value> SystemInfoValues(const SystemSources& s)
{
    std::vector<platform::Settings::Value> values;
    const auto put = [&values](const char* entry, const std::string& value) {
        values.push_back({"History", entry, value});
    };
    if (s.versionKnown) {
        std::string version = NameForm(s, " ", " ");
        for (char& c : version) {
            if (c == '\n')
                c = ' ';
        }
        put("Windows Version", version);
    }
    switch (s.processorType) {
    case 386: put("Processor", "Intel 386"); break;
    case 486: put("Processor", "Intel 486"); break;
    case 586: put("Processor", "Intel Pentium"); break;
    case 4000: put("Processor", "MIPS"); break;
    case 21064: put("Processor", "Alpha"); break;
    default: put("Processor", "Unknown"); break;
    }
    if (s.processorKeyOpens) {
        if (s.vendorIdentifier)
            put("CPU Manufacturer", *s.vendorIdentifier);
        if (s.processorName)
            put("Processor Info", Trimmed(*s.processorName));
        if (s.identifier)
            put("Processor Type", *s.identifier);
        if (s.megahertz)
            put("Processor Speed", std::to_string(*s.megahertz) + " MHz");
    }
    if (s.makerKeyOpens) {
        std::string brand = " ";
        if (s.systemVendor)
            brand += Trimmed(*s.systemVendor) + " ";
        if (s.systemProduct)
            brand += Trimmed(*s.systemProduct);
        put("PC Brand", brand);
        std::string board = " ";
        if (s.boardVendor)
            board += Trimmed(*s.boardVendor) + " ";
        if (s.boardName)
            board += Trimmed(*s.boardName);
        put("Board", board);
    }
    if (s.memoryKnown) {
        const auto megabytes = [](std::uint64_t bytes) {
            return Trimmed(base::FormatText("%7.0f", static_cast<double>(MemoryMegabytes(bytes)))) + " MB";
        };
        put("Physical Memory", base::FormatText("%llu MB", static_cast<unsigned long long>(MemoryMegabytes(s.totalPhysical))));
        put("Physical Memory Available", megabytes(s.availablePhysical));
        put("Total Virtual Memory", megabytes(s.totalVirtual));
    }
    put(" Free Disk Space", FreeDiskText(s));
    return values;
}

void WriteSystemInfo(ShellContext& context, const SystemSources& s)
{
    WriteSettings(context, SystemInfoValues(s));
}

SystemSources ContextSystemSources(ShellContext& context)
{
    return context.readSystemSources ? context.readSystemSources() : ReadSystemSources();
}

void WriteSystemInfo(ShellContext& context)
{
    WriteSystemInfo(context, ContextSystemSources(context));
}

} // namespace tarkon
