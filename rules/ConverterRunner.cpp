#include "rules/ConverterRunner.h"

#include <algorithm>
#include <string_view>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace rules {

namespace {

// Owns the spawn file actions for the lifetime of one start.
class FileActions {
public:
    FileActions() { m_ok = posix_spawn_file_actions_init(&m_actions) == 0; }
    ~FileActions()
    {
        if (m_ok)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    // outputFd: where the child's standard output and error go; -1 for
    // nowhere, as from a hidden window. errorFd, when not -1, takes the
    // error stream apart. inputFd, when not -1, is what the child reads.
    bool Prepare(const std::string& workDir, int outputFd = -1, int errorFd = -1, int inputFd = -1)
    {
        if (!m_ok)
            return false;
        if (inputFd >= 0 ? posix_spawn_file_actions_adddup2(&m_actions, inputFd, 0) != 0
                         : posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0) != 0)
            return false;
        if (errorFd < 0)
            errorFd = outputFd;
        if (!Redirect(1, outputFd) || !Redirect(2, errorFd))
            return false;
        if (!workDir.empty() && posix_spawn_file_actions_addchdir_np(&m_actions, workDir.c_str()) != 0)
            return false;
        return true;
    }
    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    bool Redirect(int stream, int fd)
    {
        return fd < 0 ? posix_spawn_file_actions_addopen(&m_actions, stream, "/dev/null", O_WRONLY, 0) == 0
                      : posix_spawn_file_actions_adddup2(&m_actions, fd, stream) == 0;
    }

    posix_spawn_file_actions_t m_actions{};
    bool m_ok = false;
};

// Owns the spawn attributes: the child starts with SIGPIPE at its default,
// whatever this process ignores (tarkon ignores it to survive a closed
// output), so that a converter writing into a closed pipe ends as usual.
class SpawnAttributes {
public:
    SpawnAttributes()
    {
        m_ok = posix_spawnattr_init(&m_attr) == 0;
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        m_ok = m_ok && posix_spawnattr_setsigdefault(&m_attr, &defaults) == 0 &&
               posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attr); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* Get() const { return m_ok ? &m_attr : nullptr; }

private:
    posix_spawnattr_t m_attr{};
    bool m_ok = false;
};

// Starts the program; pid is its process id. search: a name without a
// slash is looked up on PATH.
// The caller's environment with the variables of overrides ("NAME=value")
// set over it.
std::vector<char*> Environment(const std::vector<std::string>& overrides)
{
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const std::string& o) {
            const std::size_t eq = o.find('=');
            return entry.size() > eq && entry.compare(0, eq + 1, o, 0, eq + 1) == 0;
        });
        if (!replaced)
            env.push_back(*e);
    }
    for (const std::string& o : overrides)
        env.push_back(const_cast<char*>(o.c_str()));
    env.push_back(nullptr);
    return env;
}

bool Launch(const std::string& program, const std::vector<std::string>& args, const std::string& workDir, int outputFd,
            bool search, pid_t& pid, int errorFd = -1, const std::vector<std::string>* overrides = nullptr,
            int inputFd = -1)
{
    FileActions actions;
    if (program.empty() || !actions.Prepare(workDir, outputFd, errorFd, inputFd))
        return false;
    const bool lookUp = search && program.find('/') == std::string::npos;

    // The child changes folder before it starts the program, so a relative
    // path is made absolute first: it names the program as seen from here.
    std::string path = program;
    if (!lookUp && path.front() != '/') {
        std::error_code error;
        const std::filesystem::path here = std::filesystem::current_path(error);
        if (error)
            return false;
        path = (here / program).string();
    }

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const SpawnAttributes attributes;
    const auto spawn = lookUp ? posix_spawnp : posix_spawn;
    std::vector<char*> env;
    if (overrides)
        env = Environment(*overrides);
    // The spawn gives its cause as its result; callers read it from errno.
    const int rc =
        spawn(&pid, path.c_str(), actions.Get(), attributes.Get(), argv.data(), overrides ? env.data() : environ);
    if (rc != 0)
        errno = rc;
    return rc == 0;
}

