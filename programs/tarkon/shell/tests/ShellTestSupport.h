#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/system/Clock.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"

namespace shelltest {

// A folder of its own for one test, removed afterwards: in the temporary
// folder, or in `base`.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "shell") : TempFolder(tag, std::filesystem::temp_directory_path()) {}
    TempFolder(const std::string& tag, const std::filesystem::path& base)
        : m_path(base / (tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++s_count)))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path() const { return m_path.string(); }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A fixed description of a computer, for texts that must not change.
inline tarkon::SystemSources FixedSources()
{
    tarkon::SystemSources s;
    s.versionKnown = true;
    s.osName = "Debian GNU/Linux 12 (bookworm)";
    s.servicePack = "Linux 6.1.0-18-amd64";
    s.major = 6;
    s.minor = 1;
    s.build = 0;
    s.architecture = 0;
    s.family = 6;
    s.model = 158;
    s.processorType = 586;
    s.processorKeyOpens = true;
    s.identifier = "Intel64 Family 6 Model 158 Stepping 10";
    s.processorName = "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz";
    s.vendorIdentifier = "GenuineIntel";
    s.megahertz = 3192;
    s.cpuidVendor = "GenuineIntel";
    s.makerKeyOpens = true;
    s.systemVendor = "Dell Inc.";
    s.systemProduct = "OptiPlex 7060";
    s.boardVendor = "Dell Inc.";
    s.boardName = "0C96W1";
    s.memoryKnown = true;
    s.totalPhysical = 17179869184ull;
    s.availablePhysical = 8589934592ull;
    s.totalVirtual = 140737488355328ull;
    s.diskKnown = true;
    s.freeDiskBytes = 107374182400ull;
    s.diskRoot = "/";
    return s;
}

// Local time is UTC for the test's duration.
class UtcTime {
public:
    UtcTime()
    {
        if (const char* tz = std::getenv("TZ"))
            m_old = tz, m_had = true;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~UtcTime()
    {
        if (m_had)
            ::setenv("TZ", m_old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

// A shell in a folder of its own: the recording windows, the console into a
// file, the profile and the registry file under the folder, a fixed computer
// and, for time stamps, a clock that stands at 2024-03-05 14:07:09 UTC.
struct TestShell {
    TestShell()
    {
        context.ui = &ui;
        context.consoleOut = console;
        context.errorOut = errors;
        context.consoleIn = -1;
        context.profilePath = folder.File("config/tarkon/Tarkon.ini");
        context.registryPath = folder.File("config/tarkon/Registry.ini");
        context.g_strStartDir = folder.Path();
        context.g_strWorkingDir = folder.Path();
        context.g_strDatabaseDir = folder.File("DataBase");
        context.readSystemSources = [] { return FixedSources(); };
    }
    ~TestShell()
    {
        context.log.Close();
        if (console)
            std::fclose(console);
        if (errors)
            std::fclose(errors);
    }
    TestShell(const TestShell&) = delete;
    TestShell& operator=(const TestShell&) = delete;

    std::string Console() const { return ReadAll(console); }
    // What the error stream took.
    std::string Errors() const { return ReadAll(errors); }
    static std::string ReadAll(std::FILE* file)
    {
        std::fflush(file);
        std::string text;
        std::rewind(file);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        return text;
    }
    void UseLog(const std::string& name = "Tarkon.log") { context.g_strLogFileName = folder.File(name); }
    std::string Log() const { return ReadText(context.g_strLogFileName); }

    TempFolder folder;
    UtcTime utc;
    platform::VirtualClock clock{1709647629};
    platform::ScopedClock useClock{clock};
    tarkon::RecordingShellUi ui;
    std::FILE* console = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    tarkon::ShellContext context;
};

inline constexpr const char* kStamp = "03/05/24 14:07:09  ";

// A chain file's text (the example's, given) with its chain `chains` times.
inline std::string RepeatedChainText(std::string text, int chains)
{
    const std::size_t from = text.find("\t<Chain>");
    const std::size_t to = text.find("</Chain>") + std::string("</Chain>\n").size();
    const std::string chain = text.substr(from, to - from);
    for (int c = 1; c < chains; ++c)
        text.insert(to, chain);
    return text;
}

// The example chain file (its text given) grown to `devices` copies of its
// last device, U3, at positions 1 to devices with references U1, U2 ...:
// the first and the last keep U3's operation and name its JEDEC file by
// jedecPath, the others are in bypass.
inline std::string LongChainText(const std::string& example, int devices, const std::string& jedecPath)
{
    const std::size_t open = example.find("\t\t<Device>");
    const std::size_t u3 = example.find("\t\t<Device>", example.find("<Pos>3</Pos>") - 40);
    const std::size_t close = example.rfind("</Device>") + std::string("</Device>\n").size();
    std::string device = example.substr(u3, close - u3);
    const std::string file = "<File>u3.jed</File>";
    device.replace(device.find(file), file.size(), "<File>" + jedecPath + "</File>");
    std::string text = example.substr(0, open);
    for (int i = 1; i <= devices; ++i) {
        std::string d = device;
        d.replace(d.find("<Pos>3</Pos>"), 12, "<Pos>" + std::to_string(i) + "</Pos>");
        d.replace(d.find("<Ref>U3</Ref>"), 13, "<Ref>U" + std::to_string(i) + "</Ref>");
        if (i != 1 && i != devices) {
            const std::string programmed = "<Operation>Erase,Program,Verify</Operation>";
            d.replace(d.find(programmed), programmed.size(), "<Operation>Bypass</Operation>");
        }
        text += d;
    }
    return text + example.substr(close);
}

} // namespace shelltest
