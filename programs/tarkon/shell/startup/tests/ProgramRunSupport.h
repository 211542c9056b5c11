#pragma once

// Programs started as users and the production front end start them: in the
// source folder (where the example's data file paths count from) or another
// the test names, with a profile of the test's own, no terminal, and their
// output in a file.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/tests/Unprivileged.h"
#include "platform/system/tests/ChildRuntime.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace programtest {

inline const std::string kSource = TARKON_SOURCE_DIR;
inline const std::string kTarkon = std::string(TARKON_BIN_DIR) + "/tarkon";

struct Started {
    pid_t pid = -1;
    std::string outPath;
    std::string errPath; // empty: the error stream goes into outPath too
};

// tarkon's working folder is the test's own unless its settings say
// otherwise: its log would else go beside the programs, where the tests
// running meanwhile look for what they leave (the other programs keep
// theirs in the state folder).
inline void GiveOwnWorkingFolder(const shelltest::TempFolder& folder)
{
    const std::string ini = folder.File("config/tarkon/Tarkon.ini");
    if (!std::filesystem::exists(ini))
        shelltest::WriteText(ini, "[Directory]\r\nWorking Directory=" + folder.Path() + "\r\n");
}

// argv[0] is the program's path; env adds to the test's own environment.
// With apart, the error stream goes into a file of its own. The program
// reads input (a pipe's end, say) where given, else nothing. It starts in
// the source folder unless another one is given.
inline Started Start(const shelltest::TempFolder& folder, std::vector<std::string> argv, const std::string& tag,
                     std::vector<std::string> env = {}, bool apart = false, int input = -1,
                     const std::string& startFolder = kSource)
{
    Started s;
    s.outPath = folder.File(tag + ".out");
    if (apart)
        s.errPath = folder.File(tag + ".err");
    const bool ownConfig =
        std::any_of(env.begin(), env.end(), [](const std::string& e) { return e.rfind("XDG_CONFIG_HOME=", 0) == 0; });
    if (std::find(argv.begin(), argv.end(), kTarkon) != argv.end() && !ownConfig) // also under prlimit
        GiveOwnWorkingFolder(folder);
    env.insert(env.end(),
               {"XDG_CONFIG_HOME=" + folder.File("config"), "PATH=/usr/bin:/bin", "TMPDIR=" + folder.Path()});
    platform::test::KeepRuntimeFolder(env);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, s.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (apart)
        posix_spawn_file_actions_addopen(&actions, 2, s.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    else
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, startFolder.c_str());
    if (posix_spawn(&s.pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0)
        s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return s;
}

// tarkon with its arguments.
inline Started StartTarkon(const shelltest::TempFolder& folder, const std::vector<std::string>& args,
                           const std::string& tag, std::vector<std::string> env = {}, bool apart = false,
                           int input = -1, const std::string& startFolder = kSource)
{
    std::vector<std::string> argv = {kTarkon};
    argv.insert(argv.end(), args.begin(), args.end());
    return Start(folder, std::move(argv), tag, std::move(env), apart, input, startFolder);
}

// Long enough for any run of the tests; a run still going then is one that
// waits, and is killed.
inline constexpr auto kDeadline = std::chrono::seconds(120);

struct Ended {
    bool ended = false; // false: killed at the deadline, or never started
    int code = 1000;    // the exit code as the suite defines it
    int signal = 0;     // the signal that ended it
};

inline Ended Wait(const Started& s)
{
    Ended e;
    if (s.pid < 0)
        return e;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    int status = 0;
    while (waitpid(s.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(s.pid, SIGKILL);
            waitpid(s.pid, &status, 0);
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    e.ended = true;
    if (WIFEXITED(status))
        e.code = static_cast<std::int8_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        e.signal = WTERMSIG(status);
    return e;
}

// A test's hold on a run at the moment it opens a file, to act on the run in
// the middle of its work without timing it: every open of the file (of a
// folder: of any file in it) by another process waits until act(n) for the
// n-th of them has returned (a signal sent then arrives as the open
// returns, before the run does anything else). With wholeMount, every open
// of a file or folder on the file system mounted at path counts, however
// deep (a mount of the test's own). It needs the right to watch file opens (CAP_SYS_ADMIN);
// Available says whether it has it.
class OpenHold {
public:
    OpenHold(const std::string& path, std::function<void(int opened)> act, bool wholeMount = false)
        : m_act(std::move(act))
    {
        const std::uint64_t mask =
            FAN_OPEN_PERM | (wholeMount                                ? FAN_ONDIR
                             : std::filesystem::is_directory(path) ? FAN_EVENT_ON_CHILD
                                                                   : 0);
        const unsigned flags = FAN_MARK_ADD | (wholeMount ? FAN_MARK_MOUNT : 0);
        m_fd = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0 && ::fanotify_mark(m_fd, flags, mask, AT_FDCWD, path.c_str()) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0)
            m_thread = std::thread([this] { Answer(); });
    }
    ~OpenHold()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd); // any open still held goes on
    }
    OpenHold(const OpenHold&) = delete;
    OpenHold& operator=(const OpenHold&) = delete;

    bool Available() const { return m_fd >= 0; }
    int Opens() const { return m_opens; }

private:
    void Answer()
    {
        alignas(fanotify_event_metadata) char buffer[4096];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->pid != ::getpid())
                    m_act(++m_opens);
                fanotify_response allow{event->fd, FAN_ALLOW};
                if (::write(m_fd, &allow, sizeof allow) != static_cast<ssize_t>(sizeof allow))
                    break;
                if (event->fd >= 0)
                    ::close(event->fd);
            }
        }
    }

    int m_fd = -1;
    std::function<void(int)> m_act;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opens{0};
    std::thread m_thread;
};

