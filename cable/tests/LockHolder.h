#pragma once

// A cable lock held by another process, for the tests of the waits on it.

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/system/CableLock.h"

namespace cabletest {

// A child process that holds a cable lock for `holdMs` (or until killed).
class LockHolder {
public:
    LockHolder(const std::string& name, int holdMs)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            platform::CableLock lock(name);
            const char answer = lock.TryLock() == platform::CableLock::kAcquired ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1)
                _exit(2);
            usleep(static_cast<useconds_t>(holdMs) * 1000);
            _exit(0); // the lock goes with the process
        }
        close(ready[1]);
        char answer = 0;
        m_holding = m_pid > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
    }
    ~LockHolder()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Holding() const { return m_holding; }

private:
    pid_t m_pid = -1;
    bool m_holding = false;
};

} // namespace cabletest