void Judge(int status, ProcessResult& result)
{
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

ProcessResult Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                    int outputFd, int errorFd = -1, int inputFd = -1)
{
    ProcessResult result;
    pid_t pid = 0;
    errno = 0;
    if (!Launch(program, args, workDir, outputFd, false, pid, errorFd, nullptr, inputFd)) {
        result.startError = errno;
        return result;
    }
    result.started = true;

    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid)
        return result; // not watchable: counts as failed
    Judge(status, result);
    return result;
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir)
{
    return Spawn(program, args, workDir, -1);
}

namespace {

// Everything written into the memory file fd.
void ReadBack(int fd, std::string& text)
{
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

// A memory file holding text, read from its start; -1 when none was made.
int InputFile(const std::string& text)
{
    const int fd = ::memfd_create("converter-input", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                         std::string& output, std::string* errors, const std::string& input)
{
    output.clear();
    if (errors)
        errors->clear();
    const int fd = ::memfd_create("converter-output", MFD_CLOEXEC);
    if (fd < 0)
        return ProcessResult{};
    const int errorFd = errors ? ::memfd_create("converter-errors", MFD_CLOEXEC) : -1;
    const int inputFd = input.empty() ? -1 : InputFile(input);
    if ((errors && errorFd < 0) || (!input.empty() && inputFd < 0)) {
        ::close(fd);
        if (errorFd >= 0)
            ::close(errorFd);
        if (inputFd >= 0)
            ::close(inputFd);
        return ProcessResult{};
    }
    const ProcessResult result = Spawn(program, args, workDir, fd, errorFd, inputFd);
    if (inputFd >= 0)
        ::close(inputFd);
    ReadBack(fd, output);
    ::close(fd);
    if (errors) {
        ReadBack(errorFd, *errors);
        ::close(errorFd);
    }
    return result;
}

int StartProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workDir)
{
    pid_t pid = 0;
    if (!Launch(program, args, workDir, -1, true, pid))
        return 0;
    // The caller does not wait, so a detached thread does: the child is
    // reaped when it ends, whenever that is.
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child runs on, and is left to be reaped
        // when this process ends.
    }
    return static_cast<int>(pid);
}

int StartChild(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
               std::string& error)
{
    return StartChild(program, args, workDir, {}, error);
}

int StartChild(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
               const std::vector<std::string>& env, std::string& error)
{
    pid_t pid = 0;
    errno = 0;
    if (!Launch(program, args, workDir, -1, false, pid, -1, env.empty() ? nullptr : &env)) {
        error = errno ? std::strerror(errno) : "The program could not be started.";
        return 0;
    }
    return static_cast<int>(pid);
}

ChildWait WaitChild(int pid, std::chrono::milliseconds atMost, ProcessResult& result)
{
    result = ProcessResult{};
    result.started = true;
    if (pid <= 0)
        return ChildWait::Lost;
    // Reaped at once when it has ended already.
    const auto reap = [&]() -> int {
        int status = 0;
        pid_t r = 0;
        do {
            r = waitpid(pid, &status, WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == pid)
            Judge(status, result);
        return r;
    };
    int r = reap();
    if (r != 0)
        return r == pid ? ChildWait::Ended : ChildWait::Lost;
    // A process file descriptor turns readable when the child ends: the wait
    // costs nothing while it runs.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + atMost;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                   std::chrono::steady_clock::now());
            const int n = ::poll(&p, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count())));
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        ::close(fd);
    } else {
        std::this_thread::sleep_for(atMost); // no process descriptors: one look after the wait
    }
    r = reap();
    if (r == 0)
        return ChildWait::Running;
    return r == pid ? ChildWait::Ended : ChildWait::Lost;
}

} // namespace rules
