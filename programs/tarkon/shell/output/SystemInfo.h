#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/Settings.h"
#include "platform/system/SystemSources.h"

namespace tarkon {

struct ShellContext;

using platform::CpuIdInfo;
using platform::GetCpuIdInfo;
using platform::IsCpuIdSupported;
using platform::ProcessorText;
using platform::ProcessorTextForm;
using platform::ReadSystemSources;
using platform::SystemSources;
using platform::SystemLogForm;
using platform::BuildSystemLogForm;

// The texts of the About dialog's "System Resource Information".
struct SystemAboutForm {
    std::string systemText;
    std::string processorText;
    std::string memoryText;
    std::string diskText;
};
SystemAboutForm BuildSystemAboutForm(const SystemSources& sources);

// The pieces the forms are made of.
std::string MakerText(const SystemSources& sources);
// ((n / 1024 + 1) / 1024) + 1, so 2147483648 bytes give 2049.
std::uint64_t MemoryMegabytes(std::uint64_t bytes);
// "<n> KB Free on <root>", or "Unavailable".
std::string FreeDiskText(const SystemSources& sources);

// The settings form: the "History" values that describe the computer, in
// the order they are written, and written in one step.
std::vector<platform::Settings::Value> SystemInfoValues(const SystemSources& sources);
void WriteSystemInfo(ShellContext& context, const SystemSources& sources);
void WriteSystemInfo(ShellContext& context);
// What the computer is, as the context reads it (a test's own sources).
SystemSources ContextSystemSources(ShellContext& context);

} // namespace tarkon
