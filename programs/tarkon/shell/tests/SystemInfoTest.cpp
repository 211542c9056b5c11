/*
 * Checks the texts that describe the computer: the processor line, memory and disk sizes, the
 * About form and the History settings. Nearly all of it runs on the fixed description from
 * ShellTestSupport.h, changed field by field, so that the expected texts stay the same on every
 * machine. The settings tests write through a TestShell and read back with ReadSetting. Only the
 * last test asks the real system, and it checks shape rather than values.
 */
#include <gtest/gtest.h>

#include <string>

#include "programs/tarkon/shell/output/SystemInfo.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using shelltest::FixedSources;
using tarkon::ProcessorText;
using tarkon::ProcessorTextForm;
using tarkon::SystemSources;

TEST(SystemInfo, ProcessorTextFollowsTheDescriptionThenTheVendor)
{
    struct Case {
        const char* name;
        // Edits a fresh copy of the fixed description; it captures nothing, so a plain function
        // pointer is enough.
        void (*change)(SystemSources&);
        const char* log;
        const char* about;
    };
    // Text taken from the description starts with a blank in both forms. Text made from the
    // vendor, family and model has that blank in the log form only. A clock rate is added when the
    // name does not already end in one.
    const Case cases[] = {
        {"a name ending in a rate in GHz gets no rate", [](SystemSources&) {},
         " Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", " Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"},
        {"a name without a rate gets the clock", [](SystemSources& s) { s.processorName = "AMD EPYC"; },
         " AMD EPYC 3192MHz", " AMD EPYC 3192MHz"},
        {"an identifier of AMD is the text",
         [](SystemSources& s) { s.identifier = "AMD64 Family 26 Model 2 Stepping 1"; },
         " AMD64 Family 26 Model 2 Stepping 1 3192MHz", " AMD64 Family 26 Model 2 Stepping 1 3192MHz"},
        {"without a description the vendor names it, the rate from the description",
         [](SystemSources& s) {
             // The name and identifier are gone but the processor key still opens, so the 3192 MHz
             // is still known and is added.
             s.identifier.reset();
             s.processorName.reset();
             s.family = 6;
             s.model = 7;
         },
         " Intel(R) Pentium(R) III 3192MHz", "Intel(R) Pentium(R) III 3192MHz"},
        {"AMD K6-2 by the vendor",
         [](SystemSources& s) {
             // With the key closed there is no rate either, so the text is the bare name chosen by
             // vendor, family and model.
             s.processorKeyOpens = false;
             s.cpuidVendor = "AuthenticAMD";
             s.family = 5;
             s.model = 8;
         },
         " AMD K6-2", "AMD K6-2"},
        {"AMD of an unnamed model", [](SystemSources& s) {
             s.processorKeyOpens = false;
             s.cpuidVendor = "AuthenticAMD";
             s.family = 5;
             // Family 5 with model 8 has a name of its own, model 4 does not and gets the general
             // one.
             s.model = 4;
         },
         " AMD Processor", "AMD Processor "},
        {"an unknown vendor keeps the identifier, so the rate shows twice",
         [](SystemSources& s) {
             s.processorName.reset();
             s.cpuidVendor = "SomeNewVendr";
         },
         " Intel64 Family 6 Model 158 Stepping 10 3192MHz 3192MHz", " Intel64 Family 6 Model 158 Stepping 10 3192MHz 3192MHz"},
        {"another architecture", [](SystemSources& s) { s.architecture = 5; }, " Processor Type: ARM",
         "Processor Type: ARM"},
        {"Cyrix replaces the text", [](SystemSources& s) {
             s.processorKeyOpens = false;
             s.cpuidVendor = "CyrixInstead";
         },
         "Cyrix Corp.", "Cyrix Corp."},
    };
    for (const Case& c : cases) {
        // A new copy for each row keeps one row's changes out of the next.
        SystemSources s = FixedSources();
        c.change(s);
        EXPECT_EQ(ProcessorText(s, ProcessorTextForm::kLog), c.log) << c.name;
        EXPECT_EQ(ProcessorText(s, ProcessorTextForm::kAbout), c.about) << c.name;
    }
}

TEST(SystemInfo, MemoryAndDiskRules)
{
    // One is added after the division: 2147483648 / 1048576 is 2048, which gives 2049.
    EXPECT_EQ(tarkon::MemoryMegabytes(2147483648ull), 2049u);
    EXPECT_EQ(tarkon::MemoryMegabytes(64ull << 30), 65537u) << "64 GiB counted in 64 bits";
    SystemSources s = FixedSources();
    // 5 << 40 bytes are 5368709120 KB, above the 4294967295 that 32 bits can hold.
    s.freeDiskBytes = 5ull << 40; // more KB than 32 bits hold
    EXPECT_EQ(tarkon::FreeDiskText(s), "5368709120 KB Free on /");
    // No free bytes reads the same as a disk that could not be asked.
    s.freeDiskBytes = 0;
    EXPECT_EQ(tarkon::FreeDiskText(s), "Unavailable");
    s.diskKnown = false;
    // A number is set, but the cleared flag decides and the number is ignored.
    s.freeDiskBytes = 100;
    EXPECT_EQ(tarkon::FreeDiskText(s), "Unavailable");
}