// An empty file system mounted for the test (where the tests may mount).
class ScratchMount {
public:
    explicit ScratchMount(const std::string& at, const std::string& size = "64m") : m_at(at)
    {
        std::filesystem::create_directories(at);
        m_mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~ScratchMount()
    {
        if (m_mounted)
            ::umount2(m_at.c_str(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    bool Mounted() const { return m_mounted; }

private:
    std::string m_at;
    bool m_mounted = false;
};

// A small file system mounted for the test (where the tests may mount),
// filled to its last block: every write that needs room fails with "No
// space left on device".
class FullFileSystem {
public:
    explicit FullFileSystem(const std::string& at) : m_mount(at, "64k")
    {
        if (!m_mount.Mounted())
            return;
        std::vector<char> block(4096, 'x');
        std::FILE* fill = std::fopen((at + "/fill").c_str(), "wb");
        while (fill && std::fwrite(block.data(), 1, block.size(), fill) == block.size() && std::fflush(fill) == 0) {
        }
        if (fill)
            std::fclose(fill);
    }
    bool Mounted() const { return m_mount.Mounted(); }

private:
    ScratchMount m_mount;
};

// Whether the user the checks run as may run tarkon from the build tree: it
// loads its libraries from there and reads the example from the sources.
inline bool CheckUserReadsTheBuild()
{
    const std::string lib = std::string(TARKON_BIN_DIR) + "/../lib";
    return testsupport::RunUnprivileged([&] {
               return ::access(lib.c_str(), R_OK | X_OK) == 0 &&
                              ::access((kSource + "/examples/chain.xcf").c_str(), R_OK) == 0
                          ? 0
                          : 1;
           }) == 0;
}

// What a run left in a folder: temporary files of outputs and private
// folders (names that start with "." or "tarkon").
inline std::string Leftovers(const std::string& dir)
{
    std::string left;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.' || name.rfind("tarkon", 0) == 0)
            left += name + " ";
    }
    return left;
}

// A signal for a run once its id is known (an OpenHold may see the run's
// open before Start has returned).
inline void SignalWhenStarted(const std::atomic<pid_t>& pid, int signal)
{
    for (int i = 0; i < 10000 && pid.load() <= 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (pid.load() > 0)
        ::kill(pid.load(), signal);
}

// U3's rows as the device takes the JEDEC file: the last fuse is shifted
// first, so the rows, most significant bit first, read the fuses from the end.
// examples/chain.xcf in the folder with U1 a "JTAG-NOP" placeholder of six
// instruction bits and no bypass record beyond them (or with the given
// instruction text), beside a copy of its data file; returns its path.
inline std::string PlaceholderChain(const shelltest::TempFolder& folder, const std::string& instruction = "")
{
    std::string text = shelltest::ReadText(kSource + "/examples/chain.xcf");
    const std::size_t from = text.find("<Device>");
    const std::size_t to = text.find("</Device>") + std::string("</Device>").size();
    const std::string value = instruction.empty() ? "" : "<InstrVal>" + instruction + "</InstrVal>";
    text.replace(from, to - from,
                 "<Device><Pos>1</Pos><Vendor>Tarkon</Vendor><Family>Generic JTAG Device</Family><Name>JTAG-NOP</Name>"
                 "<Bypass><InstrLen>6</InstrLen>" + value + "</Bypass><Operation>Bypass</Operation></Device>");
    const std::string path = folder.File(instruction.empty() ? "placeholder.xcf" : "placeholder_" + instruction + ".xcf");
    shelltest::WriteText(path, text);
    std::filesystem::copy_file(kSource + "/examples/u3.jed", folder.File("u3.jed"),
                               std::filesystem::copy_options::skip_existing);
    return path;
}

inline std::vector<std::string> RowsOfJedec(const std::string& path)
{
    std::istringstream in(shelltest::ReadText(path));
    std::string line;
    std::string fuses;
    bool inList = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!inList) {
            inList = line.rfind("L", 0) == 0;
            continue;
        }
        const bool last = line.find('*') != std::string::npos;
        fuses += line.substr(0, line.find('*'));
        if (last)
            break;
    }
    const std::string reversed(fuses.rbegin(), fuses.rend());
    std::vector<std::string> rows;
    for (std::size_t i = 0; i + 32 <= reversed.size(); i += 32) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08lX", std::stoul(reversed.substr(i, 32), nullptr, 2));
        rows.push_back(hex);
    }
    return rows;
}

// A 1 MiB flash image as Intel HEX (about seven seconds of programming on
// the simulated SPI flash): byte i is (i % 251) ^ 0x5A, never the erased
// 0xFF at the end of the image.
inline void WriteMegabyteImage(const std::string& path)
{
    std::string text;
    const auto record = [&text](unsigned address, unsigned kind, const std::vector<unsigned>& data) {
        std::vector<unsigned> bytes = {static_cast<unsigned>(data.size()), address >> 8 & 0xFF, address & 0xFF, kind};
        bytes.insert(bytes.end(), data.begin(), data.end());
        unsigned sum = 0;
        char hex[4];
        text += ':';
        for (unsigned b : bytes) {
            std::snprintf(hex, sizeof hex, "%02X", b);
            text += hex;
            sum += b;
        }
        std::snprintf(hex, sizeof hex, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
        text += hex;
        text += "\r\n";
    };
    for (unsigned base = 0; base < (1u << 20); base += 0x10000) {
        record(0, 4, {base >> 24 & 0xFF, base >> 16 & 0xFF});
        for (unsigned at = 0; at < 0x10000; at += 16) {
            std::vector<unsigned> data;
            for (unsigned i = base + at; i < base + at + 16; ++i)
                data.push_back((i % 251) ^ 0x5A);
            record(at, 0, data);
        }
    }
    text += ":00000001FF\r\n";
    shelltest::WriteText(path, text);
}

} // namespace programtest