TEST(SystemInfo, AboutForm)
{
    const tarkon::SystemAboutForm form = tarkon::BuildSystemAboutForm(FixedSources());
    // The minor number is padded to two places and the build to four, so 6, 1 and 0 read "6. 1.
    // 0". The processor line keeps its leading blank.
    EXPECT_EQ(form.systemText, "Debian GNU/Linux 12 (bookworm)\nLinux 6.1.0-18-amd64 (6. 1.   0)\n\n"
                               " Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nDell Inc. OptiPlex 7060\n");
    // 17179869184 bytes are 16384 MB, plus the one that MemoryMegabytes adds.
    EXPECT_EQ(form.memoryText, "16385 MB");
    EXPECT_EQ(form.diskText, "104857600 KB Free on /");
}

TEST(SystemInfo, SettingsFormWritesTheHistoryValues)
{
    shelltest::TestShell shell;
    tarkon::WriteSystemInfo(shell.context);
    const auto history = [&shell](const char* entry) { return tarkon::ReadSetting(shell.context, "History", entry); };
    // The profile trims blanks at both ends of a value, as a profile does.
    EXPECT_EQ(history("Windows Version"), "Debian GNU/Linux 12 (bookworm) Linux 6.1.0-18-amd64 (6. 1.   0)");
    EXPECT_EQ(history("Processor"), "Intel Pentium");
    EXPECT_EQ(history("CPU Manufacturer"), "GenuineIntel");
    EXPECT_EQ(history("Processor Info"), "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    EXPECT_EQ(history("Processor Type"), "Intel64 Family 6 Model 158 Stepping 10");
    // Here a blank stands between number and unit, unlike the rate in the processor text.
    EXPECT_EQ(history("Processor Speed"), "3192 MHz");
    EXPECT_EQ(history("PC Brand"), "Dell Inc. OptiPlex 7060");
    EXPECT_EQ(history("Board"), "Dell Inc. 0C96W1");
    EXPECT_EQ(history("Physical Memory"), "16385 MB");
    // 8589934592 bytes are 8192 MB, plus one; the virtual total below is 134217728 plus one.
    EXPECT_EQ(history("Physical Memory Available"), "8193 MB");
    EXPECT_EQ(history("Total Virtual Memory"), "134217729 MB");
    // The entry's name begins with a blank, and a reader has to ask for it in that form.
    EXPECT_EQ(history(" Free Disk Space"), "104857600 KB Free on /");
    // The file keeps the entry's leading blank.
    const std::string profile = shelltest::ReadText(shell.context.profilePath);
    EXPECT_NE(profile.find("\r\n Free Disk Space=104857600 KB Free on /\r\n"), std::string::npos) << profile;
}

TEST(SystemInfo, WithoutTheMakerKeyThereIsNoBrandSoTheFormIsWrittenAgainNextTime)
{
    shelltest::TestShell shell;
    shell.context.readSystemSources = [] {
        SystemSources s = FixedSources();
        // Closing the maker key removes the brand, and closing the processor key removes the
        // processor's description.
        s.makerKeyOpens = false;
        s.processorKeyOpens = false;
        return s;
    };
    tarkon::WriteSystemInfo(shell.context);
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "History", "PC Brand"), "");
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "History", "Processor Info"), "");
    // This entry does not depend on the processor key and is written all the same.
    EXPECT_EQ(tarkon::ReadSetting(shell.context, "History", "Processor"), "Intel Pentium");
}

TEST(SystemInfo, ThisComputerIsDescribed)
{
    const SystemSources s = tarkon::ReadSystemSources();
    EXPECT_TRUE(s.versionKnown);
    EXPECT_FALSE(s.osName.empty());
    // Finding the text at position 0 means that it starts with "Linux ".
    EXPECT_EQ(s.servicePack.rfind("Linux ", 0), 0u);
    EXPECT_TRUE(s.memoryKnown);
    EXPECT_GT(s.totalPhysical, 0u);
    const tarkon::SystemLogForm form = tarkon::BuildSystemLogForm(s);
    EXPECT_FALSE(form.osLine.empty());
    // CPUID exists only on x86 processors, so the vendor is asked for only where the architecture
    // and the support check both allow it.
    if (s.architecture == 0 && tarkon::IsCpuIdSupported()) {
        tarkon::CpuIdInfo info;
        tarkon::GetCpuIdInfo(info);
        // The string ends at the first zero, so a length of 12 needs every vendor character filled
        // and a terminator behind them.
        EXPECT_EQ(std::string(info.vendor).size(), 12u);
    }
}

} // namespace
